#include <Library/MemoryAllocationLib.h>

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST (Pool, ZeroSizeAllocationsAreValidBlocks)
{
  VOID  *Raw  = AllocateRawPool (0);
  VOID  *Zero = AllocateZeroPool (0);
  VOID  *Copy = AllocateCopyOfPool (0, "x");

  EXPECT_NE (Raw, nullptr);
  EXPECT_NE (Zero, nullptr);
  EXPECT_NE (Copy, nullptr);
  ReleasePool (Raw);
  ReleasePool (Zero);
  ReleasePool (Copy);
}

TEST (Pool, ZeroAndCopyAllocationsFillTheBlock)
{
  UINT8  *Zero = (UINT8 *)AllocateZeroPool (64);
  UINT8  *Copy = (UINT8 *)AllocateCopyOfPool (4, "abcd");

  ASSERT_NE (Zero, nullptr);
  ASSERT_NE (Copy, nullptr);
  for (UINTN Index = 0; Index < 64; Index++) {
    EXPECT_EQ (Zero[Index], 0) << Index;
  }

  EXPECT_EQ (memcmp (Copy, "abcd", 4), 0);
  EXPECT_EQ (AllocateCopyOfPool (4, NULL), nullptr);
  ReleasePool (Zero);
  ReleasePool (Copy);
}

TEST (Pool, ReallocPoolKeepsContent)
{
  UINT8  *Buffer = (UINT8 *)AllocateRawPool (16);

  ASSERT_NE (Buffer, nullptr);
  for (UINTN Index = 0; Index < 16; Index++) {
    Buffer[Index] = (UINT8)Index;
  }

  Buffer = (UINT8 *)ReallocPool (16, 4096, Buffer);
  ASSERT_NE (Buffer, nullptr);
  for (UINTN Index = 0; Index < 16; Index++) {
    EXPECT_EQ (Buffer[Index], Index);
  }

  Buffer = (UINT8 *)ReallocPool (4096, 3, Buffer);
  ASSERT_NE (Buffer, nullptr);
  EXPECT_EQ (Buffer[0], 0);
  EXPECT_EQ (Buffer[2], 2);
  ReleasePool (Buffer);

  // A NULL buffer is a fresh allocation.
  Buffer = (UINT8 *)ReallocPool (0, 8, NULL);
  ASSERT_NE (Buffer, nullptr);
  Buffer[7] = 1;
  ReleasePool (Buffer);
}

TEST (Pool, CopyBytesHandlesOverlapBothWays)
{
  UINT8  Forward[8]  = { 1, 2, 3, 4, 5, 6, 7, 8 };
  UINT8  Backward[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
  UINT8  Shifted[8]  = { 1, 1, 2, 3, 4, 5, 7, 8 };
  UINT8  Pulled[8]   = { 3, 4, 5, 6, 7, 8, 7, 8 };

  EXPECT_EQ (CopyBytes (Forward + 1, Forward, 5), Forward + 1);
  EXPECT_EQ (memcmp (Forward, Shifted, 8), 0);
  EXPECT_EQ (CopyBytes (Backward, Backward + 2, 6), Backward);
  EXPECT_EQ (memcmp (Backward, Pulled, 8), 0);
  EXPECT_EQ (CopyBytes (Backward, NULL, 0), Backward);
}

TEST (Pool, FillAndZeroBytes)
{
  UINT8  Buffer[4] = { 9, 9, 9, 9 };

  EXPECT_EQ (FillBytes (Buffer, 3, 0xA5), Buffer);
  EXPECT_EQ (Buffer[2], 0xA5);
  EXPECT_EQ (Buffer[3], 9);
  EXPECT_EQ (ZeroBytes (Buffer, 2), Buffer);
  EXPECT_EQ (Buffer[1], 0);
  EXPECT_EQ (Buffer[2], 0xA5);
}

TEST (Pool, CompareBytesGivesTheSignOfTheFirstUnsignedDifference)
{
  const UINT8  Low[]  = { 1, 2, 0x01, 0xFF };
  const UINT8  High[] = { 1, 2, 0x80, 0x00 };

  EXPECT_EQ (CompareBytes (Low, High, 4), -1);
  EXPECT_EQ (CompareBytes (High, Low, 4), 1);
  EXPECT_EQ (CompareBytes (Low, High, 2), 0);
  EXPECT_EQ (CompareBytes (Low, NULL, 0), 0);
}

TEST (Pool, GuidEqualsComparesEveryByte)
{
  const EFI_GUID  Base = { 0x11223344, 0x5566, 0x7788, { 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01 } };
  EFI_GUID        Other;

  EXPECT_EQ (GuidCopy (&Other, &Base), &Other);
  EXPECT_TRUE (GuidEquals (&Base, &Other));
  for (UINTN Index = 0; Index < sizeof (EFI_GUID); Index++) {
    GuidCopy (&Other, &Base);
    ((UINT8 *)&Other)[Index] ^= 0x01;
    EXPECT_FALSE (GuidEquals (&Base, &Other)) << "byte " << Index;
  }
}

TEST (Pool, ReleasePoolOfNullIsHarmless)
{
  ReleasePool (NULL);
}

}  // namespace
