/** @file
  The namespace label storage area of a module (its configuration-data
  partition 2): two label index blocks, then the label slots. The on-media
  records, the in-memory area that holds them, and the helpers every reader
  of an area shares: the state of a slot, the choice of the current index
  block and the release of an area.

  On media, block 0 lies at offset 0 and block 1 at MySize, each MySize
  bytes: a 72-byte header, the free-slot bitmap (bit i mod 8 of byte i / 8
  set while slot i is free) and zero padding. Slot i lies at
  2 * MySize + i * (128 << LabelSize). All fields are little-endian.
**/

#ifndef COMMON_LABEL_STORAGE_AREA_H_
#define COMMON_LABEL_STORAGE_AREA_H_

#include <Base.h>

#define NSINDEX_SIG_LEN           16
/// The signature with its terminating zero byte.
#define NSINDEX_SIGNATURE         "NAMESPACE_INDEX"
#define NSINDEX_FLAGS_LEN         3
/// Bytes of an index block before its free-slot bitmap.
#define NSINDEX_HEADER_SIZE       72
/// Index blocks are a multiple of this size.
#define NSINDEX_ALIGN             256

#define NSLABEL_NAME_LEN          64
#define NSLABEL_SIZE_1_1          128
#define NSLABEL_SIZE_1_2          256
/// Stride of the in-memory label array, whatever the version.
#define NSLABEL_ENTRY_SIZE        256

#define LSA_VERSION_MAJOR         1
#define LSA_VERSION_MINOR_1_1     1
#define LSA_VERSION_MINOR_1_2     2

//
// CheckLabelSlotState answers.
//
#define LABEL_SLOT_FREE           1
#define LABEL_SLOT_IN_USE         2

/// GetLsaFreeSlots: no free slot.
#define LABEL_SLOT_NONE           0xFFFF

/// LabelIndexAreaToRawData: both blocks.
#define LSA_BOTH_INDEXES          2

#pragma pack(push, 1)

/**
  One label index block in memory: the 72 header bytes as on media, then the
  block's own free-slot bitmap of ceil(NumOfLabel / 8) bytes (owned by the
  area).
**/
typedef struct {
  CHAR8   Signature[NSINDEX_SIG_LEN];
  UINT8   Flags[NSINDEX_FLAGS_LEN];
  /// The label size is 128 << LabelSize.
  UINT8   LabelSize;
  /// 1, 2 or 3; the next after s is s mod 3 + 1.
  UINT32  Sequence;
  UINT64  MyOffset;
  UINT64  MySize;
  UINT64  OtherOffset;
  /// Written 2 * MySize, never read.
  UINT64  LabelOffset;
  UINT32  NumOfLabel;
  UINT16  Major;
  UINT16  Minor;
  /// Fletcher-64 over MySize bytes with this field counted as zero.
  UINT64  Checksum;
  UINT8   *pFree;
} NAMESPACE_INDEX;

/**
  One label. Version 1.2 fills all 256 bytes; version 1.1 ends after Slot
  (128 bytes, the rest of its in-memory entry zero).
**/
typedef struct {
  EFI_GUID  Uuid;
  CHAR8     Name[NSLABEL_NAME_LEN];
  UINT32    LabelFlags;
  UINT16    NumOfLabels;
  UINT16    Position;
  UINT64    ISetCookie;
  UINT64    LbaSize;
  UINT64    Dpa;
  UINT64    RawSize;
  UINT32    Slot;
  UINT8     Alignment;
  UINT8     Reserved[3];
  EFI_GUID  TypeGuid;
  EFI_GUID  AddrAbstrGuid;
  UINT8     Reserved1[88];
  UINT64    LabelChecksum;
} NAMESPACE_LABEL;

#pragma pack(pop)

static_assert (OFFSET_OF (NAMESPACE_INDEX, pFree) == NSINDEX_HEADER_SIZE, "the header is 72 bytes");
static_assert (OFFSET_OF (NAMESPACE_INDEX, Checksum) == 64, "index checksum at 64");
static_assert (sizeof (NAMESPACE_LABEL) == NSLABEL_SIZE_1_2, "a version 1.2 label is 256 bytes");
static_assert (OFFSET_OF (NAMESPACE_LABEL, Slot) == 120, "Slot at 120");
static_assert (OFFSET_OF (NAMESPACE_LABEL, TypeGuid) == NSLABEL_SIZE_1_1, "version 1.2 fields after 128");
static_assert (OFFSET_OF (NAMESPACE_LABEL, LabelChecksum) == 248, "label checksum at 248");

/// A module's area in memory; built by a read or a creation.
struct _LABEL_STORAGE_AREA {
  NAMESPACE_INDEX  Index[2];
  /// NumOfLabel of the current block entries, entry i holding slot i.
  NAMESPACE_LABEL  *pLabels;
};

typedef struct _LABEL_STORAGE_AREA LABEL_STORAGE_AREA;

/// Bytes of a bitmap for Slots slots.
UINT32
LabelBitmapSize (
  IN UINT32  Slots
  );

/**
  Slots that both in-memory bitmaps and the label array cover: the smaller
  NumOfLabel of the two blocks, at most MAX_UINT16.
**/
UINT32
GetLsaSlotCount (
  IN const LABEL_STORAGE_AREA  *pLsa
  );

/// TRUE while the slot's bit is set; Slot must lie below the bitmap's slots.
BOOLEAN
IsLabelSlotFree (
  IN const NAMESPACE_INDEX  *pIndex,
  IN UINT32                 Slot
  );

/// Marks a slot free or in use in a block's bitmap; Slot must lie below the bitmap's slots.
VOID
SetLabelSlotFree (
  IN OUT NAMESPACE_INDEX  *pIndex,
  IN     UINT32           Slot,
  IN     BOOLEAN          Free
  );

/**
  The state of a slot in an index block.

  @param[in]  pIndex  The block.
  @param[in]  Slot    The slot.
  @param[out] pState  LABEL_SLOT_FREE or LABEL_SLOT_IN_USE.

  @retval EFI_SUCCESS            *pState holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a block without a bitmap,
                                 or a slot at or past its NumOfLabel.
**/
EFI_STATUS
CheckLabelSlotState (
  IN  const NAMESPACE_INDEX  *pIndex,
  IN  UINT16                 Slot,
  OUT UINT16                 *pState
  );

/**
  Chooses the current index block by the two sequence numbers: of a sum of
  4 the smaller, else the larger; equal numbers choose block 1.

  @param[in]  pLsa           The area.
  @param[out] pCurrentIndex  Receives 0 or 1; may be NULL when pOtherIndex is not.
  @param[out] pOtherIndex    Receives the other block; may be NULL when pCurrentIndex is not.

  @retval EFI_SUCCESS            Chosen.
  @retval EFI_INVALID_PARAMETER  A NULL area, both outputs NULL, or a sum of
                                 the sequence numbers outside 1 to 6.
**/
EFI_STATUS
GetLsaIndexes (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT UINT16                    *pCurrentIndex OPTIONAL,
  OUT UINT16                    *pOtherIndex OPTIONAL
  );

/// Releases both bitmaps, the labels and the area and clears *ppLsa; NULL does nothing.
VOID
FreeLabelStorageData (
  IN OUT LABEL_STORAGE_AREA  **ppLsa
  );

#endif // COMMON_LABEL_STORAGE_AREA_H_
