/** @file
  The driver's App Direct interleave preferences ("IMC_INTERLEAVE_SIZE" and
  "CHANNEL_INTERLEAVE_SIZE" of the configuration file) and the small module
  queries of the configuration protocol: boot status, DDRT training status
  and FIPS mode.
**/

#ifndef DRIVER_DRIVER_PREFERENCES_H_
#define DRIVER_DRIVER_PREFERENCES_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>

/**
  Reads the two interleave preferences; a key without a number reads 0.

  @param[out] pDriverPreferences  Zeroed, then filled; PreferencesLoaded is 1
                                  on success.

  @retval EFI_SUCCESS            Read: both sizes 0 or both non-zero.
  @retval EFI_INVALID_PARAMETER  pDriverPreferences is NULL, or exactly one
                                 size is 0.
  @retval others                 A preference could not be read.
**/
EFI_STATUS
ReadRunTimeDriverPreferences (
  OUT DRIVER_PREFERENCES  *pDriverPreferences
  );

/**
  Slot 42. Reads the driver preferences; general status 0 on success, 3
  when they cannot be read, 5 for a NULL record.

  @retval EFI_SUCCESS            *pDriverPreferences holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an inconsistent pair.
  @retval others                 A preference could not be read.
**/
EFI_STATUS
EFIAPI
GetDriverPreferences (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 43. Validates the pair against the platform, refuses it when
  configured App Direct capacity uses other sizes, and stores both sizes
  in the configuration file together: when either cannot be stored, neither
  is.

  @retval EFI_SUCCESS            Stored (general status 0), or refused for a
                                 conflict (general status 262, nothing stored).
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a pair the platform does
                                 not support (general status 5).
  @retval others                 The platform's sizes could not be read, or
                                 the preferences not stored (general status 3).
**/
EFI_STATUS
EFIAPI
SetDriverPreferences (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 48. Reads any module's boot status register and derives its
  boot-status bits from its interfaces and the register. The outputs start
  as 0 and 0x201 (register and interfaces unknown).

  @param[out] pBsrValue           Receives the register, or NULL.
  @param[out] pBootStatusBitmask  Receives the bits, or NULL.

  @retval EFI_SUCCESS            Both are known.
  @retval EFI_INVALID_PARAMETER  pThis is NULL, or no such module.
  @retval others                 A step failed; the outputs hold what it reached.
**/
EFI_STATUS
EFIAPI
GetBSRAndBootStatusBitMask (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsrValue OPTIONAL,
  OUT UINT16                   *pBootStatusBitmask OPTIONAL
  );

/**
  Slot 45. A manageable module's DDRT training status byte.

  @retval EFI_SUCCESS            *pDdrtTrainingStatus holds it.
  @retval EFI_INVALID_PARAMETER  pDdrtTrainingStatus is NULL, or the module
                                 is unknown or unmanageable (nothing is sent).
  @retval others                 The module's read failed.
**/
EFI_STATUS
EFIAPI
GetDdrtIoInitInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  OUT UINT8                    *pDdrtTrainingStatus
  );

/**
  Slot 55. A manageable module's FIPS mode record.

  @retval EFI_SUCCESS            *pFIPSMode holds the record.
  @retval EFI_INVALID_PARAMETER  pFIPSMode or pCommandStatus is NULL, or the
                                 module is unknown or unmanageable (statuses
                                 in pCommandStatus).
  @retval others                 The query failed.
**/
EFI_STATUS
EFIAPI
GetFIPSMode (
  IN  NVMDIMM_CONFIG_PROTOCOL      *pThis OPTIONAL,
  IN  UINT16                       DimmID,
  OUT PT_OUTPUT_PAYLOAD_FIPS_MODE  *pFIPSMode,
  OUT COMMAND_STATUS               *pCommandStatus
  );

#endif // DRIVER_DRIVER_PREFERENCES_H_
