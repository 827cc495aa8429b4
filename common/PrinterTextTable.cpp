#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

typedef struct {
  const PRINTER_TABLE_ATTRIB  *pTable;
  /// Width of each column, the working copy of the table's widths.
  UINT64                      *pWidths;
  UINTN                       Columns;
  /// Path of the row nodes followed by "." and a key, or NULL.
  const CHAR16                *pRowPath;
  PRINTER_SINK                *pSink;
} TEXT_TABLE_CONTEXT;

// Leading columns with a header, at most PRINTER_TABLE_COLUMNS.
static UINTN
TextTableColumnCount (
  IN const PRINTER_TABLE_ATTRIB  *pTable
  )
{
  UINTN  Count;

  for (Count = 0; Count < PRINTER_TABLE_COLUMNS && pTable->ColumnAttribs[Count].ColumnName != NULL; Count++) {
  }

  return Count;
}

// The cell path of the last column, up to the first column without a path,
// whose path holds a "/".
static const CHAR16 *
TextTableRowPath (
  IN const PRINTER_TABLE_ATTRIB  *pTable
  )
{
  const CHAR16  *pRowPath;
  UINTN         Index;

  pRowPath = NULL;
  for (Index = 0; Index < PRINTER_TABLE_COLUMNS && pTable->ColumnAttribs[Index].ColumnDataSetPath != NULL; Index++) {
    if (StrFindSubstring (pTable->ColumnAttribs[Index].ColumnDataSetPath, u"/") != NULL) {
      pRowPath = pTable->ColumnAttribs[Index].ColumnDataSetPath;
    }
  }

  return pRowPath;
}

// TRUE when pCellPath is pPath followed by "." and more.
static BOOLEAN
IsPathOfNode (
  IN const CHAR16  *pCellPath OPTIONAL,
  IN const CHAR16  *pPath
  )
{
  UINTN  Length;

  if (pCellPath == NULL) {
    return FALSE;
  }

  Length = StrLength (pPath);
  // Equal first characters mean pCellPath is at least that long.
  return StrnCompare (pCellPath, pPath, Length) == 0 && pCellPath[Length] == u'.';
}

// The display text of a column's key in a node, "X" when the node lacks it.
static const CHAR16 *
CellText (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pCellPath
  )
{
  const CHAR16  *pKey;
  KEY_VALUE     *pPair;

  pKey = pCellPath;
  while (*pKey != u'\0' && *pKey != u'.') {
    pKey++;
  }

  if (*pKey == u'.') {
    pKey++;
  }

  pPair = FindKeyValuePair (pDataSet, pKey);
  if (pPair == NULL) {
    return u"X";
  }

  return (pPair->ValueStr != NULL) ? pPair->ValueStr : u"";
}

static CHAR16 *
TextTableWidthCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  TEXT_TABLE_CONTEXT                 *pTable;
  const PRINTER_TABLE_COLUMN_ATTRIB  *pColumn;
  UINTN                              Index;
  UINT64                             Width;

  (VOID)pParentText;
  pTable = static_cast<TEXT_TABLE_CONTEXT *>(pContext);
  for (Index = 0; Index < pTable->Columns; Index++) {
    pColumn = &pTable->pTable->ColumnAttribs[Index];
    if (!IsPathOfNode (pColumn->ColumnDataSetPath, pPath)) {
      continue;
    }

    Width = StrLength (CellText (pDataSet, pColumn->ColumnDataSetPath)) + 1;
    if (Width > pColumn->ColumnMaxWidth) {
      Width = pColumn->ColumnMaxWidth;
    }

    if (Width > pTable->pWidths[Index]) {
      pTable->pWidths[Index] = Width;
    }
  }

  return NULL;
}

// Builds the node's row text from its parent's and prints it for a row node.
static CHAR16 *
TextTableIsPrinterNode (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  TEXT_TABLE_CONTEXT                 *pTable;
  const PRINTER_TABLE_COLUMN_ATTRIB  *pColumn;
  PRINTER_TEXT                       Row = {};
  UINTN                              Index;
  BOOLEAN                            IsRow;
  BOOLEAN                            IsLast;
  const CHAR16                       *pCell;
  CHAR16                             *pRow;

  pTable = static_cast<TEXT_TABLE_CONTEXT *>(pContext);
  IsRow  = IsPathOfNode (pTable->pRowPath, pPath);

  // The parent's cells come first; the text is copied, never formatted.
  PrinterTextAppend (&Row, (pParentText != NULL) ? pParentText : u"");
  for (Index = 0; Index < pTable->Columns; Index++) {
    pColumn = &pTable->pTable->ColumnAttribs[Index];
    if (!IsPathOfNode (pColumn->ColumnDataSetPath, pPath)) {
      continue;
    }

    IsLast = (Index == pTable->Columns - 1);
    pCell  = CellText (pDataSet, pColumn->ColumnDataSetPath);
    PrinterTextAppend (&Row, u" ");
    if (IsRow && IsLast) {
      PrinterTextAppend (&Row, pCell);
    } else {
      PrinterTextAppendFitted (&Row, pCell, static_cast<UINTN>(pTable->pWidths[Index]));
    }

    if (!IsLast) {
      PrinterTextAppend (&Row, u"|");
    }
  }

  pRow = PrinterTextTake (&Row);
  if (pRow == NULL) {
    NVDIMM_CRIT ("CatSPrint returned NULL");
    return NULL;
  }

  if (IsRow) {
    PrinterSinkWrite (pTable->pSink, pRow);
    PrinterSinkWrite (pTable->pSink, u"\n");
  }

  return pRow;
}

VOID
PrintDataSetAsTextTable (
  IN     DATA_SET                    *pRoot,
  IN     const PRINTER_TABLE_ATTRIB  *pTableAttribs,
  IN OUT PRINTER_SINK                *pSink OPTIONAL
  )
{
  TEXT_TABLE_CONTEXT                 Table;
  const PRINTER_TABLE_COLUMN_ATTRIB  *pColumn;
  PRINTER_TEXT                       Header = {};
  UINTN                              Index;
  UINT64                             HeaderWidth;
  CHAR16                             *pHeader;

  Table.pTable   = pTableAttribs;
  Table.Columns  = TextTableColumnCount (pTableAttribs);
  Table.pRowPath = TextTableRowPath (pTableAttribs);
  Table.pSink    = pSink;
  Table.pWidths  = static_cast<UINT64 *>(AllocateZeroPool (PRINTER_TABLE_COLUMNS * sizeof (UINT64)));
  if (Table.pWidths == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    return;
  }

  for (Index = 0; Index < Table.Columns; Index++) {
    pColumn              = &pTableAttribs->ColumnAttribs[Index];
    HeaderWidth          = StrLength (pColumn->ColumnName) + 1;
    Table.pWidths[Index] = (HeaderWidth < pColumn->ColumnMaxWidth) ? HeaderWidth : pColumn->ColumnMaxWidth;
  }

  RecurseDataSet (pRoot, TextTableWidthCb, NULL, &Table, TRUE);

  for (Index = 0; Index < Table.Columns; Index++) {
    PrinterTextAppend (&Header, u" ");
    PrinterTextAppendFitted (&Header, pTableAttribs->ColumnAttribs[Index].ColumnName, static_cast<UINTN>(Table.pWidths[Index]));
    if (Index + 1 < Table.Columns) {
      PrinterTextAppend (&Header, u"|");
    }
  }

  HeaderWidth = Header.Length;
  PrinterTextAppend (&Header, u"\n");
  PrinterTextAppendRepeat (&Header, u'=', static_cast<UINTN>(HeaderWidth));
  PrinterTextAppend (&Header, u"\n");
  pHeader = PrinterTextTake (&Header);
  if (pHeader == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    ReleasePool (Table.pWidths);
    return;
  }

  PrinterSinkWrite (pSink, pHeader);
  ReleasePool (pHeader);

  RecurseDataSet (pRoot, TextTableIsPrinterNode, NULL, &Table, TRUE);
  ReleasePool (Table.pWidths);
}
