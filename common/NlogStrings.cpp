#include <common/NlogDecoder.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>

// Most digits of a u32 in any base this decoder writes.
#define U32_MAX_DIGITS  10

static VOID
ReportNoMemory (
  VOID
  )
{
  PrintToOutput (u"Unable to allocate memory for new string\n");
}

// A new text of Length characters, terminated; NULL when the size does
// not fit or memory ran out.
static CHAR8 *
NewText (
  IN UINT64  Length
  )
{
  CHAR8  *pText;

  pText = (Length < MAX_UINT64) ? (CHAR8 *)AllocateZeroPool (Length + 1) : NULL;
  if (pText == NULL) {
    ReportNoMemory ();
  }

  return pText;
}

CHAR8 *
str_copy_n (
  OUT CHAR8        *pDestination,
  IN  UINT64       Count,
  IN  const CHAR8  *pSource
  )
{
  if (pDestination != NULL && pSource != NULL) {
    CopyBytes (pDestination, pSource, Count);
  }

  return pDestination;
}

UINT64
str_to_uint (
  IN const CHAR8  *pText OPTIONAL
  )
{
  UINT64  Value;

  Value = 0;
  if (pText == NULL) {
    return 0;
  }

  for (; *pText != '\0'; pText++) {
    Value = Value * 10 + (UINT64)(INT64)(*pText - '0');
  }

  return Value;
}

UINT32
read_u32 (
  IN const UINT8  *pBytes OPTIONAL
  )
{
  if (pBytes == NULL) {
    return 0;
  }

  return (UINT32)pBytes[0] | ((UINT32)pBytes[1] << 8) | ((UINT32)pBytes[2] << 16) | ((UINT32)pBytes[3] << 24);
}

UINT64
str_length (
  IN const CHAR8  *pText OPTIONAL
  )
{
  UINT64  Length;

  if (pText == NULL) {
    return 0;
  }

  for (Length = 0; pText[Length] != '\0'; Length++) {
  }

  return Length;
}

CHAR8 *
str_dup (
  IN const CHAR8  *pText OPTIONAL
  )
{
  CHAR8   *pCopy;
  UINT64  Length;

  if (pText == NULL) {
    return NULL;
  }

  Length = str_length (pText);
  pCopy  = NewText (Length);
  return str_copy_n (pCopy, Length, pText);
}

CHAR8 *
str_pad_left (
  IN CHAR8    *pText OPTIONAL,
  IN UINT64   Width,
  IN CHAR8    Fill,
  IN BOOLEAN  Release
  )
{
  CHAR8   *pPadded;
  UINT64  Length;
  UINT64  Padding;

  Length  = str_length (pText);
  Padding = Width > Length ? Width - Length : 0;
  pPadded = NewText (Length + Padding);
  if (pPadded != NULL) {
    FillBytes (pPadded, Padding, (UINT8)Fill);
    str_copy_n (pPadded + Padding, Length, pText);
  }

  if (Release) {
    ReleasePool (pText);
  }

  return pPadded;
}

CHAR8 *
str_join (
  IN  CHAR8    **ppTexts,
  IN  UINT64   Count,
  IN  BOOLEAN  Release,
  OUT UINT64   *pLength OPTIONAL
  )
{
  CHAR8   *pJoined;
  UINT64  Length;
  UINT64  Index;
  UINT64  Piece;

  pJoined = NULL;
  Length  = 0;
  if (ppTexts != NULL) {
    for (Index = 0; Index < Count; Index++) {
      Length += str_length (ppTexts[Index]);
    }

    pJoined = NewText (Length);
    if (pJoined != NULL) {
      Length = 0;
      for (Index = 0; Index < Count; Index++) {
        Piece = str_length (ppTexts[Index]);
        str_copy_n (pJoined + Length, Piece, ppTexts[Index]);
        Length += Piece;
      }
    }

    if (Release) {
      for (Index = 0; Index < Count; Index++) {
        ReleasePool (ppTexts[Index]);
      }

      ReleasePool (ppTexts);
    }
  }

  if (pLength != NULL) {
    *pLength = pJoined != NULL ? Length : 0;
  }

  return pJoined;
}

// Releases the first Count fields of a split and the array.
static VOID
FreeFields (
  IN CHAR8   **ppFields,
  IN UINT64  Count
  )
{
  UINT64  Index;

  for (Index = 0; Index < Count; Index++) {
    ReleasePool (ppFields[Index]);
  }

  ReleasePool (ppFields);
}

CHAR8 **
str_split_n (
  IN  const CHAR8  *pText,
  IN  CHAR8        Delimiter,
  IN  UINT64       MaxFields,
  OUT UINT64       *pCount
  )
{
  CHAR8        **ppFields;
  const CHAR8  *pField;
  UINT64       Fields;
  UINT64       Index;
  UINT64       Length;

  if (pCount != NULL) {
    *pCount = 0;
  }

  if (pText == NULL || pCount == NULL) {
    return NULL;
  }

  Fields = 1;
  for (Index = 0; pText[Index] != '\0' && (MaxFields == 0 || Fields < MaxFields); Index++) {
    if (pText[Index] == Delimiter) {
      Fields++;
    }
  }

  ppFields = (CHAR8 **)AllocateZeroPool (Fields * sizeof (CHAR8 *));
  if (ppFields == NULL) {
    ReportNoMemory ();
    return NULL;
  }

  pField = pText;
  for (Index = 0; Index < Fields; Index++) {
    if (Index == Fields - 1) {
      Length = str_length (pField);
    } else {
      for (Length = 0; pField[Length] != Delimiter; Length++) {
      }
    }

    if (Length > 0) {
      ppFields[Index] = NewText (Length);
      if (ppFields[Index] == NULL) {
        FreeFields (ppFields, Index);
        return NULL;
      }

      str_copy_n (ppFields[Index], Length, pField);
    }

    pField += Length + 1;
  }

  *pCount = Fields;
  return ppFields;
}

CHAR8 *
uint_to_str (
  IN UINT32   Value,
  IN BOOLEAN  Hexadecimal,
  IN UINT64   Width,
  IN BOOLEAN  Capitals
  )
{
  const CHAR8  *pDigits;
  CHAR8        Reversed[U32_MAX_DIGITS];
  CHAR8        *pText;
  UINT32       Base;
  UINT64       DigitCount;
  UINT64       Length;
  UINT64       Index;

  if (Value == 0) {
    return str_dup ("0");
  }

  pDigits    = Capitals ? "0123456789ABCDEF" : "0123456789abcdef";
  Base       = Hexadecimal ? 16 : 10;
  DigitCount = 0;
  for (; Value != 0; Value /= Base) {
    Reversed[DigitCount++] = pDigits[Value % Base];
  }

  Length = Width != 0 ? Width : DigitCount;
  pText  = NewText (Length);
  if (pText == NULL) {
    return NULL;
  }

  // Digit i from the right stands at Length - 1 - i; those beyond the
  // width are dropped, missing ones are "0".
  for (Index = 0; Index < Length; Index++) {
    pText[Length - 1 - Index] = Index < DigitCount ? Reversed[Index] : '0';
  }

  return pText;
}

// A growing output text.
typedef struct {
  CHAR8   *pText;
  UINT64  Length;
  UINT64  Capacity;
} NLOG_TEXT_BUILDER;

static BOOLEAN
AppendBytes (
  IN OUT NLOG_TEXT_BUILDER  *pBuilder,
  IN     const CHAR8        *pBytes,
  IN     UINT64             Count
  )
{
  CHAR8   *pGrown;
  UINT64  Capacity;

  if (pBuilder->Length + Count + 1 > pBuilder->Capacity) {
    Capacity = pBuilder->Capacity * 2;
    if (Capacity < pBuilder->Length + Count + 1) {
      Capacity = pBuilder->Length + Count + 1;
    }

    pGrown = (CHAR8 *)ReallocPool (pBuilder->Capacity, Capacity, pBuilder->pText);
    if (pGrown == NULL) {
      ReportNoMemory ();
      return FALSE;
    }

    pBuilder->pText    = pGrown;
    pBuilder->Capacity = Capacity;
  }

  CopyBytes (pBuilder->pText + pBuilder->Length, pBytes, Count);
  pBuilder->Length += Count;
  pBuilder->pText[pBuilder->Length] = '\0';
  return TRUE;
}

static BOOLEAN
IsConversionLetter (
  IN CHAR8  Char
  )
{
  return (BOOLEAN)(Char == 'X' || Char == 'x' || Char == 'd' || Char == 'u');
}

// The width of a conversion whose characters between "%" and the letter
// are pWidthText[0 .. Length - 1]: only 1 to 9 digits make one.
static UINT64
ConversionWidth (
  IN const CHAR8  *pWidthText,
  IN UINT64       Length
  )
{
  UINT64  Width;
  UINT64  Index;

  if (Length == 0 || Length > 9) {
    return 0;
  }

  Width = 0;
  for (Index = 0; Index < Length; Index++) {
    if (pWidthText[Index] < '0' || pWidthText[Index] > '9') {
      return 0;
    }

    Width = Width * 10 + (UINT64)(pWidthText[Index] - '0');
  }

  return Width > NLOG_MAX_FIELD_WIDTH ? NLOG_MAX_FIELD_WIDTH : Width;
}

CHAR8 *
format_nlog_args (
  IN const CHAR8   *pFormat,
  IN const UINT32  *pArgs OPTIONAL,
  IN UINT64        ArgCount
  )
{
  NLOG_TEXT_BUILDER  Builder;
  CHAR8              *pNumber;
  UINT64             Index;
  UINT64             End;
  UINT64             NextArg;
  UINT64             Width;
  BOOLEAN            Appended;

  if (pFormat == NULL || pArgs == NULL || ArgCount == 0) {
    return str_dup (pFormat);
  }

  Builder = NLOG_TEXT_BUILDER{ NULL, 0, 0 };
  if (!AppendBytes (&Builder, "", 0)) {
    return NULL;
  }

  NextArg = 0;
  Index   = 0;
  while (pFormat[Index] != '\0') {
    if (pFormat[Index] != '%') {
      for (End = Index; pFormat[End] != '\0' && pFormat[End] != '%'; End++) {
      }

      Appended = AppendBytes (&Builder, pFormat + Index, End - Index);
      Index    = End;
    } else {
      for (End = Index + 1; pFormat[End] != '\0' && !IsConversionLetter (pFormat[End]); End++) {
      }

      if (pFormat[End] == '\0' || NextArg >= ArgCount) {
        // Nothing to expand: the text stands as it is.
        if (pFormat[End] != '\0') {
          End++;
        }

        Appended = AppendBytes (&Builder, pFormat + Index, End - Index);
      } else {
        Width   = ConversionWidth (pFormat + Index + 1, End - Index - 1);
        pNumber = uint_to_str (pArgs[NextArg++], (BOOLEAN)(pFormat[End] == 'X' || pFormat[End] == 'x'), Width,
                               (BOOLEAN)(pFormat[End] == 'X'));
        if (pNumber != NULL) {
          pNumber = str_pad_left (pNumber, Width, '0', TRUE);
        }

        Appended = (BOOLEAN)(pNumber != NULL && AppendBytes (&Builder, pNumber, str_length (pNumber)));
        ReleasePool (pNumber);
        End++;
      }

      Index = End;
    }

    if (!Appended) {
      ReleasePool (Builder.pText);
      return NULL;
    }
  }

  return Builder.pText;
}
