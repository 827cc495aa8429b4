// The namespace list: lookup by id, whether modules' sets hold namespaces,
// and the release of a list that unlinks each record from its set.

#include <core/Namespace.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/DimmList.h>

#include "support/PoolSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using testsupport::PoolPtr;

// Exercises the announced namespace list: finding a record by id, telling whether modules'
// interleave sets hold a namespace, and releasing the records with what they own. The fixture
// announces its own list head, and the lookup works through that announcement while the release
// takes the head directly. Records belong to the list; modules and sets are local pool pointers of
// a test, so they are gone before TearDown runs.
template <typename T> PoolPtr<T> NewZeroed () {
  return PoolPtr<T> (static_cast<T *> (AllocateZeroPool (sizeof (T))));
}

// A driver namespace list announced for the test; records are pool
// allocations the list owns.
class NamespaceListTest : public ::testing::Test {
protected:
  void SetUp () override {
    InitListHead (&mList);
    SetNamespaceList (&mList);
  }
  // Frees through mList itself, so records are released even when a test has already withdrawn the
  // announcement. A test that emptied the list loses nothing by this second release.
  void TearDown () override {
    FreeNamespacesList (&mList);
    SetNamespaceList (NULL);
  }

  // Links the record into the namespace list only. IsNode and pParentIS stay zero until a test
  // attaches the record to a set.
  NAMESPACE *Add (UINT16 Id) {
    auto *pNamespace = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
    pNamespace->Signature   = NAMESPACE_SIGNATURE;
    pNamespace->NamespaceId = Id;
    InsertListTail (&mList, &pNamespace->NamespaceNode);
    return pNamespace;
  }

  // A zeroed list head is not an empty list, so both heads must be initialised before anything
  // walks or extends them.
  static PoolPtr<INTERLEAVE_SET> NewSet () {
    PoolPtr<INTERLEAVE_SET> pIS = NewZeroed<INTERLEAVE_SET> ();
    InitListHead (&pIS->AppDirectNamespaceList);
    InitListHead (&pIS->DimmRegionList);
    return pIS;
  }

  LIST_ENTRY  mList{};
};

TEST_F (NamespaceListTest, LookupByIdFindsTheFirstRecordWithIt) {
  EXPECT_EQ (GetNamespaceById (0x0205), nullptr);
  NAMESPACE *pFirst  = Add (0x0101);
  NAMESPACE *pSecond = Add (0x0205);
  // A duplicate id at the tail: the lookup must still return the earlier record.
  Add (0x0205);
  EXPECT_EQ (GetNamespaceById (0x0101), pFirst);
  EXPECT_EQ (GetNamespaceById (0x0205), pSecond);
  EXPECT_EQ (GetNamespaceById (0x0300), nullptr);

  // No list announced (binding stopped): nothing to find.
  SetNamespaceList (NULL);
  EXPECT_EQ (GetNamespaceById (0x0101), nullptr);
}

TEST_F (NamespaceListTest, NamespaceOnDimmsLooksAtEveryModulesSets) {
  PoolPtr<DIMM>           pBare    = NewZeroed<DIMM> ();
  PoolPtr<DIMM>           pEmpty   = NewZeroed<DIMM> ();
  PoolPtr<DIMM>           pHolding = NewZeroed<DIMM> ();
  PoolPtr<INTERLEAVE_SET> pEmptyIS = NewSet ();
  PoolPtr<INTERLEAVE_SET> pFullIS  = NewSet ();
  NAMESPACE               *pNamespace = Add (0x0101);

  InsertListTail (&pFullIS->AppDirectNamespaceList, &pNamespace->IsNode);
  // A count above the slots reads no further than the slots.
  pBare->PcdISetsNum     = 50;
  pEmpty->PcdISetsNum    = 1;
  pEmpty->pPcdISets[0]   = pEmptyIS.get ();
  pHolding->PcdISetsNum  = 2;
  pHolding->pPcdISets[0] = pEmptyIS.get ();
  pHolding->pPcdISets[1] = pFullIS.get ();

  struct Case {
    std::vector<DIMM *> Dimms;
    BOOLEAN             Expected;
  };
  const Case Cases[] = {
    { {}, FALSE },
    { { pBare.get () }, FALSE },
    { { pBare.get (), pEmpty.get () }, FALSE },
    { { pEmpty.get (), pHolding.get () }, TRUE },
    { { pHolding.get () }, TRUE },
  };
  for (const Case &C : Cases) {
    // Neither TRUE nor FALSE, so a call that left the output unwritten would fail the comparison.
    BOOLEAN On = 7;
    std::vector<DIMM *> Dimms = C.Dimms;
    DIMM *pNone = nullptr;
    // An empty vector's data may be null, which the function rejects. With no modules it therefore
    // gets the address of one null slot and a count of 0.
    EXPECT_EQ (IsNamespaceOnDimms (Dimms.empty () ? &pNone : Dimms.data (), (UINT32)Dimms.size (), &On), EFI_SUCCESS);
    EXPECT_EQ (On, C.Expected) << Dimms.size () << " modules";
  }

  BOOLEAN On    = FALSE;
  DIMM    *One[] = { pHolding.get () };
  EXPECT_EQ (IsNamespaceOnDimms (NULL, 1, &On), EFI_INVALID_PARAMETER);
  EXPECT_EQ (IsNamespaceOnDimms (One, 1, NULL), EFI_INVALID_PARAMETER);
  // The null entry comes before the module that holds a namespace, so the walk must abort there
  // instead of reaching a TRUE answer.
  DIMM *WithNull[] = { pEmpty.get (), nullptr, pHolding.get () };
  EXPECT_EQ (IsNamespaceOnDimms (WithNull, 3, &On), EFI_ABORTED);

  // The record is still linked into pFullIS, which is destroyed at the end of this test, so it is
  // released while that list head exists.
  FreeNamespacesList (&mList);
}

TEST_F (NamespaceListTest, FreeUnlinksFromTheSetAndReleasesWhatTheRecordOwns) {
  PoolPtr<INTERLEAVE_SET> pIS = NewSet ();
  NAMESPACE *pLinked   = Add (0x0101);
  // Has no parent set, so the release must cope with a null pParentIS between two linked records.
  NAMESPACE *pUnlinked = Add (0x0102);
  NAMESPACE *pOther    = Add (0x0103);
  InsertListTail (&pIS->AppDirectNamespaceList, &pLinked->IsNode);
  InsertListTail (&pIS->AppDirectNamespaceList, &pOther->IsNode);
  pLinked->pParentIS = pIS.get ();
  pOther->pParentIS  = pIS.get ();

  // What a record owns; the sanitizer build reports any of it left behind.
  pLinked->pDevicePath = static_cast<EFI_DEVICE_PATH_PROTOCOL *> (AllocateZeroPool (24));
  pLinked->pPfn        = static_cast<PFN *> (AllocateZeroPool (sizeof (PFN)));
  // Backing store for the BTT: reads yield zeros and writes fail, so initialisation must succeed
  // on blank data without depending on a write.
  NAMESPACE_BYTE_ACCESS Zeros = {
    nullptr,
    [] (VOID *, UINT64, VOID *pBuffer, UINT64 Length) -> EFI_STATUS {
      std::memset (pBuffer, 0, Length);
      return EFI_SUCCESS;
    },
    [] (VOID *, UINT64, const VOID *, UINT64) -> EFI_STATUS { return EFI_DEVICE_ERROR; },
    BTT_MIN_SIZE,
  };
  pUnlinked->IsBttEnabled = TRUE;
  pUnlinked->pBtt = BttInit (BTT_MIN_SIZE, 512, &pUnlinked->NamespaceGuid, 0, &Zeros, NULL);
  ASSERT_NE (pUnlinked->pBtt, nullptr);

  FreeNamespacesList (&mList);
  EXPECT_TRUE (IsListEmpty (&mList));
  EXPECT_TRUE (IsListEmpty (&pIS->AppDirectNamespaceList));
  EXPECT_EQ (GetNamespaceById (0x0101), nullptr);

  // A NULL list and a list freed again do nothing.
  FreeNamespacesList (NULL);
  FreeNamespacesList (&mList);
  EXPECT_TRUE (IsListEmpty (&mList));
}

}  // namespace
