// The firmware-table fetch and the SMBIOS cache, against scripted firmware.

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The firmware: one table, whose size may be made to change between the
// first and the second query, or claimed larger than it is.
class FirmwareTables : public ::testing::Test {
protected:
  // The hook is a plain function pointer and cannot carry an object, so sCurrent tells the static
  // Query which fixture to use. The previous hook is kept for TearDown.
  void SetUp () override {
    sCurrent                  = this;
    mSaved                    = gOsGetSystemFirmwareTable;
    gOsGetSystemFirmwareTable = &FirmwareTables::Query;
  }
  // The SMBIOS cache outlives the fixture. Its table is released and the whole cache cleared, so
  // the next test starts without a table and without a dangling pointer.
  void TearDown () override {
    gOsGetSystemFirmwareTable = mSaved;
    ReleasePool (gOsSmbiosTable.pTable);
    gOsSmbiosTable = {};
    sCurrent       = nullptr;
  }

  // Returns the table's size on every call and copies only when the buffer is large enough, so a
  // caller can ask for the size first and the bytes second.
  static UINT32 Query (UINT32 Provider, UINT32 TableId, VOID *pBuffer, UINT32 BufferSize) {
    FirmwareTables &Self = *sCurrent;
    Self.mQueries.emplace_back (Provider, TableId);
    UINT32 Size = Self.mClaimedSize != 0 ? Self.mClaimedSize : static_cast<UINT32>(Self.mTable.size ());
    // The present query is already in the list, so the change applies from the second query on. A
    // test that runs several cases must clear mQueries, or the first query of the next case would
    // count as a later one.
    if (Self.mQueries.size () > 1) {
      Size += Self.mSecondSizeChange;
    }
    if (pBuffer != nullptr && BufferSize >= Size) {
      // Size can exceed the real table when it is claimed or grown, so the smaller of the two
      // bounds the read from mTable.
      std::memcpy (pBuffer, Self.mTable.data (), std::min<size_t> (Size, Self.mTable.size ()));
    }
    return Size;
  }

  // SMBIOS data as the operating system gives it: method, major, minor,
  // revision, the u32 table length, the table.
  static Bytes SmbiosData (uint8_t Major, uint8_t Minor, uint32_t Length, const Bytes &Table) {
    // Length is stored as given and not checked against Table, which lets a test state a length
    // that disagrees with the bytes that follow the 8-byte head.
    Bytes Data = { 0, Major, Minor, 0, 0, 0, 0, 0 };
    std::memcpy (&Data[4], &Length, 4);
    Data.insert (Data.end (), Table.begin (), Table.end ());
    return Data;
  }

  static inline FirmwareTables *sCurrent = nullptr;
  OS_GET_SYSTEM_FIRMWARE_TABLE mSaved = nullptr;
  Bytes    mTable;
  // Zero means that the real size of mTable is reported.
  UINT32   mClaimedSize = 0;
  INT32    mSecondSizeChange = 0;
  std::vector<std::pair<UINT32, UINT32>> mQueries;
};

TEST_F (FirmwareTables, FetchesEachAcpiTableBySignature) {
  struct Case {
    EFI_STATUS (*Fetch) (VOID **, UINT32 *);
    const char *Signature;
  };
  const Case Cases[] = { { OsGetAcpiNfit, "NFIT" }, { OsGetAcpiPcat, "PCAT" }, { OsGetAcpiPmtt, "PMTT" } };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Signature);
    mQueries.clear ();
    // The table starts with its own four signature letters and is padded to 40 bytes, so each
    // fetch has different contents to bring back.
    mTable = Bytes (Each.Signature, Each.Signature + 4);
    mTable.resize (40, 0x31);
    VOID   *pTable = nullptr;
    UINT32 Size    = 0;

    ASSERT_EQ (Each.Fetch (&pTable, &Size), EFI_SUCCESS);
    EXPECT_EQ (Size, 40u);
    EXPECT_EQ (Bytes (static_cast<uint8_t *>(pTable), static_cast<uint8_t *>(pTable) + Size), mTable);
    // The identifier is the signature's four bytes read as one number. On a little-endian machine
    // "NFIT" becomes 0x5449464E, the value the failure test passes directly.
    UINT32 Id;
    std::memcpy (&Id, Each.Signature, 4);
    ASSERT_EQ (mQueries.size (), 2u);
    EXPECT_EQ (mQueries[0], std::make_pair (0x41435049u, Id));
    ReleasePool (pTable);
  }
}

TEST_F (FirmwareTables, AcpiTableFailures) {
  struct Case {
    const char *Name;
    size_t      Size;
    UINT32      Claimed;
    INT32       SecondChange;
    EFI_STATUS  Expected;
  };
  // The limit of 16 MiB is inclusive: 0x1000000 bytes are fetched, one more is refused. A size
  // that differs between the queries fails in both directions: 64 bytes become 72, which no longer
  // fit the buffer, or 56, which do fit and are copied but are still refused.
  const Case Cases[] = {
    { "no such table", 0, 0, 0, EFI_END_OF_FILE },
    { "16 MiB and one byte", 0, 0x1000001, 0, EFI_BAD_BUFFER_SIZE },
    { "exactly 16 MiB", 0x1000000, 0, 0, EFI_SUCCESS },
    { "grew between the queries", 64, 0, 8, EFI_END_OF_FILE },
    { "shrank between the queries", 64, 0, -8, EFI_END_OF_FILE },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mQueries.clear ();
    mTable.assign (Each.Size, 0x42);
    mClaimedSize      = Each.Claimed;
    mSecondSizeChange = Each.SecondChange;
    // Recognizable values that are never dereferenced. They show that a failed fetch leaves both
    // outputs as the caller had them.
    VOID   *pTable = reinterpret_cast<VOID *>(0x1);
    UINT32 Size    = 7;

    EXPECT_EQ (OsGetAcpiTable (0x41435049u, 0x5449464Eu, &pTable, &Size), Each.Expected);
    if (Each.Expected == EFI_SUCCESS) {
      EXPECT_EQ (Size, Each.Size);
      ReleasePool (pTable);
    } else {
      EXPECT_EQ (pTable, reinterpret_cast<VOID *>(0x1));
      EXPECT_EQ (Size, 7u);
    }
  }

  VOID *pTable;
  EXPECT_EQ (OsGetAcpiTable (0x41435049u, 0x5449464Eu, &pTable, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (OsGetAcpiTable (0x41435049u, 0x5449464Eu, nullptr, nullptr), EFI_INVALID_PARAMETER);
}

// Only the structures reach the cache: the 8-byte head is cut off, its length becomes Length and
// its version bytes become the version fields.
TEST_F (FirmwareTables, SmbiosTableFillsTheCache) {
  const Bytes Table = { 0x11, 0x04, 0x22, 0x00, 0, 0, 0x7F, 0x04, 0, 0 };
  mTable = SmbiosData (3, 2, static_cast<uint32_t>(Table.size ()), Table);

  EXPECT_EQ (OsLoadSmbiosTable (), 0u);
  EXPECT_EQ (mQueries[0], std::make_pair (0x52534D42u, 0u));
  ASSERT_NE (gOsSmbiosTable.pTable, nullptr);
  EXPECT_EQ (Bytes (gOsSmbiosTable.pTable, gOsSmbiosTable.pTable + gOsSmbiosTable.Length), Table);
  EXPECT_EQ (gOsSmbiosTable.MajorVersion, 3);
  EXPECT_EQ (gOsSmbiosTable.MinorVersion, 2);
}

TEST_F (FirmwareTables, SmbiosDataThatCannotBeTakenLeavesTheCacheEmpty) {
  struct Case {
    const char *Name;
    Bytes       Data;
    INT32       SecondChange;
  };
  const Bytes Table(20, 0x55);
  // The valid form is 28 bytes, an 8-byte head and 20 of table, so a stated length of 21 reaches
  // one byte too far. With 0xFFFFFFFF, adding the 8 in 32 bits gives 7, which would pass a plain
  // comparison with 28. In the last case the size goes from 28 to 32 between the queries.
  const Case Cases[] = {
    { "no data", {}, 0 },
    { "shorter than its head", { 0, 3, 2, 0, 4, 0 }, 0 },
    { "table length 0", SmbiosData (3, 2, 0, Table), 0 },
    { "table length beyond the data", SmbiosData (3, 2, 21, Table), 0 },
    { "table length that would wrap", SmbiosData (3, 2, 0xFFFFFFFF, Table), 0 },
    { "data changed size", SmbiosData (3, 2, 20, Table), 4 },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mQueries.clear ();
    mTable            = Each.Data;
    mSecondSizeChange = Each.SecondChange;
    EXPECT_EQ (OsLoadSmbiosTable (), 324u);
    EXPECT_EQ (gOsSmbiosTable.pTable, nullptr);
    EXPECT_EQ (gOsSmbiosTable.Length, 0u);
  }

  // A table filling the data exactly is taken.
  mSecondSizeChange = 0;
  // The upper edge of the length check: 8 + 20 is exactly the 28 bytes delivered. The query list
  // still holds entries here, which does not matter as the size change is zero.
  mTable            = SmbiosData (3, 2, 20, Table);
  EXPECT_EQ (OsLoadSmbiosTable (), 0u);
  EXPECT_EQ (gOsSmbiosTable.Length, 20u);
}

}  // namespace
