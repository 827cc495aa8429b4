// Platform configuration data transfer, through the real transport to the
// simulated modules.

#include "TransferTestSupport.h"

#include <core/PcdTransfer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using coretest::Get32;
using coretest::Pattern;
using coretest::ScriptedAnswer;
using coretest::ScriptedRequest;

constexpr uint8_t kGet = 0x06;
constexpr uint8_t kSet = 0x07;
constexpr uint8_t kPcd = 0x01;

// A label partition that is not a whole number of 128-byte reads.
constexpr size_t kLsaSize = 10 * 128 + 64;

struct Transport {
  const char *Name;
  bool        Large;
};

const Transport kTransports[] = { { "large payload", true }, { "small payload", false } };

class PcdTransferTest : public coretest::TransferTest {
protected:
  // Module 0 with both partitions holding known bytes.
  DIMM *FilledModule (size_t LsaSize = kLsaSize) {
    EditModules ([LsaSize] (sim::PmemModule &M) {
      M.Pcd1 = Pattern (M.Pcd1.size (), 1);
      M.Pcd2 = Pattern (LsaSize, 2);
    });
    SetAttributes (FisTransportAuto, FisPayloadAuto);
    ResetPcdTransferState ();
    return UseDimm ();
  }

  static void Use (const Transport &T) {
    if (!T.Large) {
      SmallPayloadOnly ();
    }
  }

  static std::vector<uint32_t> Offsets (const std::vector<sim::TrafficEntry> &Entries) {
    std::vector<uint32_t> Found;
    for (const sim::TrafficEntry &E : Entries) {
      Found.push_back (Get32 (E.Input.data () + 2));
    }
    return Found;
  }

  static std::vector<uint32_t> Steps (uint32_t From, uint32_t To, uint32_t Step) {
    std::vector<uint32_t> Found;
    for (uint32_t Offset = From; Offset < To; Offset += Step) {
      Found.push_back (Offset);
    }
    return Found;
  }
};

TEST_F (PcdTransferTest, SizesComeFromOneQueryEach) {
  DIMM *pDimm = FilledModule ();
  UINT32 Size  = 0;

  sim::ClearTraffic ();
  ASSERT_EQ (FwCmdGetPlatformConfigDataSize (pDimm, PCD_OEM_PARTITION_ID, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, SimModule ().Pcd1.size ());
  ASSERT_EQ (FwCmdGetPlatformConfigDataSize (pDimm, PCD_LSA_PARTITION_ID, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, kLsaSize);

  const auto Queries = Sent (kGet, kPcd);
  ASSERT_EQ (Queries.size (), 2u);
  EXPECT_EQ (Commands ().size (), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ (Queries[i].Input[0], i + 1);
    EXPECT_EQ (Queries[i].Input[1], 3);   // small payload, size
  }
  EXPECT_EQ (FwCmdGetPlatformConfigDataSize (nullptr, 1, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwCmdGetPlatformConfigDataSize (pDimm, 1, nullptr), EFI_INVALID_PARAMETER);
}

// The size query hands on what the module said; the transfers refuse a size
// no partition has: nothing is read and no buffer made; a partition of size
// 0 is a failure, not an empty success.
TEST_F (PcdTransferTest, PartitionSizesOutsideThePartitionAreRefused) {
  const UINT32 Sizes[] = { 0, PCD_PARTITION_SIZE + 1, 0xFFFFFFFFu };
  DIMM         *pDimm  = FilledModule ();

  for (UINT32 Reported : Sizes) {
    SCOPED_TRACE (Reported);
    UseScript ([Reported] (const ScriptedRequest &R) -> std::optional<ScriptedAnswer> {
      if (R.Opcode == kGet && R.SubOpcode == kPcd && (R.Input.at (1) & 2) != 0) {
        ScriptedAnswer A;
        A.Output.assign (128, 0);
        std::memcpy (A.Output.data (), &Reported, 4);
        return A;
      }
      return std::nullopt;
    });
    UINT32 Size = 77;
    EXPECT_EQ (FwCmdGetPlatformConfigDataSize (pDimm, PCD_LSA_PARTITION_ID, &Size), EFI_SUCCESS);
    EXPECT_EQ (Size, Reported);

    for (int Reader = 0; Reader < 2; ++Reader) {
      mScripted.clear ();
      pDimm->PcdLsaPartitionSize = 0;
      UINT8 *pData               = nullptr;
      const EFI_STATUS Status    = Reader == 0 ? FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData)
                                               : FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 0, 128, &pData);
      EXPECT_EQ (Status, EFI_BAD_BUFFER_SIZE) << "reader " << Reader;
      EXPECT_EQ (pData, nullptr);
      EXPECT_EQ (mScripted.size (), 1u);   // the size query only
      ReleasePool (pData);
    }
  }
}

TEST_F (PcdTransferTest, WholeLabelPartitionRoundTripsAndIsServedFromTheCopy) {
  for (const Transport &T : kTransports) {
    SCOPED_TRACE (T.Name);
    DIMM *pDimm = FilledModule ();
    Use (T);

    sim::ClearTraffic ();
    UINT8 *pData = nullptr;
    ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
    EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), SimModule ().Pcd2);
    ReleasePool (pData);

    const auto Reads = Sent (kGet, kPcd);
    if (T.Large) {
      ASSERT_EQ (Reads.size (), 1u);
      EXPECT_EQ (Reads[0].Input[1], 0);
    } else {
      EXPECT_EQ (Offsets (Reads), Steps (0, kLsaSize, 128));
      for (const auto &E : Reads) {
        EXPECT_EQ (E.Input[0], PCD_LSA_PARTITION_ID);
        EXPECT_EQ (E.Input[1], 1);
      }
    }
    EXPECT_EQ (Commands ().size (), Reads.size ());

    // The second read in the run sends nothing.
    sim::ClearTraffic ();
    pData = nullptr;
    ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
    EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), SimModule ().Pcd2);
    EXPECT_TRUE (sim::Traffic ().empty ());
    ReleasePool (pData);
  }
}

TEST_F (PcdTransferTest, WholeReadAsksTheSizeOnceAndKeepsIt) {
  DIMM *pDimm               = FilledModule ();
  pDimm->PcdLsaPartitionSize = 0;

  UINT8 *pData = nullptr;
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  EXPECT_EQ (pDimm->PcdLsaPartitionSize, kLsaSize);
  EXPECT_EQ (gPcdCacheEnabled, 1u);
  EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), SimModule ().Pcd2);
  ReleasePool (pData);
  // The size query and one large read.
  EXPECT_EQ (Sent (kGet, kPcd).size (), 2u);
}

TEST_F (PcdTransferTest, WholeReadArgumentsAndFailures) {
  DIMM  *pDimm = FilledModule ();
  UINT8 *pData = nullptr;

  sim::ClearTraffic ();
  EXPECT_EQ (FwCmdGetPlatformConfigData (nullptr, PCD_OEM_PARTITION_ID, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ (FwCmdGetPlatformConfigData (nullptr, PCD_LSA_PARTITION_ID, &pData), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwCmdGetPlatformConfigData (pDimm, 3, &pData), EFI_UNSUPPORTED);
  EXPECT_TRUE (sim::Traffic ().empty ());

  // A refused read leaves no copy behind and stops at once.
  SmallPayloadOnly ();
  AddFault ({ sim::kAnyModule, kGet, kPcd, sim::FaultKind::FirmwareStatus, 20, -1 });
  EXPECT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_NO_MEDIA);
  EXPECT_EQ (pDimm->pPcdLsaCache, nullptr);
  EXPECT_EQ (Sent (kGet, kPcd).size (), 1u);
  ReleasePool (pData);
}

TEST_F (PcdTransferTest, SmallReadCopiesOnlyWhatWasAskedFor) {
  DIMM *pDimm = FilledModule ();
  std::vector<uint8_t> Buffer (129, 0xEE);

  sim::ClearTraffic ();
  ASSERT_EQ (FwCmdGetPcdSmallPayload (pDimm, PCD_OEM_PARTITION_ID, 256, Buffer.data (), 16), EFI_SUCCESS);
  EXPECT_TRUE (std::equal (Buffer.begin (), Buffer.begin () + 16, SimModule ().Pcd1.begin () + 256));
  EXPECT_EQ (Buffer[16], 0xEE);
  ASSERT_EQ (FwCmdGetPcdSmallPayload (pDimm, PCD_OEM_PARTITION_ID, 384, Buffer.data (), 128), EFI_SUCCESS);
  EXPECT_TRUE (std::equal (Buffer.begin (), Buffer.begin () + 128, SimModule ().Pcd1.begin () + 384));
  EXPECT_EQ (Offsets (Sent (kGet, kPcd)), (std::vector<uint32_t>{ 256, 384 }));

  sim::ClearTraffic ();
  const struct {
    UINT32 Offset;
    UINT8  Size;
    UINT8  *pBuffer;
  } Refused[] = {
    { PCD_PARTITION_SIZE - 127, 1, Buffer.data () },
    { 0xFFFFFFC0u, 1, Buffer.data () },
    { 0, 0, Buffer.data () },
    { 0, 129, Buffer.data () },
    { 0, 1, nullptr },
  };
  for (const auto &C : Refused) {
    EXPECT_EQ (FwCmdGetPcdSmallPayload (pDimm, 1, C.Offset, C.pBuffer, C.Size), EFI_INVALID_PARAMETER);
  }
  EXPECT_TRUE (sim::Traffic ().empty ());

  // A module without partition 1 switches the copies off.
  pDimm->PcdOemPartitionSize = 0;
  ASSERT_EQ (FwCmdGetPcdSmallPayload (pDimm, PCD_OEM_PARTITION_ID, 0, Buffer.data (), 128), EFI_SUCCESS);
  EXPECT_EQ (gPcdCacheEnabled, 0u);
}

TEST_F (PcdTransferTest, RangeReadPlacesWholeUnitsAtTheirOffsets) {
  DIMM *pDimm = FilledModule ();

  sim::ClearTraffic ();
  UINT8 *pImage = nullptr;
  ASSERT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 176, 200, &pImage), EFI_SUCCESS);
  EXPECT_EQ (Offsets (Sent (kGet, kPcd)), (std::vector<uint32_t>{ 128, 256 }));
  const std::vector<uint8_t> Image (pImage, pImage + kLsaSize);
  const std::vector<uint8_t> &Module = SimModule ().Pcd2;
  EXPECT_TRUE (std::equal (Image.begin () + 128, Image.begin () + 384, Module.begin () + 128));
  EXPECT_TRUE (std::all_of (Image.begin (), Image.begin () + 128, [] (uint8_t b) { return b == 0; }));
  EXPECT_TRUE (std::all_of (Image.begin () + 384, Image.end (), [] (uint8_t b) { return b == 0; }));

  // A second range lands in the same image.
  ASSERT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 0, 1, &pImage), EFI_SUCCESS);
  EXPECT_TRUE (std::equal (pImage, pImage + 384, Module.begin ()));
  ReleasePool (pImage);

  // The last unit is shorter than 128 bytes: only its bytes are copied.
  pImage = nullptr;
  ASSERT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, kLsaSize - 10, 10, &pImage), EFI_SUCCESS);
  EXPECT_TRUE (std::equal (pImage + 1280, pImage + kLsaSize, Module.begin () + 1280));
  ReleasePool (pImage);
}

TEST_F (PcdTransferTest, RangeReadStaysInsideThePartition) {
  // 1280 bytes: the unaligned end of offset 1250 + 40 passes the end, the
  // rounded-down start (1152 + 40) does not.
  DIMM *pDimm = FilledModule (1280);

  sim::ClearTraffic ();
  UINT8 *pImage = nullptr;
  ASSERT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 1250, 40, &pImage), EFI_SUCCESS);
  EXPECT_EQ (Offsets (Sent (kGet, kPcd)), (std::vector<uint32_t>{ 1152 }));
  EXPECT_TRUE (std::equal (pImage + 1152, pImage + 1280, SimModule ().Pcd2.begin () + 1152));
  ReleasePool (pImage);

  sim::ClearTraffic ();
  pImage = nullptr;
  EXPECT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 1200, 200, &pImage), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 0, 0, &pImage), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, 3, 0, 1, &pImage), EFI_UNSUPPORTED);
  EXPECT_EQ (FwGetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, 0, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pImage, nullptr);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (PcdTransferTest, WholeLabelWriteRoundTripsAndRefreshesTheCopy) {
  for (const Transport &T : kTransports) {
    SCOPED_TRACE (T.Name);
    DIMM *pDimm = FilledModule ();
    Use (T);

    UINT8 *pData = nullptr;
    ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
    ReleasePool (pData);

    const std::vector<uint8_t> Written = Pattern (kLsaSize, 3);
    sim::ClearTraffic ();
    ASSERT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, Written.data (), kLsaSize), EFI_SUCCESS);
    EXPECT_EQ (SimModule ().Pcd2, Written);
    const auto Writes = Sent (kSet, kPcd);
    if (T.Large) {
      ASSERT_EQ (Writes.size (), 1u);
      EXPECT_EQ (Writes[0].Input[1], 0);
    } else {
      EXPECT_EQ (Offsets (Writes), Steps (0, kLsaSize, 64));
      EXPECT_TRUE (std::equal (Writes[1].Input.begin () + 64, Writes[1].Input.begin () + 128, Written.begin () + 64));
    }
    EXPECT_EQ (Commands ().size (), Writes.size ());

    // The copy holds the new bytes: the next read sends nothing.
    sim::ClearTraffic ();
    pData = nullptr;
    ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
    EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), Written);
    EXPECT_TRUE (sim::Traffic ().empty ());
    ReleasePool (pData);
  }
}

// Only the header is written: no copy may then show bytes behind it that
// the module does not hold.
TEST_F (PcdTransferTest, ShortLabelWriteLeavesNoStaleCopy) {
  for (const Transport &T : kTransports) {
    for (bool CopyBefore : { false, true }) {
      SCOPED_TRACE (std::string (T.Name) + (CopyBefore ? ", with a copy" : ", without a copy"));
      DIMM  *pDimm = FilledModule ();
      UINT8 *pData = nullptr;
      Use (T);
      if (CopyBefore) {
        ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
        ReleasePool (pData);
        pData = nullptr;
      }

      const std::vector<uint8_t> Header (1024, 0);
      ASSERT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, Header.data (), 1024), EFI_SUCCESS);
      ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
      EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), SimModule ().Pcd2);
      ReleasePool (pData);
    }
  }
}

TEST_F (PcdTransferTest, FailedWriteDropsTheCopy) {
  DIMM  *pDimm = FilledModule ();
  UINT8 *pData = nullptr;
  SmallPayloadOnly ();
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  ReleasePool (pData);
  ASSERT_NE (pDimm->pPcdLsaCache, nullptr);

  const std::vector<uint8_t> Written = Pattern (kLsaSize, 4);
  AddFault ({ sim::kAnyModule, kSet, kPcd, sim::FaultKind::FirmwareStatus, 7, -1 });
  sim::ClearTraffic ();
  EXPECT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, Written.data (), kLsaSize),
             EFI_SECURITY_VIOLATION);
  EXPECT_EQ (Sent (kSet, kPcd).size (), 1u);
  EXPECT_EQ (pDimm->pPcdLsaCache, nullptr);
}

TEST_F (PcdTransferTest, ConfigurationPartitionWrite) {
  for (const Transport &T : kTransports) {
    SCOPED_TRACE (T.Name);
    DIMM *pDimm = FilledModule ();
    Use (T);
    const std::vector<uint8_t> Before  = SimModule ().Pcd1;
    const std::vector<uint8_t> Written = Pattern (100, 5);

    sim::ClearTraffic ();
    ASSERT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_OEM_PARTITION_ID, Written.data (), 100), EFI_SUCCESS);

    std::vector<uint8_t> Expected = Before;
    std::copy (Written.begin (), Written.end (), Expected.begin ());
    const auto Writes = Sent (kSet, kPcd);
    if (T.Large) {
      // The whole image: the data, zeros to 64 KiB, the module's second half.
      std::fill (Expected.begin () + 100, Expected.begin () + PCD_OEM_PARTITION_WRITE_SIZE, 0);
      EXPECT_EQ (Commands (), (std::vector<uint16_t>{ 0x0601, 0x0701 }));
      EXPECT_EQ (Sent (kGet, kPcd).at (0).Input[1], 0);
      ASSERT_EQ (Writes.size (), 1u);
    } else {
      // Two steps; the second carries 36 data bytes and 28 zeros.
      std::fill (Expected.begin () + 100, Expected.begin () + 128, 0);
      EXPECT_EQ (Offsets (Writes), (std::vector<uint32_t>{ 0, 64 }));
      EXPECT_TRUE (std::equal (Writes[1].Input.begin () + 64, Writes[1].Input.begin () + 100, Written.begin () + 64));
      EXPECT_TRUE (std::all_of (Writes[1].Input.begin () + 100, Writes[1].Input.begin () + 128,
                                [] (uint8_t b) { return b == 0; }));
      EXPECT_EQ (Commands ().size (), 2u);
    }
    EXPECT_EQ (SimModule ().Pcd1, Expected);
    ASSERT_NE (pDimm->pPcdOemCache, nullptr);
    EXPECT_EQ (pDimm->PcdOemCacheSize, 100u);
    EXPECT_TRUE (std::equal (Written.begin (), Written.end (), static_cast<const uint8_t *>(pDimm->pPcdOemCache)));
    ReleasePool (pDimm->pPcdOemCache);
    pDimm->pPcdOemCache = nullptr;
  }
}

TEST_F (PcdTransferTest, WholeWriteArgumentsSendNothing) {
  DIMM *pDimm = FilledModule ();
  const std::vector<uint8_t> Data (PCD_PARTITION_SIZE + 1, 1);
  const struct {
    UINT8      Partition;
    UINT32     Size;
    bool       NoOemPartition;
  } Refused[] = {
    { PCD_LSA_PARTITION_ID, 0, false },
    { PCD_LSA_PARTITION_ID, PCD_PARTITION_SIZE + 1, false },
    { PCD_OEM_PARTITION_ID, PCD_OEM_PARTITION_WRITE_SIZE + 1, false },
    { PCD_OEM_PARTITION_ID, 64, true },
  };

  sim::ClearTraffic ();
  for (const auto &C : Refused) {
    pDimm->PcdOemPartitionSize = C.NoOemPartition ? 0 : PCD_PARTITION_SIZE;
    EXPECT_EQ (FwCmdSetPlatformConfigData (pDimm, C.Partition, Data.data (), C.Size), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ (FwCmdSetPlatformConfigData (nullptr, 2, Data.data (), 64), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwCmdSetPlatformConfigData (pDimm, 2, nullptr, 64), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
  EXPECT_EQ (pDimm->pPcdOemCache, nullptr);
}

TEST_F (PcdTransferTest, RangeWriteInvalidatesTheLabelCopy) {
  DIMM  *pDimm = FilledModule ();
  UINT8 *pData = nullptr;
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  ReleasePool (pData);

  const std::vector<uint8_t> Written = Pattern (192, 6);
  sim::ClearTraffic ();
  ASSERT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, Written.data (), 256, 192), EFI_SUCCESS);
  const auto Writes = Sent (kSet, kPcd);
  EXPECT_EQ (Offsets (Writes), (std::vector<uint32_t>{ 256, 320, 384 }));
  for (size_t i = 0; i < Writes.size (); ++i) {
    EXPECT_EQ (Writes[i].Input[1], 1);
    EXPECT_TRUE (std::equal (Writes[i].Input.begin () + 64, Writes[i].Input.begin () + 128, Written.begin () + 64 * i));
  }
  EXPECT_TRUE (std::equal (Written.begin (), Written.end (), SimModule ().Pcd2.begin () + 256));
  EXPECT_EQ (pDimm->pPcdLsaCache, nullptr);

  // No stale label: the next whole read asks the module.
  sim::ClearTraffic ();
  pData = nullptr;
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), SimModule ().Pcd2);
  EXPECT_FALSE (Sent (kGet, kPcd).empty ());
  ReleasePool (pData);
}

TEST_F (PcdTransferTest, RangeWriteArgumentsAndFailures) {
  DIMM *pDimm = FilledModule ();
  const std::vector<uint8_t> Data (256, 1);
  const struct {
    UINT8      Partition;
    UINT32     Offset;
    UINT32     Size;
    EFI_STATUS Expected;
  } Refused[] = {
    { PCD_LSA_PARTITION_ID, 32, 64, EFI_INVALID_PARAMETER },
    { PCD_LSA_PARTITION_ID, 0, 32, EFI_INVALID_PARAMETER },
    { PCD_LSA_PARTITION_ID, 0, 0, EFI_INVALID_PARAMETER },
    { PCD_LSA_PARTITION_ID, PCD_PARTITION_SIZE - 64, 128, EFI_INVALID_PARAMETER },
    { PCD_LSA_PARTITION_ID, 0xFFFFFFC0u, 128, EFI_INVALID_PARAMETER },
    { PCD_OEM_PARTITION_ID, 65472, 128, EFI_BUFFER_TOO_SMALL },
  };

  sim::ClearTraffic ();
  for (const auto &C : Refused) {
    SCOPED_TRACE (C.Offset);
    EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, C.Partition, Data.data (), C.Offset, C.Size), C.Expected);
  }
  pDimm->PcdLsaPartitionSize = 0;
  EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, Data.data (), 0, 64), EFI_BAD_BUFFER_SIZE);
  pDimm->PcdOemPartitionSize = 0;
  EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, PCD_OEM_PARTITION_ID, Data.data (), 0, 64), EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (nullptr, 2, Data.data (), 0, 64), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, 2, nullptr, 0, 64), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());

  // The first refused step ends the write.
  pDimm->PcdLsaPartitionSize = kLsaSize;
  AddFault ({ sim::kAnyModule, kSet, kPcd, sim::FaultKind::FirmwareStatus, 1, -1 });
  EXPECT_EQ (FwSetPCDFromOffsetSmallPayload (pDimm, PCD_LSA_PARTITION_ID, Data.data (), 0, 256), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Sent (kSet, kPcd).size (), 1u);
}

TEST_F (PcdTransferTest, SmbusCarriesSmallStepsIntact) {
  DIMM *pDimm = FilledModule ();
  SetAttributes (FisTransportSmbus, FisPayloadSmall);

  const std::vector<uint8_t> Written = Pattern (kLsaSize, 7);
  ASSERT_EQ (FwCmdSetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, Written.data (), kLsaSize), EFI_SUCCESS);
  EXPECT_EQ (SimModule ().Pcd2, Written);

  ReleasePool (pDimm->pPcdLsaCache);
  pDimm->pPcdLsaCache = nullptr;
  sim::ClearTraffic ();
  UINT8 *pData = nullptr;
  ASSERT_EQ (FwCmdGetPlatformConfigData (pDimm, PCD_LSA_PARTITION_ID, &pData), EFI_SUCCESS);
  EXPECT_EQ (std::vector<uint8_t> (pData, pData + kLsaSize), Written);
  const auto Reads = Sent (kGet, kPcd);
  EXPECT_EQ (Offsets (Reads), Steps (0, kLsaSize, 128));
  EXPECT_TRUE (std::all_of (Reads.begin (), Reads.end (), [] (const sim::TrafficEntry &E) { return E.OverSmbus; }));
  ReleasePool (pData);
}

}  // namespace
