// Label storage areas on the simulated modules, through both transports:
// creation, read-back, label changes, damaged and torn index blocks, and the
// exact requests each operation sends.

#include "TransferTestSupport.h"

#include <common/CommandStatus.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/LabelStorage.h>
#include <core/PcdTransfer.h>
#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Opcodes and subopcode as passed to Sent, which filters the recorded traffic: kGet reads and kSet
// writes platform config data.
constexpr uint8_t  kGet = 0x06;
constexpr uint8_t  kSet = 0x07;
constexpr uint8_t  kPcd = 0x01;
// One index block as it comes out for each label size on the default partition: the bitmap starts
// at byte 72 and takes 64 or 128 bytes, so 136 or 200 bytes are in use and the rest up to 256 is
// padding.
constexpr uint32_t kIndexSize = 256;

struct Case {
  const char *Name;
  bool        Large;
  UINT16      Minor;
  // What is left after the two index blocks, divided by the label size: (131072 - 512) / 256 =
  // 510, or (131072 - 512) / 128 = 1020.
  UINT32      Slots;   // on the default 128 KiB partition
};

const Case kCases[] = {
  { "large 1.2", true, LSA_VERSION_MINOR_1_2, 510 },
  { "large 1.1", true, LSA_VERSION_MINOR_1_1, 1020 },
  { "small 1.2", false, LSA_VERSION_MINOR_1_2, 510 },
  { "small 1.1", false, LSA_VERSION_MINOR_1_1, 1020 },
};

// Module 0 as the only module of the announced list.
class LabelStorageTest : public coretest::TransferTest {
protected:
  void SetUp () override {
    coretest::TransferTest::SetUp ();
    InitListHead (&mList);
    Announce ();
  }

  void TearDown () override {
    // The announced list head is a member of this fixture, so it is withdrawn before the fixture
    // goes away.
    SetDimmList (NULL);
    coretest::TransferTest::TearDown ();
  }

  // (Re)creates the record of module 0 and lists it.
  DIMM *Announce () {
    // Starting from an empty head drops the link of the previous record, so the list holds exactly
    // one entry however often this is called.
    InitListHead (&mList);
    DIMM *pDimm = UseDimm ();
    InsertListTail (&mList, &pDimm->Link);
    SetDimmList (&mList);
    return pDimm;
  }

  // A partition of another size on module 0.
  DIMM *UsePartition (size_t Size) {
    // The new partition is all zeros, so it holds no label storage area until a test initialises
    // one. The record has to be created again after the module changed, which also makes DIMM
    // pointers taken earlier stale.
    EditModules ([Size] (sim::PmemModule &M) { M.Pcd2.assign (Size, 0); });
    return Announce ();
  }

  // Large cases keep the transport the fixture set up; only the small ones restrict it. Call it
  // before the first transfer whose requests are to be checked.
  static void Use (const Case &C) {
    if (!C.Large) {
      SmallPayloadOnly ();
    }
  }

  static UINT32 LabelBytes (const Case &C) {
    return C.Minor == LSA_VERSION_MINOR_1_2 ? NSLABEL_SIZE_1_2 : NSLABEL_SIZE_1_1;
  }

  // Returned by reference, so a write through it lands directly on the simulated media. Code that
  // edits it has to call MediaChanged afterwards.
  static std::vector<uint8_t> &Media () { return SimModule ().Pcd2; }

  // After the media were edited: the module has them, the record's copy is gone.
  void MediaChanged () {
    sim::PlatformChanged ();
    DropCache ();
  }

  // Makes the next read fetch from the module, so a test sees real requests and the bytes on media
  // instead of what the last operation left in the record. The pointer is cleared because the
  // record lives on after its pool is released.
  void DropCache () {
    ReleasePool (mDimm->pPcdLsaCache);
    mDimm->pPcdLsaCache = NULL;
  }

  // Edits an index block on media and, unless told otherwise, gives it a right checksum.
  void EditBlock (int Block, const std::function<void (NAMESPACE_INDEX &)> &Edit, bool Checksum = true) {
    // Only the fixed header is copied out and back. In memory the structure refers to its bitmap
    // through pFree, whereas on media the bitmap follows the header inline, so copying the whole
    // structure would overwrite bitmap bytes. An Edit may therefore change header fields only.
    uint8_t *pBlock = Media ().data () + Block * kIndexSize;
    NAMESPACE_INDEX Header;
    std::memcpy (&Header, pBlock, NSINDEX_HEADER_SIZE);
    Edit (Header);
    std::memcpy (pBlock, &Header, NSINDEX_HEADER_SIZE);
    if (Checksum) {
      // The checksum at byte 64 covers all 256 bytes, so any header edit makes it stale. TRUE
      // stores a new one; the tests pass FALSE to verify instead. Without this step each damage
      // case would also be a checksum case.
      ASSERT_TRUE (ChecksumOperations (pBlock, kIndexSize, pBlock + 64, TRUE));
    }
    MediaChanged ();
  }

  // Offsets of the partition-2 requests of one kind, in order.
  static std::vector<uint32_t> Offsets (uint8_t Opcode) {
    std::vector<uint32_t> Found;
    for (const sim::TrafficEntry &E : Sent (Opcode, kPcd)) {
      // In the request payload byte 0 is the partition, byte 1 the option or payload type, and the
      // offset starts at byte 2, hence the minimum of six bytes. Requests for other partitions are
      // skipped.
      if (E.Input.size () >= 6 && E.Input[0] == PCD_LSA_PARTITION_ID) {
        Found.push_back (coretest::Get32 (E.Input.data () + 2));
      }
    }
    return Found;
  }

  // Small-payload steps covering [From, From + Size).
  static std::vector<uint32_t> Steps (uint32_t From, uint32_t Size, uint32_t Step) {
    std::vector<uint32_t> Found;
    // The start is rounded down to a multiple of Step, because transfers are aligned even when the
    // wanted range is not. Steps (176, 304, 128) starts at 128 and gives 128, 256, 384, the last
    // one below the end at 480.
    for (uint32_t Offset = From - From % Step; Offset < From + Size; Offset += Step) {
      Found.push_back (Offset);
    }
    return Found;
  }

  static void Append (std::vector<uint32_t> &To, const std::vector<uint32_t> &From) {
    To.insert (To.end (), From.begin (), From.end ());
  }

  LABEL_STORAGE_AREA *Read (EFI_STATUS Expected = EFI_SUCCESS) {
    // The pointer starts as a non-null dummy, so the null check below proves that a failing read
    // clears the caller's pointer. On success the caller owns the area and releases it with
    // FreeLabelStorageData.
    LABEL_STORAGE_AREA *pLsa = reinterpret_cast<LABEL_STORAGE_AREA *>(1);
    EXPECT_EQ (ReadLabelStorageArea (mDimm->DimmID, &pLsa), Expected);
    if (Expected != EFI_SUCCESS) {
      EXPECT_EQ (pLsa, nullptr);
    }
    return pLsa;
  }

  static UINT16 CurrentOf (const LABEL_STORAGE_AREA *pLsa) {
    // Neither 0 nor 1, so an index that was never stored cannot pass for a valid answer.
    UINT16 Current = 0xAAAA;
    EXPECT_EQ (GetLsaIndexes (pLsa, &Current, NULL), EFI_SUCCESS);
    return Current;
  }

  // Puts labels into Slots (filled from Seed) through the other block, makes it current and writes.
  void StoreLabels (LABEL_STORAGE_AREA *pLsa, const std::vector<UINT16> &Slots, uint32_t Seed, UINT32 Bytes) {
    UINT16 Current = 0;
    UINT16 Other   = 0;
    ASSERT_EQ (GetLsaIndexes (pLsa, &Current, &Other), EFI_SUCCESS);
    // The block about to become current must also know the slots already in use; without the copy,
    // earlier labels would be lost with the switch. Both blocks describe the same slots, so block
    // 0's count gives the bitmap size for either.
    std::memcpy (pLsa->Index[Other].pFree, pLsa->Index[Current].pFree, LabelBitmapSize (pLsa->Index[0].NumOfLabel));
    for (UINT16 Slot : Slots) {
      NAMESPACE_LABEL &Label = pLsa->pLabels[Slot];
      const std::vector<uint8_t> Bytes8 = coretest::Pattern (Bytes, Seed + Slot);
      // A 1.1 label fills only the first part of the structure; clearing it first keeps old bytes
      // out of the remainder.
      std::memset (&Label, 0, sizeof (Label));
      std::memcpy (&Label, Bytes8.data (), Bytes);
      // The pattern has also filled this field, so it is set right afterwards, and before the
      // checksum that covers it.
      Label.Slot = Slot;
      if (Bytes == NSLABEL_SIZE_1_2) {
        // Only 1.2 labels get a checksum here.
        ASSERT_TRUE (ChecksumOperations (&Label, sizeof (Label), &Label.LabelChecksum, TRUE));
      }
      // A cleared bit marks a used slot. Slot 9 is bit 1 of byte 1, so that byte is masked with
      // 0xFD.
      pLsa->Index[Other].pFree[Slot / 8] &= static_cast<UINT8>(~(1u << (Slot % 8)));
    }
    // The order matters: labels and bitmap are complete before the index update makes the other
    // block current, and only then does the area go to the module.
    ASSERT_EQ (UpdateLsaIndex (pLsa), EFI_SUCCESS);
    ASSERT_EQ (WriteLabelStorageArea (mDimm->DimmID, pLsa), EFI_SUCCESS);
  }

  static std::vector<UINT16> UsedSlots (const LABEL_STORAGE_AREA *pLsa) {
    std::vector<UINT16> Used;
    // Only the current block's bitmap counts; the other one still describes the state before the
    // last change.
    const NAMESPACE_INDEX &Index = pLsa->Index[CurrentOf (pLsa)];
    // The counter is wider than a slot number because NumOfLabel is a 32-bit field. Slots come out
    // in ascending order, which the comparisons with literal lists rely on.
    for (UINT32 Slot = 0; Slot < Index.NumOfLabel; Slot++) {
      UINT16 State = 0;
      EXPECT_EQ (CheckLabelSlotState (&Index, static_cast<UINT16>(Slot), &State), EFI_SUCCESS);
      if (State == LABEL_SLOT_IN_USE) {
        Used.push_back (static_cast<UINT16>(Slot));
      }
    }
    return Used;
  }

  LIST_ENTRY mList{};
};

class LabelStorageCaseTest : public LabelStorageTest, public ::testing::WithParamInterface<Case> {};

INSTANTIATE_TEST_SUITE_P (Transports, LabelStorageCaseTest, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case> &I) {
                            // GoogleTest accepts only letters, digits and underscores in parameter
                            // names, so "large 1.2" becomes "large_1_2".
                            std::string Name = I.param.Name;
                            for (char &C : Name) {
                              if (C == ' ' || C == '.') {
                                C = '_';
                              }
                            }
                            return Name;
                          });

TEST_P (LabelStorageCaseTest, InitialisedAreaReadsBackEmptyWithTheExactRequests) {
  const Case &C = GetParam ();
  Use (C);
  // The request lists below are compared exactly, so anything sent earlier must not be in them.
  sim::ClearTraffic ();
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, C.Minor), EFI_SUCCESS);

  // Write: the whole partition at once, or the two index blocks in 64-byte steps (no slot is used).
  if (C.Large) {
    ASSERT_EQ (Offsets (kSet), std::vector<uint32_t> ({ 0 }));
    EXPECT_EQ (Sent (kSet, kPcd)[0].Input[1], PCD_SET_LARGE_PAYLOAD);
  } else {
    // Two blocks of 256 bytes in steps of 64 make eight requests, at offsets 0 to 448.
    EXPECT_EQ (Offsets (kSet), Steps (0, 2 * kIndexSize, PCD_SET_SMALL_PAYLOAD_DATA_SIZE));
  }
  // Initialising builds the area from the partition size alone and reads nothing first.
  EXPECT_TRUE (Offsets (kGet).empty ());

  // On media: both blocks, block 1 current.
  const std::vector<uint8_t> &M = Media ();
  for (int Block = 0; Block < 2; Block++) {
    SCOPED_TRACE (Block);
    NAMESPACE_INDEX Header;
    std::memcpy (&Header, M.data () + Block * kIndexSize, NSINDEX_HEADER_SIZE);
    EXPECT_EQ (std::memcmp (Header.Signature, "NAMESPACE_INDEX", 16), 0);
    // Block 0 gets sequence 1 and block 1 gets 2; the newer number is what makes block 1 current.
    EXPECT_EQ (Header.Sequence, static_cast<UINT32>(Block + 1));
    EXPECT_EQ (Header.MyOffset, Block * kIndexSize);
    EXPECT_EQ (Header.OtherOffset, Block == 0 ? kIndexSize : 0);
    EXPECT_EQ (Header.LabelOffset, 2 * kIndexSize);
    EXPECT_EQ (Header.NumOfLabel, C.Slots);
    // The field holds a shift, not a size: 128 << 0 is 128 bytes for version 1.1 and 128 << 1 is
    // 256 bytes for 1.2.
    EXPECT_EQ (Header.LabelSize, C.Minor == LSA_VERSION_MINOR_1_2 ? 1 : 0);
    // The checksum routine takes a writable buffer, so it works on a copy and the media stay as
    // they were.
    std::vector<uint8_t> Copy (M.begin () + Block * kIndexSize, M.begin () + (Block + 1) * kIndexSize);
    EXPECT_TRUE (ChecksumOperations (Copy.data (), kIndexSize, Copy.data () + 64, FALSE));
    // Every bit of the bitmap set, padding zero.
    const UINT32 Bitmap = (131072 / LabelBytes (C)) / 8;
    EXPECT_EQ (std::vector<uint8_t> (Copy.begin () + 72, Copy.begin () + 72 + Bitmap), std::vector<uint8_t> (Bitmap, 0xFF));
    EXPECT_EQ (std::vector<uint8_t> (Copy.begin () + 72 + Bitmap, Copy.end ()),
               std::vector<uint8_t> (kIndexSize - 72 - Bitmap, 0));
  }

  // The area was just written, so without this the read might not reach the module.
  DropCache ();
  sim::ClearTraffic ();
  LABEL_STORAGE_AREA *pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);
  if (C.Large) {
    ASSERT_EQ (Offsets (kGet), std::vector<uint32_t> ({ 0 }));
    EXPECT_EQ (Sent (kGet, kPcd)[0].Input[1] & PCD_GET_OPTION_SMALL_PAYLOAD, 0);
  } else {
    // The small transport reads in two stages, first 176 bytes and then the remainder of both
    // blocks. Both ranges are aligned to 128 on their own, so offset 128 appears twice in the
    // expected list. No label is fetched, because no slot is in use.
    std::vector<uint32_t> Expected = Steps (0, 176, 128);
    Append (Expected, Steps (176, 176 + 2 * LabelBitmapSize (C.Slots), 128));
    EXPECT_EQ (Offsets (kGet), Expected);
  }
  EXPECT_TRUE (Offsets (kSet).empty ());

  EXPECT_EQ (CurrentOf (pLsa), 1);
  EXPECT_EQ (pLsa->Index[1].Sequence, 2u);
  EXPECT_EQ (pLsa->Index[1].MySize, kIndexSize);
  EXPECT_EQ (pLsa->Index[1].NumOfLabel, C.Slots);
  EXPECT_EQ (pLsa->Index[1].Minor, C.Minor);
  UINT16 Free  = 0;
  UINT16 First = 0;
  ASSERT_EQ (GetLsaFreeSlots (pLsa, &Free, &First), EFI_SUCCESS);
  EXPECT_EQ (Free, C.Slots);
  EXPECT_EQ (First, 0);
  BOOLEAN Is1_2 = FALSE;
  ASSERT_EQ (IsDimmLsaVersion1_2 (mDimm.get (), &Is1_2), EFI_SUCCESS);
  EXPECT_EQ (Is1_2, C.Minor == LSA_VERSION_MINOR_1_2);
  FreeLabelStorageData (&pLsa);
}

TEST_P (LabelStorageCaseTest, LabelsTravelOnlyForUsedSlotsAndMoveToTheFirstFreeSlot) {
  const Case &C = GetParam ();
  const UINT32 L = LabelBytes (C);
  Use (C);
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, C.Minor), EFI_SUCCESS);
  LABEL_STORAGE_AREA *pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);

  // Slot 0, and slot 9 in the second group of eight.
  sim::ClearTraffic ();
  // In a fresh area block 1 is current, so this change goes into block 0.
  StoreLabels (pLsa, { 0, 9 }, 40, L);
  if (C.Large) {
    EXPECT_EQ (Offsets (kSet), std::vector<uint32_t> ({ 0 }));
  } else {
    std::vector<uint32_t> Expected = Steps (0, 2 * kIndexSize, 64);
    Append (Expected, Steps (2 * kIndexSize, L, 64));
    // Slot 9 starts at 512 + 9 * 256 = 2816 for 1.2 labels and at 512 + 9 * 128 = 1664 for 1.1.
    // Slots 1 to 8 are free and must not show up among the requests.
    Append (Expected, Steps (2 * kIndexSize + 9 * L, L, 64));
    EXPECT_EQ (Offsets (kSet), Expected);
  }
  // The labels sit packed at their label size after the blocks.
  for (UINT16 Slot : { 0, 9 }) {
    EXPECT_EQ (std::memcmp (Media ().data () + 2 * kIndexSize + Slot * L, &pLsa->pLabels[Slot], L), 0) << Slot;
  }
  // Taken by value, because the area it comes from is freed on the next line while the comparisons
  // further down still need the label.
  const NAMESPACE_LABEL Moved = pLsa->pLabels[9];
  FreeLabelStorageData (&pLsa);

  DropCache ();
  sim::ClearTraffic ();
  pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);
  if (!C.Large) {
    std::vector<uint32_t> Expected = Steps (0, 176, 128);
    Append (Expected, Steps (176, 176 + 2 * LabelBitmapSize (C.Slots), 128));
    // Labels are fetched after both blocks, since the bitmap decides which slots are worth
    // reading.
    Append (Expected, Steps (2 * kIndexSize, L, 128));
    Append (Expected, Steps (2 * kIndexSize + 9 * L, L, 128));
    EXPECT_EQ (Offsets (kGet), Expected);
  }
  EXPECT_EQ (CurrentOf (pLsa), 0);
  // One more than the 2 of block 1, which was current before the change.
  EXPECT_EQ (pLsa->Index[0].Sequence, 3u);
  EXPECT_EQ (UsedSlots (pLsa), std::vector<UINT16> ({ 0, 9 }));
  EXPECT_EQ (std::memcmp (&pLsa->pLabels[9], &Moved, sizeof (Moved)), 0);
  FreeLabelStorageData (&pLsa);

  // Slot 9 moves to slot 1, the first free one, with a new name, flags and position.
  const UINT32 Flags    = 0x10;
  const UINT16 Position = 3;
  // The move is a change like any other: it goes into the block that is not current, here block 1,
  // and frees the old slot in the same update.
  ASSERT_EQ (ModifyLabelAtSlot (mDimm.get (), 9, &Flags, "renamed", 0, &Position, 0), EFI_SUCCESS);
  DropCache ();
  pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);
  EXPECT_EQ (CurrentOf (pLsa), 1);
  // Sequence numbers run 1, 2, 3 and then 1 again, so 1 is newer than the 3 in block 0.
  EXPECT_EQ (pLsa->Index[1].Sequence, 1u);
  EXPECT_EQ (UsedSlots (pLsa), std::vector<UINT16> ({ 0, 1 }));
  const NAMESPACE_LABEL &Label = pLsa->pLabels[1];
  EXPECT_EQ (Label.Slot, 1u);
  EXPECT_EQ (Label.LabelFlags, Flags);
  EXPECT_EQ (Label.Position, Position);
  EXPECT_STREQ (Label.Name, "renamed");
  // The new name is shorter than the field, and the last byte of the field keeps its old value.
  EXPECT_EQ (Label.Name[63], Moved.Name[63]);
  EXPECT_EQ (Label.NumOfLabels, Moved.NumOfLabels);
  EXPECT_EQ (Label.RawSize, Moved.RawSize);
  EXPECT_EQ (Label.Dpa, Moved.Dpa);
  if (L == NSLABEL_SIZE_1_2) {
    // The label is reached through a const reference and the checksum routine needs a writable
    // one. A correct result shows that the checksum was renewed after the fields changed.
    NAMESPACE_LABEL Copy = Label;
    EXPECT_TRUE (ChecksumOperations (&Copy, sizeof (Copy), &Copy.LabelChecksum, FALSE));
  }
  FreeLabelStorageData (&pLsa);

  // Only a used slot below the count can be moved.
  EXPECT_EQ (ModifyLabelAtSlot (mDimm.get (), 9, NULL, NULL, 0, NULL, 0), EFI_INVALID_PARAMETER);
  // Slots are numbered from 0, so the count itself is the first number out of range.
  EXPECT_EQ (ModifyLabelAtSlot (mDimm.get (), static_cast<UINT16>(C.Slots), NULL, NULL, 0, NULL, 0),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (ModifyLabelAtSlot (NULL, 0, NULL, NULL, 0, NULL, 0), EFI_INVALID_PARAMETER);
}

TEST_F (LabelStorageTest, FullAreaRefusesAMoveAndChangesNothing) {
  // 4096 bytes: two 256-byte blocks and 14 slots of 256 bytes.
  UsePartition (4096);
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
  LABEL_STORAGE_AREA *pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);
  // (4096 - 512) / 256 = 14.
  ASSERT_EQ (pLsa->Index[1].NumOfLabel, 14u);
  std::vector<UINT16> All;
  for (UINT16 Slot = 0; Slot < 14; Slot++) {
    All.push_back (Slot);
  }
  StoreLabels (pLsa, All, 7, NSLABEL_SIZE_1_2);
  FreeLabelStorageData (&pLsa);

  // A full copy of the media, so the comparison at the end would also notice a change outside the
  // index blocks.
  const std::vector<uint8_t> Before = Media ();
  sim::ClearTraffic ();
  // Even a plain rename needs a free slot, since the changed label is written to a new slot and
  // not over the old one. With all 14 in use the call has to fail before it writes anything.
  EXPECT_EQ (ModifyLabelAtSlot (mDimm.get (), 3, NULL, "x", 0, NULL, 0), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE (Offsets (kSet).empty ());
  EXPECT_EQ (Media (), Before);
}

// --- Damaged and torn index blocks ------------------------------------------

class LabelStorageDamageTest : public LabelStorageTest, public ::testing::WithParamInterface<bool> {
public:
  // Public, because the damage table below is made of lambdas outside the class, which cannot
  // reach the protected EditBlock.
  void Block (int Index, const std::function<void (NAMESPACE_INDEX &)> &Edit, bool Checksum = true) {
    EditBlock (Index, Edit, Checksum);
  }
  void Erase () {
    ASSERT_EQ (ZeroLabelStorageAreaHeader (mDimm->DimmID), EFI_SUCCESS);
    DropCache ();
  }
};

// Status is what the read must return after Damage has run. Current is compared only when that is
// EFI_SUCCESS, so in the failing rows its 0 has no meaning.
struct DamageCase {
  const char *Name;
  std::function<void (LabelStorageDamageTest &)> Damage;
  EFI_STATUS Status;
  UINT16     Current;
};

// A fresh area has block 0 at sequence 1 and block 1 (current) at sequence 2.
const DamageCase kDamageCases[] = {
  { "intact", [] (LabelStorageDamageTest &) {}, EFI_SUCCESS, 1 },
  { "block 0 signature", [] (LabelStorageDamageTest &T) {
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.Signature[0] = 'X'; });
    }, EFI_SUCCESS, 1 },
  // Block 1 has the newer sequence, but it failed: block 0 stays current.
  { "block 1 signature", [] (LabelStorageDamageTest &T) {
      // The last byte of the 16-byte signature is the string's terminating zero, so this row shows
      // that it is compared too.
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Signature[15] = 'Y'; });
    }, EFI_SUCCESS, 0 },
  { "both signatures", [] (LabelStorageDamageTest &T) {
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.Signature[0] = 'X'; });
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Signature[0] = 'X'; });
    }, EFI_VOLUME_CORRUPTED, 0 },
  { "both checksums", [] (LabelStorageDamageTest &T) {
      // The false keeps EditBlock from repairing the flipped bit. This row expects the read to
      // succeed and block 1 to stay current.
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.Checksum ^= 1; }, false);
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Checksum ^= 1; }, false);
    }, EFI_SUCCESS, 1 },
  { "erased", [] (LabelStorageDamageTest &T) { T.Erase (); }, EFI_NOT_FOUND, 0 },
  { "block 0 size disagrees with its slots", [] (LabelStorageDamageTest &T) {
      // The checksum is right again after the edit, so the refusal comes from the geometry alone:
      // 510 slots go with a 256-byte block. Wrong geometry in block 0 fails the read, while the
      // same kind of damage in block 1 further down falls back to block 0.
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.MySize = 512; });
    }, EFI_VOLUME_CORRUPTED, 0 },
  { "block 0 slots do not fit", [] (LabelStorageDamageTest &T) {
      // 600 slots of 256 bytes need 153600 bytes, more than the 131072 of the partition.
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.NumOfLabel = 600; });
    }, EFI_VOLUME_CORRUPTED, 0 },
  { "block 0 slot count from nowhere", [] (LabelStorageDamageTest &T) {
      // Multiplied by the label size this count no longer fits in 32 bits, so the check must not
      // depend on a wrapped product.
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.NumOfLabel = 0xFFFFFFF0u; });
    }, EFI_VOLUME_CORRUPTED, 0 },
  { "block 0 label size too large to shift", [] (LabelStorageDamageTest &T) {
      // Shifting by 200 exceeds the width of the type and is undefined in C, so the value has to
      // be rejected before it is used as a shift.
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.LabelSize = 200; });
    }, EFI_VOLUME_CORRUPTED, 0 },
  // Torn updates: the newer block 1 disagrees with block 0's geometry.
  { "block 1 slot count", [] (LabelStorageDamageTest &T) {
      // 500 slots would fit the partition, so block 1 is plausible by itself; it loses only
      // because block 0 says 510.
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.NumOfLabel = 500; });
    }, EFI_SUCCESS, 0 },
  { "block 1 size", [] (LabelStorageDamageTest &T) {
      // Both fields change together so that block 1 stays consistent in itself, a second block
      // that starts where a 512-byte first block would end.
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.MySize = 512; H.MyOffset = 512; });
    }, EFI_SUCCESS, 0 },
  { "block 1 label size", [] (LabelStorageDamageTest &T) {
      // 0 stands for 128-byte labels, while block 0 says 256.
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.LabelSize = 0; });
    }, EFI_SUCCESS, 0 },
  { "block 1 sequence out of range", [] (LabelStorageDamageTest &T) {
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Sequence = 4; });
    }, EFI_SUCCESS, 0 },
  { "block 1 major version", [] (LabelStorageDamageTest &T) {
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Major = 2; });
    }, EFI_SUCCESS, 0 },
  // Block 0 would be newer (1 follows 3) but its offsets are wrong.
  { "newer block 0 with wrong offsets", [] (LabelStorageDamageTest &T) {
      // Sequence 3 makes block 0's 1 the next in the cycle. Without this edit block 1 would win on
      // its sequence anyway and the wrong offset in block 0 would not be tested.
      T.Block (1, [] (NAMESPACE_INDEX &H) { H.Sequence = 3; });
      T.Block (0, [] (NAMESPACE_INDEX &H) { H.OtherOffset = 0; });
    }, EFI_SUCCESS, 1 },
};

INSTANTIATE_TEST_SUITE_P (Transports, LabelStorageDamageTest, ::testing::Bool (),
                          [] (const ::testing::TestParamInfo<bool> &I) { return I.param ? "large" : "small"; });

TEST_P (LabelStorageDamageTest, OnlyAValidBlockBecomesCurrent) {
  for (const DamageCase &D : kDamageCases) {
    SCOPED_TRACE (D.Name);
    // The previous round may have restricted the transport to small payloads; each row starts from
    // the automatic setting with a fresh record.
    SetAttributes (FisTransportAuto, FisPayloadAuto);
    Announce ();
    if (!GetParam ()) {
      SmallPayloadOnly ();
    }
    // Writes both blocks anew, so damage from the previous row does not carry over.
    ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
    DropCache ();
    D.Damage (*this);
    LABEL_STORAGE_AREA *pLsa = Read (D.Status);
    if (D.Status == EFI_SUCCESS && pLsa != nullptr) {
      EXPECT_EQ (CurrentOf (pLsa), D.Current);
      // The count has to be the intact one, also in the rows that put 500 or 600 into a block.
      EXPECT_EQ (pLsa->Index[D.Current].NumOfLabel, 510u);
      EXPECT_EQ (ValidateLsaData (pLsa), EFI_SUCCESS);
    }
    FreeLabelStorageData (&pLsa);
  }
}

TEST_P (LabelStorageDamageTest, AChangeRepairsTheDamagedBlockItLandsIn) {
  if (!GetParam ()) {
    SmallPayloadOnly ();
  }
  for (int Damaged = 0; Damaged < 2; Damaged++) {
    SCOPED_TRACE (Damaged);
    ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
    DropCache ();
    // The stored offset is damaged along with the signature, so the later write can only land in
    // the right place if the offset is not taken from the damaged header.
    Block (Damaged, [] (NAMESPACE_INDEX &H) { H.Signature[0] = 'X'; H.MyOffset = 12345; });
    LABEL_STORAGE_AREA *pLsa = Read ();
    ASSERT_NE (pLsa, nullptr);
    // The undamaged block is current whichever one it is, even block 0 with its older sequence.
    ASSERT_EQ (CurrentOf (pLsa), 1 - Damaged);
    StoreLabels (pLsa, { 4 }, 90, NSLABEL_SIZE_1_2);
    FreeLabelStorageData (&pLsa);

    // The change went into the damaged block, which is whole again and current.
    DropCache ();
    pLsa = Read ();
    ASSERT_NE (pLsa, nullptr);
    EXPECT_EQ (CurrentOf (pLsa), Damaged);
    // Exactly slot 4: the bitmap came from the intact block, where all slots were free.
    EXPECT_EQ (UsedSlots (pLsa), std::vector<UINT16> ({ 4 }));
    const uint8_t *pBlock = Media ().data () + Damaged * kIndexSize;
    EXPECT_EQ (std::memcmp (pBlock, "NAMESPACE_INDEX", 16), 0);
    NAMESPACE_INDEX Header;
    std::memcpy (&Header, pBlock, NSINDEX_HEADER_SIZE);
    EXPECT_EQ (Header.MyOffset, Damaged * kIndexSize);
    std::vector<uint8_t> Copy (pBlock, pBlock + kIndexSize);
    EXPECT_TRUE (ChecksumOperations (Copy.data (), kIndexSize, Copy.data () + 64, FALSE));
    FreeLabelStorageData (&pLsa);
  }
}

TEST_F (LabelStorageTest, ValidationTestsLabelSizeOnlyForVersion1_2) {
  for (UINT16 Minor : { LSA_VERSION_MINOR_1_1, LSA_VERSION_MINOR_1_2 }) {
    SCOPED_TRACE (Minor);
    ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, Minor), EFI_SUCCESS);
    DropCache ();
    LABEL_STORAGE_AREA *pLsa = Read ();
    ASSERT_NE (pLsa, nullptr);
    // 3 would mean 128 << 3 = 1024-byte labels, which neither version uses. The edit is made in
    // memory only, so nothing but the validation itself can object.
    pLsa->Index[0].LabelSize = 3;
    pLsa->Index[1].LabelSize = 3;
    EXPECT_EQ (ValidateLsaData (pLsa), Minor == LSA_VERSION_MINOR_1_1 ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED);
    FreeLabelStorageData (&pLsa);
  }
  // An area of zeros has no signature in either block, which counts as absent and not as
  // corrupted, as in the erased case above.
  LABEL_STORAGE_AREA Zero{};
  EXPECT_EQ (ValidateLsaData (&Zero), EFI_NOT_FOUND);
  EXPECT_EQ (ValidateLsaData (NULL), EFI_INVALID_PARAMETER);
}

// --- Refusals ----------------------------------------------------------------

TEST_F (LabelStorageTest, UnlistedOrUnmanageableModulesAreRefusedWithoutTraffic) {
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
  // A good area is at hand, so the refused writes below can only be due to the module or the
  // missing pointer.
  LABEL_STORAGE_AREA *pLsa = Read ();
  ASSERT_NE (pLsa, nullptr);
  // Module 0 is alone on the list, so the next ID belongs to no listed module.
  const UINT16 Unlisted = static_cast<UINT16>(mDimm->DimmID + 1);

  sim::ClearTraffic ();
  EXPECT_EQ (WriteLabelStorageArea (Unlisted, pLsa), EFI_INVALID_PARAMETER);
  LABEL_STORAGE_AREA *pOther = nullptr;
  EXPECT_EQ (ReadLabelStorageArea (Unlisted, &pOther), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ZeroLabelStorageAreaHeader (Unlisted), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ReadLabelStorageArea (mDimm->DimmID, NULL), EFI_INVALID_PARAMETER);
  EXPECT_EQ (WriteLabelStorageArea (mDimm->DimmID, NULL), EFI_INVALID_PARAMETER);

  const UINT32 Codes = mDimm->FmtInterfaceCodeNum;
  // With no interface codes the record no longer counts as manageable, although it stays on the
  // list. The value is put back before the test ends.
  mDimm->FmtInterfaceCodeNum = 0;
  ASSERT_FALSE (IsDimmManageable (mDimm.get ()));
  EXPECT_EQ (WriteLabelStorageArea (mDimm->DimmID, pLsa), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ReadLabelStorageArea (mDimm->DimmID, &pOther), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ZeroLabelStorageAreaHeader (mDimm->DimmID), EFI_INVALID_PARAMETER);
  // The traffic was cleared before the first refusal, so this covers both the unlisted and the
  // unmanageable calls.
  EXPECT_TRUE (Commands ().empty ());
  mDimm->FmtInterfaceCodeNum = Codes;
  FreeLabelStorageData (&pLsa);
}

TEST_F (LabelStorageTest, PartitionsWithoutRoomForASlotAreRefusedBeforeAnyRequest) {
  struct SizeCase {
    UINT32     Size;
    UINT16     Minor;
    EFI_STATUS Status;
  };
  const SizeCase Cases[] = {
    { 0, LSA_VERSION_MINOR_1_2, EFI_INVALID_PARAMETER },
    { PCD_PARTITION_SIZE + 256, LSA_VERSION_MINOR_1_2, EFI_INVALID_PARAMETER },
    // One bitmap byte (8 slots) of which the blocks cover 2 (or 4): room, barely.
    { 1024, LSA_VERSION_MINOR_1_2, EFI_INVALID_PARAMETER },   // 0 bitmap bytes
    { 2048, LSA_VERSION_MINOR_1_2, EFI_SUCCESS },             // 8 - 2 slots
    { 512, LSA_VERSION_MINOR_1_1, EFI_INVALID_PARAMETER },
    { 1024, LSA_VERSION_MINOR_1_1, EFI_SUCCESS },             // 8 - 4 slots
  };
  for (const SizeCase &C : Cases) {
    SCOPED_TRACE (::testing::Message () << C.Size << " bytes, minor " << C.Minor);
    // The empty and the oversized partition exist only as a number in the record; the simulated
    // module keeps the partition it had.
    if (C.Size != 0 && C.Size <= PCD_PARTITION_SIZE) {
      UsePartition (C.Size);
    }
    // Set after UsePartition, which creates the record again and would undo an earlier assignment.
    mDimm->PcdLsaPartitionSize = C.Size;
    sim::ClearTraffic ();
    EXPECT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, C.Minor), C.Status);
    if (C.Status != EFI_SUCCESS) {
      EXPECT_TRUE (Commands ().empty ());
    } else {
      DropCache ();
      LABEL_STORAGE_AREA *pLsa = Read ();
      ASSERT_NE (pLsa, nullptr);
      // 2048 / 256 = 8 slots less 2 under the index blocks leaves 6; 1024 / 128 = 8 less 4 leaves
      // 4.
      EXPECT_EQ (pLsa->Index[1].NumOfLabel, C.Minor == LSA_VERSION_MINOR_1_2 ? 6u : 4u);
      FreeLabelStorageData (&pLsa);
    }
  }
  EXPECT_EQ (InitializeLabelStorageArea (NULL, LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_INVALID_PARAMETER);
}

TEST_F (LabelStorageTest, ATransferFailureEndsTheReadWithItsStatus) {
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
  // The fault hits only read requests, so the area can be written first, but the read then has to
  // go to the module to meet it.
  DropCache ();
  SmallPayloadOnly ();
  sim::Fault F;
  F.Opcode    = kGet;
  F.SubOpcode = kPcd;
  F.Status    = 0x14;   // no media
  AddFault (F);
  Read (EFI_NO_MEDIA);
}

// --- Several modules and the module-list questions ----------------------------

TEST_F (LabelStorageTest, ReinitialisationSetsStatusesAndStopsAtTheFirstFailure) {
  COMMAND_STATUS *pStatus = nullptr;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  DIMM *pDimms[] = { mDimm.get () };
  // Set by hand: the two questions below are answered from the status in the record, which is why
  // no command may be sent although the module does hold data.
  mDimm->LsaStatus = LSA_STATUS_NOT_FOUND;
  EXPECT_TRUE (IsLsaMissingOnAnyDimm ());
  BOOLEAN Is1_2 = FALSE;
  sim::ClearTraffic ();
  EXPECT_EQ (IsDimmLsaVersion1_2 (mDimm.get (), &Is1_2), EFI_NOT_FOUND);
  EXPECT_TRUE (Commands ().empty ());

  ASSERT_EQ (ClearAndInitializeAllLabelStorageAreas (pDimms, 1, LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_1, pStatus),
             EFI_SUCCESS);
  EXPECT_EQ (mDimm->LsaStatus, LSA_STATUS_OK);
  EXPECT_FALSE (IsLsaMissingOnAnyDimm ());
  EXPECT_EQ (pStatus->GeneralStatus, NVM_SUCCESS);
  ASSERT_EQ (IsDimmLsaVersion1_2 (mDimm.get (), &Is1_2), EFI_SUCCESS);
  EXPECT_FALSE (Is1_2);

  // A partition with no room: status 2 and code 188 for the module.
  FreeCommandStatus (&pStatus);
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  // 256 bytes give one slot and so 0 whole bitmap bytes, which the initialisation refuses.
  mDimm->PcdLsaPartitionSize = 256;
  EXPECT_EQ (ClearAndInitializeAllLabelStorageAreas (pDimms, 1, LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2, pStatus),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (mDimm->LsaStatus, LSA_STATUS_INIT_FAILED);
  EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (pStatus, mDimm->DeviceHandle), NVM_ERR_LABELS_INIT_FAILED));
  EXPECT_NE (pStatus->GeneralStatus, NVM_SUCCESS);

  EXPECT_EQ (ClearAndInitializeAllLabelStorageAreas (NULL, 1, 1, 2, pStatus), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ClearAndInitializeAllLabelStorageAreas (pDimms, 1, 1, 2, NULL), EFI_INVALID_PARAMETER);
  FreeCommandStatus (&pStatus);
  EXPECT_EQ (IsDimmLsaVersion1_2 (NULL, &Is1_2), EFI_INVALID_PARAMETER);
}

TEST_F (LabelStorageTest, ErasingWritesTheFirstKilobyteOfZeros) {
  SmallPayloadOnly ();
  ASSERT_EQ (InitializeLabelStorageArea (mDimm.get (), LSA_VERSION_MAJOR, LSA_VERSION_MINOR_1_2), EFI_SUCCESS);
  sim::ClearTraffic ();
  ASSERT_EQ (ZeroLabelStorageAreaHeader (mDimm->DimmID), EFI_SUCCESS);
  // The erased range covers both 256-byte index blocks and runs on into the first labels.
  EXPECT_EQ (Offsets (kSet), Steps (0, LSA_HEADER_ERASE_SIZE, 64));
  EXPECT_EQ (std::vector<uint8_t> (Media ().begin (), Media ().begin () + LSA_HEADER_ERASE_SIZE),
             std::vector<uint8_t> (LSA_HEADER_ERASE_SIZE, 0));
  DropCache ();
  // With both signatures gone the area counts as not found, in contrast to damaged signatures,
  // which give EFI_VOLUME_CORRUPTED.
  Read (EFI_NOT_FOUND);
}

}  // namespace
