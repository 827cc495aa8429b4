/** @file
  The partitions of a playback-and-record session: records appended,
  replaced and read back.
**/

#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrInternal.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

/// The bounded copy takes partition data in pieces of this size.
#define PBR_COPY_PIECE  1024u

/// Appending grows a partition by this many records of the appended size.
#define PBR_GROWTH_RECORDS  10u

VOID
PbrCopyData (
  OUT VOID        *pDest,
  IN  UINT64      DestSize,
  IN  const VOID  *pSource,
  IN  UINT64      Length
  )
{
  UINT64  Done;
  UINT64  Piece;

  if (pDest == NULL || pSource == NULL) {
    return;
  }
  if (Length > DestSize) {
    Length = DestSize;
  }
  for (Done = 0; Done < Length; Done += Piece) {
    Piece = Length - Done;
    if (Piece > PBR_COPY_PIECE) {
      Piece = PBR_COPY_PIECE;
    }
    CopyMem_S ((UINT8 *)pDest + Done, DestSize - Done, (const UINT8 *)pSource + Done, Piece);
  }
}

PBR_PARTITION *
PbrFindPartition (
  IN PBR_CONTEXT  *pContext,
  IN UINT32       Signature
  )
{
  UINT32  Slot;

  // Signature 0 marks unused slots, which are no partition.
  if (pContext == NULL || Signature == 0) {
    return NULL;
  }
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    if (pContext->Partitions[Slot].Signature == Signature) {
      return &pContext->Partitions[Slot];
    }
  }
  return NULL;
}

VOID
PbrCtxFreeSession (
  IN OUT PBR_CONTEXT  *pContext
  )
{
  UINT32  Slot;

  if (pContext == NULL) {
    return;
  }
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    ReleasePool (pContext->Partitions[Slot].pBuffer);
    ZeroBytes (&pContext->Partitions[Slot], sizeof (pContext->Partitions[Slot]));
  }
  ReleasePool (pContext->pMainHeader);
  pContext->pMainHeader = NULL;
}

/**
  The buffer size to allocate: Preferred when a partition can have it, else
  Needed when it can, else 0.
**/
static UINT64
FitPartitionSize (
  IN UINT64  Needed,
  IN UINT64  Preferred
  )
{
  if (Preferred >= Needed && Preferred <= MAX_UINT32) {
    return Preferred;
  }
  return Needed <= MAX_UINT32 ? Needed : 0;
}

/**
  The record at Offset when it is a whole "PBLD" record inside the buffer.
**/
static PBR_DATA_RECORD *
RecordAt (
  IN PBR_PARTITION  *pPartition,
  IN UINT64         Offset
  )
{
  PBR_DATA_RECORD  *pRecord;

  if (pPartition->pBuffer == NULL || Offset + sizeof (PBR_DATA_RECORD) > pPartition->Size) {
    return NULL;
  }
  pRecord = (PBR_DATA_RECORD *)(pPartition->pBuffer + Offset);
  if (pRecord->Signature != PBR_RECORD_SIG ||
      Offset + sizeof (PBR_DATA_RECORD) + pRecord->DataSize > pPartition->Size)
  {
    return NULL;
  }
  return pRecord;
}

EFI_STATUS
PbrCtxSetData (
  IN OUT PBR_CONTEXT  *pContext,
  IN     UINT32       Signature,
  IN     const VOID   *pData OPTIONAL,
  IN     UINT32       Size,
  IN     BOOLEAN      Overwrite,
  OUT    VOID         **ppRecordData OPTIONAL,
  OUT    INT32        *pRecordIndex OPTIONAL
  )
{
  PBR_PARTITION    *pPartition;
  PBR_DATA_RECORD  *pRecord;
  UINT8            *pBuffer;
  UINT64           RecordSize;
  UINT64           Needed;
  UINT64           NewSize;
  UINT64           WriteOffset;
  UINT32           Slot;

  if (pContext == NULL || Signature == 0) {
    return EFI_INVALID_PARAMETER;
  }

  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    if (pContext->Partitions[Slot].Signature == Signature || pContext->Partitions[Slot].Signature == 0) {
      break;
    }
  }
  if (Slot == MAX_PARTITIONS) {
    NVDIMM_ERR ("Ran out of PBR partition space.  Increase MAX_PARTITIONS\n");
    return EFI_OUT_OF_RESOURCES;
  }
  pPartition = &pContext->Partitions[Slot];
  RecordSize = (UINT64)Size + sizeof (PBR_DATA_RECORD);

  if (pPartition->Signature == 0) {
    NewSize = FitPartitionSize (RecordSize, Overwrite ? RecordSize : PBR_GROWTH_RECORDS * RecordSize);
    pBuffer = NewSize == 0 ? NULL : (UINT8 *)AllocateZeroPool (NewSize);
    if (pBuffer == NULL) {
      NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
      return EFI_OUT_OF_RESOURCES;
    }
    pPartition->Signature     = Signature;
    pPartition->Size          = (UINT32)NewSize;
    pPartition->RecordCount   = 1;
    pPartition->CurrentOffset = (UINT32)RecordSize;
    pPartition->Reserved      = 0;
    pPartition->pBuffer       = pBuffer;
    WriteOffset               = 0;
  } else if (!Overwrite) {
    WriteOffset = pPartition->CurrentOffset;
    Needed      = WriteOffset + RecordSize;
    if (Needed > MAX_UINT32) {
      NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
      return EFI_OUT_OF_RESOURCES;
    }
    if (Needed > pPartition->Size) {
      NewSize = FitPartitionSize (Needed, (UINT64)pPartition->Size + PBR_GROWTH_RECORDS * RecordSize);
      pBuffer = NewSize == 0 ? NULL : (UINT8 *)ReallocPool (pPartition->Size, NewSize, pPartition->pBuffer);
      if (pBuffer == NULL) {
        NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
        return EFI_OUT_OF_RESOURCES;
      }
      ZeroBytes (pBuffer + pPartition->Size, NewSize - pPartition->Size);
      pPartition->pBuffer = pBuffer;
      pPartition->Size    = (UINT32)NewSize;
    }
    pPartition->RecordCount++;
    pPartition->CurrentOffset = (UINT32)Needed;
  } else {
    if (pPartition->Size < RecordSize) {
      pBuffer = RecordSize > MAX_UINT32 ? NULL : (UINT8 *)AllocateZeroPool (RecordSize);
      if (pBuffer == NULL) {
        NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
        return EFI_OUT_OF_RESOURCES;
      }
      ReleasePool (pPartition->pBuffer);
      pPartition->pBuffer       = pBuffer;
      pPartition->Size          = (UINT32)RecordSize;
      pPartition->CurrentOffset = (UINT32)RecordSize;
      pPartition->RecordCount   = 1;
      pPartition->Reserved      = 0;
    }
    WriteOffset = 0;
  }

  pRecord              = (PBR_DATA_RECORD *)(pPartition->pBuffer + WriteOffset);
  pRecord->Signature   = PBR_RECORD_SIG;
  pRecord->DataSize    = Size;
  pRecord->RecordIndex = pPartition->RecordCount - 1;
  if (pData != NULL) {
    PbrCopyData (pRecord + 1, Size, pData, Size);
  } else {
    // A reused buffer would otherwise show the caller an older record.
    ZeroBytes (pRecord + 1, Size);
  }

  if (ppRecordData != NULL) {
    *ppRecordData = pRecord + 1;
  }
  if (pRecordIndex != NULL) {
    *pRecordIndex = (INT32)pRecord->RecordIndex;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrCtxGetData (
  IN OUT PBR_CONTEXT  *pContext,
  IN     UINT32       Signature,
  IN     INT32        Index,
  OUT    VOID         **ppData,
  OUT    UINT32       *pSize,
  OUT    INT32        *pRecordIndex OPTIONAL
  )
{
  PBR_PARTITION    *pPartition;
  PBR_DATA_RECORD  *pRecord;
  UINT64           Offset;
  UINT32           Walked;
  VOID             *pCopy;

  if (pContext == NULL || ppData == NULL || pSize == NULL || Index < -1) {
    return EFI_INVALID_PARAMETER;
  }
  pPartition = PbrFindPartition (pContext, Signature);
  if (pPartition == NULL) {
    return EFI_NOT_FOUND;
  }

  if (Index == -1) {
    pRecord = RecordAt (pPartition, pPartition->CurrentOffset);
  } else {
    pRecord = NULL;
    Offset  = 0;
    for (Walked = 0; Walked < pPartition->RecordCount; Walked++) {
      pRecord = RecordAt (pPartition, Offset);
      if (pRecord == NULL || Walked == (UINT32)Index) {
        break;
      }
      Offset += sizeof (PBR_DATA_RECORD) + pRecord->DataSize;
      pRecord = NULL;
    }
  }
  if (pRecord == NULL) {
    return EFI_NOT_FOUND;
  }

  pCopy = AllocateRawPool (pRecord->DataSize);
  if (pCopy == NULL) {
    NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
    return EFI_OUT_OF_RESOURCES;
  }
  PbrCopyData (pCopy, pRecord->DataSize, pRecord + 1, pRecord->DataSize);
  if (Index == -1) {
    pPartition->CurrentOffset += (UINT32)sizeof (PBR_DATA_RECORD) + pRecord->DataSize;
  }

  *ppData = pCopy;
  *pSize  = pRecord->DataSize;
  if (pRecordIndex != NULL) {
    *pRecordIndex = (INT32)pRecord->RecordIndex;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrSetData (
  IN  UINT32      Signature,
  IN  const VOID  *pData OPTIONAL,
  IN  UINT32      Size,
  IN  BOOLEAN     Overwrite,
  OUT VOID        **ppRecordData OPTIONAL,
  OUT INT32       *pRecordIndex OPTIONAL
  )
{
  return PbrCtxSetData (&gPbrContext, Signature, pData, Size, Overwrite, ppRecordData, pRecordIndex);
}

EFI_STATUS
EFIAPI
PbrGetData (
  IN  UINT32  Signature,
  IN  INT32   Index,
  OUT VOID    **ppData,
  OUT UINT32  *pSize,
  OUT INT32   *pRecordIndex OPTIONAL
  )
{
  return PbrCtxGetData (&gPbrContext, Signature, Index, ppData, pSize, pRecordIndex);
}

EFI_STATUS
EFIAPI
PbrGetPartitionInfo (
  IN  UINT32  Signature,
  OUT UINT32  *pRecordCount OPTIONAL,
  OUT UINT32  *pSize OPTIONAL,
  OUT UINT32  *pCurrentOffset OPTIONAL
  )
{
  PBR_PARTITION  *pPartition;

  pPartition = PbrFindPartition (&gPbrContext, Signature);
  if (pPartition == NULL) {
    return EFI_NOT_FOUND;
  }
  if (pRecordCount != NULL) {
    *pRecordCount = pPartition->RecordCount;
  }
  if (pSize != NULL) {
    *pSize = pPartition->Size;
  }
  if (pCurrentOffset != NULL) {
    *pCurrentOffset = pPartition->CurrentOffset;
  }
  return EFI_SUCCESS;
}
