// A module's security state: the classifiers, and the read and set commands
// through the pass-through to the simulated platform.

#include <core/SecurityState.h>
#include <core/FwCmdTransport.h>

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using coretest::CoreSimTest;

TEST (SecurityClassifiers, StateWords) {
  const struct {
    UINT32  Word;
    UINT8   Code;
    BOOLEAN Unlocked;
    BOOLEAN Configurable;
  } Cases[] = {
    { 0x000, SECURITY_STATE_DISABLED, TRUE, TRUE },
    { 0x002, SECURITY_STATE_UNLOCKED, TRUE, TRUE },
    { 0x006, SECURITY_STATE_LOCKED, FALSE, FALSE },
    { 0x00E, SECURITY_STATE_FROZEN, FALSE, FALSE },
    { 0x00A, SECURITY_STATE_FROZEN, TRUE, TRUE },
    { 0x008, SECURITY_STATE_FROZEN, TRUE, TRUE },          // frozen comes before disabled
    { 0x022, SECURITY_STATE_NOT_SUPPORTED, TRUE, TRUE },
    { 0x026, SECURITY_STATE_NOT_SUPPORTED, TRUE, FALSE },  // not supported: unlocked, yet not configurable
    { 0x02E, SECURITY_STATE_NOT_SUPPORTED, TRUE, FALSE },
    { 0x212, SECURITY_STATE_COUNT_EXPIRED, TRUE, TRUE },
    { 0x016, SECURITY_STATE_COUNT_EXPIRED, FALSE, FALSE },
    { 0x010, SECURITY_STATE_DISABLED, TRUE, TRUE },        // expired count without a passphrase
    { 0x202, SECURITY_STATE_MASTER_COUNT_EXPIRED, TRUE, TRUE },
    { 0x206, SECURITY_STATE_MASTER_COUNT_EXPIRED, FALSE, FALSE },
    { 0x106, SECURITY_STATE_LOCKED, FALSE, FALSE },
    { 0x102, SECURITY_STATE_UNLOCKED, TRUE, TRUE },
  };
  for (const auto &Each : Cases) {
    UINT8 Code = 0xAA;
    ConvertSecurityBitmask (Each.Word, &Code);
    EXPECT_EQ (Code, Each.Code) << std::hex << Each.Word;
    EXPECT_EQ (IsSecurityStateUnlocked (Each.Word), Each.Unlocked) << std::hex << Each.Word;
    EXPECT_EQ (IsConfigurableSecurityState (Each.Word), Each.Configurable) << std::hex << Each.Word;
  }
  ConvertSecurityBitmask (0x06, nullptr);
}

class SecurityStateTest : public CoreSimTest {};

TEST_F (SecurityStateTest, ReadsTheStateWordWithOneCommand) {
  SimModule ().SecurityState = 0x106;
  sim::PlatformChanged ();
  auto pDimm = Dimm ();

  sim::ClearTraffic ();
  UINT32 State = 0;
  ASSERT_EQ (GetDimmSecurityState (pDimm.get (), PT_TIMEOUT_INTERVAL, &State), EFI_SUCCESS);
  EXPECT_EQ (State, 0x106u);
  const auto Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Traffic[0].Opcode, PtGetSecInfo);
  EXPECT_EQ (Traffic[0].SubOpcode, SubopGetSecState);
  EXPECT_EQ (Traffic[0].InputSize, 0u);

  EXPECT_EQ (GetDimmSecurityState (pDimm.get (), PT_TIMEOUT_INTERVAL, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmSecurityState (nullptr, PT_TIMEOUT_INTERVAL, &State), EFI_INVALID_PARAMETER);
}

TEST_F (SecurityStateTest, ReadFailuresMapTheFirmwareStatusOnly) {
  const struct {
    sim::FaultKind Kind;
    uint16_t       Status;
    EFI_STATUS     Expected;
  } Cases[] = {
    { sim::FaultKind::FirmwareStatus, 0x08, EFI_SECURITY_VIOLATION },
    { sim::FaultKind::Busy, 0, EFI_NO_RESPONSE },
    // Without a firmware status the pass-through's error stands, also after a DSM failure.
    { sim::FaultKind::GeneralStatus, 3, EFI_DEVICE_ERROR },
    { sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR },
  };
  auto pDimm = Dimm ();
  for (const auto &Each : Cases) {
    SCOPED_TRACE (int (Each.Kind));
    sim::Fault Fault;
    Fault.Opcode    = PtGetSecInfo;
    Fault.SubOpcode = SubopGetSecState;
    Fault.Kind      = Each.Kind;
    Fault.Status    = Each.Status;
    Fault.Remaining = 1;
    AddFault (Fault);
    UINT32 State = 0x5A5A;
    EXPECT_EQ (GetDimmSecurityState (pDimm.get (), PT_TIMEOUT_INTERVAL, &State), Each.Expected);
    EXPECT_EQ (State, 0x5A5Au);
  }
}

TEST_F (SecurityStateTest, SetSendsThePayloadWholeAndRefusesBadRequestsBeforeSending) {
  auto pDimm = Dimm ();
  std::vector<UINT8> Payload (129);
  for (size_t i = 0; i < Payload.size (); ++i) {
    Payload[i] = static_cast<UINT8>(i + 1);
  }

  sim::ClearTraffic ();
  EXPECT_EQ (SetDimmSecurityState (pDimm.get (), PtSetSecInfo, 0xF1, 129, Payload.data (), PT_TIMEOUT_INTERVAL),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetDimmSecurityState (pDimm.get (), PtGetSecInfo, 0x00, 0, nullptr, PT_TIMEOUT_INTERVAL),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetDimmSecurityState (nullptr, PtSetSecInfo, 0xF1, 0, nullptr, PT_TIMEOUT_INTERVAL),
             EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());

  SetDimmSecurityState (pDimm.get (), PtSetSecInfo, 0xF1, 128, Payload.data (), PT_TIMEOUT_INTERVAL);
  const auto Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Traffic[0].Opcode, PtSetSecInfo);
  EXPECT_EQ (Traffic[0].SubOpcode, 0xF1);
  EXPECT_EQ (Traffic[0].InputSize, 128u);
  ASSERT_GE (Traffic[0].Input.size (), 128u);
  EXPECT_EQ (std::vector<UINT8> (Traffic[0].Input.begin (), Traffic[0].Input.begin () + 128),
             std::vector<UINT8> (Payload.begin (), Payload.begin () + 128));
}

TEST_F (SecurityStateTest, SetFailureMapsTheFirmwareStatus) {
  auto pDimm = Dimm ();
  sim::Fault Fault;
  Fault.Opcode    = PtSetSecInfo;
  Fault.Kind      = sim::FaultKind::FirmwareStatus;
  Fault.Status    = 0x06;
  Fault.Remaining = 1;
  AddFault (Fault);
  EXPECT_EQ (SetDimmSecurityState (pDimm.get (), PtSetSecInfo, 0xF5, 0, nullptr, PT_TIMEOUT_INTERVAL),
             EFI_ACCESS_DENIED);
}

}  // namespace
