/** @file
  dump -system -config: the current memory allocation of the configured
  modules saved to a goal file.
**/

#ifndef CLI_COMMANDS_DUMP_GOAL_COMMAND_H_
#define CLI_COMMANDS_DUMP_GOAL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: writes the goal file "-destination" names.

  @return The result of the dump's general status, or the failure of a check
          before it (its message queued).
**/
EFI_STATUS
DumpGoal (
  IN COMMAND  *pCmd
  );

/// Registers the template of dump -system -config.
EFI_STATUS
RegisterDumpGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_DUMP_GOAL_COMMAND_H_
