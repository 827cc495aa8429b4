// An App Direct namespace written into the label storage areas of a
// simulated interleave set in the two rounds creation uses (labels in with
// the updating flag, then rewritten without it), rebuilt from the modules'
// labels, counted in the region's figures, and removed again; and the
// label operations' limits.

#include "DriverFixture.h"

#include <Library/MemoryAllocationLib.h>
#include <common/LabelStorageArea.h>
#include <common/Utility.h>
#include <core/InterleaveSets.h>
#include <core/LabelStorage.h>
#include <core/Namespace.h>
#include <core/NamespaceCapacity.h>
#include <driver/RegionOps.h>

#include <cstring>

namespace {

constexpr UINT64 kGiB = 1ull << 30;

const EFI_GUID kUuid = { 0xA1B2C3D4, 0x1111, 0x2222, { 9, 8, 7, 6, 5, 4, 3, 2 } };

// One controller with two channels: one 2-way App Direct set.
constexpr const char *kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\nprovisioning = interleaved\n";

struct AreaDeleter {
  void operator() (LABEL_STORAGE_AREA *p) const { FreeLabelStorageData (&p); }
};
using AreaPtr = std::unique_ptr<LABEL_STORAGE_AREA, AreaDeleter>;

class NamespaceLabelsTest : public drivertest::DriverFixture {
protected:
  // The driver started over the platform, with its set list built and the
  // areas looked at once, as region listing does.
  INTERLEAVE_SET *StartWithSet (const std::string &Description = kTwoModules) {
    UseDescription (Description);
    EXPECT_EQ (Start (), EFI_SUCCESS);
    EXPECT_EQ (InitializeInterleaveSets (FALSE), EFI_SUCCESS);
    EXPECT_EQ (InitializeNamespaces (), EFI_SUCCESS);
    LIST_ENTRY *pSets = &gNvmDimmData->PMEMDev.ISs;
    if (IsListEmpty (pSets)) {
      ADD_FAILURE () << "no interleave set";
      return nullptr;
    }
    return IS_FROM_NODE (GetFirstListNode (pSets));
  }

  static AreaPtr Area (const DIMM *pDimm) {
    LABEL_STORAGE_AREA *pLsa = nullptr;
    EXPECT_EQ (ReadLabelStorageArea (pDimm->DimmID, &pLsa), EFI_SUCCESS);
    return AreaPtr (pLsa);
  }

  static UINT16 Current (const LABEL_STORAGE_AREA *pLsa) {
    UINT16 Index = 0;
    EXPECT_EQ (GetLsaIndexes (pLsa, &Index, nullptr), EFI_SUCCESS);
    return Index;
  }

  static std::vector<UINT32> UsedSlots (const LABEL_STORAGE_AREA *pLsa) {
    std::vector<UINT32> Used;
    const NAMESPACE_INDEX &I = pLsa->Index[Current (pLsa)];
    for (UINT32 Slot = 0; Slot < I.NumOfLabel; ++Slot) {
      UINT16 State = 0;
      EXPECT_EQ (CheckLabelSlotState (&I, static_cast<UINT16> (Slot), &State), EFI_SUCCESS);
      if (State == LABEL_SLOT_IN_USE) {
        Used.push_back (Slot);
      }
    }
    return Used;
  }

  static std::vector<NAMESPACE *> Namespaces () {
    std::vector<NAMESPACE *> Out;
    LIST_ENTRY *pNode;
    LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.Namespaces) {
      Out.push_back (NAMESPACE_FROM_NODE (pNode));
    }
    return Out;
  }
};

TEST_F (NamespaceLabelsTest, NamespaceWrittenInTwoRoundsIsRebuiltFromItsLabels) {
  INTERLEAVE_SET *pIS = StartWithSet ();
  ASSERT_NE (pIS, nullptr);
  ASSERT_EQ (pIS->State, IS_STATE_HEALTHY);
  ASSERT_NE (pIS->InterleaveSetCookie, 0u);
  UINT32 Members = 0;
  ASSERT_EQ (GetListSize (&pIS->DimmRegionList, &Members), EFI_SUCCESS);
  ASSERT_EQ (Members, 2u);
  for (DIMM *pDimm : Dimms ()) {
    EXPECT_EQ (pDimm->LsaStatus, LSA_STATUS_NOT_FOUND);
  }

  // Creation: placement, id, one label per member with the updating flag.
  NAMESPACE Ns{};
  Ns.NamespaceType = APPDIRECT_NAMESPACE;
  Ns.NamespaceGuid = kUuid;
  Ns.Flags         = NSLABEL_FLAG_UPDATING;
  Ns.pParentIS     = pIS;
  std::memcpy (Ns.Name, "appdirect", 10);
  UINT64 Capacity = 8 * kGiB;
  ASSERT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &Capacity, &Ns), EFI_SUCCESS);
  ASSERT_EQ (Capacity, 8 * kGiB);
  ASSERT_EQ (Ns.RangesCount, 2u);
  EXPECT_EQ (GenerateNamespaceId (pIS->RegionId), static_cast<UINT16> ((pIS->RegionId << 8) + 1));
  for (UINT32 I = 0; I < Ns.RangesCount; ++I) {
    NAMESPACE_LABEL Label{};
    ASSERT_EQ (CreateNamespaceLabel (&Ns, I, TRUE, &Label), EFI_SUCCESS);
    NAMESPACE_LABEL *pLabel = &Label;
    ASSERT_EQ (InsertNamespaceLabels (Ns.Range[I].pDimm, &pLabel, 1, 1, 2), EFI_SUCCESS);
    EXPECT_EQ (Ns.Range[I].pDimm->LsaStatus, LSA_STATUS_OK);
    EXPECT_EQ (Label.Slot, 0u);
    // The checksum covers the slot it was given.
    AreaPtr pLsa = Area (Ns.Range[I].pDimm);
    ASSERT_EQ (UsedSlots (pLsa.get ()), std::vector<UINT32> ({ 0 }));
    EXPECT_EQ (pLsa->pLabels[0].Slot, 0u);
    EXPECT_TRUE (ChecksumOperations (&pLsa->pLabels[0], NSLABEL_SIZE_1_2, &pLsa->pLabels[0].LabelChecksum, FALSE));
  }
  const UINT32 Cleared = 0;
  for (UINT32 I = 0; I < Ns.RangesCount; ++I) {
    ASSERT_EQ (ModifyNamespaceLabels (Ns.Range[I].pDimm, &kUuid, &Cleared, Ns.Name, 0), EFI_SUCCESS);
    AreaPtr pLsa = Area (Ns.Range[I].pDimm);
    ASSERT_EQ (UsedSlots (pLsa.get ()), std::vector<UINT32> ({ 1 }));
    EXPECT_EQ (pLsa->pLabels[1].LabelFlags, 0u);
  }

  // Rebuilt from the labels, as region listing would.
  ASSERT_EQ (InitializeNamespaces (), EFI_SUCCESS);
  const std::vector<NAMESPACE *> All = Namespaces ();
  ASSERT_EQ (All.size (), 1u);
  const NAMESPACE *pNs = All[0];
  EXPECT_EQ (pNs->pParentIS, pIS);
  EXPECT_EQ (pNs->NamespaceId, static_cast<UINT16> ((pIS->RegionId << 8) | 1));
  EXPECT_EQ (pNs->HealthState, NAMESPACE_HEALTH_OK);
  EXPECT_TRUE (pNs->Enabled);
  EXPECT_EQ (pNs->Flags, 0u);
  EXPECT_EQ (GetNamespaceLbaSize (pNs), 4096u);
  EXPECT_EQ (pNs->BlockCount, Capacity);
  EXPECT_EQ (pNs->BaseSpa, Ns.BaseSpa);
  EXPECT_EQ (pNs->BaseSpa, pIS->pSpaRangeTbl->SystemPhysicalAddressRangeBase);
  ASSERT_EQ (pNs->RangesCount, 2u);
  for (UINT32 I = 0; I < 2; ++I) {
    EXPECT_EQ (pNs->Range[I].pDimm, Ns.Range[I].pDimm);
    EXPECT_EQ (pNs->Range[I].Dpa, Ns.Range[I].Dpa);
    EXPECT_EQ (pNs->Range[I].Size, 4 * kGiB);
  }
  // A second rebuild adds nothing.
  ASSERT_EQ (InitializeNamespaces (), EFI_SUCCESS);
  EXPECT_EQ (Namespaces ().size (), 1u);
  EXPECT_EQ (GenerateNamespaceId (pIS->RegionId), static_cast<UINT16> ((pIS->RegionId << 8) + 2));

  // The region counts it; a second namespace goes behind it.
  UINT64 Free = 0;
  ASSERT_EQ (GetFreeRegionCapacity (pIS, &Free), EFI_SUCCESS);
  EXPECT_EQ (Free, pIS->Size - Capacity);
  UINT64 Min = 0;
  UINT64 Max = 0;
  ASSERT_EQ (GetNamespaceSizeLimitsInIS (pIS, kGiB, &Min, &Max), EFI_SUCCESS);
  EXPECT_EQ (Max, pIS->Size - Capacity);
  NAMESPACE Second{};
  Second.NamespaceType = APPDIRECT_NAMESPACE;
  UINT64 SecondCapacity = 2 * kGiB;
  ASSERT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &SecondCapacity, &Second), EFI_SUCCESS);
  EXPECT_EQ (Second.Range[0].Dpa, Ns.Range[0].Dpa + 4 * kGiB);

  // Removal frees the slots and advances the index, also where nothing matches.
  for (UINT32 I = 0; I < 2; ++I) {
    DIMM *pDimm = Ns.Range[I].pDimm;
    const UINT32 Before = Area (pDimm)->Index[Current (Area (pDimm).get ())].Sequence;
    ASSERT_EQ (RemoveNamespaceLabels (pDimm, &kUuid, 0), EFI_SUCCESS);
    AreaPtr pLsa = Area (pDimm);
    EXPECT_TRUE (UsedSlots (pLsa.get ()).empty ());
    EXPECT_EQ (pLsa->Index[Current (pLsa.get ())].Sequence, Before % 3 + 1);
    ASSERT_EQ (RemoveNamespaceLabels (pDimm, &kUuid, 0), EFI_SUCCESS);
    EXPECT_EQ (Area (pDimm)->Index[Current (Area (pDimm).get ())].Sequence, (Before % 3 + 1) % 3 + 1);
  }
}

TEST_F (NamespaceLabelsTest, InsertKeepsOneSlotFreeAndRewriteNeedsIt) {
  // Two modules whose areas hold 6 slots each.
  INTERLEAVE_SET *pIS = StartWithSet (std::string (kTwoModules) + "pmem.lsa-size = 2048\n");
  ASSERT_NE (pIS, nullptr);
  DIMM *pDimm = Dimms ().front ();

  NAMESPACE_LABEL Labels[6]{};
  NAMESPACE_LABEL *pLabels[6];
  for (UINT32 I = 0; I < 6; ++I) {
    Labels[I].Uuid        = kUuid;
    Labels[I].Uuid.Data1 += I;
    Labels[I].RawSize     = kGiB;
    Labels[I].NumOfLabels = 1;
    Labels[I].LbaSize     = 4096;
    pLabels[I]            = &Labels[I];
  }
  // One slot must stay free.
  EXPECT_EQ (InsertNamespaceLabels (pDimm, pLabels, 6, 1, 2), EFI_OUT_OF_RESOURCES);
  ASSERT_EQ (InsertNamespaceLabels (pDimm, pLabels, 5, 1, 2), EFI_SUCCESS);
  {
    AreaPtr pLsa = Area (pDimm);
    ASSERT_EQ (pLsa->Index[Current (pLsa.get ())].NumOfLabel, 6u);
    EXPECT_EQ (UsedSlots (pLsa.get ()).size (), 5u);
  }
  EXPECT_EQ (InsertNamespaceLabels (pDimm, &pLabels[5], 1, 1, 2), EFI_OUT_OF_RESOURCES);

  // A removed namespace has nothing left to rewrite.
  ASSERT_EQ (RemoveNamespaceLabels (pDimm, &Labels[0].Uuid, 0), EFI_SUCCESS);
  ASSERT_EQ (ModifyNamespaceLabels (pDimm, &Labels[0].Uuid, nullptr, nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ (UsedSlots (Area (pDimm).get ()).size (), 4u);

  const UINT32 Flags = 0x10;
  // A label of another namespace moves to the free slot with its new flags.
  ASSERT_EQ (ModifyNamespaceLabels (pDimm, &Labels[1].Uuid, &Flags, nullptr, 0), EFI_SUCCESS);
  {
    AreaPtr pLsa = Area (pDimm);
    const std::vector<UINT32> Used = UsedSlots (pLsa.get ());
    ASSERT_EQ (Used.size (), 4u);
    bool Found = false;
    for (UINT32 Slot : Used) {
      if (GuidEquals (&pLsa->pLabels[Slot].Uuid, &Labels[1].Uuid)) {
        Found = true;
        EXPECT_EQ (pLsa->pLabels[Slot].LabelFlags, Flags);
        EXPECT_EQ (pLsa->pLabels[Slot].Slot, Slot);
      }
    }
    EXPECT_TRUE (Found);
  }

  // The last free slot is kept; an area made full by hand cannot take a rewrite.
  ASSERT_EQ (InsertNamespaceLabels (pDimm, &pLabels[5], 1, 1, 2), EFI_SUCCESS);
  ASSERT_EQ (InsertNamespaceLabels (pDimm, &pLabels[0], 1, 1, 2), EFI_OUT_OF_RESOURCES);
  {
    AreaPtr pLsa = Area (pDimm);
    ASSERT_EQ (UsedSlots (pLsa.get ()).size (), 5u);
    NAMESPACE_INDEX &I = pLsa->Index[Current (pLsa.get ())];
    std::memset (I.pFree, 0, LabelBitmapSize (I.NumOfLabel));
    ASSERT_EQ (WriteLabelStorageArea (pDimm->DimmID, pLsa.get ()), EFI_SUCCESS);
  }
  EXPECT_EQ (ModifyNamespaceLabels (pDimm, &Labels[1].Uuid, &Flags, nullptr, 0), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (InsertNamespaceLabels (nullptr, pLabels, 1, 1, 2), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ModifyNamespaceLabels (pDimm, nullptr, nullptr, nullptr, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RemoveNamespaceLabels (nullptr, &kUuid, 0), EFI_INVALID_PARAMETER);
}

TEST_F (NamespaceLabelsTest, RewriteTakesOnlyLabelsTheIndexHoldsInUse) {
  ASSERT_NE (StartWithSet (), nullptr);
  DIMM *pDimm = Dimms ().front ();
  NAMESPACE_LABEL Stale{};
  Stale.Uuid        = kUuid;
  Stale.RawSize     = kGiB;
  Stale.NumOfLabels = 1;
  NAMESPACE_LABEL Other = Stale;
  Other.Uuid.Data1++;
  NAMESPACE_LABEL *pLabels[] = { &Stale, &Other };
  ASSERT_EQ (InsertNamespaceLabels (pDimm, pLabels, 2, 1, 2), EFI_SUCCESS);
  ASSERT_EQ (RemoveNamespaceLabels (pDimm, &kUuid, 0), EFI_SUCCESS);
  EXPECT_EQ (UsedSlots (Area (pDimm).get ()), std::vector<UINT32> ({ 1 }));

  // The removed label's copy put back by hand into its free slot, over the
  // large payload, which carries free slots too.
  SetTransportAttributes (FisTransportDdrt, FisPayloadLarge);
  {
    AreaPtr pLsa = Area (pDimm);
    ASSERT_NE (pLsa, nullptr);
    std::memcpy (&pLsa->pLabels[0], &Stale, sizeof (Stale));
    ASSERT_EQ (WriteLabelStorageArea (pDimm->DimmID, pLsa.get ()), EFI_SUCCESS);
    AreaPtr pBack = Area (pDimm);
    ASSERT_NE (pBack, nullptr);
    ASSERT_TRUE (GuidEquals (&pBack->pLabels[0].Uuid, &kUuid));
  }
  const UINT32 Flags = 0x10;
  ASSERT_EQ (ModifyNamespaceLabels (pDimm, &kUuid, &Flags, nullptr, 0), EFI_SUCCESS);
  AreaPtr pLsa = Area (pDimm);
  ASSERT_NE (pLsa, nullptr);
  EXPECT_EQ (UsedSlots (pLsa.get ()), std::vector<UINT32> ({ 1 }));
  EXPECT_TRUE (GuidEquals (&pLsa->pLabels[1].Uuid, &Other.Uuid));
}

}  // namespace
