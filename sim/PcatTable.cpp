// The PCAT in the layout its revision selects: revisions 1 and 2, or the
// 0x1x and 0x3x families (die SKU tables, interleave-set maps).
#include <common/PlatformIds.h>
#include <sim/PlatformFirmware.h>
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

namespace sim {

namespace {

constexpr uint8_t kModeCapabilities = 0x07;    // 1LM, 2LM, App Direct
constexpr uint16_t kAlignmentSize = kInterleaveAlignmentShift;
constexpr uint8_t kInterleave4K = kRecommendedInterleaveCode;
constexpr uint16_t kMaxInterleaveSets = 0x0024; // four per die, two per module

bool IsFamily3(uint8_t Revision) {
  return Revision >= 0x11;
}

bool IsFamily31(uint8_t Revision) {
  return Revision >= 0x31;
}

uint8_t CurrentModeByte(const Platform &P) {
  // Current volatile mode, App Direct allowed, 1LM or 2LM allowed.
  const uint8_t Current = P.Topo.Mode == MemoryMode::MemoryMode ? 1 : 0;
  return static_cast<uint8_t>(Current | (1 << 2) | (1 << 4));
}

// Interleave-set maps of the channel positions of one die. For two
// controllers of three channels they are the fifteen sets the system knows
// as its default; other shapes get all positions and one set per controller.
std::vector<uint16_t> InterleaveSetMaps(const Topology &T) {
  if (T.ControllersPerDie == 2 && T.ChannelsPerController == 3) {
    return {0x3F, 0x1B, 0x2D, 0x36, 0x07, 0x38, 0x09, 0x12, 0x24, 0x03, 0x05, 0x06, 0x18, 0x28, 0x30};
  }
  const unsigned Positions = T.ControllersPerDie * T.ChannelsPerController;
  std::vector<uint16_t> Maps;
  if (Positions <= 16) {
    Maps.push_back(static_cast<uint16_t>(Positions == 16 ? 0xFFFF : (1u << Positions) - 1));
    if (T.ControllersPerDie > 1) {
      for (unsigned C = 0; C < T.ControllersPerDie; ++C) {
        const unsigned Mask = (1u << T.ChannelsPerController) - 1;
        Maps.push_back(static_cast<uint16_t>(Mask << (C * T.ChannelsPerController)));
      }
    }
  }
  return Maps;
}

struct SocketFigures {
  uint64_t Mapped = 0;
  uint64_t Caching = 0;
};

SocketFigures Figures(const Platform &P, uint16_t Socket, int Die) {
  SocketFigures F;
  const bool Cached = P.Topo.Mode == MemoryMode::MemoryMode;
  for (const DdrModule &D : P.Ddr) {
    if (D.Where.Socket == Socket && (Die < 0 || D.Where.Die == Die)) {
      (Cached ? F.Caching : F.Mapped) += D.Capacity;
    }
  }
  // Volatile partitions are mapped whole, persistent ones as far as their
  // App Direct sets reach.
  const std::vector<PersistentSet> Sets = P.Booted ? P.Sets : DefaultSets(P);
  for (const PmemModule &M : P.Modules) {
    if (M.Where.Socket == Socket && (Die < 0 || M.Where.Die == Die)) {
      F.Mapped += M.VolatileBytes;
      for (const PersistentSet &S : Sets) {
        for (const SetMember &E : S.Members) {
          F.Mapped += E.PhysicalId == M.PhysicalId ? S.PerModule : 0;
        }
      }
    }
  }
  return F;
}

void AppendSocketSku(std::vector<uint8_t> &Table, const Platform &P, uint16_t Socket, int Die) {
  const SocketFigures F = Figures(P, Socket, Die);
  layout::PcatSocketSku Sku{};
  Sku.Head = {6, sizeof(Sku)};
  Sku.SocketId = Socket;
  Sku.DieId = static_cast<uint16_t>(Die < 0 ? 0 : Die);
  Sku.MappedMemorySizeLimit = P.Topo.SocketMappedLimit;
  Sku.TotalMemorySizeMappedToSpa = F.Mapped;
  Sku.CachingMemorySize = F.Caching;
  table::Append(Table, Sku);
}

void AppendExtraTables(std::vector<uint8_t> &Table) {
  layout::PcatValidationInterface Validation{};
  Validation.Head = {2, sizeof(Validation)};
  Validation.Command = {0, 8, 0, 1, 0x00000000FE001000ull};
  Validation.CommandOperation = 1;
  Validation.CommandValue = 0x00000000000000A5ull;
  Validation.CommandMask = 0x00000000000000FFull;
  Validation.Status = {0, 8, 0, 1, 0x00000000FE001008ull};
  Validation.StatusOperation = 0;
  Validation.StatusMask = 0x0000000000000001ull;
  table::Append(Table, Validation);

  layout::PcatManagementAttributes Attributes{};
  Attributes.Head = {3, sizeof(Attributes)};
  Attributes.VendorId = MODULE_VENDOR_ID;
  static const uint8_t kGuid[16] = {0x2A, 0x3B, 0x4C, 0x5D, 0x6E, 0x7F, 0x80, 0x41,
                                    0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09};
  std::memcpy(Attributes.Guid, kGuid, 16);
  table::Append(Table, Attributes);
}

}  // namespace

std::vector<uint8_t> BuildPcat(const Platform &P) {
  const Topology &T = P.Topo;
  const uint8_t Revision = T.PcatRevision;
  std::vector<uint8_t> Table = table::BeginAcpiTable("PCAT", Revision, 0);

  if (!IsFamily3(Revision)) {
    layout::PcatPlatformCapability2 Capability{};
    Capability.Head = {0, sizeof(Capability)};
    Capability.MgmtSwConfigInputSupport = 1;
    Capability.MemoryModeCapabilities = kModeCapabilities;
    Capability.CurrentMemoryMode = CurrentModeByte(P);
    table::Append(Table, Capability);

    // Recommended 4 KiB channel and controller interleave, and 256 B
    // channel interleave; one to six ways each.
    const uint32_t Formats[] = {0x801F4040u, 0x001F4004u};
    layout::PcatInterleaveCapability2 Interleave{};
    Interleave.Head = {1, static_cast<uint16_t>(sizeof(Interleave) + sizeof(Formats))};
    Interleave.MemoryMode = 3;
    Interleave.InterleaveAlignmentSize = kAlignmentSize;
    Interleave.FormatCount = 2;
    table::Append(Table, Interleave);
    table::AppendBytes(Table, Formats, sizeof(Formats));
  } else {
    layout::PcatPlatformCapability3 Capability{};
    Capability.Head = {0, sizeof(Capability)};
    Capability.MgmtSwConfigInputSupport = 1;
    Capability.MemoryModeCapabilities = kModeCapabilities;
    Capability.CurrentMemoryMode = CurrentModeByte(P);
    Capability.MaxPmInterleaveSets = kMaxInterleaveSets;
    if (IsFamily31(Revision)) {
      Capability.DdrCacheSize = P.Ddr.empty() ? 0 : static_cast<uint32_t>(P.Ddr.front().Capacity / GiB);
      Capability.CacheCapabilities = 0x01;   // in-tile caching
    }
    table::Append(Table, Capability);

    const std::vector<uint16_t> Maps = InterleaveSetMaps(T);
    layout::PcatInterleaveCapability3 Interleave{};
    Interleave.Head = {1, static_cast<uint16_t>(sizeof(Interleave) + 4 * Maps.size())};
    Interleave.MemoryMode = 3;
    Interleave.InterleaveAlignmentSize = kAlignmentSize;
    Interleave.ChannelInterleaveSize = kInterleave4K;
    Interleave.ControllerInterleaveSize = kInterleave4K;
    Interleave.MaxPmInterleaveSetsPerMemType = kMaxInterleaveSets;
    Interleave.FormatCount = static_cast<uint16_t>(Maps.size());
    table::Append(Table, Interleave);
    for (size_t I = 0; I < Maps.size(); ++I) {
      // The set of all positions is the recommended one.
      const uint32_t Format = Maps[I] | (I == 0 ? 0x10000u : 0u);
      table::AppendBytes(Table, &Format, 4);
    }
  }

  if (T.PcatExtraTables) {
    AppendExtraTables(Table);
  }

  for (uint16_t Socket = 0; Socket < T.Sockets; ++Socket) {
    if (!IsFamily3(Revision)) {
      AppendSocketSku(Table, P, Socket, -1);
    } else {
      for (uint16_t Die = 0; Die < T.DiesPerSocket; ++Die) {
        AppendSocketSku(Table, P, Socket, Die);
      }
    }
  }

  table::FinishAcpiTable(Table);
  return Table;
}

}  // namespace sim
