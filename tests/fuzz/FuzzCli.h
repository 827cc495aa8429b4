// Whole command lines in a fuzz target's process, as the e2e harness runs
// them in process: a simulated platform, volatile store and configuration
// file of the process's own, the recording session's directory locked
// against the tests that share it, standard output thrown away.

#ifndef TESTS_FUZZ_FUZZ_CLI_H_
#define TESTS_FUZZ_FUZZ_CLI_H_

#include <api/NvmApi.h>
#include <os/Os.h>
#include <sim/Sim.h>

#include "support/TestEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fuzzcli {

inline const testsupport::SystemDirectories &
Directories ()
{
  static const testsupport::SystemDirectories  Directories ("dimcfg-fuzz-cli-");

  return Directories;
}

// Once per process, before the first command line.
inline void
Setup ()
{
  Directories ();
  // Held until the process ends.
  static VOID  *pLock = OsCreateMutex ("dimcfg_pbr_tests");
  if (pLock == nullptr || !OsLockMutex (pLock)) {
    __builtin_trap ();
  }
  // Libfuzzer reports on standard error.
  const int  Null = open ("/dev/null", O_WRONLY | O_CLOEXEC);
  if (Null >= 0) {
    dup2 (Null, 1);
    close (Null);
  }
}

// Runs "dimcfg <Args>"; its exit code.
inline int
Run (std::vector<std::string> Args)
{
  std::vector<char *>  Argv;

  Args.insert (Args.begin (), "dimcfg");
  for (std::string &Arg : Args) {
    Argv.push_back (Arg.data ());
  }
  Argv.push_back (nullptr);
  const int  Code = nvm_run_cli (static_cast<int>(Args.size ()), Argv.data ());
  std::fflush (stdout);
  return Code;
}

// The next command line finds the default platform again.
inline void
ResetPlatform ()
{
  std::error_code  Ignored;

  sim::Forget ();
  for (const auto &Entry : std::filesystem::directory_iterator (Directories ().Path ("sim"), Ignored)) {
    std::filesystem::remove_all (Entry.path (), Ignored);
  }
}

}  // namespace fuzzcli

#endif  // TESTS_FUZZ_FUZZ_CLI_H_
