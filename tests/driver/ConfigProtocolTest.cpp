// The configuration protocol's instance: its version word, its slots, the
// way the front ends find it, and the transport attributes it serves.

#include "DriverFixture.h"

#include <common/ProtocolUtility.h>

#include <cstring>
#include <utility>

namespace {

using drivertest::DriverFixture;

class ConfigProtocolTest : public DriverFixture {};

// Calls an operation with every argument zero (pointers NULL).
template <typename... Arguments>
EFI_STATUS CallWithNothing (EFI_STATUS (*pOperation) (Arguments...)) {
  return pOperation (Arguments{}...);
}

TEST_F (ConfigProtocolTest, EverySlotHoldsAnOperation) {
  const UINT8 *pTable = reinterpret_cast<const UINT8 *> (&gNvmDimmConfigProtocol);
  for (UINTN Slot = 0; Slot < NVMDIMM_CONFIG_PROTOCOL_SLOTS; ++Slot) {
    VOID *pOperation = nullptr;
    std::memcpy (&pOperation, pTable + NVMDIMM_CONFIG_SLOT_OFFSET (Slot), sizeof (pOperation));
    EXPECT_NE (pOperation, nullptr) << "slot " << Slot;
  }
}

TEST_F (ConfigProtocolTest, OperationsOfLaterWorkAnswerUnsupported) {
  NVMDIMM_CONFIG_PROTOCOL &P = gNvmDimmConfigProtocol;
  // Each later piece of work takes its slots off this list.
  const std::pair<const char *, EFI_STATUS> Results[] = {
    { "GetSockets", CallWithNothing (P.GetSockets) },
    { "GetAcpiNFit", CallWithNothing (P.GetAcpiNFit) },
    { "GetAcpiPcat", CallWithNothing (P.GetAcpiPcat) },
    { "GetAcpiPMTT", CallWithNothing (P.GetAcpiPMTT) },
    { "GetPcd", CallWithNothing (P.GetPcd) },
    { "UpdateFw", CallWithNothing (P.UpdateFw) },
    { "GetMemoryResourcesInfo", CallWithNothing (P.GetMemoryResourcesInfo) },
    { "GetSystemCapabilitiesInfo", CallWithNothing (P.GetSystemCapabilitiesInfo) },
    { "GetGoalConfigs", CallWithNothing (P.GetGoalConfigs) },
    { "GetActualRegionsGoalCapacities", CallWithNothing (P.GetActualRegionsGoalCapacities) },
    { "CreateGoalConfig", CallWithNothing (P.CreateGoalConfig) },
    { "DeleteGoalConfig", CallWithNothing (P.DeleteGoalConfig) },
    { "DumpGoalConfig", CallWithNothing (P.DumpGoalConfig) },
    { "LoadGoalConfig", CallWithNothing (P.LoadGoalConfig) },
    { "StartDiagnostic", CallWithNothing (P.StartDiagnostic) },
    { "CreateNamespace", CallWithNothing (P.CreateNamespace) },
    { "DeleteNamespace", CallWithNothing (P.DeleteNamespace) },
    { "GetSystemTopology", CallWithNothing (P.GetSystemTopology) },
    { "ModifyPcdConfig", CallWithNothing (P.ModifyPcdConfig) },
  };
  for (const auto &Result : Results) {
    EXPECT_EQ (Result.second, EFI_UNSUPPORTED) << Result.first;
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
