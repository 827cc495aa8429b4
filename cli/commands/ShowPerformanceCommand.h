/** @file
  show -performance: the media and request counters of each module.
**/

#ifndef CLI_COMMANDS_SHOW_PERFORMANCE_COMMAND_H_
#define CLI_COMMANDS_SHOW_PERFORMANCE_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -performance template.
EFI_STATUS
RegisterShowPerformanceCommand (
  VOID
  );

/**
  Run function of show -performance: every counter, or those the target's
  comma-separated value names, of each manageable module (of those "-dimm"
  names).

  @retval EFI_SUCCESS            Printed.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or a listed module is not manageable.
  @retval EFI_NOT_FOUND          The driver cannot be reached, no module, or the
                                 counters could not be read.
  @retval others                 The module list or "-dimm" value failed.
**/
EFI_STATUS
ShowPerformance (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_SHOW_PERFORMANCE_COMMAND_H_
