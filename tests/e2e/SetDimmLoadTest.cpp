// Whole command lines of set -dimm and of the firmware load, in-process and
// as the program: each template as help prints it, every message with its
// exit code, what each injection and setting sends, read back by later runs
// on the same platform, and an image staged by one run, refused by the next
// and activated by the platform's reboot. Expected texts are the commands'
// own forms filled with the simulated platform's values: twelve modules of
// firmware 02.02.00.1553, media 30 C, 100 % remaining, no dirty shutdown,
// one package spare, a time constant of 1000 ms.

#include "E2eHarness.h"
#include "GoldenLines.h"

#include "common/PrinterTestSupport.h"
#include "support/FwImageSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::Outcome;
using e2e::Runner;

// The second module (0x0011) is not manageable: its subsystem vendor is unknown.
const char kOneUnmanageable[] = "slot 0.0.0.1.1 = pmem subsystem-vendor=0x1234\n";
// Names no slot, so the setting holds for every module, unlike the lines for slot 0.0.0.1.1 alone.
const char kNoneManageable[]  = "pmem.subsystem-vendor = 0x1234\n";
// The second module's firmware refuses injections.
const char kNoInjection[] = "slot 0.0.0.1.1 = pmem injection=no\n";

// The order is that of the printed lines: EveryModule walks this array, and the whole output is
// compared, so a swapped pair would fail each command run without a module list.
const char *const kHandles[] = { "0x0001", "0x0011", "0x0021", "0x0101", "0x0111", "0x0121",
                                 "0x1001", "0x1011", "0x1021", "0x1101", "0x1111", "0x1121" };

// One line per module of the default platform, then the empty details line.
std::string EveryModule (const std::string &Prefix, const std::string &Text) {
  // With the prefix "Set temperature on" and the text "Success" the first line becomes "Set
  // temperature on PMem module 0x0001: Success", and eleven more of its kind follow.
  std::string Result;
  for (const char *pHandle : kHandles) {
    Result += Prefix + " PMem module " + pHandle + ": " + Text + "\n";
  }
  return Result + "\n";
}

// One row of the table in Cases. Rows are filled by position, and the two last fields may be left
// out; a row that needs Input but no special platform must therefore still give "" for Platform.
struct LineCase {
  const char               *Name;
  std::vector<std::string>  Args;      // "{new}", "{old}", "{other}" and "{missing}" name the image files
  std::string               Expected;  // the same names stand for the files' paths
  // The table holds one code for both runners; the test passes it through ExitStatus before it
  // compares.
  int                       Code;      // as nvm_run_cli returns it
  std::string               Platform = "";
  std::string               Input    = "";
};

// GoogleTest finds this by argument-dependent lookup when it prints a failing parameter. Without
// it the row would be shown as raw bytes, since LineCase has no stream operator.
void PrintTo (const LineCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// Starts with the line end of the syntax line, then an empty line, so the texts that append it
// must leave their syntax line open. This constant and the two after it are used to build the
// later help texts and must stay above them: strings at namespace scope are initialised in the
// order of their definitions.
const std::string kHelpHead = "\n\n[OPTIONS]\n"
                              "   [-help|-h] : Display Help for the command\n";
// Kept apart from the output option because the commands put their own options between the two:
// -force in both set commands, and -lpmb to -recover in load.
const std::string kTransportHelp = "   [-verbose|-v] : Change the Debug Level Message Display\n"
                                   "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
                                   "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n";
const std::string kOutputHelp = "   [-output|-o(text|nvmxml)] : Changes the output format.\n";

// The expected text of both a help request and, followed by kSetSensorHelp, of a property without
// a value. Spaces at line ends belong to it, among them the 11 that pad the last property, because
// the comparison is of the whole output.
const std::string kSetDimmHelp =
  "    Set properties of one or more PMem modules, such as modify device.\n"
  "    set  [OPTIONS] -dimm[DimmIDs] [PROPERTIES ...]" + kHelpHead + kTransportHelp +
  "   [-force|-f] : Suppresses the confirmation from the User to use this operation\n"
  "   [-default] : Set Default Settings\n" + kOutputHelp +
  "\n[PROPERTIES]\n"
  "   Clear=(1) \n"
  "   Temperature=(value) \n"
  "   Poison=(value) \n"
  "   PoisonType=(value) \n"
  "   PackageSparing=(1) \n"
  "   PercentageRemaining=(0|%) \n"
  "   FatalMediaError=(1) \n"
  "   DirtyShutdown=(1) \n"
  "   AveragePowerReportingTimeConstant=(<100, 12000>) " + std::string (11, ' ') + "\n\n";

// The other set command with the target "-dimm".
const std::string kSetSensorHelp =
  "    Modify the alarm threshold(s) for one or more PMem modules.\n"
  "    set  [OPTIONS] -sensor (List of Sensors) [ -dimm[DimmIDs]] [PROPERTIES ...]" + kHelpHead + kTransportHelp +
  "   [-force|-f] : Suppresses the confirmation from the User to use this operation\n" + kOutputHelp +
  "\n[PROPERTIES]\n   AlarmThreshold=(value) \n   AlarmEnabled=(0|1) " + std::string (18, ' ') + "\n\n";

// Here -source comes before the transport options, and no [PROPERTIES] part follows. The missing
// space after [OPTIONS] and the two before -dimm are part of the text that is compared.
const std::string kLoadHelp =
  "    Update the firmware on one or more PMem modules.\n"
  "    load  [OPTIONS]-source (filename)  -dimm[DimmIDs] " + kHelpHead +
  "   [-source(path)] : Firmware Image required to use Firmware Update.\n" + kTransportHelp +
  "   [-lpmb] : Used to specify large transport payload size\n"
  "   [-spmb] : Used to specify small transport payload size\n"
  "   [-examine|-x] : Test the provided firmware image for compatibility\n"
  "   [-force|-f] : Suppress confirmations\n"
  "   [-recover] : Run update on non-functional PMem modules only (deprecated)\n" + kOutputHelp + "\n\n";

// Expected not only for properties that may not be combined, but also for a Temperature value that
// is no number or does not fit its field.
const std::string kInvalidCommand = "Syntax Error: Invalid or unsupported command.\n";
// One message for a number out of range, such as 12001 with a maximum of 12000, and for a value
// that is no number at all.
const std::string kBadTimeConstant = "Syntax Error: Incorrect value for property AveragePowerReportingTimeConstant.\n";
// Ends without a line break: what the command prints after the answer continues on the same line,
// so the next expected text is appended directly. The module is fixed to 0x0001; a question for
// another module has to be written out in its row.
const std::string kTimePrompt = "Modifying device settings on PMem module (0x0001).\nDo you want to continue? [y/n] ";

// The message begins with a space. Property is the name as the message spells it, which can differ
// from the one typed: DirtyShutdown=0 is answered with 'DirtyShutDown'.
std::string BadSetting (const std::string &Given, const std::string &Property) {
  return " Syntax Error: '" + Given + "' is not a valid setting for the property. '" + Property + "'\n";
}

// For updates that ask nothing: the empty line follows the count at once. When a downgrade has to
// be confirmed, the question takes its place, as in kDowngrade.
const std::string kStarting  = "Starting update on 1 PMem module(s)...\n\n";
// Includes the empty line that ends the output, so it fits only where module 0x0001 is the last or
// only one reported.
const std::string kStaged    = "Load FW on PMem module 0x0001: Success, a power cycle is required to activate the FW.\n\n";
// Unlike kTimePrompt this ends with a line break after the question, so the result starts on a
// line of its own, whatever the answer was.
const std::string kDowngrade = "Starting update on 1 PMem module(s)...\nDowngrade firmware on PMem module 0x0001?\n"
                               "Do you want to continue? [y/n] \n";

// The table for SetDimmLoadLineTest; each row is run once by each runner. Name becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores. Code 201 has a
// second effect: the test then also requires that no injection, policy write or image was sent, so
// a row whose command reaches a module must not carry it.
std::vector<LineCase> Cases () {
  // Some rows differ only in how a mixed result is counted. A time constant declined for the only
  // module gives 1, but declined for one of two gives 0, because the other was modified. An
  // injection refused by one of two modules gives 1 although the first succeeded. The temperature
  // limits follow from the field of 11 bits, which ends at 2047: the low 11 bits of 2048 are 0,
  // and 65626 is 65536 + 90. The poison address of 17 hex digits is 2^64, one more than 64 bits
  // can hold.
  return {
    // set -dimm: the template and the checks in their order.
    { "SetHelp", { "set", "-dimm", "-h" }, kSetDimmHelp, 0 },
    { "SetNoProperty", { "set", "-dimm" }, "Syntax Error: Incomplete syntax.\n", 201 },
    { "SetTwoInjections", { "set", "-dimm", "Temperature=90", "Poison=0x1000" }, kInvalidCommand, 201 },
    { "SetInjectionAndTimeConstant", { "set", "-dimm", "DirtyShutdown=1", "AveragePowerReportingTimeConstant=1000" },
      kInvalidCommand, 201 },
    { "SetClearAlone", { "set", "-dimm", "Clear=1" },
      "Syntax Error: Clear property should be given in combination with other error injection properties.\n", 201 },
    { "SetClearTimeConstant", { "set", "-dimm", "Clear=1", "AveragePowerReportingTimeConstant=1000" },
      "Syntax Error: Clear property should be given in combination with other error injection properties.\n", 201 },
    { "SetPoisonTypeAlone", { "set", "-dimm", "PoisonType=AppDirect" },
      "Syntax Error: Poison type property should be followed by poison address.\n", 201 },
    // A property needs its value: no command matches, and the help of the
    // set commands with the target "-dimm" follows.
    { "SetEmptyValue", { "set", "-dimm", "Temperature=" }, kSetDimmHelp + kSetSensorHelp, 201 },
    { "SetUnmanageable", { "set", "-dimm", "0x0011", "Temperature=90" },
      "Error: The specified device is not manageable by the driver.\n", 201, kOneUnmanageable },
    { "SetNoneManageable", { "set", "-dimm", "Temperature=90" }, "No manageable PMem modules in the system.\n", 1,
      kNoneManageable },
    { "SetUnknownModule", { "set", "-dimm", "0x9999", "Temperature=90" },
      "PMem module not found. Invalid DimmID: 0x9999\n", 1 },

    // The average power reporting time constant.
    { "SetTimeConstantAboveMax", { "set", "-f", "-dimm", "AveragePowerReportingTimeConstant=12001" }, kBadTimeConstant,
      201 },
    { "SetTimeConstantNoNumber", { "set", "-f", "-dimm", "AveragePowerReportingTimeConstant=soon" }, kBadTimeConstant,
      201 },
    { "SetTimeConstantForced", { "set", "-force", "-dimm", "0x0001", "AveragePowerReportingTimeConstant=12000" },
      "Modify PMem module 0x0001: Success\n\n", 0 },
    { "SetTimeConstantConfirmed", { "set", "-dimm", "0x0001", "AveragePowerReportingTimeConstant=12000" },
      kTimePrompt + "Modify PMem module 0x0001: Success\n\n", 0, "", "y\n" },
    { "SetTimeConstantDeclined", { "set", "-dimm", "0x0001", "AveragePowerReportingTimeConstant=12000" },
      kTimePrompt + "Skipping modify device settings on PMem module (0x0001)\nModify failed: Error 2 - Command not run\n",
      1, "", "n\n" },
    // Each module is asked on its own; a no skips only that module.
    { "SetTimeConstantOneOfTwoDeclined", { "set", "-dimm", "0x0001,0x0011", "AveragePowerReportingTimeConstant=500" },
      kTimePrompt + "Modifying device settings on PMem module (0x0011).\nDo you want to continue? [y/n] "
                    "Skipping modify device settings on PMem module (0x0011)\nModify PMem module 0x0001: Success\n\n",
      0, "", "y\nn\n" },

    // Injections: their values, refused before any module is touched.
    { "SetTemperatureNoNumber", { "set", "-dimm", "Temperature=hot" }, kInvalidCommand, 201 },
    // Values that do not fit the temperature field are refused, never cut:
    // 2048 would be sent as 0 degrees, 65626 as 90.
    { "SetTemperatureBeyondField", { "set", "-dimm", "Temperature=2048" }, kInvalidCommand, 201 },
    { "SetTemperatureBeyond16Bits", { "set", "-dimm", "Temperature=65626" }, kInvalidCommand, 201 },
    { "SetPoisonWithoutPrefix", { "set", "-dimm", "Poison=1000" }, BadSetting ("1000", "Poison"), 201 },
    // An address beyond 64 bits is refused, never sent cut.
    { "SetPoisonBeyond64Bits", { "set", "-dimm", "Poison=0x10000000000000000" },
      BadSetting ("0x10000000000000000", "Poison"), 201 },
    { "SetPoisonNegative", { "set", "-dimm", "Poison=-0x10" }, BadSetting ("-0x10", "Poison"), 201 },
    { "SetPoisonTypeUnknown", { "set", "-dimm", "Poison=0x1000", "PoisonType=Scrub" },
      "Syntax Error: Incorrect value for property PoisonType.\n", 201 },
    { "SetPackageSparingTwo", { "set", "-dimm", "PackageSparing=2" }, BadSetting ("2", "PackageSparing"), 201 },
    { "SetPercentageAbove100", { "set", "-dimm", "PercentageRemaining=101" }, BadSetting ("101", "PercentageRemaining"),
      201 },
    { "SetDirtyShutdownZero", { "set", "-dimm", "DirtyShutdown=0" }, BadSetting ("0", "DirtyShutDown"), 201 },
    { "SetClearTwo", { "set", "-dimm", "Clear=2", "Temperature=0" }, BadSetting ("2", "Clear"), 201 },
    { "SetFatalMediaError", { "set", "-dimm", "FatalMediaError=1" },
      "Injecting a Fatal Media error is unsupported on this OS.\n"
      "Please contact your OSV for assistance in performing this action.", 1 },

    // Injections sent, on every module without a list.
    { "SetTemperatureEveryModule", { "set", "-dimm", "Temperature=90" }, EveryModule ("Set temperature on", "Success"), 0 },
    { "SetPoisonTypeAnyCase", { "set", "-dimm", "0x0001", "Poison=0x1000", "PoisonType=patrolscrub" },
      "Poison address 0x1000 on PMem module 0x0001: Success\n\n", 0 },
    { "SetClearPoison", { "set", "-dimm", "0x0001", "Poison=0x1000", "Clear=1" },
      "Clear injected poison of address 0x1000 on PMem module 0x0001: Success\n\n", 0 },
    { "SetPackageSparing", { "set", "-dimm", "0x0011", "PackageSparing=1" },
      "Trigger package sparing on PMem module 0x0011: Success\n\n", 0 },
    { "SetPercentage", { "set", "-dimm", "0x0011", "PercentageRemaining=0" },
      "Trigger a percentage remaining on PMem module 0x0011: Success\n\n", 0 },
    { "SetDirtyShutdown", { "set", "-dimm", "0x1121", "DirtyShutdown=1" },
      "Trigger a dirty shut down on PMem module 0x1121: Success\n\n", 0 },
    { "SetClearDirtyShutdown", { "set", "-dimm", "0x1121", "DirtyShutdown=1", "Clear=1" },
      "Clear dirty shut down on PMem module 0x1121: Success\n\n", 0 },
    { "SetClearTemperature", { "set", "-dimm", "0x0001", "Temperature=0", "Clear=1" },
      "Clear injected temperature on PMem module 0x0001: Success\n\n", 0 },
    { "SetClearPercentage", { "set", "-dimm", "0x0011", "PercentageRemaining=0", "Clear=1" },
      "Clear injected percentage remaining on PMem module 0x0011: Success\n\n", 0 },
    // Sparing is cleared only on a module without spares; these modules have one.
    { "SetClearPackageSparingWithSpare", { "set", "-dimm", "0x0011", "PackageSparing=1", "Clear=1" },
      "Clear injected package sparing on PMem module 0x0011: Error 290 - Unsupported\n\n", 1 },
    { "SetInjectionRefused", { "set", "-dimm", "0x0001,0x0011", "Temperature=90" },
      "Set temperature on PMem module 0x0001: Success\n"
      "Set temperature on PMem module 0x0011: Error 75 - The BIOS error injection knob is not enabled. "
      "Please enable and try again.\n\n", 1, kNoInjection },

    // load: the template and its checks.
    { "LoadHelp", { "load", "-dimm", "-help" }, kLoadHelp, 0 },
    { "LoadWithoutSource", { "load", "-dimm" }, "Error: Wrong file path.\n", 201 },
    { "LoadBothExamines", { "load", "-source", "{new}", "-x", "-examine", "-dimm" },
      "Syntax Error: Options -x and -examine can not be used together.\n", 201 },
    { "LoadBothForces", { "load", "-source", "{new}", "-f", "-force", "-dimm" },
      "Syntax Error: Options -f and -force can not be used together.\n", 201 },
    { "LoadUnknownModule", { "load", "-source", "{new}", "-dimm", "0x9999" },
      "PMem module not found. Invalid DimmID: 0x9999\n", 1 },
    { "LoadMissingImage", { "load", "-source", "{missing}", "-dimm", "0x0001" },
      "Load FW failed: Error 303 - Cannot open file or file not found\n", 1 },

    // Examination: the version of the image and each module's verdict.
    { "ExamineNewer", { "load", "-source", "{new}", "-x", "-dimm", "0x0001" },
      "{new}: 02.02.00.1600\nLoad FW on PMem module 0x0001: Valid\n\n", 0 },
    { "ExamineDowngrade", { "load", "-examine", "-source", "{old}", "-dimm", "0x0001,0x0011" },
      "{old}: 02.02.00.1500\n"
      "Load FW on PMem module 0x0001: Downgrade (with confirmation or the force option)\n"
      "Load FW on PMem module 0x0011: Downgrade (with confirmation or the force option)\n\n", 0 },
    { "ExamineOtherProduct", { "load", "-x", "-source", "{other}", "-dimm", "0x0001" },
      "{other}: 03.02.00.1600\nLoad FW on PMem module 0x0001: Error 66 - Incorrect FW version\n"
      "Details: Product number mismatch\n", 1 },

    // Updates.
    { "UpdateOne", { "load", "-source", "{new}", "-dimm", "0x0001" }, kStarting + kStaged, 0 },
    { "UpdateEveryModule", { "load", "-source", "{new}", "-dimm" },
      "Starting update on 12 PMem module(s)...\n\n" +
        EveryModule ("Load FW on", "Success, a power cycle is required to activate the FW."), 0 },
    { "DowngradeDeclined", { "load", "-source", "{old}", "-dimm", "0x0001" },
      kDowngrade + "Load FW on PMem module 0x0001: Firmware unchanged.\n\n", 1, "", "n\n" },
    { "DowngradeConfirmed", { "load", "-source", "{old}", "-dimm", "0x0001" }, kDowngrade + kStaged, 0, "", "y\n" },
    { "DowngradeForced", { "load", "-source", "{old}", "-f", "-dimm", "0x0001" }, kStarting + kStaged, 0 },
    { "UpdateOtherProduct", { "load", "-source", "{other}", "-dimm", "0x0001" },
      kStarting + "Load FW on PMem module 0x0001: Error 66 - Incorrect FW version\nDetails: Product number mismatch\n", 1 },
  };
}

// Puts the real paths in place of "{new}" and the like, in arguments and expected texts alike.
// Text is a copy, so the row of the table stays as it is. The pairs are applied in turn, and a
// later one also searches what an earlier one inserted. The names to find must not be empty, since
// an empty string is found at every position and the loop would not end.
std::string Replace (std::string Text, const std::vector<std::pair<std::string, std::string> > &Names) {
  for (const auto &Name : Names) {
    // The search goes on behind the inserted text, not at its start, so a path that itself
    // contained the name could not be replaced again and again.
    for (size_t At = Text.find (Name.first); At != std::string::npos; At = Text.find (Name.first, At + Name.second.size ())) {
      Text.replace (At, Name.first.size (), Name.second);
    }
  }
  return Text;
}

// The image files of the tests: a newer build, an older one, another product.
class ImageFiles {
 public:
  // One set of fields is changed step by step, and what is not set keeps its default. Against the
  // platform's active build 1553, build 1600 counts as an update and 1500 as a downgrade; the
  // commands print these images as 02.02.00.1600, 02.02.00.1500 and 03.02.00.1600.
  ImageFiles () : mDirectory ("dimcfg-images-") {
    testsupport::FwImageFields Fields;
    Fields.Build = 1600;
    Write ("new.bin", Fields);
    Fields.Build = 1500;
    Write ("old.bin", Fields);
    // Set back from 1500, so that the third image differs from the first in its product alone and
    // is refused for that, not treated as a downgrade.
    Fields.Build   = 1600;
    Fields.Product = 3;
    Write ("other.bin", Fields);
  }

  // Only forms the path; the file need not exist, which "{missing}" relies on.
  std::string Path (const std::string &Name) const { return mDirectory.Path (Name); }

  // The pairs for Replace. No file is written for "missing.bin", so a load from it ends with error
  // 303. As arguments and expected texts are filled from the same list, a path that the command
  // prints back matches the one it was given.
  std::vector<std::pair<std::string, std::string> > Names () const {
    return { { "{new}", Path ("new.bin") }, { "{old}", Path ("old.bin") }, { "{other}", Path ("other.bin") },
             { "{missing}", Path ("missing.bin") } };
  }

 private:
  // Binary mode keeps the image's bytes from being changed as line ends on platforms that do so.
  // The stream closes when the function returns, so the file is complete before a command opens
  // it.
  void Write (const std::string &Name, const testsupport::FwImageFields &Fields) {
    const std::vector<UINT8> Bytes = testsupport::MakeFwImage (Fields);
    std::ofstream            Out (Path (Name), std::ios::binary | std::ios::trunc);
    Out.write (reinterpret_cast<const char *> (Bytes.data ()), static_cast<std::streamsize> (Bytes.size ()));
  }

  // Initialised before the constructor's body runs, which already needs it to write the files.
  testsupport::TemporaryDirectory mDirectory;
};

// The requests of one opcode and sub-opcode that a module received.
std::vector<sim::TrafficEntry> Sent (const Outcome &Out, uint16_t Handle, uint8_t Opcode, uint8_t SubOpcode) {
  // Keeps the order in which the requests were recorded. An empty result is a finding of its own:
  // the tests use it to show that a module was left alone.
  std::vector<sim::TrafficEntry> Result;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    // All three must match. The tests look for 0x0A with 0x02 for a temperature, 0x0A with 0x01
    // for poison, 0x05 with 0x06 for the policy that holds the time constant, and 0x09 with 0x00
    // for the packets of an image.
    if (Entry.DeviceHandle == Handle && Entry.Opcode == Opcode && Entry.SubOpcode == SubOpcode) {
      Result.push_back (Entry);
    }
  }
  return Result;
}

// Counts over all modules and sub-opcodes, where Sent looks at one of each. A count of 0 thus
// shows that no module at all received such a request.
size_t CountOpcode (const Outcome &Out, uint8_t Opcode) {
  size_t Count = 0;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    // The comparison binds tighter than +=, so it adds 1 for a match and 0 otherwise.
    Count += Entry.Opcode == Opcode;
  }
  return Count;
}

// Has no state of its own; it only pairs a row of the table with the runner that executes it.
class SetDimmLoadLineTest : public ::testing::TestWithParam<std::tuple<LineCase, Runner> > {};

// Runs one command line and compares its complete output and its exit code, then looks at the
// recorded traffic for the commands that had to stop before any module was touched.
TEST_P (SetDimmLoadLineTest, PrintsAndExitsExactly) {
  const LineCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  // Must live until the command has run, since the command opens the files by path.
  ImageFiles      Images;
  CommandLine     Line;
  for (const std::string &Arg : Case.Args) {
    // Arguments without a name in braces pass through unchanged.
    Line.Args.push_back (Replace (Arg, Images.Names ()));
  }
  Line.Platform = Case.Platform;
  Line.Input    = Case.Input;

  const Outcome Out = e2e::Run (Which, Line);
  // The error stream is not compared; it is only added to the message of a failure.
  EXPECT_EQ (Out.Output, AsPrinted (Replace (Case.Expected, Images.Names ()))) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, ExitStatus (Which, Case.Code));
  // Refusals touch no module: no injection, no policy write, no image.
  if (Case.Code == 201 || Case.Name == std::string ("LoadMissingImage")) {
    // LoadMissingImage is listed by name because its code is 1, which commands that did reach a
    // module return too. Injections and image packets are counted over all modules. The policy
    // write is told by its sub-opcode as well, so it goes through Sent, which looks at module
    // 0x0001 only.
    EXPECT_EQ (CountOpcode (Out, 0x0A), 0u);
    EXPECT_EQ (CountOpcode (Out, 0x09), 0u);
    EXPECT_TRUE (Sent (Out, 0x0001, 0x05, 0x06).empty ());
  }
}

// Combine forms every pair of row and runner, so a new row in Cases adds two tests.
INSTANTIATE_TEST_SUITE_P (
  Lines,
  SetDimmLoadLineTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), ::testing::Values (Runner::InProcess, Runner::Program)),
  [](const ::testing::TestParamInfo<SetDimmLoadLineTest::ParamType> &Info) {
    // The runner's name has to be part of it: both runners execute the same rows, and GoogleTest
    // does not accept the same name twice in a suite.
    return std::string (std::get<0> (Info.param).Name) + "_" + e2e::RunnerName (std::get<1> (Info.param));
  });

// For tests that need more than one command, or that check more than one line of output. The
// parameter is just the runner.
class SetDimmLoadRunnerTest : public ::testing::TestWithParam<Runner> {};

// Each injection and setting reaches the module as the firmware reads it,
// and what the module then reports is what later runs show.
TEST_P (SetDimmLoadRunnerTest, SettingsAndInjectionsReadBack) {
  // The checks below refer to these lines by index, so a line put in between shifts all that
  // follow. Most settings have a module of their own, which keeps one from showing in the
  // read-back of another.
  std::vector<CommandLine> Lines (17);
  Lines[0].Args  = { "set", "-dimm", "0x0001", "Temperature=85" };
  Lines[1].Args  = { "show", "-sensor", "MediaTemperature", "-dimm", "0x0001" };
  // The clear ends the injection, and the next line must show the platform's 30 C again, not 0.
  Lines[2].Args  = { "set", "-dimm", "0x0001", "Temperature=0", "Clear=1" };
  Lines[3].Args  = { "show", "-sensor", "MediaTemperature", "-dimm", "0x0001" };
  Lines[4].Args  = { "set", "-dimm", "0x0011", "PercentageRemaining=50" };
  Lines[5].Args  = { "show", "-sensor", "PercentageRemaining", "-dimm", "0x0011" };
  Lines[6].Args  = { "set", "-dimm", "0x0021", "DirtyShutdown=1" };
  Lines[7].Args  = { "show", "-sensor", "LatchedDirtyShutdownCount", "-dimm", "0x0021" };
  // The module has one spare, so triggering the sparing must leave 0 available.
  Lines[8].Args  = { "set", "-dimm", "0x0101", "PackageSparing=1" };
  Lines[9].Args  = { "show", "-d", "PackageSparesAvailable", "-dimm", "0x0101" };
  // With -f no question is asked, so this line needs no input. The read-back also lists 0x0121,
  // which was not named here and must still have its 1000 ms.
  Lines[10].Args = { "set", "-f", "-dimm", "0x0111", "AveragePowerReportingTimeConstant=2000" };
  Lines[11].Args = { "show", "-d", "AveragePowerReportingTimeConstant", "-dimm", "0x0111,0x0121" };
  Lines[12].Args = { "set", "-dimm", "0x1001", "Poison=0x12345678", "PoisonType=AppDirect" };
  // No PoisonType is given this time, which shows in the type byte checked below.
  Lines[13].Args = { "set", "-dimm", "0x1001", "Poison=0x12345678", "Clear=1" };
  Lines[14].Args = { "show", "-error", "Thermal", "-dimm", "0x0001", "Level=Low" };
  // Confirmed for the first module, declined for the second.
  Lines[15].Args  = { "set", "-dimm", "0x1011,0x1021", "AveragePowerReportingTimeConstant=3000" };
  // The answers are taken in the order of the modules: y for 0x1011, n for 0x1021.
  Lines[15].Input = "y\nn\n";
  Lines[16].Args  = { "show", "-d", "AveragePowerReportingTimeConstant", "-dimm", "0x1011,0x1021" };

  // All lines run on one platform, so each sees what the earlier ones left behind.
  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  // Fatal, because the checks that follow index Outs without looking at its size.
  ASSERT_EQ (Outs.size (), Lines.size ());
  for (size_t Index = 0; Index < Outs.size (); Index++) {
    EXPECT_EQ (Outs[Index].ExitCode, 0) << Index << ": " << Outs[Index].Output;
  }
  // Fits the MediaTemperature tables only. The type column is as wide as its longest entry, so the
  // other sensors' tables have wider heads and are written out in full.
  const std::string Header = " DimmID | Type             | CurrentValue \n"
                             "==========================================\n";
  // Read while the injection was active; the same query after the clear is checked next.
  EXPECT_EQ (Outs[1].Output, AsPrinted (Header + " 0x0001 | MediaTemperature | 85C\n"));
  EXPECT_EQ (Outs[3].Output, AsPrinted (Header + " 0x0001 | MediaTemperature | 30C\n"));
  EXPECT_EQ (Outs[5].Output, AsPrinted (" DimmID | Type                | CurrentValue \n"
                                        "=============================================\n"
                                        " 0x0011 | PercentageRemaining | 50%\n"));
  // The platform starts without a dirty shutdown, so the one injected makes the count 1.
  EXPECT_EQ (Outs[7].Output, AsPrinted (" DimmID | Type                      | CurrentValue \n"
                                        "===================================================\n"
                                        " 0x0021 | LatchedDirtyShutdownCount | 1\n"));
  EXPECT_EQ (Outs[9].Output, AsPrinted ("---DimmID=0x0101---\n   PackageSparesAvailable=0\n"));
  // The injected temperature is logged by the module: reported 1, at its
  // last shutdown time plus its up time (1700000000 + 86400 s).
  EXPECT_EQ (Outs[14].Output, AsPrinted (" DimmID | System Timestamp    | Temperature | Reported \n"
                                         "=======================================================\n"
                                         " 0x0001 | 11/15/2023 22:13:20 | 85          | Low\n"
                                         "Show Error executed successfully\n\n"));
  // The second module serves as the control: a value written to all modules would show 2000 ms
  // there as well.
  EXPECT_EQ (Outs[11].Output, AsPrinted ("---DimmID=0x0111---\n   AveragePowerReportingTimeConstant=2000 ms\n"
                                         "---DimmID=0x0121---\n   AveragePowerReportingTimeConstant=1000 ms\n"));

  // The temperature word: the degrees in bits 4 to 14.
  const std::vector<sim::TrafficEntry> Temperature = Sent (Outs[0], 0x0001, 0x0A, 0x02);
  // One command for one module must send one request. The size is checked fatally here and in the
  // next line because bytes 0 to 2 are read afterwards.
  ASSERT_EQ (Temperature.size (), 1u);
  ASSERT_GE (Temperature[0].Input.size (), 3u);
  EXPECT_EQ (Temperature[0].Input[0], 1);
  // The word is sent low byte first. 85 is 0x55, and moved up by four bits it is 0x0550, so byte 1
  // is 0x50 and byte 2 is 0x05.
  EXPECT_EQ (Temperature[0].Input[1] | (Temperature[0].Input[2] << 8), 0x0550);
  // The poison: on, its type, its address; cleared with the same address.
  for (size_t Line : { 12u, 13u }) {
    const std::vector<sim::TrafficEntry> Poison = Sent (Outs[Line], 0x1001, 0x0A, 0x01);
    ASSERT_EQ (Poison.size (), 1u) << Line;
    // The address ends with byte 11, so 12 bytes are the least that the reads below need.
    ASSERT_GE (Poison[0].Input.size (), 12u);
    EXPECT_EQ (Poison[0].Input[0], Line == 12 ? 1 : 0);
    // AppDirect is sent as 2. The clear named no type, and 4 is what the command sends then.
    EXPECT_EQ (Poison[0].Input[2], Line == 12 ? 2 : 4);
    const std::vector<uint8_t> Address (Poison[0].Input.begin () + 4, Poison[0].Input.begin () + 12);
    // Lowest byte first: 0x12345678 becomes 78 56 34 12, and the upper half of the 64-bit field is
    // zero.
    EXPECT_EQ (Address, (std::vector<uint8_t>{ 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0 }));
  }
  // The time constant went to the one module named, at byte 4 of the policy.
  const std::vector<sim::TrafficEntry> Policy = Sent (Outs[10], 0x0111, 0x05, 0x06);
  // Exactly one write, so the setting was neither repeated nor split over several requests.
  ASSERT_EQ (Policy.size (), 1u);
  ASSERT_GE (Policy[0].Input.size (), 8u);
  // The value takes four bytes, lowest first: 2000 is 0x07D0, hence D0 07 00 00.
  EXPECT_EQ (std::vector<uint8_t> (Policy[0].Input.begin () + 4, Policy[0].Input.begin () + 8),
             (std::vector<uint8_t>{ 0xD0, 0x07, 0, 0 }));
  // Confirms from the traffic what the read-back showed: the module that was not named received no
  // write at all, not even one of its old value.
  EXPECT_TRUE (Sent (Outs[10], 0x0121, 0x05, 0x06).empty ());
  // The declined module is not written.
  EXPECT_EQ (Sent (Outs[15], 0x1011, 0x05, 0x06).size (), 1u);
  EXPECT_TRUE (Sent (Outs[15], 0x1021, 0x05, 0x06).empty ());
  // The same result as a later run sees it: the confirmed module has the new value, the declined
  // one keeps the default.
  EXPECT_EQ (Outs[16].Output, AsPrinted ("---DimmID=0x1011---\n   AveragePowerReportingTimeConstant=3000 ms\n"
                                         "---DimmID=0x1021---\n   AveragePowerReportingTimeConstant=1000 ms\n"));
}

// An image staged by one run shows as staged, a second one is refused until
// the platform reboots, and the reboot activates the staged image.
TEST_P (SetDimmLoadRunnerTest, LoadStagesAndTheRebootActivates) {
  // Kept for the whole test, because the first, third and last command each open one of its files.
  ImageFiles               Images;
  std::vector<CommandLine> Lines (5);
  Lines[0].Args         = { "load", "-source", Images.Path ("new.bin"), "-dimm", "0x0001" };
  Lines[1].Args         = { "show", "-dimm", "0x0001,0x0011", "-firmware" };
  // -f settles the downgrade question beforehand, so what stops this load can only be the image
  // already staged.
  Lines[2].Args         = { "load", "-source", Images.Path ("old.bin"), "-f", "-dimm", "0x0001" };
  Lines[3].Args         = { "show", "-dimm", "0x0001,0x0011", "-firmware" };
  // The reboot falls between the refused load and this query. The same query before and after it
  // shows that the reboot alone moves the staged version to the active one.
  Lines[3].RebootBefore = true;
  // Examines only. The verdict depends on the active version, which by now is that of the first
  // load.
  Lines[4].Args         = { "load", "-source", Images.Path ("old.bin"), "-x", "-dimm", "0x0001" };

  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  ASSERT_EQ (Outs.size (), Lines.size ());
  EXPECT_EQ (Outs[0].Output, AsPrinted (kStarting + kStaged));
  EXPECT_EQ (Outs[0].ExitCode, 0);
  const std::string Header = " DimmID | ActiveFWVersion | StagedFWVersion \n"
                             "============================================\n";
  // The load named only 0x0001, so 0x0011 must show nothing staged.
  EXPECT_EQ (Outs[1].Output, AsPrinted (Header + " 0x0001 | 02.02.00.1553   | 02.02.00.1600\n"
                                                 " 0x0011 | 02.02.00.1553   | N/A\n"));
  // Nothing is asked, and no details line text follows the error, only the empty line.
  EXPECT_EQ (Outs[2].Output, AsPrinted (kStarting + "Load FW on PMem module 0x0001: Error 68 - A firmware image is already "
                                                    "staged for execution. A power cycle is required before another can "
                                                    "be staged.\n\n"));
  // The staged image is the only error here, which gives 20. Once another module fails for a
  // different reason the code is 1, as AStagedImageDoesNotHideAnotherError checks.
  EXPECT_EQ (Outs[2].ExitCode, ExitStatus (GetParam (), 20));
  // The active version is 1600, not 1500, so the refused load did not replace the staged image.
  EXPECT_EQ (Outs[3].Output, AsPrinted (Header + " 0x0001 | 02.02.00.1600   | N/A\n"
                                                 " 0x0011 | 02.02.00.1553   | N/A\n"));
  // After the activation 1500 is a downgrade of 1600.
  EXPECT_EQ (Outs[4].Output, AsPrinted (Images.Path ("old.bin") + ": 02.02.00.1500\n"
                                        "Load FW on PMem module 0x0001: Downgrade (with confirmation or the force option)\n\n"));

  // The image went to the one module named, in 64-byte packets; the refused
  // second load and the examination sent none.
  EXPECT_EQ (Sent (Outs[0], 0x0001, 0x09, 0x00).size (), 4096u / 64u);
  // The same 64 as for module 0x0001 with sub-opcode 0x00: 4096 bytes in packets of 64. As this
  // count covers all modules, equal numbers mean that no other module received a packet.
  EXPECT_EQ (CountOpcode (Outs[0], 0x09), 4096u / 64u);
  // Zero, not merely fewer: the refusal comes before the first packet.
  EXPECT_EQ (CountOpcode (Outs[2], 0x09), 0u);
  EXPECT_EQ (CountOpcode (Outs[4], 0x09), 0u);
}

// A module whose image is already staged does not hide another module's
// error, in either order; neither module is sent the image.
TEST_P (SetDimmLoadRunnerTest, AStagedImageDoesNotHideAnotherError) {
  // The first line stages an image on 0x0001 only. The two others then offer both modules an image
  // of another product, so that each module has a different reason to refuse.
  ImageFiles               Images;
  std::vector<CommandLine> Lines (3);
  Lines[0].Args = { "load", "-source", Images.Path ("new.bin"), "-dimm", "0x0001" };
  Lines[1].Args = { "load", "-source", Images.Path ("other.bin"), "-dimm", "0x0001,0x0011" };
  // The same load with the modules reversed. A result that kept only the first or only the last
  // module's error would pass one of the two orders but not both.
  Lines[2].Args = { "load", "-source", Images.Path ("other.bin"), "-dimm", "0x0011,0x0001" };

  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  ASSERT_EQ (Outs.size (), Lines.size ());
  EXPECT_EQ (Outs[0].ExitCode, 0);
  const std::string Starting = "Starting update on 2 PMem module(s)...\n\n";
  // The image has the wrong product for this module too, but the staged image is what gets
  // reported. There is no empty line at the end, since other lines follow.
  const std::string Staged   = "Load FW on PMem module 0x0001: Error 68 - A firmware image is already staged for "
                               "execution. A power cycle is required before another can be staged.\n";
  const std::string Refused  = "Load FW on PMem module 0x0011: Error 66 - Incorrect FW version\n";
  // Printed once, after the lines of all modules, and so kept apart from the refused module's
  // line.
  const std::string Details  = "Details: Product number mismatch\n";
  // The module lines follow the order of the list given with -dimm; only the details keep their
  // place at the end.
  EXPECT_EQ (Outs[1].Output, AsPrinted (Starting + Staged + Refused + Details));
  EXPECT_EQ (Outs[2].Output, AsPrinted (Starting + Refused + Staged + Details));
  for (size_t Index : { 1u, 2u }) {
    // Not the 20 of a staged image alone: the product error decides the code, whichever module
    // comes first.
    EXPECT_EQ (Outs[Index].ExitCode, ExitStatus (GetParam (), 1)) << Index;
    EXPECT_EQ (CountOpcode (Outs[Index], 0x09), 0u) << Index;
  }
}

// The downgrade question names the module as the display preference asks.
TEST_P (SetDimmLoadRunnerTest, DowngradePromptNamesTheModuleAsPreferred) {
  ImageFiles               Images;
  std::vector<CommandLine> Lines (2);
  // The preference is set by a run of its own and has to last until the next one, so the two must
  // go through RunSequence.
  Lines[0].Args  = { "set", "-preferences", "CLI_DEFAULT_DIMM_ID=UID" };
  // The module is still selected by its handle; the preference changes only how it is displayed.
  Lines[1].Args  = { "load", "-source", Images.Path ("old.bin"), "-dimm", "0x0001" };
  Lines[1].Input = "n\n";

  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  ASSERT_EQ (Outs.size (), Lines.size ());
  EXPECT_EQ (Outs[0].ExitCode, 0) << Outs[0].Output;
  // Both the question and the result line must use the UID; the handle given on the command line
  // appears in neither.
  EXPECT_EQ (Outs[1].Output, AsPrinted ("Starting update on 1 PMem module(s)...\n"
                                        "Downgrade firmware on PMem module 1f3c-01-1921-0100005a?\n"
                                        "Do you want to continue? [y/n] \n"
                                        "Load FW on PMem module 1f3c-01-1921-0100005a: Firmware unchanged.\n\n"));
  EXPECT_EQ (Outs[1].ExitCode, ExitStatus (GetParam (), 1));
  // The answer no comes before any packet is sent, on any module.
  EXPECT_EQ (CountOpcode (Outs[1], 0x09), 0u);
}

// The XML forms are documents a real parser accepts.
TEST_P (SetDimmLoadRunnerTest, XmlIsWellFormed) {
  // Without the parser nothing could be judged, so the test is reported as skipped, not as passed.
  // GTEST_SKIP returns from the test body.
  if (!e2e::XmlParserAvailable ()) {
    GTEST_SKIP () << "no usable xmllint on this machine";
  }
  ImageFiles Images;
  // Failures are covered as well as successes: the second command gives two injections at once,
  // which is a syntax error, and the last names a file that does not exist. Their messages, too,
  // have to come out as XML.
  for (const std::vector<std::string> &Args : std::vector<std::vector<std::string> >{
         { "set", "-o", "nvmxml", "-dimm", "0x0001", "Temperature=90" },
         { "set", "-o", "nvmxml", "-dimm", "Temperature=90", "Poison=0x10" },
         { "load", "-o", "nvmxml", "-source", Images.Path ("new.bin"), "-dimm", "0x0001" },
         { "load", "-o", "nvmxml", "-x", "-source", Images.Path ("new.bin"), "-dimm", "0x0001" },
         { "load", "-o", "nvmxml", "-source", Images.Path ("missing.bin"), "-dimm", "0x0001" } }) {
    CommandLine Line;
    Line.Args         = Args;
    // The exit code is left unchecked, because two of the commands are meant to fail.
    const Outcome Out = e2e::Run (GetParam (), Line);
    // The last argument alone does not tell the commands apart, as three end with 0x0001 after
    // load, so the output is added to the message.
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output)) << Args.back () << "\n" << Out.Output;
  }
}

// Runs each test of the suite once within the test process and once as the program; the runner's
// name is the whole suffix, as there is no table row to name.
INSTANTIATE_TEST_SUITE_P (Runners, SetDimmLoadRunnerTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [](const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

}  // namespace
