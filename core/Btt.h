/** @file
  Block translation table of a namespace: the on-media arenas (info block,
  data area, map, flog and backup info block), their layout, and atomic
  single-block reads and writes through them, with the completion of an
  interrupted write when an arena is read.

  The media is untrusted: every offset, count and size taken from an info
  block, the map or the flog is held to its arena and to the namespace
  before anything is read or written at it. All fields are little-endian.

  The namespace's bytes are reached through NAMESPACE_BYTE_ACCESS, so that
  the table works over whatever gives byte access to a namespace.
**/

#ifndef CORE_BTT_H_
#define CORE_BTT_H_

#include <Base.h>

/**
  Reads bytes of a namespace.

  @param[in]  pContext  The access's own context.
  @param[in]  Offset    Byte offset from the namespace start.
  @param[out] pBuffer   Receives Length bytes.
  @param[in]  Length    Bytes to read.
**/
typedef EFI_STATUS (*NAMESPACE_READ_BYTES)(
  IN  VOID    *pContext,
  IN  UINT64  Offset,
  OUT VOID    *pBuffer,
  IN  UINT64  Length
  );

/**
  Writes bytes of a namespace.

  @param[in] pContext  The access's own context.
  @param[in] Offset    Byte offset from the namespace start.
  @param[in] pBuffer   Length bytes to write.
  @param[in] Length    Bytes to write.
**/
typedef EFI_STATUS (*NAMESPACE_WRITE_BYTES)(
  IN VOID        *pContext,
  IN UINT64      Offset,
  IN const VOID  *pBuffer,
  IN UINT64      Length
  );

/// Byte access to one namespace; Size bounds every offset handed to it.
typedef struct {
  VOID                   *pContext;
  NAMESPACE_READ_BYTES   ReadBytes;
  NAMESPACE_WRITE_BYTES  WriteBytes;
  UINT64                 Size;
} NAMESPACE_BYTE_ACCESS;

#define BTT_MIN_SIZE            0x1000000ull
#define BTT_MAX_ARENA_SIZE      0x8000000000ull
#define BTT_DEFAULT_NFREE       256u
#define BTT_INFO_SIZE           4096u
#define BTT_ALIGNMENT           4096u
#define BTT_FLOG_SLOT_SIZE      64u
#define BTT_MAP_BLOCK_SIZE      64u
#define BTT_MAP_BLOCK_ENTRIES   16u
#define BTT_RTT_IDLE            0x40000000u
#define BTT_SIG_LEN             16u
#define BTT_SIG                 "BTT_ARENA_INFO"

#define BTT_INFO_FLAG_ERROR     0x1u
#define BTT_ARENA_FLAG_BAD_SEQ  0x2u

#define BTT_MAP_ENTRY_LBA_MASK  0x3FFFFFFFu
#define BTT_MAP_ENTRY_ERROR     0x40000000u
#define BTT_MAP_ENTRY_ZERO      0x80000000u
#define BTT_MAP_ENTRY_NORMAL    (BTT_MAP_ENTRY_ERROR | BTT_MAP_ENTRY_ZERO)

#pragma pack(push, 1)

/// The info block that opens an arena and its copy at the arena's end.
typedef struct {
  CHAR8     Sig[BTT_SIG_LEN];
  EFI_GUID  Uuid;
  EFI_GUID  ParentUuid;
  UINT32    Flags;
  UINT16    Major;
  UINT16    Minor;
  UINT32    ExternalLbaSize;
  UINT32    ExternalNLba;
  UINT32    InternalLbaSize;
  UINT32    InternalNLba;
  UINT32    NFree;
  UINT32    InfoSize;
  UINT64    NextOff;
  UINT64    DataOff;
  UINT64    MapOff;
  UINT64    FlogOff;
  UINT64    InfoOff;
  UINT8     Unused[3968];
  UINT64    Checksum;
} BTT_INFO;

/// One 64-byte block of the map.
typedef struct {
  UINT32  Entry[BTT_MAP_BLOCK_ENTRIES];
} BTT_MAP_ENTRIES;

/// One entry of a flog slot.
typedef struct {
  UINT32  Lba;
  UINT32  OldMap;
  UINT32  NewMap;
  UINT32  Seq;
} BTT_FLOG;

/// One 64-byte flog slot: two entries, the newer told by its Seq.
typedef struct {
  BTT_FLOG  Flog[2];
  UINT8     Reserved[32];
} BTT_FLOG_PAIR;

#pragma pack(pop)

static_assert (sizeof (BTT_INFO) == 4096, "BTT_INFO is 4096 bytes");
static_assert (OFFSET_OF (BTT_INFO, Checksum) == 4088, "BTT_INFO checksum at 4088");
static_assert (OFFSET_OF (BTT_INFO, InfoOff) == 112, "BTT_INFO InfoOff at 112");
static_assert (sizeof (BTT_MAP_ENTRIES) == 64, "BTT_MAP_ENTRIES is 64 bytes");
static_assert (sizeof (BTT_FLOG) == 16, "BTT_FLOG is 16 bytes");
static_assert (sizeof (BTT_FLOG_PAIR) == 64, "BTT_FLOG_PAIR is 64 bytes");

/// A flog slot as held in memory.
typedef struct {
  BTT_FLOG_PAIR  FlogPair;
  UINT64         FlogOffset;
  UINT8          Next;
} BTT_FLOG_RUNTIME;

typedef struct {
  UINT32            Flags;
  UINT32            ExternalNLba;
  UINT32            InternalLbaSize;
  UINT32            InternalNLba;
  UINT64            InfoOffset;
  UINT64            DataOffset;
  UINT64            MapOffset;
  UINT64            FlogOffset;
  UINT64            NextOffset;
  /// Namespace offset of the backup info block.
  UINT64            BackupInfoOffset;
  BTT_FLOG_RUNTIME  *pFlogs;
  UINT32            *pRtt;
} BTT_ARENA;

typedef struct {
  BOOLEAN                Initialized;
  EFI_GUID               Uuid;
  EFI_GUID               ParentUuid;
  UINT64                 RawSize;
  UINT32                 ExternalLbaSize;
  UINT32                 InternalLbaSize;
  UINT32                 NFree;
  UINT64                 ExternalNLba;
  UINT32                 NArenas;
  UINT64                 InitialOffset;
  BTT_ARENA              *pArenas;
  NAMESPACE_BYTE_ACCESS  Access;
} BTT;

/**
  Creates the run-time table of a namespace and reads its layout. A
  namespace without a valid info block gets a table that reads zeros and
  lays out its arenas at the first write.

  @param[in]  RawSize        Namespace capacity in bytes.
  @param[in]  LbaSize        The namespace's logical block size.
  @param[in]  pParentUuid    The namespace GUID.
  @param[in]  InitialOffset  Namespace offset of the first arena (4096 below
                             labels of version 1.1, else 0).
  @param[in]  pAccess        Byte access to the namespace; copied.
  @param[out] pUsableSize    OPTIONAL; the bytes the table offers.

  @return The table, or NULL when the namespace is too small, an argument is
          missing, memory runs out, or the layout on the media is damaged.
**/
BTT *
BttInit (
  IN  UINT64                       RawSize,
  IN  UINT32                       LbaSize,
  IN  const EFI_GUID               *pParentUuid,
  IN  UINT64                       InitialOffset,
  IN  const NAMESPACE_BYTE_ACCESS  *pAccess,
  OUT UINT64                       *pUsableSize OPTIONAL
  );

/**
  Reads one logical block.

  @param[in]  pBtt    The table.
  @param[in]  Lba     The block.
  @param[out] pBuffer Receives ExternalLbaSize bytes.

  @retval EFI_SUCCESS            Read (zeros before the first write).
  @retval EFI_INVALID_PARAMETER  NULL argument or Lba out of range.
  @retval EFI_ABORTED            The block's map entry marks an error.
  @retval EFI_VOLUME_CORRUPTED   The map points outside the arena's data.
  @retval other                  The namespace read failed.
**/
EFI_STATUS
BttRead (
  IN  BTT     *pBtt,
  IN  UINT64  Lba,
  OUT VOID    *pBuffer
  );

/**
  Writes one logical block atomically: into a free block first, then the
  flog, then the map entry.

  @param[in] pBtt     The table.
  @param[in] Lba      The block.
  @param[in] pBuffer  ExternalLbaSize bytes.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  NULL argument or Lba out of range.
  @retval EFI_ABORTED            The arena is in error or the layout failed.
  @retval other                  A namespace write failed.
**/
EFI_STATUS
BttWrite (
  IN BTT         *pBtt,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  );

/**
  Frees the table, its arenas and their flog and read-tracking arrays.

  @param[in] pBtt  The table; NULL does nothing.
**/
VOID
BttRelease (
  IN BTT  *pBtt OPTIONAL
  );

#endif // CORE_BTT_H_
