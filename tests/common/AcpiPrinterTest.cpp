// The raw table printers: the data sets, keys and values each table and
// sub-table gets, their numbering, and reading only within each structure.

#include <common/AcpiPrinter.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using printertest::Narrow;

namespace {

using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives the object's bytes exactly as they lie in memory, so T must be trivially copyable and the
// table types must have their on-disk layout.
template <class T>
Bytes
Raw (const T &Value)
{
  Bytes  Out (sizeof (T));

  std::memcpy (Out.data (), &Value, sizeof (T));
  return Out;
}

// Joins pieces in the order they are written, which is how the tests put variable parts behind a
// fixed structure: head + node + node. A is a copy, so the operands stay as they were.
Bytes
operator+ (Bytes A, const Bytes &B)
{
  A.insert (A.end (), B.begin (), B.end ());
  return A;
}

// Overwrites a field inside bytes already built, for instance a count that should no longer match
// the length. There is no bounds check: Offset plus the size of T must lie within Data.
template <class T>
void
Poke (Bytes &Data, size_t Offset, T Value)
{
  std::memcpy (Data.data () + Offset, &Value, sizeof (T));
}

// Heap copies of exactly the bytes given, alive for one test, so that a
// read past a structure is a heap overflow under AddressSanitizer.
class Store {
public:
  // The block has exactly Data.size () bytes, whatever the size of T, so T may be larger than what
  // is there, or void. The store keeps ownership; callers must not free the pointer.
  template <class T>
  T *Copy (const Bytes &Data)
  {
    mBlocks.emplace_back (new uint8_t[Data.size ()]);
    std::memcpy (mBlocks.back ().get (), Data.data (), Data.size ());
    return reinterpret_cast<T *>(mBlocks.back ().get ());
  }

private:
  // Growing the vector moves the owning pointers but not the blocks, so pointers handed out
  // earlier stay valid until the store goes.
  std::vector<std::unique_ptr<uint8_t[]>>  mBlocks;
};

// A table's 40-byte head with a signature, revision, length and identifiers.
Bytes
Head (const char Signature[4], uint8_t Revision, uint32_t Length, uint32_t Word = 0)
{
  // Length is written as given and not checked against the bytes that follow, so a test can make a
  // table claim more than it has. Word fills the last four of the 40 bytes; the PMTT tests use it
  // for the number of memory devices.
  ACPI_TABLE_HEAD  H{};

  std::memcpy (H.Header.Signature, Signature, 4);
  H.Header.Length   = Length;
  H.Header.Revision = Revision;
  H.Header.Checksum = 0xA5;
  // The zero inside the six bytes ends the printed text, which is why HeaderKeys expects "DIM".
  // The table identifier below fills all eight bytes with no terminator and must be printed whole,
  // with its trailing space.
  std::memcpy (H.Header.OemId, "DIM\0SX", 6);
  std::memcpy (H.Header.OemTableId, "SIMPLAT ", 8);
  H.Header.OemRevision = 0x10;
  std::memcpy (H.Header.CreatorId, "DSIM", 4);
  H.Header.CreatorRevision = 0x2A;
  H.Word                   = Word;
  return Raw (H);
}

// The length is stored in 16 bits. Callers pass either the true size or, on purpose, one that does
// not fit the structure's counts.
ACPI_SUB_TABLE_HEADER
Sub (uint16_t Type, size_t Length)
{
  return ACPI_SUB_TABLE_HEADER{ Type, static_cast<uint16_t>(Length) };
}

class AcpiPrinter : public ::testing::Test {
protected:
  // The table and sub-table numbers are kept by the printer outside the context. Without a reset
  // on both sides, a test's first table would not be Acpi[0] if an earlier test had printed.
  void SetUp () override { ResetAcpiPrinterState (); }
  void TearDown () override { ResetAcpiPrinterState (); }

  DATA_SET *Root () { return mCtx.Node (ACPI_LIST_ROOT_PATH); }

  // Returns the direct children in list order, which the tests take as print order. The list links
  // sit inside the data sets, so BASE_CR goes from a link back to the record that holds it.
  static std::vector<DATA_SET *> Children (DATA_SET *pDataSet)
  {
    std::vector<DATA_SET *>  Out;

    for (LIST_NODE *pNode = GetFirstListNode (&pDataSet->ChildList); !IsListEnd (&pDataSet->ChildList, pNode);
         pNode = GetNextListNode (&pDataSet->ChildList, pNode))
    {
      Out.push_back (BASE_CR (pNode, DATA_SET, Link));
    }

    return Out;
  }

  // Collects the pairs in the order GetNextKey gives them, starting from null. Comparing the
  // result with a Pairs literal therefore checks the order of the keys as well as their names and
  // values.
  static Pairs KeysOf (DATA_SET *pDataSet)
  {
    Pairs  Out;

    for (KEY_VALUE *pPair = GetNextKey (pDataSet, nullptr); pPair != nullptr; pPair = GetNextKey (pDataSet, pPair)) {
      Out.emplace_back (Narrow (pPair->Key), Narrow (pPair->ValueStr));
    }

    return Out;
  }

  Pairs Keys (const CHAR16 *pPath) { return KeysOf (mCtx.Node (pPath)); }

  // The value of one key of a data set; "<missing>" when it has none.
  std::string Value (const CHAR16 *pPath, const CHAR16 *pKey)
  {
    // A missing key gives a marker instead of a null access, so a test can also ask that a key is
    // not there.
    KEY_VALUE  *pPair = FindKeyValuePair (mCtx.Node (pPath), pKey);

    return pPair == nullptr ? "<missing>" : Narrow (pPair->ValueStr);
  }

  printertest::Context  mCtx;
  Store                 mStore;
};

// The nine header keys as Head writes them for a table of Length bytes.
Pairs
HeaderKeys (const char *pSignature, const char *pRevision, uint32_t Length)
{
  // Apart from the three arguments these are the constants of Head, so a change there must be
  // repeated here. Numbers print as lower-case hex (0xA5 as "0xa5"), only the length as decimal
  // with its unit.
  return { { "Signature", pSignature }, { "Length", std::to_string (Length) + " bytes" }, { "Revision", pRevision },
           { "Checksum", "0xa5" }, { "OEMID", "DIM" }, { "OEMTableID", "SIMPLAT " }, { "OEMRevision", "0x10" },
           { "CreatorID", "DSIM" }, { "CreatorRevision", "0x2a" } };
}

// Lets an expected list be put together from the target line, the common header keys and the keys
// of one table.
Pairs
operator+ (Pairs A, const Pairs &B)
{
  A.insert (A.end (), B.begin (), B.end ());
  return A;
}

} // namespace

//
// NFIT
//

TEST_F (AcpiPrinter, NfitWithoutStructures)
{
  PARSED_NFIT  Nfit{};

  // With no arrays set, all counts are 0 and no child is made. The last count carries the newline
  // that closes the table's block, as the last key of a sub-table does further down.
  Nfit.pFit = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 40));
  PrintNFit (&Nfit, mCtx.get ());

  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]"),
             (Pairs{ { "Target", "NVDIMM Firmware Interface Table" } } + HeaderKeys ("NFIT", "0x1", 40) +
              Pairs{ { "BwRegionTablesNum", "0" }, { "ControlRegionTablesNum", "0" }, { "FlushHintTablesNum", "0" },
                     { "InterleaveTablesNum", "0" }, { "NVDIMMRegionTablesNum", "0" }, { "SmbiosTablesNum", "0" },
                     { "SpaRangeTablesNum", "0" }, { "PlatformCapabilitiesTablesNum", "0\n" } }));
  EXPECT_TRUE (Children (mCtx.Node (u"/AcpiList/Acpi[0]")).empty ());

  // A null table adds nothing and uses up no number, so the root still has one child.
  PrintNFit (nullptr, mCtx.get ());
  EXPECT_EQ (Children (Root ()).size (), 1u);
}

TEST_F (AcpiPrinter, NfitStructuresArePrintedArrayByArray)
{
  PARSED_NFIT                 Nfit{};
  NFIT_SPA_RANGE              Spa{};
  NFIT_REGION_MAPPING         Map{};
  NFIT_BW_REGION              Bw{};
  NFIT_PLATFORM_CAPABILITIES  Caps{};
  NFIT_SMBIOS                 Smbios{};
  NFIT_CONTROL_REGION         Control{};

  // Each structure needs its type number and full size in its own header, because the printer
  // picks the fields by the one and limits its reads by the other.
  Spa.Header     = Sub (0, sizeof (Spa));
  Map.Header     = Sub (1, sizeof (Map));
  Bw.Header      = Sub (5, sizeof (Bw));
  Caps.Header    = Sub (7, sizeof (Caps));
  Smbios.Header  = Sub (3, sizeof (Smbios));
  Control.Header = Sub (4, sizeof (Control));

  // Two address ranges, so that an array with more than one entry is walked to its end.
  NFIT_SPA_RANGE              *Spas[]     = { mStore.Copy<NFIT_SPA_RANGE>(Raw (Spa)), mStore.Copy<NFIT_SPA_RANGE>(Raw (Spa)) };
  NFIT_REGION_MAPPING         *Maps[]     = { mStore.Copy<NFIT_REGION_MAPPING>(Raw (Map)) };
  NFIT_BW_REGION              *Bws[]      = { mStore.Copy<NFIT_BW_REGION>(Raw (Bw)) };
  NFIT_PLATFORM_CAPABILITIES  *Capses[]   = { mStore.Copy<NFIT_PLATFORM_CAPABILITIES>(Raw (Caps)) };
  NFIT_SMBIOS                 *Smbioses[] = { mStore.Copy<NFIT_SMBIOS>(Raw (Smbios)) };
  NFIT_CONTROL_REGION         *Controls[] = { mStore.Copy<NFIT_CONTROL_REGION>(Raw (Control)) };

  // The structures are copies of their own and do not follow the head in memory, so what gets
  // printed is decided by the arrays and their counts, not by the 300 given here.
  Nfit.pFit                             = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 300));
  Nfit.ppSpaRangeTbles                  = Spas;
  Nfit.SpaRangeTblesNum                 = 2;
  Nfit.ppNvDimmRegionMappingStructures  = Maps;
  Nfit.NvDimmRegionMappingStructuresNum = 1;
  Nfit.ppBWRegionTbles                  = Bws;
  Nfit.BWRegionTblesNum                 = 1;
  Nfit.ppPlatformCapabilitiesTbles      = Capses;
  Nfit.PlatformCapabilitiesTblesNum     = 1;
  Nfit.ppSmbiosTbles                    = Smbioses;
  Nfit.SmbiosTblesNum                   = 1;
  Nfit.ppControlRegionTbles             = Controls;
  Nfit.ControlRegionTblesNum            = 1;
  PrintNFit (&Nfit, mCtx.get ());

  std::vector<std::string>  Types;
  for (DATA_SET *pType : Children (mCtx.Node (u"/AcpiList/Acpi[0]"))) {
    Types.push_back (Narrow (pType->Name) + "=" + Narrow (FindKeyValuePair (pType, u"TableType")->ValueStr));
  }
  // The arrays come in the order of the count keys, not by type number: block window, control
  // region, region mapping, SMBIOS, both address ranges, then platform capabilities. The flush
  // hint and interleave arrays are empty and leave no gap.
  EXPECT_EQ (Types, (std::vector<std::string>{ "Type=0x5", "Type=0x4", "Type=0x1", "Type=0x3", "Type=0x0", "Type=0x0",
                                               "Type=0x7" }));
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]", u"SpaRangeTablesNum"), "2");
  // The index in the path is the position within the table: Type[3] is the fourth structure
  // printed, and that its type number is also 3 is chance.
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[3]"), (Pairs{ { "TableType", "0x3" }, { "Length", "8 bytes" },
                                                          { "TypeEquals", "Smbios\n" } }));
}

TEST_F (AcpiPrinter, NfitSpaRangeAndRegionMapping)
{
  NFIT_SPA_RANGE       Spa{};
  NFIT_REGION_MAPPING  Map{};
  const uint8_t        Guid[16] = { 0x79, 0xD3, 0xF0, 0x66, 0xF3, 0xB4, 0x74, 0x40,
                                    0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB };

  Spa.Header                             = Sub (0, sizeof (Spa));
  Spa.SpaRangeDescriptionTableIndex      = 3;
  Spa.Flags                              = 2;
  Spa.ProximityDomain                    = 1;
  Spa.SystemPhysicalAddressRangeBase     = 0x100000000ull;
  Spa.SystemPhysicalAddressRangeLength   = 0x3000000000ull;
  Spa.AddressRangeMemoryMappingAttribute = 0x8008;
  std::memcpy (Spa.AddressRangeTypeGuid, Guid, 16);
  PARSED_NFIT  Nfit{};
  Nfit.pFit = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 40));
  // PrintFitTable adds to the table printed last, so an empty NFIT is printed first to give the
  // structures below their parent, Acpi[0].
  PrintNFit (&Nfit, mCtx.get ());
  // The GUID's first three fields are little-endian and the rest are plain bytes: 79 D3 F0 66
  // prints as 66f0d379, F3 B4 as b4f3 and 74 40 as 4074, while AC 43 and what follows keep their
  // order.
  PrintFitTable (&mStore.Copy<NFIT_SPA_RANGE>(Raw (Spa))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x0" }, { "Length", "56 bytes" }, { "TypeEquals", "SpaRange" },
                     { "AddressRangeType", "66f0d379-b4f3-4074-ac43-0d3318b78cdb" },
                     { "SpaRangeDescriptionTableIndex", "0x3" }, { "Flags", "0x2" }, { "ProximityDomain", "0x1" },
                     { "SystemPhysicalAddressRangeBase", "0x100000000" },
                     { "SystemPhysicalAddressRangeLength", "0x3000000000" }, { "MemoryMappingAttribute", "0x8008\n" } }));

  Map.Header                                  = Sub (1, sizeof (Map));
  // Each part of the handle has its own digit here, counted from the low end: DIMM 3, channel 2,
  // controller 1, socket 1, and then 0xabc for the node controller.
  Map.DeviceHandle                            = 0x0ABC1123;
  Map.NvDimmPhysicalId                        = 0x20;
  Map.NvDimmRegionalId                        = 1;
  Map.SpaRangeDescriptionTableIndex           = 2;
  Map.NvdimmControlRegionDescriptorTableIndex = 3;
  Map.NvDimmRegionSize                        = 0x1000;
  Map.RegionOffset                            = 0x2000;
  Map.NvDimmPhysicalAddressRegionBase         = 0x3000;
  Map.InterleaveStructureIndex                = 4;
  Map.InterleaveWays                          = 6;
  // Bits 0 and 6 are set, so the value is followed by two lines of text, each ending in its own
  // bit, 0x0001 and 0x0040.
  Map.NvDimmStateFlags                        = 0x0041;
  PrintFitTable (&mStore.Copy<NFIT_REGION_MAPPING>(Raw (Map))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[1]"),
             (Pairs{ { "TableType", "0x1" }, { "Length", "48 bytes" }, { "TypeEquals", "NvDimmRegion" },
                     { "NfitDeviceHandle", "0xabc1123" }, { "NfitDeviceHandle.DimmNumber", "0x3" },
                     { "NfitDeviceHandle.MemChannel", "0x2" }, { "NfitDeviceHandle.MemControllerId", "0x1" },
                     { "NfitDeviceHandle.SocketId", "0x1" }, { "NfitDeviceHandle.NodeControllerId", "0xabc" },
                     { "NvDimmPhysicalId", "0x20" }, { "NvDimmRegionalId", "0x1" }, { "SpaRangeDescriptionTableIndex", "0x2" },
                     { "NvdimmControlRegionDescriptorTableIndex", "0x3" }, { "NvDimmRegionSize", "0x1000" },
                     { "RegionOffset", "0x2000" }, { "NvDimmPhysicalAddressRegionBase", "0x3000" },
                     { "InterleaveStructureIndex", "0x4" }, { "InterleaveWays", "0x6" },
                     { "NvDimmStateFlags", "0x0041\n         -Save failed 0x0001\n         -NVDIMM region not mapped into SPA "
                                           "range 0x0040\n" } }));

  // No flag at all, and a flag that has no text: both print as the four-digit value alone, with
  // the closing newline still there.
  for (const auto &[Flags, Expected] : { std::pair<uint16_t, const char *>{ 0, "0x0000\n" }, { 0x0100, "0x0100\n" } }) {
    Map.NvDimmStateFlags = Flags;
    PrintFitTable (&mStore.Copy<NFIT_REGION_MAPPING>(Raw (Map))->Header, mCtx.get ());
  }
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"NvDimmStateFlags"), "0x0000\n");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[3]", u"NvDimmStateFlags"), "0x0100\n");
  // A null structure takes no number, so the four structures printed above remain the only
  // children.
  PrintFitTable (nullptr, mCtx.get ());
  EXPECT_EQ (Children (mCtx.Node (u"/AcpiList/Acpi[0]")).size (), 4u);
}

TEST_F (AcpiPrinter, NfitStateFlagTexts)
{
  CHAR16  *pText = DecodeNfitNvDimmStateFlags (0x0041);

  EXPECT_EQ (printertest::Take (pText), "\n         -Save failed 0x0001\n         -NVDIMM region not mapped into SPA range 0x0040");
  // Bits 7 to 15 have no text, so the result is a null pointer and not an empty string; a caller
  // has to check before using it.
  EXPECT_EQ (DecodeNfitNvDimmStateFlags (0xFF80), nullptr);
  EXPECT_EQ (printertest::Take (DecodeNfitNvDimmStateFlags (0x0008)),
             "\n         -PM writes disabled or Not armed or Previous ERASE failed 0x0008");
}

TEST_F (AcpiPrinter, NfitCountedEntriesAndWindowsOnlyWithinTheStructure)
{
  PARSED_NFIT  Nfit{};

  Nfit.pFit = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 40));
  PrintNFit (&Nfit, mCtx.get ());

  // Three line offsets, then the same structure claiming five.
  NFIT_INTERLEAVE  Interleave{ Sub (2, 28), 5, 0, 3, 256 };
  Bytes            Lines = Raw (Interleave) + Raw (uint32_t{ 0 }) + Raw (uint32_t{ 0x100 }) + Raw (uint32_t{ 0x200 });
  PrintFitTable (&mStore.Copy<NFIT_INTERLEAVE>(Lines)->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x2" }, { "Length", "28 bytes" }, { "TypeEquals", "Interleave" },
                     { "InterleaveStructureIndex", "0x5" }, { "NumberOfLinesDescribed", "0x3" }, { "LineOffset 0", "0x0" },
                     { "LineOffset 1", "0x100" }, { "LineOffset 2", "0x200" }, { "LineSize", "0x100\n" } }));
  // Offset 8 is the number of lines. It now claims five while the length still covers three, so
  // the printer must stop after LineOffset 2; a fourth read would leave the heap block.
  Poke<uint32_t>(Lines, 8, 5);
  PrintFitTable (&mStore.Copy<NFIT_INTERLEAVE>(Lines)->Header, mCtx.get ());
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[1]", u"LineOffset 2"), "0x200");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[1]", u"LineOffset 3"), "<missing>");

  // 16 fixed bytes and two addresses of 8 bytes make the length of 32. The handle 0x1001 has a 1
  // in the socket digit, which shows that it is split here just as in a region mapping.
  NFIT_FLUSH_HINT  Hint{ Sub (6, 32), 0x1001, 2, {} };
  Bytes            Hints = Raw (Hint) + Raw (uint64_t{ 0xC000001000ull }) + Raw (uint64_t{ 0xC000002000ull });
  PrintFitTable (&mStore.Copy<NFIT_FLUSH_HINT>(Hints)->Header, mCtx.get ());
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"NumberOfFlushHintAddresses"), "0x2");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"FlushHintAddress 1"), "0xc000002000");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"NfitDeviceHandle.SocketId"), "0x1");
  // Offset 8 is the 16-bit address count. Nine are claimed and two fit, so index 2 is the first
  // that must be missing.
  Poke<uint16_t>(Hints, 8, 9);
  PrintFitTable (&mStore.Copy<NFIT_FLUSH_HINT>(Hints)->Header, mCtx.get ());
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[3]", u"FlushHintAddress 2"), "<missing>");

  // A control region without windows ends with their number; one with
  // windows but too short for their fields shows none of them.
  NFIT_CONTROL_REGION_WINDOWS  Windows{};
  Windows.Region.Header                      = Sub (4, sizeof (Windows));
  Windows.Region.NumberOfBlockControlWindows = 1;
  Windows.SizeOfBlockControlWindow           = 0x100000000ull;
  Windows.ControlRegionFlag                  = 1;
  // Plain is the same region without the window fields behind it, so its own size has to replace
  // the length copied from Windows.
  NFIT_CONTROL_REGION  Plain = Windows.Region;
  Plain.Header                      = Sub (4, sizeof (Plain));
  Plain.NumberOfBlockControlWindows = 0;
  PrintFitTable (&mStore.Copy<NFIT_CONTROL_REGION>(Raw (Plain))->Header, mCtx.get ());
  PrintFitTable (&mStore.Copy<NFIT_CONTROL_REGION>(Raw (Windows))->Header, mCtx.get ());
  // One window is claimed, but the length ends before the window fields, so the result has the
  // same 16 keys as a region without windows and not the 22 of the full one.
  Plain.NumberOfBlockControlWindows = 1;
  PrintFitTable (&mStore.Copy<NFIT_CONTROL_REGION>(Raw (Plain))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[4]").back (), (std::pair<std::string, std::string>{ "NumberOfBlockControlWindows", "0x0\n" }));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[4]").size (), 16u);
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[5]").size (), 22u);
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[5]", u"SizeOfBlockControlWindow"), "0x100000000");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[5]", u"ControlRegionFlag"), "0x1\n");
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[6]").size (), 16u);

  // A structure shorter than its type's fields shows its head only.
  PrintFitTable (&mStore.Copy<NFIT_SPA_RANGE>(Raw (Sub (0, 4)))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[7]"), (Pairs{ { "TableType", "0x0" }, { "Length", "4 bytes" } }));
}

TEST_F (AcpiPrinter, NfitBlockWindowAndPlatformCapabilities)
{
  PARSED_NFIT  Nfit{};

  Nfit.pFit = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 40));
  PrintNFit (&Nfit, mCtx.get ());

  NFIT_BW_REGION  Bw{ Sub (5, 40), 2, 1, 0x100000000ull, 0x2000, 0x300000, 0x4000 };
  PrintFitTable (&mStore.Copy<NFIT_BW_REGION>(Raw (Bw))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x5" }, { "Length", "40 bytes" }, { "TypeEquals", "BWRegion" },
                     { "ControlRegionStructureIndex", "0x2" }, { "NumberOfBlockDataWindows", "0x1" },
                     { "BlockDataWindowStartLogicalOffset", "0x100000000" }, { "SizeOfBlockDataWindow", "0x2000" },
                     { "AccessibleBlockCapacity", "0x300000" }, { "AccessibleBlockCapacityStartAddress", "0x4000\n" } }));

  // 0x6 has bits 1 and 2 set and bit 0 clear, so the cache flush reads 0 and the controller flush
  // and mirroring read 1.
  NFIT_PLATFORM_CAPABILITIES  Caps{ Sub (7, 16), 1, {}, 0x6, 0 };
  PrintFitTable (&mStore.Copy<NFIT_PLATFORM_CAPABILITIES>(Raw (Caps))->Header, mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[1]"),
             (Pairs{ { "TableType", "0x7" }, { "Length", "16 bytes" }, { "TypeEquals", "PlatformCapabilities" },
                     { "HighestValidCapability", "0x01" }, { "Capabilities", "0x00000006" },
                     { "Capabilities.CPUCacheFlushToNVDIMM", "0" }, { "Capabilities.MemoryControllerFlushToNVDIMM", "1" },
                     { "Capabilities.MemoryMirroring", "1\n" } }));

  // A type the printer does not know: its head only.
  PrintFitTable (&mStore.Copy<ACPI_SUB_TABLE_HEADER>(Raw (Sub (9, 4)))[0], mCtx.get ());
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[2]"), (Pairs{ { "TableType", "0x9" }, { "Length", "4 bytes" } }));
}

//
// PCAT
//

namespace {

// A parsed PCAT of one revision whose arrays hold the sub-tables given.
struct PcatRecord {
  // Pcat holds only raw pointers to arrays; the vectors below own those arrays and so must live as
  // long as Pcat is used. The first three are untyped because their entries differ in layout
  // between revisions.
  PARSED_PCAT                                       Pcat{};
  std::vector<void *>                               Capability;
  std::vector<void *>                               Interleave;
  std::vector<void *>                               Sku;
  std::vector<RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE *>  Runtime;
  std::vector<CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE *>      Attributes;

  // Call this after the last entry has been added: data () is taken here, and a later push_back
  // may move the array and leave Pcat pointing at freed memory. Changing an existing entry in
  // place is fine and needs no second call.
  void Finish ()
  {
    // Both layouts' arrays are arrays of pointers; the union member is chosen by revision.
    Pcat.pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo         = reinterpret_cast<PLATFORM_CAPABILITY_INFO **>(Capability.data ());
    Pcat.pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo = reinterpret_cast<MEMORY_INTERLEAVE_CAPABILITY_INFO **>(Interleave.data ());
    Pcat.pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable             = reinterpret_cast<SOCKET_SKU_INFO_TABLE **>(Sku.data ());
    Pcat.PlatformCapabilityInfoNum         = static_cast<UINT32>(Capability.size ());
    Pcat.MemoryInterleaveCapabilityInfoNum = static_cast<UINT32>(Interleave.size ());
    Pcat.SocketSkuInfoNum                  = static_cast<UINT32>(Sku.size ());
    Pcat.ppRuntimeInterfaceValConfInput    = Runtime.data ();
    Pcat.RuntimeInterfaceValConfInputNum   = static_cast<UINT32>(Runtime.size ());
    Pcat.ppConfigManagementAttributesInfo  = Attributes.data ();
    Pcat.ConfigManagementAttributesInfoNum = static_cast<UINT32>(Attributes.size ());
  }
};

// The 8-byte sub-table of revisions 1 and 2. The arguments follow the field order, and the length
// is fixed to match.
Bytes
Capability2 (uint8_t Support, uint8_t Capabilities, uint8_t Mode, uint8_t Ras)
{
  return Raw (PLATFORM_CAPABILITY_INFO{ Sub (0, 8), Support, Capabilities, Mode, Ras });
}

// The 14-byte sub-table of the later revisions, with the software input support fixed at 1.
// MaxSets packs two limits: 0x0024 means 4 for each CPU die in the low digit and 2 for each module
// in the next.
Bytes
Capability3 (uint8_t Capabilities, uint8_t Mode, uint16_t MaxSets, uint32_t CacheGiB, uint8_t CacheCapabilities)
{
  return Raw (PLATFORM_CAPABILITY_INFO3{ Sub (0, 14), 1, Capabilities, Mode, MaxSets, CacheGiB, CacheCapabilities });
}

} // namespace

class PcatPrinter : public AcpiPrinter {
protected:
  // Prints a PCAT of Revision holding the sub-tables given, in array order.
  void Print (uint8_t Revision, const std::vector<Bytes> &SubTables)
  {
    // Drops the arrays of the previous print, while the sub-table copies stay in mStore until the
    // test ends. The table numbers go on, so a second Print in the same test is found under
    // Acpi[1].
    mRecord = PcatRecord{};
    for (const Bytes &Table : SubTables) {
      void  *pCopy = mStore.Copy<void>(Table);
      // The type in the bytes decides the array, so the order across arrays in SubTables is lost
      // here and the printer sets its own. Any type other than 0 to 3 goes with the SKU entries,
      // as type 6 does.
      switch (reinterpret_cast<const ACPI_SUB_TABLE_HEADER *>(Table.data ())->Type) {
        case 0: mRecord.Capability.push_back (pCopy); break;
        case 1: mRecord.Interleave.push_back (pCopy); break;
        case 2: mRecord.Runtime.push_back (static_cast<RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE *>(pCopy)); break;
        case 3: mRecord.Attributes.push_back (static_cast<CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE *>(pCopy)); break;
        default: mRecord.Sku.push_back (pCopy); break;
      }
    }
    mRecord.Pcat.pPlatformConfigAttr = mStore.Copy<ACPI_TABLE_HEAD>(Head ("PCAT", Revision, 200));
    // The pointers and counts are only filled in here, once all the pushes are done and just
    // before printing.
    mRecord.Finish ();
    PrintPcat (&mRecord.Pcat, mCtx.get ());
  }

  // Kept as a member after Print, so that a test can change an entry and print the same record
  // again.
  PcatRecord  mRecord;
};

TEST_F (PcatPrinter, PlatformCapabilityOfRevisions1And2)
{
  // 0x27 has bits 0, 1, 2 and 5 set and names five modes, because this layout also lists MixedMode
  // when its own bit is clear. The all-zero table below shows the same: 0x0 still reads
  // "MixedMode".
  Print (2, { Capability2 (3, 0x27, 0x15, 0x5) });
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]"),
             (Pairs{ { "Target", "Platform Configurations Attributes Table" } } + HeaderKeys ("PCAT", "0x2", 200)));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x0" }, { "Length", "8 bytes" }, { "TypeEquals", "PlatformCapabilityInfoTable" },
                     { "PMemModuleMgmtSWConfigInputSupport", "0x3 (Yes & Runtime Interface for config validation)" },
                     { "MemoryModeCapabilities", "0x27 (1LM, 2LM, AppDirect, MixedMode, SubNUMA Cluster)" },
                     { "CurrentMemoryMode", "0x15\n         -Current Volatile Memory Mode: 2LM\n         -Allowed Persistent "
                                            "Memory Mode: AppDirect\n         -Allowed Volatile Memory Mode: 1LM or 2LM\n"
                                            "         -SubNUMA Cluster Mode Enabled" },
                     { "PersistentMemoryRASCapability", "0x5 (Mirroring, Migration)\n" } }));

  Print (1, { Capability2 (0, 0, 0, 0) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"MemoryModeCapabilities"), "0x0 (MixedMode)");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"PMemModuleMgmtSWConfigInputSupport"), "0x0 (No)");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"PersistentMemoryRASCapability"), "0x0\n");
}

TEST_F (PcatPrinter, PlatformCapabilityOfLaterRevisions)
{
  // The 0x04 in the mode byte allows AppDirect and leaves both volatile entries at 1LM. The set
  // limit 0x24 is split into 4 for each die and 2 for each module.
  Print (0x32, { Capability3 (0x17, 0x04, 0x0024, 16, 0) });
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x0" }, { "Length", "14 bytes" }, { "TypeEquals", "PlatformCapabilityInfoTable" },
                     { "PMemModuleMgmtSWConfigInputSupport", "0x1 (Yes)" },
                     { "MemoryModeCapabilities", "0x17 (1LM, 2LM, AppDirect, MixedMode)" },
                     { "CurrentMemoryMode", "0x4\n         -Current Volatile Memory Mode: 1LM\n         -Allowed Persistent "
                                            "Memory Mode: AppDirect\n         -Allowed Volatile Memory Mode: 1LM" },
                     { "MaxPMInterleaveSets", "0x24\n         -Per CPU Die: 0x4\n         -Per PMem module: 0x2" },
                     { "CacheCapabilities", "0x0\n         -MemoryMode: None" },
                     { "DDRCacheSize", "16 GiB per DDR DIMM\n" } }));

  // With both low bits set the two cache kinds are named together, against "None" for the 0 above.
  Print (0x31, { Capability3 (0x07, 0x00, 0, 0, 3) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"CacheCapabilities"), "0x3\n         -MemoryMode: In-tile, Cross-tile");

  // The cache capability byte is 3 again, but at revision 0x12 it gets no key at all, and
  // DDRCacheSize stays the last one.
  Print (0x12, { Capability3 (0x00, 0x3F, 0, 8, 3) });
  const Pairs  Keys12 = Keys (u"/AcpiList/Acpi[2]/Type[0]");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[2]/Type[0]", u"CacheCapabilities"), "<missing>");
  EXPECT_EQ (Keys12.back ().first, "DDRCacheSize");
  // Nothing to name: the byte alone.
  EXPECT_EQ (Value (u"/AcpiList/Acpi[2]/Type[0]", u"MemoryModeCapabilities"), "0x0");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[2]/Type[0]", u"CurrentMemoryMode"), "0x3f");
}

TEST_F (PcatPrinter, InterleaveCapabilityOfBothLayouts)
{
  // No formats, so the sub-table is its 12 fixed bytes. Mode 3 is named AppDirect, while the 7 in
  // the next table has no name and prints as the number alone. The alignment of 26 prints as 0x1a.
  Print (1, { Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO{ Sub (1, 12), 3, {}, 26, 0 }) });
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x1" }, { "Length", "12 bytes" }, { "TypeEquals", "MemoryInterleaveCapabilityTable" },
                     { "MemoryMode", "0x3 (AppDirect)" }, { "NumberOfInterleaveFormatsSupported", "0x0" },
                     { "InterleaveAlignmentSize", "0x1a\n" } }));

  // In this layout each format word carries its own sizes. 0x80010102 splits into 0x02 for the
  // channel (128B), 0x01 for the iMC (64B), 0x01 for 1-way and bit 31 for recommended. 0x001F4004
  // gives 0x04 (256B), 0x40 (4KB), five ways from 0x1F, and bit 31 clear.
  Print (2, { Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO{ Sub (1, 20), 7, {}, 26, 2 }) + Raw (uint32_t{ 0x80010102 }) +
              Raw (uint32_t{ 0x001F4004 }) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"MemoryMode"), "0x7");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"InterleaveFormatSupported(0)"),
             "0x80010102\n         -Recommended\n         -Channel interleave size: 128B\n         -iMC interleave size: "
             "64B\n         -Channel ways: 1-way");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"InterleaveFormatSupported(1)"),
             "0x1f4004\n         -Not recommended\n         -Channel interleave size: 256B\n         -iMC interleave size: "
             "4KB\n         -Channel ways: 1-way, 2-way, 3-way, 4-way, 6-way");

  // The size word serves every format of the later layout; the ways come
  // from the number of positions.
  Print (0x12, { Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO3{ Sub (1, 24), 3, {}, 26, 0x4040, 0x0024, 2 }) +
                 Raw (uint32_t{ 0x1003F }) + Raw (uint32_t{ 0x001F }) });
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[2]/Type[0]"),
             (Pairs{ { "TableType", "0x1" }, { "Length", "24 bytes" }, { "TypeEquals", "MemoryInterleaveCapabilityTable" },
                     { "MemoryMode", "0x3 (AppDirect)" }, { "NumberOfInterleaveFormatsSupported", "0x2" },
                     { "InterleaveFormatSupported(0)", "0x1003f\n         -Recommended\n         -Channel interleave size: "
                                                       "4KB\n         -iMC interleave size: 4KB\n         -Channel ways: 6-way" },
                     { "InterleaveFormatSupported(1)", "0x1f\n         -Not recommended\n         -Channel interleave size: "
                                                       "4KB\n         -iMC interleave size: 4KB" },
                     { "InterleaveAlignmentSize", "0x1a" },
                     { "MaxPMInterleaveSetsPerMemType", "0x24\n         -Per CPU Die: 0x4\n         -Per PMem module: 0x2\n" } }));
}

TEST_F (PcatPrinter, InterleaveFormatsOnlyWithinTheSubTable)
{
  // 40 formats are claimed, but 16 bytes hold the 12 fixed ones and a single format. The count is
  // printed as found, 0x28, and the list ends after entry 0.
  Print (2, { Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO{ Sub (1, 16), 3, {}, 26, 40 }) + Raw (uint32_t{ 0x80010102 }) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[0]", u"NumberOfInterleaveFormatsSupported"), "0x28");
  EXPECT_NE (Value (u"/AcpiList/Acpi[0]/Type[0]", u"InterleaveFormatSupported(0)"), "<missing>");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[0]", u"InterleaveFormatSupported(1)"), "<missing>");

  // Nine formats are claimed and the length leaves room for none. The fixed fields must still be
  // printed, which the alignment shows.
  Print (0x13, { Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO3{ Sub (1, 16), 3, {}, 26, 0, 0, 9 }) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"InterleaveFormatSupported(0)"), "<missing>");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"InterleaveAlignmentSize"), "0x1a");
}

TEST_F (PcatPrinter, ValidationInterfaceAttributesAndSkus)
{
  RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE  Interface{};
  CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE      Attributes{};
  const uint8_t                                     Guid[16] = { 0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F, 0x80, 0x41,
                                                                 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09 };

  Interface.Header             = Sub (2, sizeof (Interface));
  Interface.AddressSpaceCmd    = { 0, 8, 0, 1, 0xFE001000ull };
  Interface.OperationTypeCmd   = 1;
  Interface.ValueCmd           = 0xA5A5A5A5A5A5A5A5ull;
  Interface.MaskCmd            = 0xFF;
  Interface.AddressSpaceStatus = { 1, 8, 0, 1, 0xFE001008ull };
  Interface.OperationTypeStatus = 2;
  Interface.MaskStatus         = 0x8000000000000001ull;
  // The length includes eight bytes of data behind the fixed fields; they are added as Bytes (8)
  // when the table is printed.
  Attributes.Header   = Sub (3, sizeof (Attributes) + 8);
  Attributes.VendorID = 0x3C1F;
  std::memcpy (Attributes.Guid, Guid, 16);

  // The SKU table is passed first and yet comes out as Type[2]: the validation interface and the
  // attributes are printed before it.
  Print (0x12, { Raw (DIE_SKU_INFO_TABLE{ Sub (6, 32), 1, 1, 100, 200, 300 }), Raw (Interface),
                 Raw (Attributes) + Bytes (8) });
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "0x2" }, { "Length", "64 bytes" },
                     { "TypeEquals", "Re-configurationInputValidationInterfaceTable" }, { "AddressSpaceID", "0x0" },
                     { "BitWidth", "0x8" }, { "BitOffset", "0x0" }, { "AccessSize", "0x1" }, { "Address", "0xfe001000" },
                     { "OperationType", "0x2" }, { "Value", "0xa5a5a5a5a5a5a5a5" }, { "Mask", "0x8000000000000001\n" },
                     { "GASStructure", "Unknown" } }));
  const Pairs  AttributeKeys = Keys (u"/AcpiList/Acpi[0]/Type[1]");
  // An assertion rather than an expectation, because the lines below index the keys up to 5.
  ASSERT_EQ (AttributeKeys.size (), 6u);
  EXPECT_EQ (AttributeKeys[3], (std::pair<std::string, std::string>{ "VendorID", "0x3c1f" }));
  EXPECT_EQ (AttributeKeys[4], (std::pair<std::string, std::string>{ "GUID", "5d4c3b2a-7f6e-4180-92a3-b4c5d6e7f809" }));
  EXPECT_EQ (AttributeKeys[5].first, "GUIDDataPointer");
  // Of the data pointer only the key and the closing newline are compared; the text between them
  // is left open.
  EXPECT_EQ (AttributeKeys[5].second.back (), '\n');
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[2]"),
             (Pairs{ { "TableType", "0x6" }, { "Length", "32 bytes" }, { "TypeEquals", "SocketSkuInfoTable" },
                     { "SocketID", "0x1" }, { "DieID", "0x1" }, { "MappedMemorySizeLimit", "100" },
                     { "TotalMemorySizeMappedToSpa", "200" }, { "CachingMemorySize", "300\n" } }));

  // The same type and length at revision 2 are read as the socket layout, so the second number
  // gets no DieID key.
  Print (2, { Raw (SOCKET_SKU_INFO_TABLE{ Sub (6, 32), 1, 0, 100, 200, 300 }) });
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"DieID"), "<missing>");
}

TEST_F (PcatPrinter, OrderOfTheArraysAndAnAbsentEntry)
{
  // Passed as SKU, capability, interleave, and printed by array as 0x0, 0x1, 0x6.
  Print (0x12, { Raw (DIE_SKU_INFO_TABLE{ Sub (6, 32), 0, 0, 1, 2, 3 }), Capability3 (7, 0, 0, 0, 0),
                 Raw (MEMORY_INTERLEAVE_CAPABILITY_INFO3{ Sub (1, 16), 3, {}, 26, 0, 0, 0 }) });
  std::vector<std::string>  Types;
  for (DATA_SET *pType : Children (mCtx.Node (u"/AcpiList/Acpi[0]"))) {
    Types.push_back (Narrow (FindKeyValuePair (pType, u"TableType")->ValueStr));
  }
  EXPECT_EQ (Types, (std::vector<std::string>{ "0x0", "0x1", "0x6" }));

  // An absent entry ends the table there.
  mRecord.Interleave[0] = nullptr;
  PrintPcat (&mRecord.Pcat, mCtx.get ());
  EXPECT_EQ (Children (mCtx.Node (u"/AcpiList/Acpi[1]")).size (), 1u);
  // Neither null call adds a table, so the root keeps the two printed before.
  PrintPcat (nullptr, mCtx.get ());
  PrintPcatTable (nullptr, mCtx.get ());
  EXPECT_EQ (Children (Root ()).size (), 2u);
}

//
// PMTT
//

namespace {

// The 12 bytes at the start of every revision 2 node: type, length and flags with both reserved
// fields 0, and then the number of devices below it, which is printed as NumOfMemoryDevices.
PMTT_COMMON_HEADER
Common (uint8_t Type, uint16_t Length, uint16_t Flags, uint32_t Children)
{
  return PMTT_COMMON_HEADER{ { Type, 0, Length, Flags, 0 }, Children };
}

// Type 0xFF says only that the node is vendor-defined; what it is follows from the UUID. Reserved3
// gets a value other than 0 so that the test can see it come from the right place.
Bytes
Vendor (const EFI_GUID &Uuid, uint16_t Id)
{
  PMTT_VENDOR_ID_NODE  Node{};

  Node.Vendor.Header = Common (0xFF, sizeof (Node), 2, 1);
  std::memcpy (Node.Vendor.TypeUuid, &Uuid, 16);
  Node.Id        = Id;
  Node.Reserved3 = 7;
  return Raw (Node);
}

} // namespace

class PmttPrinter : public AcpiPrinter {
protected:
  // The head always gives the full length. Cut then takes bytes off the end of both the buffer and
  // the size that is passed, so the two disagree as in a truncated table.
  void Print (const Bytes &Nodes, uint8_t Revision = 2, uint32_t Devices = 1, int Cut = 0)
  {
    Bytes  Table = Head ("PMTT", Revision, static_cast<uint32_t>(40 + Nodes.size ()), Devices) + Nodes;

    Table.resize (Table.size () - static_cast<size_t>(Cut));
    PrintPmtt (mStore.Copy<void>(Table), static_cast<UINT32>(Table.size ()), mCtx.get ());
  }

  std::vector<std::string> Kinds (const CHAR16 *pTable)
  {
    std::vector<std::string>  Out;

    for (DATA_SET *pType : Children (mCtx.Node (pTable))) {
      KEY_VALUE  *pKind = FindKeyValuePair (pType, u"TableType");
      // A node printed without a kind appears as "-", so it still takes its place in the list and
      // the positions of the others can be checked.
      Out.push_back (pKind != nullptr ? Narrow (pKind->ValueStr) : "-");
    }

    return Out;
  }
};

TEST_F (PmttPrinter, Revision2SocketControllerModule)
{
  // 40 bytes of head and three nodes of 16 make the 88 in the header. The nodes count one another
  // as children, yet all three come out side by side under the table.
  Print (Raw (PMTT_SOCKET{ Common (0, 16, 3, 1), 0, 0 }) + Raw (PMTT_IMC{ Common (1, 16, 2, 1), 1, 0 }) +
         Raw (PMTT_MODULE{ Common (2, 16, 6, 0), 0x1234 }));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]"), (Pairs{ { "Target", "Platform Memory Topology Table" } } +
                                             HeaderKeys ("PMTT", "0x2", 88) + Pairs{ { "NumOfMemoryDevices", "1" } }));
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[0]"), (std::vector<std::string>{ "Socket", "iMC", "MODULE" }));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "Socket" }, { "Type", "0" }, { "Reserved1", "0" }, { "Length", "16" }, { "Flags", "3" },
                     { "Reserved2", "0" }, { "NumOfMemoryDevices", "1" }, { "SocketId", "0" }, { "Reserved3", "0" } }));
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[1]", u"MemControllerId"), "1");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"SmbiosHandle"), "0x00001234");
}

TEST_F (PmttPrinter, Revision2VendorNodes)
{
  const EFI_GUID  Die   = PMTT_TYPE_DIE_UUID;
  const EFI_GUID  Other = { 0x01020304, 0x0506, 0x0708, { 9, 10, 11, 12, 13, 14, 15, 16 } };

  // The two known UUIDs give a kind and an identifier key ahead of the common fields. The unknown
  // one in the middle starts with "Type" and shows its UUID, and the walk goes on to the slot
  // behind it.
  Print (Vendor (Die, 3) + Vendor (Other, 4) + Vendor (PMTT_TYPE_SLOT_UUID, 1));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[0]"),
             (Pairs{ { "TableType", "Die" }, { "DieId", "3" }, { "Type", "255" }, { "Reserved1", "0" }, { "Length", "32" },
                     { "Flags", "2" }, { "Reserved2", "0" }, { "NumOfMemoryDevices", "1" },
                     { "TypeUUID", "a2555053-cde4-40a5-8076-00e3aba6caa7" }, { "Reserved3", "7" } }));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[1]").front ().first, "Type");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[1]", u"TypeUUID"), "01020304-0506-0708-090a-0b0c0d0e0f10");
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[0]"), (std::vector<std::string>{ "Die", "-", "Slot" }));
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[2]", u"SlotId"), "1");
}

TEST_F (PmttPrinter, Revision1NodesByTheirFixedParts)
{
  PMTT1_IMC  Controller{ { 1, 0, 60, 2, 0 }, 100, 150, 20000, 10000, 64, 64, 0, 2, 5 };

  // The second proximity domain is not shown, and the module after it is
  // read after both domains, 40 bytes after the controller's start.
  const UINT32  SecondDomain = 6;
  // In this revision a node's length covers what is nested in it: 20 for the module, 40 + 20 = 60
  // for the controller and 12 + 60 = 72 for the socket. Stepping by those lengths would jump over
  // the children, so known nodes are passed by their own size.
  Print (Raw (PMTT1_SOCKET{ { 0, 0, 72, 3, 0 }, 1, 0 }) + Raw (Controller) + Raw (SecondDomain) +
         Raw (PMTT1_MODULE{ { 2, 0, 20, 6, 0 }, 0x21, 0, 131072, 0x21 }), 1);
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[0]"), (std::vector<std::string>{ "Socket", "iMC", "MODULE" }));
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]", u"NumOfMemoryDevices"), "<missing>");
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[1]"),
             (Pairs{ { "TableType", "iMC" }, { "Type", "1" }, { "Reserved1", "0" }, { "Length", "60" }, { "Flags", "2" },
                     { "Reserved2", "0" }, { "ReadLatency", "100" }, { "WriteLatency", "150" }, { "ReadBW", "20000" },
                     { "WriteBW", "10000" }, { "OptimalAccessUnit", "64" }, { "OptimalAccessAlignment", "64" },
                     { "Reserved3", "0" }, { "NoOfProximityDomains", "2" }, { "ProximityDomainArray", "5" } }));
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]/Type[2]"),
             (Pairs{ { "TableType", "MODULE" }, { "Type", "2" }, { "Reserved1", "0" }, { "Length", "20" }, { "Flags", "6" },
                     { "Reserved2", "0" }, { "PhysicalComponentId", "33" }, { "Reserved3", "0" }, { "SizeOfDimm", "131072" },
                     { "SmbiosHandle", "0x00000021" } }));
}

TEST_F (PmttPrinter, TablesWithoutNodesAndOtherRevisions)
{
  Print ({});
  // The target, nine header keys and the device count make 11.
  EXPECT_EQ (Keys (u"/AcpiList/Acpi[0]").size (), 11u);
  EXPECT_TRUE (Children (mCtx.Node (u"/AcpiList/Acpi[0]")).empty ());

  // A revision other than 1 and 2 prints nothing and takes no number, so the table after it is
  // Acpi[1].
  Print ({}, 3);
  Print (Raw (PMTT_SOCKET{ Common (0, 16, 3, 1), 0, 0 }));
  EXPECT_EQ (Children (Root ()).size (), 2u);
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[1]"), (std::vector<std::string>{ "Socket" }));
  PrintPmtt (nullptr, 0, mCtx.get ());
  // Twenty bytes are less than a table head, so nothing is printed, just as for the null table
  // above.
  PrintPmtt (Head ("PMTT", 2, 40).data (), 20, mCtx.get ());
  EXPECT_EQ (Children (Root ()).size (), 2u);
}

TEST_F (PmttPrinter, DamagedNodesEndTheWalkWithinTheTable)
{
  const Bytes  Socket = Raw (PMTT_SOCKET{ Common (0, 16, 3, 1), 0, 0 });

  // A node cut short by the end of the table is not read.
  Print (Socket + Socket, 2, 1, 4);
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[0]"), (std::vector<std::string>{ "Socket" }));

  // A header that claims more than the bytes there are.
  Bytes  Table = Head ("PMTT", 2, 400) + Socket;
  PrintPmtt (mStore.Copy<void>(Table), static_cast<UINT32>(Table.size ()), mCtx.get ());
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[1]"), (std::vector<std::string>{ "Socket" }));

  // An unknown node is stepped over by its own length; one whose length
  // cannot move the walk on ends it.
  Print (Raw (Common (7, 20, 2, 0)) + Bytes (8) + Socket + Raw (Common (7, 0, 2, 0)) + Socket);
  EXPECT_EQ (Kinds (u"/AcpiList/Acpi[2]"), (std::vector<std::string>{ "Socket" }));
  // A length of 4 is less than the 8-byte node header, so the walk ends and the table has no
  // children. With the 8 of the next print it moves on and finds the socket.
  Print (Raw (PMTT_NODE_HEADER{ 9, 0, 4, 0, 0 }) + Raw (PMTT1_SOCKET{ { 0, 0, 12, 3, 0 }, 2, 0 }), 1);
  EXPECT_EQ (Children (mCtx.Node (u"/AcpiList/Acpi[3]")).size (), 0u);
  Print (Raw (PMTT_NODE_HEADER{ 9, 0, 8, 0, 0 }) + Raw (PMTT1_SOCKET{ { 0, 0, 12, 3, 0 }, 2, 0 }), 1);
  EXPECT_EQ (Value (u"/AcpiList/Acpi[4]/Type[0]", u"SocketId"), "2");
}

//
// Numbering
//

TEST_F (AcpiPrinter, TablesAreNumberedInPrintOrderAndSubTablesPerTable)
{
  PARSED_NFIT          Nfit{};
  PARSED_PCAT          Pcat{};
  // These two structures are locals used without a copy, which works because the printing is done
  // before they go out of scope.
  NFIT_SMBIOS          Smbios{ Sub (3, 8), 0 };
  NFIT_SMBIOS          *Smbioses[] = { &Smbios };
  SOCKET_SKU_INFO_TABLE  Sku{ Sub (6, 32), 0, 0, 1, 2, 3 };
  SOCKET_SKU_INFO_TABLE  *Skus[] = { &Sku };
  const Bytes          Pmtt = Head ("PMTT", 2, 56) + Raw (PMTT_SOCKET{ { { 0, 0, 16, 3, 0 }, 0 }, 0, 0 });

  Nfit.pFit           = mStore.Copy<ACPI_TABLE_HEAD>(Head ("NFIT", 1, 48));
  Nfit.ppSmbiosTbles  = Smbioses;
  Nfit.SmbiosTblesNum = 1;
  Pcat.pPlatformConfigAttr                      = mStore.Copy<ACPI_TABLE_HEAD>(Head ("PCAT", 2, 72));
  Pcat.pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable = Skus;
  Pcat.SocketSkuInfoNum                         = 1;

  // The three printers share one table counter, so the indexes follow the order of these calls,
  // while the sub-table index starts again at 0 in each table.
  PrintNFit (&Nfit, mCtx.get ());
  PrintPcat (&Pcat, mCtx.get ());
  PrintPmtt (mStore.Copy<void>(Pmtt), static_cast<UINT32>(Pmtt.size ()), mCtx.get ());
  EXPECT_EQ (Value (u"/AcpiList/Acpi[0]/Type[0]", u"TypeEquals"), "Smbios\n");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]", u"Signature"), "PCAT");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[1]/Type[0]", u"TypeEquals"), "SocketSkuInfoTable");
  EXPECT_EQ (Value (u"/AcpiList/Acpi[2]/Type[0]", u"TableType"), "Socket");
  EXPECT_EQ (Children (Root ()).size (), 3u);

  // A new command run numbers from 0 again.
  printertest::Context  Next;
  DATA_SET              *pTable = nullptr;
  // A new context alone is not enough, because the counter lives outside it: without the reset
  // this table would carry on as number 3 and the lookup of Acpi[0] would not find it.
  ResetAcpiPrinterState ();
  PrintPcat (&Pcat, Next.get ());
  ASSERT_EQ (LookupDataSet (Next.get (), u"/AcpiList/Acpi[0]", &pTable), EFI_SUCCESS);
  EXPECT_EQ (Narrow (FindKeyValuePair (pTable, u"Signature")->ValueStr), "PCAT");
  // A single child shows that the new context holds only what was printed after the reset.
  EXPECT_EQ (Children (pTable).size (), 1u);
}
