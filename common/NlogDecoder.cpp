#include <common/NlogDecoder.h>

#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <common/NlogInternal.h>
#include <common/ValueText.h>
#include <shim/Format.h>

#define NLOG_WORD_SIZE       4
#define NLOG_V1_LEVEL        "-"
#define NLOG_V1_FILE         "-"
/// Arguments of a version 1 record in front of its own: module and line.
#define NLOG_V1_HEAD_ARGS    2

#define NLOG_TIME_WIDTH      28
#define NLOG_FILE_WIDTH      27
#define NLOG_LEVEL_WIDTH     7
#define NLOG_COLUMN_GAP      " :: "
/// A message whose text from its second character on begins so sets the base time.
#define NLOG_TIME_SET_TEXT   "System Time Set"

#define NLOG_OUTPUT_HEADER \
  "TIMESTAMP ::              FILE           ::   LEVEL :: LOG\n" \
  "=====================================================================================\n"

// The decoded lines, the output header first.
typedef struct {
  CHAR8   **ppLines;
  UINT64  Count;
  UINT64  Capacity;
} NLOG_LINES;

// What a record needs of its dictionary entry, or of its own header.
typedef struct {
  const CHAR8  *pLevel;
  const CHAR8  *pFile;
  const CHAR8  *pFormat;
  UINT64       ArgCount;
} NLOG_RECORD_KIND;

static BOOLEAN
AddLine (
  IN OUT NLOG_LINES  *pLines,
  IN     CHAR8       *pLine
  )
{
  CHAR8   **ppGrown;
  UINT64  Capacity;

  if (pLine == NULL) {
    return FALSE;
  }

  if (pLines->Count == pLines->Capacity) {
    Capacity = pLines->Capacity == 0 ? 64 : pLines->Capacity * 2;
    ppGrown  = (CHAR8 **)ReallocPool (pLines->Capacity * sizeof (CHAR8 *), Capacity * sizeof (CHAR8 *),
                                      pLines->ppLines);
    if (ppGrown == NULL) {
      ReleasePool (pLine);
      return FALSE;
    }

    pLines->ppLines  = ppGrown;
    pLines->Capacity = Capacity;
  }

  pLines->ppLines[pLines->Count++] = pLine;
  return TRUE;
}

static VOID
FreeLines (
  IN OUT NLOG_LINES  *pLines
  )
{
  UINT64  Index;

  for (Index = 0; Index < pLines->Count; Index++) {
    ReleasePool (pLines->ppLines[Index]);
  }

  ReleasePool (pLines->ppLines);
  pLines->ppLines  = NULL;
  pLines->Count    = 0;
  pLines->Capacity = 0;
}

static const NLOG_DICT_ENTRY *
FindEntry (
  IN const NLOG_DICT_ENTRY  *pDictHead OPTIONAL,
  IN UINT32                 Hash
  )
{
  for (; pDictHead != NULL; pDictHead = pDictHead->pNext) {
    if (pDictHead->Hash == Hash) {
      return pDictHead;
    }
  }

  return NULL;
}

// The weekday form of an epoch time ("Sun Sep 13 12:26:40 UTC 2020") as
// ASCII; NULL when it cannot be made.
static CHAR8 *
EpochTimeText (
  IN UINT64  Seconds
  )
{
  CHAR16  *pWide;
  CHAR8   *pText;
  UINT64  Length;
  UINT64  Index;

  pWide = EpochTimeToStr (Seconds, EPOCH_FORMAT_LONG);
  if (pWide == NULL) {
    return NULL;
  }

  for (Length = 0; pWide[Length] != u'\0'; Length++) {
  }

  pText = (CHAR8 *)AllocateZeroPool (Length + 1);
  for (Index = 0; pText != NULL && Index < Length; Index++) {
    pText[Index] = (CHAR8)pWide[Index];
  }

  ReleasePool (pWide);
  return pText;
}

static BOOLEAN
SetsBaseTime (
  IN const CHAR8  *pMessage
  )
{
  const CHAR8  *pMark;

  if (pMessage[0] == '\0') {
    return FALSE;
  }

  for (pMark = NLOG_TIME_SET_TEXT, pMessage++; *pMark != '\0'; pMark++, pMessage++) {
    if (*pMessage != *pMark) {
      return FALSE;
    }
  }

  return TRUE;
}

// The format of a version 1 record with ArgCount arguments of its own.
static CHAR8 *
VersionOneFormat (
  IN UINT64  ArgCount
  )
{
  CHAR8   **ppPieces;
  UINT64  Index;

  ppPieces = (CHAR8 **)AllocateZeroPool ((ArgCount + 1) * sizeof (CHAR8 *));
  if (ppPieces == NULL) {
    return NULL;
  }

  ppPieces[0] = str_dup ("V1 Log module: 0x%X, line: %d, args: ");
  for (Index = 1; Index <= ArgCount; Index++) {
    ppPieces[Index] = str_dup ("0x%X ");
  }

  for (Index = 0; Index <= ArgCount; Index++) {
    if (ppPieces[Index] == NULL) {
      str_join (ppPieces, ArgCount + 1, TRUE, NULL);
      return NULL;
    }
  }

  return str_join (ppPieces, ArgCount + 1, TRUE, NULL);
}

// One output line: time, file and level right-aligned in their columns,
// then the message. NULL when memory ran out.
static CHAR8 *
RecordLine (
  IN CHAR8        *pTime,
  IN const CHAR8  *pFile OPTIONAL,
  IN const CHAR8  *pLevel OPTIONAL,
  IN CHAR8        *pMessage
  )
{
  CHAR8   **ppPieces;
  UINT64  Index;

  ppPieces = (CHAR8 **)AllocateZeroPool (8 * sizeof (CHAR8 *));
  if (ppPieces == NULL) {
    ReleasePool (pTime);
    ReleasePool (pMessage);
    return NULL;
  }

  ppPieces[0] = str_pad_left (pTime, NLOG_TIME_WIDTH, ' ', TRUE);
  ppPieces[1] = str_dup (NLOG_COLUMN_GAP);
  ppPieces[2] = str_pad_left ((CHAR8 *)pFile, NLOG_FILE_WIDTH, ' ', FALSE);
  ppPieces[3] = str_dup (NLOG_COLUMN_GAP);
  ppPieces[4] = str_pad_left ((CHAR8 *)pLevel, NLOG_LEVEL_WIDTH, ' ', FALSE);
  ppPieces[5] = str_dup (NLOG_COLUMN_GAP);
  ppPieces[6] = pMessage;
  ppPieces[7] = str_dup ("\n");
  for (Index = 0; Index < 8; Index++) {
    if (ppPieces[Index] == NULL) {
      str_join (ppPieces, 8, TRUE, NULL);
      return NULL;
    }
  }

  return str_join (ppPieces, 8, TRUE, NULL);
}

typedef enum {
  NlogRecordDone,
  NlogRecordTruncatedTime,
  NlogRecordTruncatedArgs,
  NlogRecordNoTimeText,
  NlogRecordNoMemory
} NLOG_RECORD_RESULT;

// Decodes the record whose first word is at Position and adds its line.
// Its arguments follow the timestamp; every one must be in the log.
static NLOG_RECORD_RESULT
DecodeRecord (
  IN     const UINT8             *pLog,
  IN     UINT64                  LogSize,
  IN     UINT64                  Position,
  IN     const NLOG_RECORD_KIND  *pKind,
  IN     const UINT32            *pHeadArgs,
  IN     UINT64                  HeadArgCount,
  IN OUT BOOLEAN                 *pBaseTimeSet,
  IN OUT UINT32                  *pBaseTime,
  IN OUT NLOG_LINES              *pLines,
  OUT    UINT64                  *pNextPosition
  )
{
  UINT64  ArgStart;
  UINT64  Index;
  UINT32  *pArgs;
  UINT32  Timestamp;
  CHAR8   *pMessage;
  CHAR8   *pTime;

  if (LogSize - Position < 2 * NLOG_WORD_SIZE) {
    return NlogRecordTruncatedTime;
  }

  Timestamp = read_u32 (pLog + Position + NLOG_WORD_SIZE);
  ArgStart  = Position + 2 * NLOG_WORD_SIZE;
  if (pKind->ArgCount > (LogSize - ArgStart) / NLOG_WORD_SIZE) {
    return NlogRecordTruncatedArgs;
  }

  pArgs = (UINT32 *)AllocateZeroPool ((HeadArgCount + pKind->ArgCount + 1) * sizeof (UINT32));
  if (pArgs == NULL) {
    return NlogRecordNoMemory;
  }

  for (Index = 0; Index < HeadArgCount; Index++) {
    pArgs[Index] = pHeadArgs[Index];
  }

  for (Index = 0; Index < pKind->ArgCount; Index++) {
    pArgs[HeadArgCount + Index] = read_u32 (pLog + ArgStart + Index * NLOG_WORD_SIZE);
  }

  pMessage = format_nlog_args (pKind->pFormat != NULL ? pKind->pFormat : "", pArgs, HeadArgCount + pKind->ArgCount);
  ReleasePool (pArgs);
  if (pMessage == NULL) {
    return NlogRecordNoMemory;
  }

  if ((*pBaseTimeSet && Timestamp >= *pBaseTime) || SetsBaseTime (pMessage)) {
    *pBaseTimeSet = TRUE;
    *pBaseTime    = Timestamp;
    pTime         = EpochTimeText (Timestamp);
    if (pTime == NULL) {
      ReleasePool (pMessage);
      return NlogRecordNoTimeText;
    }
  } else {
    pTime = uint_to_str (Timestamp, FALSE, 0, FALSE);
    if (pTime == NULL) {
      ReleasePool (pMessage);
      return NlogRecordNoMemory;
    }
  }

  if (!AddLine (pLines, RecordLine (pTime, pKind->pFile, pKind->pLevel, pMessage))) {
    return NlogRecordNoMemory;
  }

  *pNextPosition = ArgStart + pKind->ArgCount * NLOG_WORD_SIZE;
  return NlogRecordDone;
}

// Joins the lines and writes them to the output file; reports the result.
static VOID
WriteDecodedFile (
  IN     PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN     const CHAR16     *pDecodedFilePath,
  IN OUT NLOG_LINES       *pLines,
  IN     UINT64           RecordCount
  )
{
  EFI_STATUS  ReturnCode;
  CHAR8       *pText;
  UINT64      Needed;
  UINT64      Length;
  UINT64      Index;

  Needed = 1;
  for (Index = 0; Index < pLines->Count; Index++) {
    Needed += str_length (pLines->ppLines[Index]);
  }

  pText = str_join (pLines->ppLines, pLines->Count, TRUE, &Length);
  pLines->ppLines  = NULL;
  pLines->Count    = 0;
  pLines->Capacity = 0;
  if (pText == NULL) {
    NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"Failed to allocate %lu bytes to dump the decoded output\n",
                Needed);
    return;
  }

  ReturnCode = DumpToFile (pDecodedFilePath, Length, pText, FALSE);
  ReleasePool (pText);
  if (EFI_ERROR (ReturnCode)) {
    NlogReport (pPrinterCtx, ReturnCode, u"Failed to write record to file %lu\n", ReturnCode);
    return;
  }

  NlogReport (pPrinterCtx, EFI_SUCCESS, u"Decoded %lu records to file %ls\n", RecordCount, pDecodedFilePath);
}

VOID
decode_nlog_binary (
  IN PRINTER_CONTEXT        *pPrinterCtx OPTIONAL,
  IN const CHAR16           *pDecodedFilePath,
  IN const VOID             *pLog,
  IN UINT64                 LogSize,
  IN UINT32                 DictVersion,
  IN const NLOG_DICT_ENTRY  *pDictHead OPTIONAL
  )
{
  const UINT8             *pBytes;
  const NLOG_DICT_ENTRY   *pEntry;
  NLOG_LINES              Lines;
  NLOG_RECORD_KIND        Kind;
  NLOG_RECORD_RESULT      Result;
  CHAR8                   Missing[64];
  CHAR8                   *pV1Format;
  UINT32                  HeadArgs[NLOG_V1_HEAD_ARGS];
  UINT32                  Word;
  UINT32                  BaseTime;
  BOOLEAN                 BaseTimeSet;
  BOOLEAN                 VersionTwoBlock;
  UINT64                  Position;
  UINT64                  Next;
  UINT64                  RecordCount;

  if (pDecodedFilePath == NULL || (pLog == NULL && LogSize != 0)) {
    return;
  }

  pBytes          = (const UINT8 *)pLog;
  Lines           = NLOG_LINES{ NULL, 0, 0 };
  BaseTime        = 0;
  BaseTimeSet     = FALSE;
  VersionTwoBlock = FALSE;
  RecordCount     = 0;
  Result          = NlogRecordDone;
  if (!AddLine (&Lines, str_dup (NLOG_OUTPUT_HEADER))) {
    Result = NlogRecordNoMemory;
  }

  // Only whole words are records; a partial word at the end is not read.
  for (Position = 0; Result == NlogRecordDone && LogSize - Position >= NLOG_WORD_SIZE; Position = Next) {
    Next = Position + NLOG_WORD_SIZE;
    Word = read_u32 (pBytes + Position);
    if (Position % NLOG_BLOCK_SIZE == 0) {
      VersionTwoBlock = (BOOLEAN)((Word & 0x00FFFFFFu) == NLOG_V2_BLOCK_MARK && (Word >> 24) == DictVersion);
      if (VersionTwoBlock) {
        continue;
      }
    }

    if (Word == 0) {
      continue;
    }

    if (VersionTwoBlock) {
      pEntry = FindEntry (pDictHead, Word);
      if (pEntry == NULL) {
        AsciiSFormat (Missing, sizeof (Missing), "Hash %u not found in dictionary\n", Word);
        if (!AddLine (&Lines, str_dup (Missing))) {
          Result = NlogRecordNoMemory;
        }

        RecordCount++;
        continue;
      }

      Kind   = NLOG_RECORD_KIND{ pEntry->pLevel, pEntry->pFile, pEntry->pFormat, pEntry->ArgCount };
      Result = DecodeRecord (pBytes, LogSize, Position, &Kind, NULL, 0, &BaseTimeSet, &BaseTime, &Lines, &Next);
    } else {
      pV1Format = VersionOneFormat (Word & 0xFF);
      if (pV1Format == NULL) {
        Result = NlogRecordNoMemory;
        break;
      }

      HeadArgs[0] = Word >> 24;
      HeadArgs[1] = (Word >> 8) & 0xFFFF;
      Kind        = NLOG_RECORD_KIND{ NLOG_V1_LEVEL, NLOG_V1_FILE, pV1Format, Word & 0xFF };
      Result      = DecodeRecord (pBytes, LogSize, Position, &Kind, HeadArgs, NLOG_V1_HEAD_ARGS, &BaseTimeSet,
                                  &BaseTime, &Lines, &Next);
      ReleasePool (pV1Format);
    }

    if (Result == NlogRecordDone) {
      RecordCount++;
    }
  }

  switch (Result) {
    case NlogRecordDone:
      WriteDecodedFile (pPrinterCtx, pDecodedFilePath, &Lines, RecordCount);
      break;
    case NlogRecordTruncatedTime:
      NlogReport (pPrinterCtx, EFI_END_OF_FILE, u"Unexpected end of buffer. 1\n");
      break;
    case NlogRecordTruncatedArgs:
      NlogReport (pPrinterCtx, EFI_END_OF_FILE, u"Unexpected end of buffer. 3\n");
      break;
    case NlogRecordNoTimeText:
      NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"Failed to convert the timestamp into readable string format\n");
      break;
    default:
      NlogReport (pPrinterCtx, EFI_OUT_OF_RESOURCES, u"Failed to allocate space for decoded records\n");
      break;
  }

  FreeLines (&Lines);
}
