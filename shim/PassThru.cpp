/** @file
  The shim's entry of the module pass-through.
**/

#include <shim/PassThru.h>
#include <os/Os.h>
#include <shim/PbrMode.h>

EFI_STATUS
DefaultPassThruOnDevice (
  IN     UINT32  DeviceHandle,
  IN OUT FW_CMD  *pCmd
  )
{
  EFI_STATUS  Status;
  UINT32      BuilderDimmId;

  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Playback answers from the session without touching a device, recording
  // stores every command with its answer: both need the session.
  if (ShimPbrMode () != SHIM_PBR_MODE_NORMAL) {
    return EFI_UNSUPPORTED;
  }

  BuilderDimmId = pCmd->DimmID;
  pCmd->DimmID  = DeviceHandle;
  Status        = OsPassThru (NULL, pCmd);
  pCmd->DimmID  = BuilderDimmId;
  return Status;
}
