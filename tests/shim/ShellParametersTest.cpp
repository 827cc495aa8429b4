/*
 * Feeds narrow argument vectors to PrepareCliArguments and reads the result from two places: the
 * wide vector in gShellParameters and the flags behind the three Is...Requested calls. A
 * successful call replaces the vector, FreeCliArguments drops it, and neither clears a flag. The
 * fixture therefore zeroes the flags before a test and frees the vector after it, while the tests
 * that loop over rows do both by hand.
 */
#include <shim/ShellParameters.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An argument vector the test owns, with a copy of its text to prove that
// the adapter never writes it.
class Arguments {
public:
  // mOriginal is copied from mStore, which works because mStore is declared first. The pointers
  // are taken only once mStore has its final size, since a later push would move the strings. Do
  // not copy an Arguments: the copy's mPointers would still point into the source.
  explicit Arguments (std::vector<std::string> Words)
    : mStore (std::move (Words)), mOriginal (mStore)
  {
    for (auto &Word : mStore) {
      mPointers.push_back (Word.data ());
    }
  }

  INT32 Count () const { return static_cast<INT32>(mPointers.size ()); }
  // The array has no null entry at its end, so the adapter has to rely on Count alone.
  const CHAR8 *const *Vector () const { return mPointers.data (); }

  bool Unchanged () const
  {
    // Reads through the pointers that were handed out, up to the first zero byte, so a terminator
    // written over a comma shows up as a shorter word.
    for (size_t Index = 0; Index < mStore.size (); Index++) {
      if (std::string (mPointers[Index]) != mOriginal[Index]) {
        return false;
      }
    }

    return true;
  }

private:
  std::vector<std::string>  mStore;
  std::vector<std::string>  mOriginal;
  std::vector<CHAR8 *>      mPointers;
};

using testsupport::Narrow;

// The kept arguments, slot 1 to Argc - 1.
std::vector<std::string>
Kept ()
{
  std::vector<std::string>  Result;

  // Slot 0 is skipped because it holds a null pointer, not the program name. Comparing with Argc,
  // instead of computing Argc - 1, keeps an Argc of 0 from wrapping the unsigned count.
  for (UINTN Index = 1; Index < gShellParameters->Argc; Index++) {
    Result.push_back (Narrow (gShellParameters->Argv[Index]));
  }

  return Result;
}

class ShellParameters : public ::testing::Test {
protected:
  void SetUp () override
  {
    // The flags are globals that survive FreeCliArguments, so one set by an earlier test in the
    // same process would otherwise still read as set here.
    gCliFastMode  = 0;
    gCliEsxOutput = 0;
    gCliVerbose   = 0;
  }

  void TearDown () override
  {
    // Also runs when an ASSERT ends the test early, and after tests that have already freed the
    // vector, which a repeated free allows.
    FreeCliArguments ();
  }
};

using Words = std::vector<std::string>;

}  // namespace

TEST_F (ShellParameters, FastIsTakenOutAndTheRestKeptInOrder)
{
  Arguments  Args ({ "dimcfg", "-fast", "show", "-dimm" });

  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  // Four words went in and one was removed. Argc is 3 because the empty slot 0 is counted along
  // with "show" and "-dimm"; Argv[3] is then the closing null.
  EXPECT_EQ (gShellParameters->Argc, 3u);
  EXPECT_EQ (gShellParameters->Argv[0], nullptr);
  EXPECT_EQ (Kept (), (Words{ "show", "-dimm" }));
  EXPECT_EQ (gShellParameters->Argv[3], nullptr);
  EXPECT_TRUE (IsFastModeRequested ());
  EXPECT_FALSE (IsVerboseRequested ());
  EXPECT_FALSE (IsEsxOutputRequested ());
  EXPECT_EQ (gShellParameters->StdIn, stdin);
  EXPECT_EQ (gShellParameters->StdOut, stdout);
  EXPECT_EQ (gShellParameters->StdErr, stderr);
}

TEST_F (ShellParameters, OptionsAreMatchedWholeAndWithoutCase)
{
  struct {
    Words        Input;
    Words        Kept;
    bool         Fast;
    bool         Verbose;
  } const Cases[] = {
    { { "p", "-FAST", "show" }, { "show" }, true, false },
    { { "p", "-fast", "-fast", "a" }, { "a" }, true, false },
    { { "p", "-fastx", "-fas" }, { "-fastx", "-fas" }, false, false },
    { { "p", "-V" }, { "-V" }, false, true },
    { { "p", "-Verbose", "x" }, { "-Verbose", "x" }, false, true },
    { { "p", "-vv", "v", "--v" }, { "-vv", "v", "--v" }, false, false },
  };

  for (const auto &Case : Cases) {
    Arguments  Args (Case.Input);

    // SetUp runs once for the whole test, not per row. Without this reset the "-fastx" row would
    // still see the flag raised by the rows before it.
    gCliFastMode = 0;
    gCliVerbose  = 0;
    ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS) << Case.Input[1];
    EXPECT_EQ (Kept (), Case.Kept) << Case.Input[1];
    EXPECT_EQ (IsFastModeRequested () != 0, Case.Fast) << Case.Input[1];
    EXPECT_EQ (IsVerboseRequested () != 0, Case.Verbose) << Case.Input[1];
    FreeCliArguments ();
  }
}

TEST_F (ShellParameters, OutputValueIsCutAtItsFirstItemAndEsxIsNoted)
{
  // Kept and Esx are checked separately because the search covers items that the cut removes:
  // "text,esx" keeps only "text" and still notes esx. The item has to match whole, so "esxt" does
  // not count, and it has to follow the option, so a plain "esx" does not either. An option with
  // nothing after it is accepted.
  struct {
    Words        Input;
    Words        Kept;
    bool         Esx;
  } const Cases[] = {
    { { "p", "-o", "esxtable" }, { "-o", "esxtable" }, true },
    { { "p", "-output", "text,esx" }, { "-output", "text" }, true },
    { { "p", "-o", "nvmxml,ESX", "show" }, { "-o", "nvmxml", "show" }, true },
    { { "p", "-o", "text,,xml" }, { "-o", "text" }, false },
    { { "p", "-o", ",esx" }, { "-o", ",esx" }, true },    // no item ends at the leading comma
    { { "p", "-o", ",,," }, { "-o", ",,," }, false },
    { { "p", "-o", "esxt" }, { "-o", "esxt" }, false },
    { { "p", "show", "-o" }, { "show", "-o" }, false },
    { { "p", "-o", "-fast,esx" }, { "-o" }, true },       // the cut value is then an option
    { { "p", "x", "esx" }, { "x", "esx" }, false },
  };

  for (const auto &Case : Cases) {
    Arguments  Args (Case.Input);

    gCliEsxOutput = 0;
    ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
    EXPECT_EQ (Kept (), Case.Kept) << Case.Input.back ();
    EXPECT_EQ (IsEsxOutputRequested () != 0, Case.Esx) << Case.Input.back ();
    // The cut has to happen in the adapter's own copy: after "text,esx" has become "text", the
    // caller's word must still contain the comma.
    EXPECT_TRUE (Args.Unchanged ()) << Case.Input.back ();
    FreeCliArguments ();
  }
}

TEST_F (ShellParameters, AtMost256ArgumentsAreTaken)
{
  // The limit counts the program name, so 256 words are 255 arguments, and the last lands in slot
  // 255.
  Words  Many (256, "a");
  Many[0] = "dimcfg";

  Arguments  Full (Many);
  ASSERT_EQ (PrepareCliArguments (Full.Count (), Full.Vector ()), EFI_SUCCESS);
  EXPECT_EQ (gShellParameters->Argc, 256u);
  EXPECT_EQ (Narrow (gShellParameters->Argv[255]), "a");

  // One more is refused and leaves the vector as it was.
  CHAR16  **Before = gShellParameters->Argv;
  // The 257th word is an option on purpose: had the refused call looked at it, the fast flag would
  // be set.
  Many.push_back ("-fast");
  Arguments  TooMany (Many);
  EXPECT_EQ (PrepareCliArguments (TooMany.Count (), TooMany.Vector ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gShellParameters->Argv, Before);
  EXPECT_EQ (gShellParameters->Argc, 256u);
  EXPECT_FALSE (IsFastModeRequested ());
}

TEST_F (ShellParameters, BadVectorsAreRefusedAndChangeNothing)
{
  Arguments  Good ({ "dimcfg", "show" });
  ASSERT_EQ (PrepareCliArguments (Good.Count (), Good.Vector ()), EFI_SUCCESS);
  CHAR16  **Before = gShellParameters->Argv;

  // The null sits between valid words, so a scan that skipped it and went on would reach "-fast"
  // and raise the flag checked at the end.
  const CHAR8  *WithNull[] = { "dimcfg", nullptr, "-fast" };
  // The name in slot 0 is not kept, yet a null there is refused as well.
  const CHAR8  *NullName[] = { nullptr };

  // A good vector goes with the bad counts, so that only the count can be the reason for the
  // refusal.
  EXPECT_EQ (PrepareCliArguments (0, Good.Vector ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PrepareCliArguments (-1, Good.Vector ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PrepareCliArguments (2, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PrepareCliArguments (3, WithNull), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PrepareCliArguments (1, NullName), EFI_INVALID_PARAMETER);

  // Comparing the pointer, and not just the text, shows that the earlier vector was neither
  // rebuilt nor released.
  EXPECT_EQ (gShellParameters->Argv, Before);
  EXPECT_EQ (Kept (), (Words{ "show" }));
  EXPECT_FALSE (IsFastModeRequested ());
}

TEST_F (ShellParameters, ProgramNameAloneGivesAnEmptyVector)
{
  Arguments  Args ({ "dimcfg" });

  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  EXPECT_EQ (gShellParameters->Argc, 1u);
  ASSERT_NE (gShellParameters->Argv, nullptr);
  EXPECT_EQ (gShellParameters->Argv[0], nullptr);
  // Argv has Argc + 1 slots even with no arguments, so the closing null can be read here.
  EXPECT_EQ (gShellParameters->Argv[1], nullptr);
}

TEST_F (ShellParameters, ArgumentsAreWidenedByteForByte)
{
  // The last two bytes are one character in UTF-8. They must come out as two wide units after
  // "caf", at indexes 3 and 4, not as one decoded character.
  Arguments  Args ({ "p", "caf\xC3\xA9" });

  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  const CHAR16  *Wide = gShellParameters->Argv[1];
  ASSERT_NE (Wide, nullptr);
  EXPECT_EQ (Wide[3], 0xC3);
  EXPECT_EQ (Wide[4], 0xA9);
  EXPECT_EQ (Wide[5], 0);
}

TEST_F (ShellParameters, FreeReleasesEveryKeptStringAndAgainIsHarmless)
{
  // Options stand between kept words, so kept strings do not sit at their input positions: "c"
  // moves from input index 5 to slot 3.
  Arguments  Args ({ "p", "-fast", "a", "-fast", "b", "c" });

  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  EXPECT_EQ (Kept (), (Words{ "a", "b", "c" }));
  EXPECT_EQ (FreeCliArguments (), EFI_SUCCESS);
  EXPECT_EQ (gShellParameters->Argv, nullptr);
  EXPECT_EQ (gShellParameters->Argc, 0u);
  EXPECT_EQ (FreeCliArguments (), EFI_SUCCESS);

  // A second run without a free in between releases the first vector.
  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  ASSERT_EQ (PrepareCliArguments (Args.Count (), Args.Vector ()), EFI_SUCCESS);
  EXPECT_EQ (Kept (), (Words{ "a", "b", "c" }));
}

TEST_F (ShellParameters, FlagsOutliveTheVector)
{
  Arguments  First ({ "p", "-fast", "-v", "-o", "esx" });
  // Holds no options, so flags that are still set after the second call can only come from the
  // first.
  Arguments  Second ({ "p", "show" });

  ASSERT_EQ (PrepareCliArguments (First.Count (), First.Vector ()), EFI_SUCCESS);
  FreeCliArguments ();
  ASSERT_EQ (PrepareCliArguments (Second.Count (), Second.Vector ()), EFI_SUCCESS);
  EXPECT_TRUE (IsFastModeRequested ());
  EXPECT_TRUE (IsVerboseRequested ());
  EXPECT_TRUE (IsEsxOutputRequested ());
}
