// The shim's entry of the module pass-through, on a scripted module device.

#include <shim/PassThru.h>
#include <os/Os.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the module core's record offers the pass-through.
struct ModuleRecord {
  UINT16 DimmID;
  UINT32 DeviceHandle;
};

class DefaultPassThruTest : public ::testing::Test {
protected:
  void SetUp () override {
    sCurrent       = this;
    mSaved         = gOsDeviceIoctl;
    gOsDeviceIoctl = &DefaultPassThruTest::Ioctl;
    mCmd.reset (new FW_CMD{});
  }
  void TearDown () override {
    gOsDeviceIoctl = mSaved;
    sCurrent       = nullptr;
  }

  static INT32 Ioctl (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32) {
    DefaultPassThruTest &Self = *sCurrent;
    Self.mHandles.push_back (Handle);
    // While the request runs the record names the device.
    Self.mDimmIdsSeen.push_back (Self.mCmd->DimmID);
    if (Self.mFail) {
      return -1;
    }
    uint8_t *pReply = static_cast<uint8_t *>(pRequest->pReply);
    std::memcpy (pReply + 28, &Self.mGeneral, 2);
    std::memcpy (pReply + 30, &Self.mExtended, 2);
    return 0;
  }

  static inline DefaultPassThruTest *sCurrent = nullptr;
  OS_DEVICE_IOCTL         mSaved = nullptr;
  std::unique_ptr<FW_CMD> mCmd;
  std::vector<UINT16>     mHandles;
  std::vector<UINT32>     mDimmIdsSeen;
  bool                    mFail = false;
  uint16_t                mGeneral = 0;
  uint16_t                mExtended = 0;
};

TEST_F (DefaultPassThruTest, SendsToTheDeviceAndPutsTheBuildersIdBack) {
  struct Case {
    const char *Name;
    bool        Fail;
    uint16_t    General;
    EFI_STATUS  Expected;
    UINT8       DsmStatus;
  };
  const Case Cases[] = {
    { "success", false, 0, EFI_SUCCESS, 0 },
    { "module failure", false, 3, EFI_DEVICE_ERROR, 3 },
    { "request failure", true, 0, EFI_DEVICE_ERROR, 0 },
  };
  const ModuleRecord Module = { 0x0021, 0x00011203 };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mHandles.clear ();
    mDimmIdsSeen.clear ();
    mCmd.reset (new FW_CMD{});
    mCmd->DimmID = Module.DimmID;
    mFail        = Each.Fail;
    mGeneral     = Each.General;

    EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 1000000), Each.Expected);
    EXPECT_EQ (mHandles, std::vector<UINT16>{ 0x1203 });
    EXPECT_EQ (mDimmIdsSeen, std::vector<UINT32>{ 0x00011203 });
    EXPECT_EQ (mCmd->DimmID, 0x0021u);
    EXPECT_EQ (mCmd->DsmStatus, Each.DsmStatus);
  }
}

TEST_F (DefaultPassThruTest, NullArgumentsSendNothing) {
  const ModuleRecord Module = { 1, 1 };
  EXPECT_EQ (DefaultPassThru (static_cast<const ModuleRecord *>(nullptr), mCmd.get (), 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DefaultPassThru (&Module, nullptr, 0), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (mHandles.empty ());
}

}  // namespace
