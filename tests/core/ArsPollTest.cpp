// Waiting for the scrub control operation, on the instant clock against the
// simulated module's long-operation status.

#include <core/FwCmdTransport.h>
#include <shim/BootServices.h>

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using coretest::CoreSimTest;

// The tests share one pattern: take the module record, arm the simulated long operation, poll,
// then check the status, the number of reads and the clock.
class ArsPollTest : public CoreSimTest {
protected:
  void SetLongOperation (uint8_t Opcode, uint8_t SubOpcode, uint32_t BusyReads, uint8_t Status = 0) {
    sim::LongOperation &Op = SimModule ().LongOp;
    Op.Present   = true;
    Op.Opcode    = Opcode;
    Op.SubOpcode = SubOpcode;
    Op.BusyReads = BusyReads;
    Op.Status    = Status;
    // The traffic is cleared last, so a later count covers only what the poll itself sends.
    sim::PlatformChanged ();
    sim::ClearTraffic ();
  }

  static size_t StatusReads () {
    size_t Reads = 0;
    for (const auto &Entry : sim::Traffic ()) {
      EXPECT_EQ (Entry.Opcode, PtGetLog);
      EXPECT_EQ (Entry.SubOpcode, SubopLongOperationStat);
      Reads++;
    }
    return Reads;
  }
};

// The operation reads busy three times and the fourth read ends the poll: 4 reads with 3 waits of
// 100 ms between them, so 300 ms.
TEST_F (ArsPollTest, PollsEveryHundredMillisecondsUntilNotBusy) {
  auto pDimm = Dimm ();
  SetLongOperation (0x05, 0x04, 3);
  const UINT64 Start = ShimMonotonicMilliseconds ();
  EXPECT_EQ (PollOnArsDeviceBusy (pDimm.get (), 2), EFI_SUCCESS);
  EXPECT_EQ (StatusReads (), 4u);
  EXPECT_EQ (ShimMonotonicMilliseconds () - Start, 300u);
}

// 1000 busy reads outlast the limit: 2 s at 100 ms a poll gives 20 reads, and the wait after the
// last one also counts, hence 2000 ms.
TEST_F (ArsPollTest, TwentyBusyPollsInTwoSecondsTimeOut) {
  auto pDimm = Dimm ();
  SetLongOperation (0x05, 0x04, 1000);
  const UINT64 Start = ShimMonotonicMilliseconds ();
  EXPECT_EQ (PollOnArsDeviceBusy (pDimm.get (), 2), EFI_TIMEOUT);
  EXPECT_EQ (StatusReads (), 20u);
  EXPECT_EQ (ShimMonotonicMilliseconds () - Start, 2000u);
}

// A different opcode pair ends the poll on the first read, although the operation would stay busy
// for five.
TEST_F (ArsPollTest, AnotherLongOperationIsADeviceError) {
  auto pDimm = Dimm ();
  SetLongOperation (0x09, 0x00, 5);
  EXPECT_EQ (PollOnArsDeviceBusy (pDimm.get (), 2), EFI_DEVICE_ERROR);
  EXPECT_EQ (StatusReads (), 1u);
}

TEST_F (ArsPollTest, AFailedReadEndsThePoll) {
  auto pDimm = Dimm ();
  SetLongOperation (0x05, 0x04, 5);
  sim::Fault Fault;
  Fault.Opcode    = PtGetLog;
  Fault.SubOpcode = SubopLongOperationStat;
  Fault.Kind      = sim::FaultKind::FirmwareStatus;
  // Firmware status 0x07 comes back as EFI_SECURITY_VIOLATION and is not retried as busy.
  Fault.Status    = 0x07;
  AddFault (Fault);
  EXPECT_EQ (PollOnArsDeviceBusy (pDimm.get (), 2), EFI_SECURITY_VIOLATION);
  EXPECT_EQ (StatusReads (), 1u);
}

TEST_F (ArsPollTest, NoPollsMeansNothingIsSent) {
  auto pDimm = Dimm ();
  SetLongOperation (0x05, 0x04, 0);
  EXPECT_EQ (PollOnArsDeviceBusy (pDimm.get (), 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PollOnArsDeviceBusy (nullptr, 2), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

}  // namespace
