/** @file
  Target module checks.
**/

#include <driver/TargetDimms.h>

#include <shim/DebugLog.h>

BOOLEAN
IsDimmMeetingRequirements (
  IN DIMM    *pDimm,
  IN UINT32  RequireKolvmsBitfield
  )
{
  BOOLEAN  Meets;
  BOOLEAN  MediaNotReady;

  if (pDimm == NULL) {
    return FALSE;
  }

  MediaNotReady = (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0;
  Meets         = TRUE;
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_MANAGEABLE) != 0) {
    Meets = Meets && IsDimmManageable (pDimm);
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_UNMANAGEABLE) != 0) {
    Meets = Meets && !IsDimmManageable (pDimm);
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_FUNCTIONAL) != 0) {
    Meets = Meets && !pDimm->NonFunctional;
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_NON_FUNCTIONAL) != 0) {
    Meets = Meets && pDimm->NonFunctional;
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_POPULATION_VIOLATION) != 0) {
    Meets = Meets && IsDimmConfigStatus12Or15 (pDimm);
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_NO_POPULATION_VIOLATION) != 0) {
    Meets = Meets && !IsDimmConfigStatus12Or15 (pDimm);
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_CONFIG_STATUS_NOT_12) != 0) {
    Meets = Meets && !IsDimmConfigStatus12 (pDimm);
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_MEDIA_READY) != 0) {
    Meets = Meets && !MediaNotReady;
  }
  if ((RequireKolvmsBitfield & REQUIRE_KOLVMS_MEDIA_NOT_READY) != 0) {
    Meets = Meets && MediaNotReady;
  }
  return Meets;
}

/// TRUE when Value occurs in the Count entries of pList.
static BOOLEAN
IsIdInList (
  IN const UINT16  *pList,
  IN UINT32        Count,
  IN UINT16        Value
  )
{
  UINT32  Index;

  for (Index = 0; Index < Count; Index++) {
    if (pList[Index] == Value) {
      return TRUE;
    }
  }
  return FALSE;
}

/// TRUE when any module of the list sits on the socket.
static BOOLEAN
IsSocketPopulated (
  IN LIST_ENTRY  *pDimmList,
  IN UINT16      SocketId
  )
{
  LIST_ENTRY  *pNode;

  for (pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    if (DIMM_FROM_NODE (pNode)->SocketId == SocketId) {
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS
VerifyTargetDimms (
  IN  const UINT16    *pDimmIds OPTIONAL,
  IN  UINT32          DimmIdsCount,
  IN  const UINT16    *pSocketIds OPTIONAL,
  IN  UINT32          SocketIdsCount,
  IN  UINT32          RequireKolvmsBitfield,
  OUT DIMM            *pDimms[MAX_DIMMS],
  OUT UINT32          *pDimmsNum,
  OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY  *pDimmList;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  UINT32      Index;
  BOOLEAN     InIds;
  BOOLEAN     OnSockets;
  EFI_STATUS  Result;

  if (pDimms == NULL || pDimmsNum == NULL || pCommandStatus == NULL || DimmIdsCount > MAX_DIMMS ||
      SocketIdsCount > MAX_SOCKETS)
  {
    return EFI_INVALID_PARAMETER;
  }

  *pDimmsNum = 0;
  if ((DimmIdsCount > 0 && pDimmIds == NULL) || (SocketIdsCount > 0 && pSocketIds == NULL)) {
    NVDIMM_ERR ("Invalid input parameters");
    return EFI_INVALID_PARAMETER;
  }

  // Every later walk relies on a list that comes round to its head.
  if (gNvmDimmData == NULL) {
    return EFI_LOAD_ERROR;
  }
  pDimmList = &gNvmDimmData->PMEMDev.Dimms;
  for (pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    if (pNode == NULL) {
      return EFI_LOAD_ERROR;
    }
  }

  Result = EFI_SUCCESS;
  for (Index = 0; Index < DimmIdsCount; Index++) {
    pDimm = GetDimmByPid (pDimmIds[Index], pDimmList);
    if (pDimm == NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_DIMM_NOT_FOUND);
      Result = EFI_INVALID_PARAMETER;
      continue;
    }
    if (!IsDimmMeetingRequirements (pDimm, RequireKolvmsBitfield)) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_DIMM_EXCLUDED);
      Result = EFI_INVALID_PARAMETER;
      continue;
    }
    if (IsIdInList (pDimmIds + Index + 1, DimmIdsCount - Index - 1, pDimmIds[Index])) {
      NVDIMM_ERR ("Duplicate dimm id");
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_DUPLICATED_DIMM_ID);
      Result = EFI_INVALID_PARAMETER;
    }
  }

  for (Index = 0; Index < SocketIdsCount; Index++) {
    if (pSocketIds[Index] > MAX_SOCKET_ID || !IsSocketPopulated (pDimmList, pSocketIds[Index])) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_SOCKET_ID);
      Result = EFI_INVALID_PARAMETER;
    } else if (IsIdInList (pSocketIds + Index + 1, SocketIdsCount - Index - 1, pSocketIds[Index])) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_DUPLICATED_SOCKET_ID);
      Result = EFI_INVALID_PARAMETER;
    }
  }

  if (EFI_ERROR (Result)) {
    NVDIMM_ERR ("Failure on function: %d", Result);
    return Result;
  }

  for (pNode = pDimmList->ForwardLink; pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmMeetingRequirements (pDimm, RequireKolvmsBitfield)) {
      continue;
    }
    InIds     = IsIdInList (pDimmIds, DimmIdsCount, pDimm->DimmID);
    OnSockets = IsIdInList (pSocketIds, SocketIdsCount, pDimm->SocketId);
    if (DimmIdsCount > 0 && SocketIdsCount > 0 && InIds != OnSockets) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_SOCKET_ID_DIMM_ID_CONFLICT);
      return EFI_INVALID_PARAMETER;
    }
    if (DimmIdsCount > 0 && !InIds && !OnSockets) {
      continue;
    }
    if (DimmIdsCount == 0 && SocketIdsCount > 0 && !OnSockets) {
      continue;
    }
    if (*pDimmsNum >= MAX_DIMMS) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
      return EFI_BUFFER_TOO_SMALL;
    }
    pDimms[*pDimmsNum] = pDimm;
    (*pDimmsNum)++;
  }

  if (*pDimmsNum == 0) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_NO_USABLE_DIMMS);
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}
