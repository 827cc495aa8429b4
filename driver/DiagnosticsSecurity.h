/** @file
  The security check: modules that cannot encrypt and security states that
  differ between modules.
**/

#ifndef DRIVER_DIAGNOSTICS_SECURITY_H_
#define DRIVER_DIAGNOSTICS_SECURITY_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>

//
// Sub-tests of the security check.
//
#define SECURITY_SUBTEST_ENCRYPTION    0
#define SECURITY_SUBTEST_INCONSISTENCY 1

/**
  Runs the security check over all modules. The identifier preference is
  not used: no message names a module.

  @retval EFI_SUCCESS            Ran (also without manageable modules).
  @retval EFI_INVALID_PARAMETER  No result record, more than 128 modules, or
                                 an empty entry (reported as an abort).
  @retval others                 A module's security state could not be read.
**/
EFI_STATUS
RunSecurityDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  );

#endif // DRIVER_DIAGNOSTICS_SECURITY_H_
