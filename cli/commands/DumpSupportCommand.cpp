/*
 * Collects a snapshot of the system in one text file by running other commands of this program and
 * sending their output there. The run function gathers the modules and options, opens the file and
 * puts it in place of the shell's standard output. It then runs the system-wide lines, followed by
 * a set of lines for each module. Most lines are tokenized from text, while the debug-log dump is
 * built token by token; both go through PrintAndExecuteTokens. The old output is put back before
 * the command's own messages are printed.
 */
#include <cli/commands/DumpSupportCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/ShellParameters.h>

#include <stdio.h>

#define SUPPORT_TARGET       u"-support"
#define DESTINATION_OPTION   u"-destination"
#define DICTIONARY_OPTION    u"-dict"
#define SUPPORT_FILE_SUFFIX  u"platform_support_info"

// Starts and ends with a line break, so the title printed between two rules needs none of its own.
#define BANNER_RULE \
  u"\n/*************************************************************************************************/\n"

static COMMAND  mDumpSupportCommand = {
  .Verb    = u"dump",
  .Options = {
    OPTION_SLOT (u"", DESTINATION_OPTION, NULL, u"Destination to Dump the Support", ValueRequired),
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
    OPTION_SLOT (u"", DICTIONARY_OPTION, NULL, u"Dictionary File", ValueOptional),
  },
  .Targets = {
    TARGET_SLOT (SUPPORT_TARGET, NULL, TRUE, ValueEmpty),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Capture a snapshot of the system state for support purposes", DumpSupportCommand),
};

/// The system-wide lines, run in order; the empty one goes to the parser too.
static const CHAR16 *const  mPlatformLines[] = {
  u"version",
  u"show -memoryresources",
  u"show -a -system -capabilities",
  u"show -a -topology",
  u"start -diagnostic",
  u"show -system",
  u"",
};

/// The lines run for each module, filled with its handle.
static const CHAR16 *const  mDimmLineFormats[] = {
  u"show -a -dimm 0x%04x",
  u"show -a -sensor -dimm 0x%04x",
  u"show -pcd -dimm 0x%04x",
  u"show -error Media -dimm 0x%04x",
  u"show -error Thermal -dimm 0x%04x",
};

EFI_STATUS
RegisterDumpSupportCommand (
  VOID
  )
{
  return RegisterCommand (&mDumpSupportCommand);
}

static VOID
PrintSectionBanner (
  IN const CHAR16  *pTitle
  )
{
  PrintToOutput (u"%ls", BANNER_RULE);
  PrintToOutput (u"/******************************** %ls ********************************/", pTitle);
  PrintToOutput (u"%ls", BANNER_RULE);
}

/**
  Prints a line's frame, then parses its tokens and runs the command they
  make. Its result is not used: a failing command leaves only its own
  messages. The tokens are released.
**/
static VOID
PrintAndExecuteTokens (
  IN     const CHAR16   *pLine,
  IN OUT COMMAND_INPUT  *pInput
  )
{
  // Each line gets a fresh command, so no option or target of one line reaches the next.
  COMMAND  Cmd;

  PrintToOutput (u"/*\n* %ls\n*/\n", pLine);
  // Zeroed before parsing because FreeCommandValues below runs even when Parse fails and has
  // filled only a part of it.
  ZeroBytes (&Cmd, sizeof (Cmd));
  // A line that does not parse is not executed, but its frame is already in the file and shows
  // that it was tried.
  if (Parse (pInput, &Cmd) == EFI_SUCCESS) {
    ExecuteParsedCommand (&Cmd);
  }

  FreeCommandValues (&Cmd);
  FreeCommandInput (pInput);
}

// For lines without user text, which can be split into tokens as they stand. An empty line is
// passed on like the others; only NULL is turned away.
static VOID
PrintAndExecuteCommand (
  IN const CHAR16  *pLine OPTIONAL
  )
{
  COMMAND_INPUT  Input;

  if (pLine == NULL) {
    NVDIMM_DBG ("pCmdInputWithDimmId value is NULL");
    return;
  }

  ZeroBytes (&Input, sizeof (Input));
  TokenizeCommandLine (pLine, &Input);
  PrintAndExecuteTokens (pLine, &Input);
}

/**
  Runs the debug-log dump of one module. The destination and dictionary
  values stay one token each, so that a blank in them cannot make further
  arguments of the line.
**/
static VOID
PrintAndExecuteDebugDump (
  IN const CHAR16  *pDestination,
  IN const CHAR16  *pDictionary OPTIONAL,
  IN UINT32        DimmHandle
  )
{
  // The longest line needs exactly 8 entries: 3 for the verb and destination, 2 for the dictionary
  // and 3 for the debug target and module. Without a dictionary 6 are used. A further token needs
  // a larger array.
  const CHAR16   *pTokens[8];
  CHAR16         *pHandle;
  CHAR16         *pLine;
  COMMAND_INPUT  Input;
  UINT32         Count;
  UINT32         Index;

  pHandle = CatSPrintNew (u"0x%04x", DimmHandle);
  // This text is only shown in the frame above the output. What is executed comes from the tokens,
  // so the two must be kept in step.
  if (pDictionary != NULL) {
    pLine = CatSPrintNew (u"dump -destination %ls -dict %ls -debug -dimm %ls", pDestination, pDictionary, pHandle);
  } else {
    pLine = CatSPrintNew (u"dump -destination %ls -debug -dimm %ls", pDestination, pHandle);
  }

  ZeroBytes (&Input, sizeof (Input));
  Count              = 0;
  pTokens[Count++]   = u"dump";
  pTokens[Count++]   = DESTINATION_OPTION;
  pTokens[Count++]   = pDestination;
  if (pDictionary != NULL) {
    pTokens[Count++] = DICTIONARY_OPTION;
    pTokens[Count++] = pDictionary;
  }

  pTokens[Count++] = u"-debug";
  pTokens[Count++] = DIMM_TARGET;
  pTokens[Count++] = pHandle;

  Input.ppTokens = (CHAR16 **)AllocateZeroPool (Count * sizeof (CHAR16 *));
  // The allocations are checked together. No token text exists yet at this point, so releasing the
  // bare array is enough.
  if (pHandle == NULL || pLine == NULL || Input.ppTokens == NULL) {
    NVDIMM_ERR ("Out of memory while building the debug-log line of PMem module 0x%04x", DimmHandle);
    ReleasePool (Input.ppTokens);
    ReleasePool (pLine);
    ReleasePool (pHandle);
    return;
  }

  // Set before the texts are filled in, so that FreeCommandInput knows the array's size if a copy
  // fails. Entries not reached by then are still NULL from the zeroed allocation.
  Input.TokenCount = Count;
  for (Index = 0; Index < Count; Index++) {
    // Every token is copied because PrintAndExecuteTokens releases them. The literals and the
    // caller's destination and dictionary must not be released with them.
    Input.ppTokens[Index] = CatSPrintNew (u"%ls", pTokens[Index]);
    if (Input.ppTokens[Index] == NULL) {
      NVDIMM_ERR ("Out of memory while building the debug-log line of PMem module 0x%04x", DimmHandle);
      FreeCommandInput (&Input);
      ReleasePool (pLine);
      ReleasePool (pHandle);
      return;
    }
  }

  PrintAndExecuteTokens (pLine, &Input);
  ReleasePool (pLine);
  ReleasePool (pHandle);
}

/// Runs the lines of one module, its banner first.
static VOID
DumpDimmSupport (
  IN const DIMM_INFO  *pDimm,
  IN const CHAR16     *pDestination,
  IN const CHAR16     *pDictionary OPTIONAL
  )
{
  CHAR16  *pText;
  UINTN   Index;

  pText = CatSPrintNew (u"Dimm Specific information - UUID: %ls", pDimm->DimmUid);
  // Without memory for the title only the banner is lost; the module's lines still run.
  if (pText != NULL) {
    PrintSectionBanner (pText);
    ReleasePool (pText);
  }

  for (Index = 0; Index < ARRAY_SIZE (mDimmLineFormats); Index++) {
    // Handle 0x1 turns the first format into "show -a -dimm 0x0001". Each format must take exactly
    // one number, since the handle is the only argument.
    pText = CatSPrintNew (mDimmLineFormats[Index], pDimm->DimmHandle);
    if (pText == NULL) {
      NVDIMM_ERR ("Out of memory while building a line of PMem module 0x%04x", pDimm->DimmHandle);
      // Skips just this line, so the snapshot keeps as much as possible.
      continue;
    }

    PrintAndExecuteCommand (pText);
    ReleasePool (pText);
  }

  // Run apart from the table because it carries the user's destination and dictionary. It writes
  // files of its own beside the support file, named with the same prefix.
  PrintAndExecuteDebugDump (pDestination, pDictionary, pDimm->DimmHandle);
}

/**
  The file name as 8-bit text. A character that 8-bit text cannot hold
  would name another file, so it is refused.

  @retval EFI_SUCCESS            *ppAsciiName is a new pool text.
  @retval EFI_INVALID_PARAMETER  The name cannot be converted.
  @retval EFI_OUT_OF_RESOURCES   No memory.
**/
static EFI_STATUS
NarrowFileName (
  IN  const CHAR16  *pFileName,
  OUT CHAR8         **ppAsciiName
  )
{
  UINTN       Length;
  UINTN       Index;
  EFI_STATUS  Status;

  *ppAsciiName = NULL;
  Length       = StrLength (pFileName);
  for (Index = 0; Index < Length; Index++) {
    // A character such as 0x20AC is above 0xFF and ends the conversion, while 0xE9 passes this
    // check.
    if (pFileName[Index] > 0xFF) {
      NVDIMM_WARN ("File path cannot be used as a path of this system");
      return EFI_INVALID_PARAMETER;
    }
  }

  *ppAsciiName = (CHAR8 *)AllocateZeroPool (Length + 1);
  if (*ppAsciiName == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // The size includes the terminator, for which the buffer was given one byte more than the name's
  // length.
  Status = UnicodeStrToAsciiStrS (pFileName, *ppAsciiName, Length + 1);
  if (EFI_ERROR (Status)) {
    // Released and set back to NULL, so the caller gets a text only together with success.
    ReleasePool (*ppAsciiName);
    *ppAsciiName = NULL;
  }

  return Status;
}

// The results of the commands run inside do not affect the return value. Once the file is open,
// the command ends with EFI_SUCCESS.
EFI_STATUS
DumpSupportCommand (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  CHAR16                   *pDictionary;
  CHAR16                   *pDestination;
  CHAR16                   *pFileName;
  CHAR8                    *pAsciiFileName;
  FILE                     *pFile;
  FILE                     *pPreviousOutput;
  UINTN                    Index;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.\n");
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Finish releases these pointers on every path, so they are set before the first step that can
  // fail.
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pDictionary    = NULL;
  pDestination   = NULL;
  pFileName      = NULL;
  pAsciiFileName = NULL;

  // The template has no "-dimm": every functional module is dumped.
  Status = OpenCommandDimms (pCmd, COMMAND_DIMMS_FUNCTIONAL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                             &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (CommandHasOption (pCmd, DICTIONARY_OPTION)) {
    pDictionary = GetOptionValue (pCmd, DICTIONARY_OPTION);
    if (pDictionary == NULL) {
      NVDIMM_ERR ("Could not get -dict value. Out of memory");
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
      Status = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }

    // "-dict" without a file leaves the debug-log line without one.
    if (pDictionary[0] == u'\0') {
      ReleasePool (pDictionary);
      pDictionary = NULL;
    }
  }

  if (!CommandHasOption (pCmd, DESTINATION_OPTION)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Invalid option values input.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  pDestination = GetOptionValue (pCmd, DESTINATION_OPTION);
  if (pDestination == NULL) {
    NVDIMM_ERR ("Could not get -destination value. Out of memory.");
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  // The destination "out" gives "out_platform_support_info.txt". The debug-log files start with
  // the same prefix but end in the module and source.
  pFileName = CatSPrintNew (u"%ls_%ls.txt", pDestination, SUPPORT_FILE_SUFFIX);
  if (pFileName == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  Status = NarrowFileName (pFileName, &pAsciiFileName);
  if (Status == EFI_OUT_OF_RESOURCES) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // The mode "w+" empties a file that already exists, so a second run with the same destination
  // replaces the first snapshot.
  pFile = fopen (pAsciiFileName, "w+");
  if (pFile == NULL) {
    NVDIMM_WARN ("Failed to open file (%s)", pAsciiFileName);
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  // From here until the old output is put back there is no early exit. A return or goto added in
  // between would leave the shell's output on this file.
  pPreviousOutput          = gShellParameters->StdOut;
  gShellParameters->StdOut = pFile;

  PrintSectionBanner (u"Platform information");
  for (Index = 0; Index < ARRAY_SIZE (mPlatformLines); Index++) {
    PrintAndExecuteCommand (mPlatformLines[Index]);
  }

  for (Index = 0; Index < DimmCount; Index++) {
    // Goes through pDimms directly and not through pDimmIds, as the command takes every module in
    // the list.
    DumpDimmSupport (&pDimms[Index], pDestination, pDictionary);
  }

  // Nothing may be printed between closing the file and restoring the output, because StdOut still
  // points to the closed file.
  fclose (pFile);
  gShellParameters->StdOut = pPreviousOutput;

  // Queued after the output is restored and printed at Finish, so it reaches the user and not the
  // support file.
  QueueMessage (pCmd, EFI_SUCCESS, u"Dump support data successfully written to %ls.\n", pFileName);
  Status = EFI_SUCCESS;

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);
  ReleasePool (pAsciiFileName);
  ReleasePool (pFileName);
  ReleasePool (pDestination);
  ReleasePool (pDictionary);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
