// Test support of the command-line core: small command templates of the
// tests' own (never the product's list), a registry filled with them, and a
// parsed record that is released after each test.
//
//   class MyTest : public clitest::RegistryTest {};
//   TEST_F (MyTest, Something) {
//     EXPECT_EQ (ParseLine ("show -dimm"), EFI_SUCCESS);
//     EXPECT_EQ (RunResult (), clitest::kShowDimmRun);
//   }

#ifndef TESTS_CLI_CLI_TEST_SUPPORT_H_
#define TESTS_CLI_CLI_TEST_SUPPORT_H_

#include <cli/Command.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <shim/BootServices.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace clitest {

// The shared text helpers, under the names these tests use.
using testsupport::Narrow;
using testsupport::Widen;

struct OptionSpec {
  const CHAR16 *ShortName;
  const CHAR16 *LongName;
  UINT8        ValueRequirement;
  const CHAR16 *ValueHelp;
  const CHAR16 *Help;
  bool         Required = false;
};

struct TargetSpec {
  const CHAR16 *Name;
  UINT8        ValueRequirement;
  const CHAR16 *ValueHelp;
  bool         Required;
};

struct PropertySpec {
  const CHAR16 *Name;
  UINT8        ValueRequirement;
  const CHAR16 *ValueHelp;
  bool         Required;
};

template <size_t N>
inline void CopyName (CHAR16 (&Field)[N], const CHAR16 *pName) {
  const std::u16string Name = pName == nullptr ? std::u16string () : std::u16string (pName);
  const size_t         Length = std::min (Name.size (), N - 1);
  std::copy_n (Name.begin (), Length, Field);
  Field[Length] = 0;
}

inline COMMAND MakeTemplate (const CHAR16 *Verb, const CHAR16 *Help, std::initializer_list<OptionSpec> Options,
                             std::initializer_list<TargetSpec> Targets, std::initializer_list<PropertySpec> Properties,
                             COMMAND_RUN Run) {
  COMMAND Cmd{};
  CopyName (Cmd.Verb, Verb);
  size_t Index = 0;
  for (const OptionSpec &O : Options) {
    OPTION &Slot = Cmd.Options[Index++];
    CopyName (Slot.ShortName, O.ShortName);
    CopyName (Slot.LongName, O.LongName);
    Slot.pValue           = EMPTY_VALUE;
    Slot.pValueHelp       = O.ValueHelp;
    Slot.pHelp            = O.Help;
    Slot.Required         = O.Required;
    Slot.ValueRequirement = O.ValueRequirement;
  }
  Index = 0;
  for (const TargetSpec &T : Targets) {
    TARGET &Slot = Cmd.Targets[Index++];
    CopyName (Slot.Name, T.Name);
    Slot.pValue           = EMPTY_VALUE;
    Slot.pValueHelp       = T.ValueHelp;
    Slot.Required         = T.Required;
    Slot.ValueRequirement = T.ValueRequirement;
  }
  Index = 0;
  for (const PropertySpec &P : Properties) {
    PROPERTY &Slot = Cmd.Properties[Index++];
    CopyName (Slot.Name, P.Name);
    Slot.pValueHelp       = P.ValueHelp;
    Slot.Required         = P.Required;
    Slot.ValueRequirement = P.ValueRequirement;
  }
  Cmd.Help              = Help;
  Cmd.Run               = Run;
  Cmd.PrinterControlled = TRUE;
  return Cmd;
}

// Each run function answers with its own value, so a test can tell which
// template a line matched.
constexpr EFI_STATUS kShowTopologyRun = 0x101;
constexpr EFI_STATUS kShowSocketRun   = 0x102;
constexpr EFI_STATUS kShowDimmRun     = 0x103;
constexpr EFI_STATUS kCreateGoalRun   = 0x104;
constexpr EFI_STATUS kDumpConfigRun   = 0x105;
constexpr EFI_STATUS kStartDiagRun    = 0x106;
constexpr EFI_STATUS kVersionRun      = 0x107;

inline EFI_STATUS RunShowTopology (COMMAND *) { return kShowTopologyRun; }
inline EFI_STATUS RunShowSocket (COMMAND *) { return kShowSocketRun; }
inline EFI_STATUS RunShowDimm (COMMAND *) { return kShowDimmRun; }
inline EFI_STATUS RunCreateGoal (COMMAND *) { return kCreateGoalRun; }
inline EFI_STATUS RunDumpConfig (COMMAND *) { return kDumpConfigRun; }
inline EFI_STATUS RunStartDiag (COMMAND *) { return kStartDiagRun; }
inline EFI_STATUS RunVersion (COMMAND *) { return kVersionRun; }

inline const OptionSpec kVerbose{ VERBOSE_OPTION_SHORT, VERBOSE_OPTION, ValueEmpty, nullptr, VERBOSE_OPTION_HELP };
inline const OptionSpec kOutput{ OUTPUT_OPTION_SHORT, OUTPUT_OPTION, ValueRequired, OUTPUT_FORMAT_VALUES,
                                 OUTPUT_OPTION_HELP };
inline const OptionSpec kUnits{ UNITS_OPTION_SHORT, UNITS_OPTION, ValueRequired, UNITS_OPTION_VALUES,
                                UNITS_OPTION_HELP };

inline const TargetSpec kDimmOptional{ DIMM_TARGET, ValueOptional, u"DimmIDs", false };
inline const TargetSpec kSocketOptional{ SOCKET_TARGET, ValueOptional, u"SocketIDs", false };

// show -topology [-dimm] [-socket]
inline COMMAND ShowTopologyTemplate () {
  return MakeTemplate (u"show", u"Show the topology of the memory installed.", { kVerbose, kOutput, kUnits },
                       { { u"-topology", ValueEmpty, nullptr, true }, kDimmOptional, kSocketOptional }, {},
                       RunShowTopology);
}

// show -socket
inline COMMAND ShowSocketTemplate () {
  return MakeTemplate (u"show", u"Show basic information about the physical processors.",
                       { kVerbose, kOutput, kUnits }, { { SOCKET_TARGET, ValueOptional, u"SocketIDs", true } }, {},
                       RunShowSocket);
}

// show -dimm [-socket]
inline COMMAND ShowDimmTemplate () {
  return MakeTemplate (u"show", u"Show information about one or more PMem modules.",
                       { kVerbose,
                         { ALL_OPTION_SHORT, ALL_OPTION, ValueEmpty, nullptr, u"Shows all attributes" },
                         { DISPLAY_OPTION_SHORT, DISPLAY_OPTION, ValueRequired, u"Attributes",
                           u"Filter the returned attributes" },
                         kOutput, kUnits },
                       { { DIMM_TARGET, ValueOptional, u"DimmIDs", true }, kSocketOptional }, {}, RunShowDimm);
}

// create [-dimm] -goal [-socket] with properties and the transport options
inline COMMAND CreateGoalTemplate () {
  return MakeTemplate (u"create", u"Provision capacity on one or more PMem modules into regions",
                       { kVerbose,
                         { FORCE_OPTION_SHORT, FORCE_OPTION, ValueEmpty, nullptr, u"Suppress confirmation" },
                         kOutput, kUnits,
                         { u"", DDRT_OPTION, ValueEmpty, nullptr, DDRT_OPTION_HELP },
                         { u"", SMBUS_OPTION, ValueEmpty, nullptr, SMBUS_OPTION_HELP },
                         { u"", LARGE_PAYLOAD_OPTION, ValueEmpty, nullptr, LARGE_PAYLOAD_OPTION_HELP },
                         { u"", SMALL_PAYLOAD_OPTION, ValueEmpty, nullptr, SMALL_PAYLOAD_OPTION_HELP } },
                       { kDimmOptional, { u"-goal", ValueEmpty, nullptr, true }, kSocketOptional },
                       { { u"MemoryMode", ValueRequired, u"0|%%", false },
                         { u"PersistentMemoryType", ValueRequired, u"AppDirect|AppDirectNotInterleaved", false },
                         { u"NamespaceLabelVersion", ValueRequired, u"1.1|1.2", false } },
                       RunCreateGoal);
}

// dump -system -config, with an option of a long name only
inline COMMAND DumpConfigTemplate () {
  return MakeTemplate (u"dump",
                       u"Store the currently configured memory allocation settings for all PMem modules in the "
                       u"system to a file.",
                       { kVerbose, { u"", u"-destination", ValueRequired, u"file", u"Destination file" } },
                       { { u"-system", ValueEmpty, nullptr, true }, { u"-config", ValueEmpty, nullptr, true } }, {},
                       RunDumpConfig);
}

// start -diagnostic with a required option and a required property
inline COMMAND StartDiagTemplate () {
  return MakeTemplate (u"start", u"Run a diagnostic test on one or more PMem modules.",
                       { kVerbose, { u"-m", u"-mode", ValueRequired, u"A|B", u"Mode of the test", true } },
                       { { u"-diagnostic", ValueRequired, u"Quick|Config", true }, kDimmOptional },
                       { { u"Level", ValueRequired, u"1|2", true } }, RunStartDiag);
}

inline COMMAND VersionTemplate () {
  return MakeTemplate (VERSION_VERB, u"Display the CLI version.", { kVerbose, kOutput }, {}, {}, RunVersion);
}

// The "Did you mean:" lines of the show templates above, typed by hand.
inline const std::string kShowUsage =
  "     show -topology  [-dimm [DimmIDs]] [-socket [SocketIDs]] \n\n"
  "     show -socket [SocketIDs] \n\n"
  "     show -dimm [DimmIDs] [-socket [SocketIDs]] \n\n";

inline const std::string kCreateUsage = "     create [-dimm [DimmIDs]] -goal  [-socket [SocketIDs]] \n\n";

inline std::string TokenError (const std::string &Token, const std::string &Usage) {
  return "Syntax Error: Invalid or unexpected token " + Token + ".\nDid you mean:\n" + Usage;
}

// A registry of the templates above and one parsed record, both released
// after the test; the process-wide flags are put back.
class CliSession {
public:
  CliSession () {
    // As library initialisation leaves them: the protocol lookup works, and
    // finds no configuration protocol until a driver is entered.
    InstallShimBootServices ();
    gHelpRequested  = FALSE;
    gNvmApiNotAdmin = 0;
  }

  ~CliSession () {
    FreeCommandValues (&mCmd);
    UnregisterCommands ();
    gHelpRequested  = FALSE;
    gNvmApiNotAdmin = 0;
  }

  CliSession (const CliSession &) = delete;
  CliSession &operator= (const CliSession &) = delete;

  static void Register (COMMAND Template) { ASSERT_EQ (RegisterCommand (&Template), EFI_SUCCESS); }

  static void RegisterFixtureTemplates () {
    Register (ShowTopologyTemplate ());
    Register (ShowSocketTemplate ());
    Register (ShowDimmTemplate ());
    Register (CreateGoalTemplate ());
    Register (DumpConfigTemplate ());
    Register (StartDiagTemplate ());
  }

  // Tokenises and parses a line into the session's record.
  EFI_STATUS ParseLine (const std::string &Line) {
    const std::u16string Text = Widen (Line);
    COMMAND_INPUT        Input{};

    FreeCommandValues (&mCmd);
    TokenizeCommandLine (Text.c_str (), &Input);
    const EFI_STATUS Status = Parse (&Input, &mCmd);
    FreeCommandInput (&Input);
    return Status;
  }

  // The matched template's run value; 0 when nothing matched.
  EFI_STATUS RunResult () { return mCmd.Run == nullptr ? 0 : mCmd.Run (&mCmd); }

  static std::string SyntaxError () { return Narrow (GetSyntaxError ()); }

  COMMAND mCmd{};
};

// The fixture of most tests: the templates registered, no driver.
class RegistryTest : public ::testing::Test, public CliSession {
protected:
  void SetUp () override { RegisterFixtureTemplates (); }
};

}  // namespace clitest

#endif  // TESTS_CLI_CLI_TEST_SUPPORT_H_
