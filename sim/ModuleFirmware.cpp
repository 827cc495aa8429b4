// Dispatch of a module's mailbox commands, and the commands that read or
// set single records: identity, characteristics, security, health, policies,
// thresholds, partition and boot information, memory-info pages, PMON.
#include <sim/ModuleFirmware.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstring>

namespace sim {

using wire::Put16;
using wire::Put32;
using wire::Put64;

namespace {

uint16_t Temperature(int Degrees) {
  return wire::EncodeTemperature(Degrees);
}

CommandReply Identify(const PmemModule &M) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  Put16(O + 0x00, M.VendorId);
  Put16(O + 0x02, M.DeviceId);
  Put16(O + 0x04, M.ControllerRevisionId);
  O[0x08] = wire::ToBcd(M.FwBuild % 100);
  O[0x09] = wire::ToBcd(M.FwBuild / 100);
  O[0x0A] = wire::ToBcd(M.FwSecurity);
  O[0x0B] = wire::ToBcd(M.FwRevision);
  O[0x0C] = wire::ToBcd(M.FwProduct);
  Put32(O + 0x20, static_cast<uint32_t>(M.RawCapacity / (4 * KiB)));
  Put16(O + 0x24, M.Manufacturer);
  std::memcpy(O + 0x2A, M.PartNumber.data(), std::min<size_t>(M.PartNumber.size(), 20));
  Put32(O + 0x3E, M.Sku);
  Put16(O + 0x44, wire::BcdVersion(M.FisMajor, M.FisMinor));
  Put16(O + 0x4F, wire::BcdVersion(M.ApiMajor, M.ApiMinor));
  return R;
}

CommandReply DeviceCharacteristics(const PmemModule &M) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  for (int I = 0; I < 6; ++I) {
    Put16(O + 2 * I, Temperature(M.TemperatureLimits[I]));
  }
  const unsigned Fis = FisVersion(M);
  if (Fis >= 113) {
    Put16(O + 12, 18000);                  // maximum average power limit, mW
  }
  if (Fis >= 200) {
    Put16(O + 14, 20000);                  // maximum bandwidth-boost power limit, mW
  }
  if (Fis >= 201) {
    Put32(O + 16, 10000);                  // bandwidth-boost time constant: maximum, step (ms)
    Put32(O + 20, 100);
    Put32(O + 24, 60000);                  // average power reporting time constant: maximum, step
    Put32(O + 28, 100);
  }
  return R;
}

CommandReply SecurityOptIn(const PmemModule &M, const CommandRequest &Q) {
  const unsigned Fis = FisVersion(M);
  if (Fis < 202) {
    return Fail(fis::kUnsupported);
  }
  const uint16_t Code = wire::Get16(Q.Input.data());
  if (Code < 1 || Code > 4 || (Fis < 203 && Code != 3)) {
    return Fail(fis::kInvalidParameter);
  }
  CommandReply R = Answer128();
  Put16(R.Output.data(), Code);
  Put32(R.Output.data() + 4, M.OptIns[Code]);
  return R;
}

CommandReply SetSecurity(PmemModule &M, const CommandRequest &Q) {
  if (Q.SubOpcode != 0x01) {
    // Passphrase handling is not part of this firmware.
    return Fail(fis::kUnsupported);
  }
  if ((M.SecurityState & 0x0C) != 0) {   // locked or frozen
    return Fail(fis::kSecurity);
  }
  // Overwrite: the media is erased in the background.
  M.LongOp = LongOperation{true, 0x03, 0x01, 0, 2, 60};
  CommandReply R;
  R.Changed = true;
  return R;
}

CommandReply PowerManagementPolicy(const PmemModule &M) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  const unsigned Fis = FisVersion(M);
  O[0] = 1;
  if (M.FisMajor <= 1) {
    Put16(O + 1, M.PeakPowerBudget);
  }
  Put16(O + 3, M.AveragePowerLimit);
  if (Fis >= 200) {
    O[6] = M.MbbFeature;
    Put16(O + 7, M.MbbMaxPowerLimit);
  }
  if (Fis >= 201) {
    Put32(O + 9, M.MbbAveragingTimeConstant);
  }
  return R;
}

CommandReply PackageSparingPolicy(const PmemModule &M) {
  if (M.FisMajor >= 3) {
    return Fail(fis::kUnsupported);
  }
  CommandReply R = Answer128();
  R.Output[0] = M.PackageSparingEnabled;
  R.Output[1] = 128;   // aggressiveness
  R.Output[2] = M.InjectedSparing ? 0 : M.SparesAvailable;
  return R;
}

CommandReply AddressRangeScrub(const PmemModule &M) {
  CommandReply R = Answer128();
  R.Output[0] = M.ArsRunning;
  Put64(R.Output.data() + 4, M.ArsStart);
  Put64(R.Output.data() + 12, M.ArsEnd);
  Put64(R.Output.data() + 20, M.ArsCurrent);
  return R;
}

CommandReply DisableScrub(PmemModule &M) {
  // Stopping a running scrub takes a moment; the long operation says when
  // it is done.
  const bool Running = M.ArsRunning != 0;
  M.ArsRunning = 0;
  M.LongOp = LongOperation{true, 0x05, 0x04, 0, Running ? 1u : 0u, Running ? 1u : 0u};
  CommandReply R;
  R.Changed = true;
  return R;
}

CommandReply PmonRegisters(const PmemModule &M, const CommandRequest &Q) {
  if (Q.InputSize < 1) {
    return Fail(fis::kInvalidParameter);
  }
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  O[0] = Q.Input[0];
  O[1] = M.PmonSetting;
  for (int I = 0; I < 4; ++I) {
    Put64(O + 8 + 8 * I, M.Counters[I] * (Q.Input[0] + 1u));
  }
  return R;
}

CommandReply PartitionInfo(const PmemModule &M) {
  if (!MediaAvailable(M)) {
    return Fail(fis::kNoMedia);
  }
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  Put32(O + 0x00, static_cast<uint32_t>(M.VolatileBytes / (4 * KiB)));
  Put64(O + 0x08, 0);
  Put32(O + 0x10, static_cast<uint32_t>(M.PersistentBytes / (4 * KiB)));
  Put64(O + 0x18, M.VolatileBytes);
  Put64(O + 0x20, M.RawCapacity);
  return R;
}

CommandReply CommandAccessPolicy(const PmemModule &M, const CommandRequest &Q) {
  if (M.FisMajor < 2) {
    return Fail(fis::kUnsupported);
  }
  for (const CapEntry &E : M.AccessPolicy) {
    if (E.Opcode == Q.Input[0] && E.SubOpcode == Q.Input[1]) {
      CommandReply R = Answer128();
      R.Output[0] = E.Restriction;
      return R;
    }
  }
  // The module keeps no policy for that command.
  return Fail(fis::kInvalidParameter);
}

uint8_t AlarmTrips(const PmemModule &M, uint8_t Percentage, uint16_t MediaWord, uint16_t ControllerWord) {
  const uint8_t *A = M.AlarmThresholds.data();
  const uint16_t Enabled = wire::Get16(A);
  uint8_t Trips = 0;
  if ((Enabled & 0x1) && Percentage < A[2]) {
    Trips |= 0x1;
  }
  if ((Enabled & 0x2) && wire::DecodeTemperature(MediaWord) >= wire::DecodeTemperature(wire::Get16(A + 3))) {
    Trips |= 0x2;
  }
  if ((Enabled & 0x4) && wire::DecodeTemperature(ControllerWord) >= wire::DecodeTemperature(wire::Get16(A + 5))) {
    Trips |= 0x4;
  }
  return Trips;
}

CommandReply SmartAndHealth(const PmemModule &M) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  const uint8_t Percentage = M.InjectedPercentageOn ? M.InjectedPercentage : M.PercentageRemaining;
  const uint16_t MediaWord = M.InjectedTemperatureOn ? M.InjectedTemperature : Temperature(M.MediaTemperature);
  const uint16_t ControllerWord = Temperature(M.ControllerTemperature);
  uint8_t Health = M.HealthStatus;
  uint16_t Reason = M.HealthReason;
  if (M.InjectedFatal) {
    Health |= 0x04;
    Reason |= 0x0010;    // fatal media error
  }
  if (M.InjectedSparing) {
    Health |= 0x01;
    Reason |= 0x0008;    // package sparing occurred
  }
  // Validity: percentage, media and controller temperature, AIT DRAM, reason.
  Put32(O + 0, 0x000000DAu);
  O[8] = Health;
  O[9] = Percentage;
  O[11] = AlarmTrips(M, Percentage, MediaWord, ControllerWord);
  Put16(O + 12, MediaWord);
  Put16(O + 14, ControllerWord);
  Put32(O + 16, M.LatchedDirtyShutdowns);
  O[20] = M.AitDramStatus;
  Put16(O + 21, Reason);
  O[31] = M.LatchedLastShutdownStatus;
  Put64(O + 36, M.PowerCycles);
  Put32(O + 44, M.PowerOnSeconds);
  Put32(O + 52, M.UpSeconds);
  Put32(O + 60, M.UnlatchedDirtyShutdowns);
  O[64] = static_cast<uint8_t>(M.LatchedShutdownDetails);
  Put64(O + 65, M.LastShutdownTime);
  O[73] = static_cast<uint8_t>(M.LatchedShutdownDetails >> 8);
  O[74] = static_cast<uint8_t>(M.LatchedShutdownDetails >> 16);
  O[75] = static_cast<uint8_t>(M.LatchedShutdownDetails >> 24);
  O[78] = static_cast<uint8_t>(M.UnlatchedShutdownDetails);
  O[79] = static_cast<uint8_t>(M.UnlatchedShutdownDetails >> 8);
  O[80] = static_cast<uint8_t>(M.UnlatchedShutdownDetails >> 16);
  O[81] = static_cast<uint8_t>(M.UnlatchedShutdownDetails >> 24);
  const int MediaNow = wire::DecodeTemperature(MediaWord);
  Put16(O + 82, Temperature(std::max<int>(M.MaxMediaTemperature, MediaNow)));
  Put16(O + 84, Temperature(std::max<int>(M.MaxControllerTemperature, M.ControllerTemperature)));
  O[86] = M.ThrottleLossPercent;
  return R;
}

CommandReply MemoryInfoPage(const PmemModule &M, const CommandRequest &Q) {
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  switch (Q.Input[0]) {
    case 0:
    case 1:
      // Four 128-bit counters; page 1 holds the totals over all power cycles.
      for (int I = 0; I < 4; ++I) {
        const uint64_t Before = Q.Input[0] == 1 ? M.CounterTotalsBefore[I] : 0;
        const uint64_t Value = M.Counters[I] + Before;
        Put64(O + 16 * I, Value);
        Put64(O + 16 * I + 8, Value < Before ? 1 : 0);   // the sum's carry into the high half
      }
      return R;
    case 3:
      Put32(O + 0, (M.InjectionEnabled ? 1u : 0u) | (M.TemperatureInjectionEnabled ? 2u : 0u) |
                       (M.SoftwareTriggersEnabled ? 4u : 0u));
      Put32(O + 4, M.PoisonInjections);
      Put32(O + 8, M.PoisonClears);
      Put32(O + 12, M.TemperatureInjections);
      Put32(O + 16, M.SoftwareTriggerCount);
      Put64(O + 20, M.SoftwareTriggerBits);
      return R;
    case 4:
      if (M.FisMajor < 2) {
        return Fail(fis::kInvalidParameter);
      }
      Put16(O + 0, M.AveragePowers[0]);
      Put16(O + 2, M.AveragePowers[1]);
      Put16(O + 4, M.AveragePowers[2]);
      return R;
    default:
      return Fail(fis::kInvalidParameter);
  }
}

CommandReply TwoBytes(uint8_t First, uint8_t Second) {
  CommandReply R = Answer128();
  R.Output[0] = First;
  R.Output[1] = Second;
  return R;
}

CommandReply Record(const std::array<uint8_t, 128> &Bytes) {
  CommandReply R = Answer128();
  R.Output = Bytes;
  return R;
}

CommandReply Store(std::array<uint8_t, 128> &Bytes, const CommandRequest &Q) {
  Bytes = Q.Input;
  CommandReply R;
  R.Changed = true;
  return R;
}

}  // namespace

bool MediaAvailable(const PmemModule &Module) {
  return ((Module.Bsr >> 16) & 0x3) == 1 && (Module.Bsr & (1ull << 24)) == 0;
}

CommandReply RunModuleCommand(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  const uint16_t Code = static_cast<uint16_t>((Q.Opcode << 8) | Q.SubOpcode);
  if (Q.InputSize > 128) {
    return Fail(fis::kInvalidParameter);
  }
  switch (Code) {
    case 0x0100: return Identify(M);
    case 0x0101: return DeviceCharacteristics(M);
    case 0x0200: {
      CommandReply R = Answer128();
      Put32(R.Output.data(), M.SecurityState);
      return R;
    }
    case 0x0202: return SecurityOptIn(M, Q);
    case 0x0203:
      if (FisVersion(M) < 305) {
        return Fail(fis::kUnsupported);
      }
      return TwoBytes(M.FipsMode, 0);
    case 0x0401: return Record(M.AlarmThresholds);
    case 0x0402: return PowerManagementPolicy(M);
    case 0x0403: return PackageSparingPolicy(M);
    case 0x0404: return AddressRangeScrub(M);
    case 0x0406: return Record(M.OptionalConfigPolicy);
    case 0x0407: return PmonRegisters(M, Q);
    case 0x0501: return Store(M.AlarmThresholds, Q);
    case 0x0504: return DisableScrub(M);
    case 0x0506: return Store(M.OptionalConfigPolicy, Q);
    case 0x0507: {
      if (Q.InputSize < 1) {
        return Fail(fis::kInvalidParameter);
      }
      M.PmonSetting = Q.Input[0];
      CommandReply R;
      R.Changed = true;
      return R;
    }
    case 0x0601: return RunPcdGet(M, S, Q);
    case 0x0602: return PartitionInfo(M);
    case 0x0606: return TwoBytes(0, M.DdrtTrainingStatus);
    case 0x0609: return TwoBytes(M.LatchState, M.PreviousLatchState);
    case 0x060A: return TwoBytes(M.ViralEnabled, M.ViralState);
    case 0x06CA: return CommandAccessPolicy(M, Q);
    case 0x06EA:
      if (M.FisMajor < 2) {
        return Fail(fis::kUnsupported);
      }
      return TwoBytes(M.ExtendedAdrEnabled, M.PreviousExtendedAdrEnabled);
    case 0x0701: return RunPcdSet(M, S, Q);
    case 0x0800: return SmartAndHealth(M);
    case 0x0801: return RunFirmwareImageInfo(M);
    case 0x0802: return RunDebugLog(M, S, Q);
    case 0x0803: return MemoryInfoPage(M, Q);
    case 0x0804: return RunLongOperationStatus(M);
    case 0x0805: return RunErrorLog(M, S, Q);
    case 0x08FF: return RunEffectLog(M, S, Q);
    case 0x0900: return RunUpdateFirmware(M, S, Q);
    case 0xFD03: {
      CommandReply R;
      R.OutputSize = 8;
      Put64(R.Output.data(), M.Bsr);
      return R;
    }
    default:
      break;
  }
  if (Q.Opcode == 0x03) {
    return SetSecurity(M, Q);
  }
  if (Q.Opcode == 0x0A) {
    return RunInjectError(M, Q);
  }
  return Fail(fis::kUnsupported);
}

void SetLargeOutput(ModuleSession &Session, const uint8_t *Data, uint32_t Size) {
  uint8_t *Area = LargeOutputArea(Session, Size);
  if (Size != 0) {
    std::memcpy(Area, Data, Size);
  }
}

uint8_t *LargeOutputArea(ModuleSession &Session, uint32_t Size) {
  if (Session.LargeOutput.size() < 1024 * 1024) {
    Session.LargeOutput.assign(1024 * 1024, 0);
  }
  Size = std::min<uint32_t>(Size, 1024 * 1024);
  if (Session.LargeOutputUsed > Size) {
    std::memset(Session.LargeOutput.data() + Size, 0, Session.LargeOutputUsed - Size);
  }
  Session.LargeOutputUsed = Size;
  return Session.LargeOutput.data();
}

const std::vector<uint8_t> &LargeInputArea(ModuleSession &Session) {
  if (Session.LargeInput.size() < 1024 * 1024) {
    Session.LargeInput.assign(1024 * 1024, 0);
  }
  return Session.LargeInput;
}

}  // namespace sim
