#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

// Filled once per process and never refreshed: a module added while the
// process runs is not found by UID until it restarts.
UINT32     gNvmApiDimmCount = 0;
DIMM_INFO  *gNvmApiDimms    = NULL;

NVM_API int
nvm_get_number_of_devices (
  uint32_t  *pCount
  )
{
  INT32       Result;
  EFI_STATUS  Status;

  Result = nvm_internal_init (TRUE);
  if (Result != NVM_SUCCESS) {
    NVDIMM_ERR ("Failed to intialize nvm library %d\n", Result);
    return Result;
  }

  if (pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  if (gNvmApiDimmCount == 0) {
    Status = gNvmDimmConfigProtocol.GetDimmCount (&gNvmDimmConfigProtocol, &gNvmApiDimmCount);
    if (EFI_ERROR (Status)) {
      gNvmApiDimmCount = 0;
      return NVM_ERR_UNKNOWN;
    }
  }

  *pCount = gNvmApiDimmCount;
  return NVM_SUCCESS;
}

// The cache holds the records with no extra categories: identity only.
// Failures are logged under the lookup's name.
static UINT32
FillModuleCache (
  IN const CHAR8  *pLookup
  )
{
  UINT32      Count;
  DIMM_INFO   *pDimms;
  EFI_STATUS  Status;

  if (nvm_get_number_of_devices (&Count) != NVM_SUCCESS) {
    NVM_API_ERR (pLookup, "Failed to get number of devices\n");
    return NVM_ERR_UNKNOWN;
  }

  Status = ReadApiDimms (Count, &pDimms);
  if (Status == EFI_OUT_OF_RESOURCES) {
    NVM_API_ERR (pLookup, "Failed to allocate memory\n");
    return NVM_ERR_UNKNOWN;
  }
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pLookup, "GetDimms failed (%d)\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  gNvmApiDimms = pDimms;
  return NVM_SUCCESS;
}

UINT32
get_dimm_id (
  IN  const CHAR8  *pUid,
  OUT UINT16       *pDimmId      OPTIONAL,
  OUT UINT32       *pDimmHandle  OPTIONAL
  )
{
  CHAR16      Uid[MAX_DIMM_UID_LENGTH];
  UINT32      Result;
  UINT32      Index;
  EFI_STATUS  Status;

  if (gNvmApiDimms == NULL) {
    Result = FillModuleCache (__func__);
    if (Result != NVM_SUCCESS) {
      return Result;
    }
  }

  Status = EFI_INVALID_PARAMETER;
  if (pUid != NULL) {
    Status = AsciiStrToUnicodeStrS (pUid, Uid, ARRAY_SIZE (Uid));
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed while converting uid (%s) to UniCode. (%d)\n", pUid == NULL ? "" : pUid, (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  for (Index = 0; Index < gNvmApiDimmCount; Index++) {
    if (StrCompare (Uid, gNvmApiDimms[Index].DimmUid) == 0) {
      if (pDimmId != NULL) {
        *pDimmId = gNvmApiDimms[Index].DimmID;
      }

      if (pDimmHandle != NULL) {
        *pDimmHandle = gNvmApiDimms[Index].DimmHandle;
      }

      return NVM_SUCCESS;
    }
  }

  return NVM_ERR_UNKNOWN;
}
