// libFuzzer target of session images: the image taken apart into the
// process's session as loading a session file does, then played back, every
// tag, partition, record, command record and table read, and the image
// composed again. The input is the image, in a buffer of exactly its size.

#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrInternal.h>
#include <common/PbrRecords.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// Reads stop after this many of each kind, so a slow input stays a slow
// input and not a timeout.
constexpr UINT32  kReads = 32;

void
ReadTags ()
{
  UINT32  Count = 0;

  PbrGetTagCount (&Count);
  for (UINT32 Index = 0; Index < Count && Index < kReads; Index++) {
    UINT32         TagId;
    CHAR16         *pName        = nullptr;
    CHAR16         *pDescription = nullptr;
    PBR_TAG_ENTRY  *pEntries     = nullptr;
    UINT32         EntryCount    = 0;

    if (PbrGetTag (Index, &TagId, &pName, &pDescription, &pEntries, &EntryCount) == EFI_SUCCESS) {
      ReleasePool (pName);
      ReleasePool (pDescription);
      ReleasePool (pEntries);
    }
    PbrResetSession (Index);
  }
  PbrResetSession (Count);
}

void
ReadPartitions ()
{
  for (UINT32 Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    const UINT32  Signature = gPbrContext.Partitions[Slot].Signature;
    UINT32        RecordCount;
    VOID          *pData;
    UINT32        Size;
    INT32         RecordIndex;

    if (Signature == 0 || PbrGetPartitionInfo (Signature, &RecordCount, nullptr, nullptr) != EFI_SUCCESS) {
      continue;
    }
    for (INT64 Index : { INT64{ 0 }, INT64{ 1 }, INT64{ RecordCount } - 1, INT64{ RecordCount } }) {
      if (Index >= 0 && Index <= MAX_INT32 &&
          PbrGetData (Signature, static_cast<INT32>(Index), &pData, &Size, &RecordIndex) == EFI_SUCCESS)
      {
        ReleasePool (pData);
      }
    }
    for (UINT32 Read = 0; Read < kReads; Read++) {
      if (PbrGetData (Signature, -1, &pData, &Size, &RecordIndex) != EFI_SUCCESS) {
        break;
      }
      ReleasePool (pData);
    }
  }
}

// Plays the command records back into a command of the opcode each record
// names, as the pass-through does.
void
PlayCommands ()
{
  static FW_CMD  Cmd;
  UINT32         RecordCount = 0;

  if (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, &RecordCount, nullptr, nullptr) != EFI_SUCCESS) {
    return;
  }
  PbrResetSession (0);
  for (UINT32 Index = 0; Index < RecordCount && Index < kReads; Index++) {
    VOID        *pData = nullptr;
    UINT32      Size   = 0;
    EFI_STATUS  Returned;

    std::memset (&Cmd, 0, offsetof (FW_CMD, InputPayload));
    Cmd.OutputPayloadSize      = FW_CMD_SMALL_PAYLOAD_SIZE;
    Cmd.OutputLargePayloadSize = (Index % 2 == 0) ? FW_CMD_LARGE_PAYLOAD_SIZE : 0;
    if (PbrGetData (PBR_PASS_THRU_SIG, static_cast<INT32>(Index), &pData, &Size, nullptr) == EFI_SUCCESS) {
      if (Size >= sizeof (PbrPassThruReq)) {
        PbrPassThruReq  Req;
        std::memcpy (&Req, pData, sizeof (Req));
        Cmd.Opcode    = Req.Opcode;
        Cmd.SubOpcode = Req.SubOpcode;
      }
      ReleasePool (pData);
    }
    PbrGetPassThruRecord (&gPbrContext, &Cmd, &Returned);
  }
}

void
ReadTables ()
{
  for (UINT32 Type : { PBR_TABLE_SMBIOS, PBR_TABLE_NFIT, PBR_TABLE_PCAT, PBR_TABLE_PMTT }) {
    VOID    *pTable = nullptr;
    UINT32  Size    = 0;

    if (PbrGetTableRecord (&gPbrContext, Type, &pTable, &Size) == EFI_SUCCESS) {
      ReleasePool (pTable);
    }
  }
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  if (Size > MAX_UINT32) {
    return 0;
  }

  // Exactly the bytes of the image, nothing beyond.
  UINT8  *pImage = static_cast<UINT8 *>(AllocateRawPool (Size));
  if (pImage == nullptr) {
    return 0;
  }
  if (Size > 0) {
    std::memcpy (pImage, pData, Size);
  }

  PbrCtxFreeSession (&gPbrContext);
  gPbrContext.Mode = PBR_MODE_NORMAL;
  PbrCheckImageLayout (pImage, static_cast<UINT32>(Size));
  if (PbrDecomposeSession (&gPbrContext, pImage, static_cast<UINT32>(Size)) == EFI_SUCCESS) {
    gPbrContext.Mode = PBR_MODE_PLAYBACK;
    ReadTags ();
    ReadPartitions ();
    PlayCommands ();
    ReadTables ();

    VOID    *pComposed = nullptr;
    UINT32  ComposedSize;
    if (PbrGetSession (&pComposed, &ComposedSize) == EFI_SUCCESS) {
      ReleasePool (pComposed);
    }
  }

  PbrCtxFreeSession (&gPbrContext);
  gPbrContext.Mode = PBR_MODE_NORMAL;
  ReleasePool (pImage);
  return 0;
}
