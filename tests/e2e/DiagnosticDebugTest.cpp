// start -diagnostic and dump -debug as whole command lines: every test over
// a healthy platform and over platforms with faults, the debug logs of the
// simulated modules saved and decoded with a dictionary, and the messages
// with their exit codes.

#include "GoldenLines.h"

#include "support/TestEnvironment.h"

#include <sim/Tables.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using e2e::GoldenLine;
using e2e::Runner;
using e2e::TextLine;
using e2e::WithFaults;

// Two modules: 0x0001 and 0x0011.
const std::string kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\n";
// Three modules: 0x0001, 0x0011 and 0x0021.
const std::string kThreeModules = "sockets = 1\ncontrollers = 1\nchannels = 3\n";

// The lines of one sub-test: its name, state and numbered messages.
std::string SubTest (const std::string &Name, const std::string &State, const std::vector<std::string> &Messages = {}) {
  // State lines are indented six spaces and the name line three, so a call without messages, such
  // as SubTest ("Health", "Ok"), gives exactly two lines: "   --SubTest = Health" and "      State
  // = Ok".
  std::string Text = "   --SubTest = " + Name + "\n      State = " + State + "\n";
  // Numbering is per sub-test and starts at 1: two findings under Health become Message.1 and
  // Message.2, and the next sub-test begins at Message.1 again. The order of Messages is therefore
  // part of what a case asserts.
  for (size_t Index = 0; Index < Messages.size (); ++Index) {
    Text += "      Message." + std::to_string (Index + 1) + " = " + Messages[Index] + "\n";
  }
  return Text;
}

// The head of one test; no message line for an empty one.
std::string Test (const std::string &Name, const std::string &State, const std::string &Message) {
  // The leading newline puts a blank line before each test, so expected outputs are built by plain
  // concatenation: Test, its sub-tests, then the next Test. The cases below pass an empty Message
  // for a Warning, Failed or Aborted test, whose findings stand under the sub-tests instead.
  return "\n--Test = " + Name + "\n   State = " + State + "\n" + (Message.empty () ? "" : "   Message = " + Message + "\n");
}

// The healthy blocks fix the order of the sub-tests as well as their text. Rows append them in the
// order Quick, Config, Security, FW, whatever order the command line lists, so "fw,quick" expects
// kQuickOk + kFwOk.
const std::string kQuickOk = Test ("Quick", "Ok", "The quick health check succeeded.") + SubTest ("Manageability", "Ok") +
                             SubTest ("Boot status", "Ok") + SubTest ("Health", "Ok");
const std::string kConfigOk = Test ("Config", "Ok", "The platform configuration check succeeded.") +
                              SubTest ("PMem module specs", "Ok") + SubTest ("Duplicate PMem module", "Ok") +
                              SubTest ("System Capability", "Ok") + SubTest ("Namespace LSA", "Ok") +
                              SubTest ("PCD", "Ok");
const std::string kSecurityOk = Test ("Security", "Ok", "The security check succeeded.") +
                                SubTest ("Encryption status", "Ok") + SubTest ("Inconsistency", "Ok");
const std::string kFwOk = Test ("FW", "Ok", "The firmware consistency and settings check succeeded.") +
                          SubTest ("FW Consistency", "Ok") + SubTest ("Viral Policy", "Ok") +
                          SubTest ("Threshold check", "Ok") + SubTest ("System Time", "Ok");

// Shared by the two rows in which the partition data of module 0x0001 cannot be read,
// ConfigPcdBusy and ConfigModuleLost. One lost read shows up twice there, once under Namespace LSA
// and once under PCD.
const std::string kNoNamespaceInformation =
  "The platform configuration check was unable to retrieve the namespace information.";
const std::string kPcdInvalid0001 =
  "The platform configuration check detected PCD contains invalid data on PMem module 0x0001.";

// A row gives the name, the arguments, the platform text, the expected output and the exit code.
// Findings do not change the exit code: the Warning and Failed rows end with 0. An aborted
// Security or FW test ends with 1, while the aborted Quick test in QuickHealthLost still ends with
// 0. A target that is not in the list ends with 201 and an unknown module with 1.
std::vector<GoldenLine> DiagnosticCases () {
  // Two rows hold numbers that are easy to misread. A platform vendor of 0x1234 is expected as
  // 0x3412, with its two bytes swapped. In the register value 0x381500F0 bits 18 and 20 are both
  // set, since bits 16 to 23 are 0x15, so only the reboot is reported; in 0x180100F0 those bits
  // are 0x01, so both are clear and two messages appear.
  return {
    TextLine ("AllTestsHealthy", { "start", "-diagnostic" }, "", kQuickOk + kConfigOk + kSecurityOk + kFwOk, 0),
    // Listed in any order and case, the tests run quick first.
    TextLine ("ListedTestsRunInMaskOrder", { "start", "-diagnostic", "fw,quick" }, kTwoModules, kQuickOk + kFwOk, 0),
    TextLine ("OneTest", { "start", "-diagnostic", "CONFIG" }, kTwoModules, kConfigOk, 0),
    TextLine ("UnknownTest", { "start", "-diagnostic", "Quick,Memory" }, "",
              "Error: Invalid diagnostics target, valid values are: Quick|Config|Security|FW\n", 201),
    TextLine ("EmptyTestItem", { "start", "-diagnostic", ",Quick" }, "",
              "Error: Invalid diagnostics target, valid values are: Quick|Config|Security|FW\n", 201),
    TextLine ("UnknownModule", { "start", "-diagnostic", "Quick", "-dimm", "0x9999" }, "",
              "PMem module not found. Invalid DimmID: 0x9999\n", 1),

    // Each module's findings are numbered in their sub-test.
    TextLine ("QuickBadHealth", { "start", "-diagnostic", "Quick" }, kTwoModules + "pmem.health = 2\n",
              Test ("Quick", "Warning", "") + SubTest ("Manageability", "Ok") + SubTest ("Boot status", "Ok") +
                SubTest ("Health", "Warning",
                         { "The quick health check detected that PMem module 0x0001 is reporting a bad health state "
                           "Critical failure.",
                           "The quick health check detected that PMem module 0x0011 is reporting a bad health state "
                           "Critical failure." }),
              0),
    // "-dimm" narrows the quick test only.
    TextLine ("QuickNarrowedToAHealthyModule", { "start", "-diagnostic", "Quick,Security", "-dimm", "0x0011" },
              kTwoModules + "slot 0.0.0.0.1 = pmem health=2\n", kQuickOk + kSecurityOk, 0),
    TextLine ("QuickRebootRequired", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" },
              kTwoModules + "slot 0.0.0.0.1 = pmem bsr=0x00000004381500F0\n",
              Test ("Quick", "Failed", "") + SubTest ("Manageability", "Ok") +
                SubTest ("Boot status", "Failed",
                         { "The quick health check detected that PMem module 0x0001 is reporting reboot required." }) +
                SubTest ("Health", "Ok"),
              0),
    TextLine ("QuickUnmanageableModule", { "start", "-diagnostic", "Quick" },
              kTwoModules + "slot 0.0.0.1.1 = pmem subsystem-vendor=0x1234\n",
              Test ("Quick", "Warning", "") +
                SubTest ("Manageability", "Warning",
                         { "The quick health check detected that PMem module 0x0011 is not manageable because "
                           "subsystem vendor ID 0x3412 is not supported." }) +
                SubTest ("Boot status", "Ok") + SubTest ("Health", "Ok"),
              0),
    // Register bits 18 and 20 clear: the DDRT I/O start and the mailbox, in that order.
    TextLine ("QuickDdrtAndMailboxNotReady", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" },
              kTwoModules + "slot 0.0.0.0.1 = pmem bsr=0x00000004180100F0\n",
              Test ("Quick", "Failed", "") + SubTest ("Manageability", "Ok") +
                SubTest ("Boot status", "Failed",
                         { "PMem module 0x0001 is reporting that the DDRT IO Init did not start.",
                           "PMem module 0x0001 is reporting that the mailbox interface is not ready." }) +
                SubTest ("Health", "Ok"),
              0),
    // Without a manageable module only the quick test looks at the modules.
    TextLine ("NoManageableModules", { "start", "-diagnostic" }, kTwoModules + "pmem.subsystem-vendor = 0x1234\n",
              Test ("Quick", "Warning", "") +
                SubTest ("Manageability", "Warning",
                         { "The quick health check detected that PMem module 0x0001 is not manageable because "
                           "subsystem vendor ID 0x3412 is not supported.",
                           "The quick health check detected that PMem module 0x0011 is not manageable because "
                           "subsystem vendor ID 0x3412 is not supported." }) +
                Test ("Config", "Ok", "The platform configuration check detected that there are no manageable PMem "
                                      "modules.") +
                Test ("Security", "Ok", "The security check detected that there are no manageable PMem modules.") +
                Test ("FW", "Ok", "The firmware consistency and settings check detected that there are no manageable "
                                  "PMem modules."),
              0),
    // A damaged label area of one module.
    TextLine ("ConfigUnreadableLabels", { "start", "-diagnostic", "Config" }, kTwoModules,
              Test ("Config", "Failed", "") + SubTest ("PMem module specs", "Ok") +
                SubTest ("Duplicate PMem module", "Ok") + SubTest ("System Capability", "Ok") +
                SubTest ("Namespace LSA", "Failed",
                         { "The platform configuration check was unable to retrieve the namespace information." }) +
                SubTest ("PCD", "Ok"),
              0),
    TextLine ("SecurityInconsistent", { "start", "-diagnostic", "Security" },
              kThreeModules + "slot 0.0.0.2.1 = pmem security=0x6\n",
              Test ("Security", "Warning", "") + SubTest ("Encryption status", "Ok") +
                SubTest ("Inconsistency", "Warning",
                         { "The security check detected that security settings are inconsistent 2 Disabled, 1 "
                           "Locked." }),
              0),
    TextLine ("FwNonoptimalVersion", { "start", "-diagnostic", "FW" },
              kTwoModules + "slot 0.0.0.1.1 = pmem firmware=2.2.0.1400\n",
              Test ("FW", "Warning", "") +
                SubTest ("FW Consistency", "Warning",
                         { "The firmware consistency and settings check detected that firmware version on PMem module "
                           "0x0011 with subsystem device ID 0x097b is nonoptimal, preferred version is "
                           "02.02.00.1553." }) +
                SubTest ("Viral Policy", "Ok") + SubTest ("Threshold check", "Ok") + SubTest ("System Time", "Ok"),
              0),
    // Health data that cannot be read aborts the firmware test, which is the command's result.
    WithFaults (TextLine ("FwAbortedIsTheResult", { "start", "-diagnostic", "Quick,FW", "-dimm", "0x0011" }, kTwoModules,
                          kQuickOk + Test ("FW", "Aborted", "") + SubTest ("FW Consistency", "Ok") +
                            SubTest ("Viral Policy", "Ok") +
                            SubTest ("Threshold check", "Aborted",
                                     { "An internal error caused the firmware consistency and settings check to "
                                       "abort." }) +
                            SubTest ("System Time", "Ok"),
                          1),
                { e2e::FirmwareFault (0x0001, 0x08, 0x00, 3) }),
    // A busy module is no finding: the test still succeeds.
    WithFaults (TextLine ("QuickBusyModule", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" }, kTwoModules,
                          Test ("Quick", "Ok", "The quick health check succeeded.") + SubTest ("Manageability", "Ok") + SubTest ("Boot status", "Ok") +
                            SubTest ("Health", "Ok", { "The quick health check detected that PMem module 0x0001 is busy." }),
                          0),
                { [] { sim::Fault F = e2e::FirmwareFault (0x0001, 0x08, 0x00, 0); F.Kind = sim::FaultKind::Busy; return F; } () }),
    // The tests' own reads fail. Without a boot status the health of the
    // module is not looked at.
    WithFaults (TextLine ("QuickBsrLost", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" }, kTwoModules,
                          Test ("Quick", "Failed", "") + SubTest ("Manageability", "Ok") +
                            SubTest ("Boot status", "Failed",
                                     { "The quick health check detected that the boot status register of PMem module "
                                       "0x0001 is not readable." }),
                          0),
                { e2e::NoResponseFault (0x0001, 0xFD, 0x03) }),
    // A training status that cannot be read counts as training not complete.
    WithFaults (TextLine ("QuickTrainingStatusBusy", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" }, kTwoModules,
                          Test ("Quick", "Failed", "") + SubTest ("Manageability", "Ok") +
                            SubTest ("Boot status", "Failed",
                                     { "PMem module 0x0001 is reporting that the DDRT IO Init is not complete." }) +
                            SubTest ("Health", "Ok"),
                          0),
                { e2e::BusyFault (0x0001, 0x06, 0x06) }),
    WithFaults (TextLine ("QuickHealthLost", { "start", "-diagnostic", "Quick", "-dimm", "0x0001" }, kTwoModules,
                          Test ("Quick", "Aborted", "") + SubTest ("Manageability", "Ok") + SubTest ("Boot status", "Ok") +
                            SubTest ("Health", "Aborted"),
                          0),
                { e2e::NoResponseFault (0x0001, 0x08, 0x00) }),
    WithFaults (TextLine ("ConfigPcdBusy", { "start", "-diagnostic", "Config" }, kTwoModules,
                          Test ("Config", "Failed", "") + SubTest ("PMem module specs", "Ok") +
                            SubTest ("Duplicate PMem module", "Ok") + SubTest ("System Capability", "Ok") +
                            SubTest ("Namespace LSA", "Failed", { kNoNamespaceInformation }) +
                            SubTest ("PCD", "Failed", { kPcdInvalid0001 }),
                          0),
                { e2e::BusyFault (0x0001, 0x06, 0x01) }),
    // Partition sizes that never come back leave the module non-functional.
    WithFaults (TextLine ("ConfigModuleLost", { "start", "-diagnostic", "Config" }, kTwoModules,
                          Test ("Config", "Failed", "") +
                            SubTest ("PMem module specs", "Failed",
                                     { "The platform configuration check detected that PMem module with physical ID "
                                       "0x0001 is present in the system but failed to initialize." }) +
                            SubTest ("Duplicate PMem module", "Ok") + SubTest ("System Capability", "Ok") +
                            SubTest ("Namespace LSA", "Failed", { kNoNamespaceInformation }) +
                            SubTest ("PCD", "Failed", { kPcdInvalid0001 }),
                          0),
                { e2e::NoResponseFault (0x0001, 0x06, 0x01) }),
    WithFaults (TextLine ("SecurityStateUnreadable", { "start", "-diagnostic", "Security" }, kTwoModules,
                          Test ("Security", "Aborted", "") + SubTest ("Encryption status", "Ok") +
                            SubTest ("Inconsistency", "Aborted", { "An internal error caused the security check to abort." }),
                          1),
                { e2e::FirmwareFault (0x0001, 0x02, 0x00, 3) }),
    WithFaults (TextLine ("FwThresholdsBusy", { "start", "-diagnostic", "FW" }, kTwoModules,
                          Test ("FW", "Aborted", "") + SubTest ("FW Consistency", "Ok") + SubTest ("Viral Policy", "Ok") +
                            SubTest ("Threshold check", "Aborted",
                                     { "An internal error caused the firmware consistency and settings check to "
                                       "abort." }) +
                            SubTest ("System Time", "Ok"),
                          1),
                { e2e::BusyFault (0x0001, 0x04, 0x01) }),
    // Forced onto an interface that is down, the module cannot even be identified.
    TextLine ("QuickOverSmbusWhileDown", { "start", "-smbus", "-diagnostic", "Quick", "-dimm", "0x0001" },
              kTwoModules + "slot 0.0.0.0.1 = pmem smbus=down\n",
              Test ("Quick", "Warning", "") +
                SubTest ("Manageability", "Warning",
                         { "The quick health check detected that PMem module 0x0001 is not manageable because firmware "
                           "API version N/A is not supported." }),
              0),
    // Sub-test states follow the test's in the flattened XML form.
    TextLine ("QuickXml", { "start", "-o", "nvmxml", "-diagnostic", "Quick" }, kTwoModules,
              "<?xml version=\"1.0\"?>\n"
              " <DiagnosticList>\n"
              "  <SubTest>\n   <SubTest>Manageability</SubTest>\n   <State>Ok</State>\n   <Test>Quick</Test>\n"
              "   <Message>The quick health check succeeded.</Message>\n  </SubTest>\n"
              "  <SubTest>\n   <SubTest>Boot status</SubTest>\n   <State>Ok</State>\n   <Test>Quick</Test>\n"
              "   <Message>The quick health check succeeded.</Message>\n  </SubTest>\n"
              "  <SubTest>\n   <SubTest>Health</SubTest>\n   <State>Ok</State>\n   <Test>Quick</Test>\n"
              "   <Message>The quick health check succeeded.</Message>\n  </SubTest>\n"
              " </DiagnosticList>\n",
              0, true),
    TextLine ("Help", { "start", "-diagnostic", "-h" }, "",
              "    Run a diagnostic test on one or more PMem modules.\n"
              "    start  [OPTIONS] -diagnostic[Quick|Config|Security|FW] [ -dimm[DimmIDs]] \n"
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
              "\n",
              0),
  };
}

// An otherwise empty class that gives this table a suite name of its own. Its parameter is a
// tuple: element 0 is the golden line, element 1 the runner.
class DiagnosticLines : public e2e::GoldenLineTest {};

// The shared check handles a row from its fields alone. The one row that needs a change to the
// simulated module's memory, which the platform text does not make, is run by hand below.
TEST_P (DiagnosticLines, PrintsAndExitsExactly) {
  const GoldenLine &Line = std::get<0> (GetParam ());
  // The row is picked out by its name, so the name here and in DiagnosticCases must change
  // together. Under another name the row would run on an undamaged kTwoModules platform, where the
  // Config test prints kConfigOk, as the row OneTest shows, and the expected Failed would not
  // match.
  if (std::string (Line.Name) != "ConfigUnreadableLabels") {
    e2e::CheckGoldenLine (std::get<1> (GetParam ()), Line);
    return;
  }
  // The label area of module 0x0001 holds bytes no label index has.
  e2e::CommandLine Command;
  // This path carries over the arguments and the platform text and nothing else. Faults added to
  // this row with WithFaults would not reach the run unless they were copied here too.
  Command.Args     = Line.Args;
  Command.Platform = Line.Platform;
  // Filling in place keeps the size of the area and changes its content alone, so the finding
  // comes from the bytes and not from a missing or short area. The call at (0) throws if the
  // platform has no module, instead of writing out of bounds.
  Command.Adjust   = [] (sim::Platform &P) { std::fill (P.Modules.at (0).Pcd2.begin (), P.Modules.at (0).Pcd2.end (), 0x5A); };
  const e2e::Outcome Out = e2e::Run (std::get<1> (GetParam ()), Command);
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Line.Expected)) << Out.Errors;
  // The row states its code once for both runners, so the expected value is first converted for
  // the runner in use.
  EXPECT_EQ (Out.ExitCode, e2e::ExitStatus (std::get<1> (GetParam ()), Line.Code));
}

// Combine forms the full product, so each row runs once in-process and once as the program. A
// difference between the two shows as one failing instance with the runner as its parameter.
INSTANTIATE_TEST_SUITE_P (StartDiagnostic, DiagnosticLines,
                          ::testing::Combine (::testing::ValuesIn (DiagnosticCases ()),
                                              ::testing::Values (Runner::InProcess, Runner::Program)),
                          e2e::GoldenLineName);

// For checks that do not fit a single golden line: a sequence of commands, or a platform changed
// by code. The parameter is the runner alone, and the class holds no state.
class DiagnosticRunnerTest : public ::testing::TestWithParam<Runner> {};

// The display preference names the modules of the messages, except the
// dirty-shutdown message, which always names the device handle.
TEST_P (DiagnosticRunnerTest, MessagesNameModulesAsPreferred) {
  // The three commands depend on each other: the first stores the display preference, the second
  // marks the module's shutdown as dirty, and the third has to see both. The platform is described
  // on the first line only, and its health=2 must still be in force when the third command runs.
  std::vector<e2e::CommandLine> Lines (3);
  Lines[0].Args     = { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=UID" };
  Lines[0].Platform = kTwoModules + "slot 0.0.0.0.1 = pmem health=2\n";
  Lines[1].Args     = { "set", "-dimm", "0x0001", "DirtyShutdown=1" };
  // The module is still selected by its handle although the preference now shows UIDs: the
  // preference changes how modules are printed, not how they are accepted on the command line.
  Lines[2].Args     = { "start", "-diagnostic", "Quick", "-dimm", "0x0001" };

  const std::vector<e2e::Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  // Fatal, because the lines below index Outs[1] and Outs[2]. The first command has no check of
  // its own; its effect is seen in the third output, where the health message names the module by
  // its UID.
  ASSERT_EQ (Outs.size (), Lines.size ());
  EXPECT_EQ (Outs[1].ExitCode, 0) << Outs[1].Output;
  // The leading :: is needed. Inside a test body the plain name Test finds the base class
  // testing::Test before the helper function of this file, while SubTest has no such clash. The
  // dirty shutdown is Message.1 and the bad health Message.2.
  EXPECT_EQ (Outs[2].Output,
             e2e::AsPrinted (::Test ("Quick", "Warning", "") + SubTest ("Manageability", "Ok") +
                             SubTest ("Boot status", "Ok") +
                             SubTest ("Health", "Warning",
                                      { "The quick health check detected that the firmware on PMem module 0x0001 "
                                        "experienced a dirty shutdown before its latest restart.",
                                        "The quick health check detected that PMem module 1f3c-01-1921-0100005a is "
                                        "reporting a bad health state Critical failure." })))
    << Outs[2].Errors;
  // A Warning is a result of the diagnosis and not a failure of the command, hence 0.
  EXPECT_EQ (Outs[2].ExitCode, 0);
}

// A generated table of the platform with one sub-table changed, or left
// out when Offset is negative, published in place of the generated one.
void ReplaceSubTable (sim::Platform &P, sim::TableKind Kind, uint16_t Type, int Offset, uint8_t Value) {
  // The header is 36 bytes and the word after it 4, which makes 40. Both tables handled here start
  // their sub-tables at that offset, so one walk serves them both.
  constexpr size_t     kFirstSubTable = 40;   // the ACPI header and the reserved word
  // The table is built from the platform as it is configured at this point, so modules and
  // settings from the platform text stay in it and a single sub-table differs.
  std::vector<uint8_t> Table = (Kind == sim::TableKind::Nfit) ? sim::BuildNfit (P) : sim::BuildPcat (P);
  size_t               At    = kFirstSubTable;
  // A sub-table starts with its type and then its length, each 16 bits with the low byte first:
  // bytes 07 00 read as type 7. The bound keeps all four bytes inside the table. The walk stops at
  // the first sub-table of the wanted type, and later ones of the same type are left alone.
  while (At + 4 <= Table.size () && (Table[At] | (Table[At + 1] << 8)) != Type) {
    // The length counts the whole sub-table including its four header bytes, so adding it lands on
    // the next one. The walk relies on the generated lengths being nonzero, as a zero would leave
    // At where it is.
    At += Table[At + 2] | (Table[At + 3] << 8);
  }
  // When the type is not found, At ends at the end of the table: with 100 bytes, 104 < 100 is
  // false and the check fails. A fatal assertion returns from this function only, so the caller
  // goes on with the platform unchanged, and the function has to return void.
  ASSERT_LT (At + 4, Table.size ());
  if (Offset < 0) {
    // The sub-tables after the removed one move up, so the table has no gap and can still be
    // walked from one length to the next.
    Table.erase (Table.begin () + At, Table.begin () + At + (Table[At + 2] | (Table[At + 3] << 8)));
  } else {
    // Offset counts from the start of the sub-table, header included, so 4 is the first byte after
    // type and length. One byte is replaced, and the caller must keep Offset within the sub-table.
    Table[At + Offset] = Value;
  }
  // An ACPI header holds the table's length and a checksum over its bytes. The edit makes them
  // stale, so this step has to follow the edit and precede the copy into the platform.
  sim::table::FinishAcpiTable (Table);
  // Both fields are set together: the bytes hold the changed table, and the source says to use
  // them. The table kind doubles as the index into Tables.
  P.Tables[static_cast<int> (Kind)].Source = sim::TableSource::FromBytes;
  P.Tables[static_cast<int> (Kind)].Bytes  = Table;
}

// Lines holds the whole rest of the output and not just one sub-test, because an aborted case ends
// early and lacks the sub-tests that the other cases still print.
struct CapabilityCase {
  const char                             *Name;
  std::function<void (sim::Platform &)>   Adjust;
  std::string                             State;     // of the test
  std::string                             Lines;     // from "System Capability" on
  int                                     Code;
};

// What the platform firmware supports: no ADR is a failure, no configuration
// by this software a warning, and no platform capability table at all
// aborts the test after that sub-test.
TEST_P (DiagnosticRunnerTest, ConfigSystemCapability) {
  const std::string kNoAdr = "The platform configuration check detected that the platform does not support ADR and "
                             "therefore data integrity is not guaranteed on the PMem modules.";
  // The sub-tests that still run after System Capability. The first two cases append it; the
  // aborted case does not, and the exact comparison then proves that nothing follows the abort.
  const std::string kRest  = SubTest ("Namespace LSA", "Ok") + SubTest ("PCD", "Ok");
  // In each case the test takes the state of its one sub-test that is not Ok. Only the abort
  // changes the exit code to 1. The missing table yields two messages in one sub-test, no ADR as
  // Message.1 and the internal error as Message.2.
  const CapabilityCase Cases[] = {
    // The NFIT's capabilities without the memory controller's flush.
    { "no ADR", [] (sim::Platform &P) { ReplaceSubTable (P, sim::TableKind::Nfit, 7, 8, 0); }, "Failed",
      SubTest ("System Capability", "Failed", { kNoAdr }) + kRest, 0 },
    // The PCAT's platform capabilities without configuration input from this software.
    { "no configuration input", [] (sim::Platform &P) { ReplaceSubTable (P, sim::TableKind::Pcat, 0, 4, 0); },
      "Warning",
      SubTest ("System Capability", "Warning",
               { "The platform configuration check detected that the BIOS settings do not currently allow memory "
                 "provisioning from this software." }) + kRest,
      0 },
    // Without the table the capabilities cannot be read either, which reads as no ADR.
    { "no platform capabilities", [] (sim::Platform &P) { ReplaceSubTable (P, sim::TableKind::Pcat, 0, -1, 0); },
      "Aborted",
      SubTest ("System Capability", "Aborted",
               { kNoAdr, "An internal error caused the platform configuration check to abort." }),
      1 },
  };
  for (const CapabilityCase &C : Cases) {
    // All cases share the same assertion lines, so the case name is attached to any failure to
    // tell them apart.
    SCOPED_TRACE (C.Name);
    e2e::CommandLine Line;
    Line.Args     = { "start", "-diagnostic", "Config" };
    Line.Platform = kTwoModules;
    Line.Adjust   = C.Adjust;
    const e2e::Outcome Out = e2e::Run (GetParam (), Line);
    // The two sub-tests before System Capability are expected to be Ok in all cases: changing
    // these tables must not disturb the module checks. :: picks the helper function over the base
    // class testing::Test, as above.
    EXPECT_EQ (Out.Output, e2e::AsPrinted (::Test ("Config", C.State, "") + SubTest ("PMem module specs", "Ok") +
                                           SubTest ("Duplicate PMem module", "Ok") + C.Lines))
      << Out.Errors;
    EXPECT_EQ (Out.ExitCode, C.Code);
  }
}

// The lambda names the instances after their runner instead of numbering them. The prefix
// StartDiagnostic is used a second time here, which is no clash because the suite names differ.
INSTANTIATE_TEST_SUITE_P (StartDiagnostic, DiagnosticRunnerTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [] (const ::testing::TestParamInfo<Runner> &Info) { return std::string (e2e::RunnerName (Info.param)); });

// --- dump -debug ---------------------------------------------------------------

// The UID of the default platform's module 0x0001.
const std::string kUid0001 = "1f3c-01-1921-0100005a";

// The order matters twice: it is the order in which the command reports the logs, and position
// plus one is the source number of the simulated log, so media is 1, sram 2 and spi 3.
const char *const kSources[] = { "media", "sram", "spi" };

// The words the simulated modules keep at the start of each log: 32 records
// of four words (header with the source as module, line 10 + n and two
// arguments; timestamp 1000 + n; n; 0xABCD0000 + source), zeros after them.
std::vector<uint8_t> SimulatedLog (uint32_t Source, size_t Size) {
  // The buffer starts as zeros and the loop fills the front only. 32 records of 16 bytes take 512
  // bytes, so Size must be at least 512; a log of 2,048 bytes keeps 1,536 zeros at its end.
  std::vector<uint8_t> Bytes (Size, 0);
  for (uint32_t Record = 0; Record < 32; ++Record) {
    const uint32_t Words[4] = { (Source << 24) | ((10 + Record) << 8) | 2, 1000 + Record, Record, 0xABCD0000u | Source };
    for (uint32_t Word = 0; Word < 4; ++Word) {
      for (uint32_t Byte = 0; Byte < 4; ++Byte) {
        // Words are stored with the low byte first whatever the host's byte order, so 0x01000A02
        // becomes 02 0A 00 01. The last byte written, for record 31, word 3, byte 3, is at (124 +
        // 3) * 4 + 3 = 511.
        Bytes[(Record * 4 + Word) * 4 + Byte] = static_cast<uint8_t> (Words[Word] >> (8 * Byte));
      }
    }
  }
  return Bytes;
}

// Binary mode keeps line ends as they are in the file, and the stream buffer iterators do not skip
// white space. A file that cannot be opened yields an empty string, so a missing log shows up as a
// mismatch with the expected content.
std::string ReadFile (const std::filesystem::path &Path) {
  std::ifstream In (Path, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (In), std::istreambuf_iterator<char> ());
}

// The decoded text of a simulated log: the decoder's header, then one line per
// record with its time, no file and no level.
std::string DecodedLog (uint32_t Source) {
  // There are as many record lines as records, 32, and none for the zeros behind them. The decoder
  // is thus expected to stop at the first empty record and not to print the rest of the log.
  std::string Text = "TIMESTAMP ::              FILE           ::   LEVEL :: LOG\n"
                     "=====================================================================================\n";
  for (uint32_t Record = 0; Record < 32; ++Record) {
    // The padded columns and the message come to fewer than 130 characters, so the buffer holds a
    // line whole.
    char Line[256];
    // For source 2 and record 5 this gives time 1005, "-" for file and level, then "V1 Log module:
    // 0x2, line: 15, args: 0x5 0xABCD0002". The line number is decimal and the arguments are
    // hexadecimal. The space before the newline belongs to the format.
    snprintf (Line, sizeof (Line), "%28u :: %27s :: %7s :: V1 Log module: 0x%X, line: %u, args: 0x%X 0x%X \n",
              1000 + Record, "-", "-", Source, 10 + Record, Record, 0xABCD0000u | Source);
    Text += Line;
  }
  return Text;
}

// Every test instance gets a new fixture object and with it a scratch directory of its own. Files
// written under one runner therefore cannot satisfy the checks of the other, and file counts start
// from zero.
class DumpDebugTest : public ::testing::TestWithParam<Runner> {
protected:
  // Runs one command line with the runner of the current instance. Tests that pass no platform get
  // an empty text, which stands for the default platform that kUid0001 belongs to.
  e2e::Outcome Dump (std::vector<std::string> Args, const std::string &Platform = "",
                     std::vector<sim::Fault> Faults = {}) {
    e2e::CommandLine Line;
    Line.Args     = std::move (Args);
    Line.Platform = Platform;
    Line.Faults   = std::move (Faults);
    return e2e::Run (GetParam (), Line);
  }

  // The value passed to -destination. It is the start of a file name and not a directory: the
  // command appends the module and the source to it.
  std::string Prefix () const { return mFiles.Path ("dbg"); }
  std::string FileName (const std::string &Handle, const std::string &Source, const std::string &Extension,
                        const std::string &Uid = kUid0001) const {
    // Mirrors the command's naming, with the UID before the handle: Prefix () followed by
    // "_1f3c-01-1921-0100005a_0x0001_media.bin". A module other than 0x0001 needs its own Uid
    // argument, since the default belongs to that module.
    return Prefix () + "_" + Uid + "_" + Handle + "_" + Source + "." + Extension;
  }

  size_t FileCount () const {
    // Counts the entries directly in the scratch directory, whoever made them. A dictionary or an
    // older log placed there by the test counts too, so the expected numbers have to include it.
    return static_cast<size_t> (std::distance (std::filesystem::directory_iterator (mFiles.Root ()),
                                               std::filesystem::directory_iterator ()));
  }

  testsupport::TemporaryDirectory mFiles{ "dimcfg-dump-debug-" };
};

TEST_P (DumpDebugTest, SavesTheThreeLogsOfEachModule) {
  const e2e::Outcome Out = Dump ({ "dump", "-destination", Prefix (), "-debug", "-dimm", "0x0001" });
  // The blank line stands once per module, before its first log, and not once per log.
  std::string Expected = "\n";
  for (const char *Source : kSources) {
    Expected += std::string ("Dumped ") + Source + " FW debug logs to file " + FileName ("0x0001", Source, "bin") + "\n";
  }
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);
  // The media log is one MiB, the others 2,048 bytes; sources 1 to 3 on the module.
  const size_t Sizes[] = { 1u << 20, 2048, 2048 };
  // Comparing whole strings checks the length along with the content, so a media log cut short
  // after its 512 bytes of records would fail although the rest is zeros.
  for (uint32_t Index = 0; Index < 3; ++Index) {
    const std::vector<uint8_t> Want = SimulatedLog (Index + 1, Sizes[Index]);
    EXPECT_EQ (ReadFile (FileName ("0x0001", kSources[Index], "bin")), std::string (Want.begin (), Want.end ()))
      << kSources[Index];
  }
  // Exactly the three .bin files: without a dictionary no decoded text is written.
  EXPECT_EQ (FileCount (), 3u);
}

TEST_P (DumpDebugTest, DecodesWithADictionary) {
  const std::string Dictionary = mFiles.Path ("dict.txt");
  // The temporary stream is closed at the end of this statement, so the dictionary is complete on
  // disk before the command starts. The version line is not an entry, hence "Loaded 2" below.
  std::ofstream (Dictionary) << "version=2\n1,0,ERR,main.c,System started\n2,1,INF,media.c,Block %d\n";
  const e2e::Outcome Out =
    Dump ({ "dump", "-destination", Prefix (), "-dict", Dictionary, "-debug", "-dimm", "0x0011" }, "sockets = 1\n"
          "controllers = 1\nchannels = 2\n");
  // The UIDs of the two modules differ in their last group, 1100005a here and 0100005a for 0x0001,
  // so the default of FileName cannot be used.
  const std::string Uid = "1f3c-01-1921-1100005a";
  // The dictionary is loaded once, ahead of all modules, so its line comes before the blank line
  // that opens the module's block.
  std::string Expected = "Loaded 2 dictionary entries\n\n";
  for (const char *Source : kSources) {
    // Saving and decoding alternate: each log's "Decoded" line follows its own "Dumped" line,
    // before the next source starts. The raw and the decoded file differ in their extension only.
    Expected += std::string ("Dumped ") + Source + " FW debug logs to file " + FileName ("0x0011", Source, "bin", Uid) +
                "\nDecoded 32 records to file " + FileName ("0x0011", Source, "txt", Uid) + "\n";
  }
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);
  for (uint32_t Index = 0; Index < 3; ++Index) {
    // The expected text contains nothing from the dictionary. Its entries match none of the
    // simulated records, so this pins how unmatched records are written out.
    EXPECT_EQ (ReadFile (FileName ("0x0011", kSources[Index], "txt", Uid)), DecodedLog (Index + 1)) << kSources[Index];
  }
}

TEST_P (DumpDebugTest, EmptyMediaLogIsNoFailure) {
  // No -dimm here, so both modules are dumped, and the platform text takes the media log away from
  // both.
  const e2e::Outcome Out = Dump ({ "dump", "-destination", Prefix (), "-debug" },
                                 "sockets = 1\ncontrollers = 1\nchannels = 2\npmem.debug-log-mib = 0\n");
  std::string Expected;
  for (const std::string &Module : { std::string ("0x0001_") + kUid0001, std::string ("0x0011_1f3c-01-1921-1100005a") }) {
    // Each string packs handle and UID: characters 0 to 5 are "0x0001", character 6 is the
    // underscore, and the UID starts at 7.
    const std::string Handle = Module.substr (0, 6);
    const std::string Uid    = Module.substr (7);
    // An empty log is reported in place of the "Dumped" line and leaves no file, not even an empty
    // one. The two other logs of the module follow as usual.
    Expected += "\nNo media FW debug logs found\n";
    for (const char *Source : { "sram", "spi" }) {
      Expected += std::string ("Dumped ") + Source + " FW debug logs to file " + FileName (Handle, Source, "bin", Uid) + "\n";
    }
  }
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);
  // Two modules with two logs each.
  EXPECT_EQ (FileCount (), 4u);
}

TEST_P (DumpDebugTest, NoLogSavedIsAFailure) {
  // The subdirectory "missing" is never created, and the command is expected not to create it. The
  // logs can be read, but no file can be opened for them.
  const std::string Missing = mFiles.Path ("missing/dbg");
  const e2e::Outcome Out = Dump ({ "dump", "-destination", Missing, "-debug", "-dimm", "0x0001" });
  std::string Expected = "\n";
  for (const char *Source : kSources) {
    // The name is put together here because FileName always starts from Prefix ().
    Expected += std::string ("Failed to dump ") + Source + " FW debug logs to file " + Missing + "_" + kUid0001 +
                "_0x0001_" + Source + ".bin\n";
  }
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
  // The command fails when it saved none of the logs. One saved log is enough for success, as
  // BrokenTransferSavesNoPartOfTheLog shows with two out of three.
  EXPECT_EQ (Out.ExitCode, 1);
}

TEST_P (DumpDebugTest, UnreadableLogsAreReported) {
  // The fault is set on opcode 0x08 with sub-opcode 0x02, the request that reads the logs; other
  // requests to the module still work, so it can be found and identified.
  const e2e::Outcome Out = Dump ({ "dump", "-destination", Prefix (), "-debug", "-dimm", "0x0001" }, "",
                                 { e2e::FirmwareFault (0x0001, 0x08, 0x02, 3) });
  for (const char *Source : kSources) {
    // A search and not an exact comparison, since status lines of the module stand between these
    // messages. UnreadableLogsWriteNothing compares the full text. The fragment goes through
    // AsPrinted so that it has the same form as the output.
    EXPECT_NE (Out.Output.find (e2e::AsPrinted (std::string ("Unexpected error in retrieving ") + Source +
                                                " FW debug logs\n")),
               std::string::npos)
      << Out.Output;
  }
  EXPECT_EQ (Out.ExitCode, 1);
  EXPECT_EQ (FileCount (), 0u);
}

// A log whose transfer breaks off after its command was answered is not
// saved, and a file of its name from an earlier dump is left as it was; the
// module's other logs are saved whole.
TEST_P (DumpDebugTest, BrokenTransferSavesNoPartOfTheLog) {
  // The older file has the very name the media log would get, so the test can see whether the
  // command opens its target before it has the data.
  const std::string Media = FileName ("0x0001", "media", "bin");
  std::ofstream (Media, std::ios::binary) << "earlier";
  // The fault is on 0xFD with sub-opcode 0x02 and not on the log command 0x08, so the log request
  // itself is answered and the transfer after it fails. Media comes first in the dump and is the
  // log that is lost.
  const e2e::Outcome Out = Dump ({ "dump", "-lpmb", "-destination", Prefix (), "-debug", "-dimm", "0x0001" }, "",
                                 { e2e::NoResponseFault (0x0001, 0xFD, 0x02, 1) });
  std::string Expected = "\nUnexpected error in retrieving media FW debug logs\n"
                         "Dump Debug Log  PMem module 0x0001: Error 3 - Command failed\n\n";
  for (const char *Source : { "sram", "spi" }) {
    Expected += std::string ("Dumped ") + Source + " FW debug logs to file " + FileName ("0x0001", Source, "bin") + "\n";
  }
  EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
  // Two of the three logs were saved.
  EXPECT_EQ (Out.ExitCode, 0);
  // Unchanged content means the old file was neither truncated nor removed, nor overwritten with
  // the part that had arrived.
  EXPECT_EQ (ReadFile (Media), "earlier");
  // Starts at 1 to leave out media; the source number is still Index + 1, so sram is compared with
  // source 2 and spi with source 3.
  for (uint32_t Index = 1; Index < 3; ++Index) {
    const std::vector<uint8_t> Want = SimulatedLog (Index + 1, 2048);
    EXPECT_EQ (ReadFile (FileName ("0x0001", kSources[Index], "bin")), std::string (Want.begin (), Want.end ()));
  }
  // The older media file and the two new logs. A leftover partial or temporary file would make it
  // four.
  EXPECT_EQ (FileCount (), 3u);
}

// The media log has its own field because its failure prints two status lines in all the cases
// below, while the other logs print one.
struct LostLogCase {
  const char     *Name;
  sim::FaultKind  Kind;
  uint16_t        Status;       // of a firmware-status fault
  std::string     MediaCodes;   // the module's status lines for the media log
  std::string     OtherCodes;   // and for each of the other two
};

// Every log of the module fails: each is reported with the module's statuses,
// nothing is written and the command fails.
TEST_P (DumpDebugTest, UnreadableLogsWriteNothing) {
  const std::string kSizeFailed = "Dump Debug Log  PMem module 0x0001: Error 195 - Failed to get firmware debug log size\n";
  const std::string kFailed     = "Dump Debug Log  PMem module 0x0001: Error 3 - Command failed\n";
  const std::string kSecurity =
    "Dump Debug Log  PMem module 0x0001: Error 37 - Command cannot be run in current security state.\n";
  const std::string kNoMedia = "Dump Debug Log  PMem module 0x0001: Error 90 - The media has been disabled\n";
  // For media the line for the status comes first and the failed size second. The other logs show
  // the status line alone, except in the security case, where the line about the size takes its
  // place.
  const LostLogCase Cases[] = {
    { "no response", sim::FaultKind::NoResponse, 0, kFailed + kSizeFailed, kFailed },
    { "busy", sim::FaultKind::Busy, 0, kFailed + kSizeFailed, kFailed },
    { "security", sim::FaultKind::FirmwareStatus, 7, kSecurity + kSizeFailed, kSizeFailed },
    { "no media", sim::FaultKind::FirmwareStatus, 20, kNoMedia + kSizeFailed, kNoMedia },
    { "general status", sim::FaultKind::GeneralStatus, 1, kFailed + kSizeFailed, kFailed },
  };
  const std::string Spi = FileName ("0x0001", "spi", "bin");
  // The cases run in the same scratch directory one after the other, so a file left by one would
  // be counted in the next.
  for (const LostLogCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Opening truncates, so each case starts again with just this content in the spi file.
    std::ofstream (Spi, std::ios::binary) << "earlier";
    const e2e::Outcome Out = Dump ({ "dump", "-destination", Prefix (), "-debug", "-dimm", "0x0001" }, "",
                                   { e2e::ModuleFault (C.Kind, 0x0001, 0x08, 0x02, C.Status) });
    std::string Expected = "\n";
    for (const char *Source : kSources) {
      // The comparison goes through std::string because Source is a plain pointer, and comparing
      // it with a literal would compare addresses. Each log's block ends with an empty line.
      Expected += std::string ("Unexpected error in retrieving ") + Source + " FW debug logs\n" +
                  (Source == std::string ("media") ? C.MediaCodes : C.OtherCodes) + "\n";
    }
    EXPECT_EQ (Out.Output, e2e::AsPrinted (Expected)) << Out.Errors;
    EXPECT_EQ (Out.ExitCode, 1);
    EXPECT_EQ (ReadFile (Spi), "earlier");
    // The one file is the older spi log placed by the test itself.
    EXPECT_EQ (FileCount (), 1u);
  }
}

// Without DDRT the logs come over SMBus; forced onto DDRT the module cannot
// be identified and no log is read.
TEST_P (DumpDebugTest, FollowsTheInterfaces) {
  // The DDRT interface of module 0x0001 alone is down; the slot line overrides the default for
  // that module.
  const std::string kDdrtDown = "sockets = 1\ncontrollers = 1\nchannels = 2\nslot 0.0.0.0.1 = pmem ddrt=down\n";
  // No interface is named on the command line, so the fallback to SMBus is the command's own
  // choice. Its output is the same as over DDRT.
  const e2e::Outcome Over = Dump ({ "dump", "-destination", Prefix (), "-debug", "-dimm", "0x0001" }, kDdrtDown);
  std::string Expected = "\n";
  for (const char *Source : kSources) {
    Expected += std::string ("Dumped ") + Source + " FW debug logs to file " + FileName ("0x0001", Source, "bin") + "\n";
  }
  EXPECT_EQ (Over.Output, e2e::AsPrinted (Expected)) << Over.Errors;
  EXPECT_EQ (Over.ExitCode, 0);
  const std::vector<uint8_t> Sram = SimulatedLog (2, 2048);
  EXPECT_EQ (ReadFile (FileName ("0x0001", "sram", "bin")), std::string (Sram.begin (), Sram.end ()));
  // The output does not tell which way the logs came, so the recorded requests are examined. Only
  // opcode 0x08 to this module counts, as other requests may go another way. The check is fatal to
  // stop at the first wrong one instead of reporting a long transfer request by request.
  for (const sim::TrafficEntry &Entry : Over.Traffic) {
    if (Entry.DeviceHandle == 0x0001 && Entry.Opcode == 0x08) {
      ASSERT_TRUE (Entry.OverSmbus) << "request " << Entry.Sequence;
    }
  }

  // Clears the logs of the first run, so that the zero file count at the end speaks for the second
  // run alone.
  for (const char *Source : kSources) {
    std::filesystem::remove (FileName ("0x0001", Source, "bin"));
  }
  // The same platform with -ddrt: naming the interface rules out the fallback, and the failure is
  // reported for each log.
  const e2e::Outcome Forced = Dump ({ "dump", "-ddrt", "-destination", Prefix (), "-debug", "-dimm", "0x0001" }, kDdrtDown);
  Expected = "\n";
  for (const char *Source : kSources) {
    Expected += std::string ("Unexpected error in retrieving ") + Source +
                " FW debug logs\nDump Debug Log  PMem module 0x0001: Error 17 - No manageable PMem modules in the "
                "system.\n\n";
  }
  EXPECT_EQ (Forced.Output, e2e::AsPrinted (Expected)) << Forced.Errors;
  EXPECT_EQ (Forced.ExitCode, 1);
  // Zero log requests shows that the command gave up before asking for a log, rather than asking
  // and getting no answer.
  EXPECT_EQ (e2e::CountRequests (Forced, 0x08, 0x02), 0u);
  EXPECT_EQ (FileCount (), 0u);
}

// The placeholder is needed because the scratch path differs from one run to the next. It may
// stand in Args and in Expected, but Dictionary is written out as it is.
struct DumpErrorCase {
  const char               *Name;
  std::vector<std::string>  Args;     // "%d" stands for the scratch directory
  std::string               Dictionary;
  std::string               Expected;
  int                       Code;
};

TEST_P (DumpDebugTest, RefusesBadInput) {
  const std::string Dir = mFiles.Root ().string ();
  // Leaving out a required option is a syntax error with 201, while the other rows parse correctly
  // and fail later with 1. The file none.txt is never created, and the version 1 row prints the
  // path of its dictionary, so its expected text needs the placeholder too.
  const DumpErrorCase Cases[] = {
    { "no destination", { "dump", "-debug" }, "", "Missing required option -destination.\n", 201 },
    { "missing dictionary", { "dump", "-destination", "%d/dbg", "-dict", "%d/none.txt", "-debug" }, "",
      "The passed dictionary file doesn't exist\n", 1 },
    { "version 1 dictionary", { "dump", "-destination", "%d/dbg", "-dict", "%d/dict.txt", "-debug" },
      "version=1\n1,0,ERR,main.c,x\n",
      "Only version 2 dictionaries supported.\nFailed to load the dictionary file %d/dict.txt\n", 1 },
    { "unknown module", { "dump", "-destination", "%d/dbg", "-debug", "-dimm", "0x9999" }, "",
      "PMem module not found. Invalid DimmID: 0x9999\n", 1 },
  };
  // Replaces all occurrences. The search starts from the front again after each replacement, so it
  // ends only because the scratch path contains no "%d" itself.
  auto Fill = [&] (std::string Text) {
    for (size_t At = Text.find ("%d"); At != std::string::npos; At = Text.find ("%d")) {
      Text.replace (At, 2, Dir);
    }
    return Text;
  };
  for (const DumpErrorCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Rows without a dictionary text write no file. The dict.txt of the version 1 row stays in the
    // directory, but the row after it does not name it.
    if (!C.Dictionary.empty ()) {
      std::ofstream (mFiles.Path ("dict.txt")) << C.Dictionary;
    }
    std::vector<std::string> Args;
    for (const std::string &Arg : C.Args) {
      Args.push_back (Fill (Arg));
    }
    // The arguments are filled in beforehand, so the command sees real paths. The faults and the
    // platform are left at their defaults: the refusal comes from the input alone.
    const e2e::Outcome Out = Dump (Args);
    EXPECT_EQ (Out.Output, e2e::AsPrinted (Fill (C.Expected))) << Out.Errors;
    EXPECT_EQ (Out.ExitCode, C.Code);
    // No module was read.
    EXPECT_EQ (e2e::CountRequests (Out, 0x08, 0x02), 0u);
  }
}

// The line has no -destination, which RefusesBadInput expects to be refused with 201. With -h the
// help is printed and the exit code is 0, so the request for help takes precedence over the check
// for required options.
TEST_P (DumpDebugTest, HelpShowsTheTemplate) {
  const e2e::Outcome Out = Dump ({ "dump", "-debug", "-h" });
  EXPECT_EQ (Out.Output, e2e::AsPrinted ("    Dump firmware debug log.\n"
                                         "    dump  [OPTIONS]-destination (filename)  -debug [ -dimm[DimmIDs]] \n"
                                         "\n"
                                         "[OPTIONS]\n"
                                         "   [-help|-h] : Display Help for the command\n"
                                         "   [-destination] : file_prefix (prefix for output files)\n"
                                         "   [-verbose|-v] : Change the Debug Level Message Display\n"
                                         "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
                                         "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
                                         "   [-lpmb] : Used to specify large transport payload size\n"
                                         "   [-spmb] : Used to specify small transport payload size\n"
                                         "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
                                         "   [-dict(file)] : Dictionary to interpret the log\n"
                                         "\n"
                                         "\n"));
  EXPECT_EQ (Out.ExitCode, 0);
}

// Runs all the dump tests under both runners and names the instances after them, so a failure
// shows at once whether the in-process run or the program is affected.
INSTANTIATE_TEST_SUITE_P (DumpDebug, DumpDebugTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [] (const ::testing::TestParamInfo<Runner> &Info) { return std::string (e2e::RunnerName (Info.param)); });

}  // namespace
