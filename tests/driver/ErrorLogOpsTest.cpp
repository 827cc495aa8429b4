// Error-log reads and error injection over the simulated platform: the
// records, the per-module statuses and results, and exactly which firmware
// commands reach which module.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <core/FwCmdTransport.h>
#include <core/SecurityState.h>
#include <driver/ErrorLogOps.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

// The protocol instance most calls here pass. The null-argument tests swap it for nullptr to show
// that the functions check this pointer as well.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

using Bytes = std::vector<uint8_t>;

// Reads a little-endian 16-bit field of a recorded command input. B.at throws on an input that is
// too short, so a truncated request fails the test. For example, bytes 0x0A 0x00 at offset 3 give
// 10.
UINT16 Get16 (const Bytes &B, size_t At) {
  return static_cast<UINT16> (B.at (At) | (B.at (At + 1) << 8));
}

// Stores the low Width bytes of Value, least significant first, whatever the host's byte order.
// Nothing checks the destination, so the caller must leave Width bytes of room. Width may be at
// most 8, since a shift by 64 is undefined.
void Put (uint8_t *p, uint64_t Value, size_t Width) {
  for (size_t I = 0; I < Width; ++I) {
    p[I] = static_cast<uint8_t> (Value >> (8 * I));
  }
}

// Entries as the module firmware keeps them.
sim::ErrorLogEntry ThermalEntry (UINT16 Sequence, UINT32 Data) {
  // The layout is the timestamp in bytes 0-7, the packed temperature word in 8-11 and the sequence
  // number in 12-13. The timestamp is 1000 plus the sequence number, so a decoded record can be
  // traced to its entry: sequence 1 gives 1001.
  sim::ErrorLogEntry E;
  Put (E.Bytes.data (), 1000 + Sequence, 8);
  Put (E.Bytes.data () + 8, Data, 4);
  Put (E.Bytes.data () + 12, Sequence, 2);
  return E;
}

// Each field gets a distinct value derived from Sequence, so a decoder that swaps two fields is
// caught. Sequence 1 gives timestamp 2001, Dpa 0x1000 and Pda 0x2000. Bytes 24 to 27 are range,
// error type, flags and transaction type, and the sequence number sits at 28, not at 12 as in a
// thermal entry.
sim::ErrorLogEntry MediaEntry (UINT16 Sequence, UINT8 Flags = 0x02) {
  sim::ErrorLogEntry E;
  Put (E.Bytes.data (), 2000 + Sequence, 8);
  Put (E.Bytes.data () + 8, 0x1000ull * Sequence, 8);
  Put (E.Bytes.data () + 16, 0x2000ull * Sequence, 8);
  E.Bytes[24] = 1;
  E.Bytes[25] = 7;
  E.Bytes[26] = Flags;
  E.Bytes[27] = 2;
  Put (E.Bytes.data () + 28, Sequence, 2);
  return E;
}

// Log index: (thermal ? 2 : 0) | (high ? 1 : 0).
void FillMediaLog (sim::PmemModule &M, size_t Count) {
  // Index 0 is the low-priority media log by the formula above. The function edits whatever module
  // it is given. The tests pass one from a local Platform copy, so the entries reach the driver
  // only after ReplacePlatform.
  sim::ErrorLog &Log = M.ErrorLogs[0];
  Log.Entries.clear ();
  // Sequence numbers start at 1, so Count entries carry 1 to Count. The requests in these tests
  // start at sequence 1 too and therefore cover the whole log.
  for (size_t I = 1; I <= Count; ++I) {
    Log.Entries.push_back (MediaEntry (static_cast<UINT16> (I)));
  }
  // This must stay one past the newest entry. With 7 entries it is 8.
  Log.NextSequence = static_cast<UINT16> (Count + 1);
}

// One request: to which module, which command.
struct Request {
  UINT16 Handle;
  UINT8  Opcode;
  UINT8  SubOpcode;

  // Memberwise equality lets whole request lists be compared with EXPECT_EQ, which checks order
  // and number as well as content.
  bool operator== (const Request &) const = default;
};

// GoogleTest uses this to print a request when a comparison fails. The opcodes are cast to int
// because a UINT8 would print as a character, and the stream is set back to decimal so that later
// numbers are not shown in hex.
std::ostream &operator<< (std::ostream &Out, const Request &R) {
  return Out << std::hex << "{0x" << R.Handle << " " << int (R.Opcode) << ":" << int (R.SubOpcode) << "}" << std::dec;
}

// Joins two expected sequences in sending order. A is taken by value, so a list the caller keeps,
// such as Injections below, can be used again unchanged.
std::vector<Request> operator+ (std::vector<Request> A, const std::vector<Request> &B) {
  A.insert (A.end (), B.begin (), B.end ());
  return A;
}

// What reading a module's boot status sends: the DDRT probe, then the register.
std::vector<Request> BootStatusRead (UINT16 Handle) {
  // Tests append this to their expected list wherever a refresh must follow, so a change in how
  // the driver reads the register is made here once.
  return { { Handle, 0x01, 0x00 }, { Handle, 0xFD, 0x03 } };
}

// The helpers are static because their state is the simulator's: the current platform, its faults
// and its traffic record. A usual case changes the platform, clears the traffic, calls the driver
// and then compares the status object and the recorded requests.
class ErrorLogOpsTest : public DriverFixture {
protected:
  // The driver functions take this id, while faults, traffic entries and expected requests use the
  // handle below. Mixing the two up would address or match the wrong module.
  static UINT16 Id (size_t Module) { return SimPlatform ().Modules.at (Module).PhysicalId; }
  static UINT16 Handle (size_t Module) { return sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Module)); }

  // Adds one fault for one command of one module. Faults pile up until ClearFaults, so a loop over
  // cases must clear them at the end of each turn or the next case inherits them. Status is given
  // with the FirmwareStatus kind and left at 0 for the others.
  static void AddFault (size_t Module, int Opcode, int SubOpcode, sim::FaultKind Kind, uint16_t Status = 0) {
    sim::Fault F;
    F.DeviceHandle = Handle (Module);
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    // Each direct edit of the platform in these tests is followed by this call, which tells the
    // simulator that its state has changed.
    sim::PlatformChanged ();
  }

  static void ClearFaults () {
    SimPlatform ().Faults.clear ();
    sim::PlatformChanged ();
  }

  // Every request since the record was last cleared, oldest first.
  static std::vector<Request> Sent () {
    std::vector<Request> Result;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      Result.push_back ({ E.DeviceHandle, E.Opcode, E.SubOpcode });
    }
    return Result;
  }

  // As Sent, without the large-payload service (0xFD:0x00-0x02) that moves
  // the large answers.
  static std::vector<Request> Commands () {
    // Used where the payload size is automatic: a large answer then brings extra 0xFD transfers
    // that would break an exact comparison. The boot-status register read, 0xFD:0x03, is above the
    // filtered range and stays in the list.
    std::vector<Request> Result;
    for (const Request &R : Sent ()) {
      if (R.Opcode != 0xFD || R.SubOpcode > 0x02) {
        Result.push_back (R);
      }
    }
    return Result;
  }

  // The requests of one command, in order.
  static std::vector<sim::TrafficEntry> SentOf (UINT8 Opcode, UINT8 SubOpcode) {
    // Returns the full traffic entries rather than Requests, so that a test can also check the
    // input bytes and whether the request went over SMBus.
    std::vector<sim::TrafficEntry> Result;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      if (E.Opcode == Opcode && E.SubOpcode == SubOpcode) {
        Result.push_back (E);
      }
    }
    return Result;
  }

  // The one code of a module's object; nullopt without an object.
  static std::optional<NVM_STATUS> ObjectCode (COMMAND_STATUS *pStatus, size_t Module) {
    // Objects are looked up by device handle, not by the id passed to the driver.
    const OBJECT_STATUS *pObject = GetObjectStatus (pStatus, DeviceHandleOf (SimPlatform ().Modules.at (Module)));
    if (pObject == nullptr) {
      return std::nullopt;
    }
    std::optional<NVM_STATUS> Code;
    // Tries every code below NVM_STATUS_SHOWN_COUNT and expects at most one to be set. With two
    // set the test fails here and the higher one is returned. An object without any code also
    // yields nullopt, the same as no object.
    for (NVM_STATUS C = 0; C < NVM_STATUS_SHOWN_COUNT; ++C) {
      if (IsSetNvmStatus (pObject, C)) {
        EXPECT_FALSE (Code.has_value ()) << "second code " << C;
        Code = C;
      }
    }
    return Code;
  }

  static EFI_STATUS ReadLog (std::vector<UINT16> Ids, UINT8 Thermal, UINT16 Sequence, UINT8 High, UINT32 *pCount,
                             FW_ERROR_LOG_ENTRY *pEntries, COMMAND_STATUS *pStatus) {
    // An empty list becomes a null pointer with count 0, which asks for all manageable modules. A
    // null pointer with a count above 0 is an error instead, and the null-argument test calls
    // GetErrorLog directly to form it.
    return GetErrorLog (This, Ids.empty () ? nullptr : Ids.data (), static_cast<UINT32> (Ids.size ()), Thermal,
                        Sequence, High, pCount, pEntries, pStatus);
  }
};

// --- GetErrorLog -------------------------------------------------------------

TEST_F (ErrorLogOpsTest, NullArgumentsReportNoRecordsAndStatusFive) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Each flag turns one argument into nullptr while the rest stay valid, so a failure points to a
  // single check. The last row sets them all, and then only the return value is left to look at.
  struct Case {
    const char *Name;
    bool        NullThis;
    bool        NullIdsWithCount;
    bool        NullCount;
    bool        NullEntries;
    bool        NullStatus;
  } Cases[] = {
    { "protocol", true, false, false, false, false },
    { "ids with a count", false, true, false, false, false },
    { "count", false, false, true, false, false },
    { "records", false, false, false, true, false },
    { "command status", false, false, false, false, true },
    { "everything", true, true, true, true, true },
  };
  UINT16 Ids[] = { Id (0) };
  sim::ClearTraffic ();
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    StatusPtr          Status = NewStatus ();
    FW_ERROR_LOG_ENTRY Entries[2];
    // Starts at 2, not 0, so the check below proves that the call wrote the zero.
    UINT32             Count = 2;
    EXPECT_EQ (GetErrorLog (C.NullThis ? nullptr : This, C.NullIdsWithCount ? nullptr : Ids, 1, 0, 1, 0,
                            C.NullCount ? nullptr : &Count, C.NullEntries ? nullptr : Entries,
                            C.NullStatus ? nullptr : Status.get ()),
               EFI_INVALID_PARAMETER);
    if (!C.NullCount) {
      EXPECT_EQ (Count, 0u);
    }
    if (!C.NullStatus) {
      EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
    }
  }
  // Checked once after the loop: no rejected call may have reached a module.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (ErrorLogOpsTest, RecordsFillTheArrayModuleAfterModule) {
  // P is a copy of the default platform. The edits take effect with ReplacePlatform, which comes
  // before Start so that the driver starts on the modified modules.
  sim::Platform P = sim::DefaultPlatform ();
  FillMediaLog (P.Modules[0], 7);
  FillMediaLog (P.Modules[1], 5);
  FillMediaLog (P.Modules[2], 5);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // The same records must come out whichever way the log is transferred. Only the requests differ,
  // and those are checked per payload size at the end of the turn.
  for (const UINT32 PayloadSize : { FisPayloadSmall, FisPayloadAuto }) {
    SCOPED_TRACE (PayloadSize);
    SetTransportAttributes (FisTransportAuto, PayloadSize);
    sim::ClearTraffic ();
    StatusPtr                       Status = NewStatus ();
    std::vector<FW_ERROR_LOG_ENTRY> Entries (10);
    // With room for 10, the first module gives its 7 records and the second 3 of its 5, so the
    // array is full before the third module's turn.
    UINT32                          Count = 10;
    ASSERT_EQ (ReadLog ({ Id (0), Id (1), Id (2) }, 0, 1, 0, &Count, Entries.data (), Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_EQ (Status->ObjectStatusCount, 0);
    ASSERT_EQ (Count, 10u);
    for (UINT32 I = 0; I < 10; ++I) {
      const bool First = I < 7;
      EXPECT_EQ (Entries[I].DimmID, First ? Id (0) : Id (1));
      EXPECT_EQ (Entries[I].ErrorType, FW_ERROR_LOG_TYPE_MEDIA);
      // Sequence numbers start again at 1 with the second module. I = 6 is the first module's
      // number 7, I = 7 gives 7 - 6 = 1, and I = 9 gives 3.
      EXPECT_EQ (Entries[I].Media.SequenceNum, First ? I + 1 : I - 6);
    }

    // The second module is asked for the room that is left; the full array
    // leaves the third alone.
    const std::vector<sim::TrafficEntry> Reads = SentOf (0x08, 0x05);
    ASSERT_FALSE (Reads.empty ());
    for (const sim::TrafficEntry &E : Reads) {
      ASSERT_TRUE (E.DeviceHandle == Handle (0) || E.DeviceHandle == Handle (1));
      // Offset 3 of the input holds the number of records asked for: 10 for the first module, then
      // 10 - 7 = 3 for the second. The loop also covers the info requests, so they must carry the
      // same number.
      EXPECT_EQ (Get16 (E.Input, 3), E.DeviceHandle == Handle (0) ? 10 : 3);
      EXPECT_FALSE (E.OverSmbus);
    }
    if (PayloadSize == FisPayloadAuto) {
      // One large read per module is enough. Its input starts with the request kind, followed at
      // offset 1 by the first sequence number wanted.
      ASSERT_EQ (Reads.size (), 2u);
      EXPECT_EQ (Reads[0].Input[0], ERROR_LOG_REQUEST_LARGE);
      EXPECT_EQ (Get16 (Reads[0].Input, 1), 1);
    } else {
      // The info, then entries from the oldest until none come back: 1-3,
      // 4-6, 7, none; then 1-3, 4-5, none (three asked for each time).
      ASSERT_EQ (Reads.size (), 9u);
      // The first module takes five requests, at indexes 0 to 4, so the second one's info request
      // is at index 5. Its remaining four bring the total to 9.
      EXPECT_EQ (Reads[0].Input[0], ERROR_LOG_REQUEST_INFO);
      EXPECT_EQ (Reads[5].Input[0], ERROR_LOG_REQUEST_INFO);
      EXPECT_EQ (Reads[5].DeviceHandle, Handle (1));
    }
  }
}

TEST_F (ErrorLogOpsTest, RoomOfTheArrayDecidesWhichModulesAreAsked) {
  sim::Platform P = sim::DefaultPlatform ();
  FillMediaLog (P.Modules[0], 7);
  FillMediaLog (P.Modules[1], 5);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  SetTransportAttributes (FisTransportAuto, FisPayloadAuto);

  // Capacity is the room passed in and Records the count expected back. Room 0 asks nobody, room 7
  // is filled by the first module so the second is not asked, and room 20 takes all 7 + 5 = 12.
  struct Case {
    UINT32               Capacity;
    UINT32               Records;
    std::vector<Request> Sent;
  } Cases[] = {
    { 0, 0, {} },
    { 7, 7, { { Handle (0), 0x08, 0x05 } } },
    { 20, 12, { { Handle (0), 0x08, 0x05 }, { Handle (1), 0x08, 0x05 } } },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Capacity);
    sim::ClearTraffic ();
    StatusPtr                       Status = NewStatus ();
    // The extra element keeps data() usable at capacity 0. An empty vector may return a null
    // pointer, and the call would then be rejected for its arguments instead of succeeding with no
    // records.
    std::vector<FW_ERROR_LOG_ENTRY> Entries (C.Capacity + 1);
    UINT32                          Count = C.Capacity;
    EXPECT_EQ (ReadLog ({ Id (0), Id (1) }, 0, 1, 0, &Count, Entries.data (), Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Count, C.Records);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    // Commands is used rather than Sent because the automatic payload size adds large-payload
    // transfers, which do not matter here.
    EXPECT_EQ (Commands (), C.Sent);
  }
}

TEST_F (ErrorLogOpsTest, EntriesAreDecodedAndUnusedRecordsAreZero) {
  sim::Platform P = sim::DefaultPlatform ();
  // High-priority thermal log: -1 degree reported with type 1, and 25 degrees.
  P.Modules[0].ErrorLogs[3].Entries      = { ThermalEntry (1, 0x00098010), ThermalEntry (2, 0x00000190) };
  P.Modules[0].ErrorLogs[3].NextSequence = 3;
  P.Modules[0].ErrorLogs[0].Entries      = { MediaEntry (1, 0x17), MediaEntry (2, 0x00) };
  P.Modules[0].ErrorLogs[0].NextSequence = 3;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  FW_ERROR_LOG_ENTRY Entries[4];
  // The fill pattern shows which bytes the call writes. Without it, records that were left
  // untouched could pass as zeroed ones.
  std::memset (Entries, 0x5A, sizeof (Entries));
  UINT32    Count  = 4;
  StatusPtr Status = NewStatus ();
  sim::ClearTraffic ();
  ASSERT_EQ (ReadLog ({ Id (0) }, 1, 1, 1, &Count, Entries, Status.get ()), EFI_SUCCESS);
  ASSERT_EQ (Count, 2u);
  // The thermal, high-priority log was asked for.
  for (const sim::TrafficEntry &E : SentOf (0x08, 0x05)) {
    // The mask leaves just the two bits that select the log, so the check holds for each kind of
    // request, whatever else its first byte says.
    EXPECT_EQ (E.Input[0] & (ERROR_LOG_TYPE_THERMAL | ERROR_LOG_LEVEL_HIGH), ERROR_LOG_TYPE_THERMAL | ERROR_LOG_LEVEL_HIGH);
  }
  EXPECT_EQ (Entries[0].DimmID, Id (0));
  EXPECT_EQ (Entries[0].ErrorType, FW_ERROR_LOG_TYPE_THERMAL);
  EXPECT_EQ (Entries[0].SystemTimestamp, 1001u);
  // The low half of the word, 0x8010, has its sign in bit 15 and the magnitude below it in
  // sixteenths of a degree: 0x10 / 16 = 1, hence -1.
  EXPECT_EQ (Entries[0].Thermal.Temperature, -1);
  EXPECT_EQ (Entries[0].Thermal.Reported, 1);
  EXPECT_EQ (Entries[0].Thermal.TemperatureType, 1);
  EXPECT_EQ (Entries[0].Thermal.SequenceNum, 1);
  // 0x190 is 400, and 400 / 16 = 25. The upper half of this word is zero, so Reported and
  // TemperatureType must both be 0.
  EXPECT_EQ (Entries[1].Thermal.Temperature, 25);
  EXPECT_EQ (Entries[1].Thermal.Reported, 0);
  EXPECT_EQ (Entries[1].Thermal.TemperatureType, 0);
  const FW_ERROR_LOG_ENTRY Zero{};
  // Two records came back in an array of four. The call has to clear the rest completely, so the
  // comparison covers the whole structure and not single fields.
  for (size_t I = 2; I < 4; ++I) {
    EXPECT_EQ (std::memcmp (&Entries[I], &Zero, sizeof (Zero)), 0) << I;
  }

  // Media records: each flag as 0 or 1.
  std::memset (Entries, 0x5A, sizeof (Entries));
  // Count is both input and output. The thermal read left 2 in it, so it must be set again to
  // offer all four records.
  Count = 4;
  ASSERT_EQ (ReadLog ({ Id (0) }, 0, 1, 0, &Count, Entries, Status.get ()), EFI_SUCCESS);
  ASSERT_EQ (Count, 2u);
  const MEDIA_ERROR_LOG_INFO &All = Entries[0].Media;
  EXPECT_EQ (Entries[0].ErrorType, FW_ERROR_LOG_TYPE_MEDIA);
  EXPECT_EQ (Entries[0].SystemTimestamp, 2001u);
  EXPECT_EQ (All.Dpa, 0x1000u);
  EXPECT_EQ (All.Pda, 0x2000u);
  EXPECT_EQ (All.Range, 1);
  EXPECT_EQ (All.MediaErrorType, 7);
  EXPECT_EQ (All.TransactionType, 2);
  // The entry's flag byte is 0x17, with bits 0, 1, 2 and 4 set. Each flag must come out as 1 and
  // not as its mask value, such as 0x10.
  EXPECT_EQ ((std::vector<int>{ All.PdaValid, All.DpaValid, All.Interrupt, All.Viral }), (std::vector<int>{ 1, 1, 1, 1 }));
  const MEDIA_ERROR_LOG_INFO &None = Entries[1].Media;
  EXPECT_EQ ((std::vector<int>{ None.PdaValid, None.DpaValid, None.Interrupt, None.Viral }), (std::vector<int>{ 0, 0, 0, 0 }));
  EXPECT_EQ (std::memcmp (&Entries[2], &Zero, sizeof (Zero)), 0);
}

TEST_F (ErrorLogOpsTest, AFailingModuleKeepsTheRecordsGatheredBefore) {
  sim::Platform P = sim::DefaultPlatform ();
  FillMediaLog (P.Modules[0], 7);
  FillMediaLog (P.Modules[1], 5);
  FillMediaLog (P.Modules[2], 5);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // Failing is the index of the module that gets the fault, and Records is what must remain: the 7
  // of the first module when the second fails, none when the first one does.
  struct Case {
    const char     *Name;
    size_t          Failing;
    sim::FaultKind  Kind;
    uint16_t        Status;
    UINT32          Records;
  } Cases[] = {
    { "firmware status", 1, sim::FaultKind::FirmwareStatus, FIS_STS_INTERNAL_DEVICE_ERR, 7 },
    { "busy", 1, sim::FaultKind::Busy, 0, 7 },
    { "no response", 1, sim::FaultKind::NoResponse, 0, 7 },
    { "first module", 0, sim::FaultKind::FirmwareStatus, FIS_STS_UNSUPPORTED_CMD, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    AddFault (C.Failing, 0x08, 0x05, C.Kind, C.Status);
    sim::ClearTraffic ();
    StatusPtr          Status = NewStatus ();
    FW_ERROR_LOG_ENTRY Entries[20];
    UINT32             Count = 20;
    // The result is an error although Count and the records gathered so far are valid. A caller
    // can therefore use the first Count records even after EFI_DEVICE_ERROR.
    EXPECT_EQ (ReadLog ({ Id (0), Id (1), Id (2) }, 0, 1, 0, &Count, Entries, Status.get ()), EFI_DEVICE_ERROR);
    EXPECT_EQ (Count, C.Records);
    for (UINT32 I = 0; I < C.Records; ++I) {
      EXPECT_EQ (Entries[I].DimmID, Id (0));
      EXPECT_EQ (Entries[I].Media.SequenceNum, I + 1);
    }
    // The loop ends at the failure: nothing reaches the third module.
    for (const Request &R : Sent ()) {
      EXPECT_NE (R.Handle, Handle (2));
    }
    // Without this the second module's fault would still be there in the next case.
    ClearFaults ();
  }
}

TEST_F (ErrorLogOpsTest, TargetsMustBeKnownAndManageable) {
  sim::Platform P = sim::DefaultPlatform ();
  // The changed vendor id makes this module unmanageable to the driver. Naming it is an error,
  // while a read without ids passes over it.
  P.Modules[3].SubsystemVendorId = 0x1234;
  // Manageable but not functional: its log is still read, over SMBus.
  P.Modules[4].DdrtDown = true;
  FillMediaLog (P.Modules[4], 4);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The large payload is a DDRT service: the SMBus path asks for the info first.
  SetTransportAttributes (FisTransportAuto, FisPayloadAuto);

  struct Case {
    const char          *Name;
    std::vector<UINT16> Ids;
    EFI_STATUS          Expected;
    NVM_STATUS          General;
  } Cases[] = {
    { "unknown module", { 0x7777 }, EFI_INVALID_PARAMETER, NVM_ERR_DIMM_NOT_FOUND },
    { "unmanageable module", { Id (3) }, EFI_INVALID_PARAMETER, NVM_ERR_DIMM_EXCLUDED },
    { "module over SMBus", { Id (4) }, EFI_SUCCESS, NVM_SUCCESS },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    StatusPtr          Status = NewStatus ();
    FW_ERROR_LOG_ENTRY Entries[8];
    UINT32             Count = 8;
    EXPECT_EQ (ReadLog (C.Ids, 0, 1, 0, &Count, Entries, Status.get ()), C.Expected);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    // A rejected target must leave a zero count and no traffic. The checks after this block apply
    // only to a read that took place.
    if (EFI_ERROR (C.Expected)) {
      EXPECT_EQ (Count, 0u);
      EXPECT_TRUE (Sent ().empty ());
      continue;
    }
    EXPECT_EQ (Count, 4u);
    const std::vector<sim::TrafficEntry> Reads = SentOf (0x08, 0x05);
    ASSERT_FALSE (Reads.empty ());
    // The payload size is automatic, yet the first request is for the info and not the large one,
    // because this module is reached over SMBus.
    EXPECT_EQ (Reads[0].Input[0], ERROR_LOG_REQUEST_INFO);
    for (const sim::TrafficEntry &E : Reads) {
      EXPECT_TRUE (E.OverSmbus);
    }
  }

  // Without ids every manageable module is read, the unmanageable one not.
  sim::ClearTraffic ();
  StatusPtr                       Status = NewStatus ();
  std::vector<FW_ERROR_LOG_ENTRY> Entries (64);
  UINT32                          Count = 64;
  // An empty id list means all manageable modules. Only module 4 was given entries, so 64 records
  // of room are far from full and the walk goes on to the last module checked, number 11.
  EXPECT_EQ (ReadLog ({}, 0, 1, 0, &Count, Entries.data (), Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Count, 4u);
  // The unmanageable module is skipped without an error here, unlike when it is named.
  EXPECT_FALSE (SentTo (Handle (3), 0x08, 0x05));
  EXPECT_TRUE (SentTo (Handle (11), 0x08, 0x05));
}

// --- InjectError -------------------------------------------------------------

// The optional arguments of an injection; what is not given is NULL.
struct Arguments {
  // The default initialisers let a case name only the arguments it needs, as in { .Temperature =
  // 85 }. The others remain empty and reach the driver as NULL.
  std::optional<UINT16> Temperature = std::nullopt;
  std::optional<UINT64> Address     = std::nullopt;
  std::optional<UINT8>  PoisonType  = std::nullopt;
  std::optional<UINT8>  Percentage  = std::nullopt;
};

EFI_STATUS Inject (std::vector<UINT16> Ids, UINT8 Type, UINT8 Clear, Arguments A, COMMAND_STATUS *pStatus) {
  // The pointers refer to the members of the by-value parameter A, so they are valid only until
  // this call returns.
  return InjectError (This, Ids.empty () ? nullptr : Ids.data (), static_cast<UINT32> (Ids.size ()), Type, Clear,
                      A.Temperature ? &*A.Temperature : nullptr, A.Address ? &*A.Address : nullptr,
                      A.PoisonType ? &*A.PoisonType : nullptr, A.Percentage ? &*A.Percentage : nullptr, pStatus);
}

// The 128-byte injection input with the given bytes set.
Bytes Payload (std::vector<std::pair<size_t, uint8_t>> Set) {
  // Starting from zeros means that a comparison also proves that the driver set no byte beyond
  // those listed. An offset of 128 or more throws.
  Bytes B (128, 0);
  for (const auto &[At, Value] : Set) {
    B.at (At) = Value;
  }
  return B;
}

TEST_F (ErrorLogOpsTest, EachTypeSendsItsPayloadThenTheBootStatusIsRead) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const UINT16 H = Handle (0);
  // Sub-opcode 0x02 takes an enable byte, then the temperature in sixteenths: 85 * 16 = 1360 =
  // 0x0550, so 0x50 and 0x05. 2048 * 16 = 0x8000 lies beyond the magnitude bits and leaves zero.
  // Sub-opcode 0x01 has the enable byte at 0, the poison type at 2 and the address from 4 on, low
  // byte first.
  struct Case {
    const char           *Name;
    UINT8                Type;
    UINT8                Clear;
    Arguments            Args;
    std::vector<Request> Before;     // the checks' reads ahead of the injection
    // Three injections differ by sub-opcode, but 0x03 is shared: byte 0 then selects the trigger,
    // with 1 for sparing, 4 for the fatal error, 8 for the percentage and 16 for the dirty
    // shutdown, and each has its own value byte further on.
    UINT8                SubOpcode;
    // For the percentage, byte 12 holds the value shifted left by one with the enable bit below
    // it: 50 * 2 + 1 = 0x65. Clearing drops only that bit, giving 0x64. The selector in byte 0 is
    // sent in both cases, since it says which trigger is meant.
    Bytes                Input;
    // Clearing the fatal media error has a success code of its own that asks for a power cycle.
    // The call still returns EFI_SUCCESS, so only the status object tells the two apart.
    NVM_STATUS           Code;
  } Cases[] = {
    { "temperature 85", ERROR_INJ_TEMPERATURE, 0, { .Temperature = 85 }, {}, 0x02,
      Payload ({ { 0, 1 }, { 1, 0x50 }, { 2, 0x05 } }), NVM_SUCCESS },
    { "temperature 2048 keeps to its bits", ERROR_INJ_TEMPERATURE, 0, { .Temperature = 2048 }, {}, 0x02,
      Payload ({ { 0, 1 } }), NVM_SUCCESS },
    { "temperature cleared", ERROR_INJ_TEMPERATURE, 1, { .Temperature = 85 }, {}, 0x02,
      Payload ({ { 1, 0x50 }, { 2, 0x05 } }), NVM_SUCCESS },
    { "poison", ERROR_INJ_POISON, 0, { .Address = 0x0000123456789000ull, .PoisonType = 2 },
      { { H, 0x02, 0x00 }, { H, 0x04, 0x04 } }, 0x01,
      Payload ({ { 0, 1 }, { 2, 2 }, { 5, 0x90 }, { 6, 0x78 }, { 7, 0x56 }, { 8, 0x34 }, { 9, 0x12 } }),
      NVM_SUCCESS },
    { "poison cleared", ERROR_INJ_POISON, 1, { .Address = 0x1000, .PoisonType = 4 },
      { { H, 0x02, 0x00 }, { H, 0x04, 0x04 } }, 0x01, Payload ({ { 2, 4 }, { 5, 0x10 } }), NVM_SUCCESS },
    { "package sparing", ERROR_INJ_PACKAGE_SPARING, 0, {}, { { H, 0x04, 0x03 } }, 0x03,
      Payload ({ { 0, 1 }, { 8, 1 } }), NVM_SUCCESS },
    { "percentage 50", ERROR_INJ_PERCENTAGE_REMAINING, 0, { .Percentage = 50 }, {}, 0x03,
      Payload ({ { 0, 8 }, { 12, 0x65 } }), NVM_SUCCESS },
    { "percentage cleared", ERROR_INJ_PERCENTAGE_REMAINING, 1, { .Percentage = 50 }, {}, 0x03,
      Payload ({ { 0, 8 }, { 12, 0x64 } }), NVM_SUCCESS },
    { "fatal media error", ERROR_INJ_FATAL_MEDIA_ERR, 0, {}, {}, 0x03, Payload ({ { 0, 4 }, { 11, 1 } }),
      NVM_SUCCESS },
    { "fatal media error cleared", ERROR_INJ_FATAL_MEDIA_ERR, 1, {}, {}, 0x03, Payload ({ { 0, 4 } }),
      NVM_SUCCESS_POWER_CYCLE_REQUIRED },
    { "dirty shutdown", ERROR_INJ_DIRTY_SHUTDOWN, 0, {}, {}, 0x03, Payload ({ { 0, 16 }, { 13, 1 } }),
      NVM_SUCCESS },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ Id (0) }, C.Type, C.Clear, C.Args, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (ObjectCode (Status.get (), 0), C.Code);
    // With a single target its code also becomes the general status.
    EXPECT_EQ (Status->GeneralStatus, C.Code);

    // The expected order is the checks' reads, one injection, then the boot-status refresh.
    // Comparing complete lists also rules out a repeated injection.
    std::vector<Request> Expected = C.Before;
    Expected.push_back ({ H, 0x0A, C.SubOpcode });
    EXPECT_EQ (Sent (), Expected + BootStatusRead (H));
    const std::vector<sim::TrafficEntry> Injections = SentOf (0x0A, C.SubOpcode);
    ASSERT_EQ (Injections.size (), 1u);
    EXPECT_EQ (Injections[0].InputSize, 128u);
    EXPECT_EQ (Injections[0].Input, C.Input);
  }
  // The module took them.
  EXPECT_EQ (SimPlatform ().Modules[0].LatchedDirtyShutdowns, 1u);
  // The cases ran on one module without a reset, so its state is the sum of them. Sparing was
  // injected and not cleared.
  EXPECT_TRUE (SimPlatform ().Modules[0].InjectedSparing);
  // The last temperature case was a clear, so the trigger must be off again.
  EXPECT_FALSE (SimPlatform ().Modules[0].InjectedTemperatureOn);
}

TEST_F (ErrorLogOpsTest, EveryModuleIsInjectedThenEveryBootStatusIsReadIntoItsRecord) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The media of the second module stopped being ready since binding start.
  SimPlatform ().Modules[1].Bsr = 0x0000000000100000ull;
  // The register is changed after Start, so the driver's own record of the module is out of date
  // until the refresh under test updates it.
  sim::PlatformChanged ();
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (Inject ({ Id (0), Id (1) }, ERROR_INJ_TEMPERATURE, 0, { .Temperature = 90 }, Status.get ()),
             EFI_SUCCESS);
  EXPECT_EQ (ObjectCode (Status.get (), 0), NVM_SUCCESS);
  EXPECT_EQ (ObjectCode (Status.get (), 1), NVM_SUCCESS);
  const std::vector<Request> Injections = { { Handle (0), 0x0A, 0x02 }, { Handle (1), 0x0A, 0x02 } };
  // Both injections come before the first register read. A loop that injected and refreshed module
  // by module would send the same requests in another order and fail here.
  EXPECT_EQ (Sent (), Injections + BootStatusRead (Handle (0)) + BootStatusRead (Handle (1)));
  // The refresh must store the raw register as well as the bitmask derived from it, both in the
  // driver's own record of the module.
  EXPECT_EQ (FindDimm (Id (1))->Bsr.AsUint64, 0x0000000000100000ull);
  EXPECT_EQ (FindDimm (Id (1))->BootStatusBitmask, DIMM_BOOT_STATUS_MEDIA_NOT_READY);
  EXPECT_EQ (FindDimm (Id (0))->BootStatusBitmask, DIMM_BOOT_STATUS_NORMAL);

  // A register that does not answer ends the refresh there, and is the result.
  SimPlatform ().Modules[0].Bsr = 0;
  sim::PlatformChanged ();
  sim::ClearTraffic ();
  Status = NewStatus ();
  // The injections succeeded, so both objects say success while the return value reports the
  // failed refresh. The two have to be looked at separately.
  EXPECT_EQ (Inject ({ Id (0), Id (1) }, ERROR_INJ_TEMPERATURE, 1, { .Temperature = 90 }, Status.get ()),
             EFI_NO_RESPONSE);
  EXPECT_EQ (ObjectCode (Status.get (), 0), NVM_SUCCESS);
  EXPECT_EQ (ObjectCode (Status.get (), 1), NVM_SUCCESS);
  // Clearing uses the same opcode and sub-opcode as injecting, so the earlier list fits again. The
  // second module's register is not read once the first one's has failed.
  EXPECT_EQ (Sent (), Injections + BootStatusRead (Handle (0)));
}

TEST_F (ErrorLogOpsTest, FirmwareFailuresAreObjectStatusesAndTheLastModuleDecides) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // First and Second are the object codes of the two modules. Expected follows the second: its
  // failure is returned, but a failure of the first is overwritten by the second's success and
  // shows only in the first's object.
  struct Case {
    const char            *Name;
    size_t                Failing;
    // An empty value selects another way to the same refusal: the module itself has injection
    // switched off and no fault is added.
    std::optional<sim::FaultKind> Kind;     // none: the module has injection disabled
    uint16_t              FisStatus;
    EFI_STATUS            Expected;
    NVM_STATUS            First;
    NVM_STATUS            Second;
  } Cases[] = {
    { "injection not enabled", 1, sim::FaultKind::FirmwareStatus, FIS_STS_INJECTION_DISABLED, EFI_UNSUPPORTED,
      NVM_SUCCESS, NVM_ERR_ERROR_INJECTION_BIOS_KNOB_DISABLED },
    { "module with injection disabled", 1, std::nullopt, 0, EFI_UNSUPPORTED, NVM_SUCCESS,
      NVM_ERR_ERROR_INJECTION_BIOS_KNOB_DISABLED },
    { "other firmware status", 1, sim::FaultKind::FirmwareStatus, FIS_STS_DATA_XFER_ERR, EFI_DEVICE_ERROR,
      NVM_SUCCESS, NVM_ERR_COMMAND_FAILED },
    { "busy", 1, sim::FaultKind::Busy, 0, EFI_DEVICE_ERROR, NVM_SUCCESS, NVM_ERR_COMMAND_FAILED },
    { "no response", 1, sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR, NVM_SUCCESS, NVM_ERR_COMMAND_FAILED },
    // The loop goes on past a failure; the last module's success is the result.
    { "first module fails", 0, sim::FaultKind::FirmwareStatus, FIS_STS_DATA_XFER_ERR, EFI_SUCCESS,
      NVM_ERR_COMMAND_FAILED, NVM_SUCCESS },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    if (C.Kind) {
      AddFault (C.Failing, 0x0A, 0x02, *C.Kind, C.FisStatus);
    } else {
      SimPlatform ().Modules[C.Failing].InjectionEnabled = false;
      sim::PlatformChanged ();
    }
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ Id (0), Id (1) }, ERROR_INJ_TEMPERATURE, 0, { .Temperature = 85 }, Status.get ()),
               C.Expected);
    EXPECT_EQ (ObjectCode (Status.get (), 0), C.First);
    EXPECT_EQ (ObjectCode (Status.get (), 1), C.Second);
    // Both modules are refreshed after a failed injection.
    EXPECT_TRUE (SentTo (Handle (0), 0xFD, 0x03));
    EXPECT_TRUE (SentTo (Handle (1), 0xFD, 0x03));
    ClearFaults ();
    // Runs for every case, since setting the flag again changes nothing where it was already on.
    SimPlatform ().Modules[C.Failing].InjectionEnabled = true;
    sim::PlatformChanged ();
  }
}

TEST_F (ErrorLogOpsTest, PoisonWantsAnUnlockedModuleAndStopsAtARunningScrub) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Arguments Poison = { .Address = 0x4000, .PoisonType = 2 };
  // The driver reads the security state, then the scrub state, and only then injects, so the
  // length of Sent shows where a case stopped. A locked or unreadable security state ends the
  // attempt but still leads to the refresh. An unreadable scrub state does not hold the injection
  // back.
  struct Case {
    const char           *Name;
    UINT32               SecurityState;
    // An int rather than a UINT8, so that -1 can mean no fault. Zero would not do, because 0x00 is
    // a real sub-opcode and is used by one of the cases.
    int                  FailingOpcode;   // -1: none
    int                  FailingSubOpcode;
    bool                 ScrubRunning;
    EFI_STATUS           Expected;
    NVM_STATUS           Code;
    std::vector<Request> Sent;
  } Cases[] = {
    { "locked", SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED, -1, -1, false, EFI_INVALID_PARAMETER,
      NVM_ERR_UNABLE_TO_GET_SECURITY_STATE, std::vector<Request>{ { Handle (0), 0x02, 0x00 } } + BootStatusRead (Handle (0)) },
    { "security state unreadable", 0, 0x02, 0x00, false, EFI_UNSUPPORTED, NVM_ERR_UNABLE_TO_GET_SECURITY_STATE,
      std::vector<Request>{ { Handle (0), 0x02, 0x00 } } + BootStatusRead (Handle (0)) },
    { "scrub state unreadable", 0, 0x04, 0x04, false, EFI_SUCCESS, NVM_SUCCESS,
      std::vector<Request>{ { Handle (0), 0x02, 0x00 }, { Handle (0), 0x04, 0x04 }, { Handle (0), 0x0A, 0x01 } } +
        BootStatusRead (Handle (0)) },
    { "scrub running", 0, -1, -1, true, EFI_DEVICE_ERROR, NVM_ERR_ARS_IN_PROGRESS,
      { { Handle (0), 0x02, 0x00 }, { Handle (0), 0x04, 0x04 } } },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::PmemModule &M = SimPlatform ().Modules[0];
    // Each case sets the security and scrub fields anew, so nothing is carried over from the one
    // before.
    M.SecurityState    = C.SecurityState;
    M.ArsRunning       = C.ScrubRunning ? 1 : 0;
    M.ArsStart         = 0x1000;
    M.ArsEnd           = 0x9000;
    // A running scrub is put between its limits, at 0x2000 in 0x1000 to 0x9000. An idle one stays
    // at its start.
    M.ArsCurrent       = C.ScrubRunning ? 0x2000 : 0x1000;
    sim::PlatformChanged ();
    if (C.FailingOpcode >= 0) {
      AddFault (0, C.FailingOpcode, C.FailingSubOpcode, sim::FaultKind::FirmwareStatus, FIS_STS_UNSUPPORTED_CMD);
    }
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ Id (0) }, ERROR_INJ_POISON, 0, Poison, Status.get ()), C.Expected);
    EXPECT_EQ (ObjectCode (Status.get (), 0), C.Code);
    EXPECT_EQ (Sent (), C.Sent);
    ClearFaults ();
  }

  // A scrub on the second module: the first is poisoned, the third untouched,
  // and no boot status is read.
  SimPlatform ().Modules[0].ArsRunning = 0;
  // The last case left a scrub running on the first module. It has been stopped above and is now
  // started on the second, so the loop meets it only after one successful injection.
  SimPlatform ().Modules[1].ArsRunning = 1;
  SimPlatform ().Modules[1].ArsStart   = 0x1000;
  SimPlatform ().Modules[1].ArsEnd     = 0x9000;
  SimPlatform ().Modules[1].ArsCurrent = 0x2000;
  sim::PlatformChanged ();
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (Inject ({ Id (0), Id (1), Id (2) }, ERROR_INJ_POISON, 0, Poison, Status.get ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (ObjectCode (Status.get (), 0), NVM_SUCCESS);
  EXPECT_EQ (ObjectCode (Status.get (), 1), NVM_ERR_ARS_IN_PROGRESS);
  // No object at all, rather than an error code: the loop ended before it came to the third
  // module.
  EXPECT_EQ (ObjectCode (Status.get (), 2), std::nullopt);
  const std::vector<Request> Expected = {
    { Handle (0), 0x02, 0x00 }, { Handle (0), 0x04, 0x04 }, { Handle (0), 0x0A, 0x01 },
    { Handle (1), 0x02, 0x00 }, { Handle (1), 0x04, 0x04 },
  };
  // The list ends with the second module's scrub check. A running scrub leaves the function at
  // once, so even the module that was just poisoned gets no refresh.
  EXPECT_EQ (Sent (), Expected);
}

TEST_F (ErrorLogOpsTest, PackageSparingWantsCapabilityEnablingAndTheRightSpares) {
  // Injecting needs a spare that is still available, and clearing needs that there is none: Spares
  // 1 with Clear 0 passes, as does 0 with 1, while equal values are refused. Capability and an
  // enabled policy are needed in both directions.
  struct Case {
    const char *Name;
    bool        Capable;
    UINT8       Enabled;
    UINT8       Spares;
    UINT8       Clear;
    UINT8       FisMajor;
    bool        PolicyFails;
    bool        Injected;
    EFI_STATUS  Expected;
    NVM_STATUS  Code;
  } Cases[] = {
    { "injected", true, 1, 1, 0, 2, false, true, EFI_SUCCESS, NVM_SUCCESS },
    { "not capable", false, 1, 1, 0, 2, false, false, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "sparing disabled", true, 0, 1, 0, 2, false, false, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "no spare to inject", true, 1, 0, 0, 2, false, false, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "cleared when no spare is left", true, 1, 0, 1, 2, false, true, EFI_SUCCESS, NVM_SUCCESS },
    { "nothing to clear", true, 1, 1, 1, 2, false, false, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
    { "policy unreadable", true, 1, 1, 0, 2, true, false, EFI_DEVICE_ERROR, NVM_ERR_COMMAND_FAILED },
    // This interface has no sparing policy: it reads as disabled without a command.
    { "interface without the policy", true, 1, 1, 0, 3, false, false, EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED },
  };
  // Every case on a module of its own: the capability is read at binding start.
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t I = 0; I < std::size (Cases); ++I) {
    sim::PmemModule &M      = P.Modules[I];
    // The two values differ only in bit 3, which decides here whether the module counts as capable
    // of package sparing.
    M.Sku                   = Cases[I].Capable ? 0x0002000Du : 0x00020005u;
    M.PackageSparingEnabled = Cases[I].Enabled;
    M.SparesAvailable       = Cases[I].Spares;
    M.FisMajor              = Cases[I].FisMajor;
    // Gives interface 3.0 for the row without a policy and 2.3 for the others. The API version is
    // set to match it below.
    M.FisMinor              = Cases[I].FisMajor == 3 ? 0 : 3;
    M.ApiMajor              = M.FisMajor;
    M.ApiMinor              = M.FisMinor;
  }
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  for (size_t I = 0; I < std::size (Cases); ++I) {
    const Case &C = Cases[I];
    SCOPED_TRACE (C.Name);
    if (C.PolicyFails) {
      AddFault (I, 0x04, 0x03, sim::FaultKind::FirmwareStatus, FIS_STS_INTERNAL_DEVICE_ERR);
    }
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ Id (I) }, ERROR_INJ_PACKAGE_SPARING, C.Clear, {}, Status.get ()), C.Expected);
    EXPECT_EQ (ObjectCode (Status.get (), I), C.Code);
    std::vector<Request> Expected;
    // The policy is read even for a module that is not capable or has sparing disabled. Only
    // interface 3 leaves the request out.
    if (C.FisMajor != 3) {
      Expected.push_back ({ Handle (I), 0x04, 0x03 });
    }
    if (C.Injected) {
      Expected.push_back ({ Handle (I), 0x0A, 0x03 });
    }
    // A refusal does not skip the refresh: the boot status is read in every case, also when
    // nothing was injected.
    EXPECT_EQ (Sent (), Expected + BootStatusRead (Handle (I)));
    ClearFaults ();
  }
}

TEST_F (ErrorLogOpsTest, ArgumentsAndTargetsAreCheckedBeforeAnyInjection) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[3].SubsystemVendorId = 0x1234;
  P.Modules[4].DdrtDown          = true;   // manageable, not functional
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // A valid temperature is passed throughout, so the null pointer under test is the only reason
  // for the rejection.
  UINT16 Temperature = 85;
  UINT16 Ids[]       = { Id (0) };

  // NULL arguments: general status 5 where there is a status to write.
  struct NullCase {
    const char *Name;
    bool        NullThis;
    bool        NullIds;
    bool        NullStatus;
  } NullCases[] = {
    { "protocol", true, false, false },
    { "ids with a count", false, true, false },
    { "command status", false, false, true },
  };
  sim::ClearTraffic ();
  for (const NullCase &C : NullCases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (InjectError (C.NullThis ? nullptr : This, C.NullIds ? nullptr : Ids, 1, ERROR_INJ_TEMPERATURE, 0,
                            &Temperature, nullptr, nullptr, nullptr, C.NullStatus ? nullptr : Status.get ()),
               EFI_INVALID_PARAMETER);
    if (!C.NullStatus) {
      EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
    }
  }
  EXPECT_TRUE (Sent ().empty ());

  // Missing arguments of the type: status 5 on the first target only.
  struct MissingCase {
    const char *Name;
    UINT8       Type;
    Arguments   Args;
  } MissingCases[] = {
    { "poison without address", ERROR_INJ_POISON, { .PoisonType = 1 } },
    { "poison without type", ERROR_INJ_POISON, { .Address = 0x1000 } },
    { "temperature without value", ERROR_INJ_TEMPERATURE, { .Address = 0x1000, .PoisonType = 1 } },
    { "percentage without value", ERROR_INJ_PERCENTAGE_REMAINING, { .Temperature = 85 } },
  };
  // Values that belong to another type must not stand in for a missing one: the temperature row
  // has an address and a poison type and is still refused.
  for (const MissingCase &C : MissingCases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ Id (0), Id (1) }, C.Type, 0, C.Args, Status.get ()), EFI_INVALID_PARAMETER);
    EXPECT_EQ (ObjectCode (Status.get (), 0), NVM_ERR_INVALID_PARAMETER);
    // The call returns at the first target, so the second gets no object. The empty traffic
    // checked below shows that no boot status is read either.
    EXPECT_EQ (ObjectCode (Status.get (), 1), std::nullopt);
  }
  EXPECT_TRUE (Sent ().empty ());

  // Targets: unknown, unmanageable, non-functional.
  struct TargetCase {
    const char *Name;
    UINT16      Id;
    NVM_STATUS  General;
  } TargetCases[] = {
    { "unknown", 0x7777, NVM_ERR_DIMM_NOT_FOUND },
    { "unmanageable", Id (3), NVM_ERR_DIMM_EXCLUDED },
    { "non-functional", Id (4), NVM_ERR_DIMM_EXCLUDED },
  };
  for (const TargetCase &C : TargetCases) {
    SCOPED_TRACE (C.Name);
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Inject ({ C.Id }, ERROR_INJ_TEMPERATURE, 0, { .Temperature = 85 }, Status.get ()),
               EFI_INVALID_PARAMETER);
    EXPECT_EQ (Status->GeneralStatus, C.General);
  }
  EXPECT_TRUE (Sent ().empty ());

  // An unknown type sends nothing but the boot-status reads and records nothing.
  StatusPtr Status = NewStatus ();
  // Type 7 matches none of the injections. The call still succeeds, so success alone does not
  // prove that something was injected. Zero object statuses is what tells this case apart.
  EXPECT_EQ (Inject ({ Id (0), Id (1) }, 7, 0, {}, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->ObjectStatusCount, 0);
  EXPECT_EQ (Sent (), BootStatusRead (Handle (0)) + BootStatusRead (Handle (1)));
}

TEST_F (ErrorLogOpsTest, InjectionGoesOverSmbusWhenThatIsTheTransport) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // SMBus is forced here, although the module is functional and would otherwise be reached over
  // DDRT.
  SetTransportAttributes (FisTransportSmbus, FisPayloadSmall);
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (Inject ({ Id (0) }, ERROR_INJ_PERCENTAGE_REMAINING, 0, { .Percentage = 50 }, Status.get ()),
             EFI_SUCCESS);
  EXPECT_EQ (ObjectCode (Status.get (), 0), NVM_SUCCESS);
  const std::vector<sim::TrafficEntry> Injections = SentOf (0x0A, 0x03);
  ASSERT_EQ (Injections.size (), 1u);
  EXPECT_TRUE (Injections[0].OverSmbus);
  // The same bytes as the percentage case in the table of types: the transport must not change the
  // payload.
  EXPECT_EQ (Injections[0].Input, Payload ({ { 0, 8 }, { 12, 0x65 } }));
  EXPECT_TRUE (SimPlatform ().Modules[0].InjectedPercentageOn);
  // The simulated module decoded 50 from 0x65, which confirms the shift and the enable bit from
  // the receiving side.
  EXPECT_EQ (SimPlatform ().Modules[0].InjectedPercentage, 50);
}

}  // namespace
