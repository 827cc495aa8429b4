// The simulated platforms the benchmarks run on, each in a state directory of
// its own that the system's variables point at.
#ifndef SIM_BENCH_BENCH_PLATFORM_H_
#define SIM_BENCH_BENCH_PLATFORM_H_

#include <sim/Platform.h>
#include <sim/Sim.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace bench {

// A platform of persistent modules only, one per channel: 1, 12, 48 or 128 modules.
inline std::string PmemDescription(int Modules) {
  switch (Modules) {
    case 1:
      return "sockets = 1\ncontrollers = 1\nchannels = 1\npopulation = pmem\n";
    case 12:
      return "sockets = 2\ncontrollers = 2\nchannels = 3\npopulation = pmem\n";
    case 48:
      return "sockets = 2\ncontrollers = 4\nchannels = 6\npopulation = pmem\n";
    case 128:
      return "sockets = 4\ncontrollers = 4\nchannels = 8\npopulation = pmem\n";
    default:
      std::abort();
  }
}

// A fresh directory below /tmp holding the platform's state ("sim",
// DIMCFG_SIM_DIR), the volatile per-boot store ("tmp", TMPDIR) and the
// per-user configuration ("appdata", APPDATA); removed with its content.
class PlatformDirectory {
 public:
  explicit PlatformDirectory(int Modules) {
    char Template[] = "/tmp/dimcfg-bench-XXXXXX";
    const char *Dir = mkdtemp(Template);
    if (Dir == nullptr) {
      std::abort();
    }
    mRoot = Dir;
    std::filesystem::create_directories(Path("sim"));
    std::filesystem::create_directories(Path("tmp"));
    setenv("DIMCFG_SIM_DIR", Path("sim").c_str(), 1);
    setenv("TMPDIR", Path("tmp").c_str(), 1);
    setenv("APPDATA", Path("appdata").c_str(), 1);
    sim::UseStateDirectory(Path("sim"));
    sim::ReplacePlatform(sim::ParseDescription(PmemDescription(Modules), "bench"));
    if (static_cast<int>(sim::CurrentPlatform().Modules.size()) != Modules) {
      std::abort();
    }
  }
  ~PlatformDirectory() {
    sim::Forget();
    std::error_code Ignored;
    std::filesystem::remove_all(mRoot, Ignored);
  }
  PlatformDirectory(const PlatformDirectory &) = delete;
  PlatformDirectory &operator=(const PlatformDirectory &) = delete;

  std::string Path(const std::string &Relative) const { return mRoot + "/" + Relative; }

 private:
  std::string mRoot;
};

// With DIMCFG_BENCH_TRAFFIC=<file>, the requests of the traffic record
// (device, opcodes, input bytes, answer status) go to <file>-<Name>, so that
// two builds can be shown to send the same traffic.
inline void WriteTraffic(const std::string &Name) {
  const char *Path = std::getenv("DIMCFG_BENCH_TRAFFIC");
  if (Path == nullptr) {
    return;
  }
  FILE *Out = std::fopen((std::string(Path) + "-" + Name).c_str(), "w");
  if (Out == nullptr) {
    std::abort();
  }
  for (const sim::TrafficEntry &E : sim::Traffic()) {
    std::fprintf(Out, "%04x %02x:%02x smbus=%d in=%u", E.DeviceHandle, E.Opcode, E.SubOpcode, E.OverSmbus ? 1 : 0,
                 E.InputSize);
    for (uint8_t Byte : E.Input) {
      std::fprintf(Out, " %02x", Byte);
    }
    std::fprintf(Out, " -> %d %04x %04x out=%u\n", E.Delivered ? 1 : 0, E.GeneralStatus, E.ExtendedStatus,
                 E.OutputSize);
  }
  std::fclose(Out);
}

}  // namespace bench

#endif  // SIM_BENCH_BENCH_PLATFORM_H_
