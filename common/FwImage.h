/** @file
  Firmware image files: the checks an image passes before it is sent to a
  module (size limits by module generation, the header's vendor and module
  type), the recovery image for a module's SPI flash, and the version texts
  of the show commands.
**/

#ifndef COMMON_FW_IMAGE_H_
#define COMMON_FW_IMAGE_H_

#include <Base.h>
#include <common/CommandStatus.h>

/// Every image file holds at least its header.
#define FW_IMAGE_HEADER_SIZE       128
/// A normal image's size is a multiple of this.
#define FW_IMAGE_SIZE_ALIGNMENT    64

/// A recovery image larger than the module's maximum image size starts with
/// a prefix whose u32 at byte 8 is the file offset of its header.
#define FW_RECOVERY_PREFIX_SIZE           80
#define FW_RECOVERY_PREFIX_HEADER_OFFSET  8

/// Largest recovery images of the first and second module generations; the
/// third has no limit.
#define FW_RECOVERY_MAX_SIZE_GEN1  SIZE_1MB
#define FW_RECOVERY_MAX_SIZE_GEN2  (2 * SIZE_1MB)
/// The one size a second-generation recovery image may have.
#define FW_RECOVERY_SIZE_GEN2      (2 * SIZE_1MB)

/// Characters of the buffers the version texts are written into.
#define FW_API_VERSION_STR_LEN  20
#define FW_VERSION_STR_LEN      19

#pragma pack(push, 1)

/// The first 128 bytes of an image; little-endian. Unnamed bytes are not read.
typedef struct {
  /// FW_IMAGE_MODULE_TYPE for module firmware.
  UINT32  ModuleType;
  UINT8   Reserved4[12];
  /// IMAGE_VENDOR_ID in the 32-bit field.
  UINT32  ModuleVendor;
  UINT32  HeaderWord20;
  UINT32  HeaderWord24;
  UINT8   Reserved28[12];
  UINT8   ImageType;
  UINT16  ImageBuild;
  UINT8   ImageSecurityVersion;
  UINT8   ImageRevision;
  UINT8   ImageProduct;
  UINT8   Reserved46[12];
  /// Interface version of the image, two BCD digits each.
  UINT8   ImageFisMinor;
  UINT8   ImageFisMajor;
  UINT8   Reserved60[7];
  UINT16  ImageSubsystemDeviceId;
  UINT16  ImageControllerRid;
  UINT8   Reserved71[57];
} FW_IMAGE_HEADER;

#pragma pack(pop)

static_assert (sizeof (FW_IMAGE_HEADER) == FW_IMAGE_HEADER_SIZE, "the image header is 128 bytes");
static_assert (OFFSET_OF (FW_IMAGE_HEADER, ModuleVendor) == 16, "vendor at byte 16");
static_assert (OFFSET_OF (FW_IMAGE_HEADER, ImageType) == 40, "image type at byte 40");
static_assert (OFFSET_OF (FW_IMAGE_HEADER, ImageProduct) == 45, "product at byte 45");
static_assert (OFFSET_OF (FW_IMAGE_HEADER, ImageFisMinor) == 58, "interface version at byte 58");
static_assert (OFFSET_OF (FW_IMAGE_HEADER, ImageSubsystemDeviceId) == 67, "device id at byte 67");

/**
  Checks an image file: its size against the limits of the module
  generation, then its header. A refusal appends its reason ("Details: ...")
  to the command status's details text.

  @param[in]  pFilePath          The image file.
  @param[in]  pWorkingDirectory  Directory a relative path is taken from, or NULL.
  @param[in]  Recovery           TRUE for a recovery image of the SPI flash.
  @param[in]  SubsystemDeviceId  The module generation.
  @param[in]  MaxFwImageSize     The module's largest normal image in bytes.
  @param[out] ppImageHeader      Receives the header once the size checks pass;
                                 the caller releases it, also when a later
                                 check fails.
  @param[in,out] pCommandStatus  Receives the reason of a refusal.

  @retval TRUE   The file passes every check.
  @retval FALSE  A NULL argument, or the file is refused.
**/
BOOLEAN
LoadFileAndCheckHeader (
  IN     const CHAR16     *pFilePath,
  IN     const CHAR16     *pWorkingDirectory OPTIONAL,
  IN     BOOLEAN          Recovery,
  IN     UINT16           SubsystemDeviceId,
  IN     UINT64           MaxFwImageSize,
  OUT    FW_IMAGE_HEADER  **ppImageHeader,
  IN OUT COMMAND_STATUS   *pCommandStatus
  );

/**
  Checks a normal image: its size (128 bytes up to the maximum, a multiple
  of 64), its vendor and its module type. A refusal appends its reason to
  the command status's details text.

  @retval TRUE   The image passes.
  @retval FALSE  A NULL argument, or the image is refused.
**/
BOOLEAN
ValidateImage (
  IN     const FW_IMAGE_HEADER  *pImage,
  IN     UINT64                 ImageSize,
  IN     UINT64                 MaxFwImageSize,
  IN OUT COMMAND_STATUS         *pCommandStatus
  );

/**
  Checks a recovery image for a module's SPI flash. An image that passes
  as a normal image is refused; only second-generation modules take
  recovery images, of exactly FW_RECOVERY_SIZE_GEN2 bytes with the right
  vendor and module type. Reasons go to the debug log.

  @retval TRUE   The image passes.
  @retval FALSE  A NULL header, or the image is refused.
**/
BOOLEAN
ValidateRecoverySpiImage (
  IN const FW_IMAGE_HEADER  *pImage,
  IN UINT64                 ImageSize,
  IN UINT64                 MaxFwImageSize,
  IN UINT16                 SubsystemDeviceId
  );

/**
  The firmware interface version as "MM.mm", or "N/A" when both are 0.

  @param[out] pFwApiVersionStr  FW_API_VERSION_STR_LEN characters; NULL is ignored.
**/
VOID
FormatFwApiVersionStr (
  OUT CHAR16  *pFwApiVersionStr,
  IN  UINT8   Major,
  IN  UINT8   Minor
  );

/**
  The firmware version as "PP.RR.SS.BBBB", or "N/A" when all four are 0.

  @param[out] pFwVersionStr  FW_VERSION_STR_LEN characters; NULL is ignored.
**/
VOID
FormatFwVersionStr (
  OUT CHAR16  *pFwVersionStr,
  IN  UINT8   Product,
  IN  UINT8   Revision,
  IN  UINT8   SecurityVersion,
  IN  UINT16  Build
  );

#endif // COMMON_FW_IMAGE_H_
