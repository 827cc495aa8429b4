/** @file
  Changes to a module's label storage area: writing it back, creating an
  empty one, advancing its index, moving one label, re-initialising the
  areas of many modules and erasing the start of the partition.
**/

#include <core/LabelStorage.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/FwCmdTransport.h>
#include <core/LabelStorageChecks.h>
#include <core/PcdTransfer.h>
#include <core/TransportAttribs.h>
#include <shim/DebugLog.h>

EFI_STATUS
WriteLabelStorageArea (
  IN UINT16              DimmID,
  IN LABEL_STORAGE_AREA  *pLsa
  )
{
  EFI_STATUS                            ReturnCode;
  DIMM                                  *pDimm;
  FIS_TRANSPORT_ATTRIBS                 Attribs;
  const NAMESPACE_INDEX                 *pIndex;
  BOOLEAN                               Valid[2];
  BOOLEAN                               LargePayload;
  UINT16                                Current;
  UINT64                                IndexBytes;
  UINT32                                LabelBytes;
  UINT32                                PartitionSize;
  UINT32                                Group;
  UINT32                                Bit;
  UINT32                                Slot;
  UINT8                                 *pIndexRaw;
  UINT8                                 *pPartition;

  if (pLsa == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = ValidateIndexBlocks (pLsa, Valid);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pDimm = FindManageableDimm (DimmID);
  if (pDimm == NULL) {
    NVDIMM_DBG ("DIMM 0x%x is not a manageable module of the list; the LSA is not written.", DimmID);
    return EFI_INVALID_PARAMETER;
  }
  if (EFI_ERROR (GetLsaIndexes (pLsa, &Current, NULL))) {
    Current = 0;
  }
  pIndex = &pLsa->Index[Current];
  // The labels are counted and located by the current block: it must be one that passed.
  if (!Valid[Current]) {
    NVDIMM_DBG ("The current NAMESPACE INDEX %d is not valid; the LSA is not written.", Current);
    return EFI_VOLUME_CORRUPTED;
  }
  LabelBytes    = IndexLabelBytes (pIndex);
  IndexBytes    = 2 * pIndex->MySize;
  PartitionSize = pDimm->PcdLsaPartitionSize;
  if (PartitionSize == 0 || PartitionSize > PCD_PARTITION_SIZE ||
      !AreaFits (pIndex->MySize, pIndex->NumOfLabel, LabelBytes, PartitionSize))
  {
    NVDIMM_DBG ("The LSA does not fit the partition of %d bytes.", PartitionSize);
    return EFI_BAD_BUFFER_SIZE;
  }
  if (pLsa->pLabels == NULL && pIndex->NumOfLabel != 0) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetTransportAttributesFromProtocol (&Attribs);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  LargePayload = FALSE;
  ReturnCode   = IsLargePayloadAvailable (pDimm, &LargePayload);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayload)", ReturnCode);
    return ReturnCode;
  }

  pIndexRaw  = NULL;
  ReturnCode = LabelIndexAreaToRawData (pLsa, LSA_BOTH_INDEXES, &pIndexRaw);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to convert label area index to raw data");
    return ReturnCode;
  }

  if (LargePayload) {
    pPartition = (UINT8 *)AllocateZeroPool (PartitionSize);
    if (pPartition == NULL) {
      ReleasePool (pIndexRaw);
      return EFI_OUT_OF_RESOURCES;
    }
    CopyBytes (pPartition, pIndexRaw, (UINTN)IndexBytes);
    if (LabelBytes == NSLABEL_SIZE_1_2) {
      CopyBytes (pPartition + IndexBytes, pLsa->pLabels, (UINTN)pIndex->NumOfLabel * NSLABEL_ENTRY_SIZE);
    } else {
      for (Slot = 0; Slot < pIndex->NumOfLabel; Slot++) {
        CopyBytes (pPartition + IndexBytes + (UINT64)Slot * LabelBytes, &pLsa->pLabels[Slot], LabelBytes);
      }
    }
    NVDIMM_DBG ("Writing LSA to DIMM %x ...", pDimm->DeviceHandle);
    ReturnCode = FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, pPartition, PartitionSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FwCmdSetPlatformConfigData returned: 0x%x", ReturnCode);
    }
    ReleasePool (pPartition);
    ReleasePool (pIndexRaw);
    return ReturnCode;
  }

  ReturnCode = FwSetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, pIndexRaw, 0, (UINT32)IndexBytes);
  for (Group = 0; !EFI_ERROR (ReturnCode) && Group < LabelBitmapSize (pIndex->NumOfLabel); Group++) {
    if (pIndex->pFree[Group] == 0xFF) {
      continue;
    }
    for (Bit = 0; Bit < 8 && !EFI_ERROR (ReturnCode); Bit++) {
      Slot = Group * 8 + Bit;
      if (Slot >= pIndex->NumOfLabel) {
        break;
      }
      if ((pIndex->pFree[Group] & (1u << Bit)) == 0) {
        ReturnCode = FwSetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, (const UINT8 *)&pLsa->pLabels[Slot],
                                                     (UINT32)(IndexBytes + (UINT64)Slot * LabelBytes), LabelBytes);
      }
    }
  }
  ReleasePool (pIndexRaw);
  return ReturnCode;
}

EFI_STATUS
InitializeLabelStorageArea (
  IN DIMM    *pDimm,
  IN UINT16  Major,
  IN UINT16  Minor
  )
{
  EFI_STATUS          ReturnCode;
  LABEL_STORAGE_AREA  *pLsa;
  NAMESPACE_INDEX     *pIndex;
  BOOLEAN             Version1_2;
  UINT32              LabelBytes;
  UINT32              PartitionSize;
  UINT32              BitmapBytes;
  UINT64              MySize;
  UINT32              IndexSlots;
  UINT32              Slots;
  UINT16              Block;
  UINT8               *pRaw;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  NVDIMM_DBG ("Initializing LSA on DIMM: 0x%x", pDimm->DeviceHandle);

  Version1_2    = (Major == LSA_VERSION_MAJOR && Minor == LSA_VERSION_MINOR_1_2);
  LabelBytes    = Version1_2 ? NSLABEL_SIZE_1_2 : NSLABEL_SIZE_1_1;
  PartitionSize = pDimm->PcdLsaPartitionSize;
  if (PartitionSize == 0 || PartitionSize > PCD_PARTITION_SIZE) {
    NVDIMM_DBG ("No LSA fits a partition of %d bytes.", PartitionSize);
    return EFI_INVALID_PARAMETER;
  }
  BitmapBytes = (PartitionSize / LabelBytes) / 8;
  MySize      = IndexSizeFor (BitmapBytes);
  // The slots the two blocks cover are not counted.
  IndexSlots = (UINT32)(2 * MySize / LabelBytes);
  if (8 * BitmapBytes <= IndexSlots) {
    NVDIMM_DBG ("A partition of %d bytes has no room for a label slot.", PartitionSize);
    return EFI_INVALID_PARAMETER;
  }
  Slots = 8 * BitmapBytes - IndexSlots;

  pLsa = (LABEL_STORAGE_AREA *)AllocateZeroPool (sizeof (*pLsa));
  if (pLsa == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (Block = 0; Block < 2; Block++) {
    pIndex = &pLsa->Index[Block];
    CopyBytes (pIndex->Signature, NSINDEX_SIGNATURE, NSINDEX_SIG_LEN);
    pIndex->LabelSize   = Version1_2 ? 1 : 0;
    pIndex->Sequence    = Block + 1;
    pIndex->MyOffset    = Block * MySize;
    pIndex->MySize      = MySize;
    pIndex->OtherOffset = (Block == 0) ? MySize : 0;
    pIndex->LabelOffset = 2 * MySize;
    pIndex->NumOfLabel  = Slots;
    pIndex->Major       = Major;
    pIndex->Minor       = Minor;
    // Every slot free, also the bits past the last slot.
    pIndex->pFree = (UINT8 *)AllocateZeroPool (BitmapBytes);
    if (pIndex->pFree == NULL) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }
    FillBytes (pIndex->pFree, BitmapBytes, 0xFF);
    NVDIMM_DBG ("LSA Index info %d: Index size: %d :: No of labels: %d", Block, MySize, Slots);
  }

  for (Block = 0; Block < 2; Block++) {
    pRaw       = NULL;
    ReturnCode = LabelIndexAreaToRawData (pLsa, Block, &pRaw);
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
    if (!ChecksumOperations (pRaw, MySize, pRaw + LSA_OFFSET_CHECKSUM, TRUE)) {
      NVDIMM_DBG ("Could not calculate the checksum.");
      ReleasePool (pRaw);
      ReturnCode = EFI_INVALID_PARAMETER;
      goto Finish;
    }
    pLsa->Index[Block].Checksum = ReadU64Unaligned (pRaw + LSA_OFFSET_CHECKSUM);
    ReleasePool (pRaw);
  }

  pLsa->pLabels = (NAMESPACE_LABEL *)AllocateZeroPool ((UINTN)Slots * NSLABEL_ENTRY_SIZE);
  if (pLsa->pLabels == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  ReturnCode = WriteLabelStorageArea (pDimm->DimmID, pLsa);

Finish:
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}

EFI_STATUS
UpdateLsaIndex (
  IN OUT LABEL_STORAGE_AREA  *pLsa
  )
{
  EFI_STATUS       ReturnCode;
  NAMESPACE_INDEX  *pCurrent;
  NAMESPACE_INDEX  *pOther;
  UINT16           Current;
  UINT16           Other;
  UINT8            *pRaw;

  if (pLsa == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, &Other);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pCurrent = &pLsa->Index[Current];
  pOther   = &pLsa->Index[Other];
  // The bitmaps are sized from block 0; a current block of another geometry cannot be carried over.
  if (!SameGeometry (pCurrent, &pLsa->Index[0])) {
    NVDIMM_DBG ("The geometry of the current NAMESPACE INDEX %d differs from index 0.", Current);
    return EFI_VOLUME_CORRUPTED;
  }
  // The block that becomes current takes the current block's header, so that
  // a block the read found invalid is valid once it holds the change.
  CopyBytes (pOther->Signature, pCurrent->Signature, NSINDEX_SIG_LEN);
  CopyBytes (pOther->Flags, pCurrent->Flags, NSINDEX_FLAGS_LEN);
  pOther->LabelSize   = pCurrent->LabelSize;
  pOther->MySize      = pCurrent->MySize;
  pOther->MyOffset    = Other * pCurrent->MySize;
  pOther->OtherOffset = Current * pCurrent->MySize;
  pOther->LabelOffset = pCurrent->LabelOffset;
  pOther->NumOfLabel  = pCurrent->NumOfLabel;
  pOther->Major       = pCurrent->Major;
  pOther->Minor       = pCurrent->Minor;
  pOther->Sequence    = pCurrent->Sequence % 3 + 1;

  pRaw       = NULL;
  ReturnCode = LabelIndexAreaToRawData (pLsa, Other, &pRaw);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to convert label area index to raw data");
    return ReturnCode;
  }
  if (!ChecksumOperations (pRaw, pCurrent->MySize, pRaw + LSA_OFFSET_CHECKSUM, TRUE)) {
    NVDIMM_DBG ("Could not insert the checksum after LSA update.");
    ReleasePool (pRaw);
    return EFI_OUT_OF_RESOURCES;
  }
  pOther->Checksum = ReadU64Unaligned (pRaw + LSA_OFFSET_CHECKSUM);
  ReleasePool (pRaw);
  return EFI_SUCCESS;
}

EFI_STATUS
GetLsaFreeSlots (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT UINT16                    *pFreeSlots OPTIONAL,
  OUT UINT16                    *pFirstFreeSlot OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  UINT16      Current;
  UINT32      Limit;
  UINT32      Slot;
  UINT16      State;
  UINT16      Count;
  UINT16      First;

  if (pLsa == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Count = 0;
  First = LABEL_SLOT_NONE;
  if (pFreeSlots != NULL) {
    *pFreeSlots = Count;
  }
  if (pFirstFreeSlot != NULL) {
    *pFirstFreeSlot = First;
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The bitmaps hold block 0's slots; slot numbers are 16 bits with LABEL_SLOT_NONE kept apart.
  Limit = pLsa->Index[Current].NumOfLabel;
  if (Limit > pLsa->Index[0].NumOfLabel) {
    Limit = pLsa->Index[0].NumOfLabel;
  }
  if (Limit > LABEL_SLOT_NONE) {
    Limit = LABEL_SLOT_NONE;
  }
  for (Slot = 0; Slot < Limit; Slot++) {
    ReturnCode = CheckLabelSlotState (&pLsa->Index[Current], (UINT16)Slot, &State);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (State == LABEL_SLOT_FREE) {
      if (First == LABEL_SLOT_NONE) {
        First = (UINT16)Slot;
      }
      Count++;
    }
  }
  NVDIMM_DBG ("First free slot: %d", First);
  NVDIMM_DBG ("Free slots count: %d", Count);
  if (pFreeSlots != NULL) {
    *pFreeSlots = Count;
  }
  if (pFirstFreeSlot != NULL) {
    *pFirstFreeSlot = First;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
ModifyLabelAtSlot (
  IN DIMM         *pDimm,
  IN UINT16       Slot,
  IN const UINT32 *pFlags OPTIONAL,
  IN const CHAR8  *pName OPTIONAL,
  IN UINT16       NumOfLabels,
  IN const UINT16 *pPosition OPTIONAL,
  IN UINT64       RawSize
  )
{
  EFI_STATUS          ReturnCode;
  LABEL_STORAGE_AREA  *pLsa;
  NAMESPACE_INDEX     *pCurrent;
  NAMESPACE_INDEX     *pOther;
  NAMESPACE_LABEL     *pLabel;
  UINT16              Current;
  UINT16              Other;
  UINT16              State;
  UINT16              FreeSlots;
  UINT16              FirstFree;
  UINTN               NameLength;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pLsa       = NULL;
  ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, &Other);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  pCurrent = &pLsa->Index[Current];
  pOther   = &pLsa->Index[Other];

  ReturnCode = CheckLabelSlotState (pCurrent, Slot, &State);
  if (EFI_ERROR (ReturnCode) || State != LABEL_SLOT_IN_USE) {
    NVDIMM_DBG ("Slot %d holds no label.", Slot);
    ReturnCode = EFI_INVALID_PARAMETER;
    goto Finish;
  }
  ReturnCode = GetLsaFreeSlots (pLsa, &FreeSlots, &FirstFree);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  if (FreeSlots == 0 || FirstFree == LABEL_SLOT_NONE) {
    NVDIMM_DBG ("Too few empty label slots.");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  // The read sized both bitmaps for the current block's slots.
  CopyBytes (pOther->pFree, pCurrent->pFree, LabelBitmapSize (pCurrent->NumOfLabel));

  pLabel = &pLsa->pLabels[FirstFree];
  CopyBytes (pLabel, &pLsa->pLabels[Slot], NSLABEL_ENTRY_SIZE);
  pLabel->Slot = FirstFree;
  if (pFlags != NULL) {
    pLabel->LabelFlags = *pFlags;
  }
  if (pName != NULL) {
    // Up to the name's end, no further; the last byte keeps its value.
    NameLength = 0;
    while (NameLength < NSLABEL_NAME_LEN - 1 && pName[NameLength] != '\0') {
      NameLength++;
    }
    ZeroBytes (pLabel->Name, NSLABEL_NAME_LEN - 1);
    CopyBytes (pLabel->Name, pName, NameLength);
  }
  if (NumOfLabels != 0) {
    pLabel->NumOfLabels = NumOfLabels;
  }
  if (pPosition != NULL) {
    pLabel->Position = *pPosition;
  }
  if (RawSize != 0) {
    pLabel->RawSize = RawSize;
  }
  if (pCurrent->Major == LSA_VERSION_MAJOR && pCurrent->Minor == LSA_VERSION_MINOR_1_2) {
    if (!ChecksumOperations (pLabel, NSLABEL_SIZE_1_2, &pLabel->LabelChecksum, TRUE)) {
      ReturnCode = EFI_INVALID_PARAMETER;
      goto Finish;
    }
  }

  SetLabelSlotFree (pOther, FirstFree, FALSE);
  SetLabelSlotFree (pOther, Slot, TRUE);
  ZeroBytes (&pLsa->pLabels[Slot], NSLABEL_ENTRY_SIZE);

  ReturnCode = UpdateLsaIndex (pLsa);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  ReturnCode = WriteLabelStorageArea (pDimm->DimmID, pLsa);

Finish:
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}

EFI_STATUS
ClearAndInitializeAllLabelStorageAreas (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     UINT16          Major,
  IN     UINT16          Minor,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS          ReturnCode;
  LABEL_STORAGE_AREA  *pLsa;
  DIMM                *pDimm;
  UINT32              Index;

  if (ppDimms == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = EFI_SUCCESS;
  for (Index = 0; Index < DimmsNum; Index++) {
    pDimm = ppDimms[Index];
    if (pDimm == NULL || !IsDimmManageable (pDimm)) {
      continue;
    }
    ReturnCode = InitializeLabelStorageArea (pDimm, Major, Minor);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Unable to initialize LSA data on a DIMM 0x%x", pDimm->DeviceHandle);
      pDimm->LsaStatus = LSA_STATUS_INIT_FAILED;
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_LABELS_INIT_FAILED);
      return ReturnCode;
    }
    pLsa       = NULL;
    ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
    FreeLabelStorageData (&pLsa);
    if (EFI_ERROR (ReturnCode)) {
      pDimm->LsaStatus = LSA_STATUS_CORRUPTED_AFTER_INIT;
      NVDIMM_DBG ("LSA corrupted after initialization on DIMM 0x%x", pDimm->DeviceHandle);
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_LABELS_INIT_FAILED);
      return ReturnCode;
    }
    pDimm->LsaStatus = LSA_STATUS_OK;
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_SUCCESS);
  }
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return ReturnCode;
}

EFI_STATUS
ZeroLabelStorageAreaHeader (
  IN UINT16  DimmID
  )
{
  EFI_STATUS  ReturnCode;
  DIMM        *pDimm;
  UINT8       *pZeros;

  pDimm = FindManageableDimm (DimmID);
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  NVDIMM_DBG ("Zero-ing the LSA header on DIMM 0x%x ...", pDimm->DeviceHandle);
  pZeros = (UINT8 *)AllocateZeroPool (LSA_HEADER_ERASE_SIZE);
  if (pZeros == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, pZeros, LSA_HEADER_ERASE_SIZE);
  ReleasePool (pZeros);
  return ReturnCode;
}
