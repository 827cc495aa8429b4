/** @file
  show -goal: the pending memory allocation goals of the modules, and its
  table view, which create -goal also prints as its preview.
**/

#ifndef CLI_COMMANDS_SHOW_GOAL_COMMAND_H_
#define CLI_COMMANDS_SHOW_GOAL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>
#include <driver/GoalOps.h>

#define GOAL_TARGET  u"-goal"

/// The message of a goal operation that met a corrupted configuration partition.
#define GOAL_ERR_PCD_CORRUPTED                                                                    \
  u"Error: Unable to complete operation due to existing PCD Configuration partition corruption. " \
  u"Use create -f -goal to override current PCD and create goal."

/**
  Run function: the pending goals of all modules, of those "-dimm" names or
  of the sockets "-socket" names; the table view, or the detailed view with
  "-a" or "-d".

  @retval EFI_SUCCESS            Listed, or there are no goals.
  @retval EFI_INVALID_PARAMETER  No command, a bad option or target value.
  @retval EFI_NOT_FOUND          No driver, no module, or no display preferences.
  @retval others                 Reading the goals or making the texts failed.
**/
EFI_STATUS
ShowGoal (
  IN COMMAND  *pCmd
  );

/**
  Writes the goals in the table view's keys into "/ConfigGoalList" of the
  command's printer context and binds the views.

  @retval EFI_SUCCESS  Written.
  @retval others       The first identifier or capacity text that could not be made.
**/
EFI_STATUS
ShowGoalPrintTableView (
  IN COMMAND               *pCmd,
  IN const DIMM_GOAL_INFO  *pGoals,
  IN UINT16                DisplayUnit,
  IN UINT32                Count
  );

/// Registers the template of show -goal.
EFI_STATUS
RegisterShowGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_GOAL_COMMAND_H_
