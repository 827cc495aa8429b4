// Test support for the platform firmware's boot: partition 1 read and written
// the way the host reads and writes it, configuration inputs built the way
// its goal writer builds them, and the interleave sets of the current
// configurations matched against the NFIT the way the host matches them
// (address range, region bases, cookie).
#ifndef TESTS_SIM_BOOT_TEST_SUPPORT_H_
#define TESTS_SIM_BOOT_TEST_SUPPORT_H_

#include "SimTestSupport.h"

#include <common/PlatformIds.h>
#include <sim/Tables.h>

#include <map>
#include <set>

namespace simtest {

// 36 bytes of common table header, then three pairs of 4-byte size and offset: 36 + 3 * 8 = 60.
constexpr size_t kHeaderSize = 60;

// The sum wraps at 256. A table with a correct checksum byte adds up to 0, which is what the
// callers test for.
inline uint8_t ByteSum(const uint8_t *Data, size_t Size) {
  uint8_t Sum = 0;
  for (size_t I = 0; I < Size; ++I) {
    Sum = static_cast<uint8_t>(Sum + Data[I]);
  }
  return Sum;
}

// Byte 9 is cleared first because it is part of the sum. If the other bytes add up to 0x34, it
// becomes 0xCC and the total wraps to 0. Call this after the last change to the table, its length
// field included.
inline void FixChecksum(uint8_t *Table, size_t Length) {
  Table[9] = 0;
  Table[9] = static_cast<uint8_t>(0x100 - ByteSum(Table, Length));
}

inline bool AcceptedRevision(uint8_t R) {
  return R == 1 || R == 2 || R == 0x11 || R == 0x12 || R == 0x13 || R == 0x31 || R == 0x32;
}

// Partition 1 as the host reads it: 128 bytes, the header's largest table
// end, then 128-byte chunks below it (small payload). Empty when the header
// fails the host's checks or a read fails.
inline std::vector<uint8_t> HostRead(uint16_t Handle) {
  // A failed call, a nonzero status and a reply of any size but 128 bytes all become an empty
  // vector, so callers need only one test.
  auto Chunk = [&](uint32_t Offset) {
    std::vector<uint8_t> In = Payload({1, 1});
    Put32(In.data() + 2, Offset);
    const Reply R = Send(Handle, 0x06, 0x01, In);
    return R.Ok && R.General == 0 && R.Data.size() == 128 ? R.Data : std::vector<uint8_t>();
  };
  std::vector<uint8_t> Data = Chunk(0);
  if (Data.empty() || std::memcmp(Data.data(), "DMHD", 4) != 0 || Get32(Data.data() + 4) > 0x10000 ||
      Get32(Data.data() + 4) < kHeaderSize || ByteSum(Data.data(), Get32(Data.data() + 4)) != 0 ||
      !AcceptedRevision(Data[8])) {
    return {};
  }
  // Starting at the header size means that a header with three empty slots yields just its own 60
  // bytes. Otherwise the furthest table end counts: a table of 200 bytes at offset 60 gives 260.
  uint32_t Max = kHeaderSize;
  for (int T = 0; T < 3; ++T) {
    Max = std::max(Max, Get32(Data.data() + 36 + 8 * T) + Get32(Data.data() + 40 + 8 * T));
  }
  if (Max > 0x10000) {
    return {};
  }
  // The first chunk is already in Data. For a Max of 300 this reads at 128 and 256, giving 384
  // bytes, and the resize below cuts them to 300. HostTable relies on that cut, as it takes the
  // vector's size as the partition's end.
  for (uint32_t Offset = 128; Offset < Max; Offset += 128) {
    const std::vector<uint8_t> More = Chunk(Offset);
    if (More.empty()) {
      return {};
    }
    Data.insert(Data.end(), More.begin(), More.end());
  }
  Data.resize(Max);
  return Data;
}

// One table of partition 1 (header slot 0 current configuration, 1 input,
// 2 output) when the host's checks pass; empty otherwise.
inline std::vector<uint8_t> HostTable(const std::vector<uint8_t> &Part, int Slot, const char *Signature) {
  // Also turns the empty result of a failed HostRead into "no table".
  if (Part.size() < kHeaderSize) {
    return {};
  }
  const uint32_t Size = Get32(Part.data() + 36 + 8 * Slot);
  const uint32_t Offset = Get32(Part.data() + 40 + 8 * Slot);
  // A zero size or offset marks an unused slot. The sum is made in 64 bits so that an offset near
  // the 32-bit limit cannot wrap, and it ensures the 36 header bytes read below exist.
  if (Size == 0 || Offset == 0 || static_cast<uint64_t>(Offset) + 36 > Part.size()) {
    return {};
  }
  const uint8_t *T = Part.data() + Offset;
  const uint32_t Length = Get32(T + 4);
  // The order matters: the length is bounded before ByteSum walks it. That length comes from the
  // table itself; the slot's size is only tested for zero. The subtraction cannot wrap, because
  // the check above has put Offset inside Part.
  if (std::memcmp(T, Signature, 4) != 0 || Length < 36 || Length > Part.size() - Offset ||
      ByteSum(T, Length) != 0 || !AcceptedRevision(T[8])) {
    return {};
  }
  return std::vector<uint8_t>(T, T + Length);
}

// Writes the whole partition 1 through the large payload, as the host does.
inline bool HostWrite(uint16_t Handle, std::vector<uint8_t> Bytes) {
  // Bytes is a copy, so padding it to the full 128 KiB with zeros leaves the caller's vector
  // alone. The data has to be in the large payload before the set command is sent, and && skips
  // that command when the transfer fails.
  Bytes.resize(128 * 1024, 0);
  return WriteLarge(Handle, Bytes) && Send(Handle, 0x07, 0x01, Payload({1, 0})).General == 0;
}

// A member of a hand-built interleave table: a module index, or -1 for a
// module that is not on the platform.
struct SetSpec {
  uint16_t Index = 0;
  // The order here is the order of the entries in the table. The count is stored in one byte,
  // which limits it to 255.
  std::vector<int> Members;
  uint64_t PerModule = 0;
  uint64_t Offset = 0;   // the owner's offset, written into every entry
};

struct InputSpec {
  uint32_t Sequence = 1;
  bool HasPartition = false;
  // Written only when HasPartition is set; otherwise the table has no partition block at all.
  uint64_t PartitionSize = 0;
  std::vector<SetSpec> Sets;
};

// Builds a 48-byte head, an optional 16-byte partition block, then for each set a 24-byte block
// head with 48 bytes per member. One set of two members without a partition block gives 48 + 24 +
// 96 = 168 bytes. Total length and checksum come last because they depend on everything before
// them.
inline std::vector<uint8_t> MakeInput(const sim::Platform &P, const InputSpec &Wanted, uint8_t Revision) {
  std::vector<uint8_t> T(48, 0);
  std::memcpy(T.data(), "CIN_", 4);
  T[8] = Revision;
  std::memcpy(T.data() + 10, "TAVIX DIMCFG  ", 14);
  Put32(T.data() + 24, 2);
  std::memcpy(T.data() + 28, "ZUPH", 4);
  Put32(T.data() + 36, Wanted.Sequence);
  if (Wanted.HasPartition) {
    std::vector<uint8_t> Change(16, 0);
    Put16(Change.data(), 4);
    Put16(Change.data() + 2, 16);
    Put64(Change.data() + 8, Wanted.PartitionSize);
    T.insert(T.end(), Change.begin(), Change.end());
  }
  for (const SetSpec &S : Wanted.Sets) {
    std::vector<uint8_t> Info(24, 0);
    Put16(Info.data(), 5);
    // The block length covers its entries, so a reader can step over the whole block: 120 for two
    // members.
    Put16(Info.data() + 2, static_cast<uint16_t>(24 + 48 * S.Members.size()));
    Put16(Info.data() + 4, S.Index);
    Info[6] = static_cast<uint8_t>(S.Members.size());
    Info[7] = 2;
    Info[8] = 0x40;
    Info[9] = 0x40;
    T.insert(T.end(), Info.begin(), Info.end());
    for (int Member : S.Members) {
      std::vector<uint8_t> Entry(48, 0);
      // An identity meant to match no module. The serial number goes to offset 2 or 5 depending on
      // the revision, the same places FindByIdentity reads.
      if (Member < 0) {
        Put16(Entry.data(), 0x8989);
        Put32(Entry.data() + (Revision == 1 ? 2 : 5), 0x0BADCAFE);
      } else {
        const sim::PmemModule &M = P.Modules.at(static_cast<size_t>(Member));
        // Revision 1 names a module by manufacturer, serial number and at most 20 bytes of part
        // number, with zeros after a shorter one. The other revisions use vendor, place and date
        // of manufacture, and serial number.
        if (Revision == 1) {
          Put16(Entry.data(), M.Manufacturer);
          Put32(Entry.data() + 2, M.SerialNumber);
          std::memcpy(Entry.data() + 6, M.PartNumber.data(), std::min<size_t>(M.PartNumber.size(), 20));
        } else {
          Put16(Entry.data(), M.VendorId);
          // Without valid manufacturing data bytes 2 to 4 stay zero, and FindByIdentity does not
          // compare them for such a module.
          if (M.ManufacturingInfoValid) {
            Entry[2] = M.ManufacturingLocation;
            Put16(Entry.data() + 3, M.ManufacturingDate);
          }
          Put32(Entry.data() + 5, M.SerialNumber);
        }
      }
      Put64(Entry.data() + 32, S.Offset);
      Put64(Entry.data() + 40, S.PerModule);
      T.insert(T.end(), Entry.begin(), Entry.end());
    }
  }
  Put32(T.data() + 4, static_cast<uint32_t>(T.size()));
  FixChecksum(T.data(), T.size());
  return T;
}

// The partition as the host's goal writer leaves it: header, the current
// configuration moved behind it, the input behind that, no output.
inline std::vector<uint8_t> WithInput(const std::vector<uint8_t> &Part, const std::vector<uint8_t> &Input) {
  const std::vector<uint8_t> Current = HostTable(Part, 0, "CCUR");
  // Needs a Part of at least 60 bytes, which SendInput ensures by refusing an empty read.
  std::vector<uint8_t> New(Part.begin(), Part.begin() + kHeaderSize);
  New.insert(New.end(), Current.begin(), Current.end());
  New.insert(New.end(), Input.begin(), Input.end());
  Put32(New.data() + 36, static_cast<uint32_t>(Current.size()));
  // With a current table of 200 bytes and an input of 168, the slots become 200 at 60 and 168 at
  // 260. Without a current table both its fields are 0, which HostTable reads as absent, and the
  // input moves up to 60.
  Put32(New.data() + 40, Current.empty() ? 0 : static_cast<uint32_t>(kHeaderSize));
  Put32(New.data() + 44, static_cast<uint32_t>(Input.size()));
  Put32(New.data() + 48, static_cast<uint32_t>(kHeaderSize + Current.size()));
  Put32(New.data() + 52, 0);
  Put32(New.data() + 56, 0);
  // Covers the header alone; each table behind it carries its own checksum.
  FixChecksum(New.data(), kHeaderSize);
  return New;
}

// The partition is read afresh so that the module's present configuration is carried into the new
// image. False means that either the read or the write failed.
inline bool SendInput(uint16_t Handle, const std::vector<uint8_t> &Input) {
  const std::vector<uint8_t> Part = HostRead(Handle);
  return !Part.empty() && HostWrite(Handle, WithInput(Part, Input));
}

// The NFIT structures the host's set matching reads.
struct NfitView {
  struct Range {
    uint16_t Index;
    bool Persistent;
    uint64_t Base, Length;
  };
  // The links between the structures: PhysicalId leads to a module, RangeIndex to a Range and
  // ControlIndex to a key of Controls.
  struct Mapping {
    uint32_t Handle;
    uint16_t PhysicalId, RangeIndex, ControlIndex;
    uint64_t Size, RegionOffset, RegionBase;
    uint16_t Ways, Flags;
  };
  struct Control {
    uint16_t VendorId;
    uint16_t Date;
    uint8_t Location;
    uint32_t Serial;
  };
  std::vector<Range> Ranges;
  std::vector<Mapping> Mappings;
  std::map<uint16_t, Control> Controls;
};

inline std::vector<uint8_t> PublishedNfit() {
  // The first call, with no buffer, returns the size needed, and the second fills the buffer. An
  // empty table skips the second call.
  std::vector<uint8_t> T(sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignatureNfit, nullptr, 0));
  if (!T.empty()) {
    sim::GetSystemFirmwareTable(sim::kProviderAcpi, sim::kSignatureNfit, T.data(), static_cast<uint32_t>(T.size()));
  }
  return T;
}

inline NfitView ReadNfit(const std::vector<uint8_t> &T) {
  static const uint8_t kPersistent[16] = {0x79, 0xD3, 0xF0, 0x66, 0xF3, 0xB4, 0x74, 0x40,
                                          0xAC, 0x43, 0x0D, 0x33, 0x18, 0xB7, 0x8C, 0xDB};
  NfitView V;
  // A wrong checksum is recorded as a test failure, but parsing goes on. An empty table passes and
  // gives an empty view.
  EXPECT_EQ(ByteSum(T.data(), T.size()), 0);
  // Structures start after the 36-byte ACPI header and 4 reserved bytes. The condition guarantees
  // that a structure's type and length can be read.
  for (size_t At = 40; At + 4 <= T.size();) {
    const uint8_t *S = T.data() + At;
    const uint16_t Length = Get16(S + 2);
    // A length below 4 would not even cover type and length, and a length of 0 would keep the loop
    // in place forever.
    if (Length < 4 || At + Length > T.size()) {
      ADD_FAILURE() << "NFIT structure overruns the table";
      break;
    }
    switch (Get16(S)) {
      case 0:
        V.Ranges.push_back({Get16(S + 4), std::memcmp(S + 16, kPersistent, 16) == 0, Get64(S + 32), Get64(S + 40)});
        break;
      case 1:
        V.Mappings.push_back({Get32(S + 4), Get16(S + 8), Get16(S + 12), Get16(S + 14), Get64(S + 16),
                              Get64(S + 24), Get64(S + 32), Get16(S + 42), Get16(S + 44)});
        break;
      case 4:
        // The values follow the member order of Control, date before location, although the
        // location comes first in the structure.
        V.Controls[Get16(S + 4)] = {Get16(S + 6), Get16(S + 20), S[19], Get32(S + 24)};
        break;
      default:
        break;
    }
    At += Length;
  }
  return V;
}

// One interleave set as the host builds it from the current configurations
// and then finds in the NFIT.
struct HostSet {
  uint16_t Index = 0;
  struct Region {
    size_t Module;
    uint64_t Offset, Size;
    // Filled in by the NFIT match, then used to find the region's mapping again and to order the
    // cookie's entries.
    uint64_t SpaRegionOffset = 0;
  };
  std::vector<Region> Regions;
  // While this is false, Base, Length and Cookie stay 0 and mean nothing.
  bool RangeFound = false;
  uint64_t Base = 0, Length = 0;
  uint64_t Cookie = 0;
};

inline int FindByIdentity(const sim::Platform &P, uint8_t Revision, const uint8_t *Entry) {
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    const sim::PmemModule &M = P.Modules[I];
    // Revision 1 is matched by serial number alone. The others need vendor and serial number, plus
    // location and date when the module has them. The first match wins, and -1 means that no
    // module fits.
    if (Revision == 1 ? Get32(Entry + 2) == M.SerialNumber
                      : Get16(Entry) == M.VendorId && Get32(Entry + 5) == M.SerialNumber &&
                            (!M.ManufacturingInfoValid ||
                             (Entry[2] == M.ManufacturingLocation && Get16(Entry + 3) == M.ManufacturingDate))) {
      return static_cast<int>(I);
    }
  }
  return -1;
}

// Both sums wrap at 32 bits. The words 1 and 2 give Lo 1 then 3 and Hi 1 then 4, so the result is
// 0x0000000400000003. Hi makes it depend on word order, which is why the entries are sorted first.
// Up to three trailing bytes would be ignored.
inline uint64_t Fletcher64(const std::vector<uint8_t> &Bytes) {
  uint32_t Lo = 0;
  uint32_t Hi = 0;
  for (size_t I = 0; I + 4 <= Bytes.size(); I += 4) {
    Lo += Get32(Bytes.data() + I);
    Hi += Lo;
  }
  return (static_cast<uint64_t>(Hi) << 32) | Lo;
}

// The sets of every module's current configuration (a set described by
// several members is made once), each matched against the NFIT: the range
// whose mappings carry each region at the module's persistent start plus its
// offset with its size, then the cookie of its members in region order.
inline std::vector<HostSet> HostSets() {
  const sim::Platform &P = sim::CurrentPlatform();
  std::vector<HostSet> Sets;
  for (size_t I = 0; I < P.Modules.size(); ++I) {
    const std::vector<uint8_t> Current = HostTable(HostRead(sim::ShortHandle(P.Topo, P.Modules[I])), 0, "CCUR");
    // Blocks start at 56 in a current configuration, not at 48 as in an input. A module with no
    // valid table gives an empty vector and is skipped here too.
    if (Current.size() < 56) {
      continue;
    }
    const uint8_t Revision = Current[8];
    for (size_t At = 56; At + 4 <= Current.size();) {
      const uint16_t Length = Get16(Current.data() + At + 2);
      if (Length < 4 || At + Length > Current.size()) {
        ADD_FAILURE() << "current configuration table overruns";
        break;
      }
      if (Get16(Current.data() + At) == 5) {
        HostSet S;
        S.Index = Get16(Current.data() + At + 4);
        const size_t Count = Current[At + 6];
        for (size_t E = 0; E < Count; ++E) {
          const uint8_t *Entry = Current.data() + At + 24 + 48 * E;
          const int Module = FindByIdentity(P, Revision, Entry);
          EXPECT_GE(Module, 0) << "set " << S.Index << " entry " << E;
          if (Module >= 0) {
            S.Regions.push_back({static_cast<size_t>(Module), Get64(Entry + 32), Get64(Entry + 40)});
          }
        }
        // The index alone is not enough, as two different sets may carry the same one. A set is
        // taken as known only if a stored set with that index also contains its first module.
        const bool Known = std::any_of(Sets.begin(), Sets.end(), [&](const HostSet &O) {
          return O.Index == S.Index && std::any_of(O.Regions.begin(), O.Regions.end(), [&](const HostSet::Region &R) {
                   return !S.Regions.empty() && R.Module == S.Regions.front().Module;
                 });
        });
        if (!Known) {
          Sets.push_back(S);
        }
      }
      At += Length;
    }
  }
  const NfitView Nfit = ReadNfit(PublishedNfit());
  for (HostSet &S : Sets) {
    for (const NfitView::Range &R : Nfit.Ranges) {
      size_t Matches = 0;
      for (const NfitView::Mapping &Map : Nfit.Mappings) {
        if (Map.RangeIndex != R.Index) {
          continue;
        }
        for (HostSet::Region &Region : S.Regions) {
          const sim::PmemModule &M = P.Modules[Region.Module];
          if (M.PhysicalId != Map.PhysicalId) {
            continue;
          }
          const Reply Info = Send(sim::ShortHandle(P.Topo, M), 0x06, 0x02);
          const uint64_t PmStart = Get64(Info.Data.data() + 0x18);
          if (PmStart + Region.Offset == Map.RegionBase && Region.Size == Map.Size) {
            // Kept for the cookie step. If a range matches only some regions, these values are
            // overwritten when a later range matches them all.
            Region.SpaRegionOffset = Map.RegionOffset;
            ++Matches;
          }
        }
      }
      // All regions have to be found within the same persistent range; the first such range is
      // taken.
      if (Matches == S.Regions.size() && R.Persistent) {
        S.RangeFound = true;
        S.Base = R.Base;
        S.Length = R.Length;
        break;
      }
    }
    if (!S.RangeFound) {
      continue;
    }
    std::vector<std::vector<uint8_t>> Entries;
    for (const HostSet::Region &Region : S.Regions) {
      const sim::PmemModule &M = P.Modules[Region.Module];
      for (const NfitView::Mapping &Map : Nfit.Mappings) {
        if (Map.PhysicalId == M.PhysicalId && Map.RegionOffset == Region.SpaRegionOffset && Map.Size == Region.Size) {
          const NfitView::Control &C = Nfit.Controls.at(Map.ControlIndex);
          // The unset bytes stay zero but still count, because Fletcher64 adds Lo to Hi for zero
          // words too.
          std::vector<uint8_t> Entry(48, 0);
          Put64(Entry.data(), Map.RegionOffset);
          Put32(Entry.data() + 8, C.Serial);
          Put16(Entry.data() + 12, C.VendorId);
          Put16(Entry.data() + 14, C.Date);
          Entry[16] = C.Location;
          Entries.push_back(Entry);
          break;
        }
      }
    }
    // Sorting by region offset makes the cookie independent of the order in which the
    // configuration lists the members.
    std::sort(Entries.begin(), Entries.end(),
              [](const auto &A, const auto &B) { return Get64(A.data()) < Get64(B.data()); });
    std::vector<uint8_t> All;
    for (const auto &E : Entries) {
      All.insert(All.end(), E.begin(), E.end());
    }
    S.Cookie = Fletcher64(All);
  }
  return Sets;
}

// The 128-byte image header the module's update accepts.
inline std::vector<uint8_t> FirmwareImage(uint8_t Product, uint8_t Revision, uint8_t Security, uint16_t Build,
                                          uint8_t FisMajorBcd = 0, uint8_t FisMinorBcd = 0) {
  // The image is 4096 bytes long, and what is not set here stays zero. Build, security, revision
  // and product sit in bytes 41 to 45, the same order as in the identify reply. The interface
  // version has its minor part at 58, before the major at 59.
  std::vector<uint8_t> I(4096, 0);
  Put32(I.data(), 6);
  Put32(I.data() + 16, IMAGE_VENDOR_ID);
  Put16(I.data() + 41, Build);
  I[43] = Security;
  I[44] = Revision;
  I[45] = Product;
  I[58] = FisMinorBcd;
  I[59] = FisMajorBcd;
  return I;
}

}  // namespace simtest

#endif  // TESTS_SIM_BOOT_TEST_SUPPORT_H_
