/** @file
  Opening, measuring, reading and writing files through the file protocol:
  firmware images, goal and passphrase files, debug-log dictionaries and
  session files. ResolveFilePath copies a path the user gives into a fixed
  buffer; DumpToFile writes a file through the C library instead.
**/

#ifndef COMMON_FILE_UTILITY_H_
#define COMMON_FILE_UTILITY_H_

#include <Base.h>
#include <Protocol/DevicePath.h>
#include <Protocol/SimpleFileSystem.h>

//
// Open modes. A read never creates: the binary read mode leaves out the
// create bit, so a missing file stays missing and its open fails.
//
#define FILE_OPEN_MODE_READ_TEXT            0x0000000000000001ull
#define FILE_OPEN_MODE_READ_BINARY          0x0000000000000065ull
#define FILE_OPEN_MODE_CREATE_TEXT          0x8000000000000003ull
#define FILE_OPEN_MODE_CREATE_BINARY        0x8000000000000067ull

/// Limit the goal-file, passphrase-file and dictionary readers pass to FileRead.
#define FILE_READ_TEXT_LIMIT  SIZE_1MB

/// Characters of the buffer ResolveFilePath fills, terminator included.
#define RESOLVED_FILE_PATH_SIZE  1024

/**
  Opens a file on the first file system that has it.

  With a working directory and a path that does not start with "\", the two
  are joined with one "\" between them and the part before the first "\"
  (a volume name such as "fs0:") is dropped.

  @param[in]  pArgFilePath       The file's path.
  @param[out] pFileHandle        Receives the open file; the caller closes it.
  @param[in]  pCurrentDirectory  The working directory, or NULL (or empty) for none.
  @param[in]  CreateFlag         TRUE to open for reading and writing, creating
                                 the file when it is missing.
  @param[in]  BinaryFlag         TRUE for binary access, FALSE for text.

  @retval EFI_SUCCESS            *pFileHandle holds the open file.
  @retval EFI_INVALID_PARAMETER  pArgFilePath is NULL or empty, or pFileHandle is NULL.
  @retval EFI_OUT_OF_RESOURCES   The joined path could not be made.
  @retval EFI_NOT_FOUND          The file does not exist and CreateFlag is FALSE.
  @retval others                 The failure of finding the file systems, or the
                                 last file system's failure to open the file.
**/
EFI_STATUS
OpenFileWithFlag (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag,
  IN  BOOLEAN          BinaryFlag
  );

/// OpenFileWithFlag for binary access.
EFI_STATUS
OpenFile (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag
  );

/// OpenFileWithFlag for text access.
EFI_STATUS
OpenFileText (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag
  );

/**
  The size of an open file, from its file-information record.

  @param[in]  FileHandle  The open file.
  @param[out] pFileSize   Receives the size in bytes.

  @retval EFI_SUCCESS            *pFileSize holds the size.
  @retval EFI_INVALID_PARAMETER  FileHandle or pFileSize is NULL.
  @retval EFI_OUT_OF_RESOURCES   The record could not be allocated.
  @retval others                 GetInfo failed; *pFileSize is unchanged.
**/
EFI_STATUS
GetFileSize (
  IN  EFI_FILE_HANDLE  FileHandle,
  OUT UINT64           *pFileSize
  );

/**
  Reads a whole file into a new buffer.

  @param[in]  pFilePath          The file's path.
  @param[in]  pWorkingDirectory  Not used.
  @param[in]  MaxFileSize        Largest size accepted in bytes; 0 for no limit.
  @param[in]  BinaryFlag         TRUE for binary access, FALSE for text.
  @param[out] pFileSize          Receives the file's size, then the bytes read.
  @param[out] ppFileBuffer       Receives the new buffer (the caller releases
                                 it); NULL for an empty file and on failure.

  @retval EFI_SUCCESS            Read (an empty file gives size 0 and no buffer).
  @retval EFI_INVALID_PARAMETER  A NULL path, size or buffer address.
  @retval EFI_BUFFER_TOO_SMALL   The file is larger than MaxFileSize.
  @retval EFI_OUT_OF_RESOURCES   The buffer could not be allocated.
  @retval others                 The failure of opening, measuring or reading the file.
**/
EFI_STATUS
FileRead (
  IN  const CHAR16  *pFilePath,
  IN  const CHAR16  *pWorkingDirectory OPTIONAL,
  IN  UINT64        MaxFileSize,
  IN  BOOLEAN       BinaryFlag,
  OUT UINT64        *pFileSize,
  OUT VOID          **ppFileBuffer
  );

/**
  Writes an ASCII text, without its terminator, at the file's position.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  FileHandle is NULL, or pText is NULL or empty.
  @retval others                 The file's Write failed.
**/
EFI_STATUS
FileWriteAsciiStr (
  IN EFI_FILE_HANDLE  FileHandle,
  IN const CHAR8      *pText
  );

/**
  Writes Size bytes into a file that is created or emptied first.

  @param[in] pFilePath  The file's path; every character below 0x100.
  @param[in] Size       Bytes to write.
  @param[in] pBuffer    The bytes; may be NULL when Size is 0.
  @param[in] Overwrite  Not used; the file is always created or emptied.

  @retval EFI_SUCCESS            Every byte is written and the file is closed.
  @retval EFI_INVALID_PARAMETER  pFilePath is NULL or not expressible in 8-bit
                                 text, pBuffer is NULL with a non-zero Size, the
                                 file could not be opened, or a write, flush or
                                 close failed.
  @retval EFI_OUT_OF_RESOURCES   The path copy could not be allocated.
**/
EFI_STATUS
DumpToFile (
  IN const CHAR16  *pFilePath,
  IN UINT64        Size,
  IN const VOID    *pBuffer OPTIONAL,
  IN BOOLEAN       Overwrite
  );

/**
  Copies a path the user gave into the caller's buffer.

  @param[in]  pUserPath     The path.
  @param[out] pResult       RESOLVED_FILE_PATH_SIZE characters.
  @param[out] ppDevicePath  Must be non-NULL; not written.

  @retval EFI_SUCCESS            pResult holds the path.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, or the path has
                                 RESOLVED_FILE_PATH_SIZE characters or more
                                 (pResult is unchanged).
**/
EFI_STATUS
ResolveFilePath (
  IN  const CHAR16              *pUserPath,
  OUT CHAR16                    *pResult,
  OUT EFI_DEVICE_PATH_PROTOCOL  **ppDevicePath
  );

#endif // COMMON_FILE_UTILITY_H_
