/** @file
  Partition 1 of a module's platform configuration data: the configuration
  header at offset 0 ("DMHD") and the three tables it points to, the current
  configuration the platform firmware applied ("CCUR"), the configuration
  input the system asks for ("CIN_") and the configuration output with which
  the firmware answered an input ("COUT"); the extension tables those carry;
  their checksums and checks; the partition's read (with the module's copy
  and a generated header in place of a missing one) and write; sequence
  numbers; and the configuration input made from a module's region goals.

  Everything here arrives from a module and is untrusted. A table is only
  read through GetPcdCurrentConfig, GetPcdConfInput or GetPcdConfOutput,
  which hold it to the bytes that were really read, and its extension tables
  only through GetPcdExtensionTable.

  All multi-byte fields are little-endian; offsets count from the start of
  the table they belong to, the header's table offsets from the start of the
  partition.
**/

#ifndef CORE_PCD_LAYOUT_H_
#define CORE_PCD_LAYOUT_H_

#include <Base.h>
#include <core/AcpiHeader.h>
#include <core/Dimm.h>
#include <core/PcatTables.h>

//
// Signatures (the first four bytes as a little-endian word).
//
#define PCD_HEADER_SIG           SIGNATURE_32 ('D', 'M', 'H', 'D')
#define PCD_CURRENT_CONFIG_SIG   SIGNATURE_32 ('C', 'C', 'U', 'R')
#define PCD_CONF_INPUT_SIG       SIGNATURE_32 ('C', 'I', 'N', '_')
#define PCD_CONF_OUTPUT_SIG      SIGNATURE_32 ('C', 'O', 'U', 'T')

/// The byte of every table that makes its byte sum 0 modulo 256.
#define PCD_TABLE_CHECKSUM_OFFSET  9u

/// Partition 1 holds at most this many bytes of configuration data.
#define PCD_OEM_PARTITION_MAX_DATA_SIZE  0x10000u

/// Size of a module's copy of partition 1.
#define PCD_OEM_CACHE_BUFFER_SIZE  0x10000u

//
// Table revisions. 1 and 2 are the older format; the others carry the
// modules' locations and interleave size codes.
//
#define PCD_REVISION_1     0x01
#define PCD_REVISION_2     0x02
#define PCD_REVISION_0x11  0x11
#define PCD_REVISION_0x12  0x12
#define PCD_REVISION_0x13  0x13
#define PCD_REVISION_0x31  0x31
#define PCD_REVISION_0x32  0x32

/// TRUE for the older table format.
#define IS_PCD_REVISION_1_OR_2(Revision)  ((Revision) == PCD_REVISION_1 || (Revision) == PCD_REVISION_2)
/// TRUE for the revisions whose identification entries carry a location.
#define IS_PCD_REVISION_WITH_LOCATION(Revision)                                           \
  ((Revision) == PCD_REVISION_0x11 || (Revision) == PCD_REVISION_0x12 ||                  \
   (Revision) == PCD_REVISION_0x13 || (Revision) == PCD_REVISION_0x31 ||                  \
   (Revision) == PCD_REVISION_0x32)
/// TRUE for every revision the header and the three tables may have.
#define IS_PCD_REVISION_SUPPORTED(Revision) \
  (IS_PCD_REVISION_1_OR_2 (Revision) || IS_PCD_REVISION_WITH_LOCATION (Revision))

//
// Extension table types (PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE, 3, is
// in core/PcatTables.h).
//
#define PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE    4
#define PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE   5

/// InterleaveMemoryType of a generated input: persistent memory.
#define PCD_INTERLEAVE_MEMORY_TYPE_PERSISTENT  2

/// Revision of a generated configuration management attributes table.
#define PCD_CONFIG_MANAGEMENT_ATTRIBUTES_REVISION  2

/// The GUID under which a configuration management attributes table carries its fields.
#define PCD_CONFIG_MANAGEMENT_ATTRIBUTES_GUID \
  { 0x76FCBFB6, 0x38FE, 0x41FD, { 0x90, 0x1D, 0x16, 0x45, 0x31, 0x22, 0xF0, 0x35 } }

#pragma pack(push, 1)

/// The head of the configuration header and of the three tables.
typedef struct {
  UINT32  Signature;
  /// Bytes of the table, this head included.
  UINT32  Length;
  UINT8   Revision;
  UINT8   Checksum;
  UINT8   OemId[6];
  UINT8   OemTableId[8];
  UINT32  OemRevision;
  UINT8   CreatorId[4];
  UINT32  CreatorRevision;
} PCD_TABLE_HEADER;

/**
  "DMHD", at offset 0 of partition 1. A table is present only when both its
  size and its offset are non-zero. The checksum covers the header's own
  Length only.
**/
typedef struct {
  PCD_TABLE_HEADER  Header;
  UINT32            CurrentConfDataSize;
  UINT32            CurrentConfStartOffset;
  UINT32            ConfInputDataSize;
  UINT32            ConfInputDataOffset;
  UINT32            ConfOutputDataSize;
  UINT32            ConfOutputDataOffset;
} PCD_CONFIGURATION_HEADER;

/// "CCUR"; extension tables follow up to Length.
typedef struct {
  PCD_TABLE_HEADER  Header;
  /// The system reads only the low byte.
  UINT16            ConfigStatus;
  UINT8             Reserved[2];
  UINT64            VolatileMemSizeIntoSpa;
  UINT64            PersistentMemSizeIntoSpa;
} PCD_CURRENT_CONFIG;

/// "CIN_"; extension tables follow up to Length.
typedef struct {
  PCD_TABLE_HEADER  Header;
  UINT32            SequenceNumber;
  UINT8             Reserved[8];
} PCD_CONFIG_INPUT;

/// "COUT"; extension tables follow up to Length.
typedef struct {
  PCD_TABLE_HEADER  Header;
  /// The SequenceNumber of the input this answers.
  UINT32            SequenceNumber;
  UINT8             ValidationStatus;
  UINT8             Reserved[7];
} PCD_CONFIG_OUTPUT;

/// Head of every extension table; a walk advances by its Length.
typedef ACPI_SUB_TABLE_HEADER PCAT_TABLE_HEADER;

/**
  Configuration management attributes (type 3, 40 bytes): the PCAT
  sub-table's head and the fields that PCD_CONFIG_MANAGEMENT_ATTRIBUTES_GUID
  defines.
**/
typedef struct {
  CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE  Head;
  UINT8                                         Revision;
  UINT8                                         ProvisionCapacityMode;
  UINT8                                         MemorySize;
  UINT8                                         PMType;
  UINT8                                         ProvisionNamespaceMode;
  UINT8                                         NamespaceFlags;
  UINT8                                         Reserved1[2];
  UINT8                                         NamespaceLabelVersion;
  UINT8                                         Reserved2[7];
} PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE;

/// Partition size change (type 4).
typedef struct {
  PCAT_TABLE_HEADER  Header;
  UINT32             PartitionSizeChangeStatus;
  /// Requested size of the persistent partition in bytes.
  UINT64             PartitionSize;
} PARTITION_SIZE_CHANGE_TABLE;

/// Bytes 8-11 of an interleave information table, by table revision.
typedef union {
  /// Revisions 1 and 2.
  struct {
    UINT8   InterleaveFormatChannel;
    UINT8   InterleaveFormatImc;
    /// Channel-ways code.
    UINT16  InterleaveFormatWays;
  } Format;
  /// Revisions 0x11-0x13 and 0x31-0x32.
  struct {
    /// Channel interleave size code.
    UINT8   InterleaveSizeChannel;
    /// iMC interleave size code.
    UINT8   InterleaveSizeImc;
    UINT8   Reserved[2];
  } Size;
} INTERLEAVE_FORMAT_OR_SIZE;

/**
  Interleave information (type 5): 24 bytes, then one
  DIMM_IDENTIFICATION_INFORMATION per member in interleave order.
**/
typedef struct {
  PCAT_TABLE_HEADER          Header;
  UINT16                     InterleaveSetIndex;
  UINT8                      NumOfDimmsInInterleaveSet;
  UINT8                      InterleaveMemoryType;
  INTERLEAVE_FORMAT_OR_SIZE  Interleave;
  UINT8                      Reserved1;
  UINT8                      InterleaveChangeStatus;
  UINT8                      Reserved2[10];
} INTERLEAVE_INFORMATION_TABLE;

/// Where a module sits, as identification entries of the later revisions hold it.
typedef struct {
  UINT8  SocketId;
  UINT8  DieId;
  UINT8  ImcId;
  UINT8  ChannelId;
  UINT8  SlotId;
  UINT8  Reserved[3];
} PCD_DIMM_LOCATION;

/// The first 32 bytes of an identification entry, by table revision.
typedef union {
  /// Revision 1.
  struct {
    UINT16  DimmManufacturerId;
    UINT32  DimmSerialNumber;
    CHAR8   DimmPartNumber[DIMM_PART_NUMBER_LEN];
    UINT8   Reserved[6];
  } Version1;
  /// Revision 2.
  struct {
    DIMM_UNIQUE_IDENTIFIER  DimmUniqueIdentifer;
    UINT8                   Reserved[23];
  } Version2;
  /// Revisions 0x11-0x13 and 0x31-0x32.
  struct {
    DIMM_UNIQUE_IDENTIFIER  DimmUniqueIdentifer;
    PCD_DIMM_LOCATION       DimmLocation;
    UINT8                   Reserved[15];
  } Version3;
} DIMM_IDENTIFICATION;

/// One member of an interleave information table (48 bytes).
typedef struct {
  DIMM_IDENTIFICATION  DimmIdentification;
  /// Offset of the member's part within its persistent partition.
  UINT64               PartitionOffset;
  /// Bytes of the member's part.
  UINT64               PmPartitionSize;
} DIMM_IDENTIFICATION_INFORMATION;

#pragma pack(pop)

static_assert (sizeof (PCD_TABLE_HEADER) == 36, "table head");
static_assert (OFFSET_OF (PCD_TABLE_HEADER, Checksum) == PCD_TABLE_CHECKSUM_OFFSET, "checksum at byte 9");
static_assert (sizeof (PCD_CONFIGURATION_HEADER) == 60, "configuration header");
static_assert (OFFSET_OF (PCD_CONFIGURATION_HEADER, ConfOutputDataOffset) == 56, "output offset at byte 56");
static_assert (sizeof (PCD_CURRENT_CONFIG) == 56, "current configuration before its extension tables");
static_assert (OFFSET_OF (PCD_CURRENT_CONFIG, VolatileMemSizeIntoSpa) == 40, "volatile size at byte 40");
static_assert (sizeof (PCD_CONFIG_INPUT) == 48, "configuration input before its extension tables");
static_assert (sizeof (PCD_CONFIG_OUTPUT) == 48, "configuration output before its extension tables");
static_assert (OFFSET_OF (PCD_CONFIG_OUTPUT, ValidationStatus) == 40, "validation status at byte 40");
static_assert (sizeof (PCAT_TABLE_HEADER) == 4, "extension table head");
static_assert (sizeof (PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE) == 40, "management attributes");
static_assert (OFFSET_OF (PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE, NamespaceLabelVersion) == 32, "label version at 32");
static_assert (sizeof (PARTITION_SIZE_CHANGE_TABLE) == 16, "partition size change");
static_assert (sizeof (INTERLEAVE_INFORMATION_TABLE) == 24, "interleave information before its entries");
static_assert (OFFSET_OF (INTERLEAVE_INFORMATION_TABLE, InterleaveChangeStatus) == 13, "change status at byte 13");
static_assert (sizeof (PCD_DIMM_LOCATION) == 8, "location");
static_assert (sizeof (DIMM_IDENTIFICATION) == 32, "identification");
static_assert (sizeof (DIMM_IDENTIFICATION_INFORMATION) == 48, "identification entry");
static_assert (OFFSET_OF (DIMM_IDENTIFICATION_INFORMATION, PartitionOffset) == 32, "partition offset at byte 32");

/// Where the extension tables of each table begin.
#define PCD_CURRENT_CONFIG_EXTENSIONS_OFFSET  ((UINT32)sizeof (PCD_CURRENT_CONFIG))
#define PCD_CONF_INPUT_EXTENSIONS_OFFSET      ((UINT32)sizeof (PCD_CONFIG_INPUT))
#define PCD_CONF_OUTPUT_EXTENSIONS_OFFSET     ((UINT32)sizeof (PCD_CONFIG_OUTPUT))

/// The size of an interleave information table with that many members.
#define INTERLEAVE_INFORMATION_TABLE_SIZE(DimmsNum)  \
  ((UINT32)sizeof (INTERLEAVE_INFORMATION_TABLE) +   \
   (UINT32)(DimmsNum) * (UINT32)sizeof (DIMM_IDENTIFICATION_INFORMATION))

/// The identification entries that follow an interleave information table.
#define INTERLEAVE_INFORMATION_ENTRIES(pTable) \
  ((DIMM_IDENTIFICATION_INFORMATION *)((UINT8 *)(pTable) + sizeof (INTERLEAVE_INFORMATION_TABLE)))

//
// Checksums and checks.
//

/**
  Sets the byte at ChecksumOffset so that the byte sum of the first Length
  bytes is 0 modulo 256. Nothing is written for a NULL buffer or a position
  at or past Length.

  @param[in,out] pBuffer         The table.
  @param[in]     Length          Bytes the checksum covers.
  @param[in]     ChecksumOffset  Position of the checksum byte.
**/
VOID
GenerateChecksum (
  IN OUT VOID    *pBuffer,
  IN     UINT32  Length,
  IN     UINT32  ChecksumOffset
  );

/**
  TRUE when the byte sum of the first Length bytes is 0 modulo 256;
  otherwise logs the stored checksum byte and the sum. FALSE for NULL.
**/
BOOLEAN
IsChecksumValid (
  IN const VOID  *pBuffer,
  IN UINT32      Length,
  IN UINT8       StoredChecksum
  );

/**
  Checks a configuration header, in this order: signature, Length (at least
  the header, at most PCD_OEM_PARTITION_MAX_DATA_SIZE and at most DataSize),
  checksum over Length, revision.

  @param[in] pHeader   The header.
  @param[in] DataSize  Bytes at pHeader that were really read.

  @retval EFI_SUCCESS            Sound.
  @retval EFI_INVALID_PARAMETER  pHeader is NULL.
  @retval EFI_VOLUME_CORRUPTED   A check failed (its warning is logged), or
                                 DataSize cannot hold the header.
**/
EFI_STATUS
ValidatePcdOemHeader (
  IN const PCD_CONFIGURATION_HEADER  *pHeader,
  IN UINT32                          DataSize
  );

/**
  TRUE for a sound configuration input: signature, Length (at least the
  fixed part, at most MaxLength), checksum, revision, checked in that order;
  each failure logs its debug message. MaxLength must not exceed the bytes
  at pTable; below the fixed part nothing is read.
**/
BOOLEAN
IsPcdConfInputHeaderValid (
  IN const PCD_CONFIG_INPUT  *pTable,
  IN UINT32                  MaxLength
  );

/// As IsPcdConfInputHeaderValid, for a configuration output ("COUT").
BOOLEAN
IsPcdConfOutputHeaderValid (
  IN const PCD_CONFIG_OUTPUT  *pTable,
  IN UINT32                   MaxLength
  );

/// As IsPcdConfInputHeaderValid for a current configuration ("CCUR"), with the revision checked before the checksum.
BOOLEAN
IsPcdCurrentConfHeaderValid (
  IN const PCD_CURRENT_CONFIG  *pTable,
  IN UINT32                    MaxLength
  );

/**
  The furthest end of the three tables a header names, and at least the
  header: the largest of 60 and each offset + size (64-bit sums).
**/
UINT64
GetPcdOemDataSize (
  IN const PCD_CONFIGURATION_HEADER  *pHeader
  );

/**
  The current configuration of a partition image, once it lies within the
  bytes read and passes IsPcdCurrentConfHeaderValid against the bytes from
  it to the end of the data.

  @param[in]  pHeader   The partition image (a header that passed ValidatePcdOemHeader).
  @param[in]  DataSize  Bytes of the image that were really read.
  @param[out] ppTable   Receives the table (inside the image).

  @retval EFI_SUCCESS            *ppTable points at it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          The header names none (size or offset 0).
  @retval EFI_VOLUME_CORRUPTED   It lies past the data or fails its checks.
**/
EFI_STATUS
GetPcdCurrentConfig (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CURRENT_CONFIG              **ppTable
  );

/// As GetPcdCurrentConfig, for the configuration input.
EFI_STATUS
GetPcdConfInput (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CONFIG_INPUT                **ppTable
  );

/// As GetPcdCurrentConfig, for the configuration output.
EFI_STATUS
GetPcdConfOutput (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CONFIG_OUTPUT               **ppTable
  );

/**
  The extension table at Offset of a table walk: its head and its Length
  must fit below Limit, its Length must hold its head, and a known type the
  fields of its kind (type 3 its 24-byte head, type 4 16 bytes, type 5 24
  bytes and its NumOfDimmsInInterleaveSet entries). The next one starts at
  Offset + Length.

  @param[in]  pTable       The table the walk goes through.
  @param[in]  Limit        Bytes of pTable the walk may read: at most the
                           table's Length once the table passed its check.
  @param[in]  Offset       Where the extension table starts.
  @param[out] ppExtension  Receives it.

  @retval EFI_SUCCESS            *ppExtension points at it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          Offset is at or past Limit: the walk is over.
  @retval EFI_VOLUME_CORRUPTED   Its head or Length runs past Limit, or its
                                 Length is too short for it.
**/
EFI_STATUS
GetPcdExtensionTable (
  IN  const VOID         *pTable,
  IN  UINT32             Limit,
  IN  UINT32             Offset,
  OUT PCAT_TABLE_HEADER  **ppExtension
  );

/**
  The order of a goal's members other than six: channel id, then iMC id,
  ascending. The arguments point at DIMM pointers (a BubbleSort of a
  pDimms array); a NULL one logs "NULL pointer found." and compares equal.

  @retval -1, 0 or 1.
**/
INT32
CompareDimmOrderInInterleaveSet (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/**
  The order of a goal of six members: the even parity of channel id plus
  iMC id first, then channel id ascending. Arguments as
  CompareDimmOrderInInterleaveSet.

  @retval -1, 0 or 1.
**/
INT32
CompareDimmOrderInInterleaveSet6Way (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

//
// Reading and writing partition 1.
//

/**
  Reads a module's partition 1 up to the furthest end of its tables: 128
  bytes first, the header checked, then 128-byte steps. The module's copy
  is used instead when the cache switch is on and the copy holds a sound
  header and all its tables; a read from the module refreshes the copy
  while the switch is on. Sets PcdOemPartitionSize to the data's size.

  @param[in]  pDimm        The module.
  @param[out] ppData       Receives a new buffer; the caller releases it.
  @param[out] pDataSize    Receives the bytes of data in it (60 to 65536).

  @retval EFI_SUCCESS            *ppData holds the data.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          The partition is empty (its first 60 bytes are 0).
  @retval EFI_VOLUME_CORRUPTED   The header fails its checks or its tables end
                                 past 65536 bytes.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 A read failed (EFI_NO_RESPONSE when busy).
**/
EFI_STATUS
GetPcdOemConfigDataUsingSmallPayload (
  IN  DIMM    *pDimm,
  OUT UINT8   **ppData,
  OUT UINT32  *pDataSize
  );

/**
  Reads a module's partition 1 (GetPcdOemConfigDataUsingSmallPayload); with
  RestoreCorruptPcd a missing or corrupt header is replaced by a generated
  60-byte header without tables.

  @param[in]  pDimm                 The module.
  @param[in]  RestoreCorruptPcd     TRUE to generate a header in place of a
                                    missing or corrupt one.
  @param[out] ppPlatformConfigData  Receives a new buffer; the caller releases it.
  @param[out] pDataSize             Optional; receives the bytes of data in it.
                                    Tables are held to it by GetPcdCurrentConfig
                                    and its siblings.

  @retval EFI_SUCCESS            *ppPlatformConfigData holds the data.
  @retval EFI_INVALID_PARAMETER  pDimm or ppPlatformConfigData is NULL.
  @retval EFI_DEVICE_ERROR       A header had to be generated and no PCAT is parsed.
  @retval others                 As GetPcdOemConfigDataUsingSmallPayload.
**/
EFI_STATUS
GetPlatformConfigDataOemPartition (
  IN  DIMM                      *pDimm,
  IN  BOOLEAN                   RestoreCorruptPcd,
  OUT PCD_CONFIGURATION_HEADER  **ppPlatformConfigData,
  OUT UINT32                    *pDataSize OPTIONAL
  );

/**
  Writes NewConfSize bytes to the start of a module's partition 1.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a size of 0 or above
                                 PCD_OEM_PARTITION_MAX_DATA_SIZE.
  @retval others                 The write failed (FwCmdSetPlatformConfigData).
**/
EFI_STATUS
SetPlatformConfigDataOemPartition (
  IN DIMM        *pDimm,
  IN const VOID  *pNewConf,
  IN UINT32      NewConfSize
  );

/// Drops every listed module's copy of partition 1; nothing without a module list.
VOID
ClearOemPcdCache (
  VOID
  );

/**
  The sequence number of a module's next configuration input: one above the
  number of its output table, or 1 when it has none.

  @retval EFI_SUCCESS            *pSequenceNumber holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_ABORTED            The output table fails its checks.
  @retval others                 The partition could not be read.
**/
EFI_STATUS
GetNewSequenceNumber (
  IN  DIMM    *pDimm,
  OUT UINT32  *pSequenceNumber
  );

/**
  Makes the configuration input of a module's region goals: the partition
  size change table, one interleave information table per goal slot (its
  members sorted into interleave order in place) and, when the platform
  provisions capacity itself, the configuration management attributes.

  @param[in]  pDimm             The module, with its goal slots filled.
  @param[in]  SetPartitionSize  TRUE to ask for the goals' persistent size
                                (modules of FIS 3 and later); else the raw
                                capacity less the volatile goal.
  @param[out] ppConfigInput     Receives a new table; the caller releases it.

  @retval EFI_SUCCESS            *ppConfigInput holds the input.
  @retval EFI_INVALID_PARAMETER  A NULL argument; a goal without members or
                                 with more than MAX_DIMMS_PER_REGION_GOAL or
                                 a NULL member; more goal slots than a module
                                 has; a volatile goal above the raw capacity.
  @retval EFI_DEVICE_ERROR       No parsed PCAT, or a revision not accepted.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The partition could not be read, or the
                                 sequence number not found.
**/
EFI_STATUS
GeneratePcdConfInput (
  IN  DIMM              *pDimm,
  IN  BOOLEAN           SetPartitionSize,
  OUT PCD_CONFIG_INPUT  **ppConfigInput
  );

/**
  Loads a module's current configuration into its record once:
  ConfigStatus, IsNew, Configured, VolatileMemSizeIntoSpa and
  PersistentMemSizeIntoSpa, then PcdMappedMemRead.

  @retval EFI_SUCCESS            Loaded, or loaded before.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL.
  @retval EFI_NOT_READY          The module is not manageable.
  @retval EFI_DEVICE_ERROR       Partition 1 could not be read.
  @retval EFI_LOAD_ERROR         It has no current configuration.
  @retval EFI_VOLUME_CORRUPTED   Its current configuration is not sound.
**/
EFI_STATUS
GetDimmMappedMemSize (
  IN DIMM  *pDimm
  );

#endif // CORE_PCD_LAYOUT_H_
