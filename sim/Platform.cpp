/*
 * Builds, completes, checks and prints the model of a simulated machine with persistent-memory and
 * DDR modules. A default platform is filled slot by slot, then passes through a finishing step
 * that sorts the modules, fills in fields still at zero and ends in validation, which throws Error
 * on the first broken rule. Validation changes nothing and can also be run on a platform that has
 * already booted, where it checks the App Direct sets as well. The summary printer only reads the
 * model and does not validate it first. Socket, die, controller, channel and slot tie the parts
 * together: sorting, duplicate checks, device handles and serial numbers are all derived from
 * them.
 */
#include <sim/Platform.h>

#include <common/PlatformIds.h>
#include <sim/PlatformFirmware.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace sim {

namespace {

// Size in bytes to which both configuration partitions are filled. Validation holds Pcd1 to
// exactly this size, while Pcd2 may be shorter.
constexpr uint32_t kPcdPartitionMax = 128 * 1024;

// Tuples compare from left to right, so this orders modules by socket first and slot last. The
// same key serves sorting and the search for two modules in one slot.
auto Key(const Location &L) {
  return std::make_tuple(L.Socket, L.Die, L.Controller, L.Channel, L.Slot);
}

bool IsAcceptedPcatRevision(uint8_t Revision) {
  switch (Revision) {
    case 0x01: case 0x02: case 0x11: case 0x12: case 0x13: case 0x31: case 0x32:
      return true;
    default:
      return false;
  }
}

// Digits is a minimum width, padded with zeros: Hex(0x20, 4) gives 0x0020, while a wider value
// prints in full. The buffer has room for the 16 digits of any 64-bit value.
std::string Hex(uint64_t Value, int Digits) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "0x%0*llx", Digits, static_cast<unsigned long long>(Value));
  return Text;
}

// Gives the position as it appears in messages and the summary, for example 1.0.1.2.1 for socket
// 1, die 0, controller 1, channel 2, slot 1.
std::string Where(const Location &L) {
  std::ostringstream Out;
  Out << L.Socket << '.' << L.Die << '.' << L.Controller << '.' << L.Channel << '.' << L.Slot;
  return Out.str();
}

// The counts are exclusive limits: with two slots per channel, slots 0 and 1 pass and slot 2
// throws. What only names the kind of module in the message.
void CheckLocation(const Topology &T, const Location &L, const char *What) {
  if (L.Socket >= T.Sockets || L.Die >= T.DiesPerSocket || L.Controller >= T.ControllersPerDie ||
      L.Channel >= T.ChannelsPerController || L.Slot >= T.SlotsPerChannel) {
    throw Error(std::string(What) + " at " + Where(L) + " lies outside the topology");
  }
}

// The App Direct sets of the last boot: whole members that exist, on one
// die, inside their persistent partitions, at most two parts per module that
// do not overlap, one index per set.
void ValidateSets(const Platform &P) {
  // Relies on physical ids being unique, which ValidatePlatform has established before it calls
  // this; otherwise a later module would replace an earlier one here. The pointers stay valid
  // because P is not modified.
  std::map<uint16_t, const PmemModule *> ById;
  for (const PmemModule &M : P.Modules) {
    ById[M.PhysicalId] = &M;
  }
  std::set<uint16_t> Indices;
  // Collects the start and size of each module's parts across all sets, so an overlap is found
  // both between sets and within one set that names a module twice.
  std::map<uint16_t, std::vector<std::pair<uint64_t, uint64_t>>> Parts;
  for (const PersistentSet &S : P.Sets) {
    const std::string Set = "App Direct set " + std::to_string(S.Index);
    if (!Indices.insert(S.Index).second) {
      throw Error("two App Direct sets have the index " + std::to_string(S.Index));
    }
    if (!IsSupportedWays(S.Members.size()) || S.PerModule == 0) {
      throw Error(Set + " has " + std::to_string(S.Members.size()) + " members or parts of no size");
    }
    // -1 means no member has been seen; the first member fixes the die that the others must match.
    int Die = -1;
    for (const SetMember &E : S.Members) {
      const auto Found = ById.find(E.PhysicalId);
      if (Found == ById.end()) {
        throw Error(Set + " names physical id " + Hex(E.PhysicalId, 4) + ", which no module has");
      }
      const PmemModule &M = *Found->second;
      const int Here = LogicalSocket(P.Topo, M.Where);
      if (Die >= 0 && Here != Die) {
        throw Error(Set + " spans more than one die");
      }
      Die = Here;
      // The offset is tested first so that the subtraction cannot go below zero, and no sum is
      // formed that could wrap. With a 128 GiB partition and an offset of 64 GiB, a part of up to
      // 64 GiB fits.
      if (E.PartitionOffset > M.PersistentBytes || S.PerModule > M.PersistentBytes - E.PartitionOffset) {
        throw Error(Set + " does not fit the persistent partition of the module at " + Where(M.Where));
      }
      auto &Own = Parts[E.PhysicalId];
      for (const auto &[Start, Size] : Own) {
        // Parts are half-open ranges, so neighbours may touch: 0-64 GiB and 64-128 GiB do not
        // overlap, but a part starting at 63 GiB would hit the first. The sums cannot wrap because
        // both parts have passed the fit check.
        if (E.PartitionOffset < Start + Size && Start < E.PartitionOffset + S.PerModule) {
          throw Error(Set + " overlaps another set on the module at " + Where(M.Where));
        }
      }
      Own.push_back({E.PartitionOffset, S.PerModule});
      // Counted after the part is added, so the third part on a module is the one that throws.
      if (Own.size() > 2) {
        throw Error("the module at " + Where(M.Where) + " takes part in more than two App Direct sets");
      }
    }
  }
}

}  // namespace

// Dies are numbered through socket by socket: with two dies per socket, socket 1 die 0 is 2 and
// socket 1 die 1 is 3.
uint16_t LogicalSocket(const Topology &T, const Location &Where) {
  return static_cast<uint16_t>(Where.Socket * T.DiesPerSocket + Where.Die);
}

// Each position field is cut to four bits, so handles stay distinct only within the limits of 16
// that ValidatePlatform enforces. With one die per socket, socket 1, controller 1, channel 2, slot
// 1 gives 0x1121 in the low half. The node controller and bit 31 lie above that and do not affect
// ShortHandle.
uint32_t DeviceHandle(const Topology &T, const PmemModule &Module) {
  const Location &L = Module.Where;
  uint32_t Handle = (L.Slot & 0xFu) | ((L.Channel & 0xFu) << 4) | ((L.Controller & 0xFu) << 8) |
                    ((LogicalSocket(T, L) & 0xFu) << 12) |
                    ((static_cast<uint32_t>(Module.NodeController) & 0xFFFu) << 16);
  if (Module.PmttIdentity) {
    Handle |= 0x80000000u;
  }
  return Handle;
}

std::vector<CapEntry> DefaultAccessPolicy() {
  // Security, policy and configuration writes are open to the management
  // software; firmware activation is left to the platform firmware.
  return {
      {0x03, 0x01, 0}, {0x03, 0xF0, 0}, {0x03, 0xF1, 0}, {0x03, 0xF5, 0},
      {0x03, 0xF6, 0}, {0x05, 0x01, 0}, {0x05, 0x06, 0}, {0x05, 0x04, 0},
      {0x07, 0x01, 0}, {0x07, 0x09, 0}, {0x09, 0x00, 0}, {0x09, 0x03, 1},
  };
}

// Partition sizes and the end of the scrub range are also left at zero, which FinishPlatform reads
// as not yet set. Until it has run, the module does not pass validation.
PmemModule DefaultModule() {
  PmemModule M;
  M.VendorId = MODULE_VENDOR_ID;
  M.DeviceId = MODULE_DEVICE_ID;
  M.SubsystemVendorId = MODULE_VENDOR_ID;
  M.SubsystemDeviceId = SUBSYSTEM_DEVICE_ID_GEN2;
  M.Manufacturer = MODULE_VENDOR_ID;
  M.InterfaceCodes = {MODULE_INTERFACE_FORMAT_CODE};
  M.OptIns = {0, 0, 0, 0, 0};
  // Alarms off; thresholds 50 %, 80 C media, 95 C controller.
  M.AlarmThresholds.fill(0);
  wire::Put16(&M.AlarmThresholds[0], 0);
  // The record is packed: the threshold is the single byte 2, and the two temperatures take bytes
  // 3-4 and 5-6, so the 16-bit values are not aligned.
  M.AlarmThresholds[2] = 50;
  wire::Put16(&M.AlarmThresholds[3], wire::EncodeTemperature(80));
  wire::Put16(&M.AlarmThresholds[5], wire::EncodeTemperature(95));
  M.OptionalConfigPolicy.fill(0);
  wire::Put32(&M.OptionalConfigPolicy[4], 1000);
  M.AccessPolicy = DefaultAccessPolicy();
  M.Pcd1.assign(kPcdPartitionMax, 0);
  M.Pcd2.assign(kPcdPartitionMax, 0);
  return M;
}

DdrModule DefaultDdr() {
  return DdrModule{};
}

// Takes its shape from the Topology defaults: 2 sockets x 1 die x 2 controllers x 3 channels make
// 12 channels, hence 12 modules of each kind. Slot 1 is used in each channel, so a default of
// fewer than two slots would make the final validation throw.
Platform DefaultPlatform() {
  Platform P;
  const Topology &T = P.Topo;
  for (uint16_t S = 0; S < T.Sockets; ++S) {
    for (uint16_t D = 0; D < T.DiesPerSocket; ++D) {
      for (uint16_t C = 0; C < T.ControllersPerDie; ++C) {
        for (uint16_t Ch = 0; Ch < T.ChannelsPerController; ++Ch) {
          DdrModule Ddr = DefaultDdr();
          Ddr.Where = {S, D, C, Ch, 0};
          P.Ddr.push_back(Ddr);
          PmemModule M = DefaultModule();
          M.Where = {S, D, C, Ch, 1};
          P.Modules.push_back(M);
        }
      }
    }
  }
  FinishPlatform(P);
  return P;
}

// Only fields still at their unset value are filled; what the caller has chosen is kept. The
// topology is checked only at the end, so the steps before that work on unchecked counts.
void FinishPlatform(Platform &P) {
  // Both vectors must reach their final order before pointers to their physical ids are taken
  // below, since sorting afterwards would put other modules behind those pointers.
  std::sort(P.Modules.begin(), P.Modules.end(),
            [](const PmemModule &A, const PmemModule &B) { return Key(A.Where) < Key(B.Where); });
  std::sort(P.Ddr.begin(), P.Ddr.end(),
            [](const DdrModule &A, const DdrModule &B) { return Key(A.Where) < Key(B.Where); });

  // Physical ids follow slot order over both kinds of module, as a
  // platform firmware numbers its memory devices.
  std::set<uint16_t> Taken;
  // Ids chosen by the caller are gathered from both kinds of module before any is handed out, so
  // that the numbering can step around them.
  for (const PmemModule &M : P.Modules) {
    if (M.PhysicalId != 0) {
      Taken.insert(M.PhysicalId);
    }
  }
  for (const DdrModule &D : P.Ddr) {
    if (D.PhysicalId != 0) {
      Taken.insert(D.PhysicalId);
    }
  }
  // Points at the id inside the module itself, so sorting the entries moves no modules and writing
  // through Id updates the platform.
  struct Entry {
    Location Where;
    uint16_t *Id;
  };
  std::vector<Entry> All;
  for (PmemModule &M : P.Modules) {
    All.push_back({M.Where, &M.PhysicalId});
  }
  for (DdrModule &D : P.Ddr) {
    All.push_back({D.Where, &D.PhysicalId});
  }
  std::sort(All.begin(), All.end(), [](const Entry &A, const Entry &B) { return Key(A.Where) < Key(B.Where); });
  // In the default platform the first channel gets 0x0020 for its DDR module and 0x0021 for its
  // persistent one, and the next channel starts at 0x0022. If a module elsewhere already holds
  // 0x0021, that number is skipped.
  uint16_t Next = 0x0020;
  for (Entry &E : All) {
    if (*E.Id != 0) {
      continue;
    }
    while (Taken.count(Next) != 0) {
      ++Next;
    }
    *E.Id = Next;
    Taken.insert(Next);
  }

  for (PmemModule &M : P.Modules) {
    // Places the position in the same low bits as the device handle, which makes generated serials
    // differ by slot: socket 1, controller 1, channel 2, slot 1 with one die per socket gives
    // 0x5A001121.
    if (M.SerialNumber == 0) {
      M.SerialNumber = 0x5A000000u | (static_cast<uint32_t>(LogicalSocket(P.Topo, M.Where)) << 12) |
                       (static_cast<uint32_t>(M.Where.Controller) << 8) |
                       (static_cast<uint32_t>(M.Where.Channel) << 4) | M.Where.Slot;
    }
    // Both sizes at zero mark an unconfigured module; one nonzero size is enough to leave it
    // alone. Either Memory Mode setting makes the whole capacity volatile. The two App Direct
    // provisionings are treated alike here, as they differ in the sets and not in the partition
    // sizes.
    if (M.VolatileBytes == 0 && M.PersistentBytes == 0) {
      if (P.Topo.FirstBoot == Provisioning::MemoryMode || P.Topo.Mode == MemoryMode::MemoryMode) {
        M.VolatileBytes = M.RawCapacity;
      } else {
        M.PersistentBytes = M.RawCapacity;
      }
    }
    // Without a scrub in progress or a range given, the range becomes the whole capacity with the
    // position already at its end.
    if (M.ArsEnd == 0 && !M.ArsRunning) {
      M.ArsEnd = M.RawCapacity;
      M.ArsCurrent = M.RawCapacity;
    }
    if (M.Pcd1.empty()) {
      M.Pcd1.assign(kPcdPartitionMax, 0);
    }
    if (M.Pcd2.empty()) {
      M.Pcd2.assign(kPcdPartitionMax, 0);
    }
  }
  // Has to come last, because validation refuses the zero ids and empty configuration partitions
  // that the steps above fill in.
  ValidatePlatform(P);
}

void ValidatePlatform(const Platform &P) {
  const Topology &T = P.Topo;
  if (T.Sockets == 0 || T.DiesPerSocket == 0 || T.ControllersPerDie == 0 ||
      T.ChannelsPerController == 0 || T.SlotsPerChannel == 0) {
    throw Error("every topology count must be at least 1");
  }
  // Each of these numbers gets four bits in the device handle. Dies count across sockets, so 8
  // sockets of 2 dies just fit.
  if (T.Sockets * T.DiesPerSocket > 16 || T.ControllersPerDie > 16 || T.ChannelsPerController > 16 ||
      T.SlotsPerChannel > 16) {
    throw Error("the topology does not fit the device handle (at most 16 dies, 16 controllers per die, "
                "16 channels per controller and 16 slots per channel)");
  }
  if (!IsAcceptedPcatRevision(T.PcatRevision)) {
    throw Error("PCAT revision " + Hex(T.PcatRevision, 2) + " is not one the platform firmware builds");
  }
  // An enum with a uint8_t base can hold numbers that have no name, so the range is tested on the
  // raw value.
  if (static_cast<uint8_t>(T.Mode) > 1 || static_cast<uint8_t>(T.FirstBoot) > 2) {
    throw Error("the memory mode or the first-boot provisioning is not one the platform knows");
  }
  if (T.PmttRevision > 2) {
    throw Error("PMTT revision must be 1, 2 or none");
  }
  if (T.SmbiosMajor < 2) {
    throw Error("SMBIOS version must be 2.0 or later");
  }
  if (T.LargePayloadMax > 1024 * 1024 || T.LargeChunkSize > T.LargePayloadMax) {
    throw Error("the large payload is at most 1 MiB and its chunk at most the payload");
  }
  if (T.DriverVersion.size() > 63) {
    throw Error("the driver version text is longer than 63 characters");
  }

  // Slots and Ids are shared by the two module loops below, so a DDR module can neither sit in a
  // persistent module's slot nor repeat its id. Handles covers persistent modules only.
  std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>> Slots;
  std::set<uint16_t> Ids;
  std::set<uint16_t> Handles;
  for (const PmemModule &M : P.Modules) {
    CheckLocation(T, M.Where, "a persistent module");
    if (!Slots.insert(Key(M.Where)).second) {
      throw Error("two modules share slot " + Where(M.Where));
    }
    // Zero means unassigned, and SMBIOS gives 0xFFFE and 0xFFFF special meanings in handle fields,
    // so 0xFFFD is the highest usable id.
    if (M.PhysicalId == 0 || M.PhysicalId > 0xFFFD || !Ids.insert(M.PhysicalId).second) {
      throw Error("module at " + Where(M.Where) + " has a missing, invalid or repeated physical id");
    }
    if (!Handles.insert(ShortHandle(T, M)).second) {
      throw Error("module at " + Where(M.Where) + " repeats the low 16 bits of another device handle");
    }
    if (M.InterfaceCodes.empty() || M.InterfaceCodes.size() > 4) {
      throw Error("module at " + Where(M.Where) + " needs one to four interface format codes");
    }
    if (M.PartNumber.size() > 20) {
      throw Error("module at " + Where(M.Where) + " has a part number longer than 20 characters");
    }
    if (M.FisMajor > 99 || M.FisMinor > 99 || M.ApiMajor > 99 || M.ApiMinor > 99 || M.FwProduct > 99 ||
        M.FwRevision > 99 || M.FwSecurity > 99 || M.FwBuild > 9999 || M.StagedFisMajor > 99 ||
        M.StagedFisMinor > 99) {
      throw Error("module at " + Where(M.Where) + " has a version number beyond its BCD digits");
    }
    // The page count must fit 32 bits: 128 GiB is 33554432 pages, while exactly 16 TiB would be
    // one page too many.
    if (M.RawCapacity == 0 || M.RawCapacity % (4 * KiB) != 0 || M.RawCapacity / (4 * KiB) > 0xFFFFFFFFull) {
      throw Error("module at " + Where(M.Where) + " needs a capacity of whole 4 KiB pages below 16 TiB");
    }
    // The partitions may leave capacity unused; only a sum above the raw capacity is refused.
    if (M.VolatileBytes + M.PersistentBytes > M.RawCapacity || M.VolatileBytes % (4 * KiB) != 0 ||
        M.PersistentBytes % (4 * KiB) != 0) {
      throw Error("module at " + Where(M.Where) + " has partitions that do not fit its capacity");
    }
    if (M.Pcd1.size() != kPcdPartitionMax || M.Pcd2.size() < 128 || M.Pcd2.size() > kPcdPartitionMax) {
      throw Error("module at " + Where(M.Where) + " has configuration partitions of a wrong size");
    }
    // A fresh log with no entries and a next sequence of 1 passes. With 64 entries at most, the
    // next sequence may be 64 but not 65, since numbering returns to 1.
    for (const ErrorLog &Log : M.ErrorLogs) {
      if (Log.MaxEntries == 0 || Log.Entries.size() > Log.MaxEntries || Log.NextSequence == 0 ||
          Log.NextSequence > Log.MaxEntries) {
        throw Error("module at " + Where(M.Where) + " has an inconsistent error log");
      }
    }
  }
  for (const DdrModule &D : P.Ddr) {
    CheckLocation(T, D.Where, "a DDR module");
    if (!Slots.insert(Key(D.Where)).second) {
      throw Error("two modules share slot " + Where(D.Where));
    }
    if (D.PhysicalId == 0 || D.PhysicalId > 0xFFFD || !Ids.insert(D.PhysicalId).second) {
      throw Error("DDR module at " + Where(D.Where) + " has a missing, invalid or repeated physical id");
    }
    if (D.Capacity == 0 || D.Capacity % MiB != 0) {
      throw Error("DDR module at " + Where(D.Where) + " needs a capacity of whole MiB");
    }
  }
  // Sets describe the result of a boot, so they are left unchecked before one. The call must
  // follow the module loops, which prove the ids unique.
  if (P.Booted) {
    ValidateSets(P);
  }
  for (const Fault &F : P.Faults) {
    // The lower limit is kAnyCode, -1, so that a fault may match any opcode or sub-opcode.
    if (F.Opcode < kAnyCode || F.Opcode > 0xFF || F.SubOpcode < kAnyCode || F.SubOpcode > 0xFF) {
      throw Error("a fault names an opcode outside 0-255");
    }
  }
}

// Sizes are divided as integers and so rounded down: a module of 1.5 GiB shows as 1 GiB.
std::string DescribePlatform(const Platform &P) {
  const Topology &T = P.Topo;
  std::ostringstream Out;
  Out << "Topology: " << T.Sockets << " socket(s) x " << T.DiesPerSocket << " die(s) x " << T.ControllersPerDie
      << " controller(s) x " << T.ChannelsPerController << " channel(s) x " << T.SlotsPerChannel << " slot(s)\n";
  Out << "Tables: PCAT revision " << Hex(T.PcatRevision, 2) << ", PMTT "
      << (T.PmttRevision == 0 ? std::string("none") : "revision " + std::to_string(T.PmttRevision))
      << ", SMBIOS " << static_cast<int>(T.SmbiosMajor) << '.' << static_cast<int>(T.SmbiosMinor) << ", mode "
      << (T.Mode == MemoryMode::AppDirect ? "App Direct" : "Memory Mode") << '\n';
  static const char *const kProvisionings[] = {"App Direct interleaved per die", "App Direct per module",
                                               "Memory Mode"};
  // The remainder keeps the index inside the three names even when the platform was not validated.
  Out << "First-boot provisioning: " << kProvisionings[static_cast<int>(T.FirstBoot) % 3] << '\n';
  // Listed in the order of the TableKind values, which index P.Tables. Tables that are generated
  // print no line.
  static const char *const kTableNames[kTableKinds] = {"NFIT", "PCAT", "PMTT", "SMBIOS"};
  for (int I = 0; I < kTableKinds; ++I) {
    const TableOverride &O = P.Tables[I];
    if (O.Source == TableSource::FromBytes) {
      Out << "  " << kTableNames[I] << ": loaded from a file (" << O.Bytes.size() << " bytes)\n";
    } else if (O.Source == TableSource::Absent) {
      Out << "  " << kTableNames[I] << ": absent\n";
    }
  }
  Out << "Driver version: " << T.DriverVersion << '\n';
  Out << "Persistent modules: " << P.Modules.size() << '\n';
  for (const PmemModule &M : P.Modules) {
    char Line[256];
    // The text returned by Where lives until the end of this statement, so its pointer is valid
    // for the whole call. A line longer than the buffer would be cut, losing its newline.
    std::snprintf(Line, sizeof(Line),
                  "  handle 0x%04x  id 0x%04x  slot %s  %llu GiB  FIS %u.%u  FW %02u.%02u.%02u.%04u  serial 0x%08x"
                  "  security 0x%x  health 0x%x%s%s%s\n",
                  static_cast<unsigned>(ShortHandle(T, M)), static_cast<unsigned>(M.PhysicalId),
                  Where(M.Where).c_str(), static_cast<unsigned long long>(M.RawCapacity / GiB),
                  static_cast<unsigned>(M.FisMajor), static_cast<unsigned>(M.FisMinor),
                  static_cast<unsigned>(M.FwProduct), static_cast<unsigned>(M.FwRevision),
                  static_cast<unsigned>(M.FwSecurity), static_cast<unsigned>(M.FwBuild),
                  static_cast<unsigned>(M.SerialNumber), static_cast<unsigned>(M.SecurityState),
                  static_cast<unsigned>(M.HealthStatus), M.Staged ? "  staged" : "",
                  M.DdrtDown ? "  DDRT down" : "", M.SmbusDown ? "  SMBus down" : "");
    Out << Line;
  }
  Out << "DDR modules: " << P.Ddr.size() << '\n';
  for (const DdrModule &D : P.Ddr) {
    Out << "  id " << Hex(D.PhysicalId, 4) << "  slot " << Where(D.Where) << "  " << D.Capacity / GiB << " GiB\n";
  }
  if (P.Faults.empty()) {
    Out << "Faults: none\n";
  } else {
    Out << "Faults:\n";
    static const char *const kKinds[] = {"firmware status", "busy", "no response", "general status"};
    for (const Fault &F : P.Faults) {
      Out << "  module " << (F.DeviceHandle == kAnyModule ? std::string("any") : Hex(F.DeviceHandle, 4))
          << "  command " << (F.Opcode == kAnyCode ? std::string("any") : Hex(static_cast<unsigned>(F.Opcode), 2))
          << ':' << (F.SubOpcode == kAnyCode ? std::string("any") : Hex(static_cast<unsigned>(F.SubOpcode), 2))
          << "  " << kKinds[static_cast<int>(F.Kind) & 3];
      // Busy and no-response faults have a fixed effect, so their Status field is not shown.
      if (F.Kind == FaultKind::FirmwareStatus || F.Kind == FaultKind::GeneralStatus) {
        Out << ' ' << F.Status;
      }
      Out << "  " << (F.Remaining < 0 ? std::string("until cleared") : std::to_string(F.Remaining) + " request(s)")
          << '\n';
    }
  }
  if (!P.Booted) {
    Out << "The platform has not booted yet.\n";
  } else if (P.Sets.empty()) {
    Out << "App Direct sets: none\n";
  } else {
    Out << "App Direct sets:\n";
    for (const PersistentSet &S : P.Sets) {
      // The size is what each member contributes, so the set's capacity is the product: 6 ways x
      // 1024 MiB hold 6 GiB. Each id is followed by its offset in the persistent partition, as in
      // 0x0021@0M.
      Out << "  index " << S.Index << "  " << S.Members.size() << " way(s) x " << S.PerModule / MiB << " MiB  ids";
      for (const SetMember &E : S.Members) {
        Out << ' ' << Hex(E.PhysicalId, 4) << '@' << E.PartitionOffset / MiB << "M";
      }
      Out << '\n';
    }
  }
  Out << "Traffic log: " << (P.TrafficLog ? "on" : "off") << '\n';
  return Out.str();
}

}  // namespace sim
