#include <cli/ShowOutput.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <common/Convert.h>
#include <common/DisplayPreferences.h>
#include <common/ProtocolUtility.h>
#include <shim/DebugLog.h>

DATA_SET *
LookupShowDataSet (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN const CHAR16     *pPath
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  if (pPrinterCtx == NULL || pPath == NULL) {
    return NULL;
  }

  pDataSet = NULL;
  Status   = LookupDataSet (pPrinterCtx, pPath, &pDataSet);
  if (EFI_ERROR (Status) || pDataSet == NULL) {
    NVDIMM_CRIT ("Failed to process printer objects! (0x%x)", EFI_ERROR (Status) ? Status : EFI_OUT_OF_RESOURCES);
    return NULL;
  }

  return pDataSet;
}

EFI_STATUS
GetSocketTargetIds (
  IN  COMMAND  *pCmd,
  OUT UINT16   **ppSocketIds,
  OUT UINT32   *pSocketIdCount
  )
{
  const CHAR16  *pValue;
  EFI_STATUS    Status;

  pValue = GetTargetValue (pCmd, SOCKET_TARGET);
  if (pValue == NULL) {
    return EFI_SUCCESS;
  }

  Status = GetUintsFromString (pValue, ppSocketIds, pSocketIdCount);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", SHOW_ERR_SOCKET_TARGET);
  }

  return Status;
}

VOID
SetShowKey (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pText OPTIONAL
  )
{
  EFI_STATUS  Status;

  if (pDataSet == NULL || pText == NULL) {
    return;
  }

  Status = SetKeyValueWideStr (pDataSet, pKey, pText);
  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)", pKey, pText, Status);
  }
}

EFI_STATUS
SetShowCapacityKey (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey,
  IN UINT64        Capacity,
  IN UINT16        Units
  )
{
  CHAR16      *pText;
  EFI_STATUS  Status;

  pText  = NULL;
  Status = MakeCapacityString (NULL, Capacity, Units, TRUE, &pText);
  SetShowKey (pDataSet, pKey, EFI_ERROR (Status) ? NULL : pText);
  ReleasePool (pText);

  return Status;
}

EFI_STATUS
GetDisplayUnits (
  IN  COMMAND              *pCmd,
  OUT UINT16               *pUnits,
  OUT DISPLAY_PREFERENCES  *pPreferences OPTIONAL
  )
{
  DISPLAY_PREFERENCES  Preferences;
  EFI_STATUS           Status;

  if (pCmd == NULL || pUnits == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (&Preferences, sizeof (Preferences));
  if (EFI_ERROR (ReadRunTimePreferences (&Preferences, DISPLAY_CLI_INFO))) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", CLI_ERR_DISPLAY_PREFERENCES);
    return EFI_NOT_FOUND;
  }

  Status = GetUnitsOption (pCmd, pUnits);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (*pUnits == DISPLAY_SIZE_UNIT_UNKNOWN) {
    *pUnits = Preferences.SizeUnit;
  }

  if (pPreferences != NULL) {
    *pPreferences = Preferences;
  }

  return EFI_SUCCESS;
}

VOID
FlushShowPrinter (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  )
{
  if (pPrinterCtx != NULL) {
    ProcessCommandPrinter (pPrinterCtx);
  }
}

EFI_STATUS
ReadShowDisplayOptions (
  IN  COMMAND                 *pCmd,
  IN  const CHAR16 *const     *ppAllowed OPTIONAL,
  IN  UINT32                  Count,
  OUT CMD_DISPLAY_OPTIONS     **ppDisplayOptions
  )
{
  return AllocateDisplayOptions (pCmd, ppAllowed, Count, ppDisplayOptions);
}

VOID
FreeShowDisplayOptions (
  IN CMD_DISPLAY_OPTIONS  *pDisplayOptions OPTIONAL
  )
{
  FreeDisplayOptions (pDisplayOptions);
}

BOOLEAN
IsShowKeyDisplayed (
  IN const CMD_DISPLAY_OPTIONS  *pDisplayOptions,
  IN const CHAR16               *pKey
  )
{
  return !pDisplayOptions->DisplayOptionSet || IsStringInCommaList (pDisplayOptions->pDisplayValues, pKey);
}

EFI_STATUS
OpenShowConfigProtocol (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppProtocol
  )
{
  return OpenConfigProtocolForCommand (pCmd, ppProtocol);
}
