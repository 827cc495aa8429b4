/** @file
  The public interface of libdimcfg: the exported nvm_ functions and the
  records they fill. Plain C, also usable from C++. Records are byte layouts
  that cross the library boundary: packed, little-endian, their sizes and
  offsets fixed; the gaps between fields are reserved and never written.
**/

#ifndef DIMCFG_H_
#define DIMCFG_H_

#include <stddef.h>
#include <stdint.h>

// The library defines DIMCFG_EXPORT itself when it builds; callers import.
#ifndef DIMCFG_EXPORT
#if defined(_WIN32)
#define DIMCFG_EXPORT  __declspec(dllimport)
#else
#define DIMCFG_EXPORT
#endif
#endif

#if defined(__cplusplus)
#define DIMCFG_STATIC_ASSERT(Expr, Text)  static_assert (Expr, Text)
#else
#define DIMCFG_STATIC_ASSERT(Expr, Text)  _Static_assert (Expr, Text)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
  Library start, stop, locks and the configuration file
*/

/**
  Initialises the library and starts the driver binding (administrators
  only, and not under "-fast"). Later calls only drop cached module data.

  @return 0, 267 when the library cannot start, or 268 from the first call
          of a caller who is not an administrator.
**/
DIMCFG_EXPORT int nvm_init (void);

/**
  Stops the driver binding, ends the driver, writes the configuration file
  back and releases what initialisation made. Safe to call repeatedly.

  @return 0.
**/
DIMCFG_EXPORT int nvm_uninit (void);

/**
  Runs one whole command line.

  @param[in] argc  Number of entries in argv, the program name included.
  @param[in] argv  The process's narrow argument vector; only read.

  @return The process exit code: 0, 1, 20, 201, or 267 when the library
          cannot start.
**/
DIMCFG_EXPORT int nvm_run_cli (int argc, char *argv[]);

/// Waits without time limit for the named lock "nvm_api"; nothing before initialisation.
DIMCFG_EXPORT void nvm_sync_lock_api (void);

/// Releases the named lock "nvm_api"; nothing before initialisation.
DIMCFG_EXPORT void nvm_sync_unlock_api (void);

/**
  Fixes the configuration file's name (on the first call that gives one)
  and loads it unless it is loaded.

  @param[in] pFileName  The file name, or NULL for "dimcfg.ini".

  @return 0 when the configuration is loaded, 1 otherwise.
**/
DIMCFG_EXPORT int nvm_conf_file_init (const char *pFileName);

/**
  Writes the configuration back to its file, creating the per-user
  directory when needed.

  @return 0.
**/
DIMCFG_EXPORT int nvm_conf_file_flush (void);

/*
  Conventions: module identifiers, return codes, version numbers
*/

/// A module's UID across the library boundary: ASCII, NUL-terminated.
typedef char  NVM_UID[22];

/*
  Return codes: every export returns one of these in its int result.
*/
#define NVM_RC_SUCCESS                    0
/// A failed operation, in some families.
#define NVM_RC_COMMAND_FAILED             3
/// A NULL or out-of-range argument.
#define NVM_RC_INVALID_PARAMETER          5
/// The UID is unknown or the module could not be read, in some families.
#define NVM_RC_DIMM_NOT_FOUND             11
/// Loading a goal file failed.
#define NVM_RC_SECURITY_MUST_BE_DISABLED  36
/// A firmware update or examination, or dumping the goal, failed.
#define NVM_RC_FILE_OPERATION_FAILED      132
/// A module-id list or record array could not be allocated.
#define NVM_RC_NO_FREE_SPACE              175
/// No firmware error-log entry has the sequence number.
#define NVM_RC_NO_ERROR_LOG_ENTRY         201
/// The module reports no command access policy entries.
#define NVM_RC_NO_ACCESS_POLICY_ENTRIES   202
/// The module reports no command effect log entries.
#define NVM_RC_NO_EFFECT_LOG_ENTRIES      203
/// Any other failure: the library start, an unknown UID, a failed operation
/// in most families, a text that does not convert, a path above 260 bytes.
#define NVM_RC_UNKNOWN                    267
/// The first call of a caller who is not an administrator.
#define NVM_RC_INVALID_PERMISSIONS        268
/// Memory ran out.
#define NVM_RC_NO_MEMORY                  272
/// The caller's count is not the number of items there are.
#define NVM_RC_BAD_SIZE                   273

/// Room of the version texts of the records, terminator included.
#define NVM_VERSION_TEXT_SIZE  25

#pragma pack(push, 1)

/**
  A module's identity. Bytes that no field names are left as the caller
  gave them.
**/
typedef struct {
  uint8_t   reserved_0;                   ///< written 0
  uint8_t   reserved_1[3];
  uint32_t  device_handle;                ///< the module's device handle
  uint16_t  physical_id;                  ///< the module id of the exports
  uint16_t  vendor_id;                    ///< as the firmware tables store it
  uint16_t  device_id;
  uint16_t  revision_id;
  uint16_t  channel_pos;
  uint16_t  channel_id;
  uint16_t  memory_controller_id;
  uint16_t  socket_id;
  uint16_t  node_controller_id;
  uint8_t   reserved_26[2];
  uint32_t  memory_type;                  ///< 0 unknown, 1 DDR4, 2 persistent module, 3 DDR5
  uint32_t  sku;
  uint8_t   manufacturer[2];              ///< byte for byte
  uint8_t   serial_number[4];             ///< byte for byte
  uint16_t  subsystem_vendor_id;
  uint16_t  subsystem_device_id;
  uint16_t  subsystem_revision_id;
  uint8_t   manufacturing_info_valid;
  uint8_t   manufacturing_location;
  uint16_t  manufacturing_date;
  char      part_number[21];              ///< at most 20 characters
  char      fw_revision[NVM_VERSION_TEXT_SIZE];     ///< "MM.mm.hh.bbbb"
  char      fw_api_version[NVM_VERSION_TEXT_SIZE];  ///< "MM.mm"
  uint8_t   reserved_123[5];
  uint64_t  capacity;                     ///< raw capacity, bytes
  uint16_t  interface_format_codes[9];    ///< the first two are written
  uint32_t  reserved_154;                 ///< zeroed by the details record only
  uint8_t   reserved_158[34];
  uint32_t  security_state;               ///< 0 unless the security state was read
  uint32_t  manageability_state;          ///< 1 manageable
  uint16_t  controller_revision_id;
  uint8_t   master_passphrase_enabled;    ///< 0 unless the security state was read
  uint8_t   reserved_203[53];
} NVM_DEVICE_DISCOVERY;

#pragma pack(pop)

DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_DISCOVERY) == 256, "a discovery record is 256 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, device_handle) == 4, "handle at 4");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, node_controller_id) == 24, "node controller at 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, memory_type) == 28, "memory type at 28");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, manufacturer) == 36, "manufacturer at 36");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, subsystem_vendor_id) == 42, "subsystem vendor at 42");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, manufacturing_date) == 50, "manufacturing date at 50");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, part_number) == 52, "part number at 52");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, fw_revision) == 73, "firmware version at 73");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, fw_api_version) == 98, "interface version at 98");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, capacity) == 128, "capacity at 128");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, interface_format_codes) == 136, "format codes at 136");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, reserved_154) == 154, "the word behind the codes at 154");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, security_state) == 192, "security state at 192");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, controller_revision_id) == 200, "controller revision at 200");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DISCOVERY, master_passphrase_enabled) == 202, "master passphrase at 202");

/**
  Looks a module's UID up (exactly, case-sensitively) among the modules
  known at the first lookup of the process.

  @param[in]  pUid         The UID.
  @param[out] pDimmId      The module id; optional.
  @param[out] pDimmHandle  The device handle; optional.

  @return 0; the initialisation's failure; 267 when no module has the UID.
**/
DIMCFG_EXPORT int nvm_get_dimm_id (const char *pUid, uint16_t *pDimmId, uint32_t *pDimmHandle);

/*
  Module discovery, details, status and settings
*/

/**
  Counts the functional modules. The count is asked of the driver until it
  is not zero, then kept for the process.

  @return 0; the initialisation's failure; 5 when pCount is NULL; 267 when
          the count cannot be read.
**/
DIMCFG_EXPORT int nvm_get_number_of_devices (uint32_t *pCount);

#pragma pack(push, 1)

/// A module's health and state. Bytes that no field names are not written.
typedef struct {
  uint8_t   health_state;               ///< 0 unknown, 1 healthy, 2 non-critical, 3 critical, 4 fatal, 5 unmanageable, 6 non-functional
  uint8_t   is_new;
  uint8_t   is_configured;
  uint8_t   read_failed;                ///< 1 when the module could not be read
  uint8_t   package_spares_available;
  uint8_t   reserved_5[3];
  uint32_t  last_shutdown_status_details;
  uint32_t  config_status;
  uint64_t  last_shutdown_time;         ///< seconds since 1970
  uint8_t   sku_consistent;             ///< 1 while every module's SKU mode agrees
  uint8_t   sku_violation;
  uint8_t   viral_state;
  uint8_t   reserved_27;
  uint32_t  ars_status;
  uint32_t  overwrite_status;
  uint8_t   ait_dram_enabled;
  uint8_t   reserved_37[3];
  uint64_t  boot_status;                ///< the boot-status bits
  uint32_t  media_temperature_injections;
  uint32_t  poison_error_injections;
  uint32_t  unlatched_last_shutdown_status_details;
  uint8_t   thermal_throttle_loss_percent;  ///< firmware interface 2.1 and later; else 0
  uint8_t   reserved_61[67];
} NVM_DEVICE_STATUS;

/// A module's viral policy.
typedef struct {
  uint8_t  viral_policy_enable;
  uint8_t  viral_status;
} NVM_DEVICE_SETTINGS;

#pragma pack(pop)

DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_STATUS) == 128, "a status record is 128 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, last_shutdown_status_details) == 8, "details at 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, last_shutdown_time) == 16, "shutdown time at 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, sku_consistent) == 24, "SKU flag at 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, ars_status) == 28, "scrub state at 28");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, ait_dram_enabled) == 36, "AIT DRAM at 36");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, boot_status) == 40, "boot status at 40");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_STATUS, thermal_throttle_loss_percent) == 60, "throttle loss at 60");
DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_SETTINGS) == 2, "a settings record is 2 bytes");

/**
  One discovery record per module, in module-list order.

  @param[out] pDevices  Room for Count records.
  @param[in]  Count     The module count.

  @return 0; the initialisation's failure; 5 when pDevices is NULL; 3 when
          the modules cannot be counted or read; 273 when Count is not the
          module count (nothing written); 175 when memory ran out.
**/
DIMCFG_EXPORT int nvm_get_devices (NVM_DEVICE_DISCOVERY *pDevices, uint8_t Count);

/// The same as nvm_get_devices.
DIMCFG_EXPORT int nvm_get_devices_nfit (NVM_DEVICE_DISCOVERY *pDevices, uint8_t Count);

/**
  The discovery record of one module.

  @return 0; 5 when an argument is NULL (before the library starts); the
          initialisation's failure; 11 when the UID is unknown or the module
          cannot be read.
**/
DIMCFG_EXPORT int nvm_get_device_discovery (const char *pUid, NVM_DEVICE_DISCOVERY *pDiscovery);

/**
  The status record of one module.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 11
          when the UID is unknown or the module or its boot status cannot
          be read (read_failed is then 1).
**/
DIMCFG_EXPORT int nvm_get_device_status (const char *pUid, NVM_DEVICE_STATUS *pStatus);

/**
  The viral-policy settings of one module; both 0 when the module's
  firmware does not support the query.

  @return 0; the initialisation's failure; 5 when pSettings is NULL; 267
          when the UID is unknown or the query fails.
**/
DIMCFG_EXPORT int nvm_get_device_settings (const char *pUid, NVM_DEVICE_SETTINGS *pSettings);

/*
  Sensors, performance, firmware, error logs and raw commands
*/

#pragma pack(push, 1)

/**
  One sensor of a module. Types 0 health, 1 media temperature, 2 controller
  temperature, 3 percentage remaining, 4 latched dirty shutdown count,
  5 power-on time, 6 up time, 7 power cycles, 8 firmware error count,
  9 unlatched dirty shutdown count.
**/
typedef struct {
  uint32_t  type;
  uint32_t  units;                        ///< 1 count, 2 degrees Celsius, 21 seconds, 39 cycles, 65 percent
  uint32_t  current_state;
  uint8_t   reserved_12[4];
  uint64_t  reading;
  uint8_t   alarm_enabled;                ///< 0, 1, or 2 when the sensor has no alarm
  uint8_t   reserved_25[7];
  uint64_t  throttling_start_threshold;
  uint64_t  throttling_stop_threshold;
  uint64_t  shutdown_threshold;
  uint8_t   reserved_56[8];
  uint64_t  alarm_threshold;
  uint8_t   reserved_72[16];
  // Bit n of the sensor's settable and of its supported thresholds, 0 or 1
  // each: bit 0 is the alarm threshold.
  uint8_t   settable_bit1;
  uint8_t   settable_bit2;
  uint8_t   supported_bit1;
  uint8_t   supported_bit2;
  uint8_t   reserved_92;                  ///< written 0
  uint8_t   settable_bit3;
  uint8_t   reserved_94;                  ///< written 0
  uint8_t   supported_bit3;
  uint8_t   settable_bit0[2];
  uint8_t   supported_bit0[2];
  uint8_t   reserved_100[28];
} NVM_SENSOR;

/// A sensor's alarm: only these fields are read.
typedef struct {
  uint8_t  alarm_enabled;
  uint8_t  reserved_1[39];
  int16_t  alarm_threshold;
  uint8_t  reserved_42[6];
} NVM_SENSOR_SETTINGS;

/// A module's firmware images. Bytes 50-51 and 60-71 are not written.
typedef struct {
  char      active_fw_revision[NVM_VERSION_TEXT_SIZE];  ///< "MM.mm.hh.bbbb"
  char      staged_fw_revision[NVM_VERSION_TEXT_SIZE];
  uint8_t   reserved_50[2];
  uint32_t  fw_image_max_size;            ///< bytes
  uint32_t  fw_update_status;             ///< 1, 2 or 3 as the module reports it; else 0
  uint8_t   reserved_60[12];
} NVM_DEVICE_FW_INFO;

/// A module's media and request counters (their low 64 bits). Bytes 56-63 are not written.
typedef struct {
  uint64_t  time;                         ///< seconds since 1970
  uint64_t  media_reads;
  uint64_t  read_requests;
  uint64_t  media_writes;
  uint64_t  write_requests;
  uint64_t  reserved_40;                  ///< written 0
  uint64_t  reserved_48;                  ///< written 0
  uint8_t   reserved_56[8];
} NVM_DEVICE_PERFORMANCE;

/// The oldest and newest sequence numbers of one firmware error log.
typedef struct {
  uint16_t  oldest_sequence_number;
  uint16_t  newest_sequence_number;
} NVM_FW_ERROR_LOG_RANGE;

/// The four firmware error logs. Bytes 4-7, 12-15 and 20-23 are not written.
typedef struct {
  NVM_FW_ERROR_LOG_RANGE  thermal_low;
  uint8_t                 reserved_4[4];
  NVM_FW_ERROR_LOG_RANGE  thermal_high;
  uint8_t                 reserved_12[4];
  NVM_FW_ERROR_LOG_RANGE  media_low;
  uint8_t                 reserved_20[4];
  NVM_FW_ERROR_LOG_RANGE  media_high;
} NVM_FW_ERROR_LOG_STATS;

/// One firmware error-log entry; the body after error_type depends on it.
typedef struct {
  uint16_t  physical_id;
  uint8_t   reserved_2[6];
  uint64_t  system_timestamp;             ///< seconds since 1970, as the firmware reports it
  uint8_t   error_type;                   ///< 0 thermal, 1 media
  union {
    struct {
      int16_t   temperature;              ///< degrees Celsius
      uint8_t   reported;
      uint8_t   temperature_type;
      uint16_t  sequence_number;
    } thermal;
    struct {
      uint64_t  dpa;
      uint64_t  pda;
      uint8_t   range;
      uint8_t   error_type;
      uint8_t   pda_valid;
      uint8_t   dpa_valid;
      uint8_t   interrupt;
      uint8_t   flag_bit4;
      uint8_t   transaction_type;
      uint8_t   reserved;
      uint16_t  sequence_number;
    } media;
    uint8_t  body[71];
  } entry;
} NVM_FW_ERROR_LOG_ENTRY;

/**
  An error to inject or clear: only these fields are read. Types 1 poison
  at an address, 2 temperature, 3 package sparing, 4 percentage remaining,
  5 fatal media error, 6 dirty shutdown.
**/
typedef struct {
  uint8_t   error_type;
  uint8_t   reserved_1[3];
  uint8_t   poison_memory_type;
  uint8_t   reserved_5[3];
  uint64_t  poison_address;
  int16_t   temperature;                  ///< degrees Celsius
  uint8_t   reserved_18[6];
  uint8_t   percentage_remaining;
  uint8_t   reserved_25[7];
} NVM_ERROR_INJECTION;

/**
  A raw firmware command. The sizes of the outputs give the room of their
  buffers on the way in and the bytes returned on the way out.
**/
typedef struct {
  uint8_t   opcode;
  uint8_t   sub_opcode;
  uint8_t   reserved_2[2];
  uint32_t  input_payload_size;           ///< at most 128
  void      *input_payload;
  uint32_t  output_payload_size;          ///< at most 128
  uint8_t   reserved_20[4];
  void      *output_payload;
  uint32_t  large_input_payload_size;     ///< at most 1,048,576
  uint8_t   reserved_36[4];
  void      *large_input_payload;
  uint32_t  large_output_payload_size;    ///< at most 1,048,576
  uint8_t   reserved_52[4];
  void      *large_output_payload;
} NVM_PASSTHROUGH_CMD;

#pragma pack(pop)

DIMCFG_STATIC_ASSERT (sizeof (NVM_SENSOR) == 128, "a sensor record is 128 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, reading) == 16, "reading at 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, alarm_enabled) == 24, "alarm state at 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, throttling_start_threshold) == 32, "throttling start at 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, shutdown_threshold) == 48, "shutdown at 48");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, alarm_threshold) == 64, "alarm threshold at 64");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, settable_bit1) == 88, "threshold flags at 88");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR, settable_bit0) == 96, "alarm flags at 96");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SENSOR_SETTINGS, alarm_threshold) == 40, "alarm threshold at 40");
DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_FW_INFO) == 72, "a firmware record is 72 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_FW_INFO, staged_fw_revision) == 25, "staged version at 25");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_FW_INFO, fw_image_max_size) == 52, "image size at 52");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_FW_INFO, fw_update_status) == 56, "update status at 56");
DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_PERFORMANCE) == 64, "a performance record is 64 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_PERFORMANCE, write_requests) == 32, "write requests at 32");
DIMCFG_STATIC_ASSERT (sizeof (NVM_FW_ERROR_LOG_STATS) == 28, "the statistics end at 28");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_STATS, thermal_high) == 8, "thermal high at 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_STATS, media_low) == 16, "media low at 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_STATS, media_high) == 24, "media high at 24");
DIMCFG_STATIC_ASSERT (sizeof (NVM_FW_ERROR_LOG_ENTRY) == 88, "an error-log entry is 88 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, system_timestamp) == 8, "timestamp at 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, entry) == 17, "the body at 17");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, entry.thermal.sequence_number) == 21, "thermal sequence at 21");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, entry.media.range) == 33, "media range at 33");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, entry.media.transaction_type) == 39, "transaction type at 39");
DIMCFG_STATIC_ASSERT (offsetof (NVM_FW_ERROR_LOG_ENTRY, entry.media.sequence_number) == 41, "media sequence at 41");
DIMCFG_STATIC_ASSERT (offsetof (NVM_ERROR_INJECTION, poison_memory_type) == 4, "poison type at 4");
DIMCFG_STATIC_ASSERT (offsetof (NVM_ERROR_INJECTION, poison_address) == 8, "poison address at 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_ERROR_INJECTION, temperature) == 16, "temperature at 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_ERROR_INJECTION, percentage_remaining) == 24, "percentage at 24");
DIMCFG_STATIC_ASSERT (sizeof (NVM_PASSTHROUGH_CMD) == 64, "a raw command is 64 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, input_payload) == 8, "input at 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, output_payload_size) == 16, "output size at 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, output_payload) == 24, "output at 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, large_input_payload_size) == 32, "large input size at 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, large_input_payload) == 40, "large input at 40");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, large_output_payload_size) == 48, "large output size at 48");
DIMCFG_STATIC_ASSERT (offsetof (NVM_PASSTHROUGH_CMD, large_output_payload) == 56, "large output at 56");

/// The number of sensors a module has.
#define NVM_SENSOR_COUNT  10

/**
  A module's ten sensors, into the first records of pSensors, at most Count
  of them.

  @return 0; 5 when an argument is NULL or Count is negative; the
          initialisation's failure; 267 when the UID is unknown or the
          sensors cannot be read.
**/
DIMCFG_EXPORT int nvm_get_sensors (const char *pUid, NVM_SENSOR *pSensors, int32_t Count);

/**
  One sensor of a module, by type (0-9).

  @return 0; 5 when an argument is NULL; the initialisation's failure; 267
          when the UID is unknown; 3 when the sensors cannot be read or the
          type is not 0-9 (the record is then untouched).
**/
DIMCFG_EXPORT int nvm_get_sensor (const char *pUid, int32_t Type, NVM_SENSOR *pSensor);

/**
  Sets a sensor's alarm threshold and enable state (types 1-3).

  @return 0; 5 when an argument is NULL; the initialisation's failure; 267
          when the UID is unknown; 3 when the setting fails.
**/
DIMCFG_EXPORT int nvm_set_sensor_settings (const char *pUid, uint8_t SensorType, NVM_SENSOR_SETTINGS *pSettings);

/**
  A module's media and request counters, stamped with the time of reading.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 267
          when the UID is unknown, memory ran out or the command fails.
**/
DIMCFG_EXPORT int nvm_get_device_performance (const char *pUid, NVM_DEVICE_PERFORMANCE *pPerformance);

/**
  A module's active and staged firmware versions and its image limits.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 267
          when the UID is unknown or the command fails.
**/
DIMCFG_EXPORT int nvm_get_device_fw_image_info (const char *pUid, NVM_DEVICE_FW_INFO *pFwInfo);

/**
  Sends a firmware image file to one module.

  @param[in] pPath        The image file, ASCII.
  @param[in] PathLength   At most 260.
  @param[in] Force        Non-zero: also an image that is not newer.

  @return 0; 267 when PathLength is above 260 (before the library starts)
          or the path does not convert; the initialisation's failure; the
          lookup's failure; 132 when the update fails.
**/
DIMCFG_EXPORT int nvm_update_device_fw (const char *pUid, const char *pPath, uint64_t PathLength, uint8_t Force);

/**
  Checks a firmware image file against one module and, when VersionLength
  is above 25, writes the image's version "P.R.S.B" into pVersion.

  @return 0; 267 when PathLength is above 260 or pVersion is NULL (before
          the library starts), or the path does not convert; the
          initialisation's failure; the lookup's failure; 132 when the
          examination fails.
**/
DIMCFG_EXPORT int nvm_examine_device_fw (const char *pUid, const char *pPath, uint64_t PathLength, char *pVersion,
                                         uint64_t VersionLength);

/**
  The oldest and newest sequence numbers of a module's four error logs. A
  log that cannot be read reads 0 and 0.

  @return 0 when a log was read; 5 when an argument is NULL; the
          initialisation's failure; 267 when the UID is unknown or no log
          could be read.
**/
DIMCFG_EXPORT int nvm_get_fw_err_log_stats (const char *pUid, NVM_FW_ERROR_LOG_STATS *pStats);

/**
  One entry of a module's firmware error log.

  @param[in] SequenceNumber  The entry's sequence number.
  @param[in] Level           0 low, 1 high priority.
  @param[in] Type            0 media, 1 thermal.

  @return 0; 5 when Level or Type is another value or pEntry is NULL (before
          the library starts); the initialisation's failure; 267 when the
          UID is unknown or the read fails; 201 when no entry has the
          sequence number.
**/
DIMCFG_EXPORT int nvm_get_fw_error_log_entry_cmd (const char *pUid, uint16_t SequenceNumber, uint8_t Level, uint8_t Type,
                                                  NVM_FW_ERROR_LOG_ENTRY *pEntry);

/// Bytes of a module's block of performance-monitor registers.
#define NVM_PMON_REGISTERS_SIZE  128

/**
  A module's block of performance-monitor registers into NVM_PMON_REGISTERS_SIZE bytes.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 11
          when the UID is unknown; 3 when the read fails.
**/
DIMCFG_EXPORT int nvm_get_pmon_registers (const char *pUid, uint8_t SmartDataMask, void *pPmonRegisters);

/**
  Writes a module's performance-monitor setting.

  @return 0; the initialisation's failure; 11 when the UID is unknown; 3
          when the write fails.
**/
DIMCFG_EXPORT int nvm_set_pmon_registers (const char *pUid, uint8_t PmonGroup);

/**
  Sends a raw firmware command to a module and copies its answer back.

  @return 0; 5 when a payload size is above its limit, a payload with a
          size has no buffer, or the answer does not fit its buffer (whose
          size is then 0); the initialisation's failure; 267 when the UID is
          unknown, memory ran out or the command fails.
**/
DIMCFG_EXPORT int nvm_send_device_passthrough_cmd (const char *pUid, NVM_PASSTHROUGH_CMD *pCmd);

/**
  Makes a module's firmware pretend an error.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 267
          when the UID is unknown or the injection fails.
**/
DIMCFG_EXPORT int nvm_inject_device_error (const char *pUid, NVM_ERROR_INJECTION *pError);

/// Clears an injected error; results as nvm_inject_device_error.
DIMCFG_EXPORT int nvm_clear_injected_device_error (const char *pUid, NVM_ERROR_INJECTION *pError);

/*
  Goals, regions, sockets, topology, capacities and capabilities
*/

#pragma pack(push, 1)

/// Capacities of the whole system, summed over its modules, in bytes.
typedef struct {
  uint64_t  capacity;                     ///< raw
  uint64_t  volatile_capacity;
  uint64_t  app_direct_capacity;
  uint8_t   reserved_24[8];
  uint64_t  unconfigured_capacity;
  uint64_t  inaccessible_capacity;
  uint64_t  reserved_capacity;
  uint8_t   reserved_56[64];
} NVM_CAPACITIES;

#pragma pack(pop)

DIMCFG_STATIC_ASSERT (sizeof (NVM_CAPACITIES) == 120, "a capacities record is 120 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CAPACITIES, unconfigured_capacity) == 32, "unconfigured at 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CAPACITIES, reserved_capacity) == 48, "reserved capacity at 48");

/**
  The capacities of all modules, summed; the record is zeroed first.

  @return 0; 5 when pCapacities is NULL; the initialisation's failure; 267
          when the modules or a module's capacities cannot be read (the sums
          reached so far stay).
**/
DIMCFG_EXPORT int nvm_get_nvm_capacities (NVM_CAPACITIES *pCapacities);

#pragma pack(push, 1)

/// Everything the library tells of one module, with the system's capacities.
typedef struct {
  NVM_DEVICE_DISCOVERY    discovery;      ///< its reserved_154 is 0
  NVM_DEVICE_STATUS       status;
  NVM_DEVICE_FW_INFO      fw_info;
  NVM_DEVICE_PERFORMANCE  performance;
  NVM_SENSOR              sensors[11];    ///< the first NVM_SENSOR_COUNT are filled
  NVM_CAPACITIES          capacities;     ///< of the whole system
  uint32_t                form_factor;
  uint8_t                 reserved_2052[4];
  uint64_t                data_width;     ///< bits
  uint64_t                total_width;    ///< bits
  uint64_t                speed;          ///< MT/s
  uint16_t                device_locator[64];  ///< UTF-16, as the SMBIOS table names it
  uint16_t                bank_label[64];      ///< UTF-16; the first 32 units written
  uint16_t                peak_power_budget;   ///< mW
  uint16_t                avg_power_limit;     ///< mW
  uint8_t                 package_sparing_enabled;
  NVM_DEVICE_SETTINGS     settings;
} NVM_DEVICE_DETAILS;

#pragma pack(pop)

DIMCFG_STATIC_ASSERT (sizeof (NVM_DEVICE_DETAILS) == 2343, "the details end at 2,343");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, status) == 256, "status at 256");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, fw_info) == 384, "firmware at 384");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, performance) == 456, "performance at 456");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, sensors) == 520, "sensors at 520");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, capacities) == 1928, "capacities at 1928");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, form_factor) == 2048, "form factor at 2048");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, data_width) == 2056, "data width at 2056");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, device_locator) == 2080, "device locator at 2080");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, bank_label) == 2208, "bank label at 2208");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, peak_power_budget) == 2336, "power budget at 2336");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, package_sparing_enabled) == 2340, "sparing at 2340");
DIMCFG_STATIC_ASSERT (offsetof (NVM_DEVICE_DETAILS, settings) == 2341, "settings at 2341");

/**
  The details record of one module, part by part; a failed part ends it and
  leaves the parts before it filled.

  @return 0; 5 when an argument is NULL; the initialisation's failure; 11
          when the UID is unknown or the module cannot be read; 267 when
          the platform's capabilities cannot be read; else the failure of
          the first part that fails.
**/
DIMCFG_EXPORT int nvm_get_device_details (const char *pUid, NVM_DEVICE_DETAILS *pDetails);

#pragma pack(push, 1)

/// A goal request (read only).
typedef struct {
  uint8_t   persistent_mem_type;        ///< 1 App Direct, 2 App Direct not interleaved, 4 none
  uint8_t   reserved_1[3];
  uint32_t  volatile_percent;
  uint32_t  reserved_percent;
  uint8_t   reserve_dimm;               ///< 0 none, 2 keep the last target module out
  uint8_t   reserved_13[3];
  uint16_t  label_version_major;
  uint16_t  label_version_minor;
} NVM_CONFIG_GOAL_INPUT;

DIMCFG_STATIC_ASSERT (sizeof (NVM_CONFIG_GOAL_INPUT) == 20, "NVM_CONFIG_GOAL_INPUT is 20 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL_INPUT, volatile_percent) == 4, "goal input offset 4");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL_INPUT, reserved_percent) == 8, "goal input offset 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL_INPUT, reserve_dimm) == 12, "goal input offset 12");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL_INPUT, label_version_major) == 16, "goal input offset 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL_INPUT, label_version_minor) == 18, "goal input offset 18");

/**
  One module's pending goal. Index 0 of each pair is its first App Direct
  set, index 1 the second. Reserved bytes are not written.
**/
typedef struct {
  char      dimm_uid[22];
  uint16_t  socket_id;
  uint32_t  region_goal_count;
  uint8_t   reserved_28[4];
  uint64_t  volatile_size;
  uint8_t   reserved_40[8];
  uint32_t  interleave_set_type[2];
  uint64_t  app_direct_size[2];
  uint32_t  imc_interleaving[2];
  uint32_t  channel_interleaving[2];
  uint8_t   app_direct_index[2];
  uint8_t   reserved_90[2];
  uint32_t  status;
  uint8_t   reserved_96[32];
} NVM_CONFIG_GOAL;

DIMCFG_STATIC_ASSERT (sizeof (NVM_CONFIG_GOAL) == 128, "NVM_CONFIG_GOAL is 128 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, socket_id) == 22, "goal offset 22");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, region_goal_count) == 24, "goal offset 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, volatile_size) == 32, "goal offset 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, interleave_set_type) == 48, "goal offset 48");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, app_direct_size) == 56, "goal offset 56");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, imc_interleaving) == 72, "goal offset 72");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, channel_interleaving) == 80, "goal offset 80");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, app_direct_index) == 88, "goal offset 88");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CONFIG_GOAL, status) == 92, "goal offset 92");

/// One region (persistent interleave set); zeroed before it is filled.
typedef struct {
  uint64_t  iset_id;                    ///< the interleave-set cookie
  uint32_t  type;
  uint8_t   reserved_12[4];
  uint64_t  capacity;
  uint64_t  free_capacity;
  uint16_t  socket_id;
  uint16_t  dimm_count;
  uint16_t  dimm_handles[24];           ///< low 16 bits of each member's handle
  uint32_t  health;
  uint8_t   reserved_88[40];
} NVM_REGION;

DIMCFG_STATIC_ASSERT (sizeof (NVM_REGION) == 128, "NVM_REGION is 128 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, type) == 8, "region offset 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, capacity) == 16, "region offset 16");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, free_capacity) == 24, "region offset 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, socket_id) == 32, "region offset 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, dimm_count) == 34, "region offset 34");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, dimm_handles) == 36, "region offset 36");
DIMCFG_STATIC_ASSERT (offsetof (NVM_REGION, health) == 84, "region offset 84");

/// One socket's mapped-memory limits (bytes). Reserved bytes are not written.
typedef struct {
  uint16_t  socket_id;
  uint8_t   reserved_2[6];
  uint64_t  mapped_memory_limit;
  uint64_t  total_mapped_memory;
  uint8_t   reserved_24[64];
} NVM_SOCKET;

DIMCFG_STATIC_ASSERT (sizeof (NVM_SOCKET) == 88, "NVM_SOCKET is 88 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SOCKET, mapped_memory_limit) == 8, "socket offset 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SOCKET, total_mapped_memory) == 16, "socket offset 16");

/**
  One memory device of the platform. The texts are UTF-16 units as the
  platform's SMBIOS table gives them; of the bank label only the first 16
  units are written. Reserved bytes are not written.
**/
typedef struct {
  uint16_t  physical_id;                ///< SMBIOS handle; a module's id
  uint8_t   reserved_2[2];
  uint32_t  memory_type;                ///< 0 unknown, 1 DDR4, 2 persistent memory module
  uint16_t  device_locator[64];
  uint16_t  bank_label[64];
  uint8_t   reserved_264[60];
} NVM_MEMORY_TOPOLOGY;

DIMCFG_STATIC_ASSERT (sizeof (NVM_MEMORY_TOPOLOGY) == 324, "NVM_MEMORY_TOPOLOGY is 324 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_MEMORY_TOPOLOGY, memory_type) == 4, "topology offset 4");
DIMCFG_STATIC_ASSERT (offsetof (NVM_MEMORY_TOPOLOGY, device_locator) == 8, "topology offset 8");
DIMCFG_STATIC_ASSERT (offsetof (NVM_MEMORY_TOPOLOGY, bank_label) == 136, "topology offset 136");

/**
  What the platform supports, as flag bytes (each 0 or 1) at the offsets
  the interface fixes; bytes 16-21 and every reserved byte are 0.
**/
typedef struct {
  uint8_t   features[32];
  uint8_t   reserved_32[32];
  uint64_t  alignment;                  ///< bytes, at least 1 GiB
  uint8_t   platform_byte;
  uint8_t   reserved_73[1911];
} NVM_CAPABILITIES;

DIMCFG_STATIC_ASSERT (sizeof (NVM_CAPABILITIES) == 1984, "NVM_CAPABILITIES is 1984 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CAPABILITIES, alignment) == 64, "capabilities offset 64");
DIMCFG_STATIC_ASSERT (offsetof (NVM_CAPABILITIES, platform_byte) == 72, "capabilities offset 72");

#pragma pack(pop)

/**
  Creates a goal on the listed modules (all modules when pUids is NULL).

  @param[in] pUids  Count UIDs of 22 bytes each, or NULL.
  @param[in] Count  Number of UIDs.
  @param[in] pGoal  The request.

  @return 0; 5 pGoal NULL; the initialisation's failure; 175 out of memory;
          267 a UID unknown or the goal refused.
**/
DIMCFG_EXPORT int nvm_create_config_goal (const char *pUids, uint32_t Count, const NVM_CONFIG_GOAL_INPUT *pGoal);

/**
  The pending goals of the listed modules (all when pUids is NULL), one
  record per module that has one. pGoals needs room for every such module,
  at most 128.

  @return 0; 5 pGoals NULL; the initialisation's failure; 175 out of memory;
          267 a UID unknown or the goals unreadable.
**/
DIMCFG_EXPORT int nvm_get_config_goal (const char *pUids, uint32_t Count, NVM_CONFIG_GOAL *pGoals);

/**
  Deletes the pending goals of the listed modules (all when pUids is NULL).

  @return 0; the initialisation's failure; 175 out of memory; 267 a UID
          unknown or the goals not deleted.
**/
DIMCFG_EXPORT int nvm_delete_config_goal (const char *pUids, uint32_t Count);

/**
  Writes the current configuration to a goal file.

  @param[in] pPath       The file's path.
  @param[in] PathLength  At most 260.

  @return 0; 267 a path too long or not convertible; the initialisation's
          failure; 132 the file not written.
**/
DIMCFG_EXPORT int nvm_dump_goal_config (const char *pPath, uint64_t PathLength);

/**
  Creates the goals a goal file describes, on every module.

  @return 0; 267 a path too long or unreadable, or another failure; the
          initialisation's failure; 11 the modules unreadable; 36 the goals
          refused.
**/
DIMCFG_EXPORT int nvm_load_goal_config (const char *pPath, uint64_t PathLength);

/// nvm_get_number_of_regions_ex of the configuration-data regions.
DIMCFG_EXPORT int nvm_get_number_of_regions (uint8_t *pCount);

/**
  Counts the regions: those of the modules' configuration data (UseNfit 0)
  or of the platform's table. *pCount is written also on failure (0).

  @return 0; 5 pCount NULL; the initialisation's failure; 267 no count.
**/
DIMCFG_EXPORT int nvm_get_number_of_regions_ex (uint8_t UseNfit, uint8_t *pCount);

/// nvm_get_regions_ex of the configuration-data regions.
DIMCFG_EXPORT int nvm_get_regions (NVM_REGION *pRegions, uint8_t *pCount);

/**
  Fills at most *pCount region records and sets *pCount to the number filled.

  @return 0; 5 a NULL argument; the initialisation's failure; the count's
          failure; 272 out of memory; 267 the regions unreadable.
**/
DIMCFG_EXPORT int nvm_get_regions_ex (uint8_t UseNfit, NVM_REGION *pRegions, uint8_t *pCount);

/**
  Counts the sockets that have mapped-memory limits.

  @return 0; the initialisation's failure; 5 pCount NULL; 267 the platform
          has no socket limits or they are unreadable.
**/
DIMCFG_EXPORT int nvm_get_number_of_sockets (uint32_t *pCount);

/**
  Fills one record per socket; Count must be the socket count.

  @return 0; 5 pSockets NULL; the initialisation's failure; 267 no socket
          limits; 273 Count differs.
**/
DIMCFG_EXPORT int nvm_get_sockets (NVM_SOCKET *pSockets, uint16_t Count);

/**
  Fills the record of one socket; left as it was when no socket has the id.

  @return 0 (also for an unknown id); 5 pSocket NULL; the initialisation's
          failure; 267 no socket limits.
**/
DIMCFG_EXPORT int nvm_get_socket (uint16_t SocketId, NVM_SOCKET *pSocket);

/**
  Counts the memory topology records: every memory device of the platform,
  then every module again.

  @return 0; the initialisation's failure; 5 pCount NULL; 267 unreadable.
**/
DIMCFG_EXPORT int nvm_get_number_of_memory_topology_devices (uint32_t *pCount);

/**
  Fills the memory topology: every memory device of the platform, then one
  record per module (type 2). Count must be the number of records.

  @return 0; 5 pRecords NULL; the initialisation's failure; the module
          count's failure; 267 unreadable; 273 Count differs.
**/
DIMCFG_EXPORT int nvm_get_memory_topology (NVM_MEMORY_TOPOLOGY *pRecords, uint8_t Count);

/**
  The platform's capabilities.

  @return 0; 5 pCapabilities NULL; the initialisation's failure.
**/
DIMCFG_EXPORT int nvm_get_nvm_capabilities (NVM_CAPABILITIES *pCapabilities);

/*
  Diagnostics, jobs, command access policy, support, preferences and
  inventory
*/

#pragma pack(push, 1)

/// A diagnostic request; only its type is read.
typedef struct {
  int32_t  type;                        ///< 0 quick, 1 configuration, 2 security, 3 firmware
} NVM_DIAGNOSTIC;

DIMCFG_STATIC_ASSERT (sizeof (NVM_DIAGNOSTIC) == 4, "NVM_DIAGNOSTIC is 4 bytes");

/// A module's long operation. Reserved bytes are not written.
typedef struct {
  char      uid[22];
  uint8_t   percent_complete;           ///< 255 above 255; not written without an answer
  uint8_t   reserved_23;
  uint32_t  status;                     ///< 2 running, 1 no operation data, 3 other; 0 no answer
  uint32_t  type;                       ///< 0 overwrite, 1 scrub, 3 firmware update, 4 other; not written without an answer
  char      affected_element[22];       ///< the module's UID again
  uint8_t   reserved_54[2];
  uint64_t  result;                     ///< 0
  uint8_t   reserved_64[64];
} NVM_JOB;

DIMCFG_STATIC_ASSERT (sizeof (NVM_JOB) == 128, "NVM_JOB is 128 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_JOB, percent_complete) == 22, "job offset 22");
DIMCFG_STATIC_ASSERT (offsetof (NVM_JOB, status) == 24, "job offset 24");
DIMCFG_STATIC_ASSERT (offsetof (NVM_JOB, type) == 28, "job offset 28");
DIMCFG_STATIC_ASSERT (offsetof (NVM_JOB, affected_element) == 32, "job offset 32");
DIMCFG_STATIC_ASSERT (offsetof (NVM_JOB, result) == 56, "job offset 56");

// Inside the library the driver defines these two with the same layouts.
#ifdef DIMCFG_DRIVER_RECORDS
typedef struct _COMMAND_ACCESS_POLICY_ENTRY  COMMAND_ACCESS_POLICY_ENTRY;
typedef union _COMMAND_EFFECT_LOG_ENTRY      COMMAND_EFFECT_LOG_ENTRY;
#else

/// One firmware command's access policy.
typedef struct _COMMAND_ACCESS_POLICY_ENTRY {
  uint8_t  Opcode;
  uint8_t  SubOpcode;
  uint8_t  Restriction;                 ///< 0-7 from the module; 254 not supported, 255 unreadable
} COMMAND_ACCESS_POLICY_ENTRY;

/// One command-effect-log entry: bits 0-7 opcode, 8-15 sub-opcode, 32-40 effects.
typedef union _COMMAND_EFFECT_LOG_ENTRY {
  uint64_t  AsUint64;
} COMMAND_EFFECT_LOG_ENTRY;

DIMCFG_STATIC_ASSERT (sizeof (COMMAND_ACCESS_POLICY_ENTRY) == 3, "COMMAND_ACCESS_POLICY_ENTRY is 3 bytes");
DIMCFG_STATIC_ASSERT (sizeof (COMMAND_EFFECT_LOG_ENTRY) == 8, "COMMAND_EFFECT_LOG_ENTRY is 8 bytes");

#endif

/// The host. Its fields end at byte 774.
typedef struct {
  char      name[256];
  uint32_t  os_type;                    ///< 1
  char      os_name[256];
  char      os_version[256];
  uint16_t  mixed;                      ///< 0
} NVM_HOST;

DIMCFG_STATIC_ASSERT (sizeof (NVM_HOST) == 774, "NVM_HOST is 774 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_HOST, os_type) == 256, "host offset 256");
DIMCFG_STATIC_ASSERT (offsetof (NVM_HOST, os_name) == 260, "host offset 260");
DIMCFG_STATIC_ASSERT (offsetof (NVM_HOST, os_version) == 516, "host offset 516");
DIMCFG_STATIC_ASSERT (offsetof (NVM_HOST, mixed) == 772, "host offset 772");

/// The software inventory. Its fields end at byte 51.
typedef struct {
  char     library_version[25];
  char     driver_version[25];
  uint8_t  driver_supported;            ///< 1
} NVM_SW_INVENTORY;

DIMCFG_STATIC_ASSERT (sizeof (NVM_SW_INVENTORY) == 51, "NVM_SW_INVENTORY is 51 bytes");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SW_INVENTORY, driver_version) == 25, "inventory offset 25");
DIMCFG_STATIC_ASSERT (offsetof (NVM_SW_INVENTORY, driver_supported) == 50, "inventory offset 50");

#pragma pack(pop)

/**
  Runs one diagnostic on a module (all modules when pUid is NULL) and prints
  its report to the current output.

  @return 0; 5 pDiagnostic NULL or its type not 0-3; the initialisation's
          failure; 267 the UID unknown or the diagnostic not run.
**/
DIMCFG_EXPORT int nvm_run_diagnostic (const char *pUid, const NVM_DIAGNOSTIC *pDiagnostic);

/**
  One record per module with the state of its long operation. Count must be
  the module count.

  @return 0; 5 pJobs NULL; the initialisation's failure; 3 the modules
          unreadable; 273 Count differs; 175 out of memory.
**/
DIMCFG_EXPORT int nvm_get_jobs (NVM_JOB *pJobs, uint32_t Count);

/**
  The number of a module's command access policy entries.

  @return 0; 5 a NULL argument; the initialisation's failure; 267 the UID
          unknown; 3 unreadable.
**/
DIMCFG_EXPORT int nvm_get_number_of_cap_entries (const char *pUid, uint32_t *pCount);

/**
  A module's command access policy: at most *pCount entries (in: room of
  pEntries), *pCount set to the number written.

  @return 0; 5 a NULL argument; the initialisation's failure; 267 the UID
          unknown; the count's failure; 202 no entries; 272 out of memory;
          3 unreadable.
**/
DIMCFG_EXPORT int nvm_get_command_access_policy (const char *pUid, uint32_t *pCount,
                                                 COMMAND_ACCESS_POLICY_ENTRY *pEntries);

/**
  The number of a module's command effect log entries.

  @return 0; 5 a NULL argument; the initialisation's failure; 267 the UID
          unknown; 3 unreadable; 203 no entries.
**/
DIMCFG_EXPORT int nvm_get_number_of_command_effect_log_entries (const char *pUid, uint32_t *pCount);

/**
  A module's command effect log; Count must be its number of entries.

  @return 0; 5 a NULL argument; the initialisation's failure; 267 the UID
          unknown; 3 unreadable; 273 Count differs; 203 no entries.
**/
DIMCFG_EXPORT int nvm_get_command_effect_log (const char *pUid, COMMAND_EFFECT_LOG_ENTRY *pEntries, uint32_t Count);

/**
  Writes a support snapshot (the output of a fixed list of commands) into a
  file, created or emptied.

  @param[in] pPath       The file's path.
  @param[in] PathLength  At most 260.

  @return 0; 267 a path too long, a file that cannot be opened, or commands
          that cannot be run; the initialisation's failure.
**/
DIMCFG_EXPORT int nvm_gather_support (const char *pPath, uint64_t PathLength);

/**
  Sets one preference as "set -preferences Key=Value" does and writes the
  configuration file back.

  @return 0; 5 a NULL argument; the initialisation's failure; 267 a text
          too long or the preference not set.
**/
DIMCFG_EXPORT int nvm_set_user_preference (const char *pKey, const char *pValue);

/// A preference's integer value; Default when it is not set; the initialisation's failure.
DIMCFG_EXPORT int nvm_get_config_int (const char *pKey, int32_t Default);

/// 1 when debug messages are written, else 0; the initialisation's failure.
DIMCFG_EXPORT int nvm_debug_logging_enabled (void);

/**
  Turns the writing of debug messages on (a level of 0 becomes 2) or off.

  @return 0; -1 before the logger has read its settings; the
          initialisation's failure.
**/
DIMCFG_EXPORT int nvm_toggle_debug_logging (uint8_t Enable);

/**
  The library's version text, "03.00.00.476", cut to Size bytes with its
  terminator. Does not initialise the library.

  @return 0; 5 pBuffer NULL.
**/
DIMCFG_EXPORT int nvm_get_version (char *pBuffer, uint64_t Size);

/// The four numbers of the library's version.
DIMCFG_EXPORT int nvm_get_major_version (void);
DIMCFG_EXPORT int nvm_get_minor_version (void);
DIMCFG_EXPORT int nvm_get_hotfix_number (void);
DIMCFG_EXPORT int nvm_get_build_number (void);

/**
  The host's name and operating system.

  @return 0; the initialisation's failure; 5 pHost NULL; 267 a part unreadable.
**/
DIMCFG_EXPORT int nvm_get_host (NVM_HOST *pHost);

/**
  The host's name, terminated, in Size bytes.

  @return 0; the initialisation's failure; 5 pName NULL; 267 unreadable.
**/
DIMCFG_EXPORT int nvm_get_host_name (char *pName, uint32_t Size);

/**
  The library's and the module driver's versions.

  @return 0; the initialisation's failure; 5 pInventory NULL; 267 the
          driver version unreadable.
**/
DIMCFG_EXPORT int nvm_get_sw_inventory (NVM_SW_INVENTORY *pInventory);

/// Does nothing. @return 0.
DIMCFG_EXPORT int nvm_create_context (void);

/// Does nothing. @return 0.
DIMCFG_EXPORT int nvm_free_context (void);

#ifdef __cplusplus
}
#endif

#endif // DIMCFG_H_
