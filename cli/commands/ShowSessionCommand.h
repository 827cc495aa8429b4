/** @file
  show -session: the tags of the session, one per recorded command line,
  with the one a manual playback replays next marked.
**/

#ifndef CLI_COMMANDS_SHOW_SESSION_COMMAND_H_
#define CLI_COMMANDS_SHOW_SESSION_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -session template.
EFI_STATUS
RegisterShowSessionCommand (
  VOID
  );

/**
  Run function of show -session: "/Session/Tag[n]" with "TagID" ("0x%x" of
  n, "*" after the stored tag index) and "Args" (the recorded command line),
  in the table view.

  @retval EFI_SUCCESS            Listed (also when there are no tags).
  @retval EFI_INVALID_PARAMETER  pCmd is NULL.
  @retval EFI_NOT_FOUND          The display preferences cannot be read, or
                                 the recording service cannot be reached.
  @retval EFI_UNSUPPORTED        The caller is not an administrator.
  @retval others                 The failure of reading the last tag.
**/
EFI_STATUS
ShowSession (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_SHOW_SESSION_COMMAND_H_
