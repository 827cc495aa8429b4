// Library start and stop, the lock, the configuration-file exports and the
// running of command lines for the exported functions, over a fresh
// simulated platform in a directory of each test's own.

#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <cli/Command.h>
#include <cli/NvmDimmCli.h>
#include <common/Pbr.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>
#include <sim/Sim.h>

#include "api/ApiTestFixture.h"
#include "common/PbrTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

class NvmApiTest : public apitest::ApiFixture {
protected:
  static int RunCli (std::vector<std::string> Arguments) {
    std::vector<char *> Argv;
    for (std::string &Argument : Arguments) {
      Argv.push_back (Argument.data ());
    }
    Argv.push_back (nullptr);
    return nvm_run_cli (static_cast<int> (Arguments.size ()), Argv.data ());
  }

  static bool BindingStarted () { return gNvmDimmData != nullptr && gNvmDimmData->ControllerHandle != NULL; }
};

bool IsAdministrator () {
#ifdef _WIN32
  return true;
#else
  return geteuid () == 0;
#endif
}

TEST_F (NvmApiTest, InitStartsTheBindingOnceAndUninitUndoesAllOfItEvenTwice) {
  if (!IsAdministrator ()) {
    GTEST_SKIP () << "the binding starts for administrators only";
  }

  ASSERT_EQ (nvm_init (), 0);
  EXPECT_EQ (gNvmApiInitialized, 1u);
  EXPECT_TRUE (BindingStarted ());
  EXPECT_NE (gNvmApiMutex, nullptr);

  // A later call redoes nothing: the binding is not started a second time.
  ASSERT_EQ (nvm_init (), 0);
  EXPECT_TRUE (BindingStarted ());

  EXPECT_EQ (nvm_uninit (), 0);
  EXPECT_EQ (gNvmApiInitialized, 0u);
  EXPECT_EQ (gNvmDimmData, nullptr);
  EXPECT_EQ (gNvmApiMutex, nullptr);
  EXPECT_EQ (nvm_uninit (), 0);

  // And the library starts again after a tear-down.
  ASSERT_EQ (nvm_init (), 0);
  EXPECT_TRUE (BindingStarted ());
}

TEST_F (NvmApiTest, TheLockDoesNothingBeforeInitialisationAndIsTakenAfter) {
  nvm_sync_lock_api ();
  nvm_sync_unlock_api ();
  EXPECT_EQ (gNvmApiMutex, nullptr);

  ASSERT_NE (nvm_internal_init (FALSE), 267);
  nvm_sync_lock_api ();
  // The lock may be taken again by the thread that holds it.
  nvm_sync_lock_api ();
  nvm_sync_unlock_api ();
  nvm_sync_unlock_api ();
}

TEST_F (NvmApiTest, ConcurrentFirstCallsInitialiseOnce) {
  if (!IsAdministrator ()) {
    GTEST_SKIP () << "the binding starts for administrators only";
  }

  int First  = -1;
  int Second = -1;
  std::thread A ([&First] { First = nvm_init (); });
  std::thread B ([&Second] { Second = nvm_init (); });
  A.join ();
  B.join ();
  EXPECT_EQ (First, 0);
  EXPECT_EQ (Second, 0);
  EXPECT_TRUE (BindingStarted ());
}

TEST_F (NvmApiTest, AConfigurationFileIsLoadedOnceAndFlushedToItsFile) {
  EXPECT_EQ (nvm_conf_file_init (nullptr), 0);
  EXPECT_EQ (nvm_conf_file_init ("other.ini"), 0);
  EXPECT_EQ (nvm_conf_file_flush (), 0);
  // The name was fixed by the first call: the per-user file is dimcfg.ini.
  EXPECT_TRUE (std::filesystem::exists (mDirectory->Root () / "appdata" / "Tavix" / "dimcfg" / "dimcfg.ini"));
}

TEST_F (NvmApiTest, ACommandLineAfterInitRunsAndTearsTheLibraryDown) {
  if (!IsAdministrator ()) {
    GTEST_SKIP () << "the binding starts for administrators only";
  }

  ASSERT_EQ (nvm_init (), 0);
  ASSERT_TRUE (BindingStarted ());
  EXPECT_EQ (RunCli ({ "dimcfg", "version" }), 0);
  EXPECT_EQ (gNvmApiInitialized, 0u);
  EXPECT_EQ (gNvmDimmData, nullptr);

  ASSERT_EQ (nvm_init (), 0);
  EXPECT_TRUE (BindingStarted ());
}

TEST_F (NvmApiTest, FastIsTakenOutBeforeTheParserAndLeavesTheBindingAlone) {
  EXPECT_EQ (RunCli ({ "dimcfg", "version", "-fast" }), 0);
  EXPECT_EQ (RunCli ({ "dimcfg", "version", "-FAST" }), 0);
}

TEST_F (NvmApiTest, RepeatedCommandLinesOfTheExportsLeaveNoRegistryBehind) {
  ASSERT_NE (nvm_internal_init (TRUE), 267);
  EXPECT_EQ (RunCliCommandLine (u"version"), EFI_SUCCESS);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (RunCliCommandLine (u"version"), EFI_SUCCESS);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (RunCliCommandLine (u"version -bogus"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
}

#ifndef _WIN32
TEST_F (NvmApiTest, ANonAdministratorGets268OnceAndNoBinding) {
  if (geteuid () != 0) {
    GTEST_SKIP () << "needs root to become an unprivileged user";
  }

  std::filesystem::permissions (mDirectory->Root (), std::filesystem::perms::all);
  for (const auto &Entry : std::filesystem::recursive_directory_iterator (mDirectory->Root ())) {
    std::filesystem::permissions (Entry.path (), std::filesystem::perms::all);
  }
  ASSERT_EQ (seteuid (65534), 0);

  EXPECT_EQ (nvm_init (), 268);
  EXPECT_EQ (gNvmApiNotAdmin, 1u);
  EXPECT_FALSE (BindingStarted ());
  EXPECT_EQ (nvm_init (), 0);
  EXPECT_EQ (nvm_uninit (), 0);
  EXPECT_EQ (gNvmApiNotAdmin, 1u);

  ASSERT_EQ (seteuid (0), 0);
}
#endif

// Recording tags every command line that can touch a module, a line that
// failed to parse too, with the parse's status as the description.
class NvmApiRecordTest : public NvmApiTest {};

TEST_F (NvmApiRecordTest, ASyntaxErrorIsTaggedWithItsStatus) {
  pbrtest::RemoveDirectory ();
  ASSERT_NE (nvm_internal_init (FALSE), 267);
  ASSERT_EQ (PbrSetMode (PBR_MODE_RECORD), EFI_SUCCESS);
  nvm_uninit ();

  EXPECT_EQ (RunCli ({ "dimcfg", "version", "bogus" }), 201);

  ASSERT_NE (nvm_internal_init (FALSE), 267);
  UINT32 Count = 0;
  ASSERT_EQ (PbrGetTagCount (&Count), EFI_SUCCESS);
  ASSERT_EQ (Count, 1u);
  UINT32 TagId         = 0;
  CHAR16 *pName        = nullptr;
  CHAR16 *pDescription = nullptr;
  ASSERT_EQ (PbrGetTag (0, &TagId, &pName, &pDescription, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ (TagId, SIGNATURE_32 ('P', 'B', 'D', 'C'));
  EXPECT_EQ (std::u16string (pName), u"version bogus ");
  EXPECT_EQ (std::u16string (pDescription), u"2");
  ReleasePool (pName);
  ReleasePool (pDescription);
  PbrSetMode (PBR_MODE_NORMAL);
  nvm_uninit ();
  pbrtest::RemoveDirectory ();
}

}  // namespace
