/** @file
  The shim's entry of the module pass-through.
**/

#include <shim/PassThru.h>
#include <common/PbrRecords.h>
#include <os/Os.h>
#include <shim/DebugLog.h>
#include <shim/PbrMode.h>

EFI_STATUS
DefaultPassThruOnDevice (
  IN     UINT32  DeviceHandle,
  IN OUT FW_CMD  *pCmd
  )
{
  EFI_STATUS  Status;
  EFI_STATUS  RecordStatus;
  UINT32      BuilderDimmId;

  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Playback answers from the session and touches no device; the record is
  // looked up with the builder's DimmID.
  if (ShimPbrMode () == SHIM_PBR_MODE_PLAYBACK) {
    RecordStatus = PbrGetPassThruRecord (&gPbrContext, pCmd, &Status);
    return EFI_ERROR (RecordStatus) ? RecordStatus : Status;
  }

  BuilderDimmId = pCmd->DimmID;
  pCmd->DimmID  = DeviceHandle;
  Status        = OsPassThru (NULL, pCmd);
  if (ShimPbrMode () == SHIM_PBR_MODE_RECORD) {
    // Recorded while DimmID still names the device.
    RecordStatus = PbrSetPassThruRecord (&gPbrContext, pCmd, Status);
    if (EFI_ERROR (RecordStatus)) {
      DebugLogPrint (LOG_LEVEL_ERROR, "PBR failed to record transaction. RC: 0x%x\n", RecordStatus);
    }
  }
  pCmd->DimmID = BuilderDimmId;
  return Status;
}
