#include <common/FieldPlaceholder.h>

const CHAR16  *gPlaceholderText = PLACEHOLDER_TEXT_DEFAULT;
BOOLEAN       gShowAllFields    = FALSE;

VOID
SetPlaceholderMode (
  IN const CHAR16  *pText OPTIONAL
  )
{
  if (pText != NULL) {
    gPlaceholderText = pText;
  }

  gShowAllFields = TRUE;
}

VOID
ResetPlaceholderMode (
  VOID
  )
{
  gPlaceholderText = PLACEHOLDER_TEXT_DEFAULT;
  gShowAllFields   = FALSE;
}

EFI_STATUS
SetKeyValueOrPlaceholder (
  IN  DATA_SET      *pDataSet,
  IN  const CHAR16  *pKey,
  IN  const CHAR16  *pValue OPTIONAL,
  OUT BOOLEAN       *pPlaceholderUsed OPTIONAL
  )
{
  if (pPlaceholderUsed != NULL) {
    *pPlaceholderUsed = FALSE;
  }

  if (pDataSet == NULL || pKey == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (pValue != NULL) {
    return SetKeyValueWideStr (pDataSet, pKey, pValue);
  }

  if (!gShowAllFields) {
    return EFI_SUCCESS;
  }

  if (pPlaceholderUsed != NULL) {
    *pPlaceholderUsed = TRUE;
  }

  return SetKeyValueWideStr (pDataSet, pKey, gPlaceholderText);
}
