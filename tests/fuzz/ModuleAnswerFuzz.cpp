// libFuzzer target of module answers: one mailbox command's answer replaced
// by the input on its way back from the simulated platform, for every
// module, while a whole command line that reads it runs in this process.
// The first byte chooses the command and the command line; the rest is the
// answer's output payload (at most the 128 bytes of a small payload).
//
// The replacement sits between the operating-system layer and the
// simulated platform: the link wraps sim::DeviceIoControl.

#include "FuzzCli.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Case {
  uint8_t                   Opcode;
  uint8_t                   SubOpcode;
  std::vector<std::string>  Args;
};

const Case  kCases[] = {
  { 0x01, 0x00, { "show", "-a", "-dimm" } },           // identify
  { 0x01, 0x01, { "show", "-a", "-dimm" } },           // device characteristics
  { 0x02, 0x00, { "show", "-a", "-dimm" } },           // security state
  { 0x04, 0x02, { "show", "-a", "-dimm" } },           // power management policy
  { 0x06, 0x02, { "show", "-memoryresources" } },      // partition info
  { 0x08, 0x00, { "show", "-sensor" } },               // health
  { 0x08, 0x01, { "show", "-firmware" } },             // firmware image info
  { 0x08, 0x03, { "show", "-performance" } },          // memory info
  { 0x08, 0x04, { "show", "-a", "-dimm" } },           // long operation status
};

// The request's command word and the reply's output length and data, as the
// platform's device frames them.
constexpr size_t  kCommandAt = 28;
constexpr size_t  kLengthAt  = 32;
constexpr size_t  kDataAt    = 36;

const Case     *gCase = nullptr;
const uint8_t  *gAnswer = nullptr;
size_t         gAnswerSize = 0;

void
Put32 (uint8_t *pBytes, uint32_t Value)
{
  for (int Index = 0; Index < 4; Index++) {
    pBytes[Index] = static_cast<uint8_t>(Value >> (8 * Index));
  }
}

}  // namespace

extern "C" bool __real__ZN3sim15DeviceIoControlEtjPKvjPvjPj (uint16_t, uint32_t, const void *, uint32_t, void *, uint32_t,
                                                              uint32_t *);

extern "C" bool
__wrap__ZN3sim15DeviceIoControlEtjPKvjPvjPj (uint16_t DeviceHandle, uint32_t ControlCode, const void *pRequest,
                                             uint32_t RequestSize, void *pReply, uint32_t ReplySize,
                                             uint32_t *pBytesReturned)
{
  const bool  Delivered = __real__ZN3sim15DeviceIoControlEtjPKvjPvjPj (DeviceHandle, ControlCode, pRequest, RequestSize,
                                                                      pReply, ReplySize, pBytesReturned);
  auto        *pOut     = static_cast<uint8_t *>(pReply);
  const auto  *pIn      = static_cast<const uint8_t *>(pRequest);

  // Only a delivered, successful answer of the chosen command is replaced.
  if (!Delivered || gCase == nullptr || RequestSize < kDataAt || ReplySize < kDataAt ||
      pIn[kCommandAt] != gCase->Opcode || pIn[kCommandAt + 1] != gCase->SubOpcode ||
      pOut[kCommandAt] != 0 || pOut[kCommandAt + 1] != 0 || pOut[kCommandAt + 2] != 0 || pOut[kCommandAt + 3] != 0)
  {
    return Delivered;
  }

  const uint32_t  Length = static_cast<uint32_t>(std::min<size_t>({ gAnswerSize, ReplySize - kDataAt, 128 }));
  Put32 (pOut + kLengthAt, Length);
  if (Length != 0) {
    std::memcpy (pOut + kDataAt, gAnswer, Length);
  }
  if (pBytesReturned != nullptr) {
    *pBytesReturned = static_cast<uint32_t>(kDataAt + Length);
  }
  return Delivered;
}

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static bool  Ready = false;

  if (!Ready) {
    fuzzcli::Setup ();
    Ready = true;
  }
  if (Size < 1) {
    return 0;
  }

  gCase       = &kCases[pData[0] % (sizeof (kCases) / sizeof (kCases[0]))];
  gAnswer     = pData + 1;
  gAnswerSize = Size - 1;

  fuzzcli::Run (gCase->Args);

  gCase = nullptr;
  return 0;
}
