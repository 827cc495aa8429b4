// ACPI table access, configuration data reads and the clearing of the
// configuration header, against the simulated platform.

#include "DriverFixture.h"

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/Pbr.h>
#include <core/LabelStorage.h>
#include <core/PcdTransfer.h>
#include <driver/AcpiPcdOps.h>
#include <os/Os.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;

// The protocol instance that the calls under test take as their first argument; the null-argument
// tests pass nullptr in its place.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

constexpr uint8_t kGetSecurity = 0x02;
constexpr uint8_t kGetAdmin    = 0x06;
constexpr uint8_t kSetAdmin    = 0x07;
// Sub-opcode shared by the read (kGetAdmin) and the write (kSetAdmin) of a partition; the
// partition itself is named by the first input byte.
constexpr uint8_t kPcd         = 0x01;

using Command = std::pair<uint8_t, uint8_t>;

using drivertest::NewStatus;
using drivertest::StatusPtr;
using drivertest::Codes;


// Copies instead of casting, because callers read at offsets that need not be aligned, such as 2
// bytes into a request.
uint32_t Get32 (const uint8_t *p) {
  uint32_t v;
  std::memcpy (&v, p, 4);
  return v;
}

// The sum is kept modulo 256, so a table whose checksum byte is right gives 0: bytes 0xF0 and 0x10
// add up to 0x100, which truncates to 0.
uint8_t ByteSum (const uint8_t *p, size_t n) {
  return static_cast<uint8_t> (std::accumulate (p, p + n, 0u));
}

// Tests name a module by its index in the simulated platform, and the helpers turn that index into
// the identifiers the different interfaces use: IdOf for the id lists passed to the driver,
// HandleOf for recorded traffic and faults, ObjectOf for the entries of a command status. Mixing
// them up makes a lookup miss, which a check for empty traffic would not notice.
class AcpiPcdOpsTest : public DriverFixture {
protected:
  static sim::PmemModule &Module (size_t Index) { return SimPlatform ().Modules.at (Index); }
  static UINT16 IdOf (size_t Index) { return Module (Index).PhysicalId; }
  static uint16_t HandleOf (size_t Index) { return sim::ShortHandle (SimPlatform ().Topo, Module (Index)); }
  static UINT32 ObjectOf (size_t Index) { return DeviceHandleOf (Module (Index)); }
  static size_t ModuleCount () { return SimPlatform ().Modules.size (); }

  // Faults pile up in the platform until it is replaced. Tests add them after Start, so that
  // binding start itself runs undisturbed. Status is the firmware status to answer with and is
  // left at 0 for the busy and no-response kinds.
  static void AddFault (size_t Index, int Opcode, int SubOpcode, sim::FaultKind Kind, uint16_t Status = 0) {
    sim::Fault F;
    F.DeviceHandle = HandleOf (Index);
    F.Opcode       = Opcode;
    F.SubOpcode    = SubOpcode;
    F.Kind         = Kind;
    F.Status       = Status;
    SimPlatform ().Faults.push_back (F);
    sim::PlatformChanged ();
  }

  static std::vector<Command> CommandsTo (size_t Index) {
    std::vector<Command> Out;
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (Index))) {
      Out.emplace_back (E.Opcode, E.SubOpcode);
    }
    return Out;
  }

  // The partition-1 writes one module received, in order.
  static std::vector<sim::TrafficEntry> Pcd1WritesTo (size_t Index) {
    std::vector<sim::TrafficEntry> Out;
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (Index))) {
      // The emptiness check has to come before Input[0], which holds the partition id.
      if (E.Opcode == kSetAdmin && E.SubOpcode == kPcd && !E.Input.empty () && E.Input[0] == PCD_OEM_PARTITION_ID) {
        Out.push_back (E);
      }
    }
    return Out;
  }

  // A partition 1 without a configuration header (its first 60 bytes zero)
  // but with bytes behind it, so that a write beyond the header shows.
  static void BlankConfigHeader (size_t Index) {
    std::vector<uint8_t> &Pcd1 = Module (Index).Pcd1;
    std::fill (Pcd1.begin (), Pcd1.end (), 0xAA);
    // The zeros go in after the fill, which would otherwise overwrite them. Callers announce the
    // edit with PlatformChanged themselves.
    std::fill (Pcd1.begin (), Pcd1.begin () + sizeof (PCD_CONFIGURATION_HEADER), 0);
  }

  // An empty list is passed as a null pointer with count 0, because data() of an empty vector is
  // not guaranteed to be null.
  static EFI_STATUS Modify (std::vector<UINT16> Ids, UINT32 Mask, COMMAND_STATUS *pStatus) {
    return ModifyPcdConfig (This, Ids.empty () ? nullptr : Ids.data (), static_cast<UINT32> (Ids.size ()), Mask,
                            pStatus);
  }

  // Count starts at a marker value, so a test can tell "not written" (still 0xDEAD) from "written
  // as 0".
  struct PcdResult {
    EFI_STATUS     Status = EFI_SUCCESS;
    DIMM_PCD_INFO *pInfo  = nullptr;
    UINT32         Count  = 0xDEAD;
  };

  static PcdResult ReadPcd (UINT8 Target, std::vector<UINT16> Ids, COMMAND_STATUS *pStatus) {
    PcdResult R;
    // A non-null start value proves that a null seen afterwards was stored by GetPcd. It is never
    // a usable address, so tests assert success before they read through pInfo.
    R.pInfo  = reinterpret_cast<DIMM_PCD_INFO *> (static_cast<uintptr_t> (1));   // must be cleared
    R.Status = GetPcd (This, Target, Ids.empty () ? nullptr : Ids.data (), static_cast<UINT32> (Ids.size ()),
                       &R.pInfo, &R.Count, pStatus);
    // The array now belongs to the test, which hands it to FreeDimmPcdInfoArray together with
    // Count.
    return R;
  }
};

// --- GetAcpiNFit, GetAcpiPcat -----------------------------------------------------

TEST_F (AcpiPcdOpsTest, ParsedTablesAreTheDriversOwnAndRefusedWithoutThem) {
  PARSED_NFIT *pNfit = nullptr;
  PARSED_PCAT *pPcat = nullptr;
  // Before binding start no table is parsed.
  EXPECT_EQ (GetAcpiNFit (This, &pNfit), EFI_NOT_FOUND);
  EXPECT_EQ (GetAcpiPcat (This, &pPcat), EFI_NOT_FOUND);

  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (GetAcpiNFit (This, &pNfit), EFI_SUCCESS);
  ASSERT_EQ (GetAcpiPcat (This, &pPcat), EFI_SUCCESS);
  // Both pointers alias the driver's own tables, so the test must not release them, unlike the
  // PMTT copies further down.
  EXPECT_EQ (pNfit, gNvmDimmData->pPlatformTables->pParsedNfit);
  EXPECT_EQ (pPcat, gNvmDimmData->pPlatformTables->pParsedPcat);
  EXPECT_NE (pNfit, nullptr);
  EXPECT_NE (pPcat, nullptr);
  EXPECT_EQ (GetAcpiNFit (This, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetAcpiPcat (This, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (AcpiPcdOpsTest, PlatformWithoutPcatHasNoParsedPcat) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Tables[static_cast<int> (sim::TableKind::Pcat)].Source = sim::TableSource::Absent;
  sim::ReplacePlatform (P);
  // Whether binding start succeeds without this table is left open here; only the lookup
  // afterwards counts.
  Start ();
  PARSED_PCAT *pPcat = nullptr;
  EXPECT_EQ (GetAcpiPcat (This, &pPcat), EFI_NOT_FOUND);
  EXPECT_EQ (pPcat, nullptr);
}

// --- GetAcpiPMTT ----------------------------------------------------------------------

TEST_F (AcpiPcdOpsTest, PmttIsAFreshCopyOfThePublishedTable) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<uint8_t> Published = sim::PublishedTable (sim::TableKind::Pmtt);
  ASSERT_GE (Published.size (), sizeof (ACPI_TABLE_HEADER));

  ACPI_TABLE_HEADER *pFirst  = nullptr;
  ACPI_TABLE_HEADER *pSecond = nullptr;
  ASSERT_EQ (GetAcpiPMTT (This, &pFirst), EFI_SUCCESS);
  ASSERT_EQ (GetAcpiPMTT (This, &pSecond), EFI_SUCCESS);
  // Two calls give two separate buffers, so each one is released on its own below.
  EXPECT_NE (pFirst, pSecond);
  ASSERT_EQ (pFirst->Length, Published.size ());
  EXPECT_EQ (std::memcmp (pFirst, Published.data (), Published.size ()), 0);
  ReleasePool (pFirst);
  ReleasePool (pSecond);
  EXPECT_EQ (GetAcpiPMTT (This, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (AcpiPcdOpsTest, MissingOrDamagedPmttIsNotFound) {
  // A header that names more bytes than there are, a table shorter than its header.
  std::vector<uint8_t> Overlong (sizeof (ACPI_TABLE_HEADER) + 8, 0);
  std::memcpy (Overlong.data (), "PMTT", 4);
  const uint32_t Length = 4096;
  // The length field follows the 4-byte signature in every ACPI table header. It claims 4096 bytes
  // while only 8 follow the header.
  std::memcpy (Overlong.data () + 4, &Length, 4);
  // The length field says 8, which matches the bytes present, so this table can only be refused
  // for being shorter than a header.
  const std::vector<uint8_t> Short = { 'P', 'M', 'T', 'T', 8, 0, 0, 0 };

  struct Case {
    const char          *Name;
    sim::TableSource     Source;
    std::vector<uint8_t> Bytes;
  };
  const Case Cases[] = {
    { "absent", sim::TableSource::Absent, {} },
    { "overlong", sim::TableSource::FromBytes, Overlong },
    { "short", sim::TableSource::FromBytes, Short },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::Platform P = sim::DefaultPlatform ();
    P.Tables[static_cast<int> (sim::TableKind::Pmtt)] = { C.Source, C.Bytes };
    sim::ReplacePlatform (P);
    ACPI_TABLE_HEADER *pPmtt = nullptr;
    EXPECT_EQ (GetAcpiPMTT (This, &pPmtt), EFI_NOT_FOUND);
    EXPECT_EQ (pPmtt, nullptr);
  }
}

TEST_F (AcpiPcdOpsTest, PlaybackWithoutARecordedPmttIsNotFound) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // The mode is a global of the whole process and has to be put back. The check made in playback
  // mode is therefore an EXPECT: a failing ASSERT would leave the test before the line that
  // restores it.
  const PBR_MODE Saved = gPbrContext.Mode;
  gPbrContext.Mode     = PBR_MODE_PLAYBACK;
  sim::ClearTraffic ();
  ACPI_TABLE_HEADER *pPmtt = nullptr;
  EXPECT_EQ (GetAcpiPMTT (This, &pPmtt), EFI_NOT_FOUND);
  gPbrContext.Mode = Saved;
  EXPECT_EQ (pPmtt, nullptr);
}

// --- GetPcd -----------------------------------------------------------------------------

TEST_F (AcpiPcdOpsTest, GetPcdRefusesNullArguments) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  StatusPtr      Status = NewStatus ();
  DIMM_PCD_INFO *pInfo  = nullptr;
  UINT32         Count  = 0;
  EXPECT_EQ (GetPcd (nullptr, 0, nullptr, 0, &pInfo, &Count, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetPcd (This, 0, nullptr, 0, nullptr, &Count, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetPcd (This, 0, nullptr, 0, &pInfo, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetPcd (This, 0, nullptr, 0, &pInfo, &Count, nullptr), EFI_INVALID_PARAMETER);
  // Three of the refused calls were given this status, and it still reports that no command ran.
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
}

// Without ids every manageable module with reachable media gets an entry, in
// list order; the one whose media failed gets 87 and no entry.
TEST_F (AcpiPcdOpsTest, GetPcdReadsBothPartitionsOfEveryModuleWithMedia) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[1].Bsr = 0x0000000400120000ull;   // media error
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();

  StatusPtr Status = NewStatus ();
  PcdResult R      = ReadPcd (PCD_TARGET_ALL, {}, Status.get ());
  ASSERT_EQ (R.Status, EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);

  // Built from the driver's own list, so the index-by-index comparison below checks the order of
  // the entries as well as their content.
  std::vector<DIMM *> Expected;
  for (DIMM *pDimm : Dimms ()) {
    if (pDimm->DimmID != IdOf (1)) {
      Expected.push_back (pDimm);
    }
  }
  ASSERT_EQ (R.Count, Expected.size ());
  for (UINT32 Index = 0; Index < R.Count; ++Index) {
    SCOPED_TRACE (Index);
    const DIMM_PCD_INFO &E = R.pInfo[Index];
    EXPECT_EQ (E.DimmHandle, Expected[Index]->DeviceHandle);
    CHAR16 Uid[MAX_DIMM_UID_LENGTH] = {};
    ASSERT_EQ (GetDimmUid (Expected[Index], Uid, MAX_DIMM_UID_LENGTH), EFI_SUCCESS);
    EXPECT_EQ (std::u16string (E.DimmUid), std::u16string (Uid));
    // Without this check two empty identifiers would count as a match.
    EXPECT_NE (Uid[0], 0);
    ASSERT_NE (E.pConfigData, nullptr);
    EXPECT_EQ (std::memcmp (&E.pConfigData->Header.Signature, "DMHD", 4), 0);
    // The simulated modules carry no label storage area yet.
    EXPECT_EQ (E.pLsa, nullptr);
    EXPECT_EQ (Expected[Index]->LsaStatus, LSA_STATUS_NOT_FOUND);
  }
  // The skipped module shows up only in its own status entry; the call and the general status
  // still report success.
  EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { NVM_ERR_MEDIA_NOT_ACCESSIBLE });
  EXPECT_TRUE (TrafficTo (HandleOf (1)).empty ());
  FreeDimmPcdInfoArray (R.pInfo, R.Count);
}

TEST_F (AcpiPcdOpsTest, GetPcdSelectionDecidesWhatIsRead) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  struct Case {
    UINT8 Target;
    bool  Config;
    bool  LsaRead;
  };
  // The value 7 matches neither partition: the module still gets its entry, but both pointers stay
  // null and nothing is read from it.
  const Case Cases[] = { { PCD_TARGET_CONFIG, true, false }, { PCD_TARGET_LSA, false, true }, { 7, false, false } };
  for (const Case &C : Cases) {
    SCOPED_TRACE (static_cast<int> (C.Target));
    // A cached configuration partition could answer without any request, and Partition1 would then
    // stay false.
    ClearOemPcdCache ();
    // Used as a marker. Reading the label area of this module ends in LSA_STATUS_NOT_FOUND, so a
    // status that is still CORRUPTED afterwards shows that the label area was left alone.
    FindDimm (IdOf (0))->LsaStatus = LSA_STATUS_CORRUPTED;
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    PcdResult R      = ReadPcd (C.Target, { IdOf (0) }, Status.get ());
    ASSERT_EQ (R.Status, EFI_SUCCESS);
    ASSERT_EQ (R.Count, 1u);
    EXPECT_EQ (R.pInfo[0].DimmHandle, ObjectOf (0));
    EXPECT_EQ (R.pInfo[0].pConfigData != nullptr, C.Config);
    EXPECT_EQ (R.pInfo[0].pLsa, nullptr);
    EXPECT_EQ (FindDimm (IdOf (0))->LsaStatus, C.LsaRead ? LSA_STATUS_NOT_FOUND : LSA_STATUS_CORRUPTED);
    bool Partition1 = false;
    bool Partition2 = false;
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (0))) {
      // Only partition reads are allowed here, which also makes it valid to take the first input
      // byte as the partition id.
      ASSERT_EQ (Command (E.Opcode, E.SubOpcode), Command (kGetAdmin, kPcd));
      Partition1 |= E.Input.at (0) == PCD_OEM_PARTITION_ID;
      Partition2 |= E.Input.at (0) == PCD_LSA_PARTITION_ID;
    }
    EXPECT_EQ (Partition1, C.Config);
    EXPECT_EQ (Partition2, C.LsaRead);
    FreeDimmPcdInfoArray (R.pInfo, R.Count);
  }
}

// A failed read ends the walk, frees what was built and hands no array out.
TEST_F (AcpiPcdOpsTest, GetPcdFailuresEndTheWalk) {
  // Object lists the status codes expected for module 1, the middle one of three. General is the
  // overall status that goes with them.
  struct Case {
    const char    *Name;
    bool           Blank;       // partition 1 without a header
    sim::FaultKind Kind;
    uint16_t       FwStatus;
    EFI_STATUS     Expected;
    NVM_STATUS     General;
    std::vector<int> Object;
  };
  // The fault kind and firmware status of the first row go unused, since a blank partition gets no
  // fault. The busy row is the one failure that leaves no code on the module and reports itself
  // through the general status alone.
  const Case Cases[] = {
    { "missing header", true, sim::FaultKind::FirmwareStatus, 0, EFI_NOT_FOUND, NVM_ERR_GET_PCD_FAILED,
      { NVM_ERR_GET_PCD_FAILED } },
    { "busy", false, sim::FaultKind::Busy, 0, EFI_NO_RESPONSE, NVM_ERR_BUSY_DEVICE, {} },
    // A request that never comes back is a device failure, not a busy module.
    { "no response", false, sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR, NVM_ERR_GET_PCD_FAILED,
      { NVM_ERR_GET_PCD_FAILED } },
    { "refused", false, sim::FaultKind::FirmwareStatus, 1, EFI_INVALID_PARAMETER, NVM_ERR_GET_PCD_FAILED,
      { NVM_ERR_GET_PCD_FAILED } },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // From the second round on the driver is still bound to the previous platform and has to be
    // stopped before that is replaced.
    if (Started ()) {
      ASSERT_EQ (Stop (), EFI_SUCCESS);
    }
    sim::ReplacePlatform (sim::DefaultPlatform ());
    if (C.Blank) {
      BlankConfigHeader (1);
      sim::PlatformChanged ();
    }
    ASSERT_EQ (Start (), EFI_SUCCESS);
    // The cache is emptied after Start, so that the read has to reach the module and meet the
    // fault.
    ClearOemPcdCache ();
    if (!C.Blank) {
      AddFault (1, kGetAdmin, kPcd, C.Kind, C.FwStatus);
    }
    sim::ClearTraffic ();

    StatusPtr Status = NewStatus ();
    PcdResult R      = ReadPcd (PCD_TARGET_CONFIG, { IdOf (0), IdOf (1), IdOf (2) }, Status.get ());
    EXPECT_EQ (R.Status, C.Expected);
    EXPECT_EQ (R.pInfo, nullptr);
    // On failure the pointer is cleared but the count is not written, so callers cannot rely on
    // the count unless the call succeeded.
    EXPECT_EQ (R.Count, 0xDEADu);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), C.Object);
    // Module 0 was read before the failure on module 1, and module 2 was never asked. That is what
    // shows the walk stopping.
    EXPECT_FALSE (TrafficTo (HandleOf (0)).empty ());
    EXPECT_TRUE (TrafficTo (HandleOf (2)).empty ());
  }
}

TEST_F (AcpiPcdOpsTest, GetPcdWithoutMediaAnswerKeepsAnEmptyEntry) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ClearOemPcdCache ();
  AddFault (0, kGetAdmin, kPcd, sim::FaultKind::FirmwareStatus, 20);   // no media
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  PcdResult R      = ReadPcd (PCD_TARGET_ALL, { IdOf (0), IdOf (1) }, Status.get ());
  ASSERT_EQ (R.Status, EFI_SUCCESS);
  // Firmware status 20 does not count as a failed read: the walk goes on and module 0 keeps an
  // entry with two null pointers. Status 1 in the test above ends the walk instead.
  ASSERT_EQ (R.Count, 2u);
  EXPECT_EQ (R.pInfo[0].pConfigData, nullptr);
  EXPECT_EQ (R.pInfo[0].pLsa, nullptr);
  EXPECT_NE (R.pInfo[1].pConfigData, nullptr);
  // Nothing of the label area was asked of the module without media.
  for (const sim::TrafficEntry &E : TrafficTo (HandleOf (0))) {
    ASSERT_EQ (Command (E.Opcode, E.SubOpcode), Command (kGetAdmin, kPcd));
    EXPECT_EQ (E.Input.at (0), PCD_OEM_PARTITION_ID);
  }
  FreeDimmPcdInfoArray (R.pInfo, R.Count);
}

TEST_F (AcpiPcdOpsTest, GetPcdGoesOverSmbusWhenDdrtIsDown) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].DdrtDown = true;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ClearOemPcdCache ();
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  PcdResult R      = ReadPcd (PCD_TARGET_CONFIG, { IdOf (0) }, Status.get ());
  ASSERT_EQ (R.Status, EFI_SUCCESS);
  ASSERT_EQ (R.Count, 1u);
  ASSERT_NE (R.pInfo[0].pConfigData, nullptr);
  const std::vector<sim::TrafficEntry> Sent = TrafficTo (HandleOf (0));
  // The loop below would pass on an empty list, so at least one request has to be there.
  ASSERT_FALSE (Sent.empty ());
  for (const sim::TrafficEntry &E : Sent) {
    EXPECT_TRUE (E.OverSmbus);
  }
  FreeDimmPcdInfoArray (R.pInfo, R.Count);
}

TEST_F (AcpiPcdOpsTest, GetPcdReturnsTheTargetCheckUnchanged) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  // The id is rejected before any module is contacted: the pointer is cleared, the count keeps its
  // marker and no traffic is recorded.
  PcdResult R      = ReadPcd (PCD_TARGET_ALL, { 0x7777 }, Status.get ());
  EXPECT_EQ (R.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ (R.pInfo, nullptr);
  EXPECT_EQ (R.Count, 0xDEADu);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// --- A partition size above what a transfer carries ---------------------------------------

// The size query of one module's label partition answers more than any
// partition holds; every other request reaches the simulator.
class OversizedLabelPartitionTest : public AcpiPcdOpsTest {
protected:
  // The hook goes in after the base set-up and before the test calls Start, because the partition
  // sizes are queried during Start. sSaved is filled first, since Answer forwards through it.
  void SetUp () override {
    AcpiPcdOpsTest::SetUp ();
    sSaved  = gOsDeviceIoctl;
    sTarget = HandleOf (0);
    gOsDeviceIoctl = &Answer;
  }
  void TearDown () override {
    // Put back before the base tear-down, so that requests sent from there go straight to the
    // simulator.
    gOsDeviceIoctl = sSaved;
    AcpiPcdOpsTest::TearDown ();
  }

  static INT32 Answer (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode) {
    OS_PASS_THRU_REQUEST Head;
    // The checks below read two bytes behind the request head, so shorter requests are passed on
    // without looking at them.
    if (pRequest->RequestSize < sizeof (Head) + 2) {
      return sSaved (Handle, pRequest, ControlCode);
    }
    const auto *pIn = static_cast<const uint8_t *> (pRequest->pRequest);
    std::memcpy (&Head, pIn, sizeof (Head));
    // The command word carries the opcode in its low byte and the sub-opcode in the next one, so
    // the value looked for is 0x06 | 0x01 << 8 = 0x0106. Of the input, byte 0 names the partition
    // and bit 1 of byte 1 marks a query for the size instead of the data.
    const bool SizeQuery = (Head.Command & 0xFFFF) == (kGetAdmin | kPcd << 8) && Head.InputLength >= 2 &&
                           pIn[sizeof (Head)] == PCD_LSA_PARTITION_ID && (pIn[sizeof (Head) + 1] & 2) != 0;
    // The answer needs room for the reply head and 128 bytes of output; a smaller reply buffer is
    // left to the simulator.
    if (Handle != sTarget || !SizeQuery || pRequest->ReplySize < sizeof (OS_PASS_THRU_REPLY) + 128) {
      return sSaved (Handle, pRequest, ControlCode);
    }
    ++sQueries;
    // Zero-initialised, so both status fields report success and only the output length has to be
    // set.
    OS_PASS_THRU_REPLY Reply {};
    Reply.OutputLength = 128;
    auto *pOut         = static_cast<uint8_t *> (pRequest->pReply);
    std::memcpy (pOut, &Reply, sizeof (Reply));
    std::memset (pOut + sizeof (Reply), 0, 128);
    // One 128-byte step above the limit, stored in the first four output bytes. The test expects
    // to find this very number in PcdLsaPartitionSize.
    const uint32_t Size = PCD_PARTITION_SIZE + 128;
    std::memcpy (pOut + sizeof (Reply), &Size, 4);
    return 0;
  }

  // gOsDeviceIoctl is a plain function pointer and carries no object, so the hook keeps its state
  // in static members.
  static inline OS_DEVICE_IOCTL sSaved   = nullptr;
  static inline UINT16          sTarget  = 0;
  static inline int             sQueries = 0;
};

TEST_F (OversizedLabelPartitionTest, ModuleStaysFunctionalAndOnlyTheLabelTransferIsRefused) {
  // The counter is static and would carry over from an earlier run of the fixture.
  sQueries = 0;
  ASSERT_EQ (Start (), EFI_SUCCESS);
  DIMM *pDimm = FindDimm (IdOf (0));
  ASSERT_NE (pDimm, nullptr);
  // Proves that the scripted answer was really used; otherwise the checks below would say nothing
  // about an oversized partition.
  EXPECT_GE (sQueries, 1);
  EXPECT_FALSE (pDimm->NonFunctional);
  EXPECT_EQ (pDimm->PcdLsaPartitionSize, PCD_PARTITION_SIZE + 128);

  // Its configuration partition still reads.
  StatusPtr Status = NewStatus ();
  PcdResult R      = ReadPcd (PCD_TARGET_CONFIG, { IdOf (0) }, Status.get ());
  ASSERT_EQ (R.Status, EFI_SUCCESS);
  ASSERT_EQ (R.Count, 1u);
  EXPECT_NE (R.pInfo[0].pConfigData, nullptr);
  FreeDimmPcdInfoArray (R.pInfo, R.Count);

  // Its label partition is never transferred.
  sim::ClearTraffic ();
  Status = NewStatus ();
  R      = ReadPcd (PCD_TARGET_LSA, { IdOf (0) }, Status.get ());
  // The size is checked before anything is sent, as the empty traffic below shows. The label
  // status turns to corrupted although no byte was read.
  EXPECT_EQ (R.Status, EFI_BAD_BUFFER_SIZE);
  EXPECT_EQ (R.pInfo, nullptr);
  EXPECT_EQ (pDimm->LsaStatus, LSA_STATUS_CORRUPTED);
  EXPECT_TRUE (TrafficTo (HandleOf (0)).empty ());
}

// --- ModifyPcdConfig -----------------------------------------------------------------------

TEST_F (AcpiPcdOpsTest, ModifyRefusesMasksOutsideOneToFifteenAndNullArguments) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  StatusPtr Status = NewStatus ();
  // Valid masks use the four bits 0x1 to 0x8. These values are the one below the range, the first
  // one above it and the largest possible.
  for (UINT32 Mask : { 0u, 16u, 0xFFFFFFFFu }) {
    SCOPED_TRACE (Mask);
    EXPECT_EQ (Modify ({}, Mask, Status.get ()), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ (ModifyPcdConfig (nullptr, nullptr, 0, 0xE, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ModifyPcdConfig (This, nullptr, 0, 0xE, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
  EXPECT_EQ (Status->ObjectStatusCount, 0u);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// A blank partition 1 gets a fresh header without tables: the security read,
// one read of the header, then 468 bytes in 64-byte steps, zeros past the
// 60-byte header.
TEST_F (AcpiPcdOpsTest, ModifyWritesAFreshHeaderOverABlankPartition) {
  sim::Platform P = sim::DefaultPlatform ();
  sim::ReplacePlatform (P);
  // Edits the installed platform, so it has to follow ReplacePlatform.
  BlankConfigHeader (0);
  sim::PlatformChanged ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ClearOemPcdCache ();
  sim::ClearTraffic ();

  StatusPtr Status = NewStatus ();
  ASSERT_EQ (Modify ({ IdOf (0) }, 0xE, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_SUCCESS });

  std::vector<Command> Expected = { { kGetSecurity, 0x00 }, { kGetAdmin, kPcd } };
  // 468 bytes in steps of 64 need eight writes: seven carry 448 bytes and the eighth holds the
  // remaining 20 plus padding.
  Expected.insert (Expected.end (), 8, Command (kSetAdmin, kPcd));
  EXPECT_EQ (CommandsTo (0), Expected);

  const std::vector<sim::TrafficEntry> Writes = Pcd1WritesTo (0);
  ASSERT_EQ (Writes.size (), 8u);
  std::vector<uint8_t> Written;
  for (size_t Step = 0; Step < Writes.size (); ++Step) {
    ASSERT_GE (Writes[Step].Input.size (), 128u);
    EXPECT_EQ (Writes[Step].Input[1], 1);
    // The offset is a 32-bit value at input byte 2 and runs 0, 64, 128 up to 448.
    EXPECT_EQ (Get32 (Writes[Step].Input.data () + 2), 64 * Step);
    // The data of a step fills input bytes 64 to 127, so the eight pieces join up to 512 bytes.
    Written.insert (Written.end (), Writes[Step].Input.begin () + 64, Writes[Step].Input.begin () + 128);
  }
  EXPECT_EQ (std::memcmp (Written.data (), "DMHD", 4), 0);
  EXPECT_EQ (Get32 (Written.data () + 4), 60u);
  // These are the six 32-bit fields behind the 36-byte table header, a size and an offset for each
  // of the three tables. All zero means that the header points to no table.
  for (size_t Offset = 36; Offset < 60; Offset += 4) {
    EXPECT_EQ (Get32 (Written.data () + Offset), 0u) << Offset;
  }
  EXPECT_EQ (ByteSum (Written.data (), 60), 0);
  EXPECT_TRUE (std::all_of (Written.begin () + 60, Written.end (), [] (uint8_t B) { return B == 0; }));

  // The module holds what was written (the last step pads to 512) and its
  // own bytes after.
  const std::vector<uint8_t> &Pcd1 = Module (0).Pcd1;
  EXPECT_TRUE (std::equal (Written.begin (), Written.end (), Pcd1.begin ()));
  // Byte 512 is the first one behind the last step and still has the fill value, so nothing was
  // written past it.
  EXPECT_EQ (Pcd1[Written.size ()], 0xAA);
}

// Each mask bit clears its own size and offset pair and nothing else.
TEST_F (AcpiPcdOpsTest, ModifyClearsOnlyThePairsTheMaskNames) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  struct Case {
    UINT32 Mask;
    bool   Current, Input, Output;
  };
  // Bit 0x2 stands for the input pair, 0x4 for the output pair and 0x8 for the current pair; 0xE
  // names all three. Bit 0x1 concerns the label area and has its own test below.
  const Case Cases[] = { { 0x2, false, true, false }, { 0x4, false, false, true }, { 0x8, true, false, false },
                         { 0xE, true, true, true } };
  PCD_CONFIGURATION_HEADER Original;
  // Saved once before the loop, because every round changes the partition in place and the next
  // one has to start from the same header.
  std::memcpy (&Original, Module (0).Pcd1.data (), sizeof (Original));
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Mask);
    // The module's header with its three tables all pointing somewhere.
    std::vector<uint8_t> &Pcd1 = Module (0).Pcd1;
    PCD_CONFIGURATION_HEADER Header = Original;
    ASSERT_EQ (std::memcmp (&Header.Header.Signature, "DMHD", 4), 0);
    ASSERT_NE (Header.CurrentConfDataSize, 0u);
    // Sizes and offsets are all non-zero, so a pair that was cleared can be told from one that was
    // kept.
    Header.ConfInputDataSize    = 64;
    Header.ConfInputDataOffset  = 0x1000;
    Header.ConfOutputDataSize   = 64;
    Header.ConfOutputDataOffset = 0x2000;
    Header.Header.Checksum      = 0;
    std::memcpy (Pcd1.data (), &Header, sizeof (Header));
    // Byte 9 is the checksum, which was set to 0 above so that it does not count in the sum. It
    // becomes the complement to 256: a sum of 0x34 gives 0xCC, and a sum of 0 gives 0x100, which
    // the cast turns into 0.
    Pcd1[9] = static_cast<uint8_t> (0x100 - ByteSum (Pcd1.data (), Header.Header.Length));
    const PCD_CONFIGURATION_HEADER Before = Header;
    sim::PlatformChanged ();
    // The partition was edited behind the driver's back, so a cached copy could still hold the
    // header of the previous round.
    ClearOemPcdCache ();
    sim::ClearTraffic ();

    StatusPtr Status = NewStatus ();
    ASSERT_EQ (Modify ({ IdOf (0) }, C.Mask, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Pcd1WritesTo (0).size (), 8u);
    PCD_CONFIGURATION_HEADER After;
    std::memcpy (&After, Module (0).Pcd1.data (), sizeof (After));
    EXPECT_EQ (After.CurrentConfDataSize, C.Current ? 0u : Before.CurrentConfDataSize);
    EXPECT_EQ (After.CurrentConfStartOffset, C.Current ? 0u : Before.CurrentConfStartOffset);
    EXPECT_EQ (After.ConfInputDataSize, C.Input ? 0u : 64u);
    EXPECT_EQ (After.ConfInputDataOffset, C.Input ? 0u : 0x1000u);
    EXPECT_EQ (After.ConfOutputDataSize, C.Output ? 0u : 64u);
    EXPECT_EQ (After.ConfOutputDataOffset, C.Output ? 0u : 0x2000u);
    // Clearing a pair changes the byte sum, so this holds only if the checksum was computed anew.
    EXPECT_EQ (ByteSum (Module (0).Pcd1.data (), After.Header.Length), 0);
    for (const sim::TrafficEntry &E : TrafficTo (HandleOf (0))) {
      if (E.Opcode == kSetAdmin) {
        EXPECT_NE (E.Input.at (0), PCD_LSA_PARTITION_ID);
      }
    }
  }
}

TEST_F (AcpiPcdOpsTest, ModifyWithTheLabelBitZeroesTheLabelAreaHeadOnly) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  std::vector<uint8_t> &Pcd2 = Module (0).Pcd2;
  // A non-zero fill makes the zeroed head stand out and shows where the erasing ends.
  std::fill (Pcd2.begin (), Pcd2.end (), 0x5A);
  sim::PlatformChanged ();
  sim::ClearTraffic ();

  StatusPtr Status = NewStatus ();
  ASSERT_EQ (Modify ({ IdOf (0) }, 0x1, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_SUCCESS });
  const std::vector<uint8_t> &After = Module (0).Pcd2;
  EXPECT_TRUE (std::all_of (After.begin (), After.begin () + LSA_HEADER_ERASE_SIZE, [] (uint8_t B) { return B == 0; }));
  EXPECT_EQ (After[LSA_HEADER_ERASE_SIZE], 0x5A);
  // With only the label bit set the configuration partition is not written at all.
  EXPECT_TRUE (Pcd1WritesTo (0).empty ());
  EXPECT_EQ (CommandsTo (0).front (), Command (kGetSecurity, 0x00));
}

// The walk over several modules: what each case does to its module, the
// result and the modules after it.
TEST_F (AcpiPcdOpsTest, ModifyWalkKeepsTheFirstFailureAndGoesOn) {
  struct Case {
    const char      *Name;
    // Both steps are stored as functions so that Module (1) is looked up when they run, which is
    // after the platform has been replaced for the round.
    std::function<void ()> Arrange;   // on module 1, before Start
    std::function<void ()> Fault;     // on module 1, after Start
    EFI_STATUS       Expected;
    std::vector<int> Object1;
    bool             LaterTouched;
  };
  // An unreadable security state is the one case that ends the walk: module 2 then gets neither a
  // request nor a status code. The other failures stay with module 1. The two write rows give the
  // same module code and differ only in the returned status.
  const Case Cases[] = {
    { "locked", [] { Module (1).SecurityState = 0x06; }, [] {}, EFI_ACCESS_DENIED,
      { NVM_ERR_INVALID_SECURITY_STATE }, true },
    { "media error", [] { Module (1).Bsr = 0x0000000400120000ull; }, [] {}, EFI_UNSUPPORTED,
      { NVM_ERR_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM }, true },
    { "security unreadable", [] {}, [] { AddFault (1, kGetSecurity, 0x00, sim::FaultKind::NoResponse); },
      EFI_DEVICE_ERROR, { NVM_ERR_UNABLE_TO_GET_SECURITY_STATE }, false },
    { "read fails", [] {}, [] { AddFault (1, kGetAdmin, kPcd, sim::FaultKind::FirmwareStatus, 1); },
      EFI_INVALID_PARAMETER, { NVM_ERR_GET_PCD_FAILED }, true },
    { "write fails", [] {}, [] { AddFault (1, kSetAdmin, kPcd, sim::FaultKind::FirmwareStatus, 1); },
      EFI_INVALID_PARAMETER, { NVM_ERR_COMMAND_FAILED }, true },
    { "write busy", [] {}, [] { AddFault (1, kSetAdmin, kPcd, sim::FaultKind::Busy); }, EFI_NO_RESPONSE,
      { NVM_ERR_COMMAND_FAILED }, true },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    if (Started ()) {
      ASSERT_EQ (Stop (), EFI_SUCCESS);
    }
    sim::ReplacePlatform (sim::DefaultPlatform ());
    // Runs between ReplacePlatform, which would discard the change, and Start, which should
    // already see it.
    C.Arrange ();
    sim::PlatformChanged ();
    ASSERT_EQ (Start (), EFI_SUCCESS);
    ClearOemPcdCache ();
    C.Fault ();
    sim::ClearTraffic ();

    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Modify ({ IdOf (0), IdOf (1), IdOf (2) }, 0xE, Status.get ()), C.Expected);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_SUCCESS });
    EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), C.Object1);
    EXPECT_EQ (Codes (Status.get (), ObjectOf (2)), C.LaterTouched ? std::vector<int> { NVM_SUCCESS }
                                                                   : std::vector<int> {});
    // Checked beside the status codes, since an empty code list alone would not show that module 2
    // was left alone.
    EXPECT_EQ (TrafficTo (HandleOf (2)).empty (), !C.LaterTouched);
  }
}

// An inaccessible module overwrites an earlier failure of the walk.
TEST_F (AcpiPcdOpsTest, ModifyMediaFailureOverridesAnEarlierResult) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].SecurityState = 0x06;
  P.Modules[1].Bsr           = 0x0000000400120000ull;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  StatusPtr Status = NewStatus ();
  // The locked module 0 comes first and would by itself give EFI_ACCESS_DENIED, as in the walk
  // test above. The media failure of module 1 replaces that result, while each module keeps its
  // own status code.
  EXPECT_EQ (Modify ({ IdOf (0), IdOf (1) }, 0xE, Status.get ()), EFI_UNSUPPORTED);
  EXPECT_EQ (Codes (Status.get (), ObjectOf (0)), std::vector<int> { NVM_ERR_INVALID_SECURITY_STATE });
  EXPECT_EQ (Codes (Status.get (), ObjectOf (1)), std::vector<int> { NVM_ERR_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM });
}

}  // namespace
