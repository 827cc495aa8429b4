// A session recorded against the simulated platform and played back by a new
// process, which sends nothing to the modules. Each stage of the recording
// runs from driver entry (PbrInit) to unload (PbrUninit), as every command
// line of the program does; the playback is a process of its own (this test
// program again, running the child test below).

#ifndef _WIN32

#include "PbrTestSupport.h"

#include <shim/AcpiTables.h>
#include <shim/BootServices.h>
#include <shim/PassThru.h>
#include <sim/Sim.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using pbrtest::Bytes;

// The file that tells the child what to send and what it must get back.
constexpr const char *kTranscriptVariable = "DIMCFG_PBR_TEST_TRANSCRIPT";

struct Module {
  UINT32 DeviceHandle;
};

// Firmware-table queries of the child, which must make none.
int gTableQueries = 0;

UINT32 CountedTableQuery (UINT32 Provider, UINT32 TableId, VOID *pBuffer, UINT32 BufferSize) {
  gTableQueries++;
  return OsGetSystemFirmwareTable (Provider, TableId, pBuffer, BufferSize);
}

void Append (Bytes &Out, const void *pData, size_t Size) {
  const uint8_t *pBytes = static_cast<const uint8_t *>(pData);
  Out.insert (Out.end (), pBytes, pBytes + Size);
}

// One command through the pass-through; what came back joins the transcript.
void Send (Bytes &Transcript, UINT32 Handle, UINT8 Opcode, UINT8 SubOpcode, const Bytes &Input,
           UINT32 OutputSize, UINT32 LargeOutputSize) {
  std::unique_ptr<FW_CMD> Cmd (new FW_CMD{});
  const Module            Target = { Handle };
  Cmd->Opcode                 = Opcode;
  Cmd->SubOpcode              = SubOpcode;
  Cmd->DimmID                 = 0x1000 + (Handle & 0xFF);
  Cmd->InputPayloadSize       = static_cast<UINT32>(Input.size ());
  Cmd->OutputPayloadSize      = OutputSize;
  Cmd->OutputLargePayloadSize = LargeOutputSize;
  std::copy (Input.begin (), Input.end (), Cmd->InputPayload);

  const EFI_STATUS Status = DefaultPassThru (&Target, Cmd.get (), 0);
  Append (Transcript, &Status, sizeof (Status));
  // A session keeps the firmware status, not the operating system's DSM
  // status, which playback leaves as the builder set it.
  Append (Transcript, &Cmd->Status, 1);
  Append (Transcript, &Cmd->OutputPayloadSize, 4);
  Append (Transcript, Cmd->OutputPayload, sizeof (Cmd->OutputPayload));
  Append (Transcript, &Cmd->OutputLargePayloadSize, 4);
  Append (Transcript, Cmd->OutputLargePayload, Cmd->OutputLargePayloadSize);
  EXPECT_EQ (Cmd->DimmID, 0x1000u + (Handle & 0xFF));
}

// What the first command line does: the tables, then commands to two
// modules, one of which fails and one of which brings a large output.
Bytes FirstCommandLine (const std::vector<UINT32> &Handles) {
  Bytes Transcript;
  const EFI_STATUS Tables = initAcpiTables ();
  Append (Transcript, &Tables, sizeof (Tables));
  EXPECT_EQ (Tables, EFI_SUCCESS);

  SMBIOS_STRUCTURE_POINTER First{}, Bound{};
  SMBIOS_VERSION           Version{};
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  if (First.Raw != nullptr) {
    Append (Transcript, First.Raw, static_cast<size_t>(Bound.Raw - First.Raw));
  }
  Append (Transcript, &Version, sizeof (Version));

  for (UINT32 Handle : Handles) {
    Send (Transcript, Handle, 0x01, 0x00, {}, 128, 0);
  }
  // No long operation runs: the module refuses.
  Send (Transcript, Handles[0], 0x08, 0x04, {}, 128, 0);
  // The size of platform configuration partition 1, then all of it.
  Bytes Query (128, 0);
  Query[0] = 1;
  Query[1] = 0x2;
  Send (Transcript, Handles[1], 0x06, 0x01, Query, 128, 0);
  UINT32 PartitionSize;
  std::memcpy (&PartitionSize, &Transcript[Transcript.size () - 4 - 128], 4);
  Bytes Whole (128, 0);
  Whole[0] = 1;
  Send (Transcript, Handles[1], 0x06, 0x01, Whole, 128, PartitionSize);
  EXPECT_GT (PartitionSize, 0u);
  return Transcript;
}

class PbrReplay : public pbrtest::PbrFixture {
protected:
  void SetUp () override {
    PbrFixture::SetUp ();
    sim::UseStateDirectory (mScratch.Path ("sim"));
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
  }
  void TearDown () override {
    ReleasePool (gOsSmbiosTable.pTable);
    gOsSmbiosTable = {};
    PbrFixture::TearDown ();
  }

  testsupport::ScopedEnvironment mSimDirectory{ "DIMCFG_SIM_DIR", mScratch.Path ("sim") };
  testsupport::ScopedEnvironment mTranscript{ kTranscriptVariable, mScratch.Path ("transcript") };
};

TEST_F (PbrReplay, RecordedSessionPlaysBackInANewProcessWithoutTheDevice) {
  std::vector<UINT32> Handles;
  for (const sim::PmemModule &Each : sim::CurrentPlatform ().Modules) {
    Handles.push_back (sim::DeviceHandle (sim::CurrentPlatform ().Topo, Each));
  }
  ASSERT_GE (Handles.size (), 2u);
  Handles.resize (2);

  // start -session -mode record: a new session, saved by the mode's process.
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  ASSERT_EQ (PbrUninit (), EFI_SUCCESS);

  // Two recorded command lines.
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  ASSERT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_RECORD);
  ASSERT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"show -dimm", u"0", nullptr), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Bytes Transcript = FirstCommandLine (Handles);
  EXPECT_GE (sim::Traffic ().size (), 5u);
  ASSERT_EQ (PbrUninit (), EFI_SUCCESS);

  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  ASSERT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"show -sensor", u"0", nullptr), EFI_SUCCESS);
  Bytes Second;
  Send (Second, Handles[0], 0x08, 0x00, {}, 128, 0);
  ASSERT_EQ (PbrUninit (), EFI_SUCCESS);

  // start -session -mode playback: back to the first tag.
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  ASSERT_EQ (PbrResetSession (0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_PLAYBACK), EFI_SUCCESS);
  PbrWriteIdSetting (0);
  ASSERT_EQ (PbrUninit (), EFI_SUCCESS);
  sim::Flush ();

  Bytes File;
  const UINT32 Count = static_cast<UINT32>(Handles.size ());
  Append (File, &Count, 4);
  Append (File, Handles.data (), 4 * Handles.size ());
  Append (File, Transcript.data (), Transcript.size ());
  pbrtest::WriteFile (mScratch.Path ("transcript"), File);

  // The first played-back command line, in a process of its own.
  std::fflush (nullptr);
  const pid_t Child = fork ();
  ASSERT_GE (Child, 0);
  if (Child == 0) {
    execl ("/proc/self/exe", "/proc/self/exe", "--gtest_filter=PbrReplayChild.*",
           "--gtest_also_run_disabled_tests", static_cast<char *>(nullptr));
    _exit (127);
  }
  int Status = 0;
  ASSERT_EQ (waitpid (Child, &Status, 0), Child);
  ASSERT_TRUE (WIFEXITED (Status));
  EXPECT_EQ (WEXITSTATUS (Status), 0) << "the played-back command line failed (see its output above)";

  // It moved the next command line on to the second tag.
  UINT32 Next = 0;
  PbrReadIdSetting (&Next, 99);
  EXPECT_EQ (Next, 1u);
}

// Run by the test above only: the command line of a new process in playback.
TEST (PbrReplayChild, DISABLED_FirstCommandLine) {
  const char *pTranscript = std::getenv (kTranscriptVariable);
  if (pTranscript == nullptr) {
    GTEST_SKIP () << "run by PbrReplay only";
  }
  const Bytes File = pbrtest::ReadFile (pTranscript);
  ASSERT_GE (File.size (), 4u);
  UINT32 Count;
  std::memcpy (&Count, File.data (), 4);
  ASSERT_GE (File.size (), 4u + 4 * Count);
  std::vector<UINT32> Handles (Count);
  std::memcpy (Handles.data (), File.data () + 4, 4 * Count);
  const Bytes Expected (File.begin () + 4 + 4 * Count, File.end ());

  ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
  gOsGetSystemFirmwareTable = CountedTableQuery;
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  ASSERT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_PLAYBACK);
  UINT32 Tag = 99;
  PbrReadIdSetting (&Tag, 0);
  ASSERT_EQ (Tag, 0u);
  ASSERT_EQ (PbrResetSession (Tag), EFI_SUCCESS);
  PbrWriteIdSetting (Tag + 1);

  const Bytes Replayed = FirstCommandLine (Handles);
  const auto  Differ   = std::mismatch (Replayed.begin (), Replayed.end (), Expected.begin (), Expected.end ());
  EXPECT_TRUE (Differ.first == Replayed.end () && Differ.second == Expected.end ())
    << "played back " << Replayed.size () << " bytes, recorded " << Expected.size ()
    << "; first difference at " << (Differ.first - Replayed.begin ());
  EXPECT_TRUE (sim::Traffic ().empty ()) << sim::Traffic ().size () << " requests reached the platform";
  EXPECT_EQ (gTableQueries, 0);

  // The next record belongs to the second command line: another command
  // fails as a playback error, and still nothing reaches the modules.
  std::unique_ptr<FW_CMD> Other (new FW_CMD{});
  const Module            Target = { Handles[0] };
  Other->Opcode = 0x01;
  EXPECT_EQ (DefaultPassThru (&Target, Other.get (), 0), EFI_LOAD_ERROR);
  EXPECT_TRUE (sim::Traffic ().empty ());

  // The platform is there: outside playback the same command reaches it.
  ASSERT_EQ (PbrSetMode (PBR_MODE_NORMAL), EFI_SUCCESS);
  EXPECT_EQ (DefaultPassThru (&Target, Other.get (), 0), EFI_SUCCESS);
  EXPECT_EQ (sim::Traffic ().size (), 1u);
}

}  // namespace

#endif  // _WIN32
