// Cost of whole command lines against the number of modules: the requests
// the modules receive and the CPU time, per command line. Every iteration is
// a run of its own, as a new process would make it: library start, the
// inventory, the command, library stop, on the platform's saved state.
//
// A command that fails, or that sends other requests in one run than in the
// first, fails the benchmark and the program's exit status.
#include <api/NvmApi.h>
#include <os/Os.h>
#include <sim/Sim.h>

#include "BenchPlatform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

bool gFailed = false;

// The sequence number of the last request of the last run. The record keeps
// only the latest requests of a long run, but its sequence numbers count
// every request of the process, and only the runs here send any.
uint64_t gLastSequence = 0;

// What one run sent: how many requests, and a digest of the requests the
// record still holds (device, command, input, answer status).
struct Requests {
  uint64_t Count = 0;
  uint64_t Digest = 0;
  bool operator==(const Requests &) const = default;
};

// The requests sent since the last call.
Requests RequestsSinceLast() {
  const std::vector<sim::TrafficEntry> Record = sim::Traffic();
  Requests Sent;
  if (Record.empty()) {
    return Sent;
  }
  Sent.Count = Record.back().Sequence - gLastSequence;
  gLastSequence = Record.back().Sequence;
  uint64_t Hash = 14695981039346656037ull;
  auto Mix = [&Hash](uint64_t Value) {
    Hash = (Hash ^ Value) * 1099511628211ull;
  };
  for (const sim::TrafficEntry &E : Record) {
    Mix(E.DeviceHandle);
    Mix(static_cast<uint64_t>(E.Opcode) << 8 | E.SubOpcode);
    Mix(E.OverSmbus);
    Mix(E.InputSize);
    for (uint8_t Byte : E.Input) {
      Mix(Byte);
    }
    Mix(E.Delivered);
    Mix(static_cast<uint64_t>(E.GeneralStatus) << 16 | E.ExtendedStatus);
    Mix(E.OutputSize);
  }
  Sent.Digest = Hash;
  return Sent;
}

struct CommandCase {
  const char *Name;
  std::vector<std::string> Args;  // after the program name; "@" stands for the run's scratch directory
  const char *Input;              // standard input
};

// The goal is only previewed: the question is answered no.
const CommandCase kCases[] = {
    {"show -dimm", {"show", "-dimm"}, ""},
    {"show -topology", {"show", "-topology"}, ""},
    {"show -memoryresources", {"show", "-memoryresources"}, ""},
    {"create -goal (preview)", {"create", "-goal"}, "n\n"},
    {"start -diagnostic", {"start", "-diagnostic"}, ""},
    {"dump -support", {"dump", "-destination", "@/snapshot", "-support"}, ""},
};

std::vector<uint8_t> ReadBytes(const fs::path &Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path &Path, const void *pData, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(static_cast<const char *>(pData), static_cast<std::streamsize>(Size));
}

// Points a standard descriptor at a file while the object lives.
class Redirect {
 public:
  Redirect(int Fd, const std::string &Path, bool Output) : mFd(Fd) {
    const int File = open(Path.c_str(), Output ? (O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC), 0600);
    if (File < 0) {
      std::abort();
    }
    mSaved = dup(Fd);
    dup2(File, Fd);
    close(File);
  }
  ~Redirect() {
    dup2(mSaved, mFd);
    close(mSaved);
  }
  Redirect(const Redirect &) = delete;
  Redirect &operator=(const Redirect &) = delete;

 private:
  int mFd;
  int mSaved;
};

// One command line on one platform. The platform's state as first saved is
// put back before every run, and the per-boot store, the configuration and
// the scratch directory start empty, so every run sees the same machine.
class CommandRun {
 public:
  CommandRun(const CommandCase &Case, int Modules) : mPlatform(Modules) {
    sim::Flush();
    sim::Forget();
    mState = ReadBytes(mPlatform.Path("sim/platform.state"));
    if (mState.empty()) {
      std::abort();
    }
    WriteBytes(mPlatform.Path("stdin"), Case.Input, std::strlen(Case.Input));
    mStorage.push_back("dimcfg");
    for (const std::string &Arg : Case.Args) {
      mStorage.push_back(Arg[0] == '@' ? mPlatform.Path("scratch") + Arg.substr(1) : Arg);
    }
  }

  void Reset() {
    sim::Forget();
    WriteBytes(mPlatform.Path("sim/platform.state"), mState.data(), mState.size());
    for (const char *Dir : {"tmp", "appdata", "scratch"}) {
      std::error_code Ignored;
      fs::remove_all(mPlatform.Path(Dir), Ignored);
    }
    fs::create_directories(mPlatform.Path("tmp"));
    fs::create_directories(mPlatform.Path("scratch"));
  }

  // The library's exit code.
  int Run() {
    std::vector<std::string> Args = mStorage;  // the library may cut an argument in place
    std::vector<char *> Argv;
    for (std::string &Arg : Args) {
      Argv.push_back(Arg.data());
    }
    Argv.push_back(nullptr);
    std::fflush(stdout);
    Redirect In(0, mPlatform.Path("stdin"), false);
    Redirect Out(1, mPlatform.Path("stdout"), true);
    std::fseek(stdin, 0, SEEK_SET);
    std::clearerr(stdin);
    const int Code = nvm_run_cli(static_cast<int>(Args.size()), Argv.data());
    std::fflush(stdout);
    std::clearerr(stdin);
    return Code;
  }

  // The start of the last run's standard output, to tell why a run failed.
  std::string OutputStart() const {
    const std::vector<uint8_t> Bytes = ReadBytes(mPlatform.Path("stdout"));
    return std::string(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(Bytes.size(), 200)));
  }

 private:
  bench::PlatformDirectory mPlatform;
  std::vector<uint8_t> mState;
  std::vector<std::string> mStorage;
};

// "show-dimm-12": the command's name in letters and dashes, and the platform size.
std::string TrafficName(const CommandCase &Case, int Modules) {
  std::string Name;
  for (const char *C = Case.Name; *C != '\0'; ++C) {
    const bool Letter = std::isalnum(static_cast<unsigned char>(*C)) != 0;
    if (Letter) {
      Name.push_back(*C);
    } else if (!Name.empty() && Name.back() != '-') {
      Name.push_back('-');
    }
  }
  if (Name.empty() || Name.back() != '-') {
    Name.push_back('-');
  }
  return Name + std::to_string(Modules);
}

void Fail(benchmark::State &State, const std::string &Why) {
  gFailed = true;
  State.SkipWithError(Why.c_str());
}

void BM_Command(benchmark::State &State, const CommandCase &Case) {
  const int Modules = static_cast<int>(State.range(0));
  CommandRun Run(Case, Modules);

  // The first run, untimed, tells what every run must send.
  Run.Reset();
  const int FirstCode = Run.Run();
  const Requests First = RequestsSinceLast();
  bench::WriteTraffic(TrafficName(Case, Modules));
  if (FirstCode != 0) {
    Fail(State, std::string(Case.Name) + " exited with " + std::to_string(FirstCode) + ": " + Run.OutputStart());
    return;
  }

  for (auto _ : State) {
    State.PauseTiming();
    Run.Reset();
    State.ResumeTiming();
    const int Code = Run.Run();
    State.PauseTiming();
    const Requests Sent = RequestsSinceLast();
    if (Code != FirstCode || !(Sent == First)) {
      Fail(State, std::string(Case.Name) + ": exit code " + std::to_string(Code) + " and " +
                      std::to_string(Sent.Count) + " requests, other than the first run's " +
                      std::to_string(FirstCode) + " and " + std::to_string(First.Count) +
                      (Sent.Count == First.Count ? " (other requests)" : ""));
      State.ResumeTiming();
      break;
    }
    State.ResumeTiming();
  }
  State.counters["requests"] = static_cast<double>(First.Count);
  State.counters["requests_per_module"] = static_cast<double>(First.Count) / Modules;
}

}  // namespace

int main(int argc, char **argv) {
  // The session tests rewrite the recording session's directory, which
  // library start reads; their lock lives in the per-boot store, so it is
  // taken before the runs move TMPDIR.
  VOID *pLock = OsCreateMutex("dimcfg_pbr_tests");
  if (pLock == nullptr || !OsLockMutex(pLock)) {
    std::fprintf(stderr, "command-bench: the session lock cannot be had\n");
    return 2;
  }
  for (const CommandCase &Case : kCases) {
    benchmark::RegisterBenchmark(Case.Name, BM_Command, Case)
        ->ArgName("modules")
        ->Arg(1)
        ->Arg(12)
        ->Arg(48)
        ->Arg(128)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  OsUnlockMutex(pLock);
  OsCloseMutex(pLock, "dimcfg_pbr_tests");
  return gFailed ? 1 : 0;
}
