/** @file
  The diagnostics framework: the StartDiagnostic operation, the dispatcher
  that runs one test into a DIAG_TEST_RESULT, the message accumulator and
  the state computation that every test shares.
**/

#ifndef DRIVER_DIAGNOSTICS_H_
#define DRIVER_DIAGNOSTICS_H_

#include <Base.h>
#include <Library/MemoryAllocationLib.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>
#include <core/Dimm.h>
#include <driver/NvmDimmConfig.h>
#include <shim/UiStrings.h>

//
// State bits of a test or sub-test, combined by OR.
//
#define DIAG_STATE_OK       0x1
#define DIAG_STATE_WARNING  0x2
#define DIAG_STATE_FAILED   0x4
#define DIAG_STATE_ABORTED  0x8

/// The low four bits of a sub-test state that count in the test's state.
#define DIAG_STATE_MASK_ALL  0xF

//
// Test selection mask bits.
//
#define DIAG_TYPE_QUICK     0x1
#define DIAG_TYPE_CONFIG    0x2
#define DIAG_TYPE_SECURITY  0x4
#define DIAG_TYPE_FW        0x8
#define DIAG_TYPE_ALL       0xF

//
// Test ids.
//
#define QUICK_TEST_INDEX     0
#define CONFIG_TEST_INDEX    1
#define SECURITY_TEST_INDEX  2
#define FW_TEST_INDEX        3

/// Module identifier preferences: device handle, UID.
#define DISPLAY_DIMM_ID_HANDLE  0
#define DISPLAY_DIMM_ID_UID     1
#define DISPLAY_DIMM_ID_MAX     1

/// Characters of a module identifier buffer (at most 21 characters and the terminator).
#define DIAG_DIMM_ID_LENGTH  MAX_DIMM_UID_LENGTH

/// Modules a test takes at most.
#define DIAG_MAX_DIMMS  128

/**
  Slot 32. Runs the one test chosen by the lowest set bit of the mask over
  every module of the driver's list (functional or not, at most 128).

  @param[in]  pThis             The protocol instance.
  @param[in]  pDimmIds          Module ids that narrow the quick test, or NULL.
  @param[in]  DimmIdsCount      Entries of pDimmIds.
  @param[in]  DiagnosticTests   Test selection mask.
  @param[in]  DimmIdPreference  0 device handle, 1 UID.
  @param[out] ppResult          Receives a new result record the caller releases.

  @retval EFI_SUCCESS            The test ran.
  @retval EFI_INVALID_PARAMETER  pThis or ppResult is NULL, or a bad argument.
  @retval others                 The list could not be counted, or the test failed.
**/
EFI_STATUS
EFIAPI
StartDiagnostic (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    DiagnosticTests,
  IN  UINT8                    DimmIdPreference,
  OUT DIAG_TEST_RESULT         **ppResult
  );

/**
  Allocates the result record, runs one test and finalises its states. The
  record is handed out (*ppResult) once allocated, whatever the result.

  @retval EFI_SUCCESS            The test ran.
  @retval EFI_INVALID_PARAMETER  NULL ppDimms or ppResult, no memory, a bad
                                 preference or mask, or bad module ids.
  @retval others                 The failure of the test.
**/
EFI_STATUS
CoreStartDiagnostics (
  IN  DIMM              **ppDimms,
  IN  UINT32            DimmCount,
  IN  UINT16            *pDimmIds OPTIONAL,
  IN  UINT32            DimmIdsCount,
  IN  UINT8             DiagnosticTests,
  IN  UINT8             DimmIdPreference,
  OUT DIAG_TEST_RESULT  **ppResult
  );

/// A new copy of the test's name; NULL for an id above 3.
CHAR16 *
GetDiagnosticTestName (
  IN UINT8  TestId
  );

/**
  Fills the state texts of the test and its sub-tests and, for a test
  without test-level message and with state 0 or 1, its success message.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  pResult is NULL.
**/
EFI_STATUS
UpdateTestState (
  IN OUT DIAG_TEST_RESULT  *pResult,
  IN     UINT8             TestId
  );

/**
  Appends pText and "\n" to *ppMessage, ORs StateBit into *pState and
  releases pText (also on failure). pDimm and EventCode are not used.

  @retval EFI_SUCCESS            Appended.
  @retval EFI_INVALID_PARAMETER  pText, ppMessage or pState is NULL.
  @retval EFI_OUT_OF_RESOURCES   The longer text could not be made.
**/
EFI_STATUS
AddDiagnosticsMessage (
  IN     DIMM    *pDimm OPTIONAL,
  IN     UINT16  EventCode,
  IN     CHAR16  *pText,
  IN     UINT8   StateBit,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  );

/// The text of a state value: "Aborted", "Failed", "Warning" or "Ok"; a new pool text.
CHAR16 *
GetDiagnosticStateText (
  IN UINT8  State
  );

/// A new copy of a text of the user-interface string table, through the driver data's handle.
CHAR16 *
GetDiagnosticString (
  IN UINT16  StringId
  );

/**
  The module's UID and its identifier by the preference (device handle as
  "0x%04x" for 0, UID for 1); failures are logged with the module's id.

  @param[out] pUid  DIAG_DIMM_ID_LENGTH characters.
  @param[out] pId   DIAG_DIMM_ID_LENGTH characters.
**/
EFI_STATUS
GetDiagnosticDimmId (
  IN  DIMM    *pDimm,
  IN  UINT8   DimmIdPreference,
  OUT CHAR16  *pUid,
  OUT CHAR16  *pId
  );

/**
  Forms the message of a string id (its text taken as the format) and adds
  it with AddDiagnosticsMessage.

  @retval EFI_SUCCESS           Added.
  @retval EFI_OUT_OF_RESOURCES  The text could not be made.
  @retval others                As AddDiagnosticsMessage.
**/
template <typename... A>
inline EFI_STATUS
AddDiagnosticsMessageById (
  IN     UINT16      StringId,
  IN     UINT8       StateBit,
  IN OUT CHAR16      **ppMessage,
  IN OUT UINT8       *pState,
  IN     const A &...Args
  )
{
  CHAR16  *pFormat = GetDiagnosticString (StringId);
  CHAR16  *pText   = NULL;

  if (pFormat == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pText = CatSPrintNew (pFormat, Args...);
  ReleasePool (pFormat);
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  return AddDiagnosticsMessage (NULL, 0, pText, StateBit, ppMessage, pState);
}

/// Releases every text of a result record and the record; *ppResult becomes NULL.
VOID
FreeDiagnosticResult (
  IN OUT DIAG_TEST_RESULT  **ppResult
  );

#endif // DRIVER_DIAGNOSTICS_H_
