/** @file
  The registry DWORD values as a file store: one file of four little-endian
  bytes per value in the per-boot directory, replaced whole by rename.
**/

#include <os/Os.h>
#include <os/linux/OsLinux.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#define VALUE_SUFFIX  ".dword"

/// The value's file, or an error code when there is none to be had.
static INT32
ValuePath (
  IN  const CHAR8  *pName,
  IN  BOOLEAN      Create,
  OUT CHAR8        *pPath,
  IN  UINT32       Size
  )
{
  if (OsStorePath (pName, VALUE_SUFFIX, Create, pPath, Size) == 0) {
    return OS_REGISTRY_SUCCESS;
  }
  if (errno == EINVAL) {
    return OS_REGISTRY_INVALID_PARAMETER;
  }
  return errno == ENOENT ? OS_REGISTRY_NOT_FOUND : OS_REGISTRY_ACCESS_DENIED;
}

INT32
OsReadRegistryDword (
  IN  const CHAR8  *pName,
  OUT UINT32       *pValue,
  IN  UINT32       Default
  )
{
  CHAR8        Path[OS_LINUX_PATH_SIZE];
  UINT8        Bytes[4];
  struct stat  Info;
  INT32        Result;
  INT32        Fd;

  if (pValue == NULL) {
    return OS_REGISTRY_INVALID_PARAMETER;
  }
  *pValue = Default;

  Result = ValuePath (pName, FALSE, Path, sizeof (Path));
  if (Result != OS_REGISTRY_SUCCESS) {
    return Result;
  }

  Fd = open (Path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) {
    return errno == ENOENT ? OS_REGISTRY_NOT_FOUND : OS_REGISTRY_ACCESS_DENIED;
  }
  Result = OS_REGISTRY_INVALID_DATA;
  if (fstat (Fd, &Info) == 0 && S_ISREG (Info.st_mode) && Info.st_size == (off_t)sizeof (Bytes) &&
      read (Fd, Bytes, sizeof (Bytes)) == (ssize_t)sizeof (Bytes))
  {
    *pValue = (UINT32)Bytes[0] | ((UINT32)Bytes[1] << 8) | ((UINT32)Bytes[2] << 16) |
              ((UINT32)Bytes[3] << 24);
    Result = OS_REGISTRY_SUCCESS;
  }
  close (Fd);
  return Result;
}

INT32
OsWriteRegistryDword (
  IN const CHAR8  *pName,
  IN UINT32       Value
  )
{
  CHAR8    Path[OS_LINUX_PATH_SIZE];
  CHAR8    Temporary[OS_LINUX_PATH_SIZE];
  UINT8    Bytes[4];
  INT32    Result;
  INT32    Fd;
  BOOLEAN  Written;

  Result = ValuePath (pName, TRUE, Path, sizeof (Path));
  if (Result != OS_REGISTRY_SUCCESS) {
    return Result;
  }

  // Readers see the old value or the new one, never a part of either.
  OsStrCopy (Temporary, Path, sizeof (Temporary));
  OsStrAppend (Temporary, sizeof (Temporary), ".XXXXXX");
  Fd = mkstemp (Temporary);
  if (Fd < 0) {
    return OS_REGISTRY_ACCESS_DENIED;
  }
  Bytes[0] = (UINT8)Value;
  Bytes[1] = (UINT8)(Value >> 8);
  Bytes[2] = (UINT8)(Value >> 16);
  Bytes[3] = (UINT8)(Value >> 24);
  Written  = write (Fd, Bytes, sizeof (Bytes)) == (ssize_t)sizeof (Bytes);
  if (close (Fd) != 0) {
    Written = FALSE;
  }
  if (!Written || rename (Temporary, Path) != 0) {
    unlink (Temporary);
    return OS_REGISTRY_ACCESS_DENIED;
  }
  return OS_REGISTRY_SUCCESS;
}
