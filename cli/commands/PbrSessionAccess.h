/** @file
  What the session commands (start, stop, show, dump and load -session)
  share: their target, the options every one of them has, the opening of the
  recording service, the administrator check and the confirmation before a
  session's content is dropped.
**/

#ifndef CLI_COMMANDS_PBR_SESSION_ACCESS_H_
#define CLI_COMMANDS_PBR_SESSION_ACCESS_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/Pbr.h>

#define SESSION_TARGET  u"-session"

/// The "-session" slot of every session template: required, no value.
#define SESSION_TARGET_SLOT  TARGET_SLOT (SESSION_TARGET, NULL, TRUE, ValueEmpty)

/// Queued for a caller without administrator rights (EFI_UNSUPPORTED).
#define SESSION_ERR_NOT_ADMIN \
  u"Error: The dimcfg command you have attempted to execute requires administrator privileges."

/// Printed when a confirmation cannot be read.
#define SESSION_ERR_INVALID_INPUT  u"Error: Invalid data input."

/**
  The common start of a session command: the recording service is opened and
  the caller checked to be an administrator, in the order the command asks.

  @param[in]  pCmd          The running command; takes the message.
  @param[in]  ServiceFirst  TRUE to open the service before the check.
  @param[out] ppPbr         Receives the service.

  @retval EFI_SUCCESS      *ppPbr holds it.
  @retval EFI_NOT_FOUND    It could not be opened ("Error: Communication with
                           the device driver failed." queued).
  @retval EFI_UNSUPPORTED  The caller is not an administrator
                           (SESSION_ERR_NOT_ADMIN queued).
**/
EFI_STATUS
BeginSessionCommand (
  IN  COMMAND       *pCmd,
  IN  BOOLEAN       ServiceFirst,
  OUT PBR_PROTOCOL  **ppPbr
  );

/**
  Prints a warning at once and asks whether to go on. Called before anything
  is queued in the command's context, so the warning leaves at once.

  @param[in]  pCmd        The running command.
  @param[in]  pWarning    The warning, with its line end.
  @param[out] pConfirmed  TRUE when the answer was yes.

  @retval EFI_SUCCESS  Answered; *pConfirmed tells how.
  @retval others       The answer could not be read ("Error: Invalid data
                       input." printed); *pConfirmed is FALSE.
**/
EFI_STATUS
ConfirmSessionChange (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pWarning,
  OUT BOOLEAN       *pConfirmed
  );

#endif // CLI_COMMANDS_PBR_SESSION_ACCESS_H_
