/*
 * Checks ParseSourceDumpFile against files in a scratch directory, with the shim boot services and
 * file system installed before each test. A file with content comes back as one terminated pool
 * text, which the caller releases.
 */
#include <cli/SourceDumpFile.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class GoalFileReaderTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  ScratchDirectory  mScratch;
};

TEST_F (GoalFileReaderTest, ReadsTheWholeFileAsOneTerminatedText)
{
  const std::string  Text = "#header\n0,1,128,64,64,0,1,0,0,0\n";
  CHAR8              *pText = NULL;

  ScratchDirectory::Write ("goal.txt", Text);
  ASSERT_EQ (ParseSourceDumpFile (u"goal.txt", NULL, &pText), EFI_SUCCESS);
  ASSERT_NE (pText, nullptr);
  EXPECT_EQ (std::string (pText), Text);
  ReleasePool (pText);
}

TEST_F (GoalFileReaderTest, EmptyFileGivesNoTextAndBadInputFails)
{
  // The pointer starts as a non-null value, so the null check below proves that the call cleared
  // it.
  CHAR8  *pText = (CHAR8 *)1;

  ScratchDirectory::Write ("empty.txt", "");
  EXPECT_EQ (ParseSourceDumpFile (u"empty.txt", NULL, &pText), EFI_SUCCESS);
  EXPECT_EQ (pText, nullptr);

  EXPECT_TRUE (EFI_ERROR (ParseSourceDumpFile (u"missing.txt", NULL, &pText)));
  EXPECT_EQ (pText, nullptr);

  // One byte above 1 MiB (1048577 bytes) is refused, and the text pointer stays null as for a
  // missing file.
  ScratchDirectory::Write ("large.txt", std::string (SIZE_1MB + 1, '#'));
  EXPECT_TRUE (EFI_ERROR (ParseSourceDumpFile (u"large.txt", NULL, &pText)));
  EXPECT_EQ (pText, nullptr);

  EXPECT_EQ (ParseSourceDumpFile (NULL, NULL, &pText), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseSourceDumpFile (u"goal.txt", NULL, NULL), EFI_INVALID_PARAMETER);
}

}  // namespace
