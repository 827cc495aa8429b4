/*
 * Checks how a source file is read into one terminated text, with files the tests write under
 * relative names and then read back through the shim's file system. A successful read of a file
 * with content hands over a pool buffer, which the test gives back with ReleasePool. An empty file
 * succeeds with a null pointer, and a missing or too large one fails with a null pointer.
 */
#include <cli/SourceDumpFile.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

class SourceDumpFileTest : public ::testing::Test {
protected:
  void SetUp () override {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  static void Write (const char *pName, const std::string &Bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // read; binary mode keeps each newline as one byte.
    std::ofstream (pName, std::ios::binary) << Bytes;
  }

  ScratchDirectory mScratch;
};

TEST_F (SourceDumpFileTest, TheWholeFileComesBackTerminated) {
  Write ("goal.txt", "#SocketID,DimmHandle,Capacity\n0,1,128\n");
  CHAR8 *pText = nullptr;
  ASSERT_EQ (ParseSourceDumpFile (u"goal.txt", nullptr, &pText), EFI_SUCCESS);
  ASSERT_NE (pText, nullptr);
  EXPECT_STREQ (pText, "#SocketID,DimmHandle,Capacity\n0,1,128\n");
  ReleasePool (pText);
}

TEST_F (SourceDumpFileTest, AnEmptyFileHasNoTextAndALargeOneIsRefused) {
  Write ("empty.txt", "");
  // A non-null start value proves that the call itself writes the null.
  CHAR8 *pText = reinterpret_cast<CHAR8 *> (1);
  EXPECT_EQ (ParseSourceDumpFile (u"empty.txt", nullptr, &pText), EFI_SUCCESS);
  EXPECT_EQ (pText, nullptr);

  // The limit itself is read; one byte more is not.
  Write ("limit.txt", std::string (SOURCE_DUMP_FILE_LIMIT, 'x'));
  ASSERT_EQ (ParseSourceDumpFile (u"limit.txt", nullptr, &pText), EFI_SUCCESS);
  ASSERT_NE (pText, nullptr);
  EXPECT_EQ (std::strlen (pText), static_cast<size_t> (SOURCE_DUMP_FILE_LIMIT));
  ReleasePool (pText);

  Write ("large.txt", std::string (SOURCE_DUMP_FILE_LIMIT + 1, 'x'));
  // pText still holds the released address here, so the null below must come from the refused
  // call.
  EXPECT_TRUE (EFI_ERROR (ParseSourceDumpFile (u"large.txt", nullptr, &pText)));
  EXPECT_EQ (pText, nullptr);
}

TEST_F (SourceDumpFileTest, MissingFilesAndArgumentsAreFailures) {
  CHAR8 *pText = nullptr;
  EXPECT_EQ (ParseSourceDumpFile (u"missing.txt", nullptr, &pText), EFI_NOT_FOUND);
  EXPECT_EQ (pText, nullptr);
  EXPECT_EQ (ParseSourceDumpFile (nullptr, nullptr, &pText), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseSourceDumpFile (u"missing.txt", nullptr, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
