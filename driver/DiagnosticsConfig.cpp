/** @file
  The platform configuration check.
**/

#include <driver/DiagnosticsConfig.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/LabelStorageArea.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/LabelStorage.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <driver/Diagnostics.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TopologyOps.h>
#include <shim/DebugLog.h>

namespace {

/// Bytes of the current configuration before its extension tables.
#define CCUR_HEAD_SIZE  56u
/// Bytes of the configuration output before its extension tables.
#define COUT_HEAD_SIZE  48u
/// Bytes of an interleave information table before its identification entries.
#define ISET_HEAD_SIZE  24u

/// No partition size change table.
#define PARTITION_STATUS_NONE  (-1)
/// No interleave information table.
#define INTERLEAVE_STATUS_NONE  255

//
// Configuration-status classes of a module.
//
#define PCD_CLASS_NONE                  0
#define PCD_CLASS_GOAL_DATA_ERROR       1
#define PCD_CLASS_INSUFFICIENT_RESOURCE 2
#define PCD_CLASS_FIRMWARE_ERROR        3
// Classes 4 and 5 are not reported module by module: their entries are gathered over all modules
// and reported once at the end of the check.
#define PCD_CLASS_MISSING_DIMMS         4
#define PCD_CLASS_MISPLACED_DIMMS       5
// Chosen by the current status alone (12 to 15), so no goal input or output table is read for it.
#define PCD_CLASS_CURRENT_CONFIG_ERROR  6
#define PCD_CLASS_UNKNOWN               7

// Reverses the two bytes of an identification field before it is printed, for example 0x8980
// becomes 0x8089.
UINT16
SwapU16 (
  IN UINT16  Value
  )
{
  // The shifts are done in int, so the left shift leaves bits above 15; the cast drops them.
  return (UINT16)((Value >> 8) | (Value << 8));
}

// Reverses all four bytes, as for a serial number: 0x12345678 becomes 0x78563412.
UINT32
SwapU32 (
  IN UINT32  Value
  )
{
  return ((Value & 0xFF) << 24) | ((Value & 0xFF00) << 8) | ((Value >> 8) & 0xFF00) | (Value >> 24);
}

// The common exit for bad arguments. The aborted bit matters as much as the code, because
// RunConfigDiagnostics ends the test on an error only when that bit is set in the sub-test's
// state.
EFI_STATUS
RefuseArguments (
  IN OUT UINT8  *pState OPTIONAL
  )
{
  // The state pointer may itself be the argument that was refused.
  if (pState != NULL) {
    *pState |= DIAG_STATE_ABORTED;
  }
  return EFI_INVALID_PARAMETER;
}

// The shared precondition of the checks that take a module array. It looks at the array and its
// count, not at the entries, so each caller still has to skip NULL entries.
BOOLEAN
BadDimmArguments (
  IN DIMM    **ppDimms,
  IN UINT32  DimmCount,
  IN CHAR16  **ppMessage,
  IN UINT8   *pState
  )
{
  return ppDimms == NULL || DimmCount == 0 || DimmCount > DIAG_MAX_DIMMS || ppMessage == NULL || pState == NULL;
}

/// The name of a configuration output's statuses (string ids 331-345).
UINT16
PcdStatusNameId (
  IN UINT8  ValidationStatus,
  IN INT64  Partition,
  IN UINT8  Iset1,
  IN UINT8  Iset2
  )
{
  // An output can carry two interleave statuses; a value counts when either of them has it.
  auto Iset = [&] (UINT8 Value) { return Iset1 == Value || Iset2 == Value; };

  // The partition and interleave statuses are consulted for validation status 2 only; 6, 7 and 8
  // name their reason by themselves.
  switch (ValidationStatus) {
    case 2:
      // The order of these tests is a priority, since several can hold at once and the first match
      // names the reason. With partition status 3 and interleave status 6 the result is the
      // missing SPA space, because 6 is tested before 3.
      if (Partition == 6) {
        return STR_DIAG_PCD_PMEM_MODULE_FIRMWARE_ERROR;
      }
      if (Partition == 7 || Iset (5)) {
        return STR_DIAG_PCD_INSUFFICIENT_SILICON_RESOURCES;
      }
      if (Iset (6)) {
        return STR_DIAG_PCD_INSUFFICIENT_SPA_SPACE;
      }
      if (Partition == 3 || Iset (3)) {
        return STR_DIAG_PCD_PMEM_MODULE_MISSING_IN_INTERLEAVE_SET;
      }
      if (Partition == 4 || Iset (4)) {
        return STR_DIAG_PCD_MATCHING_INTERLEAVE_SET_NOT_FOUND;
      }
      if (Partition == 5) {
        return STR_DIAG_PCD_EXCEEDS_PARTITION_SIZE;
      }
      if (Iset (9)) {
        return STR_DIAG_PCD_CIN_MISSING_IN_ONE_OR_MORE_PMEM_MODULES;
      }
      if (Iset (10)) {
        return STR_DIAG_PCD_CHANNEL_INTERLEAVE_ACROSS_IMCS_NOT_MATCH;
      }
      if (Partition == 8 || Iset (11)) {
        return STR_DIAG_PCD_UNSUPPORTED_PARTITION_ALIGNMENT;
      }
      if (Iset (12)) {
        return STR_DIAG_PCD_REQUEST_UNSUPPORTED;
      }
      // Reached, for example, when no extension table was found: partition -1 and both interleave
      // statuses 255 match none of the tests.
      return STR_DIAG_PCD_UNKNOWN;
    case 6:
      return STR_DIAG_PCD_NM_FM_RATIO_UNSUPPORTED;
    case 7:
      return STR_DIAG_PCD_CPU_MAX_MEMORY_LIMIT_VIOLATION;
    case 8:
      return STR_DIAG_PCD_POPULATION_VIOLATION;
    default:
      return STR_DIAG_PCD_UNKNOWN;
  }
}

/// The name of a current configuration's status (text of the detail 364).
UINT16
CcurStatusNameId (
  IN UINT16  ConfigStatus
  )
{
  // These are current-configuration numbers and differ from the validation statuses with the same
  // names: 12, 13 and 14 here correspond to 8, 6 and 7 in PcdStatusNameId.
  switch (ConfigStatus) {
    case 12:
      return STR_DIAG_PCD_POPULATION_VIOLATION;
    case 13:
      return STR_DIAG_PCD_NM_FM_RATIO_UNSUPPORTED;
    case 14:
      return STR_DIAG_PCD_CPU_MAX_MEMORY_LIMIT_VIOLATION;
    case 15:
      return STR_DIAG_PCD_POPULATION_VIOLATION_BUT_PM_MAPPED;
    default:
      return STR_DIAG_PCD_UNKNOWN;
  }
}

/// The class of a goal's outcome from the current status S and the output's statuses.
UINT8
GoalClass (
  IN UINT16  ConfigStatus,
  IN UINT8   ValidationStatus,
  IN INT64   Partition,
  IN UINT8   Iset1,
  IN UINT8   Iset2
  )
{
  // Both ends of the range are included. The "no table" value 255 lies outside every range asked
  // for below, so an absent table never matches.
  auto Iset = [&] (UINT8 Low, UINT8 High) {
    return (Iset1 >= Low && Iset1 <= High) || (Iset2 >= Low && Iset2 <= High);
  };

  // The current status decides first, and the output's statuses refine it for 6 and 7 alone. The
  // caller has already taken out 3, 4, 5 and 12 to 15, so these do not arrive here.
  switch (ConfigStatus) {
    case 1:
      // Status 1 gives no class, whatever the output says, and so no failure message.
      return PCD_CLASS_NONE;
    case 0:
    case 2:
      return PCD_CLASS_UNKNOWN;
    case 6:
    case 7:
      // The tests run from the most specific cause to the general one. With partition status 4 and
      // interleave status 5 the class is insufficient resource, although 4 alone would make it a
      // goal data error; with partition -1 and interleave status 11 it is a goal data error.
      if (ValidationStatus == 2) {
        if (Partition == 6) {
          return PCD_CLASS_FIRMWARE_ERROR;
        }
        if (Partition == 7 || Iset (5, 6)) {
          return PCD_CLASS_INSUFFICIENT_RESOURCE;
        }
        if ((Partition >= 3 && Partition <= 5) || Partition == 8 || Iset (3, 4) || Iset (9, 12)) {
          return PCD_CLASS_GOAL_DATA_ERROR;
        }
        return PCD_CLASS_UNKNOWN;
      }
      // Validation statuses 6, 7 and 8 are faults of the requested goal, so the extension tables'
      // statuses are not looked at.
      if (ValidationStatus >= 6 && ValidationStatus <= 8) {
        return PCD_CLASS_GOAL_DATA_ERROR;
      }
      return PCD_CLASS_UNKNOWN;
    case 8:
    case 9:
      return PCD_CLASS_GOAL_DATA_ERROR;
    default:
      return PCD_CLASS_UNKNOWN;
  }
}

/// A table a configuration header names: present when both its size and offset are non-zero.
BOOLEAN
TablePresent (
  IN UINT32  Size,
  IN UINT32  Offset
  )
{
  // Both values are needed: a size without an offset, or the reverse, counts as no table and not
  // as a damaged one.
  return Size != 0 && Offset != 0;
}

/// Where a module is: its PMTT module entry, else its record with die 0.
VOID
ActualDimmLocation (
  IN  DIMM               *pDimm,
  OUT PCD_DIMM_LOCATION  *pLocation
  )
{
  PMTT_MODULE_INFO  *pModule = GetDimmModuleByPidFromPmtt (pDimm->DimmID, gPlatformTables.pParsedPmtt);

  // Clearing first is what gives die 0 in the fallback below, which does not set DieId.
  ZeroBytes (pLocation, sizeof (*pLocation));
  if (pModule != NULL) {
    pLocation->SocketId  = (UINT8)pModule->SocketId;
    pLocation->DieId     = (UINT8)pModule->DieId;
    pLocation->ImcId     = (UINT8)pModule->ImcId;
    pLocation->ChannelId = (UINT8)pModule->ChannelId;
    pLocation->SlotId    = (UINT8)pModule->SlotId;
    return;
  }
  NVDIMM_DBG ("DIMM Module not found in PMTT");
  pLocation->SocketId  = (UINT8)pDimm->SocketId;
  pLocation->ImcId     = (UINT8)pDimm->ImcId;
  pLocation->ChannelId = (UINT8)pDimm->ChannelId;
  // The module record's position on its channel stands in for the slot number of the PMTT entry.
  pLocation->SlotId    = (UINT8)pDimm->ChannelPos;
}

BOOLEAN
SameLocation (
  IN const PCD_DIMM_LOCATION  &Left,
  IN const PCD_DIMM_LOCATION  &Right
  )
{
  // All five coordinates must agree; a difference in the die alone already makes a module
  // misplaced.
  return Left.SocketId == Right.SocketId && Left.DieId == Right.DieId && Left.ImcId == Right.ImcId &&
         Left.ChannelId == Right.ChannelId && Left.SlotId == Right.SlotId;
}

/// Reports every entry of the collected broken sets by its own reason and table revision.
VOID
ReportBrokenInterleaveSets (
  IN     const BROKEN_INTERLEAVE_SET  *pSets,
  IN     UINT32                       SetCount,
  IN OUT CHAR16                       **ppMessage,
  IN OUT UINT8                        *pState
  )
{
  CHAR16  Text[MAX_DIMM_UID_LENGTH];

  // Both loops are bounded by the stored count and by the array size, so a count beyond the
  // capacity cannot lead to a read past the arrays.
  for (UINT32 Set = 0; Set < SetCount && Set < MAX_BROKEN_INTERLEAVE_SETS; ++Set) {
    const BROKEN_INTERLEAVE_SET &Broken = pSets[Set];
    const UINT32 Index = Broken.InterleaveSetIndex;
    for (UINT32 Entry = 0; Entry < Broken.DimmCount && Entry < MAX_BROKEN_ISET_DIMMS; ++Entry) {
      const DIMM_UNIQUE_IDENTIFIER &Id       = Broken.DimmIdentification[Entry];
      const PCD_DIMM_LOCATION      &Expected = Broken.ExpectedLocation[Entry];
      const PCD_DIMM_LOCATION      &Current  = Broken.CurrentLocation[Entry];
      const UINT8                  Revision  = Broken.EntryRevision[Entry];

      // Only revision 2 entries print the four-part identifier; the others print the serial number
      // alone. Multi-byte fields are byte-swapped for display, while the one-byte manufacturing
      // location needs no swap.
      if (Revision == PCD_REVISION_2) {
        UnicodeSFormat (Text, sizeof (Text), u"%04x-%02x-%04x-%08x", (UINT32)SwapU16 (Id.VendorId),
                       (UINT32)Id.ManufacturingLocation, (UINT32)SwapU16 (Id.ManufacturingDate),
                       SwapU32 (Id.SerialNumber));
      } else {
        UnicodeSFormat (Text, sizeof (Text), u"0x%08x", SwapU32 (Id.SerialNumber));
      }
      if (Broken.EntryReason[Entry] == BROKEN_ISET_ENTRY_MISSING) {
        // The revision is that of the table the entry came from, kept per entry, because one set
        // may be described by modules with tables of different revisions.
        if (IS_PCD_REVISION_WITH_LOCATION (Revision)) {
          AddDiagnosticsMessageById (STR_DIAG_CONFIG_BROKEN_ISET_MISSING, DIAG_STATE_FAILED, ppMessage, pState, Index,
                                     (const CHAR16 *)Text, (UINT32)Expected.SocketId, (UINT32)Expected.DieId,
                                     (UINT32)Expected.ImcId, (UINT32)Expected.ChannelId, (UINT32)Expected.SlotId);
        } else {
          // Without location fields there is no expected slot to print, so this text takes just
          // the set index and the identifier.
          AddDiagnosticsMessageById (STR_DIAG_CONFIG_BROKEN_ISET_MOVED, DIAG_STATE_FAILED, ppMessage, pState, Index,
                                     (const CHAR16 *)Text);
        }
      } else if (Broken.EntryReason[Entry] == BROKEN_ISET_ENTRY_MISPLACED && IS_PCD_REVISION_WITH_LOCATION (Revision)) {
        // The arguments are positional: the five numbers of the current location come before the
        // five of the expected one, and the string's format has to keep that order.
        AddDiagnosticsMessageById (STR_DIAG_CONFIG_BROKEN_ISET_MISPLACED, DIAG_STATE_FAILED, ppMessage, pState, Index,
                                   (const CHAR16 *)Text, (UINT32)Current.SocketId, (UINT32)Current.DieId,
                                   (UINT32)Current.ImcId, (UINT32)Current.ChannelId, (UINT32)Current.SlotId,
                                   (UINT32)Expected.SocketId, (UINT32)Expected.DieId, (UINT32)Expected.ImcId,
                                   (UINT32)Expected.ChannelId, (UINT32)Expected.SlotId);
      }
    }
  }
}

}  // namespace

// Builds the detail text that goes into a goal failure message: the validation status with its
// name, then the partition and two interleave statuses. The result is a new pool text the caller
// releases, or NULL when any piece could not be made.
CHAR16 *
FormatPcdTableStatus (
  IN UINT8  ValidationStatus,
  IN INT64  PartitionStatus,
  IN UINT8  InterleaveStatus1,
  IN UINT8  InterleaveStatus2
  )
{
  CHAR16  *pNotAvailable = GetDiagnosticString (STR_DIAG_NOT_AVAILABLE);
  CHAR16  *pName         = GetDiagnosticString (PcdStatusNameId (ValidationStatus, PartitionStatus, InterleaveStatus1,
                                                                 InterleaveStatus2));
  CHAR16  *pFormat       = GetDiagnosticString (STR_DIAG_CONFIG_COUT_STATUS);
  CHAR16  *pPartition    = NULL;
  CHAR16  *pIset1        = NULL;
  CHAR16  *pIset2        = NULL;
  CHAR16  *pResult       = NULL;

  if (pNotAvailable != NULL && pName != NULL && pFormat != NULL) {
    // Each status is turned into text first, so that one string format can take either a number or
    // the "not available" wording. Partition -1 prints the wording, partition 6 prints "6".
    pPartition = (PartitionStatus == PARTITION_STATUS_NONE) ? CatSPrintNew (u"%ls", (const CHAR16 *)pNotAvailable)
                                                            : CatSPrintNew (u"%d", (INT32)PartitionStatus);
    pIset1     = (InterleaveStatus1 == INTERLEAVE_STATUS_NONE) ? CatSPrintNew (u"%ls", (const CHAR16 *)pNotAvailable)
                                                               : CatSPrintNew (u"%d", (UINT32)InterleaveStatus1);
    pIset2     = (InterleaveStatus2 == INTERLEAVE_STATUS_NONE) ? CatSPrintNew (u"%ls", (const CHAR16 *)pNotAvailable)
                                                               : CatSPrintNew (u"%d", (UINT32)InterleaveStatus2);
    if (pPartition != NULL && pIset1 != NULL && pIset2 != NULL) {
      pResult = CatSPrintNew (pFormat, (UINT32)ValidationStatus, (const CHAR16 *)pName, (const CHAR16 *)pPartition,
                              (const CHAR16 *)pIset1, (const CHAR16 *)pIset2);
    }
  }
  // Every intermediate text is released here on success and on failure alike; those never made are
  // still NULL and are skipped.
  CHAR16 *pTexts[] = { pNotAvailable, pName, pFormat, pPartition, pIset1, pIset2 };
  for (CHAR16 *pText : pTexts) {
    if (pText != NULL) {
      ReleasePool (pText);
    }
  }
  return pResult;
}

// Adds the entries of one module's current configuration that are missing or misplaced to the sets
// gathered so far. The caller keeps the array and the count across its calls, so a set named by
// several modules ends up as one record. With IsMissing the test is absence from the driver's
// module list, otherwise a location that differs from the recorded one.
EFI_STATUS
UpdateBrokenInterleaveSets (
  IN     PCD_CURRENT_CONFIG     *pCurrentConfig,
  IN     BOOLEAN                IsMissing,
  IN OUT BROKEN_INTERLEAVE_SET  *pBrokenSets,
  IN OUT UINT32                 *pBrokenSetCount
  )
{
  const UINT8        *pBytes     = (const UINT8 *)pCurrentConfig;
  PCAT_TABLE_HEADER  *pExtension = NULL;
  UINT32             Offset      = CCUR_HEAD_SIZE;
  UINT32             Length      = 0;
  UINT8              Revision    = 0;
  LIST_ENTRY         *pDimmList  = NULL;
  EFI_STATUS         WalkCode    = EFI_SUCCESS;

  // The incoming count is checked as well, since it bounds the search and the append below.
  if (pCurrentConfig == NULL || pBrokenSets == NULL || pBrokenSetCount == NULL ||
      *pBrokenSetCount > MAX_BROKEN_INTERLEAVE_SETS || gNvmDimmData == NULL) {
    NVDIMM_DBG ("Invalid Parameter");
    return EFI_INVALID_PARAMETER;
  }
  Revision = pCurrentConfig->Header.Revision;
  if (!IS_PCD_REVISION_SUPPORTED (Revision)) {
    NVDIMM_DBG ("Error: Invalid revision value %d for PCD Current Config table.", (UINT32)Revision);
    return EFI_INVALID_PARAMETER;
  }
  // A misplaced module can be found only by comparing locations, and this revision records none.
  // That is a success with nothing added, not an error.
  if (!IsMissing && !IS_PCD_REVISION_WITH_LOCATION (Revision)) {
    NVDIMM_DBG ("DIMM Location details of any interleave set in CCUR table not available.");
    return EFI_SUCCESS;
  }
  Length = pCurrentConfig->Header.Length;
  // A table no longer than its fixed head has no extension tables to walk.
  if (Length <= CCUR_HEAD_SIZE) {
    return EFI_SUCCESS;
  }
  pDimmList = &gNvmDimmData->PMEMDev.Dimms;

  for (;;) {
    // Every extension table and its entries must lie within the table's Length.
    WalkCode = GetPcdExtensionTable (pCurrentConfig, Length, Offset, &pExtension);
    // The normal end of the walk: no further extension table at this offset.
    if (WalkCode == EFI_NOT_FOUND) {
      break;
    }
    // A damaged extension table stops the walk, but entries gathered before it stay and the
    // function still returns success.
    if (EFI_ERROR (WalkCode)) {
      NVDIMM_DBG ("Extension table of CCUR runs past the table at offset %d", Offset);
      break;
    }
    if (pExtension->Type == PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE) {
      // Partition tables name no modules of a set, so the walk steps over them by their own
      // length.
      Offset += pExtension->Length;
      continue;
    }
    if (pExtension->Type != PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE) {
      NVDIMM_DBG ("Unknown table discovered in CCUR");
      // The walk does not go on past a table of unknown type; what was collected up to here is
      // kept.
      return EFI_SUCCESS;
    }

    const INTERLEAVE_INFORMATION_TABLE *pIset = (const INTERLEAVE_INFORMATION_TABLE *)pExtension;
    const UINT32 EntryCount = pIset->NumOfDimmsInInterleaveSet;
    for (UINT32 Entry = 0; Entry < EntryCount; ++Entry) {
      // Entries follow the table's 24-byte head. For a first table at offset 56, entry 0 starts at
      // 80 and entry 1 at 80 plus the size of one entry.
      const UINT32 EntryOffset = Offset + ISET_HEAD_SIZE + Entry * (UINT32)sizeof (DIMM_IDENTIFICATION_INFORMATION);
      // The entry count comes from the stored data and may promise more than the table holds, so
      // each entry must end within the table's length. The sum is made in 64 bits so that it
      // cannot wrap around.
      if ((UINT64)EntryOffset + sizeof (DIMM_IDENTIFICATION_INFORMATION) > (UINT64)Offset + pExtension->Length) {
        break;
      }
      DIMM_IDENTIFICATION_INFORMATION Info;
      // A local copy lets the fields be read without relying on the alignment of the entry inside
      // the table.
      CopyBytes (&Info, pBytes + EntryOffset, sizeof (Info));

      DIMM_UNIQUE_IDENTIFIER Ident;
      PCD_DIMM_LOCATION      Expected;
      PCD_DIMM_LOCATION      Current;
      // Revision 1 fills in the serial number alone, and the whole identifier is stored later, so
      // the other fields must not hold stray stack data.
      ZeroBytes (&Ident, sizeof (Ident));
      ZeroBytes (&Expected, sizeof (Expected));
      ZeroBytes (&Current, sizeof (Current));

      DIMM *pDimm = NULL;
      // Revision 1 knows a module by its serial number only; the later revisions use the full
      // unique identifier, and those with locations also give the place where the module was
      // expected.
      if (Revision == PCD_REVISION_1) {
        Ident.SerialNumber = Info.DimmIdentification.Version1.DimmSerialNumber;
        pDimm              = GetDimmBySerialNumber (pDimmList, Ident.SerialNumber);
      } else {
        Ident = Info.DimmIdentification.Version2.DimmUniqueIdentifer;
        pDimm = GetDimmByUniqueIdentifier (pDimmList, Ident);
        if (IS_PCD_REVISION_WITH_LOCATION (Revision)) {
          Expected = Info.DimmIdentification.Version3.DimmLocation;
        }
      }

      if (IsMissing) {
        // A module present in the driver's list is not missing, whatever slot it sits in.
        if (pDimm != NULL) {
          continue;
        }
      } else {
        // The status said that modules were misplaced, so each one should be in the list. One that
        // is not contradicts the status, and the caller aborts the sub-test on this error.
        if (pDimm == NULL) {
          NVDIMM_DBG ("DIMM ID missing from DIMM Inventory. Incorrect Config Status value!");
          return EFI_INVALID_PARAMETER;
        }
        ActualDimmLocation (pDimm, &Current);
        // A set with one misplaced module also lists its correctly placed ones; these are left
        // out.
        if (SameLocation (Current, Expected)) {
          continue;
        }
      }

      // The set of this index, appended when new.
      UINT32 Set = 0;
      for (Set = 0; Set < *pBrokenSetCount; ++Set) {
        if (pBrokenSets[Set].InterleaveSetIndex == pIset->InterleaveSetIndex) {
          break;
        }
      }
      // The search ran to its end without a match, so Set is now the index of the first free
      // record.
      if (Set == *pBrokenSetCount) {
        // With the array full, entries of new sets are dropped, while the loop goes on so that
        // entries of known sets can still be added.
        if (*pBrokenSetCount >= MAX_BROKEN_INTERLEAVE_SETS) {
          continue;
        }
        // Clearing the record starts its DimmCount at 0, which the duplicate search and the append
        // below depend on.
        ZeroBytes (&pBrokenSets[Set], sizeof (pBrokenSets[Set]));
        pBrokenSets[Set].InterleaveSetIndex = pIset->InterleaveSetIndex;
        (*pBrokenSetCount)++;
      }
      BROKEN_INTERLEAVE_SET &Broken = pBrokenSets[Set];
      BOOLEAN Known = FALSE;
      // Each remaining module of a set carries its own copy of the set's description. Three
      // modules that all name the same missing fourth must leave one entry, not three.
      for (UINT32 Named = 0; Named < Broken.DimmCount && Named < MAX_BROKEN_ISET_DIMMS; ++Named) {
        const DIMM_UNIQUE_IDENTIFIER &Other = Broken.DimmIdentification[Named];
        if (Revision == PCD_REVISION_1) {
          Known = Other.SerialNumber == Ident.SerialNumber;
        } else {
          Known = CompareBytes (&Other, &Ident, sizeof (Ident)) == 0;
        }
        if (Known) {
          break;
        }
      }
      // A module already named keeps its first reason and locations. A full record silently takes
      // no more entries.
      if (Known || Broken.DimmCount >= MAX_BROKEN_ISET_DIMMS) {
        continue;
      }
      Broken.DimmIdentification[Broken.DimmCount] = Ident;
      if (IS_PCD_REVISION_WITH_LOCATION (Revision)) {
        Broken.ExpectedLocation[Broken.DimmCount] = Expected;
        // A missing module has no current location; the field stays zero and the report for
        // missing modules does not print it.
        if (!IsMissing) {
          Broken.CurrentLocation[Broken.DimmCount] = Current;
        }
      }
      Broken.EntryReason[Broken.DimmCount]   = IsMissing ? BROKEN_ISET_ENTRY_MISSING : BROKEN_ISET_ENTRY_MISPLACED;
      Broken.EntryRevision[Broken.DimmCount] = Revision;
      // Raised last, because the count is the index of the entry being written above.
      Broken.DimmCount++;
    }
    Offset += pExtension->Length;
  }
  return EFI_SUCCESS;
}

// Reports the modules the driver marked non-functional. It walks the driver's own list and not the
// array given to the test.
EFI_STATUS
CheckUninitializedDimms (
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState,
  IN     UINT8   DimmIdPreference
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  CHAR16      Uid[DIAG_DIMM_ID_LENGTH];
  CHAR16      Id[DIAG_DIMM_ID_LENGTH];
  LIST_ENTRY  *pHead     = NULL;
  LIST_ENTRY  *pNode     = NULL;
  DIMM        *pDimm     = NULL;

  if (ppMessage == NULL || pState == NULL || gNvmDimmData == NULL) {
    return RefuseArguments (pState);
  }
  pHead = &gNvmDimmData->PMEMDev.Dimms;
  // The list is circular and ends when the walk is back at its head; an empty list leads there at
  // once. The NULL test covers a list whose links were never set.
  for (pNode = pHead->ForwardLink; pNode != NULL && pNode != pHead; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!pDimm->NonFunctional) {
      continue;
    }
    ReturnCode = GetDiagnosticDimmId (pDimm, DimmIdPreference, Uid, Id);
    // Without an identifier there is nothing to name in the message, so the module is passed over.
    // The aborted bit is not set, and the test goes on.
    if (EFI_ERROR (ReturnCode)) {
      continue;
    }
    ReturnCode = AddDiagnosticsMessageById (STR_DIAG_CONFIG_DIMM_INIT_FAILED, DIAG_STATE_FAILED, ppMessage, pState,
                                            (const CHAR16 *)Id);
  }
  return ReturnCode;
}

// Compares each module's UID with those after it and reports every repeated UID once, with the
// number of modules that share it. A UID that cannot be read aborts the check, since the
// comparison would then be incomplete.
EFI_STATUS
CheckDimmUIDDuplication (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS  ReturnCode = EFI_SUCCESS;
  CHAR16      (*pReported)[MAX_DIMM_UID_LENGTH] = NULL;
  UINT32      ReportedRoom  = 0;
  UINT32      ReportedCount = 0;
  CHAR16      Uid[MAX_DIMM_UID_LENGTH];
  CHAR16      OtherUid[MAX_DIMM_UID_LENGTH];
  UINT32      Index    = 0;
  UINT32      Later    = 0;
  UINT32      Seen     = 0;
  UINT32      Count    = 0;

  if (BadDimmArguments (ppDimms, DimmCount, ppMessage, pState)) {
    return RefuseArguments (pState);
  }
  // Each reported UID stands for at least two modules.
  ReportedRoom = DimmCount / 2 + 1;
  // Five modules can hold at most two repeated UIDs, and get three rows. The extra row also keeps
  // the allocation from being empty when there is a single module.
  pReported    = (CHAR16 (*)[MAX_DIMM_UID_LENGTH])AllocateZeroPool (sizeof (*pReported) * ReportedRoom);
  if (pReported == NULL) {
    *pState |= DIAG_STATE_ABORTED;
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < DimmCount; ++Index) {
    if (ppDimms[Index] == NULL) {
      continue;
    }
    ReturnCode = GetDimmUid (ppDimms[Index], Uid, MAX_DIMM_UID_LENGTH);
    if (EFI_ERROR (ReturnCode)) {
      *pState |= DIAG_STATE_ABORTED;
      goto Finish;
    }
    // Skips a UID whose group was already counted. For the UIDs A, B, A, A the first A reports a
    // count of 3, and the third and fourth modules stop here.
    for (Seen = 0; Seen < ReportedCount; ++Seen) {
      // UIDs are compared without regard to case, here and in the count below.
      if (StrICmp (pReported[Seen], Uid) == 0) {
        break;
      }
    }
    if (Seen < ReportedCount) {
      continue;
    }
    // The module counts itself. Looking at later modules is enough, as an earlier equal one would
    // have reported this UID already.
    Count = 1;
    for (Later = Index + 1; Later < DimmCount; ++Later) {
      if (ppDimms[Later] == NULL) {
        continue;
      }
      ReturnCode = GetDimmUid (ppDimms[Later], OtherUid, MAX_DIMM_UID_LENGTH);
      if (EFI_ERROR (ReturnCode)) {
        *pState |= DIAG_STATE_ABORTED;
        goto Finish;
      }
      if (StrICmp (Uid, OtherUid) == 0) {
        Count++;
      }
    }
    if (Count >= 2) {
      if (ReportedCount < ReportedRoom) {
        // At most one character less than the row is copied, which leaves room for the terminator.
        StrnCpyS (pReported[ReportedCount], MAX_DIMM_UID_LENGTH, Uid, MAX_DIMM_UID_LENGTH - 1);
        ReportedCount++;
      }
      AddDiagnosticsMessageById (STR_DIAG_CONFIG_DUPLICATE_SERIAL, DIAG_STATE_FAILED, ppMessage, pState, Count,
                                 (const CHAR16 *)Uid);
    }
  }

// Both the normal end and the aborts come through here, so the table of reported UIDs is released
// in each case.
Finish:
  ReleasePool (pReported);
  return ReturnCode;
}

// Tries to read the label storage area of each module and reports those where this fails. The
// contents are not examined here: each area is released right after the read.
EFI_STATUS
CheckNamespaceLabelAreaIndex (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS          ReturnCode = EFI_SUCCESS;
  LABEL_STORAGE_AREA  *pLsa      = NULL;
  CHAR16              Uid[DIAG_DIMM_ID_LENGTH];
  CHAR16              Id[DIAG_DIMM_ID_LENGTH];

  if (BadDimmArguments (ppDimms, DimmCount, ppMessage, pState)) {
    return RefuseArguments (pState);
  }
  for (UINT32 Index = 0; Index < DimmCount; ++Index) {
    if (ppDimms[Index] == NULL) {
      continue;
    }
    ReturnCode = GetDiagnosticDimmId (ppDimms[Index], DimmIdPreference, Uid, Id);
    if (EFI_ERROR (ReturnCode)) {
      continue;
    }
    ReturnCode = ReadLabelStorageArea (ppDimms[Index]->DimmID, &pLsa);
    // EFI_NOT_FOUND is let through without a message. Other errors add a failed finding, but not
    // the aborted bit, so the remaining modules and sub-tests still run.
    if (EFI_ERROR (ReturnCode) && ReturnCode != EFI_NOT_FOUND) {
      AddDiagnosticsMessageById (STR_DIAG_CONFIG_NAMESPACE_INFO_UNAVAILABLE, DIAG_STATE_FAILED, ppMessage, pState);
    }
    FreeLabelStorageData (&pLsa);
  }
  return ReturnCode;
}

// Puts each module's stored configuration into one class and reports by class. The current
// configuration's status decides first; the goal's input and output are read only when that status
// leaves the matter open. Goal and current-configuration errors are reported at once, while
// missing and misplaced modules are collected in pBrokenSets and reported after the loop.
EFI_STATUS
CheckPlatformConfigurationData (
  IN     DIMM    **ppDimms,
  IN     UINT32  DimmCount,
  IN     UINT8   DimmIdPreference,
  IN OUT CHAR16  **ppMessage,
  IN OUT UINT8   *pState
  )
{
  EFI_STATUS                ReturnCode   = EFI_SUCCESS;
  BROKEN_INTERLEAVE_SET     *pBrokenSets = NULL;
  UINT32                    BrokenCount  = 0;
  PCD_CONFIGURATION_HEADER  *pPcd        = NULL;
  UINT32                    DataSize     = 0;
  PCD_CURRENT_CONFIG        *pCcur       = NULL;
  PCD_CONFIG_INPUT          *pCin        = NULL;
  PCD_CONFIG_OUTPUT         *pCout       = NULL;
  PCAT_TABLE_HEADER         *pExtension  = NULL;
  CHAR16                    *pDetail     = NULL;
  CHAR16                    *pName       = NULL;
  CHAR16                    Uid[DIAG_DIMM_ID_LENGTH];
  CHAR16                    Id[DIAG_DIMM_ID_LENGTH];
  UINT8                     Class        = PCD_CLASS_NONE;
  UINT16                    ConfigStatus = 0;
  INT64                     Partition    = PARTITION_STATUS_NONE;
  UINT8                     Iset1        = INTERLEAVE_STATUS_NONE;
  UINT8                     Iset2        = INTERLEAVE_STATUS_NONE;
  BOOLEAN                   FirstIset    = TRUE;
  UINT32                    Offset       = 0;
  UINT16                    MessageId    = 0;

  if (BadDimmArguments (ppDimms, DimmCount, ppMessage, pState)) {
    return RefuseArguments (pState);
  }
  // One array serves all modules, so that the same set seen from several of them is merged.
  pBrokenSets = (BROKEN_INTERLEAVE_SET *)AllocateZeroPool (sizeof (*pBrokenSets) * MAX_BROKEN_INTERLEAVE_SETS);
  if (pBrokenSets == NULL) {
    *pState |= DIAG_STATE_ABORTED;
    return EFI_OUT_OF_RESOURCES;
  }

  for (UINT32 Index = 0; Index < DimmCount; ++Index) {
    Class = PCD_CLASS_NONE;
    pCcur = NULL;
    pCin  = NULL;
    pCout = NULL;
    // The previous module's data is released at the top of the round, because the many "continue"
    // paths below skip the end of the loop. The last module's data is released at Finish.
    if (pPcd != NULL) {
      ReleasePool (pPcd);
      pPcd = NULL;
    }
    if (ppDimms[Index] == NULL) {
      continue;
    }
    ReturnCode = GetDiagnosticDimmId (ppDimms[Index], DimmIdPreference, Uid, Id);
    if (EFI_ERROR (ReturnCode)) {
      continue;
    }

    DataSize   = 0;
    ReturnCode = GetPlatformConfigDataOemPartition (ppDimms[Index], TRUE, &pPcd, &DataSize);
    // A successful read is not enough: the data must exist and hold at least the header, whose
    // sizes and offsets are used next.
    if (EFI_ERROR (ReturnCode) || pPcd == NULL || DataSize < sizeof (PCD_CONFIGURATION_HEADER)) {
      AddDiagnosticsMessageById (STR_DIAG_CONFIG_INVALID_PCD, DIAG_STATE_FAILED, ppMessage, pState,
                                 (const CHAR16 *)Id);
      // Gives data that is too short an error code of its own, as the read itself reported
      // success.
      if (!EFI_ERROR (ReturnCode)) {
        ReturnCode = EFI_VOLUME_CORRUPTED;
      }
      continue;
    }

    // A module that was never configured is a normal condition: it gets a message with the OK
    // state.
    if (!TablePresent (pPcd->CurrentConfDataSize, pPcd->CurrentConfStartOffset)) {
      AddDiagnosticsMessageById (STR_DIAG_CONFIG_NOT_CONFIGURED, DIAG_STATE_OK, ppMessage, pState, (const CHAR16 *)Id);
      NVDIMM_WARN ("There is no Current Config table");
      continue;
    }
    // Held to the bytes really read: a table past them is invalid.
    if (GetPcdCurrentConfig (pPcd, DataSize, &pCcur) != EFI_SUCCESS || pCcur == NULL) {
      ReturnCode = EFI_VOLUME_CORRUPTED;
      AddDiagnosticsMessageById (STR_DIAG_CONFIG_INVALID_PCD, DIAG_STATE_FAILED, ppMessage, pState,
                                 (const CHAR16 *)Id);
      continue;
    }
    ConfigStatus = pCcur->ConfigStatus;

    // For statuses 3, 4, 5 and 12 to 15 the cause lies in the current configuration, so goal
    // tables are neither needed nor required to exist.
    if (ConfigStatus == 3) {
      Class = PCD_CLASS_MISSING_DIMMS;
    } else if (ConfigStatus == 4 || ConfigStatus == 5) {
      Class = PCD_CLASS_MISPLACED_DIMMS;
    } else if (ConfigStatus >= 12 && ConfigStatus <= 15) {
      Class = PCD_CLASS_CURRENT_CONFIG_ERROR;
    } else {
      // No input table means no goal was requested, so there is nothing to judge and no message.
      if (!TablePresent (pPcd->ConfInputDataSize, pPcd->ConfInputDataOffset)) {
        NVDIMM_WARN ("There is no Input Config table");
        continue;
      }
      if (GetPcdConfInput (pPcd, DataSize, &pCin) != EFI_SUCCESS || pCin == NULL) {
        ReturnCode = EFI_VOLUME_CORRUPTED;
        AddDiagnosticsMessageById (STR_DIAG_CONFIG_INVALID_PCD, DIAG_STATE_FAILED, ppMessage, pState,
                                   (const CHAR16 *)Id);
        continue;
      }
      // A requested goal without an output has not been processed yet; this is information, not a
      // failure.
      if (!TablePresent (pPcd->ConfOutputDataSize, pPcd->ConfOutputDataOffset)) {
        AddDiagnosticsMessageById (STR_DIAG_CONFIG_GOAL_NOT_APPLIED, DIAG_STATE_OK, ppMessage, pState,
                                   (const CHAR16 *)Id);
        NVDIMM_WARN ("There is no Output Config table");
        continue;
      }
      if (GetPcdConfOutput (pPcd, DataSize, &pCout) != EFI_SUCCESS || pCout == NULL) {
        ReturnCode = EFI_VOLUME_CORRUPTED;
        AddDiagnosticsMessageById (STR_DIAG_CONFIG_INVALID_PCD, DIAG_STATE_FAILED, ppMessage, pState,
                                   (const CHAR16 *)Id);
        continue;
      }
      // An output answers the input with the same sequence number. With input 5 and output 4 the
      // newest goal is still pending. Classification goes on afterwards, so a failure can be
      // reported besides this message.
      if (pCin->SequenceNumber != pCout->SequenceNumber) {
        AddDiagnosticsMessageById (STR_DIAG_CONFIG_GOAL_NOT_APPLIED, DIAG_STATE_OK, ppMessage, pState,
                                   (const CHAR16 *)Id);
      }

      // Set anew for each module; otherwise a module whose output lacks a table would be judged by
      // the statuses of the one before it.
      Partition = PARTITION_STATUS_NONE;
      Iset1     = INTERLEAVE_STATUS_NONE;
      Iset2     = INTERLEAVE_STATUS_NONE;
      FirstIset = TRUE;
      Offset    = COUT_HEAD_SIZE;
      // The walk stays within the output's Length, which lies within the data.
      while (GetPcdExtensionTable (pCout, pCout->Header.Length, Offset, &pExtension) == EFI_SUCCESS) {
        if (pExtension->Type == PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE) {
          // Should there be several partition tables, the last one's status counts.
          Partition = ((const PARTITION_SIZE_CHANGE_TABLE *)pExtension)->PartitionSizeChangeStatus;
        } else if (pExtension->Type == PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE) {
          if (IS_PCD_REVISION_SUPPORTED (pCout->Header.Revision)) {
            const UINT8 Status = ((const INTERLEAVE_INFORMATION_TABLE *)pExtension)->InterleaveChangeStatus;
            // The first interleave table fills Iset1 and any later one Iset2, so a third table
            // would replace the status of the second.
            if (FirstIset) {
              Iset1     = Status;
              FirstIset = FALSE;
            } else {
              Iset2 = Status;
            }
          }
        } else {
          NVDIMM_DBG ("Unknown table discovered in COUT");
          // Leaves the walk; the statuses read before the unknown table are still used for the
          // class.
          break;
        }
        Offset += pExtension->Length;
      }
      Class = GoalClass (ConfigStatus, pCout->ValidationStatus, Partition, Iset1, Iset2);
    }

    switch (Class) {
      case PCD_CLASS_GOAL_DATA_ERROR:
      case PCD_CLASS_INSUFFICIENT_RESOURCE:
      case PCD_CLASS_FIRMWARE_ERROR:
      case PCD_CLASS_UNKNOWN:
        // These four classes share the same detail text and differ only in the message around it.
        MessageId = (Class == PCD_CLASS_GOAL_DATA_ERROR)         ? STR_DIAG_CONFIG_GOAL_DATA_ERROR
                    : (Class == PCD_CLASS_INSUFFICIENT_RESOURCE) ? STR_DIAG_CONFIG_INSUFFICIENT_RESOURCES
                    : (Class == PCD_CLASS_FIRMWARE_ERROR)        ? STR_DIAG_CONFIG_FIRMWARE_ERROR
                                                                 : STR_DIAG_CONFIG_UNKNOWN_REASON;
        // The classes 1, 2, 3 and 7 come from a configuration output.
        pDetail = FormatPcdTableStatus ((pCout != NULL) ? pCout->ValidationStatus : 0, Partition, Iset1, Iset2);
        if (pDetail != NULL) {
          AddDiagnosticsMessageById (MessageId, DIAG_STATE_FAILED, ppMessage, pState, (const CHAR16 *)Id,
                                     (const CHAR16 *)pDetail);
          ReleasePool (pDetail);
          pDetail = NULL;
        }
        break;
      case PCD_CLASS_CURRENT_CONFIG_ERROR:
        // The detail is made in two steps, first the status name and then the text that holds it.
        // pDetail is NULL on entry, since each branch that sets it also clears it.
        pName = GetDiagnosticString (CcurStatusNameId (ConfigStatus));
        if (pName != NULL) {
          CHAR16 *pFormat = GetDiagnosticString (STR_DIAG_CONFIG_CCUR_STATUS);
          if (pFormat != NULL) {
            pDetail = CatSPrintNew (pFormat, (UINT32)ConfigStatus, (const CHAR16 *)pName);
            ReleasePool (pFormat);
          }
          ReleasePool (pName);
          pName = NULL;
        }
        if (pDetail != NULL) {
          AddDiagnosticsMessageById (STR_DIAG_CONFIG_CURRENT_CONFIG_ERROR, DIAG_STATE_FAILED, ppMessage, pState,
                                     (const CHAR16 *)Id, (const CHAR16 *)pDetail);
          ReleasePool (pDetail);
          pDetail = NULL;
        }
        break;
      case PCD_CLASS_MISSING_DIMMS:
      case PCD_CLASS_MISPLACED_DIMMS:
        ReturnCode = UpdateBrokenInterleaveSets (pCcur, Class == PCD_CLASS_MISSING_DIMMS, pBrokenSets, &BrokenCount);
        // An error here ends the whole check. The jump passes over the report below, so sets
        // gathered from earlier modules are not reported either.
        if (EFI_ERROR (ReturnCode)) {
          NVDIMM_DBG ("Unable to update broken interleave sets");
          *pState |= DIAG_STATE_ABORTED;
          goto Finish;
        }
        break;
      // Class 0 arrives here: the module's goal gave nothing to report.
      default:
        break;
    }
  }

  // Must wait until all modules were read, because each of them can add entries to the same set.
  ReportBrokenInterleaveSets (pBrokenSets, BrokenCount, ppMessage, pState);

Finish:
  if (pPcd != NULL) {
    ReleasePool (pPcd);
  }
  ReleasePool (pBrokenSets);
  return ReturnCode;
}

// Runs the five sub-tests in a fixed order, each with its own name, message and state slot in the
// result. Findings such as a failed or warning state do not stop the run; an aborted sub-test
// does, and the ones after it then keep no name and no message.
EFI_STATUS
RunConfigDiagnostics (
  IN     DIMM              **ppDimms,
  IN     UINT32            DimmCount,
  IN     UINT8             DimmIdPreference,
  IN OUT DIAG_TEST_RESULT  *pResult
  )
{
  EFI_STATUS                ReturnCode = EFI_SUCCESS;
  SYSTEM_CAPABILITIES_INFO  SysCap;
  BOOLEAN                   ConfigChangeSupported = FALSE;
  CHAR16                    **ppMessages = NULL;
  UINT8                     *pStates     = NULL;

  if (pResult == NULL || DimmCount > DIAG_MAX_DIMMS) {
    NVDIMM_DBG ("The platform configuration diagnostics test aborted due to an internal error.");
    return EFI_INVALID_PARAMETER;
  }
  // With nothing to test the result is OK. The message goes to the test itself and not to a
  // sub-test, and no sub-test is named.
  if (ppDimms == NULL || DimmCount == 0 || GetManageableDimmsCount (ppDimms, DimmCount) == 0) {
    AddDiagnosticsMessageById (STR_DIAG_CONFIG_NO_MANAGEABLE_DIMMS, DIAG_STATE_OK, &pResult->Message, &pResult->State);
    return EFI_SUCCESS;
  }
  ppMessages = pResult->SubTestMessage;
  pStates    = pResult->SubTestState;

  // A sub-test that aborted ends the test with the internal-error message.
  auto Aborted = [&] (UINT32 SubTest, EFI_STATUS Code, const CHAR8 *pLog) -> BOOLEAN {
    if (!EFI_ERROR (Code)) {
      return FALSE;
    }
    NVDIMM_DBG ("%s", pLog);
    // An error code without the aborted bit means the check did its work and recorded its
    // findings; it is logged and the next sub-test runs. The bit is read after the check has
    // returned, as the call is an argument of this lambda.
    if ((pStates[SubTest] & DIAG_STATE_ABORTED) == 0) {
      return FALSE;
    }
    AddDiagnosticsMessageById (STR_DIAG_CONFIG_ABORTED, DIAG_STATE_ABORTED, &ppMessages[SubTest], &pStates[SubTest]);
    // Sets the captured variable of the enclosing function, which the caller returns as soon as
    // this lambda answers TRUE.
    ReturnCode = Code;
    return TRUE;
  };

  // The name is set before the check runs, so an aborted sub-test still has one. It is a new pool
  // text that belongs to the result and is released with it.
  pResult->SubTestName[CONFIG_SUBTEST_DIMM_SPECS] = CatSPrintNew (u"PMem module specs");
  if (Aborted (CONFIG_SUBTEST_DIMM_SPECS,
               CheckUninitializedDimms (&ppMessages[CONFIG_SUBTEST_DIMM_SPECS], &pStates[CONFIG_SUBTEST_DIMM_SPECS],
                                        DimmIdPreference),
               "The check for uninitialized dimms failed.")) {
    return ReturnCode;
  }

  pResult->SubTestName[CONFIG_SUBTEST_DUPLICATE_DIMM] = CatSPrintNew (u"Duplicate PMem module");
  if (Aborted (CONFIG_SUBTEST_DUPLICATE_DIMM,
               CheckDimmUIDDuplication (ppDimms, DimmCount, &ppMessages[CONFIG_SUBTEST_DUPLICATE_DIMM],
                                        &pStates[CONFIG_SUBTEST_DUPLICATE_DIMM]),
               "The check for duplicate UID numbers failed.")) {
    return ReturnCode;
  }

  pResult->SubTestName[CONFIG_SUBTEST_SYSTEM_CAP] = CatSPrintNew (u"System Capability");
  // Needed because the status of the call below is ignored: after a failure the pointers must read
  // as NULL and AdrSupported as 0.
  ZeroBytes (&SysCap, sizeof (SysCap));
  // Its status is not used: what could not be read reads as unsupported.
  GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &SysCap);
  // The two arrays are not used by this test, but they come back as pool memory that the caller
  // has to release.
  if (SysCap.pInterleaveFormatsSupported != NULL) {
    ReleasePool (SysCap.pInterleaveFormatsSupported);
  }
  if (SysCap.pInterleaveSize != NULL) {
    ReleasePool (SysCap.pInterleaveSize);
  }
  if (SysCap.AdrSupported == 0) {
    AddDiagnosticsMessageById (STR_DIAG_CONFIG_ADR_NOT_SUPPORTED, DIAG_STATE_FAILED,
                               &ppMessages[CONFIG_SUBTEST_SYSTEM_CAP], &pStates[CONFIG_SUBTEST_SYSTEM_CAP]);
  }
  EFI_STATUS CapCode = CheckIfBiosSupportsConfigChange (&ConfigChangeSupported);
  // Only this code aborts the sub-test. After any other error the flag decides, and it starts as
  // FALSE, which leads to the warning.
  if (CapCode == EFI_LOAD_ERROR) {
    pStates[CONFIG_SUBTEST_SYSTEM_CAP] |= DIAG_STATE_ABORTED;
  } else if (!ConfigChangeSupported) {
    AddDiagnosticsMessageById (STR_DIAG_CONFIG_PROVISIONING_NOT_ALLOWED, DIAG_STATE_WARNING,
                               &ppMessages[CONFIG_SUBTEST_SYSTEM_CAP], &pStates[CONFIG_SUBTEST_SYSTEM_CAP]);
  }
  if (Aborted (CONFIG_SUBTEST_SYSTEM_CAP, CapCode, "The check for System supported capabilities failed.")) {
    return ReturnCode;
  }

  pResult->SubTestName[CONFIG_SUBTEST_NAMESPACE_LSA] = CatSPrintNew (u"Namespace LSA");
  if (Aborted (CONFIG_SUBTEST_NAMESPACE_LSA,
               CheckNamespaceLabelAreaIndex (ppDimms, DimmCount, DimmIdPreference,
                                             &ppMessages[CONFIG_SUBTEST_NAMESPACE_LSA],
                                             &pStates[CONFIG_SUBTEST_NAMESPACE_LSA]),
               "The check for Namespace label retrieve failed.")) {
    return ReturnCode;
  }

  pResult->SubTestName[CONFIG_SUBTEST_PCD] = CatSPrintNew (u"PCD");
  if (Aborted (CONFIG_SUBTEST_PCD,
               CheckPlatformConfigurationData (ppDimms, DimmCount, DimmIdPreference, &ppMessages[CONFIG_SUBTEST_PCD],
                                               &pStates[CONFIG_SUBTEST_PCD]),
               "The check for platform configuration data failed.")) {
    return ReturnCode;
  }
  // Success means that the sub-tests ran to the end, not that they found nothing; the outcome is
  // in the sub-test states.
  return EFI_SUCCESS;
}
