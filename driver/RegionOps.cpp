/** @file
  The interleave-set lists of the driver data and the region operations of
  the configuration protocol.
**/

#include <driver/RegionOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/Namespace.h>
#include <core/NamespaceCapacity.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

EFI_STATUS
GetRegionList (
  OUT LIST_ENTRY  **ppRegionList OPTIONAL,
  IN  BOOLEAN     FromNfit
  )
{
  LIST_ENTRY  *pList;
  BOOLEAN     *pBuilt;
  PARSED_NFIT *pNfit;
  EFI_STATUS  ReturnCode = EFI_SUCCESS;

  if (gNvmDimmData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pList  = FromNfit ? &gNvmDimmData->PMEMDev.ISsNfit : &gNvmDimmData->PMEMDev.ISs;
  pBuilt = FromNfit ? &gNvmDimmData->NfitIsListReady : &gNvmDimmData->PcdIsListReady;
  if (!*pBuilt) {
    pNfit      = gNvmDimmData->pPlatformTables == NULL ? NULL : gNvmDimmData->pPlatformTables->pParsedNfit;
    ReturnCode = InitializeISs (pNfit, &gNvmDimmData->PMEMDev.Dimms, FromNfit, pList);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Failed to retrieve the REGION list, error = 0x%x.", ReturnCode);
    } else {
      *pBuilt = TRUE;
    }
  }
  if (ppRegionList != NULL) {
    *ppRegionList = pList;
  }
  return ReturnCode;
}

EFI_STATUS
InitializeInterleaveSets (
  IN BOOLEAN  FromNfit
  )
{
  return GetRegionList (NULL, FromNfit);
}

/// Region records sort by RegionId.
static INT32
CompareRegionInfoById (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const UINT16  First  = ((const REGION_INFO *)pFirst)->RegionId;
  const UINT16  Second = ((const REGION_INFO *)pSecond)->RegionId;

  return First < Second ? -1 : (First > Second ? 1 : 0);
}

/// Device handles sort ascending.
static INT32
CompareHandles (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const UINT16  First  = *(const UINT16 *)pFirst;
  const UINT16  Second = *(const UINT16 *)pSecond;

  return First < Second ? -1 : (First > Second ? 1 : 0);
}

EFI_STATUS
GetRegionMinimalInfo (
  IN  INTERLEAVE_SET  *pIS,
  OUT REGION_INFO     *pRegion
  )
{
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;
  UINT64      Alignment;

  if (pIS == NULL || pRegion == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pRegion->RegionId = pIS->RegionId;
  pRegion->SocketId = pIS->SocketId;
  DetermineRegionType (pIS, &pRegion->RegionType);
  pRegion->Capacity = pIS->Size;
  pRegion->CookieId = pIS->InterleaveSetCookie != 0 ? pIS->InterleaveSetCookie : pIS->InterleaveSetCookie_1_1;

  ReturnCode = DetermineRegionHealth (pIS, &pRegion->Health);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetFreeRegionCapacity (pIS, &pRegion->FreeCapacity);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  Alignment  = gNvmDimmData != NULL ? gNvmDimmData->NamespaceAlignment : NVMDIMM_DRIVER_ALIGNMENT;
  ReturnCode = GetNamespaceSizeLimitsInIS (pIS, Alignment, &pRegion->AppDirNamespaceMinSize,
                 &pRegion->AppDirNamespaceMaxSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pRegion->DimmHandleCount = 0;
  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    DIMM  *pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;

    // The record holds twelve; a set from a module may claim more.
    if (pDimm == NULL || pRegion->DimmHandleCount >= REGION_INFO_MAX_DIMMS) {
      continue;
    }
    pRegion->DimmHandles[pRegion->DimmHandleCount++] = (UINT16)pDimm->DeviceHandle;
  }
  BubbleSort (pRegion->DimmHandles, pRegion->DimmHandleCount, sizeof (pRegion->DimmHandles[0]), CompareHandles);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetRegionCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  UseNfit,
  OUT UINT32                   *pCount
  )
{
  LIST_ENTRY  *pList = NULL;
  EFI_STATUS  ReturnCode;
  UINT32      Count  = 0;

  (VOID)pThis;
  if (pCount == NULL) {
    NVDIMM_DBG ("pCount is NULL");
    return EFI_INVALID_PARAMETER;
  }
  *pCount    = 0;
  ReturnCode = GetRegionList (&pList, UseNfit);
  if (ReturnCode == EFI_NO_RESPONSE || pList == NULL) {
    return ReturnCode;
  }
  GetListSize (pList, &Count);
  *pCount = Count;
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetRegions (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   Count,
  IN  BOOLEAN                  UseNfit,
  OUT REGION_INFO              *pRegions,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY  *pList = NULL;
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  NamespaceStatus;
  UINT32      Index = 0;

  (VOID)pThis;
  if (Count > MAX_REGIONS) {
    SetCmdStatus (pCommandStatus, NVM_ERR_INVALID_PARAMETER);
    NVDIMM_WARN ("Count passed exceeds the platform maximum region count.");
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = GetRegionList (&pList, UseNfit);
  if (EFI_ERROR (ReturnCode)) {
    if (ReturnCode == EFI_NO_RESPONSE) {
      SetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
    }
    return ReturnCode;
  }
  if (pRegions == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  NamespaceStatus = InitializeNamespaces ();
  if (EFI_ERROR (NamespaceStatus)) {
    NVDIMM_WARN ("Failed to initialize Namespaces, error = 0x%x.", NamespaceStatus);
  }

  ZeroBytes (pRegions, sizeof (REGION_INFO) * Count);
  LIST_FOR_EACH (pNode, pList) {
    if (Index >= Count) {
      NVDIMM_DBG ("Array is too small to hold entire region list");
      ReturnCode = EFI_INVALID_PARAMETER;
      break;
    }
    ReturnCode = GetRegionMinimalInfo (IS_FROM_NODE (pNode), &pRegions[Index]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to get region minimal info, error = 0x%x.", ReturnCode);
      return ReturnCode;
    }
    Index++;
  }
  BubbleSort (pRegions, Count, sizeof (REGION_INFO), CompareRegionInfoById);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetRegion (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  OUT REGION_INFO              *pRegion,
  OUT COMMAND_STATUS           *pCommandStatus
  )
{
  LIST_ENTRY      *pList = NULL;
  INTERLEAVE_SET  *pIS;
  EFI_STATUS      ReturnCode;
  EFI_STATUS      NamespaceStatus;

  (VOID)pThis;
  ReturnCode = GetRegionList (&pList, FALSE);
  if (pList == NULL) {
    return ReturnCode;
  }
  if (pRegion == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // As the region list does: a region read first in a run must count the
  // namespaces already in its set, not offer the whole set as free.
  NamespaceStatus = InitializeNamespaces ();
  if (EFI_ERROR (NamespaceStatus)) {
    NVDIMM_WARN ("Failed to initialize Namespaces, error = 0x%x.", NamespaceStatus);
  }
  ZeroBytes (pRegion, sizeof (*pRegion));
  pIS = GetRegionById (pList, RegionId);
  if (pIS == NULL) {
    NVDIMM_DBG ("There is no %d region id on the list of regions", RegionId);
    return EFI_INVALID_PARAMETER;
  }
  GetRegionMinimalInfo (pIS, pRegion);
  return EFI_SUCCESS;
}
