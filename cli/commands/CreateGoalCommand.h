/** @file
  create -goal: a new memory allocation goal from percentages of the
  targeted modules' capacity, previewed and confirmed unless forced.
**/

#ifndef CLI_COMMANDS_CREATE_GOAL_COMMAND_H_
#define CLI_COMMANDS_CREATE_GOAL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: checks the properties, previews what the platform will get
  and asks (unless "-force" or an XML form), writes the goal and runs
  show -goal.

  @retval EFI_SUCCESS            Written, or the question was answered no.
  @retval EFI_INVALID_PARAMETER  No command, a bad target or property value,
                                 an unanswerable question, automatic provisioning.
  @retval EFI_NOT_FOUND          No driver, no module or no display preferences.
  @retval others                 The result of the goal operation's status.
**/
EFI_STATUS
CreateGoal (
  IN COMMAND  *pCmd
  );

/// Registers the template of create -goal.
EFI_STATUS
RegisterCreateGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_CREATE_GOAL_COMMAND_H_
