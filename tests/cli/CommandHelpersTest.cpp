#include <cli/CommandHelpers.h>

#include <shim/ConfigFile.h>
#include <shim/ShellParameters.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace fs = std::filesystem;

namespace {

TEST (EfiStatusToExitCodeTest, MapsEveryKindOfStatus)
{
  const struct {
    EFI_STATUS  Status;
    UINT32      Code;
  } Cases[] = {
    { EFI_SUCCESS, 0 },
    { EFI_INVALID_PARAMETER, 201 },
    { 2, 201 },
    { EFI_ALREADY_STARTED, 20 },
    { 20, 1 },
    { EFI_LOAD_ERROR, 1 },
    { EFI_NOT_FOUND, 1 },
    { EFI_WARN_WRITE_FAILURE, 1 },
    { EFI_WARN_UNKNOWN_GLYPH, 1 },
    { MAX_UINT64, 1 },
  };

  for (const auto &C : Cases) {
    EXPECT_EQ (EfiStatusToExitCode (C.Status), C.Code) << std::hex << C.Status;
  }
}

class DumpToFileTest : public ::testing::Test {
protected:
  ScratchDirectory  mScratch;
};

TEST_F (DumpToFileTest, WritesTheBytesIntoACreatedOrEmptiedFile)
{
  const char  Data[] = { 'a', '\0', '\n', '\r', 'z' };

  ScratchDirectory::Write ("out.bin", "a much longer old content");
  ASSERT_EQ (DumpToFile (u"out.bin", sizeof (Data), Data, FALSE), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("out.bin"), std::string (Data, sizeof (Data)));

  ASSERT_EQ (DumpToFile (u"empty.bin", 0, nullptr, TRUE), EFI_SUCCESS);
  EXPECT_EQ (fs::file_size ("empty.bin"), 0u);
}

TEST_F (DumpToFileTest, FailuresAreReportedNotSwallowed)
{
  const char  Data[] = "data";

  // The directory is missing.
  EXPECT_EQ (DumpToFile (u"missing/out.bin", 4, Data, FALSE), EFI_INVALID_PARAMETER);
#ifndef _WIN32
  // The bytes reach this device only at flush or close, where the write fails
  // (Windows has none such).
  ASSERT_TRUE (fs::exists ("/dev/full"));
  EXPECT_EQ (DumpToFile (u"/dev/full", 4, Data, FALSE), EFI_INVALID_PARAMETER);
#endif
  // A directory is no file to write.
  fs::create_directory ("dir");
  EXPECT_EQ (DumpToFile (u"dir", 4, Data, FALSE), EFI_INVALID_PARAMETER);

  EXPECT_EQ (DumpToFile (nullptr, 4, Data, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DumpToFile (u"out.bin", 4, nullptr, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_FALSE (fs::exists ("out.bin"));

  // A character above 0xFF would be cut to another name ("aA.bin").
  EXPECT_EQ (DumpToFile (u"a\u0141.bin", 4, Data, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_FALSE (fs::exists ("aA.bin"));
}

TEST (ResolveFilePathTest, CopiesAPathThatFitsAndRefusesOneThatDoesNot)
{
  CHAR16                    Result[RESOLVED_FILE_PATH_SIZE];
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath = nullptr;

  ASSERT_EQ (ResolveFilePath (u"dir/goal.txt", Result, &pDevicePath), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Result), u"dir/goal.txt");
  EXPECT_EQ (pDevicePath, nullptr);

  std::u16string  Longest (RESOLVED_FILE_PATH_SIZE - 1, u'p');
  ASSERT_EQ (ResolveFilePath (Longest.c_str (), Result, &pDevicePath), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Result), Longest);

  // Cut to 1,023 characters it would name another file.
  Result[0] = u'\0';
  std::u16string  TooLong (RESOLVED_FILE_PATH_SIZE, u'p');
  EXPECT_EQ (ResolveFilePath (TooLong.c_str (), Result, &pDevicePath), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Result[0], u'\0');

  EXPECT_EQ (ResolveFilePath (nullptr, Result, &pDevicePath), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ResolveFilePath (u"a", nullptr, &pDevicePath), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ResolveFilePath (u"a", Result, nullptr), EFI_INVALID_PARAMETER);
}

class DimmIdentifierPreferenceTest : public ::testing::Test {
protected:
  void TearDown () override
  {
    nvm_ini_free_dictionary (gIniDictionary);
    gIniDictionary  = nullptr;
    gIniFileName[0] = '\0';
  }

  ScratchDirectory  mScratch;
};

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

  ScratchDirectory::Write ("dimcfg.ini", "CLI_DEFAULT_DIMM_ID = 2\n");
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (GetDimmIdentifierPreference (&Identifier), EFI_SUCCESS);
  EXPECT_EQ (Identifier, 0);
}

} // namespace
