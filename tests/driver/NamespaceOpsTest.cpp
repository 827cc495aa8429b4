// The namespace listing of the configuration protocol: records appended to
// the caller's list, filled from each namespace and its region.

#include "DriverFixture.h"

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/Namespace.h>
#include <driver/NamespaceOps.h>

#include <cstring>
#include <vector>

namespace {

using drivertest::DriverFixture;

class NamespaceOpsTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    InitListHead (&mList);
    InitListHead (&mSet.AppDirectNamespaceList);
    InitListHead (&mSet.DimmRegionList);
    mSet.RegionId = 3;
  }

  void TearDown () override {
    ReleaseInfos ();
    if (gNvmDimmData != nullptr) {
      FreeNamespacesList (&gNvmDimmData->PMEMDev.Namespaces);
    }
    DriverFixture::TearDown ();
  }

  NAMESPACE *AddNamespace (UINT16 Id) {
    auto *pNs = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
    pNs->Signature   = NAMESPACE_SIGNATURE;
    pNs->NamespaceId = Id;
    InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pNs->NamespaceNode);
    return pNs;
  }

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
    LIST_FOR_EACH_SAFE (pNode, pNext, &mList) {
      RemoveListEntry (pNode);
      ReleasePool (NAMESPACE_INFO_FROM_NODE (pNode));
    }
    InitListHead (&mList);
  }

  EFI_STATUS List (UINT32 *pCount) {
    return gNvmDimmConfigProtocol.GetNamespaces (&gNvmDimmConfigProtocol, &mList, pCount, &mStatus);
  }

  LIST_ENTRY      mList{};
  INTERLEAVE_SET  mSet{};
  COMMAND_STATUS  mStatus{};
};

TEST_F (NamespaceOpsTest, NoNamespacesListNothing) {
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
  EXPECT_EQ (std::string (Info.Name), std::string (64, 'n'));
  EXPECT_EQ (std::vector<CHAR8> (Info.Name + 64, Info.Name + NAMESPACE_INFO_NAME_SIZE),
             std::vector<CHAR8> (NAMESPACE_INFO_NAME_SIZE - 64, 0));

  EXPECT_EQ (First[1]->NamespaceMode, NAMESPACE_INFO_MODE_PFN);
  EXPECT_EQ (std::string (First[1]->Name), "short");
  EXPECT_EQ (First[1]->RegionId, 0);
  EXPECT_EQ (First[2]->NamespaceMode, NAMESPACE_INFO_MODE_NONE);

  // A second call on the same head appends a second copy of each.
  ASSERT_EQ (List (&Count), EFI_SUCCESS);
  EXPECT_EQ (Count, 3u);
  std::vector<NAMESPACE_INFO *> Both = Infos ();
  ASSERT_EQ (Both.size (), 6u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_NE (Both[i + 3], Both[i]);
    EXPECT_EQ (std::memcmp (&Both[i + 3]->Signature, &Both[i]->Signature,
                            sizeof (NAMESPACE_INFO) - OFFSET_OF (NAMESPACE_INFO, Signature)), 0);
  }
}

}  // namespace
