/** @file
  delete -goal: removes pending memory allocation goals before the
  platform firmware applies them.
**/

#ifndef CLI_COMMANDS_DELETE_GOAL_COMMAND_H_
#define CLI_COMMANDS_DELETE_GOAL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: deletes the goals of the named modules or sockets (all
  modules by default) and prints each module's outcome.

  @return The result of the goal operation's general status, or the failure
          of a check before it (its message queued).
**/
EFI_STATUS
DeleteGoal (
  IN COMMAND  *pCmd
  );

/// Registers the template of delete -goal.
EFI_STATUS
RegisterDeleteGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_DELETE_GOAL_COMMAND_H_
