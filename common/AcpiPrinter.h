/** @file
  Printers of the raw platform tables: the NFIT, the PCAT and the PMTT turned
  into printer data sets, one "/AcpiList/Acpi[n]" per table and one
  "/AcpiList/Acpi[n]/Type[m]" per sub-table or topology node, field by field.

  The printers only fill data sets of a printer context and return nothing;
  what cannot be written is logged. Tables are numbered from 0 in the order
  printed, sub-tables from 0 within each table; the numbering lives for the
  process until ResetAcpiPrinterState.
**/

#ifndef COMMON_ACPI_PRINTER_H_
#define COMMON_ACPI_PRINTER_H_

#include <Base.h>
#include <common/Printer.h>
#include <core/ParsedAcpiTables.h>

/// Root of the output tree.
#define ACPI_LIST_ROOT_PATH  u"/AcpiList"

/**
  Starts the table and sub-table numbering again from 0 and releases the
  stored paths (start of a command run, library teardown).
**/
VOID
ResetAcpiPrinterState (
  VOID
  );

/**
  Writes the nine keys of a table's standard ACPI header into the data set of
  the table being printed.

  @param[in] pHeader      The header; NULL is logged and nothing is written.
  @param[in] pPrinterCtx  The printer context.
**/
VOID
PrintAcpiHeader (
  IN const ACPI_TABLE_HEADER  *pHeader,
  IN PRINTER_CONTEXT          *pPrinterCtx
  );

/**
  Prints a parsed NFIT as the next table: its header, the number of
  structures of each kind, and every structure. Nothing for a NULL NFIT.
**/
VOID
PrintNFit (
  IN const PARSED_NFIT  *pNfit,
  IN PRINTER_CONTEXT    *pPrinterCtx
  );

/**
  Prints one NFIT structure as the next sub-table of the current table. The
  structure is read only within its Length. Nothing for a NULL structure.
**/
VOID
PrintFitTable (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  );

/**
  The texts of the NVDIMM state flags set in Flags.

  @retval NULL    No flag is set, or memory ran out.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
DecodeNfitNvDimmStateFlags (
  IN UINT16  Flags
  );

/**
  Prints a parsed PCAT as the next table; its revision selects the layout of
  the sub-tables.
**/
VOID
PrintPcat (
  IN const PARSED_PCAT  *pPcat,
  IN PRINTER_CONTEXT    *pPrinterCtx
  );

/**
  Prints one PCAT sub-table, in the layout of the PCAT being printed, as the
  next sub-table of the current table. Read only within its Length.
**/
VOID
PrintPcatTable (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  );

/**
  The current memory mode byte as text lines; revisions 1 and 2 add the
  sub-NUMA line when the capabilities byte has it.

  @retval NULL    pCurrentMode is NULL, nothing to say, or memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
DecodePcatCurrentMemoryMode (
  IN const UINT8  *pCurrentMode,
  IN const UINT8  *pCapabilities OPTIONAL
  );

/**
  The names of the memory mode capabilities, joined by ", ".

  @retval NULL    pCapabilities is NULL, another revision, or memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
DecodePcatMemoryModeCapabilities (
  IN const UINT8  *pCapabilities
  );

/**
  An interleave format as text lines: recommended or not, the channel and
  memory-controller interleave sizes, the channel ways.

  @param[in] pFormat          The format word.
  @param[in] pInterleaveSize  The interleave size word of revisions
                              0x11-0x32, or NULL.

  @retval NULL    pFormat is NULL, or memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
DecodePcatInterleaveFormatSupported (
  IN const UINT32  *pFormat,
  IN const UINT16  *pInterleaveSize OPTIONAL
  );

/**
  Prints a raw PMTT of revision 1 or 2 as the next table, one sub-table per
  topology node. Another revision prints nothing and begins no table.

  @param[in] pPmtt        The table.
  @param[in] PmttSize     Bytes of pPmtt; nothing past them (or past the
                          table's Length) is read.
  @param[in] pPrinterCtx  The printer context.
**/
VOID
PrintPmtt (
  IN const VOID       *pPmtt,
  IN UINT32           PmttSize,
  IN PRINTER_CONTEXT  *pPrinterCtx
  );

/**
  Writes a PMTT node's common header keys into the data set of the stored
  sub-table path (revision 2 adds the number of memory devices).
**/
VOID
PrintPmttCommonHeader (
  IN const PMTT_NODE_HEADER  *pNode,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN UINT8                   Revision
  );

#endif // COMMON_ACPI_PRINTER_H_
