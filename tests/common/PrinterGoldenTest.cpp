// One small result tree in every view and output form, compared with the
// exact text each form must give; the XML forms also go through xmllint.

#include <common/Printer.h>

#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using printertest::Context;
using printertest::FinalPass;
using printertest::IsWellFormedXml;

namespace {

const PRINTER_LIST_ATTRIB  kDimmListView = {
  {
    { u"Dimm", u"---DimmID=$(DimmID)---", u"   %ls=%ls", u"DimmID" },
  }
};

const PRINTER_TABLE_ATTRIB  kDimmTableView = {
  {
    { u"DimmID", 22, u"/DimmList/Dimm.DimmID" },
    { u"Capacity", 25, u"/DimmList/Dimm.Capacity" },
    { u"HealthState", 19, u"/DimmList/Dimm.Health State" },
  }
};

const PRINTER_VIEW_ATTRIBS  kDimmViews = { &kDimmListView, &kDimmTableView };

// Two modules, as show -dimm fills them.
void
FillDimmList (Context &Ctx)
{
  DATA_SET  *pDimm;

  pDimm = Ctx.Node (u"/DimmList/Dimm[0]");
  SetKeyValueWideStr (pDimm, u"DimmID", u"0x0001");
  SetKeyValueWideStr (pDimm, u"Capacity", u"126.4 GiB");
  SetKeyValueWideStr (pDimm, u"Health State", u"Healthy");
  pDimm = Ctx.Node (u"/DimmList/Dimm[1]");
  SetKeyValueWideStr (pDimm, u"DimmID", u"0x0101");
  SetKeyValueWideStr (pDimm, u"Capacity", u"252.4 GiB");
  SetKeyValueWideStr (pDimm, u"Health State", u"Noncritical failure");
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/DimmList", &kDimmViews), EFI_SUCCESS);
}

struct GoldenCase {
  const char   *Name;
  UINT32       FormatType;
  UINT64       Flags;
  const char   *Expected;
};

void PrintTo (const GoldenCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

class PrinterGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (PrinterGolden, OneTreeInEachViewAndForm)
{
  const GoldenCase  &Case = GetParam ();
  Context           Ctx (Case.FormatType, Case.Flags);
  std::string       Output;

  FillDimmList (Ctx);
  Output = FinalPass (Ctx.get ());
  EXPECT_EQ (Output, Case.Expected);
  if (Case.FormatType == PRINTER_OUTPUT_XML) {
    EXPECT_TRUE (IsWellFormedXml (Output));
  }
}

INSTANTIATE_TEST_SUITE_P (
  Forms,
  PrinterGolden,
  ::testing::Values (
    GoldenCase{
      "TextList", PRINTER_OUTPUT_TEXT, PRINTER_VIEW_LIST,
      "---DimmID=0x0001---\n"
      "   Capacity=126.4 GiB\n"
      "   Health State=Healthy\n"
      "---DimmID=0x0101---\n"
      "   Capacity=252.4 GiB\n"
      "   Health State=Noncritical failure\n"
    },
    GoldenCase{
      "TextTable", PRINTER_OUTPUT_TEXT, PRINTER_VIEW_TABLE,
      " DimmID | Capacity  | HealthState        \n"
      "=========================================\n"
      " 0x0001 | 126.4 GiB | Healthy\n"
      " 0x0101 | 252.4 GiB | Noncritical failure\n"
    },
    GoldenCase{
      "NvmXml", PRINTER_OUTPUT_XML, PRINTER_VIEW_TABLE,
      "<?xml version=\"1.0\"?>\n"
      " <DimmList>\n"
      "  <Dimm>\n"
      "   <DimmID>0x0001</DimmID>\n"
      "   <Capacity>126.4 GiB</Capacity>\n"
      "   <HealthState>Healthy</HealthState>\n"
      "  </Dimm>\n"
      "  <Dimm>\n"
      "   <DimmID>0x0101</DimmID>\n"
      "   <Capacity>252.4 GiB</Capacity>\n"
      "   <HealthState>Noncritical failure</HealthState>\n"
      "  </Dimm>\n"
      " </DimmList>\n"
    },
    GoldenCase{
      "Esx", PRINTER_OUTPUT_XML, PRINTER_XML_ESX,
      "<?xml version=\"1.0\"?>\n"
      "<output xmlns=\"urn:dimcfg:esx:output\"><list type = \"structure\">\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>DimmID</string></field><field name=\"Value\"><string>0x0001</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>Capacity</string></field><field name=\"Value\"><string>126.4 GiB</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>HealthState</string></field><field name=\"Value\"><string>Healthy</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>DimmID</string></field><field name=\"Value\"><string>0x0101</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>Capacity</string></field><field name=\"Value\"><string>252.4 GiB</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"KeyValue\">\n"
      "  <field name=\"Attribute Name\"><string>HealthState</string></field><field name=\"Value\"><string>Noncritical failure</string></field>\n"
      "</structure>\n"
      "</list>\n"
      "</output>\n"
    },
    GoldenCase{
      "EsxTable", PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE,
      "<?xml version=\"1.0\"?>\n"
      "<output xmlns=\"urn:dimcfg:esx:output\"><list type = \"structure\">\n"
      "<structure typeName=\"Dimm\">\n"
      "  <field name=\"DimmID\"><string>0x0001</string></field>\n"
      "  <field name=\"Capacity\"><string>126.4 GiB</string></field>\n"
      "  <field name=\"HealthState\"><string>Healthy</string></field>\n"
      "</structure>\n"
      "<structure typeName=\"Dimm\">\n"
      "  <field name=\"DimmID\"><string>0x0101</string></field>\n"
      "  <field name=\"Capacity\"><string>252.4 GiB</string></field>\n"
      "  <field name=\"HealthState\"><string>Noncritical failure</string></field>\n"
      "</structure>\n"
      "</list>\n"
      "</output>\n"
    }
    )
  );

const char  kTableText[] =
  " DimmID | Capacity  | HealthState        \n"
  "=========================================\n"
  " 0x0001 | 126.4 GiB | Healthy\n"
  " 0x0101 | 252.4 GiB | Noncritical failure\n";

// A table with no cells: every column as wide as its header + 1.
const char  kEmptyTableText[] =
  " DimmID | Capacity | HealthState \n"
  "=================================\n";

// The framing of each situation of the final pass: what is queued (and in
// which order), the form, and the whole output.
struct FramingCase {
  const char                            *Name;
  UINT32                                FormatType;
  UINT64                                Flags;
  std::function<void (Context &)>       Queue;
  std::string                           Expected;
  bool                                  IsXml;
};

void PrintTo (const FramingCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

class PrinterFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P (PrinterFraming, WritesTheDocumentOfTheSituation)
{
  const FramingCase  &Case = GetParam ();
  Context            Ctx (Case.FormatType, Case.Flags | PRINTER_BUFFERED);
  std::string        Output;

  Case.Queue (Ctx);
  Output = FinalPass (Ctx.get ());
  EXPECT_EQ (Output, Case.Expected);
  if (Case.IsXml) {
    EXPECT_TRUE (IsWellFormedXml (Output));
  }
}

void
TreeThenMessage (Context &Ctx, EFI_STATUS Status)
{
  FillDimmList (Ctx);
  PrinterSetMsg (Ctx.get (), Status, u"Show DIMM %ls.", u"done");
}

void
TwoTrees (Context &Ctx)
{
  FillDimmList (Ctx);
  // Bound to the same views, whose cells lie under /DimmList: header and rule only.
  SetKeyValueWideStr (Ctx.Node (u"/DimmList2/Dimm"), u"DimmID", u"0x0201");
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/DimmList2", &kDimmViews), EFI_SUCCESS);
  PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"Listed.");
}

INSTANTIATE_TEST_SUITE_P (
  Situations,
  PrinterFraming,
  ::testing::Values (
    FramingCase{ "NvmXmlOneTreeDropsMessages", PRINTER_OUTPUT_XML, PRINTER_VIEW_TABLE,
                 [] (Context &Ctx) { TreeThenMessage (Ctx, EFI_SUCCESS); },
                 std::string ("<?xml version=\"1.0\"?>\n <DimmList>\n  <Dimm>\n   <DimmID>0x0001</DimmID>\n"
                              "   <Capacity>126.4 GiB</Capacity>\n   <HealthState>Healthy</HealthState>\n  </Dimm>\n"
                              "  <Dimm>\n   <DimmID>0x0101</DimmID>\n   <Capacity>252.4 GiB</Capacity>\n"
                              "   <HealthState>Noncritical failure</HealthState>\n  </Dimm>\n </DimmList>\n"),
                 true },
    FramingCase{ "NvmXmlTwoTreesAsTextInResults", PRINTER_OUTPUT_XML, PRINTER_VIEW_TABLE, TwoTrees,
                 std::string ("<?xml version=\"1.0\"?>\n<Results>\n<Result>\n") + kTableText + kEmptyTableText +
                 "Listed.\n</Result>\n</Results>\n",
                 true },
    FramingCase{ "NvmXmlMessagesOnly", PRINTER_OUTPUT_XML, 0,
                 [] (Context &Ctx) { PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"No modules."); },
                 "<?xml version=\"1.0\"?>\n<Results>\n<Result>\nNo modules.\n</Result>\n</Results>\n", true },
    FramingCase{ "NvmXmlErrorWithoutTree", PRINTER_OUTPUT_XML, 0,
                 [] (Context &Ctx) { PrinterSetMsg (Ctx.get (), EFI_INVALID_PARAMETER, u"Syntax Error: %ls", u"-x"); },
                 "<?xml version=\"1.0\"?>\n<Error Type = \"201\">\nSyntax Error: -x\n</Error>\n", true },
    FramingCase{ "NvmXmlErrorWithTree", PRINTER_OUTPUT_XML, PRINTER_VIEW_TABLE,
                 [] (Context &Ctx) { TreeThenMessage (Ctx, EFI_NOT_FOUND); },
                 std::string ("<?xml version=\"1.0\"?>\n<Error Type = \"1\">\n") + kTableText +
                 "Show DIMM done.\n</Error>\n",
                 true },
    FramingCase{ "EsxOneTreeDropsMessages", PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE,
                 [] (Context &Ctx) {
                   SetKeyValueWideStr (Ctx.Node (u"/SoftwareList/Software"), u"Version", u"03.00");
                   PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"Dropped.");
                 },
                 "<?xml version=\"1.0\"?>\n<output xmlns=\"urn:dimcfg:esx:output\"><list type = \"structure\">\n"
                 "<structure typeName=\"Software\">\n  <field name=\"Version\"><string>03.00</string></field>\n"
                 "</structure>\n</list>\n</output>\n",
                 true },
    FramingCase{ "EsxTwoTreesAsTextInCdata", PRINTER_OUTPUT_XML, PRINTER_XML_ESX | PRINTER_VIEW_TABLE, TwoTrees,
                 std::string ("<?xml version=\"1.0\"?>\n<output xmlns=\"urn:dimcfg:esx:output\"><string><![CDATA[") +
                 kTableText + kEmptyTableText + "Listed.\n]]></string></output>\n",
                 true },
    FramingCase{ "EsxErrorWithoutTreeIsErrorLines", PRINTER_OUTPUT_XML, PRINTER_XML_ESX,
                 [] (Context &Ctx) {
                   PrinterSetMsg (Ctx.get (), EFI_INVALID_PARAMETER, u"First line\n\nThird line");
                   PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"Last\n");
                 },
                 "ERROR: First line\nERROR: \nERROR: Third line\nERROR: Last\n", false },
    FramingCase{ "EsxErrorWithTreeIsPrologAndText", PRINTER_OUTPUT_XML, PRINTER_XML_ESX_TABLE | PRINTER_VIEW_TABLE,
                 [] (Context &Ctx) {
                   PrinterSetMsg (Ctx.get (), EFI_NOT_FOUND, u"Before.");
                   FillDimmList (Ctx);
                   PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"After.");
                 },
                 // Messages behind the last tree are the error lines of the esx form.
                 std::string ("<?xml version=\"1.0\"?>\nBefore.\n") + kTableText + "ERROR: After.\n", false },
    FramingCase{ "TextMessagesAndTreeInQueueOrder", PRINTER_OUTPUT_TEXT, PRINTER_VIEW_TABLE,
                 [] (Context &Ctx) {
                   PrinterSetMsg (Ctx.get (), EFI_SUCCESS, u"Before.");
                   TreeThenMessage (Ctx, EFI_NOT_FOUND);
                 },
                 std::string ("Before.\n") + kTableText + "Show DIMM done.\n", false }
    )
  );

} // namespace
