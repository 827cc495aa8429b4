#include <cli/CommandHelpers.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <shim/DebugLog.h>

#include <errno.h>
#include <stdio.h>

EFI_STATUS
DumpToFile (
  IN const CHAR16  *pFilePath,
  IN UINT64        Size,
  IN const VOID    *pBuffer OPTIONAL,
  IN BOOLEAN       Overwrite
  )
{
  CHAR8       *pPath;
  UINTN       Length;
  UINTN       Index;
  FILE        *pFile;
  BOOLEAN     Ok;
  EFI_STATUS  Status;

  (VOID)Overwrite;

  if (pFilePath == NULL || (pBuffer == NULL && Size != 0)) {
    return EFI_INVALID_PARAMETER;
  }

  // A character that 8-bit text cannot hold would be cut to another name.
  Length = StrLength (pFilePath);
  for (Index = 0; Index < Length; Index++) {
    if (pFilePath[Index] > 0xFF) {
      NVDIMM_WARN ("File path cannot be used as a path of this system");
      return EFI_INVALID_PARAMETER;
    }
  }

  pPath = (CHAR8 *)AllocateZeroPool (Length + 1);
  if (pPath == NULL) {
    NVDIMM_WARN ("Failed to allocate enough memory.");
    return EFI_OUT_OF_RESOURCES;
  }

  Status = UnicodeStrToAsciiStrS (pFilePath, pPath, Length + 1);
  if (EFI_ERROR (Status)) {
    ReleasePool (pPath);
    return EFI_INVALID_PARAMETER;
  }

  pFile = fopen (pPath, "wb+");
  if (pFile == NULL) {
    NVDIMM_WARN ("Failed to open file (%s) errno: (%d)", pPath, (INT32)errno);
    ReleasePool (pPath);
    return EFI_INVALID_PARAMETER;
  }

  Ok = Size == 0 || fwrite (pBuffer, 1, (size_t)Size, pFile) == Size;
  // Buffered bytes reach the file only at flush and close; their failure is
  // a failed write too.
  if (fflush (pFile) != 0) {
    Ok = FALSE;
  }

  if (fclose (pFile) != 0) {
    Ok = FALSE;
  }

  if (!Ok) {
    NVDIMM_WARN ("Failed to write file (%s) errno: (%d)", pPath, (INT32)errno);
    ReleasePool (pPath);
    return EFI_INVALID_PARAMETER;
  }

  ReleasePool (pPath);
  return EFI_SUCCESS;
}

EFI_STATUS
ResolveFilePath (
  IN  const CHAR16              *pUserPath,
  OUT CHAR16                    *pResult,
  OUT EFI_DEVICE_PATH_PROTOCOL  **ppDevicePath
  )
{
  if (pUserPath == NULL || pResult == NULL || ppDevicePath == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // A path cut to fit would name another file.
  if (StrnLenS (pUserPath, RESOLVED_FILE_PATH_SIZE) >= RESOLVED_FILE_PATH_SIZE) {
    return EFI_INVALID_PARAMETER;
  }

  return StrnCpyS (pResult, RESOLVED_FILE_PATH_SIZE, pUserPath, RESOLVED_FILE_PATH_SIZE - 1);
}

EFI_STATUS
FileExists (
  IN  const CHAR16  *pFilePath,
  OUT BOOLEAN       *pExists
  )
{
  EFI_FILE_HANDLE  FileHandle;
  EFI_STATUS       Status;

  if (pFilePath == NULL || pExists == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  FileHandle = NULL;
  Status     = OpenFileText (pFilePath, &FileHandle, NULL, FALSE);
  if (Status == EFI_NOT_FOUND) {
    *pExists = FALSE;
    return EFI_SUCCESS;
  }

  if (EFI_ERROR (Status)) {
    return Status;
  }

  *pExists = TRUE;
  FileHandle->Close (FileHandle);
  return EFI_SUCCESS;
}
