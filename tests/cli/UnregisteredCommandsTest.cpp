// show -register and start -format, whose templates no command line
// reaches: they stay out of the registry, and their run functions work over
// the real driver and a simulated platform.

#include <cli/commands/ShowRegisterCommand.h>
#include <cli/commands/StartFormatCommand.h>

#include "driver/DriverFixture.h"

#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>

#include "cli/CliTestSupport.h"
#include "shim/OutputCapture.h"

#include <string>

namespace {

using drivertest::DriverFixture;

// Two modules, 0x0001 and 0x0011.
const char *const kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\n";

class UnregisteredCommandsTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    // The two commands are registered one by one because RegisterCommands leaves them out; without
    // this the lines below would not parse.
    ASSERT_EQ (RegisterShowRegisterCommand (), EFI_SUCCESS);
    ASSERT_EQ (RegisterStartFormatCommand (), EFI_SUCCESS);
  }

  void TearDown () override {
    // Empties the global registry so that these two entries do not reach a later test.
    UnregisterCommands ();
    DriverFixture::TearDown ();
  }

  // Parses and runs one command line as the main flow does; its output.
  static std::string Run (const CHAR16 *pLine, EFI_STATUS *pStatus, const std::string &Input = "") {
    COMMAND_INPUT  Tokens{};
    COMMAND        Cmd{};
    std::string    Text;

    TokenizeCommandLine (pLine, &Tokens);
    *pStatus = Parse (&Tokens, &Cmd);
    EXPECT_EQ (*pStatus, EFI_SUCCESS) << clitest::Narrow (GetSyntaxError ());
    if (*pStatus == EFI_SUCCESS) {
      OutputCapture  Capture;
      // The answers have to be queued before the command runs, since it reads them while it
      // executes. Commands that ask nothing use the empty default.
      Capture.FeedInput (Input);
      *pStatus = ExecuteParsedCommand (&Cmd);
      Text     = Capture.Text ();
    }

    FreeCommandValues (&Cmd);
    FreeCommandInput (&Tokens);
    return Text;
  }
};

// The decoded fields of the simulated modules' register 0x00000004181500F0.
std::string BsrLines (bool Activate) {
  // Traced from the value: the low byte 0xf0 is MajorCheckpoint; 0x15 in bits 16 to 23 sets MR, DT
  // and MBR to 1; 0x18 in bits 24 to 31 sets bits 27 and 28, so DR is 3; the upper half, 4, is bit
  // 34, so DTS is 1. All other fields are 0.
  std::string Text =
    "   ---RegType=BSR\n"
    "      Boot Status: 0x00000004181500f0\n"
    "        [07:00] MajorCheckpoint --------------------------: 0xf0\n"
    "        [15:08] MinorCheckpoint --------------------------: 0x0\n"
    "        [17:16] MR (Media Ready) -------------------------: 0x1 (00:notReady; 1:Ready; 2:Error; 3:Rsv)\n"
    "        [18:18] DT (DDRT IO Init Started) ----------------: 0x1 (0:notStarted; 1:Training Started)\n"
    "        [19:19] PCR (PCR access locked) ------------------: 0x0 (0:Unlocked; 1:Locked)\n"
    "        [20:20] MBR (Mailbox Ready) ----------------------: 0x1 (0:notReady; 1:Ready)\n"
    "        [21:21] WTS (Watchdog Status)---------------------: 0x0 (0:noChange; 1:WT NMI generated)\n"
    "        [22:22] FRCF (First Fast Refresh Completed) ------: 0x0 (0:noChange; 1:1stRefreshCycleCompleted)\n"
    "        [23:23] CR (Credit Ready) ------------------------: 0x0 (0:WDB notFlushed; 1:WDB Flushed)\n"
    "        [24:24] MD (Media Disabled) ----------------------: 0x0 (0:User Data is accessible; 1:User Data is not "
    "accessible)\n"
    "        [25:25] SVNDE (SVN Downgrade Opt-In Enable) ------: 0x0 (0:Not Enabled; 1:Enabled)\n"
    "        [26:26] SVNCOIS (SVN Downgrade Opt-In Was Enabled): 0x0 (0:Never Enabled; 1:Has Been Enabled)\n"
    "        [28:27] DR (DRAM Ready(AIT)) ---------------------: 0x3 (0:Not trained,Not Loaded; 1:Trained,Not "
    "Loaded; 2:Error; 3:Trained,Loaded(Ready))\n"
    "        [29:29] RR (Reboot Required) ---------------------: 0x0 (0:No reset is needed by the PMem module; 1:The "
    "PMem modules internal state requires a platform power cycle)\n"
    "        [30:30] LFOPB ------------------------------------: 0x0 (0:No Error; 1:Fatal Link Error)\n"
    "        [31:31] SVNWC ------------------------------------: 0x0 (0:The SVN Opt-In Window is open; 1:The SVN "
    "Opt-In Window is closed)\n"
    "        [33:32] Rsvd -------------------------------------: 0x0 (Rsvd)\n"
    "        [35:34] DTS --------------------------------------: 0x1 (00:Training Not Complete; 1:Training Complete; "
    "2:Training Failure; 3:S3 Complete)\n";
  // Bit 36 is a field of its own only when Activate is set, and the reserved range then starts at
  // 37 instead of 36.
  if (Activate) {
    Text += "        [36:36] FAC --------------------------------------: 0x0 (0:FW Activate has not completed; 1:FW "
            "Activate has completed)\n\n"
            "        [63:37] Rsvd1 ------------------------------------: 0x0 (Rsvd1)\n\n";
  } else {
    Text += "        [63:36] Rsvd1 ------------------------------------: 0x0 (Rsvd1)\n\n";
  }
  return Text;
}

const std::string kShowRegisterDone = "Show Register executed successfully\n\n";

TEST_F (UnregisteredCommandsTest, TheRegistryHasNeither) {
  // The fixture has registered both commands by hand, so they must go first or the walk below
  // would find them.
  UnregisterCommands ();
  ASSERT_EQ (RegisterCommands (), EFI_SUCCESS);
  for (UINT64 Index = 0; Index < gRegisteredCommandCount; Index++) {
    const COMMAND &Entry = gRegisteredCommands[Index];
    for (const TARGET &Target : Entry.Targets) {
      EXPECT_NE (clitest::Narrow (Target.Name), "-register");
      EXPECT_NE (clitest::Narrow (Target.Name), "-format");
    }
  }
}

TEST_F (UnregisteredCommandsTest, ShowRegisterDecodesTheBootStatusRegister) {
  // Only the slot of 0x0011 is lowered to 2.2; 0x0001 keeps the default level, so one listing
  // shows both layouts.
  UseDescription (std::string (kTwoModules) + "slot 0.0.0.1.1 = pmem fis=2.2 api=2.2\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EFI_STATUS Status;
  // Interface 2.3 has the activation field, 2.2 does not.
  EXPECT_EQ (Run (u"show -dimm -register", &Status),
             "---DimmID=0x0001 Registers---\n" + BsrLines (true) + "---DimmID=0x0011 Registers---\n" +
               BsrLines (false) + kShowRegisterDone);
  EXPECT_EQ (Status, EFI_SUCCESS);
  // The lower-case name selects the register too, and naming a module leaves the other one out.
  EXPECT_EQ (Run (u"show -dimm 0x0011 -register bsr,OS", &Status),
             "---DimmID=0x0011 Registers---\n" + BsrLines (false) + kShowRegisterDone);
  EXPECT_EQ (Status, EFI_SUCCESS);
  // "OS" selects nothing but the module.
  EXPECT_EQ (Run (u"show -dimm -register OS", &Status),
             "---DimmID=0x0001 Registers---\n---DimmID=0x0011 Registers---\n" + kShowRegisterDone);
  EXPECT_EQ (Status, EFI_SUCCESS);
}

TEST_F (UnregisteredCommandsTest, ShowRegisterRefusesBadInput) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EFI_STATUS Status;
  // Run expects the parse to succeed, so this refusal and the next come from the run function: a
  // register name it does not know, and a well-formed DimmID that no module has.
  EXPECT_EQ (Run (u"show -dimm -register MSR", &Status), "Syntax Error: Incorrect value for target -register.\n");
  EXPECT_EQ (Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ (Run (u"show -dimm 0x0002 -register", &Status), "PMem module not found. Invalid DimmID: 0x0002\n");
  EXPECT_EQ (Status, EFI_NOT_FOUND);

  // A record without the "-register" target.
  COMMAND Cmd{};
  // Six characters are the five of the name and its terminator.
  std::copy_n (u"-dimm", 6, Cmd.Targets[0].Name);
  Cmd.Targets[0].pValue = EMPTY_VALUE;
  // This record does not come from Parse, so the test creates the print context itself and
  // destroys it at the end.
  ASSERT_EQ (PrinterCreateCtx (&Cmd.pPrintCtx), EFI_SUCCESS);
  {
    OutputCapture Capture;
    EXPECT_EQ (ShowRegister (&Cmd), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Capture.Text (), "Syntax Error: Incomplete syntax.\n");
  }
  PrinterDestroyCtx (Cmd.pPrintCtx);
}

TEST_F (UnregisteredCommandsTest, ShowRegisterUnreadableRegisterEndsTheWalk) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The first module of the walk fails. Nothing is printed, not even for 0x0011, whose register
  // could be read, and the command ends as aborted.
  sim::Fault Fault;
  Fault.DeviceHandle = 0x0001;
  Fault.Opcode       = 0xFD;
  Fault.SubOpcode    = 0x03;
  Fault.Status       = 3;
  SimPlatform ().Faults.push_back (Fault);
  EFI_STATUS Status;
  EXPECT_EQ (Run (u"show -dimm -register", &Status), "");
  EXPECT_EQ (Status, EFI_ABORTED);
}

TEST_F (UnregisteredCommandsTest, StartFormatIsUnsupported) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The question itself goes to the console, not to the command's output.
  auto Ask = [] (const std::string &Handle) {
    return "This operation will take several minutes to complete and will erase all data on PMem module  " + Handle +
           "\n";
  };
  const std::string Refused = "Formatting PMem module(s)...\nFormat failed: Error 290 - Unsupported\n";
  EFI_STATUS Status;

  // With -force no question is asked. Without it there is one question for each module, and both
  // need a yes before the single refusal is printed.
  EXPECT_EQ (Run (u"start -force -format -dimm", &Status), Refused);
  EXPECT_EQ (Status, EFI_UNSUPPORTED);
  EXPECT_EQ (Run (u"start -format -dimm", &Status, "y\ny\n"), Ask ("0x0001") + Ask ("0x0011") + Refused);
  EXPECT_EQ (Status, EFI_UNSUPPORTED);
  // A no stops before anything is sent.
  sim::ClearTraffic ();
  EXPECT_EQ (Run (u"start -format -dimm 0x0011", &Status, "n\n"), Ask ("0x0011"));
  EXPECT_EQ (Status, EFI_NOT_STARTED);
  EXPECT_TRUE (sim::Traffic ().empty ());
  // With -recover only non-functional modules count. Both are working here, so the command ends
  // before any question.
  EXPECT_EQ (Run (u"start -recover -format -dimm", &Status), "No non-functional PMem modules in the system.\n");
  EXPECT_EQ (Status, EFI_NOT_FOUND);
}

TEST_F (UnregisteredCommandsTest, StartFormatRecoverNamesModulesByHandle) {
  // The slot of 0x0011 is the one brought down, so a single question and a single answer are
  // enough; 0x0001 is passed over although no DimmID was given.
  UseDescription (std::string (kTwoModules) + "slot 0.0.0.1.1 = pmem ddrt=down\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EFI_STATUS Status;
  EXPECT_EQ (Run (u"start -recover -format -dimm", &Status, "y\n"),
             "This operation will take several minutes to complete and will erase all data on PMem module  0x0011\n"
             "Formatting PMem module(s)...\nFormat failed: Error 290 - Unsupported\n");
  EXPECT_EQ (Status, EFI_UNSUPPORTED);
}

TEST_F (UnregisteredCommandsTest, WithoutACommandSaysNoInput) {
  for (COMMAND_RUN RunFunction : { ShowRegister, StartFormat }) {
    // A new capture for each function keeps the first one's message out of the second comparison.
    OutputCapture Capture;
    EXPECT_EQ (RunFunction (nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
  }
}

}  // namespace
