/*
 * Exercises the general helpers: checksums, bounded copying, formatted appending, splitting and
 * trimming of text, sorting of arrays and linked lists, and bit arithmetic. Many tests walk a
 * table of cases and name the current one with SCOPED_TRACE, so a failure can be traced to its
 * row. The checksum tests share byte patterns and reference values, and the list tests share a
 * fixture that builds a ring from keys and walks it both ways to find broken links. Leaks and
 * accesses outside a buffer show only when the tests run under the address sanitizer.
 */
#include <common/Utility.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;

// Each byte is Index * Multiplier + Offset cut to 8 bits. With 7 and 3 the bytes start 3, 10, 17;
// index 36 gives 255 and index 37 wraps from 262 to 6. The reference checksums below hold for
// exactly these patterns.
Bytes
Pattern (UINTN Size, UINT32 Multiplier, UINT32 Offset)
{
  Bytes  Result (Size);

  for (UINTN Index = 0; Index < Size; Index++) {
    Result[Index] = (UINT8)(Index * Multiplier + Offset);
  }

  return Result;
}

// Builds the value from byte 7 down, so that byte 0 ends up lowest. Going byte by byte makes it
// independent of the host's byte order and of the alignment of the address.
UINT64
ReadLe64 (const UINT8 *Bytes8)
{
  UINT64  Value = 0;

  for (int Index = 7; Index >= 0; Index--) {
    Value = (Value << 8) | Bytes8[Index];
  }

  return Value;
}

//
// Fletcher-64. The expected values were computed apart from this code, with
// a short script over the same byte patterns.
//

struct ChecksumVector {
  const char            *Name;
  Bytes                 Data;
  // Offset of the 8-byte checksum field within Data; without a value the field lies in a buffer of
  // its own.
  std::optional<UINTN>  FieldOffset;
  UINT64                Expected;
};

// gtest finds this function by argument-dependent lookup and prints the name; without it a failure
// would dump the raw bytes of the object.
void
PrintTo (const ChecksumVector &Vector, std::ostream *pStream)
{
  *pStream << Vector.Name;
}

class ChecksumVectors : public ::testing::TestWithParam<ChecksumVector> {};

TEST_P (ChecksumVectors, InsertStoresTheReferenceValue)
{
  const ChecksumVector  &Vector = GetParam ();
  // A copy, because the insert writes into the buffer and the parameter is a const reference.
  Bytes                 Data    = Vector.Data;
  alignas (8) UINT8     Outside[8] = {};
  UINT8                 *pField;

  pField = Vector.FieldOffset ? Data.data () + *Vector.FieldOffset : Outside;
  ASSERT_TRUE (ChecksumOperations (Data.data (), Data.size (), pField, TRUE));
  EXPECT_EQ (ReadLe64 (pField), Vector.Expected);
  // Verifies against the value just stored. With the field inside the buffer this works only
  // because the field's own content does not enter the sum.
  EXPECT_TRUE (ChecksumOperations (Data.data (), Data.size (), pField, FALSE));
}

// The low half is the sum of the little-endian 32-bit words and the high half the sum of the
// running sums, both modulo 2^32. Counting16 has the words 0x03020100, 0x07060504, 0x0b0a0908 and
// 0x0f0e0d0c, which add up to 0x24201c18; their running sums add up to 0x463c3228. AllOnesWraps
// adds 1024 words of -1, giving -1024 = 0xfffffc00, and -524800 = 0xfff7fe00 above it.
INSTANTIATE_TEST_SUITE_P (
  Fletcher64,
  ChecksumVectors,
  ::testing::Values (
    ChecksumVector{ "Counting16", Pattern (16, 1, 0), std::nullopt, 0x463c322824201c18ull },
    ChecksumVector{ "AllOnesWraps", Bytes (4096, 0xFF), std::nullopt, 0xfff7fe00fffffc00ull },
    ChecksumVector{ "FieldInside", Pattern (256, 7, 3), 64, 0xae72565fd2206e9eull },
    ChecksumVector{ "FieldAtTheEnd", Pattern (4096, 131, 17), 4088, 0x59d8d809f4eef702ull }
    ),
  [](const auto &Info) { return std::string (Info.param.Name); }
  );

TEST (Checksum, EmptyBufferSumsToZero)
{
  alignas (8) UINT8  Buffer[8] = {};
  alignas (8) UINT8  Field[8];
  // A non-zero fill, so that the zero found afterwards must have been stored by the call.
  std::memset (Field, 0x77, sizeof (Field));

  ASSERT_TRUE (ChecksumOperations (Buffer, 0, Field, TRUE));
  EXPECT_EQ (ReadLe64 (Field), 0u);
}

TEST (Checksum, FieldContentInsideTheBufferDoesNotCount)
{
  for (UINT8 Fill : { 0x00, 0x5A, 0xFF }) {
    SCOPED_TRACE (Fill);
    Bytes  Data = Pattern (256, 7, 3);
    std::memset (Data.data () + 64, Fill, 8);

    ASSERT_TRUE (ChecksumOperations (Data.data (), Data.size (), Data.data () + 64, TRUE));
    // The same pattern and field offset as the FieldInside vector, hence the same value for each
    // fill.
    EXPECT_EQ (ReadLe64 (Data.data () + 64), 0xae72565fd2206e9eull);
  }
}

TEST (Checksum, AnyChangedByteFailsVerification)
{
  Bytes  Data = Pattern (64, 13, 5);

  ASSERT_TRUE (ChecksumOperations (Data.data (), Data.size (), Data.data () + 8, TRUE));
  // Indexes 8 to 15 change the stored checksum, the others the data. Flipping the lowest bit of
  // one byte moves its word by 1, 2^8, 2^16 or 2^24, which cannot vanish modulo 2^32, so the sum
  // always differs.
  for (UINTN Index = 0; Index < Data.size (); Index++) {
    SCOPED_TRACE (Index);
    Bytes  Changed = Data;
    Changed[Index] ^= 0x01;
    EXPECT_FALSE (ChecksumOperations (Changed.data (), Changed.size (), Changed.data () + 8, FALSE));
  }
}

// The words are read byte-wise: a buffer at an address 2 beyond a word
// boundary checksums as its aligned copy does.
TEST (Checksum, BufferOffTheWordBoundary)
{
  const Bytes  Data = Pattern (256, 7, 3);
  // Two bytes of shift, the 256 data bytes, and 8 bytes behind them for a field outside the
  // buffer.
  Bytes        Shifted (2 + 256 + 8);
  std::memcpy (Shifted.data () + 2, Data.data (), 256);

  // The fields used below lie 64 and 256 bytes from this address, so they share its low address
  // bits. A buffer and a field that differ there are refused, as the LowBitsDiffer case further
  // down shows.
  UINT8  *pBuffer = Shifted.data () + 2;
  ASSERT_TRUE (ChecksumOperations (pBuffer, 256, pBuffer + 64, TRUE));
  EXPECT_EQ (ReadLe64 (pBuffer + 64), 0xae72565fd2206e9eull);
  EXPECT_TRUE (ChecksumOperations (pBuffer, 256, pBuffer + 64, FALSE));

  ASSERT_TRUE (ChecksumOperations (pBuffer, 16, pBuffer + 256, TRUE));
  EXPECT_TRUE (ChecksumOperations (pBuffer, 16, pBuffer + 256, FALSE));
}

TEST (Checksum, BadArgumentsAreRefusedWithoutWriting)
{
  alignas (8) UINT8  Buffer[32] = {};
  alignas (8) UINT8  Field[8]   = { 1, 2, 3, 4, 5, 6, 7, 8 };
  const UINT8        Before[8]  = { 1, 2, 3, 4, 5, 6, 7, 8 };

  struct {
    const char  *Name;
    const VOID  *pBuffer;
    UINT64      Size;
    VOID        *pField;
  } const Cases[] = {
    { "SizeNotMultipleOf4", Buffer, 6, Field },
    { "LowBitsDiffer", Buffer + 1, 16, Field },
    { "NullBuffer", NULL, 16, Field },
    { "NullField", Buffer, 16, NULL },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    EXPECT_FALSE (ChecksumOperations (Case.pBuffer, Case.Size, Case.pField, TRUE));
    EXPECT_FALSE (ChecksumOperations (Case.pBuffer, Case.Size, Case.pField, FALSE));
    // Compared after both modes; the bytes 1 to 8 must have survived the refused insert.
    EXPECT_EQ (std::memcmp (Field, Before, 8), 0);
  }
}

// A field that is only partly inside the buffer is refused before any byte
// is read or written: the allocations end where the buffer ends, so a read
// or store of the outer half would show under the address sanitizer.
TEST (Checksum, FieldAcrossAnEndOfTheBufferIsRefused)
{
  const auto  AtEnd = std::make_unique<UINT8[]>(16);
  std::memset (AtEnd.get (), 0x11, 16);
  // The field would cover bytes 12 to 19, with its second half behind the 16-byte allocation.
  EXPECT_FALSE (ChecksumOperations (AtEnd.get (), 16, AtEnd.get () + 12, TRUE));
  EXPECT_FALSE (ChecksumOperations (AtEnd.get (), 16, AtEnd.get () + 12, FALSE));
  EXPECT_EQ (AtEnd[12], 0x11);

  // The buffer begins 4 bytes into this allocation, so a field at its start covers 4 bytes before
  // the buffer and the first 4 inside.
  const auto  AtStart = std::make_unique<UINT8[]>(20);
  std::memset (AtStart.get (), 0x22, 20);
  EXPECT_FALSE (ChecksumOperations (AtStart.get () + 4, 16, AtStart.get (), TRUE));
  EXPECT_EQ (AtStart[0], 0x22);

  // Right behind the buffer or 8 bytes before it, the field is apart from it.
  const auto  Behind = std::make_unique<UINT8[]>(24);
  // Here the buffer takes bytes 0 to 15 and the field 16 to 23; in the next call the field takes 0
  // to 7 and the buffer 8 to 23. They touch but do not overlap.
  EXPECT_TRUE (ChecksumOperations (Behind.get (), 16, Behind.get () + 16, TRUE));
  EXPECT_TRUE (ChecksumOperations (Behind.get () + 8, 16, Behind.get (), TRUE));
}

//
// Bounded copy.
//

TEST (CopyMemS, FollowsTheBoundedCopyRules)
{
  const UINT8  Source[4] = { 1, 2, 3, 4 };

  // DestSize is what the call is told, while the real buffer has 6 bytes of 0xEE, so a write past
  // the stated size shows. A source that is too large or null zeroes the whole stated size, 3 or 5
  // bytes, and copies nothing. A source size of 0 leaves the destination alone, even with a null
  // source.
  struct {
    const char   *Name;
    UINTN        DestSize;
    const VOID   *pSrc;
    UINTN        SrcSize;
    Bytes        Expected;
  } const Cases[] = {
    { "Copies", 6, Source, 4, { 1, 2, 3, 4, 0xEE, 0xEE } },
    { "ExactFit", 4, Source, 4, { 1, 2, 3, 4, 0xEE, 0xEE } },
    { "SourceTooLargeZeroFills", 3, Source, 4, { 0, 0, 0, 0xEE, 0xEE, 0xEE } },
    { "NullSourceZeroFills", 5, NULL, 4, { 0, 0, 0, 0, 0, 0xEE } },
    { "NothingToCopy", 6, NULL, 0, { 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE } },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    Bytes  Dest (6, 0xEE);
    // The destination is returned in the zero-filling cases too, so the return value does not tell
    // a copy from a refusal.
    EXPECT_EQ (CopyMem_S (Dest.data (), Case.DestSize, Case.pSrc, Case.SrcSize), Dest.data ());
    EXPECT_EQ (Dest, Case.Expected);
  }

  EXPECT_EQ (CopyMem_S (NULL, 4, Source, 4), nullptr);
}

//
// Formatted appending.
//

TEST (CatSPrintReplace, AppendsAndReleasesTheOldText)
{
  CHAR16  *pText = CatSPrintReplace (NULL, u"%d", 7);
  ASSERT_NE (pText, nullptr);
  EXPECT_EQ (std::u16string (pText), u"7");

  // The old text is released by the call, so the pointer has to be replaced by the result and must
  // not be used again.
  pText = CatSPrintReplace (pText, u"-%s", u"x");
  ASSERT_NE (pText, nullptr);
  EXPECT_EQ (std::u16string (pText), u"7-x");

  // The old text is released also when nothing new is made; a leak would
  // show under the address sanitizer.
  EXPECT_EQ (CatSPrintReplaceV (pText, NULL, VA_LIST_NONE), nullptr);
}

TEST (CatSPrintNCopy, AppendsWithinTheBuffer)
{
  // MaxLength is the size of the whole buffer in characters, with the terminator and the text
  // already there. "abc<42>" has 7 characters, so 8 fits and 7 is refused with the buffer
  // unchanged.
  struct {
    const char      *Name;
    std::u16string  Initial;
    UINT16          MaxLength;
    const CHAR16    *Format;
    EFI_STATUS      Status;
    std::u16string  After;
  } const Cases[] = {
    { "AppendsToWhatIsThere", u"ab", 10, u"<%d>", EFI_SUCCESS, u"ab<42>" },
    { "ExactFit", u"abc", 8, u"<%d>", EFI_SUCCESS, u"abc<42>" },
    { "OneTooLongLeavesTheBuffer", u"abc", 7, u"<%d>", EFI_BUFFER_TOO_SMALL, u"abc" },
    { "EmptyFormat", u"abc", 4, u"", EFI_SUCCESS, u"abc" },
    { "ZeroLength", u"", 0, u"x", EFI_INVALID_PARAMETER, u"" },
    { "NullFormat", u"ab", 10, NULL, EFI_INVALID_PARAMETER, u"ab" },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    // Zeroed, because the copy below brings no terminator of its own.
    CHAR16  Buffer[16] = {};
    std::copy (Case.Initial.begin (), Case.Initial.end (), Buffer);

    EXPECT_EQ (CatSPrintNCopy (Buffer, Case.MaxLength, Case.Format, 42), Case.Status);
    EXPECT_EQ (std::u16string (Buffer), Case.After);
  }

  EXPECT_EQ (CatSPrintNCopy (NULL, 10, u"x"), EFI_INVALID_PARAMETER);
}

//
// Splitting and tokens.
//

template <typename CharT>
std::optional<std::vector<std::basic_string<CharT>>>
Split (CharT **(*SplitFunction)(const CharT *, CharT, UINT32 *), const CharT *pInput, CharT Delimiter, UINT32 *pCount)
{
  CharT  **ppPieces = SplitFunction (pInput, Delimiter, pCount);

  // A null result has no pieces to copy or to free; the count is left for the caller to check.
  if (ppPieces == NULL) {
    return std::nullopt;
  }

  std::vector<std::basic_string<CharT>>  Result;
  for (UINT32 Index = 0; Index < *pCount; Index++) {
    Result.emplace_back (ppPieces[Index]);
  }

  // The pieces were copied into strings above, so the array can be released here. It needs the
  // same count that the split reported.
  FreeStringArray (ppPieces, *pCount);
  return Result;
}

using Pieces16 = std::vector<std::u16string>;

TEST (StrSplit, PiecesAtEveryDelimiter)
{
  // Each delimiter ends a piece, and what follows the last one counts only if it is not empty:
  // ",," gives two empty pieces, "a,b," gives two and ",a" gives two. A delimiter of 0 does not
  // split at all, and an empty input gives null with a count of 0.
  struct {
    const CHAR16             *Input;
    CHAR16                   Delimiter;
    std::optional<Pieces16>  Expected;
  } const Cases[] = {
    { u"1,2,3", u',', Pieces16{ u"1", u"2", u"3" } },
    { u"1", u',', Pieces16{ u"1" } },
    { u",,", u',', Pieces16{ u"", u"" } },
    { u",", u',', Pieces16{ u"" } },
    { u"a,b,", u',', Pieces16{ u"a", u"b" } },
    { u",a", u',', Pieces16{ u"", u"a" } },
    { u"a,,b", u',', Pieces16{ u"a", u"", u"b" } },
    { u"a b", u',', Pieces16{ u"a b" } },
    { u"a,b", 0, Pieces16{ u"a,b" } },
    { u"", u',', std::nullopt },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (std::string (Case.Input, Case.Input + std::char_traits<CHAR16>::length (Case.Input)));
    // Preset to 99, so that the 0 expected for an empty input must have been stored.
    UINT32  Count = 99;
    auto    Result = Split<CHAR16>(StrSplit, Case.Input, Case.Delimiter, &Count);

    EXPECT_EQ (Result, Case.Expected);
    EXPECT_EQ (Count, Case.Expected ? Case.Expected->size () : 0u);
  }
}

TEST (StrSplit, NullArgumentsGiveNull)
{
  UINT32  Count = 99;

  EXPECT_EQ (StrSplit (NULL, u',', &Count), nullptr);
  // A null input leaves the count untouched, unlike an empty one, which sets it to 0.
  EXPECT_EQ (Count, 99u);
  EXPECT_EQ (StrSplit (u"a", u',', NULL), nullptr);
  EXPECT_EQ (AsciiStrSplit (NULL, ',', &Count), nullptr);
  EXPECT_EQ (AsciiStrSplit ("a", ',', NULL), nullptr);
}

TEST (AsciiStrSplit, PiecesAtEveryDelimiter)
{
  using Pieces8 = std::vector<std::string>;
  // The 8-bit version follows the same rules: a trailing delimiter adds no empty piece, and an
  // empty input gives null.
  struct {
    const CHAR8             *Input;
    std::optional<Pieces8>  Expected;
  } const Cases[] = {
    { "x;y;z", Pieces8{ "x", "y", "z" } },
    { ";;", Pieces8{ "", "" } },
    { "x;", Pieces8{ "x" } },
    { "", std::nullopt },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Input);
    UINT32  Count = 99;
    auto    Result = Split<CHAR8>(AsciiStrSplit, Case.Input, ';', &Count);

    EXPECT_EQ (Result, Case.Expected);
    EXPECT_EQ (Count, Case.Expected ? Case.Expected->size () : 0u);
  }
}

TEST (StrTok, TakesTokensOffTheFront)
{
  CHAR16  Text[] = u",ab,c";
  // StrTok takes the address of a pointer and leaves the rest of the text there; an array has no
  // such pointer to update.
  CHAR16  *pText = Text;

  const std::u16string  Tokens[] = { u"", u"ab", u"c" };
  const std::u16string  Rests[]  = { u"ab,c", u"c", u"" };
  for (int Index = 0; Index < 3; Index++) {
    SCOPED_TRACE (Index);
    CHAR16  *pToken = StrTok (&pText, u',');
    ASSERT_NE (pToken, nullptr);
    EXPECT_EQ (std::u16string (pToken), Tokens[Index]);
    EXPECT_EQ (std::u16string (pText), Rests[Index]);
    // Each token is a pool allocation of its own that belongs to the caller.
    ReleasePool (pToken);
  }

  // Null marks the end of the text. It differs from an empty token, which the leading comma gave
  // in the first round.
  EXPECT_EQ (StrTok (&pText, u','), nullptr);
  EXPECT_EQ (StrTok (NULL, u','), nullptr);
  CHAR16  *pNull = NULL;
  EXPECT_EQ (StrTok (&pNull, u','), nullptr);
}

//
// Comparing and trimming.
//

TEST (StrICmp, IgnoresTheCaseOfAsciiLettersOnly)
{
  // The result is the difference of the first two characters that differ beyond case, taken as
  // they stand and not folded: 'b' - 'C' is 98 - 67 = 31. A null or empty argument or a different
  // length gives -1, so two empty strings do not compare equal. "[" and "{" are 0x20 apart just as
  // letters of either case are, but are not letters and stay different; the same goes for the
  // accented pair.
  struct {
    const CHAR16  *First;
    const CHAR16  *Second;
    INTN          Expected;
  } const Cases[] = {
    { u"Text", u"TEXT", 0 },
    { u"abc", u"abc", 0 },
    { u"", u"", -1 },
    { u"a", u"", -1 },
    { NULL, u"a", -1 },
    { u"a", NULL, -1 },
    { u"ab", u"abc", -1 },
    { u"abz", u"ABA", u'z' - u'A' },
    { u"Ab", u"aC", u'b' - u'C' },
    { u"[", u"{", u'[' - u'{' },
    { u"\u00e9", u"\u00c9", 0xE9 - 0xC9 },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (testing::Message () << (Case.First ? "text" : "null") << " " << Case.Expected);
    EXPECT_EQ (StrICmp (Case.First, Case.Second), Case.Expected);
  }
}

TEST (TrimWhiteSpace, RemovesBothEnds)
{
  // Blank, tab, carriage return and newline are removed at the ends, and blanks inside stay. The
  // vertical tab 0x0B is not treated as white space.
  struct {
    std::u16string  Input;
    std::u16string  Expected;
  } const Cases[] = {
    { u"  a b \t\r\n", u"a b" },
    { u"\t\nx", u"x" },
    { u"x", u"x" },
    { u"    ", u"" },
    { u"", u"" },
    { u"\x0B" u"x\x0B", u"\x0B" u"x\x0B" },
  };

  for (const auto &Case : Cases) {
    std::u16string  Text = Case.Input;
    EXPECT_EQ (TrimWhiteSpace (Text.data ()), EFI_SUCCESS);
    // Read through c_str up to the new terminator, since the string object still has the length it
    // had before trimming.
    EXPECT_EQ (std::u16string (Text.c_str ()), Case.Expected);
  }

  EXPECT_EQ (TrimWhiteSpace (NULL), EFI_INVALID_PARAMETER);
}

TEST (StripWhiteSpaceW, RemovesEveryControlCharacterAndBlank)
{
  // Unlike trimming, this removes characters inside the text as well, among them the control
  // characters 0x01 and 0x1F.
  CHAR16  Text[] = u" \tTag\x01 Na\x1Fme\r\n";

  EXPECT_EQ (StripWhiteSpaceW (Text), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Text), u"TagName");
  EXPECT_EQ (StripWhiteSpaceW (NULL), EFI_INVALID_PARAMETER);
}

TEST (RemoveWhiteSpaces, CopiesWithoutBlanks)
{
  CHAR8   Output[16];
  UINT64  Size;

  std::memset (Output, 'Z', sizeof (Output));
  // Size carries the capacity in and the length of the result out, so it is set again before a
  // call that depends on it.
  Size = 10;
  ASSERT_EQ (RemoveWhiteSpaces (" a b\tc\r\n", Output, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, 3u);
  // No terminator is written: the fourth byte keeps its fill, and the length is known from Size
  // alone.
  EXPECT_EQ (std::string (Output, 4), "abcZ");

  // The buffer must be larger than the whole text, blanks included.
  Size = 8;
  EXPECT_EQ (RemoveWhiteSpaces (" a b\tc\r\n", Output, &Size), EFI_BUFFER_TOO_SMALL);
  // The text has 8 characters, so 9 is the smallest size accepted, although the result needs 3.
  Size = 9;
  EXPECT_EQ (RemoveWhiteSpaces (" a b\tc\r\n", Output, &Size), EFI_SUCCESS);

  // The success above stored 3 here; a sufficient size makes sure that the argument checks below
  // are what fails.
  Size = 10;
  EXPECT_EQ (RemoveWhiteSpaces ("", Output, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RemoveWhiteSpaces (NULL, Output, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RemoveWhiteSpaces ("a", NULL, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RemoveWhiteSpaces ("a", Output, NULL), EFI_INVALID_PARAMETER);
}

TEST (Wipe, ZeroesEveryCharacter)
{
  CHAR8   Ascii[]   = "secret";
  CHAR16  Unicode[] = u"secret";

  WipeAsciiString (Ascii);
  WipeUnicodeString (Unicode);
  // Seven elements are the six letters and the terminator.
  for (int Index = 0; Index < 7; Index++) {
    EXPECT_EQ (Ascii[Index], 0);
    EXPECT_EQ (Unicode[Index], 0);
  }

  WipeAsciiString (NULL);
  WipeUnicodeString (NULL);
}

//
// Sorting.
//

struct Item {
  INT32  Key;
  // Position in the input; it tells equal keys apart, so that a change in their order is visible.
  INT32  Order;
};

INT32
CompareItems (const VOID *pFirst, const VOID *pSecond)
{
  // Negative, zero or positive by key. The keys are small, so the subtraction cannot overflow.
  return static_cast<const Item *>(pFirst)->Key - static_cast<const Item *>(pSecond)->Key;
}

TEST (BubbleSort, SortsAscendingAndKeepsEqualKeysInOrder)
{
  std::vector<Item>  Items = { { 3, 0 }, { 1, 1 }, { 2, 2 }, { 1, 3 }, { 3, 4 }, { 0, 5 }, { 1, 6 } };

  ASSERT_EQ (BubbleSort (Items.data (), (UINT32)Items.size (), sizeof (Item), CompareItems), EFI_SUCCESS);

  const std::vector<std::pair<INT32, INT32>>  Expected = { { 0, 5 }, { 1, 1 }, { 1, 3 }, { 1, 6 }, { 2, 2 }, { 3, 0 }, { 3, 4 } };
  std::vector<std::pair<INT32, INT32>>        Actual;
  for (const Item &Entry : Items) {
    Actual.emplace_back (Entry.Key, Entry.Order);
  }

  EXPECT_EQ (Actual, Expected);
}

TEST (BubbleSort, EdgeCounts)
{
  Item  One = { 5, 0 };

  EXPECT_EQ (BubbleSort (&One, 1, sizeof (Item), CompareItems), EFI_SUCCESS);
  // A count of 0 succeeds for an array, whereas BubbleSortLinkedList refuses an empty list.
  EXPECT_EQ (BubbleSort (&One, 0, sizeof (Item), CompareItems), EFI_SUCCESS);
  EXPECT_EQ (One.Key, 5);
  EXPECT_EQ (BubbleSort (NULL, 1, sizeof (Item), CompareItems), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BubbleSort (&One, 1, sizeof (Item), NULL), EFI_INVALID_PARAMETER);
}

struct ListItem {
  // Has to stay the first member: the comparison and the walk cast a node's address straight to
  // the item.
  LIST_ENTRY  Link;
  INT32       Key;
  INT32       Order;
};

INT32
CompareListItems (const VOID *pFirst, const VOID *pSecond)
{
  return static_cast<const ListItem *>(pFirst)->Key - static_cast<const ListItem *>(pSecond)->Key;
}

class ListFixture : public ::testing::Test {
protected:
  void Build (const std::vector<INT32> &Keys)
  {
    InitListHead (&Head);
    // Sized before any node is linked. The ring holds addresses of the elements, and a later
    // reallocation of the vector would leave them dangling.
    Items.resize (Keys.size ());
    for (UINTN Index = 0; Index < Keys.size (); Index++) {
      Items[Index].Key   = Keys[Index];
      Items[Index].Order = (INT32)Index;
      InsertListTail (&Head, &Items[Index].Link);
    }
  }

  // The ring walked both ways, as (Key, Order) pairs; the backward walk
  // must mirror the forward one.
  std::vector<std::pair<INT32, INT32>> Walk ()
  {
    std::vector<std::pair<INT32, INT32>>  Forward;
    std::vector<std::pair<INT32, INT32>>  Backward;

    // The head is a bare link without an item around it, so the walk ends there and must not cast
    // it.
    for (LIST_ENTRY *pNode = Head.ForwardLink; pNode != &Head; pNode = pNode->ForwardLink) {
      const auto  *pItem = reinterpret_cast<const ListItem *>(pNode);
      Forward.emplace_back (pItem->Key, pItem->Order);
    }

    for (LIST_ENTRY *pNode = Head.BackLink; pNode != &Head; pNode = pNode->BackLink) {
      const auto  *pItem = reinterpret_cast<const ListItem *>(pNode);
      // Inserting at the front turns the backward walk into forward order. A sort that repaired
      // only the forward links would make the two lists differ.
      Backward.emplace (Backward.begin (), pItem->Key, pItem->Order);
    }

    EXPECT_EQ (Forward, Backward);
    return Forward;
  }

  LIST_ENTRY             Head;
  std::vector<ListItem>  Items;
};

TEST_F (ListFixture, BubbleSortLinkedListOrdersTheRing)
{
  // The second number is the place in the input, so { 1, 1 } before { 1, 3 } shows that equal keys
  // keep their order. With two nodes each one is next to the other and to the head on both sides,
  // so a swap has to update all links of the ring.
  struct {
    std::vector<INT32>                    Keys;
    std::vector<std::pair<INT32, INT32>>  Expected;
  } const Cases[] = {
    { { 3, 1, 2, 1, 0 }, { { 0, 4 }, { 1, 1 }, { 1, 3 }, { 2, 2 }, { 3, 0 } } },
    { { 2, 1 }, { { 1, 1 }, { 2, 0 } } },
    { { 4, 3, 2, 1 }, { { 1, 3 }, { 2, 2 }, { 3, 1 }, { 4, 0 } } },
    { { 7 }, { { 7, 0 } } },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Keys.size ());
    Build (Case.Keys);
    ASSERT_EQ (BubbleSortLinkedList (&Head, CompareListItems), EFI_SUCCESS);
    EXPECT_EQ (Walk (), Case.Expected);
  }
}

TEST_F (ListFixture, BubbleSortLinkedListRefusesEmptyListAndNullCallback)
{
  Build ({});
  EXPECT_EQ (BubbleSortLinkedList (&Head, CompareListItems), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BubbleSortLinkedList (NULL, CompareListItems), EFI_INVALID_PARAMETER);
  Build ({ 1 });
  EXPECT_EQ (BubbleSortLinkedList (&Head, NULL), EFI_INVALID_PARAMETER);
}

TEST_F (ListFixture, GetListSizeCountsMembers)
{
  UINT32  Size = 99;

  Build ({});
  ASSERT_EQ (GetListSize (&Head, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, 0u);

  Build ({ 5, 6, 7 });
  ASSERT_EQ (GetListSize (&Head, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, 3u);

  EXPECT_EQ (GetListSize (NULL, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetListSize (&Head, NULL), EFI_INVALID_PARAMETER);
}

//
// Small helpers.
//

TEST (IsListInitialized, NeedsBothLinksSetAndNotFilled)
{
  LIST_ENTRY  Other;
  // The fill pattern taken as a pointer; it serves for comparison and is not followed.
  auto        *Filled = reinterpret_cast<LIST_ENTRY *>(LIST_FILL_PATTERN);

  EXPECT_TRUE (IsListInitialized (LIST_NODE{ &Other, &Other }));
  EXPECT_FALSE (IsListInitialized (LIST_NODE{ NULL, &Other }));
  EXPECT_FALSE (IsListInitialized (LIST_NODE{ &Other, NULL }));
  EXPECT_FALSE (IsListInitialized (LIST_NODE{ Filled, &Other }));
  EXPECT_FALSE (IsListInitialized (LIST_NODE{ &Other, Filled }));
}

TEST (IsDimmInList, FindsTheRecordByAddress)
{
  // Supplies four distinct addresses to stand for records. The contents are no real records, so
  // the lookup may compare pointers only.
  UINT64  Storage[4] = {};
  DIMM    *Dimms[3];
  for (int Index = 0; Index < 3; Index++) {
    Dimms[Index] = reinterpret_cast<DIMM *>(&Storage[Index]);
  }

  const DIMM  *pAbsent = reinterpret_cast<const DIMM *>(&Storage[3]);

  EXPECT_TRUE (IsDimmInList (Dimms, 3, Dimms[2]));
  // The record is in the array but beyond the stated count, so it must not be found.
  EXPECT_FALSE (IsDimmInList (Dimms, 2, Dimms[2]));
  EXPECT_FALSE (IsDimmInList (Dimms, 3, pAbsent));
  EXPECT_FALSE (IsDimmInList (NULL, 3, Dimms[0]));
  EXPECT_FALSE (IsDimmInList (Dimms, 3, NULL));
}

// Entries and arrays that were not released show as leaks under the sanitizer.
TEST (FreeStringArray, ReleasesEntriesAndArray)
{
  // The zeroed pool leaves entry 1 null, so the release also has to cope with a gap in the array.
  auto  **ppArray = static_cast<CHAR16 **>(AllocateZeroPool (3 * sizeof (CHAR16 *)));
  ASSERT_NE (ppArray, nullptr);
  ppArray[0] = static_cast<CHAR16 *>(AllocateZeroPool (4));
  ppArray[2] = static_cast<CHAR16 *>(AllocateZeroPool (4));
  FreeStringArray (ppArray, 3);

  // The casts choose the overload; a bare NULL would not tell the wide version from the 8-bit one.
  FreeStringArray (static_cast<CHAR16 **>(NULL), 3);
  FreeStringArray (static_cast<CHAR8 **>(NULL), 3);
}

TEST (Bits, CountReverseAndPower)
{
  struct {
    UINT64  Value;
    UINT8   Bits;
  } const BitCases[] = {
    { 0, 0 }, { 1, 1 }, { 0x8000000000000001ull, 2 }, { MAX_UINT64, 64 }, { 0xF0F0, 8 },
  };
  for (const auto &Case : BitCases) {
    UINT8  Count = 0xEE;
    ASSERT_EQ (CountNumOfBitsSet (Case.Value, &Count), EFI_SUCCESS);
    EXPECT_EQ (Count, Case.Bits) << Case.Value;
  }

  EXPECT_EQ (CountNumOfBitsSet (1, NULL), EFI_INVALID_PARAMETER);

  EXPECT_EQ (ReverseBytes16 (0x1234), 0x3412);
  EXPECT_EQ (ReverseBytes32 (0x12345678u), 0x78563412u);
  // With the top bit set, a shift that extends the sign would smear ones over the result.
  EXPECT_EQ (ReverseBytes32 (0xFF000001u), 0x010000FFu);

  // Results are kept modulo 2^64: 10^19 still fits, 2^64 becomes 0, and 3^41 and 7^23 leave their
  // low 64 bits. An exponent of 0 gives 1, for base 0 as well.
  struct {
    UINT64  Base;
    UINT32  Exponent;
    UINT64  Expected;
  } const PowCases[] = {
    { 2, 0, 1 }, { 0, 0, 1 }, { 0, 3, 0 }, { 2, 10, 1024 }, { 10, 19, 10000000000000000000ull },
    { 2, 63, 0x8000000000000000ull }, { 2, 64, 0 }, { 3, 41, 0xfa2a1cf67b5fb863ull }, { 7, 23, 8922003266371364727ull },
  };
  for (const auto &Case : PowCases) {
    EXPECT_EQ (UintPow (Case.Base, Case.Exponent), Case.Expected) << Case.Base << "^" << Case.Exponent;
  }
}

} // namespace
