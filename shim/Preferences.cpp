#include <shim/Preferences.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/ConfigFile.h>
#include <shim/Format.h>

// Value that stands for "absent" in an integer read.
#define PREFERENCE_ABSENT  (-1)

// Stores Value in Size bytes; other sizes are not served.
static EFI_STATUS
StoreInt (
  IN  INT32   Value,
  OUT VOID    *pValue,
  IN  UINT64  Size
  )
{
  UINT8   Byte;
  UINT16  Word;

  switch (Size) {
    case 1:
      Byte = (UINT8)Value;
      CopyBytes (pValue, &Byte, sizeof (Byte));
      return EFI_SUCCESS;
    case 2:
      Word = (UINT16)Value;
      CopyBytes (pValue, &Word, sizeof (Word));
      return EFI_SUCCESS;
    case 4:
      CopyBytes (pValue, &Value, sizeof (Value));
      return EFI_SUCCESS;
    default:
      return EFI_NOT_FOUND;
  }
}

EFI_STATUS
GetPreferenceIntAscii (
  IN  const CHAR8     *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT VOID            *pValue,
  IN  UINT64          Size
  )
{
  INT32  Value;

  (VOID)pGuid;
  if (pKey == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Value = nvm_ini_get_int_value (gIniDictionary, pKey, PREFERENCE_ABSENT);
  if (Value == PREFERENCE_ABSENT) {
    return EFI_NOT_FOUND;
  }

  return StoreInt (Value, pValue, Size);
}

EFI_STATUS
GetPreferenceInt (
  IN  const CHAR16    *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT VOID            *pValue,
  IN  UINT64          Size
  )
{
  CHAR8       Key[PREFERENCE_TEXT_SIZE];
  EFI_STATUS  Status;

  if (pKey == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // A cut key would match another preference by its prefix.
  Status = UnicodeStrToAsciiStrS (pKey, Key, sizeof (Key));
  if (EFI_ERROR (Status)) {
    return Status;
  }

  return GetPreferenceIntAscii (Key, pGuid, pValue, Size);
}

EFI_STATUS
GetPreferenceString (
  IN  const CHAR16    *pKey,
  IN  const EFI_GUID  *pGuid OPTIONAL,
  OUT CHAR16          *pBuffer,
  IN  UINT64          Size
  )
{
  CHAR8        Key[PREFERENCE_TEXT_SIZE];
  const CHAR8  *pValue;
  EFI_STATUS   Status;

  (VOID)pGuid;
  if (pKey == NULL || pBuffer == NULL || Size == 0) {
    return EFI_INVALID_PARAMETER;
  }

  Status = UnicodeStrToAsciiStrS (pKey, Key, sizeof (Key));
  if (EFI_ERROR (Status)) {
    return Status;
  }

  pValue = nvm_ini_get_string (gIniDictionary, Key);
  if (pValue == NULL) {
    return EFI_NOT_FOUND;
  }

  return AsciiStrToUnicodeStrS (pValue, pBuffer, Size);
}

EFI_STATUS
SetPreferenceInt (
  IN const CHAR16    *pKey,
  IN const EFI_GUID  *pGuid OPTIONAL,
  IN const VOID      *pValue,
  IN UINT64          Size
  )
{
  CHAR8       Key[PREFERENCE_TEXT_SIZE];
  CHAR8       Text[PREFERENCE_TEXT_SIZE];
  INT32       Number;
  UINT8       Byte;
  UINT16      Word;
  EFI_STATUS  Status;

  (VOID)pGuid;
  if (pKey == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  switch (Size) {
    case 1:
      CopyBytes (&Byte, pValue, sizeof (Byte));
      Number = Byte;
      break;
    case 2:
      CopyBytes (&Word, pValue, sizeof (Word));
      Number = Word;
      break;
    case 4:
      CopyBytes (&Number, pValue, sizeof (Number));
      break;
    default:
      return EFI_NOT_FOUND;
  }

  Status = UnicodeStrToAsciiStrS (pKey, Key, sizeof (Key));
  if (EFI_ERROR (Status)) {
    return Status;
  }

  AsciiSFormat (Text, sizeof (Text), "%d", Number);
  return nvm_ini_set_value (gIniDictionary, Key, Text) == 0 ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS
SetPreferenceString (
  IN const CHAR16    *pKey,
  IN const EFI_GUID  *pGuid OPTIONAL,
  IN const CHAR16    *pValue
  )
{
  CHAR8       Key[PREFERENCE_TEXT_SIZE];
  CHAR8       Text[PREFERENCE_TEXT_SIZE];
  EFI_STATUS  Status;

  (VOID)pGuid;
  if (pKey == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = UnicodeStrToAsciiStrS (pKey, Key, sizeof (Key));
  if (!EFI_ERROR (Status)) {
    Status = UnicodeStrToAsciiStrS (pValue, Text, sizeof (Text));
  }

  if (EFI_ERROR (Status)) {
    return Status;
  }

  return nvm_ini_set_value (gIniDictionary, Key, Text) == 0 ? EFI_SUCCESS : EFI_LOAD_ERROR;
}
