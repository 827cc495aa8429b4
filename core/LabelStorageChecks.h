/** @file
  Private to the label storage files: what reading and writing an area
  share, the module lookup and the checks of the index blocks' geometry.

  Both in-memory bitmaps hold LabelBitmapSize of block 0's NumOfLabel
  bytes, and a block whose geometry differs from block 0's is invalid.
**/

#ifndef CORE_LABEL_STORAGE_CHECKS_H_
#define CORE_LABEL_STORAGE_CHECKS_H_

#include <Base.h>
#include <common/LabelStorageArea.h>
#include <core/Dimm.h>

/// Where an index block keeps its checksum.
#define LSA_OFFSET_CHECKSUM  OFFSET_OF (NAMESPACE_INDEX, Checksum)

/// The listed module of that id when the system manages it, else NULL.
DIMM *
FindManageableDimm (
  IN UINT16  DimmID
  );

/// MySize for a bitmap of BitmapBytes: header and bitmap rounded up to whole alignment units.
UINT64
IndexSizeFor (
  IN UINT64  BitmapBytes
  );

/// Bytes of one label on media: 128 for version 1.1, else 256.
UINT32
IndexLabelBytes (
  IN const NAMESPACE_INDEX  *pIndex
  );

/// TRUE when the two blocks have the same MySize, NumOfLabel and LabelSize.
BOOLEAN
SameGeometry (
  IN const NAMESPACE_INDEX  *pFirst,
  IN const NAMESPACE_INDEX  *pSecond
  );

/// TRUE when Slots labels of LabelBytes after two blocks of MySize fit into Limit bytes.
BOOLEAN
AreaFits (
  IN UINT64  MySize,
  IN UINT32  Slots,
  IN UINT64  LabelBytes,
  IN UINT64  Limit
  );

/**
  Checks both index blocks; Valid receives which passed.

  @retval EFI_SUCCESS           At least one block is valid.
  @retval EFI_NOT_FOUND         The record is all zero.
  @retval EFI_VOLUME_CORRUPTED  Neither block is valid.
  @retval others                A block could not be serialised.
**/
EFI_STATUS
ValidateIndexBlocks (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT BOOLEAN                   Valid[2]
  );

#endif // CORE_LABEL_STORAGE_CHECKS_H_
