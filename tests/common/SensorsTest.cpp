/*
 * Checks the texts and the table that describe a module's sensors. The text tests call the
 * conversions directly, with values out of range among the inputs. The table tests run
 * GetSensorsInfo against a fake protocol whose two callbacks answer from the fixture's module
 * record through a file-wide pointer. The health record is read first and the alarm thresholds of
 * types 1 to 3 after it, so a failure at either step leaves a defined, partly filled table. Rows
 * turns that table into short text lines that can be compared as a whole.
 */
#include <common/Sensors.h>

#include <driver/NvmDimmConfig.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Narrow;
using testsupport::Take;

namespace {

// A non-null dummy for the handle parameter of HealthToString; nothing valid lies at address 1, so
// it must not be dereferenced.
EFI_HANDLE const  kHandle = reinterpret_cast<EFI_HANDLE>(static_cast<UINTN>(0x1));

TEST (SensorText, KeyNamesAndUnits)
{
  const struct {
    UINT8        Type;
    std::string  KeyName;
    std::string  Unit;
  } kCases[] = {
    { 0, "Health", "" },
    { 1, "MediaTemperature", "C" },
    { 2, "ControllerTemperature", "C" },
    { 3, "PercentageRemaining", "%" },
    { 4, "LatchedDirtyShutdownCount", "" },
    { 5, "PowerOnTime", "s" },
    { 6, "UpTime", "s" },
    { 7, "PowerCycles", "" },
    { 8, "FwErrorCount", "" },
    { 9, "UnlatchedDirtyShutdownCount", "" },
    { 10, "Unknown", "" },
    { 0xFF, "Unknown", "" },
  };

  for (const auto &Case : kCases) {
    // The cast to int makes a failure print the type as a number; a UINT8 would be streamed as a
    // character.
    EXPECT_EQ (Narrow (SensorTypeToString (Case.Type)), Case.KeyName) << (int)Case.Type;
    EXPECT_EQ (Narrow (SensorValueUnitsToString (Case.Type)), Case.Unit) << (int)Case.Type;
  }
}

TEST (SensorText, AlarmEnabledStates)
{
  EXPECT_EQ (Narrow (SensorEnabledStateToString (0)), "0");
  EXPECT_EQ (Narrow (SensorEnabledStateToString (1)), "1");
  // 2 is also what the table tests below find in the alarm-enabled column of sensors whose alarm
  // is not read.
  EXPECT_EQ (Narrow (SensorEnabledStateToString (2)), "N/A");
  EXPECT_EQ (Narrow (SensorEnabledStateToString (3)), "Unknown");
  EXPECT_EQ (Narrow (SensorEnabledStateToString (0xFF)), "Unknown");
}

TEST (SensorText, HealthStateOfTheStatusBits)
{
  // The highest set bit among bits 0 to 2 decides: 0x03 is critical through bit 1, and 0x06 is
  // fatal through bit 2. Bits 3 to 7 matter only when those three are clear, so 0x08 is unknown
  // but 0xFF is fatal.
  const struct {
    UINT8        Bits;
    UINT8        State;
    std::string  Text;
  } kCases[] = {
    { 0x00, HEALTH_HEALTHY, "Healthy" },
    { 0x01, HEALTH_NON_CRITICAL, "Noncritical failure" },
    { 0x02, HEALTH_CRITICAL, "Critical failure" },
    { 0x03, HEALTH_CRITICAL, "Critical failure" },
    { 0x04, HEALTH_FATAL, "Fatal failure" },
    { 0x06, HEALTH_FATAL, "Fatal failure" },
    { 0xFF, HEALTH_FATAL, "Fatal failure" },
    { 0x08, HEALTH_UNKNOWN, "Unknown" },
    { 0xF8, HEALTH_UNKNOWN, "Unknown" },
  };

  for (const auto &Case : kCases) {
    // Preset to a value outside the cases, so that a call which stores nothing is noticed.
    UINT8  State = 0xAA;
    ConvertHealthBitmask (Case.Bits, &State);
    EXPECT_EQ (State, Case.State) << std::hex << (int)Case.Bits;
    EXPECT_EQ (Take (HealthToString (kHandle, State)), Case.Text) << std::hex << (int)Case.Bits;
  }
  // There is no result to compare; the call only has to return without writing through the null
  // pointer.
  ConvertHealthBitmask (0x4, nullptr);
}

TEST (SensorText, HealthStateTexts)
{
  // The index is the state number. State 7 is the first one past the named states and falls back
  // to the same text as state 0.
  const std::vector<std::string>  kTexts = {
    "Unknown", "Healthy", "Noncritical failure", "Critical failure", "Fatal failure", "Unmanageable",
    "Non-functional", "Unknown",
  };

  for (size_t State = 0; State < kTexts.size (); State++) {
    EXPECT_EQ (Take (HealthToString (kHandle, (UINT8)State)), kTexts[State]) << State;
  }
  EXPECT_EQ (Take (HealthToString (kHandle, 0xFF)), "Unknown");
}

//
// The sensor table, from a configuration protocol that answers from a record.
//

struct FakeModule {
  UINT16                 DimmID = 0x0021;
  SMART_AND_HEALTH_INFO  Health{};
  EFI_STATUS             HealthStatus = EFI_SUCCESS;
  // Indexed by sensor type. Slot 0 is not handed out, because the callback refuses types below 1,
  // and the negative entry checks that the sign survives into the table.
  INT16                  Thresholds[4] = { 0, 82, -5, 50 };
  UINT8                  Enabled[4]    = { 0, 1, 0, 1 };
  /// The alarm read of this sensor type fails; 0 for none.
  UINT8                  FailingAlarm = 0;
  std::vector<UINT8>     AlarmReads;
};

FakeModule  *gModule;

EFI_STATUS EFIAPI
FakeGetSmartAndHealth (NVMDIMM_CONFIG_PROTOCOL *, UINT16 DimmID, SMART_AND_HEALTH_INFO *pInfo)
{
  if (DimmID != gModule->DimmID) {
    return EFI_INVALID_PARAMETER;
  }
  // The output is written on success only, so after a failed read the caller has no health data to
  // copy from.
  if (!EFI_ERROR (gModule->HealthStatus)) {
    *pInfo = gModule->Health;
  }
  return gModule->HealthStatus;
}

EFI_STATUS EFIAPI
FakeGetAlarmThresholds (NVMDIMM_CONFIG_PROTOCOL *, UINT16 DimmID, UINT8 Type, INT16 *pThreshold, UINT8 *pEnabled,
                        COMMAND_STATUS *pCommandStatus)
{
  // Recorded before any check, so that refused and failing reads show up in the order of calls
  // too.
  gModule->AlarmReads.push_back (Type);
  // A non-null command status is refused as well, which pins down that the table is built without
  // asking for one.
  if (DimmID != gModule->DimmID || Type < 1 || Type > 3 || pCommandStatus != nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  if (Type == gModule->FailingAlarm) {
    return EFI_DEVICE_ERROR;
  }
  *pThreshold = gModule->Thresholds[Type];
  *pEnabled   = gModule->Enabled[Type];
  return EFI_SUCCESS;
}

class SensorTable : public ::testing::Test {
protected:
  void
  SetUp () override
  {
    gModule                    = &Module;
    Protocol.GetSmartAndHealth = FakeGetSmartAndHealth;
    Protocol.GetAlarmThresholds = FakeGetAlarmThresholds;

    SMART_AND_HEALTH_INFO  &Health             = Module.Health;
    // These are status bits, not a state: 0x02 has to appear in the table as state 3, critical.
    Health.HealthStatus                        = 0x02;
    Health.MediaTemperature                    = 35;
    Health.ControllerTemperature               = -3;
    Health.PercentageRemaining                 = 97;
    Health.LatchedDirtyShutdownCount           = 4;
    Health.PowerOnTime                         = 86400;
    Health.UpTime                              = 3600;
    // One more than 32 bits can hold, so a narrowed copy would show up as 0.
    Health.PowerCycles                         = 0x100000000ull;
    // Together with the two thermal errors this gives 4294967295 + 2 = 4294967297, the value
    // expected for type 8; a 32-bit sum would give 1.
    Health.MediaErrorCount                     = 0xFFFFFFFF;
    Health.ThermalErrorCount                   = 2;
    Health.UnlatchedDirtyShutdownCount         = 9;
    Health.MediaThrottlingStopThreshold        = 80;
    Health.MediaThrottlingStartThreshold       = 83;
    Health.MediaShutdownThreshold              = 85;
    Health.MaxMediaTemperature                 = 60;
    Health.ControllerThrottlingStopThreshold   = 95;
    Health.ControllerThrottlingStartThreshold  = 98;
    Health.ControllerShutdownThreshold         = 102;
    Health.MaxControllerTemperature            = -40;

    // Junk in each byte makes a field that GetSensorsInfo does not set stand out in the rows.
    FillBytes (Table, sizeof (Table), 0xA5);
  }

  // Each entry as "type alarm-enabled value settable supported | alarm stop start shutdown max", signed.
  std::vector<std::string>
  Rows () const
  {
    std::vector<std::string>  Result;

    for (const auto &Sensor : Table) {
      // The casts to INT64 print negative readings with their sign. State is added only when it is
      // not 0, so a row without "state!" also asserts that the field was cleared.
      Result.push_back (std::to_string (Sensor.Type) + " " + std::to_string (Sensor.AlarmEnabled) + " " +
                        std::to_string ((INT64)Sensor.CurrentValue) + " " + std::to_string (Sensor.SettableThresholds) +
                        " " + std::to_string (Sensor.SupportedThresholds) + " | " +
                        std::to_string ((INT64)Sensor.AlarmThreshold) + " " +
                        std::to_string ((INT64)Sensor.ThrottlingStopThreshold) + " " +
                        std::to_string ((INT64)Sensor.ThrottlingStartThreshold) + " " +
                        std::to_string ((INT64)Sensor.ShutdownThreshold) + " " +
                        std::to_string ((INT64)Sensor.MaxTemperature) + (Sensor.State != 0 ? " state!" : ""));
    }
    return Result;
  }

  FakeModule               Module;
  NVMDIMM_CONFIG_PROTOCOL  Protocol{};
  SENSOR_INFO              Table[SENSOR_TYPE_COUNT];
};

TEST_F (SensorTable, AllTenSensors)
{
  // Type 2 has its alarm disabled, yet its threshold of -5 is still reported. Types without an
  // alarm keep 2 in the enabled column and 0 in the threshold.
  EXPECT_EQ (GetSensorsInfo (&Protocol, Module.DimmID, Table), EFI_SUCCESS);
  EXPECT_EQ (Rows (), (std::vector<std::string>{
    "0 2 3 0 0 | 0 0 0 0 0",
    "1 1 35 1 15 | 82 80 83 85 60",
    "2 0 -3 1 9 | -5 95 98 102 -40",
    "3 1 97 1 1 | 50 0 0 0 0",
    "4 2 4 0 0 | 0 0 0 0 0",
    "5 2 86400 0 0 | 0 0 0 0 0",
    "6 2 3600 0 0 | 0 0 0 0 0",
    "7 2 4294967296 0 0 | 0 0 0 0 0",
    "8 2 4294967297 0 0 | 0 0 0 0 0",  // the two error counts add up beyond 32 bits
    "9 2 9 0 0 | 0 0 0 0 0",
  }));
  EXPECT_EQ (Module.AlarmReads, (std::vector<UINT8>{ 1, 2, 3 }));
}

TEST_F (SensorTable, FailedHealthReadLeavesTheResetTable)
{
  // The reset comes before the health read: the junk is gone, and the settable and supported
  // columns already hold their values for each type although nothing was read.
  Module.HealthStatus = EFI_NOT_READY;

  EXPECT_EQ (GetSensorsInfo (&Protocol, Module.DimmID, Table), EFI_NOT_READY);
  EXPECT_EQ (Rows (), (std::vector<std::string>{
    "0 2 0 0 0 | 0 0 0 0 0",
    "1 2 0 1 15 | 0 0 0 0 0",
    "2 2 0 1 9 | 0 0 0 0 0",
    "3 2 0 1 1 | 0 0 0 0 0",
    "4 2 0 0 0 | 0 0 0 0 0",
    "5 2 0 0 0 | 0 0 0 0 0",
    "6 2 0 0 0 | 0 0 0 0 0",
    "7 2 0 0 0 | 0 0 0 0 0",
    "8 2 0 0 0 | 0 0 0 0 0",
    "9 2 0 0 0 | 0 0 0 0 0",
  }));
  EXPECT_TRUE (Module.AlarmReads.empty ());
}

TEST_F (SensorTable, FirstFailedAlarmReadStopsAndKeepsWhatWasRead)
{
  // The health values are in place before the first alarm read, so type 3 shows its 97 although
  // its alarm is not asked for. Type 2 keeps its temperatures, with enabled still 2 and the alarm
  // threshold 0.
  Module.FailingAlarm = 2;

  EXPECT_EQ (GetSensorsInfo (&Protocol, Module.DimmID, Table), EFI_DEVICE_ERROR);
  // The local variable hides the method within its own initializer, hence the this pointer.
  std::vector<std::string>  Rows = this->Rows ();
  EXPECT_EQ (Rows[1], "1 1 35 1 15 | 82 80 83 85 60");
  EXPECT_EQ (Rows[2], "2 2 -3 1 9 | 0 95 98 102 -40");
  EXPECT_EQ (Rows[3], "3 2 97 1 1 | 0 0 0 0 0");
  EXPECT_EQ (Module.AlarmReads, (std::vector<UINT8>{ 1, 2 }));
}

TEST_F (SensorTable, HealthStateComesFromTheBits)
{
  const struct {
    UINT8  Bits;
    UINT8  State;
  } kCases[] = { { 0x06, HEALTH_FATAL }, { 0x00, HEALTH_HEALTHY }, { 0x08, HEALTH_UNKNOWN } };

  for (const auto &Case : kCases) {
    Module.Health.HealthStatus = Case.Bits;
    EXPECT_EQ (GetSensorsInfo (&Protocol, Module.DimmID, Table), EFI_SUCCESS);
    EXPECT_EQ (Table[SENSOR_TYPE_HEALTH].CurrentValue, Case.State) << std::hex << (int)Case.Bits;
  }
}

TEST_F (SensorTable, NullArguments)
{
  EXPECT_EQ (GetSensorsInfo (nullptr, Module.DimmID, Table), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSensorsInfo (&Protocol, Module.DimmID, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
