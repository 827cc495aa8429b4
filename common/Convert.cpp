/** @file
  Number and capacity conversions.
**/

#include <common/Convert.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>
#include <shim/UiStrings.h>

static BOOLEAN
IsDecimalChar (
  IN CHAR16  Character
  )
{
  return (BOOLEAN)(Character >= u'0' && Character <= u'9');
}

static BOOLEAN
IsHexChar (
  IN CHAR16  Character
  )
{
  return (BOOLEAN)(IsDecimalChar (Character) ||
                   (Character >= u'a' && Character <= u'f') ||
                   (Character >= u'A' && Character <= u'F'));
}

static UINT64
HexCharValue (
  IN CHAR16  Character
  )
{
  // The character must already have passed IsHexChar, because anything that is neither a decimal
  // digit nor a lower-case letter is taken for an upper-case hex digit. Both 'f' and 'F' give 5 +
  // 10 = 15.
  if (IsDecimalChar (Character)) {
    return (UINT64)(Character - u'0');
  }
  if (Character >= u'a' && Character <= u'f') {
    return (UINT64)(Character - u'a' + 10);
  }
  return (UINT64)(Character - u'A' + 10);
}

static BOOLEAN
IsHexMark (
  IN CHAR16  Character
  )
{
  return (BOOLEAN)(Character == u'x' || Character == u'X');
}

/**
  Checks the digits of a number text after one "-" and the leading zeros; an
  "x" there (after a zero) switches to hexadecimal.
**/
static BOOLEAN
CheckNumberText (
  IN const CHAR16  *pString,
  IN BOOLEAN       AllowHex,
  IN BOOLEAN       RequireHexPrefix,
  IN BOOLEAN       StopAtBlank
  )
{
  const CHAR16  *p;
  BOOLEAN       SawZero;
  BOOLEAN       Hex;

  if (pString == NULL) {
    return FALSE;
  }
  p = pString;
  if (*p == u'-') {
    p++;
  }
  // SawZero remembers that at least one zero was consumed. It separates "0x1F" and "00x1F", which
  // pass, from "x1F", which is refused.
  SawZero = FALSE;
  while (*p == u'0') {
    SawZero = TRUE;
    p++;
  }
  if (IsHexMark (*p)) {
    if (!SawZero) {
      return FALSE;
    }
    Hex = TRUE;
    p++;
  } else if (RequireHexPrefix) {
    return FALSE;
  } else {
    Hex = AllowHex;
  }
  for (; *p != u'\0'; p++) {
    if (StopAtBlank && *p == u' ') {
      break;
    }
    if (Hex ? !IsHexChar (*p) : !IsDecimalChar (*p)) {
      return FALSE;
    }
  }
  // A text without digits gets here too, so "0x" passes, and so do "" and "-" when no prefix is
  // required. A caller that needs more must test for it, as ParseUint64FromString does for the
  // empty text and the "-".
  return TRUE;
}

BOOLEAN
IsDecimalOrHexString (
  IN const CHAR16  *pString OPTIONAL,
  IN BOOLEAN       AllowHex,
  IN BOOLEAN       StopAtBlank
  )
{
  return CheckNumberText (pString, AllowHex, FALSE, StopAtBlank);
}

BOOLEAN
IsHexString (
  IN const CHAR16  *pString OPTIONAL,
  IN BOOLEAN       StopAtBlank
  )
{
  return CheckNumberText (pString, TRUE, TRUE, StopAtBlank);
}

BOOLEAN
IsAsciiAlphaNumeric (
  IN CHAR8  Character
  )
{
  return (BOOLEAN)((Character >= '0' && Character <= '9') ||
                   (Character >= 'A' && Character <= 'Z') ||
                   (Character >= 'a' && Character <= 'z'));
}

/**
  Reads digits of Base from p into *pValue with the overflow rule of both
  readers. A blank is no digit, so the number ends there with or without
  StopAtBlank.
**/
static EFI_STATUS
AccumulateDigits (
  IN  const CHAR16  *p,
  IN  UINT64        Base,
  OUT UINT64        *pValue
  )
{
  UINT64  Value;
  UINT64  Digit;

  Value = 0;
  for (; Base == 16 ? IsHexChar (*p) : IsDecimalChar (*p); p++) {
    Digit = HexCharValue (*p);
    // The test comes before the multiplication, since a wrapped product could not be recognised
    // afterwards. In base 10 with Value 1844674407370955161, the digit 5 gives a limit of exactly
    // that value and is accepted, while the digit 6 lowers the limit by one and is refused.
    if (Value > (MAX_UINT64 - Digit) / Base) {
      *pValue = 0;
      return EFI_DEVICE_ERROR;
    }
    Value = Value * Base + Digit;
  }
  *pValue = Value;
  return EFI_SUCCESS;
}

static const CHAR16 *
SkipBlanksAndTabs (
  IN const CHAR16  *p
  )
{
  while (*p == u' ' || *p == u'\t') {
    p++;
  }
  return p;
}

static const CHAR16 *
SkipBlanks (
  IN const CHAR16  *p
  )
{
  while (*p == u' ') {
    p++;
  }
  return p;
}

EFI_STATUS
ParseDecimalUint64 (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       StopAtBlank
  )
{
  const CHAR16  *p;

  // Only NULL and the empty text are refused. "abc" stops AccumulateDigits at once and succeeds
  // with 0, so a caller that must tell bad input from zero has to check the digits first.
  if (pString == NULL || pValue == NULL || *pString == u'\0') {
    return EFI_INVALID_PARAMETER;
  }
  p = SkipBlanksAndTabs (pString);
  while (*p == u'0') {
    p++;
  }
  if (StopAtBlank) {
    p = SkipBlanks (p);
  }
  return AccumulateDigits (p, 10, pValue);
}

EFI_STATUS
ParseHexUint64 (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       StopAtBlank
  )
{
  const CHAR16  *p;
  BOOLEAN       SawZero;

  if (pString == NULL || pValue == NULL || *pString == u'\0') {
    return EFI_INVALID_PARAMETER;
  }
  p = SkipBlanksAndTabs (pString);
  SawZero = FALSE;
  while (*p == u'0') {
    SawZero = TRUE;
    p++;
  }
  if (IsHexMark (*p)) {
    // An "x" with no zero before it starts no number; report that rather
    // than success with nothing stored.
    if (!SawZero) {
      return EFI_INVALID_PARAMETER;
    }
    p++;
  }
  if (StopAtBlank) {
    p = SkipBlanks (p);
  }
  return AccumulateDigits (p, 16, pValue);
}

/// TRUE when the text's leading zeros are followed by "x" or "X".
static BOOLEAN
HasHexPrefix (
  IN const CHAR16  *p
  )
{
  // Without this return a bare "x1F" would count as prefixed, since the loop below would pass over
  // no zeros and still find the mark.
  if (*p != u'0') {
    return FALSE;
  }
  while (*p == u'0') {
    p++;
  }
  return IsHexMark (*p);
}

EFI_STATUS
ParseUint64FromString (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       ForceHex,
  IN  BOOLEAN       StopAtBlank
  )
{
  const CHAR16  *p;

  if (pString == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // A text that fails as decimal is checked again with hex digits allowed, and passing there
  // switches the rest of the function to hexadecimal. "1A" fails at the "A", passes the second
  // check and reads as 0x1A = 26.
  if (!IsDecimalOrHexString (pString, ForceHex, StopAtBlank)) {
    if (ForceHex || !IsDecimalOrHexString (pString, TRUE, StopAtBlank)) {
      return EFI_INVALID_PARAMETER;
    }
    ForceHex = TRUE;
  }
  p = SkipBlanks (pString);
  // The check is repeated from the first non-blank character, because with StopAtBlank a leading
  // blank ends the earlier check before it sees a digit.
  if (*p == u'\0' || !IsDecimalOrHexString (p, ForceHex, StopAtBlank)) {
    return EFI_INVALID_PARAMETER;
  }
  // The digit check lets a "-" pass, but no unsigned value has one: "-5"
  // must not read as 0.
  if (*p == u'-') {
    return EFI_INVALID_PARAMETER;
  }
  if (ForceHex || HasHexPrefix (p)) {
    return ParseHexUint64 (p, pValue, StopAtBlank);
  }
  return ParseDecimalUint64 (p, pValue, StopAtBlank);
}

BOOLEAN
GetU64FromString (
  IN  const CHAR16  *pString,
  OUT UINT64        *pOutValue
  )
{
  const CHAR16  *p;
  BOOLEAN       SawZero;
  BOOLEAN       Hex;
  UINT64        Value;

  if (pString == NULL || pOutValue == NULL) {
    NVDIMM_DBG ("pString or pOutValue is NULL.");
    return FALSE;
  }
  if (*pString == u'-') {
    return FALSE;
  }
  p       = pString;
  SawZero = FALSE;
  while (*p == u'0') {
    SawZero = TRUE;
    p++;
  }
  Hex = FALSE;
  if (IsHexMark (*p)) {
    if (!SawZero) {
      return FALSE;
    }
    Hex = TRUE;
    p++;
  }
  // This scan is stricter than ParseUint64FromString, which would retry "1A" as hexadecimal. Here
  // hex digits count only after "0x" or "0X", so "1A" returns FALSE and "0x1A" goes on to be
  // parsed.
  for (; *p != u'\0' && *p != u' '; p++) {
    if (Hex ? !IsHexChar (*p) : !IsDecimalChar (*p)) {
      return FALSE;
    }
  }
  // The result goes into a local because the reader stores 0 on overflow, and *pOutValue may
  // change only on success. The empty text passes the scan above and is refused here.
  if (EFI_ERROR (ParseUint64FromString (pString, &Value, FALSE, TRUE))) {
    return FALSE;
  }
  *pOutValue = Value;
  return TRUE;
}

//
// Capacities.
//

typedef struct {
  UINT16  Units;
  UINT16  TextId;
  /// Divisor of a decimal unit; 0 for a binary one.
  UINT64  Divisor;
  /// Shift of a binary unit.
  UINT32  Shift;
} UNIT_INFO;

// The automatic selectors have no row, so MakeCapacityString must replace them with a real unit
// before FindUnit is used. The divisor of B is 1 because 0 marks a row as binary. Rows are found
// by value and may stand in any order.
static const UNIT_INFO  mUnits[] = {
  { DISPLAY_SIZE_UNIT_B,   STR_UNIT_B,   1,                 0  },
  { DISPLAY_SIZE_UNIT_MB,  STR_UNIT_MB,  1000000ull,        0  },
  { DISPLAY_SIZE_UNIT_MIB, STR_UNIT_MIB, 0,                 20 },
  { DISPLAY_SIZE_UNIT_GB,  STR_UNIT_GB,  1000000000ull,     0  },
  { DISPLAY_SIZE_UNIT_GIB, STR_UNIT_GIB, 0,                 30 },
  { DISPLAY_SIZE_UNIT_TB,  STR_UNIT_TB,  1000000000000ull,  0  },
  { DISPLAY_SIZE_UNIT_TIB, STR_UNIT_TIB, 0,                 40 },
};

static const UNIT_INFO *
FindUnit (
  IN UINT16  Units
  )
{
  UINTN  Index;

  for (Index = 0; Index < ARRAY_SIZE (mUnits); Index++) {
    if (mUnits[Index].Units == Units) {
      return &mUnits[Index];
    }
  }
  return NULL;
}

EFI_STATUS
UnitsToStr (
  IN  EFI_HANDLE  Handle,
  IN  UINT16      Units,
  OUT CHAR16      **ppUnitsStr
  )
{
  const UNIT_INFO  *pUnit;
  CHAR16           *pText;

  pUnit = FindUnit (Units);
  if (ppUnitsStr == NULL || pUnit == NULL) {
    NVDIMM_DBG ("Invalid units type!");
    return EFI_INVALID_PARAMETER;
  }
  pText = GetHiiString (Handle, pUnit->TextId, NULL);
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  *ppUnitsStr = pText;
  return EFI_SUCCESS;
}

/// Appends the formatted pieces to *ppString; the old text is released only on success.
static EFI_STATUS
AppendText (
  IN OUT CHAR16        **ppString,
  IN     const CHAR16  *pFormat,
  IN     const CHAR16  *pFirst,
  IN     const CHAR16  *pSecond
  )
{
  CHAR16  *pNew;

  // pFormat must take two wide strings, as both pieces are passed on each call.
  pNew = CatSPrint (*ppString, pFormat, pFirst, pSecond);
  if (pNew == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReleasePool (*ppString);
  *ppString = pNew;
  return EFI_SUCCESS;
}

EFI_STATUS
GetFormattedSizeString (
  IN     UINT64  Size,
  IN     UINT16  Units,
  IN     UINT32  FractionDigits,
  IN OUT CHAR16  **ppString
  )
{
  const UNIT_INFO  *pUnit;
  UINT64           Scale;
  UINT64           LargestRemainder;
  UINT64           Quotient;
  UINT64           Remainder;
  UINT64           Fraction;
  UINT64           Rounded;
  UINT32           Index;
  CHAR16           Number[64];
  EFI_STATUS       ReturnCode;

  pUnit = FindUnit (Units);
  if (ppString == NULL || pUnit == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (Units == DISPLAY_SIZE_UNIT_B) {
    UnicodeSFormat (Number, sizeof (Number), u"%llu", Size);
  } else {
    if (pUnit->Divisor != 0) {
      Quotient         = Size / pUnit->Divisor;
      Remainder        = Size % pUnit->Divisor;
      LargestRemainder = pUnit->Divisor - 1;
    } else {
      // The mask 2^Shift - 1 keeps the bytes below one whole unit: 1,572,864 bytes in MiB give
      // Quotient 1 and Remainder 524,288.
      Quotient         = Size >> pUnit->Shift;
      Remainder        = Size & ((1ull << pUnit->Shift) - 1);
      LargestRemainder = (1ull << pUnit->Shift) - 1;
    }

    // The fraction is 10^(N+1) times the remainder; refuse a precision for
    // which that no longer fits, rather than print a wrapped number.
    Scale = 10;
    for (Index = 0; Index < FractionDigits; Index++) {
      if (Scale > MAX_UINT64 / 10) {
        return EFI_INVALID_PARAMETER;
      }
      Scale *= 10;
    }
    // Testing the largest remainder of the unit makes acceptance depend on unit and precision, not
    // on the size printed. For TB, 6 digits give Scale 10^7 and a limit of 1,844,674,407,370,
    // above the largest remainder 999,999,999,999; 7 digits cut the limit to 184,467,440,737 and
    // are refused.
    if (LargestRemainder > MAX_UINT64 / Scale) {
      return EFI_INVALID_PARAMETER;
    }

    if (pUnit->Divisor != 0) {
      Fraction = Scale * Remainder / pUnit->Divisor;
    } else {
      Fraction = (Scale * Remainder) >> pUnit->Shift;
    }
    // Fraction holds one digit more than is printed, and adding 5 before the division rounds on
    // that digit. For 1,234,567 bytes in MB with 3 digits, 10,000 * 234,567 / 1,000,000 = 2345,
    // then 2350 / 10 = 235, printed as "1.235".
    Rounded = (Fraction + 5) / 10;
    // Scale / 10 stands for one whole unit at the printed precision. 1,999,999 bytes in MB with 3
    // digits give Rounded = 1000, which would print as "1.1000"; the carry makes it "2.000". With
    // 0 digits this carry is what rounds the whole number up.
    if (Rounded == Scale / 10) {
      Quotient++;
      Rounded = 0;
    }
    if (FractionDigits == 0) {
      UnicodeSFormat (Number, sizeof (Number), u"%llu", Quotient);
    } else {
      // Zero padding keeps the digits in place: 1,005,000 bytes in MB with 3 digits give Rounded =
      // 5, which must print as "1.005" and not "1.5".
      UnicodeSFormat (Number, sizeof (Number), u"%llu.%0*llu", Quotient, FractionDigits, Rounded);
    }
  }

  ReturnCode = AppendText (ppString, u"%ls%ls", Number, u"");
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Could not allocate string");
  }
  return ReturnCode;
}

EFI_STATUS
MakeCapacityString (
  IN     EFI_HANDLE  Handle,
  IN     UINT64      Capacity,
  IN     UINT16      Units,
  IN     BOOLEAN     AppendUnits,
  IN OUT CHAR16      **ppString
  )
{
  EFI_STATUS  ReturnCode;
  CHAR16      *pNumber;
  CHAR16      *pUnitsText;

  if (ppString == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pNumber    = NULL;
  pUnitsText = NULL;

  // The unknown capacity is appended like any other, so that no caller's
  // text is lost.
  if (Capacity == CAPACITY_UNKNOWN) {
    pNumber = GetHiiString (Handle, STR_UNKNOWN, NULL);
    if (pNumber == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    ReturnCode = AppendText (ppString, u"%ls%ls", pNumber, u"");
    ReleasePool (pNumber);
    return ReturnCode;
  }

  // The unit is chosen from the unrounded capacity, so one byte less than 2^40 stays in GiB and
  // prints as "1024.000".
  if (Units == DISPLAY_SIZE_UNIT_AUTO) {
    if (Capacity >= (1ull << 40)) {
      Units = DISPLAY_SIZE_UNIT_TIB;
    } else if (Capacity >= (1ull << 30)) {
      Units = DISPLAY_SIZE_UNIT_GIB;
    } else if (Capacity >= (1ull << 20)) {
      Units = DISPLAY_SIZE_UNIT_MIB;
    } else {
      Units = DISPLAY_SIZE_UNIT_B;
    }
  } else if (Units == DISPLAY_SIZE_UNIT_AUTO_10) {
    if (Capacity >= 1000000000000ull) {
      Units = DISPLAY_SIZE_UNIT_TB;
    } else if (Capacity >= 1000000000ull) {
      Units = DISPLAY_SIZE_UNIT_GB;
    } else if (Capacity >= 1000000ull) {
      Units = DISPLAY_SIZE_UNIT_MB;
    } else {
      Units = DISPLAY_SIZE_UNIT_B;
    }
  }

  // The number is built in a text of its own and *ppString is changed only by the final
  // AppendText, so a failure to get the unit name leaves the caller's text as it was.
  CHECK_RESULT (GetFormattedSizeString (Capacity, Units, CAPACITY_FRACTION_DIGITS, &pNumber), Finish);
  if (AppendUnits) {
    CHECK_RESULT (UnitsToStr (Handle, Units, &pUnitsText), Finish);
    ReturnCode = AppendText (ppString, u"%ls %ls", pNumber, pUnitsText);
  } else {
    ReturnCode = AppendText (ppString, u"%ls%ls", pNumber, u"");
  }

Finish:
  ReleasePool (pNumber);
  ReleasePool (pUnitsText);
  return ReturnCode;
}

//
// Texts of ids.
//

CHAR16 *
GuidToString (
  IN const EFI_GUID  *pGuid OPTIONAL
  )
{
  if (pGuid == NULL) {
    return NULL;
  }
  // Data1 to Data3 print as integers, so on a little-endian machine their digits do not follow the
  // byte order in memory. Data4 prints byte by byte, its first two bytes forming the fourth group.
  return CatSPrint (NULL, u"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                    pGuid->Data1, pGuid->Data2, pGuid->Data3,
                    pGuid->Data4[0], pGuid->Data4[1], pGuid->Data4[2], pGuid->Data4[3],
                    pGuid->Data4[4], pGuid->Data4[5], pGuid->Data4[6], pGuid->Data4[7]);
}

EFI_STATUS
GetPreferredValueAsString (
  IN  UINT32        Value,
  IN  const CHAR16  *pIdText OPTIONAL,
  IN  BOOLEAN       PreferNumber,
  OUT CHAR16        *pBuffer,
  IN  UINT32        BufferLength
  )
{
  UINT32  Index;

  if (pBuffer == NULL || BufferLength == 0) {
    return EFI_INVALID_PARAMETER;
  }
  if (pIdText != NULL && !PreferNumber) {
    // Index + 1 keeps one place for the terminator: with BufferLength 4, "ABCDEF" becomes "ABC".
    for (Index = 0; Index + 1 < BufferLength && pIdText[Index] != u'\0'; Index++) {
      pBuffer[Index] = pIdText[Index];
    }
    pBuffer[Index] = u'\0';
  } else if (Value > 0xFFFF) {
    UnicodeSFormat (pBuffer, (UINTN)BufferLength * sizeof (CHAR16), u"0x%08x", Value);
  } else {
    UnicodeSFormat (pBuffer, (UINTN)BufferLength * sizeof (CHAR16), u"0x%04x", Value);
  }
  return EFI_SUCCESS;
}

EFI_STATUS
SafeAsciiToUnicodeStr (
  IN  const CHAR8  *pInput,
  IN  UINT32       Length,
  OUT CHAR16       *pOutput
  )
{
  UINT32  Index;

  if (pInput == NULL || pOutput == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  for (Index = 0; Index < Length; Index++) {
    // The step through UINT8 matters where CHAR8 is signed: byte 0xE9 would otherwise be
    // sign-extended to 0xFFE9 instead of becoming 0x00E9. A zero byte does not stop the loop.
    pOutput[Index] = (CHAR16)(UINT8)pInput[Index];
  }
  pOutput[Length] = u'\0';
  return EFI_SUCCESS;
}

UINT64
GetPaddedBlockSize (
  IN UINT64  BlockSize
  )
{
  if (BlockSize == 1) {
    return 1;
  }
  // Adding 63 and clearing the low six bits rounds up: 520 becomes 583 & ~63 = 576, while 512 and
  // 0 stay as they are.
  return (BlockSize + 63) & ~63ull;
}
