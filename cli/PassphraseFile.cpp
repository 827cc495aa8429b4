#include <cli/CommandHelpers.h>

#include <cli/Command.h>
#include <common/FileUtility.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

#define PASSPHRASE_KEY      u"Passphrase"
#define NEW_PASSPHRASE_KEY  u"NewPassphrase"

/// Characters of the longest key, terminator included; a longer name is no key.
#define PASSPHRASE_KEY_SIZE  16

#define MSG_WRONG_PATH     u"Error: Wrong file path."
#define MSG_EMPTY_FILE     u"Error: The file is empty.\n"
#define MSG_BAD_FORMAT     u"Error: The file contains empty or bad formatted passphrases."
#define MSG_WRONG_DATA     u"Error: Wrong data in the file."

/// What decoding or parsing found wrong; each has its message.
typedef enum {
  PASS_FILE_OK,
  PASS_FILE_EMPTY,
  PASS_FILE_WRONG_DATA,
  PASS_FILE_BAD_FORMAT,
  PASS_FILE_OUT_OF_MEMORY
} PASS_FILE_RESULT;

/// The file's bytes may hold NULs anywhere, which the string wipes stop at.
static VOID
WipeBytes (
  IN OUT VOID  *pBuffer,
  IN     UINTN  Size
  )
{
  volatile UINT8  *pByte;

  for (pByte = (volatile UINT8 *)pBuffer; Size > 0; Size--) {
    *pByte++ = 0;
  }
}

/// Wipes and releases a text that held a passphrase, and clears the pointer.
static VOID
ReleaseSecret (
  IN OUT CHAR16  **ppText
  )
{
  WipeUnicodeString (*ppText);
  ReleasePool (*ppText);
  *ppText = NULL;
}

/**
  The file's bytes as text: UTF-16 after a byte-order mark of either order,
  else one character per byte (after a UTF-8 byte-order mark). The text holds
  no NUL before its terminator, so WipeUnicodeString clears all of it.
**/
static PASS_FILE_RESULT
DecodePassFile (
  IN  const UINT8  *pBytes,
  IN  UINTN        Size,
  OUT CHAR16       **ppText
  )
{
  BOOLEAN  Utf16;
  BOOLEAN  BigEndian;
  UINTN    Start;
  UINTN    Length;
  UINTN    Index;
  CHAR16   *pText;

  *ppText   = NULL;
  Utf16     = FALSE;
  BigEndian = FALSE;
  Start     = 0;
  if (Size >= 2 && ((pBytes[0] == 0xFF && pBytes[1] == 0xFE) || (pBytes[0] == 0xFE && pBytes[1] == 0xFF))) {
    Utf16     = TRUE;
    BigEndian = (BOOLEAN)(pBytes[0] == 0xFE);
    Start     = 2;
    if ((Size - Start) % 2 != 0) {
      return PASS_FILE_WRONG_DATA;
    }
  } else if (Size >= 3 && pBytes[0] == 0xEF && pBytes[1] == 0xBB && pBytes[2] == 0xBF) {
    Start = 3;
  }

  Length = Utf16 ? (Size - Start) / 2 : Size - Start;
  if (Length == 0) {
    return PASS_FILE_EMPTY;
  }

  pText = (CHAR16 *)AllocateZeroPool ((Length + 1) * sizeof (CHAR16));
  if (pText == NULL) {
    return PASS_FILE_OUT_OF_MEMORY;
  }

  for (Index = 0; Index < Length; Index++) {
    if (Utf16) {
      pText[Index] = BigEndian ?
                     (CHAR16)((pBytes[Start + 2 * Index] << 8) | pBytes[Start + 2 * Index + 1]) :
                     (CHAR16)(pBytes[Start + 2 * Index] | (pBytes[Start + 2 * Index + 1] << 8));
    } else {
      pText[Index] = pBytes[Start + Index];
    }

    if (pText[Index] == u'\0') {
      WipeBytes (pText, Index * sizeof (CHAR16));
      ReleasePool (pText);
      return PASS_FILE_WRONG_DATA;
    }
  }

  *ppText = pText;
  return PASS_FILE_OK;
}

static BOOLEAN
IsBlank (
  IN CHAR16  Char
  )
{
  return (BOOLEAN)(Char == u' ' || Char == u'\t');
}

/**
  Takes one "Name=text" line apart: stores a copy of the text in the slot the
  name chooses.

  @param[in]     pLine           The line, without its line end.
  @param[in]     Length          Its characters.
  @param[in,out] ppPassphrase    Slot of "Passphrase"; must be empty for it.
  @param[in,out] ppNewPassphrase Slot of "NewPassphrase"; likewise.
**/
static PASS_FILE_RESULT
ParsePassFileLine (
  IN     const CHAR16  *pLine,
  IN     UINTN         Length,
  IN OUT CHAR16        **ppPassphrase,
  IN OUT CHAR16        **ppNewPassphrase
  )
{
  CHAR16  Key[PASSPHRASE_KEY_SIZE];
  UINTN   KeyStart;
  UINTN   KeyEnd;
  UINTN   Equals;
  UINTN   ValueLength;
  CHAR16  **ppSlot;

  for (Equals = 0; Equals < Length && pLine[Equals] != u'='; Equals++) {
  }

  if (Equals == Length) {
    return PASS_FILE_BAD_FORMAT;
  }

  for (KeyStart = 0; KeyStart < Equals && IsBlank (pLine[KeyStart]); KeyStart++) {
  }

  for (KeyEnd = Equals; KeyEnd > KeyStart && IsBlank (pLine[KeyEnd - 1]); KeyEnd--) {
  }

  if (KeyEnd - KeyStart >= PASSPHRASE_KEY_SIZE) {
    return PASS_FILE_BAD_FORMAT;
  }

  CopyBytes (Key, pLine + KeyStart, (KeyEnd - KeyStart) * sizeof (CHAR16));
  Key[KeyEnd - KeyStart] = u'\0';
  if (StrICmp (Key, PASSPHRASE_KEY) == 0) {
    ppSlot = ppPassphrase;
  } else if (StrICmp (Key, NEW_PASSPHRASE_KEY) == 0) {
    ppSlot = ppNewPassphrase;
  } else {
    return PASS_FILE_BAD_FORMAT;
  }

  ValueLength = Length - Equals - 1;
  if (*ppSlot != NULL || ValueLength == 0) {
    return PASS_FILE_BAD_FORMAT;
  }

  *ppSlot = (CHAR16 *)AllocateZeroPool ((ValueLength + 1) * sizeof (CHAR16));
  if (*ppSlot == NULL) {
    return PASS_FILE_OUT_OF_MEMORY;
  }

  CopyBytes (*ppSlot, pLine + Equals + 1, ValueLength * sizeof (CHAR16));
  return PASS_FILE_OK;
}

/// Goes through the lines of the text; on failure both slots are wiped and empty.
static PASS_FILE_RESULT
ParsePassFileText (
  IN  const CHAR16  *pText,
  OUT CHAR16        **ppPassphrase,
  OUT CHAR16        **ppNewPassphrase
  )
{
  PASS_FILE_RESULT  Result;
  UINTN             LineStart;
  UINTN             LineEnd;
  UINTN             Length;
  UINTN             First;

  *ppPassphrase    = NULL;
  *ppNewPassphrase = NULL;
  Result           = PASS_FILE_OK;
  LineStart        = 0;
  while (Result == PASS_FILE_OK && pText[LineStart] != u'\0') {
    for (LineEnd = LineStart; pText[LineEnd] != u'\0' && pText[LineEnd] != u'\n'; LineEnd++) {
    }

    Length = LineEnd - LineStart;
    if (Length > 0 && pText[LineEnd - 1] == u'\r') {
      Length--;
    }

    for (First = 0; First < Length && IsBlank (pText[LineStart + First]); First++) {
    }

    if (First < Length && pText[LineStart + First] != u'#') {
      Result = ParsePassFileLine (pText + LineStart, Length, ppPassphrase, ppNewPassphrase);
    }

    LineStart = pText[LineEnd] == u'\n' ? LineEnd + 1 : LineEnd;
  }

  if (Result != PASS_FILE_OK) {
    ReleaseSecret (ppPassphrase);
    ReleaseSecret (ppNewPassphrase);
  }

  return Result;
}

EFI_STATUS
ParseSourcePassFile (
  IN  COMMAND       *pCmd OPTIONAL,
  IN  const CHAR16  *pFilePath,
  OUT CHAR16        **ppPassphrase OPTIONAL,
  OUT CHAR16        **ppNewPassphrase OPTIONAL
  )
{
  CHAR16                    ResolvedPath[RESOLVED_FILE_PATH_SIZE];
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  UINT64                    FileSize;
  VOID                      *pFileBuffer;
  CHAR16                    *pText;
  CHAR16                    *pPassphrase;
  CHAR16                    *pNewPassphrase;
  PASS_FILE_RESULT          Result;
  EFI_STATUS                Status;

  if (ppPassphrase != NULL) {
    *ppPassphrase = NULL;
  }

  if (ppNewPassphrase != NULL) {
    *ppNewPassphrase = NULL;
  }

  if (pFilePath == NULL || (ppPassphrase == NULL && ppNewPassphrase == NULL)) {
    return EFI_INVALID_PARAMETER;
  }

  pDevicePath = NULL;
  if (EFI_ERROR (ResolveFilePath (pFilePath, ResolvedPath, &pDevicePath))) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_WRONG_PATH);
    return EFI_INVALID_PARAMETER;
  }

  FileSize    = 0;
  pFileBuffer = NULL;
  Status      = FileRead (ResolvedPath, NULL, FILE_READ_TEXT_LIMIT, TRUE, &FileSize, &pFileBuffer);
  if (Status == EFI_OUT_OF_RESOURCES) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  if (Status == EFI_BUFFER_TOO_SMALL || Status == EFI_BAD_BUFFER_SIZE) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_WRONG_DATA);
    return EFI_INVALID_PARAMETER;
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_DBG ("Reading the passphrase file failed (0x%x)", Status);
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_WRONG_PATH);
    return EFI_INVALID_PARAMETER;
  }

  pText  = NULL;
  Result = PASS_FILE_EMPTY;
  if (pFileBuffer != NULL && FileSize != 0) {
    Result = DecodePassFile ((const UINT8 *)pFileBuffer, (UINTN)FileSize, &pText);
    WipeBytes (pFileBuffer, (UINTN)FileSize);
  }

  ReleasePool (pFileBuffer);

  pPassphrase    = NULL;
  pNewPassphrase = NULL;
  if (Result == PASS_FILE_OK) {
    Result = ParsePassFileText (pText, &pPassphrase, &pNewPassphrase);
    ReleaseSecret (&pText);
  }

  // Every passphrase the caller asks for must be there.
  if (Result == PASS_FILE_OK &&
      ((ppPassphrase != NULL && pPassphrase == NULL) || (ppNewPassphrase != NULL && pNewPassphrase == NULL)))
  {
    Result = PASS_FILE_BAD_FORMAT;
  }

  switch (Result) {
    case PASS_FILE_OK:
      break;
    case PASS_FILE_EMPTY:
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_EMPTY_FILE);
      break;
    case PASS_FILE_WRONG_DATA:
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_WRONG_DATA);
      break;
    case PASS_FILE_BAD_FORMAT:
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", MSG_BAD_FORMAT);
      break;
    case PASS_FILE_OUT_OF_MEMORY:
    default:
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      break;
  }

  if (Result != PASS_FILE_OK) {
    ReleaseSecret (&pPassphrase);
    ReleaseSecret (&pNewPassphrase);
    return Result == PASS_FILE_OUT_OF_MEMORY ? EFI_OUT_OF_RESOURCES : EFI_INVALID_PARAMETER;
  }

  // A passphrase the caller did not ask for goes no further.
  if (ppPassphrase != NULL) {
    *ppPassphrase = pPassphrase;
  } else {
    ReleaseSecret (&pPassphrase);
  }

  if (ppNewPassphrase != NULL) {
    *ppNewPassphrase = pNewPassphrase;
  } else {
    ReleaseSecret (&pNewPassphrase);
  }

  return EFI_SUCCESS;
}
