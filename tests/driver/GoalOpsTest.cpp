// The goal operations of the configuration protocol over the simulated
// platform: requests previewed, created, read back and deleted, then the
// platform rebooted and the regions it made read; the goal file dumped and
// loaded on a fresh platform, and damaged or hostile files refused without
// a write to any module.

#include "DriverFixture.h"

#include <driver/GoalFile.h>
#include <driver/GoalOps.h>
#include <core/GoalApply.h>
#include <core/InterleaveSets.h>
#include <core/LabelStorage.h>
#include <core/GoalRequest.h>
#include <core/RegionGoals.h>
#include <driver/RegionOps.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr UINT64 kGiB = 1ull << 30;

// One socket, one controller, two channels: two 128 GiB modules that the
// first boot puts into one 2-way App Direct set.
constexpr const char *kTwoModules = "sockets = 1\ncontrollers = 1\nchannels = 2\n";

// The Set PCD command (Set Admin Features, platform data).
constexpr UINT8 kSetPcdOpcode    = 0x07;
constexpr UINT8 kSetPcdSubOpcode = 0x01;

class GoalOpsTest : public drivertest::DriverFixture {
protected:
  NVMDIMM_CONFIG_PROTOCOL *mpThis = &gNvmDimmConfigProtocol;

  EFI_STATUS Create (UINT8 Type, UINT32 Volatile, UINT32 Reserved, COMMAND_STATUS *pStatus, BOOLEAN ValidateOnly = FALSE,
                     UINT8 ReserveDimm = 0) {
    return mpThis->CreateGoalConfig (mpThis, ValidateOnly, nullptr, 0, nullptr, 0, Type, Volatile, Reserved, ReserveDimm,
                                     1, 2, nullptr, pStatus);
  }

  std::vector<DIMM_GOAL_INFO> Goals (EFI_STATUS Expected = EFI_SUCCESS) {
    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    std::vector<DIMM_GOAL_INFO> Out (MAX_DIMMS);
    UINT32 Count = 0;
    EXPECT_EQ (mpThis->GetGoalConfigs (mpThis, nullptr, 0, nullptr, 0, MAX_DIMMS, Out.data (), &Count, Status.get ()),
               Expected);
    Out.resize (Count);
    return Out;
  }

  std::vector<REGION_INFO> Regions () {
    UINT32 Count = 0;
    EXPECT_EQ (mpThis->GetRegionCount (mpThis, FALSE, &Count), EFI_SUCCESS);
    std::vector<REGION_INFO> Out (Count);
    if (Count != 0) {
      const drivertest::StatusPtr Status = drivertest::NewStatus ();
      EXPECT_EQ (mpThis->GetRegions (mpThis, Count, FALSE, Out.data (), Status.get ()), EFI_SUCCESS);
    }
    return Out;
  }

  // The platform boots and applies the goals; the driver starts anew.
  void Reboot () {
    ASSERT_EQ (Stop (), EFI_SUCCESS);
    sim::Reboot ();
    ASSERT_EQ (Start (), EFI_SUCCESS);
  }

  // Every module's partition 1 as the simulator holds it.
  static std::vector<std::vector<uint8_t>> Partitions () {
    std::vector<std::vector<uint8_t>> Out;
    for (const sim::PmemModule &M : SimPlatform ().Modules) {
      Out.push_back (M.Pcd1);
    }
    return Out;
  }

  static std::string TempPath (const char *Name) {
    return (std::filesystem::temp_directory_path () / Name).string ();
  }

  static std::string ReadFile (const std::string &Path) {
    std::ifstream File (Path, std::ios::binary);
    std::stringstream Text;
    Text << File.rdbuf ();
    return Text.str ();
  }
};

struct RequestCase {
  const char *Name;
  UINT8      Type;
  UINT32     Volatile;
  // Per module: volatile GiB, App Direct region goals and their GiB.
  UINT64     GoalVolatile;
  UINT32     GoalRegions;
  UINT64     GoalAppDirect;
  // After the reboot: regions, their type and GiB; each module's volatile GiB.
  size_t     RegionsMade;
  UINT8      RegionType;
  UINT64     RegionSize;
};

TEST_F (GoalOpsTest, RequestsPreviewedCreatedReadBackAndBooted) {
  const RequestCase Cases[] = {
    { "memory mode", PM_TYPE_APPDIRECT, 100, 128, 0, 0, 0, 0, 0 },
    { "App Direct interleaved", PM_TYPE_APPDIRECT, 0, 0, 1, 128, 1, REGION_TYPE_APPDIRECT, 256 },
    { "App Direct not interleaved", PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, 0, 1, 128, 2,
      REGION_TYPE_APPDIRECT_NOT_INTERLEAVED, 128 },
    { "mixed", PM_TYPE_APPDIRECT, 50, 64, 1, 64, 1, REGION_TYPE_APPDIRECT, 128 },
  };
  for (const RequestCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    UseDescription (kTwoModules);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const std::vector<std::vector<uint8_t>> Before = Partitions ();

    // The preview writes nothing and gives each module one record.
    {
      const drivertest::StatusPtr Status = drivertest::NewStatus ();
      std::vector<DIMM_GOAL_INFO> Preview (2);
      UINT32 Count = 0, Targeted = 0, Volatile = C.Volatile;
      ASSERT_EQ (mpThis->GetActualRegionsGoalCapacities (mpThis, nullptr, 0, nullptr, 0, C.Type, &Volatile, 0, 0,
                                                          Preview.data (), &Count, &Targeted, nullptr, Status.get ()),
                 EFI_SUCCESS);
      EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
      EXPECT_EQ (Targeted, 2u);
      EXPECT_EQ (Volatile, C.Volatile);
      ASSERT_EQ (Count, 2u);
      for (const DIMM_GOAL_INFO &G : Preview) {
        EXPECT_EQ (G.VolatileSize, C.GoalVolatile * kGiB);
        EXPECT_EQ (G.AppDirectSize[0], C.GoalAppDirect * kGiB);
        EXPECT_EQ (G.AppDirectSize[1], 0u);
      }
      EXPECT_NE (Preview[0].DimmHandle, Preview[1].DimmHandle);
      EXPECT_EQ (Partitions (), Before);
    }

    // Validation only writes nothing either.
    {
      const drivertest::StatusPtr Status = drivertest::NewStatus ();
      ASSERT_EQ (Create (C.Type, C.Volatile, 0, Status.get (), TRUE), EFI_SUCCESS);
      EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
      EXPECT_EQ (Partitions (), Before);
      EXPECT_TRUE (Goals ().empty ());
    }

    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    ASSERT_EQ (Create (C.Type, C.Volatile, 0, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    std::vector<DIMM_GOAL_INFO> Read = Goals ();
    ASSERT_EQ (Read.size (), 2u);
    for (const DIMM_GOAL_INFO &G : Read) {
      EXPECT_EQ (G.Status, GOAL_CONFIG_STATUS_NEW);
      EXPECT_EQ (G.SocketId, 0);
      EXPECT_EQ (G.VolatileSize, C.GoalVolatile * kGiB);
      EXPECT_EQ (G.RegionGoalCount, C.GoalRegions);
      if (C.GoalRegions != 0) {
        EXPECT_EQ (G.AppDirectSize[0], C.GoalAppDirect * kGiB);
        EXPECT_EQ (G.NumberOfInterleavedDimms[0], C.Type == PM_TYPE_APPDIRECT ? 2 : 1);
      }
    }
    if (C.GoalRegions != 0) {
      // One shared goal is one index; two goals of their own are numbered apart.
      EXPECT_EQ (Read[0].AppDirectIndex[0], 1);
      EXPECT_EQ (Read[1].AppDirectIndex[0], C.Type == PM_TYPE_APPDIRECT ? 1 : 2);
    }

    // A second goal on the socket is refused.
    const drivertest::StatusPtr Again = drivertest::NewStatus ();
    EXPECT_EQ (Create (C.Type, C.Volatile, 0, Again.get ()), EFI_ABORTED);
    EXPECT_EQ (Again->GeneralStatus, NVM_ERR_GOAL_ALREADY_EXISTS);

    // A fresh driver over the pending goal shows the old region as pending.
    ASSERT_EQ (Stop (), EFI_SUCCESS);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const std::vector<REGION_INFO> Pending = Regions ();
    ASSERT_EQ (Pending.size (), 1u);
    EXPECT_EQ (Pending[0].Health, REGION_HEALTH_PENDING);

    Reboot ();
    EXPECT_TRUE (Goals ().empty ()) << "the boot answered the goal";
    const std::vector<REGION_INFO> Made = Regions ();
    ASSERT_EQ (Made.size (), C.RegionsMade);
    for (const REGION_INFO &R : Made) {
      EXPECT_EQ (R.RegionType, C.RegionType);
      EXPECT_EQ (R.Capacity, C.RegionSize * kGiB);
      EXPECT_EQ (R.Health, REGION_HEALTH_HEALTHY);
    }
    for (const sim::PmemModule &M : SimPlatform ().Modules) {
      EXPECT_EQ (M.VolatileBytes, C.GoalVolatile * kGiB);
    }
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// An interleaved request over a 128 and a 256 GiB module leaves a second
// part on the larger one, the second in list order: the preview gives it to
// that module's record, and the read-back table must hold every goal.
TEST_F (GoalOpsTest, SecondPartGoesToItsOwnModule) {
  UseDescription (std::string (kTwoModules) + "provisioning = persistent\nslot 0.0.0.1.1 = pmem capacity=256G\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM *> All = Dimms ();
  ASSERT_EQ (All.size (), 2u);
  ASSERT_EQ (All[1]->RawCapacity, 256 * kGiB);

  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  std::vector<DIMM_GOAL_INFO> Preview (2);
  UINT32 Count = 0, Volatile = 0;
  ASSERT_EQ (mpThis->GetActualRegionsGoalCapacities (mpThis, nullptr, 0, nullptr, 0, PM_TYPE_APPDIRECT, &Volatile, 0, 0,
                                                      Preview.data (), &Count, nullptr, nullptr, Status.get ()),
             EFI_SUCCESS);
  ASSERT_EQ (Count, 2u);
  EXPECT_EQ (Preview[0].DimmHandle, All[0]->DeviceHandle);
  EXPECT_EQ (Preview[0].AppDirectSize[0], 128 * kGiB);
  EXPECT_EQ (Preview[0].AppDirectSize[1], 0u);
  EXPECT_EQ (Preview[1].DimmHandle, All[1]->DeviceHandle);
  EXPECT_EQ (Preview[1].AppDirectSize[0], 128 * kGiB);
  EXPECT_EQ (Preview[1].AppDirectSize[1], 128 * kGiB);

  const drivertest::StatusPtr Created = drivertest::NewStatus ();
  ASSERT_EQ (Create (PM_TYPE_APPDIRECT, 0, 0, Created.get ()), EFI_SUCCESS);
  const std::vector<DIMM_GOAL_INFO> Read = Goals ();
  ASSERT_EQ (Read.size (), 2u);
  EXPECT_EQ (Read[1].RegionGoalCount, 2u);
  EXPECT_EQ (Read[1].AppDirectIndex[1], 2);
  EXPECT_EQ (Read[1].NumberOfInterleavedDimms[1], 1);

  // A table too small for the goals is refused.
  const drivertest::StatusPtr Small = drivertest::NewStatus ();
  DIMM_GOAL_INFO One{};
  Count = 0;
  EXPECT_EQ (mpThis->GetGoalConfigs (mpThis, nullptr, 0, nullptr, 0, 1, &One, &Count, Small.get ()),
             EFI_OUT_OF_RESOURCES);
}

TEST_F (GoalOpsTest, DeletedGoalLeavesNoInputAndTheBootKeepsTheRegion) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (Create (PM_TYPE_APPDIRECT, 50, 0, Status.get ()), EFI_SUCCESS);
  ASSERT_EQ (Goals ().size (), 2u);

  // Only some of the socket's modules with goals: refused.
  const drivertest::StatusPtr Part = drivertest::NewStatus ();
  UINT16 One[] = { Dimms ().at (0)->DimmID };
  EXPECT_EQ (mpThis->DeleteGoalConfig (mpThis, One, 1, nullptr, 0, Part.get ()), EFI_UNSUPPORTED);
  EXPECT_EQ (Part->GeneralStatus, NVM_ERR_INVALID_DIMM_SELECTION);
  EXPECT_EQ (Goals ().size (), 2u);

  const drivertest::StatusPtr Deleted = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->DeleteGoalConfig (mpThis, nullptr, 0, nullptr, 0, Deleted.get ()), EFI_SUCCESS);
  EXPECT_EQ (Deleted->GeneralStatus, NVM_SUCCESS);
  EXPECT_TRUE (Goals ().empty ());

  Reboot ();
  const std::vector<REGION_INFO> Kept = Regions ();
  ASSERT_EQ (Kept.size (), 1u);
  EXPECT_EQ (Kept[0].Capacity, 256 * kGiB);
}

TEST_F (GoalOpsTest, RefusalsBeforeAnyWrite) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<std::vector<uint8_t>> Before = Partitions ();
  struct Refusal {
    const char *Name;
    UINT32     Volatile, Reserved;
    UINT8      ReserveDimm;
    UINT16     Minor;
    EFI_STATUS Result;
    NVM_STATUS General;
  };
  const Refusal Cases[] = {
    { "percentages past 100", 60, 50, 0, 2, EFI_INVALID_PARAMETER, NVM_ERR_INVALID_PARAMETER },
    { "unknown reserve option", 0, 0, 1, 2, EFI_INVALID_PARAMETER, NVM_ERR_COMMAND_NOT_RUN },
    { "label version 1.3", 0, 0, 0, 3, EFI_INVALID_PARAMETER, NVM_ERR_COMMAND_NOT_RUN },
  };
  for (const Refusal &C : Cases) {
    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    EXPECT_EQ (mpThis->CreateGoalConfig (mpThis, FALSE, nullptr, 0, nullptr, 0, PM_TYPE_APPDIRECT, C.Volatile, C.Reserved,
                                         C.ReserveDimm, 1, C.Minor, nullptr, Status.get ()),
               C.Result) << C.Name;
    EXPECT_EQ (Status->GeneralStatus, C.General) << C.Name;
  }
  // The reserve option needs a module left to map.
  UINT16 One[] = { Dimms ().at (0)->DimmID };
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  std::vector<DIMM_GOAL_INFO> Preview (2);
  UINT32 Count = 0, Volatile = 0;
  EXPECT_EQ (mpThis->GetActualRegionsGoalCapacities (mpThis, One, 1, nullptr, 0, PM_TYPE_APPDIRECT_NOT_INTERLEAVED,
                                                      &Volatile, 0, RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED,
                                                      Preview.data (), &Count, nullptr, nullptr, Status.get ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_RESERVE_NEEDS_TWO_DIMMS);
  EXPECT_EQ (Partitions (), Before);
}

// What the modules say decides before anything is written: a locked
// module refuses, an enabled one warns, and the Set PCD command's access
// policy must let the chosen transport through.
TEST_F (GoalOpsTest, ModuleStateDecidesBeforeAnyWrite) {
  struct StateCase {
    const char *Name;
    std::string Setting;
    EFI_STATUS  Result;
    NVM_STATUS  General;
    bool        Written;
  };
  const StateCase Cases[] = {
    { "locked", "pmem.security = 6\n", EFI_ACCESS_DENIED, NVM_ERR_SECURITY_MUST_BE_DISABLED, false },
    { "enabled, unlocked", "pmem.security = 2\n", EFI_SUCCESS, NVM_WARN_GOAL_SECURITY_ENABLED, true },
    { "Set PCD never allowed", "pmem.cap.0x07:0x01 = 1\n", EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED, false },
    { "Set PCD over SMBus only", "pmem.cap.0x07:0x01 = 2\n", EFI_UNSUPPORTED, NVM_ERR_UNSUPPORTED, false },
    { "restriction beyond the known ones", "pmem.cap.0x07:0x01 = 8\n", EFI_SUCCESS, NVM_SUCCESS, true },
  };
  for (const StateCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    UseDescription (std::string (kTwoModules) + C.Setting);
    SetTransportAttributes (FisTransportDdrt, FisPayloadSmall);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const std::vector<std::vector<uint8_t>> Before = Partitions ();
    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    EXPECT_EQ (Create (PM_TYPE_APPDIRECT, 0, 0, Status.get ()), C.Result);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    EXPECT_EQ (Partitions () != Before, C.Written);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// The reserve module keeps its whole capacity as App Direct of its own, and
// that goal is written with the others'.
TEST_F (GoalOpsTest, ReserveModuleGoalIsWritten) {
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 3\nprovisioning = persistent\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (Create (PM_TYPE_APPDIRECT_NOT_INTERLEAVED, 0, 0, Status.get (), FALSE, RESERVE_DIMM_APPDIRECT_NOT_INTERLEAVED),
             EFI_SUCCESS) << Status->GeneralStatus;
  const std::vector<DIMM_GOAL_INFO> Read = Goals ();
  ASSERT_EQ (Read.size (), 3u);
  EXPECT_EQ (Read[2].DimmHandle, Dimms ().at (2)->DeviceHandle);
  EXPECT_EQ (Read[2].RegionGoalCount, 1u);
  EXPECT_EQ (Read[2].AppDirectSize[0], 128 * kGiB);
}

TEST_F (GoalOpsTest, DumpAndLoadRoundTripOnAFreshPlatform) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string    Path = TempPath ("goal.csv");
  const std::u16string Wide (Path.begin (), Path.end ());
  // An older, longer file is replaced whole.
  { std::ofstream (Path, std::ios::binary) << std::string (2000, 'x'); }
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->DumpGoalConfig (mpThis, Wide.c_str (), nullptr, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  // Handles 1 and 17, 128 GiB each, all in set 1 (channel and iMC code 0x40, two ways: 0x024040).
  const std::string Text = ReadFile (Path);
  EXPECT_EQ (Text,
             "#SocketID,DimmHandle,Capacity,MemorySize,AppDirect1Size,AppDirect1Format,AppDirect1Index,"
             "AppDirect2Size,AppDirect2Format,AppDirect2Index\r\n"
             "0,1,128,0,128,147520,1,0,0,0\r\n"
             "0,17,128,0,128,147520,1,0,0,0\r\n");
  ASSERT_EQ (Stop (), EFI_SUCCESS);

  // A fresh platform with a set per module takes the file's one 2-way set.
  UseDescription (std::string (kTwoModules) + "provisioning = persistent\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ASSERT_EQ (Regions ().size (), 2u);
  const drivertest::StatusPtr Loaded = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->LoadGoalConfig (mpThis, nullptr, 0, nullptr, 0, Text.c_str (), Loaded.get ()), EFI_SUCCESS);
  EXPECT_EQ (drivertest::Codes (Loaded.get (), 0), std::vector<int>{ NVM_SUCCESS });
  const std::vector<DIMM_GOAL_INFO> Read = Goals ();
  ASSERT_EQ (Read.size (), 2u);
  EXPECT_EQ (Read[0].NumberOfInterleavedDimms[0], 2);
  Reboot ();
  const std::vector<REGION_INFO> Made = Regions ();
  ASSERT_EQ (Made.size (), 1u);
  EXPECT_EQ (Made[0].RegionType, REGION_TYPE_APPDIRECT);
  EXPECT_EQ (Made[0].Capacity, 256 * kGiB);
}

// Memory mode is a configuration too: lines of volatile capacity only.
TEST_F (GoalOpsTest, DumpOfMemoryModeModules) {
  UseDescription (std::string (kTwoModules) + "provisioning = memorymode\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string    Path = TempPath ("volatile.csv");
  const std::u16string Wide (Path.begin (), Path.end ());
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->DumpGoalConfig (mpThis, Wide.c_str (), nullptr, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (ReadFile (Path),
             "#SocketID,DimmHandle,Capacity,MemorySize,AppDirect1Size,AppDirect1Format,AppDirect1Index,"
             "AppDirect2Size,AppDirect2Format,AppDirect2Index\r\n"
             "0,1,128,128,0,0,0,0,0,0\r\n"
             "0,17,128,128,0,0,0,0,0,0\r\n");
}

TEST_F (GoalOpsTest, DamagedAndHostileFilesAreRefusedWithoutAWrite) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Header = "#SocketID,DimmHandle,...\r\n";
  struct FileCase {
    const char  *Name;
    std::string Body;
    EFI_STATUS  Result;
    NVM_STATUS  General;     // of the call's status
    NVM_STATUS  SocketCode;  // on socket 0's object, or NVM_SUCCESS for none
  };
  const FileCase Cases[] = {
    { "header only", "", EFI_ABORTED, NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "a module line as the first line is the header", "", EFI_ABORTED, NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "eleven fields", "0,1,128,0,128,147520,1,0,0,0,1\r\n0,17,128,0,128,147520,1,0,0,0,1\r\n", EFI_ABORTED,
      NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "over-long line", "0,1,128,0,128,147520,1,0,0,0" + std::string (400, ' ') + "\r\n0,17,128,0,128,147520,1,0,0,0\r\n",
      EFI_ABORTED, NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "handle past 32 bits", "0,4294967297,128,0,128,147520,1,0,0,0\r\n0,17,128,0,128,147520,1,0,0,0\r\n",
      EFI_ABORTED, NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "socket past 16 bits", "65536,1,128,0,128,147520,1,0,0,0\r\n0,17,128,0,128,147520,1,0,0,0\r\n", EFI_ABORTED,
      NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "capacity past 64 bits", "0,1,99999999999999999999,0,128,147520,1,0,0,0\r\n0,17,128,0,128,147520,1,0,0,0\r\n",
      EFI_ABORTED, NVM_ERR_INVALID_FILE, NVM_SUCCESS },
    { "no capacity", "0,1,0,0,0,0,0,0,0,0\r\n0,17,0,0,0,0,0,0,0,0\r\n", EFI_ABORTED,
      NVM_ERR_IMPROPER_CONFIGURATION, NVM_ERR_IMPROPER_CONFIGURATION },
    { "more volatile than capacity", "0,1,128,200,0,0,0,0,0,0\r\n0,17,128,200,0,0,0,0,0,0\r\n", EFI_ABORTED,
      NVM_ERR_IMPROPER_CONFIGURATION, NVM_ERR_IMPROPER_CONFIGURATION },
    { "capacity sum past 64 bits",
      "0,1,18446744073709551615,0,0,0,0,0,0,0\r\n0,17,18446744073709551615,0,0,0,0,0,0,0\r\n", EFI_ABORTED,
      NVM_ERR_IMPROPER_CONFIGURATION, NVM_ERR_IMPROPER_CONFIGURATION },
    { "percent past 64 bits", "0,1,184467440737095516,184467440737095516,0,0,0,0,0,0\r\n0,17,1,0,1,0,0,0,0,0\r\n",
      EFI_ABORTED, NVM_ERR_IMPROPER_CONFIGURATION, NVM_ERR_IMPROPER_CONFIGURATION },
  };
  for (const FileCase &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    const std::vector<std::vector<uint8_t>> Before = Partitions ();
    const std::string Text = (std::string (C.Name).find ("first line") != std::string::npos)
                             ? "0,1,128,0,128,147520,1,0,0,0\r\n0,17,128,0,128,147520,1,0,0,0"
                             : Header + C.Body;
    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    EXPECT_EQ (mpThis->LoadGoalConfig (mpThis, nullptr, 0, nullptr, 0, Text.c_str (), Status.get ()), C.Result);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    if (C.SocketCode != NVM_SUCCESS) {
      EXPECT_EQ (drivertest::Codes (Status.get (), 0), std::vector<int>{ C.SocketCode });
    }
    EXPECT_EQ (Partitions (), Before);
    for (const DIMM *pDimm : Dimms ()) {
      EXPECT_FALSE (SentTo (static_cast<UINT16> (pDimm->DeviceHandle), kSetPcdOpcode, kSetPcdSubOpcode));
    }
    EXPECT_TRUE (Goals ().empty ());
  }
}

// Lines as a hand-edited file may hold them: blanks and tabs around the
// fields, LF line ends, comments, the optional label version. The first
// module's version is used unless another line differs in both numbers.
TEST_F (GoalOpsTest, LoadedLinesGiveTheLabelVersionOfTheFirstModule) {
  const struct {
    const char *Name;
    const char *SecondVersion;  // the fields the second line ends with
    BOOLEAN    Is1_2;           // what both label areas read as afterwards
  } Cases[] = {
    { "no version on the second line (1.2)", "", FALSE },
    { "only the major number differs", ",2,1", FALSE },
    { "both numbers differ", ",2,2", TRUE },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Name);
    UseDescription (kTwoModules);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    const std::string Text = std::string ("#SocketID,DimmHandle,...\n"
                                          "  # kept by hand\n"
                                          " 0 , 1 ,\t128 , 0 , 128 , 147520 , 1 , 0 , 0 , 0 , 1 , 1 \n"
                                          "0,17,128,0,128,147520,1,0,0,0") + C.SecondVersion + "\n";
    const drivertest::StatusPtr Status = drivertest::NewStatus ();
    ASSERT_EQ (mpThis->LoadGoalConfig (mpThis, nullptr, 0, nullptr, 0, Text.c_str (), Status.get ()), EFI_SUCCESS)
      << Status->GeneralStatus;
    EXPECT_EQ (drivertest::Codes (Status.get (), 0), std::vector<int>{ NVM_SUCCESS });
    const std::vector<DIMM_GOAL_INFO> Read = Goals ();
    ASSERT_EQ (Read.size (), 2u);
    EXPECT_EQ (Read[0].NumberOfInterleavedDimms[0], 2);
    for (DIMM *pDimm : Dimms ()) {
      BOOLEAN Is1_2 = !C.Is1_2;
      ASSERT_EQ (IsDimmLsaVersion1_2 (pDimm, &Is1_2), EFI_SUCCESS);
      EXPECT_EQ (Is1_2, C.Is1_2) << pDimm->DeviceHandle;
    }
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

// 49.5 % volatile and 50.5 % left unconfigured: each rounds up, the reserve
// gives way, and the request is taken as half volatile, not refused as past
// the whole.
TEST_F (GoalOpsTest, RoundedPercentagesStayWithinTheWhole) {
  UseDescription (kTwoModules);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Text = "#\r\n0,1,200,99,0,0,0,0,0,0\r\n0,17,200,99,0,0,0,0,0,0\r\n";
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->LoadGoalConfig (mpThis, nullptr, 0, nullptr, 0, Text.c_str (), Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (drivertest::Codes (Status.get (), 0), std::vector<int>{ NVM_SUCCESS });
  const std::vector<DIMM_GOAL_INFO> Read = Goals ();
  ASSERT_EQ (Read.size (), 2u);
  for (const DIMM_GOAL_INFO &G : Read) {
    EXPECT_EQ (G.VolatileSize, 64 * kGiB);
    EXPECT_EQ (G.RegionGoalCount, 0u);
  }
}

// Lines without an App Direct set (index 0) do not make a socket
// interleaved: one module's own set stays a set of its own.
TEST_F (GoalOpsTest, LinesWithoutASetDoNotInterleave) {
  UseDescription ("sockets = 1\ncontrollers = 1\nchannels = 3\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Text = "#\r\n0,1,128,64,64,1065024,1,0,0,0\r\n0,17,128,128,0,0,0,0,0,0\r\n"
                           "0,33,128,128,0,0,0,0,0,0\r\n";
  const drivertest::StatusPtr Status = drivertest::NewStatus ();
  ASSERT_EQ (mpThis->LoadGoalConfig (mpThis, nullptr, 0, nullptr, 0, Text.c_str (), Status.get ()), EFI_SUCCESS)
    << Status->GeneralStatus;
  UINT32 Made = 0;
  for (const DIMM_GOAL_INFO &G : Goals ()) {
    Made += G.RegionGoalCount;
    for (UINT32 Slot = 0; Slot < G.RegionGoalCount; Slot++) {
      EXPECT_EQ (G.NumberOfInterleavedDimms[Slot], 1) << G.DimmHandle;
      EXPECT_EQ (G.InterleaveSetType[Slot], REGION_GOAL_NOT_INTERLEAVED) << G.DimmHandle;
    }
  }
  EXPECT_EQ (Made, 3u);
}

}  // namespace
