/** @file
  load -source ... -dimm: updates the firmware of modules from an image file
  one module at a time (a downgrade is confirmed per module) and waits until
  every updated module reports the image staged; with "-examine" it only
  tells whether the image would load and what version it carries.
**/

#ifndef CLI_COMMANDS_LOAD_COMMAND_H_
#define CLI_COMMANDS_LOAD_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>

/// Polls of the staging wait, and the stall after each unfinished one.
#define FW_STAGE_POLL_COUNT          80
#define FW_STAGE_POLL_MICROSECONDS   250000

/**
  Run function of the firmware load.

  @retval EFI_SUCCESS            Every module was updated (or examined).
  @retval EFI_ALREADY_STARTED    A module already had an image staged.
  @retval EFI_INVALID_PARAMETER  A syntax error, or an image that cannot be
                                 read whole.
  @retval EFI_NOT_FOUND          The driver cannot be reached.
  @retval others                 As the first failing module's status maps.
**/
EFI_STATUS
Load (
  IN COMMAND  *pCmd
  );

/// Registers the template of the firmware load.
EFI_STATUS
RegisterLoadCommand (
  VOID
  );

/**
  Whether a module reports a staged image (a version other than all zeros).
  A module that cannot be read counts as having none.
**/
BOOLEAN
FwHasBeenStaged (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN UINT16                   DimmID
  );

/**
  Waits, at most FW_STAGE_POLL_COUNT polls, until every module that took
  the image reports it staged, or its firmware-update long operation failed.
  Modules whose return code is already an error are left alone.

  @param[in]     pCmd                    The command.
  @param[in,out] pCommandStatus          Each module's status is replaced by its outcome.
  @param[in]     pNvmDimmConfigProtocol  The configuration protocol.
  @param[in,out] pReturnCodes            Per module (indexed like pDimms): its EFI status.
  @param[in,out] pNvmCodes               Per module: its NVM status.
  @param[in]     pDimms                  The modules.
  @param[in]     DimmCount               Their number.

  @retval EFI_SUCCESS  Every module came to an end (or none was waited for).
  @retval EFI_ABORTED  A module never reported its image staged (status 312).
**/
EFI_STATUS
BlockForFwStage (
  IN     COMMAND                  *pCmd,
  IN OUT COMMAND_STATUS           *pCommandStatus,
  IN     NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN OUT EFI_STATUS               *pReturnCodes,
  IN OUT NVM_STATUS               *pNvmCodes,
  IN     const DIMM_INFO          *pDimms,
  IN     UINT32                   DimmCount
  );

#endif // CLI_COMMANDS_LOAD_COMMAND_H_
