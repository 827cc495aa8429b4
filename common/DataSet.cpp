/*
 * Keeps a tree of named nodes that hold lists of key and value pairs, and reaches a node through a
 * path such as "/Root/Child[2]". The path lookup checks the first element against the root, then
 * walks down and creates the children it does not find. The setters share one route: PreparePair
 * finds or adds the pair and releases its old value, the new value and its display text are
 * stored, and MarkModified flags the node and its ancestors. A node owns its children and pairs,
 * so releasing it releases the subtree, but not the user data.
 */
#include <common/DataSet.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

// Room for the display text of any typed value ("0x" and 16 digits, or 20
// decimal digits and a sign).
#define VALUE_TEXT_CHARS  32

static CHAR16 *
CopyText (
  IN const CHAR16  *pText
  )
{
  return static_cast<CHAR16 *>(AllocateCopyOfPool (StrSize (pText), pText));
}

DATA_SET *
CreateDataSet (
  IN DATA_SET      *pParent OPTIONAL,
  IN const CHAR16  *pName,
  IN VOID          *pUserData OPTIONAL
  )
{
  DATA_SET  *pDataSet;

  if (pName == NULL) {
    return NULL;
  }

  pDataSet = static_cast<DATA_SET *>(AllocateZeroPool (sizeof (DATA_SET)));
  if (pDataSet == NULL) {
    return NULL;
  }

  pDataSet->Name = CopyText (pName);
  if (pDataSet->Name == NULL) {
    ReleasePool (pDataSet);
    return NULL;
  }

  // Link starts as an empty list of its own, so that FreeDataSet can tell a root from a child that
  // must be unlinked from its parent.
  InitListHead (&pDataSet->Link);
  InitListHead (&pDataSet->KeyValueList);
  InitListHead (&pDataSet->ChildList);
  pDataSet->Modified = FALSE;
  pDataSet->UserData = pUserData;
  pDataSet->Parent   = pParent;
  if (pParent != NULL) {
    // An existing sibling of the same name is not looked for: equal names are told apart by their
    // order in ChildList, which GetNumberedChild counts. From here on, releasing the parent also
    // releases this node.
    InsertListTail (&pParent->ChildList, &pDataSet->Link);
  }

  return pDataSet;
}

static VOID
FreeKeyValue (
  IN KEY_VALUE  *pPair
  )
{
  ReleasePool (pPair->Key);
  // SetKeyValueWideStr stores one text under both pointers, and releasing both would free it
  // twice. Typed values have a separate display text.
  if (pPair->ValueStr != pPair->Value) {
    ReleasePool (pPair->ValueStr);
  }

  ReleasePool (pPair->Value);
  ReleasePool (pPair);
}

VOID
FreeDataSetKeyValues (
  IN DATA_SET  *pDataSet OPTIONAL
  )
{
  LIST_NODE  *pNode;

  if (pDataSet == NULL) {
    return;
  }

  while (!IsListEmpty (&pDataSet->KeyValueList)) {
    pNode = GetFirstListNode (&pDataSet->KeyValueList);
    RemoveListEntry (pNode);
    FreeKeyValue (BASE_CR (pNode, KEY_VALUE, Link));
  }
}

VOID
FreeDataSet (
  IN DATA_SET  *pDataSet OPTIONAL
  )
{
  LIST_NODE  *pNode;

  if (pDataSet == NULL) {
    return;
  }

  // Each child unlinks itself, so the first child is always the next one.
  while (!IsListEmpty (&pDataSet->ChildList)) {
    pNode = GetFirstListNode (&pDataSet->ChildList);
    FreeDataSet (BASE_CR (pNode, DATA_SET, Link));
  }

  // Unlinking must come before the memory is released, or the parent's list would keep a dangling
  // entry. In the recursive case it is also what lets the parent's loop above end.
  if (!IsListEmpty (&pDataSet->Link)) {
    RemoveListEntry (&pDataSet->Link);
  }

  FreeDataSetKeyValues (pDataSet);
  ReleasePool (pDataSet->Name);
  ReleasePool (pDataSet);
}

VOID
FreeDataSetRoot (
  IN VOID  *pDataSet OPTIONAL
  )
{
  FreeDataSet (static_cast<DATA_SET *>(pDataSet));
}

KEY_VALUE *
CreateKeyValuePair (
  IN DATA_SET  *pDataSet
  )
{
  KEY_VALUE  *pPair;

  if (pDataSet == NULL) {
    return NULL;
  }

  pPair = static_cast<KEY_VALUE *>(AllocateZeroPool (sizeof (KEY_VALUE)));
  if (pPair != NULL) {
    // The pair joins the list with a NULL Key, so GetKeyCount counts it but FindKeyValuePair
    // cannot find it until the caller sets a key. That key must be pool memory, as FreeKeyValue
    // releases it.
    InsertListTail (&pDataSet->KeyValueList, &pPair->Link);
  }

  return pPair;
}

KEY_VALUE *
FindKeyValuePair (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey OPTIONAL
  )
{
  LIST_NODE  *pNode;
  KEY_VALUE  *pPair;

  if (pDataSet == NULL || pKey == NULL) {
    return NULL;
  }

  for (pNode = GetFirstListNode (&pDataSet->KeyValueList);
       !IsListEnd (&pDataSet->KeyValueList, pNode);
       pNode = GetNextListNode (&pDataSet->KeyValueList, pNode))
  {
    pPair = BASE_CR (pNode, KEY_VALUE, Link);
    // A pair made by CreateKeyValuePair may not have a key yet.
    if (pPair->Key != NULL && StrCompare (pPair->Key, pKey) == 0) {
      return pPair;
    }
  }

  return NULL;
}

EFI_STATUS
GetKeyValueWideStr (
  IN  DATA_SET      *pDataSet,
  IN  const CHAR16  *pKey,
  OUT const CHAR16  **ppValue,
  IN  const CHAR16  *pDefault OPTIONAL
  )
{
  KEY_VALUE  *pPair;

  if (pDataSet == NULL || pKey == NULL || ppValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // The text still belongs to the pair and is valid only until the key is set again or the pair is
  // released. The default stands in for a missing pair, not for a pair whose ValueStr is NULL.
  pPair    = FindKeyValuePair (pDataSet, pKey);
  *ppValue = (pPair != NULL) ? pPair->ValueStr : pDefault;
  return EFI_SUCCESS;
}

UINT32
GetKeyCount (
  IN DATA_SET  *pDataSet OPTIONAL
  )
{
  UINT32  Count;

  Count = 0;
  if (pDataSet != NULL) {
    GetListSize (&pDataSet->KeyValueList, &Count);
  }

  return Count;
}

KEY_VALUE *
GetNextKey (
  IN DATA_SET   *pDataSet OPTIONAL,
  IN KEY_VALUE  *pPrevious OPTIONAL
  )
{
  LIST_NODE  *pNode;

  if (pDataSet == NULL) {
    return NULL;
  }

  // NULL starts the walk and passing each result back continues it, in the order in which the
  // pairs were added. Setting an existing key again does not move it, since PreparePair reuses the
  // pair.
  if (pPrevious == NULL) {
    pNode = GetFirstListNode (&pDataSet->KeyValueList);
  } else {
    // The caller's pair may be stale; only a pair still in the node counts.
    pPrevious = FindKeyValuePair (pDataSet, pPrevious->Key);
    if (pPrevious == NULL) {
      return NULL;
    }

    pNode = GetNextListNode (&pDataSet->KeyValueList, &pPrevious->Link);
  }

  if (IsListEnd (&pDataSet->KeyValueList, pNode)) {
    return NULL;
  }

  return BASE_CR (pNode, KEY_VALUE, Link);
}

const CHAR16 *
GetDataSetName (
  IN DATA_SET  *pDataSet OPTIONAL
  )
{
  return (pDataSet != NULL) ? pDataSet->Name : NULL;
}

VOID *
GetDataSetUserData (
  IN DATA_SET  *pDataSet OPTIONAL
  )
{
  return (pDataSet != NULL) ? pDataSet->UserData : NULL;
}

VOID
SetDataSetUserData (
  IN DATA_SET  *pDataSet OPTIONAL,
  IN VOID      *pUserData OPTIONAL
  )
{
  // The user data belongs to the caller (a command's static view table), so
  // the pointer it replaces is not released.
  if (pDataSet != NULL) {
    pDataSet->UserData = pUserData;
  }
}

// Splits "Name" or "Name[7]" into a new copy of the name and the index.
static EFI_STATUS
ParsePathElement (
  IN  const CHAR16  *pElement,
  OUT CHAR16        **ppName,
  OUT UINT32        *pIndex
  )
{
  const CHAR16  *pOpen;
  const CHAR16  *pChar;
  UINT64        Index;
  UINTN         NameLength;
  CHAR16        *pName;

  Index = 0;
  for (pOpen = pElement; *pOpen != u'\0' && *pOpen != u'['; pOpen++) {
  }

  NameLength = static_cast<UINTN>(pOpen - pElement);
  if (*pOpen == u'[') {
    pChar = pOpen + 1;
    if (!IsDecimalDigit (*pChar)) {
      return EFI_INVALID_PARAMETER;
    }

    for ( ; IsDecimalDigit (*pChar); pChar++) {
      Index = Index * 10 + static_cast<UINT64>(*pChar - u'0');
      // Checking after each digit keeps Index within 32 bits before the next multiplication, so
      // the 64-bit value cannot wrap however many digits follow. "4294967295" is accepted and
      // "4294967296" is refused at its last digit.
      if (Index > MAX_UINT32) {
        return EFI_INVALID_PARAMETER;
      }
    }

    // The bracket must end the element, so "Name[7]x" and "Name[7" are refused. The second
    // character is read only when the first is "]", which keeps the read inside the text.
    if (pChar[0] != u']' || pChar[1] != u'\0') {
      return EFI_INVALID_PARAMETER;
    }
  }

  // For "Name[7]" NameLength is 4; the extra zeroed character becomes the terminator, which
  // CopyBytes is not asked to copy.
  pName = static_cast<CHAR16 *>(AllocateZeroPool ((NameLength + 1) * sizeof (CHAR16)));
  if (pName == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  CopyBytes (pName, pElement, NameLength * sizeof (CHAR16));
  *ppName = pName;
  *pIndex = static_cast<UINT32>(Index);
  return EFI_SUCCESS;
}

CHAR16 *
GetDataSetNameAndIndex (
  IN  const CHAR16  *pElement,
  OUT UINT32        *pIndex
  )
{
  CHAR16  *pName;

  if (pElement == NULL || pIndex == NULL) {
    return NULL;
  }

  pName = NULL;
  // The status can be dropped because pName is still NULL after a failure, and *pIndex is then
  // unchanged.
  ParsePathElement (pElement, &pName, pIndex);
  return pName;
}

// The child numbered Index among the children named pName, creating it and
// the missing ones below it at the end of the list.
static EFI_STATUS
GetNumberedChild (
  IN  DATA_SET      *pParent,
  IN  const CHAR16  *pName,
  IN  UINT32        Index,
  OUT DATA_SET      **ppChild
  )
{
  LIST_NODE  *pNode;
  DATA_SET   *pChild;
  UINT64     Count;

  Count = 0;
  for (pNode = GetFirstListNode (&pParent->ChildList);
       !IsListEnd (&pParent->ChildList, pNode);
       pNode = GetNextListNode (&pParent->ChildList, pNode))
  {
    pChild = BASE_CR (pNode, DATA_SET, Link);
    // Only children of this name advance Count, so among children A, B, A the A numbered 1 is the
    // third in the list.
    if (StrCompare (pChild->Name, pName) == 0) {
      if (Count == Index) {
        *ppChild = pChild;
        return EFI_SUCCESS;
      }

      Count++;
    }
  }

  pChild = NULL;
  // Count goes on from the number of matches: with two present and Index 4, this creates numbers
  // 2, 3 and 4 and returns the last. It is 64 bits wide because a 32-bit Count could never exceed
  // an Index of 0xFFFFFFFF, and the loop would not end. Children made before a failed allocation
  // stay in the tree.
  for ( ; Count <= Index; Count++) {
    pChild = CreateDataSet (pParent, pName, NULL);
    if (pChild == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  *ppChild = pChild;
  return EFI_SUCCESS;
}

EFI_STATUS
GetDataSetByPathText (
  IN  DATA_SET      *pRoot,
  IN  const CHAR16  *pPath,
  OUT DATA_SET      **ppDataSet
  )
{
  CHAR16      **ppElements;
  UINT32      Count;
  UINT32      Element;
  UINT32      Index;
  CHAR16      *pName;
  DATA_SET    *pCurrent;
  EFI_STATUS  Status;

  if (ppDataSet != NULL) {
    *ppDataSet = NULL;
  }

  if (pRoot == NULL || pPath == NULL || ppDataSet == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (*pPath == u'/') {
    pPath++;
  }

  Count      = 0;
  ppElements = StrSplit (pPath, u'/', &Count);
  if (ppElements == NULL) {
    return (*pPath == u'\0') ? EFI_INVALID_PARAMETER : EFI_OUT_OF_RESOURCES;
  }

  pCurrent = pRoot;
  Status   = EFI_SUCCESS;
  for (Element = 0; Element < Count && !EFI_ERROR (Status); Element++) {
    if (ppElements[Element][0] == u'\0') {
      Status = EFI_INVALID_PARAMETER;
      break;
    }

    Status = ParsePathElement (ppElements[Element], &pName, &Index);
    // ParsePathElement sets pName only on success, so this exit skips its release.
    if (EFI_ERROR (Status)) {
      break;
    }

    if (Element == 0) {
      // The first element names the root itself, so a path that starts with another name creates
      // nothing. An index given there is parsed but not used.
      if (StrCompare (pName, pRoot->Name) != 0) {
        Status = EFI_NOT_FOUND;
      }
    } else {
      // pCurrent is passed by value as the parent and by address as the result, so the walk moves
      // down one level per element. Nodes created before a later element fails are not removed.
      Status = GetNumberedChild (pCurrent, pName, Index, &pCurrent);
    }

    ReleasePool (pName);
  }

  FreeStringArray (ppElements, Count);
  if (!EFI_ERROR (Status)) {
    *ppDataSet = pCurrent;
  }

  return Status;
}

DATA_SET *
GetDataSetByPathV (
  IN DATA_SET      *pRoot,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  )
{
  CHAR16    *pPath;
  DATA_SET  *pDataSet;

  if (pRoot == NULL || pFormat == NULL) {
    return NULL;
  }

  // The leading "/" is not part of the format.
  if (*pFormat == u'/') {
    pFormat++;
  }

  pPath = CatSPrintV (NULL, pFormat, Args);
  if (pPath == NULL) {
    return NULL;
  }

  // The call sets pDataSet to NULL before anything else, so this function returns NULL on failure
  // without looking at the status.
  GetDataSetByPathText (pRoot, pPath, &pDataSet);
  ReleasePool (pPath);
  return pDataSet;
}

const CHAR16 *
FormatStrForValueType (
  IN UINT32   Type,
  IN BOOLEAN  Decimal
  )
{
  // Hexadecimal forms are padded to the full width of the type: 18 shows as "0x0012" for UINT16
  // and "0x12" for UINT8. The results are literals and must not be released. SetKeyValueTyped uses
  // the result as a format unchecked, so a new type needs a case here first.
  switch (Type) {
    case KEY_VALUE_TYPE_UINT64:
      return Decimal ? u"%llu" : u"0x%016llx";
    case KEY_VALUE_TYPE_INT64:
      return Decimal ? u"%lld" : u"0x%016llx";
    case KEY_VALUE_TYPE_UINT32:
      return Decimal ? u"%u" : u"0x%08x";
    case KEY_VALUE_TYPE_INT32:
      return Decimal ? u"%d" : u"0x%08x";
    case KEY_VALUE_TYPE_UINT16:
      return Decimal ? u"%hu" : u"0x%04x";
    case KEY_VALUE_TYPE_INT16:
      return Decimal ? u"%hi" : u"0x%04x";
    case KEY_VALUE_TYPE_UINT8:
      return Decimal ? u"%hhu" : u"0x%02x";
    case KEY_VALUE_TYPE_INT8:
      return Decimal ? u"%hhi" : u"0x%02x";
    default:
      return NULL;
  }
}

static VOID
MarkModified (
  IN DATA_SET  *pDataSet
  )
{
  // Ancestors are flagged too, so the root alone tells whether a value below it was set.
  for ( ; pDataSet != NULL; pDataSet = pDataSet->Parent) {
    pDataSet->Modified = TRUE;
  }
}

// The pair of pKey emptied of its value, or a new pair with a copy of the key.
static EFI_STATUS
PreparePair (
  IN  DATA_SET      *pDataSet,
  IN  const CHAR16  *pKey,
  OUT KEY_VALUE     **ppPair
  )
{
  KEY_VALUE  *pPair;
  CHAR16     *pKeyCopy;

  pPair = FindKeyValuePair (pDataSet, pKey);
  if (pPair != NULL) {
    if (pPair->ValueStr != pPair->Value) {
      ReleasePool (pPair->ValueStr);
    }

    ReleasePool (pPair->Value);
    // Clearing both pointers means that a later failed allocation leaves NULL in the pair and not
    // a released address that FreeKeyValue would release again. The pair keeps its Key, so pKey
    // may point at that very text.
    pPair->ValueStr = NULL;
    pPair->Value    = NULL;
    *ppPair         = pPair;
    return EFI_SUCCESS;
  }

  // The key is copied before the pair is linked, so running out of memory leaves no pair without a
  // key in the list.
  pKeyCopy = CopyText (pKey);
  if (pKeyCopy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pPair = CreateKeyValuePair (pDataSet);
  if (pPair == NULL) {
    ReleasePool (pKeyCopy);
    return EFI_OUT_OF_RESOURCES;
  }

  pPair->Key = pKeyCopy;
  *ppPair    = pPair;
  return EFI_SUCCESS;
}

static EFI_STATUS
SetKeyValueTyped (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT32        Type,
  IN const VOID    *pValue,
  IN UINT32        Size,
  IN UINT64        Value,
  IN BOOLEAN       Decimal
  )
{
  KEY_VALUE   *pPair;
  CHAR16      Text[VALUE_TEXT_CHARS];
  EFI_STATUS  Status;

  if (pDataSet == NULL || pKey == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Status = PreparePair (pDataSet, pKey, &pPair);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // pValue and Value carry the same number: pValue points at Size bytes in the type's own width,
  // and Value is widened to 64 bits for formatting.
  pPair->Value = AllocateCopyOfPool (Size, pValue);
  pPair->Size  = Size;
  // The flag is set before the display text is made, because the old value is already gone even if
  // that allocation fails.
  MarkModified (pDataSet);

  UnicodeSFormat (Text, sizeof (Text), FormatStrForValueType (Type, Decimal), Value);
  pPair->ValueStr = CopyText (Text);
  pPair->Type     = Type;
  return (pPair->ValueStr != NULL) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS
SetKeyValueUint8 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT8         Value,
  IN BOOLEAN       Decimal
  )
{
  return SetKeyValueTyped (pDataSet, pKey, KEY_VALUE_TYPE_UINT8, &Value, sizeof (Value), Value, Decimal);
}

EFI_STATUS
SetKeyValueUint16 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT16        Value,
  IN BOOLEAN       Decimal
  )
{
  return SetKeyValueTyped (pDataSet, pKey, KEY_VALUE_TYPE_UINT16, &Value, sizeof (Value), Value, Decimal);
}

EFI_STATUS
SetKeyValueUint64 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT64        Value,
  IN BOOLEAN       Decimal
  )
{
  return SetKeyValueTyped (pDataSet, pKey, KEY_VALUE_TYPE_UINT64, &Value, sizeof (Value), Value, Decimal);
}

EFI_STATUS
SetKeyValueWideStr (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue
  )
{
  KEY_VALUE   *pPair;
  CHAR16      *pCopy;
  EFI_STATUS  Status;

  if (pDataSet == NULL || pKey == NULL || pValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Copied first: the new text may be the pair's own display text.
  pCopy = CopyText (pValue);
  if (pCopy == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = PreparePair (pDataSet, pKey, &pPair);
  // PreparePair fails only for a key that is not present yet, so an error return here never costs
  // an existing value.
  if (EFI_ERROR (Status)) {
    ReleasePool (pCopy);
    return Status;
  }

  pPair->Value    = pCopy;
  pPair->ValueStr = pCopy;
  MarkModified (pDataSet);
  return EFI_SUCCESS;
}

EFI_STATUS
SetKeyValueWideStrFormatV (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  )
{
  CHAR16      *pText;
  EFI_STATUS  Status;

  if (pDataSet == NULL || pKey == NULL || pFormat == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pText = CatSPrintV (NULL, pFormat, Args);
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // Formatting is finished before the pair is touched, so the arguments may include the key's
  // current text. SetKeyValueWideStr stores its own copy, which is why pText is released here.
  Status = SetKeyValueWideStr (pDataSet, pKey, pText);
  ReleasePool (pText);
  return Status;
}
