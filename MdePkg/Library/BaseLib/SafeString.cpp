#include <Library/BaseLib.h>

#include <stdint.h>

// A byte range [A, A + SizeA) overlaps [B, B + SizeB) when either start lies
// inside the other range. Compared as integers: the two need not belong to
// one object.
static BOOLEAN
RangesOverlap (
  IN const VOID  *A,
  IN UINTN       SizeA,
  IN const VOID  *B,
  IN UINTN       SizeB
  )
{
  uintptr_t  StartA;
  uintptr_t  StartB;

  StartA = (uintptr_t)A;
  StartB = (uintptr_t)B;
  return (BOOLEAN)((StartA >= StartB && StartA - StartB < SizeB) ||
                   (StartB >= StartA && StartB - StartA < SizeA));
}

static UINTN
BoundedLength (
  IN const CHAR16  *String,
  IN UINTN         MaxSize
  )
{
  return StrnLenS (String, MaxSize);
}

static UINTN
BoundedLength (
  IN const CHAR8  *String,
  IN UINTN        MaxSize
  )
{
  UINTN  Length;

  if (String == NULL || MaxSize == 0) {
    return 0;
  }
  for (Length = 0; Length < MaxSize && String[Length] != '\0'; Length++) {
  }
  return Length;
}

UINTN
StrnLenS (
  IN const CHAR16  *String OPTIONAL,
  IN UINTN         MaxSize
  )
{
  UINTN  Length;

  if (String == NULL || MaxSize == 0) {
    return 0;
  }
  for (Length = 0; Length < MaxSize && String[Length] != u'\0'; Length++) {
  }
  return Length;
}

RETURN_STATUS
StrCpyS (
  OUT CHAR16        *Destination,
  IN  UINTN         DestMax,
  IN  const CHAR16  *Source
  )
{
  UINTN  SourceLen;
  UINTN  Index;

  if (Destination == NULL || Source == NULL ||
      DestMax > PcdMaximumUnicodeStringLength || DestMax == 0) {
    return RETURN_INVALID_PARAMETER;
  }
  SourceLen = StrnLenS (Source, DestMax);
  if (DestMax <= SourceLen) {
    return RETURN_BUFFER_TOO_SMALL;
  }
  if (RangesOverlap (Destination, DestMax * sizeof (CHAR16), Source, (SourceLen + 1) * sizeof (CHAR16))) {
    return RETURN_ACCESS_DENIED;
  }
  for (Index = 0; Index < SourceLen; Index++) {
    Destination[Index] = Source[Index];
  }
  Destination[Index] = u'\0';
  return RETURN_SUCCESS;
}

// The one body of StrnCpyS and AsciiStrnCpyS: Limit is the string limit of
// the character type, sizes of the overlap check are in bytes.
template <typename CharT>
static RETURN_STATUS
BoundedCopy (
  OUT CharT        *Destination,
  IN  UINTN        DestMax,
  IN  const CharT  *Source,
  IN  UINTN        Length,
  IN  UINTN        Limit
  )
{
  UINTN  SourceLen;
  UINTN  Index;

  if (Destination == NULL || Source == NULL ||
      DestMax > Limit || Length > Limit || DestMax == 0) {
    return RETURN_INVALID_PARAMETER;
  }
  SourceLen = BoundedLength (Source, DestMax < Length ? DestMax : Length);
  if (Length >= DestMax && DestMax <= SourceLen) {
    return RETURN_BUFFER_TOO_SMALL;
  }
  if (SourceLen > Length) {
    SourceLen = Length;
  }
  if (RangesOverlap (Destination, DestMax * sizeof (CharT), Source, (SourceLen + 1) * sizeof (CharT))) {
    return RETURN_ACCESS_DENIED;
  }
  for (Index = 0; Index < SourceLen && Source[Index] != 0; Index++) {
    Destination[Index] = Source[Index];
  }
  Destination[Index] = 0;
  return RETURN_SUCCESS;
}

RETURN_STATUS
StrnCpyS (
  OUT CHAR16        *Destination,
  IN  UINTN         DestMax,
  IN  const CHAR16  *Source,
  IN  UINTN         Length
  )
{
  return BoundedCopy (Destination, DestMax, Source, Length, PcdMaximumUnicodeStringLength);
}

RETURN_STATUS
AsciiStrnCpyS (
  OUT CHAR8        *Destination,
  IN  UINTN        DestMax,
  IN  const CHAR8  *Source,
  IN  UINTN        Length
  )
{
  return BoundedCopy (Destination, DestMax, Source, Length, PcdMaximumAsciiStringLength);
}

RETURN_STATUS
StrCatS (
  IN OUT CHAR16        *Destination,
  IN     UINTN         DestMax,
  IN     const CHAR16  *Source
  )
{
  UINTN  DestLen;
  UINTN  CopyLen;
  UINTN  SourceLen;
  UINTN  Index;

  // The destination is measured only once DestMax is known to be sane, so a
  // wild DestMax cannot walk past the caller's buffer.
  if (Destination == NULL || Source == NULL ||
      DestMax > PcdMaximumUnicodeStringLength || DestMax == 0) {
    return RETURN_INVALID_PARAMETER;
  }
  DestLen = StrnLenS (Destination, DestMax);
  CopyLen = DestMax - DestLen;
  if (CopyLen == 0) {
    return RETURN_BAD_BUFFER_SIZE;
  }
  SourceLen = StrnLenS (Source, CopyLen);
  if (CopyLen <= SourceLen) {
    return RETURN_BUFFER_TOO_SMALL;
  }
  if (RangesOverlap (Destination, DestMax * sizeof (CHAR16), Source, (SourceLen + 1) * sizeof (CHAR16))) {
    return RETURN_ACCESS_DENIED;
  }
  for (Index = 0; Index < SourceLen; Index++) {
    Destination[DestLen + Index] = Source[Index];
  }
  Destination[DestLen + Index] = u'\0';
  return RETURN_SUCCESS;
}

RETURN_STATUS
AsciiStrToUnicodeStrS (
  IN  const CHAR8  *Source,
  OUT CHAR16       *Destination,
  IN  UINTN        DestMax
  )
{
  UINTN  SourceLen;
  UINTN  Index;

  if (Destination == NULL || Source == NULL ||
      DestMax > PcdMaximumUnicodeStringLength || DestMax == 0) {
    return RETURN_INVALID_PARAMETER;
  }
  SourceLen = BoundedLength (Source, DestMax);
  if (DestMax <= SourceLen) {
    return RETURN_BUFFER_TOO_SMALL;
  }
  if (RangesOverlap (Destination, DestMax * sizeof (CHAR16), Source, SourceLen + 1)) {
    return RETURN_ACCESS_DENIED;
  }
  for (Index = 0; Index < SourceLen; Index++) {
    Destination[Index] = (CHAR16)(UINT8)Source[Index];
  }
  Destination[Index] = u'\0';
  return RETURN_SUCCESS;
}

RETURN_STATUS
UnicodeStrToAsciiStrS (
  IN  const CHAR16  *Source,
  OUT CHAR8         *Destination,
  IN  UINTN         DestMax
  )
{
  UINTN  SourceLen;
  UINTN  Index;

  if (Destination == NULL || Source == NULL ||
      DestMax > PcdMaximumAsciiStringLength || DestMax == 0) {
    return RETURN_INVALID_PARAMETER;
  }
  SourceLen = StrnLenS (Source, DestMax);
  if (DestMax <= SourceLen) {
    return RETURN_BUFFER_TOO_SMALL;
  }
  if (RangesOverlap (Destination, DestMax, Source, (SourceLen + 1) * sizeof (CHAR16))) {
    return RETURN_ACCESS_DENIED;
  }
  for (Index = 0; Index < SourceLen; Index++) {
    // Characters above 0xFF are cut to their low byte by design.
    Destination[Index] = (CHAR8)(UINT8)Source[Index];
  }
  Destination[Index] = '\0';
  return RETURN_SUCCESS;
}

static BOOLEAN
IsParserDigit (
  IN CHAR8    Char,
  IN BOOLEAN  Hex
  )
{
  return Hex ? IsAsciiHexDigit (Char) : IsAsciiDecimalDigit (Char);
}

static BOOLEAN
IsParserDigit (
  IN CHAR16   Char,
  IN BOOLEAN  Hex
  )
{
  // Only the decimal parser exists for CHAR16.
  (VOID)Hex;
  return IsDecimalDigit (Char);
}

static UINT64
ParserDigitValue (
  IN CHAR8  Char
  )
{
  return AsciiHexCharValue (Char);
}

static UINT64
ParserDigitValue (
  IN CHAR16  Char
  )
{
  return (UINT64)(Char - u'0');
}

// The one body of every number parser. Limit is the string limit of the
// character type.
template <typename CharT>
static RETURN_STATUS
ParseNumber (
  IN  const CharT  *String,
  OUT CharT        **EndPointer OPTIONAL,
  OUT UINT64       *Data,
  IN  BOOLEAN      Hex,
  IN  UINTN        Limit
  )
{
  const CharT  *Cursor;
  UINT64       Digit;
  UINT64       Bound;

  if (String == NULL || Data == NULL) {
    return RETURN_INVALID_PARAMETER;
  }
  if (BoundedLength (String, Limit + 1) > Limit) {
    return RETURN_INVALID_PARAMETER;
  }
  if (EndPointer != NULL) {
    *EndPointer = const_cast<CharT *>(String);
  }

  Cursor = String;
  while (*Cursor == (CharT)' ' || *Cursor == (CharT)'\t') {
    Cursor++;
  }
  while (*Cursor == (CharT)'0') {
    Cursor++;
  }

  if (Hex && (*Cursor == (CharT)'x' || *Cursor == (CharT)'X')) {
    // Only "0x" is a prefix. At the very start there is no character before
    // the 'x' to look at, and that is no prefix either.
    if (Cursor == String || Cursor[-1] != (CharT)'0') {
      *Data = 0;
      return RETURN_SUCCESS;
    }
    Cursor++;
  }

  *Data = 0;
  while (IsParserDigit (*Cursor, Hex)) {
    Digit = ParserDigitValue (*Cursor);
    Bound = Hex ? RShiftU64 (MAX_UINT64 - Digit, 4) : DivU64x32 (MAX_UINT64 - Digit, 10);
    if (*Data > Bound) {
      *Data = MAX_UINT64;
      if (EndPointer != NULL) {
        *EndPointer = const_cast<CharT *>(Cursor);
      }
      return RETURN_UNSUPPORTED;
    }
    *Data = (Hex ? LShiftU64 (*Data, 4) : MulU64x32 (*Data, 10)) + Digit;
    Cursor++;
  }

  if (EndPointer != NULL) {
    *EndPointer = const_cast<CharT *>(Cursor);
  }
  return RETURN_SUCCESS;
}

RETURN_STATUS
AsciiStrDecimalToUint64S (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINT64       *Data
  )
{
  return ParseNumber (String, EndPointer, Data, FALSE, PcdMaximumAsciiStringLength);
}

RETURN_STATUS
AsciiStrDecimalToUintnS (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINTN        *Data
  )
{
  return ParseNumber (String, EndPointer, Data, FALSE, PcdMaximumAsciiStringLength);
}

RETURN_STATUS
AsciiStrHexToUintnS (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINTN        *Data
  )
{
  return ParseNumber (String, EndPointer, Data, TRUE, PcdMaximumAsciiStringLength);
}

RETURN_STATUS
StrDecimalToUint64S (
  IN  const CHAR16  *String,
  OUT CHAR16        **EndPointer OPTIONAL,
  OUT UINT64        *Data
  )
{
  return ParseNumber (String, EndPointer, Data, FALSE, PcdMaximumUnicodeStringLength);
}
