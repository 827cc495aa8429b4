// A fresh temporary directory for one test: created with mkdtemp, made the
// current directory, and removed with everything in it afterwards. The
// application-data variables point below it, so nothing outside is touched.

#ifndef TESTS_SHIM_SCRATCH_DIRECTORY_H_
#define TESTS_SHIM_SCRATCH_DIRECTORY_H_

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <stdlib.h>
#include <unistd.h>

class ScratchDirectory {
public:
  ScratchDirectory ()
  {
    std::string Pattern = (std::filesystem::temp_directory_path () / "dimcfg-test-XXXXXX").string ();
    char *pMade = mkdtemp (Pattern.data ());
    if (pMade == nullptr) {
      throw std::runtime_error ("mkdtemp failed");
    }

    mRoot  = pMade;
    mSaved = std::filesystem::current_path ();
    std::filesystem::create_directories (mRoot / "cwd");
    std::filesystem::current_path (mRoot / "cwd");
    setenv ("APPDATA", (mRoot / "appdata").c_str (), 1);
    unsetenv ("XDG_CONFIG_HOME");
    setenv ("HOME", (mRoot / "home").c_str (), 1);
  }

  ~ScratchDirectory ()
  {
    std::error_code  Ignored;

    std::filesystem::current_path (mSaved, Ignored);
    std::filesystem::remove_all (mRoot, Ignored);
  }

  ScratchDirectory (const ScratchDirectory &) = delete;
  ScratchDirectory &operator= (const ScratchDirectory &) = delete;

  const std::filesystem::path &Root () const { return mRoot; }
  std::filesystem::path Cwd () const { return mRoot / "cwd"; }
  // Where the configuration file goes below APPDATA.
  std::filesystem::path UserDirectory () const { return mRoot / "appdata" / "Tavix" / "dimcfg"; }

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
  std::filesystem::path  mRoot;
  std::filesystem::path  mSaved;
};

#endif // TESTS_SHIM_SCRATCH_DIRECTORY_H_
