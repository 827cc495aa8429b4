/** @file
  Module selection of the commands: the module records of the system, the
  module ids a "-dimm" value names, the manageable modules, checks of a
  selection, and number lists.

  Record arrays come back sorted by DimmID; every array handed out is a
  pool block the caller releases. Messages meant for the user are queued in
  the command's printer context, which is marked buffered first.
**/

#ifndef CLI_DIMM_SELECTION_H_
#define CLI_DIMM_SELECTION_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/Command.h>
#include <common/NvmRecords.h>

/**
  The records of every module, functional and non-functional, sorted by
  DimmID. The non-functional ones are read with GetDimm over their own
  records, so they carry the categories too.

  @param[in]  pNvmDimmConfigProtocol  The configuration protocol.
  @param[in]  pCmd                    The command whose printer context takes the messages.
  @param[in]  DimmInfoCategories      DIMM_INFO_CATEGORY_ bits to fill.
  @param[out] ppDimms                 Receives the new array; NULL on failure.
  @param[out] pDimmCount              Receives the number of records.

  @retval EFI_SUCCESS            *pDimmCount records in *ppDimms.
  @retval EFI_INVALID_PARAMETER  An argument is NULL ("NULL input parameter." logged).
  @retval EFI_NOT_FOUND          No module at all ("No PMem modules in the system.").
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The failing count, list, record or sort step.
**/
EFI_STATUS
GetAllDimmList (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  COMMAND                  *pCmd,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  );

/**
  The records of the functional modules, sorted by DimmID.

  @retval EFI_SUCCESS            *pDimmCount records in *ppDimms.
  @retval EFI_INVALID_PARAMETER  An argument is NULL ("NULL input parameter." logged).
  @retval EFI_NOT_FOUND          No functional module; no message.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The failing count, list or sort step.
**/
EFI_STATUS
GetDimmList (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  COMMAND                  *pCmd,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  );

/**
  The DimmIDs, ascending, of every module (functional or not) that is
  manageable and, when asked, not in a population violation. Failures are
  logged only; nothing is queued.

  @param[in]  pNvmDimmConfigProtocol      The configuration protocol.
  @param[in]  ExcludePopulationViolation  TRUE to leave out modules in a population violation.
  @param[out] pDimmIdsCount               Receives the number of ids kept.
  @param[out] ppDimmIds                   Receives the new id array (sized for
                                          every module), also when no id is
                                          kept; NULL on failure.

  @retval EFI_SUCCESS                  At least one id.
  @retval NVM_ERR_NO_MANAGEABLE_DIMMS  (17, no error bit) modules exist but none qualifies.
  @retval EFI_INVALID_PARAMETER        An argument is NULL.
  @retval EFI_NOT_FOUND                No module at all.
  @retval EFI_OUT_OF_RESOURCES         Memory ran out.
  @retval others                       The failing count, list, record or sort step.
**/
EFI_STATUS
GetAllManageableDimmsNumberAndId (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT32                   *pDimmIdsCount,
  OUT UINT16                   **ppDimmIds
  );

/// GetAllManageableDimmsNumberAndId over the functional modules only.
EFI_STATUS
GetManageableDimmsNumberAndId (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT32                   *pDimmIdsCount,
  OUT UINT16                   **ppDimmIds
  );

/**
  The DimmIDs a "-dimm" value names, in the order of its comma-separated
  items. An item that reads as a number (decimal or "0x" hexadecimal) is a
  module handle, any other a UID (compared ignoring case); both forms are
  accepted whatever the display preference. No blanks are removed.

  @param[in]  pCmd         The command whose printer context takes the messages.
  @param[in]  pDimmString  The value.
  @param[in]  pDimms       The modules to look in.
  @param[in]  DimmCount    Number of records in pDimms.
  @param[out] ppDimmIds    Receives the new id array; NULL on failure and for
                           an empty value.
  @param[out] pDimmIdsCount  Receives the number of ids.

  @retval EFI_SUCCESS            Every item names a module, each a different one.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, a number above 32 bits,
                                 or two items name the same module.
  @retval EFI_NOT_FOUND          An item names no module.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
GetDimmIdsFromString (
  IN  COMMAND          *pCmd,
  IN  const CHAR16     *pDimmString,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT16           **ppDimmIds,
  OUT UINT32           *pDimmIdsCount
  );

/**
  Adds to a list the members of every region that holds a namespace, each
  once. The members are the entries of the region records (the low 16 bits
  of the modules' device handles).

  @param[in,out] pDimmIds       The list; holds Capacity entries.
  @param[in,out] pDimmIdsCount  Entries in use; at most Capacity.
  @param[in]     Capacity       Entries the list can hold.

  @retval EFI_SUCCESS            Added (or nothing to add).
  @retval EFI_INVALID_PARAMETER  An argument is NULL or *pDimmIdsCount is above Capacity.
  @retval EFI_OUT_OF_RESOURCES   The list is full; the entries added so far stay.
  @retval others                 The protocol could not be opened, or the
                                 region or namespace listing failed (the command
                                 result of its general status, EFI_ABORTED for 0).
**/
EFI_STATUS
GetDimmIdsWithNamespaces (
  IN OUT UINT16  *pDimmIds,
  IN OUT UINT32  *pDimmIdsCount,
  IN     UINT32  Capacity
  );

/**
  The first record with a DimmID.

  @param[in]  DimmId      The DimmID.
  @param[in]  pDimms      The records.
  @param[in]  DimmsCount  Number of records.
  @param[out] pDimmHandle Receives its DimmHandle.
  @param[out] pDimmIndex  Receives its position.

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          No record has it; the outputs are unchanged.
  @retval EFI_INVALID_PARAMETER  pDimms, pDimmHandle or pDimmIndex is NULL.
**/
EFI_STATUS
GetDimmHandleByDimmId (
  IN  UINT16           DimmId,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmsCount,
  OUT UINT32           *pDimmHandle,
  OUT UINT32           *pDimmIndex
  );

/**
  FALSE when a listed id belongs to a record that is not manageable. Ids
  without a record are ignored; an empty id list is TRUE. A NULL array with
  a non-zero count is FALSE.
**/
BOOLEAN
AllDimmsInListManageable (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount
  );

/**
  FALSE when a listed id belongs to a record in a population violation.
  Ids without a record are ignored; an empty id list is TRUE. A NULL array
  with a non-zero count is FALSE.
**/
BOOLEAN
NoDimmInListInPopulationViolation (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount
  );

/**
  TRUE when every listed id has a record whose master passphrase is
  enabled, or, with AcceptNewInterface, whose firmware interface version is
  3.2 or later.

  @retval FALSE  A NULL array or a zero count, a listed id without a
                 record, or a module that passes neither way.
**/
BOOLEAN
AllDimmsInListHaveMasterPassphraseEnabled (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount,
  IN BOOLEAN          AcceptNewInterface
  );

/**
  The order of two DIMM_INFO records by DimmID, for BubbleSort.

  @retval -1  The first is smaller.
  @retval 0   Equal, or a NULL record.
  @retval 1   The first is larger.
**/
INT32
CompareDimmIdInDimmInfo (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/// TRUE when Value is one of the Count entries of pList; FALSE for NULL.
BOOLEAN
IsValueInU16List (
  IN const UINT16  *pList OPTIONAL,
  IN UINT32        Count,
  IN UINT16        Value
  );

/**
  A module's identifier as the CLI_DEFAULT_DIMM_ID preference asks: the
  handle ("0x%04x", "0x%08x" above 0xFFFF) or the UID (cut to fit).

  @retval EFI_SUCCESS            pText holds it.
  @retval EFI_INVALID_PARAMETER  pText is NULL.
  @retval other                  The preferences could not be read; "Unable to
                                 retrieve user display preferences." was printed.
**/
EFI_STATUS
GetPreferredDimmIdString (
  IN  UINT32        DimmHandle,
  IN  const CHAR16  *pDimmUid OPTIONAL,
  OUT CHAR16        *pText,
  IN  UINT32        TextSize
  );

/**
  The numbers of a comma-separated list (decimal or "0x" hexadecimal),
  each of 16 bits.

  @param[in]  pList     The list.
  @param[out] ppValues  Receives the new array; NULL on failure and for an empty list.
  @param[out] pCount    Receives the number of values.

  @retval EFI_SUCCESS            Every item is a number of at most 0xFFFF.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, or an item is no number
                                 or above 0xFFFF.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
GetUintsFromString (
  IN  const CHAR16  *pList,
  OUT UINT16        **ppValues,
  OUT UINT32        *pCount
  );

/**
  TRUE when the command has the property and its value reads as a number
  (decimal or "0x" hexadecimal), which goes to *pValue; FALSE otherwise
  (also for NULL arguments), *pValue then unchanged.
**/
BOOLEAN
GetPropertyUint64 (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pPropertyName,
  OUT UINT64        *pValue
  );

#endif // CLI_DIMM_SELECTION_H_
