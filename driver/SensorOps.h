/** @file
  The configuration protocol's sensor operations: one alarm threshold of a
  module with its enable bit, the change of a threshold and enable bit on a
  list of modules, and the module's SMART and health data gathered into one
  record. Every temperature the modules report or accept is a firmware
  temperature word (DecodeFwTemperature, EncodeFwTemperature); these
  operations speak whole degrees Celsius.

  The three operations ignore their protocol pointer: the module information
  record, the quick diagnostic and the firmware diagnostic call them
  directly as functions.
**/

#ifndef DRIVER_SENSOR_OPS_H_
#define DRIVER_SENSOR_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>

/// The AlarmThreshold of SetAlarmThresholds that leaves the threshold as it is.
#define ALARM_THRESHOLD_UNCHANGED  0x7FFF

/// The AlarmEnabled of SetAlarmThresholds that leaves the enable bit as it is.
#define ALARM_ENABLED_UNCHANGED    0xFF

/**
  Slot 23. Reads one alarm threshold of a module and its enable bit.

  @param[in]  pThis            Not used.
  @param[in]  DimmID           The module.
  @param[in]  SensorType       1 media temperature, 2 controller temperature,
                               3 percentage remaining.
  @param[out] pAlarmThreshold  Receives degrees (types 1, 2) or percent
                               (type 3), or NULL.
  @param[out] pAlarmEnabled    Receives 0 or 1, or NULL.
  @param[out] pCommandStatus   Receives the failures, or NULL; nothing is
                               written on success.

  @retval EFI_SUCCESS            The given outputs hold the values.
  @retval EFI_INVALID_PARAMETER  Both outputs NULL (nothing recorded);
                                 another sensor type (reset to
                                 NVM_ERR_COMMAND_NOT_RUN); an unknown module
                                 (NVM_ERR_DIMM_NOT_FOUND for the object of id
                                 DimmID).
  @retval EFI_DEVICE_ERROR       The module's read failed (reset to
                                 NVM_ERR_COMMAND_FAILED); the outputs are
                                 unchanged.
**/
EFI_STATUS
EFIAPI
GetAlarmThresholds (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  IN  UINT8                    SensorType,
  OUT INT16                    *pAlarmThreshold OPTIONAL,
  OUT UINT8                    *pAlarmEnabled OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus OPTIONAL
  );

/**
  Slot 24. Changes the threshold and/or the enable bit of one sensor on the
  target modules, module by module: read the thresholds (and, for the
  temperatures, the module's shutdown limits), change them, write the whole
  record back. Giving a threshold switches its alarm on unless AlarmEnabled
  says otherwise. A temperature must lie between 0 and the module's shutdown
  limit, a percentage between 1 and 99.

  @param[in]  pThis           Not used.
  @param[in]  pDimmIds        Module ids; NULL with DimmIdsCount 0 for every
                              manageable functional module.
  @param[in]  DimmIdsCount    At most MAX_DIMMS.
  @param[in]  SensorType      1, 2 or 3 as for GetAlarmThresholds.
  @param[in]  AlarmThreshold  Degrees or percent; ALARM_THRESHOLD_UNCHANGED.
  @param[in]  AlarmEnabled    0, 1 or ALARM_ENABLED_UNCHANGED.
  @param[out] pCommandStatus  Receives a status per module handled.

  @retval EFI_SUCCESS            The last module's write succeeded.
  @retval EFI_INVALID_PARAMETER  pCommandStatus is NULL; another sensor type
                                 (general status NVM_ERR_INVALID_SENSOR); an
                                 AlarmEnabled other than 0, 1, 0xFF
                                 (NVM_ERR_INVALID_ALARM_ENABLED_VALUE);
                                 nothing to change; a threshold out of range
                                 (the module's object status 71, 72 or 73;
                                 the modules after it are not handled).
  @retval EFI_UNSUPPORTED        The modules' SKUs are mixed (BlockMixedSku).
  @retval EFI_DEVICE_ERROR       A module's thresholds could not be read
                                 (general status NVM_ERR_COMMAND_FAILED); the
                                 modules after it are not handled.
  @retval others                 VerifyTargetDimms refused the targets, a
                                 module's limits could not be read (no status,
                                 the loop stops), or the last module's write
                                 failed (object status 37 for
                                 EFI_SECURITY_VIOLATION, else 3).
  Modules handled before a stop keep their new settings.
**/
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
  );

/**
  Slot 25. Reads a module's SMART and health data, its temperature limits
  and its error-log counts (commands 0x08:0x00, 0x01:0x01, then the four
  error-log info requests). Sets no command status.

  @param[in]  pThis                Not used.
  @param[in]  DimmID               The module.
  @param[out] pSmartAndHealthInfo  Filled (ConvertSmartAndHealthPayload, then
                                   the error counts).

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pSmartAndHealthInfo is NULL or the module is
                                 unknown.
  @retval EFI_NOT_READY          The module is not manageable.
  @retval others                 The SMART or characteristics read failed
                                 (the record is unchanged), or the error
                                 counts could not be read (every other field
                                 is filled).
**/
EFI_STATUS
EFIAPI
GetSmartAndHealth (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  OUT SMART_AND_HEALTH_INFO    *pSmartAndHealthInfo
  );

/**
  Zeroes the record and fills it from a SMART-and-health answer and a
  device-characteristics answer (128 bytes each, the characteristics
  without the two FIS version bytes). Temperatures are decoded to whole
  degrees; the health-status reason counts only when the answer marks it
  valid; the AIT DRAM state reads as enabled when the answer does not
  qualify it and the module is at most non-critical. The error counts stay 0.

  @param[in]  pSmartPayload    The 0x08:0x00 answer.
  @param[in]  pCharacteristics The 0x01:0x01 answer.
  @param[out] pInfo            The record.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument; the record is unchanged.
**/
EFI_STATUS
ConvertSmartAndHealthPayload (
  IN  const UINT8            *pSmartPayload,
  IN  const UINT8            *pCharacteristics,
  OUT SMART_AND_HEALTH_INFO  *pInfo
  );

#endif // DRIVER_SENSOR_OPS_H_
