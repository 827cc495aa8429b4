// The writing commands failed by a module's firmware, then read back:
// goals after a create, delete or load that met a fault, staged firmware
// after failed transfers, the files that dump -system -config and
// dump -support write while modules fail, and a session that recorded a
// fault. A failure must leave each module either done or as it was, as the
// command's status says, and each file whole or absent.
//
// Expected texts follow the default platform: two sockets of six 128 GiB
// modules (handles 0x0001 ... 0x1121) running firmware 02.02.00.1553;
// MemoryMode=50 gives every module 64 GiB volatile and 64 GiB App Direct.

#include "E2eHarness.h"
#include "FaultWriteSupport.h"
#include "GoldenLines.h"
#include "SessionLock.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::Outcome;
using e2e::Runner;
using namespace faultwrite;

// Lines that run the simulator's control program between two command lines.
CommandLine Simulator (std::vector<std::string> Args) {
  CommandLine Line;
  Line.SimulatorArgs = std::move (Args);
  return Line;
}

CommandLine Dimcfg (std::vector<std::string> Args, std::string Input = "") {
  CommandLine Line;
  Line.Args  = std::move (Args);
  Line.Input = std::move (Input);
  return Line;
}

const std::string              kGoalHeader = " SocketID | DimmID | MemorySize | AppDirect1Size | AppDirect2Size \n"
                                             "==================================================================\n";
const std::string              kReboot     = "A reboot is required to process new memory allocation goals.\n";
const std::string              kNoGoals    = "There are no goal configs defined in the system.\n"
                                             "Please use 'show -region' to display currently valid persistent memory regions.\n";
const std::vector<std::string> kSocket0    = { "0x0001", "0x0011", "0x0021", "0x0101", "0x0111", "0x0121" };
const std::vector<std::string> kSocket1    = { "0x1001", "0x1011", "0x1021", "0x1101", "0x1111", "0x1121" };

// What show -goal prints for MemoryMode=50 goals on these modules.
std::string Goals (const std::vector<std::string> &Ids) {
  if (Ids.empty ()) {
    return kNoGoals;
  }
  std::string Text = kGoalHeader;
  for (const std::string &Id : Ids) {
    Text += std::string (" 0x000") + (Id[2] == '1' ? "1" : "0") + "   | " + Id +
            " | 64.000 GiB | 64.000 GiB     | 0.000 GiB\n";
  }
  return Text + kReboot;
}

std::string DeleteLines (const std::vector<std::string> &Ids, const std::string &Result) {
  std::vector<std::pair<std::string, std::string>> Modules;
  for (const std::string &Id : Ids) {
    Modules.emplace_back (Id, Result);
  }
  return Lines ("Delete memory allocation goal from PMem module ", Modules);
}

struct GoalCase {
  const char              *Name;
  std::vector<std::string> FaultArgs;  // dimcfg-sim fault set ...
  std::vector<std::string> Args;       // the line that meets the fault
  std::string              Expected;
  int                      Code;
  std::vector<std::string> GoalsAfter;  // the modules with a goal once the fault is gone
  bool                     Writes;      // whether the failing line may send configuration data
};

void PrintTo (const GoalCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// A goal of every module, then a line that meets the fault, then the goals
// read back without it.
std::vector<GoalCase> GoalCases () {
  const std::vector<std::string> Delete = { "delete", "-goal" };
  return {
    // The modules written before the failing one are put back: no goal at all.
    { "CreateWriteNoResponseRollsBack",
      { "0x0011", "0x07:0x01", "noresponse" },
      { "create", "-f", "-goal", "MemoryMode=50" },
      Lines ("Create region configuration goal on PMem module ", { { "0x0011", kConfigNotSent } }),
      1,
      {},
      true },
    // The module that refused keeps its goal; the others lose theirs.
    { "DeleteWriteRefused",
      { "0x0011", "0x07:0x01", "status", "3" },
      Delete,
      DeleteLines ({ "0x0011" }, kConfigNotSent),
      1,
      { "0x0011" },
      true },
    { "DeleteReadBusy",
      { "0x0001", "0x06:0x01", "busy", "1000" },
      Delete,
      "Delete memory allocation goal failed: " + kBusy270 + "\n",
      1,
      Join (kSocket0, kSocket1),
      false },
    // A module whose goal cannot be read blocks its socket: its set is not cut.
    { "DeleteReadNoResponse",
      { "0x0001", "0x06:0x01", "noresponse" },
      Delete,
      DeleteLines ({ "0x0001" }, "Error 260 - Get Platform Config Data failed"),
      1,
      Join (kSocket0, kSocket1),
      false },
    { "DeleteOtherSocketReadNoResponse",
      { "0x0001", "0x06:0x01", "noresponse" },
      { "delete", "-goal", "-socket", "1" },
      DeleteLines (kSocket1, "Success"),
      0,
      kSocket0,
      true },
  };
}

class FaultGoalTest : public ::testing::TestWithParam<std::tuple<GoalCase, Runner>> {};

TEST_P (FaultGoalTest, GoalsReadBackAsReported) {
  const GoalCase          &Case    = std::get<0> (GetParam ());
  const Runner             Which   = std::get<1> (GetParam ());
  const bool               Creates = Case.Args.front () == "create";
  std::vector<CommandLine> Steps;
  if (!Creates) {
    Steps.push_back (Dimcfg ({ "create", "-f", "-goal", "MemoryMode=50" }));
  }
  Steps.push_back (Simulator (Join ({ "fault", "set" }, Case.FaultArgs)));
  Steps.push_back (Dimcfg (Case.Args));
  Steps.push_back (Simulator ({ "fault", "clear" }));
  Steps.push_back (Dimcfg ({ "show", "-goal" }));

  const std::vector<Outcome> Outs = e2e::RunSequence (Which, Steps);
  ASSERT_EQ (Outs.size (), Steps.size ());
  if (!Creates) {
    ASSERT_EQ (Outs.front ().ExitCode, 0) << Outs.front ().Output;
  }
  const Outcome &Failing = Outs[Outs.size () - 3];
  EXPECT_EQ (Failing.Output, AsPrinted (Case.Expected)) << Failing.Errors;
  EXPECT_EQ (Failing.ExitCode, ExitStatus (Which, Case.Code));
  if (!Case.Writes) {
    for (const std::string &Id : Join (kSocket0, kSocket1)) {
      EXPECT_EQ (CountSent (Failing, { static_cast<uint16_t> (std::stoul (Id, nullptr, 16)), 0x07, 0x01, 0 }), 0u)
        << Id;
    }
  }
  EXPECT_EQ (Outs.back ().Output, AsPrinted (Goals (Case.GoalsAfter)));
}

INSTANTIATE_TEST_SUITE_P (Faults, FaultGoalTest,
                          ::testing::Combine (::testing::ValuesIn (GoalCases ()), e2e::BothRunners ()),
                          e2e::CaseRunnerName<FaultGoalTest::ParamType>);

class FaultWriteRunnerTest : public ::testing::TestWithParam<Runner> {};

// The goal of a file is made per socket: a failure on the second socket
// leaves the first socket's goals in place, and says which socket failed.
TEST_P (FaultWriteRunnerTest, LoadGoalKeepsTheSocketsWrittenBeforeAFailure) {
  CaseFiles   Files;
  CommandLine Load = Dimcfg ({ "load", "-f", "-source", Files.Path ("goal.txt"), "-goal" });
  Load.Faults      = { NoResponseFault (0x1001, 0x07, 0x01) };
  const std::vector<Outcome> Outs =
    e2e::RunSequence (GetParam (), { Load, Simulator ({ "fault", "clear" }), Dimcfg ({ "show", "-goal" }) });
  ASSERT_EQ (Outs.size (), 3u);
  EXPECT_EQ (Outs[0].Output,
             AsPrinted ("Load Goal Socket 0x0000: Success\nLoad Goal Socket 0x0001: " + kConfigNotSent + "\n\n"));
  EXPECT_EQ (Outs[0].ExitCode, ExitStatus (GetParam (), 1));
  EXPECT_EQ (Outs[2].Output, AsPrinted (Goals (kSocket0)));
}

// A transfer that fails leaves no image staged on that module.
TEST_P (FaultWriteRunnerTest, FailedTransfersStageNothing) {
  CaseFiles Files;
  for (const std::vector<std::string> &Fault :
       std::vector<std::vector<std::string>>{ { "0x0001", "0x09:0x00", "noresponse" },
                                              { "0x0001", "0x09:0x00", "busy", "10" },
                                              { "0x0001", "0xFD:0x01", "status", "3" } }) {
    const std::vector<Outcome> Outs = e2e::RunSequence (
      GetParam (), { Simulator (Join ({ "fault", "set" }, Fault)),
                     Dimcfg ({ "load", "-lpmb", "-source", Files.Path ("image.bin"), "-dimm", "0x0001,0x0011" }),
                     Simulator ({ "fault", "clear" }), Dimcfg ({ "show", "-dimm", "0x0001,0x0011", "-firmware" }) });
    ASSERT_EQ (Outs.size (), 4u);
    EXPECT_EQ (Outs[1].ExitCode, ExitStatus (GetParam (), 1)) << Fault[1] << "\n" << Outs[1].Output;
    EXPECT_EQ (Outs[3].Output, AsPrinted (" DimmID | ActiveFWVersion | StagedFWVersion \n"
                                          "============================================\n"
                                          " 0x0001 | 02.02.00.1553   | N/A\n"
                                          " 0x0011 | 02.02.00.1553   | 02.02.00.1600\n"))
      << Fault[1];
  }
}

std::string ReadWhole (const std::string &Path) {
  std::ifstream In (Path, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (In), std::istreambuf_iterator<char> ());
}

// The goal dump is the whole file or none: a directory that does not exist
// gives the file error and no file; an older, longer file is replaced whole.
TEST_P (FaultWriteRunnerTest, DumpConfigFileIsWholeOrAbsent) {
  testsupport::TemporaryDirectory Directory ("dimcfg-dump-");
  const std::string               Missing = Directory.Path ("missing/config.txt");
  const std::string               Older   = Directory.Path ("config.txt");
  std::ofstream (Older, std::ios::binary) << std::string (4000, 'Q') << "\n";

  const Outcome NoDirectory =
    e2e::Run (GetParam (), Dimcfg ({ "dump", "-destination", Missing, "-system", "-config" }));
  EXPECT_EQ (NoDirectory.Output, AsPrinted ("Dump configuration goal failed: Error 132 - File operation failed.\n"));
  EXPECT_EQ (NoDirectory.ExitCode, ExitStatus (GetParam (), 1));
  EXPECT_FALSE (fs::exists (Missing));

  const Outcome Replaced = e2e::Run (GetParam (), Dimcfg ({ "dump", "-destination", Older, "-system", "-config" }));
  EXPECT_EQ (Replaced.Output, AsPrinted ("Successfully dumped system configuration to file: " + Older + "\n"));
  const std::string Text = ReadWhole (Older);
  EXPECT_EQ (Text.find ('Q'), std::string::npos);
  EXPECT_EQ (Text.rfind ("#SocketID,DimmHandle,Capacity,MemorySize,AppDirect1Size,AppDirect1Format,", 0), 0u);
  // The header and one line per module, nothing behind them.
  EXPECT_EQ (std::count (Text.begin (), Text.end (), '\n'), 13);
  EXPECT_EQ (Text.back (), '\n');
}

// Modules that fail their commands leave their own messages in the support
// file; the file is still whole, with every section, and the command succeeds.
TEST_P (FaultWriteRunnerTest, SupportFileIsWholeWhenModulesFail) {
  testsupport::TemporaryDirectory Directory ("dimcfg-support-");
  CommandLine                     Line = Dimcfg ({ "dump", "-destination", Directory.Path ("snap"), "-support" });
  sim::Fault                      EveryDebugLog = BusyFault (0, 0x08, 0x02);
  EveryDebugLog.DeviceHandle                    = sim::kAnyModule;
  Line.Faults                                   = { NoResponseFault (0x0001, 0x08, 0x00), EveryDebugLog };

  const Outcome     Out  = e2e::Run (GetParam (), Line);
  const std::string File = Directory.Path ("snap_platform_support_info.txt");
  EXPECT_EQ (Out.Output, AsPrinted ("Dump support data successfully written to " + File + ".\n"));
  EXPECT_EQ (Out.ExitCode, 0);
  const std::string Text     = e2e::InLineFeeds (ReadWhole (File));
  size_t            Commands = 0;
  for (size_t At = Text.find ("/*\n* "); At != std::string::npos; At = Text.find ("/*\n* ", At + 1)) {
    Commands++;
  }
  // Seven system lines (the last one empty), and six lines for each of the twelve modules.
  EXPECT_EQ (Commands, 7u + 12u * 6u);
  EXPECT_NE (Text.find ("* dump -destination " + Directory.Path ("snap") + " -debug -dimm 0x1121\n*/\n"),
             std::string::npos);
}

// A fault met while recording is part of the session: the file that dump
// writes holds it whole, and a playback without the platform meets it again.
TEST_P (FaultWriteRunnerTest, RecordedFaultPlaysBack) {
  testsupport::TemporaryDirectory Directory ("dimcfg-session-");
  const std::string               Image     = Directory.Path ("faulty.pbr");
  const std::string               Security  = Lines (kSensorPrefix, { { "0x0001", kSecurity37 } });
  const std::string               Recording = "Warning - Executing in recording mode!\n\n";
  std::vector<CommandLine>        Steps;
  Steps.push_back (Dimcfg ({ "start", "-session", "-mode", "record" }));
  Steps.back ().BeforeRun = [] (const std::string &) {
    std::error_code Ignored;
    fs::remove_all ("/tmp/pbr", Ignored);
  };
  Steps.push_back (Simulator ({ "fault", "set", "0x0001", "0x05:0x01", "status", "7" }));
  Steps.push_back (Dimcfg (Join (kSetSensor, { "-dimm", "0x0001", "AlarmThreshold=70" })));
  Steps.push_back (Dimcfg ({ "dump", "-destination", Image, "-session" }));
  Steps.push_back (Dimcfg ({ "stop", "-f", "-session" }));
  Steps.push_back (Dimcfg ({ "load", "-source", Image, "-session" }));
  // The platform is gone: every answer comes from the session.
  Steps.back ().BeforeRun = [] (const std::string &SimDirectory) {
    std::error_code Ignored;
    fs::remove_all (SimDirectory, Ignored);
  };
  Steps.push_back (Dimcfg ({ "start", "-session", "-mode", "playback_manual" }));
  Steps.push_back (Dimcfg (Join (kSetSensor, { "-dimm", "0x0001", "AlarmThreshold=70" })));
  Steps.push_back (Dimcfg ({ "stop", "-f", "-session" }));

  const std::vector<Outcome> Outs = e2e::RunSequence (GetParam (), Steps);
  {
    e2e::SessionLock Lock;
    std::error_code  Ignored;
    fs::remove_all ("/tmp/pbr", Ignored);
  }
  ASSERT_EQ (Outs.size (), Steps.size ());
  EXPECT_EQ (Outs[2].Output, AsPrinted (Recording + Security));
  EXPECT_EQ (Outs[2].ExitCode, ExitStatus (GetParam (), 1));
  const uintmax_t Size = fs::exists (Image) ? fs::file_size (Image) : 0;
  EXPECT_EQ (Outs[3].Output,
             AsPrinted (Recording + "Successfully dumped " + std::to_string (Size) + " bytes to file.\n"));
  EXPECT_EQ (Outs[5].Output,
             AsPrinted ("Successfully loaded " + std::to_string (Size) + " bytes to session buffer.\n"));
  // The faulty line is the first tag: the session commands are not tagged.
  const std::string Playback = "Warning - Executing in playback mode!\n\n";
  EXPECT_EQ (Outs[7].Output, AsPrinted (Playback + Security));
  EXPECT_EQ (Outs[7].ExitCode, ExitStatus (GetParam (), 1));
  EXPECT_TRUE (Outs[7].Traffic.empty ());
}

INSTANTIATE_TEST_SUITE_P (Runners, FaultWriteRunnerTest, e2e::BothRunners (), e2e::RunnerParamName);

}  // namespace
