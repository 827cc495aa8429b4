/** @file
  The formatting engine: one implementation for ASCII and CHAR16 output.

  Every conversion reads its argument from the typed list built by the front
  end, so a value is never taken at a width it was not passed with and no
  argument beyond the list is ever touched.
**/

#include <Library/MemoryAllocationLib.h>
#include <shim/Format.h>

#include <Library/BaseLib.h>

#include <stdio.h>

// A width or precision written into a format (or passed through '*') is
// capped, so that a stray huge number cannot make one conversion endless.
#define FORMAT_MAX_WIDTH      4096
#define FORMAT_MAX_PRECISION  4096

// Room for a double under "%f" with the largest precision: up to 309 integer
// digits, sign, point and exponent besides the fraction.
#define FORMAT_DOUBLE_TEXT    (FORMAT_MAX_PRECISION + 512)

#define FORMAT_GUID_LENGTH    36

#define CAT_SCRATCH_CHARS     16384
#define LENGTH_SCRATCH_CHARS  1024

// Shared measuring buffers; the callers run on one thread.
static CHAR16  mCatScratch[CAT_SCRATCH_CHARS];
static CHAR16  mLengthScratch[LENGTH_SCRATCH_CHARS];

static const CHAR8  mHexLower[] = "0123456789abcdef";
static const CHAR8  mHexUpper[] = "0123456789ABCDEF";
static const CHAR8  mNullText[] = "(null)";

typedef enum {
  LENGTH_NONE,
  LENGTH_HH,
  LENGTH_H,
  LENGTH_L,
  LENGTH_64       // ll, I64, I, j, z, t, L
} FORMAT_LENGTH;

typedef struct {
  BOOLEAN        Left;
  BOOLEAN        Zero;
  BOOLEAN        Plus;
  BOOLEAN        Space;
  BOOLEAN        Alternate;
  BOOLEAN        WidthFromArg;
  BOOLEAN        PrecisionFromArg;
  BOOLEAN        HasPrecision;
  UINTN          Width;
  UINTN          Precision;
  FORMAT_LENGTH  Length;
} FORMAT_SPEC;

template <typename CharT>
struct FORMAT_SINK {
  CharT    *Buffer;
  UINTN    Capacity;    // characters, terminator included
  UINTN    Length;
  BOOLEAN  Overflow;
};

// Code unit value of a format or argument character; ASCII bytes count
// unsigned, so UTF-8 passes through unchanged.
static UINT32
UnitValue (
  IN CHAR8  Unit
  )
{
  return (UINT8)Unit;
}

static UINT32
UnitValue (
  IN CHAR16  Unit
  )
{
  return (UINT16)Unit;
}

// Appends one code unit; an ASCII output keeps its low 8 bits.
template <typename CharT>
static VOID
SinkPut (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     UINT32              Unit
  )
{
  if (Sink->Overflow) {
    return;
  }

  if (Sink->Length + 1 >= Sink->Capacity) {
    Sink->Overflow = TRUE;
    return;
  }

  Sink->Buffer[Sink->Length++] = (CharT)Unit;
}

template <typename CharT>
static VOID
SinkRepeat (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     UINT32              Unit,
  IN     UINTN               Count
  )
{
  while (Count-- > 0 && !Sink->Overflow) {
    SinkPut (Sink, Unit);
  }
}

template <typename CharT, typename SrcT>
static VOID
SinkText (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const SrcT          *Text,
  IN     UINTN               Count
  )
{
  for (UINTN Index = 0; Index < Count && !Sink->Overflow; Index++) {
    SinkPut (Sink, UnitValue (Text[Index]));
  }
}

// Text padded to the field width; precision limits the characters read, so
// an unterminated text under "%.*s" is read no further than asked.
template <typename CharT, typename SrcT>
static VOID
EmitString (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     const SrcT          *Text
  )
{
  UINTN  Limit;
  UINTN  Count;
  UINTN  Pad;

  Limit = Directive->HasPrecision ? Directive->Precision : MAX_UINTN;
  Count = 0;
  while (Count < Limit && Text[Count] != 0) {
    Count++;
  }

  Pad = Directive->Width > Count ? Directive->Width - Count : 0;
  if (!Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }

  SinkText (Sink, Text, Count);
  if (Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }
}

template <typename CharT>
static VOID
EmitCharacter (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     UINT32              Unit
  )
{
  UINTN  Pad;

  Pad = Directive->Width > 1 ? Directive->Width - 1 : 0;
  if (!Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }

  SinkPut (Sink, Unit);
  if (Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }
}

static UINT32
LengthBits (
  IN FORMAT_LENGTH  Length
  )
{
  switch (Length) {
    case LENGTH_HH:
      return 8;
    case LENGTH_H:
      return 16;
    case LENGTH_64:
      return 64;
    default:
      return 32;
  }
}

// d i u x X o: the value is cut to the width its length modifier names, as
// 64-bit Windows reads it, then printed with C's flag rules.
template <typename CharT>
static VOID
EmitInteger (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     UINT32              Conversion,
  IN     UINT64              Raw
  )
{
  UINT32       Bits;
  UINT64       Mask;
  UINT64       Magnitude;
  UINT32       Base;
  const CHAR8  *Digits;
  CHAR8        Text[24];
  UINTN        DigitCount;
  CHAR8        Prefix[2];
  UINTN        PrefixCount;
  UINTN        Zeros;
  UINTN        Total;
  UINTN        Pad;
  BOOLEAN      Negative;

  Bits      = LengthBits (Directive->Length);
  Mask      = Bits == 64 ? MAX_UINT64 : ((1ull << Bits) - 1);
  Raw      &= Mask;
  Magnitude = Raw;
  Negative  = FALSE;
  if ((Conversion == 'd' || Conversion == 'i') && ((Raw >> (Bits - 1)) & 1) != 0) {
    Negative  = TRUE;
    Magnitude = ((~Raw) & Mask) + 1;
  }

  Base   = (Conversion == 'x' || Conversion == 'X') ? 16 : (Conversion == 'o' ? 8 : 10);
  Digits = Conversion == 'X' ? mHexUpper : mHexLower;

  // Digits are built from the right.
  DigitCount = 0;
  if (!(Magnitude == 0 && Directive->HasPrecision && Directive->Precision == 0)) {
    do {
      Text[sizeof (Text) - 1 - DigitCount] = Digits[Magnitude % Base];
      DigitCount++;
      Magnitude /= Base;
    } while (Magnitude != 0);
  }

  PrefixCount = 0;
  if (Negative) {
    Prefix[PrefixCount++] = '-';
  } else if (Conversion == 'd' || Conversion == 'i') {
    if (Directive->Plus) {
      Prefix[PrefixCount++] = '+';
    } else if (Directive->Space) {
      Prefix[PrefixCount++] = ' ';
    }
  } else if (Directive->Alternate && Base == 16 && Raw != 0) {
    Prefix[PrefixCount++] = '0';
    Prefix[PrefixCount++] = (CHAR8)Conversion;
  }

  Zeros = (Directive->HasPrecision && Directive->Precision > DigitCount) ? Directive->Precision - DigitCount : 0;
  if (Directive->Alternate && Base == 8 && Zeros == 0 &&
      (DigitCount == 0 || Text[sizeof (Text) - DigitCount] != '0'))
  {
    Zeros = 1;
  }

  Total = PrefixCount + Zeros + DigitCount;
  if (Directive->Zero && !Directive->Left && !Directive->HasPrecision && Directive->Width > Total) {
    Zeros += Directive->Width - Total;
    Total  = Directive->Width;
  }

  Pad = Directive->Width > Total ? Directive->Width - Total : 0;
  if (!Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }

  SinkText (Sink, Prefix, PrefixCount);
  SinkRepeat (Sink, '0', Zeros);
  SinkText (Sink, Text + sizeof (Text) - DigitCount, DigitCount);
  if (Directive->Left) {
    SinkRepeat (Sink, ' ', Pad);
  }
}

// "%p" as 64-bit Windows prints it: sixteen upper-case hex digits.
template <typename CharT>
static VOID
EmitPointer (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     UINT64              Value
  )
{
  CHAR8        Text[17];
  FORMAT_SPEC  Field;

  for (UINTN Index = 0; Index < 16; Index++) {
    Text[Index] = mHexUpper[(Value >> (60 - 4 * Index)) & 0xF];
  }

  Text[16]           = '\0';
  Field              = *Directive;
  Field.HasPrecision = FALSE;
  EmitString (Sink, &Field, Text);
}

static VOID
PutHex (
  OUT CHAR8   *Text,
  IN  UINT64  Value,
  IN  UINTN   DigitCount
  )
{
  for (UINTN Index = 0; Index < DigitCount; Index++) {
    Text[Index] = mHexLower[(Value >> (4 * (DigitCount - 1 - Index))) & 0xF];
  }
}

// 8-4-4-4-12 lower-case hex; the GUID is copied out first, since it may sit
// unaligned inside a packed record.
template <typename CharT>
static VOID
EmitGuid (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     const EFI_GUID      *pGuid
  )
{
  EFI_GUID     Guid;
  CHAR8        Text[FORMAT_GUID_LENGTH + 1];
  FORMAT_SPEC  Field;

  CopyBytes (&Guid, pGuid, sizeof (Guid));
  PutHex (Text, Guid.Data1, 8);
  Text[8] = '-';
  PutHex (Text + 9, Guid.Data2, 4);
  Text[13] = '-';
  PutHex (Text + 14, Guid.Data3, 4);
  Text[18] = '-';
  PutHex (Text + 19, Guid.Data4[0], 2);
  PutHex (Text + 21, Guid.Data4[1], 2);
  Text[23] = '-';
  for (UINTN Index = 2; Index < 8; Index++) {
    PutHex (Text + 24 + 2 * (Index - 2), Guid.Data4[Index], 2);
  }

  Text[FORMAT_GUID_LENGTH] = '\0';

  Field              = *Directive;
  Field.HasPrecision = FALSE;
  EmitString (Sink, &Field, Text);
}

// The runtime converts the double itself; the flags, width and precision are
// the parsed (and capped) ones, so the text always fits the local buffer.
template <typename CharT>
static VOID
EmitDouble (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     UINT32              Conversion,
  IN     double              Value
  )
{
  CHAR8  Conversion8[12];
  CHAR8  Text[FORMAT_DOUBLE_TEXT];
  UINTN  Index;
  int    Count;

  Index                = 0;
  Conversion8[Index++] = '%';
  if (Directive->Left) {
    Conversion8[Index++] = '-';
  }

  if (Directive->Plus) {
    Conversion8[Index++] = '+';
  }

  if (Directive->Space) {
    Conversion8[Index++] = ' ';
  }

  if (Directive->Alternate) {
    Conversion8[Index++] = '#';
  }

  if (Directive->Zero) {
    Conversion8[Index++] = '0';
  }

  Conversion8[Index++] = '*';
  Conversion8[Index++] = '.';
  Conversion8[Index++] = '*';
  Conversion8[Index++] = (CHAR8)Conversion;
  Conversion8[Index]   = '\0';

  Count = snprintf (
            Text,
            sizeof (Text),
            Conversion8,
            (int)Directive->Width,
            Directive->HasPrecision ? (int)Directive->Precision : -1,
            Value
            );
  if (Count <= 0) {
    return;
  }

  SinkText (Sink, Text, (UINTN)Count < sizeof (Text) ? (UINTN)Count : sizeof (Text) - 1);
}

// Decimal number of a format, saturating at Cap.
template <typename FmtT>
static UINTN
ParseNumber (
  IN OUT const FmtT  **Cursor,
  IN     UINTN       Cap
  )
{
  UINTN  Value;

  Value = 0;
  while (**Cursor >= '0' && **Cursor <= '9') {
    Value = Value * 10 + (UnitValue (**Cursor) - '0');
    if (Value > Cap) {
      Value = Cap;
    }

    (*Cursor)++;
  }

  return Value;
}

// Flags, width, precision and length modifier behind a '%'; leaves Cursor on
// the conversion character.
template <typename FmtT>
static VOID
ParseSpec (
  IN OUT const FmtT   **Cursor,
  OUT    FORMAT_SPEC  *Directive
  )
{
  const FmtT  *p;

  *Directive = FORMAT_SPEC{};
  p     = *Cursor;
  for ( ; ; p++) {
    if (*p == '-') {
      Directive->Left = TRUE;
    } else if (*p == '0') {
      Directive->Zero = TRUE;
    } else if (*p == '+') {
      Directive->Plus = TRUE;
    } else if (*p == ' ') {
      Directive->Space = TRUE;
    } else if (*p == '#') {
      Directive->Alternate = TRUE;
    } else {
      break;
    }
  }

  if (*p == '*') {
    Directive->WidthFromArg = TRUE;
    p++;
  } else {
    Directive->Width = ParseNumber (&p, FORMAT_MAX_WIDTH);
  }

  if (*p == '.') {
    p++;
    Directive->HasPrecision = TRUE;
    if (*p == '*') {
      Directive->PrecisionFromArg = TRUE;
      p++;
    } else {
      Directive->Precision = ParseNumber (&p, FORMAT_MAX_PRECISION);
    }
  }

  if (*p == 'h') {
    p++;
    Directive->Length = LENGTH_H;
    if (*p == 'h') {
      p++;
      Directive->Length = LENGTH_HH;
    }
  } else if (*p == 'l') {
    p++;
    Directive->Length = LENGTH_L;
    if (*p == 'l') {
      p++;
      Directive->Length = LENGTH_64;
    }
  } else if (*p == 'I') {
    p++;
    Directive->Length = LENGTH_64;
    if (p[0] == '6' && p[1] == '4') {
      p += 2;
    } else if (p[0] == '3' && p[1] == '2') {
      p           += 2;
      Directive->Length = LENGTH_L;
    }
  } else if (*p == 'j' || *p == 'z' || *p == 't' || *p == 'L') {
    p++;
    Directive->Length = LENGTH_64;
  }

  *Cursor = p;
}

static BOOLEAN
IsAddressKind (
  IN FORMAT_ARG_KIND  Kind
  )
{
  return (BOOLEAN)(Kind == FORMAT_ARG_POINTER || Kind == FORMAT_ARG_ASCII ||
                   Kind == FORMAT_ARG_UNICODE || Kind == FORMAT_ARG_GUID);
}

static BOOLEAN
IsNullAddress (
  IN const FORMAT_ARG  *Arg
  )
{
  return (BOOLEAN)(IsAddressKind (Arg->Kind) && Arg->Value.Pointer == NULL);
}

static UINT64
AddressValue (
  IN const FORMAT_ARG  *Arg
  )
{
  return (UINT64)(UINTN)Arg->Value.Pointer;
}

// A '*' argument: an integer of any width (negative width means left
// justification, negative precision means none), capped like a literal one.
static BOOLEAN
TakeStarValue (
  IN  const FORMAT_ARG  *Arg,
  IN  UINTN             Cap,
  OUT UINTN             *Magnitude,
  OUT BOOLEAN           *Negative
  )
{
  UINT64  Value;

  if (Arg->Kind == FORMAT_ARG_SIGNED) {
    *Negative = (BOOLEAN)(Arg->Value.Signed < 0);
    Value     = *Negative ? 0 - (UINT64)Arg->Value.Signed : (UINT64)Arg->Value.Signed;
  } else if (Arg->Kind == FORMAT_ARG_UNSIGNED) {
    *Negative = FALSE;
    Value     = Arg->Value.Unsigned;
  } else {
    return FALSE;
  }

  *Magnitude = Value > Cap ? Cap : (UINTN)Value;
  return TRUE;
}

// Prints one conversion from its argument. FALSE when the argument is of a
// kind the conversion cannot print; the caller then copies the conversion.
template <typename CharT, typename FmtT>
static BOOLEAN
EmitConversion (
  IN OUT FORMAT_SINK<CharT>  *Sink,
  IN     const FORMAT_SPEC   *Directive,
  IN     UINT32              Conversion,
  IN     const FORMAT_ARG    *Arg
  )
{
  BOOLEAN  Wide;

  switch (Conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      if (Arg->Kind == FORMAT_ARG_SIGNED || Arg->Kind == FORMAT_ARG_UNSIGNED) {
        EmitInteger (Sink, Directive, Conversion, Arg->Value.Unsigned);
      } else if (IsAddressKind (Arg->Kind)) {
        EmitInteger (Sink, Directive, Conversion, AddressValue (Arg));
      } else {
        return FALSE;
      }

      return TRUE;

    case 'p':
      if (Arg->Kind == FORMAT_ARG_SIGNED || Arg->Kind == FORMAT_ARG_UNSIGNED) {
        EmitPointer (Sink, Directive, Arg->Value.Unsigned);
      } else if (IsAddressKind (Arg->Kind)) {
        EmitPointer (Sink, Directive, AddressValue (Arg));
      } else {
        return FALSE;
      }

      return TRUE;

    case 'c':
    case 'C':
      if (Arg->Kind != FORMAT_ARG_SIGNED && Arg->Kind != FORMAT_ARG_UNSIGNED) {
        return FALSE;
      }

      // The format's own character width, unless a modifier or 'C' names
      // the other one.
      Wide = (BOOLEAN)(sizeof (FmtT) == sizeof (CHAR16));
      if (Directive->Length == LENGTH_H || Directive->Length == LENGTH_HH) {
        Wide = FALSE;
      } else if (Directive->Length == LENGTH_L) {
        Wide = TRUE;
      } else if (Conversion == 'C') {
        Wide = (BOOLEAN)!Wide;
      }

      EmitCharacter (Sink, Directive, (UINT32)(Arg->Value.Unsigned & (Wide ? 0xFFFF : 0xFF)));
      return TRUE;

    case 's':
    case 'S':
    case 'a':
      if (IsNullAddress (Arg)) {
        EmitString (Sink, Directive, mNullText);
      } else if (Arg->Kind == FORMAT_ARG_ASCII) {
        EmitString (Sink, Directive, Arg->Value.Ascii);
      } else if (Arg->Kind == FORMAT_ARG_UNICODE) {
        EmitString (Sink, Directive, Arg->Value.Unicode);
      } else {
        return FALSE;
      }

      return TRUE;

    case 'g':
      if (IsNullAddress (Arg)) {
        EmitString (Sink, Directive, mNullText);
        return TRUE;
      }

      if (Arg->Kind == FORMAT_ARG_GUID) {
        EmitGuid (Sink, Directive, Arg->Value.Guid);
        return TRUE;
      }

      [[fallthrough]];
    case 'G':
    case 'f':
    case 'F':
    case 'e':
    case 'E':
      if (Arg->Kind != FORMAT_ARG_DOUBLE) {
        return FALSE;
      }

      EmitDouble (Sink, Directive, Conversion, Arg->Value.Double);
      return TRUE;

    default:
      return FALSE;
  }
}

static BOOLEAN
IsValueConversion (
  IN UINT32  Conversion
  )
{
  switch (Conversion) {
    case 'd': case 'i': case 'u': case 'x': case 'X': case 'o':
    case 'p': case 'c': case 'C': case 's': case 'S': case 'a':
    case 'g': case 'G': case 'f': case 'F': case 'e': case 'E':
      return TRUE;
    default:
      return FALSE;
  }
}

/**
  The engine behind every bounded formatter.

  @param[out] Buffer    Receives the terminated text.
  @param[in]  Capacity  Characters Buffer holds, terminator included.
  @param[in]  Format    The format, in the format's own character type.
  @param[in]  Args      The typed arguments.

  @retval >=0  Characters written, without the terminator.
  @retval -1   The text did not fit (Buffer holds what fits, terminated), or
               Buffer or Format is NULL.
**/
template <typename CharT, typename FmtT>
static INTN
FormatText (
  OUT CharT       *Buffer,
  IN  UINTN       Capacity,
  IN  const FmtT  *Format,
  IN  VA_LIST     Args
  )
{
  FORMAT_SINK<CharT>  Sink;
  FORMAT_SPEC         Directive;
  const FmtT          *p;
  const FmtT          *Start;
  UINTN               ArgCount;
  UINTN               Next;
  UINTN               Needed;
  UINT32              Conversion;
  UINTN               Value;
  BOOLEAN             Negative;
  BOOLEAN             Printed;

  if (Capacity == 0) {
    return 0;
  }

  if (Buffer == NULL || Format == NULL) {
    return -1;
  }

  Sink     = FORMAT_SINK<CharT>{ Buffer, Capacity, 0, FALSE };
  ArgCount = Args.Args == NULL ? 0 : Args.Count;
  Next     = 0;
  p        = Format;

  while (*p != 0 && !Sink.Overflow) {
    if (*p != '%') {
      SinkPut (&Sink, UnitValue (*p));
      p++;
      continue;
    }

    Start = p;
    p++;
    ParseSpec (&p, &Directive);
    if (*p == 0) {
      // A conversion cut off by the end of the format stays as written.
      SinkText (&Sink, Start, (UINTN)(p - Start));
      break;
    }

    Conversion = UnitValue (*p);
    p++;
    if (Conversion == '%') {
      SinkPut (&Sink, '%');
      continue;
    }

    if (!IsValueConversion (Conversion)) {
      SinkText (&Sink, Start, (UINTN)(p - Start));
      continue;
    }

    Needed = 1 + (Directive.WidthFromArg ? 1 : 0) + (Directive.PrecisionFromArg ? 1 : 0);
    if (ArgCount - Next < Needed) {
      // The arguments ran out: the rest of the list is spent.
      Next = ArgCount;
      SinkText (&Sink, Start, (UINTN)(p - Start));
      continue;
    }

    Printed = TRUE;
    if (Directive.WidthFromArg) {
      if (TakeStarValue (&Args.Args[Next], FORMAT_MAX_WIDTH, &Value, &Negative)) {
        Directive.Width = Value;
        if (Negative) {
          Directive.Left = TRUE;
        }
      } else {
        Printed = FALSE;
      }

      Next++;
    }

    if (Directive.PrecisionFromArg) {
      if (TakeStarValue (&Args.Args[Next], FORMAT_MAX_PRECISION, &Value, &Negative)) {
        Directive.Precision    = Value;
        Directive.HasPrecision = (BOOLEAN)!Negative;
      } else {
        Printed = FALSE;
      }

      Next++;
    }

    if (Printed) {
      Printed = EmitConversion<CharT, FmtT>(&Sink, &Directive, Conversion, &Args.Args[Next]);
    }

    Next++;
    if (!Printed) {
      SinkText (&Sink, Start, (UINTN)(p - Start));
    }
  }

  Sink.Buffer[Sink.Length] = 0;
  return Sink.Overflow ? -1 : (INTN)Sink.Length;
}

INTN
AsciiVSFormat (
  OUT CHAR8        *Buffer,
  IN  UINTN        BufferSize,
  IN  const CHAR8  *Format,
  IN  VA_LIST      Args
  )
{
  return FormatText<CHAR8, CHAR8>(Buffer, BufferSize, Format, Args);
}

INTN
UnicodeVSFormat (
  OUT CHAR16        *Buffer,
  IN  UINTN         BufferSize,
  IN  const CHAR16  *Format,
  IN  VA_LIST       Args
  )
{
  return FormatText<CHAR16, CHAR16>(Buffer, BufferSize / sizeof (CHAR16), Format, Args);
}

INTN
UnicodeFormatLength (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  )
{
  return UnicodeVSFormat (mLengthScratch, sizeof (mLengthScratch), Format, Args);
}

CHAR16 *
CatSPrintV (
  IN const CHAR16  *String OPTIONAL,
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  )
{
  INTN    Length;
  UINTN   StringLength;
  UINTN   Size;
  CHAR16  *Result;

  Length = UnicodeVSFormat (mCatScratch, sizeof (mCatScratch), Format, Args);
  if (Length < 0) {
    return NULL;
  }

  StringLength = String == NULL ? 0 : StrLength (String);
  Size         = 2 * (UINTN)Length + (String == NULL ? sizeof (CHAR16) : StrSize (String));
  Result       = (CHAR16 *)AllocateZeroPool (Size);
  if (Result == NULL) {
    return NULL;
  }

  if (String != NULL) {
    CopyBytes (Result, String, StringLength * sizeof (CHAR16));
  }

  UnicodeVSFormat (Result + StringLength, ((UINTN)Length + 1) * sizeof (CHAR16), Format, Args);
  return Result;
}
