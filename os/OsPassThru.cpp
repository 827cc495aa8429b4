/** @file
  The module pass-through over the operating system: the request and reply
  framing of one control request, and the sequence of one command with its
  large payloads moved in chunks.
**/

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>

/// Bytes in front of the data in both buffers.
#define PASS_THRU_PREFIX_SIZE     28u
/// The data carries the command and length words before the payload.
#define PASS_THRU_DATA_HEAD_SIZE  8u
#define PASS_THRU_MIN_DATA_SIZE   12u
/// Reply area of the command itself and of the limits query.
#define COMMAND_REPLY_CAPACITY    128u
#define LIMITS_QUERY_INPUT_SIZE   128u
/// A write chunk carries the chunk size and the offset before its data.
#define CHUNK_HEAD_SIZE           8u

const EFI_GUID  gOsPassThruFamilyGuid = {
  0x4309AC30, 0x0D11, 0x11E4, { 0x91, 0x91, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66 }
};

OS_DEVICE_IOCTL  gOsDeviceIoctl = OsDeviceIoctl;

/**
  The data size and whole size of a buffer that carries Length payload bytes:
  28 + max (Length + 8, 12). FALSE when that does not fit in 32 bits.
**/
static BOOLEAN
FramedSizes (
  IN  UINT32  Length,
  OUT UINT32  *pDataSize,
  OUT UINT32  *pTotalSize
  )
{
  UINT32  DataSize;

  if (Length > MAX_UINT32 - PASS_THRU_PREFIX_SIZE - PASS_THRU_DATA_HEAD_SIZE) {
    return FALSE;
  }
  DataSize = Length + PASS_THRU_DATA_HEAD_SIZE;
  if (DataSize < PASS_THRU_MIN_DATA_SIZE) {
    DataSize = PASS_THRU_MIN_DATA_SIZE;
  }
  *pDataSize  = DataSize;
  *pTotalSize = PASS_THRU_PREFIX_SIZE + DataSize;
  return TRUE;
}

/**
  A chunk size that can drive a transfer: not 0 (the offset would never
  move), and small enough that a write chunk with its head still frames.
**/
static BOOLEAN
IsUsableChunkSize (
  IN UINT32  ChunkSize
  )
{
  UINT32  DataSize;
  UINT32  TotalSize;

  return ChunkSize != 0 && ChunkSize <= MAX_UINT32 - CHUNK_HEAD_SIZE &&
         FramedSizes (ChunkSize + CHUNK_HEAD_SIZE, &DataSize, &TotalSize);
}

INT32
OsScmPassThru (
  IN  UINT16       DeviceHandle,
  IN  UINT16       Opcode,
  IN  UINT16       SubOpcode,
  IN  const VOID   *pInput OPTIONAL,
  IN  UINT32       InputLength,
  OUT VOID         *pOutput OPTIONAL,
  IN  UINT32       OutputCapacity,
  OUT UINT32       *pStatusWord
  )
{
  OS_PASS_THRU_REQUEST  *pHead;
  OS_PASS_THRU_REPLY    *pReplyHead;
  OS_IOCTL_REQUEST      Request;
  UINT8                 *pRequestBuffer;
  UINT8                 *pReplyBuffer;
  UINT32                DataSize;
  UINT32                RequestSize;
  UINT32                ReplyDataSize;
  UINT32                ReplySize;
  UINT32                Copied;
  INT32                 Result;

  if (pStatusWord == NULL) {
    return -1;
  }
  *pStatusWord = 0;
  if ((InputLength != 0 && pInput == NULL) || (OutputCapacity != 0 && pOutput == NULL)) {
    return -1;
  }
  if (!FramedSizes (InputLength, &DataSize, &RequestSize) ||
      !FramedSizes (OutputCapacity, &ReplyDataSize, &ReplySize))
  {
    return -1;
  }

  pRequestBuffer = (UINT8 *)AllocateZeroPool (RequestSize);
  pReplyBuffer   = (UINT8 *)AllocateZeroPool (ReplySize);
  if (pRequestBuffer == NULL || pReplyBuffer == NULL) {
    ReleasePool (pRequestBuffer);
    ReleasePool (pReplyBuffer);
    return -1;
  }

  pHead              = (OS_PASS_THRU_REQUEST *)pRequestBuffer;
  pHead->HeadLength  = 32;
  pHead->Size        = RequestSize;
  pHead->Family      = gOsPassThruFamilyGuid;
  pHead->DataSize    = DataSize;
  pHead->Command     = (UINT32)(Opcode & 0xFF) | ((UINT32)(SubOpcode & 0xFF) << 8);
  pHead->InputLength = InputLength;
  if (InputLength != 0) {
    CopyBytes (pRequestBuffer + sizeof (OS_PASS_THRU_REQUEST), pInput, InputLength);
  }

  Request.ErrorCode   = 0;
  Request.RequestSize = RequestSize;
  Request.ReplySize   = ReplySize;
  Request.pRequest    = pRequestBuffer;
  Request.pReply      = pReplyBuffer;

  Result = 0;
  if (gOsDeviceIoctl (DeviceHandle, &Request, OS_PASS_THRU_IOCTL) != 0) {
    Result = -1;
  } else {
    pReplyHead = (OS_PASS_THRU_REPLY *)pReplyBuffer;
    if (pReplyHead->GeneralStatus != 0) {
      *pStatusWord = ((UINT32)pReplyHead->ExtendedStatus << 16) | pReplyHead->GeneralStatus;
    } else if (OutputCapacity != 0) {
      // The reply buffer holds at least 36 + OutputCapacity bytes.
      Copied = pReplyHead->OutputLength < OutputCapacity ? pReplyHead->OutputLength : OutputCapacity;
      CopyBytes (pOutput, pReplyBuffer + sizeof (OS_PASS_THRU_REPLY), Copied);
    }
  }

  ReleasePool (pRequestBuffer);
  ReleasePool (pReplyBuffer);
  return Result;
}

INT32
OsQueryLargePayloadInfo (
  IN  INT32                  Result,
  IN  UINT32                 *pStatusWord,
  IN  UINT16                 DeviceHandle,
  OUT OS_LARGE_PAYLOAD_INFO  *pInfo
  )
{
  UINT8  Input[LIMITS_QUERY_INPUT_SIZE];
  UINT8  Reply[COMMAND_REPLY_CAPACITY];

  if (pStatusWord == NULL || pInfo == NULL) {
    return -1;
  }
  if (Result != 0 || *pStatusWord != 0) {
    return Result;
  }

  ZeroBytes (Input, sizeof (Input));
  ZeroBytes (Reply, sizeof (Reply));
  Result = OsScmPassThru (DeviceHandle, OS_LARGE_PAYLOAD_OPCODE, OS_LARGE_PAYLOAD_SUBOP_INFO,
                          Input, sizeof (Input), Reply, sizeof (Reply), pStatusWord);
  CopyBytes (pInfo, Reply, sizeof (*pInfo));
  return Result;
}

/**
  Moves the large input payload to the module in chunks of the module's chunk
  size. Every request carries a whole chunk: the last one the remaining bytes,
  then what the area holds behind them, then zeros past the area's end.
**/
static INT32
WriteLargeInput (
  IN  FW_CMD  *pCmd,
  IN  UINT16  DeviceHandle,
  OUT UINT32  *pStatusWord
  )
{
  OS_LARGE_PAYLOAD_INFO  Info;
  UINT8                  *pChunk;
  UINT64                 Length;
  UINT64                 Offset;
  UINT64                 Copied;
  UINT32                 Word;
  INT32                  Result;

  Result = OsQueryLargePayloadInfo (0, pStatusWord, DeviceHandle, &Info);
  if (Result != 0 || *pStatusWord != 0) {
    return Result;
  }
  Length = pCmd->InputLargePayloadSize;
  if (Length > Info.MaxLargePayloadSize || !IsUsableChunkSize (Info.ChunkSize)) {
    return -1;
  }

  pChunk = (UINT8 *)AllocateZeroPool ((UINT64)Info.ChunkSize + CHUNK_HEAD_SIZE);
  if (pChunk == NULL) {
    return -1;
  }
  CopyBytes (pChunk, &Info.ChunkSize, sizeof (UINT32));

  for (Offset = 0; Offset < Length && Result == 0 && *pStatusWord == 0;) {
    Word = (UINT32)Offset;
    CopyBytes (pChunk + sizeof (UINT32), &Word, sizeof (UINT32));
    Copied = FW_CMD_LARGE_PAYLOAD_SIZE - Offset;
    if (Copied > Info.ChunkSize) {
      Copied = Info.ChunkSize;
    }
    CopyBytes (pChunk + CHUNK_HEAD_SIZE, &pCmd->InputLargePayload[Offset], Copied);
    ZeroBytes (pChunk + CHUNK_HEAD_SIZE + Copied, Info.ChunkSize - Copied);

    Result = OsScmPassThru (DeviceHandle, OS_LARGE_PAYLOAD_OPCODE, OS_LARGE_PAYLOAD_SUBOP_WRITE,
                            pChunk, Info.ChunkSize + CHUNK_HEAD_SIZE, NULL, 0, pStatusWord);
    Offset += (Length - Offset < Info.ChunkSize) ? Length - Offset : Info.ChunkSize;
  }

  ReleasePool (pChunk);
  return Result;
}

/// Reads the large output payload back in chunks, each into its place.
static INT32
ReadLargeOutput (
  IN OUT FW_CMD  *pCmd,
  IN     UINT16  DeviceHandle,
  OUT    UINT32  *pStatusWord
  )
{
  OS_LARGE_PAYLOAD_INFO  Info;
  UINT32                 Request[2];
  UINT32                 Length;
  UINT32                 Offset;
  INT32                  Result;

  Result = OsQueryLargePayloadInfo (0, pStatusWord, DeviceHandle, &Info);
  if (Result != 0 || *pStatusWord != 0) {
    return Result;
  }
  if (pCmd->OutputLargePayloadSize > Info.MaxLargePayloadSize || !IsUsableChunkSize (Info.ChunkSize)) {
    return -1;
  }

  // The size is at most the 1 MiB area, so neither sum can wrap.
  for (Offset = 0; Offset < pCmd->OutputLargePayloadSize && Result == 0 && *pStatusWord == 0;
       Offset += Length)
  {
    Length = pCmd->OutputLargePayloadSize - Offset;
    if (Length > Info.ChunkSize) {
      Length = Info.ChunkSize;
    }
    Request[0] = Length;
    Request[1] = Offset;
    Result     = OsScmPassThru (DeviceHandle, OS_LARGE_PAYLOAD_OPCODE, OS_LARGE_PAYLOAD_SUBOP_READ,
                                Request, sizeof (Request), &pCmd->OutputLargePayload[Offset], Length,
                                pStatusWord);
  }
  return Result;
}

INT32
OsRunPassThruSequence (
  IN OUT FW_CMD  *pCmd,
  OUT    UINT32  *pStatusWord
  )
{
  UINT8   Reply[COMMAND_REPLY_CAPACITY];
  UINT16  DeviceHandle;
  UINT32  Copied;
  INT32   Result;

  if (pStatusWord == NULL) {
    return -1;
  }
  *pStatusWord = 0;
  if (pCmd == NULL) {
    return -1;
  }
  // Sizes beyond the record's own areas would read or write past them.
  if (pCmd->InputPayloadSize > FW_CMD_INPUT_PAYLOAD_SIZE ||
      pCmd->InputLargePayloadSize > FW_CMD_LARGE_PAYLOAD_SIZE ||
      pCmd->OutputLargePayloadSize > FW_CMD_LARGE_PAYLOAD_SIZE)
  {
    return -1;
  }

  DeviceHandle = (UINT16)(pCmd->DimmID & 0xFFFF);
  Result       = 0;

  if (pCmd->InputLargePayloadSize != 0) {
    Result = WriteLargeInput (pCmd, DeviceHandle, pStatusWord);
  }

  if (Result == 0 && *pStatusWord == 0) {
    ZeroBytes (Reply, sizeof (Reply));
    Result = OsScmPassThru (DeviceHandle, pCmd->Opcode, pCmd->SubOpcode, pCmd->InputPayload,
                            pCmd->InputPayloadSize, Reply, sizeof (Reply), pStatusWord);
    if (Result == 0 && *pStatusWord == 0) {
      Copied = pCmd->OutputPayloadSize < sizeof (Reply) ? pCmd->OutputPayloadSize : sizeof (Reply);
      CopyBytes (pCmd->OutputPayload, Reply, Copied);
    }
  }

  if (Result == 0 && *pStatusWord == 0 && pCmd->OutputLargePayloadSize != 0) {
    Result = ReadLargeOutput (pCmd, DeviceHandle, pStatusWord);
  }

  return Result;
}

EFI_STATUS
OsPassThru (
  IN     VOID    *pUnused OPTIONAL,
  IN OUT FW_CMD  *pCmd
  )
{
  UINT32  StatusWord;
  INT32   Result;

  (VOID)pUnused;
  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Result = OsRunPassThruSequence (pCmd, &StatusWord);
  if (Result == 0 && StatusWord == 0) {
    return EFI_SUCCESS;
  }

  pCmd->DsmStatus = (UINT8)(StatusWord & 0xFF);
  pCmd->Status    = (UINT8)((StatusWord >> 16) & 0xFF);
  return EFI_DEVICE_ERROR;
}
