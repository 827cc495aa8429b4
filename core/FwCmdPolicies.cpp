/** @file
  Builders of the policy commands: power management, package sparing,
  optional configuration data (read and write) and viral policy.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/FwCmdBuilder.h>
#include <shim/DebugLog.h>

/// FIS major of the modules that have no package sparing policy to read.
#define FIS_MAJOR_WITHOUT_SPARING_POLICY  3

EFI_STATUS
FwCmdGetPowerManagementPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadPowerManagementPolicy
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || ppPayloadPowerManagementPolicy == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopPolicyPowMgmt);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *ppPayloadPowerManagementPolicy = (UINT8 *)AllocateZeroPool (FW_CMD_FIS_VERSION_RECORD_SIZE);
  if (*ppPayloadPowerManagementPolicy == NULL) {
    FreeFwCmd (pFwCmd);
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "PowerManagementPolicy", TRUE, *ppPayloadPowerManagementPolicy + 2,
                          FW_CMD_SMALL_PAYLOAD_SIZE);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (*ppPayloadPowerManagementPolicy);
    *ppPayloadPowerManagementPolicy = NULL;
    return ReturnCode;
  }
  SetFisVersionBytes (pDimm, *ppPayloadPowerManagementPolicy);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetPackageSparingPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadPackageSparingPolicy
  )
{
  FW_CMD  *pFwCmd;

  if (pDimm == NULL || ppPayloadPackageSparingPolicy == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppPayloadPackageSparingPolicy = (UINT8 *)AllocateZeroPool (FW_CMD_SMALL_PAYLOAD_SIZE);
  if (*ppPayloadPackageSparingPolicy == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "*ppPayloadPackageSparingPolicy");
    return EFI_OUT_OF_RESOURCES;
  }
  // These modules have no such policy: it reads as disabled, with no spare.
  if (pDimm->FwVer.FwApiMajor == FIS_MAJOR_WITHOUT_SPARING_POLICY) {
    return EFI_SUCCESS;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopPolicyPackageSparing);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  return SendFwCmd (pDimm, pFwCmd, "GetPackageSparingPolicy", TRUE, *ppPayloadPackageSparingPolicy,
                    FW_CMD_SMALL_PAYLOAD_SIZE);
}

EFI_STATUS
FwCmdGetOptionalConfigurationDataPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  *pOptionalDataPolicy
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pOptionalDataPolicy == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopOptionalDataPolicy);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  NVDIMM_DBG ("FW CMD Status %d", pFwCmd->Status);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending PtGetOptionalDataPolicy command (RC = 0x%x)", ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    SetFisVersionBytes (pDimm, pOptionalDataPolicy);
    CopyMem_S (pOptionalDataPolicy + 2, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdSetOptionalConfigurationDataPolicy (
  IN DIMM         *pDimm,
  IN const UINT8  *pOptionalDataPolicy
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pOptionalDataPolicy == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtSetFeatures, SubopOptionalDataPolicy);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // The record starts with the two FIS version bytes; the policy follows.
  CopyMem_S (pFwCmd->InputPayload, FW_CMD_SMALL_PAYLOAD_SIZE, pOptionalDataPolicy + 2, FW_CMD_SMALL_PAYLOAD_SIZE);
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  NVDIMM_DBG ("FW CMD Status %d", pFwCmd->Status);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set the optional configuration data policy of Dimm 0x%x, FIS status %d (RC = 0x%x)",
                pDimm->DeviceHandle, pFwCmd->Status, ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetViralPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  *pViralPolicyPayload
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pViralPolicyPayload == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopViralPolicy);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  NVDIMM_DBG ("FW CMD Status %d", pFwCmd->Status);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending PtGetViralPolicy command (RC = 0x%x)", ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pViralPolicyPayload, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
