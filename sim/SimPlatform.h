// The simulated platform as the operating-system layer sees it: the same
// three services that the firmware and the pass-through driver offer on a real
// machine, shaped like the calls they stand in for.
#ifndef SIM_SIM_PLATFORM_H_
#define SIM_SIM_PLATFORM_H_

#include <cstdint>
#include <cstddef>

namespace sim {

// One control request to the module device "\\.\PhysicalNvdimm<Handle>" (the
// low 16 bits of its device handle). False when no such device exists or the
// request cannot be carried out (as a failed open or control call would be):
// an unknown control code, a request whose framing, sizes or command family
// are wrong, a reply buffer below 40 bytes, an interface that is down, or a
// module that does not respond. Otherwise the reply buffer's status words,
// output length and output are written (the output cut to the buffer) and
// *BytesReturned is 36 + the output length; a module that refuses the
// command answers general status 1 with its firmware status as the extended
// status. *BytesReturned (when given) is 0 on failure.
bool DeviceIoControl(uint16_t DeviceHandle, uint32_t ControlCode,
                     const void *Request, uint32_t RequestSize,
                     void *Reply, uint32_t ReplySize, uint32_t *BytesReturned);

// One firmware table, like the firmware-table query: Provider is 'ACPI' or
// 'RSMB' as a big-endian four-character code, TableId the ACPI signature as a
// little-endian four-character code (0 for RSMB). Returns the table's size;
// copies it only when Buffer is given and BufferSize is at least that size.
// 0 when there is no such table (or the platform's state cannot be read).
uint32_t GetSystemFirmwareTable(uint32_t Provider, uint32_t TableId,
                                void *Buffer, uint32_t BufferSize);

// The version text of the simulated pass-through driver ("0.0.0.0" when the
// platform's state cannot be read); valid until the next call.
const char *DriverVersion();

}  // namespace sim

#endif  // SIM_SIM_PLATFORM_H_
