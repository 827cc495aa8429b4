#include <cli/commands/LoadGoalCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ImmediateMessage.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/SourceDumpFile.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/GoalCommandSupport.h>
#include <cli/commands/ShowGoalCommand.h>
#include <common/FileUtility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>

#define SOURCE_OPTION  u"-source"

#define LOAD_GOAL_OPERATION  u"Load Goal"

static COMMAND  mLoadGoalCommand = {
  .Verb    = u"load",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OPTION_SLOT (u"", SOURCE_OPTION, u"path", u"Source Directory required to load goal", ValueRequired),
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    TARGET_SLOT (GOAL_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Create a memory allocation goal request from a file.", LoadGoal),
};

EFI_STATUS
RegisterLoadGoalCommand (
  VOID
  )
{
  return RegisterCommand (&mLoadGoalCommand);
}

EFI_STATUS
LoadGoal (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL   *pNvmDimmConfigProtocol;
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  PRINTER_CONTEXT           *pPrinterCtx;
  COMMAND_STATUS            *pCommandStatus;
  DIMM_INFO                 *pDimms;
  UINT32                    DimmCount;
  UINT16                    *pDimmIds;
  UINT32                    DimmIdsCount;
  UINT16                    *pSocketIds;
  UINT32                    SocketIdsCount;
  CHAR16                    *pFilePath;
  CHAR16                    *pSource;
  CHAR8                     *pFileString;
  UINT16                    DisplayUnit;
  BOOLEAN                   Force;
  BOOLEAN                   Answer;
  EFI_STATUS                Status;

  if (pCmd == NULL) {
    PrintToOutput (u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pPrinterCtx    = pCmd->pPrintCtx;
  pDevicePath    = NULL;
  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pSocketIds     = NULL;
  SocketIdsCount = 0;
  pFilePath      = NULL;
  pSource        = NULL;
  pFileString    = NULL;

  Status = OpenCommandDimmRecords (pCmd, COMMAND_DIMMS_FUNCTIONAL, DIMM_INFO_CATEGORY_SECURITY, &pNvmDimmConfigProtocol, &pDimms,
                                   &DimmCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDisplayUnits (pCmd, &DisplayUnit);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Force = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT) ||
          (pPrinterCtx != NULL && pPrinterCtx->FormatType == PRINTER_OUTPUT_XML);

  pFilePath = (CHAR16 *)AllocateZeroPool (RESOLVED_FILE_PATH_SIZE * sizeof (CHAR16));
  if (pFilePath == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  if (CommandHasOption (pCmd, SOURCE_OPTION)) {
    pSource = GetOptionValue (pCmd, SOURCE_OPTION);
    if (pSource == NULL) {
      NVDIMM_ERR ("Could not get -source value. Out of memory");
      Status = EFI_OUT_OF_RESOURCES;
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      goto Finish;
    }
  }

  Status = ResolveFilePath (pSource, pFilePath, &pDevicePath);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to get file path (0x%x)", Status);
    goto Finish;
  }

  Status = CheckManualProvisioning (pCmd);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetCommandDimmTargets (pCmd, pDimms, DimmCount, &pDimmIds, &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (!NoDimmInListInPopulationViolation (pDimms, DimmCount, pDimmIds, DimmIdsCount)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls", u"Error: The specified device is in population violation.");
    goto Finish;
  }

  Status = GetCommandSocketTargets (pCmd, &pSocketIds, &SocketIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  // An empty file holds no goal: it is as unusable as one that cannot be read.
  Status = ParseSourceDumpFile (pFilePath, pDevicePath, &pFileString);
  if (EFI_ERROR (Status) || pFileString == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_FILE);
    Status = NvmStatusToEfiStatus (NVM_ERR_INVALID_FILE);
    QueueCommandStatus (pCmd, Status, LOAD_GOAL_OPERATION, u"", pCommandStatus);
    goto Finish;
  }

  if (!Force) {
    PrintMessageAtOnce (pPrinterCtx,
                        u"Load the configuration goal from '%ls' which will delete existing data and provision the "
                        u"capacity of the PMem modules on the next reboot.", (const CHAR16 *)pFilePath);
    if (IsSecurityEnabledOnDimms (pDimms, DimmCount, pDimmIds, DimmIdsCount)) {
      PrintMessageAtOnce (pPrinterCtx, u"%ls", GOAL_SECURITY_WARNING);
    }

    Answer = FALSE;
    Status = PromptYesNo (&Answer);
    if (EFI_ERROR (Status)) {
      NVDIMM_DBG ("Failed on PromptedInput");
      QueueMessage (pCmd, Status, u"%ls", u"Error: Invalid data input.");
      goto Finish;
    }

    if (!Answer) {
      Status = EFI_SUCCESS;
      goto Finish;
    }
  }

  Status = pNvmDimmConfigProtocol->LoadGoalConfig (pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, pSocketIds,
                                                   SocketIdsCount, pFileString, pCommandStatus);
  if (EFI_ERROR (Status)) {
    if (pCommandStatus->GeneralStatus != NVM_SUCCESS) {
      Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
      QueueCommandStatus (pCmd, Status, LOAD_GOAL_OPERATION, u"", pCommandStatus);
    }

    goto Finish;
  }

  Status = RunShowGoalAfterGoalCommand (pCmd, DisplayUnit, pSocketIds, SocketIdsCount,
                                        u"Loaded following pool configuration goal\n");

Finish:
  FlushShowPrinter (pPrinterCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pSocketIds);
  ReleasePool (pFilePath);
  ReleasePool (pSource);
  ReleasePool (pFileString);
  return Status;
}
