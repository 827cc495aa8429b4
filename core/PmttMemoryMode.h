/** @file
  Whether the module population allows memory mode, decided once from the
  raw PMTT when the platform tables are parsed at binding start (the
  IsMemoryModeAllowed of gPlatformTables). Revision 2 reads the parsed
  tables of gPlatformTables and the cross-tile capabilities.
**/

#ifndef CORE_PMTT_MEMORY_MODE_H_
#define CORE_PMTT_MEMORY_MODE_H_

#include <Base.h>

/**
  Whether the module population that a raw PMTT shows allows memory mode:
  every memory controller with DDR also has persistent memory (revision 1),
  or the DDR modules pair with persistent ones as the platform's caching
  needs (revision 2, read from the parsed PMTT of gPlatformTables).

  @param[in] pPmtt      The raw PMTT, or NULL.
  @param[in] PmttSize   Its size in bytes.

  @retval TRUE   Allowed.
  @retval FALSE  Not allowed, or no table, a bad checksum, a truncated table,
                 a corrupt node, or another revision.
**/
BOOLEAN
CheckIsMemoryModeAllowed (
  IN const VOID  *pPmtt OPTIONAL,
  IN UINT32      PmttSize
  );

#endif // CORE_PMTT_MEMORY_MODE_H_
