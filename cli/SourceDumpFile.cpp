#include <cli/SourceDumpFile.h>

#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <shim/DebugLog.h>

/// Room added behind the file's bytes for the terminator.
#define SOURCE_DUMP_FILE_TERMINATOR_ROOM  4

EFI_STATUS
ParseSourceDumpFile (
  IN  const CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT CHAR8                     **ppFileString
  )
{
  UINT64      FileSize;
  VOID        *pBuffer;
  CHAR8       *pGrown;
  EFI_STATUS  ReturnCode;

  (VOID)pDevicePath;

  if (pFilePath == NULL || ppFileString == NULL) {
    NVDIMM_ERR ("Invalid Pointer");
    return EFI_INVALID_PARAMETER;
  }

  *ppFileString = NULL;
  FileSize      = 0;
  pBuffer       = NULL;
  ReturnCode    = FileRead (pFilePath, NULL, SOURCE_DUMP_FILE_LIMIT, FALSE, &FileSize, &pBuffer);
  if (EFI_ERROR (ReturnCode) || pBuffer == NULL) {
    return ReturnCode;
  }

  pGrown = (CHAR8 *)ReallocPool ((UINTN)FileSize, (UINTN)FileSize + SOURCE_DUMP_FILE_TERMINATOR_ROOM, pBuffer);
  if (pGrown == NULL) {
    ReleasePool (pBuffer);
    return EFI_OUT_OF_RESOURCES;
  }

  ZeroBytes (pGrown + FileSize, SOURCE_DUMP_FILE_TERMINATOR_ROOM);
  *ppFileString = pGrown;
  return EFI_SUCCESS;
}
