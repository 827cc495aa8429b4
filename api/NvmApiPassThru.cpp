#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <core/FwCmdRecord.h>
#include <driver/PassThruOps.h>
#include <Library/MemoryAllocationLib.h>

// A size without a buffer to go with it.
static BOOLEAN
IsMissingBuffer (
  IN UINT32      Size,
  IN const VOID  *pBuffer
  )
{
  return Size != 0 && pBuffer == NULL;
}

NVM_API int
nvm_send_device_passthrough_cmd (
  const char           *pUid,
  NVM_PASSTHROUGH_CMD  *pCmd
  )
{
  UINT16      DimmId;
  FW_CMD      *pFwCmd;
  EFI_STATUS  Status;
  UINT32      Lookup;

  if (pCmd == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  if (pCmd->input_payload_size > FW_CMD_SMALL_PAYLOAD_SIZE || pCmd->large_input_payload_size > FW_CMD_LARGE_PAYLOAD_SIZE
      || IsMissingBuffer (pCmd->input_payload_size, pCmd->input_payload)
      || IsMissingBuffer (pCmd->large_input_payload_size, pCmd->large_input_payload))
  {
    NVDIMM_ERR ("Invalid input payload size(s)\n");
    return NVM_RC_INVALID_PARAMETER;
  }
  if (pCmd->output_payload_size > FW_CMD_SMALL_PAYLOAD_SIZE
      || pCmd->large_output_payload_size > FW_CMD_LARGE_PAYLOAD_SIZE
      || IsMissingBuffer (pCmd->output_payload_size, pCmd->output_payload)
      || IsMissingBuffer (pCmd->large_output_payload_size, pCmd->large_output_payload))
  {
    NVDIMM_ERR ("Invalid output payload size(s)\n");
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();

  pFwCmd = (FW_CMD *)AllocateZeroPool (sizeof (FW_CMD));
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory\n");
    return NVM_RC_UNKNOWN;
  }
  Lookup = get_dimm_id (pUid, &DimmId, NULL);
  if (Lookup != NVM_RC_SUCCESS) {
    NVDIMM_ERR ("Failed to get dimm ID %d\n", (INT32)Lookup);
    ReleasePool (pFwCmd);
    return NVM_RC_UNKNOWN;
  }

  pFwCmd->DimmID           = DimmId;
  pFwCmd->Opcode           = pCmd->opcode;
  pFwCmd->SubOpcode        = pCmd->sub_opcode;
  pFwCmd->InputPayloadSize = pCmd->input_payload_size;
  if (pCmd->input_payload_size != 0) {
    CopyBytes (pFwCmd->InputPayload, pCmd->input_payload, pCmd->input_payload_size);
  }
  pFwCmd->OutputPayloadSize     = pCmd->output_payload_size;
  pFwCmd->InputLargePayloadSize = pCmd->large_input_payload_size;
  if (pCmd->large_input_payload_size != 0) {
    CopyBytes (pFwCmd->InputLargePayload, pCmd->large_input_payload, pCmd->large_input_payload_size);
  }
  pFwCmd->OutputLargePayloadSize = pCmd->large_output_payload_size;

  Status = PassThruCommand (pFwCmd, NVM_API_PASS_THRU_TIMEOUT);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Passthru command failed\n");
    ReleasePool (pFwCmd);
    return NVM_RC_UNKNOWN;
  }
  NVDIMM_DBG ("Passthru command executed successfully\n");

  if (pFwCmd->OutputLargePayloadSize != 0) {
    if (pFwCmd->OutputLargePayloadSize > pCmd->large_output_payload_size) {
      pCmd->large_output_payload_size = 0;
      NVDIMM_ERR ("Not enough memory to copy the large output payload\n");
      ReleasePool (pFwCmd);
      return NVM_RC_INVALID_PARAMETER;
    }
    CopyBytes (pCmd->large_output_payload, pFwCmd->OutputLargePayload, pFwCmd->OutputLargePayloadSize);
    pCmd->large_output_payload_size = pFwCmd->OutputLargePayloadSize;
  } else {
    if (pFwCmd->OutputPayloadSize > pCmd->output_payload_size) {
      pCmd->output_payload_size = 0;
      NVDIMM_ERR ("Not enough memory to copy the output payload\n");
      ReleasePool (pFwCmd);
      return NVM_RC_INVALID_PARAMETER;
    }
    if (pFwCmd->OutputPayloadSize != 0) {
      CopyBytes (pCmd->output_payload, pFwCmd->OutputPayload, pFwCmd->OutputPayloadSize);
    }
    pCmd->output_payload_size = pFwCmd->OutputPayloadSize;
  }
  ReleasePool (pFwCmd);
  return NVM_RC_SUCCESS;
}
