/** @file
  Directories and links on Windows, the per-user application-data directory,
  and descriptor I/O through the C runtime's low-level calls.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/windows/OsWindows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

INT32
OsCreateDirectory (
  IN const CHAR8  *pPath
  )
{
  DWORD  Attributes;

  if (CreateDirectoryA (pPath, NULL) || GetLastError () == ERROR_ALREADY_EXISTS) {
    return 0;
  }
  // A drive ("C:") cannot be created but is there.
  Attributes = GetFileAttributesA (pPath);
  return (Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) ? 0 : -1;
}

BOOLEAN
OsIsSymlink (
  IN const CHAR8  *pPath
  )
{
  DWORD  Attributes;

  if (pPath == NULL) {
    return FALSE;
  }
  Attributes = GetFileAttributesA (pPath);
  return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

INT32
OsGetAppDataDirectory (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  DWORD  Length;

  if (pBuffer == NULL || Size == 0) {
    return -1;
  }
  // The length without the terminator when it fits, the size it needs when
  // not, 0 when the variable is missing.
  Length = GetEnvironmentVariableA ("APPDATA", pBuffer, Size);
  if (Length == 0 || Length >= Size) {
    pBuffer[0] = '\0';
    return -1;
  }
  return 0;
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

  switch (Access) {
    case OsFileAccessReadWrite:
      Flags = _O_RDWR;
      break;
    case OsFileAccessWrite:
      Flags = _O_WRONLY;
      break;
    default:
      Flags = _O_RDONLY;
      break;
  }

  if (Create) {
    Flags |= _O_CREAT;
  }

  Flags |= Binary ? _O_BINARY : _O_TEXT;
  return _open (pPath, Flags, _S_IREAD | _S_IWRITE);
}

INT64
OsFileReadChunk (
  IN  INT32   Fd,
  OUT VOID    *pBuffer,
  IN  UINT32  Count
  )
{
  return (INT64)_read (Fd, pBuffer, (unsigned int)Count);
}

INT64
OsFileWriteChunk (
  IN INT32       Fd,
  IN const VOID  *pBuffer,
  IN UINT32      Count
  )
{
  return (INT64)_write (Fd, pBuffer, (unsigned int)Count);
}

INT64
OsFileSeek (
  IN INT32         Fd,
  IN INT64         Offset,
  IN OS_FILE_SEEK  Whence
  )
{
  return (INT64)_lseeki64 (Fd, Offset, (int)Whence);
}

INT32
OsFileClose (
  IN INT32  Fd
  )
{
  return _close (Fd) == 0 ? 0 : -1;
}

INT32
OsFileSize (
  IN  INT32   Fd,
  OUT UINT64  *pSize
  )
{
  struct _stat64  Info;

  if (_fstat64 (Fd, &Info) != 0) {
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
  return _access (pPath, 0) == 0;
}
