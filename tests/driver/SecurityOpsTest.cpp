// Security state of modules, the refused security operations, and the
// optional configuration data policy, against the simulated platform.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <core/SecurityState.h>
#include <driver/SecurityOps.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using drivertest::DriverFixture;

NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

// The first three are opcodes, the last two sub-opcodes of the features commands. kGetFeatures and
// kScrub have the same value, so only the position within a Command pair tells them apart.
constexpr UINT8 kGetSecurityInfo = 0x02;
constexpr UINT8 kGetFeatures     = 0x04;
constexpr UINT8 kSetFeatures     = 0x05;
constexpr UINT8 kScrub           = 0x04;
constexpr UINT8 kPolicy          = 0x06;

using Command = std::pair<uint8_t, uint8_t>;

using drivertest::NewStatus;
using drivertest::StatusPtr;
using drivertest::Codes;


// The helpers take a module's index in the simulated platform and turn it into the identifier each
// side needs: the PhysicalId for driver calls, the short handle for faults and traffic, and the
// object id for entries in a command status.
class SecurityOpsTest : public DriverFixture {
protected:
  // Returns a reference into the live platform, so tests can edit a module in place. They announce
  // such edits with PlatformChanged before the next driver call.
  static sim::PmemModule &Module (size_t Index) { return SimPlatform ().Modules.at (Index); }
  static UINT16 IdOf (size_t Index) { return Module (Index).PhysicalId; }
  static uint16_t HandleOf (size_t Index) { return sim::ShortHandle (SimPlatform ().Topo, Module (Index)); }
  static UINT32 ObjectOf (size_t Index) { return DeviceHandleOf (Module (Index)); }

  // Adds to the faults already set, so loops over fault kinds call ClearFaults first.
  static void AddFault (size_t Index, int Opcode, int SubOpcode, sim::FaultKind Kind, uint16_t Status) {
    sim::Fault F;
    F.DeviceHandle = HandleOf (Index);
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  static void ClearFaults () {
    SimPlatform ().Faults.clear ();
    sim::PlatformChanged ();
  }

  // The commands one module received since the traffic was cleared, in order.
  static std::vector<Command> CommandsTo (size_t Index) {
    std::vector<Command> Out;
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (Index))) {
      Out.emplace_back (E.Opcode, E.SubOpcode);
    }
    return Out;
  }

  // The policy write a module received (empty when none).
  static std::vector<uint8_t> PolicyWrittenTo (size_t Index) {
    // Returns the first policy write only. A second one would go unnoticed here, but comparing
    // CommandsTo with the full command list catches it.
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (Index))) {
      if (E.Opcode == kSetFeatures && E.SubOpcode == kPolicy) {
        return E.Input;
      }
    }
    return {};
  }

  // An empty list is passed as a null pointer with a count of 0, which selects all manageable,
  // functional modules. A null pointer with a nonzero count is refused.
  static EFI_STATUS SetPolicy (std::vector<UINT16> Ids, INT32 *pConstant, COMMAND_STATUS *pStatus) {
    return SetOptionalConfigurationDataPolicy (This, Ids.empty () ? nullptr : Ids.data (),
                                               static_cast<UINT32> (Ids.size ()), 0, pConstant, pStatus);
  }
};

// A change is a read, a scrub check and a write, in that order: the write sends back the bytes
// that were read with only the time constant replaced, and a running scrub must be noticed before
// anything is written.
const std::vector<Command> kPolicyWrite = { { kGetFeatures, kPolicy }, { kGetFeatures, kScrub },
                                            { kSetFeatures, kPolicy } };
// The sequence when no time constant is given, and also when the policy read itself fails.
const std::vector<Command> kPolicyReadOnly = { { kGetFeatures, kPolicy } };

// --- SetOptionalConfigurationDataPolicy -------------------------------------------

TEST_F (SecurityOpsTest, TimeConstantGoesToByteFourAndTheRestIsWrittenBackAsRead) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::array<uint8_t, 128> Policy;
  for (size_t Index = 0; Index < Policy.size (); ++Index) {
    // XOR with a constant gives each of the 128 bytes a different value, so a byte that is moved,
    // cleared or overwritten shows up in the comparison.
    Policy[Index] = static_cast<uint8_t> (Index ^ 0xA5);
  }
  Module (0).OptionalConfigPolicy = Policy;
  Module (2).OptionalConfigPolicy = Policy;
  sim::PlatformChanged ();
  sim::ClearTraffic ();

  StatusPtr Status   = NewStatus ();
  INT32     Constant = 1000;
  ASSERT_EQ (SetPolicy ({ IdOf (0), IdOf (2) }, &Constant, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  EXPECT_EQ (Status->ObjectStatusCount, 2u);

  std::vector<uint8_t> Expected (Policy.begin (), Policy.end ());
  // 1000 is 0x3E8, stored as four bytes with the lowest first: E8 03 00 00 at offsets 4 to 7. Byte
  // 4 held 0xA1 before.
  Expected[4] = 0xE8;
  Expected[5] = 0x03;
  Expected[6] = 0x00;
  Expected[7] = 0x00;
  for (size_t Index : { 0u, 2u }) {
    SCOPED_TRACE (Index);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (Index)), std::vector<int> { NVM_SUCCESS });
    EXPECT_EQ (CommandsTo (Index), kPolicyWrite);
    // Checks the bytes that were sent; the next check looks at what the module kept.
    EXPECT_EQ (PolicyWrittenTo (Index), Expected);
    EXPECT_EQ (std::vector<uint8_t> (Module (Index).OptionalConfigPolicy.begin (),
                                     Module (Index).OptionalConfigPolicy.end ()), Expected);
  }
  // Two modules with three commands each make six, so no other module was addressed.
  EXPECT_EQ (sim::Traffic ().size (), 2 * kPolicyWrite.size ());
}

TEST_F (SecurityOpsTest, WithoutATimeConstantEveryModuleIsReadAndMarkedUnsupported) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[3].DdrtDown = true;   // non-functional: not a target
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  StatusPtr Status = NewStatus ();
  // The call returns success although nothing was changed. Only the command status tells the
  // caller that the request was unsupported.
  EXPECT_EQ (SetPolicy ({}, nullptr, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_UNSUPPORTED);
  // Twelve modules less the non-functional one. That module gets no entry at all, not even an
  // error code.
  EXPECT_EQ (Status->ObjectStatusCount, 11u);
  for (size_t Index = 0; Index < 12; ++Index) {
    SCOPED_TRACE (Index);
    if (Index == 3) {
      EXPECT_TRUE (CommandsTo (Index).empty ());
      EXPECT_EQ (GetObjectStatus (Status.get (), ObjectOf (Index)), nullptr);
      continue;
    }
    // Without a constant the loop goes no further than the read: there is no scrub query and no
    // write.
    EXPECT_EQ (CommandsTo (Index), kPolicyReadOnly);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (Index)), std::vector<int> { NVM_ERR_UNSUPPORTED });
  }
}

// The returned status and the general status follow the last module handled, so an earlier failure
// is visible only in that module's object status. Each fault is therefore tried once in the middle
// of the list and once at its end.
TEST_F (SecurityOpsTest, AFailedWriteMarksItsModuleAndTheLoopGoesOn) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
    EFI_STATUS     Returned;
    // Security and busy failures have codes of their own; the remaining two kinds share the
    // general policy failure code.
    NVM_STATUS     Code;
  } Cases[] = {
    { "security violation", sim::FaultKind::FirmwareStatus, 0x07, EFI_SECURITY_VIOLATION,
      NVM_ERR_INVALID_SECURITY_STATE },
    { "busy", sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, NVM_ERR_BUSY_DEVICE },
    { "no response", sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR, NVM_ERR_SET_OPTIONAL_CONFIG_POLICY_FAILED },
    { "internal error", sim::FaultKind::FirmwareStatus, 0x02, EFI_DEVICE_ERROR,
      NVM_ERR_SET_OPTIONAL_CONFIG_POLICY_FAILED },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  INT32 Constant = 2000;
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // The failing module in the middle: the last one decides the result.
    ClearFaults ();
    // Only the write is made to fail. The read and the scrub query still succeed, which is why
    // module 1 shows the full command sequence below.
    AddFault (1, kSetFeatures, kPolicy, C.Kind, C.Status);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    // Success is returned even though module 1 failed, because module 2 was written after it.
    EXPECT_EQ (SetPolicy ({ IdOf (0), IdOf (1), IdOf (2) }, &Constant, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_SUCCESS });
    EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { C.Code });
    EXPECT_EQ (Codes (Status.get (), ObjectOf (2)), std::vector<int> { NVM_SUCCESS });
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_EQ (CommandsTo (1), kPolicyWrite);
    EXPECT_EQ (CommandsTo (2), kPolicyWrite);

    // The failing module last.
    sim::ClearTraffic ();
    Status = NewStatus ();
    // The fault is still in place, but module 1 now comes last and its failure becomes the result
    // of the call. The fresh status keeps the codes of the first call out of the comparison.
    EXPECT_EQ (SetPolicy ({ IdOf (0), IdOf (1) }, &Constant, Status.get ()), C.Returned);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { C.Code });
    EXPECT_EQ (Status->GeneralStatus, C.Code);
  }
}

TEST_F (SecurityOpsTest, AFailedPolicyReadEndsTheCallWithoutAStatus) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
  } Cases[] = {
    { "busy", sim::FaultKind::Busy, 0 },
    { "no response", sim::FaultKind::NoResponse, 0 },
    { "firmware status", sim::FaultKind::FirmwareStatus, 0x07 },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  INT32 Constant = 500;
  // The policy is read with or without a constant, so both ways must fail alike. The cast gives
  // both list elements the same type; a bare nullptr would not compile here.
  for (INT32 *pConstant : { static_cast<INT32 *> (nullptr), &Constant }) {
    for (const Case &C : Cases) {
      SCOPED_TRACE (std::string (C.Name) + (pConstant == nullptr ? " without" : " with") + " a constant");
      ClearFaults ();
      AddFault (1, kGetFeatures, kPolicy, C.Kind, C.Status);
      sim::ClearTraffic ();
      StatusPtr Status = NewStatus ();
      // Every kind of read failure becomes EFI_DEVICE_ERROR, even firmware status 0x07, which a
      // failed write reports as a security violation.
      EXPECT_EQ (SetPolicy ({ IdOf (0), IdOf (1), IdOf (2) }, pConstant, Status.get ()), EFI_DEVICE_ERROR);
      // The one entry belongs to module 0. The module that failed has none, so the command status
      // does not tell the caller where the call stopped.
      EXPECT_EQ (Status->ObjectStatusCount, 1u);
      EXPECT_EQ (GetObjectStatus (Status.get (), ObjectOf (1)), nullptr);
      EXPECT_EQ (CommandsTo (1), kPolicyReadOnly);
      EXPECT_TRUE (CommandsTo (2).empty ());
    }
  }
}

TEST_F (SecurityOpsTest, ARunningScrubStopsTheLoopAndAFailedScrubQueryDoesNot) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The current address lies between start and end, which describes a scrub partway through its
  // range.
  sim::PmemModule &Scrubbing = Module (1);
  Scrubbing.ArsRunning       = 1;
  Scrubbing.ArsStart         = 0x1000;
  Scrubbing.ArsCurrent       = 0x2000;
  Scrubbing.ArsEnd           = 0x100000;
  sim::PlatformChanged ();
  sim::ClearTraffic ();

  INT32     Constant = 3000;
  StatusPtr Status   = NewStatus ();
  // A running scrub ends the loop, whereas a failed write does not. Module 0 was already handled
  // and keeps its new policy; nothing is rolled back.
  EXPECT_EQ (SetPolicy ({ IdOf (0), IdOf (1), IdOf (2) }, &Constant, Status.get ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_ARS_IN_PROGRESS);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_SUCCESS });
  EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { NVM_ERR_ARS_IN_PROGRESS });
  EXPECT_EQ (GetObjectStatus (Status.get (), ObjectOf (2)), nullptr);
  EXPECT_EQ (CommandsTo (0), kPolicyWrite);
  // The scrub is noticed after the policy read and before the write. The outer parentheses keep
  // the macro from splitting the braced list at its commas.
  EXPECT_EQ (CommandsTo (1), (std::vector<Command> { { kGetFeatures, kPolicy }, { kGetFeatures, kScrub } }));
  EXPECT_TRUE (CommandsTo (2).empty ());

  // A scrub state that cannot be read counts as no scrub.
  AddFault (1, kGetFeatures, kScrub, sim::FaultKind::FirmwareStatus, 0x02);
  sim::ClearTraffic ();
  Status = NewStatus ();
  // Module 1 still has its scrub marked as running; only the query fails. The write goes ahead,
  // and the status shows no trace of the failed query.
  EXPECT_EQ (SetPolicy ({ IdOf (1) }, &Constant, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { NVM_SUCCESS });
  EXPECT_EQ (CommandsTo (1), kPolicyWrite);
}

TEST_F (SecurityOpsTest, ChecksBeforeAnyModuleIsTouched) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[4].SubsystemVendorId = 0x1234;   // not manageable
  P.Modules[5].DdrtDown          = true;     // not functional
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  INT32 Constant = 1000;

  struct Case {
    const char          *Name;
    std::vector<UINT16> Ids;
    // An unknown id belongs to no module, so that case has no object status to look up.
    UINT32              ObjectModule;   // module with an object status, or 99
    NVM_STATUS          Object;
    NVM_STATUS          General;
    EFI_STATUS          Expected;
  } Cases[] = {
    { "unknown id", { IdOf (0), 0x7777 }, 99, 0, NVM_ERR_DIMM_NOT_FOUND, EFI_INVALID_PARAMETER },
    { "not manageable", { IdOf (4) }, 4, NVM_ERR_DIMM_EXCLUDED, NVM_ERR_DIMM_EXCLUDED, EFI_INVALID_PARAMETER },
    { "not functional", { IdOf (0), IdOf (5) }, 5, NVM_ERR_DIMM_EXCLUDED, NVM_ERR_DIMM_EXCLUDED,
      EFI_INVALID_PARAMETER },
    { "duplicate", { IdOf (0), IdOf (0) }, 0, NVM_ERR_DUPLICATED_DIMM_ID, NVM_ERR_DUPLICATED_DIMM_ID,
      EFI_INVALID_PARAMETER },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    // One bad id refuses the whole list: module 0 is valid in the "unknown id" and "not
    // functional" cases and still receives nothing.
    EXPECT_EQ (SetPolicy (C.Ids, &Constant, Status.get ()), C.Expected);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    if (C.ObjectModule != 99) {
      EXPECT_EQ (Codes (Status.get (), ObjectOf (C.ObjectModule)), std::vector<int> { C.Object });
    }
  }

  // NULL arguments: general status 5 where there is a status to write.
  UINT16    Id     = IdOf (0);
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (SetOptionalConfigurationDataPolicy (nullptr, &Id, 1, 0, &Constant, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  Status = NewStatus ();
  // The count of 1 matters here. The same null list with a count of 0 would select all eligible
  // modules.
  EXPECT_EQ (SetOptionalConfigurationDataPolicy (This, nullptr, 1, 0, &Constant, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  // Without a command status the returned value is the only report of the refusal.
  EXPECT_EQ (SetOptionalConfigurationDataPolicy (This, &Id, 1, 0, &Constant, nullptr), EFI_INVALID_PARAMETER);
  // Traffic was last cleared before the first case, so this covers every call in the test.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// The comparison of SKUs spans the platform and not just the requested modules: only module 0 is
// asked for, yet the mismatch of module 3 refuses the call, and the object status is placed on
// module 3.
TEST_F (SecurityOpsTest, MixedSkusRefuseThePolicyChange) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[3].Sku = 0x0002000C;   // no memory mode, unlike the others
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  INT32     Constant = 1000;
  StatusPtr Status   = NewStatus ();
  EXPECT_EQ (SetPolicy ({ IdOf (0) }, &Constant, Status.get ()), EFI_UNSUPPORTED);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (3)), std::vector<int> { NVM_ERR_SKU_INCOMPATIBLE });
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- GetSecurityState -----------------------------------------------------------

TEST_F (SecurityOpsTest, TheCommonStateWordGivesItsCode) {
  struct Case {
    // The nonzero words all contain 0x002, and the bits added to it decide the code. They rank:
    // 0x00E includes everything in 0x006 but gives frozen, not locked.
    UINT32 Word;
    UINT8  Code;
  } Cases[] = {
    { 0x000, SECURITY_STATE_DISABLED },
    { 0x002, SECURITY_STATE_UNLOCKED },
    { 0x006, SECURITY_STATE_LOCKED },
    { 0x00E, SECURITY_STATE_FROZEN },
    { 0x012, SECURITY_STATE_COUNT_EXPIRED },
    { 0x202, SECURITY_STATE_MASTER_COUNT_EXPIRED },
    { 0x022, SECURITY_STATE_NOT_SUPPORTED },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::vector<UINT16> Ids = { IdOf (0), IdOf (6) };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Word);
    Module (0).SecurityState = C.Word;
    Module (6).SecurityState = C.Word;
    sim::PlatformChanged ();
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    // 0xFF differs from the expected codes, so the test notices if the call does not write its
    // result.
    UINT8     Code   = 0xFF;
    ASSERT_EQ (GetSecurityState (This, Ids.data (), 2, &Code, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Code, C.Code);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_EQ (CommandsTo (0), (std::vector<Command> { { kGetSecurityInfo, 0x00 } }));
    EXPECT_EQ (CommandsTo (6), (std::vector<Command> { { kGetSecurityInfo, 0x00 } }));
    // One query per module and nothing else: modules outside the list are not asked.
    EXPECT_EQ (sim::Traffic ().size (), 2u);
  }

  // Words that differ give 9, even when their codes agree.
  Module (6).SecurityState = 0x102;
  // The two words differ only in 0x100. The words themselves are compared, before any translation
  // into a code, so this is enough to report a mixed state.
  Module (0).SecurityState = 0x002;
  sim::PlatformChanged ();
  StatusPtr Status = NewStatus ();
  UINT8     Code   = 0;
  ASSERT_EQ (GetSecurityState (This, Ids.data (), 2, &Code, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Code, SECURITY_STATE_MIXED);
}

TEST_F (SecurityOpsTest, AStateThatCannotBeReadMarksTheModuleAndIsReturned) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
    EFI_STATUS     Expected;
    // A busy module gets the general "unable to get" code here, while a busy policy write reports
    // NVM_ERR_BUSY_DEVICE. The returned statuses are the same in both operations.
    NVM_STATUS     Code;
  } Cases[] = {
    { "security violation", sim::FaultKind::FirmwareStatus, 0x07, EFI_SECURITY_VIOLATION,
      NVM_ERR_INVALID_SECURITY_STATE },
    { "busy", sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, NVM_ERR_UNABLE_TO_GET_SECURITY_STATE },
    { "no response", sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR, NVM_ERR_UNABLE_TO_GET_SECURITY_STATE },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::vector<UINT16> Ids = { IdOf (0), IdOf (1), IdOf (2) };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    ClearFaults ();
    AddFault (1, kGetSecurityInfo, 0x00, C.Kind, C.Status);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    UINT8     Code   = 0xEE;
    EXPECT_EQ (GetSecurityState (This, Ids.data (), 3, &Code, Status.get ()), C.Expected);
    // On failure the output keeps what the caller put there, so it must not be read before the
    // returned status has been checked.
    EXPECT_EQ (Code, 0xEE);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { C.Code });
    // The first unreadable module ends the loop, and module 2 is never asked.
    EXPECT_TRUE (CommandsTo (2).empty ());
  }
}

TEST_F (SecurityOpsTest, SecurityStateTargetsAndNullArguments) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  UINT16    Ids[] = { IdOf (0), IdOf (2) };
  UINT8     Code  = 0;
  StatusPtr Status = NewStatus ();
  // Module 0 alone would be fine, but the non-functional module 2 refuses the whole call before
  // either is queried.
  EXPECT_EQ (GetSecurityState (This, Ids, 2, &Code, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (2)), std::vector<int> { NVM_ERR_DIMM_EXCLUDED });

  // NULL arguments leave the status untouched.
  Status = NewStatus ();
  EXPECT_EQ (GetSecurityState (nullptr, Ids, 1, &Code, Status.get ()), EFI_INVALID_PARAMETER);
  // A null list is refused here even with a count of 0, whereas the policy call takes that as a
  // request for all modules.
  EXPECT_EQ (GetSecurityState (This, nullptr, 0, &Code, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSecurityState (This, Ids, 1, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSecurityState (This, Ids, 1, &Code, nullptr), EFI_INVALID_PARAMETER);
  // This is the value a new command status starts with. The policy call differs: it records an
  // invalid parameter whenever it has a status to write to.
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
  EXPECT_EQ (Status->ObjectStatusCount, 0u);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- SetSecurityState -----------------------------------------------------------

TEST_F (SecurityOpsTest, EverySecurityOperationIsRefusedAsUnsupported) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  // Arrays give the call writable copies, so a change made to them would be caught by the string
  // comparison after the loop.
  CHAR8 Passphrase[]    = "Current-Passphrase-1";
  CHAR8 NewPassphrase[] = "New-Passphrase-2";
  UINT16 Ids[]          = { IdOf (0), IdOf (1) };
  // Walks the operation codes as consecutive numbers with both ends included, so an operation
  // numbered outside this range would not be covered.
  for (UINT16 Operation = SECURITY_OPERATION_SET_PASSPHRASE; Operation <= SECURITY_OPERATION_MASTER_ERASE_DEVICE;
       ++Operation)
  {
    SCOPED_TRACE (Operation);
    StatusPtr Status = NewStatus ();
    // An earlier outcome is reset away.
    SetObjStatus (Status.get (), ObjectOf (0), nullptr, 0, NVM_ERR_INVALID_PASSPHRASE, OBJECT_TYPE_DIMM);
    EXPECT_EQ (SetSecurityState (This, Ids, 2, Operation, Passphrase, NewPassphrase, Status.get ()), EFI_UNSUPPORTED);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_UNSUPPORTED);
    // The entry set just above is gone, so the call clears earlier object statuses and adds none
    // of its own.
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
  }
  // The caller's passphrases are left as they are.
  EXPECT_STREQ (reinterpret_cast<const char *> (Passphrase), "Current-Passphrase-1");

  // No passphrases, no module list, no command status: refused all the same.
  StatusPtr Status = NewStatus ();
  // The answer is "unsupported" and not "invalid parameter" even with a null protocol and no
  // modules: the refusal does not depend on the arguments.
  EXPECT_EQ (SetSecurityState (nullptr, nullptr, 0, SECURITY_OPERATION_FREEZE_DEVICE, nullptr, nullptr, Status.get ()),
             EFI_UNSUPPORTED);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_UNSUPPORTED);
  // Without a command status the call still returns the refusal.
  EXPECT_EQ (SetSecurityState (This, Ids, 2, SECURITY_OPERATION_UNLOCK_DEVICE, Passphrase, nullptr, nullptr),
             EFI_UNSUPPORTED);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

}  // namespace
