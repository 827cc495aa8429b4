/** @file
  start -session: begins a recording of all device traffic, or a playback of
  a loaded session, either at once (every recorded command line replayed in
  this process) or one recorded command line per later process.
**/

#ifndef CLI_COMMANDS_START_SESSION_COMMAND_H_
#define CLI_COMMANDS_START_SESSION_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/Pbr.h>
#include <common/Printer.h>

/// Registers the start -session template.
EFI_STATUS
RegisterStartSessionCommand (
  VOID
  );

/**
  Run function of start -session. "-mode" is "record", "playback" or
  "playback_manual" (any case); "-tag" names the first tag to play back and
  is checked before anything changes.

  @retval EFI_SUCCESS            Started (and, for "playback", replayed).
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, the mode is unknown, "-tag"
                                 is not a 32-bit number, or the confirmation
                                 could not be read.
  @retval EFI_NOT_FOUND          The recording service cannot be reached,
                                 or the session has no such tag.
  @retval EFI_NOT_READY          Playback without a loaded session.
  @retval EFI_UNSUPPORTED        The caller is not an administrator.
  @retval others                 The failure of the recording service.
**/
EFI_STATUS
StartSession (
  IN COMMAND  *pCmd
  );

/**
  Replays the recorded command lines from tag StartTag to the last, each
  between driver binding start and stop with the session moved to its tag,
  storing the index of the next tag before each. A tag named "driver:
  initialization" stops the replay.

  @param[in] pPrinterCtx  Takes the messages of the replay itself.
  @param[in] pPbr         The recording service.
  @param[in] StartTag     The first tag to replay.

  @return The status of the last binding stop (EFI_SUCCESS when nothing was
          replayed); the replayed commands' own statuses are not returned.
          The failure of reading the tags. EFI_ALREADY_STARTED, and nothing
          replayed, when a replayed line calls it again.
**/
EFI_STATUS
ExecuteCommands (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN PBR_PROTOCOL     *pPbr,
  IN UINT32           StartTag
  );

/**
  Runs one command line: tokenised, parsed and, when it parses, run
  (ExecuteParsedCommand). A line that does not parse prints nothing.

  @retval EFI_INVALID_PARAMETER  pLine is NULL, or the line does not parse.
  @retval others                 The parse's or the run's status.
**/
EFI_STATUS
ExecuteCommand (
  IN const CHAR16  *pLine
  );

#endif // CLI_COMMANDS_START_SESSION_COMMAND_H_
