#include <cli/FunctionalDimmRecords.h>

#include <cli/CommandHelpers.h>
#include <driver/NvmDimmConfig.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

EFI_STATUS
ReadFunctionalDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  PRINTER_CONTEXT          *pPrinterCtx OPTIONAL,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  DIMM_INFO   *pDimms;
  UINT32      DimmCount;
  EFI_STATUS  Status;

  if (pNvmDimmConfigProtocol == NULL || ppDimms == NULL || pDimmCount == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  *ppDimms    = NULL;
  *pDimmCount = 0;
  DimmCount   = 0;
  Status      = pNvmDimmConfigProtocol->GetDimmCount (pNvmDimmConfigProtocol, &DimmCount);
  if (EFI_ERROR (Status)) {
    QueueMessage (pPrinterCtx, Status, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
    return Status;
  }

  if (DimmCount == 0) {
    return EFI_SUCCESS;
  }

  pDimms = static_cast<DIMM_INFO *>(AllocateZeroPool ((UINTN)DimmCount * sizeof (DIMM_INFO)));
  if (pDimms == NULL) {
    QueueMessage (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  Status = pNvmDimmConfigProtocol->GetDimms (pNvmDimmConfigProtocol, DimmCount, DimmInfoCategories, pDimms);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to retrieve the PMem module inventory (0x%x)", Status);
    QueueMessage (pPrinterCtx, EFI_ABORTED, u"%ls", CLI_ERR_INTERNAL_ERROR);
    ReleasePool (pDimms);
    return EFI_ABORTED;
  }

  *ppDimms    = pDimms;
  *pDimmCount = DimmCount;
  return EFI_SUCCESS;
}
