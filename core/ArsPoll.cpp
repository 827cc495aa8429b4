/** @file
  Waiting for the module's address-range-scrub control operation to end.
**/

#include <Library/MemoryAllocationLib.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>

// Polls the module's long-operation status until the scrub command is no longer busy. The timeout
// is turned into a number of polls with a stall after each busy answer, so the time the status
// command itself takes is not counted. A failed command ends the wait at once.
#define ARS_POLL_INTERVAL_US      100000u
#define MICROSECONDS_PER_SECOND   1000000u

// Returns EFI_TIMEOUT when every poll found the operation busy.
EFI_STATUS
PollOnArsDeviceBusy (
  IN DIMM    *pDimm,
  IN UINT32  TimeoutSeconds
  )
{
  EFI_STATUS                        ReturnCode;
  UINT32                            Polls;
  UINT32                            Index;
  UINT8                             FisStatus;
  PT_OUTPUT_PAYLOAD_LONG_OP_STATUS  LongOpStatus;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // 32-bit arithmetic, as the module firmware's tools count it.
  Polls = (UINT32)(TimeoutSeconds * MICROSECONDS_PER_SECOND) / ARS_POLL_INTERVAL_US;
  // A timeout of 3 seconds gives 30 polls; 0 gives none and is refused.
  if (Polls == 0) {
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < Polls; Index++) {
    ZeroBytes (&LongOpStatus, sizeof (LongOpStatus));
    FisStatus  = 0;
    ReturnCode = FwCmdGetLongOperationStatus (pDimm, &FisStatus, (UINT8 *)&LongOpStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR ("Error occurred while polling for ARS enable/disable state.\n");
      return ReturnCode;
    }
    // The status of some other long operation must not be taken for that of the scrub.
    if (LongOpStatus.CmdOpcode != PtSetFeatures || LongOpStatus.CmdSubOpcode != SubopAddressRangeScrub) {
      NVDIMM_ERR ("Unexpected opcode/subopcodes retrieved with Get Long Op Status\n");
      return EFI_DEVICE_ERROR;
    }
    if (LongOpStatus.StatusCode != FIS_STS_DEVICE_BUSY) {
      return EFI_SUCCESS;
    }
    gBootServices->Stall (ARS_POLL_INTERVAL_US);
  }
  return EFI_TIMEOUT;
}
