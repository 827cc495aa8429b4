/** @file
  The reader of a whole goal file, shared by load -goal and the exported
  goal loader.
**/

#ifndef CLI_SOURCE_DUMP_FILE_H_
#define CLI_SOURCE_DUMP_FILE_H_

#include <Base.h>
#include <Protocol/DevicePath.h>

/// Bytes of a goal file read at most.
#define SOURCE_DUMP_FILE_LIMIT  0x100000

/**
  Reads a goal file of at most SOURCE_DUMP_FILE_LIMIT bytes into a new
  NUL-terminated byte string.

  @param[in]  pFilePath     The file's path.
  @param[in]  pDevicePath   Not used.
  @param[out] ppFileString  The new text (the caller releases it); NULL for
                            an empty file and on failure.

  @retval EFI_SUCCESS            Read (an empty file gives no text).
  @retval EFI_INVALID_PARAMETER  pFilePath or ppFileString is NULL.
  @retval EFI_OUT_OF_RESOURCES   The text could not be terminated.
  @retval others                 The read's failure (a missing file, one
                                 larger than the limit).
**/
EFI_STATUS
ParseSourceDumpFile (
  IN  const CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT CHAR8                     **ppFileString
  );

#endif // CLI_SOURCE_DUMP_FILE_H_
