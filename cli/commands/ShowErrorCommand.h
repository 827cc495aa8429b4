/** @file
  show -error: the entries of the thermal or the media error log of each
  selected module.
**/

#ifndef CLI_COMMANDS_SHOW_ERROR_COMMAND_H_
#define CLI_COMMANDS_SHOW_ERROR_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -error template.
EFI_STATUS
RegisterShowErrorCommand (
  VOID
  );

/**
  Run function of show -error: the entries of one log (Thermal or Media,
  the high- or low-priority one) of each manageable module (of those "-dimm"
  names), from a sequence number on, at most Count per module.

  @retval EFI_SUCCESS            The last module read was read.
  @retval EFI_INVALID_PARAMETER  A syntax error, or a listed module is not manageable.
  @retval EFI_NOT_FOUND          The driver cannot be reached, no module, or
                                 no manageable module.
  @retval others                 The last module's log could not be read, or
                                 a module list or "-dimm" value failed.
**/
EFI_STATUS
ShowErrorCommand (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_SHOW_ERROR_COMMAND_H_
