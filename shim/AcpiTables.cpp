/** @file
  The firmware tables as the driver sees them.
**/

#include <shim/AcpiTables.h>
#include <os/Os.h>
#include <shim/DebugLog.h>
#include <shim/PbrMode.h>
#include <shim/Pool.h>

EFI_STATUS
GetFirstAndBoundSmBiosStructPointer (
  OUT SMBIOS_STRUCTURE_POINTER  *pFirst,
  OUT SMBIOS_STRUCTURE_POINTER  *pBound,
  OUT SMBIOS_VERSION            *pVersion
  )
{
  if (pFirst == NULL || pBound == NULL || pVersion == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Recording stores the table as the session's record 1; playback takes it
  // from there (refusing a length outside 1 to 10,240 bytes or beyond the
  // record's data). Both need the session.
  if (ShimPbrMode () != SHIM_PBR_MODE_NORMAL) {
    return EFI_UNSUPPORTED;
  }

  if (gOsSmbiosTable.pTable == NULL) {
    // The cache tells whether this worked.
    OsLoadSmbiosTable ();
  }
  if (gOsSmbiosTable.pTable == NULL) {
    NVDIMM_ERR ("Failed to retrieve smbios table\n");
    return EFI_END_OF_FILE;
  }

  pFirst->Raw     = gOsSmbiosTable.pTable;
  pBound->Raw     = gOsSmbiosTable.pTable + gOsSmbiosTable.Length;
  pVersion->Major = gOsSmbiosTable.MajorVersion;
  pVersion->Minor = gOsSmbiosTable.MinorVersion;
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
  UINT32      Size;
  UINT32      Failures;
  EFI_STATUS  Status;

  // Playback takes the tables from the session's records 2 to 4, recording
  // stores them there: both need the session.
  if (ShimPbrMode () != SHIM_PBR_MODE_NORMAL) {
    return EFI_UNSUPPORTED;
  }

  pNfit    = NULL;
  pPcat    = NULL;
  pPmtt    = NULL;
  Failures = 0;
  if (EFI_ERROR (OsGetAcpiNfit (&pNfit, &Size))) {
    NVDIMM_WARN ("Failed to get the NFIT table.\n");
    pNfit = NULL;
    Failures++;
  }
  if (EFI_ERROR (OsGetAcpiPcat (&pPcat, &Size))) {
    NVDIMM_WARN ("Failed to get the PCAT table.\n");
    pPcat = NULL;
    Failures++;
  }
  // The parser decides whether it needs a PMTT.
  if (EFI_ERROR (OsGetAcpiPmtt (&pPmtt, &Size))) {
    NVDIMM_WARN ("Failed to get the PMTT table.\n");
    pPmtt = NULL;
  }

  if (Failures != 0) {
    NVDIMM_WARN ("Encountered %d failures.", Failures);
    Status = EFI_NOT_FOUND;
  } else {
    // ParseAcpiTables into the driver data joins here with the module core;
    // until then the fetched tables are not parsed.
    Status = EFI_SUCCESS;
  }

  ReleasePool (pNfit);
  ReleasePool (pPcat);
  ReleasePool (pPmtt);
  return Status;
}
