/** @file
  A namespace as a block device: its block-I/O instance (inside its
  NAMESPACE record), the installation and removal of its block-I/O and
  device-path protocols through the boot services, and the removal of every
  block device at binding stop.

  The emulated boot services do not install protocols, so an installation
  fails at the block-I/O step and leaves nothing behind; a removal of a
  record that holds no handle ends at once.
**/

#ifndef DRIVER_NAMESPACE_BLOCK_DEVICE_H_
#define DRIVER_NAMESPACE_BLOCK_DEVICE_H_

#include <Base.h>
#include <Protocol/BlockIo.h>
#include <core/Namespace.h>

/// The device-path node of a namespace: header and GUID.
#define NAMESPACE_DEVICE_PATH_NODE_LENGTH  20

/// Type and sub-type of the node of a namespace with a BTT, PFN or raw abstraction.
#define NVDIMM_NAMESPACE_DEVICE_PATH_TYPE     0x03
#define NVDIMM_NAMESPACE_DEVICE_PATH_SUBTYPE  0x20
/// Type and sub-type of the vendor hardware node of any other namespace.
#define VENDOR_HW_DEVICE_PATH_TYPE     0x01
#define VENDOR_HW_DEVICE_PATH_SUBTYPE  0x04

/**
  Builds the namespace's device path, block-I/O instance and media, and
  installs both protocols on its block-I/O handle, opened by the driver's
  controller as its child.

  @retval EFI_SUCCESS            Installed (or installed already);
                                 ProtocolsInstalled is TRUE.
  @retval EFI_INVALID_PARAMETER  NULL, no interleave set, a logical block
                                 size of 0, a capacity below one logical
                                 block, or a BTT or PFN that offers no block
                                 or blocks of another size.
  @retval EFI_NOT_READY          The namespace is not enabled, or no driver
                                 data or boot services exist.
  @retval EFI_ABORTED            No memory for the device path, or a BTT
                                 namespace without its table.
  @retval others                 The block-I/O installation or the open of
                                 the parent failed; what was installed is
                                 removed again and ProtocolsInstalled stays
                                 FALSE.
**/
EFI_STATUS
InstallNamespaceProtocols (
  IN OUT NAMESPACE  *pNamespace
  );

/**
  Detaches the namespace's block device from its parent and removes its
  protocols.

  @retval EFI_SUCCESS            Removed, or nothing to remove (not enabled,
                                 or no handle).
  @retval EFI_INVALID_PARAMETER  pNamespace is NULL.
  @retval EFI_NOT_READY          No driver data or boot services exist.
  @retval others                 The detach failed on both parent handles, or
                                 the removal failed.
**/
EFI_STATUS
UninstallNamespaceProtocols (
  IN OUT NAMESPACE  *pNamespace
  );

/**
  Binding stop: removes the block device of every namespace of the driver's
  list and releases their BTTs. The records stay for FreeNamespacesList.

  @retval EFI_SUCCESS  Every removal succeeded (or no driver data exists).
  @retval others       The last removal that failed.
**/
EFI_STATUS
CleanNamespaces (
  VOID
  );

/**
  Block-I/O Reset: nothing to do.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoReset (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN BOOLEAN                ExtendedVerification
  );

/**
  Block-I/O ReadBlocks: whole logical blocks from Lba on, one after another,
  from the namespace whose record holds This.

  @retval EFI_SUCCESS            Read (or BufferSize 0).
  @retval EFI_INVALID_PARAMETER  This is NULL, the range passes LastBlock,
                                 Buffer is NULL or not aligned to IoAlign.
  @retval EFI_NO_MEDIA           No media.
  @retval EFI_MEDIA_CHANGED      MediaId is not the media's.
  @retval EFI_BAD_BUFFER_SIZE    BufferSize is not a multiple of the block size.
  @retval EFI_DEVICE_ERROR       The media names a block size of 0.
  @retval others                 The first failing block's status.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoReadBlocks (
  IN  EFI_BLOCK_IO_PROTOCOL  *This,
  IN  UINT32                 MediaId,
  IN  EFI_LBA                Lba,
  IN  UINTN                  BufferSize,
  OUT VOID                   *Buffer
  );

/// Block-I/O WriteBlocks: as NvmDimmDriverBlockIoReadBlocks, writing.
EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoWriteBlocks (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN UINT32                 MediaId,
  IN EFI_LBA                Lba,
  IN UINTN                  BufferSize,
  IN VOID                   *Buffer
  );

/**
  Block-I/O FlushBlocks: nothing is cached.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
EFIAPI
NvmDimmDriverBlockIoFlushBlocks (
  IN EFI_BLOCK_IO_PROTOCOL  *This
  );

#endif // DRIVER_NAMESPACE_BLOCK_DEVICE_H_
