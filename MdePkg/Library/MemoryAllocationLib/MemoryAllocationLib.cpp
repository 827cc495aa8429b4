/*
 * Pool allocation and raw memory operations on top of the C heap and string functions. Blocks from
 * the allocators here go back through ReleasePool, and a failed allocation shows as NULL. The byte
 * helpers skip the C call when the length is 0, so a null pointer is acceptable then. The GUID
 * helpers work on the unaligned 64-bit accessors.
 */
#include <Library/MemoryAllocationLib.h>

#include <Library/BaseLib.h>

#include <stdlib.h>
#include <string.h>

// The heap may answer a request of 0 bytes with NULL, which callers would
// take for exhaustion; one byte keeps the block valid and still releasable.
static UINTN
HeapSize (
  IN UINTN  Size
  )
{
  return Size == 0 ? 1 : Size;
}

VOID *
AllocateRawPool (
  IN UINTN  Size
  )
{
  return malloc (HeapSize (Size));
}

VOID *
AllocateZeroPool (
  IN UINTN  Size
  )
{
  return calloc (1, HeapSize (Size));
}

VOID *
AllocateCopyOfPool (
  IN UINTN       Size,
  IN const VOID  *Source
  )
{
  VOID  *Buffer;

  // A NULL Source gives NULL even for Size 0, so this result does not always mean exhaustion.
  if (Source == NULL) {
    return NULL;
  }

  Buffer = AllocateZeroPool (Size);
  if (Buffer != NULL && Size != 0) {
    memcpy (Buffer, Source, Size);
  }

  return Buffer;
}

VOID *
ReallocPool (
  IN UINTN  OldSize,
  IN UINTN  NewSize,
  IN VOID   *Buffer OPTIONAL
  )
{
  (VOID)OldSize;
  // On failure the result is NULL and Buffer is still allocated, so keep the old pointer until the
  // result is checked. Bytes gained by growing are not zeroed.
  return realloc (Buffer, HeapSize (NewSize));
}

VOID
ReleasePool (
  IN VOID  *Buffer OPTIONAL
  )
{
  free (Buffer);
}

VOID *
CopyBytes (
  OUT VOID       *Destination,
  IN  const VOID *Source,
  IN  UINTN      Length
  )
{
  if (Length != 0) {
    // memmove, so the two ranges may overlap.
    memmove (Destination, Source, Length);
  }

  return Destination;
}

VOID *
FillBytes (
  OUT VOID   *Buffer,
  IN  UINTN  Length,
  IN  UINT8  Value
  )
{
  if (Length != 0) {
    memset (Buffer, Value, Length);
  }

  return Buffer;
}

VOID *
ZeroBytes (
  OUT VOID   *Buffer,
  IN  UINTN  Length
  )
{
  return FillBytes (Buffer, Length, 0);
}

INTN
CompareBytes (
  IN const VOID  *A,
  IN const VOID  *B,
  IN UINTN       Length
  )
{
  int  Result;

  if (Length == 0) {
    return 0;
  }

  Result = memcmp (A, B, Length);
  // memcmp promises only a sign; this reduces it to -1, 0 or 1.
  return (Result > 0) - (Result < 0);
}

BOOLEAN
GuidEquals (
  IN const EFI_GUID  *A,
  IN const EFI_GUID  *B
  )
{
  return (BOOLEAN)(A->Data1 == B->Data1 &&
                   A->Data2 == B->Data2 &&
                   A->Data3 == B->Data3 &&
                   ReadU64Unaligned (A->Data4) == ReadU64Unaligned (B->Data4));
}

EFI_GUID *
GuidCopy (
  OUT EFI_GUID        *Destination,
  IN  const EFI_GUID  *Source
  )
{
  WriteU64Unaligned (Destination, ReadU64Unaligned (Source));
  WriteU64Unaligned ((UINT8 *)Destination + 8, ReadU64Unaligned ((const UINT8 *)Source + 8));
  return Destination;
}
