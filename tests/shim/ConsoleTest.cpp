/*
 * Checks the console functions by running each against an OutputCapture and comparing the returned
 * status, the captured text and the input left unread. A test creates its capture first, feeds it
 * input if a prompt is to read any, and only then makes the call. The unread rest matters as much
 * as the answer, because consecutive prompts share one input stream. Under Linux, two further
 * tests point gShellParameters->StdIn at a pipe and at a pseudo-terminal, to cover a real end of
 * input and the echo setting.
 */
#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/ShellParameters.h>

#include "OutputCapture.h"
#include "support/TestEnvironment.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <os/Os.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#if defined(__linux__)
#include <fcntl.h>
#include <thread>
#include <termios.h>
#include <unistd.h>
#endif

using testsupport::Narrow;

TEST (Console, PrintToOutputFollowsTheCurrentStream)
{
  OutputCapture  Capture;

  EXPECT_EQ (PrintToOutput (u"%d items in %s\n", 3, u"list"), EFI_SUCCESS);
  // This text must be missing from the capture: PrintToStdout does not go where PrintToOutput
  // goes.
  EXPECT_EQ (PrintToStdout (u"to the console\n"), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "3 items in list\n");
}

TEST (Console, TextLeavesByteTransparently)
{
  OutputCapture  Capture;
  // 0xC3 and 0xA9 are the two UTF-8 bytes of one letter, each widened to its own CHAR16. They have
  // to leave as the same two bytes, and so does 0xFF, which is never valid in UTF-8.
  const CHAR16   Widened[] = { u'c', u'a', u'f', 0xC3, 0xA9, u' ', 0xFF, 0 };

  PrintToOutput (u"%ls|", Widened);
  // Units above 0xFF are encoded as UTF-8 instead: U+20AC becomes three bytes, and U+1F600, a
  // surrogate pair in CHAR16, becomes one sequence of four.
  PrintToOutput (u"\u20AC|\U0001F600");
  EXPECT_EQ (Capture.Text (), "caf\xC3\xA9 \xFF|\xE2\x82\xAC|\xF0\x9F\x98\x80");
}

TEST (Console, LongTextIsWrittenWhole)
{
  OutputCapture      Capture;
  // 70,000 characters are more than a 16-bit length can count, so a cut or wrapped length would
  // show.
  const std::string  Long (70000, 'z');

  PrintToOutput (u"<%s>", Long.c_str ());
  EXPECT_EQ (Capture.Text (), "<" + Long + ">");
}

TEST (Console, PromptYesNoReadsOneShortAnswer)
{
  // Only a lone lower-case y or n counts, ended by a line end or by the end of input. An overlong
  // answer is not drained: its tail stays in the stream, as the last case shows.
  struct {
    const char  *Input;
    EFI_STATUS  Status;
    BOOLEAN     Answer;
    const char  *Rest;
  } const Cases[] = {
    { "y\n", EFI_SUCCESS, TRUE, "" },
    { "n\n", EFI_SUCCESS, FALSE, "" },
    { "y", EFI_SUCCESS, TRUE, "" },
    { "y\nn\n", EFI_SUCCESS, TRUE, "n\n" },
    { "Y\n", EFI_INVALID_PARAMETER, FALSE, "" },
    { "yes\n", EFI_INVALID_PARAMETER, FALSE, "" },
    { "\n", EFI_INVALID_PARAMETER, FALSE, "" },
    { " y\n", EFI_INVALID_PARAMETER, FALSE, "" },
    { "", EFI_INVALID_PARAMETER, FALSE, "" },
    { "nnnnnnnnnnnnnn\n", EFI_INVALID_PARAMETER, FALSE, "nnnn\n" },
  };

  for (const auto &Case : Cases) {
    OutputCapture  Capture;
    // 7 is neither TRUE nor FALSE, so the check after a failure proves that the prompt left the
    // variable alone.
    BOOLEAN        Answer = 7;

    Capture.FeedInput (Case.Input);
    EXPECT_EQ (PromptYesNo (&Answer), Case.Status) << Case.Input;
    if (Case.Status == EFI_SUCCESS) {
      EXPECT_EQ (Answer, Case.Answer) << Case.Input;
    } else {
      EXPECT_EQ (Answer, 7) << Case.Input;
    }

    EXPECT_EQ (Capture.RestOfInput (), Case.Rest) << Case.Input;
  }

  EXPECT_EQ (PromptYesNo (nullptr), EFI_INVALID_PARAMETER);
}

TEST (Console, PromptHiddenLineReturnsTheLineWithoutEcho)
{
  // The longest accepted line has 1,022 characters; with 1,023 the call fails even if the input
  // ends there. A line that is too long is still consumed up to its end, so the next read starts
  // at "after". A carriage return ends the line by itself and leaves the line feed behind it
  // unread.
  struct {
    std::string  Input;
    EFI_STATUS   Status;
    std::string  Line;
    std::string  Rest;
  } const Cases[] = {
    { "secret\n", EFI_SUCCESS, "secret", "" },
    { "pass word\r\nnext", EFI_SUCCESS, "pass word", "\nnext" },
    { "\n", EFI_SUCCESS, "", "" },
    { std::string (1022, 'k') + "\n", EFI_SUCCESS, std::string (1022, 'k'), "" },
    { std::string (1023, 'k') + "\nafter", EFI_BUFFER_TOO_SMALL, "", "after" },
    { std::string (3000, 'k') + "\nafter", EFI_BUFFER_TOO_SMALL, "", "after" },
    { std::string (1023, 'k'), EFI_BUFFER_TOO_SMALL, "", "" },
    // The input ends before the end key: no spinning, no line.
    { "", EFI_INVALID_PARAMETER, "", "" },
    { "partial", EFI_INVALID_PARAMETER, "", "" },
  };

  for (const auto &Case : Cases) {
    OutputCapture  Capture;
    // A non-null start value that is never dereferenced: the null check below passes only if the
    // failing call itself clears the pointer.
    CHAR16         *Line = reinterpret_cast<CHAR16 *>(&Capture);

    Capture.FeedInput (Case.Input);
    EXPECT_EQ (PromptHiddenLine (u"Passphrase: ", nullptr, nullptr, &Line), Case.Status) << Case.Input.size ();
    if (Case.Status == EFI_SUCCESS) {
      // An empty line is a success too and yields an allocated empty string, not null. The caller
      // owns the buffer and frees it with ReleasePool.
      ASSERT_NE (Line, nullptr);
      EXPECT_EQ (Narrow (Line), Case.Line);
      ReleasePool (Line);
    } else {
      EXPECT_EQ (Line, nullptr);
    }

    // The line end comes from the prompt function, on failure as well, and none of the typed text
    // appears.
    EXPECT_EQ (Capture.Text (), "Passphrase: \n");
    EXPECT_EQ (Capture.RestOfInput (), Case.Rest);
  }
}

TEST (Console, PromptHiddenLineWithoutPromptStillEndsTheLine)
{
  OutputCapture  Capture;
  CHAR16         *Line = nullptr;

  Capture.FeedInput ("secret\n");
  // Both bad calls are refused before anything is read, so "secret" stays in the input. Each still
  // writes one line end, and the prompt "x" is not printed.
  EXPECT_EQ (PromptHiddenLine (nullptr, nullptr, nullptr, &Line), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Line, nullptr);
  EXPECT_EQ (PromptHiddenLine (u"x", nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Capture.Text (), "\n\n");
  EXPECT_EQ (Capture.RestOfInput (), "secret\n");
}

// The simulated platform keeps its state where the test says.
static void
UseTemporarySimulatorState ()
{
  const std::string  Dir = (std::filesystem::temp_directory_path () / "shim-console-sim").string ();

  testsupport::SetEnvironment ("DIMCFG_SIM_DIR", Dir);
}

TEST (Console, DriverVersionComesFromTheSystemOrIsZeros)
{
  UseTemporarySimulatorState ();

  CHAR8        Version[100] = {};
  std::string  Expected = "0.0.0.0";
  // The test passes with or without a driver version to report: if the query fails, the zeros set
  // above remain the expectation.
  if (OsGetDriverVersion (Version, sizeof (Version)) == 0) {
    Expected = Version;
  }

  CHAR16  Text[DRIVER_VERSION_TEXT_SIZE];
  GetDriverVersionString (Text, ARRAY_SIZE (Text));
  EXPECT_EQ (Narrow (Text), Expected);

  // A buffer too small for the text is left empty, and the failure shown.
  OutputCapture  Capture;
  CHAR16         Small[2] = { u'x', u'x' };
  GetDriverVersionString (Small, ARRAY_SIZE (Small));
  EXPECT_EQ (Small[0], u'\0');
  // rfind with position 0 tests for a prefix only; the code printed after it is not compared.
  EXPECT_EQ (Capture.Text ().rfind ("Failed to convert Ascii string to Unicode string. Return code = ", 0), 0u);
}

#if defined(__linux__)
// Writing end pipe closed at once: the prompt sees the end of input.
TEST (Console, PromptsEndAtTheEndOfAPipe)
{
  int  Ends[2];
  ASSERT_EQ (pipe (Ends), 0);
  ASSERT_EQ (write (Ends[1], "y", 1), 1);
  // With the writing end still open, a read past the "y" would wait instead of reporting the end
  // of input.
  close (Ends[1]);

  OutputCapture  Capture;
  FILE           *In = fdopen (Ends[0], "r");
  ASSERT_NE (In, nullptr);
  gShellParameters->StdIn = In;

  BOOLEAN  Answer = FALSE;
  EXPECT_EQ (PromptYesNo (&Answer), EFI_SUCCESS);
  EXPECT_TRUE (Answer);
  // The first prompt took the only byte, so this one meets the end of input at once.
  EXPECT_EQ (PromptYesNo (&Answer), EFI_INVALID_PARAMETER);

  CHAR16  *Line = nullptr;
  EXPECT_EQ (PromptHiddenLine (u"P: ", nullptr, nullptr, &Line), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Line, nullptr);
  fclose (In);
}

// On a terminal, echo is off while the line is read and back on afterwards,
// on the way out through the end of input as well.
TEST (Console, PromptHiddenLineRestoresTheTerminal)
{
  int  Master = posix_openpt (O_RDWR | O_NOCTTY);
  ASSERT_GE (Master, 0);
  ASSERT_EQ (grantpt (Master), 0);
  ASSERT_EQ (unlockpt (Master), 0);
  int  Slave = open (ptsname (Master), O_RDWR | O_NOCTTY);
  ASSERT_GE (Slave, 0);

  struct termios  Mode;
  ASSERT_EQ (tcgetattr (Slave, &Mode), 0);
  // Echo is forced on first. Otherwise a terminal that started without it would satisfy the wait
  // loop below before the prompt had done anything.
  Mode.c_lflag |= ECHO | ICANON;
  ASSERT_EQ (tcsetattr (Slave, TCSANOW, &Mode), 0);

  OutputCapture  Capture;
  FILE           *In = fdopen (Slave, "r");
  ASSERT_NE (In, nullptr);
  gShellParameters->StdIn = In;

  // Typed once echo is off: nothing comes back on the master side.
  CHAR16      *Line = nullptr;
  EFI_STATUS  Status = EFI_NOT_STARTED;
  // The prompt blocks until a line arrives, so it runs in its own thread. Status and Line are
  // shared by reference and may be read only after the join.
  std::thread Reader ([&] { Status = PromptHiddenLine (u"P: ", nullptr, nullptr, &Line); });
  // Waits up to about one second, 500 rounds of 2 ms. The terminal echoes input as it arrives, so
  // writing before echo is off would put the text back on the master side.
  for (int Wait = 0; Wait < 500; Wait++) {
    struct termios  Now;
    ASSERT_EQ (tcgetattr (Slave, &Now), 0);
    if ((Now.c_lflag & ECHO) == 0) {
      break;
    }

    usleep (2000);
  }

  ASSERT_EQ (write (Master, "hidden\n", 7), 7);
  Reader.join ();
  EXPECT_EQ (Status, EFI_SUCCESS);
  EXPECT_EQ (Narrow (Line), "hidden");
  ReleasePool (Line);
  ASSERT_EQ (tcgetattr (Slave, &Mode), 0);
  EXPECT_NE (Mode.c_lflag & ECHO, 0u);

  const int  Flags = fcntl (Master, F_GETFL);
  // With nothing echoed, a blocking read would hang here; a non-blocking one returns -1.
  ASSERT_EQ (fcntl (Master, F_SETFL, Flags | O_NONBLOCK), 0);
  char  Echoed[64];
  EXPECT_LE (read (Master, Echoed, sizeof (Echoed)), 0);

  // The end-of-file key at the start of a line ends the input.
  const char  EndOfFile = static_cast<char>(Mode.c_cc[VEOF]);
  ASSERT_EQ (write (Master, &EndOfFile, 1), 1);
  EXPECT_EQ (PromptHiddenLine (u"P: ", nullptr, nullptr, &Line), EFI_INVALID_PARAMETER);
  ASSERT_EQ (tcgetattr (Slave, &Mode), 0);
  EXPECT_NE (Mode.c_lflag & ECHO, 0u);

  // This closes Slave as well, since the stream took over the descriptor.
  fclose (In);
  close (Master);
}
#endif
