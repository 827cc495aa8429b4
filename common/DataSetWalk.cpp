#include <common/DataSet.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

static VOID
VisitDataSet (
  IN DATA_SET                *pDataSet,
  IN const CHAR16            *pParentPath OPTIONAL,
  IN const CHAR16            *pParentText OPTIONAL,
  IN DATA_SET_PRE_CALLBACK   PreCallback,
  IN DATA_SET_POST_CALLBACK  PostCallback OPTIONAL,
  IN VOID                    *pContext,
  IN BOOLEAN                 ModifiedOnly
  )
{
  CHAR16     *pPath;
  CHAR16     *pText;
  LIST_NODE  *pNode;

  if (pDataSet == NULL || (ModifiedOnly && !pDataSet->Modified)) {
    return;
  }

  // The parent's path is the base of the new text, never a format: a "%" in
  // a node name stays what it is.
  pPath = CatSPrint (pParentPath, u"/%ls", pDataSet->Name);
  if (pPath == NULL) {
    NVDIMM_CRIT ("CatSPrint returned NULL");
    return;
  }

  pText = PreCallback (pDataSet, pPath, pContext, pParentText);

  for (pNode = GetFirstListNode (&pDataSet->ChildList);
       !IsListEnd (&pDataSet->ChildList, pNode);
       pNode = GetNextListNode (&pDataSet->ChildList, pNode))
  {
    VisitDataSet (BASE_CR (pNode, DATA_SET, Link), pPath, pText, PreCallback, PostCallback, pContext, ModifiedOnly);
  }

  if (PostCallback != NULL) {
    PostCallback (pDataSet, pPath, pContext);
  }

  ReleasePool (pPath);
  ReleasePool (pText);
}

EFI_STATUS
RecurseDataSet (
  IN DATA_SET                *pRoot OPTIONAL,
  IN DATA_SET_PRE_CALLBACK   PreCallback,
  IN DATA_SET_POST_CALLBACK  PostCallback OPTIONAL,
  IN VOID                    *pContext OPTIONAL,
  IN BOOLEAN                 ModifiedOnly
  )
{
  if (PreCallback == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  VisitDataSet (pRoot, NULL, NULL, PreCallback, PostCallback, pContext, ModifiedOnly);
  return EFI_SUCCESS;
}

typedef struct {
  DATA_SET    *pFlatRoot;
  EFI_STATUS  Status;
} FLATTEN_CONTEXT;

// Copies every pair of pSource onto pTarget, replacing pairs of the same key.
static EFI_STATUS
CopyPairs (
  IN DATA_SET  *pSource,
  IN DATA_SET  *pTarget
  )
{
  LIST_NODE   *pNode;
  KEY_VALUE   *pPair;
  EFI_STATUS  Status;

  for (pNode = GetFirstListNode (&pSource->KeyValueList);
       !IsListEnd (&pSource->KeyValueList, pNode);
       pNode = GetNextListNode (&pSource->KeyValueList, pNode))
  {
    pPair = BASE_CR (pNode, KEY_VALUE, Link);
    if (pPair->Key == NULL) {
      continue;
    }

    Status = SetKeyValueWideStr (pTarget, pPair->Key, (pPair->ValueStr != NULL) ? pPair->ValueStr : u"");
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  return EFI_SUCCESS;
}

// One flattening step: a node with children adds its pairs to those
// gathered on the flat root; a leaf becomes a child of the flat root with
// its own pairs and then the gathered ones.
static EFI_STATUS
FlattenNode (
  IN DATA_SET  *pDataSet,
  IN DATA_SET  *pFlatRoot
  )
{
  DATA_SET    *pLeaf;
  EFI_STATUS  Status;

  if (!IsListEmpty (&pDataSet->ChildList)) {
    return CopyPairs (pDataSet, pFlatRoot);
  }

  pLeaf = CreateDataSet (pFlatRoot, pDataSet->Name, NULL);
  if (pLeaf == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = CopyPairs (pDataSet, pLeaf);
  if (!EFI_ERROR (Status)) {
    Status = CopyPairs (pFlatRoot, pLeaf);
  }

  return Status;
}

static CHAR16 *
FlattenNodeCb (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  )
{
  FLATTEN_CONTEXT  *pFlatten;

  (VOID)pPath;
  (VOID)pParentText;
  pFlatten = static_cast<FLATTEN_CONTEXT *>(pContext);
  if (!EFI_ERROR (pFlatten->Status)) {
    pFlatten->Status = FlattenNode (pDataSet, pFlatten->pFlatRoot);
  }

  return NULL;
}

DATA_SET *
FlattenDataSet (
  IN DATA_SET  *pRoot
  )
{
  FLATTEN_CONTEXT  Flatten;
  LIST_NODE        *pNode;
  LIST_NODE        *pChildNode;
  DATA_SET         *pChild;

  if (pRoot == NULL || pRoot->Name == NULL) {
    return NULL;
  }

  if (IsListEmpty (&pRoot->ChildList)) {
    return pRoot;
  }

  Flatten.pFlatRoot = CreateDataSet (NULL, pRoot->Name, NULL);
  Flatten.Status    = (Flatten.pFlatRoot != NULL) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;

  for (pNode = GetFirstListNode (&pRoot->ChildList);
       !IsListEnd (&pRoot->ChildList, pNode) && !EFI_ERROR (Flatten.Status);
       pNode = GetNextListNode (&pRoot->ChildList, pNode))
  {
    pChild = BASE_CR (pNode, DATA_SET, Link);
    if (!pChild->Modified) {
      continue;
    }

    Flatten.Status = FlattenNode (pChild, Flatten.pFlatRoot);
    for (pChildNode = GetFirstListNode (&pChild->ChildList);
         !IsListEnd (&pChild->ChildList, pChildNode) && !EFI_ERROR (Flatten.Status);
         pChildNode = GetNextListNode (&pChild->ChildList, pChildNode))
    {
      RecurseDataSet (BASE_CR (pChildNode, DATA_SET, Link), FlattenNodeCb, NULL, &Flatten, TRUE);
    }

    // What one top-level subtree gathered never reaches the next.
    FreeDataSetKeyValues (Flatten.pFlatRoot);
  }

  if (EFI_ERROR (Flatten.Status)) {
    FreeDataSet (Flatten.pFlatRoot);
    return NULL;
  }

  return Flatten.pFlatRoot;
}
