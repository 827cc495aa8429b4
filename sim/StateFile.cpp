// The state file: a 32-byte head (magic "DIMSIMST", UINT32 format version,
// UINT32 zero, UINT64 payload length, UINT64 FNV-1a checksum of the
// payload), then the platform field by field, little-endian. Strings and
// byte vectors carry a UINT32 length; configuration partitions are stored
// without their trailing zeros. The field order is written once, in the
// Visit functions, and serves both directions.
#include <sim/Sim.h>

#include <cstring>
#include <type_traits>

namespace sim {

namespace {

constexpr char kMagic[8] = {'D', 'I', 'M', 'S', 'I', 'M', 'S', 'T'};
// The payload holds no field names or tags, so adding, removing, reordering or resizing a field in
// a Visit function calls for a new number here. DecodeState refuses every other version.
constexpr uint32_t kFormatVersion = 2;
constexpr size_t kHeadSize = 32;
// Bounds what Reader allocates for one partition, whose full size may be far larger than the bytes
// stored for it.
constexpr uint32_t kPartitionMax = 128 * 1024;

// Each byte is XORed in before the multiplication, and the product wraps modulo 2^64 by design.
// With Size 0 the result is the starting value.
uint64_t Fnv1a(const uint8_t *Data, size_t Size) {
  uint64_t Hash = 0xCBF29CE484222325ull;
  for (size_t I = 0; I < Size; ++I) {
    Hash ^= Data[I];
    Hash *= 0x100000001B3ull;
  }
  return Hash;
}

// Raised by Reader for content that does not decode; being an Error, it reaches callers that catch
// only that type.
struct Damaged : Error {
  explicit Damaged(const std::string &What) : Error(What) {}
};

// Offers the same calls as Reader, so one Visit template compiles against either. The parameters
// are non-const references only because Reader has to assign through them; nothing here changes a
// value.
class Writer {
 public:
  static constexpr bool kReading = false;
  std::vector<uint8_t> Bytes;

  // Stores sizeof(T) bytes, lowest first, whatever the byte order of the machine: a uint16_t of
  // 0x1234 becomes 34 12. Changing the type of a field therefore changes the format.
  template <class T>
  std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>> operator()(T &Value) {
    using U = std::make_unsigned_t<T>;
    const U Raw = static_cast<U>(Value);
    for (size_t I = 0; I < sizeof(T); ++I) {
      Bytes.push_back(static_cast<uint8_t>(Raw >> (8 * I)));
    }
  }
  void operator()(bool &Value) { Bytes.push_back(Value ? 1 : 0); }
  template <class E>
  std::enable_if_t<std::is_enum_v<E>> operator()(E &Value) {
    auto Raw = static_cast<std::underlying_type_t<E>>(Value);
    (*this)(Raw);
  }
  void operator()(std::string &Text) {
    uint32_t Size = static_cast<uint32_t>(Text.size());
    (*this)(Size);
    Bytes.insert(Bytes.end(), Text.begin(), Text.end());
  }
  void operator()(std::vector<uint8_t> &Data) {
    uint32_t Size = static_cast<uint32_t>(Data.size());
    (*this)(Size);
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
  }
  // Stores the full size, the used size, then the used bytes. A partition of 131072 bytes whose
  // last nonzero byte is at index 299 takes 4 + 4 + 300 bytes; one that is all zeros takes 8.
  void Partition(std::vector<uint8_t> &Data) {
    uint32_t Size = static_cast<uint32_t>(Data.size());
    uint32_t Used = Size;
    while (Used > 0 && Data[Used - 1] == 0) {
      --Used;
    }
    (*this)(Size);
    (*this)(Used);
    Bytes.insert(Bytes.end(), Data.begin(), Data.begin() + Used);
  }
  // Returns the count it was given, whereas Reader returns the one found in the file; VisitList
  // relies on this shared form.
  uint32_t Count(size_t Size) {
    uint32_t Value = static_cast<uint32_t>(Size);
    (*this)(Value);
    return Value;
  }
};

// Walks over bytes it does not own, which must outlive it. At_ never exceeds Size_, because every
// access goes through Need or the check in Count before At_ moves on.
class Reader {
 public:
  static constexpr bool kReading = true;

  Reader(const uint8_t *Data, size_t Size) : Data_(Data), Size_(Size) {}

  bool AtEnd() const { return At_ == Size_; }

  template <class T>
  std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>> operator()(T &Value) {
    using U = std::make_unsigned_t<T>;
    Need(sizeof(T));
    U Raw = 0;
    for (size_t I = 0; I < sizeof(T); ++I) {
      Raw = static_cast<U>(Raw | (static_cast<U>(Data_[At_ + I]) << (8 * I)));
    }
    At_ += sizeof(T);
    Value = static_cast<T>(Raw);
  }
  // Only 0 and 1 are accepted; any other byte shows that the fields and the file are out of step.
  void operator()(bool &Value) {
    uint8_t Raw = 0;
    (*this)(Raw);
    if (Raw > 1) {
      throw Damaged("a yes/no field holds " + std::to_string(Raw));
    }
    Value = Raw != 0;
  }
  // Takes any raw value, named by the enum or not; there is no range check at this point.
  template <class E>
  std::enable_if_t<std::is_enum_v<E>> operator()(E &Value) {
    std::underlying_type_t<E> Raw{};
    (*this)(Raw);
    Value = static_cast<E>(Raw);
  }
  void operator()(std::string &Text) {
    uint32_t Size = 0;
    (*this)(Size);
    // Checked before the assignment, so a damaged length throws instead of causing a huge
    // allocation or a read past the end.
    Need(Size);
    Text.assign(reinterpret_cast<const char *>(Data_ + At_), Size);
    At_ += Size;
  }
  void operator()(std::vector<uint8_t> &Data) {
    uint32_t Size = 0;
    (*this)(Size);
    Need(Size);
    Data.assign(Data_ + At_, Data_ + At_ + Size);
    At_ += Size;
  }
  void Partition(std::vector<uint8_t> &Data) {
    uint32_t Size = 0;
    uint32_t Used = 0;
    (*this)(Size);
    (*this)(Used);
    // Size cannot be compared with the bytes that are left, because trailing zeros are not stored;
    // the fixed maximum limits the allocation instead. Used must fit in Size, or the copy below
    // would overrun Data.
    if (Size > kPartitionMax || Used > Size) {
      throw Damaged("a configuration partition claims " + std::to_string(Size) + " bytes");
    }
    Need(Used);
    // Filling with zeros first restores the tail that Writer left out.
    Data.assign(Size, 0);
    std::memcpy(Data.data(), Data_ + At_, Used);
    At_ += Used;
  }
  // The argument serves Writer only. The bound keeps VisitList from creating more elements than
  // there are bytes left: with 10 bytes to go, a count of 11 is refused.
  uint32_t Count(size_t) {
    uint32_t Value = 0;
    (*this)(Value);
    // Every element takes at least one byte.
    if (Value > Size_ - At_) {
      throw Damaged("a list claims " + std::to_string(Value) + " entries");
    }
    return Value;
  }

 private:
  // Compares with the remainder instead of adding to At_, so a huge Bytes cannot wrap around. With
  // Size_ 100 and At_ 98, a 4-byte field throws, since 4 > 2.
  void Need(size_t Bytes) {
    if (Bytes > Size_ - At_) {
      throw Damaged("it ends in the middle of a field");
    }
  }

  const uint8_t *Data_;
  size_t Size_;
  size_t At_ = 0;
};

// Declared first so that every overload is visible inside the templates.
template <class A, class T>
std::enable_if_t<std::is_arithmetic_v<T>> Visit(A &Ar, T &Value);
template <class A, class T, size_t N>
void Visit(A &Ar, std::array<T, N> &Values);
template <class A, class T>
void VisitList(A &Ar, std::vector<T> &Items);
template <class A> void Visit(A &Ar, Location &L);
template <class A> void Visit(A &Ar, Topology &T);
template <class A> void Visit(A &Ar, ErrorLogEntry &E);
template <class A> void Visit(A &Ar, ErrorLog &Log);
template <class A> void Visit(A &Ar, LongOperation &Op);
template <class A> void Visit(A &Ar, CapEntry &E);
template <class A> void Visit(A &Ar, PmemModule &M);
template <class A> void Visit(A &Ar, DdrModule &D);
template <class A> void Visit(A &Ar, Fault &F);
template <class A> void Visit(A &Ar, TableOverride &T);
template <class A> void Visit(A &Ar, SetMember &E);
template <class A> void Visit(A &Ar, PersistentSet &S);
template <class A> void Visit(A &Ar, Platform &P);

// No length is stored for a fixed array, so its N is part of the format.
template <class A, class T, size_t N>
void Visit(A &Ar, std::array<T, N> &Values) {
  for (T &Value : Values) {
    Visit(Ar, Value);
  }
}

// Lets elements of arrays and lists that are plain numbers take the same path as structures.
template <class A, class T>
std::enable_if_t<std::is_arithmetic_v<T>> Visit(A &Ar, T &Value) {
  Ar(Value);
}

template <class A, class T>
void VisitList(A &Ar, std::vector<T> &Items) {
  const uint32_t Count = Ar.Count(Items.size());
  // Resizes only when reading. Writing must leave the list alone, since EncodeState passes a
  // platform that its caller gave as const.
  if constexpr (A::kReading) {
    Items.assign(Count, T{});
  }
  for (T &Item : Items) {
    Visit(Ar, Item);
  }
}

// In this and the following functions the order of the calls is the file layout. Swapping two
// fields of equal width would still load old files without an error, but into the wrong members,
// as the checksum covers bytes and not their meaning.
template <class A>
void Visit(A &Ar, Location &L) {
  Ar(L.Socket);
  Ar(L.Die);
  Ar(L.Controller);
  Ar(L.Channel);
  Ar(L.Slot);
}

template <class A>
void Visit(A &Ar, Topology &T) {
  Ar(T.Sockets);
  Ar(T.DiesPerSocket);
  Ar(T.ControllersPerDie);
  Ar(T.ChannelsPerController);
  Ar(T.SlotsPerChannel);
  Ar(T.PcatRevision);
  Ar(T.PmttRevision);
  Ar(T.SmbiosMajor);
  Ar(T.SmbiosMinor);
  Ar(T.Mode);
  Ar(T.FirstBoot);
  Ar(T.PcatExtraTables);
  Ar(T.LargePayloadMax);
  Ar(T.LargeChunkSize);
  Ar(T.DriverVersion);
  Ar(T.SocketMappedLimit);
}

template <class A>
void Visit(A &Ar, ErrorLogEntry &E) {
  Visit(Ar, E.Bytes);
}

template <class A>
void Visit(A &Ar, ErrorLog &Log) {
  Ar(Log.MaxEntries);
  Ar(Log.NextSequence);
  VisitList(Ar, Log.Entries);
}

template <class A>
void Visit(A &Ar, LongOperation &Op) {
  Ar(Op.Present);
  Ar(Op.Opcode);
  Ar(Op.SubOpcode);
  Ar(Op.Status);
  Ar(Op.BusyReads);
  Ar(Op.EstimatedSeconds);
}

template <class A>
void Visit(A &Ar, CapEntry &E) {
  Ar(E.Opcode);
  Ar(E.SubOpcode);
  Ar(E.Restriction);
}

// A member of PmemModule without a line here is not saved and comes back with its default value
// after loading.
template <class A>
void Visit(A &Ar, PmemModule &M) {
  // Structures and fixed arrays go through Visit and lists through VisitList, because the archives
  // themselves take only integers, bools, enums, strings and byte vectors.
  Visit(Ar, M.Where);
  Ar(M.PhysicalId);
  Ar(M.NodeController);
  Ar(M.PmttIdentity);
  Ar(M.VendorId);
  Ar(M.DeviceId);
  Ar(M.RevisionId);
  Ar(M.SubsystemVendorId);
  Ar(M.SubsystemDeviceId);
  Ar(M.SubsystemRevisionId);
  Ar(M.ManufacturingInfoValid);
  Ar(M.ManufacturingLocation);
  Ar(M.ManufacturingDate);
  Ar(M.SerialNumber);
  VisitList(Ar, M.InterfaceCodes);
  Ar(M.RawCapacity);
  Ar(M.Manufacturer);
  Ar(M.PartNumber);
  Ar(M.Sku);
  Ar(M.FwProduct);
  Ar(M.FwRevision);
  Ar(M.FwSecurity);
  Ar(M.FwBuild);
  Ar(M.FisMajor);
  Ar(M.FisMinor);
  Ar(M.ApiMajor);
  Ar(M.ApiMinor);
  Ar(M.ControllerRevisionId);
  Ar(M.VolatileBytes);
  Ar(M.PersistentBytes);
  Ar(M.ConfigStatus);
  Ar(M.Bsr);
  Ar(M.DdrtDown);
  Ar(M.SmbusDown);
  Ar(M.DdrtTrainingStatus);
  Ar(M.SecurityState);
  Visit(Ar, M.OptIns);
  Ar(M.FipsMode);
  Ar(M.HealthStatus);
  Ar(M.HealthReason);
  Ar(M.PercentageRemaining);
  Ar(M.MediaTemperature);
  Ar(M.ControllerTemperature);
  Ar(M.MaxMediaTemperature);
  Ar(M.MaxControllerTemperature);
  Ar(M.LatchedDirtyShutdowns);
  Ar(M.UnlatchedDirtyShutdowns);
  Ar(M.LatchedLastShutdownStatus);
  Ar(M.LatchedShutdownDetails);
  Ar(M.UnlatchedShutdownDetails);
  Ar(M.LastShutdownTime);
  Ar(M.PowerCycles);
  Ar(M.PowerOnSeconds);
  Ar(M.UpSeconds);
  Ar(M.AitDramStatus);
  Ar(M.ThrottleLossPercent);
  Visit(Ar, M.TemperatureLimits);
  Visit(Ar, M.AlarmThresholds);
  Visit(Ar, M.OptionalConfigPolicy);
  Ar(M.PeakPowerBudget);
  Ar(M.AveragePowerLimit);
  Ar(M.MbbFeature);
  Ar(M.MbbMaxPowerLimit);
  Ar(M.MbbAveragingTimeConstant);
  Ar(M.PackageSparingEnabled);
  Ar(M.SparesAvailable);
  Ar(M.ViralEnabled);
  Ar(M.ViralState);
  Ar(M.LatchState);
  Ar(M.PreviousLatchState);
  Ar(M.ExtendedAdrEnabled);
  Ar(M.PreviousExtendedAdrEnabled);
  Ar(M.PmonSetting);
  VisitList(Ar, M.AccessPolicy);
  Ar(M.ArsRunning);
  Ar(M.ArsStart);
  Ar(M.ArsEnd);
  Ar(M.ArsCurrent);
  // Named explicitly because a plain Ar call would pick the byte vector overload and store all the
  // trailing zeros.
  Ar.Partition(M.Pcd1);
  Ar.Partition(M.Pcd2);
  Visit(Ar, M.ErrorLogs);
  Ar(M.DebugLogMiB);
  Visit(Ar, M.Counters);
  Visit(Ar, M.CounterTotalsBefore);
  Visit(Ar, M.AveragePowers);
  Ar(M.MaxImage4K);
  Ar(M.Staged);
  Ar(M.StagedProduct);
  Ar(M.StagedRevision);
  Ar(M.StagedSecurity);
  Ar(M.StagedBuild);
  Ar(M.StagedFisMajor);
  Ar(M.StagedFisMinor);
  Ar(M.LastUpdateStatus);
  Ar(M.Activatable);
  Ar(M.QuiesceRequired);
  Ar(M.ActivationTime);
  Ar(M.UpdateOncePerBoot);
  Visit(Ar, M.LongOp);
  Ar(M.InjectionEnabled);
  Ar(M.TemperatureInjectionEnabled);
  Ar(M.SoftwareTriggersEnabled);
  Ar(M.InjectedTemperatureOn);
  Ar(M.InjectedTemperature);
  VisitList(Ar, M.Poisons);
  Ar(M.InjectedFatal);
  Ar(M.InjectedSparing);
  Ar(M.InjectedPercentageOn);
  Ar(M.InjectedPercentage);
  Ar(M.PoisonInjections);
  Ar(M.PoisonClears);
  Ar(M.TemperatureInjections);
  Ar(M.SoftwareTriggerCount);
  Ar(M.SoftwareTriggerBits);
}

template <class A>
void Visit(A &Ar, DdrModule &D) {
  Visit(Ar, D.Where);
  Ar(D.PhysicalId);
  Ar(D.Capacity);
  Ar(D.SmbiosType);
  Ar(D.Speed);
  Ar(D.Manufacturer);
  Ar(D.PartNumber);
}

template <class A>
void Visit(A &Ar, Fault &F) {
  Ar(F.DeviceHandle);
  Ar(F.Opcode);
  Ar(F.SubOpcode);
  Ar(F.Kind);
  Ar(F.Status);
  Ar(F.Remaining);
}

template <class A>
void Visit(A &Ar, TableOverride &T) {
  Ar(T.Source);
  Ar(T.Bytes);
}

template <class A>
void Visit(A &Ar, SetMember &E) {
  Ar(E.PhysicalId);
  Ar(E.PartitionOffset);
}

template <class A>
void Visit(A &Ar, PersistentSet &S) {
  Ar(S.Index);
  Ar(S.ChannelCode);
  Ar(S.ImcCode);
  Ar(S.PerModule);
  VisitList(Ar, S.Members);
}

// The root of the format: EncodeState and DecodeState both enter here, and the nested calls reach
// the rest.
template <class A>
void Visit(A &Ar, Platform &P) {
  Visit(Ar, P.Topo);
  VisitList(Ar, P.Modules);
  VisitList(Ar, P.Ddr);
  VisitList(Ar, P.Faults);
  Visit(Ar, P.Tables);
  Ar(P.TrafficLog);
  Ar(P.Booted);
  VisitList(Ar, P.Sets);
  Ar(P.Revision);
}

}  // namespace

// Encodes the payload first, since the head needs its length and checksum.
std::vector<uint8_t> EncodeState(const Platform &P) {
  Writer Out;
  // The writer only reads through the reference.
  Visit(Out, const_cast<Platform &>(P));
  // The vector starts zeroed, which supplies the zero word at offset 12. The version goes to
  // offset 8, the length to 16 and the checksum to 24, and the payload starts at 32.
  std::vector<uint8_t> File(kHeadSize);
  std::memcpy(File.data(), kMagic, 8);
  const uint32_t Version = kFormatVersion;
  const uint64_t Length = Out.Bytes.size();
  const uint64_t Sum = Fnv1a(Out.Bytes.data(), Out.Bytes.size());
  std::memcpy(File.data() + 8, &Version, 4);
  std::memcpy(File.data() + 16, &Length, 8);
  std::memcpy(File.data() + 24, &Sum, 8);
  File.insert(File.end(), Out.Bytes.begin(), Out.Bytes.end());
  return File;
}

Platform DecodeState(const std::vector<uint8_t> &Bytes) {
  // The size is tested first so that the magic and the head fields can be read without leaving the
  // buffer.
  if (Bytes.size() < kHeadSize || std::memcmp(Bytes.data(), kMagic, 8) != 0) {
    throw Error("it is not a simulated-platform state file");
  }
  uint32_t Version = 0;
  uint64_t Length = 0;
  uint64_t Sum = 0;
  std::memcpy(&Version, Bytes.data() + 8, 4);
  std::memcpy(&Length, Bytes.data() + 16, 8);
  std::memcpy(&Sum, Bytes.data() + 24, 8);
  // Tested before length and checksum, so that a file of another version is reported as such.
  if (Version != kFormatVersion) {
    throw Error("it has format version " + std::to_string(Version) + ", this simulator reads version " +
                std::to_string(kFormatVersion));
  }
  // The subtraction cannot wrap after the size check above. Both a cut file and one with extra
  // bytes end here, and from now on Length is the true payload size.
  if (Length != Bytes.size() - kHeadSize) {
    throw Error("it is " + std::to_string(Bytes.size()) + " bytes long but its head announces " +
                std::to_string(Length + kHeadSize));
  }
  const uint8_t *Payload = Bytes.data() + kHeadSize;
  if (Fnv1a(Payload, Length) != Sum) {
    throw Error("its checksum does not match its contents");
  }
  // Filled locally, so an exception on the way leaves the caller without a half-read platform.
  Platform P;
  Reader In(Payload, Length);
  Visit(In, P);
  // Left-over bytes mean that the fields read do not match those written, even though the checksum
  // was right.
  if (!In.AtEnd()) {
    throw Error("it has bytes after the last field");
  }
  // Runs last, on the complete platform: a matching checksum shows only that the bytes are as
  // written, not that the values fit together.
  ValidatePlatform(P);
  return P;
}

}  // namespace sim
