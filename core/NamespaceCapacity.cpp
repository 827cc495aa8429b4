/** @file
  Namespace capacity, placement, ids and label writing.
**/

#include <core/NamespaceCapacity.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/DimmMemmapLayout.h>
#include <core/LabelStorage.h>
#include <shim/DebugLog.h>

#define CAPACITY_32_BIT_STEP  (1ull << 35)
#define CAPACITY_40_BIT       (1ull << 40)
#define CAPACITY_48_BIT       (1ull << 48)

/// a + b, or MAX_UINT64 when it does not fit.
static UINT64
SaturatingAdd (
  IN UINT64  A,
  IN UINT64  B
  )
{
  return A > MAX_UINT64 - B ? MAX_UINT64 : A + B;
}

/// a * b, or MAX_UINT64 when it does not fit.
static UINT64
SaturatingMultiply (
  IN UINT64  A,
  IN UINT64  B
  )
{
  return (A != 0 && B > MAX_UINT64 / A) ? MAX_UINT64 : A * B;
}

/**
  The current and other block of an area with the current bitmap copied
  into the other, where a change is prepared.
**/
static EFI_STATUS
PrepareOtherIndex (
  IN OUT LABEL_STORAGE_AREA  *pLsa,
  OUT    UINT16              *pCurrent,
  OUT    UINT16              *pOther
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = GetLsaIndexes (pLsa, pCurrent, pOther);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (pLsa->Index[*pCurrent].pFree == NULL || pLsa->Index[*pOther].pFree == NULL || pLsa->pLabels == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  CopyBytes (pLsa->Index[*pOther].pFree, pLsa->Index[*pCurrent].pFree, LabelBitmapSize (GetLsaSlotCount (pLsa)));
  return EFI_SUCCESS;
}

EFI_STATUS
AlignNamespaceCapacity (
  IN  UINT64  Capacity,
  IN  UINT64  RegionCount,
  OUT UINT64  *pAlignedCapacity
  )
{
  UINT64  Alignment;
  UINT64  Share;

  if (pAlignedCapacity == NULL || RegionCount == 0) {
    return EFI_INVALID_PARAMETER;
  }

  if (Capacity < CAPACITY_32_BIT_STEP) {
    NVDIMM_DBG ("Capacity  length is < 32 bit then it is at 4K Alignment ");
    Alignment = NAMESPACE_ALIGNMENT_4K;
  } else if (Capacity < CAPACITY_40_BIT) {
    NVDIMM_DBG ("Capacity  length is < 40 bit then it is at 4K Alignment ");
    Alignment = NAMESPACE_ALIGNMENT_4K;
  } else if (Capacity < CAPACITY_48_BIT) {
    NVDIMM_DBG ("Capacity  length is < 48 bit then it is at 64K Alignment ");
    Alignment = NAMESPACE_ALIGNMENT_64K;
  } else {
    NVDIMM_DBG ("Capacity length is < 60 bit then it is at 32G Alignment ");
    Alignment = NAMESPACE_ALIGNMENT_32G;
  }

  // The share is rounded up, never truncated: a namespace spread over the
  // regions must not come out smaller than was asked.
  Share = Capacity / RegionCount + (Capacity % RegionCount != 0 ? 1 : 0);
  if (Share % Alignment != 0) {
    if (Share > MAX_UINT64 - (Alignment - Share % Alignment)) {
      return EFI_INVALID_PARAMETER;
    }
    Share += Alignment - Share % Alignment;
  }
  if (Share > MAX_UINT64 / RegionCount) {
    return EFI_INVALID_PARAMETER;
  }
  *pAlignedCapacity = Share * RegionCount;
  NVDIMM_DBG ("AlignmentCapacity: %u", *pAlignedCapacity);
  return EFI_SUCCESS;
}

EFI_STATUS
ComputeNamespaceCapacityPerDimm (
  IN     UINT32          DimmCount,
  IN     UINT64          Capacity,
  IN     BOOLEAN         Reserved,
  OUT    UINT64          *pPerDimm,
  OUT    UINT64          *pTotal,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  UINT64  Rounded;

  (VOID)Reserved;
  if (pPerDimm == NULL || pTotal == NULL || pCommandStatus == NULL || DimmCount == 0) {
    return EFI_INVALID_PARAMETER;
  }
  Rounded = Capacity;
  if (Rounded % DimmCount != 0) {
    if (Rounded > MAX_UINT64 - (DimmCount - Rounded % DimmCount)) {
      return EFI_INVALID_PARAMETER;
    }
    Rounded += DimmCount - Rounded % DimmCount;
  }
  if (Rounded == 0) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE);
    return EFI_INVALID_PARAMETER;
  }
  *pPerDimm = Rounded / DimmCount;
  *pTotal   = Rounded;
  return EFI_SUCCESS;
}

INT32
CompareRegionDpaStartInMemoryRange (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  UINT64  First;
  UINT64  Second;

  if (pFirst == NULL || pSecond == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return 0;
  }
  First  = MEMMAP_RANGE_FROM_NODE ((LIST_NODE *)pFirst)->RangeStartDpa;
  Second = MEMMAP_RANGE_FROM_NODE ((LIST_NODE *)pSecond)->RangeStartDpa;
  return First < Second ? -1 : (First > Second ? 1 : 0);
}

INT32
CompareRegionLengthInMemoryRange (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  UINT64  First;
  UINT64  Second;

  if (pFirst == NULL || pSecond == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return 0;
  }
  First  = MEMMAP_RANGE_FROM_NODE ((LIST_NODE *)pFirst)->RangeLength;
  Second = MEMMAP_RANGE_FROM_NODE ((LIST_NODE *)pSecond)->RangeLength;
  return First < Second ? -1 : (First > Second ? 1 : 0);
}

/// TRUE when a range lies inside [WindowStart, WindowEnd).
static BOOLEAN
IsInWindow (
  IN const MEMMAP_RANGE  *pRange,
  IN UINT64              WindowStart,
  IN UINT64              WindowEnd
  )
{
  return pRange->RangeStartDpa >= WindowStart &&
         SaturatingAdd (pRange->RangeStartDpa, pRange->RangeLength) <= WindowEnd;
}

/// TRUE when one of the ranges of a list qualifies and covers the candidate.
static BOOLEAN
IsCoveredByFreeRange (
  IN LIST_NODE           *pFreeList,
  IN const MEMMAP_RANGE  *pCandidate,
  IN UINT64              Size,
  IN UINT64              WindowStart,
  IN UINT64              WindowEnd
  )
{
  LIST_NODE           *pNode;
  const MEMMAP_RANGE  *pRange;
  const UINT64        CandidateEnd = SaturatingAdd (pCandidate->RangeStartDpa, pCandidate->RangeLength);

  LIST_FOR_EACH (pNode, pFreeList) {
    pRange = MEMMAP_RANGE_FROM_NODE (pNode);
    if ((Size == NAMESPACE_SIZE_LARGEST || pRange->RangeLength >= Size) &&
        IsInWindow (pRange, WindowStart, WindowEnd) && pRange->RangeStartDpa <= pCandidate->RangeStartDpa &&
        SaturatingAdd (pRange->RangeStartDpa, pRange->RangeLength) >= CandidateEnd)
    {
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS
FindADMemmapRangeInIS (
  IN  INTERLEAVE_SET  *pIS,
  IN  UINT64          Size,
  OUT MEMMAP_RANGE    *pRange
  )
{
  LIST_NODE           *pFreeLists = NULL;
  LIST_ENTRY          *pNode;
  LIST_NODE           *pCandidateNode;
  const MEMMAP_RANGE  *pCandidate;
  const DIMM_REGION   *pFirstRegion;
  const BOOLEAN       Largest = Size == NAMESPACE_SIZE_LARGEST;
  UINT32              Members = 0;
  UINT32              Filled  = 0;
  UINT32              Member;
  UINT64              WindowStart;
  UINT64              WindowEnd;
  BOOLEAN             Qualifies;
  EFI_STATUS          ReturnCode;

  if (pRange != NULL) {
    ZeroBytes (pRange, sizeof (*pRange));
  }
  if (pIS == NULL || pRange == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = GetListSize (&pIS->DimmRegionList, &Members);
  if (EFI_ERROR (ReturnCode) || Members == 0) {
    return EFI_INVALID_PARAMETER;
  }

  pFreeLists = (LIST_NODE *)AllocateZeroPool (Members * sizeof (LIST_NODE));
  if (pFreeLists == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  for (Member = 0; Member < Members; Member++) {
    InitListHead (&pFreeLists[Member]);
  }

  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    DIMM  *pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;

    ReturnCode = pDimm == NULL ? EFI_INVALID_PARAMETER : GetDimmFreeAppDirectRanges (pDimm, &pFreeLists[Filled]);
    Filled++;
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to get free memory range");
      goto Finish;
    }
    if (IsListEmpty (&pFreeLists[Filled - 1])) {
      ReturnCode = EFI_NOT_FOUND;
      goto Finish;
    }
  }

  pFirstRegion = DIMM_REGION_FROM_NODE (GetFirstListNode (&pIS->DimmRegionList));
  WindowStart  = SaturatingAdd (pFirstRegion->pDimm->PmStart, pFirstRegion->PartitionOffset);
  WindowEnd    = SaturatingAdd (WindowStart, pFirstRegion->PartitionSize);

  ReturnCode = BubbleSortLinkedList (&pFreeLists[0],
                 Largest ? CompareRegionLengthInMemoryRange : CompareRegionDpaStartInMemoryRange);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to bubble sort free memory ranges");
    goto Finish;
  }

  ReturnCode     = EFI_NOT_FOUND;
  pCandidateNode = Largest ? pFreeLists[0].BackLink : pFreeLists[0].ForwardLink;
  while (pCandidateNode != &pFreeLists[0]) {
    pCandidate = MEMMAP_RANGE_FROM_NODE (pCandidateNode);
    Qualifies  = (Largest || pCandidate->RangeLength >= Size) && IsInWindow (pCandidate, WindowStart, WindowEnd);
    for (Member = 1; Member < Members && Qualifies; Member++) {
      Qualifies = IsCoveredByFreeRange (&pFreeLists[Member], pCandidate, Size, WindowStart, WindowEnd);
    }
    if (Qualifies) {
      pRange->Signature     = pCandidate->Signature;
      pRange->pDimm         = pCandidate->pDimm;
      pRange->RangeType     = pCandidate->RangeType;
      pRange->RangeStartDpa = pCandidate->RangeStartDpa;
      pRange->RangeLength   = pCandidate->RangeLength;
      ReturnCode            = EFI_SUCCESS;
      break;
    }
    pCandidateNode = Largest ? pCandidateNode->BackLink : pCandidateNode->ForwardLink;
  }

Finish:
  for (Member = 0; Member < Members; Member++) {
    FreeMemmapRanges (&pFreeLists[Member]);
  }
  ReleasePool (pFreeLists);
  return ReturnCode;
}

EFI_STATUS
GetFreeRegionCapacity (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT64          *pFreeCapacity
  )
{
  LIST_ENTRY  *pNode;
  UINT64      Used = 0;
  UINT64      NamespaceUsed;

  if (pIS == NULL || pFreeCapacity == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  LIST_FOR_EACH (pNode, &pIS->AppDirectNamespaceList) {
    NamespaceUsed = GetNamespaceUsedCapacity (NAMESPACE_FROM_IS_NODE (pNode));
    // Sizes from labels: a sum past 64 bits leaves nothing free.
    Used = NamespaceUsed > MAX_UINT64 - Used ? MAX_UINT64 : Used + NamespaceUsed;
  }
  *pFreeCapacity = Used < pIS->Size ? pIS->Size - Used : 0;
  return EFI_SUCCESS;
}

EFI_STATUS
GetNamespaceSizeLimitsInIS (
  IN  INTERLEAVE_SET  *pIS,
  IN  UINT64          NamespaceAlignment,
  OUT UINT64          *pMinSize,
  OUT UINT64          *pMaxSize
  )
{
  MEMMAP_RANGE  Largest;
  UINT32        Count = 0;
  EFI_STATUS    ReturnCode;

  if (pIS == NULL || pMinSize == NULL || pMaxSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pMinSize = 0;
  *pMaxSize = 0;
  ReturnCode = GetListSize (&pIS->DimmRegionList, &Count);
  if (EFI_ERROR (ReturnCode) || Count == 0) {
    return ReturnCode;
  }
  ReturnCode = FindADMemmapRangeInIS (pIS, NAMESPACE_SIZE_LARGEST, &Largest);
  if (ReturnCode == EFI_NOT_FOUND) {
    Largest.RangeLength = 0;
  } else if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // Sizes from a module: products that do not fit give no namespace.
  if (NamespaceAlignment > MAX_UINT64 / Count || Largest.RangeLength > MAX_UINT64 / Count) {
    return EFI_SUCCESS;
  }
  *pMinSize = Count * NamespaceAlignment;
  *pMaxSize = Count * Largest.RangeLength;
  if (*pMaxSize < *pMinSize) {
    *pMinSize = 0;
    *pMaxSize = 0;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
AllocateNamespaceCapacity (
  IN     DIMM            *pDimm OPTIONAL,
  IN     INTERLEAVE_SET  *pIS OPTIONAL,
  IN OUT UINT64          *pCapacity,
  IN OUT NAMESPACE       *pNamespace
  )
{
  LIST_ENTRY    *pNode;
  MEMMAP_RANGE  Found;
  UINT64        Aligned = 0;
  UINT64        Share;
  UINT32        Members = 0;
  UINT32        Member;
  EFI_STATUS    ReturnCode;

  if (pCapacity == NULL || pNamespace == NULL || (pDimm == NULL) == (pIS == NULL) ||
      (pNamespace->NamespaceType == APPDIRECT_NAMESPACE && pIS == NULL))
  {
    return EFI_INVALID_PARAMETER;
  }
  if (pNamespace->NamespaceType != APPDIRECT_NAMESPACE) {
    return EFI_SUCCESS;
  }
  if (pIS->State != IS_STATE_HEALTHY) {
    NVDIMM_DBG ("Interleave Set %d is not active", pIS->InterleaveSetIndex);
    return EFI_NOT_READY;
  }
  ReturnCode = GetListSize (&pIS->DimmRegionList, &Members);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (Members == 0) {
    return EFI_SUCCESS;
  }
  // The record has room for this many parts and no more.
  if (Members > MAX_NAMESPACE_RANGES) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = AlignNamespaceCapacity (*pCapacity, Members, &Aligned);
  if (EFI_ERROR (ReturnCode)) {
    // Going on would place a namespace of a size nobody asked for.
    NVDIMM_DBG ("Namespace Capacity is an invalid parameter");
    return ReturnCode;
  }
  if (*pCapacity % Members != 0) {
    NVDIMM_WARN ("Unable to equally distribute required capacity among %d regions. Allocated Capacity will be "
                 "increased to %lld", Members, Aligned);
  }

  Share      = Aligned / Members;
  ReturnCode = FindADMemmapRangeInIS (pIS, Share, &Found);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Did not find free area of requested size %llx", *pCapacity);
    return EFI_OUT_OF_RESOURCES;
  }

  *pCapacity = Aligned;
  Member     = 0;
  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    pNamespace->Range[Member].pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;
    pNamespace->Range[Member].Dpa   = Found.RangeStartDpa;
    pNamespace->Range[Member].Size  = Share;
    Member++;
  }
  pNamespace->RangesCount = Members;

  ReturnCode = CalculateAppDirectNamespaceBaseSpa (pNamespace, pIS);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to locate base SPA address of Namespace");
  }
  return ReturnCode;
}

UINT16
GenerateNamespaceId (
  IN UINT16  RegionId
  )
{
  LIST_ENTRY       *pList    = GetNamespaceList ();
  LIST_ENTRY       *pNode;
  const NAMESPACE  *pNamespace;
  UINT16           Candidate = (UINT16)(((RegionId & 0xFF) << 8) + 1);

  if (pList == NULL || pList->ForwardLink == NULL) {
    return Candidate;
  }
  LIST_FOR_EACH (pNode, pList) {
    pNamespace = NAMESPACE_FROM_NODE (pNode);
    if (pNamespace->pParentIS == NULL || pNamespace->pParentIS->RegionId != RegionId) {
      continue;
    }
    if (pNamespace->NamespaceId == Candidate) {
      Candidate++;
    } else if (pNamespace->NamespaceId > Candidate) {
      break;
    }
  }
  return Candidate;
}

UINT64
GetNamespaceRawCapacity (
  IN const NAMESPACE  *pNamespace
  )
{
  return pNamespace == NULL ? 0 : SaturatingMultiply (pNamespace->BlockSize, pNamespace->BlockCount);
}

UINT64
GetNamespaceUsedCapacity (
  IN const NAMESPACE  *pNamespace
  )
{
  return pNamespace == NULL ? 0
                            : SaturatingMultiply (GetPaddedBlockSize (pNamespace->BlockSize), pNamespace->BlockCount);
}

UINT32
GetNamespaceLbaSize (
  IN const NAMESPACE  *pNamespace
  )
{
  return pNamespace == NULL ? 0 : pNamespace->Media.BlockSize;
}

EFI_STATUS
CreateNamespaceLabel (
  IN  const NAMESPACE  *pNamespace,
  IN  UINT32           Position,
  IN  BOOLEAN          Version1_2,
  OUT NAMESPACE_LABEL  *pLabel
  )
{
  if (pNamespace == NULL || pLabel == NULL || pNamespace->pParentIS == NULL ||
      Position >= MAX_NAMESPACE_RANGES || Position >= pNamespace->RangesCount)
  {
    return EFI_INVALID_PARAMETER;
  }
  pLabel->Dpa        = pNamespace->Range[Position].Dpa;
  pLabel->RawSize    = pNamespace->Range[Position].Size;
  pLabel->LabelFlags = pNamespace->Flags;
  GuidCopy (&pLabel->Uuid, &pNamespace->NamespaceGuid);
  CopyBytes (pLabel->Name, pNamespace->Name, NSLABEL_NAME_LEN);
  pLabel->Position    = (UINT16)Position;
  pLabel->NumOfLabels = (UINT16)pNamespace->RangesCount;
  pLabel->ISetCookie  = Version1_2 ? pNamespace->pParentIS->InterleaveSetCookie
                                   : pNamespace->pParentIS->InterleaveSetCookie_1_1;
  pLabel->LbaSize     = Version1_2 ? NAMESPACE_LBA_SIZE_4096 : 0;
  if (!Version1_2) {
    return EFI_SUCCESS;
  }
  GuidCopy (&pLabel->TypeGuid, &gNfitPmRangeTypeGuid);
  if (pNamespace->IsBttEnabled) {
    GuidCopy (&pLabel->AddrAbstrGuid, &gBttAbstractionGuid);
  }
  if (!ChecksumOperations (pLabel, sizeof (*pLabel), &pLabel->LabelChecksum, TRUE)) {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
InsertNamespaceLabels (
  IN     DIMM             *pDimm,
  IN OUT NAMESPACE_LABEL  **ppLabels,
  IN     UINT16           NumLabels,
  IN     UINT16           Major,
  IN     UINT16           Minor
  )
{
  LABEL_STORAGE_AREA  *pLsa = NULL;
  NAMESPACE_INDEX     *pOther;
  NAMESPACE_LABEL     *pLabel;
  UINT16              Current;
  UINT16              Other;
  UINT16              FreeSlots = 0;
  UINT32              Slots;
  UINT32              Slot;
  UINT32              Index;
  BOOLEAN             Version1_2;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || ppLabels == NULL || NumLabels > MAX_NAMESPACE_LABELS_AT_ONCE) {
    return EFI_INVALID_PARAMETER;
  }
  for (Index = 0; Index < NumLabels; Index++) {
    if (ppLabels[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }

  if (pDimm->LsaStatus == LSA_STATUS_NOT_FOUND) {
    ReturnCode = InitializeLabelStorageArea (pDimm, Major, Minor);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Unable to initialize LSA data on a DIMM 0x%x", pDimm->DeviceHandle);
      pDimm->LsaStatus = LSA_STATUS_INIT_FAILED;
      return ReturnCode;
    }
    ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
    if (EFI_ERROR (ReturnCode)) {
      pDimm->LsaStatus = LSA_STATUS_CORRUPTED_AFTER_INIT;
      NVDIMM_DBG ("LSA corrupted after initialization on DIMM 0x%x", pDimm->DeviceHandle);
      return ReturnCode;
    }
    pDimm->LsaStatus = LSA_STATUS_OK;
    FreeLabelStorageData (&pLsa);
  }

  ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetLsaFreeSlots (pLsa, &FreeSlots, NULL);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  // One slot stays free for the rewrite that completes a new namespace.
  if ((UINT32)FreeSlots < (UINT32)NumLabels + 1) {
    NVDIMM_DBG ("Too few empty label slots.");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  ReturnCode = PrepareOtherIndex (pLsa, &Current, &Other);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  pOther     = &pLsa->Index[Other];
  Version1_2 = pLsa->Index[Current].Major == LSA_VERSION_MAJOR && pLsa->Index[Current].Minor == LSA_VERSION_MINOR_1_2;
  Slots      = GetLsaSlotCount (pLsa);

  for (Index = 0; Index < NumLabels; Index++) {
    pLabel = ppLabels[Index];
    for (Slot = 0; Slot < Slots && !IsLabelSlotFree (pOther, Slot); Slot++) {
    }
    if (Slot == Slots) {
      NVDIMM_DBG ("Too few empty label slots.");
      ReturnCode = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }
    pLabel->Slot = Slot;
    // The checksum covers Slot, which has just changed.
    if (Version1_2 && !ChecksumOperations (pLabel, sizeof (*pLabel), &pLabel->LabelChecksum, TRUE)) {
      ReturnCode = EFI_INVALID_PARAMETER;
      goto Finish;
    }
    ZeroBytes (&pLsa->pLabels[Slot], NSLABEL_ENTRY_SIZE);
    CopyBytes (&pLsa->pLabels[Slot], pLabel, Version1_2 ? NSLABEL_SIZE_1_2 : NSLABEL_SIZE_1_1);
    SetLabelSlotFree (pOther, Slot, FALSE);
  }

  ReturnCode = UpdateLsaIndex (pLsa);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = WriteLabelStorageArea (pDimm->DimmID, pLsa);
  }

Finish:
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}

EFI_STATUS
ModifyNamespaceLabels (
  IN DIMM            *pDimm,
  IN const EFI_GUID  *pNamespaceGuid,
  IN const UINT32    *pFlags OPTIONAL,
  IN const CHAR8     *pName OPTIONAL,
  IN UINT16          NumOfLabels
  )
{
  LABEL_STORAGE_AREA  *pLsa = NULL;
  UINT16              Marked[MAX_NAMESPACE_LABELS_AT_ONCE];
  UINT32              MarkedCount = 0;
  UINT16              Current;
  UINT16              FreeSlots = 0;
  UINT16              State;
  UINT32              Slots;
  UINT32              Slot;
  UINT32              Index;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || pNamespaceGuid == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetLsaFreeSlots (pLsa, &FreeSlots, NULL);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  // Each label moves to a free slot; without one nothing can be rewritten.
  if (FreeSlots == 0) {
    NVDIMM_DBG ("Too few empty label slots.");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }

  // Only slots the current block holds in use: a stale label left in a free
  // slot must not come back.
  Slots = GetLsaSlotCount (pLsa);
  for (Slot = 0; Slot < Slots && pLsa->pLabels != NULL; Slot++) {
    if (EFI_ERROR (CheckLabelSlotState (&pLsa->Index[Current], (UINT16)Slot, &State)) ||
        State != LABEL_SLOT_IN_USE || !GuidEquals (&pLsa->pLabels[Slot].Uuid, pNamespaceGuid))
    {
      continue;
    }
    if (MarkedCount == MAX_NAMESPACE_LABELS_AT_ONCE) {
      NVDIMM_DBG ("More than %d labels of one namespace on a DIMM", MAX_NAMESPACE_LABELS_AT_ONCE);
      ReturnCode = EFI_BAD_BUFFER_SIZE;
      goto Finish;
    }
    NVDIMM_DBG ("Slot %d marked for update", Slot);
    Marked[MarkedCount++] = (UINT16)Slot;
  }
  FreeLabelStorageData (&pLsa);

  for (Index = 0; Index < MarkedCount; Index++) {
    ReturnCode = ModifyLabelAtSlot (pDimm, Marked[Index], pFlags, pName, NumOfLabels, NULL, 0);
    if (EFI_ERROR (ReturnCode)) {
      ReturnCode = EFI_ABORTED;
      goto Finish;
    }
  }
  NVDIMM_DBG ("Modified %d labels", MarkedCount);
  ReturnCode = EFI_SUCCESS;

Finish:
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}

EFI_STATUS
RemoveNamespaceLabels (
  IN DIMM            *pDimm,
  IN const EFI_GUID  *pNamespaceGuid,
  IN UINT64          Dpa
  )
{
  LABEL_STORAGE_AREA  *pLsa = NULL;
  UINT16              Current;
  UINT16              Other;
  UINT32              Slots;
  UINT32              Slot;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || pNamespaceGuid == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pLsa);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = PrepareOtherIndex (pLsa, &Current, &Other);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  Slots = GetLsaSlotCount (pLsa);
  for (Slot = 0; Slot < Slots; Slot++) {
    if (!GuidEquals (&pLsa->pLabels[Slot].Uuid, pNamespaceGuid) || (Dpa != 0 && pLsa->pLabels[Slot].Dpa != Dpa)) {
      continue;
    }
    SetLabelSlotFree (&pLsa->Index[Other], Slot, TRUE);
    ZeroBytes (&pLsa->pLabels[Slot], NSLABEL_ENTRY_SIZE);
    NVDIMM_DBG ("Removing label from slot %d", Slot);
  }

  ReturnCode = UpdateLsaIndex (pLsa);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = WriteLabelStorageArea (pDimm->DimmID, pLsa);
  }

Finish:
  FreeLabelStorageData (&pLsa);
  return ReturnCode;
}
