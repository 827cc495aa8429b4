/** @file
  The Platform Memory Topology Table (PMTT) in its two revisions.

  Revision 1 nests nodes: a socket's Length covers its memory controllers, a
  controller's its modules. Revision 2 gives every node one common header
  and lists the nodes flat in table order, children after their parent; dies,
  channels and slots are vendor-specific nodes named by their type UUID.
**/

#ifndef CORE_PMTT_TABLES_H_
#define CORE_PMTT_TABLES_H_

#include <Base.h>
#include <core/AcpiHeader.h>

#define PMTT_TABLE_REVISION_1  1
#define PMTT_TABLE_REVISION_2  2

//
// Node types.
//
#define PMTT_TYPE_SOCKET           0
#define PMTT_TYPE_IMC              1
#define PMTT_TYPE_MODULE           2
#define PMTT_TYPE_VENDOR_SPECIFIC  0xFF

//
// Node flags.
//
#define PMTT_FLAG_TOP_LEVEL    BIT0
#define PMTT_FLAG_PHYSICAL     BIT1
/// For a module: non-volatile memory (with bit 3 also set: reserved).
#define PMTT_FLAG_NON_VOLATILE BIT2
#define PMTT_FLAG_RESERVED_MEMORY_TYPE (BIT2 | BIT3)

/// Type UUIDs of the vendor-specific nodes the system knows, in table byte order.
#define PMTT_TYPE_DIE_UUID \
  { 0xA2555053, 0xCDE4, 0x40A5, { 0x80, 0x76, 0x00, 0xE3, 0xAB, 0xA6, 0xCA, 0xA7 } }
#define PMTT_TYPE_CHANNEL_UUID \
  { 0x23BF9281, 0xE69C, 0x471F, { 0xB2, 0x99, 0xB0, 0x98, 0x2B, 0x2F, 0x55, 0xF9 } }
#define PMTT_TYPE_SLOT_UUID \
  { 0xFDCB2A68, 0xC203, 0x4312, { 0xB2, 0x91, 0xB8, 0xE8, 0x62, 0x86, 0xC2, 0xC1 } }

#pragma pack(push, 1)

/// The first eight bytes of every node; the whole common header of revision 1.
typedef struct {
  UINT8   Type;
  UINT8   Reserved1;
  UINT16  Length;
  UINT16  Flags;
  UINT16  Reserved2;
} PMTT_NODE_HEADER;

/// The common header of revision 2.
typedef struct {
  PMTT_NODE_HEADER  Header;
  UINT32            NoOfMemoryDevices;
} PMTT_COMMON_HEADER;

typedef struct {
  PMTT_COMMON_HEADER  Header;
  UINT16              SocketId;
  UINT16              Reserved3;
} PMTT_SOCKET;

typedef struct {
  PMTT_COMMON_HEADER  Header;
  UINT16              MemControllerId;
  UINT16              Reserved3;
} PMTT_IMC;

typedef struct {
  PMTT_COMMON_HEADER  Header;
  UINT32              SmbiosHandle;
} PMTT_MODULE;

/// A vendor-specific node of any type UUID.
typedef struct {
  PMTT_COMMON_HEADER  Header;
  UINT8               TypeUuid[16];
  // Followed by the vendor's data.
} PMTT_VENDOR_SPECIFIC;

/// The die, channel and slot nodes: an id after the type UUID.
typedef struct {
  PMTT_VENDOR_SPECIFIC  Vendor;
  UINT16                Id;
  UINT16                Reserved3;
} PMTT_VENDOR_ID_NODE;

typedef struct {
  PMTT_NODE_HEADER  Header;
  UINT16            SocketId;
  UINT16            Reserved3;
} PMTT1_SOCKET;

typedef struct {
  PMTT_NODE_HEADER  Header;
  UINT32            ReadLatency;
  UINT32            WriteLatency;
  UINT32            ReadBW;
  UINT32            WriteBW;
  UINT16            OptimalAccessUnit;
  UINT16            OptimalAccessAlignment;
  UINT16            Reserved3;
  UINT16            NoOfProximityDomains;
  /// The first proximity domain; further ones follow.
  UINT32            ProximityDomainArray;
} PMTT1_IMC;

typedef struct {
  PMTT_NODE_HEADER  Header;
  UINT16            PhysicalComponentId;
  UINT16            Reserved3;
  /// MiB.
  UINT32            SizeOfDimm;
  UINT32            SmbiosHandle;
} PMTT1_MODULE;

/**
  One PMTT module node of revision 2 as the parser records it: the node's
  common header, its memory type and SMBIOS handle, and the ids of the nodes
  above it.
**/
typedef struct {
  PMTT_NODE_HEADER  Header;
  UINT32            NoOfMemoryDevices;
  /// 2 for a persistent module, else the module's SMBIOS memory type.
  UINT8             MemoryType;
  UINT16            SmbiosHandle;
  UINT16            SocketId;
  UINT16            DieId;
  UINT16            LogicalDieId;
  UINT16            ImcId;
  UINT16            ChannelId;
  UINT16            SlotId;
} PMTT_MODULE_INFO;

#pragma pack(pop)

static_assert (sizeof (PMTT_NODE_HEADER) == 8, "revision 1 common header");
static_assert (sizeof (PMTT_COMMON_HEADER) == 12, "revision 2 common header");
static_assert (sizeof (PMTT_SOCKET) == 16, "revision 2 socket");
static_assert (sizeof (PMTT_IMC) == 16, "revision 2 memory controller");
static_assert (sizeof (PMTT_MODULE) == 16, "revision 2 module");
static_assert (sizeof (PMTT_VENDOR_SPECIFIC) == 28, "revision 2 vendor node before its data");
static_assert (sizeof (PMTT_VENDOR_ID_NODE) == 32, "die, channel and slot nodes");
static_assert (sizeof (PMTT1_SOCKET) == 12, "revision 1 socket");
static_assert (sizeof (PMTT1_IMC) == 36, "revision 1 memory controller");
static_assert (sizeof (PMTT1_MODULE) == 20, "revision 1 module");
static_assert (sizeof (PMTT_MODULE_INFO) == 27, "module info fields follow each other without gaps");

/// Memory type of a persistent module in PMTT_MODULE_INFO.
#define PMTT_MEMORY_TYPE_PERSISTENT  2

#endif // CORE_PMTT_TABLES_H_
