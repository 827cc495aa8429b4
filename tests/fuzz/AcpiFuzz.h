// The input form of the platform-table fuzz target, shared with its seed
// writer: a selector byte, a flags byte, then the table bytes.

#ifndef TESTS_FUZZ_ACPI_FUZZ_H_
#define TESTS_FUZZ_ACPI_FUZZ_H_

#include <cstdint>

namespace acpifuzz {

enum Target : uint8_t {
  kNfit = 0,
  kPcat = 1,
  kPmtt = 2,
  kSmbios = 3,
  kTargets = 4,
};

// Flags: make the header's length the input's, make the checksum valid.
// Without them almost every input would stop at the first two checks.
constexpr uint8_t kFixLength = 0x01;
constexpr uint8_t kFixChecksum = 0x02;

}  // namespace acpifuzz

#endif  // TESTS_FUZZ_ACPI_FUZZ_H_
