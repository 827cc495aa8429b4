/** @file
  Directories and links on Linux, and the per-user application-data
  directory.
**/

#include <os/Os.h>
#include <os/OsPortable.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>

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
