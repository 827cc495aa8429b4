// The simulated platform's model: its topology, the persistent-memory
// modules with all the state their firmware answers from, the DDR modules
// beside them, the faults chosen for tests and the table overrides.
//
// Everything here is plain data so that it can be saved and read back
// (StateFile.cpp) and compared in tests; behaviour lives in the firmware,
// table and endpoint files.
#ifndef SIM_PLATFORM_H_
#define SIM_PLATFORM_H_

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

// Every failure of the simulator's control side; never leaves the seam.
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;
constexpr uint64_t GiB = 1024 * MiB;

// Where a module sits. `Controller` counts within its die.
struct Location {
  uint16_t Socket = 0;
  uint16_t Die = 0;
  uint16_t Controller = 0;
  uint16_t Channel = 0;
  uint16_t Slot = 0;

  bool operator==(const Location &) const = default;
};

enum class MemoryMode : uint8_t { AppDirect = 0, MemoryMode = 1 };

// How the first boot of a new platform configures modules that no
// configuration input has reached yet.
enum class Provisioning : uint8_t {
  Interleaved = 0,   // all persistent, one App Direct interleave set per die
  Persistent = 1,    // all persistent, each module an App Direct set of its own
  MemoryMode = 2,    // all volatile
};

struct Topology {
  uint16_t Sockets = 2;
  uint16_t DiesPerSocket = 1;
  uint16_t ControllersPerDie = 2;
  uint16_t ChannelsPerController = 3;
  uint16_t SlotsPerChannel = 2;
  uint8_t PcatRevision = 0x12;
  uint8_t PmttRevision = 2;        // 1 or 2; 0 means the platform has no PMTT
  uint8_t SmbiosMajor = 3;
  uint8_t SmbiosMinor = 2;
  MemoryMode Mode = MemoryMode::AppDirect;   // the current one; each boot sets it from the partitions
  Provisioning FirstBoot = Provisioning::Interleaved;
  bool PcatExtraTables = false;    // the validation-interface and attributes sub-tables
  uint32_t LargePayloadMax = 1 * 1024 * 1024;
  uint32_t LargeChunkSize = 4096;
  std::string DriverVersion = "1.2.0.1000";
  uint64_t SocketMappedLimit = 3ull * 1024 * 1024 * 1024 * 1024;
};

// One firmware error-log entry as the module returns it (16 bytes thermal,
// 32 bytes media; unused bytes zero).
struct ErrorLogEntry {
  std::array<uint8_t, 32> Bytes{};
};

// One of the four error logs (media/thermal, low/high). Sequence numbers run
// from 1 to MaxEntries and wrap; the oldest entry drops when the log is full.
struct ErrorLog {
  uint16_t MaxEntries = 64;
  uint16_t NextSequence = 1;
  std::vector<ErrorLogEntry> Entries;  // oldest first
};

// The long operation the module reports through 08:04, if any.
struct LongOperation {
  bool Present = false;
  uint8_t Opcode = 0;
  uint8_t SubOpcode = 0;
  uint8_t Status = 0;        // final status code once done
  uint32_t BusyReads = 0;    // reads still answered as "in progress" (status 5)
  uint32_t EstimatedSeconds = 0;
};

struct CapEntry {
  uint8_t Opcode = 0;
  uint8_t SubOpcode = 0;
  uint8_t Restriction = 0;
};

struct PmemModule {
  Location Where;
  uint16_t PhysicalId = 0;        // SMBIOS handle of its memory device, NFIT physical id
  uint16_t NodeController = 0;
  bool PmttIdentity = false;      // device handle bit 31: identity comes from the PMTT

  // Control region (NFIT) identity, as stored there.
  uint16_t VendorId = 0;
  uint16_t DeviceId = 0;
  uint16_t RevisionId = 0x0018;
  uint16_t SubsystemVendorId = 0;
  uint16_t SubsystemDeviceId = 0;
  uint16_t SubsystemRevisionId = 0x0018;
  uint8_t ManufacturingInfoValid = 1;
  uint8_t ManufacturingLocation = 0x01;
  uint16_t ManufacturingDate = 0x2119;
  uint32_t SerialNumber = 0;
  std::vector<uint16_t> InterfaceCodes;

  // Identify.
  uint64_t RawCapacity = 128 * GiB;
  uint16_t Manufacturer = 0;
  std::string PartNumber = "SIMPM-128G-A0";
  uint32_t Sku = 0x0002000D;       // memory mode, App Direct, package sparing, encryption
  uint8_t FwProduct = 2;
  uint8_t FwRevision = 2;
  uint8_t FwSecurity = 0;
  uint16_t FwBuild = 1553;
  uint8_t FisMajor = 2;
  uint8_t FisMinor = 3;
  uint8_t ApiMajor = 2;
  uint8_t ApiMinor = 3;
  uint16_t ControllerRevisionId = 0x0010;

  // Current configuration: partition sizes in bytes (the persistent
  // partition starts where the volatile one ends), and the status the
  // platform firmware gave it at the last boot.
  uint64_t VolatileBytes = 0;
  uint64_t PersistentBytes = 0;
  uint8_t ConfigStatus = 1;

  // Boot status register and interfaces.
  uint64_t Bsr = 0x00000004181500F0ull;
  bool DdrtDown = false;
  bool SmbusDown = false;
  uint8_t DdrtTrainingStatus = 1;

  // Security.
  uint32_t SecurityState = 0;
  std::array<uint32_t, 5> OptIns{};  // index = opt-in code 1..4
  uint8_t FipsMode = 0;

  // SMART and health base values; injections add to what is reported.
  uint8_t HealthStatus = 0;
  uint16_t HealthReason = 0;
  uint8_t PercentageRemaining = 100;
  int16_t MediaTemperature = 30;
  int16_t ControllerTemperature = 35;
  int16_t MaxMediaTemperature = 41;
  int16_t MaxControllerTemperature = 46;
  uint32_t LatchedDirtyShutdowns = 0;
  uint32_t UnlatchedDirtyShutdowns = 0;
  uint8_t LatchedLastShutdownStatus = 0;
  uint32_t LatchedShutdownDetails = 0x00000002;
  uint32_t UnlatchedShutdownDetails = 0x00000002;
  uint64_t LastShutdownTime = 1700000000;
  uint64_t PowerCycles = 25;
  uint32_t PowerOnSeconds = 1000000;
  uint32_t UpSeconds = 86400;
  uint8_t AitDramStatus = 1;
  uint8_t ThrottleLossPercent = 0;
  // Controller shutdown, media shutdown, media throttling start and stop,
  // controller throttling start and stop, in degrees Celsius.
  std::array<int16_t, 6> TemperatureLimits{{102, 85, 82, 80, 98, 96}};

  // Thresholds and policies. The alarm record is kept whole: the host
  // writes back what it read.
  std::array<uint8_t, 128> AlarmThresholds{};
  std::array<uint8_t, 128> OptionalConfigPolicy{};
  uint16_t PeakPowerBudget = 20000;
  uint16_t AveragePowerLimit = 15000;
  uint8_t MbbFeature = 1;
  uint16_t MbbMaxPowerLimit = 18000;
  uint32_t MbbAveragingTimeConstant = 15000;
  uint8_t PackageSparingEnabled = 1;
  uint8_t SparesAvailable = 1;
  uint8_t ViralEnabled = 0;
  uint8_t ViralState = 0;
  uint8_t LatchState = 1;
  uint8_t PreviousLatchState = 1;
  uint8_t ExtendedAdrEnabled = 0;
  uint8_t PreviousExtendedAdrEnabled = 0;
  uint8_t PmonSetting = 0;
  std::vector<CapEntry> AccessPolicy;

  // Address range scrub.
  uint8_t ArsRunning = 0;
  uint64_t ArsStart = 0;
  uint64_t ArsEnd = 0;
  uint64_t ArsCurrent = 0;

  // Platform configuration partitions, kept byte for byte.
  std::vector<uint8_t> Pcd1;
  std::vector<uint8_t> Pcd2;

  // Logs.
  std::array<ErrorLog, 4> ErrorLogs;  // index: (thermal ? 2 : 0) | (high ? 1 : 0)
  uint8_t DebugLogMiB = 1;

  // Performance counters (memory-info pages 0 and 1; page 1 adds these to
  // the totals of earlier power cycles).
  std::array<uint64_t, 4> Counters{};
  std::array<uint64_t, 4> CounterTotalsBefore{};
  std::array<uint16_t, 3> AveragePowers{{9000, 7000, 2000}};

  // Firmware image state.
  uint16_t MaxImage4K = 256;
  bool Staged = false;
  uint8_t StagedProduct = 0;
  uint8_t StagedRevision = 0;
  uint8_t StagedSecurity = 0;
  uint16_t StagedBuild = 0;
  uint8_t StagedFisMajor = 0;      // the image's interface version; 0 when it names none
  uint8_t StagedFisMinor = 0;
  uint8_t LastUpdateStatus = 0;
  uint8_t Activatable = 0;
  uint8_t QuiesceRequired = 1;
  uint16_t ActivationTime = 0;
  bool UpdateOncePerBoot = true;
  LongOperation LongOp;

  // Error injection.
  bool InjectionEnabled = true;
  bool TemperatureInjectionEnabled = true;
  bool SoftwareTriggersEnabled = true;
  bool InjectedTemperatureOn = false;
  uint16_t InjectedTemperature = 0;
  std::vector<uint64_t> Poisons;
  bool InjectedFatal = false;
  bool InjectedSparing = false;
  bool InjectedPercentageOn = false;
  uint8_t InjectedPercentage = 0;
  uint32_t PoisonInjections = 0;
  uint32_t PoisonClears = 0;
  uint32_t TemperatureInjections = 0;
  uint32_t SoftwareTriggerCount = 0;
  uint64_t SoftwareTriggerBits = 0;
};

struct DdrModule {
  Location Where;
  uint16_t PhysicalId = 0;
  uint64_t Capacity = 16 * GiB;
  uint8_t SmbiosType = 0x1A;        // DDR4
  uint16_t Speed = 2666;
  std::string Manufacturer = "SimDram";
  std::string PartNumber = "SIMDDR4-16G";
};

enum class FaultKind : uint8_t {
  FirmwareStatus = 0,  // general status 1, extended status = the firmware status
  Busy = 1,            // firmware status 5
  NoResponse = 2,      // the request does not come back (the control call fails)
  GeneralStatus = 3,   // a general status with extended status 0
};

constexpr uint32_t kAnyModule = 0xFFFFFFFFu;
constexpr int kAnyCode = -1;

struct Fault {
  uint32_t DeviceHandle = kAnyModule;  // low 16 bits of the device handle, or any
  int Opcode = kAnyCode;
  int SubOpcode = kAnyCode;
  FaultKind Kind = FaultKind::FirmwareStatus;
  uint16_t Status = 0;
  int32_t Remaining = -1;              // requests left; -1 for as long as it is set
};

enum class TableKind : uint8_t { Nfit = 0, Pcat = 1, Pmtt = 2, Smbios = 3 };
constexpr int kTableKinds = 4;

enum class TableSource : uint8_t { Generated = 0, FromBytes = 1, Absent = 2 };

struct TableOverride {
  TableSource Source = TableSource::Generated;
  std::vector<uint8_t> Bytes;   // what the firmware-table query returns
};

// One member of an App Direct interleave set: the module by its physical id
// and where its part starts in its persistent partition.
struct SetMember {
  uint16_t PhysicalId = 0;
  uint64_t PartitionOffset = 0;

  bool operator==(const SetMember &) const = default;
};

// One App Direct interleave set as the platform firmware mapped it at the
// last boot. The system physical addresses follow from the list's order.
struct PersistentSet {
  uint16_t Index = 0;              // its InterleaveSetIndex in the configuration data
  uint8_t ChannelCode = 0x40;      // channel interleave format or size code
  uint8_t ImcCode = 0x40;          // memory-controller interleave format or size code
  uint64_t PerModule = 0;          // bytes each member contributes
  std::vector<SetMember> Members;  // in interleave order

  bool operator==(const PersistentSet &) const = default;
};

struct Platform {
  Topology Topo;
  std::vector<PmemModule> Modules;   // in slot order
  std::vector<DdrModule> Ddr;        // in slot order
  std::vector<Fault> Faults;
  std::array<TableOverride, kTableKinds> Tables;
  bool TrafficLog = false;           // append every request to the state directory's traffic log
  // False until the first boot laid out the address space and wrote the
  // modules' current configurations; until then the tables show what the
  // first boot will make.
  bool Booted = false;
  std::vector<PersistentSet> Sets;   // the App Direct sets of the last boot
  uint64_t Revision = 0;             // counts saved changes
};

// The module's 32-bit NFIT device handle: slot in bits 0-3, channel 4-7,
// controller within its die 8-11, logical socket 12-15, node controller
// 16-27, bit 31 when the identity is to be taken from the PMTT.
uint32_t DeviceHandle(const Topology &T, const PmemModule &Module);

// Its low 16 bits: the device the host opens.
inline uint16_t ShortHandle(const Topology &T, const PmemModule &Module) {
  return static_cast<uint16_t>(DeviceHandle(T, Module));
}

// Logical socket: the die's number across all sockets.
uint16_t LogicalSocket(const Topology &T, const Location &Where);

// The default platform: two sockets, two controllers of three channels each,
// a DDR module in slot 0 and a 128 GiB persistent module in slot 1 of every
// channel, App Direct.
Platform DefaultPlatform();

// Fresh module state for a slot; the identity that depends on position
// (serial number, physical id) is filled by FinishPlatform.
PmemModule DefaultModule();
DdrModule DefaultDdr();

// Assigns physical ids, applies the first-boot provisioning to the partition
// sizes of modules that have none yet, and checks the model; throws Error.
// The platform has not booted yet (see PlatformFirmware.h).
void FinishPlatform(Platform &P);

// Checks the invariants the firmware and tables rely on; throws Error.
void ValidatePlatform(const Platform &P);

// The command access policy a module reports by default.
std::vector<CapEntry> DefaultAccessPolicy();

// The platform description file (see Description.cpp for its format).
Platform ParseDescription(const std::string &Text, const std::string &Name);

// A readable summary of the platform, for the control program.
std::string DescribePlatform(const Platform &P);

}  // namespace sim

#endif  // SIM_PLATFORM_H_
