/** @file
  Goal requests against the platform's limits: interleave settings, the
  near to far memory ratio and the socket's mapped-memory limit.
**/

#include <core/GoalRequest.h>

#include <Library/MemoryAllocationLib.h>
#include <common/PlatformIds.h>
#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/MemoryCapacities.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <shim/DebugLog.h>

/// The platform's App Direct formats, released by FreeFormats.
typedef struct {
  UINT32  *pChannel;
  UINT32  *pImc;
  UINT32  *pRecommended;
  UINT32  Length;
} SUPPORTED_FORMATS;

static EFI_STATUS
GetFormats (
  OUT SUPPORTED_FORMATS  *pFormats
  )
{
  EFI_STATUS  ReturnCode;

  ZeroBytes (pFormats, sizeof (*pFormats));
  ReturnCode = RetrieveSupportediMcAndChannelInterleaveSizes (&pFormats->pChannel, &pFormats->pImc,
                 &pFormats->pRecommended, NULL, &pFormats->Length, NULL, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Unable to retrieve supported iMc & Channel Interleave sizes from PCAT");
  }
  return ReturnCode;
}

static VOID
FreeFormats (
  IN OUT SUPPORTED_FORMATS  *pFormats
  )
{
  ReleasePool (pFormats->pChannel);
  ReleasePool (pFormats->pImc);
  ReleasePool (pFormats->pRecommended);
  ZeroBytes (pFormats, sizeof (*pFormats));
}

static BOOLEAN
IsPcatRevision1Or2 (
  VOID
  )
{
  UINT8  Revision = ParsedPcatRevision (gPlatformTables.pParsedPcat);
  return Revision == 1 || Revision == 2;
}

/// Value x Factor, saturating.
static UINT64
MultiplySaturating (
  IN UINT64  Value,
  IN UINT64  Factor
  )
{
  if (Factor != 0 && Value > MAX_UINT64 / Factor) {
    return MAX_UINT64;
  }
  return Value * Factor;
}

EFI_STATUS
AppDirectSettingsValidation (
  IN const DRIVER_PREFERENCES  *pDriverPreferences
  )
{
  SUPPORTED_FORMATS  Formats;
  EFI_STATUS         ReturnCode;
  BOOLEAN            ImcFound     = FALSE;
  BOOLEAN            ChannelFound = FALSE;

  if (pDriverPreferences == NULL || pDriverPreferences->PreferencesLoaded > 1 ||
      ((pDriverPreferences->ImcInterleaving == 0) != (pDriverPreferences->ChannelInterleaving == 0)))
  {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = GetFormats (&Formats);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  for (UINT32 Index = 0; Index < Formats.Length; Index++) {
    ImcFound     = ImcFound || (Formats.pImc[Index] & pDriverPreferences->ImcInterleaving) != 0;
    ChannelFound = ChannelFound || (Formats.pChannel[Index] & pDriverPreferences->ChannelInterleaving) != 0;
  }
  FreeFormats (&Formats);
  if ((pDriverPreferences->ImcInterleaving != 0 && !ImcFound) ||
      (pDriverPreferences->ChannelInterleaving != 0 && !ChannelFound))
  {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
AppDirectSettingsConflict (
  IN     const DRIVER_PREFERENCES  *pDriverPreferences,
  OUT    BOOLEAN                   *pConflict,
  IN OUT COMMAND_STATUS            *pCommandStatus
  )
{
  SUPPORTED_FORMATS  Formats;
  EFI_STATUS         ReturnCode;
  LIST_ENTRY         *pList = GetDimmList ();
  UINT32             WantedImc;
  UINT32             WantedChannel;
  BOOLEAN            Settled = TRUE;

  if (pDriverPreferences == NULL || pConflict == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pConflict = FALSE;
  ReturnCode = GetFormats (&Formats);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  WantedImc     = pDriverPreferences->ImcInterleaving;
  WantedChannel = pDriverPreferences->ChannelInterleaving;
  if (WantedImc == 0 && WantedChannel == 0) {
    Settled = FALSE;
    for (UINT32 Index = 0; Index < Formats.Length && !Settled; Index++) {
      if (Formats.pRecommended == NULL || Formats.pRecommended[Index] != 0) {
        WantedImc     = Formats.pImc[Index];
        WantedChannel = Formats.pChannel[Index];
        Settled       = TRUE;
      }
    }
  }
  FreeFormats (&Formats);
  // No recommended format: nothing to compare the current sets with.
  if (!Settled || pList == NULL) {
    return EFI_SUCCESS;
  }
  for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
    DIMM    *pDimm = DIMM_FROM_NODE (pNode);
    UINT32  Sets   = pDimm->PcdISetsNum < MAX_DIMM_REGIONS_PER_DIMM ? pDimm->PcdISetsNum : MAX_DIMM_REGIONS_PER_DIMM;

    if (!IsDimmManageable (pDimm) || !pDimm->Configured) {
      continue;
    }
    for (UINT32 Set = 0; Set < Sets; Set++) {
      INTERLEAVE_SET  *pIS = pDimm->pPcdISets[Set];
      if (pIS == NULL || pIS->ChannelWays == 0) {
        continue;
      }
      if (pIS->ImcInterleaveSize != WantedImc || pIS->ChannelInterleaveSize != WantedChannel) {
        *pConflict = TRUE;
        SetCmdStatus (pCommandStatus, NVM_ERR_APPDIRECT_IN_SYSTEM);
        return EFI_SUCCESS;
      }
      break;
    }
  }
  return EFI_SUCCESS;
}

NVM_STATUS
GetNmFmRatioStatus (
  IN UINT64  FarMemory,
  IN UINT64  NearMemory,
  IN UINT16  SubsystemDeviceId
  )
{
  if (FarMemory < NearMemory) {
    return NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT;
  }
  if (SubsystemDeviceId == SUBSYSTEM_DEVICE_ID_GEN1 || SubsystemDeviceId == SUBSYSTEM_DEVICE_ID_GEN2) {
    if (FarMemory > MultiplySaturating (NearMemory, 16)) {
      return NVM_WARN_NM_FM_RATIO_HIGH;
    }
    // A threshold past 64 bits is above every far size; converting it would be undefined.
    const double  Low = (double)NearMemory * 3.6;
    if (Low >= 18446744073709551616.0 || FarMemory < (UINT64)Low) {
      return NVM_WARN_NM_FM_RATIO_LOW;
    }
    return NVM_SUCCESS;
  }
  if (FarMemory > MultiplySaturating (NearMemory, 8)) {
    return NVM_WARN_NM_FM_RATIO_HIGH_NEWER;
  }
  if (FarMemory < MultiplySaturating (NearMemory, 2)) {
    return NVM_WARN_NM_FM_RATIO_LOW_NEWER;
  }
  return NVM_SUCCESS;
}

static BOOLEAN
IsEntryOfSocket (
  IN const REGION_GOAL_PER_DIMM  *pEntry,
  IN UINT16                      SocketId
  )
{
  return pEntry->pDimm != NULL && (SocketId == SOCKET_ID_ALL || pEntry->pDimm->SocketId == SocketId);
}

EFI_STATUS
CalculateFarMemoryCapacity (
  IN     UINT16                      SocketId,
  IN     const REGION_GOAL_PER_DIMM  *pEntries,
  IN     UINT32                      EntriesNum,
  IN     UINT64                      VolatileAlignment,
  OUT    UINT64                      *pFarMemory,
  IN OUT COMMAND_STATUS              *pCommandStatus
  )
{
  LIST_ENTRY  *pList = GetDimmList ();
  UINT64      Far    = 0;
  UINT64      Extra  = 0;
  UINT32      SocketEntries = 0;
  UINT32      Listed = 0;
  UINT32      MemoryModeOnly = 0;

  if (pEntries == NULL || pFarMemory == NULL || pCommandStatus == NULL || VolatileAlignment == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (pList == NULL) {
    return EFI_NOT_READY;
  }
  for (UINT32 Index = 0; Index < EntriesNum; Index++) {
    if (IsEntryOfSocket (&pEntries[Index], SocketId)) {
      Far += pEntries[Index].VolatileSize - (pEntries[Index].VolatileSize % VolatileAlignment);
      SocketEntries++;
    }
  }
  if (Far != 0) {
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM     *pDimm = DIMM_FROM_NODE (pNode);
      BOOLEAN  InRequest = FALSE;

      if ((SocketId != SOCKET_ID_ALL && pDimm->SocketId != SocketId) || !IsDimmManageable (pDimm) ||
          pDimm->NonFunctional || IsDimmConfigStatus12Or15 (pDimm))
      {
        continue;
      }
      Listed++;
      for (UINT32 Index = 0; Index < EntriesNum && !InRequest; Index++) {
        InRequest = pEntries[Index].pDimm != NULL && pEntries[Index].pDimm->SocketId == pDimm->SocketId &&
                    pEntries[Index].pDimm->DeviceHandle == pDimm->DeviceHandle;
      }
      if (!InRequest && pDimm->VolatileCapacity != 0 && pDimm->NfitISetsNum == 0) {
        MemoryModeOnly++;
        Extra += pDimm->VolatileCapacity - (pDimm->VolatileCapacity % VolatileAlignment);
      }
    }
    if (Listed != SocketEntries && SocketEntries + MemoryModeOnly == Listed) {
      Far += Extra;
    }
  }
  *pFarMemory = Far;
  return EFI_SUCCESS;
}

EFI_STATUS
CheckNmFmLimits (
  IN     UINT16                      SocketId,
  IN     const REGION_GOAL_PER_DIMM  *pEntries,
  IN     UINT32                      EntriesNum,
  IN     UINT64                      VolatileAlignment,
  IN OUT COMMAND_STATUS              *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Far  = 0;
  UINT64      Near = 0;
  UINT32      Mode = 0;
  UINT16      SubsystemDeviceId = 0;
  NVM_STATUS  Ratio;

  if (pEntries == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = CalculateFarMemoryCapacity (SocketId, pEntries, EntriesNum, VolatileAlignment, &Far, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Could not calculate far memory capacity.");
    goto Finish;
  }
  if (Far == 0) {
    return EFI_SUCCESS;
  }
  ReturnCode = AllowedMemoryMode (&Mode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("AllowedMemoryMode(&Mode)", ReturnCode);
    goto Finish;
  }
  ReturnCode = GetTotalUsableDDRCacheSize (SocketId, Mode, &Near);
  if (EFI_ERROR (ReturnCode)) {
    if (IsPcatRevision1Or2 ()) {
      SetCmdStatus (pCommandStatus, NVM_WARN_PMTT_TABLE_NOT_FOUND);
      return EFI_SUCCESS;
    }
    NVDIMM_DBG ("Could not retrieve usable DDR cache size");
    goto Finish;
  }
  for (UINT32 Index = 0; Index < EntriesNum; Index++) {
    if (IsEntryOfSocket (&pEntries[Index], SocketId)) {
      SubsystemDeviceId = pEntries[Index].pDimm->SubsystemDeviceId;
      break;
    }
  }
  Ratio = GetNmFmRatioStatus (Far, Near, SubsystemDeviceId);
  if (Ratio == NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT) {
    NVDIMM_ERR ("NM:FM ratio violated and is greater than 1.");
    SetCmdStatus (pCommandStatus, Ratio);
    ReturnCode = EFI_UNSUPPORTED;
    goto Finish;
  }
  if (Ratio != NVM_SUCCESS) {
    SetCmdStatus (pCommandStatus, Ratio);
  }
  return EFI_SUCCESS;

Finish:
  if (pCommandStatus->GeneralStatus == NVM_ERR_COMMAND_NOT_RUN) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
  }
  return ReturnCode;
}

EFI_STATUS
ReduceCapacityForSocketSKU (
  IN     UINT16                 SocketId,
  IN     DIMM                   **ppDimms,
  IN     UINT32                 DimmsNum,
  IN OUT REGION_GOAL_PER_DIMM   *pFirstList,
  IN OUT UINT32                 *pFirstListNum,
  IN OUT REGION_GOAL_PER_DIMM   *pSecondList,
  IN OUT UINT32                 *pSecondListNum,
  IN     const GOAL_ALIGNMENTS  *pAlignments,
  IN OUT COMMAND_STATUS         *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  LIST_ENTRY  *pList = GetDimmList ();
  BOOLEAN     HasVolatile = FALSE;
  BOOLEAN     Entire      = FALSE;
  UINT64      DdrRaw      = 0;
  UINT64      Limit       = 0;
  UINT64      Sum         = 0;
  UINT64      Excess;
  UINT32      Mode        = 0;

  if (ppDimms == NULL || pFirstList == NULL || pFirstListNum == NULL || pSecondList == NULL ||
      pSecondListNum == NULL || pAlignments == NULL || pAlignments->VolatileAlignment == 0 ||
      pAlignments->AppDirectAlignment == 0 || pCommandStatus == NULL || pList == NULL ||
      *pFirstListNum > DimmsNum)
  {
    return EFI_INVALID_PARAMETER;
  }
  for (UINT32 Index = 0; Index < *pFirstListNum && !HasVolatile; Index++) {
    HasVolatile = pFirstList[Index].VolatileSize != 0;
  }
  for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList && !HasVolatile; pNode = pNode->ForwardLink) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    HasVolatile = pDimm->SocketId == SocketId && IsDimmManageable (pDimm) && pDimm->Configured &&
                  pDimm->VolatileMemSizeIntoSpa != 0;
  }

  ReturnCode = GetDDRCapacities (SocketId, &DdrRaw, NULL, NULL, NULL);
  if (EFI_ERROR (ReturnCode)) {
    if (!IsPcatRevision1Or2 ()) {
      NVDIMM_DBG ("Could not retrieve DDR raw capacity");
      return ReturnCode;
    }
    if (!HasVolatile) {
      NVDIMM_ERR ("Getting out early with warning");
      SetCmdStatus (pCommandStatus, NVM_WARN_PMTT_TABLE_NOT_FOUND);
      return EFI_SUCCESS;
    }
    DdrRaw = 0;
  }
  ReturnCode = AllowedMemoryMode (&Mode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine allowed memory mode.");
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }
  ReturnCode = IsConfiguringEntireSocket (DimmsNum, SocketId, &Entire);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine if goal request is configuring entire socket or adding unconfigured dimms");
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }
  ReturnCode = RetrievePcatSocketSkuMappedMemoryLimit (SocketId, &Limit);
  if (ReturnCode == EFI_NOT_FOUND) {
    return EFI_SUCCESS;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to retrieve socket sku info table for socket");
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }

  for (UINT32 Index = 0; Index < *pFirstListNum; Index++) {
    UINT64  Volatile = pFirstList[Index].VolatileSize;
    Sum += pFirstList[Index].AppDirectSize + Volatile - (Volatile % pAlignments->VolatileAlignment);
  }
  for (UINT32 Index = 0; Index < *pSecondListNum; Index++) {
    Sum += pSecondList[Index].AppDirectSize;
  }
  if (HasVolatile) {
    if (Mode == VOLATILE_MODE_1LM_2LM) {
      UINT64  Cache = 0;
      ReturnCode = GetTotalUsableDDRCacheSize (SocketId, VOLATILE_MODE_1LM_2LM, &Cache);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Could not determine usable DDR Cache capacity.");
        return ReturnCode;
      }
      // The cache can exceed what the tables report as DDR; nothing is added then.
      Sum += (DdrRaw > Cache) ? DdrRaw - Cache : 0;
    }
  } else {
    Sum += DdrRaw;
  }
  if (!Entire) {
    for (LIST_ENTRY *pNode = pList->ForwardLink; pNode != pList; pNode = pNode->ForwardLink) {
      DIMM     *pDimm = DIMM_FROM_NODE (pNode);
      BOOLEAN  InRequest = FALSE;
      if (pDimm->SocketId != SocketId || !IsDimmManageable (pDimm)) {
        continue;
      }
      for (UINT32 Index = 0; Index < DimmsNum && !InRequest; Index++) {
        InRequest = (ppDimms[Index] == pDimm);
      }
      if (!InRequest) {
        Sum += pDimm->PersistentMemSizeIntoSpa + (HasVolatile ? pDimm->VolatileMemSizeIntoSpa : 0);
      }
    }
  }
  if (Sum <= Limit) {
    return EFI_SUCCESS;
  }

  SetObjStatus (pCommandStatus, SocketId, NULL, 0, NVM_WARN_MAPPED_MEMORY_LIMITED_BY_SKU, OBJECT_TYPE_SOCKET);
  Excess     = Sum - Limit;
  ReturnCode = ReduceAppDirectCapacityPerReservedCapacity (&Excess, pSecondList, pSecondListNum,
                 pAlignments->AppDirectAlignment);
  if (!EFI_ERROR (ReturnCode) && Excess > 0) {
    ReturnCode = ReduceAppDirectCapacityPerReservedCapacity (&Excess, pFirstList, pFirstListNum,
                   pAlignments->AppDirectAlignment);
  }
  if (!EFI_ERROR (ReturnCode) && Excess > 0) {
    ReturnCode = ReduceVolatileCapacityPerReservedCapacity (&Excess, pFirstList, pFirstListNum,
                   pAlignments->VolatileAlignment);
  }
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }
  if (*pFirstListNum == 0) {
    for (UINT32 Index = 0; Index < DimmsNum; Index++) {
      pFirstList[Index] = { ppDimms[Index], 0, 0 };
    }
    *pFirstListNum = DimmsNum;
  }
  return EFI_SUCCESS;
}
