/*
 * Follows a command line from its split into tokens, through parsing and matching against
 * registered templates, to the options read from the parsed record. Most tests give a table of
 * lines to one checking function, which compares the status, the stored syntax error, the help
 * flag and the value that names the matched template. The record of the last line stays in the
 * session until the next parse, so checks placed after a table look at its last row. Separate
 * fixtures cover a caller without admin rights and the transport options, which need a running
 * driver.
 */
#include <cli/CommandParser.h>

#include <common/Printer.h>
#include <core/TransportAttribs.h>
#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"
#include "driver/DriverFixture.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clitest;

namespace {

// --- Tokenizer ---------------------------------------------------------------

TEST (TokenizeCommandLineTest, SplitsAtEveryBlank)
{
  // Each blank ends a token, even an empty one: two blanks in a row give an empty token between
  // them, and a line of three blanks gives three. Only the end of the line right after a blank
  // adds nothing.
  const struct {
    const char                *Line;
    std::vector<std::string>  Tokens;
  } Cases[] = {
    { "show -dimm", { "show", "-dimm" } },
    // The blank the main flow leaves after the last argument adds no token.
    { "show -dimm ", { "show", "-dimm" } },
    { "show  -dimm", { "show", "", "-dimm" } },
    { " show", { "", "show" } },
    { "   ", { "", "", "" } },
    { "show", { "show" } },
    // No quoting: a quoted path with a blank is two tokens.
    { "load -source \"a b\"", { "load", "-source", "\"a", "b\"" } },
  };

  for (const auto &C : Cases) {
    const std::u16string  Line = Widen (C.Line);
    COMMAND_INPUT         Input{};

    TokenizeCommandLine (Line.c_str (), &Input);
    ASSERT_NE (Input.ppTokens, nullptr) << C.Line;
    // Must stop the test on a mismatch, because the loop below indexes the tokens by the expected
    // count.
    ASSERT_EQ (Input.TokenCount, C.Tokens.size ()) << C.Line;
    for (size_t i = 0; i < C.Tokens.size (); ++i) {
      EXPECT_EQ (Narrow (Input.ppTokens[i]), C.Tokens[i]) << C.Line << " token " << i;
    }

    // Freeing also resets the record, so it can be used for another line.
    FreeCommandInput (&Input);
    EXPECT_EQ (Input.ppTokens, nullptr);
    EXPECT_EQ (Input.TokenCount, 0u);
  }
}

TEST (TokenizeCommandLineTest, EmptyLineAndNullArgumentsGiveNoTokens)
{
  COMMAND_INPUT  Input{};

  TokenizeCommandLine (u"", &Input);
  EXPECT_EQ (Input.ppTokens, nullptr);
  EXPECT_EQ (Input.TokenCount, 0u);

  // NULL arguments leave the record as it was.
  Input.TokenCount = 7;
  TokenizeCommandLine (nullptr, &Input);
  EXPECT_EQ (Input.TokenCount, 7u);
  TokenizeCommandLine (u"show", nullptr);

  // Has no result to compare; the call just has to return.
  FreeCommandInput (nullptr);
}

// --- Parse ---------------------------------------------------------------------

class ParseTest : public RegistryTest {};

// Message "" means that no message may be stored.
struct ParseCase {
  std::string  Line;
  EFI_STATUS   Status;
  std::string  Message;
  bool         ShowHelp;
  // 0 stands for no matching template, as RunResult gives it.
  EFI_STATUS   Run;
};

// Parses each line into the session's one record and checks everything a caller can see. The rows
// share that record, so a good line after a bad one also shows that the old syntax error and the
// old match are gone. A failed expectation does not end the loop, and the line printed with it
// names the row.
void
ExpectParses (
  CliSession                    &Session,
  const std::vector<ParseCase>  &Cases
  )
{
  for (const ParseCase &C : Cases) {
    EXPECT_EQ (Session.ParseLine (C.Line), C.Status) << C.Line;
    // Tests the pointer itself, since an empty stored message would not do.
    if (C.Message.empty ()) {
      EXPECT_EQ (GetSyntaxError (), nullptr) << C.Line << ": " << CliSession::SyntaxError ();
    } else {
      EXPECT_EQ (CliSession::SyntaxError (), C.Message) << C.Line;
    }

    EXPECT_EQ (Session.mCmd.ShowHelp != FALSE, C.ShowHelp) << C.Line;
    EXPECT_EQ (Session.RunResult (), C.Run) << C.Line;
  }
}

// Left open after the quote; each row adds the verb as it was typed, which is nothing at all for a
// line of blanks.
const std::string  kNotAVerb = "Syntax Error: First token must be a verb, '";
const std::string  kOrder    = "Invalid input target ordering: -socket -dimm\nDid you mean:\n" + kShowUsage;

// The run value shows which of the three show templates was taken. "show -topology -dimm 1" can
// only be the topology one, where -topology is required and -dimm optional; without -topology the
// first target decides between the other two.
TEST_F (ParseTest, VerbsOptionsAndTargetsInTheirOrder)
{
  ExpectParses (*this, {
    { "list -dimm", EFI_INVALID_PARAMETER, kNotAVerb + "list' is not a supported verb.", false, 0 },
    { "   ", EFI_INVALID_PARAMETER, kNotAVerb + "' is not a supported verb.", false, 0 },
    { "show -v -dimm", EFI_SUCCESS, "", false, kShowDimmRun },
    { "show -dimm", EFI_SUCCESS, "", false, kShowDimmRun },
    { "show -socket 1", EFI_SUCCESS, "", false, kShowSocketRun },
    { "show -topology -dimm 1", EFI_SUCCESS, "", false, kShowTopologyRun },
    { "show -dimm 0x1 -socket 1", EFI_SUCCESS, "", false, kShowDimmRun },
    // Options come before targets: after one it is taken for a property.
    { "show -dimm -v", EFI_INVALID_PARAMETER, TokenError ("-v", kShowUsage), false, 0 },
    { "show -dim", EFI_INVALID_PARAMETER, TokenError ("-dim", kShowUsage), false, 0 },
    // A word after a target is its value; after the value, a property.
    { "show -dimm Name", EFI_SUCCESS, "", false, kShowDimmRun },
    { "show -dimm 1 Name", EFI_INVALID_PARAMETER, TokenError ("Name", kShowUsage), false, 0 },
    { "create -goal -ddrt", EFI_INVALID_PARAMETER, TokenError ("-ddrt", kCreateUsage), false, 0 },
    { "dump -system -config", EFI_SUCCESS, "", false, kDumpConfigRun },
  });
}

// Names are compared without regard to case, but the record keeps the spelling of the line. Only
// the spelling used is filled in: "-O text" sets ShortName and leaves LongName empty.
TEST_F (ParseTest, CaseOfVerbsAndNamesDoesNotMatterAndIsKept)
{
  ExpectParses (*this, {
    { "SHOW -DIMM", EFI_SUCCESS, "", false, kShowDimmRun },
    { "Show -V -Dimm 0x1", EFI_SUCCESS, "", false, kShowDimmRun },
  });

  ASSERT_EQ (ParseLine ("SHOW -O text -DIMM 0x1,0x2 -Socket 1"), EFI_SUCCESS);
  EXPECT_EQ (Narrow (mCmd.Verb), "SHOW");
  EXPECT_EQ (Narrow (mCmd.Options[0].ShortName), "-O");
  EXPECT_EQ (Narrow (mCmd.Options[0].LongName), "");
  EXPECT_EQ (Narrow (mCmd.Options[0].pValue), "text");
  EXPECT_EQ (Narrow (mCmd.Options[1].ShortName), "");
  EXPECT_EQ (Narrow (mCmd.Targets[0].Name), "-DIMM");
  EXPECT_EQ (Narrow (mCmd.Targets[0].pValue), "0x1,0x2");
  // The lookup ignores case as well, as the record holds "-Socket".
  EXPECT_EQ (Narrow (GetTargetValue (&mCmd, u"-socket")), "1");
  // Two targets were given, so the third slot is the first unused one.
  EXPECT_EQ (Narrow (mCmd.Targets[2].Name), "");
  // Nothing in the line sets this; MakeTemplate does, so it has to come from the template.
  EXPECT_TRUE (mCmd.PrinterControlled);
}

// Separates two kinds of failure. A line whose words are all known but which fits no template
// still parses with success, asks for help and has no run value; a word that cannot be placed
// gives an error status and a message. In "show -o -dimm" the option lacks its value, because the
// next token is a target, so it is of the first kind.
TEST_F (ParseTest, MissingRepeatedAndUnwantedValues)
{
  ExpectParses (*this, {
    // A missing or unwanted value fits no command: the verb's help is shown.
    { "show -o -dimm", EFI_SUCCESS, "", true, 0 },
    { "show -d", EFI_SUCCESS, "", true, 0 },
    { "show -a 1 -dimm", EFI_SUCCESS, "", true, 0 },
    { "show -topology x", EFI_SUCCESS, "", true, 0 },
    { "start -m A -diagnostic Level=1", EFI_SUCCESS, "", true, 0 },
    // Help asked for: target values are not judged.
    { "show -h -topology x", EFI_SUCCESS, "", true, kShowTopologyRun },
    // Repeated spellings are refused; two spellings of one option are not.
    { "show -v -v -dimm", EFI_INVALID_PARAMETER, TokenError ("-v", kShowUsage), false, 0 },
    { "show -o text -O nvmxml -dimm", EFI_INVALID_PARAMETER, TokenError ("-O", kShowUsage), false, 0 },
    { "show -v -verbose -dimm", EFI_SUCCESS, "", false, kShowDimmRun },
    { "show -dimm 1 -dimm 2", EFI_INVALID_PARAMETER, TokenError ("-dimm", kShowUsage), false, 0 },
    // An option of another command only.
    { "show -f -dimm", EFI_SUCCESS, "", true, 0 },
  });
}

// The help word uses up an option slot but stores no name in it, so the option typed after it is
// found in slot 1.
TEST_F (ParseTest, HelpWordTakesASlotWithoutNames)
{
  ASSERT_EQ (ParseLine ("show -h -a -dimm"), EFI_SUCCESS);
  EXPECT_TRUE (mCmd.ShowHelp);
  EXPECT_EQ (Narrow (mCmd.Options[0].ShortName), "");
  EXPECT_EQ (Narrow (mCmd.Options[0].LongName), "");
  EXPECT_EQ (Narrow (mCmd.Options[1].ShortName), "-a");
  // The nameless slot ends the options, so nothing blocks the match.
  EXPECT_EQ (RunResult (), kShowDimmRun);
}

// An unknown property name is a syntax error, but a name known from another command only fails to
// match: "Foo=1" gives a message, while "Level=1", which belongs to the start template, gives
// help.
TEST_F (ParseTest, Properties)
{
  ExpectParses (*this, {
    { "create -goal MemoryMode=50 PersistentMemoryType=AppDirect", EFI_SUCCESS, "", false, kCreateGoalRun },
    { "create -dimm 1 -goal -socket 0 MemoryMode=0", EFI_SUCCESS, "", false, kCreateGoalRun },
    { "create -goal Foo=1", EFI_INVALID_PARAMETER, TokenError ("Foo=1", kCreateUsage), false, 0 },
    { "create -goal =1", EFI_INVALID_PARAMETER, TokenError ("=1", kCreateUsage), false, 0 },
    { "create -goal MemoryMode=1 MemoryMode", EFI_INVALID_PARAMETER, TokenError ("MemoryMode", kCreateUsage), false,
      0 },
    // Right after a target a word without "=" is the target's value.
    { "create -goal MemoryMode", EFI_SUCCESS, "", true, 0 },
    // Known names that do not fit: empty required value, repeated, another command's.
    { "create -goal MemoryMode=", EFI_SUCCESS, "", true, 0 },
    { "create -goal MemoryMode=1 memorymode=2", EFI_SUCCESS, "", true, 0 },
    { "create -goal Level=1", EFI_SUCCESS, "", true, 0 },
    // Required option and property.
    { "start -m A -diagnostic Quick Level=1", EFI_SUCCESS, "", false, kStartDiagRun },
    { "start -diagnostic Quick Level=1", EFI_SUCCESS, "", true, 0 },
    { "start -mode A -diagnostic Quick", EFI_SUCCESS, "", true, 0 },
  });

  const std::string  Long (200, 'v');
  // A property value is cut without an error: of the 200 characters 127 are kept. Option and
  // target values that are too long are refused instead, as a later test shows.
  ASSERT_EQ (ParseLine ("create -goal PersistentMemoryType=" + Long + " MemoryMode=="), EFI_SUCCESS);
  EXPECT_EQ (Narrow (mCmd.Properties[0].Name), "PersistentMemoryType");
  EXPECT_EQ (Narrow (mCmd.Properties[0].Value), std::string (127, 'v'));
  // The value is what follows the first "=".
  EXPECT_EQ (Narrow (mCmd.Properties[1].Value), "=");
}

// The message shows "%%" and not the token that holds the sign. The third row also has its targets
// in the wrong order, yet the percent sign is what gets reported.
TEST_F (ParseTest, PercentSignInAnyTokenIsRefusedFirst)
{
  ExpectParses (*this, {
    { "show -dimm 50%", EFI_INVALID_PARAMETER, TokenError ("%%", kShowUsage), false, 0 },
    { "show -dimm -socket 1 50%", EFI_INVALID_PARAMETER, TokenError ("%%", kShowUsage), false, 0 },
    { "show -socket -dimm MemoryMode=%", EFI_INVALID_PARAMETER, TokenError ("%%", kShowUsage), false, 0 },
    // Only an unknown verb comes before it.
    { "list 50%", EFI_INVALID_PARAMETER, kNotAVerb + "list' is not a supported verb.", false, 0 },
  });
}

// This refusal sets the help flag together with an error status. The message names the targets in
// lower case however they were typed, and the usage of the show commands follows it.
TEST_F (ParseTest, SocketBeforeDimmIsRefusedWithHelp)
{
  ExpectParses (*this, {
    { "show -socket 1 -dimm 0x1", EFI_INVALID_PARAMETER, kOrder, true, 0 },
    { "SHOW -Socket -DIMM", EFI_INVALID_PARAMETER, kOrder, true, 0 },
    // Only the leading targets count.
    { "show -topology -socket -dimm", EFI_SUCCESS, "", false, kShowTopologyRun },
  });
}

// There are twelve option slots and eight target slots, and the token that finds no slot is named.
// Both spellings of six options fill the twelve without a repeat, so -ddrt is the thirteenth.
// Repeated help words are not refused as such, but each takes a slot. In the last row -dimm comes
// a second time as the eighth target, yet the ninth, -config, is reported.
TEST_F (ParseTest, MoreTokensThanSlotsNameTheFirstWithoutOne)
{
  const std::string  TwelveOptions =
    "show -v -verbose -o text -output text -u B -units B -a -all -d x -display y -f -force";

  ExpectParses (*this, {
    // Twelve fill the slots (-f is no show option, so nothing matches).
    { TwelveOptions + " -dimm", EFI_SUCCESS, "", true, 0 },
    { TwelveOptions + " -ddrt -dimm", EFI_INVALID_PARAMETER, TokenError ("-ddrt", kShowUsage), false, 0 },
    { "show -h -h -h -h -h -h -h -h -h -h -h -h -H", EFI_INVALID_PARAMETER, TokenError ("-H", kShowUsage), true, 0 },
    { "show -topology -dimm -socket -goal -system -config -diagnostic -dimm -config", EFI_INVALID_PARAMETER,
      TokenError ("-config", kShowUsage), false, 0 },
  });

  // Nothing was written past the target slots.
  EXPECT_EQ (Narrow (mCmd.Targets[7].Name), "-dimm");
  // The target without a slot must not end up among the properties either.
  EXPECT_EQ (Narrow (mCmd.Properties[0].Name), "");
}

// One property too many ends differently from one option or target too many: with another status
// and without a message.
TEST_F (ParseTest, TwentyPropertiesAreTooMany)
{
  std::string  Line = "create -goal";

  for (int i = 0; i < 19; ++i) {
    Line += " MemoryMode=1";
  }

  // Nineteen are parsed (repeated, they fit no command).
  EXPECT_EQ (ParseLine (Line), EFI_SUCCESS);
  EXPECT_TRUE (mCmd.ShowHelp);
  // Index 18 is the nineteenth slot, the last one that a line can fill.
  EXPECT_EQ (Narrow (mCmd.Properties[18].Name), "MemoryMode");

  EXPECT_EQ (ParseLine (Line + " MemoryMode=1"), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (GetSyntaxError (), nullptr);
}

TEST_F (ParseTest, ValuesAtAndAboveTheirLimits)
{
  // The texts are 2048 and 4096 characters long. At that length the final "b" or "d" is dropped
  // without an error; with the "e" added below, at 2049 and 4097, the line is refused.
  const std::string  OptionValue = std::string (2047, 'a') + "b";
  const std::string  TargetValue = std::string (4095, 'c') + "d";

  // A value of the buffer's length keeps all but its last character.
  ASSERT_EQ (ParseLine ("show -d " + OptionValue + " -dimm " + TargetValue), EFI_SUCCESS);
  EXPECT_EQ (RunResult (), kShowDimmRun);
  EXPECT_EQ (Narrow (mCmd.Options[0].pValue), std::string (2047, 'a'));
  EXPECT_EQ (Narrow (mCmd.Targets[0].pValue), std::string (4095, 'c'));

  ExpectParses (*this, {
    { "show -d " + OptionValue + "e -dimm", EFI_INVALID_PARAMETER,
      "Syntax Error: Invalid option values input.\n" + kShowUsage, false, 0 },
    { "show -dimm " + TargetValue + "e", EFI_INVALID_PARAMETER,
      "Syntax Error: Invalid target values input.\n" + kShowUsage, false, 0 },
  });
}

// No driver has been entered in this fixture, so the protocol lookup finds nothing and the two
// options pass together. With the driver running, the same pair is refused further down.
TEST_F (ParseTest, WithoutTheConfigurationProtocolTransportOptionsAreNotChecked)
{
  ExpectParses (*this, {
    { "create -ddrt -smbus -goal", EFI_SUCCESS, "", false, kCreateGoalRun },
  });
}

// Mends one defect of the input at a time: first there is no token array, then an array with a
// count of 0, then a count of 1 whose token is null. Each must be refused without a stored
// message.
TEST_F (ParseTest, BadArguments)
{
  COMMAND_INPUT  Input{};
  CHAR16         *Tokens[1] = { nullptr };

  EXPECT_EQ (Parse (nullptr, &mCmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Parse (&Input, &mCmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Parse (&Input, nullptr), EFI_INVALID_PARAMETER);
  Input.ppTokens = Tokens;
  EXPECT_EQ (Parse (&Input, &mCmd), EFI_INVALID_PARAMETER);
  Input.TokenCount = 1;
  EXPECT_EQ (Parse (&Input, &mCmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSyntaxError (), nullptr);
}

// The line fails at "Name", after -dimm has already been given its value, so the record may own
// buffers although the parse failed. The session's destructor releases the same record again,
// which works because the first release leaves null pointers behind.
TEST_F (ParseTest, AFailedParseLeavesNoBuffersBehindOnceReleased)
{
  ASSERT_EQ (ParseLine ("show -dimm 1 Name"), EFI_INVALID_PARAMETER);
  FreeCommandValues (&mCmd);
  for (const TARGET &T : mCmd.Targets) {
    EXPECT_EQ (T.pValue, nullptr);
  }

  for (const OPTION &O : mCmd.Options) {
    EXPECT_EQ (O.pValue, nullptr);
  }
}

// --- A caller who is not an administrator ---------------------------------------

class NotAdminParseTest : public ::testing::Test, public CliSession {
protected:
  // Only the version command is registered, so "show" is an unknown verb in this fixture.
  void SetUp () override { Register (VersionTemplate ()); }
};

TEST_F (NotAdminParseTest, OtherVerbsArePointedAtTheRightsAtOnce)
{
  OutputCapture  Capture;

  // The flag belongs to the whole process; the session's destructor puts it back even when an
  // expectation fails.
  gNvmApiNotAdmin = 1;
  // The missing rights are reported before the verb is looked up, as "show" is not registered
  // here. The text is printed at once and not kept as a syntax error.
  EXPECT_EQ (ParseLine ("show -dimm"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSyntaxError (), nullptr);
  EXPECT_EQ (Capture.Text (), "Sorry, the dimcfg command you have attempted to execute requires admin privileges.\n");

  EXPECT_EQ (ParseLine ("version"), EFI_SUCCESS);
  EXPECT_EQ (RunResult (), kVersionRun);

  // With the flag cleared, the same line gets the ordinary error for an unknown verb, stored and
  // not printed.
  Capture.Clear ();
  gNvmApiNotAdmin = 0;
  EXPECT_EQ (ParseLine ("show -dimm"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SyntaxError (), kNotAVerb + "show' is not a supported verb.");
  EXPECT_EQ (Capture.Text (), "");
}

// --- Transport options over the driver's configuration protocol -------------------

class TransportOptionsTest : public drivertest::DriverFixture, public CliSession {
protected:
  // This override hides the one of the driver fixture, so that one has to be called by name.
  // Without the driver the parser would skip the transport options.
  void SetUp () override {
    DriverFixture::SetUp ();
    RegisterFixtureTemplates ();
  }
};

// Each row gives the attributes before the line and those expected after it. -smbus also sets the
// small payload and -lpmb also selects DDRT, while -ddrt and -spmb change only their own half. An
// option given replaces what was set: from SMBus with the large payload, "-ddrt -spmb" leads to
// DDRT with the small one.
TEST_F (TransportOptionsTest, OptionsSetTheAttributes)
{
  const struct {
    FIS_TRANSPORT_ATTRIBS  Before;
    const char             *Line;
    FIS_TRANSPORT_ATTRIBS  After;
  } Cases[] = {
    // Written back as read when none is given.
    { { FisTransportAuto, FisPayloadAuto }, "create -goal", { FisTransportAuto, FisPayloadAuto } },
    { { FisTransportAuto, FisPayloadAuto }, "create -ddrt -goal", { FisTransportDdrt, FisPayloadAuto } },
    { { FisTransportAuto, FisPayloadAuto }, "create -smbus -goal", { FisTransportSmbus, FisPayloadSmall } },
    { { FisTransportAuto, FisPayloadAuto }, "create -lpmb -goal", { FisTransportDdrt, FisPayloadLarge } },
    { { FisTransportAuto, FisPayloadAuto }, "create -spmb -goal", { FisTransportAuto, FisPayloadSmall } },
    { { FisTransportSmbus, FisPayloadSmall }, "create -ddrt -lpmb -goal", { FisTransportDdrt, FisPayloadLarge } },
    { { FisTransportSmbus, FisPayloadLarge }, "create -ddrt -spmb -goal", { FisTransportDdrt, FisPayloadSmall } },
    { { FisTransportDdrt, FisPayloadLarge }, "create -SMBUS -Spmb -goal", { FisTransportSmbus, FisPayloadSmall } },
  };

  for (const auto &C : Cases) {
    // The attributes outlive a parse, so each row must set its own start or it would begin with
    // the result of the row before.
    SetTransportAttributes (C.Before.Protocol, C.Before.PayloadSize);
    EXPECT_EQ (ParseLine (C.Line), EFI_SUCCESS) << C.Line;
    EXPECT_EQ (RunResult (), kCreateGoalRun) << C.Line;
    EXPECT_EQ (gTransportAttribs.Protocol, C.After.Protocol) << C.Line;
    EXPECT_EQ (gTransportAttribs.PayloadSize, C.After.PayloadSize) << C.Line;
  }
}

// The pairs are checked in a fixed order, not in that of the line: with all four options given,
// -ddrt and -smbus are named although they come last. The message uses lower case whatever was
// typed.
TEST_F (TransportOptionsTest, MutuallyExclusiveOptionsAreRefusedUnlessHelpIsAsked)
{
  const std::string  Exclusive = "Syntax Error: Mutually exclusive options ";

  SetTransportAttributes (FisTransportAuto, FisPayloadAuto);
  ExpectParses (*this, {
    { "create -ddrt -smbus -goal", EFI_INVALID_PARAMETER, Exclusive + "-ddrt and -smbus.", false, 0 },
    { "create -DDRT -Smbus -goal", EFI_INVALID_PARAMETER, Exclusive + "-ddrt and -smbus.", false, 0 },
    { "create -lpmb -spmb -goal", EFI_INVALID_PARAMETER, Exclusive + "-lpmb and -spmb.", false, 0 },
    { "create -smbus -lpmb -goal", EFI_INVALID_PARAMETER, Exclusive + "-smbus and -lpmb.", false, 0 },
    { "create -spmb -lpmb -smbus -ddrt -goal", EFI_INVALID_PARAMETER, Exclusive + "-ddrt and -smbus.", false, 0 },
  });
  // Refused lines must leave the attributes as they were.
  EXPECT_EQ (gTransportAttribs.Protocol, FisTransportAuto);
  EXPECT_EQ (gTransportAttribs.PayloadSize, FisPayloadAuto);

  // Set by hand, as these tests call the parser directly; the session's destructor clears it
  // again.
  gHelpRequested = TRUE;
  ExpectParses (*this, {
    { "create -h -ddrt -smbus -goal", EFI_SUCCESS, "", true, kCreateGoalRun },
  });

  EXPECT_EQ (ValidateProtocolAndPayloadSizeOptions (nullptr), EFI_INVALID_PARAMETER);
}

// --- GetUnitsOption --------------------------------------------------------------------

class UnitsOptionTest : public RegistryTest {};

// Unit names are accepted in any case under both spellings of the option. A line without the
// option is no error and gives the unknown unit.
TEST_F (UnitsOptionTest, UnitNamesGiveTheirCodes)
{
  const struct {
    const char  *Line;
    UINT16      Units;
  } Cases[] = {
    { "show -dimm", DISPLAY_SIZE_UNIT_UNKNOWN },
    { "show -u B -dimm", DISPLAY_SIZE_UNIT_B },
    { "show -units mb -dimm", DISPLAY_SIZE_UNIT_MB },
    { "show -units mib -dimm", DISPLAY_SIZE_UNIT_MIB },
    { "show -u GB -dimm", DISPLAY_SIZE_UNIT_GB },
    { "show -UNITS gib -dimm", DISPLAY_SIZE_UNIT_GIB },
    { "show -u tb -dimm", DISPLAY_SIZE_UNIT_TB },
    { "show -units TiB -dimm", DISPLAY_SIZE_UNIT_TIB },
    // The long spelling is looked at first.
    { "show -u GB -units MB -dimm", DISPLAY_SIZE_UNIT_MB },
  };

  for (const auto &C : Cases) {
    UINT16  Units = 0;

    // Has to succeed before the units are read, because they come from the record this line leaves
    // behind.
    ASSERT_EQ (ParseLine (C.Line), EFI_SUCCESS) << C.Line;
    EXPECT_EQ (GetUnitsOption (&mCmd, &Units), EFI_SUCCESS) << C.Line;
    EXPECT_EQ (Units, C.Units) << C.Line;
  }

  EXPECT_EQ (GetUnitsOption (nullptr, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (UnitsOptionTest, UnknownUnitIsReportedThroughThePrinter)
{
  UINT16           Units = 0;
  PRINTER_CONTEXT  *pCtx = nullptr;

  // The parser does not judge the unit, so "kb" passes here and is refused only when the option is
  // read.
  ASSERT_EQ (ParseLine ("show -units kb -dimm"), EFI_SUCCESS);
  {
    OutputCapture  Capture;

    EXPECT_EQ (GetUnitsOption (&mCmd, &Units), EFI_INVALID_PARAMETER);
    // The output is set on failure too, to the unknown unit.
    EXPECT_EQ (Units, DISPLAY_SIZE_UNIT_UNKNOWN);
    EXPECT_EQ (Capture.Text (), "Syntax Error: Incorrect value for option -units.\n");
  }

  // With a context the message waits for the final pass.
  ASSERT_EQ (PrinterCreateCtx (&pCtx), EFI_SUCCESS);
  // From here on the record points to a context that it does not own.
  mCmd.pPrintCtx = pCtx;
  {
    OutputCapture  Capture;

    EXPECT_EQ (GetUnitsOption (&mCmd, &Units), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Capture.Text (), "");
    // The message is now held in the context, together with the error status, and is printed when
    // the context is processed.
    EXPECT_NE (pCtx->FormatTypeFlags & PRINTER_BUFFERED, 0u);
    EXPECT_EQ (pCtx->MessageCount, 1u);
    EXPECT_EQ (pCtx->LastError, EFI_INVALID_PARAMETER);
    EXPECT_EQ (PrinterProcessSetBuffer (pCtx), EFI_SUCCESS);
    EXPECT_EQ (Capture.Text (), "Syntax Error: Incorrect value for option -units.\n");
  }

  // Cleared before the context is destroyed, since the session's destructor still works on this
  // record and would otherwise find a dangling pointer in it.
  mCmd.pPrintCtx = nullptr;
  PrinterDestroyCtx (pCtx);
}

}  // namespace
