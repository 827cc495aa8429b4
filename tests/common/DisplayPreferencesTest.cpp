/*
 * Checks how display preferences are taken from dimcfg.ini, or from built-in text when a test
 * writes no such file. A test writes the file, lets ConfFileInit load it into the global
 * gIniDictionary, and then reads it through ReadRunTimePreferences or GetDimmIdentifierPreference.
 * That dictionary outlives a single call, so it has to be freed before the next load.
 */
#include <common/DisplayPreferences.h>

#include <shim/ConfigFile.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DisplayPreferencesTest : public ::testing::Test {
protected:
  // The dictionary and file name are globals, so without this reset one test's configuration would
  // still be there for the next test.
  void TearDown () override
  {
    nvm_ini_free_dictionary (gIniDictionary);
    gIniDictionary  = nullptr;
    gIniFileName[0] = '\0';
  }

  ScratchDirectory  mScratch;
};

TEST_F (DisplayPreferencesTest, StoredValuesMissingValuesAndValuesOutOfRange)
{
  // The accepted edges are identifier 1 and size 8; 2 and 9 lie just outside. A missing value
  // reads as 0 and leaves the other value alone.
  const struct {
    const char  *pFile;
    UINT8       DimmIdentifier;
    UINT16      SizeUnit;
  } Cases[] = {
    { "CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 8\n", 1, 8 },
    { "CLI_DEFAULT_DIMM_ID = 1\n", 1, 0 },                      // missing size reads 0
    { "CLI_DEFAULT_SIZE = 4\n", 0, 4 },
    { "CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 9\n", 0, 0 }, // out of range resets both
    { "CLI_DEFAULT_DIMM_ID = 2\nCLI_DEFAULT_SIZE = 5\n", 0, 0 },
    { "CLI_DEFAULT_DIMM_ID = -1\nCLI_DEFAULT_SIZE = x\n", 0, 0 },
  };

  for (const auto &C : Cases) {
    DISPLAY_PREFERENCES  Prefs;

    SCOPED_TRACE (C.pFile);
    ScratchDirectory::Write ("dimcfg.ini", C.pFile);
    ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
    // Neither filler is an expected result, so a field the call leaves unwritten fails the checks.
    Prefs.DimmIdentifier = 0xAA;
    Prefs.SizeUnit       = 0xAAAA;
    ASSERT_EQ (ReadRunTimePreferences (&Prefs, DISPLAY_CLI_INFO), EFI_SUCCESS);
    EXPECT_EQ (Prefs.DimmIdentifier, C.DimmIdentifier);
    EXPECT_EQ (Prefs.SizeUnit, C.SizeUnit);
    // Clearing the pointer after the free keeps TearDown from freeing the last round's dictionary
    // again.
    nvm_ini_free_dictionary (gIniDictionary);
    gIniDictionary = nullptr;
  }
}

TEST_F (DisplayPreferencesTest, TheBuiltInTextGivesHandleAndGibibytes)
{
  DISPLAY_PREFERENCES  Prefs;

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (ReadRunTimePreferences (&Prefs, DISPLAY_GUI_INFO), EFI_SUCCESS);
  EXPECT_EQ (Prefs.DimmIdentifier, 0);
  EXPECT_EQ (Prefs.SizeUnit, 6);
}

TEST_F (DisplayPreferencesTest, BadArgumentsAreRefused)
{
  DISPLAY_PREFERENCES  Prefs;

  EXPECT_EQ (ReadRunTimePreferences (nullptr, DISPLAY_CLI_INFO), EFI_INVALID_PARAMETER);
  // DISPLAY_CLI_INFO and DISPLAY_GUI_INFO are both accepted above, so 2 is neither of them.
  EXPECT_EQ (ReadRunTimePreferences (&Prefs, 2), EFI_INVALID_PARAMETER);
}

// The same configuration file, read through the preference getter.
using DimmIdentifierPreferenceTest = DisplayPreferencesTest;

TEST_F (DimmIdentifierPreferenceTest, ReadsTheStoredChoice)
{
  UINT8  Identifier = 0xAA;

  ScratchDirectory::Write ("dimcfg.ini", "CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 3\n");
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (GetDimmIdentifierPreference (&Identifier), EFI_SUCCESS);
  EXPECT_EQ (Identifier, 1);
  EXPECT_EQ (GetDimmIdentifierPreference (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DimmIdentifierPreferenceTest, AnOutOfRangeChoiceFallsBackToTheHandle)
{
  UINT8  Identifier = 0xAA;

  // The same rule as in the table above: 2 is just past the largest accepted identifier, 1.
  ScratchDirectory::Write ("dimcfg.ini", "CLI_DEFAULT_DIMM_ID = 2\n");
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (GetDimmIdentifierPreference (&Identifier), EFI_SUCCESS);
  EXPECT_EQ (Identifier, 0);
}

} // namespace
