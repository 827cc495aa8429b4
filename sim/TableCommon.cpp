#include <sim/TableLayouts.h>
#include <sim/Tables.h>

namespace sim {

namespace table {

const uint8_t kPersistentMemoryGuid[16] = {0x79, 0xD3, 0xF0, 0x66, 0xF3, 0xB4, 0x74, 0x40,
                                           0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB};
const uint8_t kVolatileMemoryGuid[16] = {0x4F, 0x94, 0x05, 0x73, 0xDA, 0xFD, 0xE3, 0x44,
                                         0xB1, 0x6C, 0x3F, 0x22, 0xD2, 0x52, 0xE5, 0xD0};
const uint8_t kDieUuid[16] = {0x53, 0x50, 0x55, 0xA2, 0xE4, 0xCD, 0xA5, 0x40,
                              0x80, 0x76, 0x00, 0xE3, 0xAB, 0xA6, 0xCA, 0xA7};
const uint8_t kChannelUuid[16] = {0x81, 0x92, 0xBF, 0x23, 0x9C, 0xE6, 0x1F, 0x47,
                                  0xB2, 0x99, 0xB0, 0x98, 0x2B, 0x2F, 0x55, 0xF9};
const uint8_t kSlotUuid[16] = {0x68, 0x2A, 0xCB, 0xFD, 0x03, 0xC2, 0x12, 0x43,
                               0xB2, 0x91, 0xB8, 0xE8, 0x62, 0x86, 0xC2, 0xC1};

std::vector<uint8_t> BeginAcpiTable(const char Signature[4], uint8_t Revision, uint32_t Word) {
  layout::AcpiTableHead Head{};
  std::memcpy(Head.Header.Signature, Signature, 4);
  Head.Header.Revision = Revision;
  std::memcpy(Head.Header.OemId, "DIMSIM", 6);
  std::memcpy(Head.Header.OemTableId, "SIMPLAT ", 8);
  Head.Header.OemRevision = 1;
  std::memcpy(Head.Header.CreatorId, "DSIM", 4);
  Head.Header.CreatorRevision = 1;
  Head.Word = Word;
  std::vector<uint8_t> Table;
  Append(Table, Head);
  return Table;
}

uint8_t ByteSum(const uint8_t *Data, size_t Size) {
  uint8_t Sum = 0;
  for (size_t I = 0; I < Size; ++I) {
    Sum = static_cast<uint8_t>(Sum + Data[I]);
  }
  return Sum;
}

void FinishAcpiTable(std::vector<uint8_t> &Table) {
  const uint32_t Length = static_cast<uint32_t>(Table.size());
  std::memcpy(Table.data() + offsetof(layout::AcpiHeader, Length), &Length, 4);
  Table[offsetof(layout::AcpiHeader, Checksum)] = 0;
  Table[offsetof(layout::AcpiHeader, Checksum)] = static_cast<uint8_t>(0x100 - ByteSum(Table.data(), Table.size()));
}

}  // namespace table

bool TableForQuery(uint32_t Provider, uint32_t TableId, TableKind *Kind) {
  if (Provider == kProviderSmbios) {
    *Kind = TableKind::Smbios;
    return TableId == 0;
  }
  if (Provider != kProviderAcpi) {
    return false;
  }
  switch (TableId) {
    case kSignatureNfit: *Kind = TableKind::Nfit; return true;
    case kSignaturePcat: *Kind = TableKind::Pcat; return true;
    case kSignaturePmtt: *Kind = TableKind::Pmtt; return true;
    default: return false;
  }
}

std::vector<uint8_t> FirmwareTable(const Platform &P, TableKind Kind) {
  const TableOverride &Override = P.Tables[static_cast<int>(Kind)];
  if (Override.Source == TableSource::FromBytes) {
    return Override.Bytes;
  }
  if (Override.Source == TableSource::Absent) {
    return {};
  }
  switch (Kind) {
    case TableKind::Nfit: return BuildNfit(P);
    case TableKind::Pcat: return BuildPcat(P);
    case TableKind::Pmtt: return BuildPmtt(P);
    case TableKind::Smbios: return BuildSmbios(P);
  }
  return {};
}

}  // namespace sim
