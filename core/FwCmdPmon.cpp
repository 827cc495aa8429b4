/** @file
  Builders of the performance-monitor register commands: one parameter byte
  each way.
**/

#include <core/MailboxCommands.h>

#include <core/FwCmdBuilder.h>

EFI_STATUS
FwCmdGetPMONRegisters (
  IN  DIMM   *pDimm,
  IN  UINT8  SmartDataMask,
  OUT UINT8  *pPayloadPMONRegisters
  )
{
  FW_CMD  *pFwCmd;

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
  return SendFwCmd (pDimm, pFwCmd, "PMONRegisters", TRUE, pPayloadPMONRegisters, FW_CMD_SMALL_PAYLOAD_SIZE);
}

EFI_STATUS
FwCmdSetPMONRegisters (
  IN DIMM   *pDimm,
  IN UINT8  PMONGroupEnable
  )
{
  FW_CMD  *pFwCmd;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtSetFeatures, SubopPMONRegisters);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->InputPayload[0]  = PMONGroupEnable;
  pFwCmd->InputPayloadSize = sizeof (PMONGroupEnable);
  return SendFwCmd (pDimm, pFwCmd, "PMONRegisters", TRUE, NULL, 0);
}
