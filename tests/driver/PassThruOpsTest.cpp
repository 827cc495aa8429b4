// A caller's own firmware command through the driver, the boot status
// register dump, the address-range-scrub state folded over all modules and
// the stub of slot 8, each against the simulated platform.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/DriverPreferences.h>
#include <driver/PassThruOps.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;

NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

// A zeroed record (2 MiB: never on the stack).
std::unique_ptr<FW_CMD> NewCmd (UINT32 DimmID, UINT8 Opcode, UINT8 SubOpcode) {
  // make_unique value-initialises the record, so payload sizes, payloads and statuses start at 0
  // and a test sets just the sizes its command needs.
  auto Cmd       = std::make_unique<FW_CMD> ();
  Cmd->DimmID    = DimmID;
  Cmd->Opcode    = Opcode;
  Cmd->SubOpcode = SubOpcode;
  return Cmd;
}

// Faults are matched by device handle, while the tests address modules by PhysicalId. The handle
// is worked out from the current platform's topology, so the platform under test must be in place
// before this is called.
sim::Fault FaultOn (const sim::PmemModule &M, int Opcode, int SubOpcode, sim::FaultKind Kind, UINT16 Status = 0) {
  sim::Fault F;
  F.DeviceHandle = sim::ShortHandle (sim::CurrentPlatform ().Topo, M);
  F.Opcode       = Opcode;
  F.SubOpcode    = SubOpcode;
  F.Kind         = Kind;
  F.Status       = Status;
  return F;
}

// The whole list is replaced, so no fault of an earlier case stays active, and an empty vector
// clears them.
void SetFaults (std::vector<sim::Fault> Faults) {
  sim::CurrentPlatform ().Faults = std::move (Faults);
  sim::PlatformChanged ();
}

// The module commands the platform saw, in order, without the transport's
// own large-payload requests.
struct Sent {
  UINT16 Handle;
  UINT8  Opcode;
  UINT8  SubOpcode;
  bool   OverSmbus;
  // The defaulted comparison covers each field, which lets a test compare whole command sequences,
  // transport included, in one expectation.
  bool operator== (const Sent &) const = default;
};

std::vector<Sent> ModuleCommands () {
  std::vector<Sent> Result;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    // The boot status register read shares this opcode and has to stay in the result, so the
    // sub-opcode decides: those up to SubopReadLPOutputMB are the transport's mailbox traffic and
    // are skipped.
    if (E.Opcode == PtEmulatedBiosCommands && E.SubOpcode <= SubopReadLPOutputMB) {
      continue;
    }
    Result.push_back ({ E.DeviceHandle, E.Opcode, E.SubOpcode, E.OverSmbus });
  }
  return Result;
}

class PassThruOpsTest : public DriverFixture {};

// --- PassThruCommand -----------------------------------------------------------

TEST_F (PassThruOpsTest, PassThruSendsTheCallersCommandOverTheChosenTransport) {
  sim::Platform P = sim::DefaultPlatform ();
  // Module 3 loses its DDRT link before the driver starts, so its command is expected over SMBus,
  // while module 0 keeps the normal route.
  P.Modules[3].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  struct Case {
    size_t Module;
    bool   OverSmbus;
  } Cases[] = { { 0, false }, { 3, true } };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Module);
    const sim::PmemModule &M = SimPlatform ().Modules[C.Module];
    auto Cmd = NewCmd (M.PhysicalId, PtIdentifyDimm, SubopIdentify);
    Cmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
    sim::ClearTraffic ();
    ASSERT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_SUCCESS);

    // Exactly the one command, to that module; the answer is its Identify
    // (part number at 0x2A) and the record names its own command again.
    const std::vector<Sent> Expected = {
      { sim::ShortHandle (SimPlatform ().Topo, M), PtIdentifyDimm, SubopIdentify, C.OverSmbus } };
    EXPECT_EQ (ModuleCommands (), Expected);
    // The length comes from the expected part number, so the comparison does not depend on a
    // terminator in the payload.
    EXPECT_EQ (std::string (reinterpret_cast<const char *> (&Cmd->OutputPayload[0x2A]), M.PartNumber.size ()),
               M.PartNumber);
    EXPECT_EQ (Cmd->Opcode, PtIdentifyDimm);
    EXPECT_EQ (Cmd->SubOpcode, SubopIdentify);
    EXPECT_EQ (Cmd->DimmID, M.PhysicalId);
    EXPECT_EQ (Cmd->Status, 0);
  }
}

TEST_F (PassThruOpsTest, PassThruLeavesTheModulesFailureInTheRecord) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::PmemModule &M = SimPlatform ().Modules[1];

  // The three failures share one return code, so a caller can tell them apart only by the record.
  // Delivered is whether DsmStatus ends up other than 0, which is how a busy answer differs from
  // no answer at all.
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    UINT16         FisStatus;
    UINT8          Status;
    bool           Delivered;
  } Cases[] = {
    { "firmware status", sim::FaultKind::FirmwareStatus, FIS_STS_UNSUPPORTED_CMD, FIS_STS_UNSUPPORTED_CMD, true },
    { "busy", sim::FaultKind::Busy, 0, FIS_STS_DEVICE_BUSY, true },
    // Nothing came back: no status of the module's.
    { "no response", sim::FaultKind::NoResponse, 0, 0, false },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    SetFaults ({ FaultOn (M, PtGetLog, SubopSmartHealth, C.Kind, C.FisStatus) });
    auto Cmd = NewCmd (M.PhysicalId, PtGetLog, SubopSmartHealth);
    Cmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
    sim::ClearTraffic ();
    EXPECT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_DEVICE_ERROR);
    EXPECT_EQ (Cmd->Status, C.Status);
    EXPECT_EQ (Cmd->DsmStatus != 0, C.Delivered);
    const std::vector<sim::TrafficEntry> Traffic = sim::Traffic ();
    // The unfiltered traffic is used here on purpose: a single entry means that even a busy module
    // is not asked again and no extra transport command was sent.
    ASSERT_EQ (Traffic.size (), 1u);
    EXPECT_EQ (Traffic[0].Opcode, PtGetLog);
    EXPECT_EQ (Traffic[0].SubOpcode, SubopSmartHealth);
  }
}

TEST_F (PassThruOpsTest, PassThruFindsOnlyManageableModulesByTheirFullDimmID) {
  sim::Platform P = sim::DefaultPlatform ();
  // Changing the subsystem vendor id is enough for the driver to treat this module as not
  // manageable, though it is still present.
  P.Modules[2].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const UINT32 Known = SimPlatform ().Modules[0].PhysicalId;

  // The last entry catches a lookup that cuts the id to 16 bits. If the known id were 0x0020, the
  // value would be 0x10020, and a truncated comparison would wrongly reach module 0.
  const UINT32 DimmIDs[] = {
    0x7777,                                // no such module
    SimPlatform ().Modules[2].PhysicalId,  // not manageable
    0x10000u | Known,                      // a manageable module's id in its low 16 bits only
  };
  for (UINT32 DimmID : DimmIDs) {
    SCOPED_TRACE (DimmID);
    auto Cmd = NewCmd (DimmID, PtIdentifyDimm, SubopIdentify);
    Cmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
    sim::ClearTraffic ();
    EXPECT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_NOT_FOUND);
    EXPECT_TRUE (sim::Traffic ().empty ());
  }
  EXPECT_EQ (PassThruCommand (nullptr, PT_TIMEOUT_INTERVAL), EFI_INVALID_PARAMETER);
}

TEST_F (PassThruOpsTest, PassThruRefusesPayloadSizesBeyondTheRecordBeforeSending) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const UINT32 DimmID = SimPlatform ().Modules[0].PhysicalId;

  // Each size is one past its own limit with the others at 0, so no other field can cause the
  // refusal. The second row also exceeds the record's input area. In the last, adding two sizes in
  // 32 bits would wrap to 0xFFFFFFFE, so a check on a plain sum could not be relied on.
  struct Case {
    const char *Name;
    UINT32     Input;
    UINT32     LargeInput;
    UINT32     Output;
    UINT32     LargeOutput;
  } Cases[] = {
    { "small input", FW_CMD_SMALL_PAYLOAD_SIZE + 1, 0, 0, 0 },
    { "small input past its area", FW_CMD_INPUT_PAYLOAD_SIZE + 1, 0, 0, 0 },
    { "large input", 0, FW_CMD_LARGE_PAYLOAD_SIZE + 1, 0, 0 },
    { "small output", 0, 0, FW_CMD_SMALL_PAYLOAD_SIZE + 1, 0 },
    { "large output", 0, 0, 0, FW_CMD_LARGE_PAYLOAD_SIZE + 1 },
    { "all ones", MAX_UINT32, MAX_UINT32, MAX_UINT32, MAX_UINT32 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    auto Cmd = NewCmd (DimmID, PtIdentifyDimm, SubopIdentify);
    Cmd->InputPayloadSize       = C.Input;
    Cmd->InputLargePayloadSize  = C.LargeInput;
    Cmd->OutputPayloadSize      = C.Output;
    Cmd->OutputLargePayloadSize = C.LargeOutput;
    // The pattern lets the test see whether a refused command touched the output; the first and
    // last byte of the small payload are looked at afterwards.
    std::memset (Cmd->OutputPayload, 0x5A, sizeof (Cmd->OutputPayload));
    sim::ClearTraffic ();
    EXPECT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_INVALID_PARAMETER);
    EXPECT_TRUE (sim::Traffic ().empty ());
    EXPECT_EQ (Cmd->OutputPayload[0], 0x5A);
    EXPECT_EQ (Cmd->OutputPayload[FW_CMD_SMALL_PAYLOAD_SIZE - 1], 0x5A);
  }

  // The largest sizes the record holds go through.
  auto Cmd = NewCmd (DimmID, PtIdentifyDimm, SubopIdentify);
  // Exactly at the limit, where the refused rows were one above it, so the pair pins the
  // comparison down to the byte.
  Cmd->InputPayloadSize  = FW_CMD_SMALL_PAYLOAD_SIZE;
  Cmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  EXPECT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_SUCCESS);

  // A whole 1 MiB large output: a page of the media debug log.
  SetTransportAttributes (FisTransportAuto, FisPayloadAuto);
  Cmd = NewCmd (DimmID, PtGetLog, SubopFwDbg);
  Cmd->InputPayloadSize       = FW_CMD_SMALL_PAYLOAD_SIZE;
  Cmd->InputPayload[0]        = 1;  // media log, page 0, large payload
  Cmd->OutputLargePayloadSize = FW_CMD_LARGE_PAYLOAD_SIZE;
  sim::ClearTraffic ();
  EXPECT_EQ (PassThruCommand (Cmd.get (), PT_TIMEOUT_INTERVAL), EFI_SUCCESS);
  const std::vector<Sent> Expected = {
    { sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules[0]), PtGetLog, SubopFwDbg, false } };
  // The mailbox requests that carry a large payload are filtered out by ModuleCommands, which is
  // why a 1 MiB answer still shows as one command.
  EXPECT_EQ (ModuleCommands (), Expected);
}

// --- RetrieveDimmRegisters -----------------------------------------------------

TEST_F (PassThruOpsTest, RegistersAreTheBootStatusRegisterReadThroughSlot48) {
  sim::Platform P = sim::DefaultPlatform ();
  // The value must not be 0, since a register of 0 counts as a failed read.
  P.Modules[0].Bsr      = 0x0000000000110000ull;
  P.Modules[5].DdrtDown = true;  // read over SMBus
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  for (size_t Module : { 0u, 5u }) {
    SCOPED_TRACE (Module);
    const sim::PmemModule &M = SimPlatform ().Modules[Module];
    // What slot 48 sends for this module is all that is sent.
    sim::ClearTraffic ();
    // The read through slot 48 runs first and serves as the reference: its recorded traffic is
    // what RetrieveDimmRegisters must reproduce. The test therefore need not spell out any
    // commands that come before the register read.
    UINT64 Direct = 0;
    ASSERT_EQ (GetBSRAndBootStatusBitMask (This, M.PhysicalId, &Direct, nullptr), EFI_SUCCESS);
    const std::vector<Sent> Slot48 = ModuleCommands ();
    ASSERT_FALSE (Slot48.empty ());
    EXPECT_EQ (Slot48.back ().Opcode, PtEmulatedBiosCommands);
    EXPECT_EQ (Slot48.back ().SubOpcode, SubopGetBSR);

    StatusPtr Status = NewStatus ();
    UINT64    Bsr    = 0;
    sim::ClearTraffic ();
    EXPECT_EQ (RetrieveDimmRegisters (This, M.PhysicalId, &Bsr, nullptr, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Bsr, M.Bsr);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    // Success is reported in the general status alone; no entry is added for the module.
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
    EXPECT_EQ (ModuleCommands (), Slot48);
  }
}

TEST_F (PassThruOpsTest, RegistersThatCannotBeReadAreStatus240AndAborted) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[4].Bsr = 0;  // a register of 0 is no answer
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::PmemModule &M = SimPlatform ().Modules[1];

  // Four causes end in the same result: one general status, no object status and EFI_ABORTED. The
  // last row has no fault at all and relies on module 4, whose register was set to 0.
  struct Case {
    const char              *Name;
    size_t                  Module;
    std::vector<sim::Fault> Faults;
  } Cases[] = {
    { "firmware status", 1, { FaultOn (M, PtEmulatedBiosCommands, SubopGetBSR, sim::FaultKind::FirmwareStatus,
                                       FIS_STS_INTERNAL_DEVICE_ERR) } },
    { "busy", 1, { FaultOn (M, PtEmulatedBiosCommands, SubopGetBSR, sim::FaultKind::Busy) } },
    { "no response", 1, { FaultOn (M, PtEmulatedBiosCommands, SubopGetBSR, sim::FaultKind::NoResponse) } },
    { "register 0", 4, {} },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    SetFaults (C.Faults);
    StatusPtr Status = NewStatus ();
    UINT64    Bsr    = 0xDEAD;
    sim::ClearTraffic ();
    EXPECT_EQ (RetrieveDimmRegisters (This, SimPlatform ().Modules[C.Module].PhysicalId, &Bsr, nullptr,
                                      Status.get ()), EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_GET_DIMM_REGISTERS_FAILED);
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
    // back () on an empty vector is undefined, so this has to be a fatal check. It also shows that
    // the failure came from a request that was really sent and not from an early refusal.
    ASSERT_FALSE (ModuleCommands ().empty ());
    EXPECT_EQ (ModuleCommands ().back ().SubOpcode, SubopGetBSR);
  }
}

TEST_F (PassThruOpsTest, RegistersOfRejectedModulesAreNotRead) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // An unknown id: general status 11.
  StatusPtr Status = NewStatus ();
  UINT64    Bsr    = 0;
  // Cleared once for both calls, so the check at the end covers the unknown id and the
  // unmanageable module together.
  sim::ClearTraffic ();
  EXPECT_EQ (RetrieveDimmRegisters (This, 0x7777, &Bsr, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_DIMM_NOT_FOUND);

  // An unmanageable module: status 19 on it, which the operation keeps.
  Status = NewStatus ();
  EXPECT_EQ (RetrieveDimmRegisters (This, SimPlatform ().Modules[2].PhysicalId, &Bsr, nullptr, Status.get ()),
             EFI_INVALID_PARAMETER);
  // The pointer leads into the status object, which must therefore outlive the checks below.
  const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), DeviceHandleOf (SimPlatform ().Modules[2]));
  ASSERT_NE (pObject, nullptr);
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_DIMM_EXCLUDED));
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (PassThruOpsTest, RegistersWithNullArgumentsResetTheStatusTo5) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const sim::PmemModule &M = SimPlatform ().Modules[0];
  UINT64                Bsr = 0;

  struct Case {
    const char              *Name;
    NVMDIMM_CONFIG_PROTOCOL *pThis;
    UINT64                  *pBsr;
  } Cases[] = { { "no instance", nullptr, &Bsr }, { "no register", This, nullptr } };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    // An earlier object status is dropped with the reset.
    SetObjStatus (Status.get (), 1, nullptr, 0, NVM_ERR_DIMM_EXCLUDED, OBJECT_TYPE_DIMM);
    sim::ClearTraffic ();
    EXPECT_EQ (RetrieveDimmRegisters (C.pThis, M.PhysicalId, C.pBsr, nullptr, Status.get ()),
               EFI_INVALID_PARAMETER);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
    EXPECT_TRUE (sim::Traffic ().empty ());
  }
  // Without a command status there is nothing to write.
  EXPECT_EQ (RetrieveDimmRegisters (This, M.PhysicalId, &Bsr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- GetARSStatus ----------------------------------------------------------------

enum class Scrub { Completed, InProgress, Aborted, NotStarted, Unknown, NoAnswer, Busy, Silent };

// Sets the module's scrub addresses so that its answer reads as the state.
void SetScrub (sim::PmemModule &M, Scrub State) {
  // The state follows from where the current address lies in the range 0 to 0x1000. At 0x1000 the
  // scrub has completed; 0x800 is halfway, which means in progress while running and aborted when
  // not; 0 means it has not started.
  M.ArsStart = 0;
  M.ArsEnd   = 0x1000;
  switch (State) {
    case Scrub::InProgress: M.ArsRunning = 1; M.ArsCurrent = 0x800; break;
    case Scrub::Aborted:    M.ArsRunning = 0; M.ArsCurrent = 0x800; break;
    case Scrub::NotStarted: M.ArsRunning = 0; M.ArsCurrent = 0; break;
    case Scrub::Unknown:    M.ArsRunning = 0; M.ArsCurrent = 0x2000; break;  // past the end
    // NoAnswer, Busy and Silent also end up here as completed. Their effect comes from faults
    // added after the start, so an unknown result for them cannot stem from the addresses.
    default:                M.ArsRunning = 0; M.ArsCurrent = 0x1000; break;
  }
}

// One row of the fold: the modules that differ, the combined state, the return code and how far
// the walk gets. The return code is kept apart from the state because the two follow different
// rules.
struct ArsCase {
  const char                          *Name;
  std::vector<std::pair<size_t, Scrub>> States;  // the other modules have completed
  UINT8                               Expected;
  EFI_STATUS                          Status;
  size_t                              ModulesRead;  // the first ones in list order
};

// The test framework finds this by its argument type and prints the row's name instead of the
// bytes of the structure.
void PrintTo (const ArsCase &C, std::ostream *pOut) { *pOut << C.Name; }

class ArsStatusTest : public DriverFixture, public ::testing::WithParamInterface<ArsCase> {};

TEST_P (ArsStatusTest, StatesFoldInModuleOrder) {
  const ArsCase &C = GetParam ();
  sim::Platform P  = sim::DefaultPlatform ();
  // The modules are first set to completed and then overridden, so a row needs to list just its
  // exceptions.
  for (sim::PmemModule &M : P.Modules) {
    SetScrub (M, Scrub::Completed);
  }
  for (const auto &[Module, State] : C.States) {
    SetScrub (P.Modules.at (Module), State);
  }
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // Faults are put in place after the start, so that start-up runs undisturbed and only the scrub
  // reads meet them.
  std::vector<sim::Fault> Faults;
  for (const auto &[Module, State] : C.States) {
    const sim::PmemModule &M = SimPlatform ().Modules[Module];
    if (State == Scrub::NoAnswer) {
      Faults.push_back (FaultOn (M, PtGetFeatures, SubopAddressRangeScrub, sim::FaultKind::FirmwareStatus,
                                 FIS_STS_UNSUPPORTED_CMD));
    } else if (State == Scrub::Busy) {
      Faults.push_back (FaultOn (M, PtGetFeatures, SubopAddressRangeScrub, sim::FaultKind::Busy));
    } else if (State == Scrub::Silent) {
      Faults.push_back (FaultOn (M, PtGetFeatures, SubopAddressRangeScrub, sim::FaultKind::NoResponse));
    }
  }
  SetFaults (Faults);

  sim::ClearTraffic ();
  // The odd start value makes a result that was never written stand out.
  UINT8 Ars = 0xEE;
  EXPECT_EQ (GetARSStatus (This, &Ars), C.Status);
  EXPECT_EQ (Ars, C.Expected);

  // One scrub read per module, in list order, up to where the walk stopped.
  std::vector<Sent> Expected;
  // The expected traffic is a prefix of the module list. With module 3 in progress, indexes 0 to 3
  // are read, giving four commands, and a read of module 4 would fail the comparison.
  for (size_t Index = 0; Index < C.ModulesRead; ++Index) {
    Expected.push_back ({ sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules[Index]), PtGetFeatures,
                          SubopAddressRangeScrub, false });
  }
  EXPECT_EQ (ModuleCommands (), Expected);
}

// Taken together the rows fix the ranking: in progress, unknown, aborted, completed, not started.
// In progress also ends the walk. The return code is that of the last read: an unread module 2
// still gives success because later reads work, while the same failure on module 11, the last of
// twelve, is returned.
INSTANTIATE_TEST_SUITE_P (
  Cases, ArsStatusTest,
  ::testing::Values (
    ArsCase{ "all completed", {}, ARS_STATUS_COMPLETED, EFI_SUCCESS, 12 },
    ArsCase{ "in progress ends the walk before a later abort", { { 3, Scrub::InProgress }, { 5, Scrub::Aborted } },
             ARS_STATUS_IN_PROGRESS, EFI_SUCCESS, 4 },
    ArsCase{ "in progress after an abort", { { 1, Scrub::Aborted }, { 4, Scrub::InProgress } },
             ARS_STATUS_IN_PROGRESS, EFI_SUCCESS, 5 },
    ArsCase{ "aborted outranks completed", { { 7, Scrub::Aborted } }, ARS_STATUS_ABORTED, EFI_SUCCESS, 12 },
    ArsCase{ "completed outranks not started", { { 0, Scrub::NotStarted } }, ARS_STATUS_COMPLETED, EFI_SUCCESS, 12 },
    ArsCase{ "unknown outranks aborted", { { 2, Scrub::Aborted }, { 9, Scrub::Unknown } }, ARS_STATUS_UNKNOWN,
             EFI_SUCCESS, 12 },
    ArsCase{ "an unread module is unknown; a later read succeeds", { { 2, Scrub::NoAnswer } }, ARS_STATUS_UNKNOWN,
             EFI_SUCCESS, 12 },
    ArsCase{ "the last read's failure is returned", { { 11, Scrub::NoAnswer } }, ARS_STATUS_UNKNOWN, EFI_UNSUPPORTED,
             12 },
    ArsCase{ "busy last module", { { 11, Scrub::Busy } }, ARS_STATUS_UNKNOWN, EFI_NO_RESPONSE, 12 },
    ArsCase{ "silent last module", { { 11, Scrub::Silent } }, ARS_STATUS_UNKNOWN, EFI_DEVICE_ERROR, 12 },
    ArsCase{ "in progress after an unread module", { { 0, Scrub::Busy }, { 1, Scrub::InProgress } },
             ARS_STATUS_IN_PROGRESS, EFI_SUCCESS, 2 }),
  [] (const ::testing::TestParamInfo<ArsCase> &Info) {
    // Test names may hold only letters, digits and underscores, so "all completed" becomes
    // "all_completed". The cast is needed because isalnum is undefined for negative values, which
    // a plain char can have.
    std::string Name;
    for (const char *p = Info.param.Name; *p != '\0'; ++p) {
      Name += std::isalnum (static_cast<unsigned char> (*p)) ? *p : '_';
    }
    return Name;
  });

class GetARSStatusTest : public DriverFixture {};

TEST_F (GetARSStatusTest, ModulesWithoutPersistentCapacityOrUnmanageableAreNotRead) {
  sim::Platform P = sim::DefaultPlatform ();
  // Every module starts out aborted, and the two to be skipped are then set to in progress. Had
  // either been read, the walk would have ended there with that state, so an aborted result proves
  // that both were passed over.
  for (sim::PmemModule &M : P.Modules) {
    SetScrub (M, Scrub::Aborted);
  }
  // Module 0 scrubs but is not manageable; module 1 scrubs but has no
  // persistent partition.
  SetScrub (P.Modules[0], Scrub::InProgress);
  P.Modules[0].SubsystemVendorId = 0x1234;
  SetScrub (P.Modules[1], Scrub::InProgress);
  // The whole raw capacity becomes volatile to keep the sizes consistent with an absent persistent
  // partition. The check after the start confirms that the driver sees it that way too.
  P.Modules[1].VolatileBytes   = P.Modules[1].RawCapacity;
  P.Modules[1].PersistentBytes = 0;
  // Module 2 answers over SMBus only.
  P.Modules[2].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (FindDimm (SimPlatform ().Modules[1].PhysicalId)->PmCapacity, 0u);

  sim::ClearTraffic ();
  UINT8 Ars = 0;
  EXPECT_EQ (GetARSStatus (This, &Ars), EFI_SUCCESS);
  EXPECT_EQ (Ars, ARS_STATUS_ABORTED);
  std::vector<Sent> Expected;
  // Modules 0 and 1 are skipped, so the reads begin at index 2, which is also the one expected
  // over SMBus.
  for (size_t Index = 2; Index < SimPlatform ().Modules.size (); ++Index) {
    Expected.push_back ({ sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules[Index]), PtGetFeatures,
                          SubopAddressRangeScrub, Index == 2 });
  }
  EXPECT_EQ (ModuleCommands (), Expected);
}

TEST_F (GetARSStatusTest, NoModuleWithPersistentCapacityIsNotStarted) {
  // The scrub is described as running, so reading any module would yield in progress; not started
  // with no traffic shows that capacity is checked before a command is sent.
  UseDescription ("provisioning = memorymode\npmem.ars = running\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  UINT8 Ars = 0;
  EXPECT_EQ (GetARSStatus (This, &Ars), EFI_SUCCESS);
  EXPECT_EQ (Ars, ARS_STATUS_NOT_STARTED);
  EXPECT_TRUE (sim::Traffic ().empty ());

  EXPECT_EQ (GetARSStatus (This, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetARSStatus (nullptr, &Ars), EFI_INVALID_PARAMETER);
}

// --- InvalidParameterStub ----------------------------------------------------------

TEST (InvalidParameterStubTest, RefusesWhateverItIsGiven) {
  // The slot's type takes a variable argument list, so calls with none, three or five arguments
  // compile through the same pointer. Value staying 0 shows that an output pointer among the
  // arguments is not written through.
  const NVMDIMM_INVALID_PARAMETER_STUB Slot = InvalidParameterStub;
  UINT64                               Value = 0;
  EXPECT_EQ (Slot (), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Slot (This, &Value, 7), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Slot (nullptr, nullptr, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Value, 0u);
}

}  // namespace
