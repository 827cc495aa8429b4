// Test helpers for Linux and Windows alike: environment changes that are put
// back, a fresh temporary directory removed with its content afterwards, and
// the two together as the places a run of the system writes to.

#ifndef TESTS_SUPPORT_TEST_ENVIRONMENT_H_
#define TESTS_SUPPORT_TEST_ENVIRONMENT_H_

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace testsupport {

// Sets a variable, or removes it when Value is empty.
inline void SetEnvironment (const char *Name, const std::optional<std::string> &Value) {
#ifdef _WIN32
  _putenv_s (Name, Value ? Value->c_str () : "");
#else
  if (Value) {
    setenv (Name, Value->c_str (), 1);
  } else {
    unsetenv (Name);
  }
#endif
}

// Sets a variable for the life of the object.
class ScopedEnvironment {
public:
  ScopedEnvironment (const char *Name, const std::optional<std::string> &Value) : mName (Name) {
    const char *pOld = std::getenv (Name);
    if (pOld != nullptr) {
      mOld = pOld;
    }
    SetEnvironment (Name, Value);
  }
  ~ScopedEnvironment () { SetEnvironment (mName.c_str (), mOld); }
  ScopedEnvironment (const ScopedEnvironment &) = delete;
  ScopedEnvironment &operator= (const ScopedEnvironment &) = delete;

private:
  std::string                mName;
  std::optional<std::string> mOld;
};

// A new empty directory below the system's temporary directory.
class TemporaryDirectory {
public:
  explicit TemporaryDirectory (const std::string &Prefix = "dimcfg-test-") {
    std::random_device    Random;
    std::filesystem::path Base = std::filesystem::temp_directory_path ();
    for (;;) {
      mRoot = Base / (Prefix + std::to_string (Random ()) + "-" +
                      std::to_string (std::chrono::steady_clock::now ().time_since_epoch ().count ()));
      if (std::filesystem::create_directory (mRoot)) {
        break;
      }
    }
  }
  ~TemporaryDirectory () {
    std::error_code Ignored;
    std::filesystem::remove_all (mRoot, Ignored);
  }
  TemporaryDirectory (const TemporaryDirectory &) = delete;
  TemporaryDirectory &operator= (const TemporaryDirectory &) = delete;

  const std::filesystem::path &Root () const { return mRoot; }
  std::string Path (const std::string &Relative) const { return (mRoot / Relative).string (); }

private:
  std::filesystem::path mRoot;
};

// A fresh directory for what a run of the system writes, and the variables
// that point the system there while the object lives: the simulated
// platform's state ("sim", DIMCFG_SIM_DIR), the volatile per-boot store
// ("tmp", TMPDIR) and the per-user configuration ("appdata", APPDATA, made
// only when something is written there).
class SystemDirectories {
public:
  explicit SystemDirectories (const std::string &Prefix)
    : mRoot (Prefix),
      mSimDir ("DIMCFG_SIM_DIR", MadePath ("sim")),
      mTempDir ("TMPDIR", MadePath ("tmp")),
      mAppData ("APPDATA", mRoot.Path ("appdata")) {}
  SystemDirectories (const SystemDirectories &) = delete;
  SystemDirectories &operator= (const SystemDirectories &) = delete;

  const std::filesystem::path &Root () const { return mRoot.Root (); }
  std::string Path (const std::string &Relative) const { return mRoot.Path (Relative); }

private:
  std::string MadePath (const std::string &Relative) {
    std::filesystem::create_directories (mRoot.Root () / Relative);
    return mRoot.Path (Relative);
  }

  // Declared first: the variables are put back before it is removed.
  TemporaryDirectory mRoot;
  ScopedEnvironment  mSimDir;
  ScopedEnvironment  mTempDir;
  ScopedEnvironment  mAppData;
};

}  // namespace testsupport

#endif  // TESTS_SUPPORT_TEST_ENVIRONMENT_H_
