/*
 * Runs the command line inside the library, either from a process's argc and argv or from one
 * command string. nvm_run_cli converts the arguments, initialises the library, runs UefiMain and
 * then tears everything down, in that order. RunCliCommandLine does no initialisation itself; it
 * borrows or builds the command registry, parses the string and executes the result.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>

#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmDriver.h>
#include <shim/Console.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/ShellParameters.h>

NVM_API int
nvm_run_cli (
  int   argc,
  char  *argv[]
  )
{
  EFI_STATUS  Status;
  INT32       InitStatus;
  CHAR16      *pMessage;
  UINT32      ExitCode;

  Status = PrepareCliArguments (argc, (const CHAR8 *const *)argv);
  if (Status == EFI_OUT_OF_RESOURCES) {
    PrintToStdout (CLI_ERR_OUT_OF_MEMORY u"\n");
    return (int)EfiStatusToExitCode (Status);
  }

  // Whatever the other failure was, the exit code is that of an invalid parameter; only too many
  // arguments also get a message.
  if (EFI_ERROR (Status)) {
    if (argc > SHELL_MAX_ARGUMENTS) {
      PrintToStdout (u"Syntax Error: Exceeded input parameters limit.\n");
    }

    return (int)EfiStatusToExitCode (EFI_INVALID_PARAMETER);
  }

  InitStatus = nvm_internal_init (FALSE);
  // Missing permissions do not stop the run: UefiMain is still called and decides the exit code.
  if (InitStatus != NVM_SUCCESS && InitStatus != NVM_ERR_INVALID_PERMISSIONS) {
    pMessage = GetStatusCodeMessage (NULL, (NVM_STATUS)InitStatus);
    PrintToStdout (u"Failed to intialize nvm library (%d): %ls.\n", InitStatus, pMessage != NULL ? pMessage : u"");
    ReleasePool (pMessage);
    FreeCliArguments ();
    return InitStatus;
  }

  ExitCode = EfiStatusToExitCode (UefiMain (NULL, NULL));

  // A binding that nvm_init started is still running; unload needs it stopped.
  if (gNvmDimmData != NULL && gNvmDimmData->ControllerHandle != NULL) {
    NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
  }

  NvmApiTearDown ();
  return (int)ExitCode;
}

EFI_STATUS
RunCliCommandLine (
  IN const CHAR16  *pCmdLine
  )
{
  COMMAND_INPUT  Input;
  COMMAND        Cmd;
  EFI_STATUS     Status;
  BOOLEAN        Registered;

  // Zeroed first, so that the two frees at the end find no stray pointers even if parsing stops
  // early.
  ZeroBytes (&Input, sizeof (Input));
  ZeroBytes (&Cmd, sizeof (Cmd));

  // A registry that a running command line holds is used as it is; one made
  // here is emptied again, so repeated calls never register twice.
  Registered = FALSE;
  if (gRegisteredCommandCount == 0) {
    if (EFI_ERROR (RegisterCommands ())) {
      // Removes whatever was registered before the failure; a leftover count would make the next
      // call take a partial registry for a complete one.
      UnregisterCommands ();
      return (EFI_STATUS)NVM_ERR_UNKNOWN;
    }

    Registered = TRUE;
  }

  TokenizeCommandLine (pCmdLine, &Input);
  Status = Parse (&Input, &Cmd);
  if (!EFI_ERROR (Status)) {
    Status = ExecuteParsedCommand (&Cmd);
  }

  FreeCommandValues (&Cmd);
  FreeCommandInput (&Input);
  if (Registered) {
    UnregisterCommands ();
  }

  return Status;
}
