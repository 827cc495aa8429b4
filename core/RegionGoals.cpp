/** @file
  Region goals: matching, checking, attaching, related modules, deletion.
**/

#include <common/Utility.h>
#include <core/RegionGoals.h>

#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/Topology.h>
#include <shim/DebugLog.h>
#include <shim/Pool.h>

/// Highest alignment exponent a 64-bit size can be a multiple of.
#define MAX_ALIGNMENT_EXPONENT  63

static BOOLEAN
IsPcatRevision3x (
  IN UINT8  Revision
  )
{
  return (Revision >= 0x11 && Revision <= 0x13) || Revision == 0x31 || Revision == 0x32;
}

static UINT8
CurrentPcatRevision (
  VOID
  )
{
  return ParsedPcatRevision (gPlatformTables.pParsedPcat);
}

/// Whether a module's goal fields stay inside the record.
static BOOLEAN
AreGoalSlotsSound (
  IN DIMM  *pDimm
  )
{
  if (pDimm->RegionsGoalNum > MAX_REGION_GOALS_PER_DIMM) {
    return FALSE;
  }
  for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    if (pDimm->pRegionsGoal[Slot] != NULL && pDimm->pRegionsGoal[Slot]->DimmsNum > MAX_DIMMS_PER_REGION_GOAL) {
      return FALSE;
    }
  }
  return TRUE;
}

static VOID
ClearDimmGoal (
  IN OUT DIMM  *pDimm
  )
{
  pDimm->RegionsGoalConfig = FALSE;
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
    for (UINT32 Index = 0; Index < *pGoalsNum && !Known; Index++) {
      Known = (ppGoals[Index] == pGoal);
    }
    if (Known) {
      continue;
    }
    if (*pGoalsNum >= MAX_REGION_GOALS) {
      NVDIMM_DBG ("Found more regions than %d. Not possible in theory.", MAX_REGION_GOALS);
      return EFI_ABORTED;
    }
    ppGoals[(*pGoalsNum)++] = pGoal;
  }
  return EFI_SUCCESS;
}

/**
  Frees goals and clears every slot of the module list that still points to
  one of them, so that no record keeps a freed goal.
**/
static VOID
FreeGoalsAndForgetSlots (
  IN OUT REGION_GOAL  **ppGoals,
  IN     UINT32       GoalsNum
  )
{
  LIST_ENTRY  *pList = GetDimmList ();

  if (pList != NULL) {
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM    *pDimm   = DIMM_FROM_NODE (pNode);
      UINT32  Highest  = 0;

      for (UINT32 Slot = 0; Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
        if (pDimm->pRegionsGoal[Slot] == NULL) {
          continue;
        }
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

UINT16
GetChannelWaysCodeForDimmsNum (
  IN UINT32  DimmsNum
  )
{
  switch (DimmsNum) {
    case 1:  return 0x1;
    case 2:  return 0x2;
    case 3:  return 0x4;
    case 4:  return 0x8;
    case 6:  return 0x10;
    case 8:  return 0x20;
    case 12: return 0x40;
    case 16: return 0x80;
    case 24: return 0x100;
    default:
      NVDIMM_WARN ("Unsupported number of DIMMs in interleave set: %d", DimmsNum);
      return 0;
  }
}

EFI_STATUS
GetDimmsFromListMatchingInterleaveSet (
  IN     DIMM    **ppCandidates,
  IN     UINT32  CandidatesNum,
  IN     UINT32  Map,
  IN     UINT32  iMCsNumPerCpu,
  IN     UINT32  ChannelsNumPeriMC,
  OUT    DIMM    **ppMatched,
  IN OUT UINT32  *pMatchedNum
  )
{
  UINT32  Room;
  UINT32  Matched = 0;
  UINT32  Covered = 0;

  if (ppCandidates == NULL || ppMatched == NULL || pMatchedNum == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Room         = *pMatchedNum;
  *pMatchedNum = 0;
  // Without controllers or channels no module has a position.
  if (iMCsNumPerCpu == 0 || ChannelsNumPeriMC == 0 || Map == 0) {
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < CandidatesNum; Index++) {
    DIMM    *pDimm = ppCandidates[Index];
    UINT64  Position;

    if (pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    Position = (UINT64)(pDimm->ImcId % iMCsNumPerCpu) * ChannelsNumPeriMC + pDimm->ChannelId;
    if (Position >= INTERLEAVE_SET_MAP_MAX_POSITIONS || (Map & (1u << Position)) == 0) {
      continue;
    }
    if (Matched >= Room) {
      return EFI_BUFFER_TOO_SMALL;
    }
    ppMatched[Matched++] = pDimm;
    Covered |= (1u << Position);
  }
  if (Covered == Map) {
    *pMatchedNum = Matched;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
FindBestInterleavingForDimms (
  IN     DIMM    **ppCandidates,
  IN     UINT32  CandidatesNum,
  OUT    DIMM    **ppMatched,
  IN OUT UINT32  *pMatchedNum
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       iMCs     = 0;
  UINT8       Channels = 0;
  UINT32      *pMaps   = NULL;
  UINT32      Room;

  if (ppCandidates == NULL || ppMatched == NULL || pMatchedNum == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Room         = *pMatchedNum;
  *pMatchedNum = 0;
  ReturnCode   = GetTopologyAndInterleaveSetMapInfo (&iMCs, &Channels, &pMaps);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = EFI_ABORTED;
  for (UINT32 Index = 0; pMaps != NULL && pMaps[Index] != 0; Index++) {
    UINT32      Matched = Room;
    EFI_STATUS  Status  = GetDimmsFromListMatchingInterleaveSet (ppCandidates, CandidatesNum, pMaps[Index], iMCs,
                            Channels, ppMatched, &Matched);
    if (EFI_ERROR (Status)) {
      ReturnCode = Status;
      break;
    }
    if (Matched > 0) {
      NVDIMM_DBG ("Found interleave map match");
      *pMatchedNum = Matched;
      ReturnCode   = EFI_SUCCESS;
      break;
    }
  }
  ReleasePool (pMaps);
  if (ReturnCode == EFI_ABORTED) {
    NVDIMM_WARN ("Interleaving map match not found");
  }
  return ReturnCode;
}

REGION_GOAL *
CreateRegionGoal (
  IN     const REGION_GOAL_TEMPLATE  *pTemplate,
  IN     DIMM                        **ppDimms,
  IN     UINT32                      DimmsNum,
  IN     UINT64                      Size,
  IN     const DRIVER_PREFERENCES    *pDriverPreferences OPTIONAL,
  IN     UINT32                      SequenceIndex,
  IN OUT UINT16                      *pInterleaveSetIndex
  )
{
  REGION_GOAL  *pGoal;

  if (pTemplate == NULL || ppDimms == NULL || pInterleaveSetIndex == NULL || DimmsNum == 0 ||
      DimmsNum > MAX_DIMMS_PER_REGION_GOAL)
  {
    return NULL;
  }
  pGoal = (REGION_GOAL *)AllocateZeroPool (sizeof (REGION_GOAL));
  if (pGoal == NULL) {
    return NULL;
  }
  pGoal->SequenceIndex     = SequenceIndex;
  pGoal->InterleaveSetType = pTemplate->InterleaveSetType;
  if (pTemplate->InterleaveSetType != REGION_GOAL_NOT_INTERLEAVED && pDriverPreferences != NULL) {
    pGoal->ImcInterleaving     = pDriverPreferences->ImcInterleaving;
    pGoal->ChannelInterleaving = pDriverPreferences->ChannelInterleaving;
  }
  pGoal->NumOfChannelWays   = GetChannelWaysCodeForDimmsNum (DimmsNum);
  pGoal->InterleaveSetIndex = (*pInterleaveSetIndex)++;
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    pGoal->pDimms[Index] = ppDimms[Index];
  }
  pGoal->DimmsNum = DimmsNum;
  pGoal->Size     = Size;
  return pGoal;
}

EFI_STATUS
SplitDimmsIntoRegionGoals (
  IN     const REGION_GOAL_TEMPLATE  *pTemplate,
  IN     DIMM                        **ppDimms,
  IN     UINT32                      DimmsNum,
  IN     UINT64                      TotalSize,
  IN     const DRIVER_PREFERENCES    *pDriverPreferences OPTIONAL,
  IN     UINT32                      SequenceIndex,
  IN OUT REGION_GOAL                 **ppGoals,
  IN     UINT32                      GoalsRoom,
  IN OUT UINT32                      *pGoalsNum,
  IN OUT UINT16                      *pInterleaveSetIndex
  )
{
  DIMM    *pRemaining[MAX_GOAL_DIMMS];
  DIMM    *pMatched[MAX_DIMMS_PER_REGION_GOAL];
  UINT32  RemainingNum;

  if (pTemplate == NULL || ppDimms == NULL || ppGoals == NULL || pGoalsNum == NULL || pInterleaveSetIndex == NULL ||
      DimmsNum > MAX_GOAL_DIMMS)
  {
    return EFI_INVALID_PARAMETER;
  }
  if (TotalSize == 0 || DimmsNum == 0) {
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    pRemaining[Index] = ppDimms[Index];
  }
  RemainingNum = DimmsNum;

  while (RemainingNum > 0) {
    UINT32       MatchedNum = MAX_DIMMS_PER_REGION_GOAL;
    UINT32       Kept       = 0;
    UINT64       Size;
    REGION_GOAL  *pGoal;
    EFI_STATUS   ReturnCode;

    ReturnCode = FindBestInterleavingForDimms (pRemaining, RemainingNum, pMatched, &MatchedNum);
    if (ReturnCode == EFI_BUFFER_TOO_SMALL) {
      return EFI_BAD_BUFFER_SIZE;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (MatchedNum == 0 || MatchedNum > RemainingNum) {
      return EFI_BAD_BUFFER_SIZE;
    }
    for (UINT32 Index = 0; Index < RemainingNum; Index++) {
      if (!IsDimmInList (pMatched, MatchedNum, pRemaining[Index])) {
        pRemaining[Kept++] = pRemaining[Index];
      }
    }
    RemainingNum = Kept;

    if (*pGoalsNum >= GoalsRoom) {
      return EFI_BAD_BUFFER_SIZE;
    }
    Size  = (TotalSize / DimmsNum) * MatchedNum + ((TotalSize % DimmsNum) * MatchedNum) / DimmsNum;
    pGoal = CreateRegionGoal (pTemplate, pMatched, MatchedNum, Size, pDriverPreferences, SequenceIndex,
              pInterleaveSetIndex);
    if (pGoal == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    ppGoals[(*pGoalsNum)++] = pGoal;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
VerifyRegionGoalsAgainstFormats (
  IN OUT REGION_GOAL                    **ppGoals,
  IN     UINT32                         GoalsNum,
  IN     const GOAL_INTERLEAVE_FORMATS  *pFormats,
  IN OUT COMMAND_STATUS                 *pCommandStatus
  )
{
  BOOLEAN  Pcat3x;
  UINT64   Unit;

  if (ppGoals == NULL || pFormats == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pFormats->pChannelWays == NULL || pFormats->ChannelWaysNum == 0) {
    NVDIMM_WARN ("Interleave channel ways unknown!");
    return EFI_ABORTED;
  }
  if (pFormats->AlignmentExponent > MAX_ALIGNMENT_EXPONENT) {
    NVDIMM_WARN ("Interleave alignment exponent %d is out of range.", pFormats->AlignmentExponent);
    return EFI_ABORTED;
  }
  Pcat3x = IsPcatRevision3x (pFormats->PcatRevision);
  Unit   = 1ull << pFormats->AlignmentExponent;

  for (UINT32 GoalIndex = 0; GoalIndex < GoalsNum; GoalIndex++) {
    REGION_GOAL  *pGoal = ppGoals[GoalIndex];
    BOOLEAN      HasCodes;
    BOOLEAN      Matched = FALSE;
    BOOLEAN      Aligned;

    if (pGoal == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    if (pGoal->DimmsNum == 0 || pGoal->DimmsNum > MAX_DIMMS_PER_REGION_GOAL) {
      return EFI_ABORTED;
    }
    // A step too large for 64 bits leaves 0 as the only multiple.
    if (Unit > MAX_UINT64 / pGoal->DimmsNum) {
      Aligned = (pGoal->Size == 0);
    } else {
      Aligned = (pGoal->Size % (Unit * pGoal->DimmsNum) == 0);
    }
    if (!Aligned) {
      NVDIMM_WARN ("Interleave set lacking proper alignment defined by BIOS in PCAT tables.");
      return EFI_ABORTED;
    }
    if (pGoal->Size == 0) {
      SetCmdStatus (pCommandStatus, NVM_ERR_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT);
      return EFI_ABORTED;
    }
    if (pGoal->InterleaveSetType == 0) {
      pGoal->InterleaveSetType = REGION_GOAL_INTERLEAVED;
    }
    HasCodes = (pGoal->ImcInterleaving != 0 || pGoal->ChannelInterleaving != 0);

    for (UINT32 Index = 0; Index < pFormats->ChannelWaysNum && !Matched; Index++) {
      UINT32   PairIndex = Pcat3x ? 0 : Index;
      BOOLEAN  MustEqual;
      UINT32   Imc, Channel;

      if ((pFormats->pChannelWays[Index] & pGoal->NumOfChannelWays) == 0 || PairIndex >= pFormats->FormatsNum ||
          pFormats->piMCInterleaveSize == NULL || pFormats->pChannelInterleaveSize == NULL)
      {
        continue;
      }
      Imc       = pFormats->piMCInterleaveSize[PairIndex];
      Channel   = pFormats->pChannelInterleaveSize[PairIndex];
      MustEqual = HasCodes || (!Pcat3x && pFormats->pRecommended != NULL && pFormats->pRecommended[Index] == 0);
      if (MustEqual) {
        Matched = (pGoal->ImcInterleaving == Imc && pGoal->ChannelInterleaving == Channel);
      } else {
        pGoal->ImcInterleaving     = (UINT8)Imc;
        pGoal->ChannelInterleaving = (UINT8)Channel;
        Matched                    = TRUE;
      }
    }
    if (!Matched) {
      SetCmdStatus (pCommandStatus, HasCodes ? NVM_ERR_INTERLEAVE_SIZE_NOT_SUPPORTED : NVM_ERR_DEFAULT_INTERLEAVE_NOT_SUPPORTED);
      return EFI_ABORTED;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
VerifyInterleaveSetsPlatformSupport (
  IN OUT REGION_GOAL     **ppGoals,
  IN     UINT32          GoalsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS               ReturnCode;
  UINT32                   *pChannel     = NULL;
  UINT32                   *pImc         = NULL;
  UINT32                   *pRecommended = NULL;
  UINT32                   *pWays        = NULL;
  UINT32                   *pMapWays     = NULL;
  UINT32                   Length        = 0;
  UINT32                   MapWaysNum    = 0;
  UINT32                   Alignment     = 0;
  UINT8                    Revision      = 0;
  GOAL_INTERLEAVE_FORMATS  Formats{};

  if (ppGoals == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &pImc, &pRecommended, &pWays, &Length,
                 &Alignment, &Revision);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("RetrieveSupportediMcAndChannelInterleaveSizes()", ReturnCode);
    return ReturnCode;
  }
  Formats.pChannelInterleaveSize = pChannel;
  Formats.piMCInterleaveSize     = pImc;
  Formats.pRecommended           = pRecommended;
  Formats.FormatsNum             = Length;
  Formats.pChannelWays           = pWays;
  Formats.ChannelWaysNum         = (pWays != NULL) ? Length : 0;
  Formats.AlignmentExponent      = Alignment;
  Formats.PcatRevision           = Revision;
  if (IsPcatRevision3x (Revision)) {
    ReturnCode = RetrieveChannelWaysFromInterleaveSetMap (&pMapWays, &MapWaysNum);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Unable to retrieve number of channel ways supported from Interleave Map");
      goto Finish;
    }
    Formats.pChannelWays   = pMapWays;
    Formats.ChannelWaysNum = MapWaysNum;
  }
  ReturnCode = VerifyRegionGoalsAgainstFormats (ppGoals, GoalsNum, &Formats, pCommandStatus);

Finish:
  ReleasePool (pChannel);
  ReleasePool (pImc);
  ReleasePool (pRecommended);
  ReleasePool (pWays);
  ReleasePool (pMapWays);
  return ReturnCode;
}

EFI_STATUS
VerifySKUSupportForCreateGoal (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  if (ppDimms == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM  *pDimm = ppDimms[Index];
    if (pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    if ((pDimm->VolatileSizeGoal != 0 && (pDimm->SkuInformation & BIT0) == 0) ||
        (pDimm->RegionsGoalNum != 0 && (pDimm->SkuInformation & BIT2) == 0))
    {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_CONFIG_NOT_SUPPORTED_BY_SKU);
      return EFI_ABORTED;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
FindUniqueRegionsGoal (
  IN     DIMM         **ppDimms,
  IN     UINT32       DimmsNum,
  OUT    REGION_GOAL  **ppGoals,
  IN OUT UINT32       *pGoalsNum
  )
{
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
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM    *pDimm = ppDimms[Index];
    UINT32  Sets   = pDimm->PcdISetsNum < MAX_DIMM_REGIONS_PER_DIMM ? pDimm->PcdISetsNum : MAX_DIMM_REGIONS_PER_DIMM;

    if (pDimm->ConfigStatus != 1) {
      continue;
    }
    for (UINT32 Set = 0; Set < Sets; Set++) {
      INTERLEAVE_SET  *pIS = pDimm->pPcdISets[Set];
      if (pIS == NULL) {
        continue;
      }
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
  if (Running == NVM_ERR_UNSPECIFIED_DIMM_GOAL || Running == NVM_ERR_UNSPECIFIED_DIMM_CURRENT ||
      Running == NVM_ERR_UNSPECIFIED_DIMM_CURRENT_AND_GOAL)
  {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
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
  UINT32                Limit     = MaxPMInterleaveSets & 0xF;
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
  BOOLEAN       Pcat3x     = IsPcatRevision3x (Revision);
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
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    ReleasePool (ppGoals[Index]);
  }
  ReleasePool (ppGoals);
  return EFI_SUCCESS;
}
