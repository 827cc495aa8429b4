// The named mutex between two processes.

#include <os/Os.h>

#include "../OsTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Locks the named mutex, forks a child that opens the same name, and learns through a pipe when
// the child gets it. The lock is taken before the fork, so the child cannot win the race. Silence
// on the pipe for 300 ms shows that it waits; after the unlock it must report 'L' and exit with 0.
TEST (MutexProcesses, SecondProcessWaitsForTheFirst) {
  ostest::ScratchDirectory  Scratch;
  ostest::ScopedEnvironment Temporary ("TMPDIR", Scratch.Root ().string ());
  int                       Report[2];

  VOID *pMutex = OsCreateMutex ("nvm_api");
  ASSERT_NE (pMutex, nullptr);
  ASSERT_TRUE (OsLockMutex (pMutex));
  ASSERT_EQ (pipe (Report), 0);

  pid_t Child = fork ();
  ASSERT_GE (Child, 0);
  if (Child == 0) {
    // A handle of its own, as another program would have.
    VOID *pOwn = OsCreateMutex ("nvm_api");
    char  Done = (pOwn != nullptr && OsLockMutex (pOwn)) ? 'L' : 'F';
    (void)!write (Report[1], &Done, 1);
    // _exit skips destructors and exit handlers, so the child neither cleans up the parent's
    // scratch directory nor goes on running tests.
    _exit (OsUnlockMutex (pOwn) && OsCloseMutex (pOwn, "nvm_api") ? 0 : 1);
  }
  // With this end open here, the read below would block forever if the child died without writing.
  close (Report[1]);

  struct pollfd Wait = { Report[0], POLLIN, 0 };
  EXPECT_EQ (poll (&Wait, 1, 300), 0) << "the child took the mutex while it was held";

  EXPECT_TRUE (OsUnlockMutex (pMutex));
  char Done = 0;
  EXPECT_EQ (read (Report[0], &Done, 1), 1);
  EXPECT_EQ (Done, 'L');
  int Status = 0;
  ASSERT_EQ (waitpid (Child, &Status, 0), Child);
  EXPECT_TRUE (WIFEXITED (Status) && WEXITSTATUS (Status) == 0);

  // Free again: this process takes it at once.
  EXPECT_TRUE (OsLockMutex (pMutex));
  EXPECT_TRUE (OsUnlockMutex (pMutex));
  EXPECT_TRUE (OsCloseMutex (pMutex, "nvm_api"));
  close (Report[0]);
}

}  // namespace
