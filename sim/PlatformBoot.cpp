// The platform firmware's boot: the first boot's provisioning, the power
// cycle of every module (staged firmware becomes the running one), and the
// configuration inputs, each validated alone, then against the inputs of the
// other members of its interleave sets, and applied whole or not at all.
#include <sim/ConfigData.h>
#include <sim/PlatformFirmware.h>
#include <sim/Tables.h>
#include <sim/Wire.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace sim {

namespace {

using config::Span;

// Module must be a valid index into P.Modules; nothing here checks it.
std::string HandleText(const Platform &P, size_t Module) {
  char Text[16];
  std::snprintf(Text, sizeof(Text), "0x%04x", static_cast<unsigned>(ShortHandle(P.Topo, P.Modules[Module])));
  return Text;
}

// The widths are minimums: 1, 2, 0 and 345 give "01.02.00.0345", while a staged part of 100 is
// printed with all three digits.
std::string VersionText(unsigned Product, unsigned Revision, unsigned Security, unsigned Build) {
  char Text[32];
  std::snprintf(Text, sizeof(Text), "%02u.%02u.%02u.%04u", Product, Revision, Security, Build);
  return Text;
}

// The order in which the system writes a goal's members: six modules by the
// parity of channel plus controller, then channel; any other count by
// channel, then controller.
std::vector<size_t> InterleaveOrder(const Platform &P, std::vector<size_t> Members) {
  auto Channel = [&](size_t I) { return P.Modules[I].Where.Channel; };
  auto Controller = [&](size_t I) { return P.Modules[I].Where.Controller; };
  // With channels 0 to 2 on controllers 0 and 1, the even sums come first: channel 0 on controller
  // 0, channel 1 on controller 1, channel 2 on controller 0. The other three follow, again by
  // channel, so neighbours in the set alternate between controllers.
  if (Members.size() == 6) {
    std::stable_sort(Members.begin(), Members.end(), [&](size_t A, size_t B) {
      const int Pa = (Channel(A) + Controller(A)) % 2;
      const int Pb = (Channel(B) + Controller(B)) % 2;
      return Pa != Pb ? Pa < Pb : Channel(A) < Channel(B);
    });
  } else {
    std::stable_sort(Members.begin(), Members.end(), [&](size_t A, size_t B) {
      return Channel(A) != Channel(B) ? Channel(A) < Channel(B) : Controller(A) < Controller(B);
    });
  }
  return Members;
}

// Returns the index of the first match, or -1. Callers must test the sign before they cast the
// result to size_t.
int ModuleById(const Platform &P, uint16_t PhysicalId) {
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    if (P.Modules[I].PhysicalId == PhysicalId) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// The first member stands for the whole set, because DefaultSets groups modules by die and
// ReadInput refuses members on different dies. A set with no members, or whose first member is not
// found, gets 0xFFFF.
uint16_t SetDie(const Platform &P, const PersistentSet &S) {
  const int Index = S.Members.empty() ? -1 : ModuleById(P, S.Members.front().PhysicalId);
  return Index < 0 ? 0xFFFF : LogicalSocket(P.Topo, P.Modules[static_cast<size_t>(Index)].Where);
}

// A single module with volatile capacity puts the whole platform into Memory Mode, so this has to
// run again whenever a module's VolatileBytes may have changed.
void UpdateMode(Platform &P) {
  bool Volatile = false;
  for (const PmemModule &M : P.Modules) {
    Volatile = Volatile || M.VolatileBytes != 0;
  }
  P.Topo.Mode = Volatile ? MemoryMode::MemoryMode : MemoryMode::AppDirect;
}

// One interleave information table of an input.
struct InputSet {
  // Counted from the first byte of the input, its head included; BuildOutput subtracts the head's
  // size to find the table in the output's copy.
  size_t At = 0;                  // offset within the input
  uint16_t Index = 0;
  uint8_t Channel = 0;
  uint8_t Imc = 0;
  // Members, Offsets and Sizes run in parallel: position E in each comes from entry E of the
  // table.
  std::vector<int> Members;       // module index per entry; -1 where no module matches
  std::vector<uint64_t> Offsets;
  std::vector<uint64_t> Sizes;
  uint64_t OwnOffset = 0;         // the offset the input's own module gives itself
  // Starts as applied and is replaced when a check fails, so a set that passes every check needs
  // no further step.
  uint8_t Status = boot::kInterleaveApplied;
};

// A configuration input that no output answers yet.
struct PendingInput {
  size_t Module = 0;
  uint32_t Sequence = 0;
  bool HeadSound = false;         // its head passed: its tables can be walked
  bool StructureSound = false;    // its extension tables could be walked: they are answered one by one
  uint8_t Revision = 0;
  std::vector<uint8_t> Bytes;     // as it stands in the partition; empty when it lies outside
  uint8_t Validation = boot::kInputApplied;
  std::string Reason;
  bool HasPartition = false;
  size_t PartitionAt = 0;
  uint64_t PartitionSize = 0;
  uint32_t PartitionStatus = boot::kPartitionApplied;
  std::vector<InputSet> Sets;

  bool Accepted() const { return Validation == boot::kInputApplied; }

  // Refuses the input for its content; the parts not yet refused are not applied.
  void Refuse(const std::string &Why) {
    // The first refusal stands: a later one changes neither the reason nor the statuses.
    if (!Accepted()) {
      return;
    }
    Validation = boot::kInputRefused;
    Reason = Why;
    // Parts still marked applied are downgraded and others are left alone, so the part that caused
    // the refusal keeps its specific code in the output.
    if (PartitionStatus == boot::kPartitionApplied) {
      PartitionStatus = boot::kPartitionNotApplied;
    }
    for (InputSet &S : Sets) {
      if (S.Status == boot::kInterleaveApplied) {
        S.Status = boot::kInterleaveNotApplied;
      }
    }
  }

  // Leaves the statuses of the parts as they are. That is enough because ReadInput calls this
  // before StructureSound is set, and BuildOutput then copies no extension tables.
  void Damaged(uint8_t Status, const std::string &Why) {
    Validation = Status;
    Reason = Why;
  }
};

// The sequence number of the input or output at a span, as far as the
// field lies inside the configuration data; 0 otherwise.
uint32_t SequenceAt(const std::vector<uint8_t> &Part, const Span &S) {
  // The offset is taken from ConfigInput but serves outputs too, so both tables must hold the
  // sequence number at the same place.
  const size_t Field = offsetof(pcd::ConfigInput, SequenceNumber);
  // The sum is made in 64 bits, so a 32-bit offset near its upper end cannot wrap round and pass
  // the limit test below.
  const uint64_t End = static_cast<uint64_t>(S.Offset) + Field + 4;
  if (S.Offset < sizeof(pcd::ConfigHeader) || End > std::min<size_t>(config::kDataLimit, Part.size())) {
    return 0;
  }
  return wire::Get32(Part.data() + S.Offset + Field);
}

bool Pending(const std::vector<uint8_t> &Part, const config::View &V) {
  if (!V.Input.Present()) {
    return false;
  }
  // An output that is missing or invalid answers nothing, so the input counts as pending.
  if (!config::TableValid(Part, V.Output, "COUT", sizeof(pcd::ConfigOutput))) {
    return true;
  }
  // The numbers are compared for difference, not for order: an input whose number is lower than
  // the output's is pending as well.
  return SequenceAt(Part, V.Output) != SequenceAt(Part, V.Input);
}

// Reads an input and checks what can be checked without the other inputs.
PendingInput ReadInput(const Platform &P, size_t Owner, const config::View &V) {
  const PmemModule &M = P.Modules[Owner];
  const std::vector<uint8_t> &Part = M.Pcd1;
  PendingInput In;
  In.Module = Owner;
  // Read before any check, so that the output of a damaged input can still carry its number and
  // the input is not taken up again at the next boot.
  In.Sequence = SequenceAt(Part, V.Input);
  // Must come before the copy below, which forms iterators from the span's offset and size.
  if (!config::Inside(V.Input, Part.size())) {
    In.Damaged(boot::kInputBadStructure, "the header places it outside the configuration data");
    return In;
  }
  // Keeps the raw bytes even if the table proves invalid, because WriteTables puts the input back
  // into the partition beside its output.
  In.Bytes.assign(Part.begin() + V.Input.Offset, Part.begin() + V.Input.Offset + V.Input.Size);
  if (!config::TableValid(Part, V.Input, "CIN_", sizeof(pcd::ConfigInput))) {
    In.Damaged(boot::kInputBadTable, "its signature, length, checksum or revision is wrong");
    return In;
  }
  In.Bytes = config::TableBytes(Part, V.Input);
  In.HeadSound = true;
  In.Revision = In.Bytes[offsetof(pcd::TableHead, Revision)];
  const size_t Length = In.Bytes.size();
  const uint8_t *B = In.Bytes.data();

  // The walk: every table whole inside the input, of a known type and size.
  int Attributes = 0;
  int Partitions = 0;
  // At is below Length here, so Length - At cannot wrap. Each accepted table is at least as long
  // as an extension head, so At grows on every round and the walk ends.
  for (size_t At = sizeof(pcd::ConfigInput); At < Length;) {
    const std::string Where = " at offset " + std::to_string(At);
    const bool HeadFits = Length - At >= sizeof(pcd::ExtensionHead);
    const uint16_t Type = HeadFits ? wire::Get16(B + At) : 0;
    const uint16_t TableLength = HeadFits ? wire::Get16(B + At + 2) : 0;
    // If fewer bytes remain than an extension head needs, TableLength was set to 0 and the first
    // test catches it.
    if (TableLength < sizeof(pcd::ExtensionHead) || TableLength > Length - At) {
      In.Damaged(boot::kInputBadStructure, "the extension table" + Where + " runs past the input");
      return In;
    }
    bool Sound = true;
    switch (Type) {
      case pcd::kTypeManagementAttributes:
        // The counter goes up only when the size is right, and a second table of the type makes it
        // 2, which fails the comparison. The partition case below works the same way.
        Sound = TableLength == sizeof(pcd::ManagementAttributes) && ++Attributes == 1;
        break;
      case pcd::kTypePartitionSizeChange:
        Sound = TableLength == sizeof(pcd::PartitionSizeChange) && ++Partitions == 1;
        if (Sound) {
          In.HasPartition = true;
          In.PartitionAt = At;
          In.PartitionSize = wire::Get64(B + At + offsetof(pcd::PartitionSizeChange, PartitionSize));
        }
        break;
      case pcd::kTypeInterleaveInformation: {
        // The entry count is read only when the fixed part of the table is there. A shorter table
        // yields 0 entries, which the next check rejects.
        const size_t Entries = TableLength >= sizeof(pcd::InterleaveInformation)
                                   ? B[At + offsetof(pcd::InterleaveInformation, NumOfDimmsInInterleaveSet)]
                                   : 0;
        // The length must match the entry count to the byte, so the loop below cannot read past
        // the table.
        Sound = Entries != 0 &&
                TableLength == sizeof(pcd::InterleaveInformation) + Entries * sizeof(pcd::DimmIdentification2);
        if (Sound) {
          InputSet S;
          S.At = At;
          S.Index = wire::Get16(B + At + offsetof(pcd::InterleaveInformation, InterleaveSetIndex));
          S.Channel = B[At + offsetof(pcd::InterleaveInformation, InterleaveChannel)];
          S.Imc = B[At + offsetof(pcd::InterleaveInformation, InterleaveImc)];
          for (size_t E = 0; E < Entries; ++E) {
            const uint8_t *Entry = B + At + sizeof(pcd::InterleaveInformation) + E * sizeof(pcd::DimmIdentification2);
            // A module that is not found is stored as -1 and does not stop the walk; the member
            // check further down refuses the set with a status of its own.
            S.Members.push_back(config::FindModule(P, In.Revision, Entry));
            S.Offsets.push_back(wire::Get64(Entry + offsetof(pcd::DimmIdentification2, PartitionOffset)));
            S.Sizes.push_back(wire::Get64(Entry + offsetof(pcd::DimmIdentification2, PmPartitionSize)));
          }
          In.Sets.push_back(std::move(S));
        }
        break;
      }
      default:
        In.Damaged(boot::kInputBadStructure,
                   "its extension table" + Where + " has the unknown type " + std::to_string(Type));
        return In;
    }
    if (!Sound) {
      In.Damaged(boot::kInputBadStructure,
                 "its extension table of type " + std::to_string(Type) + Where + " is malformed or repeated");
      return In;
    }
    At += TableLength;
  }
  // From here on a fault is recorded in the status of the part concerned, and the remaining parts
  // are still checked, so that the output can answer each of them.
  In.StructureSound = true;

  // Sizes, alignment and members, table by table.
  std::string Why;
  // Sets the status of each failing part but keeps the first text. If the partition is too large
  // and a set is misaligned, both statuses are written and the reason names the partition.
  auto Fail = [&](uint8_t &Status, uint8_t Code, const std::string &Text) {
    Status = Code;
    if (Why.empty()) {
      Why = Text;
    }
  };
  // The space the sets must fit into: the requested partition if it is acceptable, otherwise the
  // one the module has now. A request of 0 bytes passes both tests below, and every set then fails
  // the fit.
  uint64_t Persistent = M.PersistentBytes;
  if (In.HasPartition) {
    if (In.PartitionSize > M.RawCapacity) {
      In.PartitionStatus = boot::kPartitionTooLarge;
      Why = "the persistent partition it asks for is larger than the module";
    } else if (In.PartitionSize % (4 * KiB) != 0) {
      In.PartitionStatus = boot::kPartitionMisaligned;
      Why = "the persistent partition it asks for is not whole 4 KiB pages";
    } else {
      Persistent = In.PartitionSize;
    }
  }
  std::set<uint16_t> Indices;
  // The order of the checks matters: each relies on those before it, and the first that fails
  // decides the set's status. Members of -1, for instance, are ruled out before they are used as
  // indices.
  for (size_t I = 0; I < In.Sets.size(); ++I) {
    InputSet &S = In.Sets[I];
    const std::string Set = "set " + std::to_string(S.Index) + ": ";
    if (I >= 2) {
      Fail(S.Status, boot::kInterleaveTooMany, Set + "a module takes part in at most two interleave sets");
      continue;
    }
    if (!Indices.insert(S.Index).second) {
      Fail(S.Status, boot::kInterleaveBadMembers, Set + "the input names the set twice");
      continue;
    }
    if (!IsSupportedWays(S.Members.size())) {
      Fail(S.Status, boot::kInterleaveBadMembers,
           Set + std::to_string(S.Members.size()) + " modules is not a way count the platform interleaves");
      continue;
    }
    const auto Missing = std::find(S.Members.begin(), S.Members.end(), -1);
    if (Missing != S.Members.end()) {
      Fail(S.Status, boot::kInterleaveMemberMissing,
           Set + "member " + std::to_string(Missing - S.Members.begin() + 1) + " is not on the platform");
      continue;
    }
    // Holds each member once, so a size below the number of entries reveals a duplicate.
    const std::set<int> Distinct(S.Members.begin(), S.Members.end());
    const auto Own = std::find(S.Members.begin(), S.Members.end(), static_cast<int>(Owner));
    if (Distinct.size() != S.Members.size() || Own == S.Members.end()) {
      Fail(S.Status, boot::kInterleaveBadMembers, Set + "a member is listed twice, or the module itself is missing");
      continue;
    }
    const uint16_t Die = LogicalSocket(P.Topo, M.Where);
    auto OtherDie = [&](int Module) {
      return LogicalSocket(P.Topo, P.Modules[static_cast<size_t>(Module)].Where) != Die;
    };
    if (std::any_of(S.Members.begin(), S.Members.end(), OtherDie)) {
      Fail(S.Status, boot::kInterleaveOtherDie, Set + "its members sit on different dies");
      continue;
    }
    // Of all the offsets, only the module's own is kept and checked; the position of Own in
    // Members gives its place in Offsets.
    S.OwnOffset = S.Offsets[static_cast<size_t>(Own - S.Members.begin())];
    const uint64_t Part = S.Sizes.front();
    // The first size stands for all of them, since the last test demands that they be equal. Later
    // code relies on this when it reads Sizes.front() alone.
    if (Part == 0 || Part % kInterleaveAlignment != 0 || S.OwnOffset % kInterleaveAlignment != 0 ||
        std::any_of(S.Sizes.begin(), S.Sizes.end(), [&](uint64_t Size) { return Size != Part; })) {
      Fail(S.Status, boot::kInterleaveBadSize, Set + "the parts are empty, unequal or not aligned to 64 MiB");
      continue;
    }
    // Written as a subtraction because OwnOffset + Part could wrap. With 256 MiB persistent, an
    // offset of 192 MiB and a part of 128 MiB, 128 exceeds the remaining 64 and the set is
    // refused.
    if (S.OwnOffset > Persistent || Part > Persistent - S.OwnOffset) {
      Fail(S.Status, boot::kInterleaveBadSize, Set + "the part does not fit the persistent partition");
      continue;
    }
  }
  // Both sets must have passed, since otherwise OwnOffset may not have been filled in. Having
  // passed, each part lies within the partition, so the sums below cannot wrap.
  if (In.Sets.size() == 2 && In.Sets[0].Status == boot::kInterleaveApplied &&
      In.Sets[1].Status == boot::kInterleaveApplied) {
    const InputSet &A = In.Sets[0];
    const InputSet &C = In.Sets[1];
    // Parts are half-open ranges, so they may touch: 0 to 128 MiB and 128 to 256 MiB do not
    // overlap, but a second part starting at 64 MiB would.
    if (A.OwnOffset < C.OwnOffset + C.Sizes.front() && C.OwnOffset < A.OwnOffset + A.Sizes.front()) {
      Fail(In.Sets[1].Status, boot::kInterleaveBadSize, "the module's two parts overlap");
    }
  }
  // Called once after all the checks, so the parts that passed become not applied while the failed
  // ones keep their codes.
  if (!Why.empty()) {
    In.Refuse(Why);
  }
  return In;
}

// Every member of every set must have taken its own input describing the
// same set; a refusal spreads to the members of the refused input's sets.
void CheckAgainstEachOther(const Platform &P, std::vector<PendingInput> &Inputs) {
  // BootPlatform reads at most one input per module, so no entry replaces another.
  std::map<size_t, size_t> ByModule;
  for (size_t I = 0; I < Inputs.size(); ++I) {
    ByModule[Inputs[I].Module] = I;
  }
  // Repeats until a pass refuses nothing, because a refusal can reach an input already checked. If
  // A shares a set with B, and B another with C, refusing C takes down B and then A. Refusals are
  // not undone, so the loop ends.
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (PendingInput &In : Inputs) {
      // Refused inputs are passed over. The sets of an accepted one have been checked by
      // ReadInput, so no member is -1 and the casts below give valid indices.
      for (size_t Si = 0; Si < In.Sets.size() && In.Accepted(); ++Si) {
        InputSet &S = In.Sets[Si];
        for (int Member : S.Members) {
          if (static_cast<size_t>(Member) == In.Module) {
            continue;
          }
          const std::string Who = HandleText(P, static_cast<size_t>(Member));
          const std::string Set = "set " + std::to_string(S.Index) + ": ";
          const auto Found = ByModule.find(static_cast<size_t>(Member));
          if (Found == ByModule.end()) {
            S.Status = boot::kInterleaveMemberDisagrees;
            In.Refuse(Set + "member " + Who + " has no configuration input for it");
          } else {
            // Whether the member agrees comes first, so that two inputs that
            // disagree are told so whichever is read first.
            const PendingInput &Other = Inputs[Found->second];
            // The member lists are compared in order, so the same modules listed in another order
            // count as a different set. Offsets are not compared, as each module states its own.
            const auto Same = std::find_if(Other.Sets.begin(), Other.Sets.end(), [&](const InputSet &O) {
              return O.Index == S.Index && O.Members == S.Members && O.Sizes.front() == S.Sizes.front();
            });
            // If the other input could not be walked, its list of sets may be incomplete. It is
            // then treated as refused below, not as disagreeing.
            if (Other.StructureSound && Same == Other.Sets.end()) {
              S.Status = boot::kInterleaveMemberDisagrees;
              In.Refuse(Set + "the configuration input of member " + Who + " describes it otherwise");
            } else if (!Other.Accepted()) {
              S.Status = boot::kInterleaveNotApplied;
              In.Refuse(Set + "the configuration input of member " + Who + " was refused");
            }
          }
          if (!In.Accepted()) {
            Changed = true;
            break;
          }
        }
      }
    }
    // Two new sets with one index: neither can be told from the other.
    std::map<uint16_t, std::vector<int>> ByIndex;
    // Clashes are first collected and then refused in a second pass over the inputs, so that every
    // input naming the index is refused and not just the later one. Inputs already refused no
    // longer claim an index.
    std::set<uint16_t> Clashing;
    for (const PendingInput &In : Inputs) {
      for (const InputSet &S : In.Sets) {
        if (In.Accepted()) {
          // emplace keeps the first member list seen for an index. Inputs of one set bring equal
          // lists and pass; index 5 for modules 0 and 1 and again for modules 2 and 3 is a clash.
          const auto [At, Fresh] = ByIndex.emplace(S.Index, S.Members);
          if (!Fresh && At->second != S.Members) {
            Clashing.insert(S.Index);
          }
        }
      }
    }
    for (PendingInput &In : Inputs) {
      for (InputSet &S : In.Sets) {
        if (In.Accepted() && Clashing.count(S.Index) != 0) {
          S.Status = boot::kInterleaveBadMembers;
          In.Refuse("set " + std::to_string(S.Index) + ": another input gives the index to other modules");
          Changed = true;
        }
      }
    }
    // A set that stays (none of its members is configured anew) keeps its index.
    std::set<size_t> Configured;
    // Built anew in each pass, because a refusal shrinks it. An old set that was about to be
    // replaced may then stay after all and claim its index from an input accepted so far.
    for (const PendingInput &In : Inputs) {
      if (In.Accepted()) {
        Configured.insert(In.Module);
      }
    }
    for (const PersistentSet &Old : P.Sets) {
      // Members no longer on the platform are ignored: they do not keep a set from staying.
      const bool Stays = std::none_of(Old.Members.begin(), Old.Members.end(), [&](const SetMember &E) {
        const int Module = ModuleById(P, E.PhysicalId);
        return Module >= 0 && Configured.count(static_cast<size_t>(Module)) != 0;
      });
      if (!Stays) {
        continue;
      }
      for (PendingInput &In : Inputs) {
        for (InputSet &S : In.Sets) {
          if (In.Accepted() && S.Index == Old.Index) {
            S.Status = boot::kInterleaveBadMembers;
            In.Refuse("set " + std::to_string(S.Index) + ": the index belongs to a set that stays");
            Changed = true;
          }
        }
      }
    }
  }
}

// The output that answers an input: its sequence number, the validation
// status and, when the input could be walked, its extension tables with
// their statuses.
std::vector<uint8_t> BuildOutput(const pcd::ConfigHeader &Header, const PendingInput &In, bool WithTables) {
  pcd::ConfigOutput Out{};
  // Without a sound head In.Revision was never read and is still 0, so the header's revision is
  // used instead.
  Out.Head = config::NewTableHead(Header, "COUT", In.HeadSound ? In.Revision : Header.Head.Revision);
  Out.SequenceNumber = In.Sequence;
  Out.ValidationStatus = In.Validation;
  std::vector<uint8_t> Bytes;
  table::Append(Bytes, Out);
  if (WithTables && In.StructureSound) {
    const size_t Start = Bytes.size();
    Bytes.insert(Bytes.end(), In.Bytes.begin() + sizeof(pcd::ConfigInput), In.Bytes.end());
    if (In.HasPartition) {
      // PartitionAt counts from the start of the input, while the copied tables begin at Start. A
      // table directly behind the input's head therefore lands exactly at Start.
      wire::Put32(Bytes.data() + Start + In.PartitionAt - sizeof(pcd::ConfigInput) +
                      offsetof(pcd::PartitionSizeChange, PartitionSizeChangeStatus),
                  In.PartitionStatus);
    }
    for (const InputSet &S : In.Sets) {
      Bytes[Start + S.At - sizeof(pcd::ConfigInput) + offsetof(pcd::InterleaveInformation, InterleaveChangeStatus)] =
          S.Status;
    }
  }
  // Length and checksum come last, once the tables and statuses are in place; a byte changed after
  // the checksum would invalidate it.
  wire::Put32(Bytes.data() + offsetof(pcd::TableHead, Length), static_cast<uint32_t>(Bytes.size()));
  config::SetChecksum(Bytes.data(), Bytes.size(), offsetof(pcd::TableHead, Checksum));
  return Bytes;
}

// Writes the tables, leaving out what does not fit: first the output's
// copies of the input's tables, then the input itself.
void WriteTables(std::vector<uint8_t> &Part, const pcd::ConfigHeader &Header, const std::vector<uint8_t> &Current,
                 std::vector<uint8_t> Input, const PendingInput *Answered, std::vector<uint8_t> Output) {
  // The subtraction is unsigned, so the partition must be at least as large as the header.
  const size_t Room = std::min<size_t>(config::kDataLimit, Part.size()) - sizeof(pcd::ConfigHeader);
  if (Answered != nullptr) {
    Output = BuildOutput(Header, *Answered, true);
    // With room for 100 bytes, a current configuration of 40, an input of 30 and a full output of
    // 45 make 115 and do not fit; an output of 20 without the tables makes 90 and does.
    if (Current.size() + Input.size() + Output.size() > Room) {
      Output = BuildOutput(Header, *Answered, false);
    }
  }
  // The input goes before the output, since an input left without its output would be pending
  // again at the next boot. The current configuration is not dropped.
  if (Current.size() + Input.size() + Output.size() > Room) {
    Input.clear();
  }
  if (Current.size() + Input.size() + Output.size() > Room) {
    Output.clear();
  }
  config::WritePartition(Part, Header, Current, Input, Output);
}

// The revision of a module's current configuration, or the platform's own.
uint8_t CurrentRevision(const Platform &P, const std::vector<uint8_t> &Part, const config::View &V) {
  // Reads the partition as it stands, so call this before the partition is rewritten.
  if (config::TableValid(Part, V.Current, "CCUR", sizeof(pcd::CurrentConfig))) {
    return Part[V.Current.Offset + offsetof(pcd::TableHead, Revision)];
  }
  return config::TableRevision(P.Topo);
}

void PowerCycle(PmemModule &M, std::vector<std::string> &Events) {
  M.PowerCycles += 1;
  M.UpSeconds = 0;
  // The counts since the last power cycle move into the running totals, so the sum of both stays
  // the same. CounterTotalsBefore must have an entry for every counter.
  for (size_t I = 0; I < M.Counters.size(); ++I) {
    M.CounterTotalsBefore[I] += M.Counters[I];
    M.Counters[I] = 0;
  }
  M.PreviousLatchState = M.LatchState;
  M.PreviousExtendedAdrEnabled = M.ExtendedAdrEnabled;
  M.LongOp = LongOperation{};
  M.Bsr &= ~(1ull << 29);   // reboot required: done
  // Everything above happens at each power cycle; what follows needs staged firmware.
  if (!M.Staged) {
    return;
  }
  const std::string Staged = VersionText(M.StagedProduct, M.StagedRevision, M.StagedSecurity, M.StagedBuild);
  // The limits are the largest values that fit the two-digit and four-digit fields of VersionText.
  if (M.StagedProduct > 99 || M.StagedRevision > 99 || M.StagedSecurity > 99 || M.StagedBuild > 9999) {
    // A version the module cannot report does not load; the old one runs on.
    M.LastUpdateStatus = 3;
    Events.push_back("staged firmware " + Staged + " failed to load; " +
                     VersionText(M.FwProduct, M.FwRevision, M.FwSecurity, M.FwBuild) + " runs on");
  } else {
    M.FwProduct = M.StagedProduct;
    M.FwRevision = M.StagedRevision;
    M.FwSecurity = M.StagedSecurity;
    M.FwBuild = M.StagedBuild;
    // A staged major number of 0 leaves both running FIS numbers unchanged.
    if (M.StagedFisMajor != 0) {
      M.FisMajor = M.StagedFisMajor;
      M.FisMinor = M.StagedFisMinor;
    }
    M.LastUpdateStatus = 2;
    Events.push_back("firmware " + Staged + " activated");
  }
  // Cleared whether the firmware loaded or not, so a failed image is not tried again at the next
  // boot.
  M.Staged = false;
  M.StagedProduct = M.StagedRevision = M.StagedSecurity = 0;
  M.StagedBuild = 0;
  M.StagedFisMajor = M.StagedFisMinor = 0;
}

}  // namespace

// Shared by DefaultSets and ReadInput, so provisioned and requested sets obey the same counts.
// Zero is rejected like any other number not listed.
bool IsSupportedWays(size_t Ways) {
  switch (Ways) {
    case 1: case 2: case 3: case 4: case 6: case 8: case 12: case 16: case 24:
      return true;
    default:
      return false;
  }
}

std::vector<PersistentSet> DefaultSets(const Platform &P) {
  // The map is ordered by die, so set indices rise with the die number. Modules without persistent
  // capacity get no set.
  std::map<uint16_t, std::vector<size_t>> ByDie;
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    if (P.Modules[I].PersistentBytes != 0) {
      ByDie[LogicalSocket(P.Topo, P.Modules[I].Where)].push_back(I);
    }
  }
  std::vector<PersistentSet> Sets;
  uint16_t Index = 1;
  for (const auto &[Die, Group] : ByDie) {
    const uint64_t First = P.Modules[Group.front()].PersistentBytes;
    // If one condition fails, each module of the die becomes a set of its own. Under interleaved
    // provisioning, six equal modules on the first die form set 1, while five on the next get sets
    // 2 to 6, as five is not a supported count.
    const bool Together = P.Topo.FirstBoot == Provisioning::Interleaved && IsSupportedWays(Group.size()) &&
                          std::all_of(Group.begin(), Group.end(),
                                      [&](size_t I) { return P.Modules[I].PersistentBytes == First; });
    if (Together) {
      PersistentSet S;
      S.Index = Index++;
      S.PerModule = First;
      for (size_t I : InterleaveOrder(P, Group)) {
        S.Members.push_back({P.Modules[I].PhysicalId, 0});
      }
      Sets.push_back(S);
      continue;
    }
    for (size_t I : Group) {
      PersistentSet S;
      S.Index = Index++;
      S.PerModule = P.Modules[I].PersistentBytes;
      S.Members.push_back({P.Modules[I].PhysicalId, 0});
      Sets.push_back(S);
    }
  }
  return Sets;
}

void FirstBoot(Platform &P) {
  if (P.Booted) {
    return;
  }
  // The sets must be in place before the loop below, which builds each module's current
  // configuration from P.
  P.Sets = DefaultSets(P);
  const pcd::ConfigHeader Header = config::NewHeader(config::HeaderRevision(P.Topo));
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    PmemModule &M = P.Modules[I];
    M.ConfigStatus = boot::kConfigValid;
    config::WritePartition(M.Pcd1, Header, config::BuildCurrentConfig(P, I, Header, config::TableRevision(P.Topo)),
                           {}, {});
  }
  UpdateMode(P);
  P.Booted = true;
  ValidatePlatform(P);
}

BootReport BootPlatform(Platform &P) {
  BootReport Report;
  auto Note = [&](size_t Module, const std::string &Text) {
    Report.Events.push_back({ShortHandle(P.Topo, P.Modules[Module]), Text});
  };
  // A first boot does not end here: the power cycle and the reading of the partitions below follow
  // as for any other boot.
  if (!P.Booted) {
    FirstBoot(P);
    for (size_t I = 0; I < P.Modules.size(); ++I) {
      Note(I, "first boot: configuration header and current configuration written");
    }
  }
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    std::vector<std::string> Events;
    PowerCycle(P.Modules[I], Events);
    for (const std::string &E : Events) {
      Note(I, E);
    }
  }

  // What each partition holds, read before anything changes.
  const size_t Count = P.Modules.size();
  std::vector<config::View> Views(Count);
  std::vector<bool> NewHeader(Count, false);
  std::vector<bool> NewCurrent(Count, false);
  std::vector<PendingInput> Inputs;
  // Position in Inputs of each module's input, or -1. Positions are stored and not pointers,
  // because Inputs may move its elements as it grows.
  std::vector<int> InputOf(Count, -1);
  for (size_t I = 0; I < Count; ++I) {
    const std::vector<uint8_t> &Part = P.Modules[I].Pcd1;
    Views[I] = config::ReadView(Part);
    // Without a valid header there are no offsets to follow, so no input is looked for; the last
    // loop writes the partition anew.
    if (!Views[I].HeaderValid) {
      NewHeader[I] = true;
      continue;
    }
    if (!config::TableValid(Part, Views[I].Current, "CCUR", sizeof(pcd::CurrentConfig))) {
      NewCurrent[I] = true;
    }
    if (Pending(Part, Views[I])) {
      InputOf[I] = static_cast<int>(Inputs.size());
      Inputs.push_back(ReadInput(P, I, Views[I]));
    }
  }
  CheckAgainstEachOther(P, Inputs);

  // Apply the accepted inputs: their modules' partitions and sets replace
  // the old ones; a set that loses a member breaks for the others.
  std::set<size_t> Configured;
  for (const PendingInput &In : Inputs) {
    if (In.Accepted()) {
      Configured.insert(In.Module);
    }
  }
  std::vector<PersistentSet> Sets;
  // Modules left behind by a replaced set. A module that loses two sets is noted once, with the
  // index of the first.
  std::set<size_t> Broken;
  for (const PersistentSet &Old : P.Sets) {
    std::vector<size_t> Others;
    bool Touched = false;
    for (const SetMember &E : Old.Members) {
      const int Module = ModuleById(P, E.PhysicalId);
      if (Module < 0) {
        continue;
      }
      if (Configured.count(static_cast<size_t>(Module)) != 0) {
        Touched = true;
      } else {
        Others.push_back(static_cast<size_t>(Module));
      }
    }
    // An old set is kept whole or dropped whole. If set 1 holds modules 0 to 3 and only 0 and 1
    // are configured anew, the set goes, and 2 and 3 are marked broken.
    if (!Touched) {
      Sets.push_back(Old);
      continue;
    }
    for (size_t Module : Others) {
      if (Broken.insert(Module).second) {
        Note(Module, "set " + std::to_string(Old.Index) + " lost a member to a new configuration: broken interleave");
      }
    }
  }
  // Every member's input describes the same set, so the first one met adds it and the others are
  // skipped.
  std::set<uint16_t> Added;
  for (const PendingInput &In : Inputs) {
    if (!In.Accepted()) {
      continue;
    }
    PmemModule &M = P.Modules[In.Module];
    if (In.HasPartition) {
      M.PersistentBytes = In.PartitionSize;
      // Cannot go below zero, as ReadInput refuses a partition larger than RawCapacity. With 128
      // GiB raw and 96 GiB persistent, 32 GiB become volatile.
      M.VolatileBytes = M.RawCapacity - In.PartitionSize;
    }
    M.ConfigStatus = boot::kConfigValid;
    // An accepted input without sets is valid: its module leaves its old sets and joins no new
    // one.
    for (const InputSet &S : In.Sets) {
      if (!Added.insert(S.Index).second) {
        continue;
      }
      PersistentSet New;
      New.Index = S.Index;
      New.ChannelCode = S.Channel;
      New.ImcCode = S.Imc;
      New.PerModule = S.Sizes.front();
      for (int Member : S.Members) {
        // Each member's own input says where its part starts.
        const PendingInput &Own = Inputs[static_cast<size_t>(InputOf[static_cast<size_t>(Member)])];
        const auto Table = std::find_if(Own.Sets.begin(), Own.Sets.end(),
                                        [&](const InputSet &O) { return O.Index == S.Index; });
        New.Members.push_back({P.Modules[static_cast<size_t>(Member)].PhysicalId, Table->OwnOffset});
      }
      Sets.push_back(New);
    }
  }
  // Does not undo a status set above, since Broken holds only modules without an accepted input.
  for (size_t Module : Broken) {
    P.Modules[Module].ConfigStatus = boot::kConfigBrokenInterleave;
  }
  std::stable_sort(Sets.begin(), Sets.end(), [&](const PersistentSet &A, const PersistentSet &B) {
    const uint16_t Da = SetDie(P, A);
    const uint16_t Db = SetDie(P, B);
    return Da != Db ? Da < Db : A.Index < B.Index;
  });
  // The new sets and mode must be in P before the last loop, which builds current configurations
  // from it.
  P.Sets = std::move(Sets);
  UpdateMode(P);
  // Runs before the partitions are written, so if it throws they keep their old contents, though
  // the modules' sizes and the sets in P have already changed.
  ValidatePlatform(P);

  // Partition 1 of every module the boot concerns.
  for (size_t I = 0; I < Count; ++I) {
    std::vector<uint8_t> &Part = P.Modules[I].Pcd1;
    // The view was read before anything changed and still fits, because each partition is
    // rewritten only in its own round of this loop.
    const config::View &V = Views[I];
    if (NewHeader[I]) {
      const pcd::ConfigHeader Header = config::NewHeader(config::HeaderRevision(P.Topo));
      config::WritePartition(Part, Header, config::BuildCurrentConfig(P, I, Header, config::TableRevision(P.Topo)), {},
                             {});
      Note(I, "partition 1 held no valid configuration header: wrote a new one with the current configuration");
      continue;
    }
    if (InputOf[I] >= 0) {
      const PendingInput &In = Inputs[static_cast<size_t>(InputOf[I])];
      std::vector<uint8_t> Current;
      // Any of the three reasons calls for a new table. Otherwise the input was refused and the
      // existing current configuration is written back.
      if (In.Accepted() || NewCurrent[I] || Broken.count(I) != 0) {
        Current = config::BuildCurrentConfig(P, I, V.Header, In.Accepted() ? In.Revision : CurrentRevision(P, Part, V));
      } else {
        Current = config::TableBytes(Part, V.Current);
      }
      // The input is written back even when refused, so that its bytes stay beside the output that
      // explains the refusal.
      WriteTables(Part, V.Header, Current, In.Bytes, &In, {});
      const std::string Refusal =
          " refused (validation status " + std::to_string(static_cast<unsigned>(In.Validation)) + "): " + In.Reason;
      Note(I, "configuration input " + std::to_string(In.Sequence) + (In.Accepted() ? " applied" : Refusal));
      continue;
    }
    if (NewCurrent[I] || Broken.count(I) != 0) {
      std::vector<uint8_t> Input;
      std::vector<uint8_t> Output;
      // With no input to answer, the input and output already there are carried over; one whose
      // span lies outside the partition is left empty.
      if (config::Inside(V.Input, Part.size())) {
        Input.assign(Part.begin() + V.Input.Offset, Part.begin() + V.Input.Offset + V.Input.Size);
      }
      if (config::Inside(V.Output, Part.size())) {
        Output.assign(Part.begin() + V.Output.Offset, Part.begin() + V.Output.Offset + V.Output.Size);
      }
      const std::vector<uint8_t> Current = config::BuildCurrentConfig(P, I, V.Header, CurrentRevision(P, Part, V));
      WriteTables(Part, V.Header, Current, std::move(Input), nullptr, std::move(Output));
      // A broken module already has its event from the step that dropped its set.
      if (NewCurrent[I]) {
        Note(I, "partition 1 held no valid current configuration: wrote it anew");
      }
    }
  }
  return Report;
}

}  // namespace sim
