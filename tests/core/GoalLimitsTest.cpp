// Goal requests against the platform: the near to far memory ratio, far
// memory, the DDR cache figures of the PMTT and the socket's mapped-memory
// limit.

#include "CoreTestSupport.h"
#include "GoalTestSupport.h"

#include <core/MemoryCapacities.h>
#include <core/PlatformCapabilities.h>

using namespace goaltest;

namespace {

struct RatioCase {
  const char  *Name;
  UINT64      Far;
  UINT64      Near;
  UINT16      Device;
  NVM_STATUS  Expected;
};

TEST (GoalLimits, NearToFarRatio)
{
  const RatioCase Cases[] = {
    { "20x on the first generation", 20 * GiB, GiB, 0x097A, NVM_WARN_NM_FM_RATIO_HIGH },
    { "20x on a newer module", 20 * GiB, GiB, 0x097C, NVM_WARN_NM_FM_RATIO_HIGH_NEWER },
    { "far below near", GiB / 2, GiB, 0x097A, NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT },
    { "3x is low on the first generation", 3 * GiB, GiB, 0x097B, NVM_WARN_NM_FM_RATIO_LOW },
    { "3x is fine on a newer module", 3 * GiB, GiB, 0x097C, NVM_SUCCESS },
    { "1.5x is low on a newer module", 3 * GiB / 2, GiB, 0x097C, NVM_WARN_NM_FM_RATIO_LOW_NEWER },
    { "8x is fine on both", 8 * GiB, GiB, 0x097A, NVM_SUCCESS },
    { "no entry: newer limits", 9 * GiB, GiB, 0, NVM_WARN_NM_FM_RATIO_HIGH_NEWER },
    { "huge near does not wrap", MAX_UINT64, MAX_UINT64 / 2, 0x097A, NVM_WARN_NM_FM_RATIO_LOW },
    { "huge near, newer module", MAX_UINT64, MAX_UINT64 / 4, 0x097C, NVM_SUCCESS },
  };

  for (const RatioCase &C : Cases) {
    EXPECT_EQ (GetNmFmRatioStatus (C.Far, C.Near, C.Device), C.Expected) << C.Name;
  }
}

class FarMemoryTest : public GoalTest {};

TEST_F (FarMemoryTest, MemoryModeModulesOutsideTheRequestCount)
{
  DIMM *pA = AddDimm (256 * GiB, 0, 0, 0);
  DIMM *pB = AddDimm (256 * GiB, 0, 0, 1);
  AddDimm (256 * GiB, 1, 0, 0);   // another socket

  REGION_GOAL_PER_DIMM Entries[1] = { { pA, 0, 100 * GiB + 12345 } };
  UINT64               Far = 0;

  // The other module is unconfigured: only the request counts, in whole steps.
  ASSERT_EQ (CalculateFarMemoryCapacity (0, Entries, 1, GiB, &Far, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (Far, 100 * GiB);

  // Memory mode only: its volatile capacity joins.
  pB->VolatileCapacity = 64 * GiB + 1;
  ASSERT_EQ (CalculateFarMemoryCapacity (0, Entries, 1, GiB, &Far, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (Far, 164 * GiB);

  // No volatile in the request: 0, whatever the others hold.
  Entries[0].VolatileSize = 0;
  ASSERT_EQ (CalculateFarMemoryCapacity (0, Entries, 1, GiB, &Far, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (Far, 0u);
}

TEST_F (DdrCacheTest, ChannelsWithAPersistentModuleOnTheirController)
{
  DIMM *pPm = AddDimm (256 * GiB, 0, 0, 0);
  Module (true, 1, 0, 0, 0);
  Module (true, 2, 0, 0, 0);        // same channel: counted once
  Module (true, 3, 0, 0, 1);
  Module (true, 4, 0, 1, 0);        // controller without persistent memory
  Module (true, 5, 1, 0, 0);        // another socket
  Module (false, pPm->DimmID, 0, 0, 0);
  Finish ();

  UINT32 Channels = 99;
  ASSERT_EQ (GetChannelCountWithUsableDDRCache (0, &Channels), EFI_SUCCESS);
  EXPECT_EQ (Channels, 2u);

  // An unusable persistent module caches nothing.
  pPm->ConfigStatus = 12;
  ASSERT_EQ (GetChannelCountWithUsableDDRCache (0, &Channels), EFI_SUCCESS);
  EXPECT_EQ (Channels, 0u);
}

TEST_F (DdrCacheTest, PersistentEntryWithoutRecordCountsNoChannel)
{
  Module (true, 1, 0, 0, 0);
  Module (false, 0x7777, 0, 0, 0);
  Finish ();

  UINT32 Channels = 99;
  ASSERT_EQ (GetChannelCountWithUsableDDRCache (0, &Channels), EFI_SUCCESS);
  EXPECT_EQ (Channels, 0u);   // the early exit writes its output too
}

TEST_F (DdrCacheTest, UsableCacheByMode)
{
  UINT64 Size = 7;
  ASSERT_EQ (GetTotalUsableDDRCacheSize (0, VOLATILE_MODE_1LM, &Size), EFI_SUCCESS);
  EXPECT_EQ (Size, 0u);
  EXPECT_EQ (GetTotalUsableDDRCacheSize (0, 3, &Size), EFI_UNSUPPORTED);
  // PCAT 2 gives no DDR cache size per channel.
  EXPECT_EQ (GetTotalUsableDDRCacheSize (0, VOLATILE_MODE_1LM_2LM, &Size), EFI_NOT_FOUND);
  EXPECT_EQ (GetTotalUsableDDRCacheSize (0, VOLATILE_MODE_1LM, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DdrCacheTest, DdrCapacitiesArgumentsAndAnEarlyExit)
{
  UINT64 Raw, Cache = 1, Volatile = 1, Inaccessible = 1;
  EXPECT_EQ (GetDDRCapacities (0, nullptr, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDDRCapacities (0, &Raw, nullptr, nullptr, &Inaccessible), EFI_INVALID_PARAMETER);
  // A PCAT of revision 2 without socket tables has no cache size: every
  // output after it still says it is unknown.
  EXPECT_EQ (GetDDRCapacities (0, &Raw, &Cache, &Volatile, &Inaccessible), EFI_NOT_FOUND);
  EXPECT_EQ (Cache, CAPACITY_UNKNOWN);
  EXPECT_EQ (Volatile, CAPACITY_UNKNOWN);
  EXPECT_EQ (Inaccessible, CAPACITY_UNKNOWN);
}

}  // namespace

namespace {

// The socket limit of a PCAT of revision 2 (512 GiB on socket 0). The
// simulated platform answers the PMTT fetch; with no parsed PMTT the DDR size
// is unknown and, with volatile memory in the request, counts as 0.
class SocketLimitTest : public coretest::CoreSimTest {
protected:
  void SetUp () override
  {
    coretest::CoreSimTest::SetUp ();
    InitListHead (&mList);
    SetDimmList (&mList);
    ASSERT_EQ (InitializeCommandStatus (&mpStatus), EFI_SUCCESS);

    sim::layout::PcatPlatformCapability2 Capability{};
    sim::layout::PcatSocketSku           Sku{};
    Capability.Head                     = { 0, sizeof (Capability) };
    Capability.MgmtSwConfigInputSupport = 1;
    Capability.MemoryModeCapabilities   = 0x7;
    Capability.CurrentMemoryMode        = 1;
    Sku.Head                  = { 6, sizeof (Sku) };
    Sku.SocketId              = 0;
    Sku.MappedMemorySizeLimit = 512 * GiB;
    const acpitest::Exact Pcat (acpitest::Table ("PCAT", 2).Add (Capability).Add (Sku).Finish ());
    ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
  }

  void TearDown () override
  {
    FreePlatformTables ();
    SetDimmList (nullptr);
    FreeCommandStatus (&mpStatus);
    coretest::CoreSimTest::TearDown ();
  }

  DIMM *Add (UINT16 Channel)
  {
    DIMM &D = mDimms.emplace_back ();
    D.Signature           = DIMM_SIGNATURE;
    D.DimmID              = static_cast<UINT16>(0x1001 + Channel);
    D.DeviceHandle        = Channel;
    D.ChannelId           = Channel;
    D.SubsystemVendorId   = MODULE_VENDOR_ID;
    D.SubsystemDeviceId   = SUBSYSTEM_DEVICE_ID_GEN1;
    D.FmtInterfaceCode[0] = MODULE_INTERFACE_FORMAT_CODE;
    D.FmtInterfaceCodeNum = 1;
    D.FwVer.FwApiMajor    = 1;
    D.FwVer.FwApiMinor    = 13;
    D.RawCapacity         = 512 * GiB;
    InsertListTail (&mList, &D.Link);
    return &D;
  }

  std::deque<DIMM> mDimms;
  LIST_ENTRY       mList{};
  COMMAND_STATUS   *mpStatus = nullptr;
};

TEST_F (SocketLimitTest, ExcessTakenFromSecondListThenAppDirectThenVolatile)
{
  DIMM *pDimms[2] = { Add (0), Add (1) };
  REGION_GOAL_PER_DIMM First[2]  = { { pDimms[0], 200 * GiB, 100 * GiB }, { pDimms[1], 200 * GiB, 100 * GiB } };
  REGION_GOAL_PER_DIMM Second[2] = { { pDimms[1], 50 * GiB, 0 } };
  UINT32               FirstNum  = 2;
  UINT32               SecondNum = 1;

  // 650 GiB asked for, 512 GiB allowed: the second part goes, then 44 GiB each of App Direct.
  ASSERT_EQ (ReduceCapacityForSocketSKU (0, pDimms, 2, First, &FirstNum, Second, &SecondNum, &kAlignments, mpStatus),
             EFI_SUCCESS);
  EXPECT_EQ (SecondNum, 0u);
  ASSERT_EQ (FirstNum, 2u);
  EXPECT_EQ (First[0].AppDirectSize, 156 * GiB);
  EXPECT_EQ (First[1].AppDirectSize, 156 * GiB);
  EXPECT_EQ (First[0].VolatileSize, 100 * GiB);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, 0), NVM_WARN_MAPPED_MEMORY_LIMITED_BY_SKU));

  // Within the limit: nothing changes.
  ASSERT_EQ (ReduceCapacityForSocketSKU (0, pDimms, 2, First, &FirstNum, Second, &SecondNum, &kAlignments, mpStatus),
             EFI_SUCCESS);
  EXPECT_EQ (First[0].AppDirectSize, 156 * GiB);
}

}  // namespace
