// The configuration protocol's region operations over the driver started on
// the simulated platform: counts and records for each provisioning, the
// lists built once per binding start, the record array's size rules, an
// unknown region id, a module that does not answer, and the namespaces a
// single region read counts.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <driver/NamespaceOps.h>
#include <driver/RegionOps.h>

#include <cstring>
#include <set>

namespace {

// The 64-bit literal makes products such as 768 * kGiB come out in 64 bits.
constexpr UINT64 kGiB = 1ull << 30;

// Each test gets its own command status, created after the base fixture is set up and freed before
// it is torn down. Calls within one test share it.
class RegionOpsTest : public drivertest::DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
  }

  void TearDown () override {
    FreeCommandStatus (&mStatus);
    DriverFixture::TearDown ();
  }

  // Value starts at 0xFFFF so that a call which writes nothing is noticed, also when a failure is
  // expected. The check is an EXPECT because ASSERT macros cannot be used in a function that
  // returns a value.
  static UINT32 Count (BOOLEAN UseNfit, EFI_STATUS Expected = EFI_SUCCESS) {
    UINT32 Value = 0xFFFF;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetRegionCount (&gNvmDimmConfigProtocol, UseNfit, &Value), Expected);
    return Value;
  }

  // Counts over the whole traffic log, so callers compare a figure taken before a call with one
  // taken after it. A rise means partition data was read again.
  static size_t PartitionReads () {
    size_t Reads = 0;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      Reads += E.Opcode == 0x06 && E.SubOpcode == 0x01;
    }
    return Reads;
  }

  COMMAND_STATUS *mStatus = nullptr;
};

TEST_F (RegionOpsTest, RegionsOfEveryProvisioningFromBothSources) {
  struct Case {
    const char *Provisioning;
    UINT32 Regions;
    UINT16 Ways;
  };
  // Ways is the number of modules behind one region. Two regions of six and twelve regions of one
  // both account for all 12 modules; memory mode leaves no region.
  const Case Cases[] = { { "interleaved", 2, 6 }, { "persistent", 12, 1 }, { "memorymode", 0, 0 } };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Provisioning);
    // The driver is not running on the first pass. On later ones it has to stop before the
    // platform description is replaced.
    if (Started ()) {
      ASSERT_EQ (Stop (), EFI_SUCCESS);
    }
    UseDescription (std::string ("provisioning = ") + C.Provisioning + "\n");
    ASSERT_EQ (Start (), EFI_SUCCESS);
    ASSERT_EQ (Count (FALSE), C.Regions);
    ASSERT_EQ (Count (TRUE), C.Regions);

    // The extra element keeps data() non-null when no region is expected, as a null array can be
    // refused in its own right.
    std::vector<REGION_INFO> Regions (C.Regions + 1);
    ASSERT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, C.Regions, FALSE, Regions.data (), mStatus),
      EFI_SUCCESS);
    std::set<UINT64> Cookies;
    for (UINT32 I = 0; I < C.Regions; ++I) {
      const REGION_INFO &R = Regions[I];
      EXPECT_EQ (R.RegionId, I + 1);
      EXPECT_EQ (R.RegionType, C.Ways == 1 ? 2 : 1);
      // Each module adds 128 GiB: six ways give 768 GiB, one way 128 GiB. With no namespace
      // created, the free capacity and the largest namespace equal the whole region, and the
      // smallest namespace is 1 GiB per module.
      EXPECT_EQ (R.Capacity, C.Ways * 128 * kGiB);
      EXPECT_EQ (R.FreeCapacity, R.Capacity);
      EXPECT_EQ (R.AppDirNamespaceMinSize, C.Ways * kGiB);
      EXPECT_EQ (R.AppDirNamespaceMaxSize, R.Capacity);
      EXPECT_EQ (R.Health, 1);
      EXPECT_NE (R.CookieId, 0u);
      // The set swallows duplicates, so its size matches the region count only if every cookie is
      // unique.
      Cookies.insert (R.CookieId);
      ASSERT_EQ (R.DimmHandleCount, C.Ways);
      // Handles must rise strictly, which also rules out a module listed twice. A one-way region
      // has nothing to compare.
      for (UINT16 H = 1; H < R.DimmHandleCount; ++H) {
        EXPECT_LT (R.DimmHandles[H - 1], R.DimmHandles[H]);
      }
      REGION_INFO One;
      ASSERT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, R.RegionId, &One, mStatus), EFI_SUCCESS);
      // The comparison covers padding as well, so both calls must produce records that agree byte
      // for byte.
      EXPECT_EQ (std::memcmp (&One, &R, sizeof (One)), 0);
    }
    EXPECT_EQ (Cookies.size (), C.Regions);
    if (C.Regions == 2) {
      EXPECT_EQ (Regions[0].SocketId, 0);
      EXPECT_EQ (Regions[1].SocketId, 1);
    }
  }
}

TEST_F (RegionOpsTest, ListIsBuiltOncePerBindingStartAndNumberedAnewAfterStop) {
  UseDescription ("provisioning = persistent\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Taken after Start, so the rise seen next comes from the first count request and not from
  // starting the driver.
  const size_t Before = PartitionReads ();
  ASSERT_EQ (Count (FALSE), 12u);
  const size_t AfterFirst = PartitionReads ();
  EXPECT_GT (AfterFirst, Before);
  ASSERT_EQ (Count (FALSE), 12u);
  // The second request is answered from the list already built, without another partition read.
  EXPECT_EQ (PartitionReads (), AfterFirst);

  ASSERT_EQ (Stop (), EFI_SUCCESS);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  REGION_INFO First;
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, 1, &First, mStatus), EFI_SUCCESS);
  // The id is 1 again and not 13, so the numbering does not carry on across a stop.
  EXPECT_EQ (First.RegionId, 1);
  EXPECT_GT (PartitionReads (), AfterFirst);
}

TEST_F (RegionOpsTest, RecordArraySizeRules) {
  UseDescription ("provisioning = interleaved\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Room for 300 records keeps the call with a count of 257 inside the buffer whatever it does.
  std::vector<REGION_INFO> Regions (300);

  // Above the platform maximum: refused before anything is built.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 257, FALSE, Regions.data (), mStatus),
    EFI_INVALID_PARAMETER);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  // This holds only because the refused call is the first region call after Start; an earlier
  // count request would have built the list.
  EXPECT_FALSE (gNvmDimmData->PcdIsListReady);

  // Too small: what fits is filled.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 1, FALSE, Regions.data (), mStatus),
    EFI_INVALID_PARAMETER);
  // The error does not mean the array is untouched: one of the two regions was written.
  EXPECT_EQ (Regions[0].RegionId, 1);

  // Larger: the spare records stay zero and sort first.
  Regions.assign (4, REGION_INFO{});
  // The fill makes sure the zero records found below were cleared by the call. Sorted by id, the
  // four records read 0, 0, 1, 2, so the real regions come last.
  std::memset (Regions.data (), 0xA5, sizeof (REGION_INFO) * Regions.size ());
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 4, FALSE, Regions.data (), mStatus),
    EFI_SUCCESS);
  const REGION_INFO Zero{};
  EXPECT_EQ (std::memcmp (&Regions[0], &Zero, sizeof (Zero)), 0);
  EXPECT_EQ (std::memcmp (&Regions[1], &Zero, sizeof (Zero)), 0);
  EXPECT_EQ (Regions[2].RegionId, 1);
  EXPECT_EQ (Regions[3].RegionId, 2);

  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 2, FALSE, nullptr, mStatus),
    EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegionCount (&gNvmDimmConfigProtocol, FALSE, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (RegionOpsTest, NoRegionsAndUnknownIds) {
  UseDescription ("provisioning = memorymode\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (Count (FALSE), 0u);
  REGION_INFO Untouched;
  std::memset (&Untouched, 0x5A, sizeof (Untouched));
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 0, FALSE, &Untouched, mStatus), EFI_SUCCESS);
  // With a count of zero the call succeeds and leaves the record alone, unlike the failed
  // GetRegion below, which clears it.
  EXPECT_EQ (reinterpret_cast<const UINT8 *> (&Untouched)[0], 0x5A);

  REGION_INFO Record;
  std::memset (&Record, 0x5A, sizeof (Record));
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, 1, &Record, mStatus), EFI_INVALID_PARAMETER);
  const REGION_INFO Zero{};
  EXPECT_EQ (std::memcmp (&Record, &Zero, sizeof (Zero)), 0);
}

TEST_F (RegionOpsTest, BusyModuleGivesNoCountAndTheBusyStatus) {
  UseDescription ("provisioning = persistent\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::Fault Busy;
  Busy.DeviceHandle = static_cast<uint16_t> (DeviceHandleOf (SimPlatform ().Modules.at (2)));
  Busy.Opcode       = 0x06;
  Busy.Kind         = sim::FaultKind::Busy;
  SimPlatform ().Faults.push_back (Busy);
  sim::PlatformChanged ();

  // One busy module out of twelve yields a count of 0, not 11: there is no partial result.
  EXPECT_EQ (Count (FALSE, EFI_NO_RESPONSE), 0u);
  std::vector<REGION_INFO> Regions (12);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 12, FALSE, Regions.data (), mStatus),
    EFI_NO_RESPONSE);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_BUSY_DEVICE);

  // Once the module answers the list is completed with fresh ids.
  SimPlatform ().Faults.clear ();
  sim::PlatformChanged ();
  // No restart is needed, so the failed attempt was not kept as a finished list. The ids still run
  // from 1 to 12 without gaps.
  EXPECT_EQ (Count (FALSE), 12u);
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 12, FALSE, Regions.data (), mStatus),
    EFI_SUCCESS);
  for (UINT32 I = 0; I < 12; ++I) {
    EXPECT_EQ (Regions[I].RegionId, I + 1);
  }
}

TEST_F (RegionOpsTest, SingleRegionReadFirstInARunCountsTheNamespacesThere) {
  // This leaves two modules and a single region of 2 * 128 = 256 GiB.
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 2\nprovisioning = interleaved\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UINT64 Capacity = 0;
  UINT16 Id       = 0;
  ASSERT_EQ (CreateNamespace (&gNvmDimmConfigProtocol, 1, 2, 1, 8 * kGiB, "ns", 0, FALSE,
    &Capacity, &Id, mStatus), EFI_SUCCESS);
  // The size must be granted without rounding, because the free capacity expected below is
  // computed from exactly 8 GiB.
  ASSERT_EQ (Capacity, 8 * kGiB);

  // A fresh run whose first region read is this one: the namespace is
  // there on the media and must be counted.
  ASSERT_EQ (Stop (), EFI_SUCCESS);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  REGION_INFO One;
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, 1, &One, mStatus), EFI_SUCCESS);
  EXPECT_EQ (One.Capacity, 256 * kGiB);
  // 256 GiB less the 8 GiB namespace leaves 248 GiB, which is also the largest namespace that
  // still fits.
  EXPECT_EQ (One.FreeCapacity, 248 * kGiB);
  EXPECT_EQ (One.AppDirNamespaceMaxSize, 248 * kGiB);
  EXPECT_EQ (One.AppDirNamespaceMinSize, 2 * kGiB);

  // The list reads the same, and neither builds the namespace twice.
  REGION_INFO Listed;
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegions (&gNvmDimmConfigProtocol, 1, FALSE, &Listed, mStatus), EFI_SUCCESS);
  EXPECT_EQ (std::memcmp (&One, &Listed, sizeof (One)), 0);
  ASSERT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, 1, &One, mStatus), EFI_SUCCESS);
  // Counting the namespace a second time would leave 240 GiB here.
  EXPECT_EQ (One.FreeCapacity, 248 * kGiB);
}

}  // namespace
