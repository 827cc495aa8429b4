// Firmware image files built from the header layout: the fields the checks
// and the version rules read, the rest of the file a fixed pattern. The
// defaults make an image of the simulated platform's own firmware
// (02.02.00.1553, interface 2.3, controller revision 0x0010).

#ifndef TESTS_SUPPORT_FW_IMAGE_SUPPORT_H_
#define TESTS_SUPPORT_FW_IMAGE_SUPPORT_H_

#include <Base.h>
#include <common/FwImage.h>
#include <common/PlatformIds.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace testsupport {

struct FwImageFields {
  size_t Size       = 4096;
  UINT32 ModuleType = FW_IMAGE_MODULE_TYPE;
  UINT32 Vendor     = IMAGE_VENDOR_ID;
  UINT8  Product    = 2;
  UINT8  Revision   = 2;
  UINT8  Security   = 0;
  UINT16 Build      = 1553;
  UINT8  FisMajor   = 0x02;
  UINT8  FisMinor   = 0x03;
  UINT16 Rid        = 0x0010;
  UINT16 DeviceId   = SUBSYSTEM_DEVICE_ID_GEN2;
};

inline void PutImage16 (std::vector<UINT8> &B, size_t At, UINT16 V) {
  if (At + 2 <= B.size ()) {
    B[At]     = static_cast<UINT8> (V);
    B[At + 1] = static_cast<UINT8> (V >> 8);
  }
}

inline void PutImage32 (std::vector<UINT8> &B, size_t At, UINT32 V) {
  PutImage16 (B, At, static_cast<UINT16> (V));
  PutImage16 (B, At + 2, static_cast<UINT16> (V >> 16));
}

inline std::vector<UINT8> MakeFwImage (const FwImageFields &S) {
  std::vector<UINT8> B (S.Size);
  for (size_t I = 0; I < B.size (); I++) {
    B[I] = static_cast<UINT8> (I * 7 + 3);
  }
  if (B.size () >= FW_IMAGE_HEADER_SIZE) {
    std::fill (B.begin (), B.begin () + FW_IMAGE_HEADER_SIZE, 0);
    PutImage32 (B, 0, S.ModuleType);
    PutImage32 (B, 16, S.Vendor);
    PutImage32 (B, 20, 0x11223344);
    PutImage32 (B, 24, 0x55667788);
    B[40] = 0x07;
    PutImage16 (B, 41, S.Build);
    B[43] = S.Security;
    B[44] = S.Revision;
    B[45] = S.Product;
    B[58] = S.FisMinor;
    B[59] = S.FisMajor;
    PutImage16 (B, 67, S.DeviceId);
    PutImage16 (B, 69, S.Rid);
  }
  return B;
}

}  // namespace testsupport

#endif  // TESTS_SUPPORT_FW_IMAGE_SUPPORT_H_
