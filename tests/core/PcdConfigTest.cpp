// Partition 1 over the simulated modules: the read in 128-byte steps with
// the module's copy, the generated header, the write, sequence numbers, the
// configuration input made from goals, and the current configuration loaded
// into the module record.

#include "PcdImage.h"
#include "TransferTestSupport.h"

#include <core/DimmList.h>
#include <core/PcdLayout.h>
#include <core/PcdTransfer.h>
#include <core/RegionGoal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace pcdtest;

constexpr uint8_t kGet = 0x06;
constexpr uint8_t kPcd = 0x01;
constexpr uint64_t kGiB = 1ull << 30;

class PcdConfigTest : public coretest::TransferTest {
protected:
  void TearDown () override {
    SetDimmList (nullptr);
    coretest::TransferTest::TearDown ();
  }

  // Partition 1 of simulated module 0 starts with Image, the rest zeros
  // (the booted platform is edited, so no boot writes over it).
  static void PutPartition (const Bytes &Image) {
    std::vector<uint8_t> &Part = SimModule ().Pcd1;
    std::fill (Part.begin (), Part.end (), 0);
    std::copy (Image.begin (), Image.end (), Part.begin ());
    sim::PlatformChanged ();
  }

  // A fresh record of module 0 over that partition.
  DIMM *ModuleWith (const Bytes &Image) {
    PutPartition (Image);
    ResetPcdTransferState ();
    return UseDimm ();
  }

  // The same record over a new partition, its copy dropped.
  void Rewrite (const Bytes &Image) {
    PutPartition (Image);
    ReleasePool (mDimm->pPcdOemCache);
    mDimm->pPcdOemCache    = nullptr;
    mDimm->PcdOemCacheSize = 0;
  }

  static std::vector<uint32_t> ReadOffsets () {
    std::vector<uint32_t> Offsets;
    for (const sim::TrafficEntry &E : Sent (kGet, kPcd)) {
      Offsets.push_back (Get32 (E.Input.data () + 2));
    }
    return Offsets;
  }

  // Reads partition 1 and hands back its data, or the failure.
  static EFI_STATUS Read (DIMM *pDimm, BOOLEAN Restore, Bytes *pData = nullptr) {
    PCD_CONFIGURATION_HEADER *pHeader = nullptr;
    UINT32 Size = 0;
    const EFI_STATUS Status = GetPlatformConfigDataOemPartition (pDimm, Restore, &pHeader, &Size);
    if (pData != nullptr) {
      const auto *p = reinterpret_cast<const uint8_t *>(pHeader);
      *pData = p == nullptr ? Bytes () : Bytes (p, p + Size);
    }
    ReleasePool (pHeader);
    return Status;
  }

  FakePlatformTables mTables;
};

TEST_F (PcdConfigTest, ReadsUpToTheFurthestTableEnd) {
  // Current configuration at 60 (100 bytes), input at 160 (200 bytes).
  const Bytes Current = CurrentConfig (1, 0, 0, 1, Bytes (44, 0));
  const Bytes Input   = ConfInput (1, 1, Bytes (152, 0));
  ASSERT_EQ (Current.size (), 100u);
  ASSERT_EQ (Input.size (), 200u);
  const Bytes Image = Partition (Current, Input);
  DIMM *pDimm = ModuleWith (Image);

  sim::ClearTraffic ();
  Bytes Data;
  ASSERT_EQ (Read (pDimm, FALSE, &Data), EFI_SUCCESS);
  EXPECT_EQ (ReadOffsets (), (std::vector<uint32_t>{ 0, 128, 256 }));
  EXPECT_EQ (Data, Image);
  EXPECT_EQ (pDimm->PcdOemPartitionSize, 360u);

  // The copy serves the next read, without a request.
  ASSERT_NE (pDimm->pPcdOemCache, nullptr);
  EXPECT_EQ (pDimm->PcdOemCacheSize, 360u);
  sim::ClearTraffic ();
  ASSERT_EQ (Read (pDimm, FALSE, &Data), EFI_SUCCESS);
  EXPECT_TRUE (Sent (kGet, kPcd).empty ());
  EXPECT_EQ (Data, Image);

  // Without the switch the module is asked again.
  gPcdCacheEnabled = 0;
  ASSERT_EQ (Read (pDimm, FALSE, &Data), EFI_SUCCESS);
  EXPECT_EQ (ReadOffsets ().size (), 3u);
}

TEST_F (PcdConfigTest, CopyThatDoesNotHoldItsTablesIsNotUsed) {
  const Bytes Image = Partition (CurrentConfig (1, 0, 0), ConfInput (1));
  DIMM *pDimm = ModuleWith (Image);
  ASSERT_EQ (Read (pDimm, FALSE), EFI_SUCCESS);
  ASSERT_NE (pDimm->pPcdOemCache, nullptr);

  // A copy cut short of the input, and one whose header is damaged.
  for (int Damage = 0; Damage < 2; ++Damage) {
    if (Damage == 0) {
      pDimm->PcdOemCacheSize = 130;
    } else {
      static_cast<uint8_t *>(pDimm->pPcdOemCache)[20] ^= 1;
    }
    sim::ClearTraffic ();
    Bytes Data;
    ASSERT_EQ (Read (pDimm, FALSE, &Data), EFI_SUCCESS) << Damage;
    EXPECT_EQ (ReadOffsets ().size (), 2u) << Damage;
    EXPECT_EQ (Data, Image) << Damage;
    EXPECT_EQ (pDimm->PcdOemCacheSize, Image.size ()) << Damage;
  }

  ClearOemPcdCache ();   // no module list: nothing
  EXPECT_NE (pDimm->pPcdOemCache, nullptr);
  LIST_ENTRY Dimms;
  Dimms.ForwardLink = Dimms.BackLink = &pDimm->Link;
  pDimm->Link.ForwardLink = pDimm->Link.BackLink = &Dimms;
  SetDimmList (&Dimms);
  ClearOemPcdCache ();
  EXPECT_EQ (pDimm->pPcdOemCache, nullptr);
  EXPECT_EQ (pDimm->PcdOemCacheSize, 0u);
}

TEST_F (PcdConfigTest, DamagedPartitionsAreRefused) {
  struct Case {
    const char *Name;
    Bytes       Image;
    EFI_STATUS  Expected;
  };
  Bytes Garbage (60, 0xA5);
  Bytes Short = Partition (CurrentConfig (1, 0, 0));
  Put32 (Short, 4, 40);
  FixChecksum (Short, 0, 40);
  // A header whose checksum holds over 200 bytes: more than the first read.
  Bytes Long = Partition ({});
  Long.resize (200, 0);
  Put32 (Long, 4, 200);
  FixChecksum (Long, 0, 200);
  Bytes Far = Partition (CurrentConfig (1, 0, 0));
  Put32 (Far, 56, 0x10000);   // output offset: ends past 64 KiB
  Put32 (Far, 52, 1);
  FixChecksum (Far, 0, 60);
  Bytes Wrap = Partition (CurrentConfig (1, 0, 0));
  Put32 (Wrap, 40, 0xFFFFFF00u);   // current configuration ends past 4 GiB
  Put32 (Wrap, 36, 0x200);
  FixChecksum (Wrap, 0, 60);

  const Case Cases[] = {
    { "empty", Bytes (60, 0), EFI_NOT_FOUND },
    { "garbage", Garbage, EFI_VOLUME_CORRUPTED },
    { "length below 60", Short, EFI_VOLUME_CORRUPTED },
    { "length past the bytes read", Long, EFI_VOLUME_CORRUPTED },
    { "tables past 64 KiB", Far, EFI_VOLUME_CORRUPTED },
    { "32-bit end that wraps", Wrap, EFI_VOLUME_CORRUPTED },
  };
  for (const Case &C : Cases) {
    DIMM *pDimm = ModuleWith (C.Image);
    sim::ClearTraffic ();
    EXPECT_EQ (Read (pDimm, FALSE), C.Expected) << C.Name;
    EXPECT_EQ (ReadOffsets (), (std::vector<uint32_t>{ 0 })) << C.Name;
    EXPECT_EQ (pDimm->pPcdOemCache, nullptr) << C.Name;
  }
}

TEST_F (PcdConfigTest, GeneratesAHeaderWhenAllowed) {
  struct Case {
    uint8_t PcatRevision;
    uint8_t HeaderRevision;
  };
  for (const Case C : { Case{ 2, 1 }, Case{ 1, 1 }, Case{ 0x12, 0x12 }, Case{ 0x32, 0x32 } }) {
    mTables.UsePcat (C.PcatRevision);
    for (const Bytes &Image : { Bytes (60, 0), Bytes (60, 0xA5) }) {
      DIMM *pDimm = ModuleWith (Image);
      Bytes Data;
      ASSERT_EQ (Read (pDimm, TRUE, &Data), EFI_SUCCESS);
      ASSERT_EQ (Data.size (), 60u);
      EXPECT_EQ (std::string (Data.begin (), Data.begin () + 4), "DMHD");
      EXPECT_EQ (Get32 (&Data[4]), 60u);
      EXPECT_EQ (Data[8], C.HeaderRevision);
      EXPECT_EQ (std::string (Data.begin () + 10, Data.begin () + 16), "TAVIX ");
      EXPECT_EQ (std::string (Data.begin () + 16, Data.begin () + 24), "DIMCFG  ");
      EXPECT_EQ (Get32 (&Data[24]), 2u);
      EXPECT_EQ (std::string (Data.begin () + 28, Data.begin () + 32), "ZUPH");
      EXPECT_EQ (Get32 (&Data[32]), 0u);
      EXPECT_EQ (Bytes (Data.begin () + 36, Data.end ()), Bytes (24, 0));
      Exact Copy (Data);
      EXPECT_EQ (ValidatePcdOemHeader (Copy.get<PCD_CONFIGURATION_HEADER> (), Copy.size ()), EFI_SUCCESS);
    }
  }

  // Only for a missing or corrupt header; a failing module stays a failure.
  DIMM *pDimm = ModuleWith (Bytes (60, 0));
  EXPECT_EQ (Read (pDimm, FALSE), EFI_NOT_FOUND);
  AddFault ({ sim::kAnyModule, kGet, kPcd, sim::FaultKind::FirmwareStatus, 20, -1 });
  EXPECT_EQ (Read (pDimm, TRUE), EFI_NO_MEDIA);

  // Without a PCAT nothing can be generated.
  sim::CurrentPlatform ().Faults.clear ();
  sim::PlatformChanged ();
  gPlatformTables.pParsedPcat = nullptr;
  pDimm = ModuleWith (Bytes (60, 0));
  EXPECT_EQ (Read (pDimm, TRUE), EFI_DEVICE_ERROR);

  PCD_CONFIGURATION_HEADER *pHeader = nullptr;
  EXPECT_EQ (GetPlatformConfigDataOemPartition (nullptr, TRUE, &pHeader, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetPlatformConfigDataOemPartition (pDimm, TRUE, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PcdConfigTest, WriteThenRead) {
  DIMM *pDimm = ModuleWith (Bytes (60, 0));
  const Bytes Image = Partition (CurrentConfig (1, 2 * kGiB, 100 * kGiB), ConfInput (3));
  Exact Copy (Image);

  EXPECT_EQ (SetPlatformConfigDataOemPartition (pDimm, Copy.get (), 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetPlatformConfigDataOemPartition (pDimm, Copy.get (), 0x10001), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetPlatformConfigDataOemPartition (nullptr, Copy.get (), Copy.size ()), EFI_INVALID_PARAMETER);
  ASSERT_EQ (SetPlatformConfigDataOemPartition (pDimm, Copy.get (), Copy.size ()), EFI_SUCCESS);
  EXPECT_EQ (Bytes (SimModule ().Pcd1.begin (), SimModule ().Pcd1.begin () + Image.size ()), Image);

  // From the copy the write left, then from the module.
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (Pass == 1) {
      ReleasePool (pDimm->pPcdOemCache);
      pDimm->pPcdOemCache    = nullptr;
      pDimm->PcdOemCacheSize = 0;
    }
    sim::ClearTraffic ();
    Bytes Data;
    ASSERT_EQ (Read (pDimm, FALSE, &Data), EFI_SUCCESS) << Pass;
    EXPECT_EQ (Data, Image) << Pass;
    EXPECT_EQ (ReadOffsets ().size (), Pass == 0 ? 0u : 2u) << Pass;
  }
}

TEST_F (PcdConfigTest, SequenceNumberFollowsTheOutput) {
  UINT32 Sequence = 0;
  DIMM *pDimm = ModuleWith (Partition (CurrentConfig (1, 0, 0)));
  ASSERT_EQ (GetNewSequenceNumber (pDimm, &Sequence), EFI_SUCCESS);
  EXPECT_EQ (Sequence, 1u);

  pDimm = ModuleWith (Partition (CurrentConfig (1, 0, 0), ConfInput (7), ConfOutput (7)));
  ASSERT_EQ (GetNewSequenceNumber (pDimm, &Sequence), EFI_SUCCESS);
  EXPECT_EQ (Sequence, 8u);

  Bytes Damaged = Partition (CurrentConfig (1, 0, 0), ConfInput (7), ConfOutput (7));
  Damaged.back () ^= 1;
  pDimm = ModuleWith (Damaged);
  EXPECT_EQ (GetNewSequenceNumber (pDimm, &Sequence), EFI_ABORTED);

  pDimm = ModuleWith (Bytes (60, 0));
  EXPECT_EQ (GetNewSequenceNumber (pDimm, &Sequence), EFI_NOT_FOUND);
  EXPECT_EQ (GetNewSequenceNumber (nullptr, &Sequence), EFI_INVALID_PARAMETER);
}

// Goals on module 0 whose members are records of their own.
class GoalInputTest : public PcdConfigTest {
protected:
  void SetUp () override {
    PcdConfigTest::SetUp ();
    mTables.UsePcat (2);
    mOwner = ModuleWith (Partition (CurrentConfig (1, 0, 0), ConfInput (4), ConfOutput (4)));
    mOwner->RawCapacity      = 256 * kGiB;
    mOwner->FwVer.FwApiMajor = 2;
  }

  void TearDown () override {
    for (REGION_GOAL *pGoal : mOwner->pRegionsGoal) {
      ReleasePool (pGoal);
    }
    PcdConfigTest::TearDown ();
  }

  DIMM *Member (uint16_t Id, uint16_t Channel, uint16_t Imc) {
    mMembers.push_back (std::make_unique<DIMM> ());
    DIMM *p                   = mMembers.back ().get ();
    p->DimmID                 = Id;
    p->SocketId               = 1;
    p->ChannelId              = Channel;
    p->ImcId                  = Imc;
    p->ChannelPos             = 1;
    p->VendorId               = 0x3C1F;
    p->Manufacturer           = 0x1F3C;
    p->ManufacturingInfoValid = 1;
    p->ManufacturingLocation  = 0x0A;
    p->ManufacturingDate      = 0x2119;
    p->SerialNumber           = 0x1000u + Id;
    std::snprintf (p->PartNumber, sizeof (p->PartNumber), "PN-%017u", Id);
    return p;
  }

  REGION_GOAL *Goal (uint32_t Slot, uint64_t Size, const std::vector<DIMM *> &Members) {
    auto *pGoal               = static_cast<REGION_GOAL *>(AllocateZeroPool (sizeof (REGION_GOAL)));
    pGoal->SequenceIndex      = Slot;
    pGoal->Size               = Size;
    pGoal->InterleaveSetIndex = static_cast<UINT16>(10 + Slot);
    pGoal->ChannelInterleaving = 4;
    pGoal->ImcInterleaving     = 8;
    pGoal->NumOfChannelWays    = 0x2;
    for (DIMM *p : Members) {
      pGoal->pDimms[pGoal->DimmsNum++] = p;
    }
    mOwner->pRegionsGoal[Slot] = pGoal;
    mOwner->RegionsGoalNum     = std::max<UINT32> (mOwner->RegionsGoalNum, Slot + 1);
    mOwner->RegionsGoalConfig  = TRUE;
    return pGoal;
  }

  // The input as bytes, and its checks passed.
  Bytes Generate (BOOLEAN SetPartitionSize, EFI_STATUS Expected = EFI_SUCCESS) {
    PCD_CONFIG_INPUT *pInput = nullptr;
    EXPECT_EQ (GeneratePcdConfInput (mOwner, SetPartitionSize, &pInput), Expected);
    if (pInput == nullptr) {
      return {};
    }
    const auto *p = reinterpret_cast<const uint8_t *>(pInput);
    Bytes Input (p, p + pInput->Header.Length);
    ReleasePool (pInput);
    Exact Copy (Input);
    EXPECT_TRUE (IsPcdConfInputHeaderValid (Copy.get<PCD_CONFIG_INPUT> (), Copy.size ()));
    return Input;
  }

  DIMM                               *mOwner = nullptr;
  std::vector<std::unique_ptr<DIMM>> mMembers;
};

TEST_F (GoalInputTest, TwoModulesOnRevisionTwo) {
  DIMM *pImc1 = Member (7, 0, 1);
  DIMM *pImc0 = Member (8, 0, 0);
  Goal (0, 192 * kGiB, { pImc1, pImc0 });

  const Bytes Input = Generate (TRUE);
  ASSERT_EQ (Input.size (), 184u);
  EXPECT_EQ (std::string (Input.begin (), Input.begin () + 4), "CIN_");
  EXPECT_EQ (Input[8], 2);
  EXPECT_EQ (std::string (Input.begin () + 10, Input.begin () + 16), "OEMID ");   // from the partition's header
  EXPECT_EQ (Get32 (&Input[36]), 5u);                                              // the output's 4, plus 1

  // Partition size change: raw capacity less the volatile goal on FIS below 3.
  EXPECT_EQ (Get16 (&Input[48]), 4);
  EXPECT_EQ (Get16 (&Input[50]), 16);
  EXPECT_EQ (Get64 (&Input[56]), 256 * kGiB);

  const uint8_t *pSet = &Input[64];
  EXPECT_EQ (Get16 (pSet), 5);
  EXPECT_EQ (Get16 (pSet + 2), 120);
  EXPECT_EQ (Get16 (pSet + 4), 10);
  EXPECT_EQ (pSet[6], 2);
  EXPECT_EQ (pSet[7], 2);
  EXPECT_EQ (pSet[8], 4);
  EXPECT_EQ (pSet[9], 8);
  EXPECT_EQ (Get16 (pSet + 10), 0x2);
  // Channel 0 both: iMC 0 first.
  const uint8_t *pFirst = pSet + 24;
  EXPECT_EQ (Get16 (pFirst), 0x3C1F);
  EXPECT_EQ (pFirst[2], 0x0A);
  EXPECT_EQ (Get16 (pFirst + 3), 0x2119);
  EXPECT_EQ (Get32 (pFirst + 5), 0x1008u);
  EXPECT_EQ (Get64 (pFirst + 32), 0u);
  EXPECT_EQ (Get64 (pFirst + 40), 96 * kGiB);
  EXPECT_EQ (Get32 (pSet + 72 + 5), 0x1007u);
  EXPECT_EQ (Get64 (pSet + 72 + 40), 96 * kGiB);
  EXPECT_EQ (mOwner->pRegionsGoal[0]->pDimms[0], pImc0);
}

TEST_F (GoalInputTest, RevisionOneIdentifiesByManufacturerAndPartNumber) {
  mTables.UsePcat (1);
  DIMM *pOne = Member (3, 1, 0);
  Goal (0, 64 * kGiB, { pOne });
  const Bytes Input = Generate (TRUE);
  ASSERT_EQ (Input.size (), 64u + 24 + 48);
  EXPECT_EQ (Input[8], 1);
  const uint8_t *pEntry = &Input[64 + 24];
  EXPECT_EQ (Get16 (pEntry), 0x1F3C);
  EXPECT_EQ (Get32 (pEntry + 2), 0x1003u);
  EXPECT_EQ (std::string (pEntry + 6, pEntry + 26), std::string (pOne->PartNumber, 20));
}

TEST_F (GoalInputTest, LaterRevisionsCarryTheLocation) {
  mTables.UsePcat (0x12);
  DIMM *pListed   = Member (21, 0, 0);
  DIMM *pUnlisted = Member (22, 1, 0);
  pUnlisted->ManufacturingInfoValid = 0;
  PMTT_MODULE_INFO Module{};
  Module.SmbiosHandle = 21;
  Module.SocketId     = 3;
  Module.DieId        = 1;
  Module.ImcId        = 2;
  Module.ChannelId    = 4;
  Module.SlotId       = 5;
  mTables.AddPmttModule (Module);
  Goal (0, 2 * kGiB, { pUnlisted, pListed });

  const Bytes Input = Generate (TRUE);
  ASSERT_EQ (Input.size (), 64u + 24 + 96);
  EXPECT_EQ (Input[8], 0x12);
  EXPECT_EQ (Input[64 + 8], 4);        // channel interleave size
  EXPECT_EQ (Input[64 + 9], 8);        // iMC interleave size
  EXPECT_EQ (Get16 (&Input[64 + 10]), 0);
  const uint8_t *pListedEntry = &Input[64 + 24];
  EXPECT_EQ (Bytes (pListedEntry + 9, pListedEntry + 14), (Bytes{ 3, 1, 2, 4, 5 }));
  const uint8_t *pUnlistedEntry = pListedEntry + 48;
  EXPECT_EQ (pUnlistedEntry[2], 0);     // no manufacturing data
  EXPECT_EQ (Get16 (pUnlistedEntry + 3), 0);
  EXPECT_EQ (Bytes (pUnlistedEntry + 9, pUnlistedEntry + 14), (Bytes{ 1, 0, 0, 1, 1 }));
}

TEST_F (GoalInputTest, SixModulesAndTwoSlots) {
  std::vector<DIMM *> Six;
  for (uint16_t I = 0; I < 6; ++I) {
    Six.push_back (Member (I, I % 3, I / 3));
  }
  Goal (0, 6 * 10 * kGiB, Six);
  Goal (1, 20 * kGiB, { Member (9, 0, 0) });
  mOwner->FwVer.FwApiMajor = 3;
  mOwner->VolatileSizeGoal = 100 * kGiB;

  const Bytes Input = Generate (TRUE);
  ASSERT_EQ (Input.size (), 64u + (24 + 6 * 48) + (24 + 48));
  EXPECT_EQ (Get64 (&Input[56]), 30 * kGiB);   // the goals' parts on FIS 3
  std::vector<uint16_t> Order;
  for (uint32_t I = 0; I < 6; ++I) {
    Order.push_back (mOwner->pRegionsGoal[0]->pDimms[I]->DimmID);
    EXPECT_EQ (Get32 (&Input[64 + 24 + 48 * I + 5]), 0x1000u + Order.back ());
    EXPECT_EQ (Get64 (&Input[64 + 24 + 48 * I + 32]), 0u);
  }
  // (channel, iMC): 0 (0,0) 4 (1,1) 2 (2,0) even; 3 (0,1) 1 (1,0) 5 (2,1) odd.
  EXPECT_EQ (Order, (std::vector<uint16_t>{ 0, 4, 2, 3, 1, 5 }));
  // The second goal starts past the owner's part of the first.
  const size_t Second = 64 + 24 + 6 * 48;
  EXPECT_EQ (Get16 (&Input[Second + 4]), 11);
  EXPECT_EQ (Get64 (&Input[Second + 24 + 32]), 10 * kGiB);
  EXPECT_EQ (Get64 (&Input[Second + 24 + 40]), 20 * kGiB);

  // Without the flag the raw capacity less the volatile goal.
  EXPECT_EQ (Get64 (&Generate (FALSE)[56]), 156 * kGiB);
}

TEST_F (GoalInputTest, EmptyFirstSlotMakesNoTable) {
  Goal (1, 8 * kGiB, { Member (5, 0, 0) });
  const Bytes Input = Generate (TRUE);
  ASSERT_EQ (Input.size (), 64u + 24 + 48);
  EXPECT_EQ (Get16 (&Input[64 + 4]), 11);
  EXPECT_EQ (Get64 (&Input[64 + 24 + 32]), 0u);
}

TEST_F (GoalInputTest, RefusesGoalsItCannotWrite) {
  REGION_GOAL *pGoal = Goal (0, 8 * kGiB, { Member (5, 0, 0) });
  struct Case {
    const char                   *Name;
    std::function<void ()>        Damage;
    std::function<void ()>        Repair;
    EFI_STATUS                    Expected;
  };
  const Case Cases[] = {
    { "no members", [&] { pGoal->DimmsNum = 0; }, [&] { pGoal->DimmsNum = 1; }, EFI_INVALID_PARAMETER },
    { "more members than a goal holds", [&] { pGoal->DimmsNum = 25; }, [&] { pGoal->DimmsNum = 1; },
      EFI_INVALID_PARAMETER },
    { "a NULL member", [&] { pGoal->DimmsNum = 2; }, [&] { pGoal->DimmsNum = 1; }, EFI_INVALID_PARAMETER },
    { "three slots", [&] { mOwner->RegionsGoalNum = 3; }, [&] { mOwner->RegionsGoalNum = 1; }, EFI_INVALID_PARAMETER },
    { "volatile goal above the raw capacity", [&] { mOwner->VolatileSizeGoal = 257 * kGiB; },
      [&] { mOwner->VolatileSizeGoal = 0; }, EFI_INVALID_PARAMETER },
    { "no PCAT", [&] { gPlatformTables.pParsedPcat = nullptr; }, [&] { mTables.UsePcat (2); }, EFI_DEVICE_ERROR },
    { "PCAT revision not accepted", [&] { mTables.UsePcat (3); }, [&] { mTables.UsePcat (2); }, EFI_DEVICE_ERROR },
  };
  for (const Case &C : Cases) {
    C.Damage ();
    PCD_CONFIG_INPUT *pInput = nullptr;
    EXPECT_EQ (GeneratePcdConfInput (mOwner, TRUE, &pInput), C.Expected) << C.Name;
    EXPECT_EQ (pInput, nullptr) << C.Name;
    C.Repair ();
  }
  Generate (TRUE);

  // The owner's partition must have a header.
  Rewrite (Bytes (60, 0));
  PCD_CONFIG_INPUT *pInput = nullptr;
  EXPECT_EQ (GeneratePcdConfInput (mOwner, TRUE, &pInput), EFI_NOT_FOUND);
  EXPECT_EQ (GeneratePcdConfInput (nullptr, TRUE, &pInput), EFI_INVALID_PARAMETER);
}

TEST_F (PcdConfigTest, MappedMemorySizeLoadsTheCurrentConfiguration) {
  struct Case {
    uint16_t Status;
    uint8_t  ConfigStatus;
    bool     IsNew;
    bool     Configured;
  };
  const Case Cases[] = {
    { 1, 1, false, true },   { 5, 5, true, false },     { 6, 6, false, true },    { 13, 13, false, true },
    { 15, 15, false, true }, { 12, 12, false, false },  { 0, 0, false, false },   { 0x0101, 1, false, false },
  };
  for (const Case &C : Cases) {
    DIMM *pDimm = ModuleWith (Partition (CurrentConfig (C.Status, 3 * kGiB, 120 * kGiB)));
    ASSERT_EQ (GetDimmMappedMemSize (pDimm), EFI_SUCCESS) << C.Status;
    EXPECT_EQ (pDimm->ConfigStatus, C.ConfigStatus) << C.Status;
    EXPECT_EQ (static_cast<bool>(pDimm->IsNew), C.IsNew) << C.Status;
    EXPECT_EQ (static_cast<bool>(pDimm->Configured), C.Configured) << C.Status;
    EXPECT_EQ (pDimm->VolatileMemSizeIntoSpa, 3 * kGiB);
    EXPECT_EQ (pDimm->PersistentMemSizeIntoSpa, 120 * kGiB);
    EXPECT_TRUE (pDimm->PcdMappedMemRead);

    // Once read, the record answers.
    sim::ClearTraffic ();
    gPcdCacheEnabled = 0;
    EXPECT_EQ (GetDimmMappedMemSize (pDimm), EFI_SUCCESS);
    EXPECT_TRUE (sim::Traffic ().empty ());
  }
}

TEST_F (PcdConfigTest, MappedMemorySizeFailures) {
  Bytes BadSum = Partition (CurrentConfig (1, 0, 0));
  BadSum[60 + 40] ^= 1;
  Bytes Long = Partition (CurrentConfig (1, 0, 0));
  Put32 (Long, 64, 200);   // the table claims more than the data holds
  FixChecksum (Long, 60, 56);
  struct Case {
    const char *Name;
    Bytes       Image;
    EFI_STATUS  Expected;
  };
  const Case Cases[] = {
    { "no current configuration", Partition ({}, ConfInput (1)), EFI_LOAD_ERROR },
    { "bad checksum", BadSum, EFI_VOLUME_CORRUPTED },
    { "length past the data", Long, EFI_VOLUME_CORRUPTED },
    { "empty partition", Bytes (60, 0), EFI_DEVICE_ERROR },
  };
  for (const Case &C : Cases) {
    DIMM *pDimm = ModuleWith (C.Image);
    EXPECT_EQ (GetDimmMappedMemSize (pDimm), C.Expected) << C.Name;
    EXPECT_FALSE (pDimm->PcdMappedMemRead) << C.Name;
  }

  DIMM *pDimm = ModuleWith (Partition (CurrentConfig (1, 0, 0)));
  pDimm->SubsystemVendorId = 0x1234;
  sim::ClearTraffic ();
  EXPECT_EQ (GetDimmMappedMemSize (pDimm), EFI_NOT_READY);
  EXPECT_TRUE (sim::Traffic ().empty ());
  EXPECT_EQ (GetDimmMappedMemSize (nullptr), EFI_INVALID_PARAMETER);
}

// What the simulated platform's own boot wrote: every module's record gets
// the values of the current configuration its partition holds.
TEST_F (PcdConfigTest, MappedMemorySizeOfTheBootedPlatform) {
  const sim::Platform &P = sim::CurrentPlatform ();
  if (P.Modules.empty () || std::string (P.Modules[0].Pcd1.begin (), P.Modules[0].Pcd1.begin () + 4) != "DMHD") {
    GTEST_SKIP () << "the simulated boot writes no configuration header";
  }
  for (size_t I = 0; I < P.Modules.size (); ++I) {
    const std::vector<uint8_t> &Part = P.Modules[I].Pcd1;
    const uint8_t *pCurrent = &Part.at (Get32 (&Part[40]));
    ASSERT_EQ (std::string (pCurrent, pCurrent + 4), "CCUR") << I;

    coretest::PoolPtr<DIMM> pDimm = Dimm (I);
    pDimm->PcdOemPartitionSize = static_cast<UINT32>(Part.size ());
    ASSERT_EQ (GetDimmMappedMemSize (pDimm.get ()), EFI_SUCCESS) << I;
    EXPECT_EQ (pDimm->ConfigStatus, pCurrent[36]) << I;
    EXPECT_EQ (pDimm->VolatileMemSizeIntoSpa, Get64 (pCurrent + 40)) << I;
    EXPECT_EQ (pDimm->PersistentMemSizeIntoSpa, Get64 (pCurrent + 48)) << I;
    ReleasePool (pDimm->pPcdOemCache);
  }
}

}  // namespace
