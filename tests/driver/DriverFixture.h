// Test support of the driver: the driver entered over a simulated platform
// in a fresh state directory, its binding started and stopped, and views of
// what binding start built; and a command status for one call. Every test
// of a configuration-protocol operation starts from here:
//
//   class MyTest : public drivertest::DriverFixture {};
//   TEST_F (MyTest, Something) {
//     UseDescription ("sockets = 1\n");   // optional: another platform
//     ASSERT_EQ (Start (), EFI_SUCCESS);
//     ... gNvmDimmConfigProtocol.GetDimmCount (&gNvmDimmConfigProtocol, &Count) ...
//   }
//
// TearDown stops the binding when it runs and unloads the driver.

#ifndef TESTS_DRIVER_DRIVER_FIXTURE_H_
#define TESTS_DRIVER_DRIVER_FIXTURE_H_

#include <Library/BaseLib.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/DimmList.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <shim/AcpiTables.h>
#include <shim/BootServices.h>
#include <sim/Platform.h>
#include <sim/Sim.h>
#include <support/TestEnvironment.h>

#include "common/PbrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace drivertest {

struct StatusDeleter {
  void operator() (COMMAND_STATUS *p) const { FreeCommandStatus (&p); }
};
using StatusPtr = std::unique_ptr<COMMAND_STATUS, StatusDeleter>;

// A command status for one call, released with its owner.
inline StatusPtr NewStatus () {
  COMMAND_STATUS *p = nullptr;
  EXPECT_EQ (InitializeCommandStatus (&p), EFI_SUCCESS);
  return StatusPtr (p);
}

// The codes recorded for one object, ascending; empty when it has none.
inline std::vector<int> Codes (COMMAND_STATUS *pStatus, UINT32 ObjectId) {
  std::vector<int> Out;
  const OBJECT_STATUS *pObject = GetObjectStatus (pStatus, ObjectId);
  for (int Code = 0; pObject != nullptr && Code < NVM_STATUS_BIT_COUNT; ++Code) {
    if (IsSetNvmStatus (pObject, static_cast<NVM_STATUS> (Code))) {
      Out.push_back (Code);
    }
  }
  return Out;
}

class DriverFixture : public ::testing::Test {
protected:
  void SetUp () override {
    // The simulated platform's state, the volatile per-boot store and the
    // configuration file all live in the fresh directory.
    mDirectories = std::make_unique<testsupport::SystemDirectories> ("dimcfg-driver-test-");
    sim::UseStateDirectory (mDirectories->Path ("sim"));

    InstallShimBootServices ();
    ShimSetInstantClock (TRUE);
    // As library initialisation leaves them.
    SetTransportAttributes (FisTransportAuto, FisPayloadSmall);
    ASSERT_EQ (NvmDimmDriverDriverEntryPoint (NULL, NULL), EFI_SUCCESS);
    mEntered = true;
  }

  void TearDown () override {
    if (mEntered) {
      if (gNvmDimmData != nullptr && gNvmDimmData->ControllerHandle != NULL) {
        EXPECT_EQ (Stop (), EFI_SUCCESS);
      }
      NvmDimmDriverUnload (NULL);
      mEntered = false;
    }
    ShimSetInstantClock (FALSE);
    ResetFisTransportAttributes ();
    sim::Forget ();
    mDirectories.reset ();
  }

  // --- The platform (set it up before Start) -------------------------------

  static void UsePlatform (sim::Platform P) {
    sim::FinishPlatform (P);
    sim::ReplacePlatform (std::move (P));
  }

  // A platform from the description format of sim/Description.cpp.
  static void UseDescription (const std::string &Text) {
    sim::ReplacePlatform (sim::ParseDescription (Text, "test"));
  }

  // The default platform with every persistent module edited.
  template <class F>
  static void EditModules (F Edit) {
    sim::Platform P = sim::DefaultPlatform ();
    for (sim::PmemModule &M : P.Modules) {
      Edit (M);
    }
    sim::ReplacePlatform (std::move (P));
  }

  static sim::Platform &SimPlatform () { return sim::CurrentPlatform (); }

  static void SetTransportAttributes (UINT32 Protocol, UINT32 PayloadSize) {
    gTransportAttribs = { Protocol, PayloadSize };
  }

  // --- The binding -------------------------------------------------------------

  static EFI_STATUS Start () {
    return NvmDimmDriverDriverBindingStart (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, NULL);
  }

  static EFI_STATUS Stop () {
    return NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
  }

  static bool Started () { return gNvmDimmData != nullptr && gNvmDimmData->ControllerHandle != NULL; }

  // --- What binding start built ------------------------------------------------

  // The module list in list order.
  static std::vector<DIMM *> Dimms () {
    std::vector<DIMM *> Result;
    if (gNvmDimmData == nullptr) {
      return Result;
    }
    LIST_ENTRY *pHead = &gNvmDimmData->PMEMDev.Dimms;
    for (LIST_ENTRY *pNode = pHead->ForwardLink; pNode != nullptr && pNode != pHead; pNode = pNode->ForwardLink) {
      Result.push_back (DIMM_FROM_NODE (pNode));
    }
    return Result;
  }

  static DIMM *FindDimm (UINT16 DimmID) {
    return gNvmDimmData == nullptr ? nullptr : GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
  }

  // The simulated module of a physical id, or nullptr.
  static const sim::PmemModule *SimModule (UINT16 PhysicalId) {
    for (const sim::PmemModule &M : sim::CurrentPlatform ().Modules) {
      if (M.PhysicalId == PhysicalId) {
        return &M;
      }
    }
    return nullptr;
  }

  static UINT32 DeviceHandleOf (const sim::PmemModule &M) {
    return sim::DeviceHandle (sim::CurrentPlatform ().Topo, M);
  }

  // The requests the simulated platform saw for one device (low 16 bits).
  static std::vector<sim::TrafficEntry> TrafficTo (UINT16 ShortHandle) {
    std::vector<sim::TrafficEntry> Result;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      if (E.DeviceHandle == ShortHandle) {
        Result.push_back (E);
      }
    }
    return Result;
  }

  static bool SentTo (UINT16 ShortHandle, UINT8 Opcode, UINT8 SubOpcode) {
    const std::vector<sim::TrafficEntry> Sent = TrafficTo (ShortHandle);
    return std::any_of (Sent.begin (), Sent.end (), [&] (const sim::TrafficEntry &E) {
      return E.Opcode == Opcode && E.SubOpcode == SubOpcode;
    });
  }

private:
  // Driver entry and unload load and save the playback context in the one
  // fixed session directory, which the playback tests change under the same
  // lock; taken before SetUp points TMPDIR elsewhere.
  pbrtest::DirectoryLock                           mPbrLock;
  std::unique_ptr<testsupport::SystemDirectories> mDirectories;
  bool                                            mEntered = false;
};

}  // namespace drivertest

#endif  // TESTS_DRIVER_DRIVER_FIXTURE_H_
