// The platform views' run functions over a started driver, for what a whole
// command line cannot set up: a module that stops answering, a capacity
// read that fails, and a command record that is missing.

#include <cli/Command.h>
#include <cli/NvmDimmCli.h>
#include <cli/commands/ShowMemoryResourcesCommand.h>
#include <cli/commands/ShowRegionsCommand.h>
#include <cli/commands/ShowSocketsCommand.h>
#include <cli/commands/ShowSystemCapabilitiesCommand.h>
#include <cli/commands/ShowTopologyCommand.h>

#include <shim/ConfigFile.h>

#include "cli/CliTestSupport.h"
#include "driver/DriverFixture.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ShowViewsRunTest : public drivertest::DriverFixture {
protected:
  // Parses a line against the product's registry and runs it as the main flow does.
  EFI_STATUS RunLine (const std::string &Line, std::string &Output) {
    if (gRegisteredCommandCount == 0) {
      EXPECT_EQ (RegisterCommands (), EFI_SUCCESS);
    }
    EXPECT_EQ (mSession.ParseLine (Line), EFI_SUCCESS);
    OutputCapture     Capture;
    const EFI_STATUS  Status = ExecuteParsedCommand (&mSession.mCmd);
    Output = Capture.Text ();
    return Status;
  }

  // From now on every request of the kind to the module fails.
  static void FailFromNowOn (uint32_t ShortHandle, int Opcode, int SubOpcode, sim::FaultKind Kind) {
    sim::Fault F;
    F.DeviceHandle = ShortHandle;
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = 1;
    SimPlatform ().Faults.push_back (F);
  }

  clitest::CliSession  mSession;
};

// A member that stops answering after binding start fails the region
// records (its health needs its security state): the command status of the
// region listing is printed and the command fails.
TEST_F (ShowViewsRunTest, ARegionMemberThatStopsAnsweringFailsTheListing) {
  std::string  Output;

  ASSERT_EQ (Start (), EFI_SUCCESS);
  FailFromNowOn (0x0001, sim::kAnyCode, sim::kAnyCode, sim::FaultKind::NoResponse);
  EXPECT_EQ (RunLine ("show -region", Output), EFI_ABORTED);
  EXPECT_EQ (Output, "Show Region failed: Error 2 - Command not run\n");
}

// The platform view stays: what could not be read prints as "Unknown", and
// the operation's failure does not fail the command.
TEST_F (ShowViewsRunTest, MemoryResourcesWithAnUnreadableConfigurationShowUnknownFigures) {
  std::string  Output;

  ASSERT_EQ (Start (), EFI_SUCCESS);
  FailFromNowOn (0x0001, 0x06, 0x01, sim::FaultKind::FirmwareStatus);
  EXPECT_EQ (RunLine ("show -units GiB -memoryresources", Output), EFI_SUCCESS);
  EXPECT_EQ (Output,
             " MemoryType   | DDR         | PMemModule | Total     \n"
             "=====================================================\n"
             " Volatile     | Unknown     | Unknown    | Unknown\n"
             " AppDirect    | -           | Unknown    | Unknown\n"
             " Cache        | 0.000 GiB   | -          | 0.000 GiB\n"
             " Inaccessible | Unknown     | Unknown    | Unknown\n"
             " Physical     | 192.000 GiB | Unknown    | Unknown\n");
}

// Modules and topology records pair by identity: with UIDs shown, each
// persistent module carries its own although the module list (by DimmID)
// and the topology (by place) have them in opposite orders.
TEST_F (ShowViewsRunTest, TopologyNamesEachModuleByItsOwnUid) {
  std::string  Output;

  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 2\n"
                  "slot 0.0.0.0.1 = pmem physical-id=0x0050\nslot 0.0.0.1.1 = pmem physical-id=0x0040\n");
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (nvm_ini_set_value (gIniDictionary, "CLI_DEFAULT_DIMM_ID", "1"), 0);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const EFI_STATUS  Status = RunLine ("show -topology", Output);
  nvm_ini_free_dictionary (gIniDictionary);
  gIniDictionary  = nullptr;
  gIniFileName[0] = '\0';

  // UID: vendor 0x3C1F, location 1, date 0x2119 and serial, byte-swapped.
  EXPECT_EQ (Status, EFI_SUCCESS);
  EXPECT_EQ (Output,
             " DimmID                | MemoryType                  | Capacity    | PhysicalID| DeviceLocator \n"
             "===============================================================================================\n"
             " 1f3c-01-1921-0100005a | Logical Non-Volatile Device | 128.000 GiB | 0x0050    | CPU0_DIMM_A2\n"
             " 1f3c-01-1921-1100005a | Logical Non-Volatile Device | 128.000 GiB | 0x0040    | CPU0_DIMM_B2\n"
             " N/A                   | DDR4                        | 16.000 GiB  | 0x0020    | CPU0_DIMM_A1\n"
             " N/A                   | DDR4                        | 16.000 GiB  | 0x0021    | CPU0_DIMM_B1\n");
}

TEST (ShowViewsNoInputTest, EveryRunFunctionRefusesAMissingCommand) {
  clitest::CliSession  Session;
  const COMMAND_RUN    Runs[] = { ShowTopology, ShowSockets, ShowMemoryResources, ShowSystemCapabilities,
                                  ShowRegions };

  for (COMMAND_RUN Run : Runs) {
    OutputCapture  Capture;
    EXPECT_EQ (Run (nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
  }
}

// Without a driver each view says so; show -memoryresources prints it at once.
TEST (ShowViewsNoDriverTest, CommunicationWithTheDriverFails) {
  clitest::CliSession  Session;
  const char          *Lines[] = { "show -topology", "show -socket", "show -memoryresources",
                                   "show -system -capabilities", "show -region" };

  ASSERT_EQ (RegisterCommands (), EFI_SUCCESS);
  for (const char *pLine : Lines) {
    ASSERT_EQ (Session.ParseLine (pLine), EFI_SUCCESS) << pLine;
    OutputCapture  Capture;
    EXPECT_EQ (ExecuteParsedCommand (&Session.mCmd), EFI_NOT_FOUND) << pLine;
    EXPECT_EQ (Capture.Text (), "Error: Communication with the device driver failed.\n") << pLine;
  }
}

}  // namespace
