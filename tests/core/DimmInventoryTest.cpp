// The inventory's pieces on single module records: boot-status bits, the
// interface probe, the SKU comparison, the overwrite state, the list release.

#include "CoreTestSupport.h"

#include <Library/BaseLib.h>
#include <core/DimmInventory.h>

#include <string>

namespace {

using coretest::CoreSimTest;
using coretest::PoolPtr;

// One boot-status register value with the status bits before and after it is applied, so that a
// case shows both what is set and what is kept.
struct BsrCase {
  UINT64  Bsr;
  UINT16  Before;
  UINT16  After;
};

// The function clears the bits it decides, then sets those that the register calls for. From
// 0xFFFF a ready module leaves 0xFF30, so the mask it owns is 0x00CF. In the third group 0x0020
// lies outside that mask and stays, while 0x008C is added, giving 0x00AC.
TEST (DimmBootStatusBits, RegisterBitsReplaceTheOnesItDecides) {
  DIMM Dimm{};
  const BsrCase Cases[] = {
    // Media ready, mailbox ready: every register-decided bit goes, the others stay.
    { 0x00000004181500F0ull, 0xFFFF, 0xFF30 },
    { 0x00000004181500F0ull, 0x0201, 0x0200 },
    // Media not ready, mailbox not ready.
    { 0x0000000400000001ull, 0x0000, 0x0042 },
    // Media error, media disabled, reboot required.
    { 0x0000000421120000ull, 0x0020, 0x00AC },
    // Media status 1 and 3 add nothing.
    { 0x0000000400110000ull, 0x0000, 0x0000 },
    { 0x0000000400130000ull, 0x0100, 0x0100 },
  };
  for (const BsrCase &Case : Cases) {
    SCOPED_TRACE (Case.Bsr);
    DIMM_BSR Bsr{ Case.Bsr };
    UINT16   Bits = Case.Before;
    EXPECT_EQ (PopulateDimmBootStatusBitmaskBsrBits (&Dimm, &Bsr, &Bits), EFI_SUCCESS);
    EXPECT_EQ (Bits, Case.After);
  }
}

TEST (DimmBootStatusBits, UnknownRegisterValuesAreRefused) {
  DIMM Dimm{};
  // All zeros and all ones are not taken as a register reading, and the caller's bits stay as they
  // were.
  for (UINT64 Value : { 0ull, ~0ull }) {
    DIMM_BSR Bsr{ Value };
    UINT16   Bits = 0x0201;
    EXPECT_EQ (PopulateDimmBootStatusBitmaskBsrBits (&Dimm, &Bsr, &Bits), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Bits, 0x0201);
  }
  // The register value is valid here, so each refusal below comes from the null pointer alone.
  DIMM_BSR Bsr{ 1 };
  UINT16   Bits = 0;
  EXPECT_EQ (PopulateDimmBootStatusBitmaskBsrBits (nullptr, &Bsr, &Bits), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PopulateDimmBootStatusBitmaskBsrBits (&Dimm, nullptr, &Bits), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PopulateDimmBootStatusBitmaskBsrBits (&Dimm, &Bsr, nullptr), EFI_INVALID_PARAMETER);
}

class DimmInventoryCoreTest : public CoreSimTest {};

// With both interfaces up, only the interface bits are cleared: 0x0124 loses 0x0120 and keeps
// 0x0004. With one down the result is 0x0020, with both down 0x0120, and nothing of the earlier
// value is kept.
TEST_F (DimmInventoryCoreTest, InterfaceBitsFollowTheProbes) {
  struct {
    bool    DdrtDown;
    bool    SmbusDown;
    UINT16  Before;
    UINT16  After;
  } const Cases[] = {
    { false, false, 0x0201, 0x0001 },
    { false, false, 0x0124, 0x0004 },
    { true, false, 0x0201, 0x0020 },   // an assignment: the BSR-unknown bit goes too
    { true, true, 0x0201, 0x0120 },
  };
  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.After);
    // Each case starts from the default platform again, so no interface stays down from the case
    // before. The record is made afterwards because it is built from the platform now installed.
    EditModules ([&] (sim::PmemModule &M) {
      M.DdrtDown  = Case.DdrtDown;
      M.SmbusDown = Case.SmbusDown;
    });
    PoolPtr<DIMM> pDimm = Dimm ();
    UINT16        Bits  = Case.Before;
    // The probe forces a transport of its own, so a known starting value is needed to see that it
    // is put back.
    SetAttributes (FisTransportAuto, FisPayloadAuto);
    EXPECT_EQ (PopulateDimmBootStatusBitmaskInterfaceBits (pDimm.get (), &Bits), EFI_SUCCESS);
    EXPECT_EQ (Bits, Case.After);
    // Each probe put the attributes back.
    EXPECT_EQ (gTransportAttribs.Protocol, FisTransportAuto);
    EXPECT_EQ (gTransportAttribs.PayloadSize, FisPayloadAuto);
  }
}

TEST_F (DimmInventoryCoreTest, InterfaceProbeChecksItsArguments) {
  PoolPtr<DIMM> pDimm = Dimm ();
  BOOLEAN       Ready = TRUE;
  // The automatic setting names no particular interface, so there is nothing to probe.
  EXPECT_EQ (GetDimmInterfaceStatus (pDimm.get (), FisTransportAuto, &Ready), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmInterfaceStatus (pDimm.get (), FisTransportDdrt, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmInterfaceStatus (nullptr, FisTransportDdrt, &Ready), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmInterfaceStatus (pDimm.get (), FisTransportSmbus, &Ready), EFI_SUCCESS);
  EXPECT_TRUE (Ready);
  // Without the configuration protocol the probe cannot force the transport.
  ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
  // Ready is still TRUE from the probe before, so the check below proves that a failed probe
  // clears it.
  EXPECT_NE (GetDimmInterfaceStatus (pDimm.get (), FisTransportDdrt, &Ready), EFI_SUCCESS);
  EXPECT_FALSE (Ready);
}

TEST_F (DimmInventoryCoreTest, SkuModeComparison) {
  PoolPtr<DIMM> pFirst  = Dimm (0);
  PoolPtr<DIMM> pSecond = Dimm (1);
  struct {
    UINT32      First;
    UINT32      Second;
    NVM_STATUS  Expected;
  } const Cases[] = {
    { 0x0002000D, 0x0002000D, NVM_SUCCESS },
    { 0x0002000D, 0x0002000C, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },
    { 0x0002000D, 0x00020009, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },
    { 0x0002000D, 0x0000000D, NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES },
    { 0x0002000D, 0x00000008, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },
    { 0x0002000D, 0x0002000F, NVM_SUCCESS },  // other bits do not count
  };
  for (const auto &Case : Cases) {
    pFirst->SkuInformation  = Case.First;
    pSecond->SkuInformation = Case.Second;
    EXPECT_EQ (IsDimmSkuModeMismatch (pFirst.get (), pSecond.get ()), Case.Expected) << Case.Second;
  }
  // An unmanageable module never mismatches.
  pSecond->SubsystemVendorId = 0x1234;
  EXPECT_EQ (IsDimmSkuModeMismatch (pFirst.get (), pSecond.get ()), NVM_SUCCESS);
  EXPECT_EQ (IsDimmSkuModeMismatch (nullptr, pSecond.get ()), NVM_ERR_INVALID_PARAMETER);
  EXPECT_EQ (IsDimmSkuModeMismatch (pFirst.get (), nullptr), NVM_ERR_INVALID_PARAMETER);
}

// One long-operation state of the module, with the return code and the overwrite state expected
// from it.
struct OverwriteCase {
  const char  *Name;
  UINT8       FisMajor;
  UINT8       FisMinor;
  bool        LongOp;
  UINT8       Opcode;
  UINT8       SubOpcode;
  UINT8       Status;
  EFI_STATUS  Result;
  UINT8       State;
};

// Takes the simulated platform from CoreSimTest and the case from the parameter interface, so each
// case runs on a fresh platform.
class OverwriteStatusTest : public CoreSimTest, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P (OverwriteStatusTest, StateFromTheLongOperation) {
  const OverwriteCase &Case = GetParam ();
  EditModules ([&] (sim::PmemModule &M) {
    M.FisMajor = Case.FisMajor;
    M.FisMinor = Case.FisMinor;
    // The status is the fourth member, after the two opcodes. The zeros that follow include the
    // busy-read count, so the status is reported from the first read on.
    M.LongOp   = sim::LongOperation{ Case.LongOp, Case.Opcode, Case.SubOpcode, Case.Status, 0, 0 };
  });
  PoolPtr<DIMM> pDimm = Dimm ();
  // A filler value, so that a state the function fails to store does not pass for a result.
  UINT8         State = 0xAA;
  EXPECT_EQ (GetOverwriteDimmStatus (pDimm.get (), &State), Case.Result);
  EXPECT_EQ (State, Case.State);
}

// Only the operation 0x03/0x01 counts as an overwrite. Another one, even with status 0, gives the
// unknown state, yet the call still succeeds. The case names become part of the test names, so
// they must be unique and contain only letters and digits.
INSTANTIATE_TEST_SUITE_P (
  LongOperations,
  OverwriteStatusTest,
  ::testing::Values (
    OverwriteCase{ "Completed", 2, 3, true, 0x03, 0x01, 0, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_COMPLETED },
    OverwriteCase{ "InProgress", 2, 3, true, 0x03, 0x01, 5, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_IN_PROGRESS },
    OverwriteCase{ "NotStartedCode", 2, 3, true, 0x03, 0x01, 10, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_NOT_STARTED },
    OverwriteCase{ "Aborted", 2, 3, true, 0x03, 0x01, 11, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_ABORTED },
    OverwriteCase{ "Error", 2, 3, true, 0x03, 0x01, 7, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_ERROR },
    OverwriteCase{ "OtherOperation", 2, 3, true, 0x05, 0x04, 0, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_UNKNOWN },
    // No long operation ever ran: FIS status 10, or 3 up to FIS 1.4.
    OverwriteCase{ "NoneFis23", 2, 3, false, 0, 0, 0, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_NOT_STARTED },
    OverwriteCase{ "NoneFis14", 1, 4, false, 0, 0, 0, EFI_SUCCESS, OVERWRITE_DIMM_STATUS_NOT_STARTED }),
  [] (const ::testing::TestParamInfo<OverwriteCase> &Info) { return std::string (Info.param.Name); });

TEST_F (DimmInventoryCoreTest, OverwriteStatusOfAFailedRead) {
  // FIS status 3 from a module above FIS 1.4 is a real failure.
  AddFault ({ sim::kAnyModule, 0x08, 0x04, sim::FaultKind::FirmwareStatus, 3, -1 });
  PoolPtr<DIMM> pDimm = Dimm ();
  UINT8         State = 0xAA;
  EXPECT_EQ (GetOverwriteDimmStatus (pDimm.get (), &State), EFI_DEVICE_ERROR);
  // The state is set to unknown even though the call fails, so a caller never sees its old value.
  EXPECT_EQ (State, OVERWRITE_DIMM_STATUS_UNKNOWN);
  EXPECT_EQ (GetOverwriteDimmStatus (nullptr, &State), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetOverwriteDimmStatus (pDimm.get (), nullptr), EFI_INVALID_PARAMETER);
}

TEST (DimmListRelease, RecordsAndTheirCachesAreFreed) {
  LIST_ENTRY Head;
  InitListHead (&Head);
  for (int i = 0; i < 3; ++i) {
    // Records and caches come from the pool because the release hands them back to it; a record on
    // the stack could not be put in this list.
    DIMM *pDimm = static_cast<DIMM *> (AllocateZeroPool (sizeof (DIMM)));
    ASSERT_NE (pDimm, nullptr);
    pDimm->pPcdOemCache    = AllocateZeroPool (128);
    pDimm->PcdOemCacheSize = 128;
    // The cached label partition belongs to the record as well.
    pDimm->pPcdLsaCache = (i == 1) ? nullptr : AllocateZeroPool (256);
    // From here on the list owns the record and both of its caches.
    InsertListTail (&Head, &pDimm->Link);
  }
  // The leak checker of the sanitizer build sees anything left behind.
  EXPECT_EQ (RemoveAllDimmsFromList (&Head), EFI_SUCCESS);
  EXPECT_TRUE (IsListEmpty (&Head));
  // The head belongs to the caller and stays a valid empty list, so releasing twice is harmless.
  EXPECT_EQ (RemoveAllDimmsFromList (&Head), EFI_SUCCESS);
  EXPECT_EQ (RemoveAllDimmsFromList (nullptr), EFI_INVALID_PARAMETER);
}

TEST (DimmInventoryArguments, MissingTablesAreRefused) {
  LIST_ENTRY  Head;
  PARSED_NFIT Empty{};
  InitListHead (&Head);
  EXPECT_EQ (InitializeDimmInventory (nullptr, &Empty, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (InitializeDimmInventory (&Head, nullptr, nullptr), EFI_INVALID_PARAMETER);
  // An NFIT that is present but empty is refused too, when no third table is given, and the list
  // stays empty.
  EXPECT_EQ (InitializeDimmInventory (&Head, &Empty, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (IsListEmpty (&Head));
}

// Each version is a little-endian word, minor byte first, with two decimal digits to a byte: 0x11
// means 11, not 17. The word at 0x44 fills FwVer and the one at 0x4F the record's own pair. The
// second starts at an odd offset, so it cannot be read as an aligned word.
TEST (DimmFisVersion, DecodedFromBcdWords) {
  UINT8 Identify[128] = {};
  Identify[0x44] = 0x03;  // minor 3
  Identify[0x45] = 0x02;  // major 2
  Identify[0x4F] = 0x11;  // minor 11
  Identify[0x50] = 0x01;  // major 1
  DIMM Dimm{};
  DecodeFisVersion (&Dimm, Identify);
  EXPECT_EQ (Dimm.FwVer.FwApiMajor, 2);
  EXPECT_EQ (Dimm.FwVer.FwApiMinor, 3);
  EXPECT_EQ (Dimm.FwApiMajor, 1);
  EXPECT_EQ (Dimm.FwApiMinor, 11);
}

}  // namespace
