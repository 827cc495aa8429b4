/** @file
  Builders of the logs that take several exchanges: the command effect log
  and the firmware debug logs. Each reuses one record for all its sends and
  rewrites only the request's index before each.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/Dimm.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdPayloads.h>
#include <shim/DebugLog.h>

/// Bytes of one command-effect-log entry.
#define COMMAND_EFFECT_LOG_ENTRY_SIZE  sizeof (UINT64)

/// Debug-log page sizes by payload.
#define FW_DEBUG_LOG_LARGE_PAGE_SIZE  FW_CMD_LARGE_PAYLOAD_SIZE
#define FW_DEBUG_LOG_SMALL_PAGE_SIZE  FW_CMD_SMALL_PAYLOAD_SIZE

EFI_STATUS
FwCmdGetCommandEffectLogCount (
  IN  DIMM    *pDimm,
  OUT UINT32  *pEntryCount
  )
{
  EFI_STATUS                                      ReturnCode;
  FW_CMD                                          *pFwCmd;
  PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG         *pInput;
  PT_OUTPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG_COUNT  Output;

  if (pDimm == NULL || pEntryCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopCommandEffectLog);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pInput                    = (PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG *)pFwCmd->InputPayload;
  pInput->PayloadType       = COMMAND_EFFECT_LOG_PAYLOAD_SMALL;
  pInput->LogAction         = COMMAND_EFFECT_LOG_ACTION_COUNT;
  pInput->EntryIndex        = 0;
  pFwCmd->InputPayloadSize  = sizeof (*pInput);
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "Command Effect Log size", FALSE, &Output, sizeof (Output));
  if (!EFI_ERROR (ReturnCode)) {
    *pEntryCount = Output.LogEntryCount;
  }
  return ReturnCode;
}

EFI_STATUS
FwCmdGetCommandEffectLog (
  IN  DIMM    *pDimm,
  OUT UINT64  **ppLogEntry,
  OUT UINT32  *pEntryCount
  )
{
  EFI_STATUS                               ReturnCode;
  FW_CMD                                   *pFwCmd;
  PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG  *pInput;
  BOOLEAN                                  LargePayloadAvailable;
  UINT32                                   EntryCount;
  UINT32                                   Index;
  UINT32                                   Taken;
  const UINT8                              *pSource;

  if (pDimm == NULL || ppLogEntry == NULL || pEntryCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppLogEntry = NULL;
  pFwCmd      = NewFwCmd (pDimm, PtGetLog, SubopCommandEffectLog);
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pFwCmd");
    return EFI_OUT_OF_RESOURCES;
  }

  ReturnCode = FwCmdGetCommandEffectLogCount (pDimm, pEntryCount);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("FwCmdGetCommandEffectLogCount(pDimm, pEntryCount)", ReturnCode);
    goto Finish;
  }
  EntryCount = *pEntryCount;
  // The walk's entry index is one byte: a longer log cannot be read, and
  // the count is not the module's to size our allocation with.
  if (EntryCount > COMMAND_EFFECT_LOG_MAX_ENTRIES) {
    NVDIMM_ERR ("Command effect log of %d entries is beyond the %d that can be read", EntryCount,
                COMMAND_EFFECT_LOG_MAX_ENTRIES);
    *pEntryCount = 0;
    ReturnCode   = EFI_DEVICE_ERROR;
    goto Finish;
  }

  *ppLogEntry = (UINT64 *)AllocateZeroPool ((UINTN)EntryCount * COMMAND_EFFECT_LOG_ENTRY_SIZE);
  if (*ppLogEntry == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "*ppLogEntry");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  ReturnCode = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  pInput              = (PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG *)pFwCmd->InputPayload;
  pInput->PayloadType = LargePayloadAvailable ? COMMAND_EFFECT_LOG_PAYLOAD_LARGE : COMMAND_EFFECT_LOG_PAYLOAD_SMALL;
  pInput->LogAction   = COMMAND_EFFECT_LOG_ACTION_ENTRIES;
  pFwCmd->InputPayloadSize       = sizeof (*pInput);
  pFwCmd->OutputPayloadSize      = FW_CMD_SMALL_PAYLOAD_SIZE;
  pFwCmd->OutputLargePayloadSize = LargePayloadAvailable ? EntryCount * (UINT32)COMMAND_EFFECT_LOG_ENTRY_SIZE : 0;
  pSource = LargePayloadAvailable ? pFwCmd->OutputLargePayload : pFwCmd->OutputPayload;

  Taken = 0;
  for (Index = 0; Index < EntryCount; Index += Taken) {
    pInput->EntryIndex = (UINT8)Index;
    ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Command Effect Log command (RC = 0x%x)", ReturnCode);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      break;
    }
    Taken = EntryCount - Index;
    if (!LargePayloadAvailable && Taken > COMMAND_EFFECT_LOG_SMALL_ENTRIES) {
      Taken = COMMAND_EFFECT_LOG_SMALL_ENTRIES;
    }
    CopyMem_S (&(*ppLogEntry)[Index], (UINTN)(EntryCount - Index) * COMMAND_EFFECT_LOG_ENTRY_SIZE, pSource,
               (UINTN)Taken * COMMAND_EFFECT_LOG_ENTRY_SIZE);
  }

Finish:
  if (EFI_ERROR (ReturnCode) && *ppLogEntry != NULL) {
    ReleasePool (*ppLogEntry);
    *ppLogEntry = NULL;
  }
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

/**
  Asks for the size of the media debug log and reports a failure in the
  module's command status.

  @retval EFI_SUCCESS      *pLogSize holds the size in bytes.
  @retval EFI_NOT_STARTED  The log is empty.
  @retval others           The query failed.
**/
static EFI_STATUS
GetMediaDebugLogSize (
  IN     DIMM            *pDimm,
  IN OUT COMMAND_STATUS  *pCommandStatus OPTIONAL,
  OUT    UINT64          *pLogSize
  )
{
  EFI_STATUS                     ReturnCode;
  FW_CMD                         *pSizeCmd;
  PT_INPUT_PAYLOAD_FW_DEBUG_LOG  *pInput;
  UINT8                          SizeMiB;

  pSizeCmd = NewFwCmd (pDimm, PtGetLog, SubopFwDbg);
  if (pSizeCmd == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Failed;
  }
  pInput                      = (PT_INPUT_PAYLOAD_FW_DEBUG_LOG *)pSizeCmd->InputPayload;
  pInput->LogAction           = FW_DEBUG_LOG_ACTION_SIZE;
  pSizeCmd->InputPayloadSize  = sizeof (*pInput);
  pSizeCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pSizeCmd, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to get FW debug log size");
    ReturnCode = ConvertFwCmdFailure (pSizeCmd, ReturnCode);
    ReleasePool (pSizeCmd);
    goto Failed;
  }
  SizeMiB = ((PT_OUTPUT_PAYLOAD_FW_DEBUG_LOG_SIZE *)pSizeCmd->OutputPayload)->LogSizeMiB;
  ReleasePool (pSizeCmd);

  if (SizeMiB == 0) {
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_NO_FW_DEBUG_LOGS);
    return EFI_NOT_STARTED;
  }
  *pLogSize = (UINT64)SizeMiB * SIZE_1MB;
  return EFI_SUCCESS;

Failed:
  SetDimmObjStatus (pCommandStatus, pDimm,
                    ReturnCode == EFI_SECURITY_VIOLATION ? NVM_ERR_INVALID_SECURITY_STATE :
                                                           NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetFwDebugLog (
  IN  DIMM            *pDimm,
  IN  UINT8           LogSource,
  OUT UINT8           **ppDebugLogBuffer,
  OUT UINT64          *pDebugLogBufferSize,
  OUT COMMAND_STATUS  *pCommandStatus OPTIONAL
  )
{
  EFI_STATUS                     ReturnCode;
  FW_CMD                         *pFwCmd;
  PT_INPUT_PAYLOAD_FW_DEBUG_LOG  *pInput;
  BOOLEAN                        LargePayloadAvailable;
  UINT8                          LogAction;
  UINT64                         LogSize;
  UINT64                         PageSize;
  UINT64                         Copied;
  UINT64                         Taken;
  UINT32                         PageOffset;
  const UINT8                    *pSource;

  if (pDimm == NULL || ppDebugLogBuffer == NULL || pDebugLogBufferSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopFwDbg);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  LogSize = 0;
  switch (LogSource) {
    case FW_DEBUG_LOG_SOURCE_SRAM:
      LogAction = FW_DEBUG_LOG_ACTION_SRAM;
      LogSize   = FW_DEBUG_LOG_FIXED_SIZE;
      break;
    case FW_DEBUG_LOG_SOURCE_SPI:
      LogAction = FW_DEBUG_LOG_ACTION_SPI;
      LogSize   = FW_DEBUG_LOG_FIXED_SIZE;
      break;
    case FW_DEBUG_LOG_SOURCE_MEDIA:
      LogAction  = FW_DEBUG_LOG_ACTION_MEDIA;
      ReturnCode = GetMediaDebugLogSize (pDimm, pCommandStatus, &LogSize);
      if (EFI_ERROR (ReturnCode)) {
        goto Finish;
      }
      break;
    default:
      ReturnCode = EFI_INVALID_PARAMETER;
      goto Finish;
  }

  *ppDebugLogBuffer = (UINT8 *)AllocateZeroPool (LogSize);
  if (*ppDebugLogBuffer == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  ReturnCode = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  pInput            = (PT_INPUT_PAYLOAD_FW_DEBUG_LOG *)pFwCmd->InputPayload;
  pInput->LogAction = LogAction;
  pFwCmd->InputPayloadSize = sizeof (*pInput);
  if (LargePayloadAvailable) {
    PageSize                       = FW_DEBUG_LOG_LARGE_PAGE_SIZE;
    pFwCmd->OutputLargePayloadSize = FW_DEBUG_LOG_LARGE_PAGE_SIZE;
    pFwCmd->OutputPayloadSize      = 0;
    pInput->PayloadType            = FW_DEBUG_LOG_PAYLOAD_LARGE;
    pSource                        = pFwCmd->OutputLargePayload;
  } else {
    PageSize                       = FW_DEBUG_LOG_SMALL_PAGE_SIZE;
    pFwCmd->OutputLargePayloadSize = 0;
    pFwCmd->OutputPayloadSize      = FW_DEBUG_LOG_SMALL_PAGE_SIZE;
    pInput->PayloadType            = FW_DEBUG_LOG_PAYLOAD_SMALL;
    pSource                        = pFwCmd->OutputPayload;
  }

  Taken = 0;
  // A log of at most 255 MiB has fewer pages than a 32-bit offset counts.
  for (Copied = 0, PageOffset = 0; Copied < LogSize; Copied += Taken, PageOffset++) {
    pInput->LogPageOffset = PageOffset;
    ReturnCode = PassThru (pDimm, pFwCmd, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to get firmware debug log, LogPageOffset = %d\n", PageOffset);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      break;
    }
    Taken = LogSize - Copied < PageSize ? LogSize - Copied : PageSize;
    CopyMem_S (*ppDebugLogBuffer + Copied, LogSize - Copied, pSource, Taken);
  }
  *pDebugLogBufferSize = Copied;

Finish:
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
