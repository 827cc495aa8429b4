/** @file
  Firmware update transfer: one image into one module's staging area with
  the update command (0x09:0x00), whole through the large payload or in
  numbered 64-byte packets, absorbing a module's busy answers.
**/

#ifndef CORE_FW_UPDATE_H_
#define CORE_FW_UPDATE_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/FwCmdRecord.h>

/// Image bytes of one small-payload packet.
#define UPDATE_FIRMWARE_SMALL_PAYLOAD_DATA_PACKET_SIZE  64u

/// Packet numbers have 14 bits.
#define UPDATE_FIRMWARE_MAX_PACKETS  (1u << 14)

/**
  The largest image a transfer can carry: the large input area, which is
  also what 14-bit numbered packets of 64 bytes reach.
**/
#define UPDATE_FIRMWARE_MAX_IMAGE_SIZE  ((UINT64)FW_CMD_LARGE_PAYLOAD_SIZE)

static_assert (UPDATE_FIRMWARE_MAX_IMAGE_SIZE ==
               (UINT64)UPDATE_FIRMWARE_MAX_PACKETS * UPDATE_FIRMWARE_SMALL_PAYLOAD_DATA_PACKET_SIZE,
               "both ways of sending reach the same size");

/// Busy answers of one transfer; the last one ends it.
#define UPDATE_FIRMWARE_MAX_BUSY_ANSWERS  10u

//
// Phase in bits 0-1 of the packet word.
//
#define UPDATE_FIRMWARE_PHASE_START     0u
#define UPDATE_FIRMWARE_PHASE_CONTINUE  1u
#define UPDATE_FIRMWARE_PHASE_END       2u

//
// Byte 2 of the request.
//
#define UPDATE_FIRMWARE_LARGE_PAYLOAD  0   ///< the image is in the large input payload
#define UPDATE_FIRMWARE_SMALL_PAYLOAD  1   ///< the packet's data are in this request

#pragma pack(push, 1)
/// Input of 0x09:0x00 (update firmware).
typedef struct {
  UINT16  PacketHeader;          ///< bits 0-1 phase, bits 2-15 packet number
  UINT8   PayloadTypeSelector;   ///< UPDATE_FIRMWARE_SMALL_PAYLOAD or UPDATE_FIRMWARE_LARGE_PAYLOAD
  UINT8   Reserved;
  UINT8   Data[UPDATE_FIRMWARE_SMALL_PAYLOAD_DATA_PACKET_SIZE];
  UINT8   Reserved1[60];
} PT_INPUT_PAYLOAD_FW_UPDATE;
#pragma pack(pop)

static_assert (sizeof (PT_INPUT_PAYLOAD_FW_UPDATE) == 128, "a whole small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_FW_UPDATE, Data) == 4, "data at byte 4");

/**
  Transfers a firmware image to the module, which stages it for the next
  power cycle. Before each packet the command status shows the module's
  progress; when the call ends the module's in-progress mark is cleared.

  @param[in]  pDimm           The module.
  @param[in]  pImage          The image, already read and checked by the caller.
  @param[in]  ImageSize       Its size: 1 to UPDATE_FIRMWARE_MAX_IMAGE_SIZE bytes.
  @param[out] pNvmStatus      NVM_SUCCESS_FW_RESET_REQUIRED, NVM_ERR_FW_ALREADY_STAGED,
                              NVM_ERR_BUSY_DEVICE or NVM_ERR_COMMAND_FAILED; not
                              written when the arguments are refused.
  @param[in]  pCommandStatus  The caller's command status, or NULL.

  @retval EFI_SUCCESS            The whole image went through; FwImageStaged is set.
  @retval EFI_INVALID_PARAMETER  pDimm, pImage or pNvmStatus is NULL, or ImageSize
                                 is 0 or above UPDATE_FIRMWARE_MAX_IMAGE_SIZE;
                                 nothing was sent.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command; nothing was sent.
  @retval EFI_ABORTED            The tenth busy answer of the transfer.
  @retval others                 A packet was refused: the pass-through's own
                                 status (EFI_DEVICE_ERROR from the module), or
                                 the transport choice failed.
**/
EFI_STATUS
FwCmdUpdateFw (
  IN  DIMM            *pDimm,
  IN  const UINT8     *pImage,
  IN  UINT64          ImageSize,
  OUT NVM_STATUS      *pNvmStatus,
  IN  COMMAND_STATUS  *pCommandStatus OPTIONAL
  );

#endif // CORE_FW_UPDATE_H_
