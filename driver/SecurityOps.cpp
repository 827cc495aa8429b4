/** @file
  Security state and optional configuration data policy.
**/

#include <driver/SecurityOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <core/SecurityState.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

/// Offset of the 128-byte policy in the record that starts with the FIS major and minor bytes.
#define POLICY_RECORD_PAYLOAD_OFFSET  2

/// The modules both module operations act on.
#define TARGET_REQUIREMENTS  (REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_FUNCTIONAL)

EFI_STATUS
EFIAPI
GetSecurityState (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  OUT UINT8                    *pSecurityState,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT32      Index;
  UINT32      FirstState;
  UINT32      State;
  BOOLEAN     Differ;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pDimmIds == NULL || pSecurityState == NULL || pCommandStatus == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, TARGET_REQUIREMENTS, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, TARGET_REQUIREMENTS, pDimms, "
                        "&DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  FirstState = 0;
  Differ     = FALSE;
  for (Index = 0; Index < DimmsNum; Index++) {
    State      = 0;
    ReturnCode = GetDimmSecurityState (pDimms[Index], PT_TIMEOUT_INTERVAL, &State);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to get the security state of Dimm 0x%x (RC = %d)", pDimms[Index]->DeviceHandle,
                  ReturnCode);
      SetDimmObjStatus (pCommandStatus, pDimms[Index],
                        (ReturnCode == EFI_SECURITY_VIOLATION) ? NVM_ERR_INVALID_SECURITY_STATE
                                                               : NVM_ERR_UNABLE_TO_GET_SECURITY_STATE);
      return ReturnCode;
    }
    if (Index == 0) {
      FirstState = State;
    } else if (State != FirstState) {
      Differ = TRUE;
    }
  }

  if (Differ) {
    *pSecurityState = SECURITY_STATE_MIXED;
  } else {
    ConvertSecurityBitmask (FirstState, pSecurityState);
  }
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
SetSecurityState (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   SecurityOperation,
  IN  CHAR8                    *pPassphrase OPTIONAL,
  IN  CHAR8                    *pNewPassphrase OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  (VOID)pThis;
  (VOID)pDimmIds;
  (VOID)DimmIdsCount;
  (VOID)pPassphrase;
  (VOID)pNewPassphrase;

  // The platform's capabilities report no security operation as supported,
  // so nothing behind this check is ever reached; the passphrases are not
  // looked at, copied or logged.
  NVDIMM_DBG ("Security operation %d is not supported by the platform", SecurityOperation);
  if (pCommandStatus != NULL) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_UNSUPPORTED);
  }
  return EFI_UNSUPPORTED;
}

/// Writes the time constant little-endian at its offset of the policy payload.
static VOID
PutTimeConstant (
  OUT UINT8   *pPolicyRecord,
  IN  UINT32  TimeConstant
  )
{
  UINT8   *pField;
  UINT32  Byte;

  pField = pPolicyRecord + POLICY_RECORD_PAYLOAD_OFFSET + OPTIONAL_POLICY_TIME_CONSTANT_OFFSET;
  for (Byte = 0; Byte < sizeof (TimeConstant); Byte++) {
    pField[Byte] = (UINT8)(TimeConstant >> (8 * Byte));
  }
}

/// The object status of a failed policy write.
static NVM_STATUS
PolicyWriteFailureStatus (
  IN EFI_STATUS  ReturnCode
  )
{
  if (ReturnCode == EFI_SECURITY_VIOLATION) {
    return NVM_ERR_INVALID_SECURITY_STATE;
  }
  if (ReturnCode == EFI_NO_RESPONSE) {
    return NVM_ERR_BUSY_DEVICE;
  }
  return NVM_ERR_SET_OPTIONAL_CONFIG_POLICY_FAILED;
}

EFI_STATUS
EFIAPI
SetOptionalConfigurationDataPolicy (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    Reserved,
  IN  INT32                    *pAveragePowerReportingTimeConstant OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT32      Index;
  UINT8       PolicyRecord[FW_CMD_FIS_VERSION_RECORD_SIZE];
  UINT8       ArsStatus;
  EFI_STATUS  ReturnCode;

  (VOID)Reserved;
  if (pThis == NULL || pCommandStatus == NULL || (pDimmIds == NULL && DimmIdsCount > 0)) {
    NVDIMM_DBG ("One or more parameters are NULL");
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Mixed SKU modules; the policy is not changed");
    return ReturnCode;
  }

  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, TARGET_REQUIREMENTS, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, TARGET_REQUIREMENTS, pDimms, "
                        "&DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  for (Index = 0; Index < DimmsNum; Index++) {
    ZeroBytes (PolicyRecord, sizeof (PolicyRecord));
    ReturnCode = FwCmdGetOptionalConfigurationDataPolicy (pDimms[Index], PolicyRecord);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to read the optional configuration data policy of Dimm 0x%x (RC = %d)",
                  pDimms[Index]->DeviceHandle, ReturnCode);
      return EFI_DEVICE_ERROR;
    }

    if (pAveragePowerReportingTimeConstant == NULL) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_UNSUPPORTED);
      continue;
    }

    PutTimeConstant (PolicyRecord, (UINT32)*pAveragePowerReportingTimeConstant);

    // A failed scrub query counts as no scrub running.
    ArsStatus = ARS_STATUS_UNKNOWN;
    if (EFI_ERROR (FwCmdGetARS (pDimms[Index], &ArsStatus))) {
      ArsStatus = ARS_STATUS_UNKNOWN;
    }
    if (ArsStatus == ARS_STATUS_IN_PROGRESS) {
      NVDIMM_DBG ("Address range scrub in progress on Dimm 0x%x", pDimms[Index]->DeviceHandle);
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_ARS_IN_PROGRESS);
      SetCmdStatus (pCommandStatus, NVM_ERR_ARS_IN_PROGRESS);
      return EFI_DEVICE_ERROR;
    }

    ReturnCode = FwCmdSetOptionalConfigurationDataPolicy (pDimms[Index], PolicyRecord);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to set the optional configuration data policy of Dimm 0x%x (RC = %d)",
                  pDimms[Index]->DeviceHandle, ReturnCode);
      SetDimmObjStatus (pCommandStatus, pDimms[Index], PolicyWriteFailureStatus (ReturnCode));
    } else {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_SUCCESS);
    }
  }

  return ReturnCode;
}
