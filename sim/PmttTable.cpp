// The PMTT. Revision 2 lists every node flat in table order (socket, die,
// controller, channel, slot, module), each node's Length covering the node
// alone and its child count naming what follows. Revision 1 nests modules in
// controllers in sockets, each Length covering the children, with the
// persistent modules of a controller before its DDR modules.
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

namespace sim {

namespace {

// Set on socket nodes only, the outermost nodes in both revisions; the nodes below them carry
// kFlagPhysical without it.
constexpr uint16_t kFlagTopLevel = 0x0001;
constexpr uint16_t kFlagPhysical = 0x0002;
constexpr uint16_t kFlagNonVolatile = 0x0004;

// Linear search that compares the whole location. The first match wins, nullptr means the slot
// holds no persistent module, and the pointer refers into P.Modules, so it lasts only while that
// vector is unchanged.
const PmemModule *PmemAt(const Platform &P, const Location &L) {
  for (const PmemModule &M : P.Modules) {
    if (M.Where == L) {
      return &M;
    }
  }
  return nullptr;
}

const DdrModule *DdrAt(const Platform &P, const Location &L) {
  for (const DdrModule &D : P.Ddr) {
    if (D.Where == L) {
      return &D;
    }
  }
  return nullptr;
}

// H{} zeroes the fields not set here, so reserved bytes go out as zero.
layout::PmttCommonHeader2 Head2(uint8_t Type, uint16_t Length, uint16_t Flags, uint32_t Children) {
  layout::PmttCommonHeader2 H{};
  H.Type = Type;
  H.Length = Length;
  H.Flags = Flags;
  H.ChildCount = Children;
  return H;
}

// Dies, channels and slots share the vendor type 0xFF; only the UUID tells them apart. Id counts
// within the parent, so it starts at 0 again under every parent.
void AppendVendorNode(std::vector<uint8_t> &Table, const uint8_t Uuid[16], uint16_t Id, uint32_t Children) {
  layout::PmttVendor2 Node{};
  Node.Head = Head2(0xFF, sizeof(Node), kFlagPhysical, Children);
  std::memcpy(Node.TypeUuid, Uuid, 16);
  Node.Id = Id;
  table::Append(Table, Node);
}

// Walks the topology depth first and writes a parent before its children. As no length covers the
// children, a reader finds the tree from the child counts alone: each count passed to a header
// must equal the number of nodes the next inner loop appends. One socket with 1 die, 2
// controllers, 3 channels each and 2 slots each gives 1 + 1 + 2 + 6 + 12 = 22 nodes, plus one for
// each filled slot.
std::vector<uint8_t> BuildPmtt2(const Platform &P) {
  const Topology &T = P.Topo;
  std::vector<uint8_t> Table = table::BeginAcpiTable("PMTT", 2, T.Sockets);
  for (uint16_t S = 0; S < T.Sockets; ++S) {
    layout::PmttSocket2 Socket{};
    Socket.Head = Head2(0, sizeof(Socket), kFlagTopLevel | kFlagPhysical, T.DiesPerSocket);
    Socket.SocketId = S;
    table::Append(Table, Socket);
    for (uint16_t D = 0; D < T.DiesPerSocket; ++D) {
      AppendVendorNode(Table, table::kDieUuid, D, T.ControllersPerDie);
      for (uint16_t C = 0; C < T.ControllersPerDie; ++C) {
        layout::PmttController2 Controller{};
        Controller.Head = Head2(1, sizeof(Controller), kFlagPhysical, T.ChannelsPerController);
        Controller.ControllerId = C;
        table::Append(Table, Controller);
        for (uint16_t Ch = 0; Ch < T.ChannelsPerController; ++Ch) {
          AppendVendorNode(Table, table::kChannelUuid, Ch, T.SlotsPerChannel);
          for (uint16_t Sl = 0; Sl < T.SlotsPerChannel; ++Sl) {
            const Location L{S, D, C, Ch, Sl};
            const PmemModule *Pm = PmemAt(P, L);
            const DdrModule *Ddr = DdrAt(P, L);
            // An empty slot still gets its node, with child count 0; leaving it out would break
            // the count given in the channel node above.
            AppendVendorNode(Table, table::kSlotUuid, Sl, (Pm != nullptr || Ddr != nullptr) ? 1 : 0);
            if (Pm != nullptr || Ddr != nullptr) {
              layout::PmttModule2 Module{};
              Module.Head = Head2(2, sizeof(Module),
                                  Pm != nullptr ? kFlagPhysical | kFlagNonVolatile : kFlagPhysical, 0);
              Module.SmbiosHandle = Pm != nullptr ? Pm->PhysicalId : Ddr->PhysicalId;
              table::Append(Table, Module);
            }
          }
        }
      }
    }
  }
  // Must come last: the length and checksum of an ACPI table cover all its bytes, so nothing may
  // be appended or patched afterwards.
  table::FinishAcpiTable(Table);
  return Table;
}

// Fills in the Length of the node that starts at offset At as everything from there to the end of
// the table. A node at offset 40 in a table grown to 100 bytes gets 60. Call it when the node's
// last child is in and before its next sibling is appended.
void SetLength1(std::vector<uint8_t> &Table, size_t At) {
  const uint16_t Length = static_cast<uint16_t>(Table.size() - At);
  std::memcpy(Table.data() + At + offsetof(layout::PmttCommonHeader1, Length), &Length, 2);
}

// Dies get no node here: the controllers of all dies of a socket become direct children of that
// socket.
std::vector<uint8_t> BuildPmtt1(const Platform &P) {
  const Topology &T = P.Topo;
  std::vector<uint8_t> Table = table::BeginAcpiTable("PMTT", 1, 0);
  for (uint16_t S = 0; S < T.Sockets; ++S) {
    // An offset rather than a pointer, because later appends may move the vector's storage.
    const size_t SocketAt = Table.size();
    layout::PmttSocket1 Socket{};
    // The zero Length is a placeholder until SetLength1 runs at the end of this socket's loop.
    Socket.Head = {0, 0, 0, kFlagTopLevel | kFlagPhysical, 0};
    Socket.SocketId = S;
    table::Append(Table, Socket);
    for (uint16_t D = 0; D < T.DiesPerSocket; ++D) {
      for (uint16_t C = 0; C < T.ControllersPerDie; ++C) {
        const size_t ControllerAt = Table.size();
        layout::PmttController1 Controller{};
        Controller.Head = {1, 0, 0, kFlagPhysical, 0};
        Controller.ReadLatency = 100;
        Controller.WriteLatency = 150;
        Controller.ReadBandwidth = 20000;
        Controller.WriteBandwidth = 10000;
        Controller.OptimalAccessUnit = 64;
        Controller.OptimalAccessAlignment = 64;
        Controller.ProximityDomainCount = 1;
        Controller.ProximityDomain = LogicalSocket(T, Location{S, D, C, 0, 0});
        table::Append(Table, Controller);
        // Walks the same slots twice, pass 0 taking persistent modules and pass 1 DDR. With DDR in
        // channel 0 and a persistent module in channel 1, the module of channel 1 is therefore
        // written first.
        for (int Pass = 0; Pass < 2; ++Pass) {
          for (uint16_t Ch = 0; Ch < T.ChannelsPerController; ++Ch) {
            for (uint16_t Sl = 0; Sl < T.SlotsPerChannel; ++Sl) {
              const Location L{S, D, C, Ch, Sl};
              layout::PmttModule1 Module{};
              // A module has no children, so its length is known at once and needs no patching.
              Module.Head = {2, 0, sizeof(Module), kFlagPhysical, 0};
              if (Pass == 0) {
                const PmemModule *Pm = PmemAt(P, L);
                if (Pm == nullptr) {
                  // Skips the append, so an empty slot leaves no trace in this revision.
                  continue;
                }
                Module.Head.Flags = kFlagPhysical | kFlagNonVolatile;
                Module.PhysicalComponentId = Pm->PhysicalId;
                Module.SizeMiB = static_cast<uint32_t>(Pm->RawCapacity / MiB);
                Module.SmbiosHandle = Pm->PhysicalId;
              } else {
                const DdrModule *Ddr = DdrAt(P, L);
                if (Ddr == nullptr) {
                  continue;
                }
                Module.PhysicalComponentId = Ddr->PhysicalId;
                Module.SizeMiB = static_cast<uint32_t>(Ddr->Capacity / MiB);
                Module.SmbiosHandle = Ddr->PhysicalId;
              }
              table::Append(Table, Module);
            }
          }
        }
        SetLength1(Table, ControllerAt);
      }
    }
    SetLength1(Table, SocketAt);
  }
  table::FinishAcpiTable(Table);
  return Table;
}

}  // namespace

// Any other revision yields an empty vector, which GetSystemFirmwareTable answers with size 0, as
// for a table that does not exist.
std::vector<uint8_t> BuildPmtt(const Platform &P) {
  switch (P.Topo.PmttRevision) {
    case 1: return BuildPmtt1(P);
    case 2: return BuildPmtt2(P);
    default: return {};
  }
}

}  // namespace sim
