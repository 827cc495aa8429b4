#include <cli/commands/StartDiagnosticCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/ResultTree.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/Utility.h>
#include <driver/Diagnostics.h>
#include <driver/NvmDimmConfig.h>

#define DIAGNOSTIC_TARGET       u"-diagnostic"
#define DIAGNOSTIC_TEST_VALUES  u"Quick|Config|Security|FW"
#define DIAGNOSTIC_LIST_ROOT    u"/DiagnosticList"

/// Bit positions 0 to 3 of the test mask.
#define DIAGNOSTIC_TEST_COUNT  4

static COMMAND  mStartDiagnosticCommand = {
  .Verb    = u"start",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIAGNOSTIC_TARGET, DIAGNOSTIC_TEST_VALUES, TRUE, ValueOptional),
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Run a diagnostic test on one or more PMem modules.", StartDiagnosticCmd),
};

static const PRINTER_LIST_ATTRIB  mDiagnosticListAttributes = {
  {
    { u"Diagnostic", u"\n--Test = $(Test)", u"   %ls = %ls", u"Test" },
    { u"SubTest", u"   --SubTest = $(SubTest)", u"      %ls = %ls", u"SubTest" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mDiagnosticViewAttributes = { &mDiagnosticListAttributes, NULL };

/// The test names of the "-diagnostic" value, by bit position.
static const CHAR16 *const  mDiagnosticTestNames[DIAGNOSTIC_TEST_COUNT] = {
  u"Quick", u"Config", u"Security", u"FW",
};

EFI_STATUS
RegisterStartDiagnosticCommand (
  VOID
  )
{
  return RegisterCommand (&mStartDiagnosticCommand);
}

UINT8
DiagnosticTestMask (
  IN const CHAR16  *pValue OPTIONAL
  )
{
  CHAR16  **ppItems;
  UINT32  ItemCount;
  UINT32  Index;
  UINT32  Test;
  UINT8   Mask;
  UINT8   Bit;

  ItemCount = 0;
  ppItems   = (pValue != NULL) ? StrSplit (pValue, u',', &ItemCount) : NULL;
  if (ItemCount == 0) {
    return DIAG_TYPE_ALL;
  }

  Mask = 0;
  for (Index = 0; Index < ItemCount; Index++) {
    Bit = 0;
    for (Test = 0; Test < DIAGNOSTIC_TEST_COUNT; Test++) {
      if (StrICmp (ppItems[Index], mDiagnosticTestNames[Test]) == 0) {
        Bit = (UINT8)(1u << Test);
      }
    }

    if (Bit == 0) {
      Mask = 0;
      break;
    }

    Mask |= Bit;
  }

  FreeStringArray (ppItems, ItemCount);
  return Mask;
}

/**
  Sets one key per line of a text ("Message.1", "Message.2" ...); a NULL or
  empty text sets none.
**/
static EFI_STATUS
SetNumberedLines (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKeyName,
  IN const CHAR16  *pText OPTIONAL
  )
{
  CHAR16      **ppLines;
  CHAR16      *pKey;
  UINT32      LineCount;
  UINT32      Index;
  EFI_STATUS  Status;

  if (pText == NULL || pText[0] == u'\0') {
    return EFI_SUCCESS;
  }

  ppLines = StrSplit (pText, u'\n', &LineCount);
  if (ppLines == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = EFI_SUCCESS;
  for (Index = 0; Index < LineCount && !EFI_ERROR (Status); Index++) {
    pKey   = CatSPrintNew (u"%ls.%d", pKeyName, Index + 1);
    Status = (pKey == NULL) ? EFI_OUT_OF_RESOURCES : SetKeyValueWideStr (pDataSet, pKey, ppLines[Index]);
    ReleasePool (pKey);
  }

  FreeStringArray (ppLines, LineCount);
  return Status;
}

/// Sets a key unless its value is absent.
static EFI_STATUS
SetPresentKey (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue OPTIONAL
  )
{
  return (pValue == NULL) ? EFI_SUCCESS : SetKeyValueWideStr (pDataSet, pKey, pValue);
}

/// Writes the nodes of one test's result under its bit position.
static EFI_STATUS
PrintDiagnosticResult (
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN UINT32                  TestIndex,
  IN const DIAG_TEST_RESULT  *pResult
  )
{
  DATA_SET    *pDataSet;
  CHAR16      **ppLines;
  UINT32      LineCount;
  UINT32      SubTest;
  EFI_STATUS  Status;

  Status = LookupDataSetFormat (pPrinterCtx, &pDataSet, DIAGNOSTIC_LIST_ROOT u"/Diagnostic[%d]", TestIndex);
  if (!EFI_ERROR (Status)) {
    Status = SetPresentKey (pDataSet, u"Test", pResult->TestName);
  }

  if (!EFI_ERROR (Status)) {
    Status = SetPresentKey (pDataSet, u"State", pResult->StateText);
  }

  if (!EFI_ERROR (Status) && pResult->Message != NULL && pResult->Message[0] != u'\0') {
    ppLines = StrSplit (pResult->Message, u'\n', &LineCount);
    Status  = (ppLines == NULL) ? EFI_OUT_OF_RESOURCES : SetKeyValueWideStr (pDataSet, u"Message", ppLines[0]);
    FreeStringArray (ppLines, LineCount);
  }

  for (SubTest = 0; SubTest < DIAG_MAX_SUBTESTS && !EFI_ERROR (Status); SubTest++) {
    if (pResult->SubTestName[SubTest] == NULL) {
      continue;
    }

    Status = LookupDataSetFormat (pPrinterCtx, &pDataSet, DIAGNOSTIC_LIST_ROOT u"/Diagnostic[%d]/SubTest[%d]",
                                  TestIndex, SubTest);
    if (!EFI_ERROR (Status)) {
      Status = SetKeyValueWideStr (pDataSet, u"SubTest", pResult->SubTestName[SubTest]);
    }

    if (!EFI_ERROR (Status)) {
      Status = SetPresentKey (pDataSet, u"State", pResult->SubTestStateText[SubTest]);
    }

    if (!EFI_ERROR (Status)) {
      Status = SetNumberedLines (pDataSet, u"Message", pResult->SubTestMessage[SubTest]);
    }

    if (!EFI_ERROR (Status)) {
      Status = SetNumberedLines (pDataSet, u"EventCode", pResult->SubTestEventCode[SubTest]);
    }
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
  }

  return Status;
}

EFI_STATUS
StartDiagnosticCmd (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  DISPLAY_PREFERENCES      DisplayPreferences;
  DIAG_TEST_RESULT         *pResult;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   TestIndex;
  UINT8                    Mask;
  EFI_STATUS               Status;

  RecordCommandName (u"Diagnostic", 7, NULL);
  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.");
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pDimms       = NULL;
  pDimmIds     = NULL;
  DimmCount    = 0;
  DimmIdsCount = 0;

  ZeroBytes (&DisplayPreferences, sizeof (DisplayPreferences));
  Status = ReadRunTimePreferences (&DisplayPreferences, DISPLAY_CLI_INFO);
  if (EFI_ERROR (Status)) {
    Status = EFI_NOT_FOUND;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_DISPLAY_PREFERENCES);
    goto Finish;
  }

  Mask = DiagnosticTestMask (GetTargetValue (pCmd, DIAGNOSTIC_TARGET));
  if (Mask == 0) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"Error: Invalid diagnostics target, valid values are: %ls", DIAGNOSTIC_TEST_VALUES);
    goto Finish;
  }

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR_FAILURE ("GetAllDimmList", Status);
    goto Finish;
  }

  if (CommandHasTarget (pCmd, DIMM_TARGET)) {
    Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), pDimms, DimmCount, &pDimmIds,
                                   &DimmIdsCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  for (TestIndex = 0; TestIndex < DIAGNOSTIC_TEST_COUNT; TestIndex++) {
    if ((Mask & (1u << TestIndex)) == 0) {
      continue;
    }

    pResult = NULL;
    Status  = pNvmDimmConfigProtocol->StartDiagnostic (pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount,
                                                       (UINT8)(1u << TestIndex), DisplayPreferences.DimmIdentifier,
                                                       &pResult);
    if (EFI_ERROR (Status)) {
      NVDIMM_WARN ("Diagnostics failed");
    }

    if (pResult != NULL) {
      // A node that cannot be written is logged; the other tests still print.
      PrintDiagnosticResult (pCmd->pPrintCtx, TestIndex, pResult);
      FreeDiagnosticResult (&pResult);
    }
  }

  if (pCmd->pPrintCtx != NULL) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, DIAGNOSTIC_LIST_ROOT, &mDiagnosticViewAttributes);
  }

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
