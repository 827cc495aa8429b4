/** @file
  A module's label storage area read into memory and checked, and the
  serialisation of its index blocks. The changes and the write are
  LabelStorageWrite.cpp.

  Both in-memory bitmaps always hold LabelBitmapSize of block 0's
  NumOfLabel bytes (block 0's geometry is the one checked against the
  partition), and a block whose MySize, NumOfLabel or LabelSize differs from
  block 0's is invalid, so labels and bitmaps are sized from one geometry.
  The read gives an invalid block the sequence number 0, which the
  sequence rule never prefers over a valid block.
**/

#include <core/LabelStorage.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/FwCmdTransport.h>
#include <core/LabelStorageChecks.h>
#include <core/PcdTransfer.h>
#include <shim/DebugLog.h>

/// The first small-payload read of the index blocks; the second reads as many again and both bitmaps.
#define LSA_SMALL_INDEX_READ_SIZE  176u
/// The sequence number the read gives a block that failed validation.
#define LSA_INVALID_SEQUENCE       0u
/// Above this shift a label would be larger than any partition.
#define LSA_MAX_LABEL_SIZE_SHIFT   16u

#define LSA_OFFSET_MY_SIZE         OFFSET_OF (NAMESPACE_INDEX, MySize)
#define LSA_OFFSET_NUM_OF_LABEL    OFFSET_OF (NAMESPACE_INDEX, NumOfLabel)
#define LSA_OFFSET_LABEL_SIZE      OFFSET_OF (NAMESPACE_INDEX, LabelSize)

DIMM *
FindManageableDimm (
  IN UINT16  DimmID
  )
{
  DIMM  *pDimm;

  pDimm = GetDimmByPid (DimmID, GetDimmList ());
  if (pDimm == NULL || !IsDimmManageable (pDimm)) {
    return NULL;
  }
  return pDimm;
}

UINT64
IndexSizeFor (
  IN UINT64  BitmapBytes
  )
{
  UINT64  Bytes;

  Bytes = NSINDEX_HEADER_SIZE + BitmapBytes;
  return (Bytes + NSINDEX_ALIGN - 1) / NSINDEX_ALIGN * NSINDEX_ALIGN;
}

/// 128 << LabelSize, MAX_UINT64 for shifts no partition could hold.
static UINT64
IndexSlotBytes (
  IN UINT8  LabelSize
  )
{
  return LabelSize < LSA_MAX_LABEL_SIZE_SHIFT ? ((UINT64)NSLABEL_SIZE_1_1 << LabelSize) : MAX_UINT64;
}

static BOOLEAN
IsIndexVersion1_1 (
  IN const NAMESPACE_INDEX  *pIndex
  )
{
  return pIndex->Major == LSA_VERSION_MAJOR && pIndex->Minor == LSA_VERSION_MINOR_1_1;
}

UINT32
IndexLabelBytes (
  IN const NAMESPACE_INDEX  *pIndex
  )
{
  return IsIndexVersion1_1 (pIndex) ? NSLABEL_SIZE_1_1 : NSLABEL_SIZE_1_2;
}

BOOLEAN
SameGeometry (
  IN const NAMESPACE_INDEX  *pFirst,
  IN const NAMESPACE_INDEX  *pSecond
  )
{
  return pFirst->MySize == pSecond->MySize && pFirst->NumOfLabel == pSecond->NumOfLabel &&
         pFirst->LabelSize == pSecond->LabelSize;
}

BOOLEAN
AreaFits (
  IN UINT64  MySize,
  IN UINT32  Slots,
  IN UINT64  LabelBytes,
  IN UINT64  Limit
  )
{
  if (MySize > Limit / 2) {
    return FALSE;
  }
  return Slots == 0 || LabelBytes <= (Limit - 2 * MySize) / Slots;
}

static BOOLEAN
IsAreaAllZero (
  IN const LABEL_STORAGE_AREA  *pLsa
  )
{
  const UINT8  *pBytes;
  UINTN        Index;

  pBytes = (const UINT8 *)pLsa;
  for (Index = 0; Index < sizeof (*pLsa); Index++) {
    if (pBytes[Index] != 0) {
      return FALSE;
    }
  }
  return TRUE;
}

EFI_STATUS
ValidateIndexBlocks (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT BOOLEAN                   Valid[2]
  )
{
  const NAMESPACE_INDEX  *pIndex;
  EFI_STATUS             ReturnCode;
  UINT8                  *pRaw;
  UINT16                 Block;
  UINT64                 OtherOffset;

  Valid[0] = FALSE;
  Valid[1] = FALSE;
  if (IsAreaAllZero (pLsa)) {
    return EFI_NOT_FOUND;
  }

  for (Block = 0; Block < 2; Block++) {
    pIndex = &pLsa->Index[Block];
    if (CompareBytes (pIndex->Signature, NSINDEX_SIGNATURE, NSINDEX_SIG_LEN) != 0) {
      NVDIMM_DBG ("The signature of the NAMESPACE INDEX %d is incorrect.", Block);
      continue;
    }
    // Before the serialisation: the bitmaps hold block 0's slots only.
    if (!SameGeometry (pIndex, &pLsa->Index[0])) {
      NVDIMM_DBG ("The geometry of the NAMESPACE INDEX %d differs from index 0.", Block);
      continue;
    }
    pRaw       = NULL;
    ReturnCode = LabelIndexAreaToRawData (pLsa, Block, &pRaw);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (!ChecksumOperations (pRaw, pIndex->MySize, pRaw + LSA_OFFSET_CHECKSUM, FALSE)) {
      // Tolerated: the other fields decide.
      NVDIMM_DBG ("Incorrect checksum of the NAMESPACE INDEX %d.", Block);
    }
    ReleasePool (pRaw);

    OtherOffset = (Block == 0) ? pIndex->MySize : 0;
    if (pIndex->MyOffset != Block * pIndex->MySize || pIndex->OtherOffset != OtherOffset) {
      NVDIMM_DBG ("Size and/or offsets are incorrect in NAMESPACE INDEX %d.", Block);
      NVDIMM_DBG ("MyOffset: %d, MySize: %d, OtherOffset: %d", pIndex->MyOffset, pIndex->MySize,
                  pIndex->OtherOffset);
      continue;
    }
    if (pIndex->Sequence < 1 || pIndex->Sequence > 3) {
      NVDIMM_DBG ("Invalid sequence number in the NAMESPACE INDEX %d.", Block);
      continue;
    }
    if (pIndex->Major != LSA_VERSION_MAJOR) {
      NVDIMM_DBG ("Index Major Version %d not supported NAMESPACE INDEX %d.", pIndex->Major, Block);
      continue;
    }
    if (pIndex->Minor != LSA_VERSION_MINOR_1_1 && pIndex->Minor != LSA_VERSION_MINOR_1_2) {
      NVDIMM_DBG ("Index Minor Version %d not supported NAMESPACE INDEX %d.", pIndex->Minor, Block);
      continue;
    }
    if (pIndex->Minor == LSA_VERSION_MINOR_1_2 && pIndex->LabelSize != 1) {
      NVDIMM_DBG ("Invalid label size, Index %d: %d", Block, IndexSlotBytes (pIndex->LabelSize));
      continue;
    }
    Valid[Block] = TRUE;
  }

  if (!Valid[0] && !Valid[1]) {
    NVDIMM_DBG ("No valid Index Blocks found.");
    return EFI_VOLUME_CORRUPTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
ValidateLsaData (
  IN const LABEL_STORAGE_AREA  *pLsa
  )
{
  BOOLEAN  Valid[2];

  if (pLsa == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return ValidateIndexBlocks (pLsa, Valid);
}

EFI_STATUS
LabelIndexAreaToRawData (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  IN  UINT16                    Which,
  OUT UINT8                     **ppRawData
  )
{
  UINT64  MySize;
  UINT32  BitmapBytes;
  UINT16  First;
  UINT16  Last;
  UINT16  Block;
  UINT8   *pRaw;
  UINT8   *pBlock;

  if (pLsa == NULL || ppRawData == NULL || Which > LSA_BOTH_INDEXES) {
    return EFI_INVALID_PARAMETER;
  }
  MySize = (Which == LSA_BOTH_INDEXES) ? pLsa->Index[0].MySize : pLsa->Index[Which].MySize;
  if (MySize == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (MySize < NSINDEX_HEADER_SIZE) {
    NVDIMM_DBG ("TotalIndexSize is smaller than FreeOffset. Leads to negative destination buffer size.");
    return EFI_BAD_BUFFER_SIZE;
  }
  // Both bitmaps are sized from block 0, whichever block is asked for.
  BitmapBytes = LabelBitmapSize (pLsa->Index[0].NumOfLabel);
  if (MySize > PCD_PARTITION_SIZE / 2 || MySize - NSINDEX_HEADER_SIZE < BitmapBytes) {
    NVDIMM_DBG ("Index size %d does not hold a bitmap of %d bytes.", MySize, BitmapBytes);
    return EFI_BAD_BUFFER_SIZE;
  }
  First = (Which == LSA_BOTH_INDEXES) ? 0 : Which;
  Last  = (Which == LSA_BOTH_INDEXES) ? 1 : Which;
  for (Block = First; Block <= Last; Block++) {
    if (BitmapBytes != 0 && pLsa->Index[Block].pFree == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }

  pRaw = (UINT8 *)AllocateZeroPool ((UINTN)(MySize * (Last - First + 1)));
  if (pRaw == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (Block = First; Block <= Last; Block++) {
    pBlock = pRaw + (Block - First) * MySize;
    CopyBytes (pBlock, &pLsa->Index[Block], NSINDEX_HEADER_SIZE);
    if (BitmapBytes != 0) {
      CopyBytes (pBlock + NSINDEX_HEADER_SIZE, pLsa->Index[Block].pFree, BitmapBytes);
    }
  }
  *ppRawData = pRaw;
  return EFI_SUCCESS;
}

/**
  The index bytes of the area: the whole partition over the large payload,
  or its first 128-byte units over the small one (ppRaw a partition image).
  *pReadEnd receives how many bytes from offset 0 were really read.
**/
static EFI_STATUS
ReadIndexBytes (
  IN  DIMM     *pDimm,
  IN  BOOLEAN  LargePayload,
  OUT UINT8    **ppRaw,
  OUT UINT64   *pReadEnd
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      PartitionSize;
  UINT64      SecondSize;
  UINT64      End;

  *pReadEnd = 0;
  if (LargePayload) {
    ReturnCode = FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, ppRaw);
    if (!EFI_ERROR (ReturnCode)) {
      *pReadEnd = pDimm->PcdLsaPartitionSize;
    }
    return ReturnCode;
  }

  ReturnCode = FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 0, LSA_SMALL_INDEX_READ_SIZE, ppRaw);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  PartitionSize = pDimm->PcdLsaPartitionSize;
  // The first read reached at least the header of block 0.
  SecondSize = LSA_SMALL_INDEX_READ_SIZE +
               2 * (UINT64)LabelBitmapSize (ReadU32Unaligned (*ppRaw + LSA_OFFSET_NUM_OF_LABEL));
  if (PCD_GET_SMALL_PAYLOAD_DATA_SIZE + SecondSize > PartitionSize) {
    // A slot count no partition holds; an erased area is still told as such.
    if (ReadU64Unaligned (*ppRaw + LSA_OFFSET_MY_SIZE) == 0) {
      *pReadEnd = LSA_SMALL_INDEX_READ_SIZE < PartitionSize ? LSA_SMALL_INDEX_READ_SIZE : PartitionSize;
      return EFI_SUCCESS;
    }
    NVDIMM_WARN ("Invalid index size or NSlot.  Label size: %d NSlot: %d",
                 IndexSlotBytes ((*ppRaw)[LSA_OFFSET_LABEL_SIZE]), ReadU32Unaligned (*ppRaw + LSA_OFFSET_NUM_OF_LABEL));
    return EFI_VOLUME_CORRUPTED;
  }
  ReturnCode = FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, LSA_SMALL_INDEX_READ_SIZE,
                                               (UINT32)SecondSize, ppRaw);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  End = LSA_SMALL_INDEX_READ_SIZE + SecondSize;
  End = (End + PCD_GET_SMALL_PAYLOAD_DATA_SIZE - 1) / PCD_GET_SMALL_PAYLOAD_DATA_SIZE * PCD_GET_SMALL_PAYLOAD_DATA_SIZE;
  *pReadEnd = End < PartitionSize ? End : PartitionSize;
  return EFI_SUCCESS;
}

/// Checks block 0's geometry against the partition and the bytes read, and copies both blocks.
static EFI_STATUS
LoadIndexBlocks (
  IN     const UINT8         *pRaw,
  IN     UINT64              PartitionSize,
  IN     UINT64              ReadEnd,
  IN OUT LABEL_STORAGE_AREA  *pLsa
  )
{
  UINT64  MySize;
  UINT32  Slots;
  UINT32  BitmapBytes;
  UINT64  Expected;
  UINT16  Block;

  MySize      = ReadU64Unaligned (pRaw + LSA_OFFSET_MY_SIZE);
  Slots       = ReadU32Unaligned (pRaw + LSA_OFFSET_NUM_OF_LABEL);
  BitmapBytes = LabelBitmapSize (Slots);
  Expected    = IndexSizeFor (BitmapBytes);
  if (MySize != Expected) {
    NVDIMM_WARN ("Invalid index size. Label size: %d Calculated size: %d", MySize, Expected);
    return EFI_VOLUME_CORRUPTED;
  }
  if (!AreaFits (MySize, Slots, IndexSlotBytes (pRaw[LSA_OFFSET_LABEL_SIZE]), PartitionSize)) {
    NVDIMM_WARN ("Invalid index size or NSlot.  Label size: %d NSlot: %d", IndexSlotBytes (pRaw[LSA_OFFSET_LABEL_SIZE]),
                 Slots);
    return EFI_VOLUME_CORRUPTED;
  }
  if (MySize + NSINDEX_HEADER_SIZE + BitmapBytes > ReadEnd) {
    NVDIMM_WARN ("Index blocks of %d bytes were not read whole (%d bytes read).", MySize, ReadEnd);
    return EFI_VOLUME_CORRUPTED;
  }

  for (Block = 0; Block < 2; Block++) {
    CopyBytes (&pLsa->Index[Block], pRaw + Block * MySize, NSINDEX_HEADER_SIZE);
    pLsa->Index[Block].pFree = (UINT8 *)AllocateZeroPool (BitmapBytes);
    if (pLsa->Index[Block].pFree == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    CopyBytes (pLsa->Index[Block].pFree, pRaw + Block * MySize + NSINDEX_HEADER_SIZE, BitmapBytes);
  }
  return EFI_SUCCESS;
}

/// Copies the labels of the current block into the area: all of them, or over the small payload the used ones.
static EFI_STATUS
LoadLabels (
  IN     DIMM                *pDimm,
  IN     BOOLEAN             LargePayload,
  IN OUT UINT8               **ppRaw,
  IN     UINT16              Current,
  IN OUT LABEL_STORAGE_AREA  *pLsa
  )
{
  const NAMESPACE_INDEX  *pIndex;
  EFI_STATUS             ReturnCode;
  UINT64                 LabelsStart;
  UINT32                 LabelBytes;
  UINT32                 Group;
  UINT32                 Bit;
  UINT32                 Slot;
  UINT64                 Offset;

  pIndex      = &pLsa->Index[Current];
  LabelsStart = 2 * pIndex->MySize;
  LabelBytes  = IndexLabelBytes (pIndex);

  if (LargePayload) {
    if (LabelBytes == NSLABEL_SIZE_1_2) {
      CopyBytes (pLsa->pLabels, *ppRaw + LabelsStart, (UINTN)pIndex->NumOfLabel * NSLABEL_ENTRY_SIZE);
    } else {
      for (Slot = 0; Slot < pIndex->NumOfLabel; Slot++) {
        CopyBytes (&pLsa->pLabels[Slot], *ppRaw + LabelsStart + (UINT64)Slot * LabelBytes, LabelBytes);
      }
    }
    return EFI_SUCCESS;
  }

  for (Group = 0; Group < LabelBitmapSize (pIndex->NumOfLabel); Group++) {
    // Eight free slots at once.
    if (pIndex->pFree[Group] == 0xFF) {
      continue;
    }
    for (Bit = 0; Bit < 8; Bit++) {
      Slot = Group * 8 + Bit;
      if (Slot >= pIndex->NumOfLabel) {
        break;
      }
      if ((pIndex->pFree[Group] & (1u << Bit)) != 0) {
        continue;
      }
      Offset     = LabelsStart + (UINT64)Slot * LabelBytes;
      ReturnCode = FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, (UINT32)Offset, LabelBytes, ppRaw);
      if (EFI_ERROR (ReturnCode)) {
        return ReturnCode;
      }
      CopyBytes (&pLsa->pLabels[Slot], *ppRaw + Offset, LabelBytes);
    }
  }
  return EFI_SUCCESS;
}

/// ReadLabelStorageArea for a manageable module's record.
static EFI_STATUS
ReadAreaOfDimm (
  IN  DIMM                *pDimm,
  OUT LABEL_STORAGE_AREA  **ppLsa
  )
{
  EFI_STATUS             ReturnCode;
  LABEL_STORAGE_AREA     *pLsa;
  const NAMESPACE_INDEX  *pIndex;
  UINT8                  *pRaw;
  BOOLEAN                LargePayload;
  BOOLEAN                Valid[2];
  UINT64                 ReadEnd;
  UINT64                 PartitionSize;
  UINT16                 Current;
  UINT16                 Block;

  *ppLsa = NULL;
  NVDIMM_DBG ("Reading LSA for DIMM %x ...", pDimm->DeviceHandle);

  LargePayload = FALSE;
  ReturnCode   = IsLargePayloadAvailable (pDimm, &LargePayload);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayload)", ReturnCode);
    return ReturnCode;
  }

  pRaw       = NULL;
  pLsa       = NULL;
  ReadEnd    = 0;
  ReturnCode = ReadIndexBytes (pDimm, LargePayload, &pRaw, &ReadEnd);
  if (EFI_ERROR (ReturnCode)) {
    if (ReturnCode != EFI_NO_MEDIA && ReturnCode != EFI_NO_RESPONSE && ReturnCode != EFI_VOLUME_CORRUPTED) {
      NVDIMM_DBG ("FwCmdGetPlatformConfigData returned: 0x%x", ReturnCode);
    }
    goto Finish;
  }
  // The transfers have checked the size against the partition maximum.
  PartitionSize = pDimm->PcdLsaPartitionSize;
  if (ReadEnd < NSINDEX_HEADER_SIZE || ReadEnd > PartitionSize) {
    NVDIMM_WARN ("Partition of %d bytes holds no index block.", PartitionSize);
    ReturnCode = EFI_VOLUME_CORRUPTED;
    goto Finish;
  }

  pLsa = (LABEL_STORAGE_AREA *)AllocateZeroPool (sizeof (*pLsa));
  if (pLsa == NULL) {
    NVDIMM_WARN ("Can't allocate memory Label Storage Area");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  if (ReadU64Unaligned (pRaw + LSA_OFFSET_MY_SIZE) != 0) {
    ReturnCode = LoadIndexBlocks (pRaw, PartitionSize, ReadEnd, pLsa);
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
  }

  ReturnCode = ValidateIndexBlocks (pLsa, Valid);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  // An invalid block must never be chosen as the current one.
  for (Block = 0; Block < 2; Block++) {
    if (!Valid[Block]) {
      pLsa->Index[Block].Sequence = LSA_INVALID_SEQUENCE;
    }
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  pIndex = &pLsa->Index[Current];
  if (!AreaFits (pIndex->MySize, pIndex->NumOfLabel, IndexLabelBytes (pIndex), PartitionSize)) {
    NVDIMM_WARN ("Invalid index size or NSlot.  Label size: %d NSlot: %d", IndexLabelBytes (pIndex),
                 pIndex->NumOfLabel);
    ReturnCode = EFI_VOLUME_CORRUPTED;
    goto Finish;
  }

  pLsa->pLabels = (NAMESPACE_LABEL *)AllocateZeroPool ((UINTN)pIndex->NumOfLabel * NSLABEL_ENTRY_SIZE);
  if (pLsa->pLabels == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  NVDIMM_DBG ("Read from the LSA for DIMM %x: Current index size %d :: No of labels %d", pDimm->DeviceHandle,
              pIndex->MySize, pIndex->NumOfLabel);

  ReturnCode = LoadLabels (pDimm, LargePayload, &pRaw, Current, pLsa);

Finish:
  ReleasePool (pRaw);
  if (EFI_ERROR (ReturnCode)) {
    FreeLabelStorageData (&pLsa);
    return ReturnCode;
  }
  *ppLsa = pLsa;
  return EFI_SUCCESS;
}

EFI_STATUS
ReadLabelStorageArea (
  IN  UINT16              DimmID,
  OUT LABEL_STORAGE_AREA  **ppLsa
  )
{
  DIMM  *pDimm;

  if (ppLsa == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppLsa = NULL;
  pDimm  = FindManageableDimm (DimmID);
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return ReadAreaOfDimm (pDimm, ppLsa);
}

BOOLEAN
IsLsaMissingOnAnyDimm (
  VOID
  )
{
  LIST_ENTRY  *pDimms;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;

  pDimms = GetDimmList ();
  if (pDimms == NULL) {
    return FALSE;
  }
  LIST_FOR_EACH (pNode, pDimms) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (IsDimmManageable (pDimm) && pDimm->LsaStatus == LSA_STATUS_NOT_FOUND) {
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS
IsDimmLsaVersion1_2 (
  IN  DIMM     *pDimm,
  OUT BOOLEAN  *pIsLsa1_2
  )
{
  EFI_STATUS          ReturnCode;
  LABEL_STORAGE_AREA  *pLsa;
  UINT16              Current;

  if (pDimm == NULL || pIsLsa1_2 == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pDimm->LsaStatus == LSA_STATUS_NOT_FOUND) {
    return EFI_NOT_FOUND;
  }
  // The record itself is read; it need not be in the announced list.
  if (!IsDimmManageable (pDimm)) {
    return EFI_INVALID_PARAMETER;
  }
  pLsa       = NULL;
  ReturnCode = ReadAreaOfDimm (pDimm, &pLsa);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (!EFI_ERROR (ReturnCode)) {
    *pIsLsa1_2 = (pLsa->Index[Current].Major == LSA_VERSION_MAJOR &&
                  pLsa->Index[Current].Minor == LSA_VERSION_MINOR_1_2);
  }
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}
