// The module inventory as binding start builds it over simulated platforms.

#include "DriverFixture.h"

#include <core/FwCmdTransport.h>
#include <core/PlatformTables.h>

#include <cstring>
#include <string>

namespace {

using drivertest::DriverFixture;

// Shared checks for the inventory suites. The helpers are static and take the simulated module as
// the source of truth, and the parameterised suites below derive from this class to reuse them.
class DimmInventoryTest : public DriverFixture {
protected:
  // Every identity and Identify field against the simulated module.
  static void ExpectMatchesSimulatedModule (const DIMM &Dimm, const sim::PmemModule &M) {
    // The topology comes from the platform now in force, so M must belong to that platform;
    // otherwise the logical socket below is worked out from the wrong layout.
    const sim::Topology &T = SimPlatform ().Topo;
    EXPECT_EQ (Dimm.Signature, DIMM_SIGNATURE);
    EXPECT_EQ (Dimm.DimmID, M.PhysicalId);
    EXPECT_EQ (Dimm.DeviceHandle, DeviceHandleOf (M));
    EXPECT_EQ (Dimm.SocketId, sim::LogicalSocket (T, M.Where));
    EXPECT_EQ (Dimm.ImcId, M.Where.Controller);
    EXPECT_EQ (Dimm.ChannelId, M.Where.Channel);
    EXPECT_EQ (Dimm.ChannelPos, M.Where.Slot);
    EXPECT_EQ (Dimm.NodeControllerId, M.NodeController);
    EXPECT_EQ (Dimm.VendorId, M.VendorId);
    EXPECT_EQ (Dimm.DeviceId, M.DeviceId);
    EXPECT_EQ (Dimm.RevisionId, M.RevisionId);
    EXPECT_EQ (Dimm.SubsystemVendorId, M.SubsystemVendorId);
    EXPECT_EQ (Dimm.SubsystemDeviceId, M.SubsystemDeviceId);
    EXPECT_EQ (Dimm.SubsystemRevisionId, M.SubsystemRevisionId);
    EXPECT_EQ (Dimm.ManufacturingInfoValid, M.ManufacturingInfoValid);
    EXPECT_EQ (Dimm.ManufacturingLocation, M.ManufacturingLocation);
    EXPECT_EQ (Dimm.ManufacturingDate, M.ManufacturingDate);
    EXPECT_EQ (Dimm.SerialNumber, M.SerialNumber);
    // Must be an ASSERT because the next line reads element 0. It returns from this helper only,
    // so the calling test still runs on with the failure recorded.
    ASSERT_GE (Dimm.FmtInterfaceCodeNum, 1u);
    EXPECT_EQ (Dimm.FmtInterfaceCode[0], M.InterfaceCodes[0]);
    EXPECT_EQ (Dimm.RawCapacity, M.RawCapacity);
    EXPECT_EQ (Dimm.Manufacturer, M.Manufacturer);
    EXPECT_EQ (std::string (Dimm.PartNumber), M.PartNumber);
    EXPECT_EQ (Dimm.SkuInformation, M.Sku);
    EXPECT_EQ (Dimm.FwVer.FwProduct, M.FwProduct);
    EXPECT_EQ (Dimm.FwVer.FwRevision, M.FwRevision);
    EXPECT_EQ (Dimm.FwVer.FwSecurityVersion, M.FwSecurity);
    EXPECT_EQ (Dimm.FwVer.FwBuild, M.FwBuild);
    // Two version pairs are kept apart: the one inside FwVer follows the simulator's Fis numbers,
    // the one directly on the DIMM follows its Api numbers.
    EXPECT_EQ (Dimm.FwVer.FwApiMajor, M.FisMajor);
    EXPECT_EQ (Dimm.FwVer.FwApiMinor, M.FisMinor);
    EXPECT_EQ (Dimm.FwApiMajor, M.ApiMajor);
    EXPECT_EQ (Dimm.FwApiMinor, M.ApiMinor);
    EXPECT_EQ (Dimm.ControllerRevisionId, M.ControllerRevisionId);
  }

  // Kept apart from the identity check because a module can match its identity and still be
  // non-functional, as the SMBus and vendor tests show.
  static void ExpectFunctional (const DIMM &Dimm, const sim::PmemModule &M) {
    EXPECT_FALSE (Dimm.NonFunctional);
    EXPECT_EQ (Dimm.BootStatusBitmask, DIMM_BOOT_STATUS_NORMAL);
    EXPECT_EQ (Dimm.Bsr.AsUint64, M.Bsr);
    EXPECT_EQ (Dimm.VolatileCapacity, M.VolatileBytes);
    EXPECT_EQ (Dimm.PmCapacity, M.PersistentBytes);
    EXPECT_EQ (Dimm.VolatileStart, 0u);
    // The persistent range starts right where the volatile range ends, and the volatile range
    // starts at 0, so PmStart equals the volatile size.
    EXPECT_EQ (Dimm.PmStart, M.VolatileBytes);
    EXPECT_EQ (Dimm.PcdOemPartitionSize, (UINT32)M.Pcd1.size ());
    EXPECT_EQ (Dimm.PcdLsaPartitionSize, (UINT32)M.Pcd2.size ());
    // Only bit 1 of the security state counts: states 0x2 and 0x6 both give TRUE, state 0x1 gives
    // FALSE.
    EXPECT_EQ (Dimm.SecurityEnabled, (M.SecurityState & 0x2) != 0 ? TRUE : FALSE);
    EXPECT_NE (Dimm.pRegionMappingStructure, nullptr);
  }

  // The published PMTT with one persistent module's SMBIOS handle replaced,
  // as the platform's tables for the next start.
  static void HideModuleFromPmtt (UINT16 PhysicalId) {
    // Starts from the table published for the current platform, so a test must choose its topology
    // before calling this.
    std::vector<uint8_t> Pmtt = sim::PublishedTable (sim::TableKind::Pmtt);
    // The records begin at byte 40, after the 36-byte ACPI header and four more bytes.
    ASSERT_GE (Pmtt.size (), 40u);
    bool Replaced = false;
    // Walks records laid end to end. The 16-byte bound keeps the handle bytes at offsets 12 and 13
    // inside the table.
    for (size_t At = 40; At + 16 <= Pmtt.size ();) {
      const uint16_t Length = (uint16_t)(Pmtt[At + 2] | (Pmtt[At + 3] << 8));
      // A length of zero would keep the walk on the same record forever.
      ASSERT_GE (Length, 12u);
      const uint16_t Flags = (uint16_t)(Pmtt[At + 4] | (Pmtt[At + 5] << 8));
      // Matches a type 2 record with flag 0x4 set whose little-endian handle equals PhysicalId;
      // for example, bytes 20 00 match 0x0020.
      if (Pmtt[At] == 2 && (Flags & 0x4) != 0 && (Pmtt[At + 12] | (Pmtt[At + 13] << 8)) == PhysicalId) {
        // The handle becomes 0xFFF0. The record keeps its place and length, so the rest of the
        // table still parses as before.
        Pmtt[At + 12] = 0xF0;
        Pmtt[At + 13] = 0xFF;
        Replaced      = true;
      }
      At += Length;
    }
    // Without a match the table would be unchanged and the calling test would prove nothing.
    ASSERT_TRUE (Replaced);
    uint8_t Sum = 0;
    // The old checksum is cleared first so that it does not count towards the new sum.
    Pmtt[9]     = 0;
    for (uint8_t Byte : Pmtt) {
      Sum = (uint8_t)(Sum + Byte);
    }
    // All bytes of an ACPI table must add up to 0 modulo 256. A sum of 0x3A gives 0xC6, and a sum
    // of 0 gives 0x100, which the cast cuts to 0.
    Pmtt[9] = (uint8_t)(0x100 - Sum);
    // Works on a copy of the current platform, so only the PMTT differs and the modules and
    // topology stay as the test chose them.
    sim::Platform P = SimPlatform ();
    P.Tables[static_cast<int> (sim::TableKind::Pmtt)] = { sim::TableSource::FromBytes, Pmtt };
    sim::ReplacePlatform (P);
  }
};

TEST_F (DimmInventoryTest, DefaultPlatformInNfitOrder) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM *>           List    = Dimms ();
  const std::vector<sim::PmemModule> &Modules = SimPlatform ().Modules;
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ (List.size (), Modules.size ());
  ASSERT_EQ (List.size (), 12u);
  // The NFIT lists the modules in slot order, as the simulator keeps them.
  for (size_t i = 0; i < List.size (); ++i) {
    SCOPED_TRACE (i);
    ExpectMatchesSimulatedModule (*List[i], Modules[i]);
    ExpectFunctional (*List[i], Modules[i]);
    EXPECT_EQ (List[i]->SlotLocation.SocketId, sim::LogicalSocket (SimPlatform ().Topo, Modules[i].Where));
    EXPECT_EQ (List[i]->SlotLocation.MemControllerId, Modules[i].Where.Controller);
    // This position counts slots across the whole controller, two to a channel, unlike the DIMM's
    // own ChannelPos, which is the slot within its channel. Channel 2, slot 1 gives 5.
    EXPECT_EQ (List[i]->SlotLocation.ChannelPos, Modules[i].Where.Channel * 2 + Modules[i].Where.Slot);
  }
  EXPECT_TRUE (gNvmDimmData->DimmSkuConsistency);
}

// Name becomes the suffix of the test name, so it must be unique and made of letters and digits.
// Description is the text handed to UseDescription.
struct TopologyCase {
  const char *Name;
  const char *Description;
};

class OneModulePerSocketTest : public DimmInventoryTest, public ::testing::WithParamInterface<TopologyCase> {};

TEST_P (OneModulePerSocketTest, EachSocketHasItsModule) {
  UseDescription (GetParam ().Description);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM *>           List    = Dimms ();
  const std::vector<sim::PmemModule> &Modules = SimPlatform ().Modules;
  const sim::Topology                &Topo    = SimPlatform ().Topo;
  // One controller with one channel leaves one module per die: two sockets with two dies each give
  // four modules.
  ASSERT_EQ (List.size (), (size_t)Topo.Sockets * Topo.DiesPerSocket);
  ASSERT_EQ (List.size (), Modules.size ());
  for (size_t i = 0; i < List.size (); ++i) {
    SCOPED_TRACE (i);
    ExpectMatchesSimulatedModule (*List[i], Modules[i]);
    ExpectFunctional (*List[i], Modules[i]);
    // Holds because each logical socket has a single module and the list runs in socket order.
    // With two dies per socket the ids run from 0 to 3.
    EXPECT_EQ (List[i]->SocketId, i);
  }
}

INSTANTIATE_TEST_SUITE_P (
  Topologies,
  OneModulePerSocketTest,
  ::testing::Values (
    TopologyCase{ "OneSocket", "sockets = 1\ncontrollers = 1\nchannels = 1\n" },
    TopologyCase{ "TwoSockets", "sockets = 2\ncontrollers = 1\nchannels = 1\n" },
    TopologyCase{ "FourSockets", "sockets = 4\ncontrollers = 1\nchannels = 1\npcat = 2\n" },
    TopologyCase{ "FourSocketsNoPmtt", "sockets = 4\ncontrollers = 1\nchannels = 1\npcat = 1\npmtt = none\n" },
    // The identity comes from the PMTT: the logical socket counts dies.
    TopologyCase{ "TwoDiesPmttIdentity",
                  "sockets = 2\ndies = 2\ncontrollers = 1\nchannels = 1\npmem.pmtt-identity = yes\n" }),
  [] (const ::testing::TestParamInfo<TopologyCase> &Info) { return std::string (Info.param.Name); });

TEST_F (DimmInventoryTest, ModuleMissingFromPmttIsNeverAddressedAsHandleZero) {
  UseDescription ("sockets = 2\ncontrollers = 1\nchannels = 2\npmem.pmtt-identity = yes\n");
  // Taken as a copy, because hiding the module replaces the platform it is read from.
  const sim::PmemModule Hidden = SimPlatform ().Modules[1];
  HideModuleFromPmtt (Hidden.PhysicalId);
  // Cleared just before the start, so the traffic checks below see only what this start sends.
  sim::ClearTraffic ();

  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM *> List = Dimms ();
  ASSERT_EQ (List.size (), SimPlatform ().Modules.size ());
  DIMM *pHidden = FindDimm (Hidden.PhysicalId);
  ASSERT_NE (pHidden, nullptr);
  EXPECT_TRUE (pHidden->NonFunctional);
  // The handle and serial number are right although the module received no traffic, so they cannot
  // have come from an Identify reply.
  EXPECT_EQ (pHidden->DeviceHandle, DeviceHandleOf (Hidden));
  EXPECT_EQ (pHidden->SerialNumber, Hidden.SerialNumber);
  // No module sits at device handle 0 here; nothing may go there.
  EXPECT_TRUE (TrafficTo (0).empty ());
  EXPECT_TRUE (TrafficTo ((UINT16)DeviceHandleOf (Hidden)).empty ());
  // The damage must stay with the hidden module; its neighbours are still found in the PMTT and
  // work normally.
  for (size_t i = 0; i < List.size (); ++i) {
    if (List[i] != pHidden) {
      EXPECT_FALSE (List[i]->NonFunctional) << i;
    }
  }
}

TEST_F (DimmInventoryTest, DdrtDownGoesOnOverSmbus) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].DdrtDown = true;
  sim::ReplacePlatform (P);
  const UINT16 Handle = (UINT16)DeviceHandleOf (P.Modules[2]);
  sim::ClearTraffic ();

  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (P.Modules[2].PhysicalId);
  ASSERT_NE (pDimm, nullptr);
  EXPECT_TRUE (pDimm->NonFunctional);
  // The unknown bits are gone; the register read over SMBus added nothing.
  EXPECT_EQ (pDimm->BootStatusBitmask, DIMM_BOOT_STATUS_DDRT_NOT_READY);
  EXPECT_EQ (pDimm->Bsr.AsUint64, P.Modules[2].Bsr);
  ExpectMatchesSimulatedModule (*pDimm, SimPlatform ().Modules[2]);
  // Capacity is still read over SMBus, even though the module is marked non-functional.
  EXPECT_EQ (pDimm->PmCapacity, P.Modules[2].PersistentBytes);

  bool SawSmbusIdentify = false;
  for (const sim::TrafficEntry &E : TrafficTo (Handle)) {
    // Attempts that were not delivered may appear in the log on either interface; only delivered
    // commands have to be SMBus ones.
    if (E.Delivered) {
      EXPECT_TRUE (E.OverSmbus) << (int)E.Opcode << ":" << (int)E.SubOpcode;
    }
    SawSmbusIdentify = SawSmbusIdentify || (E.Delivered && E.OverSmbus && E.Opcode == PtIdentifyDimm);
  }
  // The loop would also pass on an empty log, so at least one Identify must really have arrived
  // over SMBus.
  EXPECT_TRUE (SawSmbusIdentify);
  EXPECT_EQ (Dimms ().size (), P.Modules.size ());
}

TEST_F (DimmInventoryTest, BothInterfacesDown) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].DdrtDown  = true;
  P.Modules[0].SmbusDown = true;
  sim::ReplacePlatform (P);

  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (P.Modules[0].PhysicalId);
  ASSERT_NE (pDimm, nullptr);
  EXPECT_TRUE (pDimm->NonFunctional);
  EXPECT_EQ (pDimm->BootStatusBitmask, DIMM_BOOT_STATUS_DDRT_NOT_READY | DIMM_BOOT_STATUS_SMBUS_NOT_READY);
  // The module never answered: only what the NFIT says is known.
  EXPECT_EQ (pDimm->SerialNumber, P.Modules[0].SerialNumber);
  // Capacity and part number come from Identify, which could not be delivered, so they keep their
  // empty values.
  EXPECT_EQ (pDimm->RawCapacity, 0u);
  EXPECT_EQ (pDimm->PartNumber[0], '\0');
  for (DIMM *pOther : Dimms ()) {
    if (pOther != pDimm) {
      EXPECT_FALSE (pOther->NonFunctional);
    }
  }
}

TEST_F (DimmInventoryTest, UnmanageableVendorStopsAfterIdentify) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[4].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  const UINT16 Handle = (UINT16)DeviceHandleOf (P.Modules[4]);
  sim::ClearTraffic ();

  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (P.Modules[4].PhysicalId);
  ASSERT_NE (pDimm, nullptr);
  EXPECT_TRUE (pDimm->NonFunctional);
  ExpectMatchesSimulatedModule (*pDimm, SimPlatform ().Modules[4]);
  // The boot status stays normal, so here NonFunctional results from the vendor check and not from
  // the register.
  EXPECT_EQ (pDimm->BootStatusBitmask, DIMM_BOOT_STATUS_NORMAL);
  EXPECT_TRUE (SentTo (Handle, PtIdentifyDimm, SubopIdentify));
  EXPECT_FALSE (SentTo (Handle, PtGetAdminFeatures, SubopDimmPartitionInfo));
  EXPECT_FALSE (SentTo (Handle, PtGetSecInfo, SubopGetSecState));
  // Zero because the partition sizes were never requested, as the checks above show.
  EXPECT_EQ (pDimm->PmCapacity, 0u);
  // An unmanageable module takes no part in the SKU comparison.
  EXPECT_TRUE (gNvmDimmData->DimmSkuConsistency);
}

TEST_F (DimmInventoryTest, BootStatusRegisterSetsMediaBits) {
  sim::Platform P = sim::DefaultPlatform ();
  // Media not ready (bits 16-17 = 0), mailbox not ready (bit 20 clear),
  // media disabled (bit 24) and reboot required (bit 29).
  P.Modules[0].Bsr = 0x0000000421000000ull;
  // Media error (bits 16-17 = 2), mailbox ready.
  P.Modules[1].Bsr = 0x0000000400120000ull;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The low half, 0x21000000, sets only bits 24 and 29; the clear bits 16-17 and 20 add the two
  // not-ready flags. Exact equality also shows that no unknown bit is left.
  EXPECT_EQ (FindDimm (P.Modules[0].PhysicalId)->BootStatusBitmask,
             DIMM_BOOT_STATUS_MEDIA_NOT_READY | DIMM_BOOT_STATUS_MEDIA_DISABLED | DIMM_BOOT_STATUS_MAILBOX_NOT_READY |
             DIMM_BOOT_STATUS_REBOOT_REQUIRED);
  // 0x00120000 sets bits 20 and 17, so the media field reads 2. That gives the error flag alone,
  // without the not-ready flag.
  EXPECT_EQ (FindDimm (P.Modules[1].PhysicalId)->BootStatusBitmask, DIMM_BOOT_STATUS_MEDIA_ERROR);
}

TEST_F (DimmInventoryTest, UnreadableRegisterKeepsTheUnknownBit) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].Bsr = 0;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (P.Modules[0].PhysicalId);
  // Decoded like any other value, zero would report media and mailbox not ready. The unknown bit
  // alone shows that zero counts as a register that was not read.
  EXPECT_EQ (pDimm->BootStatusBitmask, DIMM_BOOT_STATUS_UNKNOWN);
  EXPECT_FALSE (pDimm->NonFunctional);
}

// One command to fail, the firmware status it fails with, and whether the module is expected to
// end up non-functional.
struct ReadFailureCase {
  const char *Name;
  UINT8       Opcode;
  UINT8       SubOpcode;
  UINT16      FirmwareStatus;
  bool        NonFunctional;
};

class ReadFailureTest : public DimmInventoryTest, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P (ReadFailureTest, OnlyTheToleratedFailuresKeepTheModule) {
  const ReadFailureCase &Case = GetParam ();
  sim::Platform          P    = sim::DefaultPlatform ();
  sim::Fault             F;
  // The fault is bound to one module and one opcode pair, so every other command still gets its
  // normal answer.
  F.DeviceHandle = sim::ShortHandle (P.Topo, P.Modules[0]);
  F.Opcode       = Case.Opcode;
  F.SubOpcode    = Case.SubOpcode;
  F.Kind         = sim::FaultKind::FirmwareStatus;
  F.Status       = Case.FirmwareStatus;
  P.Faults.push_back (F);
  sim::ReplacePlatform (P);

  // Binding start succeeds in every case, even when the failed read costs the module its
  // functional state.
  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (P.Modules[0].PhysicalId);
  ASSERT_NE (pDimm, nullptr);
  EXPECT_EQ (pDimm->NonFunctional, Case.NonFunctional ? TRUE : FALSE);
  // A tolerated failure leaves the sizes at zero. Nothing is claimed about them when the module is
  // given up.
  if (Case.SubOpcode == SubopDimmPartitionInfo && !Case.NonFunctional) {
    EXPECT_EQ (pDimm->PmCapacity, 0u);
    EXPECT_EQ (pDimm->VolatileCapacity, 0u);
  }
  if (Case.SubOpcode == SubopPlatformDataInfo && !Case.NonFunctional) {
    EXPECT_EQ (pDimm->PcdOemPartitionSize, 0u);
    EXPECT_EQ (pDimm->PcdLsaPartitionSize, 0u);
  }
  // A failed security read reports security as not enabled and leaves the module functional.
  if (Case.Opcode == PtGetSecInfo) {
    EXPECT_FALSE (pDimm->SecurityEnabled);
  }
  EXPECT_FALSE (FindDimm (P.Modules[1].PhysicalId)->NonFunctional);
}

// The same status can weigh differently by command: status 1 disables the module for both
// partition reads but is tolerated for the security state.
INSTANTIATE_TEST_SUITE_P (
  Reads,
  ReadFailureTest,
  ::testing::Values (
    // Firmware status 20 is "no media", 5 "busy" (no response); 1 is an invalid parameter.
    ReadFailureCase{ "PartitionInfoNoMedia", PtGetAdminFeatures, SubopDimmPartitionInfo, 20, false },
    ReadFailureCase{ "PartitionInfoBusy", PtGetAdminFeatures, SubopDimmPartitionInfo, 5, false },
    ReadFailureCase{ "PartitionInfoRefused", PtGetAdminFeatures, SubopDimmPartitionInfo, 1, true },
    ReadFailureCase{ "PartitionSizeNoMedia", PtGetAdminFeatures, SubopPlatformDataInfo, 20, false },
    ReadFailureCase{ "PartitionSizeRefused", PtGetAdminFeatures, SubopPlatformDataInfo, 1, true },
    ReadFailureCase{ "SecurityRefused", PtGetSecInfo, SubopGetSecState, 1, false }),
  [] (const ::testing::TestParamInfo<ReadFailureCase> &Info) { return std::string (Info.param.Name); });

}  // namespace
