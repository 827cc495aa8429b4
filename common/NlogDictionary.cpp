#include <common/NlogDecoder.h>

#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <common/NlogInternal.h>

/// Fields of a dictionary line after the version line, and of the version line.
#define NLOG_DICT_LINE_FIELDS     5
#define NLOG_DICT_VERSION_FIELDS  2

static VOID
FreeFields (
  IN CHAR8   **ppFields OPTIONAL,
  IN UINT64  Count
  )
{
  UINT64  Index;

  if (ppFields == NULL) {
    return;
  }

  for (Index = 0; Index < Count; Index++) {
    ReleasePool (ppFields[Index]);
  }

  ReleasePool (ppFields);
}

static BOOLEAN
IsTrailingSpace (
  IN CHAR8  Char
  )
{
  return (BOOLEAN)(Char == ' ' || Char == '\t' || Char == '\r' || Char == '\n');
}

VOID
free_nlog_dict (
  IN NLOG_DICT_ENTRY  *pDictHead OPTIONAL
  )
{
  NLOG_DICT_ENTRY  *pNext;

  for (; pDictHead != NULL; pDictHead = pNext) {
    pNext = pDictHead->pNext;
    ReleasePool (pDictHead->pLevel);
    ReleasePool (pDictHead->pFile);
    ReleasePool (pDictHead->pFormat);
    ReleasePool (pDictHead);
  }
}

NLOG_DICT_ENTRY *
load_nlog_dict_v2 (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  CHAR8            **ppLines,
  IN  UINT64           LineCount,
  OUT UINT64           *pDictEntryCount
  )
{
  NLOG_DICT_ENTRY  *pHead;
  NLOG_DICT_ENTRY  *pTail;
  NLOG_DICT_ENTRY  *pEntry;
  CHAR8            **ppFields;
  UINT64           FieldCount;
  UINT64           Count;
  UINT64           Line;

  pHead = NULL;
  pTail = NULL;
  Count = 0;
  for (Line = 1; ppLines != NULL && Line <= LineCount && ppLines[Line - 1] != NULL; Line++) {
    ppFields = str_split_n (ppLines[Line - 1], ',', NLOG_DICT_LINE_FIELDS, &FieldCount);
    if (ppFields == NULL) {
      NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Error in dict on line %lu - Found NULL elements, expected %lu.\n",
                  Line, (UINT64)NLOG_DICT_LINE_FIELDS);
      break;
    }

    if (FieldCount < NLOG_DICT_LINE_FIELDS) {
      NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Error in dict on line %lu - Found %lu elements, expected %lu.\n",
                  Line, FieldCount, (UINT64)NLOG_DICT_LINE_FIELDS);
      FreeFields (ppFields, FieldCount);
      break;
    }

    pEntry = (NLOG_DICT_ENTRY *)AllocateZeroPool (sizeof (NLOG_DICT_ENTRY));
    if (pEntry == NULL) {
      NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"Failed to allocate space for decoded records\n");
      FreeFields (ppFields, FieldCount);
      break;
    }

    pEntry->Hash     = (UINT32)str_to_uint (ppFields[0]);
    pEntry->ArgCount = str_to_uint (ppFields[1]);
    // The entry takes over the three texts.
    pEntry->pLevel  = ppFields[2];
    pEntry->pFile   = ppFields[3];
    pEntry->pFormat = ppFields[4];
    ReleasePool (ppFields[0]);
    ReleasePool (ppFields[1]);
    ReleasePool (ppFields);

    pEntry->pPrev = pTail;
    if (pTail == NULL) {
      pHead = pEntry;
    } else {
      pTail->pNext = pEntry;
    }

    pTail = pEntry;
    Count++;
  }

  if (pDictEntryCount != NULL) {
    *pDictEntryCount = Count;
  }

  return pHead;
}

// The lines of a dictionary text after its trailing blanks and line ends
// are dropped, and the number of lines; reports what fails.
static CHAR8 **
SplitDictionaryLines (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  const UINT8      *pBytes,
  IN  UINT64           Size,
  OUT UINT64           *pLineCount
  )
{
  CHAR8   *pText;
  CHAR8   **ppLines;
  UINT64  Length;

  // The file's bytes become a terminated text; it ends at a NUL byte if it holds one.
  pText = (CHAR8 *)AllocateZeroPool (Size + 1);
  if (pText == NULL) {
    NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"Failed to allocate space for decoded records\n");
    return NULL;
  }

  str_copy_n (pText, Size, (const CHAR8 *)pBytes);
  for (Length = str_length (pText); Length > 0 && IsTrailingSpace (pText[Length - 1]); Length--) {
    pText[Length - 1] = '\0';
  }

  ppLines = str_split_n (pText, '\n', 0, pLineCount);
  ReleasePool (pText);
  return ppLines;
}

// The version the first line names ("key=value"); FALSE with a report
// when the line is not of that form.
static BOOLEAN
ReadDictionaryVersion (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  const CHAR8      *pLine,
  OUT UINT32           *pVersion
  )
{
  CHAR8   **ppFields;
  UINT64  FieldCount;

  ppFields = str_split_n (pLine, '=', NLOG_DICT_VERSION_FIELDS, &FieldCount);
  if (ppFields == NULL || FieldCount == 0) {
    NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Error in dict on line 1 - Found 0 elements, expected %lu\n",
                (UINT64)NLOG_DICT_VERSION_FIELDS);
    FreeFields (ppFields, FieldCount);
    return FALSE;
  }

  if (FieldCount != NLOG_DICT_VERSION_FIELDS) {
    NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Error in dict on line 1 - Found %lu elements, expected %lu\n",
                FieldCount, (UINT64)NLOG_DICT_VERSION_FIELDS);
    FreeFields (ppFields, FieldCount);
    return FALSE;
  }

  *pVersion = (UINT32)str_to_uint (ppFields[1]);
  FreeFields (ppFields, FieldCount);
  return TRUE;
}

NLOG_DICT_ENTRY *
load_nlog_dict (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  const CHAR16     *pDictPath,
  OUT UINT32           *pDictVersion,
  OUT UINT64           *pDictEntryCount
  )
{
  EFI_STATUS                ReturnCode;
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  CHAR16                    *pResolvedPath;
  VOID                      *pFileBuffer;
  UINT64                    FileSize;
  CHAR8                     **ppLines;
  UINT64                    LineCount;
  NLOG_DICT_ENTRY           *pHead;

  if (pDictPath == NULL || pDictVersion == NULL || pDictEntryCount == NULL) {
    return NULL;
  }

  *pDictVersion    = 0;
  *pDictEntryCount = 0;

  pResolvedPath = (CHAR16 *)AllocateZeroPool (RESOLVED_FILE_PATH_SIZE * sizeof (CHAR16));
  if (pResolvedPath == NULL) {
    NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"%ls\n",
                u"Error: There is not enough memory to complete the requested operation.");
    return NULL;
  }

  pDevicePath = NULL;
  ReturnCode  = ResolveFilePath (pDictPath, pResolvedPath, &pDevicePath);
  if (EFI_ERROR (ReturnCode)) {
    NlogReport (pPrinterCtx, ReturnCode, u"Failed to locate the file: %ls %lu\n", pDictPath, ReturnCode);
    ReleasePool (pResolvedPath);
    return NULL;
  }

  pFileBuffer = NULL;
  FileSize    = 0;
  ReturnCode  = FileRead (pResolvedPath, NULL, NLOG_DICT_MAX_SIZE, FALSE, &FileSize, &pFileBuffer);
  ReleasePool (pResolvedPath);
  if (EFI_ERROR (ReturnCode) || pFileBuffer == NULL || FileSize == 0) {
    NlogReport (pPrinterCtx, EFI_ERROR (ReturnCode) ? ReturnCode : EFI_END_OF_FILE,
                u"Failed to open or read the file: %ls %lu\n", pDictPath, ReturnCode);
    ReleasePool (pFileBuffer);
    return NULL;
  }

  pHead     = NULL;
  LineCount = 0;
  ppLines   = SplitDictionaryLines (pPrinterCtx, (const UINT8 *)pFileBuffer, FileSize, &LineCount);
  ReleasePool (pFileBuffer);
  if (ppLines == NULL) {
    return NULL;
  }

  if (LineCount < 2) {
    NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Dictionary passed does not contain enough content.\n");
  } else if (ReadDictionaryVersion (pPrinterCtx, ppLines[0], pDictVersion)) {
    if (*pDictVersion != NLOG_DICT_VERSION_2) {
      NlogReport (pPrinterCtx, EFI_LOAD_ERROR, u"Only version 2 dictionaries supported.\n");
    } else {
      pHead = load_nlog_dict_v2 (pPrinterCtx, ppLines + 1, LineCount - 1, pDictEntryCount);
    }
  }

  FreeFields (ppLines, LineCount);
  return pHead;
}
