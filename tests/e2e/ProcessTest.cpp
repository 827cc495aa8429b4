// What the program does for a caller who is not an administrator, when the
// library cannot start, and what the Windows program asks of its loader.

#include "E2eHarness.h"
#include "GoldenLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using e2e::CommandLine;
using e2e::Outcome;
using e2e::Runner;

// An unprivileged id that every Linux system has ("nobody").
constexpr uint32_t kUnprivileged = 65534;

const char kSorry[] = "Sorry, the dimcfg command you have attempted to execute requires admin privileges.\n\n";

struct UserCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Expected;
  int                       Code;
};

void PrintTo (const UserCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

class NonAdministratorTest : public ::testing::TestWithParam<UserCase> {};

TEST_P (NonAdministratorTest, OnlyVersionIsOffered) {
  if (!e2e::CanRunAsOtherUser ()) {
    GTEST_SKIP () << "needs Linux and root, to run the program as an unprivileged user";
  }
  const UserCase &Case = GetParam ();
  CommandLine     Line;
  Line.Args     = Case.Args;
  Line.Platform = "driver-version = 4.5.6.7890\n";
  Line.UserId   = kUnprivileged;

  const Outcome Out = e2e::Run (Runner::Program, Line);
  EXPECT_EQ (Out.Output, Case.Expected) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, e2e::ExitStatus (Runner::Program, Case.Code));
  EXPECT_TRUE (Out.Traffic.empty ()) << Out.Traffic.size () << " requests";
}

INSTANTIATE_TEST_SUITE_P (
  Lines,
  NonAdministratorTest,
  ::testing::Values (
    UserCase{ "Version", { "version" },
              "Tavix(R) Lumora(TM) Persistent Memory Command Line Interface Version 03.00.00.476\n"
              "Tavix(R) Lumora(TM) Persistent Memory Driver API Version 4.5.6.7890\n",
              0 },
    UserCase{ "ModuleCommand", { "show", "-dimm" }, kSorry, 201 },
    UserCase{ "UnknownVerb", { "foo" }, kSorry, 201 }),
  [](const ::testing::TestParamInfo<UserCase> &Info) { return std::string (Info.param.Name); });

class LibraryStartTest : public ::testing::TestWithParam<Runner> {};

// The named lock lives in the volatile per-boot directory below TMPDIR; where
// that cannot be made, the library cannot start.
TEST_P (LibraryStartTest, FailureExitsWith267) {
#ifdef _WIN32
  GTEST_SKIP () << "the named lock of Windows does not depend on a directory";
#else
  CommandLine Line;
  Line.Args        = { "version" };
  Line.Environment = { { "TMPDIR", std::string ("/dev/null/dimcfg") } };

  const Outcome Out = e2e::Run (GetParam (), Line);
  EXPECT_EQ (Out.Output, "Failed to intialize nvm library (267): Unknown.\n") << Out.Errors;
  // The program's status keeps the low 8 bits: 11.
  EXPECT_EQ (Out.ExitCode, e2e::ExitStatus (GetParam (), 267));
#endif
}

INSTANTIATE_TEST_SUITE_P (Runners, LibraryStartTest, e2e::BothRunners (),
                          e2e::RunnerParamName);

// The console program's embedded manifest asks for no elevation: the library
// checks the caller's rights itself.
TEST (ProgramManifest, RunsWithTheCallersRights) {
#ifndef _WIN32
  GTEST_SKIP () << "the manifest is a resource of the Windows program";
#else
  HMODULE Program = LoadLibraryExA (e2e::ProgramPath ().c_str (), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE (Program, nullptr) << e2e::ProgramPath ();
  HRSRC Resource = FindResourceA (Program, MAKEINTRESOURCEA (1), MAKEINTRESOURCEA (24));
  ASSERT_NE (Resource, nullptr) << "no manifest resource of id 1";
  HGLOBAL     Loaded = LoadResource (Program, Resource);
  const char *pBytes = static_cast<const char *> (LockResource (Loaded));
  ASSERT_NE (pBytes, nullptr);
  const std::string Manifest (pBytes, SizeofResource (Program, Resource));
  FreeLibrary (Program);
  EXPECT_NE (Manifest.find ("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"), std::string::npos)
    << Manifest;
#endif
}

}  // namespace
