/** @file
  The device-path protocol: a device named as a chain of typed nodes that lie
  back to back in one buffer, ended by an end-of-entire-path node.

  Nodes have no alignment: a node starts wherever the one before it ends, so
  its length is read byte-wise.
**/

#ifndef PROTOCOL_DEVICE_PATH_H_
#define PROTOCOL_DEVICE_PATH_H_

#include <Base.h>

#define EFI_DEVICE_PATH_PROTOCOL_GUID \
  { 0x09576E91, 0x6D3F, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } }

#pragma pack(push, 1)

/**
  Header of every node. Length is the whole node's size in bytes, this header
  included, little-endian; 4 to 0xFFFF.
**/
typedef struct {
  UINT8  Type;
  UINT8  SubType;
  UINT8  Length[2];
} EFI_DEVICE_PATH_PROTOCOL;

#pragma pack(pop)

static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4, "a device-path node header is 4 bytes");
static_assert(alignof(EFI_DEVICE_PATH_PROTOCOL) == 1, "device-path nodes have no alignment");

/// Size of a node header, and of an end node.
#define DEVICE_PATH_NODE_HEADER_LENGTH  4

//
// End nodes. The end of one instance of a multi-instance path is walked over
// like any other node; only the end of the entire path ends the walk.
//
#define END_DEVICE_PATH_TYPE              0x7F
#define END_ENTIRE_DEVICE_PATH_SUBTYPE    0xFF
#define END_INSTANCE_DEVICE_PATH_SUBTYPE  0x01
#define END_DEVICE_PATH_LENGTH            DEVICE_PATH_NODE_HEADER_LENGTH

//
// Media file path: its data is a CHAR16 path ending in a NUL in the node's
// last two bytes.
//
#define MEDIA_DEVICE_PATH  0x04
#define MEDIA_FILEPATH_DP  0x04

#endif // PROTOCOL_DEVICE_PATH_H_
