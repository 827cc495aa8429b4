/** @file
  The standard head of every ACPI table, and the sub-table head that NFIT and
  PCAT structures begin with.

  Tables arrive from the platform firmware and are untrusted: every field is
  read only after the bytes that hold it have been checked to be there.
**/

#ifndef CORE_ACPI_HEADER_H_
#define CORE_ACPI_HEADER_H_

#include <Base.h>

#pragma pack(push, 1)

/// The 36-byte header every ACPI table starts with.
typedef struct {
  UINT8   Signature[4];
  UINT32  Length;
  UINT8   Revision;
  UINT8   Checksum;
  UINT8   OemId[6];
  UINT8   OemTableId[8];
  UINT32  OemRevision;
  UINT8   CreatorId[4];
  UINT32  CreatorRevision;
} ACPI_TABLE_HEADER;

/// The 40 bytes before the first sub-table: the header and one more word
/// (reserved, or the PMTT's number of memory devices).
typedef struct {
  ACPI_TABLE_HEADER  Header;
  UINT32             Word;
} ACPI_TABLE_HEAD;

/// Type and length of an NFIT structure or a PCAT sub-table.
typedef struct {
  UINT16  Type;
  UINT16  Length;
} ACPI_SUB_TABLE_HEADER;

#pragma pack(pop)

static_assert (sizeof (ACPI_TABLE_HEADER) == 36, "ACPI table header is 36 bytes");
static_assert (sizeof (ACPI_TABLE_HEAD) == 40, "sub-tables begin at offset 40");
static_assert (sizeof (ACPI_SUB_TABLE_HEADER) == 4, "sub-table header is 4 bytes");

/// Offset of the first sub-table or node of NFIT, PCAT and PMTT.
#define ACPI_TABLE_HEAD_SIZE  ((UINT32)sizeof (ACPI_TABLE_HEAD))

#endif // CORE_ACPI_HEADER_H_
