/** @file
  Builders of the address range scrub: its state, and stopping it.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdPayloads.h>
#include <shim/DebugLog.h>

/// How long a stopped scrub may take to wind down.
#define ARS_DISABLE_POLL_SECONDS  2

/// The scrub state that the addresses of one answer show.
static UINT8
ClassifyArsState (
  IN const PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB  *pArs
  )
{
  UINT64  Start;
  UINT64  End;
  UINT64  Current;
  BOOLEAN Running;

  Start   = pArs->StartAddress;
  End     = pArs->EndAddress;
  Current = pArs->CurrentAddress;
  Running = pArs->ScrubStatus != 0;

  if (Current == End && !Running) {
    return ARS_STATUS_COMPLETED;
  }
  if (Start < Current && Current < End && !Running) {
    return ARS_STATUS_ABORTED;
  }
  if (Current == 0 || Current == Start) {
    return ARS_STATUS_NOT_STARTED;
  }
  if (Current > Start && Running) {
    return ARS_STATUS_IN_PROGRESS;
  }
  return ARS_STATUS_UNKNOWN;
}

EFI_STATUS
FwCmdGetARS (
  IN  DIMM   *pDimm,
  OUT UINT8  *pDimmARSStatus
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pDimmARSStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pDimmARSStatus = ARS_STATUS_UNKNOWN;
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopAddressRangeScrub);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending Firmware Get AddressRangeScrub command (RC = 0x%x, Status = %d)",
                ReturnCode, pFwCmd->Status);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    *pDimmARSStatus = ClassifyArsState ((const PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB *)pFwCmd->OutputPayload);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdDisableARS (
  IN DIMM  *pDimm
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtSetFeatures, SubopAddressRangeScrub);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // All zero: scrub off.
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending Firmware Set AddressRangeScrub command (RC = 0x%x, Status = %d)",
                ReturnCode, pFwCmd->Status);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
    goto Finish;
  }

  NVDIMM_DBG ("Polling ARS long op status to verify ARS disabled completed.");
  ReturnCode = PollOnArsDeviceBusy (pDimm, ARS_DISABLE_POLL_SECONDS);
  NVDIMM_DBG ("Finished polling long op, return val = %x", ReturnCode);

Finish:
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
