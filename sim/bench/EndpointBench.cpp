// Cost of one pass-through request at the simulated endpoint: small
// commands, large-payload chunks, and a whole large read as the host runs it.
#include <sim/Sim.h>
#include <sim/SimPlatform.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Frame copies these 16 bytes unchanged to offset 8 of every request.
const uint8_t kFamily[16] = {0x30, 0xAC, 0x09, 0x43, 0x11, 0x0D, 0xE4, 0x11,
                             0x91, 0x91, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};

// Writes the value in the host's own byte order; memcpy puts no alignment demand on P.
void Put32(uint8_t *P, uint32_t V) {
  std::memcpy(P, &V, 4);
}

// A request framed as the host frames it.
std::vector<uint8_t> Frame(uint8_t Opcode, uint8_t SubOpcode, const std::vector<uint8_t> &Input) {
  // The counted part starts at offset 28: 8 bytes for the command word and the input size, then
  // the input, and never less than 12. An empty input gives 12 and a 40-byte request; an 8-byte
  // input gives 16 and a 44-byte request.
  const uint32_t Data = std::max<uint32_t>(static_cast<uint32_t>(Input.size()) + 8, 12);
  std::vector<uint8_t> Request(28 + Data, 0);
  Put32(Request.data(), 32);
  Put32(Request.data() + 4, static_cast<uint32_t>(Request.size()));
  std::memcpy(Request.data() + 8, kFamily, 16);
  Put32(Request.data() + 24, Data);
  // The opcode takes the low byte and the sub-opcode the next one: 0xFD with 0x02 gives 0x02FD.
  Put32(Request.data() + 28, Opcode | (SubOpcode << 8));
  Put32(Request.data() + 32, static_cast<uint32_t>(Input.size()));
  std::memcpy(Request.data() + 36, Input.data(), Input.size());
  return Request;
}

struct Fixture {
  Fixture() {
    char Template[] = "/tmp/dimcfg-sim-bench-XXXXXX";
    const char *Dir = mkdtemp(Template);
    if (Dir == nullptr) {
      std::abort();
    }
    Directory = Dir;
    // Must come before the first CurrentPlatform call, so that the platform is looked up in the
    // new directory and not in the user's own.
    sim::UseStateDirectory(Directory);
    sim::CurrentPlatform();
    Handle = sim::ShortHandle(sim::CurrentPlatform().Topo, sim::CurrentPlatform().Modules.front());
  }
  std::string Directory;
  uint16_t Handle = 0;
};

// The benchmarks of this program share one platform, built at the first call. The fixture keeps
// the handle by value, so it stays usable after BM_LoadState drops the loaded platform.
Fixture &Setup() {
  static Fixture F;
  return F;
}

// Reply's size is the room offered for the answer, so the caller must size it beforehand. A
// refused call ends the program, so that failed requests are not timed as good ones.
void Send(uint16_t Handle, const std::vector<uint8_t> &Request, std::vector<uint8_t> &Reply) {
  uint32_t Returned = 0;
  if (!sim::DeviceIoControl(Handle, 0x59D80C, Request.data(), static_cast<uint32_t>(Request.size()), Reply.data(),
                            static_cast<uint32_t>(Reply.size()), &Returned)) {
    std::abort();
  }
}

void BM_Identify(benchmark::State &State) {
  Fixture &F = Setup();
  const std::vector<uint8_t> Request = Frame(0x01, 0x00, {});
  // Allocated once, ahead of the loop, so that only the request itself is timed.
  std::vector<uint8_t> Reply(28 + 128 + 8);
  for (auto _ : State) {
    Send(F.Handle, Request, Reply);
    benchmark::DoNotOptimize(Reply.data());
  }
}
BENCHMARK(BM_Identify);

void BM_SmartAndHealth(benchmark::State &State) {
  Fixture &F = Setup();
  const std::vector<uint8_t> Request = Frame(0x08, 0x00, {});
  std::vector<uint8_t> Reply(28 + 128 + 8);
  for (auto _ : State) {
    Send(F.Handle, Request, Reply);
    benchmark::DoNotOptimize(Reply.data());
  }
}
BENCHMARK(BM_SmartAndHealth);

void BM_ReadChunk(benchmark::State &State) {
  Fixture &F = Setup();
  const uint32_t Length = static_cast<uint32_t>(State.range(0));
  // Two words, the length and then the offset. The offset stays 0, so every iteration reads the
  // same first chunk.
  std::vector<uint8_t> Input(8);
  Put32(Input.data(), Length);
  const std::vector<uint8_t> Request = Frame(0xFD, 0x02, Input);
  std::vector<uint8_t> Reply(28 + Length + 8);
  for (auto _ : State) {
    Send(F.Handle, Request, Reply);
    benchmark::DoNotOptimize(Reply.data());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * Length);
}
BENCHMARK(BM_ReadChunk)->Arg(128)->Arg(4096);

void BM_WriteChunk(benchmark::State &State) {
  Fixture &F = Setup();
  // The length and an offset of 0 take the first 8 bytes; the 4096 bytes to write follow and are
  // all zero.
  std::vector<uint8_t> Input(4096 + 8);
  Put32(Input.data(), 4096);
  const std::vector<uint8_t> Request = Frame(0xFD, 0x01, Input);
  std::vector<uint8_t> Reply(28 + 12);
  for (auto _ : State) {
    Send(F.Handle, Request, Reply);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * 4096);
}
BENCHMARK(BM_WriteChunk);

// A whole 128 KiB partition read through the large payload: the command,
// the limits query and 32 chunk reads.
void BM_LargePartitionRead(benchmark::State &State) {
  Fixture &F = Setup();
  std::vector<uint8_t> Get(128, 0);
  Get[0] = 2;
  const std::vector<uint8_t> Command = Frame(0x06, 0x01, Get);
  const std::vector<uint8_t> Limits = Frame(0xFD, 0x00, std::vector<uint8_t>(128, 0));
  std::vector<std::vector<uint8_t>> Chunks;
  // The chunk requests are framed ahead of the loop to keep that work out of the timing: 131072 /
  // 4096 = 32 requests, with offsets 0, 4096 and so on up to 126976.
  for (uint32_t Offset = 0; Offset < 128 * 1024; Offset += 4096) {
    std::vector<uint8_t> Input(8);
    Put32(Input.data(), 4096);
    Put32(Input.data() + 4, Offset);
    Chunks.push_back(Frame(0xFD, 0x02, Input));
  }
  // One buffer serves all three kinds of request, so it has room for the largest answer, a
  // 4096-byte chunk.
  std::vector<uint8_t> Reply(28 + 4096 + 8);
  for (auto _ : State) {
    Send(F.Handle, Command, Reply);
    Send(F.Handle, Limits, Reply);
    for (const std::vector<uint8_t> &Chunk : Chunks) {
      Send(F.Handle, Chunk, Reply);
    }
  }
  // Counts the partition's bytes only, though the time also covers the command and the limits
  // query.
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * 128 * 1024);
}
BENCHMARK(BM_LargePartitionRead);

// Loading the state from the directory, as every process does once.
void BM_LoadState(benchmark::State &State) {
  // Needed for its effect alone: it selects the state directory and makes the platform.
  Fixture &F = Setup();
  // The state has to be on disk before the loop, since each Forget drops the copy in memory and
  // the next CurrentPlatform call loads it again.
  sim::Flush();
  for (auto _ : State) {
    sim::Forget();
    benchmark::DoNotOptimize(sim::CurrentPlatform().Modules.size());
  }
  (void)F;
}
BENCHMARK(BM_LoadState);

}  // namespace

BENCHMARK_MAIN();
