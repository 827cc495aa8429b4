// Error-log statistics and entries, and error injection, of one module over
// the default simulated platform.

#include "api/ApiTestFixture.h"

#include <sim/ModuleFirmware.h>

#include <cstring>

namespace {

using namespace apitest;

// Puts entries and faults into simulated modules and reads the outcome through the error-log and
// injection exports. Log entries arrive in two ways, by editing the platform in AddThermalEntry or
// as the trace of an injected poison, and two selectors of 0 or 1 choose the log an entry is read
// from. Faults on command 0x08 with 0x05 make log reads fail, which has to look different from an
// empty log. Records are filled with 0xA5 first, so that untouched bytes can be told from written
// zeros.
class ErrorLogApiTest : public ApiFixture {
protected:
  // A thermal entry of 45 degrees in the high-priority log of the first module.
  static void AddThermalEntry () {
    EditModule (0, [] (sim::PmemModule &M) {
      sim::ErrorLogEntry E;
      E.Bytes[0] = 0x10;                              // timestamp
      // The temperature is stored in sixteenths of a degree, low byte first: 45 * 16 is 720, or
      // 0x02D0, so byte 8 becomes 0xD0 and byte 9 becomes 0x02.
      E.Bytes[8] = static_cast<uint8_t> ((45 * 16) & 0xFF);
      E.Bytes[9] = static_cast<uint8_t> ((45 * 16) >> 8);
      E.Bytes[10] = 0x01;                             // reported
      sim::AddErrorLogEntry (sim::ModuleErrorLog (M, true, true), true, E);
      // The same entry is added twice so that the log holds the sequence numbers 1 and 2, and the
      // oldest and newest can be told apart.
      sim::AddErrorLogEntry (sim::ModuleErrorLog (M, true, true), true, E);
    });
  }

  static NVM_ERROR_INJECTION Poison (uint64_t Address) {
    // The braces clear all other fields, so only the three set below carry a value.
    NVM_ERROR_INJECTION I = {};
    I.error_type         = 1;
    I.poison_memory_type = 1;
    I.poison_address     = Address;
    return I;
  }
};

TEST_F (ErrorLogApiTest, StatisticsReadEachLogIntoItsPair) {
  AddThermalEntry ();
  NVM_FW_ERROR_LOG_STATS S;
  std::memset (&S, 0xA5, sizeof (S));
  ASSERT_EQ (nvm_get_fw_err_log_stats (kFirstUid, &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.thermal_high.oldest_sequence_number), 1);
  EXPECT_EQ (Val (S.thermal_high.newest_sequence_number), 2);
  // An empty log reads 0 in its pair and does not keep the caller's fill.
  EXPECT_EQ (Val (S.thermal_low.newest_sequence_number), 0);
  EXPECT_EQ (Val (S.media_low.newest_sequence_number), 0);
  EXPECT_EQ (Val (S.media_high.oldest_sequence_number), 0);
  EXPECT_EQ (Val (S.reserved_4[0]), 0xA5);
  EXPECT_EQ (Val (S.reserved_20[3]), 0xA5);

  EXPECT_EQ (nvm_get_fw_err_log_stats (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_fw_err_log_stats (kUnknownUid, &S), NVM_RC_UNKNOWN);
}

TEST_F (ErrorLogApiTest, ALogThatCannotBeReadReadsZeroAndAllFailedIsAFailure) {
  AddThermalEntry ();
  EditModule (0, [] (sim::PmemModule &M) {
    // A second log gets an entry too, so its number would be 1 if its read worked and the 0 below
    // really comes from the failure.
    sim::AddErrorLogEntry (sim::ModuleErrorLog (M, true, false), true, sim::ErrorLogEntry ());
  });
  // The fault is used up after three requests. The thermal high log is read last and gets through;
  // another reading order would change which pairs are 0 below.
  FailCommand (kFirstHandle, 0x08, 0x05, 0x03, 3);

  // The first three reads fail: theirs read 0, not the numbers of another
  // log, and the last one stands.
  NVM_FW_ERROR_LOG_STATS S;
  std::memset (&S, 0xA5, sizeof (S));
  // One readable log is enough for success, so a caller cannot tell from the code that the other
  // three zeros stand for failed reads.
  ASSERT_EQ (nvm_get_fw_err_log_stats (kFirstUid, &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.media_low.newest_sequence_number), 0);
  EXPECT_EQ (Val (S.media_high.newest_sequence_number), 0);
  EXPECT_EQ (Val (S.thermal_low.newest_sequence_number), 0);
  EXPECT_EQ (Val (S.thermal_high.oldest_sequence_number), 1);
  EXPECT_EQ (Val (S.thermal_high.newest_sequence_number), 2);

  // Every read fails.
  FailCommand (kFirstHandle, 0x08, 0x05);
  std::memset (&S, 0xA5, sizeof (S));
  EXPECT_EQ (nvm_get_fw_err_log_stats (kFirstUid, &S), NVM_RC_UNKNOWN);
  // The pairs are set to 0 even when the export fails.
  EXPECT_EQ (Val (S.thermal_high.newest_sequence_number), 0);
}

TEST_F (ErrorLogApiTest, AnEntryIsReadFromItsLogAndAnEmptyLogHasNone) {
  AddThermalEntry ();
  NVM_FW_ERROR_LOG_ENTRY E;
  std::memset (&E, 0xA5, sizeof (E));
  ASSERT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 1, 1, &E), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (E.physical_id), kFirstId);
  EXPECT_EQ (Val (E.system_timestamp), 0x10u);
  EXPECT_EQ (Val (E.error_type), 0);
  // The stored 720 sixteenths come back as whole degrees.
  EXPECT_EQ (Val (E.entry.thermal.temperature), 45);
  EXPECT_EQ (Val (E.entry.thermal.reported), 1);
  EXPECT_EQ (Val (E.entry.thermal.sequence_number), 1);
  EXPECT_EQ (Val (E.reserved_2[0]), 0xA5);
  EXPECT_EQ (Val (E.entry.body[6]), 0xA5) << "bytes after the thermal body are not written";

  // The media logs and the low thermal log are empty.
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 0, 1, &E), NVM_RC_NO_ERROR_LOG_ENTRY);
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 1, 0, &E), NVM_RC_NO_ERROR_LOG_ENTRY);
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kUnknownUid, 1, 1, 1, &E), NVM_RC_UNKNOWN);
  FailCommand (kFirstHandle, 0x08, 0x05);
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 1, 1, &E), NVM_RC_UNKNOWN);
}

// Each selector accepts 0 and 1, so a 2 in either place is refused. The flag at the end proves
// that none of the three calls got as far as starting the library.
TEST_F (ErrorLogApiTest, EntryArgumentsAreCheckedBeforeTheLibraryStarts) {
  NVM_FW_ERROR_LOG_ENTRY E;
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 2, 0, &E), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 0, 2, &E), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 0, 0, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (gNvmApiInitialized, 0u);
}

TEST_F (ErrorLogApiTest, AnInjectedPoisonIsLoggedAndCleared) {
  NVM_ERROR_INJECTION I = Poison (0x1000);
  EXPECT_EQ (nvm_inject_device_error (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_inject_device_error (kFirstUid, &I), NVM_RC_SUCCESS);
  EXPECT_EQ (sim::CurrentPlatform ().Modules[0].Poisons, std::vector<uint64_t> ({ 0x1000 }));

  NVM_FW_ERROR_LOG_ENTRY E;
  std::memset (&E, 0xA5, sizeof (E));
  // The test adds no entry itself: the injection leaves one in the log that both selectors at 0
  // choose, with the poisoned address in it.
  ASSERT_EQ (nvm_get_fw_error_log_entry_cmd (kFirstUid, 1, 0, 0, &E), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (E.error_type), 1);
  EXPECT_EQ (Val (E.entry.media.dpa), 0x1000u);
  EXPECT_EQ (Val (E.entry.media.dpa_valid), 1);
  EXPECT_EQ (Val (E.entry.media.pda_valid), 0);
  EXPECT_EQ (Val (E.entry.media.transaction_type), 1);
  EXPECT_EQ (Val (E.entry.media.sequence_number), 1);
  // The reserved field of the media body is not written either.
  EXPECT_EQ (Val (E.entry.media.reserved), 0xA5);

  ASSERT_EQ (nvm_clear_injected_device_error (kFirstUid, &I), NVM_RC_SUCCESS);
  EXPECT_TRUE (sim::CurrentPlatform ().Modules[0].Poisons.empty ());

  // The library is already running, but the setting still takes effect on the next injection. The
  // refusal gives the same code as an unknown UID, so the two cannot be told apart by it.
  EditModule (1, [] (sim::PmemModule &M) { M.InjectionEnabled = false; });
  EXPECT_EQ (nvm_inject_device_error ("1f3c-01-1921-1100005a", &I), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_inject_device_error (kUnknownUid, &I), NVM_RC_UNKNOWN);
}

}  // namespace
