/** @file
  Directories and links on Linux, the per-user application-data directory,
  and descriptor I/O.
**/

#include <os/Os.h>
#include <os/OsPortable.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

INT32
OsCreateDirectory (
  IN const CHAR8  *pPath
  )
{
  return (mkdir (pPath, 0777) == 0 || errno == EEXIST) ? 0 : -1;
}

BOOLEAN
OsIsSymlink (
  IN const CHAR8  *pPath
  )
{
  struct stat  Info;

  return pPath != NULL && lstat (pPath, &Info) == 0 && S_ISLNK (Info.st_mode);
}

/// Copies pText followed by pSuffix; -1 when that does not fit whole.
static INT32
CopyWhole (
  OUT CHAR8        *pBuffer,
  IN  UINT32       Size,
  IN  const CHAR8  *pText,
  IN  const CHAR8  *pSuffix
  )
{
  UINT64  Length;
  UINT64  SuffixLength;

  for (Length = 0; pText[Length] != '\0'; Length++) {
  }
  for (SuffixLength = 0; pSuffix[SuffixLength] != '\0'; SuffixLength++) {
  }
  if (Length + SuffixLength + 1 > Size) {
    return -1;
  }
  OsStrCopy (pBuffer, pText, Size);
  OsStrAppend (pBuffer, Size, pSuffix);
  return 0;
}

INT32
OsGetAppDataDirectory (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  const CHAR8  *pValue;

  if (pBuffer == NULL || Size == 0) {
    return -1;
  }
  pValue = getenv ("APPDATA");
  if (pValue != NULL && pValue[0] != '\0') {
    return CopyWhole (pBuffer, Size, pValue, "");
  }
  pValue = getenv ("XDG_CONFIG_HOME");
  if (pValue != NULL && pValue[0] != '\0') {
    return CopyWhole (pBuffer, Size, pValue, "");
  }
  pValue = getenv ("HOME");
  if (pValue != NULL && pValue[0] != '\0') {
    return CopyWhole (pBuffer, Size, pValue, "/.config");
  }
  return -1;
}

INT32
OsFileOpen (
  IN const CHAR8     *pPath,
  IN OS_FILE_ACCESS  Access,
  IN BOOLEAN         Create,
  IN BOOLEAN         Binary
  )
{
  int  Flags;

  // Linux has no text mode.
  (VOID)Binary;
  switch (Access) {
    case OsFileAccessReadWrite:
      Flags = O_RDWR;
      break;
    case OsFileAccessWrite:
      Flags = O_WRONLY;
      break;
    default:
      Flags = O_RDONLY;
      break;
  }

  if (Create) {
    Flags |= O_CREAT;
  }

  return open (pPath, Flags, S_IRUSR | S_IWUSR);
}

INT64
OsFileReadChunk (
  IN  INT32   Fd,
  OUT VOID    *pBuffer,
  IN  UINT32  Count
  )
{
  return (INT64)read (Fd, pBuffer, (size_t)Count);
}

INT64
OsFileWriteChunk (
  IN INT32       Fd,
  IN const VOID  *pBuffer,
  IN UINT32      Count
  )
{
  return (INT64)write (Fd, pBuffer, (size_t)Count);
}

INT64
OsFileSeek (
  IN INT32         Fd,
  IN INT64         Offset,
  IN OS_FILE_SEEK  Whence
  )
{
  return (INT64)lseek (Fd, (off_t)Offset, (int)Whence);
}

INT32
OsFileClose (
  IN INT32  Fd
  )
{
  return close (Fd) == 0 ? 0 : -1;
}

INT32
OsFileSize (
  IN  INT32   Fd,
  OUT UINT64  *pSize
  )
{
  struct stat  Info;

  if (fstat (Fd, &Info) != 0) {
    return -1;
  }

  *pSize = Info.st_size < 0 ? 0 : (UINT64)Info.st_size;
  return 0;
}

BOOLEAN
OsPathExists (
  IN const CHAR8  *pPath
  )
{
  struct stat  Info;

  return lstat (pPath, &Info) == 0;
}
