// The simulated platform's tables parsed and printed: every structure, sub-
// table and node becomes one data set, in every PCAT revision and both PMTT
// revisions.

#include "AcpiTestSupport.h"

#include <Library/BaseLib.h>
#include <common/AcpiPrinter.h>

#include "common/PrinterTestSupport.h"

using namespace acpitest;

namespace {

// Builds a simulated platform, parses its tables, prints them into one display context and then
// checks the resulting data set tree. The test is parameterised on a PCAT and a PMTT revision,
// which shape both the simulated tables and the expected output. Small helpers flatten a data
// set's direct children into a vector, read a key as a narrow string, and count PMTT nodes from
// the raw bytes, so that the expected count doesn't come from the printer under test. The printer
// keeps state between calls, so the fixture resets it around each case.
std::vector<DATA_SET *>
Children (DATA_SET *pDataSet)
{
  std::vector<DATA_SET *>  Out;

  for (LIST_NODE *pNode = GetFirstListNode (&pDataSet->ChildList); !IsListEnd (&pDataSet->ChildList, pNode);
       pNode = GetNextListNode (&pDataSet->ChildList, pNode))
  {
    Out.push_back (BASE_CR (pNode, DATA_SET, Link));
  }

  return Out;
}

std::string
Value (DATA_SET *pDataSet, const CHAR16 *pKey)
{
  KEY_VALUE  *pPair = FindKeyValuePair (pDataSet, pKey);

  // The marker stands in for an absent key, so callers can test presence and absence with a plain
  // string comparison.
  return pPair == nullptr ? "<missing>" : printertest::Narrow (pPair->ValueStr);
}

// The nodes of a PMTT in table order: revision 2 lists them flat, revision
// 1 nests them, each node's fixed part followed by its children.
size_t
PmttNodes (const Bytes &Table, uint8_t Revision)
{
  size_t  Count  = 0;
  // Nodes start at byte 40, after the table's leading fields.
  size_t  Offset = 40;

  while (Offset < Table.size ()) {
    const uint8_t  Type = Table[Offset];
    Count++;
    if (Revision == 2) {
      // Revision 2 nodes carry their own 16-bit length at offset 2; the walk relies on it being
      // non-zero to advance.
      Offset += Peek<uint16_t>(Table, Offset + 2);
    } else {
      // Stepping over only the fixed part lands on the first child, so nested nodes are counted
      // too. A type 0 node at 40 leads to 52, a type 1 node there to 88, and another type there to
      // 108.
      Offset += Type == 0 ? 12 : Type == 1 ? 36 : 20;
    }
  }

  return Count;
}

} // namespace

class PrintedTables : public PlatformTablesTest, public ::testing::WithParamInterface<std::tuple<uint8_t, uint8_t>> {
protected:
  void SetUp () override { ResetAcpiPrinterState (); }
  void TearDown () override
  {
    ResetAcpiPrinterState ();
    PlatformTablesTest::TearDown ();
  }
};

TEST_P (PrintedTables, EveryStructureBecomesOneDataSet)
{
  const uint8_t  PcatRevision = std::get<0>(GetParam ());
  const uint8_t  PmttRevision = std::get<1>(GetParam ());
  sim::Topology  Topo;

  Topo.PcatRevision    = PcatRevision;
  Topo.PmttRevision    = PmttRevision;
  Topo.PcatExtraTables = true;
  const sim::Platform  P = MakePlatform (Topo);
  ASSERT_EQ (ParsePlatform (P), EFI_SUCCESS);

  printertest::Context  Ctx;
  const Bytes           PmttBytes = sim::BuildPmtt (P);
  const Exact           Pmtt (PmttBytes);
  // The print order fixes the indexes used below: NFIT is 0, PCAT 1 and PMTT 2. PMTT is printed
  // from its raw bytes, the other two from their parsed form.
  PrintNFit (gPlatformTables.pParsedNfit, Ctx.get ());
  PrintPcat (gPlatformTables.pParsedPcat, Ctx.get ());
  PrintPmtt (Pmtt.get (), Pmtt.size (), Ctx.get ());

  const std::vector<DATA_SET *>  Tables = Children (Ctx.Node (ACPI_LIST_ROOT_PATH));
  // An assertion rather than an expectation, because the later checks index into this vector.
  ASSERT_EQ (Tables.size (), 3u);

  const PARSED_NFIT  *pNfit = gPlatformTables.pParsedNfit;
  EXPECT_EQ (Value (Tables[0], u"Target"), "NVDIMM Firmware Interface Table");
  EXPECT_EQ (Value (Tables[0], u"Length"), std::to_string (sim::BuildNfit (P).size ()) + " bytes");
  // One child is expected per parsed structure, whatever its type, so the counts of the six kinds
  // are added up.
  EXPECT_EQ (Children (Tables[0]).size (),
             pNfit->SpaRangeTblesNum + pNfit->NvDimmRegionMappingStructuresNum + pNfit->InterleaveTblesNum +
             pNfit->ControlRegionTblesNum + pNfit->FlushHintTblesNum + pNfit->PlatformCapabilitiesTblesNum);
  for (DATA_SET *pType : Children (Tables[0])) {
    EXPECT_NE (Value (pType, u"TypeEquals"), "<missing>");
  }

  // Capability, interleave, validation interface, attributes, one SKU per die.
  const std::vector<DATA_SET *>  PcatTypes = Children (Tables[1]);
  EXPECT_EQ (Value (Tables[1], u"Revision"), printertest::Take (CatSPrint (nullptr, u"0x%x", PcatRevision)));
  // Four fixed entries plus two SKU entries make six.
  ASSERT_EQ (PcatTypes.size (), 6u);
  EXPECT_EQ (Value (PcatTypes[0], u"TypeEquals"), "PlatformCapabilityInfoTable");
  EXPECT_EQ (Value (PcatTypes[1], u"TypeEquals"), "MemoryInterleaveCapabilityTable");
  EXPECT_EQ (Value (PcatTypes[2], u"TypeEquals"), "Re-configurationInputValidationInterfaceTable");
  EXPECT_EQ (Value (PcatTypes[3], u"TypeEquals"), "ConfigurationManagementAttributesExtensionTable");
  EXPECT_EQ (Value (PcatTypes[4], u"MappedMemorySizeLimit"), std::to_string (P.Topo.SocketMappedLimit));
  EXPECT_EQ (Value (PcatTypes[1], u"InterleaveFormatSupported(1)") != "<missing>", true);
  // Comparing presence with the revision check also fails when the key is printed for a revision
  // that shouldn't have it.
  EXPECT_EQ (Value (PcatTypes[0], u"DDRCacheSize") != "<missing>", IS_PCAT_REVISION_3 (PcatRevision));
  EXPECT_EQ (Value (PcatTypes[0], u"CacheCapabilities") != "<missing>", IS_PCAT_REVISION_31 (PcatRevision));

  EXPECT_EQ (Value (Tables[2], u"Target"), "Platform Memory Topology Table");
  // Nodes are expected as direct children of the table's data set even in revision 1, where the
  // table itself nests them.
  EXPECT_EQ (Children (Tables[2]).size (), PmttNodes (PmttBytes, PmttRevision));
  EXPECT_EQ (Value (Children (Tables[2])[0], u"TableType"), "Socket");
  EXPECT_EQ (Value (Tables[2], u"NumOfMemoryDevices") != "<missing>", PmttRevision == 2);
}

// Seven PCAT revisions times two PMTT revisions give 14 cases.
INSTANTIATE_TEST_SUITE_P (
  EveryPcatRevisionAndPmttRevision,
  PrintedTables,
  ::testing::Combine (::testing::Values (uint8_t{ 1 }, uint8_t{ 2 }, uint8_t{ 0x11 }, uint8_t{ 0x12 }, uint8_t{ 0x13 },
                                         uint8_t{ 0x31 }, uint8_t{ 0x32 }),
                      ::testing::Values (uint8_t{ 1 }, uint8_t{ 2 }))
  );
