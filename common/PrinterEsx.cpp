/*
 * Writes a tree for the esx form by walking it with one callback that prints pairs as KeyValue
 * structures, so the output does not show which node a pair came from.
 */
#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

// Pre-order callback of esx: one KeyValue structure per pair.
static CHAR16 *
EsxKeyValueCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  LIST_NODE  *pNode;
  KEY_VALUE  *pPair;
  CHAR16     *pKeyTag;
  CHAR16     *pTag;
  CHAR16     *pValue;

  (VOID)pPath;
  (VOID)pContext;
  (VOID)pParentText;
  for (pNode = GetFirstListNode (&pDataSet->KeyValueList);
       !IsListEnd (&pDataSet->KeyValueList, pNode);
       pNode = GetNextListNode (&pDataSet->KeyValueList, pNode))
  {
    pPair   = BASE_CR (pNode, KEY_VALUE, Link);
    pKeyTag = PrinterXmlTag (pPair->Key);
    // The tag goes into element text here, not into an attribute value, so quotes can stay as they
    // are.
    pTag    = (pKeyTag != NULL) ? XmlEscapeText (pKeyTag, FALSE) : NULL;
    pValue  = XmlEscapeText (PrinterXmlValue (pPair), FALSE);
    // Nothing of a pair is printed until both texts exist, so running out of memory drops that
    // pair whole and the loop goes on with the next.
    if (pTag == NULL || pValue == NULL) {
      NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    } else {
      PrintToOutput (u"<structure typeName=\"KeyValue\">\n");
      PrintToOutput (
        u"  <field name=\"Attribute Name\"><string>%ls</string></field><field name=\"Value\"><string>%ls</string></field>\n",
        pTag,
        pValue
        );
      PrintToOutput (u"</structure>\n");
    }

    ReleasePool (pKeyTag);
    ReleasePool (pTag);
    ReleasePool (pValue);
  }

  return NULL;
}

VOID
PrintDataSetAsEsxKeyValues (
  IN DATA_SET  *pFlatRoot
  )
{
  RecurseDataSet (pFlatRoot, EsxKeyValueCb, NULL, NULL, TRUE);
}
