/** @file
  Builders of the performance-monitor register commands: one parameter byte
  each way.
**/

#include <core/FwCmds.h>

#include <common/Utility.h>
#include <core/FwCmdBuilder.h>
#include <shim/DebugLog.h>
#include <shim/Pool.h>

EFI_STATUS
FwCmdGetPMONRegisters (
  IN  DIMM   *pDimm,
  IN  UINT8  SmartDataMask,
  OUT UINT8  *pPayloadPMONRegisters
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pPayloadPMONRegisters == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopPMONRegisters);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->InputPayload[0]   = SmartDataMask;
  pFwCmd->InputPayloadSize  = sizeof (SmartDataMask);
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Error detected when sending PMONRegisters command (RC = 0x%x, Status = %d)", ReturnCode,
                 pFwCmd->Status);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pPayloadPMONRegisters, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  ReleasePool (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdSetPMONRegisters (
  IN DIMM   *pDimm,
  IN UINT8  PMONGroupEnable
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtSetFeatures, SubopPMONRegisters);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->InputPayload[0]  = PMONGroupEnable;
  pFwCmd->InputPayloadSize = sizeof (PMONGroupEnable);
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Error detected when sending PMONRegisters command (RC = 0x%x, Status = %d)", ReturnCode,
                 pFwCmd->Status);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  }

  ReleasePool (pFwCmd);
  return ReturnCode;
}
