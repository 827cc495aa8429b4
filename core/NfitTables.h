/** @file
  The NVDIMM Firmware Interface Table (NFIT, revision 1) as the system reads
  it: its structure types 0 to 7. Each layout holds the structure's fixed
  part; a structure shorter than that is corrupt. Interleave and flush-hint
  structures are followed by their counted entries.
**/

#ifndef CORE_NFIT_TABLES_H_
#define CORE_NFIT_TABLES_H_

#include <Base.h>
#include <core/AcpiHeader.h>

#define NFIT_TABLE_REVISION  1

//
// NFIT structure types.
//
#define NFIT_TYPE_SPA_RANGE              0
#define NFIT_TYPE_REGION_MAPPING         1
#define NFIT_TYPE_INTERLEAVE             2
#define NFIT_TYPE_SMBIOS                 3
#define NFIT_TYPE_CONTROL_REGION         4
#define NFIT_TYPE_BW_REGION              5
#define NFIT_TYPE_FLUSH_HINT             6
#define NFIT_TYPE_PLATFORM_CAPABILITIES  7

/// Address range type GUIDs of SPA range structures, in table byte order.
#define NFIT_SPA_TYPE_PM_GUID \
  { 0x66F0D379, 0xB4F3, 0x4074, { 0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB } }
#define NFIT_SPA_TYPE_BLOCK_DATA_WINDOW_GUID \
  { 0x91AF0530, 0x5D86, 0x470E, { 0xA6, 0xB0, 0x0A, 0x2D, 0xB9, 0x40, 0x82, 0x49 } }

/// Physical id that names no module.
#define NFIT_MAX_VALID_PID  0xFFFD

#pragma pack(push, 1)

typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  // Key that region mappings repeat in their own field of this name, so the two are joined by
  // value and not by position in the table.
  UINT16                 SpaRangeDescriptionTableIndex;
  UINT16                 Flags;
  UINT32                 Reserved;
  UINT32                 ProximityDomain;
  // Raw bytes to compare with the NFIT_SPA_TYPE_ GUIDs. On a little-endian machine the first GUID
  // field 0x66F0D379 lies here as 79 D3 F0 66.
  UINT8                  AddressRangeTypeGuid[16];
  UINT64                 SystemPhysicalAddressRangeBase;
  UINT64                 SystemPhysicalAddressRangeLength;
  UINT64                 AddressRangeMemoryMappingAttribute;
} NFIT_SPA_RANGE;

// Joins one module to the other structures by index: the SPA range it backs, the control region
// that describes it and the interleave layout it follows.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  /// Bits 0-3 module in channel, 4-7 channel, 8-11 memory controller,
  /// 12-15 socket, 16-27 node controller.
  UINT32                 DeviceHandle;
  UINT16                 NvDimmPhysicalId;
  UINT16                 NvDimmRegionalId;
  UINT16                 SpaRangeDescriptionTableIndex;
  UINT16                 NvdimmControlRegionDescriptorTableIndex;
  UINT64                 NvDimmRegionSize;
  UINT64                 RegionOffset;
  UINT64                 NvDimmPhysicalAddressRegionBase;
  UINT16                 InterleaveStructureIndex;
  UINT16                 InterleaveWays;
  UINT16                 NvDimmStateFlags;
  UINT16                 Reserved;
} NFIT_REGION_MAPPING;

// Whole size is 16 + 4 * NumberOfLinesDescribed bytes, so 8 lines take 48. Header.Length has to
// cover that before a line offset is read.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT16                 InterleaveStructureIndex;
  UINT16                 Reserved;
  UINT32                 NumberOfLinesDescribed;
  UINT32                 LineSize;
  // Followed by NumberOfLinesDescribed UINT32 line offsets.
} NFIT_INTERLEAVE;

// The SMBIOS data has no count of its own; its size is what Header.Length leaves after these 8
// bytes.
typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT32                 Reserved;
  // Followed by SMBIOS data.
} NFIT_SMBIOS;

typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  UINT16                 ControlRegionDescriptorTableIndex;
  UINT16                 VendorId;
  UINT16                 DeviceId;
  UINT16                 Rid;
  UINT16                 SubsystemVendorId;
  UINT16                 SubsystemDeviceId;
  UINT16                 SubsystemRid;
  // Tells whether the manufacturing location and date below hold real values; without it, zeros
  // there can't be told from data.
  UINT8                  ValidFields;
  UINT8                  ManufacturingLocation;
  UINT16                 ManufacturingDate;
  UINT16                 Reserved;
  UINT32                 SerialNumber;
  UINT16                 RegionFormatInterfaceCode;
  // 0 means the structure ends here at 32 bytes. Otherwise it goes on as
  // NFIT_CONTROL_REGION_WINDOWS, 80 bytes long.
  UINT16                 NumberOfBlockControlWindows;
} NFIT_CONTROL_REGION;

/// A control region with block control windows carries these after its fixed part.
typedef struct {
  // Has to stay first: a pointer to the short form then also points to the long one, once the
  // window count and the length show that the rest is there.
  NFIT_CONTROL_REGION  Region;
  UINT64               SizeOfBlockControlWindow;
  UINT64               CommandRegisterOffsetInBlockControlWindow;
  UINT64               SizeOfCommandRegisterInBlockControlWindows;
  UINT64               StatusRegisterOffsetInBlockControlWindow;
  UINT64               SizeOfStatusRegisterInBlockControlWindows;
  UINT16               ControlRegionFlag;
  UINT8                Reserved[6];
} NFIT_CONTROL_REGION_WINDOWS;

typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  // Names the control region by its ControlRegionDescriptorTableIndex.
  UINT16                 ControlRegionStructureIndex;
  UINT16                 NumberOfBlockDataWindows;
  UINT64                 BlockDataWindowStartLogicalOffset;
  UINT64                 SizeOfBlockDataWindow;
  UINT64                 AccessibleBlockCapacity;
  UINT64                 AccessibleBlockCapacityStartAddress;
} NFIT_BW_REGION;

typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  // Same bit layout as in the region mapping, and the key that joins the two. 0x1021 is module 1
  // on channel 2 of memory controller 0 in socket 1, node controller 0.
  UINT32                 DeviceHandle;
  UINT16                 NumberOfFlushHintAddresses;
  UINT8                  Reserved[6];
  // Followed by NumberOfFlushHintAddresses UINT64 addresses.
} NFIT_FLUSH_HINT;

typedef struct {
  ACPI_SUB_TABLE_HEADER  Header;
  // Index of the last meaningful bit of Capabilities: with 2, bits 0 to 2 count and higher ones
  // say nothing.
  UINT8                  HighestValidCapability;
  UINT8                  Reserved[3];
  UINT32                 Capabilities;
  UINT32                 Reserved2;
} NFIT_PLATFORM_CAPABILITIES;

#pragma pack(pop)

// These sizes double as the shortest valid Length of each type, and a field changed by mistake
// stops the build here. For this one: 4 + 2 + 2 + 4 + 4 + 16 + 3 * 8 = 56.
static_assert (sizeof (NFIT_SPA_RANGE) == 56, "SPA range structure");
static_assert (sizeof (NFIT_REGION_MAPPING) == 48, "region mapping structure");
static_assert (sizeof (NFIT_INTERLEAVE) == 16, "interleave structure before its line offsets");
static_assert (sizeof (NFIT_SMBIOS) == 8, "SMBIOS management information before its data");
static_assert (sizeof (NFIT_CONTROL_REGION) == 32, "control region without block control windows");
static_assert (sizeof (NFIT_CONTROL_REGION_WINDOWS) == 80, "control region with block control windows");
static_assert (sizeof (NFIT_BW_REGION) == 40, "block data window region structure");
static_assert (sizeof (NFIT_FLUSH_HINT) == 16, "flush hint structure before its addresses");
static_assert (sizeof (NFIT_PLATFORM_CAPABILITIES) == 16, "platform capabilities structure");

// Multiplied by a UINT32 count the product stays 32 bits wide: 0x40000000 lines would give 0, so
// widen the count before comparing with a length.
#define NFIT_INTERLEAVE_LINE_OFFSET_SIZE  4u
#define NFIT_FLUSH_HINT_ADDRESS_SIZE      8u

#endif // CORE_NFIT_TABLES_H_
