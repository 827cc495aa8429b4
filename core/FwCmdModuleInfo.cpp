/** @file
  Builders of the module-information commands: device characteristics,
  partition, DDRT I/O init, latch-system-shutdown and extended ADR info, the
  boot status register and the firmware image info.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/FwCmdBuilder.h>
#include <shim/DebugLog.h>

/// Boot status register values that mean the module did not answer.
#define BSR_NOT_ANSWERED_LOW   0x0ull
#define BSR_NOT_ANSWERED_HIGH  MAX_UINT64

EFI_STATUS
FwCmdDeviceCharacteristics (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayload
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || ppPayload == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtIdentifyDimm, SubopDeviceCharacteristics);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *ppPayload = (UINT8 *)AllocateZeroPool (FW_CMD_FIS_VERSION_RECORD_SIZE);
  if (*ppPayload == NULL) {
    FreeFwCmd (pFwCmd);
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "Device Characteristics", FALSE, *ppPayload + 2, FW_CMD_SMALL_PAYLOAD_SIZE);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (*ppPayload);
    *ppPayload = NULL;
    return ReturnCode;
  }
  SetFisVersionBytes (pDimm, *ppPayload);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetDimmPartitionInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pPartitionInfo
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pPartitionInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopDimmPartitionInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending GetAdminFeatures command (RC = 0x%x)", ReturnCode);
    NVDIMM_DBG ("FW CMD Status %d", pFwCmd->Status);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pPartitionInfo, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetDdrtIoInitInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pDdrtIoInitInfo
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pDdrtIoInitInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopDdrtIoInitInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to get DDRT IO init info");
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pDdrtIoInitInfo, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetLatchSystemShutdownStateInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pLatchInfo
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pLatchInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopLatchSystemShutdownState);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to get Latch System Shutdown State info");
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pLatchInfo, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetExtendedAdrInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pExtendedAdrInfo
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pExtendedAdrInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (!IsFisAtLeast (pDimm, 2, 0)) {
    return EFI_UNSUPPORTED;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopExtendedAdr);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to get extended ADR info");
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pExtendedAdrInfo, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetBsr (
  IN  DIMM    *pDimm,
  OUT UINT64  *pBsrValue
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pBsrValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtEmulatedBiosCommands, SubopGetBSR);
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pFwCmd");
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = sizeof (UINT64);
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "BIOS emulated GetBSR", FALSE, pBsrValue, sizeof (*pBsrValue));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  NVDIMM_DBG ("Bsr received is 0x%x", *pBsrValue);
  if (*pBsrValue == BSR_NOT_ANSWERED_LOW || *pBsrValue == BSR_NOT_ANSWERED_HIGH) {
    ReturnCode = EFI_NO_RESPONSE;
    NVDIMM_ERR_FAILURE ("EFI_NO_RESPONSE", ReturnCode);
  }
  return ReturnCode;
}

EFI_STATUS
FwCmdGetFirmwareImageInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadFwImage
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];

  if (pDimm == NULL || ppPayloadFwImage == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopFirmwareImageInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "FirmwareImageInfo", TRUE, Answer, sizeof (Answer));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *ppPayloadFwImage = (UINT8 *)AllocateCopyOfPool (sizeof (Answer), Answer);
  return (*ppPayloadFwImage == NULL) ? EFI_OUT_OF_RESOURCES : ReturnCode;
}
