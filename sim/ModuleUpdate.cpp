// Firmware update: an image arrives whole through the large payload or in
// numbered 64-byte packets (start, continue, end); a complete, valid image is
// staged for the next boot. Also the image information and the long
// operation status.
#include <common/PlatformIds.h>
#include <sim/ModuleFirmware.h>
#include <sim/Wire.h>

#include <cstring>

namespace sim {

namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPacketSize = 64;

bool IsValidImage(const std::vector<uint8_t> &Image) {
  return Image.size() >= kHeaderSize && wire::Get32(Image.data()) == FW_IMAGE_MODULE_TYPE &&
         wire::Get16(Image.data() + 16) == IMAGE_VENDOR_ID;
}

CommandReply Stage(PmemModule &M, const std::vector<uint8_t> &Image) {
  if (!IsValidImage(Image)) {
    return Fail(fis::kInvalidParameter);
  }
  M.Staged = true;
  M.StagedBuild = wire::Get16(Image.data() + 41);
  M.StagedSecurity = Image[43];
  M.StagedRevision = Image[44];
  M.StagedProduct = Image[45];
  // The interface version of the image, kept when it is one (two BCD digits each).
  const uint8_t FisMinor = Image[58];
  const uint8_t FisMajor = Image[59];
  const bool Bcd = (FisMinor & 0x0F) <= 9 && (FisMinor >> 4) <= 9 && (FisMajor & 0x0F) <= 9 && (FisMajor >> 4) <= 9;
  M.StagedFisMajor = Bcd && FisMajor != 0 ? static_cast<uint8_t>(wire::FromBcd(FisMajor)) : 0;
  M.StagedFisMinor = Bcd && FisMajor != 0 ? static_cast<uint8_t>(wire::FromBcd(FisMinor)) : 0;
  M.LastUpdateStatus = 1;   // staged successfully
  M.LongOp = LongOperation{true, 0x09, 0x00, 0, 0, 0};
  CommandReply R;
  R.Changed = true;
  return R;
}

void PutBcdVersion(uint8_t *Out, uint8_t Product, uint8_t Revision, uint8_t Security, uint16_t Build) {
  Out[0] = wire::ToBcd(Build % 100);
  Out[1] = wire::ToBcd(Build / 100);
  Out[2] = wire::ToBcd(Security);
  Out[3] = wire::ToBcd(Revision);
  Out[4] = wire::ToBcd(Product);
}

}  // namespace

CommandReply RunUpdateFirmware(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  const uint16_t Word = wire::Get16(Q.Input.data());
  const unsigned Phase = Word & 0x3;
  const uint16_t Packet = static_cast<uint16_t>(Word >> 2);
  const bool Small = Q.Input[2] == 1;
  const size_t MaxImage = static_cast<size_t>(M.MaxImage4K) * 4096;

  // One image per boot: a staged image waits for its activation.
  if (Phase == 0 && M.Staged && M.UpdateOncePerBoot) {
    S.UpdateInProgress = false;
    return Fail(fis::kAlreadyStaged);
  }
  if (!Small) {
    if (Q.OverSmbus || Phase != 0 || Packet != 0 || Q.Input[2] != 0) {
      return Fail(Q.OverSmbus ? fis::kUnsupported : fis::kInvalidParameter);
    }
    const uint32_t Length = S.LargeInputExtent;
    if (Length == 0 || Length > MaxImage) {
      return Fail(fis::kInvalidParameter);
    }
    const std::vector<uint8_t> &Area = LargeInputArea(S);
    return Stage(M, std::vector<uint8_t>(Area.begin(), Area.begin() + Length));
  }

  switch (Phase) {
    case 0:
      if (Packet != 0) {
        return Fail(fis::kInvalidParameter);
      }
      S.UpdateInProgress = true;
      S.UpdateImage.clear();
      break;
    case 1:
    case 2:
      if (!S.UpdateInProgress || Packet != S.UpdateNextPacket) {
        S.UpdateInProgress = false;
        return Fail(fis::kInvalidParameter);
      }
      break;
    default:
      S.UpdateInProgress = false;
      return Fail(fis::kInvalidParameter);
  }
  if (S.UpdateImage.size() + kPacketSize > MaxImage) {
    S.UpdateInProgress = false;
    return Fail(fis::kInvalidParameter);
  }
  S.UpdateImage.insert(S.UpdateImage.end(), Q.Input.begin() + 4, Q.Input.begin() + 4 + kPacketSize);
  S.UpdateNextPacket = static_cast<uint16_t>(Packet + 1);
  if (Phase != 2) {
    return CommandReply{};
  }
  S.UpdateInProgress = false;
  return Stage(M, S.UpdateImage);
}

CommandReply RunFirmwareImageInfo(const PmemModule &M) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  PutBcdVersion(O, M.FwProduct, M.FwRevision, M.FwSecurity, M.FwBuild);
  wire::Put16(O + 6, M.MaxImage4K);
  if (M.Staged) {
    PutBcdVersion(O + 16, M.StagedProduct, M.StagedRevision, M.StagedSecurity, M.StagedBuild);
  }
  O[21] = M.Activatable;
  O[22] = M.LastUpdateStatus;
  O[23] = M.QuiesceRequired;
  wire::Put16(O + 24, M.ActivationTime);
  return R;
}

CommandReply RunLongOperationStatus(PmemModule &M) {
  if (!M.LongOp.Present) {
    // Older interfaces report "no long operation" as a general failure.
    return Fail(FisVersion(M) <= 104 ? fis::kGeneralFailure : fis::kNotStarted);
  }
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  O[0] = M.LongOp.Opcode;
  O[1] = M.LongOp.SubOpcode;
  if (M.LongOp.BusyReads > 0) {
    --M.LongOp.BusyReads;
    wire::Put16(O + 2, 50);
    wire::Put32(O + 4, M.LongOp.EstimatedSeconds);
    O[8] = fis::kBusy;
    R.Changed = true;
  } else {
    wire::Put16(O + 2, 100);
    O[8] = M.LongOp.Status;
  }
  return R;
}

}  // namespace sim
