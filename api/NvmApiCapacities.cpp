/*
 * Adds up the capacities of all modules into one platform-wide record. The module count comes
 * first, then the module list, and GetKolvmCapacities is asked once per module for six figures
 * that go into six running sums.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <core/MemoryCapacities.h>
#include <driver/NvmDimmConfig.h>
#include <Library/MemoryAllocationLib.h>

NVM_API int
nvm_get_nvm_capacities (
  NVM_CAPACITIES  *pCapacities
  )
{
  UINT32     DimmCount;
  DIMM_INFO  *pDimms;
  UINT64     Parts[6];
  UINT32     Index;
  int        Result;

  if (pCapacities == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  // The sums start from zero, whatever the caller's record held.
  ZeroBytes (pCapacities, sizeof (*pCapacities));

  if (nvm_get_number_of_devices (&DimmCount) != NVM_RC_SUCCESS) {
    NVDIMM_ERR ("Failed to get number of devices\n");
    return NVM_RC_UNKNOWN;
  }
  if (EFI_ERROR (ReadApiDimms (DimmCount, &pDimms))) {
    return NVM_RC_UNKNOWN;
  }

  Result = NVM_RC_SUCCESS;
  for (Index = 0; Index < DimmCount; Index++) {
    // Raw, volatile, App Direct, unconfigured, reserved, inaccessible.
    if (EFI_ERROR (GetKolvmCapacities (pDimms[Index].DimmID, &Parts[0], &Parts[1], &Parts[2], &Parts[3], &Parts[4],
                                       &Parts[5])))
    {
      // One module that cannot be read fails the whole call. The record then holds the sums of the
      // modules before it: a failure on the third leaves the first two added up. The break still
      // passes through the release below.
      Result = NVM_RC_UNKNOWN;
      break;
    }
    // A capacity that is not known makes its sum unknown.
    pCapacities->capacity              = CapacityAdd (pCapacities->capacity, Parts[0]);
    pCapacities->volatile_capacity     = CapacityAdd (pCapacities->volatile_capacity, Parts[1]);
    pCapacities->app_direct_capacity   = CapacityAdd (pCapacities->app_direct_capacity, Parts[2]);
    pCapacities->unconfigured_capacity = CapacityAdd (pCapacities->unconfigured_capacity, Parts[3]);
    pCapacities->reserved_capacity     = CapacityAdd (pCapacities->reserved_capacity, Parts[4]);
    pCapacities->inaccessible_capacity = CapacityAdd (pCapacities->inaccessible_capacity, Parts[5]);
  }
  ReleasePool (pDimms);
  return Result;
}
