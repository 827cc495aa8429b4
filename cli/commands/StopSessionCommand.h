/** @file
  stop -session: ends the recording or playback, freeing the session.
**/

#ifndef CLI_COMMANDS_STOP_SESSION_COMMAND_H_
#define CLI_COMMANDS_STOP_SESSION_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the stop -session template.
EFI_STATUS
RegisterStopSessionCommand (
  VOID
  );

/**
  Run function of stop -session: back to normal mode after a confirmation
  (none with "-force"); without a session only says so.

  @retval EFI_SUCCESS            Stopped, nothing was running, or the answer was no.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or the answer could not be read.
  @retval EFI_NOT_FOUND          The recording service cannot be reached.
  @retval EFI_UNSUPPORTED        The caller is not an administrator.
  @retval others                 The failure of the recording service.
**/
EFI_STATUS
StopSession (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_STOP_SESSION_COMMAND_H_
