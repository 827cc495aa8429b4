/** @file
  Interleave sets from the NFIT: one set per persistent-memory SPA range
  index, one part per module region mapping of it.
**/

#include <core/InterleaveSets.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <shim/DebugLog.h>

// Builds interleave sets by walking the NFIT's region mappings and keeping those that belong to a
// persistent-memory range. Each kept mapping is traced to a listed, manageable module, and
// InitializeISFromNfit then finds or makes the set for the range index and creates the module's
// part, which the caller links and adds to the set's size. Only after all mappings are placed does
// a second pass compare member counts with the interleave ways and finish each set. A problem with
// one member mostly raises the set's State and lets the build go on, whereas a set that cannot be
// made ends it.
static const EFI_GUID  gPmRegionGuid = NFIT_SPA_TYPE_PM_GUID;

/**
  The set of a mapping's SPA range (made when there is none) and the
  module's part of it.

  @retval EFI_SUCCESS           *ppRegion holds the part, or *pAlreadyInSet.
  @retval EFI_OUT_OF_RESOURCES  No pool, a missing interleave structure, or
                                the module in two sets already.
**/
static EFI_STATUS
InitializeISFromNfit (
  IN     PARSED_NFIT          *pNfit,
  IN     DIMM                 *pDimm,
  IN OUT LIST_ENTRY           *pISList,
  IN     NFIT_REGION_MAPPING  *pMapping,
  IN OUT UINT16               *pRegionId,
  OUT    INTERLEAVE_SET       **ppIS,
  OUT    DIMM_REGION          **ppRegion,
  OUT    BOOLEAN              *pAlreadyInSet
  )
{
  LIST_ENTRY       *pNode;
  LIST_ENTRY       *pRegionNode;
  INTERLEAVE_SET   *pIS = NULL;
  NFIT_INTERLEAVE  *pInterleave = NULL;
  DIMM_REGION      *pRegion;

  *ppIS          = NULL;
  *ppRegion      = NULL;
  *pAlreadyInSet = FALSE;

  // Looks for a set that carries the mapping's range index. Membership is decided by serial
  // number, so a module already in that set is reported through pAlreadyInSet and gets no second
  // part.
  LIST_FOR_EACH (pNode, pISList) {
    INTERLEAVE_SET  *pCandidate = IS_FROM_NODE (pNode);

    if (pCandidate->InterleaveSetIndex != pMapping->SpaRangeDescriptionTableIndex) {
      continue;
    }
    LIST_FOR_EACH (pRegionNode, &pCandidate->DimmRegionList) {
      DIMM  *pMember = DIMM_REGION_FROM_NODE (pRegionNode)->pDimm;

      if (pMember != NULL && pMember->SerialNumber == pDimm->SerialNumber) {
        *ppIS          = pCandidate;
        *pAlreadyInSet = TRUE;
        return EFI_SUCCESS;
      }
    }
    pIS = pCandidate;
  }

  if (pIS == NULL) {
    // Index 0 stands for no interleave structure, so the lookup is skipped and both interleave
    // sizes stay 0. A failed lookup returns before a set exists; *ppIS is then still NULL, which
    // makes the caller end the build.
    if (pMapping->InterleaveStructureIndex != 0 &&
        EFI_ERROR (GetInterleaveTable (pNfit, pMapping->InterleaveStructureIndex, &pInterleave)))
    {
      NVDIMM_DBG ("InterleaveStructure table with index: %d not found.", pMapping->InterleaveStructureIndex);
      return EFI_OUT_OF_RESOURCES;
    }
    pIS = NewInterleaveSet ();
    if (pIS == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    pIS->InterleaveSetIndex = pMapping->SpaRangeDescriptionTableIndex;
    // The counter advances only when a set is made, so mappings that join an existing set use up
    // no id.
    pIS->RegionId           = (*pRegionId)++;
    // Bits 12 to 15 of the device handle hold the socket: a handle of 0x2101 gives 2.
    pIS->SocketId           = (UINT16)((pMapping->DeviceHandle >> 12) & 0xF);
    if (pInterleave != NULL) {
      pIS->ChannelInterleaveSize = (UINT16)pInterleave->LineSize;
      pIS->ImcInterleaveSize     = (UINT16)pInterleave->LineSize;
    }
    pIS->ChannelWays = pMapping->InterleaveWays;
    InsertListTail (pISList, &pIS->Link);
  }
  *ppIS = pIS;

  // Checked after *ppIS is set, so the caller still receives the set and can mark it as
  // incomplete.
  if (pDimm->NfitISetsNum >= MAX_DIMM_REGIONS_PER_DIMM) {
    return EFI_OUT_OF_RESOURCES;
  }
  pRegion = (DIMM_REGION *)AllocateZeroPool (sizeof (DIMM_REGION));
  if (pRegion == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pRegion->Signature       = DIMM_REGION_SIGNATURE;
  pRegion->pDimm           = pDimm;
  // With PmStart 0x1000, a mapping base of 0x5000 gives offset 0x4000. A base below PmStart wraps:
  // 0x1000 - 0x2000 becomes 0xFFFFFFFFFFFFF000, which is above MAX_UINT64 - 0x2000, so
  // RetrieveSpaRangeForIS rejects the region.
  pRegion->PartitionOffset = pMapping->NvDimmPhysicalAddressRegionBase - pDimm->PmStart;
  pRegion->PartitionSize   = pMapping->NvDimmRegionSize;
  pDimm->pNfitISets[pDimm->NfitISetsNum++] = pIS;
  *ppRegion = pRegion;
  return EFI_SUCCESS;
}

EFI_STATUS
RetrieveISsFromNfit (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN OUT LIST_ENTRY   *pISList
  )
{
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;
  UINT16      RegionId;

  if (pNfit == NULL || pDimmList == NULL || pISList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Starts above the ids already in the list, since the list may hold sets from an earlier build.
  RegionId = NextRegionId (pISList);

  for (UINT32 Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
    NFIT_REGION_MAPPING  *pMapping   = pNfit->ppNvDimmRegionMappingStructures[Index];
    NFIT_REGION_MAPPING  *pPmMapping = NULL;
    INTERLEAVE_SET       *pIS        = NULL;
    DIMM_REGION          *pRegion    = NULL;
    BOOLEAN              AlreadyInSet = FALSE;
    DIMM                 *pDimm;

    ReturnCode = GetNvDimmRegionMappingStructureForPid (pNfit, pMapping->NvDimmPhysicalId, &gPmRegionGuid, TRUE,
                   pMapping->SpaRangeDescriptionTableIndex, &pPmMapping);
    // Mappings of other range types are expected in the table and are passed over; any other
    // lookup error ends the build.
    if (ReturnCode == EFI_NOT_FOUND || (ReturnCode == EFI_SUCCESS && pPmMapping == NULL)) {
      NVDIMM_DBG ("No NVDIMM region table found with SPA Range PM Region GUID");
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    pDimm = GetDimmByPid (pPmMapping->NvDimmPhysicalId, pDimmList);
    // The mapping is dropped without an error. If other modules form the set, the member count in
    // the second pass shows the gap.
    if (pDimm == NULL || !IsDimmManageable (pDimm)) {
      continue;
    }

    ReturnCode = InitializeISFromNfit (pNfit, pDimm, pISList, pPmMapping, &RegionId, &pIS, &pRegion, &AlreadyInSet);
    // Tested before AlreadyInSet and ReturnCode: without a set there is nothing to raise a state
    // on, so the build stops here.
    if (pIS == NULL) {
      return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_NOT_FOUND;
    }
    if (AlreadyInSet) {
      continue;
    }
    // The set exists but this module's part does not, either for lack of pool or because the
    // module's set slots are full. The set stays listed in its raised state and the remaining
    // mappings are still handled.
    if (EFI_ERROR (ReturnCode) || pRegion == NULL) {
      NVDIMM_DBG ("One of parameters was NULL or out of memory");
      RaiseISState (pIS, IS_STATE_INIT_FAILURE);
      continue;
    }
    if (pDimm->NfitDimmRegionsNum >= MAX_DIMM_REGIONS_PER_DIMM) {
      NVDIMM_DBG ("One of parameters was NULL or out of memory");
      // The part is not linked to any list yet, so CleanISLists would never reach it; it has to be
      // freed here.
      ReleasePool (pRegion);
      RaiseISState (pIS, IS_STATE_INIT_FAILURE);
      continue;
    }
    // From here on the set owns the part, and CleanISLists frees it together with the set.
    InsertListTail (&pIS->DimmRegionList, &pRegion->Link);
    pDimm->NfitDimmRegionsNum++;
    pIS->Size += pRegion->PartitionSize;
  }

  // Runs only once all mappings are placed, because the member count, the range match and the
  // cookie need the complete region list.
  LIST_FOR_EACH (pNode, pISList) {
    INTERLEAVE_SET  *pIS     = IS_FROM_NODE (pNode);
    UINT32          Regions  = 0;

    GetListSize (&pIS->DimmRegionList, &Regions);
    // ChannelWays holds the mapping's way count in this build: a set of 6 ways with 5 linked parts
    // goes to at least IS_STATE_DIMM_MISSING.
    if (Regions < pIS->ChannelWays) {
      NVDIMM_DBG ("The Dimm related with the DimmRegion has not been found on the Dimm list");
      RaiseISState (pIS, IS_STATE_DIMM_MISSING);
    }
    // Such a set was finished by an earlier call on the same list. Finishing it again would make
    // RetrieveSpaRangeForIS refuse it, and FinishInterleaveSet would record that as a missing
    // range.
    if (pIS->pSpaRangeTbl != NULL) {
      continue;
    }
    ReturnCode = FinishInterleaveSet (pNfit, pIS);
    // The first failure ends the pass. Sets later in the list are then left without range, cookie
    // and sorted regions, but remain linked.
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}
