#include <cli/CommandHelpers.h>

#include <cli/Command.h>
#include <common/CommandStatus.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

/// Names of CLI_DEFAULT_SIZE, by code.
static const CHAR16 *const  mDisplaySizeNames[] = {
  u"AUTO", u"AUTO_10", u"B", u"MB", u"MiB", u"GB", u"GiB", u"TB", u"TiB"
};

/// Names of CLI_DEFAULT_DIMM_ID, by code.
static const CHAR16 *const  mDimmIdentifierNames[] = { u"HANDLE", u"UID" };

static_assert (ARRAY_SIZE (mDisplaySizeNames) == DISPLAY_SIZE_PREFERENCE_UNKNOWN, "codes 0 to 8");
static_assert (ARRAY_SIZE (mDimmIdentifierNames) == DIMM_IDENTIFIER_PREFERENCE_UNKNOWN, "codes 0 and 1");

/// The module printed last by PrintOperationProgress, while mProgressPrinted is set.
static UINT32   mProgressObjectId = 0;
static BOOLEAN  mProgressPrinted  = FALSE;

EFI_STATUS
CheckDisplayListValues (
  IN const CHAR16         *pDisplayList,
  IN const CHAR16 *const  *ppAllowedDisplayValues OPTIONAL,
  IN UINT32               AllowedDisplayValuesCount
  )
{
  CHAR16      **ppItems;
  UINT32      ItemCount;
  UINT32      Item;
  UINT32      Allowed;
  EFI_STATUS  Status;

  if (pDisplayList == NULL || (ppAllowedDisplayValues == NULL && AllowedDisplayValuesCount != 0)) {
    return EFI_INVALID_PARAMETER;
  }

  // An empty list names nothing that could be allowed.
  if (pDisplayList[0] == u'\0') {
    return EFI_INVALID_PARAMETER;
  }

  ItemCount = 0;
  ppItems   = StrSplit (pDisplayList, u',', &ItemCount);
  if (ppItems == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = EFI_SUCCESS;
  for (Item = 0; Item < ItemCount && !EFI_ERROR (Status); Item++) {
    Status = EFI_INVALID_PARAMETER;
    for (Allowed = 0; Allowed < AllowedDisplayValuesCount; Allowed++) {
      if (StrICmp (ppItems[Item], ppAllowedDisplayValues[Allowed]) == 0) {
        Status = EFI_SUCCESS;
        break;
      }
    }
  }

  FreeStringArray (ppItems, ItemCount);
  return Status;
}

EFI_STATUS
CheckAllAndDisplayOptions (
  IN  COMMAND              *pCmd,
  IN  const CHAR16 *const  *ppAllowedDisplayValues OPTIONAL,
  IN  UINT32               AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS  *pDispOptions
  )
{
  PRINTER_CONTEXT  *pPrinterCtx;
  EFI_STATUS       Status;

  if (pCmd == NULL || pDispOptions == NULL || (ppAllowedDisplayValues == NULL && AllowedDisplayValuesCount != 0)) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pDispOptions->AllOptionSet = (BOOLEAN)(CommandHasOption (pCmd, ALL_OPTION) ||
                                         CommandHasOption (pCmd, ALL_OPTION_SHORT));
  pDispOptions->pDisplayValues = GetOptionValue (pCmd, DISPLAY_OPTION);
  if (pDispOptions->pDisplayValues == NULL) {
    pDispOptions->pDisplayValues = GetOptionValue (pCmd, DISPLAY_OPTION_SHORT);
  }

  pDispOptions->DisplayOptionSet = (BOOLEAN)(pDispOptions->pDisplayValues != NULL);

  if (pDispOptions->AllOptionSet && pDispOptions->DisplayOptionSet) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                  u"Syntax Error: Options -a|-all and -d|-display can not be used together.");
    return EFI_INVALID_PARAMETER;
  }

  Status = EFI_SUCCESS;
  if (pDispOptions->DisplayOptionSet) {
    Status = CheckDisplayListValues (pDispOptions->pDisplayValues, ppAllowedDisplayValues, AllowedDisplayValuesCount);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for option -d|-display.");
    }
  }

  pPrinterCtx = pCmd->pPrintCtx;
  if (pPrinterCtx != NULL && pCmd->PrinterControlled) {
    if (pDispOptions->AllOptionSet || pDispOptions->DisplayOptionSet) {
      pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
      pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
    } else {
      pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_TABLE;
      pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_LIST;
    }
  }

  return Status;
}

EFI_STATUS
CheckMasterAndDefaultOptions (
  IN COMMAND  *pCmd,
  IN BOOLEAN  MasterOptionSpecified,
  IN BOOLEAN  DefaultOptionSpecified,
  IN BOOLEAN  PassphraseSpecified
  )
{
  const CHAR16  *pMessage;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pMessage = NULL;
  if (MasterOptionSpecified) {
    if (PassphraseSpecified) {
      pMessage = DefaultOptionSpecified ?
                 u"Syntax Error: Passphrase property and default option cannot be used together." :
                 u"Syntax Error: Default option should be given in combination with master option.";
    }
  } else if (DefaultOptionSpecified) {
    if (!PassphraseSpecified) {
      pMessage = u"Syntax Error: Passphrase property not provided.";
    }
  } else if (PassphraseSpecified) {
    pMessage = u"Syntax Error: Default option should be given in combination with master option.";
  }

  if (pMessage == NULL) {
    return EFI_SUCCESS;
  }

  QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", pMessage);
  return EFI_INVALID_PARAMETER;
}

UINT8
ParseDisplaySizePreference (
  IN const CHAR16  *pName OPTIONAL
  )
{
  UINT8  Code;

  for (Code = 0; Code < ARRAY_SIZE (mDisplaySizeNames); Code++) {
    if (StrICmp (pName, mDisplaySizeNames[Code]) == 0) {
      return Code;
    }
  }

  return DISPLAY_SIZE_PREFERENCE_UNKNOWN;
}

const CHAR16 *
DisplaySizePreferenceName (
  IN UINT8  Code
  )
{
  return Code < ARRAY_SIZE (mDisplaySizeNames) ? mDisplaySizeNames[Code] : NULL;
}

UINT8
ParseDimmIdentifierPreference (
  IN const CHAR16  *pName OPTIONAL
  )
{
  UINT8  Code;

  for (Code = 0; Code < ARRAY_SIZE (mDimmIdentifierNames); Code++) {
    if (StrICmp (pName, mDimmIdentifierNames[Code]) == 0) {
      return Code;
    }
  }

  return DIMM_IDENTIFIER_PREFERENCE_UNKNOWN;
}

const CHAR16 *
DimmIdentifierPreferenceName (
  IN UINT8  Code
  )
{
  return Code < ARRAY_SIZE (mDimmIdentifierNames) ? mDimmIdentifierNames[Code] : NULL;
}

VOID
EFIAPI
PrintOperationProgress (
  IN EFI_EVENT  Event,
  IN VOID       *pContext OPTIONAL
  )
{
  COMMAND_STATUS  *pCommandStatus;
  LIST_ENTRY      *pNode;
  OBJECT_STATUS   *pObjectStatus;

  (VOID)Event;
  pCommandStatus = (COMMAND_STATUS *)pContext;
  if (pCommandStatus == NULL || pCommandStatus->ObjectStatusCount == 0 ||
      !IsListInitialized (pCommandStatus->ObjectStatusList))
  {
    return;
  }

  pObjectStatus = NULL;
  for (pNode = pCommandStatus->ObjectStatusList.ForwardLink;
       pNode != NULL && pNode != &pCommandStatus->ObjectStatusList;
       pNode = pNode->ForwardLink)
  {
    if (IsSetNvmStatus (BASE_CR (pNode, OBJECT_STATUS, Link), NVM_OPERATION_IN_PROGRESS)) {
      pObjectStatus = BASE_CR (pNode, OBJECT_STATUS, Link);
      break;
    }
  }

  if (pObjectStatus == NULL) {
    return;
  }

  // The line of the module before stays as it last read.
  if (mProgressPrinted && pObjectStatus->ObjectId != mProgressObjectId) {
    PrintToOutput (u"\n");
  }

  mProgressObjectId = pObjectStatus->ObjectId;
  mProgressPrinted  = TRUE;
  PrintToOutput (u"\rOperation on PMem module 0x%04x Progress: %d%%", pObjectStatus->ObjectId,
                 pObjectStatus->Progress);
}

VOID
ResetOperationProgress (
  VOID
  )
{
  mProgressObjectId = 0;
  mProgressPrinted  = FALSE;
}

VOID
QueueCommandStatus (
  IN COMMAND         *pCmd,
  IN EFI_STATUS      Status,
  IN const CHAR16    *pStatusText,
  IN const CHAR16    *pPreposition,
  IN COMMAND_STATUS  *pCommandStatus
  )
{
  if (pCmd->pPrintCtx != NULL) {
    pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_BUFFERED;
  }

  if (EFI_ERROR (PrinterSetCommandStatus (pCmd->pPrintCtx, Status, pStatusText, pPreposition, pCommandStatus))) {
    NVDIMM_CRIT ("Failed to buffer a command status object! (0x%x)", Status);
  }
}

VOID
SetKeyTextOrLog (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue
  )
{
  EFI_STATUS  Status;

  Status = SetKeyValueWideStr (pDataSet, pKey, pValue);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)", pKey, pValue, Status);
  }
}

VOID
ProcessCommandPrinter (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  EFI_STATUS  Result;

  Result = PrinterProcessSetBuffer (pPrinterCtx);
  if (EFI_ERROR (Result)) {
    NVDIMM_CRIT ("Failed to process printer objects! (0x%x)", Result);
  }
}
