// Reading and writing a module's platform configuration partition 1 the way
// the platform firmware does. Internal to sim/.
#ifndef SIM_CONFIG_DATA_H_
#define SIM_CONFIG_DATA_H_

#include <sim/ConfigDataLayouts.h>
#include <sim/Platform.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim::config {

// The part of partition 1 that holds the header and its tables: what the
// management software reads back (it refuses anything ending later).
constexpr uint32_t kDataLimit = 64 * 1024;

// Where a table lies, as the header says.
struct Span {
  uint32_t Offset = 0;
  uint32_t Size = 0;

  bool Present() const { return Offset != 0 && Size != 0; }
};

// The header and the three table spans. Spans are as written: check them
// with Inside before reading.
struct View {
  bool HeaderValid = false;
  pcd::ConfigHeader Header{};
  Span Current;
  Span Input;
  Span Output;
};

// Revisions of the header and the tables that the platform accepts.
bool IsAcceptedRevision(uint8_t Revision);

// Revisions 0x1x and 0x3x: identification entries carry the location.
inline bool IsNewerRevision(uint8_t Revision) {
  return Revision >= 0x11;
}

View ReadView(const std::vector<uint8_t> &Partition);

// The span lies behind the header and inside the data area.
bool Inside(const Span &S, size_t PartitionSize);

// A table at a span that Inside accepted: its signature, a Length of at
// least Minimum and at most the span, the checksum over Length and an
// accepted revision.
bool TableValid(const std::vector<uint8_t> &Partition, const Span &S, const char Signature[4], size_t Minimum);

// The Length bytes of a table that TableValid accepted.
std::vector<uint8_t> TableBytes(const std::vector<uint8_t> &Partition, const Span &S);

// Makes the bytes sum to zero through the byte at At.
void SetChecksum(uint8_t *Data, size_t Length, size_t At);

// The platform's own header and table heads (its OEM fields).
pcd::ConfigHeader NewHeader(uint8_t Revision);
pcd::TableHead NewTableHead(const pcd::ConfigHeader &Header, const char Signature[4], uint8_t Revision);

// The revisions of what the platform writes on its own: the header's and
// the tables' (both from the PCAT revision).
uint8_t HeaderRevision(const Topology &T);
uint8_t TableRevision(const Topology &T);

// The current configuration of a module as the platform's model has it:
// its status, its mapped sizes and one interleave information table per set
// it belongs to, identification entries in the given revision.
std::vector<uint8_t> BuildCurrentConfig(const Platform &P, size_t Module, const pcd::ConfigHeader &Header,
                                        uint8_t Revision);

// One identification entry for a module in a table of the given revision.
void AppendIdentification(std::vector<uint8_t> &Out, uint8_t Revision, const PmemModule &M, uint64_t Offset,
                          uint64_t Size);

// The module an identification entry names (revision 1 by serial number,
// later ones by the unique identifier), or -1.
int FindModule(const Platform &P, uint8_t Revision, const uint8_t *Entry);

// Writes partition 1 anew: the header, then each non-empty table in turn,
// the header's spans pointing at them; the rest of the data area zero.
void WritePartition(std::vector<uint8_t> &Partition, pcd::ConfigHeader Header, const std::vector<uint8_t> &Current,
                    const std::vector<uint8_t> &Input, const std::vector<uint8_t> &Output);

}  // namespace sim::config

#endif  // SIM_CONFIG_DATA_H_
