// show -dimm as whole command lines, in-process and as the program: the
// table, list and XML forms on the default platform and on platforms with a
// non-functional module, mixed SKUs, bad health, an unmanageable module and
// older firmware interfaces; every option and target; the messages and exit
// codes of its errors.
//
// Expected texts come from the simulated platform's known values: device
// handles 0x0001 .. 0x1121 with NFIT physical ids 0x0021 .. 0x0037 in the
// same order, 128 GiB each, firmware 02.02.00.1553 on interface 2.3,
// security disabled, healthy; the configuration file's default size unit is
// GiB.

#include "E2eHarness.h"
#include "GoldenLines.h"
#include "PopulationViolation.h"

#include "common/PrinterTestSupport.h"
#include "support/TestEnvironment.h"

#include <common/FieldPlaceholder.h>
#include <shim/Format.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::Outcome;
using e2e::Runner;

// The order is that of the printed rows when no module is named. The first digit is the socket, so
// the last six handles are those expected for "-socket 1".
const std::vector<std::string> kDefaultHandles = {
  "0x0001", "0x0011", "0x0021", "0x0101", "0x0111", "0x0121",
  "0x1001", "0x1011", "0x1021", "0x1101", "0x1111", "0x1121",
};

// One row of the table view; widths are each column's longest cell + 1.
struct Row {
  // The only cell without a default, as it differs from row to row. The other cells describe a
  // healthy module of the default platform, so a case sets just the cell it is about.
  std::string DimmId;
  std::string Capacity    = "128.000 GiB";
  std::string LockState   = "Disabled";
  std::string HealthState = "Healthy";
  std::string FwVersion   = "02.02.00.1553";
};

// Cuts as well as pads, so the result has exactly Width characters: "DimmID" at width 7 gains one
// blank, and a text longer than its column loses its end.
std::string Pad (const std::string &Text, size_t Width) {
  return Text.size () >= Width ? Text.substr (0, Width) : Text + std::string (Width - Text.size (), ' ');
}

// The table as the printer draws it: headers padded to the width (the last
// one too), a rule as long as the header line, the last cell of a row whole.
std::string Table (const std::vector<Row> &Rows) {
  // Upper limits of the column widths, in the order of Headers and of the Cells arrays below. All
  // three must keep the same order, since they are joined by index alone.
  const size_t Max[] = { 22, 25, 31, 19, 13 };
  const std::string Headers[] = { "DimmID", "Capacity", "LockState", "HealthState", "FWVersion" };
  size_t Width[5];
  for (int C = 0; C < 5; C++) {
    // A column starts as wide as its title and one blank, which keeps the header readable when
    // there are no rows or only short cells.
    Width[C] = std::min (Max[C], Headers[C].size () + 1);
  }
  for (const Row &R : Rows) {
    const std::string Cells[] = { R.DimmId, R.Capacity, R.LockState, R.HealthState, R.FwVersion };
    for (int C = 0; C < 5; C++) {
      // Widths only grow, so the order of the rows does not matter. For default rows they end at
      // 7, 12, 10, 12 and 13: "128.000 GiB" needs 11 + 1, "Disabled" stays below its title's 10,
      // and "02.02.00.1553" would need 14 but is held at 13.
      Width[C] = std::max (Width[C], std::min (Max[C], Cells[C].size () + 1));
    }
  }
  std::string Header;
  for (int C = 0; C < 5; C++) {
    // Only the first four columns are followed by a bar. With the default widths the line has 9 +
    // 14 + 12 + 14 + 14 = 63 characters, and the rule below gets the same number of '='.
    Header += " " + Pad (Headers[C], Width[C]) + (C < 4 ? "|" : "");
  }
  std::string Out = Header + "\n" + std::string (Header.size (), '=') + "\n";
  for (const Row &R : Rows) {
    const std::string Cells[] = { R.DimmId, R.Capacity, R.LockState, R.HealthState, R.FwVersion };
    // Stops before the firmware version, which is appended after the loop without padding or
    // cutting. A row can therefore end earlier than the header line, or run past it.
    for (int C = 0; C < 4; C++) {
      Out += " " + Pad (Cells[C], Width[C]) + "|";
    }
    Out += " " + R.FwVersion + "\n";
  }
  return Out;
}

// Keeps the order given, so a caller must list the handles as they will be printed and not as they
// stand on the command line: "0x1001,0x0001" is expected as 0x0001, then 0x1001. The text is used
// as it is, so a UID serves as well as a handle.
std::vector<Row> DefaultRows (const std::vector<std::string> &Handles) {
  std::vector<Row> Rows;
  for (const std::string &Handle : Handles) {
    Row R;
    R.DimmId = Handle;
    Rows.push_back (R);
  }
  return Rows;
}

// The nvmxml form of list blocks ("---DimmID=X---" and "   Key=Value" lines):
// DimmID is the first key of every module.
std::string XmlOfList (const std::string &List) {
  // Lets the XML cases share their expected text with the list cases. The input must have a DimmID
  // line before the first key, and each other line needs three leading blanks and a '='.
  std::istringstream In (List);
  std::string Line;
  std::string Out = "<?xml version=\"1.0\"?>\n <DimmList>\n";
  // Tells whether a Dimm element still has to be closed. The list has no end mark for a module, so
  // an element is closed by the next header line or after the loop.
  bool Open = false;
  while (std::getline (In, Line)) {
    // rfind with position 0 can match only at the start of the line, which makes it a test for the
    // prefix.
    if (Line.rfind ("---DimmID=", 0) == 0) {
      if (Open) {
        Out += "  </Dimm>\n";
      }
      // The prefix has 10 characters and the closing dashes 3, hence the 13. "---DimmID=0x0001---"
      // has 19 characters, and 19 - 13 leaves the 6 of "0x0001".
      Out += "  <Dimm>\n   <DimmID>" + Line.substr (10, Line.size () - 13) + "</DimmID>\n";
      Open = true;
      continue;
    }
    // The first '=' separates key and value, so a value may contain another one. In "
    // Capacity=128.000 GiB" it is at index 11, and 11 - 3 gives the 8 characters of the key.
    const size_t Eq = Line.find ('=');
    const std::string Key = Line.substr (3, Eq - 3);
    // The value is copied without escaping, so this helper fits only lists whose values contain
    // neither '<' nor '&'.
    Out += "   <" + Key + ">" + Line.substr (Eq + 1) + "</" + Key + ">\n";
  }
  // Closes the last module. With an empty list nothing was opened, and only the empty DimmList
  // remains.
  if (Open) {
    Out += "  </Dimm>\n";
  }
  return Out + " </DimmList>\n";
}

// The XML of the table view cannot be made by XmlOfList, because its DimmID is the last element of
// a module and not the first.
std::string XmlOfTable (const std::vector<Row> &Rows) {
  std::string Out = "<?xml version=\"1.0\"?>\n <DimmList>\n";
  for (const Row &R : Rows) {
    // The elements follow an order of their own, with HealthState before LockState, unlike the
    // columns of Table. Values are written whole, without the width limits.
    Out += "  <Dimm>\n   <Capacity>" + R.Capacity + "</Capacity>\n   <HealthState>" + R.HealthState +
           "</HealthState>\n   <LockState>" + R.LockState + "</LockState>\n   <FWVersion>" + R.FwVersion +
           "</FWVersion>\n   <DimmID>" + R.DimmId + "</DimmID>\n  </Dimm>\n";
  }
  return Out + " </DimmList>\n";
}

// A small platform: one socket, one controller, three channels (handles
// 0x0001, 0x0011, 0x0021; physical ids 0x0021, 0x0023, 0x0025).
std::string SmallPlatform (const std::string &Slots) {
  // Slots is appended as plain platform text, so it can carry any setting and not only slot lines;
  // the population test passes "channels = 2" to get two modules. In a slot line the fourth number
  // selects the channel: 0.0.0.2.1 is module 0x0021.
  return "sockets = 1\ncontrollers = 1\n" + Slots;
}

const std::vector<std::string> kSmallHandles = { "0x0001", "0x0011", "0x0021" };

const char kDetailedHelp[] =
  "    Show information about one or more PMem modules.\n"
  "    show  [OPTIONS] -dimm[DimmIDs] [ -socket[SocketIDs]] \n"
  "\n"
  "[OPTIONS]\n"
  "   [-help|-h] : Display Help for the command\n"
  "   [-verbose|-v] : Change the Debug Level Message Display\n"
  "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
  "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
  "   [-all|-a] : Shows all attributes.\n"
  "   [-display|-d(Attributes)] : Shows attributes specified in a comma-separated list\n"
  "   [-units|-u(B|MB|MiB|GB|GiB|TB|TiB)] : Desired Unit for display\n"
  "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
  "\n"
  "\n";

// Follows the module data in the output instead of replacing it. The cases wrap it in std::string
// because two character arrays cannot be joined with +.
const char kUnsupportedFields[] =
  "Error: One or more of the fields specified are not supported on all the PMem modules.\n";

// Name becomes part of the test name, so it must be unique among the cases and keep to letters,
// digits and underscores, as GoogleTest demands.
struct LineCase {
  const char                *Name;
  std::vector<std::string>  Args;
  // Empty for the default platform with its twelve modules.
  std::string               Platform;
  // Written with plain "\n" line ends; the test passes it through AsPrinted before comparing.
  std::string               Expected;
  int                       Code;
  // Adds a check that the output is well-formed XML. The comparison with Expected takes place
  // either way.
  bool                      Xml = false;
};

// GoogleTest finds this function through the namespace of LineCase and uses it to show the
// parameter. Without it, a failure message would show the bytes of the struct.
void PrintTo (const LineCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// Takes the rows by value, so the caller's vector stays as it was. Index counts from 0 and must
// lie within the rows, as it is not checked.
std::vector<Row> RowsWith (std::vector<Row> Rows, size_t Index, const std::string &Health) {
  Rows[Index].HealthState = Health;
  return Rows;
}

std::vector<LineCase> Cases () {
  // Module 0x0021, at index 2, stays in the table when it is unmanageable. Only its lock state and
  // health change, while capacity and firmware version keep their usual values.
  std::vector<Row> Unmanageable = DefaultRows (kSmallHandles);
  Unmanageable[2].LockState   = "Unknown";
  Unmanageable[2].HealthState = "Unmanageable";
  std::vector<Row> Mib = DefaultRows ({ "0x0001" });
  // 128 GiB times 1024 is 131072 MiB. The longer cell also widens the Capacity column from 12 to
  // 15 characters, which Table works out by itself.
  Mib[0].Capacity = "131072.000 MiB";
  std::vector<Row> Gb = DefaultRows ({ "0x0001" });
  // 128 GiB are 137,438,953,472 bytes; divided by 10^9 and rounded to three places this gives
  // 137.439.
  Gb[0].Capacity = "137.439 GB";

  // Keys come out in the command's own order, whatever the order under -d:
  // "DimmHandle,PhysicalID,SocketID" prints PhysicalID first. An unsupported field still lets all
  // modules print before the error, and in XML that whole text ends up inside the Error element.
  // Wrong options and malformed values exit with 201, a well-formed socket number that matches no
  // module with 1.
  return {
    // The views.
    { "Table", { "show", "-dimm" }, "", Table (DefaultRows (kDefaultHandles)), 0 },
    { "TableChosenModules", { "show", "-dimm", "0x1001,0x0001" }, "", Table (DefaultRows ({ "0x0001", "0x1001" })), 0 },
    { "TableOfASocket", { "show", "-dimm", "-socket", "1" }, "",
      Table (DefaultRows ({ "0x1001", "0x1011", "0x1021", "0x1101", "0x1111", "0x1121" })), 0 },
    // A -socket without a value filters nothing.
    { "EmptySocketList", { "show", "-dimm", "-socket" }, SmallPlatform (""), Table (DefaultRows (kSmallHandles)), 0 },
    { "TableNvmxml", { "show", "-o", "nvmxml", "-dimm", "0x0001,0x1001" }, "",
      XmlOfTable (DefaultRows ({ "0x0001", "0x1001" })), 0, true },
    { "All", { "show", "-a", "-dimm", "0x0001" }, "", e2e::ExpectedFile ("show-dimm-all-0x0001.txt"), 0 },
    { "AllLongForm", { "show", "-all", "-dimm", "0x0001" }, "", e2e::ExpectedFile ("show-dimm-all-0x0001.txt"), 0 },
    { "AllNvmxml", { "show", "-o", "nvmxml", "-a", "-dimm", "0x0001" }, "",
      XmlOfList (e2e::ExpectedFile ("show-dimm-all-0x0001.txt")), 0, true },
    // DimmID is always there, in the header; names match in any case.
    { "Display", { "show", "-d", "capacity,FWVERSION", "-dimm", "0x0001,0x0011" }, "",
      "---DimmID=0x0001---\n   Capacity=128.000 GiB\n   FWVersion=02.02.00.1553\n"
      "---DimmID=0x0011---\n   Capacity=128.000 GiB\n   FWVersion=02.02.00.1553\n", 0 },
    { "DisplayLongForm", { "show", "-display", "DimmHandle,PhysicalID,SocketID", "-dimm", "0x1121" }, "",
      "---DimmID=0x1121---\n   PhysicalID=0x0037\n   DimmHandle=0x1121\n   SocketID=0x0001\n", 0 },
    { "DisplayNvmxml", { "show", "-o", "nvmxml", "-d", "DimmID,Capacity", "-dimm", "0x0001" }, "",
      XmlOfList ("---DimmID=0x0001---\n   Capacity=128.000 GiB\n"), 0, true },
    // SlotID is accepted and no module produces it.
    { "DisplaySlotId", { "show", "-d", "SlotID", "-dimm", "0x0001" }, "", "---DimmID=0x0001---\n", 0 },
    { "DisplayOperationKeys", { "show", "-d", "BootStatus,BootStatusRegister,FIPSModeStatus,MixedSKU", "-dimm", "0x0011" }, "",
      "---DimmID=0x0011---\n   BootStatus=Success\n   BootStatusRegister=0x00000004_181500f0\n   MixedSKU=0\n"
      "   FIPSModeStatus=N/A\n", 0 },
    { "UnitsMib", { "show", "-u", "MiB", "-dimm", "0x0001" }, "", Table (Mib), 0 },
    { "UnitsGbLongForm", { "show", "-units", "GB", "-dimm", "0x0001" }, "", Table (Gb), 0 },
    { "UnitsInTheList", { "show", "-u", "MiB", "-d", "MemoryCapacity,AppDirectCapacity", "-dimm", "0x0001" }, "",
      "---DimmID=0x0001---\n   MemoryCapacity=0.000 MiB\n   AppDirectCapacity=131072.000 MiB\n", 0 },
    // The transport options and -verbose are accepted.
    { "Transport", { "show", "-smbus", "-dimm", "0x0001" }, "", Table (DefaultRows ({ "0x0001" })), 0 },
    { "Help", { "show", "-dimm", "-h" }, "", kDetailedHelp, 0 },

    // Platforms with something to say.
    { "NonFunctional", { "show", "-dimm" }, SmallPlatform ("slot 0.0.0.0.1 = pmem ddrt=down\n"),
      Table (RowsWith (DefaultRows (kSmallHandles), 0, "Non-functional")), 0 },
    { "BadHealth", { "show", "-dimm" }, SmallPlatform ("slot 0.0.0.1.1 = pmem health=0x2\n"),
      Table (RowsWith (DefaultRows (kSmallHandles), 1, "Critical failure")), 0 },
    { "FatalHealthInTheList", { "show", "-d", "HealthState", "-dimm", "0x0021" },
      SmallPlatform ("slot 0.0.0.2.1 = pmem health=0x4\n"), "---DimmID=0x0021---\n   HealthState=Fatal failure\n", 0 },
    { "MixedSku", { "show", "-dimm" }, SmallPlatform ("slot 0.0.0.0.1 = pmem sku=0x00000005\n"),
      "Warning: Mixed SKU detected. Driver functionalities limited.\n" + Table (DefaultRows (kSmallHandles)), 0 },
    { "MixedSkuKey", { "show", "-d", "MixedSKU", "-dimm", "0x0011" }, SmallPlatform ("slot 0.0.0.0.1 = pmem sku=0x00000005\n"),
      "Warning: Mixed SKU detected. Driver functionalities limited.\n---DimmID=0x0011---\n   MixedSKU=1\n", 0 },
    { "UnmanageableTable", { "show", "-dimm" }, SmallPlatform ("slot 0.0.0.2.1 = pmem interface-codes=0x201\n"),
      Table (Unmanageable), 0 },
    // Without 0x301 the code has no text: a placeholder under -display, and
    // the manageable-only names are "N/A" in their own order.
    { "UnsupportedField", { "show", "-d", "SlotID,AvgPowerTimeConstant,InterfaceFormatCode,ManufacturerID", "-dimm" },
      SmallPlatform ("slot 0.0.0.2.1 = pmem interface-codes=0x201\n"),
      "---DimmID=0x0001---\n   InterfaceFormatCode=0x0301 (Non-Energy Backed Byte Addressable)\n   ManufacturerID=0x1f3c\n"
      "---DimmID=0x0011---\n   InterfaceFormatCode=0x0301 (Non-Energy Backed Byte Addressable)\n   ManufacturerID=0x1f3c\n"
      "---DimmID=0x0021---\n   InterfaceFormatCode=Unsupported Field\n   ManufacturerID=N/A\n   AvgPowerTimeConstant=N/A\n"
      + std::string (kUnsupportedFields), 201 },
    { "UnsupportedFieldNvmxml", { "show", "-o", "nvmxml", "-d", "InterfaceFormatCode", "-dimm", "0x0021" },
      SmallPlatform ("slot 0.0.0.2.1 = pmem interface-codes=0x201\n"),
      "<?xml version=\"1.0\"?>\n<Error Type = \"201\">\n---DimmID=0x0021---\n   InterfaceFormatCode=Unsupported Field\n"
      + std::string (kUnsupportedFields) + "</Error>\n", 201, true },
    // The warning goes with the success status: one tree and no message.
    { "MixedSkuNvmxml", { "show", "-o", "nvmxml", "-dimm" }, SmallPlatform ("slot 0.0.0.0.1 = pmem sku=0x00000005\n"),
      XmlOfTable (DefaultRows (kSmallHandles)), 0, true },
    // Two codes add ", " after the text.
    { "TwoInterfaceCodes", { "show", "-d", "InterfaceFormatCode", "-dimm", "0x0001" },
      SmallPlatform ("slot 0.0.0.0.1 = pmem interface-codes=0x301,0x201\n"),
      "---DimmID=0x0001---\n   InterfaceFormatCode=0x0301 (Non-Energy Backed Byte Addressable), \n", 0 },
    { "OlderInterfaces", {
        "show", "-d",
        "FWAPIVersion,MemoryBandwidthBoostFeature,MemoryBandwidthBoostMaxPowerLimit,MaxMemoryBandwidthBoostMaxPowerLimit,"
        "ThermalThrottleLossPercent,MaxControllerTemperature,MaxMediaTemperature",
        "-dimm", "0x0001,0x0011,0x0021" },
      SmallPlatform ("slot 0.0.0.0.1 = pmem api=2.1 fis=2.1\nslot 0.0.0.1.1 = pmem api=2.0 fis=2.0\n"
                     "slot 0.0.0.2.1 = pmem api=1.12 fis=1.12\n"),
      "---DimmID=0x0001---\n   FWAPIVersion=02.01\n   MemoryBandwidthBoostFeature=0x1\n"
      "   MemoryBandwidthBoostMaxPowerLimit=18000 mW\n   MaxMemoryBandwidthBoostMaxPowerLimit=20000 mW\n"
      "   ThermalThrottleLossPercent=0\n   MaxControllerTemperature=46 C\n   MaxMediaTemperature=41 C\n"
      "---DimmID=0x0011---\n   FWAPIVersion=02.00\n   MaxMemoryBandwidthBoostMaxPowerLimit=20000 mW\n"
      "   ThermalThrottleLossPercent=N/A\n   MaxControllerTemperature=46 C\n   MaxMediaTemperature=41 C\n"
      "---DimmID=0x0021---\n   FWAPIVersion=01.12\n   ThermalThrottleLossPercent=N/A\n"
      "   MaxControllerTemperature=N/A\n   MaxMediaTemperature=N/A\n", 0 },
    { "SwappedIdentity", { "show", "-d", "SerialNumber,VendorID,DimmUID", "-dimm", "0x0001" },
      SmallPlatform ("slot 0.0.0.0.1 = pmem serial=0x78563412 vendor=0x3412\n"),
      "---DimmID=0x0001---\n   DimmUID=1234-01-1921-12345678\n   VendorID=0x1234\n   SerialNumber=0x12345678\n", 0 },

    // Errors, each before any data set.
    { "AllWithDisplay", { "show", "-a", "-d", "DimmID", "-dimm" }, "",
      "Syntax Error: Options -a|-all and -d|-display can not be used together.\n", 201 },
    { "UnknownDisplayName", { "show", "-d", "DimmID,Bogus", "-dimm" }, "",
      "Syntax Error: Incorrect value for option -d|-display.\n", 201 },
    { "BadSocketList", { "show", "-dimm", "-socket", "0x1,z" }, "", "Syntax Error: Incorrect value for target -socket.\n", 201 },
    { "NoModuleOnSocket", { "show", "-dimm", "-socket", "7" }, "",
      "Error: There are no PMem modules on the specified socket(s).\n", 1 },
    { "ModuleNotOnSocket", { "show", "-dimm", "0x0001", "-socket", "1" }, "",
      "Error: None of the specified PMem module(s) belong to the specified socket(s).\n", 1 },
    { "NoModuleOnSocketNvmxml", { "show", "-o", "nvmxml", "-dimm", "-socket", "7" }, "",
      "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\nError: There are no PMem modules on the specified socket(s).\n</Error>\n",
      1, true },
  };
}

// The parameter pairs a case with a runner, so each command line is checked once per runner and a
// failure tells which of the two differs.
class ShowDimmsLineTest : public ::testing::TestWithParam<std::tuple<LineCase, Runner> > {};

TEST_P (ShowDimmsLineTest, PrintsAndExitsExactly) {
  const LineCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args     = Case.Args;
  Line.Platform = Case.Platform;

  // CheckOutput compares text and exit code and hands back the outcome, so the XML check below
  // needs no second run.
  const Outcome Out = e2e::CheckOutput (Which, Line, AsPrinted (Case.Expected), Case.Code);
  // Without a parser on the machine only the well-formedness check is skipped; the exact text has
  // been compared by then.
  if (Case.Xml && e2e::XmlParserAvailable ()) {
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output)) << Out.Output;
  }
}

// The name generator uses both parts of the parameter, as the case name alone would occur once for
// each runner.
INSTANTIATE_TEST_SUITE_P (
  Lines,
  ShowDimmsLineTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), e2e::BothRunners ()),
  e2e::CaseRunnerName<ShowDimmsLineTest::ParamType>);

// An unmanageable module: -all leaves its code out and the run succeeds.
TEST (ShowDimms, AllOmitsATextThatCannotBeMade) {
  // The same module makes "-d InterfaceFormatCode" end with 201 in the cases above. Under -all the
  // key is dropped instead, with no placeholder and no error.
  CommandLine Line;
  Line.Args     = { "show", "-a", "-dimm", "0x0021" };
  Line.Platform = SmallPlatform ("slot 0.0.0.2.1 = pmem interface-codes=0x201\n");
  const Outcome Out = e2e::Run (Runner::InProcess, Line);
  EXPECT_EQ (Out.ExitCode, 0);
  EXPECT_EQ (Out.Output.find ("InterfaceFormatCode"), std::string::npos) << Out.Output;
  // Neighbouring lines are searched for as one text, so the check covers their order and that
  // nothing stands between them, not just that each value occurs.
  EXPECT_NE (Out.Output.find (AsPrinted ("   ManageabilityState=Unmanageable\n   PopulationViolation=No\n")), std::string::npos);
  EXPECT_NE (Out.Output.find (AsPrinted ("   FormFactor=DIMM\n   ManufacturerID=N/A\n   ControllerRevisionID=N/A\n")), std::string::npos);
  EXPECT_NE (Out.Output.find (AsPrinted ("   MixedSKU=N/A\n   FIPSModeStatus=N/A\n")), std::string::npos);
}

class ShowDimmsRunnerTest : public ::testing::TestWithParam<Runner> {};

// Unlike show -cel, which refuses a named module in population violation with 201, this command
// lists the module and exits with 0. Position 1 is module 0x0011, so module 0x0001 shows the
// normal value next to it.
TEST_P (ShowDimmsRunnerTest, TellsAPopulationViolation) {
  CommandLine Line;
  Line.Args     = { "show", "-d", "PopulationViolation", "-dimm" };
  Line.Platform = SmallPlatform ("channels = 2\n");
  Line.Adjust   = e2e::InPopulationViolation (1);
  e2e::CheckOutput (GetParam (), Line,
                    AsPrinted ("---DimmID=0x0001---\n   PopulationViolation=No\n"
                               "---DimmID=0x0011---\n   PopulationViolation=Yes\n"), 0);
}

INSTANTIATE_TEST_SUITE_P (Runners, ShowDimmsRunnerTest, e2e::BothRunners (), e2e::RunnerParamName);

// The display preferences of a configuration file of the user's own.
class PreferencesTest : public ::testing::TestWithParam<Runner> {
protected:
  // The file has to be complete before the command starts, as the command reads its preferences
  // during the run. A test may call this more than once: the directory may already exist, and the
  // file is overwritten.
  Outcome RunWithPreferences (const std::string &Ini, std::vector<std::string> Args) {
    const std::filesystem::path Dir = mAppData.Root () / "Tavix" / "dimcfg";
    std::filesystem::create_directories (Dir);
    // The stream is a temporary that is destroyed at the end of this statement, which flushes and
    // closes the file before the run below.
    std::ofstream (Dir / "dimcfg.ini") << Ini;
    CommandLine Line;
    Line.Args        = std::move (Args);
    Line.Platform    = SmallPlatform ("");
    // Points the command at the directory of this test, so that the preferences of the user who
    // runs the tests play no part.
    Line.Environment = { { "APPDATA", mAppData.Root ().string () } };
    return e2e::Run (GetParam (), Line);
  }

  // A member and not a local, so the directory outlasts each run of the test. GoogleTest makes a
  // new fixture for each test, and thus the runners do not share a configuration file.
  testsupport::TemporaryDirectory mAppData{ "dimcfg-e2e-appdata-" };
};

TEST_P (PreferencesTest, ModulesByUidAndSizesInTheChosenUnit) {
  // As the expected rows show, the first setting makes modules appear by UID and the second makes
  // sizes appear in MB.
  const std::string Ini = "CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 3\n";
  std::vector<Row> Rows = DefaultRows ({ "1f3c-01-1921-0100005a" });
  // 137,438,953,472 bytes divided by 10^6, cut to three places. The UID of 21 characters brings
  // the first column to 22, exactly its limit in Table, so it is not cut.
  Rows[0].Capacity = "137438.953 MB";
  Outcome Out = RunWithPreferences (Ini, { "show", "-dimm", "0x0001" });
  EXPECT_EQ (Out.Output, AsPrinted (Table (Rows))) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);

  // -units wins over the preference; a UID names a module as well as a handle does.
  Out = RunWithPreferences (Ini, { "show", "-u", "GiB", "-d", "Capacity", "-dimm", "1F3C-01-1921-1100005A" });
  // The UID was given in upper case and is printed in lower case, so the match ignores case. The
  // capacity is in GiB again although the file still asks for MB.
  EXPECT_EQ (Out.Output, AsPrinted ("---DimmID=1f3c-01-1921-1100005a---\n   Capacity=128.000 GiB\n")) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (Runners, PreferencesTest, e2e::BothRunners (),
                          e2e::RunnerParamName);

// Counts over all modules together; a caller that expects one request per module has to multiply
// by the number of modules shown.
size_t CountRequests (const Outcome &Out, int Opcode, int SubOpcode) {
  size_t Count = 0;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    Count += (Entry.Opcode == Opcode && Entry.SubOpcode == SubOpcode) ? 1 : 0;
  }
  return Count;
}

// The boot status and the FIPS mode are asked only for the keys that need
// them: once per shown module, whether one or both boot status keys are shown.
TEST (ShowDimms, AsksForBootStatusAndFipsModeOnlyWhenShown) {
  const int kBsr[]  = { 0xFD, 0x03 };
  const int kFips[] = { 0x02, 0x03 };
  CommandLine Line;
  Line.Platform = SmallPlatform ("");

  Line.Args = { "show", "-d", "Capacity", "-dimm" };
  Outcome Out = e2e::Run (Runner::InProcess, Line);
  ASSERT_EQ (Out.ExitCode, 0);
  // The boot status request may also be sent for reasons other than the shown keys, so its count
  // in a run without those keys serves as the base. The FIPS mode has no such base and must be
  // zero.
  const size_t BsrBefore = CountRequests (Out, kBsr[0], kBsr[1]);
  EXPECT_EQ (CountRequests (Out, kFips[0], kFips[1]), 0u);

  Line.Args = { "show", "-d", "BootStatus,BootStatusRegister,FIPSModeStatus", "-dimm", "0x0001,0x0021" };
  Out       = e2e::Run (Runner::InProcess, Line);
  ASSERT_EQ (Out.ExitCode, 0);
  // Two modules are named and both boot status keys are shown. One request per module gives 2 more
  // than the base; a request for each key would give 4.
  EXPECT_EQ (CountRequests (Out, kBsr[0], kBsr[1]), BsrBefore + 2);
  EXPECT_EQ (CountRequests (Out, kFips[0], kFips[1]), 2u);
}

// However the run ends, the placeholder mode does not outlive it.
TEST (ShowDimms, RestoresThePlaceholderOnEveryReturn) {
  // Each line ends with an error at a different point, and -d is present in all of them because it
  // is the option under which unsupported fields print a placeholder.
  const std::vector<std::vector<std::string> > Lines = {
    { "show", "-d", "Capacity", "-dimm", "-socket", "7" },       // ends at the socket check
    { "show", "-d", "Capacity", "-dimm", "0x9999" },             // ends at the module ids
    { "show", "-d", "Capacity", "-u", "XB", "-dimm" },           // ends at the unit
    { "show", "-d", "InterfaceFormatCode", "-dimm" },            // ends after the output
  };
  for (const std::vector<std::string> &Args : Lines) {
    CommandLine Line;
    Line.Args     = Args;
    // The unmanageable module matters for the last line, where its missing code text causes the
    // error. The other lines fail before any output.
    Line.Platform = SmallPlatform ("slot 0.0.0.2.1 = pmem interface-codes=0x201\n");
    // Has to run in-process: the variables checked below are globals of this process, and a
    // separate program would change only its own copies.
    const Outcome Out = e2e::Run (Runner::InProcess, Line);
    SCOPED_TRACE (Args.back ());
    // Makes sure that the run did take an error return; a successful run would not test the path
    // meant here.
    EXPECT_NE (Out.ExitCode, 0);
    EXPECT_FALSE (gShowAllFields);
    // Both sides become strings so that the characters are compared and not two addresses. A text
    // left over from one run would show up in later runs of the same process.
    EXPECT_EQ (std::u16string (gPlaceholderText), std::u16string (u"NULL"));
  }
}

}  // namespace
