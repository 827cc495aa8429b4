// dump -support as a whole command line: the snapshot file with its banners
// and the frame of every command line in order, each holding that line's own
// output, and the refusals that leave no file.

#include "E2eHarness.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::InLineFeeds;
using e2e::Outcome;
using e2e::Runner;

// One module: handle 0x0001.
const std::string kOneModule = "sockets = 1\ncontrollers = 1\nchannels = 1\n";
const std::string kUid       = "1f3c-01-1921-0100005a";

const std::string kRule =
  "\n/*************************************************************************************************/\n";

std::string Banner (const std::string &Title) {
  return kRule + "/******************************** " + Title + " ********************************/" + kRule;
}

std::string Frame (const std::string &Line) { return "/*\n* " + Line + "\n*/\n"; }

const std::vector<std::string> kPlatformLines = {
  "version", "show -memoryresources", "show -a -system -capabilities", "show -a -topology", "start -diagnostic",
  "show -system", "",
};

std::vector<std::string> DimmLines (const std::string &DebugLine) {
  return { "show -a -dimm 0x0001",           "show -a -sensor -dimm 0x0001",     "show -pcd -dimm 0x0001",
           "show -error Media -dimm 0x0001", "show -error Thermal -dimm 0x0001", DebugLine };
}

std::string ReadFile (const std::filesystem::path &Path) {
  std::ifstream      In (Path, std::ios::binary);
  std::ostringstream Text;
  Text << In.rdbuf ();
  return InLineFeeds (Text.str ());
}

// The frames of a snapshot in order: each line with the text up to the next
// frame, a banner or the end.
std::vector<std::pair<std::string, std::string> > Frames (const std::string &Text) {
  std::vector<std::pair<std::string, std::string> > Result;
  size_t Position = Text.find ("/*\n* ");
  while (Position != std::string::npos) {
    const size_t LineStart = Position + 5;
    const size_t LineEnd   = Text.find ("\n*/\n", LineStart);
    if (LineEnd == std::string::npos) {
      ADD_FAILURE () << "an unclosed frame at " << Position;
      break;
    }
    const size_t BodyStart = LineEnd + 4;
    size_t       Next      = Text.find ("/*\n* ", BodyStart);
    size_t       BodyEnd   = std::min (Next, Text.find (kRule, BodyStart));
    BodyEnd                = std::min (BodyEnd, Text.size ());
    Result.emplace_back (Text.substr (LineStart, LineEnd - LineStart), Text.substr (BodyStart, BodyEnd - BodyStart));
    Position = Next;
  }
  return Result;
}

std::vector<std::string> Split (const std::string &Line) {
  std::vector<std::string> Words;
  std::istringstream       In (Line);
  for (std::string Word; In >> Word;) {
    Words.push_back (Word);
  }
  return Words;
}

class DumpSupportTest : public ::testing::TestWithParam<Runner> {
protected:
  std::string Destination () const { return (mOut.Root () / "snap").string (); }
  std::filesystem::path SnapshotPath () const { return mOut.Root () / "snap_platform_support_info.txt"; }

  Outcome RunOne (std::vector<std::string> Args, const std::string &Platform = kOneModule) {
    CommandLine Line;
    Line.Args     = std::move (Args);
    Line.Platform = Platform;
    return e2e::Run (GetParam (), Line);
  }

  testsupport::TemporaryDirectory mOut{ "dimcfg-e2e-support-" };
};

TEST_P (DumpSupportTest, WritesEveryLineFramedInOrderWithItsOwnOutput) {
  const std::vector<std::string> Standalone = {
    "show -memoryresources", "show -a -system -capabilities", "show -a -topology", "show -system",
    "show -a -dimm 0x0001",  "show -a -sensor -dimm 0x0001",  "show -pcd -dimm 0x0001",
  };
  std::vector<CommandLine> Lines (1);
  Lines[0].Args     = { "dump", "-destination", Destination (), "-support" };
  Lines[0].Platform = kOneModule;
  for (const std::string &Text : Standalone) {
    CommandLine Line;
    Line.Args = Split (Text);
    Lines.push_back (Line);
  }
  std::vector<Outcome> Out = e2e::RunSequence (GetParam (), Lines);

  EXPECT_EQ (Out[0].Output, AsPrinted ("Dump support data successfully written to " + SnapshotPath ().string () + ".\n"))
    << Out[0].Errors;
  EXPECT_EQ (Out[0].ExitCode, 0);

  const std::string Text = ReadFile (SnapshotPath ());
  EXPECT_EQ (Text.rfind (Banner ("Platform information") + Frame ("version"), 0), 0u);
  EXPECT_NE (Text.find (Frame ("") + Banner ("Dimm Specific information - UUID: " + kUid) +
                        Frame ("show -a -dimm 0x0001")),
             std::string::npos);

  std::vector<std::string> Expected = kPlatformLines;
  for (const std::string &Line : DimmLines ("dump -destination " + Destination () + " -debug -dimm 0x0001")) {
    Expected.push_back (Line);
  }
  const auto Found = Frames (Text);
  std::vector<std::string> FoundLines;
  for (const auto &F : Found) {
    FoundLines.push_back (F.first);
  }
  ASSERT_EQ (FoundLines, Expected);

  auto Body = [&](const std::string &Line) {
    for (const auto &F : Found) {
      if (F.first == Line) {
        return F.second;
      }
    }
    return std::string ("(no frame)");
  };
  EXPECT_EQ (Body ("version"), "Tavix(R) Lumora(TM) Persistent Memory Command Line Interface Version 03.00.00.476\n"
                               "Tavix(R) Lumora(TM) Persistent Memory Driver API Version 1.2.0.1000\n");
  EXPECT_EQ (Body ("show -error Media -dimm 0x0001"),
             "No errors found on PMem module 0x0001\nShow Error executed successfully\n\n");
  EXPECT_EQ (Body ("show -error Thermal -dimm 0x0001"),
             "No errors found on PMem module 0x0001\nShow Error executed successfully\n\n");
  // Lines that reach no command leave only their frame.
  EXPECT_EQ (Body (""), "");
  for (size_t Index = 0; Index < Standalone.size (); Index++) {
    EXPECT_EQ (Body (Standalone[Index]), InLineFeeds (Out[Index + 1].Output)) << Standalone[Index];
    EXPECT_FALSE (Out[Index + 1].Output.empty ()) << Standalone[Index];
  }
}

TEST_P (DumpSupportTest, DictionaryAndLongDestinationReachTheDebugLine) {
  // Longer than a line of a fixed 100-character table.
  const std::filesystem::path Deep = mOut.Root () / std::string (120, 'd');
  std::filesystem::create_directories (Deep);
  const std::string Destination = (Deep / "snap").string ();
  Outcome Out = RunOne ({ "dump", "-destination", Destination, "-dict", "d.txt", "-support" });
  EXPECT_EQ (Out.ExitCode, 0) << Out.Output << Out.Errors;

  const auto Found = Frames (ReadFile (Deep / "snap_platform_support_info.txt"));
  ASSERT_FALSE (Found.empty ());
  EXPECT_EQ (Found.back ().first, "dump -destination " + Destination + " -dict d.txt -debug -dimm 0x0001");
  EXPECT_EQ (Found.size (), kPlatformLines.size () + 6);
}

// "-dict" without a file: the debug-log line names none.
TEST_P (DumpSupportTest, DictionaryWithoutFileIsLeftOutOfTheDebugLine) {
  Outcome Out = RunOne ({ "dump", "-destination", Destination (), "-dict", "-support" });
  EXPECT_EQ (Out.Output, AsPrinted ("Dump support data successfully written to " + SnapshotPath ().string () + ".\n"))
    << Out.Errors;
  EXPECT_EQ (Out.ExitCode, 0);

  const auto Found = Frames (ReadFile (SnapshotPath ()));
  ASSERT_EQ (Found.size (), kPlatformLines.size () + 6);
  EXPECT_EQ (Found.back ().first, "dump -destination " + Destination () + " -debug -dimm 0x0001");
}

TEST_P (DumpSupportTest, EachModuleHasItsSectionInListOrder) {
  Outcome Out = RunOne ({ "dump", "-destination", Destination (), "-support" },
                        "sockets = 1\ncontrollers = 1\nchannels = 2\n");
  EXPECT_EQ (Out.ExitCode, 0) << Out.Output << Out.Errors;
  const std::string Text    = ReadFile (SnapshotPath ());
  const size_t      First   = Text.find (Banner ("Dimm Specific information - UUID: " + kUid));
  const size_t      Second  = Text.find ("Dimm Specific information - UUID: 1f3c-01-1921-1100005a");
  ASSERT_NE (First, std::string::npos);
  ASSERT_NE (Second, std::string::npos);
  EXPECT_LT (First, Second);
  EXPECT_NE (Text.find (Frame ("show -a -dimm 0x0011"), Second), std::string::npos);
  EXPECT_EQ (Frames (Text).size (), kPlatformLines.size () + 2 * 6);
}

struct RefusalCase {
  const char  *Name;
  bool         WithDestination;
  const char  *Subdirectory;
  std::string  Platform;
  std::string  Expected;
  int          Code;
};

TEST_P (DumpSupportTest, RefusalsWriteNoFile) {
  const RefusalCase Cases[] = {
    { "NoDestination", false, "", kOneModule, "Syntax Error: Invalid option values input.\n", 201 },
    { "MissingDirectory", true, "missing", kOneModule,
      "Error: There is not enough memory to complete the requested operation.\n", 1 },
    // A module that is not manageable is not functional either.
    { "NoFunctionalModule", true, "", kOneModule + "pmem.subsystem-vendor = 0x1234\n",
      "No functional PMem modules in the system.\n", 1 },
  };
  for (const RefusalCase &Case : Cases) {
    const std::filesystem::path Dir = Case.Subdirectory[0] != '\0' ? mOut.Root () / Case.Subdirectory : mOut.Root ();
    std::vector<std::string>    Args = { "dump", "-support" };
    if (Case.WithDestination) {
      Args = { "dump", "-destination", (Dir / "snap").string (), "-support" };
    }
    Outcome Out = RunOne (Args, Case.Platform);
    EXPECT_EQ (Out.Output, AsPrinted (Case.Expected)) << Case.Name << Out.Errors;
    EXPECT_EQ (Out.ExitCode, ExitStatus (GetParam (), Case.Code)) << Case.Name;
    EXPECT_FALSE (std::filesystem::exists (Dir / "snap_platform_support_info.txt")) << Case.Name;
  }
}

INSTANTIATE_TEST_SUITE_P (Runners, DumpSupportTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [](const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

}  // namespace
