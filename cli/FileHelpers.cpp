#include <cli/CommandHelpers.h>

#include <common/FileUtility.h>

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
