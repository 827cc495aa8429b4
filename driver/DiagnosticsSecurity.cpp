/** @file
  The security check.
**/

#include <driver/DiagnosticsSecurity.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <core/SecurityState.h>
#include <driver/Diagnostics.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

namespace {

/// SKU bit of a module that can encrypt and erase.
#define SKU_ENCRYPTION_MASK  (1u << 17)

/// Timeout of the security-state read, in the module core's unit.
#define SECURITY_STATE_TIMEOUT  1000000

/// Security state codes counted (0 to 7).
#define SECURITY_STATE_CODES  8

}  // namespace

// Works in two passes: the first counts how many modules are in each security state, the second
// lists the states if they differ. Unlike the quick check, it stops at the first empty entry or
// failed read, so no comparison is made from partial counts.
EFI_STATUS
RunSecurityDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  UINT32      Counts[SECURITY_STATE_CODES];
  UINT32      Index      = 0;
  UINT32      StateWord  = 0;
  UINT8       StateCode  = 0;
  CHAR16      *pList     = NULL;
  CHAR16      *pText     = NULL;
  CHAR16      **ppMessages = NULL;
  UINT8       *pStates     = NULL;

  (VOID)DimmIdPreference;
  if (pResult == NULL || DimmCount > DIAG_MAX_DIMMS) {
    NVDIMM_DBG ("The security diagnostics test aborted due to an internal error.");
    return EFI_INVALID_PARAMETER;
  }
  // With nothing to check, the message goes to the result itself, and the sub-tests stay unnamed.
  if (ppDimms == NULL || DimmCount == 0 || GetManageableDimmsCount (ppDimms, DimmCount) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_SECURITY_NO_MANAGEABLE_DIMMS, DIAG_STATE_OK, &pResult->Message, &pResult->State);
    return EFI_SUCCESS;
  }

  ppMessages = pResult->SubTestMessage;
  pStates    = pResult->SubTestState;
  pResult->SubTestName[SECURITY_SUBTEST_ENCRYPTION]    = CatSPrintNew (u"Encryption status");
  pResult->SubTestName[SECURITY_SUBTEST_INCONSISTENCY] = CatSPrintNew (u"Inconsistency");
  ZeroBytes (Counts, sizeof (Counts));

  for (Index = 0; Index < DimmCount; ++Index) {
    if (ppDimms[Index] == NULL) {
      AddDiagnosticsMessageById (STR_DIAG_SECURITY_ABORTED, DIAG_STATE_ABORTED, &ppMessages[SECURITY_SUBTEST_ENCRYPTION],
                                 &pStates[SECURITY_SUBTEST_ENCRYPTION]);
      return EFI_INVALID_PARAMETER;
    }
    // Added once for each module without the bit. The module is still read and counted below, so
    // it takes part in the comparison.
    if ((ppDimms[Index]->SkuInformation & SKU_ENCRYPTION_MASK) == 0) {
      AddDiagnosticsMessageById (STR_DIAG_SECURITY_NOT_SUPPORTED, DIAG_STATE_OK, &ppMessages[SECURITY_SUBTEST_ENCRYPTION],
                                 &pStates[SECURITY_SUBTEST_ENCRYPTION]);
    }
    ReturnCode = GetDimmSecurityState (ppDimms[Index], SECURITY_STATE_TIMEOUT, &StateWord);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed on GetDimmSecurityState of DIMM ID 0x%x", ppDimms[Index]->DeviceHandle);
      AddDiagnosticsMessageById (STR_DIAG_SECURITY_ABORTED, DIAG_STATE_ABORTED,
                                 &ppMessages[SECURITY_SUBTEST_INCONSISTENCY], &pStates[SECURITY_SUBTEST_INCONSISTENCY]);
      return ReturnCode;
    }
    // Reset for each module, so that a conversion that writes nothing cannot leave the previous
    // module's code behind.
    StateCode = 0;
    ConvertSecurityBitmask (StateWord, &StateCode);
    // A code outside the counted range cannot be told apart from the others; count it as 0.
    Counts[(StateCode < SECURITY_STATE_CODES) ? StateCode : 0]++;
  }

  // Each module adds one to exactly one counter, so the counters sum to DimmCount. If one counter
  // equals DimmCount, all modules agree and nothing is listed. With four modules split three to
  // one, both states are listed.
  for (Index = 0; Index < SECURITY_STATE_CODES; ++Index) {
    if (Counts[Index] == 0 || Counts[Index] == DimmCount) {
      continue;
    }
    pText = SecurityStateEnumToStr (gNvmDimmData != NULL ? gNvmDimmData->HiiHandle : NULL, (UINT8)Index);
    // The separator is left out for the first entry, giving a list such as "3 A, 1 B". Without a
    // state text, only the count is shown.
    pList = CatSPrintReplace (pList, u"%ls%d %ls", (pList == NULL) ? u"" : u", ", Counts[Index],
                              (const CHAR16 *)((pText != NULL) ? pText : u""));
    if (pText != NULL) {
      ReleasePool (pText);
    }
    if (pList == NULL) {
      pStates[SECURITY_SUBTEST_INCONSISTENCY] |= DIAG_STATE_ABORTED;
      return EFI_OUT_OF_RESOURCES;
    }
  }
  // Set only when at least two different states were counted.
  if (pList != NULL) {
    AddDiagnosticsMessageById (STR_DIAG_SECURITY_INCONSISTENT, DIAG_STATE_WARNING,
                               &ppMessages[SECURITY_SUBTEST_INCONSISTENCY], &pStates[SECURITY_SUBTEST_INCONSISTENCY],
                               (const CHAR16 *)pList);
    ReleasePool (pList);
  }
  return EFI_SUCCESS;
}
