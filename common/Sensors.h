/** @file
  The ten sensors of a module: the sensor table, its key names, units and
  state texts, and the health state derived from the health-status bits.
**/

#ifndef COMMON_SENSORS_H_
#define COMMON_SENSORS_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>

//
// Sensor types; a sensor's type is its index in the sensor table.
//
#define SENSOR_TYPE_HEALTH                          0
#define SENSOR_TYPE_MEDIA_TEMPERATURE               1
#define SENSOR_TYPE_CONTROLLER_TEMPERATURE          2
#define SENSOR_TYPE_PERCENTAGE_REMAINING            3
#define SENSOR_TYPE_LATCHED_DIRTY_SHUTDOWN_COUNT    4
#define SENSOR_TYPE_POWER_ON_TIME                   5
#define SENSOR_TYPE_UP_TIME                         6
#define SENSOR_TYPE_POWER_CYCLES                    7
#define SENSOR_TYPE_FW_ERROR_COUNT                  8
#define SENSOR_TYPE_UNLATCHED_DIRTY_SHUTDOWN_COUNT  9
/// Entries of a sensor table.
#define SENSOR_TYPE_COUNT                           10

//
// Alarm enabled states of a sensor.
//
#define SENSOR_ALARM_DISABLED        0
#define SENSOR_ALARM_ENABLED         1
#define SENSOR_ALARM_NOT_APPLICABLE  2

//
// Health states of a module.
//
#define HEALTH_UNKNOWN          0
#define HEALTH_HEALTHY          1
#define HEALTH_NON_CRITICAL     2
#define HEALTH_CRITICAL         3
#define HEALTH_FATAL            4
#define HEALTH_UNMANAGEABLE     5
#define HEALTH_NON_FUNCTIONAL   6

/**
  One sensor of a module. Temperatures and thresholds are whole degrees
  Celsius, stored sign-extended, so a value reads back as signed 64-bit.
**/
typedef struct {
  /// One of the SENSOR_TYPE_ values.
  UINT8   Type;
  /// Always 0.
  UINT8   State;
  /// One of the SENSOR_ALARM_ values.
  UINT8   AlarmEnabled;
  UINT64  CurrentValue;
  /// Low byte of the threshold-capability word: the thresholds that can be set.
  UINT8   SettableThresholds;
  /// High byte of the threshold-capability word: the thresholds the sensor has.
  UINT8   SupportedThresholds;
  /// Sensors 1 to 3.
  UINT64  AlarmThreshold;
  /// Sensors 1 and 2, as are the three that follow.
  UINT64  ThrottlingStopThreshold;
  UINT64  ThrottlingStartThreshold;
  UINT64  ShutdownThreshold;
  UINT64  MaxTemperature;
} SENSOR_INFO;

static_assert (OFFSET_OF (SENSOR_INFO, CurrentValue) == 8, "current value at 8");
static_assert (OFFSET_OF (SENSOR_INFO, SettableThresholds) == 16, "threshold-capability word at 16");
static_assert (OFFSET_OF (SENSOR_INFO, AlarmThreshold) == 24, "alarm threshold at 24");
static_assert (OFFSET_OF (SENSOR_INFO, MaxTemperature) == 56, "maximum temperature at 56");
static_assert (sizeof (SENSOR_INFO) == 64, "one sensor in 64 bytes");

/**
  Reads a module's ten sensors. The table is first reset: each entry gets its
  type, alarm enabled state SENSOR_ALARM_NOT_APPLICABLE and, for sensors 1 to
  3, its threshold capabilities. Then the SMART-and-health read fills the
  values and the alarm-threshold reads the alarms of sensors 1, 2 and 3.

  @param[in]  pNvmDimmConfigProtocol  The configuration protocol.
  @param[in]  DimmID                  The module.
  @param[out] DimmSensorsSet          The table.

  @retval EFI_SUCCESS            All ten read.
  @retval EFI_INVALID_PARAMETER  pNvmDimmConfigProtocol or the table is NULL.
  @retval others                 The SMART-and-health read failed (the table
                                 holds only its reset values), or an
                                 alarm-threshold read failed (the entries
                                 filled before it keep their values).
**/
EFI_STATUS
GetSensorsInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  UINT16                   DimmID,
  OUT SENSOR_INFO              DimmSensorsSet[SENSOR_TYPE_COUNT]
  );

/**
  The health state of the health-status bits: bit 2 HEALTH_FATAL, else bit 1
  HEALTH_CRITICAL, else bit 0 HEALTH_NON_CRITICAL; no bit HEALTH_HEALTHY;
  only other bits HEALTH_UNKNOWN. A NULL pHealthState is ignored.
**/
VOID
ConvertHealthBitmask (
  IN  UINT8  HealthMask,
  OUT UINT8  *pHealthState
  );

/**
  The text of a health state: "Healthy", "Noncritical failure", "Critical
  failure", "Fatal failure", "Unmanageable", "Non-functional"; any other
  value "Unknown".

  @param[in] HiiHandle    String-package handle.
  @param[in] HealthState  One of the HEALTH_ values.

  @retval NULL    Out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
HealthToString (
  IN EFI_HANDLE  HiiHandle,
  IN UINT8       HealthState
  );

/// A constant text of an alarm enabled state: "0", "1", "N/A", other "Unknown".
const CHAR16 *
SensorEnabledStateToString (
  IN UINT8  EnabledState
  );

/// The constant key name of a sensor type; "Unknown" for any other type.
const CHAR16 *
SensorTypeToString (
  IN UINT8  SensorType
  );

/// The constant unit of a sensor type: "C", "%", "s", or the empty text.
const CHAR16 *
SensorValueUnitsToString (
  IN UINT8  SensorType
  );

#endif // COMMON_SENSORS_H_
