/** @file
  Region member lists and diagnostic reports.
**/

#include <common/RecordText.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

// The calls go through the protocol's table, which the driver defines (its
// operations take the module core's records).
#include <driver/NvmDimmConfig.h>

// The UID of the last record with this handle, terminated within Uid.
static BOOLEAN
FindDimmUid (
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  IN  UINT32           DimmHandle,
  OUT CHAR16           Uid[MAX_DIMM_UID_LENGTH]
  )
{
  UINT32   Index;
  BOOLEAN  Found;

  Found = FALSE;
  for (Index = 0; Index < DimmCount; Index++) {
    if (pDimms[Index].DimmHandle == DimmHandle) {
      CopyBytes (Uid, pDimms[Index].DimmUid, sizeof (pDimms[Index].DimmUid));
      Uid[MAX_DIMM_UID_LENGTH - 1] = u'\0';
      Found                        = TRUE;
    }
  }

  return Found;
}

EFI_STATUS
ConvertRegionDimmIdsToDimmListStr (
  IN  const REGION_INFO        *pRegion,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  UseUid,
  OUT CHAR16                   **ppDimmList
  )
{
  EFI_STATUS  ReturnCode;
  DIMM_INFO   *pDimms;
  UINT32      DimmCount;
  UINT32      MemberCount;
  UINT32      Index;
  CHAR16      *pList;
  CHAR16      Uid[MAX_DIMM_UID_LENGTH];

  if (pRegion == NULL || pNvmDimmConfigProtocol == NULL || ppDimmList == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  DimmCount  = 0;
  ReturnCode = pNvmDimmConfigProtocol->GetDimmCount (pNvmDimmConfigProtocol, &DimmCount);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Communication with driver failed");
    return ReturnCode;
  }

  pDimms = NULL;
  if (DimmCount > 0) {
    pDimms = static_cast<DIMM_INFO *>(AllocateZeroPool (sizeof (DIMM_INFO) * DimmCount));
    if (pDimms == NULL) {
      NVDIMM_ERR ("Could not allocate memory");
      return EFI_OUT_OF_RESOURCES;
    }

    ReturnCode = pNvmDimmConfigProtocol->GetDimms (pNvmDimmConfigProtocol, DimmCount, DIMM_INFO_CATEGORY_NONE, pDimms);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Communication with driver failed");
      ReleasePool (pDimms);
      return ReturnCode;
    }
  }

  // The count comes with the record; the handles never reach past their array.
  MemberCount = pRegion->DimmHandleCount;
  if (MemberCount > REGION_INFO_MAX_DIMMS) {
    MemberCount = REGION_INFO_MAX_DIMMS;
  }

  pList = CatSPrint (NULL, u"");
  for (Index = 0; Index < MemberCount && pList != NULL; Index++) {
    if (UseUid && FindDimmUid (pDimms, DimmCount, pRegion->DimmHandles[Index], Uid)) {
      pList = CatSPrintReplace (pList, Index == 0 ? u"%ls" : u", %ls", static_cast<const CHAR16 *>(Uid));
    } else {
      pList = CatSPrintReplace (pList, Index == 0 ? u"0x%04x" : u", 0x%04x", pRegion->DimmHandles[Index]);
    }
  }

  ReleasePool (pDimms);
  if (pList == NULL) {
    NVDIMM_ERR ("Could not allocate memory");
    return EFI_OUT_OF_RESOURCES;
  }

  *ppDimmList = pList;
  return EFI_SUCCESS;
}

// Releases a text of the record and clears its pointer.
static VOID
ReleaseText (
  IN OUT CHAR16  **ppText
  )
{
  ReleasePool (*ppText);
  *ppText = NULL;
}

// Texts that are missing print as empty.
static const CHAR16 *
TextOrEmpty (
  IN const CHAR16  *pText
  )
{
  return pText != NULL ? pText : u"";
}

// Appends the sub-test's lines; FALSE when the pool is exhausted.
static BOOLEAN
AppendSubTest (
  IN OUT CHAR16                  **ppReport,
  IN     const DIAG_TEST_RESULT  *pResult,
  IN     UINTN                   SubTest
  )
{
  CHAR16  **ppLines;
  CHAR16  *pName;
  UINT32  LineCount;
  UINT32  ShownLines;
  UINT32  Line;

  *ppReport = CatSPrintReplace (*ppReport, u"  %-20ls = %ls\n", pResult->SubTestName[SubTest],
                                TextOrEmpty (pResult->SubTestStateText[SubTest]));
  if (*ppReport == NULL || pResult->SubTestMessage[SubTest] == NULL || pResult->SubTestMessage[SubTest][0] == u'\0') {
    return (BOOLEAN)(*ppReport != NULL);
  }

  LineCount = 0;
  ppLines   = StrSplit (pResult->SubTestMessage[SubTest], u'\n', &LineCount);
  if (ppLines == NULL) {
    ReleaseText (ppReport);
    return FALSE;
  }

  ShownLines = LineCount < DIAG_MAX_MESSAGE_LINES ? LineCount : DIAG_MAX_MESSAGE_LINES;
  for (Line = 0; Line < ShownLines && *ppReport != NULL; Line++) {
    pName = CatSPrint (NULL, u"Message.%d", Line + 1);
    if (pName == NULL) {
      ReleaseText (ppReport);
      break;
    }
    *ppReport = CatSPrintReplace (*ppReport, u"  %ls = %ls\n", pName, ppLines[Line]);
    ReleasePool (pName);
  }

  FreeStringArray (ppLines, LineCount);
  return (BOOLEAN)(*ppReport != NULL);
}

CHAR16 *
DiagnosticResultToStr (
  IN OUT DIAG_TEST_RESULT  *pResult
  )
{
  CHAR16   *pReport;
  UINTN    FirstLineLength;
  UINTN    SubTest;
  BOOLEAN  Made;

  if (pResult == NULL) {
    return NULL;
  }

  pReport = CatSPrint (NULL, u"");
  Made    = (BOOLEAN)(pReport != NULL);

  if (Made && pResult->TestName != NULL) {
    pReport = CatSPrintReplace (pReport, u"\n***** %ls = %ls *****\n", pResult->TestName,
                                TextOrEmpty (pResult->StateText));
    if (pReport != NULL && pResult->Message != NULL && pResult->Message[0] != u'\0') {
      // Only the first line of the test's message belongs to its heading.
      for (FirstLineLength = 0; pResult->Message[FirstLineLength] != u'\0' &&
           pResult->Message[FirstLineLength] != u'\n'; FirstLineLength++) {
      }
      pResult->Message[FirstLineLength] = u'\0';
      pReport = CatSPrintReplace (pReport, u"Message : %ls\n", pResult->Message);
    }
    Made = (BOOLEAN)(pReport != NULL);
  }

  for (SubTest = 0; Made && SubTest < DIAG_MAX_SUBTESTS; SubTest++) {
    if (pResult->SubTestName[SubTest] != NULL) {
      Made = AppendSubTest (&pReport, pResult, SubTest);
    }
  }

  ReleaseText (&pResult->TestName);
  ReleaseText (&pResult->Message);
  ReleaseText (&pResult->StateText);
  for (SubTest = 0; SubTest < DIAG_MAX_SUBTESTS; SubTest++) {
    ReleaseText (&pResult->SubTestName[SubTest]);
    ReleaseText (&pResult->SubTestStateText[SubTest]);
    ReleaseText (&pResult->SubTestMessage[SubTest]);
    ReleaseText (&pResult->SubTestEventCode[SubTest]);
  }

  return Made ? pReport : NULL;
}
