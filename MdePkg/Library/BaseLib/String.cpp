/*
 * String helpers for CHAR16 and CHAR8 text: length and size, comparison, substring search, number
 * parsing and character classes. The loops run until a terminator, a difference or a given limit,
 * so the pointers must be valid and the strings terminated. The number parsers pass their work to
 * the status-returning conversion routines and hand back only the value.
 */
#include <Library/BaseLib.h>

UINTN
StrLength (
  IN const CHAR16  *String
  )
{
  UINTN  Length;

  for (Length = 0; String[Length] != u'\0'; Length++) {
  }
  return Length;
}

UINTN
StrSize (
  IN const CHAR16  *String
  )
{
  // The size is in bytes and includes the terminator: u"abc" gives (3 + 1) * 2 = 8.
  return (StrLength (String) + 1) * sizeof (CHAR16);
}

UINTN
AsciiStrLength (
  IN const CHAR8  *String
  )
{
  UINTN  Length;

  for (Length = 0; String[Length] != '\0'; Length++) {
  }
  return Length;
}

UINTN
AsciiStrSize (
  IN const CHAR8  *String
  )
{
  return AsciiStrLength (String) + 1;
}

INTN
StrCompare (
  IN const CHAR16  *FirstString,
  IN const CHAR16  *SecondString
  )
{
  // Testing only the first string for its end is enough: if the second ends sooner, its 0 differs
  // from the current unit and stops the loop.
  while (*FirstString != u'\0' && *FirstString == *SecondString) {
    FirstString++;
    SecondString++;
  }
  return (INTN)*FirstString - (INTN)*SecondString;
}

INTN
StrnCompare (
  IN const CHAR16  *FirstString,
  IN const CHAR16  *SecondString,
  IN UINTN         Length
  )
{
  if (Length == 0) {
    return 0;
  }
  // Length > 1 leaves the last permitted pair to the return below: with Length 2, "abc" and "abd"
  // step once, compare b with b and give 0.
  while (*FirstString != u'\0' && *SecondString != u'\0' &&
         *FirstString == *SecondString && Length > 1) {
    FirstString++;
    SecondString++;
    Length--;
  }
  return (INTN)*FirstString - (INTN)*SecondString;
}

INTN
AsciiStrnCompare (
  IN const CHAR8  *FirstString,
  IN const CHAR8  *SecondString,
  IN UINTN        Length
  )
{
  if (Length == 0) {
    return 0;
  }
  while (*FirstString != '\0' && *SecondString != '\0' &&
         *FirstString == *SecondString && Length > 1) {
    FirstString++;
    SecondString++;
    Length--;
  }
  // Signed bytes whatever the compiler's char: a byte of 0x80 or more sorts
  // below plain ASCII.
  return (INTN)(INT8)*FirstString - (INTN)(INT8)*SecondString;
}

CHAR16 *
StrFindSubstring (
  IN const CHAR16  *String,
  IN const CHAR16  *SearchString
  )
{
  UINTN  Index;

  // An empty search string matches at the start, even when String is empty too and the loop below
  // would not run.
  if (*SearchString == u'\0') {
    return const_cast<CHAR16 *>(String);
  }
  for ( ; *String != u'\0'; String++) {
    for (Index = 0; String[Index] != u'\0' && String[Index] == SearchString[Index]; Index++) {
    }
    if (SearchString[Index] == u'\0') {
      return const_cast<CHAR16 *>(String);
    }
    if (String[Index] == u'\0') {
      // The rest of String is shorter than SearchString.
      return NULL;
    }
  }
  return NULL;
}

UINT64
AsciiDecimalStrToUint64 (
  IN const CHAR8  *String
  )
{
  UINT64  Data;

  // Preset because the status is not looked at: a conversion that stores nothing gives 0.
  Data = 0;
  AsciiStrDecimalToUint64S (String, NULL, &Data);
  return Data;
}

UINTN
AsciiDecimalStrToUintn (
  IN const CHAR8  *String
  )
{
  UINTN  Data;

  Data = 0;
  AsciiStrDecimalToUintnS (String, NULL, &Data);
  return Data;
}

UINTN
AsciiHexStrToUintn (
  IN const CHAR8  *String
  )
{
  UINTN  Data;

  Data = 0;
  AsciiStrHexToUintnS (String, NULL, &Data);
  return Data;
}

UINT64
DecimalStrToUint64 (
  IN const CHAR16  *String
  )
{
  UINT64  Data;

  Data = 0;
  StrDecimalToUint64S (String, NULL, &Data);
  return Data;
}

CHAR8
AsciiCharUpper (
  IN CHAR8  Char
  )
{
  return (Char >= 'a' && Char <= 'z') ? (CHAR8)(Char - ('a' - 'A')) : Char;
}

BOOLEAN
IsAsciiDecimalDigit (
  IN CHAR8  Char
  )
{
  return (BOOLEAN)(Char >= '0' && Char <= '9');
}

BOOLEAN
IsAsciiHexDigit (
  IN CHAR8  Char
  )
{
  return (BOOLEAN)((Char >= '0' && Char <= '9') ||
                   (Char >= 'A' && Char <= 'F') ||
                   (Char >= 'a' && Char <= 'f'));
}

UINTN
AsciiHexCharValue (
  IN CHAR8  Char
  )
{
  if (IsAsciiDecimalDigit (Char)) {
    return (UINTN)(Char - '0');
  }
  // Char must be a hex digit, as nothing is checked here: 'c' becomes 'C', and 67 - 65 + 10 = 12.
  return (UINTN)(INTN)(AsciiCharUpper (Char) - 'A' + 10);
}

BOOLEAN
IsDecimalDigit (
  IN CHAR16  Char
  )
{
  return (BOOLEAN)(Char >= u'0' && Char <= u'9');
}
