/** @file
  Goal requests: checks and the per-socket capacity arithmetic.
**/

#include <common/Utility.h>
#include <core/GoalRequest.h>

#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <shim/DebugLog.h>

//
// Memory mode capability bits.
//
#define MEM_MODE_CAP_MEMORY_MODE  0x02
#define MEM_MODE_CAP_APP_DIRECT   0x04
#define MEM_MODE_CAP_MIXED        0x10

/// Interleave sets per module that leave room for a module's second App Direct part.
#define INTERLEAVE_SETS_PER_MODULE_FOR_SECOND_PART  2

static UINT64
RoundDown (
  IN UINT64  Value,
  IN UINT64  Alignment
  )
{
  return Value - (Value % Alignment);
}

/// Value rounded up to Alignment, saturating instead of wrapping.
static UINT64
RoundUp (
  IN UINT64  Value,
  IN UINT64  Alignment
  )
{
  UINT64  Rest = Value % Alignment;

  if (Rest == 0) {
    return Value;
  }
  if (Value > MAX_UINT64 - (Alignment - Rest)) {
    return RoundDown (MAX_UINT64, Alignment);
  }
  return Value + (Alignment - Rest);
}

static BOOLEAN
AreAlignmentsValid (
  IN const GOAL_ALIGNMENTS  *pAlignments
  )
{
  return pAlignments != NULL && pAlignments->PersistentAlignment != 0 && pAlignments->VolatileAlignment != 0 &&
         pAlignments->AppDirectAlignment != 0;
}

EFI_STATUS
PersistentMemoryTypeValidation (
  IN UINT8  PersistentMemType
  )
{
  if (PersistentMemType == PM_TYPE_APPDIRECT || PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED ||
      PersistentMemType == PM_TYPE_NONE)
  {
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS
CalculateCapacityFromPercent (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  IN  UINT32  Percent,
  OUT UINT64  *pCapacity
  )
{
  UINT64  Sum = 0;

  if (ppDimms == NULL || pCapacity == NULL || Percent > 100) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    if (ppDimms[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    Sum += ppDimms[Index]->RawCapacity;
  }
  // Percent x Sum / 100 without the product overflowing.
  *pCapacity = (Sum / 100) * Percent + ((Sum % 100) * Percent) / 100;
  return EFI_SUCCESS;
}

EFI_STATUS
CalculateAlignedVolatileCapacity (
  IN  UINT64                 DimmCapacity,
  IN  UINT64                 VolatileCapacity,
  IN  const GOAL_ALIGNMENTS  *pAlignments,
  OUT UINT64                 *pVolatileCapacity
  )
{
  UINT64  Ap;
  UINT64  Persistent;

  if (!AreAlignmentsValid (pAlignments) || pVolatileCapacity == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Ap = pAlignments->PersistentAlignment;

  if (VolatileCapacity > 0 && VolatileCapacity < pAlignments->VolatileAlignment) {
    VolatileCapacity = pAlignments->VolatileAlignment;
  }
  if (VolatileCapacity == 0) {
    *pVolatileCapacity = 0;
    return EFI_SUCCESS;
  }
  if (VolatileCapacity >= DimmCapacity) {
    *pVolatileCapacity = DimmCapacity;
    return EFI_SUCCESS;
  }

  Persistent = DimmCapacity - VolatileCapacity;
  if (Persistent % Ap > Ap / 2) {
    Persistent = RoundUp (Persistent, Ap);
  } else {
    Persistent = RoundDown (Persistent, Ap);
  }
  if (Persistent == 0) {
    Persistent = Ap;
  }

  if (Persistent < DimmCapacity) {
    *pVolatileCapacity = DimmCapacity - Persistent;
  } else {
    // Only reached when one alignment exceeds the module; keeps the step's sum.
    *pVolatileCapacity = DimmCapacity - Persistent + Ap;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
SelectReserveDimm (
  IN OUT DIMM    **ppDimms,
  IN OUT UINT32  *pDimmsNum,
  OUT    DIMM    **ppReserveDimm
  )
{
  if (ppDimms == NULL || pDimmsNum == NULL || ppReserveDimm == NULL || *pDimmsNum == 0) {
    return EFI_INVALID_PARAMETER;
  }
  *ppReserveDimm = ppDimms[*pDimmsNum - 1];
  ppDimms[*pDimmsNum - 1] = NULL;
  (*pDimmsNum)--;
  return EFI_SUCCESS;
}

EFI_STATUS
IsConfiguringEntireSocket (
  IN  UINT32   DimmsNum,
  IN  UINT16   SocketId,
  OUT BOOLEAN  *pIsEntireSocket
  )
{
  LIST_ENTRY  *pList = GetDimmList ();
  UINT32      Count  = 0;

  if (pIsEntireSocket == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pList == NULL) {
    return EFI_NOT_READY;
  }
  for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    if (pDimm->SocketId == SocketId && IsDimmManageable (pDimm)) {
      Count++;
    }
  }
  *pIsEntireSocket = (Count == DimmsNum);
  return EFI_SUCCESS;
}

EFI_STATUS
CheckForExistingGoalConfigPerSocket (
  IN DIMM    **ppDimms,
  IN UINT32  DimmsNum
  )
{
  LIST_ENTRY  *pList = GetDimmList ();

  if (ppDimms == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pList == NULL) {
    return EFI_NOT_READY;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    if (ppDimms[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    if (Index > 0 && ppDimms[Index - 1]->SocketId == ppDimms[Index]->SocketId) {
      continue;
    }
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM  *pDimm = DIMM_FROM_NODE (pNode);
      if (pDimm->SocketId == ppDimms[Index]->SocketId && IsDimmManageable (pDimm) && !pDimm->NonFunctional &&
          pDimm->GoalConfigStatus != 0)
      {
        return EFI_ABORTED;
      }
    }
  }
  return EFI_SUCCESS;
}

/// App Direct not interleaved in the NFIT: the first set, when there is one, has one way.
static BOOLEAN
IsDimmAppDirectNotInterleaved (
  IN DIMM  *pDimm
  )
{
  // An empty first slot is no set at all, whatever the count says.
  return pDimm->VolatileCapacity == 0 && pDimm->NfitISetsNum > 0 && pDimm->pNfitISets[0] != NULL &&
         pDimm->pNfitISets[0]->ChannelWays == 1;
}

EFI_STATUS
VerifyCreatingSupportedRegionConfigs (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     UINT8           PersistentMemType,
  IN     UINT32          VolatilePercent,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY  *pList = GetDimmList ();
  BOOLEAN     Waive12Or15;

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
  Waive12Or15 = (PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED && VolatilePercent == 0);

  for (UINT16 Socket = 0; Socket < MAX_GOAL_SOCKETS; Socket++) {
    UINT32  Total = 0, Configured = 0, Unconfigured = 0;
    UINT32  AdNotInterleaved = 0, MemoryModeOnly = 0;
    UINT32  TargetConfigured = 0, TargetUnconfigured = 0, Targets;

    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM  *pDimm = DIMM_FROM_NODE (pNode);
      if (pDimm->SocketId != Socket || !IsDimmManageable (pDimm) || pDimm->NonFunctional ||
          (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0 ||
          (!Waive12Or15 && IsDimmConfigStatus12Or15 (pDimm)))
      {
        continue;
      }
      Total++;
      if (pDimm->Configured) {
        Configured++;
      } else {
        Unconfigured++;
      }
      if (!IsDimmInList (ppDimms, DimmsNum, pDimm)) {
        if (IsDimmAppDirectNotInterleaved (pDimm)) {
          AdNotInterleaved++;
        }
        if (pDimm->VolatileCapacity != 0 && pDimm->NfitISetsNum == 0) {
          MemoryModeOnly++;
        }
      }
    }
    for (UINT32 Index = 0; Index < DimmsNum; Index++) {
      DIMM  *pDimm = ppDimms[Index];
      if (pDimm->SocketId != Socket || !IsDimmManageable (pDimm) || pDimm->NonFunctional ||
          (!Waive12Or15 && IsDimmConfigStatus12Or15 (pDimm)))
      {
        continue;
      }
      if (pDimm->Configured) {
        TargetConfigured++;
      } else {
        TargetUnconfigured++;
      }
    }
    Targets = TargetConfigured + TargetUnconfigured;

    if (TargetConfigured == 0 && (TargetUnconfigured == 0 || TargetUnconfigured == Unconfigured)) {
      continue;
    }
    if (TargetConfigured == Configured && TargetUnconfigured == Unconfigured) {
      continue;
    }
    if (VolatilePercent == 100 && MemoryModeOnly + Targets == Total) {
      continue;
    }
    if (VolatilePercent == 0 &&
        (PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED || (PersistentMemType == PM_TYPE_APPDIRECT && Targets == 1)) &&
        AdNotInterleaved + Targets == Total)
    {
      continue;
    }
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_DIMM_SELECTION);
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
VerifyPlatformSupport (
  IN     UINT64          VolatileCapacity,
  IN     UINT8           PersistentMemType,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     ConfigChangeSupported = FALSE;
  UINT8       Capabilities          = 0;
  BOOLEAN     WantsAppDirect;

  if (pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = CheckIfBiosSupportsConfigChange (&ConfigChangeSupported);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("CheckIfBiosSupportsConfigChange(&ConfigChangeSupported)", ReturnCode);
    return ReturnCode;
  }
  if (!ConfigChangeSupported) {
    SetCmdStatus (pCommandStatus, NVM_ERR_CONFIG_CHANGE_NOT_SUPPORTED);
    return EFI_UNSUPPORTED;
  }
  ReturnCode = CheckMemModeCapabilities (&Capabilities);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("CheckMemModeCapabilities(&Capabilities)", ReturnCode);
    return ReturnCode;
  }
  WantsAppDirect = (PersistentMemType == PM_TYPE_APPDIRECT || PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED);
  if (VolatileCapacity > 0 && (Capabilities & MEM_MODE_CAP_MEMORY_MODE) == 0) {
    SetCmdStatus (pCommandStatus, NVM_ERR_MEMORY_MODE_NOT_SUPPORTED);
    return EFI_UNSUPPORTED;
  }
  if (WantsAppDirect && (Capabilities & MEM_MODE_CAP_APP_DIRECT) == 0) {
    SetCmdStatus (pCommandStatus, NVM_ERR_APPDIRECT_NOT_SUPPORTED);
    return EFI_UNSUPPORTED;
  }
  if (VolatileCapacity > 0 && WantsAppDirect && (Capabilities & MEM_MODE_CAP_MIXED) == 0) {
    SetCmdStatus (pCommandStatus, NVM_ERR_MIXED_MODE_NOT_SUPPORTED);
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

/// Drops the entries left with neither App Direct nor volatile size, keeping order.
static VOID
CompactEntries (
  IN OUT REGION_GOAL_PER_DIMM  *pEntries,
  IN OUT UINT32                *pEntriesNum
  )
{
  UINT32  Kept = 0;

  for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
    if (pEntries[Index].AppDirectSize != 0 || pEntries[Index].VolatileSize != 0) {
      pEntries[Kept++] = pEntries[Index];
    }
  }
  *pEntriesNum = Kept;
}

EFI_STATUS
ReduceAppDirectCapacityPerReservedCapacity (
  IN OUT UINT64                *pReservedCapacity,
  IN OUT REGION_GOAL_PER_DIMM  *pEntries,
  IN OUT UINT32                *pEntriesNum,
  IN     UINT64                AppDirectAlignment
  )
{
  UINT64   Reserved;
  UINT64   Sum        = 0;
  BOOLEAN  AnyVolatile = FALSE;
  UINT32   Passes;

  if (pReservedCapacity == NULL || pEntries == NULL || pEntriesNum == NULL || AppDirectAlignment == 0) {
    return EFI_INVALID_PARAMETER;
  }
  Reserved = *pReservedCapacity;
  if (Reserved == 0) {
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
    Sum += pEntries[Index].AppDirectSize;
    AnyVolatile = AnyVolatile || pEntries[Index].VolatileSize != 0;
  }
  if (Reserved >= Sum) {
    // Whatever is left over is for the caller to take elsewhere.
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      pEntries[Index].AppDirectSize = 0;
    }
    *pReservedCapacity = Reserved - Sum;
    if (!AnyVolatile) {
      *pEntriesNum = 0;
    }
    return EFI_SUCCESS;
  }

  // Only the entries that still hold App Direct share the amount: an entry
  // of volatile size alone has nothing to give, and counting it would leave
  // a reserve that the App Direct covers untaken.
  Passes = *pEntriesNum;
  for (UINT32 Pass = 0; Pass < Passes && Reserved > 0 && *pEntriesNum > 0; Pass++) {
    UINT32  Holders = 0;
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      Holders += (pEntries[Index].AppDirectSize != 0) ? 1 : 0;
    }
    if (Holders == 0) {
      break;
    }
    UINT64  Share = RoundUp ((Reserved + Holders - 1) / Holders, AppDirectAlignment);
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      UINT64  Taken = pEntries[Index].AppDirectSize < Share ? pEntries[Index].AppDirectSize : Share;
      pEntries[Index].AppDirectSize -= Taken;
      Reserved = Reserved > Taken ? Reserved - Taken : 0;
    }
    CompactEntries (pEntries, pEntriesNum);
  }
  *pReservedCapacity = Reserved;
  if (Reserved > 0) {
    NVDIMM_DBG ("Unable to correctly map reserved capacity");
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
ReduceVolatileCapacityPerReservedCapacity (
  IN OUT UINT64                *pReservedCapacity,
  IN OUT REGION_GOAL_PER_DIMM  *pEntries,
  IN OUT UINT32                *pEntriesNum,
  IN     UINT64                VolatileAlignment
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  UINT64      Reserved;
  UINT64      Sum = 0;
  UINT32      Passes;

  if (pReservedCapacity == NULL || pEntries == NULL || pEntriesNum == NULL || VolatileAlignment == 0) {
    return EFI_INVALID_PARAMETER;
  }
  Reserved = *pReservedCapacity;
  for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
    if (pEntries[Index].AppDirectSize != 0) {
      NVDIMM_DBG ("Cannot reduce volatile capacity while region capacity exists");
      ReturnCode = EFI_ABORTED;
    }
    Sum += pEntries[Index].VolatileSize;
  }
  if (Reserved >= Sum) {
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      pEntries[Index].VolatileSize = 0;
    }
    *pReservedCapacity = Reserved - Sum;
    *pEntriesNum       = 0;
    return ReturnCode;
  }

  Passes = *pEntriesNum;
  for (UINT32 Pass = 0; Pass < Passes && Reserved > 0; Pass++) {
    UINT64  Largest = 0, Next = 0, Step;
    UINT32  AtLargest = 0;

    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      if (pEntries[Index].VolatileSize > Largest) {
        Largest = pEntries[Index].VolatileSize;
      }
    }
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      UINT64  Size = pEntries[Index].VolatileSize;
      if (Size == Largest) {
        AtLargest++;
      } else if (Size > Next) {
        Next = Size;
      }
    }
    if (Largest == 0 || AtLargest == 0) {
      break;
    }
    Step = RoundUp ((Reserved + AtLargest - 1) / AtLargest, VolatileAlignment);
    if (Step > Largest - Next) {
      Step = Largest - Next;
    }
    for (UINT32 Index = 0; Index < *pEntriesNum; Index++) {
      if (pEntries[Index].VolatileSize == Largest) {
        UINT64  Taken = Step < pEntries[Index].VolatileSize ? Step : pEntries[Index].VolatileSize;
        pEntries[Index].VolatileSize -= Taken;
        Reserved = Reserved > Taken ? Reserved - Taken : 0;
      }
    }
  }
  *pReservedCapacity = Reserved;
  if (Reserved > 0) {
    NVDIMM_DBG ("Unable to correctly map reserved capacity");
    return EFI_DEVICE_ERROR;
  }
  return ReturnCode;
}

static VOID
FillEntries (
  IN  DIMM                  **ppDimms,
  IN  UINT32                DimmsNum,
  IN  UINT64                AppDirectSize,
  IN  BOOLEAN               WholeVolatile,
  IN  UINT64                VolatileSize,
  OUT REGION_GOAL_PER_DIMM  *pList,
  OUT UINT32                *pListNum
  )
{
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    pList[Index].pDimm         = ppDimms[Index];
    pList[Index].AppDirectSize = AppDirectSize;
    pList[Index].VolatileSize  = WholeVolatile ? ppDimms[Index]->RawCapacity : VolatileSize;
  }
  *pListNum = DimmsNum;
}

/// The arguments of a socket's mapping are usable.
static BOOLEAN
IsMapRequestValid (
  IN DIMM                       **ppDimms,
  IN UINT32                     DimmsNum,
  IN const GOAL_SOCKET_REQUEST  *pRequest,
  IN const GOAL_ALIGNMENTS      *pAlignments,
  IN const GOAL_SOCKET_MAPPING  *pMapping,
  IN const COMMAND_STATUS       *pCommandStatus
  )
{
  if (ppDimms == NULL || pRequest == NULL || pMapping == NULL || pMapping->pFirstList == NULL ||
      pMapping->pSecondList == NULL || pMapping->pTemplates == NULL || pCommandStatus == NULL ||
      !AreAlignmentsValid (pAlignments) || DimmsNum == 0 || DimmsNum > MAX_GOAL_DIMMS ||
      pMapping->FirstListNum < DimmsNum || pMapping->SecondListNum < DimmsNum ||
      pMapping->TemplatesNum > MAX_GOAL_TEMPLATES || pRequest->ReservedPercent > 100 ||
      PersistentMemoryTypeValidation (pRequest->PersistentMemType) != EFI_SUCCESS)
  {
    return FALSE;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    if (ppDimms[Index] == NULL) {
      return FALSE;
    }
  }
  return TRUE;
}

/**
  Lowers the per-module volatile size when it leaves the smallest module no
  room for persistent memory: the smallest module then keeps one
  persistent alignment.

  @retval EFI_SUCCESS  *pVolatile fits.
  @retval EFI_ABORTED  The smallest module is below one persistent alignment (NVM_ERR_COMMAND_FAILED).
  @retval others       The aligned volatile size could not be had.
**/
static EFI_STATUS
LeavePersistentRoom (
  IN     UINT64                 Smallest,
  IN     const GOAL_ALIGNMENTS  *pAlignments,
  IN OUT UINT64                 *pVolatile,
  IN OUT COMMAND_STATUS         *pCommandStatus
  )
{
  if (*pVolatile < RoundDown (Smallest, pAlignments->VolatileAlignment)) {
    return EFI_SUCCESS;
  }
  if (Smallest < pAlignments->PersistentAlignment) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return EFI_ABORTED;
  }
  return CalculateAlignedVolatileCapacity (Smallest, Smallest - pAlignments->PersistentAlignment, pAlignments,
                                           pVolatile);
}

/**
  The App Direct parts of each module beside the volatile size Volatile:
  not interleaved, the whole free part of as many modules as the die's
  limit allows; interleaved, the part every module has in the first list
  and the rest in the second, as far as the limits allow. A module left
  out by a limit gets NVM_INTERLEAVE_SET_LIMIT_DROPPED.

  @param[out] pFirstNum       Entries of the first list.
  @param[out] pSecondNum      Entries of the second list.
  @param[out] pWithAppDirect  Modules given App Direct when not interleaved.

  @retval EFI_SUCCESS            Listed.
  @retval EFI_INVALID_PARAMETER  A module has no App Direct room (NVM_ERR_NO_VALID_MAPPING).
**/
static EFI_STATUS
ListAppDirectParts (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     UINT64                     Volatile,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     UINT64                     AppDirectAlignment,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  OUT    UINT32                     *pFirstNum,
  OUT    UINT32                     *pSecondNum,
  OUT    UINT32                     *pWithAppDirect,
  IN OUT COMMAND_STATUS             *pCommandStatus
  )
{
  const UINT16          *pMaxSets = pRequest->pMaxPMInterleaveSets;
  UINT32                Limit     = (pMaxSets != NULL) ? MAX_PM_INTERLEAVE_SETS_PER_DIE (*pMaxSets) : 0;
  REGION_GOAL_PER_DIMM  *pFirst   = pMapping->pFirstList;
  REGION_GOAL_PER_DIMM  *pSecond  = pMapping->pSecondList;
  UINT64                Common    = MAX_UINT64;

  *pFirstNum      = 0;
  *pSecondNum     = 0;
  *pWithAppDirect = 0;
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    UINT64  Free = RoundDown (ppDimms[Index]->RawCapacity - Volatile, AppDirectAlignment);
    if (Free < Common) {
      Common = Free;
    }
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    DIMM    *pDimm = ppDimms[Index];
    UINT64  Free   = RoundDown (pDimm->RawCapacity - Volatile, AppDirectAlignment);

    if (Free == 0) {
      SetCmdStatus (pCommandStatus, NVM_ERR_NO_VALID_MAPPING);
      return EFI_INVALID_PARAMETER;
    }
    pFirst[*pFirstNum].pDimm        = pDimm;
    pFirst[*pFirstNum].VolatileSize = Volatile;
    if (pRequest->PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED) {
      if (pMaxSets == NULL || *pWithAppDirect < Limit) {
        pFirst[*pFirstNum].AppDirectSize = Free;
        (*pWithAppDirect)++;
      } else {
        pFirst[*pFirstNum].AppDirectSize = 0;
        SetDimmObjStatus (pCommandStatus, pDimm, NVM_INTERLEAVE_SET_LIMIT_DROPPED);
      }
    } else {
      pFirst[*pFirstNum].AppDirectSize = Common;
      if (Free > Common) {
        if (pMaxSets == NULL) {
          pSecond[(*pSecondNum)++] = { pDimm, Free - Common, 0 };
        } else if (MAX_PM_INTERLEAVE_SETS_PER_MODULE (*pMaxSets) == INTERLEAVE_SETS_PER_MODULE_FOR_SECOND_PART) {
          if (*pSecondNum + 1 < Limit) {
            pSecond[(*pSecondNum)++] = { pDimm, Free - Common, 0 };
          } else {
            SetDimmObjStatus (pCommandStatus, pDimm, NVM_INTERLEAVE_SET_LIMIT_DROPPED);
          }
        }
      }
    }
    (*pFirstNum)++;
  }
  return EFI_SUCCESS;
}

/**
  Takes the reserved percent of the modules' raw capacity from the App
  Direct parts, the second list first. Without volatile memory what each
  module cannot use anyway counts towards it.

  @retval EFI_SUCCESS  Taken.
  @retval others       It could not be taken (NVM_ERR_COMMAND_FAILED).
**/
static EFI_STATUS
TakeReservedCapacity (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     UINT64                     Sum,
  IN     UINT32                     WithAppDirect,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     UINT64                     AppDirectAlignment,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  IN OUT UINT32                     *pFirstNum,
  IN OUT UINT32                     *pSecondNum,
  IN OUT COMMAND_STATUS             *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Reserved;
  UINT64      ReservedBase = 0;

  // The reserve is a share of the modules that hold App Direct.
  if (pRequest->PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED && pRequest->pMaxPMInterleaveSets != NULL) {
    for (UINT32 Index = 0; Index < WithAppDirect; Index++) {
      ReservedBase += ppDimms[Index]->RawCapacity;
    }
  } else {
    ReservedBase = Sum;
  }
  Reserved = (ReservedBase / 100) * pRequest->ReservedPercent +
             ((ReservedBase % 100) * pRequest->ReservedPercent) / 100;
  if (pRequest->VolatileCapacity == 0) {
    for (UINT32 Index = 0; Index < DimmsNum; Index++) {
      UINT64  Unusable = ppDimms[Index]->RawCapacity % AppDirectAlignment;
      Reserved = Reserved > Unusable ? Reserved - Unusable : 0;
    }
  }
  if (Reserved == 0) {
    return EFI_SUCCESS;
  }
  ReturnCode = ReduceAppDirectCapacityPerReservedCapacity (&Reserved, pMapping->pSecondList, pSecondNum,
                                                           AppDirectAlignment);
  if (!EFI_ERROR (ReturnCode) && Reserved != 0) {
    ReturnCode = ReduceAppDirectCapacityPerReservedCapacity (&Reserved, pMapping->pFirstList, pFirstNum,
                                                             AppDirectAlignment);
  }
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
  }
  return ReturnCode;
}

/**
  The templates of the goals that the lists make; a first list that the
  reserve emptied is refilled with entries of no App Direct (one alignment
  each without volatile memory).
**/
static VOID
SetAppDirectTemplates (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     UINT64                     Sum,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     UINT64                     AppDirectAlignment,
  IN     UINT32                     SecondNum,
  IN OUT UINT32                     *pFirstNum,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping
  )
{
  REGION_GOAL_TEMPLATE  *pTemplates = pMapping->pTemplates;

  if (pRequest->VolatileCapacity == 0 && Sum > 0 && *pFirstNum == 0) {
    FillEntries (ppDimms, DimmsNum, AppDirectAlignment, FALSE, 0, pMapping->pFirstList, pFirstNum);
  }
  if (*pFirstNum == 0) {
    FillEntries (ppDimms, DimmsNum, 0, FALSE, 0, pMapping->pFirstList, pFirstNum);
  } else if (pRequest->PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED) {
    pTemplates[0]          = { 0, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0 };
    pMapping->TemplatesNum = (pMapping->TemplatesNum > 1) ? pMapping->TemplatesNum : 1;
  } else {
    pTemplates[0] = { 0, PM_TYPE_APPDIRECT, 0 };
    if (SecondNum > 0) {
      pTemplates[1]          = { 0, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 1 };
      pMapping->TemplatesNum = 2;
    } else if (pMapping->TemplatesNum < 1) {
      pMapping->TemplatesNum = 1;
    }
  }
}

/// The App Direct mapping of a type 1 or 2 request beside Volatile per module; the counts are set only on success.
static EFI_STATUS
MapAppDirectParts (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     UINT64                     Sum,
  IN     UINT64                     Volatile,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     UINT64                     AppDirectAlignment,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  IN OUT COMMAND_STATUS             *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      FirstNum;
  UINT32      SecondNum;
  UINT32      WithAppDirect;

  ReturnCode = ListAppDirectParts (ppDimms, DimmsNum, Volatile, pRequest, AppDirectAlignment, pMapping, &FirstNum,
                                   &SecondNum, &WithAppDirect, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = TakeReservedCapacity (ppDimms, DimmsNum, Sum, WithAppDirect, pRequest, AppDirectAlignment, pMapping,
                                     &FirstNum, &SecondNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  SetAppDirectTemplates (ppDimms, DimmsNum, Sum, pRequest, AppDirectAlignment, SecondNum, &FirstNum, pMapping);
  pMapping->FirstListNum  = FirstNum;
  pMapping->SecondListNum = SecondNum;
  return EFI_SUCCESS;
}

/**
  A request with volatile memory needs memory mode: where the platform
  allows it the DDR pairing check marks the modules it cannot use, else
  the volatile part is unusable (NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE).
  Receives the volatile bytes mapped (0 without volatile memory).
**/
static EFI_STATUS
CheckMemoryModeUse (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     GOAL_DDR_PAIRING_CHECK     pDdrPairingCheck OPTIONAL,
  IN     UINT64                     Mapped,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  IN OUT COMMAND_STATUS             *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  if (pRequest->VolatileCapacity > 0) {
    if (gPlatformTables.IsMemoryModeAllowed) {
      if (pDdrPairingCheck != NULL) {
        ReturnCode = pDdrPairingCheck (ppDimms, DimmsNum, pCommandStatus);
        if (EFI_ERROR (ReturnCode)) {
          NVDIMM_DBG ("SetObjStatusForPMemNotPairedWithDdr failed.");
          return ReturnCode;
        }
      }
    } else {
      SetCmdStatus (pCommandStatus, NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE);
    }
  } else {
    Mapped = 0;
  }
  pMapping->VolatileSizeActual = Mapped;
  return EFI_SUCCESS;
}

EFI_STATUS
MapRequestToActualRegionGoalTemplates (
  IN     DIMM                       **ppDimms,
  IN     UINT32                     DimmsNum,
  IN     const GOAL_SOCKET_REQUEST  *pRequest,
  IN     const GOAL_ALIGNMENTS      *pAlignments,
  IN     GOAL_DDR_PAIRING_CHECK     pDdrPairingCheck OPTIONAL,
  IN OUT GOAL_SOCKET_MAPPING        *pMapping,
  IN OUT COMMAND_STATUS             *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Sum      = 0;
  UINT64      Smallest = MAX_UINT64;
  UINT64      Volatile = 0;
  UINT64      Mapped;

  if (!IsMapRequestValid (ppDimms, DimmsNum, pRequest, pAlignments, pMapping, pCommandStatus)) {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    Sum += ppDimms[Index]->RawCapacity;
    if (ppDimms[Index]->RawCapacity < Smallest) {
      Smallest = ppDimms[Index]->RawCapacity;
    }
  }
  pMapping->FirstListNum  = 0;
  pMapping->SecondListNum = 0;

  if (pRequest->VolatileCapacity >= Sum) {
    // All of it volatile.
    FillEntries (ppDimms, DimmsNum, 0, TRUE, 0, pMapping->pFirstList, &pMapping->FirstListNum);
    Mapped = Sum;
  } else {
    ReturnCode = CalculateAlignedVolatileCapacity (Smallest, pRequest->VolatileCapacity / DimmsNum, pAlignments,
                                                   &Volatile);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (pRequest->VolatileCapacity > 0 && pRequest->PersistentMemType == PM_TYPE_NONE) {
      FillEntries (ppDimms, DimmsNum, 0, FALSE, Volatile, pMapping->pFirstList, &pMapping->FirstListNum);
      Mapped = DimmsNum * Volatile;
    } else {
      ReturnCode = LeavePersistentRoom (Smallest, pAlignments, &Volatile, pCommandStatus);
      if (EFI_ERROR (ReturnCode)) {
        return ReturnCode;
      }
      if (pRequest->PersistentMemType == PM_TYPE_NONE) {
        FillEntries (ppDimms, DimmsNum, 0, FALSE, 0, pMapping->pFirstList, &pMapping->FirstListNum);
        Mapped = 0;
      } else {
        ReturnCode = MapAppDirectParts (ppDimms, DimmsNum, Sum, Volatile, pRequest, pAlignments->AppDirectAlignment,
                                        pMapping, pCommandStatus);
        if (EFI_ERROR (ReturnCode)) {
          return ReturnCode;
        }
        Mapped = DimmsNum * Volatile;
      }
    }
  }
  return CheckMemoryModeUse (ppDimms, DimmsNum, pRequest, pDdrPairingCheck, Mapped, pMapping, pCommandStatus);
}
