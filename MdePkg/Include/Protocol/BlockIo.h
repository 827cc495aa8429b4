/** @file
  The block-I/O protocol: a device read and written in whole logical blocks,
  described by its media record.
**/

#ifndef PROTOCOL_BLOCK_IO_H_
#define PROTOCOL_BLOCK_IO_H_

#include <Base.h>

#define EFI_BLOCK_IO_PROTOCOL_GUID \
  { 0x964E5B21, 0x6459, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } }

/// Revision of a protocol that fills the media record up to its last field.
#define EFI_BLOCK_IO_PROTOCOL_REVISION3  0x2001F

typedef UINT64 EFI_LBA;

typedef struct _EFI_BLOCK_IO_PROTOCOL EFI_BLOCK_IO_PROTOCOL;

/// The device's media.
typedef struct {
  UINT32   MediaId;
  BOOLEAN  RemovableMedia;
  BOOLEAN  MediaPresent;
  BOOLEAN  LogicalPartition;
  BOOLEAN  ReadOnly;
  BOOLEAN  WriteCaching;
  UINT32   BlockSize;
  /// Buffers must be aligned to this many bytes; 0 and 1 mean any.
  UINT32   IoAlign;
  EFI_LBA  LastBlock;
  EFI_LBA  LowestAlignedLba;
  UINT32   LogicalBlocksPerPhysicalBlock;
  UINT32   OptimalTransferLengthGranularity;
} EFI_BLOCK_IO_MEDIA;

typedef EFI_STATUS (EFIAPI *EFI_BLOCK_RESET) (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN BOOLEAN                ExtendedVerification
  );

typedef EFI_STATUS (EFIAPI *EFI_BLOCK_READ) (
  IN  EFI_BLOCK_IO_PROTOCOL  *This,
  IN  UINT32                 MediaId,
  IN  EFI_LBA                Lba,
  IN  UINTN                  BufferSize,
  OUT VOID                   *Buffer
  );

typedef EFI_STATUS (EFIAPI *EFI_BLOCK_WRITE) (
  IN EFI_BLOCK_IO_PROTOCOL  *This,
  IN UINT32                 MediaId,
  IN EFI_LBA                Lba,
  IN UINTN                  BufferSize,
  IN VOID                   *Buffer
  );

typedef EFI_STATUS (EFIAPI *EFI_BLOCK_FLUSH) (
  IN EFI_BLOCK_IO_PROTOCOL  *This
  );

struct _EFI_BLOCK_IO_PROTOCOL {
  UINT64              Revision;
  EFI_BLOCK_IO_MEDIA  *Media;
  EFI_BLOCK_RESET     Reset;
  EFI_BLOCK_READ      ReadBlocks;
  EFI_BLOCK_WRITE     WriteBlocks;
  EFI_BLOCK_FLUSH     FlushBlocks;
};

static_assert (sizeof (EFI_BLOCK_IO_MEDIA) == 48, "the media record's layout");
static_assert (OFFSET_OF (EFI_BLOCK_IO_MEDIA, LastBlock) == 24, "LastBlock at 24");

#endif // PROTOCOL_BLOCK_IO_H_
