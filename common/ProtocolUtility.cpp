#include <common/ProtocolUtility.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>
#include <Protocol/NvmDimmConfig.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>

#define CONFIG_PROTOCOL_VERSION_MASK      0x0000FFFFu
#define CONFIG_PROTOCOL_VERSION_RESERVED  0x7FFF0000u

static EFI_GUID  mDevicePathProtocolGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;

EFI_STATUS
GetHandleForProtocol (
  IN  EFI_GUID    *pGuid,
  OUT EFI_HANDLE  *pHandle
  )
{
  EFI_STATUS  ReturnCode;
  EFI_HANDLE  *pHandles;
  UINTN       HandleCount;

  if (pGuid == NULL || pHandle == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pHandles    = NULL;
  HandleCount = 0;
  ReturnCode  = gBootServices->LocateHandleBuffer (ByProtocol, pGuid, NULL, &HandleCount, &pHandles);
  if (EFI_ERROR (ReturnCode) || HandleCount != 1) {
    ReleasePool (pHandles);
    return EFI_NOT_FOUND;
  }

  *pHandle = pHandles[0];
  ReleasePool (pHandles);
  return EFI_SUCCESS;
}

EFI_STATUS
CheckConfigProtocolVersion (
  IN NVMDIMM_CONFIG_PROTOCOL  *pConfigProtocol
  )
{
  UINT32  Version;

  if (pConfigProtocol == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // The version word begins every instance, so the check needs the table's
  // address only, not its operations.
  Version = ReadU32Unaligned (pConfigProtocol);
  if ((Version & CONFIG_PROTOCOL_VERSION_MASK) != NVMDIMM_CONFIG_PROTOCOL_VERSION ||
      (Version & CONFIG_PROTOCOL_VERSION_RESERVED) != 0)
  {
    NVDIMM_ERR ("The Config Protocol version is mismatching");
    return EFI_INCOMPATIBLE_VERSION;
  }

  return EFI_SUCCESS;
}

// The handle a protocol is opened on when the caller names none.
static EFI_STATUS
FindTargetHandle (
  IN  EFI_GUID    *pGuid,
  OUT EFI_HANDLE  *pHandle
  )
{
  EFI_STATUS  ReturnCode;
  EFI_HANDLE  *pHandles;
  UINTN       HandleCount;

  ReturnCode = GetHandleForProtocol (&gNvmDimmConfigProtocolGuid, pHandle);
  if (EFI_ERROR (ReturnCode) || !GuidEquals (pGuid, &mDevicePathProtocolGuid)) {
    return ReturnCode;
  }

  pHandles    = NULL;
  HandleCount = 0;
  ReturnCode  = gBootServices->LocateHandleBuffer (ByProtocol, &mDevicePathProtocolGuid, NULL, &HandleCount,
                                                   &pHandles);
  if (EFI_ERROR (ReturnCode) || HandleCount == 0) {
    NVDIMM_DBG ("Could not find the handles set.");
    ReleasePool (pHandles);
    return EFI_NOT_FOUND;
  }

  // Every device-path handle passes the managed-device check, so the first
  // one is the target.
  *pHandle = pHandles[0];
  ReleasePool (pHandles);
  return EFI_SUCCESS;
}

EFI_STATUS
OpenNvmDimmProtocol (
  IN  EFI_GUID    Guid,
  OUT VOID        **ppProtocol,
  IN  EFI_HANDLE  pControllerHandle OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  EFI_HANDLE  Handle;

  if (ppProtocol == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Handle = pControllerHandle;
  if (Handle == NULL) {
    ReturnCode = FindTargetHandle (&Guid, &Handle);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Could not determine the target device type, error = 0x%x", ReturnCode);
      return ReturnCode;
    }
  }

  ReturnCode = gBootServices->OpenProtocol (Handle, &Guid, ppProtocol, NULL, NULL, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (EFI_ERROR (ReturnCode) && ReturnCode != EFI_ALREADY_STARTED) {
    NVDIMM_WARN ("Failed to open NvmDimmProtocol, error = 0x%x", ReturnCode);
    return ReturnCode;
  }

  if (GuidEquals (&Guid, &gNvmDimmConfigProtocolGuid) &&
      EFI_ERROR (CheckConfigProtocolVersion ((NVMDIMM_CONFIG_PROTOCOL *)*ppProtocol)))
  {
    NVDIMM_ERR ("Failed to get the proper config protocol.");
    return EFI_INCOMPATIBLE_VERSION;
  }

  return EFI_SUCCESS;
}
