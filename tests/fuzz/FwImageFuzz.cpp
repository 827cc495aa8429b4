// libFuzzer target of firmware image files: the file checked as the update
// does, normal or recovery, for each module generation, then its versions
// formatted. The first byte chooses the check, the rest is the file.

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/FwImage.h>
#include <common/PlatformIds.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static const UINT16  Generations[] = { SUBSYSTEM_DEVICE_ID_GEN1, SUBSYSTEM_DEVICE_ID_GEN2,
                                         SUBSYSTEM_DEVICE_ID_GEN3, 0x1234 };
  static bool          Ready = false;

  if (!Ready) {
    InstallShimBootServices ();
    InstallShimFileSystem ();
    Ready = true;
  }
  if (Size < 1) {
    return 0;
  }

  // Bit 0: recovery; bits 1-2: the generation; bit 3: a small largest
  // normal image, so that small files reach the recovery prefix.
  const BOOLEAN         Recovery   = (pData[0] & 0x01) != 0;
  const UINT16          Generation = Generations[(pData[0] >> 1) & 0x03];
  const UINT64          Max        = (pData[0] & 0x08) != 0 ? 0x400 : 0x20000;
  const std::u16string  Path       = fuzzscratch::Wide (fuzzscratch::Write ("image", pData + 1, Size - 1));

  COMMAND_STATUS   *pStatus = nullptr;
  FW_IMAGE_HEADER  *pHeader = nullptr;
  if (InitializeCommandStatus (&pStatus) != EFI_SUCCESS) {
    return 0;
  }
  LoadFileAndCheckHeader (Path.c_str (), nullptr, Recovery, Generation, Max, &pHeader, pStatus);
  if (pHeader != nullptr) {
    CHAR16  Api[FW_API_VERSION_STR_LEN];
    CHAR16  Version[FW_VERSION_STR_LEN];

    FormatFwApiVersionStr (Api, pHeader->ImageFisMajor, pHeader->ImageFisMinor);
    FormatFwVersionStr (Version, pHeader->ImageProduct, pHeader->ImageRevision, pHeader->ImageSecurityVersion,
                        pHeader->ImageBuild);
    ReleasePool (pHeader);
  }
  FreeCommandStatus (&pStatus);
  return 0;
}
