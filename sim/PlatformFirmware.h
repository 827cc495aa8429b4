// The platform firmware's boot: what it leaves in the modules' platform
// configuration partition 1, how it lays the modules into the system
// physical address space, and what a power cycle does to the modules.
//
// The first boot of a new platform configures every module by the
// description's provisioning and writes a configuration header and a current
// configuration ("CCUR") into its partition 1. Every later boot applies each
// configuration input ("CIN_") that no output ("COUT") of the same sequence
// number answers yet: it validates the input, answers it with an output of
// its sequence number and a status, and, when the input and those of every
// member of its interleave sets can be applied, writes the new current
// configuration and maps the new sets. An input that is refused changes
// nothing but its output. Staged firmware becomes the running firmware.
#ifndef SIM_PLATFORM_FIRMWARE_H_
#define SIM_PLATFORM_FIRMWARE_H_

#include <sim/Platform.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// The App Direct interleave alignment the platform publishes (2^26 bytes):
// set parts and their offsets within a partition are multiples of it.
constexpr unsigned kInterleaveAlignmentShift = 26;
constexpr uint64_t kInterleaveAlignment = 1ull << kInterleaveAlignmentShift;

// The channel and memory-controller interleave code the platform recommends
// (4 KiB), written into the sets it provisions itself.
constexpr uint8_t kRecommendedInterleaveCode = 0x40;

// Statuses the platform firmware writes. A configuration output's
// ValidationStatus says whether the input was applied; the status fields of
// its copies of the input's extension tables say which part failed.
namespace boot {
constexpr uint8_t kInputApplied = 1;
constexpr uint8_t kInputBadTable = 6;          // the input's own head: signature, length, checksum, revision
constexpr uint8_t kInputBadStructure = 7;      // its extension tables: lengths, unknown types, repeats
constexpr uint8_t kInputRefused = 8;           // its content; the extension tables tell which

constexpr uint32_t kPartitionApplied = 1;
constexpr uint32_t kPartitionTooLarge = 3;     // beyond the module's capacity
constexpr uint32_t kPartitionMisaligned = 4;   // not whole 4 KiB pages
constexpr uint32_t kPartitionNotApplied = 8;   // another part was refused

constexpr uint8_t kInterleaveApplied = 1;
constexpr uint8_t kInterleaveBadSize = 3;        // parts empty, unaligned, unequal, overlapping or too large
constexpr uint8_t kInterleaveBadMembers = 4;     // way count, a member twice, the module itself missing, index taken
constexpr uint8_t kInterleaveTooMany = 5;        // more than two sets on the module
constexpr uint8_t kInterleaveMemberMissing = 9;  // a member is not on the platform
constexpr uint8_t kInterleaveMemberDisagrees = 10;  // a member's own input does not describe the same set
constexpr uint8_t kInterleaveOtherDie = 11;      // members on different dies
constexpr uint8_t kInterleaveNotApplied = 12;    // another part of this or of a member's input was refused

// Current-configuration statuses (CCUR ConfigStatus).
constexpr uint8_t kConfigValid = 1;
constexpr uint8_t kConfigBrokenInterleave = 3;   // a member of one of its sets was configured anew
}  // namespace boot

// What a boot did, one line per module event.
struct BootEvent {
  uint16_t DeviceHandle = 0;
  std::string Text;
};

struct BootReport {
  std::vector<BootEvent> Events;
};

// Interleave-way counts the platform maps.
bool IsSupportedWays(size_t Ways);

// The App Direct sets the first boot makes from the modules' persistent
// partitions and the platform's provisioning.
std::vector<PersistentSet> DefaultSets(const Platform &P);

// The first boot of a platform that has not booted yet (nothing otherwise):
// lays out the default sets and writes every module's configuration header
// and current configuration. Throws Error when the result is inconsistent.
void FirstBoot(Platform &P);

// One boot (the first one included, when due): firmware activation, the
// power-cycle bookkeeping and the configuration inputs. Throws Error only
// when the model itself is inconsistent; work on a copy to stay atomic.
BootReport BootPlatform(Platform &P);

}  // namespace sim

#endif  // SIM_PLATFORM_FIRMWARE_H_
