// Whole command lines of help, version, syntax errors and the argument
// adapter, each run in-process and as the program on a fresh platform, with
// standard output and exit code compared exactly.

#include "E2eHarness.h"
#include "GoldenLines.h"

#include "common/PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::Outcome;
using e2e::Runner;

// A driver version of its own, so that the version output shows where it came from.
const char kPlatform[] = "driver-version = 4.5.6.7890\n";

const char kVersionList[] =
  "Tavix(R) Lumora(TM) Persistent Memory Command Line Interface Version 03.00.00.476\n"
  "Tavix(R) Lumora(TM) Persistent Memory Driver API Version 4.5.6.7890\n";

const char kVersionXml[] =
  "<?xml version=\"1.0\"?>\n"
  " <SoftwareList>\n"
  "  <Software>\n"
  "   <Component>Tavix(R) Lumora(TM) Persistent Memory Command Line Interface</Component>\n"
  "   <Version>03.00.00.476</Version>\n"
  "  </Software>\n"
  "  <Software>\n"
  "   <Component>Tavix(R) Lumora(TM) Persistent Memory Driver API</Component>\n"
  "   <Version>4.5.6.7890</Version>\n"
  "  </Software>\n"
  " </SoftwareList>\n";

// The detailed help of version.
const char kVersionHelp[] =
  "    Display the CLI version.\n"
  "    version  [OPTIONS]\n"
  "\n"
  "[OPTIONS]\n"
  "   [-help|-h] : Display Help for the command\n"
  "   [-verbose|-v] : Change the Debug Level Message Display\n"
  "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
  "\n"
  "\n";

// The usage lines after "Did you mean:" for the verb version.
const std::string kVersionUsage = "     version \n\n";

const std::string kExceeded = "Syntax Error: Exceeded input parameters limit.\n";

struct LineCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Expected;      // the text, or the name of a file of expected/
  bool                      ExpectedIsFile;
  int                       Code;          // as nvm_run_cli returns it
};

void PrintTo (const LineCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// The arguments of a line that ends in Last after Count arguments, the
// padding "-fast", which the adapter takes out.
std::vector<std::string> PaddedLine (size_t Count, const std::string &Last) {
  std::vector<std::string> Args (1, "version");
  Args.resize (Count - 1, "-fast");
  Args.push_back (Last);
  return Args;
}

LineCase Text (const char *pName, std::vector<std::string> Args, std::string Expected, int Code) {
  return LineCase{ pName, std::move (Args), std::move (Expected), false, Code };
}

LineCase File (const char *pName, std::vector<std::string> Args, std::string File, int Code) {
  return LineCase{ pName, std::move (Args), std::move (File), true, Code };
}

std::vector<LineCase> Cases () {
  return {
    // The full help: no arguments, a help word alone or first.
    File ("NoArguments", {}, "full-help.txt", 0),
    File ("Help", { "help" }, "full-help.txt", 0),
    File ("HelpWordAnyCase", { "-HELP" }, "full-help.txt", 0),
    File ("HelpBeforeAVerb", { "help", "version" }, "full-help.txt", 0),
    File ("OnlyFastIsNoArgument", { "-fast" }, "full-help.txt", 0),

    Text ("Version", { "version" }, kVersionList, 0),
    Text ("VerbAnyCase", { "VERSION" }, kVersionList, 0),
    Text ("VersionText", { "version", "-o", "text" }, kVersionList, 0),
    Text ("VersionNvmxml", { "version", "-output", "nvmxml" }, kVersionXml, 0),
    // Only the value's first item reaches the parser.
    Text ("OutputValueCutAtComma", { "version", "-o", "text,nvmxml" }, kVersionList, 0),
    Text ("OutputValueCutKeepsFirstItem", { "version", "-o", "nvmxml,text" }, kVersionXml, 0),
    // "-fast" is taken out before parsing, wherever it stands.
    Text ("FastAfterVerb", { "version", "-fast" }, kVersionList, 0),
    Text ("FastBeforeVerb", { "-FAST", "version" }, kVersionList, 0),

    // Help of one command: asked for (exit 0), or because nothing matched (201).
    Text ("VersionHelpShort", { "version", "-h" }, kVersionHelp, 0),
    Text ("VersionHelpLong", { "version", "-help" }, kVersionHelp, 0),
    Text ("VersionHelpWord", { "version", "help" }, kVersionHelp, 0),
    Text ("OptionMissingItsValue", { "version", "-o" }, kVersionHelp, 201),

    // Syntax errors.
    Text ("UnknownVerb", { "foo" }, "Syntax Error: First token must be a verb, 'foo' is not a supported verb.\n", 201),
    Text ("EmptyVerb", { "" }, "Syntax Error: First token must be a verb, '' is not a supported verb.\n", 201),
    Text ("UnexpectedToken", { "version", "bogus" },
          "Syntax Error: Invalid or unexpected token bogus.\nDid you mean:\n" + kVersionUsage + "\n", 201),
    Text ("PercentInToken", { "version", "50%" },
          "Syntax Error: Invalid or unexpected token %%.\nDid you mean:\n" + kVersionUsage + "\n", 201),
    Text ("RepeatedOption", { "version", "-o", "text", "-o", "text" },
          "Syntax Error: Invalid or unexpected token -o.\nDid you mean:\n" + kVersionUsage + "\n", 201),
    Text ("UnknownOutputForm", { "version", "-o", "xml" },
          "Syntax Error: Invalid or unexpected token xml.\nDid you mean:\n" + std::string (kVersionHelp), 201),

    // The adapter's limit: 255 arguments after the program name pass (the
    // last of them reaches the parser), 256 do not.
    Text ("MostArguments", PaddedLine (255, "bogus"),
          "Syntax Error: Invalid or unexpected token bogus.\nDid you mean:\n" + kVersionUsage + "\n", 201),
    Text ("TooManyArguments", PaddedLine (256, "bogus"), kExceeded, 201),
    Text ("TooManyArgumentsEvenForHelp", std::vector<std::string> (256, "help"), kExceeded, 201),
  };
}

class CommandLineTest : public ::testing::TestWithParam<std::tuple<LineCase, Runner> > {};

TEST_P (CommandLineTest, PrintsAndExitsExactly) {
  const LineCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args     = Case.Args;
  Line.Platform = kPlatform;

  const Outcome Out = e2e::CheckOutput (Which, Line, e2e::ExpectedOutput (Case.Expected, Case.ExpectedIsFile), Case.Code);
  // Neither help nor version starts the driver binding: no module is asked anything.
  EXPECT_TRUE (Out.Traffic.empty ()) << Out.Traffic.size () << " requests, the first to module 0x" << std::hex
                                     << (Out.Traffic.empty () ? 0 : Out.Traffic[0].DeviceHandle);
  if (Which == Runner::InProcess) {
    // The adapter only reads the caller's vector.
    EXPECT_EQ (Out.ArgvAfter, Case.Args);
  }
}

INSTANTIATE_TEST_SUITE_P (
  Lines,
  CommandLineTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), e2e::BothRunners ()),
  e2e::CaseRunnerName<CommandLineTest::ParamType>);

class VersionXmlTest : public ::testing::TestWithParam<Runner> {};

// The nvmxml form is a document that a real XML parser accepts.
TEST_P (VersionXmlTest, IsWellFormed) {
  E2E_SKIP_WITHOUT_XML_PARSER ();
  CommandLine Line;
  Line.Args     = { "version", "-o", "nvmxml" };
  Line.Platform = kPlatform;
  const Outcome Out = e2e::Run (GetParam (), Line);
  EXPECT_EQ (Out.ExitCode, 0);
  EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output));
}

INSTANTIATE_TEST_SUITE_P (Runners, VersionXmlTest, e2e::BothRunners (),
                          e2e::RunnerParamName);

}  // namespace
