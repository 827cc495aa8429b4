#include <Library/BaseLib.h>

// Assembled byte by byte: no aligned access is ever made, and the value is
// little-endian whatever the host's byte order.

UINT16
ReadU16Unaligned (
  IN const VOID  *Buffer
  )
{
  const UINT8  *Bytes;

  Bytes = (const UINT8 *)Buffer;
  return (UINT16)(Bytes[0] | (Bytes[1] << 8));
}

UINT32
ReadU32Unaligned (
  IN const VOID  *Buffer
  )
{
  const UINT8  *Bytes;

  Bytes = (const UINT8 *)Buffer;
  return (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16) | ((UINT32)Bytes[3] << 24);
}

UINT64
ReadU64Unaligned (
  IN const VOID  *Buffer
  )
{
  const UINT8  *Bytes;
  UINT64       Value;
  UINTN        Index;

  Bytes = (const UINT8 *)Buffer;
  Value = 0;
  for (Index = 8; Index > 0; Index--) {
    Value = (Value << 8) | Bytes[Index - 1];
  }
  return Value;
}

UINT64
WriteU64Unaligned (
  OUT VOID    *Buffer,
  IN  UINT64  Value
  )
{
  UINT8  *Bytes;
  UINTN  Index;

  Bytes = (UINT8 *)Buffer;
  for (Index = 0; Index < 8; Index++) {
    Bytes[Index] = (UINT8)(Value >> (8 * Index));
  }
  return Value;
}
