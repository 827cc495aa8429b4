/** @file
  Firmware commands and firmware tables as records of a playback-and-record
  session.
**/

#include <common/PbrRecords.h>
#include <common/PbrInternal.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

/// The expression named when appending a command record fails.
#define PBR_APPEND_COMMAND  "PbrSetData( PBR_PASS_THRU_SIG, NULL, DataSize, FALSE, &pData, NULL)"

EFI_STATUS
PbrSetPassThruRecord (
  IN PBR_CONTEXT   *pContext,
  IN const FW_CMD  *pCmd,
  IN EFI_STATUS    ReturnCode
  )
{
  PbrPassThruReq   Request;
  PbrPassThruResp  Response;
  UINT8            *pData;
  UINT32           DataSize;
  EFI_STATUS       Status;

  if (pContext == NULL || pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pContext->Mode != PBR_MODE_RECORD) {
    return EFI_SUCCESS;
  }
  // The record copies every payload from its area of the command.
  if (pCmd->InputPayloadSize > sizeof (pCmd->InputPayload) ||
      pCmd->InputLargePayloadSize > sizeof (pCmd->InputLargePayload) ||
      pCmd->OutputPayloadSize > sizeof (pCmd->OutputPayload) ||
      pCmd->OutputLargePayloadSize > sizeof (pCmd->OutputLargePayload))
  {
    NVDIMM_ERR ("Command 0x%x:0x%x not recorded: a payload size exceeds its area\n", pCmd->Opcode,
                pCmd->SubOpcode);
    return EFI_INVALID_PARAMETER;
  }

  DataSize = (UINT32)(sizeof (Request) + pCmd->InputPayloadSize + pCmd->InputLargePayloadSize +
                      sizeof (Response) + pCmd->OutputPayloadSize + pCmd->OutputLargePayloadSize);
  Status = PbrCtxSetData (pContext, PBR_PASS_THRU_SIG, NULL, DataSize, FALSE, (VOID **)&pData, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR_FAILURE (PBR_APPEND_COMMAND, Status);
    return Status;
  }

  ZeroBytes (&Request, sizeof (Request));
  Request.Signature             = PBR_PASS_THRU_REQ_SIG;
  Request.DimmId                = pCmd->DimmID;
  Request.Opcode                = pCmd->Opcode;
  Request.SubOpcode             = pCmd->SubOpcode;
  Request.InputPayloadSize      = pCmd->InputPayloadSize;
  Request.InputLargePayloadSize = pCmd->InputLargePayloadSize;
  CopyBytes (pData, &Request, sizeof (Request));
  pData += sizeof (Request);
  PbrCopyData (pData, pCmd->InputPayloadSize, pCmd->InputPayload, pCmd->InputPayloadSize);
  pData += pCmd->InputPayloadSize;
  PbrCopyData (pData, pCmd->InputLargePayloadSize, pCmd->InputLargePayload, pCmd->InputLargePayloadSize);
  pData += pCmd->InputLargePayloadSize;

  ZeroBytes (&Response, sizeof (Response));
  Response.Signature              = PBR_PASS_THRU_RESP_SIG;
  Response.Status                 = ReturnCode;
  Response.DimmId                 = pCmd->DimmID;
  Response.OutputPayloadSize      = pCmd->OutputPayloadSize;
  Response.OutputLargePayloadSize = pCmd->OutputLargePayloadSize;
  Response.FisStatus              = pCmd->Status;
  CopyBytes (pData, &Response, sizeof (Response));
  pData += sizeof (Response);
  PbrCopyData (pData, pCmd->OutputPayloadSize, pCmd->OutputPayload, pCmd->OutputPayloadSize);
  pData += pCmd->OutputPayloadSize;
  PbrCopyData (pData, pCmd->OutputLargePayloadSize, pCmd->OutputLargePayload, pCmd->OutputLargePayloadSize);
  return EFI_SUCCESS;
}

/**
  Answers pCmd from one command record of Size bytes. Everything is checked
  before the command is touched.
**/
static EFI_STATUS
AnswerFromRecord (
  IN     const UINT8  *pRecord,
  IN     UINT32       Size,
  IN OUT FW_CMD       *pCmd,
  OUT    EFI_STATUS   *pReturnCode
  )
{
  PbrPassThruReq   Request;
  PbrPassThruResp  Response;
  UINT64           Offset;
  UINT64           OutputOffset;
  BOOLEAN          Mismatch;

  if (Size < sizeof (Request)) {
    NVDIMM_ERR ("Failed to skip past the pass through request\n");
    return EFI_LOAD_ERROR;
  }
  CopyBytes (&Request, pRecord, sizeof (Request));

  Mismatch = FALSE;
  if (Request.Opcode != pCmd->Opcode) {
    NVDIMM_ERR ("Get Passthru Opcode mismatch, expected 0x%x, received 0x%x\n", pCmd->Opcode, Request.Opcode);
    Mismatch = TRUE;
  }
  if (Request.SubOpcode != pCmd->SubOpcode) {
    NVDIMM_ERR ("Get Passthru SubOpcode mismatch, expected 0x%x, received 0x%x\n", pCmd->SubOpcode,
                Request.SubOpcode);
    Mismatch = TRUE;
  }
  if (Mismatch) {
    return EFI_LOAD_ERROR;
  }

  Offset = sizeof (Request) + (UINT64)Request.InputPayloadSize;
  if (Offset > Size) {
    NVDIMM_ERR ("Failed to skip past the InputPayload\n");
    return EFI_LOAD_ERROR;
  }
  Offset += Request.InputLargePayloadSize;
  if (Offset > Size) {
    NVDIMM_ERR ("Failed to skip past the InputLargePayload\n");
    return EFI_LOAD_ERROR;
  }
  if (Offset + sizeof (Response) > Size) {
    NVDIMM_ERR ("Failed to skip past the PbrPassThruResp\n");
    return EFI_LOAD_ERROR;
  }
  CopyBytes (&Response, pRecord + Offset, sizeof (Response));
  Offset += sizeof (Response);

  if (Response.OutputPayloadSize > sizeof (pCmd->OutputPayload) ||
      Response.OutputLargePayloadSize > sizeof (pCmd->OutputLargePayload))
  {
    NVDIMM_ERR ("Recorded output sizes %d and %d exceed the command's areas of %d and %d bytes\n",
                Response.OutputPayloadSize, Response.OutputLargePayloadSize, (UINT32)sizeof (pCmd->OutputPayload),
                (UINT32)sizeof (pCmd->OutputLargePayload));
    return EFI_LOAD_ERROR;
  }
  OutputOffset = Offset;
  Offset      += Response.OutputPayloadSize;
  if (Offset > Size) {
    NVDIMM_ERR ("Failed to skip past the OutputPayload\n");
    return EFI_LOAD_ERROR;
  }
  if (Offset + Response.OutputLargePayloadSize > Size) {
    NVDIMM_ERR ("Failed to skip past the OutputLargePayload\n");
    return EFI_LOAD_ERROR;
  }

  pCmd->Status                 = Response.FisStatus;
  pCmd->OutputPayloadSize      = Response.OutputPayloadSize;
  pCmd->OutputLargePayloadSize = Response.OutputLargePayloadSize;
  PbrCopyData (pCmd->OutputPayload, sizeof (pCmd->OutputPayload), pRecord + OutputOffset,
               Response.OutputPayloadSize);
  PbrCopyData (pCmd->OutputLargePayload, sizeof (pCmd->OutputLargePayload), pRecord + Offset,
               Response.OutputLargePayloadSize);
  *pReturnCode = (EFI_STATUS)Response.Status;
  return EFI_SUCCESS;
}

EFI_STATUS
PbrGetPassThruRecord (
  IN     PBR_CONTEXT  *pContext,
  IN OUT FW_CMD       *pCmd,
  OUT    EFI_STATUS   *pReturnCode
  )
{
  UINT8       *pRecord;
  UINT32      Size;
  EFI_STATUS  Status;

  if (pContext == NULL || pCmd == NULL || pReturnCode == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pContext->Mode != PBR_MODE_PLAYBACK) {
    return EFI_SUCCESS;
  }

  Status = PbrCtxGetData (pContext, PBR_PASS_THRU_SIG, -1, (VOID **)&pRecord, &Size, NULL);
  if (EFI_ERROR (Status)) {
    PrintToOutput (u"Failed to get data!!!!\n");
    return Status;
  }
  Status = AnswerFromRecord (pRecord, Size, pCmd, pReturnCode);
  ReleasePool (pRecord);
  return Status;
}

/// The partition of a table type; 0 for an unknown type.
static UINT32
TableSignature (
  IN UINT32  Type
  )
{
  switch (Type) {
    case PBR_TABLE_SMBIOS:
      return PBR_SMBIOS_SIG;
    case PBR_TABLE_NFIT:
      return PBR_NFIT_SIG;
    case PBR_TABLE_PCAT:
      return PBR_PCAT_SIG;
    case PBR_TABLE_PMTT:
      return PBR_PMTT_SIG;
    default:
      return 0;
  }
}

static const CHAR8 *
TableName (
  IN UINT32  Type
  )
{
  switch (Type) {
    case PBR_TABLE_SMBIOS:
      return "SMBIOS";
    case PBR_TABLE_NFIT:
      return "NFIT";
    case PBR_TABLE_PCAT:
      return "PCAT";
    default:
      return "PMTT";
  }
}

EFI_STATUS
PbrSetTableRecord (
  IN PBR_CONTEXT  *pContext,
  IN UINT32       Type,
  IN const VOID   *pData,
  IN UINT32       Size
  )
{
  UINT32      Signature;
  EFI_STATUS  Status;

  NVDIMM_DBG ("SetTableRecord...\n");
  if (pContext == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pContext->Mode != PBR_MODE_RECORD) {
    return EFI_SUCCESS;
  }
  NVDIMM_DBG ("SetTableRecord type: %d\n", Type);
  Signature = TableSignature (Type);
  if (Signature == 0) {
    NVDIMM_DBG ("Unknown table type: %d", Type);
    return EFI_INVALID_PARAMETER;
  }
  if (pData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  NVDIMM_DBG ("Set Table Record: %a: Table size: %d\n", TableName (Type), Size);
  Status = PbrCtxSetData (pContext, Signature, pData, Size, TRUE, NULL, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to set partition data (signature: %d)\n", Signature);
  }
  return Status;
}

EFI_STATUS
PbrGetTableRecord (
  IN  PBR_CONTEXT  *pContext,
  IN  UINT32       Type,
  OUT VOID         **ppData,
  OUT UINT32       *pSize
  )
{
  UINT32      Signature;
  EFI_STATUS  Status;

  NVDIMM_DBG ("GetTableRecord...\n");
  if (pContext == NULL || ppData == NULL || pSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pContext->Mode != PBR_MODE_PLAYBACK) {
    return EFI_SUCCESS;
  }
  NVDIMM_DBG ("GetTableRecord type: %d\n", Type);
  Signature = TableSignature (Type);
  if (Signature == 0) {
    NVDIMM_DBG ("Unknown table type: %d", Type);
    return EFI_INVALID_PARAMETER;
  }
  // Record 0 and no move: every fetch of the table gets the same one.
  Status = PbrCtxGetData (pContext, Signature, 0, ppData, pSize, NULL);
  if (EFI_ERROR (Status)) {
    PrintToOutput (u"Failed to GET smbios\n");
    return Status;
  }
  NVDIMM_DBG ("GetTableRecord type: %d, size: %d bytes\n", Type, *pSize);
  return EFI_SUCCESS;
}
