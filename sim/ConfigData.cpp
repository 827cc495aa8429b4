#include <sim/ConfigData.h>
#include <sim/Tables.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstring>

namespace sim::config {

namespace {

constexpr size_t kHeaderSize = sizeof(pcd::ConfigHeader);

uint16_t ChannelWaysCode(size_t Ways) {
  switch (Ways) {
    case 1: return 0x1;
    case 2: return 0x2;
    case 3: return 0x4;
    case 4: return 0x8;
    case 6: return 0x10;
    case 8: return 0x20;
    case 12: return 0x40;
    case 16: return 0x80;
    case 24: return 0x100;
    default: return 0;
  }
}

int ModuleById(const Platform &P, uint16_t PhysicalId) {
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    if (P.Modules[I].PhysicalId == PhysicalId) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

}  // namespace

bool IsAcceptedRevision(uint8_t Revision) {
  switch (Revision) {
    case 0x01: case 0x02: case 0x11: case 0x12: case 0x13: case 0x31: case 0x32:
      return true;
    default:
      return false;
  }
}

View ReadView(const std::vector<uint8_t> &Partition) {
  View V;
  if (Partition.size() < kHeaderSize) {
    return V;
  }
  std::memcpy(&V.Header, Partition.data(), kHeaderSize);
  const pcd::TableHead &H = V.Header.Head;
  V.HeaderValid = std::memcmp(H.Signature, "DMHD", 4) == 0 && H.Length >= kHeaderSize && H.Length <= kDataLimit &&
                  H.Length <= Partition.size() && table::ByteSum(Partition.data(), H.Length) == 0 &&
                  IsAcceptedRevision(H.Revision);
  V.Current = {V.Header.CurrentConfStartOffset, V.Header.CurrentConfDataSize};
  V.Input = {V.Header.ConfInputDataOffset, V.Header.ConfInputDataSize};
  V.Output = {V.Header.ConfOutputDataOffset, V.Header.ConfOutputDataSize};
  return V;
}

bool Inside(const Span &S, size_t PartitionSize) {
  const uint64_t End = static_cast<uint64_t>(S.Offset) + S.Size;
  return S.Present() && S.Offset >= kHeaderSize && End <= kDataLimit && End <= PartitionSize;
}

bool TableValid(const std::vector<uint8_t> &Partition, const Span &S, const char Signature[4], size_t Minimum) {
  if (!Inside(S, Partition.size()) || S.Size < sizeof(pcd::TableHead) || Minimum < sizeof(pcd::TableHead)) {
    return false;
  }
  pcd::TableHead H;
  std::memcpy(&H, Partition.data() + S.Offset, sizeof(H));
  return std::memcmp(H.Signature, Signature, 4) == 0 && H.Length >= Minimum && H.Length <= S.Size &&
         table::ByteSum(Partition.data() + S.Offset, H.Length) == 0 && IsAcceptedRevision(H.Revision);
}

std::vector<uint8_t> TableBytes(const std::vector<uint8_t> &Partition, const Span &S) {
  const uint32_t Length = wire::Get32(Partition.data() + S.Offset + 4);
  return std::vector<uint8_t>(Partition.begin() + S.Offset, Partition.begin() + S.Offset + Length);
}

void SetChecksum(uint8_t *Data, size_t Length, size_t At) {
  Data[At] = 0;
  Data[At] = static_cast<uint8_t>(0x100 - table::ByteSum(Data, Length));
}

uint8_t HeaderRevision(const Topology &T) {
  return T.PcatRevision <= 0x02 ? 0x01 : T.PcatRevision;
}

uint8_t TableRevision(const Topology &T) {
  return T.PcatRevision;
}

pcd::ConfigHeader NewHeader(uint8_t Revision) {
  pcd::ConfigHeader Header{};
  std::memcpy(Header.Head.Signature, "DMHD", 4);
  Header.Head.Length = kHeaderSize;
  Header.Head.Revision = Revision;
  std::memcpy(Header.Head.OemId, "DIMSIM", 6);
  std::memcpy(Header.Head.OemTableId, "SIMPLAT ", 8);
  Header.Head.OemRevision = 1;
  std::memcpy(Header.Head.CreatorId, "DSIM", 4);
  Header.Head.CreatorRevision = 1;
  return Header;
}

pcd::TableHead NewTableHead(const pcd::ConfigHeader &Header, const char Signature[4], uint8_t Revision) {
  pcd::TableHead Head = Header.Head;
  std::memcpy(Head.Signature, Signature, 4);
  Head.Length = 0;
  Head.Revision = Revision;
  Head.Checksum = 0;
  return Head;
}

void AppendIdentification(std::vector<uint8_t> &Out, uint8_t Revision, const PmemModule &M, uint64_t Offset,
                          uint64_t Size) {
  if (Revision <= 0x01) {
    pcd::DimmIdentification1 Entry{};
    Entry.DimmManufacturerId = M.Manufacturer;
    Entry.DimmSerialNumber = M.SerialNumber;
    std::memcpy(Entry.DimmPartNumber, M.PartNumber.data(), std::min<size_t>(M.PartNumber.size(), 20));
    Entry.PartitionOffset = Offset;
    Entry.PmPartitionSize = Size;
    table::Append(Out, Entry);
    return;
  }
  pcd::DimmIdentification2 Entry{};
  Entry.VendorId = M.VendorId;
  if (M.ManufacturingInfoValid != 0) {
    Entry.ManufacturingLocation = M.ManufacturingLocation;
    Entry.ManufacturingDate = M.ManufacturingDate;
  }
  Entry.SerialNumber = M.SerialNumber;
  if (IsNewerRevision(Revision)) {
    Entry.SocketId = static_cast<uint8_t>(M.Where.Socket);
    Entry.DieId = static_cast<uint8_t>(M.Where.Die);
    Entry.ImcId = static_cast<uint8_t>(M.Where.Controller);
    Entry.ChannelId = static_cast<uint8_t>(M.Where.Channel);
    Entry.SlotId = static_cast<uint8_t>(M.Where.Slot);
  }
  Entry.PartitionOffset = Offset;
  Entry.PmPartitionSize = Size;
  table::Append(Out, Entry);
}

int FindModule(const Platform &P, uint8_t Revision, const uint8_t *Entry) {
  if (Revision <= 0x01) {
    pcd::DimmIdentification1 Id;
    std::memcpy(&Id, Entry, sizeof(Id));
    if (Id.DimmSerialNumber == 0) {
      return -1;
    }
    for (size_t I = 0; I < P.Modules.size(); ++I) {
      if (P.Modules[I].SerialNumber == Id.DimmSerialNumber) {
        return static_cast<int>(I);
      }
    }
    return -1;
  }
  pcd::DimmIdentification2 Id;
  std::memcpy(&Id, Entry, sizeof(Id));
  if (Id.SerialNumber == 0 || Id.VendorId == 0) {
    return -1;
  }
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    const PmemModule &M = P.Modules[I];
    if (M.VendorId == Id.VendorId && M.SerialNumber == Id.SerialNumber &&
        (M.ManufacturingInfoValid == 0 ||
         (M.ManufacturingLocation == Id.ManufacturingLocation && M.ManufacturingDate == Id.ManufacturingDate))) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

std::vector<uint8_t> BuildCurrentConfig(const Platform &P, size_t Module, const pcd::ConfigHeader &Header,
                                        uint8_t Revision) {
  const PmemModule &M = P.Modules.at(Module);
  pcd::CurrentConfig Current{};
  Current.Head = NewTableHead(Header, "CCUR", Revision);
  Current.ConfigStatus = M.ConfigStatus;
  Current.VolatileMemSizeIntoSpa = M.VolatileBytes;
  std::vector<uint8_t> Tables;
  for (const PersistentSet &S : P.Sets) {
    const auto Own = std::find_if(S.Members.begin(), S.Members.end(),
                                  [&](const SetMember &E) { return E.PhysicalId == M.PhysicalId; });
    if (Own == S.Members.end()) {
      continue;
    }
    Current.PersistentMemSizeIntoSpa += S.PerModule;
    pcd::InterleaveInformation Info{};
    Info.Head = {pcd::kTypeInterleaveInformation,
                 static_cast<uint16_t>(sizeof(Info) + S.Members.size() * sizeof(pcd::DimmIdentification2))};
    Info.InterleaveSetIndex = S.Index;
    Info.NumOfDimmsInInterleaveSet = static_cast<uint8_t>(S.Members.size());
    Info.InterleaveMemoryType = 2;
    Info.InterleaveChannel = S.ChannelCode;
    Info.InterleaveImc = S.ImcCode;
    if (!IsNewerRevision(Revision)) {
      Info.InterleaveWays = ChannelWaysCode(S.Members.size());
    }
    Info.InterleaveChangeStatus = 0;
    table::Append(Tables, Info);
    for (const SetMember &E : S.Members) {
      const int Index = ModuleById(P, E.PhysicalId);
      if (Index < 0) {
        throw Error("an interleave set names physical id " + std::to_string(E.PhysicalId) + ", which no module has");
      }
      AppendIdentification(Tables, Revision, P.Modules[static_cast<size_t>(Index)], E.PartitionOffset, S.PerModule);
    }
  }
  std::vector<uint8_t> Out;
  table::Append(Out, Current);
  Out.insert(Out.end(), Tables.begin(), Tables.end());
  wire::Put32(Out.data() + 4, static_cast<uint32_t>(Out.size()));
  SetChecksum(Out.data(), Out.size(), 9);
  return Out;
}

void WritePartition(std::vector<uint8_t> &Partition, pcd::ConfigHeader Header, const std::vector<uint8_t> &Current,
                    const std::vector<uint8_t> &Input, const std::vector<uint8_t> &Output) {
  const size_t Total = kHeaderSize + Current.size() + Input.size() + Output.size();
  const size_t Area = std::min<size_t>(kDataLimit, Partition.size());
  if (Total > Area) {
    throw Error("the configuration tables do not fit partition 1");
  }
  std::fill(Partition.begin(), Partition.begin() + static_cast<std::ptrdiff_t>(Area), 0);
  uint32_t At = kHeaderSize;
  auto Place = [&](const std::vector<uint8_t> &Table, uint32_t &Offset, uint32_t &Size) {
    Offset = Table.empty() ? 0 : At;
    Size = static_cast<uint32_t>(Table.size());
    if (!Table.empty()) {
      std::memcpy(Partition.data() + At, Table.data(), Table.size());
      At += static_cast<uint32_t>(Table.size());
    }
  };
  Place(Current, Header.CurrentConfStartOffset, Header.CurrentConfDataSize);
  Place(Input, Header.ConfInputDataOffset, Header.ConfInputDataSize);
  Place(Output, Header.ConfOutputDataOffset, Header.ConfOutputDataSize);
  Header.Head.Length = kHeaderSize;
  std::memcpy(Partition.data(), &Header, kHeaderSize);
  SetChecksum(Partition.data(), kHeaderSize, offsetof(pcd::TableHead, Checksum));
}

}  // namespace sim::config
