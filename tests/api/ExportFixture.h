// Test support of the exported functions: a fresh simulated platform in a
// directory of the test's own (the configuration file is looked for in the
// working directory, which points there too), the library torn down after
// the test, and the UIDs the exports take.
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

#include "common/PbrTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace apitest {

using Uid = std::array<char, 22>;

class ExportFixture : public ::testing::Test {
protected:
  void SetUp () override {
    mDirectory = std::make_unique<testsupport::SystemDirectories> ("dimcfg-api-test-");
    mOldCwd    = std::filesystem::current_path ();
    std::filesystem::current_path (mDirectory->Root ());
    sim::UseStateDirectory (mDirectory->Path ("sim"));
    ShimSetInstantClock (TRUE);
  }

  void TearDown () override {
    nvm_uninit ();
    ShimSetInstantClock (FALSE);
    sim::Forget ();
    std::filesystem::current_path (mOldCwd);
    mDirectory.reset ();
  }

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
    sim::Fault F;
    F.DeviceHandle = sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index));
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = sim::FaultKind::FirmwareStatus;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  const std::filesystem::path &Root () const { return mDirectory->Root (); }

  // Library start reads the recording session's fixed directory, which the
  // session tests rewrite; taken before SetUp moves TMPDIR.
  pbrtest::DirectoryLock                          mSessionLock;
  std::unique_ptr<testsupport::SystemDirectories> mDirectory;
  std::filesystem::path                           mOldCwd;
};

}  // namespace apitest

#endif  // TESTS_API_EXPORT_FIXTURE_H_
