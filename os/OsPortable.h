/** @file
  Private to os/: the portable pieces that each system's services build on.
**/

#ifndef OS_OS_PORTABLE_H_
#define OS_OS_PORTABLE_H_

#include <Base.h>

/**
  Appends Value in base 10 or 16 (lower case), at least MinDigits digits, as
  OsStrAppend does (cut when it does not fit).

  @return pBuffer.
**/
CHAR8 *
OsAppendUnsigned (
  IN OUT CHAR8   *pBuffer,
  IN     UINT64  Size,
  IN     UINT64  Value,
  IN     UINT32  Base,
  IN     UINT32  MinDigits
  );

/**
  Per system: creates one directory; one that exists already is no error.

  @retval 0   It exists now.
  @retval -1  It could not be created.
**/
INT32
OsCreateDirectory (
  IN const CHAR8  *pPath
  );

/// The most that one runtime read or write moves, so that the count fits the
/// runtime's int-sized arguments and results on every system.
#define OS_FILE_IO_CHUNK  0x40000000u

/// Per system: one runtime read of at most OS_FILE_IO_CHUNK bytes; the count
/// read (0 at the end of the file), or -1 with errno set.
INT64
OsFileReadChunk (
  IN  INT32   Fd,
  OUT VOID    *pBuffer,
  IN  UINT32  Count
  );

/// Per system: one runtime write of at most OS_FILE_IO_CHUNK bytes; the count
/// taken, or -1 with errno set.
INT64
OsFileWriteChunk (
  IN INT32       Fd,
  IN const VOID  *pBuffer,
  IN UINT32      Count
  );

/// The processor width that the system name ends with.
typedef enum {
  OsArchitectureOther = 0,
  OsArchitectureX86   = 1,
  OsArchitectureX64   = 2
} OS_ARCHITECTURE;

/// "Microsoft Windows ..." for a version, by workstation or server.
const CHAR8 *
OsWindowsName (
  IN UINT16   Major,
  IN UINT16   Minor,
  IN BOOLEAN  Workstation
  );

/// The edition for a product type of GetProductInfo; "" for any other.
const CHAR8 *
OsEditionName (
  IN UINT32  ProductType
  );

/**
  The system name as OsFormatOsName writes it, from what the system told:
  the name, then for a major version above 5 " ", the edition (nothing when
  pEdition is NULL), " (build %u)" and ", 32-bit" or ", 64-bit".

  @return pBuffer, cut to Size.
**/
CHAR8 *
OsComposeOsName (
  IN  UINT16           Major,
  IN  UINT16           Minor,
  IN  UINT16           Build,
  IN  BOOLEAN          Workstation,
  IN  const CHAR8      *pEdition OPTIONAL,
  IN  OS_ARCHITECTURE  Architecture,
  OUT CHAR8            *pBuffer,
  IN  UINT32           Size
  );

#endif // OS_OS_PORTABLE_H_
