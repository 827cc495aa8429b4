// Test support for the simulated platform: a fresh state directory per
// test, and requests framed the way the host's pass-through frames them.
#ifndef TESTS_SIM_SIM_TEST_SUPPORT_H_
#define TESTS_SIM_SIM_TEST_SUPPORT_H_

#include <sim/Platform.h>
#include <sim/Sim.h>
#include <sim/SimPlatform.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace simtest {

constexpr uint32_t kControlCode = 0x59D80C;
inline const uint8_t kFamily[16] = {0x30, 0xAC, 0x09, 0x43, 0x11, 0x0D, 0xE4, 0x11,
                                    0x91, 0x91, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};

inline void Put16(uint8_t *P, uint16_t V) { std::memcpy(P, &V, 2); }
inline void Put32(uint8_t *P, uint32_t V) { std::memcpy(P, &V, 4); }
inline void Put64(uint8_t *P, uint64_t V) { std::memcpy(P, &V, 8); }
inline uint16_t Get16(const uint8_t *P) { uint16_t V; std::memcpy(&V, P, 2); return V; }
inline uint32_t Get32(const uint8_t *P) { uint32_t V; std::memcpy(&V, P, 4); return V; }
inline uint64_t Get64(const uint8_t *P) { uint64_t V; std::memcpy(&V, P, 8); return V; }

// The request buffer: data size D = n + 8, at least 12; 28 + D bytes.
inline std::vector<uint8_t> Frame(uint8_t Opcode, uint8_t SubOpcode, const std::vector<uint8_t> &Input) {
  const uint32_t Data = std::max<uint32_t>(static_cast<uint32_t>(Input.size()) + 8, 12);
  std::vector<uint8_t> Request(28 + Data, 0);
  Put32(Request.data(), 32);
  Put32(Request.data() + 4, static_cast<uint32_t>(Request.size()));
  std::memcpy(Request.data() + 8, kFamily, 16);
  Put32(Request.data() + 24, Data);
  Put32(Request.data() + 28, static_cast<uint32_t>(Opcode) | (static_cast<uint32_t>(SubOpcode) << 8));
  Put32(Request.data() + 32, static_cast<uint32_t>(Input.size()));
  if (!Input.empty()) {
    std::memcpy(Request.data() + 36, Input.data(), Input.size());
  }
  return Request;
}

// The SMBus wrap of a command.
inline std::vector<uint8_t> Wrap(uint8_t Opcode, uint8_t SubOpcode, const std::vector<uint8_t> &Input) {
  std::vector<uint8_t> Wrapped(140, 0);
  Wrapped[0] = Opcode;
  Wrapped[1] = SubOpcode;
  Wrapped[2] = 1;
  Put32(Wrapped.data() + 8, 1000);
  std::copy_n(Input.begin(), std::min<size_t>(Input.size(), 128), Wrapped.begin() + 12);
  return Wrapped;
}

struct Reply {
  bool Ok = false;             // the control call succeeded
  uint32_t Returned = 0;
  uint16_t General = 0;
  uint16_t Extended = 0;
  uint32_t Length = 0;
  std::vector<uint8_t> Data;   // the output, Length bytes
};

inline Reply SendRaw(uint16_t Handle, const std::vector<uint8_t> &Request, uint32_t ReplySize,
                     uint32_t ControlCode = kControlCode) {
  std::vector<uint8_t> Buffer(ReplySize, 0);
  Reply R;
  R.Ok = sim::DeviceIoControl(Handle, ControlCode, Request.data(), static_cast<uint32_t>(Request.size()),
                              Buffer.data(), ReplySize, &R.Returned);
  if (R.Ok && ReplySize >= 36) {
    R.General = Get16(Buffer.data() + 28);
    R.Extended = Get16(Buffer.data() + 30);
    R.Length = Get32(Buffer.data() + 32);
    if (R.Length <= ReplySize - 36) {
      R.Data.assign(Buffer.begin() + 36, Buffer.begin() + 36 + R.Length);
    }
  }
  return R;
}

// One command with a reply capacity K (the buffer is 28 + max(K + 8, 12)).
inline Reply Send(uint16_t Handle, uint8_t Opcode, uint8_t SubOpcode, const std::vector<uint8_t> &Input = {},
                  uint32_t Capacity = 128) {
  return SendRaw(Handle, Frame(Opcode, SubOpcode, Input), 28 + std::max<uint32_t>(Capacity + 8, 12));
}

inline Reply SendWrapped(uint16_t Handle, uint8_t Opcode, uint8_t SubOpcode, const std::vector<uint8_t> &Input = {}) {
  return Send(Handle, 0xFD, 0x05, Wrap(Opcode, SubOpcode, Input));
}

// A 128-byte input with the given leading bytes.
inline std::vector<uint8_t> Payload(std::initializer_list<uint8_t> Leading) {
  std::vector<uint8_t> P(128, 0);
  std::copy(Leading.begin(), Leading.end(), P.begin());
  return P;
}

// The host's large-input sequence: limits query, then full chunks.
inline bool WriteLarge(uint16_t Handle, const std::vector<uint8_t> &Bytes) {
  const Reply Limits = Send(Handle, 0xFD, 0x00, std::vector<uint8_t>(128, 0));
  if (!Limits.Ok || Limits.General != 0 || Limits.Data.size() < 12) {
    return false;
  }
  const uint32_t Chunk = Get32(Limits.Data.data() + 8);
  if (Chunk == 0 || Bytes.size() > Get32(Limits.Data.data())) {
    return false;
  }
  for (uint32_t Offset = 0; Offset < Bytes.size(); Offset += Chunk) {
    std::vector<uint8_t> Input(Chunk + 8, 0);
    Put32(Input.data(), Chunk);
    Put32(Input.data() + 4, Offset);
    std::memcpy(Input.data() + 8, Bytes.data() + Offset, std::min<size_t>(Chunk, Bytes.size() - Offset));
    const Reply R = Send(Handle, 0xFD, 0x01, Input, 0);
    if (!R.Ok || R.General != 0) {
      return false;
    }
  }
  return true;
}

// The host's large-output sequence; empty on failure.
inline std::vector<uint8_t> ReadLarge(uint16_t Handle, uint32_t Size) {
  const Reply Limits = Send(Handle, 0xFD, 0x00, std::vector<uint8_t>(128, 0));
  if (!Limits.Ok || Limits.General != 0 || Size > Get32(Limits.Data.data())) {
    return {};
  }
  const uint32_t Chunk = Get32(Limits.Data.data() + 8);
  std::vector<uint8_t> Out;
  for (uint32_t Offset = 0; Offset < Size;) {
    const uint32_t Length = std::min(Chunk, Size - Offset);
    std::vector<uint8_t> Input(8);
    Put32(Input.data(), Length);
    Put32(Input.data() + 4, Offset);
    const Reply R = Send(Handle, 0xFD, 0x02, Input, Length);
    if (!R.Ok || R.General != 0 || R.Data.size() != Length) {
      return {};
    }
    Out.insert(Out.end(), R.Data.begin(), R.Data.end());
    Offset += Length;
  }
  return Out;
}

// Every test starts from its own state directory with the default platform
// (or the one it installs).
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mScratch = std::make_unique<testsupport::TemporaryDirectory>("dimcfg-sim-test-");
    Directory = mScratch->Root().string();
    sim::UseStateDirectory(Directory);
  }

  void TearDown() override {
    sim::Forget();
    mScratch.reset();
  }

  // Installs a platform whose every persistent module went through Edit.
  template <class F>
  void EditModules(F Edit) {
    sim::Platform P = sim::DefaultPlatform();
    for (sim::PmemModule &M : P.Modules) {
      Edit(M);
    }
    sim::ReplacePlatform(P);
  }

  static uint16_t Handle(size_t Index = 0) {
    const sim::Platform &P = sim::CurrentPlatform();
    return sim::ShortHandle(P.Topo, P.Modules.at(Index));
  }

  static sim::PmemModule &Module(size_t Index = 0) {
    return sim::CurrentPlatform().Modules.at(Index);
  }

  std::string Directory;

 private:
  std::unique_ptr<testsupport::TemporaryDirectory> mScratch;
};

}  // namespace simtest

#endif  // TESTS_SIM_SIM_TEST_SUPPORT_H_
