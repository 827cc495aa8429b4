/** @file
  start -format: formatting modules, which the driver does not support. The
  template is kept apart from the registry of the command line: no command
  line reaches it.
**/

#ifndef CLI_COMMANDS_START_FORMAT_COMMAND_H_
#define CLI_COMMANDS_START_FORMAT_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the start -format template (the command line's registry never does).
EFI_STATUS
RegisterStartFormatCommand (
  VOID
  );

/**
  Run function of start -format: asks for each target module unless
  forced, then hands them to the format operation.

  @retval EFI_UNSUPPORTED        The format operation refused (always).
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or a named module is not manageable.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module to format.
  @retval EFI_NOT_STARTED        A question was not answered yes.
  @retval others                 The module list or "-dimm" value could not be read.
**/
EFI_STATUS
StartFormat (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_START_FORMAT_COMMAND_H_
