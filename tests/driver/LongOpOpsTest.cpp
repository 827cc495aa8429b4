// The long-operation status, the firmware debug logs and the format
// operation, against the simulated platform: what each sends, what it
// answers and which statuses it leaves.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <core/MailboxCommands.h>
#include <driver/LongOpOps.h>
#include <sim/Wire.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

using drivertest::DriverFixture;

// Runs the long-operation, debug log and format calls on simulated modules, then compares the
// returned status, the outputs and the recorded commands with a table of cases. A test shapes the
// platform either before Start, through ReplacePlatform, or afterwards, by editing SimPlatform and
// calling PlatformChanged. Faults and pending operations go in after Start, so that binding cannot
// use them up or trip over them. Traffic is cleared after Start and before the calls under test,
// so what is recorded belongs to those calls alone.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

// The handle comes from the current platform's topology, so build the fault while the platform
// that holds the module is in place. It takes effect only once the caller has put it into Faults.
// Status stays 0 for kinds such as Busy that carry no firmware status.
sim::Fault FaultOn (const sim::PmemModule &M, int Opcode, int SubOpcode, sim::FaultKind Kind, UINT16 Status = 0) {
  sim::Fault F;
  F.DeviceHandle = sim::ShortHandle (sim::CurrentPlatform ().Topo, M);
  F.Opcode       = Opcode;
  F.SubOpcode    = SubOpcode;
  F.Kind         = Kind;
  F.Status       = Status;
  return F;
}

// The module commands a device saw, without the large-payload service
// (0xFD:0x00 to 0x02) that carries large answers.
std::vector<sim::TrafficEntry> ModuleCommands (UINT16 Handle) {
  std::vector<sim::TrafficEntry> Result;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    // Only 0xFD:0x00 to 0xFD:0x02 are dropped; 0xFD:0x03 would be kept. The order sent is
    // preserved, and the debug log test relies on it to match entry n with page n.
    if (E.DeviceHandle == Handle && !(E.Opcode == 0xFD && E.SubOpcode <= 0x02)) {
      Result.push_back (E);
    }
  }
  return Result;
}

class LongOpOpsTest : public DriverFixture {
protected:
  // Traffic entries and faults are keyed by this short handle, while the driver calls take the ID
  // from IdOf. Both look up the current platform on each call, and at() throws on an index past
  // the last module.
  static UINT16 HandleOf (size_t Index) {
    return sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index));
  }
  static UINT16 IdOf (size_t Index) { return SimPlatform ().Modules.at (Index).PhysicalId; }
};

// --- Long-operation status ----------------------------------------------------

TEST_F (LongOpOpsTest, LongOpStatusReportsTheOperationAndItsOwnResult) {
  // A row's position is also the index of the module it is played on, so the rows cannot disturb
  // each other.
  struct Case {
    const char                        *Name;
    UINT8                             FisMajor;
    UINT8                             FisMinor;
    // Also the expected transport: with DDRT down the one command must be seen on SMBus, otherwise
    // it must not.
    bool                              DdrtDown;
    std::optional<sim::LongOperation> LongOp;   // none: the module reports no long operation
    std::optional<sim::Fault>         Fault;    // on 08:04; handle filled in below
    EFI_STATUS                        Expected;
    // On success:
    UINT8                             Opcode;
    UINT8                             SubOpcode;
    UINT16                            Percent;
    UINT32                            Etc;
    // Kept apart from Expected, because reading the status of a failed operation is itself a
    // success. The aborted scrub returns EFI_SUCCESS from the call and EFI_ABORTED here.
    EFI_STATUS                        LongOpResult;
  };
  // Only the kind and the firmware status are known here; the address is added once the row's
  // module is known.
  auto FisFault = [] (UINT16 Status) {
    sim::Fault F;
    F.Kind   = sim::FaultKind::FirmwareStatus;
    F.Status = Status;
    return std::optional<sim::Fault> (F);
  };
  // In LongOperation the fourth number is the operation's own result (11 reads as EFI_ABORTED, 7
  // as EFI_SECURITY_VIOLATION), the fifth is how many reads still find it running, and the sixth
  // is the time reported meanwhile. The overwrite has two such reads and is read once, so it shows
  // 50 percent, 60 and EFI_NO_RESPONSE. In the later rows the interface version decides: firmware
  // status 10 means unsupported on 1.5 but not started on 1.6.
  const Case Cases[] = {
    { "staging completed", 2, 3, false, sim::LongOperation{ true, 0x09, 0x00, 0, 0, 0 }, {}, EFI_SUCCESS,
      0x09, 0x00, 100, 0, EFI_SUCCESS },
    { "overwrite still running", 2, 3, false, sim::LongOperation{ true, 0x03, 0x01, 0, 2, 60 }, {}, EFI_SUCCESS,
      0x03, 0x01, 50, 60, EFI_NO_RESPONSE },
    { "scrub aborted", 3, 0, false, sim::LongOperation{ true, 0x05, 0x04, 11, 0, 0 }, {}, EFI_SUCCESS,
      0x05, 0x04, 100, 0, EFI_ABORTED },
    { "staging refused the image", 2, 3, false, sim::LongOperation{ true, 0x09, 0x00, 7, 0, 0 }, {}, EFI_SUCCESS,
      0x09, 0x00, 100, 0, EFI_SECURITY_VIOLATION },
    { "over SMBus", 2, 3, true, sim::LongOperation{ true, 0x09, 0x00, 0, 0, 0 }, {}, EFI_SUCCESS,
      0x09, 0x00, 100, 0, EFI_SUCCESS },
    // Failures of the mailbox command itself.
    { "no long operation on 2.3", 2, 3, false, {}, {}, EFI_NOT_STARTED, 0, 0, 0, 0, 0 },
    { "no long operation on 1.3", 1, 3, false, {}, {}, EFI_UNSUPPORTED, 0, 0, 0, 0, 0 },
    { "1.3 answering status 4", 1, 3, false, {}, FisFault (4), EFI_UNSUPPORTED, 0, 0, 0, 0, 0 },
    { "1.5 answering status 10", 1, 5, false, {}, FisFault (10), EFI_UNSUPPORTED, 0, 0, 0, 0, 0 },
    { "1.6 answering status 10", 1, 6, false, {}, FisFault (10), EFI_NOT_STARTED, 0, 0, 0, 0, 0 },
    { "1.3 answering status 2", 1, 3, false, {}, FisFault (2), EFI_DEVICE_ERROR, 0, 0, 0, 0, 0 },
    { "2.3 answering status 3", 2, 3, false, {}, FisFault (3), EFI_DEVICE_ERROR, 0, 0, 0, 0, 0 },
  };
  // The table already has 12 rows. One more stops the build here, before the unchecked
  // Modules[Index] below could run past the modules.
  static_assert (std::size (Cases) <= 12, "one module each");

  // Version and link state are set on a copy that is installed before Start, so the driver binds
  // to modules that already have them.
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    P.Modules[Index].FisMajor = Cases[Index].FisMajor;
    P.Modules[Index].FisMinor = Cases[Index].FisMinor;
    P.Modules[Index].DdrtDown = Cases[Index].DdrtDown;
  }
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The operations are set up after binding start, so that nothing it reads
  // counts against them.
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    sim::PmemModule &M = SimPlatform ().Modules[Index];
    // A row without an operation gets a default one, which clears whatever the module held.
    M.LongOp           = Cases[Index].LongOp.value_or (sim::LongOperation{});
    if (Cases[Index].Fault) {
      sim::Fault F = *Cases[Index].Fault;
      F.DeviceHandle = HandleOf (Index);
      F.Opcode       = 0x08;
      F.SubOpcode    = 0x04;
      SimPlatform ().Faults.push_back (F);
    }
  }
  // Direct edits of SimPlatform are followed by this call before the driver is used again; do the
  // same after any new edit.
  sim::PlatformChanged ();

  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case &C = Cases[Index];
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    // None of these start values is an expected result in the table, so an output that was not
    // written can be told from one that was.
    UINT8      Opcode    = 0xAA;
    UINT8      SubOpcode = 0xAA;
    UINT16     Percent   = 0xAAAA;
    UINT32     Etc       = 0xAAAAAAAA;
    EFI_STATUS Result    = EFI_ALREADY_STARTED;
    EXPECT_EQ (GetLongOpStatus (This, IdOf (Index), &Opcode, &SubOpcode, &Percent, &Etc, &Result), C.Expected);
    // The outputs are defined only on success, so the zeros in the failing rows are fillers and
    // are never compared.
    if (!EFI_ERROR (C.Expected)) {
      EXPECT_EQ (Opcode, C.Opcode);
      EXPECT_EQ (SubOpcode, C.SubOpcode);
      EXPECT_EQ (Percent, C.Percent);
      EXPECT_EQ (Etc, C.Etc);
      EXPECT_EQ (Result, C.LongOpResult);
    } else {
      // Nothing is written on failure.
      EXPECT_EQ (Opcode, 0xAA);
      EXPECT_EQ (Percent, 0xAAAA);
      EXPECT_EQ (Result, EFI_ALREADY_STARTED);
    }
    // One long-operation read, nothing else.
    const std::vector<sim::TrafficEntry> Sent = ModuleCommands (HandleOf (Index));
    // Has to be an ASSERT, since Sent[0] is read next. It also shows that a failed read is not
    // repeated.
    ASSERT_EQ (Sent.size (), 1u);
    EXPECT_EQ (Sent[0].Opcode, 0x08);
    EXPECT_EQ (Sent[0].SubOpcode, 0x04);
    EXPECT_EQ (Sent[0].OverSmbus, C.DdrtDown);
  }
}

// A null protocol pointer is accepted by this call, unlike by the debug log and format calls
// further down.
TEST_F (LongOpOpsTest, LongOpStatusOutputsAreOptionalAndFailuresOfTheDeviceAreReturned) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // One busy read: the first call finds the operation running and the second finds it finished.
  SimPlatform ().Modules[0].LongOp = sim::LongOperation{ true, 0x09, 0x00, 0, 1, 5 };
  sim::PlatformChanged ();

  // Every output may be left out.
  EXPECT_EQ (GetLongOpStatus (nullptr, IdOf (0), nullptr, nullptr, nullptr, nullptr, nullptr), EFI_SUCCESS);
  EFI_STATUS Result = EFI_ALREADY_STARTED;
  EXPECT_EQ (GetLongOpStatus (This, IdOf (0), nullptr, nullptr, nullptr, nullptr, &Result), EFI_SUCCESS);
  EXPECT_EQ (Result, EFI_SUCCESS);   // the one busy read was taken by the call before

  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    EFI_STATUS     Expected;
  } Cases[] = {
    { "busy", sim::FaultKind::Busy, EFI_NO_RESPONSE },
    { "no response", sim::FaultKind::NoResponse, EFI_DEVICE_ERROR },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Assigning the whole list, instead of appending, removes the fault of the previous row.
    SimPlatform ().Faults = { FaultOn (SimPlatform ().Modules[0], 0x08, 0x04, C.Kind) };
    sim::PlatformChanged ();
    // The calls before may have written Result, so the marker is set again for each row.
    Result = EFI_ALREADY_STARTED;
    // EFI_NO_RESPONSE as the return value means the mailbox was busy. The same code in Result
    // would mean that the operation is still running, and Result must stay untouched here.
    EXPECT_EQ (GetLongOpStatus (This, IdOf (0), nullptr, nullptr, nullptr, nullptr, &Result), C.Expected);
    EXPECT_EQ (Result, EFI_ALREADY_STARTED);
  }
}

// The same refusal is expected in three situations: no module list yet, a module that is listed
// but not manageable, and an ID that belongs to no module.
TEST_F (LongOpOpsTest, LongOpStatusOfUnknownAndUnmanageableModulesSendsNothing) {
  sim::Platform P = sim::DefaultPlatform ();
  // The changed vendor ID is what makes module 1 unmanageable. It has to be in place before Start.
  P.Modules[1].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  // Before binding start there is no module list.
  EXPECT_EQ (GetLongOpStatus (This, P.Modules[0].PhysicalId, nullptr, nullptr, nullptr, nullptr, nullptr),
             EFI_INVALID_PARAMETER);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  for (const UINT16 DimmID : { IdOf (1), static_cast<UINT16> (0x7777) }) {
    SCOPED_TRACE (DimmID);
    UINT8 Opcode = 0xAA;
    EXPECT_EQ (GetLongOpStatus (This, DimmID, &Opcode, nullptr, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Opcode, 0xAA);
  }
  // Checks the raw traffic and not ModuleCommands, so that even a large-payload service command
  // would fail the test.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- Firmware debug log -------------------------------------------------------

struct LogBuffer {
  // Filled by GetFwDebugLog with a pool block that the caller then owns.
  VOID   *pBuffer = nullptr;
  UINT64 Size     = 0;
  // Releases the block also when an ASSERT leaves the test early. Keep the struct a local that is
  // not copied: a copy would release the same block a second time.
  ~LogBuffer () { ReleasePool (pBuffer); }
  const UINT8 *Bytes () const { return static_cast<const UINT8 *> (pBuffer); }
};

// Each row reads a whole log and then checks the bytes, the number of pages and the input of each
// page command.
TEST_F (LongOpOpsTest, DebugLogComesWholeInPagesOfTheTransportInUse) {
  struct Case {
    const char *Name;
    UINT8      Source;
    UINT32     Protocol;
    UINT32     Payload;
    size_t     Module;       // module 2 answers over SMBus only
    UINT64     Size;
    // A 2048-byte log in 128-byte pages takes 2048 / 128 = 16 commands. Over SMBus the small pages
    // are expected even where the payload setting is automatic, as the fourth row shows.
    UINT32     Pages;        // 1: one large page, else 128-byte pages
  } Cases[] = {
    { "SRAM in small pages", FW_DEBUG_LOG_SOURCE_SRAM, FisTransportAuto, FisPayloadSmall, 0, 2048, 16 },
    { "SPI in one large page", FW_DEBUG_LOG_SOURCE_SPI, FisTransportAuto, FisPayloadAuto, 0, 2048, 1 },
    { "media in one large page", FW_DEBUG_LOG_SOURCE_MEDIA, FisTransportAuto, FisPayloadAuto, 0, 1024 * 1024, 1 },
    { "SRAM over SMBus", FW_DEBUG_LOG_SOURCE_SRAM, FisTransportAuto, FisPayloadAuto, 2, 2048, 16 },
    { "SPI over SMBus", FW_DEBUG_LOG_SOURCE_SPI, FisTransportAuto, FisPayloadSmall, 2, 2048, 16 },
  };
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[2].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // The log action of each source, and the same log whichever way it came.
  const UINT8                     Actions[] = { 1, 2, 3 };
  std::vector<std::vector<UINT8>> Seen (3);
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // The setting outlives the row, so each row gives both values and does not depend on the one
    // before it.
    SetTransportAttributes (C.Protocol, C.Payload);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    LogBuffer Log;
    ASSERT_EQ (GetFwDebugLog (This, IdOf (C.Module), C.Source, 0, &Log.pBuffer, &Log.Size, Status.get ()),
               EFI_SUCCESS);
    // Must hold before the bytes are looked at, because the checks below index into the buffer and
    // copy Size bytes from it.
    ASSERT_EQ (Log.Size, C.Size);
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
    // The simulated log starts with a record of its own action.
    EXPECT_EQ (Log.Bytes ()[0], 2);
    EXPECT_EQ (Log.Bytes ()[3], Actions[C.Source]);
    const std::vector<UINT8> Bytes (Log.Bytes (), Log.Bytes () + Log.Size);
    // The first row of a source stores its log and later rows must match it. The SMBus rows read
    // module 2 but are compared with module 0, so this relies on the simulator giving both modules
    // the same log.
    if (Seen[C.Source].empty ()) {
      Seen[C.Source] = Bytes;
    } else {
      EXPECT_EQ (Bytes, Seen[C.Source]);
    }

    std::vector<sim::TrafficEntry> Sent = ModuleCommands (HandleOf (C.Module));
    if (C.Source == FW_DEBUG_LOG_SOURCE_MEDIA) {
      // The size first.
      ASSERT_FALSE (Sent.empty ());
      EXPECT_EQ (Sent[0].Opcode, 0x08);
      EXPECT_EQ (Sent[0].SubOpcode, 0x02);
      EXPECT_EQ (Sent[0].Input.at (0), 0);
      // Without the size query at the front, position n in Sent is page n again for the media log
      // too.
      Sent.erase (Sent.begin ());
    }
    ASSERT_EQ (Sent.size (), C.Pages);
    for (UINT32 Page = 0; Page < C.Pages; ++Page) {
      const sim::TrafficEntry &E = Sent[Page];
      EXPECT_EQ (E.Opcode, 0x08);
      EXPECT_EQ (E.SubOpcode, 0x02);
      EXPECT_EQ (E.OverSmbus, C.Module == 2);
      // The checks below read up to byte 5: the action in byte 0, the page number in bytes 1 to 4
      // and the payload choice in byte 5.
      ASSERT_GE (E.Input.size (), 6u);
      EXPECT_EQ (E.Input[0], Actions[C.Source]);
      // Pages count from 0, so 16 pages are numbered 0 to 15 and must be requested in that order.
      EXPECT_EQ (sim::wire::Get32 (E.Input.data () + 1), Page);
      EXPECT_EQ (E.Input[5], C.Pages == 1 ? 0 : 1);   // 1: pages in the small payload
    }
  }
}

// Each row spoils a single argument and leaves the others valid, so the refusal can be traced to
// that one. All rows share pBuffer and Size, which must still be untouched at the end.
TEST_F (LongOpOpsTest, DebugLogArgumentsAreCheckedBeforeAnyModule) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  VOID   *pBuffer = nullptr;
  UINT64 Size     = 0;
  struct Case {
    const char              *Name;
    NVMDIMM_CONFIG_PROTOCOL *pThis;
    VOID                    **ppBuffer;
    UINT64                  *pSize;
    UINT32                  Reserved;
    UINT8                   Source;
  } Cases[] = {
    { "log source 3", This, &pBuffer, &Size, 0, 3 },
    { "reserved not 0", This, &pBuffer, &Size, 1, FW_DEBUG_LOG_SOURCE_SRAM },
    { "no protocol", nullptr, &pBuffer, &Size, 0, FW_DEBUG_LOG_SOURCE_SRAM },
    { "no buffer pointer", This, nullptr, &Size, 0, FW_DEBUG_LOG_SOURCE_SRAM },
    { "no size pointer", This, &pBuffer, nullptr, 0, FW_DEBUG_LOG_SOURCE_SRAM },
  };
  sim::ClearTraffic ();
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    // An unknown module: the arguments are refused before the lookup.
    EXPECT_EQ (GetFwDebugLog (C.pThis, 0x7777, C.Source, C.Reserved, C.ppBuffer, C.pSize, Status.get ()),
               EFI_INVALID_PARAMETER);
    // An unknown module would give NVM_ERR_DIMM_NOT_FOUND, so this code is what proves that the
    // arguments were checked first.
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
  }
  // Names a module that exists, which leaves the missing status as the only reason to refuse. With
  // no status to fill, the return value is the only answer.
  EXPECT_EQ (GetFwDebugLog (This, IdOf (0), FW_DEBUG_LOG_SOURCE_SRAM, 0, &pBuffer, &Size, nullptr),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (pBuffer, nullptr);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// Both cases return EFI_INVALID_PARAMETER, so the status is what tells them apart. An unknown ID
// has no module to attach a code to and sets the general status; a known but unmanageable module
// gets the code on its own object.
TEST_F (LongOpOpsTest, DebugLogOfUnknownAndUnmanageableModules) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[1].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  StatusPtr Status = NewStatus ();
  LogBuffer Log;
  EXPECT_EQ (GetFwDebugLog (This, 0x7777, FW_DEBUG_LOG_SOURCE_SRAM, 0, &Log.pBuffer, &Log.Size, Status.get ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_DIMM_NOT_FOUND);
  EXPECT_EQ (Status->ObjectStatusCount, 0u);

  // A fresh status, so that the code of the first call cannot be mistaken for one of the second.
  Status = NewStatus ();
  EXPECT_EQ (GetFwDebugLog (This, IdOf (1), FW_DEBUG_LOG_SOURCE_SRAM, 0, &Log.pBuffer, &Log.Size, Status.get ()),
             EFI_INVALID_PARAMETER);
  // Objects are found by device handle, not by the ID that was passed to the call.
  const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), DeviceHandleOf (SimPlatform ().Modules[1]));
  ASSERT_NE (pObject, nullptr);
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_NO_MANAGEABLE_DIMMS));
  EXPECT_FALSE (pObject->IsObjectIdStr);
  EXPECT_EQ (pObject->ObjectType, static_cast<UINT32> (OBJECT_TYPE_DIMM));
  EXPECT_EQ (Log.pBuffer, nullptr);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// Every row fails in its own way on its own module, and the exact set of codes left on that module
// is compared.
TEST_F (LongOpOpsTest, FailedDebugLogReadsPutTheirStatusOnTheModule) {
  struct Case {
    const char                *Name;
    UINT8                     Source;
    std::optional<sim::Fault> Fault;        // on 08:02; handle filled in below
    bool                      EmptyLog;
    bool                      MediaDisabled;
    EFI_STATUS                Expected;
    // The complete set: a code from AllCodes that is not listed here must be absent.
    std::vector<NVM_STATUS>   Codes;
  };
  auto On = [] (sim::FaultKind Kind, UINT16 Status) {
    sim::Fault F;
    F.Kind   = Kind;
    F.Status = Status;
    return std::optional<sim::Fault> (F);
  };
  // The return value alone does not tell which codes to expect. Firmware status 8 on the size
  // query and 7 on an SRAM page both return EFI_SECURITY_VIOLATION, but only the first also sets
  // NVM_ERR_INVALID_SECURITY_STATE. The SRAM row expects the size code although no size is queried
  // for that source.
  const Case Cases[] = {
    // The module core's size status beside the operation's.
    { "size refused: invalid security state", FW_DEBUG_LOG_SOURCE_MEDIA, On (sim::FaultKind::FirmwareStatus, 8),
      false, false, EFI_SECURITY_VIOLATION, { NVM_ERR_INVALID_SECURITY_STATE, NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED } },
    { "size refused: busy", FW_DEBUG_LOG_SOURCE_MEDIA, On (sim::FaultKind::Busy, 0), false, false,
      EFI_NO_RESPONSE, { NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED, NVM_ERR_COMMAND_FAILED } },
    { "empty media log", FW_DEBUG_LOG_SOURCE_MEDIA, {}, true, false, EFI_NOT_STARTED,
      { NVM_ERR_NO_FW_DEBUG_LOGS, NVM_ERR_COMMAND_FAILED } },
    { "media disabled", FW_DEBUG_LOG_SOURCE_MEDIA, {}, false, true, EFI_NO_MEDIA, { NVM_ERR_MEDIA_DISABLED } },
    { "SRAM page busy", FW_DEBUG_LOG_SOURCE_SRAM, On (sim::FaultKind::Busy, 0), false, false, EFI_NO_RESPONSE,
      { NVM_ERR_COMMAND_FAILED } },
    { "SPI page not answered", FW_DEBUG_LOG_SOURCE_SPI, On (sim::FaultKind::NoResponse, 0), false, false,
      EFI_DEVICE_ERROR, { NVM_ERR_COMMAND_FAILED } },
    { "SRAM page security failure", FW_DEBUG_LOG_SOURCE_SRAM, On (sim::FaultKind::FirmwareStatus, 7), false, false,
      EFI_SECURITY_VIOLATION, { NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED } },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case      &C = Cases[Index];
    sim::PmemModule &M = SimPlatform ().Modules[Index];
    if (C.EmptyLog) {
      // The size query itself still succeeds, so this row tests a log of size zero and not a
      // failed command.
      M.DebugLogMiB = 0;
    }
    if (C.MediaDisabled) {
      // Adds the one bit and keeps the rest of the register. It is set after Start, so the driver
      // has to notice it during the call.
      M.Bsr |= 1ull << 24;
    }
    if (C.Fault) {
      sim::Fault F = *C.Fault;
      F.DeviceHandle = HandleOf (Index);
      F.Opcode       = 0x08;
      // The size query and the page reads share 08:02, so the fault hits whichever comes first:
      // the size query for the media log, the first page for SRAM and SPI.
      F.SubOpcode    = 0x02;
      SimPlatform ().Faults.push_back (F);
    }
  }
  sim::PlatformChanged ();

  // Must contain each code used in the table. A code missing from this list would not be checked,
  // whether it is expected or not.
  const std::vector<NVM_STATUS> AllCodes = { NVM_ERR_INVALID_SECURITY_STATE, NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED,
                                             NVM_ERR_NO_FW_DEBUG_LOGS, NVM_ERR_MEDIA_DISABLED,
                                             NVM_ERR_COMMAND_FAILED };
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    const Case &C = Cases[Index];
    SCOPED_TRACE (C.Name);
    StatusPtr Status   = NewStatus ();
    // Starts at a value other than 0, so that the check below proves the call cleared it.
    UINT64    Size     = 99;
    // A plain pointer and not a LogBuffer, whose destructor would try to release this address if
    // the call left it in place.
    VOID      *pBuffer = &Size;   // not a pool block: must be replaced, never released
    EXPECT_EQ (GetFwDebugLog (This, IdOf (Index), C.Source, 0, &pBuffer, &Size, Status.get ()), C.Expected);
    // No buffer is left to the caller.
    EXPECT_EQ (pBuffer, nullptr);
    EXPECT_EQ (Size, 0u);
    const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), DeviceHandleOf (SimPlatform ().Modules[Index]));
    ASSERT_NE (pObject, nullptr);
    for (const NVM_STATUS Code : AllCodes) {
      // Compared in both directions, so a surplus code fails the row just as a missing one does.
      const bool Wanted = std::find (C.Codes.begin (), C.Codes.end (), Code) != C.Codes.end ();
      EXPECT_EQ (IsSetNvmStatus (pObject, Code), Wanted) << Code;
    }
  }
}

// --- Format -------------------------------------------------------------------

TEST_F (LongOpOpsTest, FormatIsUnsupportedAndTouchesNoModule) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UINT16 Ids[] = { IdOf (0), IdOf (1) };
  struct Case {
    const char              *Name;
    NVMDIMM_CONFIG_PROTOCOL *pThis;
    UINT16                  *pIds;
    // A null list with count 0 stands for every module, and gets the same answer as a list of two.
    UINT32                  Count;
    EFI_STATUS              Expected;
    NVM_STATUS              General;
  } Cases[] = {
    { "two modules", This, Ids, 2, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "every module", This, nullptr, 0, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "no protocol", nullptr, Ids, 2, EFI_INVALID_PARAMETER, NVM_ERR_INVALID_PARAMETER },
  };
  sim::ClearTraffic ();
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    // The row without a protocol expects EFI_INVALID_PARAMETER, so the arguments are judged before
    // the operation is reported as unsupported.
    EXPECT_EQ (FormatDimms (C.pThis, C.pIds, C.Count, TRUE, Status.get ()), C.Expected);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    EXPECT_EQ (Status->ObjectStatusCount, 0u);
  }
  // Stands outside the table because the loop reads GeneralStatus, which a null status does not
  // have.
  EXPECT_EQ (FormatDimms (This, Ids, 2, FALSE, nullptr), EFI_INVALID_PARAMETER);
  // Traffic was cleared once before the loop, so this covers every call above, including the one
  // without a status.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

}  // namespace
