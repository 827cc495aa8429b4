// Firmware update transfer, through the real transport to the simulated
// modules.

#include "TransferTestSupport.h"

#include <common/PlatformIds.h>
#include <core/FwUpdate.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using coretest::Get16;
using coretest::Pattern;
using coretest::ScriptedAnswer;
using coretest::ScriptedRequest;

constexpr uint16_t kUpdate    = 0x0900;
constexpr uint16_t kGetScrub  = 0x0404;
constexpr uint16_t kStopScrub = 0x0504;

struct Packet {
  uint16_t Number;
  uint8_t  Phase;
};

bool operator== (const Packet &A, const Packet &B) { return A.Number == B.Number && A.Phase == B.Phase; }

void PrintTo (const Packet &P, std::ostream *pOut) { *pOut << "#" << P.Number << " phase " << int (P.Phase); }

class FwUpdateTest : public coretest::TransferTest {
protected:
  void SetUp () override {
    TransferTest::SetUp ();
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
    mpDimm = UseDimm ();
  }

  void TearDown () override {
    FreeCommandStatus (&mStatus);
    TransferTest::TearDown ();
  }

  // An image the simulated module takes: module type and vendor in place.
  static std::vector<uint8_t> Image (size_t Size) {
    std::vector<uint8_t> Bytes = Pattern (Size, 9);
    const uint32_t Type        = FW_IMAGE_MODULE_TYPE;
    const uint16_t Vendor      = IMAGE_VENDOR_ID;
    std::memcpy (Bytes.data (), &Type, 4);
    std::memcpy (Bytes.data () + 16, &Vendor, 2);
    return Bytes;
  }

  static std::vector<Packet> Packets () {
    std::vector<Packet> Found;
    for (const sim::TrafficEntry &E : Sent (0x09, 0x00)) {
      const uint16_t Word = Get16 (E.Input.data ());
      Found.push_back ({ static_cast<uint16_t>(Word >> 2), static_cast<uint8_t>(Word & 3) });
    }
    return Found;
  }

  EFI_STATUS Update (const std::vector<uint8_t> &Bytes) {
    return FwCmdUpdateFw (mpDimm, Bytes.data (), Bytes.size (), &mNvmStatus, mStatus);
  }

  OBJECT_STATUS *ModuleStatus () { return GetObjectStatus (mStatus, mpDimm->DeviceHandle); }

  // Records the module's progress as the command status shows it when each
  // update packet leaves; the simulator answers everything.
  void WatchProgress () {
    UseScript ([this] (const ScriptedRequest &R) -> std::optional<ScriptedAnswer> {
      if (R.Opcode == 0x09) {
        const OBJECT_STATUS *pObject = ModuleStatus ();
        mProgress.push_back (pObject == nullptr ? -1 : pObject->Progress);
      }
      return std::nullopt;
    });
  }

  static sim::Fault UpdateFault (sim::FaultKind Kind, uint16_t Status, int32_t Remaining) {
    return { sim::kAnyModule, 0x09, 0x00, Kind, Status, Remaining };
  }

  DIMM             *mpDimm     = nullptr;
  COMMAND_STATUS   *mStatus    = nullptr;
  NVM_STATUS       mNvmStatus  = 0xABCD;
  std::vector<int> mProgress;
};

TEST_F (FwUpdateTest, SmallPayloadSendsNumberedPacketsWithTheirPhases) {
  const struct {
    size_t              Size;
    std::vector<Packet> Expected;
  } Cases[] = {
    { 130, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
    { 128, { { 0, 0 }, { 1, 2 } } },
    { 200, { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 } } },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Size);
    EditModules ([] (sim::PmemModule &) {});
    mpDimm = UseDimm ();
    SmallPayloadOnly ();
    const std::vector<uint8_t> Bytes = Image (C.Size);

    sim::ClearTraffic ();
    ASSERT_EQ (Update (Bytes), EFI_SUCCESS);
    EXPECT_EQ (mNvmStatus, NVM_SUCCESS_FW_RESET_REQUIRED);
    EXPECT_TRUE (mpDimm->FwImageStaged);
    EXPECT_TRUE (SimModule ().Staged);
    EXPECT_EQ (Packets (), C.Expected);
    EXPECT_EQ (Commands (), std::vector<uint16_t> (C.Expected.size (), kUpdate));

    // 64 image bytes a packet; the last one's rest is zero.
    const auto Sends = Sent (0x09, 0x00);
    for (size_t i = 0; i < Sends.size (); ++i) {
      const std::vector<uint8_t> &In = Sends[i].Input;
      EXPECT_EQ (In[2], 1);
      const size_t Length = std::min<size_t> (64, C.Size - 64 * i);
      EXPECT_TRUE (std::equal (In.begin () + 4, In.begin () + 4 + Length, Bytes.begin () + 64 * i));
      EXPECT_TRUE (std::all_of (In.begin () + 4 + Length, In.begin () + 128, [] (uint8_t b) { return b == 0; }));
    }
  }
}

TEST_F (FwUpdateTest, LargestImageUsesEveryPacketNumber) {
  SmallPayloadOnly ();
  const std::vector<uint8_t> Bytes = Image (UPDATE_FIRMWARE_MAX_IMAGE_SIZE);

  sim::ClearTraffic ();
  ASSERT_EQ (Update (Bytes), EFI_SUCCESS);
  const std::vector<Packet> Sends = Packets ();
  ASSERT_EQ (Sends.size (), UPDATE_FIRMWARE_MAX_PACKETS);
  EXPECT_EQ (Sends.back (), (Packet{ UPDATE_FIRMWARE_MAX_PACKETS - 1, 2 }));
  EXPECT_EQ (Sends[UPDATE_FIRMWARE_MAX_PACKETS - 2], (Packet{ UPDATE_FIRMWARE_MAX_PACKETS - 2, 1 }));
  EXPECT_TRUE (SimModule ().Staged);
}

TEST_F (FwUpdateTest, LargePayloadSendsTheImageInOneCommand) {
  for (size_t Size : { size_t (4099), size_t (UPDATE_FIRMWARE_MAX_IMAGE_SIZE) }) {
    SCOPED_TRACE (Size);
    EditModules ([] (sim::PmemModule &) {});
    mpDimm                           = UseDimm ();
    const std::vector<uint8_t> Bytes = Image (Size);

    sim::ClearTraffic ();
    ASSERT_EQ (Update (Bytes), EFI_SUCCESS);
    EXPECT_EQ (mNvmStatus, NVM_SUCCESS_FW_RESET_REQUIRED);
    EXPECT_EQ (Packets (), (std::vector<Packet>{ { 0, 0 } }));
    EXPECT_EQ (Sent (0x09, 0x00).at (0).Input[2], 0);
    EXPECT_EQ (Commands (), (std::vector<uint16_t>{ kUpdate }));
    // The simulated module staged what it found in the large input.
    EXPECT_TRUE (SimModule ().Staged);
    EXPECT_EQ (SimModule ().StagedBuild, Get16 (Bytes.data () + 41));
  }
}

TEST_F (FwUpdateTest, BusyPacketGoesAgainAfterAScrubCheck) {
  SmallPayloadOnly ();
  AddFault (UpdateFault (sim::FaultKind::Busy, 5, 2));
  WatchProgress ();

  sim::ClearTraffic ();
  ASSERT_EQ (Update (Image (130)), EFI_SUCCESS);
  EXPECT_EQ (mNvmStatus, NVM_SUCCESS_FW_RESET_REQUIRED);
  EXPECT_EQ (Commands (), (std::vector<uint16_t>{ kUpdate, kGetScrub, kUpdate, kGetScrub, kUpdate, kUpdate, kUpdate }));
  EXPECT_EQ (Packets (), (std::vector<Packet>{ { 0, 0 }, { 0, 0 }, { 0, 0 }, { 1, 1 }, { 2, 2 } }));
  // Progress rises before each send; the in-progress mark is gone at the end.
  EXPECT_EQ (mProgress, (std::vector<int>{ 0, 0, 0, 49, 98 }));
  ASSERT_NE (ModuleStatus (), nullptr);
  EXPECT_FALSE (IsSetNvmStatus (ModuleStatus (), NVM_OPERATION_IN_PROGRESS));
}

TEST_F (FwUpdateTest, ScrubCheckStopsARunningScrubAndIgnoresFailures) {
  const struct {
    const char            *Name;
    bool                  Running;
    bool                  CheckFails;
    std::vector<uint16_t> Expected;
  } Cases[] = {
    { "scrub idle", false, false, { kUpdate, kGetScrub, kUpdate } },
    { "scrub running", true, false, { kUpdate, kGetScrub, kStopScrub, 0x0804, 0x0804, kUpdate } },
    { "check refused", true, true, { kUpdate, kGetScrub, kUpdate } },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    EditModules ([&C] (sim::PmemModule &M) {
      if (C.Running) {
        M.ArsRunning = 1;
        M.ArsStart   = 0x1000;
        M.ArsCurrent = 0x2000;
        M.ArsEnd     = 0x100000;
      }
    });
    mpDimm = UseDimm ();
    AddFault (UpdateFault (sim::FaultKind::Busy, 5, 1));
    if (C.CheckFails) {
      AddFault ({ sim::kAnyModule, 0x04, 0x04, sim::FaultKind::FirmwareStatus, 3, -1 });
    }

    sim::ClearTraffic ();
    ASSERT_EQ (Update (Image (4096)), EFI_SUCCESS);
    EXPECT_EQ (Commands (), C.Expected);
    EXPECT_EQ (SimModule ().ArsRunning != 0, C.Running && C.CheckFails);
  }
}

TEST_F (FwUpdateTest, TenthBusyAnswerEndsTheTransfer) {
  SmallPayloadOnly ();
  AddFault (UpdateFault (sim::FaultKind::Busy, 5, -1));

  sim::ClearTraffic ();
  EXPECT_EQ (Update (Image (130)), EFI_ABORTED);
  EXPECT_EQ (mNvmStatus, NVM_ERR_BUSY_DEVICE);
  EXPECT_FALSE (mpDimm->FwImageStaged);
  EXPECT_EQ (Sent (0x09, 0x00).size (), 10u);
  EXPECT_EQ (Sent (0x04, 0x04).size (), 9u);
  EXPECT_FALSE (IsSetNvmStatus (ModuleStatus (), NVM_OPERATION_IN_PROGRESS));
}

TEST_F (FwUpdateTest, BusyAnswersCountOverTheWholeTransfer) {
  SmallPayloadOnly ();
  // Every other packet is answered busy, so accepted packets come between
  // the busy answers.
  unsigned Updates = 0;
  UseScript ([&Updates] (const ScriptedRequest &R) -> std::optional<ScriptedAnswer> {
    if (R.Opcode == 0x09 && Updates++ % 2 == 0) {
      return ScriptedAnswer{ 1, 5, {} };
    }
    return std::nullopt;
  });

  EXPECT_EQ (Update (Image (64 * 20)), EFI_ABORTED);
  EXPECT_EQ (mNvmStatus, NVM_ERR_BUSY_DEVICE);
  // Ten busy answers with nine accepted packets between them.
  EXPECT_EQ (Updates, 19u);
  EXPECT_FALSE (mpDimm->FwImageStaged);
}

TEST_F (FwUpdateTest, RefusedPacketEndsWithTheRawStatus) {
  const struct {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
    NVM_STATUS     Expected;
  } Cases[] = {
    { "already staged", sim::FaultKind::FirmwareStatus, 21, NVM_ERR_FW_ALREADY_STAGED },
    { "invalid parameter", sim::FaultKind::FirmwareStatus, 1, NVM_ERR_COMMAND_FAILED },
    { "no response", sim::FaultKind::NoResponse, 0, NVM_ERR_COMMAND_FAILED },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    EditModules ([] (sim::PmemModule &) {});
    mpDimm = UseDimm ();
    SmallPayloadOnly ();
    AddFault (UpdateFault (C.Kind, C.Status, -1));

    sim::ClearTraffic ();
    EXPECT_EQ (Update (Image (130)), EFI_DEVICE_ERROR);
    EXPECT_EQ (mNvmStatus, C.Expected);
    EXPECT_EQ (Sent (0x09, 0x00).size (), 1u);
    EXPECT_EQ (Commands ().size (), 1u);
    EXPECT_FALSE (mpDimm->FwImageStaged);
  }
}

TEST_F (FwUpdateTest, SecondImageBeforeTheRebootIsAlreadyStaged) {
  ASSERT_EQ (Update (Image (4096)), EFI_SUCCESS);
  mNvmStatus = 0;
  EXPECT_EQ (Update (Image (4096)), EFI_DEVICE_ERROR);
  EXPECT_EQ (mNvmStatus, NVM_ERR_FW_ALREADY_STAGED);
}

TEST_F (FwUpdateTest, RefusedImagesSendNothing) {
  const std::vector<uint8_t> Bytes = Image (UPDATE_FIRMWARE_MAX_IMAGE_SIZE + 1);
  const struct {
    const char  *Name;
    bool        Module;
    const UINT8 *pImage;
    UINT64      Size;
    bool        Status;
  } Cases[] = {
    { "empty image", true, Bytes.data (), 0, true },
    { "larger than a transfer carries", true, Bytes.data (), UPDATE_FIRMWARE_MAX_IMAGE_SIZE + 1, true },
    { "no image", true, nullptr, 128, true },
    { "no status", true, Bytes.data (), 128, false },
    { "no module", false, Bytes.data (), 128, true },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    SetObjProgress (mStatus, mpDimm->DeviceHandle, 5);
    mNvmStatus = 0xABCD;
    sim::ClearTraffic ();
    EXPECT_EQ (FwCmdUpdateFw (C.Module ? mpDimm : nullptr, C.pImage, C.Size, C.Status ? &mNvmStatus : nullptr, mStatus),
               EFI_INVALID_PARAMETER);
    EXPECT_EQ (mNvmStatus, 0xABCD);
    EXPECT_TRUE (sim::Traffic ().empty ());
    EXPECT_FALSE (mpDimm->FwImageStaged);
    EXPECT_EQ (IsSetNvmStatus (ModuleStatus (), NVM_OPERATION_IN_PROGRESS), !C.Module);
  }
}

}  // namespace
