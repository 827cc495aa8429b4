/** @file
  What a set takes from the NFIT once its members are known: the address
  range that holds them all, the label version of its members and the
  interleave-set cookies that labels carry.
**/

#include <core/InterleaveSets.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/LabelStorage.h>
#include <shim/DebugLog.h>

#pragma pack(push, 1)
/// One member's cookie input for labels of version 1.2.
typedef struct {
  // Has to stay the first field of both entry forms: CompareRegionSpaOffsetInISet reads the first
  // eight bytes of an entry without knowing which form it has.
  UINT64  RegionOffset;
  UINT32  SerialNumber;
  UINT16  VendorId;
  UINT16  ManufacturingDate;
  UINT8   ManufacturingLocation;
  // Pads the 17 bytes above to 48. The checksum runs over whole entries, so these bytes count
  // towards the cookie and must stay zero.
  UINT8   Reserved[31];
} IS_COOKIE_ENTRY_1_2;

/// One member's cookie input for labels of version 1.1.
typedef struct {
  UINT64  RegionOffset;
  UINT32  SerialNumber;
  UINT8   Reserved[4];
} IS_COOKIE_ENTRY_1_1;
#pragma pack(pop)

// The entry size fixes both the stride in the buffer and the bytes that are summed, so a changed
// size would change every cookie. The fields add up to 8 + 4 + 2 + 2 + 1 + 31 = 48 here and to 8 +
// 4 + 4 = 16 below.
static_assert (sizeof (IS_COOKIE_ENTRY_1_2) == 48, "version 1.2 cookie entry");
static_assert (sizeof (IS_COOKIE_ENTRY_1_1) == 16, "version 1.1 cookie entry");

EFI_STATUS
RetrieveSpaRangeForIS (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  )
{
  UINT32  RegionsNum = 0;

  // A set whose range is already known is refused, so a second call cannot replace the range or
  // the offsets that go with it.
  if (pNfit == NULL || pIS == NULL || pIS->pSpaRangeTbl != NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // An empty set has to leave here: with RegionsNum at 0, the test Matches == RegionsNum below
  // would hold for the first range even though nothing matched.
  if (EFI_ERROR (GetListSize (&pIS->DimmRegionList, &RegionsNum)) || RegionsNum == 0) {
    return EFI_NOT_FOUND;
  }

  // Tries the ranges in NFIT order and takes the first one in which the number of matching
  // mappings equals the number of regions. A set of six regions with five matches in a range moves
  // on to the next range.
  for (UINT32 RangeIndex = 0; RangeIndex < pNfit->SpaRangeTblesNum; RangeIndex++) {
    NFIT_SPA_RANGE  *pRange  = pNfit->ppSpaRangeTbles[RangeIndex];
    UINT32          Matches  = 0;

    for (UINT32 Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
      NFIT_REGION_MAPPING  *pMapping = pNfit->ppNvDimmRegionMappingStructures[Index];
      LIST_ENTRY           *pNode;
      DIMM_REGION          *pRegion = NULL;

      if (pMapping->SpaRangeDescriptionTableIndex != pRange->SpaRangeDescriptionTableIndex) {
        continue;
      }
      // Pairs the mapping with the set's first region whose module has the mapping's physical id.
      // Mappings of modules outside the set find no region and are passed over.
      LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
        DIMM_REGION  *pCandidate = DIMM_REGION_FROM_NODE (pNode);

        if (pCandidate->pDimm != NULL && pCandidate->pDimm->DimmID == pMapping->NvDimmPhysicalId) {
          pRegion = pCandidate;
          break;
        }
      }
      if (pRegion == NULL) {
        continue;
      }
      // Values from a module: a base that wraps matches nothing.
      if (pRegion->PartitionOffset > MAX_UINT64 - pRegion->pDimm->PmStart ||
          pRegion->pDimm->PmStart + pRegion->PartitionOffset != pMapping->NvDimmPhysicalAddressRegionBase ||
          pRegion->PartitionSize != pMapping->NvDimmRegionSize)
      {
        continue;
      }
      // Written as soon as a mapping fits, before it is known whether the whole range does. A
      // later range that fits overwrites it, and after EFI_NOT_FOUND a region may still hold an
      // offset from a partly matching range.
      pRegion->SpaRegionOffset = pMapping->RegionOffset;
      Matches++;
    }
    if (Matches == RegionsNum) {
      pIS->pSpaRangeTbl = pRange;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS
IsLsaVersion1_2ForIS (
  IN  INTERLEAVE_SET  *pIS OPTIONAL,
  IN  DIMM            *pDimm OPTIONAL,
  OUT BOOLEAN         *pIsLsa1_2
  )
{
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;
  BOOLEAN     Answered = FALSE;
  BOOLEAN     Common   = TRUE;

  if (pIsLsa1_2 == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // A given module takes precedence, and pIS is then not looked at.
  if (pDimm != NULL) {
    ReturnCode = IsDimmLsaVersion1_2 (pDimm, pIsLsa1_2);
    if (ReturnCode == EFI_NOT_FOUND) {
      *pIsLsa1_2 = TRUE;
      return EFI_SUCCESS;
    }
    return ReturnCode;
  }
  if (pIS == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Members without a label area take no part in the comparison. One such member beside two of
  // version 1.1 gives FALSE, a 1.2 member beside a 1.1 member gives EFI_DEVICE_ERROR, and a set in
  // which no member has an area keeps the initial TRUE. The output is written only after the whole
  // walk, so an error leaves it untouched.
  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    BOOLEAN  Version1_2 = TRUE;

    ReturnCode = IsDimmLsaVersion1_2 (DIMM_REGION_FROM_NODE (pNode)->pDimm, &Version1_2);
    if (ReturnCode == EFI_NOT_FOUND) {
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (Answered && Version1_2 != Common) {
      return EFI_DEVICE_ERROR;
    }
    Answered = TRUE;
    Common   = Version1_2;
  }
  *pIsLsa1_2 = Common;
  return EFI_SUCCESS;
}

/// Cookie entries sort by their first 64-bit value, the region offset.
static INT32
CompareRegionSpaOffsetInISet (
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
  // Copied out bytewise because the sort hands over untyped pointers into a byte buffer of packed
  // entries.
  CopyBytes (&First, pFirst, sizeof (First));
  CopyBytes (&Second, pSecond, sizeof (Second));
  // Compared rather than subtracted: the difference of offsets 0x100000000 and 0 cut down to 32
  // bits would be 0, and the two would pass for equal.
  return First < Second ? -1 : (First > Second ? 1 : 0);
}

/// Both cookie forms: the entries of every member, sorted, summed.
static EFI_STATUS
CalculateCookie (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS,
  IN     BOOLEAN         Version1_2
  )
{
  const UINTN  EntrySize = Version1_2 ? sizeof (IS_COOKIE_ENTRY_1_2) : sizeof (IS_COOKIE_ENTRY_1_1);
  UINT8        *pEntries;
  UINT32       Count = 0;
  LIST_ENTRY   *pNode;
  EFI_STATUS   ReturnCode = EFI_SUCCESS;
  UINT64       Cookie     = 0;

  if (pNfit == NULL || pIS == NULL || pIS->pSpaRangeTbl == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Sized for the largest set at once: 64 entries take 3072 bytes in the 1.2 form and 1024 in the
  // 1.1 form. The zero fill matters, since the reserved bytes are summed but never written.
  pEntries = (UINT8 *)AllocateZeroPool (EntrySize * MAX_IS_COOKIE_MEMBERS);
  if (pEntries == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    DIMM                 *pDimm    = DIMM_REGION_FROM_NODE (pNode)->pDimm;
    NFIT_REGION_MAPPING  *pMapping = NULL;
    NFIT_CONTROL_REGION  *pControl = NULL;

    // Tested before anything is written, so that a 65th member ends the calculation instead of
    // running past the buffer.
    if (pDimm == NULL || Count >= MAX_IS_COOKIE_MEMBERS) {
      ReturnCode = EFI_INVALID_PARAMETER;
      goto Finish;
    }
    // The lookup is tied to the set's own range index because a module can have mappings in more
    // than one range, each with its own region offset.
    ReturnCode = GetNvDimmRegionMappingStructureForPid (pNfit, pDimm->DimmID, NULL, TRUE,
                   pIS->pSpaRangeTbl->SpaRangeDescriptionTableIndex, &pMapping);
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
    // ReturnCode is EFI_SUCCESS at this point, so the caller sees success while the cookie field
    // keeps its earlier value.
    if (pMapping == NULL) {
      goto Finish;   // nothing to compute: the cookie stays unset
    }
    ReturnCode = GetControlRegionTableForNvDimmRegionTable (pNfit, pMapping, &pControl);
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
    if (Version1_2) {
      IS_COOKIE_ENTRY_1_2  *pEntry = (IS_COOKIE_ENTRY_1_2 *)(pEntries + Count * EntrySize);

      pEntry->RegionOffset          = pMapping->RegionOffset;
      pEntry->SerialNumber          = pControl->SerialNumber;
      pEntry->VendorId              = pControl->VendorId;
      pEntry->ManufacturingDate     = pControl->ManufacturingDate;
      pEntry->ManufacturingLocation = pControl->ManufacturingLocation;
    } else {
      IS_COOKIE_ENTRY_1_1  *pEntry = (IS_COOKIE_ENTRY_1_1 *)(pEntries + Count * EntrySize);

      pEntry->RegionOffset = pMapping->RegionOffset;
      pEntry->SerialNumber = pControl->SerialNumber;
    }
    Count++;
  }

  // The checksum depends on the order of the entries, and the list gives them in the order they
  // were linked: FinishInterleaveSet sorts the region list only after the cookie is made. Sorting
  // the entries here makes the cookie independent of list order.
  BubbleSort (pEntries, Count, EntrySize, CompareRegionSpaOffsetInISet);
  // With no members the checksum is skipped and a cookie of 0 is stored.
  if (Count > 0 && !ChecksumOperations (pEntries, (UINT64)Count * EntrySize, &Cookie, TRUE)) {
    NVDIMM_DBG ("Could not calculate the checksum.");
    ReturnCode = EFI_LOAD_ERROR;
    goto Finish;
  }
  // Only the field of the requested version is written; the other keeps what it had, which is 0 in
  // a newly made set.
  if (Version1_2) {
    pIS->InterleaveSetCookie = Cookie;
  } else {
    pIS->InterleaveSetCookie_1_1 = Cookie;
  }

Finish:
  ReleasePool (pEntries);
  return ReturnCode;
}

EFI_STATUS
CalculateISetCookie (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  )
{
  return CalculateCookie (pNfit, pIS, TRUE);
}

EFI_STATUS
CalculateISetCookieVer1_1 (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  )
{
  return CalculateCookie (pNfit, pIS, FALSE);
}

EFI_STATUS
FinishInterleaveSet (
  IN     PARSED_NFIT     *pNfit,
  IN OUT INTERLEAVE_SET  *pIS
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     Version1_2 = TRUE;

  if (pNfit == NULL || pIS == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // A missing range only raises the state. The label check and the sort still run, while the
  // cookie, which needs the range index, is skipped.
  if (EFI_ERROR (RetrieveSpaRangeForIS (pNfit, pIS))) {
    NVDIMM_DBG ("Couldn't retrieve AppDirect I/O structures from NFIT.");
    RaiseISState (pIS, IS_STATE_SPA_MISSING);
  }
  // A set whose members' label areas or cookie entries cannot be read is
  // kept for listing, but must not pass for healthy.
  ReturnCode = IsLsaVersion1_2ForIS (pIS, NULL, &Version1_2);
  if (EFI_ERROR (ReturnCode)) {
    RaiseISState (pIS, IS_STATE_INIT_FAILURE);
    return ReturnCode;
  }
  // Without its range a set has no cookie; that is its state, not a failure of the build.
  if (pIS->pSpaRangeTbl != NULL) {
    ReturnCode = Version1_2 ? CalculateISetCookie (pNfit, pIS) : CalculateISetCookieVer1_1 (pNfit, pIS);
    if (EFI_ERROR (ReturnCode)) {
      RaiseISState (pIS, IS_STATE_INIT_FAILURE);
      return ReturnCode;
    }
  }
  // Comes after RetrieveSpaRangeForIS because that call fills in SpaRegionOffset, the sort key. A
  // failed sort is logged and the set is still reported as finished.
  if (!IsListEmpty (&pIS->DimmRegionList)) {
    ReturnCode = BubbleSortLinkedList (&pIS->DimmRegionList, CompareRegionOffsetInDimmRegion);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to sort DIMM regions in interleave set: 0x%x", pIS->InterleaveSetIndex);
    }
  }
  return EFI_SUCCESS;
}
