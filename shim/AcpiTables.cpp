/** @file
  The firmware tables as the driver sees them.
**/

#include <shim/AcpiTables.h>

#include <core/AcpiParsing.h>
#include <core/PlatformTables.h>
#include <common/PbrRecords.h>
#include <os/Os.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <shim/PbrMode.h>
#include <Library/MemoryAllocationLib.h>

/// The largest SMBIOS table that a session may bring.
#define PBR_SMBIOS_TABLE_MAX  10240u

#pragma pack(push, 1)

/// The session's record of the SMBIOS table: this head, the table, and
/// PBR_SMBIOS_RECORD_TAIL unused bytes.
typedef struct {
  UINT64  Length;
  UINT8   MinorVersion;
  UINT8   MajorVersion;
} PBR_SMBIOS_RECORD;

#pragma pack(pop)

static_assert (sizeof (PBR_SMBIOS_RECORD) == 10, "the SMBIOS record head is 10 bytes");

#define PBR_SMBIOS_RECORD_TAIL  6u

/// Stores the cached table (or none) as the session's SMBIOS record.
static EFI_STATUS
RecordSmbiosTable (
  VOID
  )
{
  PBR_SMBIOS_RECORD  Head;
  UINT8              *pRecord;
  UINT64             Length;
  UINT64             Size;
  EFI_STATUS         Status;

  Length = gOsSmbiosTable.pTable == NULL ? 0 : gOsSmbiosTable.Length;
  if (gOsSmbiosTable.pTable == NULL) {
    NVDIMM_ERR ("Problems initializing smbios table\n");
  }
  Size = sizeof (Head) + Length + PBR_SMBIOS_RECORD_TAIL;
  if (Size > MAX_UINT32) {
    return EFI_BAD_BUFFER_SIZE;
  }
  pRecord = (UINT8 *)AllocateZeroPool (Size);
  if (pRecord == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Head.Length       = Length;
  Head.MinorVersion = gOsSmbiosTable.MinorVersion;
  Head.MajorVersion = gOsSmbiosTable.MajorVersion;
  CopyBytes (pRecord, &Head, sizeof (Head));
  if (Length != 0) {
    CopyBytes (pRecord + sizeof (Head), gOsSmbiosTable.pTable, Length);
  }
  Status = PbrSetTableRecord (&gPbrContext, PBR_TABLE_SMBIOS, pRecord, (UINT32)Size);
  ReleasePool (pRecord);
  return Status;
}

/// Fills the empty cache from the session's SMBIOS record, when there is one.
static EFI_STATUS
LoadSmbiosFromSession (
  VOID
  )
{
  PBR_SMBIOS_RECORD  Head;
  UINT8              *pRecord;
  UINT8              *pTable;
  UINT32             Size;
  EFI_STATUS         Status;

  pRecord = NULL;
  Size    = 0;
  if (EFI_ERROR (PbrGetTableRecord (&gPbrContext, PBR_TABLE_SMBIOS, (VOID **)&pRecord, &Size)) ||
      pRecord == NULL || Size == 0)
  {
    ReleasePool (pRecord);
    return EFI_SUCCESS;
  }

  Status = EFI_SUCCESS;
  ZeroBytes (&Head, sizeof (Head));
  if (Size >= sizeof (Head)) {
    CopyBytes (&Head, pRecord, sizeof (Head));
  }
  if (Head.Length < 1 || Head.Length > PBR_SMBIOS_TABLE_MAX) {
    NVDIMM_ERR ("Invalid PBR SMBIOS table size - %d.\n", Head.Length);
    Status = EFI_END_OF_FILE;
  } else if (sizeof (Head) + Head.Length > Size) {
    // The table must lie inside the record that brought it.
    NVDIMM_ERR ("Invalid PBR SMBIOS table size - %d (record of %d bytes).\n", Head.Length, Size);
    Status = EFI_END_OF_FILE;
  } else {
    pTable = (UINT8 *)AllocateZeroPool (Head.Length);
    if (pTable == NULL) {
      NVDIMM_ERR ("Unable to alloc for SMBIOS table\n");
      Status = EFI_END_OF_FILE;
    } else {
      CopyBytes (pTable, pRecord + sizeof (Head), Head.Length);
      gOsSmbiosTable.pTable       = pTable;
      gOsSmbiosTable.Length       = (UINT32)Head.Length;
      gOsSmbiosTable.MajorVersion = Head.MajorVersion;
      gOsSmbiosTable.MinorVersion = Head.MinorVersion;
    }
  }
  ReleasePool (pRecord);
  return Status;
}

EFI_STATUS
GetFirstAndBoundSmBiosStructPointer (
  OUT SMBIOS_STRUCTURE_POINTER  *pFirst,
  OUT SMBIOS_STRUCTURE_POINTER  *pBound,
  OUT SMBIOS_VERSION            *pVersion
  )
{
  EFI_STATUS  Status;

  if (pFirst == NULL || pBound == NULL || pVersion == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = EFI_SUCCESS;
  if (gOsSmbiosTable.pTable == NULL && ShimPbrMode () != SHIM_PBR_MODE_PLAYBACK) {
    // The cache tells whether this worked.
    OsLoadSmbiosTable ();
  }
  if (ShimPbrMode () == SHIM_PBR_MODE_RECORD) {
    Status = RecordSmbiosTable ();
    if (EFI_ERROR (Status)) {
      PrintToOutput (u"Failed to record SMBIOS2");
    }
  } else if (ShimPbrMode () == SHIM_PBR_MODE_PLAYBACK && gOsSmbiosTable.pTable == NULL) {
    Status = LoadSmbiosFromSession ();
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }
  if (gOsSmbiosTable.pTable == NULL) {
    NVDIMM_ERR ("Failed to retrieve smbios table\n");
    return EFI_END_OF_FILE;
  }

  pFirst->Raw     = gOsSmbiosTable.pTable;
  pBound->Raw     = gOsSmbiosTable.pTable + gOsSmbiosTable.Length;
  pVersion->Major = gOsSmbiosTable.MajorVersion;
  pVersion->Minor = gOsSmbiosTable.MinorVersion;
  return Status;
}

/**
  One ACPI table: from the session in playback, else from the firmware and,
  while recording, into the session. A table that the session cannot give
  or take is reported as pRecordFailure on the current output.

  @param[out] pRecordFailed  TRUE when the session failed the table.

  @retval EFI_SUCCESS    The table is there (*ppTable and *pSize).
  @retval EFI_NOT_FOUND  Playback: the session has no such table.
  @retval others         The firmware fetch failed.
**/
static EFI_STATUS
FetchAcpiTable (
  IN  UINT32        Type,
  IN  const CHAR16  *pRecordFailure,
  IN  EFI_STATUS    (*pFetch)(VOID **, UINT32 *),
  OUT VOID          **ppTable,
  OUT UINT32        *pSize,
  OUT BOOLEAN       *pRecordFailed
  )
{
  EFI_STATUS  Status;

  *ppTable       = NULL;
  *pSize         = 0;
  *pRecordFailed = FALSE;
  if (ShimPbrMode () == SHIM_PBR_MODE_PLAYBACK) {
    Status = PbrGetTableRecord (&gPbrContext, Type, ppTable, pSize);
    if (EFI_ERROR (Status) || *ppTable == NULL) {
      PrintToOutput (u"%s", pRecordFailure);
      *ppTable       = NULL;
      *pRecordFailed = TRUE;
      return EFI_NOT_FOUND;
    }
    return EFI_SUCCESS;
  }

  Status = pFetch (ppTable, pSize);
  if (EFI_ERROR (Status)) {
    *ppTable = NULL;
    return Status;
  }
  if (ShimPbrMode () == SHIM_PBR_MODE_RECORD &&
      EFI_ERROR (PbrSetTableRecord (&gPbrContext, Type, *ppTable, *pSize)))
  {
    PrintToOutput (u"%s", pRecordFailure);
    *pRecordFailed = TRUE;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
initAcpiTables (
  VOID
  )
{
  VOID        *pNfit;
  VOID        *pPcat;
  VOID        *pPmtt;
  UINT32      NfitSize;
  UINT32      PcatSize;
  UINT32      PmttSize;
  UINT32      Failures;
  BOOLEAN     RecordFailed;
  EFI_STATUS  Status;

  Failures = 0;
  Status   = FetchAcpiTable (PBR_TABLE_NFIT, u"Failed to record NFIT", OsGetAcpiNfit, &pNfit, &NfitSize,
                             &RecordFailed);
  if (EFI_ERROR (Status) && !RecordFailed) {
    NVDIMM_WARN ("Failed to get the NFIT table.\n");
  }
  if (EFI_ERROR (Status) || RecordFailed) {
    Failures++;
  }
  Status = FetchAcpiTable (PBR_TABLE_PCAT, u"Failed to record PCAT", OsGetAcpiPcat, &pPcat, &PcatSize,
                           &RecordFailed);
  if (EFI_ERROR (Status) && !RecordFailed) {
    NVDIMM_WARN ("Failed to get the PCAT table.\n");
  }
  if (EFI_ERROR (Status) || RecordFailed) {
    Failures++;
  }
  // The parser decides whether it needs a PMTT: its failures count for nothing.
  Status = FetchAcpiTable (PBR_TABLE_PMTT, u"Failed to record PMTT", OsGetAcpiPmtt, &pPmtt, &PmttSize,
                           &RecordFailed);
  if (EFI_ERROR (Status) && !RecordFailed) {
    NVDIMM_WARN ("Failed to get the PMTT table.\n");
  }

  if (Failures != 0) {
    NVDIMM_WARN ("Encountered %d failures.", Failures);
    Status = EFI_NOT_FOUND;
  } else if (pNfit == NULL || pPcat == NULL) {
    NVDIMM_WARN ("Failed to obtain NFIT or PCAT table.");
    Status = EFI_NOT_FOUND;
  } else {
    // A fetch replaces what an earlier one parsed.
    FreePlatformTables ();
    Status = ParseAcpiTables (pNfit, NfitSize, pPcat, PcatSize, pPmtt, pPmtt == NULL ? 0 : PmttSize,
                              &gPlatformTables.pParsedNfit, &gPlatformTables.pParsedPcat,
                              &gPlatformTables.pParsedPmtt, &gPlatformTables.IsMemoryModeAllowed);
    if (EFI_ERROR (Status)) {
      NVDIMM_WARN ("Failed to parse NFIT or PCAT or PMTT table.");
    }
  }

  ReleasePool (pNfit);
  ReleasePool (pPcat);
  ReleasePool (pPmtt);
  return Status;
}
