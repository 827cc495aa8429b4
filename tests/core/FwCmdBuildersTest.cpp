// The single-exchange mailbox command builders against the simulated
// modules, through the real transport: what each one sends, what it makes of
// the answer, how a failure comes back; then the version gates and the
// answers that need a rule of their own.

#include <Library/MemoryAllocationLib.h>
#include <core/Dimm.h>
#include <core/MailboxCommands.h>

#include "CoreTestSupport.h"
#include "ScriptedModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;
using coretest::CoreSimTest;

// Copying the bytes allows any offset, aligned or not, and reads them in the byte order of the
// host. The caller must make sure that the whole value lies inside B, as nothing is checked here.
UINT16 Get16 (const Bytes &B, size_t At) {
  UINT16 V;
  std::memcpy (&V, B.data () + At, 2);
  return V;
}
UINT32 Get32 (const Bytes &B, size_t At) {
  UINT32 V;
  std::memcpy (&V, B.data () + At, 4);
  return V;
}
UINT64 Get64 (const Bytes &B, size_t At) {
  UINT64 V;
  std::memcpy (&V, B.data () + At, 8);
  return V;
}

// Commands the module saw, without the large-payload service around them.
std::vector<sim::TrafficEntry> Commands () {
  std::vector<sim::TrafficEntry> Out;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    // Only subopcodes 0 to 2 of 0xFD are left out. Subopcode 3 is the boot status register query,
    // a command under test, and has to stay in the count.
    if (!(E.Opcode == 0xFD && E.SubOpcode <= 0x02)) {
      Out.push_back (E);
    }
  }
  return Out;
}

// A builder that hands out a new buffer: its bytes, released again; on
// failure the pointer must be clear.
EFI_STATUS TakeBuffer (EFI_STATUS Status, UINT8 *pBuffer, size_t Size, Bytes &Answer) {
  // On failure Answer is left as it was. EXPECT_EQ does not end the function, so a buffer that
  // came back in spite of the error is still released after being reported.
  if (EFI_ERROR (Status)) {
    EXPECT_EQ (pBuffer, nullptr);
    ReleasePool (pBuffer);
    return Status;
  }
  EXPECT_NE (pBuffer, nullptr);
  if (pBuffer != nullptr) {
    Answer.assign (pBuffer, pBuffer + Size);
  }
  ReleasePool (pBuffer);
  return Status;
}

// A builder that fills the caller's buffer.
template <class F>
EFI_STATUS FillBuffer (size_t Size, Bytes &Answer, F Call) {
  // The fill value makes bytes the builder never wrote differ from zeros it did write.
  Answer.assign (Size, 0xEE);
  return Call (Answer.data ());
}

// One row describes one builder and serves two tests: the success test uses all of it, the failure
// test only the codes and Call. A new builder added to the table is thereby covered by both.
struct BuilderCase {
  const char                                          *Name;
  UINT8                                               Opcode;
  UINT8                                               SubOpcode;
  UINT32                                              InputSize;
  // Must not be longer than InputSize, because it is copied over a zero-filled vector of exactly
  // that size.
  Bytes                                               Input;     // leading bytes; the rest zero
  std::function<void (sim::PmemModule &)>             Prepare;
  // Runs under injected faults too, so it has to return the builder's status unchanged, and
  // expectations inside it must hold for a failed command as well.
  std::function<EFI_STATUS (DIMM *, Bytes &)>         Call;
  std::function<void (const Bytes &, const sim::PmemModule &)> Check;
};

// The step of 7 is odd, so the values repeat only after 256 bytes. Within the sizes used here no
// two bytes are equal, and a shifted or shortened copy cannot pass. Seed 0x31 starts 0x31, 0x38,
// 0x3F.
Bytes Pattern (size_t Size, UINT8 Seed) {
  Bytes B (Size);
  for (size_t i = 0; i < Size; ++i) {
    B[i] = static_cast<UINT8>(Seed + i * 7);
  }
  return B;
}

const Bytes kThresholds = Pattern (128, 0x31);
const Bytes kPolicyRecord = [] {
  // A record of this size is the two bytes of the interface version followed by the 128 bytes of
  // the command's payload.
  Bytes B = Pattern (FW_CMD_FIS_VERSION_RECORD_SIZE, 0x52);
  B[0] = 0xAA;   // the FIS bytes are not sent
  B[1] = 0xBB;
  return B;
}();
const Bytes kInjectTemperature = [] {
  // The temperature word starts at the odd offset 1, low byte first: 0x03C0 is 960, and 960 *
  // 0.0625 = 60.
  Bytes B (128, 0);
  B[0] = 1;       // on
  B[1] = 0xC0;    // 60 degrees in 0.0625 steps: 0x03C0
  B[2] = 0x03;
  return B;
}();

std::vector<BuilderCase> Cases () {
  return {
    { "device characteristics", 0x01, 0x01, 0, {}, nullptr,
      [] (DIMM *d, Bytes &A) {
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdDeviceCharacteristics (d, &p);
        return TakeBuffer (s, p, FW_CMD_FIS_VERSION_RECORD_SIZE, A);
      },
      [] (const Bytes &A, const sim::PmemModule &M) {
        EXPECT_EQ (A[0], M.FisMajor);
        EXPECT_EQ (A[1], M.FisMinor);
        // The module's own answer starts at offset 2, behind the version bytes that the builder
        // puts in front, so this word is the first one of the payload.
        EXPECT_EQ (Get16 (A, 2), EncodeFwTemperature (M.TemperatureLimits[0]));
      } },
    { "address range scrub state", 0x04, 0x04, 0, {},
      [] (sim::PmemModule &M) {
        // The scrub is running and the current address lies between start and end, which is the
        // combination that reads as in progress.
        M.ArsRunning = 1;
        M.ArsStart   = 0x1000;
        M.ArsEnd     = 0x9000;
        M.ArsCurrent = 0x5000;
      },
      [] (DIMM *d, Bytes &A) {
        UINT8 State = 0xEE;
        EFI_STATUS s = FwCmdGetARS (d, &State);
        // The output is set on a failed command too: the caller gets the unknown state and not the
        // value the variable held before.
        if (EFI_ERROR (s)) {
          EXPECT_EQ (State, ARS_STATUS_UNKNOWN);
        }
        A = { State };
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (A[0], ARS_STATUS_IN_PROGRESS); } },
    { "alarm thresholds", 0x04, 0x01, 0, {},
      [] (sim::PmemModule &M) { std::copy (kThresholds.begin (), kThresholds.end (), M.AlarmThresholds.begin ()); },
      [] (DIMM *d, Bytes &A) {
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdGetAlarmThresholds (d, &p);
        return TakeBuffer (s, p, 128, A);
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (A, kThresholds); } },
    { "boot status register", 0xFD, 0x03, 0, {},
      [] (sim::PmemModule &M) { M.Bsr = 0x0000000000110000ull; },
      [] (DIMM *d, Bytes &A) {
        // The prepared register has some bits set and others clear on purpose, since a value of
        // all zeros or all ones would be reported as no response.
        UINT64 Bsr = 0;
        EFI_STATUS s = FwCmdGetBsr (d, &Bsr);
        A.resize (8);
        std::memcpy (A.data (), &Bsr, 8);
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (Get64 (A, 0), 0x0000000000110000ull); } },
    { "command access policy", 0x06, 0xCA, 128, { 0x09, 0x03 }, nullptr,
      [] (DIMM *d, Bytes &A) {
        UINT8 Restriction = 0xEE;
        // The two codes name the command being asked about, not the one being sent; they travel as
        // the first two input bytes.
        EFI_STATUS s = FwCmdGetCommandAccessPolicy (d, 0x09, 0x03, &Restriction);
        A = { Restriction };
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (A[0], 1); } },
    { "command effect log count", 0x08, 0xFF, 128, { 1, 0, 0 }, nullptr,
      [] (DIMM *d, Bytes &A) {
        UINT32 Count = 0;
        EFI_STATUS s = FwCmdGetCommandEffectLogCount (d, &Count);
        A.resize (4);
        std::memcpy (A.data (), &Count, 4);
        return s;
      },
      // Every command of the simulated interface 2.3 but the FIPS-mode query.
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (Get32 (A, 0), 34u); } },
    { "DDRT I/O init info", 0x06, 0x06, 0, {}, [] (sim::PmemModule &M) { M.DdrtTrainingStatus = 3; },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetDdrtIoInitInfo (d, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (A[1], 3); } },
    { "partition info", 0x06, 0x02, 0, {},
      [] (sim::PmemModule &M) {
        // The module holds bytes while the answer counts pages of 4096 bytes: 32 GiB becomes
        // 8388608, which fits the 32-bit field.
        M.VolatileBytes   = 32 * sim::GiB;
        M.PersistentBytes = 96 * sim::GiB;
      },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetDimmPartitionInfo (d, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (Get32 (A, 0x00), 32 * sim::GiB / 4096);
        EXPECT_EQ (Get32 (A, 0x10), 96 * sim::GiB / 4096);
      } },
    { "error log info", 0x08, 0x05, 128, { 0x06 }, nullptr,
      [] (DIMM *d, Bytes &A) {
        Bytes Request (128, 0);
        // The two flags together form the single request byte 0x06 that the row expects as input.
        // With no large output asked for, the last two arguments are null and 0.
        Request[0] = ERROR_LOG_REQUEST_INFO | ERROR_LOG_TYPE_THERMAL;
        A.assign (128, 0xEE);
        return FwCmdGetErrorLog (d, Request.data (), A.data (), 128, nullptr, 0);
      },
      [] (const Bytes &A, const sim::PmemModule &M) { EXPECT_EQ (Get16 (A, 0), M.ErrorLogs[2].MaxEntries); } },
    { "extended ADR info", 0x06, 0xEA, 0, {},
      [] (sim::PmemModule &M) {
        // The present and the previous state are given different values, so a builder or reader
        // that swaps the two bytes is noticed.
        M.ExtendedAdrEnabled         = 1;
        M.PreviousExtendedAdrEnabled = 0;
      },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetExtendedAdrInfo (d, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (A[0], 1);
        EXPECT_EQ (A[1], 0);
      } },
    { "firmware image info", 0x08, 0x01, 0, {}, [] (sim::PmemModule &M) { M.MaxImage4K = 300; },
      [] (DIMM *d, Bytes &A) {
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdGetFirmwareImageInfo (d, &p);
        return TakeBuffer (s, p, 128, A);
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (Get16 (A, 6), 300); } },
    { "latch system shutdown state", 0x06, 0x09, 0, {},
      [] (sim::PmemModule &M) {
        M.LatchState         = 0;
        M.PreviousLatchState = 1;
      },
      [] (DIMM *d, Bytes &A) {
        return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetLatchSystemShutdownStateInfo (d, p); });
      },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (A[0], 0);
        EXPECT_EQ (A[1], 1);
      } },
    { "long operation status", 0x08, 0x04, 0, {},
      [] (sim::PmemModule &M) { M.LongOp = sim::LongOperation{ true, 0x03, 0x01, 0, 0, 0 }; },
      [] (DIMM *d, Bytes &A) {
        UINT8 Fis = 0xEE;
        EFI_STATUS s = FillBuffer (128, A, [d, &Fis] (UINT8 *p) { return FwCmdGetLongOperationStatus (d, &Fis, p); });
        // This check also runs in the failure test, so the status byte has to be written for every
        // kind of fault listed there, even when the module does not respond.
        EXPECT_NE (Fis, 0xEE);
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (A[0], 0x03);
        EXPECT_EQ (A[1], 0x01);
        EXPECT_EQ (Get16 (A, 2), 100);
      } },
    { "memory info page 3", 0x08, 0x03, 128, { 3 }, [] (sim::PmemModule &M) { M.PoisonInjections = 7; },
      [] (DIMM *d, Bytes &A) {
        VOID *p = nullptr;
        EFI_STATUS s = FwCmdGetMemoryInfoPage (d, 3, 128, &p);
        return TakeBuffer (s, static_cast<UINT8 *>(p), 128, A);
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (Get32 (A, 4), 7u); } },
    { "optional configuration data policy", 0x04, 0x06, 0, {},
      [] (sim::PmemModule &M) { std::copy (kThresholds.begin (), kThresholds.end (), M.OptionalConfigPolicy.begin ()); },
      [] (DIMM *d, Bytes &A) {
        // The builder writes the version bytes as well as the payload, so the caller must provide
        // the full record size; 128 bytes would be two too few.
        return FillBuffer (FW_CMD_FIS_VERSION_RECORD_SIZE, A,
                           [d] (UINT8 *p) { return FwCmdGetOptionalConfigurationDataPolicy (d, p); });
      },
      [] (const Bytes &A, const sim::PmemModule &M) {
        EXPECT_EQ (A[0], M.FisMajor);
        EXPECT_EQ (A[1], M.FisMinor);
        EXPECT_EQ (Bytes (A.begin () + 2, A.end ()), kThresholds);
      } },
    { "PMON registers", 0x04, 0x07, 1, { 2 }, [] (sim::PmemModule &M) { M.PmonSetting = 9; },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetPMONRegisters (d, 2, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) {
        // The first byte repeats the page that was asked for and the second carries the setting.
        EXPECT_EQ (A[0], 2);
        EXPECT_EQ (A[1], 9);
      } },
    { "package sparing policy", 0x04, 0x03, 0, {},
      [] (sim::PmemModule &M) {
        M.PackageSparingEnabled = 1;
        M.SparesAvailable       = 1;
      },
      [] (DIMM *d, Bytes &A) {
        // TakeBuffer does not fit here, because it expects a null pointer after a failure, while
        // this builder hands its buffer over in either case and leaves the release to the caller.
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdGetPackageSparingPolicy (d, &p);
        // The buffer is the caller's also on failure.
        EXPECT_NE (p, nullptr);
        if (p != nullptr) {
          A.assign (p, p + 128);
        }
        ReleasePool (p);
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (A[0], 1);
        EXPECT_EQ (A[2], 1);
      } },
    { "power management policy", 0x04, 0x02, 0, {}, [] (sim::PmemModule &M) { M.AveragePowerLimit = 12345; },
      [] (DIMM *d, Bytes &A) {
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdGetPowerManagementPolicy (d, &p);
        return TakeBuffer (s, p, FW_CMD_FIS_VERSION_RECORD_SIZE, A);
      },
      [] (const Bytes &A, const sim::PmemModule &M) {
        EXPECT_EQ (A[0], M.FisMajor);
        EXPECT_EQ (A[1], M.FisMinor);
        // Offset 3 of the payload is offset 5 of the record. The value 12345 is 0x3039, so both of
        // its bytes matter.
        EXPECT_EQ (Get16 (A, 2 + 3), 12345);
      } },
    { "security info", 0x02, 0x00, 0, {}, [] (sim::PmemModule &M) { M.SecurityState = 0x106; },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetSecurityInfo (d, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (Get32 (A, 0), 0x106u); } },
    { "security opt-in", 0x02, 0x02, 128, { 3, 0 }, [] (sim::PmemModule &M) { M.OptIns[3] = 0x55; },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetSecurityOptIn (d, 3, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) {
        // The answer repeats the code it belongs to, and the builder compares it with the one
        // requested before it accepts the answer.
        EXPECT_EQ (Get16 (A, 0), 3);
        EXPECT_EQ (Get32 (A, 4), 0x55u);
      } },
    { "SMART and health", 0x08, 0x00, 0, {}, [] (sim::PmemModule &M) { M.PercentageRemaining = 77; },
      [] (DIMM *d, Bytes &A) {
        UINT8 *p = nullptr;
        EFI_STATUS s = FwCmdGetSmartAndHealth (d, &p);
        return TakeBuffer (s, p, 128, A);
      },
      [] (const Bytes &A, const sim::PmemModule &) { EXPECT_EQ (A[9], 77); } },
    { "viral policy", 0x06, 0x0A, 0, {},
      [] (sim::PmemModule &M) {
        M.ViralEnabled = 1;
        M.ViralState   = 1;
      },
      [] (DIMM *d, Bytes &A) { return FillBuffer (128, A, [d] (UINT8 *p) { return FwCmdGetViralPolicy (d, p); }); },
      [] (const Bytes &A, const sim::PmemModule &) {
        EXPECT_EQ (A[0], 1);
        EXPECT_EQ (A[1], 1);
      } },
    { "inject temperature", 0x0A, 0x02, 128, kInjectTemperature, nullptr,
      [] (DIMM *d, Bytes &A) {
        // On success the status byte must come back as 0, so the start value has to be something
        // else.
        UINT8 Fis = 0xEE;
        EFI_STATUS s = FwCmdInjectError (d, 0x02, kInjectTemperature.data (), &Fis);
        A = { Fis };
        return s;
      },
      [] (const Bytes &A, const sim::PmemModule &M) {
        EXPECT_EQ (A[0], 0);
        EXPECT_TRUE (M.InjectedTemperatureOn);
        EXPECT_EQ (M.InjectedTemperature, 0x03C0);
      } },
    { "set alarm thresholds", 0x05, 0x01, 128, kThresholds, nullptr,
      [] (DIMM *d, Bytes &) { return FwCmdSetAlarmThresholds (d, kThresholds.data ()); },
      [] (const Bytes &, const sim::PmemModule &M) {
        // A setter returns no data, so the proof is the state of the simulated module after the
        // command.
        EXPECT_EQ (Bytes (M.AlarmThresholds.begin (), M.AlarmThresholds.end ()), kThresholds);
      } },
    { "set optional configuration data policy", 0x05, 0x06, 128, Bytes (kPolicyRecord.begin () + 2, kPolicyRecord.end ()),
      nullptr, [] (DIMM *d, Bytes &) { return FwCmdSetOptionalConfigurationDataPolicy (d, kPolicyRecord.data ()); },
      [] (const Bytes &, const sim::PmemModule &M) {
        // What arrives begins at the third byte of the caller's record. Had the version bytes been
        // sent too, everything would be two places off.
        EXPECT_EQ (Bytes (M.OptionalConfigPolicy.begin (), M.OptionalConfigPolicy.end ()),
                   Bytes (kPolicyRecord.begin () + 2, kPolicyRecord.end ()));
      } },
    { "set PMON registers", 0x05, 0x07, 1, { 5 }, nullptr,
      [] (DIMM *d, Bytes &) { return FwCmdSetPMONRegisters (d, 5); },
      [] (const Bytes &, const sim::PmemModule &M) { EXPECT_EQ (M.PmonSetting, 5); } },
  };
}

class FwCmdBuilders : public CoreSimTest {
protected:
  // Ties a fault to the first module, whose handle is looked up in the current platform each time
  // because tests replace that platform.
  static UINT16 Handle () {
    const sim::Platform &P = sim::CurrentPlatform ();
    return sim::ShortHandle (P.Topo, P.Modules.at (0));
  }
  // Replaces the whole list, so nothing is left of an earlier fault and an empty list removes them
  // all. The change is announced only after the list is complete.
  static void SetFaults (std::vector<sim::Fault> Faults) {
    sim::CurrentPlatform ().Faults = std::move (Faults);
    sim::PlatformChanged ();
  }
};

TEST_F (FwCmdBuilders, EachSendsItsCommandAndReadsTheAnswer) {
  for (const BuilderCase &Case : Cases ()) {
    SCOPED_TRACE (Case.Name);
    // Each row starts from a new default platform; otherwise what one row prepares would leak into
    // the next. Prepare is optional and edits the copy before it becomes current.
    sim::Platform P = sim::DefaultPlatform ();
    if (Case.Prepare) {
      Case.Prepare (P.Modules.at (0));
    }
    sim::ReplacePlatform (P);
    sim::ClearTraffic ();
    auto pDimm = Dimm ();

    Bytes Answer;
    ASSERT_EQ (Case.Call (pDimm.get (), Answer), EFI_SUCCESS);
    const auto Sent = Commands ();
    // The checks below index the first entry, so the test has to stop here when the count is
    // wrong.
    ASSERT_EQ (Sent.size (), 1u);
    EXPECT_EQ (Sent[0].Opcode, Case.Opcode);
    EXPECT_EQ (Sent[0].SubOpcode, Case.SubOpcode);
    EXPECT_FALSE (Sent[0].OverSmbus);
    EXPECT_EQ (Sent[0].InputSize, Case.InputSize);
    // The full input is compared, padding included: a stray byte behind the leading ones fails the
    // row.
    Bytes Input (Case.InputSize, 0);
    std::copy (Case.Input.begin (), Case.Input.end (), Input.begin ());
    EXPECT_EQ (Sent[0].Input, Input);
    // The module is read again after the command, so that the rows for setters see what was
    // stored.
    Case.Check (Answer, SimModule (0));
  }
}

TEST_F (FwCmdBuilders, EachTurnsAFailedCommandIntoItsStatus) {
  struct Failure {
    sim::FaultKind Kind;
    UINT16         Status;
    EFI_STATUS     Expected;
  };
  // The same outcome is required of all builders, whatever they do with a good answer. Where the
  // kind of fault alone decides, the status is given as 0.
  const Failure Failures[] = {
    { sim::FaultKind::FirmwareStatus, 0x07, EFI_SECURITY_VIOLATION },
    { sim::FaultKind::FirmwareStatus, 0x14, EFI_NO_MEDIA },
    { sim::FaultKind::FirmwareStatus, 0x09, EFI_ABORTED },
    { sim::FaultKind::Busy, 0, EFI_NO_RESPONSE },
    { sim::FaultKind::GeneralStatus, 3, EFI_ABORTED },
    { sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR },
  };
  for (const BuilderCase &Case : Cases ()) {
    SCOPED_TRACE (Case.Name);
    auto pDimm = Dimm ();
    for (const Failure &F : Failures) {
      // Puts kind and status into one readable number: status 0x14 adds 20 to a thousand times the
      // kind.
      SCOPED_TRACE (static_cast<int>(F.Kind) * 1000 + F.Status);
      sim::Fault Fault;
      Fault.DeviceHandle = Handle ();
      // The fault is bound to the codes of this row, so other traffic, such as the large-payload
      // service, is not hit by it.
      Fault.Opcode       = Case.Opcode;
      Fault.SubOpcode    = Case.SubOpcode;
      Fault.Kind         = F.Kind;
      Fault.Status       = F.Status;
      SetFaults ({ Fault });
      sim::ClearTraffic ();
      Bytes Answer;
      EXPECT_EQ (Case.Call (pDimm.get (), Answer), F.Expected);
      // One command means that the failure is passed on at once and not tried again, a busy module
      // included.
      EXPECT_EQ (Commands ().size (), 1u);
    }
    // The last fault would otherwise still be in place when the next row makes its record.
    SetFaults ({});
  }
}

TEST_F (FwCmdBuilders, NullArgumentsSendNothing) {
  auto   pDimm = Dimm ();
  DIMM   *d    = pDimm.get ();
  UINT8  *p    = nullptr;
  UINT8  Buffer[FW_CMD_FIS_VERSION_RECORD_SIZE] = {};
  UINT8  Byte  = 0;
  UINT32 Count = 0;
  UINT64 Wide  = 0;
  UINT64 *pEntries = nullptr;
  // Left unset because only its address is passed, and the call has to refuse its other argument
  // before using it.
  FW_ERROR_LOG_ENTRY Entry;

  sim::ClearTraffic ();
  // The calls run in the order written, as the elements of a braced list are evaluated from left
  // to right. The index in the failure message therefore counts them from 0, two to most lines.
  const EFI_STATUS Results[] = {
    FwCmdDeviceCharacteristics (nullptr, &p),   FwCmdDeviceCharacteristics (d, nullptr),
    FwCmdDisableARS (nullptr),                  FwCmdGetARS (d, nullptr),
    FwCmdGetAlarmThresholds (d, nullptr),       FwCmdGetBsr (d, nullptr),
    FwCmdGetCommandAccessPolicy (d, 1, 0, nullptr), FwCmdGetCommandEffectLogCount (d, nullptr),
    FwCmdGetCommandEffectLog (d, nullptr, &Count), FwCmdGetCommandEffectLog (d, &pEntries, nullptr),
    FwCmdGetDdrtIoInitInfo (d, nullptr),        FwCmdGetDimmPartitionInfo (nullptr, Buffer),
    FwCmdGetErrorLog (d, nullptr, Buffer, 128, nullptr, 0), FwCmdGetErrorCount (d, nullptr, nullptr),
    FwCmdGetExtendedAdrInfo (d, nullptr),       FwCmdGetFirmwareImageInfo (d, nullptr),
    FwCmdGetFwDebugLog (d, 1, nullptr, &Wide, nullptr), FwCmdGetFwDebugLog (d, 1, &p, nullptr, nullptr),
    FwCmdGetLatchSystemShutdownStateInfo (d, nullptr), FwCmdGetLongOperationStatus (d, nullptr, Buffer),
    FwCmdGetLongOperationStatus (d, &Byte, nullptr), FwCmdGetMemoryInfoPage (d, 0, 128, nullptr),
    FwCmdGetOptionalConfigurationDataPolicy (d, nullptr), FwCmdGetPMONRegisters (d, 0, nullptr),
    FwCmdGetPackageSparingPolicy (d, nullptr),  FwCmdGetPowerManagementPolicy (d, nullptr),
    FwCmdGetSecurityInfo (d, nullptr),          FwCmdGetSecurityOptIn (d, 3, nullptr),
    FwCmdGetSmartAndHealth (d, nullptr),        FwCmdGetViralPolicy (d, nullptr),
    FwCmdInjectError (d, 1, nullptr, &Byte),    FwCmdInjectError (d, 1, Buffer, nullptr),
    FwCmdSetAlarmThresholds (d, nullptr),       FwCmdSetOptionalConfigurationDataPolicy (d, nullptr),
    FwCmdSetPMONRegisters (nullptr, 1),
    GetAndParseFwErrorLogForDimm (d, 0, FALSE, 0, 1, nullptr, &Entry),
    GetAndParseFwErrorLogForDimm (d, 0, FALSE, 0, 1, &Count, nullptr),
  };
  for (size_t i = 0; i < sizeof (Results) / sizeof (Results[0]); ++i) {
    EXPECT_EQ (Results[i], EFI_INVALID_PARAMETER) << "call " << i;
  }
  // This looks at the unfiltered traffic, so not even a step of the large-payload service may have
  // gone out.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// The version gates answer before anything is sent.
TEST_F (FwCmdBuilders, VersionGatesSendNothingBelowTheirInterface) {
  struct Gate {
    const char *Name;
    UINT8      FisMajor;
    UINT8      FisMinor;
    std::function<EFI_STATUS (DIMM *)> Call;
    EFI_STATUS Expected;
    size_t     Sent;
  };
  Bytes Buffer (128);
  // The code is copied into the inner lambda because the parameter is gone by the time the gate is
  // called. The buffer is taken by reference and has to outlive the table.
  const auto OptIn = [&Buffer] (UINT16 Code) {
    return [&Buffer, Code] (DIMM *d) { return FwCmdGetSecurityOptIn (d, Code, Buffer.data ()); };
  };
  const auto MemoryPage = [] (UINT8 Page) {
    return [Page] (DIMM *d) {
      VOID *p = nullptr;
      EFI_STATUS s = FwCmdGetMemoryInfoPage (d, Page, 128, &p);
      // The buffer is released whatever the status, as this table is about the gate and not about
      // the contents.
      ReleasePool (p);
      return s;
    };
  };
  // The rows stand on both sides of a limit where they can: opt-in 3 is refused on 2.1 and sent on
  // 2.2, opt-in 1 is refused on 2.2 and sent on 2.3. The major number counts before the minor one,
  // so page 4 passes on 2.0 but not on 1.5.
  const Gate Gates[] = {
    { "page 4 on FIS 1.5", 1, 5, MemoryPage (4), EFI_UNSUPPORTED, 0 },
    { "page 3 on FIS 1.5", 1, 5, MemoryPage (3), EFI_SUCCESS, 1 },
    { "page 4 on FIS 2.0", 2, 0, MemoryPage (4), EFI_SUCCESS, 1 },
    { "extended ADR on FIS 1.5", 1, 5, [&Buffer] (DIMM *d) { return FwCmdGetExtendedAdrInfo (d, Buffer.data ()); },
      EFI_UNSUPPORTED, 0 },
    { "opt-in 3 on FIS 2.1", 2, 1, OptIn (3), EFI_UNSUPPORTED, 0 },
    { "opt-in 3 on FIS 2.2", 2, 2, OptIn (3), EFI_SUCCESS, 1 },
    { "opt-in 1 on FIS 2.2", 2, 2, OptIn (1), EFI_UNSUPPORTED, 0 },
    { "opt-in 1 on FIS 2.3", 2, 3, OptIn (1), EFI_SUCCESS, 1 },
    { "opt-in 4 on FIS 3.0", 3, 0, OptIn (4), EFI_SUCCESS, 1 },
    { "opt-in 2 on FIS 1.9", 1, 9, OptIn (2), EFI_UNSUPPORTED, 0 },
  };
  for (const Gate &G : Gates) {
    SCOPED_TRACE (G.Name);
    EditModules ([&G] (sim::PmemModule &M) {
      M.FisMajor = G.FisMajor;
      M.FisMinor = G.FisMinor;
    });
    // The record is made after the edit. A gate that sends nothing has only the record from which
    // to learn the version.
    auto pDimm = Dimm ();
    sim::ClearTraffic ();
    EXPECT_EQ (G.Call (pDimm.get ()), G.Expected);
    EXPECT_EQ (Commands ().size (), G.Sent);
  }
}

TEST_F (FwCmdBuilders, PackageSparingPolicyOfFis3IsZeroWithoutTraffic) {
  EditModules ([] (sim::PmemModule &M) {
    M.FisMajor = 3;
    M.FisMinor = 0;
  });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  UINT8 *p = nullptr;
  ASSERT_EQ (FwCmdGetPackageSparingPolicy (pDimm.get (), &p), EFI_SUCCESS);
  ASSERT_NE (p, nullptr);
  // From this interface on the caller gets a zeroed policy with success, and cannot tell from the
  // status that the module was never asked.
  EXPECT_EQ (Bytes (p, p + 128), Bytes (128, 0));
  ReleasePool (p);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (FwCmdBuilders, ScrubStateFollowsTheAddresses) {
  struct Scrub {
    UINT8  Running;
    UINT64 Start;
    UINT64 End;
    UINT64 Current;
    UINT8  Expected;
  };
  // A current address of zero or equal to the start means not started, whether or not the scrub
  // runs. At the end it is completed once stopped, but still in progress while running. In
  // between, the running flag chooses between in progress and aborted. Past the end (0xA000 after
  // 0x9000) or before the start (0x2000 before 0x5000) the state is unknown.
  const Scrub Cases[] = {
    { 0, 0x1000, 0x9000, 0x9000, ARS_STATUS_COMPLETED },
    { 0, 0x1000, 0x9000, 0x5000, ARS_STATUS_ABORTED },
    { 1, 0x1000, 0x9000, 0x1000, ARS_STATUS_NOT_STARTED },
    { 0, 0x1000, 0x9000, 0x0000, ARS_STATUS_NOT_STARTED },
    { 1, 0x1000, 0x9000, 0x5000, ARS_STATUS_IN_PROGRESS },
    { 1, 0x1000, 0x9000, 0x9000, ARS_STATUS_IN_PROGRESS },
    { 0, 0x1000, 0x9000, 0xA000, ARS_STATUS_UNKNOWN },
    { 1, 0x5000, 0x9000, 0x2000, ARS_STATUS_UNKNOWN },
  };
  for (const Scrub &S : Cases) {
    SCOPED_TRACE (S.Current);
    EditModules ([&S] (sim::PmemModule &M) {
      M.ArsRunning = S.Running;
      M.ArsStart   = S.Start;
      M.ArsEnd     = S.End;
      M.ArsCurrent = S.Current;
    });
    auto  pDimm = Dimm ();
    UINT8 State = 0xEE;
    ASSERT_EQ (FwCmdGetARS (pDimm.get (), &State), EFI_SUCCESS);
    EXPECT_EQ (State, S.Expected);
  }
}

TEST_F (FwCmdBuilders, BootStatusRegisterOfNoneOrAllOnesIsNoResponse) {
  for (const UINT64 Value : { 0ull, ~0ull }) {
    EditModules ([Value] (sim::PmemModule &M) { M.Bsr = Value; });
    auto   pDimm = Dimm ();
    UINT64 Bsr   = 0x1234;
    EXPECT_EQ (FwCmdGetBsr (pDimm.get (), &Bsr), EFI_NO_RESPONSE);
    // The register value is handed out although the call reports an error, so the start value
    // 0x1234 must be gone.
    EXPECT_EQ (Bsr, Value);
  }
}

TEST_F (FwCmdBuilders, OptInAnswerForAnotherCodeIsNotFound) {
  auto pDimm = Dimm ();
  // The simulated module would repeat the right code, so a scripted one gives the answer. The
  // command itself succeeds; the low byte of the first word is what makes the builder reject it.
  coretest::ScriptedModule Module ([] (const coretest::ScriptedModule::Command &, Bytes &) {
    coretest::ScriptedModule::Answer A;
    A.Output.assign (128, 0);
    A.Output[0] = 2;    // asked for 3
    return A;
  });
  Bytes Buffer (128);
  EXPECT_EQ (FwCmdGetSecurityOptIn (pDimm.get (), 3, Buffer.data ()), EFI_NOT_FOUND);
  EXPECT_EQ (Module.Commands.size (), 1u);
}

TEST_F (FwCmdBuilders, AccessPolicyQueryThatTheModuleCannotAnswerIsUnsupported) {
  auto  pDimm = Dimm ();
  UINT8 Restriction = 0xEE;
  // The simulated module answers FIS status 1 for a command it keeps no policy for.
  sim::ClearTraffic ();
  EXPECT_EQ (FwCmdGetCommandAccessPolicy (pDimm.get (), 0x08, 0x00, &Restriction), EFI_UNSUPPORTED);
  // Unlike the scrub state, this output is left alone on failure, so callers must check the status
  // before they read it.
  EXPECT_EQ (Restriction, 0xEE);
  EXPECT_EQ (Commands ().size (), 1u);
}

TEST_F (FwCmdBuilders, FirmwareStatusComesBackAlsoOnFailure) {
  auto  pDimm = Dimm ();
  UINT8 Fis   = 0xEE;
  Bytes Buffer (128);

  // No long operation: status 10 (or 3 from an interface of 1.4 and earlier).
  EXPECT_EQ (FwCmdGetLongOperationStatus (pDimm.get (), &Fis, Buffer.data ()), EFI_NOT_STARTED);
  EXPECT_EQ (Fis, 10);
  EditModules ([] (sim::PmemModule &M) {
    M.FisMajor = 1;
    M.FisMinor = 4;
  });
  pDimm = Dimm ();
  EXPECT_EQ (FwCmdGetLongOperationStatus (pDimm.get (), &Fis, Buffer.data ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (Fis, 3);

  EditModules ([] (sim::PmemModule &M) { M.InjectionEnabled = false; });
  pDimm = Dimm ();
  // Reset so that the 3 from the call before cannot be mistaken for a new status.
  Fis   = 0xEE;
  EXPECT_EQ (FwCmdInjectError (pDimm.get (), 0x01, Buffer.data (), &Fis), EFI_UNSUPPORTED);
  EXPECT_EQ (Fis, 14);
}

TEST_F (FwCmdBuilders, MemoryInfoPageLargerThanTheAnswerIsRefused) {
  auto  pDimm = Dimm ();
  VOID *p     = nullptr;
  sim::ClearTraffic ();
  // One byte more than the 128-byte answer holds is refused before anything is sent, and the
  // pointer stays null.
  EXPECT_EQ (FwCmdGetMemoryInfoPage (pDimm.get (), 0, 129, &p), EFI_INVALID_PARAMETER);
  EXPECT_EQ (p, nullptr);
  EXPECT_TRUE (sim::Traffic ().empty ());

  // A smaller page takes that much of the answer.
  EditModules ([] (sim::PmemModule &M) { M.Counters = { 0x1111, 0x2222, 0x3333, 0x4444 }; });
  pDimm = Dimm ();
  ASSERT_EQ (FwCmdGetMemoryInfoPage (pDimm.get (), 0, 24, &p), EFI_SUCCESS);
  // The 24 bytes are exactly what the two reads below need: the second counter sits at offset 16
  // and its eight bytes end at 24. The buffer is copied first because it is released on the next
  // line.
  Bytes Page (static_cast<UINT8 *>(p), static_cast<UINT8 *>(p) + 24);
  ReleasePool (p);
  EXPECT_EQ (Get64 (Page, 0), 0x1111u);
  EXPECT_EQ (Get64 (Page, 16), 0x2222u);
}

TEST_F (FwCmdBuilders, ErrorLogRequestOutputsStayInTheirAreas) {
  auto  pDimm = Dimm ();
  Bytes Request (128, 0);
  Bytes Out (256);
  sim::ClearTraffic ();
  EXPECT_EQ (FwCmdGetErrorLog (pDimm.get (), Request.data (), Out.data (), 129, nullptr, 0), EFI_INVALID_PARAMETER);
  // The large size is one beyond the limit and has to be refused on the number alone, since Out
  // holds just 256 bytes.
  EXPECT_EQ (FwCmdGetErrorLog (pDimm.get (), Request.data (), nullptr, 0, Out.data (), FW_CMD_LARGE_PAYLOAD_SIZE + 1),
             EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (FwCmdBuilders, DisablingTheScrubWaitsUntilItStopped) {
  EditModules ([] (sim::PmemModule &M) {
    M.ArsRunning = 1;
    M.ArsStart   = 0x1000;
    M.ArsEnd     = 0x9000;
    M.ArsCurrent = 0x4000;
  });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  ASSERT_EQ (FwCmdDisableARS (pDimm.get ()), EFI_SUCCESS);
  const auto Sent = Commands ();
  // One command to disable the scrub and two status queries: the call returns only when the module
  // no longer reports the operation as running.
  ASSERT_EQ (Sent.size (), 3u);
  EXPECT_EQ (Sent[0].Opcode, 0x05);
  EXPECT_EQ (Sent[0].SubOpcode, 0x04);
  EXPECT_EQ (Sent[0].Input, Bytes (128, 0));
  // Busy once, then done.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ (Sent[i].Opcode, 0x08);
    EXPECT_EQ (Sent[i].SubOpcode, 0x04);
  }
  EXPECT_EQ (SimModule (0).ArsRunning, 0);

  // A refused disable is not polled.
  sim::Fault Fault;
  // No device handle is set here, unlike in the table of failures above, so the fault is selected
  // by the command codes.
  Fault.Opcode    = 0x05;
  Fault.SubOpcode = 0x04;
  Fault.Status    = 0x04;
  AddFault (Fault);
  sim::ClearTraffic ();
  EXPECT_EQ (FwCmdDisableARS (pDimm.get ()), EFI_UNSUPPORTED);
  // The count of one shows that the status query is skipped after a refusal and the error goes
  // straight back to the caller.
  EXPECT_EQ (Commands ().size (), 1u);
}

}  // namespace
