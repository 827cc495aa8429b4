// The command access policy and the command effect log of one module,
// against the simulated platform: which commands are asked about, what each
// entry holds when a query fails, and what is sent over each transport.

#include "DriverFixture.h"

#include <driver/CommandPolicyOps.h>

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

// The tests here call GetCommandAccessPolicy and GetCommandEffectLog and judge them by returned
// status, output values and the traffic the simulation recorded. They edit a copy of the default
// platform, install it with ReplacePlatform and then run Start. Traffic is cleared just before the
// calls under test, so that what is recorded belongs to them. In most tables the case index is
// also the module index, which gives each case a module of its own. Faults are added after Start
// and followed by PlatformChanged, so binding start cannot use them up.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using Command = std::pair<UINT8, UINT8>;

// The commands whose policy is asked, by interface version.
const std::vector<Command> kBeforeFis21 = {
  { 0x03, 0x01 }, { 0x03, 0xF0 }, { 0x03, 0xF1 }, { 0x03, 0xF6 }, { 0x05, 0x01 },
  { 0x05, 0x06 }, { 0x05, 0x04 }, { 0x07, 0x01 }, { 0x07, 0x09 }, { 0x09, 0x00 },
};
// Adds 03:F5 at index 3 and not at the end, so the later commands move up by one. The tests
// compare by position, which makes the order part of the expectation.
const std::vector<Command> kFis21 = {
  { 0x03, 0x01 }, { 0x03, 0xF0 }, { 0x03, 0xF1 }, { 0x03, 0xF5 }, { 0x03, 0xF6 }, { 0x05, 0x01 },
  { 0x05, 0x06 }, { 0x05, 0x04 }, { 0x07, 0x01 }, { 0x07, 0x09 }, { 0x09, 0x00 },
};
// Adds 09:03 as the twelfth command. The restriction lists further down rely on it sitting at
// index 11.
const std::vector<Command> kFis23 = {
  { 0x03, 0x01 }, { 0x03, 0xF0 }, { 0x03, 0xF1 }, { 0x03, 0xF5 }, { 0x03, 0xF6 }, { 0x05, 0x01 },
  { 0x05, 0x06 }, { 0x05, 0x04 }, { 0x07, 0x01 }, { 0x07, 0x09 }, { 0x09, 0x00 }, { 0x09, 0x03 },
};

// The module commands a device saw, without the large-payload service
// (0xFD:0x00 to 0x02) that carries large answers.
std::vector<sim::TrafficEntry> ModuleCommands (UINT16 Handle) {
  // The sending order is kept, because callers match the n-th command with the n-th entry. Other
  // subopcodes of 0xFD stay in the result.
  std::vector<sim::TrafficEntry> Result;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    if (E.DeviceHandle == Handle && !(E.Opcode == 0xFD && E.SubOpcode <= 0x02)) {
      Result.push_back (E);
    }
  }
  return Result;
}

// The log comes back in pool memory, so it has to go to ReleasePool and not to delete. Holding it
// in a unique_ptr also frees it when a failed ASSERT leaves the test early.
struct EntriesDeleter {
  void operator() (UINT64 *p) const { ReleasePool (p); }
};
using EntriesPtr = std::unique_ptr<UINT64, EntriesDeleter>;

class CommandPolicyOpsTest : public DriverFixture {
protected:
  // The handle matches faults and recorded traffic, while IdOf gives the ID that the driver calls
  // take. Mixing them up would make a fault or a traffic filter miss its module. Both throw on an
  // index past the module list.
  static UINT16 HandleOf (size_t Index) {
    return sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index));
  }
  static UINT16 IdOf (size_t Index) { return SimPlatform ().Modules.at (Index).PhysicalId; }

  // Remaining is the number of matching commands the fault still hits: 1 spoils only the first,
  // and -1 goes on without end.
  static sim::Fault FaultOn (size_t Index, int Opcode, int SubOpcode, sim::FaultKind Kind, UINT16 Status,
                             int32_t Remaining) {
    sim::Fault F;
    F.DeviceHandle = HandleOf (Index);
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = Status;
    F.Remaining    = Remaining;
    return F;
  }

  // The policy entries of a module, after asking for their count.
  static std::vector<COMMAND_ACCESS_POLICY_ENTRY> Policy (size_t Index) {
    // The second call needs exactly the count that the first one gave. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value; callers check the size of
    // the result themselves.
    UINT32 Count = 0;
    EXPECT_EQ (GetCommandAccessPolicy (This, IdOf (Index), &Count, nullptr), EFI_SUCCESS);
    std::vector<COMMAND_ACCESS_POLICY_ENTRY> Entries (Count);
    EXPECT_EQ (GetCommandAccessPolicy (This, IdOf (Index), &Count, Entries.data ()), EFI_SUCCESS);
    return Entries;
  }
};

// --- Command access policy ----------------------------------------------------

TEST_F (CommandPolicyOpsTest, PolicyCommandsFollowTheInterfaceVersion) {
  // The versions sit on both sides of each change: 2.0 and 2.1, then 2.2 and 2.3. The pairs 1.3
  // and 3.0 show that the major number decides first: 1.3 gets the oldest list despite its minor
  // 3, and 3.0 the newest despite its minor 0.
  struct Case {
    UINT8                       FisMajor;
    UINT8                       FisMinor;
    const std::vector<Command> *Commands;
  } Cases[] = {
    { 1, 3, &kBeforeFis21 }, { 2, 0, &kBeforeFis21 }, { 2, 1, &kFis21 },
    { 2, 2, &kFis21 },       { 2, 3, &kFis23 },       { 3, 0, &kFis23 },
  };
  sim::Platform P = sim::DefaultPlatform ();
  // One module per case lets a single binding start serve all six versions. The default platform
  // must have at least six modules, since operator[] does not check the index.
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    P.Modules[Index].FisMajor = Cases[Index].FisMajor;
    P.Modules[Index].FisMinor = Cases[Index].FisMinor;
  }
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case &C = Cases[Index];
    SCOPED_TRACE (testing::Message () << int (C.FisMajor) << "." << int (C.FisMinor));
    const UINT32 Expected = static_cast<UINT32> (C.Commands->size ());

    // The count alone asks the module nothing.
    sim::ClearTraffic ();
    UINT32 Count = 0;
    ASSERT_EQ (GetCommandAccessPolicy (This, IdOf (Index), &Count, nullptr), EFI_SUCCESS);
    EXPECT_EQ (Count, Expected);
    // Room for another count is refused before anything is sent.
    std::vector<COMMAND_ACCESS_POLICY_ENTRY> Entries (Expected + 1);
    // The count must fit exactly. For 2.0, with ten commands, both 9 and 11 are refused. The
    // buffer has one element more than expected, so even the larger count stays within it.
    for (const UINT32 Wrong : { Expected - 1, Expected + 1 }) {
      Count = Wrong;
      EXPECT_EQ (GetCommandAccessPolicy (This, IdOf (Index), &Count, Entries.data ()), EFI_INVALID_PARAMETER);
      EXPECT_EQ (Count, Wrong);
    }
    EXPECT_TRUE (sim::Traffic ().empty ());

    Count = Expected;
    ASSERT_EQ (GetCommandAccessPolicy (This, IdOf (Index), &Count, Entries.data ()), EFI_SUCCESS);
    const std::vector<sim::TrafficEntry> Sent = ModuleCommands (HandleOf (Index));
    ASSERT_EQ (Sent.size (), Expected);
    for (UINT32 Entry = 0; Entry < Expected; ++Entry) {
      SCOPED_TRACE (Entry);
      const Command Asked = (*C.Commands)[Entry];
      EXPECT_EQ (Entries[Entry].Opcode, Asked.first);
      EXPECT_EQ (Entries[Entry].SubOpcode, Asked.second);
      // Modules before interface 2 cannot tell; the simulated policy
      // restricts only 09:03 (to the platform firmware).
      const UINT8 Restriction = C.FisMajor < 2 ? COMMAND_ACCESS_POLICY_RESTRICTION_UNSUPPORTED :
                                Asked == Command (0x09, 0x03) ? 1 : COMMAND_ACCESS_POLICY_RESTRICTION_NONE;
      // A 1.3 module is still sent all ten queries, and its entries then read unsupported. For
      // 2.3, entries 0 to 10 carry no restriction and entry 11 carries 1.
      EXPECT_EQ (Entries[Entry].Restriction, Restriction);
      EXPECT_EQ (Sent[Entry].Opcode, 0x06);
      EXPECT_EQ (Sent[Entry].SubOpcode, 0xCA);
      EXPECT_EQ (Sent[Entry].InputSize, 128u);
      // Stops the test before the two bytes are indexed, in case the recorded input is shorter.
      ASSERT_GE (Sent[Entry].Input.size (), 2u);
      EXPECT_EQ (Sent[Entry].Input[0], Asked.first);
      EXPECT_EQ (Sent[Entry].Input[1], Asked.second);
    }
    // The entry past the count is not written.
    EXPECT_EQ (Entries[Expected].Opcode, 0);
  }
}

// A failed query costs only its own entry: the call as a whole still succeeds, and the entry gets
// 254 or 255 in place of a restriction.
TEST_F (CommandPolicyOpsTest, FailedPolicyQueriesAreMarkedAndTheWalkGoesOn) {
  struct Case {
    const char              *Name;
    bool                    DdrtDown;
    bool                    NoPolicyFor0903;
    std::vector<sim::Fault> Faults;     // handle filled in below
    std::vector<UINT8>      Restrictions;
  };
  // The handle stays open here because the case table is built before the platform is installed;
  // the loop after Start fills it in.
  auto Fault = [] (sim::FaultKind Kind, UINT16 Status, int32_t Remaining) {
    sim::Fault F;
    F.Opcode    = 0x06;
    F.SubOpcode = 0xCA;
    F.Kind      = Kind;
    F.Status    = Status;
    F.Remaining = Remaining;
    return F;
  };
  const std::vector<UINT8> Normal = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 };
  auto                     With   = [&Normal] (std::vector<std::pair<size_t, UINT8>> Changes) {
    // Works on a copy, so the cases do not affect each other. With ({ { 0, 254 } }) gives 254, ten
    // zeros and the usual 1 at the end.
    std::vector<UINT8> R = Normal;
    for (const auto &C : Changes) {
      R[C.first] = C.second;
    }
    return R;
  };
  // Firmware statuses 1 and 4 and a missing policy give 254; status 2, busy and no response give
  // 255. Two busy answers spoil entries 0 and 1, one each, because a busy query is not sent again.
  const Case Cases[] = {
    { "no policy kept for 09:03", false, true, {}, With ({ { 11, 254 } }) },
    { "first query: device error", false, false, { Fault (sim::FaultKind::FirmwareStatus, 2, 1) },
      With ({ { 0, 255 } }) },
    { "first query: invalid parameter", false, false, { Fault (sim::FaultKind::FirmwareStatus, 1, 1) },
      With ({ { 0, 254 } }) },
    { "first two queries busy", false, false, { Fault (sim::FaultKind::Busy, 0, 2) },
      With ({ { 0, 255 }, { 1, 255 } }) },
    { "no response at all", false, false, { Fault (sim::FaultKind::NoResponse, 0, -1) },
      std::vector<UINT8> (12, 255) },
    { "over SMBus", true, false, {}, Normal },
    { "over SMBus, one unsupported", true, false, { Fault (sim::FaultKind::FirmwareStatus, 4, 1) },
      With ({ { 0, 254 } }) },
  };
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    P.Modules[Index].DdrtDown = Cases[Index].DdrtDown;
    if (Cases[Index].NoPolicyFor0903) {
      // Removes the last policy entry, the one for 09:03, before the platform is installed.
      P.Modules[Index].AccessPolicy.pop_back ();
    }
  }
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    for (sim::Fault F : Cases[Index].Faults) {
      F.DeviceHandle = HandleOf (Index);
      SimPlatform ().Faults.push_back (F);
    }
  }
  sim::PlatformChanged ();

  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case &C = Cases[Index];
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    const std::vector<COMMAND_ACCESS_POLICY_ENTRY> Entries = Policy (Index);
    ASSERT_EQ (Entries.size (), kFis23.size ());
    for (size_t Entry = 0; Entry < Entries.size (); ++Entry) {
      EXPECT_EQ (Entries[Entry].Opcode, kFis23[Entry].first) << Entry;
      EXPECT_EQ (Entries[Entry].SubOpcode, kFis23[Entry].second) << Entry;
      EXPECT_EQ (Entries[Entry].Restriction, C.Restrictions[Entry]) << Entry;
    }
    // Every command was asked, each once.
    const std::vector<sim::TrafficEntry> Sent = ModuleCommands (HandleOf (Index));
    ASSERT_EQ (Sent.size (), kFis23.size ());
    for (const sim::TrafficEntry &E : Sent) {
      // Checked in both directions: a module that gives no response over DDRT must not be asked
      // again over SMBus.
      EXPECT_EQ (E.OverSmbus, C.DdrtDown);
    }
  }
}

TEST_F (CommandPolicyOpsTest, PolicyOfUnknownOrUnmanageableModulesIsRefused) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[1].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  UINT32 Count = 7;
  // Before binding start there is no module list.
  EXPECT_EQ (GetCommandAccessPolicy (This, P.Modules[0].PhysicalId, &Count, nullptr), EFI_INVALID_PARAMETER);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  COMMAND_ACCESS_POLICY_ENTRY Entries[12] = {};
  // Two ways to be refused: module 1 exists but its changed vendor ID makes it unmanageable, and
  // 0x7777 is an ID no module has.
  for (const UINT16 DimmID : { IdOf (1), static_cast<UINT16> (0x7777) }) {
    SCOPED_TRACE (DimmID);
    Count = 7;
    EXPECT_EQ (GetCommandAccessPolicy (This, DimmID, &Count, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Count, 7u);
    // Twelve is the right count for a default module and the buffer has that room, so the refusal
    // can only come from the module.
    Count = 12;
    EXPECT_EQ (GetCommandAccessPolicy (This, DimmID, &Count, Entries), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ (GetCommandAccessPolicy (nullptr, IdOf (0), &Count, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetCommandAccessPolicy (This, IdOf (0), nullptr, Entries), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- Command effect log -------------------------------------------------------

TEST_F (CommandPolicyOpsTest, EffectLogComesWholeOverEveryTransport) {
  struct Case {
    const char *Name;
    UINT32     Payload;
    size_t     Module;       // module 2 answers over SMBus only
    bool       Small;
  } Cases[] = {
    { "small payload", FisPayloadSmall, 0, true },
    { "large payload", FisPayloadAuto, 0, false },
    { "SMBus", FisPayloadAuto, 2, true },
  };
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // Holds the log of the first case. The later cases must give the same entries, whatever the
  // transport or module.
  std::vector<UINT64> First;
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    SetTransportAttributes (FisTransportAuto, C.Payload);
    sim::ClearTraffic ();
    UINT64 *pEntries = nullptr;
    UINT32 Count     = 0;
    ASSERT_EQ (GetCommandEffectLog (This, IdOf (C.Module), &pEntries, &Count), EFI_SUCCESS);
    // Takes ownership before any check that could leave the test. pEntries stays usable as a plain
    // view of the same memory.
    EntriesPtr Owned (pEntries);
    ASSERT_NE (pEntries, nullptr);
    // The simulated log is longer than one small answer and starts with
    // Identify (01:00), "no effect".
    ASSERT_GT (Count, 32u);
    const COMMAND_EFFECT_LOG_ENTRY Identify = { pEntries[0] };
    EXPECT_EQ (COMMAND_EFFECT_LOG_ENTRY_OPCODE (Identify), 0x01);
    EXPECT_EQ (COMMAND_EFFECT_LOG_ENTRY_SUBOPCODE (Identify), 0x00);
    EXPECT_EQ (COMMAND_EFFECT_LOG_ENTRY_EFFECTS (Identify), 0x1);
    const std::vector<UINT64> Log (pEntries, pEntries + Count);
    if (First.empty ()) {
      First = Log;
    } else {
      EXPECT_EQ (Log, First);
    }

    // The count, then the entries from index 0 on.
    const std::vector<sim::TrafficEntry> Sent     = ModuleCommands (HandleOf (C.Module));
    // Small answers carry 16 entries each, rounded up: 33 entries would take (33 + 15) / 16 = 3
    // requests. A large answer brings the whole log in one. The count request comes on top.
    const size_t                         Requests = C.Small ? (Count + 15) / 16 : 1;
    ASSERT_EQ (Sent.size (), 1 + Requests);
    for (size_t Index = 0; Index < Sent.size (); ++Index) {
      SCOPED_TRACE (Index);
      const sim::TrafficEntry &E = Sent[Index];
      EXPECT_EQ (E.Opcode, 0x08);
      EXPECT_EQ (E.SubOpcode, 0xFF);
      EXPECT_EQ (E.OverSmbus, C.Module == 2);
      ASSERT_GE (E.Input.size (), 3u);
      if (Index == 0) {
        EXPECT_EQ (E.Input[1], 0);
        continue;
      }
      // Byte 0 tells small answers (1) from large (0), byte 1 asks for entries (1) and not the
      // count (0), and byte 2 is the first entry wanted: 0, 16, 32 and so on. As that index is
      // compared as one byte, the check holds for logs of up to 256 entries.
      EXPECT_EQ (E.Input[0], C.Small ? 1 : 0);
      EXPECT_EQ (E.Input[1], 1);
      EXPECT_EQ (E.Input[2], 16 * (Index - 1));
    }
  }
}

TEST_F (CommandPolicyOpsTest, EffectLogFailuresLeaveNoEntries) {
  // The last two rows are easily swapped: a busy module gives EFI_NO_RESPONSE, while one that does
  // not respond gives EFI_DEVICE_ERROR.
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    UINT16         Status;
    EFI_STATUS     Expected;
  } Cases[] = {
    { "security failure", sim::FaultKind::FirmwareStatus, 7, EFI_SECURITY_VIOLATION },
    { "busy", sim::FaultKind::Busy, 0, EFI_NO_RESPONSE },
    { "no response", sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR },
  };
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[5].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    // With -1 the fault never runs out, so a repeated count request would fail as well and show up
    // in the traffic.
    SimPlatform ().Faults.push_back (FaultOn (Index, 0x08, 0xFF, Cases[Index].Kind, Cases[Index].Status, -1));
  }
  sim::PlatformChanged ();

  UINT64 Dummy = 0;
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case &C = Cases[Index];
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    // A non-null pointer and a count of 9 go in, so the null and the zero checked below must have
    // been written by the call. Dummy is not pool memory; the call may overwrite the pointer but
    // must not free it.
    UINT64 *pEntries = &Dummy;
    UINT32 Count     = 9;
    EXPECT_EQ (GetCommandEffectLog (This, IdOf (Index), &pEntries, &Count), C.Expected);
    EXPECT_EQ (pEntries, nullptr);
    EXPECT_EQ (Count, 0u);
    // The count failed; no entry was asked for.
    EXPECT_EQ (ModuleCommands (HandleOf (Index)).size (), 1u);
  }

  // Unknown and unmanageable modules, and missing arguments, send nothing.
  sim::ClearTraffic ();
  for (const UINT16 DimmID : { IdOf (5), static_cast<UINT16> (0x7777) }) {
    SCOPED_TRACE (DimmID);
    UINT64 *pEntries = &Dummy;
    UINT32 Count     = 9;
    EXPECT_EQ (GetCommandEffectLog (This, DimmID, &pEntries, &Count), EFI_INVALID_PARAMETER);
    EXPECT_EQ (pEntries, nullptr);
    EXPECT_EQ (Count, 0u);
  }
  UINT64 *pEntries = nullptr;
  UINT32 Count     = 0;
  // Module 6 has neither a fault nor a changed vendor ID, which leaves the missing argument as the
  // only reason to refuse.
  EXPECT_EQ (GetCommandEffectLog (nullptr, IdOf (6), &pEntries, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetCommandEffectLog (This, IdOf (6), nullptr, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetCommandEffectLog (This, IdOf (6), &pEntries, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

}  // namespace
