// Module list operations: the counts and records of the functional and the
// non-functional modules, one module's record, the driver version.

#include "DriverFixture.h"
#include "DriverTestText.h"

#include <common/NvmRecords.h>
#include <common/Sensors.h>

#include <algorithm>
#include <cstring>

namespace {

using drivertest::DriverFixture;
using drivertest::Narrow;

// Checks the list calls of gNvmDimmConfigProtocol against the simulated platform whose modules
// binding start has put in the driver's list. Each test arranges the platform first and calls
// Start afterwards, because the list reflects the platform as it was at that moment. Results are
// then compared with the sim::PmemModule entries, found by their index in the platform. Output
// records are often filled with a pattern before a call, so that a zero in them shows the call
// cleared the memory.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

// Looks at the raw bytes, padding included, so a record passes when its whole storage is zero and
// not merely its named fields.
bool IsZero (const DIMM_INFO &Info) {
  const auto *p = reinterpret_cast<const unsigned char *> (&Info);
  return std::all_of (p, p + sizeof (Info), [] (unsigned char c) { return c == 0; });
}

class DimmListOpsTest : public DriverFixture {
protected:
  // The default platform with module 2 answering only over SMBus and module
  // 9 not answering at all: ten functional, two non-functional modules.
  void StartWithTwoDown () {
    sim::Platform P = sim::DefaultPlatform ();
    // The tests use the indexes 2 and 9 and the totals 10 and 2 as literals, so another choice of
    // modules here has to be carried through them.
    P.Modules[2].DdrtDown  = true;
    P.Modules[9].DdrtDown  = true;
    P.Modules[9].SmbusDown = true;
    sim::ReplacePlatform (P);
    // A failing ASSERT leaves just this helper; the calling test goes on and fails at its own
    // checks.
    ASSERT_EQ (Start (), EFI_SUCCESS);
  }

  // EXPECT is used because an ASSERT cannot return from a function with a result. If the call
  // fails, the preset 0 comes back and the test is marked failed.
  static UINT32 Count () {
    UINT32 Value = 0;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (This, &Value), EFI_SUCCESS);
    return Value;
  }

  static UINT32 UninitializedCount () {
    UINT32 Value = 0;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimmCount (This, &Value), EFI_SUCCESS);
    return Value;
  }
};

TEST_F (DimmListOpsTest, CountsSplitTheListByTheNonFunctionalMark) {
  // Before the binding: nothing.
  EXPECT_EQ (Count (), 0u);
  // An unstarted driver reports success with zero modules, not an error; the helpers themselves
  // expect EFI_SUCCESS.
  EXPECT_EQ (UninitializedCount (), 0u);
  StartWithTwoDown ();
  // Of the 12 default modules, 2 and 9 are down, which leaves 10. Module 2 still answers over
  // SMBus but counts as non-functional all the same.
  EXPECT_EQ (Count (), 10u);
  EXPECT_EQ (UninitializedCount (), 2u);

  UINT32 Value = 0;
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (nullptr, &Value), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (This, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimmCount (nullptr, &Value), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimmCount (This, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DimmListOpsTest, GetDimmsFillsTheFunctionalModulesInListOrder) {
  StartWithTwoDown ();
  const sim::Platform &P = SimPlatform ();

  // Room for every module: the functional ones first, the rest stays zero.
  std::vector<DIMM_INFO> Infos (12);
  // The vector starts out zeroed, so without this pattern the two IsZero checks below could not
  // tell a cleared tail from an untouched one.
  std::memset (Infos.data (), 0xA5, Infos.size () * sizeof (DIMM_INFO));
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 12, DIMM_INFO_CATEGORY_NONE, Infos.data ()), EFI_SUCCESS);
  std::vector<UINT16> Expected;
  // Skipping 2 and 9 closes the gaps: Expected[2] is module 3 and Expected[8] is module 10.
  for (size_t Index = 0; Index < P.Modules.size (); ++Index) {
    if (Index != 2 && Index != 9) {
      Expected.push_back (P.Modules[Index].PhysicalId);
    }
  }
  for (size_t Index = 0; Index < 10; ++Index) {
    EXPECT_EQ (Infos[Index].DimmID, Expected[Index]);
  }
  EXPECT_TRUE (IsZero (Infos[10]));
  EXPECT_TRUE (IsZero (Infos[11]));

  // One record short: every record of the array is filled, and the call fails.
  std::vector<DIMM_INFO> Short (9);
  // Nine records for ten functional modules. The error does not mean the buffer is untouched, as
  // the loop below finds the first nine modules in it.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 9, DIMM_INFO_CATEGORY_NONE, Short.data ()), EFI_INVALID_PARAMETER);
  for (size_t Index = 0; Index < Short.size (); ++Index) {
    EXPECT_EQ (Short[Index].DimmID, Expected[Index]);
  }

  // More records than modules, none at all, NULL arguments.
  std::vector<DIMM_INFO> Long (13);
  // The upper limit follows the whole list, not the functional part: 12 records were accepted
  // above with ten functional modules, 13 are refused.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 13, DIMM_INFO_CATEGORY_NONE, Long.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 0, DIMM_INFO_CATEGORY_NONE, Long.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (nullptr, 10, DIMM_INFO_CATEGORY_NONE, Long.data ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 10, DIMM_INFO_CATEGORY_NONE, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DimmListOpsTest, GetDimmsWithNoRoomSucceedsOnlyWithoutFunctionalModules) {
  // With DDRT down everywhere the modules stay in the list but none is functional, so a request
  // for zero records asks for exactly what there is. With ten functional modules the same request
  // is refused in the test above.
  EditModules ([] (sim::PmemModule &M) { M.DdrtDown = true; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (Count (), 0u);
  DIMM_INFO Info{};
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (This, 0, DIMM_INFO_CATEGORY_ALL, &Info), EFI_SUCCESS);
}

TEST_F (DimmListOpsTest, UninitializedRecordsComeFromTheModuleRecordAlone) {
  StartWithTwoDown ();
  const sim::Platform   &P     = SimPlatform ();
  const sim::PmemModule &Smbus = P.Modules[2];
  const sim::PmemModule &Dead  = P.Modules[9];

  std::vector<DIMM_INFO> Infos (3);
  // Forgets the requests made during start, so that the empty check after the call covers
  // GetUninitializedDimms alone.
  sim::ClearTraffic ();
  ASSERT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimms (This, 3, Infos.data ()), EFI_SUCCESS);
  EXPECT_TRUE (sim::Traffic ().empty ());

  // Records follow list order, so module 2 comes first and module 9 second; the third record has
  // no module and stays zero.
  const DIMM_INFO &A = Infos[0];
  EXPECT_EQ (A.DimmID, Smbus.PhysicalId);
  EXPECT_EQ (A.DimmHandle, DeviceHandleOf (Smbus));
  EXPECT_EQ (A.SerialNumber, Smbus.SerialNumber);
  EXPECT_EQ (A.VendorId, Smbus.VendorId);
  EXPECT_EQ (A.SubsystemDeviceId, Smbus.SubsystemDeviceId);
  EXPECT_EQ (A.SocketId, sim::LogicalSocket (P.Topo, Smbus.Where));
  EXPECT_EQ (A.ChannelId, Smbus.Where.Channel);
  EXPECT_EQ (A.Capacity, Smbus.RawCapacity);       // Identify answered over SMBus
  EXPECT_EQ (Narrow (A.PartNumber), Smbus.PartNumber);
  EXPECT_EQ (A.FwVer.FwProduct, Smbus.FwProduct);
  EXPECT_EQ (A.MemoryType, MEMORYTYPE_KOLVM);
  EXPECT_EQ (A.HealthState, HEALTH_NON_FUNCTIONAL);
  // The slot numbers are compared with the driver's own DIMM entry, from which the record is
  // expected to take them.
  EXPECT_EQ (A.SlotLocation[0], FindDimm (Smbus.PhysicalId)->SlotLocation.SocketId);
  EXPECT_EQ (A.SlotLocation[2], FindDimm (Smbus.PhysicalId)->SlotLocation.ChannelPos);
  EXPECT_FALSE (Narrow (A.DimmUid).empty ());
  EXPECT_EQ (A.ErrorMask, 0u);
  EXPECT_EQ (Narrow (A.Manufacturer), "SimMemory");
  // Nothing from the firmware.
  EXPECT_EQ (A.SvnDowngradeOptIn, 0u);
  EXPECT_EQ (A.ManageabilityState, 0);
  EXPECT_EQ (A.PmCapacity, 0u);

  const DIMM_INFO &B = Infos[1];
  EXPECT_EQ (B.DimmID, Dead.PhysicalId);
  EXPECT_EQ (B.Capacity, 0u);                      // Identify never answered
  EXPECT_EQ (B.HealthState, HEALTH_NON_FUNCTIONAL);
  EXPECT_EQ (B.SerialNumber, Dead.SerialNumber);   // the NFIT still says it
  EXPECT_TRUE (IsZero (Infos[2]));

  // Too small; above 128 records nothing is touched.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimms (This, 1, Infos.data ()), EFI_INVALID_PARAMETER);
  // After the refused call with room for one of the two modules, the first record still names
  // module 2.
  EXPECT_EQ (Infos[0].DimmID, Smbus.PhysicalId);
  std::vector<DIMM_INFO> Many (MAX_DIMMS + 1);
  // The pattern makes any write visible: had the call cleared the array before checking the count,
  // the first byte would be 0 and not 0x5A.
  std::memset (Many.data (), 0x5A, Many.size () * sizeof (DIMM_INFO));
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimms (This, MAX_DIMMS + 1, Many.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (reinterpret_cast<const unsigned char *> (Many.data ())[0], 0x5A);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimms (nullptr, 3, Infos.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetUninitializedDimms (This, 3, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DimmListOpsTest, GetDimmReadsAnyModuleOfTheList) {
  StartWithTwoDown ();
  const sim::Platform &P = SimPlatform ();

  DIMM_INFO Info;
  std::memset (&Info, 0xA5, sizeof (Info));
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (This, P.Modules[5].PhysicalId, DIMM_INFO_CATEGORY_NONE, &Info),
             EFI_SUCCESS);
  EXPECT_EQ (Info.DimmID, P.Modules[5].PhysicalId);
  // Category NONE does not fetch the opt-in value, so a 0 here can come only from clearing the
  // record, which held 0xA5 bytes.
  EXPECT_EQ (Info.SvnDowngradeOptIn, 0u);          // zeroed first

  // Non-functional modules get the full record: over SMBus the reads work ...
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (This, P.Modules[2].PhysicalId, DIMM_INFO_CATEGORY_SECURITY, &Info),
             EFI_SUCCESS);
  EXPECT_EQ (Info.HealthState, HEALTH_NON_FUNCTIONAL);
  // Tests the security bit by itself; other bits of the mask are left open.
  EXPECT_EQ (Info.ErrorMask & DIMM_INFO_ERROR_SECURITY_INFO, 0u);
  EXPECT_EQ (Info.SvnDowngradeOptIn, P.Modules[2].OptIns[1]);
  // ... a module that never answered is not even known to be manageable.
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (This, P.Modules[9].PhysicalId, DIMM_INFO_CATEGORY_SECURITY, &Info),
             EFI_SUCCESS);
  // GetUninitializedDimms reports this same module as HEALTH_NON_FUNCTIONAL, so the two calls
  // differ for a module that never answered.
  EXPECT_EQ (Info.HealthState, HEALTH_UNMANAGEABLE);
  // A failed security read does not fail GetDimm. A caller has to look at the ErrorMask bit, and
  // finds 255 in the value.
  EXPECT_NE (Info.ErrorMask & DIMM_INFO_ERROR_SECURITY_INFO, 0u);
  EXPECT_EQ (Info.SvnDowngradeOptIn, 255u);

  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimm (This, 0x7777, DIMM_INFO_CATEGORY_NONE, &Info), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimm (nullptr, P.Modules[5].PhysicalId, 0, &Info), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDimm (This, P.Modules[5].PhysicalId, 0, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DimmListOpsTest, DriverApiVersionIsTheOperatingSystemDriversOrZeros) {
  CHAR16 Version[NVMDIMM_DRIVER_API_VERSION_LENGTH] = {};
  // The This pointer is not needed here and may be null, unlike in the list calls; the binding has
  // not been started either.
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDriverApiVersion (nullptr, Version), EFI_SUCCESS);
  EXPECT_EQ (Narrow (Version), SimPlatform ().Topo.DriverVersion);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDriverApiVersion (This, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
