// The session commands on whole command lines: a recording of several
// command lines, dumped, loaded by a new process whose simulated platform is
// gone, and played back at once and one line per process; every message of
// the five commands with its exit code; their help. Each line is a process
// of its own (or a new nvm_run_cli call), as a user types them.

#include "E2eHarness.h"
#include "GoldenLines.h"
#include "SessionLock.h"

#include "common/PrinterTestSupport.h"
#include "support/TestEnvironment.h"

#include <os/Os.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace {

namespace fs = std::filesystem;

using e2e::AsPrinted;
using e2e::CommandLine;
using e2e::ExitStatus;
using e2e::Outcome;
using e2e::Runner;

const std::string kRecording = "Warning - Executing in recording mode!\n\n";
const std::string kPlayback  = "Warning - Executing in playback mode!\n\n";

// The fixed directory of the session files; the harness holds its lock while a line runs.
void RemoveSessionFiles () {
  std::error_code Ignored;
  fs::remove_all ("/tmp/pbr", Ignored);
}

void NoSessionFiles (const std::string &) { RemoveSessionFiles (); }

// Nothing of a test's session is left for the next one.
void RemoveSessionFilesAfterwards () {
  e2e::SessionLock Lock;
  RemoveSessionFiles ();
}

CommandLine Step (std::vector<std::string> Args, std::string Input = "",
                  std::function<void (const std::string &)> Before = nullptr) {
  CommandLine Line;
  Line.Args      = std::move (Args);
  Line.Input     = std::move (Input);
  Line.BeforeRun = std::move (Before);
  return Line;
}

std::string Padded (const std::string &Text, size_t Width) {
  return Text.size () >= Width ? Text.substr (0, Width) : Text + std::string (Width - Text.size (), ' ');
}

// The table view of show -session: TagID and Args, each at most 30 wide,
// as wide as its header or longest cell plus one; the last cell of a row whole.
std::string SessionTable (const std::vector<std::pair<std::string, std::string> > &Rows) {
  size_t IdWidth   = 6;
  size_t ArgsWidth = 5;
  for (const auto &Row : Rows) {
    IdWidth   = std::max (IdWidth, Row.first.size () + 1);
    ArgsWidth = std::max (ArgsWidth, Row.second.size () + 1);
  }
  IdWidth   = std::min<size_t> (IdWidth, 30);
  ArgsWidth = std::min<size_t> (ArgsWidth, 30);
  const std::string Header = " " + Padded ("TagID", IdWidth) + "| " + Padded ("Args", ArgsWidth);
  std::string       Table  = Header + "\n" + std::string (Header.size (), '=') + "\n";
  for (const auto &Row : Rows) {
    Table += " " + Padded (Row.first, IdWidth) + "| " + Row.second + "\n";
  }
  return Table;
}

// The rows of recorded command lines, "*" after the one at Next.
std::vector<std::pair<std::string, std::string> > TagRows (const std::vector<std::string> &Lines, size_t Next) {
  std::vector<std::pair<std::string, std::string> > Rows;
  for (size_t Index = 0; Index < Lines.size (); Index++) {
    char Id[32];
    std::snprintf (Id, sizeof (Id), "0x%zx%s", Index, Index == Next ? "*" : "");
    Rows.emplace_back (Id, Lines[Index]);
  }
  return Rows;
}

std::string ReadBytes (const std::string &Path) {
  std::ifstream In (Path, std::ios::binary);
  return std::string (std::istreambuf_iterator<char> (In), std::istreambuf_iterator<char> ());
}

void WriteBytes (const std::string &Path, const std::string &Bytes) {
  std::ofstream Out (Path, std::ios::binary | std::ios::trunc);
  Out << Bytes;
}

void Put32 (std::string &Out, uint32_t Value) {
  for (int Shift = 0; Shift < 32; Shift += 8) {
    Out.push_back (static_cast<char> ((Value >> Shift) & 0xFF));
  }
}

// A session image as its layout is documented, holding only a tag partition
// whose tags carry these names (and the description "0").
std::string TagOnlyImage (const std::vector<std::string> &Names) {
  std::string Partition;
  for (uint32_t Index = 0; Index < Names.size (); Index++) {
    std::string Tag = "PBTI";
    Tag += "PBDC";
    Put32 (Tag, Index);
    Put32 (Tag, static_cast<uint32_t> (22 + Names[Index].size () + 1));
    Put32 (Tag, 0);
    Tag += Names[Index] + '\0' + "0" + '\0';
    Partition += "PBLD";
    Put32 (Partition, static_cast<uint32_t> (Tag.size ()));
    Put32 (Partition, Index);
    Partition += Tag;
  }
  std::string Header = "PBRH";
  Header += "PBTI";
  Put32 (Header, static_cast<uint32_t> (Partition.size ()));
  Put32 (Header, 2853);
  Put32 (Header, static_cast<uint32_t> (Names.size ()));
  Header.resize (2853, '\0');
  return Header + Partition;
}

// A NUL-padded text field of the image's main header.
std::string HeaderText (const std::string &Image, size_t Offset, size_t Size) {
  if (Image.size () < Offset + Size) {
    return "(image too short)";
  }
  const std::string Field = Image.substr (Offset, Size);
  return Field.substr (0, Field.find ('\0'));
}

class SessionRoundTrip : public ::testing::TestWithParam<Runner> {};

// Recorded lines are replayed with the outputs they gave, both at once and
// one per process, by processes that never reach the simulated platform.
TEST_P (SessionRoundTrip, PlaysBackWhatWasRecordedWithoutThePlatform) {
  const Runner                    Which = GetParam ();
  testsupport::TemporaryDirectory Scratch ("dimcfg-session-");
  const std::string               Image = Scratch.Path ("session.pbr");
  std::string                     SimDirectory;
  const auto                      PlatformGone = [&SimDirectory](const std::string &Sim) {
    SimDirectory = Sim;
    std::error_code Ignored;
    fs::remove_all (Sim, Ignored);
    RemoveSessionFiles ();
  };

  const std::vector<Outcome> Out = e2e::RunSequence (Which, {
    Step ({ "start", "-session", "-mode", "record" }, "", NoSessionFiles),  // 0
    Step ({ "version" }),                                                  // 1: never tagged
    Step ({ "help" }),                                                     // 2: never tagged
    Step ({ "show", "-topology" }),                                        // 3
    Step ({ "show", "-socket" }),                                          // 4
    Step ({ "show", "-dimm" }),                                            // 5
    Step ({ "show", "-dimmm" }),                                           // 6: a syntax error, tagged all the same
    Step ({ "show", "-session" }),                                         // 7
    Step ({ "dump", "-destination", Image, "-session" }),                  // 8: tagged
    Step ({ "stop", "-f", "-session" }),                                   // 9
    Step ({ "load", "-source", Image, "-session" }, "", PlatformGone),     // 10
    Step ({ "show", "-session" }),                                         // 11
    Step ({ "start", "-session", "-mode", "playback" }),                   // 12
    Step ({ "show", "-session" }),                                         // 13
    Step ({ "stop", "-f", "-session" }),                                   // 14
    Step ({ "load", "-source", Image, "-session" }, "", PlatformGone),     // 15
    Step ({ "start", "-session", "-mode", "playback_manual" }),            // 16
    Step ({ "show", "-topology" }),                                        // 17
    Step ({ "show", "-socket" }),                                          // 18
    Step ({ "show", "-dimm" }),                                            // 19
    Step ({ "show", "-dimmm" }),                                           // 20
    Step ({ "show", "-session" }),                                         // 21
    Step ({ "stop", "-f", "-session" }),                                   // 22
  });
  ASSERT_EQ (Out.size (), 23u);

  // What a recorded line printed after the recording notice.
  std::vector<std::string> Recorded (Out.size ());
  for (size_t Index : { 3, 4, 5, 6 }) {
    ASSERT_EQ (Out[Index].Output.rfind (AsPrinted (kRecording), 0), 0u) << Index << ":\n" << Out[Index].Output;
    Recorded[Index] = Out[Index].Output.substr (AsPrinted (kRecording).size ());
    EXPECT_FALSE (Recorded[Index].empty ()) << Index;
    EXPECT_EQ (Out[Index].ExitCode, ExitStatus (Which, Index == 6 ? 201 : 0)) << Index;
  }

  const std::vector<std::string> Tags = {
    "show -topology ", "show -socket ", "show -dimm ", "show -dimmm ", "dump -destination " + Image + " -session ",
  };
  const std::vector<std::string> FirstFour (Tags.begin (), Tags.begin () + 4);
  const std::string              Size = std::to_string (fs::file_size (Image));
  const std::string              Dumped = "Successfully dumped " + Size + " bytes to file.\n";
  const std::string              Loaded = "Successfully loaded " + Size + " bytes to session buffer.\n";

  const std::vector<std::pair<size_t, std::string> > Expected = {
    { 0, "Setting to record mode.\n" },
    { 2, e2e::ExpectedFile ("full-help.txt") },
    { 7, kRecording + SessionTable (TagRows (FirstFour, 0)) },
    { 8, kRecording + Dumped },
    { 9, kRecording + "Stopped PBR session.\n" },
    { 10, Loaded },
    { 11, SessionTable (TagRows (Tags, 0)) },
    { 13, kPlayback + SessionTable (TagRows (Tags, Tags.size ())) },
    { 14, kPlayback + "Stopped PBR session.\n" },
    { 15, Loaded },
    { 16, "Setting to playback_manual mode.\n" },
    { 21, kPlayback + SessionTable (TagRows (Tags, 4)) },
    { 22, kPlayback + "Stopped PBR session.\n" },
  };
  for (const auto &Want : Expected) {
    EXPECT_EQ (Out[Want.first].Output, AsPrinted (Want.second)) << "line " << Want.first;
    EXPECT_EQ (Out[Want.first].ExitCode, ExitStatus (Which, 0)) << "line " << Want.first;
  }
  // The replayed lines print what they printed; the one that did not parse prints nothing.
  EXPECT_EQ (Out[12].Output, Recorded[3] + Recorded[4] + Recorded[5] + AsPrinted (Dumped));
  EXPECT_EQ (Out[12].ExitCode, ExitStatus (Which, 0));
  for (size_t Index : { 3, 4, 5, 6 }) {
    EXPECT_EQ (Out[Index + 14].Output, AsPrinted (kPlayback) + Recorded[Index]) << "line " << Index + 14;
    EXPECT_EQ (Out[Index + 14].ExitCode, Out[Index].ExitCode) << "line " << Index + 14;
  }
  EXPECT_EQ (Out[1].Output.rfind (AsPrinted (kRecording + "Tavix(R) Lumora(TM) Persistent Memory Command Line "
                                                            "Interface Version 03.00.00.476\n"), 0), 0u)
    << Out[1].Output;

  for (size_t Index = 10; Index < Out.size (); Index++) {
    EXPECT_TRUE (Out[Index].Traffic.empty ()) << "line " << Index << " reached a module";
  }
  // Nothing of the playback asked the simulated platform for anything, not even its tables.
  EXPECT_FALSE (SimDirectory.empty ());
  EXPECT_FALSE (fs::exists (fs::path (SimDirectory) / "platform.state"));

  // The dumped image says which software and system wrote it.
  const std::string Bytes = ReadBytes (Image);
  EXPECT_EQ (Bytes.substr (0, 4), "PBRH");
  EXPECT_EQ (HeaderText (Bytes, 1604, 25), "03.00.00.476");
  CHAR8 OsName[100] = {};
  ASSERT_EQ (OsGetOsName (OsName, static_cast<INT32> (sizeof (OsName))), 0);
  EXPECT_EQ (HeaderText (Bytes, 1729, 100), std::string (OsName));
#ifndef _WIN32
  struct utsname Names;
  ASSERT_EQ (uname (&Names), 0);
  EXPECT_EQ (HeaderText (Bytes, 1629, 100), std::string (Names.release));
#endif
  RemoveSessionFilesAfterwards ();
}

// A playback from a later tag replays that tag and those after it, and
// stores each next tag as it goes; the mode may be typed in any case.
TEST_P (SessionRoundTrip, PlaybackFromATagReplaysTheRest) {
  const Runner               Which = GetParam ();
  const std::vector<Outcome> Out   = e2e::RunSequence (Which, {
    Step ({ "start", "-session", "-mode", "record" }, "", NoSessionFiles),
    Step ({ "show", "-topology" }),
    Step ({ "show", "-dimmm" }),
    Step ({ "show", "-socket" }),
    Step ({ "stop", "-f", "-session" }),
    Step ({ "start", "-session", "-mode", "PLAYBACK", "-tag", "0x2" }),
    Step ({ "show", "-session" }),
  });
  RemoveSessionFilesAfterwards ();
  ASSERT_EQ (Out.size (), 7u);
  ASSERT_EQ (Out[3].Output.rfind (AsPrinted (kRecording), 0), 0u);
  EXPECT_EQ (Out[5].Output, Out[3].Output.substr (AsPrinted (kRecording).size ()));
  EXPECT_EQ (Out[5].ExitCode, 0);
  EXPECT_TRUE (Out[5].Traffic.empty ());
  EXPECT_EQ (Out[6].Output,
             AsPrinted (kPlayback + SessionTable (TagRows ({ "show -topology ", "show -dimmm ", "show -socket " }, 3))));
}

INSTANTIATE_TEST_SUITE_P (Runners, SessionRoundTrip, ::testing::Values (Runner::InProcess, Runner::Program),
                          [](const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

// One line of a case: what it types and gives. No expected text: not compared.
struct SessionStep {
  std::vector<std::string>     Args;
  std::optional<std::string>   Output;
  int                          Code  = 0;
  std::string                  Input = "";
};

struct SessionCase {
  const char                *Name;
  std::vector<SessionStep>   Steps;
  // Written before the first line; "@" in an argument stands for its path.
  std::optional<std::string> File = std::nullopt;
};

void PrintTo (const SessionCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

const std::vector<std::string> kRecord     = { "start", "-session", "-mode", "record" };
const std::vector<std::string> kStopForced = { "stop", "-f", "-session" };
const std::string              kAsk        = "Do you want to continue? [y/n] ";
const std::string              kNewSession = "Starting a new session will free previously recorded content.\n" + kAsk;
const std::string              kStopping   = "Stopping a session will free all recording content.\n" + kAsk;
const std::string              kNoMemory   = "Error: There is not enough memory to complete the requested operation.\n";

std::vector<SessionCase> Cases () {
  const SessionStep Recording{ kRecord, "Setting to record mode.\n" };
  const SessionStep OneLine{ { "show", "-socket" }, std::nullopt };
  const SessionStep Stopped{ kStopForced, kRecording + "Stopped PBR session.\n" };
  return {
    { "UnknownMode", { { { "start", "-session", "-mode", "replay" }, "Unknown PBR mode.\n", 201 } } },
    { "PlaybackWithoutSession",
      { { { "start", "-session", "-mode", "playback" }, "Failed to configure the playback mode.  No PBR session loaded.\n",
          1 } } },
    { "ManualPlaybackWithoutSession",
      { { { "start", "-session", "-mode", "playback_manual" },
          "Setting to playback_manual mode.\nFailed to set the current tag location.\n", 1 } } },
    { "StopWithoutSession", { { kStopForced, "No session running.\n", 0 } } },
    { "DumpWithoutDestination", { Recording, { { "dump", "-session" }, kRecording + kNoMemory, 1 } } },
    { "DumpWithoutSession",
      { { { "dump", "-destination", "@", "-session" }, "Failed to get the current session buffer.\n", 1 } } },
    { "DumpIntoMissingDirectory",
      { Recording,
        { { "dump", "-destination", "@/missing/session.pbr", "-session" },
          kRecording + "Failed to dump contents of session buffer to a file.\n", 201 } } },
    { "LoadWithoutSource", { { { "load", "-session" }, "Failed to get file path 0x2\n", 201 } } },
    { "LoadMissingFile", { { { "load", "-source", "@/missing.pbr", "-session" }, "Failed to read pbr file.\n", 1 } } },
    { "LoadEmptyFile", { { { "load", "-source", "@", "-session" }, "Failed to read pbr file.\n", 1 } }, "" },
    { "LoadNoSessionImage",
      { { { "load", "-source", "@", "-session" }, "Failed to set session buffer.\n", 201 } }, std::string (2853, '\0') },
    { "LoadTooShortImage",
      { { { "load", "-source", "@", "-session" }, "Failed to set session buffer.\n", 1 } }, std::string ("PBRH") },

    // A new recording during one asks first; "no" keeps what was recorded.
    { "NewRecordingDeclined",
      { Recording, OneLine, { kRecord, kRecording + kNewSession, 0, "n\n" },
        { { "show", "-session" }, kRecording + SessionTable (TagRows ({ "show -socket " }, 0)) } } },
    { "NewRecordingConfirmed",
      { Recording, OneLine, { kRecord, kRecording + kNewSession + "Setting to record mode.\n", 0, "y\n" },
        { { "show", "-session" }, kRecording } } },
    // A playback is a session too: a new recording asks before dropping it.
    { "NewRecordingDuringPlaybackConfirmed",
      { Recording, OneLine, { { "dump", "-destination", "@", "-session" }, std::nullopt }, Stopped,
        { { "load", "-source", "@", "-session" }, std::nullopt },
        { { "start", "-session", "-mode", "playback_manual" }, "Setting to playback_manual mode.\n" },
        { kRecord, kPlayback + kNewSession + "Setting to record mode.\n", 0, "y\n" },
        { { "show", "-session" }, kRecording } } },
    { "NewRecordingAnswerUnreadable",
      { Recording, { kRecord, kRecording + kNewSession + "Error: Invalid data input.\n", 201, "maybe\n" } } },
    { "NewRecordingForced",
      { Recording, OneLine, { { "start", "-f", "-session", "-mode", "record" }, kRecording + "Setting to record mode.\n" },
        { { "show", "-session" }, kRecording } } },
    { "StopDeclined",
      { Recording, { { "stop", "-session" }, kRecording + kStopping, 0, "n\n" },
        { { "show", "-session" }, kRecording } } },
    { "StopConfirmed",
      { Recording, { { "stop", "-session" }, kRecording + kStopping + "Stopped PBR session.\n", 0, "y\n" },
        { kStopForced, "No session running.\n" } } },
    { "StopAnswerUnreadable",
      { Recording, { { "stop", "-session" }, kRecording + kStopping + "Error: Invalid data input.\n", 201, "" } } },

    // A "-tag" that names no tag number is refused before the mode changes.
    { "TagNotANumber",
      { Recording, OneLine, Stopped,
        { { "start", "-session", "-mode", "playback", "-tag", "first" }, "Error: Internal function error.\n", 201 },
        { { "show", "-session" }, SessionTable (TagRows ({ "show -socket " }, 0)) } } },
    { "TagBeyondThirtyTwoBits",
      { Recording, OneLine, Stopped,
        { { "start", "-session", "-mode", "playback_manual", "-tag", "0x100000000" },
          "Error: Internal function error.\n", 201 },
        { { "show", "-session" }, SessionTable (TagRows ({ "show -socket " }, 0)) } } },
    { "TagNotRecorded",
      { Recording, OneLine, Stopped,
        { { "start", "-session", "-mode", "playback", "-tag", "1" }, "Failed to reset the session.\n", 1 },
        { kStopForced, kPlayback + "Stopped PBR session.\n" } } },
  };
}

class SessionMessagesTest : public ::testing::TestWithParam<std::tuple<SessionCase, Runner> > {};

TEST_P (SessionMessagesTest, PrintsAndExitsExactly) {
  const SessionCase              &Case  = std::get<0> (GetParam ());
  const Runner                    Which = std::get<1> (GetParam ());
  testsupport::TemporaryDirectory Scratch ("dimcfg-session-");
  const std::string               FilePath = Scratch.Path ("session.pbr");
  if (Case.File) {
    WriteBytes (FilePath, *Case.File);
  }

  std::vector<CommandLine> Lines;
  for (const SessionStep &Item : Case.Steps) {
    std::vector<std::string> Args = Item.Args;
    for (std::string &Arg : Args) {
      if (Arg[0] == '@') {
        Arg = FilePath + Arg.substr (1);
      }
    }
    Lines.push_back (Step (std::move (Args), Item.Input, Lines.empty () ? NoSessionFiles : nullptr));
  }
  const std::vector<Outcome> Out = e2e::RunSequence (Which, Lines);
  RemoveSessionFilesAfterwards ();
  ASSERT_EQ (Out.size (), Lines.size ());
  for (size_t Index = 0; Index < Case.Steps.size (); Index++) {
    if (Case.Steps[Index].Output) {
      EXPECT_EQ (Out[Index].Output, AsPrinted (*Case.Steps[Index].Output)) << "line " << Index;
      EXPECT_EQ (Out[Index].ExitCode, ExitStatus (Which, Case.Steps[Index].Code)) << "line " << Index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P (
  Lines,
  SessionMessagesTest,
  ::testing::Combine (::testing::ValuesIn (Cases ()), ::testing::Values (Runner::InProcess, Runner::Program)),
  [](const ::testing::TestParamInfo<SessionMessagesTest::ParamType> &Info) {
    return std::string (std::get<0> (Info.param).Name) + "_" + e2e::RunnerName (std::get<1> (Info.param));
  });

class SessionImageTest : public ::testing::TestWithParam<Runner> {};

// A session from elsewhere may hold the tag of a driver restart: the replay
// stops there, after storing the tag that follows it.
TEST_P (SessionImageTest, DriverInitializationTagStopsTheReplay) {
  const Runner                    Which = GetParam ();
  testsupport::TemporaryDirectory Scratch ("dimcfg-session-");
  const std::string               Image = Scratch.Path ("foreign.pbr");
  const std::vector<std::string>  Names = { "show -dimmm ", "Driver: Initialization", "show -dimmm " };
  const std::string               Bytes = TagOnlyImage (Names);
  WriteBytes (Image, Bytes);

  const std::vector<Outcome> Out = e2e::RunSequence (Which, {
    Step ({ "load", "-source", Image, "-session" }, "", NoSessionFiles),
    Step ({ "show", "-o", "nvmxml", "-session" }),
    Step ({ "start", "-session", "-mode", "playback", "-tag", "1" }),
    Step ({ "show", "-session" }),
  });
  RemoveSessionFilesAfterwards ();
  ASSERT_EQ (Out.size (), 4u);
  EXPECT_EQ (Out[0].Output, AsPrinted ("Successfully loaded " + std::to_string (Bytes.size ()) +
                                       " bytes to session buffer.\n"));
  const std::string Xml =
    "<?xml version=\"1.0\"?>\n"
    " <Session>\n"
    "  <Tag>\n"
    "   <TagID>0x0*</TagID>\n"
    "   <Args>show -dimmm</Args>\n"
    "  </Tag>\n"
    "  <Tag>\n"
    "   <TagID>0x1</TagID>\n"
    "   <Args>Driver: Initialization</Args>\n"
    "  </Tag>\n"
    "  <Tag>\n"
    "   <TagID>0x2</TagID>\n"
    "   <Args>show -dimmm</Args>\n"
    "  </Tag>\n"
    " </Session>\n";
  EXPECT_EQ (Out[1].Output, AsPrinted (Xml));
  if (e2e::XmlParserAvailable ()) {
    EXPECT_TRUE (printertest::IsWellFormedXml (Out[1].Output));
  }
  EXPECT_EQ (Out[2].Output, AsPrinted ("Please manually unload and load the driver\n"));
  EXPECT_EQ (Out[2].ExitCode, 0);
  EXPECT_EQ (Out[3].Output, AsPrinted (kPlayback + SessionTable (TagRows (Names, 2))));
}

// A session from elsewhere may hold a tag that starts a playback itself:
// replayed, it starts no second replay (which would never end).
TEST_P (SessionImageTest, ReplayedPlaybackStartDoesNotReplayAgain) {
  const Runner                    Which = GetParam ();
  testsupport::TemporaryDirectory Scratch ("dimcfg-session-");
  const std::string               Image = Scratch.Path ("nested.pbr");
  const std::vector<Outcome>      Recording = e2e::RunSequence (Which, {
    Step ({ "start", "-session", "-mode", "record" }, "", NoSessionFiles),
    Step ({ "show", "-socket", "0,1,2,3,4,5,6,7" }),
    Step ({ "stop", "-f", "-session" }),
    Step ({ "dump", "-destination", Image, "-session" }),
  });
  ASSERT_EQ (Recording.back ().ExitCode, 0) << Recording.back ().Output;

  // The recorded line becomes one of the same length that starts a playback.
  std::string       Bytes    = ReadBytes (Image);
  const std::string Recorded = "show -socket 0,1,2,3,4,5,6,7 ";
  const std::string Nested   = "start -session -mode playback";
  ASSERT_EQ (Recorded.size (), Nested.size ());
  const size_t At = Bytes.find (Recorded + '\0');
  ASSERT_NE (At, std::string::npos);
  Bytes.replace (At, Nested.size (), Nested);
  WriteBytes (Image, Bytes);

  const std::vector<Outcome> Out = e2e::RunSequence (Which, {
    Step ({ "load", "-source", Image, "-session" }, "", NoSessionFiles),
    Step ({ "start", "-session", "-mode", "playback" }),
    Step (kStopForced),
  });
  RemoveSessionFilesAfterwards ();
  ASSERT_EQ (Out.size (), 3u);
  EXPECT_EQ (Out[1].Output, "");
  EXPECT_EQ (Out[1].ExitCode, 0);
  EXPECT_TRUE (Out[1].Traffic.empty ());
  EXPECT_EQ (Out[2].Output, AsPrinted (kPlayback + "Stopped PBR session.\n"));
}

INSTANTIATE_TEST_SUITE_P (Runners, SessionImageTest, ::testing::Values (Runner::InProcess, Runner::Program),
                          [](const ::testing::TestParamInfo<Runner> &Info) { return e2e::RunnerName (Info.param); });

struct HelpCase {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Expected;
};

void PrintTo (const HelpCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

const std::string kHelpHead    = "\n\n[OPTIONS]\n   [-help|-h] : Display Help for the command\n";
const std::string kTransport   = "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
                                 "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n";
const std::string kForce       = "   [-force|-f] : Suppresses the confirmation from the User to use this operation\n";
const std::string kOutput      = "   [-output|-o(text|nvmxml)] : Changes the output format.\n";

class SessionHelpTest : public ::testing::TestWithParam<std::tuple<HelpCase, Runner> > {};

// Each template's detailed help, as the help builder lays it out.
TEST_P (SessionHelpTest, ShowsTheTemplate) {
  const HelpCase &Case  = std::get<0> (GetParam ());
  const Runner    Which = std::get<1> (GetParam ());
  CommandLine     Line;
  Line.Args = Case.Args;
  const Outcome Out = e2e::Run (Which, Line);
  EXPECT_EQ (Out.Output, AsPrinted (Case.Expected));
  EXPECT_EQ (Out.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P (
  Templates,
  SessionHelpTest,
  ::testing::Combine (
    ::testing::Values (
      HelpCase{ "Start", { "start", "-session", "-h" },
                "    Start a playback or record (PBR) session.\n    start  [OPTIONS] -session  -mode [ -tag] " +
                  kHelpHead + kTransport + kForce + kOutput + "\n\n" },
      HelpCase{ "Dump", { "dump", "-help", "-session" },
                "    Dump the current recording (PBR) session buffer to a file.\n"
                "    dump  [OPTIONS]-destination (filename)  -session " +
                  kHelpHead + kTransport + "   [-destination(file)] : Destination to dump the recorded session\n" +
                  kOutput + "\n\n" },
      HelpCase{ "Load", { "load", "-session", "help" },
                "    Load a recorded (PBR) session into memory for playback.\n"
                "    load  [OPTIONS]-source (filename)  -session " +
                  kHelpHead + kTransport + "   [-source(path)] : Source of the Session to load\n" + kOutput + "\n\n" },
      HelpCase{ "Show", { "show", "-session", "-h" },
                "    Show information about the current playback or record (PBR) session.\n"
                "    show  [OPTIONS] -session " +
                  kHelpHead + kTransport + kOutput + "\n\n" },
      HelpCase{ "Stop", { "stop", "-session", "-h" },
                "    Stop the active playback or record (PBR) session.\n    stop  [OPTIONS] -session " + kHelpHead +
                  kTransport + kForce + kOutput + "\n\n" }),
    ::testing::Values (Runner::InProcess, Runner::Program)),
  [](const ::testing::TestParamInfo<SessionHelpTest::ParamType> &Info) {
    return std::string (std::get<0> (Info.param).Name) + "_" + e2e::RunnerName (std::get<1> (Info.param));
  });

}  // namespace
