/** @file
  The printer's placeholder mode, shared by the show commands: a key whose
  value text could not be made is written with the placeholder text only
  while the mode is on, and left out otherwise. show -dimm -display turns it
  on with "Unsupported Field"; the placeholder reads "NULL" the rest of the
  time.
**/

#ifndef COMMON_FIELD_PLACEHOLDER_H_
#define COMMON_FIELD_PLACEHOLDER_H_

#include <Base.h>
#include <common/DataSet.h>

/// The placeholder outside the mode.
#define PLACEHOLDER_TEXT_DEFAULT      u"NULL"
/// The placeholder of show -dimm -display.
#define PLACEHOLDER_TEXT_UNSUPPORTED  u"Unsupported Field"

/// The current placeholder text; never NULL.
extern const CHAR16  *gPlaceholderText;
/// The placeholder mode: keys without a text are written with the placeholder.
extern BOOLEAN       gShowAllFields;

/// Turns the mode on with a placeholder text (NULL keeps the current one).
VOID
SetPlaceholderMode (
  IN const CHAR16  *pText OPTIONAL
  );

/// Turns the mode off and gives the placeholder its normal text back.
VOID
ResetPlaceholderMode (
  VOID
  );

/**
  Writes a key with its text; a key without one (pValue NULL) is written with
  the placeholder while the mode is on, and left out otherwise.

  @param[out] pPlaceholderUsed  Set to TRUE when the placeholder was written; may be NULL.

  @retval EFI_SUCCESS            Written, or left out.
  @retval EFI_INVALID_PARAMETER  pDataSet or pKey is NULL.
  @retval EFI_OUT_OF_RESOURCES   The pair could not be made.
**/
EFI_STATUS
SetKeyValueOrPlaceholder (
  IN  DATA_SET      *pDataSet,
  IN  const CHAR16  *pKey,
  IN  const CHAR16  *pValue OPTIONAL,
  OUT BOOLEAN       *pPlaceholderUsed OPTIONAL
  );

#endif // COMMON_FIELD_PLACEHOLDER_H_
