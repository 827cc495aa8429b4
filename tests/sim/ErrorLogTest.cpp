// Error logs and error injection.
#include "SimTestSupport.h"

namespace {

using namespace simtest;

// Sends the simulated module firmware commands that log, inject and clear errors, then reads the
// effects back through other commands. The four helpers build the request packets for 08:05, 0A:02
// and 0A:03. Tests inject first and read afterwards, because SMART data, the log's entries and
// page 3 of the memory info must all reflect the same module state. A separate test without the
// fixture parses a platform description and inspects the log entries it produces.
class ErrorLogTest : public SimTest {
 protected:
  // Info of one log: maximum entries, newest and oldest sequence numbers.
  static std::array<uint16_t, 3> Info(uint16_t H, bool Thermal, bool High) {
    // Bit 2 asks for the log's info instead of its entries; bit 1 picks the thermal log and bit 0
    // the high-priority one. Thermal at low priority is therefore 0x06.
    const Reply R = Send(H, 0x08, 0x05, Payload({static_cast<uint8_t>(0x04 | (Thermal ? 2 : 0) | (High ? 1 : 0))}));
    EXPECT_EQ(R.General, 0);
    return {Get16(R.Data.data()), Get16(R.Data.data() + 2), Get16(R.Data.data() + 4)};
  }

  static Reply Entries(uint16_t H, bool Thermal, bool High, uint16_t Sequence, uint16_t Most) {
    std::vector<uint8_t> In = Payload({static_cast<uint8_t>((Thermal ? 2 : 0) | (High ? 1 : 0))});
    // The sequence number to start from sits unaligned in bytes 1 and 2, the largest number of
    // entries wanted in bytes 3 and 4.
    Put16(In.data() + 1, Sequence);
    Put16(In.data() + 3, Most);
    return Send(H, 0x08, 0x05, In);
  }

  static Reply InjectTemperature(uint16_t H, int Degrees, bool On = true) {
    std::vector<uint8_t> In = Payload({static_cast<uint8_t>(On ? 1 : 0)});
    // Temperatures travel in sixteenths of a degree: 85 becomes 0x0550. The mask clears the sign
    // bit, so this helper suits only temperatures from zero up.
    Put16(In.data() + 1, static_cast<uint16_t>((Degrees << 4) & 0x7FF0));
    return Send(H, 0x0A, 0x02, In);
  }

  static Reply Trigger(uint16_t H, uint64_t Bits, size_t OnByte, uint8_t Value) {
    std::vector<uint8_t> In = Payload({});
    Put64(In.data(), Bits);
    // The mask in bytes 0 to 7 says which trigger is meant and OnByte is where that trigger's own
    // value lives. The two must match, for example 8 with byte 12 or 4 with byte 11.
    In[OnByte] = Value;
    return Send(H, 0x0A, 0x03, In);
  }
};

TEST_F(ErrorLogTest, EmptyLogsReportTheirSizeOnly) {
  for (bool Thermal : {false, true}) {
    for (bool High : {false, true}) {
      const auto I = Info(Handle(), Thermal, High);
      EXPECT_EQ(I[0], 64);
      // An empty log shows equal newest and oldest numbers, so equality alone does not mean that
      // it holds one entry.
      EXPECT_EQ(I[1], I[2]);
      EXPECT_EQ(Get16(Entries(Handle(), Thermal, High, 0, 10).Data.data()), 0);
    }
  }
  // 0x0C joins the info bit 0x04 with 0x08, the bit that sends entries to the large payload. The
  // pair is refused with extended status 1.
  EXPECT_EQ(Send(Handle(), 0x08, 0x05, Payload({0x0C})).Extended, 1);
}

TEST_F(ErrorLogTest, TemperatureInjectionLogsAndChangesSmart) {
  const uint16_t H = Handle();
  ASSERT_EQ(InjectTemperature(H, 85).General, 0);
  EXPECT_EQ(Get16(Send(H, 0x08, 0x00).Data.data() + 12), 0x0550);
  EXPECT_EQ(Get16(Send(H, 0x08, 0x00).Data.data() + 82), 0x0550);  // the maximum follows

  const auto I = Info(H, true, false);
  EXPECT_EQ(I[1], 1);
  EXPECT_EQ(I[2], 1);
  const Reply E = Entries(H, true, false, 1, 10);
  ASSERT_EQ(Get16(E.Data.data()), 1);
  // Entries follow a two-byte count. Within a thermal entry the time takes eight bytes, then comes
  // the packed reading with the temperature in its low 16 bits, then the sequence number at 12.
  const uint32_t Packed = Get32(E.Data.data() + 2 + 8);
  EXPECT_EQ(Packed & 0xFFFF, 0x0550u);
  EXPECT_EQ(Get16(E.Data.data() + 2 + 12), 1);

  const Reply Page3 = Send(H, 0x08, 0x03, Payload({3}));
  EXPECT_EQ(Get32(Page3.Data.data() + 12), 1u);

  ASSERT_EQ(InjectTemperature(H, 85, false).General, 0);
  // Switching the injection off brings back the module's own 30 degrees, 30 * 16 = 0x01E0.
  EXPECT_EQ(Get16(Send(H, 0x08, 0x00).Data.data() + 12), 0x01E0);
}

TEST_F(ErrorLogTest, SoftwareTriggersChangeSmart) {
  const uint16_t H = Handle();
  // Bit 0 of this value switches the trigger on and the upper seven bits carry the percentage: (50
  // << 1) | 1 = 101 makes SMART report 50.
  ASSERT_EQ(Trigger(H, 8, 12, static_cast<uint8_t>((50 << 1) | 1)).General, 0);
  EXPECT_EQ(Send(H, 0x08, 0x00).Data[9], 50);
  ASSERT_EQ(Trigger(H, 4, 11, 1).General, 0);
  EXPECT_EQ(Send(H, 0x08, 0x00).Data[8] & 0x04, 0x04);   // fatal
  EXPECT_EQ(Get16(Entries(H, false, true, 0, 10).Data.data()), 1);  // logged as a high-priority media error
  ASSERT_EQ(Trigger(H, 1, 8, 1).General, 0);
  EXPECT_EQ(Send(H, 0x04, 0x03).Data[2], 0);             // the spare is used
  ASSERT_EQ(Trigger(H, 16, 13, 1).General, 0);
  const Reply Smart = Send(H, 0x08, 0x00);
  EXPECT_EQ(Get32(Smart.Data.data() + 16), 1u);
  EXPECT_EQ(Smart.Data[31], 1);
  // Page 3 lists the triggers still switched on. The dirty shutdown trigger, 16, has raised the
  // count above but is not in the mask, which is 13.
  EXPECT_EQ(Get64(Send(H, 0x08, 0x03, Payload({3})).Data.data() + 20), 1u | 4u | 8u);

  // A value with bit 0 clear switches a trigger off, and SMART returns to 100 percent and no fatal
  // bit.
  ASSERT_EQ(Trigger(H, 8, 12, 0).General, 0);
  ASSERT_EQ(Trigger(H, 4, 11, 0).General, 0);
  const Reply Cleared = Send(H, 0x08, 0x00);
  EXPECT_EQ(Cleared.Data[9], 100);
  EXPECT_EQ(Cleared.Data[8] & 0x04, 0);
  EXPECT_EQ(Trigger(H, 2, 9, 1).Extended, 1);            // not a trigger this firmware knows
}

TEST_F(ErrorLogTest, PoisonInjectionLogsTheAddress) {
  const uint16_t H = Handle();
  // Byte 0 switches the poison on or off, and the address starts at byte 4. The 4 in byte 2 is
  // expected again in byte 25 of the logged entry.
  std::vector<uint8_t> In = Payload({1, 0, 4});
  Put64(In.data() + 4, 0x123456789000ull);
  ASSERT_EQ(Send(H, 0x0A, 0x01, In).General, 0);
  const Reply E = Entries(H, false, false, 0, 10);
  ASSERT_EQ(Get16(E.Data.data()), 1);
  EXPECT_EQ(Get64(E.Data.data() + 2 + 8), 0x123456789000ull);
  EXPECT_EQ(E.Data[2 + 25], 4);
  EXPECT_EQ(E.Data[2 + 26] & 0x02, 0x02);
  EXPECT_EQ(Module().Poisons, std::vector<uint64_t>{0x123456789000ull});
  // The same packet with byte 0 cleared takes the poison away again, so the address must stay as
  // it was.
  In[0] = 0;
  ASSERT_EQ(Send(H, 0x0A, 0x01, In).General, 0);
  EXPECT_TRUE(Module().Poisons.empty());
  const Reply Page3 = Send(H, 0x08, 0x03, Payload({3}));
  // One injection and one clearing leave each of these two counters at 1.
  EXPECT_EQ(Get32(Page3.Data.data() + 4), 1u);
  EXPECT_EQ(Get32(Page3.Data.data() + 8), 1u);
}

TEST_F(ErrorLogTest, InjectionThatIsNotEnabledAnswersFourteen) {
  EditModules([](sim::PmemModule &M) { M.InjectionEnabled = false; });
  EXPECT_EQ(InjectTemperature(Handle(), 40).Extended, 14);
  EXPECT_EQ(Trigger(Handle(), 8, 12, 3).Extended, 14);
}

// Sequence numbers wrap at the log's size; the small-payload walk of the
// host (start at the oldest, add what came back) reaches every entry.
TEST_F(ErrorLogTest, SequenceNumbersWrapAndTheWalkFindsEveryEntry) {
  const uint16_t H = Handle();
  for (int I = 0; I < 70; ++I) {
    // The remainder keeps the temperatures between 20 and 69, within what the helper can encode.
    ASSERT_EQ(InjectTemperature(H, 20 + I % 50).General, 0);
  }
  const auto I = Info(H, true, false);
  EXPECT_EQ(I[0], 64);
  // Numbers run from 1 to 64 and start over, so the 65th entry gets 1 and the 70th gets 6. The 64
  // entries kept are the 7th to the 70th, which makes 7 the oldest.
  EXPECT_EQ(I[1], 6);   // newest
  EXPECT_EQ(I[2], 7);   // oldest
  uint16_t Sequence = I[2];
  size_t Gathered = 0;
  while (Gathered < I[0]) {
    // A small answer holds seven entries, as 2 + 7 * 16 = 114 bytes fit in 128 and an eighth would
    // need 130. Nine reads from 7 gather 63 entries; the tenth asks for 70, past the log's size,
    // and must bring just the last one.
    const Reply R = Entries(H, true, false, Sequence, 0xFFFF);
    const uint16_t Count = Get16(R.Data.data());
    // Without this exit an answer with no entries would keep the loop running forever.
    if (Count == 0) {
      break;
    }
    EXPECT_LE(2u + Count * 16u, 128u);
    Gathered += Count;
    Sequence = static_cast<uint16_t>(Sequence + Count);
  }
  EXPECT_EQ(Gathered, 64u);

  // The large payload returns them all at once.
  const Reply Large = Entries(H, true, false, 0, 0xFFFF);
  ASSERT_EQ(Large.General, 0);
  ASSERT_EQ(Get16(Large.Data.data()), 7);  // the small-answer room, for the small request
  // 0x0A is the thermal log (2) plus the large payload (8). The small answer then carries just the
  // count, and the entries are fetched with ReadLarge.
  std::vector<uint8_t> In = Payload({0x0A});
  Put16(In.data() + 3, 0xFFFF);
  const Reply All = Send(H, 0x08, 0x05, In);
  ASSERT_EQ(Get16(All.Data.data()), 64);
  const std::vector<uint8_t> Bytes = ReadLarge(H, 64 * 16);
  ASSERT_EQ(Bytes.size(), 64u * 16u);
  // The large payload has no leading count, so the first sequence number is at 12 and not at 2 +
  // 12. Entries come oldest first, from 7 round to 6.
  EXPECT_EQ(Get16(Bytes.data() + 12), 7);
  EXPECT_EQ(Get16(Bytes.data() + 63 * 16 + 12), 6);
}

// A description's error-log entries: laid out as the firmware returns them,
// each numbered by its log, the temperature as the firmware's word.
TEST(ErrorLogDescriptionTest, EntriesAndCountersFromTheDescription) {
  const sim::Platform P = sim::ParseDescription(
      "slot 0.0.0.0.1 = pmem thermal-error=1600000000:-1:1:1 thermal-error=7:25:0:0"
      " media-error-high=9:5:3:2:0x1000:0x2000:6 counters=1,2,3,4 earlier-counters=5,6,7,8\n",
      "logs");
  const auto Found = std::find_if(P.Modules.begin(), P.Modules.end(), [](const sim::PmemModule &M) {
    return M.Where.Socket == 0 && M.Where.Controller == 0 && M.Where.Channel == 0;
  });
  ASSERT_NE(Found, P.Modules.end());
  // The index equals the selector bits of the 08:05 request: 2 for thermal, 1 for high priority.
  // Index 1 is thus the high-priority media log.
  const sim::ErrorLog &Thermal = Found->ErrorLogs[2];
  ASSERT_EQ(Thermal.Entries.size(), 2u);
  EXPECT_EQ(Get64(Thermal.Entries[0].Bytes.data()), 1600000000u);
  // The temperature is sign and magnitude: -1 degree is 0x8000 | 16 = 0x8010. The two last fields,
  // both 1, set bits 16 and 19, giving 0x0009 in the upper half.
  EXPECT_EQ(Get32(Thermal.Entries[0].Bytes.data() + 8), 0x00098010u);
  EXPECT_EQ(Get16(Thermal.Entries[0].Bytes.data() + 12), 1);
  EXPECT_EQ(Get32(Thermal.Entries[1].Bytes.data() + 8), 0x00000190u);
  EXPECT_EQ(Get16(Thermal.Entries[1].Bytes.data() + 12), 2);

  const sim::ErrorLog &Media = Found->ErrorLogs[1];
  ASSERT_EQ(Media.Entries.size(), 1u);
  const uint8_t *E = Media.Entries[0].Bytes.data();
  EXPECT_EQ(Get64(E), 9u);
  EXPECT_EQ(Get64(E + 8), 0x1000u);
  EXPECT_EQ(Get64(E + 16), 0x2000u);
  // The description's order differs from the entry's: its last field, 6, goes to byte 24, while
  // fields two to four, 5:3:2, go to bytes 25 to 27.
  EXPECT_EQ(E[24], 6);
  EXPECT_EQ(E[25], 5);
  EXPECT_EQ(E[26], 3);
  EXPECT_EQ(E[27], 2);
  // Numbering starts at 1 in this log too, although the thermal log already used 1 and 2.
  EXPECT_EQ(Get16(E + 28), 1);
  EXPECT_TRUE(Found->ErrorLogs[0].Entries.empty());
  EXPECT_TRUE(Found->ErrorLogs[3].Entries.empty());

  EXPECT_EQ(Found->Counters, (std::array<uint64_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(Found->CounterTotalsBefore, (std::array<uint64_t, 4>{5, 6, 7, 8}));

  // Each text breaks one rule: too few fields, a temperature whose 2048 * 16 = 0x8000 would run
  // into the sign bit, a value of 8 where 1 was accepted, and three counters instead of four.
  for (const char *Bad : {"pmem.media-error = 1:2:3\n", "pmem.thermal-error = 1:2048:0:0\n",
                          "pmem.thermal-error = 1:20:8:0\n", "pmem.counters = 1,2,3\n"}) {
    EXPECT_THROW(sim::ParseDescription(Bad, "bad"), sim::Error) << Bad;
  }
}

}  // namespace
