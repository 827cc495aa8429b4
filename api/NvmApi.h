/** @file
  The exported interface of libdimcfg. Only what this header marks NVM_API
  leaves the shared library.
**/

#ifndef API_NVM_API_H_
#define API_NVM_API_H_

#include <os/NvmExport.h>

/**
  Initialises the library and starts the driver binding (administrators
  only, and not under "-fast"). Later calls only drop cached module data.

  @return 0, 267 when the library cannot start, or 268 from the first call
          of a caller who is not an administrator.
**/
NVM_API int nvm_init (void);

/**
  Stops the driver binding, ends the driver, writes the configuration file
  back and releases what initialisation made. Safe to call repeatedly.

  @return 0.
**/
NVM_API int nvm_uninit (void);

/**
  Runs one whole command line.

  @param[in] argc  Number of entries in argv, the program name included.
  @param[in] argv  The process's narrow argument vector; only read.

  @return The process exit code: 0, 1, 20, 201, or 267 when the library
          cannot start.
**/
NVM_API int nvm_run_cli (int argc, char *argv[]);

/// Waits without time limit for the named lock "nvm_api"; nothing before initialisation.
NVM_API void nvm_sync_lock_api (void);

/// Releases the named lock "nvm_api"; nothing before initialisation.
NVM_API void nvm_sync_unlock_api (void);

/**
  Fixes the configuration file's name (on the first call that gives one)
  and loads it unless it is loaded.

  @param[in] pFileName  The file name, or NULL for "dimcfg.ini".

  @return 0 when the configuration is loaded, 1 otherwise.
**/
NVM_API int nvm_conf_file_init (const char *pFileName);

/**
  Writes the configuration back to its file, creating the per-user
  directory when needed.

  @return 0.
**/
NVM_API int nvm_conf_file_flush (void);

#endif // API_NVM_API_H_
