/** @file
  show -topology: every memory module of the platform, DDR and persistent,
  with its place.
**/

#ifndef CLI_COMMANDS_SHOW_TOPOLOGY_COMMAND_H_
#define CLI_COMMANDS_SHOW_TOPOLOGY_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function: identifier, memory type, capacity, SMBIOS handle and device
  locator of each module; with "-a" also its location and bank label, as a
  tree of sockets, dies, controllers, channels and slots when the topology
  came from a revision-2 PMTT.

  @retval EFI_SUCCESS            Listed.
  @retval EFI_INVALID_PARAMETER  No command, a bad "-socket", "-dimm" or
                                 "-units" value.
  @retval EFI_NOT_FOUND          No driver, no display preferences, no
                                 module, or a socket without a selected module.
  @retval others                 The module list, the topology or a text failed.
**/
EFI_STATUS
ShowTopology (
  IN COMMAND  *pCmd
  );

/// Registers the template of show -topology.
EFI_STATUS
RegisterShowTopologyCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_TOPOLOGY_COMMAND_H_
