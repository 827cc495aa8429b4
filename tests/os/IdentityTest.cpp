// The operating-system name and edition tables, the composed name, and the
// fixed platform values.

#include <os/Os.h>
#include <os/OsPortable.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The numbering has gaps, within the table (5 and 16) as well as outside it (0 and 0xFFFFFFFF).
// These give an empty string and not a null pointer, which EXPECT_STREQ tells apart, so callers
// can use the result without a check. Types 4 and 10 share one text.
TEST (OsEditionName, TableOfProductTypes) {
  struct Case {
    UINT32      Type;
    const char *Text;
  };
  const Case Cases[] = {
    { 1, "Ultimate Edition" },
    { 2, "Home Basic Edition" },
    { 3, "Home Premium Edition" },
    { 4, "Enterprise Edition" },
    { 5, "" },
    { 6, "Business Edition" },
    { 7, "Standard Edition" },
    { 8, "Datacenter Edition" },
    { 9, "Small Business Server" },
    { 10, "Enterprise Edition" },
    { 11, "Starter Edition" },
    { 12, "Datacenter Edition (core installation)" },
    { 13, "Standard Edition (core installation)" },
    { 14, "Enterprise Edition (core installation)" },
    { 15, "Enterprise Edition for Quorvel-based Systems" },
    { 16, "" },
    { 17, "Web Server Edition" },
    { 18, "Cluster Server Edition" },
    { 25, "Small Business Server Premium Edition" },
    { 48, "Professional" },
    { 0, "" },
    { 0xFFFFFFFF, "" },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Type);
    EXPECT_STREQ (OsEditionName (Each.Type), Each.Text);
  }
}

// Major and minor must match as a pair. 6.4 and 10.1 are unknown although other versions with the
// same major number are listed, so a new version needs its own entry. An unknown version gives the
// same text for workstation and server.
TEST (OsWindowsName, TableOfVersions) {
  struct Case {
    UINT16      Major;
    UINT16      Minor;
    const char *Workstation;
    const char *Server;
  };
  const char *Unknown = "Unrecognized Microsoft Windows operating system";
  const Case  Cases[] = {
    { 6, 0, "Microsoft Windows Vista", "Microsoft Windows Server 2008" },
    { 6, 1, "Microsoft Windows 7", "Microsoft Windows Server 2008 R2" },
    { 6, 2, "Microsoft Windows 8", "Microsoft Windows Server 2012" },
    { 6, 3, "Microsoft Windows 8.1", "Microsoft Windows Server 2012 R2" },
    { 10, 0, "Microsoft Windows 10", "Microsoft Windows Server 2016" },
    { 5, 2, Unknown, Unknown },
    { 6, 4, Unknown, Unknown },
    { 10, 1, Unknown, Unknown },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (std::to_string (Each.Major) + "." + std::to_string (Each.Minor));
    // The last argument chooses the column: TRUE gives the workstation name, FALSE the server name
    // of the same version.
    EXPECT_STREQ (OsWindowsName (Each.Major, Each.Minor, TRUE), Each.Workstation);
    EXPECT_STREQ (OsWindowsName (Each.Major, Each.Minor, FALSE), Each.Server);
  }
}

TEST (OsComposeOsName, NameEditionBuildAndWidth) {
  struct Case {
    UINT16          Major;
    UINT16          Minor;
    UINT16          Build;
    BOOLEAN         Workstation;
    const char      *Edition;
    OS_ARCHITECTURE Architecture;
    const char      *Expected;
  };
  // The parts are name, space, edition, build and width. An empty or null edition leaves its space
  // behind, hence the two blanks before "(build 9600)". An architecture that is neither X86 nor
  // X64 adds no width. An unrecognized version gives its fixed text alone, without the edition,
  // build or width passed in. Build 65535 is the largest UINT16 and must not print as a negative
  // number.
  const Case Cases[] = {
    { 10, 0, 17763, FALSE, "Standard Edition", OsArchitectureX64,
      "Microsoft Windows Server 2016 Standard Edition (build 17763), 64-bit" },
    { 6, 1, 7601, TRUE, "Professional", OsArchitectureX86, "Microsoft Windows 7 Professional (build 7601), 32-bit" },
    { 6, 3, 9600, TRUE, "", OsArchitectureOther, "Microsoft Windows 8.1  (build 9600)" },
    { 10, 0, 65535, TRUE, nullptr, OsArchitectureX64, "Microsoft Windows 10  (build 65535), 64-bit" },
    { 5, 2, 3790, FALSE, "Standard Edition", OsArchitectureX64, "Unrecognized Microsoft Windows operating system" },
    { 0, 0, 0, TRUE, "", OsArchitectureX64, "Unrecognized Microsoft Windows operating system" },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Expected);
    char Buffer[128];
    OsComposeOsName (Each.Major, Each.Minor, Each.Build, Each.Workstation, Each.Edition, Each.Architecture, Buffer,
                     sizeof (Buffer));
    EXPECT_STREQ (Buffer, Each.Expected);
  }
}

// The result is cut, not refused, and stays terminated: 24 bytes hold 23 characters and the
// terminator, so the text ends inside "Server".
TEST (OsComposeOsName, CutToTheBuffer) {
  char Buffer[24];
  OsComposeOsName (10, 0, 17763, FALSE, "Standard Edition", OsArchitectureX64, Buffer, sizeof (Buffer));
  EXPECT_STREQ (Buffer, "Microsoft Windows Serve");
}

// These are constants that do not depend on the machine the test runs on. A null output is
// reported as an invalid parameter.
TEST (OsPlatformCapabilities, FixedValues) {
  OS_PLATFORM_CAPABILITIES Capabilities;
  ASSERT_EQ (OsGetPlatformCapabilities (&Capabilities), EFI_SUCCESS);
  EXPECT_EQ (Capabilities.Alignment, 0x40000000u);
  EXPECT_EQ (Capabilities.Reserved, 0u);
  EXPECT_EQ (Capabilities.Capabilities, 0x01483935u);
  EXPECT_EQ (OsGetPlatformCapabilities (nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (OsGetOsType (), 1);
}

}  // namespace
