// The system's identity, the host name, the sleep and the files services as
// every system has them; the Linux and Windows sources are checked in their
// own folders.

#include <os/Os.h>

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>

namespace {

// Calls the identity, administrator, sleep, application-data and symlink services against the
// running system. Where the answer depends on the machine the checks are loose: a text that is not
// empty, a major version above zero, either administrator status. The text services report 0 for
// success and -1 for a null or zero-sized buffer. Tests that need an environment variable or files
// set them up through scoped helpers of their own.
TEST (OsIdentity, NameVersionAndHostAreThere) {
  char Buffer[256];

  ASSERT_EQ (OsGetOsName (Buffer, sizeof (Buffer)), 0);
  EXPECT_GT (std::strlen (Buffer), 0u);
  ASSERT_EQ (OsGetOsVersion (Buffer, sizeof (Buffer)), 0);
  EXPECT_GT (std::strlen (Buffer), 0u);
  ASSERT_EQ (OsGetHostName (Buffer, sizeof (Buffer)), 0);
  EXPECT_GT (std::strlen (Buffer), 0u);

  UINT16 Major = 0, Minor = 0, Build = 0;
  ASSERT_EQ (OsGetKernelVersion (&Major, &Minor, &Build), 0);
  EXPECT_GT (Major, 0);
}

TEST (OsIdentity, NullOrEmptyBuffers) {
  char Buffer[8];
  EXPECT_EQ (OsGetOsName (nullptr, 8), -1);
  EXPECT_EQ (OsGetOsName (Buffer, 0), -1);
  EXPECT_EQ (OsGetOsVersion (nullptr, 8), -1);
  EXPECT_EQ (OsGetOsVersion (Buffer, 0), -1);
  EXPECT_EQ (OsGetHostName (nullptr, 8), -1);
  EXPECT_EQ (OsGetHostName (Buffer, 0), -1);
  EXPECT_EQ (OsGetKernelVersion (nullptr, nullptr, nullptr), -1);
}

TEST (OsIdentity, NameIsCutToTheBuffer) {
  char Buffer[6];
  // The fill leaves no terminator behind, so the length check depends on the call writing one. A
  // cut name still counts as success.
  std::memset (Buffer, 'x', sizeof (Buffer));
  ASSERT_EQ (OsGetOsName (Buffer, sizeof (Buffer)), 0);
  EXPECT_LT (std::strlen (Buffer), sizeof (Buffer));
}

TEST (OsAdministrator, EitherAnswer) {
  // The test may run with or without administrator rights; 268 is the answer without them.
  UINT16 Status = OsCheckAdmin ();
  EXPECT_TRUE (Status == 0 || Status == 268) << Status;
}

TEST (OsSleep, WaitsAtLeastAsLongAsAsked) {
  // Taken before the call, so that scheduling delays can only lengthen the measured time.
  auto   Start  = std::chrono::steady_clock::now ();
  UINT64 Before = OsMonotonicMilliseconds ();
  OsSleepMicroseconds (30000);
  EXPECT_GE (std::chrono::steady_clock::now () - Start, std::chrono::microseconds (30000));
  // The system clock may count in coarser steps than the sleep.
  EXPECT_GE (OsMonotonicMilliseconds () - Before, 15u);
}

TEST (OsAppData, TheVariableNamesIt) {
  ostest::ScopedEnvironment AppData ("APPDATA", std::string ("/data/app"));
  char Buffer[64];
  ASSERT_EQ (OsGetAppDataDirectory (Buffer, sizeof (Buffer)), 0);
  EXPECT_STREQ (Buffer, "/data/app");
  // "/data/app" needs ten bytes. A path that does not fit is an error and is not cut, since a
  // shortened path would name another place.
  EXPECT_EQ (OsGetAppDataDirectory (Buffer, 5), -1);
  EXPECT_EQ (OsGetAppDataDirectory (nullptr, 5), -1);
}

TEST (OsSymlink, PlainFilesAndMissingPathsAreNot) {
  ostest::ScratchDirectory Scratch;
  std::ofstream (Scratch.Root () / "plain") << "x";
  EXPECT_FALSE (OsIsSymlink (Scratch.Path ("plain").c_str ()));
  EXPECT_FALSE (OsIsSymlink (Scratch.Path ("missing").c_str ()));
  EXPECT_FALSE (OsIsSymlink (Scratch.Root ().string ().c_str ()));
  EXPECT_FALSE (OsIsSymlink (nullptr));
}

}  // namespace
