/*
 * Checks the help texts built from the registered command templates, comparing them character by
 * character, blanks included. BuildAllCommandsHelp gives the overall list, and BuildCommandHelp
 * gives a short form or a detailed form. The detailed form depends on the command left by a parsed
 * line, while the short form needs at most a verb. Both builders return pool texts that the tests
 * release.
 */
#include <cli/Help.h>

#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace clitest;

namespace {

// The expected texts below are typed from the help rules for the fixture
// templates of CliTestSupport.h.

const std::string  kClosing =
  " Please see dimcfg <verb> -help <command> i.e 'dimcfg show -help -dimm' for more information on specific command \n";

// Each description carries its indent and line end, so a usage line can be appended directly.
const std::string  kTopologyHelp = "    Show the topology of the memory installed.\n";
const std::string  kSocketHelp   = "    Show basic information about the physical processors.\n";
const std::string  kDimmHelp     = "    Show information about one or more PMem modules.\n";
const std::string  kCreateHelp   = "    Provision capacity on one or more PMem modules into regions\n";
const std::string  kDumpHelp     =
  "    Store the currently configured memory allocation settings for all PMem modules in the system to a file.\n";
const std::string  kStartHelp = "    Run a diagnostic test on one or more PMem modules.\n";

// An option line starts with its line end and has none at its close, so these pieces can follow
// "[OPTIONS]" and each other in any order.
const std::string  kHelpLine    = "\n   [-help|-h] : Display Help for the command";
const std::string  kVerboseLine = "\n   [-verbose|-v] : Change the Debug Level Message Display";
const std::string  kOutputLine  = "\n   [-output|-o(text|nvmxml)] : Changes the output format.";
const std::string  kUnitsLine   = "\n   [-units|-u(B|MB|MiB|GB|GiB|TB|TiB)] : Desired Unit for display";

// In the detailed form an optional target stands in brackets with a blank inside, as in "[
// -dimm[DimmIDs]]", and a required one stands bare. The short form places its blanks differently,
// so the texts can't be shared.
const std::string  kTopologyDetailed =
  kTopologyHelp + "    show  [OPTIONS] -topology [ -dimm[DimmIDs]] [ -socket[SocketIDs]] \n\n[OPTIONS]" + kHelpLine +
  kVerboseLine + kOutputLine + kUnitsLine + "\n\n\n";
const std::string  kSocketDetailed =
  kSocketHelp + "    show  [OPTIONS] -socket[SocketIDs] \n\n[OPTIONS]" + kHelpLine + kVerboseLine + kOutputLine +
  kUnitsLine + "\n\n\n";
// The command's own options, -all and -display, come between the verbose and the output line.
const std::string  kDimmDetailed =
  kDimmHelp + "    show  [OPTIONS] -dimm[DimmIDs] [ -socket[SocketIDs]] \n\n[OPTIONS]" + kHelpLine + kVerboseLine +
  "\n   [-all|-a] : Shows all attributes"
  "\n   [-display|-d(Attributes)] : Filter the returned attributes" +
  kOutputLine + kUnitsLine + "\n\n\n";

// The help of one command as it is held in the registry after a parse.
class HelpTextTest : public RegistryTest {
protected:
  // Copies the text into a string before releasing the pool buffer, so callers own nothing. Cases
  // that expect a null result call BuildCommandHelp directly instead.
  std::string Build (COMMAND *pCmd, BOOLEAN Detailed) {
    CHAR16       *pText = BuildCommandHelp (pCmd, Detailed);
    std::string  Text   = Narrow (pText);

    ReleasePool (pText);
    return Text;
  }

  // Parses the line first, because the detailed form is built from what the parser leaves in mCmd.
  // The parse must succeed even for lines that fit no command, and a failure shows the syntax
  // error.
  std::string DetailedHelpOf (const std::string &Line) {
    EXPECT_FALSE (EFI_ERROR (ParseLine (Line))) << Line << ": " << SyntaxError ();
    return Build (&mCmd, TRUE);
  }
};

// This list shows targets without marking the optional ones, whereas the short form puts those in
// brackets. Required options such as -destination and -mode come before the targets. The
// properties of create are not listed, but Level of start is.
TEST_F (HelpTextTest, AllCommandsListEveryEntryWithItsTargets)
{
  CHAR16  *pText;

  // Hidden is not looked at in this list.
  gRegisteredCommands[1].Hidden = TRUE;
  pText = BuildAllCommandsHelp ();
  EXPECT_EQ (Narrow (pText),
             kTopologyHelp + "    show -topology -dimm[DimmIDs] -socket[SocketIDs] \n\n" +
             kSocketHelp + "    show -socket[SocketIDs] \n\n" +
             kDimmHelp + "    show -dimm[DimmIDs] -socket[SocketIDs] \n\n" +
             kCreateHelp + "    create -dimm[DimmIDs] -goal -socket[SocketIDs] \n\n" +
             kDumpHelp + "    dump -destination (filename) -system -config \n\n" +
             kStartHelp + "    start -mode (A|B )-diagnostic(Quick|Config) -dimm[DimmIDs]  Level=(1|2)\n\n" +
             kClosing);
  ReleasePool (pText);
}

// Brackets depend on the command and not on the target: -dimm is required in "show -dimm
// [DimmIDs]" but optional in "create [-dimm [DimmIDs]]". A target without a value keeps the blank
// meant for it, hence the two blanks after -topology.
TEST_F (HelpTextTest, ShortFormOfEveryCommand)
{
  const std::string  All =
    kTopologyHelp + "    show -topology  [-dimm [DimmIDs]] [-socket [SocketIDs]] \n\n" +
    kSocketHelp + "    show -socket [SocketIDs] \n\n" +
    kDimmHelp + "    show -dimm [DimmIDs] [-socket [SocketIDs]] \n\n" +
    kCreateHelp + "    create [-dimm [DimmIDs]] -goal  [-socket [SocketIDs]] \n\n" +
    kDumpHelp + "    dump -destination (filename) -system  -config  \n\n" +
    kStartHelp + "    start -mode (A|B )-diagnostic (Quick|Config) [-dimm [DimmIDs]]  Level=(1|2)\n\n";

  // Without a command, the short form covers all verbs in registry order.
  EXPECT_EQ (Build (nullptr, FALSE), All);

  // A hidden command is left out of the short list.
  gRegisteredCommands[1].Hidden = TRUE;
  // Entry 1 is show -socket. The expected text is the topology entry followed by All from the
  // -dimm description onwards, so exactly the hidden entry drops out.
  EXPECT_EQ (Build (nullptr, FALSE),
             kTopologyHelp + "    show -topology  [-dimm [DimmIDs]] [-socket [SocketIDs]] \n\n" +
             All.substr (All.find (kDimmHelp)));
}

TEST_F (HelpTextTest, ShortFormOfAVerb)
{
  COMMAND  Cmd{};

  // The registered verb is "show", so the upper-case spelling also checks that case is ignored.
  CopyName (Cmd.Verb, u"SHOW");
  // The usage lines of a syntax error: no descriptions, five blanks.
  EXPECT_EQ (Build (&Cmd, FALSE), kShowUsage);

  // Help asked for: with the descriptions.
  Cmd.ShowHelp = TRUE;
  // ShowHelp is the one thing changed since the call above, and it alone brings in the
  // descriptions and the blank lines between entries.
  EXPECT_EQ (Build (&Cmd, FALSE),
             kTopologyHelp + "    show -topology  [-dimm [DimmIDs]] [-socket [SocketIDs]] \n\n" +
             kSocketHelp + "    show -socket [SocketIDs] \n\n" +
             kDimmHelp + "    show -dimm [DimmIDs] [-socket [SocketIDs]] \n\n");

  CopyName (Cmd.Verb, u"list");
  // An unknown verb gives null and not an empty text.
  EXPECT_EQ (BuildCommandHelp (&Cmd, FALSE), nullptr);
  // The detailed form needs a command, so a null one gives null here, although the short form
  // accepts it.
  EXPECT_EQ (BuildCommandHelp (nullptr, TRUE), nullptr);
}

TEST_F (HelpTextTest, DetailedFormOfTheCommandTheLineFits)
{
  // The target -dimm also occurs in show -topology, but as an optional one next to the required
  // -topology, so show -dimm is the command that fits.
  const std::string  Dimm = DetailedHelpOf ("show -h -dimm");

  EXPECT_EQ (Dimm, kDimmDetailed);
  // The beginning as the documented example of show -dimm has it.
  EXPECT_EQ (Dimm.rfind ("    Show information about one or more PMem modules.\n"
                         "    show  [OPTIONS] -dimm[DimmIDs] [ -socket[SocketIDs]] \n\n[OPTIONS]\n"
                         "   [-help|-h] : Display Help for the command\n"
                         "   [-verbose|-v] : Change the Debug Level Message Display",
                         0),
             0u);

  // show -topology shares -socket and is chosen first, but show -socket fits.
  EXPECT_EQ (DetailedHelpOf ("show -h -socket"), kSocketDetailed);
}

// When no command fits, the targets given narrow the choice: -dimm selects the topology and dimm
// commands and leaves out show -socket, which lacks it. The detailed texts then follow each other
// in registry order.
TEST_F (HelpTextTest, DetailedFormOfCommandsSharingATarget)
{
  // No show command fits "-dimm 1 -config"; those with -dimm are shown.
  EXPECT_EQ (DetailedHelpOf ("show -h -dimm 1 -config"), kTopologyDetailed + kDimmDetailed);
  // No target and no fit: every command of the verb.
  EXPECT_EQ (DetailedHelpOf ("show -d"), kTopologyDetailed + kSocketDetailed + kDimmDetailed);
}

TEST_F (HelpTextTest, DetailedFormWithPropertiesRequiredPartsAndAFile)
{
  // "%%" stays doubled in the built text, since the text is a format that is resolved when it is
  // printed. Options without a short name, such as -ddrt, show no "|" part.
  EXPECT_EQ (DetailedHelpOf ("create -h -goal"),
             kCreateHelp + "    create  [OPTIONS][ -dimm[DimmIDs]]  -goal [ -socket[SocketIDs]] [PROPERTIES ...]"
             "\n\n[OPTIONS]" + kHelpLine + kVerboseLine +
             "\n   [-force|-f] : Suppress confirmation" + kOutputLine + kUnitsLine +
             "\n   [-ddrt] : Used to specify DDRT as the desired transport protocol"
             "\n   [-smbus] : Used to specify SMBUS as the desired transport protocol"
             "\n   [-lpmb] : Used to specify large transport payload size"
             "\n   [-spmb] : Used to specify small transport payload size"
             "\n"
             "\n[PROPERTIES]"
             "\n   MemoryMode=(0|%%) "
             "\n   PersistentMemoryType=(AppDirect|AppDirectNotInterleaved) "
             "\n   NamespaceLabelVersion=(1.1|1.2) " +
             std::string (17, ' ') + "\n\n");

  // A required option follows the text before it, without a description.
  EXPECT_EQ (DetailedHelpOf ("start -h -diagnostic"),
             kStartHelp + "    start  [OPTIONS] -diagnostic (Quick|Config) [ -dimm[DimmIDs]] [PROPERTIES ...]"
             "\n\n[OPTIONS]" + kHelpLine + kVerboseLine + "-mode|-m(A|B)"
             "\n"
             "\n[PROPERTIES]"
             "\n   Level=(1|2) " +
             std::string (19, ' ') + "\n\n");

  // The usage line names the value "(filename)" while the option line says "(file)": the two come
  // from different texts and must both be kept. Without properties the text ends after the options
  // with three line ends.
  EXPECT_EQ (DetailedHelpOf ("dump -h -system -config"),
             kDumpHelp + "    dump  [OPTIONS]-destination (filename)  -system  -config \n\n[OPTIONS]" + kHelpLine +
             kVerboseLine + "\n   [-destination(file)] : Destination file\n\n\n");
}

}  // namespace
