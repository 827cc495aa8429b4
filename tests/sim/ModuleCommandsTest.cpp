// Module commands answered from module state, through the real endpoint.
#include "SimTestSupport.h"

#include <common/PlatformIds.h>

namespace {

using namespace simtest;

// Sets fields of the simulated modules, sends firmware commands and compares the raw bytes of the
// answers at fixed offsets. Most tests change state through EditModules before sending; others
// change it with a set command and read it back. Two helpers build a firmware image and send it in
// packets for the update tests. Long operations and firmware staging keep state in the module
// between commands, so the order of sends within those tests matters.
class ModuleCommandsTest : public SimTest {};

// Encodes a temperature as the firmware's word: sixteenths of a degree as a magnitude, with the
// sign in bit 15, not two's complement. 30 gives 0x01E0 and -1 gives 0x8010.
uint16_t Word(int Degrees) {
  const unsigned Magnitude = static_cast<unsigned>(Degrees < 0 ? -Degrees : Degrees) * 16u;
  return static_cast<uint16_t>((Magnitude & 0x7FFF) | (Degrees < 0 ? 0x8000 : 0));
}

TEST_F(ModuleCommandsTest, PartitionInfoFollowsTheConfiguration) {
  const Reply R = Send(Handle(), 0x06, 0x02);
  ASSERT_EQ(R.General, 0);
  EXPECT_EQ(Get32(R.Data.data() + 0x00), 0u);                                   // volatile, 4 KiB units
  // Sizes are counted in 4 KiB units, which lets them fit 32 bits: 128 GiB is 33554432 units. The
  // field at 0x18 is in bytes.
  EXPECT_EQ(Get32(R.Data.data() + 0x10), 128ull * 1024 * 1024 * 1024 / 4096);  // persistent
  EXPECT_EQ(Get64(R.Data.data() + 0x18), 0u);

  EditModules([](sim::PmemModule &M) {
    M.VolatileBytes = 32 * sim::GiB;
    M.PersistentBytes = 96 * sim::GiB;
  });
  const Reply Split = Send(Handle(), 0x06, 0x02);
  EXPECT_EQ(Get32(Split.Data.data() + 0x00), 32ull * 1024 * 1024 * 1024 / 4096);
  // The persistent part begins where the volatile part ends, so its start moves from 0 to 32 GiB.
  EXPECT_EQ(Get64(Split.Data.data() + 0x18), 32ull * sim::GiB);
}

// Commands a module of a given interface version lacks, or answers only in part.
TEST_F(ModuleCommandsTest, InterfaceVersionGates) {
  struct Case {
    uint8_t Major, Minor;
    uint8_t Opcode, SubOpcode;
    std::vector<uint8_t> Input;
    uint16_t Expected;  // firmware status
  };
  // Pairs of rows stand on both sides of a boundary: 06:EA is unknown (4) at 1.2 and answered at
  // 2.0. Newer does not always mean more, as 04:03 works at 2.3 and is gone at 3.0. Status 10 from
  // 08:04 means that the version knows the command but no long operation has been run.
  const std::vector<Case> Cases = {
      {1, 2, 0x06, 0xEA, {}, 4},           {2, 0, 0x06, 0xEA, {}, 0},
      {1, 4, 0x08, 0x04, {}, 3},           {1, 5, 0x08, 0x04, {}, 10},
      {2, 3, 0x08, 0x04, {}, 10},          {2, 1, 0x02, 0x02, Payload({3}), 4},
      {2, 2, 0x02, 0x02, Payload({3}), 0}, {2, 2, 0x02, 0x02, Payload({1}), 1},
      {2, 3, 0x02, 0x02, Payload({1}), 0}, {1, 5, 0x08, 0x03, Payload({4}), 1},
      {2, 0, 0x08, 0x03, Payload({4}), 0}, {1, 5, 0x08, 0x03, Payload({3}), 0},
      {3, 0, 0x04, 0x03, {}, 4},           {2, 3, 0x04, 0x03, {}, 0},
      {1, 9, 0x06, 0xCA, Payload({5, 1}), 4}, {3, 0, 0x02, 0x03, {}, 4},
      {3, 5, 0x02, 0x03, {}, 0},
  };
  for (const Case &C : Cases) {
    // Edits carry over from one case to the next, so both version numbers are set each time.
    EditModules([&](sim::PmemModule &M) {
      M.FisMajor = C.Major;
      M.FisMinor = C.Minor;
    });
    const Reply R = Send(Handle(), C.Opcode, C.SubOpcode, C.Input);
    ASSERT_TRUE(R.Ok);
    // The casts to int print the bytes as numbers; uint8_t would be streamed as characters.
    EXPECT_EQ(R.Extended, C.Expected) << "FIS " << int(C.Major) << '.' << int(C.Minor) << " command "
                                      << std::hex << int(C.Opcode) << ':' << int(C.SubOpcode);
    // Any firmware status other than 0 comes with general status 1.
    EXPECT_EQ(R.General, C.Expected == 0 ? 0 : 1);
  }
}

TEST_F(ModuleCommandsTest, DeviceCharacteristicsAndPowerPolicyFieldsByVersion) {
  struct Case {
    uint8_t Major, Minor;
    bool MaxAverage, MbbLimit, TimeConstants, PeakBudget;
  };
  // The minor version is a whole number, so 1.13 follows 1.12. The peak budget disappears at 2.0,
  // where the bandwidth limit appears; the time constants wait for 2.1.
  const Case Cases[] = {
      {1, 12, false, false, false, true},
      {1, 13, true, false, false, true},
      {2, 0, true, true, false, false},
      {2, 1, true, true, true, false},
  };
  for (const Case &C : Cases) {
    EditModules([&](sim::PmemModule &M) {
      M.FisMajor = C.Major;
      M.FisMinor = C.Minor;
    });
    const Reply D = Send(Handle(), 0x01, 0x01);
    ASSERT_EQ(D.General, 0);
    EXPECT_EQ(Get16(D.Data.data() + 0), Word(102));  // controller shutdown
    EXPECT_EQ(Get16(D.Data.data() + 2), Word(85));   // media shutdown
    // The version-dependent fields are checked just for being zero or not: a field that the
    // version lacks reads as zero in an answer that still succeeds.
    EXPECT_EQ(Get16(D.Data.data() + 12) != 0, C.MaxAverage);
    EXPECT_EQ(Get16(D.Data.data() + 14) != 0, C.MbbLimit);
    EXPECT_EQ(Get32(D.Data.data() + 16) != 0, C.TimeConstants);
    const Reply P = Send(Handle(), 0x04, 0x02);
    EXPECT_EQ(Get16(P.Data.data() + 1) != 0, C.PeakBudget);
    EXPECT_NE(Get16(P.Data.data() + 3), 0);
    EXPECT_EQ(P.Data[6] != 0, C.MbbLimit);
    EXPECT_EQ(Get32(P.Data.data() + 9) != 0, C.TimeConstants);
  }
}

TEST_F(ModuleCommandsTest, SecurityStateAndOptIns) {
  EditModules([](sim::PmemModule &M) {
    // The refused overwrite at the end of this test depends on this state.
    M.SecurityState = 0x06;
    M.OptIns[2] = 1;
  });
  EXPECT_EQ(Get32(Send(Handle(), 0x02, 0x00).Data.data()), 0x06u);
  const Reply OptIn = Send(Handle(), 0x02, 0x02, Payload({2}));
  ASSERT_EQ(OptIn.General, 0);
  // The answer repeats the requested code in its first two bytes and holds the value at offset 4.
  EXPECT_EQ(Get16(OptIn.Data.data()), 2);
  EXPECT_EQ(Get32(OptIn.Data.data() + 4), 1u);
  EXPECT_EQ(Send(Handle(), 0x02, 0x02, Payload({5})).Extended, 1);
  // A locked module refuses an overwrite.
  EXPECT_EQ(Send(Handle(), 0x03, 0x01, Payload({})).Extended, 7);
}

TEST_F(ModuleCommandsTest, SmartReportsTheHealthState) {
  EditModules([](sim::PmemModule &M) {
    M.LatchedDirtyShutdowns = 3;
    M.UnlatchedDirtyShutdowns = 5;
    M.LatchedShutdownDetails = 0x04030201;
    M.PowerCycles = 0x1122334455ull;
  });
  const Reply R = Send(Handle(), 0x08, 0x00);
  ASSERT_EQ(R.General, 0);
  const uint8_t *O = R.Data.data();
  // The mask tests bits 1, 3, 4 and 7 and lets other validity bits be set or not.
  EXPECT_EQ(Get32(O) & 0x9A, 0x9Au);  // percentage, temperatures, reason valid
  EXPECT_EQ(O[8], 0);
  EXPECT_EQ(O[9], 100);
  EXPECT_EQ(Get16(O + 12), Word(30));
  EXPECT_EQ(Get16(O + 14), Word(35));
  EXPECT_EQ(Get32(O + 16), 3u);
  EXPECT_EQ(Get64(O + 36), 0x1122334455ull);
  EXPECT_EQ(Get32(O + 60), 5u);
  // The shutdown details are split in the answer: of 0x04030201 the low byte is at 64 and the
  // other three are at 73 to 75.
  EXPECT_EQ(O[64], 0x01);
  EXPECT_EQ((std::vector<uint8_t>(O + 73, O + 76)), (std::vector<uint8_t>{0x02, 0x03, 0x04}));
  EXPECT_EQ(Get16(O + 82), Word(41));
}

TEST_F(ModuleCommandsTest, AlarmThresholdsAreStoredWholeAndTripTheAlarm) {
  const uint16_t H = Handle();
  Reply Get = Send(H, 0x04, 0x01);
  ASSERT_EQ(Get.Length, 128u);
  // The record read from the module is changed and written back whole, so fields not touched here
  // keep their values and the comparison can cover all 128 bytes.
  std::vector<uint8_t> Record = Get.Data;
  Put16(Record.data(), 0x0002);              // media temperature alarm on
  // The trip depends on this order: the module stays at 30 degrees, and a threshold of 25 puts it
  // over the limit as soon as it is stored.
  Put16(Record.data() + 3, Word(25));        // below the module's 30 degrees
  Record[100] = 0x5A;                        // bytes the host does not interpret
  ASSERT_EQ(Send(H, 0x05, 0x01, Record).General, 0);
  EXPECT_EQ(Send(H, 0x04, 0x01).Data, Record);
  EXPECT_EQ(Send(H, 0x08, 0x00).Data[11], 0x02);  // media temperature trip
}

TEST_F(ModuleCommandsTest, PlatformConfigurationPartitionsStoreBytesForBytes) {
  const uint16_t H = Handle();
  for (uint8_t Partition : {1, 2}) {
    // Byte 0 names the partition. Byte 1 is 3 to ask for the size and 1 to move data through the
    // small payload, with the offset in bytes 2 to 5.
    const Reply Size = Send(H, 0x06, 0x01, Payload({Partition, 3}));
    ASSERT_EQ(Size.General, 0);
    EXPECT_EQ(Get32(Size.Data.data()), 128u * 1024u);
  }
  // Past the configuration tables of the first boot, a 64-byte write at
  // offset 0x1040 shows in the 128-byte read at 0x1000.
  std::vector<uint8_t> Write = Payload({1, 1});
  Put32(Write.data() + 2, 0x1040);
  for (int I = 0; I < 64; ++I) {
    // A write carries its 64 data bytes in the second half of the packet, while a read returns 128
    // bytes.
    Write[64 + I] = static_cast<uint8_t>(0xA0 + I);
  }
  ASSERT_EQ(Send(H, 0x07, 0x01, Write).General, 0);
  std::vector<uint8_t> At = Payload({1, 1});
  Put32(At.data() + 2, 0x1000);
  const Reply Read = Send(H, 0x06, 0x01, At);
  ASSERT_EQ(Read.General, 0);
  // 0x1040 is 0x1000 + 64, so the first half of the answer must still be zero and the second half
  // must equal what was written.
  EXPECT_EQ(std::vector<uint8_t>(Read.Data.begin(), Read.Data.begin() + 64), std::vector<uint8_t>(64, 0));
  EXPECT_EQ(std::vector<uint8_t>(Read.Data.begin() + 64, Read.Data.end()),
            std::vector<uint8_t>(Write.begin() + 64, Write.end()));
  // Writing to partition 1 must leave partition 2 alone.
  EXPECT_EQ(Module().Pcd2, std::vector<uint8_t>(128 * 1024, 0));

  // Offsets and partitions outside the partitions.
  std::vector<uint8_t> Beyond = Payload({1, 1});
  Put32(Beyond.data() + 2, 128 * 1024);
  EXPECT_EQ(Send(H, 0x06, 0x01, Beyond).Extended, 1);
  // The offset lies inside the partition, but 64 bytes from there would end 32 past it. The whole
  // range has to fit, not just its start.
  Put32(Beyond.data() + 2, 128 * 1024 - 32);
  EXPECT_EQ(Send(H, 0x07, 0x01, Beyond).Extended, 1);
  EXPECT_EQ(Send(H, 0x06, 0x01, Payload({3, 3})).Extended, 1);
}

TEST_F(ModuleCommandsTest, MediaThatIsNotThereAnswersNoMedia) {
  // Setting bit 24 of the status register makes the commands that need the media answer 20, while
  // 01:00 still succeeds.
  EditModules([](sim::PmemModule &M) { M.Bsr |= 1ull << 24; });
  EXPECT_EQ(Send(Handle(), 0x06, 0x02).Extended, 20);
  EXPECT_EQ(Send(Handle(), 0x06, 0x01, Payload({1, 3})).Extended, 20);
  EXPECT_EQ(Send(Handle(), 0x01, 0x00).General, 0);
}

// Builds an image with a 128-byte header followed by a counting pattern. Size must be at least 46
// for the header fields to fit.
std::vector<uint8_t> Image(size_t Size, uint16_t Build) {
  std::vector<uint8_t> I(Size, 0);
  Put32(I.data(), 6);
  Put32(I.data() + 16, IMAGE_VENDOR_ID);
  // The build is stored as a plain binary number at an odd offset; the firmware info command later
  // shows it as decimal digits.
  Put16(I.data() + 41, Build);
  I[43] = 1;   // security
  I[44] = 3;   // revision
  I[45] = 2;   // product
  for (size_t K = 128; K < Size; ++K) {
    I[K] = static_cast<uint8_t>(K);
  }
  return I;
}

// The host's small-payload transfer: 64-byte packets, phases start/continue/end.
std::vector<Reply> SendPackets(uint16_t H, const std::vector<uint8_t> &Bytes) {
  std::vector<Reply> Replies;
  uint16_t Packet = 0;
  size_t Sent = 0;
  size_t Previous = 0;
  while (Sent < Bytes.size()) {
    // The packet is the last one when no more than the previous packet's length remains. For 256
    // bytes, 192 < 256 - 64 is false, so the fourth packet is the end; for 8322 bytes the one at
    // 8256 still continues and the one at 8320 ends. An image of 64 bytes or less would send only
    // a start.
    const unsigned Phase = Sent == 0 ? 0 : (Sent < Bytes.size() - Previous ? 1 : 2);
    const size_t Length = std::min<size_t>(64, Bytes.size() - Sent);
    std::vector<uint8_t> In = Payload({});
    // The phase takes the two low bits and leaves 14 for the packet number: 16384 packets of 64
    // bytes, or 1 MiB.
    Put16(In.data(), static_cast<uint16_t>((Packet << 2) | Phase));
    // Byte 2 is 1 when the data travels in the packet itself and 0 when it waits in the large
    // payload.
    In[2] = 1;
    std::memcpy(In.data() + 4, Bytes.data() + Sent, Length);
    Replies.push_back(Send(H, 0x09, 0x00, In));
    if (Replies.back().General != 0) {
      break;
    }
    ++Packet;
    Sent += Length;
    Previous = Length;
  }
  return Replies;
}

TEST_F(ModuleCommandsTest, FirmwareUpdateInPacketsStagesTheImage) {
  const uint16_t H = Handle();
  // The two extra bytes make a short 131st packet, so the end phase is tried on an image that does
  // not fill its last packet.
  const std::vector<Reply> Replies = SendPackets(H, Image(130 * 64 + 2, 4567));
  ASSERT_EQ(Replies.size(), 131u);
  EXPECT_EQ(Replies.back().General, 0);
  const Reply Info = Send(H, 0x08, 0x01);
  const uint8_t *O = Info.Data.data();
  EXPECT_EQ(std::vector<uint8_t>(O, O + 5), (std::vector<uint8_t>{0x53, 0x15, 0x00, 0x02, 0x02}));
  // The staged version is in binary-coded decimal, low digits first: build 4567 reads 0x67, 0x45,
  // then security 1, revision 3 and product 2.
  EXPECT_EQ(std::vector<uint8_t>(O + 16, O + 21), (std::vector<uint8_t>{0x67, 0x45, 0x01, 0x03, 0x02}));
  EXPECT_EQ(O[22], 1);                 // staged successfully
  EXPECT_EQ(Get16(O + 6), 256);        // 1 MiB in 4 KiB units
  // One image per boot.
  EXPECT_EQ(SendPackets(H, Image(256, 1)).front().Extended, 21);
  // The long operation reports the finished transfer.
  const Reply Long = Send(H, 0x08, 0x04);
  // Byte 0 names the opcode of the long operation and byte 8 its status, where 0 means finished.
  EXPECT_EQ(Long.Data[0], 0x09);
  EXPECT_EQ(Long.Data[8], 0);
}

TEST_F(ModuleCommandsTest, FirmwareUpdateRefusesBrokenTransfers) {
  const uint16_t H = Handle();
  std::vector<uint8_t> In = Payload({});
  In[2] = 1;
  // (5 << 2) | 1 is packet 5 in the continue phase, with no transfer open.
  Put16(In.data(), (5 << 2) | 1);      // continue without a start
  EXPECT_EQ(Send(H, 0x09, 0x00, In).Extended, 1);
  std::vector<uint8_t> Bad = Image(256, 1);
  Bad[16] ^= 0xFF;                     // another vendor
  EXPECT_EQ(SendPackets(H, Bad).back().Extended, 1);
  EXPECT_FALSE(Module().Staged);
  // A skipped packet number ends the transfer.
  Put16(In.data(), 0);
  // The start packet is accepted although its data is all zero, so the contents are not judged at
  // this point.
  ASSERT_EQ(Send(H, 0x09, 0x00, In).General, 0);
  // Packet 2 with the end phase arrives where packet 1 is due.
  Put16(In.data(), (2 << 2) | 2);
  EXPECT_EQ(Send(H, 0x09, 0x00, In).Extended, 1);
}

TEST_F(ModuleCommandsTest, FirmwareUpdateThroughTheLargePayload) {
  const uint16_t H = Handle();
  // The image must be in the large payload before the command, since the packet itself carries no
  // data in this mode.
  ASSERT_TRUE(WriteLarge(H, Image(4096 * 3, 77)));
  const Reply R = Send(H, 0x09, 0x00, Payload({0, 0, 0}));
  ASSERT_EQ(R.General, 0);
  EXPECT_TRUE(Module().Staged);
  EXPECT_EQ(Module().StagedBuild, 77);
}

TEST_F(ModuleCommandsTest, DisablingARunningScrubIsALongOperation) {
  EditModules([](sim::PmemModule &M) {
    M.ArsRunning = 1;
    // The scrub stands at a quarter of its range, and 04:04 reports that position at offset 20.
    M.ArsStart = 0;
    M.ArsEnd = M.RawCapacity;
    M.ArsCurrent = M.RawCapacity / 4;
  });
  const uint16_t H = Handle();
  const Reply Before = Send(H, 0x04, 0x04);
  EXPECT_EQ(Before.Data[0], 1);
  EXPECT_EQ(Get64(Before.Data.data() + 20), Module().RawCapacity / 4);
  ASSERT_EQ(Send(H, 0x05, 0x04, Payload({})).General, 0);
  // The first poll finds the operation 05:04 busy (5) and the next one finds it finished, so the
  // polls themselves move it on. An extra 08:04 in between would change what is seen.
  const Reply Busy = Send(H, 0x08, 0x04);
  EXPECT_EQ((std::vector<uint8_t>{Busy.Data[0], Busy.Data[1], Busy.Data[8]}), (std::vector<uint8_t>{5, 4, 5}));
  const Reply Done = Send(H, 0x08, 0x04);
  EXPECT_EQ(Done.Data[8], 0);
  EXPECT_EQ(Get16(Done.Data.data() + 2), 100);
  const Reply After = Send(H, 0x04, 0x04);
  EXPECT_EQ(After.Data[0], 0);   // stopped between start and end: aborted
}

TEST_F(ModuleCommandsTest, PoliciesAndSmallRecords) {
  EditModules([](sim::PmemModule &M) {
    M.ViralEnabled = 1;
    M.ViralState = 0;
    M.LatchState = 1;
    M.PreviousLatchState = 0;
    M.ExtendedAdrEnabled = 1;
    M.PreviousExtendedAdrEnabled = 1;
    M.SparesAvailable = 1;
  });
  const uint16_t H = Handle();
  EXPECT_EQ(Send(H, 0x06, 0x0A).Data[0], 1);
  EXPECT_EQ(Send(H, 0x06, 0x09).Data[1], 0);
  EXPECT_EQ(Send(H, 0x06, 0xEA).Data[0], 1);
  EXPECT_EQ(Send(H, 0x06, 0x06).Data[1], 1);  // DDRT training done
  const Reply Sparing = Send(H, 0x04, 0x03);
  EXPECT_EQ(Sparing.Data[0], 1);
  EXPECT_EQ(Sparing.Data[2], 1);

  std::vector<uint8_t> Policy = Payload({});
  Put32(Policy.data() + 4, 2500);
  ASSERT_EQ(Send(H, 0x05, 0x06, Policy).General, 0);
  EXPECT_EQ(Get32(Send(H, 0x04, 0x06).Data.data() + 4), 2500u);

  // This pair of commands takes a single unpadded byte as input, unlike the 128-byte payloads
  // around it.
  ASSERT_EQ(Send(H, 0x05, 0x07, {0x2C}).General, 0);
  const Reply Pmon = Send(H, 0x04, 0x07, {0x03});
  EXPECT_EQ(Pmon.Data[0], 0x03);
  EXPECT_EQ(Pmon.Data[1], 0x2C);
  EXPECT_EQ(Send(H, 0x04, 0x07, {}).Extended, 1);  // the selector is required
}

TEST_F(ModuleCommandsTest, CommandAccessPolicy) {
  EditModules([](sim::PmemModule &M) { M.AccessPolicy = {{0x05, 0x01, 6}}; });
  const Reply Known = Send(Handle(), 0x06, 0xCA, Payload({0x05, 0x01}));
  ASSERT_EQ(Known.General, 0);
  EXPECT_EQ(Known.Data[0], 6);
  // The list has no entry for 05:04, and that gives a refusal rather than a default policy.
  EXPECT_EQ(Send(Handle(), 0x06, 0xCA, Payload({0x05, 0x04})).Extended, 1);
}

TEST_F(ModuleCommandsTest, CommandEffectLogSmallAndLarge) {
  const uint16_t H = Handle();
  // A second byte of 0 asks for the number of entries and 1 for the entries themselves; the first
  // byte chooses the small payload (1) or the large one (0).
  const uint32_t Count = Get32(Send(H, 0x08, 0xFF, Payload({1, 0, 0})).Data.data());
  // More than 16 entries guarantee that the loop below needs a second page.
  ASSERT_GT(Count, 16u);
  std::vector<uint64_t> Small;
  for (uint32_t Index = 0; Index < Count; Index += 16) {
    // A small answer holds 16 entries of eight bytes. The index is sent as one byte, so it has to
    // stay below 256.
    const Reply R = Send(H, 0x08, 0xFF, Payload({1, 1, static_cast<uint8_t>(Index)}));
    // The last page may be partly filled, and the bytes after its last entry are left out.
    for (uint32_t I = 0; I < std::min<uint32_t>(16, Count - Index); ++I) {
      Small.push_back(Get64(R.Data.data() + 8 * I));
    }
  }
  ASSERT_EQ(Send(H, 0x08, 0xFF, Payload({0, 1, 0})).General, 0);
  const std::vector<uint8_t> Large = ReadLarge(H, Count * 8);
  ASSERT_EQ(Large.size(), Count * 8u);
  for (uint32_t I = 0; I < Count; ++I) {
    EXPECT_EQ(Get64(Large.data() + 8 * I), Small[I]);
  }
  // The opcode is the lowest byte and the subopcode the next, so 01:00 reads 0x0001.
  EXPECT_EQ(Small[0] & 0xFFFF, 0x0001u);  // 01:00 first
  EXPECT_NE(Small[0] & (1ull << 32), 0u); // no effect
}

TEST_F(ModuleCommandsTest, FirmwareDebugLogs) {
  const uint16_t H = Handle();
  EXPECT_EQ(Send(H, 0x08, 0x02, Payload({0})).Data[0], 1);  // 1 MiB media log
  // SRAM: 2,048 bytes in 16 small pages; page 16 is past its end.
  std::vector<uint8_t> Sram;
  for (uint8_t Page = 0; Page < 16; ++Page) {
    // Byte 0 selects the log, byte 1 the page, and byte 5 is 1 for the small payload or 0 for the
    // large one. Pages of 128 bytes make 16 * 128 = 2048.
    const Reply R = Send(H, 0x08, 0x02, Payload({2, Page, 0, 0, 0, 1}));
    ASSERT_EQ(R.General, 0);
    Sram.insert(Sram.end(), R.Data.begin(), R.Data.end());
  }
  EXPECT_EQ(Send(H, 0x08, 0x02, Payload({2, 16, 0, 0, 0, 1})).Extended, 1);
  EXPECT_EQ(Get32(Sram.data()) & 0xFF, 2u);            // a record header with two arguments
  // The top byte of a record header matches the number of the log asked for: 2 here and 1 for the
  // media log.
  EXPECT_EQ(Get32(Sram.data()) >> 24, 2u);
  // The media log's one large page.
  ASSERT_EQ(Send(H, 0x08, 0x02, Payload({1, 0, 0, 0, 0, 0})).General, 0);
  const std::vector<uint8_t> Media = ReadLarge(H, 1024 * 1024);
  ASSERT_EQ(Media.size(), 1024u * 1024u);
  EXPECT_EQ(Get32(Media.data()) >> 24, 1u);
  EXPECT_EQ(Media.back(), 0);
}

TEST_F(ModuleCommandsTest, MemoryInfoPages) {
  EditModules([](sim::PmemModule &M) {
    M.Counters = {1, 2, 3, 4};
    M.CounterTotalsBefore = {10, 20, 30, 40};
  });
  const uint16_t H = Handle();
  const Reply Page0 = Send(H, 0x08, 0x03, Payload({0}));
  // Counters take 16 bytes each, so the second one starts at 16.
  EXPECT_EQ(Get64(Page0.Data.data() + 16), 2u);
  EXPECT_EQ(Get64(Page0.Data.data() + 24), 0u);  // high half of the 128-bit counter
  const Reply Page1 = Send(H, 0x08, 0x03, Payload({1}));
  // Page 1 gives totals, the earlier count plus the present one: the fourth counter at 48 is 40 +
  // 4 = 44.
  EXPECT_EQ(Get64(Page1.Data.data() + 48), 44u);
  const Reply Page3 = Send(H, 0x08, 0x03, Payload({3}));
  EXPECT_EQ(Get32(Page3.Data.data()), 7u);       // all three injection switches on
  const Reply Page4 = Send(H, 0x08, 0x03, Payload({4}));
  EXPECT_EQ(Get16(Page4.Data.data()), Module().AveragePowers[0]);
  // Page 2 is refused although the pages on both sides of it exist.
  EXPECT_EQ(Send(H, 0x08, 0x03, Payload({2})).Extended, 1);
}

}  // namespace
