// The three table parsers, ParseAcpiTables and the lookups on the parsed
// records, over the simulated platform's tables and over damaged ones.

#include "AcpiTestSupport.h"

#include <core/PlatformCapabilities.h>

#include <string>

using namespace acpitest;

namespace {

namespace layout = sim::layout;

// A PMTT node without this flag is not copied into the parsed arrays, as the hidden controller
// further down shows.
constexpr uint16_t kPhysical = 0x0002;
// Together with kPhysical this makes a module persistent; a module with kPhysical alone is a DDR
// one. Setting the next higher bit as well gives the reserved memory type, which the parser skips.
constexpr uint16_t kNonVolatile = 0x0004;

// Passed to the lookup through a cast to EFI_GUID, so the bytes must stay in that type's memory
// order.
const uint8_t kPmGuid[16] = { 0x79, 0xD3, 0xF0, 0x66, 0xF3, 0xB4, 0x74, 0x40,
                              0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB };
// Matches no known type. It serves both as the type of a foreign SPA range and as the UUID of an
// unknown vendor node.
const uint8_t kOtherGuid[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

// The accepted PCAT revisions. Their refused neighbours are listed in DamagedPcatsGiveTheirErrors,
// so a newly supported revision has to be moved from there to here.
const uint8_t kPcatRevisions[] = { 1, 2, 0x11, 0x12, 0x13, 0x31, 0x32 };

// The length is whatever the caller claims and is not tied to the bytes appended later, which lets
// a damaged case announce more or less than it holds.
layout::PmttCommonHeader2
Head2 (uint8_t Type, uint16_t Length, uint16_t Flags = kPhysical, uint32_t Children = 0)
{
  layout::PmttCommonHeader2  H{};

  H.Type       = Type;
  H.Length     = Length;
  H.Flags      = Flags;
  H.ChildCount = Children;
  return H;
}

// The flags include kPhysical, so the socket is recorded and not just counted.
layout::PmttSocket2
Socket2 (uint16_t Id, uint32_t Dies)
{
  layout::PmttSocket2  S{};

  S.Head     = Head2 (0, sizeof (S), 0x0003, Dies);
  S.SocketId = Id;
  return S;
}

layout::PmttController2
Controller2 (uint16_t Id)
{
  layout::PmttController2  C{};

  C.Head         = Head2 (1, sizeof (C));
  C.ControllerId = Id;
  return C;
}

// Dies, channels and unknown vendor nodes all have type 0xFF and are told apart by the UUID alone.
// The length can be given separately: 28 covers the 12-byte common header and the 16-byte UUID,
// and so ends just before the id.
layout::PmttVendor2
Vendor2 (const uint8_t Uuid[16], uint16_t Id, uint16_t Length = sizeof (layout::PmttVendor2))
{
  layout::PmttVendor2  V{};

  V.Head = Head2 (0xFF, Length);
  std::memcpy (V.TypeUuid, Uuid, 16);
  V.Id = Id;
  return V;
}

// A persistent module gets its memory type from the flags. A DDR module gets it from the SMBIOS
// memory device with this handle, so a test that parses one must supply matching SMBIOS data
// first.
layout::PmttModule2
Module2 (uint32_t Handle, bool Persistent)
{
  layout::PmttModule2  M{};

  M.Head         = Head2 (2, sizeof (M), Persistent ? kPhysical | kNonVolatile : kPhysical);
  M.SmbiosHandle = Handle;
  return M;
}

// One SMBIOS memory device of a handle and memory type, and the end structure.
Bytes
SmbiosMemoryDevice (uint16_t Handle, uint8_t MemoryType)
{
  layout::SmbiosMemoryDevice  Device{};
  layout::SmbiosHeader        End{ 127, 4, 0xFEFF };
  Bytes                       Out;

  Device.Head       = { 17, sizeof (Device), Handle };
  Device.MemoryType = MemoryType;
  sim::table::Append (Out, Device);
  // An SMBIOS structure is followed by its strings and a closing zero; with no strings that is two
  // zero bytes. Without them a reader would run on into the next structure.
  Out.push_back (0);
  Out.push_back (0);
  sim::table::Append (Out, End);
  Out.push_back (0);
  Out.push_back (0);
  return Out;
}

// Offsets at which the sub-tables or nodes of a generated table begin, and its end.
std::vector<size_t>
SubTableBoundaries (const Bytes &Table)
{
  std::vector<size_t>  Offsets;
  // In all three kinds of table the first sub-table starts at byte 40.
  size_t               Offset = 40;

  while (Offset < Table.size ()) {
    Offsets.push_back (Offset);
    // NFIT, PCAT and PMTT entries all keep a 16-bit length at offset 2, so one walk serves them
    // all. A zero length would never advance, so only well-formed tables may be passed in.
    Offset += Peek<uint16_t>(Table, Offset + 2);
  }

  Offsets.push_back (Table.size ());
  return Offsets;
}

// Parses one table, checks that the record pointer agrees with the status, frees the record and
// returns the status. 'N' is NFIT, 'C' is PCAT, and any other letter means PMTT.
EFI_STATUS
ParseKind (char Kind, const Exact &Table)
{
  PARSED_NFIT  *pNfit = nullptr;
  PARSED_PCAT  *pPcat = nullptr;
  PARSED_PMTT  *pPmtt = nullptr;
  EFI_STATUS   Status;

  switch (Kind) {
    case 'N':
      Status = ParseNfitTable (Table.get (), Table.size (), &pNfit);
      // Holds in both directions: an error must leave no record, and a success must deliver one.
      EXPECT_EQ (EFI_ERROR (Status), pNfit == nullptr);
      FreeParsedNfit (&pNfit);
      return Status;
    case 'C':
      Status = ParsePcatTable (Table.get (), Table.size (), &pPcat);
      EXPECT_EQ (EFI_ERROR (Status), pPcat == nullptr);
      FreeParsedPcat (&pPcat);
      return Status;
    default:
      Status = ParsePmttTable (Table.get (), Table.size (), &pPmtt);
      // Checked for errors only, because a PMTT of revision 1 is accepted without producing a
      // record.
      if (EFI_ERROR (Status)) {
        EXPECT_EQ (pPmtt, nullptr);
      }
      FreeParsedPmtt (&pPmtt);
      return Status;
  }
}

} // namespace

//
// The simulated platform's tables
//

class GeneratedTables : public PlatformTablesTest, public ::testing::WithParamInterface<std::tuple<uint8_t, uint8_t>> {};

// Runs once for each pairing of PCAT and PMTT revision, parses a full platform and compares the
// record counts with the platform's known layout.
TEST_P (GeneratedTables, ParseIntoTheRecordsOfEveryStructure)
{
  const uint8_t        PcatRevision = std::get<0>(GetParam ());
  const uint8_t        PmttRevision = std::get<1>(GetParam ());
  const sim::Platform  P            = MakePlatform (PcatRevision, PmttRevision);

  ASSERT_EQ (ParsePlatform (P), EFI_SUCCESS);
  const PARSED_NFIT  *pNfit = gPlatformTables.pParsedNfit;
  const PARSED_PCAT  *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_NE (pNfit, nullptr);
  ASSERT_NE (pPcat, nullptr);

  // Two sockets of six modules, each socket's modules one interleave set.
  EXPECT_EQ (std::string (reinterpret_cast<const char *>(pNfit->pFit->Header.Signature), 4), "NFIT");
  EXPECT_EQ (pNfit->SpaRangeTblesNum, 2u);
  EXPECT_EQ (pNfit->InterleaveTblesNum, 2u);
  // One region mapping, control region and flush hint per persistent module: 2 sockets x 6 modules
  // = 12.
  EXPECT_EQ (pNfit->NvDimmRegionMappingStructuresNum, 12u);
  EXPECT_EQ (pNfit->ControlRegionTblesNum, 12u);
  EXPECT_EQ (pNfit->FlushHintTblesNum, 12u);
  EXPECT_EQ (pNfit->PlatformCapabilitiesTblesNum, 1u);
  EXPECT_EQ (pNfit->SmbiosTblesNum + pNfit->BWRegionTblesNum, 0u);
  EXPECT_EQ (FIELD (pNfit->ppNvDimmRegionMappingStructures[0]->NvDimmPhysicalId), P.Modules[0].PhysicalId);
  EXPECT_EQ (FIELD (pNfit->ppFlushHintTbles[3]->NumberOfFlushHintAddresses), 1u);

  EXPECT_EQ (ParsedPcatRevision (pPcat), PcatRevision);
  EXPECT_EQ (pPcat->PlatformCapabilityInfoNum, 1u);
  EXPECT_EQ (pPcat->MemoryInterleaveCapabilityInfoNum, 1u);
  EXPECT_EQ (pPcat->SocketSkuInfoNum, 2u);
  EXPECT_EQ (pPcat->RuntimeInterfaceValConfInputNum + pPcat->ConfigManagementAttributesInfoNum, 0u);

  // A revision 1 PMTT still lets the whole parse succeed but leaves no PMTT record, so the
  // topology checks apply only to revision 2.
  if (PmttRevision == 1) {
    EXPECT_EQ (gPlatformTables.pParsedPmtt, nullptr);
  } else {
    const PARSED_PMTT  *pPmtt = gPlatformTables.pParsedPmtt;
    ASSERT_NE (pPmtt, nullptr);
    EXPECT_EQ (pPmtt->SocketsNum, 2u);
    EXPECT_EQ (pPmtt->DiesNum, 2u);
    // The counts multiply out: 2 sockets with 1 die of 2 controllers give 4, times 3 channels give
    // 12, times 2 slots give 24. Those slots hold the 12 persistent and 12 DDR modules checked
    // below.
    EXPECT_EQ (pPmtt->iMCsNum, 4u);
    EXPECT_EQ (pPmtt->ChannelsNum, 12u);
    EXPECT_EQ (pPmtt->SlotsNum, 24u);
    EXPECT_EQ (pPmtt->iMCsNumPerDie, 2u);
    EXPECT_EQ (pPmtt->ChannelsNumPeriMC, 3u);
    ASSERT_EQ (pPmtt->KOLVModulesNum, 12u);
    ASSERT_EQ (pPmtt->DDRModulesNum, 12u);
    EXPECT_EQ (FIELD (pPmtt->ppKOLVModules[0]->MemoryType), PMTT_MEMORY_TYPE_PERSISTENT);
    // The table itself does not tell which DDR type a module is; the expected value is the one the
    // platform reports through SMBIOS.
    EXPECT_EQ (FIELD (pPmtt->ppDDRModules[0]->MemoryType), P.Ddr[0].SmbiosType);

    // The last persistent module: socket 1, controller 1, channel 2, slot 1.
    const PMTT_MODULE_INFO  *pLast = pPmtt->ppKOLVModules[11];
    EXPECT_EQ (FIELD (pLast->SmbiosHandle), P.Modules[11].PhysicalId);
    EXPECT_EQ (FIELD (pLast->SocketId), 1u);
    // Logical dies are numbered across sockets. With one die per socket, the die of socket 1 is
    // number 1.
    EXPECT_EQ (FIELD (pLast->LogicalDieId), 1u);
    EXPECT_EQ (FIELD (pLast->ImcId), 1u);
    EXPECT_EQ (FIELD (pLast->ChannelId), 2u);
    EXPECT_EQ (FIELD (pLast->SlotId), 1u);
    EXPECT_EQ (FIELD (pLast->Header.Length), sizeof (PMTT_MODULE));
  }

  // Every DDR module shares its controller with a persistent one.
  EXPECT_TRUE (gPlatformTables.IsMemoryModeAllowed);
}

// Seven PCAT revisions times two PMTT revisions give 14 runs.
INSTANTIATE_TEST_SUITE_P (
  EveryPcatRevisionAndPmttRevision,
  GeneratedTables,
  ::testing::Combine (::testing::ValuesIn (kPcatRevisions), ::testing::Values (uint8_t{ 1 }, uint8_t{ 2 }))
  );

TEST_F (PlatformTablesTest, PcatOfRevision1Or2NeedsNoPmtt)
{
  for (uint8_t Revision : kPcatRevisions) {
    sim::Platform  P = MakePlatform (Revision, 0);

    SCOPED_TRACE (Revision);
    // No PMTT is supplied here. PCAT revisions 1 and 2 parse without one, while the later ones are
    // refused with EFI_INVALID_PARAMETER.
    EXPECT_EQ (ParsePlatform (P), IS_PCAT_REVISION_2 (Revision) ? EFI_SUCCESS : EFI_INVALID_PARAMETER);
    EXPECT_EQ (gPlatformTables.IsMemoryModeAllowed, TRUE);
    // The next pass parses into the same global records, so they are released first.
    FreePlatformTables ();
  }
}

TEST_F (PlatformTablesTest, ParseAcpiTablesRefusesEveryMissingArgument)
{
  const sim::Platform  P = MakePlatform (0x12, 2);
  const Exact          Nfit (sim::BuildNfit (P));
  const Exact          Pcat (sim::BuildPcat (P));
  PARSED_NFIT          *pNfit = nullptr;
  PARSED_PCAT          *pPcat = nullptr;
  PARSED_PMTT          *pPmtt = nullptr;
  BOOLEAN              Allowed = FALSE;

  // Each call drops one argument in turn: the two tables, the three record pointers, then the
  // flag.
  EXPECT_EQ (ParseAcpiTables (nullptr, 0, Pcat.get (), Pcat.size (), nullptr, 0, &pNfit, &pPcat, &pPmtt, &Allowed),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), nullptr, 0, nullptr, 0, &pNfit, &pPcat, &pPmtt, &Allowed),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), Pcat.get (), Pcat.size (), nullptr, 0, nullptr, &pPcat, &pPmtt,
                              &Allowed), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), Pcat.get (), Pcat.size (), nullptr, 0, &pNfit, nullptr, &pPmtt,
                              &Allowed), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), Pcat.get (), Pcat.size (), nullptr, 0, &pNfit, &pPcat, nullptr,
                              &Allowed), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), Pcat.get (), Pcat.size (), nullptr, 0, &pNfit, &pPcat, &pPmtt,
                              nullptr), EFI_INVALID_PARAMETER);
  // Both valid tables were passed in several of the calls, yet no record exists. The arguments are
  // therefore checked before any table is parsed.
  EXPECT_EQ (pNfit, nullptr);
  EXPECT_EQ (pPcat, nullptr);
}

TEST_F (PlatformTablesTest, AFailingParseIsReturnedAndKeepsWhatWasParsedBefore)
{
  const sim::Platform  P    = MakePlatform (0x12, 2);
  Bytes                Pcat = sim::BuildPcat (P);
  const Exact          Nfit (sim::BuildNfit (P));
  BOOLEAN              Allowed = FALSE;

  // Byte 9 is the checksum in the ACPI table header, so flipping one bit spoils the sum and leaves
  // the contents as they were.
  Pcat[9] ^= 1;
  const Exact  BadPcat (Pcat);
  EXPECT_EQ (ParseAcpiTables (Nfit.get (), Nfit.size (), BadPcat.get (), BadPcat.size (), nullptr, 0,
                              &gPlatformTables.pParsedNfit, &gPlatformTables.pParsedPcat, &gPlatformTables.pParsedPmtt,
                              &Allowed), EFI_VOLUME_CORRUPTED);
  // The NFIT is parsed before the PCAT, and its record survives the later failure. A caller must
  // free it even though the call returned an error.
  EXPECT_NE (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_EQ (gPlatformTables.pParsedPcat, nullptr);
}

TEST_F (PlatformTablesTest, AnNfitWithOnlyItsHeadHasNoStructures)
{
  const Exact  Nfit (Table ("NFIT", 1).Finish ());
  PARSED_NFIT  *pNfit = nullptr;

  ASSERT_EQ (ParseNfitTable (Nfit.get (), Nfit.size (), &pNfit), EFI_SUCCESS);
  EXPECT_EQ (pNfit->SpaRangeTblesNum + pNfit->NvDimmRegionMappingStructuresNum + pNfit->InterleaveTblesNum +
             pNfit->SmbiosTblesNum + pNfit->ControlRegionTblesNum + pNfit->BWRegionTblesNum + pNfit->FlushHintTblesNum +
             pNfit->PlatformCapabilitiesTblesNum, 0u);
  // With no structures the array pointer is null and not an empty allocation, so the count has to
  // be checked before indexing.
  EXPECT_EQ (pNfit->ppSpaRangeTbles, nullptr);
  FreeParsedNfit (&pNfit);
  // Freeing also clears the caller's pointer, so a second free through it finds nothing to
  // release.
  EXPECT_EQ (pNfit, nullptr);
}

//
// Damaged tables
//

// Every prefix of a generated table, once as it was cut (its header then
// claims more than there is) and once with its header made to fit: a cut
// inside a sub-table or node is corrupt, a cut between them parses.
TEST_F (PlatformTablesTest, EveryTruncationIsRefusedWithinTheBytesGiven)
{
  // PCAT revision 0x12 and PMTT revision 2 are chosen so that all three parsers have real
  // sub-tables to walk.
  const sim::Platform  P = MakePlatform (0x12, 2);
  const struct {
    char   Kind;
    Bytes  Table;
  } Cases[] = { { 'N', sim::BuildNfit (P) }, { 'C', sim::BuildPcat (P) }, { 'P', sim::BuildPmtt (P) } };

  // The PMTT holds DDR modules, whose parse needs SMBIOS data. Without it an uncut module would
  // fail for a reason that has nothing to do with the cut.
  UseSmbios (SmbiosStructures (P));
  for (const auto &Case : Cases) {
    const std::vector<size_t>  Boundaries = SubTableBoundaries (Case.Table);

    for (size_t Size = 0; Size < Case.Table.size (); Size++) {
      SCOPED_TRACE (std::string (1, Case.Kind) + " cut at " + std::to_string (Size));
      EXPECT_EQ (ParseKind (Case.Kind, Exact (Case.Table, Size)), EFI_VOLUME_CORRUPTED);
      // Below 40 bytes the table's own head is incomplete, so there is nothing to refit.
      if (Size < 40) {
        continue;
      }

      Bytes  Refit (Case.Table.begin (), Case.Table.begin () + static_cast<ptrdiff_t>(Size));
      // The length and checksum must match the shorter table, or the parser would refuse it on its
      // header and never reach the cut sub-table.
      Refinish (Refit);
      const EFI_STATUS  Status   = ParseKind (Case.Kind, Exact (Refit));
      const bool        Boundary = std::find (Boundaries.begin (), Boundaries.end (), Size) != Boundaries.end ();
      if (!Boundary) {
        EXPECT_EQ (Status, EFI_VOLUME_CORRUPTED);
      } else if (Case.Kind != 'P') {
        // A PMTT is left out because a cut between two nodes can leave counts that form no
        // topology, such as controllers that do not divide evenly over the dies; its result then
        // depends on where the cut falls.
        EXPECT_EQ (Status, EFI_SUCCESS);
      }
    }
  }
}

TEST_F (PlatformTablesTest, DamagedNfitsGiveTheirErrors)
{
  // Announces 2 line offsets, but its 20 bytes are a 16-byte fixed part and room for a single
  // 4-byte offset.
  layout::NfitInterleave      Interleave{ { 2, 20 }, 1, 0, 2, 4096 };
  // Announces 2 hint addresses, while 24 bytes leave room for one 8-byte address after the 16-byte
  // fixed part.
  layout::NfitFlushHint       Hint{ { 6, 24 }, 0x1001, 2, {} };
  layout::NfitControlRegion   Windows{};
  layout::NfitSpaRange        Spa{};
  const Bytes                 Good = Table ("NFIT", 1).Add (layout::NfitPlatformCapabilities{ { 7, 16 }, 1, {}, 2, 0 }).Finish ();

  Windows.Head                = { 4, 32 };
  // A length of 32 covers only the short form of the structure. A window count of 1 calls for the
  // longer form with the window fields, so the two contradict each other.
  Windows.BlockControlWindows = 1;
  Spa.Head                    = { 0, 40 };

  Bytes  BadChecksum = Good;
  BadChecksum[9] ^= 0x10;
  Bytes  NewRevision = Good;
  NewRevision[8] = 2;
  // The checksum is renewed after the change, so it is the revision that gets refused and not the
  // sum.
  Refinish (NewRevision);
  Bytes  ShortHeader = Good;
  // The length field is at offset 4, and 39 is one byte less than the smallest table. The checksum
  // is left stale on purpose here and in LongHeader: the expected EFI_VOLUME_CORRUPTED differs
  // from the NFIT's checksum error, which shows that the length is checked first.
  Poke<uint32_t>(ShortHeader, 4, 39);
  Bytes  LongHeader = Good;
  Poke<uint32_t>(LongHeader, 4, static_cast<uint32_t>(Good.size () + 1));

  // A zero length gets its own error, since a walk could not step past it. An unknown type is
  // skipped, but its length is still checked: type 9 claiming 12 bytes with only 8 present is
  // corrupt. Three trailing bytes are too few for a 4-byte structure head. A bad checksum is
  // EFI_INVALID_PARAMETER here, unlike for PCAT and PMTT.
  const struct {
    const char  *Name;
    Bytes       Table;
    EFI_STATUS  Expected;
  } Cases[] = {
    { "zero-length structure", Table ("NFIT", 1).AddBytes (SubTable (0, Bytes (52), 0)).Finish (), EFI_INVALID_PARAMETER },
    { "lines past the end", Table ("NFIT", 1).Add (Interleave).AddBytes (Bytes (4)).Finish (), EFI_VOLUME_CORRUPTED },
    { "hints past the end", Table ("NFIT", 1).Add (Hint).AddBytes (Bytes (8)).Finish (), EFI_VOLUME_CORRUPTED },
    { "short SPA range", Table ("NFIT", 1).Add (Spa).Finish (), EFI_VOLUME_CORRUPTED },
    { "windows missing", Table ("NFIT", 1).Add (Windows).Finish (), EFI_VOLUME_CORRUPTED },
    { "structure past the end", Table ("NFIT", 1).AddBytes (SubTable (9, Bytes (4), 12)).Finish (), EFI_VOLUME_CORRUPTED },
    { "trailing bytes", Table ("NFIT", 1).AddBytes (Bytes (3)).Finish (), EFI_VOLUME_CORRUPTED },
    { "bad checksum", BadChecksum, EFI_INVALID_PARAMETER },
    { "revision 2", NewRevision, EFI_INCOMPATIBLE_VERSION },
    { "header below 40 bytes", ShortHeader, EFI_VOLUME_CORRUPTED },
    { "header beyond the bytes", LongHeader, EFI_VOLUME_CORRUPTED },
    { "unknown type skipped", Table ("NFIT", 1).AddBytes (SubTable (9, Bytes (4))).Finish (), EFI_SUCCESS },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    EXPECT_EQ (ParseKind ('N', Exact (Case.Table)), Case.Expected);
  }
}

TEST_F (PlatformTablesTest, DamagedPcatsGiveTheirErrors)
{
  // Both capabilities announce 2 formats but have room for one 4-byte format: 16 bytes after a
  // fixed part of 12, and 20 bytes after a fixed part of 16 in the newer layout.
  layout::PcatInterleaveCapability2  Formats2{ { 1, 16 }, 3, {}, 26, 2 };
  layout::PcatInterleaveCapability3  Formats3{ { 1, 20 }, 3, {}, 26, 0x40, 0x40, 0x24, 2 };
  const Bytes                        Good = Table ("PCAT", 0x12).Add (layout::PcatSocketSku{ { 6, 32 }, 0, 0, 1, 2, 3 }).Finish ();
  Bytes                              BadChecksum = Good;

  // Any summed byte will do; changing one outside the checksum field shows that the whole header
  // is covered.
  BadChecksum[20] ^= 0x01;

  // The table's revision selects the sub-table layout, so the format overrun is tried once for
  // each layout. Types 4 and 5 are refused outright and not skipped as an unknown NFIT type is.
  const struct {
    const char  *Name;
    Bytes       Table;
    EFI_STATUS  Expected;
  } Cases[] = {
    { "zero-length sub-table", Table ("PCAT", 2).AddBytes (SubTable (6, Bytes (28), 0)).Finish (), EFI_INVALID_PARAMETER },
    { "formats past the end (1, 2)", Table ("PCAT", 2).Add (Formats2).AddBytes (Bytes (4)).Finish (), EFI_VOLUME_CORRUPTED },
    { "formats past the end (0x12)", Table ("PCAT", 0x12).Add (Formats3).AddBytes (Bytes (4)).Finish (), EFI_VOLUME_CORRUPTED },
    { "short capability (0x12)", Table ("PCAT", 0x12).AddBytes (SubTable (0, Bytes (4))).Finish (), EFI_VOLUME_CORRUPTED },
    { "type 4", Table ("PCAT", 2).AddBytes (SubTable (4, Bytes (12))).Finish (), EFI_INVALID_PARAMETER },
    { "type 5", Table ("PCAT", 0x31).AddBytes (SubTable (5, Bytes (12))).Finish (), EFI_INVALID_PARAMETER },
    { "bad checksum", BadChecksum, EFI_VOLUME_CORRUPTED },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    EXPECT_EQ (ParseKind ('C', Exact (Case.Table)), Case.Expected);
  }

  // The values lie just outside the accepted ones, for example 0x10 and 0x14 around 0x11 to 0x13.
  // The tables have no sub-tables, so only the revision can be the reason for the refusal.
  for (uint8_t Revision : { 0x00, 0x03, 0x10, 0x14, 0x21, 0x30, 0x33 }) {
    SCOPED_TRACE (Revision);
    EXPECT_EQ (ParseKind ('C', Exact (Table ("PCAT", Revision).Finish ())), EFI_INCOMPATIBLE_VERSION);
  }
}

TEST_F (PlatformTablesTest, MixedModeIsAddedForTheRevisionsThatImplyIt)
{
  for (uint8_t Revision : { 0x11, 0x12, 0x13, 0x31, 0x32 }) {
    layout::PcatPlatformCapability3  Capability{};
    PARSED_PCAT                      *pPcat = nullptr;

    Capability.Head                   = { 0, sizeof (Capability) };
    Capability.MemoryModeCapabilities = 0x07;
    const Exact  Pcat (Table ("PCAT", Revision).Add (Capability).Finish ());
    ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &pPcat), EFI_SUCCESS);
    // Revisions 0x11, 0x12 and 0x31 get bit 0x10 added by the parser: 0x07 | 0x10 = 0x17.
    // Revisions 0x13 and 0x32 must state it themselves, so their 0x07 stays as it is. The parsed
    // record can therefore differ from the raw table.
    EXPECT_EQ (FIELD (pPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo[0]->MemoryModeCapabilities),
               Revision == 0x13 || Revision == 0x32 ? 0x07 : 0x17) << static_cast<int>(Revision);
    FreeParsedPcat (&pPcat);
  }
}

TEST_F (PlatformTablesTest, DamagedPmttsGiveTheirErrors)
{
  const Bytes  Good = Table ("PMTT", 2).Add (Socket2 (0, 0)).Finish ();
  Bytes        BadChecksum = Good;
  Bytes        Revision3 = Good;

  // Byte 41 lies in the first node, so the checksum is seen to cover the body as well as the
  // header.
  BadChecksum[41] ^= 0x20;
  Revision3[8] = 3;
  Refinish (Revision3);

  // The short lengths each stop at a different step: 8 bytes are less than the 12-byte common
  // header, 12 bytes leave a socket without its id, and 28 bytes leave a die without its id. The
  // reserved memory type succeeds with the same handle 0x44 that fails as a DDR module, so a
  // skipped module is not looked up in SMBIOS.
  const struct {
    const char  *Name;
    Bytes       Table;
    EFI_STATUS  Expected;
  } Cases[] = {
    { "zero-length node", Table ("PMTT", 2).Add (Head2 (0, 0)).AddBytes (Bytes (4)).Finish (), EFI_INVALID_PARAMETER },
    { "node below its common header", Table ("PMTT", 2).AddBytes (SubTable (0, Bytes (4))).Finish (), EFI_VOLUME_CORRUPTED },
    { "short socket", Table ("PMTT", 2).Add (Head2 (0, 12)).Finish (), EFI_VOLUME_CORRUPTED },
    { "die without its id", Table ("PMTT", 2).Add (Vendor2 (sim::table::kDieUuid, 0, 28)).Finish (), EFI_VOLUME_CORRUPTED },
    { "node past the end", Table ("PMTT", 2).Add (Head2 (0, 40)).AddBytes (Bytes (4)).Finish (), EFI_VOLUME_CORRUPTED },
    { "unknown node type", Table ("PMTT", 2).Add (Head2 (5, 16)).AddBytes (Bytes (4)).Finish (), EFI_INVALID_PARAMETER },
    { "bad checksum", BadChecksum, EFI_VOLUME_CORRUPTED },
    { "revision 3", Revision3, EFI_INCOMPATIBLE_VERSION },
    { "DDR module without SMBIOS data", Table ("PMTT", 2).Add (Module2 (0x44, false)).Finish (), EFI_INVALID_PARAMETER },
    { "reserved memory type skipped",
      Table ("PMTT", 2).Add ([] { auto M = Module2 (0x44, false); M.Head.Flags = 0x000E; return M; } ()).Finish (),
      EFI_SUCCESS },
  };

  // The only SMBIOS device has handle 0x55, so the lookup for module 0x44 finds nothing.
  UseSmbios (SmbiosMemoryDevice (0x55, 0x1A));
  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.Name);
    EXPECT_EQ (ParseKind ('P', Exact (Case.Table)), Case.Expected);
  }
}

TEST_F (PlatformTablesTest, PmttOfRevision1IsLeftForLater)
{
  const Exact  Pmtt (Table ("PMTT", 1).Add (layout::PmttSocket1{ { 0, 0, 12, 3, 0 }, 0, 0 }).Finish ());
  // Starts as a non-null address that is no record, so the null seen afterwards proves that the
  // parser cleared it. The pointer must not be read or freed before that.
  PARSED_PMTT  *pPmtt = reinterpret_cast<PARSED_PMTT *>(&gPlatformTables);

  EXPECT_EQ (ParsePmttTable (Pmtt.get (), Pmtt.size (), &pPmtt), EFI_SUCCESS);
  EXPECT_EQ (pPmtt, nullptr);
}

TEST_F (PlatformTablesTest, PmttTopologyAndLogicalDies)
{
  sim::Topology  Topo;

  // Doubling the dies doubles the controllers and channels too, so the per-die and per-controller
  // averages below stay at 2 and 3.
  Topo.DiesPerSocket = 2;
  const sim::Platform  P = MakePlatform (Topo);
  ASSERT_EQ (ParsePlatform (P), EFI_SUCCESS);
  const PARSED_PMTT  *pPmtt = gPlatformTables.pParsedPmtt;
  ASSERT_NE (pPmtt, nullptr);
  EXPECT_EQ (pPmtt->iMCsNumPerDie, 2u);
  EXPECT_EQ (pPmtt->ChannelsNumPeriMC, 3u);

  // The modules of socket 1, die 0 come after the twelve of socket 0.
  const PMTT_MODULE_INFO  *pModule = GetDimmModuleByPidFromPmtt (P.Modules[12].PhysicalId, pPmtt);
  ASSERT_NE (pModule, nullptr);
  EXPECT_EQ (FIELD (pModule->SocketId), 1u);
  EXPECT_EQ (FIELD (pModule->DieId), 0u);
  // Two dies per socket put socket 1, die 0 at 1 x 2 + 0 = 2. Its neighbour, die 1, is 3, as the
  // lookup below confirms.
  EXPECT_EQ (FIELD (pModule->LogicalDieId), 2u);

  UINT32  Logical = 0;
  EXPECT_EQ (GetLogicalSocketIdFromPmtt (1, 1, &Logical), EFI_SUCCESS);
  EXPECT_EQ (Logical, 3u);
  EXPECT_EQ (GetLogicalSocketIdFromPmtt (2, 0, &Logical), EFI_NOT_FOUND);
  EXPECT_EQ (GetLogicalSocketIdFromPmtt (0, 5, &Logical), EFI_NOT_FOUND);
  EXPECT_EQ (GetLogicalSocketIdFromPmtt (0, 0, nullptr), EFI_INVALID_PARAMETER);

  FreePlatformTables ();
  // Once the records are freed there is no PMTT, and the lookup returns the socket id itself and
  // ignores the die. An id that would be EFI_NOT_FOUND with a PMTT therefore succeeds.
  EXPECT_EQ (GetLogicalSocketIdFromPmtt (7, 1, &Logical), EFI_SUCCESS);
  EXPECT_EQ (Logical, 7u);
}

TEST_F (PlatformTablesTest, PmttNodesThatAreSkippedOrCountedOnly)
{
  // Eight controllers over three dies cannot be a topology.
  Table  Inconsistent ("PMTT", 2);
  Inconsistent.Add (Socket2 (0, 3));
  for (int Die = 0; Die < 3; Die++) {
    Inconsistent.Add (Vendor2 (sim::table::kDieUuid, static_cast<uint16_t>(Die)));
  }
  // 8 controllers over 3 dies leave 2 over, so no whole number per die exists and the table is
  // refused.
  for (int Controller = 0; Controller < 8; Controller++) {
    Inconsistent.Add (Controller2 (static_cast<uint16_t>(Controller)));
  }
  EXPECT_EQ (ParseKind ('P', Exact (Inconsistent.Finish ())), EFI_INVALID_PARAMETER);

  // An unknown vendor node is stepped over; a node that is not a physical
  // element is left out of the arrays but still counts for the topology.
  auto  Hidden = Controller2 (1);
  Hidden.Head.Flags = 0;
  // Nodes belong to the closest parent listed before them, so the order here matters: the module
  // follows channel 1 and must be placed there.
  const Exact  Pmtt (Table ("PMTT", 2).Add (Socket2 (0, 1)).Add (Vendor2 (kOtherGuid, 9)).Add (Vendor2 (sim::table::kDieUuid, 0))
                       .Add (Controller2 (0)).Add (Hidden).Add (Vendor2 (sim::table::kChannelUuid, 0))
                       .Add (Vendor2 (sim::table::kChannelUuid, 1)).Add (Module2 (0x30, true)).Finish ());
  PARSED_PMTT  *pPmtt = nullptr;
  ASSERT_EQ (ParsePmttTable (Pmtt.get (), Pmtt.size (), &pPmtt), EFI_SUCCESS);
  EXPECT_EQ (pPmtt->DiesNum, 1u);
  EXPECT_EQ (pPmtt->iMCsNum, 1u);
  // The hidden controller is missing from iMCsNum but counts here: 2 controllers on 1 die. The 2
  // channels are then spread over both, which gives 1 per controller.
  EXPECT_EQ (pPmtt->iMCsNumPerDie, 2u);
  EXPECT_EQ (pPmtt->ChannelsNumPeriMC, 1u);
  ASSERT_EQ (pPmtt->KOLVModulesNum, 1u);
  EXPECT_EQ (FIELD (pPmtt->ppKOLVModules[0]->ChannelId), 1u);
  FreeParsedPmtt (&pPmtt);
}

TEST (CopyMemoryAndAddPointerToArray, AppendsCopiesAndRefusesNoData)
{
  const uint32_t  Values[] = { 7, 8 };
  UINT32          Count    = 0;
  VOID            **ppArray = nullptr;

  // Without data nothing is appended and the count stays as it was.
  EXPECT_EQ (CopyMemoryAndAddPointerToArray (nullptr, nullptr, 4, &Count), nullptr);
  EXPECT_EQ (Count, 0u);
  for (const uint32_t &Value : Values) {
    // The returned array replaces the one passed in, and the count grows by one with each append.
    // Only the returned pointer may be used afterwards.
    ppArray = CopyMemoryAndAddPointerToArray (ppArray, &Value, sizeof (Value), &Count);
    ASSERT_NE (ppArray, nullptr);
  }

  EXPECT_EQ (Count, 2u);
  EXPECT_EQ (*static_cast<uint32_t *>(ppArray[1]), 8u);
  EXPECT_NE (ppArray[0], &Values[0]);
  // The elements are separate pool copies, so they are released before the array that holds their
  // addresses.
  ReleasePool (ppArray[0]);
  ReleasePool (ppArray[1]);
  ReleasePool (ppArray);
}

//
// Lookups
//

class NfitLookups : public ::testing::Test {
protected:
  static layout::NfitSpaRange Spa (uint16_t Index, const uint8_t Guid[16])
  {
    layout::NfitSpaRange  Range{};

    Range.Head          = { 0, sizeof (Range) };
    Range.SpaRangeIndex = Index;
    std::memcpy (Range.AddressRangeType, Guid, 16);
    return Range;
  }

  static layout::NfitRegionMapping Map (uint16_t Pid, uint32_t Handle, uint16_t SpaIndex, uint16_t ControlRegion)
  {
    layout::NfitRegionMapping  Mapping{};

    Mapping.Head               = { 1, sizeof (Mapping) };
    Mapping.PhysicalId         = Pid;
    Mapping.DeviceHandle       = Handle;
    Mapping.SpaRangeIndex      = SpaIndex;
    Mapping.ControlRegionIndex = ControlRegion;
    return Mapping;
  }

  // Leaves the block window count at zero.
  static layout::NfitControlRegion Control (uint16_t Index)
  {
    layout::NfitControlRegion  Region{};

    Region.Head               = { 4, sizeof (Region) };
    Region.ControlRegionIndex = Index;
    return Region;
  }

  void SetUp () override
  {
    Table  Nfit ("NFIT", 1);
    layout::NfitFlushHint  Hint{ { 6, 24 }, 0x1001, 1, {} };
    layout::NfitInterleave Interleave{ { 2, 20 }, 5, 0, 1, 4096 };

    // Range 1 is of the persistent type and range 2 is not, which lets the lookups by type tell
    // them apart.
    Nfit.Add (Spa (1, kPmGuid)).Add (Spa (2, kOtherGuid));
    // Module 0x20 lists the foreign range first, so a lookup by type has to pass over its first
    // mapping. Its control region indexes are 1, 2 and 1 again, while those of module 0x21 are
    // three different ones.
    Nfit.Add (Map (0x20, 0x1001, 2, 1)).Add (Map (0x20, 0x1001, 1, 2)).Add (Map (0x20, 0x1001, 0, 1));
    Nfit.Add (Map (0x21, 0x1002, 1, 1)).Add (Map (0x21, 0x1002, 1, 2)).Add (Map (0x21, 0x1002, 1, 3));
    // Control region 1 appears twice, to show that a lookup returns the first and counts it once.
    Nfit.Add (Control (1)).Add (Control (2)).Add (Control (3)).Add (Control (1));
    // Two hints share one handle and differ in their address bytes, so the tests can tell which of
    // them was picked.
    Nfit.Add (Hint).AddBytes (Bytes (8, 0x11)).Add (Hint).AddBytes (Bytes (8, 0x22));
    Nfit.Add (Interleave).AddBytes (Bytes (4));
    // The table buffer ends with this method while the tests go on using mNfit, so the parsed
    // record has to own copies of the structures.
    const Exact  Bytes (Nfit.Finish ());
    ASSERT_EQ (ParseNfitTable (Bytes.get (), Bytes.size (), &mNfit), EFI_SUCCESS);
  }

  void TearDown () override { FreeParsedNfit (&mNfit); }

  PARSED_NFIT  *mNfit = nullptr;
};

TEST_F (NfitLookups, RegionMappingOfAModuleByTypeAndSpaRange)
{
  const EFI_GUID       *pPm = reinterpret_cast<const EFI_GUID *>(kPmGuid);
  NFIT_REGION_MAPPING  *pMapping = nullptr;

  // The FALSE makes the lookup ignore the range index after it, so only the type filters. Mapping
  // 0 points to range 2 of the other type, which leaves mapping 1.
  ASSERT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0x20, pPm, FALSE, 0, &pMapping), EFI_SUCCESS);
  EXPECT_EQ (pMapping, mNfit->ppNvDimmRegionMappingStructures[1]);
  ASSERT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0x20, nullptr, TRUE, 2, &pMapping), EFI_SUCCESS);
  EXPECT_EQ (pMapping, mNfit->ppNvDimmRegionMappingStructures[0]);
  ASSERT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0x20, nullptr, FALSE, 0, &pMapping), EFI_SUCCESS);
  EXPECT_EQ (pMapping, mNfit->ppNvDimmRegionMappingStructures[0]);

  // Both filters must hold at once, and range 2 is not of the persistent type. The miss also
  // clears the pointer set by the calls before.
  EXPECT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0x20, pPm, TRUE, 2, &pMapping), EFI_NOT_FOUND);
  EXPECT_EQ (pMapping, nullptr);
  // A module without any mapping is an invalid parameter; EFI_NOT_FOUND is kept for a known module
  // none of whose mappings pass the filters.
  EXPECT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0x22, nullptr, FALSE, 0, &pMapping), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetNvDimmRegionMappingStructureForPid (mNfit, 0xFFFE, nullptr, FALSE, 0, &pMapping), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetNvDimmRegionMappingStructureForPid (nullptr, 0x20, nullptr, FALSE, 0, &pMapping), EFI_INVALID_PARAMETER);
}

TEST_F (NfitLookups, ControlRegionsOfAModuleAreDistinct)
{
  NFIT_CONTROL_REGION  *Regions[3] = {};
  // On entry the count is the capacity of the array, on return the number of regions found, so it
  // has to be set again before each call.
  UINT32               Count       = 3;

  ASSERT_EQ (GetControlRegionTablesForPID (mNfit, 0x20, Regions, &Count), EFI_SUCCESS);
  // Three mappings name regions 1, 2 and 1, and the repeat is dropped.
  ASSERT_EQ (Count, 2u);
  EXPECT_EQ (Regions[0], mNfit->ppControlRegionTbles[0]);
  EXPECT_EQ (Regions[1], mNfit->ppControlRegionTbles[1]);

  Count = 2;
  // Module 0x21 has three distinct regions, one more than the capacity given, and the call reports
  // this and does not cut the list short.
  EXPECT_EQ (GetControlRegionTablesForPID (mNfit, 0x21, Regions, &Count), EFI_BUFFER_TOO_SMALL);
  Count = 3;
  EXPECT_EQ (GetControlRegionTablesForPID (mNfit, 0x21, Regions, &Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 3u);
  Count = 3;
  // An unknown module is no error here but a success with zero regions, unlike in the region
  // mapping lookup.
  EXPECT_EQ (GetControlRegionTablesForPID (mNfit, 0x99, Regions, &Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 0u);
}

TEST_F (NfitLookups, FlushHintInterleaveAndSpaRangeByIndex)
{
  NFIT_FLUSH_HINT      *pHint = nullptr;
  NFIT_INTERLEAVE      *pInterleave = nullptr;
  NFIT_SPA_RANGE       *pSpa = nullptr;
  NFIT_CONTROL_REGION  *pControl = nullptr;
  // A changed copy of a real mapping, so that the record itself stays intact while the handle and
  // index are made unknown.
  NFIT_REGION_MAPPING  Unknown = *mNfit->ppNvDimmRegionMappingStructures[0];

  // The last structure of the handle wins.
  ASSERT_EQ (GetFlushHintTableForNvDimmRegionTable (mNfit, mNfit->ppNvDimmRegionMappingStructures[0], &pHint), EFI_SUCCESS);
  EXPECT_EQ (pHint, mNfit->ppFlushHintTbles[1]);
  Unknown.DeviceHandle = 0x7777;
  EXPECT_EQ (GetFlushHintTableForNvDimmRegionTable (mNfit, &Unknown, &pHint), EFI_NOT_FOUND);
  // A missed flush hint leaves the caller's pointer alone, whereas the interleave and control
  // region lookups set theirs to null. Callers have to go by the status.
  EXPECT_EQ (pHint, mNfit->ppFlushHintTbles[1]);

  EXPECT_EQ (GetInterleaveTable (mNfit, 5, &pInterleave), EFI_SUCCESS);
  EXPECT_EQ (GetInterleaveTable (mNfit, 6, &pInterleave), EFI_NOT_FOUND);
  EXPECT_EQ (pInterleave, nullptr);
  EXPECT_EQ (GetSpaRangeTable (mNfit, 2, &pSpa), EFI_SUCCESS);
  EXPECT_EQ (pSpa, mNfit->ppSpaRangeTbles[1]);
  EXPECT_EQ (GetSpaRangeTable (mNfit, 3, &pSpa), EFI_NOT_FOUND);

  // No control region has index 9, so the mapping is well formed but points to nothing.
  Unknown.NvdimmControlRegionDescriptorTableIndex = 9;
  EXPECT_EQ (GetControlRegionTableForNvDimmRegionTable (mNfit, &Unknown, &pControl), EFI_NOT_FOUND);
  EXPECT_EQ (pControl, nullptr);
  EXPECT_EQ (GetControlRegionTableForNvDimmRegionTable (mNfit, nullptr, &pControl), EFI_INVALID_PARAMETER);
}

TEST_F (PlatformTablesTest, PersistentModuleByPhysicalId)
{
  const sim::Platform  P = MakePlatform (0x12, 2);

  ASSERT_EQ (ParsePlatform (P), EFI_SUCCESS);
  const PMTT_MODULE_INFO  *pModule = GetDimmModuleByPidFromPmtt (P.Modules[4].PhysicalId, gPlatformTables.pParsedPmtt);
  ASSERT_NE (pModule, nullptr);
  EXPECT_EQ (FIELD (pModule->ImcId), P.Modules[4].Where.Controller);
  EXPECT_EQ (FIELD (pModule->ChannelId), P.Modules[4].Where.Channel);
  // The DDR module exists in the same PMTT, but only persistent modules are searched, so its id
  // gives null. A missing PMTT gives null as well.
  EXPECT_EQ (GetDimmModuleByPidFromPmtt (P.Ddr[0].PhysicalId, gPlatformTables.pParsedPmtt), nullptr);
  EXPECT_EQ (GetDimmModuleByPidFromPmtt (P.Modules[4].PhysicalId, nullptr), nullptr);
}
