/** @file
  The modules a show command works on: the start that the commands over a
  module list share (the configuration protocol, the module records and the
  ids the "-dimm" value names), and the manageable modules when no module
  was named. Messages are queued in the command's printer context.
**/

#ifndef CLI_COMMAND_DIMMS_H_
#define CLI_COMMAND_DIMMS_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>

/// Which module records OpenCommandDimms reads.
#define COMMAND_DIMMS_ALL         0   ///< functional and non-functional (GetAllDimmList)
#define COMMAND_DIMMS_FUNCTIONAL  1   ///< functional only (GetDimmList)

/**
  Opens the configuration protocol, reads the module records and turns a
  non-empty "-dimm" value into the ids of manageable modules.

  @param[in]  pCmd                     The command.
  @param[in]  Which                    COMMAND_DIMMS_ALL or COMMAND_DIMMS_FUNCTIONAL.
  @param[out] ppNvmDimmConfigProtocol  Receives the protocol.
  @param[out] ppDimms                  Receives the records; the caller releases them.
  @param[out] pDimmCount               Receives their number.
  @param[out] ppDimmIds                Receives the named ids (NULL when none
                                       was named); the caller releases them.
  @param[out] pDimmIdsCount            Receives their number (0 when none was named).

  @retval EFI_SUCCESS            Done.
  @retval EFI_NOT_FOUND          The protocol cannot be opened ("Error:
                                 Communication with the device driver
                                 failed."), no module ("No functional PMem
                                 modules in the system."), or a named module
                                 is not there.
  @retval EFI_INVALID_PARAMETER  A named module is not manageable ("Error: The
                                 specified device is not manageable by the
                                 driver."), or the value is malformed.
  @retval others                 The module records or the value could not be read.
**/
EFI_STATUS
OpenCommandDimms (
  IN  COMMAND                  *pCmd,
  IN  UINT8                    Which,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  );

/**
  Opens the configuration protocol and reads the module records with the
  DIMM_INFO_CATEGORY_ bits asked for.

  @retval EFI_SUCCESS    Done; the caller releases *ppDimms.
  @retval EFI_NOT_FOUND  The protocol cannot be opened ("Error: Communication
                         with the device driver failed.") or there is no
                         module ("No functional PMem modules in the system.").
  @retval others         The module records could not be read.
**/
EFI_STATUS
OpenCommandDimmRecords (
  IN  COMMAND                  *pCmd,
  IN  UINT8                    Which,
  IN  UINT16                   DimmInfoCategories,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  );

/**
  The ids a non-empty "-dimm" value names, each of a manageable module.

  @param[out] ppDimmIds      Receives the ids (NULL when none was named); the caller releases them.
  @param[out] pDimmIdsCount  Receives their number (0 when none was named).

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  A named module is not manageable ("Error: The
                                 specified device is not manageable by the
                                 driver."), or the value is malformed.
  @retval others                 As GetDimmIdsFromString (its message queued).
**/
EFI_STATUS
GetCommandDimmTargets (
  IN  COMMAND          *pCmd,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT16           **ppDimmIds,
  OUT UINT32           *pDimmIdsCount
  );

/**
  The socket ids of a non-empty "-socket" value.

  @param[out] ppSocketIds      Receives the ids (NULL when none was given); the caller releases them.
  @param[out] pSocketIdsCount  Receives their number.

  @retval EFI_SUCCESS  Done.
  @retval others       Not a list of 16-bit numbers ("Syntax Error: Incorrect
                       value for target -socket." queued).
**/
EFI_STATUS
GetCommandSocketTargets (
  IN  COMMAND  *pCmd,
  OUT UINT16   **ppSocketIds,
  OUT UINT32   *pSocketIdsCount
  );

/**
  The ids of the manageable modules (of every module, or of the functional
  ones), for a command that was given no module.

  @param[in]  pCmd                        The command.
  @param[in]  pNvmDimmConfigProtocol      The configuration protocol.
  @param[in]  Which                       COMMAND_DIMMS_ALL or COMMAND_DIMMS_FUNCTIONAL.
  @param[in]  ExcludePopulationViolation  TRUE to leave out modules in a population violation.
  @param[out] ppDimmIds                   Receives the ids; the caller releases them.
  @param[out] pDimmIdsCount               Receives their number.

  @retval EFI_SUCCESS    At least one id.
  @retval EFI_NOT_FOUND  No module qualifies ("No manageable PMem modules in the system.").
  @retval others         The modules could not be read ("Error: Internal function error.").
**/
EFI_STATUS
GetCommandManageableDimms (
  IN  COMMAND                  *pCmd,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  UINT8                    Which,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  );

/**
  A module's record and its identifier as the display preference asks.

  @param[in]  DimmId      The module's DimmID.
  @param[in]  pDimms      The module records.
  @param[in]  DimmCount   Their number.
  @param[out] pDimmIndex  Receives the position of the module's record;
                          unchanged when there is none.
  @param[out] pText       Receives the identifier.
  @param[in]  TextSize    Characters pText holds.

  @retval EFI_SUCCESS    Done.
  @retval EFI_NOT_FOUND  No record has the DimmID.
  @retval others         The preference could not be read (its message printed).
**/
EFI_STATUS
GetCommandDimmIdString (
  IN  UINT16           DimmId,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT32           *pDimmIndex,
  OUT CHAR16           *pText,
  IN  UINT32           TextSize
  );

#endif // CLI_COMMAND_DIMMS_H_
