// The platform description file, from which dimcfg-sim creates a platform
// other than the default one.
//
// One setting per line, "key = value"; "#" starts a comment, blank lines are
// ignored, later lines override earlier ones. Numbers are decimal or
// 0x-hexadecimal; sizes take an optional K, M, G or T suffix (powers of
// 1024); versions are major.minor; yes/no values also read on/off, 1/0.
//
// Platform keys (defaults in brackets):
//   sockets [2]  dies [1] (per socket)  controllers [2] (per die)
//   channels [3] (per controller)  slots [2] (per channel)
//   population [pmem+ddr]: what each slot holds unless a slot line says
//       otherwise: pmem+ddr (DDR in slot 0, a persistent module in slot 1),
//       pmem (a persistent module in slot 0), ddr (DDR in slot 0), empty
//   pcat [0x12]: 1, 2, 0x11, 0x12, 0x13, 0x31, 0x32
//   pmtt [2]: 1, 2 or none      smbios [3.2]
//   provisioning [interleaved]: what the first boot configures: interleaved
//       (all persistent, one App Direct interleave set per die), persistent
//       (all persistent, an App Direct set per module) or memorymode (all
//       volatile); modules given volatile or persistent sizes keep them
//   mode: appdirect (provisioning interleaved) or memorymode
//   pcat-extra [no]: the validation-interface and attributes sub-tables
//   driver-version [1.2.0.1000]  socket-limit [3T]
//   large-max [1M]  large-chunk [4096]
// "pmem.KEY = value" sets KEY for every persistent module, "ddr.KEY = value"
// for every DDR module. One slot:
//   slot S.D.C.CH.SL = pmem|ddr|empty [KEY=value ...]
// names socket, die, controller (within the die), channel and slot, and may
// set the keys of its kind for that module alone.
//
// Persistent-module keys: capacity, volatile, persistent, fis, api,
//   firmware (product.revision.security.build), sku, serial, physical-id,
//   vendor, subsystem-vendor, device, subsystem-device, revision,
//   subsystem-revision, manufacturer, part-number, info-valid, location,
//   date, interface-codes (comma list), node-controller, pmtt-identity,
//   bsr, security, health, percentage, media-temperature,
//   controller-temperature, lsa-size, debug-log-mib,
//   ars (completed, running, notstarted), injection, update-once,
//   ddrt (up, down), smbus (up, down), max-image (bytes),
//   cap.OP:SUB (a command access restriction, e.g. cap.0x05:0x01 = 1),
//   media-error, media-error-high (an entry of the low- or high-priority
//   media log: TIME:TYPE:FLAGS:TRANSACTION:DPA:PDA:RANGE, TIME in seconds
//   since 1970, FLAGS bit 0 PDA valid, bit 1 DPA valid, bit 2 interrupt),
//   thermal-error, thermal-error-high (TIME:DEGREES:REPORTED:TYPE, DEGREES
//   whole and possibly negative); each of these four adds one entry, oldest
//   first, numbered as the log numbers them;
//   counters, earlier-counters (media reads, media writes, read requests,
//   write requests, comma separated: of this power cycle, and the totals of
//   the earlier ones)
// DDR keys: capacity, type (ddr4, ddr5 or the SMBIOS memory type), speed,
//   manufacturer, part-number, physical-id.
#include <sim/ModuleFirmware.h>
#include <sim/Platform.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

namespace sim {

namespace {

// Turns the text of a platform description into a finished Platform. Build makes one pass over the
// lines, applying topology keys at once but holding back the population rule, the pmem and ddr
// defaults and the slot lines, because these depend on a topology that a later line may still
// change. It then checks the topology, decides what each slot holds, creates the modules by
// applying default settings before slot settings, and hands the result to FinishPlatform. Each
// setting carries its line number along, so the value readers can name the line when they throw.
struct Setting {
  std::string Key;
  std::string Value;
  int Line = 0;
};

// One slot line, read but not yet applied. Where is checked against the topology only after the
// whole text is read, and Settings stay in written order because a later one may override or build
// on an earlier one.
struct SlotLine {
  Location Where;
  std::string Kind;
  std::vector<Setting> Settings;
  int Line = 0;
};

// Reader for a single description. Population_ outlives the line loop inside the object, so each
// text needs a Parser of its own.
class Parser {
 public:
  explicit Parser(std::string Name) : Name_(std::move(Name)) {}

  // Throws an Error worded as name:line: message. Being noreturn, it lets the value readers end in
  // a Fail call without returning a value afterwards.
  [[noreturn]] void Fail(int Line, const std::string &What) const {
    throw Error(Name_ + ":" + std::to_string(Line) + ": " + What);
  }

  // Strips white space from both ends; text that is all blanks becomes empty, since Begin then
  // reaches End. The casts to unsigned char matter because isspace is undefined for negative char
  // values.
  static std::string Trim(const std::string &Text) {
    size_t Begin = 0;
    size_t End = Text.size();
    while (Begin < End && std::isspace(static_cast<unsigned char>(Text[Begin]))) {
      ++Begin;
    }
    while (End > Begin && std::isspace(static_cast<unsigned char>(Text[End - 1]))) {
      --End;
    }
    return Text.substr(Begin, End - Begin);
  }

  // Reads an unsigned decimal or 0x number of at most Max, digit by digit. Signs, inner blanks and
  // suffixes are rejected, so Size and Degrees remove theirs before calling this.
  uint64_t Number(const Setting &S, uint64_t Max) const {
    const std::string &T = S.Value;
    if (T.empty()) {
      Fail(S.Line, "\"" + S.Key + "\" needs a number");
    }
    uint64_t Value = 0;
    size_t I = 0;
    int Base = 10;
    // The length test leaves a bare "0x" in base 10, where the x is then rejected as a digit. A
    // leading zero alone does not change the base: "010" is ten.
    if (T.size() > 2 && T[0] == '0' && (T[1] == 'x' || T[1] == 'X')) {
      Base = 16;
      I = 2;
    }
    for (; I < T.size(); ++I) {
      const char C = static_cast<char>(std::tolower(static_cast<unsigned char>(T[I])));
      int Digit;
      if (C >= '0' && C <= '9') {
        Digit = C - '0';
      } else if (Base == 16 && C >= 'a' && C <= 'f') {
        Digit = C - 'a' + 10;
      } else {
        Fail(S.Line, "\"" + T + "\" is not a number (" + S.Key + ")");
      }
      // Tests before multiplying, so Value can never wrap even with Max at UINT64_MAX. The first
      // condition keeps Max - Digit from going below zero. With Max 255, "256" fails at its last
      // digit because 25 > (255 - 6) / 10 = 24, while "255" passes because 25 is not above (255 -
      // 5) / 10 = 25.
      if (static_cast<uint64_t>(Digit) > Max ||
          Value > (Max - static_cast<uint64_t>(Digit)) / static_cast<uint64_t>(Base)) {
        Fail(S.Line, "\"" + T + "\" is too large for " + S.Key);
      }
      Value = Value * static_cast<uint64_t>(Base) + static_cast<uint64_t>(Digit);
    }
    return Value;
  }

  // Takes the suffix off a copy and scales the number: "0x10K" is 16 * 1024 = 16384. None of the
  // suffix letters is a hexadecimal digit, so the two notations cannot clash. A suffix with
  // nothing before it leaves an empty value, which Number rejects.
  uint64_t Size(const Setting &S) const {
    Setting Plain = S;
    uint64_t Unit = 1;
    if (!Plain.Value.empty()) {
      switch (std::toupper(static_cast<unsigned char>(Plain.Value.back()))) {
        case 'K': Unit = KiB; break;
        case 'M': Unit = MiB; break;
        case 'G': Unit = GiB; break;
        case 'T': Unit = 1024 * GiB; break;
        default: break;
      }
      if (Unit != 1) {
        Plain.Value.pop_back();
      }
    }
    // Dividing the limit by the unit keeps the multiplication below from overflowing. For a G
    // suffix the largest number accepted is 2^34 - 1.
    const uint64_t Value = Number(Plain, UINT64_MAX / Unit);
    return Value * Unit;
  }

  // Compares in lower case, so "Yes" and "ON" are accepted too; the other word values in this
  // parser must be written in lower case.
  bool YesNo(const Setting &S) const {
    std::string V = S.Value;
    std::transform(V.begin(), V.end(), V.begin(), [](unsigned char C) { return std::tolower(C); });
    if (V == "yes" || V == "on" || V == "1" || V == "true") {
      return true;
    }
    if (V == "no" || V == "off" || V == "0" || V == "false") {
      return false;
    }
    Fail(S.Line, "\"" + S.Key + "\" takes yes or no, not \"" + S.Value + "\"");
  }

  // Splits the value at Separator and reads each piece with Number under the same Max. Count 0
  // accepts one or more pieces. Blanks around a piece are dropped, but an empty piece fails, so
  // "1..2" and a trailing separator are errors.
  std::vector<uint64_t> Parts(const Setting &S, char Separator, size_t Count, uint64_t Max) const {
    std::vector<uint64_t> Values;
    std::string Rest = S.Value;
    size_t Start = 0;
    while (true) {
      const size_t At = Rest.find(Separator, Start);
      // Each piece keeps the key and line of the whole setting so that Number's messages still
      // point at the right place.
      Setting Piece{S.Key, Trim(Rest.substr(Start, At == std::string::npos ? std::string::npos : At - Start)),
                    S.Line};
      Values.push_back(Number(Piece, Max));
      if (At == std::string::npos) {
        break;
      }
      Start = At + 1;
    }
    if (Count != 0 && Values.size() != Count) {
      Fail(S.Line, "\"" + S.Key + "\" needs " + std::to_string(Count) + " numbers separated by '" +
                       std::string(1, Separator) + "'");
    }
    return Values;
  }

  // The parts are two separate integers, not a decimal fraction: "1.10" gives minor 10 and "1.1"
  // gives minor 1. The limit of 99 makes the narrowing casts lossless.
  void Version(const Setting &S, uint8_t &Major, uint8_t &Minor) const {
    const std::vector<uint64_t> V = Parts(S, '.', 2, 99);
    Major = static_cast<uint8_t>(V[0]);
    Minor = static_cast<uint8_t>(V[1]);
  }

  // Number limited by the range of the target type, so a value that does not fit is reported
  // instead of cut: As<uint8_t> accepts 255 and fails on 256.
  template <class T>
  T As(const Setting &S) const {
    return static_cast<T>(Number(S, static_cast<uint64_t>(std::numeric_limits<T>::max())));
  }

  // Whole degrees from -2047 to 2047. The sign is taken off first because Number knows none; a
  // lone "-" leaves an empty value and fails. The bound also lets AddThermalError multiply by 16
  // and stay within 15 bits.
  int16_t Degrees(const Setting &S) const {
    Setting Plain = S;
    bool Negative = false;
    if (!Plain.Value.empty() && Plain.Value[0] == '-') {
      Negative = true;
      Plain.Value.erase(0, 1);
    }
    const int16_t Value = static_cast<int16_t>(Number(Plain, 2047));
    return Negative ? static_cast<int16_t>(-Value) : Value;
  }

  // Sets FirstBoot and Mode together so that they cannot disagree. Both the mode and the
  // provisioning key go through here, so whichever comes last in the text decides both fields.
  // Only MemoryMode provisioning selects memory mode; the other two are App Direct.
  static void SetProvisioning(Topology &T, Provisioning How) {
    T.FirstBoot = How;
    T.Mode = How == Provisioning::MemoryMode ? MemoryMode::MemoryMode : MemoryMode::AppDirect;
  }

  // Applies one line that has no slot, pmem or ddr prefix. Values are checked here only for their
  // own form; limits that involve several keys wait until Build has read every line. An unknown
  // key is an error, so a misspelt one does not pass silently.
  void ApplyTopology(Topology &T, const Setting &S) {
    const std::string &K = S.Key;
    if (K == "sockets") T.Sockets = As<uint16_t>(S);
    else if (K == "dies") T.DiesPerSocket = As<uint16_t>(S);
    else if (K == "controllers") T.ControllersPerDie = As<uint16_t>(S);
    else if (K == "channels") T.ChannelsPerController = As<uint16_t>(S);
    else if (K == "slots") T.SlotsPerChannel = As<uint16_t>(S);
    else if (K == "pcat") T.PcatRevision = As<uint8_t>(S);
    else if (K == "pmtt") T.PmttRevision = S.Value == "none" ? 0 : As<uint8_t>(S);
    else if (K == "smbios") Version(S, T.SmbiosMajor, T.SmbiosMinor);
    else if (K == "mode") {
      // The mode key is the coarser choice: appdirect means interleaved provisioning and replaces
      // an earlier "provisioning = persistent".
      if (S.Value == "appdirect") SetProvisioning(T, Provisioning::Interleaved);
      else if (S.Value == "memorymode") SetProvisioning(T, Provisioning::MemoryMode);
      else Fail(S.Line, "mode is appdirect or memorymode, not \"" + S.Value + "\"");
    } else if (K == "provisioning") {
      if (S.Value == "interleaved") SetProvisioning(T, Provisioning::Interleaved);
      else if (S.Value == "persistent") SetProvisioning(T, Provisioning::Persistent);
      else if (S.Value == "memorymode") SetProvisioning(T, Provisioning::MemoryMode);
      else Fail(S.Line, "provisioning is interleaved, persistent or memorymode, not \"" + S.Value + "\"");
    } else if (K == "pcat-extra") T.PcatExtraTables = YesNo(S);
    else if (K == "driver-version") T.DriverVersion = S.Value;
    else if (K == "socket-limit") T.SocketMappedLimit = Size(S);
    else if (K == "large-max") T.LargePayloadMax = static_cast<uint32_t>(std::min<uint64_t>(Size(S), 0xFFFFFFFFu));
    else if (K == "large-chunk") T.LargeChunkSize = static_cast<uint32_t>(std::min<uint64_t>(Size(S), 0xFFFFFFFFu));
    else if (K == "population") Population_ = S;
    else Fail(S.Line, "unknown setting \"" + K + "\"");
  }

  // Applies one setting to one module. Build calls this for the defaults first and the slot's own
  // settings second, so plain fields keep the last value, while the log entries of AddMediaError
  // and AddThermalError accumulate.
  void ApplyPmem(PmemModule &M, const Setting &S) {
    const std::string &K = S.Key;
    if (K == "capacity") M.RawCapacity = Size(S);
    else if (K == "volatile") M.VolatileBytes = Size(S);
    else if (K == "persistent") M.PersistentBytes = Size(S);
    else if (K == "fis") Version(S, M.FisMajor, M.FisMinor);
    else if (K == "api") Version(S, M.ApiMajor, M.ApiMinor);
    else if (K == "firmware") {
      // Parts has one limit for all four numbers, so it allows the four digits of the build, and
      // the first three are checked again below. Without that second check, 300 would be cut to 44
      // by the cast to uint8_t.
      const std::vector<uint64_t> V = Parts(S, '.', 4, 9999);
      if (V[0] > 99 || V[1] > 99 || V[2] > 99) {
        Fail(S.Line, "firmware is product.revision.security.build with two-digit parts and a four-digit build");
      }
      M.FwProduct = static_cast<uint8_t>(V[0]);
      M.FwRevision = static_cast<uint8_t>(V[1]);
      M.FwSecurity = static_cast<uint8_t>(V[2]);
      M.FwBuild = static_cast<uint16_t>(V[3]);
    } else if (K == "sku") M.Sku = As<uint32_t>(S);
    else if (K == "serial") M.SerialNumber = As<uint32_t>(S);
    else if (K == "physical-id") M.PhysicalId = As<uint16_t>(S);
    else if (K == "vendor") M.VendorId = As<uint16_t>(S);
    else if (K == "subsystem-vendor") M.SubsystemVendorId = As<uint16_t>(S);
    else if (K == "device") M.DeviceId = As<uint16_t>(S);
    else if (K == "subsystem-device") M.SubsystemDeviceId = As<uint16_t>(S);
    else if (K == "revision") M.RevisionId = As<uint16_t>(S);
    else if (K == "subsystem-revision") M.SubsystemRevisionId = As<uint16_t>(S);
    else if (K == "manufacturer") M.Manufacturer = As<uint16_t>(S);
    else if (K == "part-number") M.PartNumber = S.Value;
    else if (K == "info-valid") M.ManufacturingInfoValid = As<uint8_t>(S);
    else if (K == "location") M.ManufacturingLocation = As<uint8_t>(S);
    else if (K == "date") M.ManufacturingDate = As<uint16_t>(S);
    else if (K == "interface-codes") {
      // The list replaces whatever codes the module had, including those from an earlier setting.
      // At least one code must be given, because Parts rejects an empty piece.
      M.InterfaceCodes.clear();
      for (uint64_t Code : Parts(S, ',', 0, 0xFFFF)) {
        M.InterfaceCodes.push_back(static_cast<uint16_t>(Code));
      }
    } else if (K == "node-controller") M.NodeController = static_cast<uint16_t>(Number(S, 0xFFF));
    else if (K == "pmtt-identity") M.PmttIdentity = YesNo(S);
    else if (K == "bsr") M.Bsr = Number(S, UINT64_MAX);
    else if (K == "security") M.SecurityState = As<uint32_t>(S);
    else if (K == "health") M.HealthStatus = As<uint8_t>(S);
    else if (K == "percentage") M.PercentageRemaining = static_cast<uint8_t>(Number(S, 100));
    else if (K == "media-temperature") M.MediaTemperature = Degrees(S);
    else if (K == "controller-temperature") M.ControllerTemperature = Degrees(S);
    else if (K == "lsa-size") M.Pcd2.assign(static_cast<size_t>(std::min<uint64_t>(Size(S), 1ull << 32)), 0);
    else if (K == "debug-log-mib") M.DebugLogMiB = static_cast<uint8_t>(Number(S, 255));
    else if (K == "ars") {
      if (S.Value == "completed") {
        M.ArsRunning = 0;
        M.ArsEnd = M.ArsCurrent = 0;   // the whole module, set when the platform is finished
      } else if (S.Value == "running") {
        // The end and the current position are computed from RawCapacity as it stands now, so a
        // capacity setting has to be applied before this one. With 128G already set, the scan ends
        // at 128 GiB and stands at 64 GiB.
        M.ArsRunning = 1;
        M.ArsEnd = M.RawCapacity;
        M.ArsCurrent = M.RawCapacity / 2;
      } else if (S.Value == "notstarted") {
        M.ArsRunning = 0;
        M.ArsEnd = M.RawCapacity;
        M.ArsCurrent = 0;
      } else {
        Fail(S.Line, "ars is completed, running or notstarted");
      }
    } else if (K == "injection") M.InjectionEnabled = YesNo(S);
    else if (K == "update-once") M.UpdateOncePerBoot = YesNo(S);
    else if (K == "ddrt") M.DdrtDown = UpDown(S);
    else if (K == "smbus") M.SmbusDown = UpDown(S);
    else if (K == "max-image") M.MaxImage4K = static_cast<uint16_t>(std::min<uint64_t>(Size(S) / 4096, 0xFFFF));
    else if (K.rfind("cap.", 0) == 0) {
      // The command is named in the key and the restriction in the value. Wrapping the key's tail
      // in a Setting lets Parts read both codes, each at most 0xFF: "cap.0x05:0x01 = 1" gives
      // opcode 5, sub-opcode 1, restriction 1.
      const Setting Code{K, K.substr(4), S.Line};
      const std::vector<uint64_t> V = Parts(Code, ':', 2, 0xFF);
      const uint8_t Restriction = static_cast<uint8_t>(Number(S, 255));
      bool Found = false;
      // An entry that already exists for the command is changed in place, so a slot can override a
      // default without adding a second entry for the same command.
      for (CapEntry &E : M.AccessPolicy) {
        if (E.Opcode == V[0] && E.SubOpcode == V[1]) {
          E.Restriction = Restriction;
          Found = true;
        }
      }
      if (!Found) {
        M.AccessPolicy.push_back({static_cast<uint8_t>(V[0]), static_cast<uint8_t>(V[1]), Restriction});
      }
    } else if (K == "counters" || K == "earlier-counters") {
      // Exactly four numbers are required, which is what bounds the copy below; they land in the
      // order written.
      const std::vector<uint64_t> V = Parts(S, ',', 4, UINT64_MAX);
      std::copy(V.begin(), V.end(), (K == "counters" ? M.Counters : M.CounterTotalsBefore).begin());
    } else if (K == "media-error" || K == "media-error-high") {
      AddMediaError(M, S, K == "media-error-high");
    } else if (K == "thermal-error" || K == "thermal-error-high") {
      AddThermalError(M, S, K == "thermal-error-high");
    } else Fail(S.Line, "unknown persistent-module setting \"" + K + "\"");
  }

  // The value's fields at ':' as settings of their own, for the number readers.
  std::vector<Setting> Fields(const Setting &S, size_t Count) const {
    // Unlike Parts, this leaves the pieces as text, because the fields of one log entry have
    // different limits and the temperature may be negative. The error name and line travel with
    // each piece. The count is exact: a missing or an extra field fails.
    std::vector<Setting> Out;
    size_t Start = 0;
    while (true) {
      const size_t At = S.Value.find(':', Start);
      Out.push_back({S.Key, Trim(S.Value.substr(Start, At == std::string::npos ? std::string::npos : At - Start)),
                     S.Line});
      if (At == std::string::npos) {
        break;
      }
      Start = At + 1;
    }
    if (Out.size() != Count) {
      Fail(S.Line, "\"" + S.Key + "\" needs " + std::to_string(Count) + " fields separated by ':'");
    }
    return Out;
  }

  // Builds a raw media log entry whose byte order differs from the text order. Time is at byte 0,
  // DPA at 8, PDA at 16, then range at 24, type at 25, flags at 26 and transaction at 27. So F[6],
  // the last field written, lands before F[1]. The first false passed to ModuleErrorLog selects
  // the media log, where AddThermalError passes true.
  void AddMediaError(PmemModule &M, const Setting &S, bool High) {
    const std::vector<Setting> F = Fields(S, 7);
    ErrorLogEntry E;
    wire::Put64(E.Bytes.data() + 0, Number(F[0], UINT64_MAX));
    E.Bytes[25] = As<uint8_t>(F[1]);
    E.Bytes[26] = As<uint8_t>(F[2]);
    E.Bytes[27] = As<uint8_t>(F[3]);
    wire::Put64(E.Bytes.data() + 8, Number(F[4], UINT64_MAX));
    wire::Put64(E.Bytes.data() + 16, Number(F[5], UINT64_MAX));
    E.Bytes[24] = As<uint8_t>(F[6]);
    AddErrorLogEntry(ModuleErrorLog(M, false, High), false, E);
  }

  void AddThermalError(PmemModule &M, const Setting &S, bool High) {
    const std::vector<Setting> F = Fields(S, 4);
    // The firmware's temperature word: 0.0625-degree steps, bit 15 the sign.
    const int16_t Celsius = Degrees(F[1]);
    // One degree is 16 steps of 0.0625. The sign is kept apart from the magnitude, not as two's
    // complement: -5 gives 80, or 0x50, and packs to 0x8050.
    const uint32_t Magnitude = static_cast<uint32_t>(Celsius < 0 ? -Celsius : Celsius) * 16;
    // Bits 0 to 14 hold the magnitude, bit 15 the sign, bits 16 to 18 the reported field and bits
    // 19 and 20 the type. The limits 7 and 3 keep each field inside its bits, so none can spill
    // into the next.
    const uint32_t Packed = (Magnitude & 0x7FFF) | (Celsius < 0 ? 0x8000u : 0u) |
                            (static_cast<uint32_t>(Number(F[2], 7)) << 16) |
                            (static_cast<uint32_t>(Number(F[3], 3)) << 19);
    ErrorLogEntry E;
    wire::Put64(E.Bytes.data() + 0, Number(F[0], UINT64_MAX));
    wire::Put32(E.Bytes.data() + 8, Packed);
    AddErrorLogEntry(ModuleErrorLog(M, true, High), true, E);
  }

  // Returns true for down, because the fields it fills, DdrtDown and SmbusDown, record the fault
  // state and not the working one.
  bool UpDown(const Setting &S) const {
    if (S.Value == "up") return false;
    if (S.Value == "down") return true;
    Fail(S.Line, "\"" + S.Key + "\" is up or down");
  }

  // The counterpart of ApplyPmem for DDR modules, called in the same order: defaults first, then
  // the slot's own settings.
  void ApplyDdr(DdrModule &D, const Setting &S) {
    const std::string &K = S.Key;
    if (K == "capacity") D.Capacity = Size(S);
    else if (K == "type") {
      // The two names stand for the SMBIOS memory device types of DDR4 and DDR5. Anything else has
      // to be a number that fits a byte and is stored unchanged.
      if (S.Value == "ddr4") D.SmbiosType = 0x1A;
      else if (S.Value == "ddr5") D.SmbiosType = 0x22;
      else D.SmbiosType = As<uint8_t>(S);
    } else if (K == "speed") D.Speed = As<uint16_t>(S);
    else if (K == "manufacturer") D.Manufacturer = S.Value;
    else if (K == "part-number") D.PartNumber = S.Value;
    else if (K == "physical-id") D.PhysicalId = As<uint16_t>(S);
    else Fail(S.Line, "unknown DDR-module setting \"" + K + "\"");
  }

  // Reads the five numbers S.D.C.CH.SL. The limit 0xFFFF makes the casts lossless; whether the
  // slot exists is decided in Build, since the topology lines may follow the slot line.
  Location SlotLocation(const std::string &Text, int Line) const {
    const Setting S{"slot", Text, Line};
    const std::vector<uint64_t> V = Parts(S, '.', 5, 0xFFFF);
    return Location{static_cast<uint16_t>(V[0]), static_cast<uint16_t>(V[1]), static_cast<uint16_t>(V[2]),
                    static_cast<uint16_t>(V[3]), static_cast<uint16_t>(V[4])};
  }

  // The stages depend on their order: read all lines, check the topology, settle each slot, create
  // the modules, finish the platform. The first error ends the parse with an exception, so no
  // partly built platform is returned.
  Platform Build(const std::string &Text) {
    Platform P;
    std::vector<Setting> PmemDefaults;
    std::vector<Setting> DdrDefaults;
    std::vector<SlotLine> Slots;

    std::istringstream In(Text);
    std::string Raw;
    int LineNumber = 0;
    while (std::getline(In, Raw)) {
      ++LineNumber;
      // The cut happens before anything else is looked at, so a value cannot contain "#", not even
      // in a part number.
      const size_t Hash = Raw.find('#');
      const std::string Line = Trim(Hash == std::string::npos ? Raw : Raw.substr(0, Hash));
      if (Line.empty()) {
        continue;
      }
      // Only the first "=" divides key from value. A slot line relies on this, since its value
      // holds further key=value words.
      const size_t Equals = Line.find('=');
      if (Equals == std::string::npos) {
        Fail(LineNumber, "expected \"key = value\"");
      }
      const std::string Key = Trim(Line.substr(0, Equals));
      const std::string Value = Trim(Line.substr(Equals + 1));
      if (Key.rfind("slot ", 0) == 0) {
        SlotLine S;
        S.Line = LineNumber;
        S.Where = SlotLocation(Trim(Key.substr(5)), LineNumber);
        // Splitting at white space means a value on a slot line cannot contain blanks. A part
        // number with a blank in it can be given only through a "pmem." or "ddr." line.
        std::istringstream Words(Value);
        std::string Word;
        if (!(Words >> S.Kind) || (S.Kind != "pmem" && S.Kind != "ddr" && S.Kind != "empty")) {
          Fail(LineNumber, "a slot holds pmem, ddr or empty");
        }
        while (Words >> Word) {
          // A word needs at least one character before its "=". The value after it may be empty
          // and is then judged by the setting's own reader.
          const size_t At = Word.find('=');
          if (At == std::string::npos || At == 0) {
            Fail(LineNumber, "expected key=value, not \"" + Word + "\"");
          }
          S.Settings.push_back({Word.substr(0, At), Word.substr(At + 1), LineNumber});
        }
        if (S.Kind == "empty" && !S.Settings.empty()) {
          Fail(LineNumber, "an empty slot takes no settings");
        }
        Slots.push_back(S);
      } else if (Key.rfind("pmem.", 0) == 0) {
        // Kept for later instead of applied, because no module exists yet. A default therefore
        // also reaches modules whose slot lines stand above it.
        PmemDefaults.push_back({Key.substr(5), Value, LineNumber});
      } else if (Key.rfind("ddr.", 0) == 0) {
        DdrDefaults.push_back({Key.substr(4), Value, LineNumber});
      } else {
        ApplyTopology(P.Topo, {Key, Value, LineNumber});
      }
    }

    const Topology &T = P.Topo;
    // The die limit is on the product: 4 sockets with 4 dies each make 16 and pass, 4 with 5 make
    // 20 and fail. Because the values may come from several lines, the error names the last line
    // read.
    if (T.Sockets == 0 || T.DiesPerSocket == 0 || T.ControllersPerDie == 0 || T.ChannelsPerController == 0 ||
        T.SlotsPerChannel == 0 || T.Sockets * T.DiesPerSocket > 16 || T.ControllersPerDie > 16 ||
        T.ChannelsPerController > 16 || T.SlotsPerChannel > 16) {
      Fail(LineNumber, "the topology needs 1 to 16 dies in all, 1 to 16 controllers per die, channels per "
                       "controller and slots per channel");
    }
    std::string Population = "pmem+ddr";
    // Line numbers start at 1, so 0 means that no population line was given and the default stays.
    if (Population_.Line != 0) {
      Population = Population_.Value;
      if (Population != "pmem+ddr" && Population != "pmem" && Population != "ddr" && Population != "empty") {
        Fail(Population_.Line, "population is pmem+ddr, pmem, ddr or empty");
      }
      if (Population == "pmem+ddr" && T.SlotsPerChannel < 2) {
        Fail(Population_.Line, "pmem+ddr needs two slots per channel");
      }
    }

    // What each slot holds: the population rule, then the slot lines.
    std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>, std::pair<std::string, int>> Held;
    auto KeyOf = [](const Location &L) { return std::make_tuple(L.Socket, L.Die, L.Controller, L.Channel, L.Slot); };
    for (uint16_t S = 0; S < T.Sockets; ++S) {
      for (uint16_t D = 0; D < T.DiesPerSocket; ++D) {
        for (uint16_t C = 0; C < T.ControllersPerDie; ++C) {
          for (uint16_t Ch = 0; Ch < T.ChannelsPerController; ++Ch) {
            if (Population == "pmem+ddr") {
              Held[KeyOf({S, D, C, Ch, 0})] = {"ddr", -1};
              Held[KeyOf({S, D, C, Ch, 1})] = {"pmem", -1};
            } else if (Population == "pmem") {
              Held[KeyOf({S, D, C, Ch, 0})] = {"pmem", -1};
            } else if (Population == "ddr") {
              Held[KeyOf({S, D, C, Ch, 0})] = {"ddr", -1};
            }
          }
        }
      }
    }
    // Runs in text order and replaces whole entries: of two lines for the same slot only the later
    // one counts, and the settings of the earlier one are dropped, not merged. An "empty" line
    // removes the slot, whether the population rule or a line before it filled it.
    for (size_t I = 0; I < Slots.size(); ++I) {
      const Location &L = Slots[I].Where;
      if (L.Socket >= T.Sockets || L.Die >= T.DiesPerSocket || L.Controller >= T.ControllersPerDie ||
          L.Channel >= T.ChannelsPerController || L.Slot >= T.SlotsPerChannel) {
        Fail(Slots[I].Line, "the slot lies outside the topology");
      }
      if (Slots[I].Kind == "empty") {
        Held.erase(KeyOf(L));
      } else {
        Held[KeyOf(L)] = {Slots[I].Kind, static_cast<int>(I)};
      }
    }

    for (const auto &[Key, What] : Held) {
      const Location L{std::get<0>(Key), std::get<1>(Key), std::get<2>(Key), std::get<3>(Key), std::get<4>(Key)};
      // Points into Slots, which no longer changes at this stage, so the address stays valid. Null
      // means the module gets the defaults alone.
      const std::vector<Setting> *Own = What.second >= 0 ? &Slots[static_cast<size_t>(What.second)].Settings : nullptr;
      if (What.first == "pmem") {
        PmemModule M = DefaultModule();
        M.Where = L;
        // The defaults go first so that the slot's own settings win. Both lists are applied in
        // text order, which matters for settings that read a field set by an earlier one, such as
        // "ars = running" after capacity.
        for (const Setting &S : PmemDefaults) {
          ApplyPmem(M, S);
        }
        if (Own != nullptr) {
          for (const Setting &S : *Own) {
            ApplyPmem(M, S);
          }
        }
        P.Modules.push_back(M);
      } else {
        DdrModule D = DefaultDdr();
        D.Where = L;
        for (const Setting &S : DdrDefaults) {
          ApplyDdr(D, S);
        }
        if (Own != nullptr) {
          for (const Setting &S : *Own) {
            ApplyDdr(D, S);
          }
        }
        P.Ddr.push_back(D);
      }
    }
    // Errors from FinishPlatform concern the platform as a whole and have no line, so only the
    // name is put in front. The Fail calls above lie outside this block and do not get the name
    // twice.
    try {
      FinishPlatform(P);
    } catch (const Error &E) {
      throw Error(Name_ + ": " + E.what());
    }
    return P;
  }

 private:
  std::string Name_;
  // The population line as read by ApplyTopology, kept whole so that Build can check its value
  // later and still report its line.
  Setting Population_;
};

}  // namespace

// Name is used only as the prefix of error messages; nothing is opened here, the caller supplies
// the text. Any failure leaves as an Error.
Platform ParseDescription(const std::string &Text, const std::string &Name) {
  Parser Reader(Name);
  return Reader.Build(Text);
}

}  // namespace sim
