/** @file
  The platform tables of the running driver binding: the parsed NFIT, PCAT
  and PMTT and the memory-mode decision taken when they were parsed.

  The driver data refers to this one record; ParseAcpiTables fills it at
  binding start (through the addresses of its fields) and the release
  functions of the parsers empty it at binding stop. The capability queries
  read it.
**/

#ifndef CORE_PLATFORM_TABLES_H_
#define CORE_PLATFORM_TABLES_H_

#include <Base.h>
#include <core/ParsedAcpiTables.h>

typedef struct {
  /// NULL while no NFIT is parsed.
  PARSED_NFIT  *pParsedNfit;
  /// NULL while no PCAT is parsed; its header's revision is the PCAT revision.
  PARSED_PCAT  *pParsedPcat;
  /// NULL while no PMTT is parsed, and for a PMTT of revision 1.
  PARSED_PMTT  *pParsedPmtt;
  /// The platform's module population allows memory mode.
  BOOLEAN      IsMemoryModeAllowed;
} PLATFORM_TABLES;

/// Process-wide; empty at load.
extern PLATFORM_TABLES  gPlatformTables;

/**
  Releases the three parsed tables and clears the record (binding stop,
  library teardown).
**/
VOID
FreePlatformTables (
  VOID
  );

#endif // CORE_PLATFORM_TABLES_H_
