// A label storage area that holds one namespace, for platforms whose modules
// must look like namespace members (the simulator writes only empty areas).

#ifndef TESTS_E2E_NAMESPACE_LABEL_AREA_H_
#define TESTS_E2E_NAMESPACE_LABEL_AREA_H_

#include <common/LabelStorageArea.h>
#include <common/Utility.h>
#include <core/Namespace.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace e2e {

// Version 1.2 with eight slots; slot 0 holds one App Direct label of the
// interleave set with the cookie given. The area fills PartitionSize bytes.
inline std::vector<uint8_t> AreaWithOneLabel (uint64_t SetCookie, size_t PartitionSize) {
  constexpr size_t kBlockSize = NSINDEX_ALIGN;
  constexpr size_t kSlots     = 8;
  const auto       Put32      = [] (std::vector<uint8_t> &Bytes, size_t At, uint32_t Value) {
    for (int I = 0; I < 4; I++) {
      Bytes[At + I] = static_cast<uint8_t> (Value >> (8 * I));
    }
  };
  std::vector<uint8_t> Area (std::max (PartitionSize, 2 * kBlockSize + kSlots * NSLABEL_SIZE_1_2), 0);
  for (size_t Block = 0; Block < 2; Block++) {
    std::vector<uint8_t> Bytes (kBlockSize, 0);
    std::memcpy (Bytes.data (), NSINDEX_SIGNATURE, sizeof (NSINDEX_SIGNATURE));
    Bytes[19] = 1;                                   // 256-byte labels
    Put32 (Bytes, 20, static_cast<uint32_t> (Block + 1));
    Put32 (Bytes, 24, static_cast<uint32_t> (Block * kBlockSize));
    Put32 (Bytes, 32, kBlockSize);
    Put32 (Bytes, 40, Block == 0 ? kBlockSize : 0);
    Put32 (Bytes, 48, 2 * kBlockSize);
    Put32 (Bytes, 56, kSlots);
    Bytes[60] = LSA_VERSION_MAJOR;
    Bytes[62] = LSA_VERSION_MINOR_1_2;
    Bytes[NSINDEX_HEADER_SIZE] = 0xFE;               // slot 0 in use
    EXPECT_TRUE (ChecksumOperations (Bytes.data (), kBlockSize, Bytes.data () + 64, TRUE));
    std::copy (Bytes.begin (), Bytes.end (), Area.begin () + Block * kBlockSize);
  }
  NAMESPACE_LABEL Label{};
  Label.Uuid        = { 0x5EC7A1B2, 0x1234, 0x5678, { 1, 2, 3, 4, 5, 6, 7, 8 } };
  std::memcpy (Label.Name, "kept", 4);
  Label.NumOfLabels = 6;
  Label.ISetCookie  = SetCookie;
  Label.LbaSize     = 512;
  Label.RawSize     = 1ull << 30;
  Label.TypeGuid    = gNfitPmRangeTypeGuid;
  EXPECT_TRUE (ChecksumOperations (&Label, sizeof (Label), &Label.LabelChecksum, TRUE));
  std::memcpy (Area.data () + 2 * kBlockSize, &Label, sizeof (Label));
  return Area;
}

}  // namespace e2e

#endif  // TESTS_E2E_NAMESPACE_LABEL_AREA_H_
