// The firmware tables as the driver sees them, on scripted firmware, also
// while a session records or plays back.

#include <shim/AcpiTables.h>
#include <common/PbrRecords.h>
#include <os/Os.h>
#include <shim/DebugLogInternal.h>
#include <Library/MemoryAllocationLib.h>

#include "common/PbrTestSupport.h"
#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <sim/Platform.h>
#include <sim/Tables.h>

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
    ForgetSmbios ();
    sCurrent = nullptr;
    pbrtest::ResetContext (gPbrContext);
  }

  static void ForgetSmbios () {
    ReleasePool (gOsSmbiosTable.pTable);
    gOsSmbiosTable = {};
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

  // The platform's own table of that signature, which the parser accepts. A
  // revision 2 PCAT makes the PMTT optional.
  void AddAcpi (const char *Signature) {
    static const sim::Platform Platform = [] {
      sim::Platform P;
      P.Topo.PcatRevision = 2;
      P.Topo.PmttRevision = 2;
      for (uint16_t Channel = 0; Channel < P.Topo.ChannelsPerController; ++Channel) {
        sim::PmemModule Module = sim::DefaultModule ();
        Module.Where           = { 0, 0, 0, Channel, 1 };
        P.Modules.push_back (Module);
      }
      sim::FinishPlatform (P);
      return P;
    }();
    UINT32 Id;
    std::memcpy (&Id, Signature, 4);
    const std::string Which (Signature);
    mTables[{ OS_FIRMWARE_PROVIDER_ACPI, Id }] = Which == "NFIT"   ? sim::BuildNfit (Platform)
                                                 : Which == "PCAT" ? sim::BuildPcat (Platform)
                                                                   : sim::BuildPmtt (Platform);
  }
  // An SMBIOS table of Length bytes, version 3.4.
  void AddSmbios (size_t Length) {
    Bytes Data = { 0, 3, 4, 0, 0, 0, 0, 0 };
    const UINT32 Length32 = static_cast<UINT32>(Length);
    std::memcpy (&Data[4], &Length32, 4);
    for (size_t Index = 0; Index < Length; Index++) {
      Data.push_back (static_cast<uint8_t>(Index * 5));
    }
    mTables[{ OS_FIRMWARE_PROVIDER_RSMB, 0 }] = Data;
  }

  static Bytes Recorded (UINT32 Signature) {
    VOID   *pData = nullptr;
    UINT32 Size   = 0;
    EXPECT_EQ (PbrGetData (Signature, 0, &pData, &Size, nullptr), EFI_SUCCESS);
    Bytes Result (static_cast<UINT8 *>(pData), static_cast<UINT8 *>(pData) + Size);
    ReleasePool (pData);
    return Result;
  }

  static void StartPlayback () {
    gPbrContext.Mode = PBR_MODE_PLAYBACK;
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

TEST_F (AcpiTables, RecordingStoresEachTableAsFetched) {
  AddAcpi ("NFIT");
  AddAcpi ("PCAT");
  AddAcpi ("PMTT");
  AddSmbios (4000);
  gPbrContext.Mode = PBR_MODE_RECORD;

  ASSERT_EQ (initAcpiTables (), EFI_SUCCESS);
  EXPECT_EQ (Recorded (PBR_NFIT_SIG), (mTables[{ OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_NFIT }]));
  EXPECT_EQ (Recorded (PBR_PCAT_SIG), (mTables[{ OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_PCAT }]));
  EXPECT_EQ (Recorded (PBR_PMTT_SIG), (mTables[{ OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_PMTT }]));

  // The SMBIOS record: u64 length, minor, major, the table, six unused bytes.
  SMBIOS_STRUCTURE_POINTER First, Bound;
  SMBIOS_VERSION           Version;
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  const Bytes Smbios = Recorded (PBR_SMBIOS_SIG);
  ASSERT_EQ (Smbios.size (), 4016u);
  UINT64 Length;
  std::memcpy (&Length, Smbios.data (), 8);
  EXPECT_EQ (Length, 4000u);
  EXPECT_EQ (Smbios[8], 4);
  EXPECT_EQ (Smbios[9], 3);
  EXPECT_EQ (Bytes (Smbios.begin () + 10, Smbios.begin () + 4010), Bytes (First.Raw, Bound.Raw));
  EXPECT_EQ (Bytes (Smbios.begin () + 4010, Smbios.end ()), Bytes (6, 0));
}

TEST_F (AcpiTables, PlaybackTakesTheTablesFromTheSessionOnly) {
  AddAcpi ("NFIT");
  AddAcpi ("PCAT");
  AddSmbios (300);
  gPbrContext.Mode = PBR_MODE_RECORD;
  ASSERT_EQ (initAcpiTables (), EFI_SUCCESS);
  SMBIOS_STRUCTURE_POINTER First, Bound;
  SMBIOS_VERSION           Version;
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  const Bytes Table (First.Raw, Bound.Raw);

  StartPlayback ();
  ForgetSmbios ();
  mTables.clear ();
  mQueries = 0;
  OutputCapture Output;
  // No PMTT was recorded: that alone is no failure.
  EXPECT_EQ (initAcpiTables (), EFI_SUCCESS);
  EXPECT_EQ (Output.Text (), "Failed to GET smbios\nFailed to record PMTT");
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  EXPECT_EQ (Bytes (First.Raw, Bound.Raw), Table);
  EXPECT_EQ (Version.Major, 3);
  EXPECT_EQ (Version.Minor, 4);
  EXPECT_EQ (mQueries, 0);

  // Without an NFIT in the session.
  pbrtest::ResetContext (gPbrContext);
  StartPlayback ();
  Output.Clear ();
  EXPECT_EQ (initAcpiTables (), EFI_NOT_FOUND);
  EXPECT_NE (Output.Text ().find ("Failed to record NFIT"), std::string::npos);
  EXPECT_NE (Output.Text ().find ("Failed to record PCAT"), std::string::npos);
  EXPECT_EQ (mQueries, 0);
}

TEST_F (AcpiTables, SessionThatCannotTakeTheTablesFailsThem) {
  AddAcpi ("NFIT");
  AddAcpi ("PCAT");
  AddAcpi ("PMTT");
  AddSmbios (40);
  gPbrContext.Mode = PBR_MODE_RECORD;
  const UINT8 Byte = 0;
  for (UINT32 Signature = 1; Signature <= MAX_PARTITIONS; Signature++) {
    ASSERT_EQ (PbrSetData (Signature, &Byte, 1, TRUE, nullptr, nullptr), EFI_SUCCESS);
  }
  OutputCapture Output;
  EXPECT_EQ (initAcpiTables (), EFI_NOT_FOUND);
  EXPECT_EQ (Output.Text (), "Failed to record NFITFailed to record PCATFailed to record PMTT");

  Output.Clear ();
  SMBIOS_STRUCTURE_POINTER First{}, Bound{};
  SMBIOS_VERSION           Version{};
  EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (Output.Text (), "Failed to record SMBIOS2");
  // The table is given all the same.
  EXPECT_EQ (Bound.Raw - First.Raw, 40);
  EXPECT_EQ (Version.Major, 3);
}

TEST_F (AcpiTables, DamagedSmbiosRecordOfASessionIsRefused) {
  struct Case {
    const char *Name;
    Bytes       Record;
    const char *Error;
  };
  auto Head = [] (UINT64 Length, size_t Size) {
    Bytes Record (Size, 0x11);
    std::memcpy (Record.data (), &Length, 8);
    return Record;
  };
  const Case Cases[] = {
    { "length above 10,240", Head (20000, 20016), "Invalid PBR SMBIOS table size - 20000." },
    { "length 0", Head (0, 16), "Invalid PBR SMBIOS table size - 0." },
    { "length beyond the record", Head (100, 50), "Invalid PBR SMBIOS table size - 100 (record of 50 bytes)." },
    { "record shorter than its head", Head (4, 9), "Invalid PBR SMBIOS table size - 0." },
    { "empty record", Bytes (), "Failed to retrieve smbios table" },
  };
  DebugLogSetState (TRUE, 1, 1);
  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    pbrtest::ResetContext (gPbrContext);
    gPbrContext.Mode = PBR_MODE_RECORD;
    ASSERT_EQ (PbrSetData (PBR_SMBIOS_SIG, Each.Record.data (), static_cast<UINT32>(Each.Record.size ()), TRUE,
                           nullptr, nullptr), EFI_SUCCESS);
    StartPlayback ();
    OutputCapture Output;
    SMBIOS_STRUCTURE_POINTER First, Bound;
    SMBIOS_VERSION           Version;
    EXPECT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_END_OF_FILE);
    const std::string Text = Output.Text ();
    EXPECT_NE (Text.find (Each.Error), std::string::npos) << Text;
    EXPECT_EQ (Text.find ("NVDIMM-ERR"), Text.rfind ("NVDIMM-ERR")) << Text;
    EXPECT_EQ (gOsSmbiosTable.pTable, nullptr);
  }
  EXPECT_EQ (mQueries, 0);
}

}  // namespace
