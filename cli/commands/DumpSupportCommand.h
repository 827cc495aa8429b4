/** @file
  dump -support: runs a fixed list of system-wide command lines and, for
  every module, its own command lines and a debug-log dump, with all their
  output written into one text file.
**/

#ifndef CLI_COMMANDS_DUMP_SUPPORT_COMMAND_H_
#define CLI_COMMANDS_DUMP_SUPPORT_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function of dump -support. Once the file is open the command succeeds,
  whatever the commands it runs report.

  @retval EFI_SUCCESS            The file is written.
  @retval EFI_INVALID_PARAMETER  No "-destination", or a file name this
                                 system cannot use.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no
                                 functional module.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out, or the file cannot be opened.
**/
EFI_STATUS
DumpSupportCommand (
  IN COMMAND  *pCmd
  );

/// Registers the dump -support template.
EFI_STATUS
RegisterDumpSupportCommand (
  VOID
  );

#endif // CLI_COMMANDS_DUMP_SUPPORT_COMMAND_H_
