/*
 * Prints a tree as a text list, one "key=value" line per pair unless a level sets another format.
 * RecurseDataSet calls TextListNodeCb for the nodes, and the attributes and the sink reach it
 * through a TEXT_LIST_CONTEXT. The callback finds the level by node name, prints its expanded
 * header and then the pairs that are not ignored. Without a header, dashes around the first
 * printed pair mark where a node starts.
 */
#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

// An expanded header lives in a 1024-byte buffer: 511 characters and the
// terminator.
#define LIST_HEADER_BUFFER_SIZE  1024
#define LIST_HEADER_MAX_CHARS    (LIST_HEADER_BUFFER_SIZE / sizeof (CHAR16) - 1)

// Lives on the stack of PrintDataSetAsTextList for the length of the walk. Both members may be
// NULL: no attributes means default formatting, no sink means unescaped output.
typedef struct {
  const PRINTER_LIST_ATTRIB  *pListAttribs;
  PRINTER_SINK               *pSink;
} TEXT_LIST_CONTEXT;

// Appends the whole text or nothing, and writes no terminator, which is left to the caller. At
// length 510 one more character fits, two do not.
static BOOLEAN
AppendIfFits (
  IN OUT CHAR16        *pBuffer,
  IN OUT UINTN         *pLength,
  IN     const CHAR16  *pText,
  IN     UINTN         TextLength
  )
{
  if (*pLength + TextLength > LIST_HEADER_MAX_CHARS) {
    return FALSE;
  }

  CopyBytes (pBuffer + *pLength, pText, TextLength * sizeof (CHAR16));
  *pLength += TextLength;
  return TRUE;
}

/**
  Expands the "$(Key)" references of a list header with the node's display
  texts. A reference to a missing key stays as "$(" and the key name.

  @param[in] pDataSet  The node.
  @param[in] pHeader   The header.

  @retval NULL    Memory ran out before anything was built.
  @retval others  New pool text of at most 511 characters; what was built
                  when the next piece no longer fits or memory ran out.
**/
static CHAR16 *
TextListExpandStr (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pHeader
  )
{
  CHAR16        *pBuffer;
  CHAR16        *pKey;
  UINTN         Length;
  UINTN         KeyLength;
  const CHAR16  *pChar;
  const CHAR16  *pEnd;
  KEY_VALUE     *pPair;
  const CHAR16  *pValue;
  BOOLEAN       Fits;

  pBuffer = static_cast<CHAR16 *>(AllocateZeroPool (LIST_HEADER_BUFFER_SIZE));
  if (pBuffer == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    return NULL;
  }

  Length = 0;
  pChar  = pHeader;
  while (*pChar != u'\0') {
    // A "$" without "(" is ordinary text and is copied like any other character.
    if (pChar[0] != u'$' || pChar[1] != u'(') {
      if (!AppendIfFits (pBuffer, &Length, pChar, 1)) {
        break;
      }

      pChar++;
      continue;
    }

    for (pEnd = pChar + 2; *pEnd != u'\0' && *pEnd != u')'; pEnd++) {
    }

    KeyLength = static_cast<UINTN>(pEnd - (pChar + 2));
    pKey      = static_cast<CHAR16 *>(AllocateZeroPool ((KeyLength + 1) * sizeof (CHAR16)));
    if (pKey == NULL) {
      NVDIMM_CRIT ("AllocateZeroPool returned NULL");
      break;
    }

    CopyBytes (pKey, pChar + 2, KeyLength * sizeof (CHAR16));
    // With DimmID holding "0x0001", the header "ID=$(DimmID):" becomes "ID=0x0001:". The inserted
    // value is not scanned again, so a "$(" inside it stays as text.
    pPair = FindKeyValuePair (pDataSet, pKey);
    if (pPair != NULL) {
      pValue = (pPair->ValueStr != NULL) ? pPair->ValueStr : u"";
      Fits   = AppendIfFits (pBuffer, &Length, pValue, StrLength (pValue));
    } else {
      // Both pieces or neither, as one replacement.
      Fits = (Length + 2 + KeyLength <= LIST_HEADER_MAX_CHARS);
      if (Fits) {
        AppendIfFits (pBuffer, &Length, u"$(", 2);
        AppendIfFits (pBuffer, &Length, pKey, KeyLength);
      }
    }

    ReleasePool (pKey);
    // A replacement that does not fit ends the header there; the text after it is dropped even if
    // it would fit.
    if (!Fits) {
      break;
    }

    // When the ")" is missing, pEnd is at the terminator and must not be stepped over, or the loop
    // would read past the header.
    pChar = (*pEnd == u')') ? pEnd + 1 : pEnd;
  }

  pBuffer[Length] = u'\0';
  return pBuffer;
}

static BOOLEAN
IsKeyIgnored (
  IN CHAR16 *const  *ppIgnored OPTIONAL,
  IN UINT32         Count,
  IN const CHAR16   *pKey
  )
{
  UINT32  Index;

  // A NULL list ignores nothing, which also covers levels without an IgnoreKeyList.
  for (Index = 0; ppIgnored != NULL && Index < Count; Index++) {
    if (StrCompare (ppIgnored[Index], pKey) == 0) {
      return TRUE;
    }
  }

  return FALSE;
}

// Pre-order callback of the list view; hands no text to the children.
static CHAR16 *
TextListNodeCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  TEXT_LIST_CONTEXT                *pList;
  const PRINTER_LIST_LEVEL_ATTRIB  *pLevel;
  UINTN                            Depth;
  UINTN                            Index;
  BOOLEAN                          Opened;
  CHAR16                           *pHeader;
  CHAR16                           **ppIgnored;
  UINT32                           IgnoredCount;
  const CHAR16                     *pPairFormat;
  LIST_NODE                        *pNode;
  KEY_VALUE                        *pPair;

  (VOID)pParentText;
  pList = static_cast<TEXT_LIST_CONTEXT *>(pContext);
  Depth = PrinterPathDepth (pPath);
  // The root is level 0: "/DimmList" has one "/" and gives 0, "/DimmList/Dimm" gives 1.
  Depth = (Depth > 0) ? Depth - 1 : 0;

  pLevel = NULL;
  // The first level with the node's name wins, so a later one with the same name has no effect.
  for (Index = 0; pList->pListAttribs != NULL && Index < PRINTER_LIST_LEVELS; Index++) {
    if (pList->pListAttribs->LevelType[Index].LevelName != NULL &&
        StrCompare (pList->pListAttribs->LevelType[Index].LevelName, pDataSet->Name) == 0)
    {
      pLevel = &pList->pListAttribs->LevelType[Index];
      break;
    }
  }

  // Opened tells whether the start of this node is already marked, by a header or by its first
  // printed pair.
  Opened       = FALSE;
  ppIgnored    = NULL;
  IgnoredCount = 0;
  pPairFormat  = u"%ls=%ls";
  if (pLevel != NULL) {
    if (pLevel->LevelHeader != NULL) {
      pHeader = TextListExpandStr (pDataSet, pLevel->LevelHeader);
      if (pHeader != NULL) {
        PrinterSinkWrite (pList->pSink, pHeader);
        PrinterSinkWrite (pList->pSink, u"\n");
        ReleasePool (pHeader);
        // Set only after a header was really written; if expanding it failed, the dashes below
        // mark the node instead.
        Opened = TRUE;
      }
    }

    if (pLevel->IgnoreKeyList != NULL) {
      ppIgnored = StrSplit (pLevel->IgnoreKeyList, u';', &IgnoredCount);
    }

    if (pLevel->LevelPairFormat != NULL && pLevel->LevelPairFormat[0] != u'\0') {
      pPairFormat = pLevel->LevelPairFormat;
    }
  }

  for (pNode = GetFirstListNode (&pDataSet->KeyValueList);
       !IsListEnd (&pDataSet->KeyValueList, pNode);
       pNode = GetNextListNode (&pDataSet->KeyValueList, pNode))
  {
    pPair = BASE_CR (pNode, KEY_VALUE, Link);
    // Skipped pairs leave Opened alone, so the dashes go to the first pair that is printed.
    if (pPair->Key == NULL || IsKeyIgnored (ppIgnored, IgnoredCount, pPair->Key)) {
      continue;
    }

    // Without a header, the first pair prints as "Key=Value" in the root, "---Key=Value" one level
    // down and "---Key=Value---" any deeper.
    if (!Opened && Depth > 0) {
      PrinterSinkWrite (pList->pSink, u"---");
    }

    // The format comes from the level's attributes and must take exactly these two texts, key
    // first.
    PrinterSinkPrint (pList->pSink, pPairFormat, pPair->Key, (pPair->ValueStr != NULL) ? pPair->ValueStr : u"");
    if (!Opened && Depth > 1) {
      PrinterSinkWrite (pList->pSink, u"---");
    }

    PrinterSinkWrite (pList->pSink, u"\n");
    Opened = TRUE;
  }

  FreeStringArray (ppIgnored, IgnoredCount);
  return NULL;
}

VOID
PrintDataSetAsTextList (
  IN     DATA_SET                   *pRoot,
  IN     const PRINTER_LIST_ATTRIB  *pListAttribs OPTIONAL,
  IN OUT PRINTER_SINK               *pSink OPTIONAL
  )
{
  TEXT_LIST_CONTEXT  List;

  List.pListAttribs = pListAttribs;
  List.pSink        = pSink;
  RecurseDataSet (pRoot, TextListNodeCb, NULL, &List, TRUE);
}
