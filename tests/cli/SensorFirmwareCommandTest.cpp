// The run functions of show -dimm -firmware, show -sensor and set -sensor
// where no command line leads: without a command record, and without the
// driver. Their whole command lines are tested in
// tests/e2e/SensorFirmwareTest.cpp.

#include <cli/commands/SetSensorCommand.h>
#include <cli/commands/ShowFirmwareCommand.h>
#include <cli/commands/ShowSensorCommand.h>

#include "CliTestSupport.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

namespace {

struct RunCase {
  const char   *Name;
  COMMAND_RUN  Run;
};

class SensorFirmwareRunTest : public ::testing::TestWithParam<RunCase>, public clitest::CliSession {};

TEST_P (SensorFirmwareRunTest, WithoutACommandSaysNoInput) {
  OutputCapture Capture;
  EXPECT_EQ (GetParam ().Run (nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
}

TEST_P (SensorFirmwareRunTest, WithoutTheDriverSaysSoAndFindsNothing) {
  OutputCapture Capture;
  COMMAND       Cmd{};
  ASSERT_EQ (PrinterCreateCtx (&Cmd.pPrintCtx), EFI_SUCCESS);
  Cmd.PrinterControlled = TRUE;
  EXPECT_EQ (GetParam ().Run (&Cmd), EFI_NOT_FOUND);
  EXPECT_EQ (Capture.Text (), "Error: Communication with the device driver failed.\n");
  PrinterDestroyCtx (Cmd.pPrintCtx);
}

INSTANTIATE_TEST_SUITE_P (Commands, SensorFirmwareRunTest,
                          ::testing::Values (RunCase{ "ShowFirmware", ShowFirmware }, RunCase{ "ShowSensor", ShowSensor },
                                             RunCase{ "SetSensor", SetSensor }),
                          [](const ::testing::TestParamInfo<RunCase> &Info) { return std::string (Info.param.Name); });

}  // namespace
