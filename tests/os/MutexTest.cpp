// The named mutex between the threads of one process; between processes on
// Linux in linux/MutexProcessTest.cpp.

#include <os/Os.h>

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#ifdef _WIN32
#include <process.h>
#endif

namespace {

class Mutex : public ::testing::Test {
protected:
  void SetUp () override {
#ifdef _WIN32
    // Named mutexes are visible to other processes on Windows, so the process id keeps test runs
    // that overlap from blocking each other.
    mName = "dimcfg_test_" + std::to_string (_getpid ());
#else
    mName = "nvm_api";
#endif
    mMutex = OsCreateMutex (mName.c_str ());
    ASSERT_NE (mMutex, nullptr);
  }
  void TearDown () override { EXPECT_TRUE (OsCloseMutex (mMutex, mName.c_str ())); }

  ostest::ScratchDirectory  mScratch;
  // Must stay below mScratch, whose path it reads while the members are being constructed. TMPDIR
  // is thus in place before SetUp creates the mutex.
  ostest::ScopedEnvironment mTemporary{ "TMPDIR", mScratch.Root ().string () };
  std::string               mName;
  VOID                      *mMutex = nullptr;
};

TEST_F (Mutex, KeepsAnotherThreadWaiting) {
  std::atomic<bool> Taken{ false };

  ASSERT_TRUE (OsLockMutex (mMutex));
  std::thread Other ([&] {
    EXPECT_TRUE (OsLockMutex (mMutex));
    Taken = true;
    EXPECT_TRUE (OsUnlockMutex (mMutex));
  });
  // Gives the other thread time to reach its lock call. If the lock did not hold it back, Taken
  // would be set by now.
  std::this_thread::sleep_for (std::chrono::milliseconds (150));
  EXPECT_FALSE (Taken);
  // The release has to come before the join, since the other thread cannot finish until it gets
  // the mutex.
  EXPECT_TRUE (OsUnlockMutex (mMutex));
  Other.join ();
  EXPECT_TRUE (Taken);
}

// Locks are counted for the holder: two locks take two unlocks, and a third unlock fails because
// nothing is held any more.
TEST_F (Mutex, HolderMayTakeItAgain) {
  EXPECT_TRUE (OsLockMutex (mMutex));
  EXPECT_TRUE (OsLockMutex (mMutex));
  EXPECT_TRUE (OsUnlockMutex (mMutex));
  EXPECT_TRUE (OsUnlockMutex (mMutex));
  EXPECT_FALSE (OsUnlockMutex (mMutex));
}

// Ownership belongs to the thread and not to the handle: both threads use the same handle here,
// yet only the one that locked can unlock.
TEST_F (Mutex, OnlyTheHolderReleasesIt) {
  ASSERT_TRUE (OsLockMutex (mMutex));
  std::thread Other ([&] { EXPECT_FALSE (OsUnlockMutex (mMutex)); });
  Other.join ();
  EXPECT_TRUE (OsUnlockMutex (mMutex));
}

// The waiting thread uses its own handle, so what shuts it out is the shared name.
TEST_F (Mutex, TwoHandlesOfOneNameExcludeEachOther) {
  VOID              *pSecond = OsCreateMutex (mName.c_str ());
  std::atomic<bool> Taken{ false };
  ASSERT_NE (pSecond, nullptr);

  ASSERT_TRUE (OsLockMutex (mMutex));
  std::thread Other ([&] {
    EXPECT_TRUE (OsLockMutex (pSecond));
    Taken = true;
    EXPECT_TRUE (OsUnlockMutex (pSecond));
  });
  std::this_thread::sleep_for (std::chrono::milliseconds (150));
  EXPECT_FALSE (Taken);
  EXPECT_TRUE (OsUnlockMutex (mMutex));
  Other.join ();
  EXPECT_TRUE (Taken);
  EXPECT_TRUE (OsCloseMutex (pSecond, mName.c_str ()));
}

// Closing a null handle succeeds, so cleanup code needs no check, while locking or unlocking one
// fails.
TEST (MutexHandles, NullHandle) {
  EXPECT_FALSE (OsLockMutex (nullptr));
  EXPECT_FALSE (OsUnlockMutex (nullptr));
  EXPECT_TRUE (OsCloseMutex (nullptr, "nvm_api"));
  EXPECT_EQ (OsCreateMutex (nullptr), nullptr);
}

}  // namespace
