/** @file
  Firmware update operation of the configuration protocol.
**/

#include <driver/FwUpdateOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <common/NvmRecords.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <core/FwUpdate.h>
#include <core/MailboxCommands.h>
#include <driver/DimmInfo.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

//
// Long operations that keep a module from taking an image.
//
#define LONG_OP_ARS_OPCODE          0x05
#define LONG_OP_ARS_SUBOPCODE       0x04
#define LONG_OP_FW_UPDATE_OPCODE    0x09
#define LONG_OP_FW_UPDATE_SUBOPCODE 0x00
#define LONG_OP_OVERWRITE_OPCODE    0x03
#define LONG_OP_OVERWRITE_SUBOPCODE 0x01

static VOID
AppendVersionDetails (
  IN OUT COMMAND_STATUS  *pCommandStatus OPTIONAL,
  IN     const CHAR16    *pReason
  )
{
  if (pCommandStatus != NULL && pReason != NULL) {
    CatSPrintNCopy (pCommandStatus->StatusDetails, STATUS_DETAILS_LENGTH, u"%ls", pReason);
  }
}

// Two BCD digits; a nibble above 9 makes the byte unreadable (0xFF).
static UINT8
BcdByteToValue (
  IN UINT8  Bcd
  )
{
  // Both nibbles are tested before the arithmetic: 0x27 gives 2 * 10 + 7 = 27, while 0x1A has a
  // low nibble of 10 and gives 0xFF, a value no valid byte can reach because two digits end at 99.
  if ((Bcd & 0x0F) > 9 || (Bcd >> 4) > 9) {
    return 0xFF;
  }
  return (UINT8)((Bcd >> 4) * 10 + (Bcd & 0x0F));
}

// The checks run in a fixed order and the first one that refuses decides the status: product,
// revision, security version, build, interface version, controller revision. Force skips the
// revision and build tests and the last step of the security test, while the product, interface
// and controller tests ignore it. UpdateFw calls this once per target and turns the answer into
// that module's status.
EFI_STATUS
ValidateImageVersion (
  IN     const FW_IMAGE_HEADER  *pImageHeader,
  IN     BOOLEAN                Force,
  IN     DIMM                   *pDimm,
  OUT    NVM_STATUS             *pNvmStatus,
  IN OUT COMMAND_STATUS         *pCommandStatus OPTIONAL
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pThis;
  EFI_STATUS               ReturnCode;
  UINT64                   Bsr;
  UINT8                    FisMajor;
  UINT8                    FisMinor;
  CHAR16                   *pImageRid;
  CHAR16                   *pDimmRid;

  if (pImageHeader == NULL || pDimm == NULL || pNvmStatus == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  *pNvmStatus = NVM_SUCCESS;
  pThis       = NULL;
  // The protocol is needed only for the register read further down, but it is opened before any
  // comparison, so a failure here ends the call with the opener's own code and *pNvmStatus still
  // at NVM_SUCCESS. UpdateFw turns that pair into NVM_ERR_COMMAND_FAILED.
  ReturnCode  = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pThis, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("OpenNvmDimmProtocol(gNvmDimmConfigProtocolGuid, (VOID **)&pThis, NULL)", ReturnCode);
    return ReturnCode;
  }

  if (pDimm->FwVer.FwProduct == 0) {
    *pNvmStatus = NVM_ERR_TIMEOUT;
    return EFI_ABORTED;
  }

  if (pImageHeader->ImageProduct != pDimm->FwVer.FwProduct) {
    *pNvmStatus = NVM_ERR_INCORRECT_FW_VERSION;
    AppendVersionDetails (pCommandStatus, u"Details: Product number mismatch");
    return EFI_ABORTED;
  }

  // An equal or higher revision goes on to the security and build tests, and with Force a lower
  // one does too.
  if (!Force && pImageHeader->ImageRevision < pDimm->FwVer.FwRevision) {
    *pNvmStatus = NVM_ERR_INCORRECT_FW_VERSION;
    AppendVersionDetails (pCommandStatus, u"Details: Revision number mismatch");
    return EFI_ABORTED;
  }

  // Force alone cannot lower the security version. For an image at 3 and a module at 5, a clear
  // BSR_SVN_DOWNGRADE_ENABLED bit refuses the image even with Force; with the bit set, the image
  // is reported as a downgrade without Force and goes on to the remaining tests with it.
  if (pImageHeader->ImageSecurityVersion < pDimm->FwVer.FwSecurityVersion) {
    Bsr = 0;
    // The slot is tested before it is called, and both a missing function and a failed read refuse
    // the image. *pNvmStatus stays at NVM_SUCCESS then, so a caller must look at the return code
    // and not at the status alone.
    if (pThis->GetBSRAndBootStatusBitMask == NULL ||
        EFI_ERROR (pThis->GetBSRAndBootStatusBitMask (pThis, pDimm->DimmID, &Bsr, NULL)))
    {
      NVDIMM_DBG ("Could not get the DIMM BSR register, can't check if it is safe to send the command.");
      return EFI_ABORTED;
    }
    if ((Bsr & BSR_SVN_DOWNGRADE_ENABLED) == 0) {
      *pNvmStatus = NVM_ERR_INCORRECT_FW_VERSION;
      AppendVersionDetails (pCommandStatus, u"Details: SVNDE is not enabled");
      return EFI_ABORTED;
    }
    if (!Force) {
      *pNvmStatus = NVM_INFO_FW_UNCHANGED;
      return EFI_ABORTED;
    }
  }

  // Builds are compared only between equal revisions and equal security versions. With both equal,
  // build 100 against a running 120 is a downgrade, while an equal build passes this test, so the
  // same image can be sent again. Under a higher revision the build number does not matter.
  if (!Force && pImageHeader->ImageRevision == pDimm->FwVer.FwRevision &&
      pImageHeader->ImageSecurityVersion == pDimm->FwVer.FwSecurityVersion &&
      pImageHeader->ImageBuild < pDimm->FwVer.FwBuild)
  {
    *pNvmStatus = NVM_INFO_FW_UNCHANGED;
    return EFI_ABORTED;
  }

  // An unreadable BCD byte reads as 0xFF and so as too new.
  FisMajor = BcdByteToValue (pImageHeader->ImageFisMajor);
  FisMinor = BcdByteToValue (pImageHeader->ImageFisMinor);
  // Versions from 1.2 up to the end of major 3 pass: 1.1 is refused, 2.0 is accepted because the
  // minor number counts only under major 1, and 4.0 is refused.
  if (FisMajor == 0 || (FisMajor == 1 && FisMinor < 2) || FisMajor > 3) {
    *pNvmStatus = NVM_ERR_FW_NOT_COMPATIBLE_WITH_SOFTWARE;
    return EFI_ABORTED;
  }

  if (pImageHeader->ImageControllerRid != pDimm->ControllerRevisionId) {
    *pNvmStatus = NVM_ERR_IMAGE_NOT_COMPATIBLE_WITH_DIMM;
    pImageRid   = ControllerRidToStr (pImageHeader->ImageControllerRid, pImageHeader->ImageSubsystemDeviceId);
    pDimmRid    = ControllerRidToStr (pDimm->ControllerRevisionId, pDimm->SubsystemDeviceId);
    if (pCommandStatus != NULL && pImageRid != NULL && pDimmRid != NULL) {
      CatSPrintNCopy (pCommandStatus->StatusDetails, STATUS_DETAILS_LENGTH, u"Details: Can't use %lson %ls", pImageRid,
                      pDimmRid);
    }
    ReleasePool (pImageRid);
    ReleasePool (pDimmRid);
    return EFI_ABORTED;
  }

  return EFI_SUCCESS;
}

// Finds the minimum in one pass, with 0 in MinSize standing for no size found yet. Modules
// reporting 8, 0 and 6 give 8, then skip the 0, then give 6. A module's 0 means that it states no
// limit, so it must not win as the smallest.
EFI_STATUS
GetMinFWImageMaxSize (
  IN  DIMM    **ppDimms,
  IN  UINT32  DimmsNum,
  OUT UINT64  *pMaxSize
  )
{
  DIMM_INFO   *pDimmInfo;
  EFI_STATUS  ReturnCode;
  UINT64      MinSize;
  UINT32      Index;

  if (pMaxSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pMaxSize = 0;
  if (ppDimms == NULL || DimmsNum == 0) {
    NVDIMM_DBG ("Invalid DIMMs number passed");
    return EFI_SUCCESS;
  }

  pDimmInfo = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO));
  if (pDimmInfo == NULL) {
    NVDIMM_ERR ("Out of memory");
    return EFI_SUCCESS;
  }

  MinSize = 0;
  for (Index = 0; Index < DimmsNum; Index++) {
    // A module that cannot answer must not inherit the previous module's size.
    ZeroBytes (pDimmInfo, sizeof (DIMM_INFO));
    ReturnCode = GetDimmInfo (ppDimms[Index], DIMM_INFO_CATEGORY_FW_IMAGE_INFO, pDimmInfo);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("GetDimmInfo(ppDimms[Index], DIMM_INFO_CATEGORY_FW_IMAGE_INFO, pDimmInfo)", ReturnCode);
      ReleasePool (pDimmInfo);
      // The minimum found so far is dropped and *pMaxSize stays 0. In UpdateFw a limit of 0 makes
      // the size test of ReadImageForSending refuse every file, so nothing is sent when a module's
      // limit could not be read.
      return EFI_SUCCESS;
    }
    if (pDimmInfo->FWImageMaxSize != 0 && (MinSize == 0 || pDimmInfo->FWImageMaxSize < MinSize)) {
      MinSize = pDimmInfo->FWImageMaxSize;
    }
  }
  ReleasePool (pDimmInfo);

  if (MinSize == 0) {
    NVDIMM_DBG ("GetMinFWImageMaxSize failed, maximum allowed firmware image size was not specified");
    return EFI_NOT_FOUND;
  }
  *pMaxSize = MinSize;
  return EFI_SUCCESS;
}

static VOID
SetStatusForAll (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     NVM_STATUS      Status
  )
{
  UINT32  Index;

  for (Index = 0; Index < DimmsNum; Index++) {
    SetDimmObjStatusWithErase (pCommandStatus, ppDimms[Index], Status, TRUE);
  }
}

// Why a transfer failed: a long operation the module is running, else the
// transfer's own status.
static NVM_STATUS
UpdateFailureStatus (
  IN DIMM        *pDimm,
  IN NVM_STATUS  TransferStatus
  )
{
  PT_OUTPUT_PAYLOAD_LONG_OP_STATUS  LongOp;
  UINT8                             FisStatus;

  ZeroBytes (&LongOp, sizeof (LongOp));
  FisStatus = 0;
  if (!EFI_ERROR (FwCmdGetLongOperationStatus (pDimm, &FisStatus, (UINT8 *)&LongOp)) &&
      LongOp.StatusCode == LONG_OP_STATUS_RUNNING)
  {
    if (LongOp.CmdOpcode == LONG_OP_ARS_OPCODE && LongOp.CmdSubOpcode == LONG_OP_ARS_SUBOPCODE) {
      return NVM_ERR_ARS_IN_PROGRESS;
    }
    if (LongOp.CmdOpcode == LONG_OP_FW_UPDATE_OPCODE && LongOp.CmdSubOpcode == LONG_OP_FW_UPDATE_SUBOPCODE) {
      return NVM_ERR_FW_UPDATE_IN_PROGRESS;
    }
    if (LongOp.CmdOpcode == LONG_OP_OVERWRITE_OPCODE && LongOp.CmdSubOpcode == LONG_OP_OVERWRITE_SUBOPCODE) {
      return NVM_ERR_OVERWRITE_IN_PROGRESS;
    }
    return NVM_ERR_UNKNOWN_LONG_OP_IN_PROGRESS;
  }
  // A transfer may fail without leaving a status; NVM_ERR_COMMAND_FAILED then keeps the failed
  // module from being reported as NVM_SUCCESS.
  return TransferStatus != NVM_SUCCESS ? TransferStatus : NVM_ERR_COMMAND_FAILED;
}

/**
  Reads the whole image for sending. The file is read again after the header
  check, so what was read must itself pass that check with the same limit and
  carry the header the version checks saw: a file that changed in between
  is not sent.
**/
static EFI_STATUS
ReadImageForSending (
  IN     const CHAR16           *pFileName,
  IN     const FW_IMAGE_HEADER  *pCheckedHeader,
  IN     UINT64                 MaxSize,
  IN     BOOLEAN                Examine,
  OUT    EFI_FILE_HANDLE        *pFileHandle,
  OUT    UINT8                  **ppImage,
  OUT    UINT64                 *pImageSize,
  IN OUT COMMAND_STATUS         *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      FileSize;
  UINTN       ReadSize;
  NVM_STATUS  UnreadableStatus;

  // The same defect in the file is a finding when examining and an error when updating, hence two
  // codes for it.
  UnreadableStatus = Examine ? NVM_INFO_IMAGE_INVALID : NVM_ERR_IMAGE_FILE_NOT_VALID;
  // On success the open handle belongs to the caller from here on, and so does the buffer once it
  // is allocated. The failing returns below release neither; UpdateFw does that at Finish.
  ReturnCode       = OpenFile (pFileName, pFileHandle, NULL, FALSE);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to open the file");
    *pFileHandle = NULL;
    SetCmdStatus (pCommandStatus, NVM_ERR_UNKNOWN);
    return ReturnCode;
  }

  FileSize   = 0;
  ReturnCode = GetFileSize (*pFileHandle, &FileSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed get the file size");
    SetCmdStatus (pCommandStatus, NVM_ERR_UNKNOWN);
    return ReturnCode;
  }

  // The size is checked before anything is allocated for it.
  if (FileSize < sizeof (FW_IMAGE_HEADER) || FileSize > MaxSize || FileSize > UPDATE_FIRMWARE_MAX_IMAGE_SIZE) {
    NVDIMM_DBG ("The file size %llu changed after its check", FileSize);
    SetCmdStatus (pCommandStatus, UnreadableStatus);
    return EFI_BAD_BUFFER_SIZE;
  }

  *ppImage = (UINT8 *)AllocateZeroPool ((UINTN)FileSize);
  if (*ppImage == NULL) {
    NVDIMM_DBG ("Out of memory");
    SetCmdStatus (pCommandStatus, NVM_ERR_UNKNOWN);
    return EFI_OUT_OF_RESOURCES;
  }

  ReadSize   = (UINTN)FileSize;
  // Read takes the wanted length in ReadSize and returns the length it got there, so a short read
  // shows only in the comparison with FileSize, not in the return code.
  ReturnCode = (*pFileHandle)->Read (*pFileHandle, &ReadSize, *ppImage);
  if (EFI_ERROR (ReturnCode) || ReadSize != FileSize) {
    NVDIMM_DBG ("Read %llu of %llu bytes of the file", (UINT64)ReadSize, FileSize);
    SetCmdStatus (pCommandStatus, UnreadableStatus);
    return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_END_OF_FILE;
  }

  // Both tests are needed: ValidateImage judges the image just read, while the byte comparison
  // ties it to the header that ValidateImageVersion is given. A different but well-formed image
  // could pass the first test alone.
  if (!ValidateImage ((const FW_IMAGE_HEADER *)*ppImage, FileSize, MaxSize, pCommandStatus) ||
      CompareBytes (*ppImage, pCheckedHeader, sizeof (FW_IMAGE_HEADER)) != 0)
  {
    NVDIMM_DBG ("The file changed after its check");
    SetCmdStatus (pCommandStatus, UnreadableStatus);
    return EFI_VOLUME_CORRUPTED;
  }

  *pImageSize = FileSize;
  return EFI_SUCCESS;
}

static VOID
FillFwImageInfo (
  IN  const FW_IMAGE_HEADER  *pHeader,
  OUT FW_IMAGE_INFO          *pFwImageInfo
  )
{
  pFwImageInfo->Build           = pHeader->ImageBuild;
  pFwImageInfo->SecurityVersion = pHeader->ImageSecurityVersion;
  pFwImageInfo->Revision        = pHeader->ImageRevision;
  pFwImageInfo->Product         = pHeader->ImageProduct;
  pFwImageInfo->ImageType       = pHeader->ImageType;
  pFwImageInfo->HeaderWord16    = pHeader->ModuleVendor;
  pFwImageInfo->HeaderWord20    = pHeader->HeaderWord20;
  pFwImageInfo->HeaderWord24    = pHeader->HeaderWord24;
}

// Runs in three stages: checks on the whole request, where a failure jumps to Finish; a version
// check per module that records its result in pMayUpdate; and, unless Examine is set, the transfer
// to the marked modules. The general status decides the return value at the end, so each path must
// leave the right one behind.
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
  )
{
  DIMM             *pDimms[MAX_DIMMS];
  UINT32           DimmsNum;
  UINT32           Index;
  UINT32           Requirements;
  EFI_STATUS       ReturnCode;
  EFI_FILE_HANDLE  FileHandle;
  FW_IMAGE_HEADER  *pHeader;
  UINT8            *pImage;
  UINT64           ImageSize;
  UINT64           MaxSize;
  UINT8            *pMayUpdate;
  NVM_STATUS       NvmStatus;
  NVM_STATUS       Code;
  UINT32           Refusals;
  UINT32           Downgrades;
  UINT32           FailedUpdates;
  UINT32           Sent;
  BOOLEAN          AnyMarked;

  // Working directories come as device paths, which this system cannot turn
  // into a path; both front ends pass none.
  (VOID)pWorkingDirectory;
  if (pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("BlockMixedSku(pCommandStatus)", ReturnCode);
    return EFI_ABORTED;
  }

  // These values are set before the first jump to Finish, since the cleanup there reads the handle
  // and the three pointers.
  FileHandle    = NULL;
  pHeader       = NULL;
  pImage        = NULL;
  pMayUpdate    = NULL;
  ImageSize     = 0;
  Refusals      = 0;
  Downgrades    = 0;
  FailedUpdates = 0;
  Sent          = 0;
  DimmsNum      = 0;

  if (pThis == NULL || (pDimmIds == NULL && DimmIdsCount != 0)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    goto Finish;
  }

  SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);

  if (pFileName == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_FW_UPDATE_NO_FILE);
    goto Finish;
  }
  if (FlashSpi) {
    SetCmdStatus (pCommandStatus, NVM_ERR_SPI_RECOVERY_NOT_SUPPORTED);
    goto Finish;
  }

  Requirements = REQUIRE_KOLVMS_MANAGEABLE;
  if (Recovery) {
    Requirements |= REQUIRE_KOLVMS_NON_FUNCTIONAL;
  }
  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, Requirements, pDimms, &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode) || DimmsNum == 0) {
    NVDIMM_ERR ("Failed to verify the target dimms");
    SetCmdStatus (pCommandStatus, NVM_ERR_DIMM_NOT_FOUND);
    goto Finish;
  }

  // Opened and closed at once, just to report a file that cannot be opened as
  // NVM_ERR_FILE_NOT_FOUND before the modules are asked for their size limits.
  ReturnCode = OpenFile (pFileName, &FileHandle, NULL, FALSE);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("OpenFile returned: 0x%x.", ReturnCode);
    FileHandle = NULL;
    SetCmdStatus (pCommandStatus, NVM_ERR_FILE_NOT_FOUND);
    goto Finish;
  }
  FileHandle->Close (FileHandle);
  // Cleared so that Finish does not close the same handle twice.
  FileHandle = NULL;

  // DimmsNum is at least 1 here, so element 0 exists and serves as the reference for the rest.
  // With all ids equal, its id can stand for every module in the header check.
  for (Index = 1; Index < DimmsNum; Index++) {
    if (pDimms[Index]->SubsystemDeviceId != pDimms[0]->SubsystemDeviceId) {
      NVDIMM_DBG ("Dimms with different subsystem device ids are not allowed.");
      SetCmdStatus (pCommandStatus, NVM_ERR_FW_UPDATE_MIXED_DEVICE_IDS);
      goto Finish;
    }
  }

  MaxSize = 0;
  if (GetMinFWImageMaxSize (pDimms, DimmsNum, &MaxSize) == EFI_NOT_FOUND) {
    goto Finish;
  }
  // A module's word may name more than one transfer can carry.
  if (MaxSize > UPDATE_FIRMWARE_MAX_IMAGE_SIZE) {
    MaxSize = UPDATE_FIRMWARE_MAX_IMAGE_SIZE;
  }

  if (!LoadFileAndCheckHeader (pFileName, NULL, FALSE, pDimms[0]->SubsystemDeviceId, MaxSize, &pHeader,
                               pCommandStatus))
  {
    SetStatusForAll (pCommandStatus, pDimms, DimmsNum, NVM_ERR_IMAGE_FILE_NOT_VALID);
    NVDIMM_DBG ("LoadFileAndCheckHeader Failed");
    goto Finish;
  }

  // Filled before the version checks, so the caller gets the header's fields even when every
  // module refuses the image.
  if (pFwImageInfo != NULL) {
    FillFwImageInfo (pHeader, pFwImageInfo);
  }

  if (EFI_ERROR (ReadImageForSending (pFileName, pHeader, MaxSize, Examine, &FileHandle, &pImage, &ImageSize,
                                      pCommandStatus)))
  {
    goto Finish;
  }

  pMayUpdate = (UINT8 *)AllocateZeroPool (DimmsNum);
  if (pMayUpdate == NULL) {
    NVDIMM_DBG ("Out of memory");
    SetCmdStatus (pCommandStatus, NVM_ERR_NO_MEMORY);
    goto Finish;
  }

  AnyMarked = FALSE;
  for (Index = 0; Index < DimmsNum; Index++) {
    pMayUpdate[Index] = 0;
    NvmStatus         = NVM_SUCCESS;
    ReturnCode        = ValidateImageVersion (pHeader, Force, pDimms[Index], &NvmStatus, pCommandStatus);
    if (!EFI_ERROR (ReturnCode)) {
      pMayUpdate[Index] = 1;
      AnyMarked         = TRUE;
      SetDimmObjStatusWithErase (pCommandStatus, pDimms[Index], NVM_SUCCESS_IMAGE_EXAMINE_OK, TRUE);
      continue;
    }
    // ValidateImageVersion can fail with its status still at NVM_SUCCESS, for instance when the
    // register cannot be read. That must not look like acceptance, so a general failure takes its
    // place.
    Code = NvmStatus != NVM_SUCCESS ? NvmStatus : NVM_ERR_COMMAND_FAILED;
    SetCmdStatus (pCommandStatus, Code);
    Refusals++;
    if (ReturnCode == EFI_ABORTED) {
      // The module gets NVM_INFO_IMAGE_DOWNGRADE, and the count makes CheckDowngrade set
      // NVM_INFO_FW_UNCHANGED as the general status once the loops are over.
      if (Code == NVM_INFO_FW_UNCHANGED) {
        Downgrades++;
        SetDimmObjStatusWithErase (pCommandStatus, pDimms[Index], NVM_INFO_IMAGE_DOWNGRADE, TRUE);
      } else {
        SetDimmObjStatusWithErase (pCommandStatus, pDimms[Index], Code, TRUE);
      }
    }
  }

  if (Examine) {
    if (Refusals == 0) {
      SetCmdStatus (pCommandStatus, NVM_SUCCESS);
    }
    goto CheckDowngrade;
  }

  if (!AnyMarked && pCommandStatus->GeneralStatus == NVM_ERR_COMMAND_NOT_RUN) {
    NVDIMM_DBG ("Found no DIMMs to update - either none were passed or none passed the verification checks");
    SetCmdStatus (pCommandStatus, NVM_ERR_DIMM_NOT_FOUND);
    goto CheckDowngrade;
  }

  for (Index = 0; Index < DimmsNum; Index++) {
    if (pMayUpdate[Index] == 0) {
      NVDIMM_DBG ("Skipping dimm %d. It is marked as not being currently capable of this update",
                  pDimms[Index]->DeviceHandle);
      continue;
    }
    NvmStatus  = NVM_SUCCESS;
    // A failure does not end the loop: the remaining marked modules still get the image, and the
    // failed one is counted so that the block after the loop does not set success.
    ReturnCode = FwCmdUpdateFw (pDimms[Index], pImage, ImageSize, &NvmStatus, pCommandStatus);
    if (!EFI_ERROR (ReturnCode)) {
      Sent++;
      SetDimmObjStatusWithErase (pCommandStatus, pDimms[Index], NvmStatus, TRUE);
      continue;
    }
    FailedUpdates++;
    Code = UpdateFailureStatus (pDimms[Index], NvmStatus);
    SetCmdStatus (pCommandStatus, Code);
    SetDimmObjStatusWithErase (pCommandStatus, pDimms[Index], Code, TRUE);
  }

  // A refusal on every module sent nothing and stays the answer.
  if (FailedUpdates == 0 && Sent > 0) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  }

CheckDowngrade:
  if (Downgrades > 0 && !Force) {
    SetCmdStatus (pCommandStatus, NVM_INFO_FW_UNCHANGED);
  }

Finish:
  if (FileHandle != NULL) {
    FileHandle->Close (FileHandle);
  }
  ReleasePool (pHeader);
  ReleasePool (pImage);
  ReleasePool (pMayUpdate);
  return pCommandStatus->GeneralStatus == NVM_SUCCESS ? EFI_SUCCESS : EFI_ABORTED;
}
