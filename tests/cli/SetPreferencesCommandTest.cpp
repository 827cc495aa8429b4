// The App Direct setting of set -preferences split into its two size codes.

#include <cli/commands/SetPreferencesCommand.h>

#include <gtest/gtest.h>

namespace {

struct GranularityCase {
  const CHAR16  *pValue;
  EFI_STATUS    Status;
  UINT8         Imc;
  UINT8         Channel;
};

TEST (ParseAppDirectGranularityTest, GivesBothCodesOnlyForTwoKnownSizes) {
  const GranularityCase Cases[] = {
    { u"64B_128B", EFI_SUCCESS, 0x01, 0x02 },
    { u"256B_4KB", EFI_SUCCESS, 0x04, 0x40 },
    { u"1gb_4kb", EFI_SUCCESS, 0x80, 0x40 },  // letter case ignored
    { u"4KB", EFI_INVALID_PARAMETER, 0, 0 },
    { u"4KB_", EFI_INVALID_PARAMETER, 0, 0 },  // a separator at the end adds no part
    { u"4KB_4KB_4KB", EFI_INVALID_PARAMETER, 0, 0 },
    { u"4KB_2KB", EFI_INVALID_PARAMETER, 0, 0 },  // the known part is not kept either
    { u"_4KB", EFI_INVALID_PARAMETER, 0, 0 },
    { u"", EFI_INVALID_PARAMETER, 0, 0 },
  };
  for (const GranularityCase &Case : Cases) {
    UINT8 Imc     = 0x55;
    UINT8 Channel = 0x55;
    EXPECT_EQ (ParseAppDirectGranularity (Case.pValue, &Imc, &Channel), Case.Status);
    EXPECT_EQ (Imc, Case.Imc);
    EXPECT_EQ (Channel, Case.Channel);
  }
  EXPECT_EQ (ParseAppDirectGranularity (nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
