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

/*
  Diagnostics, jobs, command access policy, support, preferences and
  inventory
*/

#ifdef __cplusplus
}
#endif

#endif // DIMCFG_H_
