/** @file
  The configuration protocol's security-state operations and the optional
  configuration data policy (the average power reporting time constant) of
  modules.
**/

#ifndef DRIVER_SECURITY_OPS_H_
#define DRIVER_SECURITY_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>

/// The security-state code of modules whose state words differ.
#define SECURITY_STATE_MIXED  9

//
// Security operations of SetSecurityState.
//
#define SECURITY_OPERATION_SET_PASSPHRASE         1
#define SECURITY_OPERATION_CHANGE_PASSPHRASE      2
#define SECURITY_OPERATION_DISABLE_PASSPHRASE     3
#define SECURITY_OPERATION_UNLOCK_DEVICE          4
#define SECURITY_OPERATION_FREEZE_DEVICE          5
#define SECURITY_OPERATION_ERASE_DEVICE           6
#define SECURITY_OPERATION_SET_MASTER_PASSPHRASE  7
#define SECURITY_OPERATION_MASTER_ERASE_DEVICE    8

/// Offset of the average power reporting time constant in the policy answer.
#define OPTIONAL_POLICY_TIME_CONSTANT_OFFSET  4

/**
  Slot 13. The common security state of the target modules (manageable and
  functional; no ids: all of them).

  @param[in]  pThis           The protocol instance.
  @param[in]  pDimmIds        Module ids.
  @param[in]  DimmIdsCount    Number of ids.
  @param[out] pSecurityState  The SECURITY_STATE_ code of the modules' common
                              state word, SECURITY_STATE_MIXED when the words
                              differ.
  @param[out] pCommandStatus  General status 0 on success; 37 or 39 on the
                              module whose state could not be read.

  @retval EFI_SUCCESS            *pSecurityState holds the code.
  @retval EFI_INVALID_PARAMETER  A NULL argument (no status written).
  @retval others                 The target check or a module's read failed.
**/
EFI_STATUS
EFIAPI
GetSecurityState (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  OUT UINT8                    *pSecurityState,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 14. The platform supports none of the security operations, so every
  request is refused before any module is touched. The passphrases are
  neither read nor kept.

  @param[out] pCommandStatus  Reset to general status 290 (NULL: skipped).

  @retval EFI_UNSUPPORTED  Always.
**/
EFI_STATUS
EFIAPI
SetSecurityState (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   SecurityOperation,
  IN  CHAR8                    *pPassphrase OPTIONAL,
  IN  CHAR8                    *pNewPassphrase OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 38. Sets the average power reporting time constant of the target
  modules (manageable and functional; no ids: all of them), one module after
  the other. Each module gets object status 0, 37 (security violation), 270
  (busy) or 230 (another failure); 290 when there is no constant to set. A
  running address range scrub stops the loop with 261.

  @param[in]  pThis                               The protocol instance.
  @param[in]  pDimmIds                            Module ids; NULL with a count of 0.
  @param[in]  DimmIdsCount                        Number of ids.
  @param[in]  Reserved                            Not used.
  @param[in]  pAveragePowerReportingTimeConstant  The constant; NULL: nothing to set.
  @param[out] pCommandStatus                      Receives the statuses.

  @retval EFI_SUCCESS            The last module's write (or read) succeeded.
  @retval EFI_INVALID_PARAMETER  A NULL argument (general status 5).
  @retval EFI_DEVICE_ERROR       A policy could not be read, or a scrub runs.
  @retval others                 The mixed-SKU or target check failed, or the
                                 last module's write failed.
**/
EFI_STATUS
EFIAPI
SetOptionalConfigurationDataPolicy (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    Reserved,
  IN  INT32                    *pAveragePowerReportingTimeConstant OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_SECURITY_OPS_H_
