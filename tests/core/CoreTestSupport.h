// Test support of the module core: a fresh simulated platform per test, the
// boot services with the instant clock, a configuration protocol that serves
// the transport attributes, and module records and command records for the
// simulated modules.

#ifndef TESTS_CORE_CORE_TEST_SUPPORT_H_
#define TESTS_CORE_CORE_TEST_SUPPORT_H_

#include <driver/NvmDimmConfig.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/TransportAttribs.h>
#include <shim/BootServices.h>
#include <Library/MemoryAllocationLib.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include "support/PoolSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace coretest {

using testsupport::PoolPtr;

// A zeroed command record from pool, as the builders allocate it.
inline PoolPtr<FW_CMD> NewFwCmd () {
  return PoolPtr<FW_CMD> (static_cast<FW_CMD *>(AllocateZeroPool (sizeof (FW_CMD))));
}

// A module record with what the inventory would take from a simulated
// module: ids, location, identity and the firmware interface version.
inline PoolPtr<DIMM> MakeDimm (const sim::Topology &Topo, const sim::PmemModule &Module) {
  PoolPtr<DIMM> pDimm (static_cast<DIMM *>(AllocateZeroPool (sizeof (DIMM))));
  pDimm->Signature              = DIMM_SIGNATURE;
  pDimm->DimmID                 = Module.PhysicalId;
  pDimm->DeviceHandle           = sim::DeviceHandle (Topo, Module);
  pDimm->VendorId               = Module.VendorId;
  pDimm->DeviceId               = Module.DeviceId;
  pDimm->SubsystemVendorId      = Module.SubsystemVendorId;
  pDimm->SubsystemDeviceId      = Module.SubsystemDeviceId;
  pDimm->ManufacturingInfoValid = Module.ManufacturingInfoValid;
  pDimm->ManufacturingLocation  = Module.ManufacturingLocation;
  pDimm->ManufacturingDate      = Module.ManufacturingDate;
  pDimm->SerialNumber           = Module.SerialNumber;
  for (size_t i = 0; i < Module.InterfaceCodes.size () && i < MAX_IFC_NUM; ++i) {
    pDimm->FmtInterfaceCode[i] = Module.InterfaceCodes[i];
    pDimm->FmtInterfaceCodeNum++;
  }
  pDimm->FwVer.FwApiMajor = Module.FisMajor;
  pDimm->FwVer.FwApiMinor = Module.FisMinor;
  return pDimm;
}

// Every test gets its own simulated platform (the default one unless it
// installs another), the instant clock and a configuration protocol whose
// transport-attribute slots are served; the attributes start at {2, 2}.
class CoreSimTest : public ::testing::Test {
protected:
  void SetUp () override {
    mDirectory = std::make_unique<testsupport::TemporaryDirectory> ("dimcfg-core-test-");
    mSimDir    = std::make_unique<testsupport::ScopedEnvironment> ("DIMCFG_SIM_DIR", mDirectory->Root ().string ());
    sim::UseStateDirectory (mDirectory->Root ().string ());
    InstallShimBootServices ();
    ShimSetInstantClock (TRUE);
    ResetFisTransportAttributes ();
    std::memset (&mProtocol, 0, sizeof (mProtocol));
    mProtocol.Version = NVMDIMM_CONFIG_PROTOCOL_VERSION;
    mProtocol.GetFisTransportAttributes = &GetFisTransportAttributes;
    mProtocol.SetFisTransportAttributes = &SetFisTransportAttributes;
    ShimRegisterProtocol (&gNvmDimmConfigProtocolGuid, &mProtocol);
  }

  void TearDown () override {
    ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
    ShimSetInstantClock (FALSE);
    ResetFisTransportAttributes ();
    // Nothing of the platform may be written after its directory is gone.
    sim::Forget ();
    mSimDir.reset ();
    mDirectory.reset ();
  }

  // Installs the default platform with every persistent module edited.
  template <class F>
  void EditModules (F Edit) {
    sim::Platform P = sim::DefaultPlatform ();
    for (sim::PmemModule &M : P.Modules) {
      Edit (M);
    }
    sim::ReplacePlatform (P);
  }

  static sim::PmemModule &SimModule (size_t Index = 0) {
    return sim::CurrentPlatform ().Modules.at (Index);
  }

  // The record of simulated module Index, as the inventory would make it.
  static PoolPtr<DIMM> Dimm (size_t Index = 0) {
    const sim::Platform &P = sim::CurrentPlatform ();
    return MakeDimm (P.Topo, P.Modules.at (Index));
  }

  // Adds a fault of the simulated platform (see sim::Fault).
  static void AddFault (const sim::Fault &Fault) {
    sim::CurrentPlatform ().Faults.push_back (Fault);
    sim::PlatformChanged ();
  }

  static void SetAttributes (UINT32 Protocol, UINT32 PayloadSize) {
    gTransportAttribs = { Protocol, PayloadSize };
  }

  std::unique_ptr<testsupport::TemporaryDirectory> mDirectory;
  std::unique_ptr<testsupport::ScopedEnvironment>  mSimDir;
  NVMDIMM_CONFIG_PROTOCOL                          mProtocol{};
};

}  // namespace coretest

#endif  // TESTS_CORE_CORE_TEST_SUPPORT_H_
