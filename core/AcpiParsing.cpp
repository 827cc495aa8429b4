/** @file
  The three table parsers and the release of their records.
**/

#include <core/AcpiParsing.h>

#include <Library/MemoryAllocationLib.h>
#include <core/Smbios.h>
#include <shim/DebugLog.h>

#include <type_traits>

/// Bytes of a node's or sub-table's head that must be there to read its Length.
#define SUB_TABLE_LENGTH_END  4u

// Turns the raw bytes of the ACPI tables NFIT, PCAT and PMTT into pool-allocated records, which
// hold one array per kind of sub-table, and releases those records. Each parser first settles how
// many bytes it may read, then checks their sum and the revision, and only then allocates a zeroed
// record. From the table's head it steps forward by each sub-table's own Length, checking a
// sub-table's size before its content is copied. A failure once the record exists goes through the
// matching free function, which accepts half-filled records and clears the caller's pointer. PMTT
// nodes also take their place from the nodes before them, so that walk carries state along.
static BOOLEAN
IsTableChecksumValid (
  IN const UINT8  *pTable,
  IN UINT32       Length
  )
{
  UINT8   Sum;
  UINT32  Index;

  Sum = 0;
  for (Index = 0; Index < Length; Index++) {
    // The sum is kept modulo 256, and the table's own checksum byte is part of it. Bytes 0xF0,
    // 0x0F and a checksum of 0x01 add up to 0x100, which wraps to 0 and passes.
    Sum = (UINT8)(Sum + pTable[Index]);
  }

  return Sum == 0;
}

/**
  The table's Length, once the bytes fetched hold its head and all that its
  header claims.
**/
static BOOLEAN
GetTableLength (
  IN  const VOID  *pTable,
  IN  UINT32      TableSize,
  OUT UINT32      *pLength
  )
{
  UINT32  Length;

  // The Length field lies within the head, so the head must be there before the field is read.
  if (TableSize < ACPI_TABLE_HEAD_SIZE) {
    return FALSE;
  }

  Length = static_cast<const ACPI_TABLE_HEADER *>(pTable)->Length;
  // A Length below the head size would leave no room for the walk's starting offset, and one above
  // TableSize would send the checksum and the walk past the buffer. A smaller Length is fine: with
  // 4096 bytes fetched and a Length of 200, the parsers look at the first 200 only.
  if (Length < ACPI_TABLE_HEAD_SIZE || Length > TableSize) {
    return FALSE;
  }

  *pLength = Length;
  return TRUE;
}

/**
  Reads the Length of the sub-table or node at Offset, below TableLength.

  @retval EFI_SUCCESS            *pSubLength fits in what remains of the table.
  @retval EFI_INVALID_PARAMETER  Its Length is 0 (pZeroMessage is logged).
  @retval EFI_VOLUME_CORRUPTED   Its head or its Length runs past the table.
**/
static EFI_STATUS
GetSubTableLength (
  IN  const UINT8  *pTable,
  IN  UINT32       TableLength,
  IN  UINT32       Offset,
  IN  const CHAR8  *pZeroMessage,
  OUT UINT32       *pSubLength
  )
{
  UINT64  Remaining;
  UINT16  SubLength;

  // Callers pass an Offset below TableLength, as their loop condition ensures, so the subtraction
  // cannot wrap.
  Remaining = (UINT64)TableLength - Offset;
  // With a table of 100 bytes, offset 96 leaves 4 bytes and Length can be read; offset 98 leaves 2
  // and is refused before the read.
  if (Remaining < SUB_TABLE_LENGTH_END) {
    NVDIMM_DBG ("Sub-table at offset %d runs past the end of the table.", Offset);
    return EFI_VOLUME_CORRUPTED;
  }

  // Length is the 16-bit value at byte 2 in the sub-tables of all three tables. It is copied out
  // bytewise because a sub-table can start at any offset, aligned or not.
  CopyBytes (&SubLength, pTable + Offset + 2, sizeof (SubLength));
  // The callers advance by this value, so a zero would keep their loops at the same offset
  // forever.
  if (SubLength == 0) {
    NVDIMM_DBG ("%s", pZeroMessage);
    return EFI_INVALID_PARAMETER;
  }

  // This bound is what lets the callers add SubLength to Offset without passing TableLength. At
  // offset 96 of a 100-byte table, a Length of 8 exceeds the 4 bytes left and is refused.
  if (SubLength > Remaining) {
    NVDIMM_DBG ("Sub-table at offset %d runs past the end of the table.", Offset);
    return EFI_VOLUME_CORRUPTED;
  }

  *pSubLength = SubLength;
  return EFI_SUCCESS;
}

/// TRUE when a sub-table of SubLength bytes holds Fixed bytes and Count entries of EntrySize.
static BOOLEAN
HoldsEntries (
  IN UINT32  SubLength,
  IN UINT64  Fixed,
  IN UINT64  Count,
  IN UINT64  EntrySize
  )
{
  // Fixed is compared first because SubLength - Fixed would otherwise wrap to a huge number. The
  // product is taken in 64 bits, where two factors below 2^32 cannot overflow. With 32 bytes, 16
  // of them fixed, and entries of 4, a Count of 4 fits and 5 does not.
  return Fixed <= SubLength && Count * EntrySize <= SubLength - Fixed;
}

// Grows an array of pointers by one, storing a fresh copy of Size bytes in the new last slot. On
// success the old array is released and the caller must use the returned one, which owns the
// copies. On failure it returns NULL and leaves both ppCurrent and *pCount as they were, so the
// caller's record still describes what it owns. A NULL ppCurrent stands for an array not yet
// started and goes with a count of 0.
VOID **
CopyMemoryAndAddPointerToArray (
  IN     VOID        **ppCurrent OPTIONAL,
  IN     const VOID  *pData,
  IN     UINT32      Size,
  IN OUT UINT32      *pCount
  )
{
  VOID  **ppNew;
  VOID  *pCopy;

  if (pData == NULL) {
    NVDIMM_ERR ("Pointer to data for adding cannot be NULL.");
    return NULL;
  }

  if (pCount == NULL) {
    return NULL;
  }

  // Both allocations are made before anything of the caller's changes, so a failure of either
  // needs no undoing beyond releasing the other. The count is widened before 1 is added, which
  // keeps the sum from wrapping in 32 bits where UINTN is 64 bits wide.
  ppNew = static_cast<VOID **>(AllocateZeroPool (((UINTN)*pCount + 1) * sizeof (VOID *)));
  pCopy = AllocateRawPool (Size);
  if (ppNew == NULL || pCopy == NULL) {
    ReleasePool (ppNew);
    ReleasePool (pCopy);
    NVDIMM_DBG ("Could not allocate the memory.");
    return NULL;
  }

  if (ppCurrent != NULL) {
    CopyBytes (ppNew, ppCurrent, (UINTN)*pCount * sizeof (VOID *));
  }

  CopyBytes (pCopy, pData, Size);
  // The old count is the index of the new slot, so it must be used before the increment. With a
  // count of 2, slots 0 and 1 come from the old array, slot 2 takes the copy and the count becomes
  // 3.
  ppNew[*pCount] = pCopy;
  (*pCount)++;
  // Only the old pointer array goes; the copies it pointed to are now reached through ppNew.
  ReleasePool (ppCurrent);
  return ppNew;
}

/// Appends a copy to one typed array of a record; logs the array's name on failure.
template <typename T>
static BOOLEAN
AppendCopy (
  IN OUT T            ***pppArray,
  IN OUT UINT32       *pCount,
  IN     const VOID   *pData,
  IN     UINT32       Size,
  IN     const CHAR8  *pArrayName
  )
{
  VOID  **ppNew;

  // The copies are made and released as raw memory, with no constructor or destructor run, which
  // is valid only for trivially copyable types.
  static_assert (std::is_trivially_copyable_v<T>, "sub-table copies are plain bytes");
  // Size may exceed sizeof (T): the entries that follow a sub-table's fixed part are kept in the
  // same copy.
  ppNew = CopyMemoryAndAddPointerToArray (reinterpret_cast<VOID **>(*pppArray), pData, Size, pCount);
  // *pppArray is not overwritten with NULL here, since the earlier entries are still owned through
  // it and have to be released later.
  if (ppNew == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", pArrayName);
    return FALSE;
  }

  *pppArray = reinterpret_cast<T **>(ppNew);
  return TRUE;
}

/// Releases every copy of an array and the array; the pointer becomes NULL.
template <typename T>
static VOID
FreeCopies (
  IN OUT T       ***pppArray,
  IN     UINT32  Count
  )
{
  UINT32  Index;

  // A kind that never occurred in the table has no array, so the zeroed record needs no special
  // handling when it is released.
  if (*pppArray == NULL) {
    return;
  }

  // The copies go before the array, because their addresses are read from it. Count must be the
  // one AppendCopy kept for this same array.
  for (Index = 0; Index < Count; Index++) {
    ReleasePool ((*pppArray)[Index]);
  }

  ReleasePool (*pppArray);
  *pppArray = NULL;
}

//
// NFIT
//

/**
  Checks that an NFIT structure holds its type's fixed part and counted
  entries; structures of other types need only their head.
**/
static BOOLEAN
IsNfitStructureComplete (
  IN const UINT8  *pStructure,
  IN UINT16       Type,
  IN UINT32       SubLength
  )
{
  switch (Type) {
    case NFIT_TYPE_SPA_RANGE:
      return SubLength >= sizeof (NFIT_SPA_RANGE);
    case NFIT_TYPE_REGION_MAPPING:
      return SubLength >= sizeof (NFIT_REGION_MAPPING);
    case NFIT_TYPE_INTERLEAVE:
      // The fixed part is checked before HoldsEntries is called, because working out its Count
      // argument already reads a field from that part. The same order is used for every counted
      // type below.
      return SubLength >= sizeof (NFIT_INTERLEAVE) &&
             HoldsEntries (SubLength, sizeof (NFIT_INTERLEAVE),
                           reinterpret_cast<const NFIT_INTERLEAVE *>(pStructure)->NumberOfLinesDescribed,
                           NFIT_INTERLEAVE_LINE_OFFSET_SIZE);
    case NFIT_TYPE_SMBIOS:
      return SubLength >= sizeof (NFIT_SMBIOS);
    case NFIT_TYPE_CONTROL_REGION:
      // The window count is itself in the shorter layout, so that much must be present before the
      // count decides whether the longer layout is required.
      if (SubLength < sizeof (NFIT_CONTROL_REGION)) {
        return FALSE;
      }
      // The block control window fields are there only with windows.
      return reinterpret_cast<const NFIT_CONTROL_REGION *>(pStructure)->NumberOfBlockControlWindows == 0 ||
             SubLength >= sizeof (NFIT_CONTROL_REGION_WINDOWS);
    case NFIT_TYPE_BW_REGION:
      return SubLength >= sizeof (NFIT_BW_REGION);
    case NFIT_TYPE_FLUSH_HINT:
      return SubLength >= sizeof (NFIT_FLUSH_HINT) &&
             HoldsEntries (SubLength, sizeof (NFIT_FLUSH_HINT),
                           reinterpret_cast<const NFIT_FLUSH_HINT *>(pStructure)->NumberOfFlushHintAddresses,
                           NFIT_FLUSH_HINT_ADDRESS_SIZE);
    case NFIT_TYPE_PLATFORM_CAPABILITIES:
      return SubLength >= sizeof (NFIT_PLATFORM_CAPABILITIES);
    default:
      return TRUE;
  }
}

// Stores a copy of the structure in the array that belongs to its type and raises that array's
// count. IsNfitStructureComplete must have accepted the structure first, as nothing here looks at
// its size. FALSE can only mean that memory ran out, since the data and count pointers passed on
// are never NULL; the caller reports it that way. A new type needs a case here, one in the size
// check and a release in FreeParsedNfit.
static BOOLEAN
AppendNfitStructure (
  IN OUT PARSED_NFIT  *pParsedNfit,
  IN     const UINT8  *pStructure,
  IN     UINT16       Type,
  IN     UINT32       SubLength
  )
{
  switch (Type) {
    case NFIT_TYPE_SPA_RANGE:
      return AppendCopy (&pParsedNfit->ppSpaRangeTbles, &pParsedNfit->SpaRangeTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppSpaRangeTbles");
    case NFIT_TYPE_REGION_MAPPING:
      return AppendCopy (&pParsedNfit->ppNvDimmRegionMappingStructures, &pParsedNfit->NvDimmRegionMappingStructuresNum,
                         pStructure, SubLength, "pParsedNfit->ppNvDimmRegionMappingStructures");
    case NFIT_TYPE_INTERLEAVE:
      return AppendCopy (&pParsedNfit->ppInterleaveTbles, &pParsedNfit->InterleaveTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppInterleaveTbles");
    case NFIT_TYPE_SMBIOS:
      return AppendCopy (&pParsedNfit->ppSmbiosTbles, &pParsedNfit->SmbiosTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppSmbiosTbles");
    case NFIT_TYPE_CONTROL_REGION:
      return AppendCopy (&pParsedNfit->ppControlRegionTbles, &pParsedNfit->ControlRegionTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppControlRegionTbles");
    case NFIT_TYPE_BW_REGION:
      return AppendCopy (&pParsedNfit->ppBWRegionTbles, &pParsedNfit->BWRegionTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppBWRegionTbles");
    case NFIT_TYPE_FLUSH_HINT:
      return AppendCopy (&pParsedNfit->ppFlushHintTbles, &pParsedNfit->FlushHintTblesNum, pStructure, SubLength,
                         "pParsedNfit->ppFlushHintTbles");
    case NFIT_TYPE_PLATFORM_CAPABILITIES:
      return AppendCopy (&pParsedNfit->ppPlatformCapabilitiesTbles, &pParsedNfit->PlatformCapabilitiesTblesNum,
                         pStructure, SubLength, "pParsedNfit->ppPlatformCapabilitiesTbles");
    default:
      // Types this system does not know are skipped.
      return TRUE;
  }
}

// Builds a record from an NFIT of at most TableSize bytes. On success the caller owns
// *ppParsedNfit and gives it back through FreeParsedNfit. The checks made before the allocation
// return without writing *ppParsedNfit, whereas a later failure leaves it NULL. A bad checksum is
// reported as EFI_INVALID_PARAMETER, unlike in the PCAT and PMTT parsers, which return
// EFI_VOLUME_CORRUPTED for it.
EFI_STATUS
ParseNfitTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_NFIT  **ppParsedNfit
  )
{
  // The locals are declared up here without initial values because C++ does not allow a goto to
  // jump forward past an initialised declaration into its scope. The same holds for the other two
  // parsers.
  const UINT8  *pBytes;
  PARSED_NFIT  *pParsedNfit;
  UINT32       Length;
  UINT32       Offset;
  UINT32       SubLength;
  UINT16       Type;
  EFI_STATUS   ReturnCode;

  if (pTable == NULL) {
    NVDIMM_ERR_NULL_ARG ("pTable");
    return EFI_INVALID_PARAMETER;
  }

  if (ppParsedNfit == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppParsedNfit");
    return EFI_INVALID_PARAMETER;
  }

  if (!GetTableLength (pTable, TableSize, &Length)) {
    NVDIMM_DBG ("The NFIT table is shorter than its header says.");
    return EFI_VOLUME_CORRUPTED;
  }

  pBytes = static_cast<const UINT8 *>(pTable);
  // The sum runs over Length bytes, so it has to wait until GetTableLength has shown that they
  // were fetched.
  if (!IsTableChecksumValid (pBytes, Length)) {
    NVDIMM_DBG ("The checksum of NFIT table is invalid.");
    return EFI_INVALID_PARAMETER;
  }

  if (static_cast<const ACPI_TABLE_HEADER *>(pTable)->Revision != NFIT_TABLE_REVISION) {
    NVDIMM_DBG ("NFIT table revision is invalid");
    return EFI_INCOMPATIBLE_VERSION;
  }

  // Zeroed memory is required: the NULL arrays and zero counts are the starting state for
  // AppendCopy, and they let FreeParsedNfit run on a record that is only partly filled.
  pParsedNfit = static_cast<PARSED_NFIT *>(AllocateZeroPool (sizeof (PARSED_NFIT)));
  if (pParsedNfit == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "*ppParsedNfit");
    return EFI_OUT_OF_RESOURCES;
  }

  *ppParsedNfit = pParsedNfit;
  // The record is already stored in *ppParsedNfit at this point, because the Fail path releases it
  // through that pointer. Only the table's head is copied here; the structures behind it get
  // copies of their own.
  pParsedNfit->pFit = static_cast<ACPI_TABLE_HEAD *>(AllocateCopyOfPool (ACPI_TABLE_HEAD_SIZE, pTable));
  if (pParsedNfit->pFit == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pParsedNfit->pFit");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Fail;
  }

  // GetSubTableLength never returns more than what remains, so Offset ends exactly on Length. In a
  // table of 100 bytes, a structure of 40 at offset 60 takes Offset to 100 and ends the loop. A
  // table that is only a head gives an empty record and success.
  for (Offset = ACPI_TABLE_HEAD_SIZE; Offset < Length; Offset += SubLength) {
    ReturnCode = GetSubTableLength (pBytes, Length, Offset, "Zero size entry found in nfit region.", &SubLength);
    if (EFI_ERROR (ReturnCode)) {
      goto Fail;
    }

    CopyBytes (&Type, pBytes + Offset, sizeof (Type));
    // This must come before the append, which reinterprets the bytes as the type's structure
    // without checking them.
    if (!IsNfitStructureComplete (pBytes + Offset, Type, SubLength)) {
      NVDIMM_DBG ("NFIT structure of type %d at offset %d is shorter than its content.", Type, Offset);
      ReturnCode = EFI_VOLUME_CORRUPTED;
      goto Fail;
    }

    if (!AppendNfitStructure (pParsedNfit, pBytes + Offset, Type, SubLength)) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
      goto Fail;
    }
  }

  return EFI_SUCCESS;

// Reached with ReturnCode already set. Structures appended before the failure are released too, so
// the caller never gets a partial record.
Fail:
  FreeParsedNfit (ppParsedNfit);
  return ReturnCode;
}

// Releases the record with all its copies and sets the caller's pointer to NULL, so a second call
// does nothing. Records that ParseNfitTable abandoned halfway are accepted, since arrays never
// started are still NULL.
VOID
FreeParsedNfit (
  IN OUT PARSED_NFIT  **ppParsedNfit
  )
{
  PARSED_NFIT  *pParsedNfit;

  if (ppParsedNfit == NULL || *ppParsedNfit == NULL) {
    return;
  }

  pParsedNfit = *ppParsedNfit;
  ReleasePool (pParsedNfit->pFit);
  // Each array must be paired with its own count: a larger one would read past the array, and a
  // smaller one would leak copies.
  FreeCopies (&pParsedNfit->ppSpaRangeTbles, pParsedNfit->SpaRangeTblesNum);
  FreeCopies (&pParsedNfit->ppNvDimmRegionMappingStructures, pParsedNfit->NvDimmRegionMappingStructuresNum);
  FreeCopies (&pParsedNfit->ppInterleaveTbles, pParsedNfit->InterleaveTblesNum);
  FreeCopies (&pParsedNfit->ppSmbiosTbles, pParsedNfit->SmbiosTblesNum);
  FreeCopies (&pParsedNfit->ppControlRegionTbles, pParsedNfit->ControlRegionTblesNum);
  FreeCopies (&pParsedNfit->ppBWRegionTbles, pParsedNfit->BWRegionTblesNum);
  FreeCopies (&pParsedNfit->ppFlushHintTbles, pParsedNfit->FlushHintTblesNum);
  FreeCopies (&pParsedNfit->ppPlatformCapabilitiesTbles, pParsedNfit->PlatformCapabilitiesTblesNum);
  ReleasePool (pParsedNfit);
  *ppParsedNfit = NULL;
}

//
// PCAT
//

/// Checks that a PCAT sub-table of a known type holds its fixed part and interleave formats.
static BOOLEAN
IsPcatSubTableComplete (
  IN const UINT8  *pSubTable,
  IN UINT16       Type,
  IN UINT32       SubLength,
  IN UINT8        Revision
  )
{
  switch (Type) {
    // The same type number has a different layout under each revision family, so the size to
    // demand depends on Revision as well as on Type.
    case PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE:
      return SubLength >= (IS_PCAT_REVISION_2 (Revision) ? sizeof (PLATFORM_CAPABILITY_INFO)
                                                          : sizeof (PLATFORM_CAPABILITY_INFO3));
    case PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE:
      // The format count is read through the structure of the matching revision. Going through the
      // other one could pick up a different field and so check the wrong number of entries.
      if (IS_PCAT_REVISION_2 (Revision)) {
        return SubLength >= sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO) &&
               HoldsEntries (SubLength, sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO),
                             reinterpret_cast<const MEMORY_INTERLEAVE_CAPABILITY_INFO *>(pSubTable)
                               ->NumberOfInterleaveFormatsSupported,
                             PCAT_INTERLEAVE_FORMAT_SIZE);
      }
      return SubLength >= sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO3) &&
             HoldsEntries (SubLength, sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO3),
                           reinterpret_cast<const MEMORY_INTERLEAVE_CAPABILITY_INFO3 *>(pSubTable)
                             ->NumberOfInterleaveFormatsSupported,
                           PCAT_INTERLEAVE_FORMAT_SIZE);
    case PCAT_TYPE_RUNTIME_INTERFACE_TABLE:
      return SubLength >= sizeof (RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE);
    case PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE:
      return SubLength >= sizeof (CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE);
    case PCAT_TYPE_SOCKET_SKU_INFO_TABLE:
      return SubLength >= sizeof (SOCKET_SKU_INFO_TABLE);
    // Unknown types pass this test because no size is known for them; ParsePcatTable then rejects
    // them in its own switch.
    default:
      return TRUE;
  }
}

/// Appends a sub-table of the revision-dependent kinds to the arrays of its layout.
static BOOLEAN
AppendPcatVersionTable (
  IN OUT PARSED_PCAT  *pParsedPcat,
  IN     const UINT8  *pSubTable,
  IN     UINT16       Type,
  IN     UINT32       SubLength,
  IN     UINT8        Revision
  )
{
  // Both layouts share the same counters, for example PlatformCapabilityInfoNum, so the entries of
  // one record must all go to the same side. That holds because Revision comes from the table's
  // header and stays the same for the whole walk.
  if (IS_PCAT_REVISION_2 (Revision)) {
    switch (Type) {
      case PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE:
        return AppendCopy (&pParsedPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo,
                           &pParsedPcat->PlatformCapabilityInfoNum, pSubTable, SubLength,
                           "pParsedPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo");
      case PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE:
        return AppendCopy (&pParsedPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo,
                           &pParsedPcat->MemoryInterleaveCapabilityInfoNum, pSubTable, SubLength,
                           "pParsedPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo");
      // ParsePcatTable sends only three types here, so what is left is the socket SKU table. Any
      // further type routed to this function needs a case of its own, or it would be stored as a
      // SKU table. The revision 3 switch below relies on the same rule.
      default:
        return AppendCopy (&pParsedPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable,
                           &pParsedPcat->SocketSkuInfoNum, pSubTable, SubLength,
                           "pParsedPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable");
    }
  }

  switch (Type) {
    case PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE:
      // The append has to succeed before the adjustment that follows, which writes to the entry
      // just added.
      if (!AppendCopy (&pParsedPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo,
                       &pParsedPcat->PlatformCapabilityInfoNum, pSubTable, SubLength,
                       "pParsedPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo"))
      {
        return FALSE;
      }
      // These revisions support mixed mode without saying so.
      if (Revision == 0x11 || Revision == 0x12 || Revision == 0x31) {
        // AppendCopy has already raised the count, so the new entry is at count - 1: after the
        // first append the count is 1 and index 0 is changed. The bit is set in the record's copy,
        // and the caller's table keeps its bytes and its checksum.
        pParsedPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo[pParsedPcat->PlatformCapabilityInfoNum - 1]
          ->MemoryModeCapabilities |= PCAT_MODE_CAPABILITY_MIXED_MODE;
      }
      return TRUE;
    case PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE:
      return AppendCopy (&pParsedPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo,
                         &pParsedPcat->MemoryInterleaveCapabilityInfoNum, pSubTable, SubLength,
                         "pParsedPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo");
    default:
      return AppendCopy (&pParsedPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable, &pParsedPcat->SocketSkuInfoNum,
                         pSubTable, SubLength, "pParsedPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable");
  }
}

// Builds a record from a PCAT in the same steps as ParseNfitTable, with the revision also choosing
// the layout of three of the sub-table kinds. On success the caller owns *ppParsedPcat and
// releases it with FreeParsedPcat. The checks before the allocation leave *ppParsedPcat unwritten,
// and later failures set it to NULL.
EFI_STATUS
ParsePcatTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_PCAT  **ppParsedPcat
  )
{
  const UINT8  *pBytes;
  PARSED_PCAT  *pParsedPcat;
  UINT32       Length;
  UINT32       Offset;
  UINT32       SubLength;
  UINT16       Type;
  UINT8        Revision;
  BOOLEAN      Appended;
  EFI_STATUS   ReturnCode;

  if (pTable == NULL) {
    NVDIMM_ERR_NULL_ARG ("pTable");
    return EFI_INVALID_PARAMETER;
  }

  if (ppParsedPcat == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppParsedPcat");
    return EFI_INVALID_PARAMETER;
  }

  if (!GetTableLength (pTable, TableSize, &Length)) {
    NVDIMM_DBG ("The PCAT table is shorter than its header says.");
    return EFI_VOLUME_CORRUPTED;
  }

  pBytes = static_cast<const UINT8 *>(pTable);
  if (!IsTableChecksumValid (pBytes, Length)) {
    NVDIMM_DBG ("The checksum of PCAT table is invalid.");
    return EFI_VOLUME_CORRUPTED;
  }

  Revision = static_cast<const ACPI_TABLE_HEADER *>(pTable)->Revision;
  // Every later step treats a revision that is not of family 2 as family 3, so anything outside
  // both has to be turned away here.
  if (!IS_PCAT_REVISION_2 (Revision) && !IS_PCAT_REVISION_3 (Revision)) {
    NVDIMM_DBG ("PCAT table revision is invalid");
    return EFI_INCOMPATIBLE_VERSION;
  }

  // The zeroed record serves as the empty state for AppendCopy and for an early release through
  // Fail.
  pParsedPcat = static_cast<PARSED_PCAT *>(AllocateZeroPool (sizeof (PARSED_PCAT)));
  if (pParsedPcat == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "*ppParsedPcat");
    return EFI_OUT_OF_RESOURCES;
  }

  *ppParsedPcat = pParsedPcat;
  pParsedPcat->pPlatformConfigAttr = static_cast<ACPI_TABLE_HEAD *>(AllocateCopyOfPool (ACPI_TABLE_HEAD_SIZE, pTable));
  if (pParsedPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pParsedPcat->pPlatformConfigAttr");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Fail;
  }

  for (Offset = ACPI_TABLE_HEAD_SIZE; Offset < Length; Offset += SubLength) {
    ReturnCode = GetSubTableLength (pBytes, Length, Offset, "Length can't be 0.", &SubLength);
    if (EFI_ERROR (ReturnCode)) {
      goto Fail;
    }

    CopyBytes (&Type, pBytes + Offset, sizeof (Type));
    if (!IsPcatSubTableComplete (pBytes + Offset, Type, SubLength, Revision)) {
      NVDIMM_DBG ("PCAT sub-table of type %d at offset %d is shorter than its content.", Type, Offset);
      ReturnCode = EFI_VOLUME_CORRUPTED;
      goto Fail;
    }

    // Kinds whose layout depends on the revision go through AppendPcatVersionTable; the other two
    // have a single layout and are appended directly.
    switch (Type) {
      case PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE:
      case PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE:
      case PCAT_TYPE_SOCKET_SKU_INFO_TABLE:
        Appended = AppendPcatVersionTable (pParsedPcat, pBytes + Offset, Type, SubLength, Revision);
        break;
      case PCAT_TYPE_RUNTIME_INTERFACE_TABLE:
        Appended = AppendCopy (&pParsedPcat->ppRuntimeInterfaceValConfInput,
                               &pParsedPcat->RuntimeInterfaceValConfInputNum, pBytes + Offset, SubLength,
                               "pParsedPcat->ppRuntimeInterfaceValConfInput");
        break;
      case PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE:
        Appended = AppendCopy (&pParsedPcat->ppConfigManagementAttributesInfo,
                               &pParsedPcat->ConfigManagementAttributesInfoNum, pBytes + Offset, SubLength,
                               "pParsedPcat->ppConfigManagementAttributesInfo");
        break;
      // An unknown type fails the whole table and discards what was gathered so far, whereas the
      // NFIT parser skips types it does not know.
      default:
        NVDIMM_WARN ("Unknown type of PCAT table.");
        ReturnCode = EFI_INVALID_PARAMETER;
        goto Fail;
    }

    // The sub-table's address and the count's address are never NULL here, so a failed append
    // means a failed allocation.
    if (!Appended) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
      goto Fail;
    }
  }

  return EFI_SUCCESS;

Fail:
  FreeParsedPcat (ppParsedPcat);
  return ReturnCode;
}

// Releases a full or partly built PCAT record and clears the caller's pointer. A NULL argument or
// an already cleared pointer is ignored.
VOID
FreeParsedPcat (
  IN OUT PARSED_PCAT  **ppParsedPcat
  )
{
  PARSED_PCAT  *pParsedPcat;
  UINT8        Revision;

  if (ppParsedPcat == NULL || *ppParsedPcat == NULL) {
    return;
  }

  pParsedPcat = *ppParsedPcat;
  Revision    = ParsedPcatRevision (pParsedPcat);
  ReleasePool (pParsedPcat->pPlatformConfigAttr);
  // The arrays must be released from the side that AppendPcatVersionTable filled. It tests for
  // revision 2 while this tests for revision 3; the two agree as long as the macros exclude each
  // other, since the parser admits no revision outside both.
  if (IS_PCAT_REVISION_3 (Revision)) {
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo, pParsedPcat->PlatformCapabilityInfoNum);
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo,
                pParsedPcat->MemoryInterleaveCapabilityInfoNum);
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable, pParsedPcat->SocketSkuInfoNum);
  } else {
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo, pParsedPcat->PlatformCapabilityInfoNum);
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo,
                pParsedPcat->MemoryInterleaveCapabilityInfoNum);
    FreeCopies (&pParsedPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable, pParsedPcat->SocketSkuInfoNum);
  }

  FreeCopies (&pParsedPcat->ppRuntimeInterfaceValConfInput, pParsedPcat->RuntimeInterfaceValConfInputNum);
  FreeCopies (&pParsedPcat->ppConfigManagementAttributesInfo, pParsedPcat->ConfigManagementAttributesInfoNum);
  ReleasePool (pParsedPcat);
  *ppParsedPcat = NULL;
}

//
// PMTT
//

static const EFI_GUID  mPmttDieUuid     = PMTT_TYPE_DIE_UUID;
static const EFI_GUID  mPmttChannelUuid = PMTT_TYPE_CHANNEL_UUID;
static const EFI_GUID  mPmttSlotUuid    = PMTT_TYPE_SLOT_UUID;

/// TRUE when a node of NodeLength bytes is a vendor node of the type UUID.
static BOOLEAN
IsPmttVendorKind (
  IN const UINT8     *pNode,
  IN UINT32          NodeLength,
  IN const EFI_GUID  *pUuid
  )
{
  // The length test comes first so that a short node is never read past its end; such a node
  // simply does not match any UUID.
  return NodeLength >= sizeof (PMTT_VENDOR_SPECIFIC) &&
         CompareBytes (pNode + OFFSET_OF (PMTT_VENDOR_SPECIFIC, TypeUuid), pUuid, sizeof (EFI_GUID)) == 0;
}

/// Where the walk over a revision 2 PMTT stands.
typedef struct {
  // The ids hold the values of the latest physical nodes seen. The table is a flat sequence in
  // which a parent comes before its children, so a module belongs under whatever these fields say
  // when it is reached.
  UINT16  SocketId;
  UINT16  DieId;
  // The die's number across all sockets, whereas DieId starts again within each socket.
  UINT16  LogicalDieId;
  // The number of dies in the sockets before the current one, summed from their child counts.
  UINT64  DieBase;
  // The child count of the current socket, held back until the next socket node adds it to
  // DieBase.
  UINT32  PreviousSocketChildren;
  UINT16  ImcId;
  UINT16  ChannelId;
  UINT16  SlotId;
  // These three counters include nodes without the physical flag, so they can be higher than
  // DiesNum, iMCsNum and ChannelsNum, which count stored copies.
  UINT32  Dies;
  UINT32  iMCs;
  UINT32  Channels;
} PMTT_WALK;

/// Records a persistent or DDR module under the nodes the walk stands in.
static EFI_STATUS
AddPmttModule (
  IN OUT PARSED_PMTT        *pParsedPmtt,
  IN     const PMTT_MODULE  *pModule,
  IN     const PMTT_WALK    *pWalk
  )
{
  PMTT_MODULE_INFO  Info;
  UINT8             MemoryType;

  // The whole structure is later copied as bytes, so clearing it first gives padding and any field
  // not set below a defined value.
  ZeroBytes (&Info, sizeof (Info));
  CopyBytes (&Info.Header, &pModule->Header.Header, sizeof (Info.Header));
  Info.NoOfMemoryDevices = pModule->Header.NoOfMemoryDevices;
  // SMBIOS handles are 16 bits wide, so only the low half of the node's field is kept for the
  // lookup.
  Info.SmbiosHandle      = (UINT16)pModule->SmbiosHandle;
  Info.SocketId          = pWalk->SocketId;
  Info.DieId             = pWalk->DieId;
  Info.LogicalDieId      = pWalk->LogicalDieId;
  Info.ImcId             = pWalk->ImcId;
  Info.ChannelId         = pWalk->ChannelId;
  Info.SlotId            = pWalk->SlotId;

  // The non-volatile flag settles the type by itself, so persistent modules need no SMBIOS lookup.
  // Unlike the other PMTT arrays, the two module arrays hold this PMTT_MODULE_INFO summary and not
  // the node's raw bytes.
  if ((pModule->Header.Header.Flags & PMTT_FLAG_NON_VOLATILE) != 0) {
    Info.MemoryType = PMTT_MEMORY_TYPE_PERSISTENT;
    return AppendCopy (&pParsedPmtt->ppKOLVModules, &pParsedPmtt->KOLVModulesNum, &Info, sizeof (Info),
                       "pParsedPmtt->ppKOLVModules") ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }

  // For volatile modules the memory type comes from SMBIOS. If the lookup fails, the error goes up
  // through AddPmttNode and ends the parse, so the whole record is released.
  if (EFI_ERROR (GetSmbiosMemoryDeviceType (Info.SmbiosHandle, &MemoryType))) {
    NVDIMM_DBG ("Smbios information could not be retrieved.");
    return EFI_INVALID_PARAMETER;
  }

  Info.MemoryType = MemoryType;
  return AppendCopy (&pParsedPmtt->ppDDRModules, &pParsedPmtt->DDRModulesNum, &Info, sizeof (Info),
                     "pParsedPmtt->ppDDRModules") ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

/// Handles one physical vendor-specific node: dies, channels and slots.
static EFI_STATUS
AddPmttVendorNode (
  IN OUT PARSED_PMTT  *pParsedPmtt,
  IN     const UINT8  *pNode,
  IN     UINT32       NodeLength,
  IN OUT PMTT_WALK    *pWalk
  )
{
  const PMTT_VENDOR_ID_NODE  *pIdNode;
  BOOLEAN                    IsDie;
  BOOLEAN                    IsChannel;
  BOOLEAN                    IsSlot;

  IsDie     = IsPmttVendorKind (pNode, NodeLength, &mPmttDieUuid);
  IsChannel = IsPmttVendorKind (pNode, NodeLength, &mPmttChannelUuid);
  IsSlot    = IsPmttVendorKind (pNode, NodeLength, &mPmttSlotUuid);
  // A vendor node with some other UUID is no error: it is left out of the record and the walk goes
  // on unchanged.
  if (!IsDie && !IsChannel && !IsSlot) {
    NVDIMM_DBG ("Unknown PMTT Vendor Specific Data");
    return EFI_SUCCESS;
  }

  // The id is demanded only once the kind is known, since unknown vendor nodes need not carry one.
  // Up to here only the part that ends with the UUID has been shown to be present.
  if (NodeLength < sizeof (PMTT_VENDOR_ID_NODE)) {
    NVDIMM_DBG ("PMTT vendor node is shorter than its id.");
    return EFI_VOLUME_CORRUPTED;
  }

  pIdNode = reinterpret_cast<const PMTT_VENDOR_ID_NODE *>(pNode);
  if (IsDie) {
    if (!AppendCopy (&pParsedPmtt->ppDies, &pParsedPmtt->DiesNum, pNode, NodeLength, "pParsedPmtt->ppDies")) {
      return EFI_OUT_OF_RESOURCES;
    }
    pWalk->DieId        = pIdNode->Id;
    // If the first socket reports 2 children, DieBase is 2 while the second socket is walked, and
    // its dies 0 and 1 become logical dies 2 and 3.
    pWalk->LogicalDieId = (UINT16)(pWalk->DieBase + pWalk->DieId);
  } else if (IsChannel) {
    if (!AppendCopy (&pParsedPmtt->ppChannels, &pParsedPmtt->ChannelsNum, pNode, NodeLength, "pParsedPmtt->ppChannels")) {
      return EFI_OUT_OF_RESOURCES;
    }
    pWalk->ChannelId = pIdNode->Id;
    // Slot numbering belongs to a channel, so the slot of the previous channel must not carry
    // over. Modules that follow without a slot node are recorded in slot 0.
    pWalk->SlotId    = 0;
  } else {
    // The test for known kinds above leaves only a slot for this branch.
    if (!AppendCopy (&pParsedPmtt->ppSlots, &pParsedPmtt->SlotsNum, pNode, NodeLength, "pParsedPmtt->ppSlots")) {
      return EFI_OUT_OF_RESOURCES;
    }
    pWalk->SlotId = pIdNode->Id;
  }

  return EFI_SUCCESS;
}

/// Handles one node of a revision 2 PMTT; NodeLength holds at least the common header.
static EFI_STATUS
AddPmttNode (
  IN OUT PARSED_PMTT  *pParsedPmtt,
  IN     const UINT8  *pNode,
  IN     UINT32       NodeLength,
  IN OUT PMTT_WALK    *pWalk
  )
{
  const PMTT_COMMON_HEADER  *pHeader;

  pHeader = reinterpret_cast<const PMTT_COMMON_HEADER *>(pNode);

  // The topology is counted from every node, physical or not.
  if (pHeader->Header.Type == PMTT_TYPE_IMC) {
    pWalk->iMCs++;
  } else if (IsPmttVendorKind (pNode, NodeLength, &mPmttDieUuid)) {
    pWalk->Dies++;
  } else if (IsPmttVendorKind (pNode, NodeLength, &mPmttChannelUuid)) {
    pWalk->Channels++;
  }

  // This comes after the counting and before any storing: a node without the flag adds to the
  // topology totals, but it is not copied and does not move the walk to another place.
  if ((pHeader->Header.Flags & PMTT_FLAG_PHYSICAL) == 0) {
    NVDIMM_DBG ("Not a physical element of the topology!");
    return EFI_SUCCESS;
  }

  switch (pHeader->Header.Type) {
    case PMTT_TYPE_SOCKET:
      // Breaking out of the switch is the shared path for nodes that are too short; it leads to
      // the log line and EFI_VOLUME_CORRUPTED at the end. The complete cases all return by
      // themselves.
      if (NodeLength < sizeof (PMTT_SOCKET)) {
        break;
      }
      if (!AppendCopy (&pParsedPmtt->ppSockets, &pParsedPmtt->SocketsNum, pNode, NodeLength, "pParsedPmtt->ppSockets")) {
        return EFI_OUT_OF_RESOURCES;
      }
      // The previous socket's count has to be added before it is replaced. For sockets with 2, 2
      // and 1 children, DieBase is 0, 2 and 4 in turn. The node's NoOfMemoryDevices is taken as
      // its number of dies.
      pWalk->DieBase               += pWalk->PreviousSocketChildren;
      pWalk->PreviousSocketChildren = pHeader->NoOfMemoryDevices;
      pWalk->SocketId               = reinterpret_cast<const PMTT_SOCKET *>(pNode)->SocketId;
      pWalk->DieId                  = 0;
      return EFI_SUCCESS;

    case PMTT_TYPE_IMC:
      if (NodeLength < sizeof (PMTT_IMC)) {
        break;
      }
      if (!AppendCopy (&pParsedPmtt->ppiMCs, &pParsedPmtt->iMCsNum, pNode, NodeLength, "pParsedPmtt->ppiMCs")) {
        return EFI_OUT_OF_RESOURCES;
      }
      pWalk->ImcId     = reinterpret_cast<const PMTT_IMC *>(pNode)->MemControllerId;
      // Channel ids start again under each controller, so a module that comes before any channel
      // node is recorded on channel 0.
      pWalk->ChannelId = 0;
      return EFI_SUCCESS;

    case PMTT_TYPE_VENDOR_SPECIFIC:
      if (NodeLength < sizeof (PMTT_VENDOR_SPECIFIC)) {
        break;
      }
      return AddPmttVendorNode (pParsedPmtt, pNode, NodeLength, pWalk);

    case PMTT_TYPE_MODULE:
      if (NodeLength < sizeof (PMTT_MODULE)) {
        break;
      }
      // All bits of the mask must be set for a module to be skipped; with only some of them set it
      // is recorded. This test has to come first, because AddPmttModule looks at the non-volatile
      // flag alone.
      if ((pHeader->Header.Flags & PMTT_FLAG_RESERVED_MEMORY_TYPE) == PMTT_FLAG_RESERVED_MEMORY_TYPE) {
        NVDIMM_DBG ("Reserved. No indication in PMTT if this module is volatile or non-volatile memory!");
        return EFI_SUCCESS;
      }
      return AddPmttModule (pParsedPmtt, reinterpret_cast<const PMTT_MODULE *>(pNode), pWalk);

    default:
      NVDIMM_WARN ("Unknown type of PMTT table.");
      return EFI_INVALID_PARAMETER;
  }

  NVDIMM_DBG ("PMTT node of type %d is shorter than its fixed part.", (UINT32)pHeader->Header.Type);
  return EFI_VOLUME_CORRUPTED;
}

// Builds a record from a revision 2 PMTT and works out how many controllers each die has and how
// many channels each controller has. Unlike the other two parsers, it clears *ppParsedPmtt before
// looking at the table, so any failure past the argument checks leaves it NULL. On success a
// non-NULL record belongs to the caller, who releases it with FreeParsedPmtt.
EFI_STATUS
ParsePmttTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_PMTT  **ppParsedPmtt
  )
{
  const UINT8  *pBytes;
  PARSED_PMTT  *pParsedPmtt;
  PMTT_WALK    Walk;
  UINT32       Length;
  UINT32       Offset;
  UINT32       NodeLength;
  UINT8        Revision;
  EFI_STATUS   ReturnCode;

  if (pTable == NULL) {
    NVDIMM_ERR_NULL_ARG ("pTable");
    return EFI_INVALID_PARAMETER;
  }

  if (ppParsedPmtt == NULL) {
    NVDIMM_ERR_NULL_ARG ("ppParsedPmtt");
    return EFI_INVALID_PARAMETER;
  }

  *ppParsedPmtt = NULL;
  if (!GetTableLength (pTable, TableSize, &Length)) {
    NVDIMM_DBG ("The PMTT table is shorter than its header says.");
    return EFI_VOLUME_CORRUPTED;
  }

  pBytes = static_cast<const UINT8 *>(pTable);
  if (!IsTableChecksumValid (pBytes, Length)) {
    NVDIMM_DBG ("The checksum of PMTT table is invalid.");
    return EFI_VOLUME_CORRUPTED;
  }

  Revision = static_cast<const ACPI_TABLE_HEADER *>(pTable)->Revision;
  // Success is returned here with *ppParsedPmtt still NULL, so callers must test the pointer as
  // well as the status before they use the record.
  if (Revision == PMTT_TABLE_REVISION_1) {
    NVDIMM_DBG ("Choosing to not parse PMTT table right now, will parse later as needed");
    return EFI_SUCCESS;
  }

  if (Revision != PMTT_TABLE_REVISION_2) {
    NVDIMM_DBG ("PMTT table revision is invalid");
    return EFI_INCOMPATIBLE_VERSION;
  }

  pParsedPmtt = static_cast<PARSED_PMTT *>(AllocateZeroPool (sizeof (PARSED_PMTT)));
  if (pParsedPmtt == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "*ppParsedPmtt");
    return EFI_OUT_OF_RESOURCES;
  }

  *ppParsedPmtt = pParsedPmtt;
  pParsedPmtt->pPmtt = static_cast<ACPI_TABLE_HEAD *>(AllocateCopyOfPool (ACPI_TABLE_HEAD_SIZE, pTable));
  if (pParsedPmtt->pPmtt == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pParsedPmtt->pPmtt");
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Fail;
  }

  // The walk starts at socket, die, controller, channel and slot 0 with all totals at 0; the
  // additions to DieBase and the counters rely on this.
  ZeroBytes (&Walk, sizeof (Walk));
  for (Offset = ACPI_TABLE_HEAD_SIZE; Offset < Length; Offset += NodeLength) {
    ReturnCode = GetSubTableLength (pBytes, Length, Offset, "Length of PMTT common header is zero.", &NodeLength);
    if (EFI_ERROR (ReturnCode)) {
      goto Fail;
    }

    // AddPmttNode reads the type, flags and child count without a size check of its own, so the
    // common header must be complete before the call.
    if (NodeLength < sizeof (PMTT_COMMON_HEADER)) {
      NVDIMM_DBG ("PMTT node at offset %d is shorter than its common header.", Offset);
      ReturnCode = EFI_VOLUME_CORRUPTED;
      goto Fail;
    }

    ReturnCode = AddPmttNode (pParsedPmtt, pBytes + Offset, NodeLength, &Walk);
    if (EFI_ERROR (ReturnCode)) {
      goto Fail;
    }
  }

  // Either total is a divisor below, so a zero has to leave here. The record is still valid, with
  // iMCsNumPerDie and ChannelsNumPeriMC left at 0.
  if (Walk.Dies == 0 || Walk.iMCs == 0) {
    return EFI_SUCCESS;
  }

  // The per-parent numbers only make sense if the totals divide evenly. With 2 dies, 4 controllers
  // and 12 channels the result is 2 controllers per die and 3 channels per controller; with 2 dies
  // and 3 controllers a remainder of 1 fails the table.
  if (Walk.iMCs % Walk.Dies != 0 || Walk.Channels % Walk.iMCs != 0) {
    NVDIMM_ERR ("Topology inconsistent in PMTT table.");
    ReturnCode = EFI_INVALID_PARAMETER;
    goto Fail;
  }

  pParsedPmtt->iMCsNumPerDie     = Walk.iMCs / Walk.Dies;
  pParsedPmtt->ChannelsNumPeriMC = Walk.Channels / Walk.iMCs;
  return EFI_SUCCESS;

// Also reached after a complete walk, when the totals do not divide; the record is then discarded
// even though every node was accepted.
Fail:
  FreeParsedPmtt (ppParsedPmtt);
  return ReturnCode;
}

// Releases a complete or partly built PMTT record and clears the caller's pointer. The NULL that
// ParsePmttTable leaves for a revision 1 table is accepted as well, so callers need not treat that
// case apart.
VOID
FreeParsedPmtt (
  IN OUT PARSED_PMTT  **ppParsedPmtt
  )
{
  PARSED_PMTT  *pParsedPmtt;

  if (ppParsedPmtt == NULL || *ppParsedPmtt == NULL) {
    return;
  }

  pParsedPmtt = *ppParsedPmtt;
  ReleasePool (pParsedPmtt->pPmtt);
  // The counts used here are those of the stored copies in the record, not the walk's totals,
  // which also include nodes that were never stored.
  FreeCopies (&pParsedPmtt->ppSockets, pParsedPmtt->SocketsNum);
  FreeCopies (&pParsedPmtt->ppDies, pParsedPmtt->DiesNum);
  FreeCopies (&pParsedPmtt->ppiMCs, pParsedPmtt->iMCsNum);
  FreeCopies (&pParsedPmtt->ppChannels, pParsedPmtt->ChannelsNum);
  FreeCopies (&pParsedPmtt->ppSlots, pParsedPmtt->SlotsNum);
  FreeCopies (&pParsedPmtt->ppDDRModules, pParsedPmtt->DDRModulesNum);
  FreeCopies (&pParsedPmtt->ppKOLVModules, pParsedPmtt->KOLVModulesNum);
  ReleasePool (pParsedPmtt);
  *ppParsedPmtt = NULL;
}
