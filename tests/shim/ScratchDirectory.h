// A fresh temporary directory for one test, made the
// current directory, and removed with everything in it afterwards. The
// application-data variables point below it, so nothing outside is touched.

#ifndef TESTS_SHIM_SCRATCH_DIRECTORY_H_
#define TESTS_SHIM_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestEnvironment.h"

class ScratchDirectory : public testsupport::TemporaryDirectory {
public:
  ScratchDirectory ()
  {
    mSaved = std::filesystem::current_path ();
    std::filesystem::create_directories (Root () / "cwd");
    std::filesystem::current_path (Root () / "cwd");
    testsupport::SetEnvironment ("APPDATA", (Root () / "appdata").string ());
    testsupport::SetEnvironment ("XDG_CONFIG_HOME", std::nullopt);
    testsupport::SetEnvironment ("HOME", (Root () / "home").string ());
  }

  ~ScratchDirectory ()
  {
    std::error_code  Ignored;

    // Leave the directory before it is removed.
    std::filesystem::current_path (mSaved, Ignored);
  }

  ScratchDirectory (const ScratchDirectory &) = delete;
  ScratchDirectory &operator= (const ScratchDirectory &) = delete;

  std::filesystem::path Cwd () const { return Root () / "cwd"; }
  // Where the configuration file goes below APPDATA.
  std::filesystem::path UserDirectory () const { return Root () / "appdata" / "Tavix" / "dimcfg"; }

  static void Write (const std::filesystem::path &Path, const std::string &Text)
  {
    if (!Path.parent_path ().empty ()) {
      std::filesystem::create_directories (Path.parent_path ());
    }

    std::ofstream  Out (Path, std::ios::binary | std::ios::trunc);
    Out << Text;
  }

  static std::string Read (const std::filesystem::path &Path)
  {
    std::ifstream       In (Path, std::ios::binary);
    std::ostringstream  Text;
    Text << In.rdbuf ();
    return Text.str ();
  }

private:
  std::filesystem::path  mSaved;
};

#endif // TESTS_SHIM_SCRATCH_DIRECTORY_H_
