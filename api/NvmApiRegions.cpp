#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>
#include <shim/DebugLog.h>

/// Member handles an NVM_REGION holds.
#define NVM_REGION_MAX_DIMMS  (sizeof (((NVM_REGION *)NULL)->dimm_handles) / sizeof (UINT16))

NVM_API int
nvm_get_number_of_regions (
  uint8_t  *pCount
  )
{
  return nvm_get_number_of_regions_ex (FALSE, pCount);
}

NVM_API int
nvm_get_number_of_regions_ex (
  uint8_t  UseNfit,
  uint8_t  *pCount
  )
{
  COMMAND_STATUS  *pCommandStatus;
  UINT32          Count;
  INT32           Result;
  EFI_STATUS      Status;

  if (pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_ERR_UNKNOWN;
  }

  Count  = 0;
  Result = NVM_SUCCESS;
  Status = gNvmDimmConfigProtocol.GetRegionCount (&gNvmDimmConfigProtocol, UseNfit != 0, &Count);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get the region count. Return code %d\n", (INT32)Status);
    Count  = 0;
    Result = NVM_ERR_UNKNOWN;
  }

  *pCount = (UINT8)Count;
  FreeCommandStatus (&pCommandStatus);
  return Result;
}

static VOID
FillRegion (
  IN  const REGION_INFO  *pInfo,
  OUT NVM_REGION         *pRegion
  )
{
  UINT32  Index;
  UINT32  Members;

  ZeroBytes (pRegion, sizeof (*pRegion));
  pRegion->iset_id       = pInfo->CookieId;
  pRegion->type         = pInfo->RegionType;
  pRegion->capacity     = pInfo->Capacity;
  pRegion->free_capacity = pInfo->FreeCapacity;
  pRegion->socket_id     = pInfo->SocketId;
  pRegion->health       = pInfo->Health;

  Members = pInfo->DimmHandleCount;
  if (Members > REGION_INFO_MAX_DIMMS) {
    Members = REGION_INFO_MAX_DIMMS;
  }

  pRegion->dimm_count = (UINT16)Members;
  for (Index = 0; Index < Members && Index < NVM_REGION_MAX_DIMMS; Index++) {
    pRegion->dimm_handles[Index] = pInfo->DimmHandles[Index];
  }
}

NVM_API int
nvm_get_regions (
  NVM_REGION  *pRegions,
  uint8_t     *pCount
  )
{
  return nvm_get_regions_ex (FALSE, pRegions, pCount);
}

NVM_API int
nvm_get_regions_ex (
  uint8_t     UseNfit,
  NVM_REGION  *pRegions,
  uint8_t     *pCount
  )
{
  COMMAND_STATUS  *pCommandStatus;
  REGION_INFO     *pInfos;
  UINT8           RegionCount;
  UINT32          Index;
  INT32           Result;
  EFI_STATUS      Status;

  if (pRegions == NULL || pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_ERR_UNKNOWN;
  }

  pInfos = NULL;
  Result = nvm_get_number_of_regions_ex (UseNfit, &RegionCount);
  if (Result != NVM_SUCCESS) {
    goto Finish;
  }

  pInfos = (REGION_INFO *)AllocateZeroPool (sizeof (REGION_INFO) * (RegionCount == 0 ? 1 : RegionCount));
  if (pInfos == NULL) {
    Result = NVM_ERR_NO_MEMORY;
    goto Finish;
  }

  Status = gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, RegionCount, UseNfit != 0, pInfos,
                                              pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get the regions. Return code %d\n", (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
    goto Finish;
  }

  // The caller's count is the room of its array.
  if (RegionCount > *pCount) {
    RegionCount = *pCount;
  }

  for (Index = 0; Index < RegionCount; Index++) {
    FillRegion (&pInfos[Index], &pRegions[Index]);
  }

  *pCount = RegionCount;

Finish:
  ReleasePool (pInfos);
  FreeCommandStatus (&pCommandStatus);
  return Result;
}
