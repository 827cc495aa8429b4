/** @file
  The way down to a module: the choice of transport, the SMBus wrap,
  PassThru, the failure rule and the generic small-payload command.
**/

#include <core/FwCmdTransport.h>
#include <core/Dimm.h>
#include <core/TransportAttribs.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <shim/PassThru.h>
#include <Library/MemoryAllocationLib.h>

// Byte 2 and the UINT32 at byte 8 of the SMBus head carry these values for
// every wrapped command; their meaning is the module firmware's.
#define SMBUS_WRAP_BYTE2_VALUE    1
#define SMBUS_WRAP_OFFSET8_VALUE  1000u

static const CHAR8  *mMethodNames[] = { "ddrt lp", "ddrt sp", "smbus" };

EFI_STATUS
DeterminePassThruMethod (
  IN  DIMM     *pDimm,
  IN  UINT8    Opcode,
  IN  UINT8    SubOpcode,
  IN  BOOLEAN  IsLargePayloadCommand,
  OUT UINT32   *pMethod
  )
{
  EFI_STATUS             ReturnCode;
  FIS_TRANSPORT_ATTRIBS  Attribs;
  UINT16                 Bits;

  if (pDimm == NULL || pMethod == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pMethod = FisMethodSmbus;

  ReturnCode = GetTransportAttributesFromProtocol (&Attribs);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  switch (Attribs.Protocol) {
    case FisTransportSmbus:
      *pMethod = FisMethodSmbus;
      return EFI_SUCCESS;

    case FisTransportDdrt:
      if (Attribs.PayloadSize == FisPayloadSmall) {
        *pMethod = FisMethodDdrtSmall;
        return EFI_SUCCESS;
      }
      if (Attribs.PayloadSize == FisPayloadLarge) {
        *pMethod = FisMethodDdrtLarge;
        return EFI_SUCCESS;
      }
      if (Attribs.PayloadSize == FisPayloadAuto) {
        *pMethod = IsLargePayloadCommand ? FisMethodDdrtLarge : FisMethodDdrtSmall;
        return EFI_SUCCESS;
      }
      break;

    case FisTransportAuto:
      if (Attribs.PayloadSize != FisPayloadSmall && Attribs.PayloadSize != FisPayloadAuto) {
        break;
      }
      Bits = pDimm->BootStatusBitmask;
      if ((Bits & DIMM_BOOT_STATUS_DDRT_NOT_READY) != 0 && (Bits & DIMM_BOOT_STATUS_SMBUS_NOT_READY) != 0 &&
          !(Opcode == PtEmulatedBiosCommands && SubOpcode == SubopGetBSR))
      {
        NVDIMM_ERR ("PMem module ddrt and smbus interfaces not available. Cancelling PassThru()");
        return EFI_DEVICE_ERROR;
      }
      if (IsLargePayloadCommand && Attribs.PayloadSize == FisPayloadAuto &&
          (Bits & (DIMM_BOOT_STATUS_MEDIA_BITS | DIMM_BOOT_STATUS_DDRT_NOT_READY)) == 0)
      {
        *pMethod = FisMethodDdrtLarge;
      } else if ((Bits & DIMM_BOOT_STATUS_DDRT_NOT_READY) != 0) {
        *pMethod = FisMethodSmbus;
      } else {
        *pMethod = FisMethodDdrtSmall;
      }
      return EFI_SUCCESS;

    default:
      break;
  }

  NVDIMM_ERR ("Invalid Attribs state of %d, %d detected. Exiting", Attribs.Protocol, Attribs.PayloadSize);
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS
PassThru (
  IN     DIMM    *pDimm,
  IN OUT FW_CMD  *pCmd,
  IN     UINT64  Timeout
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     IsLargePayloadCommand;
  UINT32      Method;
  UINT8       Kept[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT32      WrapValue;

  (VOID)Timeout;
  if (pDimm == NULL || pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  IsLargePayloadCommand = (pCmd->InputLargePayloadSize > 0 || pCmd->OutputLargePayloadSize > 0);
  Method                = FisMethodSmbus;
  ReturnCode = DeterminePassThruMethod (pDimm, pCmd->Opcode, pCmd->SubOpcode, IsLargePayloadCommand, &Method);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("DeterminePassThruMethod(pDimm, pCmd->Opcode, pCmd->SubOpcode, IsLargePayloadCommand, &Method)",
                        ReturnCode);
    return ReturnCode;
  }
  NVDIMM_DBG ("Calling 0x%x:0x%x over %s on KOLVM 0x%x", pCmd->Opcode, pCmd->SubOpcode, mMethodNames[Method],
              pDimm->DeviceHandle);

  if (Method == FisMethodSmbus) {
    CopyBytes (Kept, pCmd->InputPayload, sizeof (Kept));
    ZeroBytes (pCmd->InputPayload, sizeof (pCmd->InputPayload));
    pCmd->InputPayload[0] = pCmd->Opcode;
    pCmd->InputPayload[1] = pCmd->SubOpcode;
    pCmd->InputPayload[2] = SMBUS_WRAP_BYTE2_VALUE;
    WrapValue             = SMBUS_WRAP_OFFSET8_VALUE;
    CopyBytes (&pCmd->InputPayload[8], &WrapValue, sizeof (WrapValue));
    CopyBytes (&pCmd->InputPayload[SMBUS_WRAP_HEAD_SIZE], Kept, sizeof (Kept));
    pCmd->InputPayloadSize = SMBUS_WRAP_PAYLOAD_SIZE;
    pCmd->Opcode           = PtEmulatedBiosCommands;
    pCmd->SubOpcode        = SubopExtVendorSpecific;
  }

  // Before and after: the answer of a replayed session sets the output size.
  NoteFwCmdLargeSizes (pCmd);
  ReturnCode = DefaultPassThru (pDimm, pCmd, PT_TIMEOUT_INTERVAL);
  NoteFwCmdLargeSizes (pCmd);

  if (Method == FisMethodSmbus) {
    pCmd->Opcode    = pCmd->InputPayload[0];
    pCmd->SubOpcode = pCmd->InputPayload[1];
    ZeroBytes (pCmd->InputPayload, sizeof (pCmd->InputPayload));
    CopyBytes (pCmd->InputPayload, Kept, sizeof (Kept));
    pCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  }
  return ReturnCode;
}

EFI_STATUS
IsLargePayloadAvailable (
  IN  DIMM     *pDimm,
  OUT BOOLEAN  *pLargePayloadAvailable
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      Method;

  if (pDimm == NULL || pLargePayloadAvailable == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = DeterminePassThruMethod (pDimm, 0, 0, TRUE, &Method);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *pLargePayloadAvailable = (Method == FisMethodDdrtLarge);
  return EFI_SUCCESS;
}

EFI_STATUS
MapFisStatusToEfiStatus (
  IN UINT8  FisStatus
  )
{
  switch (FisStatus) {
    case FIS_STS_SUCCESS:
      return EFI_SUCCESS;
    case FIS_STS_INVALID_PARAM:
    case FIS_STS_INVALID_ALIGNMENT:
      return EFI_INVALID_PARAMETER;
    case FIS_STS_DATA_XFER_ERR:
    case FIS_STS_INTERNAL_DEVICE_ERR:
    case FIS_STS_NO_RESOURCES:
      return EFI_DEVICE_ERROR;
    case FIS_STS_UNSUPPORTED_CMD:
    case FIS_STS_INJECTION_DISABLED:
      return EFI_UNSUPPORTED;
    case FIS_STS_DEVICE_BUSY:
      return EFI_NO_RESPONSE;
    case FIS_STS_INCORRECT_NONCE:
    case FIS_STS_CONFIG_LOCKED:
      return EFI_ACCESS_DENIED;
    case FIS_STS_SECURITY_CHK_FAIL:
    case FIS_STS_INVALID_SEC_STATE:
      return EFI_SECURITY_VIOLATION;
    case FIS_STS_DATA_NOT_SET:
      return EFI_NOT_STARTED;
    case FIS_STS_TIMEOUT_OCCURRED:
      return EFI_TIMEOUT;
    case FIS_STS_MEDIA_DISABLED:
      return EFI_NO_MEDIA;
    default:
      return EFI_ABORTED;
  }
}

EFI_STATUS
ConvertFwCmdFailure (
  IN const FW_CMD  *pCmd OPTIONAL,
  IN EFI_STATUS    PassThruStatus
  )
{
  if (pCmd == NULL) {
    return PassThruStatus;
  }
  if (pCmd->Status != 0) {
    NVDIMM_ERR ("Firmware cmd 0x%x:0x%x failed! FIS Error code: 0x%x", pCmd->Opcode, pCmd->SubOpcode, pCmd->Status);
    return MapFisStatusToEfiStatus (pCmd->Status);
  }
  if (pCmd->DsmStatus != 0) {
    NVDIMM_ERR ("DSM for fw cmd 0x%x:0x%x failed! DSM Error code: 0x%x", pCmd->Opcode, pCmd->SubOpcode,
                pCmd->DsmStatus);
    return EFI_ABORTED;
  }
  return PassThruStatus;
}

EFI_STATUS
SendFwCmd (
  IN  DIMM         *pDimm,
  IN  FW_CMD       *pFwCmd,
  IN  const CHAR8  *pCommandName OPTIONAL,
  IN  BOOLEAN      WarnOnFailure,
  OUT VOID         *pAnswer OPTIONAL,
  IN  UINT32       AnswerSize
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    if (pCommandName != NULL && WarnOnFailure) {
      NVDIMM_WARN ("Error detected when sending %s command (RC = 0x%x, Status = %d)", pCommandName, ReturnCode,
                   pFwCmd->Status);
    } else if (pCommandName != NULL) {
      NVDIMM_DBG ("Error detected when sending %s command (RC = 0x%x)", pCommandName, ReturnCode);
    }
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else if (pAnswer != NULL && AnswerSize != 0) {
    // Never more than the answer holds, never more than the caller's room.
    CopyBytes (pAnswer, pFwCmd->OutputPayload,
               AnswerSize < sizeof (pFwCmd->OutputPayload) ? AnswerSize : sizeof (pFwCmd->OutputPayload));
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdSmallPayload (
  IN  DIMM        *pDimm,
  IN  UINT8       Opcode,
  IN  UINT8       SubOpcode,
  IN  const VOID  *pInput OPTIONAL,
  IN  UINT8       InputSize,
  OUT VOID        *pOutput OPTIONAL,
  IN  UINT8       OutputSize
  )
{
  FW_CMD  *pFwCmd;

  if (pDimm == NULL) {
    NVDIMM_ERR_NULL_ARG ("pDimm");
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = AllocateFwCmd ();
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pFwCmd");
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->DimmID           = pDimm->DimmID;
  pFwCmd->Opcode           = Opcode;
  pFwCmd->SubOpcode        = SubOpcode;
  pFwCmd->InputPayloadSize = InputSize;
  if (InputSize != 0 && pInput != NULL) {
    CopyMem_S (pFwCmd->InputPayload, sizeof (pFwCmd->InputPayload), pInput, InputSize);
  }
  pFwCmd->OutputPayloadSize = OutputSize;
  return SendFwCmd (pDimm, pFwCmd, NULL, FALSE, pOutput, OutputSize);
}
