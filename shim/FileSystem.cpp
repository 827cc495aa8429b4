#include <shim/FileSystem.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

#include <errno.h>

// The state behind an open file's handle; its address sits in the handle's
// Revision field. The root handle has none.
typedef struct {
  INT32   Descriptor;
  CHAR8   NarrowPath[SHIM_FILE_NARROW_PATH_SIZE];
  CHAR16  Path[SHIM_FILE_WIDE_PATH_SIZE];
} SHIM_FILE_STATE;

static EFI_STATUS EFIAPI ShimOpenVolume (EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root);
static EFI_STATUS EFIAPI ShimFileOpen (EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle,
                                       const CHAR16 *FileName, UINT64 OpenMode, UINT64 Attributes);
static EFI_STATUS EFIAPI ShimFileClose (EFI_FILE_PROTOCOL *This);
static EFI_STATUS EFIAPI ShimFileRead (EFI_FILE_PROTOCOL *This, UINTN *BufferSize, VOID *Buffer);
static EFI_STATUS EFIAPI ShimFileWrite (EFI_FILE_PROTOCOL *This, UINTN *BufferSize, const VOID *Buffer);
static EFI_STATUS EFIAPI ShimFileGetPosition (EFI_FILE_PROTOCOL *This, UINT64 *Position);
static EFI_STATUS EFIAPI ShimFileSetPosition (EFI_FILE_PROTOCOL *This, UINT64 Position);
static EFI_STATUS EFIAPI ShimFileGetInfo (EFI_FILE_PROTOCOL *This, const EFI_GUID *InformationType,
                                          UINTN *BufferSize, VOID *Buffer);
static EFI_STATUS EFIAPI ShimFileDelete (EFI_FILE_PROTOCOL *This);
static EFI_STATUS EFIAPI ShimFileSetInfo (EFI_FILE_PROTOCOL *This, const EFI_GUID *InformationType,
                                          UINTN BufferSize, VOID *Buffer);
static EFI_STATUS EFIAPI ShimFileFlush (EFI_FILE_PROTOCOL *This);
static EFI_STATUS EFIAPI ShimFileOpenEx (EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **NewHandle,
                                         const CHAR16 *FileName, UINT64 OpenMode, UINT64 Attributes,
                                         EFI_FILE_IO_TOKEN *Token);
static EFI_STATUS EFIAPI ShimFileTokenIo (EFI_FILE_PROTOCOL *This, EFI_FILE_IO_TOKEN *Token);

EFI_SIMPLE_FILE_SYSTEM_PROTOCOL  gShimFileSystem = { 0, ShimOpenVolume };

// The operations this system does not use answer EFI_UNSUPPORTED rather than
// sit as null pointers that a stray call would jump through.
EFI_FILE_PROTOCOL  gShimRootFile = {
  0,
  ShimFileOpen,
  ShimFileClose,
  ShimFileDelete,
  ShimFileRead,
  ShimFileWrite,
  ShimFileGetPosition,
  ShimFileSetPosition,
  ShimFileGetInfo,
  ShimFileSetInfo,
  ShimFileFlush,
  ShimFileOpenEx,
  ShimFileTokenIo,
  ShimFileTokenIo,
  ShimFileTokenIo
};

EFI_STATUS
InstallShimFileSystem (
  VOID
  )
{
  gShimFileSystem.Revision   = 0;
  gShimFileSystem.OpenVolume = ShimOpenVolume;

  gShimRootFile.Revision    = 0;
  gShimRootFile.Open        = ShimFileOpen;
  gShimRootFile.Close       = ShimFileClose;
  gShimRootFile.Delete      = ShimFileDelete;
  gShimRootFile.Read        = ShimFileRead;
  gShimRootFile.Write       = ShimFileWrite;
  gShimRootFile.GetPosition = ShimFileGetPosition;
  gShimRootFile.SetPosition = ShimFileSetPosition;
  gShimRootFile.GetInfo     = ShimFileGetInfo;
  gShimRootFile.SetInfo     = ShimFileSetInfo;
  gShimRootFile.Flush       = ShimFileFlush;
  gShimRootFile.OpenEx      = ShimFileOpenEx;
  gShimRootFile.ReadEx      = ShimFileTokenIo;
  gShimRootFile.WriteEx     = ShimFileTokenIo;
  gShimRootFile.FlushEx     = ShimFileTokenIo;
  return EFI_SUCCESS;
}

static SHIM_FILE_STATE *
StateOf (
  IN EFI_FILE_PROTOCOL  *This
  )
{
  if (This == NULL) {
    return NULL;
  }

  return (SHIM_FILE_STATE *)(UINTN)This->Revision;
}

static EFI_STATUS
StatusFromErrno (
  IN int  Error
  )
{
  switch (Error) {
    case ENOENT:
      return EFI_NOT_FOUND;
    case EACCES:
      return EFI_ACCESS_DENIED;
    case EEXIST:
    case EINVAL:
      return EFI_INVALID_PARAMETER;
    default:
      return EFI_LOAD_ERROR;
  }
}

// Narrows a name for the runtime. A name that does not fit, or holds a
// character that 8-bit text cannot express, is refused: cutting it would
// open another file.
static EFI_STATUS
NarrowFileName (
  IN  const CHAR16  *pName,
  OUT CHAR8         *pNarrow,
  IN  UINTN         NarrowSize
  )
{
  UINTN  Index;

  for (Index = 0; pName[Index] != u'\0'; Index++) {
    if (Index + 1 >= NarrowSize || pName[Index] > 0xFF) {
      return EFI_INVALID_PARAMETER;
    }
  }

  return UnicodeStrToAsciiStrS (pName, pNarrow, NarrowSize);
}

static EFI_STATUS EFIAPI
ShimOpenVolume (
  IN  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL  *This,
  OUT EFI_FILE_PROTOCOL                **Root
  )
{
  (VOID)This;
  if (Root == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *Root = &gShimRootFile;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileOpen (
  IN  EFI_FILE_PROTOCOL  *This,
  OUT EFI_FILE_PROTOCOL  **NewHandle,
  IN  const CHAR16       *FileName,
  IN  UINT64             OpenMode,
  IN  UINT64             Attributes
  )
{
  EFI_FILE_PROTOCOL  *pHandle;
  SHIM_FILE_STATE    *pState;
  OS_FILE_ACCESS     Access;
  EFI_STATUS         Status;
  int                Error;

  (VOID)This;
  (VOID)Attributes;

  if (NewHandle == NULL || FileName == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pHandle = (EFI_FILE_PROTOCOL *)AllocateCopyOfPool (sizeof (*pHandle), &gShimRootFile);
  pState  = (SHIM_FILE_STATE *)AllocateZeroPool (sizeof (*pState));
  if (pHandle == NULL || pState == NULL) {
    ReleasePool (pHandle);
    ReleasePool (pState);
    return EFI_OUT_OF_RESOURCES;
  }

  Status = NarrowFileName (FileName, pState->NarrowPath, sizeof (pState->NarrowPath));
  if (!EFI_ERROR (Status)) {
    Status = StrnCpyS (pState->Path, ARRAY_SIZE (pState->Path), FileName, ARRAY_SIZE (pState->Path) - 1);
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("File name cannot be used as a path of this system");
    ReleasePool (pHandle);
    ReleasePool (pState);
    return EFI_INVALID_PARAMETER;
  }

  if ((OpenMode & EFI_FILE_MODE_READ) != 0 && (OpenMode & EFI_FILE_MODE_WRITE) != 0) {
    Access = OsFileAccessReadWrite;
  } else if ((OpenMode & EFI_FILE_MODE_WRITE) != 0) {
    Access = OsFileAccessWrite;
  } else {
    Access = OsFileAccessRead;
  }

  pState->Descriptor = OsFileOpen (
                         pState->NarrowPath,
                         Access,
                         (OpenMode & EFI_FILE_MODE_CREATE) != 0,
                         (OpenMode & SHIM_FILE_MODE_BINARY_MASK) != 0
                         );
  if (pState->Descriptor < 0) {
    Error = errno;
    NVDIMM_DBG ("Failed to open file (%s) errno: (%d)", pState->NarrowPath, Error);
    ReleasePool (pHandle);
    ReleasePool (pState);
    return StatusFromErrno (Error);
  }

  pHandle->Revision = (UINT64)(UINTN)pState;
  *NewHandle        = pHandle;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileClose (
  IN EFI_FILE_PROTOCOL  *This
  )
{
  SHIM_FILE_STATE  *pState;

  if (This == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (This == &gShimRootFile) {
    return EFI_SUCCESS;
  }

  pState = StateOf (This);
  if (pState != NULL && pState->Descriptor >= 0) {
    OsFileClose (pState->Descriptor);
  }

  ReleasePool (pState);
  ReleasePool (This);
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileRead (
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT UINTN              *BufferSize,
  OUT    VOID               *Buffer
  )
{
  SHIM_FILE_STATE  *pState;
  INT64            Got;

  pState = StateOf (This);
  if (pState == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (BufferSize == NULL || (Buffer == NULL && *BufferSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }

  Got = OsFileRead (pState->Descriptor, Buffer, *BufferSize);
  if (Got < 0) {
    NVDIMM_DBG ("Failed to read file (%s) errno: (%d)", pState->NarrowPath, (INT32)errno);
    return EFI_DEVICE_ERROR;
  }

  *BufferSize = (UINTN)Got;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileWrite (
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT UINTN              *BufferSize,
  IN     const VOID         *Buffer
  )
{
  SHIM_FILE_STATE  *pState;
  INT64            Put;

  pState = StateOf (This);
  if (pState == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (BufferSize == NULL || (Buffer == NULL && *BufferSize != 0)) {
    return EFI_INVALID_PARAMETER;
  }

  Put = OsFileWrite (pState->Descriptor, Buffer, *BufferSize);
  if (Put < 0) {
    NVDIMM_DBG ("Failed to write file (%s) errno: (%d)", pState->NarrowPath, (INT32)errno);
    return EFI_DEVICE_ERROR;
  }

  *BufferSize = (UINTN)Put;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileGetPosition (
  IN  EFI_FILE_PROTOCOL  *This,
  OUT UINT64             *Position
  )
{
  SHIM_FILE_STATE  *pState;
  INT64            Offset;

  pState = StateOf (This);
  if (pState == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (Position == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Offset = OsFileSeek (pState->Descriptor, 0, OsFileSeekCurrent);
  if (Offset < 0) {
    return EFI_DEVICE_ERROR;
  }

  *Position = (UINT64)Offset;
  return EFI_SUCCESS;
}

// A position the runtime refuses (all bits set, meaning the end of the file,
// among them) leaves the position as it was and is not reported.
static EFI_STATUS EFIAPI
ShimFileSetPosition (
  IN EFI_FILE_PROTOCOL  *This,
  IN UINT64             Position
  )
{
  SHIM_FILE_STATE  *pState;

  pState = StateOf (This);
  if (pState == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  OsFileSeek (pState->Descriptor, (INT64)Position, OsFileSeekSet);
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileGetInfo (
  IN     EFI_FILE_PROTOCOL  *This,
  IN     const EFI_GUID     *InformationType,
  IN OUT UINTN              *BufferSize,
  OUT    VOID               *Buffer
  )
{
  SHIM_FILE_STATE  *pState;
  EFI_FILE_INFO    *pInfo;
  UINTN            Required;
  UINT64           FileSize;

  (VOID)InformationType;

  pState = StateOf (This);
  if (pState == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (BufferSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Required = sizeof (EFI_FILE_INFO) + StrSize (pState->Path);
  if (Buffer == NULL || *BufferSize < Required) {
    *BufferSize = Required;
    return EFI_BUFFER_TOO_SMALL;
  }

  if (OsFileSize (pState->Descriptor, &FileSize) != 0) {
    return EFI_DEVICE_ERROR;
  }

  pInfo               = (EFI_FILE_INFO *)Buffer;
  pInfo->Size         = Required;
  pInfo->FileSize     = FileSize;
  pInfo->PhysicalSize = FileSize;
  return EFI_SUCCESS;
}

static EFI_STATUS EFIAPI
ShimFileDelete (
  IN EFI_FILE_PROTOCOL  *This
  )
{
  (VOID)This;
  return EFI_UNSUPPORTED;
}

static EFI_STATUS EFIAPI
ShimFileSetInfo (
  IN EFI_FILE_PROTOCOL  *This,
  IN const EFI_GUID     *InformationType,
  IN UINTN              BufferSize,
  IN VOID               *Buffer
  )
{
  (VOID)This;
  (VOID)InformationType;
  (VOID)BufferSize;
  (VOID)Buffer;
  return EFI_UNSUPPORTED;
}

static EFI_STATUS EFIAPI
ShimFileFlush (
  IN EFI_FILE_PROTOCOL  *This
  )
{
  (VOID)This;
  return EFI_UNSUPPORTED;
}

static EFI_STATUS EFIAPI
ShimFileOpenEx (
  IN     EFI_FILE_PROTOCOL  *This,
  OUT    EFI_FILE_PROTOCOL  **NewHandle,
  IN     const CHAR16       *FileName,
  IN     UINT64             OpenMode,
  IN     UINT64             Attributes,
  IN OUT EFI_FILE_IO_TOKEN  *Token
  )
{
  (VOID)This;
  (VOID)NewHandle;
  (VOID)FileName;
  (VOID)OpenMode;
  (VOID)Attributes;
  (VOID)Token;
  return EFI_UNSUPPORTED;
}

static EFI_STATUS EFIAPI
ShimFileTokenIo (
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT EFI_FILE_IO_TOKEN  *Token
  )
{
  (VOID)This;
  (VOID)Token;
  return EFI_UNSUPPORTED;
}
