/** @file
  Builders of the firmware error logs: one request, the entry counts of the
  media and thermal logs, and the fetch of one log with its parse into
  FW_ERROR_LOG_ENTRY records.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/Dimm.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdPayloads.h>
#include <shim/DebugLog.h>

/// Where the entries of one log are gathered before they are parsed.
#define ERROR_LOG_SCRATCH_SIZE  FW_CMD_LARGE_PAYLOAD_SIZE

static_assert (sizeof (PT_THERMAL_LOG_ENTRY) == ERROR_LOG_THERMAL_ENTRY_SIZE, "thermal entry size");
static_assert (sizeof (PT_MEDIA_LOG_ENTRY) == ERROR_LOG_MEDIA_ENTRY_SIZE, "media entry size");

EFI_STATUS
FwCmdGetErrorLog (
  IN  DIMM         *pDimm,
  IN  const UINT8  *pInputPayload,
  OUT VOID         *pOutputPayload OPTIONAL,
  IN  UINT32       OutputPayloadSize,
  OUT VOID         *pLargeOutputPayload OPTIONAL,
  IN  UINT32       LargeOutputPayloadSize
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pInputPayload == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (OutputPayloadSize > FW_CMD_SMALL_PAYLOAD_SIZE || LargeOutputPayloadSize > FW_CMD_LARGE_PAYLOAD_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopErrorLog);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  CopyMem_S (pFwCmd->InputPayload, FW_CMD_SMALL_PAYLOAD_SIZE, pInputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  pFwCmd->InputPayloadSize       = FW_CMD_SMALL_PAYLOAD_SIZE;
  pFwCmd->OutputPayloadSize      = OutputPayloadSize;
  pFwCmd->OutputLargePayloadSize = LargeOutputPayloadSize;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_LONG_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to get error log\n");
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
    goto Finish;
  }
  if (pOutputPayload != NULL && OutputPayloadSize != 0) {
    CopyMem_S (pOutputPayload, OutputPayloadSize, pFwCmd->OutputPayload, OutputPayloadSize);
  }
  if (pLargeOutputPayload != NULL && LargeOutputPayloadSize != 0) {
    CopyMem_S (pLargeOutputPayload, LargeOutputPayloadSize, pFwCmd->OutputLargePayload, LargeOutputPayloadSize);
  }

Finish:
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

/// Entries of one log level as its info answer tells them.
static UINT32
CountFromLogInfo (
  IN const PT_OUTPUT_PAYLOAD_GET_ERROR_LOG_INFO  *pInfo
  )
{
  UINT16  Newest;
  UINT16  Oldest;

  Newest = pInfo->CurrentSequenceNum;
  Oldest = pInfo->OldestSequenceNum;
  if (Newest > Oldest) {
    return (UINT32)(Newest - Oldest + 1);
  }
  if (Newest < Oldest) {
    // The sequence numbers wrapped at the log's size.
    return (UINT16)(Newest - Oldest + 1 + pInfo->MaxLogEntries);
  }
  return 0;
}

/// The entry count of one log, low level and high level added.
static EFI_STATUS
GetOneErrorLogCount (
  IN  DIMM     *pDimm,
  IN  BOOLEAN  Thermal,
  OUT UINT32   *pCount
  )
{
  EFI_STATUS                            ReturnCode;
  PT_INPUT_PAYLOAD_GET_ERROR_LOG        Request;
  PT_OUTPUT_PAYLOAD_GET_ERROR_LOG_INFO  Info;
  UINT8                                 Level;

  *pCount = 0;
  for (Level = 0; Level <= ERROR_LOG_LEVEL_HIGH; Level++) {
    ZeroBytes (&Request, sizeof (Request));
    ZeroBytes (&Info, sizeof (Info));
    Request.LogParameters = (UINT8)(ERROR_LOG_REQUEST_INFO | (Thermal ? ERROR_LOG_TYPE_THERMAL : 0) | Level);
    ReturnCode = FwCmdGetErrorLog (pDimm, (const UINT8 *)&Request, &Info, sizeof (Info), NULL, 0);
    if (EFI_ERROR (ReturnCode)) {
      *pCount = 0;
      return ReturnCode;
    }
    *pCount += CountFromLogInfo (&Info);
  }
  return EFI_SUCCESS;
}

EFI_STATUS
FwCmdGetErrorCount (
  IN  DIMM    *pDimm,
  OUT UINT32  *pMediaLogCount OPTIONAL,
  OUT UINT32  *pThermalLogCount OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;

  if (pDimm == NULL || (pMediaLogCount == NULL && pThermalLogCount == NULL)) {
    return EFI_INVALID_PARAMETER;
  }
  if (pMediaLogCount != NULL) {
    ReturnCode = GetOneErrorLogCount (pDimm, FALSE, pMediaLogCount);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  if (pThermalLogCount != NULL) {
    ReturnCode = GetOneErrorLogCount (pDimm, TRUE, pThermalLogCount);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

/// One gathered entry as the caller's record.
static VOID
ParseErrorLogEntry (
  IN  const DIMM          *pDimm,
  IN  BOOLEAN             Thermal,
  IN  const UINT8         *pRaw,
  OUT FW_ERROR_LOG_ENTRY  *pEntry
  )
{
  const PT_THERMAL_LOG_ENTRY  *pThermal;
  const PT_MEDIA_LOG_ENTRY    *pMedia;

  ZeroBytes (pEntry, sizeof (*pEntry));
  pEntry->DimmID = pDimm->DimmID;
  if (Thermal) {
    pThermal                         = (const PT_THERMAL_LOG_ENTRY *)pRaw;
    pEntry->ErrorType                = FW_ERROR_LOG_TYPE_THERMAL;
    pEntry->SystemTimestamp          = pThermal->SystemTimestamp;
    pEntry->Thermal.Temperature      = DecodeFwTemperature ((UINT16)(pThermal->HostReportedTempData & 0xFFFF));
    pEntry->Thermal.Reported         = (UINT8)((pThermal->HostReportedTempData >> 16) & 0x7);
    pEntry->Thermal.TemperatureType  = (UINT8)((pThermal->HostReportedTempData >> 19) & 0x3);
    pEntry->Thermal.SequenceNum      = pThermal->SequenceNum;
  } else {
    pMedia                         = (const PT_MEDIA_LOG_ENTRY *)pRaw;
    pEntry->ErrorType              = FW_ERROR_LOG_TYPE_MEDIA;
    pEntry->SystemTimestamp        = pMedia->SystemTimestamp;
    pEntry->Media.Dpa              = pMedia->Dpa;
    pEntry->Media.Pda              = pMedia->Pda;
    pEntry->Media.Range            = pMedia->Range;
    pEntry->Media.MediaErrorType   = pMedia->ErrorType;
    pEntry->Media.PdaValid         = (pMedia->ErrorFlags & MEDIA_LOG_FLAG_PDA_VALID) != 0;
    pEntry->Media.DpaValid         = (pMedia->ErrorFlags & MEDIA_LOG_FLAG_DPA_VALID) != 0;
    pEntry->Media.Interrupt        = (pMedia->ErrorFlags & MEDIA_LOG_FLAG_INTERRUPT) != 0;
    pEntry->Media.Viral            = (pMedia->ErrorFlags & MEDIA_LOG_FLAG_VIRAL) != 0;
    pEntry->Media.TransactionType  = pMedia->TransactionType;
    pEntry->Media.SequenceNum      = pMedia->SequenceNum;
  }
}

/**
  Gathers the entries of the log over the small payload: the info first,
  then entry requests from the oldest entry until the log is read.

  @retval EFI_SUCCESS       *pGathered entries are in pScratch.
  @retval EFI_DEVICE_ERROR  A request failed or an answer was out of bounds.
**/
static EFI_STATUS
GatherErrorLogSmall (
  IN     DIMM                            *pDimm,
  IN OUT PT_INPUT_PAYLOAD_GET_ERROR_LOG  *pRequest,
  IN     UINT32                          EntrySize,
  OUT    UINT8                           *pScratch,
  OUT    UINT32                          *pGathered
  )
{
  EFI_STATUS                            ReturnCode;
  PT_OUTPUT_PAYLOAD_GET_ERROR_LOG_INFO  Info;
  PT_OUTPUT_PAYLOAD_GET_ERROR_LOG       Answer;
  UINT32                                Returned;

  *pGathered = 0;
  ZeroBytes (&Info, sizeof (Info));
  pRequest->LogParameters |= ERROR_LOG_REQUEST_INFO;
  ReturnCode = FwCmdGetErrorLog (pDimm, (const UINT8 *)pRequest, &Info, sizeof (Info), NULL, 0);
  if (EFI_ERROR (ReturnCode)) {
    return EFI_DEVICE_ERROR;
  }
  pRequest->LogParameters  = (UINT8)(pRequest->LogParameters & ~ERROR_LOG_REQUEST_MASK);
  pRequest->SequenceNumber = Info.OldestSequenceNum;
  if (Info.MaxLogEntries == 0) {
    return EFI_SUCCESS;
  }

  for (;;) {
    ZeroBytes (&Answer, sizeof (Answer));
    ReturnCode = FwCmdGetErrorLog (pDimm, (const UINT8 *)pRequest, &Answer, sizeof (Answer), NULL, 0);
    if (EFI_ERROR (ReturnCode)) {
      return EFI_DEVICE_ERROR;
    }
    Returned = Answer.NumberOfEntries;
    if (Returned == 0) {
      break;
    }
    if (Returned > pRequest->RequestCount || Returned * EntrySize > sizeof (Answer.LogEntries)) {
      NVDIMM_WARN ("Error log answer of Dimm %x holds %d entries, more than asked for or than it can carry",
                   pDimm->DeviceHandle, Returned);
      return EFI_DEVICE_ERROR;
    }
    if ((*pGathered + Returned) * EntrySize > ERROR_LOG_SCRATCH_SIZE) {
      NVDIMM_WARN ("Buffer limit reached while fetching error log for Dimm %x\n", pDimm->DeviceHandle);
      break;
    }
    CopyBytes (pScratch + *pGathered * EntrySize, Answer.LogEntries, Returned * EntrySize);
    pRequest->SequenceNumber = (UINT16)(pRequest->SequenceNumber + Returned);
    *pGathered              += Returned;
    if (*pGathered >= Info.MaxLogEntries) {
      break;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
GetAndParseFwErrorLogForDimm (
  IN  DIMM                *pDimm,
  IN  UINT8               ThermalError,
  IN  BOOLEAN             HighLevel,
  IN  UINT16              SequenceNumber,
  IN  UINT32              MaxNumOfEntries,
  OUT UINT32              *pErrorLogCount,
  OUT FW_ERROR_LOG_ENTRY  *pFwErrorLogEntries
  )
{
  EFI_STATUS                       ReturnCode;
  PT_INPUT_PAYLOAD_GET_ERROR_LOG   Request;
  PT_OUTPUT_PAYLOAD_GET_ERROR_LOG  Answer;
  UINT8                            *pScratch;
  BOOLEAN                          LargePayloadAvailable;
  BOOLEAN                          Thermal;
  UINT32                           EntrySize;
  UINT32                           Gathered;
  UINT32                           Parsed;
  UINT32                           Index;

  if (pDimm == NULL || pErrorLogCount == NULL || pFwErrorLogEntries == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pScratch = (UINT8 *)AllocateZeroPool (ERROR_LOG_SCRATCH_SIZE);
  if (pScratch == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Gathered  = 0;
  Thermal   = ThermalError != 0;
  EntrySize = Thermal ? (UINT32)sizeof (PT_THERMAL_LOG_ENTRY) : (UINT32)sizeof (PT_MEDIA_LOG_ENTRY);
  ZeroBytes (&Request, sizeof (Request));
  Request.LogParameters  = (UINT8)((Thermal ? ERROR_LOG_TYPE_THERMAL : 0) | (HighLevel ? ERROR_LOG_LEVEL_HIGH : 0));
  Request.SequenceNumber = SequenceNumber;
  Request.RequestCount   = MaxNumOfEntries < MAX_UINT16 ? (UINT16)MaxNumOfEntries : MAX_UINT16;

  ReturnCode = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  if (LargePayloadAvailable) {
    Request.LogParameters |= ERROR_LOG_REQUEST_LARGE;
    ZeroBytes (&Answer, sizeof (Answer));
    ReturnCode = FwCmdGetErrorLog (pDimm, (const UINT8 *)&Request, &Answer, sizeof (Answer), pScratch,
                                   ERROR_LOG_SCRATCH_SIZE);
    if (EFI_ERROR (ReturnCode)) {
      ReturnCode = EFI_DEVICE_ERROR;
    } else {
      Gathered = Answer.NumberOfEntries;
      if (Gathered > Request.RequestCount || Gathered * EntrySize > ERROR_LOG_SCRATCH_SIZE) {
        NVDIMM_WARN ("Error log answer of Dimm %x holds %d entries, more than asked for or than it can carry",
                     pDimm->DeviceHandle, Gathered);
        ReturnCode = EFI_DEVICE_ERROR;
      }
    }
  } else {
    ReturnCode = GatherErrorLogSmall (pDimm, &Request, EntrySize, pScratch, &Gathered);
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to fetch error log for Dimm %x\n", pDimm->DeviceHandle);
    goto Finish;
  }

  // What the caller has no room for is dropped.
  Parsed = Gathered < MaxNumOfEntries ? Gathered : MaxNumOfEntries;
  for (Index = 0; Index < Parsed; Index++) {
    ParseErrorLogEntry (pDimm, Thermal, pScratch + Index * EntrySize, &pFwErrorLogEntries[Index]);
  }
  *pErrorLogCount = Parsed;

Finish:
  ReleasePool (pScratch);
  return ReturnCode;
}
