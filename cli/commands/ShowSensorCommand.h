/** @file
  show -sensor: the ten sensors of the selected modules with their values
  and, on request, their alarm, throttling and shutdown thresholds.
**/

#ifndef CLI_COMMANDS_SHOW_SENSOR_COMMAND_H_
#define CLI_COMMANDS_SHOW_SENSOR_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Run function of show -sensor. A module whose sensors cannot be read is
  reported and left out; the others are printed.

  @retval EFI_SUCCESS            The last module read was read.
  @retval EFI_INVALID_PARAMETER  A bad "-a"/"-d" combination or name, a bad
                                 "-dimm" value, or an unknown sensor name.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The last module's sensor read failed
                                 (EFI_NOT_READY: it is not manageable).
**/
EFI_STATUS
ShowSensor (
  IN COMMAND  *pCmd
  );

/// Registers the show -sensor template.
EFI_STATUS
RegisterShowSensorCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_SENSOR_COMMAND_H_
