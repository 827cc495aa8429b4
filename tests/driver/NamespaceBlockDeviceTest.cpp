// A namespace as a block device: the block and byte access beneath it, the
// installation and removal of its protocols (over the emulated boot services
// and over a recording stand-in that serves them), the block-I/O argument
// checks, and whole reads and writes through a BTT on an in-memory namespace.

#include "DriverFixture.h"

#include <Library/BaseLib.h>
#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>
#include <core/NamespaceBlockAccess.h>
#include <driver/NamespaceBlockDevice.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;

constexpr UINT64  kBttSize = BTT_MIN_SIZE;

const EFI_GUID  kGuid = { 0x0A0B0C0D, 0x1122, 0x3344, { 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC } };

// Boot services that serve the protocol calls and record them. Each call
// answers the status queued for it, or success.
struct RecordingServices {
  static inline std::vector<std::string>  Calls;
  static inline std::vector<EFI_HANDLE>   CloseHandles;
  static inline std::vector<EFI_STATUS>   CloseResults;
  static inline EFI_STATUS                InstallResult      = EFI_SUCCESS;
  static inline EFI_STATUS                InstallMultiResult = EFI_SUCCESS;
  static inline EFI_STATUS                OpenResult         = EFI_SUCCESS;
  static inline EFI_STATUS                UninstallResult    = EFI_SUCCESS;

  static inline const EFI_HANDLE  kNewHandle = (EFI_HANDLE)(UINTN)0x5000;

  static void Reset () {
    Calls.clear ();
    CloseHandles.clear ();
    CloseResults.clear ();
    InstallResult = InstallMultiResult = OpenResult = UninstallResult = EFI_SUCCESS;
  }

  static EFI_STATUS EFIAPI Install (EFI_HANDLE *pHandle, EFI_GUID *, EFI_INTERFACE_TYPE, VOID *) {
    Calls.push_back ("Install");
    if (!EFI_ERROR (InstallResult) && *pHandle == NULL) {
      *pHandle = kNewHandle;
    }
    return InstallResult;
  }
  static EFI_STATUS EFIAPI Uninstall (EFI_HANDLE, EFI_GUID *, VOID *) {
    Calls.push_back ("Uninstall");
    return UninstallResult;
  }
  static EFI_STATUS EFIAPI InstallMulti (EFI_HANDLE *pHandle, ...) {
    Calls.push_back ("InstallMulti");
    if (!EFI_ERROR (InstallMultiResult) && *pHandle == NULL) {
      *pHandle = kNewHandle;
    }
    return InstallMultiResult;
  }
  static EFI_STATUS EFIAPI UninstallMulti (EFI_HANDLE, ...) {
    Calls.push_back ("UninstallMulti");
    return UninstallResult;
  }
  static EFI_STATUS EFIAPI Open (EFI_HANDLE, EFI_GUID *, VOID **, EFI_HANDLE, EFI_HANDLE, UINT32 Attributes) {
    Calls.push_back ("Open");
    EXPECT_EQ (Attributes, EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER);
    return OpenResult;
  }
  static EFI_STATUS EFIAPI Close (EFI_HANDLE Handle, EFI_GUID *, EFI_HANDLE, EFI_HANDLE) {
    Calls.push_back ("Close");
    CloseHandles.push_back (Handle);
    if (CloseResults.empty ()) {
      return EFI_SUCCESS;
    }
    EFI_STATUS Status = CloseResults.front ();
    CloseResults.erase (CloseResults.begin ());
    return Status;
  }
};

// A namespace in memory for the BTT beneath the block device.
struct MemNamespace {
  std::vector<UINT8>     Bytes;
  NAMESPACE_BYTE_ACCESS  Access{};

  explicit MemNamespace (UINT64 Size) : Bytes (Size, 0) { Access = { this, &Read, &Write, Size }; }

  static EFI_STATUS Read (VOID *pContext, UINT64 Offset, VOID *pBuffer, UINT64 Length) {
    auto *pNs = static_cast<MemNamespace *> (pContext);
    if (Offset > pNs->Bytes.size () || Length > pNs->Bytes.size () - Offset) {
      ADD_FAILURE () << "read outside the namespace at " << Offset;
      return EFI_INVALID_PARAMETER;
    }
    std::memcpy (pBuffer, pNs->Bytes.data () + Offset, Length);
    return EFI_SUCCESS;
  }
  static EFI_STATUS Write (VOID *pContext, UINT64 Offset, const VOID *pBuffer, UINT64 Length) {
    auto *pNs = static_cast<MemNamespace *> (pContext);
    if (Offset > pNs->Bytes.size () || Length > pNs->Bytes.size () - Offset) {
      ADD_FAILURE () << "write outside the namespace at " << Offset;
      return EFI_INVALID_PARAMETER;
    }
    std::memcpy (pNs->Bytes.data () + Offset, pBuffer, Length);
    return EFI_SUCCESS;
  }
};

class NamespaceBlockDeviceTest : public DriverFixture {
protected:
  void SetUp () override {
    DriverFixture::SetUp ();
    RecordingServices::Reset ();
    InitListHead (&mSet.AppDirectNamespaceList);
    InitListHead (&mSet.DimmRegionList);
  }

  void TearDown () override {
    UseShimServices ();
    FreeNamespacesList (&mOwned);
    DriverFixture::TearDown ();
  }

  // The emulated services replaced by the recording ones, or put back.
  void UseRecordingServices () {
    mShimServices                                 = gBootServices;
    mRecording                                    = *gBootServices;
    mRecording.InstallProtocolInterface           = RecordingServices::Install;
    mRecording.UninstallProtocolInterface         = RecordingServices::Uninstall;
    mRecording.InstallMultipleProtocolInterfaces  = RecordingServices::InstallMulti;
    mRecording.UninstallMultipleProtocolInterfaces = RecordingServices::UninstallMulti;
    mRecording.OpenProtocol                       = RecordingServices::Open;
    mRecording.CloseProtocol                      = RecordingServices::Close;
    gBootServices                                 = &mRecording;
  }
  void UseShimServices () {
    if (mShimServices != nullptr) {
      gBootServices = mShimServices;
      mShimServices = nullptr;
    }
  }

  // An enabled raw namespace of Bytes bytes in mSet, pool-allocated and
  // listed in the driver's namespace list.
  NAMESPACE *NewNamespace (UINT64 Bytes = 0x100000, UINT32 LbaSize = 512) {
    auto *pNs = static_cast<NAMESPACE *> (AllocateZeroPool (sizeof (NAMESPACE)));
    pNs->Signature       = NAMESPACE_SIGNATURE;
    pNs->NamespaceId     = 0x0102;
    pNs->NamespaceGuid   = kGuid;
    pNs->Enabled         = TRUE;
    pNs->NamespaceType   = APPDIRECT_NAMESPACE;
    pNs->pParentIS       = &mSet;
    pNs->BlockSize       = 1;
    pNs->BlockCount      = Bytes;
    pNs->IsRawNamespace  = TRUE;
    pNs->Media.BlockSize = LbaSize;
    InsertListTail (&mOwned, &pNs->NamespaceNode);
    return pNs;
  }

  // A zeroed table of the given geometry, enough for the installation's checks.
  static BTT *FakeBtt (UINT32 LbaSize, UINT64 Blocks) {
    auto *pBtt = static_cast<BTT *> (AllocateZeroPool (sizeof (BTT)));
    pBtt->ExternalLbaSize = LbaSize;
    pBtt->ExternalNLba    = Blocks;
    return pBtt;
  }

  INTERLEAVE_SET     mSet{};
  LIST_ENTRY         mOwned = { &mOwned, &mOwned };
  EFI_BOOT_SERVICES  mRecording{};
  EFI_BOOT_SERVICES  *mShimServices = nullptr;
};

TEST_F (NamespaceBlockDeviceTest, BlockAndByteAccessWithoutALayer) {
  NAMESPACE *pNs = NewNamespace ();
  UINT8      Block[512];

  EXPECT_EQ (ReadNamespaceBlock (pNs, 0, Block), EFI_UNSUPPORTED);
  EXPECT_EQ (WriteNamespaceBlock (pNs, 0, Block), EFI_UNSUPPORTED);
  pNs->IsBttEnabled = TRUE;
  EXPECT_EQ (ReadNamespaceBlock (pNs, 0, Block), EFI_NOT_READY);
  pNs->IsBttEnabled = FALSE;
  pNs->IsPfnEnabled = TRUE;
  EXPECT_EQ (WriteNamespaceBlock (pNs, 0, Block), EFI_NOT_READY);

  EXPECT_EQ (ReadNamespaceBytes (pNs, 0, NULL, 8), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ReadNamespaceBytes (NULL, 0, Block, 8), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ReadNamespaceBytes (pNs, 0, Block, 8), EFI_UNSUPPORTED);
  EXPECT_EQ (WriteNamespaceBytes (pNs, 0, NULL, 8), EFI_INVALID_PARAMETER);
  EXPECT_EQ (WriteNamespaceBytes (pNs, 0, Block, 8), EFI_UNSUPPORTED);
}

TEST_F (NamespaceBlockDeviceTest, UninstallWithNothingInstalledCallsNoService) {
  UseRecordingServices ();
  NAMESPACE *pNs = NewNamespace ();

  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
  pNs->Enabled       = FALSE;
  pNs->BlockIoHandle = RecordingServices::kNewHandle;
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_EQ (UninstallNamespaceProtocols (NULL), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (RecordingServices::Calls.empty ());
}

TEST_F (NamespaceBlockDeviceTest, InstallRefusesWhatGivesNoBlockAndInstallsNothing) {
  UseRecordingServices ();
  struct Case {
    const char  *pWhat;
    void        (*Edit) (NAMESPACE *);
    EFI_STATUS  Expected;
  };
  const Case Cases[] = {
    { "not enabled", [] (NAMESPACE *p) { p->Enabled = FALSE; }, EFI_NOT_READY },
    { "no set", [] (NAMESPACE *p) { p->pParentIS = NULL; }, EFI_INVALID_PARAMETER },
    { "logical block size 0", [] (NAMESPACE *p) { p->Media.BlockSize = 0; }, EFI_INVALID_PARAMETER },
    { "below one block", [] (NAMESPACE *p) { p->BlockCount = 511; }, EFI_INVALID_PARAMETER },
    { "no capacity", [] (NAMESPACE *p) { p->BlockCount = 0; }, EFI_INVALID_PARAMETER },
    { "capacity past 64 bits", [] (NAMESPACE *p) { p->BlockSize = 4096; p->BlockCount = MAX_UINT64 / 1024; },
      EFI_INVALID_PARAMETER },
    { "BTT without its table", [] (NAMESPACE *p) { p->IsBttEnabled = TRUE; }, EFI_ABORTED },
    { "BTT of no block", [] (NAMESPACE *p) { p->IsBttEnabled = TRUE; p->pBtt = FakeBtt (512, 0); },
      EFI_INVALID_PARAMETER },
    { "BTT of other blocks", [] (NAMESPACE *p) { p->IsBttEnabled = TRUE; p->pBtt = FakeBtt (4096, 8); },
      EFI_INVALID_PARAMETER },
  };
  for (const Case &C : Cases) {
    NAMESPACE *pNs = NewNamespace ();
    C.Edit (pNs);
    const EFI_BLOCK_IO_MEDIA Before = pNs->Media;
    EXPECT_EQ (InstallNamespaceProtocols (pNs), C.Expected) << C.pWhat;
    EXPECT_FALSE (pNs->ProtocolsInstalled) << C.pWhat;
    EXPECT_EQ (pNs->pDevicePath, nullptr) << C.pWhat;
    EXPECT_EQ (pNs->BlockIoHandle, nullptr) << C.pWhat;
    EXPECT_EQ (std::memcmp (&Before, &pNs->Media, sizeof (Before)), 0) << C.pWhat;
  }
  EXPECT_EQ (InstallNamespaceProtocols (NULL), EFI_INVALID_PARAMETER);
  EXPECT_TRUE (RecordingServices::Calls.empty ());
}

TEST_F (NamespaceBlockDeviceTest, InstallOnThisPlatformFailsAtTheBlockIoAndLeavesNothing) {
  NAMESPACE *pNs = NewNamespace (0x100000, 4096);

  EXPECT_EQ (InstallNamespaceProtocols (pNs), EFI_UNSUPPORTED);
  EXPECT_FALSE (pNs->ProtocolsInstalled);
  EXPECT_EQ (pNs->BlockIoHandle, nullptr);
  EXPECT_EQ (pNs->pDevicePath, nullptr);
  // The media was laid out before the services were asked.
  EXPECT_EQ (pNs->Media.BlockSize, 4096u);
  EXPECT_EQ (pNs->Media.LastBlock, 255u);
  EXPECT_EQ (pNs->Media.IoAlign, 2u);
  EXPECT_TRUE (pNs->Media.MediaPresent);
  EXPECT_TRUE (pNs->Media.WriteCaching);
  EXPECT_EQ (pNs->Media.OptimalTransferLengthGranularity, 4096u);
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
}

TEST_F (NamespaceBlockDeviceTest, InstallAndUninstallThroughServingServices) {
  UseRecordingServices ();
  NAMESPACE *pNs = NewNamespace ();
  pNs->IsRawNamespace = FALSE;

  ASSERT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_TRUE (pNs->ProtocolsInstalled);
  EXPECT_EQ (pNs->BlockIoHandle, RecordingServices::kNewHandle);
  EXPECT_EQ (RecordingServices::Calls, (std::vector<std::string>{ "Install", "InstallMulti", "Open" }));
  EXPECT_EQ (pNs->BlockIo.Revision, (UINT64)EFI_BLOCK_IO_PROTOCOL_REVISION3);
  EXPECT_EQ (pNs->BlockIo.Media, &pNs->Media);
  EXPECT_EQ (pNs->Media.LastBlock, 0x100000u / 512 - 1);
  // Neither BTT, PFN nor raw: the vendor hardware node with the GUID, then the end.
  ASSERT_NE (pNs->pDevicePath, nullptr);
  EXPECT_EQ (DevPathGetSize (pNs->pDevicePath), 24u);
  const UINT8 *pPath = reinterpret_cast<const UINT8 *> (pNs->pDevicePath);
  EXPECT_EQ (pPath[0], VENDOR_HW_DEVICE_PATH_TYPE);
  EXPECT_EQ (pPath[1], VENDOR_HW_DEVICE_PATH_SUBTYPE);
  EXPECT_EQ (pPath[2], 20);
  EXPECT_EQ (std::memcmp (pPath + 4, &kGuid, sizeof (kGuid)), 0);

  // Installed already: nothing more is asked.
  RecordingServices::Calls.clear ();
  EXPECT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_TRUE (RecordingServices::Calls.empty ());

  // Detached from the controller (label flags without bit 1), then removed.
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_EQ (RecordingServices::Calls, (std::vector<std::string>{ "Close", "UninstallMulti" }));
  EXPECT_EQ (RecordingServices::CloseHandles, (std::vector<EFI_HANDLE>{ gNvmDimmData->ControllerHandle }));
  EXPECT_FALSE (pNs->ProtocolsInstalled);
  EXPECT_EQ (pNs->BlockIoHandle, nullptr);
  EXPECT_EQ (pNs->pDevicePath, nullptr);
}

TEST_F (NamespaceBlockDeviceTest, NamespaceWithAnAbstractionGetsTheNvdimmNode) {
  UseRecordingServices ();
  NAMESPACE *pNs = NewNamespace ();

  ASSERT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  const UINT8 *pPath = reinterpret_cast<const UINT8 *> (pNs->pDevicePath);
  EXPECT_EQ (pPath[0], NVDIMM_NAMESPACE_DEVICE_PATH_TYPE);
  EXPECT_EQ (pPath[1], NVDIMM_NAMESPACE_DEVICE_PATH_SUBTYPE);
  EXPECT_EQ (std::memcmp (pPath + 4, &kGuid, sizeof (kGuid)), 0);
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
}

TEST_F (NamespaceBlockDeviceTest, AFailedInstallUndoesWhatItInstalled) {
  UseRecordingServices ();
  struct Case {
    const char                *pWhat;
    EFI_STATUS                *pFailing;
    EFI_STATUS                Failure;
    std::vector<std::string>  Calls;
  };
  const Case Cases[] = {
    { "parent open", &RecordingServices::OpenResult, EFI_ACCESS_DENIED,
      { "Install", "InstallMulti", "Open", "UninstallMulti" } },
    { "block io", &RecordingServices::InstallMultiResult, EFI_OUT_OF_RESOURCES,
      { "Install", "InstallMulti", "Uninstall" } },
  };
  for (const Case &C : Cases) {
    RecordingServices::Reset ();
    *C.pFailing    = C.Failure;
    NAMESPACE *pNs = NewNamespace ();
    EXPECT_EQ (InstallNamespaceProtocols (pNs), C.Failure) << C.pWhat;
    EXPECT_EQ (RecordingServices::Calls, C.Calls) << C.pWhat;
    EXPECT_FALSE (pNs->ProtocolsInstalled) << C.pWhat;
    EXPECT_EQ (pNs->BlockIoHandle, nullptr) << C.pWhat;
    EXPECT_EQ (pNs->pDevicePath, nullptr) << C.pWhat;
  }

  // A failed device-path installation only logs; the block device still comes.
  RecordingServices::Reset ();
  RecordingServices::InstallResult = EFI_OUT_OF_RESOURCES;
  NAMESPACE *pNs = NewNamespace ();
  EXPECT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_TRUE (pNs->ProtocolsInstalled);
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
}

TEST_F (NamespaceBlockDeviceTest, UninstallRetriesTheDetachOnTheOtherHandleOnce) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  UseRecordingServices ();
  // No module has a device handle in this system; one is made up to tell them apart.
  const EFI_HANDLE Controller     = gNvmDimmData->ControllerHandle;
  const EFI_HANDLE Dimm           = (EFI_HANDLE)(UINTN)0x7000;
  gDimmsUefiData[0].DeviceHandle  = Dimm;

  NAMESPACE *pNs = NewNamespace ();
  ASSERT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  RecordingServices::Calls.clear ();
  RecordingServices::CloseResults = { EFI_NOT_FOUND };
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EXPECT_EQ (RecordingServices::CloseHandles, (std::vector<EFI_HANDLE>{ Controller, Dimm }));

  // Label flags with bit 1 start at the module's handle; two failures end it.
  pNs = NewNamespace ();
  pNs->Flags = BIT1;
  ASSERT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  RecordingServices::Calls.clear ();
  RecordingServices::CloseHandles.clear ();
  RecordingServices::CloseResults = { EFI_NOT_FOUND, EFI_INVALID_PARAMETER };
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RecordingServices::CloseHandles, (std::vector<EFI_HANDLE>{ Dimm, Controller }));
  EXPECT_EQ (RecordingServices::Calls, (std::vector<std::string>{ "Close", "Close" }));
  EXPECT_TRUE (pNs->ProtocolsInstalled);

  // A failed removal keeps the path the handle still refers to.
  RecordingServices::Calls.clear ();
  RecordingServices::UninstallResult = EFI_ACCESS_DENIED;
  EXPECT_EQ (UninstallNamespaceProtocols (pNs), EFI_ACCESS_DENIED);
  EXPECT_NE (pNs->pDevicePath, nullptr);
  EXPECT_EQ (pNs->BlockIoHandle, RecordingServices::kNewHandle);
  EXPECT_FALSE (pNs->ProtocolsInstalled);
}

TEST_F (NamespaceBlockDeviceTest, BlockIoArgumentChecks) {
  NAMESPACE *pNs = NewNamespace ();
  pNs->Media              = {};
  pNs->Media.MediaPresent = TRUE;
  pNs->Media.BlockSize    = 512;
  pNs->Media.IoAlign      = 2;
  pNs->Media.LastBlock    = 9;
  pNs->BlockIo.Media      = &pNs->Media;

  EFI_BLOCK_IO_MEDIA     Wide = pNs->Media;
  EFI_BLOCK_IO_MEDIA     Absent = pNs->Media;
  EFI_BLOCK_IO_PROTOCOL  NoMedia = {};
  EFI_BLOCK_IO_PROTOCOL  NotPresent = {};
  Wide.LastBlock    = MAX_UINT64;
  Absent.MediaPresent = FALSE;
  NotPresent.Media  = &Absent;

  alignas (8) static UINT8 Buffer[4 * 512 + 1];
  UINT8 *pAligned = Buffer;
  UINT8 *pOdd     = Buffer + 1;

  struct Case {
    const char             *pWhat;
    EFI_BLOCK_IO_PROTOCOL  *pThis;
    UINT32                 MediaId;
    EFI_LBA                Lba;
    UINTN                  Size;
    VOID                   *pBuffer;
    EFI_STATUS             Expected;
  };
  const Case Cases[] = {
    { "no instance", NULL, 0, 0, 512, pAligned, EFI_INVALID_PARAMETER },
    { "no media", &NoMedia, 0, 0, 512, pAligned, EFI_NO_MEDIA },
    { "media not present", &NotPresent, 0, 0, 512, pAligned, EFI_NO_MEDIA },
    { "other media id", &pNs->BlockIo, 1, 0, 512, pAligned, EFI_MEDIA_CHANGED },
    { "part of a block", &pNs->BlockIo, 0, 0, 700, pAligned, EFI_BAD_BUFFER_SIZE },
    { "nothing", &pNs->BlockIo, 0, 0, 0, NULL, EFI_SUCCESS },
    { "past the last block", &pNs->BlockIo, 0, 10, 512, pAligned, EFI_INVALID_PARAMETER },
    { "ending past it", &pNs->BlockIo, 0, 9, 1024, pAligned, EFI_INVALID_PARAMETER },
    { "far past it", &pNs->BlockIo, 0, MAX_UINT64, 512, pAligned, EFI_INVALID_PARAMETER },
    { "a count that wraps", &pNs->BlockIo, 0, 1, MAX_UINTN - MAX_UINTN % 512, pAligned, EFI_INVALID_PARAMETER },
    { "no buffer", &pNs->BlockIo, 0, 0, 512, NULL, EFI_INVALID_PARAMETER },
    { "misaligned", &pNs->BlockIo, 0, 0, 512, pOdd, EFI_INVALID_PARAMETER },
    // Accepted: the raw namespace has no layer to move the blocks.
    { "the last block", &pNs->BlockIo, 0, 9, 512, pAligned, EFI_UNSUPPORTED },
    { "all blocks from 6", &pNs->BlockIo, 0, 6, 4 * 512, pAligned, EFI_UNSUPPORTED },
  };
  for (const Case &C : Cases) {
    EXPECT_EQ (NvmDimmDriverBlockIoReadBlocks (C.pThis, C.MediaId, C.Lba, C.Size, C.pBuffer), C.Expected)
      << "read: " << C.pWhat;
    EXPECT_EQ (NvmDimmDriverBlockIoWriteBlocks (C.pThis, C.MediaId, C.Lba, C.Size, C.pBuffer), C.Expected)
      << "write: " << C.pWhat;
  }

  // The very last blocks of a device that reaches the top of the LBA range.
  pNs->Media = Wide;
  EXPECT_EQ (NvmDimmDriverBlockIoReadBlocks (&pNs->BlockIo, 0, MAX_UINT64 - 1, 1024, pAligned), EFI_UNSUPPORTED);
  EXPECT_EQ (NvmDimmDriverBlockIoReadBlocks (&pNs->BlockIo, 0, MAX_UINT64, 1024, pAligned), EFI_INVALID_PARAMETER);

  EXPECT_EQ (NvmDimmDriverBlockIoReset (&pNs->BlockIo, TRUE), EFI_SUCCESS);
  EXPECT_EQ (NvmDimmDriverBlockIoFlushBlocks (&pNs->BlockIo), EFI_SUCCESS);
}

TEST_F (NamespaceBlockDeviceTest, ReadsAndWritesThroughTheBttOfTheNamespace) {
  UseRecordingServices ();
  MemNamespace Media (kBttSize);
  NAMESPACE    *pNs = NewNamespace (kBttSize);
  pNs->IsRawNamespace = FALSE;
  pNs->IsBttEnabled   = TRUE;
  pNs->pBtt           = BttInit (kBttSize, 512, &kGuid, 0, &Media.Access, NULL);
  ASSERT_NE (pNs->pBtt, nullptr);
  ASSERT_EQ (InstallNamespaceProtocols (pNs), EFI_SUCCESS);
  EFI_BLOCK_IO_PROTOCOL *pBlockIo = &pNs->BlockIo;
  const UINT64           Last     = pNs->pBtt->ExternalNLba - 1;
  EXPECT_EQ (pBlockIo->Media->LastBlock, Last);

  std::vector<UINT8> Written (3 * 512);
  for (size_t i = 0; i < Written.size (); i++) {
    Written[i] = static_cast<UINT8> (i * 13 + 1);
  }
  std::vector<UINT8> Read (3 * 512, 0xEE);
  ASSERT_EQ (pBlockIo->WriteBlocks (pBlockIo, 0, 5, Written.size (), Written.data ()), EFI_SUCCESS);
  ASSERT_EQ (pBlockIo->ReadBlocks (pBlockIo, 0, 5, Read.size (), Read.data ()), EFI_SUCCESS);
  EXPECT_EQ (Read, Written);

  // A block never written reads as zeros; one write moves one block only.
  ASSERT_EQ (pBlockIo->ReadBlocks (pBlockIo, 0, 4, 512, Read.data ()), EFI_SUCCESS);
  EXPECT_EQ (std::vector<UINT8> (Read.begin (), Read.begin () + 512), std::vector<UINT8> (512, 0));
  ASSERT_EQ (pBlockIo->WriteBlocks (pBlockIo, 0, Last, 512, Written.data ()), EFI_SUCCESS);
  ASSERT_EQ (pBlockIo->ReadBlocks (pBlockIo, 0, Last, 512, Read.data ()), EFI_SUCCESS);
  EXPECT_EQ (std::memcmp (Read.data (), Written.data (), 512), 0);
  EXPECT_EQ (pBlockIo->ReadBlocks (pBlockIo, 0, Last, 1024, Read.data ()), EFI_INVALID_PARAMETER);

  // Binding stop's cleaning removes the device and releases the table.
  RemoveListEntry (&pNs->NamespaceNode);
  InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pNs->NamespaceNode);
  EXPECT_EQ (CleanNamespaces (), EFI_SUCCESS);
  EXPECT_EQ (pNs->pBtt, nullptr);
  EXPECT_FALSE (pNs->ProtocolsInstalled);
  EXPECT_EQ (pNs->pDevicePath, nullptr);
  FreeNamespacesList (&gNvmDimmData->PMEMDev.Namespaces);
}

TEST_F (NamespaceBlockDeviceTest, BindingStopFreesTheNamespaceRecords) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  NAMESPACE *pNs = NewNamespace ();
  RemoveListEntry (&pNs->NamespaceNode);
  InsertListTail (&gNvmDimmData->PMEMDev.Namespaces, &pNs->NamespaceNode);
  pNs->pDevicePath = static_cast<EFI_DEVICE_PATH_PROTOCOL *> (AllocateZeroPool (24));
  pNs->pPfn        = static_cast<PFN *> (AllocateZeroPool (sizeof (PFN)));

  EXPECT_EQ (Stop (), EFI_SUCCESS);
  EXPECT_TRUE (IsListEmpty (&gNvmDimmData->PMEMDev.Namespaces));
}

}  // namespace
