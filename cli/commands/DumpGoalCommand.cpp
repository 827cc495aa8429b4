/*
 * Has the driver write the current memory allocation settings to a file. The run function opens
 * the driver's protocol, turns the "-destination" value into a file path and a device path, and
 * hands both to DumpGoalConfig. The outcome is taken from the command status that the call fills,
 * and is then queued and flushed at the end.
 */
#include <cli/commands/DumpGoalCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <driver/NvmDimmConfig.h>

#define DESTINATION_OPTION  u"-destination"

static COMMAND  mDumpGoalCommand = {
  .Verb    = u"dump",
  .Options = {
    OPTION_SLOT (u"", DESTINATION_OPTION, u"file", u"Destination to dump the goal ", ValueRequired),
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (u"-system", NULL, TRUE, ValueEmpty),
    TARGET_SLOT (u"-config", NULL, TRUE, ValueEmpty),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Store the current configured memory allocation settings to a file.", DumpGoal),
};

EFI_STATUS
RegisterDumpGoalCommand (
  VOID
  )
{
  return RegisterCommand (&mDumpGoalCommand);
}

// Each step needs what the one before it prepared, and a failure jumps to Finish with Status
// already set to the value returned.
EFI_STATUS
DumpGoal (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL   *pNvmDimmConfigProtocol;
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  COMMAND_STATUS            *pCommandStatus;
  CHAR16                    *pFilePath;
  CHAR16                    *pDestination;
  EFI_STATUS                Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Cleared before the first goto, since Finish releases these pointers whichever step failed.
  pCommandStatus = NULL;
  pDevicePath    = NULL;
  pDestination   = NULL;
  pFilePath      = NULL;

  Status = OpenShowConfigProtocol (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // RESOLVED_FILE_PATH_SIZE counts characters, so it is multiplied by the size of a CHAR16 to get
  // bytes.
  pFilePath = (CHAR16 *)AllocateZeroPool (RESOLVED_FILE_PATH_SIZE * sizeof (CHAR16));
  if (pFilePath == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  if (CommandHasOption (pCmd, DESTINATION_OPTION)) {
    pDestination = GetOptionValue (pCmd, DESTINATION_OPTION);
    if (pDestination == NULL) {
      NVDIMM_ERR ("Could not get -destination value. Out of memory");
      Status = EFI_OUT_OF_RESOURCES;
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      goto Finish;
    }
  }

  // Fills the buffer pFilePath and sets pDevicePath. DumpGoalConfig takes both, so a path that
  // cannot be resolved ends the command before the driver is asked.
  Status = ResolveFilePath (pDestination, pFilePath, &pDevicePath);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to get file path (0x%x)", Status);
    QueueMessage (pCmd, Status, u"%ls", u"Error: Wrong file path.");
    goto Finish;
  }

  // Must come before the dump, because the general status read afterwards lives in this object.
  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  // The return value is not looked at. The general status in pCommandStatus alone decides whether
  // the dump counts as successful.
  pNvmDimmConfigProtocol->DumpGoalConfig (pNvmDimmConfigProtocol, pFilePath, pDevicePath, pCommandStatus);
  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
  if (EFI_ERROR (Status)) {
    // On failure the whole status object is queued instead of a single line of text.
    QueueCommandStatus (pCmd, Status, u"Dump configuration goal", u" on", pCommandStatus);
  } else {
    QueueMessage (pCmd, Status, u"Successfully dumped system configuration to file: %ls\n", pDestination);
  }

// The messages are flushed before the status object and the path texts are released.
Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pFilePath);
  ReleasePool (pDestination);
  return Status;
}
