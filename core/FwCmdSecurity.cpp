/** @file
  Builders of the security questions: security info, the opt-in state of
  one code, and the access restriction of one command.
**/

#include <core/MailboxCommands.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdPayloads.h>
#include <shim/DebugLog.h>

/// The one opt-in code that modules below FIS 2.3 answer.
#define OPT_IN_CODE_S3_RESUME  3

EFI_STATUS
FwCmdGetSecurityInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pSecurityPayload
  )
{
  FW_CMD  *pFwCmd;

  if (pDimm == NULL || pSecurityPayload == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetSecInfo, SubopGetSecState);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  return SendFwCmd (pDimm, pFwCmd, "PtGetSecInfo", FALSE, pSecurityPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
}

EFI_STATUS
FwCmdGetSecurityOptIn (
  IN  DIMM    *pDimm,
  IN  UINT16  OptInCode,
  OUT UINT8   *pSecurityOptIn
  )
{
  EFI_STATUS                             ReturnCode;
  FW_CMD                                 *pFwCmd;
  PT_INPUT_PAYLOAD_GET_SECURITY_OPT_IN   *pInput;
  UINT16                                 Received;

  if (pDimm == NULL || pSecurityOptIn == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (!IsFisAtLeast (pDimm, 2, 2) || (!IsFisAtLeast (pDimm, 2, 3) && OptInCode != OPT_IN_CODE_S3_RESUME)) {
    return EFI_UNSUPPORTED;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetSecInfo, SubopGetSecOptIn);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pInput                    = (PT_INPUT_PAYLOAD_GET_SECURITY_OPT_IN *)pFwCmd->InputPayload;
  pInput->OptInCode         = OptInCode;
  pFwCmd->InputPayloadSize  = sizeof (*pInput);
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "PtGetSecOptIn", FALSE, pSecurityOptIn, FW_CMD_SMALL_PAYLOAD_SIZE);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The answer echoes the code; the caller's copy may be unaligned.
  Received = ReadU16Unaligned (pSecurityOptIn + OFFSET_OF (PT_OUTPUT_PAYLOAD_GET_SECURITY_OPT_IN, OptInCode));
  if (Received != OptInCode) {
    NVDIMM_DBG ("Error detected when sending PtGetSecOptIn command (Requested OptInCode = %d , Received OptInCode = %d)",
                OptInCode, Received);
    ReturnCode = EFI_NOT_FOUND;
  }
  return ReturnCode;
}

EFI_STATUS
FwCmdGetCommandAccessPolicy (
  IN  DIMM   *pDimm,
  IN  UINT8  Opcode,
  IN  UINT8  SubOpcode,
  OUT UINT8  *pRestriction
  )
{
  EFI_STATUS                                 ReturnCode;
  FW_CMD                                     *pFwCmd;
  PT_INPUT_PAYLOAD_GET_COMMAND_ACCESS_POLICY *pInput;

  if (pDimm == NULL || pRestriction == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopCommandAccessPolicy);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pInput                    = (PT_INPUT_PAYLOAD_GET_COMMAND_ACCESS_POLICY *)pFwCmd->InputPayload;
  pInput->Opcode            = Opcode;
  pInput->SubOpcode         = SubOpcode;
  pFwCmd->InputPayloadSize  = sizeof (*pInput);
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending GetCommandAccessPolicy command (RC = 0x%x)", ReturnCode);
    NVDIMM_DBG ("FW CMD Status 0x%x", pFwCmd->Status);
    // The module cannot tell the restriction of this command: not a failure of the module.
    if (pFwCmd->Status == FIS_STS_INVALID_PARAM) {
      ReturnCode = EFI_UNSUPPORTED;
    } else {
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
    }
  } else {
    *pRestriction = pFwCmd->OutputPayload[0];
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
