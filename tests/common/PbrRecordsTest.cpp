// Firmware commands and firmware tables as session records.

#include "PbrTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

using pbrtest::Bytes;
using pbrtest::Fill;
using pbrtest::Get32;
using pbrtest::Put32;

struct Sizes {
  UINT32 Input = 0;
  UINT32 LargeInput = 0;
  UINT32 Output = 0;
  UINT32 LargeOutput = 0;
};

class PbrRecords : public pbrtest::PbrFixture {
protected:
  void SetUp () override {
    PbrFixture::SetUp ();
    gPbrContext.Mode = PBR_MODE_RECORD;
  }

  static std::unique_ptr<FW_CMD> Command (UINT8 Opcode, UINT8 SubOpcode, const Sizes &With) {
    std::unique_ptr<FW_CMD> Cmd (new FW_CMD{});
    Cmd->Opcode                 = Opcode;
    Cmd->SubOpcode              = SubOpcode;
    Cmd->DimmID                 = 0x1001;
    Cmd->InputPayloadSize       = With.Input;
    Cmd->InputLargePayloadSize  = With.LargeInput;
    Cmd->OutputPayloadSize      = With.Output;
    Cmd->OutputLargePayloadSize = With.LargeOutput;
    for (size_t Index = 0; Index < sizeof (Cmd->InputPayload); Index++) {
      Cmd->InputPayload[Index] = static_cast<UINT8>(0x10 + Index);
    }
    for (size_t Index = 0; Index < sizeof (Cmd->OutputPayload); Index++) {
      Cmd->OutputPayload[Index] = static_cast<UINT8>(0x80 + Index);
    }
    for (size_t Index = 0; Index < std::min<size_t> (With.LargeInput, SIZE_1MB); Index++) {
      Cmd->InputLargePayload[Index] = static_cast<UINT8>(Index * 3);
    }
    for (size_t Index = 0; Index < std::min<size_t> (With.LargeOutput, SIZE_1MB); Index++) {
      Cmd->OutputLargePayload[Index] = static_cast<UINT8>(Index * 7);
    }
    Cmd->Status = 7;
    return Cmd;
  }

  // A command as playback gets it: the builder's record, outputs not yet there.
  static std::unique_ptr<FW_CMD> Blank (UINT8 Opcode, UINT8 SubOpcode) {
    std::unique_ptr<FW_CMD> Cmd (new FW_CMD{});
    Cmd->Opcode    = Opcode;
    Cmd->SubOpcode = SubOpcode;
    Cmd->DimmID    = 0x0021;
    Cmd->DsmStatus = 0x33;
    std::memset (Cmd->OutputPayload, 0xEE, sizeof (Cmd->OutputPayload));
    std::memset (Cmd->OutputLargePayload, 0xEE, 64);
    return Cmd;
  }

  static Bytes Record (INT32 Index) {
    VOID   *pData = nullptr;
    UINT32 Size   = 0;
    EXPECT_EQ (PbrGetData (PBR_PASS_THRU_SIG, Index, &pData, &Size, nullptr), EFI_SUCCESS);
    Bytes Result (static_cast<UINT8 *>(pData), static_cast<UINT8 *>(pData) + Size);
    ReleasePool (pData);
    return Result;
  }

  static void StartPlayback () {
    gPbrContext.Mode = PBR_MODE_PLAYBACK;
    for (PBR_PARTITION &Partition : gPbrContext.Partitions) {
      Partition.CurrentOffset = 0;
    }
  }
};

TEST_F (PbrRecords, CommandRecordHoldsRequestInputsResponseAndOutputs) {
  auto Cmd = Command (0x06, 0x01, { 128, 0, 128, 0 });
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Cmd.get (), EFI_DEVICE_ERROR), EFI_SUCCESS);

  UINT32 Count, Size, Offset;
  ASSERT_EQ (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, &Count, &Size, &Offset), EFI_SUCCESS);
  EXPECT_EQ (Offset, 324u);
  const Bytes Data = Record (0);
  ASSERT_EQ (Data.size (), 312u);
  UINT64 Value;
  std::memcpy (&Value, &Data[0], 8);
  EXPECT_EQ (Value, 0xDEADBEEFull);
  EXPECT_EQ (Get32 (&Data[8]), 0x1001u);
  EXPECT_EQ (Data[12], 0x06);
  EXPECT_EQ (Data[13], 0x01);
  EXPECT_EQ (Get32 (&Data[16]), 128u);
  EXPECT_EQ (Get32 (&Data[20]), 0u);
  EXPECT_EQ (Bytes (Data.begin () + 24, Data.begin () + 152), Fill (128, 0x10));
  std::memcpy (&Value, &Data[152], 8);
  EXPECT_EQ (Value, 0x55AA55AAull);
  std::memcpy (&Value, &Data[160], 8);
  EXPECT_EQ (Value, EFI_DEVICE_ERROR);
  EXPECT_EQ (Get32 (&Data[168]), 0x1001u);
  EXPECT_EQ (Get32 (&Data[172]), 128u);
  EXPECT_EQ (Get32 (&Data[176]), 0u);
  EXPECT_EQ (Data[180], 7);
  EXPECT_EQ (Bytes (Data.begin () + 184, Data.end ()), Fill (128, 0x80));
}

TEST_F (PbrRecords, RecordingNeedsRecordModeAndPayloadsInsideTheirAreas) {
  auto Cmd = Command (0x01, 0x00, { 0, 0, 128, 0 });
  for (PBR_MODE Mode : { PBR_MODE_NORMAL, PBR_MODE_PLAYBACK }) {
    gPbrContext.Mode = Mode;
    EXPECT_EQ (PbrSetPassThruRecord (&gPbrContext, Cmd.get (), EFI_SUCCESS), EFI_SUCCESS);
  }
  EXPECT_EQ (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, nullptr, nullptr, nullptr), EFI_NOT_FOUND);

  gPbrContext.Mode = PBR_MODE_RECORD;
  const Sizes Oversized[] = {
    { 141, 0, 0, 0 },
    { 0, SIZE_1MB + 1, 0, 0 },
    { 0, 0, 129, 0 },
    { 0, 0, 0, SIZE_1MB + 1 },
  };
  for (const Sizes &Each : Oversized) {
    auto Big = Command (0x01, 0x00, Each);
    Errors ();
    EXPECT_EQ (PbrSetPassThruRecord (&gPbrContext, Big.get (), EFI_SUCCESS), EFI_INVALID_PARAMETER);
    ExpectOneError ("Command 0x1:0x0 not recorded: a payload size exceeds its area");
  }
  EXPECT_EQ (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (PbrSetPassThruRecord (nullptr, Cmd.get (), EFI_SUCCESS), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrSetPassThruRecord (&gPbrContext, nullptr, EFI_SUCCESS), EFI_INVALID_PARAMETER);
}

TEST_F (PbrRecords, PlaybackAnswersTheCommandFromItsRecord) {
  auto Recorded = Command (0x08, 0x02, { 4, 5000, 16, 3000 });
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Recorded.get (), EFI_DEVICE_ERROR), EFI_SUCCESS);
  // Nothing happens outside playback.
  auto Cmd = Blank (0x08, 0x02);
  EFI_STATUS Answer = 0x55;
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), &Answer), EFI_SUCCESS);
  EXPECT_EQ (Answer, 0x55u);

  StartPlayback ();
  ASSERT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), &Answer), EFI_SUCCESS);
  EXPECT_EQ (Answer, EFI_DEVICE_ERROR);
  EXPECT_EQ (Cmd->Status, 7);
  EXPECT_EQ (Cmd->OutputPayloadSize, 16u);
  EXPECT_EQ (Cmd->OutputLargePayloadSize, 3000u);
  EXPECT_EQ (Bytes (Cmd->OutputPayload, Cmd->OutputPayload + 16), Fill (16, 0x80));
  EXPECT_EQ (Cmd->OutputPayload[16], 0xEE);
  EXPECT_EQ (0, std::memcmp (Cmd->OutputLargePayload, Recorded->OutputLargePayload, 3000));
  // The input side and the DSM status stay the builder's.
  EXPECT_EQ (Cmd->DimmID, 0x0021u);
  EXPECT_EQ (Cmd->DsmStatus, 0x33);
  EXPECT_EQ (Cmd->InputPayloadSize, 0u);
  EXPECT_EQ (Cmd->InputPayload[0], 0);

  // Consumed: nothing is left.
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), &Answer), EFI_NOT_FOUND);
  EXPECT_NE (mOutput.Text ().find ("Failed to get data!!!!\n"), std::string::npos);
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PbrRecords, AnotherCommandFailsAndConsumesTheRecord) {
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Command (0x01, 0x00, { 0, 0, 128, 0 }).get (), EFI_SUCCESS),
             EFI_SUCCESS);
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Command (0x02, 0x00, { 0, 0, 128, 0 }).get (), EFI_SUCCESS),
             EFI_SUCCESS);
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Command (0x02, 0x03, { 0, 0, 128, 0 }).get (), EFI_SUCCESS),
             EFI_SUCCESS);
  StartPlayback ();
  Errors ();

  auto Cmd = Blank (0x08, 0x00);
  EFI_STATUS Answer = 0x55;
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), &Answer), EFI_LOAD_ERROR);
  ExpectOneError ("Get Passthru Opcode mismatch, expected 0x8, received 0x1");
  EXPECT_EQ (Answer, 0x55u);
  EXPECT_EQ (Cmd->OutputPayload[0], 0xEE);
  EXPECT_EQ (Cmd->OutputPayloadSize, 0u);

  auto Sub = Blank (0x02, 0x01);
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Sub.get (), &Answer), EFI_LOAD_ERROR);
  ExpectOneError ("Get Passthru SubOpcode mismatch, expected 0x1, received 0x0");

  auto Next = Blank (0x02, 0x03);
  EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Next.get (), &Answer), EFI_SUCCESS);
  EXPECT_EQ (Answer, EFI_SUCCESS);
  EXPECT_EQ (Next->OutputPayload[0], 0x80);
}

TEST_F (PbrRecords, DamagedCommandRecordsFailBeforeTheCommandIsTouched) {
  // A record with I = 4, L = 8, O = 16, P = 32: 56 + 60 bytes.
  ASSERT_EQ (PbrSetPassThruRecord (&gPbrContext, Command (0x04, 0x01, { 4, 8, 16, 32 }).get (), EFI_SUCCESS),
             EFI_SUCCESS);
  const Bytes Good = Record (0);
  ASSERT_EQ (Good.size (), 116u);
  const size_t Response = 24 + 4 + 8;

  struct Case {
    const char *Name;
    size_t      Size;
    size_t      PatchAt;   // 0: no change
    uint32_t    Patch;
    const char *Error;
  };
  const Case Cases[] = {
    { "20 bytes", 20, 0, 0, "Failed to skip past the pass through request" },
    { "input payload cut", 26, 0, 0, "Failed to skip past the InputPayload" },
    { "input payload larger than the record", 116, 16, 0x7FFFFFFF, "Failed to skip past the InputPayload" },
    { "large input cut", 30, 0, 0, "Failed to skip past the InputLargePayload" },
    { "large input wrapping", 116, 20, 0xFFFFFFF0u, "Failed to skip past the InputLargePayload" },
    { "response cut", Response + 31, 0, 0, "Failed to skip past the PbrPassThruResp" },
    { "output cut", Response + 32 + 15, 0, 0, "Failed to skip past the OutputPayload" },
    { "large output cut", 115, 0, 0, "Failed to skip past the OutputLargePayload" },
    { "output above 128 bytes", 116, Response + 20, 129, "Recorded output sizes 129 and 32 exceed" },
    { "large output above 1 MiB", 116, Response + 24, SIZE_1MB + 1, "Recorded output sizes 16 and 1048577 exceed" },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    pbrtest::ResetContext (gPbrContext);
    Bytes Damaged = Good;
    if (Each.PatchAt != 0) {
      Put32 (Damaged, Each.PatchAt, Each.Patch);
    }
    Damaged.resize (Each.Size);
    gPbrContext.Mode = PBR_MODE_RECORD;
    ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Damaged.data (), static_cast<UINT32>(Damaged.size ()), TRUE,
                           nullptr, nullptr), EFI_SUCCESS);
    StartPlayback ();
    Errors ();

    auto Cmd = Blank (0x04, 0x01);
    EFI_STATUS Answer = 0x55;
    EXPECT_EQ (PbrGetPassThruRecord (&gPbrContext, Cmd.get (), &Answer), EFI_LOAD_ERROR);
    ExpectOneError (Each.Error);
    EXPECT_EQ (Answer, 0x55u);
    EXPECT_EQ (Cmd->Status, 0);
    EXPECT_EQ (Cmd->OutputPayloadSize, 0u);
    EXPECT_EQ (Cmd->OutputLargePayloadSize, 0u);
    EXPECT_EQ (Bytes (Cmd->OutputPayload, Cmd->OutputPayload + 128), Bytes (128, 0xEE));
    EXPECT_EQ (Bytes (Cmd->OutputLargePayload, Cmd->OutputLargePayload + 64), Bytes (64, 0xEE));
  }
}

TEST_F (PbrRecords, TablesKeepTheirLatestRecordAndPlayBackTheSameEachTime) {
  const Bytes First  = Fill (300, 1);
  const Bytes Latest = Fill (200, 9);
  ASSERT_EQ (PbrSetTableRecord (&gPbrContext, PBR_TABLE_NFIT, First.data (), 300), EFI_SUCCESS);
  ASSERT_EQ (PbrSetTableRecord (&gPbrContext, PBR_TABLE_NFIT, Latest.data (), 200), EFI_SUCCESS);
  UINT32 Count, Size, Offset;
  ASSERT_EQ (PbrGetPartitionInfo (PBR_NFIT_SIG, &Count, &Size, &Offset), EFI_SUCCESS);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (PbrSetTableRecord (&gPbrContext, 5, Latest.data (), 200), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrSetTableRecord (&gPbrContext, 0, Latest.data (), 200), EFI_INVALID_PARAMETER);

  // Outside playback the outputs stay as they are.
  VOID   *pTable = reinterpret_cast<VOID *>(1);
  UINT32 TableSize = 3;
  EXPECT_EQ (PbrGetTableRecord (&gPbrContext, PBR_TABLE_NFIT, &pTable, &TableSize), EFI_SUCCESS);
  EXPECT_EQ (pTable, reinterpret_cast<VOID *>(1));
  EXPECT_EQ (TableSize, 3u);

  StartPlayback ();
  for (int Fetch = 0; Fetch < 2; Fetch++) {
    pTable = nullptr;
    ASSERT_EQ (PbrGetTableRecord (&gPbrContext, PBR_TABLE_NFIT, &pTable, &TableSize), EFI_SUCCESS);
    EXPECT_EQ (Bytes (static_cast<UINT8 *>(pTable), static_cast<UINT8 *>(pTable) + TableSize), Latest);
    ReleasePool (pTable);
  }
  // Recording is over.
  EXPECT_EQ (PbrSetTableRecord (&gPbrContext, PBR_TABLE_PCAT, First.data (), 300), EFI_SUCCESS);
  EXPECT_EQ (PbrGetTableRecord (&gPbrContext, PBR_TABLE_PCAT, &pTable, &TableSize), EFI_NOT_FOUND);
  EXPECT_NE (mOutput.Text ().find ("Failed to GET smbios\n"), std::string::npos);
  EXPECT_EQ (PbrGetTableRecord (&gPbrContext, 9, &pTable, &TableSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrGetTableRecord (nullptr, PBR_TABLE_NFIT, &pTable, &TableSize), EFI_INVALID_PARAMETER);
}

}  // namespace
