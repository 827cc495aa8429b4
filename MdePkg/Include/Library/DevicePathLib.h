/** @file
  Binary device paths: node access, the validity check, size, duplication and
  appending.

  Every path returned is a new pool block that the caller releases with
  ReleasePool; input paths and nodes are only read. An input path must end
  with an end-of-entire-path node inside its buffer, and a node must hold as
  many bytes as its Length says.
**/

#ifndef LIBRARY_DEVICE_PATH_LIB_H_
#define LIBRARY_DEVICE_PATH_LIB_H_

#include <Base.h>
#include <Protocol/DevicePath.h>

/**
  The SubType byte of a node.

  @param[in] Node  A node; at least its 4-byte header is read.
**/
UINT8
DevPathNodeSubType (
  IN const VOID  *Node
  );

/**
  TRUE when the node is an end node of either kind (Type 0x7F).

  @param[in] Node  A node; its header is read.
**/
BOOLEAN
IsDevPathEndType (
  IN const VOID  *Node
  );

/**
  TRUE when the node ends the entire path (Type 0x7F, SubType 0xFF).

  @param[in] Node  A node; its header is read.
**/
BOOLEAN
IsDevPathEnd (
  IN const VOID  *Node
  );

/**
  The address Length bytes behind the node: where the next node starts.

  @param[in] Node  A node; its header is read.
**/
const EFI_DEVICE_PATH_PROTOCOL *
DevPathNextNode (
  IN const VOID  *Node
  );

/**
  Checks that a path is well formed: every node before the end-of-entire-path
  node is at least 4 bytes long, every media file-path node ends in a CHAR16
  NUL, the nodes and the end node fit in MaxSize bytes, and the end node is 4
  bytes long.

  @param[in] DevicePath  The path; NULL is refused.
  @param[in] MaxSize     Size limit in bytes; 0 means none. 1 to 3 refuse
                         every path.

  @retval TRUE   The path is valid.
  @retval FALSE  The path is NULL, too large or malformed.
**/
BOOLEAN
IsDevPathValid (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath,
  IN UINTN                           MaxSize
  );

/**
  Size of a path in bytes, its end node included.

  @param[in] DevicePath  The path, or NULL.

  @retval 0       The path is NULL or not valid.
  @retval others  The size.
**/
UINTN
DevPathGetSize (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL
  );

/**
  New pool copy of a path.

  @param[in] DevicePath  The path, or NULL.

  @retval NULL    The path is NULL or not valid, or the pool is exhausted.
  @retval others  The copy.
**/
EFI_DEVICE_PATH_PROTOCOL *
DevPathDuplicate (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL
  );

/**
  New path: the nodes of the first path, then the nodes and the end node of
  the second. A NULL path counts as the end-only path.

  @param[in] FirstDevicePath   The first path, or NULL.
  @param[in] SecondDevicePath  The second path, or NULL.

  @retval NULL    A path is not valid, or the pool is exhausted.
  @retval others  The new path.
**/
EFI_DEVICE_PATH_PROTOCOL *
DevPathAppend (
  IN const EFI_DEVICE_PATH_PROTOCOL  *FirstDevicePath OPTIONAL,
  IN const EFI_DEVICE_PATH_PROTOCOL  *SecondDevicePath OPTIONAL
  );

/**
  New path: the nodes of a path, then one more node, then an end node.

  @param[in] DevicePath      The path, or NULL for the end-only path.
  @param[in] DevicePathNode  The node to append, or NULL to append nothing.

  @retval NULL    The path or the node is not valid (a node shorter than its
                  own 4-byte header, for one), or the pool is exhausted.
  @retval others  The new path.
**/
EFI_DEVICE_PATH_PROTOCOL *
DevPathAppendNode (
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePath OPTIONAL,
  IN const EFI_DEVICE_PATH_PROTOCOL  *DevicePathNode OPTIONAL
  );

#endif // LIBRARY_DEVICE_PATH_LIB_H_
