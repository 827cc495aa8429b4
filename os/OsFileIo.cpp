/** @file
  Descriptor reads and writes of any size, in pieces the runtime takes on
  every system, and the removal of a file.
**/

#include <os/Os.h>
#include <os/OsPortable.h>

#include <errno.h>
#include <stdio.h>

INT64
OsFileRead (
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
    if (Chunk > OS_FILE_IO_CHUNK) {
      Chunk = OS_FILE_IO_CHUNK;
    }

    Got = OsFileReadChunk (Fd, (UINT8 *)pBuffer + Done, (UINT32)Chunk);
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
OsFileWrite (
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
    if (Chunk > OS_FILE_IO_CHUNK) {
      Chunk = OS_FILE_IO_CHUNK;
    }

    Put = OsFileWriteChunk (Fd, (const UINT8 *)pBuffer + Done, (UINT32)Chunk);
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

INT32
OsRemoveFile (
  IN const CHAR8  *pPath
  )
{
  return remove (pPath) == 0 ? 0 : -1;
}
