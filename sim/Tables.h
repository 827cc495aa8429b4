// The platform firmware's tables, generated from the model.
#ifndef SIM_TABLES_H_
#define SIM_TABLES_H_

#include <sim/Platform.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sim {

// Four-character codes of the firmware-table query.
constexpr uint32_t kProviderAcpi = 0x41435049;   // 'ACPI' read big-endian
constexpr uint32_t kProviderSmbios = 0x52534D42; // 'RSMB'
constexpr uint32_t kSignatureNfit = 0x5449464E;  // "NFIT" read little-endian
constexpr uint32_t kSignaturePcat = 0x54414350;  // "PCAT"
constexpr uint32_t kSignaturePmtt = 0x54544D50;  // "PMTT"

std::vector<uint8_t> BuildNfit(const Platform &P);
std::vector<uint8_t> BuildPcat(const Platform &P);
// Empty when the platform has no PMTT.
std::vector<uint8_t> BuildPmtt(const Platform &P);
// The firmware-table query's form: calling method, major, minor, DMI
// revision, UINT32 length, then the structure table.
std::vector<uint8_t> BuildSmbios(const Platform &P);

// The table as the firmware-table query returns it: the override when one
// is set, else the generated one; empty when the platform has none.
std::vector<uint8_t> FirmwareTable(const Platform &P, TableKind Kind);

// Which table a query names, or false for any other.
bool TableForQuery(uint32_t Provider, uint32_t TableId, TableKind *Kind);

namespace table {

// Appends a packed structure's bytes.
template <class T>
void Append(std::vector<uint8_t> &Out, const T &Value) {
  const size_t At = Out.size();
  Out.resize(At + sizeof(T));
  std::memcpy(Out.data() + At, &Value, sizeof(T));
}

inline void AppendBytes(std::vector<uint8_t> &Out, const void *Data, size_t Size) {
  const uint8_t *Bytes = static_cast<const uint8_t *>(Data);
  Out.insert(Out.end(), Bytes, Bytes + Size);
}

// Starts an ACPI table: its 40-byte head with the signature and revision.
std::vector<uint8_t> BeginAcpiTable(const char Signature[4], uint8_t Revision, uint32_t Word);

// Writes the length into the header and makes the bytes sum to zero.
void FinishAcpiTable(std::vector<uint8_t> &Table);

// Sum of all bytes modulo 256.
uint8_t ByteSum(const uint8_t *Data, size_t Size);

// The GUIDs the tables carry, in table byte order.
extern const uint8_t kPersistentMemoryGuid[16];
extern const uint8_t kVolatileMemoryGuid[16];
extern const uint8_t kDieUuid[16];
extern const uint8_t kChannelUuid[16];
extern const uint8_t kSlotUuid[16];

}  // namespace table

}  // namespace sim

#endif  // SIM_TABLES_H_
