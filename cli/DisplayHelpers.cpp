#include <cli/CommandHelpers.h>

#include <common/DisplayPreferences.h>
#include <shim/Console.h>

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
    PrintToOutput (u"Unable to retrieve user display preferences.\n");
    return Status;
  }

  *pDimmIdentifier = Prefs.DimmIdentifier;
  return EFI_SUCCESS;
}
