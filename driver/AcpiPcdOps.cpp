/** @file
  ACPI table access and platform configuration data operations of the
  configuration protocol.
**/

#include <driver/AcpiPcdOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrRecords.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/LabelStorage.h>
#include <core/PlatformTables.h>
#include <core/SecurityState.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

// Serves the configuration protocol's table and configuration data calls. The NFIT and PCAT
// getters lend pointers into the driver's shared parsed tables, while the PMTT getter hands over a
// buffer that the caller releases. GetPcd and ModifyPcdConfig both start with VerifyTargetDimms
// and stop if it has already set a general status; they then walk the chosen modules, the first
// building an array of copies, the second changing the modules themselves. The array from GetPcd
// goes back through FreeDimmPcdInfoArray, which must get the right count because it releases what
// each entry owns before the array.
VOID
FreeDimmPcdInfoArray (
  IN DIMM_PCD_INFO  *pDimmPcdInfo OPTIONAL,
  IN UINT32         Count
  )
{
  UINT32  Index;

  if (pDimmPcdInfo == NULL) {
    return;
  }
  for (Index = 0; Index < Count; Index++) {
    // The entry's buffers go first, because their addresses are reachable only through the array
    // that is released last. Either pointer may still be NULL, for example when PcdTarget selected
    // only the other part.
    ReleasePool (pDimmPcdInfo[Index].pConfigData);
    pDimmPcdInfo[Index].pConfigData = NULL;
    FreeLabelStorageData (&pDimmPcdInfo[Index].pLsa);
  }
  ReleasePool (pDimmPcdInfo);
}

/// The module core's parsed tables while the binding runs, else NULL.
static PLATFORM_TABLES *
DriverTables (
  VOID
  )
{
  // Folding the missing driver data into a NULL result lets the NFIT and PCAT getters cover both
  // cases with one test of the returned pointer.
  return (gNvmDimmData == NULL) ? NULL : gNvmDimmData->pPlatformTables;
}

// The pointer handed out is the driver's own table, not a copy, so the caller must not release it.
// The output is written only on success.
EFI_STATUS
EFIAPI
GetAcpiNFit (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_NFIT              **ppNFit
  )
{
  PLATFORM_TABLES  *pTables;

  (VOID)pThis;
  if (ppNFit == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pTables = DriverTables ();
  if (pTables == NULL || pTables->pParsedNfit == NULL) {
    NVDIMM_ERR ("NFIT does not exist");
    return EFI_NOT_FOUND;
  }
  *ppNFit = pTables->pParsedNfit;
  return EFI_SUCCESS;
}

// Works like GetAcpiNFit on the same shared tables, but logs a missing table at debug level
// instead of as an error.
EFI_STATUS
EFIAPI
GetAcpiPcat (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_PCAT              **ppPcat
  )
{
  PLATFORM_TABLES  *pTables;

  (VOID)pThis;
  if (ppPcat == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pTables = DriverTables ();
  if (pTables == NULL || pTables->pParsedPcat == NULL) {
    NVDIMM_DBG ("PCAT does not exist");
    return EFI_NOT_FOUND;
  }
  *ppPcat = pTables->pParsedPcat;
  return EFI_SUCCESS;
}

// Unlike the NFIT and PCAT getters, this one fetches the raw table on each call and passes the
// buffer's ownership to the caller. The buffer is checked before it is handed out, and a rejected
// one is released here.
EFI_STATUS
EFIAPI
GetAcpiPMTT (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT ACPI_TABLE_HEADER        **ppPMTT
  )
{
  EFI_STATUS  ReturnCode;
  VOID        *pTable;
  UINT32      Size;

  (VOID)pThis;
  if (ppPMTT == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Both start out empty so that the checks and the release below see defined values even if the
  // fetch fails without writing them.
  pTable = NULL;
  Size   = 0;
  // During playback the table comes from the recorded session, so the result does not depend on
  // the machine doing the replay.
  if (gPbrContext.Mode == PBR_MODE_PLAYBACK) {
    ReturnCode = PbrGetTableRecord (&gPbrContext, PBR_TABLE_PMTT, &pTable, &Size);
  } else {
    ReturnCode = OsGetAcpiPmtt (&pTable, &Size);
  }
  // The caller reads the header and then the length it names: both must be there.
  if (!EFI_ERROR (ReturnCode) && pTable != NULL &&
      (Size < sizeof (ACPI_TABLE_HEADER) || ((ACPI_TABLE_HEADER *)pTable)->Length > Size))
  {
    // The size is tested before the Length field is read, so a buffer too small for a header is
    // never dereferenced. A 100-byte buffer whose header names a length of 120 is rejected; one
    // naming 100 passes.
    NVDIMM_DBG ("PMTT of %d bytes is shorter than its header or its length.", Size);
    ReturnCode = EFI_VOLUME_CORRUPTED;
  }
  // Fetch errors, a missing table and the corruption code set above all end here as EFI_NOT_FOUND,
  // so only the log tells them apart.
  if (EFI_ERROR (ReturnCode) || pTable == NULL) {
    ReleasePool (pTable);
    NVDIMM_DBG ("Failed to retrieve PMTT table.");
    return EFI_NOT_FOUND;
  }
  *ppPMTT = (ACPI_TABLE_HEADER *)pTable;
  return EFI_SUCCESS;
}

/// TRUE when the module's boot status says its media cannot be reached.
static BOOLEAN
IsMediaInaccessible (
  IN const DIMM  *pDimm
  )
{
  // A single set bit among DIMM_BOOT_STATUS_MEDIA_BITS is enough; other boot status bits do not
  // count.
  return (BOOLEAN)((pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0);
}

/**
  Fills one GetPcd entry. A failure ends the walk: a busy module resets the
  general status, a failed read marks the module.
**/
static EFI_STATUS
FillDimmPcdInfo (
  IN  DIMM            *pDimm,
  IN  UINT8           PcdTarget,
  OUT DIMM_PCD_INFO   *pInfo,
  OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS                ReturnCode;
  PCD_CONFIGURATION_HEADER  *pConfig;

  // Handle and UID are filled before the target is looked at, so an entry identifies its module
  // whatever part was asked for.
  pInfo->DimmHandle = pDimm->DeviceHandle;
  ReturnCode        = GetDimmUid (pDimm, pInfo->DimmUid, MAX_DIMM_UID_LENGTH);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  if (PcdTarget == PCD_TARGET_ALL || PcdTarget == PCD_TARGET_CONFIG) {
    pConfig    = NULL;
    ReturnCode = GetPlatformConfigDataOemPartition (pDimm, FALSE, &pConfig, NULL);
    // Missing media is not treated as a failure: the entry stays in the result with pConfigData
    // NULL. The early return also skips the label storage area, even for PCD_TARGET_ALL.
    if (ReturnCode == EFI_NO_MEDIA) {
      ReleasePool (pConfig);
      return EFI_SUCCESS;
    }
    if (ReturnCode == EFI_NO_RESPONSE) {
      ReleasePool (pConfig);
      // A busy module replaces the status of the whole command, whereas other read failures below
      // are recorded against the one module.
      ResetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
      return ReturnCode;
    }
    if (EFI_ERROR (ReturnCode)) {
      ReleasePool (pConfig);
      NVDIMM_DBG ("GetPlatformConfigDataOemPartition returned: 0x%x", ReturnCode);
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_GET_PCD_FAILED);
      return ReturnCode;
    }
    // From here the entry owns the copy, and FreeDimmPcdInfoArray releases it. On the paths above
    // it was still local and had to be released there.
    pInfo->pConfigData = pConfig;
  }

  if (PcdTarget == PCD_TARGET_ALL || PcdTarget == PCD_TARGET_LSA) {
    ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pInfo->pLsa);
    // An absent or inaccessible label area still counts as success, so the walk goes on and the
    // entry keeps any configuration data read above. Other errors end the walk.
    if (ReturnCode == EFI_NOT_FOUND || ReturnCode == EFI_ACCESS_DENIED) {
      NVDIMM_DBG ("LSA not found on DIMM 0x%x", pDimm->DeviceHandle);
      // LsaStatus belongs to the driver's module object, not to this entry, so the outcome of the
      // read outlives the call.
      pDimm->LsaStatus = (ReturnCode == EFI_NOT_FOUND) ? LSA_STATUS_NOT_FOUND : LSA_STATUS_NAMESPACES_FAILED;
      FreeLabelStorageData (&pInfo->pLsa);
      return EFI_SUCCESS;
    }
    if (EFI_ERROR (ReturnCode)) {
      pDimm->LsaStatus = LSA_STATUS_CORRUPTED;
      FreeLabelStorageData (&pInfo->pLsa);
      NVDIMM_DBG ("LSA corrupted on DIMM 0x%x", pDimm->DeviceHandle);
      NVDIMM_DBG ("Error in retrieving the LSA: 0x%x", ReturnCode);
      return ReturnCode;
    }
    pDimm->LsaStatus = LSA_STATUS_OK;
  }
  return EFI_SUCCESS;
}

// Works in three steps: resolve the targets, drop those without media access, then fill one entry
// per remaining module. It is all or nothing after that: one failing entry releases the whole
// array. The count is written only together with a complete array.
EFI_STATUS
EFIAPI
GetPcd (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT8                    PcdTarget,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  OUT DIMM_PCD_INFO            **ppDimmPcdInfo,
  OUT UINT32                   *pDimmPcdInfoCount,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM           *pDimms[MAX_DIMMS];
  UINT32         DimmsNum;
  UINT32         Kept;
  UINT32         Index;
  DIMM_PCD_INFO  *pInfo;
  EFI_STATUS     ReturnCode;

  if (pThis == NULL || ppDimmPcdInfo == NULL || pDimmPcdInfoCount == NULL || pCommandStatus == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }
  *ppDimmPcdInfo = NULL;

  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, "
                        "&DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }
  // The target check can return success and still have set a general status. The call then ends
  // with that status and a NULL array.
  if (pCommandStatus->GeneralStatus != NVM_ERR_COMMAND_NOT_RUN) {
    return ReturnCode;
  }

  // Compacts the array in place. Kept never exceeds Index, so no unread slot is overwritten: with
  // three modules and the second inaccessible, slot 2 moves to slot 1 and Kept ends at 2.
  Kept = 0;
  for (Index = 0; Index < DimmsNum && Index < MAX_DIMMS; Index++) {
    if (IsMediaInaccessible (pDimms[Index])) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_MEDIA_NOT_ACCESSIBLE);
      continue;
    }
    pDimms[Kept++] = pDimms[Index];
  }

  // An empty result is still an array the caller releases.
  pInfo = (DIMM_PCD_INFO *)AllocateZeroPool ((UINTN)((Kept == 0) ? 1 : Kept) * sizeof (DIMM_PCD_INFO));
  if (pInfo == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < Kept; Index++) {
    // The array was zeroed when allocated, so an entry that fails halfway holds only NULL or valid
    // pointers when it is released below.
    ReturnCode = FillDimmPcdInfo (pDimms[Index], PcdTarget, &pInfo[Index], pCommandStatus);
    if (EFI_ERROR (ReturnCode)) {
      // The failing entry may hold what it read before the failure.
      FreeDimmPcdInfoArray (pInfo, Index + 1);
      *ppDimmPcdInfo = NULL;
      return ReturnCode;
    }
  }

  *ppDimmPcdInfo     = pInfo;
  *pDimmPcdInfoCount = Kept;
  // Set only after every entry is filled; the object statuses of skipped modules were recorded
  // earlier.
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;
}

/// Keeps the first failure of the walk.
static VOID
KeepFirstFailure (
  IN OUT EFI_STATUS  *pResult,
  IN     EFI_STATUS  Failure
  )
{
  // Later failures leave the stored code alone: EFI_ACCESS_DENIED from one module is not replaced
  // by a read error from the next.
  if (*pResult == EFI_SUCCESS) {
    *pResult = Failure;
  }
}

/**
  Zeroes the size and offset pairs the mask names in a module's
  configuration header, renews its checksum and writes the fixed span back.
  The image is the caller's to release.

  @retval EFI_SUCCESS  Written.
  @retval others       Read (*pReadFailed TRUE) or write failure.
**/
static EFI_STATUS
ClearConfigHeaderTables (
  IN  DIMM                      *pDimm,
  IN  UINT32                    ConfigIdMask,
  OUT PCD_CONFIGURATION_HEADER  **ppImage,
  OUT BOOLEAN                   *pReadFailed
  )
{
  EFI_STATUS                ReturnCode;
  PCD_CONFIGURATION_HEADER  *pHeader;
  UINT32                    DataSize;
  UINT32                    ChecksumLength;
  UINT8                     *pStaging;

  *pReadFailed = TRUE;
  DataSize     = 0;
  // The image is returned through ppImage even when a later step fails, which is why the caller
  // releases it on every path.
  ReturnCode   = GetPlatformConfigDataOemPartition (pDimm, TRUE, ppImage, &DataSize);
  // A successful read must still cover the whole header, since the fields below are written
  // without further checks. Too short an image counts as a read failure.
  if (!EFI_ERROR (ReturnCode) && (*ppImage == NULL || DataSize < sizeof (PCD_CONFIGURATION_HEADER))) {
    ReturnCode = EFI_VOLUME_CORRUPTED;
  }
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *pReadFailed = FALSE;
  pHeader      = *ppImage;

  // Each bit acts on its own pair. A mask of 0xA, which is 2 + 8, clears the input and current
  // configuration pairs and leaves the output pair as it was.
  if ((ConfigIdMask & DELETE_PCD_CONFIG_CIN_MASK) != 0) {
    pHeader->ConfInputDataSize   = 0;
    pHeader->ConfInputDataOffset = 0;
  }
  if ((ConfigIdMask & DELETE_PCD_CONFIG_COUT_MASK) != 0) {
    pHeader->ConfOutputDataSize   = 0;
    pHeader->ConfOutputDataOffset = 0;
  }
  if ((ConfigIdMask & DELETE_PCD_CONFIG_CCUR_MASK) != 0) {
    pHeader->CurrentConfDataSize    = 0;
    pHeader->CurrentConfStartOffset = 0;
  }
  // The header's length came from the module: the sum stays inside the image.
  ChecksumLength = pHeader->Header.Length;
  // Without this limit a length field larger than the image would make the checksum run past the
  // end of the buffer.
  if (ChecksumLength > DataSize) {
    ChecksumLength = DataSize;
  }
  // Must come after the fields are zeroed and before the copy below, or the module would be sent a
  // header whose checksum does not match its contents.
  GenerateChecksum (pHeader, ChecksumLength, PCD_TABLE_CHECKSUM_OFFSET);

  // The span written is fixed; what the image does not cover goes out as zeros.
  pStaging = (UINT8 *)AllocateZeroPool (PCD_CONFIG_WRITE_SIZE);
  if (pStaging == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  // Copies the smaller of the two sizes. From a 4096-byte image only the first 468 bytes go out; a
  // shorter image is copied whole and the zeroed rest of the buffer fills the span.
  CopyBytes (pStaging, pHeader, (DataSize < PCD_CONFIG_WRITE_SIZE) ? DataSize : PCD_CONFIG_WRITE_SIZE);
  ReturnCode = SetPlatformConfigDataOemPartition (pDimm, pStaging, PCD_CONFIG_WRITE_SIZE);
  ReleasePool (pStaging);
  return ReturnCode;
}

// Handles each module on its own, so most failures only skip to the next one and modules already
// cleared stay cleared. Result collects the outcome, while the object statuses tell which module
// failed.
EFI_STATUS
EFIAPI
ModifyPcdConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT32                   ConfigIdMask,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM                      *pDimms[MAX_DIMMS];
  UINT32                    DimmsNum;
  UINT32                    Index;
  UINT32                    SecurityState;
  PCD_CONFIGURATION_HEADER  *pImage;
  BOOLEAN                   ReadFailed;
  EFI_STATUS                Result;
  EFI_STATUS                ReturnCode;

  // The mask must name at least one part and no unknown bit: 0x1 to 0xF pass, 0 and 0x10 are
  // refused before any module is touched.
  if (pThis == NULL || pCommandStatus == NULL || ConfigIdMask == 0 || ConfigIdMask > DELETE_PCD_CONFIG_ALL_MASK) {
    NVDIMM_DBG ("Invalid parameter");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, "
                        "&DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }
  if (pCommandStatus->GeneralStatus != NVM_ERR_COMMAND_NOT_RUN) {
    return ReturnCode;
  }

  Result = EFI_SUCCESS;
  // Holds the image of the latest module across iterations, which lets the loop use continue
  // freely without losing a buffer.
  pImage = NULL;
  for (Index = 0; Index < DimmsNum && Index < MAX_DIMMS; Index++) {
    if (IsMediaInaccessible (pDimms[Index])) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM);
      Result = EFI_UNSUPPORTED;
      continue;
    }

    SecurityState = 0;
    ReturnCode    = GetDimmSecurityState (pDimms[Index], PT_TIMEOUT_INTERVAL, &SecurityState);
    if (EFI_ERROR (ReturnCode)) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_UNABLE_TO_GET_SECURITY_STATE);
      NVDIMM_DBG ("Failed to get DIMM security state");
      KeepFirstFailure (&Result, ReturnCode);
      // A failed state query ends the walk, unlike the other failures, so the remaining modules
      // are neither changed nor given a status here.
      break;
    }
    // Checked before the first write, so a module that is not unlocked keeps both its label area
    // and its configuration header.
    if (!IsSecurityStateUnlocked (SecurityState)) {
      SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_INVALID_SECURITY_STATE);
      NVDIMM_DBG ("Locked DIMM discovered : 0x%x", pDimms[Index]->DeviceHandle);
      KeepFirstFailure (&Result, EFI_ACCESS_DENIED);
      continue;
    }

    // The label area goes first. If zeroing it fails, the module's configuration header is left
    // untouched, even when the mask names its tables too.
    if ((ConfigIdMask & DELETE_PCD_CONFIG_LSA_MASK) != 0) {
      ReturnCode = ZeroLabelStorageAreaHeader (pDimms[Index]->DimmID);
      if (EFI_ERROR (ReturnCode)) {
        SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_COMMAND_FAILED);
        NVDIMM_DBG ("Error in zero-ing the LSA: 0x%x", ReturnCode);
        KeepFirstFailure (&Result, ReturnCode);
        continue;
      }
      NVDIMM_DBG ("Zero'ed the LSA on DIMM : 0x%x", pDimms[Index]->DeviceHandle);
    }

    if ((ConfigIdMask & (DELETE_PCD_CONFIG_CIN_MASK | DELETE_PCD_CONFIG_COUT_MASK | DELETE_PCD_CONFIG_CCUR_MASK)) != 0) {
      // Releases the previous module's image before the pointer is reused; the last one is
      // released after the loop.
      ReleasePool (pImage);
      pImage     = NULL;
      ReturnCode = ClearConfigHeaderTables (pDimms[Index], ConfigIdMask, &pImage, &ReadFailed);
      if (EFI_ERROR (ReturnCode)) {
        // ReadFailed separates the two causes. A failed allocation of the write buffer counts as a
        // write failure, because the read had already succeeded.
        if (ReadFailed) {
          SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_GET_PCD_FAILED);
          NVDIMM_DBG ("Failed to get PCD");
        } else {
          SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_ERR_COMMAND_FAILED);
          NVDIMM_DBG ("Failed to set PCD");
        }
        KeepFirstFailure (&Result, ReturnCode);
        continue;
      }
    }

    // Reached only when every part the mask names was cleared on this module, since each failure
    // above leaves the iteration earlier.
    SetDimmObjStatus (pCommandStatus, pDimms[Index], NVM_SUCCESS);
  }

  ReleasePool (pImage);
  return Result;
}
