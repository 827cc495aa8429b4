/*
 * Turns a command's "-dimm" and "-socket" values into id lists, and reads the module records the
 * "-dimm" ids are resolved against. OpenCommandDimms chains the two module steps:
 * OpenCommandDimmRecords reads the records, then GetCommandDimmTargets looks the named ids up in
 * them, so the records must come first. Success with a count of 0 from the target functions means
 * nothing was named; a caller can then turn to GetCommandManageableDimms, which treats an empty
 * result as an error instead.
 */
#include <cli/CommandDimms.h>

#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <common/ProtocolUtility.h>

EFI_STATUS
OpenCommandDimmRecords (
  IN  COMMAND                  *pCmd,
  IN  UINT8                    Which,
  IN  UINT16                   DimmInfoCategories,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  EFI_STATUS  Status;

  *ppDimms    = NULL;
  *pDimmCount = 0;

  Status = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)ppNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (Status)) {
    // Whatever error the open returned, the caller sees EFI_NOT_FOUND, the same status as for a
    // system without modules; only the queued message tells the two apart.
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls\n", CLI_ERR_DRIVER_COMMUNICATION);
    return EFI_NOT_FOUND;
  }

  // Any Which value other than COMMAND_DIMMS_FUNCTIONAL takes the path that reads all modules.
  Status = (Which == COMMAND_DIMMS_FUNCTIONAL)
           ? GetDimmList (*ppNvmDimmConfigProtocol, pCmd, DimmInfoCategories, ppDimms, pDimmCount)
           : GetAllDimmList (*ppNvmDimmConfigProtocol, pCmd, DimmInfoCategories, ppDimms, pDimmCount);
  // Only this status gets a message here; other errors are passed on without one being added.
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pCmd, Status, u"%ls\n", u"No functional PMem modules in the system.");
  }

  return Status;
}

EFI_STATUS
OpenCommandDimms (
  IN  COMMAND                  *pCmd,
  IN  UINT8                    Which,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  )
{
  EFI_STATUS  Status;

  *ppDimmIds     = NULL;
  *pDimmIdsCount = 0;
  Status         = OpenCommandDimmRecords (pCmd, Which, DIMM_INFO_CATEGORY_NONE, ppNvmDimmConfigProtocol, ppDimms,
                                           pDimmCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // The records are already in *ppDimms, so a caller must release them even when this step fails.
  return GetCommandDimmTargets (pCmd, *ppDimms, *pDimmCount, ppDimmIds, pDimmIdsCount);
}

EFI_STATUS
GetCommandDimmTargets (
  IN  COMMAND          *pCmd,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT16           **ppDimmIds,
  OUT UINT32           *pDimmIdsCount
  )
{
  CHAR16      *pTargetValue;
  EFI_STATUS  Status;

  *ppDimmIds     = NULL;
  *pDimmIdsCount = 0;
  pTargetValue   = GetTargetValue (pCmd, DIMM_TARGET);
  // NULL means the target is absent, an empty text that it was typed without a value; both count
  // as no module named.
  if (pTargetValue == NULL || pTargetValue[0] == u'\0') {
    return EFI_SUCCESS;
  }

  Status = GetDimmIdsFromString (pCmd, pTargetValue, pDimms, DimmCount, ppDimmIds, pDimmIdsCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Target value is not a valid Dimm ID");
    return Status;
  }

  // The id list is already allocated here, so on this error *ppDimmIds stays set and is still the
  // caller's to release.
  if (!AllDimmsInListManageable (pDimms, DimmCount, *ppDimmIds, *pDimmIdsCount)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls\n", u"Error: The specified device is not manageable by the driver.");
    return EFI_INVALID_PARAMETER;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
GetCommandSocketTargets (
  IN  COMMAND  *pCmd,
  OUT UINT16   **ppSocketIds,
  OUT UINT32   *pSocketIdsCount
  )
{
  CHAR16      *pTargetValue;
  EFI_STATUS  Status;

  *ppSocketIds     = NULL;
  *pSocketIdsCount = 0;
  pTargetValue     = GetTargetValue (pCmd, SOCKET_TARGET);
  if (pTargetValue == NULL || pTargetValue[0] == u'\0') {
    return EFI_SUCCESS;
  }

  // The numbers are only parsed; whether such sockets exist is not checked here.
  Status = GetUintsFromString (pTargetValue, ppSocketIds, pSocketIdsCount);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for target -socket.");
  }

  return Status;
}

EFI_STATUS
GetCommandManageableDimms (
  IN  COMMAND                  *pCmd,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  UINT8                    Which,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  )
{
  EFI_STATUS  Status;

  // Both calls take the count before the id list, the reverse of this function's parameter order.
  Status = (Which == COMMAND_DIMMS_FUNCTIONAL)
           ? GetManageableDimmsNumberAndId (pNvmDimmConfigProtocol, ExcludePopulationViolation, pDimmIdsCount,
                                            ppDimmIds)
           : GetAllManageableDimmsNumberAndId (pNvmDimmConfigProtocol, ExcludePopulationViolation, pDimmIdsCount,
                                               ppDimmIds);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
    return Status;
  }

  // The read succeeded but nothing qualified; returning an error guarantees callers at least one
  // id on success.
  if (*pDimmIdsCount == 0) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls\n", u"No manageable PMem modules in the system.");
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
GetCommandDimmIdString (
  IN  UINT16           DimmId,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT32           *pDimmIndex,
  OUT CHAR16           *pText,
  IN  UINT32           TextSize
  )
{
  UINT32      DimmHandle;
  UINT32      DimmIndex;
  EFI_STATUS  Status;

  // The index goes to a local first, so *pDimmIndex keeps its old value when the lookup fails.
  // With records for ids 5, 9 and 12, DimmId 9 gives index 1.
  Status = GetDimmHandleByDimmId (DimmId, pDimms, DimmCount, &DimmHandle, &DimmIndex);
  if (EFI_ERROR (Status)) {
    return EFI_NOT_FOUND;
  }

  *pDimmIndex = DimmIndex;
  // By now *pDimmIndex is set, even if making the text fails.
  return GetPreferredDimmIdString (DimmHandle, pDimms[DimmIndex].DimmUid, pText, TextSize);
}
