// Firmware image information, update and examination of one module, over
// the default simulated platform (its modules run 02.02.00.1553).

#include "api/ApiTestFixture.h"
#include "api/LoggedErrors.h"

#include <common/FwImage.h>
#include <common/PlatformIds.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace apitest;

class FirmwareApiTest : public ApiFixture {
protected:
  // An image file for the modules' product and controller, of the given build.
  std::string WriteImage (uint16_t Build) {
    std::vector<uint8_t> B (4096, 0x5A);
    std::fill (B.begin (), B.begin () + FW_IMAGE_HEADER_SIZE, 0);
    auto Put16 = [&B] (size_t At, uint16_t V) {
      B[At]     = static_cast<uint8_t> (V);
      B[At + 1] = static_cast<uint8_t> (V >> 8);
    };
    Put16 (0, FW_IMAGE_MODULE_TYPE);
    Put16 (16, FW_IMAGE_VENDOR_ID);
    B[40] = 0x07;
    Put16 (41, Build);
    B[43] = 0;      // security version
    B[44] = 2;      // revision
    B[45] = 2;      // product
    B[58] = 0x03;   // interface 2.3
    B[59] = 0x02;
    Put16 (67, SUBSYSTEM_DEVICE_ID_GEN2);
    Put16 (69, 0x0010);
    const std::string Path = mDirectory->Path ("image.bin");
    std::ofstream (Path, std::ios::binary).write (reinterpret_cast<const char *> (B.data ()),
                                                  static_cast<std::streamsize> (B.size ()));
    return Path;
  }
};

TEST_F (FirmwareApiTest, ImageInformationDecodesBothVersionsAndTheLimits) {
  EditModule (0, [] (sim::PmemModule &M) {
    M.Staged           = true;
    M.StagedProduct    = 2;
    M.StagedRevision   = 3;
    M.StagedSecurity   = 1;
    M.StagedBuild      = 45;
    M.LastUpdateStatus = 2;
  });
  EditModule (1, [] (sim::PmemModule &M) { M.LastUpdateStatus = 7; });

  NVM_DEVICE_FW_INFO F;
  std::memset (&F, 0xA5, sizeof (F));
  ASSERT_EQ (nvm_get_device_fw_image_info (kFirstUid, &F), NVM_RC_SUCCESS);
  EXPECT_STREQ (F.active_fw_revision, "02.02.00.1553");
  EXPECT_STREQ (F.staged_fw_revision, "02.03.01.0045");
  EXPECT_EQ (Val (F.fw_image_max_size), 256u << 12);
  EXPECT_EQ (Val (F.fw_update_status), 2u);
  EXPECT_EQ (Val (F.reserved_50[0]), 0xA5);
  EXPECT_EQ (Val (F.reserved_60[0]), 0xA5);

  ASSERT_EQ (nvm_get_device_fw_image_info ("1f3c-01-1921-1100005a", &F), NVM_RC_SUCCESS);
  EXPECT_STREQ (F.staged_fw_revision, "00.00.00.0000");
  EXPECT_EQ (Val (F.fw_update_status), 0u) << "a state outside 1-3 reads 0";

  EXPECT_EQ (nvm_get_device_fw_image_info (kFirstUid, nullptr), NVM_RC_INVALID_PARAMETER);
  EXPECT_EQ (nvm_get_device_fw_image_info (kUnknownUid, &F), NVM_RC_UNKNOWN);
  FailCommand (kFirstHandle, 0x08, 0x01);
  EXPECT_EQ (nvm_get_device_fw_image_info (kFirstUid, &F), NVM_RC_UNKNOWN);
}

TEST_F (FirmwareApiTest, PathsAboveTheLimitAreRefusedBeforeTheLibraryStarts) {
  const std::string Long (261, 'a');
  char Version[32] = "unchanged";
  EXPECT_EQ (nvm_update_device_fw (kFirstUid, Long.c_str (), 261, 0), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_examine_device_fw (kFirstUid, Long.c_str (), 261, Version, sizeof (Version)), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_examine_device_fw (kFirstUid, "x", 1, nullptr, 32), NVM_RC_UNKNOWN);
  EXPECT_EQ (gNvmApiInitialized, 0u);

  // Within the length the caller gave, the path itself must still convert.
  EXPECT_EQ (nvm_update_device_fw (kFirstUid, Long.c_str (), 260, 0), NVM_RC_UNKNOWN);
  EXPECT_EQ (nvm_update_device_fw (kFirstUid, nullptr, 0, 0), NVM_RC_UNKNOWN);
  EXPECT_STREQ (Version, "unchanged");
}

TEST_F (FirmwareApiTest, ExaminationGivesTheImageVersionWhenThereIsRoom) {
  const std::string Image = WriteImage (1554);
  char Version[32];

  std::memset (Version, 'x', sizeof (Version));
  ASSERT_EQ (nvm_examine_device_fw (kFirstUid, Image.c_str (), Image.size (), Version, 25), NVM_RC_SUCCESS);
  EXPECT_EQ (Version[0], 'x') << "25 bytes of room get no text";

  ASSERT_EQ (nvm_examine_device_fw (kFirstUid, Image.c_str (), Image.size (), Version, 26), NVM_RC_SUCCESS);
  EXPECT_STREQ (Version, "2.2.0.1554");

  const std::string Missing = mDirectory->Path ("missing.bin");
  EXPECT_EQ (nvm_examine_device_fw (kFirstUid, Missing.c_str (), Missing.size (), Version, 26),
             NVM_RC_FILE_OPERATION_FAILED);
  EXPECT_EQ (nvm_examine_device_fw (kUnknownUid, Image.c_str (), Image.size (), Version, 26), NVM_RC_UNKNOWN);
}

TEST_F (FirmwareApiTest, AnUpdateStagesTheImageOnTheOneModule) {
  const std::string Image = WriteImage (1554);
  ASSERT_EQ (nvm_update_device_fw (kFirstUid, Image.c_str (), Image.size (), 0), NVM_RC_SUCCESS);

  NVM_DEVICE_FW_INFO F;
  ASSERT_EQ (nvm_get_device_fw_image_info (kFirstUid, &F), NVM_RC_SUCCESS);
  EXPECT_STREQ (F.staged_fw_revision, "02.02.00.1554");
  ASSERT_EQ (nvm_get_device_fw_image_info (kLastUid, &F), NVM_RC_SUCCESS);
  EXPECT_STREQ (F.staged_fw_revision, "00.00.00.0000");

  // An older image needs Force.
  const std::string Older = WriteImage (1500);
  EXPECT_EQ (nvm_update_device_fw (kLastUid, Older.c_str (), Older.size (), 0), NVM_RC_FILE_OPERATION_FAILED);
  EXPECT_EQ (nvm_update_device_fw (kLastUid, Older.c_str (), Older.size (), 1), NVM_RC_SUCCESS);
}

TEST_F (FirmwareApiTest, FailuresAreLoggedUnderTheExportWithTheirOwnLineEnds) {
  const std::string Missing = mDirectory->Path ("missing.bin");
  char              Version[32];
  ASSERT_EQ (nvm_init (), 0);

  ExpectLoggedFailures ({
    { "nvm_update_device_fw", [] { return nvm_update_device_fw (kFirstUid, nullptr, 0, 0); }, 267,
      "Failed to convert path () to Unicode. Return code %d\n" },
    { "nvm_update_device_fw", [&] { return nvm_update_device_fw (kFirstUid, Missing.c_str (), Missing.size (), 0); },
      132, "Failed to update the FW, file %s. Return code %d\n" },
    { "nvm_examine_device_fw",
      [&] { return nvm_examine_device_fw (kUnknownUid, Missing.c_str (), Missing.size (), Version, 26); }, 267,
      "Failed to get dimm ID 267\n\n" },
  });
}

}  // namespace
