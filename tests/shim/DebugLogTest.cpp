/*
 * Checks which log messages are written, in what form, and where the logger gets its settings. The
 * logger's state is shared by the whole process, so tests set it with DebugLogSetState
 * (configured, output flag, level) before they log and compare the captured text. Tests of the
 * configuration file go through LoadSettings instead, which marks the logger as unconfigured so
 * that the next message reads the file, and they close the configuration at the end. The first
 * test asserts that no configuration is loaded yet.
 */
#include <shim/ConfigFile.h>
#include <shim/DebugLog.h>
#include <shim/DebugLogInternal.h>
#include <shim/ShellParameters.h>

#include "OutputCapture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The order matters: WrittenLevels pairs each mask with the letter at the same index in "EWDV",
// and level N lets the first N of them through.
constexpr UINT32 kMasks[] = { LOG_LEVEL_ERROR, LOG_LEVEL_WARN, LOG_LEVEL_DEBUG, LOG_LEVEL_VERBOSE };

// One message per mask; returns which of them came out, as E, W, D, V.
std::string
WrittenLevels (
  OutputCapture  &Capture
  )
{
  const char   *Names = "EWDV";
  std::string  Written;

  for (size_t Index = 0; Index < 4; Index++) {
    // Emptied before each message, so that text found afterwards can only come from this mask.
    Capture.Clear ();
    DebugLogPrint (kMasks[Index], "message %d\n", static_cast<int>(Index));
    if (!Capture.Text ().empty ()) {
      Written.push_back (Names[Index]);
    }
  }

  return Written;
}

// A configuration file in Dir holding the two logger settings, loaded as
// the process's configuration.
void
LoadSettings (
  const testsupport::TemporaryDirectory  &Dir,
  const std::string                      &Level,
  const std::string                      &Output
  )
{
  const auto     File = Dir.Root () / "dimcfg.ini";
  std::ofstream  Out (File);

  Out << "DBG_LOG_STDOUT_ENABLED = " << Output << "\n" << "DBG_LOG_LEVEL = " << Level << "\n";
  // Closing flushes the settings to disk before ConfFileInit reads them.
  Out.close ();

  // The first load of a process fixes the file name; a test that is not the
  // first names its own file all the same.
  const std::string  Name = File.string ();
  EXPECT_LT (Name.size (), sizeof (gIniFileName));
  // std::string::copy writes no terminator, so the next line adds it, with the index capped to
  // stay inside the array if the name is too long.
  Name.copy (gIniFileName, sizeof (gIniFileName) - 1);
  gIniFileName[std::min (Name.size (), sizeof (gIniFileName) - 1)] = '\0';
  EXPECT_EQ (ConfFileInit (Name.c_str ()), EFI_SUCCESS);

  // The logger reads the settings at its next message.
  DebugLogSetState (FALSE, 0, 0);
}

}  // namespace

TEST (DebugLog, BeforeTheConfigurationOnlyAlwaysMessagesAreWritten)
{
  OutputCapture  Capture;

  ASSERT_EQ (gIniDictionary, nullptr);
  // FALSE marks the logger as unconfigured. With no dictionary to read, the error message below is
  // dropped, while LOG_LEVEL_ALWAYS still gets out.
  DebugLogSetState (FALSE, 0, 0);

  NVDIMM_ERR ("not yet");
  EXPECT_EQ (Capture.Text (), "");

  DebugLogPrint (LOG_LEVEL_ALWAYS, "out of memory %d\n", 7);
  // The message brings one line end of its own and the logger adds another, hence two.
  EXPECT_EQ (Capture.Text (), "NVM_DBG_LOGGER out of memory 7\n\n");

  BOOLEAN  Configured = TRUE;
  // Null pointers are accepted for the values the caller does not want.
  DebugLogGetState (&Configured, NULL, NULL);
  EXPECT_FALSE (Configured);
  EXPECT_EQ (SetDebugLoggingState (TRUE), -1);
  EXPECT_FALSE (IsDebugLoggingEnabled ());
}

TEST (DebugLog, FilterFollowsLevelAndOutputFlag)
{
  // Level 3 lets error, warning and debug messages out, but levels above 4 write nothing at all
  // rather than everything.
  struct {
    UINT8        Level;
    UINT8        Output;
    const char   *Written;
  } const Cases[] = {
    { 0, 1, "" },
    { 1, 1, "E" },
    { 2, 1, "EW" },
    { 3, 1, "EWD" },
    { 4, 1, "EWDV" },
    { 5, 1, "" },
    { 255, 1, "" },
    { 3, 0, "" },
    { 4, 0, "" },
    { 2, 2, "EW" },   // any non-zero output flag lets messages out
  };

  for (const auto &Case : Cases) {
    OutputCapture  Capture;

    DebugLogSetState (TRUE, Case.Output, Case.Level);
    // The unary plus prints the UINT8 values as numbers instead of characters.
    EXPECT_EQ (WrittenLevels (Capture), Case.Written) << "level " << +Case.Level << " output " << +Case.Output;

    // Always-written messages ignore the settings.
    Capture.Clear ();
    DebugLogPrint (LOG_LEVEL_ALWAYS, "always\n");
    EXPECT_EQ (Capture.Text (), "NVM_DBG_LOGGER always\n\n");
  }
}

TEST (DebugLog, SettingsComeFromTheConfigurationOnce)
{
  OutputCapture  Capture;

  // The verbose flag is a global that outlives a test; it is cleared so that the file alone
  // decides the level.
  gCliVerbose = 0;
  testsupport::TemporaryDirectory  Dir ("shim-log-");
  LoadSettings (Dir, "2", "1");

  // This has to come before DebugLogGetState below: the first message logged is what makes the
  // logger read the file.
  EXPECT_EQ (WrittenLevels (Capture), "EW");

  UINT8    Level;
  UINT8    Output;
  BOOLEAN  Configured;
  DebugLogGetState (&Configured, &Output, &Level);
  EXPECT_TRUE (Configured);
  EXPECT_EQ (Level, 2);
  EXPECT_EQ (Output, 1);

  // Once configured the file is not read again.
  ASSERT_EQ (nvm_ini_set_value (gIniDictionary, "DBG_LOG_LEVEL", "4"), 0);
  EXPECT_EQ (WrittenLevels (Capture), "EW");
  ConfFileClose ();
}

TEST (DebugLog, VerboseOptionOverridesTheFile)
{
  const CHAR8  *Argv[] = { "dimcfg", "show", "-v" };

  ASSERT_EQ (PrepareCliArguments (3, Argv), EFI_SUCCESS);
  // The arguments are freed before anything is logged, so the verbose choice has to outlast them.
  FreeCliArguments ();

  OutputCapture                    Capture;
  testsupport::TemporaryDirectory  Dir ("shim-log-");
  // Level 0 with output 0 would write nothing. Getting all four levels shows that the option
  // overrides both settings.
  LoadSettings (Dir, "0", "0");
  EXPECT_EQ (WrittenLevels (Capture), "EWDV");
  ConfFileClose ();
}

TEST (DebugLog, WrittenMessageIsOneLineWithTheSourceAndPrefix)
{
  OutputCapture  Capture;

  DebugLogSetState (TRUE, 1, 4);
  NVDIMM_WARN ("value %d of %s", 5, "name");

  const std::string  Line = Capture.Text ();
  // TestBody is the method that the TEST macro generates around this code. The text between this
  // prefix and the message is left unchecked, so edits that move the call do not break the test.
  const std::string  Expected = "NVM_DBG_LOGGER NVDIMM-WARN:DebugLogTest.cpp::TestBody:";
  ASSERT_EQ (Line.compare (0, Expected.size (), Expected), 0) << Line;
  EXPECT_NE (Line.find (": value 5 of name\n\n"), std::string::npos) << Line;
}

TEST (DebugLog, MessagesLeaveByteTransparently)
{
  OutputCapture  Capture;

  DebugLogSetState (TRUE, 1, 1);
  // The 0xFF byte is not valid UTF-8 and still has to come out unchanged.
  DebugLogPrint (LOG_LEVEL_ERROR, "%s\n", "caf\xC3\xA9 \xFF");
  EXPECT_EQ (Capture.Text (), "NVM_DBG_LOGGER caf\xC3\xA9 \xFF\n\n");
}

TEST (DebugLog, OverlongMessageIsCutAndKeepsItsLineEnd)
{
  OutputCapture      Capture;
  const std::string  Long (3000, 'x');

  DebugLogSetState (TRUE, 1, 1);
  DebugLogPrint (LOG_LEVEL_ERROR, "%s", Long.c_str ());

  const std::string  Line = Capture.Text ();
  // The 1,023 characters include the 15 of the prefix and the closing line end, so the cut falls
  // within the message text.
  EXPECT_EQ (Line.size (), 1023u);
  EXPECT_EQ (Line.back (), '\n');
  EXPECT_EQ (Line.compare (0, 15, "NVM_DBG_LOGGER "), 0);
}

TEST (DebugLog, SetDebugLoggingStateTurnsOutputOnAndOff)
{
  DebugLogSetState (TRUE, 0, 0);
  // Enabling from level 0 also raises the level to 2, because output alone would still write
  // nothing.
  EXPECT_EQ (SetDebugLoggingState (TRUE), 0);

  UINT8  Level;
  UINT8  Output;
  DebugLogGetState (NULL, &Output, &Level);
  EXPECT_EQ (Level, 2);
  EXPECT_EQ (Output, 1);
  EXPECT_TRUE (IsDebugLoggingEnabled ());

  EXPECT_EQ (SetDebugLoggingState (FALSE), 0);
  DebugLogGetState (NULL, &Output, &Level);
  // Disabling clears only the output flag; the level stays for the next time logging is enabled.
  EXPECT_EQ (Level, 2);
  EXPECT_EQ (Output, 0);
  EXPECT_FALSE (IsDebugLoggingEnabled ());

  // Enabling keeps a level that is already set.
  DebugLogSetState (TRUE, 0, 3);
  EXPECT_EQ (SetDebugLoggingState (TRUE), 0);
  DebugLogGetState (NULL, &Output, &Level);
  EXPECT_EQ (Level, 3);
}

TEST (DebugLog, OutputFlagOtherThanOneWritesButDoesNotCountAsEnabled)
{
  OutputCapture  Capture;

  // The filter takes any non-zero output flag as on, while IsDebugLoggingEnabled asks for exactly
  // 1. With 2, disabling therefore reports success but leaves the flag as it is.
  DebugLogSetState (TRUE, 2, 1);
  NVDIMM_ERR ("written");
  EXPECT_FALSE (Capture.Text ().empty ());
  EXPECT_FALSE (IsDebugLoggingEnabled ());

  EXPECT_EQ (SetDebugLoggingState (FALSE), 0);
  UINT8  Output;
  DebugLogGetState (NULL, &Output, NULL);
  EXPECT_EQ (Output, 2);
}

TEST (DebugLog, FileFromPathTakesTheTextBehindTheLastSeparator)
{
  // Both kinds of slash separate, even mixed in one path, and the last of either decides. A path
  // that ends in a separator gives an empty name.
  struct {
    const char  *Path;
    const char  *Base;
  } const Cases[] = {
    { "a\\b\\c\\File.c", "File.c" },
    { "src/shim/DebugLog.cpp", "DebugLog.cpp" },
    { "mixed\\dir/sub\\x.cpp", "x.cpp" },
    { "NoSeparator.cpp", "NoSeparator.cpp" },
    { "trailing\\", "" },
  };

  for (const auto &Case : Cases) {
    EXPECT_STREQ (FileFromPath (Case.Path), Case.Base) << Case.Path;
  }
}

#if defined(__GLIBC__)
// A stream whose every write logs again: the logger must drop the nested
// message instead of recursing.
TEST (DebugLog, MessageLoggedWhileWritingIsDropped)
{
  // Static, because a lambda has to be free of captures to convert to the plain function pointer
  // that the stream needs. Statics keep their values between runs, so both are reset below.
  static int          Writes;
  static std::string  Seen;

  Writes = 0;
  Seen.clear ();
  cookie_io_functions_t  Functions{};
  Functions.write = [](void *, const char *Buffer, size_t Size) -> ssize_t {
    Writes++;
    Seen.append (Buffer, Size);
    NVDIMM_ERR ("nested");
    // Returning the full size tells the C library that everything was written; a smaller count
    // would be treated as an error.
    return static_cast<ssize_t>(Size);
  };

  FILE  *Stream = fopencookie (nullptr, "w", Functions);
  ASSERT_NE (Stream, nullptr);
  FILE  *Saved = gShellParameters->StdOut;
  gShellParameters->StdOut = Stream;

  DebugLogSetState (TRUE, 1, 1);
  NVDIMM_ERR ("outer");

  // The saved stream goes back before the close, so gShellParameters does not point to a closed
  // stream.
  gShellParameters->StdOut = Saved;
  fclose (Stream);
  // Buffering decides how many writes one message takes, so only a minimum is checked.
  EXPECT_GE (Writes, 1);
  EXPECT_NE (Seen.find ("outer"), std::string::npos);
  EXPECT_EQ (Seen.find ("nested"), std::string::npos);

  // The guard is released afterwards.
  OutputCapture  Capture;
  NVDIMM_ERR ("after");
  EXPECT_NE (Capture.Text ().find ("after"), std::string::npos);
}
#endif
