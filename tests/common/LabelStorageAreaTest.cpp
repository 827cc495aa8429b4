// The helpers shared by every reader of a label storage area.

#include <common/LabelStorageArea.h>

#include <Library/MemoryAllocationLib.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One row is one call of GetLsaIndexes. First and Second become the sequence numbers of Index[0]
// and Index[1], and Current is the index expected to be chosen. On rows with an error status,
// Current is a filler that the test does not compare.
struct SequenceCase {
  UINT32     First;
  UINT32     Second;
  EFI_STATUS Status;
  UINT16     Current;
};

// 2 follows 1, 3 follows 2, 1 follows 3; equal numbers choose block 1.
const SequenceCase kSequenceCases[] = {
  { 1, 2, EFI_SUCCESS, 1 },
  { 2, 1, EFI_SUCCESS, 0 },
  { 2, 3, EFI_SUCCESS, 1 },
  { 3, 2, EFI_SUCCESS, 0 },
  { 1, 3, EFI_SUCCESS, 0 },
  { 3, 1, EFI_SUCCESS, 1 },
  { 2, 2, EFI_SUCCESS, 1 },
  { 0, 1, EFI_SUCCESS, 1 },
  { 3, 0, EFI_SUCCESS, 0 },
  { 0, 0, EFI_INVALID_PARAMETER, 0 },
  { 3, 4, EFI_INVALID_PARAMETER, 0 },
  // Must not wrap into the accepted sums.
  { 0xFFFFFFFFu, 2, EFI_INVALID_PARAMETER, 0 },
};

TEST (LabelStorageAreaTest, SequencePairsChooseTheCurrentBlock) {
  for (const SequenceCase &C : kSequenceCases) {
    SCOPED_TRACE (::testing::Message () << C.First << ", " << C.Second);
    LABEL_STORAGE_AREA Lsa{};
    // For the row 0xFFFFFFFF, 2 a 32-bit sum would wrap to 1, which is also the sum of the valid
    // pair 0, 1, so a check on that sum alone would accept it.
    Lsa.Index[0].Sequence = C.First;
    Lsa.Index[1].Sequence = C.Second;
    // 0xAAAA is no valid index, so it shows whether the call wrote to the output: a rejected pair
    // must leave Current untouched.
    UINT16 Current = 0xAAAA;
    UINT16 Other   = 0xAAAA;
    ASSERT_EQ (GetLsaIndexes (&Lsa, &Current, &Other), C.Status);
    if (C.Status == EFI_SUCCESS) {
      EXPECT_EQ (Current, C.Current);
      EXPECT_EQ (Other, 1 - C.Current);
      // Either output alone.
      UINT16 Alone = 0xAAAA;
      ASSERT_EQ (GetLsaIndexes (&Lsa, NULL, &Alone), EFI_SUCCESS);
      EXPECT_EQ (Alone, Other);
      ASSERT_EQ (GetLsaIndexes (&Lsa, &Alone, NULL), EFI_SUCCESS);
      EXPECT_EQ (Alone, Current);
    } else {
      EXPECT_EQ (Current, 0xAAAA);
    }
  }
  LABEL_STORAGE_AREA Lsa{};
  UINT16 Current = 0;
  EXPECT_EQ (GetLsaIndexes (NULL, &Current, NULL), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetLsaIndexes (&Lsa, NULL, NULL), EFI_INVALID_PARAMETER);
}

TEST (LabelStorageAreaTest, BitmapSizeRoundsUpWithoutWrapping) {
  EXPECT_EQ (LabelBitmapSize (0), 0u);
  EXPECT_EQ (LabelBitmapSize (1), 1u);
  EXPECT_EQ (LabelBitmapSize (8), 1u);
  EXPECT_EQ (LabelBitmapSize (9), 2u);
  EXPECT_EQ (LabelBitmapSize (510), 64u);
  EXPECT_EQ (LabelBitmapSize (1020), 128u);
  // Adding 7 before dividing by 8 would wrap here: 0xFFFFFFFF + 7 is 6 in 32 bits, giving 0 bytes
  // instead of 0x20000000.
  EXPECT_EQ (LabelBitmapSize (0xFFFFFFFFu), 0x20000000u);
}

TEST (LabelStorageAreaTest, SlotStateReadsTheBitmapLsbFirstAndStopsAtTheLastSlot) {
  // A set bit means free. Slot n is bit n % 8 of byte n / 8, so 0x80 in byte 1 stands for slot 8 +
  // 7 = 15.
  UINT8 Bitmap[2] = { 0x05, 0x80 };   // slots 0, 2 and 15 free
  NAMESPACE_INDEX Index{};
  Index.NumOfLabel = 12;
  Index.pFree      = Bitmap;
  UINT16 State     = 0;

  const UINT16 Expected[] = { LABEL_SLOT_FREE, LABEL_SLOT_IN_USE, LABEL_SLOT_FREE, LABEL_SLOT_IN_USE };
  for (UINT16 Slot = 0; Slot < 4; Slot++) {
    ASSERT_EQ (CheckLabelSlotState (&Index, Slot, &State), EFI_SUCCESS);
    EXPECT_EQ (State, Expected[Slot]) << Slot;
  }
  // With NumOfLabel at 12, slot 11 is the last valid one; it reads bit 3 of byte 1, which is
  // clear.
  ASSERT_EQ (CheckLabelSlotState (&Index, 11, &State), EFI_SUCCESS);
  EXPECT_EQ (State, LABEL_SLOT_IN_USE);
  // Slot 15 has a bit, but the block has 12 slots.
  State = 0;
  EXPECT_EQ (CheckLabelSlotState (&Index, 12, &State), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CheckLabelSlotState (&Index, 15, &State), EFI_INVALID_PARAMETER);
  EXPECT_EQ (State, 0);

  EXPECT_EQ (CheckLabelSlotState (NULL, 0, &State), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CheckLabelSlotState (&Index, 0, NULL), EFI_INVALID_PARAMETER);
  Index.pFree = NULL;
  EXPECT_EQ (CheckLabelSlotState (&Index, 0, &State), EFI_INVALID_PARAMETER);
}

TEST (LabelStorageAreaTest, FreeReleasesEverythingAndClearsThePointer) {
  auto *pLsa = static_cast<LABEL_STORAGE_AREA *>(AllocateZeroPool (sizeof (LABEL_STORAGE_AREA)));
  ASSERT_NE (pLsa, nullptr);
  pLsa->Index[0].pFree = static_cast<UINT8 *>(AllocateZeroPool (8));
  pLsa->Index[1].pFree = static_cast<UINT8 *>(AllocateZeroPool (8));
  pLsa->pLabels        = static_cast<NAMESPACE_LABEL *>(AllocateZeroPool (2 * sizeof (NAMESPACE_LABEL)));
  FreeLabelStorageData (&pLsa);
  EXPECT_EQ (pLsa, nullptr);
  // pLsa is NULL by now, so this passes a valid address that holds NULL, while the next call
  // passes no address at all. Both must be accepted.
  FreeLabelStorageData (&pLsa);
  FreeLabelStorageData (NULL);

  // A partly built area (as a failed read leaves it) is released as well.
  pLsa = static_cast<LABEL_STORAGE_AREA *>(AllocateZeroPool (sizeof (LABEL_STORAGE_AREA)));
  // Index[1].pFree and pLabels stay NULL from the zeroed allocation, so the release has to cope
  // with members that were never filled.
  pLsa->Index[0].pFree = static_cast<UINT8 *>(AllocateZeroPool (8));
  FreeLabelStorageData (&pLsa);
  EXPECT_EQ (pLsa, nullptr);
}

}  // namespace
