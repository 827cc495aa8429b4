// OsMakeDirs: every prefix that ends at a separator, by the separator the
// path uses.

#include <os/Os.h>

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class MakeDirs : public ::testing::Test {
protected:
  ostest::ScratchDirectory mScratch;
};

// Whatever follows the last separator counts as a file name and is not created. With a trailing
// separator nothing follows it, so the last directory, "pbr" under "tmp", is made too.
TEST_F (MakeDirs, CreatesEveryPrefixButTheLastPart) {
  const std::string Base = mScratch.Root ().string ();

  EXPECT_EQ (OsMakeDirs ((Base + "/pbr/sessions/file.pbr").c_str ()), 0);
  EXPECT_TRUE (fs::is_directory (mScratch.Root () / "pbr" / "sessions"));
  EXPECT_FALSE (fs::exists (mScratch.Root () / "pbr" / "sessions" / "file.pbr"));

  EXPECT_EQ (OsMakeDirs ((Base + "/tmp/pbr/").c_str ()), 0);
  EXPECT_TRUE (fs::is_directory (mScratch.Root () / "tmp" / "pbr"));
}

TEST_F (MakeDirs, BackslashSeparatesWhenThereIsNoSlash) {
  // The path under test must hold no slash, so it has to be relative. The working directory
  // belongs to the whole process and is put back before the checks.
  const fs::path Saved = fs::current_path ();
  fs::current_path (mScratch.Root ());

  EXPECT_EQ (OsMakeDirs ("a\\b\\c"), 0);

  fs::current_path (Saved);
  // On Linux "a\b" is one name beside "a"; on Windows it is a inside a.
  EXPECT_TRUE (fs::is_directory (mScratch.Root () / "a"));
  EXPECT_TRUE (fs::is_directory (mScratch.Root () / "a\\b"));
  EXPECT_FALSE (fs::exists (mScratch.Root () / "a\\b\\c"));
}

TEST_F (MakeDirs, ExistingPrefixesAreNoError) {
  const std::string Path = mScratch.Root ().string () + "/x/y/";
  EXPECT_EQ (OsMakeDirs (Path.c_str ()), 0);
  EXPECT_EQ (OsMakeDirs (Path.c_str ()), 0);
  // The root exists already, and an empty path or a bare name has no prefix to create. None of
  // these is an error.
  EXPECT_EQ (OsMakeDirs ("/"), 0);
  EXPECT_EQ (OsMakeDirs (""), 0);
  EXPECT_EQ (OsMakeDirs ("name"), 0);
}

TEST_F (MakeDirs, PrefixThatCannotBeMadeFails) {
  // A regular file stands where the prefix "file" would have to be a directory, so nothing can be
  // created below it.
  std::ofstream (mScratch.Root () / "file") << "x";
  EXPECT_EQ (OsMakeDirs ((mScratch.Root ().string () + "/file/sub/x").c_str ()), -1);
  EXPECT_EQ (OsMakeDirs (nullptr), -1);
}

}  // namespace
