// Test helpers of the operating-system layer, for Linux and Windows alike: a
// fresh scratch directory and environment changes that are put back.

#ifndef TESTS_OS_OS_TEST_SUPPORT_H_
#define TESTS_OS_OS_TEST_SUPPORT_H_

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace ostest {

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

// A new empty directory below the system's temporary directory, removed with
// its content afterwards.
class ScratchDirectory {
public:
  ScratchDirectory () {
    std::random_device Random;
    std::filesystem::path Base = std::filesystem::temp_directory_path ();
    for (;;) {
      mRoot = Base / ("dimcfg-os-test-" + std::to_string (Random ()) + "-" +
                      std::to_string (std::chrono::steady_clock::now ().time_since_epoch ().count ()));
      if (std::filesystem::create_directory (mRoot)) {
        break;
      }
    }
  }
  ~ScratchDirectory () {
    std::error_code Ignored;
    std::filesystem::remove_all (mRoot, Ignored);
  }
  ScratchDirectory (const ScratchDirectory &) = delete;
  ScratchDirectory &operator= (const ScratchDirectory &) = delete;

  const std::filesystem::path &Root () const { return mRoot; }
  std::string Path (const std::string &Relative) const { return (mRoot / Relative).string (); }

private:
  std::filesystem::path mRoot;
};

}  // namespace ostest

#endif  // TESTS_OS_OS_TEST_SUPPORT_H_
