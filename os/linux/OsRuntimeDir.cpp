/** @file
  The per-boot directory that holds the registry store and the lock files.

  The boot id in its name makes it belong to one boot of the system, as the
  volatile registry key does on Windows; the uid keeps users apart. Whatever
  stands there already must be our own private directory, else a user who
  made it first could feed us values or hold our locks.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/linux/OsLinux.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#define BOOT_ID_PATH      "/proc/sys/kernel/random/boot_id"
#define BOOT_ID_MAX_SIZE  64u
#define STORE_NAME_MAX    64u

/// The boot id, hex digits and dashes only. FALSE when it cannot be read.
static BOOLEAN
ReadBootId (
  OUT CHAR8  *pBootId,
  IN  UINT32 Size
  )
{
  CHAR8    Raw[BOOT_ID_MAX_SIZE];
  ssize_t  Count;
  UINT32   Index;
  UINT32   Length;
  INT32    Fd;
  CHAR8    Character;

  Fd = open (BOOT_ID_PATH, O_RDONLY | O_CLOEXEC);
  if (Fd < 0) {
    return FALSE;
  }
  Count = read (Fd, Raw, sizeof (Raw));
  close (Fd);
  if (Count <= 0) {
    return FALSE;
  }

  Length = 0;
  for (Index = 0; Index < (UINT32)Count && Length + 1 < Size; Index++) {
    Character = Raw[Index];
    if (Character == '\n') {
      break;
    }
    if (!((Character >= '0' && Character <= '9') || (Character >= 'a' && Character <= 'f') ||
          (Character >= 'A' && Character <= 'F') || Character == '-'))
    {
      return FALSE;
    }
    pBootId[Length++] = Character;
  }
  pBootId[Length] = '\0';
  return Length != 0;
}

INT32
OsRuntimeDirectory (
  OUT CHAR8    *pPath,
  IN  UINT32   Size,
  IN  BOOLEAN  Create
  )
{
  const CHAR8  *pBase;
  CHAR8        BootId[BOOT_ID_MAX_SIZE];
  UINT64       Length;

  if (pPath == NULL || Size == 0 || !ReadBootId (BootId, sizeof (BootId))) {
    errno = ENOENT;
    return -1;
  }

  pBase = getenv ("TMPDIR");
  if (pBase == NULL || pBase[0] != '/') {
    pBase = "/tmp";
  }
  pPath[0] = '\0';
  OsStrAppend (pPath, Size, pBase);
  OsStrAppend (pPath, Size, "/dimcfg-");
  OsAppendUnsigned (pPath, Size, geteuid (), 10, 1);
  OsStrAppend (pPath, Size, "-");
  OsStrAppend (pPath, Size, BootId);
  // A path that was cut would name some other directory.
  for (Length = 0; pPath[Length] != '\0'; Length++) {
  }
  if (Length + 1 >= Size) {
    errno = ENAMETOOLONG;
    return -1;
  }

  switch (OsMakeOwnerOnlyDirectory (pPath, Create ? OS_DIRECTORY_CREATE : 0)) {
    case OsDirectoryReady:
      return 0;
    case OsDirectoryNotMade:
    case OsDirectoryMissing:
      // errno says why.
      return -1;
    default:
      errno = EACCES;
      return -1;
  }
}

/// A name that can stand as a file name in the directory.
static BOOLEAN
IsStoreName (
  IN const CHAR8  *pName
  )
{
  UINT32  Index;
  CHAR8   Character;

  if (pName == NULL || pName[0] == '\0' || pName[0] == '.') {
    return FALSE;
  }
  for (Index = 0; pName[Index] != '\0'; Index++) {
    Character = pName[Index];
    if (Index >= STORE_NAME_MAX ||
        !((Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z') ||
          (Character >= '0' && Character <= '9') || Character == '_' || Character == '-' ||
          Character == '.'))
    {
      return FALSE;
    }
  }
  return TRUE;
}

INT32
OsStorePath (
  IN  const CHAR8  *pName,
  IN  const CHAR8  *pSuffix,
  IN  BOOLEAN      Create,
  OUT CHAR8        *pPath,
  IN  UINT32       Size
  )
{
  UINT64  Length;

  if (!IsStoreName (pName) || pSuffix == NULL) {
    errno = EINVAL;
    return -1;
  }
  if (OsRuntimeDirectory (pPath, Size, Create) != 0) {
    return -1;
  }
  OsStrAppend (pPath, Size, "/");
  OsStrAppend (pPath, Size, pName);
  OsStrAppend (pPath, Size, pSuffix);
  for (Length = 0; pPath[Length] != '\0'; Length++) {
  }
  if (Length + OS_STORE_PATH_SPARE >= Size) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return 0;
}
