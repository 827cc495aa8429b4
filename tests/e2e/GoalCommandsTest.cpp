// The goal commands on the simulated platform: the provisioning story from
// the first App Direct configuration to Memory Mode, through a reboot, a dump
// and a load on another platform; the views of show -goal; the refusals of
// create -goal and load -goal with their messages and exit codes.
//
// Expected texts follow the default platform: two sockets of six 128 GiB
// persistent modules (device handles 0x0001 ... 0x1121) beside six 16 GiB DDR
// modules each, all persistent capacity in one App Direct set per socket at
// first boot, interleaved 4 KiB by iMC and by channel. MemoryMode=50 gives
// every module 64 GiB volatile and 64 GiB App Direct (one six-way set per
// socket, indexes 1 and 2); MemoryMode=100 makes all 1536 GiB volatile, the
// 192 GiB of DDR its cache. Units are the configuration file's GiB.

#include "E2eHarness.h"
#include "GoldenLines.h"
#include "NamespaceLabelArea.h"

#include "common/PrinterTestSupport.h"
#include "support/TestEnvironment.h"

#include <sim/ConfigDataLayouts.h>
#include <sim/Sim.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::CountRequests;
using e2e::ExitStatus;
using e2e::ExpectedFile;
using e2e::Outcome;
using e2e::Runner;

const std::string kQuestion   = "Do you want to continue? [y/n] ";
const std::string kPreview    = "The following configuration will be applied:\n";
const std::string kCreated    = "Created following region configuration goal\n";
const std::string kLoaded     = "Loaded following pool configuration goal\n";
const std::string kReboot     = "A reboot is required to process new memory allocation goals.\n";
const std::string kNoGoals    = "There are no goal configs defined in the system.\n"
                                "Please use 'show -region' to display currently valid persistent memory regions.\n";
const std::string kNoGoalsOn  = "There are no goal configs defined on the specified socket.\n"
                                "Please use 'show -region' to display currently valid persistent memory regions.\n";
const std::string kPending    = "Create region configuration goal failed: Error 115 - PMem modules on one or more "
                                "sockets already have a configured goal. Delete this existing goal before creating a "
                                "new one.\n";
const std::string kSecurity   = "WARNING: Goal will not be applied unless security is disabled prior to platform "
                                "firmware (BIOS) provisioning!\n";

const std::vector<std::string> kSocket0 = { "0x0001", "0x0011", "0x0021", "0x0101", "0x0111", "0x0121" };
const std::vector<std::string> kSocket1 = { "0x1001", "0x1011", "0x1021", "0x1101", "0x1111", "0x1121" };

// PCD writes (the configuration input and the label areas go through them).
constexpr uint8_t kSetPcdOpcode = 0x07;
constexpr uint8_t kSetPcdSubOp  = 0x01;

std::string Table (const char *pName) { return ExpectedFile (std::string ("goal/") + pName); }

// Rows of a goal table, kept for the modules of the listed sockets only.
std::string TableRows (const std::string &Table, const std::string &SocketText) {
  std::istringstream In (Table);
  std::string        Line, Out;
  int                Number = 0;
  while (std::getline (In, Line)) {
    if (Number++ < 2 || Line.rfind (" " + SocketText, 0) == 0) {
      Out += Line + "\n";
    }
  }
  return Out;
}

// One line per module of a delete -goal status, and the closing line end.
std::string DeleteLines (const std::vector<std::string> &Ids, const std::string &Result) {
  std::string Text;
  for (const std::string &Id : Ids) {
    Text += "Delete memory allocation goal from PMem module " + Id + ": " + Result + "\n";
  }
  return Text + "\n";
}

CommandLine Line (std::vector<std::string> Args, std::string Input = "", std::string Platform = "") {
  CommandLine L;
  L.Args     = std::move (Args);
  L.Input    = std::move (Input);
  L.Platform = std::move (Platform);
  return L;
}

CommandLine Reboot () {
  CommandLine L;
  L.SimulatorArgs = { "reboot" };
  return L;
}

std::string ReadBytes (const std::filesystem::path &Path) {
  std::ifstream      In (Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf ();
  return Text.str ();
}

void ExpectOutcome (const Outcome &Out, const std::string &Text, int Code, Runner Which, const char *pWhat) {
  EXPECT_EQ (Out.Output, AsPrinted (Text)) << pWhat << "\n" << Out.Errors;
  EXPECT_EQ (Out.ExitCode, ExitStatus (Which, Code)) << pWhat;
}

// The whole story, each line a run of the program: the first configuration,
// a declined and an accepted goal, its removal, a forced one, the reboot
// that applies it, the dump, and the dump loaded on a fresh platform.
TEST (GoalStory, ProvisionsRebootsDumpsAndLoads) {
  const Runner                   Which = Runner::Program;
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  const std::string               DumpPath = Files.Path ("goal.txt");

  const std::vector<Outcome> First = e2e::RunSequence (Which, {
    Line ({ "show", "-region" }),
    Line ({ "show", "-memoryresources" }),
    Line ({ "create", "-goal", "MemoryMode=50" }, "n\n"),
    Line ({ "show", "-goal" }),
    Line ({ "create", "-goal", "MemoryMode=50" }, "y\n"),
    Line ({ "delete", "-goal" }),
    Line ({ "create", "-f", "-goal", "MemoryMode=100" }),
    Reboot (),
    Line ({ "show", "-goal" }),
    Line ({ "show", "-region" }),
    Line ({ "show", "-memoryresources" }),
    Line ({ "show", "-topology" }),
    Line ({ "dump", "-destination", DumpPath, "-system", "-config" }),
  });
  ASSERT_EQ (First.size (), 13u);

  ExpectOutcome (First[0], ExpectedFile ("views/region.txt"), 0, Which, "show -region before");
  ExpectOutcome (First[1], ExpectedFile ("views/memoryresources.txt"), 0, Which, "show -memoryresources before");
  ExpectOutcome (First[2], kPreview + Table ("table-mm50.txt") + kQuestion, 0, Which, "create answered n");
  EXPECT_EQ (CountRequests (First[2], kSetPcdOpcode, kSetPcdSubOp), 0u) << "a declined goal writes nothing";
  ExpectOutcome (First[3], kNoGoals, 0, Which, "show -goal after n");
  ExpectOutcome (First[4], kPreview + Table ("table-mm50.txt") + kQuestion + kCreated + Table ("table-mm50.txt") + kReboot,
                 0, Which, "create answered y");
  EXPECT_GT (CountRequests (First[4], kSetPcdOpcode, kSetPcdSubOp), 0u);
  std::vector<std::string> All = kSocket0;
  All.insert (All.end (), kSocket1.begin (), kSocket1.end ());
  ExpectOutcome (First[5], DeleteLines (All, "Success"), 0, Which, "delete -goal");
  ExpectOutcome (First[6], Table ("table-mm100.txt") + kReboot, 0, Which, "create -f");
  EXPECT_EQ (First[7].ExitCode, 0) << First[7].Errors;

  ExpectOutcome (First[8], kNoGoals, 0, Which, "show -goal after reboot");
  ExpectOutcome (First[9], "There are no Regions defined in the system.\n", 0, Which, "show -region after reboot");
  ExpectOutcome (First[10],
                 " MemoryType   | DDR         | PMemModule   | Total        \n"
                 "==========================================================\n"
                 " Volatile     | 0.000 GiB   | 1536.000 GiB | 1536.000 GiB\n"
                 " AppDirect    | -           | 0.000 GiB    | 0.000 GiB\n"
                 " Cache        | 192.000 GiB | -            | 192.000 GiB\n"
                 " Inaccessible | 0.000 GiB   | 0.000 GiB    | 0.000 GiB\n"
                 " Physical     | 192.000 GiB | 1536.000 GiB | 1728.000 GiB\n",
                 0, Which, "show -memoryresources after reboot");
  ExpectOutcome (First[11], ExpectedFile ("views/topology.txt"), 0, Which, "show -topology after reboot");
  ExpectOutcome (First[12], "Successfully dumped system configuration to file: " + DumpPath + "\n", 0, Which, "dump");
  EXPECT_EQ (ReadBytes (DumpPath), ExpectedFile ("goal/dump-mm100.txt"));

  const std::vector<Outcome> Second = e2e::RunSequence (Which, {
    Line ({ "load", "-source", DumpPath, "-goal" }, "y\n"),
    Line ({ "delete", "-goal", "-socket", "1" }),
    Line ({ "show", "-goal" }),
    Line ({ "delete", "-goal", "-socket", "1" }),
    Line ({ "show", "-goal", "-socket", "1" }),
  });
  ASSERT_EQ (Second.size (), 5u);
  ExpectOutcome (Second[0],
                 "Load the configuration goal from '" + DumpPath + "' which will delete existing data and provision "
                 "the capacity of the PMem modules on the next reboot.\n" + kQuestion + kLoaded +
                 Table ("table-mm100.txt") + kReboot,
                 0, Which, "load -goal");
  ExpectOutcome (Second[1], DeleteLines (kSocket1, "Success"), 0, Which, "delete -goal -socket 1");
  ExpectOutcome (Second[2], TableRows (Table ("table-mm100.txt"), "0x0000") + kReboot, 0, Which, "socket 0 left");
  EXPECT_EQ (Second[3].Output,
             AsPrinted (DeleteLines (kSocket1, "Error 122 - There is no goal configuration on this PMem module.")));
  ExpectOutcome (Second[4], kNoGoalsOn, 0, Which, "no goal on socket 1");
}

class GoalViewTest : public ::testing::TestWithParam<Runner> {
 protected:
  // A forced MemoryMode=50 goal, then the line.
  Outcome AfterGoal (std::vector<std::string> Args) {
    const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), {
      Line ({ "create", "-f", "-goal", "MemoryMode=50" }),
      Line (std::move (Args)),
    });
    EXPECT_EQ (Outs.size (), 2u);
    EXPECT_EQ (Outs[0].Output, AsPrinted (Table ("table-mm50.txt") + kReboot));
    return Outs.back ();
  }
};

TEST_P (GoalViewTest, TableView) {
  ExpectOutcome (AfterGoal ({ "show", "-goal" }), Table ("table-mm50.txt") + kReboot, 0, GetParam (), "table");
}

TEST_P (GoalViewTest, DetailedView) {
  ExpectOutcome (AfterGoal ({ "show", "-a", "-goal" }), Table ("show-goal-all-mm50.txt"), 0, GetParam (), "-a");
}

TEST_P (GoalViewTest, XmlIsOneDocument) {
  const Outcome Out = AfterGoal ({ "show", "-o", "nvmxml", "-goal" });
  ExpectOutcome (Out, Table ("show-goal-mm50.xml"), 0, GetParam (), "nvmxml");
  EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output));
}

TEST_P (GoalViewTest, DisplayLists) {
  std::string OnlyIds;
  for (const std::vector<std::string> *pIds : { &kSocket0, &kSocket1 }) {
    for (const std::string &Id : *pIds) {
      OnlyIds += "---DimmID=" + Id + "---\n";
    }
  }
  ExpectOutcome (AfterGoal ({ "show", "-d", "AppDirectSize", "-goal" }), OnlyIds + kReboot, 0, GetParam (),
                 "AppDirectSize selects no key");
  ExpectOutcome (AfterGoal ({ "show", "-d", "AppDirectSize,AppDirect1Size", "-goal" }),
                 "Syntax Error: Option values AppDirectSize and AppDirect1Size can not be used together.\n", 201,
                 GetParam (), "both sizes");
  ExpectOutcome (AfterGoal ({ "show", "-d", "Status,AppDirect2Index", "-goal", "-dimm", "0x1121" }),
                 "---DimmID=0x1121---\n   AppDirect2Index=N/A\n"
                 "   Status=New: A reboot is required for the memory allocation goal to be processed by the BIOS.\n" +
                 kReboot,
                 0, GetParam (), "one module, two keys");
}

TEST_P (GoalViewTest, NoGoals) {
  ExpectOutcome (e2e::Run (GetParam (), Line ({ "show", "-goal" })), kNoGoals, 0, GetParam (), "system");
  ExpectOutcome (e2e::Run (GetParam (), Line ({ "show", "-goal", "-socket", "0" })), kNoGoalsOn, 0, GetParam (),
                 "socket");
}

// create -goal and load -goal in XML are forced, and with show -goal's own
// context the line still gives one document.
TEST_P (GoalViewTest, CreateAndLoadInXmlGiveOneDocument) {
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  const std::string               DumpPath = Files.Path ("goal.txt");
  {
    std::ofstream Out (DumpPath, std::ios::binary);
    Out << ExpectedFile ("goal/dump-mm100.txt");
  }
  const Outcome Create = e2e::Run (GetParam (), Line ({ "create", "-o", "nvmxml", "-goal", "MemoryMode=50" }));
  ExpectOutcome (Create, Table ("show-goal-mm50.xml"), 0, GetParam (), "create nvmxml");
  EXPECT_TRUE (printertest::IsWellFormedXml (Create.Output));

  const Outcome Load = e2e::Run (GetParam (), Line ({ "load", "-o", "nvmxml", "-source", DumpPath, "-goal" }));
  EXPECT_EQ (Load.ExitCode, 0) << Load.Errors;
  EXPECT_EQ (Load.Output.rfind ("<?xml", 0), 0u) << Load.Output;
  EXPECT_EQ (Load.Output.find ("<?xml", 1), std::string::npos) << Load.Output;
  EXPECT_TRUE (printertest::IsWellFormedXml (Load.Output));
}

// The show -goal line that follows carries "-units" and load's "-socket".
TEST_P (GoalViewTest, UnitsAndSocketsPassOn) {
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  const std::string               DumpPath = Files.Path ("goal.txt");
  {
    std::ofstream Out (DumpPath, std::ios::binary);
    Out << ExpectedFile ("goal/dump-mm100.txt");
  }
  std::string MiB = " SocketID | DimmID | MemorySize     | AppDirect1Size | AppDirect2Size \n"
                    "======================================================================\n";
  for (const std::string &Id : kSocket1) {
    MiB += " 0x0001   | " + Id + " | 131072.000 MiB | 0.000 MiB      | 0.000 MiB\n";
  }
  ExpectOutcome (e2e::Run (GetParam (), Line ({ "load", "-f", "-u", "MiB", "-source", DumpPath, "-goal", "-socket",
                                                "1" })),
                 kLoaded + MiB + kReboot, 0, GetParam (), "load -u MiB -socket 1");

  std::string GiB = TableRows (Table ("table-mm100.txt"), "0x0000");
  ExpectOutcome (e2e::Run (GetParam (), Line ({ "create", "-f", "-units", "GiB", "-goal", "-socket", "0",
                                                "MemoryMode=100" })),
                 GiB + kReboot, 0, GetParam (), "create -units GiB");
}

INSTANTIATE_TEST_SUITE_P (Runners, GoalViewTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [] (const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

// Refusals on a fresh platform: nothing is written to a module.
class GoalRefusalTest : public e2e::GoldenLineTest {};

TEST_P (GoalRefusalTest, RefusesWithoutWriting) {
  const Outcome Out = e2e::CheckGoldenLine (std::get<1> (GetParam ()), std::get<0> (GetParam ()));
  EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

const std::string kXmlError = "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\n";

const std::vector<e2e::GoldenLine> kRefusals = {
  e2e::TextLine ("SumAbove100", { "create", "-goal", "MemoryMode=60", "Reserved=50" }, "",
                 "Syntax Error: Properties MemoryMode and Reserved cannot sum greater than 100%%\n", 201),
  e2e::TextLine ("MemoryModeAbove100", { "create", "-goal", "MemoryMode=101" }, "",
                 "Syntax Error: Incorrect value for property MemoryMode.\n", 201),
  e2e::TextLine ("ReservedNotANumber", { "create", "-goal", "Reserved=half" }, "",
                 "Syntax Error: Incorrect value for property Reserved.\n", 201),
  e2e::TextLine ("UnknownPersistentType", { "create", "-goal", "PersistentMemoryType=Block" }, "",
                 "Syntax Error: Incorrect value for property PersistentMemoryType.\n", 201),
  e2e::TextLine ("LabelVersionOnePart", { "create", "-goal", "NamespaceLabelVersion=1" }, "",
                 "Error: Internal function error.\n", 1),
  e2e::TextLine ("LabelVersion13", { "create", "-goal", "NamespaceLabelVersion=1.3" }, "",
                 "Syntax Error: Incorrect value for property NamespaceLabelVersion.\n", 201),
  e2e::TextLine ("BadSocket", { "create", "-goal", "-socket", "x", "MemoryMode=50" }, "",
                 "Syntax Error: Incorrect value for target -socket.\n", 201),
  // Modules whose SKU has no Memory Mode.
  e2e::TextLine ("MemoryModeNotInSku", { "create", "-f", "-goal", "MemoryMode=50" }, "pmem.sku = 0x4\n",
                 "Create region configuration goal on PMem module 0x0001: Error 16 - Config not supported by "
                 "current SKU\n\n", 1),
  e2e::TextLine ("LoadWithoutSource", { "load", "-f", "-goal" }, "", "", 201),
  e2e::TextLine ("DumpWithoutDestination", { "dump", "-system", "-config" }, "", "Error: Wrong file path.\n", 201),
  e2e::TextLine ("ShowBothIndexes", { "show", "-d", "AppDirect1Index,AppDirectIndex", "-goal" }, "",
                 "Syntax Error: Option values AppDirectIndex and AppDirect1Index can not be used together.\n", 201),
  e2e::TextLine ("DeleteWithLockedModule", { "delete", "-goal" }, "slot 0.0.0.0.1 = pmem security=0x6\n",
                 "Delete memory allocation goal failed: Error 36 - Please set device security state to 'disabled' "
                 "and try again.\n", 1),
  // No module the driver manages, so none is configured.
  e2e::TextLine ("DumpWithoutConfiguredModules",
                 { "dump", "-destination", "missing-directory/goal.txt", "-system", "-config" },
                 "pmem.subsystem-vendor = 0x1234\n",
                 "Dump configuration goal failed: Error 131 - There are no configured PMem modules to dump.\n", 1),
  e2e::TextLine ("DumpIntoMissingDirectory",
                 { "dump", "-destination", "missing-directory/goal.txt", "-system", "-config" }, "",
                 "Dump configuration goal failed: Error 132 - File operation failed.\n", 1),
  e2e::WithFaults (e2e::TextLine ("ShowWithBusyModule", { "show", "-goal" }, "",
                                  "Get region configuration goal failed: Error 270 - One or more PMem modules are "
                                  "busy.\n", 1),
                   { e2e::BusyFault (0x0001, 0x06, 0x01) }),
  // A failed request keeps its outcome in the XML form.
  e2e::WithFaults (e2e::TextLine ("ShowWithBusyModuleNvmxml", { "show", "-o", "nvmxml", "-goal" }, "",
                                  kXmlError + "Get region configuration goal failed: Error 270 - One or more PMem "
                                  "modules are busy.\n</Error>\n", 1, true),
                   { e2e::BusyFault (0x0001, 0x06, 0x01) }),
  e2e::TextLine ("DeleteWithLockedModuleNvmxml", { "delete", "-o", "nvmxml", "-goal" },
                 "slot 0.0.0.0.1 = pmem security=0x6\n",
                 kXmlError + "Delete memory allocation goal failed: Error 36 - Please set device security state to "
                 "'disabled' and try again.\n</Error>\n", 1, true),
  e2e::TextLine ("DumpIntoMissingDirectoryNvmxml",
                 { "dump", "-o", "nvmxml", "-destination", "missing-directory/goal.txt", "-system", "-config" }, "",
                 kXmlError + "Dump configuration goal failed: Error 132 - File operation failed.\n</Error>\n", 1,
                 true),
  e2e::TextLine ("LoadMissingFileNvmxml",
                 { "load", "-o", "nvmxml", "-source", "missing-directory/goal.txt", "-goal" }, "",
                 kXmlError + "Load Goal failed: Error 141 - Invalid file.\n</Error>\n", 1, true),
};

INSTANTIATE_TEST_SUITE_P (Lines, GoalRefusalTest,
                          ::testing::Combine (::testing::ValuesIn (kRefusals),
                                              ::testing::Values (Runner::InProcess, Runner::Program)),
                          e2e::GoldenLineName);

class GoalQuestionTest : public ::testing::TestWithParam<Runner> {};

// A goal on top of a pending one is refused, forced or not.
TEST_P (GoalQuestionTest, PendingGoal) {
  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), {
    Line ({ "create", "-f", "-goal", "-socket", "0", "MemoryMode=50" }),
    Line ({ "create", "-f", "-goal", "MemoryMode=20" }),
    Line ({ "create", "-goal", "MemoryMode=20" }, "y\n"),
    Line ({ "create", "-o", "nvmxml", "-goal", "MemoryMode=20" }),
  });
  ASSERT_EQ (Outs.size (), 4u);
  ExpectOutcome (Outs[0], TableRows (Table ("table-mm50.txt"), "0x0000") + kReboot, 0, GetParam (), "socket 0");
  ExpectOutcome (Outs[1], kPending, 1, GetParam (), "forced");
  ExpectOutcome (Outs[2], kPending, 1, GetParam (), "previewed");
  ExpectOutcome (Outs[3], kXmlError + kPending + "</Error>\n", 1, GetParam (), "nvmxml");
  EXPECT_TRUE (printertest::IsWellFormedXml (Outs[3].Output));
  EXPECT_EQ (CountRequests (Outs[1], kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// 50 % of one 3 GiB module cannot be had: the preview shows the 2 GiB the
// platform can give, with the NM:FM warning and the adjustment note.
TEST_P (GoalQuestionTest, AdjustedGoalDeclined) {
  const Outcome Out = e2e::Run (GetParam (),
                                Line ({ "create", "-goal", "MemoryMode=50" }, "n\n",
                                      "sockets = 1\ncontrollers = 1\nchannels = 1\npmem.capacity = 3G\n"
                                      "ddr.capacity = 1G\n"));
  ExpectOutcome (Out,
                 kPreview +
                 " SocketID | DimmID | MemorySize | AppDirect1Size | AppDirect2Size \n"
                 "==================================================================\n"
                 " 0x0000   | 0x0001 | 2.000 GiB  | 1.000 GiB      | 0.000 GiB\n"
                 "WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:3.6\n"
                 "\nThe requested goal was adjusted more than 10% to find a valid configuration.\n" + kQuestion,
                 0, GetParam (), "adjusted");
  EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// A named module with security enabled and unlocked draws the warning
// before the question; an answer that is neither y nor n is refused.
TEST_P (GoalQuestionTest, SecurityWarningAndBadAnswer) {
  std::string Rows = " SocketID | DimmID | MemorySize | AppDirect1Size | AppDirect2Size \n"
                     "==================================================================\n";
  for (const std::string &Id : kSocket0) {
    Rows += " 0x0000   | " + Id + " | 0.000 GiB  | 128.000 GiB    | 0.000 GiB\n";
  }
  const Outcome Out = e2e::Run (GetParam (),
                                Line ({ "create", "-goal", "-socket", "0" }, "maybe\n",
                                      "slot 0.0.1.2.1 = pmem security=0x2\n"));
  ExpectOutcome (Out, kPreview + Rows + kSecurity + kQuestion + "Error: Invalid data input.\n", 201, GetParam (),
                 "security");
  EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// A PCAT of revision 0x31 allows four App Direct sets per die. Each socket is
// one die of six modules, so a preview names the two modules per socket that
// the limit leaves out and says how many modules it affects; a written goal
// that lost second parts to the limit says so; a forced goal that would pass
// the limit beside the sets the other modules keep is refused.
TEST_P (GoalQuestionTest, InterleaveSetLimitOfTheDie) {
  const std::string kLimit    = "\nThe platform is limited to 4 interleave sets per Die, ";
  const std::string kDropped  = " PMem module 0x0111: Error 98 - Other error\n"
                                " PMem module 0x0121: Error 98 - Other error\n"
                                " PMem module 0x1111: Error 98 - Other error\n"
                                " PMem module 0x1121: Error 98 - Other error\n\n";
  const std::string kHeader   = " SocketID | DimmID | MemorySize | AppDirect1Size | AppDirect2Size \n"
                                "==================================================================\n";
  const std::string kPlatform = "pcat = 0x31\n";

  std::string NotInterleaved = kHeader;
  std::string Interleaved    = kHeader;
  for (const std::vector<std::string> *pIds : { &kSocket0, &kSocket1 }) {
    const std::string Socket = (pIds == &kSocket0) ? "0x0000" : "0x0001";
    for (size_t Index = 0; Index < pIds->size (); Index++) {
      const std::string Row     = " " + Socket + "   | " + (*pIds)[Index] + " | 0.000 GiB  | ";
      const char        *pFirst  = (Index < 4) ? "128.000 GiB    | " : "0.000 GiB      | ";
      const char        *pSecond = (Index >= 1 && Index <= 3) ? "128.000 GiB\n" : "0.000 GiB\n";
      NotInterleaved += Row + pFirst + "0.000 GiB\n";
      Interleaved    += Row + "128.000 GiB    | " + pSecond;
    }
  }

  const Outcome Separate = e2e::Run (GetParam (), Line ({ "create", "-goal",
                                                          "PersistentMemoryType=AppDirectNotInterleaved" },
                                                        "n\n", kPlatform));
  ExpectOutcome (Separate,
                 kPreview + NotInterleaved + kDropped + kLimit +
                 "so AppDirect capacities in 4 PMem modules will be inaccessible.\n" + kQuestion,
                 0, GetParam (), "not interleaved");
  EXPECT_EQ (CountRequests (Separate, kSetPcdOpcode, kSetPcdSubOp), 0u);

  // The first module of each socket is the smallest: the others' second
  // parts fill the die's sets but one.
  const Outcome Mixed = e2e::Run (GetParam (), Line ({ "create", "-goal" }, "n\n",
                                                     kPlatform + "pmem.capacity = 256G\n"
                                                     "slot 0.0.0.0.1 = pmem capacity=128G\n"
                                                     "slot 1.0.0.0.1 = pmem capacity=128G\n"));
  ExpectOutcome (Mixed,
                 kPreview + Interleaved + kDropped + kLimit +
                 "so only 6 PMem modules will have AppDirect2 regions created.\n" + kQuestion,
                 0, GetParam (), "interleaved");
  EXPECT_EQ (CountRequests (Mixed, kSetPcdOpcode, kSetPcdSubOp), 0u);

  // Five modules on the die: the first parts make a four-way and a one-way
  // set, so only two second parts fit; the goal is written without the third.
  const Outcome Reduced = e2e::Run (GetParam (), Line ({ "create", "-f", "-goal" }, "",
                                                       kPlatform + "sockets = 1\npmem.capacity = 256G\n"
                                                       "slot 0.0.0.0.1 = pmem capacity=128G\n"
                                                       "slot 0.0.1.2.1 = empty\n"));
  ExpectOutcome (Reduced,
                 kHeader +
                 " 0x0000   | 0x0001 | 0.000 GiB  | 128.000 GiB    | 0.000 GiB\n"
                 " 0x0000   | 0x0011 | 0.000 GiB  | 128.000 GiB    | 128.000 GiB\n"
                 " 0x0000   | 0x0021 | 0.000 GiB  | 128.000 GiB    | 128.000 GiB\n"
                 " 0x0000   | 0x0101 | 0.000 GiB  | 128.000 GiB    | 0.000 GiB\n"
                 " 0x0000   | 0x0111 | 0.000 GiB  | 128.000 GiB    | 0.000 GiB\n" + kReboot +
                 "Limit of 4 interleave sets per Die exceeded for this platform. Reduced the number of AppDirect2 "
                 "region(s).\n",
                 0, GetParam (), "reduced");

  const Outcome Exceeded = e2e::Run (GetParam (), Line ({ "create", "-f", "-goal", "-dimm",
                                                          "0x0001,0x0011,0x0021,0x0101",
                                                          "PersistentMemoryType=AppDirectNotInterleaved" },
                                                        "", kPlatform + "provisioning = persistent\n"));
  ExpectOutcome (Exceeded,
                 "Create region configuration goal failed: Error 102 - Limit of interleave sets per Die exceeded "
                 "for this platform. Refer to limitation specified by 'MaxPMInterleaveSetsPerDie' value of the "
                 "PCAT Platform Capability Info Table.\n",
                 1, GetParam (), "exceeded");
  EXPECT_EQ (CountRequests (Exceeded, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// What the mapping leaves comes after the preview table, before the
// question: the NM:FM ratios of the first generation and of newer modules
// (16 and 3.6, 8 and 2), Memory Mode beside an iMC with DDR only, and the
// modules that have no DDR beside them.
TEST_P (GoalQuestionTest, PreviewWarnings) {
  const std::string kMm100Socket0 = TableRows (Table ("table-mm100.txt"), "0x0000");
  const std::string kHeader128    = kMm100Socket0.substr (0, kMm100Socket0.find ("\n 0x0000"));
  std::string       Quarter       = " SocketID | DimmID | MemorySize | AppDirect1Size | AppDirect2Size \n"
                                    "==================================================================\n";
  for (const std::string &Id : kSocket0) {
    Quarter += " 0x0000   | " + Id + " | 1.000 GiB  | 3.000 GiB      | 0.000 GiB\n";
  }
  const struct {
    const char  *pName;
    std::string Platform;
    const char  *pMemoryMode;
    std::string Rows;
    std::string Warning;
  } Cases[] = {
    { "far above near", "ddr.capacity = 1G\n", "MemoryMode=100", kMm100Socket0,
      "WARNING! The requested memory mode size is above the recommended NM:FM limit of 1:16\n" },
    { "far above near, newer module", "ddr.capacity = 1G\npmem.subsystem-device = 0x097C\n", "MemoryMode=100",
      kMm100Socket0, "WARNING! The requested memory mode size is above the recommended NM:FM limit of 1:8\n" },
    { "far below near, newer module", "pmem.capacity = 4G\nddr.capacity = 1G\npmem.subsystem-device = 0x097C\n",
      "MemoryMode=25", Quarter,
      "WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:2\n" },
    { "iMC with DDR only", "slot 0.0.0.0.1 = empty\nslot 0.0.0.1.1 = empty\nslot 0.0.0.2.1 = empty\n",
      "MemoryMode=100",
      kHeader128 + "\n"
      " 0x0000   | 0x0101 | 128.000 GiB | 0.000 GiB      | 0.000 GiB\n"
      " 0x0000   | 0x0111 | 128.000 GiB | 0.000 GiB      | 0.000 GiB\n"
      " 0x0000   | 0x0121 | 128.000 GiB | 0.000 GiB      | 0.000 GiB\n",
      "The requested goal will result in Memory Mode capacity that is unusable. An iMC has DDR without PMem "
      "module.\n" },
    // Not a warning but the modules' own outcome, listed without a prefix.
    { "PMem without DDR on its iMC", "slot 0.0.0.0.0 = empty\nslot 0.0.0.1.0 = empty\nslot 0.0.0.2.0 = empty\n",
      "MemoryMode=50", TableRows (Table ("table-mm50.txt"), "0x0000"),
      " PMem module 0x0001: Error 94 - PMem module unusable for 2LM since it is not paired with a DDR on the iMC\n"
      " PMem module 0x0011: Error 94 - PMem module unusable for 2LM since it is not paired with a DDR on the iMC\n"
      " PMem module 0x0021: Error 94 - PMem module unusable for 2LM since it is not paired with a DDR on the iMC\n"
      "\n" },
  };
  for (const auto &C : Cases) {
    const Outcome Out = e2e::Run (GetParam (), Line ({ "create", "-goal", "-socket", "0", C.pMemoryMode }, "n\n",
                                                     C.Platform));
    ExpectOutcome (Out, kPreview + C.Rows + C.Warning + kQuestion, 0, GetParam (), C.pName);
    EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u) << C.pName;
  }
}

// load -goal asks before it writes: the security warning comes when a named
// module (or, with none named, any module) has security enabled and
// unlocked; no ends the command with nothing written.
TEST_P (GoalQuestionTest, LoadQuestionDeclined) {
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  const std::string               DumpPath = Files.Path ("goal.txt");
  {
    std::ofstream Out (DumpPath, std::ios::binary);
    Out << ExpectedFile ("goal/dump-mm100.txt");
  }
  const std::string kAsk = "Load the configuration goal from '" + DumpPath + "' which will delete existing data and "
                           "provision the capacity of the PMem modules on the next reboot.\n";
  const std::string kUnlocked = "slot 1.0.0.0.1 = pmem security=0x2\n";
  const struct {
    const char               *pName;
    std::vector<std::string> Extra;
    std::string              Expected;
  } Cases[] = {
    { "no module named", {}, kAsk + kSecurity + kQuestion },
    { "the second named is unlocked", { "-dimm", "0x0001,0x1001" }, kAsk + kSecurity + kQuestion },
    { "the named one is disabled", { "-dimm", "0x0001" }, kAsk + kQuestion },
  };
  for (const auto &C : Cases) {
    std::vector<std::string> Args = { "load", "-source", DumpPath, "-goal" };
    Args.insert (Args.end (), C.Extra.begin (), C.Extra.end ());
    const Outcome Out = e2e::Run (GetParam (), Line (Args, "n\n", kUnlocked));
    ExpectOutcome (Out, C.Expected, 0, GetParam (), C.pName);
    EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u) << C.pName;
  }
}

// Region goals are numbered over every module in list order, whatever the
// filter: on the PCAT 0x31 platform socket 0 holds its set and three second
// parts (indexes 1 to 4), so the second socket's set is 5 and the second
// part of its second module 6, a goal of that module alone.
TEST_P (GoalQuestionTest, IndexesCountEveryModulesGoals) {
  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), {
    Line ({ "create", "-f", "-goal" }, "",
          "pcat = 0x31\npmem.capacity = 256G\nslot 0.0.0.0.1 = pmem capacity=128G\n"
          "slot 1.0.0.0.1 = pmem capacity=128G\n"),
    Line ({ "show", "-d", "AppDirect1Index,AppDirect2Index,AppDirect2Settings", "-goal", "-dimm", "0x1011" }),
  });
  ASSERT_EQ (Outs.size (), 2u);
  EXPECT_EQ (Outs[0].ExitCode, 0) << Outs[0].Output;
  ExpectOutcome (Outs[1],
                 "---DimmID=0x1011---\n"
                 "   AppDirect1Index=5\n"
                 "   AppDirect2Index=6\n"
                 "   AppDirect2Settings=x1 - 4KB IMC x 4KB Channel\n" + kReboot,
                 0, GetParam (), "second socket");
}

// A socket whose request is refused is named in the outcome, and nothing is
// written: one module of socket 0 named alone.
TEST_P (GoalQuestionTest, LoadRefusalNamesTheSocket) {
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  const std::string               DumpPath = Files.Path ("goal.txt");
  {
    std::ofstream Out (DumpPath, std::ios::binary);
    Out << ExpectedFile ("goal/dump-mm100.txt");
  }
  const Outcome Out = e2e::Run (GetParam (), Line ({ "load", "-f", "-source", DumpPath, "-goal", "-dimm", "0x0001" }));
  ExpectOutcome (Out,
                 "Load Goal Socket 0x0000: Error 110 - Requests using -dimm must conform to ONE of:\n"
                 "- Target all PMem modules on a given socket\n"
                 "- Target all unconfigured PMem modules\n"
                 "- Target PMem modules for 100% MemoryMode with all unspecified PMem modules configured for "
                 "MemoryMode only\n"
                 "- Target PMem modules for AppDirect Not-Interleaved with all unspecified PMem modules configured "
                 "for AppDirect Not-Interleaved only\n\n",
                 1, GetParam (), "one module of a socket");
  EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// Between two lines: the first module's pending goal names an interleave
// set of no module, its table checksum made good again, as a damaged
// partition could hold it.
void BreakFirstModulesGoal (const std::string &SimDirectory) {
  namespace pcd = sim::pcd;
  sim::UseStateDirectory (SimDirectory);
  std::vector<uint8_t> &Pcd = sim::CurrentPlatform ().Modules.front ().Pcd1;
  pcd::ConfigHeader     Header;
  ASSERT_GE (Pcd.size (), sizeof (Header));
  std::memcpy (&Header, Pcd.data (), sizeof (Header));
  pcd::ConfigInput Input;
  ASSERT_NE (Header.ConfInputDataSize, 0u);
  ASSERT_GE (Pcd.size (), size_t (Header.ConfInputDataOffset) + sizeof (Input));
  std::memcpy (&Input, Pcd.data () + Header.ConfInputDataOffset, sizeof (Input));
  const size_t End = size_t (Header.ConfInputDataOffset) + Input.Head.Length;
  ASSERT_LE (End, Pcd.size ());
  bool Broken = false;
  for (size_t At = Header.ConfInputDataOffset + sizeof (Input); !Broken && At + sizeof (pcd::ExtensionHead) <= End;) {
    pcd::ExtensionHead Table;
    std::memcpy (&Table, Pcd.data () + At, sizeof (Table));
    if (Table.Type == pcd::kTypeInterleaveInformation) {
      Pcd[At + offsetof (pcd::InterleaveInformation, NumOfDimmsInInterleaveSet)] = 0;
      Broken = true;
    }
    ASSERT_NE (Table.Length, 0u);
    At += Table.Length;
  }
  ASSERT_TRUE (Broken);
  uint8_t *pChecksum = Pcd.data () + Header.ConfInputDataOffset + offsetof (pcd::TableHead, Checksum);
  uint8_t Sum        = 0;
  *pChecksum         = 0;
  for (size_t At = Header.ConfInputDataOffset; At < End; At++) {
    Sum = static_cast<uint8_t> (Sum + Pcd[At]);
  }
  *pChecksum = static_cast<uint8_t> (0x100 - Sum);
  sim::PlatformChanged ();
  sim::Flush ();
  sim::Forget ();
}

// A pending goal that cannot be read: each goal command names the damage
// before its outcome, and nothing is written.
TEST_P (GoalQuestionTest, DamagedGoalInThePartition) {
  const std::string kDamaged = "Error: Unable to complete operation due to existing PCD Configuration partition "
                               "corruption. Use create -f -goal to override current PCD and create goal.\n";
  const std::string kInvalid = " failed: Error 105 - The configuration data is invalid or unrecognized.\n";
  std::vector<CommandLine> Lines = {
    Line ({ "create", "-f", "-goal", "-socket", "0", "MemoryMode=50" }),
    Line ({ "show", "-goal" }),
    Line ({ "delete", "-goal" }),
    Line ({ "create", "-goal", "-socket", "1", "MemoryMode=50" }, "y\n"),
  };
  Lines[1].BeforeRun = BreakFirstModulesGoal;
  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Lines);
  ASSERT_EQ (Outs.size (), 4u);
  EXPECT_EQ (Outs[0].ExitCode, 0) << Outs[0].Output;
  ExpectOutcome (Outs[1], kDamaged + "Get region configuration goal" + kInvalid, 1, GetParam (), "show");
  ExpectOutcome (Outs[2], kDamaged + "Delete memory allocation goal" + kInvalid, 1, GetParam (), "delete");
  ExpectOutcome (Outs[3], kDamaged + "Create region configuration goal" + kInvalid, 1, GetParam (), "preview");
  for (size_t Index = 1; Index < Outs.size (); Index++) {
    EXPECT_EQ (CountRequests (Outs[Index], kSetPcdOpcode, kSetPcdSubOp), 0u) << Index;
  }
}

// Module 0x0001 holds a label of socket 0's set (ISetID 0xa12ba82ae2985c26):
// a goal on that socket would lose the namespace, so nothing is written.
TEST_P (GoalQuestionTest, NamespaceBlocksTheGoal) {
  CommandLine L = Line ({ "create", "-f", "-goal", "-socket", "0", "MemoryMode=50" });
  L.Adjust      = [] (sim::Platform &P) {
    std::vector<uint8_t> &Lsa = P.Modules.at (0).Pcd2;
    Lsa                       = e2e::AreaWithOneLabel (0xa12ba82ae2985c26ull, Lsa.size ());
  };
  const Outcome Out = e2e::Run (GetParam (), L);
  ExpectOutcome (Out,
                 "Create region configuration goal failed: Error 124 - Namespaces exist on specified PMem modules. "
                 "They have to be removed before running this command.\n"
                 "WARNING: Removing Namespaces will erase existing data. Please make a backup first.\n",
                 1, GetParam (), "namespace");
  EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u);
}

// An empty goal file and one over 1 MiB are both "Invalid file.".
TEST_P (GoalQuestionTest, UnusableGoalFiles) {
  testsupport::TemporaryDirectory Files ("dimcfg-goal-");
  { std::ofstream Empty (Files.Path ("empty.txt"), std::ios::binary); }
  {
    std::ofstream Large (Files.Path ("large.txt"), std::ios::binary);
    Large << std::string (2 * 1024 * 1024, '#');
  }
  for (const char *pName : { "empty.txt", "large.txt" }) {
    const Outcome Out = e2e::Run (GetParam (), Line ({ "load", "-f", "-source", Files.Path (pName), "-goal" }));
    ExpectOutcome (Out, "Load Goal failed: Error 141 - Invalid file.\n", 1, GetParam (), pName);
    EXPECT_EQ (CountRequests (Out, kSetPcdOpcode, kSetPcdSubOp), 0u) << pName;
  }
}

INSTANTIATE_TEST_SUITE_P (Runners, GoalQuestionTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [] (const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

}  // namespace
