/** @file
  show -register: the boot status register of modules, field by field. The
  template is kept apart from the registry of the command line: no command
  line reaches it.
**/

#ifndef CLI_COMMANDS_SHOW_REGISTER_COMMAND_H_
#define CLI_COMMANDS_SHOW_REGISTER_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -register template (the command line's registry never does).
EFI_STATUS
RegisterShowRegisterCommand (
  VOID
  );

/**
  Run function of show -register: per functional module (those "-dimm"
  names when it has a value) its identifier and, unless "-register" names
  only "OS", its boot status register decoded.

  @retval EFI_SUCCESS            Printed.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, a target is missing, or a bad
                                 "-register" value.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no functional module.
  @retval others                 As the general status of the register reads.
**/
EFI_STATUS
ShowRegister (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_SHOW_REGISTER_COMMAND_H_
