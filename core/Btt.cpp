/** @file
  Block translation table: layout, reads and writes of single blocks, and
  flog recovery.
**/

#include <core/Btt.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

// Maps external block numbers onto data blocks so that an interrupted block write leaves either
// the old content or the new. BttInit reads or computes the layout; BttRead and BttWrite then go
// from block number to arena, map entry and data block. A write fills a free block, records the
// change in the flog and only then switches the map entry, and loading an arena finishes a switch
// that was cut off. The shared BTT record holds the arenas, which can be used only once
// Initialized is TRUE.
#define BTT_ALIGN_UP(Value, Align)  ((((Value) + (Align) - 1) / (Align)) * (Align))
#define BTT_MIN(A, B)               (((A) < (B)) ? (A) : (B))

/// Info block signature with its two zero bytes.
static const CHAR8  mBttSig[BTT_SIG_LEN] = BTT_SIG;

/// Successor of a flog sequence number, indexed by the number mod 4.
static const UINT32  mBttNextSeq[4] = { 0, 2, 3, 1 };

static EFI_STATUS BttReadArenas (IN BTT *pBtt, IN UINT32 Count);

/// Reads namespace bytes; nothing outside the namespace is asked for.
static EFI_STATUS
BttReadBytes (
  IN  BTT     *pBtt,
  IN  UINT64  Offset,
  OUT VOID    *pBuffer,
  IN  UINT64  Length
  )
{
  // Length is tested first so that RawSize - Length cannot wrap, and Offset is compared with that
  // difference because Offset + Length could overflow. With RawSize 1000 and Length 100 the last
  // accepted Offset is 900.
  if (Length > pBtt->RawSize || Offset > pBtt->RawSize - Length) {
    NVDIMM_ERR ("Read beyond the namespace: offset %llx length %llx", Offset, Length);
    return EFI_INVALID_PARAMETER;
  }
  return pBtt->Access.ReadBytes (pBtt->Access.pContext, Offset, pBuffer, Length);
}

/// Writes namespace bytes; nothing outside the namespace is touched.
static EFI_STATUS
BttWriteBytes (
  IN BTT         *pBtt,
  IN UINT64      Offset,
  IN const VOID  *pBuffer,
  IN UINT64      Length
  )
{
  if (Length > pBtt->RawSize || Offset > pBtt->RawSize - Length) {
    NVDIMM_ERR ("Write beyond the namespace: offset %llx length %llx", Offset, Length);
    return EFI_INVALID_PARAMETER;
  }
  return pBtt->Access.WriteBytes (pBtt->Access.pContext, Offset, pBuffer, Length);
}

/// A map entry without flags is the identity mapping of its block.
static UINT32
BttNormalMapEntry (
  IN UINT32  Entry,
  IN UINT32  PreMapLba
  )
{
  // A freshly zeroed map is therefore complete as it stands: entry 0 of block 7 stands for data
  // block 7 and is returned as 7 with the flag bits set. Comparisons with flog entries depend on
  // this one form.
  if ((Entry & BTT_MAP_ENTRY_NORMAL) == 0) {
    return PreMapLba | BTT_MAP_ENTRY_NORMAL;
  }
  return Entry;
}

/**
  The checks that tell an info block from anything else.

  @retval EFI_SUCCESS    An info block of this namespace.
  @retval EFI_NOT_FOUND  Signature, parent, checksum or version wrong.
**/
static EFI_STATUS
BttReadInfo (
  IN BTT       *pBtt,
  IN BTT_INFO  *pInfo
  )
{
  if (CompareBytes (pInfo->Sig, mBttSig, BTT_SIG_LEN) != 0) {
    NVDIMM_DBG ("Invalid BTT signature ");
    return EFI_NOT_FOUND;
  }
  if (!GuidEquals (&pInfo->ParentUuid, &pBtt->ParentUuid)) {
    NVDIMM_DBG ("parent UUID mismatch");
    return EFI_NOT_FOUND;
  }
  if (!ChecksumOperations (pInfo, sizeof (*pInfo), &pInfo->Checksum, FALSE)) {
    NVDIMM_DBG ("Invalid checksum");
    return EFI_NOT_FOUND;
  }
  if (pInfo->Major == 0) {
    NVDIMM_DBG ("Invalid major version(0)");
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

/**
  Holds a valid info block's values to the table and to its arena of
  ArenaSize bytes, so that no offset or count from it reaches past the arena.
**/
static EFI_STATUS
BttCheckInfo (
  IN BTT             *pBtt,
  IN const BTT_INFO  *pInfo,
  IN UINT64          Remaining
  )
{
  UINT64  ArenaSize;
  UINT64  FlogSlots;

  // The block size is fixed when the table is laid out, so opening it with another one fails here.
  // The error is not EFI_NOT_FOUND, so BttReadLayout does not take the namespace for one without a
  // table.
  if (pInfo->ExternalLbaSize != pBtt->ExternalLbaSize) {
    NVDIMM_DBG ("inconsistent LbaSize, ns: %d btt:%d", pBtt->ExternalLbaSize, pInfo->ExternalLbaSize);
    return EFI_INVALID_PARAMETER;
  }
  if (pInfo->NFree == 0) {
    NVDIMM_DBG ("invalid NFree");
    return EFI_INVALID_PARAMETER;
  }
  if (pInfo->ExternalNLba == 0) {
    NVDIMM_DBG ("invalid ExternalNLbas");
    return EFI_INVALID_PARAMETER;
  }
  if (pInfo->NextOff != 0 && pInfo->NextOff != BTT_MAX_ARENA_SIZE) {
    NVDIMM_DBG ("invalid arena size: %llx", pInfo->NextOff);
    return EFI_INVALID_PARAMETER;
  }
  if (pInfo->NextOff > Remaining) {
    NVDIMM_DBG ("invalid next arena offset. Next: %llx RawSize: %llx", pInfo->NextOff, Remaining);
    return EFI_INVALID_PARAMETER;
  }

  // A last arena has no NextOff, so its size is what remains of the namespace, up to the maximum.
  ArenaSize = (pInfo->NextOff != 0) ? pInfo->NextOff : BTT_MIN (Remaining, BTT_MAX_ARENA_SIZE);
  FlogSlots = BTT_MIN (pInfo->NFree, BTT_DEFAULT_NFREE);
  // The order of the tests matters: InternalLbaSize is known to be nonzero before it divides, and
  // each offset is known to lie within ArenaSize before it is subtracted. Dividing the data area
  // by the block size avoids a product that could overflow. The map is rounded up to whole map
  // blocks because that is the unit in which entries are read and written.
  if (pInfo->InternalLbaSize < pInfo->ExternalLbaSize || pInfo->InternalLbaSize == 0 ||
      pInfo->InternalNLba < pInfo->ExternalNLba || pInfo->InternalNLba - 1 > BTT_MAP_ENTRY_LBA_MASK ||
      ArenaSize < BTT_INFO_SIZE || pInfo->InfoOff < BTT_INFO_SIZE || pInfo->InfoOff > ArenaSize - BTT_INFO_SIZE ||
      pInfo->DataOff > ArenaSize || pInfo->InternalNLba > (ArenaSize - pInfo->DataOff) / pInfo->InternalLbaSize ||
      pInfo->MapOff > ArenaSize ||
      BTT_ALIGN_UP ((UINT64)pInfo->ExternalNLba * sizeof (UINT32), BTT_MAP_BLOCK_SIZE) > ArenaSize - pInfo->MapOff ||
      pInfo->FlogOff == 0 || pInfo->FlogOff > ArenaSize || FlogSlots * BTT_FLOG_SLOT_SIZE > ArenaSize - pInfo->FlogOff) {
    NVDIMM_ERR ("BTT info block describes an arena beyond its bounds");
    return EFI_VOLUME_CORRUPTED;
  }
  return EFI_SUCCESS;
}

/// Writes the flog entry at Next in two pieces, the sequence number last.
static EFI_STATUS
BttFlogUpdate (
  IN BTT        *pBtt,
  IN BTT_ARENA  *pArena,
  IN UINT32     PreMapLba,
  IN UINT32     OldEntry,
  IN UINT32     NewEntry
  )
{
  EFI_STATUS        ReturnCode;
  BTT_FLOG_RUNTIME  *pSlot;
  BTT_FLOG          *pEntry;
  UINT64            Offset;

  if (pBtt == NULL || pArena == NULL || pArena->pFlogs == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Writes use flog slot 0 alone, the slot BttWrite takes its free block from. Next is the index
  // of the older entry, the one that may be overwritten.
  pSlot = &pArena->pFlogs[0];
  if (pSlot->Next > 1) {
    NVDIMM_ERR ("ERROR: Invalid FLOG[0].Next index value:%d\n", pSlot->Next);
    return EFI_BAD_BUFFER_SIZE;
  }

  pEntry         = &pSlot->FlogPair.Flog[pSlot->Next];
  pEntry->Lba    = PreMapLba;
  pEntry->OldMap = OldEntry;
  pEntry->NewMap = NewEntry;
  // The new number succeeds that of the entry that stays. With 1 and 2 in entries 0 and 1, Next is
  // 0 and entry 0 receives 3; after 3 comes 1 again, so 0 is left for an entry never written.
  pEntry->Seq    = mBttNextSeq[pSlot->FlogPair.Flog[1 - pSlot->Next].Seq % 4];

  Offset     = pSlot->FlogOffset + (UINT64)pSlot->Next * sizeof (BTT_FLOG);
  // Lba and OldMap go first while the entry still carries its old sequence number, so a cut-off
  // here leaves the other entry current. The two-field writes rely on Lba, OldMap, NewMap and Seq
  // lying next to each other in BTT_FLOG.
  ReturnCode = BttWriteBytes (pBtt, Offset, &pEntry->Lba, 2 * sizeof (UINT32));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("WriteNamespaceBytes (Lba, OldMap)", ReturnCode);
    return ReturnCode;
  }
  // This write makes the entry current: from here on a restart finds the intended mapping in the
  // flog and can finish the map update.
  ReturnCode = BttWriteBytes (pBtt, Offset + 2 * sizeof (UINT32), &pEntry->NewMap, 2 * sizeof (UINT32));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("WriteNamespaceBytes (NewMap, Seq)", ReturnCode);
    return ReturnCode;
  }

  // Flipped only after both writes succeeded; after a failure the old entry stays current in
  // memory and its free block is used again.
  pSlot->Next = (UINT8)(1 - pSlot->Next);
  NVDIMM_DBG ("update Flog[0]: Lba=%d old=%d%s%s new %d%s%s", PreMapLba, OldEntry & BTT_MAP_ENTRY_LBA_MASK,
    (OldEntry & BTT_MAP_ENTRY_ERROR) ? " ERROR" : "", (OldEntry & BTT_MAP_ENTRY_ZERO) ? " ZERO" : "",
    NewEntry & BTT_MAP_ENTRY_LBA_MASK, (NewEntry & BTT_MAP_ENTRY_ERROR) ? " ERROR" : "",
    (NewEntry & BTT_MAP_ENTRY_ZERO) ? " ZERO" : "");
  return EFI_SUCCESS;
}

/// Marks an arena in error, in memory and (once the table is read) in both info blocks.
static EFI_STATUS
BttSetArenaErrorFlag (
  IN BTT        *pBtt,
  IN BTT_ARENA  *pArena
  )
{
  EFI_STATUS  ReturnCode;
  BTT_INFO    *pInfo;

  // The flag in memory is set before anything can fail, and it alone makes BttWrite refuse this
  // arena from now on.
  pArena->Flags = BTT_INFO_FLAG_ERROR;
  if (!pBtt->Initialized) {
    return EFI_ABORTED;
  }

  pInfo = (BTT_INFO *)AllocateZeroPool (sizeof (BTT_INFO));
  if (pInfo == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = BttReadBytes (pBtt, pArena->InfoOffset, pInfo, sizeof (*pInfo));
  if (!EFI_ERROR (ReturnCode)) {
    pInfo->Flags |= BTT_INFO_FLAG_ERROR;
    // A block with a stale checksum would fail BttReadInfo at the next load, so it is recomputed
    // after the flag is set. On that load BttReadArena takes the flag over, and writes stay
    // refused.
    ChecksumOperations (pInfo, sizeof (*pInfo), &pInfo->Checksum, TRUE);
    ReturnCode = BttWriteBytes (pBtt, pArena->InfoOffset, pInfo, sizeof (*pInfo));
    if (!EFI_ERROR (ReturnCode)) {
      ReturnCode = BttWriteBytes (pBtt, pArena->BackupInfoOffset, pInfo, sizeof (*pInfo));
    }
  }
  ReleasePool (pInfo);
  return ReturnCode;
}

/**
  Reads one flog slot, tells its current entry and completes a write that
  was cut off between its flog entry and its map entry.
**/
static EFI_STATUS
BttReadFlogPair (
  IN     BTT               *pBtt,
  IN     BTT_ARENA         *pArena,
  IN     UINT64            FlogOffset,
  IN OUT BTT_FLOG_RUNTIME  *pFlogRuntime,
  IN     UINT32            Index
  )
{
  EFI_STATUS       ReturnCode;
  BTT_FLOG         *pFlog;
  BTT_FLOG         *pCurrent;
  BTT_MAP_ENTRIES  MapBlock;
  UINT64           MapOffset;
  UINT32           *pMapEntry;
  UINT32           MapEntry;
  UINT8            Current;

  if (pBtt == NULL || pArena == NULL || pFlogRuntime == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (FlogOffset == 0) {
    NVDIMM_DBG ("invalid flog offset %llu", FlogOffset);
    return EFI_INVALID_PARAMETER;
  }
  pFlogRuntime->FlogOffset = FlogOffset;
  ReturnCode = BttReadBytes (pBtt, FlogOffset, &pFlogRuntime->FlogPair, sizeof (BTT_FLOG_PAIR));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // The map block read below lies in this arena's map only for the arena's own blocks.
  pFlog = pFlogRuntime->FlogPair.Flog;
  if (pFlog[0].Lba >= pArena->ExternalNLba || pFlog[1].Lba >= pArena->ExternalNLba) {
    NVDIMM_DBG ("lba out of range(NLbas %lu)", pArena->ExternalNLba);
    return EFI_INVALID_PARAMETER;
  }
  // Two equal numbers, two zeros included, do not tell which entry is newer.
  if (pFlog[0].Seq == pFlog[1].Seq) {
    NVDIMM_DBG ("Flog layout error: bad Seq numbers %d %d", pFlog[0].Seq, pFlog[1].Seq);
    pArena->Flags |= BTT_ARENA_FLAG_BAD_SEQ;
    return EFI_LOAD_ERROR;
  }
  // Number 0 marks an entry never written, so the other one is current, as in a slot fresh from
  // BttWriteInitialFlog. Otherwise the entry whose number follows the other's is current: with 3
  // and 1 in entries 0 and 1, it is entry 1.
  if (pFlog[0].Seq == 0) {
    Current = 1;
  } else if (pFlog[1].Seq == 0) {
    Current = 0;
  } else if (pFlog[1].Seq == mBttNextSeq[pFlog[0].Seq % 4]) {
    Current = 1;
  } else if (pFlog[0].Seq == mBttNextSeq[pFlog[1].Seq % 4]) {
    Current = 0;
  } else {
    NVDIMM_DBG ("Flog layout error, not off by 1");
    return EFI_LOAD_ERROR;
  }
  pFlogRuntime->Next = (UINT8)(1 - Current);
  pCurrent           = &pFlog[Current];

  // Both become data blocks (the free block of the next write, a map entry).
  if ((pCurrent->OldMap & BTT_MAP_ENTRY_LBA_MASK) >= pArena->InternalNLba ||
      (pCurrent->NewMap & BTT_MAP_ENTRY_LBA_MASK) >= pArena->InternalNLba) {
    NVDIMM_ERR ("Flog[%d] names a block outside the arena", Index);
    return EFI_LOAD_ERROR;
  }

  // The initial entries have equal maps and describe no write, so there is nothing to complete.
  if (pCurrent->NewMap == pCurrent->OldMap) {
    NVDIMM_DBG ("Flog[%d] Entry complete(initial state)", Index);
    return EFI_SUCCESS;
  }

  MapOffset  = pArena->MapOffset + (UINT64)(pCurrent->Lba / BTT_MAP_BLOCK_ENTRIES) * BTT_MAP_BLOCK_SIZE;
  ReturnCode = BttReadBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pMapEntry = &MapBlock.Entry[pCurrent->Lba % BTT_MAP_BLOCK_ENTRIES];
  // BttWrite stores OldMap in normal form, so a raw entry without flags must be brought to that
  // form or the comparison below would miss it.
  MapEntry  = BttNormalMapEntry (*pMapEntry, pCurrent->Lba);
  // If the map already holds NewMap, the write was finished; if it holds neither value, the flog
  // entry does not describe its present state and the map is left alone.
  if (MapEntry == pCurrent->NewMap || MapEntry != pCurrent->OldMap) {
    return EFI_SUCCESS;
  }

  // Only the map update was missing. Say block 5 was moved to data block 1000 and the map still
  // holds 0: in normal form this equals OldMap, so NewMap goes in. The data was written before the
  // flog entry, so block 1000 is already filled.
  NVDIMM_DBG ("recover Flog[%d]: map[%d]: %d", Index, pCurrent->Lba, pCurrent->NewMap & BTT_MAP_ENTRY_LBA_MASK);
  *pMapEntry = pCurrent->NewMap;
  return BttWriteBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
}

/**
  Reads and checks the info block at Offset, an arena with Remaining bytes
  of the namespace from its start.
**/
static EFI_STATUS
BttLoadInfo (
  IN  BTT       *pBtt,
  IN  UINT64    Offset,
  IN  UINT64    Remaining,
  OUT BTT_INFO  *pInfo
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = BttReadBytes (pBtt, Offset, pInfo, sizeof (*pInfo));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("ReadNamespaceBytes (BTT Info)", ReturnCode);
    return ReturnCode;
  }
  NVDIMM_DBG ("BTT info at %llx: DataOff %llx MapOff %llx FlogOff %llx InfoOff %llx NextOff %llx", Offset,
    pInfo->DataOff, pInfo->MapOff, pInfo->FlogOff, pInfo->InfoOff, pInfo->NextOff);
  // EFI_NOT_FOUND is handed on as it is, because BttReadLayout uses it to tell a namespace without
  // a table from one whose table is unusable.
  ReturnCode = BttReadInfo (pBtt, pInfo);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  return BttCheckInfo (pBtt, pInfo, Remaining);
}

/// Reads one arena: its info block, its flog (recovering it) and a fresh read-tracking table.
static EFI_STATUS
BttReadArena (
  IN  BTT        *pBtt,
  IN  UINT64     Offset,
  IN  UINT64     Remaining,
  OUT BTT_ARENA  *pArena
  )
{
  EFI_STATUS  ReturnCode;
  BTT_INFO    *pInfo;
  UINT32      Index;

  if (pBtt == NULL || pArena == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pInfo = (BTT_INFO *)AllocateZeroPool (sizeof (BTT_INFO));
  if (pInfo == NULL) {
    NVDIMM_ERR ("Memory allocation for BTT Info failed");
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = BttLoadInfo (pBtt, Offset, Remaining, pInfo);
  if (EFI_ERROR (ReturnCode)) {
    // The layout read a moment ago no longer holds.
    ReturnCode = (ReturnCode == EFI_NOT_FOUND) ? EFI_VOLUME_CORRUPTED : ReturnCode;
    goto Finish;
  }

  pArena->Flags            = pInfo->Flags;
  pArena->ExternalNLba     = pInfo->ExternalNLba;
  pArena->InternalLbaSize  = pInfo->InternalLbaSize;
  pArena->InternalNLba     = pInfo->InternalNLba;
  pArena->InfoOffset       = Offset;
  // The info block's offsets count from the start of the arena and become namespace offsets here.
  // For a last arena NextOff is 0, so NextOffset equals InfoOffset.
  pArena->DataOffset       = Offset + pInfo->DataOff;
  pArena->MapOffset        = Offset + pInfo->MapOff;
  pArena->FlogOffset       = Offset + pInfo->FlogOff;
  pArena->NextOffset       = Offset + pInfo->NextOff;
  pArena->BackupInfoOffset = Offset + pInfo->InfoOff;

  // pBtt->NFree is no larger than the count of any arena, so each arena has at least that many
  // flog slots.
  pArena->pFlogs = (BTT_FLOG_RUNTIME *)AllocateZeroPool (pBtt->NFree * sizeof (BTT_FLOG_RUNTIME));
  if (pArena->pFlogs == NULL) {
    NVDIMM_ERR ("Memory allocation for %d Flog Entries", pBtt->NFree);
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  for (Index = 0; Index < pBtt->NFree; Index++) {
    ReturnCode = BttReadFlogPair (pBtt, pArena, pArena->FlogOffset + (UINT64)Index * BTT_FLOG_SLOT_SIZE,
                   &pArena->pFlogs[Index], Index);
    if (EFI_ERROR (ReturnCode)) {
      BttSetArenaErrorFlag (pBtt, pArena);
      goto Finish;
    }
  }

  pArena->pRtt = (UINT32 *)AllocateZeroPool (pBtt->NFree * sizeof (UINT32));
  if (pArena->pRtt == NULL) {
    NVDIMM_ERR ("Memory allocation for %d Rtt Entries failed", pBtt->NFree);
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  for (Index = 0; Index < pBtt->NFree; Index++) {
    pArena->pRtt[Index] = BTT_RTT_IDLE;
  }

Finish:
  ReleasePool (pInfo);
  return ReturnCode;
}

/// Frees the arena array and what hangs from it.
static VOID
BttReleaseArenas (
  IN BTT  *pBtt
  )
{
  UINT32  Index;

  if (pBtt->pArenas != NULL) {
    for (Index = 0; Index < pBtt->NArenas; Index++) {
      ReleasePool (pBtt->pArenas[Index].pFlogs);
      ReleasePool (pBtt->pArenas[Index].pRtt);
    }
    ReleasePool (pBtt->pArenas);
  }
  pBtt->pArenas     = NULL;
  pBtt->Initialized = FALSE;
}

// Replaces the arena array with Count arenas read from the namespace, following each NextOffset to
// the next one. Either all of them load and Initialized becomes TRUE, or the array is released
// again and the first failure is returned.
static EFI_STATUS
BttReadArenas (
  IN BTT     *pBtt,
  IN UINT32  Count
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Offset;
  UINT64      Remaining;
  UINT32      Index;

  // Must run before NArenas is set, since the old array is released by the old count.
  BttReleaseArenas (pBtt);
  pBtt->NArenas = Count;
  pBtt->pArenas = (BTT_ARENA *)AllocateZeroPool ((UINTN)Count * sizeof (BTT_ARENA));
  if (pBtt->pArenas == NULL) {
    NVDIMM_ERR ("Memory allocation for %d Arenas failed", Count);
    return EFI_OUT_OF_RESOURCES;
  }

  Offset    = pBtt->InitialOffset;
  Remaining = pBtt->RawSize - pBtt->InitialOffset;
  for (Index = 0; Index < Count; Index++) {
    ReturnCode = BttReadArena (pBtt, Offset, Remaining, &pBtt->pArenas[Index]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Error clean up");
      BttReleaseArenas (pBtt);
      return ReturnCode;
    }
    Remaining -= pBtt->pArenas[Index].NextOffset - Offset;
    Offset     = pBtt->pArenas[Index].NextOffset;
  }

  pBtt->Initialized = TRUE;
  return EFI_SUCCESS;
}

/// Fills an arena's flog with its initial entries, one slot at a time.
static EFI_STATUS
BttWriteInitialFlog (
  IN BTT     *pBtt,
  IN UINT64  FlogOffset,
  IN UINT32  ExternalNLba
  )
{
  EFI_STATUS     ReturnCode;
  BTT_FLOG_PAIR  Pair;
  UINT32         Index;

  for (Index = 0; Index < pBtt->NFree; Index++) {
    ZeroBytes (&Pair, sizeof (Pair));
    // The blocks past the external ones start out as the free blocks: with ExternalNLba 1000, slot
    // 0 gets 1000 and slot 2 gets 1002. Number 1 against the 0 of the second entry makes entry 0
    // current.
    Pair.Flog[0].OldMap = ExternalNLba + Index;
    Pair.Flog[0].NewMap = ExternalNLba + Index;
    Pair.Flog[0].Seq    = 1;
    NVDIMM_VERB ("Flog[%d] Entry off=%x initial %d + zero = %d", Index, Index * BTT_FLOG_SLOT_SIZE, ExternalNLba,
      ExternalNLba + Index);
    ReturnCode = BttWriteBytes (pBtt, FlogOffset + (UINT64)Index * BTT_FLOG_SLOT_SIZE, &Pair, sizeof (Pair));
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  return EFI_SUCCESS;
}

/**
  Computes the arenas of the namespace and, when Write is TRUE, writes them
  (zeroed map, initial flog, both info blocks) and reads them back.
**/
static EFI_STATUS
BttWriteLayout (
  IN BTT      *pBtt,
  IN BOOLEAN  Write
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       *pZeros;
  BTT_INFO    *pInfo;
  UINT64      Offset;
  UINT64      Remaining;
  UINT64      ArenaSize;
  UINT64      FlogSize;
  UINT64      MapSize;
  UINT64      DataSize;
  UINT64      InternalNLba;
  UINT64      ExternalNLba;
  UINT64      Total;
  UINT64      Page;
  UINT32      NArenas;
  UINT32      Count;

  if (pBtt == NULL || pBtt->RawSize - pBtt->InitialOffset < BTT_MIN_SIZE || pBtt->NFree == 0) {
    return EFI_INVALID_PARAMETER;
  }
  Remaining = pBtt->RawSize - pBtt->InitialOffset;
  NArenas   = (UINT32)(Remaining / BTT_MAX_ARENA_SIZE);
  // A tail smaller than BTT_MIN_SIZE forms no arena and stays unused. The loop below must arrive
  // at the same count.
  if (Remaining % BTT_MAX_ARENA_SIZE >= BTT_MIN_SIZE) {
    NArenas++;
  }
  NVDIMM_DBG ("NArenas=%d", NArenas);

  // Rounding up to a multiple of 64 adds 63, which overflows 32 bits from 0xFFFFFFC1 on;
  // 0xFFFFFFC0 still fits.
  if (pBtt->ExternalLbaSize >= 0xFFFFFFC1u) {
    NVDIMM_DBG ("Invalid LBA size after alignment: %d ", pBtt->ExternalLbaSize);
    return EFI_INVALID_PARAMETER;
  }
  // Sizes below 512 take 512 bytes, others the next multiple of 64: 520 becomes 576, 4096 stays
  // 4096. BttRead and BttWrite transfer only the external size, so the rest is padding.
  pBtt->InternalLbaSize = (pBtt->ExternalLbaSize < 512) ? 512 : (UINT32)BTT_ALIGN_UP (pBtt->ExternalLbaSize, 64u);
  NVDIMM_DBG ("Adjusted InternalLbaSize: %d", pBtt->InternalLbaSize);

  pZeros = (UINT8 *)AllocateZeroPool (BTT_ALIGNMENT);
  pInfo  = (BTT_INFO *)AllocateZeroPool (sizeof (BTT_INFO));
  if (pZeros == NULL || pInfo == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  ReturnCode = EFI_SUCCESS;
  Offset     = pBtt->InitialOffset;
  Count      = 0;
  Total      = 0;
  while (Remaining >= BTT_MIN_SIZE) {
    NVDIMM_DBG ("Layout arena %d", Count);
    ArenaSize    = BTT_MIN (Remaining, BTT_MAX_ARENA_SIZE);
    FlogSize     = BTT_ALIGN_UP ((UINT64)pBtt->NFree * BTT_FLOG_SLOT_SIZE, BTT_ALIGNMENT);
    // Each block costs its data plus one map entry. Two of the three info sizes are the info
    // blocks at both ends; the third is a reserve for rounding the map up, and the DataSize test
    // below confirms that the blocks fit.
    InternalNLba = (ArenaSize - FlogSize - 3 * BTT_INFO_SIZE) / ((UINT64)pBtt->InternalLbaSize + sizeof (UINT32));
    // NFree blocks are held back, so at least as many remain for the user and ExternalNLba cannot
    // be 0, which BttCheckInfo would refuse.
    if (InternalNLba < 2ull * pBtt->NFree) {
      NVDIMM_DBG ("Number of internal blocks: %x, expected at least %d", InternalNLba, 2 * pBtt->NFree);
      ReturnCode = EFI_ABORTED;
      goto Finish;
    }
    ExternalNLba = InternalNLba - pBtt->NFree;
    MapSize      = BTT_ALIGN_UP (ExternalNLba * sizeof (UINT32), BTT_ALIGNMENT);
    DataSize     = ArenaSize - FlogSize - MapSize - 2 * BTT_INFO_SIZE;
    if (DataSize / pBtt->InternalLbaSize < InternalNLba) {
      ReturnCode = EFI_ABORTED;
      goto Finish;
    }
    NVDIMM_DBG ("InternalNLbas=%d ExternalNLbas=%d", InternalNLba, ExternalNLba);
    Total += ExternalNLba;
    Count++;

    ZeroBytes (pInfo, sizeof (*pInfo));
    CopyBytes (pInfo->Sig, mBttSig, BTT_SIG_LEN);
    GuidCopy (&pInfo->Uuid, &pBtt->Uuid);
    GuidCopy (&pInfo->ParentUuid, &pBtt->ParentUuid);
    // The version goes with the position of the table: 2.0 when it starts at offset 0 of the
    // namespace, 1.1 when it starts further in.
    pInfo->Major           = (pBtt->InitialOffset == 0) ? 2 : 1;
    pInfo->Minor           = (pBtt->InitialOffset == 0) ? 0 : 1;
    pInfo->ExternalLbaSize = pBtt->ExternalLbaSize;
    pInfo->ExternalNLba    = (UINT32)ExternalNLba;
    pInfo->InternalLbaSize = pBtt->InternalLbaSize;
    pInfo->InternalNLba    = (UINT32)InternalNLba;
    pInfo->NFree           = pBtt->NFree;
    pInfo->InfoSize        = BTT_INFO_SIZE;
    pInfo->NextOff         = (Remaining - ArenaSize >= BTT_MIN_SIZE) ? BTT_MAX_ARENA_SIZE : 0;
    pInfo->DataOff         = BTT_INFO_SIZE;
    // The order in an arena is info block, data, map, flog, backup info block. Map and flog are
    // placed back from the end, so any slack lies between data and map.
    pInfo->MapOff          = ArenaSize - BTT_INFO_SIZE - FlogSize - MapSize;
    pInfo->FlogOff         = ArenaSize - BTT_INFO_SIZE - FlogSize;
    pInfo->InfoOff         = ArenaSize - BTT_INFO_SIZE;
    ChecksumOperations (pInfo, sizeof (*pInfo), &pInfo->Checksum, TRUE);

    // Without Write only the sizes and counts in pBtt result, enough for BttInit to report a
    // capacity while the namespace stays untouched.
    if (Write) {
      NVDIMM_DBG ("Namespace offsets:");
      NVDIMM_DBG ("ArenaOffset  0x%012lx", Offset);
      NVDIMM_DBG ("DataOffset  0x%012lx", Offset + pInfo->DataOff);
      NVDIMM_DBG ("MapOffset   0x%012lx", Offset + pInfo->MapOff);
      NVDIMM_DBG ("FlogOffset  0x%012lx", Offset + pInfo->FlogOff);
      NVDIMM_DBG ("InfoOffset 0x%012lx", Offset + pInfo->InfoOff);
      NVDIMM_DBG ("NextOffset  0x%012lx", Offset + pInfo->NextOff);
      // pZeros holds only BTT_ALIGNMENT bytes, and MapSize is a multiple of that, so the map is
      // cleared piece by piece. A zero entry maps a block to itself.
      for (Page = 0; Page < MapSize / BTT_ALIGNMENT; Page++) {
        ReturnCode = BttWriteBytes (pBtt, Offset + pInfo->MapOff + Page * BTT_ALIGNMENT, pZeros, BTT_ALIGNMENT);
        if (EFI_ERROR (ReturnCode)) {
          goto Finish;
        }
      }
      ReturnCode = BttWriteInitialFlog (pBtt, Offset + pInfo->FlogOff, (UINT32)ExternalNLba);
      if (EFI_ERROR (ReturnCode)) {
        goto Finish;
      }
      // The info block follows the map and the flog, so a new arena is not recognised before both
      // have their initial content.
      ReturnCode = BttWriteBytes (pBtt, Offset, pInfo, sizeof (*pInfo));
      if (EFI_ERROR (ReturnCode)) {
        goto Finish;
      }
      ReturnCode = BttWriteBytes (pBtt, Offset + pInfo->InfoOff, pInfo, sizeof (*pInfo));
      if (EFI_ERROR (ReturnCode)) {
        goto Finish;
      }
    }
    Offset    += ArenaSize;
    Remaining -= ArenaSize;
  }

  if (Count != NArenas) {
    ReturnCode = EFI_ABORTED;
    goto Finish;
  }
  pBtt->NArenas      = NArenas;
  pBtt->ExternalNLba = Total;
  if (Write) {
    BttReadArenas (pBtt, Count);
  }

Finish:
  ReleasePool (pZeros);
  ReleasePool (pInfo);
  return ReturnCode;
}

/**
  Reads the info blocks of all arenas. A namespace whose first info block
  is not one is laid out afresh at the first write, unless its backup
  block is intact: then the layout is damaged and refused, so that the
  data behind it is not laid over.
**/
static EFI_STATUS
BttReadLayout (
  IN BTT  *pBtt
  )
{
  EFI_STATUS  ReturnCode;
  BTT_INFO    *pInfo;
  UINT64      Offset;
  UINT64      Remaining;
  UINT64      Total;
  UINT32      Count;
  UINT32      SmallestNFree;

  if (pBtt == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pInfo = (BTT_INFO *)AllocateZeroPool (sizeof (BTT_INFO));
  if (pInfo == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pBtt->NFree   = BTT_DEFAULT_NFREE;
  Offset        = pBtt->InitialOffset;
  Remaining     = pBtt->RawSize - pBtt->InitialOffset;
  Count         = 0;
  Total         = 0;
  SmallestNFree = 0xFFFFFFFFu;
  if (Remaining < BTT_MIN_SIZE) {
    ReturnCode = EFI_ABORTED;
    goto Finish;
  }

  for (;;) {
    ReturnCode = BttLoadInfo (pBtt, Offset, Remaining, pInfo);
    if (ReturnCode == EFI_NOT_FOUND) {
      if (Count == 0) {
        // The backup fills the last BTT_INFO_SIZE bytes of the first arena. The arena's size is
        // computed as in BttWriteLayout, since the block that would tell it was not recognised.
        ReturnCode = BttReadBytes (pBtt, Offset + BTT_MIN (Remaining, BTT_MAX_ARENA_SIZE) - BTT_INFO_SIZE, pInfo,
                       sizeof (*pInfo));
        if (EFI_ERROR (ReturnCode)) {
          goto Finish;
        }
        if (BttReadInfo (pBtt, pInfo) == EFI_NOT_FOUND) {
          // This path returns past Finish, so the buffer must be released here. Initialized stays
          // FALSE, and reads give zeros until the first write lays the table out.
          ReleasePool (pInfo);
          return BttWriteLayout (pBtt, FALSE);
        }
      }
      NVDIMM_ERR ("BTT info block damaged while its layout exists");
      ReturnCode = EFI_VOLUME_CORRUPTED;
      goto Finish;
    }
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }

    Count++;
    Total        += pInfo->ExternalNLba;
    // Arenas may differ in NFree, and the one count kept for the table must not exceed the flog of
    // any of them.
    SmallestNFree = BTT_MIN (SmallestNFree, pInfo->NFree);
    if (pInfo->NextOff == 0) {
      break;
    }
    Offset    += pInfo->NextOff;
    // BttCheckInfo accepted NextOff only up to Remaining, so this cannot wrap, and NextOff is
    // nonzero here, so the loop ends.
    Remaining -= pInfo->NextOff;
    if (Remaining < BTT_MIN_SIZE) {
      break;
    }
  }

  pBtt->NArenas      = Count;
  pBtt->ExternalNLba = Total;
  pBtt->NFree        = BTT_MIN (BTT_DEFAULT_NFREE, SmallestNFree);
  ReturnCode         = BttReadArenas (pBtt, Count);

Finish:
  ReleasePool (pInfo);
  return ReturnCode;
}

/// The arena that holds external block Lba, and the block's number in it.
static EFI_STATUS
BttLbaToArenaLba (
  IN  BTT        *pBtt,
  IN  UINT64     Lba,
  OUT BTT_ARENA  **ppArena,
  OUT UINT32     *pPreMapLba
  )
{
  UINT32  Index;

  if (pBtt == NULL || ppArena == NULL || pPreMapLba == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (!pBtt->Initialized) {
    return EFI_ABORTED;
  }
  // Lba counts through all arenas. With arenas of 1000 and 500 blocks, Lba 1200 fails the first
  // test, becomes 200 and is found in the second arena.
  for (Index = 0; Index < pBtt->NArenas; Index++) {
    if (Lba < pBtt->pArenas[Index].ExternalNLba) {
      *ppArena    = &pBtt->pArenas[Index];
      *pPreMapLba = (UINT32)Lba;
      return EFI_SUCCESS;
    }
    Lba -= pBtt->pArenas[Index].ExternalNLba;
  }
  return EFI_ABORTED;
}

// Compares with the sum over all arenas, which BttReadLayout sets even when no table is written
// yet, so the check works before the first write too.
static BOOLEAN
IsLbaValid (
  IN BTT     *pBtt,
  IN UINT64  Lba
  )
{
  if (Lba >= pBtt->ExternalNLba) {
    NVDIMM_DBG ("lba out of range(NLbas %lu)", pBtt->ExternalNLba);
    return FALSE;
  }
  return TRUE;
}

// Creates the record for a namespace, or returns NULL on bad arguments, too little space, lack of
// memory, or a table that is damaged or has another block size. A namespace without a table is not
// laid out yet, but an existing one may be written to, as loading completes a cut-off write. The
// caller releases the result with BttRelease.
BTT *
BttInit (
  IN  UINT64                       RawSize,
  IN  UINT32                       LbaSize,
  IN  const EFI_GUID               *pParentUuid,
  IN  UINT64                       InitialOffset,
  IN  const NAMESPACE_BYTE_ACCESS  *pAccess,
  OUT UINT64                       *pUsableSize OPTIONAL
  )
{
  BTT  *pBtt;

  if (pParentUuid == NULL || pAccess == NULL || pAccess->ReadBytes == NULL || pAccess->WriteBytes == NULL ||
      RawSize > pAccess->Size || InitialOffset > RawSize) {
    NVDIMM_ERR ("Invalid BTT arguments");
    return NULL;
  }
  if (RawSize - InitialOffset < BTT_MIN_SIZE) {
    NVDIMM_DBG ("RawSize smaller than BTT_MIN_SIZE %d", BTT_MIN_SIZE);
    return NULL;
  }
  pBtt = (BTT *)AllocateZeroPool (sizeof (BTT));
  if (pBtt == NULL) {
    NVDIMM_ERR ("Memory allocation for %x bytes failed", sizeof (BTT));
    return NULL;
  }
  GuidCopy (&pBtt->ParentUuid, pParentUuid);
  pBtt->RawSize         = RawSize;
  pBtt->ExternalLbaSize = LbaSize;
  pBtt->InitialOffset   = InitialOffset;
  // The access functions are copied, but what pContext points to stays the caller's and must
  // remain valid until BttRelease.
  pBtt->Access          = *pAccess;

  if (EFI_ERROR (BttReadLayout (pBtt))) {
    BttRelease (pBtt);
    return NULL;
  }
  // Only external blocks count; free blocks, map, flog, info blocks and padding are left out.
  if (pUsableSize != NULL) {
    *pUsableSize = (UINT64)pBtt->ExternalLbaSize * pBtt->ExternalNLba;
  }
  NVDIMM_DBG ("Success, pBtt=%p", pBtt);
  return pBtt;
}

// Reads one block into pBuffer, which must hold ExternalLbaSize bytes. The map entry decides
// between an error, zeros and a data block; while no table is laid out, each valid block reads as
// zeros.
EFI_STATUS
BttRead (
  IN  BTT     *pBtt,
  IN  UINT64  Lba,
  OUT VOID    *pBuffer
  )
{
  EFI_STATUS       ReturnCode;
  BTT_ARENA        *pArena;
  BTT_MAP_ENTRIES  MapBlock;
  UINT64           MapOffset;
  UINT64           DataOffset;
  UINT32           PreMapLba;
  UINT32           Entry;
  UINT32           PostMapLba;

  if (pBtt == NULL || pBuffer == NULL || !IsLbaValid (pBtt, Lba)) {
    return EFI_INVALID_PARAMETER;
  }
  if (!pBtt->Initialized) {
    ZeroBytes (pBuffer, pBtt->ExternalLbaSize);
    return EFI_SUCCESS;
  }
  ReturnCode = BttLbaToArenaLba (pBtt, Lba, &pArena, &PreMapLba);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  MapOffset  = pArena->MapOffset + (UINT64)(PreMapLba / BTT_MAP_BLOCK_ENTRIES) * BTT_MAP_BLOCK_SIZE;
  ReturnCode = BttReadBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  Entry = MapBlock.Entry[PreMapLba % BTT_MAP_BLOCK_ENTRIES];

  // The entry is noted in pRtt[0] and the map block read again; only an entry found unchanged is
  // used, and a changed one goes through the flag tests anew. Each way out sets pRtt[0] back to
  // idle.
  for (;;) {
    // The mask covers both flag bits: the error bit alone is an error, the zero bit alone means
    // zeros, both together are an ordinary mapping, and neither means the block maps to itself.
    if ((Entry & BTT_MAP_ENTRY_NORMAL) == BTT_MAP_ENTRY_ERROR) {
      NVDIMM_DBG ("EIO due to map Entry Error flag");
      pArena->pRtt[0] = BTT_RTT_IDLE;
      return EFI_ABORTED;
    }
    if ((Entry & BTT_MAP_ENTRY_NORMAL) == BTT_MAP_ENTRY_ZERO) {
      pArena->pRtt[0] = BTT_RTT_IDLE;
      ZeroBytes (pBuffer, pBtt->ExternalLbaSize);
      return EFI_SUCCESS;
    }
    pArena->pRtt[0] = Entry;
    ReturnCode      = BttReadBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
    if (EFI_ERROR (ReturnCode)) {
      pArena->pRtt[0] = BTT_RTT_IDLE;
      return ReturnCode;
    }
    if (MapBlock.Entry[PreMapLba % BTT_MAP_BLOCK_ENTRIES] == Entry) {
      break;
    }
    Entry = MapBlock.Entry[PreMapLba % BTT_MAP_BLOCK_ENTRIES];
  }

  PostMapLba = ((Entry & BTT_MAP_ENTRY_NORMAL) == 0) ? PreMapLba : (Entry & BTT_MAP_ENTRY_LBA_MASK);
  // The entry comes from the namespace and is checked before it becomes an offset; a damaged one
  // could otherwise return map or flog bytes as data.
  if (PostMapLba >= pArena->InternalNLba) {
    NVDIMM_ERR ("map[%d] names block %d beyond the arena's data", PreMapLba, PostMapLba);
    pArena->pRtt[0] = BTT_RTT_IDLE;
    return EFI_VOLUME_CORRUPTED;
  }
  DataOffset = pArena->DataOffset + (UINT64)PostMapLba * pArena->InternalLbaSize;
  NVDIMM_VERB ("LBA=%x->LBABtt=%x, Offset[B]=%lx", PreMapLba, PostMapLba, DataOffset);
  ReturnCode      = BttReadBytes (pBtt, DataOffset, pBuffer, pBtt->ExternalLbaSize);
  pArena->pRtt[0] = BTT_RTT_IDLE;
  return ReturnCode;
}

// Writes one block without touching its old data: the content goes to a free block, the flog
// records the old and new mapping, and the map entry is switched last. The first write to a
// namespace without a table lays the table out.
EFI_STATUS
BttWrite (
  IN BTT         *pBtt,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  )
{
  EFI_STATUS        ReturnCode;
  BTT_ARENA         *pArena;
  BTT_FLOG_RUNTIME  *pSlot;
  BTT_MAP_ENTRIES   MapBlock;
  UINT64            MapOffset;
  UINT64            DataOffset;
  UINT32            PreMapLba;
  UINT32            FreeEntry;
  UINT32            OldEntry;
  UINT32            LockIndex;

  if (pBtt == NULL || pBuffer == NULL || !IsLbaValid (pBtt, Lba)) {
    return EFI_INVALID_PARAMETER;
  }
  if (!pBtt->Initialized) {
    ReturnCode = BttWriteLayout (pBtt, TRUE);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  ReturnCode = BttLbaToArenaLba (pBtt, Lba, &pArena, &PreMapLba);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if ((pArena->Flags & BTT_INFO_FLAG_ERROR) != 0) {
    NVDIMM_DBG ("EIO due to BttInfo Error Flags 0x%x", pArena->Flags);
    return EFI_ABORTED;
  }

  pSlot = &pArena->pFlogs[0];
  if (pSlot->Next > 1) {
    return EFI_BAD_BUFFER_SIZE;
  }
  // The block that the last recorded write replaced is free now, so the OldMap of the current
  // entry supplies it. In a new arena with ExternalNLba 1000, the first write gets block 1000.
  OldEntry  = pSlot->FlogPair.Flog[1 - pSlot->Next].OldMap;
  FreeEntry = OldEntry | BTT_MAP_ENTRY_NORMAL;
  NVDIMM_VERB ("FreeMap=%x(before mask %x)", FreeEntry, OldEntry);
  if ((FreeEntry & BTT_MAP_ENTRY_LBA_MASK) >= pArena->InternalNLba) {
    NVDIMM_ERR ("Free block %d beyond the arena's data", FreeEntry & BTT_MAP_ENTRY_LBA_MASK);
    return EFI_VOLUME_CORRUPTED;
  }

  DataOffset = pArena->DataOffset + (UINT64)(FreeEntry & BTT_MAP_ENTRY_LBA_MASK) * pArena->InternalLbaSize;
  NVDIMM_VERB ("LBA=%x->LBABtt=%x Offset[B]=%lx", PreMapLba, FreeEntry & BTT_MAP_ENTRY_LBA_MASK, DataOffset);
  // After a failure here the block keeps its old content, as its map entry has not changed.
  ReturnCode = BttWriteBytes (pBtt, DataOffset, pBuffer, pBtt->ExternalLbaSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  MapOffset  = pArena->MapOffset + (UINT64)(PreMapLba / BTT_MAP_BLOCK_ENTRIES) * BTT_MAP_BLOCK_SIZE;
  ReturnCode = BttReadBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // This entry's block becomes the free one of the following write: if block 5 was still mapped to
  // itself, data block 5 is filled next.
  OldEntry  = BttNormalMapEntry (MapBlock.Entry[PreMapLba % BTT_MAP_BLOCK_ENTRIES], PreMapLba);
  LockIndex = (PreMapLba / BTT_MAP_BLOCK_ENTRIES) % pBtt->NFree;
  NVDIMM_VERB ("locked maps[%u], LBAs: %u - %u", LockIndex, PreMapLba - PreMapLba % BTT_MAP_BLOCK_ENTRIES,
    PreMapLba - PreMapLba % BTT_MAP_BLOCK_ENTRIES + BTT_MAP_BLOCK_ENTRIES - 1);

  // Must come after the data write and before the map write. Recovery puts NewMap into the map
  // without looking at the data, so an earlier flog entry could expose a half-written block.
  ReturnCode = BttFlogUpdate (pBtt, pArena, PreMapLba, OldEntry, FreeEntry);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Could not update the BTT Flog!\npBtt %p pArena %p PreMapLba %u", pBtt, pArena, PreMapLba);
    return ReturnCode;
  }

  MapBlock.Entry[PreMapLba % BTT_MAP_BLOCK_ENTRIES] = FreeEntry;
  ReturnCode = BttWriteBytes (pBtt, MapOffset, &MapBlock, sizeof (MapBlock));
  NVDIMM_VERB ("unlocked maps[%u], LBAs: %u - %u", LockIndex, PreMapLba - PreMapLba % BTT_MAP_BLOCK_ENTRIES,
    PreMapLba - PreMapLba % BTT_MAP_BLOCK_ENTRIES + BTT_MAP_BLOCK_ENTRIES - 1);
  if (EFI_ERROR (ReturnCode)) {
    // The flog already gives the old block as free while the map may still lead to it, so another
    // write could overwrite live data. The error flag stops further writes to the arena.
    BttSetArenaErrorFlag (pBtt, pArena);
    return ReturnCode;
  }
  return EFI_SUCCESS;
}

// Frees memory only and writes nothing to the namespace, since BttWrite keeps no pending changes.
// The arenas go first because they are reached through pBtt.
VOID
BttRelease (
  IN BTT  *pBtt OPTIONAL
  )
{
  if (pBtt == NULL) {
    return;
  }
  BttReleaseArenas (pBtt);
  ReleasePool (pBtt);
}
