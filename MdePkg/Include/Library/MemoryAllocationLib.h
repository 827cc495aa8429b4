/** @file
  Pool memory, byte operations and GUID helpers over the runtime heap.

  A pool block carries no header: whatever an operation allocates for its
  caller, the caller releases with ReleasePool. A request of 0 bytes still
  returns a valid block, since every caller reads NULL as out of memory.
**/

#ifndef LIBRARY_MEMORY_ALLOCATION_LIB_H_
#define LIBRARY_MEMORY_ALLOCATION_LIB_H_

#include <Base.h>

/// New block of Size bytes with undefined content, or NULL.
VOID *AllocateRawPool (IN UINTN Size);

/// New zero-filled block of Size bytes, or NULL.
VOID *AllocateZeroPool (IN UINTN Size);

/// New zero-filled block of Size bytes holding the first Size bytes of Source, or NULL.
VOID *AllocateCopyOfPool (IN UINTN Size, IN const VOID *Source);

/**
  Resizes Buffer to NewSize bytes, keeping its content up to the smaller size;
  a NULL Buffer is a fresh allocation. OldSize is not used.

  @retval NULL  Out of memory; Buffer stays valid and unchanged.
**/
VOID *ReallocPool (IN UINTN OldSize, IN UINTN NewSize, IN VOID *Buffer OPTIONAL);

/// Frees a pool block; NULL is ignored.
VOID ReleasePool (IN VOID *Buffer OPTIONAL);

/// Copies Length bytes; the ranges may overlap. Returns Destination.
VOID *CopyBytes (OUT VOID *Destination, IN const VOID *Source, IN UINTN Length);

/// Sets Length bytes to Value. Returns Buffer.
VOID *FillBytes (OUT VOID *Buffer, IN UINTN Length, IN UINT8 Value);

/// Sets Length bytes to 0. Returns Buffer.
VOID *ZeroBytes (OUT VOID *Buffer, IN UINTN Length);

/// 0 when equal, else the sign of the first differing byte taken unsigned.
INTN CompareBytes (IN const VOID *A, IN const VOID *B, IN UINTN Length);

/// TRUE when the two GUIDs are the same 16 bytes.
BOOLEAN GuidEquals (IN const EFI_GUID *A, IN const EFI_GUID *B);

/// Copies Source to Destination. Returns Destination.
EFI_GUID *GuidCopy (OUT EFI_GUID *Destination, IN const EFI_GUID *Source);

#endif // LIBRARY_MEMORY_ALLOCATION_LIB_H_
