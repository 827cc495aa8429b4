/** @file
  The firmware-management protocol instance for the modules: a template of
  the UEFI firmware-management protocol whose operations report a module's
  running firmware and send an image to it through the version rule of the
  firmware update operation. No code installs it; an installed copy sits in
  a module's DIMM_UEFI_DATA entry (pFirmwareManagement), which is how its
  operations find their module.
**/

#ifndef DRIVER_FIRMWARE_MANAGEMENT_H_
#define DRIVER_FIRMWARE_MANAGEMENT_H_

#include <Base.h>
#include <core/Dimm.h>

/// The size of the descriptor buffer GetImageInfo fills, strings included.
#define FW_MGMT_IMAGE_INFO_SIZE             1144
/// Byte offsets of the two strings within that buffer.
#define FW_MGMT_IMAGE_ID_NAME_OFFSET        120
#define FW_MGMT_VERSION_NAME_OFFSET         632
/// The image-id name and the characters of it that are copied.
#define FW_MGMT_IMAGE_ID_NAME               u"Tavix persistent memory"
#define FW_MGMT_IMAGE_ID_NAME_MAX_LENGTH    23
/// The largest image SetImage takes.
#define FW_MGMT_MAX_IMAGE_SIZE              0xC5000
/// Image updatable, reset required, in use.
#define FW_MGMT_IMAGE_ATTRIBUTES            0xB
/// Package attributes: version updatable, reset required.
#define FW_MGMT_PACKAGE_ATTRIBUTES          3
/// No package version is kept.
#define FW_MGMT_PACKAGE_VERSION_NONE        0xFFFFFFFE
#define FW_MGMT_DESCRIPTOR_VERSION          1

/// The image-type GUID of the modules' firmware.
#define FW_MGMT_IMAGE_TYPE_GUID \
  { 0x5a1c6f3e, 0x82d4, 0x4b07, { 0x9e, 0x21, 0x6d, 0x3a, 0xc0, 0x57, 0x14, 0xb9 } }

typedef struct _EFI_FIRMWARE_MANAGEMENT_PROTOCOL EFI_FIRMWARE_MANAGEMENT_PROTOCOL;

/// Descriptor version 1, the layout UEFI firmware defines.
typedef struct {
  UINT8     ImageIndex;
  EFI_GUID  ImageTypeId;
  UINT64    ImageId;
  CHAR16    *ImageIdName;
  UINT32    Version;
  CHAR16    *VersionName;
  UINTN     Size;
  UINT64    AttributesSupported;
  UINT64    AttributesSetting;
  UINT64    Compatibilities;
} EFI_FIRMWARE_IMAGE_DESCRIPTOR;

static_assert (sizeof (EFI_FIRMWARE_IMAGE_DESCRIPTOR) <= FW_MGMT_IMAGE_ID_NAME_OFFSET, "strings follow the descriptor");

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS) (
  IN UINTN  Completion
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_IMAGE_INFO) (
  IN     EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN OUT UINTN                             *pImageInfoSize,
  IN OUT EFI_FIRMWARE_IMAGE_DESCRIPTOR     *pImageInfo,
  OUT    UINT32                            *pDescriptorVersion,
  OUT    UINT8                             *pDescriptorCount,
  OUT    UINTN                             *pDescriptorSize,
  OUT    UINT32                            *pPackageVersion,
  OUT    CHAR16                            **ppPackageVersionName
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_IMAGE) (
  IN     EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN     UINT8                             ImageIndex,
  IN OUT VOID                              *pImage,
  IN OUT UINTN                             *pImageSize
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_SET_IMAGE) (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL               *This,
  IN  UINT8                                          ImageIndex,
  IN  const VOID                                     *pImage,
  IN  UINTN                                          ImageSize,
  IN  const VOID                                     *pVendorCode,
  IN  EFI_FIRMWARE_MANAGEMENT_UPDATE_IMAGE_PROGRESS  Progress,
  OUT CHAR16                                         **ppAbortReason
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_CHECK_IMAGE) (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN  UINT8                             ImageIndex,
  IN  const VOID                        *pImage,
  IN  UINTN                             ImageSize,
  OUT UINT32                            *pImageUpdatable
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_PACKAGE_INFO) (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  OUT UINT32                            *pPackageVersion,
  OUT CHAR16                            **ppPackageVersionName,
  OUT UINT32                            *pPackageVersionNameMaxLen,
  OUT UINT64                            *pAttributesSupported,
  OUT UINT64                            *pAttributesSetting
  );

typedef EFI_STATUS (EFIAPI *EFI_FIRMWARE_MANAGEMENT_PROTOCOL_SET_PACKAGE_INFO) (
  IN EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN const VOID                        *pImage,
  IN UINTN                             ImageSize,
  IN const VOID                        *pVendorCode,
  IN UINT32                            PackageVersion,
  IN const CHAR16                      *pPackageVersionName
  );

struct _EFI_FIRMWARE_MANAGEMENT_PROTOCOL {
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_IMAGE_INFO     GetImageInfo;
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_IMAGE          GetImage;
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_SET_IMAGE          SetImage;
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_CHECK_IMAGE        CheckImage;
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_GET_PACKAGE_INFO   GetPackageInfo;
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL_SET_PACKAGE_INFO   SetPackageInfo;
};

/// The template; an installed instance is a copy of it.
extern const EFI_FIRMWARE_MANAGEMENT_PROTOCOL  gNvmDimmFirmwareManagementProtocol;

/**
  The module whose DIMM_UEFI_DATA entry holds the instance.

  @retval NULL  This is NULL or no entry holds it.
**/
DIMM *
GetDimmOfFirmwareManagement (
  IN const EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This
  );

/**
  Describes the module's running firmware in one descriptor written into a
  buffer of FW_MGMT_IMAGE_INFO_SIZE bytes that also holds its two strings.

  @param[in,out] pImageInfoSize  The buffer's size; receives the size needed.

  @retval EFI_SUCCESS            Filled; the optional outputs are set when given.
  @retval EFI_BUFFER_TOO_SMALL   No buffer, or a smaller one: *pImageInfoSize
                                 holds FW_MGMT_IMAGE_INFO_SIZE.
  @retval EFI_INVALID_PARAMETER  This or pImageInfoSize is NULL, no buffer with
                                 a size that claims one, or no module.
  @retval EFI_OUT_OF_RESOURCES   The package version name could not be made.
**/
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
  );

/// Not supported: EFI_UNSUPPORTED.
EFI_STATUS
EFIAPI
FirmwareManagementGetImage (
  IN     EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN     UINT8                             ImageIndex,
  IN OUT VOID                              *pImage,
  IN OUT UINTN                             *pImageSize
  );

/**
  Sends an image to the module after the version rule of the firmware update
  operation; the first byte of the vendor code is the force flag.

  @param[out] ppAbortReason  Receives a new pool text when the image is refused
                             or the transfer fails; the caller releases it.

  @retval EFI_SUCCESS            The module staged the image.
  @retval EFI_INVALID_PARAMETER  This, pImage or ppAbortReason is NULL, the
                                 index is not 1, or no module.
  @retval EFI_ABORTED            Wrong size, refused by the version rule, or
                                 the transfer failed.
  @retval others                 No command status, or the version rule could
                                 not run.
**/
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
  );

/// Not supported: EFI_UNSUPPORTED.
EFI_STATUS
EFIAPI
FirmwareManagementCheckImage (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN  UINT8                             ImageIndex,
  IN  const VOID                        *pImage,
  IN  UINTN                             ImageSize,
  OUT UINT32                            *pImageUpdatable
  );

/**
  The package: no version kept, the running version's text as its name.

  @retval EFI_SUCCESS            The outputs given are set.
  @retval EFI_INVALID_PARAMETER  This is NULL, or no module for the name.
  @retval EFI_OUT_OF_RESOURCES   The name could not be made.
**/
EFI_STATUS
EFIAPI
FirmwareManagementGetPackageInfo (
  IN  EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  OUT UINT32                            *pPackageVersion,
  OUT CHAR16                            **ppPackageVersionName,
  OUT UINT32                            *pPackageVersionNameMaxLen,
  OUT UINT64                            *pAttributesSupported,
  OUT UINT64                            *pAttributesSetting
  );

/// Not supported: EFI_UNSUPPORTED.
EFI_STATUS
EFIAPI
FirmwareManagementSetPackageInfo (
  IN EFI_FIRMWARE_MANAGEMENT_PROTOCOL  *This,
  IN const VOID                        *pImage,
  IN UINTN                             ImageSize,
  IN const VOID                        *pVendorCode,
  IN UINT32                            PackageVersion,
  IN const CHAR16                      *pPackageVersionName
  );

#endif // DRIVER_FIRMWARE_MANAGEMENT_H_
