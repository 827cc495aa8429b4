#include <common/OutputUtility.h>

#include <shim/DebugLogInternal.h>

#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The logger writes each message as "NVM_DBG_LOGGER <message>\n"; the
// messages joined back together.
std::string
LoggedText (
  const std::string  &Written
  )
{
  const std::string  Head = "NVM_DBG_LOGGER ";
  std::string        Joined;
  size_t             Start = 0;

  EXPECT_EQ (Written.compare (0, Head.size (), Head), 0) << Written;
  while (Start < Written.size ()) {
    Start += Head.size ();
    size_t  Next = Written.find (Head, Start);
    if (Next == std::string::npos) {
      Next = Written.size ();
    }

    EXPECT_EQ (Written[Next - 1], '\n');
    Joined += Written.substr (Start, Next - 1 - Start);
    Start = Next;
  }

  return Joined;
}

TEST (HexDebugPrint, RowsOfSixteenBytesWithTheirCharacters)
{
  OutputCapture  Capture;
  UINT8          Bytes[20];

  for (UINT8 Index = 0; Index < 16; Index++) {
    Bytes[Index] = static_cast<UINT8>("0123456789ABCDEF"[Index]);
  }

  Bytes[5]  = 0x00;
  Bytes[10] = ' ';
  Bytes[16] = 0xFF;
  Bytes[17] = 'a';
  Bytes[18] = 'z';
  Bytes[19] = 0x7F;

  DebugLogSetState (TRUE, 1, 3);
  HexDebugPrint (Bytes, sizeof (Bytes));

  char  Address[40];
  std::snprintf (Address, sizeof (Address), "%016llX", static_cast<unsigned long long>(reinterpret_cast<UINTN>(Bytes)));
  EXPECT_EQ (LoggedText (Capture.Text ()),
             "Hexdump starting at: 0x" + std::string (Address) +
             "\n000: 3031323334003637 3839204243444546 01234.67 89.BCDEF\n016: ff617a7f");
}

TEST (HexDebugPrint, NullBufferAndNoDebugLevel)
{
  OutputCapture  Capture;

  DebugLogSetState (TRUE, 1, 3);
  HexDebugPrint (nullptr, 4);
  EXPECT_NE (Capture.Text ().find ("pBuffer is NULL"), std::string::npos);

  Capture.Clear ();
  DebugLogSetState (TRUE, 1, 2);
  const UINT8  Byte = 1;
  HexDebugPrint (&Byte, 1);
  EXPECT_EQ (Capture.Text (), "");
}

TEST (PrintChunked, LongTextsArriveWholeAndAsTheyStand)
{
  OutputCapture   Capture;
  std::u16string  Text;

  for (size_t Index = 0; Index < 700; Index++) {
    Text.push_back (static_cast<CHAR16>(u'a' + Index % 26));
  }

  Text[319] = u'%';
  Text[320] = u'd';
  PrintChunked (Text.c_str ());

  std::string  Expected (Text.begin (), Text.end ());
  EXPECT_EQ (Capture.Text (), Expected);

  Capture.Clear ();
  PrintChunked (nullptr);
  PrintChunked (u"");
  EXPECT_EQ (Capture.Text (), "");
}

} // namespace
