/** @file
  What a playback-and-record session holds of the hardware, and how it is kept
  between processes.

  Every firmware command is one record of the "PBCL" partition: the request
  head, the input payloads, the response head, the output payloads. Every
  firmware table is the one record of its own partition. The context is saved
  into the session files under "/tmp/pbr/" and loaded from them again by the
  next process; the mode and the tag at which the next played-back command
  line starts are the registry values "pbr_mode" and "pbr_id".
**/

#ifndef COMMON_PBR_RECORDS_H_
#define COMMON_PBR_RECORDS_H_

#include <Base.h>
#include <common/Pbr.h>
#include <core/FwCmdRecord.h>

#define PBR_PASS_THRU_REQ_SIG   0xDEADBEEFull
#define PBR_PASS_THRU_RESP_SIG  0x55AA55AAull

/// The table records, one partition each.
#define PBR_TABLE_SMBIOS  1u
#define PBR_TABLE_NFIT    2u
#define PBR_TABLE_PCAT    3u
#define PBR_TABLE_PMTT    4u

/// The registry values.
#define PBR_MODE_SETTING  "pbr_mode"
#define PBR_ID_SETTING    "pbr_id"

#pragma pack(push, 1)

/// Head of a command record; the input payload and the large input payload
/// follow it.
typedef struct {
  UINT64  Signature;
  /// The module's device handle, as the pass-through sent the command.
  UINT32  DimmId;
  UINT8   Opcode;
  UINT8   SubOpcode;
  UINT16  Reserved;
  UINT32  InputPayloadSize;
  UINT32  InputLargePayloadSize;
} PbrPassThruReq;

/// The answer; the output payload and the large output payload follow it.
typedef struct {
  UINT64  Signature;
  /// What the pass-through returned.
  UINT64  Status;
  UINT32  DimmId;
  UINT32  OutputPayloadSize;
  UINT32  OutputLargePayloadSize;
  /// The command's firmware status.
  UINT8   FisStatus;
  UINT8   Reserved[3];
} PbrPassThruResp;

#pragma pack(pop)

static_assert (sizeof (PbrPassThruReq) == 24, "the request head is 24 bytes");
static_assert (sizeof (PbrPassThruResp) == 32, "the response head is 32 bytes");

/**
  In record mode appends pCmd, as it stands after it ran, with ReturnCode.
  In other modes nothing happens.

  @retval EFI_SUCCESS            Appended, or not in record mode.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a payload size beyond its
                                 area of the command record.
  @retval others                 As PbrSetData.
**/
EFI_STATUS
PbrSetPassThruRecord (
  IN PBR_CONTEXT   *pContext,
  IN const FW_CMD  *pCmd,
  IN EFI_STATUS    ReturnCode
  );

/**
  In playback mode answers pCmd from the next command record: the firmware
  status, the output sizes and payloads, and in *pReturnCode the status the
  pass-through returned. The record is consumed even when it does not serve.
  In other modes nothing happens.

  @retval EFI_SUCCESS            Answered (see *pReturnCode), or not in playback.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_LOAD_ERROR         The record belongs to another opcode or
                                 sub-opcode, is too short for its payloads, or
                                 holds an output larger than the command's
                                 area; pCmd is unchanged.
  @retval others                 There is no next record (as PbrGetData).
**/
EFI_STATUS
PbrGetPassThruRecord (
  IN     PBR_CONTEXT  *pContext,
  IN OUT FW_CMD       *pCmd,
  OUT    EFI_STATUS   *pReturnCode
  );

/**
  In record mode stores a table as the one record of its partition.

  @retval EFI_SUCCESS            Stored, or not in record mode.
  @retval EFI_INVALID_PARAMETER  A NULL context or data, or an unknown type.
  @retval others                 As PbrSetData.
**/
EFI_STATUS
PbrSetTableRecord (
  IN PBR_CONTEXT  *pContext,
  IN UINT32       Type,
  IN const VOID   *pData,
  IN UINT32       Size
  );

/**
  In playback mode a new pool copy of the recorded table, which the caller
  releases; the same record at every call. In other modes the outputs are
  untouched.

  @retval EFI_SUCCESS            Copied, or not in playback.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an unknown type.
  @retval EFI_NOT_FOUND          No such table was recorded.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
PbrGetTableRecord (
  IN  PBR_CONTEXT  *pContext,
  IN  UINT32       Type,
  OUT VOID         **ppData,
  OUT UINT32       *pSize
  );

/**
  Saves the context: the mode into "pbr_mode" always; the session files only
  when the mode is not normal or Force is set.

  @retval EFI_SUCCESS            Saved.
  @retval EFI_INVALID_PARAMETER  pContext is NULL.
  @retval EFI_ACCESS_DENIED      The directory cannot be used.
  @retval EFI_NOT_FOUND          A file could not be opened.
  @retval EFI_END_OF_FILE        A file could not be written whole.
  The first failure ends the save.
**/
EFI_STATUS
PbrSerializeCtx (
  IN PBR_CONTEXT  *pContext,
  IN BOOLEAN      Force
  );

/**
  Loads the context from the session files, in place of the session it holds,
  and takes the mode from "pbr_mode". Without a context file, or when the
  directory cannot be used, the context is empty and in normal mode. A
  partition whose file cannot be read whole is dropped.

  @retval EFI_SUCCESS            Loaded, or nothing to load.
  @retval EFI_INVALID_PARAMETER  pContext is NULL.
  @retval EFI_ACCESS_DENIED      The context file is not a regular file of
                                 this user.
  @retval EFI_END_OF_FILE        The context file or the main header file is
                                 missing or short.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  On failure the context is empty and in normal mode.
**/
EFI_STATUS
PbrDeserializeCtx (
  IN OUT PBR_CONTEXT  *pContext
  );

/// "pbr_id", or Default when it cannot be read; NULL pValue is ignored.
VOID
PbrReadIdSetting (
  OUT UINT32  *pValue,
  IN  UINT32  Default
  );

/// Stores "pbr_id"; a failure is not reported.
VOID
PbrWriteIdSetting (
  IN UINT32  Value
  );

#endif // COMMON_PBR_RECORDS_H_
