// set -preferences and show -preferences as whole command lines: a change
// seen by a later line, the configuration file written back, every refusal
// with its exit code, and the interleave preferences checked against the
// platform's App Direct sets.

#include "GoldenLines.h"
#include "common/PrinterTestSupport.h"
#include "support/TestEnvironment.h"

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::GoldenLine;
using e2e::Outcome;
using e2e::Runner;
using e2e::TextLine;

// The built-in configuration: handles, GiB, the platform's interleave choice, log level 0.
const std::string kDefaultShow =
  "CLI_DEFAULT_DIMM_ID=HANDLE\nCLI_DEFAULT_SIZE=GiB\nAPPDIRECT_SETTINGS=RECOMMENDED\nDBG_LOG_LEVEL=0\n";

// Offers iMC 4 KiB with channel 256 B beside the recommended 4 KiB pair; its
// first boot makes 4 KiB sets.
const std::string kPcat2Platform = "pcat = 2\n";

// Each case is a single run, so it must not count on a change made by another case; what a change
// leaves for later lines is the matter of PreferencesFileTest below. Unusable values end with 201,
// while a good value that conflicts with existing capacity ends with 1.
std::vector<GoldenLine> Lines () {
  // The messages repeat a value as it was typed, hence uid, Handle and 4kb_4kb in the expected
  // text. When one line holds a good and a bad value, the good one is still reported as set, but
  // the line ends with 201. Log levels may be hexadecimal: 0x4 is accepted while 5 is refused, and
  // 3x fails because of the text after its digit.
  return {
    TextLine ("ShowDefaults", { "show", "-preferences" }, "", kDefaultShow, 0),
    TextLine ("ShowDefaultsXml", { "show", "-o", "nvmxml", "-preferences" }, "",
              "<?xml version=\"1.0\"?>\n <Preferences>\n  <CLI_DEFAULT_DIMM_ID>HANDLE</CLI_DEFAULT_DIMM_ID>\n"
              "  <CLI_DEFAULT_SIZE>GiB</CLI_DEFAULT_SIZE>\n  <APPDIRECT_SETTINGS>RECOMMENDED</APPDIRECT_SETTINGS>\n"
              "  <DBG_LOG_LEVEL>0</DBG_LOG_LEVEL>\n </Preferences>\n",
              0, true),

    TextLine ("SetNothing", { "set", "-preferences" }, "", "Syntax Error: Incomplete syntax.\n", 201),
    TextLine ("SetDimmIdUid", { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=uid" }, "",
              "Set CLI_DEFAULT_DIMM_ID=uid: Success\n", 0),
    TextLine ("SetDimmIdUnknown", { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=serial" }, "",
              "Set CLI_DEFAULT_DIMM_ID=serial. Error: 2. Incorrect default DimmID type\n", 201),
    // The properties are handled in their fixed order, each for itself.
    TextLine ("SetSizeUnknownAndDimmId",
              { "set", "-preferences", "CLI_DEFAULT_SIZE=KB", "CLI_DEFAULT_DIMM_ID=Handle" }, "",
              "Set CLI_DEFAULT_DIMM_ID=Handle: Success\n"
              "Set CLI_DEFAULT_SIZE=KB. Error: 2. Incorrect default size type\n",
              201),
    TextLine ("SetLogLevelAboveFour", { "set", "-preferences", "DBG_LOG_LEVEL=5" }, "",
              "Set DBG_LOG_LEVEL=5. Error: 2. Setting is invalid or out of range\n", 201),
    TextLine ("SetLogLevelNotANumber", { "set", "-preferences", "DBG_LOG_LEVEL=3x" }, "",
              "Set DBG_LOG_LEVEL=3x. Error: 2. Setting is invalid or out of range\n", 201),
    // 2^64 + 4 does not wrap round to a level.
    TextLine ("SetLogLevelBeyond64Bits", { "set", "-preferences", "DBG_LOG_LEVEL=18446744073709551620" }, "",
              "Set DBG_LOG_LEVEL=18446744073709551620. Error: 2. Setting is invalid or out of range\n", 201),
    TextLine ("SetLogLevelHex", { "set", "-preferences", "DBG_LOG_LEVEL=0x4" }, "", "Set DBG_LOG_LEVEL=0x4: Success\n",
              0),
    TextLine ("SetAppDirectOnePart", { "set", "-preferences", "APPDIRECT_SETTINGS=4KB" }, "",
              "Set APPDIRECT_SETTINGS=4KB. Error: 2. Incorrect AppDirect interleave setting type\n", 201),
    TextLine ("SetAppDirectThreeParts", { "set", "-preferences", "APPDIRECT_SETTINGS=4KB_4KB_4KB" }, "",
              "Set APPDIRECT_SETTINGS=4KB_4KB_4KB. Error: 2. Incorrect AppDirect interleave setting type\n", 201),
    TextLine ("SetAppDirectUnknownSize", { "set", "-preferences", "APPDIRECT_SETTINGS=4KB_2KB" }, "",
              "Set APPDIRECT_SETTINGS=4KB_2KB. Error: 2. Incorrect AppDirect interleave setting type\n", 201),
    TextLine ("SetAppDirectSameSizes", { "set", "-preferences", "APPDIRECT_SETTINGS=4kb_4kb" }, kPcat2Platform,
              "Set APPDIRECT_SETTINGS=4kb_4kb: Success\n", 0),
    TextLine ("SetAppDirectRecommended", { "set", "-preferences", "APPDIRECT_SETTINGS=Recommended" }, kPcat2Platform,
              "Set APPDIRECT_SETTINGS=Recommended: Success\n", 0),
    // Sizes the platform does not offer.
    TextLine ("SetAppDirectUnsupported", { "set", "-preferences", "APPDIRECT_SETTINGS=1GB_1GB" }, kPcat2Platform,
              "Set APPDIRECT_SETTINGS=1GB_1GB. Error: 2. Reason for failure unknown\n", 201),
    // Offered, but the system's sets are of 4 KiB: refused, not a success.
    TextLine ("SetAppDirectConflict", { "set", "-preferences", "APPDIRECT_SETTINGS=4KB_256B" }, kPcat2Platform,
              "Set APPDIRECT_SETTINGS=4KB_256B. Error: 21. "
              "AppDirect settings apply system-wide and capacity already exists\n",
              1),
  };
}

// Deriving gives these lines a suite name of their own, while the parameter type comes from the
// base class.
class PreferencesLineTest : public e2e::GoldenLineTest {};

TEST_P (PreferencesLineTest, PrintsTheTextAndExitCode) {
  // The parameter holds the case first and the runner second, the reverse of the order
  // CheckGoldenLine takes.
  e2e::CheckGoldenLine (std::get<1> (GetParam ()), std::get<0> (GetParam ()));
}

// Each line is paired with both runners, so a new entry in Lines adds two tests. Its Name becomes
// part of the test name and must therefore be unique in the table and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Preferences, PreferencesLineTest,
                          ::testing::Combine (::testing::ValuesIn (Lines ()),
                                              ::testing::Values (Runner::InProcess, Runner::Program)),
                          e2e::GoldenLineName);

// Lines run on one platform with a configuration file of the test's own.
class PreferencesFileTest : public ::testing::TestWithParam<Runner> {
protected:
  // The root stands in for APPDATA, which RunLines points at the same directory; the rest must
  // match the place where the commands look for their file.
  std::filesystem::path IniPath () const { return mAppData.Root () / "Tavix" / "dimcfg" / "dimcfg.ini"; }

  void WriteIni (const std::string &Text) {
    // An ofstream creates no directories: without this step the open would fail and the text be
    // lost without an error.
    std::filesystem::create_directories (IniPath ().parent_path ());
    // Opening truncates, so nothing of an earlier text remains, and the temporary stream closes at
    // the end of the statement, before a command reads the file. Binary mode keeps the line feeds
    // as given.
    std::ofstream (IniPath (), std::ios::binary) << Text;
  }

  // Line ends are brought to plain line feeds, so the expected texts need only one form. A file
  // that cannot be opened yields no text rather than an error, and the comparison in the test then
  // fails.
  std::string ReadIni () const {
    std::ifstream      In (IniPath (), std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf ();
    return testsupport::InLineFeeds (Text.str ());
  }

  std::vector<Outcome> RunLines (std::vector<std::vector<std::string> > ArgLists, const std::string &Platform = "") {
    std::vector<CommandLine> Lines;
    for (std::vector<std::string> &Args : ArgLists) {
      CommandLine Line;
      Line.Args = std::move (Args);
      Lines.push_back (std::move (Line));
    }
    // ArgLists must hold at least one line, as the first is used without a check. Platform and
    // environment are set on that line alone, and the later ones run on what it set up.
    Lines[0].Platform    = Platform;
    Lines[0].Environment = { { "APPDATA", mAppData.Root ().string () } };
    return e2e::RunSequence (GetParam (), Lines);
  }

  // GoogleTest makes a new fixture object for each test, so each has a directory of its own and no
  // configuration file passes from one test to the next.
  testsupport::TemporaryDirectory mAppData{ "dimcfg-e2e-prefs-" };
};

// The codes 0 and 6 read as HANDLE and GiB, and two interleave sizes of 0 as RECOMMENDED. The
// comment line, the empty log level and the key that no line sets are there to show what a write
// keeps and what it fills in.
const std::string kIni =
  "# preferences\n"
  "CLI_DEFAULT_DIMM_ID = 0\n"
  "CLI_DEFAULT_SIZE = 6\n"
  "IMC_INTERLEAVE_SIZE = 0\n"
  "CHANNEL_INTERLEAVE_SIZE = 0\n"
  "DBG_LOG_STDOUT_ENABLED = 0\n"
  "DBG_LOG_LEVEL =\n"
  "KEPT_KEY =\n";

// One line sets all four properties and a second reads them back, so the values must pass through
// the file and not just through memory of one run.
TEST_P (PreferencesFileTest, LaterLinesSeeTheChangesAndTheFileIsWrittenBack) {
  WriteIni (kIni);
  std::vector<Outcome> Out = RunLines ({
    { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=UID", "CLI_DEFAULT_SIZE=mib", "APPDIRECT_SETTINGS=4KB_4KB",
      "DBG_LOG_LEVEL=3" },
    { "show", "-preferences" },
  });
  // The set messages repeat mib as typed, whereas show prints the stored code in its own spelling,
  // MiB.
  EXPECT_EQ (Out[0].Output, AsPrinted ("Set CLI_DEFAULT_DIMM_ID=UID: Success\nSet CLI_DEFAULT_SIZE=mib: Success\n"
                                       "Set APPDIRECT_SETTINGS=4KB_4KB: Success\nSet DBG_LOG_LEVEL=3: Success\n"))
    << Out[0].Errors;
  EXPECT_EQ (Out[0].ExitCode, 0);
  // The interleave value ends with its own line end.
  EXPECT_EQ (Out[1].Output, AsPrinted ("CLI_DEFAULT_DIMM_ID=UID\nCLI_DEFAULT_SIZE=MiB\nAPPDIRECT_SETTINGS=4KB_4KB\n\n"
                                       "DBG_LOG_LEVEL=3\n"))
    << Out[1].Errors;
  EXPECT_EQ (Out[1].ExitCode, 0);
  // UID is stored as 1, MiB as 4 and 4KB as 64. Each value is replaced in its place, the empty log
  // level included, while the order of the lines, the comment and the other keys stay as they
  // were.
  EXPECT_EQ (ReadIni (), "# preferences\n"
                         "CLI_DEFAULT_DIMM_ID = 1\n"
                         "CLI_DEFAULT_SIZE = 4\n"
                         "IMC_INTERLEAVE_SIZE = 64\n"
                         "CHANNEL_INTERLEAVE_SIZE = 64\n"
                         "DBG_LOG_STDOUT_ENABLED = 0\n"
                         "DBG_LOG_LEVEL = 3\n"
                         "KEPT_KEY =\n");
}

TEST_P (PreferencesFileTest, RefusedValuesWriteNothing) {
  WriteIni (kIni);
  // The first line fails on all four values. The second needs the platform given here: it offers
  // 4KB_256B, but its first boot has already made 4 KiB sets, so the code is 1 and not 201.
  std::vector<Outcome> Out = RunLines ({
    { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=serial", "CLI_DEFAULT_SIZE=KB", "APPDIRECT_SETTINGS=4KB",
      "DBG_LOG_LEVEL=18446744073709551620" },
    { "set", "-preferences", "APPDIRECT_SETTINGS=4KB_256B" },
    { "show", "-preferences" },
  }, kPcat2Platform);
  EXPECT_EQ (Out[0].ExitCode, ExitStatus (GetParam (), 201)) << Out[0].Output;
  EXPECT_EQ (Out[1].ExitCode, 1) << Out[1].Output;
  // No DBG_LOG_LEVEL value: the last key is missing and the command fails.
  EXPECT_EQ (Out[2].Output,
             AsPrinted ("CLI_DEFAULT_DIMM_ID=HANDLE\nCLI_DEFAULT_SIZE=GiB\nAPPDIRECT_SETTINGS=RECOMMENDED\n"))
    << Out[2].Errors;
  EXPECT_EQ (Out[2].ExitCode, 1);
  // A refused line must not rewrite the file at all, not even to fill in the empty log level.
  EXPECT_EQ (ReadIni (), kIni);
}

TEST_P (PreferencesFileTest, StoredCodesOutOfRangeReadAsHandleAndAuto) {
  // Neither 2 nor 9 is a known code of its property: the first reads as HANDLE, the second as AUTO
  // and not as the built-in GiB. The interleave sizes count in units of 64 bytes, so 64 is 4KB (64
  // x 64 = 4096) and 1 is 64B. The log level stands before them in this file, yet show keeps its
  // own order.
  WriteIni ("CLI_DEFAULT_DIMM_ID = 2\nCLI_DEFAULT_SIZE = 9\nDBG_LOG_LEVEL = 1\nIMC_INTERLEAVE_SIZE = 64\n"
            "CHANNEL_INTERLEAVE_SIZE = 1\n");
  std::vector<Outcome> Out = RunLines ({ { "show", "-preferences" } });
  EXPECT_EQ (Out[0].Output, AsPrinted ("CLI_DEFAULT_DIMM_ID=HANDLE\nCLI_DEFAULT_SIZE=AUTO\n"
                                       "APPDIRECT_SETTINGS=4KB_64B\n\nDBG_LOG_LEVEL=1\n"))
    << Out[0].Errors;
  EXPECT_EQ (Out[0].ExitCode, 0);
}

// One file, one command and its exact result. Ini is also the text expected after the run, since
// no case may change the file.
struct InterleaveFileCase {
  const char               *Name;
  std::string               Ini;
  std::vector<std::string>  Args;
  std::string               Expected;
  int                       Code;
  bool                      Xml = false;
};

// Interleave preferences that the driver cannot read fail both commands
// before anything is stored, in every output form; sizes without a name
// leave only their key out.
TEST_P (PreferencesFileTest, InterleavePreferencesThatCannotBeShown) {
  // The channel size is missing, which is enough to make the pair unreadable. The log level is
  // present, so the failure cannot come from that key.
  const std::string kOnlyImc = "IMC_INTERLEAVE_SIZE = 4\nDBG_LOG_LEVEL = 1\n";
  // The set case gives good values for two other properties, and neither may reach the file. With
  // 8 for both sizes the pair is readable but has no name: the other keys are printed, the driver
  // message follows them, and the code is still 0.
  const InterleaveFileCase Cases[] = {
    { "SetOnlyOneSize", kOnlyImc, { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=UID", "DBG_LOG_LEVEL=2" },
      "Set preferences failed: Error 3 - Command failed\n", 1 },
    { "ShowOnlyOneSize", kOnlyImc, { "show", "-preferences" }, "Show preferences failed: Error 3 - Command failed\n",
      1 },
    { "ShowOnlyOneSizeXml", kOnlyImc, { "show", "-o", "nvmxml", "-preferences" },
      "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\nShow preferences failed: Error 3 - Command failed\n</Error>\n", 1, true },
    { "ShowUnnamedSizes",
      "CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 6\nIMC_INTERLEAVE_SIZE = 8\nCHANNEL_INTERLEAVE_SIZE = 8\n"
      "DBG_LOG_LEVEL = 1\n",
      { "show", "-preferences" },
      "CLI_DEFAULT_DIMM_ID=UID\nCLI_DEFAULT_SIZE=GiB\nDBG_LOG_LEVEL=1\n"
      "Error: Communication with the device driver failed.\n",
      0 },
  };
  // Each pass writes its file anew and starts a new sequence, so the cases do not depend on their
  // order although they share one directory.
  for (const InterleaveFileCase &Case : Cases) {
    WriteIni (Case.Ini);
    std::vector<Outcome> Out = RunLines ({ Case.Args });
    // The case's name goes into each message, because a failure inside the loop would not tell
    // otherwise which entry it belongs to.
    EXPECT_EQ (Out[0].Output, AsPrinted (Case.Expected)) << Case.Name << Out[0].Errors;
    EXPECT_EQ (Out[0].ExitCode, Case.Code) << Case.Name;
    EXPECT_EQ (ReadIni (), Case.Ini) << Case.Name;
    // The parser is asked for here and not through the skip macro, which would end the whole test
    // and leave out the cases that follow. The exact text has been compared by now in any event.
    if (Case.Xml && e2e::XmlParserAvailable ()) {
      EXPECT_TRUE (printertest::IsWellFormedXml (Out[0].Output)) << Case.Name;
    }
  }
}

// Runs each test of the fixture by both runners, with the runner's name as the end of the test
// name.
INSTANTIATE_TEST_SUITE_P (Runners, PreferencesFileTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [](const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

}  // namespace
