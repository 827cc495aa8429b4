// The program runner knows a child's requests only from the state
// directory's traffic log: read back, the log must give what the simulator
// itself recorded of the same requests.

#include "E2eHarness.h"

#include "sim/SimTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace {

TEST (TrafficLog, ReadsBackWhatTheSimulatorRecorded) {
  testsupport::TemporaryDirectory Dir ("dimcfg-e2e-log-");
  std::filesystem::create_directories (Dir.Path ("sim"));
  // The state directory is chosen before the platform is set, and with it the place of the log
  // read below.
  sim::UseStateDirectory (Dir.Path ("sim"));
  sim::Platform P = sim::DefaultPlatform ();
  P.TrafficLog = true;
  // Kind and Remaining keep their defaults; the check of the second record expects the status 4
  // back as its extended status.
  sim::Fault Refuse;
  Refuse.DeviceHandle = 0x0011;
  Refuse.Opcode       = 0x08;
  Refuse.SubOpcode    = 0x00;
  Refuse.Status       = 4;
  P.Faults.push_back (Refuse);
  sim::ReplacePlatform (std::move (P));
  sim::Flush ();

  simtest::Send (0x0001, 0x01, 0x00);                                        // answered
  simtest::Send (0x0011, 0x08, 0x00);                                        // refused by the fault
  simtest::SendWrapped (0x0101, 0x06, 0x01, simtest::Payload ({ 0xAB, 0xCD }));  // over SMBus
  simtest::Send (0x0999, 0x01, 0x00);                                        // no such device

  const std::vector<sim::TrafficEntry> Recorded = sim::Traffic ();
  const std::vector<sim::TrafficEntry> Read     = e2e::ReadTrafficLog (sim::TrafficLogPath ());
  // Both records are in local vectors by now, so dropping the simulator's state cannot change what
  // is compared, and an ASSERT that returns early comes after this cleanup.
  sim::Forget ();

  ASSERT_EQ (Recorded.size (), 4u);
  // Asserted and not just expected, because the loop indexes Read by the positions of Recorded.
  ASSERT_EQ (Read.size (), Recorded.size ());
  // These four checks make sure that the requests really covered a success, a refusal, SMBus and a
  // missing device; two equal records alone would not show that.
  EXPECT_TRUE (Recorded[0].Delivered);
  EXPECT_EQ (Recorded[1].ExtendedStatus, 4);
  EXPECT_TRUE (Recorded[2].OverSmbus);
  EXPECT_FALSE (Recorded[3].Delivered);
  for (size_t I = 0; I < Recorded.size (); I++) {
    const sim::TrafficEntry &Want = Recorded[I];
    const sim::TrafficEntry &Got  = Read[I];
    SCOPED_TRACE (I);
    EXPECT_EQ (Got.Sequence, Want.Sequence);
    EXPECT_EQ (Got.DeviceHandle, Want.DeviceHandle);
    EXPECT_EQ (Got.Opcode, Want.Opcode);
    EXPECT_EQ (Got.SubOpcode, Want.SubOpcode);
    EXPECT_EQ (Got.OverSmbus, Want.OverSmbus);
    EXPECT_EQ (Got.InputSize, Want.InputSize);
    EXPECT_EQ (Got.Delivered, Want.Delivered);
    EXPECT_EQ (Got.GeneralStatus, Want.GeneralStatus);
    EXPECT_EQ (Got.ExtendedStatus, Want.ExtendedStatus);
    EXPECT_EQ (Got.OutputSize, Want.OutputSize);
    EXPECT_EQ (Got.Note, Want.Note);
    // The log keeps the first 16 input bytes.
    const size_t Kept = std::min<size_t> (Want.Input.size (), 16);
    // The minimum keeps the range inside shorter inputs: 20 bytes are compared by their first 16,
    // 2 bytes whole.
    EXPECT_EQ (Got.Input, std::vector<uint8_t> (Want.Input.begin (), Want.Input.begin () + static_cast<std::ptrdiff_t> (Kept)));
  }
}

}  // namespace
