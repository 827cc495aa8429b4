/** @file
  The printers of a module's configuration partition for show -pcd: the
  configuration header and the current-configuration, configuration-input
  and configuration-output tables it points to, with their extension tables.

  The partition comes from a module and is untrusted: every table is read
  only within the bytes of the partition image, within the size the header
  gives it and within its own Length; an extension table only when it lies
  whole within its table. What cannot be printed is reported in a message.
**/

#ifndef CLI_COMMANDS_PCD_PRINTER_H_
#define CLI_COMMANDS_PCD_PRINTER_H_

#include <Base.h>
#include <common/Printer.h>
#include <core/PcdLayout.h>

/**
  Prints a configuration header at pPath ("/PcdList/Dimm[n]/Pcd[1]") and the
  tables it points to as "Table[t]" below it, t counted from 0.

  @param[in] pHeader      The partition image, header first.
  @param[in] DataSize     Bytes of the image; below the header nothing is printed.
  @param[in] pPrinterCtx  The printer context.
  @param[in] pPath        The path of the header's node.
**/
VOID
PrintPcdConfigurationHeader (
  IN const PCD_CONFIGURATION_HEADER  *pHeader,
  IN UINT32                          DataSize,
  IN PRINTER_CONTEXT                 *pPrinterCtx,
  IN const CHAR16                    *pPath
  );

/**
  Print one table of Size bytes at pPath; a revision not accepted, or a
  table shorter than its fixed part, is reported and nothing is printed.
**/
VOID
PrintPcdCurrentConfig (
  IN const PCD_CURRENT_CONFIG  *pTable,
  IN UINT32                    Size,
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN const CHAR16              *pPath
  );

VOID
PrintPcdConfInput (
  IN const PCD_CONFIG_INPUT  *pTable,
  IN UINT32                  Size,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN const CHAR16            *pPath
  );

VOID
PrintPcdConfOutput (
  IN const PCD_CONFIG_OUTPUT  *pTable,
  IN UINT32                   Size,
  IN PRINTER_CONTEXT          *pPrinterCtx,
  IN const CHAR16             *pPath
  );

/// The nine keys of a table's 36-byte head.
VOID
PrintPcdTableHeader (
  IN const PCD_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN const CHAR16            *pPath
  );

/// "Type" and "Length" of an extension table.
VOID
PrintPcdPcatTableHeader (
  IN const PCAT_TABLE_HEADER  *pExt,
  IN PRINTER_CONTEXT          *pPrinterCtx,
  IN const CHAR16             *pPath
  );

/// A partition size change table (type 4), whole.
VOID
PrintPcdPartitionSizeChange (
  IN const PARTITION_SIZE_CHANGE_TABLE  *pExt,
  IN PRINTER_CONTEXT                    *pPrinterCtx,
  IN const CHAR16                       *pPath
  );

/**
  An interleave information table (type 5) that holds all its member
  entries, the layout chosen by the containing table's revision; the
  members as "IdentificationInfoTable[m]" below pPath.
**/
VOID
PrintPcdInterleaveInformation (
  IN const INTERLEAVE_INFORMATION_TABLE  *pExt,
  IN UINT8                               Revision,
  IN PRINTER_CONTEXT                     *pPrinterCtx,
  IN const CHAR16                        *pPath
  );

/// One 48-byte member identification entry, by the containing table's revision.
VOID
PrintPcdIdentificationInformation (
  IN const DIMM_IDENTIFICATION_INFORMATION  *pRecord,
  IN UINT8                                  Revision,
  IN PRINTER_CONTEXT                        *pPrinterCtx,
  IN const CHAR16                           *pPath
  );

/**
  A configuration management attributes table (type 3) of Length bytes;
  the fields of its known GUID only when the table holds them.
**/
VOID
PrintPcdConfigManagementAttributesInformation (
  IN const CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE  *pExt,
  IN PRINTER_CONTEXT                                     *pPrinterCtx,
  IN const CHAR16                                        *pPath
  );

#endif // CLI_COMMANDS_PCD_PRINTER_H_
