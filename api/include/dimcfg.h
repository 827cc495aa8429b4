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
  Module discovery, details, status and settings
*/

/**
  Counts the functional modules. The count is asked of the driver until it
  is not zero, then kept for the process.

  @return 0; the initialisation's failure; 5 when pCount is NULL; 267 when
          the count cannot be read.
**/
DIMCFG_EXPORT int nvm_get_number_of_devices (uint32_t *pCount);

/*
  Sensors, performance, firmware, error logs and raw commands
*/

/*
  Goals, regions, sockets, topology, capacities and capabilities
*/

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
