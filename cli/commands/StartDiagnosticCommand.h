/** @file
  start -diagnostic: runs the quick, configuration, security and firmware
  tests one after the other and prints each result with its sub-tests.
**/

#ifndef CLI_COMMANDS_START_DIAGNOSTIC_COMMAND_H_
#define CLI_COMMANDS_START_DIAGNOSTIC_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>

/// Registers the start -diagnostic template.
EFI_STATUS
RegisterStartDiagnosticCommand (
  VOID
  );

/**
  The test mask of a "-diagnostic" value: every test for an empty value,
  else the OR of the comma-separated names "Quick", "Config", "Security" and
  "FW" (any case); 0 when an item is none of them.
**/
UINT8
DiagnosticTestMask (
  IN const CHAR16  *pValue OPTIONAL
  );

/**
  Run function of start -diagnostic: each selected test in the order quick,
  configuration, security, firmware; "-dimm" narrows only the quick test.

  @retval EFI_SUCCESS            The last test that ran succeeded (findings
                                 are no failure).
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, or an unknown test name.
  @retval EFI_NOT_FOUND          The preferences or the driver cannot be
                                 reached.
  @retval others                 The module list or the "-dimm" value could
                                 not be read, or the last test failed.
**/
EFI_STATUS
StartDiagnosticCmd (
  IN COMMAND  *pCmd
  );

#endif // CLI_COMMANDS_START_DIAGNOSTIC_COMMAND_H_
