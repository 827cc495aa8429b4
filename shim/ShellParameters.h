/** @file
  The shell parameters of the command line and the argument adapter that
  fills them from the narrow argument vector of the process.

  StdOut is the current output stream: every output of the system goes to
  it, and dump -support points it at a file for a while and back. A NULL
  stream stands for the process's own standard stream.
**/

#ifndef SHIM_SHELL_PARAMETERS_H_
#define SHIM_SHELL_PARAMETERS_H_

#include <Base.h>

#include <stdio.h>

/// Entries of the argument vector, program name slot included.
#define SHELL_MAX_ARGUMENTS  256

typedef struct {
  CHAR16  **Argv;   ///< SHELL_MAX_ARGUMENTS entries; slot 0 stays empty.
  UINTN   Argc;     ///< Kept arguments plus one: they fill slots 1 to Argc - 1.
  FILE    *StdIn;
  FILE    *StdOut;  ///< The current output stream.
  FILE    *StdErr;
} EFI_SHELL_PARAMETERS_PROTOCOL;

/// The one instance.
extern EFI_SHELL_PARAMETERS_PROTOCOL  *gShellParameters;

/// "-fast" was given: the driver binding is left alone.
extern UINT8  gCliFastMode;
/// An item of the "-o"/"-output" value was "esx" or "esxtable".
extern UINT8  gCliEsxOutput;
/// "-verbose" or "-v" was given: the logger writes everything.
extern UINT8  gCliVerbose;

/**
  Fills the shell parameters from the process's arguments. "-fast" is taken
  out; "-verbose"/"-v" and an esx item of the "-o"/"-output" value are noted.
  The value after "-o"/"-output" reaches the vector cut at the comma that ends
  its first item. The caller's vector is only read.

  @param[in] Argc  Number of entries of Argv, program name included.
  @param[in] Argv  Narrow arguments; Argv[0] is the program name.

  @retval EFI_SUCCESS            The vector is built and the streams are the standard ones.
  @retval EFI_INVALID_PARAMETER  Argc is below 1 or above SHELL_MAX_ARGUMENTS, Argv or
                                 one of its entries is NULL; nothing is changed.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nothing is changed.
**/
EFI_STATUS
PrepareCliArguments (
  IN INT32        Argc,
  IN const CHAR8 *const *Argv
  );

/**
  Releases the argument vector and every string in it.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
FreeCliArguments (
  VOID
  );

/// TRUE when an item of the "-o"/"-output" value was "esx" or "esxtable".
BOOLEAN
IsEsxOutputRequested (
  VOID
  );

/// TRUE when "-verbose" or "-v" was given.
BOOLEAN
IsVerboseRequested (
  VOID
  );

/// TRUE when "-fast" was given.
BOOLEAN
IsFastModeRequested (
  VOID
  );

/// The current output stream: StdOut, or the process's standard output when none is set.
FILE *
GetCurrentOutputStream (
  VOID
  );

/// The input of prompts: StdIn, or the process's standard input when none is set.
FILE *
GetCurrentInputStream (
  VOID
  );

#endif // SHIM_SHELL_PARAMETERS_H_
