// Byte layout of a module's platform configuration partition 1, as the
// platform firmware and the management software share it: the configuration
// header at offset 0 pointing to the current configuration ("CCUR"), the
// configuration input ("CIN_") and the configuration output ("COUT"), and the
// extension tables those carry. Little-endian hosts only.
#ifndef SIM_CONFIG_DATA_LAYOUTS_H_
#define SIM_CONFIG_DATA_LAYOUTS_H_

#include <cstdint>

namespace sim::pcd {

#pragma pack(push, 1)

// The head of the configuration header and of the three tables.
struct TableHead {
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
static_assert(sizeof(TableHead) == 36);

// "DMHD". Offsets count from the start of the partition; a table is there
// only when both its size and its offset are non-zero.
struct ConfigHeader {
  TableHead Head;
  uint32_t CurrentConfDataSize;
  uint32_t CurrentConfStartOffset;
  uint32_t ConfInputDataSize;
  uint32_t ConfInputDataOffset;
  uint32_t ConfOutputDataSize;
  uint32_t ConfOutputDataOffset;
};
static_assert(sizeof(ConfigHeader) == 60);

// "CCUR"; extension tables follow.
struct CurrentConfig {
  TableHead Head;
  uint16_t ConfigStatus;
  uint16_t Reserved;
  uint64_t VolatileMemSizeIntoSpa;
  uint64_t PersistentMemSizeIntoSpa;
};
static_assert(sizeof(CurrentConfig) == 56);

// "CIN_"; extension tables follow.
struct ConfigInput {
  TableHead Head;
  uint32_t SequenceNumber;
  uint8_t Reserved[8];
};
static_assert(sizeof(ConfigInput) == 48);

// "COUT"; the answered input's extension tables follow, with their status
// fields filled.
struct ConfigOutput {
  TableHead Head;
  uint32_t SequenceNumber;
  uint8_t ValidationStatus;
  uint8_t Reserved[7];
};
static_assert(sizeof(ConfigOutput) == 48);

struct ExtensionHead {
  uint16_t Type;
  uint16_t Length;
};
static_assert(sizeof(ExtensionHead) == 4);

struct ManagementAttributes {   // type 3
  ExtensionHead Head;
  uint16_t Reserved;
  uint16_t VendorId;
  uint8_t Guid[16];
  uint8_t Revision;
  uint8_t ProvisionCapacityMode;
  uint8_t MemorySize;
  uint8_t PmType;
  uint8_t ProvisionNamespaceMode;
  uint8_t NamespaceFlags;
  uint8_t Reserved2[2];
  uint8_t NamespaceLabelVersion;
  uint8_t Reserved3[7];
};
static_assert(sizeof(ManagementAttributes) == 40);

struct PartitionSizeChange {    // type 4
  ExtensionHead Head;
  uint32_t PartitionSizeChangeStatus;
  uint64_t PartitionSize;       // the persistent partition, bytes
};
static_assert(sizeof(PartitionSizeChange) == 16);

// Type 5, followed by one identification entry per member in interleave
// order. Bytes 8-11 are formats (channel, iMC, ways code) in revisions 1 and
// 2, size codes (channel, iMC) and two reserved bytes in later ones.
struct InterleaveInformation {
  ExtensionHead Head;
  uint16_t InterleaveSetIndex;
  uint8_t NumOfDimmsInInterleaveSet;
  uint8_t InterleaveMemoryType;
  uint8_t InterleaveChannel;
  uint8_t InterleaveImc;
  uint16_t InterleaveWays;
  uint8_t Reserved;
  uint8_t InterleaveChangeStatus;
  uint8_t Reserved2[10];
};
static_assert(sizeof(InterleaveInformation) == 24);

// Identification entry, revision 1.
struct DimmIdentification1 {
  uint16_t DimmManufacturerId;
  uint32_t DimmSerialNumber;
  char DimmPartNumber[20];
  uint8_t Reserved[6];
  uint64_t PartitionOffset;     // within the member's persistent partition
  uint64_t PmPartitionSize;     // bytes of the member's part
};
static_assert(sizeof(DimmIdentification1) == 48);

// Identification entry, revisions 2 and later: the nine-byte unique
// identifier; revisions 0x1x and 0x3x add the module's location.
struct DimmIdentification2 {
  uint16_t VendorId;
  uint8_t ManufacturingLocation;
  uint16_t ManufacturingDate;
  uint32_t SerialNumber;
  uint8_t SocketId;
  uint8_t DieId;
  uint8_t ImcId;
  uint8_t ChannelId;
  uint8_t SlotId;
  uint8_t Reserved[18];
  uint64_t PartitionOffset;
  uint64_t PmPartitionSize;
};
static_assert(sizeof(DimmIdentification2) == 48);

#pragma pack(pop)

constexpr uint16_t kTypeManagementAttributes = 3;
constexpr uint16_t kTypePartitionSizeChange = 4;
constexpr uint16_t kTypeInterleaveInformation = 5;

}  // namespace sim::pcd

#endif  // SIM_CONFIG_DATA_LAYOUTS_H_
