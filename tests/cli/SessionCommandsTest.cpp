// The common start of the five session commands: no command record, a
// recording service that cannot be reached and a caller who is no
// administrator, each with its message and status, in the order each
// command checks them (start, stop and dump reach for the service first,
// show and load check the caller first). The command line never gets this
// far for a caller who is no administrator, so only the run functions show it.

#include <cli/Command.h>
#include <cli/NvmDimmCli.h>
#include <cli/commands/DumpSessionCommand.h>
#include <cli/commands/LoadSessionCommand.h>
#include <cli/commands/ShowSessionCommand.h>
#include <cli/commands/StartSessionCommand.h>
#include <cli/commands/StopSessionCommand.h>
#include <common/Pbr.h>
#include <driver/NvmDimmConfig.h>
#include <shim/BootServices.h>

#include "CliTestSupport.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

const std::string kNoInput   = "Syntax Error: No input.\n";
const std::string kNoService = "Error: Communication with the device driver failed.\n";
const std::string kNotAdmin  =
  "Error: The dimcfg command you have attempted to execute requires administrator privileges.\n";

struct SessionCommand {
  const char   *Line;
  COMMAND_RUN  Run;
  bool         ServiceFirst;
};

const SessionCommand kCommands[] = {
  { "start -session -mode record", StartSession, true },
  { "stop -f -session", StopSession, true },
  { "dump -destination session.pbr -session", DumpSession, true },
  { "show -session", ShowSession, false },
  { "load -source session.pbr -session", LoadSession, false },
};

class SessionCommandStartTest : public ::testing::Test, public clitest::CliSession {
protected:
  void SetUp () override {
    for (EFI_STATUS (*Register) (VOID) : { RegisterStartSessionCommand, RegisterDumpSessionCommand,
                                           RegisterLoadSessionCommand, RegisterShowSessionCommand,
                                           RegisterStopSessionCommand })
    {
      ASSERT_EQ (Register (), EFI_SUCCESS);
    }
  }

  void TearDown () override {
    ShimUnregisterProtocol (&gPbrProtocolGuid);
    ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
#ifndef _WIN32
    if (mDropped) {
      EXPECT_EQ (seteuid (0), 0);
    }
#endif
  }

  // The two services as driver entry leaves them: the recording service is
  // found on the configuration protocol's handle.
  static void RegisterServices () {
    ASSERT_EQ (ShimRegisterProtocol (&gNvmDimmConfigProtocolGuid, &gNvmDimmConfigProtocol), EFI_SUCCESS);
    ASSERT_EQ (ShimRegisterProtocol (&gPbrProtocolGuid, &gPbrProtocol), EFI_SUCCESS);
  }

  // Parses and runs one line.
  EFI_STATUS RunLine (const char *pLine) {
    EXPECT_EQ (ParseLine (pLine), EFI_SUCCESS) << pLine;
    EXPECT_NE (mCmd.Run, nullptr) << pLine;
    return ExecuteParsedCommand (&mCmd);
  }

  // What was printed since the last call (the capture stays in one file: a
  // caller without rights could not make a new one).
  std::string NewOutput () {
    const std::string Text = mOutput.Text ();
    const std::string New  = Text.substr (mSeen);
    mSeen                  = Text.size ();
    return New;
  }

  // The caller is no administrator from here on; false when that cannot be had.
  bool NoAdministrator () {
#ifdef _WIN32
    return false;
#else
    if (geteuid () != 0) {
      return true;
    }
    mDropped = seteuid (65534) == 0;
    return mDropped;
#endif
  }

  OutputCapture mOutput;
  size_t        mSeen    = 0;
  bool          mDropped = false;
};

TEST_F (SessionCommandStartTest, NoCommandRecordIsNoInput) {
  for (const SessionCommand &Command : kCommands) {
    EXPECT_EQ (Command.Run (nullptr), EFI_INVALID_PARAMETER) << Command.Line;
    EXPECT_EQ (NewOutput (), kNoInput) << Command.Line;
  }
}

TEST_F (SessionCommandStartTest, AnAdministratorWithoutTheServiceCannotReachTheDriver) {
#ifndef _WIN32
  if (geteuid () != 0) {
    GTEST_SKIP () << "needs an administrator";
  }
#endif
  for (const SessionCommand &Command : kCommands) {
    EXPECT_EQ (RunLine (Command.Line), EFI_NOT_FOUND) << Command.Line;
    EXPECT_EQ (NewOutput (), kNoService) << Command.Line;
  }
}

TEST_F (SessionCommandStartTest, NoAdministratorIsRefusedBeforeAnythingHappens) {
  RegisterServices ();
  if (!NoAdministrator ()) {
    GTEST_SKIP () << "the caller cannot give up its rights here";
  }
  for (const SessionCommand &Command : kCommands) {
    EXPECT_EQ (RunLine (Command.Line), EFI_UNSUPPORTED) << Command.Line;
    EXPECT_EQ (NewOutput (), kNotAdmin) << Command.Line;
  }
  EXPECT_EQ (gPbrContext.Mode, PBR_MODE_NORMAL);
}

TEST_F (SessionCommandStartTest, EachCommandChecksInItsOwnOrder) {
  if (!NoAdministrator ()) {
    GTEST_SKIP () << "the caller cannot give up its rights here";
  }
  for (const SessionCommand &Command : kCommands) {
    const EFI_STATUS Status = RunLine (Command.Line);
    EXPECT_EQ (Status, Command.ServiceFirst ? EFI_NOT_FOUND : EFI_UNSUPPORTED) << Command.Line;
    EXPECT_EQ (NewOutput (), Command.ServiceFirst ? kNoService : kNotAdmin) << Command.Line;
  }
}

}  // namespace
