/*
 * Saves the firmware debug logs of the selected modules into files, one file for each module and
 * log source, and decodes them to text when a dictionary is given. The run function checks its
 * options and loads the dictionary before it reads the first log. It then walks the modules and
 * calls DumpDebugLog for each source. An array of marks, one byte for each module, counts the
 * saved logs and decides the result at the end. A log that fails is told in a queued message and
 * does not stop the others.
 */
#include <cli/commands/DumpDebugCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/CommandStatus.h>
#include <common/FileUtility.h>
#include <common/NlogDecoder.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>

#define DEBUG_TARGET        u"-debug"
#define DESTINATION_OPTION  u"-destination"
#define DICTIONARY_OPTION   u"-dict"

/// Log sources in the order they are read, by the index GetFwDebugLog takes.
#define DEBUG_LOG_SOURCE_COUNT  3

/// Marks of the modules: not selected, and selected with nothing saved yet.
#define DEBUG_DIMM_NOT_SELECTED  0xFF
// The mark of a selected module starts here and rises by one for each saved log. With 3 sources it
// reaches 3 at most, so it cannot run into the 0xFF of a module that was not selected.
#define DEBUG_DIMM_NOTHING_SAVED 0

static COMMAND  mDumpDebugCommand = {
  .Verb    = u"dump",
  .Options = {
    OPTION_SLOT (u"", DESTINATION_OPTION, NULL, u"file_prefix (prefix for output files)", ValueRequired),
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
    OPTION_SLOT (u"", DICTIONARY_OPTION, u"file", u"Dictionary to interpret the log", ValueOptional),
  },
  .Targets = {
    TARGET_SLOT (DEBUG_TARGET, NULL, TRUE, ValueEmpty),
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Dump firmware debug log.", DumpDebugCommand),
};

// Indexed by the same Source number that is passed to GetFwDebugLog, so the order here must match
// that call. The names appear in the file names and in the messages. A new source needs both an
// entry here and a higher DEBUG_LOG_SOURCE_COUNT.
static const CHAR16 *const  mDebugLogSourceNames[DEBUG_LOG_SOURCE_COUNT] = { u"media", u"sram", u"spi" };

EFI_STATUS
RegisterDumpDebugCommand (
  VOID
  )
{
  return RegisterCommand (&mDumpDebugCommand);
}

/// Reads one log of a module into its file (and the decoded text); TRUE when the log was saved.
/// The outcome is told in queued messages; the command's result is the marks'.
static BOOLEAN
DumpDebugLog (
  IN     COMMAND                  *pCmd,
  IN     NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN     const DIMM_INFO          *pDimm,
  IN     UINT8                    Source,
  IN     const CHAR16             *pDestination,
  IN     UINT32                   DictVersion,
  IN     const NLOG_DICT_ENTRY    *pDict OPTIONAL
  )
{
  COMMAND_STATUS  *pCommandStatus;
  const CHAR16    *pSourceName;
  CHAR16          *pBinName;
  CHAR16          *pTextName;
  VOID            *pLog;
  UINT64          LogSize;
  BOOLEAN         Saved;
  EFI_STATUS      Status;

  pCommandStatus = NULL;
  // Each log gets a status object of its own, so an error from one source is not reported again
  // with the next.
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    QueueMessage (pCmd, EFI_DEVICE_ERROR, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
    return FALSE;
  }

  Saved       = FALSE;
  pLog        = NULL;
  LogSize     = 0;
  pSourceName = mDebugLogSourceNames[Source];
  // The prefix "out", handle 0x1 and source 0 give "out_<UID>_0x0001_media.bin". UID, handle and
  // source together keep the files of one run apart.
  pBinName    = CatSPrintNew (u"%ls_%ls_0x%04x_%ls.bin", pDestination, pDimm->DimmUid, pDimm->DimmHandle, pSourceName);
  pTextName   = CatSPrintNew (u"%ls_%ls_0x%04x_%ls.txt", pDestination, pDimm->DimmUid, pDimm->DimmHandle, pSourceName);
  // Both names are required here, although the text name is used only when there is a dictionary.
  if (pBinName == NULL || pTextName == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  Status = pNvmDimmConfigProtocol->GetFwDebugLog (pNvmDimmConfigProtocol, pDimm->DimmID, Source, 0, &pLog, &LogSize,
                                                  pCommandStatus);
  // No log at this source is told as information, not as an error. The function still returns
  // FALSE, so a module with all three sources empty counts as having nothing saved.
  if (Status == EFI_NOT_STARTED) {
    QueueMessage (pCmd, EFI_SUCCESS, u"No %ls FW debug logs found\n", pSourceName);
    goto Finish;
  }

  if (EFI_ERROR (Status)) {
    if (pCommandStatus->GeneralStatus != NVM_SUCCESS) {
      // The general status is more specific than the call's return value, so it replaces Status
      // for both the message and the printed command status.
      Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
      QueueMessage (pCmd, Status, u"Unexpected error in retrieving %ls FW debug logs\n", pSourceName);
      if (EFI_ERROR (PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Dump Debug Log", u" ",
                                              pCommandStatus)))
      {
        NVDIMM_CRIT ("Failed to buffer a command status object!");
      }
    }

    goto Finish;
  }

  Status = DumpToFile (pBinName, LogSize, pLog, FALSE);
  if (!EFI_ERROR (Status)) {
    QueueMessage (pCmd, EFI_SUCCESS, u"Dumped %ls FW debug logs to file %ls\n", pSourceName, pBinName);
    // Set as soon as the binary file is written. The decoding that follows does not change the
    // result, and the binary file counts even if no text comes out of it.
    Saved = TRUE;
    if (pDict != NULL) {
      // Decodes from the buffer still in memory, so it has to run before pLog is released at
      // Finish.
      decode_nlog_binary (pCmd->pPrintCtx, pTextName, pLog, LogSize, DictVersion, pDict);
    }
  } else if (Status == EFI_VOLUME_FULL) {
    // The shift by 20 divides by 1,048,576 and drops the remainder: 3,145,728 bytes are shown as 3
    // MiB, and a log below 1 MiB as 0.
    QueueMessage (pCmd, Status, u"Not enough space to save file %ls with size %lu MiB\n", pBinName, LogSize >> 20);
  } else {
    QueueMessage (pCmd, Status, u"Failed to dump %ls FW debug logs to file %ls\n", pSourceName, pBinName);
  }

// The log buffer filled by GetFwDebugLog is released here together with the two names, on success
// and on failure alike.
Finish:
  ReleasePool (pBinName);
  ReleasePool (pTextName);
  ReleasePool (pLog);
  FreeCommandStatus (&pCommandStatus);
  return Saved;
}

/**
  Loads the "-dict" dictionary; its messages are queued.

  @retval EFI_SUCCESS  *ppDict holds the entries.
  @retval others       No dictionary; the message was queued.
**/
static EFI_STATUS
LoadDictionary (
  IN  COMMAND          *pCmd,
  OUT NLOG_DICT_ENTRY  **ppDict,
  OUT UINT32           *pDictVersion
  )
{
  CHAR16      *pDictPath;
  UINT64      EntryCount;
  BOOLEAN     Exists;
  EFI_STATUS  Status;

  *ppDict   = NULL;
  pDictPath = GetOptionValue (pCmd, DICTIONARY_OPTION);
  if (pDictPath == NULL) {
    NVDIMM_ERR ("Could not get -dict value. Out of memory");
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  Exists = FALSE;
  Status = FileExists (pDictPath, &Exists);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Could not check for existence of the dictionary file");
    // Whatever error the check gave, the caller gets EFI_END_OF_FILE, which sets a failed check
    // apart from a file that does not exist.
    Status = EFI_END_OF_FILE;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
  } else if (!Exists) {
    Status = EFI_LOAD_ERROR;
    QueueMessage (pCmd, Status, u"The passed dictionary file doesn't exist\n");
  } else {
    EntryCount = 0;
    *ppDict    = load_nlog_dict (pCmd->pPrintCtx, pDictPath, pDictVersion, &EntryCount);
    // A NULL return is the sign that loading failed. Otherwise Status still holds the success of
    // FileExists and is returned unchanged.
    if (*ppDict == NULL) {
      Status = EFI_LOAD_ERROR;
      QueueMessage (pCmd, Status, u"Failed to load the dictionary file %ls\n", pDictPath);
    } else {
      QueueMessage (pCmd, EFI_SUCCESS, u"Loaded %d dictionary entries\n", EntryCount);
    }
  }

  ReleasePool (pDictPath);
  return Status;
}

// The order of checks is driver, module list, "-dimm" value, "-destination", then dictionary. The
// first one that fails ends the command before a log is read or a file is written.
EFI_STATUS
DumpDebugCommand (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  NLOG_DICT_ENTRY          *pDict;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  UINT8                    *pMarks;
  CHAR16                   *pDestination;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   DictVersion;
  UINT32                   Index;
  UINT8                    Source;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pDict        = NULL;
  pDimms       = NULL;
  pDimmIds     = NULL;
  pMarks       = NULL;
  pDestination = NULL;
  DimmCount    = 0;
  DimmIdsCount = 0;
  DictVersion  = 0;

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    if (Status == EFI_NOT_FOUND) {
      QueueMessage (pCmd, Status, u"No functional PMem modules in the system.");
    }

    goto Finish;
  }

  // Without "-dimm" the ID list stays empty with a count of 0, which the loop below takes as every
  // module.
  if (CommandHasTarget (pCmd, DIMM_TARGET)) {
    Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), pDimms, DimmCount, &pDimmIds,
                                   &DimmIdsCount);
    if (EFI_ERROR (Status)) {
      NVDIMM_WARN ("Target value is not a valid Dimm ID");
      goto Finish;
    }
  }

  // Tested apart from reading the value, so that a missing option and a lack of memory give
  // different results.
  if (!CommandHasOption (pCmd, DESTINATION_OPTION)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"Missing required option %ls.", DESTINATION_OPTION);
    goto Finish;
  }

  pDestination = GetOptionValue (pCmd, DESTINATION_OPTION);
  if (pDestination == NULL) {
    NVDIMM_ERR ("Could not get -destination value. Out of memory");
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  if (CommandHasOption (pCmd, DICTIONARY_OPTION)) {
    // Loaded once and shared by all logs. A dictionary that was asked for but cannot be loaded
    // ends the command rather than leaving the logs without their text.
    Status = LoadDictionary (pCmd, &pDict, &DictVersion);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  pMarks = (UINT8 *)AllocateZeroPool (DimmCount);
  if (pMarks == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  // Marks every module as not selected first, so that those the loop skips are not taken for
  // failures in the final check.
  FillBytes (pMarks, DimmCount, DEBUG_DIMM_NOT_SELECTED);
  for (Index = 0; Index < DimmCount; Index++) {
    if (DimmIdsCount != 0 && !IsValueInU16List (pDimmIds, DimmIdsCount, pDimms[Index].DimmID)) {
      continue;
    }

    pMarks[Index] = DEBUG_DIMM_NOTHING_SAVED;
    QueueMessage (pCmd, EFI_SUCCESS, u"\n");
    for (Source = 0; Source < DEBUG_LOG_SOURCE_COUNT; Source++) {
      if (DumpDebugLog (pCmd, pNvmDimmConfigProtocol, &pDimms[Index], Source, pDestination, DictVersion, pDict)) {
        pMarks[Index]++;
      }
    }
  }

  // One selected module without a saved log makes the whole command fail, even if others were
  // saved. Marks of 3 and 0 give EFI_DEVICE_ERROR, while 1 and 0xFF give EFI_SUCCESS, since the
  // second module was not selected.
  Status = EFI_SUCCESS;
  for (Index = 0; Index < DimmCount; Index++) {
    if (pMarks[Index] == DEBUG_DIMM_NOTHING_SAVED) {
      Status = EFI_DEVICE_ERROR;
    }
  }

// The queued messages are printed first. The dictionary can be freed here because the last log has
// been decoded by now.
Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);
  free_nlog_dict (pDict);
  ReleasePool (pMarks);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  ReleasePool (pDestination);
  return Status;
}
