#include <common/FileUtility.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class FileUtilityTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  ScratchDirectory  mScratch;
};

TEST_F (FileUtilityTest, AReadNeverCreatesAMissingFile)
{
  EFI_FILE_HANDLE  Handle = nullptr;

  for (BOOLEAN Binary : { TRUE, FALSE }) {
    SCOPED_TRACE (Binary ? "binary" : "text");
    EXPECT_EQ (OpenFileWithFlag (u"missing.bin", &Handle, nullptr, FALSE, Binary), EFI_NOT_FOUND);
    EXPECT_FALSE (std::filesystem::exists ("missing.bin"));
  }

  // Creating is what the create flag is for.
  ASSERT_EQ (OpenFile (u"made.bin", &Handle, nullptr, TRUE), EFI_SUCCESS);
  Handle->Close (Handle);
  EXPECT_TRUE (std::filesystem::exists ("made.bin"));
}

TEST_F (FileUtilityTest, WorkingDirectoryIsJoinedAndItsVolumeDropped)
{
  EFI_FILE_HANDLE  Handle = nullptr;
  UINT64           Size   = 0;

#ifdef _WIN32
  GTEST_SKIP () << "the joined path names the root of the current drive";
#endif
  // The joined path keeps its "\" separators, so here it is one file name.
  ScratchDirectory::Write ("\\dir\\a.bin", "12345");
  for (const CHAR16 *pDirectory : { u"fs0:\\dir", u"fs0:\\dir\\" }) {
    ASSERT_EQ (OpenFile (u"a.bin", &Handle, pDirectory, FALSE), EFI_SUCCESS);
    ASSERT_EQ (GetFileSize (Handle, &Size), EFI_SUCCESS);
    EXPECT_EQ (Size, 5u);
    Handle->Close (Handle);
  }

  // A path from the root ignores the working directory.
  EXPECT_EQ (OpenFile (u"\\dir\\a.bin", &Handle, u"fs0:\\other", FALSE), EFI_SUCCESS);
  Handle->Close (Handle);
}

TEST_F (FileUtilityTest, BadArgumentsAreRefused)
{
  EFI_FILE_HANDLE  Handle = nullptr;
  UINT64           Size;
  VOID             *pBuffer;

  EXPECT_EQ (OpenFileWithFlag (nullptr, &Handle, nullptr, FALSE, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (OpenFileWithFlag (u"", &Handle, nullptr, FALSE, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (OpenFileWithFlag (u"a", nullptr, nullptr, FALSE, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFileSize (nullptr, &Size), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileRead (nullptr, nullptr, 0, TRUE, &Size, &pBuffer), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileRead (u"a", nullptr, 0, TRUE, nullptr, &pBuffer), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileRead (u"a", nullptr, 0, TRUE, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileWriteAsciiStr (nullptr, "x"), EFI_INVALID_PARAMETER);
}

TEST_F (FileUtilityTest, FileReadReadsWholeFilesWithinTheLimit)
{
  UINT64  Size    = 0;
  VOID    *pBuffer = nullptr;

  ScratchDirectory::Write ("text.txt", "line one\nline two\n");
  ASSERT_EQ (FileRead (u"text.txt", nullptr, FILE_READ_TEXT_LIMIT, FALSE, &Size, &pBuffer), EFI_SUCCESS);
  ASSERT_NE (pBuffer, nullptr);
  EXPECT_EQ (std::string (static_cast<const char *>(pBuffer), Size), "line one\nline two\n");
  ReleasePool (pBuffer);

  // An empty file is read as no data.
  ScratchDirectory::Write ("empty.bin", "");
  pBuffer = reinterpret_cast<VOID *>(1);
  ASSERT_EQ (FileRead (u"empty.bin", nullptr, 0, TRUE, &Size, &pBuffer), EFI_SUCCESS);
  EXPECT_EQ (pBuffer, nullptr);
  EXPECT_EQ (Size, 0u);

  // One byte over the limit gives no buffer; no limit reads it.
  ScratchDirectory::Write ("big.bin", std::string (2 * SIZE_1MB, 'x'));
  EXPECT_EQ (FileRead (u"big.bin", nullptr, FILE_READ_TEXT_LIMIT, FALSE, &Size, &pBuffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (pBuffer, nullptr);
  ScratchDirectory::Write ("limit.bin", std::string (SIZE_1MB + 1, 'x'));
  EXPECT_EQ (FileRead (u"limit.bin", nullptr, FILE_READ_TEXT_LIMIT, TRUE, &Size, &pBuffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (pBuffer, nullptr);
  ASSERT_EQ (FileRead (u"big.bin", nullptr, 0, TRUE, &Size, &pBuffer), EFI_SUCCESS);
  EXPECT_EQ (Size, 2 * SIZE_1MB);
  ReleasePool (pBuffer);

  EXPECT_EQ (FileRead (u"missing.bin", nullptr, 0, TRUE, &Size, &pBuffer), EFI_NOT_FOUND);
  EXPECT_EQ (pBuffer, nullptr);
  EXPECT_FALSE (std::filesystem::exists ("missing.bin"));
}

TEST_F (FileUtilityTest, FileWriteAsciiStrWritesTheTextWithoutItsTerminator)
{
  EFI_FILE_HANDLE  Handle = nullptr;

  ASSERT_EQ (OpenFileText (u"out.txt", &Handle, nullptr, TRUE), EFI_SUCCESS);
  EXPECT_EQ (FileWriteAsciiStr (Handle, "first "), EFI_SUCCESS);
  EXPECT_EQ (FileWriteAsciiStr (Handle, "second"), EFI_SUCCESS);
  EXPECT_EQ (FileWriteAsciiStr (Handle, ""), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileWriteAsciiStr (Handle, nullptr), EFI_INVALID_PARAMETER);
  Handle->Close (Handle);
  EXPECT_EQ (ScratchDirectory::Read ("out.txt"), "first second");
}

} // namespace
