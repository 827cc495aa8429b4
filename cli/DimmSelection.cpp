#include <cli/DimmSelection.h>

#include <Library/BaseLib.h>
#include <cli/CommandHelpers.h>
#include <cli/NvmDimmCli.h>
#include <common/CommandStatus.h>
#include <common/Convert.h>
#include <common/DisplayPreferences.h>
#include <common/ModuleChecks.h>
#include <common/Printer.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

#define NO_DIMMS_TEXT                u"No PMem modules in the system."
#define DIMM_ID_TOO_LARGE_FORMAT     u"DimmID size cannot exceed 32 bits. Invalid DimmID: %ls\n"
#define DIMM_NOT_FOUND_FORMAT        u"PMem module not found. Invalid DimmID: %ls\n"
#define DUPLICATED_DIMM_ID_FORMAT    u"Duplicated DimmID: %ls\n"

/// ManageabilityState of a module this system manages.
#define DIMM_MANAGEABLE  1

/// The firmware interface from which no master passphrase is needed.
#define NEW_INTERFACE_MAJOR  3
#define NEW_INTERFACE_MINOR  2

/**
  Reads the module records, functional first, then sorts them by DimmID.
  With a command, failures are queued in its printer context; without one
  (the manageable-module helpers, which have no command) they are logged.

  @retval EFI_NOT_FOUND  No module to read; nothing is reported.
**/
static EFI_STATUS
ReadSortedDimmRecords (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pProtocol,
  IN  COMMAND                  *pCmd OPTIONAL,
  IN  UINT16                   Categories,
  IN  BOOLEAN                  WithNonFunctional,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  EFI_STATUS  Status;
  UINT32      FunctionalCount    = 0;
  UINT32      UninitializedCount = 0;
  UINT64      Total;
  UINT32      Index;
  DIMM_INFO   *pDimms;

  *ppDimms    = NULL;
  *pDimmCount = 0;

  Status = pProtocol->GetDimmCount (pProtocol, &FunctionalCount);
  if (EFI_ERROR (Status)) {
    if (pCmd != NULL) {
      QueueMessage (pCmd, Status, CLI_ERR_INTERNAL_ERROR);
    } else {
      NVDIMM_ERR ("%ls", CLI_ERR_DRIVER_COMMUNICATION);
    }
    return Status;
  }

  if (WithNonFunctional) {
    Status = pProtocol->GetUninitializedDimmCount (pProtocol, &UninitializedCount);
    if (EFI_ERROR (Status)) {
      if (pCmd != NULL) {
        QueueMessage (pCmd, Status, CLI_ERR_DRIVER_COMMUNICATION);
      } else {
        NVDIMM_ERR ("%ls", CLI_ERR_DRIVER_COMMUNICATION);
      }
      return Status;
    }
  }

  // The counts come from the driver; their sum must still fit the count type.
  Total = (UINT64)FunctionalCount + UninitializedCount;
  if (Total == 0) {
    return EFI_NOT_FOUND;
  }

  pDimms = (Total > MAX_UINT32) ? NULL : (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * Total);
  if (pDimms == NULL) {
    if (pCmd != NULL) {
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    } else {
      NVDIMM_ERR ("Error: Out of memory");
    }
    return EFI_OUT_OF_RESOURCES;
  }

  Status = pProtocol->GetDimms (pProtocol, FunctionalCount, Categories, pDimms);
  if (!EFI_ERROR (Status) && UninitializedCount > 0) {
    Status = pProtocol->GetUninitializedDimms (pProtocol, UninitializedCount, pDimms + FunctionalCount);
    // The uninitialized records hold no firmware data; the full record of
    // each is read over its own.
    for (Index = FunctionalCount; Index < Total && !EFI_ERROR (Status); Index++) {
      Status = pProtocol->GetDimm (pProtocol, pDimms[Index].DimmID, Categories, &pDimms[Index]);
    }
  }
  if (EFI_ERROR (Status)) {
    if (pCmd != NULL) {
      QueueMessage (pCmd, Status, CLI_ERR_INTERNAL_ERROR);
    } else {
      NVDIMM_ERR ("Failed to read the PMem module records. RC: %d", Status);
    }
    ReleasePool (pDimms);
    return Status;
  }

  Status = BubbleSort (pDimms, (UINT32)Total, sizeof (DIMM_INFO), CompareDimmIdInDimmInfo);
  if (EFI_ERROR (Status)) {
    if (pCmd == NULL) {
      NVDIMM_ERR_FAILURE ("BubbleSort(pDimms, DimmCount, sizeof(DIMM_INFO), CompareDimmIdInDimmInfo)", Status);
    }
    ReleasePool (pDimms);
    return Status;
  }

  *ppDimms    = pDimms;
  *pDimmCount = (UINT32)Total;
  return EFI_SUCCESS;
}

EFI_STATUS
GetAllDimmList (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  COMMAND                  *pCmd,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  EFI_STATUS  Status;

  if (pNvmDimmConfigProtocol == NULL || pCmd == NULL || ppDimms == NULL || pDimmCount == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  Status = ReadSortedDimmRecords (pNvmDimmConfigProtocol, pCmd, DimmInfoCategories, TRUE, ppDimms, pDimmCount);
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pCmd, EFI_NOT_FOUND, NO_DIMMS_TEXT);
  }
  return Status;
}

EFI_STATUS
GetDimmList (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  COMMAND                  *pCmd,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  if (pNvmDimmConfigProtocol == NULL || pCmd == NULL || ppDimms == NULL || pDimmCount == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  return ReadSortedDimmRecords (pNvmDimmConfigProtocol, pCmd, DimmInfoCategories, FALSE, ppDimms, pDimmCount);
}

/// The manageable-module selection over all modules or the functional ones.
static EFI_STATUS
SelectManageableDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pProtocol,
  IN  BOOLEAN                  WithNonFunctional,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT32                   *pDimmIdsCount,
  OUT UINT16                   **ppDimmIds
  )
{
  EFI_STATUS  Status;
  DIMM_INFO   *pDimms    = NULL;
  UINT32      DimmCount  = 0;
  UINT16      *pDimmIds;
  UINT32      Kept       = 0;
  UINT32      Index;

  if (pProtocol == NULL || pDimmIdsCount == NULL || ppDimmIds == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }
  *pDimmIdsCount = 0;
  *ppDimmIds     = NULL;

  Status = ReadSortedDimmRecords (pProtocol, NULL, DIMM_INFO_CATEGORY_NONE, WithNonFunctional, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  pDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * DimmCount);
  if (pDimmIds == NULL) {
    NVDIMM_ERR ("Error: Out of memory");
    ReleasePool (pDimms);
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    if (pDimms[Index].ManageabilityState != DIMM_MANAGEABLE) {
      continue;
    }
    if (ExcludePopulationViolation && pDimms[Index].IsInPopulationViolation != 0) {
      continue;
    }
    pDimmIds[Kept++] = pDimms[Index].DimmID;
  }
  ReleasePool (pDimms);

  *pDimmIdsCount = Kept;
  *ppDimmIds     = pDimmIds;
  // Not an error code: callers that test for errors go on with no module.
  return (Kept == 0) ? (EFI_STATUS)NVM_ERR_NO_MANAGEABLE_DIMMS : EFI_SUCCESS;
}

EFI_STATUS
GetAllManageableDimmsNumberAndId (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT32                   *pDimmIdsCount,
  OUT UINT16                   **ppDimmIds
  )
{
  return SelectManageableDimms (pNvmDimmConfigProtocol, TRUE, ExcludePopulationViolation, pDimmIdsCount, ppDimmIds);
}

EFI_STATUS
GetManageableDimmsNumberAndId (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  BOOLEAN                  ExcludePopulationViolation,
  OUT UINT32                   *pDimmIdsCount,
  OUT UINT16                   **ppDimmIds
  )
{
  return SelectManageableDimms (pNvmDimmConfigProtocol, FALSE, ExcludePopulationViolation, pDimmIdsCount, ppDimmIds);
}

/// TRUE when the record's UID is the text, ignoring case; an unterminated UID matches nothing.
static BOOLEAN
DimmUidMatches (
  IN const DIMM_INFO  *pDimm,
  IN const CHAR16     *pText
  )
{
  if (StrnLenS (pDimm->DimmUid, MAX_DIMM_UID_LENGTH) >= MAX_DIMM_UID_LENGTH) {
    return FALSE;
  }
  return (BOOLEAN)(StrICmp (pText, pDimm->DimmUid) == 0);
}

EFI_STATUS
GetDimmIdsFromString (
  IN  COMMAND          *pCmd,
  IN  const CHAR16     *pDimmString,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT UINT16           **ppDimmIds,
  OUT UINT32           *pDimmIdsCount
  )
{
  EFI_STATUS  Status    = EFI_SUCCESS;
  CHAR16      **ppItems = NULL;
  UINT32      ItemCount = 0;
  UINT16      *pDimmIds = NULL;
  UINT64      Handle;
  BOOLEAN     IsHandle;
  BOOLEAN     Found;
  UINT32      Item;
  UINT32      Index;

  if (pCmd == NULL || pDimmString == NULL || pDimms == NULL || ppDimmIds == NULL || pDimmIdsCount == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }
  *ppDimmIds     = NULL;
  *pDimmIdsCount = 0;

  if (pDimmString[0] == u'\0') {
    return EFI_SUCCESS;
  }

  // The text is not empty, so no array means no memory.
  ppItems = StrSplit (pDimmString, u',', &ItemCount);
  if (ppItems != NULL) {
    pDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * ItemCount);
  }
  if (pDimmIds == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  for (Item = 0; Item < ItemCount; Item++) {
    IsHandle = GetU64FromString (ppItems[Item], &Handle);
    if (IsHandle && Handle > MAX_UINT32) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, DIMM_ID_TOO_LARGE_FORMAT, ppItems[Item]);
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }

    Found = FALSE;
    for (Index = 0; Index < DimmCount && !Found; Index++) {
      Found = IsHandle ? (BOOLEAN)(pDimms[Index].DimmHandle == (UINT32)Handle)
                       : DimmUidMatches (&pDimms[Index], ppItems[Item]);
      if (Found) {
        pDimmIds[Item] = pDimms[Index].DimmID;
      }
    }
    if (!Found) {
      QueueMessage (pCmd, EFI_NOT_FOUND, DIMM_NOT_FOUND_FORMAT, ppItems[Item]);
      Status = EFI_NOT_FOUND;
      goto Finish;
    }
  }

  // Two spellings of one module ("0x1,1") are caught here too.
  for (Item = 1; Item < ItemCount; Item++) {
    if (IsValueInU16List (pDimmIds, Item, pDimmIds[Item])) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, DUPLICATED_DIMM_ID_FORMAT, ppItems[Item]);
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }
  }

  *ppDimmIds     = pDimmIds;
  *pDimmIdsCount = ItemCount;
  pDimmIds       = NULL;

Finish:
  ReleasePool (pDimmIds);
  FreeStringArray (ppItems, ItemCount);
  return Status;
}

/// The command result of a failed region or namespace listing.
static EFI_STATUS
ListingFailureStatus (
  IN const COMMAND_STATUS  *pCommandStatus
  )
{
  if (pCommandStatus->GeneralStatus == NVM_SUCCESS) {
    return EFI_ABORTED;
  }
  return NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
}

EFI_STATUS
GetDimmIdsWithNamespaces (
  IN OUT UINT16  *pDimmIds,
  IN OUT UINT32  *pDimmIdsCount,
  IN     UINT32  Capacity
  )
{
  EFI_STATUS               Status;
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol      = NULL;
  COMMAND_STATUS           *pCommandStatus = NULL;
  REGION_INFO              *pRegions       = NULL;
  UINT32                   RegionCount     = 0;
  UINT32                   NamespaceCount  = 0;
  LIST_ENTRY               Namespaces;
  LIST_ENTRY               *pNode;
  LIST_ENTRY               *pNext;
  const NAMESPACE_INFO     *pNamespace;
  UINT32                   RegionIndex;
  UINT32                   MemberCount;
  UINT32                   Member;
  UINT16                   DimmId;

  InitListHead (&Namespaces);
  if (pDimmIds == NULL || pDimmIdsCount == NULL || *pDimmIdsCount > Capacity) {
    return EFI_INVALID_PARAMETER;
  }

  Status = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pProtocol, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Communication with the device driver failed.");
    return Status;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Status = pProtocol->GetRegionCount (pProtocol, FALSE, &RegionCount);
  if (EFI_ERROR (Status)) {
    if (Status == EFI_NO_RESPONSE) {
      SetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
    }
    NVDIMM_WARN ("Failed to retrieve the REGION list");
    Status = ListingFailureStatus (pCommandStatus);
    goto Finish;
  }
  if (RegionCount == 0) {
    goto Finish;
  }

  pRegions = (REGION_INFO *)AllocateZeroPool (sizeof (REGION_INFO) * RegionCount);
  if (pRegions == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  Status = pProtocol->GetRegions (pProtocol, RegionCount, FALSE, pRegions, pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to retrieve the REGION list");
    Status = ListingFailureStatus (pCommandStatus);
    goto Finish;
  }

  Status = pProtocol->GetNamespaces (pProtocol, &Namespaces, &NamespaceCount, pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to retrieve Namespaces list");
    Status = ListingFailureStatus (pCommandStatus);
    goto Finish;
  }

  for (RegionIndex = 0; RegionIndex < RegionCount; RegionIndex++) {
    // The count comes with the record; it never reads past the member array.
    MemberCount = pRegions[RegionIndex].DimmHandleCount;
    if (MemberCount > REGION_INFO_MAX_DIMMS) {
      MemberCount = REGION_INFO_MAX_DIMMS;
    }
    if (MemberCount == 0) {
      continue;
    }
    LIST_FOR_EACH (pNode, &Namespaces) {
      pNamespace = NAMESPACE_INFO_FROM_NODE (pNode);
      if (pNamespace->RegionId != pRegions[RegionIndex].RegionId) {
        continue;
      }
      for (Member = 0; Member < MemberCount; Member++) {
        DimmId = pRegions[RegionIndex].DimmHandles[Member];
        if (IsValueInU16List (pDimmIds, *pDimmIdsCount, DimmId)) {
          continue;
        }
        if (*pDimmIdsCount >= Capacity) {
          NVDIMM_WARN ("Failed to add the DIMM ID to the list");
          Status = EFI_OUT_OF_RESOURCES;
          goto Finish;
        }
        pDimmIds[(*pDimmIdsCount)++] = DimmId;
      }
    }
  }

Finish:
  LIST_FOR_EACH_SAFE (pNode, pNext, &Namespaces) {
    RemoveListEntry (pNode);
    ReleasePool (NAMESPACE_INFO_FROM_NODE (pNode));
  }
  ReleasePool (pRegions);
  FreeCommandStatus (&pCommandStatus);
  return Status;
}

EFI_STATUS
GetDimmHandleByDimmId (
  IN  UINT16           DimmId,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmsCount,
  OUT UINT32           *pDimmHandle,
  OUT UINT32           *pDimmIndex
  )
{
  UINT32  Index;

  if (pDimms == NULL || pDimmHandle == NULL || pDimmIndex == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < DimmsCount; Index++) {
    if (pDimms[Index].DimmID == DimmId) {
      *pDimmHandle = pDimms[Index].DimmHandle;
      *pDimmIndex  = Index;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

/// The record with a DimmID, or NULL.
static const DIMM_INFO *
FindDimmInfo (
  IN const DIMM_INFO  *pDimms,
  IN UINT32           DimmsCount,
  IN UINT16           DimmId
  )
{
  UINT32  Index;

  for (Index = 0; Index < DimmsCount; Index++) {
    if (pDimms[Index].DimmID == DimmId) {
      return &pDimms[Index];
    }
  }
  return NULL;
}

BOOLEAN
AllDimmsInListManageable (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount
  )
{
  const DIMM_INFO  *pDimm;
  UINT32           Index;

  if ((pAllDimms == NULL && AllDimmsCount > 0) || (pDimmIds == NULL && DimmIdsCount > 0)) {
    return FALSE;
  }

  for (Index = 0; Index < DimmIdsCount; Index++) {
    pDimm = FindDimmInfo (pAllDimms, AllDimmsCount, pDimmIds[Index]);
    if (pDimm != NULL && pDimm->ManageabilityState != DIMM_MANAGEABLE) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOLEAN
NoDimmInListInPopulationViolation (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount
  )
{
  const DIMM_INFO  *pDimm;
  UINT32           Index;

  if ((pAllDimms == NULL && AllDimmsCount > 0) || (pDimmIds == NULL && DimmIdsCount > 0)) {
    return FALSE;
  }

  for (Index = 0; Index < DimmIdsCount; Index++) {
    pDimm = FindDimmInfo (pAllDimms, AllDimmsCount, pDimmIds[Index]);
    if (pDimm != NULL && pDimm->IsInPopulationViolation != 0) {
      return FALSE;
    }
  }
  return TRUE;
}

BOOLEAN
AllDimmsInListHaveMasterPassphraseEnabled (
  IN const DIMM_INFO  *pAllDimms,
  IN UINT32           AllDimmsCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount,
  IN BOOLEAN          AcceptNewInterface
  )
{
  const DIMM_INFO  *pDimm;
  UINT32           Index;

  if (pAllDimms == NULL || AllDimmsCount == 0 || pDimmIds == NULL || DimmIdsCount == 0) {
    NVDIMM_DBG ("Invalid parameter.");
    return FALSE;
  }

  for (Index = 0; Index < DimmIdsCount; Index++) {
    pDimm = FindDimmInfo (pAllDimms, AllDimmsCount, pDimmIds[Index]);
    if (pDimm == NULL) {
      NVDIMM_DBG ("DimmID: 0x%04x not found.", pDimmIds[Index]);
      return FALSE;
    }
    if (pDimm->MasterPassphraseEnabled) {
      continue;
    }
    // Firmware of the newer interface takes the master passphrase as set.
    if (!AcceptNewInterface ||
        !IsFisVersionAtLeast (pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor, NEW_INTERFACE_MAJOR,
                              NEW_INTERFACE_MINOR))
    {
      return FALSE;
    }
  }
  return TRUE;
}

INT32
CompareDimmIdInDimmInfo (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const DIMM_INFO  *pA = (const DIMM_INFO *)pFirst;
  const DIMM_INFO  *pB = (const DIMM_INFO *)pSecond;

  if (pA == NULL || pB == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return 0;
  }
  if (pA->DimmID < pB->DimmID) {
    return -1;
  }
  return (pA->DimmID > pB->DimmID) ? 1 : 0;
}

BOOLEAN
IsValueInU16List (
  IN const UINT16  *pList OPTIONAL,
  IN UINT32        Count,
  IN UINT16        Value
  )
{
  UINT32  Index;

  if (pList == NULL) {
    return FALSE;
  }
  for (Index = 0; Index < Count; Index++) {
    if (pList[Index] == Value) {
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS
GetPreferredDimmIdString (
  IN  UINT32        DimmHandle,
  IN  const CHAR16  *pDimmUid OPTIONAL,
  OUT CHAR16        *pText,
  IN  UINT32        TextSize
  )
{
  DISPLAY_PREFERENCES  Prefs;
  EFI_STATUS           Status;

  if (pText == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = ReadRunTimePreferences (&Prefs, DISPLAY_CLI_INFO);
  if (EFI_ERROR (Status)) {
    PrintToOutput (CLI_ERR_DISPLAY_PREFERENCES u"\n");
    return Status;
  }

  return GetPreferredValueAsString (DimmHandle, pDimmUid, Prefs.DimmIdentifier == DISPLAY_DIMM_ID_HANDLE, pText,
                                    TextSize);
}

EFI_STATUS
GetUintsFromString (
  IN  const CHAR16  *pList,
  OUT UINT16        **ppValues,
  OUT UINT32        *pCount
  )
{
  EFI_STATUS  Status    = EFI_SUCCESS;
  CHAR16      **ppItems = NULL;
  UINT32      ItemCount = 0;
  UINT16      *pValues  = NULL;
  UINT64      Value;
  UINT32      Index;

  if (pList == NULL || ppValues == NULL || pCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppValues = NULL;
  *pCount   = 0;

  if (pList[0] == u'\0') {
    return EFI_SUCCESS;
  }

  ppItems = StrSplit (pList, u',', &ItemCount);
  if (ppItems != NULL) {
    pValues = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * ItemCount);
  }
  if (pValues == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  for (Index = 0; Index < ItemCount; Index++) {
    // Cutting to 16 bits would turn 65537 into 1: another socket or module.
    if (!GetU64FromString (ppItems[Index], &Value) || Value > MAX_UINT16) {
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }
    pValues[Index] = (UINT16)Value;
  }

  *ppValues = pValues;
  *pCount   = ItemCount;
  pValues   = NULL;

Finish:
  ReleasePool (pValues);
  FreeStringArray (ppItems, ItemCount);
  return Status;
}

BOOLEAN
GetPropertyUint64 (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pPropertyName,
  OUT UINT64        *pValue
  )
{
  CHAR16  *pValueText = NULL;

  if (pCmd == NULL || pPropertyName == NULL || pValue == NULL) {
    return FALSE;
  }
  if (EFI_ERROR (GetPropertyValue (pCmd, pPropertyName, &pValueText))) {
    return FALSE;
  }
  return GetU64FromString (pValueText, pValue);
}
