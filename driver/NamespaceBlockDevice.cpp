/** @file
  A namespace as a block device.
**/

#include <driver/NamespaceBlockDevice.h>

#include <Library/BaseLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/DevicePath.h>
#include <core/NamespaceBlockAccess.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

#pragma pack(push, 1)
typedef struct {
  EFI_DEVICE_PATH_PROTOCOL  Header;
  EFI_GUID                  Guid;
} NAMESPACE_DEVICE_PATH_NODE;
#pragma pack(pop)

static_assert (sizeof (NAMESPACE_DEVICE_PATH_NODE) == NAMESPACE_DEVICE_PATH_NODE_LENGTH,
               "type, sub-type, length and the GUID");

/// Characters of the namespace's display name, its NUL included.
#define NAMESPACE_NAME_LENGTH  96

static EFI_GUID  mDevicePathProtocolGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
static EFI_GUID  mBlockIoProtocolGuid    = EFI_BLOCK_IO_PROTOCOL_GUID;

/// A namespace node of the given kind for the namespace, in a new pool block.
static NAMESPACE_DEVICE_PATH_NODE *
CreateNamespaceNode (
  IN const NAMESPACE  *pNamespace,
  IN UINT8            Type,
  IN UINT8            SubType
  )
{
  NAMESPACE_DEVICE_PATH_NODE  *pNode;

  pNode = (NAMESPACE_DEVICE_PATH_NODE *)AllocateZeroPool (sizeof (*pNode));
  if (pNode == NULL) {
    return NULL;
  }
  pNode->Header.Type      = Type;
  pNode->Header.SubType   = SubType;
  pNode->Header.Length[0] = (UINT8)sizeof (*pNode);
  pNode->Header.Length[1] = 0;
  GuidCopy (&pNode->Guid, &pNamespace->NamespaceGuid);
  return pNode;
}

/**
  The media of a namespace: the template with the logical block size and
  the last block of its capacity, or of its BTT.
**/
static EFI_STATUS
BuildNamespaceMedia (
  IN  const NAMESPACE   *pNamespace,
  OUT EFI_BLOCK_IO_MEDIA  *pMedia
  )
{
  const UINT32  LbaSize = pNamespace->Media.BlockSize;
  UINT64        Blocks;

  if (LbaSize == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (pNamespace->BlockSize != 0 && pNamespace->BlockCount > MAX_UINT64 / pNamespace->BlockSize) {
    NVDIMM_DBG ("The namespace capacity does not fit 64 bits.");
    return EFI_INVALID_PARAMETER;
  }
  Blocks = pNamespace->BlockSize * pNamespace->BlockCount / LbaSize;

  if (pNamespace->IsBttEnabled) {
    if (pNamespace->pBtt == NULL) {
      NVDIMM_DBG ("Failed to initialize the BTT.");
      return EFI_ABORTED;
    }
    // The buffer of one block holds LbaSize bytes; the table must move as many.
    if (pNamespace->pBtt->ExternalLbaSize != LbaSize) {
      NVDIMM_DBG ("The BTT block size %d differs from the namespace's %d.", pNamespace->pBtt->ExternalLbaSize,
        LbaSize);
      return EFI_INVALID_PARAMETER;
    }
    Blocks = pNamespace->pBtt->ExternalNLba;
  } else if (pNamespace->IsPfnEnabled && pNamespace->pPfn != NULL && pNamespace->pPfn->LbaSize != LbaSize) {
    NVDIMM_DBG ("The PFN block size %d differs from the namespace's %d.", pNamespace->pPfn->LbaSize, LbaSize);
    return EFI_INVALID_PARAMETER;
  }
  // LastBlock is the index of the last block: no block, no device.
  if (Blocks == 0) {
    NVDIMM_DBG ("The namespace holds no whole block.");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (pMedia, sizeof (*pMedia));
  pMedia->MediaId                          = 0;
  pMedia->RemovableMedia                   = FALSE;
  pMedia->MediaPresent                     = TRUE;
  pMedia->LogicalPartition                 = FALSE;
  pMedia->ReadOnly                         = FALSE;
  pMedia->WriteCaching                     = TRUE;
  pMedia->BlockSize                        = LbaSize;
  pMedia->IoAlign                          = 2;
  pMedia->LastBlock                        = Blocks - 1;
  pMedia->LowestAlignedLba                 = 0;
  pMedia->LogicalBlocksPerPhysicalBlock    = 1;
  pMedia->OptimalTransferLengthGranularity = LbaSize;
  return EFI_SUCCESS;
}

/// The display name of the namespace, registered where nothing keeps it.
static VOID
RegisterNamespaceName (
  IN OUT NAMESPACE  *pNamespace
  )
{
  CHAR8       *pAsciiName;
  CHAR16      *pName;
  EFI_STATUS  ReturnCode;

  pAsciiName = (CHAR8 *)AllocateZeroPool (NAMESPACE_NAME_LENGTH);
  if (pAsciiName == NULL) {
    NVDIMM_DBG ("Failed to allocate memory for Namespace name.");
    return;
  }
  AsciiSFormat (pAsciiName, NAMESPACE_NAME_LENGTH, "Tavix(R) Lumora(TM) Persistent Memory Namespace Id %d",
    pNamespace->NamespaceId);
  pName = (CHAR16 *)AllocateZeroPool (NAMESPACE_NAME_LENGTH * sizeof (CHAR16));
  if (pName == NULL || RETURN_ERROR (AsciiStrToUnicodeStrS (pAsciiName, pName, NAMESPACE_NAME_LENGTH))) {
    NVDIMM_DBG ("Failed to create the unicode namespace name.");
  } else {
    ReturnCode = NvmDimmDriverEmptyStub (&pNamespace->pNameTable, pName);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Could not initialize the namespace name.");
    }
  }
  ReleasePool (pName);
  ReleasePool (pAsciiName);
}

/**
  Undoes an installation that failed half way: removes the protocols that
  were installed and, once nothing refers to them, the path and the handle.
**/
static VOID
UndoNamespaceInstall (
  IN OUT NAMESPACE   *pNamespace,
  IN     EFI_HANDLE  HandleBefore,
  IN     BOOLEAN     DevicePathInstalled,
  IN     BOOLEAN     BlockIoInstalled
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;

  if (DevicePathInstalled && BlockIoInstalled) {
    ReturnCode = gBootServices->UninstallMultipleProtocolInterfaces (pNamespace->BlockIoHandle,
                   &mDevicePathProtocolGuid, pNamespace->pDevicePath, &mBlockIoProtocolGuid,
                   &pNamespace->BlockIo, NULL);
  } else if (BlockIoInstalled) {
    ReturnCode = gBootServices->UninstallMultipleProtocolInterfaces (pNamespace->BlockIoHandle,
                   &mBlockIoProtocolGuid, &pNamespace->BlockIo, NULL);
  } else if (DevicePathInstalled) {
    ReturnCode = gBootServices->UninstallProtocolInterface (pNamespace->BlockIoHandle, &mDevicePathProtocolGuid,
                   pNamespace->pDevicePath);
  }
  if (EFI_ERROR (ReturnCode)) {
    // The handle still carries them: the path they refer to stays the record's.
    NVDIMM_WARN ("Failed to uninstall the block device protocols. Error = 0x%x\n.", ReturnCode);
    NVDIMM_WARN ("The device may be still visible in the system and accessing it may cause unpredicted behavior.");
    return;
  }
  ReleasePool (pNamespace->pDevicePath);
  pNamespace->pDevicePath   = NULL;
  pNamespace->BlockIoHandle = HandleBefore;
}

EFI_STATUS
InstallNamespaceProtocols (
  IN OUT NAMESPACE  *pNamespace
  )
{
  NAMESPACE_DEVICE_PATH_NODE  *pNode = NULL;
  EFI_BLOCK_IO_MEDIA          Media;
  EFI_HANDLE                  HandleBefore;
  VOID                        *pParentInterface = NULL;
  BOOLEAN                     UseNvdimmNode;
  BOOLEAN                     DevicePathInstalled = FALSE;
  EFI_STATUS                  ReturnCode;

  if (pNamespace == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pNamespace->ProtocolsInstalled) {
    return EFI_SUCCESS;
  }
  if (!pNamespace->Enabled) {
    return EFI_NOT_READY;
  }
  if (pNamespace->pParentIS == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (gNvmDimmData == NULL || gBootServices == NULL) {
    return EFI_NOT_READY;
  }

  UseNvdimmNode = pNamespace->IsBttEnabled || pNamespace->IsPfnEnabled || pNamespace->IsRawNamespace;
  if (UseNvdimmNode) {
    NVDIMM_DBG ("Using NVDIMM Namespace Device Path");
    pNode = CreateNamespaceNode (pNamespace, NVDIMM_NAMESPACE_DEVICE_PATH_TYPE, NVDIMM_NAMESPACE_DEVICE_PATH_SUBTYPE);
    if (pNode == NULL) {
      NVDIMM_DBG ("Failed to initialize the pNvdimmNamespaceDevicePath.");
      return EFI_ABORTED;
    }
  } else {
    NVDIMM_DBG ("Using VenHw Namespace Device Path");
    pNode = CreateNamespaceNode (pNamespace, VENDOR_HW_DEVICE_PATH_TYPE, VENDOR_HW_DEVICE_PATH_SUBTYPE);
    if (pNode == NULL) {
      NVDIMM_DBG ("Failed to initialize the pVenHwNamespaceDevicePath.");
      return EFI_ABORTED;
    }
  }
  // A path of an earlier, failed installation is the record's to replace.
  ReleasePool (pNamespace->pDevicePath);
  pNamespace->pDevicePath = DevPathAppendNode (UseNvdimmNode ? NULL : gNvmDimmData->pDevicePath, &pNode->Header);
  ReleasePool (pNode);
  if (pNamespace->pDevicePath == NULL) {
    NVDIMM_DBG ("Failed to create the namespace device path.");
    return EFI_ABORTED;
  }

  ZeroBytes (&pNamespace->BlockIo, sizeof (pNamespace->BlockIo));
  pNamespace->BlockIo.Revision    = EFI_BLOCK_IO_PROTOCOL_REVISION3;
  pNamespace->BlockIo.Media       = &pNamespace->Media;
  pNamespace->BlockIo.Reset       = NvmDimmDriverBlockIoReset;
  pNamespace->BlockIo.ReadBlocks  = NvmDimmDriverBlockIoReadBlocks;
  pNamespace->BlockIo.WriteBlocks = NvmDimmDriverBlockIoWriteBlocks;
  pNamespace->BlockIo.FlushBlocks = NvmDimmDriverBlockIoFlushBlocks;

  ReturnCode = BuildNamespaceMedia (pNamespace, &Media);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (pNamespace->pDevicePath);
    pNamespace->pDevicePath = NULL;
    return ReturnCode;
  }
  CopyBytes (&pNamespace->Media, &Media, sizeof (Media));

  RegisterNamespaceName (pNamespace);

  HandleBefore = pNamespace->BlockIoHandle;
  ReturnCode   = gBootServices->InstallProtocolInterface (&pNamespace->BlockIoHandle, &mDevicePathProtocolGuid,
                   EFI_NATIVE_INTERFACE, pNamespace->pDevicePath);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to install the device path protocol, error = 0x%x\n.", ReturnCode);
  } else {
    DevicePathInstalled = TRUE;
  }

  ReturnCode = gBootServices->InstallMultipleProtocolInterfaces (&pNamespace->BlockIoHandle, &mBlockIoProtocolGuid,
                 &pNamespace->BlockIo, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to install the block io protocol, error = 0x%x\n.", ReturnCode);
    UndoNamespaceInstall (pNamespace, HandleBefore, DevicePathInstalled, FALSE);
    return ReturnCode;
  }

  ReturnCode = gBootServices->OpenProtocol (gNvmDimmData->ControllerHandle, &mDevicePathProtocolGuid,
                 &pParentInterface, gNvmDimmData->DriverHandle, pNamespace->BlockIoHandle,
                 EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to initialize the Block Device, error = 0x%x\n.", ReturnCode);
    UndoNamespaceInstall (pNamespace, HandleBefore, DevicePathInstalled, TRUE);
    return ReturnCode;
  }

  pNamespace->ProtocolsInstalled = TRUE;
  return EFI_SUCCESS;
}

/// CloseProtocol of the parent's device path for the namespace's handle.
static EFI_STATUS
DetachFromParent (
  IN const NAMESPACE  *pNamespace,
  IN EFI_HANDLE       ParentHandle
  )
{
  return gBootServices->CloseProtocol (ParentHandle, &mDevicePathProtocolGuid, gNvmDimmData->DriverHandle,
           pNamespace->BlockIoHandle);
}

EFI_STATUS
UninstallNamespaceProtocols (
  IN OUT NAMESPACE  *pNamespace
  )
{
  EFI_HANDLE  DimmHandle;
  EFI_HANDLE  ControllerHandle;
  UINT16      DimmDataIndex;
  BOOLEAN     UseDimmHandle;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  NameStatus;

  if (pNamespace == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (!pNamespace->Enabled) {
    return EFI_SUCCESS;
  }
  if (pNamespace->BlockIoHandle == NULL) {
    NVDIMM_DBG ("The DIMM Block IO handle is NULL, nothing to uninstall.");
    return EFI_SUCCESS;
  }
  if (gNvmDimmData == NULL || gBootServices == NULL) {
    return EFI_NOT_READY;
  }

  DimmDataIndex = GetDimmUefiDataIndex (pNamespace->pParentDimm, 0, 0);
  if (DimmDataIndex == DIMM_PID_INVALID) {
    NVDIMM_DBG ("DimmDataIndex (%d) = DIMM_PID_INVALID... DimmHandle was not set", DimmDataIndex);
    DimmDataIndex = 0;
  } else if (DimmDataIndex >= MAX_DIMMS) {
    DimmDataIndex = 0;
  } else {
    NVDIMM_DBG ("DimmDataIndex -- gDimmsUefiData[%d].DeviceHandle = %d", DimmDataIndex,
      (UINTN)gDimmsUefiData[DimmDataIndex].DeviceHandle);
  }
  DimmHandle       = gDimmsUefiData[DimmDataIndex].DeviceHandle;
  ControllerHandle = gNvmDimmData->ControllerHandle;
  NVDIMM_DBG ("DimmHandle = 0x%llx, ControllerHandle = 0x%llx, BlockIoHandle = 0x%llx", (UINTN)DimmHandle,
    (UINTN)ControllerHandle, (UINTN)pNamespace->BlockIoHandle);

  UseDimmHandle = (pNamespace->Flags & BIT1) != 0;
  ReturnCode    = DetachFromParent (pNamespace, UseDimmHandle ? DimmHandle : ControllerHandle);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to detach the block device from parent device.");
    NVDIMM_DBG ("Error = 0x%x\n.", ReturnCode);
    if (UseDimmHandle) {
      NVDIMM_DBG ("CloseProtocol failed using DimmHandle.");
      NVDIMM_DBG ("Attempting CloseProtocol with ControllerHandle");
    } else {
      NVDIMM_DBG ("CloseProtocol failed using ControllerHandle.");
      NVDIMM_DBG ("Attempting CloseProtocol with DimmHandle");
    }
    ReturnCode = DetachFromParent (pNamespace, UseDimmHandle ? ControllerHandle : DimmHandle);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to detach the block device from parent device.");
      NVDIMM_DBG ("Error = 0x%x\n.", ReturnCode);
      return ReturnCode;
    }
  }

  ReturnCode = gBootServices->UninstallMultipleProtocolInterfaces (pNamespace->BlockIoHandle,
                 &mDevicePathProtocolGuid, pNamespace->pDevicePath, &mBlockIoProtocolGuid, &pNamespace->BlockIo,
                 NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to uninstall the block device protocols. Error = 0x%x\n.", ReturnCode);
    NVDIMM_WARN ("The device may be still visible in the system and accessing it may cause unpredicted behavior.");
  } else {
    ReleasePool (pNamespace->pDevicePath);
    pNamespace->pDevicePath   = NULL;
    pNamespace->BlockIoHandle = NULL;
    NameStatus                = NvmDimmDriverEmptyStub (pNamespace->pNameTable);
    if (EFI_ERROR (NameStatus)) {
      NVDIMM_DBG ("Failed to free the namespace unicode name. Error = 0x%x\n.", NameStatus);
    }
    pNamespace->pNameTable = NULL;
  }
  pNamespace->ProtocolsInstalled = FALSE;
  return ReturnCode;
}

EFI_STATUS
CleanNamespaces (
  VOID
  )
{
  LIST_ENTRY  *pList;
  LIST_ENTRY  *pNode;
  NAMESPACE   *pNamespace;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  Result = EFI_SUCCESS;

  if (gNvmDimmData == NULL) {
    return EFI_SUCCESS;
  }
  pList = &gNvmDimmData->PMEMDev.Namespaces;
  LIST_FOR_EACH (pNode, pList) {
    pNamespace = NAMESPACE_FROM_NODE (pNode);
    ReturnCode = UninstallNamespaceProtocols (pNamespace);
    // A later success must not hide a device that is still installed.
    if (EFI_ERROR (ReturnCode)) {
      Result = ReturnCode;
    }
    if (pNamespace->IsBttEnabled && pNamespace->pBtt != NULL) {
      BttRelease (pNamespace->pBtt);
      pNamespace->pBtt = NULL;
    }
  }
  return Result;
}

EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoReset (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN BOOLEAN                ExtendedVerification
  )
{
  return NvmDimmDriverEmptyStub (This, ExtendedVerification);
}

EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoFlushBlocks (
  IN EFI_BLOCK_IO_PROTOCOL  *This
  )
{
  return NvmDimmDriverEmptyStub (This);
}

/**
  The checks ReadBlocks and WriteBlocks share. *pBlocks receives the number
  of blocks to move; EFI_SUCCESS with 0 blocks means nothing to do.
**/
static EFI_STATUS
CheckBlockIoRequest (
  IN  EFI_BLOCK_IO_PROTOCOL  *This,
  IN  UINT32                 MediaId,
  IN  EFI_LBA                Lba,
  IN  UINTN                  BufferSize,
  IN  const VOID             *Buffer,
  OUT UINT64                 *pBlocks
  )
{
  const EFI_BLOCK_IO_MEDIA  *pMedia;
  UINT64                    Blocks;

  *pBlocks = 0;
  if (This == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pMedia = This->Media;
  if (pMedia == NULL || !pMedia->MediaPresent) {
    return EFI_NO_MEDIA;
  }
  if (MediaId != pMedia->MediaId) {
    return EFI_MEDIA_CHANGED;
  }
  if (pMedia->BlockSize == 0) {
    return EFI_DEVICE_ERROR;
  }
  if (BufferSize % pMedia->BlockSize != 0) {
    return EFI_BAD_BUFFER_SIZE;
  }
  if (BufferSize == 0) {
    return EFI_SUCCESS;
  }
  // Lba + Blocks - 1 <= LastBlock, written so that nothing wraps.
  Blocks = BufferSize / pMedia->BlockSize;
  if (Lba > pMedia->LastBlock || Blocks - 1 > pMedia->LastBlock - Lba) {
    return EFI_INVALID_PARAMETER;
  }
  if (Buffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pMedia->IoAlign > 1 && ((UINTN)Buffer % pMedia->IoAlign) != 0) {
    return EFI_INVALID_PARAMETER;
  }
  *pBlocks = Blocks;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoReadBlocks (
  IN  EFI_BLOCK_IO_PROTOCOL  *This,
  IN  UINT32                 MediaId,
  IN  EFI_LBA                Lba,
  IN  UINTN                  BufferSize,
  OUT VOID                   *Buffer
  )
{
  NAMESPACE   *pNamespace;
  UINT64      Blocks;
  UINT64      Index;
  EFI_STATUS  ReturnCode;

  ReturnCode = CheckBlockIoRequest (This, MediaId, Lba, BufferSize, Buffer, &Blocks);
  if (EFI_ERROR (ReturnCode) || Blocks == 0) {
    return ReturnCode;
  }
  pNamespace = BASE_CR (This, NAMESPACE, BlockIo);
  for (Index = 0; Index < Blocks; Index++) {
    ReturnCode = ReadNamespaceBlock (pNamespace, Lba + Index, (UINT8 *)Buffer + Index * This->Media->BlockSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error in the read.");
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoWriteBlocks (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN UINT32                 MediaId,
  IN EFI_LBA                Lba,
  IN UINTN                  BufferSize,
  IN VOID                   *Buffer
  )
{
  NAMESPACE   *pNamespace;
  UINT64      Blocks;
  UINT64      Index;
  EFI_STATUS  ReturnCode;

  ReturnCode = CheckBlockIoRequest (This, MediaId, Lba, BufferSize, Buffer, &Blocks);
  if (EFI_ERROR (ReturnCode) || Blocks == 0) {
    return ReturnCode;
  }
  pNamespace = BASE_CR (This, NAMESPACE, BlockIo);
  for (Index = 0; Index < Blocks; Index++) {
    ReturnCode = WriteNamespaceBlock (pNamespace, Lba + Index,
                   (const UINT8 *)Buffer + Index * This->Media->BlockSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error in the write.");
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}
