/** @file
  The firmware consistency and settings check.
**/

#include <driver/DiagnosticsFw.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/FwImage.h>
#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <driver/Diagnostics.h>
#include <driver/DimmListOps.h>
#include <driver/NvmDimmDriver.h>
#include <driver/SensorOps.h>
#include <shim/DebugLog.h>

namespace {

/// Sets the aborted bit when the state can be written; returns EFI_INVALID_PARAMETER.
EFI_STATUS
RefuseArguments (
  IN OUT UINT8  *pState OPTIONAL
  )
{
  // The state pointer may itself be the missing argument, so it is tested before the bit is set.
  // Callers return this result directly, which gives every refused call the same status.
  if (pState != NULL) {
    *pState |= DIAG_STATE_ABORTED;
  }
  return EFI_INVALID_PARAMETER;
}

/// Orders two running versions by product, revision, security version, build.
INT32
CompareFwVersion (
  IN const FIRMWARE_VERSION  &Left,
  IN const FIRMWARE_VERSION  &Right
  )
{
  // The first field that differs decides, and later fields are not looked at. With product,
  // revision and security version equal, build 5100 ranks above build 5000; a higher revision wins
  // whatever the builds are.
  if (Left.FwProduct != Right.FwProduct) {
    return (Left.FwProduct < Right.FwProduct) ? -1 : 1;
  }
  if (Left.FwRevision != Right.FwRevision) {
    return (Left.FwRevision < Right.FwRevision) ? -1 : 1;
  }
  if (Left.FwSecurityVersion != Right.FwSecurityVersion) {
    return (Left.FwSecurityVersion < Right.FwSecurityVersion) ? -1 : 1;
  }
  if (Left.FwBuild != Right.FwBuild) {
    return (Left.FwBuild < Right.FwBuild) ? -1 : 1;
  }
  return 0;
}

// Writes the four version fields as text into pText. No length is passed, so the caller must
// supply a buffer of FW_VERSION_STR_LEN characters, as both buffers in CheckFwConsistency are.
VOID
FormatRunningVersion (
  IN  const FIRMWARE_VERSION  &Version,
  OUT CHAR16                  *pText
  )
{
  FormatFwVersionStr (pText, Version.FwProduct, Version.FwRevision, Version.FwSecurityVersion, Version.FwBuild);
}

/// Functional modules of the driver's list: the records GetDimms fills.
UINT32
FunctionalDimmCount (
  VOID
  )
{
  UINT32      Count = 0;
  LIST_ENTRY  *pHead = NULL;
  LIST_ENTRY  *pNode = NULL;

  if (gNvmDimmData == NULL) {
    return 0;
  }
  pHead = &gNvmDimmData->PMEMDev.Dimms;
  // The list is circular: coming back to the head ends the walk. The head is not embedded in a
  // DIMM, so it must never reach DIMM_FROM_NODE. A NULL link also ends the loop.
  for (pNode = pHead->ForwardLink; pNode != NULL && pNode != pHead; pNode = pNode->ForwardLink) {
    if (!DIMM_FROM_NODE (pNode)->NonFunctional) {
      Count++;
    }
  }
  return Count;
}

}  // namespace

// Groups the modules by SubsystemDeviceId, takes the highest running version in each group as the
// preferred one, and adds one warning per group naming the modules that run something else.
// Versions are never compared across groups. If two modules of one group run build 5100 and a
// third runs build 5000, only the third is listed.
EFI_STATUS
CheckFwConsistency (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS        ReturnCode = EFI_SUCCESS;
  // One slot per possible module is enough: DimmCount is refused above DIAG_MAX_DIMMS and each
  // module adds at most one ID.
  UINT16            DeviceIds[DIAG_MAX_DIMMS];
  UINT32            DeviceIdCount = 0;
  UINT32            Index      = 0;
  UINT32            Inner      = 0;
  UINT32            Seen       = 0;
  FIRMWARE_VERSION  Preferred;
  FIRMWARE_VERSION  Zero;
  CHAR16            PreferredText[FW_VERSION_STR_LEN];
  CHAR16            ModuleText[FW_VERSION_STR_LEN];
  CHAR16            Uid[DIAG_DIMM_ID_LENGTH];
  CHAR16            Id[DIAG_DIMM_ID_LENGTH];
  CHAR16            *pList     = NULL;

  if (ppDimms == NULL || DimmCount == 0 || DimmCount > DIAG_MAX_DIMMS || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }

  // Besides collecting the distinct IDs, this pass proves that no entry is NULL, which the later
  // loops rely on when they dereference ppDimms without a test.
  for (Index = 0; Index < DimmCount; ++Index) {
    if (ppDimms[Index] == NULL) {
      *pState |= DIAG_STATE_ABORTED;
      NVDIMM_DBG ("The functionality to populate subsystem device Id list failed.");
      return EFI_INVALID_PARAMETER;
    }
    for (Seen = 0; Seen < DeviceIdCount; ++Seen) {
      if (DeviceIds[Seen] == ppDimms[Index]->SubsystemDeviceId) {
        break;
      }
    }
    // Seen reaches the count only when the search found no match, so a repeated ID is stored once.
    // IDs 1, 2, 1 leave two entries, in order of first appearance.
    if (Seen == DeviceIdCount) {
      DeviceIds[DeviceIdCount++] = ppDimms[Index]->SubsystemDeviceId;
    }
  }

  ZeroBytes (&Zero, sizeof (Zero));
  for (Seen = 0; Seen < DeviceIdCount; ++Seen) {
    // The search restarts from an all-zero version for each group; otherwise the highest version
    // of the previous group would carry over.
    ZeroBytes (&Preferred, sizeof (Preferred));
    for (Index = 0; Index < DimmCount; ++Index) {
      if (ppDimms[Index]->SubsystemDeviceId == DeviceIds[Seen] &&
          CompareFwVersion (ppDimms[Index]->FwVer, Preferred) > 0) {
        Preferred = ppDimms[Index]->FwVer;
      }
    }
    // Still zero means that no module of the group has a version above zero, so there is nothing
    // to compare against. The aborted bit is not set here, so RunFwDiagnostics logs the failure
    // and goes on to the next sub-test.
    if (CompareFwVersion (Preferred, Zero) == 0) {
      return EFI_DEVICE_ERROR;
    }
    FormatRunningVersion (Preferred, PreferredText);

    for (Inner = 0; Inner < DimmCount; ++Inner) {
      if (ppDimms[Inner]->SubsystemDeviceId != DeviceIds[Seen]) {
        continue;
      }
      FormatRunningVersion (ppDimms[Inner]->FwVer, ModuleText);
      // Modules match when their formatted texts are equal, the same form the warning shows for
      // the preferred version.
      if (StrCompare (ModuleText, PreferredText) == 0) {
        continue;
      }
      ReturnCode = GetDiagnosticDimmId (ppDimms[Inner], DimmIdPreference, Uid, Id);
      if (EFI_ERROR (ReturnCode)) {
        // The list may already hold modules found earlier in this group, so it is released before
        // leaving.
        if (pList != NULL) {
          ReleasePool (pList);
        }
        return ReturnCode;
      }
      // The separator depends on whether a list exists yet: the first module is written alone, the
      // following ones after a comma, as in "A, B".
      pList = CatSPrintReplace (pList, u"%ls%ls", (pList == NULL) ? u"" : u", ", (const CHAR16 *)Id);
      if (pList == NULL) {
        *pState |= DIAG_STATE_ABORTED;
        return EFI_OUT_OF_RESOURCES;
      }
    }
    if (pList != NULL) {
      AddDiagnosticsMessageById (STR_DIAG_FW_VERSION_NONOPTIMAL, DIAG_STATE_WARNING, ppMessage, pState,
                                 (const CHAR16 *)pList, (UINT32)DeviceIds[Seen], (const CHAR16 *)PreferredText);
      ReleasePool (pList);
      // Clearing the pointer makes the next group start a fresh list with no leading comma, and
      // keeps the released text from being used again.
      pList = NULL;
    }
  }
  return EFI_SUCCESS;
}

// Compares the viral policy of the modules through the records GetDimms fills. The ppDimms array
// is only tested for NULL; its entries are not read, and DimmCount sets the size of the record
// buffer.
EFI_STATUS
CheckViralPolicyConsistency (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS               ReturnCode = EFI_SUCCESS;
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol = NULL;
  DIMM_INFO                *pInfos    = NULL;
  UINT32                   Filled     = 0;
  UINT32                   Index      = 0;

  if (ppDimms == NULL || DimmCount == 0 || DimmCount > DIAG_MAX_DIMMS || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }
  if (EFI_ERROR (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pProtocol, NULL)) || pProtocol == NULL) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_WARN ("Unable to access protocol.");
    return EFI_DEVICE_ERROR;
  }
  pInfos = (DIMM_INFO *)AllocateZeroPool (sizeof (*pInfos) * DimmCount);
  if (pInfos == NULL) {
    NVDIMM_ERR ("Could not allocate memory");
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = pProtocol->GetDimms (pProtocol, DimmCount, DIMM_INFO_CATEGORY_VIRAL_POLICY, pInfos);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to retrieve the DIMM inventory found in NFIT");
    ReleasePool (pInfos);
    return EFI_ABORTED;
  }
  // Only functional modules get a record; the zeroed rest must not count as a policy.
  Filled = FunctionalDimmCount ();
  // The count comes from the driver's whole list and can exceed the records allocated for this
  // call, so it is capped to keep the loop inside pInfos.
  if (Filled > DimmCount) {
    Filled = DimmCount;
  }
  // Record 0 is the reference. With no record or just one, the loop does not run and nothing is
  // reported. Policies 1, 1, 0 differ at index 2, and the first difference is enough for the
  // single message.
  for (Index = 1; Index < Filled; ++Index) {
    if (pInfos[Index].ViralPolicyEnable != pInfos[0].ViralPolicyEnable) {
      AddDiagnosticsMessageById (STR_DIAG_FW_VIRAL_POLICY_INCONSISTENT, DIAG_STATE_WARNING, ppMessage, pState);
      break;
    }
  }
  ReleasePool (pInfos);
  return EFI_SUCCESS;
}

// Reads the module's health data once, then checks three alarm thresholds against it. A failed
// read sets the aborted bit and skips the remaining checks, while a warning does not stop them.
EFI_STATUS
ThresholdsCheck (
  IN     DIMM    *pDimm,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS             ReturnCode = EFI_SUCCESS;
  SMART_AND_HEALTH_INFO  Health;
  INT16                  Threshold  = 0;
  UINT8                  Enabled    = 0;

  if (pDimm == NULL || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }
  ZeroBytes (&Health, sizeof (Health));
  ReturnCode = GetSmartAndHealth (NULL, pDimm->DimmID, &Health);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Failed to Get SMART Info from Dimm handle 0x%x", pDimm->DeviceHandle);
    *pState |= DIAG_STATE_ABORTED;
    return ReturnCode;
  }

  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_MEDIA_TEMPERATURE, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_ERR ("Failed to get %s alarm threshold Dimm handle 0x%x", "MediaTemperature", pDimm->DeviceHandle);
    return ReturnCode;
  }
  // A disabled alarm is ignored. An enabled one should not lie above the shutdown threshold, since
  // shutdown would then come first: alarm 85 with shutdown 83 warns, alarm 83 with shutdown 83
  // does not.
  if (Enabled != 0 && Health.MediaShutdownThreshold < Threshold) {
    AddDiagnosticsMessageById (STR_DIAG_FW_MEDIA_TEMP_THRESHOLD, DIAG_STATE_WARNING, ppMessage, pState,
                               pDimm->DeviceHandle, (INT32)Threshold, (INT32)Health.MediaShutdownThreshold);
  }

  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_CONTROLLER_TEMPERATURE, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_ERR ("Failed to get %s alarm threshold Dimm handle 0x%x", "ControllerTemperature", pDimm->DeviceHandle);
    return ReturnCode;
  }
  if (Enabled != 0 && Health.ControllerShutdownThreshold < Threshold) {
    AddDiagnosticsMessageById (STR_DIAG_FW_CONTROLLER_TEMP_THRESHOLD, DIAG_STATE_WARNING, ppMessage, pState,
                               pDimm->DeviceHandle, (INT32)Threshold, (INT32)Health.ControllerShutdownThreshold);
  }

  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_PERCENTAGE_REMAINING, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_ERR ("Failed to get %s alarm threshold Dimm handle 0x%x", "PercentageRemaining", pDimm->DeviceHandle);
    return ReturnCode;
  }
  // Unlike the temperature checks, this compares the current reading with the alarm threshold, and
  // only when the reading is flagged valid. A reading of 8 against a threshold of 10 warns; a
  // reading of 10 does not.
  if (Enabled != 0 && Health.PercentageRemainingValid != 0 && (INT32)Health.PercentageRemaining < (INT32)Threshold) {
    AddDiagnosticsMessageById (STR_DIAG_FW_PERCENTAGE_REMAINING_THRESHOLD, DIAG_STATE_WARNING, ppMessage, pState,
                               pDimm->DeviceHandle, (INT32)Health.PercentageRemaining, (INT32)Threshold);
  }
  return EFI_SUCCESS;
}

// Runs the sub-tests in order, each with its own message and state slot in pResult. Warnings never
// stop the run; an error does so only when the sub-test has also set its aborted bit.
EFI_STATUS
RunFwDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  UINT32      Index      = 0;
  CHAR16      **ppMessages = NULL;
  UINT8       *pStates     = NULL;

  if (pResult == NULL || DimmCount > DIAG_MAX_DIMMS) {
    NVDIMM_DBG ("The firmware consistency and settings diagnostics test aborted due to an internal error.");
    return EFI_INVALID_PARAMETER;
  }
  // Having nothing to check counts as success. The message goes to the overall result, because no
  // sub-test has been started.
  if (ppDimms == NULL || DimmCount == 0 || GetManageableDimmsCount (ppDimms, DimmCount) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_FW_NO_MANAGEABLE_DIMMS, DIAG_STATE_OK, &pResult->Message, &pResult->State);
    return EFI_SUCCESS;
  }
  ppMessages = pResult->SubTestMessage;
  pStates    = pResult->SubTestState;

  pResult->SubTestName[FW_SUBTEST_CONSISTENCY] = CatSPrintNew (u"FW Consistency");
  ReturnCode = CheckFwConsistency (ppDimms, DimmCount, DimmIdPreference, &ppMessages[FW_SUBTEST_CONSISTENCY],
                                   &pStates[FW_SUBTEST_CONSISTENCY]);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("The check for firmware consistency failed.");
    if ((pStates[FW_SUBTEST_CONSISTENCY] & DIAG_STATE_ABORTED) != 0) {
      AddDiagnosticsMessageById (STR_DIAG_FW_ABORTED, DIAG_STATE_ABORTED, &ppMessages[FW_SUBTEST_CONSISTENCY],
                                 &pStates[FW_SUBTEST_CONSISTENCY]);
      return ReturnCode;
    }
  }

  pResult->SubTestName[FW_SUBTEST_VIRAL_POLICY] = CatSPrintNew (u"Viral Policy");
  ReturnCode = CheckViralPolicyConsistency (ppDimms, DimmCount, &ppMessages[FW_SUBTEST_VIRAL_POLICY],
                                            &pStates[FW_SUBTEST_VIRAL_POLICY]);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("The check for viral policy settings consistency failed");
    if ((pStates[FW_SUBTEST_VIRAL_POLICY] & DIAG_STATE_ABORTED) != 0) {
      AddDiagnosticsMessageById (STR_DIAG_FW_ABORTED, DIAG_STATE_ABORTED, &ppMessages[FW_SUBTEST_VIRAL_POLICY],
                                 &pStates[FW_SUBTEST_VIRAL_POLICY]);
      return ReturnCode;
    }
  }

  pResult->SubTestName[FW_SUBTEST_THRESHOLD]   = CatSPrintNew (u"Threshold check");
  pResult->SubTestName[FW_SUBTEST_SYSTEM_TIME] = CatSPrintNew (u"System Time");
  for (Index = 0; Index < DimmCount; ++Index) {
    if (ppDimms[Index] == NULL) {
      pStates[FW_SUBTEST_THRESHOLD] |= DIAG_STATE_ABORTED;
      return EFI_INVALID_PARAMETER;
    }
    // Thresholds are read only from manageable modules, whereas the two checks above receive the
    // whole array.
    if (!IsDimmManageable (ppDimms[Index])) {
      continue;
    }
    // All modules share one message and one state slot, so warnings from several modules collect
    // there. An abort on one module ends the loop before the later ones are checked.
    ReturnCode = ThresholdsCheck (ppDimms[Index], &ppMessages[FW_SUBTEST_THRESHOLD], &pStates[FW_SUBTEST_THRESHOLD]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("The check for firmware threshold settings failed. Dimm handle 0x%04x.", ppDimms[Index]->DeviceHandle);
      if ((pStates[FW_SUBTEST_THRESHOLD] & DIAG_STATE_ABORTED) != 0) {
        AddDiagnosticsMessageById (STR_DIAG_FW_ABORTED, DIAG_STATE_ABORTED, &ppMessages[FW_SUBTEST_THRESHOLD],
                                   &pStates[FW_SUBTEST_THRESHOLD]);
        return ReturnCode;
      }
    }
  }
  return EFI_SUCCESS;
}
