// show -error as whole command lines: the thermal and media logs that the
// simulated modules hold, in the table, list and XML forms, and every
// message of the command with its exit code.

#include "GoldenLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::FileLine;
using e2e::GoldenLine;
using e2e::Runner;
using e2e::TextLine;
using e2e::WithFaults;

// Module 0x0001: two low-priority thermal entries (-1 degrees reported Low
// by the controller, 25 degrees of a user alarm), two low-priority media
// entries (an uncorrectable error with both addresses, a percentage alarm
// without any) and one high-priority entry of each log. Module 0x0011: a
// high-priority media entry whose codes have no names and whose range no
// 64-bit number holds. Module 0x0021 is not manageable.
const std::string kLogPlatform =
  "slot 0.0.0.0.1 = pmem thermal-error=1600000000:-1:1:1 thermal-error=1600000100:25:0:0"
  " media-error=1600000200:0:3:2:0x1000:0x2000:6 media-error=1600000300:5:0:0:0:0:0"
  " thermal-error-high=1600000400:90:4:0 media-error-high=1600000500:7:4:9:0:0:0\n"
  "slot 0.0.0.1.1 = pmem media-error-high=1600000600:20:0:14:0:0:70\n"
  "slot 0.0.0.2.1 = pmem subsystem-vendor=0x1234\n";

// Two modules, neither manageable.
const std::string kUnmanageablePlatform =
  "sockets = 1\ncontrollers = 1\nchannels = 2\npmem.subsystem-vendor = 0x1234\n";

// Ends the text output whenever the command got as far as reading logs, whatever the exit code:
// UnreadableLogLast expects this line together with exit code 1. The second newline is the blank
// line after the status, which kNotRun does not have. The XML cases that expect a bare tree do not
// append it.
const std::string kSuccess  = "Show Error executed successfully\n\n";
// Follows the specific error when the arguments or the module selection are refused. It does not
// fix the exit code: the syntax cases and NotManageable expect 201, UnknownModule expects 1. The
// NoManageableModule cases do not carry it at all.
const std::string kNotRun   = "Show Error failed: Error 2 - Command not run\n";

// Times are the platform's Unix seconds as UTC: 1600000000 is 12:26:40 and 1600000100, a hundred
// seconds later, 12:28:20. In 1600000000:-1:1:1 the fields after the time are temperature,
// reported code and temperature type, so 1 prints Low and 0 in the second entry User Alarm Trip.
// The last heading is padded to its longest cell, so Count1, which lists Low alone, needs a
// shorter heading and rule and cannot reuse this text.
const std::string kThermalLowTable =
  " DimmID | System Timestamp    | Temperature | Reported       \n"
  "=============================================================\n"
  " 0x0001 | 09/13/2020 12:26:40 | -1          | Low\n"
  " 0x0001 | 09/13/2020 12:28:20 | 25          | User Alarm Trip\n";

// The same two entries under -a, which adds the temperature type and the sequence number that the
// table leaves out. Type 1 is the controller and type 0 the media. The sequence numbers are not in
// the platform text; they follow the order in which the entries are given there, so swapping the
// two entries changes this text.
const std::string kThermalLowList =
  "---DimmID=0x0001---\n"
  "   ---Error=Thermal\n"
  "      System Timestamp=09/13/2020 12:26:40\n"
  "      Temperature=-1\n"
  "      Reported=Low\n"
  "      Temperature Type=Controller Temperature\n"
  "      Sequence Number=1\n"
  "   ---Error=Thermal\n"
  "      System Timestamp=09/13/2020 12:28:20\n"
  "      Temperature=25\n"
  "      Reported=User Alarm Trip\n"
  "      Temperature Type=Media Temperature\n"
  "      Sequence Number=2\n";

// The second error type is longer than the heading and the rule above it, and is expected whole,
// neither cut nor wrapped. This column therefore does not grow to its longest cell as the last one
// of kThermalLowTable does.
const std::string kMediaLowTable =
  " DimmID | System Timestamp    | Error Type                          \n"
  "====================================================================\n"
  " 0x0001 | 09/13/2020 12:30:00 | 0x00 - Uncorrectable\n"
  " 0x0001 | 09/13/2020 12:31:40 | 0x05 - User Percentage Remaining Alarm Trip\n";

// In 1600000200:0:3:2:0x1000:0x2000:6 the fields after the time are error type, flags, transaction
// type, DPA, PDA and range. The range is a power of two, so 6 prints as 64B. Flags 3 mark both
// addresses valid; the alarm has flags 0 and shows N/A for both. Its range is N/A too, though a
// range of 0 prints as 1B in kMediaHighList. With no flag set, the line still ends in the dash and
// a space, which an editor must not strip.
const std::string kMediaLowList =
  "---DimmID=0x0001---\n"
  "   ---Error=Media\n"
  "      System Timestamp=09/13/2020 12:30:00\n"
  "      Error Type=0x00 - Uncorrectable\n"
  "      Transaction Type=0x02 - PM Read\n"
  "      Error Flags=0x03 - PDA Valid, DPA Valid\n"
  "      DPA=0x0000000000001000\n"
  "      PDA=0x0000000000002000\n"
  "      Range=64B\n"
  "      Sequence Number=1\n"
  "   ---Error=Media\n"
  "      System Timestamp=09/13/2020 12:31:40\n"
  "      Error Type=0x05 - User Percentage Remaining Alarm Trip\n"
  "      Transaction Type=N/A\n"
  "      Error Flags=0x00 - \n"
  "      DPA=N/A\n"
  "      PDA=N/A\n"
  "      Range=N/A\n"
  "      Sequence Number=2\n";

// Flags 4 name the interrupt but neither address, so DPA and PDA are N/A, and range 0 is two to
// the power 0, 1B. The sequence number is 1 although the module also holds two low-priority media
// entries, because each log counts its own entries. HighByDefault and LevelHigh share this text,
// which is what proves that leaving out Level means High.
const std::string kMediaHighList =
  "---DimmID=0x0001---\n"
  "   ---Error=Media\n"
  "      System Timestamp=09/13/2020 12:35:00\n"
  "      Error Type=0x07 - Persistent Write ECC\n"
  "      Transaction Type=0x09 - Patrol Scrub\n"
  "      Error Flags=0x04 - Interrupt\n"
  "      DPA=N/A\n"
  "      PDA=N/A\n"
  "      Range=1B\n"
  "      Sequence Number=1\n";

// Error type 20 and transaction type 14 print as a bare Unknown, without the hexadecimal code that
// goes before a known name. Range 70 would be two to the power 70 bytes, past what 64 bits hold,
// so it is Unknown as well rather than a wrapped number. The flags are 0 and keep their trailing
// space.
const std::string kUnknownCodesList =
  "---DimmID=0x0011---\n"
  "   ---Error=Media\n"
  "      System Timestamp=09/13/2020 12:36:40\n"
  "      Error Type=Unknown\n"
  "      Transaction Type=Unknown\n"
  "      Error Flags=0x00 - \n"
  "      DPA=N/A\n"
  "      PDA=N/A\n"
  "      Range=Unknown\n"
  "      Sequence Number=1\n";

// One result tree and no error: the tree alone, each entry with its module's
// DimmID last; the messages are left out.
const std::string kThermalLowXml =
  "<?xml version=\"1.0\"?>\n"
  " <ErrorList>\n"
  "  <Error>\n"
  "   <Error>Thermal</Error>\n"
  "   <SystemTimestamp>09/13/2020 12:26:40</SystemTimestamp>\n"
  "   <Temperature>-1</Temperature>\n"
  "   <Reported>Low</Reported>\n"
  "   <DimmID>0x0001</DimmID>\n"
  "  </Error>\n"
  "  <Error>\n"
  "   <Error>Thermal</Error>\n"
  "   <SystemTimestamp>09/13/2020 12:28:20</SystemTimestamp>\n"
  "   <Temperature>25</Temperature>\n"
  "   <Reported>User Alarm Trip</Reported>\n"
  "   <DimmID>0x0001</DimmID>\n"
  "  </Error>\n"
  " </ErrorList>\n";

// Expected for -a, so unlike kThermalLowXml it has the sequence number. The tags are the list's
// keys without spaces, Transaction Type becoming TransactionType. Empty flags lose their trailing
// space here: 0x00 with a dash ends right at the closing tag, where kMediaLowList keeps the space.
// The inner Error element holds the kind of log, the outer one wraps the entry.
const std::string kMediaLowXml =
  "<?xml version=\"1.0\"?>\n"
  " <ErrorList>\n"
  "  <Error>\n"
  "   <Error>Media</Error>\n"
  "   <SystemTimestamp>09/13/2020 12:30:00</SystemTimestamp>\n"
  "   <ErrorType>0x00 - Uncorrectable</ErrorType>\n"
  "   <TransactionType>0x02 - PM Read</TransactionType>\n"
  "   <ErrorFlags>0x03 - PDA Valid, DPA Valid</ErrorFlags>\n"
  "   <DPA>0x0000000000001000</DPA>\n"
  "   <PDA>0x0000000000002000</PDA>\n"
  "   <Range>64B</Range>\n"
  "   <SequenceNumber>1</SequenceNumber>\n"
  "   <DimmID>0x0001</DimmID>\n"
  "  </Error>\n"
  "  <Error>\n"
  "   <Error>Media</Error>\n"
  "   <SystemTimestamp>09/13/2020 12:31:40</SystemTimestamp>\n"
  "   <ErrorType>0x05 - User Percentage Remaining Alarm Trip</ErrorType>\n"
  "   <TransactionType>N/A</TransactionType>\n"
  "   <ErrorFlags>0x00 -</ErrorFlags>\n"
  "   <DPA>N/A</DPA>\n"
  "   <PDA>N/A</PDA>\n"
  "   <Range>N/A</Range>\n"
  "   <SequenceNumber>2</SequenceNumber>\n"
  "   <DimmID>0x0001</DimmID>\n"
  "  </Error>\n"
  " </ErrorList>\n";

// Each case gives a name, the arguments, the platform text, the expected output and the exit code;
// the trailing true goes with the nvmxml cases. FileLine takes a file name where TextLine takes
// the text itself. The refused numbers sit just past the limits, 65536 and 256, while Count=0 is
// valid and reads as no errors found. The two fault cases differ only in module order: with 0x0011
// last the code is 1, with 0x0011 first the later success makes it 0.
std::vector<GoldenLine> Lines () {
  return {
    // The default platform's logs are empty.
    FileLine ("EmptyThermal", { "show", "-error", "Thermal" }, "", "show-error-empty.txt", 0),
    FileLine ("EmptyMediaXml", { "show", "-o", "nvmxml", "-error", "Media" }, "", "show-error-empty.xml", 0, true),
    TextLine ("SequenceNumberZero", { "show", "-error", "Media", "-dimm", "0x0001", "SequenceNumber=0" }, "",
              "No errors found on PMem module 0x0001\n" + kSuccess, 0),

    // Entries in every form; the value and Level in any case.
    TextLine ("ThermalTable", { "show", "-error", "Thermal", "-dimm", "0x0001", "Level=Low" }, kLogPlatform,
              kThermalLowTable + kSuccess, 0),
    TextLine ("ThermalList", { "show", "-a", "-error", "thermal", "-dimm", "0x0001", "Level=low" }, kLogPlatform,
              kThermalLowList + kSuccess, 0),
    TextLine ("ThermalXml", { "show", "-o", "nvmxml", "-error", "Thermal", "-dimm", "0x0001", "Level=Low" },
              kLogPlatform, kThermalLowXml, 0, true),
    TextLine ("MediaTable", { "show", "-error", "Media", "-dimm", "0x0001", "Level=Low" }, kLogPlatform,
              kMediaLowTable + kSuccess, 0),
    TextLine ("MediaList", { "show", "-all", "-error", "MEDIA", "-dimm", "0x0001", "Level=Low" }, kLogPlatform,
              kMediaLowList + kSuccess, 0),
    TextLine ("MediaListXml", { "show", "-a", "-o", "nvmxml", "-error", "Media", "-dimm", "0x0001", "Level=Low" },
              kLogPlatform, kMediaLowXml, 0, true),
    TextLine ("Count1", { "show", "-error", "Thermal", "-dimm", "0x0001", "Level=Low", "Count=1" }, kLogPlatform,
              " DimmID | System Timestamp    | Temperature | Reported \n"
              "=======================================================\n"
              " 0x0001 | 09/13/2020 12:26:40 | -1          | Low\n" + kSuccess, 0),
    TextLine ("Count0", { "show", "-error", "Thermal", "-dimm", "0x0001", "Level=Low", "Count=0" }, kLogPlatform,
              "No errors found on PMem module 0x0001\n" + kSuccess, 0),

    // Without Level the high-priority log is read.
    TextLine ("HighByDefault", { "show", "-a", "-error", "Media", "-dimm", "0x0001" }, kLogPlatform,
              kMediaHighList + kSuccess, 0),
    TextLine ("LevelHigh", { "show", "-a", "-error", "Media", "-dimm", "0x0001", "Level=HIGH" }, kLogPlatform,
              kMediaHighList + kSuccess, 0),
    TextLine ("ThermalUnknownCodes", { "show", "-a", "-error", "Thermal", "-dimm", "0x0001", "Level=Low" },
              "slot 0.0.0.0.1 = pmem thermal-error=1600000000:40:3:2\n",
              "---DimmID=0x0001---\n"
              "   ---Error=Thermal\n"
              "      System Timestamp=09/13/2020 12:26:40\n"
              "      Temperature=40\n"
              "      Reported=Unknown\n"
              "      Temperature Type=Unknown\n"
              "      Sequence Number=1\n" + kSuccess, 0),
    TextLine ("UnknownCodesAndHugeRange", { "show", "-a", "-error", "Media", "-dimm", "0x0011" }, kLogPlatform,
              kUnknownCodesList + kSuccess, 0),
    // Messages and the tree in the order the modules were read.
    TextLine ("MessageThenTable", { "show", "-error", "Thermal", "-dimm", "0x0011,0x0001" }, kLogPlatform,
              "No errors found on PMem module 0x0011\n"
              " DimmID | System Timestamp    | Temperature | Reported \n"
              "=======================================================\n"
              " 0x0001 | 09/13/2020 12:33:20 | 90          | Critical\n" + kSuccess, 0),

    // A module whose log cannot be read is reported and the others are read;
    // the result is the last module's.
    WithFaults (TextLine ("UnreadableLogLast", { "show", "-error", "Thermal", "-dimm", "0x0001,0x0011" }, kLogPlatform,
                          " DimmID | System Timestamp    | Temperature | Reported \n"
                          "=======================================================\n"
                          " 0x0001 | 09/13/2020 12:33:20 | 90          | Critical\n"
                          "Failed to get error logs from PMem module 0x0011\n" + kSuccess, 1),
                { e2e::FirmwareFault (0x0011, 0x08, 0x05, 3) }),
    WithFaults (TextLine ("UnreadableLogFirst", { "show", "-error", "Thermal", "-dimm", "0x0011,0x0001" }, kLogPlatform,
                          "Failed to get error logs from PMem module 0x0011\n"
                          " DimmID | System Timestamp    | Temperature | Reported \n"
                          "=======================================================\n"
                          " 0x0001 | 09/13/2020 12:33:20 | 90          | Critical\n" + kSuccess, 0),
                { e2e::FirmwareFault (0x0011, 0x08, 0x05, 3) }),

    // Syntax and selection errors; the command status follows each.
    TextLine ("BadLogName", { "show", "-error", "Power" }, "",
              "Syntax Error: Incorrect value for target -error.\n" + kNotRun, 201),
    TextLine ("SequenceNumberTooLarge", { "show", "-error", "Media", "SequenceNumber=65536" }, "",
              "Syntax Error: Incorrect value for property SequenceNumber.\n" + kNotRun, 201),
    TextLine ("SequenceNumberNotANumber", { "show", "-error", "Media", "SequenceNumber=first" }, "",
              "Syntax Error: Incorrect value for property SequenceNumber.\n" + kNotRun, 201),
    TextLine ("BadLevel", { "show", "-error", "Media", "Level=Medium" }, "",
              "Syntax Error: Incorrect value for property Level.\n" + kNotRun, 201),
    TextLine ("CountTooLarge", { "show", "-error", "Media", "Count=256" }, "",
              "Syntax Error: Incorrect value for property Count.\n" + kNotRun, 201),
    TextLine ("NotManageable", { "show", "-error", "Media", "-dimm", "0x0021" }, kLogPlatform,
              "Error: The specified device is not manageable by the driver.\n" + kNotRun, 201),
    TextLine ("UnknownModule", { "show", "-error", "Media", "-dimm", "0x9999" }, "",
              "PMem module not found. Invalid DimmID: 0x9999\n" + kNotRun, 1),
    // Nothing to read is a failure.
    TextLine ("NoManageableModule", { "show", "-error", "Media" }, kUnmanageablePlatform,
              "No manageable PMem modules in the system.\n\n", 1),
    TextLine ("NoManageableModuleXml", { "show", "-o", "nvmxml", "-error", "Media" }, kUnmanageablePlatform,
              "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\nNo manageable PMem modules in the system.\n\n</Error>\n", 1,
              true),

    // The template, as its help prints it.
    TextLine ("Help", { "show", "-error", "-h" }, "",
              "    Show error log for one or more PMem modules.\n"
              "    show  [OPTIONS] -error (Thermal|Media) [ -dimm[DimmIDs]] [PROPERTIES ...]\n"
              "\n"
              "[OPTIONS]\n"
              "   [-help|-h] : Display Help for the command\n"
              "   [-verbose|-v] : Change the Debug Level Message Display\n"
              "   [-all|-a] : Shows all attributes.\n"
              "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
              "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
              "   [-lpmb] : Used to specify large transport payload size\n"
              "   [-spmb] : Used to specify small transport payload size\n"
              "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
              "\n"
              "[PROPERTIES]\n"
              "   SequenceNumber=(<1, 65535>) \n"
              "   Level=(Low|High) \n"
              "   Count=(<0, 255>) " + std::string (17, ' ') + "\n"
              "\n", 0),
  };
}

// Keep this below the constants and Lines (). Strings at namespace scope are initialised in the
// order of their definitions, so cases built before main would otherwise read strings that do not
// exist yet.
GOLDEN_LINE_SUITE (ShowError, ShowErrorLines, Lines ());

// Only the named module's log is read, and nothing is read when no module
// can be.
TEST (ShowErrorTraffic, ReadsTheSelectedModulesOnly) {
  // Opcode 0x08 with sub-opcode 0x05 is the log request, the same pair that the fault cases above
  // make fail. The count must be above zero first, or the loop would pass on a run that read no
  // log at all. Other requests may go to any module; only the log requests are held to handle
  // 0x0011.
  e2e::CommandLine Line;
  Line.Args = { "show", "-error", "Media", "-dimm", "0x0011" };
  const e2e::Outcome One = e2e::Run (Runner::InProcess, Line);
  EXPECT_GT (e2e::CountRequests (One, 0x08, 0x05), 0u);
  for (const sim::TrafficEntry &Entry : One.Traffic) {
    if (Entry.Opcode == 0x08 && Entry.SubOpcode == 0x05) {
      EXPECT_EQ (Entry.DeviceHandle, 0x0011);
    }
  }

  // The same Line is reused, so Args is replaced as a whole to drop the -dimm selection of the
  // first half. With no manageable module the count must be exactly zero; the message and exit
  // code of this situation are checked by NoManageableModule above.
  Line.Args     = { "show", "-error", "Media" };
  Line.Platform = kUnmanageablePlatform;
  EXPECT_EQ (e2e::CountRequests (e2e::Run (Runner::InProcess, Line), 0x08, 0x05), 0u);
}

}  // namespace
