/*
 * Writes a tree for the esxtable form with one callback that turns a node holding pairs into a
 * structure typed by the node's name, with the pairs as its fields.
 */
#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

// Pre-order callback of esxtable: one structure per node that holds pairs,
// named after the node, with one field per pair.
static CHAR16 *
EsxTableStructureCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  LIST_NODE  *pNode;
  KEY_VALUE  *pPair;
  CHAR16     *pName;
  CHAR16     *pKeyTag;
  CHAR16     *pTag;
  CHAR16     *pValue;

  (VOID)pPath;
  (VOID)pContext;
  (VOID)pParentText;
  // A node that only groups other nodes gets no empty structure.
  if (IsListEmpty (&pDataSet->KeyValueList)) {
    return NULL;
  }

  // Escaped before anything is printed, so a failure here cannot leave a structure without its end
  // tag.
  pName = XmlEscapeText (pDataSet->Name, TRUE);
  if (pName == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    return NULL;
  }

  PrintToOutput (u"<structure typeName=\"%ls\">\n", pName);
  ReleasePool (pName);

  for (pNode = GetFirstListNode (&pDataSet->KeyValueList);
       !IsListEnd (&pDataSet->KeyValueList, pNode);
       pNode = GetNextListNode (&pDataSet->KeyValueList, pNode))
  {
    pPair   = BASE_CR (pNode, KEY_VALUE, Link);
    pKeyTag = PrinterXmlTag (pPair->Key);
    // The tag stands between the quotes of name="...", so its own quotes must be escaped too; the
    // value is element text and keeps them.
    pTag    = (pKeyTag != NULL) ? XmlEscapeText (pKeyTag, TRUE) : NULL;
    pValue  = XmlEscapeText (PrinterXmlValue (pPair), FALSE);
    // A failed pair costs only its own field; the structure is still closed after the loop.
    if (pTag == NULL || pValue == NULL) {
      NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    } else {
      PrintToOutput (u"  <field name=\"%ls\"><string>%ls</string></field>\n", pTag, pValue);
    }

    ReleasePool (pKeyTag);
    ReleasePool (pTag);
    ReleasePool (pValue);
  }

  PrintToOutput (u"</structure>\n");
  return NULL;
}

VOID
PrintDataSetAsEsxTable (
  IN DATA_SET  *pFlatRoot
  )
{
  RecurseDataSet (pFlatRoot, EsxTableStructureCb, NULL, NULL, TRUE);
}
