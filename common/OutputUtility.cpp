#include <common/OutputUtility.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

#define HEX_DUMP_ROW    16
#define HEX_DUMP_GROUP  8

static BOOLEAN
IsDumpedAsItself (
  IN UINT8  Byte
  )
{
  return (BOOLEAN)((Byte >= '0' && Byte <= '9') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z'));
}

// The character column of the full row that ends at Offset.
static VOID
PrintRowCharacters (
  IN const UINT8  *pBytes,
  IN UINTN        Offset
  )
{
  UINTN  Index;
  UINT8  Byte;

  NVDIMM_DBG_CLEAN (" ");
  for (Index = Offset + 1 - HEX_DUMP_ROW; Index <= Offset; Index++) {
    Byte = pBytes[Index];
    NVDIMM_DBG_CLEAN ("%c", (CHAR8)(IsDumpedAsItself (Byte) ? Byte : '.'));
    if (Index % HEX_DUMP_ROW == HEX_DUMP_GROUP - 1) {
      NVDIMM_DBG_CLEAN (" ");
    }
  }

  NVDIMM_DBG_CLEAN ("\n");
}

VOID
HexDebugPrint (
  IN const VOID  *pBuffer,
  IN UINT32      Length
  )
{
  const UINT8  *pBytes;
  UINTN        Offset;

  if (pBuffer == NULL) {
    NVDIMM_DBG ("pBuffer is NULL");
    return;
  }

  pBytes = (const UINT8 *)pBuffer;
  NVDIMM_DBG_CLEAN ("Hexdump starting at: 0x%p\n", pBuffer);
  for (Offset = 0; Offset < Length; Offset++) {
    if (Offset % HEX_DUMP_ROW == 0) {
      NVDIMM_DBG_CLEAN ("%.3d:", (UINT32)Offset);
    }

    if (Offset % HEX_DUMP_GROUP == 0) {
      NVDIMM_DBG_CLEAN (" ");
    }

    NVDIMM_DBG_CLEAN ("%.2x", pBytes[Offset]);
    if (Offset % HEX_DUMP_ROW == HEX_DUMP_ROW - 1) {
      PrintRowCharacters (pBytes, Offset);
    }
  }
}

VOID
PrintChunked (
  IN const CHAR16  *pText OPTIONAL
  )
{
  CHAR16  Chunk[PRINT_CHUNK_LENGTH + 1];
  UINTN   Remaining;
  UINTN   Piece;

  if (pText == NULL) {
    return;
  }

  Remaining = StrLength (pText);
  while (Remaining > 0) {
    Piece = Remaining < PRINT_CHUNK_LENGTH ? Remaining : PRINT_CHUNK_LENGTH;
    CopyBytes (Chunk, pText, Piece * sizeof (CHAR16));
    Chunk[Piece] = u'\0';
    PrintToOutput (u"%ls", (const CHAR16 *)Chunk);
    pText     += Piece;
    Remaining -= Piece;
  }
}
