/** @file
  The firmware tables as the driver sees them: the three ACPI tables fetched
  at driver binding start, and the SMBIOS structure table kept for the
  process.
**/

#ifndef SHIM_ACPI_TABLES_H_
#define SHIM_ACPI_TABLES_H_

#include <Base.h>

#pragma pack(push, 1)

/// The head of every SMBIOS structure.
typedef struct {
  UINT8   Type;
  UINT8   Length;
  UINT16  Handle;
} SMBIOS_STRUCTURE;

#pragma pack(pop)

static_assert (sizeof (SMBIOS_STRUCTURE) == 4, "SMBIOS structure head is 4 bytes");

/// A position in the SMBIOS structure table.
typedef union {
  SMBIOS_STRUCTURE  *Hdr;
  UINT8             *Raw;
} SMBIOS_STRUCTURE_POINTER;

/// The SMBIOS version: major, then minor (as a UINT16: major in the low byte).
typedef struct {
  UINT8  Major;
  UINT8  Minor;
} SMBIOS_VERSION;

static_assert (sizeof (SMBIOS_VERSION) == 2, "SMBIOS version is two bytes");

/**
  The SMBIOS structure table, read from the platform once per process (in
  playback from the session instead). While a session records, every call
  stores the table in it again.

  @param[out] pFirst    The first structure.
  @param[out] pBound    Just past the table.
  @param[out] pVersion  The SMBIOS version.

  @retval EFI_SUCCESS            The outputs are given.
  @retval EFI_END_OF_FILE        There is no table to be had, or the session's
                                 table is empty, above 10,240 bytes or longer
                                 than its record.
  @retval EFI_INVALID_PARAMETER  A NULL output.
  @retval others                 Recording failed; the outputs are given.
**/
EFI_STATUS
GetFirstAndBoundSmBiosStructPointer (
  OUT SMBIOS_STRUCTURE_POINTER  *pFirst,
  OUT SMBIOS_STRUCTURE_POINTER  *pBound,
  OUT SMBIOS_VERSION            *pVersion
  );

/**
  Fetches NFIT, PCAT and PMTT at driver binding start: from the session in
  playback, else from the platform, and while a session records into it as
  well. A missing PMTT alone is no failure. The parse into the driver data
  joins with the module core; until then the tables are fetched and released
  again.

  @retval EFI_SUCCESS    NFIT and PCAT were fetched.
  @retval EFI_NOT_FOUND  NFIT or PCAT cannot be had, or cannot be taken from
                         or stored into the session.
**/
EFI_STATUS
initAcpiTables (
  VOID
  );

#endif // SHIM_ACPI_TABLES_H_
