// The platform's memory resources (slot 19) and the module capacities behind
// them, over the simulated platform in its provisionings: what each module's
// raw capacity serves as, the DDR figures, and the unknown capacity when a
// module's configuration data cannot be read. Expected figures come from the
// simulator's own description of its modules, sets and DDR.

#include "DriverFixture.h"
#include "sim/BootTestSupport.h"

#include <driver/DimmInfo.h>
#include <driver/MemoryCapacity.h>

#include <optional>

namespace {

using namespace drivertest;

constexpr UINT64 kGiB = 1024ull * 1024 * 1024;

struct Split {
  UINT64 Raw = 0, Volatile = 0, AppDirect = 0, Unconfigured = 0, Reserved = 0, Inaccessible = 0;

  Split &operator+= (const Split &O) {
    Raw += O.Raw;
    Volatile += O.Volatile;
    AppDirect += O.AppDirect;
    Unconfigured += O.Unconfigured;
    Reserved += O.Reserved;
    Inaccessible += O.Inaccessible;
    return *this;
  }

  bool operator== (const Split &) const = default;
};

std::ostream &operator<< (std::ostream &Out, const Split &S) {
  return Out << "{raw " << S.Raw << " vol " << S.Volatile << " ad " << S.AppDirect << " unconf " << S.Unconfigured
             << " res " << S.Reserved << " inacc " << S.Inaccessible << "}";
}

bool InMemoryMode (const sim::Platform &P) { return P.Topo.Mode == sim::MemoryMode::MemoryMode; }

// What the platform maps of a module's persistent partition: its shares of the booted sets.
UINT64 MappedPersistent (const sim::Platform &P, const sim::PmemModule &M) {
  UINT64 Mapped = 0;
  for (const sim::PersistentSet &S : P.Sets) {
    for (const sim::SetMember &E : S.Members) {
      Mapped += E.PhysicalId == M.PhysicalId ? S.PerModule : 0;
    }
  }
  return Mapped;
}

// A module's split by the rules of the capacity model, from the simulator's state.
Split ExpectedSplit (const sim::Platform &P, const sim::PmemModule &M) {
  const bool Configured = M.ConfigStatus == 1 || M.ConfigStatus == 6 || M.ConfigStatus == 13 || M.ConfigStatus == 15;
  Split      S;
  S.Raw = M.RawCapacity;
  // A module whose DDRT link is down boots non-functional (boot status 0x20).
  if (M.ConfigStatus == 12 || M.DdrtDown) {
    S.Inaccessible = M.RawCapacity;
    return S;
  }
  if (!InMemoryMode (P) && !Configured) {
    S.Unconfigured = M.RawCapacity;
    return S;
  }
  S.Volatile = (InMemoryMode (P) && (M.Sku & 0x1) != 0) ? M.VolatileBytes : 0;
  if ((M.Sku & 0x4) == 0) {
    S.Inaccessible = M.RawCapacity - S.Volatile;
    return S;
  }
  S.AppDirect    = MappedPersistent (P, M);
  S.Reserved     = (M.PersistentBytes / kGiB) * kGiB - S.AppDirect;
  S.Inaccessible = M.RawCapacity - S.Volatile - S.AppDirect - S.Reserved;
  return S;
}

UINT64 DdrTotal (const sim::Platform &P) {
  UINT64 Total = 0;
  for (const sim::DdrModule &D : P.Ddr) {
    Total += D.Capacity;
  }
  return Total;
}

Split Fields (const MEMORY_RESOURCES_INFO &I) {
  return { I.RawCapacity, I.VolatileCapacity, I.AppDirectCapacity, I.UnconfiguredCapacity, I.ReservedCapacity,
           I.InaccessibleCapacity };
}

Split Unknown () {
  return { CAPACITY_UNKNOWN, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN };
}

// Two sockets of two modules; the first boot interleaves modules 0 and 1, and 2 and 3.
const char kFourModules[] = "sockets = 2\ncontrollers = 1\nchannels = 2\n";

class MemoryCapacityTest : public DriverFixture {
protected:
  static UINT16 Handle (size_t Index) {
    const sim::Platform &P = SimPlatform ();
    return sim::ShortHandle (P.Topo, P.Modules.at (Index));
  }

  static void AddFault (size_t Index, sim::FaultKind Kind, uint16_t Status = 0) {
    sim::Fault F;
    F.DeviceHandle = Handle (Index);
    F.Opcode       = 0x06;   // get platform configuration data
    F.SubOpcode    = 0x01;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  // Modules 0 and 1 get 32 GiB of memory mode and keep 96 GiB of App
  // Direct in one set; modules 2 and 3 stay as they are. Applied by a boot.
  static void ProvisionMixed () {
    UseDescription (kFourModules);
    simtest::InputSpec Wanted;
    Wanted.HasPartition  = true;
    Wanted.PartitionSize = 96 * kGiB;
    Wanted.Sets          = { { 3, { 0, 1 }, 96 * kGiB, 0 } };
    const std::vector<uint8_t> Input =
      simtest::MakeInput (SimPlatform (), Wanted, SimPlatform ().Topo.PcatRevision);
    ASSERT_TRUE (simtest::SendInput (Handle (0), Input));
    ASSERT_TRUE (simtest::SendInput (Handle (1), Input));
    sim::Reboot ();
  }

  // Gives a module another current-configuration status: its partition 1
  // loses its header, and the next boot writes it anew from the module's state.
  static void SetConfigStatus (size_t Index, uint8_t Status) {
    sim::PmemModule &M = SimPlatform ().Modules.at (Index);
    M.ConfigStatus     = Status;
    std::fill_n (M.Pcd1.begin (), std::min<size_t> (300, M.Pcd1.size ()), 0x5A);
    sim::PlatformChanged ();
    sim::Reboot ();
    ASSERT_EQ (SimPlatform ().Modules.at (Index).ConfigStatus, Status);
  }

  static MEMORY_RESOURCES_INFO Resources (EFI_STATUS Expected = EFI_SUCCESS) {
    MEMORY_RESOURCES_INFO Info;
    std::memset (&Info, 0xA5, sizeof (Info));
    EXPECT_EQ (GetMemoryResourcesInfo (&gNvmDimmConfigProtocol, &Info), Expected);
    return Info;
  }
};

struct ProvisioningCase {
  const char *Name;
  const char *Description;   // nullptr: the mixed provisioning of ProvisionMixed
  bool       MemoryMode;
};

TEST_F (MemoryCapacityTest, ResourcesOfEveryProvisioningMatchThePlatform)
{
  const ProvisioningCase Cases[] = {
    { "default: interleaved App Direct", "", false },
    { "each module its own set", "provisioning = persistent\npcat = 2\n", false },
    { "memory mode", "provisioning = memorymode\n", true },
    { "mixed memory mode and App Direct", nullptr, true },
    { "revision-1 PMTT", "pmtt = 1\npcat = 2\n", false },
  };

  for (const ProvisioningCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    if (C.Description == nullptr) {
      ProvisionMixed ();
    } else {
      UseDescription (C.Description);
    }
    const sim::Platform P = SimPlatform ();
    ASSERT_EQ (InMemoryMode (P), C.MemoryMode);
    ASSERT_EQ (Start (), EFI_SUCCESS);

    Split Total;
    for (const sim::PmemModule &M : P.Modules) {
      Total += ExpectedSplit (P, M);
    }
    const MEMORY_RESOURCES_INFO Info = Resources ();
    EXPECT_EQ (Fields (Info), Total);
    EXPECT_EQ (Info.DDRRawCapacity, DdrTotal (P));
    EXPECT_EQ (Info.DDRCacheCapacity, C.MemoryMode ? DdrTotal (P) : 0u);
    EXPECT_EQ (Info.DDRVolatileCapacity, C.MemoryMode ? 0u : DdrTotal (P));
    EXPECT_EQ (Info.DDRInaccessibleCapacity, 0u);
    EXPECT_EQ (Info.PcdInvalid, FALSE);

    // The module records give the same split, one by one.
    for (const sim::PmemModule &M : P.Modules) {
      DIMM_INFO I{};
      ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, M.PhysicalId, DIMM_INFO_CATEGORY_NONE, &I),
                 EFI_SUCCESS);
      EXPECT_EQ ((Split{ I.Capacity, I.VolatileCapacity, I.AppDirectCapacity, I.UnconfiguredCapacity,
                         I.ReservedCapacity, I.InaccessibleCapacity }),
                 ExpectedSplit (P, M))
        << "module " << M.PhysicalId;
      EXPECT_EQ (I.ErrorMask & DIMM_INFO_ERROR_CAPACITY, 0u);
    }
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (MemoryCapacityTest, FiguresOfTheSimpleProvisioningsAsNumbers)
{
  // Twelve 128 GiB modules, twelve 16 GiB DDR modules beside them.
  UseDescription ("");
  ASSERT_EQ (SimPlatform ().Modules.size (), 12u);
  ASSERT_EQ (DdrTotal (SimPlatform ()), 12 * 16 * kGiB);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  MEMORY_RESOURCES_INFO Info = Resources ();
  EXPECT_EQ (Fields (Info), (Split{ 12 * 128 * kGiB, 0, 12 * 128 * kGiB, 0, 0, 0 }));
  EXPECT_EQ (Info.DDRVolatileCapacity, 12 * 16 * kGiB);
  ASSERT_EQ (Stop (), EFI_SUCCESS);

  // Mixed: modules 0 and 1 give 32 GiB each to memory mode.
  ProvisionMixed ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  Info = Resources ();
  EXPECT_EQ (Fields (Info), (Split{ 4 * 128 * kGiB, 2 * 32 * kGiB, 2 * 96 * kGiB + 2 * 128 * kGiB, 0, 0, 0 }));
  EXPECT_EQ (Info.DDRCacheCapacity, DdrTotal (SimPlatform ()));
  EXPECT_EQ (Info.DDRVolatileCapacity, 0u);
}

TEST_F (MemoryCapacityTest, ModulesThatCannotServe)
{
  UseDescription (kFourModules);
  SetConfigStatus (1, 12);                                  // refused by the platform
  SimPlatform ().Modules[2].Sku          = 0x00020009;      // no App Direct
  SimPlatform ().Modules[3].SubsystemVendorId = 0x1234;     // not manageable
  sim::PlatformChanged ();
  const sim::Platform P = SimPlatform ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  const struct {
    size_t Module;
    Split  Expected;
  } Cases[] = {
    { 1, { 128 * kGiB, 0, 0, 0, 0, 128 * kGiB } },
    { 2, { 128 * kGiB, 0, 0, 0, 0, 128 * kGiB } },
    { 3, { 128 * kGiB, 0, 0, 0, 0, 128 * kGiB } },
  };
  for (const auto &C : Cases) {
    Split Got;
    EXPECT_EQ (GetKolvmCapacities (P.Modules[C.Module].PhysicalId, &Got.Raw, &Got.Volatile, &Got.AppDirect,
                                   &Got.Unconfigured, &Got.Reserved, &Got.Inaccessible),
               EFI_SUCCESS);
    EXPECT_EQ (Got, C.Expected) << "module " << C.Module;
  }
  // The unmanageable module is never asked.
  EXPECT_TRUE (TrafficTo (Handle (3)).empty ());
}

TEST_F (MemoryCapacityTest, UnconfiguredModulesOutsideMemoryMode)
{
  UseDescription (kFourModules);
  SetConfigStatus (0, 5);    // new: its configuration is not applied
  const UINT16 Id = SimPlatform ().Modules[0].PhysicalId;
  ASSERT_EQ (Start (), EFI_SUCCESS);

  Split Got;
  ASSERT_EQ (GetKolvmCapacities (Id, &Got.Raw, &Got.Volatile, &Got.AppDirect, &Got.Unconfigured, &Got.Reserved,
                                 &Got.Inaccessible),
             EFI_SUCCESS);
  EXPECT_EQ (Got, (Split{ 128 * kGiB, 0, 0, 128 * kGiB, 0, 0 }));
}

TEST_F (MemoryCapacityTest, ResourcesReadEachConfigurationOnceAndNothingElse)
{
  UseDescription (kFourModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  Resources ();
  // Partition 1 only, from each module in list order, and nothing for the DDR figures.
  std::vector<UINT16> Order;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    EXPECT_EQ (E.Opcode, 0x06);
    EXPECT_EQ (E.SubOpcode, 0x01);
    if (Order.empty () || Order.back () != E.DeviceHandle) {
      Order.push_back (E.DeviceHandle);
    }
  }
  std::vector<UINT16> ListOrder;
  for (DIMM *pDimm : Dimms ()) {
    ListOrder.push_back (static_cast<UINT16> (pDimm->DeviceHandle & 0xFFFF));
  }
  EXPECT_EQ (Order, ListOrder);

  // The facts stay cached until the next binding start.
  sim::ClearTraffic ();
  Resources ();
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (MemoryCapacityTest, AConfigurationThatCannotBeReadMakesTheModuleTotalsUnknown)
{
  const struct {
    const char                    *Name;
    std::optional<sim::FaultKind> Fault;
    uint16_t                      Status;
    bool                          DdrtDown;
    EFI_STATUS                    Expected;
  } Cases[] = {
    { "busy", sim::FaultKind::Busy, 0, false, EFI_LOAD_ERROR },
    { "no response", sim::FaultKind::NoResponse, 0, false, EFI_LOAD_ERROR },
    { "firmware status", sim::FaultKind::FirmwareStatus, 0x04, false, EFI_LOAD_ERROR },
    { "DDRT down: read over SMBus", std::nullopt, 0, true, EFI_SUCCESS },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    UseDescription (kFourModules);
    SimPlatform ().Modules[2].DdrtDown = C.DdrtDown;
    sim::PlatformChanged ();
    const sim::Platform P = SimPlatform ();
    ASSERT_EQ (Start (), EFI_SUCCESS);
    if (C.Fault) {
      AddFault (2, *C.Fault, C.Status);
    }
    sim::ClearTraffic ();

    const MEMORY_RESOURCES_INFO Info = Resources (C.Expected);
    if (C.Expected == EFI_SUCCESS) {
      Split Total;
      for (const sim::PmemModule &M : P.Modules) {
        Total += ExpectedSplit (P, M);
      }
      EXPECT_EQ (Fields (Info), Total);
      const std::vector<sim::TrafficEntry> Sent = TrafficTo (Handle (2));
      ASSERT_FALSE (Sent.empty ());
      EXPECT_TRUE (std::all_of (Sent.begin (), Sent.end (), [] (const sim::TrafficEntry &E) { return E.OverSmbus; }));
    } else {
      EXPECT_EQ (Fields (Info), Unknown ());
      // The module after the failing one is not asked.
      EXPECT_TRUE (TrafficTo (Handle (3)).empty ());
    }
    // The DDR figures are filled all the same.
    EXPECT_EQ (Info.DDRRawCapacity, DdrTotal (P));
    if (C.Expected != EFI_SUCCESS) {
      EXPECT_EQ (Info.DDRVolatileCapacity, CAPACITY_UNKNOWN);
    }
    EXPECT_EQ (Info.PcdInvalid, FALSE);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (MemoryCapacityTest, ArgumentsAndTheModuleCapacityOfAnUnknownModule)
{
  UseDescription (kFourModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  MEMORY_RESOURCES_INFO Info;
  EXPECT_EQ (GetMemoryResourcesInfo (nullptr, &Info), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetMemoryResourcesInfo (&gNvmDimmConfigProtocol, nullptr), EFI_INVALID_PARAMETER);

  UINT64 V[6];
  EXPECT_EQ (GetKolvmCapacities (0x7777, &V[0], &V[1], &V[2], &V[3], &V[4], &V[5]), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetKolvmCapacities (SimPlatform ().Modules[0].PhysicalId, &V[0], nullptr, &V[2], &V[3], &V[4], &V[5]),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetTotalKolvmCapacities (nullptr, &V[0], &V[1], &V[2], &V[3], &V[4], &V[5]), EFI_INVALID_PARAMETER);

  // An empty list sums to 0.
  LIST_ENTRY Empty;
  Empty.ForwardLink = &Empty;
  Empty.BackLink    = &Empty;
  ASSERT_EQ (GetTotalKolvmCapacities (&Empty, &V[0], &V[1], &V[2], &V[3], &V[4], &V[5]), EFI_SUCCESS);
  for (UINT64 Value : V) {
    EXPECT_EQ (Value, 0u);
  }
}

TEST (CapacityArithmetic, UnknownPropagatesAndDifferencesStopAtZero)
{
  const struct {
    UINT64 A, B, Sum, Difference;
  } Cases[] = {
    { 5, 3, 8, 2 },
    { 3, 5, 8, 0 },
    { CAPACITY_UNKNOWN, 1, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN },
    { 1, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN },
    { CAPACITY_UNKNOWN - 1, 1, CAPACITY_UNKNOWN, CAPACITY_UNKNOWN - 2 },
    { MAX_UINT64, 0, CAPACITY_UNKNOWN, MAX_UINT64 },
  };
  for (const auto &C : Cases) {
    EXPECT_EQ (CapacityAdd (C.A, C.B), C.Sum) << C.A << " + " << C.B;
    EXPECT_EQ (CapacitySub (C.A, C.B), C.Difference) << C.A << " - " << C.B;
  }
}

}  // namespace
