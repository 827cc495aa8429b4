/** @file
  load -session: reads a session image from a file as the session, ready to
  be played back (start -session -mode playback or playback_manual).
**/

#ifndef CLI_COMMANDS_LOAD_SESSION_COMMAND_H_
#define CLI_COMMANDS_LOAD_SESSION_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the load -session template.
EFI_STATUS
RegisterLoadSessionCommand (
  VOID
  );

/**
  Run function of load -session: the "-source" file becomes the session; the
  next tag to play back is the first.

  @retval EFI_SUCCESS            Loaded.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, no "-source", or the file is
                                 no session image.
  @retval EFI_NOT_FOUND          The recording service cannot be reached.
  @retval EFI_LOAD_ERROR         The file is empty.
  @retval EFI_UNSUPPORTED        The caller is not an administrator.
  @retval others                 The failure of reading the file or of
                                 taking the image.
**/
EFI_STATUS
LoadSession (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_LOAD_SESSION_COMMAND_H_
