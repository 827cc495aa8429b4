#include <cli/commands/PcdPrinterKeys.h>

DATA_SET *
LookupPcdDataSet (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  pDataSet = NULL;
  Status   = LookupDataSet (pPrinterCtx, pPath, &pDataSet);
  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to process printer objects! (0x%x)", Status);
    return NULL;
  }
  return pDataSet;
}
