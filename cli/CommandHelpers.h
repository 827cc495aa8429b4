/** @file
  Helpers shared by the commands: the process exit code of a status, files
  named on the command line, and the module-identifier display preference.
**/

#ifndef CLI_COMMAND_HELPERS_H_
#define CLI_COMMAND_HELPERS_H_

#include <Base.h>
#include <Protocol/DevicePath.h>

/// Characters of the buffer ResolveFilePath fills, terminator included.
#define RESOLVED_FILE_PATH_SIZE  1024

/**
  The process exit code of a command line's status.

  @param[in] Status  The status.

  @return 0 for EFI_SUCCESS, 201 for EFI_INVALID_PARAMETER and for the plain
          value 2, 20 for EFI_ALREADY_STARTED, 1 for every other value.
**/
UINT32
EfiStatusToExitCode (
  IN EFI_STATUS  Status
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

/**
  The module-identifier display preference.

  @param[out] pDimmIdentifier  Receives 0 (handle) or 1 (UID).

  @retval EFI_SUCCESS            Stored.
  @retval EFI_INVALID_PARAMETER  pDimmIdentifier is NULL.
  @retval other                  The preferences could not be read; "Unable to
                                 retrieve user display preferences." was printed.
**/
EFI_STATUS
GetDimmIdentifierPreference (
  OUT UINT8  *pDimmIdentifier
  );

#endif // CLI_COMMAND_HELPERS_H_
