/** @file
  Region goals made from modules: the modules matched against the
  platform's interleave maps, the goals created and split along them, and
  their checks against the platform's interleave formats and the modules'
  SKUs.
**/

#include <core/RegionGoals.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/PcatTables.h>
#include <core/PlatformCapabilities.h>
#include <core/Topology.h>
#include <shim/DebugLog.h>

/// Highest alignment exponent a 64-bit size can be a multiple of.
#define MAX_ALIGNMENT_EXPONENT  63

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
  Pcat3x = IS_PCAT_REVISION_3 (pFormats->PcatRevision);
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
  if (IS_PCAT_REVISION_3 (Revision)) {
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
