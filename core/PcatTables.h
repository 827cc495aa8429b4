/** @file
  The platform firmware's Platform Configuration Attributes Table (PCAT) as
  the system reads it. The header's revision selects one of two layouts:
  revisions 1 and 2, and the revisions 0x11-0x13 and 0x31-0x32 (major version
  in the high nibble). Each layout holds the sub-table's fixed part; a
  sub-table shorter than that is corrupt.
**/

#ifndef CORE_PCAT_TABLES_H_
#define CORE_PCAT_TABLES_H_

#include <Base.h>
#include <core/AcpiHeader.h>

//
// PCAT sub-table types.
//
#define PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE            0
#define PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE          1
#define PCAT_TYPE_RUNTIME_INTERFACE_TABLE                   2
#define PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE        3
#define PCAT_TYPE_SOCKET_SKU_INFO_TABLE                     6

/// The memory mode of the interleave capability table that the system reads.
#define PCAT_MEMORY_MODE_APP_DIRECT  3

/// Bit 4 of MemoryModeCapabilities: mixed mode.
#define PCAT_MODE_CAPABILITY_MIXED_MODE  BIT4

/// TRUE for the revisions of the first layout.
#define IS_PCAT_REVISION_2(Revision)  ((Revision) == 1 || (Revision) == 2)
/// TRUE for the revisions of the second layout.
#define IS_PCAT_REVISION_3(Revision) \
  ((Revision) == 0x11 || (Revision) == 0x12 || (Revision) == 0x13 || (Revision) == 0x31 || (Revision) == 0x32)
/// TRUE for the later revisions of the second layout (DDR cache size, cache capabilities).
#define IS_PCAT_REVISION_31(Revision)  ((Revision) == 0x31 || (Revision) == 0x32)

#pragma pack(push, 1)

/// Platform capability information, revisions 1 and 2.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT8                  PMemModuleMgmtSWConfigInputSupport;
  UINT8                  MemoryModeCapabilities;
  UINT8                  CurrentMemoryMode;
  UINT8                  PersistentMemoryRASCapability;
} PLATFORM_CAPABILITY_INFO;

/// Platform capability information, revisions 0x11-0x32.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT8                  PMemModuleMgmtSWConfigInputSupport;
  UINT8                  MemoryModeCapabilities;
  UINT8                  CurrentMemoryMode;
  UINT16                 MaxPMInterleaveSets;
  /// GiB per DDR module.
  UINT32                 DDRCacheSize;
  UINT8                  CacheCapabilities;
} PLATFORM_CAPABILITY_INFO3;

/// Memory interleave capability, revisions 1 and 2.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT8                  MemoryMode;
  UINT8                  Reserved[3];
  UINT16                 InterleaveAlignmentSize;
  UINT16                 NumberOfInterleaveFormatsSupported;
  // Followed by NumberOfInterleaveFormatsSupported UINT32 formats.
} MEMORY_INTERLEAVE_CAPABILITY_INFO;

/// Memory interleave capability, revisions 0x11-0x32.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT8                  MemoryMode;
  UINT8                  Reserved[3];
  UINT16                 InterleaveAlignmentSize;
  /// Byte 0 the recommended channel, byte 1 the memory-controller interleave size.
  UINT16                 InterleaveSize;
  UINT16                 MaxPMInterleaveSetsPerMemType;
  UINT16                 NumberOfInterleaveFormatsSupported;
  // Followed by NumberOfInterleaveFormatsSupported UINT32 formats.
} MEMORY_INTERLEAVE_CAPABILITY_INFO3;

/// An ACPI generic address structure.
typedef struct {
  UINT8   AddressSpaceID;
  UINT8   BitWidth;
  UINT8   BitOffset;
  UINT8   AccessSize;
  UINT64  Address;
} ACPI_GENERIC_ADDRESS;

/// Re-configuration input validation interface: two interfaces.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  ACPI_GENERIC_ADDRESS   AddressSpaceCmd;
  UINT8                  OperationTypeCmd;
  UINT8                  Reserved1[7];
  UINT64                 ValueCmd;
  UINT64                 MaskCmd;
  ACPI_GENERIC_ADDRESS   AddressSpaceStatus;
  UINT8                  OperationTypeStatus;
  UINT8                  Reserved2[3];
  UINT64                 MaskStatus;
} RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE;

/// Configuration management attributes extension.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT16                 Reserved;
  UINT16                 VendorID;
  UINT8                  Guid[16];
  // Followed by the GUID's data.
} CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE;

/// Socket SKU information, revisions 1 and 2.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT16                 SocketId;
  UINT16                 Reserved;
  UINT64                 MappedMemorySizeLimit;
  UINT64                 TotalMemorySizeMappedToSpa;
  UINT64                 CachingMemorySize;
} SOCKET_SKU_INFO_TABLE;

/// Die SKU information, revisions 0x11-0x32.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT16                 SocketId;
  UINT16                 DieId;
  UINT64                 MappedMemorySizeLimit;
  UINT64                 TotalMemorySizeMappedToSpa;
  UINT64                 CachingMemorySize;
} DIE_SKU_INFO_TABLE;

#pragma pack(pop)

static_assert (sizeof (PLATFORM_CAPABILITY_INFO) == 8, "platform capability information (1, 2)");
static_assert (sizeof (PLATFORM_CAPABILITY_INFO3) == 14, "platform capability information (0x11-0x32)");
static_assert (sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO) == 12, "interleave capability (1, 2) before its formats");
static_assert (sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO3) == 16, "interleave capability (0x11-0x32) before its formats");
static_assert (sizeof (ACPI_GENERIC_ADDRESS) == 12, "generic address structure");
static_assert (sizeof (RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE) == 64, "validation interface");
static_assert (sizeof (CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE) == 24, "management attributes before the data");
static_assert (sizeof (SOCKET_SKU_INFO_TABLE) == 32, "socket SKU information");
static_assert (sizeof (DIE_SKU_INFO_TABLE) == 32, "die SKU information");

#define PCAT_INTERLEAVE_FORMAT_SIZE  4u

#endif // CORE_PCAT_TABLES_H_
