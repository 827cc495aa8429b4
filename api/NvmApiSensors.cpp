/*
 * Exposes a module's sensors as fixed-layout records and lets a caller set a sensor's alarm. Each
 * export checks its pointers, starts the library and turns the UID into a module id before it
 * talks to gNvmDimmConfigProtocol. The two readers fetch the whole sensor table onto the stack,
 * even when one entry is wanted, and pass entries through ConvertSensor. The setter bypasses the
 * table and hands the threshold and enable state straight to the driver.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <common/CommandStatus.h>
#include <common/Sensors.h>
#include <driver/NvmDimmConfig.h>
#include <Library/MemoryAllocationLib.h>

//
// Unit codes of the sensor records (the DMTF base units).
//
#define SENSOR_UNIT_COUNT    1
#define SENSOR_UNIT_CELSIUS  2
#define SENSOR_UNIT_SECONDS  21
#define SENSOR_UNIT_CYCLES   39
#define SENSOR_UNIT_PERCENT  65

static UINT32
SensorUnit (
  IN UINT8  Type
  )
{
  switch (Type) {
    case SENSOR_TYPE_MEDIA_TEMPERATURE:
    case SENSOR_TYPE_CONTROLLER_TEMPERATURE:
      return SENSOR_UNIT_CELSIUS;
    case SENSOR_TYPE_PERCENTAGE_REMAINING:
      return SENSOR_UNIT_PERCENT;
    case SENSOR_TYPE_POWER_ON_TIME:
    case SENSOR_TYPE_UP_TIME:
      return SENSOR_UNIT_SECONDS;
    case SENSOR_TYPE_POWER_CYCLES:
      return SENSOR_UNIT_CYCLES;
    // Health, both dirty shutdown counts and the firmware error count land here, as does any type
    // the switch does not list.
    default:
      return SENSOR_UNIT_COUNT;
  }
}

// Isolates one bit as 0 or 1: for Byte 0x0A, Number 1 gives 1 and Number 2 gives 0.
static UINT8
Bit (
  IN UINT8  Byte,
  IN UINT8  Number
  )
{
  return (UINT8)((Byte >> Number) & 1);
}

// One entry of the sensor table as the caller's record; the gaps stay as they were.
static VOID
ConvertSensor (
  IN  const SENSOR_INFO  *pInfo,
  OUT NVM_SENSOR         *pSensor
  )
{
  pSensor->type                       = pInfo->Type;
  pSensor->units                      = SensorUnit (pInfo->Type);
  pSensor->current_state              = pInfo->State;
  pSensor->reading                    = pInfo->CurrentValue;
  pSensor->alarm_enabled              = pInfo->AlarmEnabled;
  pSensor->throttling_start_threshold = pInfo->ThrottlingStartThreshold;
  pSensor->throttling_stop_threshold  = pInfo->ThrottlingStopThreshold;
  pSensor->shutdown_threshold         = pInfo->ShutdownThreshold;
  pSensor->alarm_threshold            = pInfo->AlarmThreshold;
  pSensor->settable_bit1              = Bit (pInfo->SettableThresholds, 1);
  pSensor->settable_bit2              = Bit (pInfo->SettableThresholds, 2);
  pSensor->supported_bit1             = Bit (pInfo->SupportedThresholds, 1);
  pSensor->supported_bit2             = Bit (pInfo->SupportedThresholds, 2);
  // Unlike the other gaps, this byte and reserved_94 are promised to callers as 0, so they must be
  // written.
  pSensor->reserved_92                = 0;
  pSensor->settable_bit3              = Bit (pInfo->SettableThresholds, 3);
  pSensor->reserved_94                = 0;
  pSensor->supported_bit3             = Bit (pInfo->SupportedThresholds, 3);
  // The record carries the alarm-threshold bit twice; both bytes must come from the same source
  // bit.
  pSensor->settable_bit0[0]           = Bit (pInfo->SettableThresholds, 0);
  pSensor->settable_bit0[1]           = Bit (pInfo->SettableThresholds, 0);
  pSensor->supported_bit0[0]          = Bit (pInfo->SupportedThresholds, 0);
  pSensor->supported_bit0[1]          = Bit (pInfo->SupportedThresholds, 0);
}

NVM_API int
nvm_get_sensors (
  const char  *pUid,
  NVM_SENSOR  *pSensors,
  int32_t     Count
  )
{
  UINT16       DimmId;
  SENSOR_INFO  Table[SENSOR_TYPE_COUNT];
  INT32        Index;

  if (pUid == NULL || pSensors == NULL || Count < 0) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  if (EFI_ERROR (GetSensorsInfo (&gNvmDimmConfigProtocol, DimmId, Table))) {
    return NVM_RC_UNKNOWN;
  }
  // The caller's array holds Count records, which may be fewer than ten.
  for (Index = 0; Index < SENSOR_TYPE_COUNT && Index < Count; Index++) {
    // With Count 3 only entries 0 to 2 are converted; with Count 12 the last two records stay
    // untouched; Count 0 succeeds and writes nothing.
    ConvertSensor (&Table[Index], &pSensors[Index]);
  }
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_get_sensor (
  const char  *pUid,
  int32_t     Type,
  NVM_SENSOR  *pSensor
  )
{
  UINT16       DimmId;
  SENSOR_INFO  Table[SENSOR_TYPE_COUNT];

  if (pUid == NULL || pSensor == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  if (EFI_ERROR (GetSensorsInfo (&gNvmDimmConfigProtocol, DimmId, Table))) {
    return NVM_RC_COMMAND_FAILED;
  }
  // Tested after the lookup and the read, so an unknown UID is reported ahead of a bad type. It
  // must stay before the conversion, because Type is the table index.
  if (Type < 0 || Type >= SENSOR_TYPE_COUNT) {
    return NVM_RC_COMMAND_FAILED;
  }
  ConvertSensor (&Table[Type], pSensor);
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_set_sensor_settings (
  const char           *pUid,
  uint8_t              SensorType,
  NVM_SENSOR_SETTINGS  *pSettings
  )
{
  UINT16          DimmId;
  COMMAND_STATUS  *pCommandStatus;
  EFI_STATUS      Status;

  if (pUid == NULL || pSettings == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  // Both macros can leave the function, so they stand before the command status is created; a
  // later exit would skip its release.
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_RC_COMMAND_FAILED;
  }
  Status = gNvmDimmConfigProtocol.SetAlarmThresholds (&gNvmDimmConfigProtocol, &DimmId, 1, SensorType,
                                                      pSettings->alarm_threshold, pSettings->alarm_enabled,
                                                      pCommandStatus);
  // Released whether or not the setting worked; its details are dropped and only Status decides
  // the result.
  FreeCommandStatus (&pCommandStatus);
  return EFI_ERROR (Status) ? NVM_RC_COMMAND_FAILED : NVM_RC_SUCCESS;
}
