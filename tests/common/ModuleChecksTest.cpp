/*
 * Checks the rules that decide whether a memory module is supported and whether two capability
 * words agree. Each rule is a pure function of its arguments, so the tests share no state and can
 * run in any order. Most walk a table of inputs and expected results, with rows placed on both
 * sides of each limit. The identity test combines the vendor, interface code, device and firmware
 * version rules, and each of its failing rows breaks just one of them.
 */
#include <common/ModuleChecks.h>

#include <common/PlatformIds.h>

#include <gtest/gtest.h>

namespace {

TEST (ModuleChecks, ChannelWayBits)
{
  const struct {
    UINT64  Ways;
    UINT16  Bit;
  } kCases[] = {
    { 1, 0x1 }, { 2, 0x2 }, { 3, 0x4 }, { 4, 0x8 }, { 6, 0x10 }, { 8, 0x20 }, { 12, 0x40 }, { 16, 0x80 },
    { 24, 0x100 }, { 0, 0 }, { 5, 0 }, { 32, 0 }, { 0x100000001ull, 0 },
  };

  for (const auto &Case : kCases) {
    // An unsupported number of ways is no error: the call succeeds and stores 0. The 0xAAAA preset
    // proves that the 0 was really written. The row 0x100000001 would give bit 0x1 if the count
    // were cut to 32 bits.
    UINT16  Bit = 0xAAAA;
    EXPECT_EQ (GetBitFieldForNumOfChannelWays (Case.Ways, &Bit), EFI_SUCCESS);
    EXPECT_EQ (Bit, Case.Bit) << Case.Ways;
  }
  EXPECT_EQ (GetBitFieldForNumOfChannelWays (1, nullptr), EFI_INVALID_PARAMETER);
}

TEST (ModuleChecks, FirmwareInterfaceVersions)
{
  const struct {
    UINT8    Major;
    UINT8    Minor;
    BOOLEAN  Supported;
  } kCases[] = {
    { 0, 0, FALSE }, { 0, 5, FALSE }, { 1, 0, FALSE }, { 1, 1, FALSE }, { 1, 2, TRUE }, { 1, 255, TRUE },
    { 2, 0, TRUE }, { 3, 0, TRUE }, { 3, 255, TRUE }, { 4, 0, FALSE }, { 255, 255, FALSE },
  };

  // The minor number decides only within major 1, where 1.1 is refused and 1.2 accepted; the
  // accepted rows run from there to 3.255. The casts to int keep the stream from printing a UINT8
  // as a character.
  for (const auto &Case : kCases) {
    EXPECT_EQ (IsFisVersionSupported (Case.Major, Case.Minor), Case.Supported)
      << (int)Case.Major << "." << (int)Case.Minor;
  }
}

TEST (ModuleChecks, SubsystemDeviceIds)
{
  EXPECT_TRUE (IsSupportedSubsystemDeviceId (0x097A));
  EXPECT_TRUE (IsSupportedSubsystemDeviceId (0x097B));
  EXPECT_TRUE (IsSupportedSubsystemDeviceId (0x097C));
  EXPECT_FALSE (IsSupportedSubsystemDeviceId (0x0979));
  EXPECT_FALSE (IsSupportedSubsystemDeviceId (0x097D));
  EXPECT_FALSE (IsSupportedSubsystemDeviceId (0));
}

TEST (ModuleChecks, InterfaceCodeAndIdentity)
{
  // The matching code stands second, so the lookup has to go past the first entry, and a count of
  // 1 must hide it even though it is there in memory.
  const UINT16  kManaged[]   = { 0x0201, MODULE_INTERFACE_FORMAT_CODE };
  const UINT16  kUnmanaged[] = { 0x0201, 0x0101 };
  const struct {
    UINT16        VendorId;
    const UINT16  *pCodes;
    UINT32        CodeCount;
    UINT16        DeviceId;
    UINT8         Major;
    UINT8         Minor;
    BOOLEAN       Supported;
  } kCases[] = {
    { MODULE_VENDOR_ID, kManaged, 2, 0x097B, 2, 1, TRUE },
    { MODULE_VENDOR_ID, kManaged, 2, 0x097C, 3, 0, TRUE },
    { MODULE_VENDOR_ID, kManaged, 2, 0x097A, 1, 2, TRUE },
    { MODULE_VENDOR_ID, kManaged, 1, 0x097B, 2, 1, FALSE },  // the code lies beyond the count
    { MODULE_VENDOR_ID, kUnmanaged, 2, 0x097B, 2, 1, FALSE },
    { MODULE_VENDOR_ID, nullptr, 2, 0x097B, 2, 1, FALSE },
    { MODULE_VENDOR_ID, kManaged, 0, 0x097B, 2, 1, FALSE },
    { (UINT16)~MODULE_VENDOR_ID, kManaged, 2, 0x097B, 2, 1, FALSE },
    { MODULE_VENDOR_ID, kManaged, 2, 0x0979, 2, 1, FALSE },
    { MODULE_VENDOR_ID, kManaged, 2, 0x097B, 1, 1, FALSE },
    { MODULE_VENDOR_ID, kManaged, 2, 0x097B, 4, 0, FALSE },
  };

  // In the vendor row the operand of ~ is promoted to int, so the cast to UINT16 is needed to get
  // back a 16-bit ID, one that differs from the real ID in every bit.
  for (const auto &Case : kCases) {
    EXPECT_EQ (IsDimmInterfaceCodeSupportedByValues (Case.VendorId, Case.CodeCount, Case.pCodes, Case.DeviceId,
                                                     Case.Major, Case.Minor), Case.Supported)
      << std::hex << Case.VendorId << " " << Case.DeviceId << " " << (int)Case.Major << "." << (int)Case.Minor
      << " codes " << Case.CodeCount;
  }
}

TEST (ModuleChecks, CapabilitiesConsistency)
{
  // Bits 0x1 and 0x4 count as modes and 0x20000 as security; 0x2 against 0x8 passes as equal. When
  // both groups differ, as in 0x20001 against 0, the mode error is the one returned.
  const struct {
    UINT32      First;
    UINT32      Second;
    NVM_STATUS  Status;
  } kCases[] = {
    { 0x00000, 0x00000, NVM_SUCCESS },
    { 0x20005, 0x20005, NVM_SUCCESS },
    { 0x00002, 0x00008, NVM_SUCCESS },  // other bits do not count
    { 0x00001, 0x00000, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },
    { 0x00004, 0x00000, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },
    { 0x20001, 0x00000, NVM_ERR_INCONSISTENT_MODE_CAPABILITIES },  // modes before encryption
    { 0x20000, 0x00000, NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (CheckCapabilitiesConsistency (Case.First, Case.Second), Case.Status)
      << std::hex << Case.First << " " << Case.Second;
    // The comparison must be symmetric, so swapping the two words gives the same status.
    EXPECT_EQ (CheckCapabilitiesConsistency (Case.Second, Case.First), Case.Status);
  }
  // These pin the numeric values of the codes, so inserting an enumerator ahead of them is noticed
  // here.
  EXPECT_EQ (NVM_ERR_INCONSISTENT_MODE_CAPABILITIES, 151);
  EXPECT_EQ (NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES, 152);
}

}  // namespace
