/** @file
  Private to os/linux: the per-boot directory of the registry store and the
  lock files, and the reader of os-release.
**/

#ifndef OS_LINUX_OS_LINUX_H_
#define OS_LINUX_OS_LINUX_H_

#include <Base.h>

/// Room for every path built here.
#define OS_LINUX_PATH_SIZE  4096u

/**
  The per-boot directory: $TMPDIR (when absolute, else /tmp)
  "/dimcfg-<effective uid>-<boot id>".

  @param[out] pPath   Receives the path.
  @param[in]  Size    Size of pPath.
  @param[in]  Create  Create it (mode 0700) when it is missing.

  @retval 0   The directory exists, is a real directory of ours and is
              private (no group or other permission bits).
  @retval -1  It is missing, cannot be made, or is refused; errno says why
              (ENOENT when it is missing).
**/
INT32
OsRuntimeDirectory (
  OUT CHAR8    *pPath,
  IN  UINT32   Size,
  IN  BOOLEAN  Create
  );

/// Room that a path from OsStorePath leaves for a temporary suffix.
#define OS_STORE_PATH_SPARE  16u

/**
  The path of one file of the per-boot directory: "<directory>/<name><suffix>".
  The name must be 1 to 64 letters, digits, "_", "-" or ".", not starting
  with ".".

  @retval 0   pPath holds it, with at least OS_STORE_PATH_SPARE bytes to spare.
  @retval -1  errno EINVAL for a name that is none, ENAMETOOLONG for a path
              that does not fit, else as OsRuntimeDirectory.
**/
INT32
OsStorePath (
  IN  const CHAR8  *pName,
  IN  const CHAR8  *pSuffix,
  IN  BOOLEAN      Create,
  OUT CHAR8        *pPath,
  IN  UINT32       Size
  );

/**
  The PRETTY_NAME value of an os-release file, unquoted.

  @retval 0   Written (cut to Size).
  @retval -1  No such file, no such entry, or an empty one.
**/
INT32
OsReadOsReleaseName (
  IN  const CHAR8  *pPath,
  OUT CHAR8        *pBuffer,
  IN  UINT32       Size
  );

#endif // OS_LINUX_OS_LINUX_H_
