/** @file
  Small predicates and mappings over what modules report: supported
  firmware interfaces and device ids, channel-way bits and the agreement of
  two modules' capabilities.
**/

#ifndef COMMON_MODULE_CHECKS_H_
#define COMMON_MODULE_CHECKS_H_

#include <Base.h>
#include <common/CommandStatus.h>

/**
  The bit of a number of channel ways: 1 0x1, 2 0x2, 3 0x4, 4 0x8, 6 0x10,
  8 0x20, 12 0x40, 16 0x80, 24 0x100. Any other number writes a warning and
  gives 0.

  @param[in]  NumOfChannelWays  The number of ways.
  @param[out] pBitField         Receives the bit.

  @retval EFI_SUCCESS            *pBitField holds the bit, or 0.
  @retval EFI_INVALID_PARAMETER  pBitField is NULL.
**/
EFI_STATUS
GetBitFieldForNumOfChannelWays (
  IN  UINT64  NumOfChannelWays,
  OUT UINT16  *pBitField
  );

/// TRUE when the interface version Major.Minor is at least AtLeastMajor.AtLeastMinor.
inline BOOLEAN
IsFisVersionAtLeast (
  IN UINT8  Major,
  IN UINT8  Minor,
  IN UINT8  AtLeastMajor,
  IN UINT8  AtLeastMinor
  )
{
  return (BOOLEAN)((Major > AtLeastMajor) || (Major == AtLeastMajor && Minor >= AtLeastMinor));
}

/// TRUE for firmware interface versions 1.2 to 1.x, 2.x and 3.x.
BOOLEAN
IsFisVersionSupported (
  IN UINT8  Major,
  IN UINT8  Minor
  );

/**
  TRUE when a module is one this system manages: its interface format codes
  hold 0x0301, its vendor id is MODULE_VENDOR_ID, its subsystem device id is
  supported and its firmware interface version passes IsFisVersionSupported.
  A list without 0x0301 also writes an error line.

  @param[in] VendorId               The module's vendor id, as it reports it.
  @param[in] InterfaceCodesNum      Number of entries of pInterfaceCodes.
  @param[in] pInterfaceCodes        The interface format codes; NULL gives FALSE.
  @param[in] SubsystemDeviceId      The module's subsystem device id.
  @param[in] FwApiMajor             Firmware interface major version.
  @param[in] FwApiMinor             Firmware interface minor version.
**/
BOOLEAN
IsDimmInterfaceCodeSupportedByValues (
  IN UINT16        VendorId,
  IN UINT32        InterfaceCodesNum,
  IN const UINT16  *pInterfaceCodes OPTIONAL,
  IN UINT16        SubsystemDeviceId,
  IN UINT8         FwApiMajor,
  IN UINT8         FwApiMinor
  );

/// TRUE for the subsystem device ids 0x097A, 0x097B and 0x097C.
BOOLEAN
IsSupportedSubsystemDeviceId (
  IN UINT16  SubsystemDeviceId
  );

/**
  Whether two modules' capabilities agree.

  @retval NVM_ERR_INCONSISTENT_MODE_CAPABILITIES      Bit 0x1 or 0x4 differs.
  @retval NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES  Else bit 0x20000 differs.
  @retval NVM_SUCCESS                                 They agree.
**/
NVM_STATUS
CheckCapabilitiesConsistency (
  IN UINT32  Capabilities1,
  IN UINT32  Capabilities2
  );

#endif // COMMON_MODULE_CHECKS_H_
