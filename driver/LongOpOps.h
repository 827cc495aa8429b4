/** @file
  The configuration-protocol operations that hand one module request to the
  module core: the status of a module's long operation, a firmware debug log,
  and the format operation, which the system does not support.
**/

#ifndef DRIVER_LONG_OP_OPS_H_
#define DRIVER_LONG_OP_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>

/**
  Slot 46. The long operation a manageable module reports and how it ended.
  Each output is written only on success and only when given.

  @param[in]  pThis             Not used.
  @param[in]  DimmID            The module.
  @param[out] pCmdOpcode        Opcode of the long operation.
  @param[out] pCmdSubOpcode     Its sub-opcode.
  @param[out] pPercentComplete  Percentage done.
  @param[out] pEtc              Estimated seconds to completion.
  @param[out] pLongOpEfiStatus  The operation's own result; EFI_NO_RESPONSE
                                while it still runs.

  @retval EFI_SUCCESS            The outputs hold the status.
  @retval EFI_INVALID_PARAMETER  The module is unknown or unmanageable
                                 (nothing is sent).
  @retval EFI_UNSUPPORTED        A module of interface 1.0 to 1.5 answered
                                 FIS status 3, 4 or 10.
  @retval others                 The module's read failed.
**/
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
  );

/**
  Slot 37. Reads one firmware debug log of a manageable module.

  @param[in]  LogSource            FW_DEBUG_LOG_SOURCE_ (0 media, 1 SRAM, 2 SPI).
  @param[in]  Reserved             Must be 0.
  @param[out] ppDebugLogBuffer     Receives a new pool buffer the caller
                                   releases; NULL on failure.
  @param[out] pDebugLogBufferSize  Receives the bytes read; 0 on failure.
  @param[out] pCommandStatus       Receives general status 5 or 11, or the
                                   module's status (17, and on a failed read
                                   195, 90 or 3 beside what the module core
                                   sets).

  @retval EFI_SUCCESS            The log is in the buffer.
  @retval EFI_INVALID_PARAMETER  A NULL argument, Reserved not 0, a source
                                 above 2, or an unknown or unmanageable module.
  @retval EFI_NOT_STARTED        The media log is empty.
  @retval others                 The read failed.
**/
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
  );

/**
  Slot 44. Formatting is not supported; no module is touched.

  @retval EFI_UNSUPPORTED        General status 290, for every valid call.
  @retval EFI_INVALID_PARAMETER  pThis or pCommandStatus is NULL (general
                                 status 5 when there is a command status).
**/
EFI_STATUS
EFIAPI
FormatDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  BOOLEAN                  Recovery,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_LONG_OP_OPS_H_
