#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINTN kLimit = 1000000;

// A destination filled with a marker, so a failed call can be seen to have
// written nothing.
std::u16string Marked (UINTN Size) { return std::u16string (Size, u'#'); }
std::string MarkedAscii (UINTN Size) { return std::string (Size, '#'); }

TEST (StrnLenS, CountsUpToNulOrMaxSize) {
  EXPECT_EQ (StrnLenS (nullptr, 5), 0u);
  EXPECT_EQ (StrnLenS (u"abc", 0), 0u);
  EXPECT_EQ (StrnLenS (u"abc", 2), 2u);
  EXPECT_EQ (StrnLenS (u"abc", 3), 3u);
  EXPECT_EQ (StrnLenS (u"abc", 10), 3u);
  EXPECT_EQ (StrnLenS (u"", 10), 0u);
  // Reads no further than MaxSize: an unterminated array is safe.
  const CHAR16 Unterminated[2] = {u'a', u'b'};
  EXPECT_EQ (StrnLenS (Unterminated, 2), 2u);
}

struct CopyCase {
  const char      *Name;
  UINTN            DestMax;
  const CHAR16    *Source;
  RETURN_STATUS    Status;
  std::u16string   Result;
};

TEST (StrCpyS, StatusesAndResults) {
  const CopyCase Cases[] = {
    {"fits with one to spare", 4, u"abc", RETURN_SUCCESS, u"abc"},
    {"exactly source length", 3, u"abc", RETURN_BUFFER_TOO_SMALL, u""},
    {"empty source", 1, u"", RETURN_SUCCESS, u""},
    {"DestMax zero", 0, u"abc", RETURN_INVALID_PARAMETER, u""},
    {"DestMax at limit", kLimit, u"abc", RETURN_SUCCESS, u"abc"},
    {"DestMax over limit", kLimit + 1, u"abc", RETURN_INVALID_PARAMETER, u""},
    {"null source", 4, nullptr, RETURN_INVALID_PARAMETER, u""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    std::u16string Dest = Marked (C.DestMax == kLimit ? kLimit : 8);
    std::u16string Before = Dest;
    EXPECT_EQ (StrCpyS (Dest.data (), C.DestMax, C.Source), C.Status);
    if (C.Status == RETURN_SUCCESS) {
      EXPECT_EQ (std::u16string (Dest.c_str ()), C.Result);
    } else {
      EXPECT_EQ (Dest, Before);
    }
  }
  EXPECT_EQ (StrCpyS (nullptr, 4, u"abc"), RETURN_INVALID_PARAMETER);
}

TEST (SafeString, BadDestMaxIsRefusedBeforeTheSourceIsRead) {
  // Under ASan a read of the unterminated source past its two characters
  // would fail the test.
  const CHAR16 Source[2] = {u'a', u'b'};
  const CHAR8 AsciiSource[2] = {'a', 'b'};
  CHAR16 Dest[4] = {};
  CHAR8 AsciiDest[4] = {};
  for (UINTN DestMax : {UINTN (0), kLimit + 1, MAX_UINTN}) {
    SCOPED_TRACE (DestMax);
    EXPECT_EQ (StrCpyS (Dest, DestMax, Source), RETURN_INVALID_PARAMETER);
    EXPECT_EQ (StrnCpyS (Dest, DestMax, Source, 1), RETURN_INVALID_PARAMETER);
    EXPECT_EQ (StrCatS (Dest, DestMax, Source), RETURN_INVALID_PARAMETER);
    EXPECT_EQ (AsciiStrnCpyS (AsciiDest, DestMax, AsciiSource, 1), RETURN_INVALID_PARAMETER);
    EXPECT_EQ (AsciiStrToUnicodeStrS (AsciiSource, Dest, DestMax), RETURN_INVALID_PARAMETER);
    EXPECT_EQ (UnicodeStrToAsciiStrS (Source, AsciiDest, DestMax), RETURN_INVALID_PARAMETER);
  }
}

struct NCopyCase {
  const char      *Name;
  UINTN            DestMax;
  const CHAR16    *Source;
  UINTN            Length;
  RETURN_STATUS    Status;
  std::u16string   Result;
};

const NCopyCase kNCopyCases[] = {
  {"Length below DestMax cuts a longer source", 4, u"abcdef", 3, RETURN_SUCCESS, u"abc"},
  {"Length below DestMax, short source", 8, u"ab", 5, RETURN_SUCCESS, u"ab"},
  {"Length zero gives empty string", 4, u"abc", 0, RETURN_SUCCESS, u""},
  {"Length equals DestMax, source of DestMax chars", 4, u"abcd", 4, RETURN_BUFFER_TOO_SMALL, u""},
  {"Length equals DestMax, longer source", 4, u"abcdef", 4, RETURN_BUFFER_TOO_SMALL, u""},
  {"Length equals DestMax, source fits", 4, u"abc", 4, RETURN_SUCCESS, u"abc"},
  {"Length above DestMax, source fits", 4, u"abc", 100, RETURN_SUCCESS, u"abc"},
  {"Length above DestMax, source too long", 4, u"abcd", 100, RETURN_BUFFER_TOO_SMALL, u""},
  {"Length over limit", 4, u"abc", kLimit + 1, RETURN_INVALID_PARAMETER, u""},
  {"DestMax zero", 0, u"abc", 1, RETURN_INVALID_PARAMETER, u""},
};

TEST (StrnCpyS, StatusesAndResults) {
  for (const auto &C : kNCopyCases) {
    SCOPED_TRACE (C.Name);
    std::u16string Dest = Marked (8);
    std::u16string Before = Dest;
    EXPECT_EQ (StrnCpyS (Dest.data (), C.DestMax, C.Source, C.Length), C.Status);
    if (C.Status == RETURN_SUCCESS) {
      EXPECT_EQ (std::u16string (Dest.c_str ()), C.Result);
    } else {
      EXPECT_EQ (Dest, Before);
    }
  }
}

TEST (AsciiStrnCpyS, MatchesTheCharacterVersion) {
  for (const auto &C : kNCopyCases) {
    SCOPED_TRACE (C.Name);
    std::string Source;
    for (const CHAR16 *P = C.Source; *P != 0; P++) {
      Source += (char)*P;
    }
    std::string Dest = MarkedAscii (8);
    std::string Before = Dest;
    EXPECT_EQ (AsciiStrnCpyS (Dest.data (), C.DestMax, Source.c_str (), C.Length), C.Status);
    if (C.Status == RETURN_SUCCESS) {
      EXPECT_EQ (std::string (Dest.c_str ()), std::string (C.Result.begin (), C.Result.end ()));
    } else {
      EXPECT_EQ (Dest, Before);
    }
  }
}

struct CatCase {
  const char      *Name;
  std::u16string   Initial;   // whole buffer content; its size is DestMax
  const CHAR16    *Source;
  RETURN_STATUS    Status;
  std::u16string   Result;
};

TEST (StrCatS, StatusesAndResults) {
  const CatCase Cases[] = {
    {"appends", std::u16string (u"ab\0####", 7), u"cd", RETURN_SUCCESS, u"abcd"},
    {"fills exactly", std::u16string (u"ab\0##", 5), u"cd", RETURN_SUCCESS, u"abcd"},
    {"one too many", std::u16string (u"ab\0#", 4), u"cd", RETURN_BUFFER_TOO_SMALL, u""},
    {"no NUL within DestMax", u"abcd", u"x", RETURN_BAD_BUFFER_SIZE, u""},
    {"no NUL, empty source", u"abcd", u"", RETURN_BAD_BUFFER_SIZE, u""},
    {"full but terminated", std::u16string (u"abc\0", 4), u"d", RETURN_BUFFER_TOO_SMALL, u""},
    {"full but terminated, empty source", std::u16string (u"abc\0", 4), u"", RETURN_SUCCESS, u"abc"},
    {"null source", std::u16string (u"a\0", 2), nullptr, RETURN_INVALID_PARAMETER, u""},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    std::vector<CHAR16> Dest (C.Initial.begin (), C.Initial.end ());
    std::vector<CHAR16> Before = Dest;
    EXPECT_EQ (StrCatS (Dest.data (), Dest.size (), C.Source), C.Status);
    if (C.Status == RETURN_SUCCESS) {
      EXPECT_EQ (std::u16string (Dest.data ()), C.Result);
    } else {
      EXPECT_EQ (Dest, Before);
    }
  }
  EXPECT_EQ (StrCatS (nullptr, 4, u"a"), RETURN_INVALID_PARAMETER);
}

TEST (SafeString, OverlapOfCapacityAndSourceIsDenied) {
  CHAR16 Buffer[16];
  auto Reset = [&] {
    for (auto &C : Buffer) C = u'#';
    Buffer[15] = 0;
  };

  // Source lies beyond the destination's current NUL but inside its capacity.
  Reset ();
  Buffer[0] = 0;
  Buffer[6] = u'x';
  Buffer[7] = 0;
  EXPECT_EQ (StrCpyS (Buffer, 8, Buffer + 6), RETURN_ACCESS_DENIED);
  EXPECT_EQ (StrnCpyS (Buffer, 8, Buffer + 6, 7), RETURN_ACCESS_DENIED);
  EXPECT_EQ (StrCatS (Buffer, 8, Buffer + 6), RETURN_ACCESS_DENIED);
  EXPECT_EQ (Buffer[0], 0);

  // Source right behind the capacity: no overlap.
  EXPECT_EQ (StrCpyS (Buffer, 6, Buffer + 6), RETURN_SUCCESS);
  EXPECT_EQ (std::u16string (Buffer), u"x");

  // Destination starts inside the source's characters with NUL.
  Reset ();
  Buffer[3] = 0;                                                  // source "###" spans [0, 4)
  EXPECT_EQ (StrCpyS (Buffer + 3, 4, Buffer), RETURN_ACCESS_DENIED);
  EXPECT_EQ (StrCpyS (Buffer + 4, 4, Buffer), RETURN_SUCCESS);    // just past the NUL

  // The cut length bounds the source range for StrnCpyS.
  Reset ();
  EXPECT_EQ (StrnCpyS (Buffer + 3, 4, Buffer, 2), RETURN_SUCCESS);
  EXPECT_EQ (std::u16string (Buffer + 3), u"##");
}

TEST (AsciiStrToUnicodeStrS, WidensBytesUnsigned) {
  CHAR16 Dest[8];
  EXPECT_EQ (AsciiStrToUnicodeStrS ("A\xE9\xFF", Dest, 4), RETURN_SUCCESS);
  EXPECT_EQ (std::u16string (Dest), std::u16string (u"A\u00E9\u00FF"));

  for (auto &C : Dest) C = u'#';
  EXPECT_EQ (AsciiStrToUnicodeStrS ("abcd", Dest, 4), RETURN_BUFFER_TOO_SMALL);
  EXPECT_EQ (Dest[0], u'#');
  EXPECT_EQ (AsciiStrToUnicodeStrS (nullptr, Dest, 4), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (AsciiStrToUnicodeStrS ("a", nullptr, 4), RETURN_INVALID_PARAMETER);

  // The destination's range is DestMax * 2 bytes: a source in its second half overlaps.
  CHAR16 Wide[8] = {};
  CHAR8 *Raw = reinterpret_cast<CHAR8 *> (Wide);
  Raw[6] = 'z';
  EXPECT_EQ (AsciiStrToUnicodeStrS (Raw + 6, Wide, 4), RETURN_ACCESS_DENIED);
  EXPECT_EQ (AsciiStrToUnicodeStrS (Raw + 8, Wide, 4), RETURN_SUCCESS);
}

TEST (UnicodeStrToAsciiStrS, KeepsTheLowByte) {
  CHAR8 Dest[8];
  EXPECT_EQ (UnicodeStrToAsciiStrS (u"\u0141b", Dest, 3), RETURN_SUCCESS);
  EXPECT_EQ ((UINT8)Dest[0], 0x41);
  EXPECT_EQ (std::string (Dest), "Ab");

  for (auto &C : Dest) C = '#';
  EXPECT_EQ (UnicodeStrToAsciiStrS (u"abc", Dest, 3), RETURN_BUFFER_TOO_SMALL);
  EXPECT_EQ (Dest[0], '#');
  EXPECT_EQ (UnicodeStrToAsciiStrS (nullptr, Dest, 3), RETURN_INVALID_PARAMETER);

  // The source's range is (length + 1) * 2 bytes.
  CHAR16 Wide[8] = {u'a', u'b', 0};
  EXPECT_EQ (UnicodeStrToAsciiStrS (Wide, reinterpret_cast<CHAR8 *> (Wide) + 5, 3), RETURN_ACCESS_DENIED);
  EXPECT_EQ (UnicodeStrToAsciiStrS (Wide, reinterpret_cast<CHAR8 *> (Wide) + 6, 3), RETURN_SUCCESS);
}

struct ParseCase {
  const char      *Text;
  RETURN_STATUS    Status;
  UINT64           Value;
  UINTN            End;    // offset of EndPointer from the start
};

TEST (AsciiStrDecimalToUint64S, ValuesEndPointersAndOverflow) {
  const ParseCase Cases[] = {
    {"42", RETURN_SUCCESS, 42, 2},
    {" \t007abc", RETURN_SUCCESS, 7, 5},
    {"", RETURN_SUCCESS, 0, 0},
    {"abc", RETURN_SUCCESS, 0, 0},
    {"  00", RETURN_SUCCESS, 0, 4},
    {"-5", RETURN_SUCCESS, 0, 0},
    {"1 2", RETURN_SUCCESS, 1, 1},
    {" \t0018446744073709551615", RETURN_SUCCESS, MAX_UINT64, 24},
    {"18446744073709551616", RETURN_UNSUPPORTED, MAX_UINT64, 19},
    {"184467440737095516150", RETURN_UNSUPPORTED, MAX_UINT64, 20},
    {"99999999999999999999", RETURN_UNSUPPORTED, MAX_UINT64, 19},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Text);
    UINT64 Data = 12345;
    CHAR8 *End = nullptr;
    EXPECT_EQ (AsciiStrDecimalToUint64S (C.Text, &End, &Data), C.Status);
    EXPECT_EQ (Data, C.Value);
    EXPECT_EQ (End, C.Text + C.End);

    UINTN DataN = 12345;
    EXPECT_EQ (AsciiStrDecimalToUintnS (C.Text, nullptr, &DataN), C.Status);
    EXPECT_EQ (DataN, C.Value);
    EXPECT_EQ (AsciiDecimalStrToUint64 (C.Text), C.Value);
    EXPECT_EQ (AsciiDecimalStrToUintn (C.Text), C.Value);
  }
}

TEST (AsciiStrHexToUintnS, PrefixRulesAndOverflow) {
  const ParseCase Cases[] = {
    {"0x1F", RETURN_SUCCESS, 0x1F, 4},
    {"0X1f", RETURN_SUCCESS, 0x1F, 4},
    {"1F", RETURN_SUCCESS, 0x1F, 2},
    {"  001aBz", RETURN_SUCCESS, 0x1AB, 7},
    {"000x10", RETURN_SUCCESS, 0x10, 6},
    {"x1F", RETURN_SUCCESS, 0, 0},
    {"X1F", RETURN_SUCCESS, 0, 0},
    {" x1", RETURN_SUCCESS, 0, 0},
    {"0xg", RETURN_SUCCESS, 0, 2},
    {"0x", RETURN_SUCCESS, 0, 2},
    {"0x0x1", RETURN_SUCCESS, 0, 3},
    {"FFFFFFFFFFFFFFFF", RETURN_SUCCESS, MAX_UINT64, 16},
    {"0x0000FFFFFFFFFFFFFFFF", RETURN_SUCCESS, MAX_UINT64, 22},
    {"10000000000000000", RETURN_UNSUPPORTED, MAX_UINT64, 16},
    {"0x1FFFFFFFFFFFFFFFF", RETURN_UNSUPPORTED, MAX_UINT64, 18},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Text);
    UINTN Data = 12345;
    CHAR8 *End = nullptr;
    EXPECT_EQ (AsciiStrHexToUintnS (C.Text, &End, &Data), C.Status);
    EXPECT_EQ (Data, C.Value);
    EXPECT_EQ (End, C.Text + C.End);
    EXPECT_EQ (AsciiHexStrToUintn (C.Text), C.Value);
  }
}

TEST (StrDecimalToUint64S, ValuesAndNonAsciiDigits) {
  struct {
    const CHAR16   *Text;
    RETURN_STATUS   Status;
    UINT64          Value;
    UINTN           End;
  } const Cases[] = {
    {u"\t 0042]", RETURN_SUCCESS, 42, 6},
    {u"7\u0661", RETURN_SUCCESS, 7, 1},     // an Arabic-Indic digit is no digit here
    {u"1\u0135", RETURN_SUCCESS, 1, 1},     // nor is a character whose low byte is '5'
    {u"18446744073709551615", RETURN_SUCCESS, MAX_UINT64, 20},
    {u"18446744073709551616", RETURN_UNSUPPORTED, MAX_UINT64, 19},
  };
  for (const auto &C : Cases) {
    UINT64 Data = 12345;
    CHAR16 *End = nullptr;
    EXPECT_EQ (StrDecimalToUint64S (C.Text, &End, &Data), C.Status);
    EXPECT_EQ (Data, C.Value);
    EXPECT_EQ (End, C.Text + C.End);
    EXPECT_EQ (DecimalStrToUint64 (C.Text), C.Value);
  }
}

TEST (NumberParsers, RefuseNullAndOverLongStringsWritingNothing) {
  UINT64 Data = 12345;
  CHAR8 *End = reinterpret_cast<CHAR8 *> (&Data);
  CHAR16 *WideEnd = reinterpret_cast<CHAR16 *> (&Data);
  EXPECT_EQ (AsciiStrDecimalToUint64S (nullptr, &End, &Data), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (AsciiStrDecimalToUint64S ("1", &End, nullptr), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (AsciiStrHexToUintnS (nullptr, &End, &Data), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (StrDecimalToUint64S (nullptr, &WideEnd, &Data), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (StrDecimalToUint64S (u"1", &WideEnd, nullptr), RETURN_INVALID_PARAMETER);

  std::string AtLimit (kLimit, '0');
  std::string OverLimit (kLimit + 1, '0');
  EXPECT_EQ (AsciiStrDecimalToUint64S (AtLimit.c_str (), &End, &Data), RETURN_SUCCESS);
  EXPECT_EQ (Data, 0u);
  Data = 12345;
  End = nullptr;
  EXPECT_EQ (AsciiStrDecimalToUint64S (OverLimit.c_str (), &End, &Data), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (AsciiStrHexToUintnS (OverLimit.c_str (), &End, &Data), RETURN_INVALID_PARAMETER);
  std::u16string WideOver (kLimit + 1, u'1');
  EXPECT_EQ (StrDecimalToUint64S (WideOver.c_str (), &WideEnd, &Data), RETURN_INVALID_PARAMETER);
  EXPECT_EQ (Data, 12345u);
  EXPECT_EQ (End, nullptr);

  EXPECT_EQ (AsciiDecimalStrToUint64 (nullptr), 0u);
  EXPECT_EQ (AsciiHexStrToUintn (OverLimit.c_str ()), 0u);
  EXPECT_EQ (DecimalStrToUint64 (nullptr), 0u);
}

TEST (PlainString, LengthsAndSizes) {
  EXPECT_EQ (StrLength (u""), 0u);
  EXPECT_EQ (StrLength (u"abc"), 3u);
  EXPECT_EQ (StrSize (u""), 2u);
  EXPECT_EQ (StrSize (u"abc"), 8u);
  EXPECT_EQ (AsciiStrLength (""), 0u);
  EXPECT_EQ (AsciiStrLength ("abc"), 3u);
  EXPECT_EQ (AsciiStrSize (""), 1u);
  EXPECT_EQ (AsciiStrSize ("abc"), 4u);
}

TEST (PlainString, CompareSignedness) {
  EXPECT_EQ (StrCompare (u"abc", u"abc"), 0);
  EXPECT_EQ (StrCompare (u"abc", u"abd"), -1);
  EXPECT_EQ (StrCompare (u"ab", u"abc"), -(INTN)u'c');
  EXPECT_EQ (StrCompare (u"abc", u"ab"), (INTN)u'c');
  // CHAR16 compares unsigned: U+8000 is above 'A', and the full range counts.
  EXPECT_EQ (StrCompare (u"\u8000", u"A"), 0x8000 - 0x41);
  EXPECT_EQ (StrCompare (u"\uFFFF", u"\u0001"), 0xFFFE);

  // ASCII compares signed: a byte of 0x80 or more sorts below 'A'.
  EXPECT_EQ (AsciiStrnCompare ("\x80", "A", 1), -128 - 0x41);
  EXPECT_EQ (AsciiStrnCompare ("A", "\xFF", 1), 0x41 + 1);
  EXPECT_EQ (AsciiStrnCompare ("abc", "abd", 3), -1);
  EXPECT_EQ (AsciiStrnCompare ("abc", "abd", 2), 0);
  EXPECT_EQ (AsciiStrnCompare ("ab", "abc", 5), -(INTN)'c');
}

TEST (PlainString, StrnCompareLengthBounds) {
  EXPECT_EQ (StrnCompare (u"abc", u"xyz", 0), 0);
  EXPECT_EQ (AsciiStrnCompare ("abc", "xyz", 0), 0);
  EXPECT_EQ (StrnCompare (u"ax", u"ay", 1), 0);
  EXPECT_EQ (StrnCompare (u"ax", u"by", 1), -1);
  EXPECT_EQ (StrnCompare (u"ax", u"ay", 2), -1);
  EXPECT_EQ (StrnCompare (u"abc", u"abc", 100), 0);
  EXPECT_EQ (StrnCompare (u"ab", u"abc", 3), -(INTN)u'c');
  EXPECT_EQ (StrnCompare (u"\u8000", u"A", 1), 0x8000 - 0x41);
}

TEST (PlainString, StrFindSubstring) {
  const CHAR16 *Empty = u"";
  const CHAR16 *Text = u"aaab-aab";
  EXPECT_EQ (StrFindSubstring (Empty, u""), Empty);
  EXPECT_EQ (StrFindSubstring (Text, u""), Text);
  EXPECT_EQ (StrFindSubstring (Text, u"aab"), Text + 1);
  EXPECT_EQ (StrFindSubstring (Text, u"-aab"), Text + 4);
  EXPECT_EQ (StrFindSubstring (Text, u"b"), Text + 3);
  EXPECT_EQ (StrFindSubstring (Text, u"aaab-aab"), Text);
  EXPECT_EQ (StrFindSubstring (Text, u"aaab-aabx"), nullptr);
  EXPECT_EQ (StrFindSubstring (Text, u"c"), nullptr);
  EXPECT_EQ (StrFindSubstring (Empty, u"a"), nullptr);
}

TEST (CharHelpers, Classes) {
  EXPECT_EQ (AsciiCharUpper ('a'), 'A');
  EXPECT_EQ (AsciiCharUpper ('z'), 'Z');
  for (CHAR8 C : {'A', '`', '{', '0', '\0', '\xE0', '\xFA'}) {
    EXPECT_EQ (AsciiCharUpper (C), C) << (int)(UINT8)C;
  }

  for (CHAR8 C : {'0', '9'}) EXPECT_TRUE (IsAsciiDecimalDigit (C));
  for (CHAR8 C : {'/', ':', 'a', '\xB9'}) EXPECT_FALSE (IsAsciiDecimalDigit (C));
  for (CHAR8 C : {'0', '9', 'A', 'F', 'a', 'f'}) EXPECT_TRUE (IsAsciiHexDigit (C));
  for (CHAR8 C : {'/', ':', '@', 'G', '`', 'g', 'x'}) EXPECT_FALSE (IsAsciiHexDigit (C));
  EXPECT_EQ (AsciiHexCharValue ('0'), 0u);
  EXPECT_EQ (AsciiHexCharValue ('9'), 9u);
  EXPECT_EQ (AsciiHexCharValue ('a'), 10u);
  EXPECT_EQ (AsciiHexCharValue ('F'), 15u);

  EXPECT_TRUE (IsDecimalDigit (u'0'));
  EXPECT_TRUE (IsDecimalDigit (u'9'));
  EXPECT_FALSE (IsDecimalDigit (u'/'));
  EXPECT_FALSE (IsDecimalDigit (u':'));
  EXPECT_FALSE (IsDecimalDigit (u'\u0130'));
}

} // namespace
