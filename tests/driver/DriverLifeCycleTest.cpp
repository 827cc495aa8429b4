// The driver's life cycle: entry, binding start and stop, unload.

#include "DriverFixture.h"

#include <Library/MemoryAllocationLib.h>
#include <core/Namespace.h>
#include <core/PlatformTables.h>
#include <driver/NamespaceBlockDevice.h>
#include <os/Os.h>

#include <cstring>

namespace {

using drivertest::DriverFixture;

// Takes the driver through entry, binding start, binding stop and unload, and checks the global
// state that each step fills or empties: gNvmDimmData, gPlatformTables, gDimmsUefiData and
// gOsSmbiosTable. DriverFixture has already entered the driver when a test body begins, so driver
// data exists but no controller is bound. Platform changes come before Start, which reads the
// platform. A start that fails is held to the same result as a stop, with nothing bound and the
// parsed tables gone, so that it can be tried again.
class DriverLifeCycleTest : public DriverFixture {};

TEST_F (DriverLifeCycleTest, EntryCreatesDriverDataAndServesTheProtocol) {
  ASSERT_NE (gNvmDimmData, nullptr);
  EXPECT_EQ (gNvmDimmData->ControllerHandle, (EFI_HANDLE)NULL);
  // 0x40000000 is 2^30 bytes, that is 1 GiB; entry sets these defaults before any module is known.
  EXPECT_EQ (gNvmDimmData->PersistentAlignment, 0x40000000ull);
  EXPECT_EQ (gNvmDimmData->VolatileAlignment, 0x40000000ull);
  EXPECT_EQ (gNvmDimmData->AppDirectAlignment, 0x40000000ull);
  EXPECT_EQ (gNvmDimmData->NamespaceAlignment, 0x40000000ull);
  // An empty list is a head linked to itself, so these checks also need entry to have initialised
  // the heads; zeroed memory would not pass.
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Dimms));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.ISs));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.ISsNfit));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Namespaces));

  VOID *pFound = nullptr;
  ASSERT_EQ (ShimLocateProtocol (&gNvmDimmConfigProtocolGuid, NULL, &pFound), EFI_SUCCESS);
  // The located interface is the global object itself, not a copy.
  EXPECT_EQ (pFound, &gNvmDimmConfigProtocol);
  EXPECT_EQ (gNvmDimmConfigProtocol.Version, 3u);
  // Supported refuses the very handle that Start accepts in the other tests; the fixture calls
  // Start directly and does not ask first.
  EXPECT_EQ (NvmDimmDriverDriverBindingSupported (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, NULL),
             EFI_UNSUPPORTED);
  EXPECT_EQ (gNvmDimmDriverDriverBinding.Version, 0x30000u);
}

TEST_F (DriverLifeCycleTest, UnloadWithdrawsDriverDataAndProtocol) {
  // Unload runs here without a binding having been started, and removes both the driver data and
  // the published protocol.
  EXPECT_EQ (NvmDimmDriverUnload (NULL), EFI_SUCCESS);
  EXPECT_EQ (gNvmDimmData, nullptr);
  VOID *pFound = nullptr;
  EXPECT_NE (ShimLocateProtocol (&gNvmDimmConfigProtocolGuid, NULL, &pFound), EFI_SUCCESS);
  // Without driver data both calls report a device error, which differs from the success that Stop
  // gives when the driver is merely not bound.
  EXPECT_EQ (Start (), EFI_DEVICE_ERROR);
  EXPECT_EQ (Stop (), EFI_DEVICE_ERROR);
  // Entered again for TearDown.
  ASSERT_EQ (NvmDimmDriverDriverEntryPoint (NULL, NULL), EFI_SUCCESS);
}

TEST_F (DriverLifeCycleTest, StartBuildsTablesListAndDevicePaths) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (gNvmDimmData->ControllerHandle, NVMDIMM_CONTROLLER_HANDLE);
  EXPECT_NE (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_NE (gPlatformTables.pParsedPcat, nullptr);
  EXPECT_NE (gPlatformTables.pParsedPmtt, nullptr);
  EXPECT_EQ (gNvmDimmData->pPlatformTables, &gPlatformTables);
  // GetDimmList hands out the list head inside the driver data, so its pointer is good only while
  // the binding runs; after a stop it is null.
  EXPECT_EQ (GetDimmList (), &gNvmDimmData->PMEMDev.Dimms);
  EXPECT_EQ (std::memcmp (&gNvmDimmData->ConfigProtocol, &gNvmDimmConfigProtocol, sizeof (gNvmDimmConfigProtocol)), 0);

  const std::vector<DIMM *> List = Dimms ();
  // Asserted before the loop, because List and gDimmsUefiData are indexed in step.
  ASSERT_EQ (List.size (), 12u);
  for (size_t i = 0; i < List.size (); ++i) {
    SCOPED_TRACE (i);
    EXPECT_EQ (gDimmsUefiData[i].pDimm, List[i]);
    EXPECT_EQ (gDimmsUefiData[i].DeviceHandle, (EFI_HANDLE)NULL);
    // The module's node (type 2, sub-type 4, length 8, its device handle),
    // then the end node.
    const UINT8 *pPath = reinterpret_cast<const UINT8 *> (gDimmsUefiData[i].pDevicePath);
    ASSERT_NE (pPath, nullptr);
    // The length and the handle are stored low byte first: a handle of 0x00001234 appears as 34 12
    // 00 00. The 8-byte node and the 4-byte end node make the 12 bytes compared.
    const UINT8 Expected[] = { 0x02, 0x04, 0x08, 0x00,
                               (UINT8)List[i]->DeviceHandle, (UINT8)(List[i]->DeviceHandle >> 8),
                               (UINT8)(List[i]->DeviceHandle >> 16), (UINT8)(List[i]->DeviceHandle >> 24),
                               0x7F, 0xFF, 0x04, 0x00 };
    EXPECT_EQ (std::memcmp (pPath, Expected, sizeof (Expected)), 0);
  }
  // Entry 12, the first behind the listed modules, stays empty.
  EXPECT_EQ (gDimmsUefiData[List.size ()].pDimm, nullptr);
}

TEST_F (DriverLifeCycleTest, StopFreesEverythingAndStartWorksAgain) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const size_t Count = Dimms ().size ();
  ASSERT_GT (Count, 0u);
  // The SMBIOS table has been read by now; stop drops the copy.
  SMBIOS_STRUCTURE_POINTER First;
  SMBIOS_STRUCTURE_POINTER Bound;
  SMBIOS_VERSION           Version;
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  // Makes sure there is a copy to drop; otherwise the null check after Stop would hold without
  // Stop doing anything.
  ASSERT_NE (gOsSmbiosTable.pTable, nullptr);
  // The ready marks are set by hand, so that Stop has something to reset and the checks on them
  // mean something.
  gNvmDimmData->PcdIsListReady  = TRUE;
  gNvmDimmData->NfitIsListReady = TRUE;

  ASSERT_EQ (Stop (), EFI_SUCCESS);
  EXPECT_EQ (gNvmDimmData->ControllerHandle, (EFI_HANDLE)NULL);
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Dimms));
  EXPECT_EQ (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_EQ (gPlatformTables.pParsedPcat, nullptr);
  EXPECT_EQ (gPlatformTables.pParsedPmtt, nullptr);
  EXPECT_EQ (gOsSmbiosTable.pTable, nullptr);
  EXPECT_EQ (gOsSmbiosTable.Length, 0u);
  EXPECT_FALSE (gNvmDimmData->PcdIsListReady);
  EXPECT_FALSE (gNvmDimmData->NfitIsListReady);
  EXPECT_EQ (GetDimmList (), nullptr);
  // Walks the full array and not just the Count entries in use, so an entry left behind anywhere
  // is found.
  for (size_t i = 0; i < MAX_DIMMS; ++i) {
    EXPECT_EQ (gDimmsUefiData[i].pDevicePath, nullptr);
    EXPECT_EQ (gDimmsUefiData[i].pDimm, nullptr);
  }

  // A second start in the same process sees the same platform.
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (Dimms ().size (), Count);
  // The table has to be readable again after Stop dropped its copy.
  ASSERT_EQ (GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version), EFI_SUCCESS);
  ASSERT_EQ (Stop (), EFI_SUCCESS);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (Dimms ().size (), Count);
}

TEST_F (DriverLifeCycleTest, StopChecksItsControllerHandle) {
  EXPECT_EQ (Stop (), EFI_SUCCESS);  // already stopped
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const size_t Count = Dimms ().size ();

  // A null handle and a foreign non-null one are both refused. The checks that follow show that a
  // refused stop has released nothing.
  EXPECT_EQ (NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NULL, 0, NULL), EFI_UNSUPPORTED);
  EXPECT_EQ (NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, (EFI_HANDLE)(UINTN)2, 0, NULL),
             EFI_UNSUPPORTED);
  EXPECT_TRUE (Started ());
  EXPECT_EQ (Dimms ().size (), Count);
  EXPECT_NE (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_NE (gDimmsUefiData[0].pDevicePath, nullptr);

  EXPECT_EQ (Stop (), EFI_SUCCESS);
  // A repeated stop succeeds and does nothing, which lets callers stop without asking whether the
  // binding runs.
  EXPECT_EQ (Stop (), EFI_SUCCESS);
}

TEST_F (DriverLifeCycleTest, FailedNamespaceCleanupStillReleasesInterleaveSets) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  gNvmDimmData->PcdIsListReady  = TRUE;
  gNvmDimmData->NfitIsListReady = TRUE;
  // A namespace whose block device cannot be released: it holds a handle,
  // and the emulated boot services detach nothing.
  auto *pStranger = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
  // Enabled together with a block I/O handle makes the cleanup try to release a device, which is
  // the step that fails here.
  pStranger->Enabled       = TRUE;
  pStranger->BlockIoHandle = (EFI_HANDLE)(UINTN)0x5000;
  // The list takes over the record, and the test does not free it: Stop must empty the list even
  // though the cleanup reports an error.
  InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pStranger->NamespaceNode);
  // Called alone first to prove that the cleanup fails, so that the success of Stop below is known
  // to come in spite of it.
  EXPECT_EQ (CleanNamespaces (), EFI_UNSUPPORTED);

  // With modules listed the module release decides the result; the record
  // goes with the sets it could point into.
  EXPECT_EQ (Stop (), EFI_SUCCESS);
  EXPECT_FALSE (gNvmDimmData->PcdIsListReady);
  EXPECT_FALSE (gNvmDimmData->NfitIsListReady);
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.ISs));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.ISsNfit));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Dimms));
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Namespaces));
}

TEST_F (DriverLifeCycleTest, PlatformWithoutModulesFailsAndStopsItself) {
  UseDescription ("population = ddr\n");
  EXPECT_EQ (Start (), EFI_NOT_FOUND);
  // Because no controller stays bound, TearDown skips its own Stop and goes straight to unload.
  EXPECT_FALSE (Started ());
  EXPECT_TRUE (Dimms ().empty ());
  EXPECT_EQ (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_EQ (gPlatformTables.pParsedPcat, nullptr);
}

TEST_F (DriverLifeCycleTest, MissingTablesFailStart) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Tables[static_cast<int> (sim::TableKind::Pcat)].Source = sim::TableSource::Absent;
  sim::ReplacePlatform (P);
  EXPECT_EQ (Start (), EFI_NOT_FOUND);
  EXPECT_FALSE (Started ());
  // The NFIT itself was available, so its parsed copy must have been dropped when the missing PCAT
  // made the start fail.
  EXPECT_EQ (gPlatformTables.pParsedNfit, nullptr);

  // The platform mended, the driver starts.
  P.Tables[static_cast<int> (sim::TableKind::Pcat)].Source = sim::TableSource::Generated;
  sim::ReplacePlatform (P);
  EXPECT_EQ (Start (), EFI_SUCCESS);
}

TEST_F (DriverLifeCycleTest, DuplicateUidsRefuseStart) {
  // Giving every module one serial number makes their UIDs collide.
  EditModules ([] (sim::PmemModule &M) { M.SerialNumber = 0x12345678; });
  EXPECT_EQ (Start (), EFI_DEVICE_ERROR);
  EXPECT_FALSE (Started ());
  EXPECT_TRUE (Dimms ().empty ());
  EXPECT_EQ (gPlatformTables.pParsedNfit, nullptr);
  EXPECT_EQ (gDimmsUefiData[0].pDevicePath, nullptr);
  // The failed start stopped itself and may be repeated.
  EXPECT_EQ (Start (), EFI_DEVICE_ERROR);
}

TEST_F (DriverLifeCycleTest, DuplicateUidsAnywhereInTheListRefuseStart) {
  // One pair of modules apart from the rest, the first of the list in none.
  const struct {
    // Index 0 is in no pair, so comparing each module with the first alone would miss the clashes.
    // With { 3, 8 }, module 8 takes the serial number of module 3 and the others keep theirs.
    size_t First;
    size_t Second;
  } kPairs[] = { { 10, 11 }, { 3, 8 }, { 1, 11 } };
  for (const auto &Pair : kPairs) {
    SCOPED_TRACE (Pair.First);
    // A new default platform for each round; otherwise the duplicates of earlier pairs would
    // remain and could cause the refusal.
    sim::Platform P = sim::DefaultPlatform ();
    ASSERT_LT (Pair.Second, P.Modules.size ());
    P.Modules[Pair.Second].SerialNumber = P.Modules[Pair.First].SerialNumber;
    sim::ReplacePlatform (P);
    EXPECT_EQ (Start (), EFI_DEVICE_ERROR);
    EXPECT_FALSE (Started ());
  }
}

TEST_F (DriverLifeCycleTest, DuplicateUidOfAnUnmanageableModuleIsAccepted) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[1].SerialNumber      = P.Modules[0].SerialNumber;
  // The changed subsystem vendor makes module 1 unmanageable, which takes it out of the duplicate
  // check but not out of the list.
  P.Modules[1].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  EXPECT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (Dimms ().size (), P.Modules.size ());
}

TEST_F (DriverLifeCycleTest, AtMostMaxDimmsModulesGetUefiData) {
  // 8 sockets of 4 controllers of 5 channels: 160 persistent modules.
  UseDescription ("sockets = 8\ncontrollers = 4\nchannels = 5\nslots = 1\npopulation = pmem\n");
  ASSERT_GT (SimPlatform ().Modules.size (), (size_t)MAX_DIMMS);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM *> List = Dimms ();
  // The list itself has no such limit: it holds all 160 modules, while gDimmsUefiData covers the
  // first MAX_DIMMS of them.
  ASSERT_EQ (List.size (), SimPlatform ().Modules.size ());
  for (size_t i = 0; i < MAX_DIMMS; ++i) {
    EXPECT_EQ (gDimmsUefiData[i].pDimm, List[i]);
    EXPECT_NE (gDimmsUefiData[i].pDevicePath, nullptr);
  }
  EXPECT_EQ (Stop (), EFI_SUCCESS);
  EXPECT_EQ (gDimmsUefiData[MAX_DIMMS - 1].pDevicePath, nullptr);
}

TEST_F (DriverLifeCycleTest, TransportAttributesSurviveTheInterfaceProbes) {
  // Differs from the small payload the fixture sets, so a start that left a probe's setting or the
  // fixture's default behind would show up.
  SetTransportAttributes (FisTransportAuto, FisPayloadAuto);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (gTransportAttribs.Protocol, FisTransportAuto);
  EXPECT_EQ (gTransportAttribs.PayloadSize, FisPayloadAuto);
}

TEST_F (DriverLifeCycleTest, SkuMismatchIsFlaggedAndBlocksChanges) {
  sim::Platform P = sim::DefaultPlatform ();
  // Clears the lowest bit and keeps the rest: a value of 0x7 would become 0x6.
  P.Modules[3].Sku &= ~0x1u;  // no memory mode
  sim::ReplacePlatform (P);
  // A mismatch does not prevent the start; it is recorded in DimmSkuConsistency and in the odd
  // module's SkuViolation, and refused later by BlockMixedSku.
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_FALSE (gNvmDimmData->DimmSkuConsistency);
  const std::vector<DIMM *> List = Dimms ();
  for (size_t i = 0; i < List.size (); ++i) {
    EXPECT_EQ (List[i]->SkuViolation, i == 3 ? TRUE : FALSE) << i;
  }

  COMMAND_STATUS *pStatus = nullptr;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  EXPECT_EQ (BlockMixedSku (pStatus), EFI_UNSUPPORTED);
  // The status is reset to the mixed-SKU code; the module's new object then
  // sets its own code as the general status, as every new object does.
  EXPECT_EQ (pStatus->GeneralStatus, NVM_ERR_SKU_INCOMPATIBLE);
  // Only the deviating module gets an object, filed under its device handle.
  EXPECT_EQ (pStatus->ObjectStatusCount, 1u);
  OBJECT_STATUS *pObject = GetObjectStatus (pStatus, List[3]->DeviceHandle);
  ASSERT_NE (pObject, nullptr);
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_SKU_INCOMPATIBLE));
  FreeCommandStatus (&pStatus);
}

TEST_F (DriverLifeCycleTest, ConsistentSkusPassTheGuard) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_TRUE (gNvmDimmData->DimmSkuConsistency);
  COMMAND_STATUS *pStatus = nullptr;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  EXPECT_EQ (BlockMixedSku (pStatus), EFI_SUCCESS);
  EXPECT_EQ (pStatus->ObjectStatusCount, 0u);
  FreeCommandStatus (&pStatus);
}

// Runs without the fixture, so none of these calls may depend on the driver having been entered.
// The stub takes any arguments, and a null device path yields DIMM_PID_INVALID.
TEST (DriverStubs, EmptyStubAndUefiDataIndex) {
  EXPECT_EQ (NvmDimmDriverEmptyStub (), EFI_SUCCESS);
  EXPECT_EQ (NvmDimmDriverEmptyStub (1, "x", nullptr), EFI_SUCCESS);
  EXPECT_EQ (GetDimmUefiDataIndex (nullptr, 0, 0), DIMM_PID_INVALID);
}

}  // namespace
