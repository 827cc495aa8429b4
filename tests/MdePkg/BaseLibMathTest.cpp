#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST (Math64, MultiplyDivideShift) {
  EXPECT_EQ (MulU64x32 (MAX_UINT64, 2), MAX_UINT64 - 1);
  EXPECT_EQ (MulU64x32 (0x100000000ull, 0x80000000u), 0x8000000000000000ull);
  EXPECT_EQ (MulU64x32 (0x100000000ull, 0x100u), 0x10000000000ull);
  EXPECT_EQ (MulU64x32 (12345, 0), 0u);

  EXPECT_EQ (DivU64x32 (MAX_UINT64, 10), 1844674407370955161ull);
  EXPECT_EQ (DivU64x32 (MAX_UINT64, MAX_UINT32), 0x100000001ull);
  EXPECT_EQ (DivU64x32 (7, 8), 0u);

  EXPECT_EQ (LShiftU64 (1, 0), 1u);
  EXPECT_EQ (LShiftU64 (1, 63), 0x8000000000000000ull);
  EXPECT_EQ (LShiftU64 (1, 64), 1u);      // only the count's low six bits count
  EXPECT_EQ (LShiftU64 (1, 65), 2u);
  EXPECT_EQ (LShiftU64 (0xFF, 60), 0xF000000000000000ull);

  EXPECT_EQ (RShiftU64 (0x8000000000000000ull, 63), 1u);
  EXPECT_EQ (RShiftU64 (MAX_UINT64, 60), 0xFu);   // zeros come in from the top
  EXPECT_EQ (RShiftU64 (0x80, 64), 0x80u);
}

TEST (Unaligned, ReadsAndWritesLittleEndianAtAnyAddress) {
  UINT8 Bytes[24];
  for (size_t Index = 0; Index < sizeof (Bytes); Index++) {
    Bytes[Index] = (UINT8)(0x10 + Index);
  }
  EXPECT_EQ (ReadU16Unaligned (Bytes + 1), 0x1211);
  EXPECT_EQ (ReadU16Unaligned (Bytes + 3), 0x1413);
  EXPECT_EQ (ReadU64Unaligned (Bytes + 3), 0x1A19181716151413ull);

  UINT8 Before[24];
  memcpy (Before, Bytes, sizeof (Bytes));
  EXPECT_EQ (WriteU64Unaligned (Bytes + 5, 0x0807060504030201ull), 0x0807060504030201ull);
  const UINT8 Expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ (memcmp (Bytes + 5, Expected, 8), 0);
  EXPECT_EQ (memcmp (Bytes, Before, 5), 0);                  // neighbours untouched
  EXPECT_EQ (memcmp (Bytes + 13, Before + 13, 11), 0);
  EXPECT_EQ (ReadU64Unaligned (Bytes + 5), 0x0807060504030201ull);
}

} // namespace
