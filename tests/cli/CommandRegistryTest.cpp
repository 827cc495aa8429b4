#include <cli/Command.h>

#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace clitest;

namespace {

class RegisterCommandTest : public ::testing::Test, public CliSession {};

TEST_F (RegisterCommandTest, AppendsCopiesInOrderAndNumbersThem)
{
  COMMAND  Dimm   = ShowDimmTemplate ();
  COMMAND  Create = CreateGoalTemplate ();

  ASSERT_EQ (RegisterCommand (&Dimm), EFI_SUCCESS);
  ASSERT_EQ (RegisterCommand (&Create), EFI_SUCCESS);
  // No check for duplicates.
  ASSERT_EQ (RegisterCommand (&Dimm), EFI_SUCCESS);

  ASSERT_EQ (gRegisteredCommandCount, 3u);
  EXPECT_EQ (Create.CommandId, 1);
  EXPECT_EQ (Dimm.CommandId, 2);
  EXPECT_EQ (gRegisteredCommands[0].CommandId, 0);
  EXPECT_EQ (std::memcmp (&gRegisteredCommands[1], &Create, sizeof (COMMAND)), 0);
  EXPECT_EQ (std::memcmp (&gRegisteredCommands[2], &Dimm, sizeof (COMMAND)), 0);
}

TEST_F (RegisterCommandTest, InvalidTemplatesAreRefused)
{
  COMMAND  NoVerb = ShowDimmTemplate ();

  NoVerb.Verb[0] = 0;
  EXPECT_EQ (RegisterCommand (nullptr), EFI_ABORTED);
  EXPECT_EQ (RegisterCommand (&NoVerb), EFI_ABORTED);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (gRegisteredCommands, nullptr);
}

TEST_F (RegisterCommandTest, UnregisterEmptiesTheRegistryAndTheSyntaxError)
{
  RegisterFixtureTemplates ();
  ASSERT_EQ (ParseLine ("list"), EFI_INVALID_PARAMETER);
  ASSERT_NE (GetSyntaxError (), nullptr);

  UnregisterCommands ();
  EXPECT_EQ (gRegisteredCommands, nullptr);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (GetSyntaxError (), nullptr);
}

// --- Accessors of a parsed record ---------------------------------------------

class AccessorTest : public RegistryTest {
protected:
  static std::string TakeValue (CHAR16 *pValue) {
    std::string  Text = pValue == nullptr ? "<none>" : Narrow (pValue);

    ReleasePool (pValue);
    return Text;
  }
};

TEST_F (AccessorTest, OptionsAreFoundByTheSpellingTyped)
{
  ASSERT_EQ (ParseLine ("show -output nvmxml -v -dimm"), EFI_SUCCESS);

  EXPECT_TRUE (CommandHasOption (&mCmd, u"-output"));
  EXPECT_TRUE (CommandHasOption (&mCmd, u"-OUTPUT"));
  EXPECT_FALSE (CommandHasOption (&mCmd, u"-o"));
  EXPECT_FALSE (CommandHasOption (&mCmd, u"-out"));
  EXPECT_FALSE (CommandHasOption (&mCmd, u""));
  EXPECT_FALSE (CommandHasOption (&mCmd, nullptr));
  EXPECT_FALSE (CommandHasOption (nullptr, u"-v"));

  EXPECT_EQ (TakeValue (GetOptionValue (&mCmd, u"-output")), "nvmxml");
  EXPECT_EQ (TakeValue (GetOptionValue (&mCmd, u"-o")), "<none>");
  // Given without a value: an empty text, not none.
  EXPECT_EQ (TakeValue (GetOptionValue (&mCmd, u"-v")), "");
  EXPECT_EQ (TakeValue (GetOptionValue (nullptr, u"-v")), "<none>");
}

TEST_F (AccessorTest, TargetsAndTheirValues)
{
  ASSERT_EQ (ParseLine ("show -dimm -socket 0x1"), EFI_SUCCESS);

  EXPECT_TRUE (CommandHasTarget (&mCmd, u"-DIMM"));
  EXPECT_FALSE (CommandHasTarget (&mCmd, u"-dim"));
  EXPECT_FALSE (CommandHasTarget (&mCmd, nullptr));
  EXPECT_FALSE (CommandHasTarget (nullptr, u"-dimm"));

  ASSERT_NE (GetTargetValue (&mCmd, u"-dimm"), nullptr);
  EXPECT_EQ (Narrow (GetTargetValue (&mCmd, u"-dimm")), "");
  EXPECT_EQ (GetTargetValue (&mCmd, u"-socket"), mCmd.Targets[1].pValue);
  EXPECT_EQ (Narrow (GetTargetValue (&mCmd, u"-socket")), "0x1");
  EXPECT_EQ (GetTargetValue (&mCmd, u"-goal"), nullptr);
  EXPECT_EQ (GetTargetValue (&mCmd, nullptr), nullptr);
}

TEST_F (AccessorTest, PropertiesAndTheirValues)
{
  CHAR16  *pValue = nullptr;
  UINT16  Count   = 0;

  ASSERT_EQ (ParseLine ("create -goal MemoryMode=50 PersistentMemoryType="), EFI_SUCCESS);

  EXPECT_EQ (CommandHasProperty (&mCmd, u"memorymode"), EFI_SUCCESS);
  EXPECT_EQ (CommandHasProperty (&mCmd, u"NamespaceLabelVersion"), EFI_NOT_FOUND);
  EXPECT_EQ (CommandHasProperty (&mCmd, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CommandHasProperty (nullptr, u"MemoryMode"), EFI_INVALID_PARAMETER);

  ASSERT_EQ (GetPropertyValue (&mCmd, u"MemoryMode", &pValue), EFI_SUCCESS);
  EXPECT_EQ (pValue, mCmd.Properties[0].Value);
  EXPECT_EQ (Narrow (pValue), "50");
  // "Name=" is there, with an empty value.
  ASSERT_EQ (GetPropertyValue (&mCmd, u"PersistentMemoryType", &pValue), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pValue), "");
  EXPECT_EQ (GetPropertyValue (&mCmd, u"NamespaceLabelVersion", &pValue), EFI_NOT_FOUND);
  EXPECT_EQ (pValue, nullptr);
  EXPECT_EQ (GetPropertyValue (&mCmd, u"MemoryMode", nullptr), EFI_INVALID_PARAMETER);

  EXPECT_EQ (CountCommandProperties (&mCmd, &Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 2);
  EXPECT_EQ (CountCommandProperties (&mCmd, nullptr), EFI_INVALID_PARAMETER);

  // Named slots are counted wherever they are.
  COMMAND  Gaps{};
  CopyName (Gaps.Properties[5].Name, u"A");
  CopyName (Gaps.Properties[19].Name, u"B");
  EXPECT_EQ (CountCommandProperties (&Gaps, &Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 2);
}

TEST_F (AccessorTest, FreeCommandValuesReleasesEveryBuffer)
{
  ASSERT_EQ (ParseLine ("show -o text -dimm 1"), EFI_SUCCESS);
  FreeCommandValues (&mCmd);
  for (const OPTION &O : mCmd.Options) {
    EXPECT_EQ (O.pValue, nullptr);
  }

  for (const TARGET &T : mCmd.Targets) {
    EXPECT_EQ (T.pValue, nullptr);
  }

  // Released twice, and NULL: nothing happens.
  FreeCommandValues (&mCmd);
  FreeCommandValues (nullptr);
}

// --- Small helpers ------------------------------------------------------------------

TEST (IsStringInCommaListTest, WholeItemsIgnoringCase)
{
  const struct {
    const CHAR16  *List;
    const CHAR16  *Value;
    bool          Found;
  } Cases[] = {
    { u"text,nvmxml", u"NVMXML", true },
    { u"text,nvmxml", u"text", true },
    { u"text,nvmxml", u"xml", false },
    { u"text,nvmxml", u"text,nvmxml", false },
    { u"text", u"text", true },
    { u"", u"x", false },
    // Items are not trimmed.
    { u"a, b", u"b", false },
    { u"a, b", u" b", true },
    { u"a,,b", u"b", true },
    { u"a,", u"", false },
    { nullptr, u"x", false },
    { u"x", nullptr, false },
  };

  for (const auto &C : Cases) {
    EXPECT_EQ (IsStringInCommaList (C.List, C.Value) != FALSE, C.Found)
      << Narrow (C.List) << " / " << Narrow (C.Value);
  }
}

TEST (RecordCommandNameTest, NeedsAName)
{
  const std::u16string  Long (100, u'n');

  EXPECT_EQ (RecordCommandName (nullptr, 1, u"x"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RecordCommandName (u"load", 3, nullptr), EFI_SUCCESS);
  // Longer names are cut, never written past the store.
  EXPECT_EQ (RecordCommandName (Long.c_str (), -1, Long.c_str ()), EFI_SUCCESS);
}

}  // namespace
