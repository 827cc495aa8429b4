/** @file
  show -preferences: the module-identifier form, the default capacity unit,
  the App Direct interleave settings of the driver and the debug log level.
**/

#ifndef CLI_COMMANDS_SHOW_PREFERENCES_COMMAND_H_
#define CLI_COMMANDS_SHOW_PREFERENCES_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/CommandStatus.h>
#include <common/DisplayPreferences.h>
#include <driver/NvmDimmConfig.h>

/// The target of show -preferences and set -preferences.
#define PREFERENCES_TARGET  u"-preferences"

/**
  The start that show -preferences and set -preferences share: the
  configuration protocol, the driver preferences and the display
  preferences, each failure with its message queued.

  @param[in]  pOperation  Names the command in the command status of a
                          failed driver-preferences read.

  @retval EFI_SUCCESS    All were read.
  @retval EFI_NOT_FOUND  The driver cannot be reached, or the display
                         preferences cannot be read.
  @retval others         The driver preferences' status, mapped.
**/
EFI_STATUS
ReadPreferencesForCommand (
  IN  COMMAND                  *pCmd,
  IN  const CHAR16             *pOperation,
  IN  COMMAND_STATUS           *pCommandStatus,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DRIVER_PREFERENCES       *pDriverPreferences,
  OUT DISPLAY_PREFERENCES      *pDisplayPreferences
  );

/**
  Run function of show -preferences.

  @retval EFI_SUCCESS    Every preference was shown.
  @retval EFI_NOT_FOUND  The driver cannot be reached, the display
                         preferences cannot be read, or the configuration
                         holds no DBG_LOG_LEVEL.
  @retval others         As the driver preferences' read maps, or the read
                         of the log level failed.
**/
EFI_STATUS
ShowPreferences (
  IN COMMAND  *pCmd
  );

/// Registers the show -preferences template.
EFI_STATUS
RegisterShowPreferencesCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_PREFERENCES_COMMAND_H_
