#include <cli/Help.h>

#include <Library/BaseLib.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/FunctionalDimmRecords.h>
#include <common/NvmRecords.h>
#include <common/OutputUtility.h>
#include <common/Printer.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

#define FULL_HELP_HEADER_FORMAT \
  u"%ls %ls\n\n    Usage: %ls <verb>[<options>][<targets>][<properties>]\n\nCommands:\n"

#define SOFTWARE_LIST_ROOT  u"/SoftwareList"

/// The newest firmware interface this software knows; a module above it gets a remark.
#define KNOWN_FIS_MAJOR  3
#define KNOWN_FIS_MINOR  5

/// Characters of a module identifier as the preference gives it.
#define DIMM_ID_TEXT_SIZE  32

// Templates are data: every member is named, unused slots stay zero.
static COMMAND  mHelpCommand = {
  .Verb                 = HELP_VERB,
  .Options              = {},
  .Targets              = {},
  .Properties           = {},
  .Help                 = u"Display the CLI help.",
  .Run                  = showHelp,
  .PrinterControlled    = TRUE,
  .ExcludeDriverBinding = FALSE,
  .Hidden               = FALSE,
  .ShowHelp             = FALSE,
  .HelpTargetMatch      = FALSE,
  .HelpVerbMatch        = FALSE,
  .CommandId            = 0,
  .pPrintCtx            = NULL,
};

static COMMAND  mVersionCommand = {
  .Verb    = VERSION_VERB,
  .Options = {
    {
      .ShortName        = VERBOSE_OPTION_SHORT,
      .LongName         = VERBOSE_OPTION,
      .pValue           = EMPTY_VALUE,
      .pValueHelp       = NULL,
      .pHelp            = VERBOSE_OPTION_HELP,
      .Required         = FALSE,
      .ValueRequirement = ValueEmpty,
    },
    {
      .ShortName        = OUTPUT_OPTION_SHORT,
      .LongName         = OUTPUT_OPTION,
      .pValue           = EMPTY_VALUE,
      .pValueHelp       = OUTPUT_FORMAT_VALUES,
      .pHelp            = OUTPUT_OPTION_HELP,
      .Required         = FALSE,
      .ValueRequirement = ValueRequired,
    },
  },
  .Targets              = {},
  .Properties           = {},
  .Help                 = u"Display the CLI version.",
  .Run                  = showVersion,
  .PrinterControlled    = TRUE,
  .ExcludeDriverBinding = TRUE,
  .Hidden               = FALSE,
  .ShowHelp             = FALSE,
  .HelpTargetMatch      = FALSE,
  .HelpVerbMatch        = FALSE,
  .CommandId            = 0,
  .pPrintCtx            = NULL,
};

/// One "Software" node per component; its header line says it all.
static const PRINTER_LIST_ATTRIB  mVersionListAttributes = {
  {
    { u"Software", u"$(Component) Version $(Version)", NULL, u"Component;Version" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mVersionViewAttributes = { &mVersionListAttributes, NULL };

EFI_STATUS
RegisterHelpCommand (
  VOID
  )
{
  return RegisterCommand (&mHelpCommand);
}

EFI_STATUS
RegisterVersionCommand (
  VOID
  )
{
  return RegisterCommand (&mVersionCommand);
}

/// TRUE when the parsed options ask for an esx form ("-o esx", "-output esxtable").
static BOOLEAN
IsEsxOutputOption (
  IN const COMMAND  *pCmd
  )
{
  const OPTION  *pOption;
  UINTN         Index;

  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    pOption = &pCmd->Options[Index];
    if (StrICmp (pOption->ShortName, OUTPUT_OPTION_SHORT) != 0 && StrICmp (pOption->ShortName, OUTPUT_OPTION) != 0 &&
        StrICmp (pOption->LongName, OUTPUT_OPTION_SHORT) != 0 && StrICmp (pOption->LongName, OUTPUT_OPTION) != 0)
    {
      continue;
    }

    if (StrICmp (pOption->pValue, OUTPUT_ESX) == 0 || StrICmp (pOption->pValue, OUTPUT_ESXTABLE) == 0) {
      return TRUE;
    }
  }

  return FALSE;
}

EFI_STATUS
showHelp (
  IN COMMAND  *pCmd OPTIONAL
  )
{
  PRINTER_CONTEXT  *pPrinterCtx;
  CHAR16           *pHelpText;

  pPrinterCtx = pCmd != NULL ? pCmd->pPrintCtx : NULL;

  if (pCmd != NULL && (StrCompare (pCmd->Verb, HELP_VERB) != 0 || pCmd->ShowHelp)) {
    pHelpText = BuildCommandHelp (pCmd, TRUE);
  } else {
    QueueMessage (pPrinterCtx, EFI_SUCCESS, FULL_HELP_HEADER_FORMAT, PRODUCT_NAME, APP_NAME, EXE_NAME);
    pHelpText = BuildAllCommandsHelp ();
  }

  if (pHelpText != NULL) {
    if (pPrinterCtx != NULL) {
      // Help text is written for a format step ("%%" stands for "%").
      QueueMessage (pPrinterCtx, EFI_SUCCESS, pHelpText);
    } else if (pCmd != NULL && IsEsxOutputOption (pCmd)) {
      PrintSyntaxError (pHelpText, TRUE);
    } else {
      PrinterSetMsg (NULL, EFI_SUCCESS, pHelpText);
    }

    ReleasePool (pHelpText);
  }

  if (pPrinterCtx != NULL) {
    ProcessCommandPrinter (pPrinterCtx);
  }

  return EFI_SUCCESS;
}

/**
  Queues a line for each module whose firmware interface is newer than this
  software knows, and a remark when there is any.

  @retval EFI_SUCCESS  Checked.
  @retval others       The failure, with its message queued.
**/
static EFI_STATUS
CheckModuleInterfaceVersions (
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN PRINTER_CONTEXT          *pPrinterCtx
  )
{
  DIMM_INFO   *pDimms;
  UINT32      DimmCount;
  UINT32      NewerCount;
  UINT32      Index;
  CHAR16      DimmIdText[DIMM_ID_TEXT_SIZE];
  EFI_STATUS  Status;

  Status = ReadFunctionalDimms (pNvmDimmConfigProtocol, pPrinterCtx, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  NewerCount = 0;
  for (Index = 0; Index < DimmCount; Index++) {
    Status = GetPreferredDimmIdString (pDimms[Index].DimmHandle, pDimms[Index].DimmUid, DimmIdText,
                                       ARRAY_SIZE (DimmIdText));
    if (EFI_ERROR (Status)) {
      PrinterSetMsg (pPrinterCtx, EFI_ABORTED, u"Failed to determine DimmId for PMem module%d",
                     pDimms[Index].DimmHandle);
      ReleasePool (pDimms);
      return EFI_ABORTED;
    }

    if (pDimms[Index].FwVer.FwApiMajor > KNOWN_FIS_MAJOR ||
        (pDimms[Index].FwVer.FwApiMajor == KNOWN_FIS_MAJOR && pDimms[Index].FwVer.FwApiMinor > KNOWN_FIS_MINOR))
    {
      PrinterSetMsg (pPrinterCtx, EFI_SUCCESS, u"PMem module %ls supports FIS %d.%d\r\n",
                     static_cast<const CHAR16 *>(DimmIdText), pDimms[Index].FwVer.FwApiMajor,
                     pDimms[Index].FwVer.FwApiMinor);
      NewerCount++;
    }
  }

  if (NewerCount != 0) {
    PrinterSetMsg (pPrinterCtx, EFI_SUCCESS,
                   u"This dimcfg software version predates the firmware interface specification version "
                   u"(FIS | FWAPIVersion: %d.%d) for %d PMem module(s). It is recommended to update dimcfg.\r\n",
                   KNOWN_FIS_MAJOR, KNOWN_FIS_MINOR, NewerCount);
  }

  ReleasePool (pDimms);
  return EFI_SUCCESS;
}

/// Fills "/SoftwareList/Software[Index]" with a component and its version.
static EFI_STATUS
SetSoftwareEntry (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN UINT32           Index,
  IN const CHAR16     *pComponent,
  IN const CHAR16     *pVersion
  )
{
  DATA_SET    *pDataSet;
  CHAR16      *pPath;
  EFI_STATUS  Status;

  pPath = CatSPrintNew (SOFTWARE_LIST_ROOT u"/Software[%d]", Index);
  if (pPath == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pDataSet = NULL;
  Status   = LookupDataSet (pPrinterCtx, pPath, &pDataSet);
  ReleasePool (pPath);
  if (!EFI_ERROR (Status) && pDataSet == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
  }

  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStr (pDataSet, u"Component", pComponent);
  }

  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStr (pDataSet, u"Version", pVersion);
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)", u"Component", pComponent, Status);
  }

  return Status;
}

/// The version command over a printer context that exists.
static EFI_STATUS
ShowVersionInContext (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  CHAR16                   DriverVersion[NVMDIMM_DRIVER_API_VERSION_LENGTH];
  EFI_STATUS               OpenStatus;
  EFI_STATUS               Status;

  pPrinterCtx->FormatTypeFlags |= PRINTER_BUFFERED;
  ZeroBytes (DriverVersion, sizeof (DriverVersion));

  pNvmDimmConfigProtocol = NULL;
  OpenStatus             = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (OpenStatus) && OpenStatus != EFI_NOT_FOUND) {
    QueueMessage (pPrinterCtx, EFI_NOT_FOUND, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
    ProcessCommandPrinter (pPrinterCtx);
    return EFI_NOT_FOUND;
  }

  if (!EFI_ERROR (OpenStatus)) {
    Status = pNvmDimmConfigProtocol->GetDriverApiVersion (pNvmDimmConfigProtocol, DriverVersion);
    if (EFI_ERROR (Status)) {
      QueueMessage (pPrinterCtx, Status, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
      ProcessCommandPrinter (pPrinterCtx);
      return Status;
    }

    // The operation's text need not be terminated within the buffer.
    DriverVersion[ARRAY_SIZE (DriverVersion) - 1] = u'\0';
  }

  Status = SetSoftwareEntry (pPrinterCtx, 0, CLI_COMPONENT_NAME, NVMDIMM_VERSION_STRING);
  if (!EFI_ERROR (Status)) {
    Status = SetSoftwareEntry (pPrinterCtx, 1, DRIVER_COMPONENT_NAME, DriverVersion);
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
  } else if (OpenStatus == EFI_NOT_FOUND) {
    QueueMessage (pPrinterCtx, EFI_NOT_FOUND, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
    Status = EFI_NOT_FOUND;
  } else {
    Status = CheckModuleInterfaceVersions (pNvmDimmConfigProtocol, pPrinterCtx);
  }

  if (!EFI_ERROR (Status)) {
    PrinterSetViewAttribs (pPrinterCtx, SOFTWARE_LIST_ROOT, &mVersionViewAttributes);
    pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
    pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
  }

  ProcessCommandPrinter (pPrinterCtx);
  return Status;
}

EFI_STATUS
showVersion (
  IN COMMAND  *pCmd
  )
{
  PRINTER_CONTEXT  *pPrinterCtx;
  EFI_STATUS       Status;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  if (pCmd->pPrintCtx != NULL) {
    return ShowVersionInContext (pCmd->pPrintCtx);
  }

  // Called without ExecuteParsedCommand: a text context of its own.
  Status = PrinterCreateCtx (&pPrinterCtx);
  if (EFI_ERROR (Status)) {
    PrinterSetMsg (NULL, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  Status = ShowVersionInContext (pPrinterCtx);
  PrinterDestroyCtx (pPrinterCtx);
  return Status;
}

VOID
PrintSyntaxError (
  IN const CHAR16  *pMessage OPTIONAL,
  IN BOOLEAN       EsxForm
  )
{
  CHAR16   *pCopy;
  UINTN    Length;
  UINTN    LineStart;
  UINTN    Index;
  BOOLEAN  FirstLine;

  pCopy  = NULL;
  Length = 0;
  if (EsxForm) {
    if (pMessage == NULL || pMessage[0] == u'\0') {
      return;
    }

    Length = StrLength (pMessage);
    pCopy  = (CHAR16 *)AllocateCopyOfPool ((Length + 1) * sizeof (CHAR16), pMessage);
  }

  if (pCopy == NULL) {
    PrintChunked (pMessage);
    PrintToOutput (u"\n");
    return;
  }

  // Each line alone: an empty one between two line ends still says "ERROR:".
  LineStart = 0;
  FirstLine = TRUE;
  for (Index = 0; Index <= Length; Index++) {
    if (Index < Length && pCopy[Index] != u'\n') {
      continue;
    }

    pCopy[Index] = u'\0';
    if (Index > LineStart) {
      PrintToOutput (u"ERROR: %ls\n", static_cast<const CHAR16 *>(pCopy + LineStart));
    } else if (!FirstLine && Index < Length) {
      PrintToOutput (u"ERROR:\n");
    }

    FirstLine = FALSE;
    LineStart = Index + 1;
  }

  ReleasePool (pCopy);
}
