#include <Library/MemoryAllocationLib.h>
#include <shim/Format.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const EFI_GUID kGuid = { 0x8a2f1c3d, 0x0b4e, 0x4f10, { 0x9a, 0x01, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70 } };

template <typename... A>
std::vector<FORMAT_ARG> Args (const A &... Values)
{
  return { MakeFormatArgRef (Values)... };
}

struct FormatCase {
  const char               *Format;
  std::vector<FORMAT_ARG>  Arguments;
  std::string              Expected;
};

void PrintTo (const FormatCase &Case, std::ostream *Stream)
{
  *Stream << '"' << Case.Format << '"';
}

enum Flavour : int { kPlain = 1 };

// Every conversion, flag, width, precision and length modifier the system's
// own formats use, and the Windows readings of widths.
const FormatCase kCases[] = {
  { "plain text", Args (), "plain text" },
  { "100%%", Args (), "100%" },
  { "%d", Args (42), "42" },
  { "%d", Args (-42), "-42" },
  { "%i", Args (-7), "-7" },
  { "%d", Args (0xFFFFFFFFu), "-1" },
  { "%d", Args ((UINT64)0x100000005ull), "5" },
  { "%d", Args ((INT64)-1), "-1" },
  { "%d", Args ((UINT8)200), "200" },
  { "%d", Args ((INT8)-3), "-3" },
  { "%d", Args (true), "1" },
  { "%d", Args (kPlain), "1" },
  { "%u", Args (-1), "4294967295" },
  { "%u", Args ((UINT64)0x1FFFFFFFFull), "4294967295" },
  { "%lu", Args ((UINT64)0x100000002ull), "2" },
  { "%llu", Args ((INT64)-1), "18446744073709551615" },
  { "%lld", Args ((INT64)(0ull - 0x8000000000000000ull)), "-9223372036854775808" },
  { "%lld", Args ((UINT64)0x7FFFFFFFFFFFFFFFull), "9223372036854775807" },
  { "%I64d", Args ((INT64)-5000000000ll), "-5000000000" },
  { "%I64u", Args ((UINT64)5000000000ull), "5000000000" },
  { "%zu", Args ((UINTN)5000000000ull), "5000000000" },
  { "%jd", Args ((INT64)-5000000000ll), "-5000000000" },
  { "%td", Args ((INT64)5000000000ll), "5000000000" },
  { "%hu", Args (0x12345), "9029" },
  { "%hi", Args (0x8000), "-32768" },
  { "%02hd", Args (5), "05" },
  { "%02hd", Args (0xFFFF), "-1" },
  { "%04hd", Args (-5), "-005" },
  { "%hhu", Args (0x1FF), "255" },
  { "%hhi", Args (0xFF), "-1" },
  { "%x", Args (0xABCDEF), "abcdef" },
  { "%X", Args (0xABCDEF), "ABCDEF" },
  { "%x", Args (-1), "ffffffff" },
  { "%x", Args ((UINT64)0x123456789ull), "23456789" },
  { "%lx", Args ((UINT64)0x123456789ull), "23456789" },
  { "%llx", Args ((UINT64)0x123456789ull), "123456789" },
  { "%llx", Args ((INT32)-1), "ffffffffffffffff" },
  { "%016llx", Args ((UINT64)0x1234), "0000000000001234" },
  { "0x%016llx", Args ((UINT64)0xFEDCBA9876543210ull), "0xfedcba9876543210" },
  { "%012lx", Args ((UINT64)0xAB00001234ull), "000000001234" },
  { "%08x", Args (0xBEEF), "0000beef" },
  { "%08X", Args (0xBEEF), "0000BEEF" },
  { "%04x", Args ((UINT16)0x1A), "001a" },
  { "%02x", Args ((UINT8)5), "05" },
  { "%02x", Args (0x1234), "1234" },
  { "0x%8.8x", Args (0x12), "0x00000012" },
  { "0x%2.2x", Args (0xF), "0x0f" },
  { "%.2x", Args (0xA), "0a" },
  { "%.3d:", Args (16), "016:" },
  { "%.3d", Args (-7), "-007" },
  { "%.0d", Args (0), "" },
  { "%5.3d", Args (7), "  007" },
  { "%05.3d", Args (7), "  007" },
  { "%#x", Args (255), "0xff" },
  { "%#X", Args (255), "0XFF" },
  { "%#x", Args (0), "0" },
  { "%#06x", Args (255), "0x00ff" },
  { "%o", Args (8), "10" },
  { "%#o", Args (8), "010" },
  { "%#o", Args (0), "0" },
  { "%3d", Args (5), "  5" },
  { "%-3d|", Args (5), "5  |" },
  { "%02d", Args (7), "07" },
  { "%04d", Args (2024), "2024" },
  { "%05d", Args (-42), "-0042" },
  { "%-05d|", Args (-42), "-42  |" },
  { "%+d", Args (5), "+5" },
  { "%+d", Args (-5), "-5" },
  { "% d", Args (5), " 5" },
  { "%+u", Args (5), "5" },
  { "%0*d", Args (3, 7), "007" },
  { "%*d|", Args (-4, 7), "7   |" },
  { "%.*d", Args (3, 7), "007" },
  { "%*s", Args (5, "ab"), "   ab" },
  { "%-*ls|", Args (5, u"ab"), "ab   |" },
  { "%.*s", Args (2, "abcdef"), "ab" },
  { "%.*s", Args (-1, "abc"), "abc" },
  { "%s", Args ("ascii"), "ascii" },
  { "%s", Args (u"wide"), "wide" },
  { "%ls", Args (u"wide"), "wide" },
  { "%ls", Args ("ascii"), "ascii" },
  { "%hs", Args ("ascii"), "ascii" },
  { "%S", Args (u"wide"), "wide" },
  { "%a", Args ("ascii"), "ascii" },
  { "%5s|", Args ("ab"), "   ab|" },
  { "%-5s|", Args ("ab"), "ab   |" },
  { "%.2s", Args (u"abc"), "ab" },
  { "%-20ls=", Args (u"Name"), "Name                =" },
  { "[%s]", Args ((const CHAR8 *)NULL), "[(null)]" },
  { "[%ls]", Args ((const CHAR16 *)NULL), "[(null)]" },
  { "[%s]", Args (nullptr), "[(null)]" },
  { "%c", Args ('A'), "A" },
  { "%c", Args (u'B'), "B" },
  { "%3c|", Args ('A'), "  A|" },
  { "%-3c|", Args ('A'), "A  |" },
  { "%c%c", Args ('o', 'k'), "ok" },
  { "%p", Args ((const VOID *)(UINTN)0x12FF40), "000000000012FF40" },
  { "0x%p", Args ((const VOID *)(UINTN)0xFFFF800012345678ull), "0xFFFF800012345678" },
  { "%p", Args (nullptr), "0000000000000000" },
  { "%20p|", Args ((const VOID *)(UINTN)0x1), "    0000000000000001|" },
  { "%p", Args ((UINT64)0xAB), "00000000000000AB" },
  { "%g", Args (kGuid), "8a2f1c3d-0b4e-4f10-9a01-2b3c4d5e6f70" },
  { "%g", Args (&kGuid), "8a2f1c3d-0b4e-4f10-9a01-2b3c4d5e6f70" },
  { "[%g]", Args ((const EFI_GUID *)NULL), "[(null)]" },
  { "%g", Args (0.5), "0.5" },
  { "%g", Args (1e20), "1e+20" },
  { "%G", Args (1e-10), "1E-10" },
  { "%f", Args (1.5), "1.500000" },
  { "%.2f", Args (3.14159), "3.14" },
  { "%8.3f|", Args (3.14159), "   3.142|" },
  { "%-8.1f|", Args (2.25f), "2.2     |" },
  { "%+.1f", Args (2.0), "+2.0" },
  { "%08.2f", Args (-1.5), "-0001.50" },
  { "%e", Args (12345.678), "1.234568e+04" },
  { "%.1E", Args (0.00012), "1.2E-04" },
  // A number conversion given a pointer prints the pointer's value.
  { "%llx", Args ((const VOID *)(UINTN)0x123456789ull), "123456789" },
  { "%x", Args ((const VOID *)(UINTN)0x123456789ull), "23456789" },
  // Arguments of the wrong kind: the conversion stays, the argument is spent.
  { "%s %d", Args (5, 6), "%s 6" },
  { "%ls", Args (1.5), "%ls" },
  { "%g", Args (5), "%g" },
  { "%c", Args ("x"), "%c" },
  { "%d|%d", Args (1.5, 2), "%d|2" },
  { "%f", Args (3), "%f" },
  { "%*d|%d", Args ("w", 4, 5), "%*d|5" },
  // Missing arguments: the whole conversion is copied.
  { "%d", Args (), "%d" },
  { "%5d and %-08llx", Args (1), "    1 and %-08llx" },
  { "%*d", Args (), "%*d" },
  { "%*d %d", Args (5), "%*d %d" },
  { "%.*s", Args (2), "%.*s" },
  { "%s%g%p%c%%", Args (), "%s%g%p%c%" },
  // Unknown conversions and a format ending inside a conversion.
  { "%y%d", Args (3), "%y3" },
  { "%n%d", Args (3), "%n3" },
  { "%w", Args (), "%w" },
  { "abc%", Args (1), "abc%" },
  { "abc%-5", Args (1), "abc%-5" },
  { "%ll", Args (1), "%ll" },
};

using testsupport::Narrow;
using testsupport::Widen;

std::string FormatAscii (const char *Format, const std::vector<FORMAT_ARG> &Arguments, INTN *Result)
{
  CHAR8  Buffer[256];

  *Result = AsciiVSFormat (Buffer, sizeof (Buffer), Format, VA_LIST{ Arguments.data (), Arguments.size () });
  return Buffer;
}

std::u16string FormatUnicode (const char *Format, const std::vector<FORMAT_ARG> &Arguments, INTN *Result)
{
  CHAR16          Buffer[256];
  std::u16string  Wide = Widen (Format);

  *Result = UnicodeVSFormat (Buffer, sizeof (Buffer), Wide.c_str (), VA_LIST{ Arguments.data (), Arguments.size () });
  return Buffer;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P (FormatTable, AsciiEngine)
{
  const FormatCase  &Case = GetParam ();
  INTN              Result;

  EXPECT_EQ (FormatAscii (Case.Format, Case.Arguments, &Result), Case.Expected) << Case.Format;
  EXPECT_EQ (Result, (INTN)Case.Expected.size ()) << Case.Format;
}

TEST_P (FormatTable, UnicodeEngine)
{
  const FormatCase  &Case = GetParam ();
  INTN              Result;

  EXPECT_EQ (FormatUnicode (Case.Format, Case.Arguments, &Result), Widen (Case.Expected)) << Case.Format;
  EXPECT_EQ (Result, (INTN)Case.Expected.size ()) << Case.Format;
}

INSTANTIATE_TEST_SUITE_P (Conversions, FormatTable, ::testing::ValuesIn (kCases));

TEST (Format, VariadicFrontEndsTakeRealTypes)
{
  CHAR8   Ascii[64];
  CHAR16  Wide[64];
  UINT64  Big = 0x1FFFFFFFFull;

  EXPECT_EQ (AsciiSFormat (Ascii, sizeof (Ascii), "%d %llu %s %ls", Big, Big, u"w", "a"), 17);
  EXPECT_STREQ (Ascii, "-1 8589934591 w a");
  EXPECT_EQ (UnicodeSFormat (Wide, sizeof (Wide), u"%s|%c|%g", "a", u'Z', kGuid), 40);
  EXPECT_EQ (Narrow (Wide), "a|Z|8a2f1c3d-0b4e-4f10-9a01-2b3c4d5e6f70");
  EXPECT_EQ (AsciiSFormat (Ascii, sizeof (Ascii), "none"), 4);
  EXPECT_STREQ (Ascii, "none");
}

TEST (Format, TextPassesByteTransparently)
{
  CHAR8   Ascii[16];
  CHAR16  Wide[16];

  // UTF-8 bytes become CHAR16 units of the same values, and back.
  EXPECT_EQ (UnicodeSFormat (Wide, sizeof (Wide), u"%s", "\xC3\xA9"), 2);
  EXPECT_EQ (std::u16string (Wide), u"\u00C3\u00A9");
  EXPECT_EQ (AsciiSFormat (Ascii, sizeof (Ascii), "%s\xE2\x82\xAC", Wide), 5);
  EXPECT_STREQ (Ascii, "\xC3\xA9\xE2\x82\xAC");

  // CHAR16 units above 0xFF keep their low byte in ASCII output.
  EXPECT_EQ (AsciiSFormat (Ascii, sizeof (Ascii), "%ls%c", u"\u20AC", u'\u0141'), 2);
  EXPECT_STREQ (Ascii, "\xAC\x41");

  // A character takes the format's width unless a modifier names another.
  EXPECT_EQ (UnicodeSFormat (Wide, sizeof (Wide), u"%c%hc%C", 0x20AC, 0x1E9, 0x1E9), 3);
  EXPECT_EQ (std::u16string (Wide), u"\u20AC\u00E9\u00E9");
  EXPECT_EQ (AsciiSFormat (Ascii, sizeof (Ascii), "%c", 0x1E9), 1);
  EXPECT_STREQ (Ascii, "\xE9");
}

TEST (Format, TruncationTerminatesAndReturnsMinusOne)
{
  CHAR8   Ascii[8];
  CHAR16  Wide[8];

  EXPECT_EQ (AsciiVSFormat (Ascii, 7, "abcdef", VA_LIST_NONE), 6);
  EXPECT_STREQ (Ascii, "abcdef");
  EXPECT_EQ (AsciiVSFormat (Ascii, 6, "abcdef", VA_LIST_NONE), -1);
  EXPECT_STREQ (Ascii, "abcde");
  EXPECT_EQ (AsciiSFormat (Ascii, 4, "%8d", 1), -1);
  EXPECT_STREQ (Ascii, "   ");
  EXPECT_EQ (AsciiSFormat (Ascii, 4, "a%sb", "xyz"), -1);
  EXPECT_STREQ (Ascii, "axy");
  EXPECT_EQ (AsciiSFormat (Ascii, 1, "%d", 5), -1);
  EXPECT_STREQ (Ascii, "");

  // The CHAR16 size is in bytes; an odd byte is not a character.
  FillBytes (Wide, sizeof (Wide), 0x55);
  EXPECT_EQ (UnicodeSFormat (Wide, 7, u"%ls", u"abcdef"), -1);
  EXPECT_EQ (std::u16string (Wide), u"ab");
  EXPECT_EQ (Wide[3], 0x5555);
  EXPECT_EQ (UnicodeSFormat (Wide, 8, u"abc"), 3);
  EXPECT_EQ (std::u16string (Wide), u"abc");
}

TEST (Format, SizeZeroAndNullArguments)
{
  CHAR8   Ascii[4] = { 'x', 'x', 'x', 'x' };
  CHAR16  Wide[4]  = { u'x', u'x', u'x', u'x' };

  EXPECT_EQ (AsciiVSFormat (Ascii, 0, "abc", VA_LIST_NONE), 0);
  EXPECT_EQ (Ascii[0], 'x');
  EXPECT_EQ (UnicodeVSFormat (Wide, 0, u"abc", VA_LIST_NONE), 0);
  EXPECT_EQ (UnicodeVSFormat (Wide, 1, u"abc", VA_LIST_NONE), 0);
  EXPECT_EQ (Wide[0], u'x');
  EXPECT_EQ (AsciiVSFormat (NULL, 0, "abc", VA_LIST_NONE), 0);

  EXPECT_EQ (AsciiVSFormat (NULL, 4, "abc", VA_LIST_NONE), -1);
  EXPECT_EQ (AsciiVSFormat (Ascii, sizeof (Ascii), NULL, VA_LIST_NONE), -1);
  EXPECT_EQ (UnicodeVSFormat (NULL, 8, u"abc", VA_LIST_NONE), -1);
  EXPECT_EQ (UnicodeVSFormat (Wide, sizeof (Wide), NULL, VA_LIST_NONE), -1);

  // A count with no array is an empty list.
  EXPECT_EQ (AsciiVSFormat (Ascii, sizeof (Ascii), "%d", VA_LIST{ NULL, 3 }), 2);
  EXPECT_STREQ (Ascii, "%d");
}

TEST (Format, ArgumentsBeyondTheCountAreNeverRead)
{
  FORMAT_ARG  Arguments[2] = { MakeFormatArg (1), MakeFormatArg (2) };
  CHAR8       Ascii[32];

  EXPECT_EQ (AsciiVSFormat (Ascii, sizeof (Ascii), "%d %d %d", VA_LIST{ Arguments, 1 }), 7);
  EXPECT_STREQ (Ascii, "1 %d %d");
}

TEST (Format, HugeWidthAndPrecisionAreCapped)
{
  std::vector<CHAR8>  Ascii (20000);
  std::vector<CHAR16> Wide (20000);

  EXPECT_EQ (AsciiSFormat (Ascii.data (), Ascii.size (), "%99999999999999999999999d", 1), 4096);
  EXPECT_EQ (std::string (Ascii.data ()), std::string (4095, ' ') + "1");
  EXPECT_EQ (AsciiSFormat (Ascii.data (), Ascii.size (), "%.100000d", 1), 4096);
  EXPECT_EQ (AsciiSFormat (Ascii.data (), Ascii.size (), "%*s", (UINT64)1 << 40, "a"), 4096);
  EXPECT_EQ (AsciiSFormat (Ascii.data (), Ascii.size (), "%*s", (INT64)-1 - MAX_INT64, "a"), 4096);
  EXPECT_EQ (Ascii[0], 'a');
  EXPECT_EQ (AsciiSFormat (Ascii.data (), Ascii.size (), "%99999.99999f", 1e308), 4096 + 310);
  EXPECT_EQ (UnicodeSFormat (Wide.data (), Wide.size () * 2, u"%-99999ls|", u"x"), 4097);
  EXPECT_EQ (Wide[4096], u'|');
}

TEST (Format, UnicodeFormatLengthMeasuresInItsScratch)
{
  std::u16string  Long (1023, u'a');

  EXPECT_EQ (UnicodeFormatLength (u"abc%d", VA_LIST{ Args (12).data (), 1 }), 5);
  FORMAT_ARG  Text = MakeFormatArg (Long.c_str ());
  EXPECT_EQ (UnicodeFormatLength (u"%s", VA_LIST{ &Text, 1 }), 1023);
  Long += u'a';
  Text = MakeFormatArg (Long.c_str ());
  EXPECT_EQ (UnicodeFormatLength (u"%s", VA_LIST{ &Text, 1 }), -1);
  EXPECT_EQ (UnicodeFormatLength (NULL, VA_LIST_NONE), -1);
}

TEST (CatSPrint, NullStringAndEmptyFormatGiveEmptyString)
{
  CHAR16  *Result = CatSPrint (NULL, u"");

  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (Result[0], 0);
  ReleasePool (Result);
}

TEST (CatSPrint, AppendsBehindACopyAndLeavesTheStringAlone)
{
  CHAR16  Given[] = u"ab";
  CHAR16  *Result = CatSPrint (Given, u"%d", 7);

  ASSERT_NE (Result, nullptr);
  EXPECT_NE (Result, Given);
  EXPECT_EQ (std::u16string (Result), u"ab7");
  EXPECT_EQ (std::u16string (Given), u"ab");
  ReleasePool (Result);

  Result = CatSPrint (NULL, u"%ls-%s=%llx", u"w", "a", (UINT64)0xABCDEF012ull);
  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (std::u16string (Result), u"w-a=abcdef012");
  ReleasePool (Result);
}

TEST (CatSPrint, FormattedTextIsLimitedTo16383Characters)
{
  std::u16string  Text (16383, u'x');
  CHAR16          *Result;

  Result = CatSPrint (NULL, u"%ls", Text.c_str ());
  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (std::u16string (Result), Text);
  ReleasePool (Result);

  // The limit is on the formatted text; the given string comes on top.
  Result = CatSPrint (u"ab", u"%ls", Text.c_str ());
  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (std::u16string (Result), u"ab" + Text);
  ReleasePool (Result);

  Text += u'x';
  EXPECT_EQ (CatSPrint (NULL, u"%ls", Text.c_str ()), nullptr);
  EXPECT_EQ (CatSPrint (u"ab", u"%ls", Text.c_str ()), nullptr);
  EXPECT_EQ (CatSPrintV (u"ab", NULL, VA_LIST_NONE), nullptr);
}

}  // namespace
