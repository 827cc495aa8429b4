/** @file
  Pass-through, register dump and address-range-scrub status operations of
  the configuration protocol.
**/

#include <driver/PassThruOps.h>

#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

/// The highest scrub state a module may report; codes 5 to 7 are kept as they come.
#define ARS_STATUS_HIGHEST_CODE  7

/// The first of the further scrub codes, which outranks aborted and completed.
#define ARS_STATUS_FURTHER_CODE  5

/**
  The states that decide the combined value once no module scrubs, highest
  rank first; when none of them was seen the value stays "not started".
**/
static const UINT8  mArsStatusRanking[] = {
  ARS_STATUS_UNKNOWN,
  ARS_STATUS_FURTHER_CODE,
  ARS_STATUS_ABORTED,
  ARS_STATUS_COMPLETED,
};

/**
  Whether each payload size of a caller's record fits its area. The small
  input counts only the command's parameters: the rest of its area is the
  room the SMBus wrap needs, and over SMBus nothing beyond them travels.
**/
static BOOLEAN
PayloadSizesFitRecord (
  IN const FW_CMD  *pCmd
  )
{
  return pCmd->InputPayloadSize <= FW_CMD_SMALL_PAYLOAD_SIZE &&
         pCmd->OutputPayloadSize <= sizeof (pCmd->OutputPayload) &&
         pCmd->InputLargePayloadSize <= sizeof (pCmd->InputLargePayload) &&
         pCmd->OutputLargePayloadSize <= sizeof (pCmd->OutputLargePayload);
}

EFI_STATUS
EFIAPI
PassThruCommand (
  IN OUT FW_CMD  *pPassThruCmd,
  IN     UINT64  Timeout
  )
{
  DIMM  *pDimm;

  if (pPassThruCmd == NULL) {
    NVDIMM_ERR_NULL_ARG ("pPassThruCmd");
    return EFI_INVALID_PARAMETER;
  }
  if (!PayloadSizesFitRecord (pPassThruCmd)) {
    NVDIMM_ERR ("Invalid payload size(s): input %d, large input %d, output %d, large output %d",
                pPassThruCmd->InputPayloadSize, pPassThruCmd->InputLargePayloadSize,
                pPassThruCmd->OutputPayloadSize, pPassThruCmd->OutputLargePayloadSize);
    return EFI_INVALID_PARAMETER;
  }

  pDimm = NULL;
  // A DimmID is 16 bits wide; a wider value must not find a module by its low half.
  if (gNvmDimmData != NULL && pPassThruCmd->DimmID <= MAX_UINT16) {
    pDimm = GetDimmByPid ((UINT16)pPassThruCmd->DimmID, &gNvmDimmData->PMEMDev.Dimms);
  }
  if (pDimm == NULL || !IsDimmManageable (pDimm)) {
    NVDIMM_DBG ("Could not find the specified DIMM or it is unmanageable.");
    return EFI_NOT_FOUND;
  }

  return PassThru (pDimm, pPassThruCmd, Timeout);
}

EFI_STATUS
EFIAPI
RetrieveDimmRegisters (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsr,
  IN  VOID                     *pUnused OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT16      BootStatusBitmask;
  EFI_STATUS  ReturnCode;

  (VOID)pUnused;
  if (pThis == NULL || pBsr == NULL || pCommandStatus == NULL) {
    if (pCommandStatus != NULL) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = VerifyTargetDimms (&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, "
                        "pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  // Through the instance, so that a caller's table is honoured; the bits are not wanted.
  ReturnCode = EFI_ABORTED;
  if (pThis->GetBSRAndBootStatusBitMask != NULL) {
    ReturnCode = pThis->GetBSRAndBootStatusBitMask (pThis, DimmID, pBsr, &BootStatusBitmask);
  }
  if (EFI_ERROR (ReturnCode)) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_GET_DIMM_REGISTERS_FAILED);
    return EFI_ABORTED;
  }

  ResetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetARSStatus (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT8                    *pARSStatus
  )
{
  BOOLEAN     Seen[ARS_STATUS_HIGHEST_CODE + 1];
  LIST_ENTRY  *pDimmList;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  UINT8       DimmARSStatus;
  UINT32      Index;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pARSStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pARSStatus = ARS_STATUS_NOT_STARTED;
  for (Index = 0; Index < ARRAY_SIZE (Seen); Index++) {
    Seen[Index] = FALSE;
  }
  ReturnCode = EFI_SUCCESS;
  pDimmList  = (gNvmDimmData == NULL) ? NULL : &gNvmDimmData->PMEMDev.Dimms;
  if (pDimmList == NULL) {
    return ReturnCode;
  }

  for (pNode = pDimmList->ForwardLink; pNode != NULL && pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pDimm) || pDimm->PmCapacity == 0) {
      continue;
    }

    DimmARSStatus = ARS_STATUS_UNKNOWN;
    ReturnCode    = FwCmdGetARS (pDimm, &DimmARSStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FwCmdGetARS failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
      DimmARSStatus = ARS_STATUS_UNKNOWN;
    }

    if (DimmARSStatus == ARS_STATUS_IN_PROGRESS) {
      *pARSStatus = ARS_STATUS_IN_PROGRESS;
      return ReturnCode;
    }
    if (DimmARSStatus > ARS_STATUS_HIGHEST_CODE) {
      NVDIMM_ERR ("Statement %s is not true", "DimmARSStatus <= 7");
      return ReturnCode;
    }
    Seen[DimmARSStatus] = TRUE;
  }

  for (Index = 0; Index < ARRAY_SIZE (mArsStatusRanking); Index++) {
    if (Seen[mArsStatusRanking[Index]]) {
      *pARSStatus = mArsStatusRanking[Index];
      break;
    }
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
InvalidParameterStub (
  ...
  )
{
  return EFI_INVALID_PARAMETER;
}
