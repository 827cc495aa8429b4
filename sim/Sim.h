// Control of the simulated platform, for its control program and for tests:
// which state directory it lives in, the platform model itself, saving, the
// traffic record, the tables as published. The system never calls these; it
// reaches the platform only through SimPlatform.h.
//
// The state is read once per process, on first use, from the state directory
// (DIMCFG_SIM_DIR, else "dimcfg-sim" under XDG_STATE_HOME or
// HOME/.local/state). A directory without state gets the default platform.
// Changes are written back atomically under the directory's lock: at most a
// few times a second while requests change it, at exit, and on Flush.
#ifndef SIM_SIM_H_
#define SIM_SIM_H_

#include <sim/Platform.h>
#include <sim/PlatformFirmware.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One request as the endpoint saw it.
struct TrafficEntry {
  uint64_t Sequence = 0;
  uint16_t DeviceHandle = 0;
  uint8_t Opcode = 0;              // the command itself; the inner one of an SMBus wrap
  uint8_t SubOpcode = 0;
  bool OverSmbus = false;
  uint32_t InputSize = 0;          // of the command's own input
  std::vector<uint8_t> Input;      // its first bytes (at most 140)
  bool Delivered = false;          // false: the control call failed (no device, framing, no response)
  uint16_t GeneralStatus = 0;
  uint16_t ExtendedStatus = 0;
  uint32_t OutputSize = 0;
  std::string Note;                // why the control call failed
};

// The directory in use (resolved on first call).
std::string StateDirectory();

// Uses another state directory from now on; what was loaded is dropped
// without being written. Tests give every case its own directory.
void UseStateDirectory(const std::string &Directory);

// The platform, loaded on first use. Throws Error when the state cannot be
// read. Call PlatformChanged after changing it.
Platform &CurrentPlatform();
void PlatformChanged();

// Replaces the platform (after FinishPlatform/validation; a platform that
// has not booted yet boots for the first time) and drops the modules'
// per-process sessions.
void ReplacePlatform(Platform P);

// A reboot of the platform: its firmware's boot (see PlatformFirmware.h),
// the modules' per-process sessions dropped, the tables made anew. Throws
// Error when the state cannot be read; the platform is unchanged then.
BootReport Reboot();

// Writes the state when it changed; throws Error on failure.
void Flush();

// Drops the loaded state and the traffic record without writing, so that the
// next use reads the directory again.
void Forget();

// Whether a state that cannot be read or written is reported on stderr
// (on by default: the system has no other way to show it).
void ReportStateErrors(bool On);

// The traffic record of this process, oldest first.
std::vector<TrafficEntry> Traffic();
void ClearTraffic();

// The traffic log file of the state directory (written while the platform's
// TrafficLog is on; one line per request, from every process).
std::string TrafficLogPath();

// The table as the firmware-table query publishes it (empty when absent).
std::vector<uint8_t> PublishedTable(TableKind Kind);

// The state file format.
std::vector<uint8_t> EncodeState(const Platform &P);
Platform DecodeState(const std::vector<uint8_t> &Bytes);  // throws Error

}  // namespace sim

#endif  // SIM_SIM_H_
