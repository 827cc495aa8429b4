/** @file
  The interleave-set records: creation, lookups, the list release, the
  region-offset order and the per-region figures.
**/

#include <core/InterleaveSets.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/GoalApply.h>
#include <core/RegionGoals.h>
#include <core/SecurityState.h>
#include <shim/DebugLog.h>

/// Security-state reads of the health check wait no longer than this.
#define HEALTH_SECURITY_TIMEOUT  0

// Makes, numbers, looks up and frees interleave sets, and works out the type and health reported
// for one. InitializeISs hands the work to one of two builds, which append their sets to the
// caller's list; CleanISLists later frees such a list and resets the modules' slots that refer to
// sets. A set's State is shared between build and report: RaiseISState only moves it upwards, and
// the health check falls back on it when no member is found locked or pending. That check first
// loads the goal records into the global module list and clears them again after the member walk.
INTERLEAVE_SET *
NewInterleaveSet (
  VOID
  )
{
  INTERLEAVE_SET  *pIS = (INTERLEAVE_SET *)AllocateZeroPool (sizeof (INTERLEAVE_SET));

  if (pIS == NULL) {
    return NULL;
  }
  pIS->Signature = INTERLEAVE_SET_SIGNATURE;
  // Zeroed links do not form an empty list, so both heads must be set up before anything walks or
  // extends them.
  InitListHead (&pIS->DimmRegionList);
  InitListHead (&pIS->AppDirectNamespaceList);
  return pIS;
}

VOID
RaiseISState (
  IN OUT INTERLEAVE_SET  *pIS,
  IN     UINT8           State
  )
{
  // Keeps the gravest state whatever the order of the calls: a set at IS_STATE_DIMM_MISSING (3)
  // stays at 3 when IS_STATE_SPA_MISSING (1) is raised and goes to 4 on IS_STATE_INIT_FAILURE.
  if (pIS != NULL && pIS->State < State) {
    pIS->State = State;
  }
}

EFI_STATUS
InitializeISs (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN     BOOLEAN      FromNfit,
  IN OUT LIST_ENTRY   *pISList
  )
{
  EFI_STATUS  ReturnCode;

  if (pNfit == NULL || pDimmList == NULL || pISList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (FromNfit) {
    ReturnCode = RetrieveISsFromNfit (pNfit, pDimmList, pISList);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Retrieving Interleave Sets from NFIT table failed.");
    }
  } else {
    ReturnCode = RetrieveISsFromPlatformConfigData (pNfit, pDimmList, pISList);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Retrieving Interleave Sets from the Platform Config Data failed.");
    }
  }
  // The build's code is passed on after the warning. Nothing is taken off pISList here on failure,
  // so sets that were already linked stay there for the caller to free.
  return ReturnCode;
}

INTERLEAVE_SET *
GetRegionById (
  IN LIST_ENTRY  *pISList,
  IN UINT16      RegionId
  )
{
  LIST_ENTRY  *pNode;

  if (pISList == NULL) {
    return NULL;
  }
  LIST_FOR_EACH (pNode, pISList) {
    if (IS_FROM_NODE (pNode)->RegionId == RegionId) {
      return IS_FROM_NODE (pNode);
    }
  }
  return NULL;
}

VOID
CleanISLists (
  IN     LIST_ENTRY  *pDimmList,
  IN OUT LIST_ENTRY  *pISList
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pNext;
  LIST_ENTRY  *pRegionNode;
  LIST_ENTRY  *pRegionNext;

  if (pISList != NULL) {
    // The safe form of the walk fetches the next node beforehand, because the current one is freed
    // in the body.
    LIST_FOR_EACH_SAFE (pNode, pNext, pISList) {
      INTERLEAVE_SET  *pIS = IS_FROM_NODE (pNode);

      // The regions go first: their list head lies inside the set, so it cannot be read once the
      // set is released.
      LIST_FOR_EACH_SAFE (pRegionNode, pRegionNext, &pIS->DimmRegionList) {
        RemoveListEntry (pRegionNode);
        ReleasePool (DIMM_REGION_FROM_NODE (pRegionNode));
      }
      RemoveListEntry (pNode);
      ReleasePool (pIS);
    }
  }
  if (pDimmList != NULL) {
    // Handled separately from the set list. Pass the module list as well whenever its slots refer
    // to the sets being freed, or those slots keep dangling pointers. The slots of both builds are
    // cleared, whichever list was given.
    LIST_FOR_EACH (pNode, pDimmList) {
      DIMM  *pDimm = DIMM_FROM_NODE (pNode);

      // The slots pointed into the freed sets; a rebuild must not see them.
      for (UINT32 Index = 0; Index < MAX_DIMM_REGIONS_PER_DIMM; Index++) {
        pDimm->pPcdISets[Index]       = NULL;
        pDimm->pPcdDimmRegions[Index] = NULL;
        pDimm->pNfitISets[Index]      = NULL;
      }
      // The counts have to drop with the slots: the NFIT build refuses a module whose count has
      // reached MAX_DIMM_REGIONS_PER_DIMM, so stale counts would keep it out of a rebuilt list.
      pDimm->PcdISetsNum        = 0;
      pDimm->PcdDimmRegionsNum  = 0;
      pDimm->NfitISetsNum       = 0;
      pDimm->NfitDimmRegionsNum = 0;
    }
  }
}

INT32
CompareRegionOffsetInDimmRegion (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const DIMM_REGION  *pA;
  const DIMM_REGION  *pB;

  if (pFirst == NULL || pSecond == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return 0;
  }
  // The arguments are links, as BubbleSortLinkedList passes them, so the enclosing record is
  // recovered before its key is read.
  pA = DIMM_REGION_FROM_NODE ((LIST_ENTRY *)pFirst);
  pB = DIMM_REGION_FROM_NODE ((LIST_ENTRY *)pSecond);
  if (pA->SpaRegionOffset < pB->SpaRegionOffset) {
    return -1;
  }
  return pA->SpaRegionOffset > pB->SpaRegionOffset ? 1 : 0;
}

EFI_STATUS
DetermineRegionType (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT8           *pRegionType
  )
{
  UINT32      Count = 0;
  EFI_STATUS  ReturnCode;

  if (pIS == NULL || pRegionType == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = GetListSize (&pIS->DimmRegionList, &Count);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *pRegionType = Count == 0 ? 0 : (Count == 1 ? REGION_TYPE_APPDIRECT_NOT_INTERLEAVED : REGION_TYPE_APPDIRECT);
  return EFI_SUCCESS;
}

/// The health the members give the set: locked or pending at the first such member, else the set's state.
static EFI_STATUS
HealthOfMembers (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT16          *pHealth
  )
{
  LIST_ENTRY  *pNode;

  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    DIMM        *pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;
    UINT32      SecurityWord = 0;
    UINT8       SecurityState = 0;
    EFI_STATUS  ReturnCode;

    // These members are not asked for their security state, and their goal status is not
    // considered either. If every member is skipped, the set's State alone decides.
    if (pDimm == NULL || !IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0) {
      continue;
    }
    ReturnCode = GetDimmSecurityState (pDimm, HEALTH_SECURITY_TIMEOUT, &SecurityWord);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FW CMD Error: 0x%x", ReturnCode);
      return ReturnCode;
    }
    ConvertSecurityBitmask (SecurityWord, &SecurityState);
    // Locked is tested before pending, but only within one member: a pending first member returns
    // before a locked second one is read.
    if (SecurityState == SECURITY_STATE_LOCKED) {
      *pHealth = REGION_HEALTH_LOCKED;
      return EFI_SUCCESS;
    }
    if (pDimm->GoalConfigStatus == 2) {
      *pHealth = REGION_HEALTH_PENDING;
      return EFI_SUCCESS;
    }
  }

  // States 1 to 4 report an error and anything above 4 reports unknown. State 0 writes nothing,
  // which leaves the REGION_HEALTH_HEALTHY that DetermineRegionHealth stored beforehand.
  if (pIS->State >= IS_STATE_SPA_MISSING && pIS->State <= IS_STATE_INIT_FAILURE) {
    *pHealth = REGION_HEALTH_ERROR;
  } else if (pIS->State > IS_STATE_INIT_FAILURE) {
    *pHealth = REGION_HEALTH_UNKNOWN;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
DetermineRegionHealth (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT16          *pHealth
  )
{
  EFI_STATUS  ReturnCode;

  if (pIS == NULL || pHealth == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pHealth = REGION_HEALTH_HEALTHY;

  // The goal records are read here: a module field that an earlier goal
  // read happened to leave would miss a pending goal in a fresh process.
  ReturnCode = RetrieveGoalConfigsFromPlatformConfigData (GetDimmList (), FALSE);
  // *pHealth already reads REGION_HEALTH_HEALTHY here, so a caller must check the return code
  // before using it.
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = HealthOfMembers (pIS, pHealth);
  // Has to follow the member walk, which reads GoalConfigStatus, and runs even when that walk
  // failed. The walk's result is the one returned.
  ClearInternalGoalConfigsInfo (GetDimmList ());
  return ReturnCode;
}

UINT16
NextRegionId (
  IN LIST_ENTRY  *pISList
  )
{
  LIST_ENTRY  *pNode;
  UINT16      Highest = 0;

  // Ids 1, 2 and 5 give 6, and an empty list gives 1. The list is not checked for NULL, so the
  // caller must do that first, as RetrieveISsFromNfit does.
  LIST_FOR_EACH (pNode, pISList) {
    if (IS_FROM_NODE (pNode)->RegionId > Highest) {
      Highest = IS_FROM_NODE (pNode)->RegionId;
    }
  }
  return (UINT16)(Highest + 1);
}
