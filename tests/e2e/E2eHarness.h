// Runs one whole command line on a fresh simulated platform: in this process
// through nvm_run_cli, or as the dimcfg program in a child process. Every run
// gets a new state directory (DIMCFG_SIM_DIR) with its own volatile per-boot
// store (TMPDIR) and configuration file (APPDATA), so nothing of one run is
// seen by the next.
//
//   e2e::CommandLine Line;
//   Line.Args     = { "version" };
//   Line.Platform = "sockets = 1\n";          // optional: another platform
//   e2e::Outcome Out = e2e::Run (e2e::Runner::Program, Line);
//   EXPECT_EQ (Out.Output, e2e::AsPrinted ("..."));
//   EXPECT_EQ (Out.ExitCode, e2e::ExitStatus (e2e::Runner::Program, 201));

#ifndef TESTS_E2E_E2E_HARNESS_H_
#define TESTS_E2E_E2E_HARNESS_H_

#include <sim/Sim.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

enum class Runner {
  InProcess,  // nvm_run_cli in this process, its standard output redirected
  Program,    // the dimcfg program (under Wine when this test runs there)
};

const char *RunnerName (Runner Which);
inline void PrintTo (Runner Which, std::ostream *pStream) { *pStream << RunnerName (Which); }

struct CommandLine {
  std::vector<std::string>  Args;      // after the program name
  std::string               Platform;  // description text (sim/Description.cpp); empty: the default platform
  std::string               Input;     // the whole of standard input
  // Set (or, without a value, removed) after the run's own variables.
  std::vector<std::pair<std::string, std::optional<std::string> > >  Environment;
  // Linux, program runner, harness running as root: the child drops to this
  // user and group id before it starts the program.
  std::optional<uint32_t>   UserId;
  // Changes the described platform before it is first saved (table overrides, partition bytes).
  std::function<void (sim::Platform &)>  Adjust;
  std::vector<sim::Fault>   Faults;    // set on the platform, as "dimcfg-sim fault set" sets them
  // RunSequence: the platform reboots before this line, as "dimcfg-sim reboot" reboots it.
  bool                      RebootBefore = false;
  // Called just before the line runs, with the simulated platform's state
  // directory, while the recording session's directory is locked: a later
  // line of a sequence may take the platform's state or the session's files away.
  std::function<void (const std::string &SimDirectory)>  BeforeRun;
  // When set, the line runs the simulator's control program with these
  // arguments instead of dimcfg (a "reboot" between two command lines).
  std::vector<std::string>  SimulatorArgs;
};

struct Outcome {
  std::string                     Output;     // standard output, byte for byte
  std::string                     Errors;     // standard error of the program; what went wrong starting it
  int                             ExitCode = -1;  // nvm_run_cli's result, or the program's exit status
  std::vector<sim::TrafficEntry>  Traffic;    // requests the modules received during the run
  std::vector<std::string>        ArgvAfter;  // in-process: the caller's argument strings after the call
};

Outcome Run (Runner Which, const CommandLine &Line);

// Runs command lines one after the other on one platform, each a run of its
// own (a new process, or a new nvm_run_cli call that reads the platform's
// state from its directory): the first line's platform and environment
// serve them all, each line gives its own standard input. Each outcome's
// traffic is that of its own line.
std::vector<Outcome> RunSequence (Runner Which, const std::vector<CommandLine> &Lines);

// What a runner reports for an exit code of the library: on Linux a
// process's exit status keeps only its low 8 bits (267 arrives as 11).
int ExitStatus (Runner Which, int LibraryCode);

// Text as the program's standard output carries it: on Windows the stream is
// in text mode and every line feed leaves as CR LF.
std::string AsPrinted (const std::string &Text);

// The reverse: a text the system wrote, its CR LF line ends made LF.
std::string InLineFeeds (const std::string &Text);

// A file of tests/e2e/expected, as bytes; fails the test when it is missing.
std::string ExpectedFile (const std::string &Name);

// The requests of a traffic log file of a state directory (the record of a
// child process), oldest first; a line that cannot be read fails the test.
std::vector<sim::TrafficEntry> ReadTrafficLog (const std::string &Path);

// The dimcfg program, as this process names it.
std::string ProgramPath ();

// True when running as root on Linux (the only place the harness can run
// the program as another user).
bool CanRunAsOtherUser ();

}  // namespace e2e

#endif  // TESTS_E2E_E2E_HARNESS_H_
