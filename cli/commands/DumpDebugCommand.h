/** @file
  dump -debug: the firmware debug logs of the selected modules, saved into
  files and, with a dictionary, decoded into text files beside them.
**/

#ifndef CLI_COMMANDS_DUMP_DEBUG_COMMAND_H_
#define CLI_COMMANDS_DUMP_DEBUG_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the dump -debug template.
EFI_STATUS
RegisterDumpDebugCommand (
  VOID
  );

/**
  Run function of dump -debug: for each selected module its media, SRAM and
  SPI logs into "<prefix>_<UID>_0x<handle>_<source>.bin", and with "-dict"
  the decoded text into the same name ending ".txt".

  @retval EFI_SUCCESS            Every selected module had a log saved.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or "-destination" is missing.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module.
  @retval EFI_LOAD_ERROR         The dictionary is missing or holds no entry.
  @retval EFI_END_OF_FILE        The dictionary's existence could not be checked.
  @retval EFI_DEVICE_ERROR       A selected module had none of its logs saved.
  @retval others                 The module list or "-dimm" value could not be read.
**/
EFI_STATUS
DumpDebugCommand (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_DUMP_DEBUG_COMMAND_H_
