// Runs the C program (the one argument) as a session-test neighbour must:
// holding the session directory's lock, in fresh directories for the
// simulated platform, the per-boot store and the configuration file, from
// the fresh directory as working directory. Exits with the program's status.

#include <os/Os.h>

#include "support/TestEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char **environ;
#endif

namespace {

// The lock the session tests and the library tests share.
constexpr const char *kSessionLockName = "dimcfg_pbr_tests";

// A path CMake gave, as this process opens it: under Wine the host's root is drive Z.
std::string HostPath (std::string Path) {
#ifdef _WIN32
  if (!Path.empty () && Path[0] == '/') {
    Path = "Z:" + Path;
    for (char &C : Path) {
      C = C == '/' ? '\\' : C;
    }
  }
#endif
  return Path;
}

int RunProgram (const std::string &Program) {
#ifdef _WIN32
  const std::string Quoted = "\"" + Program + "\"";
  const char *Argv[] = { Quoted.c_str (), nullptr };
  return static_cast<int> (_spawnv (_P_WAIT, Program.c_str (), Argv));
#else
  char *Argv[] = { const_cast<char *> (Program.c_str ()), nullptr };
  pid_t Child  = 0;
  int   Status = 0;
  if (posix_spawn (&Child, Program.c_str (), nullptr, nullptr, Argv, environ) != 0 ||
      waitpid (Child, &Status, 0) != Child) {
    return -1;
  }
  return WIFEXITED (Status) ? WEXITSTATUS (Status) : 128 + WTERMSIG (Status);
#endif
}

}  // namespace

int main (int argc, char *argv[]) {
  if (argc != 2) {
    std::fprintf (stderr, "usage: api_c_runner PROGRAM\n");
    return 2;
  }
  const std::string Program = HostPath (argv[1]);

  // Taken before the per-boot directory moves, where the lock lives.
  VOID *pLock = OsCreateMutex (kSessionLockName);
  if (pLock == nullptr || !OsLockMutex (pLock)) {
    std::fprintf (stderr, "api_c_runner: the session lock cannot be had\n");
    return 2;
  }

  int Result;
  {
    testsupport::SystemDirectories Directories ("dimcfg-api-c-");
    const std::filesystem::path    OldCwd = std::filesystem::current_path ();
    // The configuration file is looked for in the working directory first.
    std::filesystem::current_path (Directories.Root ());
    Result = RunProgram (Program);
    std::filesystem::current_path (OldCwd);
    if (Result < 0) {
      std::fprintf (stderr, "api_c_runner: cannot start %s\n", Program.c_str ());
      Result = 2;
    }
  }

  OsUnlockMutex (pLock);
  OsCloseMutex (pLock, kSessionLockName);
  return Result;
}
