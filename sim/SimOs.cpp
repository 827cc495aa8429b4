/*
 * Gives the simulator its file, directory, lock, environment and process calls, with a Windows and
 * a POSIX branch chosen by _WIN32. Most failures become an Error with a readable reason; a missing
 * file in ReadWholeFile and a failed append are plain false results instead. Reading and writing
 * take no lock themselves, so a caller that reads, changes and rewrites a file has to hold a
 * FileLock across all of it. The only state kept between calls is the handle inside a FileLock.
 */
#include <sim/Platform.h>
#include <sim/SimOs.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sim::os {

namespace {

// Reads errno, so it must be called before any cleanup call that could overwrite errno.
std::string SystemError() {
  return std::strerror(errno);
}

bool IsSeparator(char C) {
#ifdef _WIN32
  return C == '/' || C == '\\';
#else
  return C == '/';
#endif
}

// An existing name counts as success, which lets MakeDirs walk over parents that are already there
// and lets two processes create the same directory at once.
bool MakeOneDir(const std::string &Path) {
#ifdef _WIN32
  return _mkdir(Path.c_str()) == 0 || errno == EEXIST;
#else
  return mkdir(Path.c_str(), 0755) == 0 || errno == EEXIST;
#endif
}

}  // namespace

std::string GetEnv(const char *Name) {
  const char *Value = std::getenv(Name);
  return Value != nullptr ? std::string(Value) : std::string();
}

char Separator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

void MakeDirs(const std::string &Path) {
  if (Path.empty()) {
    throw Error("the state directory is empty");
  }
  // Tries each prefix that ends before a separator, then the whole path: "/a/b" gives "/a" at I =
  // 2 and "/a/b" at I = 4. Starting at 1 leaves out the empty prefix before a leading separator.
  // Prefixes ending in a separator, from "a//b" or "a/", are skipped because the shorter prefix
  // was already handled.
  for (size_t I = 1; I <= Path.size(); ++I) {
    if (I == Path.size() || IsSeparator(Path[I])) {
      const std::string Prefix = Path.substr(0, I);
      // Drive names ("C:") are not directories to create.
      if (Prefix.empty() || (Prefix.size() == 2 && Prefix[1] == ':') || IsSeparator(Prefix.back())) {
        continue;
      }
      if (!MakeOneDir(Prefix)) {
        throw Error("cannot create the directory " + Prefix + ": " + SystemError());
      }
    }
  }
}

FileLock::FileLock(const std::string &Path, bool Exclusive) {
#ifdef _WIN32
  HANDLE File = CreateFileA(Path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    throw Error("cannot open the lock file " + Path);
  }
  OVERLAPPED Where{};
  // Without LOCKFILE_FAIL_IMMEDIATELY this call waits. Only the first byte is locked, which works
  // on an empty file too; the destructor must unlock the same range.
  if (!LockFileEx(File, Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, 1, 0, &Where)) {
    CloseHandle(File);
    throw Error("cannot lock " + Path);
  }
  Handle_ = reinterpret_cast<intptr_t>(File);
#else
  const int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (Fd < 0) {
    throw Error("cannot open the lock file " + Path + ": " + SystemError());
  }
  int Result;
  // A signal can interrupt the wait; that is no failure, so the call is repeated.
  do {
    Result = flock(Fd, Exclusive ? LOCK_EX : LOCK_SH);
  } while (Result != 0 && errno == EINTR);
  if (Result != 0) {
    // Taken before close, which may change errno.
    const std::string Reason = SystemError();
    close(Fd);
    throw Error("cannot lock " + Path + ": " + Reason);
  }
  Handle_ = Fd;
#endif
}

// The lock file itself stays on disk. Were it deleted, one process could hold a lock on the
// removed file while another locks a new file of the same name.
FileLock::~FileLock() {
#ifdef _WIN32
  HANDLE File = reinterpret_cast<HANDLE>(Handle_);
  OVERLAPPED Where{};
  UnlockFileEx(File, 0, 1, 0, &Where);
  CloseHandle(File);
#else
  flock(static_cast<int>(Handle_), LOCK_UN);
  close(static_cast<int>(Handle_));
#endif
}

// When the file is missing, Bytes keeps its former content, since it is cleared only after the
// open succeeded.
bool ReadWholeFile(const std::string &Path, std::vector<uint8_t> &Bytes) {
  std::FILE *File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) {
    if (errno == ENOENT) {
      return false;
    }
    throw Error("cannot open " + Path + ": " + SystemError());
  }
  Bytes.clear();
  uint8_t Buffer[65536];
  size_t Got;
  while ((Got = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0) {
    Bytes.insert(Bytes.end(), Buffer, Buffer + Got);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it has to
  // be asked before fclose.
  const bool Failed = std::ferror(File) != 0;
  std::fclose(File);
  if (Failed) {
    throw Error("cannot read " + Path);
  }
  return true;
}

void WriteFileAtomically(const std::string &Path, const std::vector<uint8_t> &Bytes) {
  // The process id keeps two processes from writing the same temporary file. It does not separate
  // threads, so writes to one path within a process must be serialized by the caller.
  const std::string Temporary = Path + ".tmp." + std::to_string(ProcessId());
  std::FILE *File = std::fopen(Temporary.c_str(), "wb");
  if (File == nullptr) {
    throw Error("cannot create " + Temporary + ": " + SystemError());
  }
  const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  // fclose writes out what is still buffered, so a full disk may show only here. The file is
  // closed even after a short write.
  const bool Closed = std::fclose(File) == 0;
  if (!Written || !Closed) {
    std::remove(Temporary.c_str());
    throw Error("cannot write " + Temporary);
  }
#ifdef _WIN32
  if (!MoveFileExA(Temporary.c_str(), Path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    std::remove(Temporary.c_str());
    throw Error("cannot replace " + Path);
  }
#else
  if (std::rename(Temporary.c_str(), Path.c_str()) != 0) {
    const std::string Reason = SystemError();
    std::remove(Temporary.c_str());
    throw Error("cannot replace " + Path + ": " + Reason);
  }
#endif
}

// Append mode places each write at the current end, so lines from several processes do not
// overwrite each other. A short write also returns false, and the part written stays in the file.
bool AppendToFile(const std::string &Path, const std::string &Text) {
#ifdef _WIN32
  const int Fd = _open(Path.c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (Fd < 0) {
    return false;
  }
  const bool Done = _write(Fd, Text.data(), static_cast<unsigned>(Text.size())) == static_cast<int>(Text.size());
  _close(Fd);
#else
  const int Fd = open(Path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (Fd < 0) {
    return false;
  }
  const bool Done = write(Fd, Text.data(), Text.size()) == static_cast<ssize_t>(Text.size());
  close(Fd);
#endif
  return Done;
}

uint32_t ProcessId() {
#ifdef _WIN32
  return static_cast<uint32_t>(_getpid());
#else
  return static_cast<uint32_t>(getpid());
#endif
}

}  // namespace sim::os
