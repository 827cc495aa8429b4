// The bounded ASCII string helpers and the decimal reader of version texts.

#include <os/Os.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the copy, append, compare and decimal-reading helpers over tables of inputs, checking the
// returned pointer or number as well as the text left in the buffer. Sizes count the terminator,
// so a size of 4 leaves room for three characters. The table loops name their case with
// SCOPED_TRACE and set up afresh whatever the call writes to, so one case cannot hide a failure in
// the next. The last test chains calls instead, feeding the rest pointer and consumed count of one
// into the next.
TEST (OsStrCopy, CopiesWhatFitsAndPointsAtTheTerminator) {
  struct Case {
    const char *Source;
    UINT64      Size;
    const char *Expected;
  };
  const Case Cases[] = {
    { "abcdef", 4, "abc" },
    { "abcdef", 7, "abcdef" },
    { "abcdef", 100, "abcdef" },
    { "abcdef", 1, "" },
    { "", 4, "" },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (std::string (Each.Source) + " in " + std::to_string (Each.Size));
    char Buffer[16];
    // The fill makes stray writes visible: "abcdef" with size 4 must leave a, b, c, the terminator
    // and then an x.
    std::memset (Buffer, 'x', sizeof (Buffer));
    CHAR8 *pEnd = OsStrCopy (Buffer, Each.Source, Each.Size);
    EXPECT_STREQ (Buffer, Each.Expected);
    EXPECT_EQ (pEnd, Buffer + std::strlen (Each.Expected));
    // A copy that pads the remainder with zeros, as strncpy does, would fail here, and with size
    // 100 it would run past the 16 bytes.
    EXPECT_EQ (Buffer[std::strlen (Each.Expected) + 1], 'x');
  }
}

// The destination comes back as it is, and not even a terminator is written: the first 'q'
// survives.
TEST (OsStrCopy, ChangesNothingForNullOrSizeZero) {
  char Buffer[4] = { 'q', 'q', 'q', 'q' };
  EXPECT_EQ (OsStrCopy (Buffer, "ab", 0), Buffer);
  EXPECT_EQ (OsStrCopy (Buffer, nullptr, 4), Buffer);
  EXPECT_EQ (Buffer[0], 'q');
  EXPECT_EQ (OsStrCopy (nullptr, "ab", 4), nullptr);
}

TEST (OsStrAppend, AppendsWhatFits) {
  struct Case {
    const char *Start;
    const char *Source;
    UINT64      Size;
    const char *Expected;
  };
  const Case Cases[] = {
    { "ab", "cd", 8, "abcd" },
    { "ab", "cdefgh", 5, "abcd" },
    { "abcd", "e", 5, "abcd" },  // full: unchanged
    { "", "xyz", 3, "xy" },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (std::string (Each.Start) + " + " + Each.Source);
    char Buffer[16] = {};
    std::strcpy (Buffer, Each.Start);
    // The append returns the start of the buffer, where the copy returns its end. Size is that of
    // the whole buffer, not the space left: "ab" plus "cdefgh" with size 5 takes two more
    // characters and the terminator.
    EXPECT_EQ (OsStrAppend (Buffer, Each.Size, Each.Source), Buffer);
    EXPECT_STREQ (Buffer, Each.Expected);
  }
}

// None of the four bytes within the size is a terminator, so there is no place to append at.
TEST (OsStrAppend, BufferWithoutTerminatorCountsAsFull) {
  char Buffer[5] = { 'a', 'b', 'c', 'd', 'e' };
  OsStrAppend (Buffer, 4, "z");
  EXPECT_EQ (std::string (Buffer, 5), "abcde");
  EXPECT_EQ (OsStrAppend (nullptr, 4, "z"), nullptr);
}

// The result is the position of the first difference counted from 1, 0 when the first N characters
// match, and -1 for null or an N of zero. "Hello" and "Help" give 4.
TEST (OsStrNCaseCompare, ReportsTheFirstDifference) {
  struct Case {
    const char *A;
    const char *B;
    UINT64      N;
    INT32       Expected;
  };
  const Case Cases[] = {
    { "Hello", "hELLO", 6, 0 },
    { "Hello", "Help", 5, 4 },
    { "on", "one", 3, 3 },       // the terminator differs: not the same word
    { "one", "on", 3, 3 },
    { "same", "same", 50, 0 },   // stops at the common terminator
    { "abc", "abd", 2, 0 },
    { "abc", "abc", 0, -1 },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (std::string (Each.A) + " / " + Each.B);
    EXPECT_EQ (OsStrNCaseCompare (Each.A, Each.B, Each.N), Each.Expected);
  }
  EXPECT_EQ (OsStrNCaseCompare (nullptr, "a", 2), -1);
  EXPECT_EQ (OsStrNCaseCompare ("a", nullptr, 2), -1);
}

TEST (OsParseDecimalU16, ReadsOneNumber) {
  struct Case {
    const char *Text;
    UINT64      Length;  // 0: the text's length
    UINT16      Value;
    UINT64      Consumed;
    // NULL means the length is used up. The empty text with length 1 stops at its terminator with
    // a byte left, so it still yields a pointer.
    int         RestAt;  // -1: NULL
  };
  const Case Cases[] = {
    { "10.0.17763", 0, 10, 2, 2 },
    { "70000", 0, 7000, 4, 4 },
    { "65535", 0, 65535, 5, -1 },
    { "65536", 0, 6553, 4, 4 },
    { "v1.2", 0, 1, 2, 2 },
    { "...", 0, 0, 3, -1 },
    { "12345", 3, 123, 3, -1 },
    { "", 1, 0, 0, 0 },          // stops at the terminator
    { "0042x", 0, 42, 4, 4 },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Text);
    const CHAR8 *pRest  = nullptr;
    // No case expects 99, so a reader that leaves the value alone when it finds no digit fails on
    // "...", which must give 0.
    UINT16       Value  = 99;
    UINT64       Length = Each.Length != 0 ? Each.Length : std::strlen (Each.Text);
    EXPECT_EQ (OsParseDecimalU16 (Each.Text, Length, &pRest, &Value), Each.Consumed);
    EXPECT_EQ (Value, Each.Value);
    if (Each.RestAt < 0) {
      EXPECT_EQ (pRest, nullptr);
    } else {
      EXPECT_EQ (pRest, Each.Text + Each.RestAt);
    }
  }
}

TEST (OsParseDecimalU16, ReadsAVersionNumberByNumber) {
  const char  *pText  = "10.0.17763.1";
  const CHAR8 *pRest  = pText;
  UINT64       Length = std::strlen (pText);
  UINT16       Value  = 0;
  const UINT16 Expected[] = { 10, 0, 17763, 1 };

  for (UINT16 Number : Expected) {
    ASSERT_NE (pRest, nullptr);
    // The dot left by one call is skipped and counted by the next: 2, 2, 6 and 2 characters bring
    // the length from 12 to 0.
    Length -= OsParseDecimalU16 (pRest, Length, &pRest, &Value);
    EXPECT_EQ (Value, Number);
  }
  EXPECT_EQ (pRest, nullptr);
  EXPECT_EQ (Length, 0u);
}

}  // namespace
