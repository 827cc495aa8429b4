/** @file
  show -region: the persistent-memory regions (interleave sets) of the
  system.
**/

#ifndef CLI_COMMANDS_SHOW_REGIONS_COMMAND_H_
#define CLI_COMMANDS_SHOW_REGIONS_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: type, capacities, health and members of each region, of
  all sockets or of those "-socket" names; from the modules' configuration
  data, or from the NFIT with "-nfit".

  @retval EFI_SUCCESS            Listed, or there are no regions.
  @retval EFI_INVALID_PARAMETER  No command, "-a" with "-d", a bad "-d"
                                 name, or a bad "-socket" or "-units" value.
  @retval EFI_NOT_FOUND          No driver, or no display preferences.
  @retval others                 The region operations or the texts failed.
**/
EFI_STATUS
ShowRegions (
  IN COMMAND  *pCmd
  );

/// Registers the template of show -region.
EFI_STATUS
RegisterShowRegionsCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_REGIONS_COMMAND_H_
