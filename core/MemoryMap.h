/** @file
  A module's device-physical-address (DPA) layout as typed ranges: the areas
  outside its partitions, its partitions, its parts of interleave sets, the
  ranges its namespaces occupy and an end marker; the merge of overlapping
  ranges and the free ranges left when used ones are taken from usable ones.
  Also the persistent capacity the current memory mode leaves unusable.

  A range list is a LIST_NODE head that the caller owns, kept sorted by
  start; the ranges in it are the caller's to release (FreeMemmapRanges).
**/

#ifndef CORE_MEMORY_MAP_H_
#define CORE_MEMORY_MAP_H_

#include <Base.h>

typedef struct _DIMM DIMM;

#define MEMMAP_RANGE_SIGNATURE  SIGNATURE_64 ('M', 'M', 'A', 'P', 'R', 'N', 'G', 'E')

//
// Range types.
//
#define MEMMAP_RANGE_MERGED               1
#define MEMMAP_RANGE_RESERVED             2   ///< outside both partitions
#define MEMMAP_RANGE_VOLATILE             3
#define MEMMAP_RANGE_PERSISTENT           4
#define MEMMAP_RANGE_IS_INTERLEAVED       5   ///< part of a set of two or more modules
#define MEMMAP_RANGE_IS_NOT_INTERLEAVED   6   ///< part of a set of one module
#define MEMMAP_RANGE_NAMESPACE            10
#define MEMMAP_RANGE_FREE                 11
#define MEMMAP_RANGE_LAST_USABLE_DPA      12  ///< end marker, length 0

//
// Kinds of free ranges GetDimmFreeMemmapRanges finds.
//
#define FREEMAP_TYPE_PERSISTENT          0
#define FREEMAP_TYPE_INTERLEAVE_REGIONS  6

typedef struct {
  UINT64     Signature;
  LIST_NODE  Link;
  DIMM       *pDimm;
  UINT16     RangeType;
  UINT64     RangeStartDpa;
  /// 0 for the end marker.
  UINT64     RangeLength;
} MEMMAP_RANGE;

#define MEMMAP_RANGE_FROM_NODE(Node)  CR (Node, MEMMAP_RANGE, Link, MEMMAP_RANGE_SIGNATURE)

/// A stretch of DPA: a module's part of an interleave set (offset into the
/// persistent partition) or a range a namespace occupies (absolute DPA).
typedef struct {
  UINT64  Start;
  UINT64  Length;
} MEMMAP_EXTENT;

/// One interleave set built from the configuration data, as one module sees it.
typedef struct {
  /// Regions of the whole set, every module's; 0 ends the layout's set walk.
  UINT32               SetRegionCount;
  /// The module's regions in the set: offsets into its persistent partition.
  const MEMMAP_EXTENT  *pModuleRegions;
  UINT32               ModuleRegionCount;
} MEMMAP_INTERLEAVE_SET;

/**
  What the layout of a module is made of: its partitions from its current
  configuration, the interleave sets in the order of the driver's list, and
  its namespaces' ranges.
**/
typedef struct {
  UINT64                       RawCapacity;
  UINT64                       VolatileStart;
  UINT64                       VolatileCapacity;
  UINT64                       PmStart;
  UINT64                       PmCapacity;
  /// The module's current configuration has been applied.
  BOOLEAN                      Configured;
  UINT64                       PersistentMemSizeIntoSpa;
  const MEMMAP_INTERLEAVE_SET  *pInterleaveSets;
  UINT32                       InterleaveSetCount;
  const MEMMAP_EXTENT          *pNamespaceRanges;
  UINT32                       NamespaceRangeCount;
} MEMMAP_DIMM_LAYOUT;

/**
  Adds a range to a list, after the ranges that start where it does or
  before.

  @retval EFI_SUCCESS            Added.
  @retval EFI_INVALID_PARAMETER  pMemmapList is NULL.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; the list is unchanged.
**/
EFI_STATUS
AddMemmapRange (
  IN OUT LIST_NODE  *pMemmapList,
  IN     DIMM       *pDimm OPTIONAL,
  IN     UINT64     Start,
  IN     UINT64     Length,
  IN     UINT16     RangeType
  );

/// Unlinks and releases every range of a list; the head stays. NULL is ignored.
VOID
FreeMemmapRanges (
  IN OUT LIST_NODE  *pMemmapList OPTIONAL
  );

/**
  Adds a module's typed DPA layout to a list.

  @param[in]     pDimm        The module the ranges belong to.
  @param[in]     pLayout      What its layout is made of.
  @param[in,out] pMemmapList  The list.

  @retval EFI_SUCCESS            Added.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; the ranges added so far stay.
**/
EFI_STATUS
GetDimmMemmapRanges (
  IN     DIMM                      *pDimm,
  IN     const MEMMAP_DIMM_LAYOUT  *pLayout,
  IN OUT LIST_NODE                 *pMemmapList
  );

/**
  Merges the overlapping ranges of a sorted list into type-1 ranges of the
  first range's module. Ranges that only touch stay apart; empty ones are
  left out.

  @retval EFI_SUCCESS            pMergedList holds the merged ranges.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
MergeMemmapRanges (
  IN     LIST_NODE  *pMemmapList,
  IN OUT LIST_NODE  *pMergedList
  );

/**
  The parts of the usable ranges that no used range covers, as type-11
  ranges of the usable ranges' modules.

  @retval EFI_SUCCESS            pFreeList holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
FindFreeMemmapRanges (
  IN     LIST_NODE  *pUsableList,
  IN     LIST_NODE  *pUsedList,
  IN OUT LIST_NODE  *pFreeList
  );

/**
  The free ranges of a module: of its persistent partition
  (FREEMAP_TYPE_PERSISTENT) or of its parts of interleave sets
  (FREEMAP_TYPE_INTERLEAVE_REGIONS), less its namespaces' ranges.

  @retval EFI_SUCCESS            pFreeList holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
GetDimmFreeMemmapRanges (
  IN     DIMM                      *pDimm,
  IN     const MEMMAP_DIMM_LAYOUT  *pLayout,
  IN     UINT32                    FreeRangeKind,
  IN OUT LIST_NODE                 *pFreeList
  );

/**
  The persistent capacity a module cannot use: when its configuration is
  applied or the platform runs 2LM or 1LM+2LM, its persistent capacity in
  whole GiB less what is mapped into the address space; else 0.

  @retval EFI_SUCCESS            *pReservedCapacity holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The current memory mode cannot be determined.
**/
EFI_STATUS
GetReservedCapacity (
  IN  const MEMMAP_DIMM_LAYOUT  *pLayout,
  OUT UINT64                    *pReservedCapacity
  );

#endif // CORE_MEMORY_MAP_H_
