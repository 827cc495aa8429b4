// Byte layouts of the firmware tables the simulated platform publishes:
// ACPI NFIT, PCAT and PMTT and the SMBIOS structures the system reads.
// Little-endian hosts only (every build of this project is x86-64).
#ifndef SIM_TABLE_LAYOUTS_H_
#define SIM_TABLE_LAYOUTS_H_

#include <cstdint>

namespace sim::layout {

#pragma pack(push, 1)

struct AcpiHeader {
  char Signature[4];
  uint32_t Length;
  uint8_t Revision;
  uint8_t Checksum;
  char OemId[6];
  char OemTableId[8];
  uint32_t OemRevision;
  char CreatorId[4];
  uint32_t CreatorRevision;
};
static_assert(sizeof(AcpiHeader) == 36);

// The 36-byte header and the four bytes every one of the three tables has
// before its sub-tables (reserved, or the PMTT's count of memory devices).
struct AcpiTableHead {
  AcpiHeader Header;
  uint32_t Word;
};
static_assert(sizeof(AcpiTableHead) == 40);

struct SubTableHeader {
  uint16_t Type;
  uint16_t Length;
};
static_assert(sizeof(SubTableHeader) == 4);

// NFIT structures.
struct NfitSpaRange {
  SubTableHeader Head;
  uint16_t SpaRangeIndex;
  uint16_t Flags;
  uint32_t Reserved;
  uint32_t ProximityDomain;
  uint8_t AddressRangeType[16];
  uint64_t Base;
  uint64_t Length;
  uint64_t MappingAttribute;
};
static_assert(sizeof(NfitSpaRange) == 56);

struct NfitRegionMapping {
  SubTableHeader Head;
  uint32_t DeviceHandle;
  uint16_t PhysicalId;
  uint16_t RegionId;
  uint16_t SpaRangeIndex;
  uint16_t ControlRegionIndex;
  uint64_t RegionSize;
  uint64_t RegionOffset;
  uint64_t PhysicalAddressBase;
  uint16_t InterleaveIndex;
  uint16_t InterleaveWays;
  uint16_t StateFlags;
  uint16_t Reserved;
};
static_assert(sizeof(NfitRegionMapping) == 48);

struct NfitInterleave {
  SubTableHeader Head;
  uint16_t InterleaveIndex;
  uint16_t Reserved;
  uint32_t LinesDescribed;
  uint32_t LineSize;
  // followed by LinesDescribed UINT32 line offsets
};
static_assert(sizeof(NfitInterleave) == 16);

struct NfitControlRegion {
  SubTableHeader Head;
  uint16_t ControlRegionIndex;
  uint16_t VendorId;
  uint16_t DeviceId;
  uint16_t RevisionId;
  uint16_t SubsystemVendorId;
  uint16_t SubsystemDeviceId;
  uint16_t SubsystemRevisionId;
  uint8_t ValidFields;
  uint8_t ManufacturingLocation;
  uint16_t ManufacturingDate;
  uint16_t Reserved;
  uint32_t SerialNumber;
  uint16_t InterfaceCode;
  uint16_t BlockControlWindows;
};
static_assert(sizeof(NfitControlRegion) == 32);

struct NfitFlushHint {
  SubTableHeader Head;
  uint32_t DeviceHandle;
  uint16_t HintCount;
  uint8_t Reserved[6];
  // followed by HintCount UINT64 addresses
};
static_assert(sizeof(NfitFlushHint) == 16);

struct NfitPlatformCapabilities {
  SubTableHeader Head;
  uint8_t HighestValidCapability;
  uint8_t Reserved[3];
  uint32_t Capabilities;
  uint32_t Reserved2;
};
static_assert(sizeof(NfitPlatformCapabilities) == 16);

// PCAT sub-tables, revisions 1 and 2.
struct PcatPlatformCapability2 {
  SubTableHeader Head;
  uint8_t MgmtSwConfigInputSupport;
  uint8_t MemoryModeCapabilities;
  uint8_t CurrentMemoryMode;
  uint8_t PersistentMemoryRasCapability;
  uint8_t Reserved[8];
};
static_assert(sizeof(PcatPlatformCapability2) == 16);

struct PcatInterleaveCapability2 {
  SubTableHeader Head;
  uint8_t MemoryMode;
  uint8_t Reserved[3];
  uint16_t InterleaveAlignmentSize;
  uint16_t FormatCount;
  // followed by FormatCount UINT32 interleave formats
};
static_assert(sizeof(PcatInterleaveCapability2) == 12);

// PCAT sub-tables, revisions 0x11-0x13 and 0x31-0x32.
struct PcatPlatformCapability3 {
  SubTableHeader Head;
  uint8_t MgmtSwConfigInputSupport;
  uint8_t MemoryModeCapabilities;
  uint8_t CurrentMemoryMode;
  uint16_t MaxPmInterleaveSets;
  uint32_t DdrCacheSize;
  uint8_t CacheCapabilities;
  uint8_t Reserved[2];
};
static_assert(sizeof(PcatPlatformCapability3) == 16);

struct PcatInterleaveCapability3 {
  SubTableHeader Head;
  uint8_t MemoryMode;
  uint8_t Reserved[3];
  uint16_t InterleaveAlignmentSize;
  uint8_t ChannelInterleaveSize;
  uint8_t ControllerInterleaveSize;
  uint16_t MaxPmInterleaveSetsPerMemType;
  uint16_t FormatCount;
  // followed by FormatCount UINT32 interleave formats
};
static_assert(sizeof(PcatInterleaveCapability3) == 16);

struct GenericAddress {
  uint8_t AddressSpaceId;
  uint8_t BitWidth;
  uint8_t BitOffset;
  uint8_t AccessSize;
  uint64_t Address;
};
static_assert(sizeof(GenericAddress) == 12);

struct PcatValidationInterface {
  SubTableHeader Head;
  GenericAddress Command;
  uint8_t CommandOperation;
  uint8_t Reserved[7];
  uint64_t CommandValue;
  uint64_t CommandMask;
  GenericAddress Status;
  uint8_t StatusOperation;
  uint8_t Reserved2[3];
  uint64_t StatusMask;
};
static_assert(sizeof(PcatValidationInterface) == 64);

struct PcatManagementAttributes {
  SubTableHeader Head;
  uint16_t Reserved;
  uint16_t VendorId;
  uint8_t Guid[16];
  uint8_t Data[8];
};
static_assert(sizeof(PcatManagementAttributes) == 32);

struct PcatSocketSku {
  SubTableHeader Head;
  uint16_t SocketId;
  uint16_t DieId;           // reserved in revisions 1 and 2
  uint64_t MappedMemorySizeLimit;
  uint64_t TotalMemorySizeMappedToSpa;
  uint64_t CachingMemorySize;
};
static_assert(sizeof(PcatSocketSku) == 32);

// PMTT revision 2 nodes: the common header, then the type's data.
struct PmttCommonHeader2 {
  uint8_t Type;
  uint8_t Reserved;
  uint16_t Length;
  uint16_t Flags;
  uint16_t Reserved2;
  uint32_t ChildCount;
};
static_assert(sizeof(PmttCommonHeader2) == 12);

struct PmttSocket2 {
  PmttCommonHeader2 Head;
  uint16_t SocketId;
  uint16_t Reserved;
};
static_assert(sizeof(PmttSocket2) == 16);

struct PmttController2 {
  PmttCommonHeader2 Head;
  uint16_t ControllerId;
  uint16_t Reserved;
};
static_assert(sizeof(PmttController2) == 16);

struct PmttModule2 {
  PmttCommonHeader2 Head;
  uint32_t SmbiosHandle;
};
static_assert(sizeof(PmttModule2) == 16);

struct PmttVendor2 {
  PmttCommonHeader2 Head;
  uint8_t TypeUuid[16];
  uint16_t Id;
  uint16_t Reserved;
};
static_assert(sizeof(PmttVendor2) == 32);

// PMTT revision 1 nodes (each Length covers its children).
struct PmttCommonHeader1 {
  uint8_t Type;
  uint8_t Reserved;
  uint16_t Length;
  uint16_t Flags;
  uint16_t Reserved2;
};
static_assert(sizeof(PmttCommonHeader1) == 8);

struct PmttSocket1 {
  PmttCommonHeader1 Head;
  uint16_t SocketId;
  uint16_t Reserved;
};
static_assert(sizeof(PmttSocket1) == 12);

struct PmttController1 {
  PmttCommonHeader1 Head;
  uint32_t ReadLatency;
  uint32_t WriteLatency;
  uint32_t ReadBandwidth;
  uint32_t WriteBandwidth;
  uint16_t OptimalAccessUnit;
  uint16_t OptimalAccessAlignment;
  uint16_t Reserved;
  uint16_t ProximityDomainCount;
  uint32_t ProximityDomain;
};
static_assert(sizeof(PmttController1) == 36);

struct PmttModule1 {
  PmttCommonHeader1 Head;
  uint16_t PhysicalComponentId;
  uint16_t Reserved;
  uint32_t SizeMiB;
  uint32_t SmbiosHandle;
};
static_assert(sizeof(PmttModule1) == 20);

// SMBIOS structures.
struct SmbiosHeader {
  uint8_t Type;
  uint8_t Length;
  uint16_t Handle;
};
static_assert(sizeof(SmbiosHeader) == 4);

struct SmbiosMemoryArray {     // type 16
  SmbiosHeader Head;
  uint8_t Location;
  uint8_t Use;
  uint8_t ErrorCorrection;
  uint32_t MaximumCapacity;
  uint16_t ErrorInformationHandle;
  uint16_t DeviceCount;
  uint64_t ExtendedMaximumCapacity;
};
static_assert(sizeof(SmbiosMemoryArray) == 23);

struct SmbiosMemoryDevice {    // type 17, the 3.2 layout
  SmbiosHeader Head;
  uint16_t ArrayHandle;
  uint16_t ErrorInformationHandle;
  uint16_t TotalWidth;
  uint16_t DataWidth;
  uint16_t Size;
  uint8_t FormFactor;
  uint8_t DeviceSet;
  uint8_t DeviceLocator;
  uint8_t BankLocator;
  uint8_t MemoryType;
  uint16_t TypeDetail;
  uint16_t Speed;
  uint8_t Manufacturer;
  uint8_t SerialNumber;
  uint8_t AssetTag;
  uint8_t PartNumber;
  uint8_t Attributes;
  uint32_t ExtendedSize;
  uint16_t ConfiguredSpeed;
  uint16_t MinimumVoltage;
  uint16_t MaximumVoltage;
  uint16_t ConfiguredVoltage;
  uint8_t MemoryTechnology;
  uint16_t OperatingModeCapability;
  uint8_t FirmwareVersion;
  uint16_t ModuleManufacturerId;
  uint16_t ModuleProductId;
  uint16_t ControllerManufacturerId;
  uint16_t ControllerProductId;
  uint64_t NonVolatileSize;
  uint64_t VolatileSize;
  uint64_t CacheSize;
  uint64_t LogicalSize;
};
static_assert(sizeof(SmbiosMemoryDevice) == 0x54);

#pragma pack(pop)

}  // namespace sim::layout

#endif  // SIM_TABLE_LAYOUTS_H_
