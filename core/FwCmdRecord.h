/** @file
  The firmware command record: one mailbox command with its payloads on its
  way to a module and back, and the answer's status bytes.

  Builders take one zeroed record per command (core/FwCmdPool.h); the
  pass-through moves it down to the operating system and fills in the
  answer.
**/

#ifndef CORE_FW_CMD_RECORD_H_
#define CORE_FW_CMD_RECORD_H_

#include <Base.h>

/// Command parameters of the small input payload.
#define FW_CMD_SMALL_PAYLOAD_SIZE   128u
/// The small input area: the parameters plus room for the 12-byte SMBus head.
#define FW_CMD_INPUT_PAYLOAD_SIZE   140u
/// Each large payload area.
#define FW_CMD_LARGE_PAYLOAD_SIZE   ((UINT32)SIZE_1MB)

typedef struct {
  /// Bytes of InputPayload that the command carries.
  UINT32  InputPayloadSize;
  /// Bytes of InputLargePayload that the command carries; 0 when none.
  UINT32  InputLargePayloadSize;
  /// Bytes of small output wanted back (at most 128 are ever copied).
  UINT32  OutputPayloadSize;
  /// Bytes of large output wanted back; 0 when none.
  UINT32  OutputLargePayloadSize;
  UINT8   InputPayload[FW_CMD_INPUT_PAYLOAD_SIZE];
  UINT8   InputLargePayload[FW_CMD_LARGE_PAYLOAD_SIZE];
  UINT8   OutputPayload[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT8   OutputLargePayload[FW_CMD_LARGE_PAYLOAD_SIZE];
  /// The module's DimmID as the builder sets it; the module's DeviceHandle
  /// while the operating-system call runs.
  UINT32  DimmID;
  UINT8   Opcode;
  UINT8   SubOpcode;
  /// Firmware status of a failed command; 0 otherwise.
  UINT8   Status;
  /// Status of the operating system's device-specific method for a failed
  /// command; 0 otherwise.
  UINT8   DsmStatus;
} FW_CMD;

static_assert (sizeof (FW_CMD) == 16 + 140 + 2 * SIZE_1MB + 128 + 8, "FW_CMD has no padding");

#endif // CORE_FW_CMD_RECORD_H_
