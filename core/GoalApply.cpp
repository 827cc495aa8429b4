/** @file
  Goals written to and read back from the modules' partition 1.
**/

#include <core/GoalApply.h>

#include <Library/MemoryAllocationLib.h>
#include <core/PlatformCapabilities.h>
#include <core/RegionGoals.h>
#include <shim/DebugLog.h>

/// Boot-status bits that leave a module's partition unread.
#define GOAL_READ_SKIP_BOOT_STATUS  (0x2u | 0x4u | 0x8u)

EFI_STATUS
SendConfigInputToDimm (
  IN DIMM                    *pDimm,
  IN const PCD_CONFIG_INPUT  *pConfigInput OPTIONAL
  )
{
  EFI_STATUS                ReturnCode;
  PCD_CONFIGURATION_HEADER  *pOld;
  PCD_CONFIGURATION_HEADER  *pNew;
  UINT8                     *pBuffer;
  UINT32                    DataSize;
  UINT32                    InputLength;
  UINT32                    CurrentSize;
  UINT32                    Offset;
  UINT64                    ContentSize;
  UINT64                    NewSize;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  InputLength = 0;
  if (pConfigInput != NULL) {
    InputLength = pConfigInput->Header.Length;
    if (InputLength < sizeof (PCD_CONFIG_INPUT)) {
      NVDIMM_DBG ("Config Input table is shorter than its header");
      return EFI_INVALID_PARAMETER;
    }
  }

  pOld       = NULL;
  pBuffer    = NULL;
  DataSize   = 0;
  ReturnCode = GetPlatformConfigDataOemPartition (pDimm, TRUE, &pOld, &DataSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  CurrentSize = 0;
  if (pOld->CurrentConfStartOffset != 0 && pOld->CurrentConfDataSize != 0) {
    // The current configuration is kept byte for byte; one that lies past the data read cannot be.
    if ((UINT64)pOld->CurrentConfStartOffset + pOld->CurrentConfDataSize > DataSize) {
      NVDIMM_WARN ("Current Config table lies past the partition data");
      ReturnCode = EFI_VOLUME_CORRUPTED;
      goto Finish;
    }
    CurrentSize = pOld->CurrentConfDataSize;
  }

  ContentSize = (UINT64)sizeof (PCD_CONFIGURATION_HEADER) + CurrentSize + InputLength;
  if (ContentSize > PCD_OEM_PARTITION_MAX_DATA_SIZE) {
    NVDIMM_WARN ("Platform Config Data would exceed the partition");
    ReturnCode = EFI_BAD_BUFFER_SIZE;
    goto Finish;
  }
  // The dropped output's room stays as zero bytes, as far as the partition holds them.
  NewSize = ContentSize + pOld->ConfOutputDataSize;
  if (NewSize > PCD_OEM_PARTITION_MAX_DATA_SIZE) {
    NewSize = PCD_OEM_PARTITION_MAX_DATA_SIZE;
  }

  pBuffer = (UINT8 *)AllocateZeroPool ((UINTN)NewSize);
  if (pBuffer == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  pNew = (PCD_CONFIGURATION_HEADER *)pBuffer;
  CopyBytes (pNew, pOld, sizeof (PCD_CONFIGURATION_HEADER));
  // Only the fixed header is written, so its checksum covers only that.
  pNew->Header.Length = sizeof (PCD_CONFIGURATION_HEADER);

  Offset = sizeof (PCD_CONFIGURATION_HEADER);
  if (CurrentSize != 0) {
    CopyBytes (pBuffer + Offset, (const UINT8 *)pOld + pOld->CurrentConfStartOffset, CurrentSize);
    pNew->CurrentConfStartOffset = Offset;
    pNew->CurrentConfDataSize    = CurrentSize;
    Offset                      += CurrentSize;
  } else {
    pNew->CurrentConfStartOffset = 0;
    pNew->CurrentConfDataSize    = 0;
  }

  if (pConfigInput != NULL) {
    CopyBytes (pBuffer + Offset, pConfigInput, InputLength);
    pNew->ConfInputDataOffset = Offset;
    pNew->ConfInputDataSize   = InputLength;
    if (!IS_PCD_REVISION_1_OR_2 (pNew->Header.Revision)) {
      pNew->Header.Revision = pConfigInput->Header.Revision;
    }
  } else {
    pNew->ConfInputDataOffset = 0;
    pNew->ConfInputDataSize   = 0;
  }
  pNew->ConfOutputDataSize   = 0;
  pNew->ConfOutputDataOffset = 0;

  GenerateChecksum (pNew, pNew->Header.Length, PCD_TABLE_CHECKSUM_OFFSET);
  ReturnCode = SetPlatformConfigDataOemPartition (pDimm, pBuffer, (UINT32)NewSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set Platform Config Data");
  }

Finish:
  ReleasePool (pBuffer);
  ReleasePool (pOld);
  return ReturnCode;
}

/// A listed module that takes part in a write.
static BOOLEAN
IsDimmToSend (
  IN DIMM  *pDimm
  )
{
  return (BOOLEAN)(pDimm != NULL && IsDimmManageable (pDimm) && !pDimm->GoalConfigSent);
}

EFI_STATUS
ApplyGoalConfigsToDimms (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     BOOLEAN         SetPartitionSize,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS        ReturnCode;
  PCD_CONFIG_INPUT  *pInput;
  DIMM              *pDimm;
  UINT32            Index;

  if (ppDimms == NULL) {
    NVDIMM_DBG ("Argument %s is NULL. Exiting", "ppDimms");
    return EFI_INVALID_PARAMETER;
  }
  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("Argument %s is NULL. Exiting", "pCommandStatus");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = EFI_SUCCESS;
  for (Index = 0; Index < DimmsNum; Index++) {
    pDimm = ppDimms[Index];
    if (!IsDimmToSend (pDimm)) {
      continue;
    }
    ReturnCode = SendConfigInputToDimm (pDimm, NULL);
    if (EFI_ERROR (ReturnCode)) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_CONFIG_SEND_FAILED);
      goto RollBack;
    }
  }

  for (Index = 0; Index < DimmsNum; Index++) {
    pDimm = ppDimms[Index];
    if (!IsDimmToSend (pDimm) || !pDimm->RegionsGoalConfig) {
      continue;
    }
    pInput     = NULL;
    ReturnCode = GeneratePcdConfInput (pDimm, SetPartitionSize, &pInput);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Generating Platform Config Data Configuration Input failed.");
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_CONFIG_SEND_FAILED);
      goto RollBack;
    }
    ReturnCode = SendConfigInputToDimm (pDimm, pInput);
    ReleasePool (pInput);
    if (EFI_ERROR (ReturnCode)) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_CONFIG_SEND_FAILED);
      goto RollBack;
    }
  }

  for (Index = 0; Index < DimmsNum; Index++) {
    pDimm = ppDimms[Index];
    if (!IsDimmToSend (pDimm)) {
      continue;
    }
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_SUCCESS);
    pDimm->GoalConfigSent   = TRUE;
    pDimm->GoalConfigStatus = GOAL_CONFIG_STATUS_NEW;
  }
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;

RollBack:
  // Whatever the failure (a refused write reads as EFI_INVALID_PARAMETER too),
  // no module may keep a new input that another module failed to take.
  for (Index = 0; Index < DimmsNum; Index++) {
    pDimm = ppDimms[Index];
    if (IsDimmToSend (pDimm)) {
      (VOID)SendConfigInputToDimm (pDimm, NULL);
    }
  }
  return ReturnCode;
}

/// The module list entry that an identification entry names, or NULL.
static DIMM *
FindMemberDimm (
  IN LIST_ENTRY                             *pDimmList,
  IN const DIMM_IDENTIFICATION_INFORMATION  *pEntry,
  IN UINT8                                  Revision
  )
{
  if (Revision == PCD_REVISION_1) {
    return GetDimmBySerialNumber (pDimmList, pEntry->DimmIdentification.Version1.DimmSerialNumber);
  }
  return GetDimmByUniqueIdentifier (pDimmList, pEntry->DimmIdentification.Version2.DimmUniqueIdentifer);
}

EFI_STATUS
RetrieveRegionGoalFromInterleaveInformationTable (
  IN  LIST_ENTRY                          *pDimmList,
  IN  REGION_GOAL                         **ppGoals,
  IN  UINT32                              GoalsNum,
  IN  const INTERLEAVE_INFORMATION_TABLE  *pTable,
  IN  UINT8                               Revision,
  OUT REGION_GOAL                         **ppGoal,
  OUT BOOLEAN                             *pNewGoal
  )
{
  const DIMM_IDENTIFICATION_INFORMATION  *pEntries;
  DIMM                                   *pMembers[MAX_DIMMS_PER_REGION_GOAL];
  REGION_GOAL                            *pGoal;
  UINT32                                 DimmsNum;
  UINT32                                 Index;
  UINT32                                 Earlier;
  UINT32                                 SlotsNeeded;
  UINT64                                 Size;

  if (pDimmList == NULL || (ppGoals == NULL && GoalsNum != 0) || pTable == NULL || ppGoal == NULL ||
      pNewGoal == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppGoal   = NULL;
  *pNewGoal = FALSE;
  if (!IS_PCD_REVISION_SUPPORTED (Revision)) {
    NVDIMM_DBG ("Revision of PCD Config Input table is invalid");
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < GoalsNum; Index++) {
    if (ppGoals[Index] != NULL && ppGoals[Index]->InterleaveSetIndex == pTable->InterleaveSetIndex) {
      *ppGoal = ppGoals[Index];
      return EFI_SUCCESS;
    }
  }

  DimmsNum = pTable->NumOfDimmsInInterleaveSet;
  if (DimmsNum == 0 || DimmsNum > MAX_DIMMS_PER_REGION_GOAL) {
    NVDIMM_WARN ("Interleave information table names %d modules", DimmsNum);
    return EFI_VOLUME_CORRUPTED;
  }
  pEntries = INTERLEAVE_INFORMATION_ENTRIES (pTable);
  Size     = 0;
  for (Index = 0; Index < DimmsNum; Index++) {
    pMembers[Index] = FindMemberDimm (pDimmList, &pEntries[Index], Revision);
    if (pMembers[Index] == NULL) {
      NVDIMM_DBG ("Interleave set member %d is not in the system", Index);
      return EFI_NOT_FOUND;
    }
    // A module named several times takes a slot each time.
    SlotsNeeded = 1;
    for (Earlier = 0; Earlier < Index; Earlier++) {
      if (pMembers[Earlier] == pMembers[Index]) {
        SlotsNeeded++;
      }
    }
    if (pMembers[Index]->RegionsGoalNum > MAX_DIMM_REGIONS_PER_DIMM ||
        SlotsNeeded > MAX_DIMM_REGIONS_PER_DIMM - pMembers[Index]->RegionsGoalNum) {
      NVDIMM_WARN ("Module 0x%x has no free goal slot", pMembers[Index]->DeviceHandle);
      return EFI_VOLUME_CORRUPTED;
    }
    Size += pEntries[Index].PmPartitionSize;
  }

  pGoal = (REGION_GOAL *)AllocateZeroPool (sizeof (REGION_GOAL));
  if (pGoal == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pGoal->InterleaveSetIndex = pTable->InterleaveSetIndex;
  if (IS_PCD_REVISION_1_OR_2 (Revision)) {
    pGoal->ChannelInterleaving = pTable->Interleave.Format.InterleaveFormatChannel;
    pGoal->ImcInterleaving     = pTable->Interleave.Format.InterleaveFormatImc;
    pGoal->NumOfChannelWays    = pTable->Interleave.Format.InterleaveFormatWays;
  } else {
    pGoal->ChannelInterleaving = pTable->Interleave.Size.InterleaveSizeChannel;
    pGoal->ImcInterleaving     = pTable->Interleave.Size.InterleaveSizeImc;
    pGoal->NumOfChannelWays    = GetChannelWaysCodeForDimmsNum (DimmsNum);
  }
  pGoal->DimmsNum          = DimmsNum;
  pGoal->InterleaveSetType = (DimmsNum == 1) ? REGION_GOAL_NOT_INTERLEAVED : REGION_GOAL_INTERLEAVED;
  pGoal->Size              = Size;
  for (Index = 0; Index < DimmsNum; Index++) {
    pGoal->pDimms[Index]                                           = pMembers[Index];
    pMembers[Index]->pRegionsGoal[pMembers[Index]->RegionsGoalNum] = pGoal;
    pMembers[Index]->RegionsGoalNum++;
  }

  *ppGoal   = pGoal;
  *pNewGoal = TRUE;
  return EFI_SUCCESS;
}

/// Takes a goal just made out of its members' slots again and frees it.
static VOID
DropNewGoal (
  IN REGION_GOAL  *pGoal
  )
{
  DIMM    *pMember;
  UINT32  Index;

  for (Index = 0; Index < pGoal->DimmsNum; Index++) {
    pMember = pGoal->pDimms[Index];
    if (pMember->RegionsGoalNum > 0 && pMember->pRegionsGoal[pMember->RegionsGoalNum - 1] == pGoal) {
      pMember->RegionsGoalNum--;
      pMember->pRegionsGoal[pMember->RegionsGoalNum] = NULL;
    }
  }
  ReleasePool (pGoal);
}

/**
  The goals of one module's input: its extension tables walked within the
  input, the partition size change and the interleave sets taken in.
**/
static EFI_STATUS
ReadGoalsOfConfigInput (
  IN     LIST_ENTRY              *pDimmList,
  IN     DIMM                    *pDimm,
  IN     const PCD_CONFIG_INPUT  *pInput,
  IN     UINT32                  Limit,
  IN OUT REGION_GOAL             **ppGoals,
  IN OUT UINT32                  *pGoalsNum
  )
{
  EFI_STATUS                   ReturnCode;
  PCAT_TABLE_HEADER            *pExtension;
  PARTITION_SIZE_CHANGE_TABLE  *pSizeChange;
  REGION_GOAL                  *pGoal;
  BOOLEAN                      NewGoal;
  UINT32                       Offset;
  UINT32                       SetsRead;

  SetsRead = 0;
  for (Offset = PCD_CONF_INPUT_EXTENSIONS_OFFSET;; Offset += pExtension->Length) {
    pExtension = NULL;
    ReturnCode = GetPcdExtensionTable (pInput, Limit, Offset, &pExtension);
    if (ReturnCode == EFI_NOT_FOUND) {
      return EFI_SUCCESS;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }

    if (pExtension->Type == PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE) {
      continue;
    }
    if (pExtension->Type == PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE) {
      pSizeChange = (PARTITION_SIZE_CHANGE_TABLE *)pExtension;
      if (pSizeChange->PartitionSize > pDimm->RawCapacity) {
        NVDIMM_WARN ("Partition size of the goal exceeds the raw capacity of module 0x%x", pDimm->DeviceHandle);
        pDimm->VolatileSizeGoal = 0;
      } else {
        pDimm->VolatileSizeGoal = pDimm->RawCapacity - pSizeChange->PartitionSize;
      }
      continue;
    }
    if (pExtension->Type != PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE) {
      NVDIMM_WARN ("This type (%d) of PCAT table shouldn't be contained in Config Input table", pExtension->Type);
      return EFI_ABORTED;
    }

    pGoal      = NULL;
    NewGoal    = FALSE;
    ReturnCode = RetrieveRegionGoalFromInterleaveInformationTable (
                   pDimmList, ppGoals, *pGoalsNum, (const INTERLEAVE_INFORMATION_TABLE *)pExtension,
                   pInput->Header.Revision, &pGoal, &NewGoal);
    if (ReturnCode == EFI_NOT_FOUND) {
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (NewGoal) {
      if (*pGoalsNum >= MAX_REGION_GOALS) {
        NVDIMM_WARN ("More than %d goals in the Config Input tables", MAX_REGION_GOALS);
        DropNewGoal (pGoal);
        return EFI_VOLUME_CORRUPTED;
      }
      // The goal is already in its members' slots; the list only collects it.
      pGoal->SequenceIndex = SetsRead;
      ppGoals[(*pGoalsNum)++] = pGoal;
    }
    SetsRead++;
  }
}

EFI_STATUS
RetrieveGoalConfigsFromPlatformConfigData (
  IN LIST_ENTRY  *pDimmList,
  IN BOOLEAN     RestoreCorruptPcd
  )
{
  EFI_STATUS                ReturnCode;
  EFI_STATUS                FinalCode;
  LIST_ENTRY                *pNode;
  DIMM                      *pDimm;
  PCD_CONFIGURATION_HEADER  *pHeader;
  PCD_CONFIG_INPUT          *pInput;
  PCD_CONFIG_OUTPUT         *pOutput;
  const PCD_CONFIG_OUTPUT   *pDamagedOutput;
  REGION_GOAL               **ppGoals;
  UINT32                    GoalsNum;
  UINT32                    DataSize;
  UINT32                    Limit;
  EFI_STATUS                OutputCode;

  if (pDimmList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = ClearInternalGoalConfigsInfo (pDimmList);
  if (EFI_ERROR (ReturnCode)) {
    ReturnCode = ClearInternalGoalConfigsInfo (pDimmList);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  ppGoals = (REGION_GOAL **)AllocateZeroPool (sizeof (REGION_GOAL *) * MAX_REGION_GOALS);
  if (ppGoals == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  GoalsNum = 0;

  for (pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm                    = DIMM_FROM_NODE (pNode);
    pDimm->GoalConfigSent       = TRUE;
    pDimm->GoalConfigStatus     = 0;
    pDimm->RegionsGoalConfig    = FALSE;
    pDimm->GoalConfigUnreadable = FALSE;
  }

  FinalCode  = EFI_SUCCESS;
  ReturnCode = EFI_SUCCESS;
  pHeader    = NULL;
  for (pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    ReleasePool (pHeader);
    pHeader = NULL;
    if (!IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & GOAL_READ_SKIP_BOOT_STATUS) != 0) {
      continue;
    }

    DataSize   = 0;
    ReturnCode = GetPlatformConfigDataOemPartition (pDimm, RestoreCorruptPcd, &pHeader, &DataSize);
    if (EFI_ERROR (ReturnCode)) {
      if (ReturnCode == EFI_NO_RESPONSE) {
        FinalCode = EFI_NO_RESPONSE;
      }
      // Skipped, but a goal it may hold is not known to be absent.
      pDimm->GoalConfigUnreadable = TRUE;
      ReturnCode = EFI_SUCCESS;
      continue;
    }

    pInput     = NULL;
    ReturnCode = GetPcdConfInput (pHeader, DataSize, &pInput);
    if (ReturnCode == EFI_NOT_FOUND) {
      NVDIMM_DBG ("There is no Config Input table");
      ReturnCode = EFI_SUCCESS;
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("The Config Input table is corrupted, Ignoring it");
      ReturnCode = EFI_SUCCESS;
      continue;
    }

    pOutput        = NULL;
    pDamagedOutput = NULL;
    OutputCode     = GetPcdConfOutput (pHeader, DataSize, &pOutput);
    if (OutputCode == EFI_SUCCESS && pOutput->SequenceNumber == pInput->SequenceNumber) {
      NVDIMM_DBG ("The config goal is already applied");
      continue;
    }
    if (OutputCode == EFI_VOLUME_CORRUPTED &&
        (UINT64)pHeader->ConfOutputDataOffset + sizeof (PCD_CONFIG_OUTPUT) <= DataSize) {
      pDamagedOutput = (const PCD_CONFIG_OUTPUT *)((const UINT8 *)pHeader + pHeader->ConfOutputDataOffset);
    }

    pDimm->GoalConfigSent    = FALSE;
    pDimm->RegionsGoalConfig = TRUE;
    // The walk stays within the input as read and as the header sizes it.
    Limit = pInput->Header.Length;
    if (pHeader->ConfInputDataSize < Limit) {
      Limit = pHeader->ConfInputDataSize;
    }
    ReturnCode = ReadGoalsOfConfigInput (pDimmList, pDimm, pInput, Limit, ppGoals, &GoalsNum);
    if (EFI_ERROR (ReturnCode)) {
      break;
    }

    pDimm->GoalConfigStatus = 1;
    if (pDamagedOutput != NULL && pDamagedOutput->SequenceNumber == pInput->SequenceNumber) {
      NVDIMM_WARN ("The Config Output table of the goal is corrupted");
      ReturnCode = EFI_ABORTED;
      break;
    }
    NVDIMM_DBG ("There is no Config Output table");
    pDimm->GoalConfigSent   = TRUE;
    pDimm->GoalConfigStatus = GOAL_CONFIG_STATUS_NEW;
  }
  ReleasePool (pHeader);
  ReleasePool (ppGoals);

  if (EFI_ERROR (ReturnCode)) {
    (VOID)ClearInternalGoalConfigsInfo (pDimmList);
    return ReturnCode;
  }
  return FinalCode;
}
