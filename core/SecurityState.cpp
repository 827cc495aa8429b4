/** @file
  Reading, changing and classifying a module's security state.
**/

#include <core/SecurityState.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

// The failure of a security command: the firmware's status when it gave
// one, else the transport's.
static EFI_STATUS
SecurityCommandFailure (
  IN const FW_CMD  *pFwCmd,
  IN EFI_STATUS    PassThruStatus
  )
{
  if (pFwCmd->Status != 0) {
    NVDIMM_ERR ("Firmware cmd 0x%x:0x%x failed! FIS Error code: 0x%x", pFwCmd->Opcode, pFwCmd->SubOpcode,
                pFwCmd->Status);
    return MapFisStatusToEfiStatus (pFwCmd->Status);
  }
  return PassThruStatus;
}

EFI_STATUS
GetDimmSecurityState (
  IN  DIMM    *pDimm,
  IN  UINT64  Timeout,
  OUT UINT32  *pSecurityState
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pSecurityState == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = AllocateFwCmd ();
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Out of memory.");
    return EFI_OUT_OF_RESOURCES;
  }
  pFwCmd->DimmID            = pDimm->DimmID;
  pFwCmd->Opcode            = PtGetSecInfo;
  pFwCmd->SubOpcode         = SubopGetSecState;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

  ReturnCode = PassThru (pDimm, pFwCmd, Timeout);
  NVDIMM_DBG ("PtReturnCode=0x%x, FwReturnCode=%d", ReturnCode, pFwCmd->Status);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed on PassThru.");
    ReturnCode = SecurityCommandFailure (pFwCmd, ReturnCode);
  } else {
    CopyBytes (pSecurityState, pFwCmd->OutputPayload, sizeof (*pSecurityState));
  }
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
SetDimmSecurityState (
  IN DIMM        *pDimm,
  IN UINT8       Opcode,
  IN UINT8       SubOpcode,
  IN UINT16      PayloadSize,
  IN const VOID  *pPayload OPTIONAL,
  IN UINT64      Timeout
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (PayloadSize > FW_CMD_SMALL_PAYLOAD_SIZE) {
    NVDIMM_DBG ("Buffer size exceeds input payload size.");
    return EFI_INVALID_PARAMETER;
  }
  if (Opcode != PtSetSecInfo) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = AllocateFwCmd ();
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Out of memory.");
    return EFI_OUT_OF_RESOURCES;
  }
  pFwCmd->DimmID    = pDimm->DimmID;
  pFwCmd->Opcode    = Opcode;
  pFwCmd->SubOpcode = SubOpcode;
  if (pPayload != NULL) {
    CopyBytes (pFwCmd->InputPayload, pPayload, PayloadSize);
    pFwCmd->InputPayloadSize = PayloadSize;
  }

  ReturnCode = PassThru (pDimm, pFwCmd, Timeout);
  NVDIMM_DBG ("PtReturnCode=0x%x, FwReturnCode=%d", ReturnCode, pFwCmd->Status);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed on PassThru");
    ReturnCode = SecurityCommandFailure (pFwCmd, ReturnCode);
  }
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

VOID
ConvertSecurityBitmask (
  IN  UINT32  SecurityStateBitmask,
  OUT UINT8   *pSecurityState
  )
{
  if (pSecurityState == NULL) {
    return;
  }
  if ((SecurityStateBitmask & SECURITY_MASK_NOT_SUPPORTED) != 0) {
    *pSecurityState = SECURITY_STATE_NOT_SUPPORTED;
  } else if ((SecurityStateBitmask & SECURITY_MASK_FROZEN) != 0) {
    *pSecurityState = SECURITY_STATE_FROZEN;
  } else if ((SecurityStateBitmask & SECURITY_MASK_ENABLED) == 0) {
    *pSecurityState = SECURITY_STATE_DISABLED;
  } else if ((SecurityStateBitmask & SECURITY_MASK_COUNTEXPIRED) != 0) {
    *pSecurityState = SECURITY_STATE_COUNT_EXPIRED;
  } else if ((SecurityStateBitmask & SECURITY_MASK_MASTER_COUNTEXPIRED) != 0) {
    *pSecurityState = SECURITY_STATE_MASTER_COUNT_EXPIRED;
  } else if ((SecurityStateBitmask & SECURITY_MASK_LOCKED) != 0) {
    *pSecurityState = SECURITY_STATE_LOCKED;
  } else {
    *pSecurityState = SECURITY_STATE_UNLOCKED;
  }
}

BOOLEAN
IsSecurityStateUnlocked (
  IN UINT32  SecurityState
  )
{
  const UINT32  Mask = SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED | SECURITY_MASK_NOT_SUPPORTED;

  return (SecurityState & Mask) != (SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED);
}

BOOLEAN
IsConfigurableSecurityState (
  IN UINT32  SecurityState
  )
{
  const UINT32  Mask = SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED;

  return (SecurityState & Mask) != Mask;
}
