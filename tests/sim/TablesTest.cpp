// The published firmware tables, read back the way the system's parsers
// read them: checksums, lengths, counts and the fields they take.
#include "SimTestSupport.h"

#include <common/PlatformIds.h>
#include <sim/Tables.h>

#include <map>
#include <set>

namespace {

using namespace simtest;

std::vector<uint8_t> Fetch(uint32_t Provider, uint32_t Id) {
  const uint32_t Size = sim::GetSystemFirmwareTable(Provider, Id, nullptr, 0);
  std::vector<uint8_t> Table(Size);
  if (Size != 0) {
    EXPECT_EQ(sim::GetSystemFirmwareTable(Provider, Id, Table.data(), Size), Size);
  }
  return Table;
}

std::vector<uint8_t> Acpi(uint32_t Signature) {
  return Fetch(sim::kProviderAcpi, Signature);
}

uint8_t Sum(const std::vector<uint8_t> &T) {
  uint8_t S = 0;
  for (uint8_t B : T) {
    S = static_cast<uint8_t>(S + B);
  }
  return S;
}

// Checks the ACPI header and returns the sub-tables from offset 40, each
// with its own Length (as the parsers step).
std::vector<std::vector<uint8_t>> SubTables(const std::vector<uint8_t> &T, const char *Signature,
                                            size_t HeaderSizeOffset = 2, size_t HeaderSizeWidth = 2) {
  std::vector<std::vector<uint8_t>> Subs;
  EXPECT_GE(T.size(), 40u);
  if (T.size() < 40) {
    return Subs;
  }
  EXPECT_EQ(std::string(T.begin(), T.begin() + 4), Signature);
  EXPECT_EQ(Get32(T.data() + 4), T.size());
  EXPECT_EQ(Sum(T), 0) << Signature << " checksum";
  size_t At = 40;
  while (At < T.size()) {
    if (T.size() - At < HeaderSizeOffset + HeaderSizeWidth) {
      ADD_FAILURE() << "truncated sub-table header";
      break;
    }
    const size_t Length = Get16(T.data() + At + HeaderSizeOffset);
    EXPECT_GT(Length, 0u);
    if (Length == 0 || At + Length > T.size()) {
      ADD_FAILURE() << "sub-table overruns the table";
      break;
    }
    Subs.emplace_back(T.begin() + At, T.begin() + At + Length);
    At += Length;
  }
  return Subs;
}

std::string GuidText(const uint8_t *G) {
  char Text[40];
  std::snprintf(Text, sizeof(Text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", Get32(G), Get16(G + 4),
                Get16(G + 6), G[8], G[9], G[10], G[11], G[12], G[13], G[14], G[15]);
  return Text;
}

class TablesTest : public SimTest {};

TEST_F(TablesTest, FirmwareTableQueryFollowsTheCallItStandsFor) {
  const uint32_t Size = sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignatureNfit, nullptr, 0);
  ASSERT_GT(Size, 40u);
  std::vector<uint8_t> Small(Size - 1, 0xEE);
  EXPECT_EQ(sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignatureNfit, Small.data(), Size - 1), Size);
  EXPECT_EQ(Small, std::vector<uint8_t>(Size - 1, 0xEE));  // nothing copied
  EXPECT_EQ(sim::GetSystemFirmwareTable(sim::kProviderAcpi, 0x50434146 /* "FACP" */, nullptr, 0), 0u);
  EXPECT_EQ(sim::GetSystemFirmwareTable(0x46494D52 /* 'FIRM' */, sim::kSignatureNfit, nullptr, 0), 0u);
  EXPECT_EQ(sim::GetSystemFirmwareTable(sim::kProviderSmbios, 1, nullptr, 0), 0u);
  EXPECT_GT(sim::GetSystemFirmwareTable(sim::kProviderSmbios, 0, nullptr, 0), 8u);
}

TEST_F(TablesTest, NfitDescribesEveryModule) {
  const std::vector<uint8_t> T = Acpi(sim::kSignatureNfit);
  ASSERT_FALSE(T.empty());
  EXPECT_EQ(T[8], 1);  // revision
  std::map<int, std::vector<std::vector<uint8_t>>> ByType;
  for (auto &S : SubTables(T, "NFIT")) {
    ByType[Get16(S.data())].push_back(S);
  }
  const sim::Platform &P = sim::CurrentPlatform();
  ASSERT_EQ(ByType[4].size(), 12u);
  ASSERT_EQ(ByType[1].size(), 12u);
  ASSERT_EQ(ByType[0].size(), 2u);  // one App Direct set per socket
  EXPECT_EQ(ByType[2].size(), 2u);
  EXPECT_EQ(ByType[6].size(), 12u);
  EXPECT_EQ(ByType[7].size(), 1u);

  std::map<uint16_t, const std::vector<uint8_t> *> Spa;
  for (const auto &S : ByType[0]) {
    ASSERT_EQ(S.size(), 56u);
    EXPECT_EQ(GuidText(S.data() + 16), "66F0D379-B4F3-4074-AC43-0D3318B78CDB");
    EXPECT_EQ(Get64(S.data() + 40), 6 * 128ull * sim::GiB);
    Spa[Get16(S.data() + 4)] = &S;
  }
  std::map<uint16_t, const std::vector<uint8_t> *> Control;
  for (const auto &C : ByType[4]) {
    ASSERT_EQ(C.size(), 32u);
    EXPECT_EQ(Get16(C.data() + 6), MODULE_VENDOR_ID);
    EXPECT_EQ(Get16(C.data() + 12), SUPPORTED_SUBSYSTEM_VENDOR_ID);
    EXPECT_EQ(Get16(C.data() + 14), SUBSYSTEM_DEVICE_ID_GEN2);
    EXPECT_EQ(C[18], 1);
    EXPECT_EQ(Get16(C.data() + 28), MODULE_INTERFACE_FORMAT_CODE);
    Control[Get16(C.data() + 4)] = &C;
  }
  std::set<uint32_t> Serials;
  for (size_t I = 0; I < ByType[1].size(); ++I) {
    const auto &M = ByType[1][I];
    ASSERT_EQ(M.size(), 48u);
    const sim::PmemModule &Module = P.Modules[I];
    EXPECT_EQ(Get32(M.data() + 4), sim::DeviceHandle(P.Topo, Module));
    EXPECT_EQ(Get16(M.data() + 8), Module.PhysicalId);
    ASSERT_EQ(Spa.count(Get16(M.data() + 12)), 1u);
    ASSERT_EQ(Control.count(Get16(M.data() + 14)), 1u);
    Serials.insert(Get32(Control[Get16(M.data() + 14)]->data() + 24));
    EXPECT_EQ(Get64(M.data() + 16), 128ull * sim::GiB);
    EXPECT_EQ(Get16(M.data() + 42), 6);
    EXPECT_NE(Get16(M.data() + 40), 0);
  }
  EXPECT_EQ(Serials.size(), 12u);
  // Device handle fields as the printer splits them: slot 1, socket bits 12-15.
  EXPECT_EQ(Get32(ByType[1][0].data() + 4), 0x0001u);
  EXPECT_EQ(Get32(ByType[1][6].data() + 4), 0x1001u);
}

TEST_F(TablesTest, MemoryModeMapsVolatileRangesAndAnUnmappedModuleGetsItsControlRegion) {
  sim::Platform P = sim::DefaultPlatform();
  P.Topo.Mode = sim::MemoryMode::MemoryMode;
  for (sim::PmemModule &M : P.Modules) {
    M.VolatileBytes = M.RawCapacity;
    M.PersistentBytes = 0;
  }
  P.Modules[0].VolatileBytes = 0;
  P.Modules[0].InterfaceCodes = {0x0301, 0x0201};
  sim::ReplacePlatform(P);
  std::map<int, std::vector<std::vector<uint8_t>>> ByType;
  for (auto &S : SubTables(Acpi(sim::kSignatureNfit), "NFIT")) {
    ByType[Get16(S.data())].push_back(S);
  }
  for (const auto &S : ByType[0]) {
    EXPECT_EQ(GuidText(S.data() + 16), "7305944F-FDDA-44E3-B16C-3F22D252E5D0");
  }
  EXPECT_EQ(ByType[4].size(), 13u);
  // The first module: two control-region-only mappings, not mapped into a range.
  ASSERT_GE(ByType[1].size(), 2u);
  EXPECT_EQ(Get16(ByType[1][0].data() + 12), 0);
  EXPECT_EQ(Get16(ByType[1][0].data() + 44), 0x0040);
  EXPECT_EQ(Get16(ByType[1][1].data() + 8), P.Modules[0].PhysicalId);
  EXPECT_NE(Get16(ByType[1][0].data() + 14), Get16(ByType[1][1].data() + 14));
}

TEST_F(TablesTest, PcatLayoutsByRevision) {
  for (uint8_t Revision : {0x01, 0x02, 0x11, 0x12, 0x13, 0x31, 0x32}) {
    sim::Platform P = sim::DefaultPlatform();
    P.Topo.PcatRevision = Revision;
    P.Topo.PcatExtraTables = true;
    sim::ReplacePlatform(P);
    const std::vector<uint8_t> T = Acpi(sim::kSignaturePcat);
    ASSERT_FALSE(T.empty());
    EXPECT_EQ(T[8], Revision);
    const bool Family3 = Revision >= 0x11;
    std::map<int, std::vector<std::vector<uint8_t>>> ByType;
    for (auto &S : SubTables(T, "PCAT")) {
      ByType[Get16(S.data())].push_back(S);
    }
    ASSERT_EQ(ByType[0].size(), 1u) << std::hex << int(Revision);
    const auto &Cap = ByType[0][0];
    EXPECT_EQ(Cap[4] & 1, 1);              // configuration input accepted
    EXPECT_EQ(Cap[5] & 0x7, 0x7);          // 1LM, 2LM, App Direct
    EXPECT_EQ(Cap[6], 0x14);               // 1LM now; App Direct, 1LM or 2LM allowed
    if (Family3) {
      EXPECT_EQ(Get16(Cap.data() + 7), 0x0024);
      EXPECT_EQ(Get32(Cap.data() + 9), Revision >= 0x31 ? 16u : 0u);
    }
    ASSERT_EQ(ByType[1].size(), 1u);
    const auto &Il = ByType[1][0];
    EXPECT_EQ(Il[4], 3);
    const size_t CountAt = Family3 ? 14 : 10;
    const size_t FormatsAt = Family3 ? 16 : 12;
    const uint16_t Formats = Get16(Il.data() + CountAt);
    EXPECT_EQ(Il.size(), FormatsAt + 4u * Formats);
    if (Family3) {
      ASSERT_EQ(Formats, 15);
      EXPECT_EQ(Get32(Il.data() + 16) & 0xFFFF, 0x3Fu);
      EXPECT_EQ(Il[10], 0x40);
    } else {
      EXPECT_EQ(Get32(Il.data() + 12), 0x801F4040u);
    }
    EXPECT_EQ(ByType[2].size(), 1u);
    EXPECT_EQ(ByType[2][0].size(), 64u);
    EXPECT_EQ(ByType[3].size(), 1u);
    EXPECT_EQ(Get16(ByType[3][0].data() + 6), MODULE_VENDOR_ID);
    // One SKU table per socket (1/2) or per die (3.x); two sockets of one die here.
    ASSERT_EQ(ByType[6].size(), 2u);
    EXPECT_EQ(Get16(ByType[6][1].data() + 4), 1);
    EXPECT_EQ(Get64(ByType[6][0].data() + 16), 6 * 16ull * sim::GiB + 6 * 128ull * sim::GiB);
  }
}

struct PmttNode {
  uint8_t Type;
  uint16_t Flags;
  uint32_t Children;
  std::vector<uint8_t> Bytes;
};

TEST_F(TablesTest, PmttRevision2IsAFlatTopology) {
  const std::vector<uint8_t> T = Acpi(sim::kSignaturePmtt);
  ASSERT_FALSE(T.empty());
  EXPECT_EQ(T[8], 2);
  EXPECT_EQ(Get32(T.data() + 36), 2u);  // top-level devices: the sockets
  std::vector<PmttNode> Nodes;
  for (auto &S : SubTables(T, "PMTT")) {
    Nodes.push_back({S[0], Get16(S.data() + 4), Get32(S.data() + 8), S});
  }
  // The counts the parser makes, and its topology rule.
  std::map<std::string, int> Count;
  std::set<uint16_t> PersistentHandles;
  for (const PmttNode &N : Nodes) {
    EXPECT_NE(N.Flags & 0x2, 0) << "physical element";
    switch (N.Type) {
      case 0: Count["socket"]++; EXPECT_EQ(N.Bytes.size(), 16u); break;
      case 1: Count["imc"]++; EXPECT_EQ(N.Bytes.size(), 16u); break;
      case 2:
        EXPECT_EQ(N.Bytes.size(), 16u);
        EXPECT_NE((N.Flags & 0xC), 0xC);
        if (N.Flags & 0x4) {
          PersistentHandles.insert(static_cast<uint16_t>(Get32(N.Bytes.data() + 12)));
        } else {
          Count["ddr"]++;
        }
        break;
      case 0xFF: {
        EXPECT_EQ(N.Bytes.size(), 32u);
        const std::string Uuid = GuidText(N.Bytes.data() + 12);
        if (Uuid == "A2555053-CDE4-40A5-8076-00E3ABA6CAA7") Count["die"]++;
        else if (Uuid == "23BF9281-E69C-471F-B299-B0982B2F55F9") Count["channel"]++;
        else if (Uuid == "FDCB2A68-C203-4312-B291-B8E86286C2C1") Count["slot"]++;
        else ADD_FAILURE() << "unknown vendor node " << Uuid;
        break;
      }
      default:
        ADD_FAILURE() << "unknown node type " << int(N.Type);
    }
  }
  EXPECT_EQ(Count["socket"], 2);
  EXPECT_EQ(Count["die"], 2);
  EXPECT_EQ(Count["imc"], 4);
  EXPECT_EQ(Count["channel"], 12);
  EXPECT_EQ(Count["slot"], 24);
  EXPECT_EQ(Count["ddr"], 12);
  EXPECT_EQ(Count["imc"] / Count["die"], 2);
  EXPECT_EQ(Count["channel"] / Count["imc"], 3);
  std::set<uint16_t> Expected;
  for (const sim::PmemModule &M : sim::CurrentPlatform().Modules) {
    Expected.insert(M.PhysicalId);
  }
  EXPECT_EQ(PersistentHandles, Expected);
  // Every child count names the nodes that follow it at the next level.
  EXPECT_EQ(Nodes[0].Children, 1u);          // socket: one die
  EXPECT_EQ(Nodes[1].Children, 2u);          // die: two controllers
  EXPECT_EQ(Nodes[2].Children, 3u);          // controller: three channels
  EXPECT_EQ(Nodes[3].Children, 2u);          // channel: two slots
  EXPECT_EQ(Nodes[4].Children, 1u);          // slot: its module
}

TEST_F(TablesTest, PmttRevision1NestsModulesPersistentFirst) {
  sim::Platform P = sim::DefaultPlatform();
  P.Topo.PmttRevision = 1;
  sim::ReplacePlatform(P);
  const std::vector<uint8_t> T = Acpi(sim::kSignaturePmtt);
  ASSERT_GT(T.size(), 40u);
  EXPECT_EQ(T[8], 1);
  EXPECT_EQ(Sum(T), 0);
  // Walk as the topology code does: fixed parts of 12, 36 and 20 bytes.
  size_t At = 40;
  int Sockets = 0, Controllers = 0, Persistent = 0, Volatile = 0;
  bool SeenDdrOnController = false;
  while (At < T.size()) {
    const uint8_t Type = T[At];
    if (Type == 0) {
      ++Sockets;
      // A socket's Length covers its controllers and modules.
      EXPECT_EQ(Get16(T.data() + At + 2), 12u + 2 * (36 + 6 * 20));
      At += 12;
    } else if (Type == 1) {
      ++Controllers;
      SeenDdrOnController = false;
      At += 36;
    } else if (Type == 2) {
      if (Get16(T.data() + At + 4) & 0x4) {
        ++Persistent;
        EXPECT_FALSE(SeenDdrOnController) << "persistent modules come first";
        EXPECT_EQ(Get32(T.data() + At + 12), 128u * 1024u);  // MiB
      } else {
        ++Volatile;
        SeenDdrOnController = true;
      }
      At += 20;
    } else {
      FAIL() << "unexpected node type " << int(Type);
    }
  }
  EXPECT_EQ(At, T.size());
  EXPECT_EQ(Sockets, 2);
  EXPECT_EQ(Controllers, 4);
  EXPECT_EQ(Persistent, 12);
  EXPECT_EQ(Volatile, 12);
}

TEST_F(TablesTest, PlatformWithoutPmtt) {
  sim::Platform P = sim::DefaultPlatform();
  P.Topo.PmttRevision = 0;
  P.Topo.PcatRevision = 2;
  sim::ReplacePlatform(P);
  EXPECT_EQ(sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignaturePmtt, nullptr, 0), 0u);
}

// Walks the SMBIOS structures as the system's walker does.
struct SmbiosStructure {
  std::vector<uint8_t> Formatted;
  std::vector<std::string> Strings;
};

std::vector<SmbiosStructure> WalkSmbios(const std::vector<uint8_t> &Raw) {
  std::vector<SmbiosStructure> All;
  EXPECT_GE(Raw.size(), 8u);
  const uint32_t Length = Get32(Raw.data() + 4);
  EXPECT_EQ(Length + 8u, Raw.size());
  const uint8_t *P = Raw.data() + 8;
  const uint8_t *End = P + std::min<size_t>(Length, Raw.size() - 8);
  while (P < End) {
    const size_t Formatted = P[1];
    if (Formatted < 4 || P + Formatted + 2 > End) {
      ADD_FAILURE() << "structure overruns the table";
      break;
    }
    SmbiosStructure S;
    S.Formatted.assign(P, P + Formatted);
    const uint8_t *Q = P + Formatted;
    if (Q[0] == 0 && Q[1] == 0) {
      Q += 2;
    } else {
      while (Q < End && *Q != 0) {
        const uint8_t *Start = Q;
        while (Q < End && *Q != 0) {
          ++Q;
        }
        S.Strings.emplace_back(reinterpret_cast<const char *>(Start), static_cast<size_t>(Q - Start));
        ++Q;
      }
      ++Q;
    }
    All.push_back(S);
    P = Q;
  }
  return All;
}

TEST_F(TablesTest, SmbiosHasAMemoryDeviceForEveryModule) {
  const std::vector<uint8_t> Raw = Fetch(sim::kProviderSmbios, 0);
  EXPECT_EQ(Raw[1], 3);
  EXPECT_EQ(Raw[2], 2);
  const std::vector<SmbiosStructure> All = WalkSmbios(Raw);
  ASSERT_FALSE(All.empty());
  EXPECT_EQ(All.back().Formatted[0], 127);
  const sim::Platform &P = sim::CurrentPlatform();
  std::map<uint16_t, const SmbiosStructure *> Devices;
  for (const SmbiosStructure &S : All) {
    if (S.Formatted[0] == 17) {
      ASSERT_EQ(S.Formatted.size(), 0x54u);
      Devices[Get16(S.Formatted.data() + 2)] = &S;
    }
  }
  ASSERT_EQ(Devices.size(), P.Modules.size() + P.Ddr.size());
  for (const sim::PmemModule &M : P.Modules) {
    ASSERT_EQ(Devices.count(M.PhysicalId), 1u);
    const SmbiosStructure &S = *Devices[M.PhysicalId];
    const uint8_t *F = S.Formatted.data();
    EXPECT_EQ(Get16(F + 0x0C), 0x7FFF);
    EXPECT_EQ(Get32(F + 0x1C), 128u * 1024u);  // extended size in MiB
    EXPECT_EQ(F[0x12], 0x1A);
    EXPECT_NE(Get16(F + 0x13) & 0x1000, 0);  // non-volatile
    EXPECT_EQ(F[0x0E], 0x09);
    ASSERT_GE(S.Strings.size(), 3u);
    EXPECT_EQ(S.Strings.at(F[0x10] - 1).rfind("CPU", 0), 0u);
    EXPECT_EQ(S.Strings.at(F[0x11] - 1).rfind("NODE ", 0), 0u);
    EXPECT_FALSE(S.Strings.at(F[0x17] - 1).empty());
  }
  const SmbiosStructure &Ddr = *Devices[P.Ddr[0].PhysicalId];
  EXPECT_EQ(Get16(Ddr.Formatted.data() + 0x0C), 16u * 1024u);
  EXPECT_EQ(Get16(Ddr.Formatted.data() + 0x13) & 0x1000, 0);
  EXPECT_EQ(Ddr.Strings.at(0), "CPU0_DIMM_A1");
  EXPECT_EQ(Devices[P.Modules[0].PhysicalId]->Strings.at(0), "CPU0_DIMM_A2");
}

TEST_F(TablesTest, TablesFromFilesArePublishedAsGiven) {
  sim::Platform P = sim::DefaultPlatform();
  std::vector<uint8_t> Damaged = sim::BuildNfit(P);
  Damaged[9] ^= 0x55;  // a checksum that no longer holds
  P.Tables[static_cast<int>(sim::TableKind::Nfit)] = {sim::TableSource::FromBytes, Damaged};
  P.Tables[static_cast<int>(sim::TableKind::Pcat)] = {sim::TableSource::Absent, {}};
  sim::ReplacePlatform(P);
  EXPECT_EQ(Acpi(sim::kSignatureNfit), Damaged);
  EXPECT_EQ(sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignaturePcat, nullptr, 0), 0u);
  EXPECT_FALSE(Acpi(sim::kSignaturePmtt).empty());
}

TEST_F(TablesTest, DescriptionWithDiesAndAnotherGeneration) {
  const std::string Text =
      "# two dies per socket, gen 3\n"
      "sockets = 1\n"
      "dies = 2\n"
      "pcat = 0x32\n"
      "pmem.fis = 3.0\n"
      "pmem.subsystem-device = 0x097C\n"
      "pmem.capacity = 256G\n"
      "slot 0.1.1.2.1 = empty\n"
      "slot 0.0.0.0.1 = pmem fis=2.1 capacity=512G serial=0x1234\n";
  sim::ReplacePlatform(sim::ParseDescription(Text, "two-dies"));
  const sim::Platform &P = sim::CurrentPlatform();
  ASSERT_EQ(P.Modules.size(), 11u);
  EXPECT_EQ(P.Modules[0].FisMajor, 2);
  EXPECT_EQ(P.Modules[0].RawCapacity, 512 * sim::GiB);
  EXPECT_EQ(P.Modules[0].SerialNumber, 0x1234u);
  EXPECT_EQ(P.Modules[1].RawCapacity, 256 * sim::GiB);
  // The second die's modules sit in logical socket 1.
  EXPECT_EQ(sim::DeviceHandle(P.Topo, P.Modules[6]) >> 12, 1u);

  std::map<int, int> Pcat;
  for (auto &S : SubTables(Acpi(sim::kSignaturePcat), "PCAT")) {
    Pcat[Get16(S.data())]++;
  }
  EXPECT_EQ(Pcat[6], 2);  // one SKU table per die
  int Dies = 0;
  for (auto &S : SubTables(Acpi(sim::kSignaturePmtt), "PMTT")) {
    Dies += S[0] == 0xFF && GuidText(S.data() + 12) == "A2555053-CDE4-40A5-8076-00E3ABA6CAA7";
  }
  EXPECT_EQ(Dies, 2);
  // Neither die can interleave (sizes differ on one, five modules on the
  // other), so every module gets a range of its own.
  std::map<int, int> Nfit;
  for (auto &S : SubTables(Acpi(sim::kSignatureNfit), "NFIT")) {
    Nfit[Get16(S.data())]++;
  }
  EXPECT_EQ(Nfit[0], 11);
  EXPECT_EQ(Nfit[2], 0);
  EXPECT_EQ(Nfit[1], 11);
}

TEST_F(TablesTest, DescriptionErrorsNameTheLine) {
  struct Case {
    const char *Text;
    const char *Message;
  };
  const Case Cases[] = {
      {"sockets = 2\nsockts = 1\n", "bad:2: unknown setting \"sockts\""},
      {"pmem.fis = 2\n", "bad:1: \"fis\" needs 2 numbers"},
      {"slot 0.0.0.9.0 = pmem\n", "bad:1: the slot lies outside the topology"},
      {"pmem.capacity = 12Q\n", "bad:1: \"12Q\" is not a number"},
      {"sockets = 17\n", "the topology needs"},
      {"pcat = 0x14\n", "PCAT revision 0x14"},
      {"slot 0.0.0.0.1 = pmem part-number=ABCDEFGHIJKLMNOPQRSTU\n", "part number longer than 20"},
      {"just words\n", "bad:1: expected \"key = value\""},
      {"slot 0.0.0.0.0 = empty capacity=1G\n", "an empty slot takes no settings"},
      {"provisioning = mixed\n", "bad:1: provisioning is interleaved, persistent or memorymode"},
  };
  for (const Case &C : Cases) {
    try {
      sim::ParseDescription(C.Text, "bad");
      ADD_FAILURE() << "accepted: " << C.Text;
    } catch (const sim::Error &E) {
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    }
  }
}

}  // namespace
