/** @file
  The driver's life cycle: entry, binding start and stop, unload, and the
  building and freeing of the module list.
**/

#include <driver/NvmDimmDriver.h>

#include <Library/BaseLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/DimmInventory.h>
#include <core/DimmList.h>
#include <core/FwCmdPool.h>
#include <core/InterleaveSets.h>
#include <core/Namespace.h>
#include <core/RegionGoals.h>
#include <driver/NamespaceBlockDevice.h>
#include <os/Os.h>
#include <shim/AcpiTables.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>

/// The device-path node of a module: its NFIT device handle.
#define NVDIMM_DEVICE_PATH_TYPE     0x02
#define NVDIMM_DEVICE_PATH_SUBTYPE  0x04

#pragma pack(push, 1)
typedef struct {
  EFI_DEVICE_PATH_PROTOCOL  Header;
  UINT32                    NFitDeviceHandle;
} NVDIMM_DEVICE_PATH_NODE;
#pragma pack(pop)

static_assert (sizeof (NVDIMM_DEVICE_PATH_NODE) == 8, "header and the 32-bit address");

NVMDIMM_DRIVER_DATA  *gNvmDimmData = NULL;
DIMM_UEFI_DATA       gDimmsUefiData[MAX_DIMMS];

EFI_DRIVER_BINDING_PROTOCOL  gNvmDimmDriverDriverBinding = {
  NvmDimmDriverDriverBindingSupported,
  NvmDimmDriverDriverBindingStart,
  NvmDimmDriverDriverBindingStop,
  NVMDIMM_DRIVER_BINDING_VERSION,
  NULL,
  NULL
};

/// Kept for the driver's life; nothing reads it.
static VOID  *mpSystemTable = NULL;

EFI_STATUS
EFIAPI
NvmDimmDriverEmptyStub (
  ...
  )
{
  return EFI_SUCCESS;
}

UINT16
GetDimmUefiDataIndex (
  IN DIMM    *pDimm OPTIONAL,
  IN UINT32  Unused1,
  IN UINT32  Unused2
  )
{
  (VOID)pDimm;
  (VOID)Unused1;
  (VOID)Unused2;
  return DIMM_PID_INVALID;
}

/**
  Drops the SMBIOS table that the platform shim keeps for the process; the
  next reader fetches it again.
**/
static VOID
ReleaseSmbiosTableCopy (
  VOID
  )
{
  ReleasePool (gOsSmbiosTable.pTable);
  ZeroBytes (&gOsSmbiosTable, sizeof (gOsSmbiosTable));
}

EFI_STATUS
EFIAPI
NvmDimmDriverDriverEntryPoint (
  IN EFI_HANDLE  ImageHandle,
  IN VOID        *pSystemTable OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  EFI_HANDLE  ProtocolHandle;

  ReturnCode = PbrInit ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Failed to initialize PBR module, error = 0x%x.", ReturnCode);
    return ReturnCode;
  }

  mpSystemTable                           = pSystemTable;
  gNvmDimmDriverDriverBinding.ImageHandle = ImageHandle;

  gNvmDimmData = (NVMDIMM_DRIVER_DATA *)AllocateZeroPool (sizeof (*gNvmDimmData));
  if (gNvmDimmData == NULL) {
    NVDIMM_ERR ("Unable to allocate NvmDimmData, error = 0x%x.", EFI_OUT_OF_RESOURCES);
    return EFI_OUT_OF_RESOURCES;
  }

  gNvmDimmData->DriverHandle        = ImageHandle;
  gNvmDimmData->pPlatformTables     = &gPlatformTables;
  gNvmDimmData->PersistentAlignment = NVMDIMM_DRIVER_ALIGNMENT;
  gNvmDimmData->VolatileAlignment   = NVMDIMM_DRIVER_ALIGNMENT;
  gNvmDimmData->AppDirectAlignment  = NVMDIMM_DRIVER_ALIGNMENT;
  gNvmDimmData->NamespaceAlignment  = NVMDIMM_DRIVER_ALIGNMENT;

  // The driver serves the one instance; the check below finds it.
  ShimRegisterProtocol (&gNvmDimmConfigProtocolGuid, &gNvmDimmConfigProtocol);
  ProtocolHandle = NULL;
  ReturnCode     = GetHandleForProtocol (&gNvmDimmConfigProtocolGuid, &ProtocolHandle);

  InitListHead (&gNvmDimmData->PMEMDev.Dimms);
  InitListHead (&gNvmDimmData->PMEMDev.ISs);
  InitListHead (&gNvmDimmData->PMEMDev.ISsNfit);
  InitListHead (&gNvmDimmData->PMEMDev.Namespaces);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingSupported (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  )
{
  (VOID)pThis;
  (VOID)ControllerHandle;
  (VOID)pRemainingDevicePath;
  return EFI_UNSUPPORTED;
}

/**
  EFI_DEVICE_ERROR when two manageable modules of the list carry the same
  UID (compared ignoring case; empty UIDs never match).
**/
static EFI_STATUS
CheckDuplicateUids (
  IN LIST_ENTRY  *pDimms
  )
{
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  CHAR16      *pUids;
  UINTN       Count;
  UINTN       Index;
  UINTN       Other;
  EFI_STATUS  ReturnCode;

  Count = 0;
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode); pNode = GetNextListNode (pDimms, pNode)) {
    if (IsDimmManageable (DIMM_FROM_NODE (pNode))) {
      Count++;
    }
  }
  if (Count < 2) {
    return EFI_SUCCESS;
  }

  // Each UID formatted once: the pairs are many on a large platform.
  pUids = (CHAR16 *)AllocateZeroPool (Count * MAX_DIMM_UID_LENGTH * sizeof (CHAR16));
  if (pUids == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Index = 0;
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode); pNode = GetNextListNode (pDimms, pNode)) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (IsDimmManageable (pDimm)) {
      GetDimmUid (pDimm, &pUids[Index * MAX_DIMM_UID_LENGTH], MAX_DIMM_UID_LENGTH);
      Index++;
    }
  }

  ReturnCode = EFI_SUCCESS;
  for (Index = 0; Index < Count && ReturnCode == EFI_SUCCESS; Index++) {
    for (Other = Index + 1; Other < Count; Other++) {
      if (StrICmp (&pUids[Index * MAX_DIMM_UID_LENGTH], &pUids[Other * MAX_DIMM_UID_LENGTH]) == 0) {
        NVDIMM_ERR ("NVM-DIMMs with the same NVDIMM UID have been detected.");
        ReturnCode = EFI_DEVICE_ERROR;
        break;
      }
    }
  }
  ReleasePool (pUids);
  return ReturnCode;
}

/// Gives every module (at most MAX_DIMMS) its UEFI data and device path.
static EFI_STATUS
CreateDimmDevicePaths (
  VOID
  )
{
  LIST_ENTRY               *pDimms;
  LIST_ENTRY               *pNode;
  DIMM                     *pDimm;
  NVDIMM_DEVICE_PATH_NODE  Node;
  UINT32                   Index;

  pDimms = &gNvmDimmData->PMEMDev.Dimms;
  Index  = 0;
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode); pNode = GetNextListNode (pDimms, pNode)) {
    if (Index >= MAX_DIMMS) {
      // The table holds no more; the modules beyond it get no device path.
      NVDIMM_WARN ("More than %d modules found; the others get no device path.", MAX_DIMMS);
      break;
    }
    pDimm = DIMM_FROM_NODE (pNode);

    ZeroBytes (&Node, sizeof (Node));
    Node.Header.Type      = NVDIMM_DEVICE_PATH_TYPE;
    Node.Header.SubType   = NVDIMM_DEVICE_PATH_SUBTYPE;
    Node.Header.Length[0] = (UINT8)sizeof (Node);
    Node.Header.Length[1] = 0;
    Node.NFitDeviceHandle = pDimm->DeviceHandle;

    gDimmsUefiData[Index].DeviceHandle = NULL;
    gDimmsUefiData[Index].pDimm        = pDimm;
    gDimmsUefiData[Index].pDevicePath  = DevPathAppendNode (gNvmDimmData->pDevicePath, &Node.Header);
    if (gDimmsUefiData[Index].pDevicePath == NULL) {
      NVDIMM_WARN ("Failed to create DIMM logic unit device path, not enough resources.");
      return EFI_OUT_OF_RESOURCES;
    }
    Index++;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingStart (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN EFI_DEVICE_PATH_PROTOCOL     *pRemainingDevicePath OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  StopStatus;

  (VOID)pRemainingDevicePath;
  if (gNvmDimmData == NULL) {
    NVDIMM_WARN ("Driver data structure not initialized!");
    return EFI_DEVICE_ERROR;
  }

  gNvmDimmData->ControllerHandle = ControllerHandle;
  CopyBytes (&gNvmDimmData->ConfigProtocol, &gNvmDimmConfigProtocol, sizeof (gNvmDimmData->ConfigProtocol));
  // The module core finds modules, sets and namespaces through the announced lists.
  SetDimmList (&gNvmDimmData->PMEMDev.Dimms);
  SetPcdISList (&gNvmDimmData->PMEMDev.ISs);
  SetNamespaceList (&gNvmDimmData->PMEMDev.Namespaces);

  // The fetch parses the tables into the platform-table record.
  ReturnCode = initAcpiTables ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to initialize the ACPI tables, error = 0x%x.", ReturnCode);
    goto Finish;
  }

  // The memory-map check has nothing to check in this system.
  NvmDimmDriverEmptyStub ();

  ReturnCode = FillDimmList ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to initialize Dimms, error = 0x%x.", ReturnCode);
  }

  if (!gNvmDimmData->IgnoreDuplicateUids && EFI_ERROR (CheckDuplicateUids (&gNvmDimmData->PMEMDev.Dimms))) {
    ReturnCode = EFI_DEVICE_ERROR;
    goto Finish;
  }

  if (EFI_ERROR (CreateDimmDevicePaths ())) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
  }

Finish:
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error during DriverBindingStart(). Calling DriverBindingStop() to teardown");
    StopStatus = NvmDimmDriverDriverBindingStop (pThis, ControllerHandle, 0, NULL);
    if (EFI_ERROR (StopStatus)) {
      NVDIMM_WARN ("Ignoring failure with %s. RC: %d", "NvmDimmDriverDriverBindingStop(pThis, ControllerHandle, 0, NULL)",
                   StopStatus);
    }
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
NvmDimmDriverDriverBindingStop (
  IN EFI_DRIVER_BINDING_PROTOCOL  *pThis,
  IN EFI_HANDLE                   ControllerHandle,
  IN UINTN                        NumberOfChildren,
  IN EFI_HANDLE                   *pChildHandleBuffer OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  FreeStatus;
  LIST_ENTRY  *pDimms;
  LIST_ENTRY  *pNode;
  UINT32      Index;

  (VOID)pThis;
  (VOID)NumberOfChildren;
  (VOID)pChildHandleBuffer;

  if (gNvmDimmData == NULL) {
    NVDIMM_WARN ("Driver data structure not initialized!");
    return EFI_DEVICE_ERROR;
  }
  if (gNvmDimmData->ControllerHandle == NULL) {
    NVDIMM_WARN ("Driver already stopped.");
    return EFI_SUCCESS;
  }
  if (ControllerHandle == NULL) {
    NVDIMM_WARN ("The stop controller handle is NULL.");
    return EFI_UNSUPPORTED;
  }
  if (ControllerHandle != gNvmDimmData->ControllerHandle) {
    NVDIMM_WARN ("The stop controller handle differs from the Start controller handle.");
    return EFI_UNSUPPORTED;
  }

  pDimms     = &gNvmDimmData->PMEMDev.Dimms;
  ReturnCode = CleanNamespaces ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to clean the Namespaces Block Devices, error = 0x%x\n.\n", ReturnCode);
  }
  // The records are linked into the sets freed below and point at their
  // modules: they go whatever became of their block devices.
  FreeNamespacesList (&gNvmDimmData->PMEMDev.Namespaces);
  // The interleave sets point at the modules that are freed below: they go
  // whatever became of the namespaces.
  CleanISLists (pDimms, &gNvmDimmData->PMEMDev.ISs);
  CleanISLists (pDimms, &gNvmDimmData->PMEMDev.ISsNfit);
  gNvmDimmData->PcdIsListReady  = FALSE;
  gNvmDimmData->NfitIsListReady = FALSE;

  Index = 0;
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode) && Index < MAX_DIMMS;
       pNode = GetNextListNode (pDimms, pNode))
  {
    gDimmsUefiData[Index].DeviceHandle = NULL;
    ReleasePool (gDimmsUefiData[Index].pDevicePath);
    gDimmsUefiData[Index].pDevicePath = NULL;
    gDimmsUefiData[Index].pDimm       = NULL;
    NvmDimmDriverEmptyStub (gDimmsUefiData[Index].pSpare);
    gDimmsUefiData[Index].pSpare = NULL;
    ReturnCode                   = EFI_SUCCESS;
    Index++;
  }

  FreeStatus = FreeDimmList ();
  if (EFI_ERROR (FreeStatus)) {
    NVDIMM_DBG ("Failed to free dimm list, error = 0x%x.", FreeStatus);
  }
  FreePlatformTables ();
  ReleaseSmbiosTableCopy ();
  gNvmDimmData->HiiHandle = NULL;

  SetNamespaceList (NULL);
  SetPcdISList (NULL);
  SetDimmList (NULL);
  gNvmDimmData->ControllerHandle = NULL;
  return ReturnCode;
}

EFI_STATUS
EFIAPI
NvmDimmDriverUnload (
  IN EFI_HANDLE  ImageHandle
  )
{
  (VOID)ImageHandle;
  PbrUninit ();
  ReleaseFwCmdPool ();
  ReleasePool (gNvmDimmData);
  gNvmDimmData  = NULL;
  mpSystemTable = NULL;
  ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
  return EFI_SUCCESS;
}

EFI_STATUS
FillDimmList (
  VOID
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  CountStatus;
  LIST_ENTRY  *pDimms;
  LIST_ENTRY  *pNode;
  DIMM        *pFirstDimm;
  DIMM        *pDimm;
  UINT32      DimmCount;

  if (gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pDimms     = &gNvmDimmData->PMEMDev.Dimms;
  ReturnCode = InitializeDimmInventory (pDimms, gPlatformTables.pParsedNfit, gPlatformTables.pParsedPmtt);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Initialization of one or more Dimms failed.");
  }

  DimmCount   = 0;
  CountStatus = GetListSize (pDimms, &DimmCount);
  if (EFI_ERROR (CountStatus)) {
    return CountStatus;
  }
  if (DimmCount == 0) {
    NVDIMM_DBG ("Found 0 KOLVMs");
    return EFI_NOT_FOUND;
  }

  gNvmDimmData->DimmSkuConsistency = TRUE;
  pFirstDimm = DIMM_FROM_NODE (GetFirstListNode (pDimms));
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode); pNode = GetNextListNode (pDimms, pNode)) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (IsDimmSkuModeMismatch (pFirstDimm, pDimm) != NVM_SUCCESS) {
      gNvmDimmData->DimmSkuConsistency = FALSE;
      pDimm->SkuViolation              = TRUE;
    }
  }

  NVDIMM_DBG ("Found %d KOLVMs", DimmCount);
  return ReturnCode;
}

EFI_STATUS
FreeDimmList (
  VOID
  )
{
  EFI_STATUS  ReturnCode;

  if (gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // A goal preview leaves the goal records it read in the module records.
  (VOID)ClearInternalGoalConfigsInfo (&gNvmDimmData->PMEMDev.Dimms);
  ReturnCode = RemoveAllDimmsFromList (&gNvmDimmData->PMEMDev.Dimms);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to remove dimm inventory.");
  }
  FreeParsedNfit (&gPlatformTables.pParsedNfit);
  return ReturnCode;
}

EFI_STATUS
BlockMixedSku (
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY  *pDimms;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;

  if (gNvmDimmData == NULL || gNvmDimmData->DimmSkuConsistency) {
    return EFI_SUCCESS;
  }

  ResetCmdStatus (pCommandStatus, NVM_ERR_MIXED_SKU);
  pDimms = &gNvmDimmData->PMEMDev.Dimms;
  for (pNode = GetFirstListNode (pDimms); !IsListEnd (pDimms, pNode); pNode = GetNextListNode (pDimms, pNode)) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (pDimm->SkuViolation) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_SKU_INCOMPATIBLE);
    }
  }
  return EFI_UNSUPPORTED;
}
