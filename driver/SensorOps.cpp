/** @file
  Alarm thresholds and SMART and health data of the modules.
**/

#include <driver/SensorOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Sensors.h>
#include <core/Dimm.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

//
// Alarm-thresholds record (answer of 0x04:0x01, input of 0x05:0x01).
//
#define ALARM_ENABLE_OFFSET                 0
#define ALARM_PERCENTAGE_OFFSET             2
#define ALARM_MEDIA_TEMPERATURE_OFFSET      3
#define ALARM_CONTROLLER_TEMPERATURE_OFFSET 5
#define ALARM_ENABLE_PERCENTAGE             BIT0
#define ALARM_ENABLE_MEDIA_TEMPERATURE      BIT1
#define ALARM_ENABLE_CONTROLLER_TEMPERATURE BIT2

//
// Device-characteristics answer: temperature words.
//
#define CHAR_CONTROLLER_SHUTDOWN          0
#define CHAR_MEDIA_SHUTDOWN               2
#define CHAR_MEDIA_THROTTLING_START       4
#define CHAR_MEDIA_THROTTLING_STOP        6
#define CHAR_CONTROLLER_THROTTLING_START  8
#define CHAR_CONTROLLER_THROTTLING_STOP   10

/// Where the answer starts in FwCmdDeviceCharacteristics' record (after the FIS version bytes).
#define CHAR_RECORD_ANSWER  (FW_CMD_FIS_VERSION_RECORD_SIZE - FW_CMD_SMALL_PAYLOAD_SIZE)

//
// SMART-and-health answer.
//
#define SMART_VALIDATION_FLAGS          0
#define SMART_HEALTH_STATUS             8
#define SMART_PERCENTAGE_REMAINING      9
#define SMART_ALARM_TRIPS               11
#define SMART_MEDIA_TEMPERATURE         12
#define SMART_CONTROLLER_TEMPERATURE    14
#define SMART_LATCHED_DIRTY_SHUTDOWNS   16
#define SMART_AIT_DRAM_STATUS           20
#define SMART_HEALTH_STATUS_REASON      21
#define SMART_LATCHED_LAST_SHUTDOWN     31
#define SMART_POWER_CYCLES              36
#define SMART_POWER_ON_TIME             44
#define SMART_UP_TIME                   52
#define SMART_UNLATCHED_DIRTY_SHUTDOWNS 60
#define SMART_LATCHED_DETAILS_LOW       64
#define SMART_LAST_SHUTDOWN_TIME        65
#define SMART_LATCHED_DETAILS_HIGH      73
#define SMART_UNLATCHED_DETAILS_LOW     78
#define SMART_UNLATCHED_DETAILS_HIGH    79
#define SMART_MAX_MEDIA_TEMPERATURE     82
#define SMART_MAX_CONTROLLER_TEMPERATURE 84
#define SMART_THROTTLE_LOSS_PERCENT     86

#define SMART_VALID_PERCENTAGE              BIT1
#define SMART_VALID_MEDIA_TEMPERATURE       BIT3
#define SMART_VALID_CONTROLLER_TEMPERATURE  BIT4
#define SMART_VALID_AIT_DRAM_STATUS         BIT6
#define SMART_VALID_HEALTH_STATUS_REASON    BIT7

#define SMART_TRIP_PERCENTAGE              BIT0
#define SMART_TRIP_MEDIA_TEMPERATURE       BIT1
#define SMART_TRIP_CONTROLLER_TEMPERATURE  BIT2

/// Health-status bytes below this one (healthy, non-critical) imply a working AIT DRAM.
#define SMART_HEALTH_CRITICAL_BIT  0x2

//
// Limits of the values SetAlarmThresholds accepts (the texts of the range
// statuses name the same numbers).
//
#define PERCENTAGE_THRESHOLD_MIN  1
#define PERCENTAGE_THRESHOLD_MAX  99

/// The module of DimmID in the driver's list, or NULL.
static DIMM *
FindDriverDimm (
  IN UINT16  DimmID
  )
{
  if (gNvmDimmData == NULL) {
    return NULL;
  }
  return GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
}

/// TRUE for the three sensors that have an alarm threshold.
static BOOLEAN
IsAlarmSensorType (
  IN UINT8  SensorType
  )
{
  return SensorType == SENSOR_TYPE_MEDIA_TEMPERATURE || SensorType == SENSOR_TYPE_CONTROLLER_TEMPERATURE ||
         SensorType == SENSOR_TYPE_PERCENTAGE_REMAINING;
}

/// Stores a little-endian 16-bit value at any byte address.
static VOID
WriteU16Bytes (
  OUT UINT8   *pBuffer,
  IN  UINT16  Value
  )
{
  pBuffer[0] = (UINT8)Value;
  pBuffer[1] = (UINT8)(Value >> 8);
}

/// The temperature word at Offset of an answer, in whole degrees.
static INT16
TemperatureAt (
  IN const UINT8  *pAnswer,
  IN UINT32       Offset
  )
{
  return DecodeFwTemperature (ReadU16Unaligned (pAnswer + Offset));
}

/// A 32-bit value whose low byte and upper three bytes lie apart.
static UINT32
ReadSplitU32 (
  IN const UINT8  *pLow,
  IN const UINT8  *pHigh
  )
{
  return (UINT32)pLow[0] | ((UINT32)pHigh[0] << 8) | ((UINT32)pHigh[1] << 16) | ((UINT32)pHigh[2] << 24);
}

EFI_STATUS
ConvertSmartAndHealthPayload (
  IN  const UINT8            *pSmartPayload,
  IN  const UINT8            *pCharacteristics,
  OUT SMART_AND_HEALTH_INFO  *pInfo
  )
{
  const UINT8  *pSmart;
  const UINT8  *pLimits;
  UINT32       Valid;
  UINT8        Trips;

  if (pSmartPayload == NULL || pCharacteristics == NULL || pInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pSmart  = pSmartPayload;
  pLimits = pCharacteristics;
  ZeroBytes (pInfo, sizeof (*pInfo));

  Valid = ReadU32Unaligned (pSmart + SMART_VALIDATION_FLAGS);
  Trips = pSmart[SMART_ALARM_TRIPS];
  pInfo->PercentageRemainingValid   = (Valid & SMART_VALID_PERCENTAGE) != 0;
  pInfo->MediaTemperatureValid      = (Valid & SMART_VALID_MEDIA_TEMPERATURE) != 0;
  pInfo->ControllerTemperatureValid = (Valid & SMART_VALID_CONTROLLER_TEMPERATURE) != 0;
  pInfo->MediaTemperatureTrip       = (Trips & SMART_TRIP_MEDIA_TEMPERATURE) != 0;
  pInfo->ControllerTemperatureTrip  = (Trips & SMART_TRIP_CONTROLLER_TEMPERATURE) != 0;
  pInfo->PercentageRemainingTrip    = (Trips & SMART_TRIP_PERCENTAGE) != 0;
  pInfo->MediaTemperature           = TemperatureAt (pSmart, SMART_MEDIA_TEMPERATURE);
  pInfo->ControllerTemperature      = TemperatureAt (pSmart, SMART_CONTROLLER_TEMPERATURE);
  pInfo->PercentageRemaining        = pSmart[SMART_PERCENTAGE_REMAINING];
  pInfo->LatchedDirtyShutdownCount  = ReadU32Unaligned (pSmart + SMART_LATCHED_DIRTY_SHUTDOWNS);
  pInfo->LatchedLastShutdownStatus  = pSmart[SMART_LATCHED_LAST_SHUTDOWN];
  pInfo->PowerOnTime                = ReadU32Unaligned (pSmart + SMART_POWER_ON_TIME);
  pInfo->UpTime                     = ReadU32Unaligned (pSmart + SMART_UP_TIME);
  pInfo->PowerCycles                = ReadU64Unaligned (pSmart + SMART_POWER_CYCLES);
  pInfo->HealthStatus               = pSmart[SMART_HEALTH_STATUS];
  if ((Valid & SMART_VALID_HEALTH_STATUS_REASON) != 0) {
    pInfo->HealthStatusReason = ReadU16Unaligned (pSmart + SMART_HEALTH_STATUS_REASON);
  }

  pInfo->ControllerShutdownThreshold        = TemperatureAt (pLimits, CHAR_CONTROLLER_SHUTDOWN);
  pInfo->MediaShutdownThreshold             = TemperatureAt (pLimits, CHAR_MEDIA_SHUTDOWN);
  pInfo->MediaThrottlingStartThreshold      = TemperatureAt (pLimits, CHAR_MEDIA_THROTTLING_START);
  pInfo->MediaThrottlingStopThreshold       = TemperatureAt (pLimits, CHAR_MEDIA_THROTTLING_STOP);
  pInfo->ControllerThrottlingStartThreshold = TemperatureAt (pLimits, CHAR_CONTROLLER_THROTTLING_START);
  pInfo->ControllerThrottlingStopThreshold  = TemperatureAt (pLimits, CHAR_CONTROLLER_THROTTLING_STOP);

  pInfo->UnlatchedDirtyShutdownCount = ReadU32Unaligned (pSmart + SMART_UNLATCHED_DIRTY_SHUTDOWNS);
  pInfo->LatchedLastShutdownStatusDetails =
    ReadSplitU32 (pSmart + SMART_LATCHED_DETAILS_LOW, pSmart + SMART_LATCHED_DETAILS_HIGH);
  pInfo->UnlatchedLastShutdownStatusDetails =
    ReadSplitU32 (pSmart + SMART_UNLATCHED_DETAILS_LOW, pSmart + SMART_UNLATCHED_DETAILS_HIGH);
  pInfo->LastShutdownTime = ReadU64Unaligned (pSmart + SMART_LAST_SHUTDOWN_TIME);
  pInfo->AitDramEnabled   = pSmart[SMART_AIT_DRAM_STATUS];
  // Without the qualifier the byte says nothing; a module that is not critical has a working AIT DRAM.
  if ((Valid & SMART_VALID_AIT_DRAM_STATUS) == 0 && pInfo->HealthStatus < SMART_HEALTH_CRITICAL_BIT) {
    pInfo->AitDramEnabled = 1;
  }
  pInfo->ThermalThrottleLossPercent = pSmart[SMART_THROTTLE_LOSS_PERCENT];
  pInfo->MaxMediaTemperature        = TemperatureAt (pSmart, SMART_MAX_MEDIA_TEMPERATURE);
  pInfo->MaxControllerTemperature   = TemperatureAt (pSmart, SMART_MAX_CONTROLLER_TEMPERATURE);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetAlarmThresholds (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  IN  UINT8                    SensorType,
  OUT INT16                    *pAlarmThreshold OPTIONAL,
  OUT UINT8                    *pAlarmEnabled OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus OPTIONAL
  )
{
  DIMM        *pDimm;
  UINT8       *pPayload;
  UINT16      Enable;
  INT16       Threshold;
  UINT8       Enabled;
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  if (pAlarmThreshold == NULL && pAlarmEnabled == NULL) {
    NVDIMM_DBG ("Both output pointers are NULL");
    return EFI_INVALID_PARAMETER;
  }
  // The diagnostics ask without a command status: every write below is skipped then.
  if (!IsAlarmSensorType (SensorType)) {
    if (pCommandStatus != NULL) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);
    }
    return EFI_INVALID_PARAMETER;
  }

  pDimm = FindDriverDimm (DimmID);
  if (pDimm == NULL) {
    if (pCommandStatus != NULL) {
      SetObjStatus (pCommandStatus, DimmID, NULL, 0, NVM_ERR_DIMM_NOT_FOUND, OBJECT_TYPE_DIMM);
    }
    return EFI_INVALID_PARAMETER;
  }

  pPayload   = NULL;
  ReturnCode = FwCmdGetAlarmThresholds (pDimm, &pPayload);
  if (EFI_ERROR (ReturnCode) || pPayload == NULL) {
    NVDIMM_DBG ("Failed to get the alarm thresholds of DIMM 0x%x (RC = 0x%x)", pDimm->DeviceHandle, ReturnCode);
    if (pCommandStatus != NULL) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    }
    ReleasePool (pPayload);
    return EFI_DEVICE_ERROR;
  }

  Enable = ReadU16Unaligned (pPayload + ALARM_ENABLE_OFFSET);
  switch (SensorType) {
    case SENSOR_TYPE_MEDIA_TEMPERATURE:
      Threshold = TemperatureAt (pPayload, ALARM_MEDIA_TEMPERATURE_OFFSET);
      Enabled   = (Enable & ALARM_ENABLE_MEDIA_TEMPERATURE) != 0;
      break;
    case SENSOR_TYPE_CONTROLLER_TEMPERATURE:
      Threshold = TemperatureAt (pPayload, ALARM_CONTROLLER_TEMPERATURE_OFFSET);
      Enabled   = (Enable & ALARM_ENABLE_CONTROLLER_TEMPERATURE) != 0;
      break;
    default:
      Threshold = pPayload[ALARM_PERCENTAGE_OFFSET];
      Enabled   = (Enable & ALARM_ENABLE_PERCENTAGE) != 0;
      break;
  }
  if (pAlarmThreshold != NULL) {
    *pAlarmThreshold = Threshold;
  }
  if (pAlarmEnabled != NULL) {
    *pAlarmEnabled = Enabled;
  }
  ReleasePool (pPayload);
  return EFI_SUCCESS;
}

/**
  Applies one sensor's change to a module's alarm-thresholds record.

  @param[in,out] pThresholds  The 128-byte record as read.
  @param[in]     pLimits      The device-characteristics answer (types 1, 2).

  @retval NVM_SUCCESS  The record holds the change.
  @retval others       The range status of a threshold out of range; the
                       record is unchanged.
**/
static NVM_STATUS
ChangeAlarmThreshold (
  IN OUT UINT8        *pThresholds,
  IN     const UINT8  *pLimits OPTIONAL,
  IN     UINT8        SensorType,
  IN     INT16        AlarmThreshold,
  IN     UINT8        AlarmEnabled
  )
{
  UINT16      Enable;
  UINT16      EnableBit;
  UINT32      ThresholdOffset;
  INT16       Limit;
  NVM_STATUS  RangeStatus;

  Enable = ReadU16Unaligned (pThresholds + ALARM_ENABLE_OFFSET);
  if (SensorType == SENSOR_TYPE_PERCENTAGE_REMAINING) {
    EnableBit = ALARM_ENABLE_PERCENTAGE;
    if (AlarmThreshold != ALARM_THRESHOLD_UNCHANGED) {
      if (AlarmThreshold < PERCENTAGE_THRESHOLD_MIN || AlarmThreshold > PERCENTAGE_THRESHOLD_MAX) {
        return NVM_ERR_CAPACITY_OUT_OF_RANGE;
      }
      pThresholds[ALARM_PERCENTAGE_OFFSET] = (UINT8)AlarmThreshold;
      Enable |= EnableBit;
    }
  } else {
    if (SensorType == SENSOR_TYPE_CONTROLLER_TEMPERATURE) {
      EnableBit       = ALARM_ENABLE_CONTROLLER_TEMPERATURE;
      ThresholdOffset = ALARM_CONTROLLER_TEMPERATURE_OFFSET;
      Limit           = TemperatureAt (pLimits, CHAR_CONTROLLER_SHUTDOWN);
      RangeStatus     = NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE;
    } else {
      EnableBit       = ALARM_ENABLE_MEDIA_TEMPERATURE;
      ThresholdOffset = ALARM_MEDIA_TEMPERATURE_OFFSET;
      Limit           = TemperatureAt (pLimits, CHAR_MEDIA_SHUTDOWN);
      RangeStatus     = NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE;
    }
    if (AlarmThreshold != ALARM_THRESHOLD_UNCHANGED) {
      if (AlarmThreshold < 0 || AlarmThreshold > Limit) {
        return RangeStatus;
      }
      WriteU16Bytes (pThresholds + ThresholdOffset, EncodeFwTemperature (AlarmThreshold));
      Enable |= EnableBit;
    }
  }
  if (AlarmEnabled != ALARM_ENABLED_UNCHANGED) {
    Enable = (UINT16)((Enable & ~EnableBit) | ((AlarmEnabled & BIT0) != 0 ? EnableBit : 0));
  }
  WriteU16Bytes (pThresholds + ALARM_ENABLE_OFFSET, Enable);
  return NVM_SUCCESS;
}

EFI_STATUS
EFIAPI
SetAlarmThresholds (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    SensorType,
  IN  INT16                    AlarmThreshold,
  IN  UINT8                    AlarmEnabled,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT32      Index;
  UINT8       *pThresholds;
  UINT8       *pCharacteristics;
  NVM_STATUS  ChangeStatus;
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus is NULL");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Operation is not supported on a system with mixed SKUs");
    return ReturnCode;
  }
  if (!IsAlarmSensorType (SensorType)) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_SENSOR);
    return EFI_INVALID_PARAMETER;
  }
  if (AlarmEnabled != 0 && AlarmEnabled != 1 && AlarmEnabled != ALARM_ENABLED_UNCHANGED) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_ALARM_ENABLED_VALUE);
    return EFI_INVALID_PARAMETER;
  }

  DimmsNum   = 0;
  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0,
                                  REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_FUNCTIONAL, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE | "
                        "REQUIRE_KOLVMS_FUNCTIONAL, pDimms, &DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }
  if (AlarmThreshold == ALARM_THRESHOLD_UNCHANGED && AlarmEnabled == ALARM_ENABLED_UNCHANGED) {
    NVDIMM_DBG ("Nothing to change");
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < DimmsNum; Index++) {
    pThresholds      = NULL;
    pCharacteristics = NULL;

    ReturnCode = FwCmdGetAlarmThresholds (pDimms[Index], &pThresholds);
    if (EFI_ERROR (ReturnCode) || pThresholds == NULL) {
      NVDIMM_DBG ("Failed to get the alarm thresholds of DIMM 0x%x (RC = 0x%x)", pDimms[Index]->DeviceHandle,
                  ReturnCode);
      ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
      ReleasePool (pThresholds);
      ReturnCode = EFI_DEVICE_ERROR;
      break;
    }

    if (SensorType != SENSOR_TYPE_PERCENTAGE_REMAINING) {
      ReturnCode = FwCmdDeviceCharacteristics (pDimms[Index], &pCharacteristics);
      if (EFI_ERROR (ReturnCode) || pCharacteristics == NULL) {
        NVDIMM_DBG ("Failed to get the device characteristics of DIMM 0x%x (RC = 0x%x)",
                    pDimms[Index]->DeviceHandle, ReturnCode);
        ReleasePool (pThresholds);
        ReleasePool (pCharacteristics);
        if (!EFI_ERROR (ReturnCode)) {
          ReturnCode = EFI_DEVICE_ERROR;
        }
        break;
      }
    }

    ChangeStatus = ChangeAlarmThreshold (pThresholds,
                                         pCharacteristics == NULL ? NULL : pCharacteristics + CHAR_RECORD_ANSWER,
                                         SensorType, AlarmThreshold, AlarmEnabled);
    ReleasePool (pCharacteristics);
    if (ChangeStatus != NVM_SUCCESS) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], ChangeStatus);
      ReleasePool (pThresholds);
      ReturnCode = EFI_INVALID_PARAMETER;
      break;
    }

    ReturnCode = FwCmdSetAlarmThresholds (pDimms[Index], pThresholds);
    ReleasePool (pThresholds);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to set the alarm thresholds of DIMM 0x%x (RC = 0x%x)", pDimms[Index]->DeviceHandle,
                  ReturnCode);
      SetDimmObjStatus (pCommandStatus, pDimms[Index],
                        ReturnCode == EFI_SECURITY_VIOLATION ? NVM_ERR_INVALID_SECURITY_STATE : NVM_ERR_COMMAND_FAILED);
    } else {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_SUCCESS);
    }
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetSmartAndHealth (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  OUT SMART_AND_HEALTH_INFO    *pSmartAndHealthInfo
  )
{
  DIMM        *pDimm;
  UINT8       *pSmart;
  UINT8       *pCharacteristics;
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  pDimm = FindDriverDimm (DimmID);
  if (pDimm == NULL || pSmartAndHealthInfo == NULL) {
    NVDIMM_DBG ("Unknown DIMM 0x%x or NULL record", DimmID);
    return EFI_INVALID_PARAMETER;
  }
  if (!IsDimmManageable (pDimm)) {
    return EFI_NOT_READY;
  }

  pSmart           = NULL;
  pCharacteristics = NULL;
  ReturnCode       = FwCmdGetSmartAndHealth (pDimm, &pSmart);
  if (!EFI_ERROR (ReturnCode) && pSmart == NULL) {
    ReturnCode = EFI_DEVICE_ERROR;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("FwCmdGetSmartAndHealth failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
    goto Finish;
  }
  ReturnCode = FwCmdDeviceCharacteristics (pDimm, &pCharacteristics);
  if (!EFI_ERROR (ReturnCode) && pCharacteristics == NULL) {
    ReturnCode = EFI_DEVICE_ERROR;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("FwCmdDeviceCharacteristics failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
    goto Finish;
  }

  ConvertSmartAndHealthPayload (pSmart, pCharacteristics + CHAR_RECORD_ANSWER, pSmartAndHealthInfo);
  ReturnCode = FwCmdGetErrorCount (pDimm, &pSmartAndHealthInfo->MediaErrorCount,
                                   &pSmartAndHealthInfo->ThermalErrorCount);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("FwCmdGetErrorCount failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
  }

Finish:
  ReleasePool (pSmart);
  ReleasePool (pCharacteristics);
  return ReturnCode;
}
