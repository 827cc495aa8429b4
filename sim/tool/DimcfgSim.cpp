// dimcfg-sim: the control program of the simulated platform.
#include <sim/Platform.h>
#include <sim/Sim.h>
#include <sim/SimOs.h>
#include <sim/Tables.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Goes to stdout when help is asked for, and to stderr when the command is missing or BadUsage was
// called. The commands and argument forms are parsed by hand below, so a change there needs one
// here too.
const char kUsage[] =
    "usage: dimcfg-sim [--dir DIRECTORY] COMMAND\n"
    "\n"
    "  create [FILE]                 a new platform: the default one, or the one FILE describes\n"
    "  show                          the platform, its modules, faults and table overrides\n"
    "  dir                           the state directory in use\n"
    "  fault set MODULE COMMAND KIND [VALUE] [--count N]\n"
    "                                MODULE: a device handle (0x0001) or all\n"
    "                                COMMAND: OP:SUB (0x08:0x00), OP (any sub-opcode) or any\n"
    "                                KIND: status FIS-STATUS | busy N | noresponse | general STATUS\n"
    "  fault clear [MODULE]          removes the faults (of one module)\n"
    "  interface MODULE ddrt|smbus up|down\n"
    "  table load NFIT|PCAT|PMTT|SMBIOS FILE   publish the file's bytes instead of the generated table\n"
    "  table absent NAME             publish no such table\n"
    "  table reset NAME|all          publish the generated table again\n"
    "  table dump NAME FILE          write the published table to FILE\n"
    "  traffic on|off|show|clear     the traffic log of the state directory\n"
    "  reboot                        reboot the platform: apply configuration inputs, activate staged firmware\n"
    "\n"
    "The state directory is DIMCFG_SIM_DIR, else dimcfg-sim under XDG_STATE_HOME or HOME/.local/state.\n";

// Thrown for a malformed command line. It does not derive from std::exception, so main can tell
// the two apart: this one prints the usage text and exits with 2, the other exits with 1.
struct Usage {
  std::string What;
};

// Being noreturn, it can end functions such as ParseTable and Run without a return value after it.
[[noreturn]] void BadUsage(const std::string &What) {
  throw Usage{What};
}

// Accepts the whole text as one number from 0 to Max, or calls BadUsage. Base 0 lets the prefix
// choose: "0x10" is 16, "10" is 10 and "010" is 8. Callers rely on Max when they cast the result
// to a narrower type.
uint64_t ParseNumber(const std::string &Text, uint64_t Max, const char *What) {
  char *End = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise be taken for this one's.
  errno = 0;
  const unsigned long long Value = std::strtoull(Text.c_str(), &End, 0);
  // A character left over, as in "12x", is refused. The minus sign needs its own test because
  // strtoull accepts it and wraps the value round to a large unsigned one.
  if (Text.empty() || End == nullptr || *End != '\0' || errno != 0 || Value > Max || Text[0] == '-') {
    BadUsage(std::string("\"") + Text + "\" is not a valid " + What);
  }
  return Value;
}

// Turns "all" into kAnyModule and checks any other text against the platform's modules, so a
// handle that is returned belongs to a module that exists.
uint32_t ParseModule(const sim::Platform &P, const std::string &Text) {
  if (Text == "all") {
    return sim::kAnyModule;
  }
  const uint32_t Handle = static_cast<uint32_t>(ParseNumber(Text, 0xFFFF, "device handle"));
  for (const sim::PmemModule &M : P.Modules) {
    if (sim::ShortHandle(P.Topo, M) == Handle) {
      return Handle;
    }
  }
  throw sim::Error("the platform has no module with device handle " + Text);
}

// Takes the names in all upper or all lower case; a mixed form such as "Nfit" is refused.
sim::TableKind ParseTable(const std::string &Name) {
  if (Name == "NFIT" || Name == "nfit") return sim::TableKind::Nfit;
  if (Name == "PCAT" || Name == "pcat") return sim::TableKind::Pcat;
  if (Name == "PMTT" || Name == "pmtt") return sim::TableKind::Pmtt;
  if (Name == "SMBIOS" || Name == "smbios") return sim::TableKind::Smbios;
  BadUsage("\"" + Name + "\" is not a table (NFIT, PCAT, PMTT or SMBIOS)");
}

std::string ReadText(const std::string &Path) {
  std::vector<uint8_t> Bytes;
  if (!sim::os::ReadWholeFile(Path, Bytes)) {
    throw sim::Error("there is no file " + Path);
  }
  return std::string(Bytes.begin(), Bytes.end());
}

int Create(const std::vector<std::string> &Args) {
  if (Args.size() > 1) {
    BadUsage("create takes at most one description file");
  }
  // The description is read and parsed in full before ReplacePlatform runs, so a missing or faulty
  // file leaves the present platform as it was.
  sim::Platform P = Args.empty() ? sim::DefaultPlatform() : sim::ParseDescription(ReadText(Args[0]), Args[0]);
  // Taken now because the platform is moved away on the next line.
  const size_t Count = P.Modules.size();
  sim::ReplacePlatform(std::move(P));
  sim::Flush();
  std::printf("Created a platform with %zu persistent module(s) in %s\n", Count, sim::StateDirectory().c_str());
  return 0;
}

int Show() {
  const sim::Platform &P = sim::CurrentPlatform();
  std::printf("State directory: %s\n%s", sim::StateDirectory().c_str(), sim::DescribePlatform(P).c_str());
  return 0;
}

int FaultCommand(const std::vector<std::string> &Args) {
  if (Args.empty()) {
    BadUsage("fault needs set or clear");
  }
  sim::Platform &P = sim::CurrentPlatform();
  if (Args[0] == "clear") {
    if (Args.size() > 2) {
      BadUsage("fault clear takes at most a module");
    }
    // Without a module, clear means the same as "all".
    const uint32_t Handle = Args.size() == 2 ? ParseModule(P, Args[1]) : sim::kAnyModule;
    size_t Before = P.Faults.size();
    // A fault set for "all" carries kAnyModule as its handle, so clearing one module leaves it in
    // place. With one fault on 0x0001 and one on all, "fault clear 0x0001" removes just the first.
    std::erase_if(P.Faults, [&](const sim::Fault &F) { return Handle == sim::kAnyModule || F.DeviceHandle == Handle; });
    // Commands that edit the platform in place end with this pair: PlatformChanged reports the
    // edit, then Flush saves it before the process exits.
    sim::PlatformChanged();
    sim::Flush();
    std::printf("Removed %zu fault(s)\n", Before - P.Faults.size());
    return 0;
  }
  if (Args[0] != "set" || Args.size() < 4) {
    BadUsage("fault set MODULE COMMAND KIND [VALUE] [--count N]");
  }
  // Fields that the command line does not mention keep the defaults of sim::Fault.
  sim::Fault F;
  F.DeviceHandle = ParseModule(P, Args[1]);
  const std::string &Command = Args[2];
  if (Command != "any") {
    // "0x08:0x00" sets both fields. "0x08" has no colon, so substr takes the whole text and
    // SubOpcode keeps its default; "any" leaves both alone.
    const size_t Colon = Command.find(':');
    F.Opcode = static_cast<int>(ParseNumber(Command.substr(0, Colon), 0xFF, "opcode"));
    if (Colon != std::string::npos) {
      F.SubOpcode = static_cast<int>(ParseNumber(Command.substr(Colon + 1), 0xFF, "sub-opcode"));
    }
  }
  const std::string &Kind = Args[3];
  // Index of the first argument not used yet. Kinds with a value move it to 5; noresponse leaves
  // it at 4.
  size_t Next = 4;
  if (Kind == "status") {
    if (Args.size() <= Next) BadUsage("status needs the firmware status");
    F.Kind = sim::FaultKind::FirmwareStatus;
    F.Status = static_cast<uint16_t>(ParseNumber(Args[Next++], 0xFF, "firmware status"));
    if (F.Status == 0) BadUsage("firmware status 0 is success, not a fault");
  } else if (Kind == "busy") {
    if (Args.size() <= Next) BadUsage("busy needs the number of requests");
    F.Kind = sim::FaultKind::Busy;
    // The limit is the largest int32_t, so the cast cannot turn the count negative.
    F.Remaining = static_cast<int32_t>(ParseNumber(Args[Next++], 0x7FFFFFFF, "count"));
    if (F.Remaining == 0) BadUsage("busy needs at least one request");
  } else if (Kind == "noresponse") {
    F.Kind = sim::FaultKind::NoResponse;
  } else if (Kind == "general") {
    if (Args.size() <= Next) BadUsage("general needs the general status");
    F.Kind = sim::FaultKind::GeneralStatus;
    F.Status = static_cast<uint16_t>(ParseNumber(Args[Next++], 0xFFFF, "general status"));
    if (F.Status == 0) BadUsage("general status 0 is success, not a fault");
  } else {
    BadUsage("\"" + Kind + "\" is not a fault kind (status, busy, noresponse, general)");
  }
  if (Next < Args.size()) {
    // The only tail allowed is "--count N" at the very end. For "set 0x0001 0x08:0x00 status 5
    // --count 3", Next is 5 and 5 + 2 equals the 7 arguments. Busy is excluded because its own
    // value already fills Remaining, which --count would overwrite.
    if (Args[Next] != "--count" || Next + 2 != Args.size() || Kind == "busy") {
      BadUsage("unexpected \"" + Args[Next] + "\"");
    }
    F.Remaining = static_cast<int32_t>(ParseNumber(Args[Next + 1], 0x7FFFFFFF, "count"));
    if (F.Remaining == 0) BadUsage("--count needs at least one request");
  }
  // Reached only after every argument has passed, so a bad command line adds nothing. The fault
  // joins those already set and replaces none.
  P.Faults.push_back(F);
  sim::PlatformChanged();
  sim::Flush();
  std::printf("Fault set\n");
  return 0;
}

int Interface(const std::vector<std::string> &Args) {
  // The words are checked before the platform is used; the module is checked after, as that needs
  // the platform's list.
  if (Args.size() != 3 || (Args[1] != "ddrt" && Args[1] != "smbus") || (Args[2] != "up" && Args[2] != "down")) {
    BadUsage("interface MODULE ddrt|smbus up|down");
  }
  sim::Platform &P = sim::CurrentPlatform();
  const uint32_t Handle = ParseModule(P, Args[0]);
  for (sim::PmemModule &M : P.Modules) {
    // The flags record that an interface is down, so "up" stores false. The conditional picks
    // which of the two flags is assigned, and the other keeps its value.
    if (Handle == sim::kAnyModule || sim::ShortHandle(P.Topo, M) == Handle) {
      (Args[1] == "ddrt" ? M.DdrtDown : M.SmbusDown) = Args[2] == "down";
    }
  }
  sim::PlatformChanged();
  sim::Flush();
  std::printf("%s %s\n", Args[1] == "ddrt" ? "DDRT" : "SMBus", Args[2] == "down" ? "down" : "up");
  return 0;
}

int Table(const std::vector<std::string> &Args) {
  if (Args.size() < 2) {
    BadUsage("table load|absent|reset|dump NAME ...");
  }
  sim::Platform &P = sim::CurrentPlatform();
  const std::string &Action = Args[0];
  // Handled ahead of ParseTable, which would refuse "all" as a table name.
  if (Action == "reset" && Args[1] == "all") {
    for (sim::TableOverride &O : P.Tables) {
      O = sim::TableOverride{};
    }
  } else {
    const sim::TableKind Kind = ParseTable(Args[1]);
    // The table kind's numeric value is the index of its override, so the enumeration and the
    // Tables array must keep the same order.
    sim::TableOverride &O = P.Tables[static_cast<int>(Kind)];
    if (Action == "load" && Args.size() == 3) {
      std::vector<uint8_t> Bytes;
      if (!sim::os::ReadWholeFile(Args[2], Bytes)) {
        throw sim::Error("there is no file " + Args[2]);
      }
      // Checked before the override is touched, so a refused file leaves the table as it was. The
      // largest size accepted is 16777217 bytes.
      if (Bytes.empty() || Bytes.size() > 16 * 1024 * 1024 + 1) {
        throw sim::Error("a table file holds 1 byte to 16 MiB + 1 byte");
      }
      O.Source = sim::TableSource::FromBytes;
      O.Bytes = std::move(Bytes);
    } else if (Action == "absent" && Args.size() == 2) {
      O.Source = sim::TableSource::Absent;
      // Drops the bytes of an earlier load, which have no use once the table is absent.
      O.Bytes.clear();
    } else if (Action == "reset" && Args.size() == 2) {
      // A default override stands for the generated table, so this undoes both load and absent.
      O = sim::TableOverride{};
    } else if (Action == "dump" && Args.size() == 3) {
      // Dump takes the table as published, with any override applied, and an empty result means
      // there is none. It returns from here because it changes nothing that would need saving.
      const std::vector<uint8_t> Bytes = sim::PublishedTable(Kind);
      if (Bytes.empty()) {
        throw sim::Error("the platform publishes no " + Args[1]);
      }
      sim::os::WriteFileAtomically(Args[2], Bytes);
      std::printf("Wrote %zu bytes to %s\n", Bytes.size(), Args[2].c_str());
      return 0;
    } else {
      BadUsage("table load NAME FILE | absent NAME | reset NAME|all | dump NAME FILE");
    }
  }
  sim::PlatformChanged();
  sim::Flush();
  // Only load, absent and reset get this far; dump has returned and anything else has thrown.
  std::printf("Table %s\n", Action == "load" ? "loaded" : Action == "absent" ? "removed" : "reset");
  return 0;
}

int TrafficCommand(const std::vector<std::string> &Args) {
  if (Args.size() != 1) {
    BadUsage("traffic on|off|show|clear");
  }
  if (Args[0] == "show") {
    std::vector<uint8_t> Bytes;
    // With no log file yet, show prints nothing and still succeeds.
    if (sim::os::ReadWholeFile(sim::TrafficLogPath(), Bytes)) {
      std::fwrite(Bytes.data(), 1, Bytes.size(), stdout);
    }
    return 0;
  }
  if (Args[0] == "clear") {
    std::remove(sim::TrafficLogPath().c_str());
    std::printf("Traffic log cleared\n");
    return 0;
  }
  if (Args[0] != "on" && Args[0] != "off") {
    BadUsage("traffic on|off|show|clear");
  }
  // The switch is part of the platform's state, so it is saved like any other edit and outlives
  // this process.
  sim::CurrentPlatform().TrafficLog = Args[0] == "on";
  sim::PlatformChanged();
  sim::Flush();
  std::printf("Traffic log %s (%s)\n", Args[0].c_str(), sim::TrafficLogPath().c_str());
  return 0;
}

int Reboot() {
  const sim::BootReport Report = sim::Reboot();
  // Saves the outcome of the reboot before the report is printed.
  sim::Flush();
  std::printf("Rebooted the platform.%s\n",
              Report.Events.empty() ? " No configuration input or staged firmware was waiting." : "");
  for (const sim::BootEvent &E : Report.Events) {
    // Four hex digits with the 0x prefix, a form that ParseModule accepts back as MODULE.
    std::printf("  0x%04x: %s\n", static_cast<unsigned>(E.DeviceHandle), E.Text.c_str());
  }
  return 0;
}

// Takes its own copy of the arguments because it strips the option and the command name from the
// front, leaving each handler just its own arguments.
int Run(std::vector<std::string> Args) {
  // This program reports state errors itself.
  sim::ReportStateErrors(false);
  // Recognised only as the first argument, and applied before any command can load a platform from
  // another directory.
  if (Args.size() >= 2 && Args[0] == "--dir") {
    sim::UseStateDirectory(Args[1]);
    Args.erase(Args.begin(), Args.begin() + 2);
  }
  // Asking for help is a success, on stdout with exit status 0; giving no command is an error, on
  // stderr with 2.
  if (Args.empty() || Args[0] == "help" || Args[0] == "--help" || Args[0] == "-h") {
    std::fputs(kUsage, Args.empty() ? stderr : stdout);
    return Args.empty() ? 2 : 0;
  }
  const std::string Command = Args[0];
  Args.erase(Args.begin());
  if (Command == "create") return Create(Args);
  // Commands that take no arguments match only when none are left, so "show x" falls through to
  // the unknown command message at the end.
  if (Command == "show" && Args.empty()) return Show();
  if (Command == "dir" && Args.empty()) {
    std::printf("%s\n", sim::StateDirectory().c_str());
    return 0;
  }
  if (Command == "fault") return FaultCommand(Args);
  if (Command == "interface") return Interface(Args);
  if (Command == "table") return Table(Args);
  if (Command == "traffic") return TrafficCommand(Args);
  if (Command == "reboot" && Args.empty()) return Reboot();
  BadUsage("unknown command \"" + Command + "\"");
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  // Both kinds of failure are reported here, which lets the handlers throw from any depth and
  // return 0 when they finish.
  try {
    return Run(Args);
  } catch (const Usage &U) {
    std::fprintf(stderr, "dimcfg-sim: %s\n\n%s", U.What.c_str(), kUsage);
    return 2;
  } catch (const std::exception &E) {
    std::fprintf(stderr, "dimcfg-sim: %s\n", E.what());
    return 1;
  }
}
