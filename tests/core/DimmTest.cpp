// The module record's operations: UID texts, lookups, manageability, status
// setters, configuration-status predicates and the firmware codecs.

#include <core/Dimm.h>
#include <core/DimmList.h>
#include <common/CommandStatus.h>
#include <common/PlatformIds.h>
#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::u16string Text (const CHAR16 *p) { return std::u16string (p); }

// The fields keep the byte order of the control region, so each number reads backwards in the
// text: vendor 0x3412 prints as 1234, date 0x1920 as 2019 and serial 0x78563412 as 12345678.
// Everything not set here is zero.
DIMM Identity (UINT16 VendorId, UINT8 Valid, UINT8 Location, UINT16 Date, UINT32 Serial) {
  DIMM Dimm{};
  Dimm.VendorId               = VendorId;
  Dimm.ManufacturingInfoValid = Valid;
  Dimm.ManufacturingLocation  = Location;
  Dimm.ManufacturingDate      = Date;
  Dimm.SerialNumber           = Serial;
  return Dimm;
}

TEST (DimmUid, TextFromTheControlRegionFields) {
  const struct {
    // Vendor 0 or serial 0 gives an empty text, as does a valid byte of 0, and the call still
    // returns EFI_SUCCESS. A caller therefore has to look at the text itself to learn whether a
    // module has a UID.
    DIMM           Dimm;
    std::u16string Expected;
  } Cases[] = {
    { Identity (0x3412, 1, 0x02, 0x1920, 0x78563412), u"1234-02-2019-12345678" },
    // Only a valid byte of exactly 1 adds location and date.
    { Identity (0x3412, 2, 0x02, 0x1920, 0x78563412), u"1234-12345678" },
    { Identity (0x3412, 0, 0x02, 0x1920, 0x78563412), u"" },
    { Identity (0x0000, 1, 0x02, 0x1920, 0x78563412), u"" },
    { Identity (0x3412, 1, 0x02, 0x1920, 0x00000000), u"" },
  };
  for (const auto &Each : Cases) {
    DIMM   Dimm = Each.Dimm;
    CHAR16 Buffer[MAX_DIMM_UID_LENGTH];
    // What the buffer held before never shows through.
    std::fill (std::begin (Buffer), std::end (Buffer), u'X');
    EXPECT_EQ (GetDimmUid (&Dimm, Buffer, MAX_DIMM_UID_LENGTH), EFI_SUCCESS);
    EXPECT_EQ (Text (Buffer), Each.Expected);
  }
}

TEST (DimmUid, BufferBoundsAndBadArguments) {
  DIMM   Dimm = Identity (0x3412, 1, 0x02, 0x1920, 0x78563412);
  CHAR16 Small[6];
  std::fill (std::begin (Small), std::end (Small), u'X');
  // The length counts CHAR16 units and includes the terminator: 5 leaves room for "1234" and the
  // closing zero. A UID cut short still counts as success, and the sixth element, which lies
  // outside the stated length, must keep its X.
  ASSERT_EQ (GetDimmUid (&Dimm, Small, 5), EFI_SUCCESS);
  EXPECT_EQ (Text (Small), u"1234");
  EXPECT_EQ (Small[5], u'X');

  CHAR16 Untouched[4] = { u'X', u'X', u'X', u'X' };
  // A length of zero leaves no room even for a terminator, so it is refused and the buffer is not
  // written.
  EXPECT_EQ (GetDimmUid (&Dimm, Untouched, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Untouched[0], u'X');
  EXPECT_EQ (GetDimmUid (nullptr, Untouched, 4), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmUid (&Dimm, nullptr, 4), EFI_INVALID_PARAMETER);
}

// The list runs through the Link members of mDimms, so head and records live together in the
// fixture and no entry is allocated or freed.
class DimmListTest : public ::testing::Test {
protected:
  void SetUp () override {
    InitListHead (&mHead);
    for (size_t i = 0; i < 3; ++i) {
      mDimms[i].DimmID       = static_cast<UINT16>(0x1001 + i);
      mDimms[i].VendorId     = 0x3412;
      mDimms[i].SerialNumber = 0x100 + static_cast<UINT32>(i);
      // Inserting at the tail keeps list order equal to array order. The lookups below depend on
      // this where two records fit and the first one wins.
      InsertListTail (&mHead, &mDimms[i].Link);
    }
    // Two records share a serial number; the valid byte decides whether location and date count.
    mDimms[1].SerialNumber           = 0x200;
    mDimms[1].ManufacturingInfoValid = 1;
    mDimms[1].ManufacturingLocation  = 7;
    mDimms[1].ManufacturingDate      = 0x2119;
    mDimms[2].SerialNumber           = 0x200;
    mDimms[2].ManufacturingInfoValid = 0;
  }

  LIST_ENTRY mHead;
  DIMM       mDimms[3]{};
};

TEST_F (DimmListTest, Lookups) {
  EXPECT_EQ (GetDimmByPid (0x1002, &mHead), &mDimms[1]);
  EXPECT_EQ (GetDimmByPid (0x1004, &mHead), nullptr);
  EXPECT_EQ (GetDimmByPid (0x1001, nullptr), nullptr);

  // Both mDimms[1] and mDimms[2] carry serial 0x200; the earlier one in the list is returned.
  EXPECT_EQ (GetDimmBySerialNumber (&mHead, 0x200), &mDimms[1]);
  EXPECT_EQ (GetDimmBySerialNumber (&mHead, 0x999), nullptr);
  EXPECT_EQ (GetDimmBySerialNumber (nullptr, 0x100), nullptr);

  DIMM_UNIQUE_IDENTIFIER Uid = { 0x3412, 7, 0x2119, 0x200 };
  // mDimms[2] would fit as well, since its location and date are ignored, but mDimms[1] comes
  // first and matches in all four fields.
  EXPECT_EQ (GetDimmByUniqueIdentifier (&mHead, Uid), &mDimms[1]);
  // Another date passes only the record whose manufacturing data are not valid.
  Uid.ManufacturingDate = 0x2220;
  EXPECT_EQ (GetDimmByUniqueIdentifier (&mHead, Uid), &mDimms[2]);
  // The vendor is compared whatever the valid byte says, so now even mDimms[2] drops out.
  Uid.VendorId = 0x1111;
  EXPECT_EQ (GetDimmByUniqueIdentifier (&mHead, Uid), nullptr);
  EXPECT_EQ (GetDimmByUniqueIdentifier (nullptr, Uid), nullptr);

  // The driver data announces its list; none while it is not bound.
  EXPECT_EQ (GetDimmList (), nullptr);
  // The announced list is shared state that outlives this test. It has to be taken back before the
  // fixture goes, or GetDimmList would keep handing out a pointer to a destroyed head.
  SetDimmList (&mHead);
  EXPECT_EQ (GetDimmByPid (0x1003, GetDimmList ()), &mDimms[2]);
  SetDimmList (nullptr);
  EXPECT_EQ (GetDimmList (), nullptr);
}

// Builds a record that passes every manageability condition, so that a test can break one of them
// and know that this one decides the result.
DIMM Manageable () {
  DIMM Dimm{};
  Dimm.FmtInterfaceCode[0] = MODULE_INTERFACE_FORMAT_CODE;
  Dimm.FmtInterfaceCodeNum = 1;
  Dimm.SubsystemVendorId   = MODULE_VENDOR_ID;
  Dimm.SubsystemDeviceId   = SUBSYSTEM_DEVICE_ID_GEN2;
  Dimm.FwVer.FwApiMajor    = 2;
  Dimm.FwVer.FwApiMinor    = 1;
  return Dimm;
}

TEST (DimmManageability, EveryConditionCounts) {
  struct Case {
    const char *Name;
    // The edits capture nothing, which is what lets the lambdas convert to a plain function
    // pointer.
    void (*Edit) (DIMM &);
    BOOLEAN Expected;
  };
  // The interface code may stand in any entry below FmtInterfaceCodeNum, but an entry past that
  // count is ignored. A count of 0xFFFFFFFF must not carry the search past the array in the
  // record. For the firmware interface, 1.2 and 3.0 pass while 1.1 and 4.0 fail.
  const Case Cases[] = {
    { "all good", [] (DIMM &) {}, TRUE },
    { "code in the second entry", [] (DIMM &D) { D.FmtInterfaceCode[0] = 0x0201; D.FmtInterfaceCode[1] = 0x0301; D.FmtInterfaceCodeNum = 2; }, TRUE },
    { "code beyond the count", [] (DIMM &D) { D.FmtInterfaceCode[0] = 0x0201; D.FmtInterfaceCode[1] = 0x0301; }, FALSE },
    { "count beyond the record", [] (DIMM &D) { D.FmtInterfaceCode[0] = 0x0201; D.FmtInterfaceCodeNum = 0xFFFFFFFF; }, FALSE },
    { "other vendor", [] (DIMM &D) { D.SubsystemVendorId = 0x1234; }, FALSE },
    { "other device", [] (DIMM &D) { D.SubsystemDeviceId = 0x0979; }, FALSE },
    { "FIS 1.1", [] (DIMM &D) { D.FwVer.FwApiMajor = 1; D.FwVer.FwApiMinor = 1; }, FALSE },
    { "FIS 1.2", [] (DIMM &D) { D.FwVer.FwApiMajor = 1; D.FwVer.FwApiMinor = 2; }, TRUE },
    { "FIS 3.0", [] (DIMM &D) { D.FwVer.FwApiMajor = 3; D.FwVer.FwApiMinor = 0; }, TRUE },
    { "FIS 4.0", [] (DIMM &D) { D.FwVer.FwApiMajor = 4; D.FwVer.FwApiMinor = 0; }, FALSE },
  };
  for (const Case &Each : Cases) {
    DIMM Dimm = Manageable ();
    Each.Edit (Dimm);
    EXPECT_EQ (IsDimmManageable (&Dimm), Each.Expected) << Each.Name;
  }
  EXPECT_FALSE (IsDimmManageable (nullptr));

  // The part predicates answer for their own condition only: with FIS 1.1 the version check fails
  // while the device check still passes, and changing the device ID then fails that one too.
  DIMM Dimm = Manageable ();
  Dimm.FwVer.FwApiMajor = 1;
  Dimm.FwVer.FwApiMinor = 1;
  EXPECT_FALSE (IsDimmFisVersionSupported (&Dimm));
  EXPECT_TRUE (IsDimmSubsystemDeviceIdSupported (&Dimm));
  Dimm.SubsystemDeviceId = 0x097D;
  EXPECT_FALSE (IsDimmSubsystemDeviceIdSupported (&Dimm));
  EXPECT_FALSE (IsDimmFisVersionSupported (nullptr));
  EXPECT_FALSE (IsDimmSubsystemDeviceIdSupported (nullptr));
}

TEST (DimmManageability, CountOverAnArray) {
  DIMM Good = Manageable ();
  DIMM Bad  = Manageable ();
  Bad.SubsystemVendorId = 0;
  // The null entry is skipped and Bad is not counted, so four entries give 2 and the first two
  // give 1. A length of 0x10000 becomes 0 in 16 bits, so no entry is looked at.
  DIMM *Dimms[] = { &Good, nullptr, &Bad, &Good };
  EXPECT_EQ (GetManageableDimmsCount (Dimms, 4), 2);
  EXPECT_EQ (GetManageableDimmsCount (Dimms, 2), 1);
  // The count is taken as a 16-bit number.
  EXPECT_EQ (GetManageableDimmsCount (Dimms, 0x10000), 0);
  EXPECT_EQ (GetManageableDimmsCount (nullptr, 4), 0);
}

TEST (DimmStatus, SettersNameTheModuleByHandleAndUid) {
  COMMAND_STATUS *pStatus = nullptr;
  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  DIMM Dimm         = Identity (0x3412, 1, 0x02, 0x1920, 0x78563412);
  Dimm.DeviceHandle = 0x1021;

  SetDimmObjStatus (pStatus, &Dimm, NVM_ERR_INVALID_SECURITY_STATE);
  // The object is found by the device handle, while the UID is only its display text. The pointer
  // is fetched once and read again after the later setters, which update this same object.
  OBJECT_STATUS *pObject = GetObjectStatus (pStatus, 0x1021);
  ASSERT_NE (pObject, nullptr);
  EXPECT_EQ (Text (pObject->ObjectIdStr), u"1234-02-2019-12345678");
  EXPECT_EQ (pObject->ObjectType, static_cast<UINT32>(OBJECT_TYPE_DIMM));
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_INVALID_SECURITY_STATE));

  // Without erase the earlier code stays; with it only the new one is left.
  SetDimmObjStatusWithErase (pStatus, &Dimm, NVM_SUCCESS, FALSE);
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_INVALID_SECURITY_STATE));
  SetDimmObjStatusWithErase (pStatus, &Dimm, NVM_SUCCESS, TRUE);
  EXPECT_FALSE (IsSetNvmStatus (pObject, NVM_ERR_INVALID_SECURITY_STATE));
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_SUCCESS));

  // Nothing for a missing record or status.
  SetDimmObjStatus (pStatus, nullptr, NVM_ERR_INVALID_SECURITY_STATE);
  SetDimmObjStatus (nullptr, &Dimm, NVM_ERR_INVALID_SECURITY_STATE);
  // The erase above had cleared this code, so finding it here would mean that one of the two null
  // calls had written something.
  EXPECT_FALSE (IsSetNvmStatus (pObject, NVM_ERR_INVALID_SECURITY_STATE));
  FreeCommandStatus (&pStatus);
}

TEST (DimmConfigStatus, Predicates) {
  const struct {
    UINT8   ConfigStatus;
    BOOLEAN Is12Or15;
    BOOLEAN Is12;
  } Cases[] = { { 0, FALSE, FALSE }, { 1, FALSE, FALSE }, { 12, TRUE, TRUE }, { 13, FALSE, FALSE }, { 15, TRUE, FALSE } };
  for (const auto &Each : Cases) {
    DIMM Dimm{};
    Dimm.ConfigStatus = Each.ConfigStatus;
    EXPECT_EQ (IsDimmConfigStatus12Or15 (&Dimm), Each.Is12Or15) << int (Each.ConfigStatus);
    EXPECT_EQ (IsDimmConfigStatus12 (&Dimm), Each.Is12) << int (Each.ConfigStatus);
    // For a record the two predicates are opposites, but not for null, where both answer FALSE. A
    // caller cannot replace one by negating the other.
    EXPECT_EQ (IsDimmConfigStatusNot12 (&Dimm), !Each.Is12) << int (Each.ConfigStatus);
  }
  EXPECT_FALSE (IsDimmConfigStatus12Or15 (nullptr));
  EXPECT_FALSE (IsDimmConfigStatus12 (nullptr));
  EXPECT_FALSE (IsDimmConfigStatusNot12 (nullptr));
}

TEST (DimmCodecs, FirmwareVersionFromBcd) {
  // The bytes run from least to most significant: the build takes the first two with the second
  // one leading, so 0x53, 0x15 reads as 1553.
  const UINT8      Bcd[5] = { 0x53, 0x15, 0x00, 0x02, 0x02 };   // build 1553, security 0, revision 2, product 2
  FIRMWARE_VERSION Version = DecodeFwVersion (Bcd);
  EXPECT_EQ (Version.FwProduct, 2);
  EXPECT_EQ (Version.FwRevision, 2);
  EXPECT_EQ (Version.FwSecurityVersion, 0);
  EXPECT_EQ (Version.FwBuild, 1553);
  EXPECT_EQ (Version.FwApiMajor, 0);
  EXPECT_EQ (Version.FwApiMinor, 0);

  // The largest build, 9999, and different digits in the other three bytes show a field that is
  // too narrow or mixed up with its neighbour.
  const UINT8 High[5] = { 0x99, 0x99, 0x12, 0x34, 0x56 };
  Version = DecodeFwVersion (High);
  EXPECT_EQ (Version.FwProduct, 56);
  EXPECT_EQ (Version.FwRevision, 34);
  EXPECT_EQ (Version.FwSecurityVersion, 12);
  EXPECT_EQ (Version.FwBuild, 9999);

  Version = DecodeFwVersion (nullptr);
  // Comparing eight raw bytes with zero also covers fields that have no check of their own.
  UINT64 Raw;
  std::memcpy (&Raw, &Version, sizeof (Raw));
  EXPECT_EQ (Raw, 0u);
  // Each half of the byte is one decimal digit: 4 * 10 + 2 = 42.
  EXPECT_EQ (DecodeBcdByte (0x42), 42);
}

TEST (DimmCodecs, Temperature) {
  // Bit 15 is the sign and the low 15 bits are the magnitude in sixteenths of a degree. 0x0190 is
  // 400, and 400 / 16 = 25; 0x8050 is minus 80 / 16 = -5. The fraction is dropped towards zero, so
  // 0x019F (25.9) gives 25 and 0x800F gives 0.
  const struct {
    UINT16 Word;
    INT16  Degrees;
  } Decodes[] = {
    { 0x0190, 25 }, { 0x0191, 25 }, { 0x019F, 25 }, { 0x8050, -5 }, { 0x800F, 0 }, { 0x0000, 0 },
    { 0x7FFF, 2047 }, { 0xFFFF, -2047 }, { 0x8190, -25 },
  };
  for (const auto &Each : Decodes) {
    EXPECT_EQ (DecodeFwTemperature (Each.Word), Each.Degrees) << std::hex << Each.Word;
  }
  // Encoding multiplies the magnitude by 16 and keeps 15 bits: 2047 gives 0x7FF0, but 2048 gives
  // 0x8000, whose only set bit is cut off. For -32768 the magnitude is lost in the same way and
  // just the sign bit remains.
  const struct {
    INT16  Degrees;
    UINT16 Word;
  } Encodes[] = {
    { 25, 0x0190 }, { -5, 0x8050 }, { 0, 0x0000 }, { 2047, 0x7FF0 },
    // Beyond the 15-bit magnitude the word keeps what fits.
    { 2048, 0x0000 }, { -32768, 0x8000 },
  };
  for (const auto &Each : Encodes) {
    EXPECT_EQ (EncodeFwTemperature (Each.Degrees), Each.Word) << Each.Degrees;
  }
}

}  // namespace
