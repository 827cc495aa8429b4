// The printer context: messages, command statuses, data-set lookup, view
// binding and the rules of the final pass.

#include <common/Printer.h>

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>

#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using printertest::Context;
using printertest::FinalPass;
using printertest::IsWellFormedXml;
using printertest::Narrow;

namespace {

// The tests drive the printer through its public calls and compare the exact text it writes. A
// test puts messages, command statuses and data-set nodes into a context; in a buffered context
// they wait in a queue, which the final pass works through and empties. A node lookup turns
// buffering on by itself, and a view can be bound only after a lookup has created its root, so the
// order of the setup calls matters. The nested tests keep two contexts alive at once to show which
// of them writes the output.
const PRINTER_TABLE_ATTRIB  kTable = {
  {
    { u"DimmID", 10, u"/DimmList/Dimm.DimmID" },
  }
};

// Binding stores only the address of this object, so it has to outlive each final pass that uses
// it.
const PRINTER_VIEW_ATTRIBS  kViews = { nullptr, &kTable };

TEST (PrinterContext, CreateAndDestroy)
{
  PRINTER_CONTEXT  *pCtx = nullptr;

  EXPECT_EQ (PrinterCreateCtx (nullptr), EFI_INVALID_PARAMETER);
  ASSERT_EQ (PrinterCreateCtx (&pCtx), EFI_SUCCESS);
  EXPECT_EQ (pCtx->FormatType, static_cast<UINT32>(PRINTER_OUTPUT_TEXT));
  EXPECT_EQ (pCtx->FormatTypeFlags, 0u);
  EXPECT_TRUE (IsListEmpty (&pCtx->Queue));
  EXPECT_FALSE (pCtx->SkipSuccessLine);

  // Queued items, cache and trees all go with the context.
  pCtx->FormatTypeFlags = PRINTER_BUFFERED;
  // No final pass runs in this test, so the destroy call meets a queued message, a cached path and
  // a tree that holds a key.
  PrinterSetMsg (pCtx, EFI_SUCCESS, u"queued");
  DATA_SET  *pDataSet = nullptr;
  ASSERT_EQ (LookupDataSet (pCtx, u"/DimmList/Dimm[1]", &pDataSet), EFI_SUCCESS);
  SetKeyValueWideStr (pDataSet, u"DimmID", u"1");
  EXPECT_EQ (PrinterDestroyCtx (pCtx), EFI_SUCCESS);
  EXPECT_EQ (PrinterDestroyCtx (nullptr), EFI_INVALID_PARAMETER);
}

TEST (PrinterSetMsg, PrintsAtOnceUntilATreeIsQueued)
{
  Context        Ctx;
  OutputCapture  Capture;

  // The context is neither buffered nor XML, so the text goes out during the call, with the line
  // end added.
  ASSERT_EQ (PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"first %d", 1), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "first 1\n");

  // The first lookup makes the context buffered: the next message waits.
  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm[0]"), u"DimmID", u"0x0001");
  // Binding needs an existing root: the lookup one line earlier created /DimmList together with
  // its Dimm node.
  PrinterSetViewAttribs (Ctx.get (), u"/DimmList", &kViews);
  // The flag is added with an OR because the lookup has just set PRINTER_BUFFERED; a plain
  // assignment would clear it and "second" would print at once.
  Ctx->FormatTypeFlags |= PRINTER_VIEW_TABLE;
  ASSERT_EQ (PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"second"), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "first 1\n");
  // Only the waiting message counts; "first 1" was printed without being queued.
  EXPECT_EQ (Ctx->MessageCount, 1u);
  EXPECT_EQ (Ctx->DataSetCount, 1u);

  ASSERT_EQ (PrinterProcessSetBuffer (Ctx.get ()), EFI_SUCCESS);
  // The capture still holds the first line, as it was not cleared. The tree was queued before
  // "second", so the table comes first. The column is 6 characters plus 1, below its maximum of
  // 10, and a leading blank makes the rule 8 long.
  EXPECT_EQ (Capture.Text (), "first 1\n DimmID \n========\n 0x0001\nsecond\n");
  EXPECT_EQ (Ctx->MessageCount, 0u);
  EXPECT_EQ (Ctx->DataSetCount, 0u);
}

TEST (PrinterSetMsg, LineEndsAndWhereTextGoes)
{
  // A line end is added only to text that is not empty and does not already end in one: "no end"
  // gains one, while "two\n\n" keeps exactly its two.
  struct {
    const CHAR16  *Text;
    const char    *Printed;
  } const  Cases[] = {
    { u"no end", "no end\n" }, { u"end\n", "end\n" }, { u"", "" }, { u"two\n\n", "two\n\n" }, { u"\n", "\n" },
  };

  for (const auto &Case : Cases) {
    OutputCapture  Capture;

    PrintMsgLine (Case.Text);
    EXPECT_EQ (Capture.Text (), Case.Printed) << Narrow (Case.Text);
    Capture.Clear ();
    // A null context is allowed here and prints at once, so both calls must give the same text.
    // The case goes in as an argument, which also covers a format that expands to nothing.
    EXPECT_EQ (PrinterSetMsg (nullptr, EFI_SUCCESS, u"%ls", Case.Text), EFI_SUCCESS);
    EXPECT_EQ (Capture.Text (), Case.Printed) << Narrow (Case.Text);
  }

  OutputCapture  Capture;
  Context        Xml (PRINTER_OUTPUT_XML);

  // Null text is accepted and prints nothing, which the empty capture below confirms.
  PrintMsgLine (nullptr);
  // An XML context that is not buffered drops its messages.
  EXPECT_EQ (PrinterSetMsg (Xml.get (), EFI_INVALID_PARAMETER, u"dropped"), EFI_SUCCESS);
  // The dropped message leaves no trace in the context either, although its status is an error.
  EXPECT_EQ (Xml->LastError, EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "");
  // A missing format is refused even though this context would have dropped the text.
  EXPECT_EQ (PrinterSetMsg (Xml.get (), EFI_SUCCESS, nullptr), EFI_INVALID_PARAMETER);
}

TEST (PrinterSetMsg, OnlyErrorsBecomeTheLastError)
{
  // Success and warning codes leave the stored error alone, and a later error replaces an earlier
  // one: after a, b and c it is still EFI_NOT_FOUND, and d turns it into EFI_ABORTED.
  Context  Ctx (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);

  PrinterSetMsg (Ctx.get (), EFI_NOT_FOUND, u"a");
  PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"b");
  PrinterSetMsg (Ctx.get (), EFI_WARN_STALE_DATA, u"c");
  EXPECT_EQ (Ctx->LastError, EFI_NOT_FOUND);
  PrinterSetMsg (Ctx.get (), EFI_ABORTED, u"d");
  EXPECT_EQ (Ctx->LastError, EFI_ABORTED);
  EXPECT_EQ (Ctx->MessageCount, 4u);
  EXPECT_EQ (FinalPass (Ctx.get ()), "a\nb\nc\nd\n");
  // The pass resets the error along with the queue, so a reused context does not report it twice.
  EXPECT_EQ (Ctx->LastError, EFI_SUCCESS);
}

TEST (PrinterProcessSetBuffer, ASecondPassPrintsOnlyWhatCameSince)
{
  Context  Ctx (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);

  PrinterSetMsg (Ctx.get (), EFI_INVALID_PARAMETER, u"bad");
  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"DimmID", u"1");
  // The stored error selects the Error element as the wrapper. The queued Dimm tree does not show
  // up in this output, only the message does.
  EXPECT_EQ (FinalPass (Ctx.get ()), "<?xml version=\"1.0\"?>\n<Error Type = \"201\">\nbad\n</Error>\n");

  // The error, the cache and the tree are gone: a new lookup starts a new tree.
  PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"fine");
  // Results in place of Error proves that the first pass cleared the stored error.
  EXPECT_EQ (FinalPass (Ctx.get ()), "<?xml version=\"1.0\"?>\n<Results>\n<Result>\nfine\n</Result>\n</Results>\n");
  DATA_SET  *pDataSet = Ctx.Node (u"/DimmList/Dimm");
  ASSERT_NE (pDataSet, nullptr);
  // The path is the same as before the first pass, so a stale cache entry would give back the node
  // that had DimmID. No keys means that the node is new.
  EXPECT_EQ (GetKeyCount (pDataSet), 0u);

  EXPECT_EQ (PrinterProcessSetBuffer (nullptr), EFI_INVALID_PARAMETER);
}

TEST (PrinterProcessSetBuffer, ErrorTypeIsTheExitCodeOfTheLastError)
{
  // The type is a mapped exit code and not the number inside the status: UEFI numbers these errors
  // 2, 20 and 14, and the document shows 201, 20 and 1.
  struct {
    EFI_STATUS  Status;
    const char  *Opening;
  } const  Cases[] = {
    { EFI_INVALID_PARAMETER, "<Error Type = \"201\">\n" },
    { EFI_ALREADY_STARTED, "<Error Type = \"20\">\n" },
    { EFI_NOT_FOUND, "<Error Type = \"1\">\n" },
  };

  for (const auto &Case : Cases) {
    Context      Ctx (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);
    std::string  Output;

    PrinterSetMsg (Ctx.get (), Case.Status, u"failed");
    Output = FinalPass (Ctx.get ());
    EXPECT_EQ (Output, std::string ("<?xml version=\"1.0\"?>\n") + Case.Opening + "failed\n</Error>\n");
    EXPECT_TRUE (IsWellFormedXml (Output));
  }
}

TEST (LookupDataSet, CachesFoundNodesAndNeverAFailure)
{
  Context   Ctx;
  DATA_SET  *pFirst  = nullptr;
  DATA_SET  *pSecond = nullptr;
  // Starts as a non-null marker, so that the check for nullptr can tell an output cleared by the
  // failing call from one that was never written.
  DATA_SET  *pBad    = reinterpret_cast<DATA_SET *>(1);

  ASSERT_EQ (LookupDataSet (Ctx.get (), u"/DimmList/Dimm[2]", &pFirst), EFI_SUCCESS);
  // The context was created with no flags, so the lookup itself must have set this one.
  EXPECT_NE (Ctx->FormatTypeFlags & PRINTER_BUFFERED, 0u);
  ASSERT_EQ (LookupDataSet (Ctx.get (), u"/DimmList/Dimm[2]", &pSecond), EFI_SUCCESS);
  EXPECT_EQ (pFirst, pSecond);
  // The repeated lookup is served with the same node and queues no second tree.
  EXPECT_EQ (Ctx->DataSetCount, 1u);
  EXPECT_EQ (Narrow (pFirst->Parent->Name), "DimmList");

  // A path that cannot be resolved fails every time, with no node.
  for (int Attempt = 0; Attempt < 2; Attempt++) {
    EXPECT_EQ (LookupDataSet (Ctx.get (), u"/DimmList/Dimm[x]", &pBad), EFI_INVALID_PARAMETER);
    EXPECT_EQ (pBad, nullptr);
    // Puts the marker back, so the second attempt has to clear the output by itself as well.
    pBad = reinterpret_cast<DATA_SET *>(1);
  }

  // These four paths name no root: the leading slash is missing or no name follows it. They give
  // EFI_NOT_FOUND, whereas the bad index above, under a proper root, gives EFI_INVALID_PARAMETER.
  EXPECT_EQ (LookupDataSet (Ctx.get (), u"DimmList", &pBad), EFI_NOT_FOUND);
  EXPECT_EQ (LookupDataSet (Ctx.get (), u"/", &pBad), EFI_NOT_FOUND);
  EXPECT_EQ (LookupDataSet (Ctx.get (), u"", &pBad), EFI_NOT_FOUND);
  EXPECT_EQ (LookupDataSet (Ctx.get (), u"//Dimm", &pBad), EFI_NOT_FOUND);
  EXPECT_EQ (LookupDataSet (nullptr, u"/DimmList", &pBad), EFI_INVALID_PARAMETER);
  EXPECT_EQ (LookupDataSet (Ctx.get (), nullptr, &pBad), EFI_INVALID_PARAMETER);
  EXPECT_EQ (LookupDataSet (Ctx.get (), u"/DimmList", nullptr), EFI_INVALID_PARAMETER);
}

TEST (LookupDataSet, ABuiltPathIsNotFormattedAgain)
{
  Context   Ctx;
  CHAR16    *pPath;
  DATA_SET  *pDataSet = nullptr;

  // A name with a conversion, as it could come from a device text.
  pPath = CatSPrintNew (u"/List/%ls[%d]", u"Rate%ls", 0);
  ASSERT_NE (pPath, nullptr);
  EXPECT_EQ (Narrow (pPath), "/List/Rate%ls[0]");
  ASSERT_EQ (LookupDataSet (Ctx.get (), pPath, &pDataSet), EFI_SUCCESS);
  // The caller owns the built path. It is released before the node name is read, so the node must
  // not depend on the path's memory.
  ReleasePool (pPath);
  EXPECT_EQ (Narrow (pDataSet->Name), "Rate%ls");
  EXPECT_EQ (CatSPrintNew (nullptr), nullptr);
}

TEST (PrinterSetViewAttribs, BindsToAnExistingRoot)
{
  Context   Ctx;
  DATA_SET  *pDataSet = Ctx.Node (u"/DimmList/Dimm");

  ASSERT_NE (pDataSet, nullptr);
  // A path below the root binds to the root: the next check finds the views on the parent of the
  // Dimm node, which is DimmList.
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/DimmList/Dimm", &kViews), EFI_SUCCESS);
  EXPECT_EQ (GetDataSetUserData (pDataSet->Parent), &kViews);
  // Rebinding only replaces the pointer: the static table is not released.
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/DimmList", &kViews), EFI_SUCCESS);
  // Binding does not create a root the way a lookup does, so an unknown name fails, and so does a
  // path without its leading slash.
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/Other", &kViews), EFI_NOT_FOUND);
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"DimmList", &kViews), EFI_NOT_FOUND);
  EXPECT_EQ (PrinterSetViewAttribs (nullptr, u"/DimmList", &kViews), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), nullptr, &kViews), EFI_INVALID_PARAMETER);
}

// Owns one command status for the length of a test. Copying is disabled because two owners would
// free the same status twice.
class CommandStatusPtr {
public:
  // Uses EXPECT because the ASSERT macros return from the function they stand in, which a
  // constructor does not allow.
  CommandStatusPtr () { EXPECT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS); }
  ~CommandStatusPtr () { FreeCommandStatus (&mStatus); }
  CommandStatusPtr (const CommandStatusPtr &) = delete;
  CommandStatusPtr &operator= (const CommandStatusPtr &) = delete;
  COMMAND_STATUS *get () const { return mStatus; }

private:
  COMMAND_STATUS  *mStatus = nullptr;
};

TEST (PrinterSetCommandStatus, QueuesTheComposedTextAsItStands)
{
  Context           Ctx (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);
  // Stays as initialized; a status that no command has filled in is what produces the "Command not
  // run" line.
  CommandStatusPtr  NotRun;
  CommandStatusPtr  Objects;
  CommandStatusPtr  Success;

  ASSERT_EQ (PrinterSetCommandStatus (Ctx.get (), EFI_ABORTED, u"Load FW", u" on", NotRun.get ()), EFI_SUCCESS);
  // The status passed beside the command status reaches LastError, just as it does with a plain
  // message.
  EXPECT_EQ (Ctx->LastError, EFI_ABORTED);

  // The goal warning is recorded unformatted: its "%ls" must not read an
  // argument. The selection message's "%%" prints as one "%".
  SetObjStatus (Objects.get (), 0x1001, nullptr, 0, NVM_WARN_NM_FM_RATIO_LOW, OBJECT_TYPE_DIMM);
  SetObjStatus (Objects.get (), 0x1001, nullptr, 0, NVM_ERR_INVALID_DIMM_SELECTION, OBJECT_TYPE_DIMM);
  ASSERT_EQ (PrinterSetCommandStatus (Ctx.get (), EFI_SUCCESS, u"Create goal", u" on", Objects.get ()), EFI_SUCCESS);

  // Text that is already final keeps every "%" it has.
  SetCmdStatus (Success.get (), NVM_SUCCESS);
  // The command text is itself a format and is expanded once: four percent signs become two. A
  // second expansion would leave one, so the check below for "100%%" catches it.
  ASSERT_EQ (PrinterSetCommandStatus (Ctx.get (), EFI_SUCCESS, u"Set 100%%%%", u"", Success.get ()), EFI_SUCCESS);

  const std::string  Output = FinalPass (Ctx.get ());

  // Cutting at "Create" isolates the first queued status, which is compared in full; the longer
  // texts after it are only searched for their telling parts.
  EXPECT_EQ (Output.substr (0, Output.find ("Create")), "Load FW failed: Error 2 - Command not run\n");
  EXPECT_NE (Output.find ("Create goal on PMem module 0x1001: Error 95 - WARNING! The requested memory mode size is "
                          "below the recommended NM:FM limit of 1:%ls\n"),
             std::string::npos)
    << Output;
  EXPECT_NE (Output.find ("- Target PMem modules for 100% MemoryMode with"), std::string::npos) << Output;
  EXPECT_NE (Output.find ("Set 100%% executed successfully\n"), std::string::npos) << Output;

  // The command status is required, unlike the context, which may be null.
  EXPECT_EQ (PrinterSetCommandStatus (Ctx.get (), EFI_SUCCESS, u"x", u"", nullptr), EFI_INVALID_PARAMETER);
}

TEST (PrinterSetCommandStatus, SuccessLineCanBeSkipped)
{
  Context           Ctx (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);
  CommandStatusPtr  Success;

  SetCmdStatus (Success.get (), NVM_SUCCESS);
  // Drops only the success sentence. The call normally writes "... executed successfully" and then
  // an empty line; the empty line remains, hence the single line end expected below.
  Ctx->SkipSuccessLine = TRUE;
  ASSERT_EQ (PrinterSetCommandStatus (Ctx.get (), EFI_SUCCESS, u"Show Platform Config Data", u" on", Success.get ()),
             EFI_SUCCESS);
  EXPECT_EQ (FinalPass (Ctx.get ()), "\n");

  // Without a context the text prints at once.
  OutputCapture  Capture;
  // With no context there is no SkipSuccessLine to consult, so the sentence and the empty line
  // both print.
  ASSERT_EQ (PrinterSetCommandStatus (nullptr, EFI_SUCCESS, u"Show", u"", Success.get ()), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "Show executed successfully\n\n");
}

// A command line whose command runs another: each has its own context.
TEST (NestedContexts, XmlOutputStaysOneDocument)
{
  Context      Outer (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);
  std::string  Output;

  PrinterSetMsg (Outer.get (), EFI_SUCCESS, u"Replaying.");
  {
    // Created without PRINTER_BUFFERED, but the lookup below sets it. Without that lookup the XML
    // context would drop its message instead of queuing it.
    Context  Inner (PRINTER_OUTPUT_XML, PRINTER_VIEW_TABLE);

    SetKeyValueWideStr (Inner.Node (u"/DimmList/Dimm"), u"DimmID", u"0x0001");
    PrinterSetViewAttribs (Inner.get (), u"/DimmList", &kViews);
    PrinterSetMsg (Inner.get (), EFI_NOT_FOUND, u"Inner <failed>");
    // The inner pass succeeds and writes nothing, because its items move to the outer queue. The
    // inner context is destroyed right after this, before they are printed.
    EXPECT_EQ (FinalPass (Inner.get ()), "");
  }

  // The outer context now holds the inner tree, but its own lookups start
  // their own trees.
  SetKeyValueWideStr (Outer.Node (u"/DimmList/Dimm"), u"DimmID", u"0x0002");
  Output = FinalPass (Outer.get ());
  // The moved tree prints as the table its own context asked for, and the inner error sets the
  // type of the whole document. The brackets are escaped once; a second escape would show
  // "&amp;lt;". The outer tree with 0x0002 does not appear.
  EXPECT_EQ (Output,
             "<?xml version=\"1.0\"?>\n<Error Type = \"1\">\nReplaying.\n"
             " DimmID \n========\n 0x0001\n"
             "Inner &lt;failed&gt;\n"
             "</Error>\n");
  EXPECT_TRUE (IsWellFormedXml (Output));
}

TEST (NestedContexts, TextInsideXmlPrintsOnItsOwn)
{
  Context  Outer (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);
  Context  Inner (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);

  PrinterSetMsg (Inner.get (), EFI_SUCCESS, u"text");
  EXPECT_EQ (FinalPass (Inner.get ()), "text\n");
  // An XML context with an empty queue still writes a complete document, so the output remains
  // valid XML.
  EXPECT_EQ (FinalPass (Outer.get ()), "<?xml version=\"1.0\"?>\n<Results>\n<Result>\n</Result>\n</Results>\n");
}

TEST (NestedContexts, OnlyAnOuterXmlContextTakesTheOutput)
{
  Context  Text (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);
  Context  Xml (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);

  PrinterSetMsg (Xml.get (), EFI_SUCCESS, u"xml");
  // With a text context outside, the inner XML context writes its own document and hands nothing
  // over.
  EXPECT_EQ (FinalPass (Xml.get ()), "<?xml version=\"1.0\"?>\n<Results>\n<Result>\nxml\n</Result>\n</Results>\n");
  EXPECT_EQ (FinalPass (Text.get ()), "");
}

TEST (XmlForms, TextAndValuesAreEscaped)
{
  // Element names have stricter rules than values. In the first form the key becomes 1st"Key&
  // without blanks, then each forbidden character turns into an underscore, and one more goes in
  // front because a name cannot start with a digit: _1st_Key_. The other forms keep the key as
  // data and escape it; a quote is escaped only inside an attribute.
  struct {
    const char  *Name;
    UINT64      Flags;
    const char  *Expected;
  } const  Cases[] = {
    { "NvmXml", 0,
      "<?xml version=\"1.0\"?>\n <Size_GiB_>\n  <Dimm_1_>\n   <_1st_Key_>&lt;a &amp; \"b\"&gt; ?</_1st_Key_>\n"
      "  </Dimm_1_>\n </Size_GiB_>\n" },
    { "Esx", PRINTER_XML_ESX,
      "<?xml version=\"1.0\"?>\n<output xmlns=\"urn:dimcfg:esx:output\"><list type = \"structure\">\n"
      "<structure typeName=\"KeyValue\">\n  <field name=\"Attribute Name\"><string>1st\"Key&amp;</string></field>"
      "<field name=\"Value\"><string>&lt;a &amp; \"b\"&gt; ?</string></field>\n</structure>\n</list>\n</output>\n" },
    { "EsxTable", PRINTER_XML_ESX_TABLE,
      "<?xml version=\"1.0\"?>\n<output xmlns=\"urn:dimcfg:esx:output\"><list type = \"structure\">\n"
      "<structure typeName=\"Dimm&lt;1&gt;\">\n  <field name=\"1st&quot;Key&amp;\"><string>&lt;a &amp; \"b\"&gt; ?</string></field>\n"
      "</structure>\n</list>\n</output>\n" },
  };

  for (const auto &Case : Cases) {
    // No view is bound in this test: these forms take their names and keys from the tree itself.
    Context      Ctx (PRINTER_OUTPUT_XML, Case.Flags);
    std::string  Output;

    // Blanks of a key are dropped, the value trimmed; a control character
    // cannot stand in XML at all.
    SetKeyValueWideStr (Ctx.Node (u"/Size(GiB)/Dimm<1>"), u" 1st \"Key&", u"  <a & \"b\"> \x01 \n");
    Output = FinalPass (Ctx.get ());
    EXPECT_EQ (Output, Case.Expected) << Case.Name;
    EXPECT_TRUE (IsWellFormedXml (Output)) << Case.Name;
  }
}

TEST (XmlForms, WrappedTextIsEscaped)
{
  {
    Context      Ctx (PRINTER_OUTPUT_XML, PRINTER_BUFFERED);
    std::string  Output;

    // The brackets come from the format and not from an argument, so escaping has to work on the
    // finished text.
    PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"Given media temperature is out of range <%d,%d> & more", 0, 85);
    Output = FinalPass (Ctx.get ());
    EXPECT_EQ (Output,
               "<?xml version=\"1.0\"?>\n<Results>\n<Result>\n"
               "Given media temperature is out of range &lt;0,85&gt; &amp; more\n</Result>\n</Results>\n");
    EXPECT_TRUE (IsWellFormedXml (Output));
  }

  {
    Context      Ctx (PRINTER_OUTPUT_XML, PRINTER_BUFFERED | PRINTER_XML_ESX);
    std::string  Output;

    // "]]>" would end the CDATA section, also across two messages.
    PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"a]]>b <c>");
    PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"d]]");
    PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u">e");
    Output = FinalPass (Ctx.get ());
    // The first message is split after "a]]": the section closes and a new one opens before ">",
    // so a parser reads "a]]>b" again. The other two messages need no split, since the line end
    // between them keeps "]]" and ">" apart. Inside CDATA the brackets of <c> stay as they are.
    EXPECT_EQ (Output,
               "<?xml version=\"1.0\"?>\n<output xmlns=\"urn:dimcfg:esx:output\"><string><![CDATA["
               "a]]]]><![CDATA[>b <c>\nd]]\n>e\n]]></string></output>\n");
    EXPECT_TRUE (IsWellFormedXml (Output));
  }
}

TEST (XmlForms, TheCheckRejectsABrokenDocument)
{
  // The inner Result element is never closed here, and the next document has two root elements
  // where XML allows one.
  EXPECT_FALSE (IsWellFormedXml ("<?xml version=\"1.0\"?>\n<Results>\n<Result>\n</Results>\n"));
  EXPECT_FALSE (IsWellFormedXml ("<?xml version=\"1.0\"?>\n<a/>\n<b/>\n"));
}

TEST (XmlForms, ATreeWithoutKeysIsAnEmptyRoot)
{
  Context      Ctx (PRINTER_OUTPUT_XML);
  std::string  Output;

  // The lookup creates the nodes but sets no key, so the Dimm element is left out and only the
  // root is written.
  ASSERT_NE (Ctx.Node (u"/DimmList/Dimm[0]"), nullptr);
  Output = FinalPass (Ctx.get ());
  EXPECT_EQ (Output, "<?xml version=\"1.0\"?>\n <DimmList>\n </DimmList>\n");
  EXPECT_TRUE (IsWellFormedXml (Output));
}

} // namespace
