/** @file
  Firmware-management protocol instance of the modules.
**/

#include <driver/FirmwareManagement.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/FwImage.h>
#include <core/FwUpdate.h>
#include <driver/FwUpdateOps.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

static const EFI_GUID  gFwMgmtImageTypeGuid = FW_MGMT_IMAGE_TYPE_GUID;

const EFI_FIRMWARE_MANAGEMENT_PROTOCOL  gNvmDimmFirmwareManagementProtocol = {
  FirmwareManagementGetImageInfo,
  FirmwareManagementGetImage,
  FirmwareManagementSetImage,
  FirmwareManagementCheckImage,
  FirmwareManagementGetPackageInfo,
  FirmwareManagementSetPackageInfo,
};

DIMM *
GetDimmOfFirmwareManagement (
  IN const EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This
  )
{
  UINT32  Index;

  if (This == NULL) {
    return NULL;
  }
  // Looked up rather than reached by offset: a pointer that is not an
  // installed instance finds nothing.
  for (Index = 0; Index < MAX_DIMMS; Index++) {
    if (gDimmsUefiData[Index].pFirmwareManagement == This) {
      return gDimmsUefiData[Index].pDimm;
    }
  }
  return NULL;
}

// The running version as text, FW_VERSION_STR_LEN characters.
static VOID
RunningVersionText (
  IN  const DIMM  *pDimm,
  OUT CHAR16      *pText
  )
{
  FormatFwVersionStr (pText, pDimm->FwVer.FwProduct, pDimm->FwVer.FwRevision, pDimm->FwVer.FwSecurityVersion,
                      pDimm->FwVer.FwBuild);
}

static CHAR16 *
NewRunningVersionText (
  IN const DIMM  *pDimm
  )
{
  CHAR16  Text[FW_VERSION_STR_LEN];

  ZeroBytes (Text, sizeof (Text));
  RunningVersionText (pDimm, Text);
  return (CHAR16 *)AllocateCopyOfPool (sizeof (Text), Text);
}

static CHAR16 *
NewText (
  IN const CHAR16  *pText
  )
{
  return (CHAR16 *)AllocateCopyOfPool (StrSize (pText), pText);
}

EFI_STATUS
EFIAPI
FirmwareManagementGetImageInfo (
  IN     EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN OUT UINTN                             *pImageInfoSize,
  IN OUT EFI_FIRMWARE_IMAGE_DESCRIPTOR     *pImageInfo,
  OUT    UINT32                            *pDescriptorVersion,
  OUT    UINT8                             *pDescriptorCount,
  OUT    UINTN                             *pDescriptorSize,
  OUT    UINT32                            *pPackageVersion,
  OUT    CHAR16                            **ppPackageVersionName
  )
{
  DIMM    *pDimm;
  UINT8   *pBuffer;
  CHAR16  *pImageIdName;
  CHAR16  *pVersionName;
  CHAR16  *pPackageName;

  if (This == NULL || pImageInfoSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // A size that claims a buffer comes with one; any other query without a
  // buffer is the size query, answered as too small.
  if (pImageInfo == NULL && *pImageInfoSize >= FW_MGMT_IMAGE_INFO_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  if (pImageInfo == NULL || *pImageInfoSize < FW_MGMT_IMAGE_INFO_SIZE) {
    *pImageInfoSize = FW_MGMT_IMAGE_INFO_SIZE;
    return EFI_BUFFER_TOO_SMALL;
  }

  pDimm = GetDimmOfFirmwareManagement (This);
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pPackageName = NULL;
  if (ppPackageVersionName != NULL) {
    pPackageName = NewRunningVersionText (pDimm);
    if (pPackageName == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  pBuffer = (UINT8 *)pImageInfo;
  ZeroBytes (pBuffer, FW_MGMT_IMAGE_INFO_SIZE);
  pImageIdName = (CHAR16 *)(pBuffer + FW_MGMT_IMAGE_ID_NAME_OFFSET);
  pVersionName = (CHAR16 *)(pBuffer + FW_MGMT_VERSION_NAME_OFFSET);
  StrnCpyS (pImageIdName, (FW_MGMT_VERSION_NAME_OFFSET - FW_MGMT_IMAGE_ID_NAME_OFFSET) / sizeof (CHAR16),
            FW_MGMT_IMAGE_ID_NAME, FW_MGMT_IMAGE_ID_NAME_MAX_LENGTH);
  RunningVersionText (pDimm, pVersionName);

  pImageInfo->ImageIndex  = 1;
  pImageInfo->ImageTypeId = gFwMgmtImageTypeGuid;
  pImageInfo->ImageId     = 1;
  pImageInfo->ImageIdName = pImageIdName;
  pImageInfo->Version     = (UINT32)(pDimm->FwVer.FwProduct & 0x3F) |
                            ((UINT32)(pDimm->FwVer.FwRevision & 0x3F) << 8) |
                            ((UINT32)(pDimm->FwVer.FwSecurityVersion & 0x3F) << 16) |
                            ((UINT32)(pDimm->FwVer.FwBuild & 0xFF) << 24);
  pImageInfo->VersionName         = pVersionName;
  pImageInfo->Size                = FW_MGMT_MAX_IMAGE_SIZE;
  pImageInfo->AttributesSupported = FW_MGMT_IMAGE_ATTRIBUTES;
  pImageInfo->AttributesSetting   = FW_MGMT_IMAGE_ATTRIBUTES;
  pImageInfo->Compatibilities     = pDimm->FwApiMajor;

  if (pPackageVersion != NULL) {
    *pPackageVersion = FW_MGMT_PACKAGE_VERSION_NONE;
  }
  if (ppPackageVersionName != NULL) {
    *ppPackageVersionName = pPackageName;
  }
  if (pDescriptorSize != NULL) {
    *pDescriptorSize = FW_MGMT_IMAGE_INFO_SIZE;
  }
  if (pDescriptorCount != NULL) {
    *pDescriptorCount = 1;
  }
  if (pDescriptorVersion != NULL) {
    *pDescriptorVersion = FW_MGMT_DESCRIPTOR_VERSION;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
FirmwareManagementGetImage (
  IN     EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN     UINT8                             ImageIndex,
  IN OUT VOID                              *pImage,
  IN OUT UINTN                             *pImageSize
  )
{
  (VOID)This;
  (VOID)ImageIndex;
  (VOID)pImage;
  (VOID)pImageSize;
  return EFI_UNSUPPORTED;
}

EFI_STATUS
EFIAPI
FirmwareManagementSetImage (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL               *This,
  IN  UINT8                                          ImageIndex,
  IN  const VOID                                     *pImage,
  IN  UINTN                                          ImageSize,
  IN  const VOID                                     *pVendorCode,
  IN  EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS  Progress,
  OUT CHAR16                                         **ppAbortReason
  )
{
  COMMAND_STATUS  *pCommandStatus;
  DIMM            *pDimm;
  EFI_STATUS      ReturnCode;
  NVM_STATUS      NvmStatus;
  BOOLEAN         Force;

  if (This == NULL || pImage == NULL || ppAbortReason == NULL || ImageIndex != 1) {
    return EFI_INVALID_PARAMETER;
  }
  pDimm = GetDimmOfFirmwareManagement (This);
  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppAbortReason = NULL;
  pCommandStatus = NULL;
  ReturnCode     = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("InitializeCommandStatus(&pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  if (ImageSize < sizeof (FW_IMAGE_HEADER)) {
    *ppAbortReason = NewText (u"Error: Invalid image file.");
    ReturnCode     = EFI_ABORTED;
    goto Finish;
  }
  if (ImageSize > FW_MGMT_MAX_IMAGE_SIZE) {
    *ppAbortReason = NewText (u"Error: The image size is too large.");
    ReturnCode     = EFI_ABORTED;
    goto Finish;
  }

  if (Progress != NULL) {
    Progress (0);
  }

  Force      = pVendorCode != NULL ? (BOOLEAN)(*(const UINT8 *)pVendorCode != 0) : FALSE;
  NvmStatus  = NVM_SUCCESS;
  ReturnCode = ValidateImageVersion ((const FW_IMAGE_HEADER *)pImage, Force, pDimm, &NvmStatus, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    if (NvmStatus == NVM_INFO_FW_UNCHANGED) {
      *ppAbortReason = NewText (u"Error: Firmware version too low. Force required.");
    }
    goto Finish;
  }

  NvmStatus  = NVM_SUCCESS;
  ReturnCode = FwCmdUpdateFw (pDimm, (const UINT8 *)pImage, ImageSize, &NvmStatus, NULL);
  if (EFI_ERROR (ReturnCode)) {
    *ppAbortReason = GetStatusCodeMessage (NULL, NvmStatus);
    NVDIMM_WARN ("Could not update the firmware on the DIMM(s).");
    ReturnCode = EFI_ABORTED;
  }

Finish:
  FreeCommandStatus (&pCommandStatus);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
FirmwareManagementCheckImage (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN  UINT8                             ImageIndex,
  IN  const VOID                        *pImage,
  IN  UINTN                             ImageSize,
  OUT UINT32                            *pImageUpdatable
  )
{
  (VOID)This;
  (VOID)ImageIndex;
  (VOID)pImage;
  (VOID)ImageSize;
  (VOID)pImageUpdatable;
  return EFI_UNSUPPORTED;
}

EFI_STATUS
EFIAPI
FirmwareManagementGetPackageInfo (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  OUT UINT32                            *pPackageVersion,
  OUT CHAR16                            **ppPackageVersionName,
  OUT UINT32                            *pPackageVersionNameMaxLen,
  OUT UINT64                            *pAttributesSupported,
  OUT UINT64                            *pAttributesSetting
  )
{
  DIMM  *pDimm;

  if (This == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (ppPackageVersionName != NULL) {
    pDimm = GetDimmOfFirmwareManagement (This);
    if (pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    *ppPackageVersionName = NewRunningVersionText (pDimm);
    if (*ppPackageVersionName == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  if (pPackageVersion != NULL) {
    *pPackageVersion = FW_MGMT_PACKAGE_VERSION_NONE;
  }
  if (pPackageVersionNameMaxLen != NULL) {
    *pPackageVersionNameMaxLen = 0;
  }
  if (pAttributesSupported != NULL) {
    *pAttributesSupported = FW_MGMT_PACKAGE_ATTRIBUTES;
  }
  if (pAttributesSetting != NULL) {
    *pAttributesSetting = FW_MGMT_PACKAGE_ATTRIBUTES;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
FirmwareManagementSetPackageInfo (
  IN EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN const VOID                        *pImage,
  IN UINTN                             ImageSize,
  IN const VOID                        *pVendorCode,
  IN UINT32                            PackageVersion,
  IN const CHAR16                      *pPackageVersionName
  )
{
  (VOID)This;
  (VOID)pImage;
  (VOID)ImageSize;
  (VOID)pVendorCode;
  (VOID)PackageVersion;
  (VOID)pPackageVersionName;
  return EFI_UNSUPPORTED;
}
