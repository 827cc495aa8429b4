// The pass-through endpoint: framing, the large-payload service, the boot
// status register and the SMBus wrap.
#include "SimTestSupport.h"

namespace {

using namespace simtest;

class EndpointTest : public SimTest {};

TEST_F(EndpointTest, IdentifyThroughTheSmallestFrame) {
  // No input still makes 40 bytes: a 28-byte head and 12 bytes of data.
  const std::vector<uint8_t> Request = Frame(0x01, 0x00, {});
  ASSERT_EQ(Request.size(), 40u);  // n = 0: D = 12
  const Reply R = SendRaw(Handle(), Request, 28 + 136);
  ASSERT_TRUE(R.Ok);
  EXPECT_EQ(R.General, 0);
  EXPECT_EQ(R.Extended, 0);
  ASSERT_EQ(R.Length, 128u);
  // The returned count includes the 36 bytes in front of the output, so 164 in all, exactly the
  // reply size of 28 + 136 asked for above.
  EXPECT_EQ(R.Returned, 36u + 128u);
  const uint8_t *O = R.Data.data();
  // The capacity is reported in units of 4096 bytes: 128 GiB is 33554432 of them.
  EXPECT_EQ(Get32(O + 0x20), 128ull * 1024 * 1024 * 1024 / 4096);
  EXPECT_EQ(Get16(O + 0x24), Module().Manufacturer);
  EXPECT_EQ(Get32(O + 0x3E), Module().Sku);
  EXPECT_EQ(Get16(O + 0x44), 0x0203);  // FIS 2.3, BCD
  EXPECT_EQ(Get16(O + 0x4F), 0x0203);  // unaligned API version
  // Firmware 02.02.00.1553: build low digits, build high, security, revision, product.
  EXPECT_EQ(std::vector<uint8_t>(O + 8, O + 13), (std::vector<uint8_t>{0x53, 0x15, 0x00, 0x02, 0x02}));
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(O + 0x2A)), Module().PartNumber);
}

TEST_F(EndpointTest, RequestsTheDriverCannotTakeFailTheCall) {
  const uint16_t H = Handle();
  struct Case {
    const char *Name;
    std::vector<uint8_t> Request;
    uint32_t ReplySize;
    uint32_t Code;
  };
  std::vector<Case> Cases;
  const std::vector<uint8_t> Good = Frame(0x08, 0x00, {});
  // Works on a fresh copy of the good frame, so each of these cases differs from it in one field
  // and the refusal can be tied to that field.
  auto Broken = [&](auto Change) {
    std::vector<uint8_t> R = Good;
    Change(R);
    return R;
  };
  Cases.push_back({"control code", Good, 164, 0x59D808});
  // One byte less than the smallest valid frame of 40.
  Cases.push_back({"short request", std::vector<uint8_t>(Good.begin(), Good.begin() + 39), 164, kControlCode});
  Cases.push_back({"first word", Broken([](auto &R) { Put32(R.data(), 28); }), 164, kControlCode});
  Cases.push_back({"size word", Broken([](auto &R) { Put32(R.data() + 4, 44); }), 164, kControlCode});
  Cases.push_back({"family", Broken([](auto &R) { R[8] ^= 1; }), 164, kControlCode});
  Cases.push_back({"data size", Broken([](auto &R) { Put32(R.data() + 24, 16); }), 164, kControlCode});
  Cases.push_back({"input length", Broken([](auto &R) { Put32(R.data() + 32, 5); }), 164, kControlCode});
  // The opcode 0x08 is intact in the low bits; only the extra bit above the low 16 makes the word
  // invalid.
  Cases.push_back({"command bits", Broken([](auto &R) { Put32(R.data() + 28, 0x10008); }), 164, kControlCode});
  Cases.push_back({"reply too small", Good, 39, kControlCode});
  for (const Case &C : Cases) {
    const Reply R = SendRaw(H, C.Request, C.ReplySize, C.Code);
    EXPECT_FALSE(R.Ok) << C.Name;
    EXPECT_EQ(R.Returned, 0u) << C.Name;
  }
  // Starts at a nonzero value so that the 0 checked below must have been written by the call.
  uint32_t Returned = 7;
  EXPECT_FALSE(sim::DeviceIoControl(H, kControlCode, nullptr, 40, nullptr, 164, &Returned));
  EXPECT_EQ(Returned, 0u);
  // None of them reached the module.
  for (const sim::TrafficEntry &E : sim::Traffic()) {
    EXPECT_FALSE(E.Delivered);
  }
}

TEST_F(EndpointTest, ADeviceThatDoesNotExistCannotBeOpened) {
  // The call itself fails, so there is no module status to read, yet the attempt still leaves one
  // entry in the traffic log.
  EXPECT_FALSE(Send(0x0002, 0x01, 0x00).Ok);
  const std::vector<sim::TrafficEntry> T = sim::Traffic();
  ASSERT_EQ(T.size(), 1u);
  EXPECT_EQ(T[0].Note, "no-such-device");
}

TEST_F(EndpointTest, OutputIsCutToTheReplyCapacity) {
  // Identify has 128 bytes to give, but room for 8 is not an error: the output is shortened and
  // the returned count is 36 + 8 = 44.
  const Reply R = Send(Handle(), 0x01, 0x00, {}, 8);
  ASSERT_TRUE(R.Ok);
  EXPECT_EQ(R.Length, 8u);
  EXPECT_EQ(R.Returned, 44u);
}

TEST_F(EndpointTest, UnknownCommandsAndOversizedInputsAreRefusedByTheModule) {
  const Reply Unknown = Send(Handle(), 0x0E, 0x00);
  // Unlike a malformed frame, this reaches the module: the call succeeds and the refusal is in the
  // status fields. Tests must look at both levels.
  ASSERT_TRUE(Unknown.Ok);
  EXPECT_EQ(Unknown.General, 1);
  EXPECT_EQ(Unknown.Extended, 4);
  // One byte more than the 128 that a small input may hold.
  const Reply Oversized = Send(Handle(), 0x08, 0x00, std::vector<uint8_t>(129, 0));
  ASSERT_TRUE(Oversized.Ok);
  EXPECT_EQ(Oversized.Extended, 1);
}

TEST_F(EndpointTest, LargePayloadLimits) {
  const Reply R = Send(Handle(), 0xFD, 0x00, std::vector<uint8_t>(128, 0));
  ASSERT_TRUE(R.Ok);
  ASSERT_EQ(R.Length, 128u);
  // The tests below build on these two values: an area of at least 1 MiB and chunks of 4096 bytes.
  EXPECT_GE(Get32(R.Data.data()), 1024u * 1024u);
  EXPECT_EQ(Get32(R.Data.data() + 8), 4096u);
}

TEST_F(EndpointTest, LargeWriteAndReadOfTheLabelAreaRoundTrip) {
  const uint16_t H = Handle();
  // 2.5 chunks of the partition's start, the rest zero, as the host sends it.
  std::vector<uint8_t> Image(128 * 1024, 0);
  // 10240 bytes are 2.5 chunks of 4096, so the data ends in the middle of a chunk. The pattern
  // wraps at 256: byte 0 is 1, byte 1 is 8 and byte 37 is 4.
  for (size_t I = 0; I < 10240; ++I) {
    Image[I] = static_cast<uint8_t>(I * 7 + 1);
  }
  ASSERT_TRUE(WriteLarge(H, Image));
  // Two steps: WriteLarge only fills the payload area, and this command moves it into partition 2.
  // Reading goes the other way round, with the get command before ReadLarge.
  const Reply Set = Send(H, 0x07, 0x01, Payload({2, 0}));
  ASSERT_TRUE(Set.Ok);
  ASSERT_EQ(Set.General, 0);
  EXPECT_EQ(Module().Pcd2, Image);

  const Reply Get = Send(H, 0x06, 0x01, Payload({2, 0}));
  ASSERT_EQ(Get.General, 0);
  EXPECT_EQ(ReadLarge(H, 128 * 1024), Image);
}

TEST_F(EndpointTest, LargeChunksOutsideTheLimitsAreRefused) {
  const uint16_t H = Handle();
  // A write starts with 8 bytes, the size and then the offset, followed by one chunk of data.
  std::vector<uint8_t> Write(4096 + 8, 0);
  Put32(Write.data(), 512);  // not the chunk size
  EXPECT_EQ(Send(H, 0xFD, 0x01, Write, 0).Extended, 1);
  Put32(Write.data(), 4096);
  Put32(Write.data() + 4, 1024 * 1024);  // past the area
  EXPECT_EQ(Send(H, 0xFD, 0x01, Write, 0).Extended, 1);

  std::vector<uint8_t> Read(8, 0);
  Put32(Read.data(), 4096);
  // Starts inside the area but ends beyond it: 1048476 + 4096 is more than 1048576.
  Put32(Read.data() + 4, 1024 * 1024 - 100);
  EXPECT_EQ(Send(H, 0xFD, 0x02, Read, 4096).Extended, 1);
  Put32(Read.data() + 4, 0);
  EXPECT_EQ(Send(H, 0xFD, 0x02, Read, 128).Extended, 1);  // more than the reply holds
  // The same request passes once the reply has room for the chunk, so the refusal before it was
  // about capacity alone.
  EXPECT_EQ(Send(H, 0xFD, 0x02, Read, 4096).General, 0);
}

TEST_F(EndpointTest, BootStatusRegisterReadsEightBytes) {
  const Reply R = Send(Handle(), 0xFD, 0x03, {}, 128);
  ASSERT_TRUE(R.Ok);
  // The reply had room for 128 bytes; the length is the register's own size, not the capacity.
  ASSERT_EQ(R.Length, 8u);
  const uint64_t Bsr = Get64(R.Data.data());
  EXPECT_EQ(Bsr, Module().Bsr);
  EXPECT_EQ((Bsr >> 16) & 3, 1u);   // media ready
  EXPECT_NE(Bsr & (1ull << 20), 0u); // mailbox ready
  EXPECT_EQ(Bsr & (1ull << 24), 0u); // media enabled
}

TEST_F(EndpointTest, SmbusWrapCarriesTheInnerCommand) {
  const uint16_t H = Handle();
  const Reply Direct = Send(H, 0x01, 0x00);
  // The same command by both routes: the wrap must not change the output.
  const Reply Wrapped = SendWrapped(H, 0x01, 0x00);
  ASSERT_TRUE(Wrapped.Ok);
  EXPECT_EQ(Wrapped.General, 0);
  EXPECT_EQ(Wrapped.Data, Direct.Data);

  // The inner input reaches the module: a CAP query through the wrap.
  const Reply Policy = SendWrapped(H, 0x06, 0xCA, {0x09, 0x03});
  EXPECT_EQ(Policy.General, 0);
  EXPECT_EQ(Policy.Data.at(0), 1);

  // This one large-payload subcommand does work through the wrap, and it is sent last so that
  // T.back() below is its entry.
  const Reply Bsr = SendWrapped(H, 0xFD, 0x03);
  EXPECT_EQ(Bsr.Length, 8u);

  const std::vector<sim::TrafficEntry> T = sim::Traffic();
  ASSERT_FALSE(T.empty());
  EXPECT_TRUE(T.back().OverSmbus);
  // The log shows the inner command, not the 0xFD, 0x05 that carried it; OverSmbus is what tells
  // the route.
  EXPECT_EQ(T.back().Opcode, 0xFD);
  EXPECT_EQ(T.back().SubOpcode, 0x03);
}

TEST_F(EndpointTest, SmbusWrapRefusesLargePayloadsAndBrokenHeads) {
  const uint16_t H = Handle();
  // The same request succeeds when sent directly, so the refusal comes from the route.
  EXPECT_EQ(SendWrapped(H, 0xFD, 0x00, std::vector<uint8_t>(128, 0)).Extended, 4);
  EXPECT_EQ(SendWrapped(H, 0x06, 0x01, Payload({2, 0})).Extended, 4);  // whole partition: large only
  EXPECT_EQ(SendWrapped(H, 0x06, 0x01, Payload({2, 1})).General, 0);   // one small read is fine
  // Eight zero bytes do not make a valid wrap head, which gives status 1 and not the 4 of a
  // command that the route does not offer. A wrap inside a wrap is refused with 1 as well.
  EXPECT_EQ(Send(H, 0xFD, 0x05, std::vector<uint8_t>(8, 0)).Extended, 1);
  EXPECT_EQ(SendWrapped(H, 0xFD, 0x05, Wrap(0x01, 0x00, {})).Extended, 1);
}

}  // namespace
