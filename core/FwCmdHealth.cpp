/** @file
  Builders of the health commands: SMART and health, alarm thresholds,
  long-operation status, memory info pages and error injection.
**/

#include <core/MailboxCommands.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/FwCmdBuilder.h>
#include <core/FwCmdPayloads.h>
#include <shim/DebugLog.h>

/// The memory info page that needs FIS major 2.
#define MEMORY_INFO_PAGE_4  4

EFI_STATUS
FwCmdGetSmartAndHealth (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadSmartAndHealth
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];

  if (pDimm == NULL || ppPayloadSmartAndHealth == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopSmartHealth);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "SmartAndHealth", TRUE, Answer, sizeof (Answer));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *ppPayloadSmartAndHealth = (UINT8 *)AllocateCopyOfPool (sizeof (Answer), Answer);
  return (*ppPayloadSmartAndHealth == NULL) ? EFI_OUT_OF_RESOURCES : ReturnCode;
}

EFI_STATUS
FwCmdGetAlarmThresholds (
  IN  DIMM   *pDimm,
  OUT UINT8  **ppPayloadAlarmThresholds
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || ppPayloadAlarmThresholds == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetFeatures, SubopAlarmThresholds);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *ppPayloadAlarmThresholds = (UINT8 *)AllocateZeroPool (FW_CMD_SMALL_PAYLOAD_SIZE);
  if (*ppPayloadAlarmThresholds == NULL) {
    FreeFwCmd (pFwCmd);
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "AlarmThresholds", TRUE, *ppPayloadAlarmThresholds,
                          FW_CMD_SMALL_PAYLOAD_SIZE);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (*ppPayloadAlarmThresholds);
    *ppPayloadAlarmThresholds = NULL;
  }
  return ReturnCode;
}

EFI_STATUS
FwCmdSetAlarmThresholds (
  IN DIMM         *pDimm,
  IN const UINT8  *pPayloadAlarmThresholds
  )
{
  FW_CMD  *pFwCmd;

  if (pDimm == NULL || pPayloadAlarmThresholds == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtSetFeatures, SubopAlarmThresholds);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  CopyMem_S (pFwCmd->InputPayload, FW_CMD_SMALL_PAYLOAD_SIZE, pPayloadAlarmThresholds, FW_CMD_SMALL_PAYLOAD_SIZE);
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  return SendFwCmd (pDimm, pFwCmd, "AlarmThresholds", TRUE, NULL, 0);
}

EFI_STATUS
FwCmdGetLongOperationStatus (
  IN  DIMM   *pDimm,
  OUT UINT8  *pFisStatus,
  OUT UINT8  *pLongOpStatus
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;
  BOOLEAN     NothingToReport;

  if (pDimm == NULL || pFisStatus == NULL || pLongOpStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopLongOperationStat);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode  = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  *pFisStatus = pFwCmd->Status;
  if (EFI_ERROR (ReturnCode)) {
    // No long operation to report is the usual answer, not worth a warning:
    // status 10, or 3 from modules of FIS 1.4 and earlier.
    NothingToReport = pFwCmd->Status == FIS_STS_DATA_NOT_SET ||
                      (pFwCmd->Status == FIS_STS_INTERNAL_DEVICE_ERR && pDimm->FwVer.FwApiMajor == 1 &&
                       pDimm->FwVer.FwApiMinor <= 4);
    if (!NothingToReport) {
      NVDIMM_WARN ("Error detected when sending LongOperationStatus command (RC = 0x%x, Status = %d)", ReturnCode,
                   pFwCmd->Status);
    }
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  } else {
    CopyMem_S (pLongOpStatus, FW_CMD_SMALL_PAYLOAD_SIZE, pFwCmd->OutputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}

EFI_STATUS
FwCmdGetMemoryInfoPage (
  IN  DIMM    *pDimm,
  IN  UINT8   PageNum,
  IN  UINT32  PageSize,
  OUT VOID    **ppPayloadMemoryInfoPage
  )
{
  EFI_STATUS                    ReturnCode;
  FW_CMD                        *pFwCmd;
  PT_INPUT_PAYLOAD_MEMORY_INFO  *pInput;

  if (pDimm == NULL || ppPayloadMemoryInfoPage == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (PageNum == MEMORY_INFO_PAGE_4 && !IsFisAtLeast (pDimm, 2, 0)) {
    return EFI_UNSUPPORTED;
  }
  // The page comes back in the small payload: a larger size would be copied
  // from beyond it.
  if (PageSize > FW_CMD_SMALL_PAYLOAD_SIZE) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtGetLog, SubopMemInfo);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *ppPayloadMemoryInfoPage = AllocateZeroPool (PageSize);
  if (*ppPayloadMemoryInfoPage == NULL) {
    FreeFwCmd (pFwCmd);
    return EFI_OUT_OF_RESOURCES;
  }

  pInput                    = (PT_INPUT_PAYLOAD_MEMORY_INFO *)pFwCmd->InputPayload;
  pInput->MemoryPage        = PageNum;
  pFwCmd->InputPayloadSize  = sizeof (*pInput);
  pFwCmd->OutputPayloadSize = PageSize;
  ReturnCode = SendFwCmd (pDimm, pFwCmd, "MemoryInfoPage", TRUE, *ppPayloadMemoryInfoPage, PageSize);
  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (*ppPayloadMemoryInfoPage);
    *ppPayloadMemoryInfoPage = NULL;
  }
  return ReturnCode;
}

EFI_STATUS
FwCmdInjectError (
  IN  DIMM         *pDimm,
  IN  UINT8        ErrorType,
  IN  const UINT8  *pInputPayload,
  OUT UINT8        *pFwStatus
  )
{
  EFI_STATUS  ReturnCode;
  FW_CMD      *pFwCmd;

  if (pDimm == NULL || pInputPayload == NULL || pFwStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pFwCmd = NewFwCmd (pDimm, PtInjectError, ErrorType);
  if (pFwCmd == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  CopyMem_S (pFwCmd->InputPayload, FW_CMD_SMALL_PAYLOAD_SIZE, pInputPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  pFwCmd->InputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  ReturnCode = PassThru (pDimm, pFwCmd, PT_TIMEOUT_INTERVAL);
  *pFwStatus = pFwCmd->Status;
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed to inject error, error: %x\n", ReturnCode);
    if (pFwCmd->Status == FIS_STS_INJECTION_DISABLED) {
      NVDIMM_DBG ("FW Error injection is not enabled");
    }
    ReturnCode = ConvertFwCmdFailure (pFwCmd, ReturnCode);
  }

  FreeFwCmd (pFwCmd);
  return ReturnCode;
}
