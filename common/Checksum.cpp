/*
 * Keeps a 64-bit Fletcher-style checksum over little-endian 32-bit words, with one call either
 * storing it or comparing it with the stored value. A checksum field inside the buffer counts as
 * zero, so the result is the same before and after the field is written.
 */
#include <common/Utility.h>

#include <Library/BaseLib.h>
#include <shim/DebugLog.h>

#define CHECKSUM_FIELD_SIZE  8

static UINT32
ReadWordLe (
  IN const UINT8  *pBytes
  )
{
  return (UINT32)pBytes[0] | ((UINT32)pBytes[1] << 8) | ((UINT32)pBytes[2] << 16) | ((UINT32)pBytes[3] << 24);
}

BOOLEAN
ChecksumOperations (
  IN     const VOID  *pBuffer,
  IN     UINT64      Size,
  IN OUT VOID        *pChecksum,
  IN     BOOLEAN     Insert
  )
{
  const UINT8  *pBytes;
  UINTN        BufferAddress;
  UINTN        FieldAddress;
  UINT64       FieldOffset;
  UINT64       Offset;
  UINT32       Lo;
  UINT32       Hi;
  UINT64       Calculated;
  UINT64       Stored;

  BufferAddress = reinterpret_cast<UINTN>(pBuffer);
  FieldAddress  = reinterpret_cast<UINTN>(pChecksum);

  // A trailing part of a word would make ReadWordLe read past the buffer.
  if (Size % sizeof (UINT32) != 0) {
    NVDIMM_DBG ("The size specified for the checksum is not properly aligned");
    return FALSE;
  }

  // Equal remainders modulo 4 put an inner field on a word offset; otherwise Offset would step
  // past FieldOffset without matching it.
  if ((BufferAddress & 0x3) != (FieldAddress & 0x3)) {
    NVDIMM_DBG ("The address and the checksum address are not aligned together");
    return FALSE;
  }

  if (pBuffer == NULL || pChecksum == NULL) {
    NVDIMM_DBG ("The address or checksum pointer equal NULL");
    return FALSE;
  }

  // The field is either part of the checksummed bytes or apart from them. A
  // field across either end of the buffer has no checksum that would verify
  // after it was stored, and half of it lies outside the bytes given.
  FieldOffset = FieldAddress - BufferAddress;
  // With Size 16, a field at offset 12 has only 4 bytes left and is refused.
  if ((FieldAddress < BufferAddress && BufferAddress - FieldAddress < CHECKSUM_FIELD_SIZE) ||
      (FieldAddress >= BufferAddress && FieldOffset < Size && Size - FieldOffset < CHECKSUM_FIELD_SIZE))
  {
    NVDIMM_DBG ("The checksum field crosses an end of the buffer");
    return FALSE;
  }

  pBytes = static_cast<const UINT8 *>(pBuffer);
  Lo     = 0;
  Hi     = 0;
  Offset = 0;
  while (Offset < Size) {
    if (FieldAddress >= BufferAddress && Offset == FieldOffset) {
      // Two zero words.
      Hi     += Lo;
      Hi     += Lo;
      Offset += CHECKSUM_FIELD_SIZE;
      continue;
    }

    // Both sums wrap at 32 bits. Words 1 and 2 give Lo 1, Hi 1, then Lo 3, Hi 4, so the result is
    // 0x0000000400000003.
    Lo     += ReadWordLe (pBytes + Offset);
    Hi     += Lo;
    Offset += sizeof (UINT32);
  }

  Calculated = ((UINT64)Hi << 32) | Lo;

  if (Insert) {
    WriteU64Unaligned (pChecksum, Calculated);
    return TRUE;
  }

  Stored = ReadU64Unaligned (pChecksum);
  if (Stored != Calculated) {
    NVDIMM_DBG ("Checksum = %llx", Stored);
    NVDIMM_DBG ("Calculated checksum = %llx", Calculated);
    return FALSE;
  }

  return TRUE;
}
