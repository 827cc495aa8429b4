// Cost of the driver's work per module over the simulated platform: binding
// start (the inventory) and every module's information, as one command line
// pays it, at a few platform sizes.
#include <Library/BaseLib.h>
#include <common/NvmRecords.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A platform of persistent modules only, one per channel.
std::string Description(int Modules) {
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

struct Fixture {
  explicit Fixture(int Modules) {
    char Template[] = "/tmp/dimcfg-driver-bench-XXXXXX";
    const char *Dir = mkdtemp(Template);
    if (Dir == nullptr) {
      std::abort();
    }
    Directory = Dir;
    std::filesystem::create_directories(Directory + "/sim");
    std::filesystem::create_directories(Directory + "/tmp");
    setenv("DIMCFG_SIM_DIR", (Directory + "/sim").c_str(), 1);
    setenv("TMPDIR", (Directory + "/tmp").c_str(), 1);
    setenv("APPDATA", (Directory + "/appdata").c_str(), 1);
    sim::UseStateDirectory(Directory + "/sim");
    sim::ReplacePlatform(sim::ParseDescription(Description(Modules), "bench"));
    if (static_cast<int>(sim::CurrentPlatform().Modules.size()) != Modules) {
      std::abort();
    }
    InstallShimBootServices();
    ShimSetInstantClock(TRUE);
    gTransportAttribs = {FisTransportAuto, FisPayloadSmall};
    if (NvmDimmDriverDriverEntryPoint(NULL, NULL) != EFI_SUCCESS) {
      std::abort();
    }
  }
  ~Fixture() {
    NvmDimmDriverUnload(NULL);
    ShimSetInstantClock(FALSE);
    ResetFisTransportAttributes();
    sim::Forget();
    std::error_code Ignored;
    std::filesystem::remove_all(Directory, Ignored);
  }
  std::string Directory;
};

EFI_STATUS Start() {
  return NvmDimmDriverDriverBindingStart(&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, NULL);
}

EFI_STATUS Stop() {
  return NvmDimmDriverDriverBindingStop(&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
}

// Stops the binding outside the measured time, so that every iteration
// starts as a command line does.
void StopUntimed(benchmark::State &State) {
  State.PauseTiming();
  Stop();
  sim::ClearTraffic();
  State.ResumeTiming();
}

void CountPerModule(benchmark::State &State, int Modules) {
  State.counters["per_module_us"] =
      benchmark::Counter(static_cast<double>(Modules) * static_cast<double>(State.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Binding start alone, then binding start with every module's information
// in every category.
void BM_BindingStart(benchmark::State &State) {
  const int Modules = static_cast<int>(State.range(0));
  Fixture F(Modules);
  for (auto _ : State) {
    if (Start() != EFI_SUCCESS) {
      std::abort();
    }
    StopUntimed(State);
  }
  CountPerModule(State, Modules);
}
BENCHMARK(BM_BindingStart)->Arg(1)->Arg(12)->Arg(48)->Arg(128)->Unit(benchmark::kMillisecond);

void StartAndGetDimms(std::vector<DIMM_INFO> &Infos) {
  if (Start() != EFI_SUCCESS) {
    std::abort();
  }
  if (gNvmDimmConfigProtocol.GetDimms(&gNvmDimmConfigProtocol, static_cast<UINT32>(Infos.size()),
                                      DIMM_INFO_CATEGORY_ALL, Infos.data()) != EFI_SUCCESS) {
    std::abort();
  }
}

// With DIMCFG_BENCH_TRAFFIC=<file>, the requests of one run (device,
// opcodes, input bytes, answer status) go to <file>-<modules>, so that two
// builds can be shown to send the same traffic.
void WriteTraffic(int Modules) {
  const char *Path = std::getenv("DIMCFG_BENCH_TRAFFIC");
  if (Path == nullptr) {
    return;
  }
  FILE *Out = std::fopen((std::string(Path) + "-" + std::to_string(Modules)).c_str(), "w");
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

void BM_BindingStartAndGetDimms(benchmark::State &State) {
  const int Modules = static_cast<int>(State.range(0));
  Fixture F(Modules);
  std::vector<DIMM_INFO> Infos(Modules);
  sim::ClearTraffic();
  StartAndGetDimms(Infos);
  WriteTraffic(Modules);
  Stop();
  sim::ClearTraffic();
  for (auto _ : State) {
    StartAndGetDimms(Infos);
    benchmark::DoNotOptimize(Infos.data());
    StopUntimed(State);
  }
  CountPerModule(State, Modules);
}
BENCHMARK(BM_BindingStartAndGetDimms)->Arg(1)->Arg(12)->Arg(48)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
