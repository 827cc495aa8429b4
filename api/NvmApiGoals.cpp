#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/SourceDumpFile.h>
#include <common/CommandStatus.h>
#include <driver/GoalOps.h>
#include <driver/NvmDimmConfig.h>
#include <driver/TopologyOps.h>
#include <shim/DebugLog.h>

/// Goals that one read brings back at most.
#define MAX_CONFIG_GOALS  128

/**
  What a goal export that takes a UID list needs once the library runs: a
  status object and the module ids of Count UIDs of 22 bytes each. With
  pUids NULL there is no list (every module). Failures are logged under
  pExport.

  @return 0, *ppCommandStatus and *ppDimmIds the caller's to release (both
          NULL on failure); NVM_ERR_UNKNOWN no status object or a UID not
          found; NVM_ERR_NO_FREE_SPACE out of memory.
**/
static INT32
StartGoalRequest (
  IN  const CHAR8     *pExport,
  IN  const CHAR8     *pUids OPTIONAL,
  IN  UINT32          Count,
  IN  const CHAR8     *pAllocationName,
  OUT COMMAND_STATUS  **ppCommandStatus,
  OUT UINT16          **ppDimmIds,
  OUT UINT32          *pDimmIdCount
  )
{
  UINT32  Index;
  UINT32  Lookup;

  *ppCommandStatus = NULL;
  *ppDimmIds       = NULL;
  *pDimmIdCount    = 0;
  if (EFI_ERROR (InitializeCommandStatus (ppCommandStatus))) {
    return NVM_ERR_UNKNOWN;
  }

  if (pUids == NULL || Count == 0) {
    return NVM_SUCCESS;
  }

  *ppDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * Count);
  if (*ppDimmIds == NULL) {
    NVM_API_ERR (pExport, "Failed to allocate %s", pAllocationName);
    FreeCommandStatus (ppCommandStatus);
    return NVM_ERR_NO_FREE_SPACE;
  }

  for (Index = 0; Index < Count; Index++) {
    Lookup = get_dimm_id (pUids + (UINTN)Index * sizeof (NVM_UID), &(*ppDimmIds)[Index], NULL);
    if (Lookup != NVM_SUCCESS) {
      NVM_API_ERR (pExport, "Failed to get DIMM ID %d\n", (INT32)Lookup);
      ReleasePool (*ppDimmIds);
      *ppDimmIds = NULL;
      FreeCommandStatus (ppCommandStatus);
      return NVM_ERR_UNKNOWN;
    }
  }

  *pDimmIdCount = Count;
  return NVM_SUCCESS;
}

/// Releases what StartGoalRequest handed out.
static VOID
EndGoalRequest (
  IN OUT COMMAND_STATUS  **ppCommandStatus,
  IN     UINT16          *pDimmIds
  )
{
  ReleasePool (pDimmIds);
  FreeCommandStatus (ppCommandStatus);
}

NVM_API int
nvm_create_config_goal (
  const char                   *pUids,
  uint32_t                     Count,
  const NVM_CONFIG_GOAL_INPUT  *pGoal
  )
{
  COMMAND_STATUS  *pCommandStatus;
  UINT16          *pDimmIds;
  UINT32          DimmIdCount;
  INT32           Result;
  EFI_STATUS      Status;

  if (pGoal == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  Result = StartGoalRequest (__func__, pUids, Count, "zero region", &pCommandStatus, &pDimmIds, &DimmIdCount);
  if (Result != NVM_SUCCESS) {
    return Result;
  }

  Status = gNvmDimmConfigProtocol.CreateGoalConfig (&gNvmDimmConfigProtocol, FALSE, pDimmIds, DimmIdCount, NULL, 0,
                                                    pGoal->persistent_mem_type, pGoal->volatile_percent,
                                                    pGoal->reserved_percent, pGoal->reserve_dimm,
                                                    pGoal->label_version_major, pGoal->label_version_minor, NULL,
                                                    pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to create the goal configuration. Return code %d\n", (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
  }

  EndGoalRequest (&pCommandStatus, pDimmIds);
  return Result;
}

// The goal record keeps its two sets' settings side by side: element k of
// each pair belongs to the module's set k.
static INT32
FillConfigGoal (
  IN  const DIMM_GOAL_INFO  *pInfo,
  OUT NVM_CONFIG_GOAL       *pGoal
  )
{
  UINT32  Set;

  if (EFI_ERROR (UnicodeStrToAsciiStrS (pInfo->DimmUid, pGoal->dimm_uid, sizeof (pGoal->dimm_uid)))) {
    return NVM_ERR_UNKNOWN;
  }

  pGoal->socket_id        = pInfo->SocketId;
  pGoal->region_goal_count = pInfo->RegionGoalCount;
  pGoal->volatile_size    = pInfo->VolatileSize;
  for (Set = 0; Set < MAX_GOALS_PER_DIMM_INFO; Set++) {
    pGoal->interleave_set_type[Set]   = pInfo->InterleaveSetType[Set];
    pGoal->app_direct_size[Set]       = pInfo->AppDirectSize[Set];
    pGoal->imc_interleaving[Set]     = pInfo->ImcInterleaving[Set];
    pGoal->channel_interleaving[Set] = pInfo->ChannelInterleaving[Set];
    pGoal->app_direct_index[Set]      = pInfo->AppDirectIndex[Set];
  }

  pGoal->status = pInfo->Status;
  return NVM_SUCCESS;
}

NVM_API int
nvm_get_config_goal (
  const char       *pUids,
  uint32_t         Count,
  NVM_CONFIG_GOAL  *pGoals
  )
{
  COMMAND_STATUS  *pCommandStatus;
  DIMM_GOAL_INFO  *pGoalInfos;
  UINT16          *pDimmIds;
  UINT32          DimmIdCount;
  UINT32          GoalCount;
  UINT32          Index;
  INT32           Result;
  EFI_STATUS      Status;

  if (pGoals == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  pGoalInfos = (DIMM_GOAL_INFO *)AllocateZeroPool (sizeof (DIMM_GOAL_INFO) * MAX_CONFIG_GOALS);
  if (pGoalInfos == NULL) {
    NVDIMM_ERR ("Failed to allocate zero region: pRegionConfigsInfo");
    return NVM_ERR_NO_FREE_SPACE;
  }

  Result = StartGoalRequest (__func__, pUids, Count, "zero region", &pCommandStatus, &pDimmIds, &DimmIdCount);
  if (Result != NVM_SUCCESS) {
    ReleasePool (pGoalInfos);
    return Result;
  }

  GoalCount = 0;
  Status    = gNvmDimmConfigProtocol.GetGoalConfigs (&gNvmDimmConfigProtocol, pDimmIds, DimmIdCount, NULL, 0,
                                                     MAX_CONFIG_GOALS, pGoalInfos, &GoalCount, pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get the goal configuration. Return code %d\n", (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
  }

  for (Index = 0; Result == NVM_SUCCESS && Index < GoalCount && Index < MAX_CONFIG_GOALS; Index++) {
    Result = FillConfigGoal (&pGoalInfos[Index], &pGoals[Index]);
  }

  ReleasePool (pGoalInfos);
  EndGoalRequest (&pCommandStatus, pDimmIds);
  return Result;
}

NVM_API int
nvm_delete_config_goal (
  const char  *pUids,
  uint32_t    Count
  )
{
  COMMAND_STATUS  *pCommandStatus;
  UINT16          *pDimmIds;
  UINT32          DimmIdCount;
  INT32           Result;
  EFI_STATUS      Status;

  NVM_API_INIT_OR_RETURN ();
  Result = StartGoalRequest (__func__, pUids, Count, "memory: p_dimm_ids", &pCommandStatus, &pDimmIds, &DimmIdCount);
  if (Result != NVM_SUCCESS) {
    return Result;
  }

  Status = gNvmDimmConfigProtocol.DeleteGoalConfig (&gNvmDimmConfigProtocol, pDimmIds, DimmIdCount, NULL, 0,
                                                    pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to delete the goal configuration. Return code %d\n", (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
  }

  EndGoalRequest (&pCommandStatus, pDimmIds);
  return Result;
}

/// A goal file's path as CHAR16, in NVM_API_MAX_PATH_LENGTH characters.
static EFI_STATUS
GoalFilePath (
  IN  const CHAR8  *pPath OPTIONAL,
  OUT CHAR16       Path[NVM_API_MAX_PATH_LENGTH]
  )
{
  return pPath == NULL ? EFI_INVALID_PARAMETER : AsciiStrToUnicodeStrS (pPath, Path, NVM_API_MAX_PATH_LENGTH);
}

NVM_API int
nvm_dump_goal_config (
  const char  *pPath,
  uint64_t    PathLength
  )
{
  CHAR16          Path[NVM_API_MAX_PATH_LENGTH];
  COMMAND_STATUS  *pCommandStatus;
  INT32           Result;
  EFI_STATUS      Status;

  if (PathLength > NVM_API_MAX_PATH_LENGTH) {
    return NVM_ERR_UNKNOWN;
  }

  NVM_API_INIT_OR_RETURN ();

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_ERR_UNKNOWN;
  }

  Status = GoalFilePath (pPath, Path);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get file (%s) as Unicode. Return code %d", pPath == NULL ? "" : pPath, (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
  } else {
    Result = NVM_SUCCESS;
    Status = gNvmDimmConfigProtocol.DumpGoalConfig (&gNvmDimmConfigProtocol, Path, NULL, pCommandStatus);
    if (EFI_ERROR (Status)) {
      NVDIMM_ERR ("Failed to get the DIMMs goal configuration. Return code %d", (INT32)Status);
      Result = NVM_ERR_FILE_OPERATION_FAILED;
    }
  }

  FreeCommandStatus (&pCommandStatus);
  return Result;
}

/// Every module's id and every socket's id, for a goal file that names them
/// itself. Failures are logged under pExport.
static INT32
GetAllTargets (
  IN  const CHAR8  *pExport,
  OUT UINT16       **ppDimmIds,
  OUT UINT32       *pDimmIdCount,
  OUT UINT16       **ppSocketIds,
  OUT UINT32       *pSocketIdCount
  )
{
  DIMM_INFO        *pDimms;
  SOCKET_SKU_INFO  *pSockets;
  UINT32           DimmCount;
  UINT32           SocketCount;
  UINT32           Index;
  EFI_STATUS       Status;

  if (nvm_get_number_of_devices (&DimmCount) != NVM_SUCCESS) {
    NVM_API_ERR (pExport, "Failed to get number of devices\n");
    return NVM_ERR_UNKNOWN;
  }

  pDimms     = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * (DimmCount == 0 ? 1 : DimmCount));
  *ppDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * (DimmCount == 0 ? 1 : DimmCount));
  if (pDimms == NULL || *ppDimmIds == NULL) {
    ReleasePool (pDimms);
    return NVM_ERR_UNKNOWN;
  }

  Status = gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, DimmCount, 0, pDimms);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to get DIMMs information. Return code %d", (INT32)Status);
    ReleasePool (pDimms);
    return NVM_ERR_DIMM_NOT_FOUND;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    (*ppDimmIds)[Index] = pDimms[Index].DimmID;
  }

  *pDimmIdCount = DimmCount;
  ReleasePool (pDimms);

  pSockets    = NULL;
  SocketCount = 0;
  Status      = gNvmDimmConfigProtocol.GetSockets (&gNvmDimmConfigProtocol, &SocketCount, &pSockets);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to get DIMMs information. Return code %d", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  if (pSockets != NULL && SocketCount > 0) {
    *ppSocketIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * SocketCount);
    if (*ppSocketIds == NULL) {
      ReleasePool (pSockets);
      return NVM_ERR_UNKNOWN;
    }

    for (Index = 0; Index < SocketCount; Index++) {
      (*ppSocketIds)[Index] = pSockets[Index].SocketId;
    }

    *pSocketIdCount = SocketCount;
  }

  ReleasePool (pSockets);
  return NVM_SUCCESS;
}

NVM_API int
nvm_load_goal_config (
  const char  *pPath,
  uint64_t    PathLength
  )
{
  CHAR16          Path[NVM_API_MAX_PATH_LENGTH];
  COMMAND_STATUS  *pCommandStatus;
  UINT16          *pDimmIds;
  UINT16          *pSocketIds;
  UINT32          DimmIdCount;
  UINT32          SocketIdCount;
  CHAR8           *pFileText;
  INT32           Result;
  EFI_STATUS      Status;

  if (PathLength > NVM_API_MAX_PATH_LENGTH) {
    return NVM_ERR_UNKNOWN;
  }

  NVM_API_INIT_OR_RETURN ();

  pCommandStatus = NULL;
  pDimmIds       = NULL;
  pSocketIds     = NULL;
  pFileText      = NULL;
  DimmIdCount    = 0;
  SocketIdCount  = 0;
  Result         = GetAllTargets (__func__, &pDimmIds, &DimmIdCount, &pSocketIds, &SocketIdCount);
  if (Result != NVM_SUCCESS) {
    goto Finish;
  }

  Status = GoalFilePath (pPath, Path);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to convert file (%s) to Unicdoe. Return code %d\n", pPath == NULL ? "" : pPath, (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
    goto Finish;
  }

  Status = ParseSourceDumpFile (Path, NULL, &pFileText);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to dump a file %s. Return code %d\n", pPath, (INT32)Status);
    Result = NVM_ERR_UNKNOWN;
    goto Finish;
  }

  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    Result = NVM_ERR_UNKNOWN;
    goto Finish;
  }

  // An empty file has no text: nothing to load, and the loader says so.
  Status = gNvmDimmConfigProtocol.LoadGoalConfig (&gNvmDimmConfigProtocol, pDimmIds, DimmIdCount, pSocketIds,
                                                  SocketIdCount, pFileText == NULL ? "" : pFileText, pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to load the goal configuration. Return code %d\n", (INT32)Status);
    Result = NVM_ERR_SECURITY_MUST_BE_DISABLED;
  }

Finish:
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimmIds);
  ReleasePool (pSocketIds);
  ReleasePool (pFileText);
  return Result;
}
