// The main flow's own pieces: help words, running a parsed command, and the
// map from general NVM statuses to command results.

#include <Library/BaseLib.h>
#include <cli/Command.h>
#include <cli/NvmDimmCli.h>
#include <common/Printer.h>
#include <Library/MemoryAllocationLib.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::PoolText;

// Builds a pool-allocated token array, lets NormalizeHelpArguments change it in place, and copies
// the remaining tokens out before the release.
std::vector<std::u16string> Normalize (const std::vector<std::u16string> &Tokens) {
  COMMAND_INPUT Input;
  Input.TokenCount = static_cast<UINT32> (Tokens.size ());
  Input.ppTokens   = static_cast<CHAR16 **> (AllocateZeroPool (Tokens.size () * sizeof (CHAR16 *)));
  for (size_t Index = 0; Index < Tokens.size (); Index++) {
    Input.ppTokens[Index] = PoolText (Tokens[Index]);
  }

  NormalizeHelpArguments (Input.ppTokens, &Input);

  std::vector<std::u16string> Result;
  for (UINT32 Index = 0; Index < Input.TokenCount; Index++) {
    Result.emplace_back (Input.ppTokens[Index]);
  }
  // Runs over the original count and not Input.TokenCount, which may have shrunk. With "help show
  // -dimm" one token remains, but three slots are released.
  for (size_t Index = 0; Index < Tokens.size (); Index++) {
    ReleasePool (Input.ppTokens[Index]);
  }
  ReleasePool (Input.ppTokens);
  return Result;
}

// Several help words collapse into one: "show help -dimm -h" becomes "show -h -dimm". A help word
// in the verb's place asks for the full help instead, drops what follows and keeps its own
// spelling.
TEST (NormalizeHelpArgumentsTest, HelpWordsBecomeOneShortWordAfterTheVerb) {
  struct Case {
    std::vector<std::u16string> Tokens;
    std::vector<std::u16string> Expected;
    bool                        Help;
    bool                        FullHelp;
  };
  const Case Cases[] = {
    { { u"show", u"-dimm" }, { u"show", u"-dimm" }, false, false },
    { { u"show", u"-dimm", u"-help" }, { u"show", u"-h", u"-dimm" }, true, false },
    { { u"show", u"help", u"-dimm", u"-h" }, { u"show", u"-h", u"-dimm" }, true, false },
    { { u"show", u"-dimm", u"1", u"-HELP" }, { u"show", u"-h", u"-dimm", u"1" }, true, false },
    { { u"show", u"-h" }, { u"show", u"-h" }, true, false },
    { { u"help", u"show", u"-dimm" }, { u"help" }, true, true },
    { { u"-H" }, { u"-H" }, true, true },
    // Only whole words count.
    { { u"show", u"-helpx", u"-dimm" }, { u"show", u"-helpx", u"-dimm" }, false, false },
  };
  for (const Case &C : Cases) {
    EXPECT_EQ (Normalize (C.Tokens), C.Expected) << std::string (C.Tokens[0].begin (), C.Tokens[0].end ());
    // Both flags must be set anew by each call: the last case expects FALSE right after one that
    // set them to TRUE.
    EXPECT_EQ (gHelpRequested, C.Help);
    EXPECT_EQ (gFullHelpRequested, C.FullHelp);
  }
}

// The codes are written as numbers, so a renumbered status would show up here. A code outside the
// named groups, such as 0xFFFF, falls back to EFI_ABORTED.
TEST (NvmStatusToEfiStatusTest, EachGroupAndEverythingElse) {
  struct Case {
    NVM_STATUS Code;
    EFI_STATUS Expected;
  };
  const Case Cases[] = {
    { 0, EFI_SUCCESS },  { 1, EFI_SUCCESS },  { 76, EFI_SUCCESS },  { 323, EFI_SUCCESS },
    { 5, EFI_INVALID_PARAMETER },  { 183, EFI_INVALID_PARAMETER },
    { 11, EFI_NOT_FOUND },  { 177, EFI_NOT_FOUND },
    { 36, EFI_ACCESS_DENIED },  { 43, EFI_ACCESS_DENIED },
    { 68, EFI_ALREADY_STARTED },
    { 75, EFI_UNSUPPORTED },  { 290, EFI_UNSUPPORTED },
    { 175, EFI_OUT_OF_RESOURCES },  { 184, EFI_OUT_OF_RESOURCES },
    { 320, EFI_NOT_STARTED },
    { 2, EFI_ABORTED },  { 3, EFI_ABORTED },  { 4, EFI_ABORTED },  { 0xFFFF, EFI_ABORTED },
  };
  for (const Case &C : Cases) {
    EXPECT_EQ (NvmStatusToEfiStatus (C.Code), C.Expected) << C.Code;
  }
}

// The run function gets nothing but the command, so what it saw is kept here for the test.
PRINTER_CONTEXT *gSeenContext = nullptr;
UINT32           gRuns        = 0;

EFI_STATUS RecordContext (COMMAND *pCmd) {
  gSeenContext = pCmd->pPrintCtx;
  gRuns++;
  // An uncommon status shows that ExecuteParsedCommand hands the result of the run back unchanged.
  return EFI_ALREADY_STARTED;
}

TEST (ExecuteParsedCommandTest, GivesAPrinterControlledRunAContextOfItsOwnForTheRun) {
  COMMAND Cmd = {};
  Cmd.Run               = RecordContext;
  Cmd.PrinterControlled = TRUE;
  gRuns                 = 0;

  EXPECT_EQ (ExecuteParsedCommand (&Cmd), EFI_ALREADY_STARTED);
  EXPECT_EQ (gRuns, 1u);
  // The context existed during the run and is gone from the command afterwards, so the saved
  // pointer is just compared.
  EXPECT_NE (gSeenContext, nullptr);
  EXPECT_EQ (Cmd.pPrintCtx, nullptr);

  // A caller's own context is used and left to the caller.
  PRINTER_CONTEXT *pOwn = nullptr;
  ASSERT_EQ (PrinterCreateCtx (&pOwn), EFI_SUCCESS);
  Cmd.pPrintCtx = pOwn;
  EXPECT_EQ (ExecuteParsedCommand (&Cmd), EFI_ALREADY_STARTED);
  EXPECT_EQ (gSeenContext, pOwn);
  EXPECT_EQ (Cmd.pPrintCtx, pOwn);
  PrinterDestroyCtx (pOwn);

  // Without PrinterControlled the run sees no context, even though the command came in with one.
  Cmd.PrinterControlled = FALSE;
  Cmd.pPrintCtx         = pOwn;
  EXPECT_EQ (ExecuteParsedCommand (&Cmd), EFI_ALREADY_STARTED);
  EXPECT_EQ (gSeenContext, nullptr);

  // A command without a run function is refused before anything is called.
  Cmd.Run = nullptr;
  EXPECT_EQ (ExecuteParsedCommand (&Cmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ExecuteParsedCommand (nullptr), EFI_INVALID_PARAMETER);
  // The three runs are the one with its own context, the one with the caller's and the one
  // without; the two refused calls add none.
  EXPECT_EQ (gRuns, 3u);
}

}  // namespace
