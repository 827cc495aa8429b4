// The per-boot directory of the registry store and the lock files: made
// private, and refused when it is not ours alone.

#include <os/Os.h>
#include <os/linux/OsLinux.h>

#include "../OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the runtime directory through the registry and mutex calls that depend on it, with
// TMPDIR pointing into a scratch directory. The fixture works out the expected path itself, and
// the tests then let the first write create that directory, put something unsuitable in its place,
// or damage a value file inside it. Reads that fail must still hand out the caller's default. A
// refused directory or name must stop the mutex as well as the registry.
class RuntimeDirectory : public ::testing::Test {
protected:
  // The name joins the effective user ID and the kernel's boot ID, so each user has a separate
  // directory and a restart leads to a new one.
  std::string Expected () const {
    std::ifstream BootId ("/proc/sys/kernel/random/boot_id");
    std::string   Id;
    std::getline (BootId, Id);
    return mScratch.Path ("dimcfg-" + std::to_string (geteuid ()) + "-" + Id);
  }

  // Must stay declared before mTemporary, whose initializer reads its path; members are
  // initialized in order of declaration.
  ostest::ScratchDirectory  mScratch;
  ostest::ScopedEnvironment mTemporary{ "TMPDIR", mScratch.Root ().string () };
};

TEST_F (RuntimeDirectory, MadePrivateOnFirstWrite) {
  char Path[OS_LINUX_PATH_SIZE];
  // With FALSE the call only looks and does not create: it fails here and succeeds after the write
  // below.
  EXPECT_EQ (OsRuntimeDirectory (Path, sizeof (Path), FALSE), -1);

  ASSERT_EQ (OsWriteRegistryDword ("pbr_mode", 1), OS_REGISTRY_SUCCESS);
  ASSERT_EQ (OsRuntimeDirectory (Path, sizeof (Path), FALSE), 0);
  EXPECT_EQ (std::string (Path), Expected ());
  struct stat Info;
  ASSERT_EQ (stat (Path, &Info), 0);
  EXPECT_EQ (Info.st_mode & 0777, 0700u);
  EXPECT_TRUE (fs::is_regular_file (std::string (Path) + "/pbr_mode.dword"));
}

TEST_F (RuntimeDirectory, DirectoryNotOursAloneIsRefused) {
  struct Case {
    const char *Name;
    void (*Spoil) (const std::string &Directory, const std::string &Scratch);
    bool NeedsRoot;
  };
  const Case Cases[] = {
    { "open to the group", [] (const std::string &Directory, const std::string &) {
        fs::create_directory (Directory);
        // Set explicitly because the mode from create_directory depends on the umask; under 077 it
        // would come out private and be accepted.
        chmod (Directory.c_str (), 0750);
      }, false },
    { "a link to a private directory", [] (const std::string &Directory, const std::string &Scratch) {
        fs::create_directory (Scratch + "/elsewhere");
        // The link's target would pass on its own, so the refusal has to come from the link.
        chmod ((Scratch + "/elsewhere").c_str (), 0700);
        fs::create_directory_symlink (Scratch + "/elsewhere", Directory);
      }, false },
    { "a file", [] (const std::string &Directory, const std::string &) {
        std::ofstream (Directory) << "x";
      }, false },
    { "another user's", [] (const std::string &Directory, const std::string &) {
        fs::create_directory (Directory);
        chmod (Directory.c_str (), 0700);
        // Giving the directory to another user takes root, hence the NeedsRoot flag; its mode is
        // private, leaving the owner as the sole reason to refuse.
        EXPECT_EQ (chown (Directory.c_str (), 65534, 65534), 0);
      }, true },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    if (Each.NeedsRoot && geteuid () != 0) {
      continue;
    }
    std::error_code Ignored;
    // remove_all deletes a symlink without following it, so the directory it pointed to needs the
    // separate removal below.
    fs::remove_all (Expected (), Ignored);
    fs::remove_all (mScratch.Path ("elsewhere"), Ignored);
    Each.Spoil (Expected (), mScratch.Root ().string ());

    UINT32 Value = 0;
    EXPECT_EQ (OsWriteRegistryDword ("pbr_mode", 1), OS_REGISTRY_ACCESS_DENIED);
    EXPECT_EQ (OsReadRegistryDword ("pbr_mode", &Value, 42), OS_REGISTRY_ACCESS_DENIED);
    EXPECT_EQ (Value, 42u);
    EXPECT_EQ (OsCreateMutex ("nvm_api"), nullptr);
  }
}

TEST_F (RuntimeDirectory, DamagedValueYieldsTheDefault) {
  ASSERT_EQ (OsWriteRegistryDword ("pbr_id", 7), OS_REGISTRY_SUCCESS);
  // The file exists but holds no number, which must be reported as invalid data and not as zero.
  std::ofstream (Expected () + "/pbr_id.dword", std::ios::trunc) << "abc";

  UINT32 Value = 0;
  EXPECT_EQ (OsReadRegistryDword ("pbr_id", &Value, 9), OS_REGISTRY_INVALID_DATA);
  EXPECT_EQ (Value, 9u);
}

TEST_F (RuntimeDirectory, NamesThatAreNoFileNamesAreRefused) {
  // One character over the limit; the 64 characters at the end of this test are still accepted.
  const std::string TooLong (65, 'a');
  const char *Names[] = { "", ".hidden", "../escape", "a/b", "with space", TooLong.c_str () };
  for (const char *Name : Names) {
    SCOPED_TRACE (Name);
    UINT32 Value = 0;
    EXPECT_EQ (OsWriteRegistryDword (Name, 1), OS_REGISTRY_INVALID_PARAMETER);
    EXPECT_EQ (OsReadRegistryDword (Name, &Value, 4), OS_REGISTRY_INVALID_PARAMETER);
    EXPECT_EQ (Value, 4u);
    // Mutex names obey the same rule, so "../escape" cannot place a lock file outside the
    // directory.
    EXPECT_EQ (OsCreateMutex (Name), nullptr);
  }
  EXPECT_EQ (OsWriteRegistryDword (std::string (64, 'a').c_str (), 1), OS_REGISTRY_SUCCESS);
}

}  // namespace
