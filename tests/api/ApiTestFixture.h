// The exports over a fresh simulated platform in a directory of each test's
// own, the library torn down after each test. The platform may be edited
// before the first export of a test; the modules' known values and UIDs are
// those of the default platform.
//
//   class MyTest : public apitest::ApiFixture {};
//   TEST_F (MyTest, Something) {
//     EditModule (0, [] (sim::PmemModule &M) { M.PartNumber = "X"; });  // optional
//     EXPECT_EQ (nvm_get_device_discovery (apitest::kFirstUid, &Record), NVM_RC_SUCCESS);
//   }

#ifndef TESTS_API_API_TEST_FIXTURE_H_
#define TESTS_API_API_TEST_FIXTURE_H_

#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <shim/BootServices.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include "common/PbrTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace apitest {

// The default platform's twelve modules: the first and the last.
constexpr uint32_t    kModuleCount   = 12;
constexpr const char *kFirstUid      = "1f3c-01-1921-0100005a";
constexpr uint16_t    kFirstId       = 0x0021;
constexpr uint16_t    kFirstHandle   = 0x0001;
constexpr const char *kLastUid       = "1f3c-01-1921-2111005a";
constexpr const char *kUnknownUid    = "1f3c-01-1921-ffffffff";
constexpr uint64_t    kModuleBytes   = 128ull << 30;

// A field of a packed record by value: the assertions bind their arguments
// to references, which a packed field must not be bound to.
template <typename T>
T Val (T Value) {
  return Value;
}

class ApiFixture : public ::testing::Test {
protected:
  void SetUp () override {
    mDirectory = std::make_unique<testsupport::SystemDirectories> ("dimcfg-api-test-");
    // The configuration file is looked for in the working directory first.
    mOldCwd = std::filesystem::current_path ();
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

  // Edits one persistent module of the platform (before the library starts).
  template <class F>
  static void EditModule (size_t Index, F Edit) {
    sim::Platform P = sim::CurrentPlatform ();
    Edit (P.Modules.at (Index));
    sim::ReplacePlatform (std::move (P));
  }

  // A firmware status for one command of one module (by device handle),
  // for the next Times requests of it (-1: all).
  static void FailCommand (uint16_t Handle, int Opcode, int SubOpcode, uint16_t FisStatus = 0x03, int32_t Times = -1) {
    sim::Fault F;
    F.DeviceHandle = Handle;
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = sim::FaultKind::FirmwareStatus;
    F.Status       = FisStatus;
    F.Remaining    = Times;
    sim::CurrentPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  // The requests of one command that the modules received since the last call.
  static size_t Sent (int Opcode, int SubOpcode) {
    size_t Count = 0;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      Count += E.Opcode == Opcode && E.SubOpcode == SubOpcode;
    }
    return Count;
  }

  // Library start reads the recording session's fixed directory, which the
  // session tests rewrite; taken before SetUp moves TMPDIR.
  pbrtest::DirectoryLock                          mSessionLock;
  std::unique_ptr<testsupport::SystemDirectories> mDirectory;
  std::filesystem::path                           mOldCwd;
};

}  // namespace apitest

#endif  // TESTS_API_API_TEST_FIXTURE_H_
