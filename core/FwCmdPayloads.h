/** @file
  Wire layouts of the mailbox commands' small payloads: the requests the
  builders fill and the answers they read field by field. Answers that are
  only copied for a caller have no layout here; their readers own them.

  Every layout is one 128-byte payload (or one log entry) in the module's
  byte order, little-endian, without padding.
**/

#ifndef CORE_FW_CMD_PAYLOADS_H_
#define CORE_FW_CMD_PAYLOADS_H_

#include <Base.h>
#include <core/FwCmdRecord.h>

#pragma pack(push, 1)

/// Security opt-in request (0x02:0x02).
typedef struct {
  UINT16  OptInCode;
  UINT8   Reserved[126];
} PT_INPUT_PAYLOAD_GET_SECURITY_OPT_IN;

/// Security opt-in answer: the code asked about, echoed, and its value.
typedef struct {
  UINT16  OptInCode;
  UINT8   Reserved[2];
  UINT32  OptInValue;
  UINT8   Rest[120];
} PT_OUTPUT_PAYLOAD_GET_SECURITY_OPT_IN;

/// Command access policy request (0x06:0xCA): the command asked about.
typedef struct {
  UINT8  Opcode;
  UINT8  SubOpcode;
  UINT8  Reserved[126];
} PT_INPUT_PAYLOAD_GET_COMMAND_ACCESS_POLICY;

/// Address range scrub state (0x04:0x04).
typedef struct {
  UINT8   ScrubStatus;         ///< non-zero while scrubbing
  UINT8   Reserved[3];
  UINT64  StartAddress;
  UINT64  EndAddress;
  UINT64  CurrentAddress;
  UINT8   Rest[100];
} PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB;

/// Memory info page request (0x08:0x03).
typedef struct {
  UINT8  MemoryPage;
  UINT8  Reserved[127];
} PT_INPUT_PAYLOAD_MEMORY_INFO;

//
// Command effect log (0x08:0xFF).
//
#define COMMAND_EFFECT_LOG_PAYLOAD_SMALL   1
#define COMMAND_EFFECT_LOG_PAYLOAD_LARGE   0
#define COMMAND_EFFECT_LOG_ACTION_COUNT    0
#define COMMAND_EFFECT_LOG_ACTION_ENTRIES  1

typedef struct {
  UINT8  PayloadType;          ///< COMMAND_EFFECT_LOG_PAYLOAD_
  UINT8  LogAction;            ///< COMMAND_EFFECT_LOG_ACTION_
  UINT8  EntryIndex;           ///< first entry wanted
  UINT8  Reserved[125];
} PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG;

typedef struct {
  UINT32  LogEntryCount;
  UINT8   Reserved[124];
} PT_OUTPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG_COUNT;

//
// Firmware debug log (0x08:0x02).
//
#define FW_DEBUG_LOG_ACTION_SIZE   0
#define FW_DEBUG_LOG_ACTION_MEDIA  1
#define FW_DEBUG_LOG_ACTION_SRAM   2
#define FW_DEBUG_LOG_ACTION_SPI    3
#define FW_DEBUG_LOG_PAYLOAD_LARGE 0
#define FW_DEBUG_LOG_PAYLOAD_SMALL 1

typedef struct {
  UINT8   LogAction;           ///< FW_DEBUG_LOG_ACTION_
  UINT32  LogPageOffset;       ///< in pages of the payload in use
  UINT8   PayloadType;         ///< FW_DEBUG_LOG_PAYLOAD_
  UINT8   Reserved[122];
} PT_INPUT_PAYLOAD_FW_DEBUG_LOG;

typedef struct {
  UINT8  LogSizeMiB;           ///< the media log's size
  UINT8  Reserved[127];
} PT_OUTPUT_PAYLOAD_FW_DEBUG_LOG_SIZE;

//
// Error log (0x08:0x05). LogParameters takes the ERROR_LOG_ bits of
// core/MailboxCommands.h: level, log, and the request kind in bits 2-3.
//
#define ERROR_LOG_REQUEST_MASK  0x0C

typedef struct {
  UINT8   LogParameters;
  UINT16  SequenceNumber;      ///< where to start
  UINT16  RequestCount;        ///< most entries to return
  UINT8   Reserved[123];
} PT_INPUT_PAYLOAD_GET_ERROR_LOG;

typedef struct {
  UINT16  MaxLogEntries;
  UINT16  CurrentSequenceNum;  ///< newest entry
  UINT16  OldestSequenceNum;
  UINT8   Reserved[122];
} PT_OUTPUT_PAYLOAD_GET_ERROR_LOG_INFO;

/// An entries answer over the small payload; over the large one only the count is here.
typedef struct {
  UINT16  NumberOfEntries;
  UINT8   LogEntries[126];
} PT_OUTPUT_PAYLOAD_GET_ERROR_LOG;

typedef struct {
  UINT64  SystemTimestamp;
  /// Bits 0-14 magnitude in 0.0625-degree steps, 15 sign, 16-18 reported, 19-20 type.
  UINT32  HostReportedTempData;
  UINT16  SequenceNum;
  UINT8   Reserved[2];
} PT_THERMAL_LOG_ENTRY;

#define MEDIA_LOG_FLAG_PDA_VALID  0x01
#define MEDIA_LOG_FLAG_DPA_VALID  0x02
#define MEDIA_LOG_FLAG_INTERRUPT  0x04
#define MEDIA_LOG_FLAG_VIRAL      0x10

typedef struct {
  UINT64  SystemTimestamp;
  UINT64  Dpa;
  UINT64  Pda;
  UINT8   Range;
  UINT8   ErrorType;
  UINT8   ErrorFlags;          ///< MEDIA_LOG_FLAG_
  UINT8   TransactionType;
  UINT16  SequenceNum;
  UINT8   Reserved[2];
} PT_MEDIA_LOG_ENTRY;

#pragma pack(pop)

static_assert (sizeof (PT_INPUT_PAYLOAD_GET_SECURITY_OPT_IN) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_GET_SECURITY_OPT_IN) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_OUTPUT_PAYLOAD_GET_SECURITY_OPT_IN, OptInValue) == 4, "value at 4");
static_assert (sizeof (PT_INPUT_PAYLOAD_GET_COMMAND_ACCESS_POLICY) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB, StartAddress) == 4, "start at 4");
static_assert (OFFSET_OF (PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB, EndAddress) == 12, "end at 12");
static_assert (OFFSET_OF (PT_OUTPUT_PAYLOAD_ADDRESS_RANGE_SCRUB, CurrentAddress) == 20, "current at 20");
static_assert (sizeof (PT_INPUT_PAYLOAD_MEMORY_INFO) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_INPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_GET_COMMAND_EFFECT_LOG_COUNT) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_INPUT_PAYLOAD_FW_DEBUG_LOG) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_FW_DEBUG_LOG, LogPageOffset) == 1, "page offset at 1, unaligned");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_FW_DEBUG_LOG, PayloadType) == 5, "payload type at 5");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_FW_DEBUG_LOG_SIZE) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_INPUT_PAYLOAD_GET_ERROR_LOG) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_GET_ERROR_LOG, RequestCount) == 3, "count at 3");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_GET_ERROR_LOG_INFO) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_OUTPUT_PAYLOAD_GET_ERROR_LOG) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_THERMAL_LOG_ENTRY) == 16, "a thermal entry is 16 bytes");
static_assert (OFFSET_OF (PT_THERMAL_LOG_ENTRY, SequenceNum) == 12, "sequence at 12");
static_assert (sizeof (PT_MEDIA_LOG_ENTRY) == 32, "a media entry is 32 bytes");
static_assert (OFFSET_OF (PT_MEDIA_LOG_ENTRY, ErrorFlags) == 26, "flags at 26");
static_assert (OFFSET_OF (PT_MEDIA_LOG_ENTRY, SequenceNum) == 28, "sequence at 28");

#endif // CORE_FW_CMD_PAYLOADS_H_
