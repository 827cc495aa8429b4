// Platform configuration data: the two partitions a module keeps for the
// platform (1: configuration header and tables, 2: the label storage area),
// stored byte for byte. Reads and writes come in 128-byte (read) and 64-byte
// (write) steps over the small payload, or whole through the large payload.
#include <sim/ModuleFirmware.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

std::vector<uint8_t> *Partition(PmemModule &M, uint8_t Id) {
  switch (Id) {
    case 1: return &M.Pcd1;
    case 2: return &M.Pcd2;
    default: return nullptr;
  }
}

}  // namespace

CommandReply RunPcdGet(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  std::vector<uint8_t> *Data = Partition(M, Q.Input[0]);
  if (Data == nullptr) {
    return Fail(fis::kInvalidParameter);
  }
  if (!MediaAvailable(M)) {
    return Fail(fis::kNoMedia);
  }
  const uint8_t Flags = Q.Input[1];
  const uint32_t Offset = wire::Get32(Q.Input.data() + 2);
  const uint32_t Size = static_cast<uint32_t>(Data->size());
  CommandReply R = Answer128();
  if (Flags & 0x2) {
    wire::Put32(R.Output.data(), Size);
    return R;
  }
  if (Flags & 0x1) {
    if (Offset >= Size) {
      return Fail(fis::kInvalidParameter);
    }
    std::memcpy(R.Output.data(), Data->data() + Offset, std::min<uint32_t>(128, Size - Offset));
    return R;
  }
  if (Q.OverSmbus || Q.LargeMax < Size) {
    return Fail(fis::kUnsupported);
  }
  SetLargeOutput(S, Data->data(), Size);
  return R;
}

CommandReply RunPcdSet(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  std::vector<uint8_t> *Data = Partition(M, Q.Input[0]);
  if (Data == nullptr) {
    return Fail(fis::kInvalidParameter);
  }
  if (!MediaAvailable(M)) {
    return Fail(fis::kNoMedia);
  }
  const uint32_t Offset = wire::Get32(Q.Input.data() + 2);
  const uint32_t Size = static_cast<uint32_t>(Data->size());
  CommandReply R;
  if (Q.Input[1] == 1) {
    if (Offset > Size || Size - Offset < 64) {
      return Fail(fis::kInvalidParameter);
    }
    std::memcpy(Data->data() + Offset, Q.Input.data() + 64, 64);
    M.Counters[1] += 1;   // media writes, in 64-byte lines
    M.Counters[3] += 1;   // write requests
    R.Changed = true;
    return R;
  }
  if (Q.Input[1] != 0 || Offset != 0) {
    return Fail(fis::kInvalidParameter);
  }
  if (Q.OverSmbus || Q.LargeMax < Size) {
    return Fail(fis::kUnsupported);
  }
  // The whole partition comes from the large input area, as the host
  // staged it there.
  const std::vector<uint8_t> &Input = LargeInputArea(S);
  std::memcpy(Data->data(), Input.data(), Size);
  M.Counters[1] += Size / 64;
  M.Counters[3] += 1;
  R.Changed = true;
  return R;
}

}  // namespace sim
