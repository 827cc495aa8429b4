#include <Library/DevicePathLib.h>
#include <Library/MemoryAllocationLib.h>

#include "support/PoolSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;

const Bytes kEndOnly = { 0x7F, 0xFF, 0x04, 0x00 };

// A node of the given type and total length; its data bytes count up from
// Seed so that misplaced copies show.
Bytes
Node (UINT8 Type, UINT8 SubType, UINT16 Length, UINT8 Seed = 0x10)
{
  Bytes  Result = { Type, SubType, (UINT8)(Length & 0xFF), (UINT8)(Length >> 8) };

  for (UINTN Index = 4; Index < Length; Index++) {
    Result.push_back ((UINT8)(Seed + Index));
  }

  return Result;
}

Bytes
Path (std::initializer_list<Bytes> Nodes)
{
  Bytes  Result;

  for (const Bytes &Part : Nodes) {
    Result.insert (Result.end (), Part.begin (), Part.end ());
  }

  return Result;
}

const EFI_DEVICE_PATH_PROTOCOL *
AsPath (const Bytes &Buffer)
{
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Buffer.data ());
}

using PoolPath = testsupport::PoolPtr<EFI_DEVICE_PATH_PROTOCOL>;

Bytes
ReadBack (const PoolPath &Result, UINTN Size)
{
  const UINT8  *Data = reinterpret_cast<const UINT8 *>(Result.get ());

  return Bytes (Data, Data + Size);
}

// A media file-path node holding the given CHAR16 units (no terminator added).
Bytes
FilePathNode (std::initializer_list<CHAR16> Units)
{
  Bytes  Result = Node (MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, (UINT16)(4 + 2 * Units.size ()));

  UINTN  Offset = 4;
  for (CHAR16 Unit : Units) {
    Result[Offset++] = (UINT8)(Unit & 0xFF);
    Result[Offset++] = (UINT8)(Unit >> 8);
  }

  return Result;
}

TEST (DevicePathNode, AccessorsReadTheHeader)
{
  const Bytes  Instance = { 0x7F, 0x01, 0x04, 0x00 };
  const Bytes  Hardware = Node (0x01, 0x04, 20);

  EXPECT_EQ (DevPathNodeSubType (AsPath (Hardware)), 0x04);
  EXPECT_FALSE (IsDevPathEndType (AsPath (Hardware)));
  EXPECT_TRUE (IsDevPathEndType (AsPath (Instance)));
  EXPECT_FALSE (IsDevPathEnd (AsPath (Instance)));
  EXPECT_TRUE (IsDevPathEnd (AsPath (kEndOnly)));
  EXPECT_EQ (reinterpret_cast<const UINT8 *>(DevPathNextNode (AsPath (Hardware))), Hardware.data () + 20);
}

TEST (DevicePathAppendNode, NullPathAndNullNodeGiveTheEndOnlyPath)
{
  PoolPath  Result (DevPathAppendNode (NULL, NULL));

  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (DevPathGetSize (Result.get ()), 4u);
  EXPECT_EQ (ReadBack (Result, 4), kEndOnly);
}

TEST (DevicePathAppendNode, NodeGoesBeforeANewEndNode)
{
  const Bytes  First    = Node (0x01, 0x04, 24, 0x20);
  const Bytes  Appended = Node (0x03, 0x20, 20, 0x60);
  const Bytes  Original = Path ({ First, kEndOnly });
  const Bytes  Input    = Original;

  PoolPath  Result (DevPathAppendNode (AsPath (Input), AsPath (Appended)));

  ASSERT_NE (Result, nullptr);
  ASSERT_EQ (DevPathGetSize (Result.get ()), 48u);
  EXPECT_EQ (ReadBack (Result, 48), Path ({ First, Appended, kEndOnly }));
  EXPECT_EQ (Input, Original);
}

TEST (DevicePathAppendNode, NullPathGivesTheNodeAlone)
{
  const Bytes  Appended = Node (0x02, 0x04, 8);

  PoolPath  Result (DevPathAppendNode (NULL, AsPath (Appended)));

  ASSERT_NE (Result, nullptr);
  ASSERT_EQ (DevPathGetSize (Result.get ()), 12u);
  EXPECT_EQ (ReadBack (Result, 12), Path ({ Appended, kEndOnly }));
}

TEST (DevicePathAppendNode, NullNodeCopiesThePath)
{
  const Bytes  Input = Path ({ Node (0x02, 0x04, 8), kEndOnly });

  PoolPath  Result (DevPathAppendNode (AsPath (Input), NULL));

  ASSERT_NE (Result, nullptr);
  EXPECT_NE (static_cast<const VOID *>(Result.get ()), static_cast<const VOID *>(Input.data ()));
  EXPECT_EQ (ReadBack (Result, Input.size ()), Input);
}

// The node buffer is exactly its 4-byte header: appending a node that claims
// fewer bytes must neither read past them nor pass as an empty append.
TEST (DevicePathAppendNode, NodeShorterThanItsHeaderIsRefused)
{
  const Bytes  Good = Path ({ Node (0x02, 0x04, 8), kEndOnly });

  for (UINT16 Length = 0; Length < 4; Length++) {
    SCOPED_TRACE (Length);
    const auto  Header = std::make_unique<UINT8[]>(4);
    Header[0] = 0x01;
    Header[1] = 0x04;
    Header[2] = (UINT8)Length;
    Header[3] = 0x00;
    const auto  *Bad = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Header.get ());

    EXPECT_EQ (DevPathAppendNode (AsPath (Good), Bad), nullptr);
    EXPECT_EQ (DevPathAppendNode (NULL, Bad), nullptr);
  }
}

TEST (DevicePathValidity, NodeShorterThanItsHeaderMakesThePathInvalid)
{
  const Bytes  Good = Path ({ Node (0x02, 0x04, 8), kEndOnly });

  for (UINT16 Length = 0; Length < 4; Length++) {
    SCOPED_TRACE (Length);
    Bytes  Bad = Path ({ Node (0x01, 0x04, 8), kEndOnly });
    Bad[2] = (UINT8)Length;

    EXPECT_FALSE (IsDevPathValid (AsPath (Bad), 0));
    EXPECT_EQ (DevPathGetSize (AsPath (Bad)), 0u);
    EXPECT_EQ (DevPathDuplicate (AsPath (Bad)), nullptr);
    EXPECT_EQ (DevPathAppend (AsPath (Good), AsPath (Bad)), nullptr);
    EXPECT_EQ (DevPathAppend (AsPath (Bad), AsPath (Good)), nullptr);
    EXPECT_EQ (DevPathAppendNode (AsPath (Bad), AsPath (Good)), nullptr);
  }
}

TEST (DevicePathValidity, EndNodeMustBeFourBytes)
{
  for (UINT16 EndLength : { 0, 3, 5, 8 }) {
    SCOPED_TRACE (EndLength);
    const Bytes  Input = Path ({ Node (0x02, 0x04, 8), Node (0x7F, 0xFF, EndLength) });

    EXPECT_FALSE (IsDevPathValid (AsPath (Input), 0));
    EXPECT_EQ (DevPathGetSize (AsPath (Input)), 0u);
  }
}

TEST (DevicePathValidity, EndOfInstanceIsWalkedOver)
{
  const Bytes  Instance = { 0x7F, 0x01, 0x04, 0x00 };
  const Bytes  Input    = Path ({ Node (0x02, 0x04, 8), Instance, Node (0x01, 0x04, 6), kEndOnly });

  EXPECT_TRUE (IsDevPathValid (AsPath (Input), 0));
  EXPECT_EQ (DevPathGetSize (AsPath (Input)), 22u);

  PoolPath  Copy (DevPathDuplicate (AsPath (Input)));
  ASSERT_NE (Copy, nullptr);
  EXPECT_EQ (ReadBack (Copy, 22), Input);
}

TEST (DevicePathValidity, MediaFilePathMustEndInNul)
{
  struct {
    Bytes    FileNode;
    BOOLEAN  Valid;
  } const Cases[] = {
    { FilePathNode ({ u'a', u'b', 0 }), TRUE },
    { FilePathNode ({ 0 }), TRUE },
    { FilePathNode ({ u'a', u'b' }), FALSE },
    { FilePathNode ({ 0, 0x0100 }), FALSE },
    // No data at all: the last two bytes are the length itself.
    { FilePathNode ({}), FALSE },
  };

  for (const auto &Case : Cases) {
    SCOPED_TRACE (Case.FileNode.size ());
    const Bytes  Input = Path ({ Node (0x02, 0x04, 8), Case.FileNode, kEndOnly });

    EXPECT_EQ (IsDevPathValid (AsPath (Input), 0), Case.Valid);
  }
}

TEST (DevicePathValidity, MaxSizeBoundsThePath)
{
  const Bytes  OneNode = Path ({ Node (0x01, 0x04, 24), kEndOnly });

  EXPECT_FALSE (IsDevPathValid (NULL, 0));
  for (UINTN MaxSize : { 1, 2, 3 }) {
    SCOPED_TRACE (MaxSize);
    EXPECT_FALSE (IsDevPathValid (AsPath (kEndOnly), MaxSize));
  }

  EXPECT_TRUE (IsDevPathValid (AsPath (kEndOnly), 4));
  EXPECT_FALSE (IsDevPathValid (AsPath (OneNode), 4));
  EXPECT_FALSE (IsDevPathValid (AsPath (OneNode), 27));
  EXPECT_TRUE (IsDevPathValid (AsPath (OneNode), 28));
  EXPECT_TRUE (IsDevPathValid (AsPath (OneNode), 0));
}

// A node that claims more bytes than the limit allows is refused before the
// walk steps to where its successor would be.
TEST (DevicePathValidity, MaxSizeKeepsTheWalkInside)
{
  const auto  Buffer = std::make_unique<UINT8[]>(8);
  const UINT8 Bytes8[8] = { 0x01, 0x04, 0x00, 0x01, 0, 0, 0, 0 };

  std::copy (Bytes8, Bytes8 + 8, Buffer.get ());
  EXPECT_FALSE (IsDevPathValid (reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Buffer.get ()), 8));
}

TEST (DevicePathValidity, NodesAtOddAddressesAreRead)
{
  const Bytes  Inner  = Path ({ Node (0x01, 0x04, 7), Node (0x02, 0x04, 9), kEndOnly });
  Bytes        Buffer = Path ({ { 0xEE }, Inner });

  const auto  *Odd = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(Buffer.data () + 1);
  EXPECT_EQ (DevPathGetSize (Odd), 20u);

  PoolPath  Result (DevPathAppendNode (Odd, AsPath (Node (0x03, 0x20, 5))));
  ASSERT_NE (Result, nullptr);
  EXPECT_EQ (DevPathGetSize (Result.get ()), 25u);
}

TEST (DevicePathAppend, NullPathsCountAsEmpty)
{
  const Bytes  Input = Path ({ Node (0x02, 0x04, 8), kEndOnly });

  PoolPath  Both (DevPathAppend (NULL, NULL));
  ASSERT_NE (Both, nullptr);
  EXPECT_EQ (ReadBack (Both, 4), kEndOnly);

  PoolPath  FirstOnly (DevPathAppend (AsPath (Input), NULL));
  ASSERT_NE (FirstOnly, nullptr);
  EXPECT_EQ (ReadBack (FirstOnly, Input.size ()), Input);

  PoolPath  SecondOnly (DevPathAppend (NULL, AsPath (Input)));
  ASSERT_NE (SecondOnly, nullptr);
  EXPECT_EQ (ReadBack (SecondOnly, Input.size ()), Input);
}

TEST (DevicePathAppend, SecondPathReplacesTheFirstEndNode)
{
  const Bytes  A     = Node (0x02, 0x04, 8, 0x30);
  const Bytes  B     = Node (0x01, 0x04, 12, 0x40);
  const Bytes  C     = Node (0x03, 0x20, 20, 0x50);
  const Bytes  First = Path ({ A, kEndOnly });
  const Bytes  Second = Path ({ B, C, kEndOnly });

  PoolPath  Result (DevPathAppend (AsPath (First), AsPath (Second)));

  ASSERT_NE (Result, nullptr);
  ASSERT_EQ (DevPathGetSize (Result.get ()), 44u);
  EXPECT_EQ (ReadBack (Result, 44), Path ({ A, B, C, kEndOnly }));

  PoolPath  EndOnlySecond (DevPathAppend (AsPath (First), AsPath (kEndOnly)));
  ASSERT_NE (EndOnlySecond, nullptr);
  EXPECT_EQ (ReadBack (EndOnlySecond, First.size ()), First);
}

} // namespace
