// The configuration protocol's instance: its version word, its slots (each
// served one reaching its operation), the way the front ends find it, and
// the transport attributes it serves.

#include "DriverFixture.h"

#include "DriverTestText.h"

#include <common/ProtocolUtility.h>
#include <core/TransportAttribs.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

class ConfigProtocolTest : public DriverFixture {};

TEST_F (ConfigProtocolTest, EverySlotHoldsAnOperation) {
  const UINT8 *pTable = reinterpret_cast<const UINT8 *> (&gNvmDimmConfigProtocol);
  for (UINTN Slot = 0; Slot < NVMDIMM_CONFIG_PROTOCOL_SLOTS; ++Slot) {
    VOID *pOperation = nullptr;
    std::memcpy (&pOperation, pTable + NVMDIMM_CONFIG_SLOT_OFFSET (Slot), sizeof (pOperation));
    EXPECT_NE (pOperation, nullptr) << "slot " << Slot;
  }
}

// Each served slot called once through the table, with arguments that
// reach its operation. What the call answers is the operation's own: a slot
// holding the unsupported stub, or another operation of the same type (the
// two module counts, the two preference operations), answers otherwise.
TEST_F (ConfigProtocolTest, EveryServedSlotReachesItsOperation) {
  // Values that only module 0 has; its interface version knows FIPS mode.
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].FisMajor           = 3;
  P.Modules[0].FisMinor           = 5;
  P.Modules[0].FipsMode           = 2;
  P.Modules[0].DdrtTrainingStatus = 3;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::Platform &Started = SimPlatform ();
  const UINT16         First   = Started.Modules.at (0).PhysicalId;
  const UINT16         Sixth   = Started.Modules.at (5).PhysicalId;
  const std::string    Modules = std::to_string (Started.Modules.size ());

  const drivertest::StatusPtr Status  = drivertest::NewStatus ();
  COMMAND_STATUS *const       pStatus = Status.get ();
  NVMDIMM_CONFIG_PROTOCOL    *pThis   = &gNvmDimmConfigProtocol;

  using Answer = std::pair<EFI_STATUS, std::string>;
  struct SlotCase {
    const char                *Slot;
    std::function<Answer ()>  Call;
    Answer                    Expected;
  };
  const SlotCase Cases[] = {
    { "GetDimmCount", [&] {
        UINT32 Count = 0;
        EFI_STATUS Status = pThis->GetDimmCount (pThis, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, Modules } },
    { "GetDimms", [&] {
        std::vector<DIMM_INFO> Infos (Started.Modules.size ());
        EFI_STATUS Status = pThis->GetDimms (pThis, static_cast<UINT32> (Infos.size ()), DIMM_INFO_CATEGORY_NONE,
                                             Infos.data ());
        return Answer{ Status, std::to_string (Infos[0].DimmID) };
      }, { EFI_SUCCESS, std::to_string (First) } },
    { "GetDimm", [&] {
        DIMM_INFO Info{};
        EFI_STATUS Status = pThis->GetDimm (pThis, Sixth, DIMM_INFO_CATEGORY_NONE, &Info);
        return Answer{ Status, std::to_string (Info.DimmID) };
      }, { EFI_SUCCESS, std::to_string (Sixth) } },
    { "GetUninitializedDimmCount", [&] {
        UINT32 Count = 99;
        EFI_STATUS Status = pThis->GetUninitializedDimmCount (pThis, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, "0" } },
    { "GetUninitializedDimms", [&] {
        // Every module works: no record is the whole list.
        DIMM_INFO Info{};
        return Answer{ pThis->GetUninitializedDimms (pThis, 0, &Info), "" };
      }, { EFI_SUCCESS, "" } },
    { "GetRegionCount", [&] {
        UINT32 Count = 0;
        EFI_STATUS Status = pThis->GetRegionCount (pThis, FALSE, &Count);
        return Answer{ Status, std::to_string (Count) };
      }, { EFI_SUCCESS, "2" } },  // one interleaved region per socket
    { "GetRegions", [&] {
        REGION_INFO Regions[2] = {};
        EFI_STATUS Status = pThis->GetRegions (pThis, 2, FALSE, Regions, pStatus);
        return Answer{ Status, std::to_string (Regions[0].RegionId) + "," + std::to_string (Regions[1].RegionId) };
      }, { EFI_SUCCESS, "1,2" } },
    { "GetRegion", [&] {
        REGION_INFO Region{};
        EFI_STATUS Status = pThis->GetRegion (pThis, 2, &Region, pStatus);
        return Answer{ Status, std::to_string (Region.RegionId) };
      }, { EFI_SUCCESS, "2" } },
    { "GetDriverApiVersion", [&] {
        CHAR16 Version[NVMDIMM_DRIVER_API_VERSION_LENGTH] = {};
        EFI_STATUS Status = pThis->GetDriverApiVersion (pThis, Version);
        return Answer{ Status, drivertest::Narrow (Version) };
      }, { EFI_SUCCESS, Started.Topo.DriverVersion } },
    { "GetNamespaces", [&] {
        LIST_ENTRY List;
        InitListHead (&List);
        UINT32 Count = 99;
        EFI_STATUS Status = pThis->GetNamespaces (pThis, &List, &Count, pStatus);
        return Answer{ Status, std::to_string (Count) + (IsListEmpty (&List) ? " listed none" : " listed some") };
      }, { EFI_SUCCESS, "0 listed none" } },  // none made yet
    { "GetDriverPreferences", [&] {
        DRIVER_PREFERENCES Preferences = { 9, 9, 9 };
        EFI_STATUS Status = pThis->GetDriverPreferences (pThis, &Preferences, pStatus);
        return Answer{ Status, std::to_string (Preferences.ImcInterleaving) + "/" +
                                 std::to_string (Preferences.ChannelInterleaving) + "/" +
                                 std::to_string (Preferences.PreferencesLoaded) };
      }, { EFI_SUCCESS, "0/0/1" } },  // the built-in configuration: both left to the platform
    { "SetDriverPreferences", [&] {
        // One size left to the platform is refused before anything is stored.
        DRIVER_PREFERENCES Preferences = { 0x40, 0, 0 };
        EFI_STATUS Status = pThis->SetDriverPreferences (pThis, &Preferences, pStatus);
        return Answer{ Status, std::to_string (pStatus->GeneralStatus) };
      }, { EFI_INVALID_PARAMETER, std::to_string (NVM_ERR_INVALID_PARAMETER) } },
    { "GetDdrtIoInitInfo", [&] {
        UINT8 Training = 0;
        EFI_STATUS Status = pThis->GetDdrtIoInitInfo (pThis, First, &Training);
        return Answer{ Status, std::to_string (Training) };
      }, { EFI_SUCCESS, "3" } },
    { "GetBSRAndBootStatusBitMask", [&] {
        UINT64 Bsr = 0;
        EFI_STATUS Status = pThis->GetBSRAndBootStatusBitMask (pThis, First, &Bsr, nullptr);
        return Answer{ Status, std::to_string (Bsr) };
      }, { EFI_SUCCESS, std::to_string (Started.Modules.at (0).Bsr) } },
    { "GetFisTransportAttributes", [&] {
        gTransportAttribs = { FisTransportSmbus, FisPayloadLarge };
        FIS_TRANSPORT_ATTRIBS Attribs = { 9, 9 };
        EFI_STATUS Status = pThis->GetFisTransportAttributes (pThis, &Attribs);
        return Answer{ Status, std::to_string (Attribs.Protocol) + "/" + std::to_string (Attribs.PayloadSize) };
      }, { EFI_SUCCESS, std::to_string (FisTransportSmbus) + "/" + std::to_string (FisPayloadLarge) } },
    { "SetFisTransportAttributes", [&] {
        gTransportAttribs = { FisTransportSmbus, FisPayloadLarge };
        EFI_STATUS Status = pThis->SetFisTransportAttributes (pThis, { FisTransportDdrt, FisPayloadSmall });
        return Answer{ Status, std::to_string (gTransportAttribs.Protocol) + "/" +
                                 std::to_string (gTransportAttribs.PayloadSize) };
      }, { EFI_SUCCESS, std::to_string (FisTransportDdrt) + "/" + std::to_string (FisPayloadSmall) } },
    { "GetFIPSMode", [&] {
        PT_OUTPUT_PAYLOAD_FIPS_MODE Fips{};
        EFI_STATUS Status = pThis->GetFIPSMode (pThis, First, &Fips, pStatus);
        return Answer{ Status, std::to_string (Fips.FipsMode) };
      }, { EFI_SUCCESS, "2" } },
  };
  for (const SlotCase &C : Cases) {
    EXPECT_EQ (C.Call (), C.Expected) << C.Slot;
  }
}

TEST_F (ConfigProtocolTest, FrontEndsOpenItByItsGuid) {
  EXPECT_EQ (gNvmDimmConfigProtocol.Version, (UINT32)NVMDIMM_CONFIG_PROTOCOL_VERSION);
  NVMDIMM_CONFIG_PROTOCOL *pOpened = nullptr;
  ASSERT_EQ (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pOpened, NULL), EFI_SUCCESS);
  EXPECT_EQ (pOpened, &gNvmDimmConfigProtocol);
  EXPECT_EQ (CheckConfigProtocolVersion (pOpened), EFI_SUCCESS);
}

TEST_F (ConfigProtocolTest, TransportAttributesThroughTheTable) {
  NVMDIMM_CONFIG_PROTOCOL *pThis   = &gNvmDimmConfigProtocol;
  FIS_TRANSPORT_ATTRIBS    Attribs = { 9, 9 };
  ASSERT_EQ (pThis->SetFisTransportAttributes (pThis, { FisTransportDdrt, FisPayloadSmall }), EFI_SUCCESS);

  // Above 2 is refused, the top bit included (no negative number sneaks
  // through), and the attributes stay as they were.
  const FIS_TRANSPORT_ATTRIBS Refused[] = {
    { 3, 0 }, { 0, 3 }, { 0x80000000u, 0 }, { 0, 0x80000000u }, { 0xFFFFFFFFu, 0xFFFFFFFFu },
  };
  for (const FIS_TRANSPORT_ATTRIBS &Bad : Refused) {
    EXPECT_EQ (pThis->SetFisTransportAttributes (pThis, Bad), EFI_INVALID_PARAMETER) << Bad.Protocol;
    ASSERT_EQ (pThis->GetFisTransportAttributes (pThis, &Attribs), EFI_SUCCESS);
    EXPECT_EQ (Attribs.Protocol, FisTransportDdrt);
    EXPECT_EQ (Attribs.PayloadSize, FisPayloadSmall);
  }

  // SMBus with the large payload is the command line's to refuse.
  EXPECT_EQ (pThis->SetFisTransportAttributes (pThis, { FisTransportSmbus, FisPayloadLarge }), EFI_SUCCESS);
  ASSERT_EQ (pThis->GetFisTransportAttributes (pThis, &Attribs), EFI_SUCCESS);
  EXPECT_EQ (Attribs.Protocol, FisTransportSmbus);
  EXPECT_EQ (Attribs.PayloadSize, FisPayloadLarge);
}

}  // namespace
