/** @file
  Firmware commands: the mailbox opcodes, the one way down to a module
  (PassThru) with its choice of transport, the failure rule that every
  command builder applies and the tail most of them share, the generic
  small-payload command, the scrub poll and the two transport preference
  switches. The builders themselves are core/MailboxCommands.h.

  The record itself (FW_CMD) is core/FwCmdRecord.h, so that the shim's
  pass-through entry can take it without the rest of the module core.
  Every record is allocated from pool (about 2 MiB), never on the stack.
**/

#ifndef CORE_FW_CMD_TRANSPORT_H_
#define CORE_FW_CMD_TRANSPORT_H_

#include <Base.h>
#include <core/FwCmdRecord.h>
#include <core/FwCmdPool.h>

typedef struct _DIMM DIMM;

//
// Time-out values that callers hand to PassThru. No layer applies them.
//
#define PT_TIMEOUT_INTERVAL           1000000ull
#define PT_LONG_TIMEOUT_INTERVAL      (150ull * 10000ull)
#define PT_UPDATEFW_TIMEOUT_INTERVAL  (4ull * 10000000ull)

//
// Mailbox opcodes.
//
#define PtIdentifyDimm         0x01
#define PtGetSecInfo           0x02
#define PtSetSecInfo           0x03
#define PtGetFeatures          0x04
#define PtSetFeatures          0x05
#define PtGetAdminFeatures     0x06
#define PtSetAdminFeatures     0x07
#define PtGetLog               0x08
#define PtUpdateFw             0x09
#define PtInjectError          0x0A
#define PtEmulatedBiosCommands 0xFD

//
// Sub-opcodes, by opcode.
//
// 0x01 identify
#define SubopIdentify                0x00
#define SubopDeviceCharacteristics   0x01
// 0x02 get security info
#define SubopGetSecState             0x00
#define SubopGetSecOptIn             0x02
#define SubOpGetFIPSMode             0x03
// 0x03 set security info
#define SubopOverwriteDimm           0x01
// 0x04 get features, 0x05 set features
#define SubopAlarmThresholds         0x01
#define SubopPolicyPowMgmt           0x02
#define SubopPolicyPackageSparing    0x03
#define SubopAddressRangeScrub       0x04
#define SubopOptionalDataPolicy      0x06
#define SubopPMONRegisters           0x07
// 0x06 get admin features, 0x07 set admin features
#define SubopPlatformDataInfo        0x01
#define SubopDimmPartitionInfo       0x02
#define SubopDdrtIoInitInfo          0x06
#define SubopLatchSystemShutdownState 0x09
#define SubopViralPolicy             0x0A
#define SubopCommandAccessPolicy     0xCA
#define SubopExtendedAdr             0xEA
// 0x08 get log
#define SubopSmartHealth             0x00
#define SubopFirmwareImageInfo       0x01
#define SubopFwDbg                   0x02
#define SubopMemInfo                 0x03
#define SubopLongOperationStat       0x04
#define SubopErrorLog                0x05
#define SubopCommandEffectLog        0xFF
// 0x09 update firmware
#define SubopUpdateFw                0x00
// 0xFD emulated platform-firmware commands
#define SubopGetLPInfo               0x00
#define SubopWriteLPInputMB          0x01
#define SubopReadLPOutputMB          0x02
#define SubopGetBSR                  0x03
#define SubopExtVendorSpecific       0x05

//
// FIS status bytes that callers test by value.
//
#define FIS_STS_SUCCESS              0x00
#define FIS_STS_INVALID_PARAM        0x01
#define FIS_STS_DATA_XFER_ERR        0x02
#define FIS_STS_INTERNAL_DEVICE_ERR  0x03
#define FIS_STS_UNSUPPORTED_CMD      0x04
#define FIS_STS_DEVICE_BUSY          0x05
#define FIS_STS_INCORRECT_NONCE      0x06
#define FIS_STS_SECURITY_CHK_FAIL    0x07
#define FIS_STS_INVALID_SEC_STATE    0x08
#define FIS_STS_SYS_TIME_NOT_SET     0x09
#define FIS_STS_DATA_NOT_SET         0x0A
#define FIS_STS_ABORTED              0x0B
#define FIS_STS_REVISION_FAILURE     0x0D
#define FIS_STS_INJECTION_DISABLED   0x0E
#define FIS_STS_CONFIG_LOCKED        0x0F
#define FIS_STS_INVALID_ALIGNMENT    0x10
#define FIS_STS_INCOMPATIBLE_DIMM    0x11
#define FIS_STS_TIMEOUT_OCCURRED     0x12
#define FIS_STS_MEDIA_DISABLED       0x14
#define FIS_STS_FW_UPDATE_ALREADY_OCCURRED 0x15
#define FIS_STS_NO_RESOURCES         0x16

//
// Transport methods: the result of DeterminePassThruMethod.
//
#define FisMethodDdrtLarge  0u   ///< DDRT mailbox, large payloads allowed
#define FisMethodDdrtSmall  1u   ///< DDRT mailbox, small payload only
#define FisMethodSmbus      2u   ///< SMBus side channel, the command wrapped

//
// The SMBus wrap: the command travels inside opcode 0xFD:0x05.
//
#define SMBUS_WRAP_HEAD_SIZE      12u
#define SMBUS_WRAP_PAYLOAD_SIZE   (SMBUS_WRAP_HEAD_SIZE + FW_CMD_SMALL_PAYLOAD_SIZE)

static_assert (SMBUS_WRAP_PAYLOAD_SIZE == FW_CMD_INPUT_PAYLOAD_SIZE, "the wrap fills the input area");

/**
  Chooses how a command travels to a module, from the transport attributes
  (read through the configuration protocol) and the module's boot-status
  bits.

  @param[in]  pDimm                  The module.
  @param[in]  Opcode                 The command's opcode.
  @param[in]  SubOpcode              The command's sub-opcode.
  @param[in]  IsLargePayloadCommand  The command carries a large payload.
  @param[out] pMethod                FisMethodDdrtLarge, FisMethodDdrtSmall
                                     or FisMethodSmbus (set to
                                     FisMethodSmbus before anything else).

  @retval EFI_SUCCESS            *pMethod holds the method.
  @retval EFI_INVALID_PARAMETER  pDimm or pMethod is NULL, or the attributes
                                 are in a state the choice does not accept.
  @retval EFI_DEVICE_ERROR       Neither interface is ready, and the command
                                 is not the boot-status-register read.
  @retval others                 The configuration protocol could not be
                                 opened or its attributes not read.
**/
EFI_STATUS
DeterminePassThruMethod (
  IN  DIMM     *pDimm,
  IN  UINT8    Opcode,
  IN  UINT8    SubOpcode,
  IN  BOOLEAN  IsLargePayloadCommand,
  OUT UINT32   *pMethod
  );

/**
  Sends one command to a module over the chosen transport and leaves the
  answer (output payloads, or the status bytes of a failure) in the record.
  Over SMBus the command is wrapped for the time of the call; afterwards
  the record holds its own opcode again, InputPayloadSize 128 and at most
  its first 128 input bytes.

  @param[in]     pDimm    The module.
  @param[in,out] pCmd     The command (from pool, never the stack).
  @param[in]     Timeout  Not applied by any layer (see PT_TIMEOUT_INTERVAL).

  @retval EFI_SUCCESS            The module carried the command out.
  @retval EFI_INVALID_PARAMETER  pDimm or pCmd is NULL; or as
                                 DeterminePassThruMethod. Nothing was sent.
  @retval EFI_DEVICE_ERROR       The command failed (Status and DsmStatus
                                 say how), or no interface is ready.
  @retval others                 The transport choice or playback failed.
**/
EFI_STATUS
PassThru (
  IN     DIMM    *pDimm,
  IN OUT FW_CMD  *pCmd,
  IN     UINT64  Timeout
  );

/**
  Whether the module takes large payloads now: the choice for a large
  command (opcode 0, sub-opcode 0) is FisMethodDdrtLarge.

  @retval EFI_SUCCESS            *pLargePayloadAvailable holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 As DeterminePassThruMethod; the flag is
                                 not written.
**/
EFI_STATUS
IsLargePayloadAvailable (
  IN  DIMM     *pDimm,
  OUT BOOLEAN  *pLargePayloadAvailable
  );

/**
  The FIS status byte of a failed command as an EFI_STATUS: 0 success;
  1, 16 invalid parameter; 2, 3, 22 device error; 4, 14 unsupported;
  5 no response; 6, 15 access denied; 7, 8 security violation; 10 not
  started; 18 time-out; 20 no media; every other value aborted.
**/
EFI_STATUS
MapFisStatusToEfiStatus (
  IN UINT8  FisStatus
  );

/**
  Turns a command whose PassThru failed into the status its builder
  returns, logging the firmware's or the DSM's failure.

  @param[in] pCmd            The command after PassThru (may be NULL).
  @param[in] PassThruStatus  What PassThru returned.

  @retval MapFisStatusToEfiStatus (Status)  Status is not 0.
  @retval EFI_ABORTED                       Only DsmStatus is not 0.
  @retval PassThruStatus                    Both status bytes are 0.
**/
EFI_STATUS
ConvertFwCmdFailure (
  IN const FW_CMD  *pCmd OPTIONAL,
  IN EFI_STATUS    PassThruStatus
  );

/**
  The tail that the command builders share: sends a filled record, and
  when that fails logs it under the command's name and turns it into the
  builder's status with ConvertFwCmdFailure; else copies the start of the
  answer. The record is released in either case.

  @param[in]  pDimm          The module.
  @param[in]  pFwCmd         The filled record, from pool; released here (FreeFwCmd).
  @param[in]  pCommandName   The command as the failure line names it, or
                             NULL for no line.
  @param[in]  WarnOnFailure  TRUE: the line is a warning with the FIS
                             status; FALSE: a debug line.
  @param[out] pAnswer        Receives the answer, or NULL for none.
  @param[in]  AnswerSize     Bytes wanted, and the room of pAnswer; never
                             more than the small payload is copied.

  @retval EFI_SUCCESS  The module carried the command out.
  @retval others       The failure (ConvertFwCmdFailure).
**/
EFI_STATUS
SendFwCmd (
  IN  DIMM         *pDimm,
  IN  FW_CMD       *pFwCmd,
  IN  const CHAR8  *pCommandName OPTIONAL,
  IN  BOOLEAN      WarnOnFailure,
  OUT VOID         *pAnswer OPTIONAL,
  IN  UINT32       AnswerSize
  );

/**
  Sends one small-payload command and copies its answer.

  @param[in]  pDimm       The module.
  @param[in]  Opcode      Opcode.
  @param[in]  SubOpcode   Sub-opcode.
  @param[in]  pInput      Input bytes, or NULL.
  @param[in]  InputSize   Bytes of pInput that the command carries.
  @param[out] pOutput     Receives the answer, or NULL.
  @param[in]  OutputSize  Bytes wanted back, and the room of pOutput.

  @retval EFI_SUCCESS            The answer is in pOutput.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL.
  @retval EFI_OUT_OF_RESOURCES   No pool for the record.
  @retval others                 The command failed (ConvertFwCmdFailure).
**/
EFI_STATUS
FwCmdSmallPayload (
  IN  DIMM        *pDimm,
  IN  UINT8       Opcode,
  IN  UINT8       SubOpcode,
  IN  const VOID  *pInput OPTIONAL,
  IN  UINT8       InputSize,
  OUT VOID        *pOutput OPTIONAL,
  IN  UINT8       OutputSize
  );

/**
  Waits until the module's address-range-scrub control operation is no
  longer busy: 10 polls of the long-operation status per second, 100 ms
  apart.

  @param[in] pDimm           The module.
  @param[in] TimeoutSeconds  How long to wait.

  @retval EFI_SUCCESS            The operation is no longer busy.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL, or the time-out gives no poll.
  @retval EFI_DEVICE_ERROR       The long operation is another command.
  @retval EFI_TIMEOUT            Still busy after the last poll.
  @retval others                 The status read failed.
**/
EFI_STATUS
PollOnArsDeviceBusy (
  IN DIMM    *pDimm,
  IN UINT32  TimeoutSeconds
  );

/// The preference "DDRT_PROTOCOL_DISABLED" as TRUE/FALSE; a value of 0 or 1 is cached.
BOOLEAN
ConfigIsDdrtProtocolDisabled (
  VOID
  );

/// The preference "LARGE_PAYLOAD_DISABLED" as TRUE/FALSE; a value of 0 or 1 is cached.
BOOLEAN
ConfigIsLargePayloadDisabled (
  VOID
  );

/// Forgets both cached preference switches (library start and stop).
VOID
ResetFwCmdPreferenceCaches (
  VOID
  );

#endif // CORE_FW_CMD_TRANSPORT_H_
