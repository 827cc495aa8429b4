/** @file
  Directories and links on Windows, and the per-user application-data
  directory.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/windows/OsWindows.h>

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
