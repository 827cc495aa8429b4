// Whole command lines of show -dimm -firmware, show -sensor and set -sensor,
// in-process and as the program: the default platform in every output form,
// each option and target, every message with its exit code, and show
// -sensor after set -sensor as separate runs on one platform. Expected texts
// are the commands' own forms filled with the simulated platform's values:
// twelve modules of firmware 02.02.00.1553, a 1 MiB image limit, media 30 C
// (alarm 80, throttling 80/82, shutdown 85, highest 41), controller 35 C
// (alarm 95, throttling 96/98, shutdown 102, highest 46), 100 % remaining
// (alarm 50), alarms off, 1000000 s on, 86400 s up, 25 power cycles.

#include "E2eHarness.h"
#include "GoldenLines.h"
#include "PopulationViolation.h"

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

// The second module (0x0011) is not manageable: its subsystem vendor is unknown.
const char kOneUnmanageable[] = "slot 0.0.0.1.1 = pmem subsystem-vendor=0x1234\n";
// The key names no slot, so the setting reaches the modules at large rather than the one that
// kOneUnmanageable picks out. The cases using it expect the text for a system with nothing left to
// work on.
const char kNoneManageable[]  = "pmem.subsystem-vendor = 0x1234\n";
// Interface 2.3, then 1.12, then 1.13: only interfaces after 1.12 report highest temperatures.
const char kInterfaces[] = "slot 0.0.0.1.1 = pmem fis=1.12 api=1.12\nslot 0.0.0.2.1 = pmem fis=1.13 api=1.13\n";

// One row of the table. Text and File fill it by position, and Platform, Input and Expected are
// all strings, so swapping two of those members here without changing both builders would still
// compile and feed the wrong text to the run.
struct LineCase {
  // Held as a bare pointer and not copied, so it has to outlive the test run; the rows pass string
  // literals, which do.
  const char               *Name;
  // Setting lines, each ended by a newline, that change the simulated platform. Empty keeps the
  // default one that the expected texts are written for.
  std::string               Platform;
  std::vector<std::string>  Args;
  // What the run can read as its answers: "y\n" or "n\n" for a set without -f. The other rows
  // leave it empty because they reach no prompt.
  std::string               Input;
  std::string               Expected;      // the text, or the name of a file of expected/
  // Has to agree with Expected, since the string alone does not tell a file name from a text. Text
  // sets false and File sets true, so rows need not choose it themselves.
  bool                      ExpectedIsFile;
  int                       Code;          // as nvm_run_cli returns it
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. It also serves the tuple parameter, whose elements are printed one by one; without it
// a failure would show the row as raw bytes.
void PrintTo (const LineCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// Platform and Input come last here, unlike in the struct, so that most rows can drop them. A row
// that needs only Input still has to pass an empty Platform first, as SetConfirmed does with ""
// before "y\n".
LineCase Text (const char *pName, std::vector<std::string> Args, std::string Expected, int Code,
               std::string Platform = "", std::string Input = "") {
  return LineCase{ pName, std::move (Platform), std::move (Args), std::move (Input), std::move (Expected), false, Code };
}

// For output too long to keep inline. It fixes exit code 0, the default platform and no input, so
// a failing command or a changed platform needs Text, or a LineCase written out in full.
LineCase File (const char *pName, std::vector<std::string> Args, std::string Name) {
  return LineCase{ pName, "", std::move (Args), "", std::move (Name), true, 0 };
}

// The answer of show -firmware when a named module is unmanageable, with code 201. The other two
// commands answer the same situation with other texts and code 1.
const std::string kNotManageable  = "Error: The specified device is not manageable by the driver.\n";
// Two paths share this text, both with code 1: show -firmware where no module is manageable, and
// set -sensor where both modules are in population violation. For set -sensor with unmanageable
// modules the text speaks of functional modules instead.
const std::string kNoManageable   = "No manageable PMem modules in the system.\n";
const std::string kAllWithDisplay = "Syntax Error: Options -a|-all and -d|-display can not be used together.\n";
const std::string kBadDisplay     = "Syntax Error: Incorrect value for option -d|-display.\n";
// For values refused before any module is considered: -5, warm, an empty value, 65616 and 65535.
// The last fits in 16 bits but exceeds the signed maximum 32767. In contrast, 86 is a valid number
// and gets as far as the module, where it fails with Error 71; both ways give 201.
const std::string kBadThreshold   = "Syntax Error: Incorrect value for property AlarmThreshold.\n";
// Covers text and numbers too big for 8 bits, such as 257, which would read as 1 if cut. A 2 does
// fit, so it passes this check and is refused later with Error 74.
const std::string kBadEnabled     = "Syntax Error: Incorrect value for property AlarmEnabled.\n";
// Ends in a blank and not in a newline, because the answer is expected on the same line. The
// answer itself is not part of the output, so the cases append the next message directly to this
// string.
const std::string kPrompt         = "Modifying settings on PMem module 0x0001.\nDo you want to continue? [y/n] ";

// The sensors of module 0x0001 in the table view, one sensor type.
std::string OneSensorTable (const std::string &Type, const std::string &Value) {
  // The cell is the name plus one blank, but at least 5 wide so that the heading "Type" and its
  // blank fit. MediaTemperature (16) gives 17 and Health (6) gives 7. The condition also keeps 5 -
  // size from wrapping around for names longer than 5, as sizes are unsigned.
  const std::string TypeCell = Type + std::string (Type.size () >= 4 ? 1 : 5 - Type.size (), ' ');
  // Pads the heading to the width of the cell: 17 - 4 = 13 blanks for MediaTemperature. The cell
  // is at least 5 wide, so this subtraction cannot wrap.
  const std::string Header   = " DimmID | " + std::string ("Type") + std::string (TypeCell.size () - 4, ' ') +
                               "| CurrentValue ";
  // The rule is as long as the header, for Health 10 + 7 + 15 = 32 signs, while the value cell
  // gets no padding. The module is fixed; SensorUnmanageableThenReadable needs 0x0021 and
  // overwrites the 6 characters of the id, which has the same length and so leaves the columns in
  // place.
  return Header + "\n" + std::string (Header.size (), '=') + "\n" + " 0x0001 | " + TypeCell + "| " + Value + "\n";
}

// Every sensor of module 0x0001 in the list view with -d ShutdownThreshold.
const char kShutdownOnly[] =
  "---DimmID=0x0001---\n"
  "   ---Type=Health\n"
  "   ---Type=MediaTemperature\n"
  "      ShutdownThreshold=85C\n"
  "   ---Type=ControllerTemperature\n"
  "      ShutdownThreshold=102C\n"
  "   ---Type=PercentageRemaining\n"
  "   ---Type=LatchedDirtyShutdownCount\n"
  "   ---Type=PowerOnTime\n"
  "   ---Type=UpTime\n"
  "   ---Type=PowerCycles\n"
  "   ---Type=FwErrorCount\n"
  "   ---Type=UnlatchedDirtyShutdownCount\n";

// Holds for a module whose settings are untouched: after the first line of
// ShowSensorAfterSetSensor the alarm values would be 70C and 1. The last line also depends on the
// interface, and reads N/A for the 1.12 module of kInterfaces.
const char kMediaAll[] =
  "---DimmID=0x0001---\n"
  "   ---Type=MediaTemperature\n"
  "      CurrentValue=30C\n"
  "      AlarmThreshold=80C\n"
  "      AlarmEnabled=0\n"
  "      ThrottlingStopThreshold=80C\n"
  "      ThrottlingStartThreshold=82C\n"
  "      ShutdownThreshold=85C\n"
  "      MaxTemperature=41C\n";

// The detailed help lines of the options the three commands share.
const std::string kHelpHead = "\n\n[OPTIONS]\n"
                              "   [-help|-h] : Display Help for the command\n"
                              "   [-verbose|-v] : Change the Debug Level Message Display\n"
                              "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
                              "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n";
// Kept apart from kHelpHead because set offers neither -all nor -display; kSetSensorHelp lists
// -force and -output in their place.
const std::string kHelpShowOptions = "   [-all|-a] : Shows all attributes.\n"
                                     "   [-display|-d(Attributes)] : Shows attributes specified in a comma-separated list\n"
                                     "   [-output|-o(text|nvmxml)] : Changes the output format.\n";

// Strings at namespace scope are initialized in the order they are defined in a file, so kHelpHead
// and kHelpShowOptions have to stay above this one and the two below. Moved under them, they would
// be read before they are constructed.
const std::string kShowSensorHelp = "    Show health statistics.\n"
                                    "    show  [OPTIONS] -sensor[List of Sensors] [ -dimm[DimmIDs]] " +
                                    kHelpHead + kHelpShowOptions + "\n\n";
const std::string kShowFirmwareHelp = "    Show information about firmware on one or more PMem modules.\n"
                                      "    show  [OPTIONS][ -dimm[DimmIDs]]  -firmware " +
                                      kHelpHead + kHelpShowOptions + "\n\n";
// Blanks belong to the expected text: the show templates have one before kHelpHead and this one
// has none, and 18 blanks stand between the last property and the line end. The same text is
// expected with code 0 for a request for help and with 201 when -sensor lacks its value.
const std::string kSetSensorHelp =
  "    Modify the alarm threshold(s) for one or more PMem modules.\n"
  "    set  [OPTIONS] -sensor (List of Sensors) [ -dimm[DimmIDs]] [PROPERTIES ...]" + kHelpHead +
  "   [-force|-f] : Suppresses the confirmation from the User to use this operation\n"
  "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
  "\n[PROPERTIES]\n   AlarmThreshold=(value) \n   AlarmEnabled=(0|1) " + std::string (18, ' ') + "\n\n";

// Builds the whole table on each call and returns it by value. Rows do not depend on each other,
// as each carries its own platform settings and input, so they can be added or moved freely; a
// change carried from one run to the next needs RunSequence instead.
std::vector<LineCase> Cases () {
  // The commands treat an unmanageable 0x0011 differently, so expectations cannot be copied
  // between groups. Named to show -firmware it is refused with 201; show -sensor prints a failure
  // line in its place and goes on; set -sensor does not find it and returns 1. For show -sensor
  // the order typed is irrelevant: "0x0011,0x0001" reads 0x0011 last and gives 1, while
  // "0x0021,0x0011" reads 0x0021 last and gives 0.
  return {
    // Each template as help prints it.
    Text ("ShowSensorHelp", { "show", "-sensor", "-h" }, kShowSensorHelp, 0),
    Text ("ShowFirmwareHelp", { "show", "-help", "-dimm", "-firmware" }, kShowFirmwareHelp, 0),
    Text ("SetSensorHelp", { "set", "-sensor", "help" }, kSetSensorHelp, 0),
    Text ("SetSensorOptionAfterTarget", { "set", "-sensor", "MediaTemperature", "-f", "AlarmThreshold=70" },
          "Syntax Error: Invalid or unexpected token -f.\nDid you mean:\n"
          "     set -dimm [DimmIDs] \n\n"
          "     set -sensor (List of Sensors) [-dimm [DimmIDs]] \n\n"
          "     set -preferences  \n\n\n", 201),
    // "-sensor" needs its value for set.
    // The modules' outcomes are kept in the XML form too.
    Text ("SetSensorNvmxml", { "set", "-f", "-o", "nvmxml", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" },
          "<?xml version=\"1.0\"?>\n<Results>\n<Result>\n"
          "Modify media temperature settings on PMem module 0x0001: Success\n\n"
          "</Result>\n</Results>\n", 0),
    Text ("SetSensorWithoutValue", { "set", "-f", "-sensor", "AlarmThreshold=70" }, kSetSensorHelp, 201),

    // show -dimm -firmware.
    File ("FirmwareTable", { "show", "-dimm", "-firmware" }, "show-firmware-table.txt"),
    File ("FirmwareAll", { "show", "-a", "-dimm", "-firmware" }, "show-firmware-all.txt"),
    File ("FirmwareNvmxml", { "show", "-o", "nvmxml", "-dimm", "-firmware" }, "show-firmware.xml"),
    File ("FirmwareWithoutDimmTarget", { "show", "-firmware" }, "show-firmware-table.txt"),
    Text ("FirmwareOneModule", { "show", "-dimm", "0x0011", "-firmware" },
          " DimmID | ActiveFWVersion | StagedFWVersion \n"
          "============================================\n"
          " 0x0011 | 02.02.00.1553   | N/A\n", 0),
    Text ("FirmwareDisplayOne", { "show", "-d", "StagedFWVersion", "-dimm", "0x0011", "-firmware" },
          "---DimmID=0x0011---\n   StagedFWVersion=N/A\n", 0),
    // Names compare without case; keys keep their own order.
    Text ("FirmwareDisplayTwo", { "show", "-display", "fwimagemaxsize,ActiveFWVersion", "-dimm", "0x1121", "-firmware" },
          "---DimmID=0x1121---\n   ActiveFWVersion=02.02.00.1553\n   FWImageMaxSize=1048576\n", 0),
    // The data set of the second module keeps its number; the first is not printed.
    Text ("FirmwareNvmxmlSecondModule", { "show", "-o", "nvmxml", "-d", "QuiesceRequired", "-dimm", "0x0011", "-firmware" },
          "<?xml version=\"1.0\"?>\n <DimmFirmwareList>\n  <DimmFirmware>\n   <DimmID>0x0011</DimmID>\n"
          "   <QuiesceRequired>Required</QuiesceRequired>\n  </DimmFirmware>\n </DimmFirmwareList>\n", 0),
    Text ("FirmwareOverSmbus", { "show", "-smbus", "-dimm", "0x0011", "-firmware" },
          " DimmID | ActiveFWVersion | StagedFWVersion \n"
          "============================================\n"
          " 0x0011 | 02.02.00.1553   | N/A\n", 0),
    Text ("FirmwareTransportsExclusive", { "show", "-ddrt", "-smbus", "-dimm", "-firmware" },
          "Syntax Error: Mutually exclusive options -ddrt and -smbus.\n", 201),
    Text ("FirmwareAllWithDisplay", { "show", "-a", "-d", "DimmID", "-dimm", "-firmware" }, kAllWithDisplay, 201),
    Text ("FirmwareBadDisplayName", { "show", "-d", "DimmID,Bogus", "-dimm", "-firmware" }, kBadDisplay, 201),
    Text ("FirmwareUnknownModule", { "show", "-dimm", "0x9999", "-firmware" },
          "PMem module not found. Invalid DimmID: 0x9999\n", 1),
    Text ("FirmwareDuplicatedModule", { "show", "-dimm", "0x0001,1", "-firmware" }, "Duplicated DimmID: 1\n", 201),
    Text ("FirmwareUnmanageableNamed", { "show", "-dimm", "0x0011", "-firmware" }, kNotManageable, 201, kOneUnmanageable),
    Text ("FirmwareUnmanageableLeftOut", { "show", "-dimm", "0x0001,0x0021", "-firmware" },
          " DimmID | ActiveFWVersion | StagedFWVersion \n"
          "============================================\n"
          " 0x0001 | 02.02.00.1553   | N/A\n"
          " 0x0021 | 02.02.00.1553   | N/A\n", 0, kOneUnmanageable),
    Text ("FirmwareNoneManageable", { "show", "-dimm", "-firmware" }, kNoManageable, 1, kNoneManageable),

    // show -sensor.
    File ("SensorTable", { "show", "-sensor" }, "show-sensor-table.txt"),
    File ("SensorAll", { "show", "-a", "-sensor" }, "show-sensor-all.txt"),
    File ("SensorNvmxml", { "show", "-o", "nvmxml", "-sensor" }, "show-sensor.xml"),
    Text ("SensorOneType", { "show", "-sensor", "MediaTemperature", "-dimm", "0x0001" },
          OneSensorTable ("MediaTemperature", "30C"), 0),
    Text ("SensorOverDdrt", { "show", "-ddrt", "-sensor", "MediaTemperature", "-dimm", "0x0001" },
          OneSensorTable ("MediaTemperature", "30C"), 0),
    Text ("SensorNameAnyCase", { "show", "-sensor", "mediatemperature", "-dimm", "0x0001" },
          OneSensorTable ("MediaTemperature", "30C"), 0),
    Text ("SensorPercentage", { "show", "-sensor", "PercentageRemaining", "-dimm", "0x0001" },
          OneSensorTable ("PercentageRemaining", "100%"), 0),
    Text ("SensorHealth", { "show", "-sensor", "Health", "-dimm", "0x0001" },
          OneSensorTable ("Health", "Healthy"), 0),
    Text ("SensorAllOfOne", { "show", "-all", "-sensor", "MediaTemperature", "-dimm", "0x0001" }, kMediaAll, 0),
    Text ("SensorDisplayShutdown", { "show", "-d", "ShutdownThreshold", "-sensor", "-dimm", "0x0001" }, kShutdownOnly, 0),
    Text ("SensorDisplayCurrent", { "show", "-d", "CurrentValue,AlarmEnabled", "-sensor", "PercentageRemaining",
                                    "-dimm", "0x0001" },
          "---DimmID=0x0001---\n   ---Type=PercentageRemaining\n      CurrentValue=100%\n      AlarmEnabled=0\n", 0),
    Text ("SensorMaxTemperatureByInterface", { "show", "-d", "MaxTemperature", "-sensor", "MediaTemperature",
                                               "-dimm", "0x0001,0x0011,0x0021" },
          "---DimmID=0x0001---\n   ---Type=MediaTemperature\n      MaxTemperature=41C\n"
          "---DimmID=0x0011---\n   ---Type=MediaTemperature\n      MaxTemperature=N/A\n"
          "---DimmID=0x0021---\n   ---Type=MediaTemperature\n      MaxTemperature=41C\n", 0, kInterfaces),
    Text ("SensorNvmxmlOne", { "show", "-o", "nvmxml", "-sensor", "UpTime", "-dimm", "0x0011" },
          "<?xml version=\"1.0\"?>\n <SensorList>\n  <Sensor>\n   <Type>UpTime</Type>\n"
          "   <CurrentValue>86400s</CurrentValue>\n   <DimmID>0x0011</DimmID>\n  </Sensor>\n </SensorList>\n", 0),
    Text ("SensorUnknownName", { "show", "-sensor", "Media" }, "The provided sensor: Media is not valid.\n", 201),
    Text ("SensorTwoNames", { "show", "-sensor", "Health,UpTime" }, "The provided sensor: Health,UpTime is not valid.\n", 201),
    Text ("SensorAllWithDisplay", { "show", "-a", "-d", "Type", "-sensor" }, kAllWithDisplay, 201),
    Text ("SensorBadDisplayName", { "show", "-d", "Bogus", "-sensor" }, kBadDisplay, 201),
    Text ("SensorUnknownModule", { "show", "-sensor", "-dimm", "0x9999" },
          "PMem module not found. Invalid DimmID: 0x9999\n", 1),
    Text ("SensorUnmanageable", { "show", "-sensor", "Health", "-dimm", "0x0011" },
          "Failed to read the sensors or thresholds values from PMem module 0x0011 - PMem module is unmanageable.\n",
          1, kOneUnmanageable),
    // Modules go in list order; the last one read decides the result.
    Text ("SensorUnmanageableLast", { "show", "-sensor", "Health", "-dimm", "0x0011,0x0001" },
          OneSensorTable ("Health", "Healthy") +
          "Failed to read the sensors or thresholds values from PMem module 0x0011 - PMem module is unmanageable.\n",
          1, kOneUnmanageable),
    Text ("SensorUnmanageableThenReadable", { "show", "-sensor", "Health", "-dimm", "0x0021,0x0011" },
          "Failed to read the sensors or thresholds values from PMem module 0x0011 - PMem module is unmanageable.\n" +
          OneSensorTable ("Health", "Healthy").replace (OneSensorTable ("Health", "Healthy").rfind ("0x0001"), 6, "0x0021"),
          0, kOneUnmanageable),

    // set -sensor.
    Text ("SetForce", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0001,0x0011", "AlarmThreshold=70" },
          "Modify media temperature settings on PMem module 0x0001: Success\n"
          "Modify media temperature settings on PMem module 0x0011: Success\n\n", 0),
    Text ("SetOverSmbus", { "set", "-smbus", "-force", "-sensor", "PercentageRemaining", "-dimm", "0x1121", "AlarmThreshold=20" },
          "Modify percentage remaining settings on PMem module 0x1121: Success\n\n", 0),
    Text ("SetConfirmed", { "set", "-sensor", "ControllerTemperature", "-dimm", "0x0001", "AlarmThreshold=90" },
          kPrompt + "Modify controller temperature settings on PMem module 0x0001: Success\n\n", 0, "", "y\n"),
    Text ("SetDeclined", { "set", "-sensor", "ControllerTemperature", "-dimm", "0x0001", "AlarmThreshold=90" },
          kPrompt + "Skipped modifying settings for PMem module 0x0001\n"
          "Modify controller temperature settings failed: Error 2 - Command not run\n", 1, "", "n\n"),
    Text ("SetOutOfRange", { "set", "-force", "-sensor", "mediatemperature", "-dimm", "0x0001", "AlarmThreshold=86" },
          "Modify media temperature settings on PMem module 0x0001: Error 71 - "
          "Given media temperature is out of range <0,85>\n\n", 201),
    Text ("SetPercentageOutOfRange", { "set", "-f", "-sensor", "PercentageRemaining", "-dimm", "0x0001", "AlarmThreshold=0" },
          "Modify percentage remaining settings on PMem module 0x0001: Error 73 - "
          "Given capacity is out of range <1,99>\n\n", 201),
    Text ("SetEnabledTwo", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmEnabled=2" },
          "Modify media temperature settings failed: Error 74 - Invalid AlarmEnabled value\n", 201),
    // The value that leaves the threshold as it is: nothing to change.
    Text ("SetNothingToChange", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=32767" },
          "Modify media temperature settings failed: Error 2 - Command not run\n", 1),
    Text ("SetIncomplete", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0001" },
          "Syntax Error: Incomplete syntax.\n", 201),
    Text ("SetHealth", { "set", "-f", "-sensor", "Health", "AlarmThreshold=5" },
          "Syntax Error: Incorrect value for target -sensor.\n", 201),
    Text ("SetThresholdSigned", { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=-5" }, kBadThreshold, 201),
    Text ("SetThresholdNoNumber", { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=warm" }, kBadThreshold, 201),
    Text ("SetThresholdEmpty", { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=" }, kBadThreshold, 201),
    // Values that do not fit are refused, never cut: 65616 would read as 80.
    Text ("SetThresholdBeyond16Bits", { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=65616" }, kBadThreshold, 201),
    Text ("SetThresholdBeyondInt16", { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=65535" }, kBadThreshold, 201),
    Text ("SetEnabledBeyond8Bits", { "set", "-f", "-sensor", "MediaTemperature", "AlarmEnabled=257" }, kBadEnabled, 201),
    Text ("SetEnabledNoNumber", { "set", "-f", "-sensor", "MediaTemperature", "AlarmEnabled=yes" }, kBadEnabled, 201),
    Text ("SetUnknownModule", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x9999", "AlarmEnabled=1" },
          "PMem module not found. Invalid DimmID: 0x9999\n", 1),
    // set -sensor chooses among the functional modules, which an unmanageable one is not.
    Text ("SetUnmanageableNamed", { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0011", "AlarmEnabled=1" },
          "PMem module not found. Invalid DimmID: 0x0011\n", 1, kOneUnmanageable),
    Text ("SetNoneManageable", { "set", "-f", "-sensor", "MediaTemperature", "AlarmEnabled=1" },
          "No functional PMem modules in the system.\n", 1, kNoneManageable),
  };
}

// The tuple order, row first and runner second, has to match the arguments of Combine and the
// std::get indexes in the test body. The fixture holds no state.
class SensorFirmwareLineTest : public ::testing::TestWithParam<std::tuple<LineCase, Runner> > {};

// Runs one row through one runner. Output and code are checked together, so a right message with a
// wrong code still fails.
TEST_P (SensorFirmwareLineTest, PrintsAndExitsExactly) {
  const LineCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args     = Case.Args;
  Line.Platform = Case.Platform;
  Line.Input    = Case.Input;

  // ExpectedOutput turns the row's string into the text to compare, using the flag to tell a file
  // name from a text. The code goes in as the library returns it, the same for both runners.
  e2e::CheckOutput (Which, Line, e2e::ExpectedOutput (Case.Expected, Case.ExpectedIsFile), Case.Code);
}

// Combine pairs each row with each runner, so a new row adds a test per runner and its text has to
// hold for both.
INSTANTIATE_TEST_SUITE_P (
  Lines,
  SensorFirmwareLineTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), e2e::BothRunners ()),
  e2e::CaseRunnerName<SensorFirmwareLineTest::ParamType>);

// For checks that do not fit a table row: several runs on one platform, a look at the requests
// sent, or a property of the output in place of its exact text. Only the runner is a parameter;
// the command lines are in the tests.
class SensorFirmwareRunnerTest : public ::testing::TestWithParam<Runner> {};

// The XML forms are documents a real parser accepts.
TEST_P (SensorFirmwareRunnerTest, XmlIsWellFormed) {
  // Stands before the loop so that a skipped test runs no command at all.
  E2E_SKIP_WITHOUT_XML_PARSER ();
  // The last line is refused for its value, so error output is held to the XML form as well as
  // results. The vector type is spelled out because a nested brace list gives the loop no type to
  // deduce.
  for (const std::vector<std::string> &Args : std::vector<std::vector<std::string> >{
         { "show", "-o", "nvmxml", "-dimm", "-firmware" },
         { "show", "-o", "nvmxml", "-a", "-sensor" },
         { "set", "-f", "-o", "nvmxml", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" },
         { "set", "-f", "-o", "nvmxml", "-sensor", "MediaTemperature", "AlarmThreshold=65616" } }) {
    CommandLine Line;
    Line.Args         = Args;
    const Outcome Out = e2e::Run (GetParam (), Line);
    // The last argument is different in each of the four lines, so it is enough to tell which one
    // failed. EXPECT lets the remaining lines run after a failure.
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output)) << Args.back () << "\n" << Out.Output;
  }
}

// A change made by one run is what the next run reads back from the modules.
TEST_P (SensorFirmwareRunnerTest, ShowSensorAfterSetSensor) {
  // The order matters: three changes to three different sensors, then the read that has to show
  // them together. A later set that disturbed an earlier one would be seen in the final text.
  std::vector<CommandLine> Lines (4);
  Lines[0].Args = { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" };
  // Gives no threshold, so the read has to show the default 50% with the alarm now at 1.
  Lines[1].Args = { "set", "-f", "-sensor", "PercentageRemaining", "-dimm", "0x0001", "AlarmEnabled=1" };
  // Gives both properties, so the explicit 0 has to win over the switching on that a threshold
  // alone causes: 90C with the alarm at 0. There is no -f, so this line also goes through the
  // prompt and needs the input below.
  Lines[2].Args = { "set", "-sensor", "ControllerTemperature", "-dimm", "0x0001", "AlarmThreshold=90", "AlarmEnabled=0" };
  Lines[2].Input = "y\n";
  // Only two attributes are asked for, so sensors without alarm settings show just their Type
  // line.
  Lines[3].Args = { "show", "-d", "AlarmThreshold,AlarmEnabled", "-sensor", "-dimm", "0x0001" };

  // Separate calls of Run would not do here: the lines have to share one platform for the changes
  // to reach the read.
  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  // ASSERT and not EXPECT, because the indexes 0 to 3 below would go past the end of a shorter
  // result.
  ASSERT_EQ (Outs.size (), 4u);
  // Covers the three changes only; the read at index 3 is judged by its text and code afterwards.
  for (size_t Index = 0; Index < 3; Index++) {
    EXPECT_EQ (Outs[Index].ExitCode, 0) << Index << ": " << Outs[Index].Output;
  }
  // A threshold given alone switches its alarm on.
  EXPECT_EQ (Outs[3].Output, AsPrinted ("---DimmID=0x0001---\n"
                                        "   ---Type=Health\n"
                                        "   ---Type=MediaTemperature\n"
                                        "      AlarmThreshold=70C\n"
                                        "      AlarmEnabled=1\n"
                                        "   ---Type=ControllerTemperature\n"
                                        "      AlarmThreshold=90C\n"
                                        "      AlarmEnabled=0\n"
                                        "   ---Type=PercentageRemaining\n"
                                        "      AlarmThreshold=50%\n"
                                        "      AlarmEnabled=1\n"
                                        "   ---Type=LatchedDirtyShutdownCount\n"
                                        "   ---Type=PowerOnTime\n"
                                        "   ---Type=UpTime\n"
                                        "   ---Type=PowerCycles\n"
                                        "   ---Type=FwErrorCount\n"
                                        "   ---Type=UnlatchedDirtyShutdownCount\n"));
  EXPECT_EQ (Outs[3].ExitCode, 0);
}

// A refused value sends no write to any module; a declined prompt neither.
TEST_P (SensorFirmwareRunnerTest, RefusalsWriteNothing) {
  CommandLine Refused;
  // Names no module, so a write to whichever module would count as a failure.
  Refused.Args = { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=65616" };
  CommandLine Declined;
  // A valid change without -f, so the "n" at the prompt is the only thing that stops it.
  Declined.Args  = { "set", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" };
  Declined.Input = "n\n";
  for (const CommandLine &Line : { Refused, Declined }) {
    const Outcome Out = e2e::Run (GetParam (), Line);
    for (const sim::TrafficEntry &Entry : Out.Traffic) {
      // Matches just the request that writes the alarm settings; reads made before the refusal are
      // allowed. An empty list passes too, so the messages and codes are left to
      // SetThresholdBeyond16Bits and SetDeclined in the table.
      EXPECT_FALSE (Entry.Opcode == 0x05 && Entry.SubOpcode == 0x01) << Line.Args.back ();
    }
  }
}

// Module 0x0001 in population violation: named, set -sensor refuses it and
// changes nothing; else it changes the other modules only.
TEST_P (SensorFirmwareRunnerTest, SetSensorPassesOverAPopulationViolation) {
  // The small layout gives 1 x 1 x 2 = 2 modules, 0x0001 and 0x0011, so one violation leaves
  // exactly one module to change and two leave none. Line is reused by the three runs, and what is
  // not assigned again carries over.
  CommandLine Line;
  Line.Platform = "sockets = 1\ncontrollers = 1\nchannels = 2\n";
  // Takes the index of the module and not its handle: 0 is 0x0001 and 1 is 0x0011.
  Line.Adjust   = e2e::InPopulationViolation (0);

  // The sound module is named first on purpose: the command has to be refused as a whole before
  // 0x0011 is written.
  Line.Args = { "set", "-f", "-sensor", "MediaTemperature", "-dimm", "0x0011,0x0001", "AlarmThreshold=70" };
  // CheckOutput compares text and code and also hands back the outcome, so the requests of the
  // same run can be examined.
  Outcome Out = e2e::CheckOutput (GetParam (), Line,
                                  AsPrinted ("Error: The specified device is in population violation.\n"), 201);
  EXPECT_EQ (e2e::CountRequests (Out, 0x05, 0x01), 0u);

  // Only the arguments change; the violation of 0x0001 stays in force. With no module named it is
  // passed over without a message.
  Line.Args = { "set", "-f", "-sensor", "MediaTemperature", "AlarmThreshold=70" };
  Out       = e2e::CheckOutput (GetParam (), Line,
                                AsPrinted ("Modify media temperature settings on PMem module 0x0011: Success\n\n"), 0);
  // A count of writes would not do here, since 0x0011 is expected to be written; the handle has to
  // be compared as well.
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    EXPECT_FALSE (Entry.Opcode == 0x05 && Entry.SubOpcode == 0x01 && Entry.DeviceHandle == 0x0001);
  }

  // Both in population violation: nothing is left to change.
  Line.Adjust = [] (sim::Platform &P) {
    // InPopulationViolation returns a callable, and Adjust holds only one, so the lambda applies
    // two of them to the same platform.
    e2e::InPopulationViolation (0) (P);
    e2e::InPopulationViolation (1) (P);
  };
  // The arguments are still those without -dimm, so the result is the general message with code 1,
  // not the 201 given for a named module.
  Out = e2e::CheckOutput (GetParam (), Line, AsPrinted (kNoManageable), 1);
  EXPECT_EQ (e2e::CountRequests (Out, 0x05, 0x01), 0u);
}

// Each test of this suite runs once per runner, so library and program are held to the same
// behaviour.
INSTANTIATE_TEST_SUITE_P (Runners, SensorFirmwareRunnerTest, e2e::BothRunners (),
                          e2e::RunnerParamName);

}  // namespace
