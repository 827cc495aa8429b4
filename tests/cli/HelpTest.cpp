// The help and version commands and the printing of syntax errors.

#include <cli/Command.h>
#include <cli/CommandParser.h>
#include <cli/Help.h>
#include <cli/NvmDimmCli.h>
#include <shim/BootServices.h>

#include "cli/CliTestSupport.h"
#include "driver/DriverFixture.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using clitest::Narrow;

const std::string kFullHelpHeader =
  "Tavix(R) Lumora(TM) Persistent Memory Command Line Interface\n\n"
  "    Usage: dimcfg.exe <verb>[<options>][<targets>][<properties>]\n\n"
  "Commands:\n";

const std::string kFullHelpClosing =
  " Please see dimcfg <verb> -help <command> i.e 'dimcfg show -help -dimm' for more information on specific "
  "command \n";

// The full help of a registry of the help and the version templates.
const std::string kHelpAndVersionFullHelp =
  kFullHelpHeader +
  "    Display the CLI help.\n    help \n\n"
  "    Display the CLI version.\n    version \n\n" +
  kFullHelpClosing;

const std::string kCliVersionLine =
  "Tavix(R) Lumora(TM) Persistent Memory Command Line Interface Version 03.00.00.476\n";
// The simulated platform's driver version.
const std::string kDriverVersionLine = "Tavix(R) Lumora(TM) Persistent Memory Driver API Version 1.2.0.1000\n";

// In the esx form each line gets its own prefix, and a blank line between two others becomes a
// bare "ERROR:" without the trailing blank. So "A\n\nB" gives three lines, while the plain form
// just adds a line end. Null and empty messages behave alike: a lone line end in the plain form,
// nothing in the esx form.
TEST (PrintSyntaxErrorTest, PlainAndEsxForms)
{
  const std::string  Long (700, 'x');
  const struct {
    const CHAR16  *pMessage;
    BOOLEAN       Esx;
    std::string   Expected;
  } Cases[] = {
    { u"A\n\nB", FALSE, "A\n\nB\n" },
    { u"A\n\nB", TRUE, "ERROR: A\nERROR:\nERROR: B\n" },
    { nullptr, FALSE, "\n" },
    { nullptr, TRUE, "" },
    { u"", FALSE, "\n" },
    { u"", TRUE, "" },
    // Empty pieces before the first and after the last line end say nothing.
    { u"\nA\n", TRUE, "ERROR: A\n" },
    { u"A\n\n", TRUE, "ERROR: A\nERROR:\n" },
    { u"\n\n", TRUE, "ERROR:\n" },
    { u"Syntax Error: x.\nDid you mean:\n     show -dimm \n\n", TRUE,
      "ERROR: Syntax Error: x.\nERROR: Did you mean:\nERROR:      show -dimm \nERROR:\n" },
  };

  for (const auto &C : Cases) {
    // A capture per case keeps the text of one case out of the comparison of the next.
    OutputCapture  Capture;
    PrintSyntaxError (C.pMessage, C.Esx);
    // A null message has no text to narrow, so the failure output names it "(null)".
    EXPECT_EQ (Capture.Text (), C.Expected) << (C.pMessage == nullptr ? "(null)" : Narrow (C.pMessage)) << " esx "
                                             << (int)C.Esx;
  }

  // Long texts come out whole: in pieces (plain) or as one line (esx).
  const std::u16string  LongText (Long.begin (), Long.end ());
  {
    OutputCapture  Capture;
    PrintSyntaxError (LongText.c_str (), FALSE);
    EXPECT_EQ (Capture.Text (), Long + "\n");
  }
  {
    OutputCapture  Capture;
    PrintSyntaxError (LongText.c_str (), TRUE);
    EXPECT_EQ (Capture.Text (), "ERROR: " + Long + "\n");
  }
}

// Joins the test fixture with a CliSession, which supplies ParseLine and the parsed command mCmd.
class HelpTest : public ::testing::Test, public clitest::CliSession {
protected:
  void SetUp () override
  {
    // The order of these two calls matters: it puts help at index 0 of the registry and version at
    // index 1, which the template test relies on, as does the order of the entries in the full
    // help.
    ASSERT_EQ (RegisterHelpCommand (), EFI_SUCCESS);
    ASSERT_EQ (RegisterVersionCommand (), EFI_SUCCESS);
  }
};

TEST_F (HelpTest, TheTemplatesAreTheHelpAndVersionCommands)
{
  // This must be a fatal check, since the two references below index the registry directly.
  ASSERT_EQ (gRegisteredCommandCount, 2u);
  const COMMAND  &Help    = gRegisteredCommands[0];
  const COMMAND  &Version = gRegisteredCommands[1];

  EXPECT_EQ (Narrow (Help.Verb), "help");
  EXPECT_EQ (Narrow (Help.Help), "Display the CLI help.");
  EXPECT_EQ (Help.Run, showHelp);
  EXPECT_TRUE (Help.PrinterControlled);
  EXPECT_FALSE (Help.ExcludeDriverBinding);
  // An empty name in the first entry ends a list, so the help command has no options, targets or
  // properties of its own.
  EXPECT_EQ (Help.Options[0].LongName[0], 0);
  EXPECT_EQ (Help.Targets[0].Name[0], 0);
  EXPECT_EQ (Help.Properties[0].Name[0], 0);

  EXPECT_EQ (Narrow (Version.Verb), "version");
  EXPECT_EQ (Narrow (Version.Help), "Display the CLI version.");
  EXPECT_EQ (Version.Run, showVersion);
  EXPECT_TRUE (Version.PrinterControlled);
  // Version has to run without the driver binding, which lets it report its own version when the
  // driver can't be reached. Help differs here, with FALSE.
  EXPECT_TRUE (Version.ExcludeDriverBinding);
  EXPECT_FALSE (Version.Hidden);
  EXPECT_EQ (Narrow (Version.Options[0].ShortName), "-v");
  EXPECT_EQ (Narrow (Version.Options[0].LongName), "-verbose");
  EXPECT_EQ (Version.Options[0].ValueRequirement, ValueEmpty);
  EXPECT_EQ (Narrow (Version.Options[0].pHelp), "Change the Debug Level Message Display");
  EXPECT_EQ (Narrow (Version.Options[1].ShortName), "-o");
  EXPECT_EQ (Narrow (Version.Options[1].LongName), "-output");
  EXPECT_EQ (Version.Options[1].ValueRequirement, ValueRequired);
  EXPECT_EQ (Narrow (Version.Options[1].pValueHelp), "text|nvmxml");
  EXPECT_EQ (Narrow (Version.Options[1].pHelp), "Changes the output format.");
  // The two options fill entries 0 and 1, so the end mark is expected in entry 2.
  EXPECT_EQ (Version.Options[2].LongName[0], 0);
  EXPECT_EQ (Version.Targets[0].Name[0], 0);
}

TEST_F (HelpTest, FullHelpWithoutACommandAndThroughTheHelpCommandsContext)
{
  {
    OutputCapture  Capture;
    // A null command asks for the full help, and this direct call has no printer context to print
    // through.
    EXPECT_EQ (showHelp (nullptr), EFI_SUCCESS);
    EXPECT_EQ (Capture.Text (), kHelpAndVersionFullHelp);
  }

  // "help" as a run command prints the same through its printer context.
  ASSERT_EQ (ParseLine ("help"), EFI_SUCCESS);
  ASSERT_EQ (mCmd.Run, showHelp);
  // The capture starts after the parse, so it holds just what the run prints.
  OutputCapture  Capture;
  EXPECT_EQ (ExecuteParsedCommand (&mCmd), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), kHelpAndVersionFullHelp);
}

TEST_F (HelpTest, HelpOfOneCommandIsItsDetailedHelp)
{
  // The detailed form has "[OPTIONS]" in its usage line, which the full list does not. That tells
  // the two forms apart.
  const std::string  Start = "    Display the CLI version.\n    version  [OPTIONS]";

  ASSERT_EQ (ParseLine ("version -h"), EFI_SUCCESS);
  ASSERT_TRUE (mCmd.ShowHelp);
  {
    OutputCapture  Capture;
    EXPECT_EQ (showHelp (&mCmd), EFI_SUCCESS);
    const std::string  Text = Capture.Text ();
    // rfind with position 0 can match at the start of the text alone, which makes it a prefix
    // check.
    EXPECT_EQ (Text.rfind (Start, 0), 0u) << Text;
    EXPECT_NE (Text.find ("\n   [-output|-o(text|nvmxml)] : Changes the output format."), std::string::npos) << Text;
    // "Commands:" belongs to the header of the full help, so its absence shows that the list was
    // not printed too.
    EXPECT_EQ (Text.find ("Commands:"), std::string::npos) << Text;
  }

  // Asked for with an esx form and no context, every line is an esx error line.
  ASSERT_EQ (ParseLine ("version -h -o ESX"), EFI_SUCCESS);
  OutputCapture  Capture;
  EXPECT_EQ (showHelp (&mCmd), EFI_SUCCESS);
  const std::string  Text = Capture.Text ();
  EXPECT_EQ (Text.rfind ("ERROR:     Display the CLI version.\nERROR:     version  [OPTIONS]", 0), 0u) << Text;
  size_t  LineStart = 0;
  while (LineStart < Text.size ()) {
    // Six characters are compared, without the blank after the colon, because a blank help line
    // comes out as a bare "ERROR:".
    EXPECT_EQ (Text.compare (LineStart, 6, "ERROR:"), 0) << Text.substr (LineStart);
    LineStart = Text.find ('\n', LineStart) + 1;
  }
}

TEST_F (HelpTest, HelpTextPassesThroughAFormatStep)
{
  Register (clitest::CreateGoalTemplate ());
  ASSERT_EQ (ParseLine ("create -h -goal"), EFI_SUCCESS);
  OutputCapture  Capture;
  EXPECT_EQ (showHelp (&mCmd), EFI_SUCCESS);
  const std::string  Text = Capture.Text ();
  EXPECT_NE (Text.find ("MemoryMode=(0|%)"), std::string::npos) << Text;
  EXPECT_EQ (Text.find ("%%"), std::string::npos) << Text;
}

// Unlike showHelp, showVersion does not accept a null command: it prints a syntax error and
// returns EFI_INVALID_PARAMETER.
TEST (ShowVersionTest, NoCommandIsASyntaxError)
{
  OutputCapture  Capture;
  EXPECT_EQ (showVersion (nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
}

// Runs "version" as the main flow does: parsed, then through ExecuteParsedCommand.
EFI_STATUS
RunVersionLine (
  clitest::CliSession  &Session,
  const std::string    &Line,
  std::string          &Output
  )
{
  // These checks are EXPECT and not ASSERT because the fatal gtest macros need a function that
  // returns void, and this one returns the status of the run. The command is registered here, so
  // callers need no registration of their own.
  EXPECT_EQ (RegisterVersionCommand (), EFI_SUCCESS);
  EXPECT_EQ (Session.ParseLine (Line), EFI_SUCCESS);
  EXPECT_EQ (Session.mCmd.Run, showVersion);
  OutputCapture     Capture;
  // The text is read after the run and while the capture still exists, then handed back through
  // Output so that callers can check status and text together.
  const EFI_STATUS  Status = ExecuteParsedCommand (&Session.mCmd);
  Output = Capture.Text ();
  return Status;
}

// The CLI's own version is still printed in full, the driver's version stays blank, and the error
// follows both. The command's status is EFI_NOT_FOUND.
TEST (ShowVersionTest, WithoutTheDriverTheVersionsComeWithoutTheirViewAndTheError)
{
  clitest::CliSession  Session;
  std::string          Output;

  // Boot services alone are installed here, with no driver loaded, in contrast to the fixture
  // below.
  ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
  // No view is bound on this path, so the list view shows the plain pairs.
  EXPECT_EQ (RunVersionLine (Session, "version", Output), EFI_NOT_FOUND);
  EXPECT_EQ (Output,
             "---Component=Tavix(R) Lumora(TM) Persistent Memory Command Line Interface\n"
             "Version=03.00.00.476\n"
             "---Component=Tavix(R) Lumora(TM) Persistent Memory Driver API\n"
             "Version=\n"
             "Error: Communication with the device driver failed.\n");
}

// Adds a CLI session to the simulated driver. Each test decides itself whether to call Start, and
// a platform description has to be set before that call.
class ShowVersionDriverTest : public drivertest::DriverFixture {
protected:
  clitest::CliSession  mSession;
};

TEST_F (ShowVersionDriverTest, TheTwoVersionLines)
{
  std::string  Output;

  // As for the command line: the binding is not started for "version".
  EXPECT_EQ (RunVersionLine (mSession, "version", Output), EFI_SUCCESS);
  EXPECT_EQ (Output, kCliVersionLine + kDriverVersionLine);
}

TEST_F (ShowVersionDriverTest, ModulesAboveTheKnownInterfaceAreNamed)
{
  std::string  Output;

  // Two modules; the one on channel 1 has interface 3.6.
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 2\nslot 0.0.0.1.1 = pmem fis=3.6\n");
  // The modules are looked at after the start, as the description takes effect through it.
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (Dimms ().size (), 2u);
  const sim::PmemModule  *pNewer = nullptr;
  // The newer module is found by its major number. A later match would replace an earlier one, so
  // this relies on the other module having a different major number.
  for (const sim::PmemModule &M : SimPlatform ().Modules) {
    if (M.FisMajor == 3) {
      pNewer = &M;
    }
  }
  ASSERT_NE (pNewer, nullptr);
  char  Handle[16];
  // The handle is printed with at least four hex digits, so a handle of 1 would read 0x0001.
  std::snprintf (Handle, sizeof (Handle), "0x%04x", DeviceHandleOf (*pNewer));

  EXPECT_EQ (RunVersionLine (mSession, "version", Output), EFI_SUCCESS);
  // The lines about modules end in "\r\n", while the two version lines before them end in "\n".
  // The count is 1 because the other module is not above 3.5.
  EXPECT_EQ (Output,
             kCliVersionLine + kDriverVersionLine + "PMem module " + Handle + " supports FIS 3.6\r\n" +
             "This dimcfg software version predates the firmware interface specification version "
             "(FIS | FWAPIVersion: 3.5) for 1 PMem module(s). It is recommended to update dimcfg.\r\n");
}

// Interface 3.5 is the boundary case: it equals the known version, so neither the module line nor
// the advice to update may appear.
TEST_F (ShowVersionDriverTest, ModulesUpToTheKnownInterfaceAreNotNamed)
{
  std::string  Output;

  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 2\nslot 0.0.0.1.1 = pmem fis=3.5\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (Dimms ().size (), 2u);
  EXPECT_EQ (RunVersionLine (mSession, "version", Output), EFI_SUCCESS);
  EXPECT_EQ (Output, kCliVersionLine + kDriverVersionLine);
}

} // namespace
