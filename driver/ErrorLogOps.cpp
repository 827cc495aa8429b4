/** @file
  Error log and error injection operations of the configuration protocol.
**/

#include <driver/ErrorLogOps.h>

#include <Library/MemoryAllocationLib.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <core/SecurityState.h>
#include <driver/DriverPreferences.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

/// Identify SKU bit of a module that can spare a package.
#define SKU_PACKAGE_SPARING_CAPABLE  BIT3

//
// Injection sub-opcodes of opcode 0x0A.
//
#define SubopErrorPoison            0x01
#define SubopErrorTemperature       0x02
#define SubopErrorSoftwareTriggers  0x03

//
// Trigger bits of the software-trigger injection.
//
#define SW_TRIGGER_PACKAGE_SPARING       BIT0
#define SW_TRIGGER_FATAL_ERROR           BIT2
#define SW_TRIGGER_PERCENTAGE_REMAINING  BIT3
#define SW_TRIGGER_DIRTY_SHUTDOWN        BIT4

/// Bits 4-14 of the injected temperature word carry whole degrees.
#define INJECT_TEMPERATURE_SHIFT  4
#define INJECT_TEMPERATURE_MASK   0x7FF0

//
// Package sparing policy answer bytes.
//
#define SPARING_POLICY_ENABLE           0
#define SPARING_POLICY_SPARE_AVAILABLE  2

#pragma pack(push, 1)
/// Input of the poison injection (0x0A:0x01).
typedef struct {
  UINT8   Enable;
  UINT8   Reserved1;
  UINT8   PoisonType;
  UINT8   Reserved2;
  UINT64  PoisonAddress;
  UINT8   Reserved3[116];
} PT_INPUT_PAYLOAD_INJECT_POISON;

/// Input of the temperature injection (0x0A:0x02).
typedef struct {
  UINT8   Enable;
  UINT16  Temperature;
  UINT8   Reserved[125];
} PT_INPUT_PAYLOAD_INJECT_TEMPERATURE;

/// Input of the software triggers (0x0A:0x03).
typedef struct {
  UINT64  TriggersToModify;
  UINT8   PackageSparingTrigger;
  UINT8   Reserved1[2];
  UINT8   FatalErrorTrigger;
  UINT8   PercentageRemainingTrigger;   ///< bit 0 on, bits 1-7 the percentage
  UINT8   DirtyShutdownTrigger;
  UINT8   Reserved2[114];
} PT_INPUT_PAYLOAD_INJECT_SW_TRIGGER;
#pragma pack(pop)

static_assert (sizeof (PT_INPUT_PAYLOAD_INJECT_POISON) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_INJECT_POISON, PoisonAddress) == 4, "address at 4");
static_assert (sizeof (PT_INPUT_PAYLOAD_INJECT_TEMPERATURE) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (sizeof (PT_INPUT_PAYLOAD_INJECT_SW_TRIGGER) == FW_CMD_SMALL_PAYLOAD_SIZE, "one small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_INJECT_SW_TRIGGER, DirtyShutdownTrigger) == 13, "dirty shutdown at 13");

EFI_STATUS
EFIAPI
GetErrorLog (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN     UINT16                   *pDimmIds,
  IN     UINT32                   DimmIdsCount,
  IN     UINT8                    ThermalError,
  IN     UINT16                   SequenceNumber,
  IN     UINT8                    HighLevel,
  IN OUT UINT32                   *pErrorLogCount,
  OUT    FW_ERROR_LOG_ENTRY       *pErrorLogs,
  OUT    COMMAND_STATUS           *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT32      Capacity;
  UINT32      Written;
  UINT32      Returned;
  UINT32      Index;

  if (pThis == NULL || pCommandStatus == NULL || pErrorLogCount == NULL || pErrorLogs == NULL ||
      (pDimmIds == NULL && DimmIdsCount != 0)) {
    NVDIMM_DBG ("Invalid parameter");
    if (pCommandStatus != NULL) {
      ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    if (pErrorLogCount != NULL) {
      *pErrorLogCount = 0;
    }
    return EFI_INVALID_PARAMETER;
  }

  Capacity = *pErrorLogCount;
  Written  = 0;
  // No byte of a record the caller gets back is left from before.
  ZeroBytes (pErrorLogs, (UINTN)Capacity * sizeof (*pErrorLogs));

  DimmsNum   = 0;
  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, "
                        "&DimmsNum, pCommandStatus)", ReturnCode);
    goto Finish;
  }
  ResetCmdStatus (pCommandStatus, NVM_SUCCESS);

  for (Index = 0; Index < DimmsNum && Written < Capacity; Index++) {
    Returned   = 0;
    ReturnCode = GetAndParseFwErrorLogForDimm (pDimms[Index], ThermalError, HighLevel != 0, SequenceNumber,
                                               Capacity - Written, &Returned, &pErrorLogs[Written]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to read the error log of Dimm 0x%x", pDimms[Index]->DeviceHandle);
      break;
    }
    Written += Returned;
  }

Finish:
  *pErrorLogCount = Written;
  return ReturnCode;
}

/**
  Fills the zeroed 128-byte injection input of one type.

  @retval EFI_SUCCESS            Filled; also for a type that sends nothing.
  @retval EFI_INVALID_PARAMETER  An argument the type needs is NULL.
**/
static EFI_STATUS
BuildInjectionPayload (
  IN  UINT8         ErrorInjectionType,
  IN  BOOLEAN       Clear,
  IN  const UINT16  *pTemperature OPTIONAL,
  IN  const UINT64  *pPoisonAddress OPTIONAL,
  IN  const UINT8   *pPoisonType OPTIONAL,
  IN  const UINT8   *pPercentageRemaining OPTIONAL,
  OUT UINT8         *pPayload
  )
{
  PT_INPUT_PAYLOAD_INJECT_POISON       *pPoison;
  PT_INPUT_PAYLOAD_INJECT_TEMPERATURE  *pTemperatureInput;
  PT_INPUT_PAYLOAD_INJECT_SW_TRIGGER   *pTriggers;
  UINT8                                On;

  On                = Clear ? 0 : 1;
  pPoison           = (PT_INPUT_PAYLOAD_INJECT_POISON *)pPayload;
  pTemperatureInput = (PT_INPUT_PAYLOAD_INJECT_TEMPERATURE *)pPayload;
  pTriggers         = (PT_INPUT_PAYLOAD_INJECT_SW_TRIGGER *)pPayload;

  switch (ErrorInjectionType) {
    case ERROR_INJ_POISON:
      if (pPoisonType == NULL || pPoisonAddress == NULL) {
        return EFI_INVALID_PARAMETER;
      }
      pPoison->Enable        = On;
      pPoison->PoisonType    = *pPoisonType;
      pPoison->PoisonAddress = *pPoisonAddress;
      break;
    case ERROR_INJ_TEMPERATURE:
      if (pTemperature == NULL) {
        return EFI_INVALID_PARAMETER;
      }
      pTemperatureInput->Enable      = On;
      pTemperatureInput->Temperature = (UINT16)(((UINT32)*pTemperature << INJECT_TEMPERATURE_SHIFT) &
                                                INJECT_TEMPERATURE_MASK);
      break;
    case ERROR_INJ_PACKAGE_SPARING:
      pTriggers->TriggersToModify      = SW_TRIGGER_PACKAGE_SPARING;
      pTriggers->PackageSparingTrigger = On;
      break;
    case ERROR_INJ_PERCENTAGE_REMAINING:
      if (pPercentageRemaining == NULL) {
        return EFI_INVALID_PARAMETER;
      }
      pTriggers->TriggersToModify           = SW_TRIGGER_PERCENTAGE_REMAINING;
      pTriggers->PercentageRemainingTrigger = (UINT8)((*pPercentageRemaining << 1) | On);
      break;
    case ERROR_INJ_FATAL_MEDIA_ERR:
      pTriggers->TriggersToModify  = SW_TRIGGER_FATAL_ERROR;
      pTriggers->FatalErrorTrigger = On;
      break;
    case ERROR_INJ_DIRTY_SHUTDOWN:
      pTriggers->TriggersToModify     = SW_TRIGGER_DIRTY_SHUTDOWN;
      pTriggers->DirtyShutdownTrigger = On;
      break;
    default:
      break;
  }
  return EFI_SUCCESS;
}

/// The sub-opcode that carries an injection type.
static UINT8
InjectionSubOpcode (
  IN UINT8  ErrorInjectionType
  )
{
  switch (ErrorInjectionType) {
    case ERROR_INJ_POISON:
      return SubopErrorPoison;
    case ERROR_INJ_TEMPERATURE:
      return SubopErrorTemperature;
    default:
      return SubopErrorSoftwareTriggers;
  }
}

/**
  Whether a poison may be injected into the module: its security is
  readable and not locked, and no scrub runs on it.

  @param[out] pScrubRunning  TRUE when a scrub runs (status 261 is set).

  @retval EFI_SUCCESS            The poison may go.
  @retval EFI_INVALID_PARAMETER  The module is locked (status 39).
  @retval EFI_DEVICE_ERROR       A scrub runs.
  @retval others                 The security state could not be read (status 39).
**/
static EFI_STATUS
CheckPoisonInjection (
  IN  DIMM            *pDimm,
  OUT BOOLEAN         *pScrubRunning,
  OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      SecurityState;
  UINT8       ArsStatus;

  SecurityState = 0;
  ReturnCode    = GetDimmSecurityState (pDimm, PT_TIMEOUT_INTERVAL, &SecurityState);
  if (EFI_ERROR (ReturnCode) || (SecurityState & SECURITY_MASK_LOCKED) != 0) {
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_UNABLE_TO_GET_SECURITY_STATE);
    return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_INVALID_PARAMETER;
  }

  // A scrub state that cannot be read counts as no scrub.
  ArsStatus  = ARS_STATUS_UNKNOWN;
  ReturnCode = FwCmdGetARS (pDimm, &ArsStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Ignoring failure with %s. RC: %d", "FwCmdGetARS(pDimm, &ArsStatus)", ReturnCode);
  }
  if (ArsStatus == ARS_STATUS_IN_PROGRESS) {
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_ARS_IN_PROGRESS);
    *pScrubRunning = TRUE;
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

/**
  Whether package sparing can be injected (spares there) or cleared (none
  left): the module is capable and has sparing enabled.

  @retval EFI_SUCCESS       It can.
  @retval EFI_UNSUPPORTED   It cannot (status 290).
  @retval EFI_DEVICE_ERROR  The policy could not be read (status 3).
**/
static EFI_STATUS
CheckPackageSparingInjection (
  IN  DIMM            *pDimm,
  IN  BOOLEAN         Clear,
  OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       *pPolicy;
  BOOLEAN     SparesAvailable;

  pPolicy    = NULL;
  ReturnCode = FwCmdGetPackageSparingPolicy (pDimm, &pPolicy);
  if (EFI_ERROR (ReturnCode) || pPolicy == NULL) {
    NVDIMM_WARN ("Failed to read the package sparing policy of Dimm 0x%x", pDimm->DeviceHandle);
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_COMMAND_FAILED);
    ReturnCode = EFI_DEVICE_ERROR;
    goto Finish;
  }

  SparesAvailable = pPolicy[SPARING_POLICY_SPARE_AVAILABLE] != 0;
  if ((pDimm->SkuInformation & SKU_PACKAGE_SPARING_CAPABLE) == 0 || pPolicy[SPARING_POLICY_ENABLE] == 0 ||
      SparesAvailable == Clear) {
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_UNSUPPORTED);
    ReturnCode = EFI_UNSUPPORTED;
  }

Finish:
  if (pPolicy != NULL) {
    ReleasePool (pPolicy);
  }
  return ReturnCode;
}

/**
  One module's part of an injection: the type's checks, then the command,
  with the module's object status.

  @param[out] pStopAll  TRUE when no further module may be touched.

  @retval EFI_SUCCESS  Sent and done, or the type sends nothing.
  @retval others       The module's failure (see InjectError).
**/
static EFI_STATUS
InjectErrorIntoDimm (
  IN  DIMM            *pDimm,
  IN  UINT8           ErrorInjectionType,
  IN  BOOLEAN         Clear,
  IN  const UINT8     *pPayload,
  OUT BOOLEAN         *pStopAll,
  OUT COMMAND_STATUS  *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       FwStatus;

  switch (ErrorInjectionType) {
    case ERROR_INJ_POISON:
      ReturnCode = CheckPoisonInjection (pDimm, pStopAll, pCommandStatus);
      break;
    case ERROR_INJ_PACKAGE_SPARING:
      ReturnCode = CheckPackageSparingInjection (pDimm, Clear, pCommandStatus);
      break;
    case ERROR_INJ_TEMPERATURE:
    case ERROR_INJ_PERCENTAGE_REMAINING:
    case ERROR_INJ_FATAL_MEDIA_ERR:
    case ERROR_INJ_DIRTY_SHUTDOWN:
      ReturnCode = EFI_SUCCESS;
      break;
    default:
      return EFI_SUCCESS;
  }
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  FwStatus   = FIS_STS_SUCCESS;
  ReturnCode = FwCmdInjectError (pDimm, InjectionSubOpcode (ErrorInjectionType), pPayload, &FwStatus);
  if (EFI_ERROR (ReturnCode)) {
    if (FwStatus == FIS_STS_INJECTION_DISABLED) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_ERROR_INJECTION_BIOS_KNOB_DISABLED);
      return ReturnCode;
    }
    SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_COMMAND_FAILED);
    return EFI_DEVICE_ERROR;
  }
  SetDimmObjStatus (pCommandStatus, pDimm,
                    (ErrorInjectionType == ERROR_INJ_FATAL_MEDIA_ERR && Clear) ? NVM_SUCCESS_POWER_CYCLE_REQUIRED
                                                                                : NVM_SUCCESS);
  return EFI_SUCCESS;
}

/**
  Reads the boot status register and bits of every module into its record,
  since an injection may have changed them. Stops at the first failure.
**/
static EFI_STATUS
RefreshBootStatus (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN DIMM                     **ppDimms,
  IN UINT32                   DimmsNum
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      Index;

  for (Index = 0; Index < DimmsNum; Index++) {
    ReturnCode = GetBSRAndBootStatusBitMask (pThis, ppDimms[Index]->DimmID, &ppDimms[Index]->Bsr.AsUint64,
                                             &ppDimms[Index]->BootStatusBitmask);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("GetBSRAndBootStatusBitMask(pThis, pDimms[Index]->DimmID, &pDimms[Index]->Bsr.AsUint64, "
                          "&pDimms[Index]->BootStatusBitmask)", ReturnCode);
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
InjectError (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    ErrorInjectionType,
  IN  UINT8                    ClearStatus,
  IN  UINT16                   *pInjectTemperatureValue OPTIONAL,
  IN  UINT64                   *pInjectPoisonAddress OPTIONAL,
  IN  UINT8                    *pPoisonType OPTIONAL,
  IN  UINT8                    *pPercentageRemaining OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  ModuleReturnCode;
  DIMM        *pDimms[MAX_DIMMS];
  UINT32      DimmsNum;
  UINT32      Index;
  UINT8       *pPayload;
  BOOLEAN     Clear;
  BOOLEAN     StopAll;

  if (pThis == NULL || pCommandStatus == NULL || (pDimmIds == NULL && DimmIdsCount != 0)) {
    NVDIMM_DBG ("Invalid parameter");
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }

  DimmsNum   = 0;
  ReturnCode = VerifyTargetDimms (pDimmIds, DimmIdsCount, NULL, 0,
                                  REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_FUNCTIONAL, pDimms, &DimmsNum,
                                  pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(pDimmIds, DimmIdsCount, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE | "
                        "REQUIRE_KOLVMS_FUNCTIONAL, pDimms, &DimmsNum, pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  Clear    = ClearStatus != 0;
  pPayload = (UINT8 *)AllocateZeroPool (FW_CMD_SMALL_PAYLOAD_SIZE);
  if (pPayload == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pPayload");
    SetDimmObjStatus (pCommandStatus, pDimms[0], NVM_ERR_NO_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = BuildInjectionPayload (ErrorInjectionType, Clear, pInjectTemperatureValue, pInjectPoisonAddress,
                                      pPoisonType, pPercentageRemaining, pPayload);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("An argument of injection type %d is missing", ErrorInjectionType);
    SetDimmObjStatus (pCommandStatus, pDimms[0], NVM_ERR_INVALID_PARAMETER);
    goto Finish;
  }

  ModuleReturnCode = EFI_SUCCESS;
  StopAll          = FALSE;
  for (Index = 0; Index < DimmsNum; Index++) {
    ModuleReturnCode = InjectErrorIntoDimm (pDimms[Index], ErrorInjectionType, Clear, pPayload, &StopAll,
                                            pCommandStatus);
    if (StopAll) {
      ReturnCode = ModuleReturnCode;
      goto Finish;
    }
  }

  ReturnCode = RefreshBootStatus (pThis, pDimms, DimmsNum);
  if (EFI_ERROR (ModuleReturnCode)) {
    ReturnCode = ModuleReturnCode;
  }

Finish:
  ReleasePool (pPayload);
  return ReturnCode;
}
