/** @file
  Moving a module's platform configuration data between the module and
  memory: partition sizes, whole and ranged reads and writes of partition 1
  (configuration header and tables) and partition 2 (label storage area),
  with the large payload when the module takes it and in 128-byte (read) or
  64-byte (write) steps otherwise; and the per-module copies of both
  partitions kept on the module records while gPcdCacheEnabled is set.

  What the bytes mean belongs to the configuration-data layout and the label
  storage code.
**/

#ifndef CORE_PCD_TRANSFER_H_
#define CORE_PCD_TRANSFER_H_

#include <Base.h>
#include <core/Dimm.h>

/// Partition 1: configuration header, current configuration, input and output.
#define PCD_OEM_PARTITION_ID  1
/// Partition 2: the namespace label storage area.
#define PCD_LSA_PARTITION_ID  2

/// The largest partition image.
#define PCD_PARTITION_SIZE              0x20000u
/// Partition 1 is written at most this many bytes at a time.
#define PCD_OEM_PARTITION_WRITE_SIZE    0x10000u
/// Bytes of one small-payload read.
#define PCD_GET_SMALL_PAYLOAD_DATA_SIZE 128u
/// Bytes of one small-payload write.
#define PCD_SET_SMALL_PAYLOAD_DATA_SIZE 64u

//
// Byte 1 of the get request.
//
#define PCD_GET_OPTION_SMALL_PAYLOAD  0x01   ///< the answer comes in the small payload
#define PCD_GET_OPTION_SIZE           0x02   ///< the partition's size, not its data

//
// Byte 1 of the set request.
//
#define PCD_SET_LARGE_PAYLOAD  0   ///< the data are in the large input payload
#define PCD_SET_SMALL_PAYLOAD  1   ///< the data are in this request

#pragma pack(push, 1)
/// Input of 0x06:0x01 (get platform configuration data).
typedef struct {
  UINT8   PartitionId;
  UINT8   CmdOptions;      ///< PCD_GET_OPTION_ bits
  UINT32  Offset;
  UINT8   Reserved[122];
} PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA;

/// Input of 0x07:0x01 (set platform configuration data).
typedef struct {
  UINT8   PartitionId;
  UINT8   PayloadType;     ///< PCD_SET_SMALL_PAYLOAD or PCD_SET_LARGE_PAYLOAD
  UINT32  Offset;
  UINT8   Reserved[58];
  UINT8   Data[PCD_SET_SMALL_PAYLOAD_DATA_SIZE];
} PT_INPUT_PAYLOAD_SET_PLATFORM_CONFIG_DATA;
#pragma pack(pop)

static_assert (sizeof (PT_INPUT_PAYLOAD_GET_PLATFORM_CONFIG_DATA) == 128, "a whole small payload");
static_assert (sizeof (PT_INPUT_PAYLOAD_SET_PLATFORM_CONFIG_DATA) == 128, "a whole small payload");
static_assert (OFFSET_OF (PT_INPUT_PAYLOAD_SET_PLATFORM_CONFIG_DATA, Data) == 64, "data at byte 64");

/**
  Process-wide switch, 1 at load: the module records' partition copies may
  be used and refreshed. Cleared when a module shows no partition 1 or a
  whole read of partition 2 has to ask for the size; set again by every
  complete whole read of partition 2.
**/
extern UINT32  gPcdCacheEnabled;

/// Puts gPcdCacheEnabled back to its value at load (library start and stop).
VOID
ResetPcdTransferState (
  VOID
  );

/**
  Asks the module for the size of a partition.

  @param[in]  pDimm        The module.
  @param[in]  PartitionId  The partition.
  @param[out] pPcdSize     Receives the size in bytes as the module named it
                           (0 when it has none); a size above
                           PCD_PARTITION_SIZE is kept, and the transfers of
                           that partition refuse it.

  @retval EFI_SUCCESS            *pPcdSize holds the size.
  @retval EFI_INVALID_PARAMETER  pDimm or pPcdSize is NULL.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command.
  @retval others                 The command failed (ConvertFwCmdFailure).
**/
EFI_STATUS
FwCmdGetPlatformConfigDataSize (
  IN  DIMM    *pDimm,
  IN  UINT8   PartitionId,
  OUT UINT32  *pPcdSize
  );

/**
  Reads a whole partition image (PCD_PARTITION_SIZE bytes from offset 0)
  through the large payload.

  @param[in]  pDimm        The module.
  @param[in]  PartitionId  The partition.
  @param[out] ppPcd        Receives a new PCD_PARTITION_SIZE-byte buffer; the
                           caller releases it, also when the read failed.

  @retval EFI_SUCCESS            *ppPcd holds the image.
  @retval EFI_INVALID_PARAMETER  pDimm or ppPcd is NULL.
  @retval EFI_OUT_OF_RESOURCES   No pool for the buffer or the command.
  @retval others                 The command failed (ConvertFwCmdFailure).
**/
EFI_STATUS
FwCmdGetPcdLargePayload (
  IN  DIMM   *pDimm,
  IN  UINT8  PartitionId,
  OUT UINT8  **ppPcd
  );

/**
  Reads Size bytes of a partition from Offset with one small-payload
  request.

  @param[in]  pDimm        The module.
  @param[in]  PartitionId  The partition.
  @param[in]  Offset       Where the 128 bytes asked for start.
  @param[out] pBuffer      Receives Size bytes.
  @param[in]  Size         1 to 128.

  @retval EFI_SUCCESS            pBuffer holds the bytes.
  @retval EFI_INVALID_PARAMETER  pDimm or pBuffer is NULL, Size is 0 or above
                                 128, or Offset + 128 passes PCD_PARTITION_SIZE.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command.
  @retval others                 The command failed (ConvertFwCmdFailure).
**/
EFI_STATUS
FwCmdGetPcdSmallPayload (
  IN  DIMM    *pDimm,
  IN  UINT8   PartitionId,
  IN  UINT32  Offset,
  OUT UINT8   *pBuffer,
  IN  UINT8   Size
  );

/**
  Reads the whole label storage partition, from the module's cached copy
  when the switch allows and one is there, else from the module (and then
  caches it).

  @param[in]  pDimm        The module.
  @param[in]  PartitionId  Only PCD_LSA_PARTITION_ID.
  @param[out] ppRawData    Receives a new buffer of PcdLsaPartitionSize bytes;
                           the caller releases it, also when the read failed.

  @retval EFI_SUCCESS            *ppRawData holds the partition.
  @retval EFI_UNSUPPORTED        Any partition but 2 (partition 1 before any
                                 other check).
  @retval EFI_INVALID_PARAMETER  pDimm or ppRawData is NULL.
  @retval EFI_BAD_BUFFER_SIZE    The module has no partition 2 (size 0) or
                                 names a size above PCD_PARTITION_SIZE.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The size query or a read failed.
**/
EFI_STATUS
FwCmdGetPlatformConfigData (
  IN  DIMM   *pDimm,
  IN  UINT8  PartitionId,
  OUT UINT8  **ppRawData
  );

/**
  Reads the 128-byte units that hold [Offset, Offset + Size) of a partition
  into a partition image, each at its own offset.

  @param[in]     pDimm        The module.
  @param[in]     PartitionId  1 or 2.
  @param[in]     Offset       First byte wanted.
  @param[in]     Size         Bytes wanted, not 0.
  @param[in,out] ppRawData    A partition image of the partition's size, or
                              NULL in *ppRawData to have one allocated (the
                              caller releases it, also on failure).

  @retval EFI_SUCCESS            The range is in the image.
  @retval EFI_INVALID_PARAMETER  pDimm or ppRawData is NULL, or Size is 0.
  @retval EFI_UNSUPPORTED        Another partition.
  @retval EFI_BAD_BUFFER_SIZE    The module has no such partition (size 0) or
                                 names a size above PCD_PARTITION_SIZE.
  @retval EFI_BUFFER_TOO_SMALL   The range, from Offset rounded down to 128,
                                 passes the partition's end.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The size query or a read failed.
**/
EFI_STATUS
FwGetPCDFromOffsetSmallPayload (
  IN     DIMM    *pDimm,
  IN     UINT8   PartitionId,
  IN     UINT32  Offset,
  IN     UINT32  Size,
  IN OUT UINT8   **ppRawData
  );

/**
  Writes RawDataSize bytes to a partition from offset 0 and, while the
  switch is set, into the module's cached copy. Over the large payload
  partition 1 is written as a whole image whose second half is the
  module's own, read just before. A copy is only kept where it holds what
  the module holds: a failed write drops it, only a write that covers the
  whole of partition 2 makes a copy of it, and a shorter one over the
  large payload drops that copy.

  @param[in] pDimm        The module.
  @param[in] PartitionId  The partition.
  @param[in] pRawData     The bytes.
  @param[in] RawDataSize  1 to PCD_PARTITION_SIZE; for partition 1 at most
                          PCD_OEM_PARTITION_WRITE_SIZE.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pDimm or pRawData is NULL, a size out of
                                 range, or partition 1 on a module without one.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 A read or write failed; the steps already
                                 written stay written.
**/
EFI_STATUS
FwCmdSetPlatformConfigData (
  IN DIMM         *pDimm,
  IN UINT8        PartitionId,
  IN const UINT8  *pRawData,
  IN UINT32       RawDataSize
  );

/**
  Writes [Offset, Offset + Size) of a partition in 64-byte small-payload
  steps. The module's cached copy of that partition is dropped, so the next
  whole read comes from the module.

  @param[in] pDimm        The module.
  @param[in] PartitionId  The partition.
  @param[in] pRawData     Size bytes.
  @param[in] Offset       A multiple of 64.
  @param[in] Size         A multiple of 64, not 0.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pDimm or pRawData is NULL, Size is 0, Offset
                                 or Size is not a multiple of 64, or the range
                                 passes PCD_PARTITION_SIZE.
  @retval EFI_BUFFER_TOO_SMALL   Partition 1 and the range passes
                                 PCD_OEM_PARTITION_WRITE_SIZE.
  @retval EFI_BAD_BUFFER_SIZE    The module's partition 1 or 2 has size 0.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command.
  @retval others                 A write failed; the steps already written
                                 stay written.
**/
EFI_STATUS
FwSetPCDFromOffsetSmallPayload (
  IN DIMM         *pDimm,
  IN UINT8        PartitionId,
  IN const UINT8  *pRawData,
  IN UINT32       Offset,
  IN UINT32       Size
  );

#endif // CORE_PCD_TRANSFER_H_
