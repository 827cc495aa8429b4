/** @file
  Parsing of the platform's NFIT, PCAT and PMTT into their in-memory records,
  the lookups on the parsed records, and their release.

  Every parser is given the bytes that were really fetched: a table whose
  header claims more, a sub-table or node whose Length is 0, shorter than its
  fixed part or running past the table, and a count of entries that does not
  fit in its sub-table end the parse.
**/

#ifndef CORE_ACPI_PARSING_H_
#define CORE_ACPI_PARSING_H_

#include <Base.h>
#include <core/ParsedAcpiTables.h>

/**
  Appends a copy of a sub-table to a pointer array.

  @param[in]     ppCurrent  The array, or NULL for none yet.
  @param[in]     pData      The bytes to copy.
  @param[in]     Size       Their number.
  @param[in,out] pCount     Entries of the array; incremented on success.

  @retval NULL    pData or pCount is NULL, or memory ran out; ppCurrent and
                  *pCount are unchanged.
  @retval others  The new array (the old one is released).
**/
VOID **
CopyMemoryAndAddPointerToArray (
  IN     VOID        **ppCurrent OPTIONAL,
  IN     const VOID  *pData,
  IN     UINT32      Size,
  IN OUT UINT32      *pCount
  );

/**
  Parses an NFIT (revision 1).

  @param[in]  pTable        The table.
  @param[in]  TableSize     Bytes of pTable.
  @param[out] ppParsedNfit  Receives the new record; NULL after a failure
                            that came after its allocation.

  @retval EFI_SUCCESS             Parsed.
  @retval EFI_INVALID_PARAMETER   A NULL argument, a bad checksum, or a
                                  structure whose Length is 0.
  @retval EFI_VOLUME_CORRUPTED    The table is shorter than its head or than its
                                  Length says, or a structure is shorter than
                                  its fixed part and entries or runs past the
                                  table.
  @retval EFI_INCOMPATIBLE_VERSION  Another revision.
  @retval EFI_OUT_OF_RESOURCES    Memory ran out.
**/
EFI_STATUS
ParseNfitTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_NFIT  **ppParsedNfit
  );

/**
  Parses a PCAT of revision 1, 2, 0x11-0x13, 0x31 or 0x32. The mixed-mode bit
  is set in the platform capability copy of revisions 0x11, 0x12 and 0x31.

  @retval EFI_SUCCESS             Parsed.
  @retval EFI_INVALID_PARAMETER   A NULL argument, a sub-table whose Length is
                                  0, or a sub-table of an unknown type.
  @retval EFI_VOLUME_CORRUPTED    A bad checksum, a truncated table, or a
                                  sub-table shorter than its fixed part and
                                  interleave formats or running past the table.
  @retval EFI_INCOMPATIBLE_VERSION  Another revision.
  @retval EFI_OUT_OF_RESOURCES    Memory ran out.
**/
EFI_STATUS
ParsePcatTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_PCAT  **ppParsedPcat
  );

/**
  Parses a PMTT of revision 2; a revision 1 PMTT succeeds with no record.
  The memory type of a DDR module comes from its SMBIOS memory device.

  @retval EFI_SUCCESS             Parsed (*ppParsedPmtt NULL for revision 1).
  @retval EFI_INVALID_PARAMETER   A NULL argument, a node whose Length is 0, a
                                  node of an unknown type, an inconsistent
                                  topology, or a DDR module without SMBIOS data.
  @retval EFI_VOLUME_CORRUPTED    A bad checksum, a truncated table, or a node
                                  shorter than its fixed part or running past
                                  the table.
  @retval EFI_INCOMPATIBLE_VERSION  Another revision.
  @retval EFI_OUT_OF_RESOURCES    Memory ran out.
**/
EFI_STATUS
ParsePmttTable (
  IN  const VOID   *pTable,
  IN  UINT32       TableSize,
  OUT PARSED_PMTT  **ppParsedPmtt
  );

/**
  Parses the tables fetched at binding start into the driver's records: the
  NFIT, the PCAT, and the PMTT, which a PCAT of revision 1 or 2 does without.
  Decides whether memory mode is allowed (TRUE unless a PMTT says otherwise).

  @param[in]  pNfit                 The NFIT and its size in bytes.
  @param[in]  pPcat                 The PCAT and its size.
  @param[in]  pPmtt                 The PMTT and its size, or NULL.
  @param[out] ppFitHead             The driver's parsed-NFIT pointer.
  @param[out] ppPcatHead            Its parsed-PCAT pointer.
  @param[out] ppPmttHead            Its parsed-PMTT pointer.
  @param[out] pIsMemoryModeAllowed  Its memory-mode flag.

  @retval EFI_SUCCESS            Parsed.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or no PMTT with a PCAT of a
                                 revision other than 1 or 2.
  @retval others                 The failure of a parser; the tables parsed
                                 before it stay in their records.
**/
EFI_STATUS
ParseAcpiTables (
  IN  const VOID   *pNfit,
  IN  UINT32       NfitSize,
  IN  const VOID   *pPcat,
  IN  UINT32       PcatSize,
  IN  const VOID   *pPmtt OPTIONAL,
  IN  UINT32       PmttSize,
  OUT PARSED_NFIT  **ppFitHead,
  OUT PARSED_PCAT  **ppPcatHead,
  OUT PARSED_PMTT  **ppPmttHead,
  OUT BOOLEAN      *pIsMemoryModeAllowed
  );

/// Releases a parsed NFIT and sets the pointer to NULL; NULL is ignored.
VOID FreeParsedNfit (IN OUT PARSED_NFIT **ppParsedNfit);
/// Releases a parsed PCAT and sets the pointer to NULL; NULL is ignored.
VOID FreeParsedPcat (IN OUT PARSED_PCAT **ppParsedPcat);
/// Releases a parsed PMTT and sets the pointer to NULL; NULL is ignored.
VOID FreeParsedPmtt (IN OUT PARSED_PMTT **ppParsedPmtt);

//
// Lookups on the parsed NFIT.
//

/**
  The first region-mapping structure of a module that passes the filters.

  @param[in]  pNfit            The parsed NFIT.
  @param[in]  Pid              The module's physical id (at most 0xFFFD).
  @param[in]  pAddressRangeTypeGuid  Type GUID its SPA range must have, or NULL.
  @param[in]  SpaRangeIndexProvided  TRUE to require SpaRangeIndex.
  @param[in]  SpaRangeIndex    SPA range structure index to require.
  @param[out] ppRegionMapping  Receives the structure; NULL when none.

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          The module has mappings, none passes.
  @retval EFI_INVALID_PARAMETER  A NULL argument, an invalid id, or no mapping
                                 of the module at all.
**/
EFI_STATUS
GetNvDimmRegionMappingStructureForPid (
  IN  PARSED_NFIT          *pNfit,
  IN  UINT16               Pid,
  IN  const EFI_GUID       *pAddressRangeTypeGuid OPTIONAL,
  IN  BOOLEAN              SpaRangeIndexProvided,
  IN  UINT16               SpaRangeIndex,
  OUT NFIT_REGION_MAPPING  **ppRegionMapping
  );

/**
  The control region a region mapping names (the first of its index).

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          None; *ppControlRegion is NULL.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetControlRegionTableForNvDimmRegionTable (
  IN  PARSED_NFIT                *pNfit,
  IN  const NFIT_REGION_MAPPING  *pRegionMapping,
  OUT NFIT_CONTROL_REGION        **ppControlRegion
  );

/**
  The distinct control regions of a module's region mappings, in order.

  @param[in]     ppControlRegions  Array of *pCount entries.
  @param[in,out] pCount            Its capacity in, the regions found out.

  @retval EFI_SUCCESS            *pCount regions stored.
  @retval EFI_BUFFER_TOO_SMALL   More regions than the array holds.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetControlRegionTablesForPID (
  IN     PARSED_NFIT          *pNfit,
  IN     UINT16               Pid,
  OUT    NFIT_CONTROL_REGION  **ppControlRegions,
  IN OUT UINT32               *pCount
  );

/**
  The flush-hint structure of a region mapping's device handle; the last one
  in table order wins.

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          None; *ppFlushHint is unchanged.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetFlushHintTableForNvDimmRegionTable (
  IN  PARSED_NFIT                *pNfit,
  IN  const NFIT_REGION_MAPPING  *pRegionMapping,
  OUT NFIT_FLUSH_HINT            **ppFlushHint
  );

/**
  The first interleave structure of an index.

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          None; *ppInterleave is NULL.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetInterleaveTable (
  IN  PARSED_NFIT      *pNfit,
  IN  UINT16           InterleaveStructureIndex,
  OUT NFIT_INTERLEAVE  **ppInterleave
  );

/**
  The first SPA range structure of an index.

  @retval EFI_SUCCESS            Found.
  @retval EFI_NOT_FOUND          None; *ppSpaRange is NULL.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetSpaRangeTable (
  IN  PARSED_NFIT     *pNfit,
  IN  UINT16          SpaRangeIndex,
  OUT NFIT_SPA_RANGE  **ppSpaRange
  );

//
// Lookups on the parsed PMTT.
//

/// The persistent module whose SMBIOS handle is Pid (the last in table order), or NULL.
PMTT_MODULE_INFO *
GetDimmModuleByPidFromPmtt (
  IN UINT16             Pid,
  IN const PARSED_PMTT  *pPmtt OPTIONAL
  );

/**
  The logical socket of a die: its id plus the dies of the sockets before
  its socket. Without a parsed PMTT (gPlatformTables) the socket id itself.

  @retval EFI_SUCCESS            *pLogicalSocketId holds it.
  @retval EFI_NOT_FOUND          No such socket, or no die of that id.
  @retval EFI_INVALID_PARAMETER  pLogicalSocketId is NULL.
**/
EFI_STATUS
GetLogicalSocketIdFromPmtt (
  IN  UINT32  SocketId,
  IN  UINT32  DieId,
  OUT UINT32  *pLogicalSocketId
  );

#endif // CORE_ACPI_PARSING_H_
