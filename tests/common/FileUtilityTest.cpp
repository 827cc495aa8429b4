/*
 * Exercises file opening, reading, writing and path resolution against real files in a scratch
 * directory. Reads go through an EFI file handle supplied by the shim services, which
 * FileUtilityTest installs before its tests, while the dump and path tests run without that setup.
 * Results are checked from outside with std::filesystem or ScratchDirectory, so a wrong status and
 * a wrong effect on disk are both noticed. Handles must be closed, and buffers returned by
 * FileRead released, by the test.
 */
#include <common/FileUtility.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class FileUtilityTest : public ::testing::Test {
protected:
  // A failed ASSERT here makes googletest skip the test body, so no test runs without boot
  // services and a file system.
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

  // Binary and text mode are both tried, since either could create the file as a side effect of
  // opening it.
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
  // The volume "fs0:" is dropped and exactly one separator joins the parts, so both spellings must
  // lead to \dir\a.bin. Finding the 5 bytes written above proves that the right file was opened.
  for (const CHAR16 *pDirectory : { u"fs0:\\dir", u"fs0:\\dir\\" }) {
    ASSERT_EQ (OpenFile (u"a.bin", &Handle, pDirectory, FALSE), EFI_SUCCESS);
    ASSERT_EQ (GetFileSize (Handle, &Size), EFI_SUCCESS);
    EXPECT_EQ (Size, 5u);
    Handle->Close (Handle);
  }

  // A path from the root ignores the working directory.
  EXPECT_EQ (OpenFile (u"\\dir\\a.bin", &Handle, u"fs0:\\other", FALSE), EFI_SUCCESS);
  // Had the working directory been joined as well, the path would have started with \other, where
  // no file was written, and the open would have failed.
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
  // One argument is null in each of these three calls: the path, the size pointer, then the buffer
  // pointer. Size and pBuffer may stay uninitialized because nothing reads them here.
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
  // The length comes from Size, so the comparison does not depend on a terminator after the data.
  EXPECT_EQ (std::string (static_cast<const char *>(pBuffer), Size), "line one\nline two\n");
  ReleasePool (pBuffer);

  // An empty file is read as no data.
  ScratchDirectory::Write ("empty.bin", "");
  // Starting from a non-null dummy proves that FileRead itself sets the pointer to null for an
  // empty file. The dummy must never be dereferenced or released.
  pBuffer = reinterpret_cast<VOID *>(1);
  ASSERT_EQ (FileRead (u"empty.bin", nullptr, 0, TRUE, &Size, &pBuffer), EFI_SUCCESS);
  EXPECT_EQ (pBuffer, nullptr);
  EXPECT_EQ (Size, 0u);

  // One byte over the limit gives no buffer; no limit reads it.
  ScratchDirectory::Write ("big.bin", std::string (2 * SIZE_1MB, 'x'));
  EXPECT_EQ (FileRead (u"big.bin", nullptr, FILE_READ_TEXT_LIMIT, FALSE, &Size, &pBuffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (pBuffer, nullptr);
  ScratchDirectory::Write ("limit.bin", std::string (SIZE_1MB + 1, 'x'));
  // This file has 1,048,577 bytes and is read in binary mode, while the 2 MiB one above was read
  // as text, so the limit holds in both modes.
  EXPECT_EQ (FileRead (u"limit.bin", nullptr, FILE_READ_TEXT_LIMIT, TRUE, &Size, &pBuffer), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (pBuffer, nullptr);
  // A limit of 0 means no limit, not an allowance of zero bytes.
  ASSERT_EQ (FileRead (u"big.bin", nullptr, 0, TRUE, &Size, &pBuffer), EFI_SUCCESS);
  EXPECT_EQ (Size, 2 * SIZE_1MB);
  ReleasePool (pBuffer);

  // The pointer still holds the buffer just released, so the null check below shows that a failed
  // read clears it and leaves no dangling pointer.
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
  // An empty string is refused like a null one, and neither may change the file, as the final
  // comparison shows.
  EXPECT_EQ (FileWriteAsciiStr (Handle, ""), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileWriteAsciiStr (Handle, nullptr), EFI_INVALID_PARAMETER);
  Handle->Close (Handle);
  // Read only after the close. Two calls append in order, and a terminator written by either would
  // show up as an extra zero byte.
  EXPECT_EQ (ScratchDirectory::Read ("out.txt"), "first second");
}

class DumpToFileTest : public ::testing::Test {
protected:
  ScratchDirectory  mScratch;
};

TEST_F (DumpToFileTest, WritesTheBytesIntoACreatedOrEmptiedFile)
{
  // The zero byte would stop a string-based write after one byte, and the line-end characters
  // would reveal any newline translation. There is no terminator, so sizeof gives exactly 5.
  const char  Data[] = { 'a', '\0', '\n', '\r', 'z' };

  // The old content is longer than the new, so a file that was overwritten but not emptied would
  // keep a tail.
  ScratchDirectory::Write ("out.bin", "a much longer old content");
  ASSERT_EQ (DumpToFile (u"out.bin", sizeof (Data), Data, FALSE), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("out.bin"), std::string (Data, sizeof (Data)));

  // Null data is accepted when the size is 0, and the file is still created; with size 4 the test
  // below expects a refusal.
  ASSERT_EQ (DumpToFile (u"empty.bin", 0, nullptr, TRUE), EFI_SUCCESS);
  EXPECT_EQ (std::filesystem::file_size ("empty.bin"), 0u);
}

TEST_F (DumpToFileTest, FailuresAreReportedNotSwallowed)
{
  const char  Data[] = "data";

  // The directory is missing.
  EXPECT_EQ (DumpToFile (u"missing/out.bin", 4, Data, FALSE), EFI_INVALID_PARAMETER);
#ifndef _WIN32
  // The bytes reach this device only at flush or close, where the write fails
  // (Windows has none such).
  ASSERT_TRUE (std::filesystem::exists ("/dev/full"));
  // An implementation that checked only the write call would report success here, because the
  // buffered bytes have not reached the device by then.
  EXPECT_EQ (DumpToFile (u"/dev/full", 4, Data, FALSE), EFI_INVALID_PARAMETER);
#endif
  // A directory is no file to write.
  std::filesystem::create_directory ("dir");
  EXPECT_EQ (DumpToFile (u"dir", 4, Data, FALSE), EFI_INVALID_PARAMETER);

  EXPECT_EQ (DumpToFile (nullptr, 4, Data, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DumpToFile (u"out.bin", 4, nullptr, FALSE), EFI_INVALID_PARAMETER);
  // The null data must be refused before the file is opened, or an empty out.bin would be left
  // behind.
  EXPECT_FALSE (std::filesystem::exists ("out.bin"));

  // A character above 0xFF would be cut to another name ("aA.bin").
  EXPECT_EQ (DumpToFile (u"a\u0141.bin", 4, Data, FALSE), EFI_INVALID_PARAMETER);
  // Keeping only the low byte of 0x0141 gives 0x41, which is 'A', so this is the name a silent cut
  // would have produced.
  EXPECT_FALSE (std::filesystem::exists ("aA.bin"));
}

TEST_F (DumpToFileTest, AUtf8NameNamesExactlyThatFile)
{
  const char  Data[] = "data";

  // Each CHAR16 below 0x100 is one byte of the name: "caf\xC3\xA9.bin" is UTF-8 for "café.bin".
  ASSERT_EQ (DumpToFile (u"caf\u00C3\u00A9.bin", 4, Data, FALSE), EFI_SUCCESS);
  std::ifstream  In ("caf\xC3\xA9.bin", std::ios::binary);
  ASSERT_TRUE (In.good ());
  std::string  Read ((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  EXPECT_EQ (Read, "data");
#ifndef _WIN32
  // The directory holds that one name, byte for byte.
  std::vector<std::string>  Names;
  // Listing the directory also catches a second file under a re-encoded name, which opening the
  // expected name alone would miss.
  for (const auto &Entry : std::filesystem::directory_iterator (".")) {
    Names.push_back (Entry.path ().filename ().string ());
  }

  EXPECT_EQ (Names, std::vector<std::string>{ "caf\xC3\xA9.bin" });
#endif
}

TEST (ResolveFilePathTest, CopiesAPathThatFitsAndRefusesOneThatDoesNot)
{
  CHAR16                    Result[RESOLVED_FILE_PATH_SIZE];
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath = nullptr;

  ASSERT_EQ (ResolveFilePath (u"dir/goal.txt", Result, &pDevicePath), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Result), u"dir/goal.txt");
  EXPECT_EQ (pDevicePath, nullptr);

  // The buffer size counts the terminator, so the longest path that fits has one character less.
  // The next case adds a single character and must fail.
  std::u16string  Longest (RESOLVED_FILE_PATH_SIZE - 1, u'p');
  ASSERT_EQ (ResolveFilePath (Longest.c_str (), Result, &pDevicePath), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Result), Longest);

  // Cut to 1,023 characters it would name another file.
  Result[0] = u'\0';
  std::u16string  TooLong (RESOLVED_FILE_PATH_SIZE, u'p');
  EXPECT_EQ (ResolveFilePath (TooLong.c_str (), Result, &pDevicePath), EFI_INVALID_PARAMETER);
  // Result was cleared beforehand, since it still held the longest path; a refusal must not leave
  // a partly copied name in it.
  EXPECT_EQ (Result[0], u'\0');

  EXPECT_EQ (ResolveFilePath (nullptr, Result, &pDevicePath), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ResolveFilePath (u"a", nullptr, &pDevicePath), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ResolveFilePath (u"a", Result, nullptr), EFI_INVALID_PARAMETER);
}

} // namespace
