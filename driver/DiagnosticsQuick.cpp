/** @file
  The quick health check.
**/

#include <driver/DiagnosticsQuick.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/FwImage.h>
#include <common/PlatformIds.h>
#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <driver/Diagnostics.h>
#include <driver/DimmListOps.h>
#include <driver/DriverPreferences.h>
#include <driver/NvmDimmDriver.h>
#include <driver/SensorOps.h>
#include <shim/DebugLog.h>

namespace {

//
// Boot status register fields.
//
#define BSR_MAJOR_CHECKPOINT(Bsr)      ((UINT8)((Bsr) & 0xFF))
// Second byte of the register. If the low 16 bits are 0x05A1, the major checkpoint is 0xA1 and
// this one is 0x05.
#define BSR_MINOR_CHECKPOINT(Bsr)      ((UINT8)(((Bsr) >> 8) & 0xFF))
// Two bits, so the values are 0 to 3. The check reports only 0 and 2; 1 and 3 pass without a
// message.
#define BSR_MEDIA_STATE(Bsr)           ((UINT8)(((Bsr) >> 16) & 0x3))
#define BSR_DDRT_IO_INIT_STARTED       (1ull << 18)
#define BSR_MAILBOX_READY              (1ull << 20)
#define BSR_MEDIA_DISABLED             (1ull << 24)
// Two bits that must both be set. Test the masked value against the whole mask, since a plain
// non-zero test would accept one bit alone.
#define BSR_AIT_DRAM_READY             ((1ull << 27) | (1ull << 28))
#define BSR_REBOOT_REQUIRED            (1ull << 29)
#define BSR_DDRT_TRAINING_COMPLETE     (1ull << 34)

// Zero is itself a reported state, so a register that reads as all zero counts as media not ready.
#define BSR_MEDIA_NOT_READY            0
#define BSR_MEDIA_ERROR                2

#define CHECKPOINT_BIOS_POST_NOT_DONE  0x00
#define CHECKPOINT_FW_INIT_FAILED      0xA1
#define CHECKPOINT_ROM_INIT_FAILED     0x91
#define CHECKPOINT_INTERNAL_CPU_ERROR  0xE1

//
// DDRT I/O initialisation status values.
//
#define DDRT_TRAINING_COMPLETE         1
#define DDRT_TRAINING_S3_COMPLETE      3
// Accepted only from interface version 2.1 on; below that it is reported as not complete.
#define DDRT_TRAINING_S3_IN_PROGRESS   4
// Also the starting value of the status variable, so it doubles as "nothing was read".
#define DDRT_TRAINING_UNKNOWN          0xFF

/// The subsystem device ids of managed modules, as stored.
const UINT16  gSupportedSubsystemDeviceIds[] = { 0x097A, 0x097B, 0x097C };

/// The firmware update status that means the image failed to load.
#define FW_UPDATE_STATUS_LOAD_FAILED  3

/// The module information the health sub-test reads: sparing, optional configuration data, image, viral policy.
#define QUICK_DIMM_INFO_CATEGORIES \
  (DIMM_INFO_CATEGORY_PACKAGE_SPARING | DIMM_INFO_CATEGORY_OPTIONAL_CONFIG_DATA_POLICY | \
   DIMM_INFO_CATEGORY_FW_IMAGE_INFO | DIMM_INFO_CATEGORY_VIRAL_POLICY)

// Exchanges the two bytes, because the ids are stored in the opposite order to the one shown in
// messages: 0x097A becomes 0x7A09. The shift works on a promoted int, and the final cast drops the
// bits that move above bit 15.
UINT16
SwapU16 (
  IN UINT16  Value
  )
{
  return (UINT16)((Value >> 8) | (Value << 8));
}

// Compares in stored byte order. Pass the id as the module record holds it, not the result of
// SwapU16, or no entry will match.
BOOLEAN
IsSupportedSubsystemDeviceId (
  IN UINT16  DeviceId
  )
{
  for (UINT16 Supported : gSupportedSubsystemDeviceIds) {
    if (Supported == DeviceId) {
      return TRUE;
    }
  }
  return FALSE;
}

/// Sets the aborted bit when the state can be written; returns EFI_INVALID_PARAMETER.
EFI_STATUS
RefuseArguments (
  IN OUT UINT8  *pState OPTIONAL
  )
{
  // The caller may be refusing precisely because pState is NULL, so it has to be tested before the
  // bit is set.
  if (pState != NULL) {
    *pState |= DIAG_STATE_ABORTED;
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace

// Tests vendor id, device id and firmware interface version independently, so one module can
// collect up to three messages. Finding a reason is not an error: the result is EFI_SUCCESS
// whether or not the module is manageable, which is why RunQuickDiagnostics asks IsDimmManageable
// itself afterwards. A module that is unmanageable for some other reason gets no message here.
EFI_STATUS
ManageabilityCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  CHAR16  ApiVersion[FW_API_VERSION_STR_LEN];

  if (pDimm == NULL || pId == NULL || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }
  if (IsDimmManageable (pDimm)) {
    return EFI_SUCCESS;
  }
  if (pDimm->SubsystemVendorId != SUPPORTED_SUBSYSTEM_VENDOR_ID) {
    // The comparison uses the stored id, while the message gets the swapped one.
    AddDiagnosticsMessageById (STR_DIAG_QUICK_UNSUPPORTED_VENDOR_ID, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (UINT32)SwapU16 (pDimm->SubsystemVendorId));
  }
  if (!IsSupportedSubsystemDeviceId (pDimm->SubsystemDeviceId)) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_UNSUPPORTED_DEVICE_ID, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (UINT32)SwapU16 (pDimm->SubsystemDeviceId));
  }
  if (!IsDimmFisVersionSupported (pDimm)) {
    FormatFwApiVersionStr (ApiVersion, pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor);
    AddDiagnosticsMessageById (STR_DIAG_QUICK_UNSUPPORTED_FW_API, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (const CHAR16 *)ApiVersion);
  }
  return EFI_SUCCESS;
}

// Reads the register once and then tests its fields one after another, adding a message with the
// failed bit for each problem. Such findings do not change the return code, so a module with a bad
// boot status still goes on to the health check. An error return means that the register could not
// be obtained. Without the protocol the aborted bit is set; an unreadable register gets its own
// message with the failed bit instead.
EFI_STATUS
BootStatusDiagnosticsCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS               ReturnCode  = EFI_SUCCESS;
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol  = NULL;
  UINT64                   Bsr         = 0;
  UINT16                   BootStatus  = 0;
  UINT8                    DdrtStatus  = DDRT_TRAINING_UNKNOWN;
  BOOLEAN                  LevelA      = FALSE;
  BOOLEAN                  LevelB      = FALSE;
  UINT8                    Major       = 0;
  UINT8                    Minor       = 0;
  UINT8                    Checkpoint  = 0;
  UINT8                    MinorPoint  = 0;

  if (pDimm == NULL || pId == NULL || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }
  if (EFI_ERROR (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pProtocol, NULL)) || pProtocol == NULL) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_WARN ("Unable to access protocol.");
    return EFI_DEVICE_ERROR;
  }

  Major  = pDimm->FwVer.FwApiMajor;
  Minor  = pDimm->FwVer.FwApiMinor;
  // LevelA holds from interface version 1.14 and LevelB from 2.1. So 1.13 has neither, 1.14 and
  // 2.0 have only LevelA, and 2.1 or 3.0 have both. The major number must be compared first: 2.0
  // has a lower minor than 1.14 but is newer.
  LevelA = (Major == 1 && Minor >= 14) || Major > 1;
  LevelB = (Major == 2 && Minor >= 1) || Major > 2;

  ReturnCode = pProtocol->GetBSRAndBootStatusBitMask (pProtocol, pDimm->DimmID, &Bsr, &BootStatus);
  // A successful call can still flag the status as unknown, so both are tested. The function must
  // leave here, because a register still at its initial 0 would otherwise be decoded below as a
  // whole series of failures.
  if (EFI_ERROR (ReturnCode) ||
      (BootStatus & (DIMM_BOOT_STATUS_UNKNOWN | DIMM_BOOT_STATUS_INTERFACE_UNKNOWN)) != 0) {
    NVDIMM_WARN ("Unable to get the DIMMs BSR.");
    AddDiagnosticsMessageById (STR_DIAG_QUICK_BSR_NOT_READABLE, DIAG_STATE_FAILED, ppMessage, pState, pId);
    return EFI_DEVICE_ERROR;
  }

  Checkpoint = BSR_MAJOR_CHECKPOINT (Bsr);
  MinorPoint = BSR_MINOR_CHECKPOINT (Bsr);
  // The major checkpoint has one value at a time, so at most one of these messages appears. Other
  // values are normal here and add nothing; the minor checkpoint is only shown for detail.
  switch (Checkpoint) {
    case CHECKPOINT_BIOS_POST_NOT_DONE:
      AddDiagnosticsMessageById (STR_DIAG_QUICK_BIOS_POST_FAILED, DIAG_STATE_FAILED, ppMessage, pState, pId);
      break;
    case CHECKPOINT_FW_INIT_FAILED:
      AddDiagnosticsMessageById (STR_DIAG_QUICK_FW_INIT_FAILED, DIAG_STATE_FAILED, ppMessage, pState, pId,
                                 (UINT32)Checkpoint, (UINT32)MinorPoint);
      break;
    case CHECKPOINT_ROM_INIT_FAILED:
      AddDiagnosticsMessageById (STR_DIAG_QUICK_ROM_INIT_FAILED, DIAG_STATE_FAILED, ppMessage, pState, pId,
                                 (UINT32)Checkpoint, (UINT32)MinorPoint);
      break;
    case CHECKPOINT_INTERNAL_CPU_ERROR:
      AddDiagnosticsMessageById (STR_DIAG_QUICK_INTERNAL_CPU_ERROR, DIAG_STATE_FAILED, ppMessage, pState, pId,
                                 (UINT32)Checkpoint, (UINT32)MinorPoint);
      break;
    default:
      break;
  }

  // From here on the tests do not exclude each other, and one module can collect several messages.
  if ((Bsr & BSR_DDRT_IO_INIT_STARTED) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_DDRT_IO_INIT_NOT_STARTED, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  // The result of the call is not looked at. DdrtStatus starts as unknown, and if it is still
  // unknown afterwards, the test below reports the initialisation as not complete.
  GetDdrtIoInitInfo (NULL, pDimm->DimmID, &DdrtStatus);
  if (DdrtStatus == DDRT_TRAINING_UNKNOWN) {
    NVDIMM_DBG ("Could not retrieve DDRT training status");
  }
  // Status 1 and 3 pass on every interface version, and 4 passes only with LevelB. Everything
  // else, 0xFF included, is reported.
  if (DdrtStatus != DDRT_TRAINING_COMPLETE && DdrtStatus != DDRT_TRAINING_S3_COMPLETE &&
      !(LevelB && DdrtStatus == DDRT_TRAINING_S3_IN_PROGRESS)) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_DDRT_IO_INIT_NOT_COMPLETE, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  if ((Bsr & BSR_MAILBOX_READY) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_MAILBOX_NOT_READY, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  // With only bit 27 or only bit 28 set, the masked value differs from the mask and the DRAM is
  // reported as not ready.
  if ((Bsr & BSR_AIT_DRAM_READY) != BSR_AIT_DRAM_READY) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_AIT_DRAM_NOT_READY, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  // Below interface version 1.14 a clear bit 34 is not held against the module.
  if (LevelA && (Bsr & BSR_DDRT_TRAINING_COMPLETE) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_DDRT_TRAINING_NOT_COMPLETE, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  if (BSR_MEDIA_STATE (Bsr) == BSR_MEDIA_NOT_READY) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_MEDIA_NOT_READY, DIAG_STATE_FAILED, ppMessage, pState, pId);
  } else if (BSR_MEDIA_STATE (Bsr) == BSR_MEDIA_ERROR) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_MEDIA_ERROR, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  if ((Bsr & BSR_MEDIA_DISABLED) != 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_MEDIA_DISABLED, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  if ((Bsr & BSR_REBOOT_REQUIRED) != 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_REBOOT_REQUIRED, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  return ReturnCode;
}

// Reads the health data once, reports on it, then fetches the module information and three alarm
// thresholds to compare against. The order matters for results: any failed read ends the check, so
// findings that come later are not made, while messages already added stay. Findings themselves
// never turn the return code into an error.
EFI_STATUS
SmartAndHealthCheck (
  IN     DIMM    *pDimm,
  IN     CHAR16  *pId,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS             ReturnCode   = EFI_SUCCESS;
  SMART_AND_HEALTH_INFO  Health;
  DIMM_INFO              *pInfo       = NULL;
  CHAR16                 *pHealthText = NULL;
  CHAR16                 *pReasonText = NULL;
  // Stays unknown when the status is non-zero but has none of the three low bits set, for example
  // 0x8.
  UINT16                 HealthId     = STR_UNKNOWN;
  INT16                  Threshold    = 0;
  UINT8                  Enabled      = 0;

  if (pDimm == NULL || pId == NULL || ppMessage == NULL || pState == NULL) {
    return RefuseArguments (pState);
  }

  ZeroBytes (&Health, sizeof (Health));
  ReturnCode = GetSmartAndHealth (NULL, pDimm->DimmID, &Health);
  // Must come before the general error test, since EFI_NO_RESPONSE is an error code too. A busy
  // module is reported with the OK bit and does not count as an abort.
  if (ReturnCode == EFI_NO_RESPONSE) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_DIMM_BUSY, DIAG_STATE_OK, ppMessage, pState, pDimm->DeviceHandle);
    return ReturnCode;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to Get SMART Info from Dimm 0x%x", pDimm->DeviceHandle);
    *pState |= DIAG_STATE_ABORTED;
    return ReturnCode;
  }

  if (Health.LatchedLastShutdownStatus != 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_DIRTY_SHUTDOWN, DIAG_STATE_OK, ppMessage, pState, pDimm->DeviceHandle);
  }

  if (Health.HealthStatus != 0) {
    // The bits are tested from the most severe down, so the worst one names the state: 0x6 gives
    // fatal and 0x3 gives critical.
    if ((Health.HealthStatus & 0x4) != 0) {
      HealthId = STR_HEALTH_FATAL;
    } else if ((Health.HealthStatus & 0x2) != 0) {
      HealthId = STR_HEALTH_CRITICAL;
    } else if ((Health.HealthStatus & 0x1) != 0) {
      HealthId = STR_HEALTH_NONCRITICAL;
    }
    // The returned text belongs to this function, and each path below has to release it or hand it
    // on.
    pHealthText = GetDiagnosticString (HealthId);
    if (pHealthText == NULL) {
      *pState |= DIAG_STATE_ABORTED;
      return EFI_OUT_OF_RESOURCES;
    }
    if (Health.HealthStatusReason != 0) {
      ReturnCode = HealthStateReasonToStr (gNvmDimmData != NULL ? gNvmDimmData->HiiHandle : NULL,
                                           Health.HealthStatusReason, &pReasonText);
      if (EFI_ERROR (ReturnCode) || pReasonText == NULL) {
        NVDIMM_DBG ("Error in converting health state reason to string");
        ReleasePool (pHealthText);
        return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_OUT_OF_RESOURCES;
      }
      pHealthText = CatSPrintReplace (pHealthText, u" (%ls)", (const CHAR16 *)pReasonText);
      // Released before the NULL test, so that the reason text is freed whether or not the joined
      // text could be built.
      ReleasePool (pReasonText);
      if (pHealthText == NULL) {
        *pState |= DIAG_STATE_ABORTED;
        return EFI_OUT_OF_RESOURCES;
      }
    }
    AddDiagnosticsMessageById (STR_DIAG_QUICK_BAD_HEALTH_STATE, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (const CHAR16 *)pHealthText);
    ReleasePool (pHealthText);
  } else if ((pDimm->NvDimmStateFlags & BIT6) != 0) {
    // Only looked at when the health status is zero; a module with a bad health state gets the
    // health message alone.
    AddDiagnosticsMessageById (STR_DIAG_QUICK_SPA_NOT_MAPPED, DIAG_STATE_OK, ppMessage, pState, pId);
  }

  // Once this record exists, every exit has to go through Finish, which releases it. The plain
  // returns above are fine only because they come earlier.
  pInfo = (DIMM_INFO *)AllocateZeroPool (sizeof (*pInfo));
  if (pInfo == NULL) {
    *pState |= DIAG_STATE_ABORTED;
    return EFI_OUT_OF_RESOURCES;
  }
  // The categories limit the read to what is used below: the last update status, the spares and
  // the viral status. A new test on another field needs its category added to the mask.
  ReturnCode = GetDimm (gNvmDimmData != NULL ? &gNvmDimmData->ConfigProtocol : &gNvmDimmConfigProtocol,
                        pDimm->DimmID, QUICK_DIMM_INFO_CATEGORIES, pInfo);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_DBG ("Failed to get DIMM info for DimmID 0x%x", pDimm->DimmID);
    goto Finish;
  }
  if (pInfo->LastFwUpdateStatus == FW_UPDATE_STATUS_LOAD_FAILED) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_FW_LOAD_FAILED, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }

  // Threshold and Enabled are reused for all three sensors, so each comparison has to stay
  // directly behind its own read.
  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_MEDIA_TEMPERATURE, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_DBG ("Failed to get %s alarm threshold DimmID 0x%x", "MediaTemperature", pDimm->DimmID);
    goto Finish;
  }
  // An alarm that is switched off or a reading marked invalid is ignored. The comparison is
  // strict: with a threshold of 82, a reading of 82 passes and 83 gives the warning.
  if (Enabled != 0 && Health.MediaTemperatureValid != 0 && Threshold < Health.MediaTemperature) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_MEDIA_TEMP_ABOVE_ALARM, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (INT32)Health.MediaTemperature, (INT32)Threshold);
  }

  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_CONTROLLER_TEMPERATURE, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_DBG ("Failed to get %s alarm threshold DimmID 0x%x", "ControllerTemperature", pDimm->DimmID);
    goto Finish;
  }
  if (Enabled != 0 && Health.ControllerTemperatureValid != 0 && Threshold < Health.ControllerTemperature) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_CONTROLLER_TEMP_ABOVE_ALARM, DIAG_STATE_WARNING, ppMessage, pState, pId,
                               (INT32)Health.ControllerTemperature, (INT32)Threshold);
  }

  ReturnCode = GetAlarmThresholds (NULL, pDimm->DimmID, SENSOR_TYPE_PERCENTAGE_REMAINING, &Threshold, &Enabled, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *pState |= DIAG_STATE_ABORTED;
    NVDIMM_DBG ("Failed to get %s alarm threshold DimmID 0x%x", "PercentageRemaining", pDimm->DimmID);
    goto Finish;
  }
  // Here the alarm is a lower limit, so the comparison runs the other way: with a threshold of 50,
  // 50 passes and 49 warns. Both sides are widened to INT32 so that the comparison is signed.
  if (Enabled != 0 && Health.PercentageRemainingValid != 0 && (INT32)Health.PercentageRemaining < (INT32)Threshold) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_PERCENTAGE_REMAINING_BELOW_ALARM, DIAG_STATE_WARNING, ppMessage, pState,
                               pId, (INT32)Health.PercentageRemaining, (INT32)Threshold);
  }

  // The capability has to be tested as well, or a module without package sparing would be warned
  // about having no spares.
  if (pInfo->PackageSparingCapable == 1 && pInfo->PackageSparesAvailable == 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_NO_PACKAGE_SPARES, DIAG_STATE_WARNING, ppMessage, pState, pId);
  }
  if (pInfo->ViralStatus != 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_VIRAL_STATE, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  if (Health.AitDramEnabled == 0) {
    AddDiagnosticsMessageById (STR_DIAG_QUICK_AIT_DRAM_DISABLED, DIAG_STATE_FAILED, ppMessage, pState, pId);
  }
  ReturnCode = EFI_SUCCESS;

Finish:
  // Reached on success and on failure alike; ReturnCode already holds the outcome.
  ReleasePool (pInfo);
  return ReturnCode;
}

// Takes each module through manageability, boot status and health, where a module that is
// unmanageable or whose boot status cannot be read does not reach the next step. A problem with
// one module never stops the others, and once the arguments are accepted the result is
// EFI_SUCCESS. Callers therefore have to read the outcome from the states and messages in pResult,
// which gather the findings of all modules.
EFI_STATUS
RunQuickDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  CHAR16      Uid[DIAG_DIMM_ID_LENGTH];
  CHAR16      Id[DIAG_DIMM_ID_LENGTH];
  UINT32      Index      = 0;
  DIMM        *pDimm     = NULL;
  CHAR16      **ppMessages = NULL;
  UINT8       *pStates     = NULL;

  if (pResult == NULL || DimmCount > DIAG_MAX_DIMMS) {
    NVDIMM_ERR ("The quick diagnostics test aborted due to an internal error.");
    return EFI_INVALID_PARAMETER;
  }
  if (ppDimms == NULL || DimmCount == 0) {
    return EFI_INVALID_PARAMETER;
  }
  ppMessages = pResult->SubTestMessage;
  pStates    = pResult->SubTestState;

  for (Index = 0; Index < DimmCount; ++Index) {
    pDimm = ppDimms[Index];
    if (pDimm == NULL) {
      continue;
    }
    // A module whose identifier cannot be built is passed over without a message, as the messages
    // need the identifier.
    if (EFI_ERROR (GetDiagnosticDimmId (pDimm, DimmIdPreference, Uid, Id))) {
      continue;
    }

    // The name is created when the first module gets this far, and kept for the rest. A sub-test
    // that no module reaches stays unnamed.
    if (pResult->SubTestName[QUICK_SUBTEST_MANAGEABILITY] == NULL) {
      pResult->SubTestName[QUICK_SUBTEST_MANAGEABILITY] = CatSPrintNew (u"Manageability");
    }
    ManageabilityCheck (pDimm, Id, &ppMessages[QUICK_SUBTEST_MANAGEABILITY], &pStates[QUICK_SUBTEST_MANAGEABILITY]);
    if (!IsDimmManageable (pDimm)) {
      NVDIMM_DBG ("The check for manageability for DIMM ID 0x%x failed.", pDimm->DeviceHandle);
      continue;
    }

    if (pResult->SubTestName[QUICK_SUBTEST_BOOT_STATUS] == NULL) {
      pResult->SubTestName[QUICK_SUBTEST_BOOT_STATUS] = CatSPrintNew (u"Boot status");
    }
    ReturnCode = BootStatusDiagnosticsCheck (pDimm, Id, &ppMessages[QUICK_SUBTEST_BOOT_STATUS],
                                             &pStates[QUICK_SUBTEST_BOOT_STATUS]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("The BSR check for DIMM ID 0x%x failed.", pDimm->DeviceHandle);
      // Only an abort needs this extra message. For an unreadable register the check has already
      // added one, with the failed bit.
      if ((pStates[QUICK_SUBTEST_BOOT_STATUS] & DIAG_STATE_ABORTED) != 0) {
        AddDiagnosticsMessageById (STR_DIAG_QUICK_ABORTED, DIAG_STATE_ABORTED, &ppMessages[QUICK_SUBTEST_BOOT_STATUS],
                                   &pStates[QUICK_SUBTEST_BOOT_STATUS], (const CHAR16 *)Id);
      }
      continue;
    }

    if (pResult->SubTestName[QUICK_SUBTEST_HEALTH] == NULL) {
      pResult->SubTestName[QUICK_SUBTEST_HEALTH] = CatSPrintNew (u"Health");
    }
    ReturnCode = SmartAndHealthCheck (pDimm, Id, &ppMessages[QUICK_SUBTEST_HEALTH], &pStates[QUICK_SUBTEST_HEALTH]);
    // Logging is enough here: the error neither ends the loop nor becomes the return value.
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("The smart and health check for DIMM ID 0x%x failed.", pDimm->DeviceHandle);
    }
  }
  return EFI_SUCCESS;
}
