/** @file
  Common helpers: the Fletcher-64 checksum, the bounded memory copy, formatted
  appending, splitting and trimming of texts, wiping of secrets, sorting, and
  small list and bit helpers.
**/

#ifndef COMMON_UTILITY_H_
#define COMMON_UTILITY_H_

#include <Base.h>
#include <shim/Format.h>

typedef struct _DIMM DIMM;

/// Fill pattern of released memory; links holding it were never set.
#define LIST_FILL_PATTERN  0xAFAFAFAFAFAFAFAFull

/// The error codes the bounded copy reports.
#define COPY_MEM_S_EINVAL  22
#define COPY_MEM_S_ERANGE  34

/**
  Order of two elements: positive when the first belongs after the second,
  else 0 or negative.
**/
typedef INT32 (*SORT_COMPARE) (IN const VOID *pFirst, IN const VOID *pSecond);

/**
  Computes the Fletcher-64 checksum of a buffer (32-bit little-endian words)
  and stores or verifies it. When the 8-byte checksum field lies inside the
  buffer it counts as zero.

  @param[in]     pBuffer    The buffer; its address and pChecksum's must agree
                            in their two low bits.
  @param[in]     Size       Size of the buffer in bytes, a multiple of 4.
  @param[in,out] pChecksum  The 8-byte field, wholly inside or wholly outside
                            the buffer; any alignment.
  @param[in]     Insert     TRUE to store the checksum, FALSE to verify it.

  @retval TRUE   Stored, or the stored checksum matches.
  @retval FALSE  Bad arguments (nothing is read or written), or a mismatch.
**/
BOOLEAN
ChecksumOperations (
  IN     const VOID  *pBuffer,
  IN     UINT64      Size,
  IN OUT VOID        *pChecksum,
  IN     BOOLEAN     Insert
  );

/**
  Bounded copy. A failure writes two always-written error lines.

  @param[out] pDest     Destination; NULL copies nothing.
  @param[in]  DestSize  Size of the destination in bytes.
  @param[in]  pSrc      Source; NULL zero-fills the destination.
  @param[in]  SrcSize   Bytes to copy; more than DestSize zero-fills the
                        destination and copies nothing.

  @retval pDest  Always.
**/
VOID *
CopyMem_S (
  OUT VOID        *pDest,
  IN  UINTN       DestSize,
  IN  const VOID  *pSrc,
  IN  UINTN       SrcSize
  );

/**
  New pool text: pString followed by the formatted text. pString is released
  in every case.

  @param[in] pString  Pool text, or NULL for none.
  @param[in] pFormat  CHAR16 format.
  @param[in] Args     Its arguments.

  @retval NULL    The new text could not be made.
  @retval others  The new text.
**/
CHAR16 *
CatSPrintReplaceV (
  IN CHAR16        *pString OPTIONAL,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  );

template <typename... A>
inline CHAR16 *
CatSPrintReplace (
  IN CHAR16        *pString OPTIONAL,
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return CatSPrintReplaceV (pString, pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Appends the formatted text to a fixed-size buffer with the bounded
  concatenation.

  @param[in,out] pDestString          NUL-terminated text in a buffer.
  @param[in]     DestStringMaxLength  Size of the buffer in characters.
  @param[in]     pFormatString        CHAR16 format.
  @param[in]     Args                 Its arguments.

  @retval EFI_SUCCESS            Appended.
  @retval EFI_INVALID_PARAMETER  pDestString or pFormatString is NULL.
  @retval EFI_OUT_OF_RESOURCES   The formatted text could not be made.
  @retval others                 The concatenation's failure; the buffer is
                                 left as the concatenation leaves it.
**/
EFI_STATUS
CatSPrintNCopyV (
  IN OUT CHAR16        *pDestString,
  IN     UINT16        DestStringMaxLength,
  IN     const CHAR16  *pFormatString,
  IN     VA_LIST       Args
  );

template <typename... A>
inline EFI_STATUS
CatSPrintNCopy (
  IN OUT CHAR16        *pDestString,
  IN     UINT16        DestStringMaxLength,
  IN     const CHAR16  *pFormatString,
  IN     const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return CatSPrintNCopyV (pDestString, DestStringMaxLength, pFormatString, VA_LIST{ List, sizeof...(A) });
}

/**
  Splits a text at every delimiter: "a,b" and "a,b," give 2 pieces, ",a" 2
  (the first empty), "a,,b" 3.

  @param[in]  pInput       The text.
  @param[in]  Delimiter    The delimiter character.
  @param[out] pArraySize   Number of pieces; 0 on failure or for an empty text.

  @retval NULL    pInput or pArraySize is NULL, the text is empty, or the pool
                  is exhausted (nothing is left allocated).
  @retval others  New array of new pieces; release with FreeStringArray.
**/
CHAR16 **
StrSplit (
  IN  const CHAR16  *pInput,
  IN  CHAR16        Delimiter,
  OUT UINT32        *pArraySize
  );

/// StrSplit for ASCII texts.
CHAR8 **
AsciiStrSplit (
  IN  const CHAR8  *pInput,
  IN  CHAR8        Delimiter,
  OUT UINT32       *pArraySize
  );

/**
  Takes the next token off a text: the token is the text before the first
  delimiter, and what follows the delimiter moves to the front of the text.
  Without a delimiter the token is the whole text, which becomes empty.

  @param[in,out] ppInput    Address of the text, changed in place.
  @param[in]     Delimiter  The delimiter character.

  @retval NULL    ppInput or the text is NULL, the text is empty, or the pool
                  is exhausted (the text is then unchanged).
  @retval others  New pool text holding the token.
**/
CHAR16 *
StrTok (
  IN OUT CHAR16  **ppInput,
  IN     CHAR16  Delimiter
  );

/**
  Compares two texts ignoring the case of ASCII letters.

  @retval 0       Equal.
  @retval -1      Either text is NULL or empty, or their lengths differ.
  @retval others  Difference of the first differing characters as stored.
**/
INTN
StrICmp (
  IN const CHAR16  *pFirst,
  IN const CHAR16  *pSecond
  );

/**
  Removes leading and trailing tabs, line feeds, carriage returns and blanks
  in place.

  @retval EFI_SUCCESS            Trimmed.
  @retval EFI_INVALID_PARAMETER  pString is NULL.
  @retval EFI_BAD_BUFFER_SIZE    The text is longer than 0x7FFFFFFF characters;
                                 it is unchanged.
**/
EFI_STATUS
TrimWhiteSpace (
  IN OUT CHAR16  *pString
  );

/**
  Trims a text as TrimWhiteSpace does, then removes every remaining character
  up to U+0020 (blanks and control characters), in place.

  @retval EFI_SUCCESS  Stripped.
  @retval others       As TrimWhiteSpace; the text is unchanged.
**/
EFI_STATUS
StripWhiteSpaceW (
  IN OUT CHAR16  *pString
  );

/**
  Copies an ASCII text without its tabs, line feeds, carriage returns and
  blanks. The output is not terminated.

  @param[in]     pInputBuffer   The text.
  @param[out]    pOutputBuffer  The output buffer.
  @param[in,out] pOutputSize    On entry the buffer size, on return the bytes
                                written.

  @retval EFI_SUCCESS            Copied.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or an empty text.
  @retval EFI_BUFFER_TOO_SMALL   The buffer size is not above the text length.
**/
EFI_STATUS
RemoveWhiteSpaces (
  IN     const CHAR8  *pInputBuffer,
  OUT    CHAR8        *pOutputBuffer,
  IN OUT UINT64       *pOutputSize
  );

/// Overwrites every character before the terminator with 0; NULL is ignored.
VOID
WipeAsciiString (
  IN OUT CHAR8  *pString OPTIONAL
  );

/// Overwrites every character before the terminator with 0; NULL is ignored.
VOID
WipeUnicodeString (
  IN OUT CHAR16  *pString OPTIONAL
  );

/**
  Sorts an array in place, ascending and stable.

  @param[in,out] pArray    The array.
  @param[in]     Count     Number of elements.
  @param[in]     ItemSize  Size of one element in bytes.
  @param[in]     Compare   The order.

  @retval EFI_SUCCESS            Sorted.
  @retval EFI_INVALID_PARAMETER  pArray or Compare is NULL.
  @retval EFI_OUT_OF_RESOURCES   No memory for the swap buffer; unchanged.
**/
EFI_STATUS
BubbleSort (
  IN OUT VOID          *pArray,
  IN     UINT32        Count,
  IN     UINTN         ItemSize,
  IN     SORT_COMPARE  Compare
  );

/**
  Sorts a list in place by swapping neighbouring entries, ascending and
  stable. Compare receives the entries' LIST_ENTRY addresses.

  @retval EFI_SUCCESS            Sorted.
  @retval EFI_INVALID_PARAMETER  pList is NULL or empty, or Compare is NULL.
**/
EFI_STATUS
BubbleSortLinkedList (
  IN OUT LIST_ENTRY    *pList,
  IN     SORT_COMPARE  Compare
  );

/**
  Counts the entries of a list.

  @retval EFI_SUCCESS            *pListSize holds the count.
  @retval EFI_INVALID_PARAMETER  An argument is NULL.
**/
EFI_STATUS
GetListSize (
  IN  const LIST_ENTRY  *pListHead,
  OUT UINT32            *pListSize
  );

/// TRUE when both links are set and neither holds the fill pattern.
BOOLEAN
IsListInitialized (
  IN LIST_NODE  ListHead
  );

/// TRUE when pDimm is one of the Count entries of ppDimms; FALSE for NULL arguments.
BOOLEAN
IsDimmInList (
  IN DIMM *const  *ppDimms,
  IN UINT32       Count,
  IN const DIMM   *pDimm
  );

/// Releases each non-NULL entry and the array itself; NULL is ignored.
VOID
FreeStringArray (
  IN CHAR16  **ppStringArray OPTIONAL,
  IN UINT32  Count
  );

/// Releases each non-NULL entry and the array itself; NULL is ignored.
VOID
FreeStringArray (
  IN CHAR8   **ppStringArray OPTIONAL,
  IN UINT32  Count
  );

/**
  Counts the set bits of a value.

  @retval EFI_SUCCESS            *pNumOfBitsSet holds the count.
  @retval EFI_INVALID_PARAMETER  pNumOfBitsSet is NULL.
**/
EFI_STATUS
CountNumOfBitsSet (
  IN  UINT64  Num,
  OUT UINT8   *pNumOfBitsSet
  );

/// The value with its two bytes swapped.
UINT16
ReverseBytes16 (
  IN UINT16  Value
  );

/// The value with its four bytes in reverse order.
UINT32
ReverseBytes32 (
  IN UINT32  Value
  );

/// Base to the power Exponent (1 for exponent 0), wrapping at 64 bits.
UINT64
UintPow (
  IN UINT64  Base,
  IN UINT32  Exponent
  );

#endif // COMMON_UTILITY_H_
