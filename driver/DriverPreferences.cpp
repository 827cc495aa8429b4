/** @file
  Driver preferences, boot status and module mode queries.
**/

#include <driver/DriverPreferences.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/DimmInventory.h>
#include <core/FwCmdTransport.h>
#include <core/GoalRequest.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <driver/RegionOps.h>
#include <driver/TargetDimms.h>
#include <shim/ConfigFile.h>
#include <shim/DebugLog.h>
#include <shim/Preferences.h>

#define CHANNEL_INTERLEAVE_SIZE_KEY  u"CHANNEL_INTERLEAVE_SIZE"
#define IMC_INTERLEAVE_SIZE_KEY      u"IMC_INTERLEAVE_SIZE"

/// Offset of the DDRT training status in the DDRT I/O init answer.
#define DDRT_TRAINING_STATUS_OFFSET  1

/// The boot-status bits before anything is known.
#define BOOT_STATUS_NOT_KNOWN  (DIMM_BOOT_STATUS_UNKNOWN | DIMM_BOOT_STATUS_INTERFACE_UNKNOWN)

/// Reads one interleave preference; a key without a number reads 0.
static EFI_STATUS
ReadInterleavePreference (
  IN  const CHAR16  *pKey,
  OUT UINT8         *pValue,
  IN  const CHAR8   *pFailureMessage
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = GetPreferenceInt (pKey, NULL, pValue, sizeof (*pValue));
  if (ReturnCode == EFI_NOT_FOUND) {
    *pValue = 0;
    return EFI_SUCCESS;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("%s", pFailureMessage);
  }
  return ReturnCode;
}

EFI_STATUS
ReadRunTimeDriverPreferences (
  OUT DRIVER_PREFERENCES  *pDriverPreferences
  )
{
  EFI_STATUS  ReturnCode;

  if (pDriverPreferences == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (pDriverPreferences, sizeof (*pDriverPreferences));
  ReturnCode = ReadInterleavePreference (CHANNEL_INTERLEAVE_SIZE_KEY, &pDriverPreferences->ChannelInterleaving,
                                         "Failed to retrieve Channel Interleave Variable");
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = ReadInterleavePreference (IMC_INTERLEAVE_SIZE_KEY, &pDriverPreferences->ImcInterleaving,
                                         "Failed to retrieve iMC Interleave Variable");
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  if ((pDriverPreferences->ChannelInterleaving == 0) != (pDriverPreferences->ImcInterleaving == 0)) {
    NVDIMM_DBG ("Only one interleave preference set to default, invalid configuration");
    return EFI_INVALID_PARAMETER;
  }
  pDriverPreferences->PreferencesLoaded = 1;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetDriverPreferences (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pDriverPreferences == NULL || pCommandStatus == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = ReadRunTimeDriverPreferences (pDriverPreferences);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to retrieve DriverPreferences");
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
  } else {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  }
  return ReturnCode;
}

/**
  Stores both interleave preferences and writes the configuration file once.
  When either cannot be stored the dictionary gets back what it held, so the
  file never holds one new size beside one old one.
**/
static EFI_STATUS
StoreInterleavePreferences (
  IN UINT8  ImcInterleaving,
  IN UINT8  ChannelInterleaving
  )
{
  CHAR16      OldChannel[PREFERENCE_TEXT_SIZE];
  CHAR16      OldImc[PREFERENCE_TEXT_SIZE];
  BOOLEAN     HaveOldChannel;
  BOOLEAN     HaveOldImc;
  EFI_STATUS  ReturnCode;

  HaveOldChannel = !EFI_ERROR (GetPreferenceString (CHANNEL_INTERLEAVE_SIZE_KEY, NULL, OldChannel,
                                                    ARRAY_SIZE (OldChannel)));
  HaveOldImc     = !EFI_ERROR (GetPreferenceString (IMC_INTERLEAVE_SIZE_KEY, NULL, OldImc, ARRAY_SIZE (OldImc)));

  ReturnCode = SetPreferenceInt (CHANNEL_INTERLEAVE_SIZE_KEY, NULL, &ChannelInterleaving, sizeof (ChannelInterleaving));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set Channel Interleave Variable");
    return ReturnCode;
  }

  ReturnCode = SetPreferenceInt (IMC_INTERLEAVE_SIZE_KEY, NULL, &ImcInterleaving, sizeof (ImcInterleaving));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set iMC Interleave Variable");
    if (HaveOldChannel) {
      SetPreferenceString (CHANNEL_INTERLEAVE_SIZE_KEY, NULL, OldChannel);
    }
    return ReturnCode;
  }

  ReturnCode = ConfFileFlush ();
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to write the interleave preferences");
    if (HaveOldChannel) {
      SetPreferenceString (CHANNEL_INTERLEAVE_SIZE_KEY, NULL, OldChannel);
    }
    if (HaveOldImc) {
      SetPreferenceString (IMC_INTERLEAVE_SIZE_KEY, NULL, OldImc);
    }
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
SetDriverPreferences (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  BOOLEAN     Conflict;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pDriverPreferences == NULL || pCommandStatus == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = AppDirectSettingsValidation (pDriverPreferences);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    return ReturnCode;
  }

  // The check compares with the modules' interleave sets: a run that has
  // not read the regions yet builds them here.
  ReturnCode = InitializeInterleaveSets (FALSE);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }

  ReturnCode = AppDirectSettingsConflict (pDriverPreferences, &Conflict, pCommandStatus);
  if (EFI_ERROR (ReturnCode) || Conflict) {
    return ReturnCode;
  }

  ReturnCode = StoreInterleavePreferences (pDriverPreferences->ImcInterleaving,
                                           pDriverPreferences->ChannelInterleaving);
  if (EFI_ERROR (ReturnCode)) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return ReturnCode;
  }

  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetBSRAndBootStatusBitMask (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsrValue OPTIONAL,
  OUT UINT16                   *pBootStatusBitmask OPTIONAL
  )
{
  COMMAND_STATUS  *pCommandStatus;
  DIMM            *pDimms[MAX_DIMMS];
  UINT32          DimmsNum;
  UINT64          LocalBsr;
  UINT16          LocalBootStatusBitmask;
  UINT64          *pLocalBsr;
  UINT16          *pLocalBootStatusBitmask;
  DIMM_BSR        Bsr;
  EFI_STATUS      ReturnCode;

  if (pThis == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pLocalBsr               = (pBsrValue != NULL) ? pBsrValue : &LocalBsr;
  pLocalBootStatusBitmask = (pBootStatusBitmask != NULL) ? pBootStatusBitmask : &LocalBootStatusBitmask;
  *pLocalBsr               = 0;
  *pLocalBootStatusBitmask = BOOT_STATUS_NOT_KNOWN;

  pCommandStatus = NULL;
  ReturnCode     = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("InitializeCommandStatus(&pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  ReturnCode = VerifyTargetDimms (&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_SELECT_ALL, pDimms, &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_SELECT_ALL, pDimms, &DimmsNum, "
                        "pCommandStatus)", ReturnCode);
    goto Finish;
  }

  ReturnCode = PopulateDimmBootStatusBitmaskInterfaceBits (pDimms[0], pLocalBootStatusBitmask);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("PopulateDimmBootStatusBitmaskInterfaceBits(pDimms[0], pLocalBootStatusBitmask)",
                        ReturnCode);
    goto Finish;
  }

  ReturnCode = FwCmdGetBsr (pDimms[0], pLocalBsr);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("FwCmdGetBsr(pDimms[0], pLocalBsr)", ReturnCode);
    goto Finish;
  }

  Bsr.AsUint64 = *pLocalBsr;
  ReturnCode   = PopulateDimmBootStatusBitmaskBsrBits (pDimms[0], &Bsr, pLocalBootStatusBitmask);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("PopulateDimmBootStatusBitmaskBsrBits(pDimms[0], (DIMM_BSR *)pLocalBsr, "
                        "pLocalBootStatusBitmask)", ReturnCode);
  }

Finish:
  FreeCommandStatus (&pCommandStatus);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetDdrtIoInitInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  OUT UINT8                    *pDdrtTrainingStatus
  )
{
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];
  DIMM        *pDimm;
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  if (pDdrtTrainingStatus == NULL || gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pDimm = GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL || !IsDimmManageable (pDimm)) {
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (Answer, sizeof (Answer));
  ReturnCode = FwCmdGetDdrtIoInitInfo (pDimm, Answer);
  if (!EFI_ERROR (ReturnCode)) {
    *pDdrtTrainingStatus = Answer[DDRT_TRAINING_STATUS_OFFSET];
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetFIPSMode (
  IN  NVMDIMM_CONFIG_PROTOCOL      *pThis OPTIONAL,
  IN  UINT16                       DimmID,
  OUT PT_OUTPUT_PAYLOAD_FIPS_MODE  *pFIPSMode,
  OUT COMMAND_STATUS               *pCommandStatus
  )
{
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  EFI_STATUS  ReturnCode;

  (VOID)pThis;
  if (pFIPSMode == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = VerifyTargetDimms (&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, "
                        "pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  ReturnCode = FwCmdSmallPayload (pDimms[0], PtGetSecInfo, SubOpGetFIPSMode, NULL, 0, pFIPSMode,
                                  (UINT8)sizeof (*pFIPSMode));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("FwCmdSmallPayload(pDimms[0], PtGetSecInfo, SubOpGetFIPSMode, NULL, 0, "
                        "(UINT8 *)pFIPSMode, sizeof(*pFIPSMode))", ReturnCode);
  }
  return ReturnCode;
}
