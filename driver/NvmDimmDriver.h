/** @file
  The driver: its one process-wide data record (gNvmDimmData), the
  per-module UEFI data, the driver binding and the four life-cycle
  functions.

  Library start calls the entry point once; the binding is started and
  stopped around every command that needs modules (or once for the API);
  unload ends the driver after the binding has been stopped.

    no driver data --entry--> stopped --Start--> started --Stop--> stopped
    stopped --Unload--> no driver data

  A failed Start stops itself, so Start may be called again.
**/

#ifndef DRIVER_NVM_DIMM_DRIVER_H_
#define DRIVER_NVM_DIMM_DRIVER_H_

#include <Base.h>
#include <Protocol/DevicePath.h>
#include <core/Dimm.h>
#include <core/PlatformTables.h>
#include <driver/NvmDimmConfig.h>

/// Modules the driver supports.
#define MAX_DIMMS  128

/// The DimmID that names no module.
#define DIMM_PID_INVALID  0xFFFE

/// Version of the driver binding.
#define NVMDIMM_DRIVER_BINDING_VERSION  0x30000

/// Every alignment of the driver data: 1 GiB.
#define NVMDIMM_DRIVER_ALIGNMENT  0x40000000ull

/// The controller handle every caller starts and stops the binding with.
#define NVMDIMM_CONTROLLER_HANDLE  ((EFI_HANDLE)(UINTN)1)

typedef struct _EFI_DRIVER_BINDING_PROTOCOL EFI_DRIVER_BINDING_PROTOCOL;

typedef EFI_STATUS (EFIAPI *EFI_DRIVER_BINDING_SUPPORTED) (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  );

typedef EFI_STATUS (EFIAPI *EFI_DRIVER_BINDING_START) (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  );

typedef EFI_STATUS (EFIAPI *EFI_DRIVER_BINDING_STOP) (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN UINTN                        NumberOfChildren,
  IN EFI_HANDLE                   *pChildHandleBuffer OPTIONAL
  );

struct _EFI_DRIVER_BINDING_PROTOCOL {
  EFI_DRIVER_BINDING_SUPPORTED  Supported;
  EFI_DRIVER_BINDING_START      Start;
  EFI_DRIVER_BINDING_STOP       Stop;
  UINT32                        Version;
  EFI_HANDLE                    ImageHandle;
  EFI_HANDLE                    DriverBindingHandle;
};

/// The lists of the driver's device block.
typedef struct {
  /// DIMM records (core/Dimm.h), in order of first appearance in the NFIT.
  LIST_ENTRY  Dimms;
  /// Interleave sets built from the modules' configuration data.
  LIST_ENTRY  ISs;
  /// Interleave sets built from the NFIT.
  LIST_ENTRY  ISsNfit;
  /// NAMESPACE records, linked by their NamespaceNode.
  LIST_ENTRY  Namespaces;
} PMEM_DEV;

/**
  The driver data. Zeroed at creation.

  The parsed platform tables and the memory-mode decision live in the
  module core's one record of them (core/PlatformTables.h); pPlatformTables
  refers to it, so pPlatformTables->pParsedNfit is the driver's parsed NFIT.
**/
typedef struct {
  /// The image handle given to the entry point.
  EFI_HANDLE                DriverHandle;
  /// The running binding's controller; NULL while stopped (Start writes it
  /// first, Stop clears it last).
  EFI_HANDLE                ControllerHandle;
  /// Never set in this system; released by Stop when present.
  EFI_HANDLE                HiiHandle;
  /// The parent of every module's device path; NULL here, so a module's
  /// path is its address node alone.
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  PMEM_DEV                  PMEMDev;
  /// TRUE after Start when every module shares the first module's SKU mode.
  BOOLEAN                   DimmSkuConsistency;
  /// The two interleave-set lists have been built (on first demand).
  BOOLEAN                   PcdIsListReady;
  BOOLEAN                   NfitIsListReady;
  /// &gPlatformTables.
  PLATFORM_TABLES           *pPlatformTables;
  /// Start's copy of the configuration protocol.
  NVMDIMM_CONFIG_PROTOCOL   ConfigProtocol;
  /// Goal computation: the step of a module's persistent remainder.
  UINT64                    PersistentAlignment;
  /// Goal computation: the step of a module's volatile capacity.
  UINT64                    VolatileAlignment;
  /// Goal templates: the step of a module's App Direct capacity.
  UINT64                    AppDirectAlignment;
  /// Per module of an interleave set: the step and minimum of a namespace.
  UINT64                    NamespaceAlignment;
  /// Accept modules with equal UIDs; nothing sets it.
  BOOLEAN                   IgnoreDuplicateUids;
} NVMDIMM_DRIVER_DATA;

/// One module's UEFI data, in list order.
typedef struct {
  /// Always NULL in this system.
  EFI_HANDLE                DeviceHandle;
  /// The module's device path (pool).
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  DIMM                      *pDimm;
  /// Released through the empty stub by Stop.
  VOID                      *pSpare;
  /// Room for a firmware-management instance; never filled.
  VOID                      *pFirmwareManagement;
} DIMM_UEFI_DATA;

/// NULL before the entry point and after unload.
extern NVMDIMM_DRIVER_DATA          *gNvmDimmData;
/// Entry i belongs to the i-th module of the list; filled by Start.
extern DIMM_UEFI_DATA               gDimmsUefiData[MAX_DIMMS];
extern EFI_DRIVER_BINDING_PROTOCOL  gNvmDimmDriverDriverBinding;

/**
  Creates the driver data and serves the configuration protocol.

  @param[in] ImageHandle  Kept as the driver's handle (NULL from library start).
  @param[in] pSystemTable Kept; nothing reads it.

  @retval EFI_SUCCESS           The driver data exists.
  @retval EFI_OUT_OF_RESOURCES  The driver data could not be allocated.
  @retval EFI_NOT_FOUND         Not exactly one handle serves the protocol.
  @retval others                The recording/playback context could not be
                                restored.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverDriverEntryPoint (
  IN EFI_HANDLE  ImageHandle,
  IN VOID        *pSystemTable OPTIONAL
  );

/**
  Nothing calls it.

  @retval EFI_UNSUPPORTED  Always.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingSupported (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  );

/**
  Fetches and parses the platform tables, builds the module list, refuses
  two manageable modules with one UID and gives every module a device path.
  A failure stops the binding again.

  @retval EFI_SUCCESS           Started.
  @retval EFI_DEVICE_ERROR      Two manageable modules share a UID, or no
                                driver data exists.
  @retval EFI_NOT_FOUND         The tables cannot be had, or no module.
  @retval EFI_OUT_OF_RESOURCES  Memory ran out.
  @retval others                The failure of the table parse or of a
                                module's initialisation.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingStart (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  );

/**
  Frees everything Start built.

  @retval EFI_SUCCESS       Stopped, or stopped already.
  @retval EFI_DEVICE_ERROR  No driver data.
  @retval EFI_UNSUPPORTED   ControllerHandle is NULL or not Start's; nothing
                            changes.
  @retval others            The namespaces could not be cleaned (and no
                            module was listed); the rest is freed anyway.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingStop (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN UINTN                        NumberOfChildren,
  IN EFI_HANDLE                   *pChildHandleBuffer OPTIONAL
  );

/**
  Ends the driver: saves the recording/playback context, frees the driver
  data and withdraws the configuration protocol. The binding must be
  stopped first.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverUnload (
  IN EFI_HANDLE  ImageHandle
  );

/**
  Builds the module list from the parsed NFIT and checks that the modules
  agree on their SKU mode.

  @retval EFI_SUCCESS    The list holds every module.
  @retval EFI_NOT_FOUND  No module was found.
  @retval others         The build failed; the list holds what was built.
**/
EFI_STATUS
FillDimmList (
  VOID
  );

/**
  Removes and frees every module record, then the parsed NFIT.

  @retval EFI_SUCCESS  Freed.
  @retval others       The removal failed.
**/
EFI_STATUS
FreeDimmList (
  VOID
  );

/**
  The guard of the operations that change modules: refuses to act while the
  modules disagree on their SKU mode.

  @param[in,out] pCommandStatus  On refusal: general status
                                 NVM_ERR_MIXED_SKU, and NVM_ERR_SKU_INCOMPATIBLE
                                 for every module whose SKU differs from the
                                 first module's.

  @retval EFI_SUCCESS      The modules agree (or no driver data exists).
  @retval EFI_UNSUPPORTED  They do not.
**/
EFI_STATUS
BlockMixedSku (
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  The index of a module's UEFI data: no module has one in this system.

  @retval DIMM_PID_INVALID  Always.
**/
UINT16
GetDimmUefiDataIndex (
  IN DIMM    *pDimm OPTIONAL,
  IN UINT32  Unused1,
  IN UINT32  Unused2
  );

/**
  The driver's shared empty routine: the context calls of the management
  API, the block-I/O Reset and FlushBlocks, Start's memory-map check and
  Stop's release of the spare pointer.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverEmptyStub (
  ...
  );

#endif // DRIVER_NVM_DIMM_DRIVER_H_
