// The module's logs: the four error logs (media and thermal, low and high
// priority), the firmware debug logs, the command effect log; and error
// injection, which writes to the logs and changes what SMART reports.
#include <sim/ModuleFirmware.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstring>

namespace sim {

using wire::Get16;
using wire::Get32;
using wire::Get64;
using wire::Put16;
using wire::Put32;
using wire::Put64;

namespace {

constexpr uint32_t kLargeArea = 1024 * 1024;
constexpr uint32_t kSmallLogBytes = 2048;   // SRAM and SPI logs
constexpr uint64_t kDebugRecords = 32;

size_t EntrySize(bool Thermal) {
  return Thermal ? 16 : 32;
}

uint16_t EntrySequence(const ErrorLogEntry &E, bool Thermal) {
  return Get16(E.Bytes.data() + (Thermal ? 12 : 28));
}

// Effect flags of the command effect log, bits 32-40 of an entry.
constexpr uint64_t kNoEffect = 1ull << 32;
constexpr uint64_t kSecurityStateChange = 1ull << 33;
constexpr uint64_t kDataConfigChange = 1ull << 34;
constexpr uint64_t kImmediateConfigChange = 1ull << 35;
constexpr uint64_t kTestMode = 1ull << 38;
constexpr uint64_t kAfterPowerCycle = 1ull << 40;

std::vector<uint64_t> EffectLog(const PmemModule &M) {
  struct Row {
    uint8_t Op;
    uint8_t Sub;
    uint64_t Effects;
    unsigned MinFis;
  };
  static const Row kRows[] = {
      {0x01, 0x00, kNoEffect, 0},           {0x01, 0x01, kNoEffect, 0},
      {0x02, 0x00, kNoEffect, 0},           {0x02, 0x02, kNoEffect, 202},
      {0x02, 0x03, kNoEffect, 305},         {0x03, 0x01, kSecurityStateChange | kDataConfigChange, 0},
      {0x04, 0x01, kNoEffect, 0},           {0x04, 0x02, kNoEffect, 0},
      {0x04, 0x03, kNoEffect, 0},           {0x04, 0x04, kNoEffect, 0},
      {0x04, 0x06, kNoEffect, 0},           {0x04, 0x07, kNoEffect, 0},
      {0x05, 0x01, kImmediateConfigChange, 0}, {0x05, 0x04, kImmediateConfigChange, 0},
      {0x05, 0x06, kImmediateConfigChange, 0}, {0x05, 0x07, kImmediateConfigChange, 0},
      {0x06, 0x01, kNoEffect, 0},           {0x06, 0x02, kNoEffect, 0},
      {0x06, 0x06, kNoEffect, 0},           {0x06, 0x09, kNoEffect, 0},
      {0x06, 0x0A, kNoEffect, 0},           {0x06, 0xCA, kNoEffect, 200},
      {0x06, 0xEA, kNoEffect, 200},         {0x07, 0x01, kDataConfigChange, 0},
      {0x08, 0x00, kNoEffect, 0},           {0x08, 0x01, kNoEffect, 0},
      {0x08, 0x02, kNoEffect, 0},           {0x08, 0x03, kNoEffect, 0},
      {0x08, 0x04, kNoEffect, 0},           {0x08, 0x05, kNoEffect, 0},
      {0x08, 0xFF, kNoEffect, 0},           {0x09, 0x00, kAfterPowerCycle, 0},
      {0x0A, 0x01, kTestMode, 0},           {0x0A, 0x02, kTestMode, 0},
      {0x0A, 0x03, kTestMode, 0},
  };
  std::vector<uint64_t> Entries;
  for (const Row &Row : kRows) {
    if (FisVersion(M) < Row.MinFis || (Row.Op == 0x04 && Row.Sub == 0x03 && M.FisMajor >= 3)) {
      continue;
    }
    Entries.push_back(Row.Op | (static_cast<uint64_t>(Row.Sub) << 8) | Row.Effects);
  }
  return Entries;
}

// The debug logs hold a few self-describing records (module, line, two
// arguments) at their start and zero words after them.
uint32_t DebugLogWord(uint8_t Source, uint64_t Index) {
  if (Index >= kDebugRecords * 4) {
    return 0;
  }
  const uint32_t Record = static_cast<uint32_t>(Index / 4);
  switch (Index % 4) {
    case 0: return (static_cast<uint32_t>(Source) << 24) | ((10 + Record) << 8) | 2;
    case 1: return 1000 + Record;
    case 2: return Record;
    default: return 0xABCD0000u | Source;
  }
}

void CopyDebugLog(uint8_t Source, uint64_t Offset, uint8_t *Out, uint32_t Size) {
  for (uint32_t I = 0; I < Size; ++I) {
    const uint64_t Byte = Offset + I;
    Out[I] = static_cast<uint8_t>(DebugLogWord(Source, Byte / 4) >> (8 * (Byte % 4)));
  }
}

}  // namespace

ErrorLog &ModuleErrorLog(PmemModule &Module, bool Thermal, bool High) {
  return Module.ErrorLogs[(Thermal ? 2 : 0) | (High ? 1 : 0)];
}

void AddErrorLogEntry(ErrorLog &Log, bool Thermal, ErrorLogEntry Entry) {
  Put16(Entry.Bytes.data() + (Thermal ? 12 : 28), Log.NextSequence);
  Log.NextSequence = static_cast<uint16_t>(Log.NextSequence % Log.MaxEntries + 1);
  if (Log.Entries.size() >= Log.MaxEntries) {
    Log.Entries.erase(Log.Entries.begin());
  }
  Log.Entries.push_back(Entry);
}

CommandReply RunErrorLog(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  const uint8_t Parameters = Q.Input[0];
  const bool High = Parameters & 0x1;
  const bool Thermal = Parameters & 0x2;
  const unsigned Request = (Parameters >> 2) & 0x3;
  const ErrorLog &Log = ModuleErrorLog(M, Thermal, High);
  CommandReply R = Answer128();
  uint8_t *O = R.Output.data();
  if (Request == 1) {
    Put16(O + 0, Log.MaxEntries);
    if (!Log.Entries.empty()) {
      Put16(O + 2, EntrySequence(Log.Entries.back(), Thermal));
      Put16(O + 4, EntrySequence(Log.Entries.front(), Thermal));
    }
    return R;
  }
  if (Request == 3) {
    return Fail(fis::kInvalidParameter);
  }
  const bool Large = Request == 2;
  if (Large && (Q.OverSmbus || Q.LargeMax == 0)) {
    return Fail(fis::kUnsupported);
  }
  // Sequence numbers wrap at the log's size; 0 asks for the oldest entry.
  uint16_t First = Get16(Q.Input.data() + 1);
  const uint16_t Wanted = Get16(Q.Input.data() + 3);
  size_t Start = Log.Entries.size();
  if (First == 0) {
    Start = 0;
  } else {
    First = static_cast<uint16_t>((First - 1) % Log.MaxEntries + 1);
    for (size_t I = 0; I < Log.Entries.size(); ++I) {
      if (EntrySequence(Log.Entries[I], Thermal) == First) {
        Start = I;
        break;
      }
    }
  }
  const size_t Size = EntrySize(Thermal);
  const size_t Room = Large ? std::min<size_t>(kLargeArea, Q.LargeMax) / Size : (128 - 2) / Size;
  const size_t Count = std::min({static_cast<size_t>(Wanted), Log.Entries.size() - Start, Room});
  Put16(O, static_cast<uint16_t>(Count));
  if (Large) {
    uint8_t *Area = LargeOutputArea(S, static_cast<uint32_t>(Count * Size));
    for (size_t I = 0; I < Count; ++I) {
      std::memcpy(Area + I * Size, Log.Entries[Start + I].Bytes.data(), Size);
    }
  } else {
    for (size_t I = 0; I < Count; ++I) {
      std::memcpy(O + 2 + I * Size, Log.Entries[Start + I].Bytes.data(), Size);
    }
  }
  return R;
}

CommandReply RunDebugLog(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  const uint8_t Action = Q.Input[0];
  const uint32_t Page = Get32(Q.Input.data() + 1);
  const bool Small = Q.Input[5] == 1;
  CommandReply R = Answer128();
  uint64_t LogSize = 0;
  switch (Action) {
    case 0:
      R.Output[0] = M.DebugLogMiB;
      return R;
    case 1:
      if (!MediaAvailable(M)) {
        return Fail(fis::kNoMedia);
      }
      LogSize = static_cast<uint64_t>(M.DebugLogMiB) * MiB;
      break;
    case 2:
    case 3:
      LogSize = kSmallLogBytes;
      break;
    default:
      return Fail(fis::kInvalidParameter);
  }
  const uint64_t PageSize = Small ? 128 : MiB;
  const uint64_t Offset = static_cast<uint64_t>(Page) * PageSize;
  if (Offset >= LogSize) {
    return Fail(fis::kInvalidParameter);
  }
  const uint32_t Bytes = static_cast<uint32_t>(std::min(PageSize, LogSize - Offset));
  if (Small) {
    CopyDebugLog(Action, Offset, R.Output.data(), Bytes);
    return R;
  }
  if (Q.OverSmbus || Q.LargeMax < Bytes) {
    return Fail(fis::kUnsupported);
  }
  CopyDebugLog(Action, Offset, LargeOutputArea(S, Bytes), Bytes);
  return R;
}

CommandReply RunEffectLog(PmemModule &M, ModuleSession &S, const CommandRequest &Q) {
  const bool Small = Q.Input[0] == 1;
  const bool Entries = Q.Input[1] == 1;
  const size_t Index = Q.Input[2];
  const std::vector<uint64_t> Log = EffectLog(M);
  CommandReply R = Answer128();
  if (!Entries) {
    Put32(R.Output.data(), static_cast<uint32_t>(Log.size()));
    return R;
  }
  const size_t Left = Index < Log.size() ? Log.size() - Index : 0;
  if (Small) {
    const size_t Count = std::min<size_t>(16, Left);
    for (size_t I = 0; I < Count; ++I) {
      Put64(R.Output.data() + 8 * I, Log[Index + I]);
    }
    return R;
  }
  if (Q.OverSmbus || Q.LargeMax < Left * 8) {
    return Fail(fis::kUnsupported);
  }
  uint8_t *Area = LargeOutputArea(S, static_cast<uint32_t>(Left * 8));
  for (size_t I = 0; I < Left; ++I) {
    Put64(Area + 8 * I, Log[Index + I]);
  }
  return R;
}

CommandReply RunInjectError(PmemModule &M, const CommandRequest &Q) {
  if (!M.InjectionEnabled) {
    return Fail(fis::kInjectionDisabled);
  }
  const uint8_t *In = Q.Input.data();
  CommandReply R;
  R.Changed = true;
  switch (Q.SubOpcode) {
    case 0x01: {
      const bool On = In[0] != 0;
      const uint64_t Address = Get64(In + 4);
      auto Found = std::find(M.Poisons.begin(), M.Poisons.end(), Address);
      if (On) {
        if (Found == M.Poisons.end()) {
          M.Poisons.push_back(Address);
        }
        ++M.PoisonInjections;
        ErrorLogEntry E;
        Put64(E.Bytes.data() + 0, M.LastShutdownTime + M.UpSeconds);
        Put64(E.Bytes.data() + 8, Address);
        E.Bytes[24] = 1;          // range, in 64-byte lines
        E.Bytes[25] = In[2];      // error type: the poison type
        E.Bytes[26] = 0x02;       // DPA valid
        E.Bytes[27] = 0x01;       // transaction: read
        AddErrorLogEntry(ModuleErrorLog(M, false, false), false, E);
      } else {
        if (Found != M.Poisons.end()) {
          M.Poisons.erase(Found);
        }
        ++M.PoisonClears;
      }
      return R;
    }
    case 0x02: {
      if (!M.TemperatureInjectionEnabled) {
        return Fail(fis::kInjectionDisabled);
      }
      M.InjectedTemperatureOn = In[0] != 0;
      if (M.InjectedTemperatureOn) {
        M.InjectedTemperature = Get16(In + 1);
        ++M.TemperatureInjections;
        ErrorLogEntry E;
        Put64(E.Bytes.data() + 0, M.LastShutdownTime + M.UpSeconds);
        Put32(E.Bytes.data() + 8, static_cast<uint32_t>(M.InjectedTemperature) | (1u << 16));  // reported, media
        AddErrorLogEntry(ModuleErrorLog(M, true, false), true, E);
      }
      return R;
    }
    case 0x03: {
      if (!M.SoftwareTriggersEnabled) {
        return Fail(fis::kInjectionDisabled);
      }
      const uint64_t Triggers = Get64(In);
      constexpr uint64_t kSparing = 1, kFatal = 4, kPercentage = 8, kDirtyShutdown = 16;
      if (Triggers == 0 || (Triggers & ~(kSparing | kFatal | kPercentage | kDirtyShutdown)) != 0) {
        return Fail(fis::kInvalidParameter);
      }
      auto Track = [&M](uint64_t Bit, bool On) {
        M.SoftwareTriggerBits = On ? (M.SoftwareTriggerBits | Bit) : (M.SoftwareTriggerBits & ~Bit);
      };
      if (Triggers & kSparing) {
        M.InjectedSparing = In[8] != 0;
        Track(kSparing, M.InjectedSparing);
      }
      if (Triggers & kFatal) {
        M.InjectedFatal = In[11] != 0;
        Track(kFatal, M.InjectedFatal);
        if (M.InjectedFatal) {
          ErrorLogEntry E;
          Put64(E.Bytes.data() + 0, M.LastShutdownTime + M.UpSeconds);
          E.Bytes[25] = 0x07;     // uncorrectable media error
          E.Bytes[26] = 0x04;     // interrupt
          AddErrorLogEntry(ModuleErrorLog(M, false, true), false, E);
        }
      }
      if (Triggers & kPercentage) {
        M.InjectedPercentageOn = (In[12] & 1) != 0;
        M.InjectedPercentage = static_cast<uint8_t>(std::min(100, In[12] >> 1));
        Track(kPercentage, M.InjectedPercentageOn);
      }
      if ((Triggers & kDirtyShutdown) && In[13] != 0) {
        ++M.LatchedDirtyShutdowns;
        ++M.UnlatchedDirtyShutdowns;
        M.LatchedLastShutdownStatus = 1;
      }
      ++M.SoftwareTriggerCount;
      return R;
    }
    default:
      return Fail(fis::kUnsupported);
  }
}

}  // namespace sim
