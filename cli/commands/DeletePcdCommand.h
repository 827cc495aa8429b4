/** @file
  delete -pcd: clears the configuration partition of the selected modules,
  so that the platform firmware finds no configuration at the next boot.
  The label storage area is never cleared here.
**/

#ifndef CLI_COMMANDS_DELETE_PCD_COMMAND_H_
#define CLI_COMMANDS_DELETE_PCD_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Run function of delete -pcd.
EFI_STATUS
DeletePcdCmd (
  IN COMMAND  *pCmd
  );

/// Registers the delete -pcd template.
EFI_STATUS
RegisterDeletePcdCommand (
  VOID
  );

#endif // CLI_COMMANDS_DELETE_PCD_COMMAND_H_
