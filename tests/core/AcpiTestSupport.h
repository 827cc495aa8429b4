// Helpers of the platform-table tests: tables from the simulated platform's
// generators or built by hand, copies sized exactly so that the sanitizers
// see any read past their end, and a fixture that empties the process-wide
// tables afterwards.

#ifndef TESTS_CORE_ACPI_TEST_SUPPORT_H_
#define TESTS_CORE_ACPI_TEST_SUPPORT_H_

#include <Library/MemoryAllocationLib.h>
#include <core/AcpiParsing.h>
#include <core/PlatformTables.h>
#include <os/Os.h>
#include <sim/Platform.h>
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// A field of a packed table structure as a value: the assertions take their
// arguments by reference, which a field at an odd address cannot bind.
#define FIELD(Field)  (static_cast<std::remove_cvref_t<decltype (Field)>>(Field))

namespace acpitest {

using Bytes = std::vector<uint8_t>;

// A heap copy of exactly the given bytes: one byte more read is a heap
// overflow under AddressSanitizer.
class Exact {
public:
  explicit Exact (const Bytes &Data) : mSize (Data.size ()), mData (new uint8_t[Data.size () == 0 ? 1 : Data.size ()])
  {
    if (!Data.empty ()) {
      std::memcpy (mData.get (), Data.data (), Data.size ());
    }
  }

  Exact (const Bytes &Data, size_t Size) : Exact (Bytes (Data.begin (), Data.begin () + static_cast<ptrdiff_t>(Size))) {}

  const void *get () const { return mData.get (); }
  uint32_t size () const { return static_cast<uint32_t>(mSize); }

private:
  size_t                     mSize;
  std::unique_ptr<uint8_t[]> mData;
};

// A platform of the given shape, populated like the default one: a DDR
// module in slot 0 and a persistent module in slot 1 of every channel.
inline sim::Platform
MakePlatform (const sim::Topology &Topo)
{
  sim::Platform P;

  P.Topo = Topo;
  for (uint16_t S = 0; S < Topo.Sockets; ++S) {
    for (uint16_t D = 0; D < Topo.DiesPerSocket; ++D) {
      for (uint16_t C = 0; C < Topo.ControllersPerDie; ++C) {
        for (uint16_t Ch = 0; Ch < Topo.ChannelsPerController; ++Ch) {
          sim::DdrModule Ddr = sim::DefaultDdr ();
          Ddr.Where = { S, D, C, Ch, 0 };
          P.Ddr.push_back (Ddr);
          sim::PmemModule M = sim::DefaultModule ();
          M.Where = { S, D, C, Ch, 1 };
          P.Modules.push_back (M);
        }
      }
    }
  }

  sim::FinishPlatform (P);
  return P;
}

inline sim::Platform
MakePlatform (uint8_t PcatRevision, uint8_t PmttRevision)
{
  sim::Topology  Topo;

  Topo.PcatRevision = PcatRevision;
  Topo.PmttRevision = PmttRevision;
  return MakePlatform (Topo);
}

// The structure table of the platform's SMBIOS data, without the 8-byte
// head of the firmware-table query.
inline Bytes
SmbiosStructures (const sim::Platform &P)
{
  Bytes  Data = sim::BuildSmbios (P);

  return Bytes (Data.begin () + 8, Data.end ());
}

// Makes the SMBIOS table the one the process has read from the firmware
// (an exact pool copy), so that no test reaches the platform for it.
inline void
UseSmbios (const Bytes &Structures, uint8_t Major = 3, uint8_t Minor = 2)
{
  ReleasePool (gOsSmbiosTable.pTable);
  gOsSmbiosTable.pTable       = static_cast<UINT8 *>(AllocateCopyOfPool (Structures.size (), Structures.data ()));
  gOsSmbiosTable.Length       = static_cast<UINT32>(Structures.size ());
  gOsSmbiosTable.MajorVersion = Major;
  gOsSmbiosTable.MinorVersion = Minor;
}

// A table built by hand: the 40-byte head, then sub-tables and raw bytes.
class Table {
public:
  Table (const char Signature[4], uint8_t Revision, uint32_t Word = 0)
    : mBytes (sim::table::BeginAcpiTable (Signature, Revision, Word)) {}

  template <class T>
  Table &Add (const T &Value)
  {
    sim::table::Append (mBytes, Value);
    return *this;
  }

  Table &AddBytes (const Bytes &Data)
  {
    mBytes.insert (mBytes.end (), Data.begin (), Data.end ());
    return *this;
  }

  // The bytes with the length written into the header and a valid checksum.
  Bytes Finish () const
  {
    Bytes  Out = mBytes;

    sim::table::FinishAcpiTable (Out);
    return Out;
  }

private:
  Bytes  mBytes;
};

// Rewrites a table's header length to its size and fixes its checksum.
inline void
Refinish (Bytes &Data)
{
  if (Data.size () >= sizeof (sim::layout::AcpiHeader)) {
    sim::table::FinishAcpiTable (Data);
  }
}

// A sub-table of NFIT or PCAT: type, length, then Body bytes.
inline Bytes
SubTable (uint16_t Type, const Bytes &Body, int LengthOverride = -1)
{
  Bytes     Out (4);
  uint16_t  Length = static_cast<uint16_t>(LengthOverride >= 0 ? LengthOverride : 4 + Body.size ());

  std::memcpy (Out.data (), &Type, 2);
  std::memcpy (Out.data () + 2, &Length, 2);
  Out.insert (Out.end (), Body.begin (), Body.end ());
  return Out;
}

template <class T>
inline void
Poke (Bytes &Data, size_t Offset, T Value)
{
  std::memcpy (Data.data () + Offset, &Value, sizeof (T));
}

template <class T>
inline T
Peek (const Bytes &Data, size_t Offset)
{
  T  Value;

  std::memcpy (&Value, Data.data () + Offset, sizeof (T));
  return Value;
}

// Empties the process-wide tables and the SMBIOS cache after each test.
class PlatformTablesTest : public ::testing::Test {
protected:
  void TearDown () override
  {
    FreePlatformTables ();
    ReleasePool (gOsSmbiosTable.pTable);
    gOsSmbiosTable = OS_SMBIOS_TABLE{ nullptr, 0, 0, 0 };
  }

  // Parses the platform's tables into gPlatformTables (with its SMBIOS).
  EFI_STATUS ParsePlatform (const sim::Platform &P)
  {
    const Exact  Nfit (sim::BuildNfit (P));
    const Exact  Pcat (sim::BuildPcat (P));
    const Bytes  PmttBytes = sim::BuildPmtt (P);
    const Exact  Pmtt (PmttBytes);

    UseSmbios (SmbiosStructures (P), P.Topo.SmbiosMajor, P.Topo.SmbiosMinor);
    return ParseAcpiTables (Nfit.get (), Nfit.size (), Pcat.get (), Pcat.size (),
                            PmttBytes.empty () ? nullptr : Pmtt.get (), Pmtt.size (),
                            &gPlatformTables.pParsedNfit, &gPlatformTables.pParsedPcat, &gPlatformTables.pParsedPmtt,
                            &gPlatformTables.IsMemoryModeAllowed);
  }
};

} // namespace acpitest

#endif // TESTS_CORE_ACPI_TEST_SUPPORT_H_
