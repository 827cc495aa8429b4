// The shim's entry of the module pass-through, on a scripted module device,
// also while a session records or plays back.

#include <shim/PassThru.h>
#include <common/PbrRecords.h>
#include <os/Os.h>
#include <shim/DebugLogInternal.h>

#include "common/PbrTestSupport.h"
#include "shim/OutputCapture.h"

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
    pbrtest::ResetContext (gPbrContext);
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
    const UINT32 Length = 4;
    std::memcpy (pReply + 32, &Length, 4);
    std::memcpy (pReply + 36, "\xA1\xA2\xA3\xA4", 4);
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

// A command as a builder makes it: output wanted, DimmID the builder's.
std::unique_ptr<FW_CMD>
Built (
  UINT8  Opcode
  )
{
  std::unique_ptr<FW_CMD> Cmd (new FW_CMD{});
  Cmd->Opcode            = Opcode;
  Cmd->DimmID            = 0x0021;
  Cmd->OutputPayloadSize = 128;
  return Cmd;
}

TEST_F (DefaultPassThruTest, RecordingStoresEveryCommandWithItsAnswer) {
  const ModuleRecord Module = { 0x0021, 0x00011203 };
  gPbrContext.Mode = PBR_MODE_RECORD;

  mCmd = Built (0x01);
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_SUCCESS);
  mCmd     = Built (0x02);
  mGeneral  = 1;
  mExtended = 7;
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_DEVICE_ERROR);
  EXPECT_EQ (mCmd->DimmID, 0x0021u);
  EXPECT_EQ (mHandles.size (), 2u);

  struct Expected {
    UINT8      Opcode;
    EFI_STATUS Status;
    UINT8      Fis;
    UINT8      FirstOutput;
  };
  const Expected Records[] = { { 0x01, EFI_SUCCESS, 0, 0xA1 }, { 0x02, EFI_DEVICE_ERROR, 7, 0 } };
  for (INT32 Index = 0; Index < 2; Index++) {
    SCOPED_TRACE (Index);
    VOID   *pData = nullptr;
    UINT32 Size   = 0;
    ASSERT_EQ (PbrGetData (PBR_PASS_THRU_SIG, Index, &pData, &Size, nullptr), EFI_SUCCESS);
    ASSERT_EQ (Size, 56u + 128);
    const UINT8 *pRecord = static_cast<const UINT8 *>(pData);
    // The device handle, not the builder's DimmID, in request and response.
    EXPECT_EQ (pbrtest::Get32 (pRecord + 8), 0x00011203u);
    EXPECT_EQ (pRecord[12], Records[Index].Opcode);
    EXPECT_EQ (pbrtest::Get32 (pRecord + 24 + 16), 0x00011203u);
    UINT64 Status;
    std::memcpy (&Status, pRecord + 24 + 8, 8);
    EXPECT_EQ (Status, Records[Index].Status);
    EXPECT_EQ (pRecord[24 + 28], Records[Index].Fis);
    EXPECT_EQ (pRecord[56], Records[Index].FirstOutput);
    ReleasePool (pData);
  }
}

TEST_F (DefaultPassThruTest, FailureToRecordIsLoggedAndChangesNothing) {
  const ModuleRecord Module = { 0x0021, 0x00011203 };
  OutputCapture      Output;
  DebugLogSetState (TRUE, 1, 1);
  gPbrContext.Mode = PBR_MODE_RECORD;

  // More small output wanted than the record can take from the command.
  mCmd                    = Built (0x01);
  mCmd->OutputPayloadSize = 200;
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_SUCCESS);
  EXPECT_EQ (mCmd->DimmID, 0x0021u);
  EXPECT_EQ (mCmd->OutputPayload[0], 0xA1);
  EXPECT_NE (Output.Text ().find ("PBR failed to record transaction. RC: 0x2\n"), std::string::npos);
  EXPECT_EQ (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
}

TEST_F (DefaultPassThruTest, PlaybackAnswersFromTheSessionWithoutTheDevice) {
  const ModuleRecord Module = { 0x0021, 0x00011203 };
  OutputCapture      Output;
  gPbrContext.Mode = PBR_MODE_RECORD;
  mCmd = Built (0x01);
  ASSERT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_SUCCESS);
  mCmd      = Built (0x02);
  mGeneral  = 1;
  mExtended = 7;
  ASSERT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_DEVICE_ERROR);
  mCmd = Built (0x03);
  ASSERT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_DEVICE_ERROR);

  gPbrContext.Mode                        = PBR_MODE_PLAYBACK;
  gPbrContext.Partitions[0].CurrentOffset = 0;
  mHandles.clear ();
  mFail = true;

  mCmd = Built (0x01);
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_SUCCESS);
  EXPECT_EQ (mCmd->OutputPayload[0], 0xA1);
  EXPECT_EQ (mCmd->DimmID, 0x0021u);
  mCmd = Built (0x02);
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_DEVICE_ERROR);
  EXPECT_EQ (mCmd->Status, 7);
  // Another command than the recorded one fails as a playback error.
  mCmd = Built (0x09);
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_LOAD_ERROR);
  // The session is used up.
  EXPECT_EQ (DefaultPassThru (&Module, mCmd.get (), 0), EFI_NOT_FOUND);
  EXPECT_TRUE (mHandles.empty ());
}

}  // namespace
