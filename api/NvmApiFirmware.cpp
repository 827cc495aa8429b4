#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/MailboxCommands.h>
#include <driver/FwUpdateOps.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/Format.h>

//
// The firmware-image-information answer.
//
#define FW_IMAGE_INFO_ACTIVE_VERSION   0
#define FW_IMAGE_INFO_MAX_SIZE         6
#define FW_IMAGE_INFO_STAGED_VERSION   16
#define FW_IMAGE_INFO_UPDATE_STATUS    22
/// The image size field counts 4 KiB units.
#define FW_IMAGE_INFO_SIZE_SHIFT       12
/// The last-update states the record passes on; any other reads 0.
#define FW_UPDATE_STATUS_LAST          3

static VOID
FormatDecodedVersion (
  OUT CHAR8        *pBuf,
  IN  UINT64       Size,
  IN  const UINT8  *pBcdVersion
  )
{
  FIRMWARE_VERSION  Version = DecodeFwVersion (pBcdVersion);

  FormatFwVersion (pBuf, Size, Version.FwProduct, Version.FwRevision, Version.FwSecurityVersion, Version.FwBuild);
}

NVM_API int
nvm_get_device_fw_image_info (
  const char          *pUid,
  NVM_DEVICE_FW_INFO  *pFwInfo
  )
{
  UINT16      DimmId;
  DIMM        *pDimm;
  UINT8       *pAnswer;
  UINT8       UpdateStatus;
  EFI_STATUS  Status;

  if (pUid == NULL || pFwInfo == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (DimmId, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL) {
    NVDIMM_ERR ("Failed to get dimm by Pid (%d)\n", DimmId);
    return NVM_RC_UNKNOWN;
  }

  pAnswer = NULL;
  Status  = FwCmdGetFirmwareImageInfo (pDimm, &pAnswer);
  if (EFI_ERROR (Status) || pAnswer == NULL) {
    NVDIMM_ERR ("FwCmdGetFirmwareImageInfo failed (%d)\n", (INT32)Status);
    ReleasePool (pAnswer);
    return NVM_RC_UNKNOWN;
  }

  FormatDecodedVersion (pFwInfo->active_fw_revision, sizeof (pFwInfo->active_fw_revision),
                        pAnswer + FW_IMAGE_INFO_ACTIVE_VERSION);
  FormatDecodedVersion (pFwInfo->staged_fw_revision, sizeof (pFwInfo->staged_fw_revision),
                        pAnswer + FW_IMAGE_INFO_STAGED_VERSION);
  pFwInfo->fw_image_max_size = (UINT32)ReadU16Unaligned (pAnswer + FW_IMAGE_INFO_MAX_SIZE) << FW_IMAGE_INFO_SIZE_SHIFT;
  UpdateStatus               = pAnswer[FW_IMAGE_INFO_UPDATE_STATUS];
  pFwInfo->fw_update_status  = (UpdateStatus >= 1 && UpdateStatus <= FW_UPDATE_STATUS_LAST) ? UpdateStatus : 0;
  ReleasePool (pAnswer);
  return NVM_RC_SUCCESS;
}

// Update and examination share the run of UpdateFw on one module; it logs
// under the export's name.
static int
RunUpdateFw (
  IN  const CHAR8    *pExport,
  IN  const char     *pUid,
  IN  const char     *pPath,
  IN  BOOLEAN        Examine,
  IN  BOOLEAN        Force,
  OUT FW_IMAGE_INFO  *pImageInfo OPTIONAL
  )
{
  UINT16          DimmId;
  UINT32          Lookup;
  CHAR16          Path[NVM_API_MAX_PATH_LENGTH];
  COMMAND_STATUS  *pCommandStatus;
  EFI_STATUS      Status;

  Lookup = get_dimm_id (pUid, &DimmId, NULL);
  if (Lookup != NVM_RC_SUCCESS) {
    NVM_API_ERR (pExport, "Failed to get dimm ID %d\n", (INT32)Lookup);
    return (int)Lookup;
  }

  Status = EFI_INVALID_PARAMETER;
  if (pPath != NULL) {
    Status = AsciiStrToUnicodeStrS (pPath, Path, ARRAY_SIZE (Path));
  }
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to convert path (%s) to Unicode. Return code %d", pPath == NULL ? "" : pPath,
                 (INT32)Status);
    return NVM_RC_UNKNOWN;
  }

  pCommandStatus = NULL;
  if (EFI_ERROR (InitializeCommandStatus (&pCommandStatus))) {
    return NVM_RC_UNKNOWN;
  }
  Status = gNvmDimmConfigProtocol.UpdateFw (&gNvmDimmConfigProtocol, &DimmId, 1, Path, NULL, Examine, Force, FALSE,
                                            FALSE, pImageInfo, pCommandStatus);
  FreeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to update the FW, file %s. Return code %d", pPath, (INT32)Status);
    return NVM_RC_FILE_OPERATION_FAILED;
  }
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_update_device_fw (
  const char  *pUid,
  const char  *pPath,
  uint64_t    PathLength,
  uint8_t     Force
  )
{
  if (PathLength > NVM_API_MAX_PATH_LENGTH) {
    return NVM_RC_UNKNOWN;
  }
  NVM_API_INIT_OR_RETURN ();
  return RunUpdateFw (__func__, pUid, pPath, FALSE, Force != 0, NULL);
}

NVM_API int
nvm_examine_device_fw (
  const char  *pUid,
  const char  *pPath,
  uint64_t    PathLength,
  char        *pVersion,
  uint64_t    VersionLength
  )
{
  FW_IMAGE_INFO  ImageInfo;
  int            Result;

  if (PathLength > NVM_API_MAX_PATH_LENGTH || pVersion == NULL) {
    return NVM_RC_UNKNOWN;
  }
  NVM_API_INIT_OR_RETURN ();

  ZeroBytes (&ImageInfo, sizeof (ImageInfo));
  Result = RunUpdateFw (__func__, pUid, pPath, TRUE, FALSE, &ImageInfo);
  if (Result == NVM_RC_SUCCESS && VersionLength > NVM_VERSION_TEXT_SIZE) {
    AsciiSFormat (pVersion, NVM_VERSION_TEXT_SIZE, "%d.%d.%d.%d", ImageInfo.Product, ImageInfo.Revision,
                  ImageInfo.SecurityVersion, ImageInfo.Build);
  }
  return Result;
}
