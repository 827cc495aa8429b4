// The SMBIOS structure table: one physical memory array (type 16) per
// socket, one memory device (type 17) for every module, persistent or DDR,
// whose handle is the module's physical id, and the end-of-table structure.
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

#include <cstdio>
#include <string>

namespace sim {

namespace {

// Array handles are this base plus the socket, 0x1001 for socket 1. Handles must be unique within
// the table, so no module's physical id may fall on one of them.
constexpr uint16_t kArrayHandleBase = 0x1000;
constexpr uint8_t kTypeDdr4 = 0x1A;
constexpr uint16_t kDetailSynchronous = 0x0080;
constexpr uint16_t kDetailNonVolatile = 0x1000;
// Operating-mode capability bits.
constexpr uint16_t kModeVolatile = 0x0008;
constexpr uint16_t kModeBytePersistent = 0x0010;
constexpr uint32_t kSkuMemoryMode = 0x00000001;

// Writes the string set that follows a structure's fixed part: each string with its zero, then one
// more zero. "A" and "BC" become A 0 B C 0 0, and no strings at all become 0 0. An empty string
// inside the list would look like the end of the set, so callers replace empty texts first.
void AppendStrings(std::vector<uint8_t> &Table, const std::vector<std::string> &Strings) {
  for (const std::string &S : Strings) {
    table::AppendBytes(Table, S.data(), S.size());
    Table.push_back(0);
  }
  if (Strings.empty()) {
    Table.push_back(0);
  }
  Table.push_back(0);
}

// The letter counts channels across the controllers of a die: with 3 channels per controller,
// controller 1, channel 2 gives 1 * 3 + 2 = 5, hence F, and slot 0 makes it F1. The remainder
// keeps the character within A to Z.
std::string DeviceLocator(const Topology &T, const Location &L) {
  const unsigned Channel = L.Controller * T.ChannelsPerController + L.Channel;
  char Text[48];
  std::snprintf(Text, sizeof(Text), "CPU%u_DIMM_%c%u", static_cast<unsigned>(LogicalSocket(T, L)),
                static_cast<char>('A' + Channel % 26), static_cast<unsigned>(L.Slot + 1));
  return Text;
}

std::string BankLocator(const Topology &T, const Location &L) {
  char Text[48];
  std::snprintf(Text, sizeof(Text), "NODE %u", static_cast<unsigned>(LogicalSocket(T, L)));
  return Text;
}

// The size word and extended size of a capacity, as SMBIOS 2.7 and later
// encode it.
void SetSize(layout::SmbiosMemoryDevice &Device, uint64_t Bytes) {
  // Rounds down to whole MiB. 16 GiB is 16384 and fits the size word; 32 GiB is 32768, so the word
  // holds the marker 0x7FFF and the extended size holds 32768. A capacity of exactly 0x7FFF MiB
  // also takes the extended form, because the word could not be told from the marker.
  const uint64_t MiBs = Bytes / MiB;
  if (MiBs < 0x7FFF) {
    Device.Size = static_cast<uint16_t>(MiBs);
    Device.ExtendedSize = 0;
  } else {
    Device.Size = 0x7FFF;
    Device.ExtendedSize = static_cast<uint32_t>(MiBs & 0x7FFFFFFFu);
  }
}

}  // namespace

// Collects the structures in a buffer of their own first, because the head placed before them
// needs their total length.
std::vector<uint8_t> BuildSmbios(const Platform &P) {
  const Topology &T = P.Topo;
  std::vector<uint8_t> Structures;

  for (uint16_t S = 0; S < T.Sockets; ++S) {
    layout::SmbiosMemoryArray Array{};
    Array.Head = {16, sizeof(Array), static_cast<uint16_t>(kArrayHandleBase + S)};
    Array.Location = 0x03;          // system board
    Array.Use = 0x03;               // system memory
    Array.ErrorCorrection = 0x06;   // multi-bit ECC
    // The 32-bit field cannot express the 6 TiB used here; this value sends readers to
    // ExtendedMaximumCapacity, which is in bytes.
    Array.MaximumCapacity = 0x80000000u;
    Array.ErrorInformationHandle = 0xFFFE;
    // Counts slots, not modules: 1 die, 2 controllers, 3 channels and 2 slots give 12 even when
    // some are empty, while only filled slots get a type 17 structure.
    Array.DeviceCount = static_cast<uint16_t>(T.DiesPerSocket * T.ControllersPerDie * T.ChannelsPerController *
                                              T.SlotsPerChannel);
    Array.ExtendedMaximumCapacity = 6ull * 1024 * GiB;
    table::Append(Structures, Array);
    AppendStrings(Structures, {});
  }

  for (const PmemModule &M : P.Modules) {
    layout::SmbiosMemoryDevice Device{};
    Device.Head = {17, sizeof(Device), M.PhysicalId};
    // Uses the physical socket, matching the loop that created the arrays. The locator texts use
    // LogicalSocket instead, so the two numbers need not agree.
    Device.ArrayHandle = static_cast<uint16_t>(kArrayHandleBase + M.Where.Socket);
    Device.ErrorInformationHandle = 0xFFFE;
    Device.TotalWidth = 72;
    Device.DataWidth = 64;
    SetSize(Device, M.RawCapacity);
    Device.FormFactor = 0x09;       // DIMM
    // This and the other text fields hold 1-based positions in the list given to AppendStrings
    // below; reordering that list means renumbering them.
    Device.DeviceLocator = 1;
    Device.BankLocator = 2;
    Device.MemoryType = kTypeDdr4;
    Device.TypeDetail = kDetailSynchronous | kDetailNonVolatile;
    Device.Speed = 2666;
    Device.Manufacturer = 3;
    Device.SerialNumber = 4;
    Device.AssetTag = 5;
    Device.PartNumber = 6;
    Device.Attributes = 0;
    Device.ConfiguredSpeed = 2666;
    Device.MinimumVoltage = 1200;
    Device.MaximumVoltage = 1200;
    Device.ConfiguredVoltage = 1200;
    Device.MemoryTechnology = 0x06;   // persistent module on the memory bus
    // A module whose Sku has bit 0 set reports 0x0018, both modes; otherwise only 0x0010.
    Device.OperatingModeCapability = static_cast<uint16_t>(
        kModeBytePersistent | ((M.Sku & kSkuMemoryMode) != 0 ? kModeVolatile : 0));
    Device.FirmwareVersion = 7;
    Device.ModuleManufacturerId = M.VendorId;
    Device.ModuleProductId = M.SubsystemDeviceId;
    Device.ControllerManufacturerId = M.VendorId;
    Device.ControllerProductId = M.DeviceId;
    Device.NonVolatileSize = M.PersistentBytes;
    Device.VolatileSize = M.VolatileBytes;
    Device.LogicalSize = 0;
    table::Append(Structures, Device);
    char Serial[16];
    // Fixed width with leading zeros: serial number 0x1234 becomes "00001234".
    std::snprintf(Serial, sizeof(Serial), "%08X", static_cast<unsigned>(M.SerialNumber));
    char Firmware[24];
    std::snprintf(Firmware, sizeof(Firmware), "%02u.%02u.%02u.%04u", static_cast<unsigned>(M.FwProduct),
                  static_cast<unsigned>(M.FwRevision), static_cast<unsigned>(M.FwSecurity),
                  static_cast<unsigned>(M.FwBuild));
    // An empty part number would end the string set early and cut off the firmware version, string
    // 7.
    const std::string Part = M.PartNumber.empty() ? std::string("Unknown") : M.PartNumber;
    AppendStrings(Structures, {DeviceLocator(T, M.Where), BankLocator(T, M.Where), "SimMemory", Serial,
                               "Not Specified", Part, Firmware});
  }

  // DDR modules fill the same structure but have no firmware text, so they pass six strings and
  // leave FirmwareVersion at 0, which means no string. The other fields not set here, such as
  // NonVolatileSize, stay zero from the initializer.
  for (const DdrModule &D : P.Ddr) {
    layout::SmbiosMemoryDevice Device{};
    Device.Head = {17, sizeof(Device), D.PhysicalId};
    Device.ArrayHandle = static_cast<uint16_t>(kArrayHandleBase + D.Where.Socket);
    Device.ErrorInformationHandle = 0xFFFE;
    Device.TotalWidth = 72;
    Device.DataWidth = 64;
    SetSize(Device, D.Capacity);
    Device.FormFactor = 0x09;
    Device.DeviceLocator = 1;
    Device.BankLocator = 2;
    Device.MemoryType = D.SmbiosType;
    Device.TypeDetail = kDetailSynchronous;
    Device.Speed = D.Speed;
    Device.Manufacturer = 3;
    Device.SerialNumber = 4;
    Device.AssetTag = 5;
    Device.PartNumber = 6;
    Device.Attributes = 2;
    Device.ConfiguredSpeed = D.Speed;
    Device.MinimumVoltage = 1200;
    Device.MaximumVoltage = 1200;
    Device.ConfiguredVoltage = 1200;
    Device.MemoryTechnology = 0x03;   // DRAM
    Device.OperatingModeCapability = kModeVolatile;
    Device.VolatileSize = D.Capacity;
    table::Append(Structures, Device);
    char Serial[16];
    // A DDR module has no serial number of its own in the model, so one is derived from its
    // physical id: 0x0021 gives "D0000021", the same on every build.
    std::snprintf(Serial, sizeof(Serial), "%08X", 0xD0000000u + D.PhysicalId);
    AppendStrings(Structures, {DeviceLocator(T, D.Where), BankLocator(T, D.Where),
                               D.Manufacturer.empty() ? std::string("Unknown") : D.Manufacturer, Serial,
                               "Not Specified", D.PartNumber.empty() ? std::string("Unknown") : D.PartNumber});
  }

  layout::SmbiosHeader End{127, sizeof(End), 0xFEFF};
  table::Append(Structures, End);
  // Even the end structure needs its empty string set, two zero bytes, or a reader would run past
  // the table looking for it.
  AppendStrings(Structures, {});

  std::vector<uint8_t> Out;
  // From here on the 8-byte head that Windows puts before the raw SMBIOS data is written. Length
  // counts the structures only, so the result is Length + 8 bytes long.
  Out.push_back(0);             // calling method
  Out.push_back(T.SmbiosMajor);
  Out.push_back(T.SmbiosMinor);
  Out.push_back(0);             // DMI revision
  const uint32_t Length = static_cast<uint32_t>(Structures.size());
  table::AppendBytes(Out, &Length, 4);
  Out.insert(Out.end(), Structures.begin(), Structures.end());
  return Out;
}

}  // namespace sim
