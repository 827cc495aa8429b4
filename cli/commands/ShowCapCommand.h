/** @file
  show -cap: the command access policy of each selected module.
**/

#ifndef CLI_COMMANDS_SHOW_CAP_COMMAND_H_
#define CLI_COMMANDS_SHOW_CAP_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -cap template.
EFI_STATUS
RegisterShowCapCommand (
  VOID
  );

/**
  Run function of show -cap: for each manageable module (of those "-dimm"
  names, initialised or not), the interfaces each covered firmware command
  is restricted to. Each module is asked for as many commands as its own
  interface version covers.

  @retval EFI_SUCCESS            Printed.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or a listed module is not manageable.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module qualifies.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 A module list, "-dimm" value or policy read failed.
**/
EFI_STATUS
ShowCmdAccessPolicy (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_SHOW_CAP_COMMAND_H_
