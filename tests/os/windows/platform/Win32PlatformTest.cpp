// The Win32 platform of the product build, run under Wine: on a machine
// without persistent-memory modules and their driver it finds none, and
// fails the way its callers expect.

#include <os/Os.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST (Win32Platform, ModuleDeviceThatIsNotThereFails) {
  std::vector<UINT8> Request (40, 0), Reply (164, 0);
  OS_IOCTL_REQUEST   Descriptor = { 77, 40, 164, Request.data (), Reply.data () };

  EXPECT_EQ (OsDeviceIoctl (1, &Descriptor, OS_PASS_THRU_IOCTL), -1);
  EXPECT_EQ (OsDeviceIoctl (1, nullptr, OS_PASS_THRU_IOCTL), -1);
}

TEST (Win32Platform, NoDriverNoVersion) {
  char Buffer[64] = "unchanged";
  EXPECT_EQ (OsGetDriverVersion (Buffer, sizeof (Buffer)), -1);
  EXPECT_EQ (OsGetDriverVersion (nullptr, 8), -1);
}

TEST (Win32Platform, FirmwareTablesAnswerConsistently) {
  UINT32 Size = OsGetSystemFirmwareTable (OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_NFIT, nullptr, 0);
  if (Size != 0) {
    std::vector<UINT8> Table (Size);
    ASSERT_EQ (OsGetSystemFirmwareTable (OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_NFIT, Table.data (), Size), Size);
    EXPECT_EQ (std::memcmp (Table.data (), "NFIT", 4), 0);
  }

  Size = OsGetSystemFirmwareTable (OS_FIRMWARE_PROVIDER_RSMB, 0, nullptr, 0);
  if (Size != 0) {
    std::vector<UINT8> Data (Size);
    EXPECT_EQ (OsGetSystemFirmwareTable (OS_FIRMWARE_PROVIDER_RSMB, 0, Data.data (), Size), Size);
  }
}

}  // namespace
