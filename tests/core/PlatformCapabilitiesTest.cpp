// The capability queries on the parsed PCAT and PMTT, and the memory-mode
// decision.

#include "AcpiTestSupport.h"

#include <core/PlatformCapabilities.h>
#include <core/PmttMemoryMode.h>

using namespace acpitest;

namespace {

namespace layout = sim::layout;

layout::PcatPlatformCapability2
Capability2 (uint8_t Capabilities, uint8_t CurrentMode, uint8_t ConfigInput = 1)
{
  layout::PcatPlatformCapability2  C{};

  C.Head                     = { 0, sizeof (C) };
  C.MgmtSwConfigInputSupport = ConfigInput;
  C.MemoryModeCapabilities   = Capabilities;
  C.CurrentMemoryMode        = CurrentMode;
  return C;
}

layout::PcatPlatformCapability3
Capability3 (uint8_t Capabilities, uint8_t CurrentMode, uint32_t DdrCacheGiB = 0, uint8_t CacheCapabilities = 0)
{
  layout::PcatPlatformCapability3  C{};

  C.Head                     = { 0, sizeof (C) };
  C.MgmtSwConfigInputSupport = 0;
  C.MemoryModeCapabilities   = Capabilities;
  C.CurrentMemoryMode        = CurrentMode;
  C.MaxPmInterleaveSets      = 0x0024;
  C.DdrCacheSize             = DdrCacheGiB;
  C.CacheCapabilities        = CacheCapabilities;
  return C;
}

// An interleave capability sub-table with its formats.
Bytes
Interleave (uint8_t Revision, const std::vector<uint32_t> &Formats, uint8_t MemoryMode = 3)
{
  Bytes  Out;

  if (IS_PCAT_REVISION_2 (Revision)) {
    layout::PcatInterleaveCapability2  I{};
    I.Head                    = { 1, static_cast<uint16_t>(sizeof (I) + 4 * Formats.size ()) };
    I.MemoryMode              = MemoryMode;
    I.InterleaveAlignmentSize = 26;
    I.FormatCount             = static_cast<uint16_t>(Formats.size ());
    sim::table::Append (Out, I);
  } else {
    layout::PcatInterleaveCapability3  I{};
    I.Head                     = { 1, static_cast<uint16_t>(sizeof (I) + 4 * Formats.size ()) };
    I.MemoryMode               = MemoryMode;
    I.InterleaveAlignmentSize  = 27;
    I.ChannelInterleaveSize    = 0x40;
    I.ControllerInterleaveSize = 0x02;
    I.FormatCount              = static_cast<uint16_t>(Formats.size ());
    sim::table::Append (Out, I);
  }

  for (uint32_t Format : Formats) {
    sim::table::AppendBytes (Out, &Format, 4);
  }

  return Out;
}

layout::PcatSocketSku
Sku (uint16_t Socket, uint16_t Die, uint64_t Limit, uint64_t Mapped, uint64_t Cached)
{
  return layout::PcatSocketSku{ { 6, sizeof (layout::PcatSocketSku) }, Socket, Die, Limit, Mapped, Cached };
}

class Capabilities : public PlatformTablesTest {
protected:
  // Parses a hand-built PCAT into the process's tables.
  void UsePcat (const Bytes &Pcat)
  {
    const Exact  Table (Pcat);

    FreeParsedPcat (&gPlatformTables.pParsedPcat);
    ASSERT_EQ (ParsePcatTable (Table.get (), Table.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
  }

  void UsePmtt (const Bytes &Pmtt)
  {
    const Exact  Table (Pmtt);

    FreeParsedPmtt (&gPlatformTables.pParsedPmtt);
    ASSERT_EQ (ParsePmttTable (Table.get (), Table.size (), &gPlatformTables.pParsedPmtt), EFI_SUCCESS);
  }
};

} // namespace

TEST_F (Capabilities, ModesAndCapabilitiesFromThePlatformCapabilityTable)
{
  UINT32   Mode = 9;
  UINT8    Byte = 0;
  BOOLEAN  Change = TRUE;

  // Revision 2: 2LM current, App Direct and "1LM or 2LM" allowed.
  UsePcat (Table ("PCAT", 2).Add (Capability2 (0x27, 0x15)).Finish ());
  EXPECT_EQ (CurrentMemoryMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, 1u);
  EXPECT_EQ (AllowedMemoryMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, 1u);
  EXPECT_EQ (CheckMemModeCapabilities (&Byte), EFI_SUCCESS);
  EXPECT_EQ (Byte, 0x37);
  EXPECT_EQ (CheckIfBiosSupportsConfigChange (&Change), EFI_SUCCESS);
  EXPECT_TRUE (Change);

  // Revision 0x13 keeps the firmware's capabilities byte.
  UsePcat (Table ("PCAT", 0x13).Add (Capability3 (0x07, 0x22)).Finish ());
  EXPECT_EQ (CheckMemModeCapabilities (&Byte), EFI_SUCCESS);
  EXPECT_EQ (Byte, 0x07);
  EXPECT_EQ (CurrentMemoryMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, 2u);
  EXPECT_EQ (AllowedMemoryMode (&Mode), EFI_SUCCESS);
  EXPECT_EQ (Mode, 2u);
  EXPECT_EQ (CheckIfBiosSupportsConfigChange (&Change), EFI_SUCCESS);
  EXPECT_FALSE (Change);

  EXPECT_EQ (CurrentMemoryMode (nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CheckMemModeCapabilities (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (Capabilities, TwoPlatformCapabilityTablesFailEveryModeQuery)
{
  UINT32   Mode;
  UINT8    Byte;
  BOOLEAN  Flag = TRUE;
  UINT16   Sets;
  UINT64   Size;

  UsePcat (Table ("PCAT", 0x31).Add (Capability3 (7, 0, 16)).Add (Capability3 (7, 0, 16)).Finish ());
  EXPECT_EQ (CurrentMemoryMode (&Mode), EFI_ABORTED);
  EXPECT_EQ (AllowedMemoryMode (&Mode), EFI_ABORTED);
  EXPECT_EQ (CheckMemModeCapabilities (&Byte), EFI_LOAD_ERROR);
  EXPECT_EQ (CheckIfBiosSupportsConfigChange (&Flag), EFI_LOAD_ERROR);
  EXPECT_FALSE (Flag);
  EXPECT_EQ (RetrieveMaxPMInterleaveSets (&Sets), EFI_NOT_FOUND);
  EXPECT_EQ (RetrievePcatDDRCacheSize (&Size), EFI_NOT_FOUND);
  EXPECT_EQ (CheckIsCrossTileCachingSupported (&Flag), EFI_NOT_FOUND);

  // And so does no PCAT at all.
  FreePlatformTables ();
  EXPECT_EQ (CurrentMemoryMode (&Mode), EFI_ABORTED);
  EXPECT_EQ (CheckMemModeCapabilities (&Byte), EFI_LOAD_ERROR);
  EXPECT_EQ (CheckIsCrossTileCachingSupported (&Flag), EFI_NOT_FOUND);
}

TEST_F (Capabilities, SetLimitDdrCacheAndCrossTileByRevision)
{
  UINT16   Sets = 0;
  UINT64   Size = 0;
  BOOLEAN  CrossTile = TRUE;

  UsePcat (Table ("PCAT", 0x13).Add (Capability3 (7, 0, 16, 2)).Finish ());
  EXPECT_EQ (RetrieveMaxPMInterleaveSets (&Sets), EFI_SUCCESS);
  EXPECT_EQ (Sets, 0x24);
  EXPECT_EQ (RetrievePcatDDRCacheSize (&Size), EFI_NOT_FOUND);
  EXPECT_EQ (CheckIsCrossTileCachingSupported (&CrossTile), EFI_SUCCESS);
  EXPECT_FALSE (CrossTile);

  UsePcat (Table ("PCAT", 0x31).Add (Capability3 (7, 0, 16, 2)).Finish ());
  EXPECT_EQ (RetrievePcatDDRCacheSize (&Size), EFI_SUCCESS);
  EXPECT_EQ (Size, 17179869184ull);
  EXPECT_EQ (CheckIsCrossTileCachingSupported (&CrossTile), EFI_SUCCESS);
  EXPECT_TRUE (CrossTile);

  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).Finish ());
  EXPECT_EQ (RetrieveMaxPMInterleaveSets (&Sets), EFI_NOT_FOUND);
  EXPECT_EQ (RetrievePcatDDRCacheSize (&Size), EFI_NOT_FOUND);
}

TEST_F (Capabilities, InterleaveSetMapsAndTheirChannelWays)
{
  const struct {
    std::vector<uint32_t>  Formats;
    std::vector<uint32_t>  Ways;
  } Cases[] = {
    { { 0x10003, 0x0005, 0x000F }, { 0x2, 0x8, 0x1 } },
    { { 0x0003, 0x0005, 0x000F, 0x0030 }, { 0x2, 0x8, 0x2, 0x1 } },
    { { 0x001F, 0x0007 }, { 0x0, 0x4, 0x1 } },
    { {}, { 0x1 } },
  };

  for (const auto &Case : Cases) {
    UINT32  *pMaps = nullptr;
    UINT32  *pWays = nullptr;
    UINT32  Count  = 0;

    UsePcat (Table ("PCAT", 0x12).Add (Capability3 (7, 0)).AddBytes (Interleave (0x12, Case.Formats)).Finish ());
    ASSERT_EQ (RetrieveInterleaveSetMap (&pMaps, &Count), EFI_SUCCESS);
    ASSERT_EQ (Count, Case.Formats.size ());
    for (UINT32 Index = 0; Index < Count; Index++) {
      EXPECT_EQ (pMaps[Index], Case.Formats[Index] & 0xFFFF);
    }

    ASSERT_EQ (RetrieveChannelWaysFromInterleaveSetMap (&pWays, &Count), EFI_SUCCESS);
    EXPECT_EQ (std::vector<uint32_t>(pWays, pWays + Count), Case.Ways);
    ReleasePool (pMaps);
    ReleasePool (pWays);
  }

  UINT32  *pList = nullptr;
  UINT32  Count  = 0;
  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).AddBytes (Interleave (2, { 0x3 })).Finish ());
  EXPECT_EQ (RetrieveInterleaveSetMap (&pList, &Count), EFI_NOT_FOUND);
  EXPECT_EQ (RetrieveChannelWaysFromInterleaveSetMap (&pList, &Count), EFI_NOT_FOUND);
  EXPECT_EQ (RetrieveInterleaveSetMap (nullptr, &Count), EFI_INVALID_PARAMETER);
}

TEST_F (Capabilities, InterleaveSizesOfBothLayouts)
{
  UINT32  *pChannel = nullptr;
  UINT32  *piMC = nullptr;
  UINT32  *pRecommended = nullptr;
  UINT32  *pWays = nullptr;
  UINT32  Count = 0;
  UINT32  Alignment = 0;
  UINT8   Revision = 0;

  UsePcat (Table ("PCAT", 1).Add (Capability2 (7, 0)).AddBytes (Interleave (1, { 0x80010102, 0x001F4004 })).Finish ());
  ASSERT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &piMC, &pRecommended, &pWays, &Count, &Alignment,
                                                           &Revision), EFI_SUCCESS);
  ASSERT_EQ (Count, 2u);
  EXPECT_EQ (Revision, 1);
  EXPECT_EQ (Alignment, 26u);
  EXPECT_EQ (pChannel[0], 0x02u);
  EXPECT_EQ (piMC[0], 0x01u);
  EXPECT_EQ (pWays[0], 0x001u);
  EXPECT_EQ (pRecommended[0], 1u);
  EXPECT_EQ (pChannel[1], 0x04u);
  EXPECT_EQ (piMC[1], 0x40u);
  EXPECT_EQ (pWays[1], 0x01Fu);
  EXPECT_EQ (pRecommended[1], 0u);
  ReleasePool (pChannel);
  ReleasePool (piMC);
  ReleasePool (pRecommended);
  ReleasePool (pWays);

  UsePcat (Table ("PCAT", 0x32).Add (Capability3 (7, 0)).AddBytes (Interleave (0x32, { 0x3F, 0x09 })).Finish ());
  pRecommended = reinterpret_cast<UINT32 *>(&Count);
  pWays        = reinterpret_cast<UINT32 *>(&Count);
  ASSERT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &piMC, &pRecommended, &pWays, &Count, &Alignment,
                                                           &Revision), EFI_SUCCESS);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (Revision, 0x32);
  EXPECT_EQ (Alignment, 27u);
  EXPECT_EQ (pChannel[0], 0x40u);
  EXPECT_EQ (piMC[0], 0x02u);
  EXPECT_EQ (pRecommended, nullptr);
  EXPECT_EQ (pWays, nullptr);
  ReleasePool (pChannel);
  ReleasePool (piMC);

  // Only App Direct's table counts, and only as the first one.
  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).AddBytes (Interleave (2, { 0x3 }, 1)).Finish ());
  EXPECT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &piMC, nullptr, nullptr, &Count, nullptr, nullptr),
             EFI_NOT_FOUND);
  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).Finish ());
  EXPECT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &piMC, nullptr, nullptr, &Count, nullptr, nullptr),
             EFI_NOT_FOUND);
  EXPECT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (nullptr, &piMC, nullptr, nullptr, &Count, nullptr, nullptr),
             EFI_INVALID_PARAMETER);

  // A record of an unknown revision (no parser makes one) is refused.
  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).AddBytes (Interleave (2, { 0x3 })).Finish ());
  gPlatformTables.pParsedPcat->pPlatformConfigAttr->Header.Revision = 0x20;
  EXPECT_EQ (RetrieveSupportediMcAndChannelInterleaveSizes (&pChannel, &piMC, nullptr, nullptr, &Count, nullptr, &Revision),
             EFI_ABORTED);
  EXPECT_EQ (Revision, 0x20);
  gPlatformTables.pParsedPcat->pPlatformConfigAttr->Header.Revision = 2;
}

TEST_F (Capabilities, SocketSkuLimitsOfRevisions1And2)
{
  UINT64  Value = 1;

  UsePcat (Table ("PCAT", 2).Add (Sku (0, 0, 100, 10, 1)).Add (Sku (1, 0, 200, 20, 2)).Add (Sku (1, 0, 300, 30, 3)).Finish ());
  EXPECT_EQ (RetrievePcatSocketSkuMappedMemoryLimit (1, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 200u);
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (0, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 10u);
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (SOCKET_ID_ALL, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 60u);
  EXPECT_EQ (RetrievePcatSocketSkuCachedMemory (SOCKET_ID_ALL, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 6u);
  EXPECT_EQ (RetrievePcatSocketSkuMappedMemoryLimit (SOCKET_ID_ALL, &Value), EFI_NOT_FOUND);
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (2, &Value), EFI_NOT_FOUND);
  EXPECT_EQ (Value, 0u);
  EXPECT_EQ (RetrievePcatSocketSkuCachedMemory (2, &Value), EFI_NOT_FOUND);
  EXPECT_EQ (RetrievePcatSocketSkuCachedMemory (2, nullptr), EFI_INVALID_PARAMETER);

  UsePcat (Table ("PCAT", 2).Add (Capability2 (7, 0)).Finish ());
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (SOCKET_ID_ALL, &Value), EFI_NOT_FOUND);
}

TEST_F (Capabilities, DieSkuLimitsBelongToLogicalSockets)
{
  sim::Topology  Topo;

  Topo.DiesPerSocket = 2;
  ASSERT_EQ (ParsePlatform (MakePlatform (Topo)), EFI_SUCCESS);

  // Socket 1, die 1 is logical socket 3.
  UsePcat (Table ("PCAT", 0x12).Add (Sku (0, 1, 100, 10, 1)).Add (Sku (1, 1, 300, 30, 3)).Finish ());
  UINT64  Value = 0;
  EXPECT_EQ (RetrievePcatSocketSkuMappedMemoryLimit (3, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 300u);
  EXPECT_EQ (RetrievePcatSocketSkuCachedMemory (1, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 1u);

  // A socket that no entry describes.
  Value = 5;
  EXPECT_EQ (RetrievePcatSocketSkuMappedMemoryLimit (2, &Value), EFI_NOT_FOUND);
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (2, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 0u);
  EXPECT_EQ (RetrievePcatSocketSkuCachedMemory (2, &Value), EFI_SUCCESS);
  EXPECT_EQ (Value, 0u);

  // An entry whose die the PMTT does not know ends the walk.
  UsePcat (Table ("PCAT", 0x12).Add (Sku (0, 7, 100, 10, 1)).Finish ());
  EXPECT_EQ (RetrievePcatSocketSkuTotalMappedMemory (0, &Value), EFI_NOT_FOUND);
}

TEST_F (Capabilities, TopologyFromThePmttOrTheDefault)
{
  UINT32  iMCs = 0;
  UINT32  Channels = 0;

  EXPECT_EQ (RetrievePlatformTopologyFromPmtt (&iMCs, &Channels), EFI_SUCCESS);
  EXPECT_EQ (iMCs, 2u);
  EXPECT_EQ (Channels, 3u);

  UsePmtt (Table ("PMTT", 2).Add (layout::PmttSocket2{ { 0, 0, 16, 3, 0, 0 }, 0, 0 }).Finish ());
  EXPECT_EQ (RetrievePlatformTopologyFromPmtt (&iMCs, &Channels), EFI_SUCCESS);
  EXPECT_EQ (iMCs, 0u);
  EXPECT_EQ (Channels, 0u);
  EXPECT_EQ (RetrievePlatformTopologyFromPmtt (nullptr, &Channels), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RetrievePlatformTopologyFromPmtt (&iMCs, nullptr), EFI_INVALID_PARAMETER);
}

//
// Memory mode allowed
//

namespace {

// A revision 2 PMTT: one socket and die, and per entry one controller with
// the given modules (true for persistent).
Bytes
Pmtt2 (const std::vector<std::vector<bool>> &Controllers)
{
  Table  Pmtt ("PMTT", 2);

  Pmtt.Add (layout::PmttSocket2{ { 0, 0, 16, 3, 0, 1 }, 0, 0 });
  layout::PmttVendor2  Die{};
  Die.Head = { 0xFF, 0, 32, 2, 0, static_cast<uint32_t>(Controllers.size ()) };
  std::memcpy (Die.TypeUuid, sim::table::kDieUuid, 16);
  Pmtt.Add (Die);
  uint32_t  Handle = 0x40;
  for (size_t C = 0; C < Controllers.size (); C++) {
    Pmtt.Add (layout::PmttController2{ { 1, 0, 16, 2, 0, 0 }, static_cast<uint16_t>(C), 0 });
    for (bool Persistent : Controllers[C]) {
      Pmtt.Add (layout::PmttModule2{ { 2, 0, 16, static_cast<uint16_t>(Persistent ? 6 : 2), 0, 0 }, Handle++ });
    }
  }

  return Pmtt.Finish ();
}

// A revision 1 PMTT: sockets of controllers of modules, each Length covering
// its children. A module is {flags, size in MiB}.
struct Module1 {
  uint16_t  Flags;
  uint32_t  SizeMiB;
};

Bytes
Pmtt1 (const std::vector<std::vector<std::vector<Module1>>> &Sockets, uint16_t ControllerFlags = 2)
{
  Table  Pmtt ("PMTT", 1);

  for (const auto &Controllers : Sockets) {
    Bytes  SocketBody;
    for (const auto &Modules : Controllers) {
      layout::PmttController1  Controller{};
      Bytes                    ControllerBytes;
      Controller.Head                 = { 1, 0, 0, ControllerFlags, 0 };
      Controller.ProximityDomainCount = 1;   // the one domain the layout holds
      sim::table::Append (ControllerBytes, Controller);
      for (const Module1 &M : Modules) {
        layout::PmttModule1  Module{};
        Module.Head    = { 2, 0, sizeof (Module), M.Flags, 0 };
        Module.SizeMiB = M.SizeMiB;
        sim::table::Append (ControllerBytes, Module);
      }
      Poke<uint16_t>(ControllerBytes, 2, static_cast<uint16_t>(ControllerBytes.size ()));
      SocketBody.insert (SocketBody.end (), ControllerBytes.begin (), ControllerBytes.end ());
    }
    layout::PmttSocket1  Socket{};
    Socket.Head = { 0, 0, static_cast<uint16_t>(sizeof (Socket) + SocketBody.size ()), 3, 0 };
    Pmtt.Add (Socket).AddBytes (SocketBody);
  }

  return Pmtt.Finish ();
}

} // namespace

TEST_F (Capabilities, MemoryModeOfRevision1TablesByTheirControllers)
{
  const Module1  Pm{ 6, 1024 };
  const Module1  Ddr{ 2, 1024 };
  const Module1  EmptyDdr{ 2, 0 };
  const Module1  Hidden{ 0, 1024 };
  const struct {
    const char  *Name;
    Bytes       Table;
    BOOLEAN     Expected;
  } Cases[] = {
    { "persistent before DDR", Pmtt1 ({ { { Pm, Ddr }, { Pm } } }), TRUE },
    { "DDR alone on a controller", Pmtt1 ({ { { Pm, Ddr } }, { { Ddr } } }), FALSE },
    { "DDR before persistent", Pmtt1 ({ { { Ddr, Pm } } }), TRUE },
    { "empty DDR does not count", Pmtt1 ({ { { EmptyDdr } } }), TRUE },
    { "modules without flags are stepped over", Pmtt1 ({ { { Hidden, Pm } } }), TRUE },
    { "no controller scanned", Pmtt1 ({ { { Ddr } } }, 0), FALSE },
    { "no socket", Table ("PMTT", 1).Finish (), FALSE },
  };

  for (const auto &Case : Cases) {
    const Exact  Pmtt (Case.Table);
    SCOPED_TRACE (Case.Name);
    EXPECT_EQ (CheckIsMemoryModeAllowed (Pmtt.get (), Pmtt.size ()), Case.Expected);
  }
}

TEST_F (Capabilities, MemoryModeCheckStopsAtDamage)
{
  Bytes  Good = Pmtt1 ({ { { Module1{ 6, 1024 } } } });
  Bytes  ZeroModule = Good;
  Bytes  ZeroSocket = Good;
  Bytes  LongController = Good;
  Bytes  BadChecksum = Good;

  // The module node at 40 + 12 + 36, the controller at 40 + 12.
  Poke<uint16_t>(ZeroModule, 88 + 2, 0);
  Refinish (ZeroModule);
  Poke<uint16_t>(ZeroSocket, 40 + 2, 0);
  Refinish (ZeroSocket);
  Poke<uint16_t>(LongController, 52 + 2, 200);
  Refinish (LongController);
  BadChecksum[50] ^= 1;

  for (const Bytes *pTable : { &ZeroModule, &ZeroSocket, &LongController, &BadChecksum }) {
    const Exact  Pmtt (*pTable);
    EXPECT_FALSE (CheckIsMemoryModeAllowed (Pmtt.get (), Pmtt.size ()));
  }

  const Exact  Cut (Good, Good.size () - 1);
  EXPECT_FALSE (CheckIsMemoryModeAllowed (Cut.get (), Cut.size ()));
  EXPECT_FALSE (CheckIsMemoryModeAllowed (nullptr, 0));
  const Exact  Other (Table ("PMTT", 3).Finish ());
  EXPECT_FALSE (CheckIsMemoryModeAllowed (Other.get (), Other.size ()));
}

TEST_F (Capabilities, MemoryModeOfRevision2TablesByPairing)
{
  const struct {
    const char                      *Name;
    uint8_t                         CacheCapabilities;
    std::vector<std::vector<bool>>  Controllers;
    BOOLEAN                         Expected;
  } Cases[] = {
    { "every DDR paired", 0, { { false, true }, { true, false } }, TRUE },
    { "one DDR unpaired", 0, { { false, true }, { false } }, FALSE },
    { "no DDR", 0, { { true } }, FALSE },
    { "cross-tile: one paired is enough", 2, { { false, true }, { false } }, TRUE },
    { "cross-tile: none paired", 2, { { false }, { true }, { false } }, FALSE },
    { "cross-tile: one DDR, one persistent apart", 2, { { false }, { true } }, TRUE },
    { "in-tile: one DDR, one persistent apart", 1, { { false }, { true } }, FALSE },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    // DDR modules take their memory type from SMBIOS: give each handle one.
    Bytes  Smbios;
    for (uint16_t Handle = 0x40; Handle < 0x50; Handle++) {
      layout::SmbiosMemoryDevice  Device{};
      Device.Head       = { 17, sizeof (Device), Handle };
      Device.MemoryType = 0x1A;
      sim::table::Append (Smbios, Device);
      Smbios.push_back (0);
      Smbios.push_back (0);
    }
    UseSmbios (Smbios);

    UsePcat (Table ("PCAT", 0x31).Add (Capability3 (7, 0, 16, Case.CacheCapabilities)).Finish ());
    const Bytes  Raw = Pmtt2 (Case.Controllers);
    UsePmtt (Raw);
    const Exact  Pmtt (Raw);
    EXPECT_EQ (CheckIsMemoryModeAllowed (Pmtt.get (), Pmtt.size ()), Case.Expected);
  }

  // Without a parsed PMTT the revision 2 check has nothing to go by.
  const Bytes  Raw = Pmtt2 ({ { false, true } });
  FreeParsedPmtt (&gPlatformTables.pParsedPmtt);
  const Exact  Pmtt (Raw);
  EXPECT_FALSE (CheckIsMemoryModeAllowed (Pmtt.get (), Pmtt.size ()));
}

TEST_F (Capabilities, NonPorCrossTileConfiguration)
{
  BOOLEAN  Result = TRUE;

  EXPECT_EQ (CheckIsNonPorCrossTileSupportedConfig (&Result), EFI_NOT_FOUND);
  EXPECT_FALSE (Result);

  UsePcat (Table ("PCAT", 0x32).Add (Capability3 (7, 0, 16, 2)).Finish ());
  EXPECT_EQ (CheckIsNonPorCrossTileSupportedConfig (&Result), EFI_SUCCESS);
  EXPECT_FALSE (Result);
  EXPECT_EQ (CheckIsNonPorCrossTileSupportedConfig (nullptr), EFI_INVALID_PARAMETER);
}
