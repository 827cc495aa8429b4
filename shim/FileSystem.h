/** @file
  The one simple-file-system instance of the shim. Its volume is the
  process's own view of the file system: names go to the runtime's
  descriptor functions as they are, relative to the current directory unless
  absolute.
**/

#ifndef SHIM_FILE_SYSTEM_H_
#define SHIM_FILE_SYSTEM_H_

#include <Base.h>
#include <Protocol/SimpleFileSystem.h>

/// Any of these open-mode bits asks for binary access (no text translation).
#define SHIM_FILE_MODE_BINARY_MASK  0x8000000000000064ull

/// Longest file name in bytes, terminator included, once narrowed.
#define SHIM_FILE_NARROW_PATH_SIZE  2048
/// Longest file name in characters, terminator included, as given.
#define SHIM_FILE_WIDE_PATH_SIZE    4096

/// The volume; protocol lookup serves it for gEfiSimpleFileSystemProtocolGuid.
extern EFI_SIMPLE_FILE_SYSTEM_PROTOCOL  gShimFileSystem;

/// The volume's root handle. Every open file is a copy of it.
extern EFI_FILE_PROTOCOL  gShimRootFile;

/**
  Fills the file-system instance and the root handle's operations.

  @retval EFI_SUCCESS  Always; installing again is harmless.
**/
EFI_STATUS
InstallShimFileSystem (
  VOID
  );

#endif // SHIM_FILE_SYSTEM_H_
