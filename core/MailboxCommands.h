/** @file
  The mailbox command builders: one function per management question or
  setting that the system sends to a module's firmware. Each takes the
  module record first, fills a fresh FW_CMD from pool (core/FwCmdTransport.h),
  sends it with PassThru, turns a failure into an EFI_STATUS with
  ConvertFwCmdFailure and parses or copies the answer. Buffers a builder
  hands out are the caller's to release with ReleasePool.

  Where an answer is only copied, it is 128 bytes and its reading belongs
  to the caller.
**/

#ifndef CORE_MAILBOX_COMMANDS_H_
#define CORE_MAILBOX_COMMANDS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/FwCmdTransport.h>

typedef struct _DIMM DIMM;

/// A record of the two FIS version bytes (major, minor) and one 128-byte answer.
#define FW_CMD_FIS_VERSION_RECORD_SIZE  (2u + FW_CMD_SMALL_PAYLOAD_SIZE)

//
// Address-range-scrub status (FwCmdGetARS).
//
#define ARS_STATUS_UNKNOWN      0
#define ARS_STATUS_NOT_STARTED  1
#define ARS_STATUS_IN_PROGRESS  2
#define ARS_STATUS_COMPLETED    3
#define ARS_STATUS_ABORTED      4

//
// Firmware debug-log sources (FwCmdGetFwDebugLog).
//
#define FW_DEBUG_LOG_SOURCE_MEDIA  0
#define FW_DEBUG_LOG_SOURCE_SRAM   1
#define FW_DEBUG_LOG_SOURCE_SPI    2

/// Bytes of an SRAM or SPI debug log.
#define FW_DEBUG_LOG_FIXED_SIZE    2048u

//
// Error-log request byte 0 and entry sizes.
//
#define ERROR_LOG_LEVEL_HIGH          0x01
#define ERROR_LOG_TYPE_THERMAL        0x02
#define ERROR_LOG_REQUEST_INFO        0x04
#define ERROR_LOG_REQUEST_LARGE       0x08
#define ERROR_LOG_THERMAL_ENTRY_SIZE  16u
#define ERROR_LOG_MEDIA_ENTRY_SIZE    32u

//
// Error types of FW_ERROR_LOG_ENTRY.
//
#define FW_ERROR_LOG_TYPE_THERMAL  0
#define FW_ERROR_LOG_TYPE_MEDIA    1

/// Entries of the command effect log in one small answer.
#define COMMAND_EFFECT_LOG_SMALL_ENTRIES  16u
/// Entries the command-effect-log walk can reach: its entry index is one byte.
#define COMMAND_EFFECT_LOG_MAX_ENTRIES    255u

typedef struct {
  INT16   Temperature;        ///< whole degrees Celsius
  UINT8   Reported;
  UINT8   TemperatureType;
  UINT16  SequenceNum;
} THERMAL_ERROR_LOG_INFO;

typedef struct {
  UINT64  Dpa;
  UINT64  Pda;
  UINT8   Range;
  UINT8   MediaErrorType;
  UINT8   PdaValid;
  UINT8   DpaValid;
  UINT8   Interrupt;
  UINT8   Viral;
  UINT8   TransactionType;
  UINT8   Reserved;
  UINT16  SequenceNum;
} MEDIA_ERROR_LOG_INFO;

#pragma pack(push, 1)

/**
  The long-operation answer (0x08:0x04) that FwCmdGetLongOperationStatus
  copies. StatusCode is a FIS status (FIS_STS_): FIS_STS_DEVICE_BUSY while
  the operation runs, FIS_STS_DATA_NOT_SET before it starts,
  FIS_STS_ABORTED when it was aborted, FIS_STS_SUCCESS when it completed.
**/
typedef struct {
  UINT8   CmdOpcode;
  UINT8   CmdSubOpcode;
  UINT16  PercentComplete;
  UINT32  EstimatedTimeToCompletion;   ///< seconds
  UINT8   StatusCode;
  UINT8   CmdSpecificData[119];
} PT_OUTPUT_PAYLOAD_LONG_OP_STATUS;

#pragma pack(pop)

static_assert (sizeof (PT_OUTPUT_PAYLOAD_LONG_OP_STATUS) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");

/// One parsed error-log entry.
typedef struct {
  UINT16  DimmID;
  UINT64  SystemTimestamp;
  UINT8   ErrorType;          ///< FW_ERROR_LOG_TYPE_
  union {
    THERMAL_ERROR_LOG_INFO  Thermal;
    MEDIA_ERROR_LOG_INFO    Media;
  };
} FW_ERROR_LOG_ENTRY;

//
// Every builder below takes the module record first and, unless its header
// says otherwise, returns:
//   EFI_SUCCESS            The command was carried out and its answer taken.
//   EFI_INVALID_PARAMETER  A NULL argument; nothing was sent.
//   EFI_OUT_OF_RESOURCES   No pool for the command record or a buffer.
//   others                 The command failed: the FIS status mapped by
//                          MapFisStatusToEfiStatus, EFI_ABORTED for a DSM
//                          failure, else PassThru's own error
//                          (ConvertFwCmdFailure).
//

/**
  Device characteristics (0x01:0x01).

  @param[out] ppPayload  Receives a new FW_CMD_FIS_VERSION_RECORD_SIZE record:
                         FIS major, FIS minor, the 128 answer bytes. Released
                         and cleared on failure.

  @retval EFI_SUCCESS  *ppPayload holds the record. Other statuses as above.
**/
EFI_STATUS
FwCmdDeviceCharacteristics (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayload
  );

/**
  Disables the address range scrub (0x05:0x04, 128 zero bytes), then polls
  the long operation until the scrub control is no longer busy (2 seconds).

  @retval EFI_SUCCESS  The scrub is stopped.
  @retval others       As above for the send; after it, PollOnArsDeviceBusy's
                       status (EFI_TIMEOUT, EFI_DEVICE_ERROR, ...).
**/
EFI_STATUS
FwCmdDisableARS (
  IN DIMM  *pDimm
  );

/**
  The address-range-scrub state (0x04:0x04) as ARS_STATUS_: completed when
  the current address reached the end with the scrub stopped; aborted when it
  stopped between start and end; not started when the current address is 0
  or the start; in progress when past the start and running; else unknown.

  @param[out] pDimmARSStatus  Set to ARS_STATUS_UNKNOWN before the send.

  @retval EFI_SUCCESS  *pDimmARSStatus holds the state. Other statuses as above.
**/
EFI_STATUS
FwCmdGetARS (
  IN  DIMM   *pDimm,
  OUT UINT8  *pDimmARSStatus
  );

/**
  Alarm thresholds (0x04:0x01).

  @param[out] ppPayloadAlarmThresholds  Receives a new 128-byte copy of the
                                        answer; released and cleared on failure.
**/
EFI_STATUS
FwCmdGetAlarmThresholds (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadAlarmThresholds
  );

/**
  The boot status register (0xFD:0x03, 8 bytes).

  @param[out] pBsrValue  Receives the register, also when it is unusable.

  @retval EFI_SUCCESS      *pBsrValue holds the register.
  @retval EFI_NO_RESPONSE  The register reads 0 or all ones.
  @retval others           As above.
**/
EFI_STATUS
FwCmdGetBsr (
  IN  DIMM    *pDimm,
  OUT UINT64  *pBsrValue
  );

/**
  The access restriction that the module applies to one command (0x06:0xCA).

  @param[in]  Opcode        The command asked about.
  @param[in]  SubOpcode     Its sub-opcode.
  @param[out] pRestriction  Receives answer byte 0.

  @retval EFI_SUCCESS      *pRestriction holds the restriction.
  @retval EFI_UNSUPPORTED  The module answered FIS status 1: it cannot tell.
  @retval others           As above.
**/
EFI_STATUS
FwCmdGetCommandAccessPolicy (
  IN  DIMM   *pDimm,
  IN  UINT8  Opcode,
  IN  UINT8  SubOpcode,
  OUT UINT8  *pRestriction
  );

/**
  The number of command-effect-log entries (0x08:0xFF).

  @param[out] pEntryCount  Receives the count as the module gives it.
**/
EFI_STATUS
FwCmdGetCommandEffectLogCount (
  IN  DIMM    *pDimm,
  OUT UINT32  *pEntryCount
  );

/**
  The command effect log (0x08:0xFF): the count, then the entries, all in one
  request over the large payload or 16 per request over the small one.

  @param[out] ppLogEntry   Receives a new array of *pEntryCount UINT64 entries;
                           released and cleared on failure.
  @param[out] pEntryCount  Receives the count.

  @retval EFI_SUCCESS       *ppLogEntry holds the entries.
  @retval EFI_DEVICE_ERROR  The module gave a count above
                            COMMAND_EFFECT_LOG_MAX_ENTRIES (*pEntryCount is
                            0; no entries were asked for).
  @retval others            As above, or IsLargePayloadAvailable's failure.
**/
EFI_STATUS
FwCmdGetCommandEffectLog (
  IN  DIMM    *pDimm,
  OUT UINT64  **ppLogEntry,
  OUT UINT32  *pEntryCount
  );

/// DDRT I/O init info (0x06:0x06) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetDdrtIoInitInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pDdrtIoInitInfo
  );

/// Partition info (0x06:0x02) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetDimmPartitionInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pPartitionInfo
  );

/**
  One error-log request (0x08:0x05) with the caller's 128-byte request
  (PT_INPUT_PAYLOAD_GET_ERROR_LOG). The record asks for the two output sizes;
  each output is copied when its buffer and size are given.

  @param[in]  pInputPayload           The 128-byte request.
  @param[out] pOutputPayload          Receives the small answer, or NULL.
  @param[in]  OutputPayloadSize       Its size, at most 128.
  @param[out] pLargeOutputPayload     Receives the large answer, or NULL.
  @param[in]  LargeOutputPayloadSize  Its size, at most 1 MiB.

  @retval EFI_INVALID_PARAMETER  Also a size above its payload area.
  @retval others                 As above.
**/
EFI_STATUS
FwCmdGetErrorLog (
  IN  DIMM         *pDimm,
  IN  const UINT8  *pInputPayload,
  OUT VOID         *pOutputPayload OPTIONAL,
  IN  UINT32       OutputPayloadSize,
  OUT VOID         *pLargeOutputPayload OPTIONAL,
  IN  UINT32       LargeOutputPayloadSize
  );

/**
  The entry counts of the media and the thermal error log, each the sum of
  its low and high level (two info requests per log, media first).

  @param[out] pMediaLogCount    Receives the media count, or NULL.
  @param[out] pThermalLogCount  Receives the thermal count, or NULL.

  @retval EFI_INVALID_PARAMETER  Also both counts NULL.
  @retval others                 A failed request: that count is 0, later
                                 counts are not asked for.
**/
EFI_STATUS
FwCmdGetErrorCount (
  IN  DIMM    *pDimm,
  OUT UINT32  *pMediaLogCount OPTIONAL,
  OUT UINT32  *pThermalLogCount OPTIONAL
  );

/**
  Extended ADR info (0x06:0xEA) into the caller's 128 bytes.

  @retval EFI_UNSUPPORTED  FIS major below 2; nothing was sent.
**/
EFI_STATUS
FwCmdGetExtendedAdrInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pExtendedAdrInfo
  );

/**
  Firmware image info (0x08:0x01).

  @param[out] ppPayloadFwImage  Receives a new 128-byte copy of the answer,
                                allocated only on success.
**/
EFI_STATUS
FwCmdGetFirmwareImageInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadFwImage
  );

/**
  Reads one firmware debug log (0x08:0x02). The media log's size is asked
  first (in MiB); SRAM and SPI logs are FW_DEBUG_LOG_FIXED_SIZE bytes. Pages
  are 1 MiB over the large payload, 128 bytes over the small one.

  @param[in]  LogSource            FW_DEBUG_LOG_SOURCE_.
  @param[out] ppDebugLogBuffer     Receives a new buffer of the log's size;
                                   it stays with the caller also on failure.
  @param[out] pDebugLogBufferSize  Receives the bytes read.
  @param[out] pCommandStatus       Receives the module's status when the
                                   size cannot be had (37, 195, 197); may be
                                   NULL.

  @retval EFI_INVALID_PARAMETER  Also another source.
  @retval EFI_NOT_STARTED        The media log is empty (status 197).
  @retval others                 As above, or IsLargePayloadAvailable's failure.
**/
EFI_STATUS
FwCmdGetFwDebugLog (
  IN  DIMM            *pDimm,
  IN  UINT8           LogSource,
  OUT UINT8           **ppDebugLogBuffer,
  OUT UINT64          *pDebugLogBufferSize,
  OUT COMMAND_STATUS  *pCommandStatus OPTIONAL
  );

/// Latch system shutdown state info (0x06:0x09) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetLatchSystemShutdownStateInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pLatchInfo
  );

/**
  Long-operation status (0x08:0x04) into the caller's 128 bytes.

  @param[out] pFisStatus     Receives the command's FIS status, always.
  @param[out] pLongOpStatus  Receives the answer on success, laid out as
                             PT_OUTPUT_PAYLOAD_LONG_OP_STATUS.
**/
EFI_STATUS
FwCmdGetLongOperationStatus (
  IN  DIMM   *pDimm,
  OUT UINT8  *pFisStatus,
  OUT UINT8  *pLongOpStatus
  );

/**
  One memory info page (0x08:0x03).

  @param[in]  PageNum                  The page (0, 1, 3 and 4 are known).
  @param[in]  PageSize                 Bytes wanted, at most 128.
  @param[out] ppPayloadMemoryInfoPage  Receives a new buffer of PageSize
                                       bytes; released and cleared on failure.

  @retval EFI_UNSUPPORTED        Page 4 below FIS major 2; nothing was sent.
  @retval EFI_INVALID_PARAMETER  Also a page size above 128; nothing was sent.
  @retval others                 As above.
**/
EFI_STATUS
FwCmdGetMemoryInfoPage (
  IN  DIMM    *pDimm,
  IN  UINT8   PageNum,
  IN  UINT32  PageSize,
  OUT VOID    **ppPayloadMemoryInfoPage
  );

/**
  Optional configuration data policy (0x04:0x06) into the caller's
  FW_CMD_FIS_VERSION_RECORD_SIZE record: FIS major, FIS minor, the answer.
**/
EFI_STATUS
FwCmdGetOptionalConfigurationDataPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  *pOptionalDataPolicy
  );

/// Performance-monitor registers (0x04:0x07, one parameter byte) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetPMONRegisters (
  IN  DIMM   *pDimm,
  IN  UINT8  SmartDataMask,
  OUT UINT8  *pPayloadPMONRegisters
  );

/**
  Package sparing policy (0x04:0x03).

  @param[out] ppPayloadPackageSparingPolicy  Receives a new 128-byte buffer
                                             (allocated first); it stays with
                                             the caller also on failure. On
                                             FIS major 3 it stays zero and
                                             nothing is sent (EFI_SUCCESS).
**/
EFI_STATUS
FwCmdGetPackageSparingPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadPackageSparingPolicy
  );

/**
  Power management policy (0x04:0x02).

  @param[out] ppPayloadPowerManagementPolicy  Receives a new
              FW_CMD_FIS_VERSION_RECORD_SIZE record: FIS major, FIS minor,
              the answer; released and cleared on failure.
**/
EFI_STATUS
FwCmdGetPowerManagementPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadPowerManagementPolicy
  );

/// Security info (0x02:0x00) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetSecurityInfo (
  IN  DIMM   *pDimm,
  OUT UINT8  *pSecurityPayload
  );

/**
  Security opt-in state of one code (0x02:0x02) into the caller's 128 bytes.

  @retval EFI_UNSUPPORTED  Below FIS 2.2, or below FIS 2.3 for a code other
                           than 3; nothing was sent.
  @retval EFI_NOT_FOUND    The answer is for another code.
  @retval others           As above.
**/
EFI_STATUS
FwCmdGetSecurityOptIn (
  IN  DIMM    *pDimm,
  IN  UINT16  OptInCode,
  OUT UINT8   *pSecurityOptIn
  );

/**
  SMART and health (0x08:0x00).

  @param[out] ppPayloadSmartAndHealth  Receives a new 128-byte copy of the
                                       answer, allocated only on success.
**/
EFI_STATUS
FwCmdGetSmartAndHealth (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadSmartAndHealth
  );

/// Viral policy (0x06:0x0A) into the caller's 128 bytes.
EFI_STATUS
FwCmdGetViralPolicy (
  IN  DIMM   *pDimm,
  OUT UINT8  *pViralPolicyPayload
  );

/**
  Injects or clears an error (0x0A with the error type as sub-opcode).

  @param[in]  ErrorType      The sub-opcode.
  @param[in]  pInputPayload  The 128 parameter bytes.
  @param[out] pFwStatus      Receives the command's FIS status, always
                             (14: injection is not enabled).
**/
EFI_STATUS
FwCmdInjectError (
  IN  DIMM         *pDimm,
  IN  UINT8        ErrorType,
  IN  const UINT8  *pInputPayload,
  OUT UINT8        *pFwStatus
  );

/// Sets the alarm thresholds (0x05:0x01) from a 128-byte record.
EFI_STATUS
FwCmdSetAlarmThresholds (
  IN DIMM         *pDimm,
  IN const UINT8  *pPayloadAlarmThresholds
  );

/**
  Sets the optional configuration data policy (0x05:0x06) from bytes 2-129
  of a FW_CMD_FIS_VERSION_RECORD_SIZE record (the bytes after FIS major and
  minor, as FwCmdGetOptionalConfigurationDataPolicy fills it).
**/
EFI_STATUS
FwCmdSetOptionalConfigurationDataPolicy (
  IN DIMM         *pDimm,
  IN const UINT8  *pOptionalDataPolicy
  );

/// Sets the performance-monitor registers (0x05:0x07) with one parameter byte.
EFI_STATUS
FwCmdSetPMONRegisters (
  IN DIMM   *pDimm,
  IN UINT8  PMONGroupEnable
  );

/**
  Reads one of the module's error logs into a 1 MiB scratch buffer and
  parses it into at most MaxNumOfEntries records. Over the large payload
  one request from SequenceNumber; over the small one an info request, then
  entry requests from the log's oldest entry until the log is read.

  @param[in]  pDimm               The module.
  @param[in]  ThermalError        1 thermal, 0 media.
  @param[in]  HighLevel           The high-level log.
  @param[in]  SequenceNumber      Where to start (large payload only).
  @param[in]  MaxNumOfEntries     Room of pFwErrorLogEntries; entries past it
                                  are dropped.
  @param[out] pErrorLogCount      Records written.
  @param[out] pFwErrorLogEntries  The records.

  @retval EFI_SUCCESS            *pErrorLogCount records are written.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   No pool for the scratch buffer.
  @retval EFI_DEVICE_ERROR       A request failed, or an answer held more
                                 entries than it can carry or than were asked
                                 for (nothing of it is taken).
  @retval others                 IsLargePayloadAvailable's failure.
**/
EFI_STATUS
GetAndParseFwErrorLogForDimm (
  IN  DIMM                *pDimm,
  IN  UINT8               ThermalError,
  IN  BOOLEAN             HighLevel,
  IN  UINT16              SequenceNumber,
  IN  UINT32              MaxNumOfEntries,
  OUT UINT32              *pErrorLogCount,
  OUT FW_ERROR_LOG_ENTRY  *pFwErrorLogEntries
  );

#endif // CORE_MAILBOX_COMMANDS_H_
