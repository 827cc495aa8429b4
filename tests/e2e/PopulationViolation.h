// A module in population violation, for CommandLine::Adjust: the platform
// firmware gave its current configuration status 12 (unsupported) at the
// last boot.

#ifndef TESTS_E2E_POPULATION_VIOLATION_H_
#define TESTS_E2E_POPULATION_VIOLATION_H_

#include <sim/PlatformFirmware.h>
#include <sim/Sim.h>

#include <algorithm>
#include <cstddef>
#include <functional>

namespace e2e {

// The module of index Module (in slot order) in population violation.
inline std::function<void (sim::Platform &)> InPopulationViolation (size_t Module) {
  return [Module] (sim::Platform &P) {
    sim::FirstBoot (P);
    sim::PmemModule &M = P.Modules.at (Module);
    M.ConfigStatus     = 12;
    // Without a valid header the next boot writes the current configuration anew, with that status.
    std::fill_n (M.Pcd1.begin (), std::min<size_t> (300, M.Pcd1.size ()), 0x5A);
    sim::BootPlatform (P);
  };
}

}  // namespace e2e

#endif  // TESTS_E2E_POPULATION_VIOLATION_H_
