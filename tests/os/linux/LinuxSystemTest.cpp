// The Linux sources of the identity, administrator and files services.

#include <os/Os.h>
#include <os/linux/OsLinux.h>

#include "../OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Compares the Linux services with what the system itself reports through uname, gethostname and
// geteuid, and with files and variables that the tests prepare. The os-release parser takes a
// path, so it can be fed made-up files, while the OS name service is checked against the parser's
// result for the real file. A missing or empty name is a failure with -1, not an empty success.
TEST (LinuxOsRelease, PrettyNameUnquoted) {
  struct Case {
    const char *Name;
    std::string Text;
    const char *Expected;  // nullptr: not found
  };
  // Makes a line so long that a reader working in fixed-size pieces may meet PRETTY_NAME= in the
  // middle of it. The key counts at the start of a line, so "Real" must win over "Hidden".
  const std::string Long (3000, 'x');
  const Case Cases[] = {
    { "double quotes", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
      "Debian GNU/Linux 12 (bookworm)" },
    { "single quotes", "PRETTY_NAME='Some OS 1'\n", "Some OS 1" },
    { "bare", "PRETTY_NAME=Plain\r\n", "Plain" },
    { "escapes", "PRETTY_NAME=\"A \\\"B\\\" \\$C \\\\ D\"\n", "A \"B\" $C \\ D" },
    { "no terminating newline", "PRETTY_NAME=\"Last\"", "Last" },
    { "inside an overlong line", "X=" + Long + "PRETTY_NAME=\"Hidden\"\nPRETTY_NAME=Real\n", "Real" },
    { "empty", "PRETTY_NAME=\"\"\n", nullptr },
    { "missing", "NAME=Debian\n", nullptr },
  };
  ostest::ScratchDirectory Scratch;

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the parser opens it. Truncation removes the previous case.
    std::ofstream (Scratch.Root () / "os-release", std::ios::trunc) << Each.Text;
    char Buffer[64] = "unchanged";
    INT32 Result = OsReadOsReleaseName (Scratch.Path ("os-release").c_str (), Buffer, sizeof (Buffer));
    if (Each.Expected == nullptr) {
      EXPECT_EQ (Result, -1);
    } else {
      EXPECT_EQ (Result, 0);
      EXPECT_STREQ (Buffer, Each.Expected);
    }
  }
  char Buffer[8];
  EXPECT_EQ (OsReadOsReleaseName (Scratch.Path ("missing").c_str (), Buffer, sizeof (Buffer)), -1);
}

TEST (LinuxIdentity, KernelVersionAndNameFromTheSystem) {
  struct utsname Names;
  ASSERT_EQ (uname (&Names), 0);

  char Version[128];
  ASSERT_EQ (OsGetOsVersion (Version, sizeof (Version)), 0);
  EXPECT_STREQ (Version, Names.release);

  UINT16 Major = 0, Minor = 0, Build = 0;
  ASSERT_EQ (OsGetKernelVersion (&Major, &Minor, &Build), 0);
  // The release text is cut at the first character that is neither digit nor dot: "6.1.0-18-amd64"
  // becomes "6.1.0", which must equal the three numbers joined by dots.
  EXPECT_EQ (std::to_string (Major) + "." + std::to_string (Minor) + "." + std::to_string (Build),
             std::string (Names.release).substr (0, std::string (Names.release).find_first_not_of ("0123456789.")));

  char Name[256], Expected[256];
  ASSERT_EQ (OsGetOsName (Name, sizeof (Name)), 0);
  // Without a readable name in this file there is nothing to compare with, so the service's own
  // fallback is left unchecked.
  if (OsReadOsReleaseName ("/etc/os-release", Expected, sizeof (Expected)) == 0) {
    EXPECT_STREQ (Name, Expected);
  }

  char Host[256], ExpectedHost[256] = {};
  // One byte is held back because gethostname need not terminate a name it cuts; the zeroed last
  // byte then ends the text.
  ASSERT_EQ (gethostname (ExpectedHost, sizeof (ExpectedHost) - 1), 0);
  ASSERT_EQ (OsGetHostName (Host, sizeof (Host)), 0);
  EXPECT_STREQ (Host, ExpectedHost);
}

TEST (LinuxIdentity, AdministratorIsEffectiveUserZero) {
  EXPECT_EQ (OsCheckAdmin (), geteuid () == 0 ? 0 : 268);
}

// An empty variable counts as unset, so "" for APPDATA falls through to "/x". HOME gets "/.config"
// added, while the other two are used as they stand.
TEST (LinuxAppData, FirstOfAppDataXdgAndHome) {
  struct Case {
    const char                *AppData;
    const char                *Xdg;
    const char                *Home;
    const char                *Expected;  // nullptr: none
  };
  const Case Cases[] = {
    { "/a", "/x", "/h", "/a" },
    { "", "/x", "/h", "/x" },
    { nullptr, nullptr, "/h", "/h/.config" },
    { nullptr, nullptr, nullptr, nullptr },
  };
  auto Optional = [] (const char *Value) { return Value ? std::optional<std::string> (Value) : std::nullopt; };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Expected ? Each.Expected : "none");
    // All three variables are set up in each case, or a value from the user's own session could
    // decide the result.
    ostest::ScopedEnvironment AppData ("APPDATA", Optional (Each.AppData));
    ostest::ScopedEnvironment Xdg ("XDG_CONFIG_HOME", Optional (Each.Xdg));
    ostest::ScopedEnvironment Home ("HOME", Optional (Each.Home));
    char Buffer[32] = "unchanged";
    if (Each.Expected == nullptr) {
      EXPECT_EQ (OsGetAppDataDirectory (Buffer, sizeof (Buffer)), -1);
    } else {
      EXPECT_EQ (OsGetAppDataDirectory (Buffer, sizeof (Buffer)), 0);
      EXPECT_STREQ (Buffer, Each.Expected);
    }
  }
}

TEST (LinuxSymlink, LinkIsOne) {
  ostest::ScratchDirectory Scratch;
  std::ofstream (Scratch.Root () / "target") << "x";
  std::filesystem::create_symlink (Scratch.Root () / "target", Scratch.Root () / "link");
  // The target "gone" is never created. The check has to look at the link itself, as lstat does;
  // following it would find nothing and answer false.
  std::filesystem::create_symlink (Scratch.Root () / "gone", Scratch.Root () / "dangling");
  EXPECT_TRUE (OsIsSymlink (Scratch.Path ("link").c_str ()));
  EXPECT_TRUE (OsIsSymlink (Scratch.Path ("dangling").c_str ()));
  EXPECT_FALSE (OsIsSymlink (Scratch.Path ("target").c_str ()));
}

}  // namespace
