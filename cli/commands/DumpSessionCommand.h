/** @file
  dump -session: writes the session image, stamped with this software's and
  the operating system's versions, to a file.
**/

#ifndef CLI_COMMANDS_DUMP_SESSION_COMMAND_H_
#define CLI_COMMANDS_DUMP_SESSION_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the dump -session template.
EFI_STATUS
RegisterDumpSessionCommand (
  VOID
  );

/**
  Run function of dump -session: the image of the session to the
  "-destination" file, created or emptied first.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or the file could not be written.
  @retval EFI_NOT_FOUND          The recording service cannot be reached, or
                                 there is no session.
  @retval EFI_OUT_OF_RESOURCES   No "-destination", or memory ran out.
  @retval EFI_UNSUPPORTED        The caller is not an administrator.
  @retval others                 The failure of composing the image.
**/
EFI_STATUS
DumpSession (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_DUMP_SESSION_COMMAND_H_
