/** @file
  A module's DPA layout from the driver's lists.
**/

#include <core/DimmMemmapLayout.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/InterleaveSets.h>
#include <core/Namespace.h>
#include <shim/DebugLog.h>

/// TRUE for a head that was never initialised or has no member.
static BOOLEAN
IsListAbsent (
  IN const LIST_ENTRY  *pList
  )
{
  return pList == NULL || pList->ForwardLink == NULL || IsListEmpty (pList);
}

/// The parts of a namespace its record holds room for.
static UINT32
NamespacePartsCount (
  IN const NAMESPACE  *pNamespace
  )
{
  return pNamespace->RangesCount < MAX_NAMESPACE_RANGES ? pNamespace->RangesCount : MAX_NAMESPACE_RANGES;
}

EFI_STATUS
BuildDimmMemmapLayout (
  IN  DIMM                *pDimm,
  IN  LIST_ENTRY          *pISList OPTIONAL,
  IN  LIST_ENTRY          *pNamespaceList OPTIONAL,
  OUT MEMMAP_DIMM_LAYOUT  *pLayout
  )
{
  LIST_ENTRY             *pSetNode;
  LIST_ENTRY             *pNode;
  MEMMAP_INTERLEAVE_SET  *pSets       = NULL;
  MEMMAP_EXTENT          *pRegions    = NULL;
  MEMMAP_EXTENT          *pNamespaces = NULL;
  UINT32                 SetCount     = 0;
  UINT32                 RegionCount  = 0;
  UINT32                 RangeCount   = 0;
  UINT32                 SetIndex;
  UINT32                 RegionIndex;
  UINT32                 Part;
  EFI_STATUS             ReturnCode;

  if (pLayout != NULL) {
    ZeroBytes (pLayout, sizeof (*pLayout));
  }
  if (pDimm == NULL || pLayout == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pLayout->RawCapacity              = pDimm->RawCapacity;
  pLayout->VolatileStart            = pDimm->VolatileStart;
  pLayout->VolatileCapacity         = pDimm->VolatileCapacity;
  pLayout->PmStart                  = pDimm->PmStart;
  pLayout->PmCapacity               = pDimm->PmCapacity;
  pLayout->Configured               = pDimm->Configured;
  pLayout->PersistentMemSizeIntoSpa = pDimm->PersistentMemSizeIntoSpa;

  // Sizes first, so that each array is allocated once.
  if (!IsListAbsent (pISList)) {
    LIST_FOR_EACH (pSetNode, pISList) {
      SetCount++;
      LIST_FOR_EACH (pNode, &IS_FROM_NODE (pSetNode)->DimmRegionList) {
        if (DIMM_REGION_FROM_NODE (pNode)->pDimm == pDimm) {
          RegionCount++;
        }
      }
    }
  }
  if (!IsListAbsent (pNamespaceList)) {
    LIST_FOR_EACH (pNode, pNamespaceList) {
      const NAMESPACE  *pNamespace = NAMESPACE_FROM_NODE (pNode);

      for (Part = 0; Part < NamespacePartsCount (pNamespace); Part++) {
        if (pNamespace->Range[Part].pDimm == pDimm) {
          RangeCount++;
        }
      }
    }
  }

  if (SetCount != 0) {
    pSets = (MEMMAP_INTERLEAVE_SET *)AllocateZeroPool (SetCount * sizeof (*pSets));
  }
  if (RegionCount != 0) {
    pRegions = (MEMMAP_EXTENT *)AllocateZeroPool (RegionCount * sizeof (*pRegions));
  }
  if (RangeCount != 0) {
    pNamespaces = (MEMMAP_EXTENT *)AllocateZeroPool (RangeCount * sizeof (*pNamespaces));
  }
  if ((SetCount != 0 && pSets == NULL) || (RegionCount != 0 && pRegions == NULL) ||
      (RangeCount != 0 && pNamespaces == NULL))
  {
    ReleasePool (pSets);
    ReleasePool (pRegions);
    ReleasePool (pNamespaces);
    return EFI_OUT_OF_RESOURCES;
  }

  SetIndex    = 0;
  RegionIndex = 0;
  if (SetCount != 0) {
    LIST_FOR_EACH (pSetNode, pISList) {
      INTERLEAVE_SET  *pIS = IS_FROM_NODE (pSetNode);

      ReturnCode = GetListSize (&pIS->DimmRegionList, &pSets[SetIndex].SetRegionCount);
      if (EFI_ERROR (ReturnCode)) {
        pSets[SetIndex].SetRegionCount = 0;
      }
      pSets[SetIndex].pModuleRegions = &pRegions[RegionIndex];
      LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
        const DIMM_REGION  *pRegion = DIMM_REGION_FROM_NODE (pNode);

        if (pRegion->pDimm == pDimm) {
          pRegions[RegionIndex].Start  = pRegion->PartitionOffset;
          pRegions[RegionIndex].Length = pRegion->PartitionSize;
          RegionIndex++;
          pSets[SetIndex].ModuleRegionCount++;
        }
      }
      if (pSets[SetIndex].ModuleRegionCount == 0) {
        pSets[SetIndex].pModuleRegions = NULL;
      }
      SetIndex++;
    }
  }

  RangeCount = 0;
  if (pNamespaces != NULL) {
    LIST_FOR_EACH (pNode, pNamespaceList) {
      const NAMESPACE  *pNamespace = NAMESPACE_FROM_NODE (pNode);

      for (Part = 0; Part < NamespacePartsCount (pNamespace); Part++) {
        if (pNamespace->Range[Part].pDimm == pDimm) {
          pNamespaces[RangeCount].Start  = pNamespace->Range[Part].Dpa;
          pNamespaces[RangeCount].Length = pNamespace->Range[Part].Size;
          RangeCount++;
        }
      }
    }
  }

  pLayout->pInterleaveSets     = pSets;
  pLayout->InterleaveSetCount  = SetCount;
  pLayout->pNamespaceRanges    = pNamespaces;
  pLayout->NamespaceRangeCount = RangeCount;
  return EFI_SUCCESS;
}

VOID
FreeDimmMemmapLayout (
  IN OUT MEMMAP_DIMM_LAYOUT  *pLayout OPTIONAL
  )
{
  if (pLayout == NULL) {
    return;
  }
  // Every set's regions sit in one array that the first set with regions opens.
  for (UINT32 Index = 0; Index < pLayout->InterleaveSetCount && pLayout->pInterleaveSets != NULL; Index++) {
    if (pLayout->pInterleaveSets[Index].pModuleRegions != NULL) {
      ReleasePool ((VOID *)pLayout->pInterleaveSets[Index].pModuleRegions);
      break;
    }
  }
  ReleasePool ((VOID *)pLayout->pInterleaveSets);
  ReleasePool ((VOID *)pLayout->pNamespaceRanges);
  ZeroBytes (pLayout, sizeof (*pLayout));
}

EFI_STATUS
GetDimmFreeAppDirectRanges (
  IN     DIMM       *pDimm,
  IN OUT LIST_NODE  *pFreeList
  )
{
  MEMMAP_DIMM_LAYOUT  Layout;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || pFreeList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = BuildDimmMemmapLayout (pDimm, GetPcdISList (), GetNamespaceList (), &Layout);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = GetDimmFreeMemmapRanges (pDimm, &Layout, FREEMAP_TYPE_INTERLEAVE_REGIONS, pFreeList);
  FreeDimmMemmapLayout (&Layout);
  return ReturnCode;
}
