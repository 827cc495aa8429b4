// Performance data of every module and one module's performance-monitor
// registers, against the simulated platform.

#include "DriverFixture.h"

#include <Library/MemoryAllocationLib.h>
#include <driver/PerformanceOps.h>

#include <array>
#include <cstring>
#include <limits>

namespace {

using drivertest::DriverFixture;

NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

// kMemoryInfo and kPmon are sub-opcodes. The first goes with kGetLog, the second with both
// features opcodes. The tests use the pairs both to aim faults and to check the recorded traffic.
constexpr UINT8 kGetLog      = 0x08;
constexpr UINT8 kMemoryInfo  = 0x03;
constexpr UINT8 kGetFeatures = 0x04;
constexpr UINT8 kSetFeatures = 0x05;
constexpr UINT8 kPmon        = 0x07;

// The driver hands back all records as one pool allocation, so a plain delete would not match it.
struct PerformanceDeleter {
  void operator() (DIMM_PERFORMANCE_DATA *p) const { ReleasePool (p); }
};
using PerformancePtr = std::unique_ptr<DIMM_PERFORMANCE_DATA, PerformanceDeleter>;

class PerformanceOpsTest : public DriverFixture {
protected:
  // Faults pile up in the shared simulated platform, so a test that loops over fault kinds has to
  // clear the list before each call. The closing PlatformChanged also covers direct edits the
  // caller made just before, such as that clear or a new PmonSetting.
  static void AddFault (uint16_t Handle, int Opcode, int SubOpcode, sim::FaultKind Kind, uint16_t Status) {
    sim::Fault F;
    F.DeviceHandle = Handle;
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  // Faults and traffic are keyed by this handle, while the PMON calls take the module's
  // PhysicalId. An index beyond the module list throws.
  static uint16_t HandleOf (size_t Index) {
    return sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index));
  }
};

bool IsZero (const void *p, size_t Size) {
  const auto *b = static_cast<const unsigned char *> (p);
  return std::all_of (b, b + Size, [] (unsigned char c) { return c == 0; });
}

// The order (reads, writes, read requests, write requests) matches the index into the simulated
// module's Counters array, so one loop can compare all four. The page 1 overload must keep the
// same order.
std::array<MEMORY_INFO_COUNTER, 4> Counters (const MEMORY_INFO_PAGE_0 &Page) {
  return { Page.MediaReads, Page.MediaWrites, Page.ReadRequests, Page.WriteRequests };
}

std::array<MEMORY_INFO_COUNTER, 4> Counters (const MEMORY_INFO_PAGE_1 &Page) {
  return { Page.TotalMediaReads, Page.TotalMediaWrites, Page.TotalReadRequests, Page.TotalWriteRequests };
}

// An unmanageable module still takes a place in the array, which keeps pRecords[i] in step with
// Modules[i]. Its record is all zero, DimmID included, and it is sent no command.
TEST_F (PerformanceOpsTest, EveryModuleGetsARecordAndTheUnmanageableOneStaysZero) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[1].SubsystemVendorId = 0x1234;   // not manageable
  P.Modules[4].DdrtDown          = true;     // manageable, reached over SMBus
  // The platform is swapped before Start so that the driver finds modules 1 and 4 already in their
  // special states.
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // Counters of this power cycle and of the earlier ones; module 0's first
  // total carries into the high half of its 128-bit counter.
  for (size_t Index = 0; Index < SimPlatform ().Modules.size (); ++Index) {
    sim::PmemModule &M = SimPlatform ().Modules[Index];
    for (size_t C = 0; C < 4; ++C) {
      // Each module and counter gets a value of its own, so a mixed-up index shows. Counter 3 of
      // module 2 is 3003 with 300003 before it, which makes its expected total 303006.
      M.Counters[C]            = 1000 * (Index + 1) + C;
      M.CounterTotalsBefore[C] = 100000 * (Index + 1) + C;
    }
  }
  // The largest 64-bit value plus 2 is 2^64 + 1, so the total must come back as Low 1 and High 1.
  SimPlatform ().Modules[0].Counters[0]            = std::numeric_limits<uint64_t>::max ();
  SimPlatform ().Modules[0].CounterTotalsBefore[0] = 2;
  sim::PlatformChanged ();
  // Drops what Start sent; the exact command counts below depend on it.
  sim::ClearTraffic ();

  UINT32                Count    = 0;
  DIMM_PERFORMANCE_DATA *pRecords = nullptr;
  ASSERT_EQ (GetDimmsPerformanceData (This, &Count, &pRecords), EFI_SUCCESS);
  // Ownership is taken before the next ASSERT, which would otherwise leave the test early with the
  // array still allocated.
  PerformancePtr Owner (pRecords);
  ASSERT_EQ (Count, 12u);
  ASSERT_NE (pRecords, nullptr);

  const sim::Platform &Sim = SimPlatform ();
  for (size_t Index = 0; Index < Count; ++Index) {
    SCOPED_TRACE (Index);
    const DIMM_PERFORMANCE_DATA &R = pRecords[Index];
    const sim::PmemModule       &M = Sim.Modules[Index];
    const std::vector<sim::TrafficEntry> Sent = TrafficTo (HandleOf (Index));
    if (Index == 1) {
      EXPECT_TRUE (IsZero (&R, sizeof (R)));
      EXPECT_TRUE (Sent.empty ());
      continue;
    }
    EXPECT_EQ (R.DimmID, M.PhysicalId);
    const auto Current = Counters (R.MemoryInfoPage0);
    const auto Totals  = Counters (R.MemoryInfoPage1);
    // Module 0 skips counter 0 because the High half of its total is 1, not 0. That counter is
    // checked after the loop.
    for (size_t C = (Index == 0 ? 1 : 0); C < 4; ++C) {
      EXPECT_EQ (Current[C].Low, M.Counters[C]);
      EXPECT_EQ (Current[C].High, 0u);
      EXPECT_EQ (Totals[C].Low, M.Counters[C] + M.CounterTotalsBefore[C]);
      EXPECT_EQ (Totals[C].High, 0u);
    }
    // Page 0, then page 1: nothing else.
    ASSERT_EQ (Sent.size (), 2u);
    for (size_t Page = 0; Page < 2; ++Page) {
      EXPECT_EQ (Sent[Page].Opcode, kGetLog);
      EXPECT_EQ (Sent[Page].SubOpcode, kMemoryInfo);
      // Guards the read of Input[0] in the next check; that byte carries the page number.
      ASSERT_FALSE (Sent[Page].Input.empty ());
      EXPECT_EQ (Sent[Page].Input[0], Page);
      EXPECT_EQ (Sent[Page].OverSmbus, Index == 4);
    }
  }
  // Low half first, then high half.
  EXPECT_EQ (Counters (pRecords[0].MemoryInfoPage0)[0].Low, std::numeric_limits<uint64_t>::max ());
  EXPECT_EQ (Counters (pRecords[0].MemoryInfoPage0)[0].High, 0u);
  EXPECT_EQ (pRecords[0].MemoryInfoPage1.TotalMediaReads.Low, 1u);
  EXPECT_EQ (pRecords[0].MemoryInfoPage1.TotalMediaReads.High, 1u);
  // The checks by member name would pass with the halves in either order. The byte view pins the
  // layout: byte 0 is the lowest byte of Low and byte 8 the lowest byte of High.
  const UINT8 *pBytes = reinterpret_cast<const UINT8 *> (&pRecords[0].MemoryInfoPage1);
  EXPECT_EQ (pBytes[0], 1u);
  EXPECT_EQ (pBytes[8], 1u);
  // Eleven manageable modules with two page reads each give 22 commands, so nothing went to any
  // other handle.
  EXPECT_EQ (sim::Traffic ().size (), 2u * 11);
}

// Modules 0 to 2 are read successfully before module 3 fails, yet their records are dropped too:
// the caller gets either the full array or a null pointer.
TEST_F (PerformanceOpsTest, OneFailedPageReadDiscardsEveryRecord) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
  } Cases[] = {
    { "busy", sim::FaultKind::Busy, 0 },
    { "no response", sim::FaultKind::NoResponse, 0 },
    { "firmware status", sim::FaultKind::FirmwareStatus, 0x02 },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    SimPlatform ().Faults.clear ();
    AddFault (HandleOf (3), kGetLog, kMemoryInfo, C.Kind, C.Status);
    sim::ClearTraffic ();

    UINT32                Count    = 0;
    // The pointer starts out non-null so that the null check proves the call reset it. The
    // sentinel lives on the stack, so it must not be given to a PerformancePtr.
    DIMM_PERFORMANCE_DATA Sentinel{};
    DIMM_PERFORMANCE_DATA *pRecords = &Sentinel;
    // All three fault kinds end in the same status here, while the PMON calls tell them apart.
    EXPECT_EQ (GetDimmsPerformanceData (This, &Count, &pRecords), EFI_DEVICE_ERROR);
    EXPECT_EQ (pRecords, nullptr);
    // The count is filled in even on failure, so a caller must go by the returned status and not
    // by a nonzero count.
    EXPECT_EQ (Count, 12u);
    // The walk ends at the failing module.
    for (size_t Index = 0; Index < 12; ++Index) {
      // Modules 0 to 3 must have traffic and modules 4 to 11 none.
      EXPECT_EQ (TrafficTo (HandleOf (Index)).empty (), Index > 3) << Index;
    }
  }
}

TEST_F (PerformanceOpsTest, NullArgumentsAreRefusedBeforeAnythingIsSent) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  UINT32                Count    = 0;
  DIMM_PERFORMANCE_DATA *pRecords = nullptr;
  EXPECT_EQ (GetDimmsPerformanceData (nullptr, &Count, &pRecords), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmsPerformanceData (This, nullptr, &pRecords), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmsPerformanceData (This, &Count, nullptr), EFI_INVALID_PARAMETER);

  UINT8 Block[PMON_REGISTERS_SIZE] = {};
  const UINT16 Id = SimPlatform ().Modules[0].PhysicalId;
  EXPECT_EQ (GetPMONRegisters (nullptr, Id, 0, Block), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetPMONRegisters (This, Id, 0, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetPMONRegisters (nullptr, Id, 1), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (PerformanceOpsTest, PmonRegistersAreReadAndSetWithOneParameterByte) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[5].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  struct Case {
    size_t Module;
    bool   OverSmbus;
  } Cases[] = { { 0, false }, { 5, true } };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Module);
    sim::PmemModule &M = SimPlatform ().Modules[C.Module];
    M.PmonSetting      = 0x5A;
    M.Counters         = { 11, 22, 33, 44 };
    sim::PlatformChanged ();
    sim::ClearTraffic ();

    UINT8 Block[PMON_REGISTERS_SIZE];
    // The nonzero fill makes any byte the call leaves unwritten visible to the zero check on the
    // tail.
    std::memset (Block, 0xCC, sizeof (Block));
    ASSERT_EQ (GetPMONRegisters (This, M.PhysicalId, 2, Block), EFI_SUCCESS);
    // The simulated block: the selector, the setting, then the counters times (selector + 1).
    EXPECT_EQ (Block[0], 2);
    EXPECT_EQ (Block[1], 0x5A);
    UINT64 First = 0;
    std::memcpy (&First, Block + 8, sizeof (First));
    // Selector 2 multiplies by 3, so the first counter, 11, reads as 33. The four 8-byte counters
    // take up bytes 8 to 39, and the rest of the block must be zero from byte 40 on.
    EXPECT_EQ (First, 33u);
    EXPECT_TRUE (IsZero (Block + 40, sizeof (Block) - 40));

    ASSERT_EQ (SetPMONRegisters (This, M.PhysicalId, 0x33), EFI_SUCCESS);
    EXPECT_EQ (SimModule (M.PhysicalId)->PmonSetting, 0x33);

    const std::vector<sim::TrafficEntry> Sent = TrafficTo (HandleOf (C.Module));
    ASSERT_EQ (Sent.size (), 2u);
    EXPECT_EQ (Sent[0].Opcode, kGetFeatures);
    EXPECT_EQ (Sent[0].SubOpcode, kPmon);
    EXPECT_EQ (Sent[1].Opcode, kSetFeatures);
    EXPECT_EQ (Sent[1].SubOpcode, kPmon);
    for (const sim::TrafficEntry &E : Sent) {
      EXPECT_EQ (E.OverSmbus, C.OverSmbus);
      // The input length is checked only for commands that did not go over SMBus; for the others
      // just the first byte is compared below.
      if (!C.OverSmbus) {
        EXPECT_EQ (E.InputSize, 1u);
      }
    }
    ASSERT_FALSE (Sent[0].Input.empty ());
    ASSERT_FALSE (Sent[1].Input.empty ());
    EXPECT_EQ (Sent[0].Input[0], 2);
    EXPECT_EQ (Sent[1].Input[0], 0x33);
    EXPECT_EQ (sim::Traffic ().size (), 2u);
  }
}

TEST_F (PerformanceOpsTest, PmonOnAnUnknownModuleLeavesTheBlockZeroAndSendsNothing) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  UINT8 Block[PMON_REGISTERS_SIZE];
  std::memset (Block, 0xCC, sizeof (Block));
  EXPECT_EQ (GetPMONRegisters (This, 0x7777, 1, Block), EFI_INVALID_PARAMETER);
  // The block held 0xCC before the call, so a refused read still clears the caller's buffer.
  EXPECT_TRUE (IsZero (Block, sizeof (Block)));
  EXPECT_EQ (SetPMONRegisters (This, 0x7777, 1), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (PerformanceOpsTest, PmonFailuresReturnTheBuildersStatus) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
    // The statuses are easy to mix up: a busy module gives EFI_NO_RESPONSE, while one that does
    // not respond gives EFI_DEVICE_ERROR.
    EFI_STATUS     Expected;
  } Cases[] = {
    { "busy", sim::FaultKind::Busy, 0, EFI_NO_RESPONSE },
    { "no response", sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR },
    { "security", sim::FaultKind::FirmwareStatus, 0x07, EFI_SECURITY_VIOLATION },
    { "unsupported", sim::FaultKind::FirmwareStatus, 0x04, EFI_UNSUPPORTED },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const UINT16 Id = SimPlatform ().Modules[2].PhysicalId;
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    SimPlatform ().Faults.clear ();
    SimPlatform ().Modules[2].PmonSetting = 0x11;
    // With kAnyCode for the opcode, one fault hits both the read and the set, since they share the
    // sub-opcode.
    AddFault (HandleOf (2), sim::kAnyCode, kPmon, C.Kind, C.Status);

    UINT8 Block[PMON_REGISTERS_SIZE];
    std::memset (Block, 0xCC, sizeof (Block));
    EXPECT_EQ (GetPMONRegisters (This, Id, 0, Block), C.Expected);
    EXPECT_TRUE (IsZero (Block, sizeof (Block)));
    EXPECT_EQ (SetPMONRegisters (This, Id, 0x22), C.Expected);
    // The setting was put back to 0x11 at the top of the pass, so finding 0x22 here would mean the
    // failed set had reached the module.
    EXPECT_EQ (SimModule (Id)->PmonSetting, 0x11);
  }
}

}  // namespace
