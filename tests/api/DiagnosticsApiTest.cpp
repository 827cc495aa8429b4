// The diagnostic, job, command access policy and command effect log exports
// over the default simulated platform (twelve modules of interface 2.3).

#include "ExportFixture.h"

#include <driver/CommandPolicyOps.h>
#include <shim/ShellParameters.h>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

using apitest::ExportFixture;

// Exercises these exports against the simulated platform, comparing return codes as plain numbers
// and finding writes by a 0x5A fill: what still holds the fill after a call was not written.
// CaptureOutput swaps the shell's output stream for a temporary file while an export runs.
// SimIndexOf leads from a module record of the library back to the platform slot, because the
// tests prepare modules by slot but read results in the library's order. A test that replaces the
// platform does so before it asks for the modules.
class DiagnosticsApiTest : public ExportFixture {
protected:
  // What the exports print while Run runs.
  template <class F>
  static std::string CaptureOutput (F Run) {
    FILE *pFile = std::tmpfile ();
    EXPECT_NE (pFile, nullptr);
    // The stream is global state, so the old one is kept and put back as soon as Run returns;
    // otherwise later prints would go to a file that is closed below. gShellParameters has to be
    // valid before Run, even if Run is what starts the library.
    FILE *pPrevious          = gShellParameters->StdOut;
    gShellParameters->StdOut = pFile;
    Run ();
    gShellParameters->StdOut = pPrevious;
    std::string Text;
    // Printing left the position at the end of the file. The rewind also makes the switch from
    // writing to reading on one stream legal.
    std::rewind (pFile);
    // The character stays an int until it is compared with EOF, so that a byte 0xFF in the output
    // does not end the loop early.
    for (int C = std::fgetc (pFile); C != EOF; C = std::fgetc (pFile)) {
      Text.push_back (static_cast<char> (C));
    }
    std::fclose (pFile);
    return Text;
  }

  // The index in the simulated platform's slot order of a module record.
  static size_t SimIndexOf (const DIMM_INFO &Dimm) {
    const sim::Platform &P = SimPlatform ();
    for (size_t Index = 0; Index < P.Modules.size (); ++Index) {
      // ShortHandle gives the 16-bit form of a handle, so the record's wider handle is cut to 16
      // bits before the two are compared.
      if (sim::ShortHandle (P.Topo, P.Modules[Index]) == static_cast<uint16_t> (Dimm.DimmHandle)) {
        return Index;
      }
    }
    // ADD_FAILURE marks the test as failed without leaving the function, which a fatal assertion
    // could not do in a function that returns a value. The 0 after it is only an index to carry on
    // with.
    ADD_FAILURE () << "no module with handle " << Dimm.DimmHandle;
    return 0;
  }
};

// Type 0 runs on one named module, type 2 with a null UID, which is accepted here. Result starts
// at -1 so that the first success has to come from the call.
TEST_F (DiagnosticsApiTest, ADiagnosticPrintsItsReportToTheCurrentOutput) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_FALSE (Uids.empty ());

  NVM_DIAGNOSTIC Quick = { 0 };
  int            Result = -1;
  std::string    Text   = CaptureOutput ([&] { Result = nvm_run_diagnostic (Uids[0].data (), &Quick); });
  EXPECT_EQ (Result, 0);
  EXPECT_NE (Text.find ("***** Quick"), std::string::npos) << Text;

  NVM_DIAGNOSTIC Security = { 2 };
  Text = CaptureOutput ([&] { Result = nvm_run_diagnostic (nullptr, &Security); });
  EXPECT_EQ (Result, 0);
  EXPECT_NE (Text.find ("*****"), std::string::npos) << Text;
}

// The order of the calls matters: the null record has to be tried first, while gNvmApiInitialized
// is still 0, since the bad type is refused only after the start and leaves the flag at 1.
TEST_F (DiagnosticsApiTest, ADiagnosticRefusesABadTypeAndAnUnknownModule) {
  NVM_DIAGNOSTIC Bad  = { 4 };
  NVM_DIAGNOSTIC Neg  = { -1 };
  NVM_DIAGNOSTIC Good = { 1 };
  EXPECT_EQ (nvm_run_diagnostic (nullptr, nullptr), 5);
  EXPECT_EQ (gNvmApiInitialized, 0u);

  int         Result = -1;
  std::string Text   = CaptureOutput ([&] { Result = nvm_run_diagnostic (nullptr, &Bad); });
  EXPECT_EQ (Result, 5);
  EXPECT_EQ (Text, "");
  // The type is checked after the library started.
  EXPECT_EQ (gNvmApiInitialized, 1u);
  EXPECT_EQ (nvm_run_diagnostic (nullptr, &Neg), 5);
  // The type is valid this time, so the UID alone is at fault and the code is 267 rather than 5.
  EXPECT_EQ (nvm_run_diagnostic ("no-such-module", &Good), 267);
}

TEST_F (DiagnosticsApiTest, JobsReportEachModulesLongOperation) {
  sim::Platform P = sim::DefaultPlatform ();
  // A firmware update still running (50 percent, status 5) and an
  // overwrite done (100 percent); the others have none.
  P.Modules[0].LongOp = sim::LongOperation{ true, 0x09, 0x00, 0, 1, 10 };
  P.Modules[1].LongOp = sim::LongOperation{ true, 0x03, 0x01, 0, 0, 0 };
  UsePlatform (P);

  const std::vector<DIMM_INFO> Modules = Dimms ();
  ASSERT_EQ (Modules.size (), 12u);
  // One record more than there are modules: the thirteenth keeps its fill and shows at the end
  // that the export stayed within the count it was given.
  std::vector<NVM_JOB> Jobs (13);
  std::memset (Jobs.data (), 0x5A, Jobs.size () * sizeof (NVM_JOB));
  // The count has to match exactly; one too few and one too many are both refused with 273, and
  // the untouched first record shows that nothing was written before the refusal.
  EXPECT_EQ (nvm_get_jobs (Jobs.data (), 11), 273);
  EXPECT_EQ (nvm_get_jobs (Jobs.data (), 13), 273);
  EXPECT_EQ (Jobs[0].status, 0x5A5A5A5Au);
  ASSERT_EQ (nvm_get_jobs (Jobs.data (), 12), 0);

  for (size_t Index = 0; Index < Modules.size (); ++Index) {
    SCOPED_TRACE (Index);
    const NVM_JOB &J = Jobs[Index];
    std::string    Uid;
    for (size_t C = 0; Modules[Index].DimmUid[C] != 0; ++C) {
      Uid.push_back (static_cast<char> (Modules[Index].DimmUid[C]));
    }
    EXPECT_EQ (std::string (J.uid), Uid);
    EXPECT_EQ (std::string (J.affected_element), Uid);
    // The result is 0 in every record, even where the module's command failed, and the export as a
    // whole succeeded too. Only the status tells such a module apart.
    EXPECT_EQ (J.result, 0u);
    // The expected values belong to platform slots, so the slot is looked up instead of trusting
    // the position in the list.
    switch (SimIndexOf (Modules[Index])) {
      case 0:
        // The module's 16-bit value 50 (0x0032) read as BCD digits.
        EXPECT_EQ (J.percent_complete, 32);
        EXPECT_EQ (J.status, 2u);
        EXPECT_EQ (J.type, 3u);
        break;
      case 1:
        // 100 is 0x0064.
        EXPECT_EQ (J.percent_complete, 64);
        EXPECT_EQ (J.status, 3u);
        EXPECT_EQ (J.type, 0u);
        break;
      default:
        // No long operation: the command fails, the record says so.
        EXPECT_EQ (J.status, 0u);
        // The type is not written for such a module and keeps the caller's bytes, so it means
        // something only when the status is not 0.
        EXPECT_EQ (J.type, 0x5A5A5A5Au);
        break;
    }
  }
  EXPECT_EQ (Jobs[12].status, 0x5A5A5A5Au);
  EXPECT_EQ (nvm_get_jobs (nullptr, 12), 5);
}

// Both bytes of the command decide the type. 0x05 with 0x04 gives 1, but 0x05 with 0x01 gives 4;
// likewise 0x03 with 0x02 gives 4, while the test above gets 0 for 0x03 with 0x01.
TEST_F (DiagnosticsApiTest, AJobsStatusAndKindComeFromTheAnswersStatusAndCommand) {
  struct Case {
    uint8_t  Opcode;
    uint8_t  SubOpcode;
    uint8_t  Status;
    uint32_t JobStatus;
    uint32_t JobType;
  };
  // Status 10 (not started) and 0 (done); scrub, update, and commands of no known kind.
  const Case Cases[] = {
    { 0x05, 0x04, 0x0A, 1, 1 },
    { 0x09, 0x00, 0x00, 3, 3 },
    { 0x03, 0x02, 0x0A, 1, 4 },
    { 0x05, 0x01, 0x00, 3, 4 },
  };
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    P.Modules[Index].LongOp = sim::LongOperation{ true, Cases[Index].Opcode, Cases[Index].SubOpcode,
                                                  Cases[Index].Status, 0, 0 };
  }
  UsePlatform (P);

  const std::vector<DIMM_INFO> Modules = Dimms ();
  std::vector<NVM_JOB>         Jobs (Modules.size ());
  ASSERT_EQ (nvm_get_jobs (Jobs.data (), static_cast<uint32_t> (Jobs.size ())), 0);
  for (size_t Index = 0; Index < Modules.size (); ++Index) {
    const size_t Slot = SimIndexOf (Modules[Index]);
    // Slots past the table were given no operation by this test and are passed over.
    if (Slot < std::size (Cases)) {
      SCOPED_TRACE (Slot);
      // The module's 100 (0x0064) read as BCD digits.
      EXPECT_EQ (Jobs[Index].percent_complete, 64);
      EXPECT_EQ (Jobs[Index].status, Cases[Slot].JobStatus);
      EXPECT_EQ (Jobs[Index].type, Cases[Slot].JobType);
    }
  }
}

// Count goes in as the room and comes back as the number of entries written. Room for 2 gives 2
// entries, room for 13 gives the 12 that exist; a count that does not match is no error here,
// unlike for the jobs and the effect log.
TEST_F (DiagnosticsApiTest, TheAccessPolicyIsCountedAndBoundedByTheCallersRoom) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_FALSE (Uids.empty ());

  uint32_t Count = 0;
  ASSERT_EQ (nvm_get_number_of_cap_entries (Uids[0].data (), &Count), 0);
  // Interface 2.3: the eleven commands and 09:03.
  ASSERT_EQ (Count, 12u);

  COMMAND_ACCESS_POLICY_ENTRY Entries[13];
  std::memset (Entries, 0x5A, sizeof (Entries));
  Count = 2;
  ASSERT_EQ (nvm_get_command_access_policy (Uids[0].data (), &Count, Entries), 0);
  EXPECT_EQ (Count, 2u);
  EXPECT_EQ (Entries[0].Opcode, 0x03);
  EXPECT_EQ (Entries[0].SubOpcode, 0x01);
  EXPECT_EQ (Entries[1].Opcode, 0x03);
  EXPECT_EQ (Entries[1].SubOpcode, 0xF0);
  // The third entry still holds the fill, so the export stopped at the caller's room.
  EXPECT_EQ (Entries[2].Opcode, 0x5A);

  Count = 13;
  ASSERT_EQ (nvm_get_command_access_policy (Uids[0].data (), &Count, Entries), 0);
  EXPECT_EQ (Count, 12u);
  EXPECT_EQ (Entries[11].Opcode, 0x09);
  EXPECT_EQ (Entries[11].SubOpcode, 0x03);
  EXPECT_EQ (Entries[12].Opcode, 0x5A);
}

TEST_F (DiagnosticsApiTest, TheEffectLogMustBeAskedWithItsOwnCount) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_FALSE (Uids.empty ());

  uint32_t Count = 0;
  ASSERT_EQ (nvm_get_number_of_command_effect_log_entries (Uids[0].data (), &Count), 0);
  // The simulated log of interface 2.3 lists 34 commands.
  ASSERT_EQ (Count, 34u);

  std::vector<COMMAND_EFFECT_LOG_ENTRY> Log (35);
  EXPECT_EQ (nvm_get_command_effect_log (Uids[0].data (), Log.data (), 33), 273);
  EXPECT_EQ (nvm_get_command_effect_log (Uids[0].data (), Log.data (), 0), 273);
  // The entry behind the 34 real ones gets a marker, which the last check finds unchanged.
  Log[34].AsUint64 = 0x5A5A;
  ASSERT_EQ (nvm_get_command_effect_log (Uids[0].data (), Log.data (), 34), 0);
  EXPECT_EQ (Log[0].AsUint64 & 0xFFFF, 0x0001u);
  // 03:01 changes the security state and the configuration data.
  EXPECT_EQ (Log[4].AsUint64 & 0xFFFF, 0x0103u);
  EXPECT_EQ (Log[4].AsUint64 >> 32, 0x6u);
  EXPECT_EQ (Log[34].AsUint64, 0x5A5Au);
}

// Three kinds of failure keep their own codes: 5 for a null argument, 267 for a UID that leads to
// no module, and 3 for a module that refuses the command.
TEST_F (DiagnosticsApiTest, PolicyAndLogExportsRefuseBadArgumentsAndReportFailures) {
  const std::vector<apitest::Uid> Uids = this->Uids ();
  ASSERT_FALSE (Uids.empty ());
  const char *pUid = Uids[0].data ();

  uint32_t                    Count = 1;
  COMMAND_ACCESS_POLICY_ENTRY Policy;
  COMMAND_EFFECT_LOG_ENTRY    Entry;
  EXPECT_EQ (nvm_get_number_of_cap_entries (nullptr, &Count), 5);
  EXPECT_EQ (nvm_get_number_of_cap_entries (pUid, nullptr), 5);
  EXPECT_EQ (nvm_get_command_access_policy (pUid, nullptr, &Policy), 5);
  EXPECT_EQ (nvm_get_command_access_policy (pUid, &Count, nullptr), 5);
  EXPECT_EQ (nvm_get_number_of_command_effect_log_entries (pUid, nullptr), 5);
  EXPECT_EQ (nvm_get_command_effect_log (pUid, nullptr, 1), 5);
  EXPECT_EQ (nvm_get_command_effect_log (nullptr, &Entry, 1), 5);

  // A UID that no module has; one of 22 characters does not even convert.
  EXPECT_EQ (nvm_get_number_of_cap_entries ("8089-00-0000-00000000", &Count), 267);
  EXPECT_EQ (nvm_get_command_access_policy ("0123456789012345678901", &Count, &Policy), 267);
  EXPECT_EQ (nvm_get_number_of_command_effect_log_entries ("x", &Count), 267);
  EXPECT_EQ (nvm_get_command_effect_log ("x", &Entry, 1), 267);

  // The log cannot be read from a module that refuses the command.
  FaultModule (0, 0x08, 0xFF);
  const std::vector<DIMM_INFO> Modules = Dimms ();
  std::string                  Faulted;
  for (const DIMM_INFO &Dimm : Modules) {
    if (static_cast<uint16_t> (Dimm.DimmHandle) == sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules[0])) {
      for (size_t C = 0; Dimm.DimmUid[C] != 0; ++C) {
        Faulted.push_back (static_cast<char> (Dimm.DimmUid[C]));
      }
    }
  }
  // With an empty UID the calls below would test the lookup and not the refused command.
  ASSERT_FALSE (Faulted.empty ());
  Count = 7;
  EXPECT_EQ (nvm_get_number_of_command_effect_log_entries (Faulted.c_str (), &Count), 3);
  EXPECT_EQ (Count, 7u);
  // A count of 1 is not the log's own count either, yet the code is 3 and not 273: the failed read
  // is reported ahead of the size.
  EXPECT_EQ (nvm_get_command_effect_log (Faulted.c_str (), &Entry, 1), 3);
}

}  // namespace
