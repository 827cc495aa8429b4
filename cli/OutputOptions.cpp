#include <cli/CommandHelpers.h>

#include <cli/Command.h>
#include <cli/Help.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <Library/MemoryAllocationLib.h>

/// The list view, as text output shows results unless a command chooses.
static VOID
SelectListView (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
  pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
}

/**
  The value of "-o", else of "-output". The parser keeps the spelling that
  was typed, so both are asked for.

  @retval EFI_SUCCESS           *ppValue holds a new pool copy, or NULL when
                                neither option was given.
  @retval EFI_OUT_OF_RESOURCES  The option was given but its copy failed.
**/
static EFI_STATUS
GetOutputOptionValue (
  IN  COMMAND  *pCmd,
  OUT CHAR16   **ppValue
  )
{
  *ppValue = GetOptionValue (pCmd, OUTPUT_OPTION_SHORT);
  if (*ppValue == NULL) {
    *ppValue = GetOptionValue (pCmd, OUTPUT_OPTION);
  }

  if (*ppValue == NULL && (CommandHasOption (pCmd, OUTPUT_OPTION_SHORT) || CommandHasOption (pCmd, OUTPUT_OPTION))) {
    return EFI_OUT_OF_RESOURCES;
  }

  return EFI_SUCCESS;
}

/// Prints at once the message of an output item that names no form, and the command's help.
static VOID
PrintUnknownOutputItem (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pItem
  )
{
  CHAR16  *pHelp;

  PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, u"Syntax Error: Invalid or unexpected token %ls.\nDid you mean:\n",
                 pItem);
  pHelp = BuildCommandHelp (pCmd, TRUE);
  if (pHelp != NULL) {
    // Help text is written for a format step ("%%" stands for "%").
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, pHelp);
    ReleasePool (pHelp);
  }
}

EFI_STATUS
SetOutputFormatFromOption (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN COMMAND          *pCmd
  )
{
  CHAR16      *pValue;
  CHAR16      **ppItems;
  UINT32      ItemCount;
  UINT32      Index;
  EFI_STATUS  Status;

  if (pPrinterCtx == NULL || pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = GetOutputOptionValue (pCmd, &pValue);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  pPrinterCtx->FormatType = PRINTER_OUTPUT_TEXT;
  if (pValue == NULL) {
    SelectListView (pPrinterCtx);
    return EFI_SUCCESS;
  }

  ItemCount = 0;
  ppItems   = StrSplit (pValue, u',', &ItemCount);
  if (ppItems == NULL && pValue[0] != u'\0') {
    ReleasePool (pValue);
    return EFI_OUT_OF_RESOURCES;
  }

  // Every item is applied in turn, so the last form named wins.
  Status = EFI_SUCCESS;
  for (Index = 0; Index < ItemCount; Index++) {
    if (StrICmp (ppItems[Index], OUTPUT_TEXT) == 0) {
      pPrinterCtx->FormatType = PRINTER_OUTPUT_TEXT;
      SelectListView (pPrinterCtx);
    } else if (StrICmp (ppItems[Index], OUTPUT_NVMXML) == 0) {
      pPrinterCtx->FormatType = PRINTER_OUTPUT_XML;
    } else if (StrICmp (ppItems[Index], OUTPUT_ESX) == 0) {
      pPrinterCtx->FormatType       = PRINTER_OUTPUT_XML;
      pPrinterCtx->FormatTypeFlags |= PRINTER_XML_ESX;
      pPrinterCtx->FormatTypeFlags &= ~PRINTER_XML_ESX_TABLE;
    } else if (StrICmp (ppItems[Index], OUTPUT_ESXTABLE) == 0) {
      pPrinterCtx->FormatType       = PRINTER_OUTPUT_XML;
      pPrinterCtx->FormatTypeFlags |= PRINTER_XML_ESX_TABLE;
      pPrinterCtx->FormatTypeFlags &= ~PRINTER_XML_ESX;
    } else {
      PrintUnknownOutputItem (pCmd, ppItems[Index]);
      Status = EFI_INVALID_PARAMETER;
    }
  }

  FreeStringArray (ppItems, ItemCount);
  ReleasePool (pValue);
  return Status;
}

EFI_STATUS
BuildOutputOptionString (
  IN     COMMAND  *pCmd,
  IN OUT CHAR16   **ppOutputOptions
  )
{
  const PRINTER_CONTEXT  *pPrinterCtx;
  const CHAR16           *pForm;

  if (pCmd == NULL || ppOutputOptions == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pPrinterCtx = pCmd->pPrintCtx;
  if (pPrinterCtx == NULL || pPrinterCtx->FormatType != PRINTER_OUTPUT_XML) {
    // Text is the default form of every command line: nothing to pass on.
    if (*ppOutputOptions == NULL) {
      *ppOutputOptions = CatSPrintNew (u"");
    }

    return *ppOutputOptions == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
  }

  if ((pPrinterCtx->FormatTypeFlags & PRINTER_XML_ESX_TABLE) != 0) {
    pForm = OUTPUT_ESXTABLE;
  } else if ((pPrinterCtx->FormatTypeFlags & PRINTER_XML_ESX) != 0) {
    pForm = OUTPUT_ESX;
  } else {
    pForm = OUTPUT_NVMXML;
  }

  *ppOutputOptions = CatSPrintReplace (*ppOutputOptions, u"%ls %ls ", OUTPUT_OPTION_SHORT, pForm);
  return *ppOutputOptions == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}
