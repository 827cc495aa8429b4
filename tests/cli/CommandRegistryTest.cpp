/*
 * Checks the command registry, the lookups on a parsed command record and two small string
 * helpers. The registry tests hand COMMAND templates to RegisterCommand and compare the global
 * gRegisteredCommands array and its count with what went in. The accessor tests first parse a real
 * command line, which fills mCmd with the options, targets and properties that the lookups then
 * search. Ownership differs between the lookups: the text from GetOptionValue is released by the
 * test, while GetTargetValue and GetPropertyValue return pointers into the record itself.
 */
#include <cli/Command.h>
#include <cli/NvmDimmCli.h>

#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

using namespace clitest;

namespace {

// These tests count from an empty registry: three registrations must give a count of exactly 3, so
// nothing may be registered before a test body runs.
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
  // RegisterCommand writes the id it assigns back into the caller's template. Dimm gets 0 on its
  // first call and 2 on its second, while the copy already stored in slot 0 keeps 0.
  EXPECT_EQ (Create.CommandId, 1);
  EXPECT_EQ (Dimm.CommandId, 2);
  EXPECT_EQ (gRegisteredCommands[0].CommandId, 0);
  // The whole record can be compared because the template carries the id of its latest copy. Slot
  // 0 is left out: Dimm now holds id 2, so the two would differ there.
  EXPECT_EQ (std::memcmp (&gRegisteredCommands[1], &Create, sizeof (COMMAND)), 0);
  EXPECT_EQ (std::memcmp (&gRegisteredCommands[2], &Dimm, sizeof (COMMAND)), 0);
}

TEST_F (RegisterCommandTest, InvalidTemplatesAreRefused)
{
  COMMAND  NoVerb = ShowDimmTemplate ();

  // An empty verb alone makes a template invalid; its targets are still those of a good one.
  NoVerb.Verb[0] = 0;
  EXPECT_EQ (RegisterCommand (nullptr), EFI_ABORTED);
  EXPECT_EQ (RegisterCommand (&NoVerb), EFI_ABORTED);
  // A refusal must leave no trace: the count stays 0 and no array is allocated.
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (gRegisteredCommands, nullptr);
}

TEST_F (RegisterCommandTest, UnregisterEmptiesTheRegistryAndTheSyntaxError)
{
  RegisterFixtureTemplates ();
  // The failed parse leaves a syntax error behind. Without it the final check would pass with
  // nothing to clear.
  ASSERT_EQ (ParseLine ("list"), EFI_INVALID_PARAMETER);
  ASSERT_NE (GetSyntaxError (), nullptr);

  UnregisterCommands ();
  EXPECT_EQ (gRegisteredCommands, nullptr);
  EXPECT_EQ (gRegisteredCommandCount, 0u);
  EXPECT_EQ (GetSyntaxError (), nullptr);
}

// The registry of a run: every template in its place, with its targets in
// template order ("?" marks one that may be left out).
TEST_F (RegisterCommandTest, RegistersEveryCommandInItsPlace)
{
  // Position matters here, since it equals the CommandId: a command registered in the middle
  // shifts the ids of all that follow, and also the numbers in kWithoutBinding.
  static const char *const  kExpected[] = {
    "help",
    "version",
    "show -topology -dimm? -socket?",
    "show -socket",
    "show -dimm -socket?",
    "show -memoryresources",
    "show -system -capabilities",
    "create -dimm? -goal -socket?",
    "show -dimm? -goal -socket?",
    "dump -system -config",
    "load -dimm? -goal -socket?",
    "delete -dimm? -goal -socket?",
    "set -dimm",
    "show -region -socket?",
    "show -sensor -dimm?",
    "set -sensor -dimm?",
    "show -dimm? -performance",
    "show -dimm? -firmware",
    "load -dimm",
    "show -preferences",
    "set -preferences",
    "dump -support",
    "start -diagnostic -dimm?",
    "show -error -dimm?",
    "dump -debug -dimm?",
    "show -system",
    "show -dimm? -pcd",
    "delete -dimm? -pcd",
    "show -dimm? -cap",
    "show -cel -dimm?",
    "start -session -mode -tag?",
    "dump -session",
    "load -session",
    "show -session",
    "stop -session",
  };
  // Only these run without the driver bound (dump -session needs it).
  static const UINT32  kWithoutBinding[] = { 2, 31, 33, 34, 35 };

  ASSERT_EQ (RegisterCommands (), EFI_SUCCESS);
  // This has to stop the test on a mismatch, because the loop below indexes kExpected by the
  // registry's count.
  ASSERT_EQ (gRegisteredCommandCount, ARRAY_SIZE (kExpected));
  for (UINT32 Index = 0; Index < gRegisteredCommandCount; Index++) {
    const COMMAND  &Registered = gRegisteredCommands[Index];
    std::string    Line        = Narrow (Registered.Verb);

    for (const TARGET &Target : Registered.Targets) {
      // Unused target slots have an empty name and add nothing to the line.
      if (Target.Name[0] != 0) {
        Line += " " + Narrow (Target.Name) + (Target.Required ? "" : "?");
      }
    }
    SCOPED_TRACE (Index + 1);
    EXPECT_EQ (Line, kExpected[Index]);
    EXPECT_EQ (Registered.CommandId, Index);
    // kWithoutBinding counts from 1, hence Index + 1: entry 31 is "start -session" at index 30,
    // and 32, "dump -session", is absent.
    EXPECT_EQ (Registered.ExcludeDriverBinding != FALSE,
               std::find (std::begin (kWithoutBinding), std::end (kWithoutBinding), Index + 1) != std::end (kWithoutBinding));
  }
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
  // The short and long spellings are not mapped to each other, so a caller that accepts both has
  // to ask for both.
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

  // A target typed without a value yields an empty text; nullptr is kept for a target that was not
  // given, such as -goal below.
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

  // The result is a status, not a truth value: EFI_SUCCESS is 0, so testing it as a boolean would
  // turn the answer round.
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
  // pValue still pointed at the previous property's text, so this shows that a failed lookup
  // resets it.
  EXPECT_EQ (pValue, nullptr);
  EXPECT_EQ (GetPropertyValue (&mCmd, u"MemoryMode", nullptr), EFI_INVALID_PARAMETER);

  EXPECT_EQ (CountCommandProperties (&mCmd, &Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 2);
  EXPECT_EQ (CountCommandProperties (&mCmd, nullptr), EFI_INVALID_PARAMETER);

  // Named slots are counted wherever they are.
  COMMAND  Gaps{};
  // Slots 5 and 19 are named with empty ones before and between them, so a count that stopped at
  // the first empty slot would give 0.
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
    // The pointers are cleared as well as released, which is what lets the second call below do
    // nothing.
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
  // An item must match as a whole, so "xml" does not match "nvmxml", and a value that itself
  // contains a comma matches nothing.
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
  // Only the first name is required; a null third argument is accepted.
  EXPECT_EQ (RecordCommandName (u"load", 3, nullptr), EFI_SUCCESS);
  // Longer names are cut, never written past the store.
  EXPECT_EQ (RecordCommandName (Long.c_str (), -1, Long.c_str ()), EFI_SUCCESS);
}

}  // namespace
