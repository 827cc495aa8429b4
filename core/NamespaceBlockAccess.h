/** @file
  Block and byte access to a namespace's media: one logical block through
  the namespace's BTT or PFN layer, and the byte access those layers build
  on. Byte access to namespace media is not provided on this platform, so
  every operation that reaches the media answers EFI_UNSUPPORTED.
**/

#ifndef CORE_NAMESPACE_BLOCK_ACCESS_H_
#define CORE_NAMESPACE_BLOCK_ACCESS_H_

#include <Base.h>
#include <core/Btt.h>
#include <core/Namespace.h>

/**
  Reads one logical block through the namespace's BTT or PFN layer.

  @retval EFI_SUCCESS            Read.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_READY          The layer is named but has no state.
  @retval EFI_UNSUPPORTED        The namespace has no layer.
  @retval others                 The layer's failure.
**/
EFI_STATUS
ReadNamespaceBlock (
  IN  NAMESPACE  *pNamespace,
  IN  UINT64     Lba,
  OUT VOID       *pBuffer
  );

/// As ReadNamespaceBlock, writing one block.
EFI_STATUS
WriteNamespaceBlock (
  IN NAMESPACE   *pNamespace,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  );

/**
  Reads bytes of the namespace's media.

  @retval EFI_INVALID_PARAMETER  A NULL namespace or buffer.
  @retval EFI_UNSUPPORTED        Otherwise: no byte access on this platform.
**/
EFI_STATUS
ReadNamespaceBytes (
  IN  NAMESPACE  *pNamespace,
  IN  UINT64     Offset,
  OUT VOID       *pBuffer,
  IN  UINT64     Length
  );

/// As ReadNamespaceBytes, writing.
EFI_STATUS
WriteNamespaceBytes (
  IN NAMESPACE   *pNamespace,
  IN UINT64      Offset,
  IN const VOID  *pBuffer,
  IN UINT64      Length
  );

/**
  The byte access of a namespace for its BTT or PFN layer: the two
  operations above over the namespace's raw capacity.
**/
NAMESPACE_BYTE_ACCESS
GetNamespaceByteAccess (
  IN NAMESPACE  *pNamespace
  );

#endif // CORE_NAMESPACE_BLOCK_ACCESS_H_
