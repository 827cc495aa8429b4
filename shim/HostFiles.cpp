#include <shim/HostFiles.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

// One runtime call moves at most this much, so that the count fits the
// runtime's int-sized arguments and results on every system.
#define HOST_IO_CHUNK  0x40000000ull

#if defined(_WIN32)
#define HOST_OPEN(Path, Flags, Mode)   _open ((Path), (Flags), (Mode))
#define HOST_READ(Fd, Buffer, Count)   _read ((Fd), (Buffer), (unsigned int)(Count))
#define HOST_WRITE(Fd, Buffer, Count)  _write ((Fd), (Buffer), (unsigned int)(Count))
#define HOST_CLOSE(Fd)                 _close (Fd)
#define HOST_LSEEK(Fd, Offset, Whence) _lseeki64 ((Fd), (Offset), (Whence))
#define HOST_RDONLY  _O_RDONLY
#define HOST_WRONLY  _O_WRONLY
#define HOST_RDWR    _O_RDWR
#define HOST_CREAT   _O_CREAT
#define HOST_BINARY  _O_BINARY
#define HOST_TEXT    _O_TEXT
#define HOST_OWNER_RW  (_S_IREAD | _S_IWRITE)
#else
#define HOST_OPEN(Path, Flags, Mode)   open ((Path), (Flags), (Mode))
#define HOST_READ(Fd, Buffer, Count)   read ((Fd), (Buffer), (size_t)(Count))
#define HOST_WRITE(Fd, Buffer, Count)  write ((Fd), (Buffer), (size_t)(Count))
#define HOST_CLOSE(Fd)                 close (Fd)
#define HOST_LSEEK(Fd, Offset, Whence) lseek ((Fd), (off_t)(Offset), (Whence))
#define HOST_RDONLY  O_RDONLY
#define HOST_WRONLY  O_WRONLY
#define HOST_RDWR    O_RDWR
#define HOST_CREAT   O_CREAT
#define HOST_BINARY  0
#define HOST_TEXT    0
#define HOST_OWNER_RW  (S_IRUSR | S_IWUSR)
#endif

INT32
HostFileOpen (
  IN const CHAR8  *pPath,
  IN HOST_ACCESS  Access,
  IN BOOLEAN      Create,
  IN BOOLEAN      Binary
  )
{
  int  Flags;

  switch (Access) {
    case HostAccessReadWrite:
      Flags = HOST_RDWR;
      break;
    case HostAccessWrite:
      Flags = HOST_WRONLY;
      break;
    default:
      Flags = HOST_RDONLY;
      break;
  }

  if (Create) {
    Flags |= HOST_CREAT;
  }

  Flags |= Binary ? HOST_BINARY : HOST_TEXT;
  return HOST_OPEN (pPath, Flags, HOST_OWNER_RW);
}

INT64
HostFileRead (
  IN  INT32   Fd,
  OUT VOID    *pBuffer,
  IN  UINT64  Size
  )
{
  UINT64  Done;
  UINT64  Chunk;
  INT64   Got;

  Done = 0;
  while (Done < Size) {
    Chunk = Size - Done;
    if (Chunk > HOST_IO_CHUNK) {
      Chunk = HOST_IO_CHUNK;
    }

    Got = HOST_READ (Fd, (UINT8 *)pBuffer + Done, Chunk);
    if (Got < 0) {
      if (errno == EINTR) {
        continue;
      }

      return -1;
    }

    if (Got == 0) {
      break;
    }

    Done += (UINT64)Got;
  }

  return (INT64)Done;
}

INT64
HostFileWrite (
  IN INT32       Fd,
  IN const VOID  *pBuffer,
  IN UINT64      Size
  )
{
  UINT64  Done;
  UINT64  Chunk;
  INT64   Put;

  Done = 0;
  while (Done < Size) {
    Chunk = Size - Done;
    if (Chunk > HOST_IO_CHUNK) {
      Chunk = HOST_IO_CHUNK;
    }

    Put = HOST_WRITE (Fd, (const UINT8 *)pBuffer + Done, Chunk);
    if (Put < 0) {
      if (errno == EINTR) {
        continue;
      }

      return -1;
    }

    if (Put == 0) {
      // Nothing taken and no error: the device is full.
      errno = ENOSPC;
      return -1;
    }

    Done += (UINT64)Put;
  }

  return (INT64)Done;
}

INT64
HostFileSeek (
  IN INT32      Fd,
  IN INT64      Offset,
  IN HOST_SEEK  Whence
  )
{
  int  How;

  switch (Whence) {
    case HostSeekCurrent:
      How = SEEK_CUR;
      break;
    case HostSeekEnd:
      How = SEEK_END;
      break;
    default:
      How = SEEK_SET;
      break;
  }

  return (INT64)HOST_LSEEK (Fd, Offset, How);
}

INT32
HostFileClose (
  IN INT32  Fd
  )
{
  return HOST_CLOSE (Fd) == 0 ? 0 : -1;
}

INT32
HostFileSize (
  IN  INT32   Fd,
  OUT UINT64  *pSize
  )
{
#if defined(_WIN32)
  struct _stat64  Info;

  if (_fstat64 (Fd, &Info) != 0) {
    return -1;
  }
#else
  struct stat  Info;

  if (fstat (Fd, &Info) != 0) {
    return -1;
  }
#endif

  *pSize = Info.st_size < 0 ? 0 : (UINT64)Info.st_size;
  return 0;
}

BOOLEAN
HostPathExists (
  IN const CHAR8  *pPath
  )
{
#if defined(_WIN32)
  return _access (pPath, 0) == 0;
#else
  struct stat  Info;

  return lstat (pPath, &Info) == 0;
#endif
}

INT32
HostRemoveFile (
  IN const CHAR8  *pPath
  )
{
  return remove (pPath) == 0 ? 0 : -1;
}
