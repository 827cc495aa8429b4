/** @file
  Base library: bounded string copies and conversions, string helpers,
  number parsers, the doubly linked ring, 64-bit arithmetic and unaligned
  access.

  CHAR16 strings compare as unsigned 16-bit values, ASCII strings as signed
  8-bit values. Lengths count characters without the terminator, sizes count
  bytes with it. A DestMax is the destination's capacity in its own
  characters (CHAR16 units or bytes).

  The safe functions (names ending in S) check their arguments at run time
  and, on any failure, return the status having written nothing. The plain
  functions check nothing.
**/

#ifndef LIBRARY_BASE_LIB_H_
#define LIBRARY_BASE_LIB_H_

#include <Base.h>

/// Longest CHAR16 string the safe functions accept, in characters.
static constexpr UINTN PcdMaximumUnicodeStringLength = 1000000;

/// Longest ASCII string the safe functions accept, in bytes.
static constexpr UINTN PcdMaximumAsciiStringLength = 1000000;

/// Steps after which the list validity checks give up.
static constexpr UINTN PcdMaximumLinkedListLength = 1000000;

//
// Safe copies and conversions.
//

/**
  Length of a CHAR16 string, reading at most MaxSize characters.

  @param[in] String   The string, or NULL.
  @param[in] MaxSize  Most characters to read.

  @return 0 when String is NULL or MaxSize is 0; MaxSize when none of the
          first MaxSize characters is NUL; else the length.
**/
UINTN
StrnLenS (
  IN const CHAR16  *String OPTIONAL,
  IN UINTN         MaxSize
  );

/**
  Copies a CHAR16 string with its terminator.

  @param[out] Destination  Buffer of DestMax characters.
  @param[in]  DestMax      Capacity of Destination in characters.
  @param[in]  Source       String to copy.

  @retval RETURN_SUCCESS            Destination holds the copy.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, or DestMax is 0 or above the limit.
  @retval RETURN_BUFFER_TOO_SMALL   Source with its NUL does not fit in DestMax.
  @retval RETURN_ACCESS_DENIED      Source and Destination overlap.
  On failure Destination is unmodified.
**/
RETURN_STATUS
StrCpyS (
  OUT CHAR16        *Destination,
  IN  UINTN         DestMax,
  IN  const CHAR16  *Source
  );

/**
  Copies at most Length characters of a CHAR16 string, then a terminator.
  With Length below DestMax a longer Source is cut, not refused.

  @param[out] Destination  Buffer of DestMax characters.
  @param[in]  DestMax      Capacity of Destination in characters.
  @param[in]  Source       String to copy.
  @param[in]  Length       Most characters to copy.

  @retval RETURN_SUCCESS            Destination holds the copy.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, DestMax is 0, or DestMax or Length is above the limit.
  @retval RETURN_BUFFER_TOO_SMALL   Length is not below DestMax and Source does not fit.
  @retval RETURN_ACCESS_DENIED      Source and Destination overlap.
  On failure Destination is unmodified.
**/
RETURN_STATUS
StrnCpyS (
  OUT CHAR16        *Destination,
  IN  UINTN         DestMax,
  IN  const CHAR16  *Source,
  IN  UINTN         Length
  );

/**
  Appends a CHAR16 string to the string in Destination.

  @param[in,out] Destination  Terminated string in a buffer of DestMax characters.
  @param[in]     DestMax      Capacity of Destination in characters.
  @param[in]     Source       String to append.

  @retval RETURN_SUCCESS            Destination holds both strings.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, or DestMax is 0 or above the limit.
  @retval RETURN_BAD_BUFFER_SIZE    Destination has no NUL within DestMax.
  @retval RETURN_BUFFER_TOO_SMALL   Source does not fit behind Destination's string.
  @retval RETURN_ACCESS_DENIED      Source overlaps Destination's capacity.
  On failure Destination is unmodified.
**/
RETURN_STATUS
StrCatS (
  IN OUT CHAR16        *Destination,
  IN     UINTN         DestMax,
  IN     const CHAR16  *Source
  );

/**
  Copies at most Length bytes of an ASCII string, then a terminator; as
  StrnCpyS, counted in bytes.

  @retval RETURN_SUCCESS            Destination holds the copy.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, DestMax is 0, or DestMax or Length is above the limit.
  @retval RETURN_BUFFER_TOO_SMALL   Length is not below DestMax and Source does not fit.
  @retval RETURN_ACCESS_DENIED      Source and Destination overlap.
  On failure Destination is unmodified.
**/
RETURN_STATUS
AsciiStrnCpyS (
  OUT CHAR8        *Destination,
  IN  UINTN        DestMax,
  IN  const CHAR8  *Source,
  IN  UINTN        Length
  );

/**
  Widens an ASCII string to CHAR16, each byte to the character of the same
  unsigned value.

  @param[in]  Source       ASCII string.
  @param[out] Destination  Buffer of DestMax CHAR16 characters.
  @param[in]  DestMax      Capacity of Destination in characters.

  @retval RETURN_SUCCESS            Destination holds the converted string.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, or DestMax is 0 or above the limit.
  @retval RETURN_BUFFER_TOO_SMALL   Source with its NUL does not fit in DestMax.
  @retval RETURN_ACCESS_DENIED      Source and Destination overlap.
  On failure Destination is unmodified.
**/
RETURN_STATUS
AsciiStrToUnicodeStrS (
  IN  const CHAR8  *Source,
  OUT CHAR16       *Destination,
  IN  UINTN        DestMax
  );

/**
  Narrows a CHAR16 string to ASCII, keeping each character's low 8 bits.

  @param[in]  Source       CHAR16 string.
  @param[out] Destination  Buffer of DestMax bytes.
  @param[in]  DestMax      Capacity of Destination in bytes.

  @retval RETURN_SUCCESS            Destination holds the converted string.
  @retval RETURN_INVALID_PARAMETER  A pointer is NULL, or DestMax is 0 or above the limit.
  @retval RETURN_BUFFER_TOO_SMALL   Source with its NUL does not fit in DestMax.
  @retval RETURN_ACCESS_DENIED      Source and Destination overlap.
  On failure Destination is unmodified.
**/
RETURN_STATUS
UnicodeStrToAsciiStrS (
  IN  const CHAR16  *Source,
  OUT CHAR8         *Destination,
  IN  UINTN         DestMax
  );

//
// Number parsers. Leading spaces, tabs and zeros are skipped; the parse ends
// at the first character that is not a digit of its kind. A string without
// digits gives 0.
//

/**
  Parses a decimal number from an ASCII string.

  @param[in]  String      The text.
  @param[out] EndPointer  When given, the first character not parsed.
  @param[out] Data        The value.

  @retval RETURN_SUCCESS            Data holds the value.
  @retval RETURN_INVALID_PARAMETER  String or Data is NULL, or String is over the limit; nothing written.
  @retval RETURN_UNSUPPORTED        The value exceeds 64 bits: Data is all ones, EndPointer at the digit that overflowed.
**/
RETURN_STATUS
AsciiStrDecimalToUint64S (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINT64       *Data
  );

/// As AsciiStrDecimalToUint64S for a UINTN value.
RETURN_STATUS
AsciiStrDecimalToUintnS (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINTN        *Data
  );

/**
  Parses a hexadecimal number from an ASCII string. An 'x' or 'X' after the
  leading zeros is a prefix only when a '0' stands right before it; without
  that '0' it ends the parse with the value 0 and EndPointer at String.

  @retval RETURN_SUCCESS            Data holds the value.
  @retval RETURN_INVALID_PARAMETER  String or Data is NULL, or String is over the limit; nothing written.
  @retval RETURN_UNSUPPORTED        The value exceeds 64 bits: Data is all ones, EndPointer at the digit that overflowed.
**/
RETURN_STATUS
AsciiStrHexToUintnS (
  IN  const CHAR8  *String,
  OUT CHAR8        **EndPointer OPTIONAL,
  OUT UINTN        *Data
  );

/// As AsciiStrDecimalToUint64S for a CHAR16 string.
RETURN_STATUS
StrDecimalToUint64S (
  IN  const CHAR16  *String,
  OUT CHAR16        **EndPointer OPTIONAL,
  OUT UINT64        *Data
  );

/// Value of AsciiStrDecimalToUint64S (all ones after an overflow); 0 when String is NULL or over the limit.
UINT64
AsciiDecimalStrToUint64 (
  IN const CHAR8  *String
  );

/// Value of AsciiStrDecimalToUintnS (all ones after an overflow); 0 when String is NULL or over the limit.
UINTN
AsciiDecimalStrToUintn (
  IN const CHAR8  *String
  );

/// Value of AsciiStrHexToUintnS (all ones after an overflow); 0 when String is NULL or over the limit.
UINTN
AsciiHexStrToUintn (
  IN const CHAR8  *String
  );

/// Value of StrDecimalToUint64S (all ones after an overflow); 0 when String is NULL or over the limit.
UINT64
DecimalStrToUint64 (
  IN const CHAR16  *String
  );

//
// Plain string functions: no status, no limit at run time.
//

/// Number of characters before the NUL.
UINTN
StrLength (
  IN const CHAR16  *String
  );

/// Size in bytes with the terminator: (StrLength + 1) * 2.
UINTN
StrSize (
  IN const CHAR16  *String
  );

/// Number of bytes before the NUL.
UINTN
AsciiStrLength (
  IN const CHAR8  *String
  );

/// Size in bytes with the terminator: AsciiStrLength + 1.
UINTN
AsciiStrSize (
  IN const CHAR8  *String
  );

/// 0 when equal; else the first differing character of First minus Second's, as unsigned 16-bit values.
INTN
StrCompare (
  IN const CHAR16  *FirstString,
  IN const CHAR16  *SecondString
  );

/// As StrCompare over at most Length characters; 0 when Length is 0.
INTN
StrnCompare (
  IN const CHAR16  *FirstString,
  IN const CHAR16  *SecondString,
  IN UINTN         Length
  );

/// As StrnCompare for ASCII, with the characters taken as signed 8-bit values.
INTN
AsciiStrnCompare (
  IN const CHAR8  *FirstString,
  IN const CHAR8  *SecondString,
  IN UINTN        Length
  );

/// First occurrence of SearchString in String; String itself when SearchString is empty; NULL when none.
CHAR16 *
StrFindSubstring (
  IN const CHAR16  *String,
  IN const CHAR16  *SearchString
  );

//
// Character helpers.
//

/// 'a'..'z' in upper case; any other value unchanged.
CHAR8
AsciiCharUpper (
  IN CHAR8  Char
  );

/// TRUE for '0'..'9'.
BOOLEAN
IsAsciiDecimalDigit (
  IN CHAR8  Char
  );

/// TRUE for '0'..'9', 'A'..'F' and 'a'..'f'.
BOOLEAN
IsAsciiHexDigit (
  IN CHAR8  Char
  );

/// Value of a hexadecimal digit; meaningless for other characters.
UINTN
AsciiHexCharValue (
  IN CHAR8  Char
  );

/// TRUE for u'0'..u'9'.
BOOLEAN
IsDecimalDigit (
  IN CHAR16  Char
  );

//
// The doubly linked ring: a head sentinel that holds no record, member nodes
// embedded in their records. The list owns nothing; the operations only
// relink and never walk the ring.
//

/// Makes ListHead an empty list. Returns ListHead.
LIST_ENTRY *
InitListHead (
  IN OUT LIST_ENTRY  *ListHead
  );

/// Links Entry in as the first node of ListHead (right after ListHead). Returns ListHead.
LIST_ENTRY *
InsertListHead (
  IN OUT LIST_ENTRY  *ListHead,
  IN OUT LIST_ENTRY  *Entry
  );

/// Links Entry in as the last node of ListHead (right before ListHead). Returns ListHead.
LIST_ENTRY *
InsertListTail (
  IN OUT LIST_ENTRY  *ListHead,
  IN OUT LIST_ENTRY  *Entry
  );

/// First node of List; List itself when the list is empty.
LIST_ENTRY *
GetFirstListNode (
  IN const LIST_ENTRY  *List
  );

/// Node after Node; List after the last node.
LIST_ENTRY *
GetNextListNode (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  );

/// TRUE when Node is the head List itself.
BOOLEAN
IsListEnd (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  );

/// TRUE when Node is the last member node of List.
BOOLEAN
IsLastListNode (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  );

/// TRUE when ListHead has no member nodes.
BOOLEAN
IsListEmpty (
  IN const LIST_ENTRY  *ListHead
  );

/// Unlinks Entry, leaving its own links as they were. Returns its former successor.
LIST_ENTRY *
RemoveListEntry (
  IN const LIST_ENTRY  *Entry
  );

/// Exchanges the places of two nodes of one ring. Returns SecondEntry.
LIST_ENTRY *
SwapListNodes (
  IN OUT LIST_ENTRY  *FirstEntry,
  IN OUT LIST_ENTRY  *SecondEntry
  );

/// TRUE when the ring from List comes back to List within the walk bound; a NULL link counts as invalid.
BOOLEAN
InternalBaseLibIsListValid (
  IN const LIST_ENTRY  *List
  );

/// TRUE when SecondEntry is met walking forward from FirstEntry before the walk returns to FirstEntry.
BOOLEAN
IsNodeInList (
  IN const LIST_ENTRY  *FirstEntry,
  IN const LIST_ENTRY  *SecondEntry
  );

//
// 64-bit arithmetic.
//

/// Low 64 bits of Multiplicand * Multiplier.
UINT64
MulU64x32 (
  IN UINT64  Multiplicand,
  IN UINT32  Multiplier
  );

/// Dividend / Divisor; Divisor must not be 0.
UINT64
DivU64x32 (
  IN UINT64  Dividend,
  IN UINT32  Divisor
  );

/// Operand shifted left by the low six bits of Count.
UINT64
LShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  );

/// Operand shifted right by the low six bits of Count, zeros in from the top.
UINT64
RShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  );

//
// Little-endian values at any byte address.
//

/// The 16-bit value at Buffer.
UINT16
ReadU16Unaligned (
  IN const VOID  *Buffer
  );

/// The 32-bit value at Buffer.
UINT32
ReadU32Unaligned (
  IN const VOID  *Buffer
  );

/// The 64-bit value at Buffer.
UINT64
ReadU64Unaligned (
  IN const VOID  *Buffer
  );

/// Stores Value at Buffer. Returns Value.
UINT64
WriteU64Unaligned (
  OUT VOID    *Buffer,
  IN  UINT64  Value
  );

#endif // LIBRARY_BASE_LIB_H_
