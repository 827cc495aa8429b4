// The effect text of a command-effect-log entry.

#include <cli/commands/ShowCelCommand.h>

#include <Library/MemoryAllocationLib.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EffectCase {
  UINT64       Entry;
  const char  *Text;
};

TEST (CommandEffectStringTest, NamesTheSetFlagsInBitOrder) {
  const EffectCase Cases[] = {
    { 0x0000000000000201ull, "N/A" },                 // no flag, opcode and sub-opcode only
    { 0x0000000500000201ull, "NE, DCC" },             // bits 32 and 34
    { 0x000001FF0000FFFFull, "NE, SSC, DCC, IDCC, QIO, IDDC, TM, DM, IDPC" },
    { 0x0000010000000000ull, "IDPC" },                // bit 40 alone
    { 0x8000020000000000ull, "" },                    // only bits above 40
  };
  for (const EffectCase &Case : Cases) {
    CHAR16 *pText = CommandEffectString (Case.Entry);
    ASSERT_NE (pText, nullptr);
    EXPECT_EQ (testsupport::Narrow (pText), Case.Text) << std::hex << Case.Entry;
    ReleasePool (pText);
  }
}

}  // namespace
