// The display, output and option helpers of the commands.

#include <cli/CommandHelpers.h>
#include <common/CommandStatus.h>
#include <common/Printer.h>
#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using clitest::Narrow;

// unique_ptr calls its deleter only for a non-null pointer, so a context that was never created
// does not reach PrinterDestroyCtx.
struct ContextDeleter {
  void operator() (PRINTER_CONTEXT *pCtx) const { PrinterDestroyCtx (pCtx); }
};

using Context = std::unique_ptr<PRINTER_CONTEXT, ContextDeleter>;

// Uses EXPECT because the ASSERT macros need a function returning void. After a failed creation
// the caller still gets a Context, possibly an empty one, and the test goes on.
Context NewContext ()
{
  PRINTER_CONTEXT  *pCtx = nullptr;

  EXPECT_EQ (PrinterCreateCtx (&pCtx), EFI_SUCCESS);
  return Context (pCtx);
}

// Takes a pool text and releases it.
std::string TakeText (CHAR16 *pText)
{
  // The copy has to be made before the release below. A null pointer becomes "(null)", which lets
  // the tables tell no text at all from an empty text.
  const std::string  Result = pText == nullptr ? "(null)" : Narrow (pText);

  // Reached for a null text as well, so it must accept null here.
  ReleasePool (pText);
  return Result;
}

// What a context prints of its queue.
std::string Flush (PRINTER_CONTEXT *pCtx)
{
  // The capture has to exist before the queue is processed, or the printed text would miss it.
  OutputCapture  Capture;

  EXPECT_EQ (PrinterProcessSetBuffer (pCtx), EFI_SUCCESS);
  return Capture.Text ();
}

// The two masks split FormatTypeFlags into the view bits and the ESX bits, so a test can check one
// group without being disturbed by the other.
const UINT64  kViewBits = PRINTER_VIEW_TABLE | PRINTER_VIEW_LIST;
const UINT64  kEsxBits  = PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE;

// The detailed help of the show -dimm template of the test support, as far as
// the example of the help rules gives it.
const std::string  kShowDimmDetailedHelpStart =
  "    Show information about one or more PMem modules.\n"
  "    show  [OPTIONS] -dimm[DimmIDs] [ -socket[SocketIDs]] \n\n"
  "[OPTIONS]\n"
  "   [-help|-h] : Display Help for the command\n"
  "   [-verbose|-v] : Change the Debug Level Message Display";

class OutputFormatTest : public clitest::RegistryTest {};

// Each line is parsed into mCmd first and the helper then reads its option from there. Names match
// without regard to case, as NvmXml shows, and -o and -output give the same result.
TEST_F (OutputFormatTest, EachItemChoosesTheTypeAndFlags)
{
  const struct {
    std::string  Line;
    UINT32       Type;
    // View bits left out of Flags mean that the view set before the call is expected to stay, as
    // for nvmxml, where Flags is 0.
    UINT64       Flags;
  } Cases[] = {
    { "show -dimm", PRINTER_OUTPUT_TEXT, PRINTER_VIEW_LIST },
    { "show -o text -dimm", PRINTER_OUTPUT_TEXT, PRINTER_VIEW_LIST },
    { "show -o nvmxml -dimm", PRINTER_OUTPUT_XML, 0 },
    { "show -output NvmXml -dimm", PRINTER_OUTPUT_XML, 0 },
    { "show -o esx -dimm", PRINTER_OUTPUT_XML, PRINTER_XML_ESX },
    { "show -o esxtable -dimm", PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE },
    // Several items (only RunCliCommandLine passes them): each in turn.
    { "show -o esxtable,esx -dimm", PRINTER_OUTPUT_XML, PRINTER_XML_ESX },
    { "show -o esx,esxtable -dimm", PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE },
    { "show -o esx,text -dimm", PRINTER_OUTPUT_TEXT, PRINTER_XML_ESX | PRINTER_VIEW_LIST },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Line);
    ASSERT_EQ (ParseLine (C.Line), EFI_SUCCESS);
    Context        Ctx = NewContext ();
    OutputCapture  Capture;
    // A table view chosen before gives way to the list view of text output.
    Ctx->FormatTypeFlags = PRINTER_VIEW_TABLE;
    EXPECT_EQ (SetOutputFormatFromOption (Ctx.get (), &mCmd), EFI_SUCCESS);
    EXPECT_EQ (Ctx->FormatType, C.Type);
    // Builds the full flag value from the short form in the table. For "esx" there is no view bit,
    // so the preset PRINTER_VIEW_TABLE is added; for "esx,text" the list bit is present and
    // replaces the table bit, while the ESX bit set by the first item remains.
    const UINT64  Expected = (C.Flags & kEsxBits) | ((C.Flags & kViewBits) != 0 ? C.Flags & kViewBits :
                                                     PRINTER_VIEW_TABLE);
    EXPECT_EQ (Ctx->FormatTypeFlags, Expected);
    EXPECT_EQ (Capture.Text (), "");
  }
}

TEST_F (OutputFormatTest, AnUnknownItemPrintsItsMessageAndTheCommandsHelp)
{
  ASSERT_EQ (ParseLine ("show -o xml -dimm"), EFI_SUCCESS);
  Context        Ctx = NewContext ();
  OutputCapture  Capture;

  EXPECT_EQ (SetOutputFormatFromOption (Ctx.get (), &mCmd), EFI_INVALID_PARAMETER);
  const std::string  Text = Capture.Text ();
  // Only the beginning of the text is compared, since the constant holds just the first part of
  // the help. The compare call is limited to the length of Start.
  const std::string  Start = "Syntax Error: Invalid or unexpected token xml.\nDid you mean:\n" +
                             kShowDimmDetailedHelpStart;
  EXPECT_EQ (Text.compare (0, Start.size (), Start), 0) << Text;
  // Printed at once, nothing queued.
  EXPECT_EQ (Ctx->MessageCount, 0u);

  // The items after a bad one are still applied.
  ASSERT_EQ (ParseLine ("show -o bad,esxtable -dimm"), EFI_SUCCESS);
  // A fresh context makes sure that the type and flags checked below come from this second line.
  // The status stays an error although esxtable, the last item, is valid.
  Context  Ctx2 = NewContext ();
  EXPECT_EQ (SetOutputFormatFromOption (Ctx2.get (), &mCmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Ctx2->FormatType, PRINTER_OUTPUT_XML);
  EXPECT_EQ (Ctx2->FormatTypeFlags & kEsxBits, PRINTER_XML_ESX_TABLE);

  EXPECT_EQ (SetOutputFormatFromOption (nullptr, &mCmd), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetOutputFormatFromOption (Ctx2.get (), nullptr), EFI_INVALID_PARAMETER);
}

// PRINTER_XML_ESX_TABLE wins when both ESX bits are set, and XML without either bit falls back to
// nvmxml whatever other flags are present. Text output adds nothing, even with an ESX bit set. An
// added option ends with a space, ready for the next word of the command line.
TEST (BuildOutputOptionStringTest, PassesTheXmlFormOn)
{
  const struct {
    UINT32       Type;
    UINT64       Flags;
    std::string  Expected;
  } Cases[] = {
    { PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE, "show -o esxtable " },
    { PRINTER_OUTPUT_XML, PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE, "show -o esxtable " },
    { PRINTER_OUTPUT_XML, PRINTER_XML_ESX, "show -o esx " },
    { PRINTER_OUTPUT_XML, PRINTER_BUFFERED | PRINTER_VIEW_LIST, "show -o nvmxml " },
    { PRINTER_OUTPUT_TEXT, PRINTER_XML_ESX, "show " },
  };

  for (const auto &C : Cases) {
    Context  Ctx = NewContext ();
    COMMAND  Cmd{};
    Ctx->FormatType      = C.Type;
    Ctx->FormatTypeFlags = C.Flags;
    Cmd.pPrintCtx        = Ctx.get ();
    // The text is passed by address because the helper may put another pointer in its place, so
    // the test releases whatever pText holds after the call.
    CHAR16  *pText = CatSPrintNew (u"show ");
    EXPECT_EQ (BuildOutputOptionString (&Cmd, &pText), EFI_SUCCESS);
    EXPECT_EQ (TakeText (pText), C.Expected);
  }

  // Text output from nothing is an empty text; no context counts as text.
  COMMAND  Cmd{};
  // The value-initialized command has a null pPrintCtx. The expected "" rather than "(null)" means
  // the helper must supply a text even when it starts from a null pointer.
  CHAR16   *pText = nullptr;
  EXPECT_EQ (BuildOutputOptionString (&Cmd, &pText), EFI_SUCCESS);
  EXPECT_EQ (TakeText (pText), "");

  // TakeText has released the previous text, so the pointer is cleared before it is passed on
  // again.
  pText = nullptr;
  EXPECT_EQ (BuildOutputOptionString (nullptr, &pText), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BuildOutputOptionString (&Cmd, nullptr), EFI_INVALID_PARAMETER);
}

class DisplayOptionsTest : public clitest::RegistryTest {};

TEST_F (DisplayOptionsTest, CombinationsOfAllAndDisplay)
{
  const CHAR16 *const  Allowed[] = { u"DimmID", u"Capacity" };
  // Both view bits together are a start value that neither outcome produces: the helper leaves the
  // table bit alone or the list bit alone. Finding both afterwards therefore proves that the view
  // was not touched.
  const UINT64         Untouched = PRINTER_VIEW_TABLE | PRINTER_VIEW_LIST;
  const struct {
    std::string  Line;
    EFI_STATUS   Status;
    bool         All;
    bool         Display;
    // Null stands for a -display option that was not given; the comparison below turns it into the
    // "(null)" of TakeText. The values keep the spelling of the command line, so "dimmid" is not
    // changed to "DimmID".
    const char   *Values;
    UINT64       View;
    std::string  Output;
  } Cases[] = {
    { "show -dimm", EFI_SUCCESS, false, false, nullptr, PRINTER_VIEW_TABLE, "" },
    { "show -a -dimm", EFI_SUCCESS, true, false, nullptr, PRINTER_VIEW_LIST, "" },
    { "show -all -dimm", EFI_SUCCESS, true, false, nullptr, PRINTER_VIEW_LIST, "" },
    { "show -d dimmid -dimm", EFI_SUCCESS, false, true, "dimmid", PRINTER_VIEW_LIST, "" },
    { "show -display DimmID,CAPACITY -dimm", EFI_SUCCESS, false, true, "DimmID,CAPACITY", PRINTER_VIEW_LIST, "" },
    // A bad name still chooses the list view.
    { "show -d DimmID,Bogus -dimm", EFI_INVALID_PARAMETER, false, true, "DimmID,Bogus", PRINTER_VIEW_LIST,
      "Syntax Error: Incorrect value for option -d|-display.\n" },
    // Items are not trimmed.
    { "show -d ,DimmID -dimm", EFI_INVALID_PARAMETER, false, true, ",DimmID", PRINTER_VIEW_LIST,
      "Syntax Error: Incorrect value for option -d|-display.\n" },
    // Together they end the check at once, the view as it was.
    { "show -a -d DimmID -dimm", EFI_INVALID_PARAMETER, true, true, "DimmID", Untouched,
      "Syntax Error: Options -a|-all and -d|-display can not be used together.\n" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Line);
    ASSERT_EQ (ParseLine (C.Line), EFI_SUCCESS);
    Context              Ctx = NewContext ();
    CMD_DISPLAY_OPTIONS  Options{};
    Ctx->FormatTypeFlags = Untouched;
    mCmd.pPrintCtx       = Ctx.get ();
    EXPECT_EQ (CheckAllAndDisplayOptions (&mCmd, Allowed, ARRAY_SIZE (Allowed), &Options), C.Status);
    EXPECT_EQ ((bool)Options.AllOptionSet, C.All);
    EXPECT_EQ ((bool)Options.DisplayOptionSet, C.Display);
    // The caller owns pDisplayValues after a failed check too: the rows with a bad name or with
    // both options still deliver the text, and TakeText releases it.
    EXPECT_EQ (TakeText (Options.pDisplayValues), C.Values == nullptr ? "(null)" : C.Values);
    EXPECT_EQ (Ctx->FormatTypeFlags & kViewBits, C.View);
    // The messages are queued in the context, so they appear only once the queue is processed.
    EXPECT_EQ (Flush (Ctx.get ()), C.Output);
    // The context dies at the end of this round while mCmd lives on in the fixture, so the pointer
    // must not be left behind.
    mCmd.pPrintCtx = nullptr;
  }
}

TEST_F (DisplayOptionsTest, EmptyAllowedListsAndCommandsNotPrinterControlled)
{
  CMD_DISPLAY_OPTIONS  Options{};

  // An empty list accepts no name.
  ASSERT_EQ (ParseLine ("show -d DimmID -dimm"), EFI_SUCCESS);
  Context  Ctx = NewContext ();
  mCmd.pPrintCtx = Ctx.get ();
  EXPECT_EQ (CheckAllAndDisplayOptions (&mCmd, nullptr, 0, &Options), EFI_INVALID_PARAMETER);
  // The check failed, yet it has stored the option's text, which must still be released.
  ReleasePool (Options.pDisplayValues);
  EXPECT_EQ (Flush (Ctx.get ()), "Syntax Error: Incorrect value for option -d|-display.\n");

  // Only printer controlled commands get their view chosen.
  ASSERT_EQ (ParseLine ("show -a -dimm"), EFI_SUCCESS);
  mCmd.pPrintCtx         = Ctx.get ();
  mCmd.PrinterControlled = FALSE;
  // With -a, a printer controlled command would get PRINTER_VIEW_LIST here. Starting from 0 makes
  // such a change visible.
  Ctx->FormatTypeFlags   = 0;
  EXPECT_EQ (CheckAllAndDisplayOptions (&mCmd, nullptr, 0, &Options), EFI_SUCCESS);
  EXPECT_EQ (Ctx->FormatTypeFlags & kViewBits, 0u);
  // Ctx is a local and is destroyed before the fixture, so mCmd must let go of it first.
  mCmd.pPrintCtx = nullptr;

  EXPECT_EQ (CheckAllAndDisplayOptions (nullptr, nullptr, 0, &Options), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CheckAllAndDisplayOptions (&mCmd, nullptr, 0, nullptr), EFI_INVALID_PARAMETER);
}

// Case and order do not matter, but an item has to match a whole name: "Dimm" is not enough for
// "DimmID". The blank in "DimmID, Capacity" belongs to the second item, and ",," yields an empty
// item; both make the list fail.
TEST (CheckDisplayListValuesTest, EveryItemMustBeAllowed)
{
  const CHAR16 *const  Allowed[] = { u"DimmID", u"Capacity", u"FWVersion" };
  const struct {
    const CHAR16  *pList;
    EFI_STATUS    Status;
  } Cases[] = {
    { u"DimmID", EFI_SUCCESS },
    { u"capacity,DIMMID,fwversion", EFI_SUCCESS },
    { u"DimmID,Bogus", EFI_INVALID_PARAMETER },
    { u"DimmID, Capacity", EFI_INVALID_PARAMETER },
    { u"DimmID,,Capacity", EFI_INVALID_PARAMETER },
    { u"Dimm", EFI_INVALID_PARAMETER },
    { u"", EFI_INVALID_PARAMETER },
    { nullptr, EFI_INVALID_PARAMETER },
  };

  for (const auto &C : Cases) {
    EXPECT_EQ (CheckDisplayListValues (C.pList, Allowed, ARRAY_SIZE (Allowed)), C.Status)
      << (C.pList == nullptr ? "(null)" : Narrow (C.pList));
  }

  EXPECT_EQ (CheckDisplayListValues (u"DimmID", nullptr, 0), EFI_INVALID_PARAMETER);
  // A count of 1 with a null array must be refused rather than read.
  EXPECT_EQ (CheckDisplayListValues (u"DimmID", nullptr, 1), EFI_INVALID_PARAMETER);
}

// The eight rows cover every combination of the three flags. With master the passphrase must be
// absent and default may be either; without master, default and passphrase must be given together
// or not at all. The message depends on the combination: master with passphrase gives Together if
// default is set and WithMaster if it is not.
TEST (CheckMasterAndDefaultOptionsTest, TheTableOfCombinations)
{
  const std::string  Together = "Syntax Error: Passphrase property and default option cannot be used together.\n";
  const std::string  WithMaster = "Syntax Error: Default option should be given in combination with master option.\n";
  const std::string  NoPassphrase = "Syntax Error: Passphrase property not provided.\n";
  const struct {
    BOOLEAN      Master;
    BOOLEAN      Default;
    BOOLEAN      Passphrase;
    EFI_STATUS   Status;
    std::string  Output;
  } Cases[] = {
    { TRUE, TRUE, FALSE, EFI_SUCCESS, "" },
    { TRUE, FALSE, FALSE, EFI_SUCCESS, "" },
    { TRUE, TRUE, TRUE, EFI_INVALID_PARAMETER, Together },
    { TRUE, FALSE, TRUE, EFI_INVALID_PARAMETER, WithMaster },
    { FALSE, TRUE, TRUE, EFI_SUCCESS, "" },
    { FALSE, TRUE, FALSE, EFI_INVALID_PARAMETER, NoPassphrase },
    { FALSE, FALSE, FALSE, EFI_SUCCESS, "" },
    { FALSE, FALSE, TRUE, EFI_INVALID_PARAMETER, WithMaster },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (testing::Message () << "master " << (int)C.Master << " default " << (int)C.Default
                                      << " passphrase " << (int)C.Passphrase);
    Context  Ctx = NewContext ();
    COMMAND  Cmd{};
    Cmd.pPrintCtx = Ctx.get ();
    {
      // The inner block ends this capture before Flush starts its own, which keeps output printed
      // by the check apart from output printed from the queue.
      OutputCapture  Capture;
      EXPECT_EQ (CheckMasterAndDefaultOptions (&Cmd, C.Master, C.Default, C.Passphrase), C.Status);
      // Queued, not printed.
      EXPECT_EQ (Capture.Text (), "");
    }
    EXPECT_EQ (Flush (Ctx.get ()), C.Output);
  }

  // Without a command there is no context to queue in, so this message is printed directly and can
  // be captured without a flush.
  OutputCapture  Capture;
  EXPECT_EQ (CheckMasterAndDefaultOptions (nullptr, FALSE, FALSE, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Capture.Text (), "Syntax Error: No input.\n");
}

TEST (PreferenceNamesTest, NamesAndCodesBothWays)
{
  // The position in the array is the code, from 0 for AUTO to 8 for TiB, so the order of the names
  // must not change.
  const char *const  SizeNames[] = { "AUTO", "AUTO_10", "B", "MB", "MiB", "GB", "GiB", "TB", "TiB" };

  for (UINT8 Code = 0; Code < ARRAY_SIZE (SizeNames); Code++) {
    EXPECT_EQ (Narrow (DisplaySizePreferenceName (Code)), SizeNames[Code]);
    EXPECT_EQ (ParseDisplaySizePreference (clitest::Widen (SizeNames[Code]).c_str ()), Code);
  }

  // 9 is the first code past the table and 255 the largest a UINT8 can hold.
  EXPECT_EQ (DisplaySizePreferenceName (9), nullptr);
  EXPECT_EQ (DisplaySizePreferenceName (255), nullptr);
  EXPECT_EQ (ParseDisplaySizePreference (u"mib"), 4);
  EXPECT_EQ (ParseDisplaySizePreference (u"auto_10"), 1);
  // The cast gives the null entry the same type as the strings; a bare nullptr would keep the
  // compiler from deducing one element type for the list.
  for (const CHAR16 *pName : { u"KB", u"AUTO10", u" MB", u"", static_cast<const CHAR16 *>(nullptr) }) {
    EXPECT_EQ (ParseDisplaySizePreference (pName), DISPLAY_SIZE_PREFERENCE_UNKNOWN);
  }

  EXPECT_EQ (Narrow (DimmIdentifierPreferenceName (0)), "HANDLE");
  EXPECT_EQ (Narrow (DimmIdentifierPreferenceName (1)), "UID");
  EXPECT_EQ (DimmIdentifierPreferenceName (2), nullptr);
  EXPECT_EQ (ParseDimmIdentifierPreference (u"handle"), 0);
  EXPECT_EQ (ParseDimmIdentifierPreference (u"Uid"), 1);
  // "0" is refused although it is a valid code: names are parsed, not numbers.
  for (const CHAR16 *pName : { u"UIDS", u"0", u"", static_cast<const CHAR16 *>(nullptr) }) {
    EXPECT_EQ (ParseDimmIdentifierPreference (pName), DIMM_IDENTIFIER_PREFERENCE_UNKNOWN);
  }
}

// Bit 31 of a word marks it as recommended, the ways bitmap starts at bit 16, and the low half
// holds the iMC size code in its high byte and the channel size code in its low byte. For
// 0x00224001 the ways field 0x0022 has bits 1 and 5 set, giving x2 and x8, while 0x40 is 4KB and
// 0x01 is 64B. One way prints as "x1 (ByOne)" without sizes, so its size codes do not matter.
TEST (PrintAppDirectSettingsTest, FormatWords)
{
  const struct {
    std::vector<UINT32>  Words;
    BOOLEAN              RecommendedOnly;
    // Styles 1 and 2 give the same form of text in these rows. With 0 or 3 no setting is written,
    // so two ways leave one separator and a single way leaves no text at all.
    UINT8                Style;
    std::string          Expected;
  } Cases[] = {
    // Recommended, one way, size codes 0x10 (which have no name).
    { { 0x80011010 }, TRUE, 1, "x1 (ByOne)" },
    { { 0x80011010 }, FALSE, 2, "x1 (ByOne)" },
    { { 0x00011010 }, TRUE, 1, "(null)" },
    // x2 and x8 with iMC 4KB and channel 64B.
    { { 0x00224001 }, FALSE, 1,
      "x2 - 4KB iMC x 64B Channel (4KB_64B), x8 - 4KB iMC x 64B Channel (4KB_64B)" },
    { { 0x80010101, 0x00104040 }, FALSE, 1, "x1 (ByOne), x6 - 4KB iMC x 4KB Channel (4KB_4KB)" },
    { { 0x80010101, 0x00104040 }, TRUE, 1, "x1 (ByOne)" },
    { { 0x00018002, 0x00400204, 0x00808080 }, FALSE, 2,
      "x1 (ByOne), x12 - 128B iMC x 256B Channel (128B_256B), x16 - 1GB iMC x 1GB Channel (1GB_1GB)" },
    // x24 with codes that name no size; bits above the ways field are ignored.
    { { 0x7F000303 }, FALSE, 1, "x24 - Unknown iMC x Unknown Channel (Unknown_Unknown)" },
    { { 0x00000000 }, FALSE, 1, "(null)" },
    // Another style gives the separators alone.
    { { 0x00030000 }, FALSE, 0, ", " },
    { { 0x00010000 }, FALSE, 3, "(null)" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (testing::Message () << std::hex << C.Words[0] << " recommended only " << (int)C.RecommendedOnly);
    EXPECT_EQ (TakeText (PrintAppDirectSettings (C.Words.data (), (UINT16)C.Words.size (), nullptr,
                                                 C.RecommendedOnly, C.Style)),
               C.Expected);
  }

  const UINT32  Word = 0x80011010;
  // A count of zero gives null even though the word itself is valid.
  EXPECT_EQ (PrintAppDirectSettings (&Word, 0, nullptr, FALSE, 1), nullptr);
  EXPECT_EQ (PrintAppDirectSettings (nullptr, 1, nullptr, FALSE, 1), nullptr);
}

// With a capability word the sizes come from that word, and the number of bits set in the low half
// of each entry is the number of ways. Bit 16 is now the recommended mark: 0x1003F has six low
// bits set and the mark, so it reads as a recommended x6.
TEST (PrintAppDirectSettingsTest, WaysBitmapsWithOneCapabilityWord)
{
  // iMC size 4KB (high byte), channel size 256B (low byte).
  const UINT16  Capability = 0x4004;
  // 1 way, 2 ways, 2 ways again, none, 6 ways (recommended), 5 ways (no such setting).
  const UINT32  Words[] = { 0x0001, 0x0003, 0x000C, 0x0000, 0x1003F, 0x001F };

  // 0x000C has two bits set like 0x0003 before it and is dropped as a repeat. The zero word and
  // the five bits of 0x001F add neither text nor a separator.
  EXPECT_EQ (TakeText (PrintAppDirectSettings (Words, ARRAY_SIZE (Words), &Capability, FALSE, 1)),
             "x1 (ByOne), x2 - 4KB iMC x 256B Channel (4KB_256B), x6 - 4KB iMC x 256B Channel (4KB_256B)");
  EXPECT_EQ (TakeText (PrintAppDirectSettings (Words, ARRAY_SIZE (Words), &Capability, TRUE, 1)),
             "x6 - 4KB iMC x 256B Channel (4KB_256B)");
  // The same number of ways twice in a row is one setting even when the marks differ.
  const UINT32  Twice[] = { 0x0003, 0x1000C };
  // 0x0003 has no mark and is filtered out, yet it still counts as the previous setting. 0x1000C
  // then repeats its two ways and is skipped despite its mark, so nothing is left.
  EXPECT_EQ (TakeText (PrintAppDirectSettings (Twice, ARRAY_SIZE (Twice), &Capability, TRUE, 1)), "(null)");
}

// Bits above the lowest two are ignored: 0xFC gives no text and 0xFF the same text as 0x3.
TEST (AppDirectModesStringTest, TheTwoModeBits)
{
  const struct {
    UINT8        Mask;
    std::string  Expected;
  } Cases[] = {
    { 0x0, "(null)" },
    { 0x1, "AppDirect" },
    { 0x2, "AppDirectNotInterleaved" },
    { 0x3, "AppDirect, AppDirectNotInterleaved" },
    { 0xFC, "(null)" },
    { 0xFF, "AppDirect, AppDirectNotInterleaved" },
  };

  for (const auto &C : Cases) {
    // The cast makes a failure show the mask as a number; a UINT8 would be streamed as a
    // character.
    EXPECT_EQ (TakeText (AppDirectModesString (C.Mask)), C.Expected) << (int)C.Mask;
  }
}

// The progress printer remembers between calls which module it printed last, and that memory is
// not part of mStatus. It is therefore reset before and after each test, or a module left over
// from one test could put a line break into the first output of the next.
class OperationProgressTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ResetOperationProgress ();
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
  }

  void TearDown () override
  {
    FreeCommandStatus (&mStatus);
    ResetOperationProgress ();
  }

  // Each call has a capture of its own, so the result is the output of exactly one progress step,
  // including its leading control characters.
  std::string Tick ()
  {
    OutputCapture  Capture;

    PrintOperationProgress (nullptr, mStatus);
    return Capture.Text ();
  }

  COMMAND_STATUS  *mStatus = nullptr;
};

// The carriage return moves back to the start of the line, so a new percentage overwrites the old
// one. A line feed comes first only when the module differs from the one printed last.
TEST_F (OperationProgressTest, TheFirstModuleInProgressRewritesItsLine)
{
  EXPECT_EQ (Tick (), "");

  // A module that is done is passed over.
  SetObjStatus (mStatus, 0x0001, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_DIMM);
  EXPECT_EQ (Tick (), "");

  SetObjProgress (mStatus, 0x0011, 40);
  EXPECT_EQ (Tick (), "\rOperation on PMem module 0x0011 Progress: 40%");
  // Reaching 100 does not end the operation: the module is still reported until
  // NVM_OPERATION_IN_PROGRESS is cleared.
  SetObjProgress (mStatus, 0x0011, 100);
  EXPECT_EQ (Tick (), "\rOperation on PMem module 0x0011 Progress: 100%");

  // The next module starts a line of its own.
  ClearNvmStatus (GetObjectStatus (mStatus, 0x0011), NVM_OPERATION_IN_PROGRESS);
  SetObjProgress (mStatus, 0x1021, 5);
  EXPECT_EQ (Tick (), "\n\rOperation on PMem module 0x1021 Progress: 5%");
  // The same module again, even with an unchanged percentage, is printed once more but without the
  // line feed.
  EXPECT_EQ (Tick (), "\rOperation on PMem module 0x1021 Progress: 5%");

  // After a reset the first line is the operation's first.
  ResetOperationProgress ();
  // The first module in progress is the one shown, so 0x1021 is taken out before 0x0011 is set
  // going again. Without the reset, this change from 0x1021 to 0x0011 would start with a line
  // feed.
  ClearNvmStatus (GetObjectStatus (mStatus, 0x1021), NVM_OPERATION_IN_PROGRESS);
  SetObjProgress (mStatus, 0x0011, 7);
  EXPECT_EQ (Tick (), "\rOperation on PMem module 0x0011 Progress: 7%");

  OutputCapture  Capture;
  // A null status is accepted and prints nothing.
  PrintOperationProgress (nullptr, nullptr);
  EXPECT_EQ (Capture.Text (), "");
}

} // namespace
