#include <cli/ResultTree.h>

#include <Library/MemoryAllocationLib.h>

EFI_STATUS
LookupDataSetFormatV (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  OUT DATA_SET         **ppDataSet,
  IN  const CHAR16     *pFormat,
  IN  VA_LIST          Args
  )
{
  CHAR16      *pPath;
  EFI_STATUS  Status;

  if (ppDataSet == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppDataSet = NULL;
  pPath      = CatSPrintNewV (pFormat, Args);
  if (pPath == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = LookupDataSet (pPrinterCtx, pPath, ppDataSet);
  ReleasePool (pPath);
  if (!EFI_ERROR (Status) && *ppDataSet == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
  }

  return Status;
}

EFI_STATUS
SetDimmNode (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pRootPath,
  IN UINT32           Position,
  IN const CHAR16     *pDimmStr
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  Status = LookupDataSetFormat (pPrinterCtx, &pDataSet, u"%ls/Dimm[%d]", pRootPath, Position);
  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStr (pDataSet, u"DimmID", pDimmStr);
  }

  return Status;
}

EFI_STATUS
SetOpcodeEntryNode (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  IN  const CHAR16     *pRootPath,
  IN  const CHAR16     *pEntryName,
  IN  UINT32           Position,
  IN  UINT32           Index,
  IN  UINT8            Opcode,
  IN  UINT8            SubOpcode,
  OUT DATA_SET         **ppDataSet
  )
{
  EFI_STATUS  Status;

  Status = LookupDataSetFormat (pPrinterCtx, ppDataSet, u"%ls/Dimm[%d]/%ls[%d]", pRootPath, Position, pEntryName,
                                Index);
  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStrFormat (*ppDataSet, u"Opcode", u"0x%02x", Opcode);
  }

  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStrFormat (*ppDataSet, u"SubOpcode", u"0x%02x", SubOpcode);
  }

  return Status;
}

VOID
SelectTableView (
  IN PRINTER_CONTEXT             *pPrinterCtx OPTIONAL,
  IN const CHAR16                *pRootPath,
  IN const PRINTER_VIEW_ATTRIBS  *pViewAttribs
  )
{
  if (pPrinterCtx == NULL) {
    return;
  }

  pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_LIST;
  pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_TABLE;
  PrinterSetViewAttribs (pPrinterCtx, pRootPath, pViewAttribs);
}

CHAR16 *
NamesOfSetBits (
  IN UINT32               Bits,
  IN const CHAR16 *const  *ppNames,
  IN UINTN                Count
  )
{
  CHAR16  *pText;
  CHAR16  *pLonger;
  UINTN   Bit;

  pText = CatSPrintNew (u"");
  for (Bit = 0; Bit < Count && Bit < 32 && pText != NULL; Bit++) {
    if ((Bits & (1u << Bit)) == 0) {
      continue;
    }

    pLonger = CatSPrintNew (u"%ls%ls%ls", pText, (pText[0] == u'\0') ? u"" : u", ", ppNames[Bit]);
    ReleasePool (pText);
    pText = pLonger;
  }

  return pText;
}
