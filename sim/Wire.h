// Little-endian field access and BCD helpers for the wire formats the
// simulated platform speaks. Every caller has checked the room first.
#ifndef SIM_WIRE_H_
#define SIM_WIRE_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sim::wire {

inline void Put16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline void Put64(uint8_t *p, uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

inline uint16_t Get16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t Get32(const uint8_t *p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t Get64(const uint8_t *p) {
  return static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
}

// Two decimal digits as one BCD byte; values above 99 keep their last two digits.
inline uint8_t ToBcd(unsigned v) {
  v %= 100;
  return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}

inline unsigned FromBcd(uint8_t b) {
  return (b >> 4) * 10u + (b & 0x0Fu);
}

// An interface version word: BCD major in the high byte, BCD minor in the low.
inline uint16_t BcdVersion(uint8_t major, uint8_t minor) {
  return static_cast<uint16_t>((ToBcd(major) << 8) | ToBcd(minor));
}

// Firmware temperature word: bit 15 sign, bits 0-14 magnitude in 1/16 degree.
inline uint16_t EncodeTemperature(int degrees) {
  unsigned magnitude = static_cast<unsigned>(degrees < 0 ? -degrees : degrees);
  uint16_t word = static_cast<uint16_t>((magnitude * 16u) & 0x7FFFu);
  return degrees < 0 ? static_cast<uint16_t>(word | 0x8000u) : word;
}

inline int DecodeTemperature(uint16_t word) {
  int magnitude = static_cast<int>((word & 0x7FFFu) * 625u / 10000u);
  return (word & 0x8000u) ? -magnitude : magnitude;
}

}  // namespace sim::wire

#endif  // SIM_WIRE_H_
