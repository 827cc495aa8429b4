// The session of playback and record: partitions, tags, modes and images.

#include "PbrTestSupport.h"

#include <shim/BootServices.h>

#include <memory>
#include <string>

namespace {

using pbrtest::Bytes;
using pbrtest::Fill;
using pbrtest::Get32;
using pbrtest::Put32;

constexpr UINT32 kTable = SIGNATURE_32 ('T', 'A', 'B', 'L');

class PbrSession : public pbrtest::PbrFixture {
protected:
  static Bytes Data (UINT32 Signature, INT32 Index, EFI_STATUS Expected = EFI_SUCCESS) {
    VOID   *pData = nullptr;
    UINT32 Size   = 0;
    EXPECT_EQ (PbrGetData (Signature, Index, &pData, &Size, nullptr), Expected);
    Bytes Result;
    if (pData != nullptr) {
      Result.assign (static_cast<UINT8 *>(pData), static_cast<UINT8 *>(pData) + Size);
      ReleasePool (pData);
    }
    return Result;
  }

  static void Info (UINT32 Signature, UINT32 &Count, UINT32 &Size, UINT32 &Offset) {
    ASSERT_EQ (PbrGetPartitionInfo (Signature, &Count, &Size, &Offset), EFI_SUCCESS);
  }

  // A session holding two partitions of 1,120 and 240 bytes.
  static void TwoPartitions () {
    ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
    const Bytes Hundred = Fill (100, 1);
    const Bytes Twelve  = Fill (12, 7);
    ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Hundred.data (), 100, FALSE, nullptr, nullptr), EFI_SUCCESS);
    ASSERT_EQ (PbrSetData (PBR_TAG_SIG, Twelve.data (), 12, FALSE, nullptr, nullptr), EFI_SUCCESS);
  }

  static Bytes Image () {
    VOID   *pImage = nullptr;
    UINT32 Size    = 0;
    EXPECT_EQ (PbrGetSession (&pImage, &Size), EFI_SUCCESS);
    Bytes Result (static_cast<UINT8 *>(pImage), static_cast<UINT8 *>(pImage) + Size);
    ReleasePool (pImage);
    return Result;
  }
};

TEST_F (PbrSession, AppendedRecordsGrowTheirPartitionTenAtATime) {
  for (UINT8 Index = 0; Index < 11; Index++) {
    const Bytes Record = Fill (100, Index);
    VOID  *pRecord = nullptr;
    INT32 RecordIndex = -1;
    ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Record.data (), 100, FALSE, &pRecord, &RecordIndex), EFI_SUCCESS);
    EXPECT_EQ (RecordIndex, Index);
    EXPECT_EQ (Bytes (static_cast<UINT8 *>(pRecord), static_cast<UINT8 *>(pRecord) + 100), Record);

    UINT32 Count, Size, Offset;
    Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
    EXPECT_EQ (Count, Index + 1u);
    EXPECT_EQ (Offset, 112u * (Index + 1u));
    EXPECT_EQ (Size, Index < 10 ? 1120u : 2240u);
  }
  // Records written before the growth are still in place.
  for (UINT8 Index = 0; Index < 11; Index++) {
    EXPECT_EQ (Data (PBR_PASS_THRU_SIG, Index), Fill (100, Index));
  }
  EXPECT_EQ (PbrGetPartitionInfo (kTable, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
}

TEST_F (PbrSession, OverwriteKeepsOneRecordSizedToFit) {
  const Bytes Small = Fill (20, 1);
  const Bytes Large = Fill (300, 2);
  UINT32      Count, Size, Offset;

  ASSERT_EQ (PbrSetData (kTable, Small.data (), 20, TRUE, nullptr, nullptr), EFI_SUCCESS);
  Info (kTable, Count, Size, Offset);
  EXPECT_EQ (Size, 32u);
  EXPECT_EQ (Count, 1u);

  ASSERT_EQ (PbrSetData (kTable, Large.data (), 300, TRUE, nullptr, nullptr), EFI_SUCCESS);
  Info (kTable, Count, Size, Offset);
  EXPECT_EQ (Size, 312u);
  EXPECT_EQ (Offset, 312u);
  EXPECT_EQ (Data (kTable, 0), Large);

  // A smaller record reuses the buffer.
  ASSERT_EQ (PbrSetData (kTable, Small.data (), 20, TRUE, nullptr, nullptr), EFI_SUCCESS);
  Info (kTable, Count, Size, Offset);
  EXPECT_EQ (Size, 312u);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (Data (kTable, 0), Small);

  // Without data the record is there to be filled, and holds nothing old.
  VOID *pRecord = nullptr;
  ASSERT_EQ (PbrSetData (kTable, nullptr, 20, TRUE, &pRecord, nullptr), EFI_SUCCESS);
  EXPECT_EQ (Data (kTable, 0), Bytes (20, 0));
}

TEST_F (PbrSession, HundredPartitionsAtMost) {
  const UINT8 Byte = 0x5A;
  for (UINT32 Index = 1; Index <= MAX_PARTITIONS; Index++) {
    ASSERT_EQ (PbrSetData (Index, &Byte, 1, TRUE, nullptr, nullptr), EFI_SUCCESS);
  }
  Errors ();
  EXPECT_EQ (PbrSetData (MAX_PARTITIONS + 1, &Byte, 1, TRUE, nullptr, nullptr), EFI_OUT_OF_RESOURCES);
  ExpectOneError ("Ran out of PBR partition space.  Increase MAX_PARTITIONS");
  // Existing ones still take records.
  EXPECT_EQ (PbrSetData (MAX_PARTITIONS, &Byte, 1, FALSE, nullptr, nullptr), EFI_SUCCESS);
  // Signature 0 marks unused slots and is no partition.
  EXPECT_EQ (PbrSetData (0, &Byte, 1, FALSE, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PbrSession, ReadingTheNextRecordMovesTheOffsetReadingByIndexDoesNot) {
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (4, 1).data (), 4, FALSE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (6, 2).data (), 6, FALSE, nullptr, nullptr), EFI_SUCCESS);
  gPbrContext.Partitions[0].CurrentOffset = 0;

  UINT32 Count, Size, Offset;
  EXPECT_EQ (Data (PBR_PASS_THRU_SIG, 1), Fill (6, 2));
  Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
  EXPECT_EQ (Offset, 0u);

  EXPECT_EQ (Data (PBR_PASS_THRU_SIG, -1), Fill (4, 1));
  EXPECT_EQ (Data (PBR_PASS_THRU_SIG, -1), Fill (6, 2));
  Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
  EXPECT_EQ (Offset, 34u);
  // After the last one: nothing, and the offset stays.
  EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, -1, EFI_NOT_FOUND).empty ());
  EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, 2, EFI_NOT_FOUND).empty ());
  Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
  EXPECT_EQ (Offset, 34u);

  VOID *pData;
  UINT32 DataSize;
  EXPECT_EQ (PbrGetData (PBR_PASS_THRU_SIG, -2, &pData, &DataSize, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrGetData (PBR_PASS_THRU_SIG, 0, nullptr, &DataSize, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrGetData (kTable, 0, &pData, &DataSize, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (PbrGetData (0, 0, &pData, &DataSize, nullptr), EFI_NOT_FOUND);
}

TEST_F (PbrSession, DamagedRecordsInAPartitionAreNotRead) {
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (8, 1).data (), 8, FALSE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (8, 2).data (), 8, FALSE, nullptr, nullptr), EFI_SUCCESS);
  PBR_PARTITION &Partition = gPbrContext.Partitions[0];

  struct Case {
    const char *Name;
    size_t      Offset;
    uint32_t    Value;
  };
  const Case Cases[] = {
    { "second record claims more than the buffer", 20 + 4, 0xFFFFFFF0u },
    { "second record without its signature", 20, 0x12345678u },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    uint32_t Saved;
    std::memcpy (&Saved, Partition.pBuffer + Each.Offset, 4);
    std::memcpy (Partition.pBuffer + Each.Offset, &Each.Value, 4);
    Partition.CurrentOffset = 20;
    EXPECT_EQ (Data (PBR_PASS_THRU_SIG, 0), Fill (8, 1));
    EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, 1, EFI_NOT_FOUND).empty ());
    EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, -1, EFI_NOT_FOUND).empty ());
    EXPECT_EQ (pbrtest::Val (Partition.CurrentOffset), 20u);
    std::memcpy (Partition.pBuffer + Each.Offset, &Saved, 4);
  }
  // A read position beyond the buffer reads nothing.
  Partition.CurrentOffset = 0xFFFFFFF0u;
  EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, -1, EFI_NOT_FOUND).empty ());
  // More records counted than there are: the walk stops at the buffer's end.
  Partition.RecordCount = 1000;
  EXPECT_TRUE (Data (PBR_PASS_THRU_SIG, 500, EFI_NOT_FOUND).empty ());
}

TEST_F (PbrSession, ModesAndTheirConditions) {
  PBR_MODE Mode = 7;
  ASSERT_EQ (PbrGetMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, PBR_MODE_NORMAL);
  EXPECT_EQ (PbrGetMode (nullptr), EFI_INVALID_PARAMETER);

  // Playback needs a session.
  EXPECT_EQ (PbrSetMode (PBR_MODE_PLAYBACK), EFI_NOT_READY);
  ASSERT_EQ (PbrGetMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, PBR_MODE_NORMAL);

  ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, nullptr, 4, FALSE, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ (PbrSetMode (PBR_MODE_PLAYBACK), EFI_SUCCESS);
  EXPECT_EQ (PbrSetMode (9), EFI_SUCCESS);
  ASSERT_EQ (PbrGetMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, 9u);

  // Normal drops the session: playback is refused again.
  EXPECT_EQ (PbrSetMode (PBR_MODE_NORMAL), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (gPbrContext.pMainHeader), nullptr);
  EXPECT_EQ (PbrGetPartitionInfo (PBR_PASS_THRU_SIG, nullptr, nullptr, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (PbrSetMode (PBR_MODE_PLAYBACK), EFI_NOT_READY);

  // Freeing keeps the mode.
  ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  EXPECT_EQ (PbrFreeSession (), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (gPbrContext.pMainHeader), nullptr);
  EXPECT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_RECORD);
}

TEST_F (PbrSession, TagsRecordWherePartitionsStand) {
  UINT32 Count = 9;
  EXPECT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"outside", u"0", nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrGetTagCount (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 0u);
  EXPECT_EQ (PbrGetTagCount (nullptr), EFI_INVALID_PARAMETER);

  ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  EXPECT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, nullptr, u"0", nullptr), EFI_INVALID_PARAMETER);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (8, 1).data (), 8, FALSE, nullptr, nullptr), EFI_SUCCESS);

  UINT32 First = 9, Second = 9;
  ASSERT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"show -dimm", u"0", &First), EFI_SUCCESS);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (8, 2).data (), 8, FALSE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrSetTag (0x12345678, u"start \u00e9", u"description", &Second), EFI_SUCCESS);
  EXPECT_EQ (First, 0u);
  EXPECT_EQ (Second, 1u);
  ASSERT_EQ (PbrGetTagCount (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 2u);

  // The first tag saw only the command partition; its record is 22 + 8 +
  // the two texts long.
  const Bytes Tag0 = Data (PBR_TAG_SIG, 0);
  ASSERT_EQ (Tag0.size (), 22u + 8 + 10 + 1);
  EXPECT_EQ (Get32 (&Tag0[12]), Tag0.size ());
  EXPECT_EQ (Get32 (&Tag0[16]), 1u);
  EXPECT_EQ (Get32 (&Tag0[20]), PBR_PASS_THRU_SIG);
  EXPECT_EQ (Get32 (&Tag0[24]), 20u);

  UINT32         TagId = 0, Entries = 0;
  CHAR16         *pName = nullptr, *pDescription = nullptr;
  PBR_TAG_ENTRY  *pEntries = nullptr;
  ASSERT_EQ (PbrGetTag (1, &TagId, &pName, &pDescription, &pEntries, &Entries), EFI_SUCCESS);
  EXPECT_EQ (TagId, 0x12345678u);
  EXPECT_EQ (std::u16string (pName), u"start \u00e9");
  EXPECT_EQ (std::u16string (pDescription), u"description");
  // The second saw both, its own partition with the new tag in it.
  ASSERT_EQ (Entries, 2u);
  EXPECT_EQ (pbrtest::Val (pEntries[0].Signature), PBR_PASS_THRU_SIG);
  EXPECT_EQ (pbrtest::Val (pEntries[0].Offset), 40u);
  EXPECT_EQ (pbrtest::Val (pEntries[1].Signature), PBR_TAG_SIG);
  EXPECT_EQ (pbrtest::Val (pEntries[1].Offset), 12u + Tag0.size () + 12 + 22 + 16 + 7 + 11);
  ReleasePool (pName);
  ReleasePool (pDescription);
  ReleasePool (pEntries);

  EXPECT_EQ (PbrGetTag (2, &TagId, &pName, &pDescription, nullptr, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (PbrGetTag (0, &TagId, nullptr, &pDescription, nullptr, nullptr), EFI_INVALID_PARAMETER);

  // Back to the first tag; a partition that it does not name starts over.
  ASSERT_EQ (PbrSetData (kTable, Fill (4, 3).data (), 4, TRUE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrResetSession (0), EFI_SUCCESS);
  UINT32 RecordCount, Size, Offset;
  Info (PBR_PASS_THRU_SIG, RecordCount, Size, Offset);
  EXPECT_EQ (Offset, 20u);
  Info (kTable, RecordCount, Size, Offset);
  EXPECT_EQ (Offset, 0u);
  Info (PBR_TAG_SIG, RecordCount, Size, Offset);
  EXPECT_EQ (Offset, 0u);
  EXPECT_EQ (Data (PBR_PASS_THRU_SIG, -1), Fill (8, 2));
  EXPECT_EQ (PbrResetSession (5), EFI_NOT_FOUND);
}

TEST_F (PbrSession, DamagedTagsAreRefused) {
  ASSERT_EQ (PbrSetSession (nullptr, 0), EFI_SUCCESS);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  ASSERT_EQ (PbrSetData (PBR_PASS_THRU_SIG, Fill (8, 1).data (), 8, FALSE, nullptr, nullptr), EFI_SUCCESS);
  ASSERT_EQ (PbrSetTag (PBR_COMMAND_TAG_ID, u"name", u"text", nullptr), EFI_SUCCESS);
  PBR_PARTITION &Tags = gPbrContext.Partitions[1];
  ASSERT_EQ (pbrtest::Val (Tags.Signature), PBR_TAG_SIG);
  UINT8 *pTag = Tags.pBuffer + sizeof (PBR_DATA_RECORD);
  const UINT32 Length = 22 + 8 + 4 + 4;

  struct Case {
    const char *Name;
    size_t      Offset;
    uint8_t     Value;
  };
  const Case Cases[] = {
    { "entry count reaching past the record", 16, 0xFF },
    { "description without its terminator", Length - 1, 'x' },
  };
  Errors ();
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    const UINT8 Saved = pTag[Each.Offset];
    pTag[Each.Offset] = Each.Value;
    UINT32 TagId;
    CHAR16 *pName = nullptr, *pDescription = nullptr;
    EXPECT_EQ (PbrGetTag (0, &TagId, &pName, &pDescription, nullptr, nullptr), EFI_COMPROMISED_DATA);
    EXPECT_EQ (pName, nullptr);
    ExpectOneError ("PBR tag 0 is damaged");
    gPbrContext.Partitions[0].CurrentOffset = 4;
    EXPECT_EQ (PbrResetSession (0), EFI_COMPROMISED_DATA);
    EXPECT_EQ (pbrtest::Val (gPbrContext.Partitions[0].CurrentOffset), 4u);
    ExpectOneError ("PBR tag 0 is damaged");
    pTag[Each.Offset] = Saved;
  }
}

TEST_F (PbrSession, ComposedImageLaysPartitionsOutBehindTheHeader) {
  TwoPartitions ();
  const Bytes Composed = Image ();
  ASSERT_EQ (Composed.size (), 4213u);
  EXPECT_EQ (Get32 (&Composed[0]), PBR_MAIN_HEADER_SIG);
  // Descriptor 0: signature, size, offset, record count.
  EXPECT_EQ (Get32 (&Composed[4]), PBR_PASS_THRU_SIG);
  EXPECT_EQ (Get32 (&Composed[8]), 1120u);
  EXPECT_EQ (Get32 (&Composed[12]), 2853u);
  EXPECT_EQ (Get32 (&Composed[16]), 1u);
  EXPECT_EQ (Get32 (&Composed[20]), PBR_TAG_SIG);
  EXPECT_EQ (Get32 (&Composed[28]), 3973u);
  EXPECT_EQ (Get32 (&Composed[2853]), PBR_RECORD_SIG);
  EXPECT_EQ (Get32 (&Composed[3973 + 4]), 12u);

  // Set back as the session: the same partitions, read from their starts.
  ASSERT_EQ (PbrSetSession (Composed.data (), static_cast<UINT32>(Composed.size ())), EFI_SUCCESS);
  UINT32 Count, Size, Offset;
  Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
  EXPECT_EQ (Size, 1120u);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (Offset, 0u);
  EXPECT_EQ (Data (PBR_PASS_THRU_SIG, -1), Fill (100, 1));
  EXPECT_EQ (Data (PBR_TAG_SIG, 0), Fill (12, 7));
  EXPECT_EQ (Image (), Composed);

  VOID   *pImage;
  UINT32 ImageSize;
  EXPECT_EQ (PbrGetSession (nullptr, &ImageSize), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PbrComposeSession (nullptr, &pImage, &ImageSize), EFI_NOT_READY);
  ASSERT_EQ (PbrFreeSession (), EFI_SUCCESS);
  EXPECT_EQ (PbrGetSession (&pImage, &ImageSize), EFI_NOT_FOUND);
}

TEST_F (PbrSession, DamagedAndTruncatedImagesAreRefusedBeforeUse) {
  TwoPartitions ();
  const Bytes Good = Image ();

  struct Case {
    const char *Name;
    size_t      Size;                 // of the image handed over
    size_t      PatchAt;              // 0: no change
    uint32_t    Patch;
    EFI_STATUS  Expected;
    const char *Error;
  };
  const Case Cases[] = {
    { "empty", 0, 0, 0, EFI_BAD_BUFFER_SIZE, "of 0 bytes is shorter than its main header of 2853 bytes" },
    { "a hundred bytes", 100, 0, 0, EFI_BAD_BUFFER_SIZE, "of 100 bytes is shorter than its main header" },
    { "one byte short of the header", 2852, 0, 0, EFI_BAD_BUFFER_SIZE, "is shorter than its main header" },
    { "last partition cut", 4212, 0, 0, EFI_BAD_BUFFER_SIZE, "partition 1 (240 bytes at 3973) lies outside it" },
    { "header only", 2853, 0, 0, EFI_BAD_BUFFER_SIZE, "partition 0 (1120 bytes at 2853) lies outside it" },
    { "offset beyond the image", 4213, 12, 5000, EFI_BAD_BUFFER_SIZE, "partition 0 (1120 bytes at 5000)" },
    { "range wrapping around", 4213, 28, 0xFFFFFFF0u, EFI_BAD_BUFFER_SIZE, "partition 1 (240 bytes at -16)" },
    { "size beyond the image", 4213, 8, 0x7FFFFFFFu, EFI_BAD_BUFFER_SIZE, "partition 0 (2147483647 bytes" },
    { "unused slot ignored", 4213, 4 + 16 * 5 + 8, 0xFFFFFFFFu, EFI_SUCCESS, nullptr },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    Bytes Damaged = Good;
    if (Each.PatchAt != 0) {
      Put32 (Damaged, Each.PatchAt, Each.Patch);
    }
    Damaged.resize (Each.Size);
    // The handed-over image owns exactly its bytes, so that a read beyond
    // them is caught.
    std::unique_ptr<UINT8[]> Exact (new UINT8[Each.Size + 1]);
    std::memcpy (Exact.get (), Damaged.data (), Each.Size);
    Errors ();
    EXPECT_EQ (PbrSetSession (Exact.get (), static_cast<UINT32>(Each.Size)), Each.Expected);
    if (Each.Error != nullptr) {
      ExpectOneError (Each.Error);
      // The session that was there stays.
      EXPECT_EQ (Data (PBR_PASS_THRU_SIG, 0), Fill (100, 1));
    } else {
      EXPECT_TRUE (Errors ().empty ());
    }
    EXPECT_EQ (Image (), Good);
  }
  EXPECT_EQ (PbrCheckImageLayout (nullptr, 4213), EFI_INVALID_PARAMETER);
}

TEST_F (PbrSession, ImageWithoutMainHeaderSignatureIsInvalid) {
  TwoPartitions ();
  Bytes Image = PbrSession::Image ();
  Image[0] = 'X';
  DebugLogSetState (TRUE, 1, 3);
  Errors ();
  EXPECT_EQ (PbrSetSession (Image.data (), static_cast<UINT32>(Image.size ())), EFI_INVALID_PARAMETER);
  EXPECT_NE (mOutput.Text ().find ("Invalid buffer contents, PBR master header not found!"), std::string::npos);
  EXPECT_EQ (pbrtest::Val (gPbrContext.pMainHeader), nullptr);
  EXPECT_EQ (PbrSetMode (PBR_MODE_PLAYBACK), EFI_NOT_READY);
}

TEST_F (PbrSession, InitRegistersTheProtocolAndUninitClearsTheContext) {
  ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  VOID *pProtocol = nullptr;
  ASSERT_EQ (ShimLocateProtocol (&gPbrProtocolGuid, nullptr, &pProtocol), EFI_SUCCESS);
  ASSERT_EQ (pProtocol, &gPbrProtocol);
  PBR_PROTOCOL *pPbr = static_cast<PBR_PROTOCOL *>(pProtocol);
  EXPECT_EQ (pPbr->PbrSetSession (nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ (pPbr->PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  EXPECT_EQ (pPbr->PbrSetData (PBR_PASS_THRU_SIG, nullptr, 8, FALSE, nullptr, nullptr), EFI_SUCCESS);

  EXPECT_EQ (PbrUninit (), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_NORMAL);
  EXPECT_EQ (pbrtest::Val (gPbrContext.pMainHeader), nullptr);
  EXPECT_EQ (pbrtest::Val (gPbrContext.Partitions[0].Signature), 0u);
  EXPECT_EQ (ShimLocateProtocol (&gPbrProtocolGuid, nullptr, &pProtocol), EFI_PROTOCOL_ERROR);

  // What was saved comes back with the next start.
  ASSERT_EQ (PbrInit (), EFI_SUCCESS);
  EXPECT_EQ (pbrtest::Val (gPbrContext.Mode), PBR_MODE_RECORD);
  UINT32 Count, Size, Offset;
  Info (PBR_PASS_THRU_SIG, Count, Size, Offset);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (Offset, 20u);
  EXPECT_EQ (PbrUninit (), EFI_SUCCESS);
}

}  // namespace
