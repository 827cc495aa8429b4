/*
 * Checks how the configuration protocol is looked up, version-checked and opened, and what
 * fetching a platform configuration returns. The fixture installs the shim's boot services before
 * a test and withdraws the protocol afterwards, so a test decides for itself when the protocol
 * exists. The last test needs no protocol; it sets up and frees the global dictionary itself.
 */
#include <common/ProtocolUtility.h>

#include <driver/NvmDimmConfig.h>
#include <common/PlatformDimmConfig.h>
#include <Protocol/SimpleFileSystem.h>
#include <shim/BootServices.h>
#include <shim/ConfigFile.h>

#include <gtest/gtest.h>

namespace {

class ProtocolUtilityTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    // A fatal failure here makes gtest skip the test body, while TearDown still runs.
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
  }

  void TearDown () override
  {
    ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
  }

  // The shim hands out the address of this object, so it has to be unregistered before the fixture
  // is destroyed; TearDown runs early enough for that.
  NVMDIMM_CONFIG_PROTOCOL  mConfig{};
};

TEST_F (ProtocolUtilityTest, TheConfigurationProtocolOpensOnlyInItsVersion)
{
  // Bits 0 to 30 have to equal 3. 0x80000003 differs in bit 31 alone and passes, while a
  // difference in bit 8, 16 or 30 is refused.
  const struct {
    UINT32      Version;
    EFI_STATUS  Expected;
  } Cases[] = {
    { 3,           EFI_SUCCESS },
    { 0x80000003u, EFI_SUCCESS },               // bit 31 is not looked at
    { 0x00010003u, EFI_INCOMPATIBLE_VERSION },
    { 0x40000003u, EFI_INCOMPATIBLE_VERSION },
    { 4,           EFI_INCOMPATIBLE_VERSION },
    { 0x00000103u, EFI_INCOMPATIBLE_VERSION },
  };

  ASSERT_EQ (ShimRegisterProtocol (&gNvmDimmConfigProtocolGuid, &mConfig), EFI_SUCCESS);
  for (const auto &C : Cases) {
    VOID  *pProtocol = nullptr;

    SCOPED_TRACE (C.Version);
    // Registration keeps the address, so the next open sees the new version without registering
    // again.
    mConfig.Version = C.Version;
    EXPECT_EQ (CheckConfigProtocolVersion (&mConfig), C.Expected);
    EXPECT_EQ (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, &pProtocol, nullptr), C.Expected);
    if (C.Expected == EFI_SUCCESS) {
      EXPECT_EQ (pProtocol, &mConfig);
    }
  }

  EXPECT_EQ (CheckConfigProtocolVersion (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (ProtocolUtilityTest, ProtocolsOpenOnTheConfigurationProtocolsHandle)
{
  VOID        *pProtocol = nullptr;
  EFI_HANDLE  Handle     = nullptr;

  // Without the driver's protocol there is no handle to open anything on.
  EXPECT_EQ (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, &pProtocol, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (OpenNvmDimmProtocol (gEfiSimpleFileSystemProtocolGuid, &pProtocol, nullptr), EFI_NOT_FOUND);
  EXPECT_EQ (GetHandleForProtocol (&gNvmDimmConfigProtocolGuid, &Handle), EFI_NOT_FOUND);

  mConfig.Version = NVMDIMM_CONFIG_PROTOCOL_VERSION;
  ASSERT_EQ (ShimRegisterProtocol (&gNvmDimmConfigProtocolGuid, &mConfig), EFI_SUCCESS);
  ASSERT_EQ (GetHandleForProtocol (&gNvmDimmConfigProtocolGuid, &Handle), EFI_SUCCESS);
  EXPECT_EQ (Handle, SHIM_PROTOCOL_HANDLE);

  // Any other protocol is opened on that handle, without a version check.
  ASSERT_EQ (OpenNvmDimmProtocol (gEfiSimpleFileSystemProtocolGuid, &pProtocol, nullptr), EFI_SUCCESS);
  EXPECT_NE (pProtocol, nullptr);

  // No handle carries the device-path protocol here.
  EFI_GUID  DevicePath = { 0x09576E91, 0x6D3F, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } };
  EXPECT_EQ (OpenNvmDimmProtocol (DevicePath, &pProtocol, nullptr), EFI_NOT_FOUND);

  // A given handle is used as it is; a protocol not served fails to open.
  EFI_GUID  Unknown = { 0x12345678, 0x1, 0x2, { 0, 1, 2, 3, 4, 5, 6, 7 } };
  // The error code tells the two stages apart: without a handle the failed lookup gives
  // EFI_NOT_FOUND, with a handle the open itself fails.
  EXPECT_EQ (OpenNvmDimmProtocol (Unknown, &pProtocol, SHIM_PROTOCOL_HANDLE), EFI_PROTOCOL_ERROR);
  EXPECT_EQ (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetHandleForProtocol (nullptr, &Handle), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetHandleForProtocol (&gNvmDimmConfigProtocolGuid, nullptr), EFI_INVALID_PARAMETER);
}

TEST (PlatformDimmConfig, TheSixteenByteVariableIsNeverFound)
{
  // A non-null dummy that is not dereferenced, so the null check below proves that the call
  // cleared it.
  PLATFORM_DIMM_CONFIG  *pConfig = reinterpret_cast<PLATFORM_DIMM_CONFIG *>(1);

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (RetrieveTavixDIMMConfig (&pConfig), EFI_NOT_FOUND);
  EXPECT_EQ (pConfig, nullptr);
  EXPECT_EQ (RetrieveTavixDIMMConfig (nullptr), EFI_INVALID_PARAMETER);
  // The dictionary is global; resetting the pointer keeps later tests from seeing freed memory.
  nvm_ini_free_dictionary (gIniDictionary);
  gIniDictionary = nullptr;
}

} // namespace
