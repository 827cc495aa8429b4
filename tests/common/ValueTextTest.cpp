/*
 * Checks the functions that turn module values into CHAR16 texts by running tables of inputs and
 * expected narrow strings through them. A loop calls the converter on each row, passes the result
 * through Take or Narrow, and compares the std::string with the row's text. An expected "<null>"
 * means that the converter made no text, which is a different outcome from "None" or "Unknown".
 * The tests share no changing state, so their order does not matter and a new value needs only a
 * new row.
 */
#include <common/ValueText.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::Narrow;
using testsupport::Take;

namespace {

// The string-package handle is passed on and never read.
EFI_HANDLE const  kHandle = reinterpret_cast<EFI_HANDLE>(static_cast<UINTN>(0x1));

// The empty braces clear the other version fields, so a version-dependent text is decided by these
// two numbers alone.
FIRMWARE_VERSION
FwApi (UINT8 Major, UINT8 Minor)
{
  FIRMWARE_VERSION  Version{};

  Version.FwApiMajor = Major;
  Version.FwApiMinor = Minor;
  return Version;
}

//
// Single values: every defined value, and values a module may send that
// have no meaning (the neighbours, 0xFF).
//

struct SingleValueCase {
  UINT8        Value;
  std::string  Text;
};

// One converter with its rows. A function fits here only if it takes the handle and a single
// UINT8; converters with other parameters have their own tests below.
struct SingleValueFamily {
  const char                    *Name;
  CHAR16                        *(*Convert)(EFI_HANDLE, UINT8);
  std::vector<SingleValueCase>  Cases;
};

TEST (SingleValueText, EveryStateOfEveryFamily)
{
  // Status 0 and the undefined values 6 and 0xFF share this failure text. It is not the text of
  // status 1, which is a defined value saying that the status cannot be determined.
  const std::string  kGoalUnknown =
    "Failed - Unknown: The BIOS failed to process the memory allocation goal due to an unknown error.";
  // The fallback differs by family, so it must be listed per family. An undefined value mostly
  // reads "Unknown", but LongOpStatusToStr gives "Error" for 0xFF, the same text as for its
  // defined value 5, and GoalStatusToStr gives a whole failure sentence.
  const SingleValueFamily  kFamilies[] = {
    { "EnabledDisabledToStr", EnabledDisabledToStr,
      { { 0, "Disabled" }, { 1, "Enabled" }, { 2, "Unknown" }, { 0xFF, "Unknown" } } },
    { "EnabledStateToStr", EnabledStateToStr,
      { { 0, "Disabled" }, { 1, "Enabled" }, { 2, "Unknown" }, { 0xFF, "Unknown" } } },
    { "S3ResumeStateToStr", S3ResumeStateToStr,
      { { 0, "SecureS3" }, { 1, "UnsecureS3" }, { 2, "Unknown" }, { 0xFF, "Unknown" } } },
    { "MasterPassphraseStateToStr", MasterPassphraseStateToStr,
      { { 0, "No Master Passphrase" }, { 1, "Master Passphrase Enabled" }, { 2, "Unknown" } } },
    { "RebootRequiredToStr", RebootRequiredToStr,
      { { 0, "Not required" }, { 1, "Required" }, { 2, "Unknown" }, { 0xFF, "Unknown" } } },
    { "FwActivatableToStr", FwActivatableToStr,
      { { 0, "Not activatable, reboot is required" }, { 1, "Activatable" }, { 2, "Unknown" } } },
    { "FwUpdateStatusToStr", FwUpdateStatusToStr,
      { { 0, "Unknown" }, { 1, "Staged successfully" }, { 2, "Update loaded successfully" },
        { 3, "Update failed to load, fell back to previous firmware" }, { 4, "Unknown" }, { 0xFF, "Unknown" } } },
    { "LongOpStatusToStr", LongOpStatusToStr,
      { { 0, "Unknown" }, { 1, "Not started" }, { 2, "In progress" }, { 3, "Completed" }, { 4, "Aborted" },
        { 5, "Error" }, { 0xFF, "Error" } } },
    { "GoalStatusToStr", GoalStatusToStr,
      { { 0, kGoalUnknown },
        { 1, "Unknown: The status cannot be determined." },
        { 2, "New: A reboot is required for the memory allocation goal to be processed by the BIOS." },
        { 3, "Failed - Bad request: The BIOS failed to process the memory allocation goal because it was invalid." },
        { 4, "Failed - Not enough resources: There were not enough resources for the BIOS to process the memory "
             "allocation goal." },
        { 5, "Failed - Firmware error: The BIOS failed to process the memory allocation goal due to a firmware "
             "error." },
        { 6, kGoalUnknown }, { 0xFF, kGoalUnknown } } },
    { "SecurityStateEnumToStr", SecurityStateEnumToStr,
      { { 0, "Unknown" }, { 1, "Disabled" }, { 2, "Locked" }, { 3, "Unlocked" }, { 4, "Frozen" }, { 5, "Exceeded" },
        { 6, "MP Exceeded" }, { 7, "Not Supported" }, { 8, "Unknown" }, { 0xFF, "Unknown" } } },
  };

  for (const auto &Family : kFamilies) {
    for (const auto &Case : Family.Cases) {
      // The family name and value go into the failure message because one loop covers the whole
      // table. The cast to int is needed since a stream prints a UINT8 as a character.
      EXPECT_EQ (Take (Family.Convert (kHandle, Case.Value)), Case.Text) << Family.Name << " of " << (int)Case.Value;
    }
  }
}

TEST (SingleValueText, GoalStatusNeedsAHandle)
{
  // Status 2 has a text in the table above, so the null result here comes from the missing handle
  // and not from the value.
  EXPECT_EQ (GoalStatusToStr (NULL, 2), nullptr);
}

TEST (SingleValueText, MemoryTypes)
{
  // MemoryTypeToStr takes no handle and so cannot be a SingleValueFamily. The rows 0 and 4 sit
  // just outside the defined range 1 to 3.
  const SingleValueCase  kCases[] = {
    { 0, "Unknown" }, { 1, "DDR4" }, { 2, "Logical Non-Volatile Device" }, { 3, "DDR5" }, { 4, "Unknown" },
    { 0xFF, "Unknown" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (MemoryTypeToStr (Case.Value)), Case.Text) << (int)Case.Value;
  }
}

TEST (SingleValueText, FipsModeByInterfaceVersionAndRead)
{
  // The rows fix the order of the decisions. A version below 3.5 gives "N/A" whatever the read
  // returned, then a failed read or a missing byte gives "Unknown", and only then does the mode
  // count. Version 2.9 is too old although 9 is above 5, and 4.0 is new enough although 0 is below
  // 5, so major is compared before minor.
  const struct {
    UINT8        Major;
    UINT8        Minor;
    // False passes a null pointer in place of the mode byte, together with a successful read
    // status.
    bool         HasByte;
    UINT8        Mode;
    EFI_STATUS   ReadStatus;
    std::string  Text;
  } kCases[] = {
    { 3, 4, true, 0, EFI_SUCCESS, "N/A" },
    { 2, 9, true, 3, EFI_SUCCESS, "N/A" },
    { 3, 4, true, 0, EFI_DEVICE_ERROR, "N/A" },  // the version decides first
    { 3, 5, true, 0, EFI_DEVICE_ERROR, "Unknown" },
    { 3, 5, true, 0, EFI_SUCCESS, "Non-FIPS mode" },
    { 3, 5, true, 1, EFI_SUCCESS, "Non-FIPS mode, but will transition to FIPS mode on next boot" },
    { 4, 0, true, 2, EFI_SUCCESS, "FIPS mode, one-time initialization not done" },
    { 3, 6, true, 3, EFI_SUCCESS, "FIPS mode, one-time initialization done" },
    { 3, 5, true, 4, EFI_SUCCESS, "Unknown" },
    { 3, 5, true, 0xFF, EFI_SUCCESS, "Unknown" },
    { 3, 5, false, 0, EFI_SUCCESS, "Unknown" },
  };

  for (const auto &Case : kCases) {
    UINT8  Mode = Case.Mode;
    EXPECT_EQ (Take (FipsModeToStr (kHandle, Case.HasByte ? &Mode : nullptr, FwApi (Case.Major, Case.Minor),
                                    Case.ReadStatus)), Case.Text)
      << (int)Case.Major << "." << (int)Case.Minor << " mode " << (int)Case.Mode;
  }
}

//
// Bit masks.
//

TEST (BitMaskText, BootStatus)
{
  // Bit 9 hides the single not-ready and media bits: 0x02FE sets bits 1 to 7 as well, yet only the
  // status-unknown text appears. Bit 0 is still told beside it, as 0x0201 shows. The names do not
  // follow bit order, since 0x0140 has bit 8 as its highest bit but ends with the mailbox, while
  // the long list ends with the reboot. Bits without a name, such as 0x0010, give no text.
  const struct {
    UINT16       Mask;
    std::string  Text;
  } kCases[] = {
    { 0x0000, "Success" },
    { 0x0201, "DDRT/SMBUS Status Unknown, BSR Unknown" },
    { 0x0203, "DDRT/SMBUS Status Unknown, BSR Unknown" },
    { 0x0001, "BSR Unknown" },
    { 0x02FE, "DDRT/SMBUS Status Unknown" },
    { 0x0006, "Media Not Ready, Media Error" },
    { 0x01EE, "Media Not Ready, Media Error, Media Disabled, DDRT Not Ready, SMBUS Not Ready, Mailbox Not Ready, "
              "Reboot Required" },
    { 0x0140, "SMBUS Not Ready, Mailbox Not Ready" },
    { 0x0010, "<null>" },
    { 0xFC10, "<null>" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (BootStatusBitmaskToStr (kHandle, Case.Mask)), Case.Text) << std::hex << Case.Mask;
  }
}

TEST (BitMaskText, HealthStateReasons)
{
  // Bits 0 to 9 have names, so the all-ones mask lists ten reasons. Bit 10 alone (0x400) reads
  // "None", unlike the boot status, where a mask of only unnamed bits gives no text.
  const struct {
    UINT32       Mask;
    std::string  Text;
  } kCases[] = {
    { 0x000, "None" },
    { 0x400, "None" },
    { 0x201, "Percentage remaining less than 1%, CAP Self-Test communication failure" },
    { 0xFFFFFFFF, "Percentage remaining less than 1%, Package Sparing occurred, CAP Self-Test warning, "
                  "Percentage remaining is 0, Die Failure, AIT DRAM disabled, CAP Self-Test fail, "
                  "Critical internal failure, Performance degraded, CAP Self-Test communication failure" },
  };

  for (const auto &Case : kCases) {
    // This converter hands its text out through a pointer and returns a status, so both are
    // checked. Starting from null keeps a text of an earlier row from passing for this one.
    CHAR16  *pText = nullptr;
    EXPECT_EQ (HealthStateReasonToStr (kHandle, Case.Mask, &pText), EFI_SUCCESS);
    EXPECT_EQ (Take (pText), Case.Text) << std::hex << Case.Mask;
  }

  EXPECT_EQ (HealthStateReasonToStr (kHandle, 1, nullptr), EFI_INVALID_PARAMETER);
}

// The mask is 64 bits wide to hold the widest converter's input, such as a row with only bit 63
// set; the narrower converters cast it down.
struct FixedMaskCase {
  UINT64       Mask;
  std::string  Text;
};

TEST (BitMaskText, FixedTextLists)
{
  // Lambdas without captures turn into plain function pointers, which lets converters of different
  // parameter widths share one table. Zero and unnamed bits are separate cases: health flags of 0
  // read "None" but 0x20 gives no text, while memory modes give no text even for 0. Unnamed bits
  // beside named ones are dropped, so 0xFD leaves only "Encryption".
  const struct {
    const char                  *Name;
    CHAR16                      *(*Convert)(UINT64);
    std::vector<FixedMaskCase>  Cases;
  } kFamilies[] = {
    { "HealthFlagsToStr", [] (UINT64 Mask) { return HealthFlagsToStr (Mask); },
      { { 0, "None" }, { 0x1F, "Package Sparing, Reserved, Fatal Error, Percentage Remaining, Dirty Shutdown" },
        { 0x14, "Fatal Error, Dirty Shutdown" }, { 0x20, "<null>" }, { 1ull << 63, "<null>" } } },
    { "SecurityCapabilitiesToStr", [] (UINT64 Mask) { return SecurityCapabilitiesToStr ((UINT8)Mask); },
      { { 0, "None" }, { 0x3, "Encryption, Erase" }, { 0x2, "Erase" }, { 0x4, "<null>" }, { 0xFD, "Encryption" } } },
    { "MemoryModesToStr", [] (UINT64 Mask) { return MemoryModesToStr ((UINT8)Mask); },
      { { 0, "<null>" }, { 0x5, "Memory Mode, App Direct" }, { 0x4, "App Direct" }, { 0x2, "<null>" },
        { 0xFF, "Memory Mode, App Direct" } } },
  };

  for (const auto &Family : kFamilies) {
    for (const auto &Case : Family.Cases) {
      EXPECT_EQ (Take (Family.Convert (Case.Mask)), Case.Text) << Family.Name << " of 0x" << std::hex << Case.Mask;
    }
  }
}

TEST (BitMaskText, SecurityState)
{
  // Bit 0x20 overrides everything else, so 0x02E is just "Not Supported". Otherwise the first word
  // comes from 0x02 (enabled) and 0x04 (locked), and the rest are appended in a fixed order. For
  // example, 0x218 is 0x200 + 0x10 + 0x08: not enabled, then MP Exceeded, Exceeded and Frozen,
  // with Exceeded written first.
  const struct {
    UINT32       Bits;
    std::string  Text;
  } kCases[] = {
    { 0x000, "Disabled" },
    { 0x002, "Unlocked" },
    { 0x006, "Locked" },
    { 0x004, "Disabled" },  // locked without enabled is not told
    { 0x02E, "Not Supported" },
    { 0x020, "Not Supported" },
    { 0x01E, "Locked, Exceeded, Frozen" },
    { 0x218, "Disabled, Exceeded, MP Exceeded, Frozen" },
    { 0x20A, "Unlocked, MP Exceeded, Frozen" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (SecurityStateToStr (kHandle, Case.Bits)), Case.Text) << std::hex << Case.Bits;
  }
}

TEST (BitMaskText, InterleaveSizeIsTheFirstKnownBit)
{
  // With several bits set the lowest known one decides: 0x03 gives the 64B of 0x01, and 0xC0 gives
  // the 4KB of 0x40. The bits 0x08, 0x10 and 0x20 have no size, so 0x38 gives no text.
  const struct {
    UINT8        Bits;
    std::string  Text;
  } kCases[] = {
    { 0x01, "64B" }, { 0x02, "128B" }, { 0x04, "256B" }, { 0x40, "4KB" }, { 0x80, "1GB" },
    { 0x03, "64B" }, { 0xC0, "4KB" }, { 0x08, "<null>" }, { 0x38, "<null>" }, { 0x00, "<null>" },
  };

  for (const auto &Case : kCases) {
    // Narrow and not Take, because this converter's text is not the test's to release.
    EXPECT_EQ (Narrow (InterleaveSizeToStr (Case.Bits)), Case.Text) << std::hex << (int)Case.Bits;
  }
}

TEST (BitMaskText, LastShutdownStatus)
{
  // Both flush results are told for any value, complete or not, so even 0 yields this text and
  // never an empty one.
  const std::string  kNoFlush = "Extended Flush Not Complete, Sx Extended Flush Not Complete";
  // The extended flush counts as complete only when bits 14 to 17 are all set: 0x3C000 has them,
  // 0x1C000 lacks bit 17. Bits 18 to 21 do the same for the Sx flush. Bit 7 is told for major
  // version 2 but not for 3, bit 12 alone yields two names, and bits 22 and up are ignored.
  const struct {
    UINT32       Bits;
    UINT8        FwApiMajor;
    std::string  Text;
  } kCases[] = {
    { 0, 2, kNoFlush },
    { 0x80, 2, "Controller's FW State Flush Complete, " + kNoFlush },
    { 0x80, 3, kNoFlush },
    { 0x1000, 3, "PM Idle Received, SRE Clock Stop Received, " + kNoFlush },
    { 0x3C000, 2, "Extended Flush Complete, Sx Extended Flush Not Complete" },
    { 0x1C000, 2, kNoFlush },
    { 0x3C0000, 2, "Extended Flush Not Complete, Sx Extended Flush Complete" },
    { 0x3FFFFF, 2,
      "PM ADR Command Received, PM S3 Received, PM S5 Received, DDRT Power Fail Command Received, "
      "PMIC 12V/DDRT 1.2V Power Loss (PLI), PM Warm Reset Received, Thermal Shutdown Received, "
      "Controller's FW State Flush Complete, Viral Interrupt Received, Surprise Clock Stop Received, "
      "Write Data Flush Complete, PM S4 Received, PM Idle Received, SRE Clock Stop Received, "
      "DDRT Surprise Reset Received, Extended Flush Complete, Sx Extended Flush Complete" },
    { 0xFFC00041, 3, "PM ADR Command Received, Thermal Shutdown Received, " + kNoFlush },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (LastShutdownStatusToStr (Case.Bits, FwApi (Case.FwApiMajor, 0))), Case.Text)
      << std::hex << Case.Bits;
  }
}

//
// Other values.
//

TEST (OtherValueText, DimmLocation)
{
  // The letter comes from the second hex digit and the number from the lowest. Device ids 0x097A
  // and 0x097B use the letters A, S, B, C, the others here A, B, C, D, so handle 0x0011 is S1 or
  // B1. Only the low 16 bits of the handle are printed, and 0x1234 becomes C0 because its lowest
  // digit 4 counts as 0.
  const struct {
    UINT32       Handle;
    UINT16       DeviceId;
    std::string  Text;
  } kCases[] = {
    { 0x0000, 0x097A, "A0, 0x0000" },
    { 0x0011, 0x097B, "S1, 0x0011" },
    { 0x0022, 0x097B, "B2, 0x0022" },
    { 0x0033, 0x097A, "C3, 0x0033" },
    { 0x0011, 0x097C, "B1, 0x0011" },
    { 0x0032, 0x097C, "D2, 0x0032" },
    { 0x0021, 0xFFFF, "C1, 0x0021" },
    { 0xFFFF1234, 0x097B, "C0, 0x1234" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (DimmLocationToStr (Case.Handle, Case.DeviceId)), Case.Text) << std::hex << Case.Handle;
  }
  EXPECT_EQ (Take (ControllerRidToStr (0x0021, 0x097C)), "C1, 0x0021");
}

// The number is stored through the 32-bit member whatever the type, so a narrower type reads just
// its low part: 0x1FF read as a UINT8 is 255.
DIMM_INFO_ATTRIB
Attrib (EFI_STATUS Status, UINT32 Type, UINT32 Value)
{
  DIMM_INFO_ATTRIB  Result{};

  Result.Status       = Status;
  Result.Type         = Type;
  Result.Value.Uint32 = Value;
  return Result;
}

TEST (OtherValueText, TypedValues)
{
  // The status is judged before the type: EFI_UNSUPPORTED gives no text, another error gives
  // "Unknown". A null format selects the type's default, which prints 32-bit values as signed, so
  // 0xFFFFFFFF is -1 there and 4294967295 with %u. A given format also turns a BOOLEAN from TRUE
  // into its number. Types 0 and 6 lie outside the defined ones.
  const struct {
    DIMM_INFO_ATTRIB  Attrib;
    const CHAR16      *pFormat;
    std::string       Text;
  } kCases[] = {
    { Attrib (EFI_UNSUPPORTED, DIMM_INFO_ATTRIB_TYPE_UINT16, 5), nullptr, "<null>" },
    { Attrib (EFI_DEVICE_ERROR, DIMM_INFO_ATTRIB_TYPE_UINT16, 5), nullptr, "Unknown" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_UINT8, 0x1FF), nullptr, "255" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_UINT16, 0x1FFFF), u"%d mW", "65535 mW" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_UINT32, 0xFFFFFFFF), u"%u ms", "4294967295 ms" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_UINT32, 0xFFFFFFFF), nullptr, "-1" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_BOOLEAN, 1), nullptr, "TRUE" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_BOOLEAN, 0), nullptr, "FALSE" },
    { Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_BOOLEAN, 1), u"%d", "1" },
    { Attrib (EFI_SUCCESS, 0, 1), nullptr, "<null>" },
    { Attrib (EFI_SUCCESS, 6, 1), nullptr, "<null>" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (TypedValueToStr (&Case.Attrib, Case.pFormat)), Case.Text)
      << "type " << Case.Attrib.Type << " status " << Case.Attrib.Status;
  }
  EXPECT_EQ (TypedValueToStr (nullptr, nullptr), nullptr);
}

TEST (OtherValueText, TypedTextStaysInsideTheValue)
{
  DIMM_INFO_ATTRIB  Short = Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_STRING, 0);
  DIMM_INFO_ATTRIB  Full  = Attrib (EFI_SUCCESS, DIMM_INFO_ATTRIB_TYPE_STRING, 0);

  // Two characters are set and the zero after them ends the text, which is the ordinary case
  // beside the full value below.
  Short.Value.String[0] = u'o';
  Short.Value.String[1] = u'k';
  EXPECT_EQ (Take (TypedValueToStr (&Short, nullptr)), "ok");
  EXPECT_EQ (Take (TypedValueToStr (&Short, u"[%ls]")), "[ok]");

  // Four characters and no terminator: nothing behind the value is read.
  for (auto &Character : Full.Value.String) {
    Character = u'x';
  }
  EXPECT_EQ (Take (TypedValueToStr (&Full, nullptr)), "xxxx");
}

TEST (OtherValueText, InterleaveSettingsAppend)
{
  // Any nonzero mask counts as interleaved; the row with only bit 63 set would read "N/A" if the
  // mask were cut to 32 bits. A zero mask ignores the size bits. A size without a text, such as
  // 0x08 or 0x00, replaces the whole text including the "AD: " in front, yet the call still
  // returns EFI_SUCCESS.
  const struct {
    UINT64       Interleaved;
    UINT8        Ways;
    UINT8        ImcBits;
    UINT8        ChannelBits;
    std::string  Text;
  } kCases[] = {
    { 1, 6, 0x40, 0x40, "AD: x6 - 4KB IMC x 4KB Channel" },
    { 0x8000000000000000ull, 1, 0x80, 0x01, "AD: x1 - 1GB IMC x 64B Channel" },
    { 0, 6, 0x00, 0x00, "AD: N/A" },
    { 1, 6, 0x08, 0x40, "Error" },
    { 1, 6, 0x40, 0x00, "Error" },
  };

  for (const auto &Case : kCases) {
    // The converter appends to the caller's text and may leave a different buffer behind, so each
    // row starts with a fresh pool text and releases whatever the pointer holds afterwards.
    CHAR16  *pText = testsupport::PoolText (u"AD: ");
    EXPECT_EQ (InterleaveSettingsToString (Case.Interleaved, Case.Ways, Case.ImcBits, Case.ChannelBits, &pText),
               EFI_SUCCESS);
    EXPECT_EQ (Take (pText), Case.Text);
  }

  // A null text is a valid start and behaves like an empty one; only a null pointer to the text is
  // refused.
  CHAR16  *pText = nullptr;
  EXPECT_EQ (InterleaveSettingsToString (1, 2, 0x1, 0x2, &pText), EFI_SUCCESS);
  EXPECT_EQ (Take (pText), "x2 - 64B IMC x 128B Channel");
  EXPECT_EQ (InterleaveSettingsToString (1, 2, 0x1, 0x2, nullptr), EFI_INVALID_PARAMETER);
}

TEST (OtherValueText, EpochTimes)
{
  // The rows sit on calendar edges: 2000 has a leap day although it is a century year, one second
  // past 4107542399 goes from February 28 to March 1, 2147483648 is the first value beyond a
  // signed 32-bit count, and the last row is the final second of year 9999.
  const struct {
    UINT64       Seconds;
    std::string  Long;
    std::string  Short;
  } kCases[] = {
    { 0, "Thu Jan 01 00:00:00 UTC 1970", "01/01/1970 00:00:00" },
    { 1600000000, "Sun Sep 13 12:26:40 UTC 2020", "09/13/2020 12:26:40" },
    { 951782400, "Tue Feb 29 00:00:00 UTC 2000", "02/29/2000 00:00:00" },
    { 4107542399, "Sun Feb 28 23:59:59 UTC 2100", "02/28/2100 23:59:59" },
    { 4107542400, "Mon Mar 01 00:00:00 UTC 2100", "03/01/2100 00:00:00" },  // 2100 has no leap day
    { 2147483648, "Tue Jan 19 03:14:08 UTC 2038", "01/19/2038 03:14:08" },
    { 253402300799, "Fri Dec 31 23:59:59 UTC 9999", "12/31/9999 23:59:59" },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (Take (EpochTimeToStr (Case.Seconds, EPOCH_FORMAT_LONG)), Case.Long) << Case.Seconds;
    EXPECT_EQ (Take (EpochTimeToStr (Case.Seconds, EPOCH_FORMAT_SHORT)), Case.Short) << Case.Seconds;
    // An undefined format number falls back to the short form.
    EXPECT_EQ (Take (EpochTimeToStr (Case.Seconds, 7)), Case.Short) << Case.Seconds;
  }

  // A module's clock may hold anything; the far end of 64 bits still makes a text.
  EXPECT_NE (Take (EpochTimeToStr (MAX_UINT64, EPOCH_FORMAT_LONG)), "<null>");
}

}  // namespace
