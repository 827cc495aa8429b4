/** @file
  Private to the raw table printers: the numbering of tables and sub-tables,
  the stored paths of the table and sub-table being printed, and the key
  writes that log what they cannot write in their caller's name.
**/

#ifndef COMMON_ACPI_PRINTER_INTERNAL_H_
#define COMMON_ACPI_PRINTER_INTERNAL_H_

#include <common/AcpiPrinter.h>
#include <common/DataSet.h>

/// Tables begun so far; the next table's index.
extern UINT32  gAcpiTableIndex;
/// Sub-tables begun in the current table.
extern UINT32  gAcpiSubTableIndex;
/// Path of the table being printed, or NULL.
extern CHAR16  *gpAcpiTablePath;
/// Path of the sub-table being printed, or NULL.
extern CHAR16  *gpAcpiSubTablePath;
/// Revision of the PCAT being printed.
extern UINT8   gAcpiPcatRevision;

/// Releases the stored table path and stores the next one; numbers it and restarts the sub-tables.
VOID AcpiBeginTable (VOID);

/// Releases the stored sub-table path and stores the next one of the current table.
VOID AcpiBeginSubTable (VOID);

/// Releases both stored paths.
VOID AcpiEndTable (VOID);

/// The data set of a path; a failure is logged in pCaller's name and gives NULL.
DATA_SET *
AcpiLookup (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR8      *pCaller
  );

/// Logs a key that could not be set, with the format or fixed text it was to get.
VOID
AcpiLogSetKeyFailure (
  IN const CHAR8   *pCaller,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue,
  IN EFI_STATUS    Status
  );

/**
  Sets a key of the data set at pPath to a formatted text. The arguments are
  taken by value: table fields are packed and may sit at any address.
**/
template <typename... A>
inline VOID
AcpiSetKeyFormat (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR8      *pCaller,
  IN const CHAR16     *pKey,
  IN const CHAR16     *pFormat,
  IN A...             Args
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  pDataSet = AcpiLookup (pPrinterCtx, pPath, pCaller);
  Status   = SetKeyValueWideStrFormat (pDataSet, pKey, pFormat, Args...);
  if (EFI_ERROR (Status)) {
    AcpiLogSetKeyFailure (pCaller, pKey, pFormat, Status);
  }
}

/// Sets a key of the data set at pPath to a fixed text.
VOID
AcpiSetKeyText (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR8      *pCaller,
  IN const CHAR16     *pKey,
  IN const CHAR16     *pText
  );

/// Key writes into the table and the sub-table being printed.
#define ACPI_TABLE_KEY(Key, ...)  AcpiSetKeyFormat (pPrinterCtx, gpAcpiTablePath, __func__, (Key), __VA_ARGS__)
#define ACPI_SUB_KEY(Key, ...)    AcpiSetKeyFormat (pPrinterCtx, gpAcpiSubTablePath, __func__, (Key), __VA_ARGS__)
#define ACPI_TABLE_TEXT(Key, Text) AcpiSetKeyText (pPrinterCtx, gpAcpiTablePath, __func__, (Key), (Text))
#define ACPI_SUB_TEXT(Key, Text)   AcpiSetKeyText (pPrinterCtx, gpAcpiSubTablePath, __func__, (Key), (Text))

/// Lines of decoded texts begin with a newline and nine blanks.
#define ACPI_DECODE_LINE  u"\n         "

#endif // COMMON_ACPI_PRINTER_INTERNAL_H_
