/** @file
  Module capacities: the raw capacity alone so far.
**/

#include <driver/MemoryCapacity.h>
#include <driver/NvmDimmDriver.h>

EFI_STATUS
GetKolvmCapacities (
  IN  UINT16  DimmPid,
  OUT UINT64  *pRawCapacity,
  OUT UINT64  *pVolatileCapacity,
  OUT UINT64  *pAppDirectCapacity,
  OUT UINT64  *pUnconfiguredCapacity,
  OUT UINT64  *pReservedCapacity,
  OUT UINT64  *pInaccessibleCapacity
  )
{
  DIMM  *pDimm;

  if (pRawCapacity == NULL || pVolatileCapacity == NULL || pAppDirectCapacity == NULL ||
      pUnconfiguredCapacity == NULL || pReservedCapacity == NULL || pInaccessibleCapacity == NULL ||
      gNvmDimmData == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }
  pDimm = GetDimmByPid (DimmPid, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pRawCapacity          = pDimm->RawCapacity;
  *pVolatileCapacity     = 0;
  *pAppDirectCapacity    = 0;
  *pUnconfiguredCapacity = 0;
  *pReservedCapacity     = 0;
  *pInaccessibleCapacity = 0;
  // How the rest splits is not computed yet.
  return EFI_UNSUPPORTED;
}
