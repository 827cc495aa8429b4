// The firmware tables as the driver sees them, on scripted firmware.

#include <shim/AcpiTables.h>
#include <os/Os.h>
#include <shim/Pool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class FirmwareTableFixture : public ::testing::Test {
protected:
  void SetUp () override {
    sCurrent                  = this;
    mSaved                    = gOsGetSystemFirmwareTable;
    gOsGetSystemFirmwareTable = &FirmwareTableFixture::Query;
  }
  void TearDown () override {
    gOsGetSystemFirmwareTable = mSaved;
    ReleasePool (gOsSmbiosTable.pTable);
    gOsSmbiosTable = {};
    sCurrent       = nullptr;
  }

  static UINT32 Query (UINT32 Provider, UINT32 TableId, VOID *pBuffer, UINT32 BufferSize) {
    sCurrent->mQueries++;
    auto Found = sCurrent->mTables.find ({ Provider, TableId });
    if (Found == sCurrent->mTables.end ()) {
      return 0;
    }
    const Bytes &Table = Found->second;
    if (pBuffer != nullptr && BufferSize >= Table.size ()) {
      std::memcpy (pBuffer, Table.data (), Table.size ());
    }
    return static_cast<UINT32>(Table.size ());
  }

  void AddAcpi (const char *Signature) {
    UINT32 Id;
    std::memcpy (&Id, Signature, 4);
    Bytes Table (Signature, Signature + 4);
    Table.resize (36, 0);
    mTables[{ OS_FIRMWARE_PROVIDER_ACPI, Id }] = Table;
  }

  static inline FirmwareTableFixture *sCurrent = nullptr;
  OS_GET_SYSTEM_FIRMWARE_TABLE mSaved = nullptr;
  std::map<std::pair<UINT32, UINT32>, Bytes> mTables;
  int mQueries = 0;
};

using SmbiosTable = FirmwareTableFixture;
using AcpiTables  = FirmwareTableFixture;

TEST_F (SmbiosTable, FirstBoundAndVersionReadOnce) {
  const Bytes Table = { 17, 6, 0x22, 0x00, 0xAA, 0xBB, 0, 0 };
  Bytes Data = { 0, 3, 4, 0, static_cast<uint8_t>(Table.size ()), 0, 0, 0 };
  Data.insert (Data.end (), Table.begin (), Table.end ());
  mTables[{ OS_FIRMWARE_PROVIDER_RSMB, 0 }] = Data;

  SMBIOS_STRUCTURE_POINTER First, Bound;
  SMBIOS_VERSION           Version;
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  EXPECT_EQ (Bytes (First.Raw, Bound.Raw), Table);
  EXPECT_EQ (First.Hdr->Type, 17);
  EXPECT_EQ (Version.Major, 3);
  EXPECT_EQ (Version.Minor, 4);
  UINT16 AsWord;
  std::memcpy (&AsWord, &Version, 2);
  EXPECT_EQ (AsWord, 0x0403);

  // Kept for the process: the firmware is not asked again.
  const int Queries = mQueries;
  mTables.clear ();
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  EXPECT_EQ (mQueries, Queries);
  EXPECT_EQ (Bound.Raw - First.Raw, 8);
}

TEST_F (SmbiosTable, NoTableAndNullOutputs) {
  SMBIOS_STRUCTURE_POINTER First, Bound;
  SMBIOS_VERSION           Version;
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_END_OF_FILE);
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (nullptr, &Bound, &Version), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, nullptr, &Version), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (AcpiTables, NfitAndPcatAreNeededPmttIsNot) {
  struct Case {
    const char               *Name;
    std::vector<const char *> Present;
    EFI_STATUS                Expected;
  };
  const Case Cases[] = {
    { "all three", { "NFIT", "PCAT", "PMTT" }, EFI_SUCCESS },
    { "no PMTT", { "NFIT", "PCAT" }, EFI_SUCCESS },
    { "no NFIT", { "PCAT", "PMTT" }, EFI_NOT_FOUND },
    { "no PCAT", { "NFIT", "PMTT" }, EFI_NOT_FOUND },
    { "none", {}, EFI_NOT_FOUND },
  };
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mTables.clear ();
    for (const char *Signature : Each.Present) {
      AddAcpi (Signature);
    }
    EXPECT_EQ (initAcpiTables (), Each.Expected);
  }
}

}  // namespace
