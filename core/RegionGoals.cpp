/** @file
  Region goals: the goal slots of the module records, the modules a request
  must include, deletion and the forgetting of all goal records.
**/

#include <core/RegionGoals.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/RegionGoalSlots.h>
#include <shim/DebugLog.h>

/// Whether a module's goal fields stay inside the record.
static BOOLEAN
AreGoalSlotsSound (
  IN DIMM  *pDimm
  )
{
  // The count is checked before it bounds the loop below, so no slot past the end of pRegionsGoal
  // is read.
  if (pDimm->RegionsGoalNum > MAX_REGION_GOALS_PER_DIMM) {
    return FALSE;
  }
  for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    // An empty slot is acceptable. For a filled one, DimmsNum must fit pDimms, because the search
    // for goal partners uses it as a loop bound: 24 members pass, 25 make the whole record
    // unsound.
    if (pDimm->pRegionsGoal[Slot] != NULL && pDimm->pRegionsGoal[Slot]->DimmsNum > MAX_DIMMS_PER_REGION_GOAL) {
      return FALSE;
    }
  }
  return TRUE;
}

// Resets the goal fields of one record without freeing anything. The slots may hold the last
// pointers to a goal, so a caller must collect the goals first or they can no longer be released.
static VOID
ClearDimmGoal (
  IN OUT DIMM  *pDimm
  )
{
  pDimm->RegionsGoalConfig = FALSE;
  // Runs over the whole array rather than RegionsGoalNum, so a pointer beyond the recorded count
  // does not survive either.
  for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
    pDimm->pRegionsGoal[Slot] = NULL;
  }
  pDimm->RegionsGoalNum   = 0;
  pDimm->VolatileSizeGoal = 0;
  pDimm->GoalConfigStatus = 0;
  pDimm->GoalConfigSent   = FALSE;
}

/// Adds the distinct goals of one module to the collection.
static EFI_STATUS
CollectGoalsOfDimm (
  IN     DIMM         *pDimm,
  IN OUT REGION_GOAL  **ppGoals,
  IN OUT UINT32       *pGoalsNum
  )
{
  // Must come before the slot loop, which trusts RegionsGoalNum. Callers get the error before any
  // goal of this module is added.
  if (!AreGoalSlotsSound (pDimm)) {
    NVDIMM_WARN ("Goal record of DIMM 0x%x is malformed", pDimm->DeviceHandle);
    return EFI_VOLUME_CORRUPTED;
  }
  for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    REGION_GOAL  *pGoal = pDimm->pRegionsGoal[Slot];
    BOOLEAN      Known  = FALSE;

    if (pGoal == NULL) {
      continue;
    }
    // Goals are told apart by address. Three modules that share one goal yield a single entry,
    // which is what lets callers release each entry exactly once.
    for (UINT32 Index = 0; Index < *pGoalsNum && !Known; Index++) {
      Known = (ppGoals[Index] == pGoal);
    }
    if (Known) {
      continue;
    }
    // Tested only for a goal not yet known, so a full collection still accepts modules whose goals
    // are already in it.
    if (*pGoalsNum >= MAX_REGION_GOALS) {
      NVDIMM_DBG ("Found more regions than %d. Not possible in theory.", MAX_REGION_GOALS);
      return EFI_ABORTED;
    }
    ppGoals[(*pGoalsNum)++] = pGoal;
  }
  return EFI_SUCCESS;
}

VOID
FreeGoalsAndForgetSlots (
  IN OUT REGION_GOAL  **ppGoals,
  IN     UINT32       GoalsNum
  )
{
  LIST_ENTRY  *pList = GetDimmList ();

  // Without a module list there are no slots to clear, but the goals are still released below.
  if (pList != NULL) {
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM    *pDimm   = DIMM_FROM_NODE (pNode);
      UINT32  Highest  = 0;

      for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
        if (pDimm->pRegionsGoal[Slot] == NULL) {
          continue;
        }
        // Only addresses are compared, and this runs before the release loop, so no slot is left
        // pointing to a goal once it is freed.
        for (UINT32 Index = 0; Index < GoalsNum; Index++) {
          if (pDimm->pRegionsGoal[Slot] == ppGoals[Index]) {
            pDimm->pRegionsGoal[Slot] = NULL;
            break;
          }
        }
        if (pDimm->pRegionsGoal[Slot] != NULL) {
          Highest = Slot + 1;
        }
      }
      // Highest is one past the last slot still in use, and the count is only ever lowered. With
      // slots {A, B}, freeing B gives Highest 1 and the count drops from 2 to 1. Freeing A leaves
      // {NULL, B}, Highest 2 and the count at 2, which is why the walks over slots must skip NULL
      // entries.
      if (pDimm->RegionsGoalNum > Highest) {
        pDimm->RegionsGoalNum = Highest;
      }
    }
  }
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    ReleasePool (ppGoals[Index]);
    ppGoals[Index] = NULL;
  }
}

EFI_STATUS
FindUniqueRegionsGoal (
  IN     DIMM         **ppDimms,
  IN     UINT32       DimmsNum,
  OUT    REGION_GOAL  **ppGoals,
  IN OUT UINT32       *pGoalsNum
  )
{
  // *pGoalsNum is an input too: new goals are appended after those already found, so the caller
  // must set it to 0 before the first call.
  if (ppDimms == NULL || ppGoals == NULL || pGoalsNum == NULL || *pGoalsNum > MAX_REGION_GOALS) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    EFI_STATUS  ReturnCode;
    if (ppDimms[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    ReturnCode = CollectGoalsOfDimm (ppDimms[Index], ppGoals, pGoalsNum);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

/// Appends a module once; a 129th module is refused.
static EFI_STATUS
AddRelated (
  IN     DIMM    *pDimm,
  IN OUT DIMM    **ppRelated,
  IN OUT UINT32  *pRelatedNum
  )
{
  // Looked up before the room check, so a module that is already listed succeeds even when the
  // list is full.
  if (IsDimmInList (ppRelated, *pRelatedNum, pDimm)) {
    return EFI_SUCCESS;
  }
  if (*pRelatedNum >= MAX_GOAL_DIMMS) {
    NVDIMM_DBG ("Found more Dimms than %d. Not possible in theory.", MAX_GOAL_DIMMS);
    return EFI_ABORTED;
  }
  ppRelated[(*pRelatedNum)++] = pDimm;
  return EFI_SUCCESS;
}

// Seeds the result with the request itself, so the first DimmsNum entries of ppRelated are the
// caller's modules in their order. The limit on DimmsNum guarantees that they fit the room of
// MAX_GOAL_DIMMS.
static EFI_STATUS
StartRelated (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT DIMM    **ppRelated,
  OUT UINT32  *pRelatedNum
  )
{
  if (ppDimms == NULL || ppRelated == NULL || pRelatedNum == NULL || DimmsNum > MAX_GOAL_DIMMS) {
    return EFI_INVALID_PARAMETER;
  }
  *pRelatedNum = 0;
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    if (ppDimms[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    // Copied without a duplicate or manageability check, so *pRelatedNum equals DimmsNum on
    // success. DeleteRegionsGoalConfigs relies on this when it takes a larger number to mean that
    // a partner was left out.
    ppRelated[(*pRelatedNum)++] = ppDimms[Index];
  }
  return EFI_SUCCESS;
}

EFI_STATUS
FindRelatedDimmsByRegions (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT DIMM    **ppRelated,
  OUT UINT32  *pRelatedNum
  )
{
  EFI_STATUS  ReturnCode = StartRelated (ppDimms, DimmsNum, ppRelated, pRelatedNum);

  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // Walks the request, not the growing result, so the search goes one step: regions of a module
  // added here are not followed further.
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM    *pDimm = ppDimms[Index];
    // The recorded count is capped at the size of pPcdISets, so a larger value cannot lead the
    // loop past the array.
    UINT32  Sets   = pDimm->PcdISetsNum < MAX_DIMM_REGIONS_PER_DIMM ? pDimm->PcdISetsNum : MAX_DIMM_REGIONS_PER_DIMM;

    if (pDimm->ConfigStatus != 1) {
      continue;
    }
    for (UINT32 Set = 0; Set < Sets; Set++) {
      INTERLEAVE_SET  *pIS = pDimm->pPcdISets[Set];
      if (pIS == NULL) {
        continue;
      }
      // The list is circular with its head inside the interleave set, so the walk ends on
      // returning to the head, and an empty list gives no pass.
      for (LIST_ENTRY *pNode = pIS->DimmRegionList.ForwardLink; pNode != &pIS->DimmRegionList;
           pNode = pNode->ForwardLink)
      {
        DIMM  *pMember = DIMM_REGION_FROM_NODE (pNode)->pDimm;
        if (pMember != NULL && IsDimmManageable (pMember)) {
          ReturnCode = AddRelated (pMember, ppRelated, pRelatedNum);
          if (EFI_ERROR (ReturnCode)) {
            return ReturnCode;
          }
        }
      }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
FindRelatedDimmsByRegionGoalConfigs (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT DIMM    **ppRelated,
  OUT UINT32  *pRelatedNum
  )
{
  EFI_STATUS  ReturnCode = StartRelated (ppDimms, DimmsNum, ppRelated, pRelatedNum);

  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM  *pDimm = ppDimms[Index];

    // This check bounds both loops below. An unsound record ends the search with an error, so
    // callers must not use a partial result.
    if (!AreGoalSlotsSound (pDimm)) {
      return EFI_VOLUME_CORRUPTED;
    }
    for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
      REGION_GOAL  *pGoal = pDimm->pRegionsGoal[Slot];
      if (pGoal == NULL) {
        continue;
      }
      for (UINT32 Member = 0; Member < pGoal->DimmsNum; Member++) {
        DIMM  *pMember = pGoal->pDimms[Member];
        // The filter applies to partners only; the requested modules are already in the list
        // whatever their state. Partners skipped here can still point to the same goal, which
        // matters when that goal is freed.
        if (pMember != NULL && IsDimmManageable (pMember) && !IsDimmConfigStatus12 (pMember)) {
          ReturnCode = AddRelated (pMember, ppRelated, pRelatedNum);
          if (EFI_ERROR (ReturnCode)) {
            return ReturnCode;
          }
        }
      }
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
VerifyAllRelatedDimmsIncluded (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  DIMM        *pRelated[MAX_GOAL_DIMMS];
  UINT32      RelatedNum = 0;
  NVM_STATUS  Running    = NVM_SUCCESS;
  EFI_STATUS  ReturnCode;

  if (ppDimms == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = FindRelatedDimmsByRegions (ppDimms, DimmsNum, pRelated, &RelatedNum);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  for (UINT32 Index = 0; Index < RelatedNum; Index++) {
    if (!IsDimmInList (ppDimms, DimmsNum, pRelated[Index])) {
      SetDimmObjStatus (pCommandStatus, pRelated[Index], NVM_ERR_UNSPECIFIED_DIMM_CURRENT);
      Running = NVM_ERR_UNSPECIFIED_DIMM_CURRENT;
    }
  }
  // Reuses pRelated and restarts RelatedNum. The outcome of the first search lives on only in the
  // command status and in Running.
  ReturnCode = FindRelatedDimmsByRegionGoalConfigs (ppDimms, DimmsNum, pRelated, &RelatedNum);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  for (UINT32 Index = 0; Index < RelatedNum; Index++) {
    DIMM  *pDimm = pRelated[Index];
    if (IsDimmInList (ppDimms, DimmsNum, pDimm)) {
      continue;
    }
    if (GetObjectStatus (pCommandStatus, pDimm->DeviceHandle) != NULL) {
      NVM_STATUS  Code = (Running == NVM_ERR_UNSPECIFIED_DIMM_CURRENT) ? NVM_ERR_UNSPECIFIED_DIMM_CURRENT_AND_GOAL
                                                                      : NVM_ERR_UNSPECIFIED_DIMM_GOAL;
      SetDimmObjStatus (pCommandStatus, pDimm, Code);
      Running = Code;
    } else {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_UNSPECIFIED_DIMM_GOAL);
      Running = NVM_ERR_UNSPECIFIED_DIMM_GOAL;
    }
  }
  // Running starts as NVM_SUCCESS and is set only to one of these three codes, so the test is true
  // exactly when at least one module was left out. Refusing here, after both loops, lets every
  // left-out module get its status first.
  if (Running == NVM_ERR_UNSPECIFIED_DIMM_GOAL || Running == NVM_ERR_UNSPECIFIED_DIMM_CURRENT ||
      Running == NVM_ERR_UNSPECIFIED_DIMM_CURRENT_AND_GOAL)
  {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
VerifyDeletingSupportedRegionConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY  *pList = GetDimmList ();

  if (ppDimms == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pList == NULL) {
    return EFI_NOT_READY;
  }
  // All entries are checked up front because the socket loop dereferences them without a test.
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    if (ppDimms[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }
  for (UINT16 Socket = 0; Socket < MAX_GOAL_SOCKETS; Socket++) {
    UINT32  TargetsWithGoal = 0;
    UINT32  SocketWithGoal  = 0;

    for (UINT32 Index = 0; Index < DimmsNum; Index++) {
      if (ppDimms[Index]->SocketId == Socket && ppDimms[Index]->RegionsGoalConfig) {
        TargetsWithGoal++;
      }
    }
    if (TargetsWithGoal == 0) {
      continue;
    }
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM  *pDimm = DIMM_FROM_NODE (pNode);
      if (pDimm->SocketId == Socket && IsDimmManageable (pDimm) && pDimm->RegionsGoalConfig) {
        SocketWithGoal++;
      }
    }
    // For example, if three targets on a socket have goals but four manageable modules there do, 3
    // differs from 4 and the request is refused. Sockets without such targets were skipped above,
    // so their goals do not matter.
    if (TargetsWithGoal != SocketWithGoal) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_DIMM_SELECTION);
      return EFI_UNSUPPORTED;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
DeleteRegionsGoalConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  DIMM         *pRelated[MAX_GOAL_DIMMS];
  UINT32       RelatedNum = 0;
  REGION_GOAL  **ppGoals;
  UINT32       GoalsNum = 0;
  EFI_STATUS   ReturnCode;

  if (ppDimms == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = FindRelatedDimmsByRegionGoalConfigs (ppDimms, DimmsNum, pRelated, &RelatedNum);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // Every requested module is in pRelated, so a larger count means that goal partners are missing
  // from the request. Each is reported, and the return comes before any record is changed.
  if (RelatedNum > DimmsNum) {
    for (UINT32 Index = 0; Index < RelatedNum; Index++) {
      if (!IsDimmInList (ppDimms, DimmsNum, pRelated[Index])) {
        SetDimmObjStatus (pCommandStatus, pRelated[Index], NVM_ERR_UNSPECIFIED_DIMM_GOAL);
      }
    }
    SetCmdStatus (pCommandStatus, NVM_ERR_UNSPECIFIED_DIMM_GOAL);
    return EFI_INVALID_PARAMETER;
  }
  ppGoals = (REGION_GOAL **)AllocateZeroPool (sizeof (REGION_GOAL *) * MAX_REGION_GOALS);
  if (ppGoals == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  // The goals must be gathered before the next loop, since ClearDimmGoal drops the slot pointers.
  // A failure here frees only the pointer array and leaves the goals in place.
  ReturnCode = FindUniqueRegionsGoal (pRelated, RelatedNum, ppGoals, &GoalsNum);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (ppGoals);
    return ReturnCode;
  }
  for (UINT32 Index = 0; Index < RelatedNum; Index++) {
    DIMM  *pDimm = pRelated[Index];
    if (pDimm->RegionsGoalConfig) {
      ClearDimmGoal (pDimm);
    } else {
      pDimm->GoalConfigSent = TRUE;
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_NO_GOAL_ON_DIMM);
    }
  }
  // Goes through the full module list, not just pRelated, because modules that the search filtered
  // out, or that skipped ClearDimmGoal above, may still have slots pointing to these goals.
  FreeGoalsAndForgetSlots (ppGoals, GoalsNum);
  ReleasePool (ppGoals);
  return EFI_SUCCESS;
}

EFI_STATUS
ClearInternalGoalConfigsInfo (
  IN LIST_ENTRY  *pDimmList
  )
{
  REGION_GOAL  **ppGoals;
  UINT32       GoalsNum = 0;
  EFI_STATUS   ReturnCode = EFI_SUCCESS;

  if (pDimmList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ppGoals = (REGION_GOAL **)AllocateZeroPool (sizeof (REGION_GOAL *) * MAX_REGION_GOALS);
  if (ppGoals == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Collecting is a pass of its own: an error part way through returns with every record
  // untouched, as clearing starts only once all goals are known.
  for (LIST_ENTRY *pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    ReturnCode = CollectGoalsOfDimm (DIMM_FROM_NODE (pNode), ppGoals, &GoalsNum);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error in FindUniqueRegionsGoal");
      ReleasePool (ppGoals);
      return ReturnCode;
    }
  }
  for (LIST_ENTRY *pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    ClearDimmGoal (DIMM_FROM_NODE (pNode));
  }
  // A plain release is enough here, because the pass above emptied the slots of every module in
  // the list the goals came from.
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    ReleasePool (ppGoals[Index]);
  }
  ReleasePool (ppGoals);
  return EFI_SUCCESS;
}
