/** @file
  The display preferences: how modules are identified and in which unit
  capacities are shown, read from the configuration file; and the
  module-identifier preference that the printer and the commands ask for.
**/

#ifndef COMMON_DISPLAY_PREFERENCES_H_
#define COMMON_DISPLAY_PREFERENCES_H_

#include <Base.h>

/// Module identifier choices of "CLI_DEFAULT_DIMM_ID".
#define DISPLAY_DIMM_ID_HANDLE  0
#define DISPLAY_DIMM_ID_UID     1
#define DISPLAY_DIMM_ID_MAX     1

/// Largest units selector of "CLI_DEFAULT_SIZE" (0 best binary unit .. 8 TiB).
#define DISPLAY_SIZE_MAX        8

/// Kinds of information a caller asks ReadRunTimePreferences for.
#define DISPLAY_CLI_INFO        0
#define DISPLAY_GUI_INFO        1

/// Printed when the preferences cannot be read; no "%", so it may stand as a format.
#define DISPLAY_PREFERENCES_READ_ERROR  u"Unable to retrieve user display preferences."

typedef struct {
  /// 0 the module handle, 1 the module UID.
  UINT8   DimmIdentifier;
  UINT8   Reserved;
  /// Units selector 0 to 8.
  UINT16  SizeUnit;
} DISPLAY_PREFERENCES;

static_assert (sizeof (DISPLAY_PREFERENCES) == 4, "identifier, spare byte, size unit");

/**
  Reads the display preferences. A missing preference reads 0; a stored value
  out of range resets both to 0.

  @param[out] pPrefs  Receives the preferences.
  @param[in]  Kind    DISPLAY_CLI_INFO or DISPLAY_GUI_INFO.

  @retval EFI_SUCCESS            Read.
  @retval EFI_INVALID_PARAMETER  pPrefs is NULL or Kind is 2 or more.
  @retval other                  A preference read failed other than by absence.
**/
EFI_STATUS
ReadRunTimePreferences (
  OUT DISPLAY_PREFERENCES  *pPrefs,
  IN  UINT8                Kind
  );

/**
  The module-identifier display preference.

  @param[out] pDimmIdentifier  Receives 0 (handle) or 1 (UID).

  @retval EFI_SUCCESS            Stored.
  @retval EFI_INVALID_PARAMETER  pDimmIdentifier is NULL.
  @retval other                  The preferences could not be read; "Unable to
                                 retrieve user display preferences." was printed.
**/
EFI_STATUS
GetDimmIdentifierPreference (
  OUT UINT8  *pDimmIdentifier
  );

#endif // COMMON_DISPLAY_PREFERENCES_H_
