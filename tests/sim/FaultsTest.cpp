// Faults chosen for a module and a command, the interfaces going down, and
// the traffic record.
#include "SimTestSupport.h"

namespace {

using namespace simtest;

// Places faults in the simulated platform or takes a module's interfaces down, then checks which
// commands still get through and what the traffic record keeps of them. A fault names the commands
// it matches and the answer they get; fields left unset widen the match. Direct sends use the DDRT
// mailbox and wrapped sends the SMBus, so comparing the two shows which path is down. Changes made
// through the current platform are followed by PlatformChanged before the next command.
class FaultsTest : public SimTest {
 protected:
  static void AddFault(sim::Fault F) {
    sim::CurrentPlatform().Faults.push_back(F);
    sim::PlatformChanged();
  }
};

TEST_F(FaultsTest, FirmwareStatusForOneModuleAndCommand) {
  // Kind and Remaining keep their defaults, which gives a firmware status that stays in force: the
  // same command is refused again at the end.
  sim::Fault F;
  F.DeviceHandle = Handle(0);
  F.Opcode = 0x05;
  F.SubOpcode = 0x01;
  F.Status = 7;
  AddFault(F);
  // The record is read from the module first, so the write is well formed and module 1 accepts it.
  // The refusal can then come only from the fault.
  const std::vector<uint8_t> Record = Send(Handle(0), 0x04, 0x01).Data;
  const Reply Refused = Send(Handle(0), 0x05, 0x01, Record);
  ASSERT_TRUE(Refused.Ok);
  EXPECT_EQ(Refused.General, 1);
  EXPECT_EQ(Refused.Extended, 7);
  EXPECT_EQ(Refused.Length, 0u);
  EXPECT_EQ(Send(Handle(1), 0x05, 0x01, Record).General, 0);   // another module
  EXPECT_EQ(Send(Handle(0), 0x04, 0x01).General, 0);           // another command
  EXPECT_EQ(Send(Handle(0), 0x05, 0x01, Record).Extended, 7);  // until cleared
}

TEST_F(FaultsTest, CountedFaultsRunOut) {
  // With no handle and no subopcode set, the fault also matches module 3 and 09:00.
  sim::Fault F;
  F.Opcode = 0x09;
  F.Kind = sim::FaultKind::Busy;
  F.Remaining = 2;
  AddFault(F);
  std::vector<uint8_t> Packet = Payload({0, 0, 1});
  EXPECT_EQ(Send(Handle(3), 0x09, 0x00, Packet).Extended, 5);
  EXPECT_EQ(Send(Handle(3), 0x09, 0x00, Packet).Extended, 5);
  EXPECT_EQ(Send(Handle(3), 0x09, 0x00, Packet).General, 0);
  // A fault whose count has run out is removed from the list, not just passed over.
  EXPECT_TRUE(sim::CurrentPlatform().Faults.empty());
}

TEST_F(FaultsTest, EachKindOfFault) {
  struct Case {
    sim::FaultKind Kind;
    uint16_t Status;
    bool CallSucceeds;
    uint16_t General;
    uint16_t Extended;
  };
  // Busy answers extended status 5 whatever Status holds, GeneralStatus puts Status in the general
  // field, and NoResponse makes the call itself fail, leaving both fields zero.
  const Case Cases[] = {
      {sim::FaultKind::FirmwareStatus, 20, true, 1, 20},
      {sim::FaultKind::FirmwareStatus, 21, true, 1, 21},
      {sim::FaultKind::Busy, 0, true, 1, 5},
      {sim::FaultKind::GeneralStatus, 3, true, 3, 0},
      {sim::FaultKind::NoResponse, 0, false, 0, 0},
  };
  for (const Case &C : Cases) {
    // Each case starts from a new default platform, so no fault or state of an earlier case can
    // affect it.
    sim::Platform P = sim::DefaultPlatform();
    sim::Fault F;
    F.Opcode = 0x06;
    F.SubOpcode = 0x01;
    F.Kind = C.Kind;
    F.Status = C.Status;
    F.Remaining = 1;
    P.Faults.push_back(F);
    sim::ReplacePlatform(P);
    const Reply R = Send(Handle(), 0x06, 0x01, Payload({1, 3}));
    ASSERT_EQ(R.Ok, C.CallSucceeds);
    EXPECT_EQ(R.General, C.General);
    EXPECT_EQ(R.Extended, C.Extended);
    // Remaining was 1, so the same command succeeds the second time.
    EXPECT_EQ(Send(Handle(), 0x06, 0x01, Payload({1, 3})).General, 0);
  }
}

TEST_F(FaultsTest, FaultsMatchTheWrappedCommand) {
  // The fault names the command carried inside the SMBus wrapper; the wrapper's own opcode plays
  // no part in the match.
  sim::Fault F;
  F.Opcode = 0x01;
  F.SubOpcode = 0x00;
  F.Status = 3;
  AddFault(F);
  EXPECT_EQ(SendWrapped(Handle(), 0x01, 0x00).Extended, 3);
  EXPECT_EQ(SendWrapped(Handle(), 0xFD, 0x03).General, 0);
}

TEST_F(FaultsTest, DdrtDownLetsOnlyTheSmbusThrough) {
  EditModules([](sim::PmemModule &M) { M.DdrtDown = true; });
  EXPECT_FALSE(Send(Handle(), 0x01, 0x00).Ok);
  EXPECT_FALSE(Send(Handle(), 0xFD, 0x03).Ok);
  // Sending 0xFD:0x00 directly still goes through the mailbox, so it fails like the others.
  EXPECT_FALSE(Send(Handle(), 0xFD, 0x00, std::vector<uint8_t>(128, 0)).Ok);
  EXPECT_TRUE(SendWrapped(Handle(), 0x01, 0x00).Ok);
  EXPECT_EQ(SendWrapped(Handle(), 0xFD, 0x03).Length, 8u);
  const std::vector<sim::TrafficEntry> T = sim::Traffic();
  // Failed sends are recorded too: three refused by the interface and two delivered over the
  // SMBus.
  ASSERT_EQ(T.size(), 5u);
  EXPECT_EQ(T[0].Note, "ddrt-down");
  EXPECT_TRUE(T[4].Delivered);
}

TEST_F(FaultsTest, BothInterfacesDown) {
  EditModules([](sim::PmemModule &M) {
    M.DdrtDown = true;
    M.SmbusDown = true;
  });
  EXPECT_FALSE(Send(Handle(), 0x01, 0x00).Ok);
  EXPECT_FALSE(SendWrapped(Handle(), 0xFD, 0x03).Ok);
  // The edit reaches module 1 as well, so its mailbox is down too.
  EXPECT_FALSE(Send(Handle(1), 0x01, 0x00).Ok);
}

TEST_F(FaultsTest, SmbusDownAloneLeavesTheMailbox) {
  EditModules([](sim::PmemModule &M) { M.SmbusDown = true; });
  EXPECT_TRUE(Send(Handle(), 0x01, 0x00).Ok);
  EXPECT_FALSE(SendWrapped(Handle(), 0x01, 0x00).Ok);
}

TEST_F(FaultsTest, TrafficRecordsWhatWasSent) {
  sim::ClearTraffic();
  Send(Handle(2), 0x08, 0x00);
  Send(Handle(2), 0x04, 0x07, {0x02});
  SendWrapped(Handle(2), 0x02, 0x00);
  const std::vector<sim::TrafficEntry> T = sim::Traffic();
  ASSERT_EQ(T.size(), 3u);
  EXPECT_EQ(T[0].DeviceHandle, Handle(2));
  EXPECT_EQ(T[0].Opcode, 0x08);
  EXPECT_EQ(T[0].InputSize, 0u);
  EXPECT_EQ(T[0].OutputSize, 128u);
  EXPECT_EQ(T[1].Input, std::vector<uint8_t>{0x02});
  EXPECT_TRUE(T[2].OverSmbus);
  // The record shows the wrapped command's opcode, not the wrapper's, and a full 128-byte input
  // although none was passed.
  EXPECT_EQ(T[2].Opcode, 0x02);
  EXPECT_EQ(T[2].InputSize, 128u);
  EXPECT_LT(T[0].Sequence, T[1].Sequence);
}

TEST_F(FaultsTest, TrafficLogFileWhenSwitchedOn) {
  sim::CurrentPlatform().TrafficLog = true;
  sim::PlatformChanged();
  Send(Handle(), 0x08, 0x00);
  // No module has this handle, yet the attempt must still leave a line in the log.
  Send(0x7777, 0x08, 0x00);
  FILE *File = std::fopen(sim::TrafficLogPath().c_str(), "rb");
  ASSERT_NE(File, nullptr);
  char Line[512];
  std::vector<std::string> Lines;
  // A line longer than the buffer would be split by fgets and counted twice below.
  while (std::fgets(Line, sizeof(Line), File) != nullptr) {
    Lines.emplace_back(Line);
  }
  std::fclose(File);
  ASSERT_EQ(Lines.size(), 2u);
  // Searching inside the line leaves whatever precedes the handle unchecked.
  EXPECT_NE(Lines[0].find(" 0x0001 0x08:0x00 ddrt in=0 status=0:0 out=128"), std::string::npos) << Lines[0];
  EXPECT_NE(Lines[1].find("failed=no-such-device"), std::string::npos) << Lines[1];
}

}  // namespace
