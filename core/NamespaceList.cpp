/** @file
  Lookups and tests on the namespace records and the release of a list.
**/

#include <core/Namespace.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/DimmList.h>
#include <shim/DebugLog.h>

// Finds a record in the platform's namespace list by id, tells whether the sets of some modules
// hold a namespace, and releases records. The lookup walks the namespace list, while the module
// test goes through the sets' own lists. Releasing a list unlinks each record and hands it to the
// single-record release, which also takes it out of its set.
NAMESPACE *
GetNamespaceById (
  IN UINT16  NamespaceId
  )
{
  LIST_ENTRY  *pList = GetNamespaceList ();
  LIST_ENTRY  *pNode;

  if (pList == NULL || pList->ForwardLink == NULL) {
    return NULL;
  }
  LIST_FOR_EACH (pNode, pList) {
    NAMESPACE  *pNamespace = NAMESPACE_FROM_NODE (pNode);

    if (pNamespace->NamespaceId == NamespaceId) {
      return pNamespace;
    }
  }
  return NULL;
}

EFI_STATUS
IsNamespaceOnDimms (
  IN  DIMM     **ppDimms,
  IN  UINT32   DimmsNum,
  OUT BOOLEAN  *pIsOnDimms
  )
{
  UINT32          DimmIndex;
  UINT32          SetIndex;
  INTERLEAVE_SET  *pIS;

  if (ppDimms == NULL || pIsOnDimms == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pIsOnDimms = FALSE;
  for (DimmIndex = 0; DimmIndex < DimmsNum; DimmIndex++) {
    if (ppDimms[DimmIndex] == NULL) {
      // A NULL entry ends the test with the answer still FALSE, so the output counts only together
      // with EFI_SUCCESS.
      return EFI_ABORTED;
    }
    // The count comes with the record; the slots bound it.
    for (SetIndex = 0; SetIndex < ppDimms[DimmIndex]->PcdISetsNum && SetIndex < MAX_DIMM_REGIONS_PER_DIMM;
         SetIndex++)
    {
      pIS = ppDimms[DimmIndex]->pPcdISets[SetIndex];
      if (pIS != NULL && pIS->AppDirectNamespaceList.ForwardLink != NULL &&
          !IsListEmpty (&pIS->AppDirectNamespaceList))
      {
        *pIsOnDimms = TRUE;
        return EFI_SUCCESS;
      }
    }
  }
  return EFI_SUCCESS;
}

// NamespaceNode is left alone, so the caller has to unlink a listed record first, as
// FreeNamespacesList does.
VOID
FreeNamespace (
  IN NAMESPACE  *pNamespace OPTIONAL
  )
{
  if (pNamespace == NULL) {
    return;
  }
  // A record matched to a set is linked there too; the set outlives it.
  if (pNamespace->IsNode.ForwardLink != NULL) {
    RemoveListEntry (&pNamespace->IsNode);
  }
  ReleasePool (pNamespace->pDevicePath);
  BttRelease (pNamespace->pBtt);
  ReleasePool (pNamespace->pPfn);
  ReleasePool (pNamespace);
}

VOID
FreeNamespacesList (
  IN OUT LIST_ENTRY  *pNamespacesList OPTIONAL
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pNext;
  NAMESPACE   *pNamespace;

  if (pNamespacesList == NULL || pNamespacesList->ForwardLink == NULL) {
    return;
  }
  // The safe walk has fetched the next node already, as the current one is freed inside the loop.
  LIST_FOR_EACH_SAFE (pNode, pNext, pNamespacesList) {
    pNamespace = NAMESPACE_FROM_NODE (pNode);
    RemoveListEntry (&pNamespace->NamespaceNode);
    FreeNamespace (pNamespace);
  }
  InitListHead (pNamespacesList);
}
