/** @file
  The session between processes: the session files and the registry values
  of the mode and of the next tag to play back.
**/

#include <common/PbrRecords.h>
#include <common/PbrInternal.h>
#include <os/Os.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>
#include <Library/MemoryAllocationLib.h>

/// Written in place of the main header of a context without a session.
static const PBR_MAIN_HEADER  mNoMainHeader = {};

static VOID
PartitionPath (
  IN  UINT32  Signature,
  OUT CHAR8   *pPath,
  IN  UINTN   Size
  )
{
  AsciiSFormat (pPath, Size, PBR_DIRECTORY "%x.pbr", Signature);
}

static EFI_STATUS
WriteSessionFile (
  IN const CHAR8  *pPath,
  IN const VOID   *pData,
  IN UINT32       Size
  )
{
  PBR_FILE  File;
  BOOLEAN   Written;
  CHAR8     NewPath[PBR_PATH_SIZE];

  // Written beside the file and then put in its place: another process that
  // starts meanwhile, or a write that stops half-way, never leaves the next
  // run a part of a file to read.
  AsciiSFormat (NewPath, sizeof (NewPath), "%a.new", pPath);
  if (EFI_ERROR (PbrFileOpen (NewPath, TRUE, &File))) {
    NVDIMM_ERR ("Failed to open the PBR file: %a\n", NewPath);
    return EFI_NOT_FOUND;
  }
  Written = PbrFileWrite (&File, pData, Size);
  PbrFileClose (&File);
  if (!Written) {
    NVDIMM_ERR ("Failed to serialize the PBR file: %a\n", pPath);
    return EFI_END_OF_FILE;
  }
  if (EFI_ERROR (OsReplacePrivateFile (NewPath, pPath))) {
    NVDIMM_ERR ("Failed to replace the PBR file: %a\n", pPath);
    return EFI_END_OF_FILE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PbrSerializeCtx (
  IN PBR_CONTEXT  *pContext,
  IN BOOLEAN      Force
  )
{
  PBR_CONTEXT  Saved;
  CHAR8        Path[PBR_PATH_SIZE];
  UINT32       Slot;
  EFI_STATUS   DirectoryStatus;
  EFI_STATUS   Status;

  if (pContext == NULL) {
    NVDIMM_DBG ("ctx is null\n");
    return EFI_INVALID_PARAMETER;
  }

  DirectoryStatus = PbrPrepareDirectory ();
  OsWriteRegistryDword (PBR_MODE_SETTING, pContext->Mode);
  if (pContext->Mode == PBR_MODE_NORMAL && !Force) {
    return EFI_SUCCESS;
  }
  if (EFI_ERROR (DirectoryStatus)) {
    return DirectoryStatus;
  }

  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    if (pContext->Partitions[Slot].Signature == 0) {
      continue;
    }
    PartitionPath (pContext->Partitions[Slot].Signature, Path, sizeof (Path));
    Status = WriteSessionFile (Path, pContext->Partitions[Slot].pBuffer, pContext->Partitions[Slot].Size);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  // The addresses of this process mean nothing to the next one.
  CopyBytes (&Saved, pContext, sizeof (Saved));
  Saved.pMainHeader = NULL;
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    Saved.Partitions[Slot].pBuffer = NULL;
  }
  Status = WriteSessionFile (PBR_CONTEXT_FILE, &Saved, sizeof (Saved));
  if (EFI_ERROR (Status)) {
    return Status;
  }
  return WriteSessionFile (PBR_MAIN_FILE, pContext->pMainHeader != NULL ? pContext->pMainHeader : &mNoMainHeader,
                           sizeof (PBR_MAIN_HEADER));
}

/// Loads the main header; one without "PBRH" was saved without a session.
static EFI_STATUS
LoadMainHeader (
  IN OUT PBR_CONTEXT  *pContext
  )
{
  PBR_FILE         File;
  PBR_MAIN_HEADER  *pHeader;
  BOOLEAN          Read;

  if (EFI_ERROR (PbrFileOpen (PBR_MAIN_FILE, FALSE, &File))) {
    NVDIMM_ERR ("Failed to open the PBR file: %a\n", PBR_MAIN_FILE);
    return EFI_END_OF_FILE;
  }
  pHeader = (PBR_MAIN_HEADER *)AllocateZeroPool (sizeof (PBR_MAIN_HEADER));
  if (pHeader == NULL) {
    NVDIMM_ERR ("Failed to allocate memory for deserializing buffer\n");
    PbrFileClose (&File);
    return EFI_OUT_OF_RESOURCES;
  }
  Read = PbrFileRead (&File, pHeader, sizeof (PBR_MAIN_HEADER));
  PbrFileClose (&File);
  if (!Read) {
    NVDIMM_ERR ("Failed to read the PBR file: %a\n", PBR_MAIN_FILE);
    ReleasePool (pHeader);
    return EFI_END_OF_FILE;
  }
  if (pHeader->Signature != PBR_MAIN_HEADER_SIG) {
    NVDIMM_DBG ("%a holds no session\n", PBR_MAIN_FILE);
    ReleasePool (pHeader);
    return EFI_SUCCESS;
  }
  pContext->pMainHeader = pHeader;
  return EFI_SUCCESS;
}

/// Loads one partition's buffer; a partition that cannot be had is dropped.
static VOID
LoadPartition (
  IN OUT PBR_PARTITION  *pPartition
  )
{
  PBR_FILE  File;
  CHAR8     Path[PBR_PATH_SIZE];
  UINT8     *pBuffer;

  pBuffer = NULL;
  PartitionPath (pPartition->Signature, Path, sizeof (Path));
  if (EFI_ERROR (PbrFileOpen (Path, FALSE, &File))) {
    NVDIMM_ERR ("Failed to open the PBR file: %a\n", Path);
  } else {
    // A file shorter than the partition cannot fill it: no need to allocate.
    if (PbrFileSize (&File) < pPartition->Size) {
      NVDIMM_ERR ("Failed to read the PBR file: %a\n", Path);
    } else {
      pBuffer = (UINT8 *)AllocateZeroPool (pPartition->Size);
      if (pBuffer == NULL) {
        NVDIMM_ERR ("Failed to allocate memory for deserializing buffer\n");
      } else if (!PbrFileRead (&File, pBuffer, pPartition->Size)) {
        NVDIMM_ERR ("Failed to read the PBR file: %a\n", Path);
        ReleasePool (pBuffer);
        pBuffer = NULL;
      }
    }
    PbrFileClose (&File);
  }

  if (pBuffer == NULL) {
    ZeroBytes (pPartition, sizeof (*pPartition));
  } else {
    pPartition->pBuffer = pBuffer;
  }
}

EFI_STATUS
PbrDeserializeCtx (
  IN OUT PBR_CONTEXT  *pContext
  )
{
  PBR_FILE    File;
  UINT32      Mode;
  UINT32      Slot;
  BOOLEAN     Read;
  EFI_STATUS  Status;

  if (pContext == NULL) {
    NVDIMM_DBG ("ctx is null\n");
    return EFI_INVALID_PARAMETER;
  }
  // The loaded session takes the place of the one held.
  PbrCtxFreeSession (pContext);
  ZeroBytes (pContext, sizeof (*pContext));

  Status = PbrPrepareDirectory ();
  Mode   = PBR_MODE_NORMAL;
  OsReadRegistryDword (PBR_MODE_SETTING, &Mode, PBR_MODE_NORMAL);
  NVDIMM_DBG ("PBR MODE from shared memory: %d\n", Mode);
  if (EFI_ERROR (Status)) {
    // Files in a directory that is not ours are no session of ours.
    return EFI_SUCCESS;
  }

  Status = PbrFileOpen (PBR_CONTEXT_FILE, FALSE, &File);
  if (Status == EFI_NOT_FOUND) {
    NVDIMM_DBG ("pbr_ctx.tmp not found, setting to default value\n");
    pContext->Mode = PBR_MODE_NORMAL;
    return EFI_SUCCESS;
  }
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to open the PBR file: %a\n", PBR_CONTEXT_FILE);
    return Status;
  }
  Read = PbrFileRead (&File, pContext, sizeof (*pContext));
  PbrFileClose (&File);
  // The addresses of the writing process mean nothing here.
  pContext->pMainHeader = NULL;
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    pContext->Partitions[Slot].pBuffer = NULL;
  }
  if (!Read) {
    NVDIMM_ERR ("Failed to read the PBR context\n");
    ZeroBytes (pContext, sizeof (*pContext));
    return EFI_END_OF_FILE;
  }

  Status = LoadMainHeader (pContext);
  if (EFI_ERROR (Status)) {
    ZeroBytes (pContext, sizeof (*pContext));
    return Status;
  }
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    if (pContext->Partitions[Slot].Signature != 0) {
      LoadPartition (&pContext->Partitions[Slot]);
    }
  }

  pContext->Mode = Mode;
  return EFI_SUCCESS;
}

VOID
PbrReadIdSetting (
  OUT UINT32  *pValue,
  IN  UINT32  Default
  )
{
  if (pValue != NULL) {
    OsReadRegistryDword (PBR_ID_SETTING, pValue, Default);
  }
}

VOID
PbrWriteIdSetting (
  IN UINT32  Value
  )
{
  OsWriteRegistryDword (PBR_ID_SETTING, Value);
}
