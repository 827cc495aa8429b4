// The firmware update operation and the firmware-management instance,
// against the simulated platform: image files built here from the header
// layout, the version rules, what is sent, what the module stages and what
// its reboot activates.

#include "DriverFixture.h"
#include "support/FwImageSupport.h"

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/PlatformIds.h>
#include <core/FwCmdTransport.h>
#include <driver/FirmwareManagement.h>
#include <driver/FwUpdateOps.h>
#include <shim/FileSystem.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using drivertest::DriverFixture;

NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

// The running firmware every module of these tests has.
constexpr UINT8  kProduct  = 2;
constexpr UINT8  kRevision = 2;
constexpr UINT8  kSecurity = 1;
constexpr UINT16 kBuild    = 1553;
constexpr UINT16 kRid      = 0x0010;

// An image file's fields; the defaults make an image equal to the running firmware.
struct ImageFields : testsupport::FwImageFields {
  ImageFields () {
    Product  = kProduct;
    Revision = kRevision;
    Security = kSecurity;
    Build    = kBuild;
    Rid      = kRid;
  }
};

std::vector<UINT8> MakeImage (const ImageFields &S) { return testsupport::MakeFwImage (S); }

std::u16string Text (const CHAR16 *p) { return p == nullptr ? std::u16string () : std::u16string (p); }

// The 0x09:0x00 requests a device saw.
std::vector<sim::TrafficEntry> UpdatePackets (UINT16 Handle) {
  std::vector<sim::TrafficEntry> Result;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    if (E.DeviceHandle == Handle && E.Opcode == PtUpdateFw && E.SubOpcode == SubopUpdateFw) {
      Result.push_back (E);
    }
  }
  return Result;
}

size_t CountSent (UINT16 Handle, UINT8 Opcode, UINT8 SubOpcode) {
  size_t Count = 0;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    Count += E.DeviceHandle == Handle && E.Opcode == Opcode && E.SubOpcode == SubOpcode;
  }
  return Count;
}

class FwUpdateOpsTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  // Every module runs kProduct.kRevision.kSecurity.kBuild; Edit changes more.
  template <class F>
  static void Modules (F Edit) {
    EditModules ([&] (sim::PmemModule &M) {
      M.FwProduct            = kProduct;
      M.FwRevision           = kRevision;
      M.FwSecurity           = kSecurity;
      M.FwBuild              = kBuild;
      M.ControllerRevisionId = kRid;
      Edit (M);
    });
  }
  static void Modules () {
    Modules ([] (sim::PmemModule &) {});
  }

  std::u16string WriteFile (const std::vector<UINT8> &Bytes, const std::string &Name = "image.bin") {
    const std::string Path = mFiles.Path (Name);
    std::ofstream     Out (Path, std::ios::binary | std::ios::trunc);
    Out.write (reinterpret_cast<const char *> (Bytes.data ()), static_cast<std::streamsize> (Bytes.size ()));
    return std::u16string (Path.begin (), Path.end ());
  }

  static UINT16 IdOf (size_t Index) { return SimPlatform ().Modules.at (Index).PhysicalId; }
  static UINT16 HandleOf (size_t Index) {
    return sim::ShortHandle (SimPlatform ().Topo, SimPlatform ().Modules.at (Index));
  }
  static UINT32 FullHandleOf (size_t Index) { return FindDimm (IdOf (Index))->DeviceHandle; }

  static bool ModuleHas (COMMAND_STATUS *pStatus, size_t Index, NVM_STATUS Code) {
    return IsSetNvmStatus (GetObjectStatus (pStatus, FullHandleOf (Index)), Code);
  }

  // One module, examined or updated.
  EFI_STATUS Run (size_t Index, const std::u16string &File, BOOLEAN Examine, BOOLEAN Force, COMMAND_STATUS *pStatus,
                  FW_IMAGE_INFO *pInfo = nullptr) {
    UINT16 Id = IdOf (Index);
    return UpdateFw (This, &Id, 1, File.c_str (), nullptr, Examine, Force, FALSE, FALSE, pInfo, pStatus);
  }

  testsupport::TemporaryDirectory mFiles{ "dimcfg-fwupdate-" };
};

// --- Version rules ------------------------------------------------------------

TEST_F (FwUpdateOpsTest, ExamineAppliesTheVersionRules) {
  struct Case {
    const char     *Name;
    ImageFields      Image;
    bool           Force;
    bool           SvnDowngradeEnabled;
    NVM_STATUS     ModuleStatus;
    NVM_STATUS     General;
    const char16_t *Details;
  };
  auto Img = [] (auto Edit) {
    ImageFields S;
    Edit (S);
    return S;
  };
  const Case Cases[] = {
    { "equal version", {}, false, false, 61, 0, u"" },
    { "newer build", Img ([] (ImageFields &S) { S.Build = kBuild + 1; }), false, false, 61, 0, u"" },
    { "older build", Img ([] (ImageFields &S) { S.Build = kBuild - 1; }), false, false, 63, 67, u"" },
    { "older build forced", Img ([] (ImageFields &S) { S.Build = kBuild - 1; }), true, false, 61, 0, u"" },
    { "other product", Img ([] (ImageFields &S) { S.Product = kProduct + 1; }), false, false, 66, 66,
      u"Details: Product number mismatch" },
    { "other product forced", Img ([] (ImageFields &S) { S.Product = kProduct + 1; }), true, false, 66, 66,
      u"Details: Product number mismatch" },
    { "lower revision", Img ([] (ImageFields &S) { S.Revision = kRevision - 1; }), false, false, 66, 66,
      u"Details: Revision number mismatch" },
    { "lower security, downgrade not enabled", Img ([] (ImageFields &S) { S.Security = kSecurity - 1; }), false,
      false, 66, 66, u"Details: SVNDE is not enabled" },
    { "lower security, not enabled, forced", Img ([] (ImageFields &S) { S.Security = kSecurity - 1; }), true, false,
      66, 66, u"Details: SVNDE is not enabled" },
    { "lower security, enabled", Img ([] (ImageFields &S) { S.Security = kSecurity - 1; }), false, true, 63, 67, u"" },
    { "lower security, enabled, forced", Img ([] (ImageFields &S) { S.Security = kSecurity - 1; }), true, true, 61, 0,
      u"" },
    { "interface 1.1", Img ([] (ImageFields &S) { S.FisMajor = 0x01; S.FisMinor = 0x01; }), false, false, 65, 65, u"" },
    { "interface 1.2", Img ([] (ImageFields &S) { S.FisMajor = 0x01; S.FisMinor = 0x02; }), false, false, 61, 0, u"" },
    { "interface 3.0", Img ([] (ImageFields &S) { S.FisMajor = 0x03; S.FisMinor = 0x00; }), false, false, 61, 0, u"" },
    { "interface 4.0", Img ([] (ImageFields &S) { S.FisMajor = 0x04; S.FisMinor = 0x00; }), false, false, 65, 65, u"" },
    { "interface 0.9", Img ([] (ImageFields &S) { S.FisMajor = 0x00; S.FisMinor = 0x09; }), false, false, 65, 65, u"" },
    { "other controller revision", Img ([] (ImageFields &S) { S.Rid = 0x0011; }), false, false, 59, 59,
      u"Details: Can't use S1, 0x0011on S0, 0x0010" },
  };
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    if (C.SvnDowngradeEnabled) {
      SimPlatform ().Modules[0].Bsr |= BSR_SVN_DOWNGRADE_ENABLED;
    } else {
      SimPlatform ().Modules[0].Bsr &= ~static_cast<uint64_t> (BSR_SVN_DOWNGRADE_ENABLED);
    }
    sim::ClearTraffic ();
    StatusPtr  Status = NewStatus ();
    EFI_STATUS Rc     = Run (0, WriteFile (MakeImage (C.Image)), TRUE, C.Force, Status.get ());
    EXPECT_EQ (Rc, C.General == 0 ? EFI_SUCCESS : EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    EXPECT_TRUE (ModuleHas (Status.get (), 0, C.ModuleStatus));
    EXPECT_EQ (Text (Status->StatusDetails), C.Details);
    // Examining never sends the image.
    EXPECT_TRUE (UpdatePackets (HandleOf (0)).empty ());
    EXPECT_FALSE (SimPlatform ().Modules[0].Staged);
  }
}

TEST_F (FwUpdateOpsTest, ASecurityDowngradeIsRefusedWhenTheBootStatusCannotBeRead) {
  Modules ();
  sim::Fault F;
  F.DeviceHandle = HandleOf (0);
  F.Opcode       = PtEmulatedBiosCommands;
  F.SubOpcode    = SubopGetBSR;
  F.Kind         = sim::FaultKind::NoResponse;
  SimPlatform ().Faults.push_back (F);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ImageFields S;
  S.Security       = kSecurity - 1;
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (Run (0, WriteFile (MakeImage (S)), FALSE, TRUE, Status.get ()), EFI_ABORTED);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_FAILED);
  EXPECT_TRUE (ModuleHas (Status.get (), 0, NVM_ERR_COMMAND_FAILED));
  EXPECT_TRUE (UpdatePackets (HandleOf (0)).empty ());
}

TEST_F (FwUpdateOpsTest, ExamineFillsTheImageInformation) {
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ImageFields S;
  S.Build = 1602;
  StatusPtr     Status = NewStatus ();
  FW_IMAGE_INFO Info;
  std::memset (&Info, 0, sizeof (Info));
  ASSERT_EQ (Run (0, WriteFile (MakeImage (S)), TRUE, FALSE, Status.get (), &Info), EFI_SUCCESS);
  EXPECT_EQ (Info.Build, 1602);
  EXPECT_EQ (Info.SecurityVersion, kSecurity);
  EXPECT_EQ (Info.Revision, kRevision);
  EXPECT_EQ (Info.Product, kProduct);
  EXPECT_EQ (Info.ImageType, 0x07);
  EXPECT_EQ (Info.HeaderWord16, static_cast<UINT32> (IMAGE_VENDOR_ID));
  EXPECT_EQ (Info.HeaderWord20, 0x11223344u);
  EXPECT_EQ (Info.HeaderWord24, 0x55667788u);
}

// --- Update through the simulated platform -----------------------------------

TEST_F (FwUpdateOpsTest, UpdateStagesTheImageAndTheRebootActivatesIt) {
  struct Case {
    const char *Name;
    bool        DdrtDown;
    UINT32      Transport;
    UINT32      Payload;
    size_t      Packets;
  };
  const Case Cases[] = {
    { "small packets", false, FisTransportAuto, FisPayloadSmall, 4096 / 64 },
    { "large payload", false, FisTransportDdrt, FisPayloadLarge, 1 },
    { "over SMBus", true, FisTransportAuto, FisPayloadAuto, 4096 / 64 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    Modules ([&] (sim::PmemModule &M) { M.DdrtDown = C.DdrtDown; });
    SetTransportAttributes (C.Transport, C.Payload);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    sim::ClearTraffic ();

    ImageFields S;
    S.Build                       = 1620;
    const std::vector<UINT8> Bytes = MakeImage (S);
    StatusPtr Status              = NewStatus ();
    EXPECT_EQ (Run (0, WriteFile (Bytes), FALSE, FALSE, Status.get ()), EFI_SUCCESS);
    EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
    EXPECT_TRUE (ModuleHas (Status.get (), 0, NVM_SUCCESS_FW_RESET_REQUIRED));
    EXPECT_FALSE (ModuleHas (Status.get (), 0, NVM_SUCCESS_IMAGE_EXAMINE_OK));
    EXPECT_FALSE (ModuleHas (Status.get (), 0, NVM_OPERATION_IN_PROGRESS));
    EXPECT_TRUE (FindDimm (IdOf (0))->FwImageStaged);

    // In order: the image information of the size limit, then the image.
    // The module information read also reads the configuration data once
    // (06:01), and large payloads go through FD:00-02; both are left out.
    std::vector<std::pair<UINT8, UINT8>> Sent;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      if (E.DeviceHandle == HandleOf (0) && !(E.Opcode == PtGetAdminFeatures && E.SubOpcode == SubopPlatformDataInfo) &&
          !(E.Opcode == PtEmulatedBiosCommands && E.SubOpcode <= SubopReadLPOutputMB)) {
        Sent.emplace_back (E.Opcode, E.SubOpcode);
      }
    }
    std::vector<std::pair<UINT8, UINT8>> Expected{ { PtGetLog, SubopFirmwareImageInfo } };
    Expected.insert (Expected.end (), C.Packets, { PtUpdateFw, SubopUpdateFw });
    EXPECT_EQ (Sent, Expected);
    const std::vector<sim::TrafficEntry> Packets = UpdatePackets (HandleOf (0));
    ASSERT_EQ (Packets.size (), C.Packets);
    for (size_t I = 0; I < Packets.size (); I++) {
      EXPECT_EQ (Packets[I].OverSmbus, C.DdrtDown);
      const UINT16 Word  = static_cast<UINT16> (Packets[I].Input[0] | (Packets[I].Input[1] << 8));
      const UINT16 Phase = I == 0 ? 0 : (I + 1 == Packets.size () ? 2 : 1);
      EXPECT_EQ (Word, static_cast<UINT16> ((I << 2) | Phase)) << "packet " << I;
      EXPECT_EQ (Packets[I].Input[2], C.Packets == 1 ? 0 : 1);
      if (C.Packets > 1) {
        EXPECT_EQ (std::memcmp (Packets[I].Input.data () + 4, Bytes.data () + I * 64, 64), 0) << "packet " << I;
      }
    }
    // The other modules were not addressed.
    EXPECT_TRUE (UpdatePackets (HandleOf (1)).empty ());

    const sim::PmemModule &M = SimPlatform ().Modules[0];
    EXPECT_TRUE (M.Staged);
    EXPECT_EQ (M.StagedBuild, 1620);
    EXPECT_EQ (M.FwBuild, kBuild);

    ASSERT_EQ (Stop (), EFI_SUCCESS);
    sim::Reboot ();
    ASSERT_EQ (Start (), EFI_SUCCESS);
    EXPECT_FALSE (SimPlatform ().Modules[0].Staged);
    EXPECT_EQ (FindDimm (IdOf (0))->FwVer.FwBuild, 1620);
    EXPECT_FALSE (FindDimm (IdOf (0))->FwImageStaged);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (FwUpdateOpsTest, ASecondImageBeforeThePowerCycleIsRefusedAsAlreadyStaged) {
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  ImageFields S;
  S.Build = 1600;
  {
    StatusPtr Status = NewStatus ();
    ASSERT_EQ (Run (0, WriteFile (MakeImage (S)), FALSE, FALSE, Status.get ()), EFI_SUCCESS);
  }
  S.Build = 1601;
  StatusPtr Status = NewStatus ();
  EXPECT_EQ (Run (0, WriteFile (MakeImage (S), "second.bin"), FALSE, FALSE, Status.get ()), EFI_ABORTED);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_FW_ALREADY_STAGED);
  EXPECT_TRUE (ModuleHas (Status.get (), 0, NVM_ERR_FW_ALREADY_STAGED));
  EXPECT_FALSE (ModuleHas (Status.get (), 0, NVM_SUCCESS_IMAGE_EXAMINE_OK));
  EXPECT_EQ (SimPlatform ().Modules[0].StagedBuild, 1600);
}

TEST_F (FwUpdateOpsTest, TransferFailuresAreExplainedByTheRunningLongOperation) {
  struct Case {
    const char                        *Name;
    sim::FaultKind                    Kind;
    UINT16                            FisStatus;
    int32_t                           Remaining;
    std::optional<sim::LongOperation> LongOp;   // what 08:04 reports
    NVM_STATUS                        Expected;  // 1: staged after the retries
    size_t                            ScrubQueries;
  };
  auto Running = [] (UINT8 Opcode, UINT8 SubOpcode) {
    return sim::LongOperation{ true, Opcode, SubOpcode, 0, 100, 30 };
  };
  const Case Cases[] = {
    { "three busy answers, then accepted", sim::FaultKind::Busy, 0, 3, std::nullopt, NVM_SUCCESS_FW_RESET_REQUIRED,
      3 },
    { "busy throughout", sim::FaultKind::Busy, 0, -1, std::nullopt, NVM_ERR_BUSY_DEVICE, 9 },
    { "no response", sim::FaultKind::NoResponse, 0, -1, std::nullopt, NVM_ERR_COMMAND_FAILED, 0 },
    { "device error", sim::FaultKind::FirmwareStatus, 2, -1, std::nullopt, NVM_ERR_COMMAND_FAILED, 0 },
    { "device error while scrubbing", sim::FaultKind::FirmwareStatus, 2, -1, Running (0x05, 0x04),
      NVM_ERR_ARS_IN_PROGRESS, 0 },
    { "device error while updating", sim::FaultKind::FirmwareStatus, 2, -1, Running (0x09, 0x00),
      NVM_ERR_FW_UPDATE_IN_PROGRESS, 0 },
    { "device error while overwriting", sim::FaultKind::FirmwareStatus, 2, -1, Running (0x03, 0x01),
      NVM_ERR_OVERWRITE_IN_PROGRESS, 0 },
    { "device error during another operation", sim::FaultKind::FirmwareStatus, 2, -1, Running (0x08, 0x02),
      NVM_ERR_UNKNOWN_LONG_OP_IN_PROGRESS, 0 },
    { "device error, operation finished", sim::FaultKind::FirmwareStatus, 2, -1,
      sim::LongOperation{ true, 0x05, 0x04, 0, 0, 0 }, NVM_ERR_COMMAND_FAILED, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    Modules ([&] (sim::PmemModule &M) {
      if (C.LongOp) {
        M.LongOp = *C.LongOp;
      }
    });
    sim::Fault F;
    F.DeviceHandle = HandleOf (0);
    F.Opcode       = PtUpdateFw;
    F.SubOpcode    = SubopUpdateFw;
    F.Kind         = C.Kind;
    F.Status       = C.FisStatus;
    F.Remaining    = C.Remaining;
    SimPlatform ().Faults.push_back (F);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    sim::ClearTraffic ();

    ImageFields S;
    S.Build          = 1600;
    StatusPtr Status = NewStatus ();
    const EFI_STATUS Rc = Run (0, WriteFile (MakeImage (S)), FALSE, FALSE, Status.get ());
    const bool       Staged = C.Expected == NVM_SUCCESS_FW_RESET_REQUIRED;
    EXPECT_EQ (Rc, Staged ? EFI_SUCCESS : EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, Staged ? NVM_SUCCESS : C.Expected);
    EXPECT_TRUE (ModuleHas (Status.get (), 0, C.Expected));
    EXPECT_EQ (SimPlatform ().Modules[0].Staged, Staged);
    EXPECT_EQ (CountSent (HandleOf (0), PtGetFeatures, SubopAddressRangeScrub), C.ScrubQueries);
    // Only a failed transfer asks for the long operation.
    EXPECT_EQ (CountSent (HandleOf (0), PtGetLog, SubopLongOperationStat), Staged ? 0u : 1u);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (FwUpdateOpsTest, UpdateWithAVersionRefusalOnEveryModuleReportsTheRefusal) {
  struct Case {
    const char *Name;
    ImageFields   Image;
    bool        Force;
    NVM_STATUS  ModuleStatus;
    NVM_STATUS  General;
  };
  ImageFields OtherProduct;
  OtherProduct.Product = kProduct + 1;
  ImageFields OldFis;
  OldFis.FisMajor = 0x01;
  OldFis.FisMinor = 0x00;
  ImageFields Older;
  Older.Build = kBuild - 1;
  const Case Cases[] = {
    { "product mismatch", OtherProduct, false, 66, 66 },
    { "product mismatch forced", OtherProduct, true, 66, 66 },
    { "interface too old", OldFis, false, 65, 65 },
    { "downgrade without force", Older, false, 63, 67 },
  };
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UINT16 Ids[] = { IdOf (0), IdOf (1) };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    const std::u16string File = WriteFile (MakeImage (C.Image));
    EXPECT_EQ (UpdateFw (This, Ids, 2, File.c_str (), nullptr, FALSE, C.Force, FALSE, FALSE, nullptr, Status.get ()),
               EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    EXPECT_TRUE (ModuleHas (Status.get (), 0, C.ModuleStatus));
    EXPECT_TRUE (ModuleHas (Status.get (), 1, C.ModuleStatus));
    EXPECT_TRUE (UpdatePackets (HandleOf (0)).empty ());
    EXPECT_TRUE (UpdatePackets (HandleOf (1)).empty ());
  }
}

TEST_F (FwUpdateOpsTest, OneRefusedModuleDoesNotStopTheOthers) {
  Modules ([] (sim::PmemModule &M) {
    if (M.PhysicalId == sim::DefaultPlatform ().Modules[1].PhysicalId) {
      M.ControllerRevisionId = 0x0020;
    }
  });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UINT16 Ids[] = { IdOf (0), IdOf (1) };
  ImageFields S;
  S.Build                  = 1600;
  const std::u16string File = WriteFile (MakeImage (S));
  StatusPtr Status         = NewStatus ();
  EXPECT_EQ (UpdateFw (This, Ids, 2, File.c_str (), nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, Status.get ()),
             EFI_SUCCESS);
  EXPECT_TRUE (ModuleHas (Status.get (), 0, NVM_SUCCESS_FW_RESET_REQUIRED));
  EXPECT_TRUE (ModuleHas (Status.get (), 1, NVM_ERR_IMAGE_NOT_COMPATIBLE_WITH_DIMM));
  EXPECT_TRUE (SimPlatform ().Modules[0].Staged);
  EXPECT_FALSE (SimPlatform ().Modules[1].Staged);
  EXPECT_TRUE (UpdatePackets (HandleOf (1)).empty ());
}

// --- The file and the arguments ----------------------------------------------

TEST_F (FwUpdateOpsTest, RefusedFilesAreNotSent) {
  struct Case {
    const char     *Name;
    ImageFields      Image;
    uint16_t       MaxImage4K;
    bool           Examine;
    const char16_t *Details;
  };
  auto Img = [] (auto Edit) {
    ImageFields S;
    Edit (S);
    return S;
  };
  const Case Cases[] = {
    { "wrong vendor", Img ([] (ImageFields &S) { S.Vendor = IMAGE_VENDOR_ID + 1; }), 256, false,
      u"Details: Vendor not compatible" },
    { "wrong module type", Img ([] (ImageFields &S) { S.ModuleType = 5; }), 256, true,
      u"Details: Module type not compatible" },
    { "larger than the module takes", Img ([] (ImageFields &S) { S.Size = 8192; }), 1, false,
      u"Details: The file is too large" },
    // The module's word names 256 MiB; a transfer carries at most 1 MiB.
    { "larger than a transfer carries", Img ([] (ImageFields &S) { S.Size = 1024 * 1024 + 64; }), 0xFFFF, false,
      u"Details: The file is too large" },
    { "not a multiple of 64 bytes", Img ([] (ImageFields &S) { S.Size = 4096 + 1; }), 256, false,
      u"Details: Wrong data size - buffer not aligned" },
    { "shorter than a header", Img ([] (ImageFields &S) { S.Size = 100; }), 256, false,
      u"Details: The file is too small" },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    Modules ([&] (sim::PmemModule &M) { M.MaxImage4K = C.MaxImage4K; });
    ASSERT_EQ (Start (), EFI_SUCCESS);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (Run (0, WriteFile (MakeImage (C.Image)), C.Examine, FALSE, Status.get ()), EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
    EXPECT_TRUE (ModuleHas (Status.get (), 0, NVM_ERR_IMAGE_FILE_NOT_VALID));
    EXPECT_EQ (Text (Status->StatusDetails), C.Details);
    EXPECT_TRUE (UpdatePackets (HandleOf (0)).empty ());
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
}

TEST_F (FwUpdateOpsTest, ArgumentAndTargetChecksEndBeforeTheFileIsRead) {
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::u16string Good    = WriteFile (MakeImage ({}));
  const std::u16string Missing = std::u16string (Good) + u".missing";
  UINT16               Id      = IdOf (0);
  UINT16               Unknown = 0x7777;
  struct Case {
    const char              *Name;
    NVMDIMM_CONFIG_PROTOCOL *pThis;
    UINT16                  *pIds;
    UINT32                  Count;
    const CHAR16            *pFile;
    BOOLEAN                 FlashSpi;
    NVM_STATUS              General;
  };
  const Case Cases[] = {
    { "no protocol", nullptr, &Id, 1, Good.c_str (), FALSE, NVM_ERR_INVALID_PARAMETER },
    { "ids missing", This, nullptr, 1, Good.c_str (), FALSE, NVM_ERR_INVALID_PARAMETER },
    { "no file name", This, &Id, 1, nullptr, FALSE, NVM_ERR_FW_UPDATE_NO_FILE },
    { "flash SPI", This, &Id, 1, Good.c_str (), TRUE, NVM_ERR_SPI_RECOVERY_NOT_SUPPORTED },
    { "unknown module", This, &Unknown, 1, Good.c_str (), FALSE, NVM_ERR_DIMM_NOT_FOUND },
    { "missing file", This, &Id, 1, Missing.c_str (), FALSE, NVM_ERR_FILE_NOT_FOUND },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    sim::ClearTraffic ();
    StatusPtr Status = NewStatus ();
    EXPECT_EQ (UpdateFw (C.pThis, C.pIds, C.Count, C.pFile, nullptr, FALSE, FALSE, FALSE, C.FlashSpi, nullptr,
                         Status.get ()),
               EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, C.General);
    // Nothing reaches a module before the file has been looked at.
    EXPECT_TRUE (sim::Traffic ().empty ());
  }
  EXPECT_EQ (UpdateFw (This, &Id, 1, Good.c_str (), nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, nullptr),
             EFI_INVALID_PARAMETER);
}

TEST_F (FwUpdateOpsTest, ModulesOfDifferentDeviceIdsOrWithoutAMaximumAreRefused) {
  const UINT16 Second = sim::DefaultPlatform ().Modules[1].PhysicalId;
  {
    Modules ([&] (sim::PmemModule &M) {
      if (M.PhysicalId == Second) {
        M.SubsystemDeviceId = SUBSYSTEM_DEVICE_ID_GEN3;
      }
    });
    ASSERT_EQ (Start (), EFI_SUCCESS);
    sim::ClearTraffic ();
    UINT16               Ids[] = { IdOf (0), IdOf (1) };
    const std::u16string File  = WriteFile (MakeImage ({}));
    StatusPtr            Status = NewStatus ();
    EXPECT_EQ (UpdateFw (This, Ids, 2, File.c_str (), nullptr, TRUE, FALSE, FALSE, FALSE, nullptr, Status.get ()),
               EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_FW_UPDATE_MIXED_DEVICE_IDS);
    EXPECT_EQ (CountSent (HandleOf (0), PtGetLog, SubopFirmwareImageInfo), 0u);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }
  {
    Modules ([] (sim::PmemModule &M) { M.MaxImage4K = 0; });
    ASSERT_EQ (Start (), EFI_SUCCESS);
    UINT16               Ids[] = { IdOf (0), IdOf (1) };
    const std::u16string File  = WriteFile (MakeImage ({}));
    StatusPtr            Status = NewStatus ();
    EXPECT_EQ (UpdateFw (This, Ids, 2, File.c_str (), nullptr, FALSE, FALSE, FALSE, FALSE, nullptr, Status.get ()),
               EFI_ABORTED);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
    EXPECT_EQ (GetObjectStatus (Status.get (), FullHandleOf (0)), nullptr);
    EXPECT_TRUE (UpdatePackets (HandleOf (0)).empty ());
  }
}

// --- Firmware-management instance --------------------------------------------

class FirmwareManagementTest : public FwUpdateOpsTest {
protected:
  void TearDown () override {
    for (DIMM_UEFI_DATA &E : gDimmsUefiData) {
      if (E.pFirmwareManagement == &mInstance) {
        E.pFirmwareManagement = nullptr;
      }
    }
    FwUpdateOpsTest::TearDown ();
  }

  // Puts a copy of the template into the first module's entry.
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL *Install () {
    mInstance                          = gNvmDimmFirmwareManagementProtocol;
    gDimmsUefiData[0].pFirmwareManagement = &mInstance;
    return &mInstance;
  }

  EFI_FIRMWARE_MANAGEMENT_PROTOCOL mInstance{};
};

TEST_F (FirmwareManagementTest, GetImageInfoSizesAndDescribesTheRunningFirmware) {
  Modules ([] (sim::PmemModule &M) { M.FwBuild = 0x1234; });
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL *pFmp = Install ();
  DIMM                             *pDimm = gDimmsUefiData[0].pDimm;
  ASSERT_NE (pDimm, nullptr);

  std::vector<UINT64> Buffer (FW_MGMT_IMAGE_INFO_SIZE / 8 + 1);
  auto *pInfo = reinterpret_cast<EFI_FIRMWARE_IMAGE_DESCRIPTOR *> (Buffer.data ());
  struct Case {
    const char                    *Name;
    EFI_FIRMWARE_IMAGE_DESCRIPTOR *pBuffer;
    UINTN                         Size;
    EFI_STATUS                    Expected;
    UINTN                         SizeAfter;
  };
  const Case Cases[] = {
    { "size query", nullptr, 0, EFI_BUFFER_TOO_SMALL, FW_MGMT_IMAGE_INFO_SIZE },
    { "small size without a buffer", nullptr, 100, EFI_BUFFER_TOO_SMALL, FW_MGMT_IMAGE_INFO_SIZE },
    { "full size without a buffer", nullptr, FW_MGMT_IMAGE_INFO_SIZE, EFI_INVALID_PARAMETER,
      FW_MGMT_IMAGE_INFO_SIZE },
    { "buffer too small", pInfo, FW_MGMT_IMAGE_INFO_SIZE - 1, EFI_BUFFER_TOO_SMALL, FW_MGMT_IMAGE_INFO_SIZE },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    UINTN Size = C.Size;
    EXPECT_EQ (pFmp->GetImageInfo (pFmp, &Size, C.pBuffer, nullptr, nullptr, nullptr, nullptr, nullptr), C.Expected);
    EXPECT_EQ (Size, C.SizeAfter);
  }
  UINTN Size = FW_MGMT_IMAGE_INFO_SIZE;
  EXPECT_EQ (pFmp->GetImageInfo (nullptr, &Size, pInfo, nullptr, nullptr, nullptr, nullptr, nullptr),
             EFI_INVALID_PARAMETER);
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL Loose = gNvmDimmFirmwareManagementProtocol;
  EXPECT_EQ (Loose.GetImageInfo (&Loose, &Size, pInfo, nullptr, nullptr, nullptr, nullptr, nullptr),
             EFI_INVALID_PARAMETER);

  UINT32  DescriptorVersion = 0;
  UINT8   DescriptorCount   = 0;
  UINTN   DescriptorSize    = 0;
  UINT32  PackageVersion    = 0;
  CHAR16 *pPackageName      = nullptr;
  ASSERT_EQ (pFmp->GetImageInfo (pFmp, &Size, pInfo, &DescriptorVersion, &DescriptorCount, &DescriptorSize,
                                 &PackageVersion, &pPackageName),
             EFI_SUCCESS);
  const UINT8 *pBytes = reinterpret_cast<const UINT8 *> (pInfo);
  EXPECT_EQ (pInfo->ImageIndex, 1);
  EXPECT_EQ (pInfo->ImageId, 1u);
  EXPECT_EQ (reinterpret_cast<const UINT8 *> (pInfo->ImageIdName), pBytes + 120);
  EXPECT_EQ (Text (pInfo->ImageIdName), u"Tavix persistent memory");
  EXPECT_EQ (reinterpret_cast<const UINT8 *> (pInfo->VersionName), pBytes + 632);
  EXPECT_EQ (Text (pInfo->VersionName), u"02.02.01.4660");
  EXPECT_EQ (pInfo->Version, 0x34010202u);
  EXPECT_EQ (pInfo->Size, 0xC5000u);
  EXPECT_EQ (pInfo->AttributesSupported, 0xBu);
  EXPECT_EQ (pInfo->AttributesSetting, 0xBu);
  EXPECT_EQ (pInfo->Compatibilities, pDimm->FwApiMajor);
  EXPECT_EQ (DescriptorVersion, 1u);
  EXPECT_EQ (DescriptorCount, 1);
  EXPECT_EQ (DescriptorSize, 1144u);
  EXPECT_EQ (PackageVersion, 0xFFFFFFFEu);
  EXPECT_EQ (Text (pPackageName), u"02.02.01.4660");
  ReleasePool (pPackageName);

  UINT32  NameMax      = 9;
  UINT64  Supported    = 0;
  UINT64  Setting      = 0;
  pPackageName         = nullptr;
  PackageVersion       = 0;
  ASSERT_EQ (pFmp->GetPackageInfo (pFmp, &PackageVersion, &pPackageName, &NameMax, &Supported, &Setting), EFI_SUCCESS);
  EXPECT_EQ (PackageVersion, 0xFFFFFFFEu);
  EXPECT_EQ (Text (pPackageName), u"02.02.01.4660");
  EXPECT_EQ (NameMax, 0u);
  EXPECT_EQ (Supported, 3u);
  EXPECT_EQ (Setting, 3u);
  ReleasePool (pPackageName);
  EXPECT_EQ (pFmp->GetPackageInfo (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pFmp->GetImage (pFmp, 1, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ (pFmp->CheckImage (pFmp, 1, nullptr, 0, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ (pFmp->SetPackageInfo (pFmp, nullptr, 0, nullptr, 0, nullptr), EFI_UNSUPPORTED);
}

std::vector<UINTN> gProgress;

EFI_STATUS EFIAPI RecordProgress (UINTN Completion) {
  gProgress.push_back (Completion);
  return EFI_SUCCESS;
}

TEST_F (FirmwareManagementTest, SetImageChecksTheVersionAndStagesTheImage) {
  Modules ();
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EFI_FIRMWARE_MANAGEMENT_PROTOCOL *pFmp = Install ();
  ASSERT_NE (gDimmsUefiData[0].pDimm, nullptr);
  const sim::PmemModule *pModule = SimModule (gDimmsUefiData[0].pDimm->DimmID);
  ASSERT_NE (pModule, nullptr);
  ImageFields Older;
  Older.Build = kBuild - 1;
  const std::vector<UINT8> OlderImage = MakeImage (Older);
  const UINT8              ForceOn    = 1;
  std::vector<UINT8>       Tiny (127);
  std::vector<UINT8>       Huge (0xC5000 + 64);
  struct Case {
    const char               *Name;
    const std::vector<UINT8> *pImage;
    const UINT8              *pVendorCode;
    EFI_STATUS               Expected;
    const char16_t           *AbortReason;   // nullptr: none given
    bool                     Staged;
  };
  const Case Cases[] = {
    { "shorter than a header", &Tiny, nullptr, EFI_ABORTED, u"Error: Invalid image file.", false },
    { "too large", &Huge, nullptr, EFI_ABORTED, u"Error: The image size is too large.", false },
    { "downgrade without force", &OlderImage, nullptr, EFI_ABORTED,
      u"Error: Firmware version too low. Force required.", false },
    { "downgrade forced", &OlderImage, &ForceOn, EFI_SUCCESS, nullptr, true },
    { "a second image before the power cycle", &OlderImage, &ForceOn, EFI_ABORTED,
      u"A firmware image is already staged for execution. A power cycle is required before another can be staged.",
      true },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    gProgress.clear ();
    CHAR16 *pReason = nullptr;
    EXPECT_EQ (pFmp->SetImage (pFmp, 1, C.pImage->data (), C.pImage->size (), C.pVendorCode, RecordProgress, &pReason),
               C.Expected);
    if (C.AbortReason == nullptr) {
      EXPECT_EQ (pReason, nullptr);
    } else {
      EXPECT_EQ (Text (pReason), C.AbortReason);
    }
    ReleasePool (pReason);
    EXPECT_EQ (pModule->Staged, C.Staged);
    // Progress starts once the size is accepted.
    EXPECT_EQ (gProgress, C.pImage == &OlderImage ? std::vector<UINTN>{ 0 } : std::vector<UINTN>{});
  }
  EXPECT_EQ (pModule->StagedBuild, kBuild - 1);
  CHAR16 *pReason = nullptr;
  EXPECT_EQ (pFmp->SetImage (pFmp, 2, OlderImage.data (), OlderImage.size (), nullptr, nullptr, &pReason),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (pFmp->SetImage (pFmp, 1, nullptr, 4096, nullptr, nullptr, &pReason), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pFmp->SetImage (pFmp, 1, OlderImage.data (), OlderImage.size (), nullptr, nullptr, nullptr),
             EFI_INVALID_PARAMETER);
}

}  // namespace
