/*
 * Gives the rest of the program its bounded copy, formatted appending, sorting, list checks,
 * string-array release and bit arithmetic. Most helpers are independent of each other; the array
 * sort moves its elements through the bounded copy, and both formatting helpers build a new pool
 * text first and then release what they no longer need. Arguments are checked before anything is
 * changed, and nothing is remembered between calls.
 */
#include <common/Utility.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

VOID *
CopyMem_S (
  OUT VOID        *pDest,
  IN  UINTN       DestSize,
  IN  const VOID  *pSrc,
  IN  UINTN       SrcSize
  )
{
  UINT32  ErrorCode;

  // As the runtime's bounded copy: copying nothing always succeeds.
  if (SrcSize == 0) {
    return pDest;
  }

  ErrorCode = 0;
  // The destination is tested first because the other two failures write zeros through it. The
  // return value is pDest in every case, so a failure shows only in the log and in the zeroed
  // buffer.
  if (pDest == NULL) {
    ErrorCode = COPY_MEM_S_EINVAL;
  } else if (pSrc == NULL) {
    ZeroBytes (pDest, DestSize);
    ErrorCode = COPY_MEM_S_EINVAL;
  } else if (SrcSize > DestSize) {
    // An oversized request is not truncated: 8 bytes into a 4-byte destination leave 4 zero bytes
    // and report 34.
    ZeroBytes (pDest, DestSize);
    ErrorCode = COPY_MEM_S_ERANGE;
  } else {
    CopyBytes (pDest, pSrc, SrcSize);
  }

  if (ErrorCode != 0) {
    NVDIMM_CRIT ("0x%x, 0x%x, 0x%x, 0x%x, 0x%x", reinterpret_cast<UINTN>(pDest), DestSize,
                 reinterpret_cast<UINTN>(pSrc), SrcSize, ErrorCode);
    NVDIMM_CRIT ("os_memcpy failed with ErrorCode: %x", ErrorCode);
  }

  return pDest;
}

CHAR16 *
CatSPrintReplaceV (
  IN CHAR16        *pString OPTIONAL,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  )
{
  CHAR16  *pNewString;

  pNewString = NULL;
  if (pFormat != NULL) {
    pNewString = CatSPrintV (pString, pFormat, Args);
  }

  // Released only after formatting, which still reads the old text. It also happens when pFormat
  // is NULL or formatting fails, so the caller must not use pString again.
  ReleasePool (pString);
  return pNewString;
}

EFI_STATUS
CatSPrintNCopyV (
  IN OUT CHAR16        *pDestString,
  IN     UINT16        DestStringMaxLength,
  IN     const CHAR16  *pFormatString,
  IN     VA_LIST       Args
  )
{
  EFI_STATUS  ReturnCode;
  CHAR16      *pNewString;

  if (pDestString == NULL) {
    NVDIMM_ERR_NULL_ARG ("pDestString");
    return EFI_INVALID_PARAMETER;
  }

  if (pFormatString == NULL) {
    NVDIMM_ERR_NULL_ARG ("pFormatString");
    return EFI_INVALID_PARAMETER;
  }

  pNewString = CatSPrintV (NULL, pFormatString, Args);
  if (pNewString == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pNewString");
    return EFI_OUT_OF_RESOURCES;
  }

  // The existing text, the new text and the terminator must all fit in DestStringMaxLength
  // characters.
  ReturnCode = StrCatS (pDestString, DestStringMaxLength, pNewString);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("StrCatS(pDestString, DestStringMaxLength, pNewString)", ReturnCode);
  }

  ReleasePool (pNewString);
  return ReturnCode;
}

EFI_STATUS
BubbleSort (
  IN OUT VOID          *pArray,
  IN     UINT32        Count,
  IN     UINTN         ItemSize,
  IN     SORT_COMPARE  Compare
  )
{
  UINT8    *pItems;
  UINT8    *pSwap;
  UINT8    *pPrevious;
  UINT8    *pCurrent;
  UINT32   Index;
  BOOLEAN  Swapped;

  if (pArray == NULL || Compare == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pSwap = static_cast<UINT8 *>(AllocateRawPool (ItemSize));
  if (pSwap == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // Only a strictly positive answer swaps, which keeps equal elements in
  // their order.
  pItems = static_cast<UINT8 *>(pArray);
  // Passes repeat until one makes no swap, so Compare must be consistent or the loop may not end.
  // For 3, 1, 2 the first pass gives 1, 2, 3 and the second confirms it. A Count of 0 or 1 makes
  // no comparison.
  do {
    Swapped = FALSE;
    for (Index = 1; Index < Count; Index++) {
      // Widening before the multiplication keeps the byte offset from wrapping at 32 bits in large
      // arrays.
      pPrevious = pItems + (UINTN)(Index - 1) * ItemSize;
      pCurrent  = pPrevious + ItemSize;
      if (Compare (pPrevious, pCurrent) > 0) {
        CopyMem_S (pSwap, ItemSize, pPrevious, ItemSize);
        CopyMem_S (pPrevious, ItemSize, pCurrent, ItemSize);
        CopyMem_S (pCurrent, ItemSize, pSwap, ItemSize);
        Swapped = TRUE;
      }
    }
  } while (Swapped);

  ReleasePool (pSwap);
  return EFI_SUCCESS;
}

EFI_STATUS
BubbleSortLinkedList (
  IN OUT LIST_ENTRY    *pList,
  IN     SORT_COMPARE  Compare
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pNext;
  BOOLEAN     Swapped;

  if (pList == NULL || Compare == NULL || IsListEmpty (pList)) {
    return EFI_INVALID_PARAMETER;
  }

  do {
    Swapped = FALSE;
    pNode   = pList->ForwardLink;
    // The list is circular and pList is its head, not an entry, so the pass stops at the entry
    // whose successor is the head. Compare therefore never receives the head.
    while (pNode->ForwardLink != pList) {
      pNext = pNode->ForwardLink;
      if (Compare (pNode, pNext) > 0) {
        // pNext now stands before pNode, which goes on to meet its new successor.
        SwapListNodes (pNode, pNext);
        Swapped = TRUE;
      } else {
        pNode = pNext;
      }
    }
  } while (Swapped);

  return EFI_SUCCESS;
}

EFI_STATUS
GetListSize (
  IN  const LIST_ENTRY  *pListHead,
  OUT UINT32            *pListSize
  )
{
  const LIST_ENTRY  *pNode;
  UINT32            Count;

  if (pListHead == NULL || pListSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Count = 0;
  // Relies on an initialized circular list: an empty one points to itself and gives 0, while unset
  // links would be followed blindly.
  for (pNode = pListHead->ForwardLink; pNode != pListHead; pNode = pNode->ForwardLink) {
    Count++;
  }

  *pListSize = Count;
  return EFI_SUCCESS;
}

// Takes the head by value and inspects its two links without following them, so it can be called
// on a head that was never set up.
BOOLEAN
IsListInitialized (
  IN LIST_NODE  ListHead
  )
{
  UINTN  ForwardLink;
  UINTN  BackLink;

  ForwardLink = reinterpret_cast<UINTN>(ListHead.ForwardLink);
  BackLink    = reinterpret_cast<UINTN>(ListHead.BackLink);
  return (BOOLEAN)(ForwardLink != 0 && BackLink != 0 &&
                   ForwardLink != LIST_FILL_PATTERN && BackLink != LIST_FILL_PATTERN);
}

BOOLEAN
IsDimmInList (
  IN DIMM *const  *ppDimms,
  IN UINT32       Count,
  IN const DIMM   *pDimm
  )
{
  UINT32  Index;

  if (ppDimms == NULL || pDimm == NULL) {
    return FALSE;
  }

  for (Index = 0; Index < Count; Index++) {
    // Compares addresses, so another structure with equal contents does not match.
    if (ppDimms[Index] == pDimm) {
      return TRUE;
    }
  }

  return FALSE;
}

template <typename CharT>
static VOID
FreeStringArrayOf (
  IN CharT   **ppStringArray OPTIONAL,
  IN UINT32  Count
  )
{
  UINT32  Index;

  if (ppStringArray == NULL) {
    return;
  }

  // The entries go first, because their addresses are stored in the array released last. Count
  // must not exceed the number of entries.
  for (Index = 0; Index < Count; Index++) {
    ReleasePool (ppStringArray[Index]);
  }

  ReleasePool (ppStringArray);
}

VOID
FreeStringArray (
  IN CHAR16  **ppStringArray OPTIONAL,
  IN UINT32  Count
  )
{
  FreeStringArrayOf (ppStringArray, Count);
}

VOID
FreeStringArray (
  IN CHAR8   **ppStringArray OPTIONAL,
  IN UINT32  Count
  )
{
  FreeStringArrayOf (ppStringArray, Count);
}

EFI_STATUS
CountNumOfBitsSet (
  IN  UINT64  Num,
  OUT UINT8   *pNumOfBitsSet
  )
{
  UINT8  Count;

  if (pNumOfBitsSet == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Num & (Num - 1) clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8,
  // then 0, giving 2. The largest result, 64, fits the UINT8.
  for (Count = 0; Num != 0; Num &= Num - 1) {
    Count++;
  }

  *pNumOfBitsSet = Count;
  return EFI_SUCCESS;
}

UINT16
ReverseBytes16 (
  IN UINT16  Value
  )
{
  // The shift is done in int, so the cast must drop the excess: 0x1234 gives 0x123412, cut to
  // 0x3412.
  return (UINT16)((Value >> 8) | (Value << 8));
}

UINT32
ReverseBytes32 (
  IN UINT32  Value
  )
{
  return (Value >> 24) | ((Value >> 8) & 0x0000FF00u) | ((Value << 8) & 0x00FF0000u) | (Value << 24);
}

UINT64
UintPow (
  IN UINT64  Base,
  IN UINT32  Exponent
  )
{
  UINT64  Result;

  Result = 1;
  // Squares Base for each exponent bit and multiplies it in where the bit is set. For 3 to the
  // power 5, Result becomes 3, Base goes through 9 to 81, and the last bit gives 3 * 81 = 243.
  while (Exponent != 0) {
    if ((Exponent & 1) != 0) {
      Result *= Base;
    }

    Base      *= Base;
    Exponent >>= 1;
  }

  return Result;
}
