/** @file
  The exported interface of libdimcfg. Only what this header marks NVM_API
  leaves the shared library.
**/

#ifndef API_NVM_API_H_
#define API_NVM_API_H_

#include <os/NvmExport.h>

/**
  Runs one whole command line.

  @param[in] argc  Number of entries in argv, the program name included.
  @param[in] argv  The process's narrow argument vector.

  @return The process exit code.
**/
NVM_API int nvm_run_cli (int argc, char *argv[]);

#endif // API_NVM_API_H_
