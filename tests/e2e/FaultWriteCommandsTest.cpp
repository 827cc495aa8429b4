// The commands that change modules, each run whole while a module's
// firmware fails it: busy, no answer, a firmware status, a general status,
// an interface down. Each case checks the message and exit code, and what
// was and was not sent to the modules (FaultWriteReadBackTest.cpp reads the
// modules and files back afterwards).
//
// Expected texts follow the default platform: two sockets of six 128 GiB
// modules (handles 0x0001 ... 0x1121) running firmware 02.02.00.1553, all
// persistent at first boot; the image of the cases is build 1600.

#include "E2eHarness.h"
#include "FaultWriteSupport.h"
#include "GoldenLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::FirmwareFault;
using e2e::Outcome;
using e2e::Runner;
using namespace faultwrite;

// The prompt ends in a space and no newline, and the typed answer does not show up in the captured
// output. Whatever comes next therefore follows on the same line: SensorConfirmedWriteStops
// expects the prompt and then, with nothing between, the result line of 0x0001.
const std::string kAsk = "Do you want to continue? [y/n] ";

// The two command-level failures of set -sensor name no module, because the command ends before it
// has a result for one. Error 3 is expected when the threshold read (0x04/0x01) fails, whether by
// busy, no answer or a firmware status. Error 2 is expected when the earlier query 0x01/0x01 gets
// no answer. A failed threshold write gives a line per module instead.
const std::string kSensorFailed3  = "Modify media temperature settings failed: Error 3 - Command failed\n";
const std::string kSensorNotRun   = "Modify media temperature settings failed: Error 2 - Command not run\n";
// Has no module and no newline, since it is placed behind a per-module prefix. The cases that
// expect it still reach a result line for the module and end with code 1, unlike those expecting
// kNotManageable, which stop with 201.
const std::string kExcluded       = "Error 19 - PMem module excluded as it is unmanageable, non-functional, or has a "
                                    "population issue.";
// A complete output by itself: the command ends before any per-module line. The cases that expect
// it all return 201 and check that the changing command was sent zero times.
const std::string kNotManageable  = "Error: The specified device is not manageable by the driver.\n";
// The answer of set -sensor and delete -goal when the module cannot be used over the needed
// interface. The same DDRT outage gives kExcluded for an injection or create -goal, while load and
// delete -pcd still succeed, so the expected text has to be chosen per command.
const std::string kNotFound0001   = "PMem module not found. Invalid DimmID: 0x0001\n";
// Expected with the kScrubbing platform, where only 0x0001 is scrubbing. The cases name 0x0001 and
// 0x0011 but expect this one line, and zero counts for 0x0011 prove that the command stopped there
// and did not merely leave out a message.
const std::string kScrubRunning   = "Error 261 - An address range scrub operation is currently in progress. Please try "
                                    "again after a few minutes.";
// The text for firmware status 14 on an injection. Status 3 on the same kind of command gives only
// the general failure text, so this case shows that 14 is told apart.
const std::string kKnobOff        = "Error 75 - The BIOS error injection knob is not enabled. Please enable and try "
                                    "again.";
// Built from kAsk, so it must stay below it: these strings are initialized in the order they are
// written, and using one that is not yet constructed would be undefined. The same holds for
// kStaged0001 and kStaged0011, which need kStagedText.
const std::string kTimePrompt     = "Modifying device settings on PMem module (0x0001).\n" + kAsk;
// The number counts the modules the command was asked to update, not those that succeed.
// UpdateBothDown still starts with 1 although its module is excluded, and UpdateFwInfoUnreadable
// starts with 2 although 0x0001 gets no packet.
const std::string kStarting1      = "Starting update on 1 PMem module(s)...\n\n";
const std::string kStarting2      = "Starting update on 2 PMem module(s)...\n\n";
const std::string kStagedText     = "Success, a power cycle is required to activate the FW.";
// Ends in a single newline, so lines for several modules can be joined. The blank line that closes
// the output of load is added once by each case, after the last module.
const std::string kStaged0001     = "Load FW on PMem module 0x0001: " + kStagedText + "\n";
const std::string kStaged0011     = "Load FW on PMem module 0x0011: " + kStagedText + "\n";
// Follows the per-module lines of delete -pcd even when a module failed, as in PcdWriteNoResponse.
// It is absent when the command stops before any module is tried, as in PcdSecurityUnreadable and
// PcdBothDown.
const std::string kDataDependency = "\nData dependencies may result in other commands being affected. A system reboot "
                                    "is required before all changes will take effect.\n";

// Sensor threshold writes go through these two before each module's write.
constexpr uint8_t kGetAlarm = 0x04, kSetAlarm = 0x05, kAlarmSub = 0x01;

// One row of the table: a command line, the faults and platform it runs against, and what must
// come out. Rows are filled by position, so the order of the fields matters, and a row that needs
// a late field must spell out those before it. That is why rows with Input carry an empty Platform
// and a nullptr Adjust.
struct FaultCase {
  const char                           *Name;
  std::vector<std::string>              Args;  // "{image}" and "{goal}" name the files of the case
  // Each fault is tied to a module handle, an opcode and a sub-opcode, so the rest of the module's
  // commands still work. Several may act together: UpdateScrubStopRefused makes the module busy
  // once and also refuses the command that switches the scrub off. The list is empty where an
  // interface down or a running scrub is the whole cause.
  std::vector<sim::Fault>               Faults;
  // The whole output, compared for equality and not searched for a part. An extra prompt, a line
  // for a module that should not be reached or a missing blank line fails the case.
  std::string                           Expected;
  // One value serves both runners, as the test converts it with ExitStatus. It is not only 0 or 1:
  // an image already staged gives 20 and an unmanageable module 201.
  int                                   Code;  // as nvm_run_cli returns it
  // Entries read handle, opcode, sub-opcode and expected number of sends. A fifth value, used in
  // interface-down rows, narrows the count to one interface: with DDRT down, UpdateDdrtDown wants
  // 64 packets under 1 and none under 0. An empty list makes no claim that nothing was sent;
  // SensorWriteSecurity has none, yet 0x0001 is written.
  std::vector<Sent>                     Counts   = {};
  std::string                           Platform = "";
  // Changes the simulated platform in ways the Platform text is not used for here, namely taking
  // interfaces down. The default is an empty function, which leaves the platform as it is.
  std::function<void (sim::Platform &)> Adjust   = nullptr;
  // Answers for the prompts. Some rows give more than is consumed on purpose:
  // SensorConfirmedWriteStops offers two, but only one prompt may appear, so the loop ended
  // because of the failed write and not for want of input. CreatePreviewReadBusy offers one and
  // expects no prompt at all.
  std::string                           Input    = "";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failing parameter would be printed as raw bytes, as the struct has no
// stream operator.
void PrintTo (const FaultCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

// The first module's scrub is running.
const char kScrubbing[] = "slot 0.0.0.0.1 = pmem ars=running\n";

// Builds the table afresh on a call, with the shared command lines held in locals that the rows
// copy. A row that differs by one option, such as a missing -f, spells out its own arguments.
std::vector<FaultCase> Cases () {
  // Two modules show whether a failure on one stops the other. A failed read on 0x0001 leaves
  // 0x0011 untouched, with zero reads and writes, whereas a failed write on 0x0001 still lets
  // 0x0011 be written once.
  const std::vector<std::string> SensorBoth   = Join (kSetSensor, { "-dimm", "0x0001,0x0011", "AlarmThreshold=70" });
  const std::vector<std::string> SensorOne    = Join (kSetSensor, { "-dimm", "0x0001", "AlarmThreshold=70" });
  // The setting is read with 0x04/0x06 and then written with 0x05/0x06. A failed read ends the
  // command with Error 2 and zero writes; a failed write gives a line for the module. The -f keeps
  // kTimePrompt out of the output, and TimeConstantConfirmedBusy drops it to cover the prompt.
  const std::vector<std::string> TimeConstant = { "set", "-f", "-dimm", "0x0001",
                                                  "AveragePowerReportingTimeConstant=2000" };
  // A full transfer is 4096 / 64 = 64 sends of 0x09/0x00. A busy answer repeats the packet, so two
  // of them make 66 sends, and each is followed by one 0x04/0x04 query, hence the count of 2. If
  // that query shows a running scrub, one 0x05/0x04 is sent to switch it off.
  const std::vector<std::string> Load1        = { "load", "-source", "{image}", "-dimm", "0x0001" };
  // Shows that load goes on after a failed module but keeps the failure in its exit code. In
  // UpdateBusyTenTimes the tenth busy answer gives up on 0x0001 after 10 sends, 0x0011 still gets
  // its 64, and the code is 1 although the last module succeeded.
  const std::vector<std::string> Load2        = { "load", "-source", "{image}", "-dimm", "0x0001,0x0011" };
  // With -lpmb the image goes by 0xFD/0x01 after the limits are read with 0xFD/0x00, and a single
  // 0x09/0x00 follows in place of 64. One busy answer therefore gives 2 chunk sends and 1 final
  // send. If the limits or the chunk fail, the final command must not be sent, which the zero
  // counts check.
  const std::vector<std::string> LoadLarge    = { "load", "-lpmb", "-source", "{image}", "-dimm", "0x0001" };
  // Names no module, so the goal covers the whole platform while the fault sits on 0x0001. A
  // failed read ends the command with one general message and no write to 0x0001; a failed write
  // names the module. Writes are not repeated as in load: one busy answer, as in CreateWriteBusy,
  // is enough to fail.
  const std::vector<std::string> Create       = { "create", "-f", "-goal", "MemoryMode=50" };
  // Meets the same read faults as Create, but reports them behind the socket and not as a failed
  // command. The zero count of 0x07/0x01 shows that the goal was not written to 0x0001.
  const std::vector<std::string> LoadGoal     = { "load", "-f", "-source", "{goal}", "-goal" };
  // Three modules with the fault on the middle one, so the output shows both that 0x0001 was
  // cleared before it and that 0x0021 was still tried after it. The exit code stays 1 although the
  // last module succeeds.
  const std::vector<std::string> DeletePcd    = { "delete", "-f", "-pcd", "-dimm", "0x0001,0x0011,0x0021" };
  // Fits the rows whose modules have both interfaces up. With DDRT down the command prints "Clear
  // Config partition(s)" instead, so PcdDdrtDown writes out its own prefix.
  const std::string              Clear        = "Clear partition(s) on PMem module ";
  return {
    // set -sensor: a failed read of the thresholds stops before any write.
    { "SensorReadNoResponse",
      SensorBoth,
      { NoResponseFault (0x0001, kGetAlarm, kAlarmSub) },
      kSensorFailed3,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 },
        { 0x0011, kGetAlarm, kAlarmSub, 0 },
        { 0x0011, kSetAlarm, kAlarmSub, 0 } } },
    { "SensorReadBusy",
      SensorOne,
      { BusyFault (0x0001, kGetAlarm, kAlarmSub) },
      kSensorFailed3,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 } } },
    { "SensorReadStatus",
      SensorOne,
      { FirmwareFault (0x0001, kGetAlarm, kAlarmSub, 3) },
      kSensorFailed3,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 } } },
    { "SensorCharacteristicsNoResponse",
      SensorOne,
      { NoResponseFault (0x0001, 0x01, 0x01) },
      kSensorNotRun,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 } } },
    // A refused write is that module's status; the next module is still written.
    { "SensorWriteSecurity",
      SensorBoth,
      { FirmwareFault (0x0011, kSetAlarm, kAlarmSub, 7) },
      Lines (kSensorPrefix, { { "0x0001", "Success" }, { "0x0011", kSecurity37 } }),
      1 },
    // The general status is the last module's: here a success.
    { "SensorWriteNoResponseGoesOn",
      SensorBoth,
      { NoResponseFault (0x0001, kSetAlarm, kAlarmSub) },
      Lines (kSensorPrefix, { { "0x0001", kCommandFailed }, { "0x0011", "Success" } }),
      0,
      { { 0x0011, kSetAlarm, kAlarmSub, 1 } } },
    { "SensorWriteBusy",
      SensorOne,
      { BusyFault (0x0001, kSetAlarm, kAlarmSub) },
      Lines (kSensorPrefix, { { "0x0001", kCommandFailed } }),
      1 },
    { "SensorWriteGeneralStatus",
      SensorOne,
      { GeneralStatusFault (0x0001, kSetAlarm, kAlarmSub, 2) },
      Lines (kSensorPrefix, { { "0x0001", kCommandFailed } }),
      1 },
    // Confirmed one module at a time: a failed write ends the loop, the next module is not asked.
    { "SensorConfirmedWriteStops",
      { "set", "-sensor", "MediaTemperature", "-dimm", "0x0001,0x0011", "AlarmThreshold=70" },
      { NoResponseFault (0x0001, kSetAlarm, kAlarmSub) },
      "Modifying settings on PMem module 0x0001.\n" + kAsk + Lines (kSensorPrefix, { { "0x0001", kCommandFailed } }),
      1,
      { { 0x0011, kGetAlarm, kAlarmSub, 0 }, { 0x0011, kSetAlarm, kAlarmSub, 0 } },
      "",
      nullptr,
      "y\ny\n" },
    { "SensorSmbusOptionSmbusDown",
      { "set", "-f", "-smbus", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" },
      {},
      kNotFound0001,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 } },
      "",
      Down (0x0001, false, true) },
    { "SensorDdrtOptionSmbusDown",
      { "set", "-f", "-ddrt", "-sensor", "MediaTemperature", "-dimm", "0x0001", "AlarmThreshold=70" },
      {},
      Lines (kSensorPrefix, { { "0x0001", "Success" } }),
      0,
      { { 0x0001, kSetAlarm, kAlarmSub, 1, 0 } },
      "",
      Down (0x0001, false, true) },
    { "SensorDdrtDown",
      SensorOne,
      {},
      kNotFound0001,
      1,
      { { 0x0001, kSetAlarm, kAlarmSub, 0 } },
      "",
      Down (0x0001, true, false) },

    // set -dimm: injections.
    { "TemperatureBusy",
      { "set", "-dimm", "0x0001", "Temperature=90" },
      { BusyFault (0x0001, 0x0A, 0x02) },
      Lines ("Set temperature on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "TemperatureNoResponse",
      { "set", "-dimm", "0x0001", "Temperature=90" },
      { NoResponseFault (0x0001, 0x0A, 0x02) },
      Lines ("Set temperature on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "TemperatureGeneralStatus",
      { "set", "-dimm", "0x0001", "Temperature=90" },
      { GeneralStatusFault (0x0001, 0x0A, 0x02, 2) },
      Lines ("Set temperature on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "PoisonStatus",
      { "set", "-dimm", "0x0001", "Poison=0x1000" },
      { FirmwareFault (0x0001, 0x0A, 0x01, 3) },
      Lines ("Poison address 0x1000 on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "PoisonSecurityUnreadable",
      { "set", "-dimm", "0x0001,0x0011", "Poison=0x1000" },
      { NoResponseFault (0x0001, 0x02, 0x00) },
      Lines ("Poison address 0x1000 on PMem module ",
             { { "0x0001", "Error 39 - Unable to get security state" }, { "0x0011", "Success" } }),
      0,
      { { 0x0001, 0x0A, 0x01, 0 }, { 0x0011, 0x0A, 0x01, 1 } } },
    // A running scrub stops the injection on every module.
    { "PoisonScrubRunning",
      { "set", "-dimm", "0x0001,0x0011", "Poison=0x1000" },
      {},
      Lines ("Poison address 0x1000 on PMem module ", { { "0x0001", kScrubRunning } }),
      1,
      { { 0x0001, 0x0A, 0x01, 0 }, { 0x0011, 0x0A, 0x01, 0 } },
      kScrubbing },
    { "SparingPolicyUnreadable",
      { "set", "-dimm", "0x0001", "PackageSparing=1" },
      { NoResponseFault (0x0001, 0x04, 0x03) },
      Lines ("Trigger package sparing on PMem module ", { { "0x0001", kCommandFailed } }),
      1,
      { { 0x0001, 0x0A, 0x03, 0 } } },
    { "PercentageBusy",
      { "set", "-dimm", "0x0001", "PercentageRemaining=10" },
      { BusyFault (0x0001, 0x0A, 0x03) },
      Lines ("Trigger a percentage remaining on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "DirtyShutdownKnobOff",
      { "set", "-dimm", "0x0001", "DirtyShutdown=1" },
      { FirmwareFault (0x0001, 0x0A, 0x03, 14) },
      Lines ("Trigger a dirty shut down on PMem module ", { { "0x0001", kKnobOff } }),
      1 },
    { "ClearDirtyShutdownNoResponse",
      { "set", "-dimm", "0x0001", "DirtyShutdown=1", "Clear=1" },
      { NoResponseFault (0x0001, 0x0A, 0x03) },
      Lines ("Clear dirty shut down on PMem module ", { { "0x0001", kCommandFailed } }),
      1 },
    { "InjectDdrtDown",
      { "set", "-dimm", "0x0001", "Temperature=90" },
      {},
      Lines ("Set temperature on PMem module ", { { "0x0001", kExcluded } }),
      1,
      { { 0x0001, 0x0A, 0x02, 0 } },
      "",
      Down (0x0001, true, false) },
    { "InjectBothDown",
      { "set", "-dimm", "0x0001", "Temperature=90" },
      {},
      kNotManageable,
      201,
      { { 0x0001, 0x0A, 0x02, 0 } },
      "",
      Down (0x0001, true, true) },
    { "InjectSmbusOptionSmbusDown",
      { "set", "-smbus", "-dimm", "0x0001", "Temperature=90" },
      {},
      kNotManageable,
      201,
      { { 0x0001, 0x0A, 0x02, 0 } },
      "",
      Down (0x0001, false, true) },

    // set -dimm: the optional configuration data policy.
    { "TimeConstantBusy",
      TimeConstant,
      { BusyFault (0x0001, 0x05, 0x06) },
      Lines ("Modify PMem module ", { { "0x0001", kBusy270 } }),
      1 },
    { "TimeConstantNoResponse",
      TimeConstant,
      { NoResponseFault (0x0001, 0x05, 0x06) },
      Lines ("Modify PMem module ", { { "0x0001", "Error 230 - Failed to set Optional Configuration Data Policy" } }),
      1 },
    // The write's status by the firmware's: security 7 and 8, busy 5 (above), any other.
    { "TimeConstantSecurity",
      TimeConstant,
      { FirmwareFault (0x0001, 0x05, 0x06, 7) },
      Lines ("Modify PMem module ", { { "0x0001", kSecurity37 } }),
      1 },
    { "TimeConstantSecurityState",
      TimeConstant,
      { FirmwareFault (0x0001, 0x05, 0x06, 8) },
      Lines ("Modify PMem module ", { { "0x0001", kSecurity37 } }),
      1 },
    { "TimeConstantUnsupported",
      TimeConstant,
      { FirmwareFault (0x0001, 0x05, 0x06, 4) },
      Lines ("Modify PMem module ", { { "0x0001", "Error 230 - Failed to set Optional Configuration Data Policy" } }),
      1 },
    { "TimeConstantReadFails",
      TimeConstant,
      { FirmwareFault (0x0001, 0x04, 0x06, 3) },
      "Modify failed: Error 2 - Command not run\n",
      1,
      { { 0x0001, 0x05, 0x06, 0 } } },
    { "TimeConstantScrubRunning",
      { "set", "-f", "-dimm", "0x0001,0x0011", "AveragePowerReportingTimeConstant=2000" },
      {},
      Lines ("Modify PMem module ", { { "0x0001", kScrubRunning } }),
      1,
      { { 0x0001, 0x05, 0x06, 0 }, { 0x0011, 0x04, 0x06, 0 }, { 0x0011, 0x05, 0x06, 0 } },
      kScrubbing },
    { "TimeConstantConfirmedBusy",
      { "set", "-dimm", "0x0001", "AveragePowerReportingTimeConstant=2000" },
      { BusyFault (0x0001, 0x05, 0x06) },
      kTimePrompt + Lines ("Modify PMem module ", { { "0x0001", kBusy270 } }),
      1,
      {},
      "",
      nullptr,
      "y\n" },

    // load: the update packets, with busy answers absorbed up to nine times.
    { "UpdateBusyAbsorbed",
      Load1,
      { BusyFault (0x0001, 0x09, 0x00, 2) },
      kStarting1 + kStaged0001 + "\n",
      0,
      { { 0x0001, 0x09, 0x00, 4096 / 64 + 2 }, { 0x0001, 0x04, 0x04, 2 } } },
    { "UpdateBusyTenTimes",
      Load2,
      { BusyFault (0x0001, 0x09, 0x00, 10) },
      kStarting2 + "Load FW on PMem module 0x0001: " + kBusy270 + "\n" + kStaged0011 + "\n",
      1,
      { { 0x0001, 0x09, 0x00, 10 }, { 0x0011, 0x09, 0x00, 4096 / 64 } } },
    { "UpdateNoResponse",
      Load1,
      { NoResponseFault (0x0001, 0x09, 0x00) },
      kStarting1 + "Load FW on PMem module 0x0001: " + kCommandFailed + "\n\n",
      1,
      { { 0x0001, 0x09, 0x00, 1 } } },
    { "UpdateAlreadyStaged",
      Load1,
      { FirmwareFault (0x0001, 0x09, 0x00, 21) },
      kStarting1 +
        "Load FW on PMem module 0x0001: Error 68 - A firmware image is already staged for execution. A power "
        "cycle is required before another can be staged.\n\n",
      20,
      { { 0x0001, 0x09, 0x00, 1 } } },
    { "UpdateGeneralStatus",
      Load1,
      { GeneralStatusFault (0x0001, 0x09, 0x00, 2) },
      kStarting1 + "Load FW on PMem module 0x0001: " + kCommandFailed + "\n\n",
      1 },
    // Among several modules, one whose firmware information cannot be read is
    // named with its failure; alone, its failure is the command's.
    { "UpdateFwInfoUnreadable",
      Load2,
      { NoResponseFault (0x0001, 0x08, 0x01) },
      kStarting2 + "Load FW on PMem module 0x0001: " + kCommandFailed + "\n" + kStaged0011 + "\n",
      1,
      { { 0x0001, 0x09, 0x00, 0 } } },
    { "ExamineFwInfoUnreadable",
      { "load", "-x", "-source", "{image}", "-dimm", "0x0001" },
      { FirmwareFault (0x0001, 0x08, 0x01, 3) },
      "Load FW failed: Error 2 - Command not run\n",
      1 },
    // The staging is seen in the image information; the long operation is not needed for it.
    { "UpdateLongOpUnreadable", Load1, { NoResponseFault (0x0001, 0x08, 0x04) }, kStarting1 + kStaged0001 + "\n", 0 },
    { "UpdateLargeLimitsNoResponse",
      LoadLarge,
      { NoResponseFault (0x0001, 0xFD, 0x00) },
      kStarting1 + "Load FW on PMem module 0x0001: " + kCommandFailed + "\n\n",
      1,
      { { 0x0001, 0xFD, 0x01, 0 }, { 0x0001, 0x09, 0x00, 0 } } },
    { "UpdateLargeChunkRefused",
      LoadLarge,
      { FirmwareFault (0x0001, 0xFD, 0x01, 3) },
      kStarting1 + "Load FW on PMem module 0x0001: " + kCommandFailed + "\n\n",
      1,
      { { 0x0001, 0x09, 0x00, 0 } } },
    { "UpdateLargeChunkBusy",
      LoadLarge,
      { BusyFault (0x0001, 0xFD, 0x01, 1) },
      kStarting1 + kStaged0001 + "\n",
      0,
      { { 0x0001, 0xFD, 0x01, 2 }, { 0x0001, 0x09, 0x00, 1 }, { 0x0001, 0x04, 0x04, 1 } } },
    // A busy module with a scrub running gets the scrub switched off, and a
    // refusal to switch it off does not stop the transfer.
    { "UpdateBusyWhileScrubbing",
      Load1,
      { BusyFault (0x0001, 0x09, 0x00, 1) },
      kStarting1 + kStaged0001 + "\n",
      0,
      { { 0x0001, 0x05, 0x04, 1 }, { 0x0001, 0x09, 0x00, 4096 / 64 + 1 } },
      kScrubbing },
    { "UpdateScrubStopRefused",
      Load1,
      { BusyFault (0x0001, 0x09, 0x00, 1), FirmwareFault (0x0001, 0x05, 0x04, 3) },
      kStarting1 + kStaged0001 + "\n",
      0,
      { { 0x0001, 0x05, 0x04, 1 }, { 0x0001, 0x09, 0x00, 4096 / 64 + 1 } },
      kScrubbing },
    { "UpdateDdrtDown",
      Load1,
      {},
      kStarting1 + kStaged0001 + "\n",
      0,
      { { 0x0001, 0x09, 0x00, 4096 / 64, 1 }, { 0x0001, 0x09, 0x00, 0, 0 } },
      "",
      Down (0x0001, true, false) },
    { "UpdateBothDown",
      Load1,
      {},
      kStarting1 + "Load FW on PMem module 0x0001: " + kExcluded + "\n\n",
      1,
      { { 0x0001, 0x09, 0x00, 0 } },
      "",
      Down (0x0001, true, true) },
    { "UpdateSmbusOptionSmbusDown",
      { "load", "-smbus", "-source", "{image}", "-dimm", "0x0001" },
      {},
      kStarting1 + "Load FW on PMem module 0x0001: " + kExcluded + "\n\n",
      1,
      { { 0x0001, 0x09, 0x00, 0 } },
      "",
      Down (0x0001, false, true) },

    // create -goal: reads of the configuration data, then the writes.
    { "CreateWriteRefused",
      Create,
      { FirmwareFault (0x0001, 0x07, 0x01, 3) },
      Lines ("Create region configuration goal on PMem module ", { { "0x0001", kConfigNotSent } }),
      1 },
    { "CreateWriteBusy",
      Create,
      { BusyFault (0x0001, 0x07, 0x01, 1) },
      Lines ("Create region configuration goal on PMem module ", { { "0x0001", kConfigNotSent } }),
      1 },
    { "CreateReadBusy",
      Create,
      { BusyFault (0x0001, 0x06, 0x01) },
      "Create region configuration goal failed: " + kBusy270 + "\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } } },
    // The preview fails the same way and asks nothing.
    { "CreatePreviewReadBusy",
      { "create", "-goal", "MemoryMode=50" },
      { BusyFault (0x0001, 0x06, 0x01) },
      "Create region configuration goal failed: " + kBusy270 + "\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } },
      "",
      nullptr,
      "y\n" },
    { "CreateAccessPolicyUnreadable",
      Create,
      { FirmwareFault (0x0001, 0x06, 0xCA, 3) },
      "Create region configuration goal failed: Error 2 - Command not run\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } } },
    { "CreateSecurityUnreadable",
      Create,
      { NoResponseFault (0x0001, 0x02, 0x00) },
      "Create region configuration goal failed: Error 2 - Command not run\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } } },
    { "CreateDdrtDown",
      { "create", "-f", "-goal", "-dimm", "0x0001", "MemoryMode=50" },
      {},
      Lines ("Create region configuration goal on PMem module ", { { "0x0001", kExcluded } }),
      1,
      { { 0x0001, 0x07, 0x01, 0 } },
      "",
      Down (0x0001, true, false) },
    { "CreateBothDown",
      { "create", "-f", "-goal", "-dimm", "0x0001", "MemoryMode=50" },
      {},
      kNotManageable,
      201,
      { { 0x0001, 0x07, 0x01, 0 } },
      "",
      Down (0x0001, true, true) },

    // load -goal and delete -goal where nothing needs a goal first.
    { "LoadGoalReadBusy",
      LoadGoal,
      { BusyFault (0x0001, 0x06, 0x01) },
      "Load Goal Socket 0x0000: " + kBusy270 + "\n\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } } },
    { "LoadGoalAccessPolicyNoResponse",
      LoadGoal,
      { NoResponseFault (0x0001, 0x06, 0xCA) },
      "Load Goal Socket 0x0000: Error 2 - Command not run\n\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 } } },
    { "DeleteGoalDdrtDown",
      { "delete", "-goal", "-dimm", "0x0001" },
      {},
      kNotFound0001,
      1,
      {},
      "",
      Down (0x0001, true, false) },

    // delete -pcd: every module is tried; a failed one is named.
    { "PcdWriteNoResponse",
      DeletePcd,
      { NoResponseFault (0x0011, 0x07, 0x01) },
      "\n" + Lines (Clear, { { "0x0001", "Success" }, { "0x0011", kCommandFailed }, { "0x0021", "Success" } }) +
        kDataDependency,
      1 },
    { "PcdWriteBusy",
      DeletePcd,
      { BusyFault (0x0011, 0x07, 0x01) },
      "\n" + Lines (Clear, { { "0x0001", "Success" }, { "0x0011", kCommandFailed }, { "0x0021", "Success" } }) +
        kDataDependency,
      1 },
    { "PcdReadNoMedia",
      DeletePcd,
      { FirmwareFault (0x0011, 0x06, 0x01, 20) },
      "\n" +
        Lines (Clear, { { "0x0001", "Success" },
                        { "0x0011", "Error 260 - Get Platform Config Data failed" },
                        { "0x0021", "Success" } }) +
        kDataDependency,
      1,
      { { 0x0011, 0x07, 0x01, 0 } } },
    // The large write reads the whole partition back first; without it nothing is written.
    { "PcdLargeReadBackNoResponse",
      { "delete", "-f", "-lpmb", "-pcd", "-dimm", "0x0001,0x0011" },
      { NoResponseFault (0x0001, 0xFD, 0x02) },
      "\n" + Lines (Clear, { { "0x0001", kCommandFailed }, { "0x0011", "Success" } }) + kDataDependency,
      1,
      { { 0x0001, 0x07, 0x01, 0 }, { 0x0011, 0x07, 0x01, 1 } } },
    // Without the namespace members nothing may be cleared, and the run says so.
    { "PcdSecurityUnreadable",
      DeletePcd,
      { FirmwareFault (0x0011, 0x02, 0x00, 3) },
      "Clear partition(s) failed: " + kCommandFailed + "\n",
      1,
      { { 0x0001, 0x07, 0x01, 0 }, { 0x0011, 0x07, 0x01, 0 }, { 0x0021, 0x07, 0x01, 0 } } },
    { "PcdDdrtDown",
      { "delete", "-f", "-pcd", "-dimm", "0x0001" },
      {},
      "\n" + Lines ("Clear Config partition(s) on PMem module ", { { "0x0001", "Success" } }) + kDataDependency,
      0,
      { { 0x0001, 0x07, 0x01, 0, 0 } },
      "",
      Down (0x0001, true, false) },
    { "PcdBothDown",
      { "delete", "-f", "-pcd", "-dimm", "0x0001" },
      {},
      kNotManageable,
      201,
      { { 0x0001, 0x07, 0x01, 0 } },
      "",
      Down (0x0001, true, true) },
  };
}

// The parameter pairs a row with a runner, so the same expectations hold for both ways of running
// the command and a difference between them shows up as one failing half of a pair.
class FaultWriteLineTest : public ::testing::TestWithParam<std::tuple<FaultCase, Runner>> {};

// Runs one row and makes three checks: output, exit code and traffic. They are EXPECT checks, so a
// wrong text does not hide a wrong exit code or count in the same run.
TEST_P (FaultWriteLineTest, ReportsAndLeavesTheRestAlone) {
  const FaultCase &Case  = std::get<0> (GetParam ());
  const Runner     Which = std::get<1> (GetParam ());
  // Declared outside the loop so that one object serves all placeholders of the row and is still
  // alive while the command reads its files in Run.
  CaseFiles        Files;
  CommandLine      Line;
  for (const std::string &Arg : Case.Args) {
    // Every argument takes this path, so plain ones such as "-source" have to come back unchanged,
    // while "{image}" and "{goal}" become file names. The order is kept, which matters as an
    // option is followed by its value.
    Line.Args.push_back (Files.Arg (Arg));
  }
  Line.Faults   = Case.Faults;
  Line.Platform = Case.Platform;
  Line.Adjust   = Case.Adjust;
  Line.Input    = Case.Input;

  const Outcome Out = e2e::Run (Which, Line);
  // AsPrinted is applied to the expected text only, so the table can hold plain text and the real
  // output is compared untouched. The error stream is not checked; it is added to the message when
  // the comparison fails.
  EXPECT_EQ (Out.Output, AsPrinted (Case.Expected)) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, ExitStatus (Which, Case.Code));
  // Catches what the text cannot show, such as a command that reports a failure correctly but has
  // already written to the module, or one that retries too often.
  ExpectSent (Out, Case.Counts);
}

// Combine forms the full product, so a new row is run by both runners without further work.
// GoogleTest evaluates the generators during its initialization and not while static objects are
// being constructed, so Cases can use the string constants above. Row names must be unique,
// because they tell the generated tests apart.
INSTANTIATE_TEST_SUITE_P (Faults, FaultWriteLineTest,
                          ::testing::Combine (::testing::ValuesIn (Cases ()), e2e::BothRunners ()),
                          e2e::CaseRunnerName<FaultWriteLineTest::ParamType>);

}  // namespace
