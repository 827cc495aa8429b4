/** @file
  MapRegionsGoal: the region goals of a mapped request, made socket by
  socket, checked against the platform and attached to the modules, then
  the reserve module's goal.
**/

#include <core/RegionGoals.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/RegionGoalSlots.h>
#include <shim/DebugLog.h>

static UINT8
CurrentPcatRevision (
  VOID
  )
{
  return ParsedPcatRevision (gPlatformTables.pParsedPcat);
}

/// The entry of a module in a list, or NULL.
static const REGION_GOAL_PER_DIMM *
FindEntry (
  IN const REGION_GOAL_PER_DIMM  *pList,
  IN UINT32                      ListNum,
  IN DIMM                        *pDimm
  )
{
  for (UINT32 Index = 0; Index < ListNum; Index++) {
    if (pList[Index].pDimm == pDimm) {
      return &pList[Index];
    }
  }
  return NULL;
}

/// Sets with one way in a module's current configuration.
static UINT32
CountNotInterleavedSets (
  IN DIMM  *pDimm
  )
{
  UINT32  Count = 0;
  UINT32  Sets  = pDimm->PcdISetsNum < MAX_DIMM_REGIONS_PER_DIMM ? pDimm->PcdISetsNum : MAX_DIMM_REGIONS_PER_DIMM;

  for (UINT32 Set = 0; Set < Sets; Set++) {
    if (pDimm->pPcdISets[Set] != NULL && pDimm->pPcdISets[Set]->ChannelWays == 1) {
      Count++;
    }
  }
  return Count;
}

/// Puts verified goals into their modules' slots; refuses a goal past the two slots.
static EFI_STATUS
AttachGoals (
  IN REGION_GOAL  **ppGoals,
  IN UINT32       GoalsNum
  )
{
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    if (ppGoals[Index]->SequenceIndex >= MAX_REGION_GOALS_PER_DIMM ||
        ppGoals[Index]->DimmsNum > MAX_DIMMS_PER_REGION_GOAL)
    {
      return EFI_VOLUME_CORRUPTED;
    }
  }
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    REGION_GOAL  *pGoal = ppGoals[Index];
    for (UINT32 Member = 0; Member < pGoal->DimmsNum; Member++) {
      DIMM  *pDimm = pGoal->pDimms[Member];
      pDimm->pRegionsGoal[pGoal->SequenceIndex] = pGoal;
      if (pDimm->RegionsGoalNum < pGoal->SequenceIndex + 1) {
        pDimm->RegionsGoalNum = pGoal->SequenceIndex + 1;
      }
    }
  }
  return EFI_SUCCESS;
}

static VOID
FreeGoalArray (
  IN OUT REGION_GOAL  **ppGoals,
  IN OUT UINT32       *pGoalsNum
  )
{
  for (UINT32 Index = 0; Index < *pGoalsNum; Index++) {
    ReleasePool (ppGoals[Index]);
    ppGoals[Index] = NULL;
  }
  *pGoalsNum = 0;
}

/// The socket's goals of one request, made but not yet attached.
static EFI_STATUS
MakeSocketGoals (
  IN     DIMM                        **ppSelected,
  IN     UINT32                      SelectedNum,
  IN     UINT16                      Socket,
  IN     const REGION_GOAL_PER_DIMM  *pFirstList,
  IN     UINT32                      FirstListNum,
  IN     const REGION_GOAL_PER_DIMM  *pSecondList,
  IN     UINT32                      SecondListNum,
  IN     const REGION_GOAL_TEMPLATE  *pTemplates,
  IN     UINT32                      TemplatesNum,
  IN     const DRIVER_PREFERENCES    *pDriverPreferences,
  IN     BOOLEAN                     Pcat3x,
  IN     UINT16                      MaxPMInterleaveSets,
  IN OUT UINT16                      *pNextIndex,
  OUT    REGION_GOAL                 **ppGoals,
  OUT    UINT32                      *pGoalsNum,
  IN OUT COMMAND_STATUS              *pCommandStatus
  )
{
  DIMM                  *pFirstDimms[MAX_GOAL_DIMMS];
  DIMM                  *pSecondDimms[MAX_GOAL_DIMMS];
  REGION_GOAL_PER_DIMM  FirstEntries[MAX_GOAL_DIMMS];
  REGION_GOAL_PER_DIMM  SecondEntries[MAX_GOAL_DIMMS];
  UINT32                FirstNum  = 0;
  UINT32                SecondNum = 0;
  UINT64                FirstSum  = 0;
  UINT64                SecondSum = 0;
  UINT32                Limit     = MAX_PM_INTERLEAVE_SETS_PER_DIE (MaxPMInterleaveSets);
  EFI_STATUS            ReturnCode;

  *pGoalsNum = 0;
  for (UINT32 Index = 0; Index < SelectedNum; Index++) {
    const REGION_GOAL_PER_DIMM  *pEntry = FindEntry (pFirstList, FirstListNum, ppSelected[Index]);
    if (pEntry != NULL) {
      FirstEntries[FirstNum] = *pEntry;
      pFirstDimms[FirstNum++] = pEntry->pDimm;
      FirstSum += pEntry->AppDirectSize;
    }
    pEntry = FindEntry (pSecondList, SecondListNum, ppSelected[Index]);
    if (pEntry != NULL) {
      SecondEntries[SecondNum] = *pEntry;
      pSecondDimms[SecondNum++] = pEntry->pDimm;
      SecondSum += pEntry->AppDirectSize;
    }
  }
  if (FirstNum == 0) {
    return EFI_SUCCESS;
  }

  for (UINT32 Template = 0; Template < TemplatesNum; Template++) {
    const REGION_GOAL_TEMPLATE  *pTemplate = &pTemplates[Template];
    if (pTemplate->InterleaveSetType == REGION_GOAL_NOT_INTERLEAVED) {
      continue;
    }
    if (pTemplate->AppDirectPart == 0) {
      ReturnCode = SplitDimmsIntoRegionGoals (pTemplate, pFirstDimms, FirstNum, FirstSum, pDriverPreferences, Template,
                     ppGoals, MAX_REGION_GOALS, pGoalsNum, pNextIndex);
    } else if (SecondNum > 0) {
      ReturnCode = SplitDimmsIntoRegionGoals (pTemplate, pSecondDimms, SecondNum, SecondSum, pDriverPreferences,
                     Template, ppGoals, MAX_REGION_GOALS, pGoalsNum, pNextIndex);
    } else {
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }

  for (UINT32 Template = 0; Template < TemplatesNum; Template++) {
    const REGION_GOAL_TEMPLATE  *pTemplate = &pTemplates[Template];
    UINT32                      SocketGoals = 0;

    if (pTemplate->InterleaveSetType != REGION_GOAL_NOT_INTERLEAVED) {
      continue;
    }
    if (pTemplate->AppDirectPart == 0) {
      UINT32      Counted = 0;
      LIST_ENTRY  *pList  = GetDimmList ();

      for (UINT32 Index = 0; Index < FirstNum; Index++) {
        REGION_GOAL  *pGoal;
        if (FirstEntries[Index].AppDirectSize == 0) {
          if (IsDimmManageable (FirstEntries[Index].pDimm)) {
            Counted += CountNotInterleavedSets (FirstEntries[Index].pDimm);
          }
          continue;
        }
        if (*pGoalsNum >= MAX_REGION_GOALS) {
          return EFI_ABORTED;
        }
        pGoal = CreateRegionGoal (pTemplate, &pFirstDimms[Index], 1, FirstEntries[Index].AppDirectSize, NULL,
                  Template, pNextIndex);
        if (pGoal == NULL) {
          return EFI_OUT_OF_RESOURCES;
        }
        ppGoals[(*pGoalsNum)++] = pGoal;
        SocketGoals++;
      }
      for (LIST_ENTRY *pNode = (pList != NULL) ? pList->ForwardLink : NULL; pNode != NULL && pNode != pList;
           pNode = pNode->ForwardLink)
      {
        DIMM  *pDimm = DIMM_FROM_NODE (pNode);
        if (pDimm->SocketId == Socket && IsDimmManageable (pDimm) && !IsDimmInList (ppSelected, SelectedNum, pDimm)) {
          Counted += CountNotInterleavedSets (pDimm);
        }
      }
      if (Pcat3x && Limit < SocketGoals + Counted) {
        SetCmdStatus (pCommandStatus, NVM_ERR_INTERLEAVE_SET_LIMIT_EXCEEDED);
        return EFI_ABORTED;
      }
    } else {
      for (UINT32 Index = 0; Index < SecondNum; Index++) {
        REGION_GOAL  *pGoal;
        if (Pcat3x && *pGoalsNum == Limit) {
          SetCmdStatus (pCommandStatus, NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED);
          break;
        }
        if (*pGoalsNum >= MAX_REGION_GOALS) {
          return EFI_ABORTED;
        }
        pGoal = CreateRegionGoal (pTemplate, &pSecondDimms[Index], 1, SecondEntries[Index].AppDirectSize, NULL,
                  Template, pNextIndex);
        if (pGoal == NULL) {
          return EFI_OUT_OF_RESOURCES;
        }
        ppGoals[(*pGoalsNum)++] = pGoal;
      }
    }
  }
  return EFI_SUCCESS;
}

/// One above the highest set index of the existing goals, else of the current sets.
static UINT16
NextInterleaveSetIndex (
  IN LIST_ENTRY  *pPcdISList OPTIONAL
  )
{
  LIST_ENTRY  *pList   = GetDimmList ();
  BOOLEAN     Found    = FALSE;
  UINT16      Highest  = 0;

  for (LIST_ENTRY *pNode = (pList != NULL) ? pList->ForwardLink : NULL; pNode != NULL && pNode != pList;
       pNode = pNode->ForwardLink)
  {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pDimm) || IsDimmConfigStatus12 (pDimm)) {
      continue;
    }
    for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM && Slot < pDimm->RegionsGoalNum; Slot++) {
      if (pDimm->pRegionsGoal[Slot] != NULL) {
        if (!Found || pDimm->pRegionsGoal[Slot]->InterleaveSetIndex > Highest) {
          Highest = pDimm->pRegionsGoal[Slot]->InterleaveSetIndex;
        }
        Found = TRUE;
      }
    }
  }
  if (!Found && pPcdISList != NULL) {
    for (LIST_ENTRY *pNode = pPcdISList->ForwardLink; pNode != pPcdISList; pNode = pNode->ForwardLink) {
      UINT16  Index = IS_FROM_NODE (pNode)->InterleaveSetIndex;
      if (Index > Highest) {
        Highest = Index;
      }
    }
  }
  return (UINT16)(Highest + 1);
}

EFI_STATUS
MapRegionsGoal (
  IN     const REGION_GOAL_PER_DIMM  *pFirstList,
  IN     UINT32                      FirstListNum,
  IN     const REGION_GOAL_PER_DIMM  *pSecondList,
  IN     UINT32                      SecondListNum,
  IN     DIMM                        *pReserveDimm OPTIONAL,
  IN     UINT8                       ReserveDimmType,
  IN     const REGION_GOAL_TEMPLATE  *pTemplates,
  IN     UINT32                      TemplatesNum,
  IN     const DRIVER_PREFERENCES    *pDriverPreferences,
  IN     UINT64                      AppDirectAlignment,
  IN     LIST_ENTRY                  *pPcdISList OPTIONAL,
  IN OUT COMMAND_STATUS              *pCommandStatus
  )
{
  EFI_STATUS    ReturnCode;
  UINT8         Revision   = CurrentPcatRevision ();
  BOOLEAN       Pcat3x     = IS_PCAT_REVISION_3 (Revision);
  UINT16        MaxSets    = 0;
  UINT16        NextIndex;
  DIMM          *pDimms[MAX_GOAL_DIMMS];
  UINT32        DimmsNum   = 0;
  DIMM          *pRelated[MAX_GOAL_DIMMS];
  UINT32        RelatedNum = 0;
  REGION_GOAL   **ppOldGoals  = NULL;
  UINT32        OldGoalsNum   = 0;
  REGION_GOAL   **ppGoals     = NULL;
  UINT32        GoalsNum      = 0;
  BOOLEAN       ForgetAll     = FALSE;

  if (pFirstList == NULL || pSecondList == NULL || pTemplates == NULL || pDriverPreferences == NULL ||
      pCommandStatus == NULL || AppDirectAlignment == 0 || TemplatesNum > MAX_GOAL_TEMPLATES ||
      FirstListNum > MAX_GOAL_DIMMS || SecondListNum > MAX_GOAL_DIMMS ||
      (pReserveDimm != NULL && ReserveDimmType != RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED) ||
      (pReserveDimm != NULL && FirstListNum >= MAX_GOAL_DIMMS))
  {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < FirstListNum; Index++) {
    if (pFirstList[Index].pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }
  for (UINT32 Index = 0; Index < SecondListNum; Index++) {
    if (pSecondList[Index].pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }
  if (Pcat3x) {
    ReturnCode = RetrieveMaxPMInterleaveSets (&MaxSets);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  NextIndex = NextInterleaveSetIndex (pPcdISList);

  for (UINT32 Index = 0; Index < FirstListNum; Index++) {
    pDimms[DimmsNum++] = pFirstList[Index].pDimm;
  }
  if (pReserveDimm != NULL) {
    pDimms[DimmsNum++] = pReserveDimm;
  }
  ReturnCode = VerifyAllRelatedDimmsIncluded (pDimms, DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = FindRelatedDimmsByRegionGoalConfigs (pDimms, DimmsNum, pRelated, &RelatedNum);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ppOldGoals = (REGION_GOAL **)AllocateZeroPool (sizeof (REGION_GOAL *) * MAX_REGION_GOALS);
  ppGoals    = (REGION_GOAL **)AllocateZeroPool (sizeof (REGION_GOAL *) * MAX_REGION_GOALS);
  if (ppOldGoals == NULL || ppGoals == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  ReturnCode = FindUniqueRegionsGoal (pRelated, RelatedNum, ppOldGoals, &OldGoalsNum);
  if (EFI_ERROR (ReturnCode)) {
    OldGoalsNum = 0;
    goto Finish;
  }

  for (UINT16 Socket = 0; Socket < MAX_GOAL_SOCKETS; Socket++) {
    DIMM    *pSelected[MAX_GOAL_DIMMS];
    UINT32  SelectedNum = 0;

    for (UINT32 Index = 0; Index < RelatedNum; Index++) {
      if (pRelated[Index]->SocketId == Socket && pRelated[Index] != pReserveDimm) {
        pSelected[SelectedNum++] = pRelated[Index];
      }
    }
    if (SelectedNum == 0) {
      continue;
    }
    {
      BOOLEAN  AnyFirst = FALSE;
      for (UINT32 Index = 0; Index < SelectedNum && !AnyFirst; Index++) {
        AnyFirst = (FindEntry (pFirstList, FirstListNum, pSelected[Index]) != NULL);
      }
      if (!AnyFirst) {
        continue;
      }
    }

    ReturnCode = MakeSocketGoals (pSelected, SelectedNum, Socket, pFirstList, FirstListNum, pSecondList, SecondListNum,
                   pTemplates, TemplatesNum, pDriverPreferences, Pcat3x, MaxSets, &NextIndex, ppGoals, &GoalsNum,
                   pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      ForgetAll = (ReturnCode == EFI_OUT_OF_RESOURCES);
      FreeGoalArray (ppGoals, &GoalsNum);
      goto Finish;
    }
    ReturnCode = VerifyInterleaveSetsPlatformSupport (ppGoals, GoalsNum, pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      ForgetAll = TRUE;
      FreeGoalArray (ppGoals, &GoalsNum);
      goto Finish;
    }

    for (UINT32 Index = 0; Index < SelectedNum; Index++) {
      for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
        pSelected[Index]->pRegionsGoal[Slot] = NULL;
      }
      pSelected[Index]->RegionsGoalNum = 0;
    }
    ReturnCode = AttachGoals (ppGoals, GoalsNum);
    if (EFI_ERROR (ReturnCode)) {
      ForgetAll = TRUE;
      FreeGoalArray (ppGoals, &GoalsNum);
      goto Finish;
    }
    GoalsNum = 0;
    for (UINT32 Index = 0; Index < SelectedNum; Index++) {
      DIMM                        *pDimm  = pSelected[Index];
      const REGION_GOAL_PER_DIMM  *pEntry = FindEntry (pFirstList, FirstListNum, pDimm);
      if (pEntry != NULL) {
        pDimm->RegionsGoalConfig = TRUE;
        pDimm->VolatileSizeGoal  = pEntry->VolatileSize;
      } else {
        pDimm->RegionsGoalConfig = FALSE;
        pDimm->VolatileSizeGoal  = 0;
        for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
          pDimm->pRegionsGoal[Slot] = NULL;
        }
        pDimm->RegionsGoalNum = 0;
      }
      pDimm->GoalConfigStatus = 2;
      pDimm->GoalConfigSent   = FALSE;
    }
  }

  if (pReserveDimm != NULL) {
    REGION_GOAL_TEMPLATE  Template = { 0, REGION_GOAL_NOT_INTERLEAVED, 0 };
    REGION_GOAL           *pGoal;
    UINT64                Size = pReserveDimm->RawCapacity - (pReserveDimm->RawCapacity % AppDirectAlignment);

    pGoal = CreateRegionGoal (&Template, &pReserveDimm, 1, Size, NULL, 0, &NextIndex);
    if (pGoal == NULL) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
      ForgetAll  = TRUE;
      goto Finish;
    }
    ppGoals[0] = pGoal;
    GoalsNum   = 1;
    ReturnCode = VerifyInterleaveSetsPlatformSupport (ppGoals, GoalsNum, pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      ForgetAll = TRUE;
      FreeGoalArray (ppGoals, &GoalsNum);
      goto Finish;
    }
    for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
      pReserveDimm->pRegionsGoal[Slot] = NULL;
    }
    pReserveDimm->pRegionsGoal[0]   = pGoal;
    pReserveDimm->RegionsGoalNum    = 1;
    pReserveDimm->RegionsGoalConfig = TRUE;
    pReserveDimm->VolatileSizeGoal  = 0;
    pReserveDimm->GoalConfigStatus  = 2;
    pReserveDimm->GoalConfigSent    = FALSE;
    GoalsNum = 0;
  }
  ReturnCode = EFI_SUCCESS;

Finish:
  if (ppOldGoals != NULL) {
    // The old goals may still sit in slots of modules the mapping did not reach.
    FreeGoalsAndForgetSlots (ppOldGoals, OldGoalsNum);
  }
  if (ForgetAll && GetDimmList () != NULL) {
    ClearInternalGoalConfigsInfo (GetDimmList ());
  }
  ReleasePool (ppOldGoals);
  ReleasePool (ppGoals);
  return ReturnCode;
}
