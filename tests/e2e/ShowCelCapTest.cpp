// show -cel and show -cap as whole command lines: the command effect log and
// the command access policy of the simulated modules in the table and XML
// forms, modules of different interface versions side by side, and the
// messages with their exit codes.

#include "GoldenLines.h"
#include "PopulationViolation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::FileLine;
using e2e::GoldenLine;
using e2e::Runner;
using e2e::TextLine;
using e2e::WithFaults;

// Three modules of interface versions 2.0, 2.1 and 2.3.
const std::string kMixedPlatform =
  "sockets = 1\ncontrollers = 1\nchannels = 3\n"
  "slot 0.0.0.0.1 = pmem fis=2.0\n"
  "slot 0.0.0.1.1 = pmem fis=2.1\n";

// Module 0x0011 is not manageable.
const std::string kOneUnmanageablePlatform =
  "sockets = 1\ncontrollers = 1\nchannels = 2\nslot 0.0.0.1.1 = pmem subsystem-vendor=0x1234\n";

// Setting the value on pmem instead of on one slot applies it to both modules here, so a command
// without a module list has nothing left to work on. That is how the cases reach "No functional
// PMem modules" for -cel and "No manageable PMem modules" for -cap.
const std::string kUnmanageablePlatform =
  "sockets = 1\ncontrollers = 1\nchannels = 2\npmem.subsystem-vendor = 0x1234\n";

// Shared by the tables that CapRows fills. The widths are fixed by these titles, so the padding in
// CapRows has to change together with this text.
const std::string kCapHeader =
  " DimmID | Opcode | SubOpcode | Restriction \n"
  "===========================================\n";

// The commands a module's policy covers: ten before 2.1, 03:F5 from 2.1 on,
// 09:03 from 2.3 on (open to the platform firmware only).
struct CapCommand {
  // Both codes are kept as printed text, not as numbers, because the table and the XML element
  // show them in the same "0x" form with two lower-case digits.
  const char *Op;
  const char *Sub;
  const char *Restriction;
  // Lowest minor version of interface 2.x whose modules are asked about the command. 0 takes in
  // each version used here, and 3 leaves out 2.0 and 2.1.
  int         MinMinor;
};

const CapCommand kCapCommands[] = {
  { "0x03", "0x01", "None", 0 }, { "0x03", "0xf0", "None", 0 }, { "0x03", "0xf1", "None", 0 },
  { "0x03", "0xf5", "None", 1 }, { "0x03", "0xf6", "None", 0 }, { "0x05", "0x01", "None", 0 },
  { "0x05", "0x06", "None", 0 }, { "0x05", "0x04", "None", 0 }, { "0x07", "0x01", "None", 0 },
  { "0x07", "0x09", "None", 0 }, { "0x09", "0x00", "None", 0 }, { "0x09", "0x03", "BIOS only", 3 },
};

// The table rows of one module of interface 2.Minor.
std::string CapRows (const std::string &Handle, int Minor) {
  // The literal blanks fill the cells up to the titles of kCapHeader: a four-character code and
  // three blanks take the place of "Opcode" and its blank. This holds only for handles of six
  // characters and codes of four. The last cell gets no padding.
  std::string Rows;
  for (const CapCommand &C : kCapCommands) {
    // With Minor 1 the row of 03:F5 passes (1 >= 1) and that of 09:03 does not (1 >= 3), which
    // leaves 11 rows.
    if (Minor >= C.MinMinor) {
      Rows += " " + Handle + " | " + C.Op + "   | " + C.Sub + "      | " + C.Restriction + "\n";
    }
  }
  return Rows;
}

// The XML elements of one module of interface 2.Minor; the first query's text given.
std::string CapXml (const std::string &Handle, int Minor, const std::string &FirstRestriction) {
  // The string being built also serves as the marker for the first element: it is empty only until
  // one element has been appended. FirstRestriction therefore goes to 03:01, the first entry, and
  // the others keep the text of the array.
  std::string Xml;
  for (const CapCommand &C : kCapCommands) {
    if (Minor >= C.MinMinor) {
      // The right side is put together before anything is appended, so Xml.empty () still tells
      // the state before this element. The restriction goes in unescaped, which is why a caller
      // passes "&lt;Invalid&gt;" and not "<Invalid>". DimmID closes the element here, while the
      // table has it in front.
      Xml += std::string ("  <OpCode>\n   <Opcode>") + C.Op + "</Opcode>\n   <SubOpcode>" + C.Sub +
             "</SubOpcode>\n   <Restriction>" + (Xml.empty () ? FirstRestriction : std::string (C.Restriction)) +
             "</Restriction>\n   <DimmID>" + Handle + "</DimmID>\n  </OpCode>\n";
    }
  }
  return Xml;
}

// Each case gives a name, the arguments, the platform, the expected text and the exit code; a last
// true marks XML output. An empty platform text stands for the default platform. The expected
// texts for -cap on kMixedPlatform are joined from CapRows in the order in which the modules must
// appear, so they check the order of modules as well as their rows.
std::vector<GoldenLine> Lines () {
  // The two commands treat the same unmanageable module differently when it is named: -cel does
  // not find it and exits with 1, -cap refuses it and exits with 201. In the faulted -cap runs a
  // failed query spoils only its own row: 03:01 prints Unsupported, 03:F0 prints <Invalid>, the
  // rows from 03:F1 on are back to None and the exit code stays 0. An unreadable log, in contrast,
  // prints no rows even for the second module.
  return {
    FileLine ("CelDefaultPlatform", { "show", "-cel" }, "", "show-cel.txt", 0),
    FileLine ("CelDefaultPlatformXml", { "show", "-o", "nvmxml", "-cel" }, "", "show-cel.xml", 0, true),
    TextLine ("CelOneModule", { "show", "-cel", "-dimm", "0x1121" }, "",
              " DimmID | Opcode | SubOpcode | CE Description \n"
              "==============================================\n"
              " 0x1121 | 0x01   | 0x00      | NE\n"
              " 0x1121 | 0x01   | 0x01      | NE\n"
              " 0x1121 | 0x02   | 0x00      | NE\n"
              " 0x1121 | 0x02   | 0x02      | NE\n"
              " 0x1121 | 0x03   | 0x01      | SSC, DCC\n"
              " 0x1121 | 0x04   | 0x01      | NE\n"
              " 0x1121 | 0x04   | 0x02      | NE\n"
              " 0x1121 | 0x04   | 0x03      | NE\n"
              " 0x1121 | 0x04   | 0x04      | NE\n"
              " 0x1121 | 0x04   | 0x06      | NE\n"
              " 0x1121 | 0x04   | 0x07      | NE\n"
              " 0x1121 | 0x05   | 0x01      | IDCC\n"
              " 0x1121 | 0x05   | 0x04      | IDCC\n"
              " 0x1121 | 0x05   | 0x06      | IDCC\n"
              " 0x1121 | 0x05   | 0x07      | IDCC\n"
              " 0x1121 | 0x06   | 0x01      | NE\n"
              " 0x1121 | 0x06   | 0x02      | NE\n"
              " 0x1121 | 0x06   | 0x06      | NE\n"
              " 0x1121 | 0x06   | 0x09      | NE\n"
              " 0x1121 | 0x06   | 0x0a      | NE\n"
              " 0x1121 | 0x06   | 0xca      | NE\n"
              " 0x1121 | 0x06   | 0xea      | NE\n"
              " 0x1121 | 0x07   | 0x01      | DCC\n"
              " 0x1121 | 0x08   | 0x00      | NE\n"
              " 0x1121 | 0x08   | 0x01      | NE\n"
              " 0x1121 | 0x08   | 0x02      | NE\n"
              " 0x1121 | 0x08   | 0x03      | NE\n"
              " 0x1121 | 0x08   | 0x04      | NE\n"
              " 0x1121 | 0x08   | 0x05      | NE\n"
              " 0x1121 | 0x08   | 0xff      | NE\n"
              " 0x1121 | 0x09   | 0x00      | IDPC\n"
              " 0x1121 | 0x0a   | 0x01      | TM\n"
              " 0x1121 | 0x0a   | 0x02      | TM\n"
              " 0x1121 | 0x0a   | 0x03      | TM\n", 0),
    // A module that is not manageable is not functional either.
    TextLine ("CelNotFunctional", { "show", "-cel", "-dimm", "0x0011" }, kOneUnmanageablePlatform,
              "PMem module not found. Invalid DimmID: 0x0011\n", 1),
    TextLine ("CelNoFunctionalModule", { "show", "-cel" }, kUnmanageablePlatform,
              "No functional PMem modules in the system.\n", 1),
    TextLine ("CelHelp", { "show", "-cel", "-h" }, "",
              "    Show command effect log (CEL) for one or more PMem modules.\n"
              "    show  [OPTIONS] -cel (DimmIDs) [ -dimm[DimmIDs]] \n"
              "\n"
              "[OPTIONS]\n"
              "   [-help|-h] : Display Help for the command\n"
              "   [-verbose|-v] : Change the Debug Level Message Display\n"
              "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
              "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
              "   [-lpmb] : Used to specify large transport payload size\n"
              "   [-spmb] : Used to specify small transport payload size\n"
              "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
              "\n"
              "\n", 0),

    FileLine ("CapDefaultPlatform", { "show", "-cap" }, "", "show-cap.txt", 0),
    FileLine ("CapDefaultPlatformXml", { "show", "-o", "nvmxml", "-cap" }, "", "show-cap.xml", 0, true),
    // Each module answers for the commands of its own interface version.
    TextLine ("CapMixedVersions", { "show", "-cap" }, kMixedPlatform,
              kCapHeader + CapRows ("0x0001", 0) + CapRows ("0x0011", 1) + CapRows ("0x0021", 3), 0),
    TextLine ("CapListedModulesInTheirOrder", { "show", "-dimm", "0x0021,0x0001", "-cap" }, kMixedPlatform,
              kCapHeader + CapRows ("0x0021", 3) + CapRows ("0x0001", 0), 0),
    // A command the module cannot tell about, and a query that fails.
    WithFaults (TextLine ("CapUnsupportedAndFailedQueries", { "show", "-dimm", "0x0001", "-cap" }, kMixedPlatform,
                          " DimmID | Opcode | SubOpcode | Restriction \n"
                          "===========================================\n"
                          " 0x0001 | 0x03   | 0x01      | Unsupported\n"
                          " 0x0001 | 0x03   | 0xf0      | <Invalid>\n"
                          " 0x0001 | 0x03   | 0xf1      | None\n"
                          " 0x0001 | 0x03   | 0xf6      | None\n"
                          " 0x0001 | 0x05   | 0x01      | None\n"
                          " 0x0001 | 0x05   | 0x06      | None\n"
                          " 0x0001 | 0x05   | 0x04      | None\n"
                          " 0x0001 | 0x07   | 0x01      | None\n"
                          " 0x0001 | 0x07   | 0x09      | None\n"
                          " 0x0001 | 0x09   | 0x00      | None\n", 0),
                { e2e::FirmwareFault (0x0001, 0x06, 0xCA, 1, 1), e2e::FirmwareFault (0x0001, 0x06, 0xCA, 3, 1) }),
    // The text of a failed query stays inside its element.
    WithFaults (TextLine ("CapFailedQueryXml", { "show", "-o", "nvmxml", "-dimm", "0x0001", "-cap" }, kMixedPlatform,
                          "<?xml version=\"1.0\"?>\n"
                          " <OpCodePolicyList>\n" + CapXml ("0x0001", 0, "&lt;Invalid&gt;") +
                          " </OpCodePolicyList>\n", 0, true),
                { e2e::FirmwareFault (0x0001, 0x06, 0xCA, 3, 1) }),
    // A log that cannot be read ends the command.
    WithFaults (TextLine ("CelUnreadableLog", { "show", "-cel", "-dimm", "0x0001,0x0011" }, kMixedPlatform,
                          "Error: Internal function error.\n", 1),
                { e2e::FirmwareFault (0x0001, 0x08, 0xFF, 3) }),
    TextLine ("CapNotManageable", { "show", "-dimm", "0x0011", "-cap" }, kOneUnmanageablePlatform,
              "Error: The specified device is not manageable by the driver.\n", 201),
    TextLine ("CapUnknownModule", { "show", "-dimm", "0x9999", "-cap" }, "",
              "PMem module not found. Invalid DimmID: 0x9999\n", 1),
    TextLine ("CapNoManageableModule", { "show", "-cap" }, kUnmanageablePlatform,
              "No manageable PMem modules in the system.\n", 1),
    TextLine ("CapHelp", { "show", "-cap", "-h" }, "",
              "    Show command access policy (CAP) restrictions for one ore more PMem module(s).\n"
              "    show  [OPTIONS][ -dimm[DimmIDs]]  -cap \n"
              "\n"
              "[OPTIONS]\n"
              "   [-help|-h] : Display Help for the command\n"
              "   [-verbose|-v] : Change the Debug Level Message Display\n"
              "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
              "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
              "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
              "\n"
              "\n", 0),
  };
}

GOLDEN_LINE_SUITE (ShowCelCap, ShowCelCapLines, Lines ());

// The runner is the test parameter, so the same sequence of command lines is checked once for each
// runner.
class ShowCelPopulationTest : public ::testing::TestWithParam<Runner> {};

// Module 0x0001 in population violation: named, it is refused; else it is
// left out without a word and its log is not read.
TEST_P (ShowCelPopulationTest, AModuleInPopulationViolation) {
  // One CommandLine is reused for all the runs below. Platform and Adjust stay in force until they
  // are assigned again, and only Args changes between the first three runs.
  e2e::CommandLine Line;
  Line.Platform = "sockets = 1\ncontrollers = 1\nchannels = 2\n";
  // The argument is the position of the module, counted from 0 in handle order: 0 is module 0x0001
  // and 1 is module 0x0011.
  Line.Adjust   = e2e::InPopulationViolation (0);

  Line.Args = { "show", "-cel", "-dimm", "0x0001" };
  e2e::CheckOutput (GetParam (), Line, e2e::AsPrinted ("Error: The specified device is in population violation.\n"), 201);

  // The run that names only the other module supplies the expected text for the run without a
  // list. If the two outputs are equal, module 0x0001 has left neither rows nor a message behind.
  Line.Args                = { "show", "-cel", "-dimm", "0x0011" };
  const e2e::Outcome Other = e2e::Run (GetParam (), Line);
  // An ASSERT, because the output of a failed run would be a useless expectation for the
  // comparison below.
  ASSERT_EQ (Other.ExitCode, 0) << Other.Output;
  Line.Args              = { "show", "-cel" };
  // Other.Output is already the output of a run and is passed as it is, whereas the expected texts
  // written as literals here go through AsPrinted first.
  const e2e::Outcome All = e2e::CheckOutput (GetParam (), Line, Other.Output, 0);
  // Equal output alone does not show that the log was left unread, so the recorded requests are
  // searched too. 08:FF is the request that reads the log.
  for (const sim::TrafficEntry &Entry : All.Traffic) {
    EXPECT_FALSE (Entry.Opcode == 0x08 && Entry.SubOpcode == 0xFF && Entry.DeviceHandle == 0x0001);
  }

  // This replaces the earlier adjustment, so module 0 has to be put in violation again along with
  // module 1. Args still holds the plain "show -cel" of the run before.
  Line.Adjust = [] (sim::Platform &P) {
    e2e::InPopulationViolation (0) (P);
    e2e::InPopulationViolation (1) (P);
  };
  // With both modules excluded the message speaks of manageable modules, although the same command
  // says "No functional PMem modules" on kUnmanageablePlatform.
  e2e::CheckOutput (GetParam (), Line, e2e::AsPrinted ("No manageable PMem modules in the system.\n"), 1);
}

INSTANTIATE_TEST_SUITE_P (Runners, ShowCelPopulationTest, e2e::BothRunners (), e2e::RunnerParamName);

// One policy query per covered command of each module: 10 + 11 + 12.
TEST (ShowCapTraffic, AsksEachModuleForItsOwnCommands) {
  e2e::CommandLine Line;
  Line.Args     = { "show", "-cap" };
  Line.Platform = kMixedPlatform;
  // The total follows from kCapCommands and the three versions of kMixedPlatform. A new entry with
  // MinMinor 0 would raise it by three to 36, one with MinMinor 3 by one to 34.
  EXPECT_EQ (e2e::CountRequests (e2e::Run (Runner::InProcess, Line), 0x06, 0xCA), 33u);
}

}  // namespace
