// The simulator's process-wide state: the loaded platform, the modules'
// per-process sessions, the published tables, the traffic record. Internal
// to sim/.
#ifndef SIM_KEEPER_H_
#define SIM_KEEPER_H_

#include <sim/ModuleFirmware.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include <array>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim::detail {

struct Keeper {
  std::recursive_mutex Mutex;

  std::string DirectoryOverride;       // UseStateDirectory
  std::string Directory;               // resolved on first need

  bool Loaded = false;
  std::unique_ptr<Platform> Current;   // null when the state could not be read
  std::string LoadError;
  bool ErrorReported = false;
  bool ReportErrors = true;

  bool Dirty = false;
  std::chrono::steady_clock::time_point LastWrite;

  std::unordered_map<uint16_t, size_t> ByHandle;        // short device handle -> module index
  std::unordered_map<uint16_t, ModuleSession> Sessions;  // by short device handle

  std::array<std::vector<uint8_t>, kTableKinds> Tables;
  std::array<bool, kTableKinds> TableValid{};

  std::deque<TrafficEntry> Traffic;
  uint64_t NextSequence = 1;

  std::string DriverVersionText;

  ~Keeper();
};

Keeper &State();

// The directory, resolved once.
const std::string &Directory(Keeper &K);

// The platform, loaded on first use; null when the state cannot be read
// (the reason is in LoadError and reported once on stderr).
Platform *LoadedPlatform(Keeper &K);

// After a change to the platform: marks the state for writing and writes it
// when the last write is old enough. Tables: the change touches what the
// firmware tables show.
void NoteChange(Keeper &K, bool Tables);

// Writes the state now; throws Error.
void WriteState(Keeper &K);

// Adds one entry to the traffic record (and the log file when it is on).
void Record(Keeper &K, TrafficEntry Entry);

// The published table, from the cache.
const std::vector<uint8_t> &CachedTable(Keeper &K, TableKind Kind);

// One control request to a module device.
bool HandleDeviceRequest(Keeper &K, uint16_t Handle, uint32_t ControlCode, const uint8_t *Request,
                         uint32_t RequestSize, uint8_t *Reply, uint32_t ReplySize, uint32_t *BytesReturned);

}  // namespace sim::detail

#endif  // SIM_KEEPER_H_
