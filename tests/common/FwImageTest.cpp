/*
 * Feeds crafted firmware images to LoadFileAndCheckHeader and checks the verdict, the status
 * detail, the debug log and the returned header, then checks the version text formatters. A table
 * of ImageShape entries is turned into bytes by MakeImage, written to a scratch file and loaded
 * back. The fixture provides the shim services and one COMMAND_STATUS per test, so a test that
 * loads several images must clear the old detail text itself. A header handed back by the loader
 * belongs to the caller.
 */
#include <common/FwImage.h>

#include <Library/MemoryAllocationLib.h>
#include <common/PlatformIds.h>
#include <shim/BootServices.h>
#include <shim/DebugLogInternal.h>
#include <shim/FileSystem.h>

#include "shim/OutputCapture.h"
#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

constexpr UINT64  kMax = 0x20000;   // the module's largest normal image in the cases below

// Stores the value low byte first, so 0x8086 becomes 86 80 00 00. There is no bounds check: Offset
// + 4 must not exceed the image size.
void
Put32 (
  std::string  &Image,
  size_t       Offset,
  UINT32       Value
  )
{
  for (size_t Index = 0; Index < 4; Index++) {
    Image[Offset + Index] = static_cast<char>((Value >> (8 * Index)) & 0xFF);
  }
}

// Describes an image by what differs from a valid one; the defaults give a correct module type and
// vendor, with the header at offset 0 and no prefix.
struct ImageShape {
  UINT64  Size;
  UINT32  ModuleType   = FW_IMAGE_MODULE_TYPE;
  UINT32  Vendor       = IMAGE_VENDOR_ID;
  // Where the header stands; with a prefix, the offset the prefix names.
  UINT64  HeaderAt     = 0;
  bool    Prefix       = false;
  // Kept apart from HeaderAt so that a case can point the prefix at a place where no header
  // stands.
  UINT32  PrefixOffset = 0;
};

std::string
MakeImage (
  const ImageShape  &Shape
  )
{
  // The filler is non-zero, so a field that is not set on purpose does not pass for a cleared one.
  std::string  Image (Shape.Size, '\xA5');

  // Images too short for a whole header get none, which lets the 127-byte and empty cases be built
  // without writing past the string.
  if (Shape.HeaderAt + FW_IMAGE_HEADER_SIZE <= Shape.Size) {
    Put32 (Image, Shape.HeaderAt, Shape.ModuleType);
    Put32 (Image, Shape.HeaderAt + 16, Shape.Vendor);
    Image[Shape.HeaderAt + 45] = 1;   // product
  }

  // The offset is stored even if it lies outside the image. The image itself must be long enough
  // to hold the prefix field.
  if (Shape.Prefix) {
    Put32 (Image, FW_RECOVERY_PREFIX_HEADER_OFFSET, Shape.PrefixOffset);
  }

  return Image;
}

class FwImageTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
    ASSERT_EQ (InitializeCommandStatus (&mStatus), EFI_SUCCESS);
    // Several tests look for lines in the debug log, so its state has to be set before they
    // capture any output.
    DebugLogSetState (TRUE, 1, 3);
  }

  void TearDown () override
  {
    FreeCommandStatus (&mStatus);
  }

  // Narrows the 16-bit status text so it can be compared with plain literals; this is lossless for
  // the ASCII messages expected here.
  std::string Details () const
  {
    return std::string (mStatus->StatusDetails, mStatus->StatusDetails + StrLen (mStatus->StatusDetails));
  }

  // Counts the units before the terminator, so the text must be non-null and terminated.
  static size_t StrLen (const CHAR16 *pText)
  {
    size_t  Length = 0;

    while (pText[Length] != u'\0') {
      Length++;
    }

    return Length;
  }

  ScratchDirectory  mScratch;
  COMMAND_STATUS    *mStatus = nullptr;
};

TEST_F (FwImageTest, CraftedImagesGetTheirOneReason)
{
  constexpr UINT64  k2M = 2 * SIZE_1MB;
  // Sizes sit on the edges: 131072 bytes equal kMax and pass, 131073 fail, and 1000 leaves 40 over
  // a multiple of 64. The vendor word 0x10000 | IMAGE_VENDOR_ID would pass if only its low 16 bits
  // were compared. For the prefix, an offset of 2 MiB - 128 leaves room for exactly one header,
  // while 2 MiB - 127 is one byte short. The offset 0xFFFFFFF0 plus 128 would wrap to 0x70 in 32
  // bits and seem to be in range.
  const struct {
    const char   *pName;
    ImageShape    Image;
    BOOLEAN      Recovery;
    UINT16       DeviceId;
    // Applies to normal images. Recovery cases are held to fixed sizes instead: a 2 MiB recovery
    // image passes although kMax is only 128 KiB.
    UINT64       Max;
    BOOLEAN      Passes;
    // Some recovery refusals leave the detail empty and give their reason only in the log, so both
    // texts are compared.
    const char   *pDetails;
    const char   *pLogged;   // a line the debug log must hold, or ""
  } Cases[] = {
    { "valid", { 1024 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, TRUE, "", "" },
    { "first generation", { 1024 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN1, kMax, TRUE, "", "" },
    { "third generation", { 1024 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN3, kMax, TRUE, "", "" },
    { "exactly the maximum", { kMax }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, TRUE, "", "" },
    { "one byte over the maximum", { kMax + 1 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: The file is too large", "File size is too large. It equals: 131073.\n\n" },
    { "127 bytes", { 127 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: The file is too small", "File size is too small. It equals: 127.\n\n" },
    { "empty", { 0 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "Details: The file is too small", "" },
    { "not a multiple of 64", { 1000 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: Wrong data size - buffer not aligned", "The buffer size is not aligned to 64 bytes.\n\n" },
    { "wrong vendor", { 1024, FW_IMAGE_MODULE_TYPE, 0x8086 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: Vendor not compatible", "" },
    { "vendor word with high bits", { 1024, FW_IMAGE_MODULE_TYPE, 0x10000u | IMAGE_VENDOR_ID }, FALSE,
      SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "Details: Vendor not compatible", "" },
    { "wrong module type", { 1024, 5 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: Module type not compatible", "" },
    { "unknown device id", { 1024 }, FALSE, 0x0979, kMax, FALSE, "Details: Subsystem Device Id is unknown",
      "Unknown Subsystem Device Id received: 2425.\n\n" },
    { "unknown device id, recovery", { 1024 }, TRUE, 0x097D, kMax, FALSE, "Details: Subsystem Device Id is unknown",
      "" },
    { "no maximum", { 1024 }, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, 0, FALSE, "Details: The file is too large", "" },

    // Recovery images.
    { "first generation over 1 MiB", { SIZE_1MB + 1 }, TRUE, SUBSYSTEM_DEVICE_ID_GEN1, kMax, FALSE,
      "Details: The file is too large", "" },
    { "second generation over 2 MiB", { k2M + 64 }, TRUE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE,
      "Details: The file is too large", "" },
    { "first generation", { 1024, 0 }, TRUE, SUBSYSTEM_DEVICE_ID_GEN1, kMax, FALSE, "",
      "First generation PMem modules are not supported for SPI image recovery. A 1.x release of this software is required.\n" },
    { "third generation, any size", { 3 * SIZE_1MB, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, 4096, true, 4096 }, TRUE,
      SUBSYSTEM_DEVICE_ID_GEN3, kMax, FALSE, "",
      "A PMem module is reporting an unexpected device id. SPI image recovery is not supported.\n" },
    { "a normal image", { k2M }, TRUE, SUBSYSTEM_DEVICE_ID_GEN2, k2M, FALSE, "",
      "This is standard firmware image. Please provide recovery image\n" },
    { "header behind the prefix", { k2M, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, 4096, true, 4096 }, TRUE,
      SUBSYSTEM_DEVICE_ID_GEN2, kMax, TRUE, "", "" },
    { "wrong vendor behind the prefix", { k2M, FW_IMAGE_MODULE_TYPE, 0x8086, 4096, true, 4096 }, TRUE,
      SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "", "The firmware is not compatible with the PMem module.\n" },
    { "not 2 MiB", { SIZE_1MB + 64, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, 4096, true, 4096 }, TRUE,
      SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "", "The image has wrong size! Please try another image.\n" },
    { "prefix points past the end", { k2M, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, 0, true, (UINT32)(k2M - 127) },
      TRUE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "Details: Could not read the file", "" },
    { "prefix points far past the end", { k2M, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, 0, true, 0xFFFFFFF0u },
      TRUE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, FALSE, "Details: Could not read the file", "" },
    { "prefix names the last whole header", { k2M, FW_IMAGE_MODULE_TYPE, IMAGE_VENDOR_ID, k2M - 128, true,
                                              (UINT32)(k2M - 128) },
      TRUE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, TRUE, "", "" },
  };

  for (const auto &C : Cases) {
    OutputCapture    Capture;
    // The dummy value 1 marks a pointer the call has not touched, which the cleanup below relies
    // on.
    FW_IMAGE_HEADER  *pHeader = reinterpret_cast<FW_IMAGE_HEADER *>(1);

    SCOPED_TRACE (C.pName);
    ScratchDirectory::Write ("image.bin", MakeImage (C.Image));
    // One status object serves the whole loop, so a detail left by an earlier case would otherwise
    // be compared with this one's.
    mStatus->StatusDetails[0] = u'\0';
    EXPECT_EQ (LoadFileAndCheckHeader (u"image.bin", nullptr, C.Recovery, C.DeviceId, C.Max, &pHeader, mStatus),
               C.Passes);
    EXPECT_EQ (Details (), C.pDetails);
    // An empty pLogged is found in any text, so cases without an expected line pass this check.
    EXPECT_NE (Capture.Text ().find (C.pLogged), std::string::npos) << Capture.Text ();
    if (C.Passes) {
      ASSERT_NE (pHeader, nullptr);
      EXPECT_EQ (pHeader->ModuleType, FW_IMAGE_MODULE_TYPE);
      EXPECT_EQ (pHeader->ImageProduct, 1);
    }

    // A failed check can still hand back a header, so the release depends on the pointer and not
    // on the verdict. The dummy was never allocated and must not be released.
    if (pHeader != reinterpret_cast<FW_IMAGE_HEADER *>(1)) {
      ReleasePool (pHeader);
    }
  }
}

// A refused image can still yield a header: the wrong vendor is found after the header was read,
// so the caller gets it to inspect and must release it. A file of 100 bytes fails the size check
// first, and the pointer comes back null.
TEST_F (FwImageTest, TheHeaderIsTheCallersOnceTheSizeChecksPass)
{
  FW_IMAGE_HEADER  *pHeader = nullptr;

  ScratchDirectory::Write ("image.bin", MakeImage ({ 1024, FW_IMAGE_MODULE_TYPE, 0x8086 }));
  EXPECT_FALSE (LoadFileAndCheckHeader (u"image.bin", nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, &pHeader, mStatus));
  ASSERT_NE (pHeader, nullptr);
  EXPECT_EQ (pHeader->ModuleVendor, 0x8086u);
  ReleasePool (pHeader);

  // Set to a dummy again so that the null check proves the loader cleared the pointer.
  pHeader = reinterpret_cast<FW_IMAGE_HEADER *>(1);
  ScratchDirectory::Write ("small.bin", std::string (100, 'x'));
  EXPECT_FALSE (LoadFileAndCheckHeader (u"small.bin", nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, &pHeader, mStatus));
  EXPECT_EQ (pHeader, nullptr);
}

TEST_F (FwImageTest, AMissingFileIsNotValidAndStaysMissing)
{
  OutputCapture    Capture;
  FW_IMAGE_HEADER  *pHeader = nullptr;

  EXPECT_FALSE (LoadFileAndCheckHeader (u"missing.bin", nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, &pHeader,
                                        mStatus));
  EXPECT_EQ (Details (), "Details: The specified source file is not valid");
  // The status is logged without its high error bit, so EFI_NOT_FOUND, error 14, appears as 0xe.
  EXPECT_NE (Capture.Text ().find ("OpenFile returned: 0xe.\n\n"), std::string::npos) << Capture.Text ();
  EXPECT_EQ (pHeader, nullptr);
  EXPECT_FALSE (std::filesystem::exists ("missing.bin"));
}

TEST_F (FwImageTest, NullArgumentsAreNamed)
{
  OutputCapture    Capture;
  FW_IMAGE_HEADER  *pHeader = nullptr;

  EXPECT_FALSE (LoadFileAndCheckHeader (nullptr, nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, &pHeader, mStatus));
  EXPECT_FALSE (LoadFileAndCheckHeader (u"a", nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, nullptr, mStatus));
  EXPECT_FALSE (LoadFileAndCheckHeader (u"a", nullptr, FALSE, SUBSYSTEM_DEVICE_ID_GEN2, kMax, &pHeader, nullptr));
  // One capture spans the three calls, so the log must name all three null arguments.
  const std::string  Log = Capture.Text ();
  for (const char *pName : { "pFilePath", "ppImageHeader", "pCommandStatus" }) {
    EXPECT_NE (Log.find (std::string ("Argument ") + pName + " is NULL. Exiting\n"), std::string::npos) << Log;
  }
}

TEST (FwVersionText, VersionsAndNotAvailable)
{
  CHAR16  Api[FW_API_VERSION_STR_LEN];
  CHAR16  Version[FW_VERSION_STR_LEN];

  FormatFwVersionStr (Version, 1, 2, 3, 4567);
  EXPECT_EQ (std::u16string (Version), u"01.02.03.4567");
  // The longest possible text has 17 characters, so FW_VERSION_STR_LEN must leave room for 18 with
  // the terminator.
  FormatFwVersionStr (Version, 255, 255, 255, 65535);
  EXPECT_EQ (std::u16string (Version), u"255.255.255.65535");
  FormatFwVersionStr (Version, 0, 0, 0, 0);
  EXPECT_EQ (std::u16string (Version), u"N/A");
  FormatFwVersionStr (Version, 0, 0, 0, 1);
  EXPECT_EQ (std::u16string (Version), u"00.00.00.0001");

  FormatFwApiVersionStr (Api, 2, 1);
  EXPECT_EQ (std::u16string (Api), u"02.01");
  FormatFwApiVersionStr (Api, 0, 0);
  EXPECT_EQ (std::u16string (Api), u"N/A");
  // There is no result to compare; the test only needs this call to return without writing through
  // the null pointer.
  FormatFwApiVersionStr (nullptr, 1, 1);
}

} // namespace
