/** @file
  The configuration protocol's firmware update operation: examining an image
  file against modules or sending it to them, and the per-module version
  rule both the operation and the firmware-management instance apply.
**/

#ifndef DRIVER_FW_UPDATE_OPS_H_
#define DRIVER_FW_UPDATE_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/FwImage.h>
#include <core/Dimm.h>
#include <driver/NvmDimmConfig.h>

/// No file name was given (no text of its own).
#define NVM_ERR_FW_UPDATE_NO_FILE               60
/// The selected modules have different subsystem device ids (no text of its own).
#define NVM_ERR_FW_UPDATE_MIXED_DEVICE_IDS      315

/// Boot status register bit: a security-version downgrade is enabled.
#define BSR_SVN_DOWNGRADE_ENABLED  BIT25

/// The status byte of the long-operation answer while an operation runs.
#define LONG_OP_STATUS_RUNNING  5

/// What an image header says, for the callers that report it.
typedef struct _FW_IMAGE_INFO {
  UINT16  Build;
  UINT8   SecurityVersion;
  UINT8   Revision;
  UINT8   Product;
  UINT8   ImageType;
  UINT32  HeaderWord16;
  UINT32  HeaderWord20;
  UINT32  HeaderWord24;
} FW_IMAGE_INFO;

/**
  Slot 15. Examines an image file against the target modules, or sends it
  to every module that passes the file and version checks. Each module gets
  an object status (61 valid, 63 downgrade, a refusal code, 1 when staged,
  or the transfer's failure); the general status is 0 only when nothing was
  refused (examine) or nothing failed and at least one module was sent the
  image (update), and 67 when a downgrade was refused without Force.

  @param[in]  pThis              The protocol instance.
  @param[in]  pDimmIds           Module ids; NULL when DimmIdsCount is 0 (all).
  @param[in]  DimmIdsCount       Number of ids.
  @param[in]  pFileName          The image file.
  @param[in]  pWorkingDirectory  Not used: paths are taken as given.
  @param[in]  Examine            TRUE: check only.
  @param[in]  Force              Accept a downgrade.
  @param[in]  Recovery           Target non-functional modules too.
  @param[in]  FlashSpi           Refused: SPI flash recovery is not supported.
  @param[out] pFwImageInfo       Receives the header's version fields, or NULL.
  @param[out] pCommandStatus     The statuses.

  @retval EFI_SUCCESS            The general status is 0.
  @retval EFI_ABORTED            Any other general status.
  @retval EFI_INVALID_PARAMETER  pCommandStatus is NULL.
**/
EFI_STATUS
EFIAPI
UpdateFw (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN  UINT16                    *pDimmIds,
  IN  UINT32                    DimmIdsCount,
  IN  CONST CHAR16              *pFileName,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pWorkingDirectory OPTIONAL,
  IN  BOOLEAN                   Examine,
  IN  BOOLEAN                   Force,
  IN  BOOLEAN                   Recovery,
  IN  BOOLEAN                   FlashSpi,
  OUT FW_IMAGE_INFO             *pFwImageInfo OPTIONAL,
  OUT COMMAND_STATUS            *pCommandStatus
  );

/**
  Whether an image may replace a module's running firmware: same product,
  no lower revision (unless forced), a lower security version only when the
  module's boot status register allows it, an older build of the same
  version only when forced, an interface version this software knows, and
  the module's controller revision.

  @param[in]  pImageHeader    The image header.
  @param[in]  Force           Accept a downgrade.
  @param[in]  pDimm           The module.
  @param[out] pNvmStatus      0 when acceptable; NVM_INFO_FW_UNCHANGED for a
                              downgrade without Force; else the refusal.
  @param[in,out] pCommandStatus  Its details text receives the reason; may be NULL.

  @retval EFI_SUCCESS            Acceptable.
  @retval EFI_ABORTED            Refused (*pNvmStatus tells why), or the boot
                                 status register could not be read (status 0).
  @retval EFI_INVALID_PARAMETER  pImageHeader, pDimm or pNvmStatus is NULL.
  @retval others                 The configuration protocol could not be opened.
**/
EFI_STATUS
ValidateImageVersion (
  IN     const FW_IMAGE_HEADER  *pImageHeader,
  IN     BOOLEAN                Force,
  IN     DIMM                   *pDimm,
  OUT    NVM_STATUS             *pNvmStatus,
  IN OUT COMMAND_STATUS         *pCommandStatus OPTIONAL
  );

/**
  The smallest non-zero largest-image size over the modules, in bytes.

  @param[out] pMaxSize  Receives it; 0 when a module could not be read, or
                        none was given.

  @retval EFI_SUCCESS    *pMaxSize holds it (possibly 0 after a failure).
  @retval EFI_NOT_FOUND  Every module read reports 0.
**/
EFI_STATUS
GetMinFWImageMaxSize (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT UINT64  *pMaxSize
  );

#endif // DRIVER_FW_UPDATE_OPS_H_
