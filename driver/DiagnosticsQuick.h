/** @file
  The quick health check: manageability, boot status register and SMART
  and health data of each selected module.
**/

#ifndef DRIVER_DIAGNOSTICS_QUICK_H_
#define DRIVER_DIAGNOSTICS_QUICK_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>

//
// Sub-tests of the quick health check.
//
#define QUICK_SUBTEST_MANAGEABILITY  0
#define QUICK_SUBTEST_BOOT_STATUS    1
#define QUICK_SUBTEST_HEALTH         2

/**
  Runs the quick health check over the modules in order (NULL entries are
  skipped); every module's findings go into the same three sub-tests.

  @retval EFI_SUCCESS            Ran.
  @retval EFI_INVALID_PARAMETER  No result record, no modules or more than 128.
**/
EFI_STATUS
RunQuickDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  );

/**
  Adds a message with the warning bit for each reason an unmanageable
  module is not managed; a manageable module gives none.

  @retval EFI_INVALID_PARAMETER  A NULL argument (bit 0x8 set when pState is given).
**/
EFI_STATUS
ManageabilityCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/**
  Reads the module's boot status register and reports what it says about
  the module's start-up.

  @retval EFI_SUCCESS            The register was read.
  @retval EFI_DEVICE_ERROR       No protocol, or the register is not readable.
  @retval EFI_INVALID_PARAMETER  A NULL argument (bit 0x8 set when pState is given).
**/
EFI_STATUS
BootStatusDiagnosticsCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/**
  Reports the module's SMART and health data, firmware load state, alarm
  thresholds, spares, viral state and AIT DRAM.

  @retval EFI_SUCCESS            Checked.
  @retval EFI_NO_RESPONSE        The module is busy (reported with bit 0x1).
  @retval EFI_INVALID_PARAMETER  A NULL argument (bit 0x8 set when pState is given).
  @retval others                 A read failed (bit 0x8 set).
**/
EFI_STATUS
SmartAndHealthCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

#endif // DRIVER_DIAGNOSTICS_QUICK_H_
