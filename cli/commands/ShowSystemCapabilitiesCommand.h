/** @file
  show -system -capabilities: what the platform firmware supports for
  persistent memory.
**/

#ifndef CLI_COMMANDS_SHOW_SYSTEM_CAPABILITIES_COMMAND_H_
#define CLI_COMMANDS_SHOW_SYSTEM_CAPABILITIES_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: the five default capabilities, all of them ("-a") or the
  listed ones ("-d"), in one data set.

  @retval EFI_SUCCESS            Printed.
  @retval EFI_INVALID_PARAMETER  No command, a bad "-d" name, "-a" with "-d"
                                 or a bad "-units" value.
  @retval EFI_NOT_FOUND          No display preferences, or no driver.
  @retval others                 The capability operation or a capacity text failed.
**/
EFI_STATUS
ShowSystemCapabilities (
  IN COMMAND  *pCmd
  );

/// Registers the template of show -system -capabilities.
EFI_STATUS
RegisterShowSystemCapabilitiesCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_SYSTEM_CAPABILITIES_COMMAND_H_
