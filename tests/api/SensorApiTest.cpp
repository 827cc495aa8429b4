// Sensors, alarm settings, performance counters and PMON registers of one
// module, over the default simulated platform.

#include "api/ApiTestFixture.h"

#include <cstring>

namespace {

using namespace apitest;

// Records start out filled with 0xA5, so these tests can tell fields that were written from fields
// that were not. Failures are forced with FailCommand, which names a module handle, an opcode and
// a subopcode; where a test also needs the command to succeed, the forced failure comes after
// that.
class SensorApiTest : public ApiFixture {};

// Gives a record in which an unwritten 32-bit field reads 0xA5A5A5A5 and an unwritten byte 0xA5,
// values the checks never expect from a filled field.
NVM_SENSOR Untouched () {
  NVM_SENSOR S;
  std::memset (&S, 0xA5, sizeof (S));
  return S;
}

TEST_F (SensorApiTest, TheTenSensorsCarryTheirUnitsValuesAndThresholdFlags) {
  // Eleven records for ten sensors. The call is told of all eleven, succeeds, and must leave the
  // last one alone.
  NVM_SENSOR S[11];
  for (NVM_SENSOR &One : S) {
    One = Untouched ();
  }
  ASSERT_EQ (nvm_get_sensors (kFirstUid, S, 11), NVM_RC_SUCCESS);

  // The row number is the sensor type, so the rows have to stay in the order of the type numbers.
  // Row 3, for instance, expects units 65 and reading 100 in S[3].
  const struct {
    uint32_t Units;
    uint64_t Reading;
  } Expected[NVM_SENSOR_COUNT] = {
    { 1, 1 },         // health: healthy
    { 2, 30 },        // media temperature
    { 2, 35 },        // controller temperature
    { 65, 100 },      // percentage remaining
    { 1, 0 },         // latched dirty shutdowns
    { 21, 1000000 },  // power-on time
    { 21, 86400 },    // up time
    { 39, 25 },       // power cycles
    { 1, 0 },         // firmware errors
    { 1, 0 },         // unlatched dirty shutdowns
  };
  for (uint32_t Type = 0; Type < NVM_SENSOR_COUNT; Type++) {
    EXPECT_EQ (Val (S[Type].type), Type);
    EXPECT_EQ (Val (S[Type].units), Expected[Type].Units) << "type " << Type;
    EXPECT_EQ (Val (S[Type].reading), Expected[Type].Reading) << "type " << Type;
    EXPECT_EQ (Val (S[Type].current_state), 0u);
    // The reserved bytes keep their fill, so the record is not cleared before it is filled.
    EXPECT_EQ (Val (S[Type].reserved_12[0]), 0xA5);
  }
  EXPECT_EQ (Val (S[10].type), 0xA5A5A5A5u);
  // A sensor without an alarm reports 2, which keeps it apart from one whose alarm is on and
  // reports 1.
  EXPECT_EQ (Val (S[0].alarm_enabled), 2) << "no alarm";

  // Media temperature: settable 0x01, supported 0x0F.
  const NVM_SENSOR &M = S[1];
  EXPECT_EQ (Val (M.shutdown_threshold), 85u);
  EXPECT_EQ (Val (M.throttling_start_threshold), 82u);
  EXPECT_EQ (Val (M.throttling_stop_threshold), 80u);
  const uint8_t Flags[] = { M.settable_bit1, M.settable_bit2, M.supported_bit1, M.supported_bit2, M.reserved_92,
                            M.settable_bit3, M.reserved_94, M.supported_bit3, M.settable_bit0[0], M.settable_bit0[1],
                            M.supported_bit0[0], M.supported_bit0[1] };
  // Settable 0x01 has only bit 0, so both settable_bit0 bytes are 1 and the other settable flags
  // 0. Supported 0x0F has bits 0 to 3, so every supported flag is 1. The two reserved bytes among
  // them are 0. The order must match Flags entry by entry.
  const uint8_t Want[]  = { 0, 0, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1 };
  EXPECT_EQ (std::memcmp (Flags, Want, sizeof (Want)), 0);
  // Controller temperature: supported 0x09.
  EXPECT_EQ (Val (S[2].supported_bit1), 0);
  // 0x09 is bits 0 and 3, hence bit 1 clear above and bit 3 set here.
  EXPECT_EQ (Val (S[2].supported_bit3), 1);
}

TEST_F (SensorApiTest, NoMoreSensorsAreWrittenThanTheCallerHasRoomFor) {
  NVM_SENSOR S[4] = { Untouched (), Untouched (), Untouched (), Untouched () };
  // With room for three, S[2] is the last record written and S[3] the guard.
  ASSERT_EQ (nvm_get_sensors (kFirstUid, S, 3), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S[2].type), 2u);
  EXPECT_EQ (Val (S[3].type), 0xA5A5A5A5u);
  // Zero is the smallest size accepted; -1 is refused instead of being taken as a large unsigned
  // number.
  EXPECT_EQ (nvm_get_sensors (kFirstUid, S, 0), NVM_RC_SUCCESS);
  EXPECT_EQ (nvm_get_sensors (kFirstUid, S, -1), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_sensors (kFirstUid, nullptr, 10), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_sensors (kUnknownUid, S, 3), NVM_RC_UNKNOWN);
}

TEST_F (SensorApiTest, OneSensorByTypeAndAnotherTypeLeavesTheRecord) {
  NVM_SENSOR S = Untouched ();
  // Type 9 is the last valid one; the loop below tries the values just outside the range, 10 and
  // -1.
  ASSERT_EQ (nvm_get_sensor (kFirstUid, 9, &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.type), 9u);
  EXPECT_EQ (Val (S.units), 1u);

  for (int32_t Type : { 10, -1 }) {
    // Filled anew on each pass, so a record written by an earlier call cannot pass for the result
    // of this one.
    S = Untouched ();
    EXPECT_EQ (nvm_get_sensor (kFirstUid, Type, &S), NVM_RC_COMMAND_FAILED) << Type;
    EXPECT_EQ (Val (S.type), 0xA5A5A5A5u);
  }
  EXPECT_EQ (nvm_get_sensor (kFirstUid, 1, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_sensor (kUnknownUid, 1, &S), NVM_RC_UNKNOWN);
}

TEST_F (SensorApiTest, AFailedSensorReadFailsBothReads) {
  FailCommand (kFirstHandle, 0x08, 0x00);   // SMART and health
  NVM_SENSOR S[NVM_SENSOR_COUNT];
  // The same failed command is reported differently: reading all sensors gives NVM_RC_UNKNOWN,
  // reading one gives NVM_RC_COMMAND_FAILED.
  EXPECT_EQ (nvm_get_sensors (kFirstUid, S, NVM_SENSOR_COUNT), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_get_sensor (kFirstUid, 1, &S[0]), NVM_RC_COMMAND_FAILED);
}

TEST_F (SensorApiTest, AnAlarmSettingIsReadBack) {
  NVM_SENSOR_SETTINGS Settings = {};
  Settings.alarm_enabled   = 1;
  Settings.alarm_threshold = 70;
  EXPECT_EQ (nvm_set_sensor_settings (kFirstUid, 1, nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_set_sensor_settings (kFirstUid, 1, &Settings), NVM_RC_SUCCESS);

  NVM_SENSOR S = Untouched ();
  // The setting is read back through the sensor export, so the check covers what was stored and
  // not just the return code of the write.
  ASSERT_EQ (nvm_get_sensor (kFirstUid, 1, &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.alarm_enabled), 1);
  EXPECT_EQ (Val (S.alarm_threshold), 70u);

  // A sensor without an alarm cannot take one.
  EXPECT_EQ (nvm_set_sensor_settings (kFirstUid, 5, &Settings), NVM_RC_COMMAND_FAILED);
  EXPECT_EQ (nvm_set_sensor_settings (kUnknownUid, 1, &Settings), NVM_RC_UNKNOWN);
}

TEST_F (SensorApiTest, PerformanceIsOneReadOfTheCounterPage) {
  NVM_DEVICE_PERFORMANCE P;
  std::memset (&P, 0xA5, sizeof (P));
  EXPECT_EQ (nvm_get_device_performance (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  // The library started and its module cache filled.
  ASSERT_EQ (nvm_get_dimm_id (kFirstUid, nullptr, nullptr), NVM_RC_SUCCESS);
  // Cleared only after the call above has started the library; otherwise the commands of that
  // start would be counted and the single entry expected below would not hold.
  sim::ClearTraffic ();
  ASSERT_EQ (nvm_get_device_performance (kFirstUid, &P), NVM_RC_SUCCESS);

  const std::vector<sim::TrafficEntry> Traffic = sim::Traffic ();
  // This stops the test on a wrong count, since Traffic[0] is read next. The check for an empty
  // Input guards Input[0] in the same way.
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Val (Traffic[0].DeviceHandle), kFirstHandle);
  EXPECT_EQ (Val (Traffic[0].Opcode), 0x08);
  EXPECT_EQ (Val (Traffic[0].SubOpcode), 0x03);
  EXPECT_EQ (Val (Traffic[0].InputSize), 128u);
  ASSERT_FALSE (Traffic[0].Input.empty ());
  EXPECT_EQ (Val (Traffic[0].Input[0]), 1);

  // The time changes from run to run, so only a lower bound is checked.
  EXPECT_GT (Val (P.time), 1700000000u);
  // Two reserved fields are written as zero, while the one that follows is left with its fill.
  EXPECT_EQ (Val (P.reserved_40), 0u);
  EXPECT_EQ (Val (P.reserved_48), 0u);
  EXPECT_EQ (Val (P.reserved_56[0]), 0xA5);

  // The same opcode and subopcode as in the recorded traffic, made to fail only now that the
  // successful read is done.
  FailCommand (kFirstHandle, 0x08, 0x03);
  EXPECT_EQ (nvm_get_device_performance (kFirstUid, &P), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_get_device_performance (kUnknownUid, &P), NVM_RC_UNKNOWN);
}

TEST_F (SensorApiTest, ThePmonSettingIsWrittenAndReadBack) {
  uint8_t Registers[NVM_PMON_REGISTERS_SIZE];
  std::memset (Registers, 0xA5, sizeof (Registers));
  ASSERT_EQ (nvm_set_pmon_registers (kFirstUid, 3), NVM_RC_SUCCESS);
  ASSERT_EQ (nvm_get_pmon_registers (kFirstUid, 0, Registers), NVM_RC_SUCCESS);
  // The setting comes back in byte 1 of the register block.
  EXPECT_EQ (Registers[1], 3);

  EXPECT_EQ (nvm_get_pmon_registers (kFirstUid, 0, nullptr), NVM_RC_INVALID_PARAMETER);
  // The PMON exports answer an unknown UID with NVM_RC_DIMM_NOT_FOUND, where the sensor exports
  // above give NVM_RC_UNKNOWN.
  EXPECT_EQ (nvm_get_pmon_registers (kUnknownUid, 0, Registers), NVM_RC_DIMM_NOT_FOUND);
  EXPECT_EQ (nvm_set_pmon_registers (kUnknownUid, 3), NVM_RC_DIMM_NOT_FOUND);
  // Both failures are set up last, because the write and read-back at the top need these commands
  // to work.
  FailCommand (kFirstHandle, 0x04, 0x07);
  FailCommand (kFirstHandle, 0x05, -1);
  EXPECT_EQ (nvm_get_pmon_registers (kFirstUid, 0, Registers), NVM_RC_COMMAND_FAILED);
  EXPECT_EQ (nvm_set_pmon_registers (kFirstUid, 3), NVM_RC_COMMAND_FAILED);
}

}  // namespace
