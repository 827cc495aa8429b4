/** @file
  The configuration protocol's goal operations: the preview of a request,
  its creation, the deletion of pending goals and their read-back. The
  arithmetic is the module core's (core/GoalRequest.h, core/RegionGoals.h);
  these operations fix the order of its steps and the statuses they leave.
**/

#ifndef DRIVER_GOAL_OPS_H_
#define DRIVER_GOAL_OPS_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>
#include <driver/NvmDimmConfig.h>

/// A target had security enabled (unlocked); the status has no message.
#define NVM_WARN_GOAL_SECURITY_ENABLED  97

/// Region goals a module holds at most.
#define MAX_GOALS_PER_DIMM_INFO  2

/// One module's pending goal, or what a request would give it.
struct _DIMM_GOAL_INFO {
  UINT32  DimmHandle;
  CHAR16  DimmUid[MAX_DIMM_UID_LENGTH];
  UINT16  SocketId;
  /// App Direct region goals of the module (0 to 2).
  UINT32  RegionGoalCount;
  /// Bytes to become volatile memory.
  UINT64  VolatileSize;
  /// Per region goal at its position k in the module's configuration input.
  UINT8   NumberOfInterleavedDimms[MAX_GOALS_PER_DIMM_INFO];
  /// Bytes this module gives the goal (its size divided by its module count).
  UINT64  AppDirectSize[MAX_GOALS_PER_DIMM_INFO];
  UINT8   InterleaveSetType[MAX_GOALS_PER_DIMM_INFO];
  UINT8   ImcInterleaving[MAX_GOALS_PER_DIMM_INFO];
  UINT8   ChannelInterleaving[MAX_GOALS_PER_DIMM_INFO];
  /// 1-based index of the goal among all region goals of the system.
  UINT8   AppDirectIndex[MAX_GOALS_PER_DIMM_INFO];
  /// Goal status (GoalStatusToStr).
  UINT8   Status;
};

/**
  The targets of a goal operation (VerifyTargetDimms); success only when
  the general status is still NVM_ERR_COMMAND_NOT_RUN.

  @retval EFI_INVALID_PARAMETER  The targets were resolved with another status.
  @retval others                 As VerifyTargetDimms.
**/
EFI_STATUS
ResolveGoalTargets (
  IN     UINT16          *pDimmIds OPTIONAL,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds OPTIONAL,
  IN     UINT32          SocketIdsCount,
  IN     UINT32          RequireKolvmsBitfield,
  OUT    DIMM            **ppDimms,
  OUT    UINT32          *pDimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Locked targets refuse goals (NVM_ERR_SECURITY_MUST_BE_DISABLED).

  @param[out] pAnyEnabled  Optional; TRUE when a target has security enabled.

  @retval EFI_SUCCESS        No target is locked.
  @retval EFI_ACCESS_DENIED  One is.
  @retval others             A security state could not be read.
**/
EFI_STATUS
CheckGoalTargetsSecurity (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  OUT    BOOLEAN         *pAnyEnabled OPTIONAL,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Slot 26. The pending goals (status not 0) of the target modules, in
  target order.

  @retval EFI_SUCCESS            *pConfigGoalsCount records; general status 2,
                                 or 0 when no module is usable, or 113 when the
                                 platform has no memory mode.
  @retval EFI_INVALID_PARAMETER  A NULL output.
  @retval EFI_OUT_OF_RESOURCES   More goals than ConfigGoalTableSize.
  @retval others                 The goals or the targets could not be had.
**/
EFI_STATUS
EFIAPI
GetGoalConfigs (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  UINT32                   ConfigGoalTableSize,
  OUT DIMM_GOAL_INFO           *pConfigGoals,
  OUT UINT32                   *pConfigGoalsCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 27. What a request would give each module; nothing is written.
  *pVolatilePercent receives the percentage the mapping reaches.
  pConfigGoals needs room for one record per target module: each module
  has at most one record.

  @retval EFI_SUCCESS            *pConfigGoalsCount records.
  @retval others                 As CreateGoalConfig's checks and mapping.
**/
EFI_STATUS
EFIAPI
GetActualRegionsGoalCapacities (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN     UINT16                   *pDimmIds OPTIONAL,
  IN     UINT32                   DimmIdsCount,
  IN     UINT16                   *pSocketIds OPTIONAL,
  IN     UINT32                   SocketIdsCount,
  IN     UINT8                    PersistentMemType,
  IN OUT UINT32                   *pVolatilePercent,
  IN     UINT32                   ReservedPercent,
  IN     UINT8                    ReserveDimm,
  OUT    DIMM_GOAL_INFO           *pConfigGoals,
  OUT    UINT32                   *pConfigGoalsCount,
  OUT    UINT32                   *pNumOfDimmsTargeted OPTIONAL,
  OUT    UINT32                   *pMaxPMInterleaveSetsPerDie OPTIONAL,
  OUT    COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 28. Checks a request, maps it and, unless ValidateOnly, writes the
  goals (the reserve module's too) and fresh label storage areas.

  @retval EFI_SUCCESS  Validated (and written); general status 0, or 97 when
                       a target has security enabled.
  @retval others       The failing step; its code in pCommandStatus.
**/
EFI_STATUS
EFIAPI
CreateGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  ValidateOnly,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  UINT8                    PersistentMemType,
  IN  UINT32                   VolatilePercent,
  IN  UINT32                   ReservedPercent,
  IN  UINT8                    ReserveDimm,
  IN  UINT16                   LabelVersionMajor,
  IN  UINT16                   LabelVersionMinor,
  OUT UINT32                   *pMaxPMInterleaveSetsPerDie OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 29. Removes the pending goals of the targets (and of the modules
  sharing them) and writes the emptied inputs.

  @retval EFI_SUCCESS  Removed.
  @retval others       The failing step; its code in pCommandStatus.
**/
EFI_STATUS
EFIAPI
DeleteGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_GOAL_OPS_H_
