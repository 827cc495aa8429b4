// The state directory: created on first use, read once per process,
// written atomically and only after a change, damage reported clearly; and
// the control program working on it.
#include "BootTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace simtest;

// Gives the tests raw access to the state file, past the library's own reading and writing. The
// library keeps the platform in memory once it has read it, so a test that changes the file must
// call sim::Forget() before the next use; otherwise the old platform goes on being served.
class PersistenceTest : public SimTest {
 protected:
  std::string StateFile() const { return (std::filesystem::path(Directory) / "platform.state").string(); }

  std::vector<uint8_t> ReadState() const {
    std::ifstream In(StateFile(), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }

  void WriteState(const std::vector<uint8_t> &Bytes) const {
    std::ofstream Out(StateFile(), std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char *>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  }
};

TEST_F(PersistenceTest, DefaultPlatformIsSavedOnFirstUse) {
  EXPECT_FALSE(std::filesystem::exists(StateFile()));
  EXPECT_GT(sim::GetSystemFirmwareTable(0x41435049, 0x5449464E, nullptr, 0), 0u);
  ASSERT_TRUE(std::filesystem::exists(StateFile()));
  const sim::Platform Saved = sim::DecodeState(ReadState());
  EXPECT_EQ(Saved.Modules.size(), 12u);
  EXPECT_EQ(Saved.Ddr.size(), 12u);
  EXPECT_EQ(sim::StateDirectory(), Directory);
}

TEST_F(PersistenceTest, EverythingSurvivesEncodingAndDecoding) {
  sim::Platform P = sim::DefaultPlatform();
  sim::FirstBoot(P);
  sim::PmemModule &M = P.Modules[3];
  M.Pcd1[0] = 1;
  // Trailing zeros are not stored, so one byte at offset 70000 makes at least 70001 bytes of this
  // partition part of the state. With the 4096 nonzero bytes of Pcd2 that leaves about 28 KiB of
  // the 100 KiB limit at the end for everything else.
  M.Pcd1[70000] = 0xAB;
  M.Pcd2.assign(4096, 0x11);
  M.Poisons = {1, 2, 3};
  M.PartNumber = "ABC";
  sim::ErrorLogEntry E;
  E.Bytes[5] = 9;
  M.ErrorLogs[2].Entries.push_back(E);
  M.ErrorLogs[2].NextSequence = 2;
  M.LongOp = {true, 5, 4, 0, 3, 7};
  M.AccessPolicy.push_back({0x0A, 0x01, 2});
  P.Faults.push_back({0x0011, 8, -1, sim::FaultKind::Busy, 0, 4});
  P.Tables[1] = {sim::TableSource::FromBytes, {1, 2, 3}};
  P.Topo.DriverVersion = "9.8.7.6";
  P.TrafficLog = true;
  const std::vector<uint8_t> Bytes = sim::EncodeState(P);
  const sim::Platform Back = sim::DecodeState(Bytes);
  // Comparing bytes needs no equality operator on Platform, but a field that EncodeState left out
  // would be missing on both sides and pass. The field checks that follow compare with the values
  // set above.
  EXPECT_EQ(sim::EncodeState(Back), Bytes);
  EXPECT_EQ(Back.Modules[3].Pcd1[70000], 0xAB);
  EXPECT_EQ(Back.Modules[3].Pcd2.size(), 4096u);
  EXPECT_EQ(Back.Faults.at(0).Remaining, 4);
  EXPECT_TRUE(Back.Booted);
  EXPECT_EQ(Back.Sets, P.Sets);
  // Partitions are stored without their trailing zeros.
  EXPECT_LT(Bytes.size(), 100u * 1024u);
}

TEST_F(PersistenceTest, ReadingDoesNotWriteTheState) {
  sim::CurrentPlatform();
  const auto Before = ReadState();
  for (uint8_t Op : {0x01, 0x02, 0x04, 0x06, 0x08}) {
    Send(Handle(), Op, 0x00);
    Send(Handle(), Op, 0x01, Payload({1, 3}));
  }
  sim::Flush();
  EXPECT_EQ(ReadState(), Before);
  // The counterpart: a command that does change the platform has to show up in the file. Without
  // it the test would also pass if Flush() never wrote at all.
  Send(Handle(), 0x05, 0x07, {1});
  sim::Flush();
  EXPECT_NE(ReadState(), Before);
}

TEST_F(PersistenceTest, DamagedStateIsReportedAndServesNothing) {
  sim::CurrentPlatform();
  const std::vector<uint8_t> Good = ReadState();
  // Encoded by the library itself, so length and checksum are right and the repeated id is all
  // there is to refuse. The set with a missing module further down works the same way.
  sim::Platform Inconsistent = sim::DefaultPlatform();
  Inconsistent.Modules[1].PhysicalId = Inconsistent.Modules[0].PhysicalId;
  struct Case {
    const char *Name;
    std::vector<uint8_t> Bytes;
    const char *Reason;
  };
  std::vector<Case> Cases;
  Cases.push_back({"short", std::vector<uint8_t>(Good.begin(), Good.begin() + 20), "not a simulated-platform"});
  Cases.push_back({"truncated", std::vector<uint8_t>(Good.begin(), Good.end() - 10), "announces"});
  std::vector<uint8_t> Flipped = Good;
  Flipped[Flipped.size() / 2] ^= 0x40;
  Cases.push_back({"flipped", Flipped, "checksum"});
  std::vector<uint8_t> Version = Good;
  // The checksum is not recomputed, so the version message can come up only if the version is
  // judged before or apart from the checksum.
  Version[8] = 9;
  Cases.push_back({"version", Version, "format version 9"});
  Cases.push_back({"inconsistent", sim::EncodeState(Inconsistent), "repeated physical id"});
  sim::Platform Unmapped = sim::DefaultPlatform();
  sim::FirstBoot(Unmapped);
  Unmapped.Sets[1].Members[2].PhysicalId = 0x0999;
  Cases.push_back({"set of a missing module", sim::EncodeState(Unmapped), "which no module has"});
  sim::ReportStateErrors(false);
  for (const Case &C : Cases) {
    WriteState(C.Bytes);
    // Has to follow the write: the platform still in memory would hide the damaged file.
    sim::Forget();
    try {
      sim::CurrentPlatform();
      ADD_FAILURE() << C.Name << " accepted";
    } catch (const sim::Error &E) {
      const std::string What = E.what();
      EXPECT_NE(What.find("is damaged"), std::string::npos) << What;
      EXPECT_NE(What.find(C.Reason), std::string::npos) << What;
      EXPECT_NE(What.find("dimcfg-sim create"), std::string::npos) << What;
    }
    // Host-side calls do not throw on damaged state. Sending fails, the table query gives size 0
    // and the driver version reads 0.0.0.0.
    EXPECT_FALSE(Send(0x0001, 0x01, 0x00).Ok) << C.Name;
    EXPECT_EQ(sim::GetSystemFirmwareTable(0x41435049, 0x5449464E, nullptr, 0), 0u) << C.Name;
    EXPECT_STREQ(sim::DriverVersion(), "0.0.0.0");
  }
  // A new platform replaces the damaged state.
  sim::ReplacePlatform(sim::DefaultPlatform());
  sim::Flush();
  sim::Forget();
  EXPECT_EQ(sim::CurrentPlatform().Modules.size(), 12u);
  sim::ReportStateErrors(true);
}

#ifndef _WIN32

void Wait(pid_t Child) {
  int Status = 0;
  ASSERT_EQ(waitpid(Child, &Status, 0), Child);
  ASSERT_TRUE(WIFEXITED(Status));
  ASSERT_EQ(WEXITSTATUS(Status), 0);
}

TEST_F(PersistenceTest, ChangesOfOneProcessReachTheNext) {
  sim::CurrentPlatform();
  // The child inherits the parent's platform in memory and has to forget it to count as a fresh
  // process. It leaves through std::exit, which runs the exit handlers; _exit would skip them and
  // the changes would not be written.
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) {
    // Another process: a fresh start on the same directory.
    sim::Forget();
    std::vector<uint8_t> Write = Payload({1, 1});
    Put32(Write.data() + 2, 0x1000);   // past the configuration tables
    // Data starts at byte 64 of the payload: values 1 to 64 land at 0x1000 to 0x103F, which is why
    // the parent looks for 1 and 64 at those two ends.
    for (int I = 0; I < 64; ++I) {
      Write[64 + I] = static_cast<uint8_t>(I + 1);
    }
    bool Ok = Send(Handle(), 0x07, 0x01, Write).General == 0;
    std::vector<uint8_t> Temperature = Payload({1});
    Put16(Temperature.data() + 1, 0x0500);
    Ok = Ok && Send(Handle(), 0x0A, 0x02, Temperature).General == 0;
    // No flush: the state is written when the process ends.
    std::exit(Ok ? 0 : 1);
  }
  Wait(Child);
  EXPECT_EQ(Module().Pcd1[0x1000], 0);  // this process read its state once, before
  sim::Forget();
  EXPECT_EQ(Module().Pcd1[0x1000], 1);
  EXPECT_EQ(Module().Pcd1[0x103F], 64);
  EXPECT_TRUE(Module().InjectedTemperatureOn);
  EXPECT_EQ(Get16(Send(Handle(), 0x08, 0x00).Data.data() + 12), 0x0500);
}

// Each child writes its own full platform, so the last writer wins and changes are not merged.
// What is required is that a reader finds a whole state at whatever moment it looks.
TEST_F(PersistenceTest, ConcurrentWritersNeverLeaveAPartialFile) {
  sim::CurrentPlatform();
  std::vector<pid_t> Children;
  for (int C = 0; C < 4; ++C) {
    const pid_t Child = fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      sim::Forget();
      for (int I = 0; I < 25; ++I) {
        sim::Platform &P = sim::CurrentPlatform();
        P.Modules[static_cast<size_t>(C)].PowerCycles = static_cast<uint64_t>(I);
        // The fill runs from 1 to 25 and is never 0, so nothing is trimmed and the file stays
        // above 128 KiB, large enough for a torn write to be noticed.
        P.Modules[static_cast<size_t>(C)].Pcd1.assign(128 * 1024, static_cast<uint8_t>(I + 1));
        // The platform was changed through a reference, which the library cannot see; without this
        // call Flush() would find nothing to write.
        sim::PlatformChanged();
        sim::Flush();
      }
      // Skips the exit handlers and the test framework's cleanup inherited from the parent; the
      // last Flush() has already written the state.
      _exit(0);
    }
    Children.push_back(Child);
  }
  int Reads = 0;
  for (int I = 0; I < 200; ++I) {
    const std::vector<uint8_t> Bytes = ReadState();
    EXPECT_NO_THROW(sim::DecodeState(Bytes)) << "read " << I;
    ++Reads;
  }
  for (pid_t Child : Children) {
    Wait(Child);
  }
  EXPECT_NO_THROW(sim::DecodeState(ReadState()));
  EXPECT_EQ(Reads, 200);
  // No temporary file is left behind.
  for (const auto &Entry : std::filesystem::directory_iterator(Directory)) {
    EXPECT_EQ(Entry.path().filename().string().find(".tmp."), std::string::npos);
  }
}

// The control program, beside this test program in the build tree.
class ControlProgramTest : public PersistenceTest {
 protected:
  // The program is looked up from the test's own path: build/tests/NAME leads to
  // build/sim/dimcfg-sim. GTEST_SKIP in SetUp keeps the test body from running when it has not
  // been built.
  void SetUp() override {
    PersistenceTest::SetUp();
    const std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe");
    Program = (Self.parent_path().parent_path() / "sim" / "dimcfg-sim").string();
    if (!std::filesystem::exists(Program)) {
      GTEST_SKIP() << "no control program at " << Program;
    }
  }

  // Both output streams go to out.txt, which each run overwrites. The quotes here cover the
  // program, the directory and the log; paths inside Arguments must bring their own. The result is
  // the program's exit code, or -1 if the shell did not end normally.
  int Run(const std::string &Arguments, std::string *Output = nullptr) {
    const std::string Log = (std::filesystem::path(Directory) / "out.txt").string();
    const std::string Command = "'" + Program + "' --dir '" + Directory + "' " + Arguments + " >'" + Log + "' 2>&1";
    const int Status = std::system(Command.c_str());
    if (Output != nullptr) {
      std::ifstream In(Log);
      *Output = std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  }

  std::string Program;
};

TEST_F(ControlProgramTest, CreateFromADescriptionAndSetFaults) {
  const std::string Description = (std::filesystem::path(Directory) / "small.txt").string();
  std::ofstream(Description) << "sockets = 1\ncontrollers = 1\npmem.fis = 1.5\n";
  std::string Out;
  ASSERT_EQ(Run("create '" + Description + "'", &Out), 0) << Out;
  EXPECT_NE(Out.find("3 persistent module(s)"), std::string::npos) << Out;
  ASSERT_EQ(Run("fault set 0x0001 0x08:0x00 status 7 --count 2", &Out), 0) << Out;
  ASSERT_EQ(Run("fault set all any busy 1", &Out), 0) << Out;
  ASSERT_EQ(Run("interface 0x0011 ddrt down", &Out), 0) << Out;
  sim::Forget();
  const sim::Platform &P = sim::CurrentPlatform();
  ASSERT_EQ(P.Modules.size(), 3u);
  EXPECT_EQ(P.Modules[0].FisMinor, 5);
  // A fault for all modules is kept as one entry, not one per module: two commands give two
  // faults.
  ASSERT_EQ(P.Faults.size(), 2u);
  EXPECT_EQ(P.Faults[0].Opcode, 0x08);
  EXPECT_EQ(P.Faults[0].Status, 7);
  EXPECT_EQ(P.Faults[0].Remaining, 2);
  EXPECT_EQ(P.Faults[1].Kind, sim::FaultKind::Busy);
  EXPECT_TRUE(P.Modules[1].DdrtDown);
  ASSERT_EQ(Run("show", &Out), 0);
  EXPECT_NE(Out.find("busy"), std::string::npos) << Out;
  EXPECT_NE(Out.find("DDRT down"), std::string::npos) << Out;
  ASSERT_EQ(Run("fault clear", &Out), 0);
  EXPECT_NE(Out.find("Removed 2 fault(s)"), std::string::npos) << Out;
}

TEST_F(ControlProgramTest, TablesTrafficAndReboot) {
  const std::string Table = (std::filesystem::path(Directory) / "nfit.bin").string();
  std::string Out;
  ASSERT_EQ(Run("table dump NFIT '" + Table + "'", &Out), 0) << Out;
  // The NFIT is loaded in place of the PCAT so that the signature read back below can come from
  // the loaded file alone.
  ASSERT_EQ(Run("table load PCAT '" + Table + "'", &Out), 0) << Out;
  ASSERT_EQ(Run("table absent PMTT", &Out), 0) << Out;
  ASSERT_EQ(Run("traffic on", &Out), 0) << Out;
  sim::Forget();
  std::vector<uint8_t> Pcat(sim::GetSystemFirmwareTable(0x41435049, 0x54414350, nullptr, 0));
  ASSERT_FALSE(Pcat.empty());
  sim::GetSystemFirmwareTable(0x41435049, 0x54414350, Pcat.data(), static_cast<uint32_t>(Pcat.size()));
  EXPECT_EQ(std::string(Pcat.begin(), Pcat.begin() + 4), "NFIT");
  EXPECT_EQ(sim::GetSystemFirmwareTable(0x41435049, 0x54544D50, nullptr, 0), 0u);
  // Sent by this process and listed by another one without a Flush() between, so the traffic
  // record has to reach the directory by itself.
  Send(Handle(), 0x01, 0x00);
  ASSERT_EQ(Run("traffic show", &Out), 0);
  EXPECT_NE(Out.find("0x01:0x00"), std::string::npos) << Out;
  ASSERT_EQ(Run("reboot", &Out), 0);
  EXPECT_NE(Out.find("Rebooted the platform"), std::string::npos) << Out;
  ASSERT_EQ(Run("table reset all", &Out), 0) << Out;
}

TEST_F(ControlProgramTest, RebootAppliesWhatAnotherProcessWrote) {
  const std::string Description = (std::filesystem::path(Directory) / "two.txt").string();
  std::ofstream(Description) << "sockets = 1\ncontrollers = 1\nchannels = 2\n";
  std::string Out;
  ASSERT_EQ(Run("create '" + Description + "'", &Out), 0) << Out;
  sim::Forget();
  InputSpec Wanted;
  Wanted.Sequence = 3;
  Wanted.Sets = {{2, {0, 1}, 64 * sim::GiB, 0}};
  for (size_t I = 0; I < 2; ++I) {
    ASSERT_TRUE(SendInput(Handle(I), MakeInput(sim::CurrentPlatform(), Wanted, 0x12)));
  }
  sim::Flush();
  ASSERT_EQ(Run("reboot", &Out), 0) << Out;
  EXPECT_NE(Out.find("0x0001: configuration input 3 applied"), std::string::npos) << Out;
  EXPECT_NE(Out.find("0x0011: configuration input 3 applied"), std::string::npos) << Out;
  sim::Forget();
  ASSERT_EQ(sim::CurrentPlatform().Sets.size(), 1u);
  EXPECT_EQ(sim::CurrentPlatform().Sets[0].Index, 2);
  EXPECT_EQ(sim::CurrentPlatform().Sets[0].PerModule, 64 * sim::GiB);
  ASSERT_EQ(Run("show", &Out), 0);
  EXPECT_NE(Out.find("index 2  2 way(s) x 65536 MiB"), std::string::npos) << Out;
}

TEST_F(ControlProgramTest, BadUsageAndDamagedState) {
  std::string Out;
  EXPECT_EQ(Run("fault set 0x0001 0x08:0x00 sometimes", &Out), 2);
  EXPECT_NE(Out.find("not a fault kind"), std::string::npos) << Out;
  EXPECT_EQ(Run("fault set 0x0999 any busy 1", &Out), 1);
  EXPECT_NE(Out.find("no module with device handle"), std::string::npos) << Out;
  EXPECT_EQ(Run("create /nonexistent/description", &Out), 1);
  sim::CurrentPlatform();
  WriteState({1, 2, 3});
  EXPECT_EQ(Run("show", &Out), 1);
  EXPECT_NE(Out.find("is damaged"), std::string::npos) << Out;
  // Creating a platform must work without reading the old state, or damage could not be repaired
  // with this program.
  EXPECT_EQ(Run("create", &Out), 0) << Out;
  EXPECT_EQ(Run("show", &Out), 0) << Out;
}

#endif  // _WIN32

}  // namespace
