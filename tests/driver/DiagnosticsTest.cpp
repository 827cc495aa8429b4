// The diagnostic tests against the simulated platform: the framework's
// argument checks and states, and each test's messages for a healthy
// platform and for the faults the simulator can set.

#include "DriverFixture.h"

#include <driver/Diagnostics.h>
#include <driver/DiagnosticsConfig.h>
#include <sim/Wire.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;

// Handed to StartDiagnostic as its protocol argument. A null one is refused with
// EFI_INVALID_PARAMETER, which BadArgumentsLeaveAnEmptyRecord checks.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

// Copies a CHAR16 string up to its terminator, keeping the low byte of each character, so it suits
// the ASCII text these tests compare. A null pointer gives an empty string, which means an
// expectation of "" accepts both a missing text and an empty one.
std::string Narrow (const CHAR16 *p) {
  std::string S;
  for (; p != nullptr && *p != 0; ++p) {
    S.push_back (static_cast<char> (*p));
  }
  return S;
}

// A result record copied into plain strings.
struct Outcome {
  // Holds what StartDiagnostic returned, apart from the states below: a test can return
  // EFI_SUCCESS and still have the state Failed, or Aborted as in QuickHealthReadFailureAborts.
  EFI_STATUS  Rc = EFI_SUCCESS;
  // Tells a record with empty texts from no record, since both leave the strings below empty.
  bool        HasRecord = false;
  std::string TestName;
  std::string Message;
  std::string State;
  // The three arrays run in parallel: slot i holds the name, state text and message of the same
  // sub-test. An unused slot has an empty name.
  std::array<std::string, DIAG_MAX_SUBTESTS> SubName;
  std::array<std::string, DIAG_MAX_SUBTESTS> SubState;
  std::array<std::string, DIAG_MAX_SUBTESTS> SubMessage;

  // The sub-test of that name; fails the test when it did not run.
  size_t Sub (const std::string &Name) const {
    for (size_t i = 0; i < SubName.size (); ++i) {
      if (SubName[i] == Name) {
        return i;
      }
    }
    // ADD_FAILURE marks the test failed but does not stop it, so an index must still be returned.
    // Slot 0 exists whatever the record holds; a comparison that follows a failed lookup therefore
    // reads slot 0 and may fail as well.
    ADD_FAILURE () << "no sub-test " << Name;
    return 0;
  }
  const std::string &MessageOf (const std::string &Name) const { return SubMessage[Sub (Name)]; }
  const std::string &StateOf (const std::string &Name) const { return SubState[Sub (Name)]; }
};

// Runs one diagnostic and turns its record into an Outcome, so that callers have no driver memory
// to free. With the defaults it passes a null id list of count 0 and preference 0, which names
// modules by device handle.
Outcome RunDiagnostic (UINT8 Mask, std::vector<UINT16> Ids = {}, UINT8 Preference = 0) {
  Outcome           O;
  DIAG_TEST_RESULT *p = nullptr;
  O.Rc = StartDiagnostic (This, Ids.empty () ? nullptr : Ids.data (), (UINT32)Ids.size (), Mask, Preference, &p);
  // Tests the pointer and not Rc, because a refused call can still hand back a record. Going by Rc
  // would lose that record without freeing it.
  if (p != nullptr) {
    O.HasRecord = true;
    O.TestName  = Narrow (p->TestName);
    O.Message   = Narrow (p->Message);
    O.State     = Narrow (p->StateText);
    for (size_t i = 0; i < DIAG_MAX_SUBTESTS; ++i) {
      O.SubName[i]    = Narrow (p->SubTestName[i]);
      O.SubState[i]   = Narrow (p->SubTestStateText[i]);
      O.SubMessage[i] = Narrow (p->SubTestMessage[i]);
    }
    // Comes last because the strings read above belong to the record. The call takes the address
    // of the pointer and releases the record together with its texts.
    FreeDiagnosticResult (&p);
  }
  return O;
}

// Formats a value as the messages print a device handle: lower case, padded to at least four
// digits. For example 0x21 becomes "0x0021"; a larger value keeps all its digits, at most eight,
// which fits the buffer.
std::string Hex4 (UINT32 Value) {
  char Buffer[16];
  snprintf (Buffer, sizeof (Buffer), "0x%04x", Value);
  return Buffer;
}

// Replaces each occurrence of From. The search goes on behind the inserted text, so a To that
// contains From is not expanded again. From must not be empty: an empty string is found at any
// position and the loop would not end.
std::string Replace (std::string Text, const std::string &From, const std::string &To) {
  for (size_t At = Text.find (From); At != std::string::npos; At = Text.find (From, At + To.size ())) {
    Text.replace (At, From.size (), To);
  }
  return Text;
}

// The base value of the boot status cases. Its low 16 bits are 0x00F0, bits 16-17 hold 1, bits 27
// and 34 are set, and bits 24 and 29 are clear. Each case in QuickReportsBootStatusRegister
// disturbs one of these fields and leaves the rest healthy.
constexpr uint64_t kHealthyBsr = 0x00000004181500F0ull;

// Adds short ways to reach a simulated module and its identifiers. The helpers look the module up
// in the current platform on each call, so they follow a platform replaced in the middle of a
// test.
class DiagnosticsTest : public DriverFixture {
protected:
  static sim::PmemModule &Module (size_t Index) { return SimPlatform ().Modules.at (Index); }
  // Three identifiers of a module are in use and must not be mixed up: Id is what callers pass to
  // StartDiagnostic, Handle is the text found in messages, and Short is the address that faults
  // and recorded traffic go by.
  static UINT16 Id (size_t Index) { return Module (Index).PhysicalId; }
  static std::string Handle (size_t Index) { return Hex4 (DeviceHandleOf (Module (Index))); }
  static UINT16 Short (size_t Index) { return sim::ShortHandle (SimPlatform ().Topo, Module (Index)); }

  // The default platform with module 0 edited.
  static void EditFirst (const std::function<void (sim::PmemModule &)> &Edit) {
    // Starts from a fresh default platform, so edits and faults left by an earlier case of a loop
    // do not carry over. Callers run it before Start, so that the driver binds to the edited
    // modules.
    sim::Platform P = sim::DefaultPlatform ();
    Edit (P.Modules.at (0));
    sim::ReplacePlatform (std::move (P));
  }

  // Writes the alarm threshold block by byte offset: enable bits at 0, percentage at 2, media
  // temperature at 3, controller temperature at 5. In the enable bits 0x1 turns on the percentage
  // alarm, 0x2 the media alarm and 0x4 the controller alarm. SetAlarm (M, 0x2, 0, 29, 0) thus arms
  // a media alarm at 29 C and nothing else.
  static void SetAlarm (sim::PmemModule &M, uint16_t EnableBits, uint8_t Percentage, int MediaDegrees,
                        int ControllerDegrees) {
    // Clears the default thresholds first, so that only the values given here can trigger a
    // message.
    M.AlarmThresholds.fill (0);
    sim::wire::Put16 (M.AlarmThresholds.data (), EnableBits);
    M.AlarmThresholds[2] = Percentage;
    sim::wire::Put16 (M.AlarmThresholds.data () + 3, sim::wire::EncodeTemperature (MediaDegrees));
    sim::wire::Put16 (M.AlarmThresholds.data () + 5, sim::wire::EncodeTemperature (ControllerDegrees));
  }
};

// --- Framework -------------------------------------------------------------

struct HealthyCase {
  UINT8                    Mask;
  const char               *Name;
  const char               *Success;
  // Listed in slot order: entry i must be the name in slot i of the record.
  std::vector<std::string> SubTests;
};

// The baseline for the fault tests below: on the default platform each of the four tests reports
// Ok, its own success sentence and no sub-test messages. If this fails, look here first, since the
// other tests change one thing at a time from this state.
TEST_F (DiagnosticsTest, HealthyPlatformPassesEveryTest) {
  const HealthyCase Cases[] = {
    { 0x1, "Quick", "The quick health check succeeded.\n", { "Manageability", "Boot status", "Health" } },
    { 0x2, "Config", "The platform configuration check succeeded.\n",
      { "PMem module specs", "Duplicate PMem module", "System Capability", "Namespace LSA", "PCD" } },
    { 0x4, "Security", "The security check succeeded.\n", { "Encryption status", "Inconsistency" } },
    { 0x8, "FW", "The firmware consistency and settings check succeeded.\n",
      { "FW Consistency", "Viral Policy", "Threshold check", "System Time" } },
  };
  // One start serves the four runs, which also shows that running one diagnostic leaves the driver
  // able to run the next.
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (const HealthyCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    const Outcome O = RunDiagnostic (C.Mask);
    EXPECT_EQ (O.Rc, EFI_SUCCESS);
    EXPECT_EQ (O.TestName, C.Name);
    EXPECT_EQ (O.State, "Ok");
    EXPECT_EQ (O.Message, C.Success);
    // Walks the whole array and not only the expected names, so an additional sub-test is noticed
    // as well as a missing one.
    for (size_t i = 0; i < DIAG_MAX_SUBTESTS; ++i) {
      if (i < C.SubTests.size ()) {
        EXPECT_EQ (O.SubName[i], C.SubTests[i]);
        EXPECT_EQ (O.SubState[i], "Ok");
        EXPECT_EQ (O.SubMessage[i], "");
      } else {
        EXPECT_EQ (O.SubName[i], "");
      }
    }
  }
}

// A mask with several bits runs a single test, not a series. 0x3 has bits 0 and 1 and runs Quick;
// 0xC has bits 2 and 3 and runs Security; 0xA has bits 1 and 3 and runs Config.
TEST_F (DiagnosticsTest, LowestMaskBitChoosesTheOneTest) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (RunDiagnostic (0x3).TestName, "Quick");
  EXPECT_EQ (RunDiagnostic (0xC).TestName, "Security");
  EXPECT_EQ (RunDiagnostic (0xA).TestName, "Config");
}

// Separates two kinds of refusal. A bad preference, mask or id list gives EFI_INVALID_PARAMETER
// together with a record without name or message, which the caller must free. A null protocol
// gives the same status but leaves the result pointer null.
TEST_F (DiagnosticsTest, BadArgumentsLeaveAnEmptyRecord) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Must stay an id that no module of the default platform has. It is paired with a valid id
  // below, so one unknown entry is enough to refuse the whole list.
  const UINT16 Missing = 0x7777;
  struct Case {
    const char          *Name;
    UINT8               Mask;
    std::vector<UINT16> Ids;
    UINT8               Preference;
  };
  // One entry more than there are modules. Each entry is the id of a real module, so the
  // unknown-module check cannot be what refuses the list.
  std::vector<UINT16> TooMany (Dimms ().size () + 1, Id (0));
  // Mask 0x10 is the first bit above the four tests, which use bits 0 to 3, and preference 2 is
  // the first value past the accepted 0 and 1.
  const Case Cases[] = {
    { "preference above 1", 0x1, {}, 2 },
    { "no test bit", 0x10, {}, 0 },
    { "unknown module", 0x1, { Id (0), Missing }, 0 },
    { "more ids than modules", 0x1, TooMany, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    const Outcome O = RunDiagnostic (C.Mask, C.Ids, C.Preference);
    EXPECT_EQ (O.Rc, EFI_INVALID_PARAMETER);
    EXPECT_TRUE (O.HasRecord);
    EXPECT_EQ (O.TestName, "");
    EXPECT_EQ (O.Message, "");
  }
  // Calls StartDiagnostic directly, because RunDiagnostic always passes a valid protocol and a
  // valid result address.
  DIAG_TEST_RESULT *p = nullptr;
  EXPECT_EQ (StartDiagnostic (nullptr, nullptr, 0, 1, 0, &p), EFI_INVALID_PARAMETER);
  EXPECT_EQ (p, nullptr);
  EXPECT_EQ (StartDiagnostic (This, nullptr, 0, 1, 0, nullptr), EFI_INVALID_PARAMETER);
}

// State values are bit sets: 1 is Ok, 2 Warning, 4 Failed and 8 Aborted, and the highest set bit
// gives the text. So 0x6, Warning with Failed, reads "Failed", and 0x9, Ok with Aborted, reads
// "Aborted". No bits at all also reads "Ok".
TEST_F (DiagnosticsTest, StateTextFollowsTheHighestBit) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const struct {
    UINT8       SubState;
    const char *Text;
  } Cases[] = { { 0x0, "Ok" }, { 0x1, "Ok" }, { 0x3, "Warning" }, { 0x6, "Failed" }, { 0x9, "Aborted" } };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Text);
    DIAG_TEST_RESULT *p = (DIAG_TEST_RESULT *)AllocateZeroPool (sizeof (DIAG_TEST_RESULT));
    ASSERT_NE (p, nullptr);
    // A name marks a sub-test as having run. Only slot 1 gets one here, so slot 0 stays unnamed
    // and slot 2 has a state without a name; neither may influence the result.
    p->SubTestName[1]  = CatSPrintNew (u"Sub");
    p->SubTestState[1] = C.SubState;
    // A sub-test that never ran does not count.
    p->SubTestState[2] = DIAG_STATE_ABORTED;
    // Turns the state bits into texts for the sub-tests and for the test as a whole. The index
    // selects which test's success sentence is used.
    EXPECT_EQ (UpdateTestState (p, SECURITY_TEST_INDEX), EFI_SUCCESS);
    EXPECT_EQ (Narrow (p->SubTestStateText[1]), C.Text);
    EXPECT_EQ (Narrow (p->StateText), C.Text);
    // Slot 2 gets no state text, and the whole test follows slot 1 although slot 2 holds the
    // higher Aborted bit.
    EXPECT_EQ (Narrow (p->SubTestStateText[2]), "");
    // The success sentence is added only when nothing above Ok was recorded, hence for 0x0 and 0x1
    // but not for 0x3, 0x6 or 0x9.
    EXPECT_EQ (Narrow (p->Message), C.SubState <= 1 ? "The security check succeeded.\n" : "");
    FreeDiagnosticResult (&p);
  }
  EXPECT_EQ (UpdateTestState (nullptr, 0), EFI_INVALID_PARAMETER);
}

// A test-level message and the success sentence exclude each other: with a message already there,
// UpdateTestState leaves it alone even though the state is Ok. The success sentence is a default
// and not a trailer.
TEST_F (DiagnosticsTest, TestLevelMessageSuppressesTheSuccessMessage) {
  DIAG_TEST_RESULT *p = (DIAG_TEST_RESULT *)AllocateZeroPool (sizeof (DIAG_TEST_RESULT));
  ASSERT_NE (p, nullptr);
  ASSERT_EQ (AddDiagnosticsMessage (nullptr, 0, CatSPrintNew (u"first"), DIAG_STATE_OK, &p->Message, &p->State),
             EFI_SUCCESS);
  // The second call appends to the first text instead of replacing it. Each message ends with its
  // own newline, which gives "first\nsecond\n" below.
  ASSERT_EQ (AddDiagnosticsMessage (nullptr, 0, CatSPrintNew (u"second"), DIAG_STATE_OK, &p->Message, &p->State),
             EFI_SUCCESS);
  EXPECT_EQ (UpdateTestState (p, QUICK_TEST_INDEX), EFI_SUCCESS);
  EXPECT_EQ (Narrow (p->Message), "first\nsecond\n");
  EXPECT_EQ (Narrow (p->StateText), "Ok");
  // A missing pointer is refused; the text is still released (the leak check sees it).
  EXPECT_EQ (AddDiagnosticsMessage (nullptr, 0, CatSPrintNew (u"lost"), DIAG_STATE_OK, nullptr, &p->State),
             EFI_INVALID_PARAMETER);
  // A null text is refused in the same way as a null message pointer. Callers that pass the result
  // of CatSPrintNew straight in rely on this when the allocation fails.
  EXPECT_EQ (AddDiagnosticsMessage (nullptr, 0, nullptr, DIAG_STATE_OK, &p->Message, &p->State),
             EFI_INVALID_PARAMETER);
  FreeDiagnosticResult (&p);
  // The test indexes are 0 to 3, so 4 is the first one without a name.
  EXPECT_EQ (GetDiagnosticTestName (4), nullptr);
}

// --- Quick health check ------------------------------------------------------

struct BsrCase {
  const char *Name;
  uint64_t    Bsr;
  const char *Message;   // "%ls" stands for the module
};

// Each case changes one field of the healthy register and expects exactly one sentence. The low 16
// bits hold a checkpoint with the major part in the low byte: 0x05A1 is printed as 0xa1:0x5 and
// 0x1291 as 0x91:0x12. The major part also chooses between the firmware, ROM and CPU error
// sentences, and a checkpoint of zero means that BIOS POST did not finish.
TEST_F (DiagnosticsTest, QuickReportsBootStatusRegister) {
  const uint64_t Healthy = kHealthyBsr;
  // Masks clear a field before a new value is put in: ~0xFFFF clears the checkpoint and ~0x30000
  // clears bits 16-17, where 1 is healthy and 2 means a media error. Bits 24 and 29 report trouble
  // when set; bits 27 and 34 report it when clear.
  const BsrCase  Cases[] = {
    { "firmware init checkpoint", (Healthy & ~0xFFFFull) | 0x05A1,
      "The quick health check detected that the firmware on PMem module %ls has not initialized successfully, last "
      "known Major : Minor Checkpoint is 0xa1:0x5." },
    { "rom checkpoint", (Healthy & ~0xFFFFull) | 0x1291,
      "The quick health check detected that the ROM on PMem module %ls has failed to complete initialization, last "
      "known Major : Minor Checkpoint is 0x91:0x12." },
    { "cpu error checkpoint", (Healthy & ~0xFFFFull) | 0x00E1,
      "The quick health check detected that the firmware on PMem module %ls has an internal CPU error, last known "
      "Major:Minor Checkpoint is 0xe1:0x0." },
    { "bios post", Healthy & ~0xFFFFull,
      "The quick health check detected that PMem module %ls failed to initialize BIOS POST testing." },
    { "media error", (Healthy & ~0x30000ull) | 0x20000,
      "The quick health check detected that the firmware on PMem module %ls is reporting an error in the media." },
    { "media disabled", Healthy | (1ull << 24),
      "The quick health check detected that the firmware on PMem module %ls is reporting that the media is "
      "disabled." },
    { "reboot required", Healthy | (1ull << 29),
      "The quick health check detected that PMem module %ls is reporting reboot required." },
    { "ait dram", Healthy & ~(1ull << 27),
      "The quick health check detected that the firmware on PMem module %ls is reporting that the AIT Dram is not "
      "ready." },
    { "ddrt training", Healthy & ~(1ull << 34),
      "PMem module %ls is reporting that DDRT Training is not complete/failed." },
  };
  for (const BsrCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    EditFirst ([&] (sim::PmemModule &M) { M.Bsr = C.Bsr; });
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x1);
    EXPECT_EQ (O.Rc, EFI_SUCCESS);
    // Compares the complete text, so a second sentence caused by the same register value would
    // fail the case.
    EXPECT_EQ (O.MessageOf ("Boot status"), Replace (C.Message, "%ls", Handle (0)) + "\n");
    // Each of these conditions counts as Failed, a pending reboot included, and the sub-test's
    // state becomes the state of the whole test.
    EXPECT_EQ (O.StateOf ("Boot status"), "Failed");
    EXPECT_EQ (O.State, "Failed");
    EXPECT_EQ (O.Message, "");
    // Ends the case, so that the next pass can replace the platform and start the driver on it.
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// The register stays healthy here, bit 34 included. The message therefore comes from the separate
// training status read, which the quick check does after the boot status register.
TEST_F (DiagnosticsTest, QuickReportsDdrtTrainingStatus) {
  EditFirst ([] (sim::PmemModule &M) { M.DdrtTrainingStatus = 2; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x1);
  EXPECT_EQ (O.MessageOf ("Boot status"),
             "PMem module " + Handle (0) + " is reporting that the DDRT IO Init is not complete.\n");
}

// When the boot status of a module cannot be read, the check reports that and goes on to the next
// module without asking the first for health data. An error status from the firmware and no answer
// at all are treated alike.
TEST_F (DiagnosticsTest, QuickUnreadableBsrSkipsHealth) {
  struct Case {
    const char     *Name;
    sim::FaultKind Kind;
    uint16_t       Status;
  };
  const Case Cases[] = {
    { "firmware status", sim::FaultKind::FirmwareStatus, 0x02 },
    { "no response", sim::FaultKind::NoResponse, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ReplacePlatform (sim::DefaultPlatform ());
    ASSERT_EQ (Start (), EFI_SUCCESS);
    // The fault names the target module, the opcode and sub-opcode of the boot status read, the
    // kind of fault and a firmware status. It is added after Start, so the driver has come up
    // normally and only the diagnostic meets it.
    SimPlatform ().Faults.push_back ({ Short (0), 0xFD, 0x03, C.Kind, C.Status, -1 });
    // Drops the traffic of the driver start. Otherwise reads done while binding could satisfy or
    // break the SentTo checks below.
    sim::ClearTraffic ();
    const Outcome O = RunDiagnostic (0x1);
    EXPECT_EQ (O.Rc, EFI_SUCCESS);
    EXPECT_EQ (O.MessageOf ("Boot status"), "The quick health check detected that the boot status register of PMem "
                                            "module " + Handle (0) + " is not readable.\n");
    EXPECT_EQ (O.StateOf ("Boot status"), "Failed");
    // No health data is read for that module.
    EXPECT_FALSE (SentTo (Short (0), 0x08, 0x00));
    EXPECT_TRUE (SentTo (Short (1), 0x08, 0x00));
    // The skipped module adds nothing to the Health sub-test, so Health reports only on the
    // remaining modules and stays Ok although the whole test does not.
    EXPECT_EQ (O.StateOf ("Health"), "Ok");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

struct HealthCase {
  const char                                  *Name;
  // Applied to module 0 of a fresh default platform by EditFirst.
  std::function<void (sim::PmemModule &)>     Edit;
  // A null pointer means that no message is expected.
  const char                                  *Message;  // "%ls" the preferred id, "%h" the device handle
  const char                                  *State;
};

// The alarm cases fix the comparisons at their edges. The media temperature is 30 C, so an alarm
// at 29 warns and one at 30 does not: only a reading above the threshold counts. A controller
// reading of 35 C over an alarm at 34 warns only while its enable bit is set. A dirty shutdown
// gives a message but leaves the state Ok.
TEST_F (DiagnosticsTest, QuickReportsHealth) {
  const HealthCase Cases[] = {
    { "critical health", [] (sim::PmemModule &M) { M.HealthStatus = 2; },
      "The quick health check detected that PMem module %ls is reporting a bad health state Critical failure.",
      "Warning" },
    { "dirty shutdown", [] (sim::PmemModule &M) { M.LatchedLastShutdownStatus = 1; },
      "The quick health check detected that the firmware on PMem module %h experienced a dirty shutdown before its "
      "latest restart.",
      "Ok" },
    { "no spares", [] (sim::PmemModule &M) { M.SparesAvailable = 0; },
      "The quick health check detected that PMem module %ls is reporting that it has no package spares available.",
      "Warning" },
    { "viral", [] (sim::PmemModule &M) { M.ViralState = 1; },
      "The quick health check detected that PMem module %ls is reporting a viral state. The PMem module is now read "
      "- only.",
      "Failed" },
    { "firmware load failed", [] (sim::PmemModule &M) { M.LastUpdateStatus = 3; },
      "The quick health check detected that the firmware on PMem module %ls failed to load successfully.", "Failed" },
    { "media above alarm", [] (sim::PmemModule &M) { SetAlarm (M, 0x2, 0, 29, 0); },
      "The quick health check detected that PMem module %ls is reporting a media temperature of 30 C which is above "
      "the alarm threshold 29 C.",
      "Warning" },
    { "media at alarm", [] (sim::PmemModule &M) { SetAlarm (M, 0x2, 0, 30, 0); }, nullptr, "Ok" },
    { "controller above alarm", [] (sim::PmemModule &M) { SetAlarm (M, 0x4, 0, 0, 34); },
      "The quick health check detected that PMem module %ls is reporting a controller temperature of 35 C which is "
      "above the alarm threshold 34 C.",
      "Warning" },
    { "controller alarm off", [] (sim::PmemModule &M) { SetAlarm (M, 0x0, 0, 0, 34); }, nullptr, "Ok" },
    { "percentage below alarm", [] (sim::PmemModule &M) { M.PercentageRemaining = 40; SetAlarm (M, 0x1, 50, 0, 0); },
      "The quick health check detected that PMem module %ls is reporting percentage remaining at 40% which is less "
      "than the alarm threshold 50%.",
      "Warning" },
  };
  for (const HealthCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    EditFirst (C.Edit);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x1);
    EXPECT_EQ (O.Rc, EFI_SUCCESS);
    // Both placeholders become the device handle, since preference 0 names modules by handle. The
    // difference between them matters only in QuickNamesModulesByPreference. The text is not used
    // as a format string, so "40%" in a message is plain text.
    const std::string Expected =
      (C.Message == nullptr) ? "" : Replace (Replace (C.Message, "%ls", Handle (0)), "%h", Handle (0)) + "\n";
    EXPECT_EQ (O.MessageOf ("Health"), Expected);
    EXPECT_EQ (O.StateOf ("Health"), C.State);
    // Makes sure that a health edit does not leak into the boot status part, whose register is
    // still healthy.
    EXPECT_EQ (O.MessageOf ("Boot status"), "");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// Sets two conditions on one module so that both ways of naming it show up in a single run. The
// expected text also fixes the order: the dirty shutdown comes before the health state.
TEST_F (DiagnosticsTest, QuickNamesModulesByPreference) {
  EditFirst ([] (sim::PmemModule &M) { M.HealthStatus = 1; M.LatchedLastShutdownStatus = 1; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  CHAR16 Uid[MAX_DIMM_UID_LENGTH] = {};
  // Takes the UID from the driver's own record of the module, which exists only after Start, so
  // the expected text does not repeat the formatting rules.
  ASSERT_EQ (GetDimmUid (FindDimm (Id (0)), Uid, MAX_DIMM_UID_LENGTH), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x1, {}, DISPLAY_DIMM_ID_UID);
  // The dirty-shutdown message always names the device handle.
  EXPECT_EQ (O.MessageOf ("Health"),
             "The quick health check detected that the firmware on PMem module " + Handle (0) +
               " experienced a dirty shutdown before its latest restart.\n"
               "The quick health check detected that PMem module " + Narrow (Uid) +
               " is reporting a bad health state Noncritical failure.\n");
}

// A busy module is reported by a message but does not change the state. The same kind of fault
// during the security check aborts that test; see SecurityReadFailureAborts.
TEST_F (DiagnosticsTest, QuickBusyModuleStaysOk) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  SimPlatform ().Faults.push_back ({ Short (0), 0x08, 0x00, sim::FaultKind::Busy, 0, -1 });
  const Outcome O = RunDiagnostic (0x1);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  EXPECT_EQ (O.MessageOf ("Health"), "The quick health check detected that PMem module " + Handle (0) + " is busy.\n");
  EXPECT_EQ (O.StateOf ("Health"), "Ok");
}

// A failed health read marks the sub-test and the whole test Aborted, yet the call still returns
// EFI_SUCCESS. The security and firmware checks return an error in that situation, so a caller of
// the quick check has to look at the state.
TEST_F (DiagnosticsTest, QuickHealthReadFailureAborts) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  SimPlatform ().Faults.push_back ({ Short (0), 0x08, 0x00, sim::FaultKind::FirmwareStatus, 0x02, -1 });
  const Outcome O = RunDiagnostic (0x1);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  EXPECT_EQ (O.StateOf ("Health"), "Aborted");
  EXPECT_EQ (O.State, "Aborted");
}

TEST_F (DiagnosticsTest, QuickUnmanageableModuleGetsOnlyManageability) {
  // The critical part is the device id; the bad health status is bait. It would add a Health
  // message if the check went on to read this module. The id is printed with its bytes swapped, so
  // 0x1234 appears as 0x3412.
  EditFirst ([] (sim::PmemModule &M) { M.SubsystemDeviceId = 0x1234; M.HealthStatus = 4; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Outcome O = RunDiagnostic (0x1);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  EXPECT_EQ (O.MessageOf ("Manageability"),
             "The quick health check detected that PMem module " + Handle (0) +
               " is not manageable because subsystem device ID 0x3412 is not supported.\n");
  EXPECT_EQ (O.StateOf ("Manageability"), "Warning");
  EXPECT_EQ (O.MessageOf ("Boot status"), "");
  EXPECT_EQ (O.MessageOf ("Health"), "");
  EXPECT_EQ (O.State, "Warning");
  // An unmanageable module must not be sent any command during the check. This is stronger than
  // the empty messages above, which would not show a read whose result was ignored.
  EXPECT_TRUE (TrafficTo (Short (0)).empty ());
}

// Module 0 is given a fault that the check reports as Failed. Naming only module 1 must give Ok
// without a command to module 0.
TEST_F (DiagnosticsTest, QuickModuleIdsNarrowTheTest) {
  EditFirst ([] (sim::PmemModule &M) { M.ViralState = 1; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Outcome Narrowed = RunDiagnostic (0x1, { Id (1) });
  EXPECT_EQ (Narrowed.Rc, EFI_SUCCESS);
  EXPECT_EQ (Narrowed.State, "Ok");
  EXPECT_TRUE (TrafficTo (Short (0)).empty ());
  EXPECT_TRUE (SentTo (Short (1), 0xFD, 0x03));
  // The counterpart run: with module 0 named, the same platform is Failed, which proves that the
  // Ok above came from the narrowing and not from a fault that had no effect.
  EXPECT_EQ (RunDiagnostic (0x1, { Id (0) }).State, "Failed");
  // The other tests ignore the ids.
  EXPECT_EQ (RunDiagnostic (0x2, { Id (1) }).SubName[4], "PCD");
}

// With DDRT down on module 0, the boot status register must still be read and judged. The reboot
// bit is set in it, so the message proves that the value arrived, and the traffic shows which way
// it came.
TEST_F (DiagnosticsTest, QuickReadsBsrOverSmbusWhenDdrtIsDown) {
  EditFirst ([] (sim::PmemModule &M) { M.DdrtDown = true; M.Bsr = kHealthyBsr | (1ull << 29); });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Outcome O = RunDiagnostic (0x1);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  // Searches for the sentence instead of comparing the whole text, because a module in this state
  // may have other boot status messages beside it.
  EXPECT_NE (O.MessageOf ("Boot status").find ("PMem module " + Handle (0) + " is reporting reboot required."),
             std::string::npos);
  // One boot status read over SMBus is enough. Other commands to the module, or other attempts at
  // the same read, do not matter.
  bool OverSmbus = false;
  for (const sim::TrafficEntry &E : TrafficTo (Short (0))) {
    OverSmbus = OverSmbus || (E.Opcode == 0xFD && E.SubOpcode == 0x03 && E.OverSmbus);
  }
  EXPECT_TRUE (OverSmbus);
}

// The commands the tests name themselves come in their order (the operations
// they call send their own reads between them).
TEST_F (DiagnosticsTest, TestsSendTheirCommandsInOrder) {
  using Command = std::pair<uint8_t, uint8_t>;
  // Each Order lists opcode and sub-opcode pairs. The same threshold command appears three times
  // in a row because three thresholds are fetched with it, and three separate sends are needed to
  // match.
  const struct {
    UINT8                Mask;
    std::vector<Command> Order;
  } Cases[] = {
    // boot status, DDRT training, SMART, module information, three thresholds
    { 0x1, { { 0xFD, 0x03 }, { 0x06, 0x06 }, { 0x08, 0x00 }, { 0x06, 0x0A }, { 0x04, 0x01 }, { 0x04, 0x01 },
             { 0x04, 0x01 } } },
    { 0x4, { { 0x02, 0x00 } } },
    // viral policy, SMART, three thresholds
    { 0x8, { { 0x06, 0x0A }, { 0x08, 0x00 }, { 0x04, 0x01 }, { 0x04, 0x01 }, { 0x04, 0x01 } } },
  };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (const auto &C : Cases) {
    SCOPED_TRACE (static_cast<int> (C.Mask));
    sim::ClearTraffic ();
    ASSERT_EQ (RunDiagnostic (C.Mask).Rc, EFI_SUCCESS);
    std::vector<Command> Sent;
    for (const sim::TrafficEntry &E : TrafficTo (Short (0))) {
      Sent.emplace_back (E.Opcode, E.SubOpcode);
    }
    // Matches Order as a subsequence: Next moves on only when the awaited command turns up, and
    // other commands in between are passed over. With Order A, B and traffic A, X, B, Next ends at
    // 2. If B came before A it would end at 1 and the check below would fail.
    size_t Next = 0;
    for (const Command &E : Sent) {
      if (Next < C.Order.size () && E == C.Order[Next]) {
        ++Next;
      }
    }
    EXPECT_EQ (Next, C.Order.size ());
    // Nothing is written to a module.
    for (const Command &E : Sent) {
      // A command with one of these four opcodes would change something on the module, which a
      // diagnostic must not do.
      EXPECT_TRUE (E.first != 0x05 && E.first != 0x07 && E.first != 0x03 && E.first != 0x09);
    }
    if (C.Mask == 0x4) {
      // The security check is held to a stricter rule than the others: its one listed command is
      // the only one the module may see.
      EXPECT_EQ (Sent.size (), 1u);
    }
  }
}

// --- Security check ------------------------------------------------------------

TEST_F (DiagnosticsTest, SecurityReportsInconsistentStates) {
  // One socket, one controller and three channels give the three modules used below, enough for a
  // majority and one that differs.
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 3\n");
  SimPlatform ().Modules.at (2).SecurityState = 0x2 | 0x4;  // enabled and locked
  // The module was edited in place and not through ReplacePlatform, so the simulator has to be
  // told of the change before the driver starts.
  sim::PlatformChanged ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Outcome O = RunDiagnostic (0x4);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  // Modules are counted by state, and one that is both enabled and locked counts once, as Locked.
  // Hence 2 Disabled and 1 Locked for three modules.
  EXPECT_EQ (O.MessageOf ("Inconsistency"),
             "The security check detected that security settings are inconsistent 2 Disabled, 1 Locked.\n");
  EXPECT_EQ (O.StateOf ("Inconsistency"), "Warning");
  // The state is Warning, so there is no success sentence.
  EXPECT_EQ (O.Message, "");
  // One security-state read per module and nothing else.
  for (size_t Index = 0; Index < 3; ++Index) {
    const std::vector<sim::TrafficEntry> Sent = TrafficTo (Short (Index));
    // Must be an ASSERT, because the lines below read the first entry, which an empty list does
    // not have.
    ASSERT_EQ (Sent.size (), 1u);
    EXPECT_EQ (Sent[0].Opcode, 0x02);
    EXPECT_EQ (Sent[0].SubOpcode, 0x00);
  }
}

TEST_F (DiagnosticsTest, SecurityWithoutEncryptionStillSucceeds) {
  // Clearing this bit in module 0 alone is enough to bring up the message; the other modules keep
  // theirs.
  EditFirst ([] (sim::PmemModule &M) { M.Sku &= ~(1u << 17); });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x4);
  EXPECT_EQ (O.MessageOf ("Encryption status"),
             "The security check detected that security is not supported on all PMem modules.\n");
  // Missing support is information and not a fault. The state stays Ok, and so the success
  // sentence is still given at test level beside the sub-test's message.
  EXPECT_EQ (O.StateOf ("Encryption status"), "Ok");
  EXPECT_EQ (O.Message, "The security check succeeded.\n");
}

// One unreadable module makes the comparison of states impossible, so the whole check aborts and
// returns an error. The three kinds of fault, Busy included, lead to the same message.
TEST_F (DiagnosticsTest, SecurityReadFailureAborts) {
  const sim::FaultKind Kinds[] = { sim::FaultKind::FirmwareStatus, sim::FaultKind::Busy, sim::FaultKind::NoResponse };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (sim::FaultKind Kind : Kinds) {
    SCOPED_TRACE (static_cast<int> (Kind));
    // Uses assign and not push_back, so that the fault of the previous pass is replaced and
    // exactly one is active. The driver keeps running across the passes.
    SimPlatform ().Faults.assign (1, { Short (1), 0x02, 0x00, Kind, 0x02, -1 });
    const Outcome O = RunDiagnostic (0x4);
    EXPECT_TRUE (EFI_ERROR (O.Rc));
    EXPECT_EQ (O.MessageOf ("Inconsistency"), "An internal error caused the security check to abort.\n");
    EXPECT_EQ (O.State, "Aborted");
  }
}

// --- Firmware consistency and settings check -----------------------------------------

TEST_F (DiagnosticsTest, FwReportsNonoptimalVersion) {
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 3\n");
  // Gives module 1 an older build than module 0, which shares its device id. The newer version of
  // that group becomes the preferred one in the message.
  SimPlatform ().Modules.at (1).FwBuild = 1400;
  // Another device id is compared only with itself.
  SimPlatform ().Modules.at (2).SubsystemDeviceId = 0x097A;
  SimPlatform ().Modules.at (2).FwBuild           = 1000;
  sim::PlatformChanged ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x8);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  // The full comparison also shows that module 2 is not mentioned, although its build of 1000 is
  // the lowest of the three.
  EXPECT_EQ (O.MessageOf ("FW Consistency"),
             "The firmware consistency and settings check detected that firmware version on PMem module " +
               Handle (1) + " with subsystem device ID 0x097b is nonoptimal, preferred version is 02.02.00.1553.\n");
  EXPECT_EQ (O.StateOf ("FW Consistency"), "Warning");
  EXPECT_EQ (O.StateOf ("System Time"), "Ok");
}

TEST_F (DiagnosticsTest, FwReportsViralPolicyOnlyFromFilledRecords) {
  // Every module has the policy on; a non-functional module gets no record and must not count.
  EditModules ([] (sim::PmemModule &M) { M.ViralEnabled = 1; });
  SimPlatform ().Modules.at (0).DdrtDown = true;
  sim::PlatformChanged ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Guards the premise of the test: if module 0 came up as functional, the empty message below
  // would prove nothing about modules without a record.
  ASSERT_TRUE (FindDimm (Id (0))->NonFunctional);
  // An unfilled record read as data would look like a module with the policy off and would clash
  // with the others, which have it on.
  EXPECT_EQ (RunDiagnostic (0x8).MessageOf ("Viral Policy"), "");

  // Now a module that does get a record differs. The driver is not restarted, so the check has to
  // fetch the policy anew on each run.
  SimPlatform ().Modules.at (3).ViralEnabled = 0;
  sim::PlatformChanged ();
  const Outcome O = RunDiagnostic (0x8);
  EXPECT_EQ (O.MessageOf ("Viral Policy"), "The firmware consistency and settings check detected that PMem modules "
                                           "have inconsistent viral policy settings.\n");
  EXPECT_EQ (O.StateOf ("Viral Policy"), "Warning");
}

// The quick check compares readings with the alarm thresholds; here the alarm thresholds
// themselves are compared with the fatal limits of 85 C for media and 102 C for the controller.
// Media at 90 warns and at exactly 85 does not, so a threshold equal to the limit is accepted. The
// percentage case is again a reading, 40, against its threshold, 50.
TEST_F (DiagnosticsTest, FwReportsThresholdsPastLimits) {
  struct Case {
    const char                              *Name;
    std::function<void (sim::PmemModule &)> Edit;
    const char                              *Message;  // "%h" the device handle
  };
  const Case Cases[] = {
    { "media above fatal", [] (sim::PmemModule &M) { SetAlarm (M, 0x2, 0, 90, 0); },
      "The firmware consistency and settings check detected that PMem module %h has a non-critical media "
      "temperature threshold of 90 C which is above the fatal threshold 85 C." },
    { "media at fatal", [] (sim::PmemModule &M) { SetAlarm (M, 0x2, 0, 85, 0); }, nullptr },
    { "controller above fatal", [] (sim::PmemModule &M) { SetAlarm (M, 0x4, 0, 0, 110); },
      "The firmware consistency and settings check detected that PMem module %h has a non-critical controller "
      "temperature threshold of 110 C which is above the fatal threshold 102 C." },
    { "percentage below threshold", [] (sim::PmemModule &M) { M.PercentageRemaining = 40; SetAlarm (M, 0x1, 50, 0, 0); },
      "The firmware consistency and settings check detected that PMem module %h is reporting a percentage "
      "remaining of 40% which is below the recommended threshold 50%" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Runs each case on a new default platform, so the thresholds of one case cannot add a message
    // to the next.
    EditFirst (C.Edit);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x8);
    EXPECT_EQ (O.Rc, EFI_SUCCESS);
    EXPECT_EQ (O.MessageOf ("Threshold check"),
               C.Message == nullptr ? "" : Replace (C.Message, "%h", Handle (0)) + "\n");
    EXPECT_EQ (O.StateOf ("Threshold check"), C.Message == nullptr ? "Ok" : "Warning");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// The threshold sub-test depends on two commands, the SMART read and the threshold read. Failing
// either one must abort the whole check and return an error, unlike the quick check.
TEST_F (DiagnosticsTest, FwThresholdReadFailureAborts) {
  const struct {
    UINT8 Opcode;
    UINT8 SubOpcode;
  } Commands[] = { { 0x08, 0x00 }, { 0x04, 0x01 } };
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (const auto &Command : Commands) {
    SCOPED_TRACE (Command.Opcode);
    // Replaces the fault of the first pass, so that the second command is tested with the first
    // one working again.
    SimPlatform ().Faults.assign (1, { Short (0), Command.Opcode, Command.SubOpcode, sim::FaultKind::FirmwareStatus,
                                       0x02, -1 });
    const Outcome O = RunDiagnostic (0x8);
    EXPECT_TRUE (EFI_ERROR (O.Rc));
    EXPECT_EQ (O.MessageOf ("Threshold check"),
               "An internal error caused the firmware consistency and settings check to abort.\n");
    EXPECT_EQ (O.State, "Aborted");
  }
}

// --- Platform configuration check ---------------------------------------------------

TEST_F (DiagnosticsTest, ConfigReportsModuleThatFailedToInitialize) {
  // The module stays in the platform but cannot be reached over DDRT. The check must report it as
  // present and failed and not leave it out. The message speaks of a physical ID, yet the text
  // expected there is the device handle.
  EditFirst ([] (sim::PmemModule &M) { M.DdrtDown = true; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x2);
  EXPECT_EQ (O.Rc, EFI_SUCCESS);
  EXPECT_EQ (O.MessageOf ("PMem module specs"),
             "The platform configuration check detected that PMem module with physical ID " + Handle (0) +
               " is present in the system but failed to initialize.\n");
  EXPECT_EQ (O.StateOf ("PMem module specs"), "Failed");
}

// Rewrites the status word of module 0's current configuration and mends its checksum.
void SetCurrentConfigStatus (uint16_t Status) {
  // Resets the platform first, so whatever was set up before this call is lost. Further tables
  // have to be installed after it.
  sim::ReplacePlatform (sim::DefaultPlatform ());
  std::vector<uint8_t> &Pcd = sim::CurrentPlatform ().Modules.at (0).Pcd1;
  // The size checks come before the reads they cover: first the header that holds the table's
  // offset, then the start of the table, then its full length. A failed ASSERT leaves only this
  // helper, not the test that called it.
  ASSERT_GE (Pcd.size (), sizeof (PCD_CONFIGURATION_HEADER));
  // The partition header stores the offset of the current configuration table at byte 40. Within
  // the table the length is at 4, the checksum at 9 and the status word at 36.
  const uint32_t Offset = sim::wire::Get32 (Pcd.data () + 40);
  ASSERT_LT (Offset + 40u, Pcd.size ());
  const uint32_t Length = sim::wire::Get32 (Pcd.data () + Offset + 4);
  ASSERT_LE (Offset + Length, Pcd.size ());
  sim::wire::Put16 (Pcd.data () + Offset + 36, Status);
  // The checksum byte is part of the summed range, so the old value must be zero before the sum is
  // taken.
  Pcd[Offset + 9] = 0;
  uint8_t Sum = 0;
  for (uint32_t i = 0; i < Length; ++i) {
    Sum = static_cast<uint8_t> (Sum + Pcd[Offset + i]);
  }
  // Brings the byte sum of the table to 0 modulo 256. A sum of 0x30 gives 0xD0; a sum of 0 gives
  // 0x100, which the cast reduces to 0.
  Pcd[Offset + 9] = static_cast<uint8_t> (0x100 - Sum);
  sim::PlatformChanged ();
}

// The table is valid here, with its checksum mended, so the check gets as far as the status word
// and reports number and name. A table with a bad checksum takes the other path, in
// ConfigReportsDamagedConfigurationData.
TEST_F (DiagnosticsTest, ConfigReportsCurrentConfigurationStatus) {
  SetCurrentConfigStatus (13);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x2);
  EXPECT_EQ (O.MessageOf ("PCD"),
             "The platform configuration check detected that the BIOS could not fully map memory on PMem module " +
               Handle (0) +
               " because of an error in current configuration. The detailed status is CCUR table status: (13 "
               "[NM_FM_RATIO_UNSUPPORTED]).\n");
  EXPECT_EQ (O.StateOf ("PCD"), "Failed");
}

TEST_F (DiagnosticsTest, ConfigNamesEachCurrentConfigurationError) {
  const struct {
    uint16_t    Status;
    const char *Name;
  } Cases[] = {
    { 12, "POPULATION_VIOLATION" },
    { 14, "CPU_MAX_MEMORY_LIMIT_VIOLATION" },
    { 15, "POPULATION_VIOLATION_BUT_PM_MAPPED" },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Status);
    // Builds a new platform for each status, which is why the driver is stopped at the end of each
    // pass and started again after this call.
    SetCurrentConfigStatus (C.Status);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x2);
    EXPECT_EQ (O.MessageOf ("PCD"),
               "The platform configuration check detected that the BIOS could not fully map memory on PMem module " +
                 Handle (0) + " because of an error in current configuration. The detailed status is CCUR table "
                 "status: (" + std::to_string (C.Status) + " [" + C.Name + "]).\n");
    EXPECT_EQ (O.StateOf ("PCD"), "Failed");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (DiagnosticsTest, ConfigReportsDamagedConfigurationData) {
  sim::ReplacePlatform (sim::DefaultPlatform ());
  // Fetched after ReplacePlatform, because the reference points into the platform that is current
  // at this moment.
  std::vector<uint8_t> &Pcd = Module (0).Pcd1;
  ASSERT_GE (Pcd.size (), sizeof (PCD_CONFIGURATION_HEADER));
  const uint32_t CcurOffset = sim::wire::Get32 (Pcd.data () + 40);
  ASSERT_LT (CcurOffset + 40u, Pcd.size ());
  // The XOR with a nonzero value is certain to change the byte, whatever it was, and a change in
  // one byte is certain to break the byte sum.
  Pcd[CcurOffset + 36] ^= 0x5A;  // the status word without its checksum
  sim::PlatformChanged ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Outcome O = RunDiagnostic (0x2);
  EXPECT_EQ (O.MessageOf ("PCD"), "The platform configuration check detected PCD contains invalid data on PMem "
                                  "module " + Handle (0) + ".\n");
  EXPECT_EQ (O.StateOf ("PCD"), "Failed");
}

TEST_F (DiagnosticsTest, ConfigLabelArea) {
  struct Case {
    const char *Name;
    uint8_t    Fill;
    const char *Message;
  };
  // An area of zeros counts as not yet used and gives no message, whereas other content that
  // cannot be understood is a failure.
  const Case Cases[] = {
    { "never written", 0x00, "" },
    { "damaged", 0x5A, "The platform configuration check was unable to retrieve the namespace information.\n" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    EditFirst ([&] (sim::PmemModule &M) { std::fill (M.Pcd2.begin (), M.Pcd2.end (), C.Fill); });
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x2);
    EXPECT_EQ (O.MessageOf ("Namespace LSA"), C.Message);
    // An empty expected message stands for the Ok case.
    EXPECT_EQ (O.StateOf ("Namespace LSA"), *C.Message == 0 ? "Ok" : "Failed");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// Makes a table's byte sum 0 over its Length.
void MendChecksum (uint8_t *pTable) {
  const uint32_t Length = sim::wire::Get32 (pTable + 4);
  pTable[9] = 0;
  uint8_t Sum = 0;
  for (uint32_t i = 0; i < Length; ++i) {
    Sum = static_cast<uint8_t> (Sum + pTable[i]);
  }
  pTable[9] = static_cast<uint8_t> (0x100 - Sum);
}

struct IsetEntry {
  uint32_t Serial;
  // Where the configuration expects the module to be. It goes into the table for revisions other
  // than 1; the revision 1 layout written below has the serial number only.
  std::array<uint8_t, 5> Expected;  // socket, die, iMC, channel, slot
};

// Gives module 0 a new current configuration (placed past every other table)
// with one interleave table; ClaimedEntries can overstate the entries there.
void InstallCurrentConfig (uint8_t Revision, uint16_t Status, uint16_t SetIndex, const std::vector<IsetEntry> &Entries,
                           uint8_t ClaimedEntries) {
  // Replaces the platform, so this call has to come before other edits and before Start.
  sim::ReplacePlatform (sim::DefaultPlatform ());
  sim::PmemModule      &M   = sim::CurrentPlatform ().Modules.at (0);
  std::vector<uint8_t> &Pcd = M.Pcd1;
  constexpr uint32_t   kAt  = 0x8000;
  // The interleave table has 24 bytes of its own and 48 for each entry, and it follows the 56
  // bytes of the configuration table. One entry gives 24 + 48 = 72 and a total of 128.
  const uint32_t       IsetLength = 24 + 48 * static_cast<uint32_t> (Entries.size ());
  const uint32_t       Length     = 56 + IsetLength;
  std::vector<uint8_t> T (Length, 0);
  std::memcpy (T.data (), "CCUR", 4);
  sim::wire::Put32 (T.data () + 4, Length);
  T[8] = Revision;
  sim::wire::Put16 (T.data () + 36, Status);
  uint8_t *pIset = T.data () + 56;
  // The interleave table opens with its type and its length, then the set index at 4 and the entry
  // count at 6. The length comes from the real entries and the count from ClaimedEntries, so the
  // two can be made to disagree.
  sim::wire::Put16 (pIset + 0, 5);
  sim::wire::Put16 (pIset + 2, static_cast<uint16_t> (IsetLength));
  sim::wire::Put16 (pIset + 4, SetIndex);
  pIset[6] = ClaimedEntries;
  for (size_t i = 0; i < Entries.size (); ++i) {
    uint8_t *pEntry = pIset + 24 + 48 * i;
    // The entry layout depends on the revision. Revision 1 has the serial number at byte 2. The
    // others hold a full identity, with vendor, manufacturing location and date taken from module
    // 0 and the serial from the caller, so the serial alone decides whether the entry matches
    // module 0.
    if (Revision == 1) {
      sim::wire::Put32 (pEntry + 2, Entries[i].Serial);
    } else {
      sim::wire::Put16 (pEntry + 0, M.VendorId);
      pEntry[2] = M.ManufacturingLocation;
      sim::wire::Put16 (pEntry + 3, M.ManufacturingDate);
      sim::wire::Put32 (pEntry + 5, Entries[i].Serial);
      std::copy (Entries[i].Expected.begin (), Entries[i].Expected.end (), pEntry + 9);
    }
  }
  // Mended before the copy, while the table is complete in its own buffer. The partition header
  // needs a second mend below, because its length and offset fields change too.
  MendChecksum (T.data ());
  std::copy (T.begin (), T.end (), Pcd.begin () + kAt);
  // Points the header at the new table, with the length at 36 and the offset at 40. The earlier
  // table stays in the partition but is no longer referred to.
  sim::wire::Put32 (Pcd.data () + 36, Length);
  sim::wire::Put32 (Pcd.data () + 40, kAt);
  MendChecksum (Pcd.data ());
  sim::PlatformChanged ();
}

// Broken sets are reported though the last module checked has none.
TEST_F (DiagnosticsTest, ConfigReportsBrokenInterleaveSetOfAnyModule) {
  // A serial number that no module may have. Messages print it with its bytes swapped, as
  // 44332211.
  const uint32_t Absent = 0x11223344;
  struct Case {
    const char             *Name;
    uint8_t                Revision;
    uint16_t               Status;
    std::vector<IsetEntry> Entries;
    uint8_t                Claimed;
    std::string            Message;
  };
  // Used only to build the expected texts from module 0's identity and place. The platform under
  // test is made anew by InstallCurrentConfig.
  sim::Platform         Default = sim::DefaultPlatform ();
  const sim::PmemModule &First  = Default.Modules.at (0);
  char Where[32];
  snprintf (Where, sizeof (Where), "%d-%d-%d-%d-%d", First.Where.Socket, First.Where.Die, First.Where.Controller,
            First.Where.Channel, First.Where.Slot);
  char Uid[32];
  // Builds the UID as vendor, manufacturing location, date and serial, with the bytes of the
  // multi-byte fields swapped. The cast to uint16_t drops what the left shift pushes above 16
  // bits: 0x1F3C shifts to 0x1F3C00 and must end as 0x3C1F.
  snprintf (Uid, sizeof (Uid), "%04x-%02x-%04x-%08x", (unsigned)(uint16_t)((First.VendorId >> 8) | (First.VendorId << 8)),
            First.ManufacturingLocation, (unsigned)(uint16_t)((First.ManufacturingDate >> 8) | (First.ManufacturingDate << 8)),
            __builtin_bswap32 (Absent));
  // Status 3 goes with a missing module and 4 with a misplaced one. Revision 0x12 lets the message
  // name the expected location, while revision 0x02 gives the UID alone. In the last case 200
  // entries are claimed and one is present: they would need 9624 bytes and the table has 72, so no
  // set is reported and the state stays Ok.
  const Case Cases[] = {
    { "missing, with location", 0x12, 3, { { Absent, { 1, 0, 1, 2, 0 } } }, 1,
      "The platform configuration check detected that interleave set 7 is broken because the PMem module with UID: "
      "0x44332211 is missing from location (Socket-Die-iMC-Channel-Slot) 1-0-1-2-0.\n" },
    { "missing, revision 2", 0x02, 3, { { Absent, {} } }, 1,
      std::string ("The platform configuration check detected that interleave set 7 is broken because the PMem "
                   "modules were moved ") + Uid + ".\n" },
    { "misplaced", 0x12, 4, { { First.SerialNumber, { 1, 0, 1, 1, 0 } } }, 1,
      std::string ("The platform configuration check detected that interleave set 7 is broken because the PMem "
                   "module with UID: 0x") +
        [&] { char B[16]; snprintf (B, sizeof (B), "%08x", __builtin_bswap32 (First.SerialNumber)); return std::string (B); } () +
        " is misplaced. It is currently in location (Socket-Die-iMC-Channel-Slot) " + Where +
        " and should be moved to 1-0-1-1-0.\n" },
    { "entry count past the table", 0x12, 3, { { Absent, { 1, 0, 1, 2, 0 } } }, 200, "" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // The 7 is the set index that the expected messages name.
    InstallCurrentConfig (C.Revision, C.Status, 7, C.Entries, C.Claimed);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x2);
    EXPECT_EQ (O.MessageOf ("PCD"), C.Message);
    EXPECT_EQ (O.StateOf ("PCD"), C.Message.empty () ? "Ok" : "Failed");
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (DiagnosticsTest, ConfigReportsSharedUidOnce) {
  // Binding start refuses modules that share a UID, so the check runs on records of its own.
  std::vector<DIMM> Records (4);
  // Records 0, 2 and 3 share a serial and record 1 differs. The result must be one message that
  // counts 3 modules, not one for each pair or for each module.
  const uint32_t Serials[] = { 0x01000000, 0x02000000, 0x01000000, 0x01000000 };
  std::vector<DIMM *> Pointers;
  for (size_t i = 0; i < Records.size (); ++i) {
    // Zeroes the fields that are not set below, so the records differ in nothing but the serial
    // number.
    std::memset (&Records[i], 0, sizeof (DIMM));
    Records[i].VendorId               = 0x1F3C;
    Records[i].ManufacturingInfoValid = 1;
    Records[i].ManufacturingLocation  = 0x02;
    Records[i].ManufacturingDate      = 0x1921;
    Records[i].SerialNumber           = Serials[i];
    Pointers.push_back (&Records[i]);
  }
  CHAR16 *pMessage = nullptr;
  UINT8  State     = 0;
  EXPECT_EQ (CheckDimmUIDDuplication (Pointers.data (), (UINT32)Pointers.size (), &pMessage, &State), EFI_SUCCESS);
  // The printed number is the whole UID: vendor 0x1F3C appears as 3c1f, date 0x1921 as 2119 and
  // serial 0x01000000 as 00000001.
  EXPECT_EQ (Narrow (pMessage), "The platform configuration check detected 3 PMem modules installed on the platform "
                                "with the same serial number 3c1f-02-2119-00000001.\n");
  EXPECT_EQ (State, DIAG_STATE_FAILED);
  // The message was allocated by the check and belongs to the caller.
  ReleasePool (pMessage);
  // Cleared so that the Aborted state expected next can only come from the second call, in which a
  // module count of zero is refused.
  State = 0;
  EXPECT_EQ (CheckDimmUIDDuplication (Pointers.data (), 0, &pMessage, &State), EFI_INVALID_PARAMETER);
  EXPECT_EQ (State, DIAG_STATE_ABORTED);
}

// Places a goal table (CIN_ or COUT) in module 0's partition and names it in the header.
void InstallGoalTable (const char *Signature, uint32_t Sequence, uint8_t Validation, int32_t PartitionStatus) {
  // Edits the current platform and does not replace it, so it can be called twice to place both
  // tables. It has to follow SetCurrentConfigStatus, which would discard them.
  std::vector<uint8_t> &Pcd    = sim::CurrentPlatform ().Modules.at (0).Pcd1;
  const bool           Output  = std::strncmp (Signature, "COUT", 4) == 0;
  // Fixed places that keep the two goal tables apart from each other.
  const uint32_t       At      = Output ? 0x9000 : 0xA000;
  // The base table has 48 bytes. A COUT with a partition status of 0 or more gets a 16 byte
  // partition record behind it, 64 in all. A negative status leaves the record out, and the
  // message then prints N/A for it.
  const uint32_t       Length  = 48 + ((Output && PartitionStatus >= 0) ? 16 : 0);
  std::vector<uint8_t> T (Length, 0);
  std::memcpy (T.data (), Signature, 4);
  sim::wire::Put32 (T.data () + 4, Length);
  T[8] = 0x12;
  // Both tables carry a sequence number in this place. The check compares them to decide whether
  // the output answers the present goal.
  sim::wire::Put32 (T.data () + 36, Sequence);
  if (Output) {
    T[40] = Validation;
    if (PartitionStatus >= 0) {
      sim::wire::Put16 (T.data () + 48, 4);
      sim::wire::Put16 (T.data () + 50, 16);
      sim::wire::Put32 (T.data () + 52, static_cast<uint32_t> (PartitionStatus));
    }
  }
  MendChecksum (T.data ());
  std::copy (T.begin (), T.end (), Pcd.begin () + At);
  // The header holds length and offset for each table: 44 and 48 for CIN_, 52 and 56 for COUT.
  // These fields lie under the header's own checksum, which is why it is mended afterwards.
  sim::wire::Put32 (Pcd.data () + (Output ? 52 : 44), Length);
  sim::wire::Put32 (Pcd.data () + (Output ? 56 : 48), At);
  MendChecksum (Pcd.data ());
  sim::PlatformChanged ();
}

// The goal is always installed with sequence 5. Without an output table, or with one of sequence
// 4, it counts as pending: a message, but state Ok. With sequence 5 the outcome is read from the
// current configuration's status, and 1 means applied. For a refusal the reason in the sentence
// can also depend on the validation and partition statuses: with status 6 and validation 2,
// partition status 6 gives a firmware error and 7 insufficient resources.
TEST_F (DiagnosticsTest, ConfigReportsGoalOutcome) {
  const std::string Pending = "The platform configuration check detected that PMem module %ls has a goal configuration "
                              "that has not yet been applied. A system reboot is required for the new configuration "
                              "to take effect.\n";
  struct Case {
    const char  *Name;
    // The status word of the current configuration table, not of the goal.
    uint16_t    Status;
    bool        WithOutput;
    uint32_t    OutputSequence;
    uint8_t     Validation;
    // Negative for an output table without a partition record.
    int32_t     Partition;
    std::string Message;
    const char  *State;
  };
  const Case Cases[] = {
    { "not yet applied", 1, false, 0, 0, -1, Pending, "Ok" },
    { "applied", 1, true, 5, 0, -1, "", "Ok" },
    { "sequence differs", 1, true, 4, 0, -1, Pending, "Ok" },
    { "firmware error", 6, true, 5, 2, 6,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls because of a firmware error. The detailed status is COUT table status: (2 "
      "[PMEM_MODULE_FIRMWARE_ERROR]), Partition change table status: (6), Interleave change table 1 status: (N/A), "
      "Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "insufficient resources", 6, true, 5, 2, 7,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls because the system has insufficient resources. The detailed status is COUT table status: (2 "
      "[INSUFFICIENT_SILICON_RESOURCES]), Partition change table status: (7), Interleave change table 1 status: "
      "(N/A), Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "partition too large", 7, true, 5, 2, 5,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls because of errors in the goal data. The detailed status is COUT table status: (2 "
      "[EXCEEDS_PARTITION_SIZE]), Partition change table status: (5), Interleave change table 1 status: (N/A), "
      "Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "ratio refused", 6, true, 5, 6, -1,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls because of errors in the goal data. The detailed status is COUT table status: (6 "
      "[NM_FM_RATIO_UNSUPPORTED]), Partition change table status: (N/A), Interleave change table 1 status: (N/A), "
      "Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "refused without a known reason", 6, true, 5, 2, 1,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls for an unknown reason. The detailed status is COUT table status: (2 [UNKNOWN]), Partition change "
      "table status: (1), Interleave change table 1 status: (N/A), Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "status 2", 2, true, 5, 0, -1,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls for an unknown reason. The detailed status is COUT table status: (0 [UNKNOWN]), Partition change "
      "table status: (N/A), Interleave change table 1 status: (N/A), Interleave change table 2 status: (N/A).\n",
      "Failed" },
    { "status 9", 9, true, 5, 0, -1,
      "The platform configuration check detected that the BIOS could not apply the configuration goal on PMem "
      "module %ls because of errors in the goal data. The detailed status is COUT table status: (0 [UNKNOWN]), "
      "Partition change table status: (N/A), Interleave change table 1 status: (N/A), Interleave change table 2 "
      "status: (N/A).\n",
      "Failed" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // The order matters: this call makes a new platform, and the goal tables are then added to it.
    SetCurrentConfigStatus (C.Status);
    InstallGoalTable ("CIN_", 5, 0, -1);
    // Leaving the output table out is a case of its own, a goal that has had no answer yet.
    if (C.WithOutput) {
      InstallGoalTable ("COUT", C.OutputSequence, C.Validation, C.Partition);
    }
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const Outcome O = RunDiagnostic (0x2);
    EXPECT_EQ (O.MessageOf ("PCD"), Replace (C.Message, "%ls", Handle (0)));
    EXPECT_EQ (O.StateOf ("PCD"), C.State);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// Checks the status text on its own, with combinations that would be laborious to build as tables.
// A partition status of -1 and an interleave status of 255 stand for an absent record and print as
// N/A.
TEST_F (DiagnosticsTest, PcdTableStatusText) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const struct {
    UINT8       Validation;
    // Signed and wider than the 32 bits stored in the table, so that -1 can mean absent without
    // taking a status value away.
    INT64       Partition;
    UINT8       Iset1;
    UINT8       Iset2;
    const char *Text;
  } Cases[] = {
    { 2, 6, 255, 255,
      "COUT table status: (2 [PMEM_MODULE_FIRMWARE_ERROR]), Partition change table status: (6), Interleave change "
      "table 1 status: (N/A), Interleave change table 2 status: (N/A)" },
    { 2, -1, 1, 6,
      "COUT table status: (2 [INSUFFICIENT_SPA_SPACE]), Partition change table status: (N/A), Interleave change "
      "table 1 status: (1), Interleave change table 2 status: (6)" },
    { 6, -1, 255, 255,
      "COUT table status: (6 [NM_FM_RATIO_UNSUPPORTED]), Partition change table status: (N/A), Interleave change "
      "table 1 status: (N/A), Interleave change table 2 status: (N/A)" },
    { 9, 1, 255, 255,
      "COUT table status: (9 [UNKNOWN]), Partition change table status: (1), Interleave change table 1 status: "
      "(N/A), Interleave change table 2 status: (N/A)" },
    // Each name of a refused goal, the first rule that applies deciding.
    { 2, 7, 255, 255,
      "COUT table status: (2 [INSUFFICIENT_SILICON_RESOURCES]), Partition change table status: (7), Interleave "
      "change table 1 status: (N/A), Interleave change table 2 status: (N/A)" },
    { 2, 3, 255, 5,
      "COUT table status: (2 [INSUFFICIENT_SILICON_RESOURCES]), Partition change table status: (3), Interleave "
      "change table 1 status: (N/A), Interleave change table 2 status: (5)" },
    { 2, 3, 6, 255,
      "COUT table status: (2 [INSUFFICIENT_SPA_SPACE]), Partition change table status: (3), Interleave change "
      "table 1 status: (6), Interleave change table 2 status: (N/A)" },
    { 2, 4, 3, 255,
      "COUT table status: (2 [PMEM_MODULE_MISSING_IN_INTERLEAVE_SET]), Partition change table status: (4), "
      "Interleave change table 1 status: (3), Interleave change table 2 status: (N/A)" },
    { 2, 5, 1, 4,
      "COUT table status: (2 [MATCHING_INTERLEAVE_SET_NOT_FOUND]), Partition change table status: (5), Interleave "
      "change table 1 status: (1), Interleave change table 2 status: (4)" },
    { 2, 5, 9, 255,
      "COUT table status: (2 [EXCEEDS_PARTITION_SIZE]), Partition change table status: (5), Interleave change "
      "table 1 status: (9), Interleave change table 2 status: (N/A)" },
    { 2, -1, 10, 9,
      "COUT table status: (2 [CIN_MISSING_IN_ONE_OR_MORE_PMEM_MODULES]), Partition change table status: (N/A), "
      "Interleave change table 1 status: (10), Interleave change table 2 status: (9)" },
    { 2, -1, 11, 10,
      "COUT table status: (2 [CHANNEL_INTERLEAVE_ACROSS_IMCS_NOT_MATCH]), Partition change table status: (N/A), "
      "Interleave change table 1 status: (11), Interleave change table 2 status: (10)" },
    { 2, 8, 12, 255,
      "COUT table status: (2 [UNSUPPORTED_PARTITION_ALIGNMENT]), Partition change table status: (8), Interleave "
      "change table 1 status: (12), Interleave change table 2 status: (N/A)" },
    { 2, -1, 12, 11,
      "COUT table status: (2 [UNSUPPORTED_PARTITION_ALIGNMENT]), Partition change table status: (N/A), Interleave "
      "change table 1 status: (12), Interleave change table 2 status: (11)" },
    { 2, 0, 12, 0,
      "COUT table status: (2 [REQUEST_UNSUPPORTED]), Partition change table status: (0), Interleave change table "
      "1 status: (12), Interleave change table 2 status: (0)" },
    { 7, 6, 255, 255,
      "COUT table status: (7 [CPU_MAX_MEMORY_LIMIT_VIOLATION]), Partition change table status: (6), Interleave "
      "change table 1 status: (N/A), Interleave change table 2 status: (N/A)" },
    { 8, -1, 255, 255,
      "COUT table status: (8 [POPULATION_VIOLATION]), Partition change table status: (N/A), Interleave change "
      "table 1 status: (N/A), Interleave change table 2 status: (N/A)" },
  };
  for (const auto &C : Cases) {
    CHAR16 *p = FormatPcdTableStatus (C.Validation, C.Partition, C.Iset1, C.Iset2);
    EXPECT_EQ (Narrow (p), C.Text);
    // The formatted text is allocated for the caller, who has to release it after the comparison.
    ReleasePool (p);
  }
}

}  // namespace
