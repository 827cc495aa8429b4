#include "E2eHarness.h"

#include <api/NvmApi.h>
#include <sim/Platform.h>

#include "SessionLock.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

#ifndef DIMCFG_PROGRAM
#error "DIMCFG_PROGRAM names the dimcfg program (tests/CMakeLists.txt)"
#endif
#ifndef DIMCFG_SIM_PROGRAM
#error "DIMCFG_SIM_PROGRAM names the dimcfg-sim program (tests/CMakeLists.txt)"
#endif

namespace e2e {

namespace {

namespace fs = std::filesystem;

// A path that CMake gave, as this process can open it: under Wine the host's
// root is drive Z.
std::string HostPath (const std::string &Path) {
#ifdef _WIN32
  if (!Path.empty () && Path[0] == '/') {
    std::string Result = "Z:" + Path;
    for (char &C : Result) {
      if (C == '/') {
        C = '\\';
      }
    }
    return Result;
  }
#endif
  return Path;
}

std::string ReadFile (const fs::path &Path) {
  std::ifstream      In (Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf ();
  return Text.str ();
}

void WriteFile (const fs::path &Path, const std::string &Text) {
  std::ofstream Out (Path, std::ios::binary | std::ios::trunc);
  Out << Text;
}

// On Windows the recording session's mode and tag index are registry values
// that every process of the machine reads; a run starts without them, as on a
// fresh machine (on Linux the run's own TMPDIR holds that store).
void ForgetSessionMode () {
#ifdef _WIN32
  HKEY Key;
  if (RegOpenKeyExA (HKEY_LOCAL_MACHINE, "Software\\dimcfg", 0, KEY_SET_VALUE, &Key) == ERROR_SUCCESS) {
    RegDeleteValueA (Key, "pbr_mode");
    RegDeleteValueA (Key, "pbr_id");
    RegCloseKey (Key);
  }
#endif
}

// The fresh places of one run and the variables that point the system at them.
class RunDirectory {
 public:
  explicit RunDirectory (const CommandLine &Line) : mRoot ("dimcfg-e2e-") {
    fs::create_directories (mRoot.Root () / "appdata");
    ForgetSessionMode ();
    // A description that does not parse throws, and the variables are put back.
    CreatePlatform (Line);
    SetInput (Line.Input);
    for (const auto &Setting : Line.Environment) {
      mVariables.push_back (std::make_unique<testsupport::ScopedEnvironment> (Setting.first.c_str (), Setting.second));
    }
  }

  ~RunDirectory () {
    // Nothing of this run may be written after its directory is gone.
    sim::Forget ();
    // Last set, first put back: a variable set twice gets its first value again.
    while (!mVariables.empty ()) {
      mVariables.pop_back ();
    }
  }

  std::string Path (const std::string &Name) const { return mRoot.Path (Name); }
  const fs::path &Root () const { return mRoot.Root (); }

  // The standard input of the next line of a sequence.
  void SetInput (const std::string &Input) { WriteFile (mRoot.Root () / "stdin", Input); }

 private:
  // As "dimcfg-sim create [FILE]" makes it, with the traffic log on so that
  // a child process's requests can be read afterwards.
  void CreatePlatform (const CommandLine &Line) {
    sim::UseStateDirectory (Path ("sim"));
    sim::Platform P;
    if (Line.Platform.empty ()) {
      P = sim::DefaultPlatform ();
    } else {
      WriteFile (mRoot.Root () / "platform.txt", Line.Platform);
      P = sim::ParseDescription (Line.Platform, Path ("platform.txt"));
    }
    P.Faults = Line.Faults;
    if (Line.Adjust) {
      Line.Adjust (P);
    }
    P.TrafficLog = true;
    sim::ReplacePlatform (std::move (P));
    sim::Flush ();
    // The run reads the state from the directory, as a new process would.
    sim::Forget ();
  }

  // Declared first: the line's own variables are put back before its own.
  testsupport::SystemDirectories                                 mRoot;
  std::vector<std::unique_ptr<testsupport::ScopedEnvironment> >  mVariables;
};

// One line of the state directory's traffic log (sim/StateStore.cpp):
// "SEQ PID 0xHANDLE 0xOP:0xSUB ddrt|smbus in=N (status=G:E out=N | failed=NOTE) data=HEX".
bool ParseTrafficLine (const std::string &Line, sim::TrafficEntry &Entry) {
  unsigned long long Sequence = 0;
  unsigned           Pid = 0, Handle = 0, Opcode = 0, SubOpcode = 0, InputSize = 0;
  char               Interface[8] = {};
  int                Used = 0;

  if (std::sscanf (Line.c_str (), "%llu %u 0x%x 0x%x:0x%x %7s in=%u%n", &Sequence, &Pid, &Handle, &Opcode, &SubOpcode,
                   Interface, &InputSize, &Used) != 7) {
    return false;
  }
  Entry = sim::TrafficEntry{};
  Entry.Sequence     = Sequence;
  Entry.DeviceHandle = static_cast<uint16_t> (Handle);
  Entry.Opcode       = static_cast<uint8_t> (Opcode);
  Entry.SubOpcode    = static_cast<uint8_t> (SubOpcode);
  Entry.OverSmbus    = std::strcmp (Interface, "smbus") == 0;
  Entry.InputSize    = InputSize;

  const std::string Rest     = Line.substr (static_cast<size_t> (Used));
  const size_t      DataAt   = Rest.rfind (" data=");
  const std::string Status   = Rest.substr (0, DataAt);
  unsigned          General = 0, Extended = 0, OutputSize = 0;
  if (std::sscanf (Status.c_str (), " status=%u:%u out=%u", &General, &Extended, &OutputSize) == 3) {
    Entry.Delivered      = true;
    Entry.GeneralStatus  = static_cast<uint16_t> (General);
    Entry.ExtendedStatus = static_cast<uint16_t> (Extended);
    Entry.OutputSize     = OutputSize;
  } else if (Status.rfind (" failed=", 0) == 0) {
    Entry.Note = Status.substr (8);
  } else {
    return false;
  }
  if (DataAt != std::string::npos) {
    const std::string Hex = Rest.substr (DataAt + 6);
    for (size_t I = 0; I + 1 < Hex.size (); I += 2) {
      Entry.Input.push_back (static_cast<uint8_t> (std::strtoul (Hex.substr (I, 2).c_str (), nullptr, 16)));
    }
  }
  return true;
}


#ifdef _WIN32
#define DUP    _dup
#define DUP2   _dup2
#define CLOSE  _close
#else
#define DUP    dup
#define DUP2   dup2
#define CLOSE  close
#endif

// Points one standard descriptor at a file for the object's lifetime.
class Redirect {
 public:
  Redirect (int Fd, const std::string &Path, bool Output) : mFd (Fd) {
#ifdef _WIN32
    // Text mode, as the console program's own streams are.
    const int File = _open (Path.c_str (), Output ? (_O_RDWR | _O_CREAT | _O_TRUNC | _O_TEXT) : (_O_RDONLY | _O_TEXT),
                            _S_IREAD | _S_IWRITE);
#else
    const int File = open (Path.c_str (), Output ? (O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC) : (O_RDONLY | O_CLOEXEC), 0600);
#endif
    if (File < 0) {
      ADD_FAILURE () << "cannot open " << Path << ": " << std::strerror (errno);
      return;
    }
    mSaved = DUP (Fd);
    DUP2 (File, Fd);
    CLOSE (File);
  }

  ~Redirect () {
    if (mSaved >= 0) {
      DUP2 (mSaved, mFd);
      CLOSE (mSaved);
    }
  }

  Redirect (const Redirect &) = delete;
  Redirect &operator= (const Redirect &) = delete;

 private:
  int mFd;
  int mSaved = -1;
};

Outcome RunInProcess (const CommandLine &Line, const RunDirectory &Dir) {
  Outcome                  Result;
  std::vector<std::string> Storage;
  std::vector<char *>      Argv;

  Storage.push_back ("dimcfg");
  Storage.insert (Storage.end (), Line.Args.begin (), Line.Args.end ());
  for (std::string &Arg : Storage) {
    Argv.push_back (Arg.data ());
  }
  Argv.push_back (nullptr);

  std::fflush (stdout);
  {
    Redirect In (0, Dir.Path ("stdin"), false);
    Redirect Out (1, Dir.Path ("stdout"), true);
    // The streams' buffers must not carry anything across the switch.
    std::fseek (stdin, 0, SEEK_SET);
    std::clearerr (stdin);
    Result.ExitCode = nvm_run_cli (static_cast<int> (Storage.size ()), Argv.data ());
    std::fflush (stdout);
    std::fseek (stdin, 0, SEEK_SET);
  }
  std::clearerr (stdin);

  Result.Output = ReadFile (Dir.Root () / "stdout");
  // The caller's strings, up to their (possibly new) terminators.
  for (size_t I = 1; I < Storage.size (); I++) {
    Result.ArgvAfter.push_back (std::string (Storage[I].c_str ()));
  }
  Result.Traffic = sim::Traffic ();
  return Result;
}

#ifdef _WIN32
// One argument as the C runtime's parser reads it back.
std::string QuoteArgument (const std::string &Arg) {
  if (!Arg.empty () && Arg.find_first_of (" \t\"") == std::string::npos) {
    return Arg;
  }
  std::string Quoted = "\"";
  size_t      Slashes = 0;
  for (char C : Arg) {
    if (C == '\\') {
      Slashes++;
      continue;
    }
    Quoted.append (C == '"' ? Slashes * 2 + 1 : Slashes, '\\');
    Slashes = 0;
    Quoted.push_back (C);
  }
  Quoted.append (Slashes * 2, '\\');
  Quoted.push_back ('"');
  return Quoted;
}

HANDLE OpenInheritable (const std::string &Path, bool Output) {
  SECURITY_ATTRIBUTES Inherit = { sizeof (Inherit), nullptr, TRUE };
  return CreateFileA (Path.c_str (), Output ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inherit,
                      Output ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

Outcome RunProgram (const CommandLine &Line, const RunDirectory &Dir) {
  Outcome             Result;
  const bool          Simulator = !Line.SimulatorArgs.empty ();
  const std::string   Program   = Simulator ? HostPath (DIMCFG_SIM_PROGRAM) : ProgramPath ();
  std::string         Command   = QuoteArgument (Program);
  STARTUPINFOA        Startup = {};
  PROCESS_INFORMATION Process = {};

  if (Line.UserId) {
    Result.Errors = "a run as another user is not available on Windows";
    ADD_FAILURE () << Result.Errors;
    return Result;
  }
  for (const std::string &Arg : Simulator ? Line.SimulatorArgs : Line.Args) {
    Command += " " + QuoteArgument (Arg);
  }
  HANDLE In  = OpenInheritable (Dir.Path ("stdin"), false);
  HANDLE Out = OpenInheritable (Dir.Path ("stdout"), true);
  HANDLE Err = OpenInheritable (Dir.Path ("stderr"), true);
  Startup.cb         = sizeof (Startup);
  Startup.dwFlags    = STARTF_USESTDHANDLES;
  Startup.hStdInput  = In;
  Startup.hStdOutput = Out;
  Startup.hStdError  = Err;
  if (In == INVALID_HANDLE_VALUE || Out == INVALID_HANDLE_VALUE || Err == INVALID_HANDLE_VALUE) {
    Result.Errors = "cannot open the standard streams' files";
  } else if (!CreateProcessA (Program.c_str (), &Command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup,
                              &Process)) {
    Result.Errors = "cannot start " + Program + ": error " + std::to_string (GetLastError ());
  } else {
    DWORD Code = 0;
    WaitForSingleObject (Process.hProcess, INFINITE);
    GetExitCodeProcess (Process.hProcess, &Code);
    Result.ExitCode = static_cast<int> (Code);
    CloseHandle (Process.hProcess);
    CloseHandle (Process.hThread);
  }
  for (HANDLE H : { In, Out, Err }) {
    if (H != INVALID_HANDLE_VALUE) {
      CloseHandle (H);
    }
  }
  if (Result.ExitCode == -1) {
    ADD_FAILURE () << Result.Errors;
    return Result;
  }
  Result.Output  = ReadFile (Dir.Root () / "stdout");
  Result.Errors  = ReadFile (Dir.Root () / "stderr");
  Result.Traffic = ReadTrafficLog ((fs::path (Dir.Path ("sim")) / "traffic.log").string ());
  return Result;
}
#else
// Everything of the run directory belongs to the user the child becomes,
// and that user gets copies of the program and its library, which may sit
// where it cannot reach them.
std::string PrepareForUser (const RunDirectory &Dir, uint32_t UserId) {
  const fs::path Bin = Dir.Root () / "bin";
  fs::create_directories (Bin);
  fs::copy_file (DIMCFG_PROGRAM, Bin / "dimcfg", fs::copy_options::overwrite_existing);
  fs::copy_file (DIMCFG_LIBRARY, Bin / fs::path (DIMCFG_LIBRARY).filename (), fs::copy_options::overwrite_existing);
  if (chown (Dir.Root ().c_str (), UserId, UserId) != 0) {
    return std::strerror (errno);
  }
  for (const fs::directory_entry &Entry : fs::recursive_directory_iterator (Dir.Root ())) {
    if (lchown (Entry.path ().c_str (), UserId, UserId) != 0) {
      return std::strerror (errno);
    }
  }
  return std::string ();
}

Outcome RunProgram (const CommandLine &Line, const RunDirectory &Dir) {
  Outcome                  Result;
  const bool               Simulator = !Line.SimulatorArgs.empty ();
  std::string              Program   = Simulator ? DIMCFG_SIM_PROGRAM : DIMCFG_PROGRAM;
  std::vector<std::string> Storage;
  std::vector<char *>      Argv;
  std::vector<std::string> EnvStorage;
  std::vector<char *>      Envp;
  pid_t                    Child = -1;

  if (Line.UserId) {
    const std::string Failure = PrepareForUser (Dir, *Line.UserId);
    if (!Failure.empty ()) {
      ADD_FAILURE () << "cannot hand the run directory to user " << *Line.UserId << ": " << Failure;
      return Result;
    }
    Program = Dir.Path ("bin/dimcfg");
    EnvStorage.push_back ("LD_LIBRARY_PATH=" + Dir.Path ("bin"));
  }
  for (char **ppVariable = environ; *ppVariable != nullptr; ppVariable++) {
    if (!Line.UserId || std::strncmp (*ppVariable, "LD_LIBRARY_PATH=", 16) != 0) {
      EnvStorage.push_back (*ppVariable);
    }
  }
  for (std::string &Variable : EnvStorage) {
    Envp.push_back (Variable.data ());
  }
  Envp.push_back (nullptr);
  Storage.push_back (Program);
  const std::vector<std::string> &Args = Simulator ? Line.SimulatorArgs : Line.Args;
  Storage.insert (Storage.end (), Args.begin (), Args.end ());
  for (std::string &Arg : Storage) {
    Argv.push_back (Arg.data ());
  }
  Argv.push_back (nullptr);

  const int In  = open (Dir.Path ("stdin").c_str (), O_RDONLY | O_CLOEXEC);
  const int Out = open (Dir.Path ("stdout").c_str (), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int Err = open (Dir.Path ("stderr").c_str (), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (In < 0 || Out < 0 || Err < 0) {
    ADD_FAILURE () << "cannot open the standard streams' files: " << std::strerror (errno);
  } else if (Line.UserId) {
    // posix_spawn cannot change the user: fork, drop the ids, exec.
    const gid_t Group = static_cast<gid_t> (*Line.UserId);
    const uid_t User  = static_cast<uid_t> (*Line.UserId);
    Child = fork ();
    if (Child == 0) {
      if (dup2 (In, 0) < 0 || dup2 (Out, 1) < 0 || dup2 (Err, 2) < 0 || setgroups (0, nullptr) != 0 ||
          setgid (Group) != 0 || setuid (User) != 0) {
        _exit (126);
      }
      execve (Program.c_str (), Argv.data (), Envp.data ());
      _exit (127);
    }
  } else {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init (&Actions);
    posix_spawn_file_actions_adddup2 (&Actions, In, 0);
    posix_spawn_file_actions_adddup2 (&Actions, Out, 1);
    posix_spawn_file_actions_adddup2 (&Actions, Err, 2);
    const int Failure = posix_spawn (&Child, Program.c_str (), &Actions, nullptr, Argv.data (), Envp.data ());
    posix_spawn_file_actions_destroy (&Actions);
    if (Failure != 0) {
      Child = -1;
      ADD_FAILURE () << "cannot start " << Program << ": " << std::strerror (Failure);
    }
  }
  for (int Fd : { In, Out, Err }) {
    if (Fd >= 0) {
      close (Fd);
    }
  }
  if (Child < 0) {
    return Result;
  }

  int Status = 0;
  while (waitpid (Child, &Status, 0) < 0 && errno == EINTR) {
  }
  Result.Output = ReadFile (Dir.Root () / "stdout");
  Result.Errors = ReadFile (Dir.Root () / "stderr");
  if (WIFEXITED (Status)) {
    Result.ExitCode = WEXITSTATUS (Status);
  } else {
    ADD_FAILURE () << Program << " ended by signal " << (WIFSIGNALED (Status) ? WTERMSIG (Status) : 0) << "\n"
                   << Result.Errors;
  }
  Result.Traffic = ReadTrafficLog ((fs::path (Dir.Path ("sim")) / "traffic.log").string ());
  return Result;
}
#endif

}  // namespace

const char *RunnerName (Runner Which) {
  return Which == Runner::InProcess ? "InProcess" : "Program";
}

Outcome Run (Runner Which, const CommandLine &Line) {
  // Library start reads the recording session's fixed directory, which the
  // session tests rewrite; taken before the run moves TMPDIR.
  SessionLock  Lock;
  RunDirectory Dir (Line);
  if (Line.BeforeRun) {
    Line.BeforeRun (Dir.Path ("sim"));
  }
  if (Which == Runner::InProcess) {
    EXPECT_FALSE (Line.UserId) << "only the program runs as another user";
    return RunInProcess (Line, Dir);
  }
  return RunProgram (Line, Dir);
}

std::vector<Outcome> RunSequence (Runner Which, const std::vector<CommandLine> &Lines) {
  std::vector<Outcome> Outcomes;
  if (Lines.empty ()) {
    return Outcomes;
  }
  SessionLock  Lock;
  RunDirectory Dir (Lines.front ());
  size_t       TrafficBefore = 0;
  for (const CommandLine &Line : Lines) {
    Dir.SetInput (Line.Input);
    if (Line.RebootBefore) {
      sim::Reboot ();
      sim::Flush ();
      sim::Forget ();
    }
    if (Line.BeforeRun) {
      Line.BeforeRun (Dir.Path ("sim"));
    }
    if (Which == Runner::InProcess && Line.SimulatorArgs.empty ()) {
      Outcomes.push_back (RunInProcess (Line, Dir));
      // The next line reads the platform from its directory, as a new process would.
      sim::Flush ();
      sim::Forget ();
    } else {
      Outcome Out = RunProgram (Line, Dir);
      // The log of the state directory holds every line's requests.
      const size_t Total = Out.Traffic.size ();
      Out.Traffic.erase (Out.Traffic.begin (), Out.Traffic.begin () + static_cast<std::ptrdiff_t> (std::min (TrafficBefore, Total)));
      TrafficBefore = Total;
      Outcomes.push_back (std::move (Out));
    }
  }
  return Outcomes;
}

int ExitStatus (Runner Which, int LibraryCode) {
#ifdef _WIN32
  (void)Which;
  return LibraryCode;
#else
  return Which == Runner::Program ? (LibraryCode & 0xFF) : LibraryCode;
#endif
}

// The system's headers (TextSupport.h has one) do not mix with the Windows
// ones this file needs, so the harness keeps its own copy.
std::string InLineFeeds (const std::string &Text) {
  std::string Result;
  for (size_t Index = 0; Index < Text.size (); Index++) {
    if (!(Text[Index] == '\r' && Index + 1 < Text.size () && Text[Index + 1] == '\n')) {
      Result.push_back (Text[Index]);
    }
  }
  return Result;
}

std::string AsPrinted (const std::string &Text) {
#ifdef _WIN32
  std::string Result;
  for (char C : Text) {
    if (C == '\n') {
      Result.push_back ('\r');
    }
    Result.push_back (C);
  }
  return Result;
#else
  return Text;
#endif
}

std::string ExpectedFile (const std::string &Name) {
  const fs::path Path = fs::path (HostPath (DIMCFG_E2E_EXPECTED)) / Name;
  std::ifstream  In (Path, std::ios::binary);
  if (!In) {
    ADD_FAILURE () << "no expected text " << Path.string ();
    return std::string ();
  }
  std::ostringstream Text;
  Text << In.rdbuf ();
  return Text.str ();
}

std::vector<sim::TrafficEntry> ReadTrafficLog (const std::string &Path) {
  std::vector<sim::TrafficEntry> Entries;
  std::istringstream             Log (ReadFile (Path));
  std::string                    Line;
  while (std::getline (Log, Line)) {
    sim::TrafficEntry Entry;
    if (ParseTrafficLine (Line, Entry)) {
      Entries.push_back (std::move (Entry));
    } else {
      ADD_FAILURE () << "unreadable traffic log line: " << Line;
    }
  }
  return Entries;
}

std::string ProgramPath () {
  return HostPath (DIMCFG_PROGRAM);
}

bool CanRunAsOtherUser () {
#ifdef _WIN32
  return false;
#else
  return geteuid () == 0;
#endif
}

}  // namespace e2e
