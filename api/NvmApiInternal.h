/** @file
  Library start and the running of command lines on behalf of the exported
  functions.
**/

#ifndef API_NVM_API_INTERNAL_H_
#define API_NVM_API_INTERNAL_H_

#include <Base.h>
#include <common/NvmRecords.h>

/// nvm_internal_init has completed; cleared by every tear-down.
extern UINT32  gNvmApiInitialized;

/// The named lock "nvm_api"; NULL when not created.
extern VOID    *gNvmApiMutex;

/**
  Initialises the library on the first call (and again after a tear-down):
  standard streams, transport attributes, the named lock, the emulated
  services, the configuration file, the driver entry, the administrator
  check and, when BindDriver is TRUE, the driver binding. A later call only
  drops the modules' cached configuration data.

  @return 0; NVM_ERR_UNKNOWN (267) when the lock, the configuration file or
          the driver entry failed (the library stays uninitialised);
          NVM_ERR_INVALID_PERMISSIONS (268) from the first call of a caller
          who is not an administrator (the library is initialised).
**/
INT32
nvm_internal_init (
  IN BOOLEAN  BindDriver
  );

/**
  The tear-down of nvm_uninit and of the end of nvm_run_cli, after the
  binding stop: driver unload, the converted arguments, the configuration
  file written back and released, the named lock closed, the library marked
  uninitialised.
**/
VOID
NvmApiTearDown (
  VOID
  );

/**
  Parses and runs one command line (without the program name) in a library
  that the caller has initialised with the driver binding.

  @return The command's status; the parse's failure status (no message
          printed); 267 as a plain value when the commands cannot be
          registered.
**/
EFI_STATUS
RunCliCommandLine (
  IN const CHAR16  *pCmdLine
  );

typedef EFI_STATUS (*RUN_CLI_COMMAND_LINE) (IN const CHAR16 *pCmdLine);

/// What the exports that run command lines call: RunCliCommandLine; tests put another in.
extern RUN_CLI_COMMAND_LINE  gNvmApiRunCliCommandLine;

/// The functional modules' count, kept from the first answer that is not zero.
extern UINT32  gNvmApiDimmCount;

/// The functional modules' identity records, filled by the first UID lookup.
extern DIMM_INFO  *gNvmApiDimms;

/**
  Turns a module's UID into the driver's module id and handle, filling the
  module cache on first use. Does not initialise the library.

  @param[in]  pUid         The UID, ASCII, compared case-sensitively.
  @param[out] pDimmId      The module id; optional.
  @param[out] pDimmHandle  The module handle; optional.

  @return 0, or 267 when the cache cannot be filled, the UID does not
          convert (NULL, or 22 characters and more) or no module has it.
**/
UINT32
get_dimm_id (
  IN  const CHAR8  *pUid,
  OUT UINT16       *pDimmId      OPTIONAL,
  OUT UINT32       *pDimmHandle  OPTIONAL
  );


#endif // API_NVM_API_INTERNAL_H_
