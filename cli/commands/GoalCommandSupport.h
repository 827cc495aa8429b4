/** @file
  What create -goal and load -goal share: the refusal while the platform
  provisions capacity itself, the security check before their question, and
  the show -goal command line they run after a goal was written.
**/

#ifndef CLI_COMMANDS_GOAL_COMMAND_SUPPORT_H_
#define CLI_COMMANDS_GOAL_COMMAND_SUPPORT_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/NvmRecords.h>

/// Printed before the question when a target has security enabled and unlocked.
#define GOAL_SECURITY_WARNING \
  u"WARNING: Goal will not be applied unless security is disabled prior to platform firmware (BIOS) provisioning!"

/**
  TRUE when a named module (or, with none named, any module) has security
  enabled and not locked.
**/
BOOLEAN
IsSecurityEnabledOnDimms (
  IN const DIMM_INFO  *pDimms,
  IN UINT32           DimmCount,
  IN const UINT16     *pDimmIds OPTIONAL,
  IN UINT32           DimmIdsCount
  );

/**
  Goals are not created by hand while the platform provisions capacity
  itself.

  @retval EFI_SUCCESS            Manual goals are allowed.
  @retval EFI_INVALID_PARAMETER  Automatic provisioning is on ("Error: Automatic
                                 provisioning is enabled. Please disable to
                                 manually create goals." queued).
**/
EFI_STATUS
CheckManualProvisioning (
  IN COMMAND  *pCmd
  );

/**
  Builds the show -goal line of a goal command (its output form, "-units"
  when the command had it, the sockets when given), parses it and runs it
  in its own printer context; pHeader, when given, is printed at once just
  before it runs.

  @param[in] pCmd         The goal command; takes the messages.
  @param[in] DisplayUnit  The unit "-units" asked for.
  @param[in] pSocketIds   Sockets passed on, or NULL.
  @param[in] SocketCount  Their number.
  @param[in] pHeader      Text printed at once first, or NULL.

  @retval EFI_SUCCESS     show -goal ran (its own result is not looked at).
  @retval others          The line could not be built or parsed ("Error:
                          Internal function error." queued).
**/
EFI_STATUS
RunShowGoalAfterGoalCommand (
  IN COMMAND       *pCmd,
  IN UINT16        DisplayUnit,
  IN const UINT16  *pSocketIds OPTIONAL,
  IN UINT32        SocketCount,
  IN const CHAR16  *pHeader OPTIONAL
  );

#endif // CLI_COMMANDS_GOAL_COMMAND_SUPPORT_H_
