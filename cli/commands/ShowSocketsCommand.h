/** @file
  show -socket: each socket's mapped-memory limit and the memory mapped.
**/

#ifndef CLI_COMMANDS_SHOW_SOCKETS_COMMAND_H_
#define CLI_COMMANDS_SHOW_SOCKETS_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: one entry per socket of the platform's socket SKU tables,
  or per socket the "-socket" value names.

  @retval EFI_SUCCESS            Listed, or the platform has no socket SKU limits.
  @retval EFI_INVALID_PARAMETER  No command, "-a" with "-d", a bad "-d" name,
                                 a bad "-socket" or "-units" value.
  @retval EFI_NOT_FOUND          No driver, no display preferences, or a
                                 named socket the platform does not report.
  @retval others                 The socket operation or a capacity text failed.
**/
EFI_STATUS
ShowSockets (
  IN COMMAND  *pCmd
  );

/// Registers the template of show -socket.
EFI_STATUS
RegisterShowSocketsCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_SOCKETS_COMMAND_H_
