// The platform firmware's boot, seen the way the host sees it: partition 1
// read back through the mailbox, the current configurations' interleave sets
// found in the NFIT with their region bases and cookies, configuration
// inputs answered by outputs, staged firmware becoming the running one.
#include "BootTestSupport.h"

#include <functional>

namespace {

using namespace simtest;

// Two sockets with two modules each: the first boot interleaves modules 0
// and 1 as set 1 and modules 2 and 3 as set 2.
const char kFourModules[] = "sockets = 2\ncontrollers = 1\nchannels = 2\n";

class PlatformBootTest : public SimTest {
 protected:
  static void Install(const std::string &Description) {
    sim::ReplacePlatform(sim::ParseDescription(Description, "test"));
  }

  // The number picks the table's place in partition 1: 0 for the current configuration, 1 for the
  // input, 2 for the output. A table that is not there comes back as an empty vector.
  static std::vector<uint8_t> Current(size_t Module) { return HostTable(HostRead(Handle(Module)), 0, "CCUR"); }
  static std::vector<uint8_t> Output(size_t Module) { return HostTable(HostRead(Handle(Module)), 2, "COUT"); }

  static std::vector<std::vector<uint8_t>> CurrentConfigurations() {
    std::vector<std::vector<uint8_t>> All;
    for (size_t I = 0; I < sim::CurrentPlatform().Modules.size(); ++I) {
      All.push_back(Current(I));
    }
    return All;
  }

  static uint8_t Revision() { return sim::CurrentPlatform().Topo.PcatRevision; }

  // The PCAT's mapped and caching sizes of the first socket.
  static std::pair<uint64_t, uint64_t> FirstSocketMemory() {
    const std::vector<uint8_t> T = sim::PublishedTable(sim::TableKind::Pcat);
    // Sub-tables follow the 40-byte header, each with its type at byte 0 and its length at byte 2.
    // A length under 4 ends the walk, since a length of 0 would never advance. The 32-byte bound
    // covers the furthest read, eight bytes at offset 24.
    for (size_t At = 40; At + 32 <= T.size() && Get16(T.data() + At + 2) >= 4; At += Get16(T.data() + At + 2)) {
      if (Get16(T.data() + At) == 6) {
        return {Get64(T.data() + At + 16), Get64(T.data() + At + 24)};
      }
    }
    ADD_FAILURE() << "no socket table";
    return {};
  }

  static std::vector<uint8_t> Input(const InputSpec &Wanted) {
    return MakeInput(sim::CurrentPlatform(), Wanted, Revision());
  }

  // The interleave information table of the given index in a CCUR or COUT.
  static const uint8_t *InterleaveTable(const std::vector<uint8_t> &Table, size_t Start, uint16_t Index) {
    // Start is where the extension tables begin, 56 in a CCUR. The result points into Table and is
    // valid as long as that vector lives unchanged; it is null if no table of type 5 has the
    // index.
    for (size_t At = Start; At + 24 <= Table.size(); At += Get16(Table.data() + At + 2)) {
      if (Get16(Table.data() + At + 2) < 4) {
        break;
      }
      if (Get16(Table.data() + At) == 5 && Get16(Table.data() + At + 4) == Index) {
        return Table.data() + At;
      }
    }
    return nullptr;
  }
};

TEST_F(PlatformBootTest, FirstBootGivesEveryProvisioningAConsistentConfiguration) {
  struct Case {
    const char *Provisioning;
    uint8_t Pcat;
    size_t Sets;
    size_t Ways;
  };
  const Case Cases[] = {
      {"interleaved", 0x12, 2, 6}, {"interleaved", 0x01, 2, 6}, {"interleaved", 0x32, 2, 6},
      {"persistent", 0x02, 12, 1}, {"memorymode", 0x12, 0, 0},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(std::string(C.Provisioning) + " pcat " + std::to_string(C.Pcat));
    Install(std::string("provisioning = ") + C.Provisioning + "\npcat = " + std::to_string(C.Pcat) + "\n");
    const sim::Platform &P = sim::CurrentPlatform();
    const bool Volatile = std::string(C.Provisioning) == "memorymode";
    for (size_t I = 0; I < P.Modules.size(); ++I) {
      const std::vector<uint8_t> Part = HostRead(Handle(I));
      ASSERT_GE(Part.size(), kHeaderSize) << "module " << I;
      // The partition header does not follow the PCAT revision for the old values: 0x01 and 0x02
      // both give 1, while 0x12 and 0x32 are taken over. The CCUR below carries the PCAT revision
      // itself.
      EXPECT_EQ(Part[8], C.Pcat <= 2 ? 1 : C.Pcat);
      EXPECT_TRUE(HostTable(Part, 1, "CIN_").empty());
      EXPECT_TRUE(HostTable(Part, 2, "COUT").empty());
      const std::vector<uint8_t> Ccur = HostTable(Part, 0, "CCUR");
      ASSERT_GE(Ccur.size(), 56u);
      EXPECT_EQ(Ccur[8], C.Pcat);
      EXPECT_EQ(Ccur[36], 1);  // valid
      EXPECT_EQ(Get64(Ccur.data() + 40), Volatile ? 128 * sim::GiB : 0);
      EXPECT_EQ(Get64(Ccur.data() + 48), Volatile ? 0 : 128 * sim::GiB);
      // 56 bytes of fixed part, then one interleave table of 24 bytes plus 48 per member: 368
      // bytes for six ways, 128 for one, 56 in memory mode.
      EXPECT_EQ(Ccur.size(), 56u + (C.Ways == 0 ? 0 : 24 + 48 * C.Ways));
    }
    const std::vector<HostSet> Sets = HostSets();
    ASSERT_EQ(Sets.size(), C.Sets);
    std::set<uint64_t> Cookies;
    std::set<size_t> Members;
    std::vector<std::pair<uint64_t, uint64_t>> Ranges;
    for (const HostSet &S : Sets) {
      ASSERT_EQ(S.Regions.size(), C.Ways);
      EXPECT_TRUE(S.RangeFound) << "set " << S.Index;
      EXPECT_EQ(S.Length, C.Ways * 128 * sim::GiB);
      std::set<uint64_t> Offsets;
      for (const HostSet::Region &R : S.Regions) {
        Members.insert(R.Module);
        Offsets.insert(R.SpaRegionOffset);
        EXPECT_EQ(R.SpaRegionOffset % 4096, 0u);
        EXPECT_LT(R.SpaRegionOffset, C.Ways * 4096);
      }
      // Different multiples of 4096 below Ways * 4096, as many as there are ways: together the
      // checks leave just one outcome, each slot taken once. Six ways give 0, 4096 and so on up to
      // 20480.
      EXPECT_EQ(Offsets.size(), C.Ways);
      Cookies.insert(S.Cookie);
      Ranges.push_back({S.Base, S.Length});
    }
    EXPECT_EQ(Cookies.size(), C.Sets);
    // Sets times ways equals the number of modules, so as many distinct members as modules means
    // that no module is in two sets.
    EXPECT_EQ(Members.size(), C.Sets == 0 ? 0u : P.Modules.size());
    std::sort(Ranges.begin(), Ranges.end());
    for (size_t I = 1; I < Ranges.size(); ++I) {
      EXPECT_LE(Ranges[I - 1].first + Ranges[I - 1].second, Ranges[I].first);
    }
    // Memory mode maps volatile ranges and says so in the PCAT.
    const NfitView Nfit = ReadNfit(PublishedNfit());
    size_t VolatileRanges = 0;
    for (const NfitView::Range &R : Nfit.Ranges) {
      VolatileRanges += !R.Persistent;
    }
    EXPECT_EQ(VolatileRanges, Volatile ? 2u : 0u);
    const std::vector<uint8_t> Pcat = sim::PublishedTable(sim::TableKind::Pcat);
    EXPECT_EQ(Pcat.at(40 + 6) & 3, Volatile ? 1 : 0);
  }
}

TEST_F(PlatformBootTest, RebootWithoutInputsKeepsConfigurationAndAddresses) {
  // A copy, not a reference: the reboot changes the current platform, and a reference would end up
  // comparing it with itself.
  const sim::Platform Before = sim::CurrentPlatform();
  const std::vector<uint8_t> Nfit = PublishedNfit();
  const std::vector<HostSet> Sets = HostSets();
  Module(0).Counters[0] = 40;
  sim::PlatformChanged();
  const sim::BootReport Report = sim::Reboot();
  EXPECT_TRUE(Report.Events.empty());
  for (size_t I = 0; I < Before.Modules.size(); ++I) {
    EXPECT_EQ(Module(I).Pcd1, Before.Modules[I].Pcd1) << "module " << I;
    EXPECT_EQ(Module(I).PowerCycles, Before.Modules[I].PowerCycles + 1);
  }
  EXPECT_EQ(PublishedNfit(), Nfit);
  const std::vector<HostSet> After = HostSets();
  ASSERT_EQ(After.size(), Sets.size());
  for (size_t I = 0; I < Sets.size(); ++I) {
    EXPECT_EQ(After[I].Cookie, Sets[I].Cookie);
  }
  // This power cycle's counters start again; the earlier ones are totals.
  EXPECT_EQ(Get64(Send(Handle(0), 0x08, 0x03, Payload({0})).Data.data()), 0u);
  EXPECT_EQ(Get64(Send(Handle(0), 0x08, 0x03, Payload({1})).Data.data()), 40u);
}

TEST_F(PlatformBootTest, TwoModuleInterleavedInputBecomesOneSet) {
  Install(kFourModules);
  const std::vector<HostSet> Before = HostSets();
  ASSERT_EQ(Before.size(), 2u);
  const std::vector<uint8_t> Nfit = PublishedNfit();
  // 32 GiB of memory mode and 96 GiB of App Direct on each of modules 0 and 1.
  InputSpec Wanted;
  Wanted.HasPartition = true;
  Wanted.PartitionSize = 96 * sim::GiB;
  // Index 3 is free: the first boot used 1 and 2, and set 2 stays. Set 1 may go because both of
  // its members describe the new set. The persistent 96 GiB leave 32 GiB of the 128 GiB for memory
  // mode.
  Wanted.Sets = {{3, {0, 1}, 96 * sim::GiB, 0}};
  ASSERT_TRUE(SendInput(Handle(0), Input(Wanted)));
  ASSERT_TRUE(SendInput(Handle(1), Input(Wanted)));
  EXPECT_EQ(PublishedNfit(), Nfit);  // nothing happens before the boot
  EXPECT_EQ(Output(0), std::vector<uint8_t>());

  const sim::BootReport Report = sim::Reboot();
  ASSERT_EQ(Report.Events.size(), 2u);
  EXPECT_EQ(Report.Events[0].Text, "configuration input 1 applied");

  for (size_t I = 0; I < 2; ++I) {
    const std::vector<uint8_t> Part = HostRead(Handle(I));
    // The goal counts as applied: the output carries the input's sequence number.
    const std::vector<uint8_t> In = HostTable(Part, 1, "CIN_");
    const std::vector<uint8_t> Out = HostTable(Part, 2, "COUT");
    ASSERT_FALSE(In.empty());
    // Header of 48 bytes, partition table of 16, interleave table of 24 and two members of 48: 184
    // bytes. The interleave table therefore starts at 64 and its status byte is at 77.
    ASSERT_GE(Out.size(), 48u + 16 + 24 + 96);
    EXPECT_EQ(Get32(Out.data() + 36), Get32(In.data() + 36));
    EXPECT_EQ(Out[40], sim::boot::kInputApplied);
    EXPECT_EQ(Get32(Out.data() + 48 + 4), sim::boot::kPartitionApplied);
    EXPECT_EQ(Out[64 + 13], sim::boot::kInterleaveApplied);
    const std::vector<uint8_t> Ccur = HostTable(Part, 0, "CCUR");
    ASSERT_FALSE(Ccur.empty());
    EXPECT_EQ(Ccur[36], 1);
    EXPECT_EQ(Get64(Ccur.data() + 40), 32 * sim::GiB);
    EXPECT_EQ(Get64(Ccur.data() + 48), 96 * sim::GiB);
    const uint8_t *Set = InterleaveTable(Ccur, 56, 3);
    ASSERT_NE(Set, nullptr);
    EXPECT_EQ(Set[6], 2);
    const Reply Info = Send(Handle(I), 0x06, 0x02);
    EXPECT_EQ(Get64(Info.Data.data() + 0x18), 32 * sim::GiB);                  // persistent start
    // The size is counted in units of 4096 bytes, while the start above is in bytes: 96 GiB are
    // 25165824 units.
    EXPECT_EQ(Get32(Info.Data.data() + 0x10), 96 * sim::GiB / 4096);            // persistent size
  }
  const std::vector<HostSet> After = HostSets();
  ASSERT_EQ(After.size(), 2u);
  const HostSet &New = After[0].Index == 3 ? After[0] : After[1];
  const HostSet &Kept = After[0].Index == 3 ? After[1] : After[0];
  EXPECT_EQ(New.Index, 3);
  ASSERT_EQ(New.Regions.size(), 2u);
  EXPECT_TRUE(New.RangeFound);
  EXPECT_EQ(New.Length, 2 * 96 * sim::GiB);
  EXPECT_NE(New.Regions[0].SpaRegionOffset, New.Regions[1].SpaRegionOffset);
  // The other socket's set keeps its cookie: its namespaces stay valid.
  EXPECT_EQ(Kept.Index, 2);
  EXPECT_TRUE(Kept.RangeFound);
  EXPECT_EQ(Kept.Cookie, Before[1].Cookie);
  // Both modules' mappings lie in the new range, behind their volatile partitions.
  const NfitView V = ReadNfit(PublishedNfit());
  size_t InRange = 0;
  for (const NfitView::Mapping &M : V.Mappings) {
    // A mapping names its range by index and the range gives the base, so the pair has to be
    // joined before a mapping can be counted for the new set. Two members mean two hits.
    for (const NfitView::Range &R : V.Ranges) {
      if (R.Index == M.RangeIndex && R.Persistent && R.Base == New.Base) {
        ++InRange;
        EXPECT_EQ(M.RegionBase, 32 * sim::GiB);
        EXPECT_EQ(M.Ways, 2);
      }
    }
  }
  EXPECT_EQ(InRange, 2u);
  // The socket maps both modules whole now; its DDR serves as their cache.
  EXPECT_EQ(FirstSocketMemory(), std::make_pair(2 * 128 * sim::GiB, 2 * 16 * sim::GiB));
  // The answered input is not applied a second time.
  const std::vector<uint8_t> Part0 = Module(0).Pcd1;
  // The input is still in the partition after the first boot; an output with its sequence number
  // marks it as answered, so a second boot neither reports nor changes anything.
  EXPECT_TRUE(sim::Reboot().Events.empty());
  EXPECT_EQ(Module(0).Pcd1, Part0);
}

// Inputs that cannot be applied together: every one of them is answered with
// its refusal, no current configuration and no address changes.
TEST_F(PlatformBootTest, InputsThatDisagreeAreRefusedAndChangeNothing) {
  struct OneInput {
    size_t Owner;
    SetSpec Set;
    uint64_t Partition = 0;   // 0: the input leaves the partitions alone
  };
  struct Case {
    const char *Name;
    std::vector<OneInput> Inputs;
    std::vector<std::pair<size_t, uint8_t>> InterleaveStatus;   // module, expected status
  };
  const uint64_t G = sim::GiB;
  // The statuses tell a module's own mistake from another's. With a missing member, module 0 names
  // -1 and gets the member-missing status, while module 1 learns that its partner describes the
  // set differently. A partition of 96 GiB plus 512 bytes is refused on module 1, and this also
  // stops the set on module 0. Modules 0 and 2 sit on different sockets. In the case of a set that
  // stays, index 2 belongs to modules 2 and 3, which send nothing and keep it.
  const std::vector<Case> Cases = {
      {"member missing", {{0, {3, {0, -1}, 64 * G}}, {1, {3, {0, 1}, 64 * G}}},
       {{0, sim::boot::kInterleaveMemberMissing}, {1, sim::boot::kInterleaveMemberDisagrees}}},
      {"member without an input", {{0, {3, {0, 1}, 64 * G}}}, {{0, sim::boot::kInterleaveMemberDisagrees}}},
      {"member describes it otherwise", {{0, {3, {0, 1}, 64 * G}}, {1, {3, {0, 1}, 32 * G}}},
       {{0, sim::boot::kInterleaveMemberDisagrees}, {1, sim::boot::kInterleaveMemberDisagrees}}},
      {"member refused for its partition", {{0, {3, {0, 1}, 64 * G}}, {1, {3, {0, 1}, 64 * G}, 96 * G + 512}},
       {{0, sim::boot::kInterleaveNotApplied}, {1, sim::boot::kInterleaveNotApplied}}},
      {"members on two dies", {{0, {3, {0, 2}, 64 * G}}, {2, {3, {0, 2}, 64 * G}}},
       {{0, sim::boot::kInterleaveOtherDie}, {2, sim::boot::kInterleaveOtherDie}}},
      {"one index for two sets",
       {{0, {5, {0, 1}, 64 * G}}, {1, {5, {0, 1}, 64 * G}}, {2, {5, {2, 3}, 64 * G}}, {3, {5, {2, 3}, 64 * G}}},
       {{0, sim::boot::kInterleaveBadMembers}, {3, sim::boot::kInterleaveBadMembers}}},
      {"index of a set that stays", {{0, {2, {0, 1}, 64 * G}}, {1, {2, {0, 1}, 64 * G}}},
       {{0, sim::boot::kInterleaveBadMembers}, {1, sim::boot::kInterleaveBadMembers}}},
      {"a member twice", {{0, {3, {0, 0}, 64 * G}}}, {{0, sim::boot::kInterleaveBadMembers}}},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Install(kFourModules);
    const auto Before = CurrentConfigurations();
    const std::vector<uint8_t> Nfit = PublishedNfit();
    for (const OneInput &One : C.Inputs) {
      InputSpec Wanted;
      Wanted.Sequence = 4;
      Wanted.HasPartition = One.Partition != 0;
      Wanted.PartitionSize = One.Partition;
      Wanted.Sets = {One.Set};
      ASSERT_TRUE(SendInput(Handle(One.Owner), Input(Wanted)));
    }
    sim::Reboot();
    EXPECT_EQ(CurrentConfigurations(), Before);
    EXPECT_EQ(PublishedNfit(), Nfit);
    for (const auto &[Owner, Status] : C.InterleaveStatus) {
      const std::vector<uint8_t> Out = Output(Owner);
      ASSERT_GE(Out.size(), 48u + 24) << "module " << Owner;
      EXPECT_EQ(Get32(Out.data() + 36), 4u);
      EXPECT_EQ(Out[40], sim::boot::kInputRefused);
      // Where the answer begins with a partition table, type 4 and 16 bytes long, the interleave
      // table follows it at 64; otherwise it stands at 48 itself.
      const size_t Table = Get16(Out.data() + 48) == 4 ? 48 + 16 : 48;
      EXPECT_EQ(Out.at(Table + 13), Status) << "module " << Owner;
    }
  }
}

TEST_F(PlatformBootTest, DamagedInputsAreRefusedWholeAndNeverHalfApplied) {
  struct Case {
    const char *Name;
    std::function<void(std::vector<uint8_t> &)> Damage;        // the input's bytes (checksum kept as is)
    std::function<void(std::vector<uint8_t> &)> DamageHeader;  // the partition's header (checksum fixed after)
    uint8_t Validation;
    // The sequence number expected in the answer; 0 where the input cannot be located and so no
    // number can be read.
    uint32_t Sequence;
  };
  // With the checksum right again, the refusal has to come from the damaged field itself.
  auto Fix = [](std::vector<uint8_t> &T) { FixChecksum(T.data(), T.size()); };
  // In the two header cases offset plus length is the point. 0xFFC0 + 0x100 ends at 0x100C0, and
  // 0xFFFFFF00 + 0x1000 would wrap to 0xF00 in 32 bits and look as if it fitted. The input has its
  // partition table at 48 and its interleave table at 64, so byte 70 is the entry count: 3 entries
  // need 168 bytes, but the table has room for one, 72 bytes.
  const std::vector<Case> Cases = {
      {"bad checksum", [](auto &T) { T[40] ^= 1; }, nullptr, sim::boot::kInputBadTable, 9},
      {"bad signature", [&](auto &T) { T[3] = '!'; Fix(T); }, nullptr, sim::boot::kInputBadTable, 9},
      {"unknown revision", [&](auto &T) { T[8] = 5; Fix(T); }, nullptr, sim::boot::kInputBadTable, 9},
      {"length past its room", [&](auto &T) { Put32(T.data() + 4, static_cast<uint32_t>(T.size() + 64)); },
       nullptr, sim::boot::kInputBadTable, 9},
      {"placed past the data area", nullptr, [](auto &H) { Put32(H.data() + 48, 0xFFC0); Put32(H.data() + 44, 0x100); },
       sim::boot::kInputBadStructure, 0},
      {"placed past the partition", nullptr,
       [](auto &H) { Put32(H.data() + 48, 0xFFFFFF00u); Put32(H.data() + 44, 0x1000); },
       sim::boot::kInputBadStructure, 0},
      {"extension table past the input", [&](auto &T) { Put16(T.data() + 50, 0x400); Fix(T); }, nullptr,
       sim::boot::kInputBadStructure, 9},
      {"extension table of length 0", [&](auto &T) { Put16(T.data() + 50, 0); Fix(T); }, nullptr,
       sim::boot::kInputBadStructure, 9},
      {"unknown extension type", [&](auto &T) { Put16(T.data() + 48, 9); Fix(T); }, nullptr,
       sim::boot::kInputBadStructure, 9},
      {"entry count against the length", [&](auto &T) { T[64 + 6] = 3; Fix(T); }, nullptr,
       sim::boot::kInputBadStructure, 9},
      {"partition larger than the module",
       [&](auto &T) { Put64(T.data() + 56, 129 * sim::GiB); Fix(T); }, nullptr, sim::boot::kInputRefused, 9},
      {"part not aligned", [&](auto &T) { Put64(T.data() + 64 + 24 + 40, 100 * sim::MiB); Fix(T); }, nullptr,
       sim::boot::kInputRefused, 9},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(C.Name);
    Install(kFourModules);
    const auto Before = CurrentConfigurations();
    const std::vector<uint8_t> Nfit = PublishedNfit();
    // A set of module 0 alone, which the platform would otherwise apply.
    InputSpec Wanted;
    Wanted.Sequence = 9;
    Wanted.HasPartition = true;
    Wanted.PartitionSize = 128 * sim::GiB;
    Wanted.Sets = {{3, {0}, 64 * sim::GiB, 0}};
    std::vector<uint8_t> In = Input(Wanted);
    if (C.Damage) {
      C.Damage(In);
    }
    std::vector<uint8_t> Part = WithInput(HostRead(Handle(0)), In);
    // The header is damaged after WithInput has filled it in, and its checksum is made good last,
    // so that the boot gets as far as the offsets. A std::function made from nullptr is empty and
    // is skipped.
    if (C.DamageHeader) {
      C.DamageHeader(Part);
      FixChecksum(Part.data(), kHeaderSize);
    }
    ASSERT_TRUE(HostWrite(Handle(0), Part));
    sim::Reboot();
    EXPECT_EQ(CurrentConfigurations(), Before);
    EXPECT_EQ(PublishedNfit(), Nfit);
    const std::vector<uint8_t> Out = Output(0);
    ASSERT_GE(Out.size(), 48u);
    EXPECT_EQ(Get32(Out.data() + 36), C.Sequence);
    EXPECT_EQ(Out[40], C.Validation);
    if (C.Validation == sim::boot::kInputRefused) {
      // A refused input is still answered table by table, here 48 + 16 + 24 + 48 = 136 bytes. In
      // the unaligned case the partition request of 128 GiB would do by itself, yet it may not be
      // marked as applied.
      ASSERT_EQ(Out.size(), 48u + 16 + 24 + 48);
      EXPECT_NE(Get32(Out.data() + 52), sim::boot::kPartitionApplied);
    }
    // Answered: the next boot leaves the partition alone.
    const std::vector<uint8_t> After = Module(0).Pcd1;
    sim::Reboot();
    EXPECT_EQ(Module(0).Pcd1, After);
  }
}

// Bytes changed at random in the header and the input (checksums made good
// half of the time): the boot always ends with a partition the host can
// read, a platform that passes its checks, and an answered input.
TEST_F(PlatformBootTest, RandomlyDamagedPartitionsNeverBreakTheBoot) {
  Install(kFourModules);
  InputSpec Wanted;
  Wanted.Sequence = 2;
  Wanted.HasPartition = true;
  Wanted.PartitionSize = 96 * sim::GiB;
  Wanted.Sets = {{3, {0, 1}, 32 * sim::GiB, 0}, {4, {0, 1}, 32 * sim::GiB, 32 * sim::GiB}};
  const std::vector<uint8_t> Good = WithInput(HostRead(Handle(0)), Input(Wanted));
  const sim::Platform Fresh = sim::CurrentPlatform();
  // A fixed seed gives the same 300 rounds in each run, so a reported round number can be
  // repeated. The shift drops the low bits, which repeat after short periods in a generator of
  // this kind.
  uint32_t Seed = 12345;
  auto Next = [&] {
    Seed = Seed * 1103515245u + 12345u;
    return Seed >> 8;
  };
  for (int Round = 0; Round < 300; ++Round) {
    sim::ReplacePlatform(Fresh);
    std::vector<uint8_t> Part = Good;
    const size_t InputAt = Get32(Part.data() + 48);
    const int Changes = 1 + static_cast<int>(Next() % 4);
    for (int C = 0; C < Changes; ++C) {
      // About a third of the changes hit the header, the others the bytes from the input to the
      // end of the partition image. InputAt was read before the damage and stays right for the
      // fixing below.
      const size_t At = Next() % 3 == 0 ? Next() % kHeaderSize : InputAt + Next() % (Part.size() - InputAt);
      Part[At] = static_cast<uint8_t>(Next());
    }
    if (Next() % 2 == 0) {
      FixChecksum(Part.data(), kHeaderSize);
      const uint32_t Length = Get32(Part.data() + InputAt + 4);
      // The length may itself have been damaged. It has to be checked before FixChecksum runs over
      // that many bytes, which could otherwise reach past the end of Part.
      if (Length >= 36 && Length <= Part.size() - InputAt) {
        FixChecksum(Part.data() + InputAt, Length);
      }
    }
    ASSERT_TRUE(HostWrite(Handle(0), Part));
    ASSERT_NO_THROW(sim::Reboot()) << "round " << Round;
    EXPECT_NO_THROW(sim::ValidatePlatform(sim::CurrentPlatform())) << "round " << Round;
    const std::vector<uint8_t> After = HostRead(Handle(0));
    ASSERT_FALSE(After.empty()) << "round " << Round;
    EXPECT_FALSE(HostTable(After, 0, "CCUR").empty()) << "round " << Round;
    // Nothing is left for the next boot.
    const std::vector<uint8_t> Settled = Module(0).Pcd1;
    // An input is answered in the boot that finds it, even if it is refused; a second boot that
    // changed the partition would mean that it was taken up again.
    sim::Reboot();
    EXPECT_EQ(Module(0).Pcd1, Settled) << "round " << Round;
  }
}

TEST_F(PlatformBootTest, ASetThatLosesAMemberBreaksForTheOthers) {
  Install(kFourModules);
  InputSpec Wanted;
  // Module 0 leaves set 1 for a set of its own, while module 1 gets no input. Half of set 1 is of
  // no use, so module 1 must lose its mapping instead of keeping a set it cannot complete.
  Wanted.Sets = {{3, {0}, 128 * sim::GiB, 0}};
  ASSERT_TRUE(SendInput(Handle(0), Input(Wanted)));
  sim::Reboot();
  EXPECT_EQ(Output(0).at(40), sim::boot::kInputApplied);
  const std::vector<uint8_t> Other = Current(1);
  ASSERT_EQ(Other.size(), 56u);  // no set left
  EXPECT_EQ(Other[36], sim::boot::kConfigBrokenInterleave);
  EXPECT_EQ(Get64(Other.data() + 48), 0u);
  const NfitView V = ReadNfit(PublishedNfit());
  for (const NfitView::Mapping &M : V.Mappings) {
    if (M.PhysicalId == Module(1).PhysicalId) {
      EXPECT_EQ(M.RangeIndex, 0);
      EXPECT_EQ(M.Flags, 0x0040);  // not mapped
    }
  }
  const std::vector<HostSet> Sets = HostSets();
  ASSERT_EQ(Sets.size(), 2u);
  EXPECT_TRUE(Sets[0].RangeFound && Sets[1].RangeFound);
  // What the socket maps: its DDR and module 0 alone.
  EXPECT_EQ(FirstSocketMemory(), std::make_pair(2 * 16 * sim::GiB + 128 * sim::GiB, uint64_t{0}));
}

TEST_F(PlatformBootTest, APartitionWithoutHeaderGetsOneWithItsCurrentConfiguration) {
  Install(kFourModules);
  const std::vector<uint8_t> Ccur = Current(0);
  // The bytes overwrite the start of the header, so nothing in the partition can be found from it
  // any more. The configuration compared below has to come from what the platform keeps outside
  // the partition.
  ASSERT_TRUE(HostWrite(Handle(0), std::vector<uint8_t>(300, 0x5A)));
  EXPECT_TRUE(HostRead(Handle(0)).empty());
  sim::Reboot();
  EXPECT_EQ(Current(0), Ccur);
}

TEST_F(PlatformBootTest, StagedFirmwareBecomesActiveAfterARebootAndNotBefore) {
  const uint16_t H = Handle(2);
  // Five bytes of the reply hold the version back to front: the build as two bytes of decimal
  // digits, low byte first, then the other three parts. 02.02.00.1553 reads 53 15 00 02 02.
  auto Running = [&] {
    const Reply R = Send(H, 0x01, 0x00);
    return std::vector<uint8_t>(R.Data.begin() + 0x08, R.Data.begin() + 0x0D);
  };
  auto SmbiosHasVersion = [](const std::string &Version) {
    // The first call gives the size for the buffer, the second fills it. The version is searched
    // for as text, so it need not be at a known offset.
    std::vector<uint8_t> T(sim::GetSystemFirmwareTable(sim::kProviderSmbios, 0, nullptr, 0));
    sim::GetSystemFirmwareTable(sim::kProviderSmbios, 0, T.data(), static_cast<uint32_t>(T.size()));
    return std::search(T.begin(), T.end(), Version.begin(), Version.end()) != T.end();
  };
  const std::vector<uint8_t> Old = {0x53, 0x15, 0x00, 0x02, 0x02};   // 02.02.00.1553
  // 02.03.01.0077, interface 2.4.
  ASSERT_TRUE(WriteLarge(H, FirmwareImage(2, 3, 1, 77, 0x02, 0x04)));
  ASSERT_EQ(Send(H, 0x09, 0x00, Payload({0, 0, 0})).General, 0);
  EXPECT_EQ(Running(), Old);
  const Reply Staged = Send(H, 0x08, 0x01);
  EXPECT_EQ(std::vector<uint8_t>(Staged.Data.begin() + 16, Staged.Data.begin() + 21),
            (std::vector<uint8_t>{0x77, 0x00, 0x01, 0x03, 0x02}));
  // Another process sees the same: staged, not running.
  sim::Flush();
  // Flush comes before Forget so that the state read back from the file holds the staged image and
  // not an earlier platform.
  sim::Forget();
  EXPECT_EQ(Running(), Old);
  EXPECT_TRUE(SmbiosHasVersion("02.02.00.1553"));

  const sim::BootReport Report = sim::Reboot();
  ASSERT_EQ(Report.Events.size(), 1u);
  EXPECT_EQ(Report.Events[0].DeviceHandle, H);
  EXPECT_EQ(Report.Events[0].Text, "firmware 02.03.01.0077 activated");
  EXPECT_EQ(Running(), (std::vector<uint8_t>{0x77, 0x00, 0x01, 0x03, 0x02}));
  EXPECT_EQ(Get16(Send(H, 0x01, 0x00).Data.data() + 0x44), 0x0204);
  const Reply Info = Send(H, 0x08, 0x01);
  EXPECT_EQ(std::vector<uint8_t>(Info.Data.begin() + 16, Info.Data.begin() + 21), std::vector<uint8_t>(5, 0));
  EXPECT_EQ(Info.Data[22], 2);  // loaded successfully
  EXPECT_TRUE(SmbiosHasVersion("02.03.01.0077"));
  EXPECT_EQ(Send(Handle(3), 0x01, 0x00).Data[0x08], 0x53);  // the others run on
  sim::Flush();
  sim::Forget();
  EXPECT_EQ(Module(2).FwBuild, 77);
  EXPECT_FALSE(Module(2).Staged);

  // The next image may be staged now; one the module cannot report does not load.
  ASSERT_TRUE(WriteLarge(H, FirmwareImage(2, 3, 1, 12345)));
  // Build 12345 has five digits, but the version reply has room for four, two in each of two
  // bytes. The image is accepted and staged all the same; the refusal comes at the boot.
  ASSERT_EQ(Send(H, 0x09, 0x00, Payload({0, 0, 0})).General, 0);
  sim::Reboot();
  EXPECT_EQ(Running(), (std::vector<uint8_t>{0x77, 0x00, 0x01, 0x03, 0x02}));
  EXPECT_EQ(Send(H, 0x08, 0x01).Data[22], 3);  // failed to load, the previous firmware runs
}

}  // namespace
