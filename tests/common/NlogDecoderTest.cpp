/*
 * Tests the path from a dictionary text and a binary log to a readable log file. The string
 * helpers are tested first, since dictionary lines are split into fields and format strings are
 * expanded with arguments. The fixtures then install the boot service and file system shims, write
 * a dictionary into a scratch directory and load it as a linked list that the test must free.
 * Decoding looks up each version 2 record in that list, while version 1 records carry their own
 * description. Results are compared as exact text, both the messages collected by the printer
 * context and the content of the output file.
 */
#include <common/NlogDecoder.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "PrinterTestSupport.h"
#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using printertest::Context;
using printertest::FinalPass;

// Takes ownership of a pool string: the text is copied first and the original is then released, so
// pText must not be used afterwards. Null becomes "<null>", because building a std::string from a
// null pointer is undefined.
std::string
Take (
  CHAR8  *pText
  )
{
  std::string  Result = pText != nullptr ? std::string (pText) : std::string ("<null>");

  ReleasePool (pText);
  return Result;
}

// Unlike Take, this releases nothing. It is for strings that still belong to a field array or a
// dictionary entry.
std::string
Field (
  const CHAR8  *pText
  )
{
  return pText != nullptr ? std::string (pText) : std::string ("<null>");
}

//
// The helpers.
//

TEST (NlogStrings, UintToStrCutsAndPadsToItsWidth)
{
  // Width 0 means the natural length. Any other width keeps the lowest digits, so 0x1234 at width
  // 2 is "34", or pads with zeros on the left. The value 0 is the exception: at width 4 it stays a
  // single "0".
  const struct {
    UINT32       Value;
    BOOLEAN      Hex;
    UINT64       Width;
    BOOLEAN      Capitals;
    const char  *pExpected;
  } Cases[] = {
    { 0x1234, TRUE, 2, TRUE, "34" },
    { 0x1234, TRUE, 6, TRUE, "001234" },
    { 0, TRUE, 4, TRUE, "0" },
    { 0xBEEF, TRUE, 0, FALSE, "beef" },
    { 0xBEEF, TRUE, 0, TRUE, "BEEF" },
    { 4294967295u, FALSE, 0, FALSE, "4294967295" },
    { 5, FALSE, 12, FALSE, "000000000005" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.pExpected);
    EXPECT_EQ (Take (uint_to_str (C.Value, C.Hex, C.Width, C.Capitals)), C.pExpected);
  }
}

TEST (NlogStrings, SplitPadJoinAndTheUncheckedDecimalRule)
{
  UINT64  Count = 99;
  CHAR8   **ppFields;

  // The limit 0 means any number of fields. An empty field is stored as a null pointer and not as
  // an empty string, so users of the array must check for null.
  ppFields = str_split_n ("a,,b", ',', 0, &Count);
  ASSERT_EQ (Count, 3u);
  EXPECT_EQ (Field (ppFields[0]), "a");
  EXPECT_EQ (ppFields[1], nullptr);
  EXPECT_EQ (Field (ppFields[2]), "b");
  // Joined with Release, the fields and the array go.
  EXPECT_EQ (Take (str_join (ppFields, Count, TRUE, &Count)), "ab");
  // Count went in as the number of fields and came back as the length of the joined text: "a" and
  // "b" make 2, and the null field adds nothing.
  EXPECT_EQ (Count, 2u);

  // With a limit of 5 the last field takes the rest of the text, commas included. This is what
  // lets a format string in a dictionary contain commas.
  ppFields = str_split_n ("1,2,L,F,a, b, c", ',', 5, &Count);
  ASSERT_EQ (Count, 5u);
  EXPECT_EQ (Field (ppFields[4]), "a, b, c");
  // Joining with Release is used here only to free the array and its fields; the joined string it
  // returns has to be released as well.
  ReleasePool (str_join (ppFields, Count, TRUE, nullptr));

  ppFields = str_split_n ("a,", ',', 0, &Count);
  ASSERT_EQ (Count, 2u);
  EXPECT_EQ (ppFields[1], nullptr);
  ReleasePool (str_join (ppFields, Count, TRUE, nullptr));

  // Empty text still makes one field, a null one. Only null text gives no array and a count of 0.
  ppFields = str_split_n ("", ',', 0, &Count);
  ASSERT_EQ (Count, 1u);
  EXPECT_EQ (ppFields[0], nullptr);
  ReleasePool (str_join (ppFields, Count, TRUE, nullptr));

  EXPECT_EQ (str_split_n (nullptr, ',', 0, &Count), nullptr);
  EXPECT_EQ (Count, 0u);

  // The casts remove const from string literals, so the call must neither write to its input nor
  // release it. Text longer than the width is returned whole.
  EXPECT_EQ (Take (str_pad_left (const_cast<CHAR8 *>("ab"), 5, ' ', FALSE)), "   ab");
  EXPECT_EQ (Take (str_pad_left (const_cast<CHAR8 *>("abcdef"), 3, ' ', FALSE)), "abcdef");
  EXPECT_EQ (Take (str_pad_left (nullptr, 2, '-', FALSE)), "--");

  EXPECT_EQ (str_to_uint ("123"), 123u);
  // Characters are not checked: 'a' - '0' is 49, so "12a" becomes 120 + 49 = 169.
  EXPECT_EQ (str_to_uint ("12a"), 12u * 10 + ('a' - '0'));
  EXPECT_EQ (str_to_uint (nullptr), 0u);
  EXPECT_EQ (str_length (nullptr), 0u);
  EXPECT_EQ (str_dup (nullptr), nullptr);

  const UINT8  Bytes[] = { 0x78, 0x56, 0x34, 0x12 };
  EXPECT_EQ (read_u32 (Bytes), 0x12345678u);
  EXPECT_EQ (read_u32 (nullptr), 0u);
}

TEST (NlogStrings, FormatExpandsDigitWidthsAndCopiesWhatItCannotExpand)
{
  // A zero is padded here, "%4x" giving "0000", although uint_to_str alone returns "0" for it. A
  // width of nine digits is cut down to NLOG_MAX_FIELD_WIDTH, while one of ten digits is dropped
  // altogether and leaves a plain "5".
  const struct {
    const char           *pFormat;
    std::vector<UINT32>  Args;
    std::string          Expected;
  } Cases[] = {
    { "Value %d at %08X", { 5, 0xBEEF }, "Value 5 at 0000BEEF" },
    { "%4x", { 0 }, "0000" },
    { "%2X", { 0x1234 }, "34" },
    { "%u%x%X", { 1, 0xAB, 0xAB }, "1abAB" },
    // No argument left: the conversion stands as it is.
    { "a %d b %08X c", { 7 }, "a 7 b %08X c" },
    { "%d", {}, "%d" },
    // Only digits make a width, and only up to the bound.
    { "%lu and %lx", { 10, 255 }, "10 and ff" },
    { "[%999999999d]", { 5 }, "[" + std::string (NLOG_MAX_FIELD_WIDTH - 1, '0') + "5]" },
    { "[%1234567890d]", { 5 }, "[5]" },
    { "[%-3d]", { 5 }, "[5]" },
    { "100%", { 1 }, "100%" },
    { "no conversions", { 1 }, "no conversions" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.pFormat);
    // data() of an empty vector may or may not be null, so null is passed explicitly to test the
    // case without arguments the same way everywhere.
    EXPECT_EQ (Take (format_nlog_args (C.pFormat, C.Args.empty () ? nullptr : C.Args.data (), C.Args.size ())),
               C.Expected);
  }

  EXPECT_EQ (format_nlog_args (nullptr, nullptr, 0), nullptr);
}

//
// The dictionary.
//

class NlogTest : public ::testing::Test {
protected:
  // The shims must be in place before a dictionary is loaded or a log decoded, so a derived
  // fixture has to call this before its own setup.
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  // Loads a dictionary text; the messages reported land in *pMessages.
  NLOG_DICT_ENTRY *Load (const std::string &Text, std::string *pMessages, UINT64 *pCount = nullptr)
  {
    Context          Ctx;
    UINT32           Version = 0;
    UINT64           Count   = 0;
    NLOG_DICT_ENTRY  *pHead;

    ScratchDirectory::Write ("dict.txt", Text);
    // The messages can be collected only after the load has put them into the context. The
    // returned list belongs to the caller, who passes it to free_nlog_dict.
    pHead      = load_nlog_dict (Ctx.get (), u"dict.txt", &Version, &Count);
    *pMessages = FinalPass (Ctx.get ());
    mVersion   = Version;
    if (pCount != nullptr) {
      *pCount = Count;
    }

    return pHead;
  }

  // As a member it is created before SetUp and destroyed after TearDown, so it outlasts all file
  // access of a test.
  ScratchDirectory  mScratch;
  UINT32            mVersion = 0;
};

TEST_F (NlogTest, ADictionaryLoadsEveryLineInOrder)
{
  std::string  Messages;
  UINT64       Count;

  // The empty line after entry 200 ends the list without an error. The two commas in a row leave
  // pFile null, and the comma in "Boot, done" survives because the format is the fifth and last
  // field.
  NLOG_DICT_ENTRY  *pHead = Load ("version=2\n100,2,ERR,main.c,Value %d at %08X\n200,0,INFO,,Boot, done\n\n \t\r\n",
                                  &Messages, &Count);
  EXPECT_EQ (Messages, "");
  EXPECT_EQ (mVersion, 2u);
  ASSERT_EQ (Count, 2u);
  ASSERT_NE (pHead, nullptr);
  EXPECT_EQ (pHead->Hash, 100u);
  EXPECT_EQ (pHead->ArgCount, 2u);
  EXPECT_EQ (Field (pHead->pLevel), "ERR");
  EXPECT_EQ (Field (pHead->pFile), "main.c");
  EXPECT_EQ (Field (pHead->pFormat), "Value %d at %08X");
  ASSERT_NE (pHead->pNext, nullptr);
  EXPECT_EQ (pHead->pNext->pPrev, pHead);
  EXPECT_EQ (pHead->pNext->Hash, 200u);
  EXPECT_EQ (pHead->pNext->pFile, nullptr);
  EXPECT_EQ (Field (pHead->pNext->pFormat), "Boot, done");
  EXPECT_EQ (pHead->pNext->pNext, nullptr);
  free_nlog_dict (pHead);
}

TEST_F (NlogTest, DamagedDictionariesGiveTheirErrorAndKeepWhatCameBefore)
{
  const struct {
    const char   *pName;
    std::string  Text;
    UINT64       Entries;
    const char   *pMessages;
  } Cases[] = {
    { "four fields", "version=2\n1,0,a,b,c\n2,0,a,b\n3,0,a,b,c\n", 1,
      "Error in dict on line 2 - Found 4 elements, expected 5.\n" },
    { "one field", "version=2\nnothing here\n", 0, "Error in dict on line 1 - Found 1 elements, expected 5.\n" },
    { "an empty line ends the list", "version=2\n1,0,a,b,c\n\n2,0,a,b,c\n", 1, "" },
#ifdef _WIN32
    // The dictionary is read in text mode, which on Windows makes CR LF a line end.
    { "a carriage return before the newline is part of the line end", "version=2\n1,0,a,b,c\n\r\n2,0,a,b,c\n", 1,
      "" },
    { "a carriage return elsewhere is part of its line", "version=2\n1,0,a,b,c\n\r \n2,0,a,b,c\n", 1,
      "Error in dict on line 2 - Found 1 elements, expected 5.\n" },
#else
    { "a carriage return is part of its line", "version=2\n1,0,a,b,c\n\r\n2,0,a,b,c\n", 1,
      "Error in dict on line 2 - Found 1 elements, expected 5.\n" },
#endif
    { "a NUL byte ends the text", std::string ("version=2\n1,0,a,b,c\n\0\n2,0,a,b,c\n", 32), 1, "" },
    { "version 3", "version=3\n1,0,a,b,c\n", 0, "Only version 2 dictionaries supported.\n" },
    { "no version value", "version=\n1,0,a,b,c\n", 0, "Only version 2 dictionaries supported.\n" },
    { "no key and value", "version 2\n1,0,a,b,c\n", 0, "Error in dict on line 1 - Found 1 elements, expected 2\n" },
    { "empty first line", "\n1,0,a,b,c\n", 0, "Error in dict on line 1 - Found 0 elements, expected 2\n" },
    { "version line only", "version=2\n\n\n", 0, "Dictionary passed does not contain enough content.\n" },
    { "blanks only", " \n\t\n", 0, "Dictionary passed does not contain enough content.\n" },
    { "empty", "", 0, "Failed to open or read the file: dict.txt 0\n" },
    { "over 1 MiB", "version=2\n" + std::string (SIZE_1MB, 'x'), 0, "Failed to open or read the file: dict.txt 5\n" },
    // Fields are not checked: the numbers are what the rule makes of them.
    { "letters for numbers", "version=2\nxyz,abc,L,F,%d\n", 1, "" },
  };

  for (const auto &C : Cases) {
    std::string  Messages;
    UINT64       Count = 99;

    SCOPED_TRACE (C.pName);
    NLOG_DICT_ENTRY  *pHead = Load (C.Text, &Messages, &Count);
    EXPECT_EQ (Messages, C.pMessages);
    EXPECT_EQ (Count, C.Entries);
    EXPECT_EQ (pHead == nullptr, C.Entries == 0);
    // Cases without entries pass null here, so free_nlog_dict has to accept it.
    free_nlog_dict (pHead);
  }
}

TEST_F (NlogTest, AMissingDictionaryIsReportedAndNotCreated)
{
  Context  Ctx;
  UINT32   Version;
  UINT64   Count;

  EXPECT_EQ (load_nlog_dict (Ctx.get (), u"missing.txt", &Version, &Count), nullptr);
  EXPECT_EQ (FinalPass (Ctx.get ()), "Failed to open or read the file: missing.txt 14\n");
  // Opening for reading must not leave an empty file behind.
  EXPECT_FALSE (std::filesystem::exists ("missing.txt"));
  EXPECT_EQ (load_nlog_dict (Ctx.get (), nullptr, &Version, &Count), nullptr);
}

//
// Decoding.
//

constexpr UINT32  kV2Mark = 0x02B605A5u;

// Every output file starts with these two lines, even when no record follows.
const char *const  kHeader =
  "TIMESTAMP ::              FILE           ::   LEVEL :: LOG\n"
  "=====================================================================================\n";

// Each entry serves a case: 100 takes two arguments, 200 sets the clock, and 300 has a file name
// wider than its column. The count of entry 400 is 1000 * 2^32, so cutting it to 32 bits would
// give 0 and make a short record look complete.
const char *const  kDictionary =
  "version=2\n"
  "100,2,ERR,main.c,Value %d at %08X\n"
  "200,0,INFO,boot.c,[System Time Set]\n"
  "300,1,DBG,a_source_file_with_a_long_name.c,tick %u\n"
  "400,4294967296000,ERR,huge.c,%d\n";

// Writes each word with its lowest byte first, whatever the byte order of the host, so 0x01002A02
// becomes 02 2A 00 01.
std::string
Bytes (
  const std::vector<UINT32>  &Words
  )
{
  std::string  Result;

  for (UINT32 Word : Words) {
    for (int Shift = 0; Shift < 32; Shift += 8) {
      Result.push_back (static_cast<char>((Word >> Shift) & 0xFF));
    }
  }

  return Result;
}

// Builds one expected output line. The columns are right-aligned to 28, 27 and 7 characters, and
// longer text is not cut but pushes the rest of the line to the right.
std::string
Line (
  const std::string  &Time,
  const std::string  &File,
  const std::string  &Level,
  const std::string  &Message
  )
{
  auto  Pad = [](const std::string &Text, size_t Width) {
                return Text.size () >= Width ? Text : std::string (Width - Text.size (), ' ') + Text;
              };

  return Pad (Time, 28) + " :: " + Pad (File, 27) + " :: " + Pad (Level, 7) + " :: " + Message + "\n";
}

class NlogDecodeTest : public NlogTest {
protected:
  void SetUp () override
  {
    std::string  Messages;

    NlogTest::SetUp ();
    mDict = Load (kDictionary, &Messages);
    ASSERT_EQ (Messages, "");
  }

  // Google Test also calls this when SetUp has failed. mDict then may still be null, which
  // free_nlog_dict accepts.
  void TearDown () override { free_nlog_dict (mDict); }

  // Decodes a log into out.txt; the messages and the file (or "<none>").
  std::pair<std::string, std::string> Decode (const std::string &Log, const CHAR16 *pPath = u"out.txt")
  {
    Context  Ctx;

    // One test may decode several logs, and a file left by an earlier call would pass for the
    // output of this one.
    std::filesystem::remove ("out.txt");
    decode_nlog_binary (Ctx.get (), pPath, Log.data (), Log.size (), 2, mDict);
    const std::string  Messages = FinalPass (Ctx.get ());
    return { Messages, std::filesystem::exists ("out.txt") ? ScratchDirectory::Read ("out.txt") : "<none>" };
  }

  NLOG_DICT_ENTRY  *mDict = nullptr;
};

TEST_F (NlogDecodeTest, VersionOneRecordsDescribeThemselves)
{
  const auto  [Messages, File] = Decode (Bytes ({ 0x01002A02, 7, 0x10, 0x20, 0, 0x00000000, 0x03000100, 8 }));

  EXPECT_EQ (Messages, "Decoded 2 records to file out.txt\n");
  EXPECT_EQ (File, kHeader + Line ("7", "-", "-", "V1 Log module: 0x1, line: 42, args: 0x10 0x20 ") +
                   Line ("8", "-", "-", "V1 Log module: 0x3, line: 1, args: "));
}

TEST_F (NlogDecodeTest, VersionTwoRecordsComeFromTheDictionary)
{
  // Hash 4660 is unknown, and so is its length, so only that one word is consumed and 300 is read
  // as the next hash; the miss still counts among the 6 records. Timestamps 1600000000 and
  // 1600000001 print as dates, while 4 stays a plain number even after the [System Time Set]
  // record.
  const auto  [Messages, File] = Decode (Bytes ({ kV2Mark, 100, 5, 5, 0xBEEF, 4660, 300, 6, 9,
                                                  200, 1600000000, 300, 1600000001, 1, 300, 4, 2 }));

  EXPECT_EQ (Messages, "Decoded 6 records to file out.txt\n");
  EXPECT_EQ (File, kHeader + Line ("5", "main.c", "ERR", "Value 5 at 0000BEEF") +
                   "Hash 4660 not found in dictionary\n" +
                   Line ("6", "a_source_file_with_a_long_name.c", "DBG", "tick 9") +
                   Line ("Sun Sep 13 12:26:40 UTC 2020", "boot.c", "INFO", "[System Time Set]") +
                   Line ("Sun Sep 13 12:26:41 UTC 2020", "a_source_file_with_a_long_name.c", "DBG", "tick 1") +
                   Line ("4", "a_source_file_with_a_long_name.c", "DBG", "tick 2"));
}

TEST_F (NlogDecodeTest, EachBlockOfTheLogHasItsOwnForm)
{
  // Blocks are 64 words long and start at words 0, 64, 128 and 192. The last record needs a
  // header, a timestamp and 0xA5 = 165 arguments, which fill words 192 to 358, so 360 words hold
  // it completely.
  std::vector<UINT32>  Words (360, 0);
  std::string          Arguments;

  // Block 0 is of version 1; a record running into block 1 takes its mark
  // word as an argument and carries the form along.
  Words[0]  = 0x00000101;
  Words[1]  = 1;
  Words[2]  = 0x33;
  // This record asks for two arguments but block 0 has room for just one, in word 63. Word 64 is
  // therefore consumed as the second, and the words after it are still read as version 1.
  Words[61] = 0x01000102;
  Words[62] = 2;
  Words[63] = 0x44;
  Words[64] = kV2Mark;
  Words[65] = 0x02000000;
  Words[66] = 3;
  // Block 2 is of version 2.
  Words[128] = kV2Mark;
  Words[129] = 100;
  Words[130] = 4;
  Words[131] = 1;
  Words[132] = 2;
  // The mark of another dictionary version is a version 1 header with 0xA5
  // arguments.
  Words[192] = 0x03B605A5;
  Words[193] = 5;
  for (int Index = 0; Index < 0xA5; Index++) {
    Arguments += "0x0 ";
  }

  // A partial word at the end is not read.
  const auto  [Messages, File] = Decode (Bytes (Words) + std::string ("\x01\x02", 2));

  EXPECT_EQ (Messages, "Decoded 5 records to file out.txt\n");
  EXPECT_EQ (File, kHeader + Line ("1", "-", "-", "V1 Log module: 0x0, line: 1, args: 0x33 ") +
                   Line ("2", "-", "-", "V1 Log module: 0x1, line: 1, args: 0x44 0x2B605A5 ") +
                   Line ("3", "-", "-", "V1 Log module: 0x2, line: 0, args: ") +
                   Line ("4", "main.c", "ERR", "Value 1 at 00000002") +
                   Line ("5", "-", "-", "V1 Log module: 0x3, line: 46597, args: " + Arguments));
}

TEST_F (NlogDecodeTest, ALogThatEndsInsideARecordWritesNoFile)
{
  // In these cases the number in the message is 1 when the timestamp is incomplete and 3 when
  // arguments are missing. The count may come from the dictionary or from the header, where 0xFF
  // asks for 255 arguments and only three words follow. In the last case the complete first record
  // is not written either.
  const struct {
    const char   *pName;
    std::string  Log;
    const char   *pMessages;
  } Cases[] = {
    { "after a header word", Bytes ({ 0x01002A02 }), "Unexpected end of buffer. 1\n" },
    { "after a hash", Bytes ({ kV2Mark, 100 }), "Unexpected end of buffer. 1\n" },
    { "inside the timestamp", Bytes ({ kV2Mark, 100 }) + "\x05\x00", "Unexpected end of buffer. 1\n" },
    { "before the last argument", Bytes ({ kV2Mark, 100, 5, 5 }), "Unexpected end of buffer. 3\n" },
    { "inside the last argument", Bytes ({ kV2Mark, 100, 5, 5 }) + "\xEF\xBE", "Unexpected end of buffer. 3\n" },
    { "an argument count from the dictionary", Bytes ({ kV2Mark, 400, 5, 5, 6 }), "Unexpected end of buffer. 3\n" },
    { "an argument count from the header", Bytes ({ 0x010000FF, 5, 1, 2, 3 }), "Unexpected end of buffer. 3\n" },
    { "after a good record", Bytes ({ kV2Mark, 100, 5, 5, 6, 100, 7, 1 }), "Unexpected end of buffer. 3\n" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.pName);
    const auto  [Messages, File] = Decode (C.Log);
    EXPECT_EQ (Messages, C.pMessages);
    EXPECT_EQ (File, "<none>");
  }
}

TEST_F (NlogDecodeTest, AnEmptyLogWritesTheHeaderAlone)
{
  const auto  [Messages, File] = Decode ("");

  EXPECT_EQ (Messages, "Decoded 0 records to file out.txt\n");
  EXPECT_EQ (File, kHeader);

  // Without a dictionary every version 2 word is a hash not found.
  Context  Ctx;
  // Since no hash is ever found, no timestamp is read: 5 is taken as a second hash, which makes 2
  // records.
  const std::string  Log = Bytes ({ kV2Mark, 100, 5 });
  // This bypasses Decode, so out.txt from the call above still exists. The exact comparison below
  // shows that its content is replaced and not appended to.
  decode_nlog_binary (Ctx.get (), u"out.txt", Log.data (), Log.size (), 2, nullptr);
  EXPECT_EQ (FinalPass (Ctx.get ()), "Decoded 2 records to file out.txt\n");
  EXPECT_EQ (ScratchDirectory::Read ("out.txt"),
             std::string (kHeader) + "Hash 100 not found in dictionary\nHash 5 not found in dictionary\n");
}

TEST_F (NlogDecodeTest, AFileThatCannotBeWrittenIsReported)
{
  // The log holds one complete record, so decoding gets through and only the write can fail,
  // because the directory does not exist.
  const auto  [Messages, File] = Decode (Bytes ({ 0x01002A02, 7, 0x10, 0x20 }), u"no-such-dir/out.txt");

  EXPECT_EQ (Messages, "Failed to write record to file 2\n");
}

} // namespace
