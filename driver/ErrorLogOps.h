/** @file
  The configuration protocol's error operations: reading entries of the
  modules' firmware error logs, and making a module's firmware pretend an
  error (or forget one it was made to pretend).
**/

#ifndef DRIVER_ERROR_LOG_OPS_H_
#define DRIVER_ERROR_LOG_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmConfig.h>

//
// Injection types of InjectError.
//
#define ERROR_INJ_POISON                1   ///< poison at an address
#define ERROR_INJ_TEMPERATURE           2   ///< a media temperature
#define ERROR_INJ_PACKAGE_SPARING       3   ///< trigger package sparing
#define ERROR_INJ_PERCENTAGE_REMAINING  4   ///< a percentage-remaining value
#define ERROR_INJ_FATAL_MEDIA_ERR       5   ///< a fatal media error
#define ERROR_INJ_DIRTY_SHUTDOWN        6   ///< a dirty shutdown

/**
  Slot 36. Reads entries of one firmware error log (thermal or media, high
  or low priority) of every target module in turn into one record array,
  until the array is full. The array's Capacity records are zeroed first.

  @param[in]     pThis           The protocol instance.
  @param[in]     pDimmIds        Module ids; NULL when DimmIdsCount is 0 (then
                                 every manageable module).
  @param[in]     DimmIdsCount    Ids in pDimmIds.
  @param[in]     ThermalError    Non-zero for the thermal log, 0 for media.
  @param[in]     SequenceNumber  First entry wanted (large payload only).
  @param[in]     HighLevel       Non-zero for the high-priority log.
  @param[in,out] pErrorLogCount  The capacity of pErrorLogs on entry; the
                                 records written on return, in every case.
  @param[out]    pErrorLogs      The records.
  @param[out]    pCommandStatus  General status 0 once the targets are
                                 resolved; 5 for a NULL argument.

  @retval EFI_SUCCESS            Every target read, or the array is full.
  @retval EFI_INVALID_PARAMETER  A NULL argument (0 records), or a target
                                 rejected (statuses in pCommandStatus).
  @retval others                 VerifyTargetDimms' failure (0 records), or a
                                 module's read failed: the records gathered
                                 before it stay and are counted.
**/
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
  );

/**
  Slot 47. Injects (ClearStatus 0) or clears (non-zero) one kind of error on
  every manageable, functional target module, then reads each target's boot
  status register and bits again into its module record. Each module's
  outcome is its object status: 0, 76 (a fatal media error cleared), 3
  (firmware failure), 75 (injection not enabled), 39 (security state locked
  or unreadable, poison), 261 (a scrub runs, poison), 290 (package sparing
  not possible).

  @param[in]  pThis                    The protocol instance.
  @param[in]  pDimmIds                 Module ids; NULL when DimmIdsCount is 0.
  @param[in]  DimmIdsCount             Ids in pDimmIds.
  @param[in]  ErrorInjectionType       ERROR_INJ_; any other type sends nothing.
  @param[in]  ClearStatus              Non-zero clears an earlier injection.
  @param[in]  pInjectTemperatureValue  Whole degrees Celsius; needed by type 2.
  @param[in]  pInjectPoisonAddress     Needed by type 1.
  @param[in]  pPoisonType              Needed by type 1.
  @param[in]  pPercentageRemaining     Needed by type 4.
  @param[out] pCommandStatus           The per-module statuses.

  @retval EFI_SUCCESS            The last module handled succeeded and the
                                 boot statuses were read.
  @retval EFI_INVALID_PARAMETER  A NULL argument (general status 5), a target
                                 rejected, an argument the type needs missing
                                 (status 5 on the first target), or the last
                                 module handled was locked.
  @retval EFI_OUT_OF_RESOURCES   No pool for the payload (status 272 on the
                                 first target).
  @retval EFI_DEVICE_ERROR       The last module handled failed, or a scrub
                                 runs on a module of a poison injection (the
                                 later modules are not touched, no boot
                                 status is read).
  @retval EFI_UNSUPPORTED        The last module handled could not spare, or
                                 its platform has injection disabled.
  @retval others                 The last module's security state could not
                                 be read, or a boot status read failed.
**/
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
  );

#endif // DRIVER_ERROR_LOG_OPS_H_
