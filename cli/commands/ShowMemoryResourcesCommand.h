/** @file
  show -memoryresources: how the platform's DDR and persistent memory is
  allocated, as one table.
**/

#ifndef CLI_COMMANDS_SHOW_MEMORY_RESOURCES_COMMAND_H_
#define CLI_COMMANDS_SHOW_MEMORY_RESOURCES_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: five rows (volatile, App Direct, cache, inaccessible,
  physical) of DDR, persistent-module and total capacity.

  @retval EFI_SUCCESS            Printed; also when the capacities could not
                                 all be read (they print as "Unknown").
  @retval EFI_INVALID_PARAMETER  No command, or a bad "-units" value.
  @retval EFI_NOT_FOUND          No display preferences, or no driver.
  @retval others                 Making a total's capacity text failed.
**/
EFI_STATUS
ShowMemoryResources (
  IN COMMAND  *pCmd
  );

/// Registers the template of show -memoryresources.
EFI_STATUS
RegisterShowMemoryResourcesCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_MEMORY_RESOURCES_COMMAND_H_
