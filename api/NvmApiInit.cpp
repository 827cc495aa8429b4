#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>

#include <cli/NvmDimmCli.h>
#include <common/CommandStatus.h>
#include <core/PcdLayout.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <os/Os.h>
#include <shim/BootServices.h>
#include <shim/ConfigFile.h>
#include <shim/DebugLog.h>
#include <shim/FileSystem.h>
#include <shim/ShellParameters.h>

#include <mutex>
#include <stdio.h>

#define NVM_API_MUTEX_NAME  "nvm_api"

UINT32  gNvmApiInitialized = 0;
VOID    *gNvmApiMutex      = NULL;

// Two threads' first calls must not both initialise: the start and every
// tear-down run one at a time.
static std::mutex  mInitLock;

static VOID
CloseApiMutex (
  VOID
  )
{
  if (gNvmApiMutex != NULL) {
    OsCloseMutex (gNvmApiMutex, NVM_API_MUTEX_NAME);
    gNvmApiMutex = NULL;
  }
}

INT32
nvm_internal_init (
  IN BOOLEAN  BindDriver
  )
{
  FIS_TRANSPORT_ATTRIBS     Attribs;
  UINT16                    AdminStatus;
  std::lock_guard<std::mutex>  Guard (mInitLock);

  if (gNvmApiInitialized) {
    ClearOemPcdCache ();
    return NVM_SUCCESS;
  }

  if (gShellParameters->StdOut == NULL) {
    gShellParameters->StdOut = stdout;
  }

  if (gShellParameters->StdErr == NULL) {
    gShellParameters->StdErr = stderr;
  }

  if (gShellParameters->StdIn == NULL) {
    gShellParameters->StdIn = stdin;
  }

  Attribs.Protocol    = FisTransportAuto;
  Attribs.PayloadSize = FisPayloadSmall;
  gNvmDimmConfigProtocol.SetFisTransportAttributes (&gNvmDimmConfigProtocol, Attribs);

  NVDIMM_DBG ("Nvm Init");

  gNvmApiMutex = OsCreateMutex (NVM_API_MUTEX_NAME);
  if (gNvmApiMutex == NULL) {
    NVDIMM_ERR ("Failed to intialize NVM API mutex\n");
    return NVM_ERR_UNKNOWN;
  }

  InstallShimBootServices ();
  InstallShimFileSystem ();

  if (EFI_ERROR (ConfFileInit (NULL))) {
    NVDIMM_ERR ("Failed to intialize preferences\n");
    CloseApiMutex ();
    return NVM_ERR_UNKNOWN;
  }

  if (EFI_ERROR (NvmDimmDriverDriverEntryPoint (NULL, NULL))) {
    NVDIMM_ERR ("Nvm Dimm driver entry point failed.\n");
    CloseApiMutex ();
    return NVM_ERR_UNKNOWN;
  }

  AdminStatus = OsCheckAdmin ();
  if (AdminStatus == OS_NVM_ERR_INVALID_PERMISSIONS) {
    gNvmApiNotAdmin = 1;
  }

  if (BindDriver && !gCliFastMode && gNvmApiNotAdmin == 0) {
    // A failed start leaves no modules; the exports report that themselves.
    NvmDimmDriverDriverBindingStart (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, NULL);
  }

  gNvmApiInitialized = 1;
  return AdminStatus == OS_NVM_ERR_INVALID_PERMISSIONS ? NVM_ERR_INVALID_PERMISSIONS : NVM_SUCCESS;
}

/// The tear-down of nvm_uninit and of the end of nvm_run_cli, after the binding stop.
VOID
NvmApiTearDown (
  VOID
  )
{
  std::lock_guard<std::mutex>  Guard (mInitLock);

  NvmDimmDriverUnload (NULL);
  FreeCliArguments ();
  ConfFileClose ();
  CloseApiMutex ();
  gNvmApiInitialized = 0;
}

NVM_API int
nvm_init (
  void
  )
{
  return nvm_internal_init (TRUE);
}

NVM_API int
nvm_uninit (
  void
  )
{
  if (!gCliFastMode && gNvmApiNotAdmin == 0) {
    NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
  }

  NvmApiTearDown ();
  return 0;
}

NVM_API void
nvm_sync_lock_api (
  void
  )
{
  if (gNvmApiMutex != NULL) {
    OsLockMutex (gNvmApiMutex);
  }
}

NVM_API void
nvm_sync_unlock_api (
  void
  )
{
  if (gNvmApiMutex != NULL) {
    OsUnlockMutex (gNvmApiMutex);
  }
}

NVM_API int
nvm_conf_file_init (
  const char  *pFileName
  )
{
  EFI_STATUS  Status;

  Status = ConfFileInit (pFileName);
  return EFI_ERROR (Status) ? (int)(UINT32)Status : 0;
}

NVM_API int
nvm_conf_file_flush (
  void
  )
{
  ConfFileFlush ();
  return 0;
}
