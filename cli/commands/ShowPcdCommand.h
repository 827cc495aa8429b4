/** @file
  show -pcd: the platform configuration data of the selected modules, their
  label storage area and configuration partition, as one list.
**/

#ifndef CLI_COMMANDS_SHOW_PCD_COMMAND_H_
#define CLI_COMMANDS_SHOW_PCD_COMMAND_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/Command.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>

#define PCD_TARGET     u"-pcd"
#define PCD_CONFIG     u"Config"
#define PCD_LSA        u"LSA"
#define PCD_TARGET_ERROR  u"Syntax Error: Incorrect value for target -pcd."
#define DIMM_NOT_MANAGEABLE_ERROR  u"Error: The specified device is not manageable by the driver."

/**
  The first steps of both PCD commands: the configuration protocol, the
  records of every module, a new command status, and the module ids of
  "-dimm" (none: an empty list), every one manageable. The messages are
  queued in the command's printer context. The caller releases what it
  gets, also on failure.

  @retval EFI_SUCCESS            Everything is there.
  @retval EFI_NOT_FOUND          No protocol, or no module at all.
  @retval EFI_OUT_OF_RESOURCES   No command status could be made.
  @retval EFI_INVALID_PARAMETER  A listed module is not manageable.
  @retval others                 The module list or "-dimm" could not be read.
**/
EFI_STATUS
GetPcdCommandTargets (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount,
  OUT COMMAND_STATUS           **ppCommandStatus,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  );

/// Run function of show -pcd.
EFI_STATUS
ShowPcd (
  IN COMMAND  *pCmd
  );

/// Registers the show -pcd template.
EFI_STATUS
RegisterShowPcdCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_PCD_COMMAND_H_
