// The SMBIOS structure walk: stepping, strings, sizes and the memory-device
// search, bounded by the end of the table.

#include "AcpiTestSupport.h"

#include <core/Smbios.h>

#include "support/TextSupport.h"

using namespace acpitest;
using testsupport::Narrow;

namespace {

// A structure: type, formatted length (head and Body), handle, then strings
// (an empty list gives the two NULs of an empty set).
Bytes
Structure (uint8_t Type, uint16_t Handle, const Bytes &Body, const std::vector<std::string> &Strings)
{
  Bytes  Out = { Type, static_cast<uint8_t>(4 + Body.size ()), static_cast<uint8_t>(Handle), static_cast<uint8_t>(Handle >> 8) };

  for (uint8_t Byte : Body) {
    Out.push_back (Byte);
  }

  for (const std::string &S : Strings) {
    for (char C : S) {
      Out.push_back (static_cast<uint8_t>(C));
    }
    Out.push_back (0);
  }

  if (Strings.empty ()) {
    Out.push_back (0);
  }

  Out.push_back (0);
  return Out;
}

SMBIOS_STRUCTURE_POINTER
At (const Exact &Table, size_t Offset = 0)
{
  SMBIOS_STRUCTURE_POINTER  Pointer;

  Pointer.Raw = const_cast<UINT8 *>(static_cast<const UINT8 *>(Table.get ())) + Offset;
  return Pointer;
}

const UINT8 *
End (const Exact &Table)
{
  return static_cast<const UINT8 *>(Table.get ()) + Table.size ();
}

} // namespace

TEST (SmbiosWalk, StepsOverTheFormattedAreaAndTheStrings)
{
  Bytes  Data = Structure (16, 1, Bytes (3), {});
  Bytes  Second = Structure (17, 2, Bytes (4), { "CPU0", "NODE 0" });
  Bytes  Third = Structure (127, 3, {}, {});

  Data.insert (Data.end (), Second.begin (), Second.end ());
  Data.insert (Data.end (), Third.begin (), Third.end ());
  const Exact               Table (Data);
  SMBIOS_STRUCTURE_POINTER  Pointer = At (Table);

  // No strings: the byte after the second NUL.
  ASSERT_EQ (GetNextSmbiosStruct (&Pointer, End (Table)), EFI_SUCCESS);
  EXPECT_EQ (Pointer.Raw, At (Table, 9).Raw);
  EXPECT_EQ (Pointer.Hdr->Type, 17);
  ASSERT_EQ (GetNextSmbiosStruct (&Pointer, End (Table)), EFI_SUCCESS);
  EXPECT_EQ (Pointer.Hdr->Type, 127);
  ASSERT_EQ (GetNextSmbiosStruct (&Pointer, End (Table)), EFI_SUCCESS);
  EXPECT_EQ (Pointer.Raw, End (Table));

  EXPECT_EQ (GetNextSmbiosStruct (nullptr, End (Table)), EFI_INVALID_PARAMETER);
  Pointer.Raw = nullptr;
  EXPECT_EQ (GetNextSmbiosStruct (&Pointer, End (Table)), EFI_INVALID_PARAMETER);
}

TEST (SmbiosWalk, AStructureRunningPastTheTableIsNotSteppedOver)
{
  const Bytes  Whole = Structure (17, 2, Bytes (4), { "CPU0" });
  const struct {
    const char  *Name;
    Bytes       Data;
    EFI_STATUS  Expected;
  } Cases[] = {
    { "no second NUL", Bytes (Whole.begin (), Whole.end () - 1), EFI_VOLUME_CORRUPTED },
    { "string unterminated", Bytes (Whole.begin (), Whole.end () - 3), EFI_VOLUME_CORRUPTED },
    { "formatted area past the end", Bytes (Whole.begin (), Whole.begin () + 6), EFI_VOLUME_CORRUPTED },
    { "head only", Bytes (Whole.begin (), Whole.begin () + 3), EFI_VOLUME_CORRUPTED },
    { "formatted length below the head", Bytes{ 17, 2, 0, 0, 0, 0 }, EFI_VOLUME_CORRUPTED },
  };

  for (const auto &Case : Cases) {
    const Exact               Table (Case.Data);
    SMBIOS_STRUCTURE_POINTER  Pointer = At (Table);
    CHAR16                    Buffer[8];

    SCOPED_TRACE (Case.Name);
    EXPECT_EQ (GetNextSmbiosStruct (&Pointer, End (Table)), Case.Expected);
    EXPECT_EQ (Pointer.Raw, At (Table).Raw);
    EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 1, Buffer, 8), Case.Expected);
  }
}

TEST (SmbiosWalk, AtMost255StringsAreSteppedOver)
{
  std::vector<std::string>  Strings (255, "x");
  const Exact               Fits (Structure (17, 1, {}, Strings));

  Strings.push_back ("y");
  const Exact               TooMany (Structure (17, 1, {}, Strings));
  SMBIOS_STRUCTURE_POINTER  Pointer = At (Fits);

  EXPECT_EQ (GetNextSmbiosStruct (&Pointer, End (Fits)), EFI_SUCCESS);
  EXPECT_EQ (Pointer.Raw, End (Fits));
  Pointer = At (TooMany);
  EXPECT_EQ (GetNextSmbiosStruct (&Pointer, End (TooMany)), EFI_NOT_FOUND);
  EXPECT_EQ (Pointer.Raw, At (TooMany).Raw);
}

TEST (SmbiosStrings, ByNumberWithinTheStructure)
{
  Bytes  Data = Structure (17, 2, Bytes (4), { "CPU0_DIMM_A1", "NODE 0" });
  Bytes  Next = Structure (17, 3, {}, { "other" });

  Data.insert (Data.end (), Next.begin (), Next.end ());
  const Exact               Table (Data);
  SMBIOS_STRUCTURE_POINTER  Pointer = At (Table);
  CHAR16                    Buffer[16];
  CHAR16                    Small[4] = { u'k', u'e', u'e', u'p' };

  ASSERT_EQ (GetSmbiosString (&Pointer, End (Table), 2, Buffer, 16), EFI_SUCCESS);
  EXPECT_EQ (Narrow (Buffer), "NODE 0");
  ASSERT_EQ (GetSmbiosString (&Pointer, End (Table), 1, Buffer, 16), EFI_SUCCESS);
  EXPECT_EQ (Narrow (Buffer), "CPU0_DIMM_A1");

  // The next structure's strings are not this one's.
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 3, Buffer, 16), EFI_NOT_FOUND);
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 0, Buffer, 16), EFI_NOT_FOUND);

  // A string that does not fit is refused, not left half converted.
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 2, Small, 4), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (Small[0], u'k');
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 1, Small, 4), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 1, Buffer, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSmbiosString (&Pointer, End (Table), 1, nullptr, 16), EFI_INVALID_PARAMETER);

  const Exact               Bare (Structure (17, 4, {}, {}));
  SMBIOS_STRUCTURE_POINTER  BarePointer = At (Bare);
  EXPECT_EQ (GetSmbiosString (&BarePointer, End (Bare), 1, Buffer, 16), EFI_NOT_FOUND);
}

TEST (SmbiosCapacity, SizeFieldsByVersion)
{
  const struct {
    uint16_t  Size;
    uint32_t  Extended;
    uint16_t  Version;
    uint64_t  Expected;
  } Cases[] = {
    { 0x8010, 0, 0x0203, 16384 },
    { 0x0010, 0, 0x0203, 16ull << 20 },
    { 0x7FFF, 0x00020000, 0x0203, 128ull << 30 },
    { 0x7FFF, 0x00020000, 0x0702, 128ull << 30 },
    { 0x7FFF, 0x00020000, 0x0602, 0x7FFFull << 20 },
    { 0xFFFF, 5, 0x0203, 0 },
  };

  for (const auto &Case : Cases) {
    UINT64  Capacity = 1;
    EXPECT_EQ (GetSmbiosCapacity (Case.Size, Case.Extended, Case.Version, &Capacity), EFI_SUCCESS);
    EXPECT_EQ (Capacity, Case.Expected) << std::hex << Case.Size << " " << Case.Version;
  }

  UINT64  Untouched = 42;
  EXPECT_EQ (GetSmbiosCapacity (0x10, 0, 0x0001, &Untouched), EFI_SUCCESS);
  EXPECT_EQ (Untouched, 42u);
  EXPECT_EQ (GetSmbiosCapacity (0x10, 0, 0x0203, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PlatformTablesTest, MemoryDeviceOfAHandleInThePlatformsTable)
{
  const sim::Platform  P = MakePlatform (0x12, 2);
  UINT8                MemoryType = 0;

  UseSmbios (SmbiosStructures (P));
  ASSERT_EQ (GetSmbiosMemoryDeviceType (P.Ddr[3].PhysicalId, &MemoryType), EFI_SUCCESS);
  EXPECT_EQ (MemoryType, P.Ddr[3].SmbiosType);

  SMBIOS_STRUCTURE_POINTER  Device;
  const UINT8               *pBound = nullptr;
  CHAR16                    Text[32];
  ASSERT_EQ (FindSmbiosMemoryDevice (P.Modules[0].PhysicalId, &Device, &pBound), EFI_SUCCESS);
  ASSERT_EQ (GetSmbiosString (&Device, pBound, 6, Text, 32), EFI_SUCCESS);
  EXPECT_EQ (Narrow (Text), P.Modules[0].PartNumber);

  EXPECT_EQ (GetSmbiosMemoryDeviceType (0x0FFF, &MemoryType), EFI_NOT_FOUND);
  EXPECT_EQ (GetSmbiosMemoryDeviceType (0x0FFF, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PlatformTablesTest, MemoryDeviceSearchStopsAtDamage)
{
  // A memory device whose strings run past the table, and one too short to
  // hold a memory type.
  Bytes  Cut = Structure (17, 0x20, Bytes (0x20), { "A" });
  Cut.pop_back ();
  UseSmbios (Cut);
  UINT8  MemoryType = 0;
  EXPECT_EQ (GetSmbiosMemoryDeviceType (0x20, &MemoryType), EFI_VOLUME_CORRUPTED);

  UseSmbios (Structure (17, 0x20, Bytes (4), {}));
  EXPECT_EQ (GetSmbiosMemoryDeviceType (0x20, &MemoryType), EFI_NOT_FOUND);
}
