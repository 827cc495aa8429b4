// Cost of the driver's work per module over the simulated platform: binding
// start (the inventory) and every module's information, as one command line
// pays it, at a few platform sizes.
#include <Library/BaseLib.h>
#include <common/NvmRecords.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>
#include <sim/Sim.h>

#include "BenchPlatform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Fixture {
  explicit Fixture(int Modules) : Platform(Modules) {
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
  }
  bench::PlatformDirectory Platform;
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

void BM_BindingStartAndGetDimms(benchmark::State &State) {
  const int Modules = static_cast<int>(State.range(0));
  Fixture F(Modules);
  std::vector<DIMM_INFO> Infos(Modules);
  sim::ClearTraffic();
  StartAndGetDimms(Infos);
  bench::WriteTraffic(std::to_string(Modules));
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
