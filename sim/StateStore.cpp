// Loading, saving and the control API of the simulator's state.
#include <sim/Keeper.h>
#include <sim/PlatformFirmware.h>
#include <sim/Sim.h>
#include <sim/SimOs.h>
#include <sim/Tables.h>

#include <cstdio>

namespace sim {

namespace detail {

namespace {

constexpr auto kWriteInterval = std::chrono::milliseconds(250);
constexpr size_t kTrafficKept = 200000;

std::string Join(const std::string &Directory, const char *Name) {
  std::string Path = Directory;
  if (!Path.empty() && Path.back() != '/' && Path.back() != '\\') {
    Path += os::Separator();
  }
  return Path + Name;
}

std::string DefaultDirectory() {
  std::string Chosen = os::GetEnv("DIMCFG_SIM_DIR");
  if (!Chosen.empty()) {
    return Chosen;
  }
  const char Sep = os::Separator();
  std::string Base = os::GetEnv("XDG_STATE_HOME");
  if (Base.empty()) {
    const std::string Home = os::GetEnv("HOME");
    if (!Home.empty()) {
      Base = Home + Sep + ".local" + Sep + "state";
    }
  }
#ifdef _WIN32
  if (Base.empty()) {
    Base = os::GetEnv("LOCALAPPDATA");
  }
#endif
  if (Base.empty()) {
    Base = ".";
  }
  return Base + Sep + "dimcfg-sim";
}

void Report(Keeper &K) {
  if (!K.ErrorReported && K.ReportErrors) {
    K.ErrorReported = true;
    std::fprintf(stderr, "dimcfg simulated platform: %s\n", K.LoadError.c_str());
  }
}

void Index(Keeper &K) {
  K.ByHandle.clear();
  if (!K.Current) {
    return;
  }
  for (size_t I = 0; I < K.Current->Modules.size(); ++I) {
    K.ByHandle[ShortHandle(K.Current->Topo, K.Current->Modules[I])] = I;
  }
  K.TableValid.fill(false);
}

void Load(Keeper &K) {
  K.Loaded = true;
  K.Current.reset();
  K.LoadError.clear();
  const std::string &Dir = Directory(K);
  const std::string StatePath = Join(Dir, "platform.state");
  try {
    os::MakeDirs(Dir);
    std::vector<uint8_t> Bytes;
    bool Found;
    {
      os::FileLock Lock(Join(Dir, "lock"), false);
      Found = os::ReadWholeFile(StatePath, Bytes);
    }
    if (!Found) {
      Platform Fresh = DefaultPlatform();
      FirstBoot(Fresh);
      K.Current = std::make_unique<Platform>(std::move(Fresh));
      Index(K);
      K.Dirty = true;
      WriteState(K);
      return;
    }
    Platform Loaded;
    bool BootedNow = false;
    try {
      Loaded = DecodeState(Bytes);
      // A platform saved before its first boot boots now.
      BootedNow = !Loaded.Booted;
      FirstBoot(Loaded);
    } catch (const Error &E) {
      throw Error("the state file " + StatePath + " is damaged: " + E.what() +
                  ". Remove it, or run \"dimcfg-sim create\", for a new platform.");
    }
    K.Current = std::make_unique<Platform>(std::move(Loaded));
    K.Dirty = BootedNow;
    Index(K);
  } catch (const Error &E) {
    if (!K.Current) {
      K.LoadError = E.what();
      Report(K);
    } else {
      // The default platform could not be saved; it still serves this process.
      K.LoadError = E.what();
      Report(K);
      K.LoadError.clear();
    }
  }
}

}  // namespace

Keeper::~Keeper() {
  if (Dirty && Current) {
    try {
      WriteState(*this);
    } catch (const std::exception &E) {
      std::fprintf(stderr, "dimcfg simulated platform: %s\n", E.what());
    }
  }
}

Keeper &State() {
  static Keeper TheKeeper;
  return TheKeeper;
}

const std::string &Directory(Keeper &K) {
  if (K.Directory.empty()) {
    K.Directory = K.DirectoryOverride.empty() ? DefaultDirectory() : K.DirectoryOverride;
  }
  return K.Directory;
}

Platform *LoadedPlatform(Keeper &K) {
  if (!K.Loaded) {
    Load(K);
  }
  return K.Current.get();
}

void WriteState(Keeper &K) {
  if (!K.Current) {
    return;
  }
  const std::string &Dir = Directory(K);
  os::MakeDirs(Dir);
  ++K.Current->Revision;
  const std::vector<uint8_t> Bytes = EncodeState(*K.Current);
  os::FileLock Lock(Join(Dir, "lock"), true);
  os::WriteFileAtomically(Join(Dir, "platform.state"), Bytes);
  K.Dirty = false;
  K.LastWrite = std::chrono::steady_clock::now();
}

void NoteChange(Keeper &K, bool Tables) {
  K.Dirty = true;
  if (Tables) {
    K.TableValid.fill(false);
  }
  if (std::chrono::steady_clock::now() - K.LastWrite >= kWriteInterval) {
    try {
      WriteState(K);
    } catch (const Error &E) {
      // The change stays in memory; the next write tries again.
      K.LoadError = E.what();
      Report(K);
      K.LoadError.clear();
    }
  }
}

void Record(Keeper &K, TrafficEntry Entry) {
  Entry.Sequence = K.NextSequence++;
  if (K.Current && K.Current->TrafficLog) {
    char Line[512];
    int Used = std::snprintf(Line, sizeof(Line), "%llu %u 0x%04x 0x%02x:0x%02x %s in=%u",
                             static_cast<unsigned long long>(Entry.Sequence), os::ProcessId(),
                             static_cast<unsigned>(Entry.DeviceHandle), static_cast<unsigned>(Entry.Opcode),
                             static_cast<unsigned>(Entry.SubOpcode), Entry.OverSmbus ? "smbus" : "ddrt",
                             static_cast<unsigned>(Entry.InputSize));
    if (Entry.Delivered) {
      Used += std::snprintf(Line + Used, sizeof(Line) - Used, " status=%u:%u out=%u",
                            static_cast<unsigned>(Entry.GeneralStatus), static_cast<unsigned>(Entry.ExtendedStatus),
                            static_cast<unsigned>(Entry.OutputSize));
    } else {
      Used += std::snprintf(Line + Used, sizeof(Line) - Used, " failed=%s", Entry.Note.c_str());
    }
    Used += std::snprintf(Line + Used, sizeof(Line) - Used, " data=");
    for (size_t I = 0; I < Entry.Input.size() && I < 16 && Used < static_cast<int>(sizeof(Line)) - 4; ++I) {
      Used += std::snprintf(Line + Used, sizeof(Line) - Used, "%02x", Entry.Input[I]);
    }
    std::string Text(Line, static_cast<size_t>(Used));
    Text += '\n';
    os::AppendToFile(Join(Directory(K), "traffic.log"), Text);
  }
  if (K.Traffic.size() >= kTrafficKept) {
    K.Traffic.erase(K.Traffic.begin(), K.Traffic.begin() + kTrafficKept / 2);
  }
  K.Traffic.push_back(std::move(Entry));
}

const std::vector<uint8_t> &CachedTable(Keeper &K, TableKind Kind) {
  const int I = static_cast<int>(Kind);
  if (!K.TableValid[I]) {
    K.Tables[I] = K.Current ? FirmwareTable(*K.Current, Kind) : std::vector<uint8_t>();
    K.TableValid[I] = true;
  }
  return K.Tables[I];
}

}  // namespace detail

using detail::Keeper;
using detail::State;

std::string StateDirectory() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  return detail::Directory(K);
}

void UseStateDirectory(const std::string &Directory) {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  K.DirectoryOverride = Directory;
  K.Directory.clear();
  K.Loaded = false;
  K.Current.reset();
  K.LoadError.clear();
  K.ErrorReported = false;
  K.Dirty = false;
  K.Sessions.clear();
  K.ByHandle.clear();
  K.TableValid.fill(false);
  K.Traffic.clear();
}

Platform &CurrentPlatform() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  Platform *P = detail::LoadedPlatform(K);
  if (P == nullptr) {
    throw Error(K.LoadError);
  }
  return *P;
}

void PlatformChanged() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  if (K.Current) {
    ValidatePlatform(*K.Current);
    detail::Index(K);
    detail::NoteChange(K, true);
  }
}

void ReplacePlatform(Platform P) {
  ValidatePlatform(P);
  FirstBoot(P);
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  K.Loaded = true;
  K.LoadError.clear();
  K.Current = std::make_unique<Platform>(std::move(P));
  K.Sessions.clear();
  detail::Index(K);
  K.Dirty = true;
  detail::NoteChange(K, true);
}

BootReport Reboot() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  const Platform *Current = detail::LoadedPlatform(K);
  if (Current == nullptr) {
    throw Error(K.LoadError);
  }
  // The boot works on a copy, so that a failure leaves the platform as it was.
  Platform Next = *Current;
  BootReport Report = BootPlatform(Next);
  *K.Current = std::move(Next);
  K.Sessions.clear();
  detail::Index(K);
  K.Dirty = true;
  detail::NoteChange(K, true);
  return Report;
}

void Flush() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  if (K.Dirty) {
    detail::WriteState(K);
  }
}

void Forget() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  K.Loaded = false;
  K.Current.reset();
  K.LoadError.clear();
  K.ErrorReported = false;
  K.Dirty = false;
  K.Sessions.clear();
  K.ByHandle.clear();
  K.TableValid.fill(false);
  K.Traffic.clear();
}

void ReportStateErrors(bool On) {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  K.ReportErrors = On;
}

std::vector<TrafficEntry> Traffic() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  return std::vector<TrafficEntry>(K.Traffic.begin(), K.Traffic.end());
}

void ClearTraffic() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  K.Traffic.clear();
}

std::string TrafficLogPath() {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  return detail::Join(detail::Directory(K), "traffic.log");
}

std::vector<uint8_t> PublishedTable(TableKind Kind) {
  Keeper &K = State();
  std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
  if (detail::LoadedPlatform(K) == nullptr) {
    throw Error(K.LoadError);
  }
  return detail::CachedTable(K, Kind);
}

}  // namespace sim
