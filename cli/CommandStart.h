/** @file
  The first steps that many commands share, each with the message the
  commands give when it fails: the display options of "-a" and "-d", and the
  configuration protocol.
**/

#ifndef CLI_COMMAND_START_H_
#define CLI_COMMAND_START_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/Command.h>
#include <cli/CommandHelpers.h>

/**
  Allocates the display options and fills them with CheckAllAndDisplayOptions.

  @param[in]  pCmd                       The parsed command.
  @param[in]  ppAllowedDisplayValues     The names "-d" accepts.
  @param[in]  AllowedDisplayValuesCount  Number of names.
  @param[out] ppDispOptions              Receives the options, also on a failed
                                         check; NULL when they could not be
                                         allocated. Release with FreeDisplayOptions.

  @retval EFI_SUCCESS           Checked.
  @retval EFI_INVALID_PARAMETER pCmd or ppDispOptions is NULL.
  @retval EFI_OUT_OF_RESOURCES  No memory ("Error: There is not enough memory
                                to complete the requested operation." queued).
  @retval others                As CheckAllAndDisplayOptions (its message queued).
**/
EFI_STATUS
AllocateDisplayOptions (
  IN  COMMAND              *pCmd,
  IN  const CHAR16 *const  *ppAllowedDisplayValues,
  IN  UINT32               AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS  **ppDispOptions
  );

/// Releases display options with their "-d" text; NULL is ignored.
VOID
FreeDisplayOptions (
  IN CMD_DISPLAY_OPTIONS  *pDispOptions OPTIONAL
  );

/**
  Opens the configuration protocol for a command.

  @retval EFI_SUCCESS    *ppNvmDimmConfigProtocol holds it.
  @retval EFI_NOT_FOUND  It could not be opened; *ppNvmDimmConfigProtocol is
                         NULL ("Error: Communication with the device driver
                         failed." queued).
**/
EFI_STATUS
OpenConfigProtocolForCommand (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol
  );

/**
  The start of a command with display options: AllocateDisplayOptions, then
  OpenConfigProtocolForCommand; the first failure ends it, its message queued.

  @param[out] ppDispOptions            As AllocateDisplayOptions.
  @param[out] ppNvmDimmConfigProtocol  As OpenConfigProtocolForCommand; not
                                       touched when the options failed.
**/
EFI_STATUS
StartDisplayCommand (
  IN  COMMAND                  *pCmd,
  IN  const CHAR16 *const      *ppAllowedDisplayValues,
  IN  UINT32                   AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS      **ppDispOptions,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol
  );

#endif // CLI_COMMAND_START_H_
