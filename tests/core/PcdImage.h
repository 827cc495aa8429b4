// Partition-1 images built byte by byte at the offsets the layout names, so
// that the tests do not lean on the structures they check; heap copies of
// exactly their size, so that a read past the end is a heap overflow under
// AddressSanitizer; and stand-ins for the parsed PCAT and PMTT.

#ifndef TESTS_CORE_PCD_IMAGE_H_
#define TESTS_CORE_PCD_IMAGE_H_

#include <core/ParsedAcpiTables.h>
#include <core/PlatformTables.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace pcdtest {

using Bytes = std::vector<uint8_t>;

inline void Put8 (Bytes &B, size_t At, uint8_t V) { B.at (At) = V; }
inline void Put16 (Bytes &B, size_t At, uint16_t V) { B.at (At + 1); std::memcpy (&B[At], &V, 2); }
inline void Put32 (Bytes &B, size_t At, uint32_t V) { B.at (At + 3); std::memcpy (&B[At], &V, 4); }
inline void Put64 (Bytes &B, size_t At, uint64_t V) { B.at (At + 7); std::memcpy (&B[At], &V, 8); }
inline uint16_t Get16 (const uint8_t *p) { uint16_t v; std::memcpy (&v, p, 2); return v; }
inline uint32_t Get32 (const uint8_t *p) { uint32_t v; std::memcpy (&v, p, 4); return v; }
inline uint64_t Get64 (const uint8_t *p) { uint64_t v; std::memcpy (&v, p, 8); return v; }

// A field of a packed structure as a value: the assertions take their
// arguments by reference, which a field at an odd address cannot bind.
template <class T> T Value (T Field) { return Field; }

// Sets byte 9 so that the first Length bytes from At sum to 0.
inline void FixChecksum (Bytes &B, size_t At, size_t Length) {
  B.at (At + 9) = 0;
  uint8_t Sum   = 0;
  for (size_t I = 0; I < Length; ++I) {
    Sum = static_cast<uint8_t>(Sum + B.at (At + I));
  }
  B[At + 9] = static_cast<uint8_t>(0 - Sum);
}

// A table: the 36-byte head (Length = the whole table), Fixed - 36 bytes of
// zeros for the fields after it, then the extension tables; checksummed.
inline Bytes Table (const char *Signature, uint8_t Revision, size_t Fixed, const Bytes &Extensions = {}) {
  Bytes T (Fixed, 0);
  std::memcpy (T.data (), Signature, 4);
  T.insert (T.end (), Extensions.begin (), Extensions.end ());
  Put32 (T, 4, static_cast<uint32_t>(T.size ()));
  Put8 (T, 8, Revision);
  std::memcpy (&T[10], "OEMID ", 6);
  std::memcpy (&T[16], "TABLEID ", 8);
  Put32 (T, 24, 7);
  std::memcpy (&T[28], "CRTR", 4);
  Put32 (T, 32, 3);
  FixChecksum (T, 0, T.size ());
  return T;
}

inline Bytes CurrentConfig (uint16_t Status, uint64_t Volatile, uint64_t Persistent, uint8_t Revision = 1,
                            const Bytes &Extensions = {}) {
  Bytes T = Table ("CCUR", Revision, 56, Extensions);
  Put16 (T, 36, Status);
  Put64 (T, 40, Volatile);
  Put64 (T, 48, Persistent);
  FixChecksum (T, 0, T.size ());
  return T;
}

inline Bytes ConfInput (uint32_t Sequence, uint8_t Revision = 1, const Bytes &Extensions = {}) {
  Bytes T = Table ("CIN_", Revision, 48, Extensions);
  Put32 (T, 36, Sequence);
  FixChecksum (T, 0, T.size ());
  return T;
}

inline Bytes ConfOutput (uint32_t Sequence, uint8_t Revision = 1, const Bytes &Extensions = {}) {
  Bytes T = Table ("COUT", Revision, 48, Extensions);
  Put32 (T, 36, Sequence);
  Put8 (T, 40, 0);
  FixChecksum (T, 0, T.size ());
  return T;
}

// A partition image: the 60-byte header, then the tables one after another
// in the order current, input, output (an empty one is left out and named
// by size and offset 0).
inline Bytes Partition (const Bytes &Current, const Bytes &Input = {}, const Bytes &Output = {},
                        uint8_t Revision = 1) {
  Bytes P = Table ("DMHD", Revision, 60);
  const Bytes *Tables[3] = { &Current, &Input, &Output };
  for (size_t I = 0; I < 3; ++I) {
    if (!Tables[I]->empty ()) {
      Put32 (P, 36 + 8 * I, static_cast<uint32_t>(Tables[I]->size ()));
      Put32 (P, 40 + 8 * I, static_cast<uint32_t>(P.size ()));
      P.insert (P.end (), Tables[I]->begin (), Tables[I]->end ());
    }
  }
  FixChecksum (P, 0, 60);
  return P;
}

// Extension tables.
inline Bytes PartitionSizeChange (uint64_t Size) {
  Bytes T (16, 0);
  Put16 (T, 0, 4);
  Put16 (T, 2, 16);
  Put64 (T, 8, Size);
  return T;
}

struct Member {
  uint16_t VendorId;
  uint32_t Serial;
  uint64_t Offset;
  uint64_t Size;
};

inline Bytes InterleaveInformation (uint16_t Index, const std::vector<Member> &Members) {
  Bytes T (24 + 48 * Members.size (), 0);
  Put16 (T, 0, 5);
  Put16 (T, 2, static_cast<uint16_t>(T.size ()));
  Put16 (T, 4, Index);
  Put8 (T, 6, static_cast<uint8_t>(Members.size ()));
  Put8 (T, 7, 2);
  for (size_t I = 0; I < Members.size (); ++I) {
    const size_t At = 24 + 48 * I;
    Put16 (T, At, Members[I].VendorId);
    Put32 (T, At + 5, Members[I].Serial);
    Put64 (T, At + 32, Members[I].Offset);
    Put64 (T, At + 40, Members[I].Size);
  }
  return T;
}

inline Bytes operator+ (Bytes A, const Bytes &B) {
  A.insert (A.end (), B.begin (), B.end ());
  return A;
}

// A heap copy of exactly the given bytes.
class Exact {
public:
  explicit Exact (const Bytes &Data) : mSize (Data.size ()), mData (new uint8_t[Data.empty () ? 1 : Data.size ()]) {
    if (!Data.empty ()) {
      std::memcpy (mData.get (), Data.data (), Data.size ());
    }
  }
  template <class T = void> T *get () const { return reinterpret_cast<T *>(mData.get ()); }
  uint32_t size () const { return static_cast<uint32_t>(mSize); }

private:
  size_t                     mSize;
  std::unique_ptr<uint8_t[]> mData;
};

// A parsed PCAT of one revision and, optionally, a parsed PMTT listing
// persistent modules, installed in gPlatformTables while the object lives.
class FakePlatformTables {
public:
  FakePlatformTables () = default;
  FakePlatformTables (const FakePlatformTables &) = delete;
  FakePlatformTables &operator= (const FakePlatformTables &) = delete;
  ~FakePlatformTables () {
    gPlatformTables.pParsedPcat = nullptr;
    gPlatformTables.pParsedPmtt = nullptr;
  }

  void UsePcat (uint8_t Revision) {
    mPcatHead.Header.Revision   = Revision;
    mPcat.pPlatformConfigAttr   = &mPcatHead;
    gPlatformTables.pParsedPcat = &mPcat;
  }

  void AddPmttModule (const PMTT_MODULE_INFO &Module) {
    mModules.push_back (std::make_unique<PMTT_MODULE_INFO> (Module));
    mModulePointers.clear ();
    for (auto &M : mModules) {
      mModulePointers.push_back (M.get ());
    }
    mPmtt.ppKOLVModules         = mModulePointers.data ();
    mPmtt.KOLVModulesNum        = static_cast<UINT32>(mModulePointers.size ());
    gPlatformTables.pParsedPmtt = &mPmtt;
  }

private:
  ACPI_TABLE_HEAD                                mPcatHead{};
  PARSED_PCAT                                    mPcat{};
  PARSED_PMTT                                    mPmtt{};
  std::vector<std::unique_ptr<PMTT_MODULE_INFO>> mModules;
  std::vector<PMTT_MODULE_INFO *>                mModulePointers;
};

}  // namespace pcdtest

#endif  // TESTS_CORE_PCD_IMAGE_H_
