// Whole command lines of show -pcd, delete -pcd and show -system, each run
// in-process and as the program on a fresh platform, with standard output
// and exit code compared exactly. A line that follows another runs as a new
// process on the state the first one left.

#include "E2eHarness.h"
#include "GoldenLines.h"
#include "NamespaceLabelArea.h"

#include "common/PrinterTestSupport.h"

#include <sim/Platform.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::Outcome;
using e2e::Runner;

// One persistent module, handle 0x0001 (socket 0, controller 0, channel 0, slot 1).
const char kOneModule[] = "sockets = 1\ncontrollers = 1\nchannels = 1\n";

// The byte that makes a table's bytes sum to zero.
uint8_t ChecksumOf (const std::vector<uint8_t> &Bytes, size_t At) {
  // The byte at At is left out, so the result is the same whether or not a checksum is already
  // stored there. A sum of 0x1F0 leaves 0xF0 and gives 0x10; a sum of 0x200 gives 0x100, which the
  // cast turns into 0.
  unsigned Sum = 0;
  for (size_t I = 0; I < Bytes.size (); I++) {
    if (I != At) {
      Sum += Bytes[I];
    }
  }
  return static_cast<uint8_t> (0x100 - (Sum & 0xFF));
}

// Gives lower case without leading zeros, the form of the numbers around it in the expected text:
// a checksum of 5 reads 0x5, not 0x05.
std::string Hex (unsigned Value) {
  char Text[16];
  std::snprintf (Text, sizeof (Text), "0x%x", Value);
  return Text;
}

// Copies without a bounds check: At + Size must lie within Bytes, and pData must hold at least
// Size bytes.
void Put (std::vector<uint8_t> &Bytes, size_t At, const void *pData, size_t Size) {
  std::memcpy (Bytes.data () + At, pData, Size);
}

// Stores the low byte first whatever the host's byte order: 0x12345678 at 4 becomes 78 56 34 12 in
// bytes 4 to 7. Bytes must already reach At + 4.
void Put32 (std::vector<uint8_t> &Bytes, size_t At, uint32_t Value) {
  for (int I = 0; I < 4; I++) {
    Bytes[At + I] = static_cast<uint8_t> (Value >> (8 * I));
  }
}

// The 36-byte head that configuration data and ACPI tables share; the checksum stays 0.
std::vector<uint8_t> Head (size_t Size, const char *pSignature, uint8_t Revision, const char *pOemId,
                           const char *pOemTableId, uint32_t OemRevision, const char *pCreator, uint32_t CreatorRevision) {
  // Size must be at least 36, since the fixed offsets below are written without a check. The texts
  // are copied at full field width (4, 6 or 8 bytes, no terminator), so a shorter one must be
  // padded with spaces, as the platform's table ID is.
  std::vector<uint8_t> Bytes (Size, 0);
  Put (Bytes, 0, pSignature, 4);
  // The length covers the whole table and not just this head: 56 for the PMTT below, 60 for the
  // configuration header.
  Put32 (Bytes, 4, static_cast<uint32_t> (Size));
  Bytes[8] = Revision;
  Put (Bytes, 10, pOemId, 6);
  Put (Bytes, 16, pOemTableId, 8);
  Put32 (Bytes, 24, OemRevision);
  Put (Bytes, 28, pCreator, 4);
  Put32 (Bytes, 32, CreatorRevision);
  return Bytes;
}

// The platform's own configuration header (sim/ConfigData.cpp) once its six
// table fields are cleared: "DMHD", 60 bytes, revision 0x12 (the PCAT's),
// OEM "DIMSIM"/"SIMPLAT ", revision 1, creator "DSIM" 1.
std::vector<uint8_t> ClearedPlatformHeader () {
  std::vector<uint8_t> Header = Head (60, "DMHD", 0x12, "DIMSIM", "SIMPLAT ", 1, "DSIM", 1);
  // Comes last, as it covers the finished header. The 60 - 36 = 24 bytes after the head stay zero
  // and are the six cleared fields of 4 bytes each.
  Header[9]                   = ChecksumOf (Header, 9);
  return Header;
}

// The parameter is the runner, so each test body runs once in-process and once as the program,
// against the same expectations.
class PcdAndAcpiTest : public ::testing::TestWithParam<Runner> {
protected:
  // For a single line with no more than a platform text and typed input. A test that needs Adjust,
  // or a second line on the same state, fills its CommandLine itself.
  Outcome RunLine (std::vector<std::string> Args, const std::string &Platform = "", const std::string &Input = "") {
    CommandLine Line;
    Line.Args     = std::move (Args);
    Line.Platform = Platform;
    Line.Input    = Input;
    return e2e::Run (GetParam (), Line);
  }

  // Expected is written with plain line feeds and converted here, so a caller must not pass it
  // through AsPrinted first. Code is likewise given untranslated; ExitStatus turns it into what
  // the current runner reports.
  void ExpectRun (const Outcome &Out, const std::string &Expected, int Code) {
    EXPECT_EQ (Out.Output, AsPrinted (Expected));
    EXPECT_EQ (Out.ExitCode, ExitStatus (GetParam (), Code));
  }
};

// Requests of a set-PCD (07:01) in a traffic record.
size_t PcdWrites (const std::vector<sim::TrafficEntry> &Traffic) {
  // A write refused by a fault is counted as well, so a result of zero means that no write was
  // even tried.
  return static_cast<size_t> (std::count_if (Traffic.begin (), Traffic.end (), [] (const sim::TrafficEntry &E) {
    return E.Opcode == 0x07 && E.SubOpcode == 0x01;
  }));
}

// The three refusals share their first line and the code 201 but differ in what follows: show adds
// a result line, delete of LSA a hint to other tools, and delete of an unknown partition nothing.
TEST_P (PcdAndAcpiTest, ErrorsOfTheTargetValues) {
  ExpectRun (RunLine ({ "show", "-pcd", "Foo" }, kOneModule),
             "Syntax Error: Incorrect value for target -pcd.\n"
             "Show Platform Config Data failed: Error 2 - Command not run\n",
             201);
  ExpectRun (RunLine ({ "delete", "-pcd", "LSA" }, kOneModule),
             "Syntax Error: Incorrect value for target -pcd.\n"
             "LSA option not available. Refer to your OSV tools for PMem module namespace management.\n",
             201);
  // Nothing but the configuration partition can be cleared.
  const Outcome Unknown = RunLine ({ "delete", "-f", "-pcd", "Foo" }, kOneModule);
  ExpectRun (Unknown, "Syntax Error: Incorrect value for target -pcd.\n", 201);
  // The line was given -f, so no prompt could have held a write back; zero writes therefore come
  // from the refusal of the value itself.
  EXPECT_EQ (PcdWrites (Unknown.Traffic), 0u);
}

// Without -f the command asks first, and the answer n ends it with code 1. The expected text stops
// right after the question, because the typed answer is not part of the output.
TEST_P (PcdAndAcpiTest, DeclinedDeleteAsksAndTouchesNothing) {
  // The default platform: all twelve modules are the targets.
  const Outcome Out = RunLine ({ "delete", "-pcd" }, "", "n\n");
  ExpectRun (Out,
             "WARNING: Modifying the Platform Configuration Data can result in loss of data!\n"
             "Clear Config partition(s) on 12 PMem module(s).\n"
             "Do you want to continue? [y/n] ",
             1);
  // The text alone would not reveal a write sent before the question was asked.
  EXPECT_EQ (PcdWrites (Out.Traffic), 0u);
}

// The two lines go through RunSequence, since show has to read what delete left behind. Only the
// first names a platform; the second works on that one's state. The target is spelled Config and
// then config, and both are accepted.
TEST_P (PcdAndAcpiTest, DeleteThenShowFindsTheHeaderWithoutTables) {
  std::vector<CommandLine> Lines (2);
  Lines[0].Args     = { "delete", "-f", "-pcd", "Config" };
  Lines[0].Platform = kOneModule;
  Lines[1].Args     = { "show", "-pcd", "config" };
  const std::vector<Outcome> Out = e2e::RunSequence (GetParam (), Lines);
  // Asserted, because both elements are used below.
  ASSERT_EQ (Out.size (), 2u);

  ExpectRun (Out[0],
             "\n"
             "Clear Config partition(s) on PMem module 0x0001: Success\n"
             "\n"
             "\n"
             "Data dependencies may result in other commands being affected. A system reboot is required before all "
             "changes will take effect.\n",
             0);
  // The number of requests is left open; it only matters that the reported success came with a
  // real write.
  EXPECT_GE (PcdWrites (Out[0].Traffic), 1u);

  // The expected header is built here from scratch, so a checksum that delete did not bring up to
  // date would show as a different value. The length 0x3c printed below is 60, the header with no
  // table behind it.
  const uint8_t Checksum = ClearedPlatformHeader ()[9];
  ExpectRun (Out[1],
             "--DimmID:0x0001--\n"
             "--Pcd:Config--\n"
             "   Table                     : PCD Config Header\n"
             "   Signature                 : DMHD\n"
             "   Length                    : 0x3c\n"
             "   Revision                  : 0x12\n"
             "   Checksum                  : " + Hex (Checksum) + "\n"
             "   OemId                     : DIMSIM\n"
             "   OemTableId                : SIMPLAT \n"
             "   OemRevision               : 0x1\n"
             "   CreatorId                 : DSIM\n"
             "   CreatorRevision           : 0x1\n"
             "   CurrentConfDataSize       : 0x0\n"
             "   CurrentConfStartOffset    : 0x0\n"
             "   ConfInputDataSize         : 0x0\n"
             "   ConfInputDataOffset       : 0x0\n"
             "   ConfOutputDataSize        : 0x0\n"
             "   ConfOutputDataOffset      : 0x0\n"
             "\n"
             "\n",
             0);
}

TEST_P (PcdAndAcpiTest, DeleteWithOneFailingModuleStillClearsTheOther) {
  // The second module (channel 1, handle 0x0011) refuses every PCD write.
  CommandLine Line;
  // With no partition named, the result lines say "Clear partition(s)" and not "Clear Config
  // partition(s)" as in the test above.
  Line.Args     = { "delete", "-f", "-pcd" };
  Line.Platform = "sockets = 1\ncontrollers = 1\nchannels = 2\n";
  Line.Adjust   = [] (sim::Platform &P) {
    sim::Fault Refuse;
    // The fault names one handle and one command, so it touches neither the reads of this module
    // nor the writes to its neighbour.
    Refuse.DeviceHandle = 0x0011;
    Refuse.Opcode       = 0x07;
    Refuse.SubOpcode    = 0x01;
    Refuse.Status       = 4;
    P.Faults.push_back (Refuse);
  };
  const Outcome Out = e2e::Run (GetParam (), Line);
  // One failure is enough for code 1, while the reboot notice still appears because the other
  // module was changed. The firmware status 4 is not shown; the line carries the general Error 3.
  ExpectRun (Out,
             "\n"
             "Clear partition(s) on PMem module 0x0001: Success\n"
             "Clear partition(s) on PMem module 0x0011: Error 3 - Command failed\n"
             "\n"
             "\n"
             "Data dependencies may result in other commands being affected. A system reboot is required before all "
             "changes will take effect.\n",
             1);
}

TEST_P (PcdAndAcpiTest, DeleteLeavesANamespaceMemberAlone) {
  // The default platform; module 0x0001 holds a label of socket 0's set
  // (ISetID 0xa12ba82ae2985c26), which makes every member of that set a
  // namespace member. Module 0x1001 of socket 1 is cleared.
  const std::string kRefused =
    "\n"
    "PMem module 0x0001 is a member of a Namespace. Will not delete data from this PMem module.\n"
    "Clear partition(s) on PMem module 0x0001: Error 314 - PCD Deletion Denied\n";
  // ClearsAny tells whether the line may write at all; writes to 0x0001 are ruled out in both
  // cases by the loop over the traffic.
  struct Case {
    const char   *Modules;
    std::string  Expected;
    bool         ClearsAny;
  };
  // Both cases begin with the same refusal. The reboot notice is expected only in the second,
  // where a module was really cleared.
  const Case Cases[] = {
    { "0x0001", kRefused + "\n", false },
    { "0x0001,0x1001",
      kRefused +
        "Clear partition(s) on PMem module 0x1001: Success\n"
        "\n"
        "\n"
        "Data dependencies may result in other commands being affected. A system reboot is required before all "
        "changes will take effect.\n",
      true },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Modules);
    CommandLine Line;
    Line.Args   = { "delete", "-f", "-pcd", "-dimm", C.Modules };
    Line.Adjust = [] (sim::Platform &P) {
      // A reference, so that the assignment changes the platform and not a copy. The old size is
      // read before the vector is replaced, so the new area fills the partition as the old one
      // did, unless that is smaller than the least size of a label area.
      std::vector<uint8_t> &Lsa = P.Modules.at (0).Pcd2;
      Lsa                       = e2e::AreaWithOneLabel (0xa12ba82ae2985c26ull, Lsa.size ());
    };
    const Outcome Out = e2e::Run (GetParam (), Line);
    // The code is 1 in both cases: the success on 0x1001 does not make up for the refusal.
    ExpectRun (Out, C.Expected, 1);
    // Checked request by request, since the total of PcdWrites cannot tell which module was
    // written when 0x1001 is cleared as well.
    for (const sim::TrafficEntry &E : Out.Traffic) {
      EXPECT_FALSE (E.DeviceHandle == 0x0001 && E.Opcode == 0x07 && E.SubOpcode == 0x01) << "0x0001 was written";
    }
    EXPECT_EQ (PcdWrites (Out.Traffic) > 0, C.ClearsAny);
  }
}

// Only the form is checked here, neither the text nor the exit code. The line with Foo takes the
// refusal path, whose error message must be wrapped in XML too.
TEST_P (PcdAndAcpiTest, XmlFormsAreWellFormed) {
  for (const std::vector<std::string> &Args : std::vector<std::vector<std::string> >{
         { "show", "-o", "nvmxml", "-pcd" },
         { "show", "-o", "nvmxml", "-system" },
         { "show", "-o", "nvmxml", "-pcd", "Foo" } })
  {
    SCOPED_TRACE (Args.back ());
    const Outcome Out = RunLine (Args, kOneModule);
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output));
  }
}

TEST_P (PcdAndAcpiTest, ShowPcdOfOnePartitionPrintsOnlyItsNodes) {
  // The module has never had a label storage area: only the node's key.
  ExpectRun (RunLine ({ "show", "-pcd", "lsa" }, kOneModule), "--DimmID:0x0001--\n--Pcd:LSA--\n\n", 0);
  // With no target both partitions are shown, and their order is fixed: the label area before the
  // configuration.
  const Outcome Both = RunLine ({ "show", "-pcd" }, kOneModule);
  EXPECT_EQ (Both.ExitCode, 0);
  const size_t Lsa    = Both.Output.find ("--Pcd:LSA--");
  const size_t Config = Both.Output.find ("--Pcd:Config--");
  // Both keys must be found before their order means anything: npos is the largest size_t, so a
  // missing Config key would pass the comparison.
  EXPECT_NE (Lsa, std::string::npos);
  EXPECT_NE (Config, std::string::npos);
  EXPECT_LT (Lsa, Config);
  // The command prints its data alone, with no closing success message.
  EXPECT_EQ (Both.Output.find ("executed successfully"), std::string::npos);
}

// One unknown name refuses the whole list: NFIT,XYZ prints no NFIT, and the message repeats the
// argument as it was typed.
TEST_P (PcdAndAcpiTest, SystemTableSelection) {
  ExpectRun (RunLine ({ "show", "-system", "NFIT,XYZ" }, kOneModule),
             "The provided system ACPI Table: NFIT,XYZ is not valid\n", 201);
  // A platform of PCAT revision 2 may have no PMTT.
  ExpectRun (RunLine ({ "show", "-system", "pmtt" }, std::string (kOneModule) + "pcat = 2\npmtt = none\n"),
             "PMTT table not found.\n", 0);

  // A heading stands for its table in this test; the contents are not compared.
  const std::string kNfit = "---NVDIMM Firmware Interface Table---\n";
  const std::string kPcat = "---Platform Configurations Attributes Table---\n";
  const std::string kPmtt = "---Platform Memory Topology Table---\n";
  struct Case {
    std::vector<std::string> Args;
    bool Nfit, Pcat, Pmtt;
  };
  // Names are matched without regard to case, and a table named twice is printed once.
  const Case Cases[] = {
    { { "show", "-system" }, true, true, true },
    { { "show", "-system", "NFIT,NFIT" }, true, false, false },
    // Two tables named: both, in the fixed order.
    { { "show", "-system", "pmtt,Nfit" }, true, false, true },
    { { "show", "-system", "PCAT" }, false, true, false },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Args.back ());
    const Outcome     Out  = RunLine (C.Args, kOneModule);
    const std::string Text = Out.Output;
    EXPECT_EQ (Out.ExitCode, 0);
    // The headings include their line end, so they need the same conversion as the output to be
    // found in it.
    const size_t Nfit = Text.find (AsPrinted (kNfit));
    const size_t Pcat = Text.find (AsPrinted (kPcat));
    const size_t Pmtt = Text.find (AsPrinted (kPmtt));
    // Comparing the two truth values checks absence as strictly as presence: for PCAT alone, the
    // other two searches must end in npos.
    EXPECT_EQ (Nfit != std::string::npos, C.Nfit);
    EXPECT_EQ (Pcat != std::string::npos, C.Pcat);
    EXPECT_EQ (Pmtt != std::string::npos, C.Pmtt);
    if (C.Nfit) {
      // A chosen NFIT opens the output. The search from the next character on would find the
      // second copy that NFIT,NFIT must not produce.
      EXPECT_EQ (Nfit, 0u);
      EXPECT_EQ (Text.find (AsPrinted (kNfit), Nfit + 1), std::string::npos);
    }
    // Positions are compared only for pairs expected together; that of a table left out is npos
    // and says nothing about order.
    if (C.Nfit && C.Pcat) {
      EXPECT_LT (Nfit, Pcat);
    }
    if (C.Pcat && C.Pmtt) {
      EXPECT_LT (Pcat, Pmtt);
    }
    if (C.Nfit && C.Pmtt) {
      EXPECT_LT (Nfit, Pmtt);
    }
  }
}

// A PMTT of revision 2 with one socket node, as a file would bring it.
std::vector<uint8_t> FilePmtt () {
  // 36 bytes of head, 4 for the count at offset 36 and 16 for the single socket node make 56.
  std::vector<uint8_t> Table = Head (56, "PMTT", 2, "FILEID", "FROMFILE", 7, "TEST", 9);
  Put32 (Table, 36, 1);
  // The socket: type 0, length 16, flags 1, no devices below it, socket 0.
  Table[40] = 0;
  // The node starts at 40, so its length is at 42 and its flags at 44. Writing the low byte is
  // enough for 16 and 1; all the rest of the node stays zero, which gives the device count 0 and
  // socket 0.
  Table[42] = 16;
  Table[44] = 1;
  // Set after all other bytes, since it covers them; a later change to the table would leave its
  // sum wrong.
  Table[9]  = ChecksumOf (Table, 9);
  return Table;
}

// The IDs and revisions chosen in FilePmtt must come out unchanged, which shows that the table is
// printed from the bytes given.
TEST_P (PcdAndAcpiTest, SystemPrintsATableLoadedFromAFile) {
  CommandLine Line;
  Line.Args     = { "show", "-system", "PMTT" };
  Line.Platform = kOneModule;
  Line.Adjust   = [] (sim::Platform &P) {
    // The two fields go together: Source selects the given bytes as the table's origin, and Bytes
    // supplies them.
    P.Tables[static_cast<int> (sim::TableKind::Pmtt)].Source = sim::TableSource::FromBytes;
    P.Tables[static_cast<int> (sim::TableKind::Pmtt)].Bytes  = FilePmtt ();
  };
  const Outcome Out = e2e::Run (GetParam (), Line);
  // The checksum comes from another call of FilePmtt, which depends on no state and so builds the
  // same bytes again.
  ExpectRun (Out,
             "---Platform Memory Topology Table---\n"
             "   Signature: PMTT\n"
             "   Length: 56 bytes\n"
             "   Revision: 0x2\n"
             "   Checksum: " + Hex (FilePmtt ()[9]) + "\n"
             "   OEMID: FILEID\n"
             "   OEMTableID: FROMFILE\n"
             "   OEMRevision: 0x7\n"
             "   CreatorID: TEST\n"
             "   CreatorRevision: 0x9\n"
             "   NumOfMemoryDevices: 1\n"
             "   ---TableType=Socket\n"
             "      Type: 0\n"
             "      Reserved1: 0\n"
             "      Length: 16\n"
             "      Flags: 1\n"
             "      Reserved2: 0\n"
             "      NumOfMemoryDevices: 0\n"
             "      SocketId: 0\n"
             "      Reserved3: 0\n",
             0);
}

// Asking for help replaces the command: delete is given no -f, yet it prints no question and ends
// with 0. The option lists differ on purpose of each command: only delete offers -force, and show
// -system has no payload size options.
TEST_P (PcdAndAcpiTest, HelpOfEachCommand) {
  ExpectRun (RunLine ({ "delete", "-pcd", "-h" }, kOneModule),
             "    Clear the namespace LSA partition on one or more PMem modules.\n"
             "    delete  [OPTIONS][ -dimm[DimmIDs]]  -pcd[Config] \n"
             "\n"
             "[OPTIONS]\n"
             "   [-help|-h] : Display Help for the command\n"
             "   [-verbose|-v] : Change the Debug Level Message Display\n"
             "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
             "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
             "   [-lpmb] : Used to specify large transport payload size\n"
             "   [-spmb] : Used to specify small transport payload size\n"
             "   [-force|-f] : Suppresses the confirmation from the User to use this operation\n"
             "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
             "\n"
             "\n",
             0);
  ExpectRun (RunLine ({ "show", "-pcd", "-h" }, kOneModule),
             "    Show platform configuration data (PCD) stored on one or more PMem modules.\n"
             "    show  [OPTIONS][ -dimm[DimmIDs]]  -pcd[Config|LSA] \n"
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
             0);
  ExpectRun (RunLine ({ "show", "-system", "-h" }, kOneModule),
             "    Show the ACPI tables related to the PMem modules in the system.\n"
             "    show  [OPTIONS] -system[NFIT|PCAT|PMTT] \n"
             "\n"
             "[OPTIONS]\n"
             "   [-help|-h] : Display Help for the command\n"
             "   [-verbose|-v] : Change the Debug Level Message Display\n"
             "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
             "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
             "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
             "\n"
             "\n",
             0);
}

// Without this the TEST_P bodies above would never run; each gets one test per runner, named after
// it.
INSTANTIATE_TEST_SUITE_P (Runners, PcdAndAcpiTest, e2e::BothRunners (),
                          e2e::RunnerParamName);

}  // namespace
