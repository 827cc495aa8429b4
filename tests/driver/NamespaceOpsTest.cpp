// The namespace operations of the configuration protocol: the listing's
// records appended to the caller's list, filled from each namespace and its
// region; creation and deletion of App Direct namespaces over a simulated
// two-way interleave set, their refusals, the faults of the modules while
// labels are written, and what each sends to the modules.

#include "DriverFixture.h"

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/LabelStorageArea.h>
#include <common/Utility.h>
#include <core/FwCmdTransport.h>
#include <core/GoalApply.h>
#include <core/LabelStorage.h>
#include <core/Namespace.h>
#include <core/NamespaceCapacity.h>
#include <driver/NamespaceOps.h>
#include <driver/RegionOps.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;

// The tests link NAMESPACE records by hand into the driver's own list and never start the driver,
// so the listing is checked without modules or labels. mList plays the caller's list and mSet is
// the one region that a record can point at.
class NamespaceOpsTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    // An empty list is a head linked to itself, so the zeroes from the member initialisers are not
    // enough: walking or appending to a head that was not initialised would follow null links.
    InitListHead (&mList);
    InitListHead (&mSet.AppDirectNamespaceList);
    InitListHead (&mSet.DimmRegionList);
    // A number other than 0 tells a record with a parent set from one without, which is listed
    // with region 0.
    mSet.RegionId = 3;
  }

  void TearDown () override {
    // The listed copies belong to the test and the NAMESPACE records to the driver's list, so each
    // group is freed its own way. The second list's head lies inside gNvmDimmData, hence the null
    // check and the place ahead of the base tear-down.
    ReleaseInfos ();
    if (gNvmDimmData != nullptr) {
      FreeNamespacesList (&gNvmDimmData->PMEMDev.Namespaces);
    }
    DriverFixture::TearDown ();
  }

  // Links a zeroed record at the tail, so listing order is the order of the calls and whatever a
  // test leaves unset is 0 or null, pParentIS included. It must come from the pool, because
  // TearDown hands the list to FreeNamespacesList.
  NAMESPACE *AddNamespace (UINT16 Id) {
    auto *pNs = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
    pNs->Signature   = NAMESPACE_SIGNATURE;
    pNs->NamespaceId = Id;
    InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pNs->NamespaceNode);
    return pNs;
  }

  // The pointers refer to records still linked in mList; they are good until ReleaseInfos runs.
  std::vector<NAMESPACE_INFO *> Infos () {
    std::vector<NAMESPACE_INFO *> Result;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &mList) {
      Result.push_back (NAMESPACE_INFO_FROM_NODE (pNode));
    }
    return Result;
  }

  void ReleaseInfos () {
    LIST_ENTRY *pNode;
    LIST_ENTRY *pNext;
    // The safe walk fetches the next node before the body runs, which matters because the body
    // frees the record that holds the current node.
    LIST_FOR_EACH_SAFE (pNode, pNext, &mList) {
      RemoveListEntry (pNode);
      ReleasePool (NAMESPACE_INFO_FROM_NODE (pNode));
    }
    InitListHead (&mList);
  }

  // mList is passed on as it stands, without being emptied, so results pile up over successive
  // calls within a test.
  EFI_STATUS List (UINT32 *pCount) {
    return gNvmDimmConfigProtocol.GetNamespaces (&gNvmDimmConfigProtocol, &mList, pCount, &mStatus);
  }

  LIST_ENTRY      mList{};
  INTERLEAVE_SET  mSet{};
  COMMAND_STATUS  mStatus{};
};

TEST_F (NamespaceOpsTest, NoNamespacesListNothing) {
  // Starting at 99 proves that the count is written even when there is nothing to list.
  UINT32 Count = 99;
  EXPECT_EQ (List (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 0u);
  EXPECT_TRUE (IsListEmpty (&mList));

  EXPECT_EQ (gNvmDimmConfigProtocol.GetNamespaces (NULL, &mList, &Count, &mStatus), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetNamespaces (&gNvmDimmConfigProtocol, NULL, &Count, &mStatus),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (List (NULL), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetNamespaces (&gNvmDimmConfigProtocol, &mList, &Count, NULL),
             EFI_INVALID_PARAMETER);
}

TEST_F (NamespaceOpsTest, RecordsFollowTheNamespacesAndAppendOnEveryCall) {
  const EFI_GUID Guid = { 0x01020304, 0x0506, 0x0708, { 9, 10, 11, 12, 13, 14, 15, 16 } };
  NAMESPACE *pBtt = AddNamespace (0x0301);
  pBtt->NamespaceGuid   = Guid;
  pBtt->pParentIS       = &mSet;
  pBtt->HealthState     = NAMESPACE_HEALTH_OK;
  // The two block sizes differ on purpose: 1 must arrive in BlockSize and 4096 in
  // LogicalBlockSize, so a mix-up shows. With 1-byte blocks the count 0x40000000 is 1 GiB, and the
  // usable size is 16 MiB less.
  pBtt->BlockSize       = 1;
  pBtt->BlockCount      = 0x40000000;
  pBtt->UsableSize      = 0x3F000000;
  pBtt->Media.BlockSize = 4096;
  pBtt->IsBttEnabled    = TRUE;
  pBtt->NamespaceType   = APPDIRECT_NAMESPACE;
  pBtt->Major           = 1;
  pBtt->Minor           = 2;
  // A label name that fills its 64 bytes without a terminator.
  std::memset (pBtt->Name, 'n', sizeof (pBtt->Name));
  NAMESPACE *pPfn = AddNamespace (0x0302);
  pPfn->IsPfnEnabled = TRUE;
  // Six bytes are the five letters and the terminator.
  std::memcpy (pPfn->Name, "short", 6);
  NAMESPACE *pRaw = AddNamespace (0x0303);
  pRaw->IsRawNamespace = TRUE;

  UINT32 Count = 0;
  ASSERT_EQ (List (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 3u);
  std::vector<NAMESPACE_INFO *> First = Infos ();
  ASSERT_EQ (First.size (), 3u);

  const NAMESPACE_INFO &Info = *First[0];
  EXPECT_EQ (Info.Signature, NAMESPACE_INFO_SIGNATURE);
  EXPECT_TRUE (GuidEquals (&Info.NamespaceGuid, &Guid));
  EXPECT_EQ (Info.NamespaceId, 0x0301);
  EXPECT_EQ (Info.RegionId, 3);
  EXPECT_EQ (Info.HealthState, NAMESPACE_HEALTH_OK);
  EXPECT_EQ (Info.BlockSize, 1u);
  EXPECT_EQ (Info.LogicalBlockSize, 4096u);
  EXPECT_EQ (Info.BlockCount, 0x40000000u);
  EXPECT_EQ (Info.UsableSize, 0x3F000000u);
  EXPECT_EQ (Info.NamespaceMode, NAMESPACE_INFO_MODE_BTT);
  EXPECT_EQ (Info.NamespaceType, APPDIRECT_NAMESPACE);
  EXPECT_EQ (Info.Major, 1);
  EXPECT_EQ (Info.Minor, 2);
  // The string constructor stops at the first zero byte, so a length of exactly 64 shows that the
  // copy of an unterminated label name is terminated right behind it. The next check wants zeroes
  // through the rest of the longer field.
  EXPECT_EQ (std::string (Info.Name), std::string (64, 'n'));
  EXPECT_EQ (std::vector<CHAR8> (Info.Name + 64, Info.Name + NAMESPACE_INFO_NAME_SIZE),
             std::vector<CHAR8> (NAMESPACE_INFO_NAME_SIZE - 64, 0));

  EXPECT_EQ (First[1]->NamespaceMode, NAMESPACE_INFO_MODE_PFN);
  EXPECT_EQ (std::string (First[1]->Name), "short");
  // This record was given no pParentIS, and the listing reports that as region 0.
  EXPECT_EQ (First[1]->RegionId, 0);
  EXPECT_EQ (First[2]->NamespaceMode, NAMESPACE_INFO_MODE_NONE);

  // A second call on the same head appends a second copy of each.
  ASSERT_EQ (List (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 3u);
  std::vector<NAMESPACE_INFO *> Both = Infos ();
  ASSERT_EQ (Both.size (), 6u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_NE (Both[i + 3], Both[i]);
    // The comparison starts at Signature because the list links in front of it have to differ
    // between two linked copies. It takes in padding bytes as well, so those must also match in
    // both.
    EXPECT_EQ (std::memcmp (&Both[i + 3]->Signature, &Both[i]->Signature,
                            sizeof (NAMESPACE_INFO) - OFFSET_OF (NAMESPACE_INFO, Signature)), 0);
  }
}

// --- Creation and deletion ----------------------------------------------------

constexpr UINT64 kGiB = 1ull << 30;

// One controller with two channels: one 2-way App Direct set of 2 x 128 GiB.
constexpr const char *kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\nprovisioning = interleaved\n";

constexpr UINT8 kReadPcd  = 0x06;
constexpr UINT8 kWritePcd = 0x07;

// The sub-opcode is fixed at 0x01, so other commands with the same opcode pass untouched; a caller
// that wants a wider match changes SubOpcode afterwards. Status matters for the FirmwareStatus
// kind and stays 0 for the others used here.
sim::Fault ModuleFault (uint16_t Handle, UINT8 Opcode, sim::FaultKind Kind, uint16_t Status = 0) {
  sim::Fault F;
  F.DeviceHandle = Handle;
  F.Opcode       = Opcode;
  F.SubOpcode    = 0x01;
  F.Kind         = Kind;
  F.Status       = Status;
  return F;
}

// Runs creation and deletion against a started driver and compares three views of the outcome: the
// driver's namespace list, the labels read back from each module and the traffic the platform
// recorded. Agreement between them is what the tests rely on, since each could be right while
// another is stale.
class NamespaceCreateTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // mStatus without checking it.
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
  }

  void TearDown () override {
    FreeCommandStatus (&mStatus);
    DriverFixture::TearDown ();
  }

  void StartTwoModules () {
    UseDescription (kTwoModules);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    // The later tests index Dimms () with 0 and 1, which this check covers.
    ASSERT_EQ (Dimms ().size (), 2u);
  }

  EFI_STATUS Create (UINT64 Capacity, BOOLEAN Force = FALSE, UINT8 Mode = NAMESPACE_INFO_MODE_NONE,
                     UINT8 Type = APPDIRECT_NAMESPACE, UINT16 Region = 1, const CHAR8 *pName = "appdirect") {
    // Status, capacity and id are cleared before each request, so what a test reads afterwards
    // comes from this call and not from an earlier one that succeeded.
    ResetCmdStatus (mStatus, NVM_SUCCESS);
    mCapacity = 0;
    mId       = 0;
    return CreateNamespace (&gNvmDimmConfigProtocol, Region, Type, 1, Capacity, pName, Mode,
             Force, &mCapacity, &mId, mStatus);
  }

  // Force is on by default here, unlike in Create, because a deletion without it is refused; tests
  // of that refusal pass FALSE.
  EFI_STATUS Delete (UINT16 Id, BOOLEAN Force = TRUE) {
    ResetCmdStatus (mStatus, NVM_SUCCESS);
    return DeleteNamespace (&gNvmDimmConfigProtocol, Force, Id, mStatus);
  }

  static REGION_INFO Region (UINT16 Id = 1) {
    REGION_INFO    Info{};
    // A status of its own keeps this query from overwriting mStatus, which may still hold the
    // result a test is about to check.
    COMMAND_STATUS Status{};
    EXPECT_EQ (gNvmDimmConfigProtocol.GetRegion (&gNvmDimmConfigProtocol, Id, &Info, &Status), EFI_SUCCESS);
    return Info;
  }

  static uint16_t Handle (size_t Index) { return static_cast<uint16_t> (Dimms ().at (Index)->DeviceHandle); }

  static void AddFault (const sim::Fault &F) {
    SimPlatform ().Faults.push_back (F);
    // Each change to the simulated platform is followed by this call, also where a test edits a
    // module or a fault directly.
    sim::PlatformChanged ();
  }

  static void ClearFaults () {
    SimPlatform ().Faults.clear ();
    sim::PlatformChanged ();
  }

  static size_t Count (uint16_t ShortHandle, UINT8 Opcode) {
    size_t N = 0;
    for (const sim::TrafficEntry &E : TrafficTo (ShortHandle)) {
      // The comparison yields 0 or 1 and is added up. Sub-opcode 0x01 is required here, whereas
      // Writes () counts the write opcode with any sub-opcode on any module, which makes it the
      // stricter test that nothing was written.
      N += E.Opcode == Opcode && E.SubOpcode == 0x01;
    }
    return N;
  }

  static size_t Writes () {
    size_t N = 0;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      N += E.Opcode == kWritePcd;
    }
    return N;
  }

  // The namespace's labels in use on one module, from its area as written.
  static std::vector<NAMESPACE_LABEL> LabelsOn (DIMM *pDimm) {
    std::vector<NAMESPACE_LABEL> Out;
    LABEL_STORAGE_AREA *pLsa = nullptr;
    // An area that cannot be read gives an empty result, the same as an area without labels.
    if (ReadLabelStorageArea (pDimm->DimmID, &pLsa) != EFI_SUCCESS) {
      return Out;
    }
    UINT16 Current = 0;
    // Which slots are in use is recorded in the index block, so the current one has to be found
    // first; a label's bytes alone do not tell whether its slot is taken.
    EXPECT_EQ (GetLsaIndexes (pLsa, &Current, nullptr), EFI_SUCCESS);
    const NAMESPACE_INDEX &I = pLsa->Index[Current];
    for (UINT32 Slot = 0; Slot < I.NumOfLabel; ++Slot) {
      UINT16 State = 0;
      if (CheckLabelSlotState (&I, static_cast<UINT16> (Slot), &State) == EFI_SUCCESS && State == LABEL_SLOT_IN_USE) {
        // The label is copied by value, because the area it lies in is freed before the function
        // returns.
        Out.push_back (pLsa->pLabels[Slot]);
      }
    }
    FreeLabelStorageData (&pLsa);
    return Out;
  }

  // These are the driver's own records, not copies. A deletion or a restart leaves earlier results
  // dangling, so the tests ask again each time instead of keeping them.
  static std::vector<NAMESPACE *> Listed () {
    std::vector<NAMESPACE *> Out;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.Namespaces) {
      Out.push_back (NAMESPACE_FROM_NODE (pNode));
    }
    return Out;
  }

  // Stopping discards what the driver holds in memory, so whatever it knows after the new start
  // was read from the modules.
  void Restart () {
    ASSERT_EQ (Stop (), EFI_SUCCESS);
    ASSERT_EQ (Start (), EFI_SUCCESS);
  }

  COMMAND_STATUS *mStatus   = nullptr;
  UINT64         mCapacity = 0;
  UINT16         mId       = 0;
};

TEST_F (NamespaceCreateTest, CreatedNamespaceIsWrittenOnEveryMemberAndDeletedAgain) {
  StartTwoModules ();
  sim::ClearTraffic ();
  ASSERT_EQ (Create (8 * kGiB), EFI_SUCCESS);
  // This system's boot services cannot install its block device.
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_NAMESPACE_BLOCK_ACCESS_DISABLED);
  EXPECT_EQ (mCapacity, 8 * kGiB);
  EXPECT_EQ (mId, 0x0101);

  // Per member: labels inserted (one write), then rewritten (one more).
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_GT (Count (Handle (I), kWritePcd), 0u);
    const std::vector<NAMESPACE_LABEL> Labels = LabelsOn (Dimms ()[I]);
    ASSERT_EQ (Labels.size (), 1u) << I;
    EXPECT_EQ (Labels[0].LabelFlags, 0u);
    // RawSize is one member's share: 8 GiB over two modules is 4 GiB each, while NumOfLabels gives
    // the size of the whole set.
    EXPECT_EQ (Labels[0].RawSize, 4 * kGiB);
    EXPECT_EQ (Labels[0].NumOfLabels, 2);
    EXPECT_EQ (std::string (reinterpret_cast<const char *> (Labels[0].Name)), "appdirect");
    EXPECT_TRUE (ChecksumOperations (&Labels[0], NSLABEL_SIZE_1_2, const_cast<UINT64 *> (&Labels[0].LabelChecksum),
      FALSE));
  }
  ASSERT_EQ (Listed ().size (), 1u);
  const NAMESPACE *pNs = Listed ()[0];
  EXPECT_EQ (pNs->NamespaceId, mId);
  EXPECT_TRUE (pNs->Enabled);
  EXPECT_EQ (pNs->Flags, 0u);
  EXPECT_EQ (pNs->Minor, 2);
  EXPECT_EQ (GetNamespaceLbaSize (pNs), 4096u);
  const EFI_GUID Zero{};
  EXPECT_FALSE (GuidEquals (&pNs->NamespaceGuid, &Zero));
  // 248 GiB remain: the free capacity falls by the whole namespace, not by one member's share.
  EXPECT_EQ (Region ().FreeCapacity, 256 * kGiB - 8 * kGiB);

  // A second one goes behind it with the next id and another GUID; a long
  // name keeps 63 characters.
  const std::string Long (70, 'x');
  // The name field has 64 bytes, so 63 of the 70 characters fit with a terminator.
  ASSERT_EQ (Create (2 * kGiB, FALSE, NAMESPACE_INFO_MODE_NONE, APPDIRECT_NAMESPACE, 1, Long.c_str ()), EFI_SUCCESS);
  EXPECT_EQ (mId, 0x0102);
  ASSERT_EQ (Listed ().size (), 2u);
  EXPECT_EQ (std::string (Listed ()[1]->Name, strnlen (Listed ()[1]->Name, sizeof (Listed ()[1]->Name))),
             std::string (63, 'x'));
  EXPECT_FALSE (GuidEquals (&Listed ()[0]->NamespaceGuid, &Listed ()[1]->NamespaceGuid));
  // The first namespace takes 4 GiB on each module, so the second starts exactly that far behind
  // it, with no gap.
  EXPECT_EQ (Listed ()[1]->Range[0].Dpa, Listed ()[0]->Range[0].Dpa + 4 * kGiB);

  // Rebuilt from the labels after a restart, deleted by id.
  Restart ();
  EXPECT_EQ (Region ().FreeCapacity, 256 * kGiB - 10 * kGiB);
  EXPECT_EQ (Delete (0x0101, FALSE), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_FORCE_REQUIRED);
  sim::ClearTraffic ();
  ASSERT_EQ (Delete (0x0101), EFI_SUCCESS);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_SUCCESS);
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_GT (Count (Handle (I), kWritePcd), 0u);
    // The one label left on each module belongs to the second namespace, so the deletion freed its
    // own slot and no other.
    EXPECT_EQ (LabelsOn (Dimms ()[I]).size (), 1u);
  }
  ASSERT_EQ (Listed ().size (), 1u);
  EXPECT_EQ (Listed ()[0]->NamespaceId, 0x0102);
  EXPECT_EQ (Delete (0x0101), EFI_NOT_FOUND);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_NAMESPACE_DOES_NOT_EXIST);
  ASSERT_EQ (Delete (0x0102), EFI_SUCCESS);
  // Restarting once more shows that the 256 GiB are free according to the labels and not just in
  // the driver's memory.
  Restart ();
  EXPECT_EQ (Region ().FreeCapacity, 256 * kGiB);
}

TEST_F (NamespaceCreateTest, RequestsRefusedInOrderWithNothingWritten) {
  StartTwoModules ();
  struct Case {
    const char *Name;
    UINT64 Capacity;
    UINT8 Type, Mode;
    UINT16 Region;
    bool PendingGoal;
    EFI_STATUS Expected;
    NVM_STATUS Status;
  };
  // Two rows also carry a pending goal, yet expect the type or region error: those checks come
  // before the goal check. The minimum holds per member, so 1 GiB over two modules is 512 MiB each
  // and too small. The row above the set adds 4096 bytes per member, keeping alignment out of the
  // reason for refusal.
  const Case Cases[] = {
    { "another type", 8 * kGiB, 1, NAMESPACE_INFO_MODE_NONE, 1, true, EFI_INVALID_PARAMETER,
      NVM_ERR_UNSUPPORTED_BLOCK_SIZE },
    { "PFN mode", 8 * kGiB, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_PFN, 1, false, EFI_INVALID_PARAMETER,
      NVM_ERR_INVALID_PARAMETER },
    { "unknown region", 8 * kGiB, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 9, true, EFI_NOT_FOUND,
      NVM_ERR_REGION_NOT_FOUND },
    { "pending goal", 8 * kGiB, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 1, true, EFI_ABORTED,
      NVM_ERR_PENDING_GOAL_FOR_NAMESPACE },
    { "nothing", 0, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 1, false, EFI_INVALID_PARAMETER,
      NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE },
    { "below one GiB per member", kGiB, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 1, false,
      EFI_INVALID_PARAMETER, NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE },
    { "above the set", 256 * kGiB + 8192, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 1, false,
      EFI_OUT_OF_RESOURCES, NVM_ERR_NO_FREE_SPACE },
    { "needs rounding", 4 * kGiB + 1, APPDIRECT_NAMESPACE, NAMESPACE_INFO_MODE_NONE, 1, false,
      EFI_INVALID_PARAMETER, NVM_ERR_BAD_ALIGNMENT },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Set afresh for each row, so a goal left from the row before cannot cause the next refusal.
    Dimms ()[1]->GoalConfigStatus = C.PendingGoal ? GOAL_CONFIG_STATUS_NEW : 0;
    sim::ClearTraffic ();
    EXPECT_EQ (Create (C.Capacity, FALSE, C.Mode, C.Type, C.Region), C.Expected);
    EXPECT_EQ (mStatus->GeneralStatus, C.Status);
    EXPECT_EQ (Writes (), 0u);
    EXPECT_TRUE (Listed ().empty ());
  }
  // The pending goal names its module.
  Dimms ()[1]->GoalConfigStatus = GOAL_CONFIG_STATUS_NEW;
  EXPECT_EQ (Create (8 * kGiB), EFI_ABORTED);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mStatus, Dimms ()[1]->DeviceHandle),
    NVM_ERR_PENDING_GOAL_FOR_NAMESPACE));
  Dimms ()[1]->GoalConfigStatus = 0;

  UINT64 Capacity = 0;
  UINT16 Id       = 0;
  // Called directly, because the fixture's helpers always pass a status.
  EXPECT_EQ (CreateNamespace (&gNvmDimmConfigProtocol, 1, APPDIRECT_NAMESPACE, 1, kGiB * 8,
    nullptr, 0, FALSE, &Capacity, &Id, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DeleteNamespace (&gNvmDimmConfigProtocol, TRUE, 0x0101, nullptr),
    EFI_INVALID_PARAMETER);
}

TEST_F (NamespaceCreateTest, RoundedCapacityIsNeverBelowTheRequest) {
  // The shares are rounded up from the request, not down from it.
  struct Case {
    UINT64 Capacity, Count, Aligned;
  };
  // In the first row the share of 4 GiB + 1 over two is 2 GiB + 1 and goes up to 2 GiB + 4096;
  // rounding down would give 4 GiB, less than asked. In the third the share just above 2^47 goes
  // up by 0x800000000, so the step grows with the size. The last is already aligned and stays as
  // it is.
  const Case Cases[] = {
    { 4 * kGiB + 1, 2, 2 * (2 * kGiB + 4096) },
    { 3 * 4096 + 1, 3, 3 * 8192 },
    { 2 * (1ull << 47) + 1, 2, 2 * ((1ull << 47) + 0x800000000ull) },
    { 12 * 4096, 3, 12 * 4096 },
  };
  for (const Case &C : Cases) {
    UINT64 Aligned = 0;
    ASSERT_EQ (AlignNamespaceCapacity (C.Capacity, C.Count, &Aligned), EFI_SUCCESS);
    EXPECT_EQ (Aligned, C.Aligned) << C.Capacity << " over " << C.Count;
    EXPECT_GE (Aligned, C.Capacity);
  }

  StartTwoModules ();
  // The same request without force is refused for bad alignment; force accepts the larger size,
  // which comes back in mCapacity.
  ASSERT_EQ (Create (4 * kGiB + 1, TRUE), EFI_SUCCESS);
  EXPECT_EQ (mCapacity, 4 * kGiB + 8192);
  for (DIMM *pDimm : Dimms ()) {
    const std::vector<NAMESPACE_LABEL> Labels = LabelsOn (pDimm);
    ASSERT_EQ (Labels.size (), 1u);
    EXPECT_EQ (Labels[0].RawSize, 2 * kGiB + 4096);
  }
}

TEST_F (NamespaceCreateTest, FailedLabelWriteRemovesTheLabelsWritten) {
  struct Case {
    const char *Name;
    sim::FaultKind Kind;
    uint16_t FisStatus;
    EFI_STATUS Expected;
    NVM_STATUS Status;
  };
  const Case Cases[] = {
    { "locked", sim::FaultKind::FirmwareStatus, FIS_STS_INVALID_SEC_STATE, EFI_ABORTED,
      NVM_ERR_INVALID_SECURITY_STATE },
    { "busy", sim::FaultKind::Busy, 0, EFI_ABORTED, NVM_ERR_BUSY_DEVICE },
    { "device error", sim::FaultKind::FirmwareStatus, FIS_STS_INTERNAL_DEVICE_ERR, EFI_ABORTED,
      NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN },
    { "no response", sim::FaultKind::NoResponse, 0, EFI_ABORTED, NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN },
  };
  StartTwoModules ();
  // The areas read once, so that a write is what the fault meets.
  EXPECT_EQ (Region ().FreeCapacity, 256 * kGiB);
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Only the second member fails. The first still takes writes, so finding it empty afterwards
    // shows that the failed creation left no label on the module that worked.
    AddFault (ModuleFault (Handle (1), kWritePcd, C.Kind, C.FisStatus));
    EXPECT_EQ (Create (8 * kGiB), C.Expected);
    EXPECT_EQ (mStatus->GeneralStatus, C.Status);
    EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mStatus, Dimms ()[1]->DeviceHandle), C.Status));
    ClearFaults ();
    EXPECT_TRUE (LabelsOn (Dimms ()[0]).empty ());
    EXPECT_TRUE (LabelsOn (Dimms ()[1]).empty ());
    EXPECT_TRUE (Listed ().empty ());
  }
  // Nothing left behind: the next request is placed as on a fresh set.
  ASSERT_EQ (Create (8 * kGiB), EFI_SUCCESS);
  // The first id being given out again shows that the failed attempts used up neither an id nor a
  // slot in the list.
  EXPECT_EQ (mId, 0x0101);
}

TEST_F (NamespaceCreateTest, BttThatCannotBeMadeLeavesNoLabels) {
  StartTwoModules ();
  // For a plain namespace a missing block device still counts as success with a status note; a BTT
  // that cannot be set up fails the whole creation, and the labels go with it.
  EXPECT_EQ (Create (8 * kGiB, FALSE, NAMESPACE_INFO_MODE_BTT), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_COMMAND_FAILED);
  for (DIMM *pDimm : Dimms ()) {
    EXPECT_TRUE (LabelsOn (pDimm).empty ());
  }
  EXPECT_TRUE (Listed ().empty ());
}

TEST_F (NamespaceCreateTest, ModuleOverSmbusTakesItsLabelsThere) {
  sim::Platform P = sim::ParseDescription (kTwoModules, "test");
  // The link is taken down before Start, so the driver meets the module in this state from the
  // beginning.
  P.Modules.at (1).DdrtDown = true;
  UsePlatform (std::move (P));
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  ASSERT_EQ (Create (8 * kGiB), EFI_SUCCESS);
  for (size_t I = 0; I < 2; ++I) {
    size_t Sent = 0;
    for (const sim::TrafficEntry &E : TrafficTo (Handle (I))) {
      if (E.Opcode == kWritePcd || E.Opcode == kReadPcd) {
        EXPECT_EQ (E.OverSmbus, I == 1);
        Sent++;
      }
    }
    // Without this check the loop above would also pass if no label traffic had been seen.
    EXPECT_GT (Sent, 0u);
    EXPECT_EQ (LabelsOn (Dimms ()[I]).size (), 1u);
  }
}

TEST_F (NamespaceCreateTest, DeletionRefusals) {
  StartTwoModules ();
  ASSERT_EQ (Create (8 * kGiB), EFI_SUCCESS);
  const UINT16 Id = mId;

  // Read-only, then without force: nothing is written.
  Listed ()[0]->Flags |= NSLABEL_FLAG_ROLABEL;
  sim::ClearTraffic ();
  EXPECT_EQ (Delete (Id), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_NAMESPACE_READ_ONLY);
  Listed ()[0]->Flags &= ~static_cast<UINT32> (NSLABEL_FLAG_ROLABEL);
  EXPECT_EQ (Delete (Id, FALSE), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_FORCE_REQUIRED);
  EXPECT_EQ (Writes (), 0u);

  // A locked member refuses; so does one whose state cannot be read.
  const uint32_t Unlocked = SimPlatform ().Modules.at (1).SecurityState;
  SimPlatform ().Modules.at (1).SecurityState = 0x06;
  sim::PlatformChanged ();
  EXPECT_EQ (Delete (Id), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_INVALID_SECURITY_STATE);
  SimPlatform ().Modules.at (1).SecurityState = Unlocked;
  sim::PlatformChanged ();
  AddFault (ModuleFault (Handle (0), 0x02, sim::FaultKind::Busy));
  // ModuleFault narrows the fault to sub-opcode 0x01; widening it lets it meet any command of this
  // opcode. The edit comes after AddFault has announced the change, hence the second announcement.
  SimPlatform ().Faults.back ().SubOpcode = sim::kAnyCode;
  sim::PlatformChanged ();
  EXPECT_EQ (Delete (Id), EFI_NO_RESPONSE);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_BUSY_DEVICE);
  ClearFaults ();
  // The traffic was last cleared before the read-only attempt, so this covers all four refusals.
  EXPECT_EQ (Writes (), 0u);
  ASSERT_EQ (Listed ().size (), 1u);

  // A member whose labels cannot be removed: the record goes all the same.
  AddFault (ModuleFault (Handle (1), kWritePcd, sim::FaultKind::FirmwareStatus, FIS_STS_INTERNAL_DEVICE_ERR));
  EXPECT_EQ (Delete (Id), EFI_ABORTED);
  EXPECT_EQ (mStatus->GeneralStatus, NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (mStatus, Dimms ()[1]->DeviceHandle),
    NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN));
  ClearFaults ();
  EXPECT_TRUE (Listed ().empty ());
  EXPECT_TRUE (LabelsOn (Dimms ()[0]).empty ());
  // The failing module keeps its label while the other is cleaned and the driver's record is gone:
  // one member's failure neither stops nor undoes the deletion elsewhere.
  EXPECT_EQ (LabelsOn (Dimms ()[1]).size (), 1u);
}

}  // namespace
