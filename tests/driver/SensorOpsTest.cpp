// Alarm thresholds and SMART and health data against the simulated modules:
// what each operation sends, what it reads back, what the modules keep, and
// how every refusal and firmware failure is reported.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <common/Sensors.h>
#include <driver/SensorOps.h>
#include <sim/ModuleFirmware.h>
#include <sim/Wire.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

// Drives the alarm threshold and SMART operations against a simulated platform and compares three
// things: the returned status, the commands a module received, and the record it holds afterwards.
// The fixture class supplies the helpers for this: they look modules up by index, plant faults,
// reset the alarm records and pick one module's traffic out of the log. Changes to the hardware
// come before Start, and the traffic log is cleared after it, so start-up commands don't count.
// Table rows share one platform, so loops that write or plant faults first undo what the last row
// left. The closing tests call the payload conversion directly, with no platform.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

using Command  = std::pair<uint8_t, uint8_t>;
using Commands = std::vector<Command>;

// Each pair is opcode first, sub-opcode second. Sent builds its pairs in that order and AddFault
// takes them apart the same way, so a swapped pair would match no traffic and plant its fault on
// another command.
const Command kCharacteristics{ 0x01, 0x01 };
const Command kGetThresholds{ 0x04, 0x01 };
const Command kSetThresholds{ 0x05, 0x01 };
const Command kSmartAndHealth{ 0x08, 0x00 };
const Command kErrorLog{ 0x08, 0x05 };

using Record = std::array<uint8_t, 128>;

// The offset is in bytes and may be odd: the thresholds sit at 3 and 5. Neither this nor Put16
// checks the range, so Offset + 1 has to stay below 128.
uint16_t Get16 (const Record &R, size_t Offset) { return sim::wire::Get16 (R.data () + Offset); }
void     Put16 (Record &R, size_t Offset, uint16_t Value) { sim::wire::Put16 (R.data () + Offset, Value); }
// Drops the fraction of the stored word, so two words that differ by less than a degree can
// compare equal here.
int      Degrees (const Record &R, size_t Offset) { return sim::wire::DecodeTemperature (Get16 (R, Offset)); }

// Firmware status of a command refused for the module's security state.
constexpr uint16_t kFisSecurity = 0x07;
// Firmware status of an unsupported command.
constexpr uint16_t kFisUnsupported = 0x04;

// The alarm record the threshold tests start from: percentage and media
// alarms on, controller alarm off, thresholds 50 %, 80 and 95 degrees, and
// bytes past the thresholds that must come back as they were.
Record StartingThresholds () {
  // Bytes 0 and 1 hold the enable bits, byte 2 the percentage, bytes 3-4 the media threshold and
  // bytes 5-6 the controller threshold. In the enable word 0x1 is percentage, 0x2 media and 0x4
  // controller, so 0x0003 leaves the controller alarm off.
  Record R{};
  Put16 (R, 0, 0x0003);
  R[2] = 50;
  Put16 (R, 3, sim::wire::EncodeTemperature (80));
  Put16 (R, 5, sim::wire::EncodeTemperature (95));
  for (size_t Index = 7; Index < R.size (); ++Index) {
    // Gives each trailing byte a value of its own, so a shifted or zeroed tail is noticed. Index 7
    // becomes 0xA7; from index 96 the sum passes 0xFF and the cast wraps it, 0xA0 + 96 = 0x100
    // giving 0x00. With 121 bytes no value repeats.
    R[Index] = static_cast<uint8_t> (0xA0 + Index);
  }
  return R;
}

class SensorOpsTest : public DriverFixture {
protected:
  // Looks the module up on each call, so it follows the platform that is current at that moment. A
  // bad index throws from at () instead of reading past the vector.
  static UINT16 Id (size_t Index) { return SimPlatform ().Modules.at (Index).PhysicalId; }

  // The handle is worked out from the topology as well as the module, and it is the key that both
  // the traffic log and the planted faults are matched by. Use Id for the operations' arguments
  // and Handle for the simulator.
  static UINT16 Handle (size_t Index) {
    const sim::Platform &P = SimPlatform ();
    return sim::ShortHandle (P.Topo, P.Modules.at (Index));
  }

  // Objects in a command status are looked up by device handle, not by the physical id that was
  // passed to the operation. The unknown-module case is the exception and looks up the raw id
  // itself.
  static UINT32 ObjectId (size_t Index) { return DeviceHandleOf (SimPlatform ().Modules.at (Index)); }

  // Returns a reference into the live platform, not a copy. Fetch it again after the platform has
  // been replaced or forgotten.
  static Record &Thresholds (size_t Index) { return SimPlatform ().Modules.at (Index).AlarmThresholds; }

  // The commands one module received, in order.
  static Commands Sent (size_t Index) {
    Commands Out;
    for (const sim::TrafficEntry &E : TrafficTo (Handle (Index))) {
      Out.push_back ({ E.Opcode, E.SubOpcode });
    }
    return Out;
  }

  // Faults add up until ClearFaults runs, so a loop over cases has to clear before it plants the
  // next one. PlatformChanged follows the direct edit of the platform, as it does in the other
  // helpers that write to it.
  static void AddFault (size_t Index, Command C, sim::FaultKind Kind, uint16_t Status = 0) {
    sim::Fault F;
    F.DeviceHandle = Handle (Index);
    F.Opcode       = C.first;
    F.SubOpcode    = C.second;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  static void ClearFaults () {
    SimPlatform ().Faults.clear ();
    sim::PlatformChanged ();
  }

  // Every module starts the threshold tests from the same record.
  static void UseStartingThresholds () {
    // Called before Start, as part of describing the hardware. Between the cases of a running test
    // ResetThresholds does the same job.
    EditModules ([] (sim::PmemModule &M) { M.AlarmThresholds = StartingThresholds (); });
  }

  // Needed at the top of each pass of a loop that sets thresholds: the modules keep what was
  // written, so the next case would otherwise start from the previous one's values.
  static void ResetThresholds () {
    for (sim::PmemModule &M : SimPlatform ().Modules) {
      M.AlarmThresholds = StartingThresholds ();
    }
    sim::PlatformChanged ();
  }

  // -1: the module has no object in the status; else whether it holds the code.
  static void ExpectObject (COMMAND_STATUS *pStatus, size_t Index, int Code) {
    const OBJECT_STATUS *pObject = GetObjectStatus (pStatus, ObjectId (Index));
    // A negative code can stand for no object because 0 is already taken: NVM_SUCCESS is a code
    // the object must really hold.
    if (Code < 0) {
      EXPECT_EQ (pObject, nullptr) << "module " << Index;
      return;
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on with its next check.
    ASSERT_NE (pObject, nullptr) << "module " << Index;
    EXPECT_TRUE (IsSetNvmStatus (pObject, static_cast<NVM_STATUS> (Code))) << "module " << Index << " code " << Code;
    EXPECT_EQ (pObject->ObjectType, static_cast<UINT32> (OBJECT_TYPE_DIMM));
  }
};

// --- GetAlarmThresholds -------------------------------------------------------------

TEST_F (SensorOpsTest, GetAlarmThresholdsReadsEachSensorOfTheModulesRecord) {
  EditModules ([] (sim::PmemModule &M) {
    // Clears the record first, so the three sensors read back only what the next lines put there.
    M.AlarmThresholds.fill (0);
    Put16 (M.AlarmThresholds, 0, 0x0005);   // percentage and controller alarms on
    M.AlarmThresholds[2] = 7;
    Put16 (M.AlarmThresholds, 3, 0x8010);   // minus 16 steps: -1 degree
    Put16 (M.AlarmThresholds, 5, 0x001F);   // 31 steps: 1 degree, the fraction dropped
  });
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // The enable word 0x0005 has bits 0x1 and 0x4 set and 0x2 clear, hence media is off while
  // controller and percentage are on.
  const struct {
    UINT8 Type;
    INT16 Threshold;
    UINT8 Enabled;
  } Cases[] = {
    { SENSOR_TYPE_MEDIA_TEMPERATURE, -1, 0 },
    { SENSOR_TYPE_CONTROLLER_TEMPERATURE, 1, 1 },
    { SENSOR_TYPE_PERCENTAGE_REMAINING, 7, 1 },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (static_cast<int> (C.Type));
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    SetCmdStatus (Status.get (), NVM_SUCCESS);
    // Neither filler is an expected result, so an output that the operation failed to write can't
    // pass by chance.
    INT16 Threshold = 0x5555;
    UINT8 Enabled   = 0x55;
    EXPECT_EQ (GetAlarmThresholds (This, Id (0), C.Type, &Threshold, &Enabled, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Threshold, C.Threshold);
    EXPECT_EQ (Enabled, C.Enabled);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_EQ (Status->ObjectStatusCount, 0);
    // Checked before the two calls below, which add commands of their own to the log. One read is
    // enough to answer for both the threshold and the alarm state.
    EXPECT_EQ (Sent (0), Commands{ kGetThresholds });

    // Either output alone, and no command status at all, as the diagnostics ask.
    Threshold = 0;
    EXPECT_EQ (GetAlarmThresholds (nullptr, Id (0), C.Type, &Threshold, nullptr, nullptr), EFI_SUCCESS);
    EXPECT_EQ (Threshold, C.Threshold);
    Enabled = 0x55;
    EXPECT_EQ (GetAlarmThresholds (nullptr, Id (0), C.Type, nullptr, &Enabled, nullptr), EFI_SUCCESS);
    EXPECT_EQ (Enabled, C.Enabled);
  }
}

TEST_F (SensorOpsTest, GetAlarmThresholdsRefusalsAndFailures) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // An id that none of the simulated modules has. It is also the key under which the refusal is
  // filed in the command status.
  constexpr UINT16 kUnknownId = 0x7777;
  // The first four rows are turned down before a command is sent; the last three send the read and
  // have it fail. A request with no output at all is the one row that leaves the command status
  // alone, while a bad sensor type overwrites the preset success with NVM_ERR_COMMAND_NOT_RUN.
  const struct {
    const char                   *Name;
    bool                         Unknown;
    UINT8                        Type;
    bool                         Outputs;
    std::optional<sim::FaultKind> Fault;
    uint16_t                     FisStatus;
    EFI_STATUS                   Expected;
    NVM_STATUS                   General;   // NVM_SUCCESS: as the caller left it
    bool                         Sends;
  } Cases[] = {
    { "no output", false, SENSOR_TYPE_MEDIA_TEMPERATURE, false, {}, 0, EFI_INVALID_PARAMETER, NVM_SUCCESS, false },
    { "sensor 0", false, SENSOR_TYPE_HEALTH, true, {}, 0, EFI_INVALID_PARAMETER, NVM_ERR_COMMAND_NOT_RUN, false },
    { "sensor 4", false, 4, true, {}, 0, EFI_INVALID_PARAMETER, NVM_ERR_COMMAND_NOT_RUN, false },
    { "unknown module", true, SENSOR_TYPE_MEDIA_TEMPERATURE, true, {}, 0, EFI_INVALID_PARAMETER,
      NVM_ERR_DIMM_NOT_FOUND, false },
    // The firmware's own status is not passed on.
    { "security", false, SENSOR_TYPE_MEDIA_TEMPERATURE, true, sim::FaultKind::FirmwareStatus, kFisSecurity,
      EFI_DEVICE_ERROR, NVM_ERR_COMMAND_FAILED, true },
    { "busy", false, SENSOR_TYPE_PERCENTAGE_REMAINING, true, sim::FaultKind::Busy, 0, EFI_DEVICE_ERROR,
      NVM_ERR_COMMAND_FAILED, true },
    { "no response", false, SENSOR_TYPE_CONTROLLER_TEMPERATURE, true, sim::FaultKind::NoResponse, 0,
      EFI_DEVICE_ERROR, NVM_ERR_COMMAND_FAILED, true },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Drops the fault of the previous row, which would otherwise still answer for this one.
    ClearFaults ();
    if (C.Fault) {
      AddFault (0, kGetThresholds, *C.Fault, C.FisStatus);
    }
    const UINT16 DimmID = C.Unknown ? kUnknownId : Id (0);
    // Runs each row twice, because the return code, the outputs and the traffic must be the same
    // whether or not the caller passes a command status.
    for (const bool WithStatus : { true, false }) {
      SCOPED_TRACE (WithStatus ? "with a command status" : "without a command status");
      sim::ClearTraffic ();
      StatusPtr Status = NewStatus ();
      SetCmdStatus (Status.get (), NVM_SUCCESS);
      // Recognisable values that must survive: a refused or failed read writes neither output.
      INT16 Threshold = 0x1234;
      UINT8 Enabled   = 0x56;
      EXPECT_EQ (GetAlarmThresholds (This, DimmID, C.Type, C.Outputs ? &Threshold : nullptr,
                                     C.Outputs ? &Enabled : nullptr, WithStatus ? Status.get () : nullptr),
                 C.Expected);
      EXPECT_EQ (Threshold, 0x1234);
      EXPECT_EQ (Enabled, 0x56);
      EXPECT_EQ (sim::Traffic ().empty (), !C.Sends);
      if (!WithStatus) {
        continue;
      }
      EXPECT_EQ (Status->GeneralStatus, C.General);
      if (C.Unknown) {
        // The object is the id itself, with no id text.
        const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), kUnknownId);
        ASSERT_NE (pObject, nullptr);
        EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_DIMM_NOT_FOUND));
        EXPECT_FALSE (pObject->IsObjectIdStr);
        EXPECT_EQ (pObject->ObjectType, static_cast<UINT32> (OBJECT_TYPE_DIMM));
      } else {
        EXPECT_EQ (Status->ObjectStatusCount, 0);
      }
    }
  }
}

// --- SetAlarmThresholds -------------------------------------------------------------

TEST_F (SensorOpsTest, SetAlarmThresholdsChangesTheModulesRecordAndReadsBack) {
  UseStartingThresholds ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // A temperature change needs the module's shutdown limits, so the characteristics are read
  // between the threshold read and the write. A percentage is held to a fixed range and skips that
  // step. The write comes last, after a read that supplies the bytes to be kept.
  const Commands Temperature = { kGetThresholds, kCharacteristics, kSetThresholds };
  const Commands Percentage  = { kGetThresholds, kSetThresholds };

  // The module's limits: media shutdown 85, controller shutdown 102 degrees.
  const struct {
    const char *Name;
    UINT8      Type;
    INT16      Threshold;
    UINT8      Enabled;
    uint16_t   EnableBits;
    int        PercentageThreshold;
    int        MediaThreshold;
    int        ControllerThreshold;
  } Cases[] = {
    { "media at its shutdown limit", SENSOR_TYPE_MEDIA_TEMPERATURE, 85, 0xFF, 0x0003, 50, 85, 95 },
    { "media at 0", SENSOR_TYPE_MEDIA_TEMPERATURE, 0, 0xFF, 0x0003, 50, 0, 95 },
    { "media with its alarm off", SENSOR_TYPE_MEDIA_TEMPERATURE, 40, 0, 0x0001, 50, 40, 95 },
    { "a threshold switches the alarm on", SENSOR_TYPE_CONTROLLER_TEMPERATURE, 102, 0xFF, 0x0007, 50, 80, 102 },
    { "controller with its alarm off", SENSOR_TYPE_CONTROLLER_TEMPERATURE, 60, 0, 0x0003, 50, 80, 60 },
    { "controller alarm only", SENSOR_TYPE_CONTROLLER_TEMPERATURE, ALARM_THRESHOLD_UNCHANGED, 1, 0x0007, 50, 80, 95 },
    { "percentage 1", SENSOR_TYPE_PERCENTAGE_REMAINING, 1, 0xFF, 0x0003, 1, 80, 95 },
    { "percentage 99 enabled", SENSOR_TYPE_PERCENTAGE_REMAINING, 99, 1, 0x0003, 99, 80, 95 },
    { "percentage alarm off only", SENSOR_TYPE_PERCENTAGE_REMAINING, ALARM_THRESHOLD_UNCHANGED, 0, 0x0002, 50, 80,
      95 },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    ResetThresholds ();
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    // A variable and not a temporary, because the operation takes a pointer to a list of ids; this
    // is a list of one.
    UINT16    DimmID = Id (0);
    ASSERT_EQ (SetAlarmThresholds (This, &DimmID, 1, C.Type, C.Threshold, C.Enabled, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_EQ (Status->ObjectStatusCount, 1);
    ExpectObject (Status.get (), 0, NVM_SUCCESS);
    EXPECT_EQ (Sent (0), C.Type == SENSOR_TYPE_PERCENTAGE_REMAINING ? Percentage : Temperature);

    // What the simulated module keeps: the change, and every other byte as it was.
    const Record &Kept     = Thresholds (0);
    const Record  Original = StartingThresholds ();
    EXPECT_EQ (Get16 (Kept, 0), C.EnableBits);
    EXPECT_EQ (Kept[2], C.PercentageThreshold);
    EXPECT_EQ (Degrees (Kept, 3), C.MediaThreshold);
    EXPECT_EQ (Degrees (Kept, 5), C.ControllerThreshold);
    // The write sends a whole record, so bytes 7 to 127 come back intact only if the operation
    // starts from the record it read.
    EXPECT_TRUE (std::equal (Kept.begin () + 7, Kept.end (), Original.begin () + 7));

    // Read back through the operation.
    const int Expected = C.Type == SENSOR_TYPE_PERCENTAGE_REMAINING ? C.PercentageThreshold
                         : C.Type == SENSOR_TYPE_MEDIA_TEMPERATURE  ? C.MediaThreshold
                                                                     : C.ControllerThreshold;
    const uint16_t Bit = C.Type == SENSOR_TYPE_PERCENTAGE_REMAINING ? 0x1
                         : C.Type == SENSOR_TYPE_MEDIA_TEMPERATURE  ? 0x2
                                                                     : 0x4;
    INT16 Threshold = 0;
    // A filler that is neither 0 nor 1, so the check below also proves that the flag was written.
    UINT8 Enabled   = 0xEE;
    ASSERT_EQ (GetAlarmThresholds (This, Id (0), C.Type, &Threshold, &Enabled, nullptr), EFI_SUCCESS);
    EXPECT_EQ (Threshold, Expected);
    EXPECT_EQ (Enabled, (C.EnableBits & Bit) != 0 ? 1 : 0);
    // The neighbours are not touched.
    EXPECT_EQ (Thresholds (1), Original);
    EXPECT_TRUE (Sent (1).empty ());
  }
}

// Uses the simulator's default record, since only the one threshold and its alarm matter here.
TEST_F (SensorOpsTest, TheSimulatedModuleKeepsASetThresholdAcrossProcesses) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  StatusPtr Status = NewStatus ();
  UINT16    DimmID = Id (3);
  ASSERT_EQ (SetAlarmThresholds (This, &DimmID, 1, SENSOR_TYPE_MEDIA_TEMPERATURE, 70, 1, Status.get ()),
             EFI_SUCCESS);
  // The state is written out and read again, as the next process would.
  sim::Flush ();
  sim::Forget ();
  EXPECT_EQ (Degrees (Thresholds (3), 3), 70);
  INT16 Threshold = 0;
  UINT8 Enabled   = 0;
  ASSERT_EQ (GetAlarmThresholds (This, DimmID, SENSOR_TYPE_MEDIA_TEMPERATURE, &Threshold, &Enabled, nullptr),
             EFI_SUCCESS);
  EXPECT_EQ (Threshold, 70);
  EXPECT_EQ (Enabled, 1);
}

TEST_F (SensorOpsTest, SetAlarmThresholdsKeepsThresholdsWithinTheModulesLimits) {
  UseStartingThresholds ();
  // Module 1 has limits of its own: controller shutdown 90, media shutdown 88.
  sim::Platform P = sim::CurrentPlatform ();
  // The six limits are, in order, controller shutdown, media shutdown, media throttling start and
  // stop, then controller throttling start and stop. Controller comes first in the pair of
  // shutdown limits but last in the throttling pairs.
  P.Modules[1].TemperatureLimits = { { 90, 88, 82, 80, 86, 84 } };
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // The limits are inclusive and belong to each module: 88 is accepted for media on module 1 and
  // 89 is not, while module 0 stops at 85. Percentages run from 1 to 99. Negative values are plain
  // values out of range; -1 isn't taken for ALARM_THRESHOLD_UNCHANGED, which would give
  // NVM_ERR_COMMAND_NOT_RUN.
  const struct {
    size_t     Module;
    UINT8      Type;
    INT16      Threshold;
    int        Code;   // the module's object status; 0 accepted
  } Cases[] = {
    { 0, SENSOR_TYPE_MEDIA_TEMPERATURE, 86, NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_MEDIA_TEMPERATURE, -1, NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_CONTROLLER_TEMPERATURE, 103, NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_CONTROLLER_TEMPERATURE, -5, NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_PERCENTAGE_REMAINING, 0, NVM_ERR_CAPACITY_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_PERCENTAGE_REMAINING, 100, NVM_ERR_CAPACITY_OUT_OF_RANGE },
    { 0, SENSOR_TYPE_PERCENTAGE_REMAINING, -1, NVM_ERR_CAPACITY_OUT_OF_RANGE },
    { 1, SENSOR_TYPE_MEDIA_TEMPERATURE, 88, NVM_SUCCESS },
    { 1, SENSOR_TYPE_MEDIA_TEMPERATURE, 89, NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE },
    { 1, SENSOR_TYPE_CONTROLLER_TEMPERATURE, 90, NVM_SUCCESS },
    { 1, SENSOR_TYPE_CONTROLLER_TEMPERATURE, 91, NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (testing::Message () << "module " << C.Module << " sensor " << static_cast<int> (C.Type) << " value "
                                      << C.Threshold);
    ResetThresholds ();
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    UINT16    DimmID = Id (C.Module);
    EXPECT_EQ (SetAlarmThresholds (This, &DimmID, 1, C.Type, C.Threshold, 0xFF, Status.get ()),
               C.Code == NVM_SUCCESS ? EFI_SUCCESS : EFI_INVALID_PARAMETER);
    ExpectObject (Status.get (), C.Module, C.Code);
    // With a single module in the list, its object status and the general status carry the same
    // code.
    EXPECT_EQ (Status->GeneralStatus, C.Code);
    if (C.Code == NVM_SUCCESS) {
      continue;
    }
    // A refused threshold is never written.
    EXPECT_EQ (Thresholds (C.Module), StartingThresholds ());
    // The range is checked after the record has been read. A percentage is refused right then; a
    // temperature only once the limits are known, so even -1 costs the second read.
    const Commands Expected = C.Type == SENSOR_TYPE_PERCENTAGE_REMAINING
                                ? Commands{ kGetThresholds }
                                : Commands{ kGetThresholds, kCharacteristics };
    EXPECT_EQ (Sent (C.Module), Expected);
  }
}

TEST_F (SensorOpsTest, SetAlarmThresholdsChecksItsArgumentsBeforeAnyModuleIsTouched) {
  // Module 4 answers only over SMBus, so it is not functional.
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[4].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The rows below keep pointers to these three ids, so they have to be named variables that live
  // as long as the table.
  UINT16 Good    = Id (0);
  UINT16 Unknown = 0x7777;
  UINT16 Down    = Id (4);

  // Each row breaks one rule, except the third, which breaks two to fix their order: sensor 0 with
  // enabled value 2 is reported as a bad sensor. The module that is not functional is the only row
  // that leaves an object behind.
  const struct {
    const char *Name;
    UINT16     *pIds;
    UINT8      Type;
    INT16      Threshold;
    UINT8      Enabled;
    NVM_STATUS General;
    int        DownObject;   // the object status of module 4, or -1
  } Cases[] = {
    { "sensor 4", &Good, 4, 50, 0xFF, NVM_ERR_INVALID_SENSOR, -1 },
    { "sensor 0", &Good, SENSOR_TYPE_HEALTH, 50, 0xFF, NVM_ERR_INVALID_SENSOR, -1 },
    { "the sensor before the enabled value", &Good, 0, 50, 2, NVM_ERR_INVALID_SENSOR, -1 },
    { "enabled 2", &Good, SENSOR_TYPE_PERCENTAGE_REMAINING, 50, 2, NVM_ERR_INVALID_ALARM_ENABLED_VALUE, -1 },
    { "enabled 0xFE", &Good, SENSOR_TYPE_MEDIA_TEMPERATURE, 50, 0xFE, NVM_ERR_INVALID_ALARM_ENABLED_VALUE, -1 },
    { "unknown module", &Unknown, SENSOR_TYPE_MEDIA_TEMPERATURE, 50, 0xFF, NVM_ERR_DIMM_NOT_FOUND, -1 },
    { "module that is not functional", &Down, SENSOR_TYPE_MEDIA_TEMPERATURE, 50, 0xFF, NVM_ERR_DIMM_EXCLUDED,
      NVM_ERR_DIMM_EXCLUDED },
    // Nothing to change: no status of its own.
    { "nothing to change", &Good, SENSOR_TYPE_MEDIA_TEMPERATURE, ALARM_THRESHOLD_UNCHANGED, 0xFF,
      NVM_ERR_COMMAND_NOT_RUN, -1 },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (SetAlarmThresholds (This, C.pIds, 1, C.Type, C.Threshold, C.Enabled, Status.get ()),
               EFI_INVALID_PARAMETER);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    ExpectObject (Status.get (), 4, C.DownObject);
    EXPECT_TRUE (sim::Traffic ().empty ());
  }

  // The arguments are all good except for the missing command status. Unlike GetAlarmThresholds,
  // which works without one, the set operation refuses and sends nothing.
  sim::ClearTraffic ();
  EXPECT_EQ (SetAlarmThresholds (This, &Good, 1, SENSOR_TYPE_MEDIA_TEMPERATURE, 50, 1, nullptr),
             EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (SensorOpsTest, SetAlarmThresholdsRefusesMixedSkusFirst) {
  sim::Platform P = sim::DefaultPlatform ();
  // Clearing one bit on one module is enough to make the set mixed. The call below names module 0,
  // yet it is refused and the object belongs to module 3, so the check covers more than the
  // modules asked for.
  P.Modules[3].Sku &= ~0x1u;  // no memory mode
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  UINT16    DimmID = Id (0);
  // Even an unknown sensor is not looked at.
  EXPECT_EQ (SetAlarmThresholds (This, &DimmID, 1, 4, 50, 2, Status.get ()), EFI_UNSUPPORTED);
  ExpectObject (Status.get (), 3, NVM_ERR_SKU_INCOMPATIBLE);
  EXPECT_EQ (Status->ObjectStatusCount, 1);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// The overall result after failed writes is that of the last module handled. A refused write in
// the middle still ends in EFI_SUCCESS and shows only in that module's object; the same refusal on
// the last module becomes the return code and the general status. A caller has to look at the
// objects to know how each module fared.
TEST_F (SensorOpsTest, SetAlarmThresholdsReportsEachModuleAndStopsOnlyWhereItMust) {
  UseStartingThresholds ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UINT16 Ids[] = { Id (0), Id (1), Id (2) };

  // Changed and Objects can disagree. When the middle read fails, module 0 has already been
  // written and keeps 70, since nothing is rolled back, but its object is gone. Reached means that
  // the module got at least one command, so the module whose read fails counts as reached and the
  // one after it doesn't.
  const struct {
    const char                   *Name;
    size_t                       FaultModule;
    Command                      FaultCommand;
    std::optional<sim::FaultKind> Kind;
    uint16_t                     FisStatus;
    EFI_STATUS                   Expected;
    NVM_STATUS                   General;
    std::array<int, 3>           Objects;   // -1: no object
    std::array<bool, 3>          Changed;
    std::array<bool, 3>          Reached;
  } Cases[] = {
    { "every module", 0, kSetThresholds, {}, 0, EFI_SUCCESS, NVM_SUCCESS, { 0, 0, 0 }, { true, true, true },
      { true, true, true } },
    // A failed write is the module's own: the next module is still handled.
    { "security state on the middle write", 1, kSetThresholds, sim::FaultKind::FirmwareStatus, kFisSecurity,
      EFI_SUCCESS, NVM_SUCCESS, { 0, NVM_ERR_INVALID_SECURITY_STATE, 0 }, { true, false, true },
      { true, true, true } },
    { "security state on the last write", 2, kSetThresholds, sim::FaultKind::FirmwareStatus, kFisSecurity,
      EFI_SECURITY_VIOLATION, NVM_ERR_INVALID_SECURITY_STATE, { 0, 0, NVM_ERR_INVALID_SECURITY_STATE },
      { true, true, false }, { true, true, true } },
    { "busy on the last write", 2, kSetThresholds, sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, NVM_ERR_COMMAND_FAILED,
      { 0, 0, NVM_ERR_COMMAND_FAILED }, { true, true, false }, { true, true, true } },
    // A failed read stops the loop; the reset drops the statuses gathered so far.
    { "no answer to the middle read", 1, kGetThresholds, sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR,
      NVM_ERR_COMMAND_FAILED, { -1, -1, -1 }, { true, false, false }, { true, true, false } },
    { "busy on the middle read", 1, kGetThresholds, sim::FaultKind::Busy, 0, EFI_DEVICE_ERROR,
      NVM_ERR_COMMAND_FAILED, { -1, -1, -1 }, { true, false, false }, { true, true, false } },
    // Limits that cannot be read stop the loop without a status.
    { "the middle module's limits", 1, kCharacteristics, sim::FaultKind::FirmwareStatus, kFisUnsupported,
      EFI_UNSUPPORTED, NVM_SUCCESS, { 0, -1, -1 }, { true, false, false }, { true, true, false } },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    ResetThresholds ();
    ClearFaults ();
    // The first row has no fault kind, so its fault module and command are never used.
    if (C.Kind) {
      AddFault (C.FaultModule, C.FaultCommand, *C.Kind, C.FisStatus);
    }
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    // 70 degrees lies below the default media shutdown limit of 85, so no row fails on the range.
    EXPECT_EQ (SetAlarmThresholds (This, Ids, 3, SENSOR_TYPE_MEDIA_TEMPERATURE, 70, 0xFF, Status.get ()), C.Expected);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    for (size_t Index = 0; Index < 3; ++Index) {
      SCOPED_TRACE (Index);
      ExpectObject (Status.get (), Index, C.Objects[Index]);
      // 80 is the media threshold in the starting record, so it marks a module that was not
      // written.
      EXPECT_EQ (Degrees (Thresholds (Index), 3), C.Changed[Index] ? 70 : 80);
      EXPECT_EQ (Sent (Index).empty (), !C.Reached[Index]);
    }
  }
}

TEST_F (SensorOpsTest, SetAlarmThresholdsWithoutIdsTakesEveryManageableFunctionalModule) {
  UseStartingThresholds ();
  sim::Platform P = sim::CurrentPlatform ();
  // A different subsystem vendor id is all it takes here for the module to count as not
  // manageable.
  P.Modules[2].SubsystemVendorId = 0x1234;   // not manageable
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  StatusPtr Status = NewStatus ();
  // A null list with a count of 0 selects the modules instead of being refused.
  ASSERT_EQ (SetAlarmThresholds (This, nullptr, 0, SENSOR_TYPE_PERCENTAGE_REMAINING, 20, 0xFF, Status.get ()),
             EFI_SUCCESS);
  const size_t Count = SimPlatform ().Modules.size ();
  // The skipped module gets no object at all, not even a failed one. That makes the missing object
  // and the unchanged 50 in its record the only signs that it was left out.
  EXPECT_EQ (Status->ObjectStatusCount, Count - 1);
  for (size_t Index = 0; Index < Count; ++Index) {
    SCOPED_TRACE (Index);
    EXPECT_EQ (Thresholds (Index)[2], Index == 2 ? 50 : 20);
  }
}

TEST_F (SensorOpsTest, ThresholdsTravelOverSmbus) {
  UseStartingThresholds ();
  // Module 4's DDRT interface is down: it is not functional, but it answers.
  sim::Platform P = sim::CurrentPlatform ();
  P.Modules[4].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  sim::ClearTraffic ();
  INT16 Threshold = 0;
  UINT8 Enabled   = 0;
  // Reading works for a module that is not functional, while SetAlarmThresholds turns the same
  // kind of module down with NVM_ERR_DIMM_EXCLUDED. The starting record gives 95 degrees with the
  // controller bit clear.
  ASSERT_EQ (GetAlarmThresholds (This, Id (4), SENSOR_TYPE_CONTROLLER_TEMPERATURE, &Threshold, &Enabled, nullptr),
             EFI_SUCCESS);
  EXPECT_EQ (Threshold, 95);
  EXPECT_EQ (Enabled, 0);
  SMART_AND_HEALTH_INFO Health{};
  ASSERT_EQ (GetSmartAndHealth (This, Id (4), &Health), EFI_SUCCESS);
  EXPECT_EQ (Health.MediaTemperature, SimPlatform ().Modules[4].MediaTemperature);
  EXPECT_EQ (Health.MediaShutdownThreshold, 85);

  // With the transport forced to SMBus a functional module takes its whole change that way.
  SetTransportAttributes (FisTransportSmbus, FisPayloadSmall);
  StatusPtr Status = NewStatus ();
  UINT16    DimmID = Id (0);
  ASSERT_EQ (SetAlarmThresholds (This, &DimmID, 1, SENSOR_TYPE_CONTROLLER_TEMPERATURE, 90, 0xFF, Status.get ()),
             EFI_SUCCESS);
  EXPECT_EQ (Degrees (Thresholds (0), 5), 90);
  EXPECT_EQ (Get16 (Thresholds (0), 0), 0x0007);
  // The temporary record lives to the end of the full expression, which is long enough for the
  // comparison. It shows that the tail also survives the trip over SMBus.
  EXPECT_TRUE (std::equal (Thresholds (0).begin () + 7, Thresholds (0).end (), StartingThresholds ().begin () + 7));
  EXPECT_EQ (Sent (0), (Commands{ kGetThresholds, kCharacteristics, kSetThresholds }));

  // The log was last cleared before the calls for module 4, so this covers both halves of the
  // test. The check for an empty log keeps the loop from passing without looking at anything.
  const std::vector<sim::TrafficEntry> All = sim::Traffic ();
  ASSERT_FALSE (All.empty ());
  for (const sim::TrafficEntry &E : All) {
    EXPECT_TRUE (E.OverSmbus) << static_cast<int> (E.Opcode) << ":" << static_cast<int> (E.SubOpcode);
  }
}

// --- GetSmartAndHealth --------------------------------------------------------------

// A module whose every SMART field differs from the defaults, with error logs.
void UseTelltaleHealth (sim::PmemModule &M) {
  // The values differ from field to field wherever a mix-up is likely: the four temperatures are
  // 44, 51, 60 and 70, and the shutdown details have a different digit pair in each byte. A
  // swapped field or byte then changes a result.
  M.HealthStatus              = 0x01;
  M.HealthReason              = 0x0102;
  M.PercentageRemaining       = 93;
  M.MediaTemperature          = 44;
  M.ControllerTemperature     = 51;
  M.MaxMediaTemperature       = 60;
  M.MaxControllerTemperature  = 70;
  M.LatchedDirtyShutdowns     = 3;
  M.UnlatchedDirtyShutdowns   = 9;
  M.LatchedLastShutdownStatus = 1;
  M.LatchedShutdownDetails    = 0x44332211;
  M.UnlatchedShutdownDetails  = 0x88776655;
  M.LastShutdownTime          = 0x0102030405060708ull;
  M.PowerCycles               = 0x1122334455ull;
  M.PowerOnSeconds            = 123456;
  M.UpSeconds                 = 7890;
  M.AitDramStatus             = 0;
  M.ThrottleLossPercent       = 12;
  M.TemperatureLimits         = { { 101, 84, 81, 79, 97, 95 } };
  // Alarms on at 95 %, 40 and 60 degrees: percentage and media trip.
  M.AlarmThresholds.fill (0);
  Put16 (M.AlarmThresholds, 0, 0x0007);
  M.AlarmThresholds[2] = 95;
  Put16 (M.AlarmThresholds, 3, sim::wire::EncodeTemperature (40));
  Put16 (M.AlarmThresholds, 5, sim::wire::EncodeTemperature (60));
  // Media: three low and two high entries; thermal: four low.
  const struct {
    bool   Thermal;
    bool   High;
    size_t Count;
  } Logs[] = { { false, false, 3 }, { false, true, 2 }, { true, false, 4 } };
  for (const auto &L : Logs) {
    for (size_t Index = 0; Index < L.Count; ++Index) {
      sim::AddErrorLogEntry (sim::ModuleErrorLog (M, L.Thermal, L.High), L.Thermal, sim::ErrorLogEntry{});
    }
  }
}

TEST_F (SensorOpsTest, GetSmartAndHealthFillsTheRecordFromTheModule) {
  sim::Platform P = sim::DefaultPlatform ();
  UseTelltaleHealth (P.Modules[0]);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  SMART_AND_HEALTH_INFO H;
  // Fills the record with a pattern first, so a field that the operation leaves out shows up as
  // 0xAB bytes and not as a plausible zero.
  std::memset (&H, 0xAB, sizeof (H));
  ASSERT_EQ (GetSmartAndHealth (This, Id (0), &H), EFI_SUCCESS);
  EXPECT_EQ (H.PercentageRemainingValid, 1);
  EXPECT_EQ (H.MediaTemperatureValid, 1);
  EXPECT_EQ (H.ControllerTemperatureValid, 1);
  EXPECT_EQ (H.PercentageRemainingTrip, 1);
  EXPECT_EQ (H.MediaTemperatureTrip, 1);
  EXPECT_EQ (H.ControllerTemperatureTrip, 0);
  EXPECT_EQ (H.MediaTemperature, 44);
  EXPECT_EQ (H.ControllerTemperature, 51);
  EXPECT_EQ (H.PercentageRemaining, 93);
  EXPECT_EQ (H.LatchedDirtyShutdownCount, 3u);
  EXPECT_EQ (H.LatchedLastShutdownStatus, 1);
  EXPECT_EQ (H.PowerOnTime, 123456u);
  EXPECT_EQ (H.UpTime, 7890u);
  EXPECT_EQ (H.PowerCycles, 0x1122334455ull);
  EXPECT_EQ (H.HealthStatus, 0x01);
  EXPECT_EQ (H.HealthStatusReason, 0x0102);
  EXPECT_EQ (H.MediaErrorCount, 5u);
  EXPECT_EQ (H.ThermalErrorCount, 4u);
  EXPECT_EQ (H.ControllerShutdownThreshold, 101);
  EXPECT_EQ (H.MediaShutdownThreshold, 84);
  EXPECT_EQ (H.MediaThrottlingStartThreshold, 81);
  EXPECT_EQ (H.MediaThrottlingStopThreshold, 79);
  EXPECT_EQ (H.ControllerThrottlingStartThreshold, 97);
  EXPECT_EQ (H.ControllerThrottlingStopThreshold, 95);
  EXPECT_EQ (H.UnlatchedDirtyShutdownCount, 9u);
  EXPECT_EQ (H.LatchedLastShutdownStatusDetails, 0x44332211u);
  EXPECT_EQ (H.UnlatchedLastShutdownStatusDetails, 0x88776655u);
  EXPECT_EQ (H.LastShutdownTime, 0x0102030405060708ull);
  // The module qualifies its AIT DRAM status, so the byte counts as it is.
  EXPECT_EQ (H.AitDramEnabled, 0);
  EXPECT_EQ (H.ThermalThrottleLossPercent, 12);
  EXPECT_EQ (H.MaxMediaTemperature, 60);
  EXPECT_EQ (H.MaxControllerTemperature, 70);

  // SMART, characteristics, then the info requests: media low and high, thermal low and high.
  EXPECT_EQ (Sent (0), (Commands{ kSmartAndHealth, kCharacteristics, kErrorLog, kErrorLog, kErrorLog, kErrorLog }));
  // The four error log commands look alike by opcode, so the first input byte is collected to tell
  // them apart. Going by the order above, bit 0 picks the high log and bit 1 the thermal one,
  // which gives 0x04 to 0x07.
  std::vector<uint8_t> Requests;
  for (const sim::TrafficEntry &E : TrafficTo (Handle (0))) {
    if (Command{ E.Opcode, E.SubOpcode } == kErrorLog) {
      ASSERT_FALSE (E.Input.empty ());
      Requests.push_back (E.Input[0]);
    }
  }
  EXPECT_EQ (Requests, (std::vector<uint8_t>{ 0x04, 0x05, 0x06, 0x07 }));
}

TEST_F (SensorOpsTest, GetSmartAndHealthRefusalsAndFailures) {
  sim::Platform P = sim::DefaultPlatform ();
  UseTelltaleHealth (P.Modules[0]);
  P.Modules[2].SubsystemVendorId = 0x1234;   // not manageable
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  // The rows follow the operation from start to end: refusals that send nothing, then a failure at
  // each of its three kinds of command. Sent shows that it stops at the first failure; a busy
  // error log is asked once, not four times.
  const struct {
    const char                   *Name;
    std::optional<size_t>        Module;    // none: an unknown id
    bool                         NullRecord;
    Command                      FaultCommand;
    std::optional<sim::FaultKind> Kind;
    uint16_t                     FisStatus;
    EFI_STATUS                   Expected;
    bool                         Filled;
    Commands                     Sent;
  } Cases[] = {
    { "unknown module", {}, false, {}, {}, 0, EFI_INVALID_PARAMETER, false, {} },
    { "no record", 0, true, {}, {}, 0, EFI_INVALID_PARAMETER, false, {} },
    { "module not manageable", 2, false, {}, {}, 0, EFI_NOT_READY, false, {} },
    { "SMART read", 0, false, kSmartAndHealth, sim::FaultKind::FirmwareStatus, kFisSecurity, EFI_SECURITY_VIOLATION,
      false, { kSmartAndHealth } },
    { "characteristics busy", 0, false, kCharacteristics, sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, false,
      { kSmartAndHealth, kCharacteristics } },
    // The error counts come last: everything else is filled by then.
    { "error counts busy", 0, false, kErrorLog, sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, true,
      { kSmartAndHealth, kCharacteristics, kErrorLog } },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    ClearFaults ();
    if (C.Kind) {
      // Dereferencing Module is fine here because each row with a fault also names a module.
      AddFault (*C.Module, C.FaultCommand, *C.Kind, C.FisStatus);
    }
    sim::ClearTraffic ();
    SMART_AND_HEALTH_INFO H;
    std::memset (&H, 0xAB, sizeof (H));
    // A copy of the pattern to compare against. The record stays untouched even when the SMART
    // answer has arrived and only the characteristics fail, since the conversion needs both
    // answers.
    SMART_AND_HEALTH_INFO Untouched = H;
    const UINT16          DimmID    = C.Module ? Id (*C.Module) : 0x7777;
    EXPECT_EQ (GetSmartAndHealth (This, DimmID, C.NullRecord ? nullptr : &H), C.Expected);
    if (C.Filled) {
      EXPECT_EQ (H.HealthStatus, 0x01);
      EXPECT_EQ (H.MediaTemperature, 44);
      EXPECT_EQ (H.MediaShutdownThreshold, 84);
      // Despite the error code the record is usable apart from the counts. These read 0, neither
      // the 0xAB pattern nor the module's real 5 and 4, so the return code is the only sign that
      // they are missing.
      EXPECT_EQ (H.MediaErrorCount, 0u);
      EXPECT_EQ (H.ThermalErrorCount, 0u);
    } else {
      EXPECT_EQ (std::memcmp (&H, &Untouched, sizeof (H)), 0);
    }
    EXPECT_EQ (C.Module ? Sent (*C.Module) : Commands{}, C.Sent);
    // With no module to filter by, the whole log has to be empty.
    if (!C.Module) {
      EXPECT_TRUE (sim::Traffic ().empty ());
    }
  }
}

// --- The sensor table built from these operations -----------------------------------

TEST_F (SensorOpsTest, SensorTableFollowsTheModuleThroughTheProtocol) {
  sim::Platform P = sim::DefaultPlatform ();
  UseTelltaleHealth (P.Modules[0]);
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The slots as the protocol table serves them.
  NVMDIMM_CONFIG_PROTOCOL Protocol = gNvmDimmConfigProtocol;
  Protocol.GetAlarmThresholds = GetAlarmThresholds;
  Protocol.SetAlarmThresholds = SetAlarmThresholds;
  Protocol.GetSmartAndHealth  = GetSmartAndHealth;

  SENSOR_INFO Sensors[SENSOR_TYPE_COUNT];
  // The table is built by calling back through the slots of Protocol, so it shows whether the
  // three operations fit together: limits and current values come from the health record,
  // thresholds and alarm states from the alarm record.
  ASSERT_EQ (GetSensorsInfo (&Protocol, Id (0), Sensors), EFI_SUCCESS);
  EXPECT_EQ (Sensors[SENSOR_TYPE_HEALTH].CurrentValue, static_cast<UINT64> (HEALTH_NON_CRITICAL));
  EXPECT_EQ (Sensors[SENSOR_TYPE_MEDIA_TEMPERATURE].CurrentValue, 44u);
  EXPECT_EQ (Sensors[SENSOR_TYPE_MEDIA_TEMPERATURE].AlarmThreshold, 40u);
  EXPECT_EQ (Sensors[SENSOR_TYPE_MEDIA_TEMPERATURE].ShutdownThreshold, 84u);
  // The sensor adds both error counts: 5 media + 4 thermal = 9.
  EXPECT_EQ (Sensors[SENSOR_TYPE_FW_ERROR_COUNT].CurrentValue, 9u);

  StatusPtr Status = NewStatus ();
  UINT16    DimmID = Id (0);
  // 75 is below this module's own media shutdown limit of 84. The explicit 0 switches the alarm
  // off although a threshold is given.
  ASSERT_EQ (Protocol.SetAlarmThresholds (&Protocol, &DimmID, 1, SENSOR_TYPE_MEDIA_TEMPERATURE, 75, 0,
                                          Status.get ()),
             EFI_SUCCESS);
  // The array is built anew, because the entries from the first call are plain values that don't
  // follow the module.
  ASSERT_EQ (GetSensorsInfo (&Protocol, Id (0), Sensors), EFI_SUCCESS);
  EXPECT_EQ (Sensors[SENSOR_TYPE_MEDIA_TEMPERATURE].AlarmThreshold, 75u);
  EXPECT_EQ (Sensors[SENSOR_TYPE_MEDIA_TEMPERATURE].AlarmEnabled, SENSOR_ALARM_DISABLED);
  // Only the media bit was cleared, so the percentage alarm stays on.
  EXPECT_EQ (Sensors[SENSOR_TYPE_PERCENTAGE_REMAINING].AlarmEnabled, SENSOR_ALARM_ENABLED);
}

// --- The conversion of the two answers ----------------------------------------------

struct Answers {
  Record Smart{};
  Record Limits{};
};

// The words are sign and magnitude in steps of 1/16 degree, not two's complement. 0x8010 is the
// sign bit with 16 steps, so -1; 0x0550 is 1360 steps, 1360 / 16 = 85; 0x7FFF is 32767 steps, cut
// from 2047.9 to 2047. 0x8000 is a negative zero and must come out as 0.
TEST (ConvertSmartAndHealthPayloadTest, TemperatureWordsBecomeWholeDegrees) {
  const struct {
    uint16_t Word;
    INT16    Degrees;
  } Cases[] = {
    { 0x8010, -1 }, { 0x001F, 1 }, { 0x7FFF, 2047 }, { 0x8000, 0 }, { 0x0550, 85 }, { 0x0660, 102 },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Word);
    Answers A;
    // Four words of the health answer and six of the limits feed ten temperature fields. They all
    // get the same word, so this test covers the decoding only; swapped fields are caught by the
    // test that reads a whole record from a module.
    Put16 (A.Smart, 12, C.Word);
    Put16 (A.Smart, 14, C.Word);
    Put16 (A.Smart, 82, C.Word);
    Put16 (A.Smart, 84, C.Word);
    for (size_t Offset = 0; Offset < 12; Offset += 2) {
      Put16 (A.Limits, Offset, C.Word);
    }
    SMART_AND_HEALTH_INFO H;
    ASSERT_EQ (ConvertSmartAndHealthPayload (A.Smart.data (), A.Limits.data (), &H), EFI_SUCCESS);
    for (const INT16 Value : { H.MediaTemperature, H.ControllerTemperature, H.MaxMediaTemperature,
                               H.MaxControllerTemperature, H.ControllerShutdownThreshold, H.MediaShutdownThreshold,
                               H.MediaThrottlingStartThreshold, H.MediaThrottlingStopThreshold,
                               H.ControllerThrottlingStartThreshold, H.ControllerThrottlingStopThreshold }) {
      EXPECT_EQ (Value, C.Degrees);
    }
  }
}

// Flag 0x40 marks the AIT DRAM byte as valid and 0x80 the reason. Without 0x40 the state is
// derived from the health: 0x0 and 0x1 give enabled even though the byte is 0, 0x2 and 0x4 give
// disabled. With 0xC0 both flags are set, so the byte's 0 counts and the reason is passed on.
TEST (ConvertSmartAndHealthPayloadTest, ValidationFlagsDecideTheReasonAndTheAitDramState) {
  const struct {
    uint32_t Flags;
    uint8_t  Health;
    uint8_t  AitByte;
    UINT8    AitDramEnabled;
    UINT16   Reason;
  } Cases[] = {
    // Qualified: the byte as it is.
    { 0x40, 0x0, 0, 0, 0 },
    { 0x40, 0x1, 1, 1, 0 },
    // Not qualified: enabled while the module is healthy or non-critical.
    { 0x00, 0x0, 0, 1, 0 },
    { 0x00, 0x1, 0, 1, 0 },
    { 0x00, 0x2, 0, 0, 0 },
    { 0x00, 0x4, 0, 0, 0 },
    // The reason only when it is marked valid.
    { 0x80, 0x0, 0, 1, 0x0121 },
    { 0xC0, 0x2, 0, 0, 0x0121 },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (testing::Message () << "flags " << C.Flags << " health " << static_cast<int> (C.Health));
    Answers A;
    sim::wire::Put32 (A.Smart.data (), C.Flags);
    A.Smart[8]  = C.Health;
    A.Smart[20] = C.AitByte;
    // The reason is present in the answer in each row, so a 0 in the result comes from the missing
    // flag and not from missing data.
    Put16 (A.Smart, 21, 0x0121);
    SMART_AND_HEALTH_INFO H;
    ASSERT_EQ (ConvertSmartAndHealthPayload (A.Smart.data (), A.Limits.data (), &H), EFI_SUCCESS);
    EXPECT_EQ (H.AitDramEnabled, C.AitDramEnabled);
    EXPECT_EQ (H.HealthStatusReason, C.Reason);
    EXPECT_EQ (H.HealthStatus, C.Health);
    // None of the rows sets the flag for the percentage, so it has to be reported as not valid.
    EXPECT_EQ (H.PercentageRemainingValid, 0);
  }
}

// The latched details are stored in two pieces: the lowest byte at 64 and the other three at 73 to
// 75, with the eight bytes of the shutdown time in between. The unlatched details lie together at
// 78 to 81. All are low byte first, so 0x11, 0x22, 0x33, 0x44 join to 0x44332211.
TEST (ConvertSmartAndHealthPayloadTest, SplitFieldsAreJoinedAndNullIsRefused) {
  Answers A;
  A.Smart[64] = 0x11;
  A.Smart[73] = 0x22;
  A.Smart[74] = 0x33;
  A.Smart[75] = 0x44;
  A.Smart[78] = 0x55;
  A.Smart[79] = 0x66;
  A.Smart[80] = 0x77;
  A.Smart[81] = 0x88;
  for (size_t Index = 0; Index < 8; ++Index) {
    // Bytes 65 to 72 become 0xF1 to 0xF8, which read low byte first as 0xF8F7F6F5F4F3F2F1. None of
    // them matches a details byte, so a join at the wrong offset is noticed.
    A.Smart[65 + Index] = static_cast<uint8_t> (0xF1 + Index);   // between the two halves of the details
  }
  SMART_AND_HEALTH_INFO H;
  ASSERT_EQ (ConvertSmartAndHealthPayload (A.Smart.data (), A.Limits.data (), &H), EFI_SUCCESS);
  EXPECT_EQ (H.LatchedLastShutdownStatusDetails, 0x44332211u);
  EXPECT_EQ (H.UnlatchedLastShutdownStatusDetails, 0x88776655u);
  EXPECT_EQ (H.LastShutdownTime, 0xF8F7F6F5F4F3F2F1ull);

  // Keeps the good result, to show that a call with a null answer returns before it writes to the
  // record.
  SMART_AND_HEALTH_INFO Before = H;
  EXPECT_EQ (ConvertSmartAndHealthPayload (nullptr, A.Limits.data (), &H), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ConvertSmartAndHealthPayload (A.Smart.data (), nullptr, &H), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ConvertSmartAndHealthPayload (A.Smart.data (), A.Limits.data (), nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (std::memcmp (&H, &Before, sizeof (H)), 0);
}

}  // namespace
