/** @file
  The sensor table of a module and the texts of its entries.
**/

#include <common/Sensors.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/UiStrings.h>

// The calls go through the protocol's table, which the driver defines (its
// operations take the module core's records).
#include <driver/NvmDimmConfig.h>

namespace {

// What each sensor type is called and in which unit it counts.
struct SENSOR_DESCRIPTION {
  const CHAR16  *pKeyName;
  const CHAR16  *pUnit;
};

constexpr SENSOR_DESCRIPTION  kSensors[SENSOR_TYPE_COUNT] = {
  { u"Health",                      u""  },
  { u"MediaTemperature",            u"C" },
  { u"ControllerTemperature",       u"C" },
  { u"PercentageRemaining",         u"%" },
  { u"LatchedDirtyShutdownCount",   u""  },
  { u"PowerOnTime",                 u"s" },
  { u"UpTime",                      u"s" },
  { u"PowerCycles",                 u""  },
  { u"FwErrorCount",                u""  },
  { u"UnlatchedDirtyShutdownCount", u""  },
};

}  // namespace

// Negative degrees stay negative when the value is read back as signed.
static UINT64
SignExtend (
  IN INT64  Value
  )
{
  return static_cast<UINT64>(Value);
}

EFI_STATUS
GetSensorsInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  UINT16                   DimmID,
  OUT SENSOR_INFO              DimmSensorsSet[SENSOR_TYPE_COUNT]
  )
{
  static const UINT8     kAlarmSensors[] = {
    SENSOR_TYPE_MEDIA_TEMPERATURE, SENSOR_TYPE_CONTROLLER_TEMPERATURE, SENSOR_TYPE_PERCENTAGE_REMAINING
  };
  EFI_STATUS             ReturnCode;
  SMART_AND_HEALTH_INFO  Health;
  SENSOR_INFO            *pSensor;
  UINT8                  Type;
  UINT8                  HealthState;
  INT16                  AlarmThreshold;
  UINT8                  AlarmEnabled;
  UINTN                  Index;

  if (pNvmDimmConfigProtocol == NULL || DimmSensorsSet == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (DimmSensorsSet, sizeof (SENSOR_INFO) * SENSOR_TYPE_COUNT);
  for (Type = 0; Type < SENSOR_TYPE_COUNT; Type++) {
    DimmSensorsSet[Type].Type         = Type;
    DimmSensorsSet[Type].AlarmEnabled = SENSOR_ALARM_NOT_APPLICABLE;
  }
  DimmSensorsSet[SENSOR_TYPE_MEDIA_TEMPERATURE].SettableThresholds       = 0x01;
  DimmSensorsSet[SENSOR_TYPE_MEDIA_TEMPERATURE].SupportedThresholds      = 0x0F;
  DimmSensorsSet[SENSOR_TYPE_CONTROLLER_TEMPERATURE].SettableThresholds  = 0x01;
  DimmSensorsSet[SENSOR_TYPE_CONTROLLER_TEMPERATURE].SupportedThresholds = 0x09;
  DimmSensorsSet[SENSOR_TYPE_PERCENTAGE_REMAINING].SettableThresholds    = 0x01;
  DimmSensorsSet[SENSOR_TYPE_PERCENTAGE_REMAINING].SupportedThresholds   = 0x01;

  ZeroBytes (&Health, sizeof (Health));
  ReturnCode = pNvmDimmConfigProtocol->GetSmartAndHealth (pNvmDimmConfigProtocol, DimmID, &Health);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  ConvertHealthBitmask (Health.HealthStatus, &HealthState);
  DimmSensorsSet[SENSOR_TYPE_HEALTH].CurrentValue                           = HealthState;
  DimmSensorsSet[SENSOR_TYPE_MEDIA_TEMPERATURE].CurrentValue                = SignExtend (Health.MediaTemperature);
  DimmSensorsSet[SENSOR_TYPE_CONTROLLER_TEMPERATURE].CurrentValue           = SignExtend (Health.ControllerTemperature);
  DimmSensorsSet[SENSOR_TYPE_PERCENTAGE_REMAINING].CurrentValue             = Health.PercentageRemaining;
  DimmSensorsSet[SENSOR_TYPE_LATCHED_DIRTY_SHUTDOWN_COUNT].CurrentValue     = Health.LatchedDirtyShutdownCount;
  DimmSensorsSet[SENSOR_TYPE_POWER_ON_TIME].CurrentValue                    = Health.PowerOnTime;
  DimmSensorsSet[SENSOR_TYPE_UP_TIME].CurrentValue                          = Health.UpTime;
  DimmSensorsSet[SENSOR_TYPE_POWER_CYCLES].CurrentValue                     = Health.PowerCycles;
  DimmSensorsSet[SENSOR_TYPE_FW_ERROR_COUNT].CurrentValue                   =
    (UINT64)Health.MediaErrorCount + Health.ThermalErrorCount;
  DimmSensorsSet[SENSOR_TYPE_UNLATCHED_DIRTY_SHUTDOWN_COUNT].CurrentValue   = Health.UnlatchedDirtyShutdownCount;

  pSensor                           = &DimmSensorsSet[SENSOR_TYPE_MEDIA_TEMPERATURE];
  pSensor->ThrottlingStopThreshold  = SignExtend (Health.MediaThrottlingStopThreshold);
  pSensor->ThrottlingStartThreshold = SignExtend (Health.MediaThrottlingStartThreshold);
  pSensor->ShutdownThreshold        = SignExtend (Health.MediaShutdownThreshold);
  pSensor->MaxTemperature           = SignExtend (Health.MaxMediaTemperature);

  pSensor                           = &DimmSensorsSet[SENSOR_TYPE_CONTROLLER_TEMPERATURE];
  pSensor->ThrottlingStopThreshold  = SignExtend (Health.ControllerThrottlingStopThreshold);
  pSensor->ThrottlingStartThreshold = SignExtend (Health.ControllerThrottlingStartThreshold);
  pSensor->ShutdownThreshold        = SignExtend (Health.ControllerShutdownThreshold);
  pSensor->MaxTemperature           = SignExtend (Health.MaxControllerTemperature);

  for (Index = 0; Index < ARRAY_SIZE (kAlarmSensors); Index++) {
    AlarmThreshold = 0;
    AlarmEnabled   = SENSOR_ALARM_NOT_APPLICABLE;
    ReturnCode     = pNvmDimmConfigProtocol->GetAlarmThresholds (pNvmDimmConfigProtocol, DimmID, kAlarmSensors[Index],
                                                                 &AlarmThreshold, &AlarmEnabled, NULL);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }

    pSensor                 = &DimmSensorsSet[kAlarmSensors[Index]];
    pSensor->AlarmThreshold = SignExtend (AlarmThreshold);
    pSensor->AlarmEnabled   = AlarmEnabled;
  }

  return EFI_SUCCESS;
}

VOID
ConvertHealthBitmask (
  IN  UINT8  HealthMask,
  OUT UINT8  *pHealthState
  )
{
  if (pHealthState == NULL) {
    return;
  }

  if ((HealthMask & 0x4) != 0) {
    *pHealthState = HEALTH_FATAL;
  } else if ((HealthMask & 0x2) != 0) {
    *pHealthState = HEALTH_CRITICAL;
  } else if ((HealthMask & 0x1) != 0) {
    *pHealthState = HEALTH_NON_CRITICAL;
  } else if (HealthMask == 0) {
    *pHealthState = HEALTH_HEALTHY;
  } else {
    *pHealthState = HEALTH_UNKNOWN;
  }
}

CHAR16 *
HealthToString (
  IN EFI_HANDLE  HiiHandle,
  IN UINT8       HealthState
  )
{
  UINT16  StringId;

  switch (HealthState) {
    case HEALTH_HEALTHY:
      StringId = STR_HEALTH_HEALTHY;
      break;
    case HEALTH_NON_CRITICAL:
      StringId = STR_HEALTH_NONCRITICAL;
      break;
    case HEALTH_CRITICAL:
      StringId = STR_HEALTH_CRITICAL;
      break;
    case HEALTH_FATAL:
      StringId = STR_HEALTH_FATAL;
      break;
    case HEALTH_UNMANAGEABLE:
      StringId = STR_HEALTH_UNMANAGEABLE;
      break;
    case HEALTH_NON_FUNCTIONAL:
      StringId = STR_HEALTH_NON_FUNCTIONAL;
      break;
    default:
      StringId = STR_UNKNOWN;
      break;
  }

  return GetHiiString (HiiHandle, StringId, NULL);
}

const CHAR16 *
SensorEnabledStateToString (
  IN UINT8  EnabledState
  )
{
  switch (EnabledState) {
    case SENSOR_ALARM_DISABLED:
      return u"0";
    case SENSOR_ALARM_ENABLED:
      return u"1";
    case SENSOR_ALARM_NOT_APPLICABLE:
      return u"N/A";
    default:
      return u"Unknown";
  }
}

const CHAR16 *
SensorTypeToString (
  IN UINT8  SensorType
  )
{
  // The type may come from outside; only a known one indexes the table.
  if (SensorType >= SENSOR_TYPE_COUNT) {
    return u"Unknown";
  }

  return kSensors[SensorType].pKeyName;
}

const CHAR16 *
SensorValueUnitsToString (
  IN UINT8  SensorType
  )
{
  if (SensorType >= SENSOR_TYPE_COUNT) {
    return u"";
  }

  return kSensors[SensorType].pUnit;
}
