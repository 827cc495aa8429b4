// The wait for firmware staging of the firmware load, over a protocol whose
// module answers are chosen per test: a staged image ends the wait, a failed
// update operation ends it with its reason, and an image never reported
// staged ends it after the last poll. The clock is instant.

#include <cli/commands/LoadCommand.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// What the stub module answers.
struct ModuleScript {
  unsigned    StagedAfterReads = 0;      // 0: never staged
  // The defaults describe an update that is still running, so a test changes just the fields it is
  // about.
  UINT8       Opcode           = 0x09;
  UINT8       SubOpcode        = 0x00;
  EFI_STATUS  LongOpResult     = EFI_NO_RESPONSE;
  bool        LongOpFails      = false;
  // The two counters are raised by the stubs and let the tests check how often the module was
  // asked.
  unsigned    ImageInfoReads   = 0;
  unsigned    LongOpReads      = 0;
};

// The stubs are plain functions in a protocol table and have no test object to reach, so their
// script is shared here.
ModuleScript gScript;

EFI_STATUS EFIAPI StubGetDimm (NVMDIMM_CONFIG_PROTOCOL *, UINT16, UINT16 Categories, DIMM_INFO *pDimmInfo) {
  EXPECT_EQ (Categories, DIMM_INFO_CATEGORY_FW_IMAGE_INFO);
  gScript.ImageInfoReads++;
  // The read is counted before the comparison, so a value of 3 gives a staged image from the third
  // read onwards. Before that, the caller's version fields stay untouched.
  if (gScript.StagedAfterReads != 0 && gScript.ImageInfoReads >= gScript.StagedAfterReads) {
    pDimmInfo->StagedFwVersion.FwProduct = 2;
    pDimmInfo->StagedFwVersion.FwBuild   = 1600;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI StubGetLongOpStatus (NVMDIMM_CONFIG_PROTOCOL *, UINT16, UINT8 *pOpcode, UINT8 *pSubOpcode, UINT16 *,
                                       UINT32 *, EFI_STATUS *pResult) {
  gScript.LongOpReads++;
  // A failing call returns before it writes any output, so the caller gets no operation or result
  // to judge.
  if (gScript.LongOpFails) {
    return EFI_DEVICE_ERROR;
  }
  *pOpcode    = gScript.Opcode;
  *pSubOpcode = gScript.SubOpcode;
  *pResult    = gScript.LongOpResult;
  return EFI_SUCCESS;
}

class LoadCommandTest : public ::testing::Test {
 protected:
  void SetUp () override {
    // Clears the script and counters left by the test before.
    gScript = ModuleScript ();
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    // With the instant clock a stall moves the shim's time forward without real waiting, so the
    // tests can measure the stalls.
    ShimSetInstantClock (TRUE);
    mProtocol.GetDimm         = StubGetDimm;
    mProtocol.GetLongOpStatus = StubGetLongOpStatus;
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
    mDimm.DimmID     = 1;
    // ModuleHas looks the module up by this handle, so the two values must agree.
    mDimm.DimmHandle = 0x0001;
  }

  void TearDown () override {
    FreeCommandStatus (&mStatus);
    // The clock is a global setting and is put back for tests outside this fixture.
    ShimSetInstantClock (FALSE);
  }

  // Waits for the one module. mReturnCode and mNvmCode go in as well as out: an error already in
  // mReturnCode keeps the module from being asked.
  EFI_STATUS Wait () {
    return BlockForFwStage (nullptr, mStatus, &mProtocol, &mReturnCode, &mNvmCode, &mDimm, 1);
  }

  bool ModuleHas (NVM_STATUS Code) { return IsSetNvmStatus (GetObjectStatus (mStatus, 0x0001), Code); }

  NVMDIMM_CONFIG_PROTOCOL mProtocol{};
  COMMAND_STATUS          *mStatus = nullptr;
  DIMM_INFO               mDimm{};
  EFI_STATUS              mReturnCode = EFI_SUCCESS;
  NVM_STATUS              mNvmCode    = NVM_SUCCESS;
};

TEST_F (LoadCommandTest, AStagedImageEndsTheWait) {
  gScript.StagedAfterReads = 3;
  const UINT64 Before      = ShimMonotonicMilliseconds ();
  // The reads of passes one and two find nothing and the third finds the image. The wait returns
  // at once, without a third stall.
  EXPECT_EQ (Wait (), EFI_SUCCESS);
  EXPECT_EQ (mNvmCode, NVM_SUCCESS_FW_RESET_REQUIRED);
  EXPECT_EQ (mReturnCode, EFI_SUCCESS);
  EXPECT_TRUE (ModuleHas (NVM_SUCCESS_FW_RESET_REQUIRED));
  // Two unfinished passes, each followed by a stall.
  EXPECT_EQ (ShimMonotonicMilliseconds () - Before, 2u * FW_STAGE_POLL_MICROSECONDS / 1000);
}

// The wait itself succeeds here, as it came to an end; the failure is reported in the module's own
// return code and status. A result without a code of its own, such as EFI_BAD_BUFFER_SIZE, maps to
// NVM_ERR_LONG_OP_UNKNOWN.
TEST_F (LoadCommandTest, AFailedUpdateEndsTheWaitWithItsReason) {
  const struct {
    EFI_STATUS Result;
    NVM_STATUS Code;
  } Cases[] = {
    { EFI_DEVICE_ERROR, NVM_ERR_DEVICE_ERROR },
    { EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED_COMMAND },
    { EFI_SECURITY_VIOLATION, NVM_ERR_FW_UPDATE_AUTH_FAILURE },
    { EFI_ABORTED, NVM_ERR_LONG_OP_ABORTED },
    { EFI_BAD_BUFFER_SIZE, NVM_ERR_LONG_OP_UNKNOWN },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Code);
    gScript              = ModuleScript ();
    gScript.LongOpResult = C.Result;
    // Without this reset the error of the case before would make the wait skip the module. The
    // command status is not reset, so each case needs a code that no earlier case has set.
    mReturnCode          = EFI_SUCCESS;
    EXPECT_EQ (Wait (), EFI_SUCCESS);
    EXPECT_EQ (mNvmCode, C.Code);
    EXPECT_EQ (mReturnCode, C.Result);
    EXPECT_TRUE (ModuleHas (C.Code));
    EXPECT_FALSE (ModuleHas (NVM_ERR_FW_IMAGE_REJECTED));
    // One read shows that the failure ended the wait in the first pass.
    EXPECT_EQ (gScript.ImageInfoReads, 1u);
  }
}

// Neither a running update, another operation's failure nor a module that
// cannot be asked ends the wait before the last poll.
TEST_F (LoadCommandTest, AnImageNeverStagedIsRejectedAfterTheLastPoll) {
  const auto Running = [] { gScript.LongOpResult = EFI_NO_RESPONSE; };
  const auto Other   = [] { gScript.Opcode = 0x05; gScript.SubOpcode = 0x04; gScript.LongOpResult = EFI_DEVICE_ERROR; };
  const auto Silent  = [] { gScript.LongOpFails = true; };
  // Each lambda has a type of its own, and the unary plus turns it into a plain function pointer
  // so that the list has one element type.
  for (void (*Script) () : { +Running, +Other, +Silent }) {
    gScript     = ModuleScript ();
    mReturnCode = EFI_SUCCESS;
    Script ();
    const UINT64 Before = ShimMonotonicMilliseconds ();
    // Unlike a failed update, running out of polls makes the wait itself return an error.
    EXPECT_EQ (Wait (), EFI_ABORTED);
    EXPECT_EQ (mNvmCode, NVM_ERR_FW_IMAGE_REJECTED);
    EXPECT_EQ (mReturnCode, EFI_ABORTED);
    EXPECT_TRUE (ModuleHas (NVM_ERR_FW_IMAGE_REJECTED));
    EXPECT_EQ (gScript.ImageInfoReads, static_cast<unsigned> (FW_STAGE_POLL_COUNT));
    // The last poll is followed by a stall too, so the time is the full poll count times the
    // interval.
    EXPECT_EQ (ShimMonotonicMilliseconds () - Before, FW_STAGE_POLL_COUNT * (FW_STAGE_POLL_MICROSECONDS / 1000u));
  }
}

// The earlier code and status must come through unchanged, and neither stub may be called.
TEST_F (LoadCommandTest, AModuleWithAnEarlierErrorIsNotAsked) {
  mReturnCode = EFI_ABORTED;
  mNvmCode    = NVM_INFO_FW_UNCHANGED;
  EXPECT_EQ (Wait (), EFI_SUCCESS);
  EXPECT_EQ (mNvmCode, NVM_INFO_FW_UNCHANGED);
  EXPECT_EQ (mReturnCode, EFI_ABORTED);
  EXPECT_EQ (gScript.ImageInfoReads + gScript.LongOpReads, 0u);
}

TEST_F (LoadCommandTest, MoreModulesThanTheDriverHoldsAreNotWaitedFor) {
  // The arrays really hold MAX_DIMMS + 1 entries, so the count passed is true and the limit alone
  // stops the wait.
  std::vector<DIMM_INFO>  Dimms (MAX_DIMMS + 1);
  std::vector<EFI_STATUS> Returns (Dimms.size (), EFI_SUCCESS);
  std::vector<NVM_STATUS> Codes (Dimms.size (), NVM_SUCCESS);
  EXPECT_EQ (BlockForFwStage (nullptr, mStatus, &mProtocol, Returns.data (), Codes.data (), Dimms.data (),
                              static_cast<UINT32> (Dimms.size ())),
             EFI_SUCCESS);
  EXPECT_EQ (gScript.ImageInfoReads + gScript.LongOpReads, 0u);
}

}  // namespace
