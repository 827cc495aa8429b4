// The printers of show -pcd and the revision message of show -system, fed
// with label storage areas and configuration partitions built here, sound
// and damaged, and printed through the list view of show -pcd.

#include <cli/commands/LabelStorageAreaPrinter.h>
#include <cli/commands/PcdPrinter.h>
#include <cli/commands/ShowAcpiCommand.h>

#include "common/PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using printertest::Context;
using printertest::FinalPass;

// The list view of show -pcd, by level.
const PRINTER_LIST_ATTRIB  kPcdList = {
  {
    { u"Dimm", u"--DimmID:$(DimmID)--", u"   %ls: %ls", u"DimmID" },
    { u"Pcd", u"--Pcd:$(Pcd)--", u"   %ls: %ls", u"Pcd" },
    { u"Table", u"   ---Table: $(Table)---", u"      %ls: %ls", u"Table" },
    { u"PcatTable", u"      PcatTable   : $(PcatTable)", u"      %ls: %ls", u"PcatTable" },
    { u"IdentificationInfoTable", u"      IdentificationInfoTable   : $(IdentificationInfoTable)", u"      %ls: %ls",
      u"IdentificationInfoTable" },
  }
};
// The second member stays NULL because these tests print in one form: Print and the helpers that
// do the same job set PRINTER_VIEW_LIST before the final pass.
const PRINTER_VIEW_ATTRIBS  kPcdView = { &kPcdList, NULL };

// The path picks the node under which a printer hangs its keys and tables, so the label of slot 5
// is looked up at Pcd[0]/Table[5]. The label area and the configuration get sibling nodes under
// one module.
const CHAR16  kLsaPath[]    = u"/PcdList/Dimm[0]/Pcd[0]";
const CHAR16  kConfigPath[] = u"/PcdList/Dimm[0]/Pcd[1]";

// This is the Dimm heading of kPcdList with the value that Begin stores put in for its key. The
// two must change together.
const std::string kDimmLine = "--DimmID:0x0001--\n";

// A context with the module's node and one Pcd node, as show -pcd begins them.
class PcdPrinters : public ::testing::Test {
protected:
  // The headings of the first two list levels are filled from these keys. A level without its key
  // shows the bare placeholder, as the management attributes do in the older layout test, so Begin
  // must run before Print wherever the whole text is compared.
  void Begin (const CHAR16 *pPcdPath, const CHAR16 *pPcdName)
  {
    SetKeyValueWideStr (mCtx.Node (u"/PcdList/Dimm[0]"), u"DimmID", u"0x0001");
    SetKeyValueWideStr (mCtx.Node (pPcdPath), u"Pcd", pPcdName);
  }

  // Binds the list view to the root of the tree, switches the context to list form and returns the
  // text of the final pass. The view and the flag may be set in either order, but both must be in
  // place before FinalPass renders the nodes.
  std::string Print ()
  {
    EXPECT_EQ (PrinterSetViewAttribs (mCtx.get (), u"/PcdList", &kPcdView), EFI_SUCCESS);
    mCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
    return FinalPass (mCtx.get ());
  }

  // GoogleTest builds a new fixture object for each test, so every test starts with its own
  // context. Cases that loop inside one test need a context of their own instead.
  Context  mCtx;
};

// A label storage area whose block 1 is current (sequence 2 after 1).
struct Lsa {
  // Area holds raw pointers into Free and Labels below. The object must therefore outlive the
  // print call, and a copy of it would still point into the vectors of the original. Fields the
  // constructor leaves alone, such as Flags, stay zero.
  LABEL_STORAGE_AREA            Area{};
  std::vector<uint8_t>          Free[2];
  std::vector<NAMESPACE_LABEL>  Labels;

  // Slots of each block, the current block's bitmap, and the label array's length.
  Lsa (uint32_t Slots, std::vector<uint8_t> Bitmap, size_t LabelCount, uint32_t OtherSlots)
  {
    // Both bitmaps have to be in place before the loop, which stores the address of their bytes in
    // pFree.
    Free[1] = std::move (Bitmap);
    // A set bit marks a free slot and a clear bit one in use, so the block that is not current
    // claims no labels at all. Output that came from this block would show up as a missing label
    // list.
    Free[0] = std::vector<uint8_t> (LabelBitmapSize (OtherSlots), 0xFF);
    // Block 0 gets sequence 1 and offset 0, block 1 gets sequence 2 and offset 0x100, and each
    // names the other's offset in OtherOffset. The differing values let the expected text prove
    // which block was printed.
    for (int Block = 0; Block < 2; Block++) {
      NAMESPACE_INDEX &Index = Area.Index[Block];
      std::memcpy (Index.Signature, NSINDEX_SIGNATURE, sizeof (NSINDEX_SIGNATURE));
      Index.LabelSize   = 1;
      Index.Sequence    = static_cast<UINT32> (Block + 1);
      Index.MyOffset    = Block * 0x100;
      Index.MySize      = 0x100;
      Index.OtherOffset = (Block == 0) ? 0x100 : 0;
      Index.LabelOffset = 0x200;
      // The two counts can differ, which lets a test have the current block claim more slots than
      // the other block does.
      Index.NumOfLabel  = (Block == 1) ? Slots : OtherSlots;
      Index.Major       = 1;
      Index.Minor       = 2;
      // An empty vector may return any pointer from data (), so the case without a bitmap is
      // turned into a plain null by hand.
      Index.pFree       = Free[Block].empty () ? nullptr : Free[Block].data ();
    }
    // Block 1 alone gets a checksum, a made-up 64-bit value that is not computed from the block.
    // Seeing all sixteen digits in the output shows both that the current block was read and that
    // the value was not cut to 32 bits.
    Area.Index[1].Checksum = 0x1122334455667788ull;
    // Value-initialised: every label zero.
    Labels.resize (LabelCount);
    // A label count of 0 gives a null label array, which makes the printer stop after the hex
    // dump. Labels must not be resized after this point, or pLabels would point to released
    // memory.
    Area.pLabels = Labels.empty () ? nullptr : Labels.data ();
  }

  // The common case, where both blocks claim the same number of slots.
  Lsa (uint32_t Slots, std::vector<uint8_t> Bitmap, size_t LabelCount) : Lsa (Slots, std::move (Bitmap), LabelCount, Slots) {}
};

// The keys of the current index block of Lsa, up to its checksum.
std::string IndexKeys (const char *pSlots)
{
  // The values repeat what the Lsa constructor writes into block 1, so a change there needs one
  // here. The slot count is the one that varies and is passed as printed text: 20 slots are
  // "0x14".
  return std::string ("   Label Storage Area : Current Index\n"
                      "   Signature          : NAMESPACE_INDEX\n"
                      "   Flags              : 0x0\n"
                      "   LabelSize          : 0x1\n"
                      "   Sequence           : 0x2\n"
                      "   MyOffset           : 0x100\n"
                      "   MySize             : 0x100\n"
                      "   OtherOffset        : 0x0\n"
                      "   LabelOffset        : 0x200\n"
                      "   NumOfLabel         : ") + pSlots + "\n"
         "   Major              : 0x1\n"
         "   Minor              : 0x2\n"
         "   Checksum           : 0x1122334455667788\n";
}

// 0xDE is 1101 1110 in binary, so bits 0 and 5 are clear and those two slots are in use. Twenty
// slots need 20 of the 24 bits: the low half of 0x0F covers slots 16 to 19. Its clear upper half
// stands for slots 20 to 23, which do not exist and must not appear as labels.
TEST_F (PcdPrinters, LabelStorageAreaWithTwoLabelsInUse)
{
  // 20 slots, 0 and 5 in use: a bitmap of three bytes, the last line short.
  Lsa Area (20, { 0xDE, 0xFF, 0x0F }, 20);
  NAMESPACE_LABEL &First = Area.Labels[0];
  // The GUID is given by fields, and the text shows each field as a number with its highest digit
  // first, followed by the last eight bytes in order.
  First.Uuid             = EFI_GUID{ 0x01020304, 0x0506, 0x0708, { 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10 } };
  // Four bytes take the closing zero along with the three letters.
  std::memcpy (First.Name, "ns0", 4);
  First.LabelFlags    = 0x8;
  First.NumOfLabels   = 1;
  First.ISetCookie    = 0x1234;
  First.LbaSize       = 0x1000;
  // One more than 32 bits can hold, so a print that cut the address short would show 0x0.
  First.Dpa           = 0x100000000ull;
  First.RawSize       = 0x40000000ull;
  First.LabelChecksum = 0xABCDEF;
  // A name that fills its field without an end: 63 characters are shown.
  NAMESPACE_LABEL &Sixth = Area.Labels[5];
  std::memset (Sixth.Name, 'A', sizeof (Sixth.Name));
  // The Slot field is set to agree with the bit position. The label at index 0 needs no such line,
  // since its field is already zero.
  Sixth.Slot = 5;

  Begin (kLsaPath, u"LSA");
  PrintLabelStorageArea (&Area.Area, mCtx.get (), kLsaPath);

  const std::string Zero = "00000000-0000-0000-0000-000000000000";
  // The expected text lists two labels in slot order, with the bitmap dumped ahead of them. Bytes
  // that are not printable appear as dots in the right-hand column, here all three.
  EXPECT_EQ (Print (), kDimmLine + "--Pcd:LSA--\n" + IndexKeys ("0x14") +
                       "   Hexdump: For 3 bytes\n"
                       "   000:  deff0f ...\n"
                       "   Labels: Label Storage Area \n"
                       "   ---Table: Namespace Label Info---\n"
                       "      Uuid               : 01020304-0506-0708-090a-0b0c0d0e0f10\n"
                       "      Name               : ns0\n"
                       "      LabelFlags         : 0x8\n"
                       "      NumOfLabels        : 0x1\n"
                       "      Position           : 0x0\n"
                       "      ISetCookie         : 0x1234\n"
                       "      LbaSize            : 0x1000\n"
                       "      Dpa                : 0x100000000\n"
                       "      RawSize            : 0x40000000\n"
                       "      Slot               : 0x0\n"
                       "      Alignment          : 0x0\n"
                       "      TypeGuid           : " + Zero + "\n"
                       "      AddrAbstrGuid      : " + Zero + "\n"
                       "      LabelChecksum      : 0xabcdef\n"
                       "\n"
                       "   ---Table: Namespace Label Info---\n"
                       "      Uuid               : " + Zero + "\n"
                       "      Name               : " + std::string (63, 'A') + "\n"
                       "      LabelFlags         : 0x0\n"
                       "      NumOfLabels        : 0x0\n"
                       "      Position           : 0x0\n"
                       "      ISetCookie         : 0x0\n"
                       "      LbaSize            : 0x0\n"
                       "      Dpa                : 0x0\n"
                       "      RawSize            : 0x0\n"
                       "      Slot               : 0x5\n"
                       "      Alignment          : 0x0\n"
                       "      TypeGuid           : " + Zero + "\n"
                       "      AddrAbstrGuid      : " + Zero + "\n"
                       "      LabelChecksum      : 0x0\n"
                       "\n");
  // The slot number names the node, not a running count.
  DATA_SET *pNode = mCtx.Node (u"/PcdList/Dimm[0]/Pcd[0]/Table[5]");
  ASSERT_NE (pNode, nullptr);
}

TEST_F (PcdPrinters, HexDumpLines)
{
  // No label array: only the bitmap is printed, whatever its bits say.
  struct Case {
    const char            *Name;
    std::vector<uint8_t>  Bitmap;
    std::string           Lines;
  };
  // 32 bytes stand for 256 slots and fill two dump lines of 16 bytes exactly, so no short line may
  // follow them.
  std::vector<uint8_t> Full (32, 0xFF);
  // Marks slot 0 as in use. With a null label array that must still not lead to a label being
  // read.
  Full[0] = 0xFE;
  // 18 bytes give one full line and two left over. The second line begins at 016, which shows that
  // the offsets are decimal; in hex it would read 010.
  std::vector<uint8_t> Text = { '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f', 'X', 'Y' };
  const Case Cases[] = {
    { "two full lines", Full,
      "   Hexdump: For 32 bytes\n"
      "   000:  feffffffffffffff ffffffffffffffff ........ ........\n"
      "   016:  ffffffffffffffff ffffffffffffffff ........ ........\n" },
    // Letters and digits as themselves; the bytes after the last full line in a line of their own.
    { "a short last line", Text,
      "   Hexdump: For 18 bytes\n"
      "   000:  3031323334353637 3839616263646566 01234567 89abcdef\n"
      "   016:  5859 XY\n" },
    { "no slots", {}, "   Hexdump: For 0 bytes\n" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // A context for each case keeps the text of one case out of the next. Begin and Print work on
    // mCtx, so their steps are repeated here for Fresh.
    Context Fresh;
    // Eight slots for each bitmap byte make the dump as long as the bitmap, and the label count of
    // 0 leaves pLabels null.
    Lsa     Area (static_cast<uint32_t> (C.Bitmap.size () * 8), C.Bitmap, 0);
    // A block of no slots still has its (empty) bitmap.
    static UINT8 kNoBitmap = 0;
    if (C.Bitmap.empty ()) {
      // The constructor turned the empty vector into a null pointer. A real address in its place
      // makes this a case of zero slots and not one of a missing bitmap.
      Area.Area.Index[1].pFree = &kNoBitmap;
    }
    SetKeyValueWideStr (Fresh.Node (u"/PcdList/Dimm[0]"), u"DimmID", u"0x0001");
    SetKeyValueWideStr (Fresh.Node (kLsaPath), u"Pcd", u"LSA");
    PrintLabelStorageArea (&Area.Area, Fresh.get (), kLsaPath);
    EXPECT_EQ (PrinterSetViewAttribs (Fresh.get (), u"/PcdList", &kPcdView), EFI_SUCCESS);
    Fresh->FormatTypeFlags |= PRINTER_VIEW_LIST;
    // The slot count is the byte count times eight: 32 bytes are 256 or 0x100, 18 bytes are 144 or
    // 0x90. A new case of another size needs its own branch, since any other size ends up as 0x0.
    const std::string Slots = (C.Bitmap.size () == 32) ? "0x100" : (C.Bitmap.size () == 18) ? "0x90" : "0x0";
    EXPECT_EQ (FinalPass (Fresh.get ()), kDimmLine + "--Pcd:LSA--\n" + IndexKeys (Slots.c_str ()) + C.Lines);
  }
}

// The clear bits name 16 labels, but reading past index 7 would leave the array. The 8 in block 0
// is what bounds the walk here, so the smaller count of the two blocks has to win.
TEST_F (PcdPrinters, LabelWalkStaysWithinWhatTheAreaHolds)
{
  // The current block claims 16 slots, all in use; the other block and the
  // label array hold only 8.
  Lsa Area (16, { 0x00, 0x00 }, 8, 8);
  Begin (kLsaPath, u"LSA");
  PrintLabelStorageArea (&Area.Area, mCtx.get (), kLsaPath);
  const std::string Text = Print ();
  size_t Tables = 0;
  // Every printed label has one such heading, so counting headings counts labels. The search
  // resumes one character after the last hit to avoid finding it again.
  for (size_t At = Text.find ("---Table:"); At != std::string::npos; At = Text.find ("---Table:", At + 1)) {
    Tables++;
  }
  EXPECT_EQ (Tables, 8u);
  EXPECT_NE (Text.find ("      Slot               : 0x0\n"), std::string::npos);
}

TEST_F (PcdPrinters, AreasThatPrintNothing)
{
  // With both sequence numbers at zero neither block is current, and not even the index keys may
  // be printed.
  Lsa NoCurrent (8, { 0xFF }, 8);
  NoCurrent.Area.Index[0].Sequence = 0;
  NoCurrent.Area.Index[1].Sequence = 0;
  // Here block 1 is current but all of its slots are free. The index keys and the hex dump appear,
  // while the heading of the label list is left out.
  Lsa AllFree (8, { 0xFF }, 8);

  Begin (kLsaPath, u"LSA");
  // A null area is accepted and adds nothing. Together with the area that has no current block, it
  // leaves just the two headings made by Begin.
  PrintLabelStorageArea (NULL, mCtx.get (), kLsaPath);
  PrintLabelStorageArea (&NoCurrent.Area, mCtx.get (), kLsaPath);
  EXPECT_EQ (Print (), kDimmLine + "--Pcd:LSA--\n");

  Begin (kLsaPath, u"LSA");
  PrintLabelStorageArea (&AllFree.Area, mCtx.get (), kLsaPath);
  EXPECT_EQ (Print (), kDimmLine + "--Pcd:LSA--\n" + IndexKeys ("0x8") + "   Hexdump: For 1 bytes\n   000:  ff .\n");
}

// A partition image, built field by field.
class Image {
public:
  // The image starts as zeros, so a test writes the fields it cares about and expects 0x0 for the
  // others.
  explicit Image (size_t Size) : mBytes (Size, 0) {}

  // Offsets in all the Put functions count from the start of the image and not from the table
  // being built. The caller has to keep At + Size within the size given to the constructor.
  void Put (size_t At, const void *pData, size_t Size) { std::memcpy (mBytes.data () + At, pData, Size); }
  void Put8 (size_t At, uint8_t Value) { mBytes[At] = Value; }
  void Put16 (size_t At, uint16_t Value) { PutLe (At, Value, 2); }
  void Put32 (size_t At, uint32_t Value) { PutLe (At, Value, 4); }
  void Put64 (size_t At, uint64_t Value) { PutLe (At, Value, 8); }

  // A 36-byte table head with the system's OEM fields.
  void Head (size_t At, const char *pSignature, uint32_t Length, uint8_t Revision, uint8_t Checksum)
  {
    // The fields follow the standard ACPI table header. Length and Checksum are stored as given,
    // not computed, so a test can make them disagree with the bytes. The creator revision at
    // offset 32 is not written and prints as 0x0.
    Put (At, pSignature, 4);
    Put32 (At + 4, Length);
    Put8 (At + 8, Revision);
    Put8 (At + 9, Checksum);
    // The OEM fields have fixed widths of 6 and 8 bytes and no closing zero. Their padding spaces
    // are part of the value, which is why the expected lines end in spaces.
    Put (At + 10, "TAVIX ", 6);
    Put (At + 16, "DIMCFG  ", 8);
    Put32 (At + 24, 2);
    Put (At + 28, "ZUPH", 4);
  }

  // The header's six table fields.
  void Tables (uint32_t CurrentSize, uint32_t CurrentOffset, uint32_t InputSize, uint32_t InputOffset,
               uint32_t OutputSize, uint32_t OutputOffset)
  {
    // Six fields of four bytes follow the 36-byte head, which makes the header 60 bytes long. A
    // table that is absent is given as size 0 and offset 0.
    Put32 (36, CurrentSize);
    Put32 (40, CurrentOffset);
    Put32 (44, InputSize);
    Put32 (48, InputOffset);
    Put32 (52, OutputSize);
    Put32 (56, OutputOffset);
  }

  // The pointer looks straight into mBytes, so it is valid only as long as the image lives.
  // Changes made through Put8 after a print are seen by the next one.
  const PCD_CONFIGURATION_HEADER *Header () const { return reinterpret_cast<const PCD_CONFIGURATION_HEADER *> (mBytes.data ()); }
  // This is the true number of bytes, handed to the printer apart from the lengths that the image
  // claims about itself.
  uint32_t Size () const { return static_cast<uint32_t> (mBytes.size ()); }

private:
  void PutLe (size_t At, uint64_t Value, int Bytes)
  {
    for (int I = 0; I < Bytes; I++) {
      // The lowest byte goes first: 0x1234 at offset 258 becomes 0x34 at 258 and 0x12 at 259. The
      // value is 64 bits wide, so even the largest shift, 56, is defined.
      mBytes[At + I] = static_cast<uint8_t> (Value >> (8 * I));
    }
  }

  std::vector<uint8_t>  mBytes;
};

// The head keys of a table of Image::Head, in a Table node.
std::string TableHeadKeys (const char *pSignature, const char *pLength, const char *pRevision)
{
  // The checksum is fixed at 0x0 because the tables inside the image are built with that value,
  // unlike the header, which carries 0x55. The deeper indent is that of the Table level.
  return std::string ("      Signature                 : ") + pSignature + "\n"
         "      Length                    : " + pLength + "\n"
         "      Revision                  : " + pRevision + "\n"
         "      Checksum                  : 0x0\n"
         "      OemId                     : TAVIX \n"
         "      OemTableId                : DIMCFG  \n"
         "      OemRevision               : 0x2\n"
         "      CreatorId                 : ZUPH\n"
         "      CreatorRevision           : 0x0\n";
}

std::string HeaderKeys (const char *pTables)
{
  // Length 0x3c is the 60 bytes of the header. The caller supplies the lines for the six table
  // fields.
  return std::string ("   Table                     : PCD Config Header\n"
                      "   Signature                 : DMHD\n"
                      "   Length                    : 0x3c\n"
                      "   Revision                  : 0x1\n"
                      "   Checksum                  : 0x55\n"
                      "   OemId                     : TAVIX \n"
                      "   OemTableId                : DIMCFG  \n"
                      "   OemRevision               : 0x2\n"
                      "   CreatorId                 : ZUPH\n"
                      "   CreatorRevision           : 0x0\n") + pTables;
}

// The sizes add up as 60 + 128 + 104 = 292. The current configuration is 56 fixed bytes plus a
// 72-byte interleave table, itself 24 bytes and one 48-byte member. The input is 48 fixed bytes
// plus extensions of 16 and 40.
TEST_F (PcdPrinters, ConfigurationPartitionOfTheOlderLayout)
{
  // Header, a current configuration with one interleave set of one member
  // (revision 1 identification), a configuration input with a partition
  // size change and the management attributes of the known GUID.
  Image Pcd (292);
  Pcd.Head (0, "DMHD", 60, 1, 0x55);
  Pcd.Tables (128, 60, 104, 188, 0, 0);
  Pcd.Head (60, "CCUR", 128, 1, 0);
  Pcd.Put16 (96, 1);
  Pcd.Put64 (108, 0x2000);
  // The interleave table starts at 116, which is 60 + 56. Its type and length come first as 16-bit
  // values, as in every extension table built here.
  Pcd.Put16 (116, 5);
  Pcd.Put16 (118, 72);
  Pcd.Put16 (120, 1);
  Pcd.Put8 (122, 1);
  Pcd.Put8 (123, 2);
  Pcd.Put8 (124, 0x40);
  Pcd.Put8 (125, 0x40);
  Pcd.Put16 (126, 1);
  Pcd.Put8 (129, 1);
  // The member starts at 116 + 24 = 140. Manufacturer and serial number are printed in stored byte
  // order, so 89 80 reads 0x8980, although other numbers in the image are little-endian. The 13
  // bytes are two, four and the seven letters of the part number; the rest of that field stays
  // zero and ends the text.
  Pcd.Put (140, "\x89\x80\x01\x02\x03\x04PN-TEST", 13);
  Pcd.Put64 (172, 0x1000);
  Pcd.Put64 (180, 0x2000);
  Pcd.Head (188, "CIN_", 104, 1, 0);
  Pcd.Put32 (224, 3);
  // The first extension of the input table, at 188 + 48 = 236. Its length of 16 leads the walk to
  // the next one at 252.
  Pcd.Put16 (236, 4);
  Pcd.Put16 (238, 16);
  Pcd.Put64 (244, 0x2000);
  Pcd.Put16 (252, 3);
  Pcd.Put16 (254, 40);
  Pcd.Put16 (258, 0x1234);
  // The bytes are in memory order, where the first three groups are little-endian: b6 bf fc 76
  // prints as 76fcbfb6. A GUID the printer knows is what gets the bytes from 276 on printed by
  // name.
  Pcd.Put (260, "\xb6\xbf\xfc\x76\xfe\x38\xfd\x41\x90\x1d\x16\x45\x31\x22\xf0\x35", 16);
  Pcd.Put8 (276, 2);
  Pcd.Put8 (277, 1);
  Pcd.Put8 (279, 2);
  Pcd.Put8 (284, 2);

  Begin (kConfigPath, u"Config");
  PrintPcdConfigurationHeader (Pcd.Header (), Pcd.Size (), mCtx.get (), kConfigPath);
  EXPECT_EQ (Print (), kDimmLine + "--Pcd:Config--\n" +
                       HeaderKeys ("   CurrentConfDataSize       : 0x80\n"
                                   "   CurrentConfStartOffset    : 0x3c\n"
                                   "   ConfInputDataSize         : 0x68\n"
                                   "   ConfInputDataOffset       : 0xbc\n"
                                   "   ConfOutputDataSize        : 0x0\n"
                                   "   ConfOutputDataOffset      : 0x0\n"
                                   "\n") +
                       "   ---Table: PCD Current Config---\n" + TableHeadKeys ("CCUR", "0x80", "0x1") +
                       "      ConfigStatus              : 0x1\n"
                       "      VolatileMemSizeIntoSpa    : 0x0\n"
                       "      PersistentMemSizeIntoSpa  : 0x2000\n"
                       "\n"
                       "      PcatTable   : PCD Interleave Info\n"
                       "      Type                      : 0x5\n"
                       "      Length                    : 0x48\n"
                       "      InterleaveSetIndex        : 0x1\n"
                       "      NumOfDimmsInInterleaveSet : 0x1\n"
                       "      InterleaveMemoryType      : 0x2\n"
                       "      InterleaveFormatChannel   : 0x40\n"
                       "      InterleaveFormatImc       : 0x40\n"
                       "      InterleaveFormatWays      : 0x1\n"
                       "      InterleaveChangeStatus    : 0x1\n"
                       "\n"
                       "      IdentificationInfoTable   : PCD Identification Info\n"
                       "      DimmManufacturerId        : 0x8980\n"
                       "      DimmSerialNumber          : 0x1020304\n"
                       "      DimmPartNumber            : PN-TEST\n"
                       "      PartitionOffset           : 0x1000\n"
                       "      PmPartitionSize           : 0x2000\n"
                       "\n"
                       "   ---Table: Platform Config Data Conf Input table---\n" + TableHeadKeys ("CIN_", "0x68", "0x1") +
                       "      SequenceNumber             : 0x3\n"
                       "\n"
                       "      PcatTable   : PCD Partition Size Change\n"
                       "      Type                      : 0x4\n"
                       "      Length                    : 0x10\n"
                       "      PartitionSizeChangeStatus : 0x0\n"
                       "      PartitionSize             : 0x2000\n"
                       "\n"
                       // The management attributes carry no PcatTable key of their own.
                       "      PcatTable   : $(PcatTable\n"
                       "      Mngmt Table            : PCD Cfg Mngmt Attr Extension\n"
                       "      Type                      : 0x3\n"
                       "      Length                    : 0x28\n"
                       "      VendorID               : 0x1234\n"
                       "      GUID                   : 76fcbfb6-38fe-41fd-901d-16453122f035\n"
                       "\n"
                       "      Revision                : 2\n"
                       "      ProvisionCapacityMode   : 1\n"
                       "      MemorySize              : 0\n"
                       "      PMType                  : 2\n"
                       "      ProvisionNamespaceMode  : 0\n"
                       "      NamespaceFlags          : 0\n"
                       "      NamespaceLabelVersion   : 2\n");
}

// A header whose only table is a current configuration (of revision 0x12
// unless named) and of Length 56 + Extra, holding the extension bytes given.
std::string PrintCurrentConfig (const std::vector<uint8_t> &Extensions, uint32_t Length, uint32_t HeaderSize,
                                uint8_t Revision = 0x12)
{
  // Three sizes are kept apart so that tests can set them against each other: the bytes really
  // present, the Length in the table itself and the size the header gives for it. The extensions
  // start at 60 + 56 = 116.
  Image Pcd (60 + 56 + Extensions.size ());
  Pcd.Head (0, "DMHD", 60, 1, 0x55);
  Pcd.Tables (HeaderSize, 60, 0, 0, 0, 0);
  Pcd.Head (60, "CCUR", Length, Revision, 0);
  // An empty vector may have a null data (), which memcpy must not be given even for zero bytes.
  if (!Extensions.empty ()) {
    Pcd.Put (116, Extensions.data (), Extensions.size ());
  }
  // The DimmID and Pcd keys are not set in this context, so callers compare parts of the returned
  // text and not the whole of it.
  Context Ctx;
  PrintPcdConfigurationHeader (Pcd.Header (), Pcd.Size (), Ctx.get (), kConfigPath);
  Ctx->FormatTypeFlags |= PRINTER_VIEW_LIST;
  EXPECT_EQ (PrinterSetViewAttribs (Ctx.get (), u"/PcdList", &kPcdView), EFI_SUCCESS);
  return FinalPass (Ctx.get ());
}

// Length is what the table claims and Size is how many bytes it gets, so the two may differ. Size
// must be at least 4 to hold both fields, and just the low byte of Type is stored.
std::vector<uint8_t> Extension (uint16_t Type, uint16_t Length, size_t Size)
{
  std::vector<uint8_t> Bytes (Size, 0);
  Bytes[0] = static_cast<uint8_t> (Type);
  Bytes[2] = static_cast<uint8_t> (Length);
  Bytes[3] = static_cast<uint8_t> (Length >> 8);
  return Bytes;
}

// The table takes 24 + 2 * 48 = 120 bytes, printed as 0x78. The same bytes are printed under
// revisions 0x02 and 0x12, so differences in the text come from the revision alone.
TEST_F (PcdPrinters, InterleaveMembersOfEachLayout)
{
  // One interleave table of two members; each member ends with a blank line.
  std::vector<uint8_t> Interleave = Extension (5, 120, 120);
  Interleave[4]  = 1;
  Interleave[6]  = 2;
  Interleave[7]  = 2;
  Interleave[8]  = 0x40;
  Interleave[9]  = 0x40;
  Interleave[10] = 2;
  for (size_t Member = 0; Member < 2; Member++) {
    const size_t  At       = 24 + 48 * Member;
    // Vendor, location, date and serial number, each as the module stores it.
    const uint8_t UniqueId[] = { 0x89, 0x80, 0x01, 0x19, 0x21, 0x01, 0x02, 0x03, static_cast<uint8_t> (0x04 + Member) };
    std::memcpy (&Interleave[At], UniqueId, sizeof (UniqueId));
    // Low byte first, so this reads 0x1122. The location line is expected for revision 0x12 and
    // not for 0x02.
    Interleave[At + 9]  = 0x22;
    Interleave[At + 10] = 0x11;
    // The partition size begins at offset 40 of the member, and this is its second byte: 0x10
    // gives 0x1000 for the first member and 0x20 gives 0x2000 for the second.
    Interleave[At + 41] = static_cast<uint8_t> (0x10 * (Member + 1));
  }
  const std::string kInterleaveHead =
    "      PcatTable   : PCD Interleave Info\n"
    "      Type                      : 0x5\n"
    "      Length                    : 0x78\n"
    "      InterleaveSetIndex        : 0x1\n"
    "      NumOfDimmsInInterleaveSet : 0x2\n"
    "      InterleaveMemoryType      : 0x2\n";
  struct Case {
    uint8_t      Revision;
    std::string  Expected;
  };
  const Case Cases[] = {
    { 0x02, kInterleaveHead +
              "      InterleaveFormatChannel   : 0x40\n"
              "      InterleaveFormatImc       : 0x40\n"
              "      InterleaveFormatWays      : 0x2\n"
              "      InterleaveChangeStatus    : 0x0\n"
              "\n"
              "      IdentificationInfoTable   : PCD Identification Info\n"
              "      DimmUniqueIdentifer       : 8980-01-1921-01020304\n"
              "      PartitionOffset           : 0x0\n"
              "      PmPartitionSize           : 0x1000\n"
              "\n"
              "      IdentificationInfoTable   : PCD Identification Info\n"
              "      DimmUniqueIdentifer       : 8980-01-1921-01020305\n"
              "      PartitionOffset           : 0x0\n"
              "      PmPartitionSize           : 0x2000\n"
              "\n" },
    { 0x12, kInterleaveHead +
              "      InterleaveSizeChannel     : 0x40\n"
              "      InterleaveSizeImc         : 0x40\n"
              "      InterleaveChangeStatus    : 0x0\n"
              "      IdentificationInfoTable   : PCD Identification Info\n"
              "      DimmUniqueIdentifer       : 8980-01-1921-01020304\n"
              "      DimmLocation              : 0x1122\n"
              "      PartitionOffset           : 0x0\n"
              "      PmPartitionSize           : 0x1000\n"
              "\n"
              "      IdentificationInfoTable   : PCD Identification Info\n"
              "      DimmUniqueIdentifer       : 8980-01-1921-01020305\n"
              "      DimmLocation              : 0x1122\n"
              "      PartitionOffset           : 0x0\n"
              "      PmPartitionSize           : 0x2000\n"
              "\n" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (static_cast<int> (C.Revision));
    const std::string Text = PrintCurrentConfig (Interleave, 56 + 120, 56 + 120, C.Revision);
    const size_t      At   = Text.find ("      PcatTable   :");
    // Must stop the test on failure, since substr throws when the position is npos.
    ASSERT_NE (At, std::string::npos) << Text;
    EXPECT_EQ (Text.substr (At), C.Expected);
  }
}

TEST_F (PcdPrinters, DamagedExtensionTablesEndTheWalk)
{
  // An interleave table that names three members but holds one.
  std::vector<uint8_t> ShortMembers = Extension (5, 72, 72);
  // Three members would need 24 + 3 * 48 = 168 bytes, while the table has 72.
  ShortMembers[6] = 3;
  struct Case {
    const char            *Name;
    std::vector<uint8_t>  Extensions;
    uint32_t              Length;
    const char            *Message;
  };
  // A length of 0 would keep the walk on the same table for ever. In the second case the Length of
  // 64 leaves 64 - 56 = 8 bytes for an extension that claims 16, even though the image holds them
  // all.
  const Case Cases[] = {
    { "length 0", Extension (4, 0, 16), 72, "Error: wrong PCAT table length\n" },
    { "past the table", Extension (4, 16, 16), 64, "Error: wrong PCAT table length\n" },
    { "members past the table", ShortMembers, 128, "Error: wrong PCAT table length\n" },
    { "unknown type", Extension (9, 8, 8), 64, "Error: wrong PCAT table type\n" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // The header's size covers every extension byte, so it is the table's own Length or the
    // extension that is at fault in each case.
    const std::string Text = PrintCurrentConfig (C.Extensions, C.Length, 56 + static_cast<uint32_t> (C.Extensions.size ()));
    // The fixed part is sound and has to be printed even though the extensions after it are
    // refused.
    EXPECT_NE (Text.find ("      PersistentMemSizeIntoSpa  : 0x0\n"), std::string::npos) << Text;
    EXPECT_EQ (Text.find ("PcatTable   :"), std::string::npos) << Text;
    // The message has to be the very end of the text, which shows that nothing was printed after
    // the damage was met.
    EXPECT_EQ (Text.substr (Text.size () - std::strlen (C.Message)), C.Message) << Text;
  }
}

TEST_F (PcdPrinters, TablesHeldToTheirBytes)
{
  // The header gives the table fewer bytes than its fixed part.
  std::string Text = PrintCurrentConfig ({}, 56, 40);
  EXPECT_EQ (Text.find ("---Table:"), std::string::npos) << Text;
  EXPECT_NE (Text.find ("Error: Invalid size 40 for PCD current config table.\n"), std::string::npos) << Text;

  // A table the header places past the image.
  Image Past (60);
  Past.Head (0, "DMHD", 60, 1, 0x55);
  // The input claims 48 bytes at offset 4096 of a 60-byte image. No bytes are left there, which is
  // why the message names size 0 and not 48.
  Past.Tables (0, 0, 48, 0x1000, 0, 0);
  Context Ctx;
  PrintPcdConfigurationHeader (Past.Header (), Past.Size (), Ctx.get (), kConfigPath);
  Text = FinalPass (Ctx.get ());
  EXPECT_NE (Text.find ("Error: Invalid size 0 for PCD config input table.\n"), std::string::npos) << Text;

  // A header shorter than itself prints nothing.
  Context Nothing;
  // One byte less than the 60 of the header. The check comes before any output, so not even an
  // error is printed.
  PrintPcdConfigurationHeader (Past.Header (), 59, Nothing.get (), kConfigPath);
  EXPECT_EQ (FinalPass (Nothing.get ()), "");
}

TEST_F (PcdPrinters, RevisionNotAcceptedAndInputAsFirstTable)
{
  // No current configuration: the input is Table[0]; its revision 0x14 is refused.
  Image Pcd (60 + 48);
  Pcd.Head (0, "DMHD", 60, 1, 0x55);
  Pcd.Tables (0, 0, 48, 60, 0, 0);
  // The message prints the revision in decimal, so 0x14 appears as 20.
  Pcd.Head (60, "CIN_", 48, 0x14, 0);
  Begin (kConfigPath, u"Config");
  PrintPcdConfigurationHeader (Pcd.Header (), Pcd.Size (), mCtx.get (), kConfigPath);
  const std::string Text = Print ();
  EXPECT_EQ (Text.find ("---Table:"), std::string::npos) << Text;
  EXPECT_NE (Text.find ("Error: Invalid revision value 20 for PCD config input table.\n"), std::string::npos) << Text;

  // Offset 68 is the revision byte of the input table, 60 + 8. With 0x11 the same image is
  // accepted, so the revision was the sole reason for the refusal.
  Pcd.Put8 (68, 0x11);
  Context Ctx;
  PrintPcdConfigurationHeader (Pcd.Header (), Pcd.Size (), Ctx.get (), kConfigPath);
  DATA_SET *pFirst = Ctx.Node (u"/PcdList/Dimm[0]/Pcd[1]/Table[0]");
  ASSERT_NE (pFirst, nullptr);
  const CHAR16 *pValue = NULL;
  ASSERT_EQ (GetKeyValueWideStr (pFirst, u"Table", &pValue, NULL), EFI_SUCCESS);
  EXPECT_EQ (testsupport::Narrow (pValue), "Platform Config Data Conf Input table");
}

TEST (InvalidAcpiRevision, MessageForms)
{
  Context Ctx (PRINTER_OUTPUT_TEXT, PRINTER_BUFFERED);
  // TRUE splits the byte into two halves: 0x14 is major 1 and minor 4. With FALSE the whole byte
  // is printed in two digits, so 2 becomes 0x02.
  PrintInvalidAcpiRevisionString (0x14, ACPI_TABLE_PCAT, TRUE, Ctx.get ());
  PrintInvalidAcpiRevisionString (2, ACPI_TABLE_NFIT, FALSE, Ctx.get ());
  PrintInvalidAcpiRevisionString (3, ACPI_TABLE_PMTT, FALSE, Ctx.get ());
  // 0xA1 has a half above 9 and shows that the halves are printed in hex. The table number 3 has
  // no name and falls back to the unknown one.
  PrintInvalidAcpiRevisionString (0xA1, 3, TRUE, Ctx.get ());
  // Without a context nothing is said.
  PrintInvalidAcpiRevisionString (2, ACPI_TABLE_NFIT, FALSE, NULL);
  // Reporting a bad revision also leaves an error code in the context.
  EXPECT_EQ (Ctx->LastError, EFI_INVALID_PARAMETER);
  EXPECT_EQ (FinalPass (Ctx.get ()),
             "[PCAT] Invalid ACPI table revision(Major: 0x1, Minor: 0x4)\n"
             "[NFIT] Invalid ACPI table revision(0x02)\n"
             "[PMTT] Invalid ACPI table revision(0x03)\n"
             "[Unknown Table] Invalid ACPI table revision(Major: 0xa, Minor: 0x1)\n");
}

}  // namespace
