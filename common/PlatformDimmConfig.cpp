#include <common/PlatformDimmConfig.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>
#include <shim/Preferences.h>

EFI_STATUS
RetrieveTavixDIMMConfig (
  OUT PLATFORM_DIMM_CONFIG  **ppDimmConfig
  )
{
  EFI_STATUS  ReturnCode;

  if (ppDimmConfig == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppDimmConfig = (PLATFORM_DIMM_CONFIG *)AllocateZeroPool (sizeof (PLATFORM_DIMM_CONFIG));
  if (*ppDimmConfig == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  ReturnCode = GetPreferenceInt (u"TavixDIMMConfig", NULL, *ppDimmConfig, sizeof (PLATFORM_DIMM_CONFIG));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Could not find TavixDIMMConfigs");
    ReleasePool (*ppDimmConfig);
    *ppDimmConfig = NULL;
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}
