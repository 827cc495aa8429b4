// The Windows sources of the identity services and the registry key.

#include <os/Os.h>
#include <os/windows/OsWindows.h>

#include <gtest/gtest.h>

#include <process.h>

#include <string>

namespace {

// Cross-checks the Windows identity services against each other, since the expected numbers depend
// on the machine, and then inspects the registry key left behind by a write. The kernel version
// supplies the numbers that must reappear in the version text and the OS name. The registry test
// has no direct query for volatility and infers it from how the key treats a new child.
TEST (WindowsIdentity, NameAndVersionFromTheVersionResource) {
  char Version[128];
  ASSERT_EQ (OsGetOsVersion (Version, sizeof (Version)), 0);
  UINT16 Major = 0, Minor = 0, Build = 0;
  ASSERT_EQ (OsGetKernelVersion (&Major, &Minor, &Build), 0);
  // rfind with position 0 tests for a prefix, so "10.0.17763" may be followed by further text.
  EXPECT_EQ (std::string (Version).rfind (std::to_string (Major) + "." + std::to_string (Minor) + "." +
                                          std::to_string (Build), 0), 0u) << Version;

  char Name[256];
  ASSERT_EQ (OsGetOsName (Name, sizeof (Name)), 0);
  const std::string Text (Name);
  EXPECT_TRUE (Text.rfind ("Microsoft Windows", 0) == 0 || Text.rfind ("Unrecognized Microsoft Windows", 0) == 0)
    << Text;
  if (Major > 5) {
    EXPECT_NE (Text.find (" (build " + std::to_string (Build) + ")"), std::string::npos) << Text;
    EXPECT_NE (Text.find (", 64-bit"), std::string::npos) << Text;
  }
}

TEST (WindowsRegistry, KeyMadeByTheWriterIsVolatile) {
  const std::string Name = "test_volatile_" + std::to_string (_getpid ());
  ASSERT_EQ (OsWriteRegistryDword (Name.c_str (), 1), OS_REGISTRY_SUCCESS);

  // A volatile key takes only volatile children.
  HKEY Child = NULL;
  LONG Result = RegCreateKeyExA (HKEY_LOCAL_MACHINE, "Software\\dimcfg\\child", 0, NULL, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, NULL, &Child, NULL);
  // Creation succeeds only when the parent is not volatile; the handle is then closed before the
  // check below fails.
  if (Result == ERROR_SUCCESS) {
    RegCloseKey (Child);
  }
  EXPECT_EQ (Result, ERROR_CHILD_MUST_BE_VOLATILE);
}

}  // namespace
