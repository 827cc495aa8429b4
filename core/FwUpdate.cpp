/** @file
  Firmware update transfer.
**/

#include <core/FwUpdate.h>

#include <Library/MemoryAllocationLib.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <shim/DebugLog.h>

/// A refused packet counts as busy when either status byte says so.
static BOOLEAN
IsBusyAnswer (
  IN const FW_CMD  *pFwCmd
  )
{
  return pFwCmd->Status == FIS_STS_DEVICE_BUSY || pFwCmd->DsmStatus == FIS_STS_DEVICE_BUSY;
}

/**
  Before a busy packet goes again: a running address range scrub keeps the
  module busy, so it is switched off. Failures here do not end the transfer.
**/
static VOID
StopRunningScrub (
  IN DIMM  *pDimm
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       ArsStatus;

  ArsStatus  = ARS_STATUS_UNKNOWN;
  ReturnCode = FwCmdGetARS (pDimm, &ArsStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Ignoring failure with %s. RC: %d", "FwCmdGetARS(pDimm, &ArsStatus)", ReturnCode);
    return;
  }
  if (ArsStatus == ARS_STATUS_IN_PROGRESS) {
    NVDIMM_DBG ("ARS in progress. Disabling ARS.\n");
    ReturnCode = FwCmdDisableARS (pDimm);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Ignoring failure with %s. RC: %d", "FwCmdDisableARS(pDimm)", ReturnCode);
    }
  }
}

EFI_STATUS
FwCmdUpdateFw (
  IN  DIMM            *pDimm,
  IN  const UINT8     *pImage,
  IN  UINT64          ImageSize,
  OUT NVM_STATUS      *pNvmStatus,
  IN  COMMAND_STATUS  *pCommandStatus OPTIONAL
  )
{
  PT_INPUT_PAYLOAD_FW_UPDATE  Request;
  FW_CMD                      *pFwCmd;
  EFI_STATUS                  ReturnCode;
  BOOLEAN                     LargePayloadAvailable;
  UINT64                      PacketSize;
  UINT64                      Sent;
  UINT64                      Length;
  UINT64                      PreviousLength;
  UINT32                      PacketNumber;
  UINT32                      BusyAnswers;
  UINT32                      Phase;

  pFwCmd = NULL;
  if (pDimm == NULL || pImage == NULL || pNvmStatus == NULL) {
    ReturnCode = EFI_INVALID_PARAMETER;
    goto Finish;
  }
  // An empty image would be reported staged without a byte sent; a larger
  // one cannot be numbered or placed.
  if (ImageSize == 0 || ImageSize > UPDATE_FIRMWARE_MAX_IMAGE_SIZE) {
    NVDIMM_ERR ("Firmware image size %llu outside 1 to %llu bytes", ImageSize, UPDATE_FIRMWARE_MAX_IMAGE_SIZE);
    ReturnCode = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  pFwCmd = NewFwCmd (pDimm, PtUpdateFw, SubopUpdateFw);
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pFwCmd");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

  LargePayloadAvailable = FALSE;
  ReturnCode            = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  ZeroBytes (&Request, sizeof (Request));
  if (LargePayloadAvailable) {
    Request.PayloadTypeSelector   = UPDATE_FIRMWARE_LARGE_PAYLOAD;
    pFwCmd->InputLargePayloadSize = (UINT32)ImageSize;
    PacketSize                    = ImageSize;
  } else {
    Request.PayloadTypeSelector = UPDATE_FIRMWARE_SMALL_PAYLOAD;
    PacketSize                  = UPDATE_FIRMWARE_SMALL_PAYLOAD_DATA_PACKET_SIZE;
  }

  Sent           = 0;
  PreviousLength = 0;
  PacketNumber   = 0;
  BusyAnswers    = 0;
  while (Sent < ImageSize) {
    if (pCommandStatus != NULL) {
      SetObjProgress (pCommandStatus, pDimm->DeviceHandle, (UINT8)(Sent * 100 / ImageSize));
    }

    if (Sent == 0) {
      Phase = UPDATE_FIRMWARE_PHASE_START;
    } else if (Sent < ImageSize - PreviousLength) {
      Phase = UPDATE_FIRMWARE_PHASE_CONTINUE;
    } else {
      Phase = UPDATE_FIRMWARE_PHASE_END;
    }
    Request.PacketHeader = (UINT16)((PacketNumber << 2) | Phase);

    Length = ImageSize - Sent;
    if (Length > PacketSize) {
      Length = PacketSize;
    }
    NVDIMM_DBG ("BytesToCopy: %d %d / %d. TT: 0x%x", Length, Sent, ImageSize, Phase);
    if (LargePayloadAvailable) {
      CopyBytes (pFwCmd->InputLargePayload, pImage + Sent, Length);
    } else {
      ZeroBytes (Request.Data, sizeof (Request.Data));
      CopyBytes (Request.Data, pImage + Sent, Length);
    }
    CopyBytes (pFwCmd->InputPayload, &Request, sizeof (Request));
    pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

    ReturnCode = PassThru (pDimm, pFwCmd, PT_UPDATEFW_TIMEOUT_INTERVAL);
    if (!EFI_ERROR (ReturnCode)) {
      PacketNumber++;
      Sent          += Length;
      PreviousLength = Length;
      continue;
    }

    if (IsBusyAnswer (pFwCmd)) {
      // Counted over the whole transfer: accepted packets do not reset it.
      BusyAnswers++;
      if (BusyAnswers >= UPDATE_FIRMWARE_MAX_BUSY_ANSWERS) {
        *pNvmStatus = NVM_ERR_BUSY_DEVICE;
        ReturnCode  = EFI_ABORTED;
        goto Finish;
      }
      StopRunningScrub (pDimm);
      continue;
    }

    if (pFwCmd->Status == FIS_STS_FW_UPDATE_ALREADY_OCCURRED) {
      NVDIMM_DBG ("FW Update failed, FW already occurred\n");
      *pNvmStatus = NVM_ERR_FW_ALREADY_STAGED;
    } else {
      *pNvmStatus = NVM_ERR_COMMAND_FAILED;
    }
    goto Finish;
  }

  pDimm->FwImageStaged = TRUE;
  *pNvmStatus          = NVM_SUCCESS_FW_RESET_REQUIRED;
  ReturnCode           = EFI_SUCCESS;

Finish:
  if (pCommandStatus != NULL && pDimm != NULL) {
    ClearNvmStatus (GetObjectStatus (pCommandStatus, pDimm->DeviceHandle), NVM_OPERATION_IN_PROGRESS);
  }
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
