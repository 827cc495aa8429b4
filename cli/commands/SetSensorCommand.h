/** @file
  set -sensor: changes the alarm threshold and/or the alarm enable bit of
  one of the three settable sensors on the selected manageable modules.
**/

#ifndef CLI_COMMANDS_SET_SENSOR_COMMAND_H_
#define CLI_COMMANDS_SET_SENSOR_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function of set -sensor. Without "-force" each module is asked for.

  @retval EFI_SUCCESS            Every module handled took the change.
  @retval EFI_INVALID_PARAMETER  A syntax or selection error, or a module
                                 refused the value.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module.
  @retval EFI_ABORTED            Nothing was changed (every module skipped).
  @retval others                 As the command status's general status maps.
**/
EFI_STATUS
SetSensor (
  IN COMMAND  *pCmd
  );

/// Registers the set -sensor template.
EFI_STATUS
RegisterSetSensorCommand (
  VOID
  );

#endif // CLI_COMMANDS_SET_SENSOR_COMMAND_H_
