// Test support for playback and record: the session directory is the one
// fixed path "/tmp/pbr/", so every test that may touch it holds a lock across
// processes, starts from no directory and removes it afterwards; the registry
// store of each test is its own (TMPDIR). The logger lets errors out into the
// captured output, so that a test sees what a failure reported.

#ifndef TESTS_COMMON_PBR_TEST_SUPPORT_H_
#define TESTS_COMMON_PBR_TEST_SUPPORT_H_

#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrRecords.h>
#include <os/Os.h>
#include <shim/DebugLogInternal.h>

#include "shim/OutputCapture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace pbrtest {

using Bytes = std::vector<uint8_t>;

inline const std::filesystem::path kDirectory = "/tmp/pbr";

inline void RemoveDirectory () {
  std::error_code Ignored;
  std::filesystem::remove_all (kDirectory, Ignored);
}

inline Bytes ReadFile (const std::filesystem::path &Path) {
  std::ifstream In (Path, std::ios::binary);
  return Bytes (std::istreambuf_iterator<char> (In), std::istreambuf_iterator<char> ());
}

inline void WriteFile (const std::filesystem::path &Path, const Bytes &Data) {
  std::ofstream Out (Path, std::ios::binary | std::ios::trunc);
  Out.write (reinterpret_cast<const char *>(Data.data ()), static_cast<std::streamsize>(Data.size ()));
}

inline Bytes Fill (size_t Size, uint8_t First) {
  Bytes Data (Size);
  for (size_t Index = 0; Index < Size; Index++) {
    Data[Index] = static_cast<uint8_t>(First + Index);
  }
  return Data;
}

// A field of a packed record, by value: the test macros take their
// arguments by reference, which a packed field cannot give.
template <typename T>
inline T Val (const T Value) { return Value; }

inline void Put32 (Bytes &Data, size_t Offset, uint32_t Value) { std::memcpy (Data.data () + Offset, &Value, 4); }
inline uint32_t Get32 (const uint8_t *pData) { uint32_t V; std::memcpy (&V, pData, 4); return V; }

// Holds the session directory for this process; taken before TMPDIR moves,
// so that every test process finds the same lock.
class DirectoryLock {
public:
  DirectoryLock () : mMutex (OsCreateMutex ("dimcfg_pbr_tests")) {
    if (mMutex == nullptr || !OsLockMutex (mMutex)) {
      ADD_FAILURE () << "the lock of the PBR test directory cannot be had";
    }
  }
  ~DirectoryLock () {
    if (mMutex != nullptr) {
      OsUnlockMutex (mMutex);
      OsCloseMutex (mMutex, "dimcfg_pbr_tests");
    }
  }
  DirectoryLock (const DirectoryLock &) = delete;
  DirectoryLock &operator= (const DirectoryLock &) = delete;

private:
  VOID *mMutex;
};

// A context left empty and in normal mode, whatever the test did.
inline void ResetContext (PBR_CONTEXT &Context) {
  for (PBR_PARTITION &Partition : Context.Partitions) {
    ReleasePool (Partition.pBuffer);
  }
  ReleasePool (Context.pMainHeader);
  std::memset (&Context, 0, sizeof (Context));
}

class PbrFixture : public ::testing::Test {
protected:
  void SetUp () override {
    RemoveDirectory ();
    ResetContext (gPbrContext);
    DebugLogSetState (TRUE, 1, 1);
  }
  void TearDown () override {
    ResetContext (gPbrContext);
    RemoveDirectory ();
  }

  // The error lines written since the last call.
  std::vector<std::string> Errors () {
    std::vector<std::string> Lines;
    const std::string Text = mOutput.Text ();
    size_t Start = 0;
    while (Start < Text.size ()) {
      size_t End = Text.find ('\n', Start);
      if (End == std::string::npos) {
        End = Text.size ();
      }
      if (End > Start) {
        Lines.push_back (Text.substr (Start, End - Start));
      }
      Start = End + 1;
    }
    mOutput.Clear ();
    return Lines;
  }

  // Exactly one error was reported, and it says Expected.
  void ExpectOneError (const std::string &Expected) {
    const std::vector<std::string> Lines = Errors ();
    ASSERT_EQ (Lines.size (), 1u) << (Lines.empty () ? std::string ("no error") : Lines[0]);
    EXPECT_NE (Lines[0].find (Expected), std::string::npos) << Lines[0];
  }

  DirectoryLock                 mLock;
  testsupport::TemporaryDirectory mScratch{ "dimcfg-pbr-test-" };
  testsupport::ScopedEnvironment  mTemporary{ "TMPDIR", mScratch.Root ().string () };
  OutputCapture                 mOutput;
};

}  // namespace pbrtest

#endif  // TESTS_COMMON_PBR_TEST_SUPPORT_H_
