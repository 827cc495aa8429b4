// The NFIT: one control region per interface code of a module, one region
// mapping per address range the module contributes to (and one per further
// control region), the SPA ranges of the volatile partitions and of the App
// Direct sets of the current configuration, their interleave structures, a
// flush hint per module and the platform's capabilities.
#include <sim/PlatformFirmware.h>
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

#include <algorithm>
#include <map>

namespace sim {

namespace {

constexpr uint64_t kSpaStart = 4 * GiB;
constexpr uint32_t kLineSize = 4096;
// The lowest flush-hint address; hints always lie above every mapped range.
constexpr uint64_t kFlushHintBase = 0x000000C000000000ull;

struct AddressSet {
  bool Volatile = false;
  uint16_t SpaIndex = 0;
  uint16_t InterleaveIndex = 0;  // 0 for a set of one module
  uint16_t Proximity = 0;
  std::vector<size_t> Members;   // indices into Platform::Modules, in interleave order
  std::vector<uint64_t> Offsets; // where each member's part starts in its partition
  uint64_t PerModule = 0;
  uint64_t Base = 0;
};

uint64_t AlignUp(uint64_t Value, uint64_t Alignment) {
  return (Value + Alignment - 1) / Alignment * Alignment;
}

// Volatile partitions: the modules of one die with the same size interleave,
// anything else is mapped module by module. App Direct: the sets the last
// boot made, or, before the first boot, the ones it will make.
std::vector<AddressSet> PlanAddressSets(const Platform &P) {
  std::map<uint16_t, std::vector<size_t>> ByDie;
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    ByDie[LogicalSocket(P.Topo, P.Modules[I].Where)].push_back(I);
  }
  std::vector<AddressSet> Sets;
  for (const auto &[Die, Members] : ByDie) {
    std::vector<size_t> Group;
    for (size_t I : Members) {
      if (P.Modules[I].VolatileBytes != 0) {
        Group.push_back(I);
      }
    }
    if (Group.empty()) {
      continue;
    }
    const uint64_t First = P.Modules[Group[0]].VolatileBytes;
    bool Uniform = IsSupportedWays(Group.size());
    for (size_t I : Group) {
      if (P.Modules[I].VolatileBytes != First) {
        Uniform = false;
      }
    }
    if (Uniform) {
      AddressSet S;
      S.Volatile = true;
      S.Proximity = Die;
      S.Members = Group;
      S.Offsets.assign(Group.size(), 0);
      S.PerModule = First;
      Sets.push_back(S);
    } else {
      for (size_t I : Group) {
        AddressSet S;
        S.Volatile = true;
        S.Proximity = Die;
        S.Members = {I};
        S.Offsets = {0};
        S.PerModule = P.Modules[I].VolatileBytes;
        Sets.push_back(S);
      }
    }
  }
  const std::vector<PersistentSet> Persistent = P.Booted ? P.Sets : DefaultSets(P);
  std::map<uint16_t, size_t> ById;
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    ById[P.Modules[I].PhysicalId] = I;
  }
  for (const PersistentSet &Set : Persistent) {
    AddressSet S;
    for (const SetMember &E : Set.Members) {
      const auto Found = ById.find(E.PhysicalId);
      if (Found == ById.end()) {
        continue;   // a platform that passed validation has none such
      }
      S.Members.push_back(Found->second);
      S.Offsets.push_back(E.PartitionOffset);
    }
    if (S.Members.empty()) {
      continue;
    }
    S.Proximity = LogicalSocket(P.Topo, P.Modules[S.Members.front()].Where);
    S.PerModule = Set.PerModule;
    Sets.push_back(S);
  }
  uint64_t DdrMapped = 0;
  if (P.Topo.Mode == MemoryMode::AppDirect) {
    for (const DdrModule &D : P.Ddr) {
      DdrMapped += D.Capacity;
    }
  }
  uint64_t Cursor = AlignUp(kSpaStart + DdrMapped, GiB);
  uint16_t SpaIndex = 1;
  uint16_t InterleaveIndex = 1;
  for (AddressSet &S : Sets) {
    S.SpaIndex = SpaIndex++;
    if (S.Members.size() > 1) {
      S.InterleaveIndex = InterleaveIndex++;
    }
    S.Base = Cursor;
    Cursor = AlignUp(Cursor + S.PerModule * S.Members.size(), GiB);
  }
  return Sets;
}

}  // namespace

std::vector<uint8_t> BuildNfit(const Platform &P) {
  std::vector<uint8_t> Table = table::BeginAcpiTable("NFIT", 1, 0);
  const std::vector<AddressSet> Sets = PlanAddressSets(P);

  for (const AddressSet &S : Sets) {
    layout::NfitSpaRange Range{};
    Range.Head = {0, sizeof(Range)};
    Range.SpaRangeIndex = S.SpaIndex;
    Range.Flags = 0x0002;   // proximity domain valid
    Range.ProximityDomain = S.Proximity;
    std::memcpy(Range.AddressRangeType, S.Volatile ? table::kVolatileMemoryGuid : table::kPersistentMemoryGuid, 16);
    Range.Base = S.Base;
    Range.Length = S.PerModule * S.Members.size();
    Range.MappingAttribute = S.Volatile ? 0x0000000000000008ull : 0x0000000000008008ull;
    table::Append(Table, Range);
  }

  // Control-region indices follow module order, one per interface code.
  std::vector<uint16_t> FirstControlRegion(P.Modules.size());
  uint16_t NextControlRegion = 1;
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    FirstControlRegion[I] = NextControlRegion;
    NextControlRegion = static_cast<uint16_t>(NextControlRegion + P.Modules[I].InterfaceCodes.size());
  }

  for (size_t I = 0; I < P.Modules.size(); ++I) {
    const PmemModule &M = P.Modules[I];
    const uint32_t Handle = DeviceHandle(P.Topo, M);
    uint16_t RegionId = 0;
    bool Mapped = false;
    for (const AddressSet &S : Sets) {
      for (size_t Position = 0; Position < S.Members.size(); ++Position) {
        if (S.Members[Position] != I) {
          continue;
        }
        layout::NfitRegionMapping Map{};
        Map.Head = {1, sizeof(Map)};
        Map.DeviceHandle = Handle;
        Map.PhysicalId = M.PhysicalId;
        Map.RegionId = RegionId++;
        Map.SpaRangeIndex = S.SpaIndex;
        Map.ControlRegionIndex = FirstControlRegion[I];
        Map.RegionSize = S.PerModule;
        Map.RegionOffset = static_cast<uint64_t>(Position) * kLineSize;
        // The persistent partition starts where the volatile one ends.
        Map.PhysicalAddressBase = (S.Volatile ? 0 : M.VolatileBytes) + S.Offsets[Position];
        Map.InterleaveIndex = S.InterleaveIndex;
        Map.InterleaveWays = static_cast<uint16_t>(S.Members.size());
        table::Append(Table, Map);
        Mapped = true;
      }
    }
    // A module with nothing mapped, and each further control region, gets a
    // mapping of its control region alone.
    for (size_t Code = Mapped ? 1 : 0; Code < M.InterfaceCodes.size(); ++Code) {
      layout::NfitRegionMapping Map{};
      Map.Head = {1, sizeof(Map)};
      Map.DeviceHandle = Handle;
      Map.PhysicalId = M.PhysicalId;
      Map.RegionId = RegionId++;
      Map.ControlRegionIndex = static_cast<uint16_t>(FirstControlRegion[I] + Code);
      Map.StateFlags = Mapped ? 0 : 0x0040;
      table::Append(Table, Map);
    }
  }

  for (const AddressSet &S : Sets) {
    if (S.InterleaveIndex == 0) {
      continue;
    }
    layout::NfitInterleave Interleave{};
    Interleave.Head = {2, sizeof(Interleave) + 4};
    Interleave.InterleaveIndex = S.InterleaveIndex;
    Interleave.LinesDescribed = 1;
    Interleave.LineSize = kLineSize;
    table::Append(Table, Interleave);
    const uint32_t Stride = static_cast<uint32_t>(S.Members.size());
    table::AppendBytes(Table, &Stride, 4);
  }

  for (size_t I = 0; I < P.Modules.size(); ++I) {
    const PmemModule &M = P.Modules[I];
    for (size_t Code = 0; Code < M.InterfaceCodes.size(); ++Code) {
      layout::NfitControlRegion Region{};
      Region.Head = {4, sizeof(Region)};
      Region.ControlRegionIndex = static_cast<uint16_t>(FirstControlRegion[I] + Code);
      Region.VendorId = M.VendorId;
      Region.DeviceId = M.DeviceId;
      Region.RevisionId = M.RevisionId;
      Region.SubsystemVendorId = M.SubsystemVendorId;
      Region.SubsystemDeviceId = M.SubsystemDeviceId;
      Region.SubsystemRevisionId = M.SubsystemRevisionId;
      Region.ValidFields = M.ManufacturingInfoValid;
      Region.ManufacturingLocation = M.ManufacturingLocation;
      Region.ManufacturingDate = M.ManufacturingDate;
      Region.SerialNumber = M.SerialNumber;
      Region.InterfaceCode = M.InterfaceCodes[Code];
      table::Append(Table, Region);
    }
  }

  uint64_t HintBase = kFlushHintBase;
  for (const AddressSet &S : Sets) {
    HintBase = std::max(HintBase, AlignUp(S.Base + S.PerModule * S.Members.size(), GiB));
  }
  for (const PmemModule &M : P.Modules) {
    layout::NfitFlushHint Hint{};
    Hint.Head = {6, sizeof(Hint) + 8};
    Hint.DeviceHandle = DeviceHandle(P.Topo, M);
    Hint.HintCount = 1;
    table::Append(Table, Hint);
    const uint64_t Address = HintBase + static_cast<uint64_t>(ShortHandle(P.Topo, M)) * 0x1000;
    table::AppendBytes(Table, &Address, 8);
  }

  layout::NfitPlatformCapabilities Capabilities{};
  Capabilities.Head = {7, sizeof(Capabilities)};
  Capabilities.HighestValidCapability = 1;
  Capabilities.Capabilities = 0x00000002;   // the memory controller flushes to the modules
  table::Append(Table, Capabilities);

  table::FinishAcpiTable(Table);
  return Table;
}

}  // namespace sim
