/** @file
  Memory-map ranges of a module's DPA space.
**/

#include <core/MemoryMap.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/PlatformCapabilities.h>
#include <shim/DebugLog.h>

/// The persistent capacity usable in App Direct comes in whole GiB.
#define RESERVED_CAPACITY_ALIGNMENT_MASK  (SIZE_1GB - 1)

// The walk stops at the first range that starts strictly above Start, so ranges with equal starts
// keep the order in which they were added: adding 10 to starts 0, 10, 20 places it after the
// existing 10 and before 20. MergeMemmapRanges depends on this order. Length is stored unchecked,
// and a zero length is accepted because the end marker needs it.
EFI_STATUS
AddMemmapRange (
  IN OUT LIST_NODE  *pMemmapList,
  IN     DIMM       *pDimm OPTIONAL,
  IN     UINT64     Start,
  IN     UINT64     Length,
  IN     UINT16     RangeType
  )
{
  MEMMAP_RANGE  *pRange;
  LIST_NODE     *pNode;

  if (pMemmapList == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pRange = static_cast<MEMMAP_RANGE *>(AllocateZeroPool (sizeof (MEMMAP_RANGE)));
  if (pRange == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pRange->Signature     = MEMMAP_RANGE_SIGNATURE;
  pRange->pDimm         = pDimm;
  pRange->RangeType     = RangeType;
  pRange->RangeStartDpa = Start;
  pRange->RangeLength   = Length;
  NVDIMM_VERB ("New memmap range: start=%x length=%x", Start, Length);

  if (IsListEmpty (pMemmapList)) {
    NVDIMM_VERB ("Added at tail");
    InsertListTail (pMemmapList, &pRange->Link);
    return EFI_SUCCESS;
  }

  LIST_FOR_EACH (pNode, pMemmapList) {
    if (MEMMAP_RANGE_FROM_NODE (pNode)->RangeStartDpa > Start) {
      // This test only picks the log message; the insertion is the same in both cases.
      if (IsLastListNode (pMemmapList, pNode)) {
        NVDIMM_VERB ("Add before the last node.");
      } else {
        NVDIMM_VERB ("Added in the middle");
      }

      // Linked in right before pNode.
      InsertListTail (pNode, &pRange->Link);
      return EFI_SUCCESS;
    }
  }

  NVDIMM_VERB ("Add after the last node.");
  InsertListTail (pMemmapList, &pRange->Link);
  return EFI_SUCCESS;
}

// The modules that the ranges point to are left alone; only the range records are released.
VOID
FreeMemmapRanges (
  IN OUT LIST_NODE  *pMemmapList OPTIONAL
  )
{
  LIST_NODE  *pNode;
  LIST_NODE  *pNext;

  if (pMemmapList == NULL) {
    return;
  }

  // The link is embedded in the record being released, so the next node has to be fetched before
  // the body runs; the plain LIST_FOR_EACH would read freed memory.
  LIST_FOR_EACH_SAFE (pNode, pNext, pMemmapList) {
    RemoveListEntry (pNode);
    ReleasePool (MEMMAP_RANGE_FROM_NODE (pNode));
  }
}

// The ranges added here overlap on purpose: interleave-set parts lie over the persistent
// partition, and namespace ranges over both. The first failure stops all later additions. With
// VolatileStart 1, VolatileCapacity 31, PmStart 32, PmCapacity 64 and RawCapacity 100, the list
// gets reserved 0 (length 1), volatile 1 (31), persistent 32 (64), reserved 96 (4) and the marker
// at 96.
EFI_STATUS
GetDimmMemmapRanges (
  IN     DIMM                      *pDimm,
  IN     const MEMMAP_DIMM_LAYOUT  *pLayout,
  IN OUT LIST_NODE                 *pMemmapList
  )
{
  const MEMMAP_INTERLEAVE_SET  *pSet;
  const MEMMAP_EXTENT          *pExtent;
  UINT64                       End;
  UINT32                       SetIndex;
  UINT32                       Index;
  EFI_STATUS                   ReturnCode;

  // An array may be NULL only when its count is 0. This is checked before anything is added, so a
  // rejection here leaves the list as it was.
  if (pDimm == NULL || pLayout == NULL || pMemmapList == NULL ||
      (pLayout->InterleaveSetCount != 0 && pLayout->pInterleaveSets == NULL) ||
      (pLayout->NamespaceRangeCount != 0 && pLayout->pNamespaceRanges == NULL))
  {
    return EFI_INVALID_PARAMETER;
  }

  // A range that cannot be added would leave used space looking free.
  ReturnCode = EFI_SUCCESS;
  if (pLayout->VolatileStart != 0) {
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, 0, pLayout->VolatileStart, MEMMAP_RANGE_RESERVED);
  }

  if (!EFI_ERROR (ReturnCode) && pLayout->VolatileCapacity != 0) {
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, pLayout->VolatileStart, pLayout->VolatileCapacity,
                                 MEMMAP_RANGE_VOLATILE);
  }

  if (!EFI_ERROR (ReturnCode) && pLayout->PmCapacity != 0) {
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, pLayout->PmStart, pLayout->PmCapacity, MEMMAP_RANGE_PERSISTENT);
  }

  // The sum is the end of the persistent partition on the condition that the partition directly
  // follows the volatile one, as PmStart itself does not enter it.
  End = pLayout->VolatileStart + pLayout->VolatileCapacity + pLayout->PmCapacity;
  if (!EFI_ERROR (ReturnCode) && End < pLayout->RawCapacity) {
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, End, pLayout->RawCapacity - End, MEMMAP_RANGE_RESERVED);
  }

  for (SetIndex = 0; SetIndex < pLayout->InterleaveSetCount && !EFI_ERROR (ReturnCode); SetIndex++) {
    pSet = &pLayout->pInterleaveSets[SetIndex];
    if (pSet->SetRegionCount == 0) {
      // A set without regions ends the layout, namespaces and end marker included.
      return EFI_SUCCESS;
    }

    // Unlike the argument check at the top, this can fail after ranges were added; they stay in
    // the list for the caller to release.
    if (pSet->ModuleRegionCount != 0 && pSet->pModuleRegions == NULL) {
      return EFI_INVALID_PARAMETER;
    }

    for (Index = 0; Index < pSet->ModuleRegionCount && !EFI_ERROR (ReturnCode); Index++) {
      // Region starts are offsets, so PmStart is added to get a DPA: offset 8 with PmStart 32
      // becomes 40. The type follows the region count of the whole set, so a module holding one
      // region of a two-region set still gets the interleaved type.
      pExtent    = &pSet->pModuleRegions[Index];
      ReturnCode = AddMemmapRange (pMemmapList, pDimm, pLayout->PmStart + pExtent->Start, pExtent->Length,
                                   pSet->SetRegionCount > 1 ? MEMMAP_RANGE_IS_INTERLEAVED
                                                            : MEMMAP_RANGE_IS_NOT_INTERLEAVED);
    }
  }

  for (Index = 0; Index < pLayout->NamespaceRangeCount && !EFI_ERROR (ReturnCode); Index++) {
    // Namespace extents are already absolute DPAs; adding PmStart here would shift them out of
    // place.
    pExtent    = &pLayout->pNamespaceRanges[Index];
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, pExtent->Start, pExtent->Length, MEMMAP_RANGE_NAMESPACE);
  }

  if (!EFI_ERROR (ReturnCode)) {
    // Being added last, the marker sorts behind any other range that starts at the same address,
    // such as the reserved tail.
    ReturnCode = AddMemmapRange (pMemmapList, pDimm, pLayout->PmStart + pLayout->PmCapacity, 0,
                                 MEMMAP_RANGE_LAST_USABLE_DPA);
  }

  return ReturnCode;
}

// One pass keeps a single open interval, Start to Last inclusive, and writes it out when a range
// begins beyond it. Ranges 0 (length 10), 5 (length 10) and 15 (length 5) give 0 (length 15) and
// 15 (length 5). The input must be sorted by start. After a failure the ranges already written
// stay in pMergedList.
EFI_STATUS
MergeMemmapRanges (
  IN     LIST_NODE  *pMemmapList,
  IN OUT LIST_NODE  *pMergedList
  )
{
  const MEMMAP_RANGE  *pRange;
  LIST_NODE           *pNode;
  DIMM                *pDimm;
  BOOLEAN             Started;
  UINT64              Start;
  UINT64              Last;
  UINT64              RangeLast;
  EFI_STATUS          ReturnCode;

  if (pMemmapList == NULL || pMergedList == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (IsListEmpty (pMemmapList)) {
    return EFI_SUCCESS;
  }

  // Every merged range gets this module, so a list should hold the ranges of one module only.
  pDimm   = MEMMAP_RANGE_FROM_NODE (GetFirstListNode (pMemmapList))->pDimm;
  Started = FALSE;
  Start   = 0;
  Last    = 0;
  LIST_FOR_EACH (pNode, pMemmapList) {
    pRange = MEMMAP_RANGE_FROM_NODE (pNode);
    // An empty range covers nothing; its last byte would lie before its start.
    if (pRange->RangeLength == 0) {
      continue;
    }

    RangeLast = pRange->RangeStartDpa + pRange->RangeLength - 1;
    if (!Started) {
      Started = TRUE;
      Start   = pRange->RangeStartDpa;
      Last    = RangeLast;
      continue;
    }

    // Last is the final byte covered, so a range starting at Last + 1 also closes the interval.
    if (pRange->RangeStartDpa > Last) {
      ReturnCode = AddMemmapRange (pMergedList, pDimm, Start, Last - Start + 1, MEMMAP_RANGE_MERGED);
      if (EFI_ERROR (ReturnCode)) {
        return ReturnCode;
      }

      Start = pRange->RangeStartDpa;
      Last  = RangeLast;
    } else if (RangeLast > Last) {
      // Last only ever grows: with 0 to 99 open, a nested range 10 to 19 must not pull the end
      // back to 19.
      Last = RangeLast;
    }
  }

  if (!Started) {
    return EFI_SUCCESS;
  }

  // The final interval has no successor to close it, so it is written here.
  return AddMemmapRange (pMergedList, pDimm, Start, Last - Start + 1, MEMMAP_RANGE_MERGED);
}

// Works on half-open intervals, usable [A, B) and used [C, D), with A moving up as space is
// accounted for. Usable [0, 100) less used [20, 30) and [50, 100) gives free [0, 20) and [30, 50).
// Merging both inputs first keeps overlapping usable ranges from being reported twice.
EFI_STATUS
FindFreeMemmapRanges (
  IN     LIST_NODE  *pUsableList,
  IN     LIST_NODE  *pUsedList,
  IN OUT LIST_NODE  *pFreeList
  )
{
  LIST_NODE           *pMergedUsable;
  LIST_NODE           *pMergedUsed;
  LIST_NODE           *pUsableNode;
  LIST_NODE           *pUsedNode;
  const MEMMAP_RANGE  *pUsable;
  const MEMMAP_RANGE  *pUsed;
  UINT64              A;
  UINT64              B;
  UINT64              C;
  UINT64              D;
  BOOLEAN             Stopped;
  EFI_STATUS          ReturnCode;

  if (pUsableList == NULL || pUsedList == NULL || pFreeList == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pMergedUsable = static_cast<LIST_NODE *>(AllocateZeroPool (sizeof (LIST_NODE)));
  pMergedUsed   = static_cast<LIST_NODE *>(AllocateZeroPool (sizeof (LIST_NODE)));
  if (pMergedUsable == NULL || pMergedUsed == NULL) {
    ReleasePool (pMergedUsable);
    ReleasePool (pMergedUsed);
    return EFI_OUT_OF_RESOURCES;
  }

  // Both heads are initialised before the first merge because the cleanup walks both lists even
  // when that merge fails.
  InitListHead (pMergedUsable);
  InitListHead (pMergedUsed);
  ReturnCode = MergeMemmapRanges (pUsableList, pMergedUsable);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = MergeMemmapRanges (pUsedList, pMergedUsed);
  }

  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }

  LIST_FOR_EACH (pUsableNode, pMergedUsable) {
    pUsable = MEMMAP_RANGE_FROM_NODE (pUsableNode);
    A       = pUsable->RangeStartDpa;
    B       = pUsable->RangeStartDpa + pUsable->RangeLength;
    Stopped = FALSE;
    // The used list is walked from its start for each usable range, since one used range can reach
    // across several usable ones.
    LIST_FOR_EACH (pUsedNode, pMergedUsed) {
      pUsed = MEMMAP_RANGE_FROM_NODE (pUsedNode);
      C     = pUsed->RangeStartDpa;
      D     = pUsed->RangeStartDpa + pUsed->RangeLength;
      if (A < C) {
        // The gap is clipped to the usable end: usable [0, 10) with used [20, 30) yields [0, 10),
        // not [0, 20).
        ReturnCode = AddMemmapRange (pFreeList, pUsable->pDimm, A, (B < C ? B : C) - A, MEMMAP_RANGE_FREE);
        if (EFI_ERROR (ReturnCode)) {
          goto Finish;
        }

        // The gap just added already reached B, so stopping here keeps the tail from being added a
        // second time.
        if (C >= B) {
          Stopped = TRUE;
          break;
        }

        A = D;
      } else if (A < D) {
        A = D;
      }

      // With B = 100 and D = 120, A is now 120 and B - A would wrap to a huge length; Stopped
      // prevents that tail.
      if (D >= B) {
        Stopped = TRUE;
        break;
      }
    }

    // Reached with A below B, so the tail is never empty; without any used range it is the whole
    // usable range.
    if (!Stopped) {
      ReturnCode = AddMemmapRange (pFreeList, pUsable->pDimm, A, B - A, MEMMAP_RANGE_FREE);
      if (EFI_ERROR (ReturnCode)) {
        goto Finish;
      }
    }
  }

Finish:
  FreeMemmapRanges (pMergedUsable);
  FreeMemmapRanges (pMergedUsed);
  ReleasePool (pMergedUsable);
  ReleasePool (pMergedUsed);
  return ReturnCode;
}

// Builds the full layout, sorts copies of its ranges into usable and used lists, and subtracts.
// With a persistent partition at 32 (length 64) and a namespace at 40 (length 8), the persistent
// kind gives 32 (length 8) and 48 (length 48). An unknown FreeRangeKind selects nothing as usable,
// so it succeeds without adding a range.
EFI_STATUS
GetDimmFreeMemmapRanges (
  IN     DIMM                      *pDimm,
  IN     const MEMMAP_DIMM_LAYOUT  *pLayout,
  IN     UINT32                    FreeRangeKind,
  IN OUT LIST_NODE                 *pFreeList
  )
{
  LIST_NODE           *pLayoutList;
  LIST_NODE           *pUsableList;
  LIST_NODE           *pUsedList;
  LIST_NODE           *pNode;
  const MEMMAP_RANGE  *pRange;
  BOOLEAN             Usable;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || pLayout == NULL || pFreeList == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pLayoutList = static_cast<LIST_NODE *>(AllocateZeroPool (sizeof (LIST_NODE)));
  pUsableList = static_cast<LIST_NODE *>(AllocateZeroPool (sizeof (LIST_NODE)));
  pUsedList   = static_cast<LIST_NODE *>(AllocateZeroPool (sizeof (LIST_NODE)));
  if (pLayoutList == NULL || pUsableList == NULL || pUsedList == NULL) {
    ReleasePool (pLayoutList);
    ReleasePool (pUsableList);
    ReleasePool (pUsedList);
    return EFI_OUT_OF_RESOURCES;
  }

  InitListHead (pLayoutList);
  InitListHead (pUsableList);
  InitListHead (pUsedList);
  ReturnCode = GetDimmMemmapRanges (pDimm, pLayout, pLayoutList);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }

  LIST_FOR_EACH (pNode, pLayoutList) {
    pRange = MEMMAP_RANGE_FROM_NODE (pNode);
    Usable = (FreeRangeKind == FREEMAP_TYPE_PERSISTENT && pRange->RangeType == MEMMAP_RANGE_PERSISTENT) ||
             (FreeRangeKind == FREEMAP_TYPE_INTERLEAVE_REGIONS &&
              (pRange->RangeType == MEMMAP_RANGE_IS_INTERLEAVED || pRange->RangeType == MEMMAP_RANGE_IS_NOT_INTERLEAVED));
    if (Usable) {
      // The range is copied rather than moved, because a record has one link and each list is
      // released separately.
      ReturnCode = AddMemmapRange (pUsableList, pRange->pDimm, pRange->RangeStartDpa, pRange->RangeLength,
                                   pRange->RangeType);
    } else if (pRange->RangeType == MEMMAP_RANGE_NAMESPACE) {
      ReturnCode = AddMemmapRange (pUsedList, pRange->pDimm, pRange->RangeStartDpa, pRange->RangeLength,
                                   pRange->RangeType);
    }

    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
  }

  ReturnCode = FindFreeMemmapRanges (pUsableList, pUsedList, pFreeList);

Finish:
  FreeMemmapRanges (pLayoutList);
  FreeMemmapRanges (pUsableList);
  FreeMemmapRanges (pUsedList);
  ReleasePool (pLayoutList);
  ReleasePool (pUsableList);
  ReleasePool (pUsedList);
  return ReturnCode;
}

EFI_STATUS
GetReservedCapacity (
  IN  const MEMMAP_DIMM_LAYOUT  *pLayout,
  OUT UINT64                    *pReservedCapacity
  )
{
  UINT32      CurrentMode;
  UINT64      Usable;
  EFI_STATUS  ReturnCode;

  if (pLayout == NULL || pReservedCapacity == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // The mode is read even when Configured alone would decide the case, so a failed query always
  // fails the call and leaves the output unwritten.
  ReturnCode = CurrentMemoryMode (&CurrentMode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine current memory mode");
    return ReturnCode;
  }

  *pReservedCapacity = 0;
  if (pLayout->Configured || CurrentMode == VOLATILE_MODE_2LM || CurrentMode == VOLATILE_MODE_1LM_2LM) {
    // Clearing the low bits rounds down to whole GiB: 126.5 GiB counts as 126, and with 120 GiB
    // mapped the reserve is 6 GiB.
    Usable = pLayout->PmCapacity & ~RESERVED_CAPACITY_ALIGNMENT_MASK;
    // A module that maps more than it holds in whole GiB has nothing in reserve.
    if (Usable > pLayout->PersistentMemSizeIntoSpa) {
      *pReservedCapacity = Usable - pLayout->PersistentMemSizeIntoSpa;
    }
  }

  return EFI_SUCCESS;
}
