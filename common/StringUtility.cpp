/*
 * Splits, tokenizes, compares, trims and wipes NUL-terminated texts, with templates over the
 * character type so that 8-bit and 16-bit callers share one body. Pieces and tokens are fresh pool
 * copies that the caller owns, while trimming, stripping and wiping change the caller's buffer in
 * place. Splitting measures the text, counts the pieces, allocates the pointer array and then
 * copies piece by piece, undoing everything if one copy fails. No state is kept between calls:
 * StrTok leaves its progress in the text itself, so repeated calls on the same text yield
 * successive tokens.
 */
#include <common/Utility.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

// Longest text TrimWhiteSpace accepts, in characters.
#define TRIM_MAX_LENGTH  0x7FFFFFFFull

template <typename CharT>
static UINTN
TextLength (
  IN const CharT  *pText
  )
{
  UINTN  Length;

  for (Length = 0; pText[Length] != 0; Length++) {
  }

  return Length;
}

// Shared by TrimWhiteSpace and RemoveWhiteSpaces, so a character added here changes both;
// StripWhiteSpaceW's second pass has its own, wider test.
static BOOLEAN
IsTrimmedSpace (
  IN CHAR16  Char
  )
{
  return (BOOLEAN)(Char == u'\t' || Char == u'\n' || Char == u'\r' || Char == u' ');
}

// A new pool text of the Length characters at pText.
template <typename CharT>
static CharT *
CopyPiece (
  IN const CharT  *pText,
  IN UINTN        Length
  )
{
  CharT  *pPiece;

  // The extra zeroed element is the terminator. A Length of 0 therefore still gives a valid empty
  // text, and NULL means only that the pool is exhausted.
  pPiece = static_cast<CharT *>(AllocateZeroPool ((Length + 1) * sizeof (CharT)));
  if (pPiece != NULL) {
    CopyBytes (pPiece, pText, Length * sizeof (CharT));
  }

  return pPiece;
}

// Length of the piece at pText: the characters before the next delimiter or
// the terminator. A NUL delimiter never matches, so the walk stays inside.
template <typename CharT>
static UINTN
PieceLength (
  IN const CharT  *pText,
  IN CharT        Delimiter
  )
{
  UINTN  Length;

  for (Length = 0; pText[Length] != 0 && pText[Length] != Delimiter; Length++) {
  }

  return Length;
}

template <typename CharT>
static CharT **
SplitText (
  IN  const CharT  *pInput,
  IN  CharT        Delimiter,
  OUT UINT32       *pArraySize
  )
{
  CharT        **ppPieces;
  const CharT  *pCursor;
  UINTN        Length;
  UINTN        Count;
  UINTN        Index;
  UINTN        PieceLen;

  if (pInput == NULL || pArraySize == NULL) {
    NVDIMM_DBG ("At least one of parameters is NULL.");
    return NULL;
  }

  *pArraySize = 0;
  if (pInput[0] == 0) {
    return NULL;
  }

  Length = TextLength (pInput);
  Count  = 1;
  for (Index = 0; Index < Length; Index++) {
    if (pInput[Index] == Delimiter) {
      Count++;
    }
  }

  // A delimiter at the very end closes the last piece and does not open an empty one: "a,b,"
  // counts 1 + 2 - 1 = 2, and "," alone counts 1, a single empty piece.
  if (pInput[Length - 1] == Delimiter) {
    Count--;
  }

  // The count is handed out as a UINT32, so a larger one could not be reported or released
  // correctly.
  if (Count > MAX_UINT32) {
    NVDIMM_ERR ("Memory allocation failed.");
    return NULL;
  }

  ppPieces = static_cast<CharT **>(AllocateZeroPool (Count * sizeof (CharT *)));
  if (ppPieces == NULL) {
    NVDIMM_ERR ("Memory allocation failed.");
    return NULL;
  }

  // Each piece ends at a delimiter, which is passed over, or at the end of
  // the text; the count above guarantees the text holds every piece.
  pCursor = pInput;
  for (Index = 0; Index < Count; Index++) {
    PieceLen        = PieceLength (pCursor, Delimiter);
    ppPieces[Index] = CopyPiece (pCursor, PieceLen);
    if (ppPieces[Index] == NULL) {
      NVDIMM_DBG ("StrTok failed due to lack of resources");
      // Index is the number of pieces already made, so exactly those and the array are released.
      // The caller's size still holds the 0 stored at the start.
      FreeStringArray (ppPieces, (UINT32)Index);
      return NULL;
    }

    pCursor += PieceLen;
    // At the terminator the cursor must stay put, or the next piece would be read from beyond the
    // text.
    if (*pCursor != 0) {
      pCursor++;
    }
  }

  *pArraySize = (UINT32)Count;
  return ppPieces;
}

CHAR16 **
StrSplit (
  IN  const CHAR16  *pInput,
  IN  CHAR16        Delimiter,
  OUT UINT32        *pArraySize
  )
{
  return SplitText (pInput, Delimiter, pArraySize);
}

CHAR8 **
AsciiStrSplit (
  IN  const CHAR8  *pInput,
  IN  CHAR8        Delimiter,
  OUT UINT32       *pArraySize
  )
{
  return SplitText (pInput, Delimiter, pArraySize);
}

CHAR16 *
StrTok (
  IN OUT CHAR16  **ppInput,
  IN     CHAR16  Delimiter
  )
{
  CHAR16  *pText;
  CHAR16  *pToken;
  UINTN   TokenLength;
  UINTN   RestLength;

  // An empty text ends a token loop. An empty token is different: ",a" first yields a new empty
  // text and leaves "a".
  if (ppInput == NULL || *ppInput == NULL || (*ppInput)[0] == 0) {
    return NULL;
  }

  pText       = *ppInput;
  TokenLength = PieceLength (pText, Delimiter);
  pToken      = CopyPiece (pText, TokenLength);
  if (pToken == NULL) {
    return NULL;
  }

  if (pText[TokenLength] == 0) {
    pText[0] = 0;
  } else {
    RestLength = TextLength (pText + TokenLength + 1);
    // Moves the rest forward together with its terminator; "k=v=w" split at '=' gives "k" and
    // leaves "v=w". Source and destination can overlap, so the copy has to work as a move. It
    // comes after the token was copied, since it overwrites those characters.
    CopyBytes (pText, pText + TokenLength + 1, (RestLength + 1) * sizeof (CHAR16));
  }

  return pToken;
}

static CHAR16
AsciiLetterUpper (
  IN CHAR16  Char
  )
{
  return (Char >= u'a' && Char <= u'z') ? (CHAR16)(Char - (u'a' - u'A')) : Char;
}

INTN
StrICmp (
  IN const CHAR16  *pFirst,
  IN const CHAR16  *pSecond
  )
{
  UINTN  Length;
  UINTN  Index;

  if (pFirst == NULL || pSecond == NULL || pFirst[0] == 0 || pSecond[0] == 0) {
    return -1;
  }

  Length = StrLength (pFirst);
  if (Length != StrLength (pSecond)) {
    return -1;
  }

  for (Index = 0; Index < Length; Index++) {
    if (AsciiLetterUpper (pFirst[Index]) != AsciiLetterUpper (pSecond[Index])) {
      // The difference uses the characters as stored, not their upper-case forms: "ab" against
      // "AC" gives 98 - 67 = 31. The sign is thus no case-blind ordering.
      return (INTN)pFirst[Index] - (INTN)pSecond[Index];
    }
  }

  return 0;
}

EFI_STATUS
TrimWhiteSpace (
  IN OUT CHAR16  *pString
  )
{
  UINTN  Length;
  UINTN  Start;
  UINTN  End;

  if (pString == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // The bound comes first in the condition, so an unterminated text is read no further than index
  // 0x7FFFFFFF.
  for (Length = 0; Length <= TRIM_MAX_LENGTH && pString[Length] != 0; Length++) {
  }

  if (Length > TRIM_MAX_LENGTH) {
    return EFI_BAD_BUFFER_SIZE;
  }

  for (Start = 0; Start < Length && IsTrimmedSpace (pString[Start]); Start++) {
  }

  // Stopping at Start makes an all-blank text end up empty. For "  ab " Length is 5, Start 2 and
  // End 4, so two characters move to the front and the terminator lands at index 2.
  for (End = Length; End > Start && IsTrimmedSpace (pString[End - 1]); End--) {
  }

  CopyBytes (pString, pString + Start, (End - Start) * sizeof (CHAR16));
  pString[End - Start] = 0;
  return EFI_SUCCESS;
}

EFI_STATUS
StripWhiteSpaceW (
  IN OUT CHAR16  *pString
  )
{
  EFI_STATUS  ReturnCode;
  UINTN       Read;
  UINTN       Write;

  ReturnCode = TrimWhiteSpace (pString);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // Write never passes Read, so filtering within the same buffer overwrites only characters
  // already examined.
  for (Read = 0, Write = 0; pString[Read] != 0; Read++) {
    if (pString[Read] > u' ') {
      pString[Write++] = pString[Read];
    }
  }

  pString[Write] = 0;
  return EFI_SUCCESS;
}

EFI_STATUS
RemoveWhiteSpaces (
  IN     const CHAR8  *pInputBuffer,
  OUT    CHAR8        *pOutputBuffer,
  IN OUT UINT64       *pOutputSize
  )
{
  UINTN   Length;
  UINTN   Index;
  UINT64  Written;

  if (pInputBuffer == NULL || pOutputBuffer == NULL || pOutputSize == NULL) {
    NVDIMM_DBG ("Invalid pointer");
    return EFI_INVALID_PARAMETER;
  }

  Length = AsciiStrLength (pInputBuffer);
  if (Length == 0) {
    NVDIMM_DBG ("Line empty, nothing to remove.");
    return EFI_INVALID_PARAMETER;
  }

  // The check uses the full input length, not the stripped one: "a b" needs a size of at least 4
  // although 2 bytes are written.
  if (*pOutputSize <= Length) {
    NVDIMM_DBG ("Invalid buffer length");
    return EFI_BUFFER_TOO_SMALL;
  }

  Written = 0;
  for (Index = 0; Index < Length; Index++) {
    // Going through UINT8 keeps bytes from 0x80 up from being sign-extended; they match no blank
    // and are copied.
    if (!IsTrimmedSpace ((CHAR16)(UINT8)pInputBuffer[Index])) {
      pOutputBuffer[Written++] = pInputBuffer[Index];
    }
  }

  *pOutputSize = Written;
  return EFI_SUCCESS;
}

// Through a volatile pointer, so the stores survive even when the text is
// released right after.
template <typename CharT>
static VOID
WipeText (
  IN OUT CharT  *pString OPTIONAL
  )
{
  volatile CharT  *pChar;

  if (pString == NULL) {
    return;
  }

  for (pChar = pString; *pChar != 0; pChar++) {
    *pChar = 0;
  }
}

VOID
WipeAsciiString (
  IN OUT CHAR8  *pString OPTIONAL
  )
{
  WipeText (pString);
}

VOID
WipeUnicodeString (
  IN OUT CHAR16  *pString OPTIONAL
  )
{
  WipeText (pString);
}
