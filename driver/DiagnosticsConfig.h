/** @file
  The platform configuration check: modules that failed to start, shared
  UIDs, what the platform firmware supports, the label areas and what each
  module's configuration data says about the last goal and the current
  configuration.
**/

#ifndef DRIVER_DIAGNOSTICS_CONFIG_H_
#define DRIVER_DIAGNOSTICS_CONFIG_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>
#include <core/PcdLayout.h>

//
// Sub-tests of the configuration check.
//
#define CONFIG_SUBTEST_DIMM_SPECS      0
#define CONFIG_SUBTEST_DUPLICATE_DIMM  1
#define CONFIG_SUBTEST_SYSTEM_CAP      2
#define CONFIG_SUBTEST_NAMESPACE_LSA   3
#define CONFIG_SUBTEST_PCD             4

/// Broken interleave sets one run collects at most.
#define MAX_BROKEN_INTERLEAVE_SETS  256

/// Modules one broken interleave set names at most.
#define MAX_BROKEN_ISET_DIMMS  128

//
// Why an entry of a broken set is broken (the configuration-status class
// of the module whose current configuration named it).
//
#define BROKEN_ISET_ENTRY_MISSING    4
#define BROKEN_ISET_ENTRY_MISPLACED  5

/**
  One broken interleave set as the check collects it. Every entry keeps why
  it is broken and the revision of the table that named it, so that sets
  found on any module are reported, not only those of the last module.
**/
typedef struct {
  UINT16                  InterleaveSetIndex;
  DIMM_UNIQUE_IDENTIFIER  DimmIdentification[MAX_BROKEN_ISET_DIMMS];
  PCD_DIMM_LOCATION       CurrentLocation[MAX_BROKEN_ISET_DIMMS];
  PCD_DIMM_LOCATION       ExpectedLocation[MAX_BROKEN_ISET_DIMMS];
  UINT16                  DimmCount;
  UINT8                   EntryReason[MAX_BROKEN_ISET_DIMMS];
  UINT8                   EntryRevision[MAX_BROKEN_ISET_DIMMS];
} BROKEN_INTERLEAVE_SET;

/**
  Runs the platform configuration check over all modules.

  @retval EFI_SUCCESS            Ran (also without manageable modules).
  @retval EFI_INVALID_PARAMETER  No result record or more than 128 modules.
  @retval others                 The failure of the sub-test that aborted.
**/
EFI_STATUS
RunConfigDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  );

/// Reports every non-functional module of the driver's list.
EFI_STATUS
CheckUninitializedDimms (
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState,
  IN     UINT8   DimmIdPreference
  );

/// Reports each UID (compared ignoring case) that two or more modules share, once.
EFI_STATUS
CheckDimmUIDDuplication (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/// Reports a label area that cannot be read (an area never written passes).
EFI_STATUS
CheckNamespaceLabelAreaIndex (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/// Reports what each module's configuration data says about the goal and the current configuration.
EFI_STATUS
CheckPlatformConfigurationData (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/**
  The detail text of a configuration output's statuses. PartitionStatus -1
  and interleave statuses 255 mean no such table.

  @retval NULL    Out of memory.
  @retval others  A new pool text.
**/
CHAR16 *
FormatPcdTableStatus (
  IN UINT8  ValidationStatus,
  IN INT64  PartitionStatus,
  IN UINT8  InterleaveStatus1,
  IN UINT8  InterleaveStatus2
  );

/**
  Adds the modules of the current configuration's interleave tables that
  are missing (IsMissing) or not where the table expects them. The walk
  stays within the table's Length, which the caller has checked against the
  bytes read.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a count above 256, an
                                 unsupported revision, or a misplaced module
                                 that is not in the inventory.
**/
EFI_STATUS
UpdateBrokenInterleaveSets (
  IN     PCD_CURRENT_CONFIG     *pCurrentConfig,
  IN     BOOLEAN                IsMissing,
  IN OUT BROKEN_INTERLEAVE_SET  *pBrokenSets,
  IN OUT UINT32                 *pBrokenSetCount
  );

#endif // DRIVER_DIAGNOSTICS_CONFIG_H_
