// The platform views (show -topology, -socket, -memoryresources, -system
// -capabilities, -region): every output form on the default simulated
// platform, the options and targets, the messages with their exit codes and
// each command's help, run in-process and as the program.
//
// Expected texts follow the views' layouts and the default platform: two
// sockets of one die, two controllers of three channels each; per channel a
// 16 GiB DDR4 module in slot 0 and a 128 GiB persistent module in slot 1,
// all persistent capacity App Direct in one interleave set per socket; PCAT
// revision 0x12 with a 3 TiB mapped-memory limit per socket. The region
// ISetIDs are the Fletcher-64 sums of the members' NFIT cookie entries
// (region offset n * 4 KiB, serial number, vendor 0x3C1F, date 0x2119,
// location 1, in set order). Units are the configuration file's GiB.

#include "E2eHarness.h"
#include "GoldenLines.h"

#include "common/PrinterTestSupport.h"

#include <sim/Tables.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::Outcome;
using e2e::Runner;

struct ViewCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Expected;   // the text, or a file of expected/views/
  bool                      IsFile;
  int                       Code;
  std::string               Platform;   // empty: the default platform
};

void PrintTo (const ViewCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

ViewCase File (const char *pName, std::vector<std::string> Args, const char *pFile, std::string Platform = "") {
  return ViewCase{ pName, std::move (Args), std::string ("views/") + pFile, true, 0, std::move (Platform) };
}

ViewCase Text (const char *pName, std::vector<std::string> Args, std::string Expected, int Code,
               std::string Platform = "") {
  return ViewCase{ pName, std::move (Args), std::move (Expected), false, Code, std::move (Platform) };
}

const std::string kAllWithDisplay = "Syntax Error: Options -a|-all and -d|-display can not be used together.\n";
const std::string kBadDisplay     = "Syntax Error: Incorrect value for option -d|-display.\n";
const std::string kBadSocket      = "Syntax Error: Incorrect value for target -socket.\n";
const std::string kBadUnits       = "Syntax Error: Incorrect value for option -units.\n";

const std::string kSocketOne =
  " SocketID | MappedMemoryLimit | TotalMappedMemory \n"
  "==================================================\n"
  " 0x0001   | 3072.000 GiB      | 864.000 GiB\n";

// Two persistent modules whose DimmIDs fall against their places: the one
// on channel 0 (device handle 0x0001) has the higher id.
const std::string kSwappedIds =
  "sockets = 1\ncontrollers = 1\nchannels = 2\n"
  "slot 0.0.0.0.1 = pmem physical-id=0x0050\nslot 0.0.0.1.1 = pmem physical-id=0x0040\n";

const std::string kOneChannelPmtt1 = "sockets = 1\ncontrollers = 1\nchannels = 1\npmtt = 1\n";

// One 2-way set (ISetID from serial numbers 0x5a000001 and 0x5a000011 at
// region offsets 0 and 4 KiB) whose second member has security enabled and locked.
const std::string kLockedMember =
  "sockets = 1\ncontrollers = 1\nchannels = 2\nslot 0.0.0.1.1 = pmem security=0x6\n";

std::vector<ViewCase> Cases () {
  return {
    // show -memoryresources
    File ("MemoryResources", { "show", "-memoryresources" }, "memoryresources.txt"),
    File ("MemoryResourcesInTiB", { "show", "-units", "TiB", "-memoryresources" }, "memoryresources-tib.txt"),
    File ("MemoryResourcesXml", { "show", "-o", "nvmxml", "-memoryresources" }, "memoryresources.xml"),
    File ("MemoryResourcesInMemoryMode", { "show", "-memoryresources" }, "memoryresources-memorymode.txt",
          "provisioning = memorymode\n"),
    Text ("MemoryResourcesBadUnit", { "show", "-u", "XB", "-memoryresources" }, kBadUnits, 201),

    // show -socket
    File ("Sockets", { "show", "-socket" }, "socket.txt"),
    File ("SocketsAll", { "show", "-a", "-socket" }, "socket-all.txt"),
    File ("SocketsXml", { "show", "-o", "nvmxml", "-socket" }, "socket.xml"),
    // Ids compare as numbers.
    Text ("SocketByHexId", { "show", "-socket", "0x1" }, kSocketOne, 0),
    Text ("SocketByDecimalId", { "show", "-socket", "1" }, kSocketOne, 0),
    Text ("SocketDisplayOne", { "show", "-d", "MappedMemoryLimit", "-socket", "1" },
          "---SocketID=0x0001---\n   MappedMemoryLimit=3072.000 GiB\n", 0),
    Text ("SocketNotReported", { "show", "-socket", "0,7" },
          "Socket not found. Invalid SocketID: 7\n" + kBadSocket, 1),
    Text ("SocketIdNotANumber", { "show", "-socket", "one" }, kBadSocket, 201),
    Text ("SocketAllWithDisplay", { "show", "-a", "-d", "SocketID", "-socket" }, kAllWithDisplay, 201),
    Text ("SocketBadDisplayName", { "show", "-d", "SocketID,Limit", "-socket" }, kBadDisplay, 201),

    // show -system -capabilities
    File ("Capabilities", { "show", "-system", "-capabilities" }, "capabilities.txt"),
    File ("CapabilitiesAll", { "show", "-all", "-system", "-capabilities" }, "capabilities-all.txt"),
    File ("CapabilitiesXml", { "show", "-o", "nvmxml", "-system", "-capabilities" }, "capabilities.xml"),
    // The keys come in their own order, whatever the list's.
    Text ("CapabilitiesDisplayInTableOrder", { "show", "-d", "adrsupported,Alignment", "-system", "-capabilities" },
          "Alignment=0.063 GiB\nAdrSupported=1\n", 0),
    Text ("CapabilitiesAlignmentInMiB", { "show", "-u", "MiB", "-d", "Alignment", "-system", "-capabilities" },
          "Alignment=64.000 MiB\n", 0),
    Text ("CapabilitiesBadDisplayName", { "show", "-d", "Alignment,Bogus", "-system", "-capabilities" }, kBadDisplay,
          201),
    Text ("CapabilitiesAllWithDisplay", { "show", "-a", "-d", "Alignment", "-system", "-capabilities" },
          kAllWithDisplay, 201),

    // show -region
    File ("Regions", { "show", "-region" }, "region.txt"),
    File ("RegionsAll", { "show", "-a", "-region" }, "region-all.txt"),
    File ("RegionsXml", { "show", "-o", "nvmxml", "-region" }, "region.xml"),
    File ("RegionsFromNfit", { "show", "-nfit", "-region" }, "region.txt"),
    File ("RegionsOfEverySocket", { "show", "-region", "-socket" }, "region.txt"),
    Text ("RegionDisplayOne", { "show", "-d", "HealthState", "-region", "-socket", "1" },
          "---ISetID=0xa13aa82ae298bc26---\n   HealthState=Healthy\n", 0),
    Text ("RegionsOfASocketWithout", { "show", "-region", "-socket", "5" }, "", 0),
    Text ("RegionSocketNotANumber", { "show", "-region", "-socket", "x" }, kBadSocket, 201),
    Text ("RegionBadDisplayName", { "show", "-d", "Size", "-region" }, kBadDisplay, 201),
    Text ("NoRegions", { "show", "-region" }, "There are no Regions defined in the system.\n", 0,
          "provisioning = memorymode\n"),
    // A locked member makes the set's health Locked, whichever list the regions come from.
    Text ("RegionWithALockedMember", { "show", "-d", "HealthState", "-region" },
          "---ISetID=0x20f5cc7ef6328852---\n   HealthState=Locked\n", 0, kLockedMember),
    Text ("RegionWithALockedMemberFromNfit", { "show", "-nfit", "-d", "HealthState", "-region" },
          "---ISetID=0x20f5cc7ef6328852---\n   HealthState=Locked\n", 0, kLockedMember),

    // show -topology
    File ("Topology", { "show", "-topology" }, "topology.txt"),
    File ("TopologyXml", { "show", "-o", "nvmxml", "-topology" }, "topology.xml"),
    File ("TopologyTree", { "show", "-a", "-topology" }, "topology-all.txt"),
    File ("TopologyOfModules", { "show", "-topology", "-dimm", "0x0011,0x1001" }, "topology-dimm.txt"),
    File ("TopologyOfASocket", { "show", "-topology", "-socket", "1" }, "topology-socket1.txt"),
    Text ("TopologyFlat", { "show", "-a", "-topology" },
          "---DimmID=0x0001---\n"
          "   MemoryType=Logical Non-Volatile Device\n   Capacity=128.000 GiB\n   PhysicalID=0x0021\n"
          "   DeviceLocator=CPU0_DIMM_A2\n   SocketID=0x0000\n   MemControllerID=0x0000\n   ChannelID=0x0000\n"
          "   ChannelPos=1\n   NodeControllerID=0x0000\n   BankLabel=NODE 0\n"
          "---DimmID=N/A---\n"
          "   MemoryType=DDR4\n   Capacity=16.000 GiB\n   PhysicalID=0x0020\n   DeviceLocator=CPU0_DIMM_A1\n"
          "   SocketID=N/A\n   MemControllerID=N/A\n   ChannelID=N/A\n   ChannelPos=N/A\n   NodeControllerID=N/A\n"
          "   BankLabel=NODE 0\n",
          0, kOneChannelPmtt1),
    // Modules and topology records pair by identity: the module named is the one shown.
    Text ("TopologyPairsByIdentity", { "show", "-topology", "-dimm", "0x0001" },
          " DimmID | MemoryType                  | Capacity    | PhysicalID| DeviceLocator \n"
          "================================================================================\n"
          " 0x0001 | Logical Non-Volatile Device | 128.000 GiB | 0x0050    | CPU0_DIMM_A2\n",
          0, kSwappedIds),
    // "-dimm" without a value names every persistent module; DDR modules are not shown with it.
    Text ("TopologyOfEveryModule", { "show", "-topology", "-dimm" },
          " DimmID | MemoryType                  | Capacity    | PhysicalID| DeviceLocator \n"
          "================================================================================\n"
          " 0x0001 | Logical Non-Volatile Device | 128.000 GiB | 0x0050    | CPU0_DIMM_A2\n"
          " 0x0011 | Logical Non-Volatile Device | 128.000 GiB | 0x0040    | CPU0_DIMM_B2\n",
          0, kSwappedIds),
    Text ("TopologySocketWithout", { "show", "-topology", "-socket", "5" },
          "Error: The socket identifier is not valid.\n", 1),
    Text ("TopologyModuleNotOnSocket", { "show", "-topology", "-dimm", "0x0001", "-socket", "1" },
          "Error: None of the specified PMem module(s) belong to the specified socket(s).\n", 1),
    Text ("TopologySocketNotANumber", { "show", "-topology", "-socket", "1,b" }, kBadSocket, 201),
  };
}

class ShowViewsTest : public ::testing::TestWithParam<std::tuple<ViewCase, Runner> > {};

TEST_P (ShowViewsTest, PrintsAndExitsExactly) {
  const ViewCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args     = Case.Args;
  Line.Platform = Case.Platform;

  e2e::CheckOutput (Which, Line, e2e::ExpectedOutput (Case.Expected, Case.IsFile), Case.Code);
}

INSTANTIATE_TEST_SUITE_P (
  Lines,
  ShowViewsTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), e2e::BothRunners ()),
  e2e::CaseRunnerName<ShowViewsTest::ParamType>);

// A PCAT of revision 2 that holds no socket SKU table: the platform has no
// limits to list, which is a notice, not a failure.
TEST (ShowSocketsTest, PlatformWithoutSkuLimits) {
  CommandLine Line;
  Line.Args     = { "show", "-socket" };
  Line.Platform = "pcat = 2\n";
  Line.Adjust   = [] (sim::Platform &P) {
    constexpr size_t   kFirstSubTable = 40;   // the ACPI header and the PCAT's reserved word
    constexpr uint16_t kSocketSkuType = 6;
    std::vector<uint8_t> Table = sim::BuildPcat (P);
    size_t               At    = kFirstSubTable;
    while (At + 4 <= Table.size () && (Table[At] | (Table[At + 1] << 8)) != kSocketSkuType) {
      At += Table[At + 2] | (Table[At + 3] << 8);
    }
    ASSERT_LT (At, Table.size ());
    Table.resize (At);
    sim::table::FinishAcpiTable (Table);
    P.Tables[static_cast<int> (sim::TableKind::Pcat)].Source = sim::TableSource::FromBytes;
    P.Tables[static_cast<int> (sim::TableKind::Pcat)].Bytes  = Table;
  };
  for (Runner Which : { Runner::InProcess, Runner::Program }) {
    e2e::CheckOutput (Which, Line, AsPrinted ("Platform does not support socket SKU limits.\n"), 0);
  }
}

// Every XML form is a document a real parser accepts, the topology tree's too.
TEST (ShowViewsXmlTest, IsWellFormed) {
  E2E_SKIP_WITHOUT_XML_PARSER ();
  const std::vector<std::vector<std::string> > Lines = {
    { "show", "-o", "nvmxml", "-memoryresources" },
    { "show", "-o", "nvmxml", "-socket" },
    { "show", "-a", "-o", "nvmxml", "-socket" },
    { "show", "-a", "-o", "nvmxml", "-system", "-capabilities" },
    { "show", "-o", "nvmxml", "-region" },
    { "show", "-a", "-o", "nvmxml", "-region" },
    { "show", "-o", "nvmxml", "-topology" },
    { "show", "-a", "-o", "nvmxml", "-topology" },
    { "show", "-o", "nvmxml", "-socket", "7" },
  };
  for (const std::vector<std::string> &Args : Lines) {
    CommandLine Line;
    Line.Args = Args;
    const Outcome Out = e2e::Run (Runner::InProcess, Line);
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output)) << Args.back () << ":\n" << Out.Output;
  }
}

// The detailed help of each view lists its options and targets.
struct HelpCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Expected;
};

void PrintTo (const HelpCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

const std::string kHelpOption    = "[OPTIONS]\n   [-help|-h] : Display Help for the command\n";
const std::string kVerbose       = "   [-verbose|-v] : Change the Debug Level Message Display\n";
const std::string kTransport     = "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
                                   "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n";
const std::string kAllDisplay    = "   [-all|-a] : Shows all attributes.\n"
                                   "   [-display|-d(Attributes)] : Shows attributes specified in a comma-separated list\n";
const std::string kUnitsOutput   = "   [-units|-u(B|MB|MiB|GB|GiB|TB|TiB)] : Desired Unit for display\n"
                                   "   [-output|-o(text|nvmxml)] : Changes the output format.\n\n\n";

std::vector<HelpCase> HelpCases () {
  return {
    { "Topology", { "show", "-topology", "-h" },
      "    Show the topology of all the DDRs and PMem modules.\n"
      "    show  [OPTIONS] -topology [ -dimm[DimmIDs]] [ -socket[SocketIDs]] \n\n" +
        kHelpOption + kVerbose + kTransport + "   [-all|-a] : Shows all attributes.\n" + kUnitsOutput },
    // show -topology shares the target and is looked at first; show -socket matches.
    { "Socket", { "show", "-socket", "-help" },
      "    Show mapped memory limit and total mapped memory of each socket.\n"
      "    show  [OPTIONS] -socket[SocketIDs] \n\n" +
        kHelpOption + kVerbose + kTransport + kAllDisplay + kUnitsOutput },
    { "MemoryResources", { "show", "-memoryresources", "help" },
      "    Show memory allocation information for this platform.\n"
      "    show  [OPTIONS] -memoryresources \n\n" +
        kHelpOption + kVerbose + kTransport +
        "   [-units|-u(B|MB|MiB|GB|GiB|TB|TiB)] : Desired Unit for display\n"
        "   [-output|-o(text|nvmxml)] : Changes the output format.\n\n\n" },
    { "Capabilities", { "show", "-system", "-capabilities", "-h" },
      "    Show the platform supported PMem module capabilities.\n"
      "    show  [OPTIONS] -system  -capabilities \n\n" +
        kHelpOption + kVerbose + kTransport + kAllDisplay + kUnitsOutput },
    { "Region", { "show", "-region", "-h" },
      "    Show information about one or more regions.\n"
      "    show  [OPTIONS] -region [ -socket[SocketIDs]] \n\n" +
        kHelpOption + kVerbose + kTransport +
        "   [-nfit] : Used to specify NFIT as the source\n"
        "   [-lpmb] : Used to specify large transport payload size\n"
        "   [-spmb] : Used to specify small transport payload size\n" +
        kAllDisplay + kUnitsOutput },
  };
}

class ShowViewsHelpTest : public ::testing::TestWithParam<std::tuple<HelpCase, Runner> > {};

TEST_P (ShowViewsHelpTest, ListsOptionsAndTargets) {
  const HelpCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args = Case.Args;

  const Outcome Out = e2e::CheckOutput (Which, Line, AsPrinted (Case.Expected), 0);
  EXPECT_TRUE (Out.Traffic.empty ());
}

INSTANTIATE_TEST_SUITE_P (
  Commands,
  ShowViewsHelpTest,
  ::testing::Combine (::testing::ValuesIn (HelpCases ()), e2e::BothRunners ()),
  e2e::CaseRunnerName<ShowViewsHelpTest::ParamType>);

}  // namespace
