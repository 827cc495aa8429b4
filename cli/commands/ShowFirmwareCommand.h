/** @file
  show -dimm -firmware: the running and staged firmware of the manageable
  modules, the result of the last update and what an activation needs.
**/

#ifndef CLI_COMMANDS_SHOW_FIRMWARE_COMMAND_H_
#define CLI_COMMANDS_SHOW_FIRMWARE_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function of show -dimm -firmware: one data set per manageable module
  selected, in the table view or, with "-a" or "-d", the list view.

  @retval EFI_SUCCESS            At least one module was printed.
  @retval EFI_INVALID_PARAMETER  No command or printer context, a bad "-a"/"-d"
                                 combination or name, a bad "-dimm" value, or a
                                 named module that is not manageable.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no manageable
                                 module was selected.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The module list could not be read.
**/
EFI_STATUS
ShowFirmware (
  IN COMMAND  *pCmd
  );

/// Registers the show -dimm -firmware template.
EFI_STATUS
RegisterShowFirmwareCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_FIRMWARE_COMMAND_H_
