#include <common/FileUtility.h>

#include <Guid/FileInfo.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

#include <errno.h>
#include <stdio.h>

// The path relative to the working directory, from its first "\" on. The
// result is a new pool text; NULL when it cannot be made.
static CHAR16 *
JoinWorkingDirectory (
  IN const CHAR16  *pDirectory,
  IN const CHAR16  *pPath
  )
{
  CHAR16  *pJoined;
  CHAR16  *pRooted;
  UINTN   Length;
  UINTN   Index;

  Length  = StrLength (pDirectory);
  pJoined = CatSPrint (NULL, pDirectory[Length - 1] == u'\\' ? u"%ls%ls" : u"%ls\\%ls", pDirectory, pPath);
  if (pJoined == NULL) {
    return NULL;
  }

  for (Index = 0; pJoined[Index] != u'\0' && pJoined[Index] != u'\\'; Index++) {
  }

  pRooted = (CHAR16 *)AllocateCopyOfPool ((StrLength (pJoined) - Index + 1) * sizeof (CHAR16), pJoined + Index);
  ReleasePool (pJoined);
  return pRooted;
}

static UINT64
OpenModeOf (
  IN BOOLEAN  CreateFlag,
  IN BOOLEAN  BinaryFlag
  )
{
  if (CreateFlag) {
    return BinaryFlag ? FILE_OPEN_MODE_CREATE_BINARY : FILE_OPEN_MODE_CREATE_TEXT;
  }

  return BinaryFlag ? FILE_OPEN_MODE_READ_BINARY : FILE_OPEN_MODE_READ_TEXT;
}

EFI_STATUS
OpenFileWithFlag (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag,
  IN  BOOLEAN          BinaryFlag
  )
{
  EFI_STATUS                       ReturnCode;
  EFI_HANDLE                       *pHandles;
  UINTN                            HandleCount;
  UINTN                            Index;
  CHAR16                           *pJoinedPath;
  const CHAR16                     *pPath;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL  *pVolume;
  EFI_FILE_HANDLE                  pRoot;

  if (pArgFilePath == NULL || pArgFilePath[0] == u'\0' || pFileHandle == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pJoinedPath = NULL;
  pPath       = pArgFilePath;
  if (pCurrentDirectory != NULL && pCurrentDirectory[0] != u'\0' && pArgFilePath[0] != u'\\') {
    pJoinedPath = JoinWorkingDirectory (pCurrentDirectory, pArgFilePath);
    if (pJoinedPath == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }

    pPath = pJoinedPath;
  }

  pHandles    = NULL;
  HandleCount = 0;
  ReturnCode  = gBootServices->LocateHandleBuffer (ByProtocol, &gEfiSimpleFileSystemProtocolGuid, NULL,
                                                   &HandleCount, &pHandles);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Couldn't find EfiSimpleFileSystemProtocol: 0x%x", ReturnCode);
    ReleasePool (pJoinedPath);
    return ReturnCode;
  }

  ReturnCode = EFI_NOT_FOUND;
  for (Index = 0; Index < HandleCount; Index++) {
    pVolume    = NULL;
    ReturnCode = gBootServices->OpenProtocol (pHandles[Index], &gEfiSimpleFileSystemProtocolGuid, (VOID **)&pVolume,
                                              NULL, NULL, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
    if (EFI_ERROR (ReturnCode)) {
      continue;
    }

    pRoot      = NULL;
    ReturnCode = pVolume->OpenVolume (pVolume, &pRoot);
    if (EFI_ERROR (ReturnCode)) {
      continue;
    }

    ReturnCode = pRoot->Open (pRoot, pFileHandle, pPath, OpenModeOf (CreateFlag, BinaryFlag), 0);
    pRoot->Close (pRoot);
    if (!EFI_ERROR (ReturnCode)) {
      break;
    }
  }

  ReleasePool (pHandles);
  ReleasePool (pJoinedPath);
  return ReturnCode;
}

EFI_STATUS
OpenFile (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag
  )
{
  return OpenFileWithFlag (pArgFilePath, pFileHandle, pCurrentDirectory, CreateFlag, TRUE);
}

EFI_STATUS
OpenFileText (
  IN  const CHAR16     *pArgFilePath,
  OUT EFI_FILE_HANDLE  *pFileHandle,
  IN  const CHAR16     *pCurrentDirectory OPTIONAL,
  IN  BOOLEAN          CreateFlag
  )
{
  return OpenFileWithFlag (pArgFilePath, pFileHandle, pCurrentDirectory, CreateFlag, FALSE);
}

EFI_STATUS
GetFileSize (
  IN  EFI_FILE_HANDLE  FileHandle,
  OUT UINT64           *pFileSize
  )
{
  EFI_STATUS     ReturnCode;
  EFI_FILE_INFO  *pFileInfo;
  UINTN          InfoSize;

  if (FileHandle == NULL || pFileSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  InfoSize   = 0;
  ReturnCode = FileHandle->GetInfo (FileHandle, &gEfiFileInfoGuid, &InfoSize, NULL);
  if (ReturnCode != EFI_BUFFER_TOO_SMALL) {
    NVDIMM_DBG ("pFileHandle->GetInfo returned: 0x%x.", ReturnCode);
    // A record cannot have been written without a buffer.
    return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_DEVICE_ERROR;
  }

  // The size field is read below even when the file system asks for less.
  if (InfoSize < sizeof (EFI_FILE_INFO)) {
    InfoSize = sizeof (EFI_FILE_INFO);
  }

  pFileInfo = (EFI_FILE_INFO *)AllocateZeroPool (InfoSize);
  if (pFileInfo == NULL) {
    NVDIMM_DBG ("Could not allocate resources.");
    return EFI_OUT_OF_RESOURCES;
  }

  ReturnCode = FileHandle->GetInfo (FileHandle, &gEfiFileInfoGuid, &InfoSize, pFileInfo);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("pFileHandle->GetInfo returned: 0x%x.", ReturnCode);
  } else {
    *pFileSize = pFileInfo->FileSize;
  }

  ReleasePool (pFileInfo);
  return ReturnCode;
}

EFI_STATUS
FileRead (
  IN  const CHAR16  *pFilePath,
  IN  const CHAR16  *pWorkingDirectory OPTIONAL,
  IN  UINT64        MaxFileSize,
  IN  BOOLEAN       BinaryFlag,
  OUT UINT64        *pFileSize,
  OUT VOID          **ppFileBuffer
  )
{
  EFI_STATUS       ReturnCode;
  EFI_FILE_HANDLE  FileHandle;
  UINTN            ReadSize;

  (VOID)pWorkingDirectory;

  if (pFilePath == NULL || pFileSize == NULL || ppFileBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppFileBuffer = NULL;
  FileHandle    = NULL;
  ReturnCode    = OpenFileWithFlag (pFilePath, &FileHandle, NULL, FALSE, BinaryFlag);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed opening File (0x%x)", ReturnCode);
    return ReturnCode;
  }

  ReturnCode = GetFileSize (FileHandle, pFileSize);
  if (EFI_ERROR (ReturnCode) || *pFileSize == 0) {
    FileHandle->Close (FileHandle);
    return ReturnCode;
  }

  if (MaxFileSize != 0 && *pFileSize > MaxFileSize) {
    FileHandle->Close (FileHandle);
    return EFI_BUFFER_TOO_SMALL;
  }

  *ppFileBuffer = AllocateZeroPool (*pFileSize);
  if (*ppFileBuffer == NULL) {
    FileHandle->Close (FileHandle);
    return EFI_OUT_OF_RESOURCES;
  }

  ReadSize   = *pFileSize;
  ReturnCode = FileHandle->Read (FileHandle, &ReadSize, *ppFileBuffer);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (*ppFileBuffer);
    *ppFileBuffer = NULL;
  } else {
    *pFileSize = ReadSize;
  }

  FileHandle->Close (FileHandle);
  return ReturnCode;
}

EFI_STATUS
FileWriteAsciiStr (
  IN EFI_FILE_HANDLE  FileHandle,
  IN const CHAR8      *pText
  )
{
  UINTN  Length;

  if (FileHandle == NULL || pText == NULL || pText[0] == '\0') {
    return EFI_INVALID_PARAMETER;
  }

  Length = AsciiStrLength (pText);
  return FileHandle->Write (FileHandle, &Length, pText);
}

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
