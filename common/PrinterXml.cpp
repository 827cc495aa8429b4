#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

// Writes Depth blanks and "<" (or "</"), the node's name as an XML name and
// ">" with a line end.
static VOID
PrintXmlNodeTag (
  IN DATA_SET  *pDataSet,
  IN UINTN     Depth,
  IN BOOLEAN   Closing
  )
{
  PRINTER_TEXT  Line = {};
  CHAR16        *pName;
  CHAR16        *pLine;

  pName = XmlNameFromText (pDataSet->Name);
  PrinterTextAppendRepeat (&Line, u' ', Depth);
  PrinterTextAppend (&Line, Closing ? u"</" : u"<");
  PrinterTextAppend (&Line, pName);
  PrinterTextAppend (&Line, u">\n");
  pLine = (pName != NULL) ? PrinterTextTake (&Line) : NULL;
  if (pLine == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
  } else {
    PrintToOutput (u"%ls", pLine);
  }

  PrinterTextFree (&Line);
  ReleasePool (pLine);
  ReleasePool (pName);
}

// Pre-order callback of nvmxml: the opening tag and one element per pair.
static CHAR16 *
XmlOpenNodeCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  UINTN      Depth;
  LIST_NODE  *pNode;
  KEY_VALUE  *pPair;
  CHAR16     *pKeyTag;
  CHAR16     *pTag;
  CHAR16     *pValue;

  (VOID)pContext;
  (VOID)pParentText;
  Depth = PrinterPathDepth (pPath);
  PrintXmlNodeTag (pDataSet, Depth, FALSE);

  for (pNode = GetFirstListNode (&pDataSet->KeyValueList);
       !IsListEnd (&pDataSet->KeyValueList, pNode);
       pNode = GetNextListNode (&pDataSet->KeyValueList, pNode))
  {
    pPair   = BASE_CR (pNode, KEY_VALUE, Link);
    pKeyTag = PrinterXmlTag (pPair->Key);
    pTag    = (pKeyTag != NULL) ? XmlNameFromText (pKeyTag) : NULL;
    pValue  = XmlEscapeText (PrinterXmlValue (pPair), FALSE);
    if (pTag == NULL || pValue == NULL) {
      NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    } else {
      PrintToOutput (u"%*ls<%ls>%ls</%ls>\n", static_cast<INT32>(Depth + 1), u"", pTag, pValue, pTag);
    }

    ReleasePool (pKeyTag);
    ReleasePool (pTag);
    ReleasePool (pValue);
  }

  return NULL;
}

// Post-order callback of nvmxml: the closing tag.
static VOID
XmlCloseNodeCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext
  )
{
  (VOID)pContext;
  PrintXmlNodeTag (pDataSet, PrinterPathDepth (pPath), TRUE);
}

VOID
PrintDataSetAsXmlNodes (
  IN DATA_SET  *pFlatRoot
  )
{
  if (pFlatRoot == NULL) {
    return;
  }

  // A tree that holds nothing still makes a document: its empty root.
  if (!pFlatRoot->Modified) {
    PrintXmlNodeTag (pFlatRoot, 1, FALSE);
    PrintXmlNodeTag (pFlatRoot, 1, TRUE);
    return;
  }

  RecurseDataSet (pFlatRoot, XmlOpenNodeCb, XmlCloseNodeCb, NULL, TRUE);
}
