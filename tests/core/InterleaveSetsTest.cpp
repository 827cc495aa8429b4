// Interleave sets from the simulated platform's first-boot configuration
// (each provisioning, from the modules' current configurations and from the
// NFIT), their cookies against what the simulator computes, damaged current
// configurations, rebuilds after a partial build, the per-region figures
// and the member-order comparators.

#include "CoreTestSupport.h"
#include "../sim/BootTestSupport.h"

#include <Library/BaseLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/NamespaceCapacity.h>
#include <core/PcdLayout.h>
#include <core/SecurityState.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

using coretest::PoolPtr;

// Builds interleave sets from a simulated platform and holds them against what the simulator works
// out by itself. Install puts the platform in place, LoadRecords makes the module records and
// parses the NFIT, and Build then links the sets into mSets; damage to a partition has to come
// before the build that is to see it. Records and sets point at each other, so Release cleans the
// sets before it frees the records, and tests that loop over cases call it before each new
// platform. The later tests need no platform and work on sets and modules made by hand.
class InterleaveSetsTest : public coretest::CoreSimTest {
protected:
  void SetUp () override {
    CoreSimTest::SetUp ();
    InitListHead (&mDimms);
    InitListHead (&mSets);
    // The health check reads the goals of the announced module list.
    SetDimmList (&mDimms);
  }

  void TearDown () override {
    // The announced list must be gone before Release frees the records in it.
    SetDimmList (NULL);
    Release ();
    CoreSimTest::TearDown ();
  }

  void Release () {
    // Comes first, because the cleaning goes through the records and resets what they hold about
    // their sets.
    CleanISLists (&mDimms, &mSets);
    LIST_ENTRY *pNode;
    LIST_ENTRY *pNext;
    // The safe form fetches the next node beforehand, since the loop body frees the current one.
    LIST_FOR_EACH_SAFE (pNode, pNext, &mDimms) {
      RemoveListEntry (pNode);
      // Set builds read both partitions, which the transfer caches.
      ReleasePool (DIMM_FROM_NODE (pNode)->pPcdLsaCache);
      ReleasePool (DIMM_FROM_NODE (pNode)->pPcdOemCache);
      ReleasePool (DIMM_FROM_NODE (pNode));
    }
    // Runs on a null pointer too: the looping tests call Release before anything is loaded.
    FreeParsedNfit (&mNfit);
  }

  static void Install (const std::string &Description) {
    sim::ReplacePlatform (sim::ParseDescription (Description, "test"));
  }

  // Module records as the inventory makes them, and the parsed NFIT.
  void LoadRecords () {
    const sim::Platform &P = sim::CurrentPlatform ();
    for (const sim::PmemModule &M : P.Modules) {
      // Gives up the smart pointer's ownership. From here on the record belongs to mDimms and is
      // freed by Release.
      DIMM *pDimm = coretest::MakeDimm (P.Topo, M).release ();
      pDimm->SocketId   = M.Where.Socket;
      pDimm->ImcId      = M.Where.Controller;
      pDimm->ChannelId  = M.Where.Channel;
      // Persistent memory starts right behind the volatile part of the module.
      pDimm->PmStart    = M.VolatileBytes;
      pDimm->PmCapacity = M.PersistentBytes;
      ASSERT_TRUE (IsDimmManageable (pDimm));
      // Appended in platform order, so that Record (I), Handle (I) and Modules[I] all mean the
      // same module.
      InsertListTail (&mDimms, &pDimm->Link);
    }
    const std::vector<uint8_t> Nfit = sim::PublishedTable (sim::TableKind::Nfit);
    ASSERT_EQ (ParseNfitTable (Nfit.data (), static_cast<UINT32>(Nfit.size ()), &mNfit), EFI_SUCCESS);
  }

  // Adds to whatever mSets already holds. The flag chooses between the NFIT and the modules'
  // current configurations as the source.
  EFI_STATUS Build (BOOLEAN FromNfit) { return InitializeISs (mNfit, &mDimms, FromNfit, &mSets); }

  std::vector<INTERLEAVE_SET *> Sets () {
    std::vector<INTERLEAVE_SET *> All;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &mSets) {
      All.push_back (IS_FROM_NODE (pNode));
    }
    return All;
  }

  // The parts in list order, which the tests expect to be the order of their region offsets.
  static std::vector<DIMM_REGION *> Regions (INTERLEAVE_SET *pIS) {
    std::vector<DIMM_REGION *> All;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
      All.push_back (DIMM_REGION_FROM_NODE (pNode));
    }
    return All;
  }

  // Walks the list without a bound, so the index has to be below the number of listed records.
  // After a record is taken out, the ones behind it move up by one.
  DIMM *Record (size_t Index) {
    LIST_ENTRY *pNode = mDimms.ForwardLink;
    for (size_t I = 0; I < Index; ++I) {
      pNode = pNode->ForwardLink;
    }
    return DIMM_FROM_NODE (pNode);
  }

  static uint16_t Handle (size_t Index) {
    const sim::Platform &P = sim::CurrentPlatform ();
    return sim::ShortHandle (P.Topo, P.Modules.at (Index));
  }

  // Edits a module's current configuration as the host would, checksums
  // kept right; the table moves to the end of the data so that it may grow.
  template <class F>
  static void RewriteCurrentConfig (size_t Module, F Edit) {
    std::vector<uint8_t> Part = simtest::HostRead (Handle (Module));
    ASSERT_GE (Part.size (), 60u);
    // The partition's header keeps the size of the current configuration at byte 36 and its offset
    // at byte 40. Both are rewritten below.
    const uint32_t CcurSize   = simtest::Get32 (Part.data () + 36);
    const uint32_t CcurOffset = simtest::Get32 (Part.data () + 40);
    ASSERT_LE (static_cast<size_t> (CcurOffset) + CcurSize, Part.size ());
    std::vector<uint8_t> Ccur (Part.begin () + CcurOffset, Part.begin () + CcurOffset + CcurSize);
    Edit (Ccur);
    // The checksum byte must be 0 while the new sum is formed. Otherwise the old value would enter
    // it and the table would be refused for its checksum, not for the edit under test.
    Ccur[9] = 0;
    simtest::FixChecksum (Ccur.data (), Ccur.size ());
    // The old table stays where it was but nothing refers to it any more.
    const uint32_t NewOffset = static_cast<uint32_t> (Part.size ());
    Part.insert (Part.end (), Ccur.begin (), Ccur.end ());
    simtest::Put32 (Part.data () + 36, static_cast<uint32_t> (Ccur.size ()));
    simtest::Put32 (Part.data () + 40, NewOffset);
    Part[9] = 0;
    // The header's checksum covers the length stored at byte 4 and not the tables behind it, so it
    // is redone because the size and offset fields changed.
    simtest::FixChecksum (Part.data (), simtest::Get32 (Part.data () + 4));
    ASSERT_TRUE (simtest::HostWrite (Handle (Module), Part));
  }

  // A goal of one set over one module written into its partition 1, as the
  // host's goal writer leaves it.
  static void WritePendingGoal (size_t Module) {
    const std::vector<uint8_t> Part = simtest::HostRead (Handle (Module));
    ASSERT_GE (Part.size (), simtest::kHeaderSize);
    simtest::InputSpec Wanted;
    Wanted.Sets.push_back ({ 0x30, { static_cast<int> (Module) }, 64ull << 30, 0 });
    ASSERT_TRUE (simtest::SendInput (Handle (Module), simtest::MakeInput (sim::CurrentPlatform (), Wanted, Part[8])));
    // The partition has just changed behind the cached copy, and without this the next read would
    // still find no goal.
    ClearOemPcdCache ();
  }

  // Owns the module records. The position in this list is the module's index in the platform.
  LIST_ENTRY  mDimms;
  LIST_ENTRY  mSets;
  PARSED_NFIT *mNfit = nullptr;
};

// A platform to install and what it must give: the number of sets and the number of modules in
// each.
struct ProvisioningCase {
  const char *Provisioning;
  int         Pcat;
  size_t      Sets;
  size_t      Ways;
};

// The twelve modules sit six to a socket. Interleaving gives one set of six per socket, the
// persistent provisioning one set per module, and memory mode leaves nothing to make a set from.
const ProvisioningCase kProvisionings[] = {
  { "interleaved", 0x12, 2, 6 }, { "interleaved", 0x01, 2, 6 }, { "interleaved", 0x32, 2, 6 },
  { "persistent", 0x02, 12, 1 }, { "persistent", 0x12, 12, 1 }, { "memorymode", 0x12, 0, 0 },
};

TEST_F (InterleaveSetsTest, FirstBootConfigurationGivesTheSimulatorsSetsWithTheirCookies) {
  for (const ProvisioningCase &C : kProvisionings) {
    SCOPED_TRACE (std::string (C.Provisioning) + " pcat " + std::to_string (C.Pcat));
    Release ();
    // The revision is written in decimal, so 0x12 goes into the description as 18.
    Install (std::string ("provisioning = ") + C.Provisioning + "\npcat = " + std::to_string (C.Pcat) + "\n");
    LoadRecords ();
    ASSERT_EQ (Build (FALSE), EFI_SUCCESS);

    const std::vector<simtest::HostSet> Expected = simtest::HostSets ();
    const std::vector<INTERLEAVE_SET *> Built    = Sets ();
    ASSERT_EQ (Built.size (), C.Sets);
    ASSERT_EQ (Expected.size (), C.Sets);
    std::set<UINT16> Ids;
    for (size_t I = 0; I < Built.size (); ++I) {
      INTERLEAVE_SET *pIS = Built[I];
      const simtest::HostSet &E = Expected[I];
      Ids.insert (pIS->RegionId);
      // Region ids count up from 1 in list order.
      EXPECT_EQ (pIS->RegionId, I + 1);
      EXPECT_EQ (pIS->InterleaveSetIndex, E.Index);
      EXPECT_EQ (pIS->State, IS_STATE_HEALTHY);
      // Each module gives 128 GiB, so a set of six has 768 GiB and a set of one has 128 GiB.
      EXPECT_EQ (pIS->Size, C.Ways * 128 * sim::GiB);
      // Ends the test on null, since the next line reads through the pointer.
      ASSERT_NE (pIS->pSpaRangeTbl, nullptr);
      EXPECT_EQ (static_cast<UINT64> (pIS->pSpaRangeTbl->SystemPhysicalAddressRangeBase), E.Base);
      EXPECT_EQ (pIS->InterleaveSetCookie, E.Cookie);
      EXPECT_NE (pIS->InterleaveSetCookie, 0u);
      EXPECT_EQ (pIS->SocketId, sim::CurrentPlatform ().Modules.at (E.Regions.front ().Module).Where.Socket);
      const std::vector<DIMM_REGION *> Parts = Regions (pIS);
      ASSERT_EQ (Parts.size (), C.Ways);
      // Strictly rising offsets show both that the parts are sorted and that none appears twice.
      for (size_t R = 1; R < Parts.size (); ++R) {
        EXPECT_LT (Parts[R - 1]->SpaRegionOffset, Parts[R]->SpaRegionOffset);
      }
      UINT8 Type = 0xFF;
      ASSERT_EQ (DetermineRegionType (pIS, &Type), EFI_SUCCESS);
      EXPECT_EQ (Type, C.Ways == 1 ? REGION_TYPE_APPDIRECT_NOT_INTERLEAVED : REGION_TYPE_APPDIRECT);
      UINT16 Health = 0;
      ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
      EXPECT_EQ (Health, REGION_HEALTH_HEALTHY);
      UINT64 Free = 0;
      ASSERT_EQ (GetFreeRegionCapacity (pIS, &Free), EFI_SUCCESS);
      // No namespace exists yet, so the whole set is free.
      EXPECT_EQ (Free, pIS->Size);
    }
    EXPECT_EQ (Ids.size (), Built.size ());
    // Every member records its set and its part once.
    for (size_t I = 0; I < sim::CurrentPlatform ().Modules.size (); ++I) {
      // In memory mode the module takes part in no set, yet it still counts as configured below.
      EXPECT_EQ (Record (I)->PcdISetsNum, C.Sets == 0 ? 0u : 1u);
      EXPECT_EQ (Record (I)->PcdDimmRegionsNum, C.Sets == 0 ? 0u : 1u);
      EXPECT_TRUE (Record (I)->Configured);
      EXPECT_EQ (Record (I)->ConfigStatus, 1);
    }
  }
}

TEST_F (InterleaveSetsTest, NfitBuildMatchesTheConfigurationDataBuild) {
  for (const ProvisioningCase &C : kProvisionings) {
    SCOPED_TRACE (std::string (C.Provisioning) + " pcat " + std::to_string (C.Pcat));
    Release ();
    Install (std::string ("provisioning = ") + C.Provisioning + "\npcat = " + std::to_string (C.Pcat) + "\n");
    LoadRecords ();
    ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
    // Keyed by the set index, as the two builds need not list their sets in the same order.
    std::map<UINT16, std::pair<UINT64, UINT64>> FromPcd;   // index -> size, cookie
    for (INTERLEAVE_SET *pIS : Sets ()) {
      FromPcd[pIS->InterleaveSetIndex] = { pIS->Size, pIS->InterleaveSetCookie };
    }
    // The second build goes into a list of its own while the first stays alive. A record counts
    // its sets from the two sources separately, so one does not disturb the other.
    LIST_ENTRY NfitSets;
    InitListHead (&NfitSets);
    ASSERT_EQ (InitializeISs (mNfit, &mDimms, TRUE, &NfitSets), EFI_SUCCESS);
    size_t Count = 0;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &NfitSets) {
      INTERLEAVE_SET *pIS = IS_FROM_NODE (pNode);
      ++Count;
      // The numbering starts at 1 here as well, although the first build has used the same ids in
      // its own list.
      EXPECT_EQ (pIS->RegionId, Count);
      EXPECT_EQ (pIS->ChannelWays, C.Ways);
      EXPECT_EQ (pIS->State, IS_STATE_HEALTHY);
      EXPECT_NE (pIS->pSpaRangeTbl, nullptr);
      EXPECT_EQ (Regions (pIS).size (), C.Ways);
      EXPECT_EQ (pIS->SocketId, Regions (pIS).front ()->pDimm->SocketId);
      for (DIMM_REGION *pRegion : Regions (pIS)) {
        EXPECT_EQ (pRegion->PartitionOffset, 0u);
      }
      // Checked before the lookups, because the index operator would add an empty entry for an
      // unknown set.
      ASSERT_EQ (FromPcd.count (pIS->InterleaveSetIndex), 1u);
      EXPECT_EQ (FromPcd[pIS->InterleaveSetIndex].first, pIS->Size);
      EXPECT_EQ (FromPcd[pIS->InterleaveSetIndex].second, pIS->InterleaveSetCookie);
    }
    EXPECT_EQ (Count, C.Sets);
    for (size_t I = 0; I < sim::CurrentPlatform ().Modules.size (); ++I) {
      EXPECT_EQ (Record (I)->NfitISetsNum, C.Sets == 0 ? 0u : 1u);
      EXPECT_EQ (Record (I)->NfitDimmRegionsNum, C.Sets == 0 ? 0u : 1u);
    }
    // This list head is a local, so its sets have to be unlinked from the records before it goes
    // out of scope. Release takes care of mSets only.
    CleanISLists (&mDimms, &NfitSets);
    EXPECT_TRUE (IsListEmpty (&NfitSets));
    EXPECT_EQ (Record (0)->NfitISetsNum, 0u);
  }
}

TEST_F (InterleaveSetsTest, VersionOneOneCookieCoversRegionOffsetAndSerialNumber) {
  Install ("provisioning = interleaved\n");
  LoadRecords ();
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  INTERLEAVE_SET *pIS = Sets ().front ();
  ASSERT_EQ (CalculateISetCookieVer1_1 (mNfit, pIS), EFI_SUCCESS);
  // Entries in region-offset order: offset, serial number, four zero bytes.
  std::vector<DIMM_REGION *> Parts = Regions (pIS);
  // The expected input is put together by hand, 16 bytes for each of the six members and 96 in
  // all, so that the layout is checked and not just the sum.
  std::vector<uint8_t> Bytes;
  for (DIMM_REGION *pRegion : Parts) {
    // Zeroed first, which supplies the last four bytes of the entry.
    uint8_t Entry[16] = {};
    std::memcpy (Entry, &pRegion->SpaRegionOffset, 8);
    std::memcpy (Entry + 8, &pRegion->pDimm->SerialNumber, 4);
    Bytes.insert (Bytes.end (), Entry, Entry + 16);
  }
  EXPECT_EQ (pIS->InterleaveSetCookie_1_1, simtest::Fletcher64 (Bytes));
  EXPECT_NE (pIS->InterleaveSetCookie_1_1, pIS->InterleaveSetCookie);

  EXPECT_EQ (CalculateISetCookie (nullptr, pIS), EFI_INVALID_PARAMETER);
  // The build has already found the range of this set, and a second lookup is refused.
  EXPECT_EQ (RetrieveSpaRangeForIS (mNfit, pIS), EFI_INVALID_PARAMETER);   // known already
}

// Damage to the first extension table of module 0's current configuration,
// checksum kept right, so that only the bounds rule can refuse it.
struct Damage {
  const char *Name;
  // Gets the whole table and may lengthen it. The table's own length field is then for the
  // function to correct.
  void (*Apply) (std::vector<uint8_t> &Ccur);
  // Twelve sets less the one of module 0 is 11. Where its first extension table stays whole, all
  // 12 remain.
  size_t     Sets;   // a sound table before the damage still gives its set
};

// The table's head takes 56 bytes, so the first extension table starts there, with its length at
// byte 2 and its member count at byte 6. Each change breaks one bound: a length too small to move
// on or to hold the fixed part, one past the end, or more members than the bytes can hold.
const Damage kDamages[] = {
  { "length 0", [] (std::vector<uint8_t> &T) { simtest::Put16 (T.data () + 56 + 2, 0); }, 11 },
  { "length below its head", [] (std::vector<uint8_t> &T) { simtest::Put16 (T.data () + 56 + 2, 3); }, 11 },
  { "length below the fixed part", [] (std::vector<uint8_t> &T) { simtest::Put16 (T.data () + 56 + 2, 20); }, 11 },
  { "length past the table", [] (std::vector<uint8_t> &T) { simtest::Put16 (T.data () + 56 + 2, 0xFFF0); }, 11 },
  { "more members than bytes", [] (std::vector<uint8_t> &T) { T[56 + 6] = 255; }, 11 },
  { "a second table cut short", [] (std::vector<uint8_t> &T) {
      // Only four bytes are added but they claim a length of 200, so the walk has to stop after
      // the first, sound table.
      const uint8_t Extra[4] = { 5, 0, 200, 0 };
      T.insert (T.end (), Extra, Extra + 4);
      // The table's length must take in the extra bytes, or they would lie outside it and never be
      // looked at.
      simtest::Put32 (T.data () + 4, static_cast<uint32_t>(T.size ()));
    }, 12 },
};

TEST_F (InterleaveSetsTest, DamagedCurrentConfigurationIsRefusedWithinItsBytes) {
  for (const Damage &D : kDamages) {
    SCOPED_TRACE (D.Name);
    Release ();
    Install ("provisioning = persistent\n");
    // Done before the records are loaded, so that the build reads the damaged partition.
    RewriteCurrentConfig (0, D.Apply);

    LoadRecords ();
    // The status is left open. What counts is which sets come out of the build.
    Build (FALSE);
    EXPECT_EQ (Sets ().size (), D.Sets);
    // Gives 0 for a refused first table and 1 where only the second is cut short.
    EXPECT_EQ (Record (0)->PcdISetsNum, D.Sets - 11);
    EXPECT_TRUE (Record (0)->Configured);   // the table head itself is sound
  }
}

TEST_F (InterleaveSetsTest, ModuleInAThirdSetIsRefusedItsPart) {
  Install ("provisioning = persistent\n");
  RewriteCurrentConfig (0, [] (std::vector<uint8_t> &T) {
    // Copied before the table grows, so that each round appends the one original set and not the
    // copies as well.
    const std::vector<uint8_t> Set (T.begin () + 56, T.end ());
    for (uint16_t Index : { 0x7001, 0x7002 }) {
      std::vector<uint8_t> Copy = Set;
      // A new index makes each copy a set of its own. With the old one it would describe the same
      // set again.
      simtest::Put16 (Copy.data () + 4, Index);
      T.insert (T.end (), Copy.begin (), Copy.end ());
    }
    simtest::Put32 (T.data () + 4, static_cast<uint32_t> (T.size ()));
  });
  LoadRecords ();
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  const std::vector<INTERLEAVE_SET *> All = Sets ();
  // One set for each of the twelve modules and the two added ones.
  ASSERT_EQ (All.size (), 14u);
  EXPECT_EQ (Record (0)->PcdISetsNum, 2u);
  EXPECT_EQ (Record (0)->PcdDimmRegionsNum, 2u);
  // Module 0 is read first, so its three sets lead the list in the order of their tables.
  EXPECT_EQ (All[1]->InterleaveSetIndex, 0x7001);
  EXPECT_EQ (Regions (All[1]).size (), 1u);
  EXPECT_EQ (All[2]->InterleaveSetIndex, 0x7002);
  // The record has room for two sets. The third is still listed, but without a part and marked as
  // failed, and the build as a whole succeeds.
  EXPECT_TRUE (Regions (All[2]).empty ());
  EXPECT_EQ (All[2]->State, IS_STATE_INIT_FAILURE);
}

TEST_F (InterleaveSetsTest, RebuildAfterAPartialBuildKeepsRegionIdsUnique) {
  Install ("provisioning = persistent\n");
  LoadRecords ();
  sim::Fault Busy;
  // Only module 3 answers busy, so the other eleven modules still give their sets and the error is
  // reported at the end.
  Busy.DeviceHandle = Handle (3);
  Busy.Opcode       = 0x06;
  Busy.Kind         = sim::FaultKind::Busy;
  AddFault (Busy);
  ASSERT_EQ (Build (FALSE), EFI_NO_RESPONSE);
  ASSERT_EQ (Sets ().size (), 11u);

  sim::CurrentPlatform ().Faults.clear ();
  // The platform was edited in place, and the change has to be announced before the next request.
  sim::PlatformChanged ();
  // Builds on top of the eleven sets already listed. They have to be recognised, or they would
  // appear twice or gain a second part.
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  const std::vector<INTERLEAVE_SET *> All = Sets ();
  ASSERT_EQ (All.size (), 12u);
  std::set<UINT16> Ids;
  for (INTERLEAVE_SET *pIS : All) {
    Ids.insert (pIS->RegionId);
    EXPECT_EQ (Regions (pIS).size (), 1u);
  }
  EXPECT_EQ (Ids.size (), 12u);
  // The late set takes the next unused id although its module is the fourth. Numbering by module
  // would have given it 4, which another set already holds.
  EXPECT_EQ (All.back ()->RegionId, 12);
  EXPECT_EQ (Regions (All.back ()).front ()->pDimm, Record (3));
  EXPECT_EQ (GetRegionById (&mSets, 12), All.back ());
  EXPECT_EQ (GetRegionById (&mSets, 13), nullptr);

  // After the lists are cleaned a build numbers from 1 again.
  CleanISLists (&mDimms, &mSets);
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  EXPECT_EQ (Sets ().front ()->RegionId, 1);
  // The count starts over with the cleaned lists and does not add up across builds.
  EXPECT_EQ (Record (3)->PcdISetsNum, 1u);
}

TEST_F (InterleaveSetsTest, MissingMemberOrRangeRaisesTheStateAndTheHealth) {
  Install ("provisioning = interleaved\n");
  LoadRecords ();
  // The sixth member of socket 0's set is not listed.
  DIMM *pGone = Record (5);
  // Taken out of the list but not freed. The end of the test puts it back so that Release finds
  // it.
  RemoveListEntry (&pGone->Link);
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  INTERLEAVE_SET *pIS = Sets ().front ();
  EXPECT_EQ (Regions (pIS).size (), 5u);
  EXPECT_EQ (pIS->State, IS_STATE_DIMM_MISSING);
  // The size adds up the parts that were found, 640 GiB here, and not the 768 GiB of the full set.
  EXPECT_EQ (pIS->Size, 5 * 128 * sim::GiB);
  UINT16 Health = 0;
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_ERROR);
  // The set of the other socket has all its members and must not be affected.
  EXPECT_EQ (Sets ().back ()->State, IS_STATE_HEALTHY);
  InsertListTail (&mDimms, &pGone->Link);
}

TEST_F (InterleaveSetsTest, SetWithoutItsNfitRangeHasNoCookie) {
  Install ("provisioning = persistent\n");
  LoadRecords ();
  Record (2)->PmStart += 4096;   // its part no longer lies where the NFIT maps it
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  // With one set per module, the set at position 2 is the one of the module moved above.
  INTERLEAVE_SET *pIS = Sets ().at (2);
  EXPECT_EQ (pIS->State, IS_STATE_SPA_MISSING);
  EXPECT_EQ (pIS->pSpaRangeTbl, nullptr);
  EXPECT_EQ (pIS->InterleaveSetCookie, 0u);
  UINT16 Health = 0;
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_ERROR);
  EXPECT_EQ (Sets ().at (1)->State, IS_STATE_HEALTHY);
  // The cookie is computed from the range, so without one the calculation refuses its arguments.
  EXPECT_EQ (CalculateISetCookie (mNfit, pIS), EFI_INVALID_PARAMETER);
}

TEST_F (InterleaveSetsTest, FirstLockedOrPendingMemberDecidesTheHealth) {
  Install ("provisioning = interleaved\n");
  LoadRecords ();
  ASSERT_EQ (Build (FALSE), EFI_SUCCESS);
  INTERLEAVE_SET *pIS = Sets ().front ();
  std::vector<DIMM_REGION *> Parts = Regions (pIS);
  // Region order need not be list order, so a member has to be traced back to its platform index
  // before the simulator can be changed. The loop ends only on a match, so the module must be in
  // the list.
  auto IndexOf = [&] (DIMM *pDimm) {
    for (size_t I = 0;; ++I) {
      if (Record (I) == pDimm) return I;
    }
  };
  UINT16 Health = 0;

  // A module field alone is no pending goal: the health reads the goals.
  Parts[1]->pDimm->GoalConfigStatus = 2;
  // The check reads the goals anew and overwrites the field, which is back at 0 afterwards.
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_HEALTHY);
  EXPECT_EQ (Parts[1]->pDimm->GoalConfigStatus, 0);

  // A goal written into the second member's partition is pending.
  WritePendingGoal (IndexOf (Parts[1]->pDimm));
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_PENDING);
  EXPECT_EQ (Parts[1]->pDimm->RegionsGoalNum, 0u) << "the goal records are forgotten again";

  // A locked member later in region order than the pending one is not reached...
  SimModule (IndexOf (Parts[3]->pDimm)).SecurityState = SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED;
  sim::PlatformChanged ();
  // The members are checked in region order and the first finding decides. The second member is
  // pending and the fourth is locked, so the answer is still pending.
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_PENDING);
  // ...one before it is.
  SimModule (IndexOf (Parts[0]->pDimm)).SecurityState = SECURITY_MASK_ENABLED | SECURITY_MASK_LOCKED;
  sim::PlatformChanged ();
  // Now the first member is locked, and the walk ends there before it gets to the pending one.
  ASSERT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_LOCKED);

  // A member that cannot be asked fails the check.
  sim::Fault Gone;
  Gone.Opcode = 0x02;
  Gone.Kind   = sim::FaultKind::NoResponse;
  AddFault (Gone);
  // Only failure is required, whichever error code the lost answer turns into.
  EXPECT_NE (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
}

TEST_F (InterleaveSetsTest, FiguresRefuseNullArguments) {
  INTERLEAVE_SET *pIS = NewInterleaveSet ();
  ASSERT_NE (pIS, nullptr);
  UINT8  Type   = 0xFF;
  UINT16 Health = 0;
  UINT64 Free   = 1;
  BOOLEAN V12   = FALSE;
  // A set without members is valid input. It has type 0, counts as healthy and has nothing free.
  EXPECT_EQ (DetermineRegionType (pIS, &Type), EFI_SUCCESS);
  EXPECT_EQ (Type, 0);
  EXPECT_EQ (DetermineRegionHealth (pIS, &Health), EFI_SUCCESS);
  EXPECT_EQ (Health, REGION_HEALTH_HEALTHY);
  EXPECT_EQ (GetFreeRegionCapacity (pIS, &Free), EFI_SUCCESS);
  EXPECT_EQ (Free, 0u);
  EXPECT_EQ (IsLsaVersion1_2ForIS (pIS, nullptr, &V12), EFI_SUCCESS);
  // No member contradicts the label version, so an empty set passes.
  EXPECT_TRUE (V12);
  EXPECT_EQ (IsLsaVersion1_2ForIS (nullptr, nullptr, &V12), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DetermineRegionType (nullptr, &Type), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DetermineRegionHealth (pIS, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFreeRegionCapacity (nullptr, &Free), EFI_INVALID_PARAMETER);
  EXPECT_EQ (InitializeISs (nullptr, &mDimms, FALSE, &mSets), EFI_INVALID_PARAMETER);
  // A comparator has no way to report an error, so a null argument counts as equal.
  EXPECT_EQ (CompareRegionOffsetInDimmRegion (nullptr, &pIS->Link), 0);
  ReleasePool (pIS);
}

TEST (NamespaceSizeLimits, MembersTimesAlignmentUpToMembersTimesTheCommonFreePart) {
  // The free bytes of each member and the limits expected from them. The smallest namespace takes
  // 1 GiB from every member and the largest takes the common free part from every member.
  struct Case {
    std::vector<UINT64> Parts;
    UINT64 Min, Max;
  };
  const UINT64 GiB = 1ull << 30;
  // Three members with 64 GiB each allow from 3 to 192 GiB. Two members with 2^63 bytes each would
  // need 2^64, which wraps to 0 in 64 bits, so no size is offered at all.
  const Case Cases[] = {
    { { 128 * GiB }, GiB, 128 * GiB },
    { { 64 * GiB, 64 * GiB, 64 * GiB }, 3 * GiB, 192 * GiB },
    { { 64 * GiB, 32 * GiB }, 0, 0 },                       // the first member's range must be free on all
    { { GiB / 2, GiB / 2, GiB / 2 }, 0, 0 },                // below 1 GiB per module
    { {}, 0, 0 },
    { { 1ull << 63, 1ull << 63 }, 0, 0 },                    // products past 64 bits
  };
  for (const Case &C : Cases) {
    // The members' free ranges come from the announced configuration-data sets.
    LIST_ENTRY Sets;
    InitListHead (&Sets);
    SetPcdISList (&Sets);
    INTERLEAVE_SET *pIS = NewInterleaveSet ();
    ASSERT_NE (pIS, nullptr);
    InsertListTail (&Sets, &pIS->Link);
    // Both vectors get their full size at once, because the list links and module pointers below
    // need elements that do not move.
    std::vector<DIMM> Dimms (C.Parts.size ());
    std::vector<DIMM_REGION> Parts (C.Parts.size ());
    for (size_t I = 0; I < C.Parts.size (); ++I) {
      Dimms[I].PmCapacity    = C.Parts[I];
      Parts[I].pDimm         = &Dimms[I];
      Parts[I].PartitionSize = C.Parts[I];
      InsertListTail (&pIS->DimmRegionList, &Parts[I].Link);
    }
    // No case expects 7, so the cases with limits of 0 show that both outputs are written.
    UINT64 Min = 7;
    UINT64 Max = 7;
    EXPECT_EQ (GetNamespaceSizeLimitsInIS (pIS, GiB, &Min, &Max), EFI_SUCCESS);
    EXPECT_EQ (Min, C.Min);
    EXPECT_EQ (Max, C.Max);
    // The announced list is a local of this round and has to be withdrawn before it goes away.
    SetPcdISList (nullptr);
    // Only the set comes from the pool. Its parts belong to the vector.
    ReleasePool (pIS);
  }
}

TEST (NamespaceSizeLimits, MemberWithoutAModuleIsRefused) {
  INTERLEAVE_SET *pIS = NewInterleaveSet ();
  ASSERT_NE (pIS, nullptr);
  // Zeroed, so its module pointer is null.
  DIMM_REGION Part{};
  // 128 GiB, enough for a namespace, so that the missing module is the only ground for refusal.
  Part.PartitionSize = 1ull << 37;
  pIS->Size          = Part.PartitionSize;
  InsertListTail (&pIS->DimmRegionList, &Part.Link);
  UINT64 Min = 0;
  UINT64 Max = 0;
  EXPECT_EQ (GetNamespaceSizeLimitsInIS (pIS, 1ull << 30, &Min, &Max), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetNamespaceSizeLimitsInIS (pIS, 1ull << 30, nullptr, &Max), EFI_INVALID_PARAMETER);
  ReleasePool (pIS);
}

// Member order of a goal: positions are (iMC, channel).
struct OrderCase {
  const char                              *Name;
  std::vector<std::pair<UINT16, UINT16>>  In;
  std::vector<std::pair<UINT16, UINT16>>  Out;
};

TEST (MemberOrder, GoalMembersSortIntoInterleaveOrder) {
  // Parity is that of iMC plus channel. In the first case (0,0), (1,1) and (0,2) have even sums
  // and come first by channel, then (1,0), (0,1) and (1,2) with odd sums.
  const OrderCase Cases[] = {
    { "six ways: even parity first, then channel",
      { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 0 }, { 1, 1 }, { 1, 2 } },
      { { 0, 0 }, { 1, 1 }, { 0, 2 }, { 1, 0 }, { 0, 1 }, { 1, 2 } } },
    { "four ways: channel, then iMC",
      { { 1, 1 }, { 0, 1 }, { 1, 0 }, { 0, 0 } },
      { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } } },
    { "ties keep match order",
      { { 1, 2 }, { 1, 2 }, { 0, 0 } },
      { { 0, 0 }, { 1, 2 }, { 1, 2 } } },
  };
  for (const OrderCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    std::vector<DIMM> Records (C.In.size ());
    std::vector<DIMM *> Members;
    for (size_t I = 0; I < C.In.size (); ++I) {
      Records[I] = DIMM{};
      Records[I].ImcId     = C.In[I].first;
      Records[I].ChannelId = C.In[I].second;
      // Notes the place in the input, so that two members at the same position can still be told
      // apart after the sort.
      Records[I].DimmID    = static_cast<UINT16>(I);
      Members.push_back (&Records[I]);
    }
    // The pointers are sorted and not the records, so the element size is that of a pointer.
    BubbleSort (Members.data (), static_cast<UINT32>(Members.size ()), sizeof (DIMM *),
      Members.size () == 6 ? CompareDimmOrderInInterleaveSet6Way : CompareDimmOrderInInterleaveSet);
    for (size_t I = 0; I < C.Out.size (); ++I) {
      EXPECT_EQ (Members[I]->ImcId, C.Out[I].first) << "position " << I;
      EXPECT_EQ (Members[I]->ChannelId, C.Out[I].second) << "position " << I;
    }
    if (std::string (C.Name) == "ties keep match order") {
      // Both members sit at (1,2). Their order survives only if the comparator returns 0 for equal
      // positions and the sort leaves such neighbours alone.
      EXPECT_LT (Members[1]->DimmID, Members[2]->DimmID);
    }
  }
  // As with the region offsets, null arguments compare as equal.
  EXPECT_EQ (CompareDimmOrderInInterleaveSet (nullptr, nullptr), 0);
  EXPECT_EQ (CompareDimmOrderInInterleaveSet6Way (nullptr, nullptr), 0);
}

}  // namespace
