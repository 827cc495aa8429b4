#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

NVM_API int
nvm_get_host (
  NVM_HOST  *pHost
  )
{
  NVM_API_INIT_OR_RETURN ();
  if (pHost == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  pHost->mixed = 0;
  if (OsGetHostName (pHost->name, sizeof (pHost->name)) != 0) {
    NVDIMM_ERR ("Failed to get the host name\n");
    return NVM_ERR_UNKNOWN;
  }

  if (OsGetOsName (pHost->os_name, sizeof (pHost->os_name)) != 0) {
    NVDIMM_ERR ("Failed to get the operating system name\n");
    return NVM_ERR_UNKNOWN;
  }

  if (OsGetOsVersion (pHost->os_version, sizeof (pHost->os_version)) != 0) {
    NVDIMM_ERR ("Failed to get the operating system version\n");
    return NVM_ERR_UNKNOWN;
  }

  pHost->os_type = (UINT32)OsGetOsType ();
  return NVM_SUCCESS;
}

NVM_API int
nvm_get_host_name (
  char      *pName,
  uint32_t  Size
  )
{
  NVM_API_INIT_OR_RETURN ();
  if (pName == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  if (OsGetHostName (pName, Size) != 0) {
    NVDIMM_ERR ("Failed to get the host name\n");
    return NVM_ERR_UNKNOWN;
  }

  return NVM_SUCCESS;
}

NVM_API int
nvm_get_sw_inventory (
  NVM_SW_INVENTORY  *pInventory
  )
{
  CHAR16      DriverVersion[NVMDIMM_DRIVER_API_VERSION_LENGTH];
  EFI_STATUS  Status;

  NVM_API_INIT_OR_RETURN ();
  if (pInventory == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  AsciiStrnCpyS (pInventory->library_version, sizeof (pInventory->library_version), NVM_API_VERSION_TEXT,
                 sizeof (pInventory->library_version) - 1);

  ZeroBytes (DriverVersion, sizeof (DriverVersion));
  Status = gNvmDimmConfigProtocol.GetDriverApiVersion (&gNvmDimmConfigProtocol, DriverVersion);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get the driver version. Return code %d\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  // The driver fills at most its buffer; its last unit stays the terminator.
  DriverVersion[ARRAY_SIZE (DriverVersion) - 1] = 0;
  Status = UnicodeStrToAsciiStrS (DriverVersion, pInventory->driver_version, sizeof (pInventory->driver_version));
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to convert the driver version. Return code %d\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  pInventory->driver_supported = 1;
  return NVM_SUCCESS;
}

NVM_API int
nvm_create_context (
  void
  )
{
  return 0;
}

NVM_API int
nvm_free_context (
  void
  )
{
  return 0;
}

// The version exports stand last: they read only the version text.

NVM_API int
nvm_get_version (
  char      *pBuffer,
  uint64_t  Size
  )
{
  if (pBuffer == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  if (Size > 0) {
    AsciiStrnCpyS (pBuffer, (UINTN)Size, NVM_API_VERSION_TEXT, (UINTN)Size - 1);
  }

  return NVM_SUCCESS;
}

NVM_API int
nvm_get_major_version (
  void
  )
{
  INT32  Major;

  get_version_numbers (&Major, NULL, NULL, NULL);
  return Major;
}

NVM_API int
nvm_get_minor_version (
  void
  )
{
  INT32  Minor;

  get_version_numbers (NULL, &Minor, NULL, NULL);
  return Minor;
}

NVM_API int
nvm_get_hotfix_number (
  void
  )
{
  INT32  Hotfix;

  get_version_numbers (NULL, NULL, &Hotfix, NULL);
  return Hotfix;
}

NVM_API int
nvm_get_build_number (
  void
  )
{
  return get_version_numbers (NULL, NULL, NULL, NULL);
}
