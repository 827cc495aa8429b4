// The platform of the test builds: the simulated one, reached through the
// same calls as the Win32 device, firmware-table and device-setup services.

#include <os/Os.h>
#include <sim/SimPlatform.h>

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class SimulatedPlatform : public ::testing::Test {
protected:
  ostest::ScratchDirectory  mScratch;
  ostest::ScopedEnvironment mState{ "DIMCFG_SIM_DIR", mScratch.Path ("sim") };
};

TEST_F (SimulatedPlatform, DriverVersionIsTheSimulatedDriversOwn) {
  char Buffer[64];
  ASSERT_EQ (OsGetDriverVersion (Buffer, sizeof (Buffer)), 0);
  EXPECT_STREQ (Buffer, sim::DriverVersion ());

  // A version that does not fit is none, rather than a shorter one.
  char Small[2] = { 'x', 'x' };
  EXPECT_EQ (OsGetDriverVersion (Small, sizeof (Small)), -1);
  EXPECT_EQ (Small[0], '\0');
  EXPECT_EQ (OsGetDriverVersion (nullptr, 8), -1);
}

TEST_F (SimulatedPlatform, ModuleThatIsNotThereIsNotReached) {
  std::unique_ptr<FW_CMD> Cmd (new FW_CMD{});
  Cmd->DimmID = 0xFFFF;
  EXPECT_EQ (OsPassThru (nullptr, Cmd.get ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (Cmd->Status, 0);
  EXPECT_EQ (Cmd->DsmStatus, 0);
}

}  // namespace
