#include <common/DisplayPreferences.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <shim/Preferences.h>

EFI_STATUS
ReadRunTimePreferences (
  OUT DISPLAY_PREFERENCES  *pPrefs,
  IN  UINT8                Kind
  )
{
  EFI_STATUS  Status;

  if (pPrefs == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  if (Kind > DISPLAY_GUI_INFO) {
    NVDIMM_DBG ("Invalid display information requested");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (pPrefs, sizeof (*pPrefs));

  Status = GetPreferenceInt (u"CLI_DEFAULT_DIMM_ID", NULL, &pPrefs->DimmIdentifier, sizeof (pPrefs->DimmIdentifier));
  if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
    NVDIMM_DBG ("Failed to retrieve DimmID Display Variable");
    return Status;
  }

  Status = GetPreferenceInt (u"CLI_DEFAULT_SIZE", NULL, &pPrefs->SizeUnit, sizeof (pPrefs->SizeUnit));
  if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
    NVDIMM_DBG ("Failed to retrieve Size Display Variable");
    return Status;
  }

  if (pPrefs->SizeUnit > DISPLAY_SIZE_MAX || pPrefs->DimmIdentifier > DISPLAY_DIMM_ID_MAX) {
    NVDIMM_DBG ("Parameters retrieved from RT services are invalid, setting defaults");
    pPrefs->SizeUnit       = 0;
    pPrefs->DimmIdentifier = 0;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
GetDimmIdentifierPreference (
  OUT UINT8  *pDimmIdentifier
  )
{
  DISPLAY_PREFERENCES  Prefs;
  EFI_STATUS           Status;

  if (pDimmIdentifier == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = ReadRunTimePreferences (&Prefs, DISPLAY_CLI_INFO);
  if (EFI_ERROR (Status)) {
    PrintToOutput (DISPLAY_PREFERENCES_READ_ERROR u"\n");
    return Status;
  }

  *pDimmIdentifier = Prefs.DimmIdentifier;
  return EFI_SUCCESS;
}
