/** @file
  The shim's entry of the module pass-through: one firmware command to one
  module, through the operating system.
**/

#ifndef SHIM_PASS_THRU_H_
#define SHIM_PASS_THRU_H_

#include <Base.h>
#include <core/FwCmdRecord.h>

/**
  Sends pCmd to the module device DeviceHandle: DimmID holds the handle for
  the time of the operating-system call and is put back afterwards, also on
  failure. While a session records, the command is stored with its answer
  (a failure to store it is logged and changes nothing); while one plays
  back, the answer comes from the next recorded command and no device is
  touched.

  @retval EFI_SUCCESS            The module carried the command out.
  @retval EFI_DEVICE_ERROR       It failed; Status and DsmStatus say how (both
                                 0 when the module was not reached).
  @retval EFI_INVALID_PARAMETER  pCmd is NULL.
  @retval EFI_LOAD_ERROR         Playback: the next recorded command is
                                 another one, or its record is damaged.
  @retval others                 Playback: the recorded status, or
                                 EFI_NOT_FOUND when no recorded command is
                                 left.
**/
EFI_STATUS
DefaultPassThruOnDevice (
  IN     UINT32  DeviceHandle,
  IN OUT FW_CMD  *pCmd
  );

/**
  Sends one firmware command to the module pDimm (the module core's DIMM
  record, of which only DeviceHandle is read). The time-out is not used.

  @retval EFI_INVALID_PARAMETER  pDimm or pCmd is NULL.
  @retval other                  As DefaultPassThruOnDevice.
**/
template <typename DIMM_RECORD>
inline EFI_STATUS
DefaultPassThru (
  IN     DIMM_RECORD  *pDimm,
  IN OUT FW_CMD       *pCmd,
  IN     UINT64       Timeout
  )
{
  (VOID)Timeout;
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return DefaultPassThruOnDevice (pDimm->DeviceHandle, pCmd);
}

#endif // SHIM_PASS_THRU_H_
