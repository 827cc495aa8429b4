// The API fixture (ApiTestFixture.h) with what the goal, region,
// diagnostic and support families want besides: another platform, the
// modules' UIDs and records in the driver's order, faults by slot order.
//
//   class MyTest : public apitest::ExportFixture {};
//   TEST_F (MyTest, Something) {
//     UsePlatform (...);                 // optional: before the first export
//     EXPECT_EQ (nvm_get_..., 0);
//   }

#ifndef TESTS_API_EXPORT_FIXTURE_H_
#define TESTS_API_EXPORT_FIXTURE_H_

#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <driver/NvmDimmConfig.h>
#include <shim/BootServices.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include "ApiTestFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace apitest {

using Uid = std::array<char, 22>;

// The fixture of every export test, with the helpers of these families.
class ExportFixture : public ApiFixture {
protected:
  // A platform other than the default; before the first export.
  static void UsePlatform (sim::Platform P) {
    sim::FinishPlatform (P);
    sim::ReplacePlatform (std::move (P));
  }

  static sim::Platform &SimPlatform () { return sim::CurrentPlatform (); }

  // The UIDs of the functional modules in the driver's order (starts the library).
  static std::vector<Uid> Uids () {
    std::vector<Uid> Out;
    EXPECT_EQ (nvm_init (), 0);
    UINT32 Count = 0;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (&gNvmDimmConfigProtocol, &Count), EFI_SUCCESS);
    std::vector<DIMM_INFO> Dimms (Count);
    if (Count > 0) {
      EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, Count, 0, Dimms.data ()), EFI_SUCCESS);
    }
    for (const DIMM_INFO &Dimm : Dimms) {
      Uid Text{};
      for (size_t Index = 0; Index + 1 < Text.size () && Dimm.DimmUid[Index] != 0; ++Index) {
        Text[Index] = static_cast<char> (Dimm.DimmUid[Index]);
      }
      Out.push_back (Text);
    }
    return Out;
  }

  // The module records the driver keeps, in its order (starts the library).
  static std::vector<DIMM_INFO> Dimms () {
    EXPECT_EQ (nvm_init (), 0);
    UINT32 Count = 0;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDimmCount (&gNvmDimmConfigProtocol, &Count), EFI_SUCCESS);
    std::vector<DIMM_INFO> Out (Count);
    if (Count > 0) {
      EXPECT_EQ (gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, Count, 0, Out.data ()), EFI_SUCCESS);
    }
    return Out;
  }

  // Faults on one module, by its index in the simulated platform's slot order.
  static void FaultModule (size_t Index, int Opcode, int SubOpcode, uint16_t Status = 0x01) {
    FailCommand (sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index)), Opcode, SubOpcode, Status);
  }

  const std::filesystem::path &Root () const { return mDirectory->Root (); }
};

}  // namespace apitest

#endif  // TESTS_API_EXPORT_FIXTURE_H_
