/** @file
  Bounded ASCII string helpers and the decimal reader of version texts.
**/

#include <os/Os.h>
#include <os/OsPortable.h>

#define OS_MAX_U16_VALUE  65535u

static CHAR8
ToLowerAscii (
  IN CHAR8  Character
  )
{
  return (Character >= 'A' && Character <= 'Z') ? (CHAR8)(Character - 'A' + 'a') : Character;
}

CHAR8 *
OsStrCopy (
  OUT CHAR8        *pDestination,
  IN  const CHAR8  *pSource,
  IN  UINT64       Size
  )
{
  UINT64  Index;

  if (pDestination == NULL || pSource == NULL || Size == 0) {
    return pDestination;
  }

  for (Index = 0; Index + 1 < Size && pSource[Index] != '\0'; Index++) {
    pDestination[Index] = pSource[Index];
  }
  pDestination[Index] = '\0';
  return &pDestination[Index];
}

CHAR8 *
OsStrAppend (
  IN OUT CHAR8        *pBuffer,
  IN     UINT64       Size,
  IN     const CHAR8  *pSource
  )
{
  UINT64  Length;

  if (pBuffer == NULL || pSource == NULL || Size == 0) {
    return pBuffer;
  }

  // A buffer without a terminator inside its size counts as full.
  for (Length = 0; Length < Size && pBuffer[Length] != '\0'; Length++) {
  }
  if (Length + 1 >= Size) {
    return pBuffer;
  }

  OsStrCopy (&pBuffer[Length], pSource, Size - Length);
  return pBuffer;
}

INT32
OsStrNCaseCompare (
  IN const CHAR8  *pA,
  IN const CHAR8  *pB,
  IN UINT64       N
  )
{
  UINT64  Index;

  if (pA == NULL || pB == NULL || N == 0) {
    return -1;
  }

  for (Index = 0; Index < N; Index++) {
    if (ToLowerAscii (pA[Index]) != ToLowerAscii (pB[Index])) {
      return (INT32)(Index + 1);
    }
    if (pA[Index] == '\0') {
      // Both ended together: nothing further to compare.
      return 0;
    }
  }
  return 0;
}

UINT64
OsParseDecimalU16 (
  IN  const CHAR8  *pText,
  IN  UINT64       Length,
  OUT const CHAR8  **ppRest,
  OUT UINT16       *pValue
  )
{
  UINT64  Index;
  UINT32  Value;
  UINT32  Digit;

  if (ppRest != NULL) {
    *ppRest = NULL;
  }
  if (pValue != NULL) {
    *pValue = 0;
  }
  if (pText == NULL || ppRest == NULL || pValue == NULL) {
    return 0;
  }

  Index = 0;
  while (Index < Length && pText[Index] != '\0' && (pText[Index] < '0' || pText[Index] > '9')) {
    Index++;
  }

  Value = 0;
  while (Index < Length && pText[Index] >= '0' && pText[Index] <= '9') {
    Digit = (UINT32)(pText[Index] - '0');
    if (Value * 10 + Digit > OS_MAX_U16_VALUE) {
      break;
    }
    Value = Value * 10 + Digit;
    Index++;
  }

  *pValue = (UINT16)Value;
  *ppRest = (Index < Length) ? &pText[Index] : NULL;
  return Index;
}

CHAR8 *
OsAppendUnsigned (
  IN OUT CHAR8   *pBuffer,
  IN     UINT64  Size,
  IN     UINT64  Value,
  IN     UINT32  Base,
  IN     UINT32  MinDigits
  )
{
  static const CHAR8  Digits[] = "0123456789abcdef";
  CHAR8               Text[65];
  UINT32              Position;
  UINT32              Count;

  if (Base != 10 && Base != 16) {
    return pBuffer;
  }

  Position       = sizeof (Text) - 1;
  Text[Position] = '\0';
  Count          = 0;
  do {
    Text[--Position] = Digits[Value % Base];
    Value           /= Base;
    Count++;
  } while ((Value != 0 || Count < MinDigits) && Position > 0);

  return OsStrAppend (pBuffer, Size, &Text[Position]);
}
