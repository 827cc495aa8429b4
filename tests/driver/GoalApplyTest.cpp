// Goals written into the modules' partition 1 over the simulated platform:
// all modules or none when a write is refused, goals and their status read
// back before and after the platform's boot, and a goal that the boot turns
// into the interleave sets it asked for, then a goal deleted before a boot.

#include "DriverFixture.h"

#include <Library/MemoryAllocationLib.h>
#include <core/GoalApply.h>
#include <core/InterleaveSets.h>
#include <core/PcdLayout.h>
#include <core/PcdTransfer.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/RegionGoals.h>

#include <cstring>
#include <functional>

namespace {

constexpr UINT64 kGiB = 1ull << 30;

// One controller with two channels: two modules that can share a 2-way set.
constexpr const char *kTwoModules =
  "sockets = 1\ncontrollers = 1\nchannels = 2\nprovisioning = persistent\n";

class GoalApplyTest : public drivertest::DriverFixture {
protected:
  void TearDown () override {
    if (Started ()) {
      ReleaseSets ();
      EXPECT_EQ (ClearInternalGoalConfigsInfo (List ()), EFI_SUCCESS);
    }
    ReleaseStatus ();
    DriverFixture::TearDown ();
  }

  static LIST_ENTRY *List () { return &gNvmDimmData->PMEMDev.Dimms; }

  COMMAND_STATUS *Status () {
    if (mpStatus == nullptr) {
      EXPECT_EQ (InitializeCommandStatus (&mpStatus), EFI_SUCCESS);
    }
    return mpStatus;
  }

  void ReleaseStatus () {
    FreeCommandStatus (&mpStatus);
  }

  // The simulated module behind a record.
  static sim::PmemModule &SimOf (const DIMM *pDimm) {
    for (sim::PmemModule &M : sim::CurrentPlatform ().Modules) {
      if (M.PhysicalId == pDimm->DimmID) {
        return M;
      }
    }
    ADD_FAILURE () << "no simulated module " << pDimm->DimmID;
    return sim::CurrentPlatform ().Modules.front ();
  }

  static PCD_CONFIGURATION_HEADER HeaderOf (const DIMM *pDimm) {
    PCD_CONFIGURATION_HEADER Header {};
    const std::vector<uint8_t> &Pcd = SimOf (pDimm).Pcd1;
    EXPECT_GE (Pcd.size (), sizeof (Header));
    std::memcpy (&Header, Pcd.data (), std::min (Pcd.size (), sizeof (Header)));
    return Header;
  }

  // The bytes of the current configuration a module's partition 1 holds.
  static std::vector<uint8_t> CurrentConfigOf (const DIMM *pDimm) {
    const PCD_CONFIGURATION_HEADER Header = HeaderOf (pDimm);
    const std::vector<uint8_t> &Pcd = SimOf (pDimm).Pcd1;
    const size_t Begin = Header.CurrentConfStartOffset;
    const size_t End   = Begin + Header.CurrentConfDataSize;
    EXPECT_LE (End, Pcd.size ());
    return std::vector<uint8_t> (Pcd.begin () + Begin, Pcd.begin () + std::min (End, Pcd.size ()));
  }

  // A goal over the modules, each giving PerModule bytes, attached as the
  // mapping attaches goals.
  static REGION_GOAL *AttachGoal (std::vector<DIMM *> Members, UINT64 PerModule, UINT16 SetIndex) {
    REGION_GOAL *pGoal = static_cast<REGION_GOAL *> (AllocateZeroPool (sizeof (REGION_GOAL)));
    pGoal->InterleaveSetIndex  = SetIndex;
    pGoal->DimmsNum            = static_cast<UINT32> (Members.size ());
    pGoal->Size                = PerModule * Members.size ();
    pGoal->InterleaveSetType   = Members.size () == 1 ? REGION_GOAL_NOT_INTERLEAVED : REGION_GOAL_INTERLEAVED;
    pGoal->ChannelInterleaving = 0x40;
    pGoal->ImcInterleaving     = 0x40;
    pGoal->NumOfChannelWays    = GetChannelWaysCodeForDimmsNum (pGoal->DimmsNum);
    for (size_t Index = 0; Index < Members.size (); Index++) {
      DIMM *pDimm          = Members[Index];
      pGoal->pDimms[Index] = pDimm;
      pGoal->SequenceIndex = pDimm->RegionsGoalNum;
      pDimm->pRegionsGoal[pDimm->RegionsGoalNum++] = pGoal;
      pDimm->RegionsGoalConfig = TRUE;
      pDimm->GoalConfigSent    = FALSE;
    }
    return pGoal;
  }

  // After a boot of the platform the driver starts anew over what it made.
  void RebootAndRestart () {
    ReleaseSets ();
    ASSERT_EQ (ClearInternalGoalConfigsInfo (List ()), EFI_SUCCESS);
    ReleaseStatus ();
    ASSERT_EQ (Stop (), EFI_SUCCESS);
    sim::Reboot ();
    ASSERT_EQ (Start (), EFI_SUCCESS);
  }

  // The sets as the module core builds them from the current configurations
  // (or from the NFIT); they live until the next call or the next stop.
  std::vector<INTERLEAVE_SET *> Sets (BOOLEAN FromNfit = FALSE) {
    ReleaseSets ();
    InitListHead (&mSets);
    mSetsBuilt = true;
    EXPECT_EQ (InitializeISs (gPlatformTables.pParsedNfit, List (), FromNfit, &mSets), EFI_SUCCESS);
    std::vector<INTERLEAVE_SET *> All;
    LIST_ENTRY *pHead = &mSets;
    for (LIST_ENTRY *pNode = pHead->ForwardLink; pNode != pHead; pNode = pNode->ForwardLink) {
      All.push_back (IS_FROM_NODE (pNode));
    }
    return All;
  }

  static std::vector<DIMM *> MembersOf (INTERLEAVE_SET *pSet) {
    std::vector<DIMM *> All;
    LIST_ENTRY *pHead = &pSet->DimmRegionList;
    for (LIST_ENTRY *pNode = pHead->ForwardLink; pNode != pHead; pNode = pNode->ForwardLink) {
      All.push_back (DIMM_REGION_FROM_NODE (pNode)->pDimm);
    }
    return All;
  }

  void ReleaseSets () {
    if (mSetsBuilt) {
      CleanISLists (List (), &mSets);
      mSetsBuilt = false;
    }
  }

  // Rewrites a module's partition 1 from its current configuration and
  // input: the input's bytes edited (its length and checksum fixed after),
  // and an output answering sequence number OutputSequence appended when
  // asked for (with a broken checksum when BreakOutput).
  template <class F>
  static void RewritePartition (const DIMM *pDimm, F EditInput, bool WithOutput = false,
                                UINT32 OutputSequence = 0, bool BreakOutput = false) {
    const PCD_CONFIGURATION_HEADER Old = HeaderOf (pDimm);
    const std::vector<uint8_t> Pcd = SimOf (pDimm).Pcd1;
    ASSERT_NE (Old.ConfInputDataSize, 0u);
    std::vector<uint8_t> Input (Pcd.begin () + Old.ConfInputDataOffset,
                                Pcd.begin () + Old.ConfInputDataOffset + Old.ConfInputDataSize);
    EditInput (Input);
    PCD_CONFIG_INPUT *pInput = reinterpret_cast<PCD_CONFIG_INPUT *> (Input.data ());
    pInput->Header.Length = static_cast<UINT32> (Input.size ());
    GenerateChecksum (Input.data (), pInput->Header.Length, PCD_TABLE_CHECKSUM_OFFSET);

    PCD_CONFIGURATION_HEADER Header = Old;
    std::vector<uint8_t> Image (sizeof (Header));
    Image.insert (Image.end (), Pcd.begin () + Old.CurrentConfStartOffset,
                  Pcd.begin () + Old.CurrentConfStartOffset + Old.CurrentConfDataSize);
    Header.CurrentConfStartOffset = sizeof (Header);
    Header.ConfInputDataOffset    = static_cast<UINT32> (Image.size ());
    Header.ConfInputDataSize      = static_cast<UINT32> (Input.size ());
    Image.insert (Image.end (), Input.begin (), Input.end ());
    Header.ConfOutputDataOffset = 0;
    Header.ConfOutputDataSize   = 0;
    if (WithOutput) {
      PCD_CONFIG_OUTPUT Output {};
      Output.Header           = pInput->Header;
      Output.Header.Signature = PCD_CONF_OUTPUT_SIG;
      Output.Header.Length    = sizeof (Output);
      Output.SequenceNumber   = OutputSequence;
      Output.ValidationStatus = 1;
      GenerateChecksum (&Output, sizeof (Output), PCD_TABLE_CHECKSUM_OFFSET);
      if (BreakOutput) {
        Output.Header.Checksum ^= 0x5A;
      }
      Header.ConfOutputDataOffset = static_cast<UINT32> (Image.size ());
      Header.ConfOutputDataSize   = sizeof (Output);
      const uint8_t *pBytes = reinterpret_cast<const uint8_t *> (&Output);
      Image.insert (Image.end (), pBytes, pBytes + sizeof (Output));
    }
    GenerateChecksum (&Header, Header.Header.Length, PCD_TABLE_CHECKSUM_OFFSET);
    std::memcpy (Image.data (), &Header, sizeof (Header));
    ASSERT_LE (Image.size (), Pcd.size ());
    Image.resize (Pcd.size (), 0);   // the partition keeps its size
    SimOf (pDimm).Pcd1 = Image;
    sim::PlatformChanged ();
    ClearOemPcdCache ();
  }

  COMMAND_STATUS *mpStatus = nullptr;
  LIST_ENTRY     mSets {};
  bool           mSetsBuilt = false;
};

// The second module refuses its write: the first is cleared again, so the
// next boot finds no half of the goal.
TEST_F (GoalApplyTest, RefusedWriteOfTheSecondModuleRollsTheFirstBack)
{
  for (const UINT16 FirmwareStatus : { UINT16 (1), UINT16 (2) }) {
    SCOPED_TRACE (FirmwareStatus);
    UseDescription (kTwoModules);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    std::vector<DIMM *> All = Dimms ();
    ASSERT_EQ (All.size (), 2u);
    const std::vector<uint8_t> FirstBefore = SimOf (All[0]).Pcd1;
    const std::vector<uint8_t> CurrentBefore = CurrentConfigOf (All[0]);

    AttachGoal ({ All[0] }, 16 * kGiB, 0x10);
    AttachGoal ({ All[1] }, 16 * kGiB, 0x11);
    // The second module takes the clearing of its old input (answered
    // without being done, which leaves its partition as it is) and refuses
    // the write of its goal that follows.
    const PCD_CONFIGURATION_HEADER Second = HeaderOf (All[1]);
    const UINT32 ClearSize = sizeof (Second) + Second.CurrentConfDataSize + Second.ConfOutputDataSize;
    sim::Fault Take;
    Take.DeviceHandle = sim::ShortHandle (sim::CurrentPlatform ().Topo, SimOf (All[1]));
    Take.Opcode       = 0x07;
    Take.SubOpcode    = 0x01;
    Take.Status       = 0;
    Take.Remaining    = static_cast<int32_t> ((ClearSize + PCD_SET_SMALL_PAYLOAD_DATA_SIZE - 1) /
                                              PCD_SET_SMALL_PAYLOAD_DATA_SIZE);
    sim::Fault Refuse = Take;
    Refuse.Status     = FirmwareStatus;
    Refuse.Remaining  = -1;
    SimPlatform ().Faults = { Take, Refuse };
    sim::PlatformChanged ();

    EXPECT_EQ (ApplyGoalConfigsToDimms (All.data (), 2, TRUE, Status ()),
               FirmwareStatus == 1 ? EFI_INVALID_PARAMETER : EFI_DEVICE_ERROR);
    ASSERT_EQ (SimPlatform ().Faults.size (), 1u) << "the goal write reached the second module";
    EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (Status (), All[1]->DeviceHandle), NVM_ERR_CONFIG_SEND_FAILED));
    EXPECT_FALSE (All[0]->GoalConfigSent);
    EXPECT_EQ (HeaderOf (All[0]).ConfInputDataSize, 0u);
    EXPECT_EQ (HeaderOf (All[0]).ConfInputDataOffset, 0u);
    EXPECT_EQ (CurrentConfigOf (All[0]), CurrentBefore);
    // Byte for byte as far as its header reaches (the goal's longer write
    // leaves unused bytes behind that).
    const auto  *pBefore = reinterpret_cast<const PCD_CONFIGURATION_HEADER *> (FirstBefore.data ());
    const size_t Used    = static_cast<size_t> (GetPcdOemDataSize (pBefore));
    ASSERT_LE (Used, FirstBefore.size ());
    EXPECT_EQ (std::vector<uint8_t> (SimOf (All[0]).Pcd1.begin (), SimOf (All[0]).Pcd1.begin () + Used),
               std::vector<uint8_t> (FirstBefore.begin (), FirstBefore.begin () + Used));

    // Nothing to apply at the next boot: both modules keep their own sets.
    SimPlatform ().Faults.clear ();
    sim::PlatformChanged ();
    RebootAndRestart ();
    ASSERT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), EFI_SUCCESS);
    for (DIMM *pDimm : Dimms ()) {
      EXPECT_FALSE (pDimm->RegionsGoalConfig);
    }
    EXPECT_EQ (Sets ().size (), 2u);
    ReleaseSets ();
    ASSERT_EQ (ClearInternalGoalConfigsInfo (List ()), EFI_SUCCESS);
    ReleaseStatus ();
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (GoalApplyTest, RefusalsBeforeAnyWrite)
{
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (ApplyGoalConfigsToDimms (nullptr, 1, TRUE, Status ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RetrieveGoalConfigsFromPlatformConfigData (nullptr, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SendConfigInputToDimm (nullptr, nullptr), EFI_INVALID_PARAMETER);
}

// A goal written, read back as new before the boot, applied by the boot,
// read back as the sets it asked for; the goal record is gone afterwards.
TEST_F (GoalApplyTest, GoalAppliedByTheBootGivesTheSetItAskedFor)
{
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::vector<DIMM *> All = Dimms ();
  ASSERT_EQ (All.size (), 2u);
  const UINT64 PerModule = 32 * kGiB;
  AttachGoal ({ All[0], All[1] }, PerModule, 0x2A);
  ASSERT_EQ (ApplyGoalConfigsToDimms (All.data (), 2, TRUE, Status ()), EFI_SUCCESS);
  EXPECT_EQ (Status ()->GeneralStatus, NVM_SUCCESS);
  for (DIMM *pDimm : All) {
    EXPECT_TRUE (pDimm->GoalConfigSent);
    EXPECT_EQ (pDimm->GoalConfigStatus, GOAL_CONFIG_STATUS_NEW);
    const PCD_CONFIGURATION_HEADER Header = HeaderOf (pDimm);
    EXPECT_NE (Header.ConfInputDataSize, 0u);
    EXPECT_EQ (Header.ConfOutputDataSize, 0u);
  }

  // Read back: one shared goal, not processed yet.
  ASSERT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), EFI_SUCCESS);
  for (DIMM *pDimm : All) {
    EXPECT_TRUE (pDimm->RegionsGoalConfig);
    EXPECT_TRUE (pDimm->GoalConfigSent);
    EXPECT_EQ (pDimm->GoalConfigStatus, GOAL_CONFIG_STATUS_NEW);
    EXPECT_EQ (pDimm->VolatileSizeGoal, 0u);
    ASSERT_EQ (pDimm->RegionsGoalNum, 1u);
  }
  REGION_GOAL *pRead = All[0]->pRegionsGoal[0];
  EXPECT_EQ (All[1]->pRegionsGoal[0], pRead);
  EXPECT_EQ (pRead->InterleaveSetIndex, 0x2A);
  EXPECT_EQ (pRead->Size, 2 * PerModule);
  EXPECT_EQ (pRead->DimmsNum, 2u);
  EXPECT_EQ (pRead->InterleaveSetType, REGION_GOAL_INTERLEAVED);
  EXPECT_EQ (pRead->SequenceIndex, 0u);

  RebootAndRestart ();
  All = Dimms ();
  ASSERT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), EFI_SUCCESS);
  for (DIMM *pDimm : All) {
    EXPECT_FALSE (pDimm->RegionsGoalConfig) << "the output answers the input";
    EXPECT_EQ (pDimm->RegionsGoalNum, 0u);
  }
  const std::vector<INTERLEAVE_SET *> Made = Sets ();
  ASSERT_EQ (Made.size (), 1u);
  EXPECT_EQ (Made[0]->InterleaveSetIndex, 0x2A);
  EXPECT_EQ (Made[0]->Size, 2 * PerModule);
  std::vector<DIMM *> Members = MembersOf (Made[0]);
  std::sort (Members.begin (), Members.end ());
  std::sort (All.begin (), All.end ());
  EXPECT_EQ (Members, All);
  const std::vector<INTERLEAVE_SET *> Mapped = Sets (TRUE);
  ASSERT_EQ (Mapped.size (), 1u);
  EXPECT_EQ (MembersOf (Mapped[0]).size (), 2u);

  // A further goal deleted before the boot: no input stays, and the boot
  // keeps the set the first goal made.
  All = Dimms ();
  const std::vector<uint8_t> CurrentBefore = CurrentConfigOf (All[0]);
  AttachGoal ({ All[0] }, 16 * kGiB, 0x30);
  AttachGoal ({ All[1] }, 16 * kGiB, 0x31);
  ASSERT_EQ (ApplyGoalConfigsToDimms (All.data (), 2, TRUE, Status ()), EFI_SUCCESS);
  ASSERT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), EFI_SUCCESS);
  ASSERT_TRUE (All[0]->RegionsGoalConfig);
  ASSERT_EQ (DeleteRegionsGoalConfigs (All.data (), 2, Status ()), EFI_SUCCESS);
  ASSERT_EQ (ApplyGoalConfigsToDimms (All.data (), 2, TRUE, Status ()), EFI_SUCCESS);
  for (DIMM *pDimm : All) {
    const PCD_CONFIGURATION_HEADER Header = HeaderOf (pDimm);
    EXPECT_EQ (Header.ConfInputDataSize, 0u);
    EXPECT_EQ (Header.ConfOutputDataSize, 0u);
  }
  EXPECT_EQ (CurrentConfigOf (All[0]), CurrentBefore);
  ASSERT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), EFI_SUCCESS);
  EXPECT_FALSE (All[0]->RegionsGoalConfig);

  RebootAndRestart ();
  const std::vector<INTERLEAVE_SET *> Kept = Sets ();
  ASSERT_EQ (Kept.size (), 1u);
  EXPECT_EQ (Kept[0]->InterleaveSetIndex, 0x2A);
}

// Inputs as the modules may hold them, read back: answered or not by an
// output, malformed tables refused with every goal record forgotten, and
// members that are not in the system dropped.
TEST_F (GoalApplyTest, GoalsReadBackFromTheInputs)
{
  // Where GeneratePcdConfInput puts the tables of a one-goal input.
  constexpr size_t kSizeChange = sizeof (PCD_CONFIG_INPUT);
  constexpr size_t kSet        = kSizeChange + sizeof (PARTITION_SIZE_CHANGE_TABLE);
  constexpr size_t kOneSet     = INTERLEAVE_INFORMATION_TABLE_SIZE (1);
  auto Keep = [] (std::vector<uint8_t> &) {};
  auto SequenceOf = [] (const std::vector<uint8_t> &Input) {
    return reinterpret_cast<const PCD_CONFIG_INPUT *> (Input.data ())->SequenceNumber;
  };
  struct Case {
    const char                                 *pName;
    std::function<void (std::vector<uint8_t> &)> Edit;
    int                                        Output;       // -1 none, else sequence offset from the input's
    bool                                       BreakOutput;
    EFI_STATUS                                 Expected;
    bool                                       FirstHasGoal;
    UINT32                                     FirstGoals;
  };
  const Case Cases[] = {
    { "not answered", Keep, -1, false, EFI_SUCCESS, true, 1 },
    { "answered", Keep, 0, false, EFI_SUCCESS, false, 0 },
    { "older output", Keep, 1, false, EFI_SUCCESS, true, 1 },
    { "answer damaged", Keep, 0, true, EFI_ABORTED, false, 0 },
    { "member not in the system",
      [] (std::vector<uint8_t> &In) { In[kSet + sizeof (INTERLEAVE_INFORMATION_TABLE) + 5] ^= 0xFF; },
      -1, false, EFI_SUCCESS, true, 0 },
    { "partition above the raw capacity",
      [] (std::vector<uint8_t> &In) {
        reinterpret_cast<PARTITION_SIZE_CHANGE_TABLE *> (In.data () + kSizeChange)->PartitionSize = ~0ull;
      },
      -1, false, EFI_SUCCESS, true, 1 },
    { "more members than a goal holds",
      [] (std::vector<uint8_t> &In) {
        In.resize (kSet + INTERLEAVE_INFORMATION_TABLE_SIZE (25));
        auto *pTable = reinterpret_cast<INTERLEAVE_INFORMATION_TABLE *> (In.data () + kSet);
        pTable->Header.Length             = static_cast<UINT16> (INTERLEAVE_INFORMATION_TABLE_SIZE (25));
        pTable->NumOfDimmsInInterleaveSet = 25;
      },
      -1, false, EFI_VOLUME_CORRUPTED, false, 0 },
    { "a third set on the module",
      [] (std::vector<uint8_t> &In) {
        const std::vector<uint8_t> Set (In.begin () + kSet, In.begin () + kSet + kOneSet);
        In.resize (kSet + kOneSet);
        for (UINT16 Index = 1; Index <= 2; Index++) {
          In.insert (In.end (), Set.begin (), Set.end ());
          reinterpret_cast<INTERLEAVE_INFORMATION_TABLE *> (In.data () + kSet + Index * kOneSet)
            ->InterleaveSetIndex = static_cast<UINT16> (0x50 + Index);
        }
      },
      -1, false, EFI_VOLUME_CORRUPTED, false, 0 },
    { "foreign extension table",
      [] (std::vector<uint8_t> &In) { In[kSizeChange] = 9; },
      -1, false, EFI_ABORTED, false, 0 },
    { "extension table past the input",
      [] (std::vector<uint8_t> &In) {
        reinterpret_cast<INTERLEAVE_INFORMATION_TABLE *> (In.data () + kSet)->Header.Length = 0x4000;
      },
      -1, false, EFI_VOLUME_CORRUPTED, false, 0 },
  };

  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::vector<DIMM *> All = Dimms ();
  ASSERT_EQ (All.size (), 2u);
  AttachGoal ({ All[0] }, 16 * kGiB, 0x10);
  AttachGoal ({ All[1] }, 16 * kGiB, 0x11);
  ASSERT_EQ (ApplyGoalConfigsToDimms (All.data (), 2, TRUE, Status ()), EFI_SUCCESS);
  ASSERT_EQ (ClearInternalGoalConfigsInfo (List ()), EFI_SUCCESS);
  const std::vector<uint8_t> Written = SimOf (All[0]).Pcd1;

  for (const Case &C : Cases) {
    SCOPED_TRACE (C.pName);
    SimOf (All[0]).Pcd1 = Written;
    UINT32 Sequence = 0;
    RewritePartition (All[0], [&] (std::vector<uint8_t> &In) {
      Sequence = SequenceOf (In);
      C.Edit (In);
    });
    if (C.Output >= 0) {
      SimOf (All[0]).Pcd1 = Written;
      RewritePartition (All[0], C.Edit, true, Sequence - static_cast<UINT32> (C.Output), C.BreakOutput);
    }
    EXPECT_EQ (RetrieveGoalConfigsFromPlatformConfigData (List (), FALSE), C.Expected);
    EXPECT_EQ (All[0]->RegionsGoalConfig, C.FirstHasGoal);
    EXPECT_EQ (All[0]->RegionsGoalNum, C.FirstGoals);
    EXPECT_EQ (All[0]->VolatileSizeGoal, 0u);
    if (C.FirstHasGoal) {
      EXPECT_TRUE (All[0]->GoalConfigSent);
      EXPECT_EQ (All[0]->GoalConfigStatus, GOAL_CONFIG_STATUS_NEW);
    }
    // The other module's goal stands unless the read was refused as a whole.
    EXPECT_EQ (All[1]->RegionsGoalNum, EFI_ERROR (C.Expected) ? 0u : 1u);
    ASSERT_EQ (ClearInternalGoalConfigsInfo (List ()), EFI_SUCCESS);
  }
}

}  // namespace
