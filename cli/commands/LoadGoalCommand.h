/** @file
  load -goal: goals created from a goal file, then shown with show -goal.
**/

#ifndef CLI_COMMANDS_LOAD_GOAL_COMMAND_H_
#define CLI_COMMANDS_LOAD_GOAL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: asks (unless "-force" or an XML form), creates the goals of
  the "-source" file and runs show -goal.

  @retval EFI_SUCCESS  Loaded, or the question was answered no.
  @retval others       A check failed, the file is unusable (status 141), or
                       the result of the load's general status.
**/
EFI_STATUS
LoadGoal (
  IN COMMAND  *pCmd
  );

/// Registers the template of load -goal.
EFI_STATUS
RegisterLoadGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_LOAD_GOAL_COMMAND_H_
