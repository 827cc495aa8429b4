/** @file
  Placing an App Direct namespace and writing its labels: the rounding of a
  requested capacity, the free range every member of an interleave set has
  at the same device physical addresses, what of a set the namespaces leave
  free and the sizes a new one can take, the parts of a new record, its id,
  its labels, and the insertion, rewrite and removal of labels in a
  module's label storage area.

  Every label operation reads the module's area afresh, changes the other
  index block and the label entries, advances the index and writes the area
  back before it returns.
**/

#ifndef CORE_NAMESPACE_CAPACITY_H_
#define CORE_NAMESPACE_CAPACITY_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/LabelStorageArea.h>
#include <core/Dimm.h>
#include <core/InterleaveSets.h>
#include <core/MemoryMap.h>
#include <core/Namespace.h>

/// Labels one insertion takes, and slots one rewrite collects.
#define MAX_NAMESPACE_LABELS_AT_ONCE  64

//
// Alignment steps of a namespace's per-module share, by the whole capacity.
//
#define NAMESPACE_ALIGNMENT_4K   0x1000ull
#define NAMESPACE_ALIGNMENT_64K  0x10000ull
#define NAMESPACE_ALIGNMENT_32G  0x800000000ull

/// FindADMemmapRangeInIS: the largest common free range.
#define NAMESPACE_SIZE_LARGEST  MAX_UINT64

/**
  The set's size less the used capacity of the namespaces in its
  AppDirectNamespaceList, never below 0.

  @retval EFI_SUCCESS            *pFreeCapacity holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
GetFreeRegionCapacity (
  IN  INTERLEAVE_SET  *pIS,
  OUT UINT64          *pFreeCapacity
  );

/**
  The smallest and largest App Direct namespace a set can take: the members
  times the namespace alignment, and the members times the largest free App
  Direct range they have in common at the same addresses (0 when there is
  none); both 0 when the largest would be below the smallest, for a set
  without members, and when the products do not fit 64 bits.

  @param[in]  pIS                 The set.
  @param[in]  NamespaceAlignment  Step and minimum of a namespace per member.
  @param[out] pMinSize            Receives the smallest size.
  @param[out] pMaxSize            Receives the largest size.

  @retval EFI_SUCCESS            *pMinSize and *pMaxSize hold them.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a member without a module.
  @retval others                 A member's free ranges could not be listed.
**/
EFI_STATUS
GetNamespaceSizeLimitsInIS (
  IN  INTERLEAVE_SET  *pIS,
  IN  UINT64          NamespaceAlignment,
  OUT UINT64          *pMinSize,
  OUT UINT64          *pMaxSize
  );

/**
  Rounds a capacity so that each region's share is a multiple of the step
  the capacity falls in (below 2^40 bytes 4 KiB, below 2^48 64 KiB, else
  32 GiB).

  @param[in]  Capacity          The requested capacity.
  @param[in]  RegionCount       Regions that share it.
  @param[out] pAlignedCapacity  Receives share times RegionCount.

  @retval EFI_SUCCESS            *pAlignedCapacity holds it.
  @retval EFI_INVALID_PARAMETER  pAlignedCapacity is NULL, RegionCount is 0,
                                 or the result does not fit 64 bits.
**/
EFI_STATUS
AlignNamespaceCapacity (
  IN  UINT64  Capacity,
  IN  UINT64  RegionCount,
  OUT UINT64  *pAlignedCapacity
  );

/**
  The per-module size of a namespace: the capacity rounded up to a multiple
  of the module count, divided by it.

  @param[in]     DimmCount       Modules of the namespace.
  @param[in]     Capacity        The requested capacity.
  @param[in]     Reserved        Not used.
  @param[out]    pPerDimm        Receives the per-module size.
  @param[out]    pTotal          Receives the rounded capacity.
  @param[in,out] pCommandStatus  Reset to NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE
                                 when nothing is left.

  @retval EFI_SUCCESS            Computed.
  @retval EFI_INVALID_PARAMETER  A NULL argument, DimmCount 0, a rounded
                                 capacity of 0 (status 174), or one that does
                                 not fit 64 bits.
**/
EFI_STATUS
ComputeNamespaceCapacityPerDimm (
  IN     UINT32          DimmCount,
  IN     UINT64          Capacity,
  IN     BOOLEAN         Reserved,
  OUT    UINT64          *pPerDimm,
  OUT    UINT64          *pTotal,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Places an App Direct namespace in a set: the capacity aligned, one part of
  equal size per member at the same device physical address, and its base
  address.

  @param[in]     pDimm       Must be NULL (single-module namespaces are not placed here).
  @param[in]     pIS         The set.
  @param[in,out] pCapacity   The requested capacity; receives the aligned one.
  @param[in,out] pNamespace  Receives Range, RangesCount and BaseSpa.

  @retval EFI_SUCCESS            Placed, or nothing to do (another namespace
                                 type, a set without members).
  @retval EFI_INVALID_PARAMETER  A NULL argument, both or neither of pDimm
                                 and pIS, more members than a record holds,
                                 or a capacity that cannot be aligned.
  @retval EFI_NOT_READY          The set is not active.
  @retval EFI_OUT_OF_RESOURCES   No common free range is large enough.
  @retval others                 The base address failed.
**/
EFI_STATUS
AllocateNamespaceCapacity (
  IN     DIMM            *pDimm OPTIONAL,
  IN     INTERLEAVE_SET  *pIS OPTIONAL,
  IN OUT UINT64          *pCapacity,
  IN OUT NAMESPACE       *pNamespace
  );

/**
  The first free App Direct range of the set's first member, inside its
  region, that every other member has free at the same device physical
  addresses: from the lowest start for a size, the longest for
  NAMESPACE_SIZE_LARGEST.

  @param[in]  pIS     The set.
  @param[in]  Size    Bytes per member, or NAMESPACE_SIZE_LARGEST.
  @param[out] pRange  Receives a copy of the range (unlinked).

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a set without members.
  @retval EFI_NOT_FOUND          No such range.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 A member's free ranges could not be listed.
**/
EFI_STATUS
FindADMemmapRangeInIS (
  IN  INTERLEAVE_SET  *pIS,
  IN  UINT64          Size,
  OUT MEMMAP_RANGE    *pRange
  );

/**
  The order of two ranges (their Link addresses) by RangeStartDpa; a NULL
  one logs "NULL pointer found." and compares equal.

  @retval -1, 0 or 1.
**/
INT32
CompareRegionDpaStartInMemoryRange (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/// As CompareRegionDpaStartInMemoryRange, by RangeLength.
INT32
CompareRegionLengthInMemoryRange (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/// The lowest free namespace id of a region: its low byte times 256 plus 1 and up.
UINT16
GenerateNamespaceId (
  IN UINT16  RegionId
  );

/// BlockSize times BlockCount; 0 for NULL.
UINT64
GetNamespaceRawCapacity (
  IN const NAMESPACE  *pNamespace
  );

/// The padded block size times BlockCount; 0 for NULL.
UINT64
GetNamespaceUsedCapacity (
  IN const NAMESPACE  *pNamespace
  );

/// The logical block size; 0 for NULL.
UINT32
GetNamespaceLbaSize (
  IN const NAMESPACE  *pNamespace
  );

/**
  Builds the label of one part of a namespace.

  @param[in]  pNamespace  The record, with its set.
  @param[in]  Position    The part.
  @param[in]  Version1_2  TRUE for a 256-byte label with its checksum.
  @param[out] pLabel      A zeroed NSLABEL_ENTRY_SIZE-byte buffer.

  @retval EFI_SUCCESS            Built.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a record without a set, a
                                 position past its parts, or a failed checksum.
**/
EFI_STATUS
CreateNamespaceLabel (
  IN  const NAMESPACE  *pNamespace,
  IN  UINT32           Position,
  IN  BOOLEAN          Version1_2,
  OUT NAMESPACE_LABEL  *pLabel
  );

/**
  Puts labels into the lowest free slots of a module's area (created first
  when the module has none) and writes it. Each label's Slot is set, and a
  version 1.2 label's checksum is computed again.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  A NULL argument or more than MAX_NAMESPACE_LABELS_AT_ONCE labels.
  @retval EFI_OUT_OF_RESOURCES   Fewer free slots than labels plus one, or no pool.
  @retval others                 The creation, read or write failed.
**/
EFI_STATUS
InsertNamespaceLabels (
  IN     DIMM             *pDimm,
  IN OUT NAMESPACE_LABEL  **ppLabels,
  IN     UINT16           NumLabels,
  IN     UINT16           Major,
  IN     UINT16           Minor
  );

/**
  Rewrites every label of a namespace that a module's area holds in use,
  each into a new slot, with new flags, name and label count.

  @retval EFI_SUCCESS            Rewritten.
  @retval EFI_INVALID_PARAMETER  pDimm or pNamespaceGuid is NULL.
  @retval EFI_OUT_OF_RESOURCES   No free slot; nothing changed.
  @retval EFI_BAD_BUFFER_SIZE    More than MAX_NAMESPACE_LABELS_AT_ONCE labels; nothing changed.
  @retval EFI_ABORTED            A label could not be moved.
  @retval others                 The read failed.
**/
EFI_STATUS
ModifyNamespaceLabels (
  IN DIMM            *pDimm,
  IN const EFI_GUID  *pNamespaceGuid,
  IN const UINT32    *pFlags OPTIONAL,
  IN const CHAR8     *pName OPTIONAL,
  IN UINT16          NumOfLabels
  );

/**
  Frees every slot of a module's area that holds a label of the namespace
  (and, when Dpa is not 0, of that Dpa) and writes the area, which advances
  its index also when nothing matched.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pDimm or pNamespaceGuid is NULL.
  @retval others                 The read, the index update or the write failed.
**/
EFI_STATUS
RemoveNamespaceLabels (
  IN DIMM            *pDimm,
  IN const EFI_GUID  *pNamespaceGuid,
  IN UINT64          Dpa
  );

#endif // CORE_NAMESPACE_CAPACITY_H_
