/** @file
  Platform configuration data transfer: partition sizes, whole and ranged
  reads and writes of both partitions, and the per-module copies.
**/

#include <core/PcdTransfer.h>

#include <Library/MemoryAllocationLib.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdTransport.h>
#include <shim/DebugLog.h>

UINT32  gPcdCacheEnabled = 1;

VOID
ResetPcdTransferState (
  VOID
  )
{
  gPcdCacheEnabled = 1;
}

/// Copies the 128-byte request into the record and sends it.
static EFI_STATUS
SendPcdRequest (
  IN     DIMM        *pDimm,
  IN OUT FW_CMD      *pFwCmd,
  IN     const VOID  *pRequest,
  IN     UINT64      Timeout
  )
{
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  CopyBytes (pFwCmd->InputPayload, pRequest, FW_CMD_SMALL_PAYLOAD_SIZE);
  return PassThru (pDimm, pFwCmd, Timeout);
}

/**
  A partition size that a buffer can be made for: a module without the
  partition (0) or one that names more than a partition can hold gets no
  buffer and no transfer.
**/
static EFI_STATUS
CheckPartitionSize (
  IN UINT32  PcdSize
  )
{
  if (PcdSize == 0 || PcdSize > PCD_PARTITION_SIZE) {
    NVDIMM_DBG ("FW CMD Error: %d", EFI_BAD_BUFFER_SIZE);
    return EFI_BAD_BUFFER_SIZE;
  }
  return EFI_SUCCESS;
}

/**
  The partition's size from the module record, asked of the module (and
  kept in the record) when the record does not know it yet.
**/
static EFI_STATUS
GetKnownPartitionSize (
  IN  DIMM    *pDimm,
  IN  UINT8   PartitionId,
  OUT UINT32  *pPcdSize
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      *pRecordSize;
  UINT32      PcdSize;

  pRecordSize = (PartitionId == PCD_OEM_PARTITION_ID) ? &pDimm->PcdOemPartitionSize : &pDimm->PcdLsaPartitionSize;
  if (*pRecordSize == 0) {
    PcdSize    = 0;
    ReturnCode = FwCmdGetPlatformConfigDataSize (pDimm, PartitionId, &PcdSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FW CMD Error: %d", ReturnCode);
      return ReturnCode;
    }
    *pRecordSize = PcdSize;
  }

  ReturnCode = CheckPartitionSize (*pRecordSize);
  if (!EFI_ERROR (ReturnCode)) {
    *pPcdSize = *pRecordSize;
  }
  return ReturnCode;
}

/// Forgets the module's copy of a partition.
static VOID
DropPartitionCache (
  IN OUT DIMM   *pDimm,
  IN     UINT8  PartitionId
  )
{
  if (PartitionId == PCD_OEM_PARTITION_ID) {
    ReleasePool (pDimm->pPcdOemCache);
    pDimm->pPcdOemCache    = NULL;
    pDimm->PcdOemCacheSize = 0;
  } else if (PartitionId == PCD_LSA_PARTITION_ID) {
    ReleasePool (pDimm->pPcdLsaCache);
    pDimm->pPcdLsaCache = NULL;
  }
}

EFI_STATUS
FwCmdGetPlatformConfigDataSize (
  IN  DIMM    *pDimm,
  IN  UINT8   PartitionId,
  OUT UINT32  *pPcdSize
  )
{
  PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;
  UINT32                                     PcdSize;

  if (pDimm == NULL || pPcdSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId       = PartitionId;
  Request.CmdOptions        = PCD_GET_OPTION_SMALL_PAYLOAD | PCD_GET_OPTION_SIZE;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

  ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (RC = 0x%x)", ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyBytes (&PcdSize, pFwCmd->OutputPayload, sizeof (PcdSize));
    // Handed on as the module said it: CheckPartitionSize refuses the
    // transfers of a partition no buffer can hold, while the module itself
    // stays usable.
    if (PcdSize > PCD_PARTITION_SIZE) {
      NVDIMM_WARN ("Partition %d size %u above the largest partition (%u bytes)", PartitionId, PcdSize,
                   PCD_PARTITION_SIZE);
    }
    *pPcdSize = PcdSize;
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetPcdLargePayload (
  IN  DIMM   *pDimm,
  IN  UINT8  PartitionId,
  OUT UINT8  **ppPcd
  )
{
  PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;

  if (pDimm == NULL || ppPcd == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppPcd = (UINT8 *)AllocateZeroPool (PCD_PARTITION_SIZE);
  if (*ppPcd == NULL) {
    NVDIMM_WARN ("Can't allocate memory for Platform Config Data (%u bytes)", PCD_PARTITION_SIZE);
    return EFI_OUT_OF_RESOURCES;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId            = PartitionId;
  pFwCmd->OutputLargePayloadSize = PCD_PARTITION_SIZE;

  ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (RC = 0x%x)", ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyBytes (*ppPcd, pFwCmd->OutputLargePayload, PCD_PARTITION_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetPcdSmallPayload (
  IN  DIMM    *pDimm,
  IN  UINT8   PartitionId,
  IN  UINT32  Offset,
  OUT UINT8   *pBuffer,
  IN  UINT8   Size
  )
{
  PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;

  if (pDimm == NULL || pBuffer == NULL || (UINT64)Offset + PCD_GET_SMALL_PAYLOAD_DATA_SIZE > PCD_PARTITION_SIZE ||
      Size == 0 || Size > PCD_GET_SMALL_PAYLOAD_DATA_SIZE)
  {
    return EFI_INVALID_PARAMETER;
  }
  if (gPcdCacheEnabled && pDimm->PcdOemPartitionSize == 0) {
    gPcdCacheEnabled = 0;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId       = PartitionId;
  Request.CmdOptions        = PCD_GET_OPTION_SMALL_PAYLOAD;
  Request.Offset            = Offset;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

  ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (Offset = %d, RC = 0x%x)",
                Offset, ReturnCode);
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyBytes (pBuffer, pFwCmd->OutputPayload, Size);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

/**
  Reads PcdSize bytes of partition 2 from the module into pDestination:
  one large-payload request when the module takes it, else 128-byte steps.
**/
static EFI_STATUS
ReadLsaPartition (
  IN  DIMM    *pDimm,
  IN  UINT32  PcdSize,
  OUT UINT8   *pDestination
  )
{
  PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;
  BOOLEAN                                    LargePayloadAvailable;
  UINT32                                     Offset;
  UINT32                                     Length;

  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId = PCD_LSA_PARTITION_ID;

  LargePayloadAvailable = FALSE;
  ReturnCode            = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  if (LargePayloadAvailable) {
    pFwCmd->OutputLargePayloadSize = PcdSize;
    ReturnCode                     = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (RC = 0x%x)", ReturnCode);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      goto Finish;
    }
    CopyBytes (pDestination, pFwCmd->OutputLargePayload, PcdSize);
    goto Finish;
  }

  Request.CmdOptions        = PCD_GET_OPTION_SMALL_PAYLOAD;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  for (Offset = 0; Offset < PcdSize; Offset += PCD_GET_SMALL_PAYLOAD_DATA_SIZE) {
    Request.Offset = Offset;
    ReturnCode     = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (Offset = %d, RC = 0x%x)",
                  Offset, ReturnCode);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      goto Finish;
    }
    Length = PcdSize - Offset;
    if (Length > PCD_GET_SMALL_PAYLOAD_DATA_SIZE) {
      Length = PCD_GET_SMALL_PAYLOAD_DATA_SIZE;
    }
    CopyBytes (pDestination + Offset, pFwCmd->OutputPayload, Length);
  }

Finish:
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetPlatformConfigData (
  IN  DIMM   *pDimm,
  IN  UINT8  PartitionId,
  OUT UINT8  **ppRawData
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      PcdSize;

  if (PartitionId == PCD_OEM_PARTITION_ID) {
    return EFI_UNSUPPORTED;
  }
  if (pDimm == NULL || ppRawData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (PartitionId != PCD_LSA_PARTITION_ID) {
    return EFI_UNSUPPORTED;
  }

  // A size that had to be asked for means the copy cannot be trusted yet.
  if (pDimm->PcdLsaPartitionSize == 0) {
    gPcdCacheEnabled = 0;
  }
  PcdSize    = 0;
  ReturnCode = GetKnownPartitionSize (pDimm, PCD_LSA_PARTITION_ID, &PcdSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *ppRawData = (UINT8 *)AllocateZeroPool (PcdSize);
  if (*ppRawData == NULL) {
    NVDIMM_WARN ("Can't allocate memory for Platform Config Data (%d bytes)", PcdSize);
    return EFI_OUT_OF_RESOURCES;
  }

  // Every copy is made PcdLsaPartitionSize bytes long.
  if (gPcdCacheEnabled && pDimm->pPcdLsaCache != NULL) {
    CopyBytes (*ppRawData, pDimm->pPcdLsaCache, PcdSize);
    return EFI_SUCCESS;
  }

  ReturnCode = ReadLsaPartition (pDimm, PcdSize, *ppRawData);
  if (!EFI_ERROR (ReturnCode)) {
    gPcdCacheEnabled = 1;
    ReleasePool (pDimm->pPcdLsaCache);
    pDimm->pPcdLsaCache = AllocateCopyOfPool (PcdSize, *ppRawData);
  }
  return ReturnCode;
}

EFI_STATUS
FwGetPCDFromOffsetSmallPayload (
  IN     DIMM    *pDimm,
  IN     UINT8   PartitionId,
  IN     UINT32  Offset,
  IN     UINT32  Size,
  IN OUT UINT8   **ppRawData
  )
{
  PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;
  UINT32                                     PcdSize;
  UINT32                                     AlignedOffset;
  UINT64                                     End;
  UINT32                                     Current;
  UINT32                                     Length;

  if (pDimm == NULL || ppRawData == NULL || Size == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (PartitionId != PCD_OEM_PARTITION_ID && PartitionId != PCD_LSA_PARTITION_ID) {
    return EFI_UNSUPPORTED;
  }

  PcdSize    = 0;
  ReturnCode = GetKnownPartitionSize (pDimm, PartitionId, &PcdSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  AlignedOffset = Offset - (Offset % PCD_GET_SMALL_PAYLOAD_DATA_SIZE);
  if ((UINT64)PcdSize < (UINT64)AlignedOffset + Size) {
    return EFI_BUFFER_TOO_SMALL;
  }

  if (*ppRawData == NULL) {
    *ppRawData = (UINT8 *)AllocateZeroPool (PcdSize);
    if (*ppRawData == NULL) {
      NVDIMM_WARN ("Can't allocate memory for Platform Config Data (%d bytes)", PcdSize);
      return EFI_OUT_OF_RESOURCES;
    }
  }

  pFwCmd = NewFwCmd (pDimm, PtGetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId       = PartitionId;
  Request.CmdOptions        = PCD_GET_OPTION_SMALL_PAYLOAD;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;

  // The unaligned end may pass the partition's end; no step starts there.
  End = (UINT64)Offset + Size;
  if (End > PcdSize) {
    End = PcdSize;
  }
  for (Current = AlignedOffset; Current < End; Current += PCD_GET_SMALL_PAYLOAD_DATA_SIZE) {
    Request.Offset = Current;
    ReturnCode     = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Platform Config Data (Get Data) command (Offset = %d, RC = 0x%x)",
                  Current, ReturnCode);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      break;
    }
    Length = PcdSize - Current;
    if (Length > PCD_GET_SMALL_PAYLOAD_DATA_SIZE) {
      Length = PCD_GET_SMALL_PAYLOAD_DATA_SIZE;
    }
    CopyBytes (*ppRawData + Current, pFwCmd->OutputPayload, Length);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

/**
  The module's copy that a whole write of partition 1 or 2 keeps up to
  date: its buffer and capacity, made when missing. A copy made here starts
  as zeros, so a partition-2 copy is only made when the write covers the
  whole partition.
**/
static VOID
GetWriteCache (
  IN OUT DIMM    *pDimm,
  IN     UINT8   PartitionId,
  IN     UINT32  RawDataSize,
  OUT    UINT8   **ppCache,
  OUT    UINT32  *pCapacity
  )
{
  *ppCache   = NULL;
  *pCapacity = 0;
  if (!gPcdCacheEnabled) {
    return;
  }

  if (PartitionId == PCD_OEM_PARTITION_ID) {
    if (pDimm->pPcdOemCache == NULL) {
      pDimm->pPcdOemCache = AllocateZeroPool (PCD_OEM_PARTITION_WRITE_SIZE);
    }
    if (pDimm->pPcdOemCache != NULL) {
      pDimm->PcdOemCacheSize = RawDataSize;
      *ppCache               = (UINT8 *)pDimm->pPcdOemCache;
      *pCapacity             = PCD_OEM_PARTITION_WRITE_SIZE;
    }
  } else if (PartitionId == PCD_LSA_PARTITION_ID) {
    if (pDimm->pPcdLsaCache == NULL && pDimm->PcdLsaPartitionSize != 0 &&
        pDimm->PcdLsaPartitionSize <= PCD_PARTITION_SIZE && RawDataSize >= pDimm->PcdLsaPartitionSize)
    {
      pDimm->pPcdLsaCache = AllocateZeroPool (pDimm->PcdLsaPartitionSize);
    }
    if (pDimm->pPcdLsaCache != NULL) {
      *ppCache   = (UINT8 *)pDimm->pPcdLsaCache;
      *pCapacity = pDimm->PcdLsaPartitionSize;
    }
  }
}

/// Copies Length bytes into the copy at Offset, bounded by its capacity.
static VOID
UpdateWriteCache (
  IN OUT UINT8        *pCache OPTIONAL,
  IN     UINT32       Capacity,
  IN     UINT32       Offset,
  IN     const UINT8  *pData,
  IN     UINT32       Length
  )
{
  if (pCache == NULL || Offset >= Capacity) {
    return;
  }
  if (Length > Capacity - Offset) {
    Length = Capacity - Offset;
  }
  CopyBytes (pCache + Offset, pData, Length);
}

EFI_STATUS
FwCmdSetPlatformConfigData (
  IN DIMM         *pDimm,
  IN UINT8        PartitionId,
  IN const UINT8  *pRawData,
  IN UINT32       RawDataSize
  )
{
  PT_INPUT_PAYLOAD_SET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;
  BOOLEAN                                    LargePayloadAvailable;
  UINT8                                      *pOEMPartitionData;
  UINT8                                      *pCache;
  UINT32                                     CacheCapacity;
  UINT32                                     Offset;
  UINT32                                     Length;

  if (pDimm == NULL || pRawData == NULL || RawDataSize == 0 || RawDataSize > PCD_PARTITION_SIZE ||
      (PartitionId == PCD_OEM_PARTITION_ID && RawDataSize > PCD_OEM_PARTITION_WRITE_SIZE))
  {
    return EFI_INVALID_PARAMETER;
  }
  if (PartitionId == PCD_OEM_PARTITION_ID && pDimm->PcdOemPartitionSize == 0) {
    return EFI_INVALID_PARAMETER;
  }

  pFwCmd = NewFwCmd (pDimm, PtSetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pOEMPartitionData = NULL;
  GetWriteCache (pDimm, PartitionId, RawDataSize, &pCache, &CacheCapacity);

  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId = PartitionId;

  LargePayloadAvailable = FALSE;
  ReturnCode            = IsLargePayloadAvailable (pDimm, &LargePayloadAvailable);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("IsLargePayloadAvailable(pDimm, &LargePayloadAvailable)", ReturnCode);
    goto Finish;
  }

  if (LargePayloadAvailable) {
    pFwCmd->InputLargePayloadSize = RawDataSize;
    if (PartitionId == PCD_OEM_PARTITION_ID) {
      // The module takes partition 1 only whole: its second half goes back as it is.
      ReturnCode = FwCmdGetPcdLargePayload (pDimm, PCD_OEM_PARTITION_ID, &pOEMPartitionData);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_ERR_FAILURE ("FwCmdGetPcdLargePayload(pDimm, PCD_OEM_PARTITION_ID, &pOEMPartitionData)", ReturnCode);
        goto Finish;
      }
      CopyBytes (pFwCmd->InputLargePayload + PCD_OEM_PARTITION_WRITE_SIZE,
                 pOEMPartitionData + PCD_OEM_PARTITION_WRITE_SIZE, PCD_PARTITION_SIZE - PCD_OEM_PARTITION_WRITE_SIZE);
      pFwCmd->InputLargePayloadSize = PCD_PARTITION_SIZE;
    }
    Request.PayloadType = PCD_SET_LARGE_PAYLOAD;
    CopyBytes (pFwCmd->InputLargePayload, pRawData, RawDataSize);

    ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Error detected when sending Platform Config Data (ReturnCode=0x%x, FWStatus=%d)", ReturnCode,
                   pFwCmd->Status);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      goto Finish;
    }
    // The module takes the whole partition from the large area, so past a
    // short write its bytes are not known here.
    if (PartitionId == PCD_LSA_PARTITION_ID && RawDataSize < CacheCapacity) {
      DropPartitionCache (pDimm, PartitionId);
      pCache = NULL;
    }
    UpdateWriteCache (pCache, CacheCapacity, 0, pRawData, RawDataSize);
    goto Finish;
  }

  Request.PayloadType           = PCD_SET_SMALL_PAYLOAD;
  pFwCmd->InputLargePayloadSize = 0;
  pFwCmd->OutputPayloadSize     = 0;
  for (Offset = 0; Offset < RawDataSize; Offset += PCD_SET_SMALL_PAYLOAD_DATA_SIZE) {
    Length = RawDataSize - Offset;
    if (Length > PCD_SET_SMALL_PAYLOAD_DATA_SIZE) {
      Length = PCD_SET_SMALL_PAYLOAD_DATA_SIZE;
    }
    Request.Offset = Offset;
    ZeroBytes (Request.Data, sizeof (Request.Data));
    CopyBytes (Request.Data, pRawData + Offset, Length);

    ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Platform Config Data (Offset=%d ReturnCode=0x%x, FWStatus=%d)", Offset,
                  ReturnCode, pFwCmd->Status);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      goto Finish;
    }
    UpdateWriteCache (pCache, CacheCapacity, Offset, Request.Data, sizeof (Request.Data));
  }

Finish:
  // A failed write leaves the module partly written; the next read asks it.
  if (EFI_ERROR (ReturnCode) && pCache != NULL) {
    DropPartitionCache (pDimm, PartitionId);
  }
  ReleasePool (pOEMPartitionData);
  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwSetPCDFromOffsetSmallPayload (
  IN DIMM         *pDimm,
  IN UINT8        PartitionId,
  IN const UINT8  *pRawData,
  IN UINT32       Offset,
  IN UINT32       Size
  )
{
  PT_INPUT_PAYLOAD_SET_PLATFORM_CONFIG_DATA  Request;
  FW_CMD                                     *pFwCmd;
  EFI_STATUS                                 ReturnCode;
  UINT32                                     Current;

  if (pDimm == NULL || pRawData == NULL || (UINT64)Offset + Size > PCD_PARTITION_SIZE || Size == 0 ||
      Offset % PCD_SET_SMALL_PAYLOAD_DATA_SIZE != 0 || Size % PCD_SET_SMALL_PAYLOAD_DATA_SIZE != 0)
  {
    return EFI_INVALID_PARAMETER;
  }
  if (PartitionId == PCD_OEM_PARTITION_ID && (UINT64)Offset + Size > PCD_OEM_PARTITION_WRITE_SIZE) {
    return EFI_BUFFER_TOO_SMALL;
  }
  if ((PartitionId == PCD_OEM_PARTITION_ID && pDimm->PcdOemPartitionSize == 0) ||
      (PartitionId == PCD_LSA_PARTITION_ID && pDimm->PcdLsaPartitionSize == 0))
  {
    return EFI_BAD_BUFFER_SIZE;
  }

  pFwCmd = NewFwCmd (pDimm, PtSetAdminFeatures, SubopPlatformDataInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  // The whole-partition copy would no longer match the module.
  DropPartitionCache (pDimm, PartitionId);

  ZeroBytes (&Request, sizeof (Request));
  Request.PartitionId           = PartitionId;
  Request.PayloadType           = PCD_SET_SMALL_PAYLOAD;
  pFwCmd->InputLargePayloadSize = 0;
  pFwCmd->OutputPayloadSize     = 0;
  ReturnCode                    = EFI_SUCCESS;
  for (Current = Offset; Current < Offset + Size; Current += PCD_SET_SMALL_PAYLOAD_DATA_SIZE) {
    Request.Offset = Current;
    CopyBytes (Request.Data, pRawData + (Current - Offset), PCD_SET_SMALL_PAYLOAD_DATA_SIZE);

    ReturnCode = SendPcdRequest (pDimm, pFwCmd, &Request, PT_LONG_TIMEOUT_INTERVAL);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error detected when sending Platform Config Data (Offset=%d ReturnCode=0x%x, FWStatus=%d)",
                  Current, ReturnCode, pFwCmd->Status);
      ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
      break;
    }
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
