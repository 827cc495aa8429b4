// dump -support given a destination that holds blanks, as a caller that
// builds its own tokens can give it (a command line cannot): the snapshot
// lands there and the module's debug-log line names it whole.

#include <Library/MemoryAllocationLib.h>
#include <api/NvmApi.h>
#include <cli/Command.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <shim/BootServices.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include "E2eHarness.h"
#include "SessionLock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

std::u16string Wide (const std::string &Text) { return std::u16string (Text.begin (), Text.end ()); }

class DumpSupportTokensTest : public ::testing::Test {
protected:
  void SetUp () override {
    mDirectory = std::make_unique<testsupport::SystemDirectories> ("dimcfg-e2e-support-tokens-");
    mOldCwd    = std::filesystem::current_path ();
    std::filesystem::current_path (mDirectory->Root ());
    sim::UseStateDirectory (mDirectory->Path ("sim"));
    sim::ReplacePlatform (sim::ParseDescription ("sockets = 1\ncontrollers = 1\nchannels = 1\n", "platform.txt"));
    sim::Flush ();
    sim::Forget ();
    ShimSetInstantClock (TRUE);
  }

  void TearDown () override {
    nvm_uninit ();
    ShimSetInstantClock (FALSE);
    sim::Forget ();
    std::filesystem::current_path (mOldCwd);
    mDirectory.reset ();
  }

  // Parses the tokens as they stand and runs the command they make.
  static EFI_STATUS RunTokens (const std::vector<std::string> &Tokens) {
    COMMAND_INPUT Input{};
    Input.TokenCount = static_cast<UINT32> (Tokens.size ());
    Input.ppTokens   = static_cast<CHAR16 **> (AllocateZeroPool (Tokens.size () * sizeof (CHAR16 *)));
    for (size_t Index = 0; Index < Tokens.size (); Index++) {
      const std::u16string Token = Wide (Tokens[Index]);
      Input.ppTokens[Index]      = static_cast<CHAR16 *> (AllocateZeroPool ((Token.size () + 1) * sizeof (CHAR16)));
      std::copy (Token.begin (), Token.end (), Input.ppTokens[Index]);
    }

    COMMAND    Cmd{};
    EFI_STATUS Status = RegisterCommands ();
    if (!EFI_ERROR (Status)) {
      Status = Parse (&Input, &Cmd);
    }
    if (!EFI_ERROR (Status)) {
      Status = ExecuteParsedCommand (&Cmd);
    }
    FreeCommandValues (&Cmd);
    FreeCommandInput (&Input);
    UnregisterCommands ();
    return Status;
  }

  e2e::SessionLock                                mSessionLock;
  std::unique_ptr<testsupport::SystemDirectories> mDirectory;
  std::filesystem::path                           mOldCwd;
};

TEST_F (DumpSupportTokensTest, DestinationWithBlanksIsKeptWhole) {
#ifndef _WIN32
  if (geteuid () != 0) {
    GTEST_SKIP () << "the binding starts for administrators only";
  }
#endif
  ASSERT_EQ (nvm_init (), 0);
  const std::filesystem::path Dir = mDirectory->Root () / "with blanks";
  std::filesystem::create_directories (Dir);
  const std::string Destination = (Dir / "my snap").string ();

  ASSERT_EQ (RunTokens ({ "dump", "-destination", Destination, "-dict", "my dict.txt", "-support" }), EFI_SUCCESS);

  std::ifstream      In (Dir / "my snap_platform_support_info.txt", std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf ();
  // The dictionary's whole name reaches the debug dump, which looks for it.
  const std::string Want = "/*\n* dump -destination " + Destination + " -dict my dict.txt -debug -dimm 0x0001\n*/\n"
                           "The passed dictionary file doesn't exist\n";
  const std::string Written = e2e::InLineFeeds (Text.str ());
  ASSERT_GE (Written.size (), Want.size ());
  EXPECT_EQ (Written.substr (Written.size () - Want.size ()), Want);
}

}  // namespace
