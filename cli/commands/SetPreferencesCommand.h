/** @file
  set -preferences: the module-identifier form and the default capacity unit
  of the output, the App Direct interleave settings that new goals use, and
  the debug log level.
**/

#ifndef CLI_COMMANDS_SET_PREFERENCES_COMMAND_H_
#define CLI_COMMANDS_SET_PREFERENCES_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/**
  Splits an App Direct setting "(IMCSize)_(ChannelSize)" into its two size
  codes (64B 1, 128B 2, 256B 4, 4KB 64, 1GB 128; letter case ignored).

  @param[out] pImcInterleaving      The iMC code; 0 unless the whole value reads.
  @param[out] pChannelInterleaving  The channel code; 0 unless the whole value reads.

  @retval EFI_SUCCESS            Both codes are set.
  @retval EFI_INVALID_PARAMETER  A NULL argument, not exactly two parts, or
                                 a part that names no size.
  @retval EFI_OUT_OF_RESOURCES   The value could not be split.
**/
EFI_STATUS
ParseAppDirectGranularity (
  IN  const CHAR16  *pValue,
  OUT UINT8         *pImcInterleaving,
  OUT UINT8         *pChannelInterleaving
  );

/**
  Run function of set -preferences. Each property given reports its own
  outcome; a later one is handled after an earlier one failed.

  @retval EFI_SUCCESS            Every property given was stored.
  @retval EFI_INVALID_PARAMETER  No property, or a value that is refused.
  @retval EFI_NOT_FOUND          The driver cannot be reached or the display
                                 preferences cannot be read.
  @retval others                 The first failure of storing a property.
**/
EFI_STATUS
SetPreferences (
  IN COMMAND  *pCmd
  );

/// Registers the set -preferences template.
EFI_STATUS
RegisterSetPreferencesCommand (
  VOID
  );

#endif // CLI_COMMANDS_SET_PREFERENCES_COMMAND_H_
