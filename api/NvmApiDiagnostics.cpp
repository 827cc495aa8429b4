/*
 * Starts diagnostics and reports the long-running operations of the modules as jobs.
 * nvm_run_diagnostic turns a type into a test bit, runs it through the driver protocol and prints
 * the result text. nvm_get_jobs sends each listed module a firmware command for its long operation
 * status, and FillJob translates the answer into the public record with the help of the three
 * LongOp functions. One command buffer serves all the modules in turn.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/Command.h>
#include <cli/DimmSelection.h>
#include <common/CommandStatus.h>
#include <common/RecordText.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/Diagnostics.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

/// Diagnostic types of NVM_DIAGNOSTIC, each the index of its test bit.
#define NVM_DIAGNOSTIC_TYPE_LAST  3

/// Module identifiers in the diagnostic messages: the UID.
#define NVM_DIAGNOSTIC_ID_PREFERENCE  1

NVM_API int
nvm_run_diagnostic (
  const char            *pUid,
  const NVM_DIAGNOSTIC  *pDiagnostic
  )
{
  DIAG_TEST_RESULT  *pResult;
  CHAR16            *pText;
  UINT16            DimmId;
  UINT32            DimmIdCount;
  EFI_STATUS        Status;

  if (pDiagnostic == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  // The range check protects the shift below, which turns types 0 to 3 into the bits 1, 2, 4 and
  // 8.
  if (pDiagnostic->type < 0 || pDiagnostic->type > NVM_DIAGNOSTIC_TYPE_LAST) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  DimmId      = 0;
  DimmIdCount = 0;
  // Without a UID the count stays 0 and the driver gets NULL instead of a module list.
  if (pUid != NULL) {
    NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_ERR_UNKNOWN);

    DimmIdCount = 1;
  }

  pResult = NULL;
  Status  = gNvmDimmConfigProtocol.StartDiagnostic (&gNvmDimmConfigProtocol, DimmIdCount == 0 ? NULL : &DimmId,
                                                    DimmIdCount, (UINT8)(1u << pDiagnostic->type),
                                                    NVM_DIAGNOSTIC_ID_PREFERENCE, &pResult);
  // Results are printed and released before Status is examined, so a run that failed part of the
  // way still shows what it produced. The return value follows Status alone; the findings of the
  // tests appear only in the text.
  if (pResult != NULL) {
    pText = DiagnosticResultToStr (pResult);
    if (pText != NULL) {
      PrintToOutput (u"%ls", pText);
    }

    ReleasePool (pText);
    ReleasePool (pResult);
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to run the diagnostic. Return code %d\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  return NVM_SUCCESS;
}

/// The long-operation answer's percentage: three BCD digits, 255 above 255.
static UINT8
LongOpPercent (
  IN UINT16  Bcd
  )
{
  if (Bcd > 0x255) {
    return 255;
  }

  // Each hex digit is read as a decimal one: 0x047 gives 0 * 100 + 4 * 10 + 7 = 47, and 0x100
  // gives 100. The highest BCD value let through, 0x255, just fits the byte.
  return (UINT8)(((Bcd >> 8) & 0xF) * 100 + ((Bcd >> 4) & 0xF) * 10 + (Bcd & 0xF));
}

/// NVM_JOB.Status of the long-operation answer's status byte.
static UINT32
LongOpJobStatus (
  IN UINT8  StatusCode
  )
{
  switch (StatusCode) {
    case FIS_STS_DEVICE_BUSY:
      return 2;
    case FIS_STS_DATA_NOT_SET:
      return 1;
    // Every status byte other than the two above lands here, whether it reports success or an
    // error.
    default:
      return 3;
  }
}

/// NVM_JOB.Type of the command the long operation runs.
static UINT32
LongOpJobType (
  IN UINT8  Opcode,
  IN UINT8  SubOpcode
  )
{
  // Opcode and subopcode must both match. A pair not listed here gives 4, and 2 is never returned.
  if (Opcode == 0x03 && SubOpcode == 0x01) {
    return 0;
  }

  if (Opcode == 0x05 && SubOpcode == 0x04) {
    return 1;
  }

  if (Opcode == 0x09 && SubOpcode == 0x00) {
    return 3;
  }

  return 4;
}

/// Asks one module for its long operation and fills its job record.
static VOID
FillJob (
  IN     const DIMM_INFO  *pDimm,
  IN OUT FW_CMD           *pFwCmd,
  OUT    NVM_JOB          *pJob
  )
{
  const PT_OUTPUT_PAYLOAD_LONG_OP_STATUS  *pAnswer;
  EFI_STATUS                              Status;

  UnicodeStrToAsciiStrS (pDimm->DimmUid, pJob->uid, sizeof (pJob->uid));
  UnicodeStrToAsciiStrS (pDimm->DimmUid, pJob->affected_element, sizeof (pJob->affected_element));
  pJob->result = 0;

  // The buffer still holds the previous module's answer and status codes, so the payload and both
  // statuses are cleared before it is sent again.
  ZeroBytes (pFwCmd->OutputPayload, sizeof (pFwCmd->OutputPayload));
  pFwCmd->DimmID            = pDimm->DimmID;
  pFwCmd->Opcode            = PtGetLog;
  pFwCmd->SubOpcode         = SubopLongOperationStat;
  pFwCmd->InputPayloadSize  = 0;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  pFwCmd->Status            = 0;
  pFwCmd->DsmStatus         = 0;
  Status                    = gNvmDimmConfigProtocol.PassThruCommand (pFwCmd, NVM_API_PASS_THRU_TIMEOUT);
  if (EFI_ERROR (Status)) {
    // Status 0 marks a module that gave no answer. The type and the percentage are written only
    // after a successful command, so read the status first.
    pJob->status = 0;
    return;
  }

  pAnswer               = (const PT_OUTPUT_PAYLOAD_LONG_OP_STATUS *)pFwCmd->OutputPayload;
  pJob->percent_complete = LongOpPercent (pAnswer->PercentComplete);
  pJob->status          = LongOpJobStatus (pAnswer->StatusCode);
  pJob->type            = LongOpJobType (pAnswer->CmdOpcode, pAnswer->CmdSubOpcode);
}

NVM_API int
nvm_get_jobs (
  NVM_JOB   *pJobs,
  uint32_t  Count
  )
{
  COMMAND     EmptyCommand;
  DIMM_INFO   *pDimms;
  FW_CMD      *pFwCmd;
  UINT32      DimmCount;
  UINT32      ListedCount;
  UINT32      Index;
  INT32       Result;
  EFI_STATUS  Status;

  if (pJobs == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  Result = nvm_get_number_of_devices (&DimmCount);
  if (Result != NVM_SUCCESS) {
    NVDIMM_ERR ("Failed to obtain the number of devices (%d)\n", Result);
    return NVM_ERR_COMMAND_FAILED;
  }

  // The caller must pass exactly the number of modules, as nvm_get_number_of_devices reports it; a
  // larger array is refused as well.
  if (Count != DimmCount) {
    return NVM_ERR_BAD_SIZE;
  }

  // Allocated once and lent to every FillJob call; fields that FillJob does not set start out as
  // zero.
  pFwCmd = (FW_CMD *)AllocateZeroPool (sizeof (FW_CMD));
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory\n");
    return NVM_ERR_NO_FREE_SPACE;
  }

  // GetDimmList expects a parsed command; a zeroed one stands for a command with nothing filled
  // in.
  ZeroBytes (&EmptyCommand, sizeof (EmptyCommand));
  pDimms      = NULL;
  ListedCount = 0;
  Status      = GetDimmList (&gNvmDimmConfigProtocol, &EmptyCommand, DIMM_INFO_CATEGORY_NONE, &pDimms, &ListedCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get dimm list %d\n", (INT32)Status);
    Result = NVM_ERR_COMMAND_FAILED;
  }

  // Result doubles as the guard that skips the loop after a failed listing. The list is obtained
  // separately from the count, so the index is held below both. A module that cannot be asked does
  // not fail the call: FillJob records that in its own job.
  for (Index = 0; Result == NVM_SUCCESS && Index < ListedCount && Index < Count; Index++) {
    FillJob (&pDimms[Index], pFwCmd, &pJobs[Index]);
  }

  ReleasePool (pDimms);
  ReleasePool (pFwCmd);
  return Result;
}
