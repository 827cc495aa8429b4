/** @file
  Predicates and mappings over what modules report.
**/

#include <common/ModuleChecks.h>

#include <common/PlatformIds.h>
#include <shim/DebugLog.h>

EFI_STATUS
GetBitFieldForNumOfChannelWays (
  IN  UINT64  NumOfChannelWays,
  OUT UINT16  *pBitField
  )
{
  static const struct {
    UINT64  Ways;
    UINT16  Bit;
  } kWayBits[] = {
    { 1, 0x1 }, { 2, 0x2 }, { 3, 0x4 }, { 4, 0x8 }, { 6, 0x10 },
    { 8, 0x20 }, { 12, 0x40 }, { 16, 0x80 }, { 24, 0x100 }
  };
  UINTN  Index;

  if (pBitField == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < ARRAY_SIZE (kWayBits); Index++) {
    if (kWayBits[Index].Ways == NumOfChannelWays) {
      *pBitField = kWayBits[Index].Bit;
      return EFI_SUCCESS;
    }
  }

  NVDIMM_WARN ("Unsupported number of channel ways: %d", NumOfChannelWays);
  *pBitField = 0;
  return EFI_SUCCESS;
}

BOOLEAN
IsFisVersionSupported (
  IN UINT8  Major,
  IN UINT8  Minor
  )
{
  if (Major == 1) {
    return (BOOLEAN)(Minor >= 2);
  }

  return (BOOLEAN)(Major == 2 || Major == 3);
}

BOOLEAN
IsSupportedSubsystemDeviceId (
  IN UINT16  SubsystemDeviceId
  )
{
  return (BOOLEAN)(SubsystemDeviceId == SUBSYSTEM_DEVICE_ID_GEN1 || SubsystemDeviceId == SUBSYSTEM_DEVICE_ID_GEN2 ||
                   SubsystemDeviceId == SUBSYSTEM_DEVICE_ID_GEN3);
}

BOOLEAN
IsDimmInterfaceCodeSupportedByValues (
  IN UINT16        VendorId,
  IN UINT32        InterfaceCodesNum,
  IN const UINT16  *pInterfaceCodes OPTIONAL,
  IN UINT16        SubsystemDeviceId,
  IN UINT8         FwApiMajor,
  IN UINT8         FwApiMinor
  )
{
  UINT32  Index;

  if (pInterfaceCodes == NULL) {
    return FALSE;
  }

  for (Index = 0; Index < InterfaceCodesNum; Index++) {
    if (pInterfaceCodes[Index] == MODULE_INTERFACE_FORMAT_CODE) {
      return (BOOLEAN)(VendorId == MODULE_VENDOR_ID && IsSupportedSubsystemDeviceId (SubsystemDeviceId) &&
                       IsFisVersionSupported (FwApiMajor, FwApiMinor));
    }
  }

  NVDIMM_ERR ("Supported Interface Format Code not found!");
  return FALSE;
}

NVM_STATUS
CheckCapabilitiesConsistency (
  IN UINT32  Capabilities1,
  IN UINT32  Capabilities2
  )
{
  const UINT32  ModeBits       = 0x1 | 0x4;
  const UINT32  EncryptionBits = 0x20000;
  UINT32        Differences;

  Differences = Capabilities1 ^ Capabilities2;
  if ((Differences & ModeBits) != 0) {
    return NVM_ERR_INCONSISTENT_MODE_CAPABILITIES;
  }

  if ((Differences & EncryptionBits) != 0) {
    return NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES;
  }

  return NVM_SUCCESS;
}
