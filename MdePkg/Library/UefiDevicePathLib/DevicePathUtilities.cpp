/*
 * Walks, validates, measures, copies and joins UEFI device paths, which are runs of
 * variable-length nodes closed by an end node. Each node starts with a type byte, a subtype byte
 * and a 16-bit little-endian length, and adding that length leads to the next node. IsDevPathValid
 * is the gate: the sizing, copying and joining functions rely on it before they trust any length.
 * Paths they return are new pool blocks that the caller releases.
 */
#include <Library/DevicePathLib.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

// The path of an end node alone; written behind every appended node.
static const EFI_DEVICE_PATH_PROTOCOL  mEndDevicePath = {
  END_DEVICE_PATH_TYPE,
  END_ENTIRE_DEVICE_PATH_SUBTYPE,
  { END_DEVICE_PATH_LENGTH, 0 }
};

// Nodes are read through byte pointers: a node may start at any address.
static const UINT8 *
NodeBytes (
  IN const VOID  *Node
  )
{
  return static_cast<const UINT8 *>(Node);
}

static UINT8
NodeType (
  IN const VOID  *Node
  )
{
  return NodeBytes (Node)[0];
}

static UINTN
NodeLength (
  IN const VOID  *Node
  )
{
  // The length covers the whole node, header included, and sits in bytes 2 and 3: 0x0C, 0x00 means
  // 12 bytes.
  return ReadU16Unaligned (NodeBytes (Node) + 2);
}

UINT8
DevPathNodeSubType (
  IN const VOID  *Node
  )
{
  return NodeBytes (Node)[1];
}

BOOLEAN
IsDevPathEndType (
  IN const VOID  *Node
  )
{
  return (BOOLEAN)(NodeType (Node) == END_DEVICE_PATH_TYPE);
}

BOOLEAN
IsDevPathEnd (
  IN const VOID  *Node
  )
{
  // Only the subtype that ends the entire path counts. An end node of another subtype, such as one
  // between two instances, is stepped over like an ordinary node.
  return (BOOLEAN)(IsDevPathEndType (Node) &&
                   DevPathNodeSubType (Node) == END_ENTIRE_DEVICE_PATH_SUBTYPE);
}

const EFI_DEVICE_PATH_PROTOCOL *
DevPathNextNode (
  IN const VOID  *Node
  )
{
  // Nothing is checked here: a length of 0 would return the same node forever, so walk only a path
  // that was validated or check the length first.
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(NodeBytes (Node) + NodeLength (Node));
}

BOOLEAN
IsDevPathValid (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath,
  IN UINTN                           MaxSize
  )
{
  const EFI_DEVICE_PATH_PROTOCOL  *Node;
  const UINT8                     *Data;
  UINTN                           Size;
  UINTN                           Length;

  // A MaxSize of 0 means no limit; any other value must at least leave room for an end node.
  if (DevicePath == NULL || (MaxSize > 0 && MaxSize < END_DEVICE_PATH_LENGTH)) {
    return FALSE;
  }

  if (MaxSize == 0) {
    MaxSize = MAX_UINTN;
  }

  // Each node's size is checked before the walk moves on, so with a limit
  // the walk never reads past MaxSize bytes.
  Size = 0;
  for (Node = DevicePath; !IsDevPathEnd (Node); Node = DevPathNextNode (Node)) {
    Length = NodeLength (Node);
    if (Length < DEVICE_PATH_NODE_HEADER_LENGTH) {
      return FALSE;
    }

    // Keeps the addition below from wrapping round to a small sum that would pass the limit test.
    if (Length > MAX_UINTN - Size) {
      return FALSE;
    }

    Size += Length;
    // Room for the end node stays reserved. With MaxSize 20, nodes may take 16 bytes in all; a
    // 12-byte node followed by an 8-byte one makes 20 and is refused.
    if (Size > MaxSize - END_DEVICE_PATH_LENGTH) {
      return FALSE;
    }

    if (NodeType (Node) == MEDIA_DEVICE_PATH && DevPathNodeSubType (Node) == MEDIA_FILEPATH_DP) {
      Data = NodeBytes (Node);
      // A file path must end in a 16-bit zero. Length is at least a header here, so both indexes
      // are in range; in a bare 4-byte node they fall on the length field itself, whose 4 is not
      // zero, and the node is refused.
      if (Data[Length - 2] != 0 || Data[Length - 1] != 0) {
        return FALSE;
      }
    }
  }

  return (BOOLEAN)(NodeLength (Node) == END_DEVICE_PATH_LENGTH);
}

UINTN
DevPathGetSize (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL
  )
{
  const EFI_DEVICE_PATH_PROTOCOL  *Node;

  // Validation comes first so that the walk below is sure to advance and to end. A size of 0
  // therefore stands for no path or a malformed one.
  if (DevicePath == NULL || !IsDevPathValid (DevicePath, 0)) {
    return 0;
  }

  for (Node = DevicePath; !IsDevPathEnd (Node); Node = DevPathNextNode (Node)) {
  }

  return (UINTN)(NodeBytes (Node) - NodeBytes (DevicePath)) + NodeLength (Node);
}

EFI_DEVICE_PATH_PROTOCOL *
DevPathDuplicate (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL
  )
{
  UINTN  Size;

  Size = DevPathGetSize (DevicePath);
  if (Size == 0) {
    return NULL;
  }

  return static_cast<EFI_DEVICE_PATH_PROTOCOL *>(AllocateCopyOfPool (Size, DevicePath));
}

EFI_DEVICE_PATH_PROTOCOL *
DevPathAppend (
  IN const EFI_DEVICE_PATH_PROTOCOL  *FirstDevicePath OPTIONAL,
  IN const EFI_DEVICE_PATH_PROTOCOL  *SecondDevicePath OPTIONAL
  )
{
  UINT8  *NewPath;
  UINTN  Size1;
  UINTN  Size2;

  if (FirstDevicePath == NULL) {
    return DevPathDuplicate (SecondDevicePath != NULL ? SecondDevicePath : &mEndDevicePath);
  }

  if (SecondDevicePath == NULL) {
    return DevPathDuplicate (FirstDevicePath);
  }

  // Without this check a malformed path would have size 0, and the sum less the end node would be
  // wrong or wrap.
  if (!IsDevPathValid (FirstDevicePath, 0) || !IsDevPathValid (SecondDevicePath, 0)) {
    return NULL;
  }

  Size1 = DevPathGetSize (FirstDevicePath);
  Size2 = DevPathGetSize (SecondDevicePath);

  NewPath = static_cast<UINT8 *>(AllocateRawPool (Size1 + Size2 - END_DEVICE_PATH_LENGTH));
  if (NewPath == NULL) {
    return NULL;
  }

  // The second path lands on the first one's end node.
  CopyBytes (NewPath, FirstDevicePath, Size1);
  // Paths of 16 and 24 bytes make 16 + 24 - 4 = 36: the second is written from offset 12, over the
  // first one's end node, and brings its own.
  CopyBytes (NewPath + Size1 - END_DEVICE_PATH_LENGTH, SecondDevicePath, Size2);
  return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(NewPath);
}

EFI_DEVICE_PATH_PROTOCOL *
DevPathAppendNode (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL,
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePathNode OPTIONAL
  )
{
  EFI_DEVICE_PATH_PROTOCOL  *Result;
  UINT8                     *TempPath;
  UINTN                     Length;

  if (DevicePathNode == NULL) {
    return DevPathDuplicate (DevicePath != NULL ? DevicePath : &mEndDevicePath);
  }

  // A node shorter than its own header is refused before any of its claimed
  // bytes are copied: only the header is known to be there.
  Length = NodeLength (DevicePathNode);
  if (Length < DEVICE_PATH_NODE_HEADER_LENGTH) {
    return NULL;
  }

  TempPath = static_cast<UINT8 *>(AllocateRawPool (Length + END_DEVICE_PATH_LENGTH));
  if (TempPath == NULL) {
    return NULL;
  }

  CopyBytes (TempPath, DevicePathNode, Length);
  CopyBytes (TempPath + Length, &mEndDevicePath, END_DEVICE_PATH_LENGTH);

  // The lone node now forms a complete path, so DevPathAppend can validate and join it. Its result
  // is a separate block, which is why TempPath is released whether or not the join worked.
  Result = DevPathAppend (DevicePath, reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(TempPath));
  ReleasePool (TempPath);
  return Result;
}
