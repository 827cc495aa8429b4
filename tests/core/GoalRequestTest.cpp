// Goal requests: the volatile alignment, the reserve reductions, the
// per-socket mapping and the population rule.

#include "GoalTestSupport.h"

#include <core/InterleaveSets.h>

using namespace goaltest;

namespace {

// Runs the goal arithmetic from its single calculations up to a whole socket. The GoalArithmetic
// tests feed plain numbers and entries without modules through tables of cases, while the fixture
// tests work on module records that AddDimm puts in the announced list. Mapping carries one socket
// request through MapRequestToActualRegionGoalTemplates: its counts go in as the room of each list
// and come back as the entries in use, so a further request needs a new Mapping. The fixture tests
// also share gPlatformTables and one command status per test, whose general status stays as the
// last call left it until it is reset.
constexpr UINT64 MiB = SIZE_1MB;

// One module's raw capacity, the volatile size asked of it and the volatile size it must get, with
// steps of 1 GiB throughout.
struct AlignedCase {
  UINT64  Capacity;
  UINT64  Requested;
  UINT64  Expected;
};

// The rounding acts on what the request leaves for persistent memory, and the volatile size is the
// capacity less that rounded remainder. Rounding the volatile size itself would give other figures
// for modules that are no whole number of steps.
TEST (GoalArithmetic, AlignedVolatileCapacity)
{
  // In the last case 1536 MiB less 1224 MiB leaves 312 MiB, which rounds to 0 and is raised to one
  // step of 1024 MiB. The volatile size is then 512 MiB, so the result need not be a multiple of
  // the step itself.
  const AlignedCase Cases[] = {
    { 256 * GiB, 0, 0 },
    { 256 * GiB, 512 * MiB, 1 * GiB },                         // below one alignment: one alignment
    { 256 * GiB, 300 * GiB, 256 * GiB },                       // at or above the module: all of it
    { 256 * GiB, 100 * GiB + 400 * MiB, 100 * GiB },           // remainder 155.6 GiB rounds up
    { 256 * GiB, 100 * GiB + 512 * MiB, 101 * GiB },           // exactly half rounds down
    { 1 * GiB + 512 * MiB, 1 * GiB + 200 * MiB, 512 * MiB },   // remainder 0 becomes one alignment
  };

  for (const AlignedCase &C : Cases) {
    // Starts at a value no case expects, so that the case with a result of 0 shows that the output
    // was written.
    UINT64 Volatile = 1;
    ASSERT_EQ (CalculateAlignedVolatileCapacity (C.Capacity, C.Requested, &kAlignments, &Volatile), EFI_SUCCESS);
    EXPECT_EQ (Volatile, C.Expected) << C.Capacity << " " << C.Requested;
  }

  // A step of 0 cannot divide anything and has to be refused before the rounding uses it.
  const GOAL_ALIGNMENTS NoStep = { 0, GiB, GiB };
  UINT64                Volatile;
  EXPECT_EQ (CalculateAlignedVolatileCapacity (GiB, GiB, &NoStep, &Volatile), EFI_INVALID_PARAMETER);
}

TEST (GoalArithmetic, CapacityFromPercentTruncatesWithoutOverflow)
{
  DIMM Dimms[2] = {};
  DIMM *pDimms[2] = { &Dimms[0], &Dimms[1] };
  UINT64 Capacity;

  // The percentage applies to the sum of the modules: half of 256 GiB + 512 GiB is 384 GiB.
  Dimms[0].RawCapacity = 256 * GiB;
  Dimms[1].RawCapacity = 512 * GiB;
  ASSERT_EQ (CalculateCapacityFromPercent (pDimms, 2, 50, &Capacity), EFI_SUCCESS);
  EXPECT_EQ (Capacity, 384 * GiB);

  // 33 % of 1001 bytes is 330.33, so the fraction is dropped and no alignment is applied at this
  // stage.
  Dimms[0].RawCapacity = 1001;
  ASSERT_EQ (CalculateCapacityFromPercent (pDimms, 1, 33, &Capacity), EFI_SUCCESS);
  EXPECT_EQ (Capacity, 330u);

  // 100 x the sum would not fit 64 bits.
  Dimms[0].RawCapacity = 0x8000000000000000ull;
  ASSERT_EQ (CalculateCapacityFromPercent (pDimms, 1, 100, &Capacity), EFI_SUCCESS);
  EXPECT_EQ (Capacity, 0x8000000000000000ull);
  // 100 is the highest percentage accepted, 101 the first one refused.
  EXPECT_EQ (CalculateCapacityFromPercent (pDimms, 1, 101, &Capacity), EFI_INVALID_PARAMETER);
}

TEST (GoalArithmetic, SelectReserveDimmTakesTheLast)
{
  DIMM   Dimms[2] = {};
  DIMM   *pDimms[2] = { &Dimms[0], &Dimms[1] };
  DIMM   *pReserve = nullptr;
  UINT32 Count = 2;

  // The reserve module leaves the list through the count alone: it is handed out as the last of
  // two entries and the count drops to 1, so the first module keeps its place.
  ASSERT_EQ (SelectReserveDimm (pDimms, &Count, &pReserve), EFI_SUCCESS);
  EXPECT_EQ (pReserve, &Dimms[1]);
  EXPECT_EQ (Count, 1u);
  // An empty list has no last entry, and an index of Count - 1 would wrap around, so a count of 0
  // has to be an error.
  Count = 0;
  EXPECT_EQ (SelectReserveDimm (pDimms, &Count, &pReserve), EFI_INVALID_PARAMETER);
}

// A case for either reduction. Expected holds just the entries that stay in the list, in their old
// order, and Left is the part of the reserve that the entries could not cover.
struct ReduceCase {
  const char                 *Name;
  std::vector<std::pair<UINT64, UINT64>> Entries;   // App Direct, volatile
  UINT64                     Reserved;
  EFI_STATUS                 Status;
  std::vector<std::pair<UINT64, UINT64>> Expected;
  UINT64                     Left;
};

// Turns the entries in use into pairs of App Direct and volatile size. Comparing the vectors
// checks the count together with the sizes, and the module pointers stay out of the comparison.
std::vector<std::pair<UINT64, UINT64>>
Sizes (const REGION_GOAL_PER_DIMM *pEntries, UINT32 Count)
{
  std::vector<std::pair<UINT64, UINT64>> Out;
  for (UINT32 Index = 0; Index < Count; Index++) {
    Out.emplace_back (pEntries[Index].AppDirectSize, pEntries[Index].VolatileSize);
  }
  return Out;
}

TEST (GoalArithmetic, ReduceAppDirectForReserve)
{
  // The reserve is split evenly among the entries that hold App Direct, each share rounded up to 1
  // GiB: 3 GiB over two is 1.5, so both give 2. In the last case 6 GiB over two holders asks 3 of
  // each, the first has only 1, and the third entry gives the other 5, which leaves it 4. An entry
  // goes only when both of its sizes are 0.
  const ReduceCase Cases[] = {
    { "nothing", { { 10 * GiB, 0 } }, 0, EFI_SUCCESS, { { 10 * GiB, 0 } }, 0 },
    { "all, list emptied", { { 2 * GiB, 0 }, { 2 * GiB, 0 } }, 5 * GiB, EFI_SUCCESS, {}, 1 * GiB },
    { "all, volatile kept", { { 2 * GiB, 1 * GiB } }, 2 * GiB, EFI_SUCCESS, { { 0, 1 * GiB } }, 0 },
    { "even share rounded up", { { 10 * GiB, 0 }, { 10 * GiB, 0 } }, 3 * GiB, EFI_SUCCESS,
      { { 8 * GiB, 0 }, { 8 * GiB, 0 } }, 0 },
    { "small entry gives all and goes", { { 1 * GiB, 0 }, { 10 * GiB, 0 } }, 4 * GiB, EFI_SUCCESS,
      { { 7 * GiB, 0 } }, 0 },
    // Entries of volatile size alone take no share.
    { "only App Direct holders share", { { 246 * GiB, 10 * GiB }, { 0, 10 * GiB }, { 0, 10 * GiB } }, 26 * GiB,
      EFI_SUCCESS, { { 220 * GiB, 10 * GiB }, { 0, 10 * GiB }, { 0, 10 * GiB } }, 0 },
    { "holders drop out as they empty", { { 1 * GiB, 2 * GiB }, { 0, 2 * GiB }, { 9 * GiB, 0 } }, 6 * GiB,
      EFI_SUCCESS, { { 0, 2 * GiB }, { 0, 2 * GiB }, { 4 * GiB, 0 } }, 0 },
  };

  for (const ReduceCase &C : Cases) {
    REGION_GOAL_PER_DIMM Entries[4] = {};
    UINT32               Count = 0;
    for (auto [Ad, Vol] : C.Entries) {
      // The module pointer stays null, so the reductions have to work from the sizes alone.
      Entries[Count++] = { nullptr, Ad, Vol };
    }
    // The function counts the reserve down in place, so it gets a copy and the case keeps its
    // figure.
    UINT64 Reserved = C.Reserved;
    EXPECT_EQ (ReduceAppDirectCapacityPerReservedCapacity (&Reserved, Entries, &Count, GiB), C.Status) << C.Name;
    EXPECT_EQ (Sizes (Entries, Count), C.Expected) << C.Name;
    EXPECT_EQ (Reserved, C.Left) << C.Name;
  }
}

TEST (GoalArithmetic, ReduceVolatileForReserve)
{
  // In the first case the 8 GiB entry gives 4 to come level with the other, then the remaining 2
  // are split 1 and 1, which leaves 3 each. With App Direct in an entry the volatile size is still
  // reduced, and the abort status only reports that such an entry was there.
  const ReduceCase Cases[] = {
    { "largest first, then evenly", { { 0, 8 * GiB }, { 0, 4 * GiB } }, 6 * GiB, EFI_SUCCESS,
      { { 0, 3 * GiB }, { 0, 3 * GiB } }, 0 },
    { "all of it", { { 0, 2 * GiB }, { 0, 2 * GiB } }, 4 * GiB, EFI_SUCCESS, {}, 0 },
    { "App Direct present: done, but aborted", { { 1 * GiB, 4 * GiB } }, 1 * GiB, EFI_ABORTED,
      { { 1 * GiB, 3 * GiB } }, 0 },
  };

  for (const ReduceCase &C : Cases) {
    REGION_GOAL_PER_DIMM Entries[4] = {};
    UINT32               Count = 0;
    for (auto [Ad, Vol] : C.Entries) {
      Entries[Count++] = { nullptr, Ad, Vol };
    }
    UINT64 Reserved = C.Reserved;
    // The status is checked without ending the test, because the sizes and the rest of the reserve
    // must also be right when the call reports an abort.
    EXPECT_EQ (ReduceVolatileCapacityPerReservedCapacity (&Reserved, Entries, &Count, GiB), C.Status) << C.Name;
    EXPECT_EQ (Sizes (Entries, Count), C.Expected) << C.Name;
    EXPECT_EQ (Reserved, C.Left) << C.Name;
  }
}

// One socket's mapping with room for every list.
struct Mapping {
  REGION_GOAL_PER_DIMM First[MAX_GOAL_DIMMS] = {};
  // Before the call this is the room in First, afterwards the number of entries in use. SecondNum
  // works the same way for Second.
  UINT32               FirstNum = MAX_GOAL_DIMMS;
  REGION_GOAL_PER_DIMM Second[MAX_GOAL_DIMMS] = {};
  UINT32               SecondNum = MAX_GOAL_DIMMS;
  REGION_GOAL_TEMPLATE Templates[MAX_GOAL_TEMPLATES] = {};
  UINT32               TemplatesNum = 0;
  // Not 0 at the start, so that a mapped volatile size of 0 is seen to be written.
  UINT64               Mapped = 1;

  // Maps the given modules as one socket. The modules come by value, so whatever the mapping does
  // to the array of pointers stays here, and the defaults stand for no die limit, steps of 1 GiB
  // and no DDR pairing check.
  EFI_STATUS Run (std::vector<DIMM *> Dimms, UINT8 Type, UINT64 Volatile, UINT32 ReservedPercent,
                  COMMAND_STATUS *pStatus, const UINT16 *pLimit = nullptr,
                  const GOAL_ALIGNMENTS *pAlignments = &kAlignments, GOAL_DDR_PAIRING_CHECK pCheck = nullptr)
  {
    GOAL_SOCKET_REQUEST Request = { Type, Volatile, ReservedPercent, pLimit };
    GOAL_SOCKET_MAPPING Out     = { First, FirstNum, Second, SecondNum, Templates, TemplatesNum, Mapped };
    EFI_STATUS          Status  = MapRequestToActualRegionGoalTemplates (
      Dimms.data (), static_cast<UINT32>(Dimms.size ()), &Request, pAlignments, pCheck, &Out, pStatus);
    // The counts and the mapped size travel in Out and are copied back whatever the status, so
    // that a test can look at them after a refusal as well.
    FirstNum     = Out.FirstListNum;
    SecondNum    = Out.SecondListNum;
    TemplatesNum = Out.TemplatesNum;
    Mapped       = Out.VolatileSizeActual;
    return Status;
  }
};

class MapRequestTest : public GoalTest {};

TEST_F (MapRequestTest, InterleavedLeavesSecondPartOnLargerModule)
{
  DIMM    *pSmall = AddDimm (256 * GiB, 0, 0, 0);
  DIMM    *pLarge = AddDimm (512 * GiB, 0, 0, 1);
  Mapping M;

  // The set across both modules can take only what the smaller one has, 256 GiB each. The other
  // 256 GiB of the larger module become a set of its own in the second list.
  ASSERT_EQ (M.Run ({ pSmall, pLarge }, PM_TYPE_APPDIRECT, 0, 0, mpStatus), EFI_SUCCESS);
  ASSERT_EQ (M.FirstNum, 2u);
  EXPECT_EQ (M.First[0].AppDirectSize, 256 * GiB);
  EXPECT_EQ (M.First[1].AppDirectSize, 256 * GiB);
  ASSERT_EQ (M.SecondNum, 1u);
  EXPECT_EQ (M.Second[0].pDimm, pLarge);
  EXPECT_EQ (M.Second[0].AppDirectSize, 256 * GiB);
  ASSERT_EQ (M.TemplatesNum, 2u);
  // Type 1 stands for the interleaved set and type 2 for the one that is not. AppDirectPart tells
  // which list a template belongs to, 0 for First and 1 for Second.
  EXPECT_EQ (M.Templates[0].InterleaveSetType, 1);
  EXPECT_EQ (M.Templates[0].AppDirectPart, 0);
  EXPECT_EQ (M.Templates[1].InterleaveSetType, 2);
  EXPECT_EQ (M.Templates[1].AppDirectPart, 1);
  EXPECT_EQ (M.Mapped, 0u);
}

TEST_F (MapRequestTest, AllVolatileMakesNoTemplate)
{
  DIMM    *pA = AddDimm (256 * GiB);
  DIMM    *pB = AddDimm (256 * GiB, 0, 0, 1);
  Mapping M;

  // 512 GiB is all that the two modules have, so no App Direct is left to describe. The entries
  // stay in the first list for their volatile size.
  ASSERT_EQ (M.Run ({ pA, pB }, PM_TYPE_APPDIRECT, 512 * GiB, 0, mpStatus), EFI_SUCCESS);
  ASSERT_EQ (M.FirstNum, 2u);
  EXPECT_EQ (M.First[0].VolatileSize, 256 * GiB);
  EXPECT_EQ (M.First[0].AppDirectSize, 0u);
  EXPECT_EQ (M.SecondNum, 0u);
  EXPECT_EQ (M.TemplatesNum, 0u);
  EXPECT_EQ (M.Mapped, 512 * GiB);
  // Memory mode not allowed by the platform tables.
  EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE);
}

TEST_F (MapRequestTest, VolatileOnlyTypeSplitsEvenly)
{
  DIMM    *pA = AddDimm (256 * GiB);
  DIMM    *pB = AddDimm (256 * GiB, 0, 0, 1);
  Mapping M;
  // Static, because a lambda has to be free of captures to convert to the plain function pointer
  // of the check, and it can still name a static variable. It outlives the test, so it is cleared
  // before use.
  static std::vector<DIMM *> Checked;

  // With memory mode allowed the mapping has no reason to record the capacity message that the
  // test above expects.
  gPlatformTables.IsMemoryModeAllowed = TRUE;
  Checked.clear ();
  ASSERT_EQ (M.Run ({ pA, pB }, PM_TYPE_NONE, 256 * GiB, 0, mpStatus, nullptr, &kAlignments,
                    [] (DIMM **ppDimms, UINT32 Num, COMMAND_STATUS *) -> EFI_STATUS {
                      Checked.assign (ppDimms, ppDimms + Num);
                      return EFI_SUCCESS;
                    }),
             EFI_SUCCESS);
  // 256 GiB over two modules is 128 each. The other half of each module stays unassigned, since
  // this type asks for no App Direct.
  EXPECT_EQ (Sizes (M.First, M.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { 0, 128 * GiB }, { 0, 128 * GiB } }));
  EXPECT_EQ (M.TemplatesNum, 0u);
  EXPECT_EQ (M.Mapped, 256 * GiB);
  // The check must be handed exactly the modules of the request, in their order.
  EXPECT_EQ (Checked, (std::vector<DIMM *>{ pA, pB }));
  EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
}

TEST_F (MapRequestTest, NotInterleavedAndTheDieLimit)
{
  DIMM    *pA = AddDimm (256 * GiB + 512 * MiB);
  DIMM    *pB = AddDimm (128 * GiB, 0, 0, 1);
  Mapping M;

  ASSERT_EQ (M.Run ({ pA, pB }, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, 0, mpStatus), EFI_SUCCESS);
  // The odd 512 MiB of the first module are cut off, as App Direct comes in whole steps. One
  // template is enough for both modules, since each forms a set of the same kind.
  EXPECT_EQ (Sizes (M.First, M.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { 256 * GiB, 0 }, { 128 * GiB, 0 } }));
  ASSERT_EQ (M.TemplatesNum, 1u);
  EXPECT_EQ (M.Templates[0].InterleaveSetType, 2);

  // A limit of one set per die leaves the second module without App Direct.
  const UINT16 Limit = 0x01;
  // A new Mapping, because the counts in M now hold the entries in use and no longer the room.
  Mapping      L;
  ASSERT_EQ (L.Run ({ pA, pB }, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, 0, mpStatus, &Limit), EFI_SUCCESS);
  // The module that gets no set keeps its entry with both sizes 0, and the reason is recorded
  // under its own handle while the call as a whole succeeds.
  EXPECT_EQ (Sizes (L.First, L.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { 256 * GiB, 0 }, { 0, 0 } }));
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mpStatus, pB->DeviceHandle), NVM_INTERLEAVE_SET_LIMIT_DROPPED));
}

// Three modules, one set per die: the reserve of the one module that holds
// App Direct is taken from it alone, beside the others' volatile sizes.
TEST_F (MapRequestTest, ReserveUnderTheDieLimitComesFromTheAppDirectModule)
{
  DIMM         *pA = AddDimm (256 * GiB);
  DIMM         *pB = AddDimm (256 * GiB, 0, 0, 1);
  DIMM         *pC = AddDimm (256 * GiB, 0, 0, 2);
  const UINT16 Limit = 0x01;
  Mapping      M;

  // 30 GiB of volatile memory over three modules is 10 each, which leaves 246 GiB of App Direct on
  // the first. Taking 26 from it gives 220. A reserve reckoned over all 768 GiB would have taken
  // 77.
  ASSERT_EQ (M.Run ({ pA, pB, pC }, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 30 * GiB, 10, mpStatus, &Limit), EFI_SUCCESS);
  // 10 % of 256 GiB is 25.6 GiB, taken as 26 whole GiB.
  EXPECT_EQ (Sizes (M.First, M.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { 220 * GiB, 10 * GiB }, { 0, 10 * GiB }, { 0, 10 * GiB } }));
  EXPECT_EQ (M.TemplatesNum, 1u);
  EXPECT_EQ (M.Mapped, 30 * GiB);
}

TEST_F (MapRequestTest, ReserveTakenFromAppDirect)
{
  DIMM    *pA = AddDimm (256 * GiB);
  DIMM    *pB = AddDimm (256 * GiB, 0, 0, 1);
  Mapping M;

  // Half of 512 GiB is 256 GiB, shared as 128 by each module.
  ASSERT_EQ (M.Run ({ pA, pB }, PM_TYPE_APPDIRECT, 0, 50, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (Sizes (M.First, M.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { 128 * GiB, 0 }, { 128 * GiB, 0 } }));
  EXPECT_EQ (M.TemplatesNum, 1u);

  // Everything reserved: one App Direct alignment stays on each module.
  Mapping All;
  // Taking the whole reserve would empty both entries and leave nothing to make a set from.
  ASSERT_EQ (All.Run ({ pA, pB }, PM_TYPE_APPDIRECT, 0, 100, mpStatus), EFI_SUCCESS);
  EXPECT_EQ (Sizes (All.First, All.FirstNum),
             (std::vector<std::pair<UINT64, UINT64>>{ { GiB, 0 }, { GiB, 0 } }));
}

TEST_F (MapRequestTest, Refusals)
{
  DIMM *pTiny = AddDimm (512 * MiB);
  DIMM *pTwo  = AddDimm (2 * GiB, 0, 0, 1);

  {
    Mapping M;  // smaller than one persistent alignment
    EXPECT_EQ (M.Run ({ pTiny }, PM_TYPE_APPDIRECT, 0, 0, mpStatus), EFI_ABORTED);
    EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_COMMAND_FAILED);
  }
  {
    // Only the App Direct step is widened, so the 2 GiB module still passes the persistent
    // alignment and fails where its share is cut to steps of 4 GiB.
    const GOAL_ALIGNMENTS Wide = { GiB, GiB, 4 * GiB };
    Mapping               M;  // no App Direct step fits the module
    EXPECT_EQ (M.Run ({ pTwo }, PM_TYPE_APPDIRECT, 0, 0, mpStatus, nullptr, &Wide), EFI_INVALID_PARAMETER);
    EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_NO_VALID_MAPPING);
  }
  {
    Mapping M;
    // The list includes the module that was refused with an abort above, yet the expected status
    // is the parameter error: too little room is found before the capacities matter.
    M.FirstNum = 1;  // no room for two entries
    EXPECT_EQ (M.Run ({ pTiny, pTwo }, PM_TYPE_APPDIRECT, 0, 0, mpStatus), EFI_INVALID_PARAMETER);
  }
  {
    Mapping M;
    // The type is checked too: 3 is none of the accepted ones.
    EXPECT_EQ (M.Run ({ pTwo }, 3, 0, 0, mpStatus), EFI_INVALID_PARAMETER);
  }
}

class PopulationTest : public GoalTest {};

TEST_F (PopulationTest, PartOfASocket)
{
  DIMM *pTarget = AddDimm (256 * GiB, 0, 0, 0);
  DIMM *pOther  = AddDimm (256 * GiB, 0, 0, 1);
  DIMM *pTargets[1] = { pTarget };

  // Two unconfigured modules: targeting one of them is refused.
  EXPECT_EQ (VerifyCreatingSupportedRegionConfigs (pTargets, 1, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, mpStatus),
             EFI_UNSUPPORTED);
  EXPECT_EQ (mpStatus->GeneralStatus, NVM_ERR_INVALID_DIMM_SELECTION);

  // A count of NFIT sets with an empty slot is no not-interleaved set.
  ResetCmdStatus (mpStatus, NVM_ERR_COMMAND_NOT_RUN);
  // The count says one set but its slot is still null, so the rule has to test the pointer before
  // it reads the set.
  pOther->NfitISetsNum = 1;
  EXPECT_EQ (VerifyCreatingSupportedRegionConfigs (pTargets, 1, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, mpStatus),
             EFI_UNSUPPORTED);

  // The other module holding one not-interleaved set: accepted.
  INTERLEAVE_SET Set{};
  // One channel way is what makes the set not interleaved. The record keeps a pointer to this
  // local, which is good for as long as the test runs.
  Set.ChannelWays      = 1;
  pOther->pNfitISets[0] = &Set;
  EXPECT_EQ (VerifyCreatingSupportedRegionConfigs (pTargets, 1, PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, mpStatus),
             EFI_SUCCESS);

  // Both targets: accepted whatever the others hold.
  DIMM *pBoth[2] = { pTarget, pOther };
  // With the whole socket targeted no module is left out, so even an interleaved request passes.
  EXPECT_EQ (VerifyCreatingSupportedRegionConfigs (pBoth, 2, PM_TYPE_APPDIRECT, 0, mpStatus), EFI_SUCCESS);
}

// A goal matters on any module that shares a socket with a target, also on one that is not a
// target itself.
TEST_F (PopulationTest, ExistingGoalOnTheSocket)
{
  DIMM *pTarget = AddDimm (256 * GiB, 0, 0, 0);
  DIMM *pOther  = AddDimm (256 * GiB, 0, 0, 1);
  // This goal lies on socket 1, so the first check must still succeed.
  AddDimm (256 * GiB, 1, 0, 0)->GoalConfigStatus = 2;
  DIMM *pTargets[1] = { pTarget };

  EXPECT_EQ (CheckForExistingGoalConfigPerSocket (pTargets, 1), EFI_SUCCESS);
  // Same value, but now on the target's own socket, and the check turns to an abort.
  pOther->GoalConfigStatus = 2;
  EXPECT_EQ (CheckForExistingGoalConfigPerSocket (pTargets, 1), EFI_ABORTED);
}

}  // namespace
