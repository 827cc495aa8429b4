/** @file
  The directory and the files of the saved session. The directory lies in a
  place every user can write to, so it is made owner-only and refused when it
  is a link or another user's, and its files are opened only as regular files
  of this user, never through a link.
**/

#include <common/PbrInternal.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

/// The directory without its separator, and its parent with one.
#define PBR_DIRECTORY_NAME  "/tmp/pbr"
#define PBR_PARENT          "/tmp/"

static EFI_STATUS
RefuseDirectory (
  IN const CHAR8  *pReason
  )
{
  NVDIMM_ERR ("The PBR directory %a %a; the session files are not used\n", PBR_DIRECTORY_NAME, pReason);
  return EFI_ACCESS_DENIED;
}

EFI_STATUS
PbrPrepareDirectory (
  VOID
  )
{
  if (OsMakeDirs (PBR_PARENT) != 0) {
    return RefuseDirectory ("cannot be made");
  }
  switch (OsMakeOwnerOnlyDirectory (PBR_DIRECTORY_NAME, OS_DIRECTORY_CREATE | OS_DIRECTORY_CLOSE)) {
    case OsDirectoryReady:
      return EFI_SUCCESS;
    case OsDirectoryNotMade:
      return RefuseDirectory ("cannot be made");
    case OsDirectoryOtherOwner:
      return RefuseDirectory ("belongs to another user");
    case OsDirectoryNotPrivate:
      return RefuseDirectory ("cannot be made owner-only");
    default:
      return RefuseDirectory ("is a link or not a directory");
  }
}

EFI_STATUS
PbrFileOpen (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT PBR_FILE     *pFile
  )
{
  EFI_STATUS  Status;
  INT32       Fd;

  Status = OsOpenPrivateFile (pPath, Write, &Fd);
  if (!EFI_ERROR (Status)) {
    pFile->Handle = Fd;
  }
  return Status;
}

BOOLEAN
PbrFileRead (
  IN  PBR_FILE  *pFile,
  OUT VOID      *pBuffer,
  IN  UINT32    Size
  )
{
  return OsFileRead ((INT32)pFile->Handle, pBuffer, Size) == (INT64)Size;
}

BOOLEAN
PbrFileWrite (
  IN PBR_FILE    *pFile,
  IN const VOID  *pBuffer,
  IN UINT32      Size
  )
{
  return OsFileWrite ((INT32)pFile->Handle, pBuffer, Size) == (INT64)Size;
}

UINT64
PbrFileSize (
  IN PBR_FILE  *pFile
  )
{
  UINT64  Size;

  return OsFileSize ((INT32)pFile->Handle, &Size) == 0 ? Size : 0;
}

VOID
PbrFileClose (
  IN PBR_FILE  *pFile
  )
{
  OsFileClose ((INT32)pFile->Handle);
  pFile->Handle = -1;
}
