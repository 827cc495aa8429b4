/** @file
  The platform's memory resources.
**/

#include <driver/MemoryCapacity.h>

#include <Library/MemoryAllocationLib.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

EFI_STATUS
EFIAPI
GetMemoryResourcesInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT MEMORY_RESOURCES_INFO    *pMemoryResourcesInfo
  )
{
  MEMORY_RESOURCES_INFO  *pInfo = pMemoryResourcesInfo;
  EFI_STATUS             ReturnCode;
  LIST_ENTRY             *pDimms;
  EFI_STATUS             Remembered = EFI_SUCCESS;

  if (pThis == NULL) {
    NVDIMM_ERR_NULL_ARG ("pThis");
    return EFI_INVALID_PARAMETER;
  }
  if (pInfo == NULL) {
    NVDIMM_ERR_NULL_ARG ("pMemoryResourcesInfo");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (pInfo, sizeof (*pInfo));
  pInfo->RawCapacity             = CAPACITY_UNKNOWN;
  pInfo->VolatileCapacity        = CAPACITY_UNKNOWN;
  pInfo->AppDirectCapacity       = CAPACITY_UNKNOWN;
  pInfo->UnconfiguredCapacity    = CAPACITY_UNKNOWN;
  pInfo->InaccessibleCapacity    = CAPACITY_UNKNOWN;
  pInfo->ReservedCapacity        = CAPACITY_UNKNOWN;
  pInfo->DDRRawCapacity          = CAPACITY_UNKNOWN;
  pInfo->DDRCacheCapacity        = CAPACITY_UNKNOWN;
  pInfo->DDRVolatileCapacity     = CAPACITY_UNKNOWN;
  pInfo->DDRInaccessibleCapacity = CAPACITY_UNKNOWN;
  pInfo->PcdInvalid              = FALSE;

  pDimms     = (gNvmDimmData == NULL) ? NULL : &gNvmDimmData->PMEMDev.Dimms;
  ReturnCode = GetTotalKolvmCapacities (pDimms, &pInfo->RawCapacity, &pInfo->VolatileCapacity,
                                        &pInfo->AppDirectCapacity, &pInfo->UnconfiguredCapacity,
                                        &pInfo->ReservedCapacity, &pInfo->InaccessibleCapacity);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Ignoring but preserving failure with %s. RC: %d",
                "GetTotalKolvmCapacities(&gNvmDimmData->PMEMDev.Dimms, ...)", ReturnCode);
    Remembered = ReturnCode;
  }

  ReturnCode = GetDDRCapacities (SOCKET_ID_ALL, &pInfo->DDRRawCapacity, &pInfo->DDRCacheCapacity,
                                 &pInfo->DDRVolatileCapacity, &pInfo->DDRInaccessibleCapacity);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Ignoring but preserving failure with %s. RC: %d",
                "GetDDRCapacities(SOCKET_ID_ALL, ...)", ReturnCode);
    Remembered = ReturnCode;
  }

  return Remembered;
}
