// The pass-through endpoint: what the operating system's pass-through driver
// and the module's mailbox do with one control request. The request and the
// reply are framed as the driver defines them:
//
//   request: UINT32 32, UINT32 request size, the command family GUID,
//            UINT32 data size D (= request size - 28, at least 12),
//            UINT32 command (opcode bits 0-7, sub-opcode bits 8-15),
//            UINT32 input length n (n + 8 <= D), n input bytes
//   reply:   28-byte head, UINT16 general status, UINT16 extended status,
//            UINT32 output length, the output (capacity: reply size - 36)
//
// A request the driver cannot take (unknown device or control code, broken
// framing, a reply buffer without room for the status) fails the control
// call itself. A module that refuses a command answers general status 1
// with its firmware status as the extended status.
#include <sim/Keeper.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstring>

namespace sim::detail {

namespace {

constexpr uint32_t kControlCode = 0x59D80C;
constexpr uint32_t kHeadSize = 28;
constexpr uint32_t kDataOffset = 36;
constexpr uint32_t kMinimumFrame = 40;
constexpr uint32_t kInputLimit = 1024 * 1024 + 8;
constexpr uint8_t kCommandFamily[16] = {0x30, 0xAC, 0x09, 0x43, 0x11, 0x0D, 0xE4, 0x11,
                                        0x91, 0x91, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66};

struct Answer {
  uint16_t General = 0;
  uint16_t Extended = 0;
  std::vector<uint8_t> Output;
};

Answer FirmwareStatus(uint8_t Status) {
  Answer A;
  A.General = Status == 0 ? 0 : 1;
  A.Extended = Status;
  return A;
}

// The first fault that matches the command, counted down; null for none.
const Fault *MatchFault(Keeper &K, Platform &P, uint16_t Handle, uint8_t Opcode, uint8_t SubOpcode, Fault *Taken) {
  for (size_t I = 0; I < P.Faults.size(); ++I) {
    Fault &F = P.Faults[I];
    if ((F.DeviceHandle != kAnyModule && F.DeviceHandle != Handle) ||
        (F.Opcode != kAnyCode && F.Opcode != Opcode) || (F.SubOpcode != kAnyCode && F.SubOpcode != SubOpcode)) {
      continue;
    }
    *Taken = F;
    if (F.Remaining > 0 && --F.Remaining == 0) {
      P.Faults.erase(P.Faults.begin() + static_cast<std::ptrdiff_t>(I));
    }
    if (Taken->Remaining >= 0) {
      NoteChange(K, false);
    }
    return Taken;
  }
  return nullptr;
}

Answer LargePayloadService(const Topology &T, ModuleSession &S, uint8_t SubOpcode, const uint8_t *In, uint32_t Size,
                           uint32_t Capacity) {
  switch (SubOpcode) {
    case 0x00: {
      Answer A;
      A.Output.assign(128, 0);
      wire::Put32(A.Output.data() + 0, T.LargePayloadMax);
      wire::Put32(A.Output.data() + 8, T.LargeChunkSize);
      return A;
    }
    case 0x01: {
      if (Size < 8) {
        return FirmwareStatus(fis::kInvalidParameter);
      }
      const uint32_t Chunk = wire::Get32(In);
      const uint32_t Offset = wire::Get32(In + 4);
      if (Chunk == 0 || Chunk != T.LargeChunkSize || Size - 8 < Chunk || Offset >= T.LargePayloadMax) {
        return FirmwareStatus(fis::kInvalidParameter);
      }
      // The last chunk of a transfer may reach past the area; that part is dropped.
      const uint32_t Taken = std::min(Chunk, T.LargePayloadMax - Offset);
      LargeInputArea(S);
      std::memcpy(S.LargeInput.data() + Offset, In + 8, Taken);
      S.LargeInputExtent = std::max(S.LargeInputExtent, Offset + Taken);
      return Answer{};
    }
    case 0x02: {
      if (Size < 8) {
        return FirmwareStatus(fis::kInvalidParameter);
      }
      const uint32_t Length = wire::Get32(In);
      const uint32_t Offset = wire::Get32(In + 4);
      if (Length > Capacity || Offset > T.LargePayloadMax || Length > T.LargePayloadMax - Offset) {
        return FirmwareStatus(fis::kInvalidParameter);
      }
      LargeOutputArea(S, S.LargeOutputUsed);
      Answer A;
      A.Output.assign(S.LargeOutput.begin() + Offset, S.LargeOutput.begin() + Offset + Length);
      return A;
    }
    default:
      return FirmwareStatus(fis::kUnsupported);
  }
}

}  // namespace

bool HandleDeviceRequest(Keeper &K, uint16_t Handle, uint32_t ControlCode, const uint8_t *Request,
                         uint32_t RequestSize, uint8_t *Reply, uint32_t ReplySize, uint32_t *BytesReturned) {
  if (BytesReturned != nullptr) {
    *BytesReturned = 0;
  }
  TrafficEntry Entry;
  Entry.DeviceHandle = Handle;
  auto Refuse = [&](const char *Why) {
    Entry.Note = Why;
    Record(K, std::move(Entry));
    return false;
  };

  Platform *P = LoadedPlatform(K);
  if (P == nullptr) {
    return Refuse("no-platform");
  }
  const auto Found = K.ByHandle.find(Handle);
  if (Found == K.ByHandle.end()) {
    return Refuse("no-such-device");
  }
  PmemModule &M = P->Modules[Found->second];
  if (ControlCode != kControlCode) {
    return Refuse("unknown-control-code");
  }
  if (Request == nullptr || RequestSize < kMinimumFrame || wire::Get32(Request) != 32 ||
      wire::Get32(Request + 4) != RequestSize || std::memcmp(Request + 8, kCommandFamily, 16) != 0 ||
      wire::Get32(Request + 24) != RequestSize - kHeadSize || (wire::Get32(Request + 28) >> 16) != 0) {
    return Refuse("malformed-request");
  }
  const uint32_t Command = wire::Get32(Request + 28);
  const uint32_t InputSize = wire::Get32(Request + 32);
  if (InputSize > kInputLimit || InputSize + 8 > RequestSize - kHeadSize) {
    return Refuse("malformed-request");
  }
  if (Reply == nullptr || ReplySize < kMinimumFrame) {
    return Refuse("reply-too-small");
  }
  const uint32_t Capacity = ReplySize - kDataOffset;

  uint8_t Opcode = static_cast<uint8_t>(Command);
  uint8_t SubOpcode = static_cast<uint8_t>(Command >> 8);
  const uint8_t *Input = Request + kDataOffset;
  uint32_t Size = InputSize;
  const bool Wrapped = Opcode == 0xFD && SubOpcode == 0x05;
  bool Malformed = false;
  if (Wrapped) {
    // The SMBus wrap carries the command's opcode, sub-opcode and its first
    // 128 input bytes behind a 12-byte head.
    if (Size < 12) {
      Malformed = true;
    } else {
      Opcode = Input[0];
      SubOpcode = Input[1];
      Input += 12;
      Size = std::min<uint32_t>(Size - 12, 128);
    }
  }
  Entry.Opcode = Opcode;
  Entry.SubOpcode = SubOpcode;
  Entry.OverSmbus = Wrapped;
  Entry.InputSize = Size;
  Entry.Input.assign(Input, Input + std::min<uint32_t>(Size, 140));

  if (Wrapped ? M.SmbusDown : M.DdrtDown) {
    return Refuse(Wrapped ? "smbus-down" : "ddrt-down");
  }

  Answer A;
  Fault Taken;
  const Fault *Hit = Malformed ? nullptr : MatchFault(K, *P, Handle, Opcode, SubOpcode, &Taken);
  ModuleSession &Session = K.Sessions[Handle];
  if (Malformed) {
    A = FirmwareStatus(fis::kInvalidParameter);
  } else if (Hit != nullptr) {
    switch (Hit->Kind) {
      case FaultKind::NoResponse:
        return Refuse("no-response");
      case FaultKind::Busy:
        A = FirmwareStatus(fis::kBusy);
        break;
      case FaultKind::FirmwareStatus:
        A = FirmwareStatus(static_cast<uint8_t>(Hit->Status));
        break;
      case FaultKind::GeneralStatus:
        A.General = Hit->Status == 0 ? 1 : Hit->Status;
        break;
    }
  } else if (Opcode == 0xFD && SubOpcode <= 0x02) {
    // The large-payload service lives on the DDRT mailbox only.
    A = Wrapped ? FirmwareStatus(fis::kUnsupported)
                : LargePayloadService(P->Topo, Session, SubOpcode, Input, Size, Capacity);
  } else if (Opcode == 0xFD && SubOpcode == 0x05) {
    A = FirmwareStatus(fis::kInvalidParameter);
  } else {
    CommandRequest Q;
    Q.Opcode = Opcode;
    Q.SubOpcode = SubOpcode;
    std::memcpy(Q.Input.data(), Input, std::min<uint32_t>(Size, 128));
    Q.InputSize = Size;
    Q.OverSmbus = Wrapped;
    Q.LargeMax = P->Topo.LargePayloadMax;
    const CommandReply R = RunModuleCommand(M, Session, Q);
    Session.LargeInputExtent = 0;
    if (R.Status != fis::kSuccess) {
      A = FirmwareStatus(R.Status);
    } else {
      A.Output.assign(R.Output.begin(), R.Output.begin() + std::min<uint32_t>(R.OutputSize, 128));
    }
    if (R.Changed) {
      NoteChange(K, false);
    }
  }

  const uint32_t Length = std::min<uint32_t>(static_cast<uint32_t>(A.Output.size()), Capacity);
  wire::Put32(Reply + 0, 32);
  wire::Put32(Reply + 4, ReplySize);
  std::memcpy(Reply + 8, kCommandFamily, 16);
  wire::Put32(Reply + 24, ReplySize - kHeadSize);
  wire::Put16(Reply + 28, A.General);
  wire::Put16(Reply + 30, A.Extended);
  wire::Put32(Reply + 32, Length);
  if (Length != 0) {
    std::memcpy(Reply + kDataOffset, A.Output.data(), Length);
  }
  if (BytesReturned != nullptr) {
    *BytesReturned = kDataOffset + Length;
  }
  Entry.Delivered = true;
  Entry.GeneralStatus = A.General;
  Entry.ExtendedStatus = A.Extended;
  Entry.OutputSize = Length;
  Record(K, std::move(Entry));
  return true;
}

}  // namespace sim::detail
