// The module information record: what GetDimms fills for each category
// mask, set against the simulated modules, and the SMBIOS fields.

#include "DriverFixture.h"
#include "DriverTestText.h"

#include <common/NvmRecords.h>
#include <common/Sensors.h>
#include <driver/DimmInfo.h>
#include <core/Namespace.h>

#include <cstdio>
#include <functional>
#include <set>
#include <utility>

namespace {

using drivertest::DriverFixture;
using drivertest::Narrow;
using drivertest::SmbiosBlob;
using drivertest::SmbiosStructure;

using Command = std::pair<uint8_t, uint8_t>;

// V is promoted to int, so the left shift keeps the high byte and the cast drops it: 0x1234 gives
// 0x12 | 0x123400, which is cut to 0x3412.
uint16_t Swap16 (uint16_t V) { return static_cast<uint16_t> ((V >> 8) | (V << 8)); }
// The two masks pick the middle bytes before they are joined: 0x11223344 becomes 0x11 | 0x2200 |
// 0x330000 | 0x44000000, which is 0x44332211.
uint32_t Swap32 (uint32_t V) {
  return (V >> 24) | ((V >> 8) & 0xFF00u) | ((V << 8) & 0xFF0000u) | (V << 24);
}

// Builds the identifier apart from the driver, so that ExpectIdentity has something to compare
// with. The fields wider than a byte are printed byte-swapped, so a vendor of 0x1234 reads "3412";
// the one-byte location needs no swap.
std::string ExpectedUid (const sim::PmemModule &M) {
  // The text takes 4 + 2 + 4 + 8 digits and three dashes, 21 characters and a terminator, so 32 is
  // enough.
  char Text[32];
  std::snprintf (Text, sizeof (Text), "%04x-%02x-%04x-%08x", Swap16 (M.VendorId), M.ManufacturingLocation,
                 Swap16 (M.ManufacturingDate), Swap32 (M.SerialNumber));
  return Text;
}

// Reads four bytes in host order. The copy avoids a cast to uint32_t, which would need p to be
// aligned; p must have four readable bytes.
uint32_t Get32 (const uint8_t *p) {
  uint32_t V;
  std::memcpy (&V, p, 4);
  return V;
}

// The helpers are static and keep nothing here: they work on the simulated platform and the global
// protocol, so their results depend on what a test has set up and on when it last cleared the
// traffic.
class DimmInfoTest : public DriverFixture {
protected:
  // Modules whose firmware answers tell the parts apart.
  static void UseDistinctModules () {
    // Several literals in CategoryCases, such as 1234, 50, 3 and 0x21, repeat values set here.
    // Change both places together.
    EditModules ([] (sim::PmemModule &M) {
      // The table compares indexes 1 to 4: SVN downgrade, secure erase policy, S3 resume and
      // firmware activation. Index 0 has no check.
      M.OptIns                  = { 0, 1, 0, 1, 1 };
      M.SecurityState           = 0;
      M.SparesAvailable         = 1;
      M.PackageSparingEnabled   = 1;
      M.ViralEnabled            = 1;
      // Differs from ViralEnabled on purpose of the comparison: a record with the two fields
      // exchanged fails. LatchState and PreviousLatchState differ in the same way.
      M.ViralState              = 0;
      M.LatchState              = 1;
      M.PreviousLatchState      = 0;
      M.ExtendedAdrEnabled      = 1;
      M.LastUpdateStatus        = 2;
      // Bytes 4 and 5 are the low half of the time constant that the table reads with Get32 at
      // offset 4; in little-endian order they give 0x1234.
      M.OptionalConfigPolicy[4] = 0x34;
      M.OptionalConfigPolicy[5] = 0x12;
      M.PoisonInjections        = 7;
      M.HealthStatus            = 0x2;
      M.HealthReason            = 0x21;
      M.LastShutdownTime        = 1234;
      M.MaxMediaTemperature     = 50;
      M.ThrottleLossPercent     = 3;
    });
  }

  // Returns one record for each module the protocol counts, in the protocol's order; the tests
  // match them to the simulated modules by index. The checks are EXPECT because a gtest ASSERT
  // cannot be used in a function that returns a value.
  static std::vector<DIMM_INFO> GetAll (UINT16 Categories) {
    UINT32 Count = 0;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (&gNvmDimmConfigProtocol, &Count), EFI_SUCCESS);
    // GetDimms writes into this storage, so the vector has to be sized by the count before the
    // call.
    std::vector<DIMM_INFO> Infos (Count);
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, Count, Categories, Infos.data ()),
               EFI_SUCCESS);
    return Infos;
  }

  // Collapses the recorded traffic into a set, so order and repeats do not count. Tests that
  // compare it call sim::ClearTraffic first, otherwise commands of earlier reads would be
  // included.
  static std::set<Command> CommandsTo (UINT16 ShortHandle) {
    std::set<Command> Out;
    for (const sim::TrafficEntry &E : TrafficTo (ShortHandle)) {
      Out.insert ({ E.Opcode, E.SubOpcode });
    }
    return Out;
  }
};

void ExpectUint16 (const DIMM_INFO_ATTRIB &A, uint16_t Value) {
  // Success alone does not show that a value was read: an attribute whose category was not asked
  // for also has EFI_SUCCESS, with type 0. Type has to be checked along with it.
  EXPECT_EQ (A.Status, EFI_SUCCESS);
  EXPECT_EQ (A.Type, static_cast<UINT32> (DIMM_INFO_ATTRIB_TYPE_UINT16));
  EXPECT_EQ (A.Value.Uint16, Value);
}

void ExpectUint32 (const DIMM_INFO_ATTRIB &A, uint32_t Value) {
  EXPECT_EQ (A.Status, EFI_SUCCESS);
  EXPECT_EQ (A.Type, static_cast<UINT32> (DIMM_INFO_ATTRIB_TYPE_UINT32));
  EXPECT_EQ (A.Value.Uint32, Value);
}

// The fields every mask fills, against the simulated module.
void ExpectIdentity (const DIMM_INFO &I, const sim::PmemModule &M, const sim::Topology &T, bool ConfigRead = true) {
  // Pass ConfigRead as false for a module whose configuration read fails; it changes just the
  // ConfigStatus and Configured expectations. The checks are EXPECT, so one call reports all
  // fields that differ.
  EXPECT_EQ (I.DimmID, M.PhysicalId);
  EXPECT_EQ (I.DimmHandle, sim::DeviceHandle (T, M));
  EXPECT_EQ (I.SocketId, sim::LogicalSocket (T, M.Where));
  EXPECT_EQ (I.ImcId, M.Where.Controller);
  EXPECT_EQ (I.ChannelId, M.Where.Channel);
  EXPECT_EQ (I.ChannelPos, M.Where.Slot);
  EXPECT_EQ (I.VendorId, M.VendorId);
  EXPECT_EQ (I.DeviceId, M.DeviceId);
  EXPECT_EQ (I.SubsystemVendorId, M.SubsystemVendorId);
  EXPECT_EQ (I.SubsystemDeviceId, M.SubsystemDeviceId);
  EXPECT_EQ (I.SerialNumber, M.SerialNumber);
  EXPECT_EQ (I.ManufacturerId, M.Manufacturer);
  EXPECT_EQ (I.ControllerRid, M.ControllerRevisionId);
  EXPECT_EQ (I.InterfaceFormatCodeNum, M.InterfaceCodes.size ());
  // at() throws if a simulated module lists no interface code. Further codes are counted by the
  // line above but not compared.
  EXPECT_EQ (I.InterfaceFormatCode[0], M.InterfaceCodes.at (0));
  EXPECT_EQ (Narrow (I.PartNumber), M.PartNumber);
  EXPECT_EQ (Narrow (I.DimmUid), ExpectedUid (M));
  EXPECT_EQ (I.FwVer.FwProduct, M.FwProduct);
  EXPECT_EQ (I.FwVer.FwRevision, M.FwRevision);
  EXPECT_EQ (I.FwVer.FwBuild, M.FwBuild);
  EXPECT_EQ (I.FwVer.FwApiMajor, M.FisMajor);
  EXPECT_EQ (I.FwVer.FwApiMinor, M.FisMinor);
  EXPECT_EQ (I.FwActiveApiMajor, M.ApiMajor);
  EXPECT_EQ (I.FwActiveApiMinor, M.ApiMinor);
  EXPECT_EQ (I.SkuInformation, M.Sku);
  // 0x1 for Memory Mode plus 0x4 for App Direct. This and the next expectations are literals, so
  // the function suits modules with the full SKU; the SKU cases at the end of the tests check
  // their records by hand.
  EXPECT_EQ (I.ModesSupported, 0x5);          // memory mode and App Direct
  EXPECT_EQ (I.SecurityCapabilities, 0x3);    // encryption and erase
  EXPECT_EQ (I.PackageSparingCapable, 1);
  // A module made unmanageable, as in the health state test, cannot be passed to this function.
  EXPECT_EQ (I.ManageabilityState, 1);
  EXPECT_EQ (I.Capacity, M.RawCapacity);
  EXPECT_EQ (I.PmCapacity, M.PersistentBytes);
  // Current configuration status 1: configured, index 0 of the texts; one
  // that could not be read counts as not configured (index 1).
  EXPECT_EQ (I.ConfigStatus, ConfigRead ? 0 : 1);
  EXPECT_EQ (I.Configured, ConfigRead ? 1 : 0);
  EXPECT_EQ (I.IsNew, 0);
  EXPECT_EQ (I.SkuViolation, 0);
  // SMBIOS.
  EXPECT_EQ (I.MemoryType, MEMORYTYPE_KOLVM);
  EXPECT_EQ (I.FormFactor, 0x09);
  EXPECT_EQ (I.DataWidth, 64);
  // The total width counts 8 error-correction bits on top of the 64 data bits.
  EXPECT_EQ (I.TotalWidth, 72);
  EXPECT_EQ (I.Speed, 2666);
  EXPECT_EQ (I.SmbiosCapacity, M.RawCapacity);
  EXPECT_EQ (Narrow (I.BankLabel), "NODE " + std::to_string (sim::LogicalSocket (T, M.Where)));
  // rfind with position 0 can match at the very start and nowhere else, so this is a "starts with"
  // test; the rest of the locator is left open.
  EXPECT_EQ (Narrow (I.DeviceLocator).rfind ("CPU", 0), 0u);
  EXPECT_EQ (Narrow (I.Manufacturer), "SimMemory");
}

// One row per category bit: the firmware commands it adds and the fields it fills. The same Check
// runs on a record read for that category alone and on one read with the full mask.
struct CategoryCase {
  const char                                                   *Name;
  UINT16                                                       Category;
  // Opcode and subopcode pairs on top of those sent with no category. A command that the plain
  // read already sends is removed before the comparison and must not be listed here.
  std::set<Command>                                            Commands;
  std::function<void (const DIMM_INFO &, const sim::PmemModule &)> Check;
};

// Built on the first call and shared afterwards. A new category needs a row here, because the
// full-mask read is held against the union of the listed commands and would show the extra one.
const std::vector<CategoryCase> &CategoryCases () {
  static const std::vector<CategoryCase> Cases = {
    { "security", DIMM_INFO_CATEGORY_SECURITY, { { 0x02, 0x02 }, { 0x02, 0x00 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.SvnDowngradeOptIn, M.OptIns[1]);
        EXPECT_EQ (I.SecureErasePolicyOptIn, M.OptIns[2]);
        EXPECT_EQ (I.S3ResumeOptIn, M.OptIns[3]);
        EXPECT_EQ (I.FwActivateOptIn, M.OptIns[4]);
        EXPECT_EQ (I.SecurityStateBitmask, M.SecurityState);
        // The state is a translation of the bitmask, not a copy: bitmask 0 is reported as state 1.
        EXPECT_EQ (I.SecurityState, 1);      // disabled
        EXPECT_EQ (I.MasterPassphraseEnabled, 0);
      } },
    { "package sparing", DIMM_INFO_CATEGORY_PACKAGE_SPARING, { { 0x04, 0x03 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.PackageSparingEnabled, M.PackageSparingEnabled);
        // This 1 is the SparesAvailable that UseDistinctModules sets, not a fixed answer.
        EXPECT_EQ (I.PackageSparesAvailable, 1);
      } },
    { "address range scrub", DIMM_INFO_CATEGORY_ARS, { { 0x04, 0x04 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &) { EXPECT_EQ (I.ARSStatus, ARS_STATUS_COMPLETED); } },
    // The SMART answer, the temperature limits and the four error-log counts.
    { "smart and health", DIMM_INFO_CATEGORY_SMART_AND_HEALTH, { { 0x08, 0x00 }, { 0x01, 0x01 }, { 0x08, 0x05 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        // Comes from HealthStatus 0x2. The remaining mappings of the health bits are covered by
        // the health state test.
        EXPECT_EQ (I.HealthState, HEALTH_CRITICAL);
        EXPECT_EQ (I.LastShutdownTime, 1234u);
        EXPECT_EQ (I.MaxMediaTemperature, 50);
        EXPECT_EQ (I.MaxControllerTemperature, M.MaxControllerTemperature);
        EXPECT_EQ (I.HealthStatusReason, 0x21);
        EXPECT_EQ (I.LatchedLastShutdownStatusDetails, M.LatchedShutdownDetails);
        EXPECT_EQ (I.UnlatchedLastShutdownStatusDetails, M.UnlatchedShutdownDetails);
        EXPECT_EQ (I.ThermalThrottleLossPercent, 3);
        EXPECT_EQ (I.AitDramEnabled, M.AitDramStatus);
      } },
    { "power management", DIMM_INFO_CATEGORY_POWER_MGMT, { { 0x04, 0x02 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        // Interface 2.3: no peak power budget.
        EXPECT_EQ (I.PeakPowerBudget.Status, EFI_UNSUPPORTED);
        ExpectUint16 (I.AvgPowerLimit, M.AveragePowerLimit);
        ExpectUint16 (I.MemoryBandwidthBoostFeature, M.MbbFeature);
        ExpectUint16 (I.MemoryBandwidthBoostMaxPowerLimit, M.MbbMaxPowerLimit);
        ExpectUint32 (I.MemoryBandwidthBoostAveragePowerTimeConstant, M.MbbAveragingTimeConstant);
      } },
    { "optional configuration data policy", DIMM_INFO_CATEGORY_OPTIONAL_CONFIG_DATA_POLICY, { { 0x04, 0x06 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        // Offset 4 of the policy data, where UseDistinctModules has put 0x34 and 0x12.
        ExpectUint32 (I.AveragePowerReportingTimeConstant, Get32 (M.OptionalConfigPolicy.data () + 4));
      } },
    { "overwrite status", DIMM_INFO_CATEGORY_OVERWRITE_DIMM_STATUS, { { 0x08, 0x04 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &) {
        EXPECT_EQ (I.OverwriteDimmStatus, 1);   // never started
      } },
    { "firmware image info", DIMM_INFO_CATEGORY_FW_IMAGE_INFO, { { 0x08, 0x01 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        // The module gives its limit in blocks of 4 KiB and the record in bytes, so a MaxImage4K
        // of 2 would be 8192.
        EXPECT_EQ (I.FWImageMaxSize, M.MaxImage4K * 4096u);
        EXPECT_EQ (I.LastFwUpdateStatus, M.LastUpdateStatus);
        EXPECT_EQ (I.QuiesceRequired, M.QuiesceRequired);
        EXPECT_EQ (I.StagedFwActivatable, M.Activatable);
      } },
    { "memory info page 3", DIMM_INFO_CATEGORY_MEM_INFO_PAGE_3, { { 0x08, 0x03 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.ErrorInjectionEnabled, 1);
        EXPECT_EQ (I.MediaTemperatureInjectionEnabled, 1);
        EXPECT_EQ (I.SoftwareTriggersEnabled, 1);
        // Set to 7 in UseDistinctModules, so a flag of 0 or 1 read in its place would fail.
        EXPECT_EQ (I.PoisonErrorInjectionsCounter, M.PoisonInjections);
      } },
    { "viral policy", DIMM_INFO_CATEGORY_VIRAL_POLICY, { { 0x06, 0x0A } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.ViralPolicyEnable, M.ViralEnabled);
        EXPECT_EQ (I.ViralStatus, M.ViralState);
      } },
    { "device characteristics", DIMM_INFO_CATEGORY_DEVICE_CHARACTERISTICS, { { 0x01, 0x01 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &) {
        // These limits are written out instead of taken from the module, so they have to follow
        // the simulator if its characteristics answer changes.
        ExpectUint16 (I.MaxAveragePowerLimit, 18000);
        ExpectUint16 (I.MaxMemoryBandwidthBoostMaxPowerLimit, 20000);
        ExpectUint32 (I.MaxMemoryBandwidthBoostAveragePowerTimeConstant, 10000);
        ExpectUint32 (I.MemoryBandwidthBoostAveragePowerTimeConstantStep, 100);
        ExpectUint32 (I.MaxAveragePowerReportingTimeConstant, 60000);
        ExpectUint32 (I.AveragePowerReportingTimeConstantStep, 100);
      } },
    { "memory info page 4", DIMM_INFO_CATEGORY_MEM_INFO_PAGE_4, { { 0x08, 0x03 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        // AveragePowers holds the overall figure first, then the 12 V and the 1.2 V rail. Pages 3
        // and 4 share the command 0x08/0x03, so the command set cannot tell them apart; these
        // values do.
        ExpectUint16 (I.AveragePower, M.AveragePowers[0]);
        ExpectUint16 (I.Average12vPower, M.AveragePowers[1]);
        ExpectUint16 (I.Average1_2vPower, M.AveragePowers[2]);
      } },
    { "extended ADR", DIMM_INFO_CATEGORY_EXTENDED_ADR, { { 0x06, 0xEA } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.ExtendedAdrEnabled.Status, EFI_SUCCESS);
        EXPECT_EQ (I.ExtendedAdrEnabled.Type, static_cast<UINT32> (DIMM_INFO_ATTRIB_TYPE_BOOLEAN));
        EXPECT_EQ (I.ExtendedAdrEnabled.Value.Boolean, M.ExtendedAdrEnabled);
        EXPECT_EQ (I.PpcExtendedAdrEnabled.Value.Boolean, M.PreviousExtendedAdrEnabled);
      } },
    { "latch system shutdown state", DIMM_INFO_CATEGORY_LATCH_SYSTEM_SHUTDOWN_STATE, { { 0x06, 0x09 } },
      [] (const DIMM_INFO &I, const sim::PmemModule &M) {
        EXPECT_EQ (I.LatchSystemShutdownState, M.LatchState);
        EXPECT_EQ (I.PreviousPowerCycleLatchSystemShutdownState, M.PreviousLatchState);
      } },
  };
  return Cases;
}

// Takes the traffic of a read with no category as the baseline, then reads one category at a time
// and subtracts it, and last reads with the full mask. Traffic is watched on the first module;
// fields are checked on all of them.
TEST_F (DimmInfoTest, EveryCategoryReadsItsPartAndOnlyIt) {
  // Done before Start, so whatever the driver reads while starting already has these values.
  UseDistinctModules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::Platform &P = SimPlatform ();

  // Identity, SMBIOS and capacity with no category; every opt-in stays 0.
  sim::ClearTraffic ();
  const std::vector<DIMM_INFO> Plain = GetAll (DIMM_INFO_CATEGORY_NONE);
  // The loops below index P.Modules with the position in the record list, so the sizes must agree
  // before going on.
  ASSERT_EQ (Plain.size (), P.Modules.size ());
  const UINT16             First   = sim::ShortHandle (P.Topo, P.Modules[0]);
  const std::set<Command>  Baseline = CommandsTo (First);
  for (size_t Index = 0; Index < Plain.size (); ++Index) {
    SCOPED_TRACE (Index);
    ExpectIdentity (Plain[Index], P.Modules[Index], P.Topo);
    // The capacity bit is masked out, so it may be set or not; a different bit fails the test.
    EXPECT_EQ (Plain[Index].ErrorMask & ~DIMM_INFO_ERROR_CAPACITY, 0u);
    EXPECT_EQ (Plain[Index].SvnDowngradeOptIn, 0u);
    EXPECT_EQ (Plain[Index].HealthState, HEALTH_UNKNOWN);
    // An attribute nobody filled: status 0 is EFI_SUCCESS, and type 0 says that it holds no value.
    // Reading the power category turns this same field into EFI_UNSUPPORTED.
    EXPECT_EQ (Plain[Index].PeakPowerBudget.Status, EFI_SUCCESS);
    EXPECT_EQ (Plain[Index].PeakPowerBudget.Type, 0u);
  }

  std::set<Command> AllCommands;
  for (const CategoryCase &C : CategoryCases ()) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    const std::vector<DIMM_INFO> Infos = GetAll (C.Category);
    std::set<Command>            Sent  = CommandsTo (First);
    // What is left after this is the category's own traffic. An exact comparison then catches a
    // missing command as well as one that belongs to another category.
    for (const Command &Same : Baseline) {
      Sent.erase (Same);
    }
    EXPECT_EQ (Sent, C.Commands);
    // A set, so 0x08/0x03 and 0x01/0x01, which two rows list each, are held once, as they are in
    // Sent for the full read.
    AllCommands.insert (C.Commands.begin (), C.Commands.end ());
    for (size_t Index = 0; Index < Infos.size (); ++Index) {
      SCOPED_TRACE (Index);
      ExpectIdentity (Infos[Index], P.Modules[Index], P.Topo);
      EXPECT_EQ (Infos[Index].ErrorMask & ~DIMM_INFO_ERROR_CAPACITY, 0u);
      C.Check (Infos[Index], P.Modules[Index]);
    }
  }

  // Everything at once.
  sim::ClearTraffic ();
  const std::vector<DIMM_INFO> Full = GetAll (DIMM_INFO_CATEGORY_ALL);
  std::set<Command>            Sent = CommandsTo (First);
  for (const Command &Same : Baseline) {
    Sent.erase (Same);
  }
  EXPECT_EQ (Sent, AllCommands);
  for (size_t Index = 0; Index < Full.size (); ++Index) {
    SCOPED_TRACE (Index);
    EXPECT_EQ (Full[Index].ErrorMask & ~DIMM_INFO_ERROR_CAPACITY, 0u);
    // Running all the checks on one record shows that filling a category does not overwrite the
    // fields of another.
    for (const CategoryCase &C : CategoryCases ()) {
      C.Check (Full[Index], P.Modules[Index]);
    }
  }
}

// The fault is added after Start, so the module is found normally and its record is complete; what
// fails are the commands sent to gather the information.
TEST_F (DimmInfoTest, ReadFailuresSetTheirErrorBitsAndKeepTheRecord) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::Platform &P      = SimPlatform ();
  const UINT16         Handle = sim::ShortHandle (P.Topo, P.Modules[1]);
  // Every firmware command of module 1 fails from here on.
  SimPlatform ().Faults.push_back ({ Handle, sim::kAnyCode, sim::kAnyCode, sim::FaultKind::FirmwareStatus, 0x02, -1 });
  sim::PlatformChanged ();

  const std::vector<DIMM_INFO> Infos = GetAll (DIMM_INFO_CATEGORY_ALL);
  const DIMM_INFO              &I    = Infos.at (1);
  const UINT32 Expected = DIMM_INFO_ERROR_SECURITY_INFO | DIMM_INFO_ERROR_PACKAGE_SPARING |
                          DIMM_INFO_ERROR_SMART_AND_HEALTH | DIMM_INFO_ERROR_POWER_MGMT |
                          DIMM_INFO_ERROR_OPTIONAL_CONFIG_DATA | DIMM_INFO_ERROR_OVERWRITE_STATUS |
                          DIMM_INFO_ERROR_FW_IMAGE_INFO | DIMM_INFO_ERROR_VIRAL_POLICY |
                          DIMM_INFO_ERROR_MEM_INFO_PAGE | DIMM_INFO_ERROR_DEVICE_CHARACTERISTICS |
                          DIMM_INFO_ERROR_S3RESUME | DIMM_INFO_ERROR_SVN_DOWNGRADE |
                          DIMM_INFO_ERROR_SECURE_ERASE_POLICY | DIMM_INFO_ERROR_FW_ACTIVATE |
                          DIMM_INFO_ERROR_LATCH_SYSTEM_SHUTDOWN_STATE;
  // Asks that none of the expected bits is missing; further bits may be set too.
  EXPECT_EQ (I.ErrorMask & Expected, Expected);
  // Identity still comes from the module record; not-read opt-ins are 255.
  ExpectIdentity (I, P.Modules[1], P.Topo, false);
  // 255 keeps a failed read apart from a category that was not asked for, where the opt-in stays
  // 0.
  EXPECT_EQ (I.S3ResumeOptIn, 255u);
  EXPECT_EQ (I.FwActivateOptIn, 255u);
  // Health that could not be read is not health.
  EXPECT_EQ (I.HealthState, HEALTH_UNKNOWN);
  // The typed values carry the failure.
  EXPECT_TRUE (EFI_ERROR (I.AveragePower.Status));
  EXPECT_TRUE (EFI_ERROR (I.ExtendedAdrEnabled.Status));
  // Values its interface version has, unread: unknown, not unsupported.
  EXPECT_TRUE (EFI_ERROR (I.AvgPowerLimit.Status) && I.AvgPowerLimit.Status != EFI_UNSUPPORTED);
  EXPECT_TRUE (EFI_ERROR (I.MaxAveragePowerLimit.Status) && I.MaxAveragePowerLimit.Status != EFI_UNSUPPORTED);
  EXPECT_TRUE (EFI_ERROR (I.AveragePowerReportingTimeConstant.Status) &&
               I.AveragePowerReportingTimeConstant.Status != EFI_UNSUPPORTED);
  // The interface version decides this one, so the answer is the same as for a module whose
  // commands succeed.
  EXPECT_EQ (I.PeakPowerBudget.Status, EFI_UNSUPPORTED);
  // The neighbours are untouched by the fault.
  EXPECT_EQ (Infos.at (0).ErrorMask & ~DIMM_INFO_ERROR_SMART_AND_HEALTH & ~DIMM_INFO_ERROR_CAPACITY, 0u);
}

// The same health bits are given to three kinds of module. Module 0 follows the bits, while
// modules 2 and 4 report the same state in every row, even when the SMART read fails.
TEST_F (DimmInfoTest, HealthStateFollowsManageabilityThenTheHealthBits) {
  // Module 2 is not manageable (another subsystem vendor), so it is non-functional.
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].SubsystemVendorId = 0x1234;
  // Module 4 answers only over SMBus: functional it is not, manageable it is.
  P.Modules[4].DdrtDown = true;
  // P is a local copy, so its edits have no effect until they are handed over here, and that has
  // to happen before Start for the driver to find the modules in this condition.
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::Platform &Sim = SimPlatform ();

  // Each case gives every module these health bits; a failing case leaves
  // the SMART answer unanswered.
  struct Case {
    bool  Fails;
    // Several bits may be set: 0x6 is the critical bit 0x2 together with 0x4, and the graver state
    // is reported. 0x8 alone matches no known state and gives unknown.
    UINT8 Bits;
    UINT8 Healthy;
    UINT8 Unmanageable;
    UINT8 NonFunctional;
  } Cases[] = {
    { false, 0x0, HEALTH_HEALTHY, HEALTH_UNMANAGEABLE, HEALTH_NON_FUNCTIONAL },
    { false, 0x1, HEALTH_NON_CRITICAL, HEALTH_UNMANAGEABLE, HEALTH_NON_FUNCTIONAL },
    { false, 0x6, HEALTH_FATAL, HEALTH_UNMANAGEABLE, HEALTH_NON_FUNCTIONAL },
    { false, 0x8, HEALTH_UNKNOWN, HEALTH_UNMANAGEABLE, HEALTH_NON_FUNCTIONAL },
    { true, 0x0, HEALTH_UNKNOWN, HEALTH_UNMANAGEABLE, HEALTH_NON_FUNCTIONAL },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Bits);
    for (sim::PmemModule &M : SimPlatform ().Modules) {
      M.HealthStatus = C.Bits;
    }
    // Removes the fault of an earlier row, so the rows do not depend on their order.
    SimPlatform ().Faults.clear ();
    if (C.Fails) {
      // 0x08/0x00 is the SMART command; the wildcard makes it go unanswered on every module.
      SimPlatform ().Faults.push_back ({ sim::kAnyModule, 0x08, 0x00, sim::FaultKind::NoResponse, 0, -1 });
    }
    sim::PlatformChanged ();
    DIMM_INFO Info{};
    ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, Sim.Modules[0].PhysicalId,
                                               DIMM_INFO_CATEGORY_SMART_AND_HEALTH, &Info), EFI_SUCCESS);
    EXPECT_EQ (Info.HealthState, C.Healthy);
    // Tells the two unknown results apart: bits 0x8 were read and set no error, while the
    // unanswered read sets the error bit.
    EXPECT_EQ ((Info.ErrorMask & DIMM_INFO_ERROR_SMART_AND_HEALTH) != 0, C.Fails);
    // Info still holds module 0's answer, so a HealthState that this call left alone would show as
    // a mismatch.
    ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, Sim.Modules[2].PhysicalId,
                                               DIMM_INFO_CATEGORY_SMART_AND_HEALTH, &Info), EFI_SUCCESS);
    EXPECT_EQ (Info.HealthState, C.Unmanageable);
    EXPECT_EQ (Info.ManageabilityState, 0);
    ASSERT_EQ (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, Sim.Modules[4].PhysicalId,
                                               DIMM_INFO_CATEGORY_SMART_AND_HEALTH, &Info), EFI_SUCCESS);
    EXPECT_EQ (Info.HealthState, C.NonFunctional);
    EXPECT_EQ (Info.ManageabilityState, 1);
  }
}

// Gives the first four modules different interface versions and reads them in one call, so the
// choice between a value and EFI_UNSUPPORTED must be made for each module by its own version.
TEST_F (DimmInfoTest, OlderInterfacesLeaveOutWhatTheyDoNotHave) {
  // Interface 1.12, 1.13 and 2.0 on the first three modules (3.5 on the fourth).
  sim::Platform P = sim::DefaultPlatform ();
  const std::pair<uint8_t, uint8_t> Versions[] = { { 1, 12 }, { 1, 13 }, { 2, 0 }, { 3, 5 } };
  for (size_t Index = 0; Index < 4; ++Index) {
    P.Modules[Index].FisMajor = Versions[Index].first;
    P.Modules[Index].FisMinor = Versions[Index].second;
  }
  // The versions have to be in place before Start, which is when the driver first meets the
  // modules.
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM_INFO> Infos =
    GetAll (DIMM_INFO_CATEGORY_POWER_MGMT | DIMM_INFO_CATEGORY_DEVICE_CHARACTERISTICS |
            DIMM_INFO_CATEGORY_MEM_INFO_PAGE_4 | DIMM_INFO_CATEGORY_EXTENDED_ADR);
  ASSERT_GE (Infos.size (), 4u);

  // 1.12: peak power budget yes, no maximum average power limit, no page 4 or extended ADR.
  EXPECT_EQ (Infos[0].PeakPowerBudget.Status, EFI_SUCCESS);
  EXPECT_EQ (Infos[0].MemoryBandwidthBoostFeature.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[0].MaxAveragePowerLimit.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[0].AveragePower.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[0].ExtendedAdrEnabled.Status, EFI_UNSUPPORTED);
  // 1.13 has the maximum average power limit.
  EXPECT_EQ (Infos[1].MaxAveragePowerLimit.Status, EFI_SUCCESS);
  EXPECT_EQ (Infos[1].MaxMemoryBandwidthBoostMaxPowerLimit.Status, EFI_UNSUPPORTED);
  // 2.0: bandwidth boost without its time constant, no peak power budget.
  EXPECT_EQ (Infos[2].PeakPowerBudget.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[2].AvgPowerLimit.Status, EFI_SUCCESS);
  EXPECT_EQ (Infos[2].MemoryBandwidthBoostFeature.Status, EFI_SUCCESS);
  EXPECT_EQ (Infos[2].MemoryBandwidthBoostMaxPowerLimit.Status, EFI_SUCCESS);
  // The boost feature and its power limit exist at 2.0, but the time constant comes later: the
  // modules of the category table, at 2.3, do report it.
  EXPECT_EQ (Infos[2].MemoryBandwidthBoostAveragePowerTimeConstant.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[2].MaxAveragePowerReportingTimeConstant.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[2].Average12vPower.Status, EFI_SUCCESS);
  // Major 3: page 4 is read, its two rail powers are not offered.
  EXPECT_EQ (Infos[3].AveragePower.Status, EFI_SUCCESS);
  // A higher version can offer less: the module at 2.0 above reports this rail, so a plain "at
  // least" test on the version would be wrong here.
  EXPECT_EQ (Infos[3].Average12vPower.Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Infos[3].Average1_2vPower.Status, EFI_UNSUPPORTED);
}

// --- SMBIOS ----------------------------------------------------------------

TEST_F (DimmInfoTest, SmbiosVersionTwoEightUsesTheExtendedSize) {
  sim::Platform P = sim::DefaultPlatform ();
  // Version 2.8 is above the 2.7 that brought the extended size but has a lower major number than
  // 3, so both parts must be compared together.
  P.Topo.SmbiosMajor = 2;
  P.Topo.SmbiosMinor = 8;
  UsePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM_INFO> Infos = GetAll (DIMM_INFO_CATEGORY_NONE);
  // The size word has 15 bits for the amount, at most 32767 MiB, while 128 GiB is 131072 MiB.
  ASSERT_FALSE (Infos.empty ());
  // 128 GiB does not fit the size word: the extended size holds it from 2.7 on.
  EXPECT_EQ (Infos[0].SmbiosCapacity, SimPlatform ().Modules[0].RawCapacity);
}

// Cuts two memory device structures at different lengths. A field past the end must come out as
// its empty value and not be read from the string area that follows the formatted part.
TEST_F (DimmInfoTest, ShortStructuresReadOnlyTheFieldsTheyHold) {
  const sim::Platform &P     = SimPlatform ();
  const uint16_t       Long  = P.Modules[0].PhysicalId;
  const uint16_t       Short = P.Modules[1].PhysicalId;
  SmbiosBlob           Blob  = SmbiosBlob::Published ();

  // An SMBIOS 2.3 memory device: no extended size, a size word that defers
  // to it, and a manufacturer longer than the record holds.
  SmbiosStructure &Old = Blob.MemoryDevice (Long);
  // Keeps offsets up to 0x1A. The speed at 0x15 and the manufacturer at 0x17 remain, while the
  // extended size at 0x1C is gone.
  Old.Formatted.resize (0x1B);
  // Byte 1 is the structure's own length. It must match the resize, because a reader uses it to
  // find the strings and the next structure.
  Old.Formatted[1] = 0x1B;
  Old.Strings.at (2) = "A manufacturer name well beyond twenty characters";
  // A device that stops after its bank locator.
  SmbiosStructure &Tiny = Blob.MemoryDevice (Short);
  // Offset 0x11, the bank locator, is the last byte left; the memory type would start at 0x12. The
  // size word at 0x0C is still there but again points to an extended size that is not.
  Tiny.Formatted.resize (0x12);
  Tiny.Formatted[1] = 0x12;
  // The edits are made on a copy of the tables, so they must be installed before the driver
  // starts.
  Blob.Install ();
  ASSERT_EQ (Start (), EFI_SUCCESS);

  const std::vector<DIMM_INFO> Infos = GetAll (DIMM_INFO_CATEGORY_NONE);
  ASSERT_GE (Infos.size (), 2u);
  // The value that defers to the extended size must not be taken as a size in itself, so the
  // result is 0.
  EXPECT_EQ (Infos[0].SmbiosCapacity, 0u);
  EXPECT_EQ (Infos[0].Speed, 2666);
  EXPECT_EQ (Infos[0].MemoryType, MEMORYTYPE_KOLVM);
  // A string that does not fit is replaced as a whole, not cut to its first characters.
  EXPECT_EQ (Narrow (Infos[0].Manufacturer), "Unknown");
  EXPECT_EQ (Narrow (Infos[0].BankLabel), "NODE 0");

  EXPECT_EQ (Infos[1].MemoryType, MEMORYTYPE_UNKNOWN);
  EXPECT_EQ (Infos[1].Speed, 0);
  EXPECT_EQ (Infos[1].SmbiosCapacity, 0u);
  EXPECT_EQ (Narrow (Infos[1].Manufacturer), "Unknown");
  // The locator number sits at 0x10, inside the shortened structure, so this text is still found.
  EXPECT_EQ (Narrow (Infos[1].DeviceLocator).rfind ("CPU0_DIMM_", 0), 0u);
}

// Checks both sides of the limit: strings of 127 and 19 characters, which with their terminators
// fill 128 and 20 places, are kept in full, and one that is too long is replaced.
TEST_F (DimmInfoTest, SmbiosStringsFillTheirFieldsWithoutSpillingOver) {
  const uint16_t Handle = SimPlatform ().Modules[0].PhysicalId;
  SmbiosBlob     Blob   = SmbiosBlob::Published ();
  SmbiosStructure &Device = Blob.MemoryDevice (Handle);
  Device.Strings.at (0) = std::string (127, 'L');   // the device locator's whole room
  Device.Strings.at (1) = std::string (40, 'B');    // beyond the bank label's
  Device.Strings.at (2) = std::string (19, 'M');    // the manufacturer's whole room
  Blob.Install ();
  ASSERT_EQ (Start (), EFI_SUCCESS);

  const std::vector<DIMM_INFO> Infos = GetAll (DIMM_INFO_CATEGORY_NONE);
  ASSERT_FALSE (Infos.empty ());
  EXPECT_EQ (Narrow (Infos[0].DeviceLocator), std::string (127, 'L'));
  EXPECT_EQ (Narrow (Infos[0].BankLabel), "Unknown");
  EXPECT_EQ (Narrow (Infos[0].Manufacturer), std::string (19, 'M'));
  // The field after the manufacturer is untouched by it.
  EXPECT_EQ (Infos[0].DimmHandle, DeviceHandleOf (SimPlatform ().Modules[0]));
}

TEST_F (DimmInfoTest, TheLastStructureOfAHandleWinsAndAMissingOneLeavesTheFields) {
  const sim::Platform &P     = SimPlatform ();
  SmbiosBlob           Blob  = SmbiosBlob::Published ();
  // A copy, not a reference: the original structure stays in the table, and two structures then
  // carry module 0's handle.
  SmbiosStructure      Again = Blob.MemoryDevice (P.Modules[0].PhysicalId);
  // The speed is a little-endian word at 0x15: 0x80 and 0x0C make 0x0C80, which is 3200.
  Again.Formatted[0x15] = 0x80;   // speed 3200
  Again.Formatted[0x16] = 0x0C;
  Again.Strings.at (0)  = "SECOND";
  // The copy goes behind the original but ahead of the structure that ends the table, so it is the
  // last one found for the handle.
  Blob.InsertBeforeEnd (Again);
  // Module 1's structure carries a handle nobody has.
  SmbiosStructure &Gone = Blob.MemoryDevice (P.Modules[1].PhysicalId);
  // Bytes 2 and 3 of the header are the handle. This edit is made through a reference, so module 1
  // has no structure left under its own handle.
  Gone.Formatted[2] = 0xEE;
  Gone.Formatted[3] = 0xEE;
  Blob.Install ();
  ASSERT_EQ (Start (), EFI_SUCCESS);

  const std::vector<DIMM_INFO> Infos = GetAll (DIMM_INFO_CATEGORY_NONE);
  ASSERT_GE (Infos.size (), 2u);
  EXPECT_EQ (Infos[0].Speed, 3200);
  EXPECT_EQ (Narrow (Infos[0].DeviceLocator), "SECOND");
  EXPECT_EQ (Infos[1].Speed, 0);
  EXPECT_EQ (Infos[1].MemoryType, MEMORYTYPE_UNKNOWN);
  // Empty, not "Unknown": that text is for a structure that was found but whose string is absent
  // or too long.
  EXPECT_EQ (Narrow (Infos[1].DeviceLocator), "");
  EXPECT_EQ (Infos[1].DimmID, P.Modules[1].PhysicalId);
}

TEST_F (DimmInfoTest, FillSmbiosInfoRefusesNullAndReadsByHandle) {
  EXPECT_EQ (FillSmbiosInfo (nullptr), EFI_INVALID_PARAMETER);
  DIMM_INFO Info{};
  // The handle in DimmID is the lookup key, so it must be set before the call. Nothing else in the
  // record is needed, and the driver has not been started here.
  Info.DimmID = SimPlatform ().Ddr.at (0).PhysicalId;   // a DDR module's memory device
  EXPECT_EQ (FillSmbiosInfo (&Info), EFI_SUCCESS);
  EXPECT_EQ (Info.MemoryType, MEMORYTYPE_DDR4);
  EXPECT_EQ (Info.SmbiosCapacity, SimPlatform ().Ddr.at (0).Capacity);
  EXPECT_EQ (Narrow (Info.Manufacturer), SimPlatform ().Ddr.at (0).Manufacturer);
  EXPECT_EQ (GetDimmInfo (nullptr, 0, &Info), EFI_INVALID_PARAMETER);
}

}  // namespace

namespace {

// Calls GetDimmInfo directly on a driver record whose fields are changed between calls, so each
// status can be tried without a simulated module that produces it.
TEST_F (DimmInfoTest, ConfigStatusIndexFollowsTheCurrentConfigurationStatus) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = Dimms ().at (0);
  // pDimm is the driver's own record, not a copy, so its former content is kept to be put back at
  // the end.
  const DIMM Saved = *pDimm;
  // Already read: GetDimmInfo keeps what stands in the record.
  pDimm->PcdMappedMemRead = TRUE;

  struct Case {
    UINT8   Status;
    UINT32  Sets;
    UINT16  StateFlags;
    UINT8   Index;
  } Cases[] = {
    { 1, 0, 0, 0 },  { 0, 0, 0, 1 },  { 2, 0, 0, 1 },  { 5, 0, 0, 1 },  { 16, 0, 0, 1 }, { 200, 0, 0, 1 },
    { 7, 0, 0, 2 },  { 8, 0, 0, 2 },  { 10, 0, 0, 2 }, { 11, 0, 0, 2 }, { 14, 0, 0, 2 },
    { 3, 0, 0, 3 },  { 4, 0, 0, 3 },
    // 12: not mapped only when the module has sets and the NFIT says so.
    { 12, 1, 0x40, 3 }, { 12, 0, 0x40, 5 }, { 12, 1, 0, 5 }, { 9, 0, 0, 5 },
    { 6, 0, 0, 4 },  { 13, 0, 0, 6 }, { 15, 0, 0, 6 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (static_cast<int> (C.Status));
    // All three inputs are written for each row, so nothing carries over from the row before.
    // Status 12 with one set and flag 0x40 gives index 3; without either of them it gives 5. The
    // out-of-range 200 falls to index 1.
    pDimm->ConfigStatus     = C.Status;
    pDimm->PcdISetsNum      = C.Sets;
    pDimm->NvDimmStateFlags = C.StateFlags;
    DIMM_INFO Info{};
    ASSERT_EQ (GetDimmInfo (pDimm, DIMM_INFO_CATEGORY_NONE, &Info), EFI_SUCCESS);
    EXPECT_EQ (Info.ConfigStatus, C.Index);
    // This does not follow from the index: 13 and 15 share index 6, yet 15 alone is a violation,
    // and 12 is one under both of its indexes.
    EXPECT_EQ (Info.IsInPopulationViolation, (C.Status == 12 || C.Status == 15) ? 1 : 0);
  }

  // A mapped size of a mode the SKU lacks.
  pDimm->ConfigStatus           = 1;
  pDimm->PcdISetsNum            = 0;
  pDimm->SkuInformation         = 0x4;   // App Direct only
  // 1 GiB mapped as volatile memory needs Memory Mode, bit 0x1, which SKU 0x4 does not have.
  pDimm->VolatileMemSizeIntoSpa = 1ull << 30;
  DIMM_INFO Info{};
  ASSERT_EQ (GetDimmInfo (pDimm, DIMM_INFO_CATEGORY_NONE, &Info), EFI_SUCCESS);
  EXPECT_EQ (Info.SkuViolation, 1);
  EXPECT_EQ (Info.ModesSupported, 0x4);
  EXPECT_EQ (Info.SecurityCapabilities, 0);

  // Nothing mapped, but an App Direct namespace in one of its sets.
  pDimm->VolatileMemSizeIntoSpa = 0;
  pDimm->SkuInformation         = 0x1;   // Memory Mode only
  // Both objects are on the stack and are linked by address, so they have to outlive the calls
  // that walk them.
  INTERLEAVE_SET Set{};
  NAMESPACE      Namespace{};
  // An empty list is a head that points to itself. The zeroed links left by the braces would not
  // end a walk.
  InitListHead (&Set.AppDirectNamespaceList);
  pDimm->pPcdISets[0] = &Set;
  pDimm->PcdISetsNum  = 1;
  ASSERT_EQ (GetDimmInfo (pDimm, DIMM_INFO_CATEGORY_NONE, &Info), EFI_SUCCESS);
  // An interleave set by itself is no violation; it takes a namespace in it.
  EXPECT_EQ (Info.SkuViolation, 0);
  Namespace.NamespaceType = APPDIRECT_NAMESPACE;
  // The namespace is linked through its embedded IsNode, and the next call finds it by walking the
  // set's list. App Direct use under SKU 0x1 is then reported although no size is mapped.
  InsertListTail (&Set.AppDirectNamespaceList, &Namespace.IsNode);
  ASSERT_EQ (GetDimmInfo (pDimm, DIMM_INFO_CATEGORY_NONE, &Info), EFI_SUCCESS);
  EXPECT_EQ (Info.SkuViolation, 1);
  *pDimm = Saved;
}

}  // namespace
