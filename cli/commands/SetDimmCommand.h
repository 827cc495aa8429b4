/** @file
  set -dimm: changes the average power reporting time constant of modules,
  or injects (or clears) one kind of error in their firmware.
**/

#ifndef CLI_COMMANDS_SET_DIMM_COMMAND_H_
#define CLI_COMMANDS_SET_DIMM_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function of set -dimm. The time constant is asked for per module
  unless "-force" is given; an injection is never asked for.

  @retval EFI_SUCCESS            Every module handled took the change.
  @retval EFI_INVALID_PARAMETER  A syntax or selection error, or a property
                                 value that is refused.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module.
  @retval EFI_UNSUPPORTED        A fatal media error was asked for.
  @retval others                 As the command status's general status maps.
**/
EFI_STATUS
SetDimm (
  IN COMMAND  *pCmd
  );

/// Registers the set -dimm template.
EFI_STATUS
RegisterSetDimmCommand (
  VOID
  );

#endif // CLI_COMMANDS_SET_DIMM_COMMAND_H_
