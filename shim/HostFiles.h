/** @file
  The runtime library's file calls that differ between the systems, in one
  place: descriptor I/O with 64-bit sizes and offsets, and the two path
  operations of the configuration file. Failures return -1 (or FALSE) with
  the runtime's errno set.
**/

#ifndef SHIM_HOST_FILES_H_
#define SHIM_HOST_FILES_H_

#include <Base.h>

#if defined(_WIN32)
#define HOST_PATH_SEPARATOR  '\\'
// Windows takes "/" between names as well.
#define HOST_IS_PATH_SEPARATOR(Char)  ((Char) == '\\' || (Char) == '/')
#else
#define HOST_PATH_SEPARATOR  '/'
#define HOST_IS_PATH_SEPARATOR(Char)  ((Char) == '/')
#endif

typedef enum {
  HostAccessRead,
  HostAccessWrite,
  HostAccessReadWrite
} HOST_ACCESS;

typedef enum {
  HostSeekSet,
  HostSeekCurrent,
  HostSeekEnd
} HOST_SEEK;

/**
  Opens a file. A created file is readable and writable by its owner only.

  @return The descriptor, or -1 with errno set.
**/
INT32 HostFileOpen (IN const CHAR8 *pPath, IN HOST_ACCESS Access, IN BOOLEAN Create, IN BOOLEAN Binary);

/// Reads until Size bytes or the end of the file; the count read, or -1.
INT64 HostFileRead (IN INT32 Fd, OUT VOID *pBuffer, IN UINT64 Size);

/// Writes all Size bytes; Size, or -1.
INT64 HostFileWrite (IN INT32 Fd, IN const VOID *pBuffer, IN UINT64 Size);

/// Moves the file position; the new offset from the start, or -1.
INT64 HostFileSeek (IN INT32 Fd, IN INT64 Offset, IN HOST_SEEK Whence);

/// 0, or -1.
INT32 HostFileClose (IN INT32 Fd);

/// The file's current size; 0, or -1.
INT32 HostFileSize (IN INT32 Fd, OUT UINT64 *pSize);

/// TRUE when something of that name exists (a dangling link counts).
BOOLEAN HostPathExists (IN const CHAR8 *pPath);

/// Removes a file or link; 0, or -1.
INT32 HostRemoveFile (IN const CHAR8 *pPath);

#endif // SHIM_HOST_FILES_H_
