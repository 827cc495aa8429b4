/** @file
  The configuration protocol's namespace listing.
**/

#include <driver/NamespaceOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/Namespace.h>
#include <driver/NvmDimmDriver.h>

/// The listing record of one namespace.
static VOID
FillNamespaceInfo (
  IN  const NAMESPACE  *pNamespace,
  OUT NAMESPACE_INFO   *pInfo
  )
{
  UINTN  NameLength = 0;

  pInfo->Signature = NAMESPACE_INFO_SIGNATURE;
  GuidCopy (&pInfo->NamespaceGuid, &pNamespace->NamespaceGuid);
  pInfo->NamespaceId = pNamespace->NamespaceId;
  // The name came from a label and need not be terminated: at most its own
  // bytes, and the zeroed field ends it.
  while (NameLength < sizeof (pNamespace->Name) && pNamespace->Name[NameLength] != '\0') {
    NameLength++;
  }
  CopyBytes (pInfo->Name, pNamespace->Name, NameLength);
  pInfo->HealthState      = pNamespace->HealthState;
  pInfo->RegionId         = pNamespace->pParentIS != NULL ? pNamespace->pParentIS->RegionId : 0;
  pInfo->BlockSize        = pNamespace->BlockSize;
  pInfo->LogicalBlockSize = pNamespace->Media.BlockSize;
  pInfo->BlockCount       = pNamespace->BlockCount;
  if (pNamespace->IsBttEnabled) {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_BTT;
  } else if (pNamespace->IsPfnEnabled) {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_PFN;
  } else {
    pInfo->NamespaceMode = NAMESPACE_INFO_MODE_NONE;
  }
  pInfo->NamespaceType = pNamespace->NamespaceType;
  pInfo->Major         = pNamespace->Major;
  pInfo->Minor         = pNamespace->Minor;
  pInfo->UsableSize    = pNamespace->UsableSize;
}

EFI_STATUS
EFIAPI
GetNamespaces (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN OUT LIST_ENTRY               *pNamespaceListNode,
  OUT    UINT32                   *pNamespacesCount,
  OUT    COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY      *pNode;
  NAMESPACE_INFO  *pInfo;

  if (pThis == NULL || pNamespaceListNode == NULL || pNamespacesCount == NULL || pCommandStatus == NULL ||
      gNvmDimmData == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }
  *pNamespacesCount = 0;
  LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.Namespaces) {
    pInfo = (NAMESPACE_INFO *)AllocateZeroPool (sizeof (*pInfo));
    if (pInfo == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    FillNamespaceInfo (NAMESPACE_FROM_NODE (pNode), pInfo);
    InsertListTail (pNamespaceListNode, &pInfo->NamespaceInfoNode);
    (*pNamespacesCount)++;
  }
  return EFI_SUCCESS;
}
