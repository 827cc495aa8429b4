// The reading command lines while modules misbehave: a module that is busy,
// one whose requests never come back, firmware statuses and general statuses,
// and a module whose DDRT or SMBus interface is down, from the inventory every
// command line builds at its start to each show command's own reads. Every
// line must end with its own message and exit code, and none of them may send
// a module anything that changes it.

#include "GoldenLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using e2e::BusyFault;
using e2e::FirmwareFault;
using e2e::GeneralStatusFault;
using e2e::GoldenLine;
using e2e::NoResponseFault;
using e2e::Runner;
using e2e::TextLine;
using e2e::WithFaults;

// Two modules: 0x0001 and 0x0011, firmware interface 2.3.
const std::string kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\n";

// One module in the list view: its header, then "Key=Value" lines.
std::string Listed (const std::string &Id, const std::vector<std::string> &Pairs) {
  // With Id "0x0001" and the single pair "HealthState=Healthy" the result is
  // "---DimmID=0x0001---", a line feed, three spaces, "HealthState=Healthy" and a line feed. An
  // empty list of pairs leaves just the header.
  std::string Text = "---DimmID=" + Id + "---\n";
  for (const std::string &Pair : Pairs) {
    // The pairs stand in the order the command prints them, which need not be the order asked for:
    // MemoryInfoLost asks for ErrorInjectionEnabled,AveragePower and expects AveragePower first.
    Text += "   " + Pair + "\n";
  }
  // The text ends in a line feed, so blocks and messages can be joined with a plain +.
  // IdentifyLost joins the blocks of two modules this way, and DeviceCharacteristicsUnsupported
  // adds an error line after its block.
  return Text;
}

// show -dimm -d: the attributes of module 0x0001 only.
std::vector<std::string> Shown (const std::string &Display) { return { "show", "-d", Display, "-dimm", "0x0001" }; }

// Rows are appended to this header by each line that uses it. In the last column "N/A" stands for
// a module that answered and has no staged image, while "Unknown" stands for an image information
// read that failed; the two must not be exchanged.
const std::string kFirmwareHeader = " DimmID | ActiveFWVersion | StagedFWVersion \n"
                                    "============================================\n";
// This text names a reason and no code: it belongs to a module that the inventory already gave up
// as unmanageable. A module that passed the inventory and fails in the sensor read itself gets the
// text with a code instead.
const std::string kUnmanageableSensors =
  "Failed to read the sensors or thresholds values from PMem module 0x0001 - PMem module is unmanageable.\n";
// The text stops before the code and has no line feed, so each line adds its own, such as "0x7"
// and a line feed. In the health read a busy module gives 0x10 and a lost request 0x7; firmware
// status 4 on the characteristics read gives 0x3.
const std::string kSensorsFailed = "Failed to read the sensors or thresholds values from PMem module 0x0001. Code: ";
// Expected where the command line names a module that the inventory found unmanageable, together
// with exit code 201. The error log command prints its own failure line after it.
const std::string kNotManageable = "Error: The specified device is not manageable by the driver.\n";
// The closing sentence is printed after a failed read too, so the lines that use this text depend
// on the first sentence and on exit code 1 to tell the failure. The empty line at the end is part
// of the output.
const std::string kErrorLogFailed = "Failed to get error logs from PMem module 0x0001\nShow Error executed successfully\n\n";
// The performance lines expect this one text for a busy module, a lost request and a general
// status alike, so it cannot tell those causes apart. The XML form carries the same text, line
// feed included, inside its Error element.
const std::string kDriverFailed = "Error: Communication with the device driver failed.\n";
const std::string kInternalError = "Error: Internal function error.\n";

// The health sensor of module 0x0011 in the table view.
const std::string kHealthOf0011 = " DimmID | Type   | CurrentValue \n"
                                  "================================\n"
                                  " 0x0011 | Health | Healthy\n";

// The command access policy of a module of interface 2.3, every query answered the same.
std::string CapTable (const std::string &Restriction) {
  // The pairs stand in printed order, which is not numeric: 0x05 with 0x06 comes before 0x05 with
  // 0x04. Sorting them would change the expected table. Each string also carries the padding
  // between the opcode and the sub-opcode columns.
  static const char *const kCodes[] = { "0x03   | 0x01", "0x03   | 0xf0", "0x03   | 0xf1", "0x03   | 0xf5",
                                        "0x03   | 0xf6", "0x05   | 0x01", "0x05   | 0x06", "0x05   | 0x04",
                                        "0x07   | 0x01", "0x07   | 0x09", "0x09   | 0x00", "0x09   | 0x03" };
  std::string Text = " DimmID | Opcode | SubOpcode | Restriction \n"
                     "===========================================\n";
  for (const char *Code : kCodes) {
    // The first row for "<Invalid>" becomes " 0x0001 | 0x03   | 0x01      | <Invalid>". The module
    // is fixed, so the table fits only command lines that show module 0x0001 alone.
    Text += std::string (" 0x0001 | ") + Code + "      | " + Restriction + "\n";
  }
  // A query that is busy or lost makes the cell "<Invalid>", and firmware status 4 makes it
  // "Unsupported". The command still prints all its rows and ends with 0 in these cases, so the
  // restriction text is the only sign of the failure.
  return Text;
}

// --- the inventory of every command line's start --------------------------------

// A module whose answers at start fail is kept as unmanageable or non-functional;
// the command line goes on with it and the others.
std::vector<GoldenLine> InventoryLines () {
  // The list is shown without a module after -dimm, so both modules are printed. That lets one
  // line check the failed module and its neighbour together.
  const std::string kAttributes = "LockState,HealthState,FWVersion,ManageabilityState";
  // The block of the module that has no fault. Expecting it unchanged beside the failed one proves
  // that a lost Identify stays with its own module and does not stop the inventory.
  const std::string kHealthy0011 = Listed ("0x0011", { "LockState=Disabled", "HealthState=Healthy",
                                                       "FWVersion=02.02.00.1553", "ManageabilityState=Manageable" });
  // TextLine takes the name, the arguments, the platform, the expected output and the expected
  // exit code; the fault helpers take the module, the opcode and the sub-opcode, then a status or
  // a count. Which request fails decides the state: a failed security state read leaves
  // HealthState=Healthy and only LockState=Unknown, while a lost partition request makes the
  // module non-functional. With no usable module at all, show -firmware ends with 1, but naming an
  // unusable module ends with 201.
  return {
    // No identity: no firmware interface version, so not manageable.
    WithFaults (TextLine ("IdentifyLost", { "show", "-d", kAttributes, "-dimm" }, kTwoModules,
                          Listed ("0x0001", { "LockState=Unknown", "HealthState=Unmanageable", "FWVersion=N/A",
                                              "ManageabilityState=Unmanageable" }) + kHealthy0011, 0),
                { NoResponseFault (0x0001, 0x01, 0x00) }),
    WithFaults (TextLine ("IdentifyRefusedEverywhere", { "show", "-firmware" }, kTwoModules,
                          "No manageable PMem modules in the system.\n", 1),
                { FirmwareFault (sim::kAnyModule, 0x01, 0x00, 3) }),
    WithFaults (TextLine ("IdentifyGeneralStatusEverywhere", { "show", "-sensor" }, kTwoModules,
                          kUnmanageableSensors +
                            "Failed to read the sensors or thresholds values from PMem module 0x0011 - PMem module "
                            "is unmanageable.\n", 1),
                { GeneralStatusFault (sim::kAnyModule, 0x01, 0x00) }),
    // Nothing at all comes back from any module.
    WithFaults (TextLine ("EveryRequestLost", { "show", "-dimm", "0x0011", "-firmware" }, kTwoModules,
                          kNotManageable, 201),
                { NoResponseFault (sim::kAnyModule, sim::kAnyCode, sim::kAnyCode) }),
    // The DDRT probe is busy once: DDRT counts as not ready and the module as non-functional.
    WithFaults (TextLine ("ProbeBusyOnce", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Non-functional" }), 0),
                { BusyFault (0x0001, 0x01, 0x00, 1) }),
    // An unreadable boot status register is no failure of the module.
    WithFaults (TextLine ("BsrLost", Shown ("HealthState,BootStatus"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Healthy", "BootStatus=BSR Unknown" }), 0),
                { NoResponseFault (0x0001, 0xFD, 0x03) }),
    WithFaults (TextLine ("BsrBusy", Shown ("HealthState,BootStatus"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Healthy", "BootStatus=BSR Unknown" }), 0),
                { BusyFault (0x0001, 0xFD, 0x03) }),
    WithFaults (TextLine ("BsrUnsupported", Shown ("HealthState,BootStatus"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Healthy", "BootStatus=BSR Unknown" }), 0),
                { FirmwareFault (0x0001, 0xFD, 0x03, 4) }),
    // Partition information: busy and no media are borne, other failures are not.
    WithFaults (TextLine ("PartitionInfoBusy", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Healthy" }), 0),
                { BusyFault (0x0001, 0x06, 0x02) }),
    WithFaults (TextLine ("PartitionInfoUnsupported", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Non-functional" }), 0),
                { FirmwareFault (0x0001, 0x06, 0x02, 4) }),
    // A request that does not come back is no busy module.
    WithFaults (TextLine ("PartitionInfoLost", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Non-functional" }), 0),
                { NoResponseFault (0x0001, 0x06, 0x02) }),
    WithFaults (TextLine ("PartitionSizeNoMedia", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Healthy" }), 0),
                { FirmwareFault (0x0001, 0x06, 0x01, 20) }),
    WithFaults (TextLine ("PartitionSizeLost", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Non-functional" }), 0),
                { NoResponseFault (0x0001, 0x06, 0x01) }),
    WithFaults (TextLine ("SecurityStateGeneralStatus", Shown ("LockState,HealthState"), kTwoModules,
                          Listed ("0x0001", { "LockState=Unknown", "HealthState=Healthy" }), 0),
                { GeneralStatusFault (0x0001, 0x02, 0x00) }),
    WithFaults (TextLine ("SecurityStateBusy", Shown ("LockState,HealthState"), kTwoModules,
                          Listed ("0x0001", { "LockState=Unknown", "HealthState=Healthy" }), 0),
                { BusyFault (0x0001, 0x02, 0x00) }),
    WithFaults (TextLine ("SecurityStateLost", Shown ("LockState,HealthState"), kTwoModules,
                          Listed ("0x0001", { "LockState=Unknown", "HealthState=Healthy" }), 0),
                { NoResponseFault (0x0001, 0x02, 0x00) }),
    // The interfaces: without DDRT the module starts over SMBus, non-functional.
    TextLine ("DdrtDown", Shown ("HealthState,BootStatus"), kTwoModules + "slot 0.0.0.0.1 = pmem ddrt=down\n",
              Listed ("0x0001", { "HealthState=Non-functional", "BootStatus=DDRT Not Ready" }), 0),
    TextLine ("SmbusDownIsNotUsed", Shown ("HealthState,BootStatus"), kTwoModules + "slot 0.0.0.0.1 = pmem smbus=down\n",
              Listed ("0x0001", { "HealthState=Healthy", "BootStatus=Success" }), 0),
  };
}

// --- show -dimm ----------------------------------------------------------------

// Each read of the module information record: what it cannot read shows as unknown.
std::vector<GoldenLine> ShowDimmLines () {
  // These three attributes come from one request, 0x01:0x01, and serve two lines that differ in
  // the firmware status alone. Status 3 gives "Unknown" and exit code 0; status 4 gives
  // "Unsupported Field", an extra error line and exit code 201.
  const std::string kCharacteristics =
    "MaxAveragePowerLimit,MaxMemoryBandwidthBoostMaxPowerLimit,MaxAveragePowerReportingTimeConstant";
  // Every line here shows module 0x0001 and puts its fault on the request that supplies the
  // attributes asked for, so a wrong pairing of attribute and request shows up as a known value
  // where "Unknown" is expected. A failed read normally leaves the exit code at 0. Firmware status
  // 4 has its special meaning only for the device characteristics: on the opt-ins (0x02:0x02) or
  // the viral policy (0x06:0x0A) it yields plain "Unknown".
  return {
    WithFaults (TextLine ("OptInsBusy", Shown ("SVNDowngrade,SecureErasePolicy,S3ResumeOptIn,FwActivateOptIn"),
                          kTwoModules,
                          Listed ("0x0001", { "SVNDowngrade=Unknown", "SecureErasePolicy=Unknown", "S3ResumeOptIn=Unknown",
                                              "FwActivateOptIn=Unknown" }), 0),
                { BusyFault (0x0001, 0x02, 0x02) }),
    WithFaults (TextLine ("OptInsLost", Shown ("SVNDowngrade,S3ResumeOptIn"), kTwoModules,
                          Listed ("0x0001", { "SVNDowngrade=Unknown", "S3ResumeOptIn=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x02, 0x02) }),
    WithFaults (TextLine ("OptInsUnsupported", Shown ("SecureErasePolicy,FwActivateOptIn"), kTwoModules,
                          Listed ("0x0001", { "SecureErasePolicy=Unknown", "FwActivateOptIn=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x02, 0x02, 4) }),
    WithFaults (TextLine ("HealthLost", Shown ("HealthState,LatchedLastShutdownStatus,AitDramEnabled"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Unknown", "LatchedLastShutdownStatus=Unknown",
                                              "AitDramEnabled=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x08, 0x00) }),
    // The error counts belong to the health read.
    WithFaults (TextLine ("ErrorCountGeneralStatus", Shown ("HealthState"), kTwoModules,
                          Listed ("0x0001", { "HealthState=Unknown" }), 0),
                { GeneralStatusFault (0x0001, 0x08, 0x05) }),
    // Values the module's interface has but that could not be read are unknown, not unsupported.
    WithFaults (TextLine ("DeviceCharacteristicsFailed", Shown (kCharacteristics), kTwoModules,
                          Listed ("0x0001", { "MaxAveragePowerLimit=Unknown", "MaxMemoryBandwidthBoostMaxPowerLimit=Unknown",
                                              "MaxAveragePowerReportingTimeConstant=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x01, 0x01, 3) }),
    // Only the module itself can say that it lacks the command.
    WithFaults (TextLine ("DeviceCharacteristicsUnsupported", Shown (kCharacteristics), kTwoModules,
                          Listed ("0x0001", { "MaxAveragePowerLimit=Unsupported Field",
                                              "MaxMemoryBandwidthBoostMaxPowerLimit=Unsupported Field",
                                              "MaxAveragePowerReportingTimeConstant=Unsupported Field" }) +
                            "Error: One or more of the fields specified are not supported on all the PMem modules.\n",
                          201),
                { FirmwareFault (0x0001, 0x01, 0x01, 4) }),
    WithFaults (TextLine ("PowerPolicyLost",
                          Shown ("AvgPowerLimit,MemoryBandwidthBoostFeature,MemoryBandwidthBoostMaxPowerLimit,"
                                 "MemoryBandwidthBoostAveragePowerTimeConstant"), kTwoModules,
                          Listed ("0x0001", { "AvgPowerLimit=Unknown", "MemoryBandwidthBoostFeature=Unknown",
                                              "MemoryBandwidthBoostMaxPowerLimit=Unknown",
                                              "MemoryBandwidthBoostAveragePowerTimeConstant=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x04, 0x02) }),
    WithFaults (TextLine ("PowerPolicyRefused", Shown ("AvgPowerLimit"), kTwoModules,
                          Listed ("0x0001", { "AvgPowerLimit=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x04, 0x02, 3) }),
    WithFaults (TextLine ("DeviceCharacteristicsBusy", Shown ("MaxAveragePowerLimit"), kTwoModules,
                          Listed ("0x0001", { "MaxAveragePowerLimit=Unknown" }), 0),
                { BusyFault (0x0001, 0x01, 0x01) }),
    // The optional configuration data policy, unread: unknown, as the others.
    WithFaults (TextLine ("OptionalConfigurationBusy", Shown ("AveragePowerReportingTimeConstant"), kTwoModules,
                          Listed ("0x0001", { "AveragePowerReportingTimeConstant=Unknown" }), 0),
                { BusyFault (0x0001, 0x04, 0x06) }),
    WithFaults (TextLine ("SparingPolicyLost", Shown ("PackageSparingEnabled"), kTwoModules,
                          Listed ("0x0001", { "PackageSparingEnabled=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x04, 0x03) }),
    WithFaults (TextLine ("SparingPolicyBusy", Shown ("PackageSparingEnabled,PackageSparesAvailable"), kTwoModules,
                          Listed ("0x0001", { "PackageSparingEnabled=Unknown", "PackageSparesAvailable=Unknown" }), 0),
                { BusyFault (0x0001, 0x04, 0x03) }),
    WithFaults (TextLine ("ScrubStateLost", Shown ("ARSStatus"), kTwoModules, Listed ("0x0001", { "ARSStatus=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x04, 0x04) }),
    WithFaults (TextLine ("ViralPolicyUnsupported", Shown ("ViralPolicy,ViralState"), kTwoModules,
                          Listed ("0x0001", { "ViralPolicy=Unknown", "ViralState=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x06, 0x0A, 4) }),
    WithFaults (TextLine ("ViralPolicyBusy", Shown ("ViralPolicy"), kTwoModules,
                          Listed ("0x0001", { "ViralPolicy=Unknown" }), 0),
                { BusyFault (0x0001, 0x06, 0x0A) }),
    WithFaults (TextLine ("LatchedShutdownLost", Shown ("LatchSystemShutdownState"), kTwoModules,
                          Listed ("0x0001", { "LatchSystemShutdownState=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x06, 0x09) }),
    WithFaults (TextLine ("ExtendedAdrUnsupported", Shown ("ExtendedAdrEnabled"), kTwoModules,
                          Listed ("0x0001", { "ExtendedAdrEnabled=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x06, 0xEA, 3) }),
    WithFaults (TextLine ("LatchedShutdownGeneralStatus",
                          Shown ("LatchSystemShutdownState,PreviousPowerCycleLatchSystemShutdownState"), kTwoModules,
                          Listed ("0x0001", { "LatchSystemShutdownState=Unknown",
                                              "PreviousPowerCycleLatchSystemShutdownState=Unknown" }), 0),
                { GeneralStatusFault (0x0001, 0x06, 0x09) }),
    WithFaults (TextLine ("ExtendedAdrBusy", Shown ("ExtendedAdrEnabled,PpcExtendedAdrEnabled"), kTwoModules,
                          Listed ("0x0001", { "ExtendedAdrEnabled=Unknown", "PpcExtendedAdrEnabled=Unknown" }), 0),
                { BusyFault (0x0001, 0x06, 0xEA) }),
    // Pages 3 and 4 of the memory information.
    WithFaults (TextLine ("MemoryInfoLost", Shown ("ErrorInjectionEnabled,AveragePower"), kTwoModules,
                          Listed ("0x0001", { "AveragePower=Unknown", "ErrorInjectionEnabled=Unknown" }), 0),
                { NoResponseFault (0x0001, 0x08, 0x03) }),
    // No long operation ever ran: "not started" is the module's own answer.
    WithFaults (TextLine ("OverwriteNeverStarted", Shown ("OverwriteStatus"), kTwoModules,
                          Listed ("0x0001", { "OverwriteStatus=Not started" }), 0),
                { FirmwareFault (0x0001, 0x08, 0x04, 10) }),
    WithFaults (TextLine ("OverwriteStatusBusy", Shown ("OverwriteStatus"), kTwoModules,
                          Listed ("0x0001", { "OverwriteStatus=Unknown" }), 0),
                { BusyFault (0x0001, 0x08, 0x04) }),
    WithFaults (TextLine ("OverwriteStatusFailed", Shown ("OverwriteStatus"), kTwoModules,
                          Listed ("0x0001", { "OverwriteStatus=Unknown" }), 0),
                { FirmwareFault (0x0001, 0x08, 0x04, 3) }),
  };
}

// --- the other show commands ------------------------------------------------------

std::vector<GoldenLine> ShowCommandLines () {
  // One failed request can end differently in each command. When 0x06:0x01 is busy, show -pcd,
  // show -region and show -goal stop with error 270 and exit code 1, whereas show -memoryresources
  // prints its table with "Unknown" cells and ends with 0. When the same request is lost, show
  // -pcd reports error 260 and ends with 1, but show -region still lists the set, in state Error,
  // and ends with 0. An expected text can therefore not be carried over from one command to
  // another.
  return {
    // show -firmware: what could not be read is unknown, not "no staged image".
    WithFaults (TextLine ("FirmwareImageInfoLost", { "show", "-dimm", "0x0001", "-firmware" }, kTwoModules,
                          kFirmwareHeader + " 0x0001 | 02.02.00.1553   | Unknown\n", 0),
                { NoResponseFault (0x0001, 0x08, 0x01) }),
    WithFaults (TextLine ("FirmwareImageInfoBusyAll", { "show", "-a", "-dimm", "0x0001", "-firmware" }, kTwoModules,
                          Listed ("0x0001", { "ActiveFWVersion=02.02.00.1553", "StagedFWVersion=Unknown",
                                              "StagedFWActivatable=Unknown", "FWUpdateStatus=Unknown",
                                              "FWImageMaxSize=Unknown", "QuiesceRequired=Unknown",
                                              "ActivationTime=Unknown" }), 0),
                { BusyFault (0x0001, 0x08, 0x01) }),
    WithFaults (TextLine ("FirmwareImageInfoUnsupported", { "show", "-dimm", "0x0001", "-firmware" }, kTwoModules,
                          kFirmwareHeader + " 0x0001 | 02.02.00.1553   | Unknown\n", 0),
                { FirmwareFault (0x0001, 0x08, 0x01, 4) }),
    // show -sensor: the code is the failure's status.
    WithFaults (TextLine ("SensorHealthBusy", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x10\n", 1),
                { BusyFault (0x0001, 0x08, 0x00) }),
    WithFaults (TextLine ("SensorHealthLost", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x7\n", 1),
                { NoResponseFault (0x0001, 0x08, 0x00) }),
    WithFaults (TextLine ("SensorCharacteristicsUnsupported", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x3\n", 1),
                { FirmwareFault (0x0001, 0x01, 0x01, 4) }),
    WithFaults (TextLine ("SensorCharacteristicsBusy", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x10\n", 1),
                { BusyFault (0x0001, 0x01, 0x01) }),
    WithFaults (TextLine ("SensorThresholdsLost", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x7\n", 1),
                { NoResponseFault (0x0001, 0x04, 0x01) }),
    // A threshold read fails as a device error, whatever the firmware said.
    WithFaults (TextLine ("SensorThresholdsSecurity", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x7\n", 1),
                { FirmwareFault (0x0001, 0x04, 0x01, 7) }),
    WithFaults (TextLine ("SensorThresholdsBusy", { "show", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          kSensorsFailed + "0x7\n", 1),
                { BusyFault (0x0001, 0x04, 0x01) }),
    // The other modules are read all the same; the last module's read is the result.
    WithFaults (TextLine ("SensorFirstModuleFails", { "show", "-sensor", "Health" }, kTwoModules,
                          kSensorsFailed + "0x7\n" + kHealthOf0011, 0),
                { NoResponseFault (0x0001, 0x08, 0x00) }),
    WithFaults (TextLine ("SensorLastModuleFails", { "show", "-sensor", "Health" }, kTwoModules,
                          " DimmID | Type   | CurrentValue \n"
                          "================================\n"
                          " 0x0001 | Health | Healthy\n"
                          "Failed to read the sensors or thresholds values from PMem module 0x0011. Code: 0x7\n", 1),
                { NoResponseFault (0x0011, 0x08, 0x00) }),
    // show -error, both logs.
    WithFaults (TextLine ("MediaLogBusy", { "show", "-error", "Media", "-dimm", "0x0001" }, kTwoModules, kErrorLogFailed, 1),
                { BusyFault (0x0001, 0x08, 0x05) }),
    WithFaults (TextLine ("ThermalLogLost", { "show", "-error", "Thermal", "-dimm", "0x0001" }, kTwoModules,
                          kErrorLogFailed, 1),
                { NoResponseFault (0x0001, 0x08, 0x05) }),
    WithFaults (TextLine ("ThermalLogGeneralStatus", { "show", "-error", "Thermal", "-dimm", "0x0001" }, kTwoModules,
                          kErrorLogFailed, 1),
                { GeneralStatusFault (0x0001, 0x08, 0x05) }),
    // show -performance.
    WithFaults (TextLine ("PerformanceBusy", { "show", "-dimm", "0x0001", "-performance" }, kTwoModules, kDriverFailed, 1),
                { BusyFault (0x0001, 0x08, 0x03) }),
    WithFaults (TextLine ("PerformanceLost", { "show", "-performance" }, kTwoModules, kDriverFailed, 1),
                { NoResponseFault (0x0011, 0x08, 0x03) }),
    WithFaults (TextLine ("PerformanceGeneralStatus", { "show", "-performance" }, kTwoModules, kDriverFailed, 1),
                { GeneralStatusFault (0x0001, 0x08, 0x03) }),
    // The XML form carries the failure as its error.
    WithFaults (TextLine ("PerformanceBusyXml", { "show", "-o", "nvmxml", "-dimm", "0x0001", "-performance" }, kTwoModules,
                          "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\n" + kDriverFailed + "</Error>\n", 1, true),
                { BusyFault (0x0001, 0x08, 0x03) }),
    WithFaults (TextLine ("SensorHealthLostXml", { "show", "-o", "nvmxml", "-sensor", "-dimm", "0x0001" }, kTwoModules,
                          "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\n" + kSensorsFailed + "0x7\n</Error>\n", 1,
                          true),
                { NoResponseFault (0x0001, 0x08, 0x00) }),
    // show -cel and show -cap.
    WithFaults (TextLine ("EffectLogBusy", { "show", "-cel", "-dimm", "0x0001" }, kTwoModules, kInternalError, 1),
                { BusyFault (0x0001, 0x08, 0xFF) }),
    WithFaults (TextLine ("EffectLogLost", { "show", "-cel", "-dimm", "0x0001" }, kTwoModules, kInternalError, 1),
                { NoResponseFault (0x0001, 0x08, 0xFF) }),
    WithFaults (TextLine ("AccessPolicyBusy", { "show", "-dimm", "0x0001", "-cap" }, kTwoModules, CapTable ("<Invalid>"), 0),
                { BusyFault (0x0001, 0x06, 0xCA) }),
    WithFaults (TextLine ("AccessPolicyLost", { "show", "-dimm", "0x0001", "-cap" }, kTwoModules, CapTable ("<Invalid>"), 0),
                { NoResponseFault (0x0001, 0x06, 0xCA) }),
    WithFaults (TextLine ("AccessPolicyUnsupported", { "show", "-dimm", "0x0001", "-cap" }, kTwoModules,
                          CapTable ("Unsupported"), 0),
                { FirmwareFault (0x0001, 0x06, 0xCA, 4) }),
    // show -pcd: busy ends the walk with the general status, other failures mark the module.
    WithFaults (TextLine ("PcdBusy", { "show", "-dimm", "0x0001", "-pcd" }, kTwoModules,
                          "Show Platform Config Data failed: Error 270 - One or more PMem modules are busy.\n", 1),
                { BusyFault (0x0001, 0x06, 0x01) }),
    WithFaults (TextLine ("PcdLost", { "show", "-dimm", "0x0001", "-pcd", "Config" }, kTwoModules,
                          "Show Platform Config Data on PMem module 0x0001: Error 260 - Get Platform Config Data "
                          "failed\n\n", 1),
                { NoResponseFault (0x0001, 0x06, 0x01) }),
    WithFaults (TextLine ("PcdNoMedia", { "show", "-dimm", "0x0001", "-pcd" }, kTwoModules,
                          "--DimmID:0x0001--\n--Pcd:LSA--\n--Pcd:Config--\n\n", 0),
                { FirmwareFault (0x0001, 0x06, 0x01, 20) }),
    // Capacities that depend on a module's configuration data are unknown while
    // it is busy; the table is printed all the same.
    WithFaults (TextLine ("MemoryResourcesBusy", { "show", "-memoryresources" }, kTwoModules,
                          " MemoryType   | DDR        | PMemModule | Total     \n"
                          "====================================================\n"
                          " Volatile     | Unknown    | Unknown    | Unknown\n"
                          " AppDirect    | -          | Unknown    | Unknown\n"
                          " Cache        | 0.000 GiB  | -          | 0.000 GiB\n"
                          " Inaccessible | Unknown    | Unknown    | Unknown\n"
                          " Physical     | 32.000 GiB | Unknown    | Unknown\n", 0),
                { BusyFault (0x0001, 0x06, 0x01) }),
    // The topology comes from the platform's tables, not from the modules.
    WithFaults (TextLine ("TopologyIdentifyLost", { "show", "-topology" }, kTwoModules,
                          " DimmID | MemoryType                  | Capacity    | PhysicalID| DeviceLocator \n"
                          "================================================================================\n"
                          " 0x0001 | Logical Non-Volatile Device | 128.000 GiB | 0x0021    | CPU0_DIMM_A2\n"
                          " 0x0011 | Logical Non-Volatile Device | 128.000 GiB | 0x0023    | CPU0_DIMM_B2\n"
                          " N/A    | DDR4                        | 16.000 GiB  | 0x0020    | CPU0_DIMM_A1\n"
                          " N/A    | DDR4                        | 16.000 GiB  | 0x0022    | CPU0_DIMM_B1\n", 0),
                { NoResponseFault (0x0001, 0x01, 0x00) }),
    // show -region and show -goal read every module's configuration data.
    WithFaults (TextLine ("RegionBusy", { "show", "-region" }, kTwoModules,
                          "Show region failed: Error 270 - One or more PMem modules are busy.\n", 1),
                { BusyFault (0x0011, 0x06, 0x01) }),
    // A member whose label area cannot be read: the set is listed without its
    // cookie and in error, never as healthy.
    WithFaults (TextLine ("RegionMemberUnreadable", { "show", "-region" }, kTwoModules,
                          " SocketID | ISetID             | PersistentMemoryType | Capacity    | FreeCapacity | "
                          "HealthState \n"
                          "================================================================================"
                          "=================\n"
                          " 0x0000   | 0x0000000000000000 | AppDirect            | 256.000 GiB | 256.000 GiB  | Error\n",
                          0),
                { NoResponseFault (0x0001, 0x06, 0x01) }),
    WithFaults (TextLine ("GoalBusy", { "show", "-goal" }, kTwoModules,
                          "Get region configuration goal failed: Error 270 - One or more PMem modules are busy.\n", 1),
                { BusyFault (0x0001, 0x06, 0x01) }),
  };
}

// --- the transport options ----------------------------------------------------------

// -ddrt and -smbus choose the interface for the whole line, the start included.
std::vector<GoldenLine> TransportLines () {
  // The slot line is appended to the two-module description and takes DDRT from module 0x0001
  // alone; module 0x0011 keeps both interfaces. DdrtDownEverywhere uses the pmem.ddrt setting
  // instead to reach both modules.
  const std::string kDdrtDown  = kTwoModules + "slot 0.0.0.0.1 = pmem ddrt=down\n";
  // The mirror image of the platform above: module 0x0001 can be reached over DDRT only, so a line
  // forced to SMBus must lose it and a line forced to DDRT must not notice.
  const std::string kSmbusDown = kTwoModules + "slot 0.0.0.0.1 = pmem smbus=down\n";
  // A complete table for module 0x0001. It ends in a line feed, so DdrtDownEverywhere can add the
  // row of module 0x0011 directly.
  const std::string kFirmware0001 = kFirmwareHeader + " 0x0001 | 02.02.00.1553   | N/A\n";
  // A forced interface is not exchanged for the other one when it is down. On the platform without
  // DDRT, show -ddrt -firmware finds module 0x0001 not manageable and ends with 201, while the
  // same command with -smbus prints the normal table and ends with 0. The lines need no injected
  // faults, because the platform text already takes the interface away.
  return {
    TextLine ("DdrtForcedWhileDown", { "show", "-ddrt", "-sensor", "-dimm", "0x0001" }, kDdrtDown, kUnmanageableSensors, 1),
    TextLine ("DdrtForcedWhileDownFirmware", { "show", "-ddrt", "-dimm", "0x0001", "-firmware" }, kDdrtDown,
              kNotManageable, 201),
    TextLine ("SmbusWhileDdrtDown", { "show", "-smbus", "-dimm", "0x0001", "-firmware" }, kDdrtDown, kFirmware0001, 0),
    // Every module without DDRT: the whole line runs over SMBus.
    TextLine ("DdrtDownEverywhere", { "show", "-firmware" }, kTwoModules + "pmem.ddrt = down\n",
              kFirmware0001 + " 0x0011 | 02.02.00.1553   | N/A\n", 0),
    TextLine ("SmbusForcedWhileDown", { "show", "-smbus", "-sensor", "-dimm", "0x0001" }, kSmbusDown,
              kUnmanageableSensors, 1),
    TextLine ("DdrtWhileSmbusDown", { "show", "-ddrt", "-dimm", "0x0001", "-firmware" }, kSmbusDown, kFirmware0001, 0),
    TextLine ("SmbusErrorLogWhileSmbusDown", { "show", "-smbus", "-error", "Media", "-dimm", "0x0001" }, kSmbusDown,
              kNotManageable + "Show Error failed: Error 2 - Command not run\n", 201),
  };
}

// Requests that change a module: security, set features, configuration data,
// firmware, error injection and the large-input chunks.
bool ChangesAModule (const sim::TrafficEntry &Entry) {
  // The opcodes listed here count as changing whatever their sub-opcode is. The access policy
  // command prints several of them in its rows, but its queries travel as 0x06:0xCA and so fall
  // through to the default.
  switch (Entry.Opcode) {
    case 0x03:
    case 0x05:
    case 0x07:
    case 0x09:
    case 0x0A:
      return true;
    default:
      // Opcode 0xFD needs the sub-opcode as well, because reading the boot status register,
      // 0xFD:0x03, belongs to the start of a command line. For that request the second comparison
      // is 0x03 against 0x01, so the result is false; 0xFD:0x01 gives true.
      return Entry.Opcode == 0xFD && Entry.SubOpcode == 0x01;
  }
}

// The whole log is checked, whichever module a request went to. An empty log passes, so this check
// alone does not prove that a command line sent anything.
void ExpectNothingChanged (const e2e::Outcome &Out) {
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    // The sequence number is written before std::hex and so stays decimal, while the handle and
    // the codes after it are hexadecimal. The casts to int make the codes print as numbers, since
    // a byte-sized integer would go to the stream as a character. EXPECT keeps the loop going, so
    // every offending request is reported.
    EXPECT_FALSE (ChangesAModule (Entry)) << "request " << Entry.Sequence << " to 0x" << std::hex << Entry.DeviceHandle
                                          << ": 0x" << int (Entry.Opcode) << ":0x" << int (Entry.SubOpcode);
  }
}

// The fixture adds nothing of its own. It gives the suites instantiated at the end of the file a
// common name under which they share one test body.
class FaultReadLines : public e2e::GoldenLineTest {};

// A single body serves all the lists, so a new command line needs only an entry in one of them to
// be run and checked for changing requests.
TEST_P (FaultReadLines, EndsWithItsMessageAndChangesNothing) {
  // The parameter holds the golden line first and the runner second, as Combine builds it, while
  // the check takes the runner first; hence the crossed indices.
  const e2e::Outcome Out = e2e::CheckGoldenLine (std::get<1> (GetParam ()), std::get<0> (GetParam ()));
  // The traffic examined here is that of the run whose output was just checked, so both checks
  // speak of the same run and the command is not started twice.
  ExpectNothingChanged (Out);
}

// --- what reaches the module -----------------------------------------------------

// The requests one module received, oldest first, as "op:sub interface".
std::vector<std::string> RequestsTo (const e2e::Outcome &Out, uint16_t Handle) {
  // The log is oldest first and entries are only left out, not moved, so the result keeps the
  // order in which the module received its requests.
  std::vector<std::string> Requests;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    // The inventory talks to every module. Without this filter the requests to module 0x0011 would
    // mix with those to 0x0001 and the expected sequences would not match.
    if (Entry.DeviceHandle == Handle) {
      // For byte-sized codes the longest text is like "01:00 smbus", 11 characters and the
      // terminator, so 32 bytes leave room. Should the text ever grow, snprintf cuts it off
      // instead of writing past the end.
      char Text[32];
      // Codes are padded to two digits and printed in lower case, so 0xFD with 0x03 over SMBus
      // becomes "fd:03 smbus". The expected lists are compared as text and must be written the
      // same way.
      snprintf (Text, sizeof (Text), "%02x:%02x %s", Entry.Opcode, Entry.SubOpcode, Entry.OverSmbus ? "smbus" : "ddrt");
      Requests.push_back (Text);
    }
  }
  return Requests;
}

// One command line with the requests it must cause at module 0x0001. Output and exit code are not
// part of the case; a test uses the output only to explain a failed comparison.
struct TrafficCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Platform;
  // Empty where the platform text alone brings about the state, as with both interfaces down.
  std::vector<sim::Fault>   Faults;
  std::vector<std::string>  Requests;  // the first requests module 0x0001 receives
  // False suits a case that is about the start only: the command's own reads then follow the
  // listed requests and may change without breaking the case.
  bool                      Whole;     // and nothing after them
};

// GoogleTest finds this function through the namespace of its argument and uses it to print a
// parameter in messages. It has to stay in the same namespace as the type, or the parameter would
// be shown as raw bytes.
void PrintTo (const TrafficCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

std::vector<TrafficCase> TrafficCases () {
  // Only module 0x0001 loses both interfaces. Module 0x0011 still answers, and its requests are
  // kept out of the comparison by the handle filter.
  const std::string kBothDown = kTwoModules + "slot 0.0.0.0.1 = pmem ddrt=down smbus=down\n";
  // In the first case the fault hits once, so the DDRT probe fails and the same Identify succeeds
  // over SMBus. The rest of the start then follows on SMBus: boot status fd:03, Identify again,
  // partition information 06:02, partition sizes with two 06:01 requests, and security state
  // 02:00. One "ddrt" entry after the first would mean that the start went back to the interface
  // that had failed.
  return {
    // A DDRT probe that fails once: the SMBus probe, and the whole start over SMBus.
    { "ProbeBusyOnceStartsOverSmbus", Shown ("HealthState"), kTwoModules, { BusyFault (0x0001, 0x01, 0x00, 1) },
      { "01:00 ddrt", "01:00 smbus", "fd:03 smbus", "01:00 smbus", "06:02 smbus", "06:01 smbus", "06:01 smbus",
        "02:00 smbus" }, false },
    // With both interfaces down only the boot status register is asked for, and
    // each show reads it again: nothing else is sent.
    { "BothInterfacesDown", { "show", "-dimm" }, kBothDown, {},
      { "01:00 ddrt", "01:00 smbus", "fd:03 smbus" }, true },
    { "BothInterfacesDownBootStatus", Shown ("BootStatus"), kBothDown, {},
      { "01:00 ddrt", "01:00 smbus", "fd:03 smbus" }, true },
  };
}

// This fixture stands apart from the golden lines because its parameter carries a request list
// instead of an expected text. The case comes first in the tuple and the runner second.
class FaultTraffic : public ::testing::TestWithParam<std::tuple<TrafficCase, Runner> > {};

TEST_P (FaultTraffic, SendsOnlyWhatTheStateAllows) {
  const TrafficCase &Case = std::get<0> (GetParam ());
  e2e::CommandLine   Line;
  Line.Args     = Case.Args;
  Line.Platform = Case.Platform;
  Line.Faults   = Case.Faults;
  const e2e::Outcome             Out      = e2e::Run (std::get<1> (GetParam ()), Line);
  // Taken from the outcome's traffic, which the harness fills for either runner, so the in-process
  // call and the child process are held to the same list.
  const std::vector<std::string> Received = RequestsTo (Out, 0x0001);
  if (Case.Whole) {
    // Comparing the vectors compares their lengths as well, so a single request beyond the listed
    // ones fails the case.
    EXPECT_EQ (Received, Case.Requests) << Out.Output;
  } else {
    // This must come before the comparison below: adding 8 to begin() of a shorter vector would
    // step past its end. ASSERT leaves the test at once, so the checks after it are skipped when
    // requests are missing.
    ASSERT_GE (Received.size (), Case.Requests.size ()) << Out.Output;
    // A copy of the first entries is compared, as many as the case lists. With 8 listed and, say,
    // 20 received, the last 12 are ignored.
    EXPECT_EQ (std::vector<std::string> (Received.begin (), Received.begin () + Case.Requests.size ()), Case.Requests);
  }
  // Applies to both kinds of case and to all modules, so the requests that a prefix comparison
  // ignores are still searched for changing ones.
  ExpectNothingChanged (Out);
}

// Every case is combined with every runner. GoogleTest requires the generated names to be unique
// within an instantiation and to consist of letters, digits and underscores, so a case name must
// keep to that.
INSTANTIATE_TEST_SUITE_P (Modules, FaultTraffic, ::testing::Combine (::testing::ValuesIn (TrafficCases ()), e2e::BothRunners ()),
                          e2e::CaseRunnerName<FaultTraffic::ParamType>);

// A transport option holds for every request of the line, the start's
// included; only the interface probes ask Identify over each interface.
TEST (FaultTransportOption, EveryRequestTakesTheChosenInterface) {
  // Each case takes down the interface that the option does not choose. The command line can then
  // succeed only if the reads of module 0x0001 really follow the option.
  const struct {
    const char *Option;
    const char *Platform;
    // The value that each checked log entry must have, not a setting passed to the run.
    bool        OverSmbus;
  } Cases[] = {
    { "-smbus", "slot 0.0.0.0.1 = pmem ddrt=down\n", true },
    { "-ddrt", "slot 0.0.0.0.1 = pmem smbus=down\n", false },
  };
  for (const auto &C : Cases) {
    // Both cases fail at the same source lines; the trace adds the option to the message, so it is
    // clear which pass of the loop failed.
    SCOPED_TRACE (C.Option);
    e2e::CommandLine Line;
    // With -a the command reads everything it can show, which sends many kinds of request through
    // the chosen interface instead of the few that a short display list needs.
    Line.Args     = { "show", C.Option, "-a", "-dimm", "0x0001" };
    Line.Platform = kTwoModules + C.Platform;
    const e2e::Outcome Out = e2e::Run (Runner::InProcess, Line);
    EXPECT_EQ (Out.ExitCode, 0) << Out.Output;
    // With an empty log the loop below would pass without checking anything. ASSERT ends the whole
    // test here, so a failure in the first case also skips the second.
    ASSERT_FALSE (Out.Traffic.empty ());
    for (const sim::TrafficEntry &Entry : Out.Traffic) {
      // Both codes are compared, so only Identify is left out and device characteristics,
      // 0x01:0x01, is still checked. With -smbus a probe over DDRT is logged with OverSmbus false,
      // which would otherwise count as an error.
      if (Entry.Opcode == 0x01 && Entry.SubOpcode == 0x00) {
        continue;
      }
      // The log also holds the requests to module 0x0011, whose interfaces both work. A request on
      // the wrong interface would be delivered there, so only this comparison can notice it.
      EXPECT_EQ (Entry.OverSmbus, C.OverSmbus) << "request " << Entry.Sequence;
      // Being sent over the right interface does not mean having arrived; this also rejects a
      // request that was logged but did not reach its module.
      EXPECT_TRUE (Entry.Delivered) << "request " << Entry.Sequence;
    }
  }
}

// The prefix becomes part of the test names, so one group can be run alone with a filter such as
// "Inventory/FaultReadLines.*". The order of the two generators has to match the tuple indices in
// the test body.
INSTANTIATE_TEST_SUITE_P (Inventory, FaultReadLines,
                          ::testing::Combine (::testing::ValuesIn (InventoryLines ()), e2e::BothRunners ()),
                          e2e::GoldenLineName);
// A separate prefix lets a line name be used again in another list, since names need to be unique
// only within one instantiation.
INSTANTIATE_TEST_SUITE_P (ShowDimm, FaultReadLines,
                          ::testing::Combine (::testing::ValuesIn (ShowDimmLines ()), e2e::BothRunners ()),
                          e2e::GoldenLineName);
// The modules in these lines mostly pass the inventory, and the fault strikes in the command's own
// reads.
INSTANTIATE_TEST_SUITE_P (ShowCommands, FaultReadLines,
                          ::testing::Combine (::testing::ValuesIn (ShowCommandLines ()), e2e::BothRunners ()),
                          e2e::GoldenLineName);
// A new list function is not run until it has an instantiation like these; an entry added to an
// existing list needs none.
INSTANTIATE_TEST_SUITE_P (Transport, FaultReadLines,
                          ::testing::Combine (::testing::ValuesIn (TransportLines ()), e2e::BothRunners ()),
                          e2e::GoldenLineName);

}  // namespace
