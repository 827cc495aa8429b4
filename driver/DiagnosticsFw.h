/** @file
  The firmware consistency and settings check: firmware versions within one
  kind of module, viral policies, and alarm thresholds set past the
  module's own limits.
**/

#ifndef DRIVER_DIAGNOSTICS_FW_H_
#define DRIVER_DIAGNOSTICS_FW_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>

//
// Sub-tests of the firmware check.
//
#define FW_SUBTEST_CONSISTENCY   0
#define FW_SUBTEST_VIRAL_POLICY  1
#define FW_SUBTEST_THRESHOLD     2
#define FW_SUBTEST_SYSTEM_TIME   3

/**
  Runs the firmware consistency and settings check over all modules.

  @retval EFI_SUCCESS            Ran (also without manageable modules).
  @retval EFI_INVALID_PARAMETER  No result record, more than 128 modules, or
                                 an empty entry.
  @retval others                 A sub-test aborted.
**/
EFI_STATUS
RunFwDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  );

/**
  Names, per subsystem device id, the modules whose running firmware is not
  the highest version among the modules of that id.

  @retval EFI_SUCCESS            Checked.
  @retval EFI_INVALID_PARAMETER  Bad arguments or an empty entry (bit 0x8).
  @retval EFI_DEVICE_ERROR       The highest version of a device id is all zero.
**/
EFI_STATUS
CheckFwConsistency (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/**
  Reports once when the functional modules' viral policies differ.

  @retval EFI_SUCCESS            Checked.
  @retval EFI_INVALID_PARAMETER  Bad arguments (bit 0x8).
  @retval EFI_DEVICE_ERROR       No protocol (bit 0x8).
  @retval EFI_OUT_OF_RESOURCES   No memory for the records.
  @retval EFI_ABORTED            The module information could not be read.
**/
EFI_STATUS
CheckViralPolicyConsistency (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/**
  Reports alarm thresholds past the module's shutdown limits and a
  percentage remaining below its alarm threshold.

  @retval EFI_SUCCESS            Checked.
  @retval EFI_INVALID_PARAMETER  Bad arguments (bit 0x8).
  @retval others                 A read failed (bit 0x8).
**/
EFI_STATUS
ThresholdsCheck (
  IN     DIMM    *pDimm,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

#endif // DRIVER_DIAGNOSTICS_FW_H_
