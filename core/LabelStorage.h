/** @file
  A module's label storage area as a whole: reading it into memory over the
  large or the small payload, checking it, creating an empty one, advancing
  its index after a change, writing it back, moving one label to a new slot,
  and erasing the start of the partition.

  Every change is made in the other index block and the label entries; only
  UpdateLsaIndex makes that block current, and the whole area is then
  written. A module is named by its DimmID in the module list (DimmList.h).
**/

#ifndef CORE_LABEL_STORAGE_H_
#define CORE_LABEL_STORAGE_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/LabelStorageArea.h>
#include <core/Dimm.h>

//
// LsaStatus of a module record.
//
#define LSA_STATUS_OK                    0
#define LSA_STATUS_CORRUPTED             1   ///< the read failed
#define LSA_STATUS_INIT_FAILED           2
#define LSA_STATUS_CORRUPTED_AFTER_INIT  3
#define LSA_STATUS_NAMESPACES_FAILED     4   ///< building namespaces from it failed
#define LSA_STATUS_NOT_FOUND             5

/// Bytes ZeroLabelStorageAreaHeader clears.
#define LSA_HEADER_ERASE_SIZE  1024

/**
  Reads, converts and checks a module's area.

  @param[in]  DimmID  The module.
  @param[out] ppLsa   Receives the area, the caller's to release with
                      FreeLabelStorageData; NULL on failure.

  @retval EFI_SUCCESS            Read.
  @retval EFI_INVALID_PARAMETER  ppLsa is NULL, or the module is not listed
                                 or not manageable.
  @retval EFI_NOT_FOUND          The area was never written or was erased.
  @retval EFI_VOLUME_CORRUPTED   Its geometry is wrong or no index block is valid.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The transfer failed.
**/
EFI_STATUS
ReadLabelStorageArea (
  IN  UINT16              DimmID,
  OUT LABEL_STORAGE_AREA  **ppLsa
  );

/**
  Checks both index blocks.

  @retval EFI_SUCCESS            At least one block is valid.
  @retval EFI_INVALID_PARAMETER  pLsa is NULL.
  @retval EFI_NOT_FOUND          The in-memory record is all zero.
  @retval EFI_VOLUME_CORRUPTED   Neither block is valid.
**/
EFI_STATUS
ValidateLsaData (
  IN const LABEL_STORAGE_AREA  *pLsa
  );

/**
  Checks an area and writes it to a module.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pLsa is NULL, or the module is not listed
                                 or not manageable; nothing is written.
  @retval others                 The check or the transfer failed.
**/
EFI_STATUS
WriteLabelStorageArea (
  IN UINT16              DimmID,
  IN LABEL_STORAGE_AREA  *pLsa
  );

/**
  Builds an empty area of a label version for a module and writes it:
  block 1 current with sequence 2, every slot free.

  @param[in] pDimm   The module.
  @param[in] Major   1.
  @param[in] Minor   2 for 256-byte labels, else 128-byte labels.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL, or its partition has no room
                                 for one slot.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The write failed.
**/
EFI_STATUS
InitializeLabelStorageArea (
  IN DIMM    *pDimm,
  IN UINT16  Major,
  IN UINT16  Minor
  );

/**
  Makes the other index block current: the next sequence number and a new
  checksum. The caller has put the new bitmap into that block.

  @retval EFI_SUCCESS  Done.
  @retval others       The block choice or the serialisation failed.
**/
EFI_STATUS
UpdateLsaIndex (
  IN OUT LABEL_STORAGE_AREA  *pLsa
  );

/**
  Serialises index block 0 or 1, or both (LSA_BOTH_INDEXES, block 1 at
  block 0's MySize), into a new buffer the caller releases.

  @retval EFI_SUCCESS            *ppRawData holds the bytes.
  @retval EFI_INVALID_PARAMETER  A NULL argument, Which above 2, or a MySize of 0.
  @retval EFI_BAD_BUFFER_SIZE    A block is too small for its header and bitmap.
  @retval EFI_OUT_OF_RESOURCES   No pool.
**/
EFI_STATUS
LabelIndexAreaToRawData (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  IN  UINT16                    Which,
  OUT UINT8                     **ppRawData
  );

/**
  Moves the label of a slot into the first free slot with the given changes
  (a NULL pointer or a zero value leaves that field as it was) and writes
  the area.

  @retval EFI_SUCCESS            Moved and written.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL, or Slot holds no label.
  @retval EFI_OUT_OF_RESOURCES   No free slot, or no pool.
  @retval others                 The read or the write failed.
**/
EFI_STATUS
ModifyLabelAtSlot (
  IN DIMM         *pDimm,
  IN UINT16       Slot,
  IN const UINT32 *pFlags OPTIONAL,
  IN const CHAR8  *pName OPTIONAL,
  IN UINT16       NumOfLabels,
  IN const UINT16 *pPosition OPTIONAL,
  IN UINT64       RawSize
  );

/**
  The free slots of the current index block and the lowest of them
  (LABEL_SLOT_NONE when none); either output may be NULL.

  @retval EFI_SUCCESS            Counted.
  @retval EFI_INVALID_PARAMETER  pLsa is NULL.
  @retval others                 The block choice failed.
**/
EFI_STATUS
GetLsaFreeSlots (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT UINT16                    *pFreeSlots OPTIONAL,
  OUT UINT16                    *pFirstFreeSlot OPTIONAL
  );

/// TRUE when a manageable module of the module list has no area (LsaStatus 5).
BOOLEAN
IsLsaMissingOnAnyDimm (
  VOID
  );

/**
  Whether the current index block of a module's area is of version 1.2.

  @retval EFI_SUCCESS            *pIsLsa1_2 holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          The module has no area.
  @retval others                 The read failed.
**/
EFI_STATUS
IsDimmLsaVersion1_2 (
  IN  DIMM     *pDimm,
  OUT BOOLEAN  *pIsLsa1_2
  );

/**
  Re-initialises the area of every manageable module of an array, in order,
  and reads each back; a failure sets NVM status 188 for its module and
  ends the walk.

  @retval EFI_SUCCESS            Every area was initialised.
  @retval EFI_INVALID_PARAMETER  A NULL array or status.
  @retval others                 The failure of a module.
**/
EFI_STATUS
ClearAndInitializeAllLabelStorageAreas (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     UINT16          Major,
  IN     UINT16          Minor,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  Writes LSA_HEADER_ERASE_SIZE zero bytes at the start of a module's
  partition 2; its area then reads as not found.

  @retval EFI_SUCCESS            Erased.
  @retval EFI_INVALID_PARAMETER  The module is not listed or not manageable.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The write failed.
**/
EFI_STATUS
ZeroLabelStorageAreaHeader (
  IN UINT16  DimmID
  );

#endif // CORE_LABEL_STORAGE_H_
