// The text views: column widths, cut and whole cells, rows that carry their
// ancestors' cells, and the list view's openings, headers and ignore lists.

#include <common/Printer.h>

#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using printertest::Context;
using printertest::FinalPass;

namespace {

// The tests build a tree of nodes and keys, bind a table or list description to its root and
// compare the complete text of the final pass, blanks included. Two helpers do the last steps:
// they bind the view, add its flag to those the lookups have set and run the pass. The nodes must
// therefore exist before a helper is called, since binding to an unknown root fails. A table
// column finds its value through a path with a key, such as /L/N.V, while a list entry applies to
// nodes by their name.
std::string
TableOf (Context &Ctx, const PRINTER_VIEW_ATTRIBS *pViews, const CHAR16 *pRoot)
{
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), pRoot, pViews), EFI_SUCCESS);
  Ctx->FormatTypeFlags |= PRINTER_VIEW_TABLE;
  return FinalPass (Ctx.get ());
}

TEST (TextTable, WidthsCutCellsAndMissingKeys)
{
  // The number is the column's maximum width. Name would need 10 + 1 and is held to 6, LongHeader
  // takes 10 + 1 = 11 of its 20, and Last is held to 4. With a leading blank for each cell and two
  // separators the rule is 7 + 1 + 12 + 1 + 5 = 26 long.
  static const PRINTER_TABLE_ATTRIB  Table = {
    {
      { u"Name", 6, u"/L/N.Name" },
      { u"LongHeader", 20, u"/L/N.V" },
      { u"Last", 4, u"/L/N.Last" },
    }
  };
  static const PRINTER_VIEW_ATTRIBS  Views = { nullptr, &Table };
  Context                            Ctx;

  SetKeyValueWideStr (Ctx.Node (u"/L/N[0]"), u"Name", u"abcdefghij");
  SetKeyValueWideStr (Ctx.Node (u"/L/N[0]"), u"V", u"x");
  SetKeyValueWideStr (Ctx.Node (u"/L/N[0]"), u"Last", u"123456789");
  // This node gets no Name, and the table shows X for a missing key.
  SetKeyValueWideStr (Ctx.Node (u"/L/N[1]"), u"V", u"y");
  SetKeyValueWideStr (Ctx.Node (u"/L/N[1]"), u"Last", u"1");

  // Name: grows to its maximum and cuts; LongHeader: header + 1; Last: the
  // maximum cuts the header, but the last cell of a row prints whole.
  EXPECT_EQ (TableOf (Ctx, &Views, u"/L"),
             " Name  | LongHeader | Last\n"
             "==========================\n"
             " abcdef| x          | 123456789\n"
             " X     | y          | 1\n");
}

TEST (TextTable, RowsCarryTheCellsOfTheirAncestors)
{
  static const PRINTER_TABLE_ATTRIB  Table = {
    {
      { u"DimmID", 10, u"/SensorList/Dimm.DimmID" },
      { u"Type", 12, u"/SensorList/Dimm/Sensor.Type" },
      { u"Value", 8, u"/SensorList/Dimm/Sensor.Value" },
    }
  };
  static const PRINTER_VIEW_ATTRIBS  Views = { nullptr, &Table };
  Context                            Ctx;

  // DimmID is set once on the module, yet both of its sensor rows must show it.
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[0]"), u"DimmID", u"0x0001");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[0]/Sensor[0]"), u"Type", u"Health");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[0]/Sensor[0]"), u"Value", u"Healthy");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[0]/Sensor[1]"), u"Type", u"MediaTemp");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[0]/Sensor[1]"), u"Value", u"30C");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[1]"), u"DimmID", u"0x0101");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[1]/Sensor[0]"), u"Type", u"Health");
  SetKeyValueWideStr (Ctx.Node (u"/SensorList/Dimm[1]/Sensor[0]"), u"Value", u"Fatal");
  // A module whose nodes got no key is no row.
  ASSERT_NE (Ctx.Node (u"/SensorList/Dimm[2]/Sensor[0]"), nullptr);

  // Each width is the longest cell plus 1: 7 for DimmID, 10 for MediaTemp and 8 for Healthy, which
  // just reaches its maximum. The header pads its last cell, the rows do not.
  EXPECT_EQ (TableOf (Ctx, &Views, u"/SensorList"),
             " DimmID | Type      | Value   \n"
             "==============================\n"
             " 0x0001 | Health    | Healthy\n"
             " 0x0001 | MediaTemp | 30C\n"
             " 0x0101 | Health    | Fatal\n");
}

TEST (TextTable, NothingModifiedAndNoTable)
{
  static const PRINTER_TABLE_ATTRIB  Table = { { { u"DimmID", 22, u"/DimmList/Dimm.DimmID" } } };
  static const PRINTER_VIEW_ATTRIBS  Views = { nullptr, &Table };
  static const PRINTER_VIEW_ATTRIBS  NoTable = { nullptr, nullptr };

  {
    Context  Ctx;

    // The node exists but has no key, so the table is a header with no rows, and the column
    // shrinks to the header although it may be 22 wide.
    ASSERT_NE (Ctx.Node (u"/DimmList/Dimm[1]"), nullptr);
    EXPECT_EQ (TableOf (Ctx, &Views, u"/DimmList"), " DimmID \n========\n");
  }

  // Views without a table and no views at all must end in the same message. The cast gives both
  // list elements one type, which the loop needs to deduce its list.
  for (const PRINTER_VIEW_ATTRIBS *pViews : { &NoTable, static_cast<const PRINTER_VIEW_ATTRIBS *>(nullptr) }) {
    Context      Ctx;
    std::string  Output;

    SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"DimmID", u"1");
    Output = TableOf (Ctx, pViews, u"/DimmList");
    EXPECT_NE (Output.find ("CMDs must specify a PRINTER_TABLE_ATTRIB when displaying text tables"), std::string::npos)
      << Output;
    // The message replaces the table: the data must not slip out in some other form.
    EXPECT_EQ (Output.find ("DimmID"), std::string::npos) << Output;
  }
}

std::string
ListOf (Context &Ctx, const PRINTER_LIST_ATTRIB *pList, const CHAR16 *pRoot)
{
  // The context keeps only a pointer to this local, so the pass has to run before the function
  // returns.
  const PRINTER_VIEW_ATTRIBS  Views = { pList, nullptr };

  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), pRoot, &Views), EFI_SUCCESS);
  Ctx->FormatTypeFlags |= PRINTER_VIEW_LIST;
  return FinalPass (Ctx.get ());
}

TEST (TextList, OpeningsByDepth)
{
  // Sensor nodes print pairs as "key: value" and skip the two keys named in the semicolon list.
  // Dimm and Other have no entry and use key=value; an entry that matches no node has no effect.
  static const PRINTER_LIST_ATTRIB  List = {
    {
      { u"Sensor", nullptr, u"%ls: %ls", u"Hidden;Also" },
      { u"Unused", nullptr, nullptr, nullptr },
    }
  };
  Context                           Ctx;

  SetKeyValueWideStr (Ctx.Node (u"/Root"), u"Top", u"0");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm"), u"A", u"1");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm"), u"B", u"2");
  // Set first on purpose: the opening dashes belong to the first pair that prints, which is C, and
  // must not be lost with a hidden key.
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Sensor"), u"Hidden", u"h");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Sensor"), u"C", u"3");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Sensor"), u"Also", u"h");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Sensor"), u"D", u"4");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Other"), u"E", u"5");
  SetKeyValueWideStr (Ctx.Node (u"/Root/Dimm/Other"), u"F", u"6");

  // The root opens with nothing; depth 1 with "---" before its first pair;
  // deeper nodes put their first pair between two "---".
  EXPECT_EQ (ListOf (Ctx, &List, u"/Root"),
             "Top=0\n"
             "---A=1\n"
             "B=2\n"
             "---C: 3---\n"
             "D: 4\n"
             "---E=5---\n"
             "F=6\n");
}

TEST (TextList, HeadersExpandKeysAndOpenTheNode)
{
  // The header takes the place of the opening dashes, so the first pair follows without them.
  // DimmID is on the ignore list because the header already shows it.
  static const PRINTER_LIST_ATTRIB  List = {
    { { u"Dimm", u"---DimmID=$(DimmID)--- $(Missing) $(Unclosed", u"   %ls=%ls", u"DimmID" } }
  };
  Context                           Ctx;

  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"DimmID", u"0x0001");
  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"Capacity", u"1 GiB");
  EXPECT_EQ (ListOf (Ctx, &List, u"/DimmList"),
             "---DimmID=0x0001--- $(Missing $(Unclosed\n"
             "   Capacity=1 GiB\n");
}

TEST (TextList, HeadersStopWhereTheBufferEnds)
{
  // A header line holds at most 511 characters, so 600 are cut there. The second header has 3
  // places left after its 508, too few for the 6 of 0x0001: the value is left out whole, and the
  // "y" after it is not printed either.
  const std::u16string  Long (600, u'x');
  const std::u16string  Fills = std::u16string (508, u'x') + u"$(DimmID)y";
  PRINTER_LIST_ATTRIB   List = {};

  for (const auto &[Header, Expected] :
       { std::pair{ &Long, std::string (511, 'x') }, std::pair{ &Fills, std::string (508, 'x') } })
  {
    Context  Ctx;

    // The only key is ignored, so the output is the header line alone. The entry points into the
    // strings above, which outlive the pass.
    List.LevelType[0] = { u"Dimm", Header->c_str (), nullptr, u"DimmID" };
    SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"DimmID", u"0x0001");
    EXPECT_EQ (ListOf (Ctx, &List, u"/DimmList"), Expected + "\n");
  }
}

TEST (TextList, WithoutListAttributesEveryPairPrints)
{
  Context  Ctx;

  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"DimmID", u"0x0001");
  SetKeyValueWideStr (Ctx.Node (u"/DimmList/Dimm"), u"Capacity", u"1 GiB");
  // Unlike a table, a list needs no description: pairs print as key=value, and the node below the
  // root still opens with dashes.
  EXPECT_EQ (ListOf (Ctx, nullptr, u"/DimmList"), "---DimmID=0x0001\nCapacity=1 GiB\n");
}

} // namespace
