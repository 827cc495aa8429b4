// The topology and the interleave-set map list.

#include "AcpiTestSupport.h"

#include <core/Topology.h>

using namespace acpitest;

namespace {

std::vector<uint32_t>
Maps (const UINT32 *pList)
{
  std::vector<uint32_t>  Out;

  for (; *pList != 0; pList++) {
    Out.push_back (*pList);
  }

  return Out;
}

Bytes
Pcat3 (uint8_t Revision, const std::vector<uint32_t> &Formats)
{
  sim::layout::PcatInterleaveCapability3  Interleave{};
  Table                                   Pcat ("PCAT", Revision);

  Interleave.Head        = { 1, static_cast<uint16_t>(sizeof (Interleave) + 4 * Formats.size ()) };
  Interleave.MemoryMode  = 3;
  Interleave.FormatCount = static_cast<uint16_t>(Formats.size ());
  Pcat.Add (Interleave);
  for (uint32_t Format : Formats) {
    Bytes  Word (4);
    std::memcpy (Word.data (), &Format, 4);
    Pcat.AddBytes (Word);
  }

  return Pcat.Finish ();
}

} // namespace

TEST_F (PlatformTablesTest, BuiltInMapsWithoutPlatformMaps)
{
  UINT8   iMCs = 0;
  UINT8   Channels = 0;
  UINT32  *pList = nullptr;

  ASSERT_EQ (GetTopologyAndInterleaveSetMapInfo (&iMCs, &Channels, &pList), EFI_SUCCESS);
  EXPECT_EQ (iMCs, 2);
  EXPECT_EQ (Channels, 3);
  EXPECT_EQ (Maps (pList), (std::vector<uint32_t>{ 0x3F, 0x1B, 0x2D, 0x36, 0x07, 0x38, 0x09, 0x12, 0x24, 0x03, 0x05, 0x06,
                                                   0x18, 0x28, 0x30, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20 }));
  ReleasePool (pList);

  // A PCAT of revision 2 has no maps either.
  const Exact  Pcat (Table ("PCAT", 2).Finish ());
  ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
  ASSERT_EQ (GetTopologyAndInterleaveSetMapInfo (nullptr, nullptr, &pList), EFI_SUCCESS);
  EXPECT_EQ (Maps (pList).size (), 21u);
  ReleasePool (pList);
}

TEST_F (PlatformTablesTest, PlatformMapsThenSinglePositions)
{
  UINT32  *pList = nullptr;

  const Exact  Pcat (Pcat3 (0x12, { 0x1003F, 0x09 }));
  ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
  ASSERT_EQ (GetTopologyAndInterleaveSetMapInfo (nullptr, nullptr, &pList), EFI_SUCCESS);
  EXPECT_EQ (Maps (pList), (std::vector<uint32_t>{ 0x3F, 0x09, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20 }));
  ReleasePool (pList);
}

TEST_F (PlatformTablesTest, TopologyOfThePmtt)
{
  UINT8   iMCs = 9;
  UINT8   Channels = 9;
  UINT32  *pList = nullptr;

  // A PMTT without dies gives no positions at all.
  const Exact  Pmtt (Table ("PMTT", 2).Add (sim::layout::PmttSocket2{ { 0, 0, 16, 3, 0, 0 }, 0, 0 }).Finish ());
  ASSERT_EQ (ParsePmttTable (Pmtt.get (), Pmtt.size (), &gPlatformTables.pParsedPmtt), EFI_SUCCESS);
  ASSERT_EQ (GetTopologyAndInterleaveSetMapInfo (&iMCs, &Channels, &pList), EFI_SUCCESS);
  EXPECT_EQ (iMCs, 0);
  EXPECT_EQ (Channels, 0);
  EXPECT_EQ (Maps (pList).size (), 15u);
  ReleasePool (pList);
  FreePlatformTables ();

  // The platform's own shape.
  sim::Topology  Topo;
  Topo.ControllersPerDie     = 4;
  Topo.ChannelsPerController = 2;
  ASSERT_EQ (ParsePlatform (MakePlatform (Topo)), EFI_SUCCESS);
  ASSERT_EQ (GetTopologyAndInterleaveSetMapInfo (&iMCs, &Channels, &pList), EFI_SUCCESS);
  EXPECT_EQ (iMCs, 4);
  EXPECT_EQ (Channels, 2);
  const std::vector<uint32_t>  List = Maps (pList);
  ASSERT_GE (List.size (), 8u);
  EXPECT_EQ (List.back (), 0x80u);
  ReleasePool (pList);
}

TEST_F (PlatformTablesTest, MorePositionsThanAMapHoldsAreRefused)
{
  UINT32  *pList = reinterpret_cast<UINT32 *>(this);

  ASSERT_EQ (ParsePlatform (MakePlatform (0x12, 2)), EFI_SUCCESS);
  gPlatformTables.pParsedPmtt->iMCsNumPerDie     = 6;
  gPlatformTables.pParsedPmtt->ChannelsNumPeriMC = 6;
  EXPECT_EQ (GetTopologyAndInterleaveSetMapInfo (nullptr, nullptr, &pList), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pList, reinterpret_cast<UINT32 *>(this));
}
