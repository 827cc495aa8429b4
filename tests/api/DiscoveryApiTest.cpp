// Module discovery, details, status and settings; the UID lookup and the
// records' shared fills; over the default simulated platform.

#include "api/ApiTestFixture.h"

#include <api/NvmApiRecords.h>
#include <common/NvmRecords.h>

#include <cstring>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using namespace apitest;

// Compares the records these exports fill with the known values of the default platform, and pins
// down which bytes each export writes. Filled lays a byte pattern under a record, mostly 0xA5, so
// a field that still shows it was left alone and a 0 was really written. Module edits come before
// the first export where discovery has to see them, because the discovered modules are cached;
// FailCommand is also used between calls. The last test gives up root for a while and has to take
// it back before TearDown runs.
class DiscoveryApiTest : public ApiFixture {};

// The bytes of the record are overwritten directly, reserved fields included, so T has to be a
// plain, trivially copyable type.
template <typename T>
T Filled (uint8_t Byte) {
  T Record;
  std::memset (&Record, Byte, sizeof (Record));
  return Record;
}

TEST_F (DiscoveryApiTest, DevicesListsEveryModuleInOrderAndOnlyForTheExactCount) {
  // The extra record behind the last module catches a write past the count; its handle is checked
  // further down.
  NVM_DEVICE_DISCOVERY Devices[kModuleCount + 1];
  std::memset (Devices, 0xA5, sizeof (Devices));

  EXPECT_EQ (nvm_get_devices (nullptr, kModuleCount), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_devices (Devices, kModuleCount - 1), NVM_RC_BAD_SIZE);
  // Too much room is refused as well as too little, so a caller has to ask for the number of
  // devices first.
  EXPECT_EQ (nvm_get_devices (Devices, kModuleCount + 1), NVM_RC_BAD_SIZE);
  EXPECT_EQ (Val (Devices[0].device_handle), 0xA5A5A5A5u) << "a refused count writes nothing";

  ASSERT_EQ (nvm_get_devices (Devices, kModuleCount), NVM_RC_SUCCESS);
  const NVM_DEVICE_DISCOVERY &D = Devices[0];
  // This reserved field is written as 0, unlike the ones checked below, which keep the fill.
  EXPECT_EQ (Val (D.reserved_0), 0);
  EXPECT_EQ (Val (D.device_handle), kFirstHandle);
  EXPECT_EQ (Val (D.physical_id), kFirstId);
  // The UID shows the same value low byte first: 0x3C1F appears as 1f3c at the start of kFirstUid,
  // and the manufacturing date 0x2119 appears as 1921.
  EXPECT_EQ (Val (D.vendor_id), 0x3C1F);
  EXPECT_EQ (Val (D.device_id), 0x0979);
  EXPECT_EQ (Val (D.revision_id), 0x0018);
  EXPECT_EQ (Val (D.socket_id), 0);
  EXPECT_EQ (Val (D.memory_type), 2u);
  EXPECT_EQ (Val (D.sku), 0x0002000Du);
  // The serial number bytes are in the order of the UID's last group, 0100005a: byte 0 is 01 and
  // byte 3 is 5A.
  EXPECT_EQ (Val (D.serial_number[0]), 0x01);
  EXPECT_EQ (Val (D.serial_number[3]), 0x5A);
  EXPECT_EQ (Val (D.manufacturing_info_valid), 1);
  EXPECT_EQ (Val (D.manufacturing_location), 0x01);
  EXPECT_EQ (Val (D.manufacturing_date), 0x2119);
  EXPECT_STREQ (D.part_number, "SIMPM-128G-A0");
  EXPECT_STREQ (D.fw_revision, "02.02.00.1553");
  EXPECT_STREQ (D.fw_api_version, "02.03");
  EXPECT_EQ (Val (D.capacity), kModuleBytes);
  EXPECT_EQ (Val (D.manageability_state), 1u);
  EXPECT_EQ (Val (D.controller_revision_id), 0x0010);
  // Bytes no field names stay as the caller gave them.
  EXPECT_EQ (Val (D.reserved_26[0]), 0xA5);
  EXPECT_EQ (Val (D.reserved_154), 0xA5A5A5A5u);
  EXPECT_EQ (Val (D.reserved_203[0]), 0xA5);
  EXPECT_EQ (Val (Devices[kModuleCount - 1].device_handle), 0x1121u);
  EXPECT_EQ (Val (Devices[kModuleCount].device_handle), 0xA5A5A5A5u);

  EXPECT_EQ (nvm_get_devices_nfit (Devices, kModuleCount), NVM_RC_SUCCESS);
}

TEST_F (DiscoveryApiTest, TheUidLookupIsExactAndBoundedToTwentyOneCharacters) {
  uint16_t Id     = 0;
  uint32_t Handle = 0;

  ASSERT_EQ (nvm_get_dimm_id (kLastUid, &Id, &Handle), NVM_RC_SUCCESS);
  EXPECT_EQ (Id, 0x0037);
  EXPECT_EQ (Handle, 0x1121u);
  // Both outputs may be null, which turns the call into a plain test of whether the UID is known.
  EXPECT_EQ (nvm_get_dimm_id (kFirstUid, nullptr, nullptr), NVM_RC_SUCCESS);

  // Every miss gives NVM_RC_UNKNOWN, even the null UID, for which nvm_get_device_discovery returns
  // NVM_RC_INVALID_PARAMETER.
  const struct {
    const char *Uid;
    const char *Why;
  } Misses[] = {
    { "1F3C-01-1921-0100005A", "another letter case" },
    { "1f3c-01-1921-0100005a0", "22 characters do not convert" },
    { "1f3c-01-1921-0100005", "a prefix" },
    { "", "empty" },
    { nullptr, "NULL" },
  };
  for (const auto &M : Misses) {
    // The marker is set again for each case, so a miss that wrote to the output would be noticed
    // in the case that caused it.
    Id = 0x7777;
    EXPECT_EQ (nvm_get_dimm_id (M.Uid, &Id, &Handle), NVM_RC_UNKNOWN) << M.Why;
    EXPECT_EQ (Id, 0x7777) << M.Why;
  }
}

// The first lookup fills the cache, and nvm_uninit does not empty it. After the edit the library
// therefore still knows the module by its old UID and not by the new one.
TEST_F (DiscoveryApiTest, TheModuleCacheIsKeptForTheProcess) {
  uint32_t Count = 0;
  ASSERT_EQ (nvm_get_dimm_id (kFirstUid, nullptr, nullptr), NVM_RC_SUCCESS);
  nvm_uninit ();

  // The first module gets another serial number, so another UID.
  EditModule (0, [] (sim::PmemModule &M) { M.SerialNumber = 0x5A00FFFF; });
  EXPECT_EQ (nvm_get_dimm_id ("1f3c-01-1921-ffff005a", nullptr, nullptr), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_get_dimm_id (kFirstUid, nullptr, nullptr), NVM_RC_SUCCESS);
  EXPECT_EQ (nvm_get_number_of_devices (&Count), NVM_RC_SUCCESS);
  EXPECT_EQ (Count, kModuleCount);
}

TEST_F (DiscoveryApiTest, DiscoveryOfOneModuleIsItsRecordOfTheList) {
  NVM_DEVICE_DISCOVERY All[kModuleCount];
  NVM_DEVICE_DISCOVERY One = Filled<NVM_DEVICE_DISCOVERY> (0);

  EXPECT_EQ (nvm_get_device_discovery (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_device_discovery (nullptr, &One), NVM_RC_INVALID_PARAMETER);
  // This has to be checked before the first valid call, which starts the library and sets the
  // flag.
  EXPECT_EQ (gNvmApiInitialized, 0u) << "NULL arguments are refused before the library starts";

  // Both sides start from zero because the comparison below covers whole records, including the
  // bytes that the export leaves as they were. Different fills would make equal modules look
  // different.
  std::memset (All, 0, sizeof (All));
  ASSERT_EQ (nvm_get_devices (All, kModuleCount), NVM_RC_SUCCESS);
  ASSERT_EQ (nvm_get_device_discovery (kLastUid, &One), NVM_RC_SUCCESS);
  EXPECT_EQ (std::memcmp (&One, &All[kModuleCount - 1], sizeof (One)), 0);
  // An unknown UID gives NVM_RC_DIMM_NOT_FOUND here, while nvm_get_dimm_id answers NVM_RC_UNKNOWN
  // for one.
  EXPECT_EQ (nvm_get_device_discovery (kUnknownUid, &One), NVM_RC_DIMM_NOT_FOUND);
}

// Calls the fill function directly on a record built by hand, so the values can be ones the
// default platform does not have, such as a part number that is too long.
TEST_F (DiscoveryApiTest, TheDiscoveryFillCutsThePartNumberAndFormatsTheVersions) {
  DIMM_INFO Info = {};
  const char16_t Long[] = u"ABCDEFGHIJKLMNOPQRSTU";   // 21 characters
  std::memcpy (Info.PartNumber, Long, sizeof (Long));
  Info.FwVer.FwProduct         = 1;
  Info.FwVer.FwRevision        = 2;
  Info.FwVer.FwSecurityVersion = 3;
  Info.FwVer.FwBuild           = 45;
  Info.FwVer.FwApiMajor        = 2;
  Info.FwVer.FwApiMinor        = 1;
  Info.InterfaceFormatCode[0]  = 0x0301;
  Info.InterfaceFormatCode[1]  = 0x0201;

  NVM_DEVICE_DISCOVERY D = Filled<NVM_DEVICE_DISCOVERY> (0xA5);
  FillDeviceDiscovery (&Info, &D);
  // Twenty of the 21 characters are kept, and the U is dropped to leave room for the terminator.
  EXPECT_EQ (std::string (D.part_number), "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ (reinterpret_cast<const uint8_t *> (&D)[72], 0);
  // Each part of the version is padded with zeros, the first three to two digits and the build to
  // four, so build 45 prints as 0045.
  EXPECT_STREQ (D.fw_revision, "01.02.03.0045");
  EXPECT_STREQ (D.fw_api_version, "02.01");
  EXPECT_EQ (Val (D.interface_format_codes[0]), 0x0301);
  EXPECT_EQ (Val (D.interface_format_codes[1]), 0x0201);
  // Two codes are copied; the third place in the record keeps its fill.
  EXPECT_EQ (Val (D.interface_format_codes[2]), 0xA5A5);
}

TEST_F (DiscoveryApiTest, FirmwareVersionsAreBoundedAndTheLibraryVersionSplits) {
  char Text[8];
  std::memset (Text, 'x', sizeof (Text));
  // The full text 01.02.03.0045 has 13 characters. A buffer of 8 takes the first 7 and the
  // terminator, which leaves 01.02.0.
  FormatFwVersion (Text, sizeof (Text), 1, 2, 3, 45);
  EXPECT_STREQ (Text, "01.02.0");
  // A null buffer has to be ignored whatever size comes with it, and a size of 0 must not even
  // write a terminator; the x checked below shows the latter.
  FormatFwVersion (nullptr, 25, 1, 2, 3, 4);
  std::memset (Text, 'x', sizeof (Text));
  FormatFwVersion (Text, 0, 1, 2, 3, 4);
  EXPECT_EQ (Text[0], 'x');

  // The outputs start at -1 because 0 is an expected value and would not prove a write.
  INT32 Major = -1, Minor = -1, Hotfix = -1, Build = -1;
  // The return value is the build number itself, not a status code, and it is returned even when
  // all four outputs are null.
  EXPECT_EQ (get_version_numbers (&Major, &Minor, &Hotfix, &Build), 476);
  EXPECT_EQ (Major, 3);
  EXPECT_EQ (Minor, 0);
  EXPECT_EQ (Hotfix, 0);
  EXPECT_EQ (Build, 476);
  EXPECT_EQ (get_version_numbers (nullptr, nullptr, nullptr, nullptr), 476);
}

TEST_F (DiscoveryApiTest, StatusFillsTheRecordAndMarksAFailedRead) {
  NVM_DEVICE_STATUS S = Filled<NVM_DEVICE_STATUS> (0xA5);

  EXPECT_EQ (nvm_get_device_status (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_get_device_status (kFirstUid, &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.health_state), 1);
  EXPECT_EQ (Val (S.read_failed), 0);
  EXPECT_EQ (Val (S.package_spares_available), 1);
  EXPECT_EQ (Val (S.last_shutdown_status_details), 0x00000002u);
  EXPECT_EQ (Val (S.last_shutdown_time), 1700000000u);
  EXPECT_EQ (Val (S.sku_consistent), 1);
  EXPECT_EQ (Val (S.ait_dram_enabled), 1);
  EXPECT_EQ (Val (S.unlatched_last_shutdown_status_details), 0x00000002u);
  EXPECT_EQ (Val (S.reserved_5[0]), 0xA5);
  EXPECT_EQ (Val (S.reserved_61[0]), 0xA5);

  // The record is cleared so that the 1 in read_failed can only come from the failing call: the
  // export writes to the record even when it finds no module.
  S = Filled<NVM_DEVICE_STATUS> (0);
  EXPECT_EQ (nvm_get_device_status (kUnknownUid, &S), NVM_RC_DIMM_NOT_FOUND);
  EXPECT_EQ (Val (S.read_failed), 1);
}

TEST_F (DiscoveryApiTest, ThrottleLossIsReportedFromInterfaceTwoOneOn) {
  EditModule (0, [] (sim::PmemModule &M) {
    M.FisMajor            = 2;
    M.FisMinor            = 0;
    M.ThrottleLossPercent = 7;
  });
  EditModule (1, [] (sim::PmemModule &M) {
    M.FisMajor            = 2;
    M.FisMinor            = 1;
    M.ThrottleLossPercent = 7;
  });
  NVM_DEVICE_DISCOVERY Devices[kModuleCount];
  ASSERT_EQ (nvm_get_devices (Devices, kModuleCount), NVM_RC_SUCCESS);
  // Makes sure the edited version reached the library; otherwise the 0 below could have another
  // cause.
  ASSERT_STREQ (Devices[0].fw_api_version, "02.00");

  NVM_DEVICE_STATUS S = Filled<NVM_DEVICE_STATUS> (0xA5);
  ASSERT_EQ (nvm_get_device_status (kFirstUid, &S), NVM_RC_SUCCESS);
  // Below 2.1 the field is written as 0 and not left at the caller's 0xA5.
  EXPECT_EQ (Val (S.thermal_throttle_loss_percent), 0);
  ASSERT_EQ (nvm_get_device_status ("1f3c-01-1921-1100005a", &S), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (S.thermal_throttle_loss_percent), 7);
}

TEST_F (DiscoveryApiTest, SettingsAreTheViralPolicyOrZeroWhereItIsUnsupported) {
  EditModule (0, [] (sim::PmemModule &M) {
    M.ViralEnabled = 1;
    M.ViralState   = 1;
  });
  NVM_DEVICE_SETTINGS Settings = { 0xEE, 0xEE };
  EXPECT_EQ (nvm_get_device_settings (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_get_device_settings (kFirstUid, &Settings), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (Settings.viral_policy_enable), 1);
  EXPECT_EQ (Val (Settings.viral_status), 1);
  EXPECT_EQ (nvm_get_device_settings (kUnknownUid, &Settings), NVM_RC_UNKNOWN);

  // The firmware status decides the outcome: 0x04 counts as a module without the feature and gives
  // success with zeros, while 0x03, used on the second module below, makes the export fail.
  FailCommand (kFirstHandle, 0x06, 0x0A, 0x04);   // unsupported command
  // The fields held 1 from the call above, so they are marked again before zeros are expected in
  // them.
  Settings = { 0xEE, 0xEE };
  EXPECT_EQ (nvm_get_device_settings (kFirstUid, &Settings), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (Settings.viral_policy_enable), 0);
  EXPECT_EQ (Val (Settings.viral_status), 0);

  // A second module is used because the fault on the first one stays in place for all further
  // requests of this command.
  FailCommand (0x0011, 0x06, 0x0A, 0x03);         // internal device error
  EXPECT_EQ (nvm_get_device_settings ("1f3c-01-1921-1100005a", &Settings), NVM_RC_UNKNOWN);
}

TEST_F (DiscoveryApiTest, DetailsGatherEveryPartAndStopAtTheFirstFailure) {
  NVM_DEVICE_DETAILS D = Filled<NVM_DEVICE_DETAILS> (0xA5);
  EXPECT_EQ (nvm_get_device_details (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_get_device_details (kFirstUid, &D), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (D.discovery.physical_id), kFirstId);
  // The list export leaves this field as the caller had it, but in the details it reads 0, so the
  // 0xA5 fill does not survive in the discovery part.
  EXPECT_EQ (Val (D.discovery.reserved_154), 0u);
  EXPECT_EQ (Val (D.status.health_state), 1);
  EXPECT_STREQ (D.fw_info.active_fw_revision, "02.02.00.1553");
  EXPECT_NE (Val (D.performance.time), 0u);
  // The sensors' types run with their index, so the tenth entry has type 9.
  EXPECT_EQ (Val (D.sensors[9].type), 9u);
  EXPECT_EQ (Val (D.sensors[10].type), 0xA5A5A5A5u) << "room for eleven, ten filled";
  // The capacities are those of the whole system and not of the named module: 12 times 128 GiB, or
  // 1536 GiB.
  EXPECT_EQ (Val (D.capacities.capacity), kModuleCount * kModuleBytes);
  EXPECT_EQ (Val (D.peak_power_budget), 0) << "interface 2 and later report no power budget";
  EXPECT_EQ (Val (D.avg_power_limit), 15000);
  EXPECT_EQ (Val (D.package_sparing_enabled), 1);
  EXPECT_EQ (Val (D.settings.viral_policy_enable), 0);
  EXPECT_NE (Val (D.device_locator[0]), 0xA5A5);
  EXPECT_EQ (Val (D.bank_label[32]), 0xA5A5) << "the bank label's second half is untouched";

  // The firmware part fails: the parts before it stay, the rest is not filled.
  FailCommand (kFirstHandle, 0x08, 0x01);
  // A fresh fill separates what this call writes from what the successful call above left behind.
  D = Filled<NVM_DEVICE_DETAILS> (0xA5);
  // Nothing is rolled back on failure. Discovery and status are filled before the firmware part
  // and the sensors after it, so a record from a failed call is only partly valid.
  EXPECT_EQ (nvm_get_device_details (kFirstUid, &D), NVM_RC_UNKNOWN);
  EXPECT_EQ (Val (D.discovery.physical_id), kFirstId);
  EXPECT_EQ (Val (D.status.read_failed), 0);
  EXPECT_EQ (Val (D.sensors[0].type), 0xA5A5A5A5u);

  EXPECT_EQ (nvm_get_device_details (kUnknownUid, &D), NVM_RC_DIMM_NOT_FOUND);
}

// The 0xA5 fill is gone even from the reserved bytes, so this export clears the whole record
// first, where the discovery export leaves such bytes alone.
TEST_F (DiscoveryApiTest, CapacitiesSumEveryModuleIntoAZeroedRecord) {
  NVM_CAPACITIES C = Filled<NVM_CAPACITIES> (0xA5);
  EXPECT_EQ (nvm_get_nvm_capacities (nullptr), NVM_RC_INVALID_PARAMETER);
  ASSERT_EQ (nvm_get_nvm_capacities (&C), NVM_RC_SUCCESS);
  EXPECT_EQ (Val (C.capacity), kModuleCount * kModuleBytes);
  // The default platform gives every module's persistent capacity to App Direct.
  EXPECT_EQ (C.volatile_capacity + C.app_direct_capacity + C.unconfigured_capacity + C.reserved_capacity
               + C.inaccessible_capacity,
             C.capacity);
  EXPECT_GT (Val (C.app_direct_capacity), 0u);
  EXPECT_EQ (Val (C.reserved_24[0]), 0);
  EXPECT_EQ (Val (C.reserved_56[63]), 0);
}

#ifndef _WIN32
TEST_F (DiscoveryApiTest, ANonAdministratorGets268FirstAndThenFindsNoModules) {
  if (geteuid () != 0) {
    GTEST_SKIP () << "needs root to become an unprivileged user";
  }
  // The platform is loaded and written out while the process is still root, so that its files
  // exist before the permissions are opened below.
  sim::CurrentPlatform ();
  sim::Flush ();
  for (const auto &Entry : std::filesystem::recursive_directory_iterator (mDirectory->Root ())) {
    std::filesystem::permissions (Entry.path (), std::filesystem::perms::all);
  }
  // The recursive iterator does not return the directory it starts from, so that one gets its
  // permissions separately.
  std::filesystem::permissions (mDirectory->Root (), std::filesystem::perms::all);
  // Only the effective user changes. The real user stays root, which is what allows the way back
  // at the end of the test.
  ASSERT_EQ (seteuid (65534), 0);

  NVM_DEVICE_DISCOVERY D;
  // The order of the two calls is the point: only the first one reports the missing permission,
  // the next one goes on and finds nothing.
  EXPECT_EQ (nvm_get_device_discovery (kFirstUid, &D), NVM_RC_INVALID_PERMISSIONS);
  // The binding never started: no module is known.
  EXPECT_EQ (nvm_get_device_discovery (kFirstUid, &D), NVM_RC_DIMM_NOT_FOUND);
  uint32_t Count = 99;
  // Counting succeeds even now; the 99 set before shows that the 0 was written.
  EXPECT_EQ (nvm_get_number_of_devices (&Count), NVM_RC_SUCCESS);
  EXPECT_EQ (Count, 0u);
  nvm_uninit ();

  // Root has to be back before TearDown, which still has to remove the test's directory.
  ASSERT_EQ (seteuid (0), 0);
}
#endif

}  // namespace
