// show -dimm over the real driver and a simulated platform that the tests
// shape (faults included): what a failed module read shows, the SKU check,
// the placeholder helper and the run function's own argument check.

#include <cli/commands/ShowDimmsCommand.h>

#include "driver/DriverFixture.h"

#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <common/FieldPlaceholder.h>

#include "cli/CliTestSupport.h"
#include "common/PrinterTestSupport.h"
#include "shim/OutputCapture.h"

#include <string>

namespace {

using drivertest::DriverFixture;

class ShowDimmsCommandTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    // Start is left to the tests, because the platform description and the faults have to be in
    // place before the driver comes up.
    ASSERT_EQ (RegisterShowDimmsCommand (), EFI_SUCCESS);
  }

  void TearDown () override {
    // The registry is global and outlives the fixture, so it is emptied here; otherwise the entry
    // would still be there when the next test registers its own.
    UnregisterCommands ();
    DriverFixture::TearDown ();
  }

  // Parses and runs one command line as the main flow does; its output.
  static std::string Run (const CHAR16 *pLine, EFI_STATUS *pStatus) {
    // Both records start zeroed, so the two free calls at the end have defined contents to work on
    // even when Parse fails early.
    COMMAND_INPUT  Input{};
    COMMAND        Cmd{};
    std::string    Text;

    TokenizeCommandLine (pLine, &Input);
    *pStatus = Parse (&Input, &Cmd);
    EXPECT_EQ (*pStatus, EFI_SUCCESS);
    if (*pStatus == EFI_SUCCESS) {
      // The capture covers the execution alone and is read while it is still open. After a failed
      // parse Text stays empty and the status is that of Parse.
      OutputCapture  Capture;
      *pStatus = ExecuteParsedCommand (&Cmd);
      Text     = Capture.Text ();
    }

    FreeCommandValues (&Cmd);
    FreeCommandInput (&Input);
    return Text;
  }

  // One module refuses one command as unsupported.
  static void Refuse (uint32_t DeviceHandle, int Opcode, int SubOpcode) {
    sim::Fault Fault;
    Fault.DeviceHandle = DeviceHandle;
    Fault.Opcode       = Opcode;
    Fault.SubOpcode    = SubOpcode;
    Fault.Status       = 4;
    // The fault stays in the simulator's list. Both callers add it before Start, so it already
    // applies to whatever the driver asks the module while it comes up.
    SimPlatform ().Faults.push_back (Fault);
  }
};

TEST_F (ShowDimmsCommandTest, AFailedHealthReadShowsUnknown) {
  UseDescription ("sockets = 1\ncontrollers = 1\n");
  // Only 0x0011 loses its health data. 0x0021 is listed by the same command to show that one
  // module's failure neither touches the other's values nor fails the command.
  Refuse (0x0011, 0x08, 0x00);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  EFI_STATUS  Status;
  const std::string Out = Run (u"show -d LatchedLastShutdownStatus,UnlatchedLastShutdownStatus,LastShutdownTime,"
                               u"AitDramEnabled,MaxControllerTemperature,MaxMediaTemperature -dimm 0x0011,0x0021",
                               &Status);
  EXPECT_EQ (Status, EFI_SUCCESS);
  EXPECT_EQ (Out,
             "---DimmID=0x0011---\n"
             "   LatchedLastShutdownStatus=Unknown\n"
             "   UnlatchedLastShutdownStatus=Unknown\n"
             "   LastShutdownTime=Unknown\n"
             "   AitDramEnabled=Unknown\n"
             "   MaxControllerTemperature=Unknown\n"
             "   MaxMediaTemperature=Unknown\n"
             "---DimmID=0x0021---\n"
             "   LatchedLastShutdownStatus=PM S3 Received, Extended Flush Not Complete, Sx Extended Flush Not Complete\n"
             "   UnlatchedLastShutdownStatus=PM S3 Received, Extended Flush Not Complete, Sx Extended Flush Not Complete\n"
             "   LastShutdownTime=Tue Nov 14 22:13:20 UTC 2023\n"
             "   AitDramEnabled=1\n"
             "   MaxControllerTemperature=46 C\n"
             "   MaxMediaTemperature=41 C\n");
}

// A failed FIPS-mode query on a module new enough to have one reads "Unknown".
TEST_F (ShowDimmsCommandTest, AFailedFipsQueryShowsUnknown) {
  UseDescription ("sockets = 1\ncontrollers = 1\npmem.fis = 3.5\npmem.api = 3.5\n");
  // 0x0011 has the same interface level but no fault, so its line shows what the query gives when
  // it works.
  Refuse (0x0001, 0x02, 0x03);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  EFI_STATUS  Status;
  EXPECT_EQ (Run (u"show -d FIPSModeStatus -dimm 0x0001,0x0011", &Status),
             "---DimmID=0x0001---\n   FIPSModeStatus=Unknown\n"
             "---DimmID=0x0011---\n   FIPSModeStatus=Non-FIPS mode\n");
  EXPECT_EQ (Status, EFI_SUCCESS);
}

TEST_F (ShowDimmsCommandTest, MixedSkuAndSkuViolation) {
  // One slot gets a SKU of its own while the rest keep the default, which makes the set mixed but
  // is no violation.
  UseDescription ("sockets = 1\ncontrollers = 1\nslot 0.0.0.1.1 = pmem sku=0x00000005\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  printertest::Context  Ctx;
  // Each flag starts as the opposite of the expected result, so the checks below hold only if the
  // call writes both.
  BOOLEAN               Mixed     = FALSE;
  BOOLEAN               Violation = TRUE;

  EXPECT_EQ (IsDimmsMixedSkuCfg (Ctx.get (), &gNvmDimmConfigProtocol, &Mixed, &Violation), EFI_SUCCESS);
  EXPECT_TRUE (Mixed);
  EXPECT_FALSE (Violation);
  EXPECT_EQ (Ctx->MessageCount, 0u);

  // One pointer is null at a time and the others are valid, so each argument check is proved by
  // itself.
  EXPECT_EQ (IsDimmsMixedSkuCfg (Ctx.get (), nullptr, &Mixed, &Violation), EFI_INVALID_PARAMETER);
  EXPECT_EQ (IsDimmsMixedSkuCfg (Ctx.get (), &gNvmDimmConfigProtocol, nullptr, &Violation), EFI_INVALID_PARAMETER);
  EXPECT_EQ (IsDimmsMixedSkuCfg (Ctx.get (), &gNvmDimmConfigProtocol, &Mixed, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (ShowDimmsCommandTest, NoCommandRecord) {
  OutputCapture  Capture;
  EXPECT_EQ (ShowDimms (nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
}

TEST (FieldPlaceholder, WritesThePlaceholderOnlyInItsMode) {
  printertest::Context  Ctx;
  DATA_SET              *pNode = Ctx.Node (u"/List/Item");
  // Starts TRUE so that the first call has to write FALSE; a null value outside the mode succeeds
  // but leaves no key behind.
  BOOLEAN               Used   = TRUE;
  const CHAR16          *pText = nullptr;

  ASSERT_NE (pNode, nullptr);
  EXPECT_EQ (SetKeyValueOrPlaceholder (pNode, u"Missing", nullptr, &Used), EFI_SUCCESS);
  EXPECT_FALSE (Used);
  EXPECT_EQ (FindKeyValuePair (pNode, u"Missing"), nullptr);

  // The mode is global. While it is set, a null value is stored as the mode's text and reported
  // through Used, whereas a real value is stored as given and Used goes back to FALSE.
  SetPlaceholderMode (PLACEHOLDER_TEXT_UNSUPPORTED);
  EXPECT_EQ (SetKeyValueOrPlaceholder (pNode, u"Missing", nullptr, &Used), EFI_SUCCESS);
  EXPECT_TRUE (Used);
  EXPECT_EQ (SetKeyValueOrPlaceholder (pNode, u"Present", u"1", &Used), EFI_SUCCESS);
  EXPECT_FALSE (Used);
  ResetPlaceholderMode ();

  // The text was stored while the mode was on, so the key keeps it after the reset; only the
  // global text and flag return to their defaults.
  ASSERT_EQ (GetKeyValueWideStr (pNode, u"Missing", &pText, nullptr), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (pText), u"Unsupported Field");
  EXPECT_EQ (std::u16string (gPlaceholderText), u"NULL");
  EXPECT_FALSE (gShowAllFields);
  EXPECT_EQ (SetKeyValueOrPlaceholder (nullptr, u"Key", u"1", nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueOrPlaceholder (pNode, nullptr, u"1", nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
