/** @file
  The diagnostics framework: StartDiagnostic, the dispatcher, the message
  accumulator and the state texts.
**/

#include <driver/Diagnostics.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <driver/DiagnosticsConfig.h>
#include <driver/DiagnosticsFw.h>
#include <driver/DiagnosticsQuick.h>
#include <driver/DiagnosticsSecurity.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

namespace {

/// String ids of the test names, by test id.
const UINT16  gTestNameIds[] = {
  STR_DIAG_TEST_QUICK, STR_DIAG_TEST_CONFIG, STR_DIAG_TEST_SECURITY, STR_DIAG_TEST_FW
};

/// String ids of the success messages, by test id.
const UINT16  gTestSuccessIds[] = {
  STR_DIAG_QUICK_SUCCESS, STR_DIAG_CONFIG_SUCCESS, STR_DIAG_SECURITY_SUCCESS, STR_DIAG_FW_SUCCESS
};

/// The "failed while updating state." lines, by test id (their spelling is the system's).
const CHAR8 *const  gUpdateStateFailures[] = {
  "Quick diagnostics failed while updating state.",
  "Platform configuration diagnostics failed while updating state.",
  "Securit diagnostics failed while updating state.",
  "Firmware and consistency settings diagnostics failed while updating state.",
};

}  // namespace

// The text returned belongs to the caller; the result structure keeps such texts and releases them
// with ReleasePool. Without driver data the lookup runs with a NULL handle.
CHAR16 *
GetDiagnosticString (
  IN UINT16  StringId
  )
{
  return GetHiiString ((gNvmDimmData != NULL) ? gNvmDimmData->HiiHandle : NULL, StringId, NULL);
}

// State is a set of bits, and the text names only the most serious one: aborted, then failed, then
// warning. A state with both the warning and the failed bit set gives the failed text.
CHAR16 *
GetDiagnosticStateText (
  IN UINT8  State
  )
{
  // Stays in force when none of the three bits is set, so a state of 0 also reads as OK.
  UINT16  StringId = STR_DIAG_STATE_OK;

  if ((State & DIAG_STATE_ABORTED) != 0) {
    StringId = STR_DIAG_STATE_ABORTED;
  } else if ((State & DIAG_STATE_FAILED) != 0) {
    StringId = STR_DIAG_STATE_FAILED;
  } else if ((State & DIAG_STATE_WARNING) != 0) {
    StringId = STR_DIAG_STATE_WARNING;
  }
  return GetDiagnosticString (StringId);
}

CHAR16 *
GetDiagnosticTestName (
  IN UINT8  TestId
  )
{
  // The table has four names, so ids 0 to 3 are valid. Any other id gives NULL, which the result
  // structure accepts as an absent text.
  if (TestId >= ARRAY_SIZE (gTestNameIds)) {
    NVDIMM_DBG ("invalid diagnostic test");
    return NULL;
  }
  return GetDiagnosticString (gTestNameIds[TestId]);
}

// Appends one line to a growing message and merges its state bit. It takes over pText on every
// path, so callers must not use or release the text afterwards. With "A" already stored as a line,
// adding "B" gives the two lines "A" and "B", each ending in a line break.
EFI_STATUS
AddDiagnosticsMessage (
  IN     DIMM    *pDimm OPTIONAL,
  IN     UINT16  EventCode,
  IN     CHAR16  *pText,
  IN     UINT8   StateBit,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  CHAR16  *pNew = NULL;

  (VOID)pDimm;
  (VOID)EventCode;
  if (pText == NULL || ppMessage == NULL || pState == NULL) {
    // Ownership passes even when the other arguments are refused, so the text is released here
    // too.
    if (pText != NULL) {
      ReleasePool (pText);
    }
    return EFI_INVALID_PARAMETER;
  }
  pNew = CatSPrintReplace (*ppMessage, u"%ls\n", pText);
  // Can be released only now, because the formatting above still reads it.
  ReleasePool (pText);
  if (pNew == NULL) {
    // CatSPrintReplace released the old text.
    *ppMessage = NULL;
    return EFI_OUT_OF_RESOURCES;
  }
  *ppMessage = pNew;
  *pState   |= StateBit;
  return EFI_SUCCESS;
}

// Turns the bits collected by a test into texts. The subtests come first because their bits feed
// the overall state, from which the overall text is then chosen.
EFI_STATUS
UpdateTestState (
  IN OUT DIAG_TEST_RESULT  *pResult,
  IN     UINT8             TestId
  )
{
  UINT32  Index = 0;

  if (pResult == NULL) {
    NVDIMM_DBG ("invalid parameter to set state");
    return EFI_INVALID_PARAMETER;
  }
  for (Index = 0; Index < DIAG_MAX_SUBTESTS; ++Index) {
    // A subtest without a name is an unused slot, so its state is not merged and it gets no text.
    if (pResult->SubTestName[Index] == NULL) {
      continue;
    }
    // Dropping the old text first allows a second call on the same result without losing a buffer.
    if (pResult->SubTestStateText[Index] != NULL) {
      ReleasePool (pResult->SubTestStateText[Index]);
    }
    pResult->SubTestStateText[Index] = GetDiagnosticStateText (pResult->SubTestState[Index]);
    // Merging with OR keeps every subtest's bits: one failed subtest among several good ones makes
    // the overall text the failed one.
    pResult->State |= (pResult->SubTestState[Index] & DIAG_STATE_MASK_ALL);
  }
  if (pResult->StateText != NULL) {
    ReleasePool (pResult->StateText);
  }
  pResult->StateText = GetDiagnosticStateText (pResult->State);

  // The success message is added only when the test left no message of its own and the state is no
  // higher than DIAG_STATE_OK. A warning without text therefore does not get one.
  if (pResult->Message == NULL && pResult->State <= DIAG_STATE_OK) {
    if (TestId >= ARRAY_SIZE (gTestSuccessIds)) {
      NVDIMM_DBG ("invalid diagnostic test");
    } else {
      // This may change State after StateText was chosen, but the text still fits, because a state
      // without warning, failed or aborted bits already reads as OK.
      AddDiagnosticsMessageById (gTestSuccessIds[TestId], DIAG_STATE_OK, &pResult->Message, &pResult->State);
    }
  }
  return EFI_SUCCESS;
}

// Checks the request, runs one test and finishes its result. Exactly one test runs per call: if
// several type bits are set, the first in the order quick, configuration, security, firmware wins
// and the rest are ignored.
EFI_STATUS
CoreStartDiagnostics (
  IN  DIMM              **ppDimms,
  IN  UINT32            DimmCount,
  IN  UINT16            *pDimmIds OPTIONAL,
  IN  UINT32            DimmIdsCount,
  IN  UINT8             DiagnosticTests,
  IN  UINT8             DimmIdPreference,
  OUT DIAG_TEST_RESULT  **ppResult
  )
{
  EFI_STATUS        ReturnCode  = EFI_SUCCESS;
  EFI_STATUS        TempCode    = EFI_SUCCESS;
  DIAG_TEST_RESULT  *pResult    = NULL;
  // The quick test starts out with all modules like the others. Only this pair is redirected when
  // the caller names ids; the other tests do not look at the ids.
  DIMM              **ppQuick   = ppDimms;
  UINT32            QuickCount  = DimmCount;
  DIMM              *pSpecified[DIAG_MAX_DIMMS];
  UINT32            ListSize    = 0;
  UINT32            Index       = 0;
  UINT8             TestId      = 0;

  if (ppDimms == NULL || ppResult == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Zeroed memory matters here: the later steps and the release routine treat a NULL text as
  // absent.
  pResult = (DIAG_TEST_RESULT *)AllocateZeroPool (sizeof (*pResult));
  if (pResult == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppResult = pResult;

  // The result was handed to the caller before this check, so from here on even a failing call
  // leaves an object to release with FreeDiagnosticResult.
  if (DimmIdPreference > DISPLAY_DIMM_ID_MAX) {
    NVDIMM_DBG ("Invalid value for Dimm Id preference");
    return EFI_INVALID_PARAMETER;
  }
  // Bits outside DIAG_TYPE_ALL do not cause a refusal as long as at least one known bit is set.
  if ((DiagnosticTests & DIAG_TYPE_ALL) == 0) {
    NVDIMM_DBG ("Invalid diagnostics test");
    return EFI_INVALID_PARAMETER;
  }

  if ((DiagnosticTests & DIAG_TYPE_QUICK) != 0 && DimmIdsCount != 0) {
    if (pDimmIds == NULL || gNvmDimmData == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    // More ids than modules in the list are refused: three ids on a platform with two modules fail
    // here, before any lookup.
    if (EFI_ERROR (GetListSize (&gNvmDimmData->PMEMDev.Dimms, &ListSize)) || ListSize < DimmIdsCount) {
      NVDIMM_DBG ("User specified Dimm count exceeds the platform Dimm count.");
      return EFI_INVALID_PARAMETER;
    }
    // The list holds at most MAX_DIMMS modules, so DimmIdsCount fits too.
    if (DimmIdsCount > DIAG_MAX_DIMMS) {
      return EFI_INVALID_PARAMETER;
    }
    for (Index = 0; Index < DimmIdsCount; ++Index) {
      // A single unknown id refuses the whole request, so the quick test never runs on only part
      // of the named modules.
      pSpecified[Index] = GetDimmByPid (pDimmIds[Index], &gNvmDimmData->PMEMDev.Dimms);
      if (pSpecified[Index] == NULL) {
        NVDIMM_DBG ("Failed on GetDimmByPid. Does DIMM 0x%04x exist?", pDimmIds[Index]);
        return EFI_INVALID_PARAMETER;
      }
    }
    ppQuick    = pSpecified;
    QuickCount = DimmIdsCount;
  }

  if ((DiagnosticTests & DIAG_TYPE_QUICK) != 0) {
    // TestId is kept beyond the branch because UpdateTestState needs it to pick the success
    // message.
    TestId            = QUICK_TEST_INDEX;
    pResult->TestName = GetDiagnosticTestName (TestId);
    ReturnCode        = RunQuickDiagnostics (ppQuick, QuickCount, DimmIdPreference, pResult);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Quick diagnostics failed. (0x%x)", ReturnCode);
    }
  } else if ((DiagnosticTests & DIAG_TYPE_CONFIG) != 0) {
    TestId            = CONFIG_TEST_INDEX;
    pResult->TestName = GetDiagnosticTestName (TestId);
    ReturnCode        = RunConfigDiagnostics (ppDimms, DimmCount, DimmIdPreference, pResult);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Platform configuration diagnostics failed. (0x%x)", ReturnCode);
    }
  } else if ((DiagnosticTests & DIAG_TYPE_SECURITY) != 0) {
    TestId            = SECURITY_TEST_INDEX;
    pResult->TestName = GetDiagnosticTestName (TestId);
    ReturnCode        = RunSecurityDiagnostics (ppDimms, DimmCount, DimmIdPreference, pResult);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Security diagnostics failed. (0x%x)", ReturnCode);
    }
  } else {
    // Reached when a bit of DIAG_TYPE_ALL is set but none of the three tested above.
    TestId            = FW_TEST_INDEX;
    pResult->TestName = GetDiagnosticTestName (TestId);
    ReturnCode        = RunFwDiagnostics (ppDimms, DimmCount, DimmIdPreference, pResult);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Firmware and consistency settings diagnostics failed. (0x%x)", ReturnCode);
    }
  }

  // Runs even after a failed test, so the result still gets its state texts from whatever the test
  // recorded.
  TempCode = UpdateTestState (pResult, TestId);
  if (EFI_ERROR (TempCode)) {
    NVDIMM_DBG ("%s", gUpdateStateFailures[TestId]);
    // The test's own error takes precedence; a failure while updating the state is returned only
    // if the test itself succeeded.
    if (!EFI_ERROR (ReturnCode)) {
      ReturnCode = TempCode;
    }
  }
  return ReturnCode;
}

// Copies the driver's linked list of modules into an array and leaves all further checks to
// CoreStartDiagnostics. The array holds pointers to the driver's own module objects and lives only
// for the duration of the call.
EFI_STATUS
EFIAPI
StartDiagnostic (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    DiagnosticTests,
  IN  UINT8                    DimmIdPreference,
  OUT DIAG_TEST_RESULT         **ppResult
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  DIMM        *pDimms[DIAG_MAX_DIMMS];
  UINT32      DimmCount  = 0;
  UINT32      ListSize   = 0;
  LIST_ENTRY  *pHead     = NULL;
  LIST_ENTRY  *pNode     = NULL;

  if (pThis == NULL || ppResult == NULL || gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pHead      = &gNvmDimmData->PMEMDev.Dimms;
  ReturnCode = GetListSize (pHead, &ListSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed on DimmListSize");
    return ReturnCode;
  }
  ZeroBytes (pDimms, sizeof (pDimms));
  // The list is circular, so reaching the head again marks its end; an empty list stops at once
  // with a count of 0. The count limit keeps the walk inside pDimms.
  for (pNode = pHead->ForwardLink; pNode != NULL && pNode != pHead && DimmCount < DIAG_MAX_DIMMS;
       pNode = pNode->ForwardLink) {
    pDimms[DimmCount++] = DIMM_FROM_NODE (pNode);
  }
  return CoreStartDiagnostics (pDimms, DimmCount, pDimmIds, DimmIdsCount, DiagnosticTests, DimmIdPreference,
                               ppResult);
}

// Gives a module's UID and, in pId, the form the caller prefers to display. Both buffers must have
// room for DIAG_DIMM_ID_LENGTH characters.
EFI_STATUS
GetDiagnosticDimmId (
  IN  DIMM    *pDimm,
  IN  UINT8   DimmIdPreference,
  OUT CHAR16  *pUid,
  OUT CHAR16  *pId
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;

  if (pDimm == NULL || pUid == NULL || pId == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // The UID has to be read first, as it is an input of the conversion below, even when the handle
  // is the preferred form.
  ReturnCode = GetDimmUid (pDimm, pUid, DIAG_DIMM_ID_LENGTH);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("GetDimmUid function for DIMM ID 0x%x failed.", pDimm->DeviceHandle);
    return ReturnCode;
  }
  ReturnCode = GetPreferredValueAsString (pDimm->DeviceHandle, pUid, DimmIdPreference == DISPLAY_DIMM_ID_HANDLE, pId,
                                          DIAG_DIMM_ID_LENGTH);
  // Only logged, because the code is returned below in any case. pUid is already filled at this
  // point.
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("GetPreferredValueAsString function for DIMM ID 0x%x failed.", pDimm->DeviceHandle);
  }
  return ReturnCode;
}

// Releases the texts first and the structure last, then clears the caller's pointer, so a second
// call with the same variable does nothing.
VOID
FreeDiagnosticResult (
  IN OUT DIAG_TEST_RESULT  **ppResult
  )
{
  DIAG_TEST_RESULT  *pResult = NULL;
  UINT32            Index    = 0;

  if (ppResult == NULL || *ppResult == NULL) {
    return;
  }
  pResult = *ppResult;
  // Collects the addresses of the fields rather than their values, so the loop can also set each
  // field to NULL after releasing it.
  CHAR16 **pTexts[] = { &pResult->TestName, &pResult->Message, &pResult->StateText };
  for (CHAR16 **ppText : pTexts) {
    if (*ppText != NULL) {
      ReleasePool (*ppText);
      *ppText = NULL;
    }
  }
  // Visits every slot, including those without a name, since a text may be present in a slot that
  // UpdateTestState skipped.
  for (Index = 0; Index < DIAG_MAX_SUBTESTS; ++Index) {
    CHAR16 **pSubTexts[] = { &pResult->SubTestName[Index], &pResult->SubTestStateText[Index],
                             &pResult->SubTestMessage[Index], &pResult->SubTestEventCode[Index] };
    for (CHAR16 **ppText : pSubTexts) {
      if (*ppText != NULL) {
        ReleasePool (*ppText);
        *ppText = NULL;
      }
    }
  }
  ReleasePool (pResult);
  *ppResult = NULL;
}
