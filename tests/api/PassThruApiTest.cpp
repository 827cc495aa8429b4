// Raw firmware commands through the pass-through export, over the default
// simulated platform.

#include "api/ApiTestFixture.h"

#include <cstring>
#include <vector>

namespace {

using namespace apitest;

class PassThruApiTest : public ApiFixture {
protected:
  // Identify (0x01:0x00) into the test's output buffer.
  NVM_PASSTHROUGH_CMD Identify () {
    NVM_PASSTHROUGH_CMD Cmd = {};
    Cmd.opcode              = 0x01;
    Cmd.sub_opcode          = 0x00;
    Cmd.output_payload_size = sizeof (mOutput);
    Cmd.output_payload      = mOutput;
    std::memset (mOutput, 0, sizeof (mOutput));
    return Cmd;
  }

  uint8_t mOutput[128];
};

TEST_F (PassThruApiTest, ACommandGoesToItsModuleOnceAndItsAnswerComesBack) {
  ASSERT_EQ (nvm_get_dimm_id (kLastUid, nullptr, nullptr), NVM_RC_SUCCESS);
  sim::ClearTraffic ();

  NVM_PASSTHROUGH_CMD Cmd = Identify ();
  ASSERT_EQ (nvm_send_device_passthrough_cmd (kLastUid, &Cmd), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (Cmd.output_payload_size), 128u);
  EXPECT_EQ (mOutput[0] | (mOutput[1] << 8), 0x3C1F);
  const std::vector<sim::TrafficEntry> Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Val (Traffic[0].DeviceHandle), 0x1121);
  EXPECT_EQ (Val (Traffic[0].Opcode), 0x01);

  // A smaller buffer gets as many bytes as it holds.
  Cmd                     = Identify ();
  Cmd.output_payload_size = 2;
  ASSERT_EQ (nvm_send_device_passthrough_cmd (kLastUid, &Cmd), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (Cmd.output_payload_size), 2u);
  EXPECT_EQ (mOutput[2], 0);
}

TEST_F (PassThruApiTest, TheInputPayloadIsSentAsGiven) {
  uint8_t Input[128];
  std::memset (Input, 0, sizeof (Input));
  Input[0] = 0x42;

  ASSERT_EQ (nvm_get_dimm_id (kFirstUid, nullptr, nullptr), NVM_RC_SUCCESS);
  sim::ClearTraffic ();
  NVM_PASSTHROUGH_CMD Cmd = {};
  Cmd.opcode              = 0x05;   // PMON setting
  Cmd.sub_opcode          = 0x07;
  Cmd.input_payload_size  = sizeof (Input);
  Cmd.input_payload       = Input;
  ASSERT_EQ (nvm_send_device_passthrough_cmd (kFirstUid, &Cmd), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (Cmd.output_payload_size), 0u);
  EXPECT_EQ (sim::CurrentPlatform ().Modules[0].PmonSetting, 0x42);
  const std::vector<sim::TrafficEntry> Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Val (Traffic[0].InputSize), 128u);
}

TEST_F (PassThruApiTest, SizesAndMissingBuffersAreRefusedBeforeTheLibraryStarts) {
  static uint8_t Large[(1u << 20) + 1];
  uint8_t        Small[129];
  const struct {
    const char *Why;
    void (*Spoil) (NVM_PASSTHROUGH_CMD &, uint8_t *, uint8_t *);
  } Cases[] = {
    { "input of 129", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *S, uint8_t *) { C.input_payload = S; C.input_payload_size = 129; } },
    { "output of 129", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *S, uint8_t *) { C.output_payload = S; C.output_payload_size = 129; } },
    { "large input above 1 MiB",
      [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *L) { C.large_input_payload = L; C.large_input_payload_size = (1u << 20) + 1; } },
    { "large output above 1 MiB",
      [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *L) { C.large_output_payload = L; C.large_output_payload_size = (1u << 20) + 1; } },
    { "input without buffer", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *) { C.input_payload_size = 4; } },
    { "output without buffer", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *) { C.output_payload = nullptr; } },
    { "large input without buffer", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *) { C.large_input_payload_size = 4; } },
    { "large output without buffer", [] (NVM_PASSTHROUGH_CMD &C, uint8_t *, uint8_t *) { C.large_output_payload_size = 4; } },
  };
  for (const auto &Case : Cases) {
    NVM_PASSTHROUGH_CMD Cmd = Identify ();
    Case.Spoil (Cmd, Small, Large);
    EXPECT_EQ (nvm_send_device_passthrough_cmd (kFirstUid, &Cmd), NVM_RC_INVALID_PARAMETER) << Case.Why;
  }
  EXPECT_EQ (nvm_send_device_passthrough_cmd (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (gNvmApiInitialized, 0u);

  // 128 bytes of input are within the limit.
  uint8_t Input[128] = {};
  NVM_PASSTHROUGH_CMD Cmd = Identify ();
  Cmd.input_payload       = Input;
  Cmd.input_payload_size  = sizeof (Input);
  EXPECT_EQ (nvm_send_device_passthrough_cmd (kFirstUid, &Cmd), NVM_RC_SUCCESS);
}

TEST_F (PassThruApiTest, AFailedCommandOrUnknownModuleIsAFailure) {
  NVM_PASSTHROUGH_CMD Cmd = Identify ();
  EXPECT_EQ (nvm_send_device_passthrough_cmd (kUnknownUid, &Cmd), NVM_RC_UNKNOWN);
  FailCommand (kFirstHandle, 0x01, 0x00);
  EXPECT_EQ (nvm_send_device_passthrough_cmd (kFirstUid, &Cmd), NVM_RC_UNKNOWN);
}

}  // namespace
