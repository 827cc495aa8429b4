#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <common/CommandStatus.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmConfig.h>
#include <driver/PassThruOps.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

//
// Levels and types of the error-log exports.
//
#define API_LOG_LEVEL_LOW     0
#define API_LOG_LEVEL_HIGH    1
#define API_LOG_TYPE_MEDIA    0
#define API_LOG_TYPE_THERMAL  1

//
// The information form of the error-log answer.
//
#define ERROR_LOG_INFO_NEWEST  2
#define ERROR_LOG_INFO_OLDEST  4

/**
  The information form of one error log into Out (128 bytes).

  @return 0, or 267 when memory ran out or the command failed.
**/
static UINT32
get_fw_err_log_stats (
  IN  UINT16  DimmId,
  IN  UINT8   Level,
  IN  UINT8   Type,
  OUT UINT8   *pOut
  )
{
  FW_CMD      *pFwCmd;
  EFI_STATUS  Status;

  pFwCmd = NewApiFwCmd (DimmId, PtGetLog, SubopErrorLog, (UINT8)(ERROR_LOG_REQUEST_INFO | (Type << 1) | Level));
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory\n");
    return NVM_RC_UNKNOWN;
  }
  Status = PassThruCommand (pFwCmd, NVM_API_PASS_THRU_TIMEOUT);
  if (!EFI_ERROR (Status)) {
    CopyBytes (pOut, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }
  ReleasePool (pFwCmd);
  return EFI_ERROR (Status) ? NVM_RC_UNKNOWN : NVM_RC_SUCCESS;
}

NVM_API int
nvm_get_fw_err_log_stats (
  const char              *pUid,
  NVM_FW_ERROR_LOG_STATS  *pStats
  )
{
  static const struct {
    UINT8   Level;
    UINT8   Type;
    size_t  Offset;
  } mLogs[] = {
    { API_LOG_LEVEL_LOW,  API_LOG_TYPE_MEDIA,   offsetof (NVM_FW_ERROR_LOG_STATS, media_low)    },
    { API_LOG_LEVEL_HIGH, API_LOG_TYPE_MEDIA,   offsetof (NVM_FW_ERROR_LOG_STATS, media_high)   },
    { API_LOG_LEVEL_LOW,  API_LOG_TYPE_THERMAL, offsetof (NVM_FW_ERROR_LOG_STATS, thermal_low)  },
    { API_LOG_LEVEL_HIGH, API_LOG_TYPE_THERMAL, offsetof (NVM_FW_ERROR_LOG_STATS, thermal_high) },
  };
  UINT16                  DimmId;
  UINT8                   Answer[FW_CMD_SMALL_PAYLOAD_SIZE];
  NVM_FW_ERROR_LOG_RANGE  Range;
  UINT32                  Index;
  BOOLEAN                 AnyRead;

  if (pUid == NULL || pStats == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  AnyRead = FALSE;
  for (Index = 0; Index < ARRAY_SIZE (mLogs); Index++) {
    // A log that cannot be read reads 0, never the numbers of the log before it.
    ZeroBytes (Answer, sizeof (Answer));
    if (get_fw_err_log_stats (DimmId, mLogs[Index].Level, mLogs[Index].Type, Answer) == NVM_RC_SUCCESS) {
      AnyRead = TRUE;
    }
    Range.oldest_sequence_number = ReadU16Unaligned (Answer + ERROR_LOG_INFO_OLDEST);
    Range.newest_sequence_number = ReadU16Unaligned (Answer + ERROR_LOG_INFO_NEWEST);
    CopyBytes ((UINT8 *)pStats + mLogs[Index].Offset, &Range, sizeof (Range));
  }
  return AnyRead ? NVM_RC_SUCCESS : NVM_RC_UNKNOWN;
}

// An entry of the configuration protocol as the caller's record; the gaps stay as they were.
static VOID
ConvertErrorLogEntry (
  IN  const FW_ERROR_LOG_ENTRY  *pIn,
  OUT NVM_FW_ERROR_LOG_ENTRY    *pOut
  )
{
  pOut->physical_id      = pIn->DimmID;
  pOut->system_timestamp = pIn->SystemTimestamp;
  pOut->error_type       = pIn->ErrorType;
  if (pIn->ErrorType == FW_ERROR_LOG_TYPE_THERMAL) {
    pOut->entry.thermal.temperature      = pIn->Thermal.Temperature;
    pOut->entry.thermal.reported         = pIn->Thermal.Reported;
    pOut->entry.thermal.temperature_type = pIn->Thermal.TemperatureType;
    pOut->entry.thermal.sequence_number  = pIn->Thermal.SequenceNum;
  } else {
    pOut->entry.media.dpa              = pIn->Media.Dpa;
    pOut->entry.media.pda              = pIn->Media.Pda;
    pOut->entry.media.range            = pIn->Media.Range;
    pOut->entry.media.error_type       = pIn->Media.MediaErrorType;
    pOut->entry.media.pda_valid        = pIn->Media.PdaValid;
    pOut->entry.media.dpa_valid        = pIn->Media.DpaValid;
    pOut->entry.media.interrupt        = pIn->Media.Interrupt;
    pOut->entry.media.flag_bit4        = pIn->Media.Viral;
    pOut->entry.media.transaction_type = pIn->Media.TransactionType;
    pOut->entry.media.sequence_number  = pIn->Media.SequenceNum;
  }
}

NVM_API int
nvm_get_fw_error_log_entry_cmd (
  const char              *pUid,
  uint16_t                SequenceNumber,
  uint8_t                 Level,
  uint8_t                 Type,
  NVM_FW_ERROR_LOG_ENTRY  *pEntry
  )
{
  UINT16              DimmId;
  UINT32              Count;
  FW_ERROR_LOG_ENTRY  Entry;
  COMMAND_STATUS      *pCommandStatus;
  EFI_STATUS          Status;

  if (Level != API_LOG_LEVEL_LOW && Level != API_LOG_LEVEL_HIGH) {
    NVDIMM_ERR ("Invalid log level.  Only valid values are 0: Low, and 1: High\n");
    return NVM_RC_INVALID_PARAMETER;
  }
  if (Type != API_LOG_TYPE_MEDIA && Type != API_LOG_TYPE_THERMAL) {
    NVDIMM_ERR ("Invalid log type.  Only valid values are 0: Media, and 1: Thermal\n");
    return NVM_RC_INVALID_PARAMETER;
  }
  if (pEntry == NULL) {
    NVDIMM_ERR ("Invalid error_entry parameter (NULL).\n");
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_RC_UNKNOWN;
  }
  Count = 1;
  ZeroBytes (&Entry, sizeof (Entry));
  Status = gNvmDimmConfigProtocol.GetErrorLog (&gNvmDimmConfigProtocol, &DimmId, 1, Type, SequenceNumber, Level, &Count,
                                               &Entry, pCommandStatus);
  FreeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    return NVM_RC_UNKNOWN;
  }
  if (Count == 0) {
    return NVM_RC_NO_ERROR_LOG_ENTRY;
  }
  ConvertErrorLogEntry (&Entry, pEntry);
  return NVM_RC_SUCCESS;
}

// Injection and clearing share one run of InjectError on one module; it logs
// under the export's name.
static int
RunInjectError (
  IN const CHAR8                *pExport,
  IN const char                 *pUid,
  IN const NVM_ERROR_INJECTION  *pError,
  IN UINT8                      ClearStatus
  )
{
  UINT16          DimmId;
  UINT16          Temperature;
  UINT64          PoisonAddress;
  UINT8           PoisonType;
  UINT8           PercentageRemaining;
  COMMAND_STATUS  *pCommandStatus;
  EFI_STATUS      Status;

  if (pUid == NULL || pError == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN_FOR (pExport);
  NVM_API_LOOKUP_OR_RETURN_FOR (pExport, pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_RC_UNKNOWN;
  }
  // The record is packed: its fields are read out rather than pointed at.
  Temperature         = (UINT16)pError->temperature;
  PoisonAddress       = pError->poison_address;
  PoisonType          = pError->poison_memory_type;
  PercentageRemaining = pError->percentage_remaining;
  Status = gNvmDimmConfigProtocol.InjectError (&gNvmDimmConfigProtocol, &DimmId, 1, pError->error_type, ClearStatus,
                                               &Temperature, &PoisonAddress, &PoisonType, &PercentageRemaining,
                                               pCommandStatus);
  FreeCommandStatus (&pCommandStatus);
  return EFI_ERROR (Status) ? NVM_RC_UNKNOWN : NVM_RC_SUCCESS;
}

NVM_API int
nvm_inject_device_error (
  const char           *pUid,
  NVM_ERROR_INJECTION  *pError
  )
{
  return RunInjectError (__func__, pUid, pError, 0);
}

NVM_API int
nvm_clear_injected_device_error (
  const char           *pUid,
  NVM_ERROR_INJECTION  *pError
  )
{
  return RunInjectError (__func__, pUid, pError, 1);
}
