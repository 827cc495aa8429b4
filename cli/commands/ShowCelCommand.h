/** @file
  show -cel: the command effect log of each selected module.
**/

#ifndef CLI_COMMANDS_SHOW_CEL_COMMAND_H_
#define CLI_COMMANDS_SHOW_CEL_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the show -cel template.
EFI_STATUS
RegisterShowCelCommand (
  VOID
  );

/**
  Run function of show -cel: one row per firmware command of the effect log
  of each manageable module that is not in a population violation (of those
  "-dimm" names).

  @retval EFI_SUCCESS            Printed.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or a listed module is not
                                 manageable or in a population violation.
  @retval EFI_NOT_FOUND          The driver cannot be reached, or no module qualifies.
  @retval others                 A module list, "-dimm" value or log read failed.
**/
EFI_STATUS
ShowCelCommand (
  IN COMMAND  *pCmd
  );

/**
  The names of the effect flags of one log entry (bits 32 to 40), joined by
  ", "; "N/A" when bits 32 to 63 are all clear, and an empty text when only
  bits above 40 are set.

  @retval NULL    Out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
CommandEffectString (
  IN UINT64  Entry
  );

#endif // CLI_COMMANDS_SHOW_CEL_COMMAND_H_
