// Namespaces rebuilt from labels held in the modules' label-area caches, over
// a hand-built interleave set and NFIT: the parts gathered across members,
// the consistency rules and their health, the set assignment and the base
// address; the placement arithmetic, the common free range of a set, the
// namespace ids and the region capacity figures.

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/LabelStorageArea.h>
#include <common/PlatformIds.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/DimmMemmapLayout.h>
#include <core/InterleaveSets.h>
#include <core/LabelStorage.h>
#include <core/Namespace.h>
#include <core/NamespaceCapacity.h>
#include <core/PlatformTables.h>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// Builds modules, interleave sets and firmware table entries in memory, writes namespace labels
// into the modules' cached label areas, and checks the records that the library rebuilds from
// them. The fixture announces its lists and parsed NFIT through globals, so library calls find
// them without hardware. A typical test adds modules, joins them into a set, stores labels and
// calls Retrieve, then inspects the namespace list. Other tests skip the labels and place records
// directly to check free space, ids and capacity. Modules, regions and table entries live in
// fixture containers, while records and sets come from the pool and are released in TearDown.
constexpr UINT64 GiB       = 1ull << 30;
// Not zero, so a test can tell a module address from an offset into the persistent partition.
constexpr UINT64 kPmStart  = 16 * GiB;
// The nth set is based at n times this value, so a namespace's base address also shows which set
// it was computed from.
constexpr UINT64 kSpaBase  = 0x100000000000ull;
constexpr UINT64 kCookie   = 0x1122334455667788ull;
// Differs from kCookie so that the tests can tell which of a set's two cookies a label was matched
// with or built from.
constexpr UINT64 kCookie11 = 0x0102030405060708ull;
constexpr UINT32 kSlots    = 16;

const EFI_GUID kUuid      = { 0x11111111, 0x2222, 0x3333, { 1, 2, 3, 4, 5, 6, 7, 8 } };
const EFI_GUID kOtherUuid = { 0x99999999, 0x2222, 0x3333, { 1, 2, 3, 4, 5, 6, 7, 9 } };
const EFI_GUID kPmGuid    = NFIT_PM_RANGE_TYPE_GUID;
const EFI_GUID kBttGuid   = BTT_ABSTRACTION_GUID;
const EFI_GUID kDiskGuid  = NFIT_PERSISTENT_VIRTUAL_DISK_TYPE_GUID;

// The defaults describe one valid version 1.2 label of a three-member namespace, so a test names
// only the fields it changes. With fewer members NumOfLabels must be changed too, or the namespace
// counts as incomplete.
struct LabelShape {
  UINT16      Position    = 0;
  UINT16      NumOfLabels = 3;
  UINT64      Dpa         = kPmStart + GiB;
  UINT64      RawSize     = 4 * GiB;
  UINT64      Cookie      = kCookie;
  UINT64      LbaSize     = 0;
  std::string Name        = "ns0";
  EFI_GUID    Uuid        = kUuid;
  EFI_GUID    TypeGuid    = kPmGuid;
  EFI_GUID    Abstraction = {};
  UINT32      Flags       = 0;
  bool        Version1_2  = true;
};

NAMESPACE_LABEL MakeLabel (const LabelShape &S) {
  NAMESPACE_LABEL L{};
  L.Uuid        = S.Uuid;
  // Copies at most one byte less than the field holds, so the zeroed label keeps its terminator
  // even for a long name.
  std::memcpy (L.Name, S.Name.c_str (), std::min<size_t> (S.Name.size (), NSLABEL_NAME_LEN - 1));
  L.LabelFlags  = S.Flags;
  L.NumOfLabels = S.NumOfLabels;
  L.Position    = S.Position;
  L.ISetCookie  = S.Cookie;
  L.LbaSize     = S.LbaSize;
  L.Dpa         = S.Dpa;
  L.RawSize     = S.RawSize;
  // Version 1.1 labels get no GUIDs and no checksum here, so those fields stay zero. For version
  // 1.2 the checksum comes last because it covers the whole label; a field changed afterwards
  // would break it.
  if (S.Version1_2) {
    L.TypeGuid      = S.TypeGuid;
    L.AddrAbstrGuid = S.Abstraction;
    EXPECT_TRUE (ChecksumOperations (&L, sizeof (L), &L.LabelChecksum, TRUE));
  }
  return L;
}

// An area in memory as a read builds it: block 1 current, every slot free.
LABEL_STORAGE_AREA *NewArea (bool Version1_2, UINT32 Slots = kSlots) {
  // The caller owns the area, its two bitmaps and its label array; the fixture hands them to
  // FreeLabelStorageData.
  auto *pLsa = static_cast<LABEL_STORAGE_AREA *> (AllocateZeroPool (sizeof (LABEL_STORAGE_AREA)));
  for (UINT32 B = 0; B < 2; ++B) {
    NAMESPACE_INDEX &I = pLsa->Index[B];
    std::memcpy (I.Signature, NSINDEX_SIGNATURE, sizeof (NSINDEX_SIGNATURE));
    I.LabelSize  = Version1_2 ? 1 : 0;
    // The blocks get sequence numbers 1 and 2, which makes block 1 the current one. PutLabel
    // relies on this and marks slots in that block alone.
    I.Sequence   = B + 1;
    I.MySize     = 256;
    I.MyOffset   = B * 256;
    I.OtherOffset = B == 0 ? 256 : 0;
    I.NumOfLabel = Slots;
    I.Major      = 1;
    I.Minor      = Version1_2 ? 2 : 1;
    I.pFree      = static_cast<UINT8 *> (AllocateZeroPool (LabelBitmapSize (Slots)));
    // A set bit means a free slot, so a fresh bitmap is all ones.
    std::memset (I.pFree, 0xFF, LabelBitmapSize (Slots));
  }
  pLsa->pLabels = static_cast<NAMESPACE_LABEL *> (AllocateZeroPool (Slots * NSLABEL_ENTRY_SIZE));
  return pLsa;
}

// Stores the label and, if it is in use, clears its bit in the current block. Slot 5 is bit 5 of
// byte 0, so a fresh 0xFF becomes 0xDF. With InUse false the bytes are there but the slot still
// counts as free.
void PutLabel (LABEL_STORAGE_AREA *pLsa, UINT32 Slot, const NAMESPACE_LABEL &Label, bool InUse = true) {
  NAMESPACE_LABEL Copy = Label;
  std::memcpy (&pLsa->pLabels[Slot], &Copy, sizeof (Copy));
  if (InUse) {
    pLsa->Index[1].pFree[Slot / 8] = static_cast<UINT8> (pLsa->Index[1].pFree[Slot / 8] & ~(1u << (Slot % 8)));
  }
}

// The pointers are borrowed from the list and dangle once the namespaces are freed or the fixture
// is reset.
std::vector<NAMESPACE *> Records (LIST_ENTRY *pList) {
  std::vector<NAMESPACE *> Out;
  LIST_ENTRY *pNode;
  LIST_FOR_EACH (pNode, pList) {
    Out.push_back (NAMESPACE_FROM_NODE (pNode));
  }
  return Out;
}

size_t SetNamespaceCount (INTERLEAVE_SET *pIS) {
  UINT32 Count = 0;
  EXPECT_EQ (GetListSize (&pIS->AppDirectNamespaceList, &Count), EFI_SUCCESS);
  return Count;
}

// Manageable module records in an announced list, interleave sets of them in
// the announced configuration-data list, an NFIT with one address range per
// set and one mapping per member, and the announced namespace list.
class NamespaceTest : public ::testing::Test {
protected:
  void SetUp () override {
    InitListHead (&mDimmList);
    InitListHead (&mSetList);
    InitListHead (&mNamespaceList);
    SetDimmList (&mDimmList);
    SetPcdISList (&mSetList);
    SetNamespaceList (&mNamespaceList);
    // The parsed NFIT is a process-wide global, so the earlier pointer is kept and put back in
    // TearDown for tests outside this fixture.
    mSavedNfit                  = gPlatformTables.pParsedNfit;
    gPlatformTables.pParsedNfit = &mNfit;
  }

  void TearDown () override {
    // Namespaces go first because releasing a record unlinks it from its set's list, so the sets
    // must still exist. The sets follow, and the announcements are withdrawn last.
    FreeNamespacesList (&mNamespaceList);
    for (DIMM &D : mDimms) {
      FreeLabelStorageData (&D.pLsa);
    }
    LIST_ENTRY *pNode;
    LIST_ENTRY *pNext;
    // The loop frees the record that holds the current node, so the next node must be fetched
    // beforehand.
    LIST_FOR_EACH_SAFE (pNode, pNext, &mSetList) {
      RemoveListEntry (pNode);
      ReleasePool (IS_FROM_NODE (pNode));
    }
    gPlatformTables.pParsedNfit = mSavedNfit;
    SetNamespaceList (nullptr);
    SetPcdISList (nullptr);
    SetDimmList (nullptr);
  }

  // A fresh fixture within one test, for a table of cases.
  void Reset () {
    // The lists link into elements of the deques, so they are torn down before the containers are
    // cleared. Module and set pointers obtained before this call are invalid afterwards.
    TearDown ();
    mDimms.clear ();
    mRegions.clear ();
    mSpas.clear ();
    mMaps.clear ();
    mMapPtrs.clear ();
    mNfit = {};
    SetUp ();
  }

  // Every module gets an empty label area cache: one without would be read
  // from the module.
  DIMM *AddDimm () {
    DIMM &D = mDimms.emplace_back ();
    D.Signature           = DIMM_SIGNATURE;
    // The size already counts the new element, so the first module gets id 0x1002 and handle 0x10.
    // The id is what ties a module to its NFIT mappings.
    D.DimmID              = static_cast<UINT16> (0x1001 + mDimms.size ());
    D.DeviceHandle        = static_cast<UINT32> (0x10 * mDimms.size ());
    D.SubsystemVendorId   = MODULE_VENDOR_ID;
    D.SubsystemDeviceId   = SUBSYSTEM_DEVICE_ID_GEN1;
    D.FmtInterfaceCode[0] = MODULE_INTERFACE_FORMAT_CODE;
    D.FmtInterfaceCodeNum = 1;
    D.FwVer.FwApiMajor    = 1;
    D.FwVer.FwApiMinor    = 13;
    D.VolatileCapacity    = kPmStart;
    D.PmStart             = kPmStart;
    D.PmCapacity          = 64 * GiB;
    // The volatile part fills [0, 16 GiB) and the persistent part the 64 GiB after it, so the raw
    // capacity is 80 GiB with no gap.
    D.RawCapacity         = kPmStart + 64 * GiB;
    D.pLsa                = NewArea (true);
    InsertListTail (&mDimmList, &D.Link);
    return &D;
  }

  // A set over the given modules, each contributing PartSize from the start
  // of its persistent partition, at its own address range of the NFIT.
  INTERLEAVE_SET *AddSet (const std::vector<DIMM *> &Members, UINT64 PartSize = 64 * GiB, UINT64 Cookie = kCookie) {
    INTERLEAVE_SET *pIS = NewInterleaveSet ();
    // Taken before the address range is added, hence the + 1. The region id and the index of the
    // address range come out equal, 1 for the first set.
    pIS->RegionId                = static_cast<UINT16> (mSpas.size () + 1);
    pIS->InterleaveSetCookie     = Cookie;
    pIS->InterleaveSetCookie_1_1 = kCookie11;
    NFIT_SPA_RANGE &Spa = mSpas.emplace_back ();
    Spa.SpaRangeDescriptionTableIndex  = static_cast<UINT16> (mSpas.size ());
    Spa.SystemPhysicalAddressRangeBase = kSpaBase * mSpas.size ();
    pIS->pSpaRangeTbl = &Spa;
    for (size_t I = 0; I < Members.size (); ++I) {
      DIMM_REGION &R = mRegions.emplace_back ();
      R.Signature     = DIMM_REGION_SIGNATURE;
      R.pDimm         = Members[I];
      R.PartitionSize = PartSize;
      InsertListTail (&pIS->DimmRegionList, &R.Link);
      pIS->Size += PartSize;
      NFIT_REGION_MAPPING &M = mMaps.emplace_back ();
      M.NvDimmPhysicalId                = Members[I]->DimmID;
      M.SpaRangeDescriptionTableIndex   = Spa.SpaRangeDescriptionTableIndex;
      M.RegionOffset                    = I * 4096;
      M.NvDimmPhysicalAddressRegionBase = Members[I]->PmStart;
    }
    InsertListTail (&mSetList, &pIS->Link);
    // The pointer array is rebuilt for all sets, and the NFIT gets its address again because
    // growing the vector may have moved it.
    mMapPtrs.clear ();
    for (NFIT_REGION_MAPPING &M : mMaps) {
      mMapPtrs.push_back (&M);
    }
    mNfit.ppNvDimmRegionMappingStructures  = mMapPtrs.data ();
    mNfit.NvDimmRegionMappingStructuresNum = static_cast<UINT32> (mMapPtrs.size ());
    return pIS;
  }

  std::vector<DIMM *> AddDimms (size_t Count) {
    std::vector<DIMM *> Out;
    for (size_t I = 0; I < Count; ++I) {
      Out.push_back (AddDimm ());
    }
    return Out;
  }

  // One label per module, in list order, at slot Slot of a fresh cache.
  void GiveLabels (const std::vector<DIMM *> &Dimms, LabelShape Shape, UINT32 Slot = 0) {
    for (size_t I = 0; I < Dimms.size (); ++I) {
      Shape.Position = static_cast<UINT16> (I);
      // An area holds labels of one version, so a mismatch replaces the cache and drops labels
      // stored in it earlier.
      if (Dimms[I]->pLsa->Index[1].Minor != (Shape.Version1_2 ? 2 : 1)) {
        FreeLabelStorageData (&Dimms[I]->pLsa);
        Dimms[I]->pLsa = NewArea (Shape.Version1_2);
      }
      PutLabel (Dimms[I]->pLsa, Slot, MakeLabel (Shape));
    }
  }

  EFI_STATUS Retrieve (DIMM *pDimm) { return RetrieveNamespacesFromLsa (pDimm, &mNfit, &mNamespaceList); }

  // A record in the namespace list, as creation would leave it.
  NAMESPACE *AddRecord (INTERLEAVE_SET *pIS, UINT16 Id, const std::vector<std::pair<DIMM *, UINT64>> &Parts = {},
                        UINT64 Size = 0) {
    auto *pNamespace = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
    pNamespace->Signature     = NAMESPACE_SIGNATURE;
    pNamespace->NamespaceId   = Id;
    pNamespace->NamespaceType = APPDIRECT_NAMESPACE;
    pNamespace->pParentIS     = pIS;
    pNamespace->BlockSize     = 1;
    for (const auto &[pDimm, Dpa] : Parts) {
      pNamespace->Range[pNamespace->RangesCount++] = { pDimm, Dpa, Size };
      pNamespace->BlockCount += Size;
    }
    InsertListTail (&mNamespaceList, &pNamespace->NamespaceNode);
    // Without a set the record stays in the namespace list alone; otherwise both lists link it and
    // pParentIS names the set.
    if (pIS != nullptr) {
      InsertListTail (&pIS->AppDirectNamespaceList, &pNamespace->IsNode);
    }
    return pNamespace;
  }

  // Deques, because adding at the end leaves existing elements where they are. The lists, regions
  // and NFIT pointers hold addresses of these elements, which a growing vector would invalidate.
  std::deque<DIMM>                   mDimms;
  std::deque<DIMM_REGION>            mRegions;
  std::deque<NFIT_SPA_RANGE>         mSpas;
  std::deque<NFIT_REGION_MAPPING>    mMaps;
  std::vector<NFIT_REGION_MAPPING *> mMapPtrs;
  PARSED_NFIT                        mNfit{};
  PARSED_NFIT                        *mSavedNfit = nullptr;
  LIST_ENTRY                         mDimmList{};
  LIST_ENTRY                         mSetList{};
  LIST_ENTRY                         mNamespaceList{};
};

TEST_F (NamespaceTest, LabelsOfEveryMemberMakeOneNamespace) {
  const std::vector<DIMM *> Dimms = AddDimms (3);
  AddSet ({ AddDimm () });                      // region 1 elsewhere, so the set below is region 2
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  // Slot 5 is chosen because it shows up in the namespace id: region 2 and slot 5 give 0x0205.
  GiveLabels (Dimms, {}, 5);

  ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
  const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
  ASSERT_EQ (All.size (), 1u);
  const NAMESPACE *pNs = All[0];
  EXPECT_EQ (pNs->NamespaceId, 0x0205);
  EXPECT_EQ (pNs->HealthState, NAMESPACE_HEALTH_OK);
  EXPECT_TRUE (pNs->Enabled);
  EXPECT_TRUE (pNs->IsRawNamespace);
  EXPECT_EQ (pNs->NamespaceType, APPDIRECT_NAMESPACE);
  EXPECT_EQ (pNs->pParentIS, pIS);
  EXPECT_EQ (SetNamespaceCount (pIS), 1u);
  // The set of region 1 carries the same cookie but has one member, so three labels can only fit
  // the second set.
  ASSERT_EQ (pNs->RangesCount, 3u);
  for (UINT32 I = 0; I < 3; ++I) {
    EXPECT_EQ (pNs->Range[I].pDimm, Dimms[I]);
    EXPECT_EQ (pNs->Range[I].Dpa, kPmStart + GiB);
  }
  EXPECT_EQ (pNs->BlockSize, 1u);
  // Three parts of 4 GiB, counted in blocks of one byte. The label's block size of 0 does not
  // appear here but as a logical block of 512.
  EXPECT_EQ (pNs->BlockCount, 12 * GiB);
  EXPECT_EQ (pNs->UsableSize, 12 * GiB);
  EXPECT_EQ (GetNamespaceLbaSize (pNs), 512u);
  EXPECT_EQ (pNs->BaseSpa, 2 * kSpaBase + 3 * GiB);   // the first member's offset in the region, times the ways
  EXPECT_STREQ (pNs->Name, "ns0");
  EXPECT_EQ (pNs->Minor, 2);

  // The other members' labels name the same namespace.
  EXPECT_EQ (Retrieve (Dimms[1]), EFI_SUCCESS);
  EXPECT_EQ (Records (&mNamespaceList).size (), 1u);
  EXPECT_EQ (Retrieve (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (NamespaceTest, ALabelThatDisagreesLeavesItsPartOutAndTheNamespaceBroken) {
  struct Case {
    const char *What;
    void (*Spoil) (LabelShape &);
  };
  const Case Cases[] = {
    { "another name", [] (LabelShape &S) { S.Name = "other"; } },
    { "another cookie", [] (LabelShape &S) { S.Cookie = 7; } },
    { "another block size", [] (LabelShape &S) { S.LbaSize = 4096; } },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.What);
    Reset ();
    const std::vector<DIMM *> Dimms = AddDimms (3);
    AddSet (Dimms);
    GiveLabels ({ Dimms[0], Dimms[1] }, {});
    // The odd label keeps the UUID and position 2 and is checksummed after the change, so only the
    // disagreement itself can exclude it. The label of the first module, where the retrieval
    // starts, is what it is compared with.
    LabelShape Odd{};
    Odd.Position = 2;
    C.Spoil (Odd);
    PutLabel (Dimms[2]->pLsa, 0, MakeLabel (Odd));

    ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
    const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
    ASSERT_EQ (All.size (), 1u);
    // The namespace still claims three labels but has two parts. It is kept as a critical,
    // disabled record, so the damage stays visible.
    EXPECT_EQ (All[0]->RangesCount, 2u);
    EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
    EXPECT_FALSE (All[0]->Enabled);
  }
}

TEST_F (NamespaceTest, BrokenChecksumOnOneMemberLeavesThatPartOut) {
  const std::vector<DIMM *> Dimms = AddDimms (3);
  AddSet (Dimms);
  GiveLabels (Dimms, {});
  // Flipping one bit is enough to make the stored checksum wrong while the label's fields stay
  // consistent with the others.
  Dimms[1]->pLsa->pLabels[0].LabelChecksum ^= 1;

  ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
  const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
  ASSERT_EQ (All.size (), 1u);
  EXPECT_EQ (All[0]->RangesCount, 2u);
  // Parts are packed without a hole, so after the second member drops out the third one takes
  // index 1. An index into Range is therefore not always the label's position.
  EXPECT_EQ (All[0]->Range[1].pDimm, Dimms[2]);
  EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
  EXPECT_FALSE (All[0]->Enabled);
}

TEST_F (NamespaceTest, LabelBlockSizeGivesTheLogicalBlockAndHealth) {
  struct Case {
    UINT64 LbaSize;
    UINT32 Block;
    UINT16 Health;
  };
  // A size of 0 means 512, while 512 and 4096 are taken as they are. The size 520 falls back to a
  // block of 512 and another health value, but unlike a critical namespace the record stays
  // enabled.
  for (const Case &C : { Case{ 0, 512, 1 }, Case{ 512, 512, 1 }, Case{ 4096, 4096, 1 }, Case{ 520, 512, 2 } }) {
    SCOPED_TRACE (C.LbaSize);
    Reset ();
    const std::vector<DIMM *> Dimms = AddDimms (2);
    AddSet (Dimms);
    LabelShape S{};
    S.NumOfLabels = 2;
    S.LbaSize     = C.LbaSize;
    GiveLabels (Dimms, S);
    ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
    const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
    ASSERT_EQ (All.size (), 1u);
    EXPECT_EQ (GetNamespaceLbaSize (All[0]), C.Block);
    EXPECT_EQ (All[0]->HealthState, C.Health);
    EXPECT_TRUE (All[0]->Enabled);
  }
}

TEST_F (NamespaceTest, AbstractionThatCannotBeCheckedMakesARawBrokenNamespace) {
  // BTT named in version 1.2 labels, and version 1.1 labels, which always need the check.
  for (bool Version1_2 : { true, false }) {
    SCOPED_TRACE (Version1_2 ? "btt" : "version 1.1");
    Reset ();
    const std::vector<DIMM *> Dimms = AddDimms (2);
    AddSet (Dimms);
    LabelShape S{};
    S.NumOfLabels = 2;
    S.Version1_2  = Version1_2;
    S.Abstraction = kBttGuid;
    // Labels are matched with the set's cookie of their own version. With the other one no set
    // would match, and the abstraction check would not be what decides the result.
    S.Cookie      = Version1_2 ? kCookie : kCookie11;
    GiveLabels (Dimms, S);
    ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
    const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
    ASSERT_EQ (All.size (), 1u);
    // The parts are all found, so the critical state comes from the abstraction alone and not from
    // a missing label.
    EXPECT_EQ (All[0]->RangesCount, 2u);
    EXPECT_TRUE (All[0]->IsRawNamespace);
    EXPECT_FALSE (All[0]->IsBttEnabled);
    EXPECT_EQ (All[0]->pBtt, nullptr);
    EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
    EXPECT_FALSE (All[0]->Enabled);
    EXPECT_EQ (All[0]->Minor, Version1_2 ? 2 : 1);
  }
}

TEST_F (NamespaceTest, LabelsThatNameNoSetOrNoAppDirectNamespaceMakeNoRecord) {
  const std::vector<DIMM *> Dimms = AddDimms (2);
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  // A well-formed label with a cookie that no set carries: without a parent set it must not leave
  // a record.
  LabelShape NoSet{};
  NoSet.NumOfLabels = 2;
  NoSet.Cookie      = 0xBAD;
  GiveLabels (Dimms, NoSet, 0);
  // A version 1.2 label of another type, consistent as such a label must be.
  LabelShape Disk{};
  Disk.Uuid        = kOtherUuid;
  Disk.TypeGuid    = kDiskGuid;
  Disk.NumOfLabels = 0;
  Disk.LbaSize     = 512;
  // Shares the area with the first label but has its own UUID, so it is judged by its type and not
  // as a second part of that namespace.
  PutLabel (Dimms[0]->pLsa, 1, MakeLabel (Disk));
  // A stale label in a free slot is no label.
  LabelShape Stale{};
  Stale.Uuid = kOtherUuid;
  PutLabel (Dimms[0]->pLsa, 2, MakeLabel (Stale), false);

  ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
  EXPECT_TRUE (IsListEmpty (&mNamespaceList));
  EXPECT_EQ (SetNamespaceCount (pIS), 0u);
}

TEST_F (NamespaceTest, RecordLivesInOneSetOnlyTheOneThatHoldsItsParts) {
  const std::vector<DIMM *> Dimms = AddDimms (3);
  // Same cookie on three sets: the first has another member count, the
  // second a member without a part, the third holds the parts.
  INTERLEAVE_SET *pWrongCount   = AddSet ({ Dimms[0] });
  INTERLEAVE_SET *pWrongMembers = AddSet ({ Dimms[0], Dimms[2] });
  INTERLEAVE_SET *pRight        = AddSet ({ Dimms[0], Dimms[1] });
  LabelShape S{};
  S.NumOfLabels = 2;
  GiveLabels ({ Dimms[0], Dimms[1] }, S);

  ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
  const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
  ASSERT_EQ (All.size (), 1u);
  EXPECT_EQ (All[0]->pParentIS, pRight);
  EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_OK);
  EXPECT_TRUE (All[0]->Enabled);
  EXPECT_EQ (SetNamespaceCount (pWrongCount), 0u);
  EXPECT_EQ (SetNamespaceCount (pWrongMembers), 0u);
  EXPECT_EQ (SetNamespaceCount (pRight), 1u);
  // The third set's base plus the offset of 1 GiB times two members. Using either wrong set would
  // change the multiple of kSpaBase.
  EXPECT_EQ (All[0]->BaseSpa, 3 * kSpaBase + 2 * GiB);
}

TEST_F (NamespaceTest, RecordNoSetVouchesForIsKeptBrokenInTheLastMatchingSetOnly) {
  const std::vector<DIMM *> Dimms = AddDimms (3);
  // Three labels, but the sets whose cookie they carry have two members.
  INTERLEAVE_SET *pFirst = AddSet ({ Dimms[0], Dimms[1] });
  INTERLEAVE_SET *pLast  = AddSet ({ Dimms[1], Dimms[2] });
  GiveLabels (Dimms, {});

  ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
  const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
  ASSERT_EQ (All.size (), 1u);
  // No set has three members, so nothing confirms the record. It is attached to the last set with
  // the cookie and must not remain linked in the first.
  EXPECT_EQ (All[0]->pParentIS, pLast);
  EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
  EXPECT_FALSE (All[0]->Enabled);
  EXPECT_EQ (SetNamespaceCount (pFirst), 0u);
  EXPECT_EQ (SetNamespaceCount (pLast), 1u);
}

TEST_F (NamespaceTest, MoreLabelsThanARecordHoldsOrSizesPast64BitsMarkItBroken) {
  {
    // One module more than a record has room for: the surplus part must be dropped without writing
    // past the Range array, and the record marked critical.
    const std::vector<DIMM *> Dimms = AddDimms (MAX_NAMESPACE_RANGES + 1);
    AddSet (Dimms);
    LabelShape S{};
    S.NumOfLabels = MAX_NAMESPACE_RANGES + 1;
    GiveLabels (Dimms, S);
    ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
    const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
    ASSERT_EQ (All.size (), 1u);
    EXPECT_EQ (All[0]->RangesCount, static_cast<UINT32> (MAX_NAMESPACE_RANGES));
    EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
    EXPECT_FALSE (All[0]->Enabled);
  }
  Reset ();
  {
    const std::vector<DIMM *> Dimms = AddDimms (3);
    AddSet (Dimms);
    LabelShape S{};
    // Two parts of 2^63 bytes already add up to 2^64. BlockCount must keep the value of the first
    // part and not wrap to 0.
    S.RawSize = 1ull << 63;
    GiveLabels (Dimms, S);
    ASSERT_EQ (Retrieve (Dimms[0]), EFI_SUCCESS);
    const std::vector<NAMESPACE *> All = Records (&mNamespaceList);
    ASSERT_EQ (All.size (), 1u);
    EXPECT_EQ (All[0]->BlockCount, 1ull << 63);
    EXPECT_EQ (All[0]->HealthState, NAMESPACE_HEALTH_CRITICAL);
    EXPECT_FALSE (All[0]->Enabled);
  }
}

TEST_F (NamespaceTest, LabelLookupAndValidation) {
  const std::vector<DIMM *> Dimms = AddDimms (1);
  GiveLabels (Dimms, {});
  NAMESPACE_LABEL *pLabel = nullptr;
  ASSERT_EQ (GetAppDirectLabelByUUID (Dimms[0], &kUuid, &pLabel), EFI_SUCCESS);
  ASSERT_NE (pLabel, nullptr);
  EXPECT_EQ (pLabel->Dpa, kPmStart + GiB);
  // The lookup hands out a pool allocation, which the caller releases.
  ReleasePool (pLabel);
  EXPECT_EQ (GetAppDirectLabelByUUID (Dimms[0], &kOtherUuid, &pLabel), EFI_NOT_FOUND);
  // A second label in use with the same UUID in slot 3 makes the lookup ambiguous, so it fails and
  // clears the output pointer instead of picking one.
  PutLabel (Dimms[0]->pLsa, 3, MakeLabel ({}));
  EXPECT_EQ (GetAppDirectLabelByUUID (Dimms[0], &kUuid, &pLabel), EFI_DEVICE_ERROR);
  EXPECT_EQ (pLabel, nullptr);
  EXPECT_EQ (GetAppDirectLabelByUUID (nullptr, &kUuid, &pLabel), EFI_INVALID_PARAMETER);

  struct Case {
    UINT64  RawSize;
    UINT16  Position, NumOfLabels;
    UINT64  LbaSize;
    bool    AppDirect;
    EFI_STATUS Expected;
  };
  // App Direct labels need a size above 0 and a position no greater than the label count: 3 of 3
  // passes, 4 of 3 fails. The others need position and count 0 and a block size that is not 0.
  const Case Cases[] = {
    { 1, 2, 3, 0, true, EFI_SUCCESS },
    { 1, 3, 3, 0, true, EFI_SUCCESS },
    { 1, 4, 3, 0, true, EFI_VOLUME_CORRUPTED },
    { 0, 0, 3, 0, true, EFI_VOLUME_CORRUPTED },
    { 1, 0, 0, 512, false, EFI_SUCCESS },
    { 1, 0, 0, 0, false, EFI_VOLUME_CORRUPTED },
    { 1, 1, 0, 512, false, EFI_VOLUME_CORRUPTED },
    { 1, 0, 1, 512, false, EFI_VOLUME_CORRUPTED },
  };
  for (const Case &C : Cases) {
    for (bool Version1_1 : { true, false }) {
      NAMESPACE_LABEL L{};
      L.RawSize     = C.RawSize;
      L.Position    = C.Position;
      L.NumOfLabels = C.NumOfLabels;
      L.LbaSize     = C.LbaSize;
      // The two versions mark the kind differently: 1.1 by the local flag, 1.2 by the type GUID.
      // Otherwise the fields are the same, and so is the expected result.
      if (Version1_1) {
        L.LabelFlags = C.AppDirect ? 0 : NSLABEL_FLAG_LOCAL;
      } else if (C.AppDirect) {
        L.TypeGuid = kPmGuid;
      }
      EXPECT_EQ (IsAppDirectLabel (&L, Version1_1), C.AppDirect);
      EXPECT_EQ (ValidateNamespaceLabel (&L, Version1_1), C.Expected);
    }
  }
  EXPECT_EQ (ValidateNamespaceLabel (nullptr, TRUE), EFI_INVALID_PARAMETER);
}

TEST_F (NamespaceTest, BaseAddressComesFromThePartAtRegionOffsetZero) {
  const std::vector<DIMM *> Dimms = AddDimms (2);
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  // The NFIT holds pointers to these mappings, so the change takes effect without rebuilding the
  // set.
  mMaps[0].RegionOffset = 4096;   // the second member opens the range
  mMaps[1].RegionOffset = 0;
  NAMESPACE Ns{};
  Ns.RangesCount = 2;
  Ns.Range[0]    = { Dimms[0], kPmStart + 8 * GiB, GiB };
  Ns.Range[1]    = { Dimms[1], kPmStart + 2 * GiB, GiB };
  ASSERT_EQ (CalculateAppDirectNamespaceBaseSpa (&Ns, pIS), EFI_SUCCESS);
  // The second part decides although it is not first in Range: an offset of 2 GiB times two
  // members gives 4 GiB. Using the first part would give 16 GiB.
  EXPECT_EQ (Ns.BaseSpa, kSpaBase + 4 * GiB);
  // One byte below the start of the member's region, so subtracting the region base would wrap.
  Ns.Range[1].Dpa = kPmStart - 1;
  EXPECT_EQ (CalculateAppDirectNamespaceBaseSpa (&Ns, pIS), EFI_INVALID_PARAMETER);
  // The offset is so large that doubling it for two members no longer fits in 64 bits.
  Ns.Range[1].Dpa = MAX_UINT64;
  EXPECT_EQ (CalculateAppDirectNamespaceBaseSpa (&Ns, pIS), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CalculateAppDirectNamespaceBaseSpa (nullptr, pIS), EFI_INVALID_PARAMETER);
}

// --- Placement arithmetic ------------------------------------------------------

TEST (NamespaceCapacityArithmetic, SharesAreRoundedToTheStepOfTheWholeCapacity) {
  struct Case {
    UINT64 Capacity, Count, Aligned;
  };
  // One third of 10 GiB is not a whole number of 4 KiB units, so the share is rounded up and the
  // total exceeds the request slightly.
  const UINT64 Share10G = ((10 * GiB / 3 + 4095) / 4096) * 4096;
  // The step follows the whole capacity, not the share. In the second case the share is 2^39 +
  // 4096, itself below 2^40, yet it is rounded up to the next 64 KiB, giving 2^39 + 65536. The
  // last case is already aligned and stays as it is.
  const Case Cases[] = {
    { 10 * GiB, 3, Share10G * 3 },
    { (1ull << 40) + 2 * 4096, 2, 2 * ((1ull << 39) + 65536) },       // 64 KiB from 2^40 on
    { (1ull << 48) + 2 * 65536, 2, 2 * ((1ull << 47) + 0x800000000ull) }, // 32 GiB from 2^48 on
    { 12 * 4096, 3, 12 * 4096 },
  };
  for (const Case &C : Cases) {
    UINT64 Aligned = 0;
    ASSERT_EQ (AlignNamespaceCapacity (C.Capacity, C.Count, &Aligned), EFI_SUCCESS);
    EXPECT_EQ (Aligned, C.Aligned) << C.Capacity << " over " << C.Count;
  }
  UINT64 Aligned = 7;
  EXPECT_EQ (AlignNamespaceCapacity (GiB, 0, &Aligned), EFI_INVALID_PARAMETER);
  // Rounding this capacity up would overflow, so it is refused rather than wrapped to a small
  // figure.
  EXPECT_EQ (AlignNamespaceCapacity (MAX_UINT64, 1, &Aligned), EFI_INVALID_PARAMETER);
  EXPECT_EQ (AlignNamespaceCapacity (GiB, 1, nullptr), EFI_INVALID_PARAMETER);

  COMMAND_STATUS *pStatus = nullptr;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  UINT64 PerDimm = 0;
  UINT64 Total   = 0;
  // 9 bytes over 4 modules round up to 3 each, 12 in total. The result is not a multiple of 4096,
  // so no alignment is applied in this mode.
  ASSERT_EQ (ComputeNamespaceCapacityPerDimm (4, 9, FALSE, &PerDimm, &Total, pStatus), EFI_SUCCESS);
  EXPECT_EQ (PerDimm, 3u);
  EXPECT_EQ (Total, 12u);
  EXPECT_EQ (ComputeNamespaceCapacityPerDimm (4, 0, FALSE, &PerDimm, &Total, pStatus), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pStatus->GeneralStatus, NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE);
  EXPECT_EQ (ComputeNamespaceCapacityPerDimm (0, 9, FALSE, &PerDimm, &Total, pStatus), EFI_INVALID_PARAMETER);
  // Half of the maximum rounds up to 2^63, and two such shares make 2^64, which does not fit.
  EXPECT_EQ (ComputeNamespaceCapacityPerDimm (2, MAX_UINT64, FALSE, &PerDimm, &Total, pStatus),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (ComputeNamespaceCapacityPerDimm (4, 9, FALSE, nullptr, &Total, pStatus), EFI_INVALID_PARAMETER);
  FreeCommandStatus (&pStatus);
}

TEST_F (NamespaceTest, CommonFreeRangeOfASet) {
  const std::vector<DIMM *> Dimms = AddDimms (2);
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  // Both members use [4 GiB, 12 GiB) of their regions; the second also [1 GiB, 2 GiB).
  AddRecord (pIS, 0x0101, { { Dimms[0], kPmStart + 4 * GiB }, { Dimms[1], kPmStart + 4 * GiB } }, 8 * GiB);
  MEMMAP_RANGE Found{};
  // Each region has 64 GiB, so [0, 4 GiB) and [12 GiB, 64 GiB) are free in both members. The
  // largest request takes the second range, 52 GiB long.
  ASSERT_EQ (FindADMemmapRangeInIS (pIS, NAMESPACE_SIZE_LARGEST, &Found), EFI_SUCCESS);
  EXPECT_EQ (Found.RangeStartDpa, kPmStart + 12 * GiB);   // the longest, though a shorter one lies lower
  EXPECT_EQ (Found.RangeLength, 52 * GiB);
  EXPECT_EQ (Found.pDimm, Dimms[0]);
  ASSERT_EQ (FindADMemmapRangeInIS (pIS, 2 * GiB, &Found), EFI_SUCCESS);
  EXPECT_EQ (Found.RangeStartDpa, kPmStart);              // the lowest long enough

  // Splits the lower free range of the second member into [0, 1 GiB) and [2 GiB, 4 GiB), while the
  // first member still has all of [0, 4 GiB).
  AddRecord (pIS, 0x0102, { { Dimms[1], kPmStart + GiB } }, GiB);
  ASSERT_EQ (FindADMemmapRangeInIS (pIS, 2 * GiB, &Found), EFI_SUCCESS);
  EXPECT_EQ (Found.RangeStartDpa, kPmStart + 12 * GiB);   // the second member covers only part of the lower one
  EXPECT_EQ (FindADMemmapRangeInIS (pIS, 60 * GiB, &Found), EFI_NOT_FOUND);

  INTERLEAVE_SET *pEmpty = NewInterleaveSet ();
  EXPECT_EQ (FindADMemmapRangeInIS (pEmpty, GiB, &Found), EFI_INVALID_PARAMETER);
  // This set was not put in the announced list, so TearDown would not release it.
  ReleasePool (pEmpty);
  EXPECT_EQ (FindADMemmapRangeInIS (pIS, GiB, nullptr), EFI_INVALID_PARAMETER);

  UINT64 Free = 0;
  ASSERT_EQ (GetFreeRegionCapacity (pIS, &Free), EFI_SUCCESS);
  // The free capacity is summed over both members: 128 GiB less two parts of 8 GiB and the single
  // one of 1 GiB leaves 111 GiB, although not all of it lies in common ranges.
  EXPECT_EQ (Free, 128 * GiB - 16 * GiB - GiB);
  UINT64 Min = 0;
  UINT64 Max = 0;
  ASSERT_EQ (GetNamespaceSizeLimitsInIS (pIS, GiB, &Min, &Max), EFI_SUCCESS);
  // Both limits are for the whole set: the minimum per module and the largest common range, each
  // times two members.
  EXPECT_EQ (Min, 2 * GiB);
  EXPECT_EQ (Max, 2 * 52 * GiB);
}

TEST_F (NamespaceTest, AllocationPlacesEqualPartsAtOneAddress) {
  const std::vector<DIMM *> Dimms = AddDimms (3);
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  AddRecord (pIS, 0x0101, { { Dimms[0], kPmStart }, { Dimms[1], kPmStart }, { Dimms[2], kPmStart } }, GiB);
  NAMESPACE Ns{};
  Ns.NamespaceType = APPDIRECT_NAMESPACE;
  UINT64 Capacity  = 10 * GiB;
  // Capacity is both input and output: 10 GiB goes in, and the total after rounding the three
  // shares comes back.
  ASSERT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &Capacity, &Ns), EFI_SUCCESS);
  const UINT64 Share = ((10 * GiB / 3 + 4095) / 4096) * 4096;
  EXPECT_EQ (Capacity, 3 * Share);
  ASSERT_EQ (Ns.RangesCount, 3u);
  for (UINT32 I = 0; I < 3; ++I) {
    EXPECT_EQ (Ns.Range[I].pDimm, Dimms[I]);
    // The first GiB of each member is taken by the existing record, so the new parts all start
    // right after it.
    EXPECT_EQ (Ns.Range[I].Dpa, kPmStart + GiB);
    EXPECT_EQ (Ns.Range[I].Size, Share);
  }
  EXPECT_EQ (Ns.BaseSpa, kSpaBase + 3 * GiB);

  // A third of 200 GiB is about 67 GiB, more than the 63 GiB still free on a member.
  Capacity = 200 * GiB;
  EXPECT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &Capacity, &Ns), EFI_OUT_OF_RESOURCES);
  // A module and a set are alternatives, so naming both is an error, as is naming neither.
  EXPECT_EQ (AllocateNamespaceCapacity (Dimms[0], pIS, &Capacity, &Ns), EFI_INVALID_PARAMETER);
  EXPECT_EQ (AllocateNamespaceCapacity (nullptr, nullptr, &Capacity, &Ns), EFI_INVALID_PARAMETER);
  // The set's state alone must stop the allocation, before the size is judged: the capacity is
  // still too large here, but the expected status is a different one.
  pIS->State = IS_STATE_DIMM_MISSING;
  EXPECT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &Capacity, &Ns), EFI_NOT_READY);
}

TEST_F (NamespaceTest, NamespaceIdIsTheFirstFreeOneOfTheRegion) {
  struct Case {
    std::vector<UINT16> Existing;
    UINT16              Expected;
  };
  const Case Cases[] = {
    { {}, 0x0301 },
    { { 0x0301, 0x0302 }, 0x0303 },
    { { 0x0301, 0x0303 }, 0x0302 },
    { { 0x0302 }, 0x0301 },
  };
  for (const Case &C : Cases) {
    Reset ();
    // Two empty sets come first only to give the third one region id 3. Ids need no members, so no
    // modules are added.
    AddSet ({});
    AddSet ({});
    INTERLEAVE_SET *pIS = AddSet ({});
    ASSERT_EQ (pIS->RegionId, 3);
    // The id 0x0301 is used in the first set, yet the cases still expect it for region 3, so only
    // the records of the region itself count as taken.
    AddRecord (IS_FROM_NODE (GetFirstListNode (&mSetList)), 0x0301);  // another region's
    for (UINT16 Id : C.Existing) {
      AddRecord (pIS, Id);
    }
    // Ids are the region number in the high byte and a counter from 1 in the low byte. The lowest
    // gap is filled first: with 0x0301 and 0x0303 taken, the result is 0x0302.
    EXPECT_EQ (GenerateNamespaceId (3), C.Expected);
  }
}

TEST_F (NamespaceTest, LabelsBuiltFromARecord) {
  const std::vector<DIMM *> Dimms = AddDimms (2);
  INTERLEAVE_SET *pIS = AddSet (Dimms);
  NAMESPACE Ns{};
  Ns.pParentIS    = pIS;
  Ns.RangesCount  = 2;
  // Range[0] stays zero, so a label built from the wrong part would show an address and size of 0.
  Ns.Range[1]     = { Dimms[1], kPmStart + GiB, 2 * GiB };
  Ns.Flags        = NSLABEL_FLAG_UPDATING;
  Ns.IsBttEnabled = TRUE;
  Ns.NamespaceGuid = kUuid;
  std::memcpy (Ns.Name, "name", 5);
  NAMESPACE_LABEL L{};
  ASSERT_EQ (CreateNamespaceLabel (&Ns, 1, TRUE, &L), EFI_SUCCESS);
  EXPECT_EQ (L.Dpa, kPmStart + GiB);
  EXPECT_EQ (L.RawSize, 2 * GiB);
  // The index passed in becomes the position, and the record's part count becomes the label count.
  EXPECT_EQ (L.Position, 1);
  EXPECT_EQ (L.NumOfLabels, 2);
  EXPECT_EQ (L.ISetCookie, kCookie);
  EXPECT_EQ (L.LbaSize, 4096u);
  EXPECT_EQ (L.LabelFlags, NSLABEL_FLAG_UPDATING);
  EXPECT_TRUE (GuidEquals (&L.TypeGuid, &kPmGuid));
  EXPECT_TRUE (GuidEquals (&L.AddrAbstrGuid, &kBttGuid));
  EXPECT_TRUE (ChecksumOperations (&L, sizeof (L), &L.LabelChecksum, FALSE));
  NAMESPACE_LABEL Old{};
  // A version 1.1 label takes the set's other cookie and leaves block size and checksum at 0, even
  // though the same record has a BTT.
  ASSERT_EQ (CreateNamespaceLabel (&Ns, 1, FALSE, &Old), EFI_SUCCESS);
  EXPECT_EQ (Old.ISetCookie, kCookie11);
  EXPECT_EQ (Old.LbaSize, 0u);
  EXPECT_EQ (Old.LabelChecksum, 0u);
  // Index 2 equals the number of parts, so it is the first one out of range.
  EXPECT_EQ (CreateNamespaceLabel (&Ns, 2, TRUE, &L), EFI_INVALID_PARAMETER);
  Ns.pParentIS = nullptr;
  // The cookie comes from the parent set, so without one no label can be built, even for a valid
  // index.
  EXPECT_EQ (CreateNamespaceLabel (&Ns, 0, TRUE, &L), EFI_INVALID_PARAMETER);

  Ns.BlockSize  = 520;
  Ns.BlockCount = 10;
  EXPECT_EQ (GetNamespaceRawCapacity (&Ns), 5200u);
  // The used figure counts 576 bytes per block, the next multiple of 64 above 520, so 10 blocks
  // take 5760 bytes against 5200 raw.
  EXPECT_EQ (GetNamespaceUsedCapacity (&Ns), 5760u);
  EXPECT_EQ (GetNamespaceUsedCapacity (nullptr), 0u);
}

}  // namespace
