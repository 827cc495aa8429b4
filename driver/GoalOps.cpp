/** @file
  The goal operations of the configuration protocol.
**/

#include <driver/GoalOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/DimmList.h>
#include <core/FwCmdTransport.h>
#include <core/GoalApply.h>
#include <core/GoalRequest.h>
#include <core/LabelStorage.h>
#include <core/MailboxCommands.h>
#include <core/Namespace.h>
#include <core/PcatTables.h>
#include <core/PcdLayout.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/RegionGoals.h>
#include <core/SecurityState.h>
#include <driver/DriverPreferences.h>
#include <driver/GoalChecks.h>
#include <driver/NvmDimmDriver.h>
#include <driver/RegionOps.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

// The Set PCD command whose access policy decides whether goals can be written.
#define PT_SET_ADMIN_FEATURES      7
#define SUBOP_PLATFORM_DATA_INFO   1

#define GOAL_SECURITY_TIMEOUT  1000000

// Requirement masks of the targets.
#define GOAL_REQUIRE_APPDIRECT_ONLY  0x85
// The three masks are nested. The default 0xA5 is the App Direct mask 0x85 with bit 0x20 added,
// and the delete mask 0x81 is 0x85 without bit 0x04. Deletion therefore asks the least of its
// targets, and a bit added to one mask has to be weighed for the other two.
#define GOAL_REQUIRE_DEFAULT         0xA5
#define GOAL_REQUIRE_DELETE          0x81

/// The per-call working arrays of the create and preview operations.
typedef struct {
  // After CreateGoal sets a reserve module aside, that module sits at pDimms[DimmsNum], one past
  // the counted entries. Code that uses DimmsNum does not see it, while code that uses the full
  // target count does.
  DIMM                  *pDimms[MAX_DIMMS];
  UINT32                DimmsNum;
  // Entries gathered from the sockets mapped so far. MapRegionsGoal and FillPreview read these
  // lists after the last socket, so they must not point into the per-socket arrays below.
  REGION_GOAL_PER_DIMM  AllFirst[MAX_GOAL_DIMMS];
  UINT32                AllFirstNum;
  REGION_GOAL_PER_DIMM  AllSecond[MAX_GOAL_DIMMS];
  UINT32                AllSecondNum;
  // Scratch lists, overwritten for each socket that has targets. Their contents are copied to
  // AllFirst and AllSecond before the next socket is mapped.
  REGION_GOAL_PER_DIMM  SocketFirst[MAX_GOAL_DIMMS];
  REGION_GOAL_PER_DIMM  SocketSecond[MAX_GOAL_DIMMS];
  // One template array serves all sockets. Each mapping receives the count reached so far and
  // hands back the new one.
  REGION_GOAL_TEMPLATE  Templates[MAX_GOAL_TEMPLATES];
  UINT32                TemplatesNum;
  /// Requested and mapped volatile bytes over all sockets, and the last socket's request.
  UINT64                RequestedVolatile;
  // The preview scales the caller's percentage by actual over requested bytes. With 50 percent
  // asked, 400 GiB requested and 384 GiB mapped, it answers 50 * 384 / 400 = 48. The integer
  // division rounds down, and a request of zero bytes gives 0 instead of a division by zero.
  UINT64                ActualVolatile;
  UINT64                LastSocketVolatile;
} GOAL_WORK;

static UINT8
PcatRevision (
  VOID
  )
{
  return ParsedPcatRevision (gPlatformTables.pParsedPcat);
}

// Both conditions must hold for the smaller mask. Not interleaved with 0 percent volatile gives
// 0x85, while the same type with 1 percent volatile gives 0xA5, as does any other type. Creation
// and preview both choose their mask here, so they accept the same targets for the same request.
static UINT32
TargetMask (
  IN UINT8   PersistentMemType,
  IN UINT32  VolatilePercent
  )
{
  return (PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED && VolatilePercent == 0) ? GOAL_REQUIRE_APPDIRECT_ONLY
                                                                                          : GOAL_REQUIRE_DEFAULT;
}

// Turns two kinds of failure into one return code: an error from VerifyTargetDimms, and a success
// that still left something in the command status. The caller must pass a status whose general
// status is still NVM_ERR_COMMAND_NOT_RUN, since any other value is taken as a failed check.
EFI_STATUS
ResolveGoalTargets (
  IN     UINT16          *pDimmIds,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds,
  IN     UINT32          SocketIdsCount,
  IN     UINT32          Mask,
  OUT    DIMM            **ppDimms,
  OUT    UINT32          *pDimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, Mask, ppDimms, pDimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // A general status that has moved on from "not run" means that the verification recorded a
  // problem although it returned success. Without this test the operation would go on with those
  // targets.
  if (pCommandStatus->GeneralStatus != NVM_ERR_COMMAND_NOT_RUN) {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

// Looks at the targets one by one and stops at the first that cannot be read or configured.
// Security that is enabled but still configurable does not stop it; it is only reported through
// pAnyEnabled, which creation and preview turn into a warning. The flag covers just the modules
// examined so far when an error is returned.
EFI_STATUS
CheckGoalTargetsSecurity (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  OUT    BOOLEAN         *pAnyEnabled OPTIONAL,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  if (pAnyEnabled != NULL) {
    *pAnyEnabled = FALSE;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    UINT32  SecurityState = 0;
    // A failed query ends the operation with its own return code and leaves the command status as
    // it was. A state that is unknown is never treated as unlocked.
    ReturnCode = GetDimmSecurityState (ppDimms[Index], GOAL_SECURITY_TIMEOUT, &SecurityState);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (!IsConfigurableSecurityState (SecurityState)) {
      NVDIMM_DBG ("Invalid request to create goal while security is in locked state.");
      ResetCmdStatus (pCommandStatus, NVM_ERR_SECURITY_MUST_BE_DISABLED);
      return EFI_ACCESS_DENIED;
    }
    if (pAnyEnabled != NULL && (SecurityState & SECURITY_MASK_ENABLED) != 0) {
      *pAnyEnabled = TRUE;
    }
  }
  return EFI_SUCCESS;
}

/// The command access policy must let the Set PCD command through the chosen transport.
static EFI_STATUS
CheckSetPcdAllowed (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM    *pDimm      = ppDimms[Index];
    UINT8   Restriction = 0;
    UINT32  Method      = FisMethodSmbus;

    // The policy is read per module, since the targets may answer differently. One refusal stops
    // the whole request before anything is written.
    ReturnCode = FwCmdGetCommandAccessPolicy (pDimm, PT_SET_ADMIN_FEATURES, SUBOP_PLATFORM_DATA_INFO, &Restriction);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to retrieve Command Access Policy for %d:%d. DimmID=0x%04x ReturnCode=%d.",
                   PT_SET_ADMIN_FEATURES, SUBOP_PLATFORM_DATA_INFO, pDimm->DimmID, ReturnCode);
      return ReturnCode;
    }
    // The transport has to be known before the policy can be judged, because some restriction
    // codes depend on it.
    ReturnCode = DeterminePassThruMethod (pDimm, PT_SET_ADMIN_FEATURES, SUBOP_PLATFORM_DATA_INFO, TRUE, &Method);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    // Codes 1, 4 and 5 refuse the command on every transport. Codes 2, 3, 6 and 7 refuse it unless
    // the chosen method is FisMethodSmbus, so code 2 passes over SMBus and fails over another
    // method. Code 0, and any value not listed here, lets the command through.
    const BOOLEAN  Never      = Restriction == 1 || Restriction == 4 || Restriction == 5;
    const BOOLEAN  SmbusOnly  = Restriction == 2 || Restriction == 3 || Restriction == 6 || Restriction == 7;
    if (Never || (SmbusOnly && Method != FisMethodSmbus)) {
      NVDIMM_DBG ("Command access policy disallows Set PCD command");
      ResetCmdStatus (pCommandStatus, NVM_ERR_UNSUPPORTED);
      return EFI_UNSUPPORTED;
    }
  }
  return EFI_SUCCESS;
}

/// The reading of goal records, with the statuses of a busy module and of corrupt data.
static EFI_STATUS
ReadGoalRecords (
  IN     BOOLEAN         RestoreCorruptPcd,
  IN     BOOLEAN         CorruptHasStatus,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode = RetrieveGoalConfigsFromPlatformConfigData (GetDimmList (), RestoreCorruptPcd);

  // EFI_NO_RESPONSE is reported as a busy device to each caller. Corrupt data gets a status only
  // when the caller asks for it, and other errors are returned with the command status untouched.
  // The return code is passed on unchanged in all cases.
  if (ReturnCode == EFI_NO_RESPONSE) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
  } else if (ReturnCode == EFI_VOLUME_CORRUPTED && CorruptHasStatus) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_CONFIG_DATA_INVALID);
  }
  return ReturnCode;
}

// Only EFI_ABORTED means that a goal is already there, and only that code gets a command status.
// Any other error goes back to the caller as it came. The check is made per socket, so a goal on a
// module that was not targeted can matter too.
static EFI_STATUS
CheckExistingGoals (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode = CheckForExistingGoalConfigPerSocket (ppDimms, DimmsNum);

  if (ReturnCode == EFI_ABORTED) {
    NVDIMM_DBG ("Current Goal Configuration exists. Operation Aborted");
    ResetCmdStatus (pCommandStatus, NVM_ERR_GOAL_ALREADY_EXISTS);
  }
  return ReturnCode;
}

/**
  The goal records read afresh, no goal on the targets' sockets, and no
  locked target. The preview does not restore corrupt data and names it.
**/
static EFI_STATUS
CheckGoalsAndSecurity (
  IN     BOOLEAN         ForCreate,
  IN     GOAL_WORK       *pWork,
  OUT    BOOLEAN         *pAnyEnabled,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  // One flag drives both arguments in opposite directions: creation passes TRUE and FALSE, the
  // preview FALSE and TRUE. A failed read returns before the existing goals and the security state
  // are looked at.
  EFI_STATUS  ReturnCode = ReadGoalRecords (ForCreate, !ForCreate, pCommandStatus);

  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = CheckExistingGoals (pWork->pDimms, pWork->DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  return CheckGoalTargetsSecurity (pWork->pDimms, pWork->DimmsNum, pAnyEnabled, pCommandStatus);
}

/// Appends entries while the accumulation has room; it never grows past MAX_GOAL_DIMMS.
static VOID
AppendEntries (
  IN     const REGION_GOAL_PER_DIMM  *pEntries,
  IN     UINT32                      EntriesNum,
  IN OUT REGION_GOAL_PER_DIMM        *pAll,
  IN OUT UINT32                      *pAllNum
  )
{
  for (UINT32 Index = 0; Index < EntriesNum && *pAllNum < MAX_GOAL_DIMMS; Index++) {
    pAll[(*pAllNum)++] = pEntries[Index];
  }
}

/**
  Maps the request socket by socket over the targets and collects the
  per-module lists of all sockets.
**/
static EFI_STATUS
MapSockets (
  IN     UINT8           PersistentMemType,
  IN     UINT32          VolatilePercent,
  IN     UINT32          ReservedPercent,
  IN     const UINT16    *pMaxPMInterleaveSets OPTIONAL,
  IN OUT GOAL_WORK       *pWork,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  // The alignments come from the driver-wide data, so gNvmDimmData must not be NULL here.
  // CreateGoalConfig and GetActualRegionsGoalCapacities test it before they reach this point.
  const GOAL_ALIGNMENTS  Alignments = {
    gNvmDimmData->PersistentAlignment, gNvmDimmData->VolatileAlignment, gNvmDimmData->AppDirectAlignment
  };
  EFI_STATUS  ReturnCode;

  // Each socket is mapped on its own, with the volatile size computed from its own targets. The
  // totals in pWork are only complete after the loop, and an error on any socket abandons the
  // whole request.
  for (UINT16 Socket = 0; Socket < MAX_GOAL_SOCKETS; Socket++) {
    DIMM    *pSocketDimms[MAX_GOAL_DIMMS];
    UINT32  SocketDimmsNum = 0;
    UINT64  Volatile       = 0;

    for (UINT32 Index = 0; Index < pWork->DimmsNum && SocketDimmsNum < MAX_GOAL_DIMMS; Index++) {
      if (pWork->pDimms[Index]->SocketId == Socket) {
        pSocketDimms[SocketDimmsNum++] = pWork->pDimms[Index];
      }
    }
    // A socket without targets is passed over, so the calculations below never see an empty module
    // list.
    if (SocketDimmsNum == 0) {
      continue;
    }
    // The volatile share is turned into bytes here, while the reserved share is handed on as a
    // percentage. At 25 percent, a socket is asked for a quarter of what its own targets offer,
    // whatever the other sockets hold.
    ReturnCode = CalculateCapacityFromPercent (pSocketDimms, SocketDimmsNum, VolatilePercent, &Volatile);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    const GOAL_SOCKET_REQUEST  Request = { PersistentMemType, Volatile, ReservedPercent, pMaxPMInterleaveSets };
    // The two MAX_GOAL_DIMMS values go in as the room in the lists and are read back as the number
    // of entries. The template count goes in as the number already used by earlier sockets, and
    // the mapped volatile size starts at 0.
    GOAL_SOCKET_MAPPING        Mapping = {
      pWork->SocketFirst, MAX_GOAL_DIMMS, pWork->SocketSecond, MAX_GOAL_DIMMS, pWork->Templates, pWork->TemplatesNum, 0
    };
    ReturnCode = MapRequestToActualRegionGoalTemplates (pSocketDimms, SocketDimmsNum, &Request, &Alignments,
                                                        SetObjStatusForPMemNotPairedWithDdr, &Mapping,
                                                        pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    // The reduction works on the mapped lists and may change both counts, so it must come before
    // the limit check and before the entries are copied. Otherwise the totals would hold sizes the
    // socket is not allowed.
    ReturnCode = ReduceCapacityForSocketSKU (Socket, pSocketDimms, SocketDimmsNum, Mapping.pFirstList,
                                             &Mapping.FirstListNum, Mapping.pSecondList, &Mapping.SecondListNum,
                                             &Alignments, pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("ReduceCapacityForSocketSKU Error");
      return ReturnCode;
    }
    // This check sees the first list as the reduction left it, not as it was first mapped.
    ReturnCode = CheckNmFmLimits (Socket, Mapping.pFirstList, Mapping.FirstListNum, Alignments.VolatileAlignment,
                                  pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    // Results reach the shared totals only after all checks of this socket have passed. The
    // template count must be carried over here, or the next socket's mapping would start from the
    // old count and reuse the same entries.
    pWork->TemplatesNum        = Mapping.TemplatesNum;
    pWork->RequestedVolatile  += Volatile;
    pWork->ActualVolatile     += Mapping.VolatileSizeActual;
    pWork->LastSocketVolatile  = Volatile;
    // The entries are copied by value because SocketFirst and SocketSecond are filled again for
    // the next socket.
    AppendEntries (Mapping.pFirstList, Mapping.FirstListNum, pWork->AllFirst, &pWork->AllFirstNum);
    AppendEntries (Mapping.pSecondList, Mapping.SecondListNum, pWork->AllSecond, &pWork->AllSecondNum);
  }
  return EFI_SUCCESS;
}

/// The limit of interleave sets per die on the platforms that have one.
static EFI_STATUS
ReadInterleaveSetLimit (
  OUT UINT16   *pMaxSets,
  OUT BOOLEAN  *pHasLimit,
  OUT UINT32   *pMaxPMInterleaveSetsPerDie OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;

  *pHasLimit = IS_PCAT_REVISION_3 (PcatRevision ());
  *pMaxSets  = 0;
  // Without PCAT revision 3 there is no limit: the function succeeds with *pMaxSets at 0 and
  // leaves the optional per-die output unwritten. Callers must look at *pHasLimit and not at the
  // number; they pass NULL instead of a pointer to the 0 when there is no limit.
  if (!*pHasLimit) {
    return EFI_SUCCESS;
  }
  ReturnCode = RetrieveMaxPMInterleaveSets (pMaxSets);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (pMaxPMInterleaveSetsPerDie != NULL) {
    *pMaxPMInterleaveSetsPerDie = MAX_PM_INTERLEAVE_SETS_PER_DIE (*pMaxSets);
  }
  return EFI_SUCCESS;
}

/// Templates handed to the region-goal mapping: none without App Direct lists, one without a second list.
static UINT32
TemplatesToMap (
  IN const GOAL_WORK  *pWork
  )
{
  // The first list decides alone: if it is empty the answer is 0, even when templates were
  // counted.
  if (pWork->AllFirstNum == 0) {
    return 0;
  }
  // With two templates counted and an empty second list the answer is 1, because no entry is left
  // that would use the second template. With entries in both lists the answer is 2.
  return pWork->AllSecondNum == 0 ? 1 : pWork->TemplatesNum;
}

/// The checks and mapping of CreateGoalConfig after the working arrays exist.
static EFI_STATUS
CreateGoal (
  IN     BOOLEAN         ValidateOnly,
  IN     UINT16          *pDimmIds,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds,
  IN     UINT32          SocketIdsCount,
  IN     UINT8           PersistentMemType,
  IN     UINT32          VolatilePercent,
  IN     UINT32          ReservedPercent,
  IN     UINT8           ReserveDimm,
  IN     UINT16          LabelVersionMajor,
  IN     UINT16          LabelVersionMinor,
  OUT    UINT32          *pMaxPMInterleaveSetsPerDie,
  IN OUT GOAL_WORK       *pWork,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS          ReturnCode;
  BOOLEAN             OnDimms       = FALSE;
  BOOLEAN             AnyEnabled    = FALSE;
  BOOLEAN             Conflict      = FALSE;
  BOOLEAN             HasLimit      = FALSE;
  BOOLEAN             SetsReduced;
  UINT16              MaxSets       = 0;
  DIMM                *pReserveDimm = NULL;
  UINT32              AllTargetsNum;
  UINT64              VolatileSize  = 0;
  UINT64              ReservedSize  = 0;
  UINT8               EffectiveType;
  DRIVER_PREFERENCES  Preferences;

  // The targets are resolved before anything else, since the later steps work on pWork->pDimms and
  // its count and no longer on the caller's ID lists.
  ReturnCode = ResolveGoalTargets (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount,
                               TargetMask (PersistentMemType, VolatilePercent), pWork->pDimms, &pWork->DimmsNum,
                               pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = CheckSetPcdAllowed (pWork->pDimms, pWork->DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  InitializeInterleaveSets (FALSE);
  InitializeInterleaveSets (TRUE);
  // The namespace information is set up again before the test below relies on it. A failure here
  // is only logged; an error from IsNamespaceOnDimms itself does end the creation.
  ReturnCode = InitializeNamespaces ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to initialize namespaces (0x%x).", ReturnCode);
  }
  ReturnCode = IsNamespaceOnDimms (pWork->pDimms, pWork->DimmsNum, &OnDimms);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // Existing namespaces block a new goal, and the caller has to delete them first. The abort comes
  // before any goal record is read or written.
  if (OnDimms) {
    NVDIMM_DBG ("Operation Aborted. Namespaces exists on current Region, need to be deleted before creating Goal");
    ResetCmdStatus (pCommandStatus, NVM_ERR_NAMESPACES_EXIST);
    return EFI_ABORTED;
  }
  // Accepted are label versions 1.1 and 1.2, and a reserve setting of 0 or
  // RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED. Version 2.1, for example, is refused by its major
  // number. The refusal is given by the return code alone; no command status is set here.
  if ((ReserveDimm != 0 && ReserveDimm != RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED) || LabelVersionMajor != 1 ||
      (LabelVersionMinor != 1 && LabelVersionMinor != 2))
  {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = CheckGoalsAndSecurity (TRUE, pWork, &AnyEnabled, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = PersistentMemoryTypeValidation (PersistentMemType);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // This runs while DimmsNum still counts all targets, so a module that is set aside as the
  // reserve below is checked here with the others.
  ReturnCode = VerifyCreatingSupportedRegionConfigs (pWork->pDimms, pWork->DimmsNum, PersistentMemType,
                                                     VolatilePercent, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("VerifyCreatingSupportedRegionConfigs Error");
    return ReturnCode;
  }

  // The reserve module stays at the end of the array: its goal is written with the others.
  AllTargetsNum = pWork->DimmsNum;
  if (ReserveDimm == RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED) {
    // The selection takes one module out of the counted targets. With four targets, AllTargetsNum
    // stays 4, DimmsNum becomes 3 and the reserve module is put back at index 3. Sizes and socket
    // mapping then use three modules, while the SKU check, the goal write and the label setup use
    // four.
    ReturnCode = SelectReserveDimm (pWork->pDimms, &pWork->DimmsNum, &pReserveDimm);
    // A single target would become the reserve and leave nothing to map, so a count of 0 is
    // refused just like a failed selection.
    if (EFI_ERROR (ReturnCode) || pWork->DimmsNum == 0) {
      NVDIMM_DBG ("Marking Reserve Dimm requires at least two dimms");
      ResetCmdStatus (pCommandStatus, NVM_ERR_RESERVE_NEEDS_TWO_DIMMS);
      return EFI_INVALID_PARAMETER;
    }
    pWork->pDimms[pWork->DimmsNum] = pReserveDimm;
  }
  // The reserve module is no longer counted here, so the percentages apply to the remaining
  // targets only.
  ReturnCode = CalculateCapacityFromPercent (pWork->pDimms, pWork->DimmsNum, VolatilePercent, &VolatileSize);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = CalculateCapacityFromPercent (pWork->pDimms, pWork->DimmsNum, ReservedPercent, &ReservedSize);
  }
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // When volatile and reserved shares fill the module, nothing is left for App Direct and the type
  // becomes PM_TYPE_NONE. For example, 60 + 40 gives PM_TYPE_NONE, while 60 + 30 leaves 10 percent
  // and keeps the requested type. The platform check and the socket mapping must both use this
  // value, or they would judge different requests.
  EffectiveType = (VolatilePercent + ReservedPercent == 100) ? (UINT8)PM_TYPE_NONE : PersistentMemType;
  ReturnCode    = VerifyPlatformSupport (VolatileSize, EffectiveType, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The preferences are validated before they are compared with the system and before
  // MapRegionsGoal uses them. One error test covers both the read and the validation.
  ReturnCode = ReadRunTimeDriverPreferences (&Preferences);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = AppDirectSettingsValidation (&Preferences);
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("AppDirectSettingValidation Error");
    return ReturnCode;
  }
  // A conflict is reported through the flag while the return code stays a success, so both have to
  // be tested. The call fills in the command status for the conflict itself.
  ReturnCode = AppDirectSettingsConflict (&Preferences, &Conflict, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (Conflict) {
    NVDIMM_DBG ("AppDirectSettingConflict Errors with CommandStatus set to NVM_ERR_APPDIRECT_IN_SYSTEM");
    return EFI_ABORTED;
  }

  ReturnCode = ReadInterleaveSetLimit (&MaxSets, &HasLimit, pMaxPMInterleaveSetsPerDie);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = MapSockets (EffectiveType, VolatilePercent, ReservedPercent, HasLimit ? &MaxSets : NULL, pWork,
                           pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // This step takes the lists of all sockets together, after MapSockets has finished. pReserveDimm
  // is NULL unless a reserve module was chosen, and that module is passed separately because the
  // lists do not contain it.
  ReturnCode = MapRegionsGoal (pWork->AllFirst, pWork->AllFirstNum, pWork->AllSecond, pWork->AllSecondNum,
                               pReserveDimm, ReserveDimm, pWork->Templates, TemplatesToMap (pWork), &Preferences,
                               gNvmDimmData->AppDirectAlignment, &gNvmDimmData->PMEMDev.ISs, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("MapRegionsGoal Error");
    return ReturnCode;
  }
  // The write below reports plain success; the caller must still learn that
  // second App Direct parts were dropped.
  SetsReduced = (pCommandStatus->GeneralStatus == NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED);
  ReturnCode = VerifySKUSupportForCreateGoal (pWork->pDimms, AllTargetsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("VerifySKUSupportForCreateGoal Error");
    return ReturnCode;
  }
  // A validation run goes through the same checks and mapping as a real one and stops just before
  // the first write to a module. The goals it built in memory are dropped by CreateGoalConfig.
  if (ValidateOnly) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
    return EFI_SUCCESS;
  }
  // The full target count is used so that the reserve module's goal is written too. With DimmsNum
  // it would be left out.
  ReturnCode = ApplyGoalConfigsToDimms (pWork->pDimms, AllTargetsNum, FALSE, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("ApplyGoalConfigsToDimms Error");
    return ReturnCode;
  }
  // Label storage is touched only after the goals were written. A failure here returns an error
  // although the goals are already on the modules. The major version can be the constant 1 because
  // other values were refused above.
  ReturnCode = ClearAndInitializeAllLabelStorageAreas (pWork->pDimms, AllTargetsNum, 1, LabelVersionMinor,
                                                       pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("ClearAndInitializeAllLabelStorageAreas Error");
    return ReturnCode;
  }
  // The warnings are set last, since the writes above set the command status themselves. The
  // reduced-sets flag had to be saved earlier for the same reason.
  if (SetsReduced) {
    SetCmdStatus (pCommandStatus, NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED);
  }
  if (AnyEnabled) {
    SetCmdStatus (pCommandStatus, NVM_WARN_GOAL_SECURITY_ENABLED);
  }
  return EFI_SUCCESS;
}

// Checks the arguments, sets up the working arrays and leaves the work to CreateGoal. Once those
// arrays exist there is a single way out, so the memory is released and the goals built in memory
// are cleared after success, failure and validation alike.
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
  )
{
  EFI_STATUS  ReturnCode;
  GOAL_WORK   *pWork;

  // Each percentage is limited to 100 before the two are added, so the 32-bit sum cannot wrap.
  // Tested by the sum alone, 0xFFFFFFFF and 1 would add up to 0 and pass. A sum below 100 is
  // allowed, and the rest is left for App Direct.
  if (pThis == NULL || pCommandStatus == NULL || VolatilePercent > 100 || ReservedPercent > 100 ||
      VolatilePercent + ReservedPercent > 100)
  {
    ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    return EFI_INVALID_PARAMETER;
  }
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The memory must be zeroed: the list counts, the template count and the volatile totals are
  // added to without being set first.
  pWork = (GOAL_WORK *)AllocateZeroPool (sizeof (GOAL_WORK));
  if (pWork == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = CreateGoal (ValidateOnly, pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, PersistentMemType,
                           VolatilePercent, ReservedPercent, ReserveDimm, LabelVersionMajor, LabelVersionMinor,
                           pMaxPMInterleaveSetsPerDie, pWork, pCommandStatus);
  // Nothing returned to the caller points into the working arrays, so they can go before the
  // cleanup. The goal information in the module list is cleared even after a successful write; the
  // next operation reads the records again.
  ReleasePool (pWork);
  ClearInternalGoalConfigsInfo (GetDimmList ());
  ClearOemPcdCache ();
  return ReturnCode;
}

/// The record of a module among the first Count, or NULL.
static DIMM_GOAL_INFO *
FindGoalInfo (
  IN DIMM_GOAL_INFO  *pInfos,
  IN UINT32          Count,
  IN const DIMM      *pDimm
  )
{
  for (UINT32 Index = 0; Index < Count; Index++) {
    // The handle and the socket must both match for a record to count as the module's own.
    if (pInfos[Index].DimmHandle == pDimm->DeviceHandle && pInfos[Index].SocketId == pDimm->SocketId) {
      return &pInfos[Index];
    }
  }
  return NULL;
}

/// A new record for the module, identity filled.
static DIMM_GOAL_INFO *
NewGoalInfo (
  IN     DIMM            *pDimm,
  IN     DIMM_GOAL_INFO  *pInfos,
  IN OUT UINT32          *pCount
  )
{
  // The count is raised without a range test, so the caller must make sure there is room.
  // FillPreview compares the count with DimmsNum before each call.
  DIMM_GOAL_INFO  *pInfo = &pInfos[(*pCount)++];

  *pInfo = {};
  pInfo->DimmHandle = pDimm->DeviceHandle;
  pInfo->SocketId   = pDimm->SocketId;
  GetDimmUid (pDimm, pInfo->DimmUid, MAX_DIMM_UID_LENGTH);
  return pInfo;
}

/**
  The preview records: one per module, the first part and volatile size
  from the first list, a second part added to the same module's record.
  No module gets two records, so the count stays within the targets.
**/
static VOID
FillPreview (
  IN     const GOAL_WORK  *pWork,
  OUT    DIMM_GOAL_INFO   *pInfos,
  IN OUT UINT32           *pCount
  )
{
  for (UINT32 Index = 0; Index < pWork->AllFirstNum; Index++) {
    DIMM            *pDimm = pWork->AllFirst[Index].pDimm;
    DIMM_GOAL_INFO  *pInfo = FindGoalInfo (pInfos, *pCount, pDimm);
    if (pInfo == NULL) {
      // The caller's array is filled up to the number of counted targets and no further. An entry
      // that would need one more record is skipped, while entries for modules already recorded are
      // still taken in.
      if (*pCount >= pWork->DimmsNum) {
        continue;
      }
      pInfo = NewGoalInfo (pDimm, pInfos, pCount);
    }
    pInfo->VolatileSize     = pWork->AllFirst[Index].VolatileSize;
    pInfo->AppDirectSize[0] = pWork->AllFirst[Index].AppDirectSize;
  }
  // The second list is handled after the first so that a module's first part is already in place.
  // A module with 100 GiB in the first list and 20 GiB in the second ends with sizes 100 and 20.
  for (UINT32 Index = 0; Index < pWork->AllSecondNum; Index++) {
    DIMM            *pDimm = pWork->AllSecond[Index].pDimm;
    DIMM_GOAL_INFO  *pInfo = FindGoalInfo (pInfos, *pCount, pDimm);
    if (pInfo != NULL) {
      pInfo->AppDirectSize[1] = pWork->AllSecond[Index].AppDirectSize;
    } else if (*pCount < pWork->DimmsNum) {
      pInfo                   = NewGoalInfo (pDimm, pInfos, pCount);
      // A module found only in the second list gets that size in slot 0. Its single part is shown
      // as the first one, and slot 1 stays 0.
      pInfo->AppDirectSize[0] = pWork->AllSecond[Index].AppDirectSize;
    }
  }
}

// Runs the same target selection and socket mapping as CreateGoal but writes nothing to the
// modules. It returns the sizes that the mapping yields and replaces the caller's volatile
// percentage with the one that was reached. The namespace, access policy and preference checks of
// the creation are not made here, so a successful preview does not promise that the creation will
// succeed.
static EFI_STATUS
PreviewGoal (
  IN     UINT16          *pDimmIds,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds,
  IN     UINT32          SocketIdsCount,
  IN     UINT8           PersistentMemType,
  IN OUT UINT32          *pVolatilePercent,
  IN     UINT32          ReservedPercent,
  IN     UINT8           ReserveDimm,
  OUT    DIMM_GOAL_INFO  *pConfigGoals,
  OUT    UINT32          *pConfigGoalsCount,
  OUT    UINT32          *pNumOfDimmsTargeted,
  OUT    UINT32          *pMaxPMInterleaveSetsPerDie,
  IN OUT GOAL_WORK       *pWork,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     AnyEnabled   = FALSE;
  BOOLEAN     HasLimit     = FALSE;
  UINT16      MaxSets      = 0;
  DIMM        *pReserveDimm = NULL;
  UINT32      MemoryMode   = 0;

  ReturnCode = ResolveGoalTargets (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount,
                               TargetMask (PersistentMemType, *pVolatilePercent), pWork->pDimms, &pWork->DimmsNum,
                               pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (pNumOfDimmsTargeted != NULL) {
    *pNumOfDimmsTargeted = pWork->DimmsNum;
  }
  ReturnCode = CheckGoalsAndSecurity (FALSE, pWork, &AnyEnabled, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The warning is set early and moves the general status away from "not run". The final step of
  // this function therefore leaves it alone and does not replace it with plain success.
  if (AnyEnabled) {
    SetCmdStatus (pCommandStatus, NVM_WARN_GOAL_SECURITY_ENABLED);
  }
  ReturnCode = PersistentMemoryTypeValidation (PersistentMemType);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (ReserveDimm == RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED) {
    // The chosen module drops out of the counted targets and is not put back, so it gets no
    // preview record. The number of targets was handed to the caller before this and still
    // includes it.
    ReturnCode = SelectReserveDimm (pWork->pDimms, &pWork->DimmsNum, &pReserveDimm);
    if (EFI_ERROR (ReturnCode) || pWork->DimmsNum == 0) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_RESERVE_NEEDS_TWO_DIMMS);
      return EFI_INVALID_PARAMETER;
    }
  } else if (ReserveDimm != 0) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = ReadInterleaveSetLimit (&MaxSets, &HasLimit, pMaxPMInterleaveSetsPerDie);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = MapSockets (PersistentMemType, *pVolatilePercent, ReservedPercent, HasLimit ? &MaxSets : NULL, pWork,
                           pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *pVolatilePercent = (pWork->RequestedVolatile == 0)
                      ? 0 : (UINT32)(((UINT64)*pVolatilePercent * pWork->ActualVolatile) / pWork->RequestedVolatile);

  // The records are written before the memory mode is known. When a later step fails, the caller's
  // array and count can already be filled, so the return code has to be checked first.
  FillPreview (pWork, pConfigGoals, pConfigGoalsCount);

  ReturnCode = AllowedMemoryMode (&MemoryMode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine system memory mode");
    ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }
  // Memory modes 1 and 2 allow a volatile part. In any other mode a single record with a volatile
  // size above 0 makes the request unsupported, while a pure App Direct preview still passes.
  if (MemoryMode != 1 && MemoryMode != 2) {
    for (UINT32 Index = 0; Index < *pConfigGoalsCount; Index++) {
      if (pConfigGoals[Index].VolatileSize != 0) {
        ResetCmdStatus (pCommandStatus, NVM_ERR_MEMORY_MODE_NOT_SUPPORTED);
        return EFI_UNSUPPORTED;
      }
    }
  }
  // Success is set only if no earlier step has left a status, which keeps the security warning and
  // anything the mapping reported.
  if (pCommandStatus->GeneralStatus == NVM_ERR_COMMAND_NOT_RUN) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  }
  return EFI_SUCCESS;
}

// *pVolatilePercent is both input and output, so a caller that wants to repeat its request must
// keep its own copy. The record count is set to 0 once the pointers are checked. pConfigGoals
// needs room for one record per target, as no array size is passed in.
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
  )
{
  EFI_STATUS  ReturnCode;
  GOAL_WORK   *pWork;

  if (pThis == NULL || pCommandStatus == NULL || pVolatilePercent == NULL || pConfigGoals == NULL ||
      pConfigGoalsCount == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }
  *pConfigGoalsCount = 0;
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  pWork = (GOAL_WORK *)AllocateZeroPool (sizeof (GOAL_WORK));
  if (pWork == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = PreviewGoal (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, PersistentMemType, pVolatilePercent,
                            ReservedPercent, ReserveDimm, pConfigGoals, pConfigGoalsCount, pNumOfDimmsTargeted,
                            pMaxPMInterleaveSetsPerDie, pWork, pCommandStatus);
  ReleasePool (pWork);
  return ReturnCode;
}

/**
  Refuses a deletion on a socket where a module's goal could not be read:
  its goal, unseen, would lose the other members of its interleave set.

  @retval EFI_SUCCESS       Every module on the targets' sockets was read.
  @retval EFI_DEVICE_ERROR  One was not; it has NVM_ERR_GET_PCD_FAILED.
**/
static EFI_STATUS
CheckTargetSocketsReadable (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  LIST_ENTRY  *pNode;

  // The whole module list is walked and not just the targets, since an unreadable module that was
  // not targeted may belong to the same interleave set as one that was.
  LIST_FOR_EACH (pNode, GetDimmList ()) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    if (!pDimm->GoalConfigUnreadable) {
      continue;
    }
    for (UINT32 Index = 0; Index < DimmsNum; Index++) {
      if (ppDimms[Index]->SocketId == pDimm->SocketId) {
        SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_GET_PCD_FAILED);
        // The outer loop goes on after a hit, so each unreadable module on these sockets gets its
        // own status. Leaving the inner loop keeps it to one status per module, even with several
        // targets on the socket.
        ReturnCode = EFI_DEVICE_ERROR;
        break;
      }
    }
  }
  return ReturnCode;
}

// Nothing is written until the last call. The goals are read and checked, then removed from the
// in-memory state, and that state is applied to the modules. An error in any earlier step leaves
// the stored goals as they were.
static EFI_STATUS
DeleteGoal (
  IN     UINT16          *pDimmIds,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds,
  IN     UINT32          SocketIdsCount,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum = 0;

  ReturnCode = ResolveGoalTargets (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, GOAL_REQUIRE_DELETE, pDimms,
                               &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // No flag is requested, because deletion gives no warning about enabled security. A state that
  // cannot be configured still stops it.
  ReturnCode = CheckGoalTargetsSecurity (pDimms, DimmsNum, NULL, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // Corrupt data is not restored on this path but reported as invalid. Every other read error, and
  // not just EFI_NO_RESPONSE as in ReadGoalRecords, is reported as a busy device.
  ReturnCode = RetrieveGoalConfigsFromPlatformConfigData (GetDimmList (), FALSE);
  if (EFI_ERROR (ReturnCode)) {
    ResetCmdStatus (pCommandStatus,
                    ReturnCode == EFI_VOLUME_CORRUPTED ? NVM_ERR_CONFIG_DATA_INVALID : NVM_ERR_BUSY_DEVICE);
    return ReturnCode;
  }
  // This must follow the read above, which is what shows whether a module's goal could be
  // obtained. It must come before the removal, which would otherwise work from an incomplete
  // picture of the socket.
  ReturnCode = CheckTargetSocketsReadable (pDimms, DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = VerifyDeletingSupportedRegionConfigs (pDimms, DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The goals are removed in memory first, and the call after it carries the result to the
  // modules. The last argument of ApplyGoalConfigsToDimms is TRUE here and FALSE on creation.
  ReturnCode = DeleteRegionsGoalConfigs (pDimms, DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  return ApplyGoalConfigsToDimms (pDimms, DimmsNum, TRUE, pCommandStatus);
}

EFI_STATUS
EFIAPI
DeleteGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = DeleteGoal (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, pCommandStatus);
  // The goal information is dropped whatever the outcome, so a deletion that failed halfway does
  // not leave a partly changed picture in memory for the next operation.
  ClearInternalGoalConfigsInfo (GetDimmList ());
  return ReturnCode;
}

/// Numbers the distinct region goals of all manageable modules from 1, in list order.
static UINT32
NumberRegionGoals (
  OUT REGION_GOAL  **ppGoals
  )
{
  UINT32      GoalsNum = 0;
  LIST_ENTRY  *pNode;

  // All manageable modules are numbered, not just the requested ones. A goal therefore keeps its
  // index whichever targets the caller asks for.
  LIST_FOR_EACH (pNode, GetDimmList ()) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pDimm)) {
      continue;
    }
    for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum && Slot < MAX_REGION_GOALS_PER_DIMM; Slot++) {
      REGION_GOAL  *pGoal = pDimm->pRegionsGoal[Slot];
      BOOLEAN      Known  = FALSE;
      // Modules of one interleave set share a single REGION_GOAL, so goals are compared by
      // address. If modules A and B both point to goal X and B also has goal Y, X gets number 1
      // and Y number 2.
      for (UINT32 Index = 0; Index < GoalsNum && !Known; Index++) {
        Known = ppGoals[Index] == pGoal;
      }
      if (pGoal != NULL && !Known && GoalsNum < MAX_REGION_GOALS) {
        ppGoals[GoalsNum++] = pGoal;
      }
    }
  }
  return GoalsNum;
}

// Numbers start at 1, so 0 is free to mean that the goal is not in the table. The table's pointers
// must still be valid, which holds until the goal information is cleared.
static UINT8
GoalIndex (
  IN REGION_GOAL        **ppGoals,
  IN UINT32             GoalsNum,
  IN const REGION_GOAL  *pGoal
  )
{
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    if (ppGoals[Index] == pGoal) {
      return (UINT8)(Index + 1);
    }
  }
  return 0;
}

static EFI_STATUS
ReadGoals (
  IN     UINT16          *pDimmIds,
  IN     UINT32          DimmIdsCount,
  IN     UINT16          *pSocketIds,
  IN     UINT32          SocketIdsCount,
  IN     UINT32          ConfigGoalTableSize,
  OUT    DIMM_GOAL_INFO  *pConfigGoals,
  OUT    UINT32          *pConfigGoalsCount,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS   ReturnCode;
  DIMM         *pDimms[MAX_DIMMS];
  UINT32       DimmsNum = 0;
  REGION_GOAL  *pGoals[MAX_REGION_GOALS];
  UINT32       GoalsNum;
  UINT32       Count    = 0;
  UINT32       MemoryMode = 0;

  // The numbering and the loop below read goals from the module structures, so the records must be
  // loaded first. Corrupt data is not restored, just reported.
  ReturnCode = ReadGoalRecords (FALSE, TRUE, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("ERROR: RetrieveGoalConfigsFromPlatformConfigData");
    return ReturnCode;
  }
  GoalsNum   = NumberRegionGoals (pGoals);
  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, GOAL_REQUIRE_APPDIRECT_ONLY,
                                  pDimms, &DimmsNum, pCommandStatus);
  // Finding no usable module is not an error for a query. The caller gets success with the count
  // of 0 that GetGoalConfigs set before. This case has to be tested ahead of the general error
  // test, which would turn it into a failure.
  if (ReturnCode == EFI_NOT_FOUND && pCommandStatus->GeneralStatus == NVM_ERR_NO_USABLE_DIMMS) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
    return EFI_SUCCESS;
  }
  if (EFI_ERROR (ReturnCode) || pCommandStatus->GeneralStatus != NVM_ERR_COMMAND_NOT_RUN) {
    NVDIMM_DBG ("ERROR: VerifyTargetDimms");
    return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM  *pDimm = pDimms[Index];
    // A module without a goal, or with goal status 0, gets no record. The result can therefore be
    // shorter than the list of targets.
    if (!pDimm->RegionsGoalConfig || pDimm->GoalConfigStatus == 0) {
      continue;
    }
    // When the table is full, the function fails instead of returning part of the goals. The
    // caller's count is still 0 at this point, although some records have been written.
    if (Count >= ConfigGoalTableSize) {
      NVDIMM_DBG ("Output table for config goals is to small");
      return EFI_OUT_OF_RESOURCES;
    }
    DIMM_GOAL_INFO  *pInfo = &pConfigGoals[Count++];
    *pInfo = {};
    pInfo->DimmHandle = pDimm->DeviceHandle;
    ReturnCode = GetDimmUid (pDimm, pInfo->DimmUid, MAX_DIMM_UID_LENGTH);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    pInfo->SocketId        = pDimm->SocketId;
    pInfo->VolatileSize    = pDimm->VolatileSizeGoal;
    pInfo->RegionGoalCount = pDimm->RegionsGoalNum;
    // The loop is held to the slots of the output record as well as to the module's own count.
    // RegionGoalCount above is copied as it is and is not reduced to the number of slots filled.
    for (UINT32 Slot = 0; Slot < pDimm->RegionsGoalNum && Slot < MAX_GOALS_PER_DIMM_INFO; Slot++) {
      const REGION_GOAL  *pGoal = pDimm->pRegionsGoal[Slot];
      // A goal without members is skipped because the size below is divided by their number. Its
      // slot stays zero from the initialisation of the record.
      if (pGoal == NULL || pGoal->DimmsNum == 0) {
        continue;
      }
      pInfo->NumberOfInterleavedDimms[Slot] = (UINT8)pGoal->DimmsNum;
      // The goal holds the size of the whole interleave set and the record wants one module's
      // share. A set of 768 GiB over 6 modules gives 128 GiB here.
      pInfo->AppDirectSize[Slot]            = pGoal->Size / pGoal->DimmsNum;
      pInfo->InterleaveSetType[Slot]        = pGoal->InterleaveSetType;
      pInfo->ImcInterleaving[Slot]          = pGoal->ImcInterleaving;
      pInfo->ChannelInterleaving[Slot]      = pGoal->ChannelInterleaving;
      pInfo->AppDirectIndex[Slot]           = GoalIndex (pGoals, GoalsNum, pGoal);
    }
    pInfo->Status = pDimm->GoalConfigStatus;
  }
  // The count is handed over only if the memory mode could be read. Otherwise the caller sees an
  // error and a count of 0.
  ReturnCode = AllowedMemoryMode (&MemoryMode);
  if (!EFI_ERROR (ReturnCode)) {
    *pConfigGoalsCount = Count;
    // Unlike the preview, an unsupported mode does not fail the query. The records and their count
    // are returned with success, and only the command status tells of the mode.
    if (MemoryMode != 1 && MemoryMode != 2) {
      SetCmdStatus (pCommandStatus, NVM_ERR_MEMORY_MODE_NOT_SUPPORTED);
    }
  }
  return ReturnCode;
}

// The count is zeroed as soon as the pointers are checked, so the early returns leave an empty
// result. ReadGoals writes the real count as its last step.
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
  )
{
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  if (pConfigGoalsCount == NULL || pConfigGoals == NULL || pCommandStatus == NULL) {
    NVDIMM_ERR ("Some of required pointers are null");
    return EFI_INVALID_PARAMETER;
  }
  *pConfigGoalsCount = 0;
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  ReturnCode = ReadGoals (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, ConfigGoalTableSize, pConfigGoals,
                          pConfigGoalsCount, pCommandStatus);
  // ReadGoals has copied sizes and index numbers into the caller's table, so no record refers to
  // the goals any more. Clearing them any earlier would leave the goal table used for the
  // numbering with stale pointers.
  ClearInternalGoalConfigsInfo (GetDimmList ());
  return ReturnCode;
}
