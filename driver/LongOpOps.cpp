/** @file
  Long-operation status, firmware debug log and format.
**/

#include <driver/LongOpOps.h>

#include <Library/MemoryAllocationLib.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

/// The highest debug-log source a caller can ask for.
#define FW_DEBUG_LOG_SOURCE_MAX  FW_DEBUG_LOG_SOURCE_SPI

/**
  TRUE when a failed long-operation read only means that the module's
  interface (1.0 to 1.5) cannot report one: FIS status 3, 4 or 10.
**/
static BOOLEAN
IsLongOpStatusUnsupported (
  IN const DIMM  *pDimm,
  IN UINT8       FisStatus
  )
{
  if (pDimm->FwVer.FwApiMajor != 1 || pDimm->FwVer.FwApiMinor > 5) {
    return FALSE;
  }
  return (BOOLEAN)(FisStatus == FIS_STS_INTERNAL_DEVICE_ERR || FisStatus == FIS_STS_UNSUPPORTED_CMD ||
                   FisStatus == FIS_STS_DATA_NOT_SET);
}

EFI_STATUS
EFIAPI
GetLongOpStatus (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  IN  UINT16                   DimmID,
  OUT UINT8                    *pCmdOpcode OPTIONAL,
  OUT UINT8                    *pCmdSubOpcode OPTIONAL,
  OUT UINT16                   *pPercentComplete OPTIONAL,
  OUT UINT32                   *pEtc OPTIONAL,
  OUT EFI_STATUS               *pLongOpEfiStatus OPTIONAL
  )
{
  PT_OUTPUT_PAYLOAD_LONG_OP_STATUS  LongOp;
  DIMM                              *pDimm;
  UINT8                             FisStatus;
  EFI_STATUS                        LongOpEfiStatus;
  EFI_STATUS                        ReturnCode;

  (VOID)pThis;
  if (gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pDimm = GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL || !IsDimmManageable (pDimm)) {
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (&LongOp, sizeof (LongOp));
  FisStatus  = FIS_STS_SUCCESS;
  ReturnCode = FwCmdGetLongOperationStatus (pDimm, &FisStatus, (UINT8 *)&LongOp);
  if (EFI_ERROR (ReturnCode)) {
    if (IsLongOpStatusUnsupported (pDimm, FisStatus)) {
      return EFI_UNSUPPORTED;
    }
    return ReturnCode;
  }

  LongOpEfiStatus = MapFisStatusToEfiStatus (LongOp.StatusCode);
  NVDIMM_DBG ("Long operation status converted from FW code %d to EFI code %d", LongOp.StatusCode,
              LongOpEfiStatus);
  if (pLongOpEfiStatus != NULL) {
    *pLongOpEfiStatus = LongOpEfiStatus;
  }
  if (pCmdOpcode != NULL) {
    *pCmdOpcode = LongOp.CmdOpcode;
  }
  if (pCmdSubOpcode != NULL) {
    *pCmdSubOpcode = LongOp.CmdSubOpcode;
  }
  if (pPercentComplete != NULL) {
    *pPercentComplete = LongOp.PercentComplete;
  }
  if (pEtc != NULL) {
    *pEtc = LongOp.EstimatedTimeToCompletion;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetFwDebugLog (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    LogSource,
  IN  UINT32                   Reserved,
  OUT VOID                     **ppDebugLogBuffer,
  OUT UINT64                   *pDebugLogBufferSize,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  DIMM        *pDimm;
  UINT8       *pLog;
  UINT64      LogSize;
  NVM_STATUS  ModuleStatus;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || ppDebugLogBuffer == NULL || pDebugLogBufferSize == NULL || pCommandStatus == NULL ||
      Reserved != 0 || LogSource > FW_DEBUG_LOG_SOURCE_MAX)
  {
    NVDIMM_DBG ("Invalid parameter");
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }
  // A failed call never leaves the caller a buffer to release.
  *ppDebugLogBuffer    = NULL;
  *pDebugLogBufferSize = 0;

  pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL) {
    SetCmdStatus (pCommandStatus, NVM_ERR_DIMM_NOT_FOUND);
    return EFI_INVALID_PARAMETER;
  }
  if (!IsDimmManageable (pDimm)) {
    SetObjStatus (pCommandStatus, pDimm->DeviceHandle, NULL, 0, NVM_ERR_NO_MANAGEABLE_DIMMS, OBJECT_TYPE_DIMM);
    return EFI_INVALID_PARAMETER;
  }

  pLog       = NULL;
  LogSize    = 0;
  ReturnCode = FwCmdGetFwDebugLog (pDimm, LogSource, &pLog, &LogSize, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    if (ReturnCode == EFI_SECURITY_VIOLATION) {
      ModuleStatus = NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED;
    } else if (ReturnCode == EFI_NO_MEDIA) {
      ModuleStatus = NVM_ERR_MEDIA_DISABLED;
    } else {
      ModuleStatus = NVM_ERR_COMMAND_FAILED;
    }
    SetDimmObjStatus (pCommandStatus, pDimm, ModuleStatus);
    // The module core leaves a buffer it made with the caller also on failure.
    ReleasePool (pLog);
    return ReturnCode;
  }

  *ppDebugLogBuffer    = pLog;
  *pDebugLogBufferSize = LogSize;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
FormatDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  BOOLEAN                  Recovery,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  (VOID)pDimmIds;
  (VOID)DimmIdsCount;
  (VOID)Recovery;
  if (pThis == NULL || pCommandStatus == NULL) {
    if (pCommandStatus != NULL) {
      SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    }
    return EFI_INVALID_PARAMETER;
  }
  SetCmdStatus (pCommandStatus, NVM_ERR_UNSUPPORTED);
  return EFI_UNSUPPORTED;
}
