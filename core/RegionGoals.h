/** @file
  Region goals: per-module sizes of a request made into goal interleave
  sets by matching module positions against the platform's interleave
  maps, checked against the platform's formats and alignment, attached to
  the module records; the modules a request must include; deletion and the
  forgetting of all goal records.

  A goal may be shared by several modules; the module slots own it and it
  is freed once. Every walk over goal records refuses records that break
  their bounds (more members than a goal holds, a slot index past the two
  slots, more goals than 256) instead of following them.
**/

#ifndef CORE_REGION_GOALS_H_
#define CORE_REGION_GOALS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/DriverPreferencesRecord.h>
#include <core/GoalRequest.h>
#include <core/RegionGoal.h>

/// Distinct goals that all modules together can hold.
#define MAX_REGION_GOALS  256

/// Goal slots of one module.
#define MAX_REGION_GOALS_PER_DIMM  MAX_DIMM_REGIONS_PER_DIMM

/// Reserve option that keeps the last target out of the request.
#define RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED  2

/// The platform's App Direct interleave formats as the goal check reads them.
typedef struct {
  /// Per format: channel and iMC interleave size codes (one pair on PCAT 0x11 and later).
  const UINT32  *pChannelInterleaveSize;
  const UINT32  *piMCInterleaveSize;
  /// Recommended flags per format, or NULL.
  const UINT32  *pRecommended;
  UINT32        FormatsNum;
  /// Channel-ways codes to try, in order.
  const UINT32  *pChannelWays;
  UINT32        ChannelWaysNum;
  /// Goal sizes are multiples of 2^AlignmentExponent per member.
  UINT32        AlignmentExponent;
  UINT8         PcatRevision;
} GOAL_INTERLEAVE_FORMATS;

/**
  The candidates whose channel position is a bit of Map, provided that they
  cover every bit of it.

  @param[in]     ppCandidates     The candidates.
  @param[in]     CandidatesNum    Their number.
  @param[in]     Map              Channel-position bits.
  @param[in]     iMCsNumPerCpu    Controllers per processor.
  @param[in]     ChannelsNumPeriMC Channels per controller.
  @param[out]    ppMatched        The matched modules in candidate order.
  @param[in,out] pMatchedNum      Room of ppMatched in; matched out (0 when
                                  the map is not covered, the topology has
                                  no controllers or channels, or a position
                                  lies past a map's 32 bits).

  @retval EFI_SUCCESS            Done (matched or not).
  @retval EFI_INVALID_PARAMETER  A NULL argument or candidate.
  @retval EFI_BUFFER_TOO_SMALL   More matches than room; *pMatchedNum is 0.
**/
EFI_STATUS
GetDimmsFromListMatchingInterleaveSet (
  IN     DIMM    **ppCandidates,
  IN     UINT32  CandidatesNum,
  IN     UINT32  Map,
  IN     UINT32  iMCsNumPerCpu,
  IN     UINT32  ChannelsNumPeriMC,
  OUT    DIMM    **ppMatched,
  IN OUT UINT32  *pMatchedNum
  );

/**
  The candidates of the first of the platform's interleave maps that they
  cover.

  @retval EFI_SUCCESS            ppMatched and *pMatchedNum hold them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_BUFFER_TOO_SMALL   A match has more modules than room.
  @retval EFI_ABORTED            No map matches.
  @retval others                 The maps could not be had.
**/
EFI_STATUS
FindBestInterleavingForDimms (
  IN     DIMM    **ppCandidates,
  IN     UINT32  CandidatesNum,
  OUT    DIMM    **ppMatched,
  IN OUT UINT32  *pMatchedNum
  );

/**
  A new goal of the template's type over the modules.

  @retval NULL  A NULL argument, no module, more than MAX_DIMMS_PER_REGION_GOAL,
                or no memory.
**/
REGION_GOAL *
CreateRegionGoal (
  IN     const REGION_GOAL_TEMPLATE  *pTemplate,
  IN     DIMM                        **ppDimms,
  IN     UINT32                      DimmsNum,
  IN     UINT64                      Size,
  IN     const DRIVER_PREFERENCES    *pDriverPreferences OPTIONAL,
  IN     UINT32                      SequenceIndex,
  IN OUT UINT16                      *pInterleaveSetIndex
  );

/**
  Splits the modules into goals along the interleave maps, each goal's size
  its share k x TotalSize / DimmsNum.

  @param[in]     ppGoals             Room for GoalsRoom goals.
  @param[in,out] pGoalsNum           Goals in ppGoals; grows.

  @retval EFI_SUCCESS            Split (nothing for no module or no size).
  @retval EFI_INVALID_PARAMETER  A NULL argument or more than MAX_GOAL_DIMMS modules.
  @retval EFI_BAD_BUFFER_SIZE    A match took more modules than were left,
                                 or more than a goal holds; or no goal room.
  @retval EFI_OUT_OF_RESOURCES   No memory.
  @retval others                 No map matches the rest.
**/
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
  );

/**
  Checks goals against given interleave formats and gives goals without
  interleave codes the first usable format's pair.

  @retval EFI_SUCCESS            Every goal fits.
  @retval EFI_INVALID_PARAMETER  A NULL argument or goal.
  @retval EFI_ABORTED            No ways list, an alignment exponent of 64
                                 or more, a goal not aligned, of size 0
                                 (NVM_ERR_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT)
                                 or without a format (NVM_ERR_INTERLEAVE_SIZE_NOT_SUPPORTED,
                                 NVM_ERR_DEFAULT_INTERLEAVE_NOT_SUPPORTED).
**/
EFI_STATUS
VerifyRegionGoalsAgainstFormats (
  IN OUT REGION_GOAL                    **ppGoals,
  IN     UINT32                         GoalsNum,
  IN     const GOAL_INTERLEAVE_FORMATS  *pFormats,
  IN OUT COMMAND_STATUS                 *pCommandStatus
  );

/**
  VerifyRegionGoalsAgainstFormats with the platform's formats.

  @retval others  As VerifyRegionGoalsAgainstFormats, or the formats could not be had.
**/
EFI_STATUS
VerifyInterleaveSetsPlatformSupport (
  IN OUT REGION_GOAL     **ppGoals,
  IN     UINT32          GoalsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Refuses a goal on a module whose SKU cannot serve it.

  @retval EFI_SUCCESS            Every module's SKU serves its goal.
  @retval EFI_INVALID_PARAMETER  A NULL argument or module.
  @retval EFI_ABORTED            The first module that cannot (NVM_ERR_CONFIG_NOT_SUPPORTED_BY_SKU).
**/
EFI_STATUS
VerifySKUSupportForCreateGoal (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  The distinct goals of the modules' slots.

  @param[out]    ppGoals     Room for MAX_REGION_GOALS.
  @param[in,out] pGoalsNum   Goals found so far; grows.

  @retval EFI_SUCCESS            Collected.
  @retval EFI_INVALID_PARAMETER  A NULL argument or module.
  @retval EFI_VOLUME_CORRUPTED   A goal record breaks its bounds.
  @retval EFI_ABORTED            More than MAX_REGION_GOALS goals.
**/
EFI_STATUS
FindUniqueRegionsGoal (
  IN     DIMM         **ppDimms,
  IN     UINT32       DimmsNum,
  OUT    REGION_GOAL  **ppGoals,
  IN OUT UINT32       *pGoalsNum
  );

/**
  The modules and every manageable module that shares a current region
  with a configured one of them.

  @param[out] ppRelated     Room for MAX_GOAL_DIMMS.

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  A NULL argument or more than MAX_GOAL_DIMMS modules.
  @retval EFI_ABORTED            More than MAX_GOAL_DIMMS related modules.
**/
EFI_STATUS
FindRelatedDimmsByRegions (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT DIMM    **ppRelated,
  OUT UINT32  *pRelatedNum
  );

/**
  The modules and every manageable module (ConfigStatus not 12) that
  shares a goal with one of them.

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  A NULL argument or more than MAX_GOAL_DIMMS modules.
  @retval EFI_VOLUME_CORRUPTED   A goal record breaks its bounds.
  @retval EFI_ABORTED            More than MAX_GOAL_DIMMS related modules.
**/
EFI_STATUS
FindRelatedDimmsByRegionGoalConfigs (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT DIMM    **ppRelated,
  OUT UINT32  *pRelatedNum
  );

/**
  Refuses a request that leaves out modules sharing a region or a goal
  with its modules; each left-out module gets its code.

  @retval EFI_SUCCESS            All related modules are included.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a module left out.
  @retval others                 The search for related modules failed.
**/
EFI_STATUS
VerifyAllRelatedDimmsIncluded (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Makes the region goals of a mapped request and attaches them to the
  modules, socket by socket, then the reserve module's goal.

  @param[in] pFirstList, FirstListNum     First App Direct parts and volatile sizes.
  @param[in] pSecondList, SecondListNum   Second App Direct parts.
  @param[in] pReserveDimm                 The reserve module, or NULL.
  @param[in] ReserveDimmType              The reserve option (2 with a reserve module).
  @param[in] pTemplates, TemplatesNum     The request's templates.
  @param[in] pDriverPreferences           The interleave settings.
  @param[in] AppDirectAlignment           The driver's App Direct alignment.
  @param[in] pPcdISList                   The interleave sets from configuration data,
                                          built by the caller, or NULL for none.

  @retval EFI_SUCCESS            Attached.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a reserve module with
                                 another option, or modules left out.
  @retval EFI_ABORTED            A platform or die-limit refusal, or too many goals.
  @retval EFI_VOLUME_CORRUPTED   An existing goal record breaks its bounds.
  @retval EFI_OUT_OF_RESOURCES   No memory; all goal records are forgotten.
  @retval others                 A split or a platform query failed.
**/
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
  );

/**
  The deletion population rule: on a socket where targets have goals, they
  must be all the manageable modules of the socket with goals.

  @retval EFI_SUCCESS            Accepted.
  @retval EFI_INVALID_PARAMETER  A NULL argument or module.
  @retval EFI_NOT_READY          No module list.
  @retval EFI_UNSUPPORTED        Refused (NVM_ERR_INVALID_DIMM_SELECTION).
**/
EFI_STATUS
VerifyDeletingSupportedRegionConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Deletes the goals of the modules and of every module sharing them.

  @retval EFI_SUCCESS            Deleted.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or modules sharing a goal
                                 were left out (NVM_ERR_UNSPECIFIED_DIMM_GOAL).
  @retval EFI_VOLUME_CORRUPTED   A goal record breaks its bounds; nothing deleted.
  @retval EFI_ABORTED            Too many goals; nothing deleted.
**/
EFI_STATUS
DeleteRegionsGoalConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Forgets the goal records of every module of the list and frees each goal
  once.

  @retval EFI_SUCCESS            Forgotten.
  @retval EFI_INVALID_PARAMETER  pDimmList is NULL.
  @retval EFI_ABORTED            Too many goals; nothing cleared.
  @retval EFI_VOLUME_CORRUPTED   A goal record breaks its bounds; nothing cleared.
**/
EFI_STATUS
ClearInternalGoalConfigsInfo (
  IN LIST_ENTRY  *pDimmList
  );

#endif // CORE_REGION_GOALS_H_
