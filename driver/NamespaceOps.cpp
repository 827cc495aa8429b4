/** @file
  The configuration protocol's namespace operations.
**/

#include <driver/NamespaceOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/Utility.h>
#include <core/GoalApply.h>
#include <core/Namespace.h>
#include <core/NamespaceBlockAccess.h>
#include <core/NamespaceCapacity.h>
#include <driver/NamespaceBlockDevice.h>
#include <driver/NvmDimmDriver.h>
#include <driver/RegionOps.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

/// Characters of a namespace name kept; the last byte of the field stays 0.
#define NAMESPACE_NAME_MAX_CHARS  (NSLABEL_NAME_LEN - 1)

/// Tries at a GUID before giving up; a clash is already next to impossible.
#define NAMESPACE_GUID_ATTEMPTS  16

/// The listing record of one namespace.
static VOID
FillNamespaceInfo (
  IN  const NAMESPACE  *pNamespace,
  OUT NAMESPACE_INFO   *pInfo
  )
{
  UINTN  NameLength = 0;

  pInfo->Signature = NAMESPACE_INFO_SIGNATURE;
  GuidCopy (&pInfo->NamespaceGuid, &pNamespace->NamespaceGuid);
  pInfo->NamespaceId = pNamespace->NamespaceId;
  // The name came from a label and need not be terminated: at most its own
  // bytes, and the zeroed field ends it.
  while (NameLength < sizeof (pNamespace->Name) && pNamespace->Name[NameLength] != '\0') {
    NameLength++;
  }
  CopyBytes (pInfo->Name, pNamespace->Name, NameLength);
  pInfo->HealthState      = pNamespace->HealthState;
  pInfo->RegionId         = pNamespace->pParentIS != NULL ? pNamespace->pParentIS->RegionId : 0;
  pInfo->BlockSize        = pNamespace->BlockSize;
  pInfo->LogicalBlockSize = pNamespace->Media.BlockSize;
  pInfo->BlockCount       = pNamespace->BlockCount;
  if (pNamespace->IsBttEnabled) {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_BTT;
  } else if (pNamespace->IsPfnEnabled) {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_PFN;
  } else {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_NONE;
  }
  pInfo->NamespaceType = pNamespace->NamespaceType;
  pInfo->Major         = pNamespace->Major;
  pInfo->Minor         = pNamespace->Minor;
  pInfo->UsableSize    = pNamespace->UsableSize;
}

EFI_STATUS
EFIAPI
GetNamespaces (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN OUT LIST_ENTRY               *pNamespaceListNode,
  OUT    UINT32                   *pNamespacesCount,
  OUT    COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY      *pNode;
  NAMESPACE_INFO  *pInfo;

  if (pThis == NULL || pNamespaceListNode == NULL || pNamespacesCount == NULL || pCommandStatus == NULL ||
      gNvmDimmData == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }
  *pNamespacesCount = 0;
  LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.Namespaces) {
    pInfo = (NAMESPACE_INFO *)AllocateZeroPool (sizeof (*pInfo));
    if (pInfo == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    FillNamespaceInfo (NAMESPACE_FROM_NODE (pNode), pInfo);
    InsertListTail (pNamespaceListNode, &pInfo->NamespaceInfoNode);
    (*pNamespacesCount)++;
  }
  return EFI_SUCCESS;
}

/// TRUE when a namespace of the driver's list carries the GUID.
static BOOLEAN
IsNamespaceGuidUsed (
  IN const EFI_GUID  *pGuid
  )
{
  LIST_ENTRY  *pNode;

  LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.Namespaces) {
    if (GuidEquals (&NAMESPACE_FROM_NODE (pNode)->NamespaceGuid, pGuid)) {
      return TRUE;
    }
  }
  return FALSE;
}

/// One step of a 64-bit mixing generator.
static UINT64
NextMixedValue (
  IN OUT UINT64  *pState
  )
{
  UINT64  Value;

  *pState += 0x9E3779B97F4A7C15ull;
  Value    = *pState;
  Value    = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9ull;
  Value    = (Value ^ (Value >> 27)) * 0x94D049BB133111EBull;
  return Value ^ (Value >> 31);
}

/**
  A fresh random-form GUID that no namespace of the driver uses. The shim
  has no entropy source, so the clock, a per-process sequence and the set's
  cookie are mixed; uniqueness among the listed namespaces is checked.
**/
static EFI_STATUS
GenerateNamespaceGuid (
  IN  const INTERLEAVE_SET  *pIS,
  OUT EFI_GUID              *pGuid
  )
{
  static UINT64  mSequence = 0;
  UINT64         State;
  UINT64         Words[2];
  UINT32         Attempt;

  for (Attempt = 0; Attempt < NAMESPACE_GUID_ATTEMPTS; Attempt++) {
    mSequence++;
    State    = OsMonotonicMilliseconds () ^ (mSequence << 32) ^ pIS->InterleaveSetCookie ^ pIS->RegionId;
    Words[0] = NextMixedValue (&State);
    Words[1] = NextMixedValue (&State);
    CopyBytes (pGuid, Words, sizeof (*pGuid));
    // Version 4, variant 1, as a generated GUID is marked.
    pGuid->Data3    = (UINT16)((pGuid->Data3 & 0x0FFF) | 0x4000);
    pGuid->Data4[0] = (UINT8)((pGuid->Data4[0] & 0x3F) | 0x80);
    if (!IsNamespaceGuidUsed (pGuid)) {
      return EFI_SUCCESS;
    }
  }
  return EFI_ABORTED;
}

/// The general status and, for a module, its object status.
static VOID
SetNamespaceStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            *pDimm OPTIONAL,
  IN     NVM_STATUS      Status
  )
{
  if (pDimm != NULL) {
    SetDimmObjStatus (pCommandStatus, pDimm, Status);
  }
  SetCmdStatus (pCommandStatus, Status);
}

/// The status of a failed label write on a module: a locked module refuses it, a busy one does not answer.
static NVM_STATUS
LabelWriteFailureStatus (
  IN EFI_STATUS  ReturnCode
  )
{
  if (ReturnCode == EFI_SECURITY_VIOLATION || ReturnCode == EFI_ACCESS_DENIED) {
    return NVM_ERR_INVALID_SECURITY_STATE;
  }
  return ReturnCode == EFI_NO_RESPONSE ? NVM_ERR_BUSY_DEVICE : NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN;
}

/// Removes the namespace's labels from its first Count members again.
static VOID
RemoveWrittenLabels (
  IN const NAMESPACE  *pNamespace,
  IN UINT32           Count
  )
{
  UINT32      Index;
  EFI_STATUS  ReturnCode;

  for (Index = 0; Index < Count && Index < MAX_NAMESPACE_RANGES; Index++) {
    ReturnCode = RemoveNamespaceLabels (pNamespace->Range[Index].pDimm, &pNamespace->NamespaceGuid, 0);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to remove the labels of an unfinished namespace, error = 0x%x.", ReturnCode);
    }
  }
}

/**
  The region's lists built and its namespaces known, so that free space and
  ids count the namespaces already there.
**/
static EFI_STATUS
PrepareNamespaces (
  OUT    LIST_ENTRY      **ppRegionList,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  NamespaceStatus;

  ReturnCode = GetRegionList (ppRegionList, FALSE);
  if (EFI_ERROR (ReturnCode)) {
    if (ReturnCode == EFI_NO_RESPONSE) {
      SetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
    }
    return ReturnCode;
  }
  NamespaceStatus = InitializeNamespaces ();
  if (NamespaceStatus == EFI_NO_RESPONSE) {
    SetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
    return NamespaceStatus;
  }
  if (EFI_ERROR (NamespaceStatus)) {
    NVDIMM_WARN ("Failed to initialize Namespaces, error = 0x%x.", NamespaceStatus);
  }
  return EFI_SUCCESS;
}

/**
  The checks of a request against its set, in order: a member with a
  pending goal, below the minimum, above the free space, and an alignment
  the caller does not allow.
**/
static EFI_STATUS
CheckNamespaceRequest (
  IN     INTERLEAVE_SET  *pIS,
  IN     UINT64          BlockSize,
  IN     UINT64          BlockCount,
  IN     BOOLEAN         ForceAlignment,
  OUT    UINT64          *pCapacity,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY  *pNode;
  UINT64      MinSize = 0;
  UINT64      MaxSize = 0;
  UINT64      Free    = 0;
  UINT64      Aligned = 0;
  UINT32      Members = 0;
  EFI_STATUS  ReturnCode;

  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    DIMM  *pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;

    if (pDimm != NULL && pDimm->GoalConfigStatus == GOAL_CONFIG_STATUS_NEW) {
      SetNamespaceStatus (pCommandStatus, pDimm, NVM_ERR_PENDING_GOAL_FOR_NAMESPACE);
      return EFI_ABORTED;
    }
  }
  ReturnCode = GetListSize (&pIS->DimmRegionList, &Members);
  if (EFI_ERROR (ReturnCode) || Members == 0 || Members > MAX_NAMESPACE_RANGES) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NO_FREE_SPACE);
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = GetNamespaceSizeLimitsInIS (pIS, gNvmDimmData->NamespaceAlignment, &MinSize, &MaxSize);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = GetFreeRegionCapacity (pIS, &Free);
  }
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, ReturnCode == EFI_NO_RESPONSE ? NVM_ERR_BUSY_DEVICE : NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }

  // A product past 64 bits is more than any set can hold.
  if (BlockSize != 0 && BlockCount > MAX_UINT64 / BlockSize) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NO_FREE_SPACE);
    return EFI_OUT_OF_RESOURCES;
  }
  *pCapacity = BlockSize * BlockCount;
  if (*pCapacity == 0 || *pCapacity < MinSize) {
    SetCmdStatus (pCommandStatus, NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE);
    return EFI_INVALID_PARAMETER;
  }
  if (*pCapacity > MaxSize || *pCapacity > Free) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NO_FREE_SPACE);
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = AlignNamespaceCapacity (*pCapacity, Members, &Aligned);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NO_FREE_SPACE);
    return EFI_OUT_OF_RESOURCES;
  }
  if (Aligned != *pCapacity && !ForceAlignment) {
    SetCmdStatus (pCommandStatus, NVM_ERR_BAD_ALIGNMENT);
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

/// A new record for the set: its name, label version and flags; no parts yet.
static NAMESPACE *
NewNamespaceRecord (
  IN INTERLEAVE_SET  *pIS,
  IN CONST CHAR8     *pName OPTIONAL,
  IN BOOLEAN         Version1_2,
  IN BOOLEAN         WithBtt
  )
{
  NAMESPACE  *pNamespace;
  UINTN      Length = 0;

  pNamespace = (NAMESPACE *)AllocateZeroPool (sizeof (*pNamespace));
  if (pNamespace == NULL) {
    return NULL;
  }
  pNamespace->Signature       = NAMESPACE_SIGNATURE;
  pNamespace->NamespaceType   = APPDIRECT_NAMESPACE;
  pNamespace->pParentIS       = pIS;
  pNamespace->HealthState     = NAMESPACE_HEALTH_OK;
  pNamespace->BlockSize       = 1;
  pNamespace->Major           = LSA_VERSION_MAJOR;
  pNamespace->Minor           = Version1_2 ? LSA_VERSION_MINOR_1_2 : LSA_VERSION_MINOR_1_1;
  pNamespace->Media.BlockSize = Version1_2 ? NAMESPACE_LBA_SIZE_4096 : NAMESPACE_LBA_SIZE_512;
  // Read-only clear; the labels go in as being updated.
  pNamespace->Flags           = NSLABEL_FLAG_UPDATING;
  pNamespace->IsBttEnabled    = WithBtt;
  pNamespace->IsRawNamespace  = !WithBtt;
  if (pName != NULL) {
    while (Length < NAMESPACE_NAME_MAX_CHARS && pName[Length] != '\0') {
      Length++;
    }
    CopyBytes (pNamespace->Name, pName, Length);
  }
  return pNamespace;
}

/// One label per member, each inserted; on a failure the ones written are removed.
static EFI_STATUS
WriteNamespaceLabels (
  IN     NAMESPACE       *pNamespace,
  IN     BOOLEAN         Version1_2,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  NAMESPACE_LABEL  Label;
  NAMESPACE_LABEL  *pLabel = &Label;
  UINT32           Index;
  EFI_STATUS       ReturnCode;

  for (Index = 0; Index < pNamespace->RangesCount; Index++) {
    ZeroBytes (&Label, sizeof (Label));
    ReturnCode = CreateNamespaceLabel (pNamespace, Index, Version1_2, &Label);
    if (!EFI_ERROR (ReturnCode)) {
      ReturnCode = InsertNamespaceLabels (pNamespace->Range[Index].pDimm, &pLabel, 1, pNamespace->Major,
                     pNamespace->Minor);
    }
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to write the namespace label, error = 0x%x.", ReturnCode);
      SetNamespaceStatus (pCommandStatus, pNamespace->Range[Index].pDimm, LabelWriteFailureStatus (ReturnCode));
      RemoveWrittenLabels (pNamespace, Index);
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
CreateNamespace (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  IN  UINT8                    NamespaceType,
  IN  UINT64                   BlockSize,
  IN  UINT64                   BlockCount,
  IN  CONST CHAR8              *pName OPTIONAL,
  IN  UINT8                    Mode,
  IN  BOOLEAN                  ForceAlignment,
  OUT UINT64                   *pActualNamespaceCapacity,
  OUT UINT16                   *pNamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY             *pList      = NULL;
  INTERLEAVE_SET         *pIS;
  NAMESPACE              *pNamespace = NULL;
  NAMESPACE_BYTE_ACCESS  Access;
  UINT64                 Capacity = 0;
  UINT64                 Usable   = 0;
  UINT32                 Flags;
  UINT32                 Index;
  BOOLEAN                Version1_2 = TRUE;
  EFI_STATUS             ReturnCode;

  if (pThis == NULL || pActualNamespaceCapacity == NULL || pNamespaceId == NULL || pCommandStatus == NULL ||
      gNvmDimmData == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (NamespaceType != APPDIRECT_NAMESPACE) {
    SetCmdStatus (pCommandStatus, NVM_ERR_UNSUPPORTED_BLOCK_SIZE);
    return EFI_INVALID_PARAMETER;
  }
  if (Mode != NAMESPACE_INFO_MODE_NONE && Mode != NAMESPACE_INFO_MODE_BTT) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = PrepareNamespaces (&pList, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pIS = GetRegionById (pList, RegionId);
  if (pIS == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_REGION_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  ReturnCode = CheckNamespaceRequest (pIS, BlockSize, BlockCount, ForceAlignment, &Capacity, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  ReturnCode = IsLsaVersion1_2ForIS (pIS, NULL, &Version1_2);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, ReturnCode == EFI_NO_RESPONSE ? NVM_ERR_BUSY_DEVICE
                                                                : NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN);
    return ReturnCode;
  }
  pNamespace = NewNamespaceRecord (pIS, pName, Version1_2, Mode == NAMESPACE_INFO_MODE_BTT);
  if (pNamespace == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = GenerateNamespaceGuid (pIS, &pNamespace->NamespaceGuid);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    goto Failed;
  }
  ReturnCode = AllocateNamespaceCapacity (NULL, pIS, &Capacity, pNamespace);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, ReturnCode == EFI_OUT_OF_RESOURCES ? NVM_ERR_NO_FREE_SPACE : NVM_ERR_COMMAND_FAILED);
    goto Failed;
  }
  pNamespace->BlockCount  = Capacity;
  pNamespace->UsableSize  = Capacity;
  pNamespace->NamespaceId = GenerateNamespaceId (pIS->RegionId);

  ReturnCode = WriteNamespaceLabels (pNamespace, Version1_2, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    ReturnCode = EFI_ABORTED;
    goto Failed;
  }

  if (pNamespace->IsBttEnabled) {
    Access           = GetNamespaceByteAccess (pNamespace);
    pNamespace->pBtt = BttInit (Capacity, pNamespace->Media.BlockSize, &pNamespace->NamespaceGuid,
                         Version1_2 ? 0 : BTT_INFO_SIZE, &Access, &Usable);
    if (pNamespace->pBtt == NULL) {
      NVDIMM_WARN ("Failed to initialize the BTT.");
      SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
      RemoveWrittenLabels (pNamespace, pNamespace->RangesCount);
      ReturnCode = EFI_ABORTED;
      goto Failed;
    }
    pNamespace->UsableSize = Usable;
  }

  Flags = pNamespace->Flags & ~(UINT32)NSLABEL_FLAG_UPDATING;
  for (Index = 0; Index < pNamespace->RangesCount; Index++) {
    ReturnCode = ModifyNamespaceLabels (pNamespace->Range[Index].pDimm, &pNamespace->NamespaceGuid, &Flags, NULL, 0);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to complete the namespace labels, error = 0x%x.", ReturnCode);
      SetNamespaceStatus (pCommandStatus, pNamespace->Range[Index].pDimm, NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN);
      RemoveWrittenLabels (pNamespace, pNamespace->RangesCount);
      ReturnCode = EFI_ABORTED;
      goto Failed;
    }
  }
  pNamespace->Flags   = Flags;
  pNamespace->Enabled = TRUE;
  InsertListTail (&pIS->AppDirectNamespaceList, &pNamespace->IsNode);
  InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pNamespace->NamespaceNode);

  *pActualNamespaceCapacity = Capacity;
  *pNamespaceId             = pNamespace->NamespaceId;
  ReturnCode = InstallNamespaceProtocols (pNamespace);
  if (EFI_ERROR (ReturnCode)) {
    // The namespace stands on the media; only its block device is missing.
    NVDIMM_WARN ("Failed to install the namespace's block device, error = 0x%x.", ReturnCode);
    SetCmdStatus (pCommandStatus, NVM_ERR_NAMESPACE_BLOCK_ACCESS_DISABLED);
    return EFI_SUCCESS;
  }
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;

Failed:
  FreeNamespace (pNamespace);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
DeleteNamespace (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  Force,
  IN  UINT16                   NamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY  *pList   = NULL;
  NAMESPACE   *pNamespace;
  BOOLEAN     IsLocked = FALSE;
  BOOLEAN     Broken   = FALSE;
  UINT32      Index;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pCommandStatus == NULL || gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = PrepareNamespaces (&pList, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pNamespace = GetNamespaceById (NamespaceId);
  if (pNamespace == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NAMESPACE_DOES_NOT_EXIST);
    return EFI_NOT_FOUND;
  }
  ReturnCode = IsNamespaceLocked (pNamespace, &IsLocked);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, ReturnCode == EFI_NO_RESPONSE ? NVM_ERR_BUSY_DEVICE : NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }
  if (IsLocked) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_SECURITY_STATE);
    return EFI_ABORTED;
  }
  if ((pNamespace->Flags & NSLABEL_FLAG_ROLABEL) != 0) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NAMESPACE_READ_ONLY);
    return EFI_ABORTED;
  }
  if (!Force) {
    SetCmdStatus (pCommandStatus, NVM_ERR_FORCE_REQUIRED);
    return EFI_ABORTED;
  }
  ReturnCode = UninstallNamespaceProtocols (pNamespace);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_NAMESPACE_COULD_NOT_UNINSTALL);
    return EFI_ABORTED;
  }
  BttRelease (pNamespace->pBtt);
  pNamespace->pBtt = NULL;

  // The parts come from labels: never past the record's room.
  for (Index = 0; Index < pNamespace->RangesCount && Index < MAX_NAMESPACE_RANGES; Index++) {
    if (pNamespace->Range[Index].pDimm == NULL) {
      continue;
    }
    ReturnCode = RemoveNamespaceLabels (pNamespace->Range[Index].pDimm, &pNamespace->NamespaceGuid, 0);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to remove the namespace labels, error = 0x%x.", ReturnCode);
      SetNamespaceStatus (pCommandStatus, pNamespace->Range[Index].pDimm, NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN);
      Broken = TRUE;
    }
  }
  RemoveListEntry (&pNamespace->NamespaceNode);
  FreeNamespace (pNamespace);
  if (Broken) {
    return EFI_ABORTED;
  }
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;
}
