/** @file
  The playback-and-record session of the process: its mode, its image, the
  protocol that serves it, and its life from driver entry to unload.
**/

#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrInternal.h>
#include <common/PbrRecords.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>

PBR_CONTEXT  gPbrContext;

PBR_PROTOCOL  gPbrProtocol = {
  PbrSetMode,
  PbrGetMode,
  PbrSetSession,
  PbrGetSession,
  PbrFreeSession,
  PbrResetSession,
  PbrSetTag,
  PbrGetTagCount,
  PbrGetTag,
  PbrGetPartitionInfo,
  PbrGetData,
  PbrSetData
};

EFI_STATUS
EFIAPI
PbrSetMode (
  IN PBR_MODE  Mode
  )
{
  if (Mode == PBR_MODE_PLAYBACK && gPbrContext.pMainHeader == NULL) {
    return EFI_NOT_READY;
  }
  if (Mode == PBR_MODE_NORMAL) {
    PbrCtxFreeSession (&gPbrContext);
    ZeroBytes (&gPbrContext, sizeof (gPbrContext));
  }
  gPbrContext.Mode = Mode;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrGetMode (
  OUT PBR_MODE  *pMode
  )
{
  if (pMode == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pMode = gPbrContext.Mode;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrFreeSession (
  VOID
  )
{
  PbrCtxFreeSession (&gPbrContext);
  return EFI_SUCCESS;
}

EFI_STATUS
PbrCheckImageLayout (
  IN const VOID  *pImage,
  IN UINT32      ImageSize
  )
{
  const PBR_MAIN_HEADER     *pHeader;
  const PBR_PARTITION_DESC  *pDescriptor;
  UINT32                    Slot;

  if (pImage == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (ImageSize < sizeof (PBR_MAIN_HEADER)) {
    NVDIMM_ERR ("PBR session image of %d bytes is shorter than its main header of %d bytes\n", ImageSize,
                (UINT32)sizeof (PBR_MAIN_HEADER));
    return EFI_BAD_BUFFER_SIZE;
  }
  pHeader = (const PBR_MAIN_HEADER *)pImage;
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    pDescriptor = &pHeader->Descriptors[Slot];
    if (pDescriptor->Signature != 0 && (UINT64)pDescriptor->Offset + pDescriptor->Size > ImageSize) {
      NVDIMM_ERR ("PBR session image of %d bytes: partition %d (%d bytes at %d) lies outside it\n", ImageSize,
                  Slot, pDescriptor->Size, pDescriptor->Offset);
      return EFI_BAD_BUFFER_SIZE;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrDecomposeSession (
  IN OUT PBR_CONTEXT  *pContext,
  IN     const VOID   *pImage,
  IN     UINT32       ImageSize
  )
{
  PBR_MAIN_HEADER     *pHeader;
  PBR_PARTITION_DESC  *pDescriptor;
  PBR_PARTITION       *pPartition;
  UINT8               *pBuffer;
  UINT32              Slot;
  EFI_STATUS          ReturnCode;

  if (pContext == NULL || pImage == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = PbrCheckImageLayout (pImage, ImageSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  PbrCtxFreeSession (pContext);
  pHeader = (PBR_MAIN_HEADER *)AllocateZeroPool (sizeof (PBR_MAIN_HEADER));
  if (pHeader == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  PbrCopyData (pHeader, sizeof (*pHeader), pImage, sizeof (*pHeader));
  if (pHeader->Signature != PBR_MAIN_HEADER_SIG) {
    NVDIMM_DBG ("Invalid buffer contents, PBR master header not found!\n");
    ReleasePool (pHeader);
    return EFI_INVALID_PARAMETER;
  }
  pContext->pMainHeader = pHeader;

  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    pDescriptor = &pHeader->Descriptors[Slot];
    if (pDescriptor->Signature == 0) {
      continue;
    }
    pBuffer = (UINT8 *)AllocateZeroPool (pDescriptor->Size);
    if (pBuffer == NULL) {
      NVDIMM_DBG ("Failed to allocate memory for partition buffer\n");
      return EFI_OUT_OF_RESOURCES;
    }
    PbrCopyData (pBuffer, pDescriptor->Size, (const UINT8 *)pImage + pDescriptor->Offset, pDescriptor->Size);
    pPartition                = &pContext->Partitions[Slot];
    pPartition->Signature     = pDescriptor->Signature;
    pPartition->Size          = pDescriptor->Size;
    pPartition->RecordCount   = pDescriptor->RecordCount;
    pPartition->CurrentOffset = 0;
    pPartition->Reserved      = 0;
    pPartition->pBuffer       = pBuffer;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrComposeSession (
  IN  PBR_CONTEXT  *pContext,
  OUT VOID         **ppImage,
  OUT UINT32       *pImageSize
  )
{
  PBR_MAIN_HEADER     *pHeader;
  PBR_PARTITION       *pPartition;
  PBR_PARTITION_DESC  *pDescriptor;
  UINT8               *pImage;
  UINT64              Total;
  UINT32              Slot;

  if (pContext == NULL) {
    NVDIMM_DBG ("No PBR context\n");
    return EFI_NOT_READY;
  }
  if (ppImage == NULL || pImageSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pHeader = pContext->pMainHeader;
  if (pHeader == NULL) {
    return EFI_NOT_FOUND;
  }

  ZeroBytes (pHeader->Descriptors, sizeof (pHeader->Descriptors));
  Total = sizeof (PBR_MAIN_HEADER);
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    pPartition = &pContext->Partitions[Slot];
    if (pPartition->Signature == 0) {
      continue;
    }
    pDescriptor              = &pHeader->Descriptors[Slot];
    pDescriptor->Signature   = pPartition->Signature;
    pDescriptor->Size        = pPartition->Size;
    pDescriptor->RecordCount = pPartition->RecordCount;
    pDescriptor->Offset      = (UINT32)Total;
    Total                   += pPartition->Size;
    if (Total > MAX_UINT32) {
      return EFI_BAD_BUFFER_SIZE;
    }
  }

  NVDIMM_DBG ("StitchImg: buffersize = %d bytes\n", (UINT32)Total);
  pImage = (UINT8 *)AllocateZeroPool (Total);
  if (pImage == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  NVDIMM_DBG ("Copying main header: %d bytes\n", (UINT32)sizeof (PBR_MAIN_HEADER));
  PbrCopyData (pImage, Total, pHeader, sizeof (PBR_MAIN_HEADER));
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    pPartition = &pContext->Partitions[Slot];
    if (pPartition->Signature != 0) {
      pDescriptor = &pHeader->Descriptors[Slot];
      PbrCopyData (pImage + pDescriptor->Offset, Total - pDescriptor->Offset, pPartition->pBuffer,
                   pPartition->Size);
    }
  }

  *ppImage    = pImage;
  *pImageSize = (UINT32)Total;
  return EFI_SUCCESS;
}

/// A new empty session: a main header and nothing else.
static EFI_STATUS
PbrCreateSessionContext (
  IN OUT PBR_CONTEXT  *pContext
  )
{
  PBR_MAIN_HEADER  *pHeader;

  pHeader = (PBR_MAIN_HEADER *)AllocateZeroPool (sizeof (PBR_MAIN_HEADER));
  if (pHeader == NULL) {
    NVDIMM_DBG ("Failed to create PBR header");
    NVDIMM_DBG ("Failed to create a new buffer!");
    return EFI_OUT_OF_RESOURCES;
  }
  pHeader->Signature    = PBR_MAIN_HEADER_SIG;
  pContext->pMainHeader = pHeader;
  return EFI_SUCCESS;
}

static EFI_STATUS
PbrCheckBufferIntegrity (
  IN PBR_CONTEXT  *pContext
  )
{
  if (pContext->pMainHeader == NULL) {
    NVDIMM_DBG ("Invalid PBR Buffer!");
    return EFI_LOAD_ERROR;
  }
  if (pContext->pMainHeader->Signature != PBR_MAIN_HEADER_SIG) {
    NVDIMM_ERR ("Pbr integrity check failed: Master header signature invalid\n");
    return EFI_COMPROMISED_DATA;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrSetSession (
  IN const VOID  *pImage OPTIONAL,
  IN UINT32      ImageSize
  )
{
  EFI_STATUS  ReturnCode;

  NVDIMM_DBG ("PbrSetSession: Addr: 0x%x, Size: %d\n", (UINTN)pImage, ImageSize);
  // A damaged image is refused while the current session is still there.
  if (pImage != NULL) {
    ReturnCode = PbrCheckImageLayout (pImage, ImageSize);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }

  ReturnCode = PbrFreeSession ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to free session!");
    return ReturnCode;
  }

  if (pImage != NULL) {
    ReturnCode = PbrDecomposeSession (&gPbrContext, pImage, ImageSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to unstitch img!");
      return ReturnCode;
    }
  } else {
    ReturnCode = PbrCreateSessionContext (&gPbrContext);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }

  NVDIMM_DBG ("About to do integrity check...\n");
  ReturnCode = PbrCheckBufferIntegrity (&gPbrContext);
  NVDIMM_DBG ("Done with integrity check\n");
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  ReturnCode = PbrSerializeCtx (&gPbrContext, TRUE);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set PBR Context variable\n");
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
PbrGetSession (
  OUT VOID    **ppImage,
  OUT UINT32  *pImageSize
  )
{
  EFI_STATUS  ReturnCode;

  if (ppImage == NULL || pImageSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = PbrComposeSession (&gPbrContext, ppImage, pImageSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to stitch image\n");
  }
  return ReturnCode;
}

EFI_STATUS
PbrInit (
  VOID
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = ShimRegisterProtocol (&gPbrProtocolGuid, &gPbrProtocol);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = PbrDeserializeCtx (&gPbrContext);
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to retrieve PBR_MODE config value");
    return ReturnCode;
  }
  NVDIMM_DBG ("PbrInit PBR MODE: %d\n", gPbrContext.Mode);
  NVDIMM_DBG ("PbrInit DONE\n");
  return EFI_SUCCESS;
}

EFI_STATUS
PbrUninit (
  VOID
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = PbrSerializeCtx (&gPbrContext, FALSE);
  PbrCtxFreeSession (&gPbrContext);
  ZeroBytes (&gPbrContext, sizeof (gPbrContext));
  ShimUnregisterProtocol (&gPbrProtocolGuid);
  return ReturnCode;
}
