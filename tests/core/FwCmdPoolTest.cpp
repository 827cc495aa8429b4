// The kept command record: whatever the command before wrote, the next
// record handed out is zero throughout.

#include "TransferTestSupport.h"

#include <core/FwCmdPool.h>
#include <core/PcdTransfer.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Offset of the first byte that is not zero, or -1.
std::ptrdiff_t FirstSetByte (const FW_CMD *pCmd) {
  const auto *pBytes = reinterpret_cast<const uint8_t *>(pCmd);
  for (size_t Index = 0; Index < sizeof (FW_CMD); ++Index) {
    if (pBytes[Index] != 0) {
      return static_cast<std::ptrdiff_t>(Index);
    }
  }
  return -1;
}

// Every small part of the record set, as a command and its answer leave it.
void DirtySmallParts (FW_CMD *pCmd) {
  std::memset (pCmd->InputPayload, 0xA5, sizeof (pCmd->InputPayload));
  std::memset (pCmd->OutputPayload, 0x5A, sizeof (pCmd->OutputPayload));
  pCmd->InputPayloadSize  = FW_CMD_INPUT_PAYLOAD_SIZE;
  pCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  pCmd->DimmID            = 0x1001;
  pCmd->Opcode            = 0x06;
  pCmd->SubOpcode         = 0x01;
  pCmd->Status            = 0x07;
  pCmd->DsmStatus         = 0x02;
}

TEST (FwCmdPoolTest, ReusedRecordIsZeroWhateverTheCommandBeforeWrote) {
  const struct {
    const char *Name;
    UINT32      InputWritten;     // large bytes written, with the size sent
    UINT32      OutputWritten;
    UINT32      InputAtRelease;   // the sizes the record holds when released
    UINT32      OutputAtRelease;
  } kCases[] = {
    { "small command", 0, 0, 0, 0 },
    { "large write and read", 4096 + 17, 128 * 1024, 4096 + 17, 128 * 1024 },
    { "whole areas", FW_CMD_LARGE_PAYLOAD_SIZE, FW_CMD_LARGE_PAYLOAD_SIZE, FW_CMD_LARGE_PAYLOAD_SIZE,
      FW_CMD_LARGE_PAYLOAD_SIZE },
    // One record sent twice, the second time without large payloads.
    { "sizes dropped after the send", 64 * 1024, 300, 0, 0 },
    { "sizes beyond the areas", FW_CMD_LARGE_PAYLOAD_SIZE, FW_CMD_LARGE_PAYLOAD_SIZE, 0xFFFFFFFFu, 0x80000000u },
  };
  for (const auto &C : kCases) {
    SCOPED_TRACE (C.Name);
    FW_CMD *pCmd = AllocateFwCmd ();
    ASSERT_NE (pCmd, nullptr);
    ASSERT_EQ (FirstSetByte (pCmd), -1);

    DirtySmallParts (pCmd);
    pCmd->InputLargePayloadSize  = C.InputWritten;
    pCmd->OutputLargePayloadSize = C.OutputWritten;
    std::memset (pCmd->InputLargePayload, 0xC3, C.InputWritten);
    NoteFwCmdLargeSizes (pCmd);
    std::memset (pCmd->OutputLargePayload, 0x3C, C.OutputWritten);
    pCmd->InputLargePayloadSize  = C.InputAtRelease;
    pCmd->OutputLargePayloadSize = C.OutputAtRelease;
    FreeFwCmd (pCmd);

    FW_CMD *pNext = AllocateFwCmd ();
    ASSERT_NE (pNext, nullptr);
    EXPECT_EQ (pNext, pCmd) << "the record is kept";
    EXPECT_EQ (FirstSetByte (pNext), -1);
    FreeFwCmd (pNext);
  }
  ReleaseFwCmdPool ();
}

TEST (FwCmdPoolTest, RecordsNotLentAreReleasedNotKept) {
  // Two at once (a command sent while another is being built), and one from
  // the plain pool: only the last one lent is kept; the sanitizer build
  // shows the others released.
  FW_CMD *pOuter = AllocateFwCmd ();
  FW_CMD *pInner = AllocateFwCmd ();
  auto   *pPlain = static_cast<FW_CMD *>(AllocateZeroPool (sizeof (FW_CMD)));
  ASSERT_NE (pOuter, nullptr);
  ASSERT_NE (pInner, nullptr);
  ASSERT_NE (pPlain, nullptr);
  std::memset (pOuter->OutputLargePayload, 0x77, 1024);
  std::memset (pPlain->InputLargePayload, 0x77, 1024);
  DirtySmallParts (pInner);
  FreeFwCmd (pInner);
  FreeFwCmd (pOuter);
  FreeFwCmd (pPlain);
  FreeFwCmd (nullptr);

  FW_CMD *pNext = AllocateFwCmd ();
  ASSERT_NE (pNext, nullptr);
  EXPECT_EQ (pNext, pInner);
  EXPECT_EQ (FirstSetByte (pNext), -1);

  // Released outside the pool, a lent record is just gone.
  ReleasePool (pNext);
  pNext = AllocateFwCmd ();
  ASSERT_NE (pNext, nullptr);
  EXPECT_EQ (FirstSetByte (pNext), -1);
  FreeFwCmd (pNext);
  ReleaseFwCmdPool ();
}

class FwCmdPoolTransferTest : public coretest::TransferTest {};

// Real large-payload commands through the transport to a simulated module:
// a whole label-partition write fills the large input area, its read the
// large output area; the record after each is zero, and a small command
// after them reads its answer from a clean record.
TEST_F (FwCmdPoolTransferTest, CommandAfterLargePayloadCommandSeesZeros) {
  EditModules ([] (sim::PmemModule &M) { M.Pcd2 = coretest::Pattern (8 * 1024, 2); });
  SetAttributes (FisTransportAuto, FisPayloadAuto);
  ResetPcdTransferState ();
  DIMM *pDimm = UseDimm ();

  FW_CMD *pKept = AllocateFwCmd ();
  ASSERT_NE (pKept, nullptr);
  FreeFwCmd (pKept);

  std::vector<uint8_t> Written = coretest::Pattern (8 * 1024, 9);
  sim::ClearTraffic ();
  ASSERT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, Written.data (),
                                         static_cast<UINT32> (Written.size ())),
             EFI_SUCCESS);
  EXPECT_FALSE (Sent (OS_LARGE_PAYLOAD_OPCODE, OS_LARGE_PAYLOAD_SUBOP_WRITE).empty ());
  FW_CMD *pNext = AllocateFwCmd ();
  ASSERT_EQ (pNext, pKept) << "the write used the kept record";
  EXPECT_EQ (FirstSetByte (pNext), -1);
  FreeFwCmd (pNext);

  // A fresh module record, so that the read goes to the module.
  pDimm = UseDimm ();
  sim::ClearTraffic ();
  UINT8 *pData = nullptr;
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  EXPECT_EQ (std::vector<uint8_t> (pData, pData + Written.size ()), Written);
  ReleasePool (pData);
  EXPECT_FALSE (Sent (OS_LARGE_PAYLOAD_OPCODE, OS_LARGE_PAYLOAD_SUBOP_READ).empty ());
  pNext = AllocateFwCmd ();
  ASSERT_EQ (pNext, pKept) << "the read used the kept record";
  EXPECT_EQ (FirstSetByte (pNext), -1);
  FreeFwCmd (pNext);

  UINT32 Size = 0;
  ASSERT_EQ (FwCmdGetPlatformConfigDataSize (pDimm, PCD_LSA_PARTITION_ID, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, Written.size ());
  ReleaseFwCmdPool ();
}

}  // namespace
