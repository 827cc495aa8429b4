#include <common/FwImage.h>

#include <common/FileUtility.h>
#include <common/PlatformIds.h>
#include <common/Utility.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

static VOID
AppendDetails (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     const CHAR16    *pReason
  )
{
  CatSPrintNCopy (pCommandStatus->StatusDetails, STATUS_DETAILS_LENGTH, u"%ls", pReason);
}

// Checks the size against the limit of the module generation; a refusal
// is logged and given its reason.
static BOOLEAN
IsFileSizeAllowed (
  IN     BOOLEAN         Recovery,
  IN     UINT16          SubsystemDeviceId,
  IN     UINT64          MaxFwImageSize,
  IN     UINT64          FileSize,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  UINT64   Limit;
  BOOLEAN  Limited;

  Limited = TRUE;
  Limit   = MaxFwImageSize;
  switch (SubsystemDeviceId) {
    case SUBSYSTEM_DEVICE_ID_GEN1:
      if (Recovery) {
        Limit = FW_RECOVERY_MAX_SIZE_GEN1;
      }

      break;
    case SUBSYSTEM_DEVICE_ID_GEN2:
      if (Recovery) {
        Limit = FW_RECOVERY_MAX_SIZE_GEN2;
      }

      break;
    case SUBSYSTEM_DEVICE_ID_GEN3:
      Limited = (BOOLEAN)!Recovery;
      break;
    default:
      NVDIMM_ERR ("Unknown Subsystem Device Id received: %d.\n", SubsystemDeviceId);
      AppendDetails (pCommandStatus, u"Details: Subsystem Device Id is unknown");
      return FALSE;
  }

  if (Limited && FileSize > Limit) {
    NVDIMM_ERR ("File size is too large. It equals: %d.\n", FileSize);
    AppendDetails (pCommandStatus, u"Details: The file is too large");
    return FALSE;
  }

  if (FileSize < FW_IMAGE_HEADER_SIZE) {
    NVDIMM_ERR ("File size is too small. It equals: %d.\n", FileSize);
    AppendDetails (pCommandStatus, u"Details: The file is too small");
    return FALSE;
  }

  return TRUE;
}

// Reads exactly Size bytes at the file's position.
static BOOLEAN
ReadExactly (
  IN  EFI_FILE_HANDLE  FileHandle,
  IN  UINTN            Size,
  OUT VOID             *pBuffer
  )
{
  UINTN  ReadSize;

  ReadSize = Size;
  return (BOOLEAN)(!EFI_ERROR (FileHandle->Read (FileHandle, &ReadSize, pBuffer)) && ReadSize == Size);
}

// Moves to the header a large recovery image's prefix points at. The
// offset comes from the file: it must leave a whole header inside it.
static BOOLEAN
SeekRecoveryHeader (
  IN EFI_FILE_HANDLE  FileHandle,
  IN UINT64           FileSize
  )
{
  UINT8   Prefix[FW_RECOVERY_PREFIX_SIZE];
  UINT32  HeaderOffset;
  UINT64  Position;

  if (!ReadExactly (FileHandle, sizeof (Prefix), Prefix)) {
    return FALSE;
  }

  CopyBytes (&HeaderOffset, Prefix + FW_RECOVERY_PREFIX_HEADER_OFFSET, sizeof (HeaderOffset));
  if (HeaderOffset > FileSize - FW_IMAGE_HEADER_SIZE) {
    return FALSE;
  }

  if (EFI_ERROR (FileHandle->SetPosition (FileHandle, HeaderOffset))) {
    return FALSE;
  }

  // The file protocol does not report a seek it could not make.
  Position = 0;
  return (BOOLEAN)(!EFI_ERROR (FileHandle->GetPosition (FileHandle, &Position)) && Position == HeaderOffset);
}

BOOLEAN
LoadFileAndCheckHeader (
  IN     const CHAR16     *pFilePath,
  IN     const CHAR16     *pWorkingDirectory OPTIONAL,
  IN     BOOLEAN          Recovery,
  IN     UINT16           SubsystemDeviceId,
  IN     UINT64           MaxFwImageSize,
  OUT    FW_IMAGE_HEADER  **ppImageHeader,
  IN OUT COMMAND_STATUS   *pCommandStatus
  )
{
  EFI_STATUS       ReturnCode;
  EFI_FILE_HANDLE  FileHandle;
  UINT64           FileSize;
  BOOLEAN          Passed;

  if (pFilePath == NULL) {
    NVDIMM_ERR_NULL_ARG ("pFilePath");
    return FALSE;
  }

  if (ppImageHeader == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppImageHeader");
    return FALSE;
  }

  if (pCommandStatus == NULL) {
    NVDIMM_ERR_NULL_ARG ("pCommandStatus");
    return FALSE;
  }

  *ppImageHeader = NULL;
  FileHandle     = NULL;
  ReturnCode = OpenFile (pFilePath, &FileHandle, pWorkingDirectory, FALSE);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("OpenFile returned: 0x%x.\n", ReturnCode);
    AppendDetails (pCommandStatus, u"Details: The specified source file is not valid");
    return FALSE;
  }

  Passed     = FALSE;
  FileSize   = 0;
  ReturnCode = GetFileSize (FileHandle, &FileSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("GetFileSize returned: 0x%x.\n", ReturnCode);
    AppendDetails (pCommandStatus, u"Details: Could not get the file information");
    goto Finish;
  }

  if (!IsFileSizeAllowed (Recovery, SubsystemDeviceId, MaxFwImageSize, FileSize, pCommandStatus)) {
    goto Finish;
  }

  *ppImageHeader = (FW_IMAGE_HEADER *)AllocateZeroPool (sizeof (FW_IMAGE_HEADER));
  if (*ppImageHeader == NULL) {
    AppendDetails (pCommandStatus, u"Details: Could not allocate memory for the firmware image");
    goto Finish;
  }

  if ((Recovery && FileSize > MaxFwImageSize && !SeekRecoveryHeader (FileHandle, FileSize)) ||
      !ReadExactly (FileHandle, sizeof (FW_IMAGE_HEADER), *ppImageHeader))
  {
    AppendDetails (pCommandStatus, u"Details: Could not read the file");
    goto Finish;
  }

  if (Recovery) {
    Passed = ValidateRecoverySpiImage (*ppImageHeader, FileSize, MaxFwImageSize, SubsystemDeviceId);
  } else {
    Passed = ValidateImage (*ppImageHeader, FileSize, MaxFwImageSize, pCommandStatus);
  }

Finish:
  FileHandle->Close (FileHandle);
  return Passed;
}

BOOLEAN
ValidateImage (
  IN     const FW_IMAGE_HEADER  *pImage,
  IN     UINT64                 ImageSize,
  IN     UINT64                 MaxFwImageSize,
  IN OUT COMMAND_STATUS         *pCommandStatus
  )
{
  if (pImage == NULL || pCommandStatus == NULL) {
    NVDIMM_ERR_NULL_ARG (pImage == NULL ? "pImage" : "pCommandStatus");
    return FALSE;
  }

  if (ImageSize > MaxFwImageSize || ImageSize < FW_IMAGE_HEADER_SIZE) {
    AppendDetails (pCommandStatus, u"Details: Wrong image size");
    return FALSE;
  }

  if (ImageSize % FW_IMAGE_SIZE_ALIGNMENT != 0) {
    AppendDetails (pCommandStatus, u"Details: Wrong data size - buffer not aligned");
    NVDIMM_DBG ("The buffer size is not aligned to %d bytes.\n", FW_IMAGE_SIZE_ALIGNMENT);
    return FALSE;
  }

  if (pImage->ModuleVendor != IMAGE_VENDOR_ID) {
    AppendDetails (pCommandStatus, u"Details: Vendor not compatible");
    return FALSE;
  }

  if (pImage->ModuleType != FW_IMAGE_MODULE_TYPE) {
    AppendDetails (pCommandStatus, u"Details: Module type not compatible");
    return FALSE;
  }

  return TRUE;
}

BOOLEAN
ValidateRecoverySpiImage (
  IN const FW_IMAGE_HEADER  *pImage,
  IN UINT64                 ImageSize,
  IN UINT64                 MaxFwImageSize,
  IN UINT16                 SubsystemDeviceId
  )
{
  COMMAND_STATUS  *pScratchStatus;
  BOOLEAN         IsNormalImage;

  if (pImage == NULL) {
    NVDIMM_ERR_NULL_ARG ("pImage");
    return FALSE;
  }

  pScratchStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pScratchStatus))) {
    NVDIMM_ERR ("Out of memory");
    return FALSE;
  }

  IsNormalImage = ValidateImage (pImage, ImageSize, MaxFwImageSize, pScratchStatus);
  FreeCommandStatus (&pScratchStatus);
  if (IsNormalImage) {
    NVDIMM_ERR ("This is standard firmware image. Please provide recovery image");
    return FALSE;
  }

  switch (SubsystemDeviceId) {
    case SUBSYSTEM_DEVICE_ID_GEN1:
      NVDIMM_ERR ("First generation PMem modules are not supported for SPI image recovery. "
                  "A 1.x release of this software is required.");
      return FALSE;
    case SUBSYSTEM_DEVICE_ID_GEN2:
      if (ImageSize != FW_RECOVERY_SIZE_GEN2) {
        NVDIMM_ERR ("The image has wrong size! Please try another image.");
        return FALSE;
      }

      if (pImage->ModuleVendor != IMAGE_VENDOR_ID || pImage->ModuleType != FW_IMAGE_MODULE_TYPE) {
        NVDIMM_ERR ("The firmware is not compatible with the PMem module.");
        return FALSE;
      }

      return TRUE;
    default:
      NVDIMM_ERR ("A PMem module is reporting an unexpected device id. SPI image recovery is not supported.");
      return FALSE;
  }
}

VOID
FormatFwApiVersionStr (
  OUT CHAR16  *pFwApiVersionStr,
  IN  UINT8   Major,
  IN  UINT8   Minor
  )
{
  if (pFwApiVersionStr == NULL) {
    return;
  }

  if (Major == 0 && Minor == 0) {
    UnicodeSFormat (pFwApiVersionStr, FW_API_VERSION_STR_LEN * sizeof (CHAR16), u"N/A");
    return;
  }

  UnicodeSFormat (pFwApiVersionStr, FW_API_VERSION_STR_LEN * sizeof (CHAR16), u"%02d.%02d", Major, Minor);
}

VOID
FormatFwVersionStr (
  OUT CHAR16  *pFwVersionStr,
  IN  UINT8   Product,
  IN  UINT8   Revision,
  IN  UINT8   SecurityVersion,
  IN  UINT16  Build
  )
{
  if (pFwVersionStr == NULL) {
    return;
  }

  if (Product == 0 && Revision == 0 && SecurityVersion == 0 && Build == 0) {
    UnicodeSFormat (pFwVersionStr, FW_VERSION_STR_LEN * sizeof (CHAR16), u"N/A");
    return;
  }

  UnicodeSFormat (pFwVersionStr, FW_VERSION_STR_LEN * sizeof (CHAR16), u"%02d.%02d.%02d.%04d", Product, Revision,
                  SecurityVersion, Build);
}
