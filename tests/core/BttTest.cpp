// Block translation table on an in-memory namespace: layout, block reads and
// writes, flog recovery of a torn write, and damaged media refused.

#include <core/Btt.h>

#include <common/Utility.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr UINT64  kMiB        = 0x100000ull;
// Largest size of one arena, 512 GiB; a larger namespace is split into several.
constexpr UINT64  kArenaMax   = 0x8000000000ull;
constexpr UINT32  kLbaSize    = 512;
// Geometry of a 16 MiB arena with 512-byte blocks.
constexpr UINT32  kExtNLba    = 32202;
// 256 more than the external count, one spare internal block for each flog slot: 32458 - 32202 =
// 256.
constexpr UINT32  kIntNLba    = 32458;
// The map needs 32202 * 4 = 128808 bytes, which take 131072 once rounded up to whole 4096-byte
// pages: 16756736 - 131072 = 16625664.
constexpr UINT64  kMapOff     = 16625664;
// 256 slots of 64 bytes take 16384 bytes, directly before the backup info block.
constexpr UINT64  kFlogOff    = 16756736;
// The backup info block fills the last 4096 bytes of the arena: 16777216 - 4096.
constexpr UINT64  kInfoOff    = 16773120;
constexpr UINT64  kDataOff    = 4096;

const EFI_GUID  kParent = { 0x11223344, 0x5566, 0x7788, { 1, 2, 3, 4, 5, 6, 7, 8 } };

// A namespace in memory. Every access outside it is a test failure; writes
// can be made to fail to cut an operation short.
struct MemNamespace {
  std::vector<UINT8>                            Bytes;
  // Asked with offset and length before a write lands; true makes that write fail. Empty means
  // that writes succeed.
  std::function<bool (UINT64, UINT64)>          FailWrite;
  // Counts only writes that landed, not those refused or made to fail.
  UINT64                                        Writes = 0;
  NAMESPACE_BYTE_ACCESS                         Access{};

  explicit MemNamespace (UINT64 Size) : Bytes (Size, 0) {
    // The access record carries this object's address as its context, so a copied or moved
    // namespace would still read and write the first one's bytes.
    Access = { this, &Read, &Write, Size };
  }

  static EFI_STATUS Read (VOID *pContext, UINT64 Offset, VOID *pBuffer, UINT64 Length) {
    auto  *pNs = static_cast<MemNamespace *>(pContext);
    // The length is compared with what remains after the offset, because Offset + Length could
    // wrap: ~0 plus 512 gives 511 and would pass a plain sum check.
    if (Offset > pNs->Bytes.size () || Length > pNs->Bytes.size () - Offset) {
      ADD_FAILURE () << "read outside the namespace at " << Offset;
      return EFI_INVALID_PARAMETER;
    }
    std::memcpy (pBuffer, pNs->Bytes.data () + Offset, Length);
    return EFI_SUCCESS;
  }

  static EFI_STATUS Write (VOID *pContext, UINT64 Offset, const VOID *pBuffer, UINT64 Length) {
    auto  *pNs = static_cast<MemNamespace *>(pContext);
    if (Offset > pNs->Bytes.size () || Length > pNs->Bytes.size () - Offset) {
      ADD_FAILURE () << "write outside the namespace at " << Offset;
      return EFI_INVALID_PARAMETER;
    }
    // A failing write leaves the bytes untouched, so a cut falls between whole writes and never
    // inside one.
    if (pNs->FailWrite && pNs->FailWrite (Offset, Length)) {
      return EFI_DEVICE_ERROR;
    }
    pNs->Writes++;
    std::memcpy (pNs->Bytes.data () + Offset, pBuffer, Length);
    return EFI_SUCCESS;
  }

  template <typename T> T Get (UINT64 Offset) const {
    T  Value;
    std::memcpy (&Value, Bytes.data () + Offset, sizeof (T));
    return Value;
  }
  template <typename T> void Put (UINT64 Offset, const T &Value) {
    std::memcpy (Bytes.data () + Offset, &Value, sizeof (T));
  }

  BTT_INFO Info (UINT64 Offset) const { return Get<BTT_INFO> (Offset); }
  // Info is taken by value, so a recomputed checksum reaches the namespace but not the caller's
  // copy. With Sum false the checksum is stored as given, which is how a wrong one gets onto the
  // medium.
  void PutInfo (UINT64 Offset, BTT_INFO Info, bool Sum = true) {
    if (Sum) {
      EXPECT_TRUE (ChecksumOperations (&Info, sizeof (Info), &Info.Checksum, TRUE));
    }
    Put (Offset, Info);
  }
};

// A namespace that reads as zeros everywhere and takes no writes: enough to
// compute the layout of namespaces too large for memory.
struct ZeroNamespace {
  NAMESPACE_BYTE_ACCESS  Access{};
  explicit ZeroNamespace (UINT64 Size) {
    // Neither handler looks at its context, so null will do. Size is only reported, never
    // allocated, which lets a test describe a namespace of over 512 GiB.
    Access = { nullptr,
               [] (VOID *, UINT64, VOID *pBuffer, UINT64 Length) -> EFI_STATUS {
                 std::memset (pBuffer, 0, Length);
                 return EFI_SUCCESS;
               },
               [] (VOID *, UINT64, const VOID *, UINT64) -> EFI_STATUS { return EFI_DEVICE_ERROR; },
               Size };
  }
};

// unique_ptr does not call its deleter for null, so a refused BttInit can be held in a BttPtr as
// well.
struct BttDeleter {
  void operator() (BTT *p) const { BttRelease (p); }
};
using BttPtr = std::unique_ptr<BTT, BttDeleter>;

BttPtr
Open (MemNamespace &Ns, UINT64 InitialOffset = 0, UINT64 *pUsable = nullptr)
{
  // The size passed is that of the whole namespace, including the bytes before InitialOffset. The
  // table works through Ns.Access, so Ns must outlive the returned pointer.
  return BttPtr (BttInit (Ns.Bytes.size (), kLbaSize, &kParent, InitialOffset, &Ns.Access, pUsable));
}

std::vector<UINT8>
Pattern (UINT8 Seed)
{
  std::vector<UINT8>  Block (kLbaSize);
  for (size_t i = 0; i < Block.size (); i++) {
    // The sum wraps at 256: with seed 0xA0, byte 1 is 0xA7 and byte 14 is 0x02. Blocks of
    // different seeds differ at every position, so a mix of two blocks matches neither.
    Block[i] = static_cast<UINT8>(Seed + i * 7);
  }
  return Block;
}

std::vector<UINT8>
ReadBlock (BTT *pBtt, UINT64 Lba, EFI_STATUS Expected = EFI_SUCCESS)
{
  // The 0xAA filling shows whether BttRead really stored zeros for an unwritten block or left the
  // buffer alone.
  std::vector<UINT8>  Block (kLbaSize, 0xAA);
  EXPECT_EQ (BttRead (pBtt, Lba, Block.data ()), Expected) << "lba " << Lba;
  return Block;
}

// A fresh 16 MiB namespace with a layout and block 5 written once.
struct BttLaidOut : ::testing::Test {
  MemNamespace  Ns{16 * kMiB};
  void SetUp () override {
    // The table is released when SetUp returns, so each test has to find the layout again from the
    // namespace bytes alone.
    BttPtr  Btt = Open (Ns);
    ASSERT_NE (Btt, nullptr);
    ASSERT_EQ (BttWrite (Btt.get (), 5, Pattern (0xA0).data ()), EFI_SUCCESS);
  }
};

TEST (BttLayout, FirstWriteLaysOutTheArenaWithTheDocumentedGeometry)
{
  MemNamespace  Ns (16 * kMiB);
  UINT64        Usable = 0;
  BttPtr        Btt    = Open (Ns, 0, &Usable);

  ASSERT_NE (Btt, nullptr);
  EXPECT_FALSE (Btt->Initialized);
  EXPECT_EQ (Usable, UINT64{kExtNLba} * kLbaSize);
  // Nothing is written before the first write, and every block reads as zeros.
  for (UINT64 Lba : { UINT64{0}, UINT64{1000}, UINT64{kExtNLba - 1} }) {
    EXPECT_EQ (ReadBlock (Btt.get (), Lba), std::vector<UINT8> (kLbaSize, 0));
  }
  // Opening and reading must leave the medium alone; the layout is created by the first write, not
  // by BttInit.
  EXPECT_EQ (Ns.Writes, 0u);

  ASSERT_EQ (BttWrite (Btt.get (), 0, Pattern (1).data ()), EFI_SUCCESS);
  EXPECT_TRUE (Btt->Initialized);
  BTT_INFO  Info = Ns.Info (0);
  // The signature is 16 bytes: 14 characters and two NULs, which the literal spells out.
  EXPECT_EQ (std::memcmp (Info.Sig, "BTT_ARENA_INFO\0\0", 16), 0);
  EXPECT_EQ (std::memcmp (&Info.ParentUuid, &kParent, sizeof (kParent)), 0);
  EXPECT_EQ (Info.Major, 2);
  EXPECT_EQ (Info.Minor, 0);
  EXPECT_EQ (Info.ExternalLbaSize, kLbaSize);
  EXPECT_EQ (Info.InternalLbaSize, kLbaSize);
  EXPECT_EQ (Info.ExternalNLba, kExtNLba);
  EXPECT_EQ (Info.InternalNLba, kIntNLba);
  EXPECT_EQ (Info.NFree, 256u);
  EXPECT_EQ (Info.InfoSize, 4096u);
  EXPECT_EQ (Info.NextOff, 0u);
  EXPECT_EQ (Info.DataOff, kDataOff);
  EXPECT_EQ (Info.MapOff, kMapOff);
  EXPECT_EQ (Info.FlogOff, kFlogOff);
  EXPECT_EQ (Info.InfoOff, kInfoOff);
  // FALSE verifies the stored checksum, while TRUE, as in PutInfo, computes and stores it.
  EXPECT_TRUE (ChecksumOperations (&Info, sizeof (Info), &Info.Checksum, FALSE));
  EXPECT_EQ (std::memcmp (Ns.Bytes.data (), Ns.Bytes.data () + kInfoOff, 4096), 0);
  // Slot i starts with the free block ExternalNLba + i, sequence 1.
  BTT_FLOG_PAIR  Slot = Ns.Get<BTT_FLOG_PAIR> (kFlogOff + 64 * 255);
  // The last slot is checked because the write above used slot 0 and changed it. Its free block,
  // 32202 + 255 = 32457, is also the last internal block.
  EXPECT_EQ (Slot.Flog[0].OldMap, kExtNLba + 255);
  EXPECT_EQ (Slot.Flog[0].NewMap, kExtNLba + 255);
  EXPECT_EQ (Slot.Flog[0].Seq, 1u);
  // Sequence 0 marks the second entry of the pair as not yet written.
  EXPECT_EQ (Slot.Flog[1].Seq, 0u);
  EXPECT_EQ (ReadBlock (Btt.get (), 0), Pattern (1));
}

TEST (BttLayout, ArenaCountFollowsTheNamespaceSize)
{
  // The flog takes 16384 bytes, and 12288 cover the two info blocks and the rounding of the map.
  // Each block then costs 512 bytes plus a 4-byte map entry, and 256 blocks are held back as free.
  // The same sum for 16 MiB gives 16748544 / 516 = 32458, less 256 = 32202.
  const UINT64  BigExt = (kArenaMax - 16384 - 12288) / (kLbaSize + 4) - 256;
  struct {
    UINT64  Size;
    bool    Exists;
    UINT32  NArenas;
    UINT64  ExternalNLba;
  } const Cases[] = {
    { 0xFFFFFF, false, 0, 0 },
    { 0x1000000, true, 1, kExtNLba },
    { kArenaMax + 8 * kMiB, true, 1, BigExt },
    { kArenaMax + 16 * kMiB, true, 2, BigExt + kExtNLba },
  };

  // The sizes sit on both sides of the limits: one byte below 16 MiB gives no table, and a rest of
  // 8 MiB after a full arena is left unused while a rest of 16 MiB becomes a second arena.
  for (const auto &Case : Cases) {
    ZeroNamespace  Ns (Case.Size);
    UINT64         Usable = 0;
    BttPtr         Btt (BttInit (Case.Size, kLbaSize, &kParent, 0, &Ns.Access, &Usable));
    ASSERT_EQ (Btt != nullptr, Case.Exists) << Case.Size;
    if (Btt) {
      EXPECT_EQ (Btt->NArenas, Case.NArenas) << Case.Size;
      EXPECT_EQ (Btt->ExternalNLba, Case.ExternalNLba) << Case.Size;
      EXPECT_EQ (Usable, Case.ExternalNLba * kLbaSize) << Case.Size;
    }
  }
}

TEST (BttLayout, LabelsOfVersion11PutTheArenaAfterTheFirstPage)
{
  {
    // The arena must fit behind the first 4096 bytes.
    MemNamespace  Ns (16 * kMiB);
    // 16 MiB less the first page is below the smallest arena size, so no table is made.
    EXPECT_EQ (Open (Ns, 4096), nullptr);
  }
  MemNamespace  Ns (16 * kMiB + 4096);
  BttPtr        Btt = Open (Ns, 4096);
  ASSERT_NE (Btt, nullptr);
  ASSERT_EQ (BttWrite (Btt.get (), kExtNLba - 1, Pattern (9).data ()), EFI_SUCCESS);
  BTT_INFO  Info = Ns.Info (4096);
  // The initial offset selects the version: 1.1 when the arena starts at 4096, 2.0 when it starts
  // at 0.
  EXPECT_EQ (Info.Major, 1);
  EXPECT_EQ (Info.Minor, 1);
  // Offsets in the info block count from the start of the arena, so the backup lies at 4096 +
  // kInfoOff in the namespace.
  EXPECT_EQ (std::memcmp (&Info, Ns.Bytes.data () + 4096 + kInfoOff, 4096), 0);
  // The page before the arena must stay untouched, even after a write has laid out the table.
  EXPECT_EQ (Ns.Get<UINT64> (0), 0u);

  BttPtr  Again = Open (Ns, 4096);
  ASSERT_NE (Again, nullptr);
  EXPECT_TRUE (Again->Initialized);
  EXPECT_EQ (ReadBlock (Again.get (), kExtNLba - 1), Pattern (9));
}

TEST_F (BttLaidOut, BlocksReadBackAndSurviveAReopen)
{
  BttPtr  Btt = Open (Ns);
  ASSERT_NE (Btt, nullptr);
  ASSERT_TRUE (Btt->Initialized);

  // Entries 15 and 16 lie on either side of byte 64 of the map, and the last number is the highest
  // valid block. Block 2 is left out on purpose, to check that writes to its neighbours do not
  // touch its entry.
  const UINT64  Lbas[] = { 0, 1, 15, 16, 17, kExtNLba - 1 };
  for (UINT64 Lba : Lbas) {
    ASSERT_EQ (BttWrite (Btt.get (), Lba, Pattern (static_cast<UINT8>(Lba)).data ()), EFI_SUCCESS);
  }
  // Rewrites move a block to a fresh internal block each time.
  for (UINT8 Round = 0; Round < 3; Round++) {
    // The rounds write seeds 0x50, 0x51 and 0x52, so only the last may be read back.
    ASSERT_EQ (BttWrite (Btt.get (), 1, Pattern (static_cast<UINT8>(0x50 + Round)).data ()), EFI_SUCCESS);
  }
  EXPECT_EQ (ReadBlock (Btt.get (), 5), Pattern (0xA0));
  EXPECT_EQ (ReadBlock (Btt.get (), 1), Pattern (0x52));
  EXPECT_EQ (ReadBlock (Btt.get (), 2), std::vector<UINT8> (kLbaSize, 0));

  BttPtr  Again = Open (Ns);
  ASSERT_NE (Again, nullptr);
  for (UINT64 Lba : Lbas) {
    // The seed is the low byte of the block number, for the write and the check alike: 32201 is
    // 0x7DC9, so its seed is 0xC9.
    EXPECT_EQ (ReadBlock (Again.get (), Lba), Lba == 1 ? Pattern (0x52) : Pattern (static_cast<UINT8>(Lba)));
  }
  EXPECT_EQ (ReadBlock (Again.get (), 5), Pattern (0xA0));

  std::vector<UINT8>  Block (kLbaSize);
  // Valid blocks run from 0 to kExtNLba - 1, so the count itself is the first number refused.
  EXPECT_EQ (BttRead (Again.get (), kExtNLba, Block.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BttWrite (Again.get (), kExtNLba, Block.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BttRead (nullptr, 0, Block.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (BttWrite (Again.get (), 0, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (BttLaidOut, TornWriteIsCompletedOnlyOnceItsFlogEntryIsWhole)
{
  // The write goes: data block, flog Lba/OldMap, flog NewMap/Seq, map block.
  struct {
    // Up to two landed writes the flog entry is incomplete and the old block stays current. With
    // three it is whole but the map is still old, so reopening has to finish the map update and
    // the new data appears.
    UINT64  WritesLanded;
    UINT8   Expected;
  } const Cases[] = { { 0, 0xA0 }, { 1, 0xA0 }, { 2, 0xA0 }, { 3, 0xB0 } };

  const std::vector<UINT8>  Pristine = Ns.Bytes;
  for (const auto &Case : Cases) {
    Ns.Bytes = Pristine;
    {
      // This table is released at the end of the inner scope, so the recovery below has nothing
      // but the bytes to work from.
      BttPtr  Btt = Open (Ns);
      ASSERT_NE (Btt, nullptr);
      UINT64  Landed = 0;
      // With WritesLanded at 2, writes 0 and 1 pass, and write 2 and all after it fail. As nothing
      // lands after the cut, the table cannot record an error on the medium either, much as when
      // power is lost.
      Ns.FailWrite   = [&] (UINT64, UINT64) { return Landed++ >= Case.WritesLanded; };
      EXPECT_NE (BttWrite (Btt.get (), 5, Pattern (0xB0).data ()), EFI_SUCCESS) << Case.WritesLanded;
      // The lambda refers to Landed, which ends with this scope, and the reopened table must be
      // able to write to finish a recovery.
      Ns.FailWrite = nullptr;
    }
    BttPtr  Btt = Open (Ns);
    ASSERT_NE (Btt, nullptr) << Case.WritesLanded;
    EXPECT_EQ (ReadBlock (Btt.get (), 5), Pattern (Case.Expected)) << Case.WritesLanded;
    // The table goes on working, and the recovered block is not handed out again.
    ASSERT_EQ (BttWrite (Btt.get (), 6, Pattern (0xC0).data ()), EFI_SUCCESS);
    // Two more writes draw on the free blocks; if recovery had left block 5's data block among
    // them, the read of block 5 below would return foreign data.
    ASSERT_EQ (BttWrite (Btt.get (), 7, Pattern (0xD0).data ()), EFI_SUCCESS);
    EXPECT_EQ (ReadBlock (Btt.get (), 5), Pattern (Case.Expected)) << Case.WritesLanded;
    EXPECT_EQ (ReadBlock (Btt.get (), 6), Pattern (0xC0));
    EXPECT_EQ (ReadBlock (Btt.get (), 7), Pattern (0xD0));
  }
}

TEST_F (BttLaidOut, FailedMapWriteMarksTheArenaInError)
{
  BttPtr  Btt = Open (Ns);
  ASSERT_NE (Btt, nullptr);
  // Only the map range fails. Data, flog and info blocks can still be written, so the error flag
  // reaches the medium.
  Ns.FailWrite = [] (UINT64 Offset, UINT64) { return Offset >= kMapOff && Offset < kFlogOff; };
  EXPECT_EQ (BttWrite (Btt.get (), 9, Pattern (3).data ()), EFI_DEVICE_ERROR);
  Ns.FailWrite = nullptr;

  for (UINT64 Offset : { UINT64{0}, kInfoOff }) {
    BTT_INFO  Info = Ns.Info (Offset);
    // Bit 0 of Flags is the error mark. It is set in both info copies, and each has a fresh
    // checksum.
    EXPECT_EQ (Info.Flags & 1u, 1u);
    EXPECT_TRUE (ChecksumOperations (&Info, sizeof (Info), &Info.Checksum, FALSE));
  }
  // An arena in error refuses writes but goes on serving reads.
  EXPECT_EQ (BttWrite (Btt.get (), 10, Pattern (4).data ()), EFI_ABORTED);
  EXPECT_EQ (ReadBlock (Btt.get (), 5), Pattern (0xA0));

  BttPtr  Again = Open (Ns);
  ASSERT_NE (Again, nullptr);
  // The refusal survives a reopen because it comes from the flag on the medium, not from the state
  // of the first table.
  EXPECT_EQ (BttWrite (Again.get (), 10, Pattern (4).data ()), EFI_ABORTED);
  EXPECT_EQ (ReadBlock (Again.get (), 5), Pattern (0xA0));
}

// Sequence numbers run 1, 2, 3 and back to 1, with 0 for an unused entry, so the newer one is not
// simply the larger: 1 is newer than 3. Equal numbers leave no order, and values above 3 are
// refused rather than masked: 5 must not pass as 1.
TEST_F (BttLaidOut, FlogSequenceNumbersChooseTheCurrentEntry)
{
  constexpr UINT32  X = kExtNLba;        // free block of entry 0
  constexpr UINT32  Y = kExtNLba + 200;  // free block of entry 1
  struct {
    UINT32  Seq0;
    UINT32  Seq1;
    int     FreeBlock;  // -1: the layout is refused
  } const Cases[] = {
    { 3, 1, Y }, { 1, 3, X }, { 1, 2, Y }, { 2, 1, X }, { 1, 0, X }, { 0, 2, Y },
    { 2, 2, -1 }, { 1, 1, -1 }, { 1, 1 + 4, -1 }, { 5, 3, -1 },
  };

  const std::vector<UINT8>  Pristine = Ns.Bytes;
  for (const auto &Case : Cases) {
    Ns.Bytes = Pristine;
    // Slot 0 is the only one a write uses; it was used once by block 5.
    BTT_FLOG_PAIR  Slot{};
    // Old and new map are the same block, so an entry records no map change to finish and only
    // says which block is free.
    Slot.Flog[0] = { 0, X | BTT_MAP_ENTRY_NORMAL, X | BTT_MAP_ENTRY_NORMAL, Case.Seq0 };
    Slot.Flog[1] = { 0, Y | BTT_MAP_ENTRY_NORMAL, Y | BTT_MAP_ENTRY_NORMAL, Case.Seq1 };
    Ns.Put (kFlogOff, Slot);

    BttPtr  Btt = Open (Ns);
    if (Case.FreeBlock < 0) {
      EXPECT_EQ (Btt, nullptr) << Case.Seq0 << "," << Case.Seq1;
      continue;
    }
    ASSERT_NE (Btt, nullptr) << Case.Seq0 << "," << Case.Seq1;
    ASSERT_EQ (BttWrite (Btt.get (), 3, Pattern (0x33).data ()), EFI_SUCCESS);
    // The next write must go into the free block of the chosen entry. For X that is byte 4096 +
    // 32202 * 512 = 16491520, still below the map.
    EXPECT_EQ (std::memcmp (Ns.Bytes.data () + kDataOff + UINT64 (Case.FreeBlock) * kLbaSize, Pattern (0x33).data (),
                 kLbaSize), 0) << Case.Seq0 << "," << Case.Seq1;
    EXPECT_EQ (Ns.Get<UINT32> (kMapOff + 3 * 4), UINT32 (Case.FreeBlock) | BTT_MAP_ENTRY_NORMAL);
  }
}

TEST_F (BttLaidOut, MapEntryFlagsDecideHowABlockReads)
{
  BttPtr  Btt = Open (Ns);
  ASSERT_NE (Btt, nullptr);
  ASSERT_EQ (BttWrite (Btt.get (), 8, Pattern (8).data ()), EFI_SUCCESS);
  // Entries are 4 bytes each, so block 8 has its entry at byte 32 of the map.
  const UINT32  Entry8 = Ns.Get<UINT32> (kMapOff + 8 * 4);

  // Only the flag bits change and the block number stays. The table is open meanwhile, so the read
  // has to take the entry from the medium, not from an earlier copy.
  Ns.Put<UINT32> (kMapOff + 8 * 4, (Entry8 & BTT_MAP_ENTRY_LBA_MASK) | BTT_MAP_ENTRY_ZERO);
  EXPECT_EQ (ReadBlock (Btt.get (), 8), std::vector<UINT8> (kLbaSize, 0));
  Ns.Put<UINT32> (kMapOff + 8 * 4, (Entry8 & BTT_MAP_ENTRY_LBA_MASK) | BTT_MAP_ENTRY_ERROR);
  ReadBlock (Btt.get (), 8, EFI_ABORTED);
  // A normal entry that names a block past the data area is refused, not followed.
  Ns.Put<UINT32> (kMapOff + 8 * 4, kIntNLba | BTT_MAP_ENTRY_NORMAL);
  ReadBlock (Btt.get (), 8, EFI_VOLUME_CORRUPTED);
  // The largest number the mask allows, far beyond the 32458 internal blocks.
  Ns.Put<UINT32> (kMapOff + 8 * 4, BTT_MAP_ENTRY_LBA_MASK | BTT_MAP_ENTRY_NORMAL);
  ReadBlock (Btt.get (), 8, EFI_VOLUME_CORRUPTED);
  Ns.Put<UINT32> (kMapOff + 8 * 4, Entry8);
  // With the entry restored the data is back: the flags decided the reads and the data block was
  // never touched.
  EXPECT_EQ (ReadBlock (Btt.get (), 8), Pattern (8));
}

TEST_F (BttLaidOut, DamagedInfoBlockIsRefusedAndNothingIsWritten)
{
  // With Sum true the checksum matches the damaged content, so the refusal has to come from a
  // check of the field itself. Several values start inside the arena but end outside it: a map at
  // 16 MiB - 64 needs 128808 bytes, and 40000 internal blocks need 20480000. The huge offsets
  // would wrap if a length were simply added.
  struct {
    const char                    *Name;
    std::function<void (BTT_INFO &)>  Damage;
    bool                          Sum;
  } const Cases[] = {
    { "checksum", [] (BTT_INFO &I) { I.Unused[7] ^= 1; }, false },
    { "signature", [] (BTT_INFO &I) { I.Sig[0] = 'X'; }, true },
    { "parent", [] (BTT_INFO &I) { I.ParentUuid.Data1++; }, true },
    { "major", [] (BTT_INFO &I) { I.Major = 0; }, true },
    { "lba size", [] (BTT_INFO &I) { I.ExternalLbaSize = 4096; }, true },
    { "nfree", [] (BTT_INFO &I) { I.NFree = 0; }, true },
    { "next beyond namespace", [] (BTT_INFO &I) { I.NextOff = kArenaMax; }, true },
    { "next not an arena size", [] (BTT_INFO &I) { I.NextOff = 8 * kMiB; }, true },
    { "map beyond arena", [] (BTT_INFO &I) { I.MapOff = 16 * kMiB - 64; }, true },
    { "map offset huge", [] (BTT_INFO &I) { I.MapOff = ~0ull - 8; }, true },
    { "flog beyond arena", [] (BTT_INFO &I) { I.FlogOff = 16 * kMiB - 32; }, true },
    { "flog at zero", [] (BTT_INFO &I) { I.FlogOff = 0; }, true },
    { "data beyond arena", [] (BTT_INFO &I) { I.InternalNLba = 40000; }, true },
    { "data offset huge", [] (BTT_INFO &I) { I.DataOff = ~0ull; }, true },
    { "internal block smaller", [] (BTT_INFO &I) { I.InternalLbaSize = 256; }, true },
    { "internal blocks below external", [] (BTT_INFO &I) { I.InternalNLba = kExtNLba - 1; }, true },
    { "external blocks huge", [] (BTT_INFO &I) { I.ExternalNLba = 0xFFFFFFF0u; }, true },
    { "backup beyond arena", [] (BTT_INFO &I) { I.InfoOff = 16 * kMiB - 100; }, true },
  };

  const std::vector<UINT8>  Pristine = Ns.Bytes;
  for (const auto &Case : Cases) {
    Ns.Bytes     = Pristine;
    BTT_INFO  Info = Ns.Info (0);
    Case.Damage (Info);
    // Only the primary is damaged. The intact backup is not used in its place; the table is
    // refused.
    Ns.PutInfo (0, Info, Case.Sum);
    // Taken after the damage, so the comparison below finds any byte that BttInit itself has
    // changed.
    const std::vector<UINT8>  Damaged = Ns.Bytes;

    EXPECT_EQ (Open (Ns), nullptr) << Case.Name;
    EXPECT_TRUE (Ns.Bytes == Damaged) << Case.Name;
  }
}

// Each case goes just past a limit or to the largest number: external block 32202, internal block
// 32458, or the full mask as the new block.
TEST_F (BttLaidOut, DamagedFlogIsRefused)
{
  struct {
    const char  *Name;
    BTT_FLOG    Entry0;
  } const Cases[] = {
    { "lba beyond arena", { kExtNLba, kExtNLba, kExtNLba, 1 } },
    { "free block beyond data", { 0, kIntNLba, kIntNLba, 1 } },
    { "new block beyond data", { 0, 5 | BTT_MAP_ENTRY_NORMAL, BTT_MAP_ENTRY_LBA_MASK | BTT_MAP_ENTRY_NORMAL, 1 } },
  };

  const std::vector<UINT8>  Pristine = Ns.Bytes;
  for (const auto &Case : Cases) {
    Ns.Bytes = Pristine;
    BTT_FLOG_PAIR  Slot{};
    Slot.Flog[0] = Case.Entry0;
    // Slot 100 has not been used by any write, so opening must check slots beyond the one in use.
    // Its second entry is all zeros, which makes entry 0 the current one.
    Ns.Put (kFlogOff + 64 * 100, Slot);
    const std::vector<UINT8>  Damaged = Ns.Bytes;
    EXPECT_EQ (Open (Ns), nullptr) << Case.Name;
    EXPECT_TRUE (Ns.Bytes == Damaged) << Case.Name;
  }
}

TEST_F (BttLaidOut, DamagedPrimaryWithIntactBackupIsNotLaidOver)
{
  BTT_INFO  Info = Ns.Info (0);
  Info.Checksum ^= 1;
  // Without a new sum the flipped checksum bit stays wrong; summing here would repair the block.
  Ns.PutInfo (0, Info, false);
  // A valid backup shows that a layout exists, so treating the namespace as new would expose the
  // stored blocks to being overwritten.
  EXPECT_EQ (Open (Ns), nullptr);

  // With both copies gone there is no layout: zeros until the next write lays one out.
  Ns.PutInfo (kInfoOff, Info, false);
  BttPtr  Btt = Open (Ns);
  ASSERT_NE (Btt, nullptr);
  EXPECT_FALSE (Btt->Initialized);
  // Block 5 still has its data and map entry on the medium, but without a valid info block neither
  // is consulted.
  EXPECT_EQ (ReadBlock (Btt.get (), 5), std::vector<UINT8> (kLbaSize, 0));
}

TEST (BttInitArgs, MissingOrOversizedArgumentsGiveNoTable)
{
  MemNamespace  Ns (16 * kMiB);
  EXPECT_EQ (BttInit (16 * kMiB, kLbaSize, nullptr, 0, &Ns.Access, nullptr), nullptr);
  EXPECT_EQ (BttInit (16 * kMiB, kLbaSize, &kParent, 0, nullptr, nullptr), nullptr);
  // More bytes than the namespace has.
  EXPECT_EQ (BttInit (32 * kMiB, kLbaSize, &kParent, 0, &Ns.Access, nullptr), nullptr);
  // Releasing null is allowed and does nothing.
  BttRelease (nullptr);
}

}  // namespace
