/** @file
  The command-line application: UefiMain runs one command line from the
  shell parameters; ExecuteParsedCommand runs a parsed command for every
  caller; the two status maps give exit codes and command results.
**/

#ifndef CLI_NVM_DIMM_CLI_H_
#define CLI_NVM_DIMM_CLI_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/CommandStatus.h>

/// A help word is among the arguments.
extern BOOLEAN  gHelpRequested;
/// The help of all commands is to be printed.
extern BOOLEAN  gFullHelpRequested;

/// Set by library start the first time the caller is found not to be an
/// administrator; never cleared in the process.
extern UINT32   gNvmApiNotAdmin;

/**
  Runs the command line of the shell parameters: help words, the
  recording or playback notice and tag, transport defaults, registration,
  parse, syntax errors or help, and the command between driver binding start
  and stop.

  @return The command line's status (EfiStatusToExitCode gives the exit code).
**/
EFI_STATUS
EFIAPI
UefiMain (
  IN EFI_HANDLE  ImageHandle,
  IN VOID        *pSystemTable OPTIONAL
  );

/**
  Registers every command template, in the order of the registry.

  @return The first failing registration's status, else EFI_SUCCESS.
**/
EFI_STATUS
RegisterCommands (
  VOID
  );

/**
  Starts the driver binding for a command. On failure logs "Issue with driver
  initialization" and prints the message of the failure's status; the caller
  stops the binding all the same.

  @return The status of the binding start.
**/
EFI_STATUS
StartCommandDriverBinding (
  VOID
  );

/**
  Runs a parsed command: with a fresh printer context ("-o" applied) when it
  is printer controlled and has none.

  @return The run function's status; EFI_INVALID_PARAMETER for a NULL
          command or run function; the printer's failure.
**/
EFI_STATUS
ExecuteParsedCommand (
  IN COMMAND  *pCmd
  );

/**
  Rewrites the help words among the tokens: a help word as verb leaves only
  that token and asks for the full help; others become one "-h" right after
  the verb.
**/
VOID
NormalizeHelpArguments (
  IN OUT CHAR16         **ppTokens,
  IN OUT COMMAND_INPUT  *pInput
  );

/// The command result of a general NVM status.
EFI_STATUS
NvmStatusToEfiStatus (
  IN NVM_STATUS  Code
  );

/**
  Keeps a byte copy of the last parsed command, as library start's store of it.
**/
VOID
nvm_save_last_command (
  IN const COMMAND  *pCmd
  );

#endif // CLI_NVM_DIMM_CLI_H_
