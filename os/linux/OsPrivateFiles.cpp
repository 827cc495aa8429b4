/** @file
  Owner-only directories and the files in them on Linux: a directory in a
  place every user can write to is ours only when it is a real directory of
  the effective user that no one else may enter, and its files are opened
  only as regular files of this user, never through a link.
**/

#include <os/Os.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OS_DIRECTORY_CHECK
OsMakeOwnerOnlyDirectory (
  IN const CHAR8  *pPath,
  IN UINT32       Flags
  )
{
  struct stat  Information;

  if ((Flags & OS_DIRECTORY_CREATE) != 0 && mkdir (pPath, 0700) != 0 && errno != EEXIST) {
    return OsDirectoryNotMade;
  }
  if (lstat (pPath, &Information) != 0) {
    return OsDirectoryMissing;
  }
  if (!S_ISDIR (Information.st_mode)) {
    return OsDirectoryNotADirectory;
  }
  if (Information.st_uid != geteuid ()) {
    return OsDirectoryOtherOwner;
  }
  // One of ours that others may enter (made by hand, say) is closed to them
  // where the caller allows it.
  if ((Information.st_mode & (S_IRWXG | S_IRWXO)) != 0 &&
      ((Flags & OS_DIRECTORY_CLOSE) == 0 || chmod (pPath, 0700) != 0))
  {
    return OsDirectoryNotPrivate;
  }
  return OsDirectoryReady;
}

EFI_STATUS
OsOpenPrivateFile (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT INT32        *pFd
  )
{
  struct stat  Information;
  INT32        Fd;

  // Not blocking, so that a pipe in the file's place is refused rather than
  // waited on; not truncating before the file is known to be ours.
  Fd = open (pPath, (Write ? (O_WRONLY | O_CREAT) : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (Fd < 0) {
    return (!Write && errno == ENOENT) ? EFI_NOT_FOUND : EFI_ACCESS_DENIED;
  }
  if (fstat (Fd, &Information) != 0 || !S_ISREG (Information.st_mode) || Information.st_uid != geteuid () ||
      (Write && ftruncate (Fd, 0) != 0))
  {
    close (Fd);
    return EFI_ACCESS_DENIED;
  }
  *pFd = Fd;
  return EFI_SUCCESS;
}

EFI_STATUS
OsReplacePrivateFile (
  IN const CHAR8  *pWritten,
  IN const CHAR8  *pPath
  )
{
  return rename (pWritten, pPath) == 0 ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}
