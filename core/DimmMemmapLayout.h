/** @file
  A module's DPA layout as the driver's lists describe it: its partitions
  from its record, its parts of the interleave sets built from the
  configuration data (GetPcdISList) and the ranges its namespaces occupy
  (GetNamespaceList); and the free App Direct ranges that layout leaves.
**/

#ifndef CORE_DIMM_MEMMAP_LAYOUT_H_
#define CORE_DIMM_MEMMAP_LAYOUT_H_

#include <Base.h>
#include <core/Dimm.h>
#include <core/MemoryMap.h>

/**
  Builds the layout of a module from its record and the given lists.

  @param[in]  pDimm           The module.
  @param[in]  pISList         Interleave sets (INTERLEAVE_SET by Link), or NULL for none.
  @param[in]  pNamespaceList  NAMESPACE records by NamespaceNode, or NULL for none.
  @param[out] pLayout         Receives the layout; its arrays are pool the
                              caller releases with FreeDimmMemmapLayout.

  @retval EFI_SUCCESS            Built.
  @retval EFI_INVALID_PARAMETER  pDimm or pLayout is NULL; *pLayout is zeroed.
  @retval EFI_OUT_OF_RESOURCES   No pool; *pLayout is zeroed.
**/
EFI_STATUS
BuildDimmMemmapLayout (
  IN  DIMM                *pDimm,
  IN  LIST_ENTRY          *pISList OPTIONAL,
  IN  LIST_ENTRY          *pNamespaceList OPTIONAL,
  OUT MEMMAP_DIMM_LAYOUT  *pLayout
  );

/// Releases the arrays of a layout from BuildDimmMemmapLayout and zeroes it; NULL does nothing.
VOID
FreeDimmMemmapLayout (
  IN OUT MEMMAP_DIMM_LAYOUT  *pLayout OPTIONAL
  );

/**
  The free parts of a module's interleave-set regions (configuration-data
  sets), less the ranges of the driver's namespaces.

  @param[in]     pDimm      The module.
  @param[in,out] pFreeList  Receives MEMMAP_RANGE records the caller releases
                            with FreeMemmapRanges.

  @retval EFI_SUCCESS            pFreeList holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   No pool.
**/
EFI_STATUS
GetDimmFreeAppDirectRanges (
  IN     DIMM       *pDimm,
  IN OUT LIST_NODE  *pFreeList
  );

#endif // CORE_DIMM_MEMMAP_LAYOUT_H_
