/*
 * Reads the driver preferences, the display preferences and the debug log level, and prints them
 * as keys of one data set at /Preferences. ReadPreferencesForCommand opens the protocol and reads
 * the first two; it relies on a command status that its caller has already made. ShowPreferences
 * then writes the keys and reads the log level last. Keys written before a late failure still
 * reach the printer at Finish.
 */
#include <cli/commands/ShowPreferencesCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/DisplayPreferences.h>
#include <common/FieldPlaceholder.h>
#include <common/Printer.h>
#include <common/ValueText.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Preferences.h>

#define PREFERENCES_ROOT  u"/Preferences"

/// Characters of the debug log level text that are read.
#define DBG_LOG_LEVEL_TEXT_SIZE  128

static COMMAND  mShowPreferencesCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (PREFERENCES_TARGET, NULL, TRUE, ValueEmpty),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show user preferences.", ShowPreferences),
};

EFI_STATUS
RegisterShowPreferencesCommand (
  VOID
  )
{
  return RegisterCommand (&mShowPreferencesCommand);
}

EFI_STATUS
ReadPreferencesForCommand (
  IN  COMMAND                  *pCmd,
  IN  const CHAR16             *pOperation,
  IN  COMMAND_STATUS           *pCommandStatus,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DRIVER_PREFERENCES       *pDriverPreferences,
  OUT DISPLAY_PREFERENCES      *pDisplayPreferences
  )
{
  EFI_STATUS  Status;

  Status = OpenConfigProtocolForCommand (pCmd, ppNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // The command status is read back on failure and so must not be NULL. The code returned is its
  // mapped GeneralStatus, not the error of the call itself.
  Status = (*ppNvmDimmConfigProtocol)->GetDriverPreferences (*ppNvmDimmConfigProtocol, pDriverPreferences,
                                                             pCommandStatus);
  if (EFI_ERROR (Status)) {
    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    QueueCommandStatus (pCmd, Status, pOperation, u" on", pCommandStatus);
    return Status;
  }

  // A failure here is returned as EFI_NOT_FOUND whatever its cause. The driver preferences have
  // been read by then, so a caller has to check the status before it uses either output.
  Status = ReadRunTimePreferences (pDisplayPreferences, DISPLAY_CLI_INFO);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", CLI_ERR_DISPLAY_PREFERENCES);
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

/**
  Writes APPDIRECT_SETTINGS: RECOMMENDED for the platform's choice, else the
  two size names. A size without a name leaves the key out and queues the
  driver message, without changing the command's result.
**/
static VOID
SetAppDirectSettingsKey (
  IN COMMAND                   *pCmd,
  IN DATA_SET                  *pDataSet,
  IN const DRIVER_PREFERENCES  *pDriverPreferences
  )
{
  const CHAR16  *pImcName;
  const CHAR16  *pChannelName;
  EFI_STATUS    Status;

  // Both sizes must be 0 to mean the platform's choice. If just one of them is 0, the code goes on
  // and looks up a name for each.
  if (pDriverPreferences->ImcInterleaving == 0 && pDriverPreferences->ChannelInterleaving == 0) {
    SetKeyTextOrLog (pDataSet, u"APPDIRECT_SETTINGS", u"RECOMMENDED");
    return;
  }

  pImcName     = InterleaveSizeToStr (pDriverPreferences->ImcInterleaving);
  pChannelName = InterleaveSizeToStr (pDriverPreferences->ChannelInterleaving);
  // Both names are tested before the format call, so that a NULL is not passed for one of its %ls
  // arguments.
  if (pImcName == NULL || pChannelName == NULL) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
    return;
  }

  // The names are joined by an underscore: channel name B after controller name A gives A_B and a
  // line end.
  Status = SetKeyValueWideStrFormat (pDataSet, u"APPDIRECT_SETTINGS", u"%ls_%ls\n", pImcName, pChannelName);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to Set Key (%ls) ReturnCode (0x%x)", u"APPDIRECT_SETTINGS", Status);
  }
}

EFI_STATUS
ShowPreferences (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DRIVER_PREFERENCES       DriverPreferences;
  DISPLAY_PREFERENCES      DisplayPreferences;
  DATA_SET                 *pDataSet;
  CHAR16                   LogLevel[DBG_LOG_LEVEL_TEXT_SIZE];
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.\n");
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  // Both records start zeroed, so a field that a read leaves alone holds 0 and not leftover stack
  // content.
  ZeroBytes (&DriverPreferences, sizeof (DriverPreferences));
  ZeroBytes (&DisplayPreferences, sizeof (DisplayPreferences));

  // Must come before ReadPreferencesForCommand, which hands the command status to the driver and
  // reads GeneralStatus from it.
  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = ReadPreferencesForCommand (pCmd, u"Show preferences", pCommandStatus, &pNvmDimmConfigProtocol,
                                      &DriverPreferences, &DisplayPreferences);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // All keys below go into this one data set, so the command ends if it cannot be had.
  Status = LookupDataSet (pCmd->pPrintCtx, PREFERENCES_ROOT, &pDataSet);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  SetKeyValueOrPlaceholder (pDataSet, u"CLI_DEFAULT_DIMM_ID",
                            DimmIdentifierPreferenceName (DisplayPreferences.DimmIdentifier), NULL);
  // The range is tested on the full value before the cast to UINT8. If the field held 257, the
  // cast alone would make it 1 and the output would name a unit that was not stored. An
  // out-of-range value passes NULL as the name instead.
  SetKeyValueOrPlaceholder (pDataSet, u"CLI_DEFAULT_SIZE",
                            (DisplayPreferences.SizeUnit <= DISPLAY_SIZE_MAX)
                              ? DisplaySizePreferenceName ((UINT8)DisplayPreferences.SizeUnit)
                              : NULL,
                            NULL);
  SetAppDirectSettingsKey (pCmd, pDataSet, &DriverPreferences);

  // This status becomes the command's result. On failure DBG_LOG_LEVEL is left out, while the keys
  // set above stay in the data set and are still printed.
  Status = GetPreferenceString (u"DBG_LOG_LEVEL", NULL, LogLevel, ARRAY_SIZE (LogLevel));
  if (!EFI_ERROR (Status)) {
    SetKeyTextOrLog (pDataSet, u"DBG_LOG_LEVEL", LogLevel);
  }

Finish:
  // pCmd was checked before the first jump to this label, so its printer context can be read here
  // on every path.
  ProcessCommandPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  return Status;
}
