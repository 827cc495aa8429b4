// Region goals: interleave-map matching, splitting, the format and
// alignment check, related modules, deletion and forgetting goal records.

#include "GoalTestSupport.h"

#include <Library/MemoryAllocationLib.h>
#include <core/PlatformCapabilities.h>
#include <core/RegionGoals.h>

#include <algorithm>

using namespace goaltest;

namespace {

// Goals hang off the slots of their member modules, and one goal may be shared by several modules.
// TearDown frees whatever is still reachable from those slots, so a test has to release only the
// goals it keeps elsewhere.
class RegionGoalTest : public GoalTest {
protected:
  void TearDown () override
  {
    // Goals are found through the modules in mList, so they are cleared before the base class
    // tears down. Clearing is refused for malformed records and for more than 256 goals, so a test
    // that builds either must repair or free them before it ends.
    ClearInternalGoalConfigsInfo (&mList);
    GoalTest::TearDown ();
  }

  // A module at a channel position of a 2-controller, 3-channel socket.
  DIMM *AtPosition (UINT32 Position, UINT64 Raw = 64 * GiB, UINT16 Socket = 0)
  {
    // Position counts channels across controllers: position 4 is controller 1, channel 1. The same
    // number is the module's bit in an interleave map, here bit 4, provided the matching is also
    // told 3 channels.
    return AddDimm (Raw, Socket, static_cast<UINT16>(Position / 3), static_cast<UINT16>(Position % 3));
  }

  // A goal over the modules, put into their slot Slot.
  REGION_GOAL *Goal (std::vector<DIMM *> Members, UINT32 Slot = 0, UINT64 Size = 2 * GiB)
  {
    REGION_GOAL_TEMPLATE Template = { 0, 1, 0 };
    // Indexes start at 1 and differ between the goals of one test. CreateRegionGoal gets the
    // address of a local copy, so mIndex alone decides the numbering.
    UINT16               Index    = static_cast<UINT16>(++mIndex);
    REGION_GOAL          *pGoal   = CreateRegionGoal (&Template, Members.data (), static_cast<UINT32>(Members.size ()),
                                                      Size, nullptr, Slot, &Index);
    for (DIMM *pDimm : Members) {
      pDimm->pRegionsGoal[Slot] = pGoal;
      // The count is the highest used slot plus one, not the number of goals. A goal placed only
      // in slot 1 gives a count of 2 with slot 0 left null, and max keeps a later goal in slot 0
      // from lowering it.
      pDimm->RegionsGoalNum     = std::max<UINT32> (pDimm->RegionsGoalNum, Slot + 1);
      pDimm->RegionsGoalConfig  = TRUE;
      pDimm->GoalConfigStatus   = 2;
    }
    return pGoal;
  }

  UINT32 mIndex = 0;
};

// Bit n of Map asks for a module at position n = controller x Channels + channel. Matched is the
// number of modules expected back, with 0 where the map cannot be filled.
struct MatchCase {
  const char           *Name;
  std::vector<UINT32>  Positions;
  UINT32               Map;
  UINT32               iMCs;
  UINT32               Channels;
  UINT32               Matched;
};

// Matching is all or nothing across the map's bits: one position without a module gives 0, not the
// modules that were found. Several modules at one position all count, and those outside the map
// are ignored. Map 0x1B has bits 0, 1, 3 and 4, so the module at position 2 is left out and 4
// match.
TEST_F (RegionGoalTest, MatchingOneMap)
{
  const MatchCase Cases[] = {
    { "all six positions", { 0, 1, 2, 3, 4, 5 }, 0x3F, 2, 3, 6 },
    { "a position missing", { 0, 1, 2, 3, 4 }, 0x3F, 2, 3, 0 },
    { "two modules at one position", { 0, 0 }, 0x01, 2, 3, 2 },
    { "only the map's positions", { 0, 1, 3, 4, 2 }, 0x1B, 2, 3, 4 },
    { "no controllers", { 0 }, 0x01, 0, 3, 0 },
    { "no channels", { 0 }, 0x01, 2, 0, 0 },
  };

  for (const MatchCase &C : Cases) {
    std::vector<DIMM *> Candidates;
    for (UINT32 Position : C.Positions) {
      Candidates.push_back (AtPosition (Position));
    }
    DIMM   *pMatched[8] = {};
    // Matched carries the room in pMatched into the call and the number of matches out, so it has
    // to be set again before every call.
    UINT32 Matched      = 8;
    ASSERT_EQ (GetDimmsFromListMatchingInterleaveSet (Candidates.data (), static_cast<UINT32>(Candidates.size ()), C.Map,
                                                      C.iMCs, C.Channels, pMatched, &Matched),
               EFI_SUCCESS)
      << C.Name;
    EXPECT_EQ (Matched, C.Matched) << C.Name;
  }
}

TEST_F (RegionGoalTest, PositionsPastTheMapWordMatchNothing)
{
  // Controller 7 of 8 with 5 channels: position 35.
  DIMM   *pFar = AddDimm (64 * GiB, 0, 7, 0);
  DIMM   *pMatched[2];
  UINT32 Matched = 2;

  // With every map bit set, a position that wrapped around the 32-bit word would be taken as a
  // match: 35 modulo 32 is bit 3. The expected count of 0 rules that out.
  ASSERT_EQ (GetDimmsFromListMatchingInterleaveSet (&pFar, 1, 0xFFFFFFFF, 8, 5, pMatched, &Matched), EFI_SUCCESS);
  EXPECT_EQ (Matched, 0u);

  // A position bit whose matches exceed the room is refused.
  DIMM *pSame[3] = { AtPosition (0), AtPosition (0), AtPosition (0) };
  Matched        = 2;
  // Three modules share the position and there is room for two. The count comes back as 0, so a
  // caller never sees part of a position.
  EXPECT_EQ (GetDimmsFromListMatchingInterleaveSet (pSame, 3, 0x01, 2, 3, pMatched, &Matched), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (Matched, 0u);
}

std::vector<std::pair<UINT32, UINT64>>
Shape (REGION_GOAL **ppGoals, UINT32 Count)
{
  std::vector<std::pair<UINT32, UINT64>> Out;
  for (UINT32 Index = 0; Index < Count; Index++) {
    Out.emplace_back (ppGoals[Index]->NumOfChannelWays, ppGoals[Index]->Size);
  }
  return Out;
}

TEST_F (RegionGoalTest, SplitAlongBuiltInMaps)
{
  REGION_GOAL_TEMPLATE Template = { 0, 1, 0 };
  // These preferences name explicit codes, 0x40 for the controllers and 0x04 for the channels, and
  // the goal is expected to carry them unchanged.
  DRIVER_PREFERENCES   Prefs    = { 0x40, 0x04, 1 };
  REGION_GOAL          *pGoals[8] = {};
  UINT32               GoalsNum = 0;
  UINT16               Next     = 5;

  std::vector<DIMM *> Six;
  for (UINT32 Position = 0; Position < 6; Position++) {
    Six.push_back (AtPosition (Position));
  }
  ASSERT_EQ (SplitDimmsIntoRegionGoals (&Template, Six.data (), 6, 6 * 64 * GiB, &Prefs, 0, pGoals, 8, &GoalsNum, &Next),
             EFI_SUCCESS);
  // The first number is the code for the ways, not the count of modules: six modules have code
  // 0x10, four have 0x08 and one has 0x01.
  EXPECT_EQ (Shape (pGoals, GoalsNum), (std::vector<std::pair<UINT32, UINT64>>{ { 0x10, 6 * 64 * GiB } }));
  EXPECT_EQ (pGoals[0]->InterleaveSetIndex, 5);
  EXPECT_EQ (pGoals[0]->ImcInterleaving, 0x40);
  EXPECT_EQ (pGoals[0]->ChannelInterleaving, 0x04);
  EXPECT_EQ (Next, 6);

  // Position 5 missing: map 0x1B, then position 2 alone.
  std::vector<DIMM *> Five (Six.begin (), Six.begin () + 5);
  // This call appends to pGoals, so its two goals start at index 1 and GoalsNum becomes 3. Size is
  // shared out by members: 320 GiB over five modules is 64 GiB each, giving 256 GiB to the four
  // and 64 GiB to the one.
  ASSERT_EQ (SplitDimmsIntoRegionGoals (&Template, Five.data (), 5, 5 * 64 * GiB, &Prefs, 0, pGoals, 8, &GoalsNum, &Next),
             EFI_SUCCESS);
  ASSERT_EQ (GoalsNum, 3u);
  EXPECT_EQ (Shape (pGoals + 1, 2),
             (std::vector<std::pair<UINT32, UINT64>>{ { 0x08, 4 * 64 * GiB }, { 0x01, 64 * GiB } }));
  // Members follow the map's bit order, 0, 1, 3, 4, so the fourth member is the module at position
  // 4.
  EXPECT_EQ (pGoals[1]->pDimms[3], Six[4]);
  EXPECT_EQ (pGoals[2]->pDimms[0], Six[2]);
  // The test puts none of these goals into a module's slot, where TearDown would find them, so
  // they are released here.
  for (UINT32 Index = 0; Index < GoalsNum; Index++) {
    ReleasePool (pGoals[Index]);
  }
}

TEST_F (RegionGoalTest, MoreMembersThanAGoalHoldsIsRefused)
{
  REGION_GOAL_TEMPLATE Template = { 0, 1, 0 };
  REGION_GOAL          *pGoals[4] = {};
  UINT32               GoalsNum = 0;
  UINT16               Next     = 1;
  std::vector<DIMM *>  Crowd;

  for (int Index = 0; Index < 25; Index++) {
    Crowd.push_back (AtPosition (0));
  }
  // All 25 modules sit at position 0, so a map with that single bit would gather them into one
  // goal. The refusal must leave GoalsNum at 0, and CreateRegionGoal, which returns a pointer,
  // reports the same limit as null.
  EXPECT_EQ (SplitDimmsIntoRegionGoals (&Template, Crowd.data (), 25, 25 * GiB, nullptr, 0, pGoals, 4, &GoalsNum, &Next),
             EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ (GoalsNum, 0u);
  EXPECT_EQ (CreateRegionGoal (&Template, Crowd.data (), 25, GiB, nullptr, 0, &Next), nullptr);
}

struct FormatCase {
  const char  *Name;
  UINT64      Size;
  UINT32      Members;
  UINT8       Imc, Channel;        // goal's codes before
  UINT32      Exponent;
  bool        Recommended;         // second format recommended, first not
  EFI_STATUS  Status;
  NVM_STATUS  General;
  UINT8       ImcAfter, ChannelAfter;
};

TEST_F (RegionGoalTest, GoalsAgainstFormats)
{
  // Two formats for two ways: (0x40, 0x04) then (0x80, 0x02).
  const UINT32 Channel[] = { 0x04, 0x02 };
  const UINT32 Imc[]     = { 0x40, 0x80 };
  const UINT32 Ways[]    = { 0x2, 0x2 };
  const UINT32 Rec[]     = { 0, 1 };

  // Size must be a multiple of Members x 2^Exponent. For two modules at exponent 30 the step is 2
  // GiB, so 4 GiB fits and 3 GiB does not. Exponent 63 makes the step 2^64, which no longer fits
  // in 64 bits. Size 0 is a multiple of any step and so needs a refusal of its own, while 3 GiB
  // over three modules is aligned and fails only for want of a format.
  const FormatCase Cases[] = {
    { "3 GiB over two at 2^30 is not aligned", 3 * GiB, 2, 0, 0, 30, false, EFI_ABORTED, NVM_ERR_COMMAND_NOT_RUN, 0, 0 },
    { "default takes the first format", 4 * GiB, 2, 0, 0, 30, false, EFI_SUCCESS, NVM_ERR_COMMAND_NOT_RUN, 0x40, 0x04 },
    { "default takes the recommended one", 4 * GiB, 2, 0, 0, 30, true, EFI_SUCCESS, NVM_ERR_COMMAND_NOT_RUN, 0x80, 0x02 },
    { "requested codes must be listed", 4 * GiB, 2, 0x80, 0x02, 30, false, EFI_SUCCESS, NVM_ERR_COMMAND_NOT_RUN, 0x80, 0x02 },
    { "unlisted codes", 4 * GiB, 2, 0x01, 0x01, 30, false, EFI_ABORTED, NVM_ERR_INTERLEAVE_SIZE_NOT_SUPPORTED, 0x01, 0x01 },
    { "no format for the ways", 3 * GiB, 3, 0, 0, 30, false, EFI_ABORTED, NVM_ERR_DEFAULT_INTERLEAVE_NOT_SUPPORTED, 0, 0 },
    { "size 0", 0, 2, 0, 0, 30, false, EFI_ABORTED, NVM_ERR_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT, 0, 0 },
    { "exponent 64", 4 * GiB, 2, 0, 0, 64, false, EFI_ABORTED, NVM_ERR_COMMAND_NOT_RUN, 0, 0 },
    { "step past 64 bits", 4 * GiB, 2, 0, 0, 63, false, EFI_ABORTED, NVM_ERR_COMMAND_NOT_RUN, 0, 0 },
  };

  for (const FormatCase &C : Cases) {
    REGION_GOAL Goal{};
    REGION_GOAL *pGoal = &Goal;
    Goal.Size                = C.Size;
    Goal.DimmsNum            = C.Members;
    // The goal is filled in by hand instead of through CreateRegionGoal, so its ways code has to
    // be derived here to agree with DimmsNum.
    Goal.NumOfChannelWays    = GetChannelWaysCodeForDimmsNum (C.Members);
    Goal.ImcInterleaving     = C.Imc;
    Goal.ChannelInterleaving = C.Channel;
    const GOAL_INTERLEAVE_FORMATS Formats = { Channel, Imc, C.Recommended ? Rec : nullptr, 2, Ways, 2, C.Exponent, 2 };

    // mpStatus is shared by all rows. Resetting it keeps one row's error out of the next, and lets
    // NVM_ERR_COMMAND_NOT_RUN show that the check set no general status.
    ResetCmdStatus (mpStatus, NVM_ERR_COMMAND_NOT_RUN);
    EXPECT_EQ (VerifyRegionGoalsAgainstFormats (&pGoal, 1, &Formats, mpStatus), C.Status) << C.Name;
    EXPECT_EQ (mpStatus->GeneralStatus, C.General) << C.Name;
    EXPECT_EQ (Goal.ImcInterleaving, C.ImcAfter) << C.Name;
    EXPECT_EQ (Goal.ChannelInterleaving, C.ChannelAfter) << C.Name;
    if (C.Status == EFI_SUCCESS) {
      EXPECT_EQ (Goal.InterleaveSetType, 1) << C.Name;   // type 0 read as interleaved
    }
  }
}

TEST_F (RegionGoalTest, SkuMustServeTheGoal)
{
  DIMM *pDimm = AddDimm (64 * GiB);
  // A volatile size makes the goal need more than App Direct, so 0x4 is refused, and adding bit 0
  // (0x5) is enough to pass. The error is recorded on the module, not as the general status.
  pDimm->VolatileSizeGoal = GiB;
  pDimm->SkuInformation   = 0x4;   // App Direct only
  EXPECT_EQ (VerifySKUSupportForCreateGoal (&pDimm, 1, mpStatus), EFI_ABORTED);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, pDimm->DeviceHandle), NVM_ERR_CONFIG_NOT_SUPPORTED_BY_SKU));
  pDimm->SkuInformation = 0x5;
  EXPECT_EQ (VerifySKUSupportForCreateGoal (&pDimm, 1, mpStatus), EFI_SUCCESS);
}

TEST_F (RegionGoalTest, RelatedModulesMustBeIncluded)
{
  DIMM *pA = AtPosition (0);
  DIMM *pB = AtPosition (1);
  Goal ({ pA, pB });

  DIMM   *pRelated[MAX_GOAL_DIMMS];
  UINT32 RelatedNum = 0;
  ASSERT_EQ (FindRelatedDimmsByRegionGoalConfigs (&pA, 1, pRelated, &RelatedNum), EFI_SUCCESS);
  // The result holds the modules passed in as well as those reached through their goals.
  EXPECT_EQ (std::vector<DIMM *> (pRelated, pRelated + RelatedNum), (std::vector<DIMM *>{ pA, pB }));

  EXPECT_EQ (VerifyAllRelatedDimmsIncluded (&pA, 1, mpStatus), EFI_INVALID_PARAMETER);
  // The error is set on pB, the module left out of the request, so the caller learns which one to
  // add.
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, pB->DeviceHandle), NVM_ERR_UNSPECIFIED_DIMM_GOAL));
  DIMM *pBoth[2] = { pA, pB };
  EXPECT_EQ (VerifyAllRelatedDimmsIncluded (pBoth, 2, mpStatus), EFI_SUCCESS);
}

TEST_F (RegionGoalTest, DeletingPartOfASocketIsRefused)
{
  DIMM *pA = AtPosition (0);
  DIMM *pB = AtPosition (1);
  // The two goals share no module, so the relation through goals would allow deleting one alone.
  // The refusal comes from both modules being in socket 0, where only part of the socket was
  // selected.
  Goal ({ pA });
  Goal ({ pB });

  EXPECT_EQ (VerifyDeletingSupportedRegionConfigs (&pA, 1, mpStatus), EFI_UNSUPPORTED);
  EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_INVALID_DIMM_SELECTION);
  DIMM *pBoth[2] = { pA, pB };
  EXPECT_EQ (VerifyDeletingSupportedRegionConfigs (pBoth, 2, mpStatus), EFI_SUCCESS);
}

TEST_F (RegionGoalTest, DeletionFreesSharedGoalsOnceAndClearsEverySlot)
{
  DIMM *pA = AtPosition (0);
  DIMM *pB = AtPosition (1);
  DIMM *pStale = AtPosition (2);
  DIMM *pNoGoal = AtPosition (3);
  Goal ({ pA, pB });
  // A module the search does not relate (ConfigStatus 12) still points to the goal.
  pStale->ConfigStatus   = 12;
  pStale->pRegionsGoal[0] = pA->pRegionsGoal[0];
  pStale->RegionsGoalNum  = 1;

  DIMM *pOne[1] = { pA };
  // pB shares the goal, so deleting through pA alone is refused and the goal survives for the full
  // deletion below.
  EXPECT_EQ (DeleteRegionsGoalConfigs (pOne, 1, mpStatus), EFI_INVALID_PARAMETER);
  EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_UNSPECIFIED_DIMM_GOAL);

  // pStale is deliberately not a target. Its slot must be cleared all the same, or it would keep a
  // pointer to the freed goal that TearDown would later follow.
  DIMM *pTargets[3] = { pA, pB, pNoGoal };
  ASSERT_EQ (DeleteRegionsGoalConfigs (pTargets, 3, mpStatus), EFI_SUCCESS);
  EXPECT_FALSE (pA->RegionsGoalConfig);
  EXPECT_EQ (pA->pRegionsGoal[0], nullptr);
  EXPECT_EQ (pB->RegionsGoalNum, 0u);
  EXPECT_EQ (pStale->pRegionsGoal[0], nullptr);
  EXPECT_EQ (pStale->RegionsGoalNum, 0u);
  // A target without a goal does not fail the call: it is marked as sent and gets its own status,
  // while the overall result stays EFI_SUCCESS.
  EXPECT_TRUE (pNoGoal->GoalConfigSent);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, pNoGoal->DeviceHandle), NVM_ERR_NO_GOAL_ON_DIMM));
}

TEST_F (RegionGoalTest, ForgettingRefusesMalformedRecords)
{
  DIMM *pA = AtPosition (0);
  DIMM *pB = AtPosition (1);
  REGION_GOAL *pShared = Goal ({ pA, pB });

  // A slot count past the two slots: nothing is cleared.
  pA->RegionsGoalNum = 3;
  EXPECT_EQ (ClearInternalGoalConfigsInfo (&mList), EFI_VOLUME_CORRUPTED);
  // pB's own record is valid, and its untouched slot shows that the bad count on pA stopped the
  // call before it cleared anything.
  EXPECT_EQ (pB->pRegionsGoal[0], pShared);
  pA->RegionsGoalNum = 1;

  // A goal claiming more members than it holds.
  pShared->DimmsNum = MAX_DIMMS_PER_REGION_GOAL + 1;
  EXPECT_EQ (ClearInternalGoalConfigsInfo (&mList), EFI_VOLUME_CORRUPTED);
  DIMM   *pRelated[MAX_GOAL_DIMMS];
  UINT32 RelatedNum;
  EXPECT_EQ (FindRelatedDimmsByRegionGoalConfigs (&pA, 1, pRelated, &RelatedNum), EFI_VOLUME_CORRUPTED);
  // The true member count must be back before the next call, which is expected to succeed and to
  // free the goal.
  pShared->DimmsNum = 2;

  // The shared goal is freed once (the sanitizer run would see a second free).
  ASSERT_EQ (ClearInternalGoalConfigsInfo (&mList), EFI_SUCCESS);
  EXPECT_EQ (pA->pRegionsGoal[0], nullptr);
  EXPECT_EQ (pB->GoalConfigStatus, 0);
}

TEST_F (RegionGoalTest, MoreThan256GoalsAreRefused)
{
  // 129 modules with two unshared goals each make 258 goals; 128 modules would give exactly 256,
  // which is not above the limit.
  for (int Index = 0; Index < 129; Index++) {
    DIMM *pDimm = AtPosition (0);
    Goal ({ pDimm }, 0);
    Goal ({ pDimm }, 1);
  }
  EXPECT_EQ (ClearInternalGoalConfigsInfo (&mList), EFI_ABORTED);
  EXPECT_NE (mDimms.front ().pRegionsGoal[0], nullptr);

  // Freed here, since the records are beyond what the system forgets.
  for (DIMM &D : mDimms) {
    ReleasePool (D.pRegionsGoal[0]);
    ReleasePool (D.pRegionsGoal[1]);
    // Slots and counts are emptied so that TearDown, which walks the same modules, does not reach
    // the goals just freed.
    D.pRegionsGoal[0] = D.pRegionsGoal[1] = nullptr;
    D.RegionsGoalNum = 0;
  }
}

}  // namespace

namespace {

// Region goals over a PCAT of revision 2 with one recommended format for one
// and two ways: channel code 0x04, iMC code 0x40, alignment 2^30.
class MapRegionsGoalTest : public RegionGoalTest {
protected:
  void SetUp () override
  {
    RegionGoalTest::SetUp ();
    sim::layout::PcatPlatformCapability2  Capability{};
    sim::layout::PcatInterleaveCapability2 Interleave{};
    // The word packs the channel code in the low byte, the controller code in the next, the
    // supported ways from bit 16 and the recommended flag in bit 31. Ways 0x3 joins the codes 0x1
    // and 0x2, and the result is 0x80034004.
    const UINT32 Format = 0x04 | (0x40 << 8) | (0x3 << 16) | (1u << 31);
    acpitest::Bytes FormatBytes (4);
    std::memcpy (FormatBytes.data (), &Format, 4);

    Capability.Head                     = { 0, sizeof (Capability) };
    Capability.MgmtSwConfigInputSupport = 1;
    Capability.MemoryModeCapabilities   = 0x7;
    // The structure's length has to include the 4-byte format word appended after it, in step with
    // FormatCount = 1.
    Interleave.Head                     = { 1, static_cast<uint16_t>(sizeof (Interleave) + 4) };
    Interleave.MemoryMode               = 3;
    Interleave.InterleaveAlignmentSize  = 30;
    Interleave.FormatCount              = 1;
    const acpitest::Exact Pcat (
      acpitest::Table ("PCAT", 2).Add (Capability).Add (Interleave).AddBytes (FormatBytes).Finish ());
    ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
  }

  void TearDown () override
  {
    RegionGoalTest::TearDown ();
    // gPlatformTables is global, so the parsed PCAT would otherwise stay in place for later tests.
    FreePlatformTables ();
  }

  // Zero codes leave the choice of interleaving to the platform, so goals are expected to end up
  // with the format from SetUp.
  DRIVER_PREFERENCES mDefault = { 0, 0, 1 };
};

TEST_F (MapRegionsGoalTest, InterleavedGoalAndReserveModule)
{
  DIMM *pA       = AtPosition (0);
  DIMM *pB       = AtPosition (1);
  DIMM *pReserve = AtPosition (2, 100 * GiB + 12345);
  const REGION_GOAL_PER_DIMM First[2] = { { pA, 64 * GiB, 0 }, { pB, 64 * GiB, 0 } };
  // C++ has no zero-length arrays, so an unused second list is one empty entry passed with a count
  // of 0.
  const REGION_GOAL_PER_DIMM Second[1] = {};
  const REGION_GOAL_TEMPLATE Templates[1] = { { 0, 1, 0 } };

  ASSERT_EQ (MapRegionsGoal (First, 2, Second, 0, pReserve, RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED, Templates, 1,
                             &mDefault, GiB, nullptr, mpStatus),
             EFI_SUCCESS);
  REGION_GOAL *pGoal = pA->pRegionsGoal[0];
  ASSERT_NE (pGoal, nullptr);
  EXPECT_EQ (pB->pRegionsGoal[0], pGoal);
  // The two 64 GiB shares become one goal of 128 GiB, held by pointer in slot 0 of both modules.
  EXPECT_EQ (pGoal->Size, 128 * GiB);
  EXPECT_EQ (pGoal->NumOfChannelWays, 0x2);
  EXPECT_EQ (pGoal->ImcInterleaving, 0x40);        // the platform's default
  EXPECT_EQ (pGoal->ChannelInterleaving, 0x04);
  EXPECT_EQ (pGoal->InterleaveSetIndex, 1);
  EXPECT_TRUE (pA->RegionsGoalConfig);
  EXPECT_EQ (pA->GoalConfigStatus, 2);
  EXPECT_EQ (pA->RegionsGoalNum, 1u);

  REGION_GOAL *pReserved = pReserve->pRegionsGoal[0];
  ASSERT_NE (pReserved, nullptr);
  // The reserve module's odd 12345 bytes are dropped, leaving whole GiB. It gets a goal of its
  // own, not interleaved and numbered after the first, and no volatile share.
  EXPECT_EQ (pReserved->Size, 100 * GiB);
  EXPECT_EQ (pReserved->InterleaveSetType, 2);
  EXPECT_EQ (pReserved->InterleaveSetIndex, 2);
  EXPECT_EQ (pReserve->VolatileSizeGoal, 0u);
}

TEST_F (MapRegionsGoalTest, OldGoalsAreFreedAndForgottenEverywhere)
{
  DIMM *pA     = AtPosition (0);
  DIMM *pB     = AtPosition (1);
  DIMM *pStale = AtPosition (2);
  // The old goal goes into slot 1 while the new one will take slot 0, so the test can tell a
  // cleared slot from one that was merely overwritten.
  REGION_GOAL *pOld = Goal ({ pA, pB }, 1);
  pOld->InterleaveSetIndex = 7;
  // Not related by the search (ConfigStatus 12), yet it points to the old goal.
  pStale->ConfigStatus    = 12;
  pStale->pRegionsGoal[1] = pOld;
  pStale->RegionsGoalNum  = 2;

  const REGION_GOAL_PER_DIMM First[2] = { { pA, 64 * GiB, 0 }, { pB, 64 * GiB, 0 } };
  const REGION_GOAL_PER_DIMM Second[1] = {};
  const REGION_GOAL_TEMPLATE Templates[1] = { { 0, 1, 0 } };
  ASSERT_EQ (MapRegionsGoal (First, 2, Second, 0, nullptr, 0, Templates, 1, &mDefault, GiB, nullptr, mpStatus),
             EFI_SUCCESS);
  // Numbering continues from the old goal's 7, although that goal is freed by the same call. pOld
  // must not be read from here on.
  EXPECT_EQ (pA->pRegionsGoal[0]->InterleaveSetIndex, 8);
  EXPECT_EQ (pA->pRegionsGoal[1], nullptr);
  EXPECT_EQ (pStale->pRegionsGoal[1], nullptr);
  EXPECT_EQ (pStale->RegionsGoalNum, 0u);
}

TEST_F (MapRegionsGoalTest, PlatformRefusalForgetsEveryGoal)
{
  DIMM *pA = AtPosition (0);
  DIMM *pB = AtPosition (1);
  // 3 GiB over two modules is no multiple of 2 x 2^30.
  const REGION_GOAL_PER_DIMM First[2] = { { pA, 1536 * SIZE_1MB, 0 }, { pB, 1536 * SIZE_1MB, 0 } };
  const REGION_GOAL_PER_DIMM Second[1] = {};
  const REGION_GOAL_TEMPLATE Templates[1] = { { 0, 1, 0 } };

  EXPECT_EQ (MapRegionsGoal (First, 2, Second, 0, nullptr, 0, Templates, 1, &mDefault, GiB, nullptr, mpStatus),
             EFI_ABORTED);
  // A refused mapping must leave no goal in the slots, even though the request itself was well
  // formed.
  EXPECT_EQ (pA->pRegionsGoal[0], nullptr);
  EXPECT_FALSE (pA->RegionsGoalConfig);
  // A reserve module with another option is refused.
  EXPECT_EQ (MapRegionsGoal (First, 2, Second, 0, pB, 1, Templates, 1, &mDefault, GiB, nullptr, mpStatus),
             EFI_INVALID_PARAMETER);
}

}  // namespace
