// Sockets, topology and system capabilities over the simulated platform:
// the generated tables, a platform without a usable PMTT (SMBIOS alone),
// and tables published from files.

#include "DriverFixture.h"
#include "DriverTestText.h"

#include <Library/MemoryAllocationLib.h>
#include <common/NvmRecords.h>
#include <core/PlatformTables.h>
#include <driver/TopologyOps.h>
#include <sim/TableLayouts.h>
#include <sim/Tables.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;
using drivertest::Narrow;
using drivertest::SmbiosBlob;

// Starts the driver over simulated firmware tables and compares the topology, socket and
// capability calls with the platform those tables describe. A test first picks a platform
// description, may then publish a table of its own, and only then starts the driver, since the
// driver works from the tables it parsed at start. Module records are checked both against the
// simulated platform and against the driver's module list. Tests of damaged or missing tables
// change the parsed copies in gPlatformTables after the start and restore them before they end,
// because the fixture goes on using them.
constexpr uint16_t kNoSocket = 0xFFFF;

// Revision-1 PMTT nodes, as a firmware would lay them out.
void Put16 (std::vector<uint8_t> &T, size_t At, uint16_t V) { std::memcpy (&T[At], &V, 2); }
// Writes the low byte first whatever the host, as ACPI tables are little-endian: 0x0003 becomes 03
// 00.
void Add16 (std::vector<uint8_t> &T, uint16_t V) { T.insert (T.end (), { (uint8_t)V, (uint8_t)(V >> 8) }); }
// Same byte order over four bytes: 0x00140002 becomes 02 00 14 00.
void Add32 (std::vector<uint8_t> &T, uint32_t V) {
  for (int i = 0; i < 4; ++i) {
    T.push_back ((uint8_t)(V >> (8 * i)));
  }
}

// The handle is 32 bits wide so that a test can also write 0xFFFFFFFF, used below for modules that
// no SMBIOS structure describes.
struct Pmtt1Module {
  uint32_t SmbiosHandle;
  bool     Persistent;
};

// The number of domains decides how long the controller node is, and so where its first module
// starts.
struct Pmtt1Controller {
  std::vector<uint32_t>    Domains;
  std::vector<Pmtt1Module> Modules;
};

struct Pmtt1Socket {
  uint16_t                     SocketId;
  std::vector<Pmtt1Controller> Controllers;
};

// Nests the nodes as socket, controller, module. A socket has 12 fixed bytes, a controller 32 plus
// 4 for each domain, a module 20. Lengths of the two outer kinds include their children, so they
// are filled in once the children are written. A socket with one controller, three domains and two
// modules gives a controller of 32 + 12 + 40 = 84 bytes and a socket of 96.
std::vector<uint8_t> BuildPmtt1 (const std::vector<Pmtt1Socket> &Sockets) {
  std::vector<uint8_t> T = sim::table::BeginAcpiTable ("PMTT", 1, 0);
  for (const Pmtt1Socket &S : Sockets) {
    // Kept as an offset, because appending may move the vector's storage and would leave a pointer
    // dangling.
    const size_t SocketAt = T.size ();
    // Type 0 for a socket, a reserved byte, and two length bytes that are patched at the end of
    // the loop.
    T.insert (T.end (), { 0, 0, 0, 0 });
    Add16 (T, 0x0003);  // top level, physical
    Add16 (T, 0);
    Add16 (T, S.SocketId);
    Add16 (T, 0);
    for (const Pmtt1Controller &C : S.Controllers) {
      const size_t ImcAt = T.size ();
      // Type 1 for a controller, again with its length left open.
      T.insert (T.end (), { 1, 0, 0, 0 });
      Add16 (T, 0x0002);
      Add16 (T, 0);
      for (int i = 0; i < 4; ++i) {
        Add32 (T, 100);  // latencies and bandwidths
      }
      Add16 (T, 64);
      Add16 (T, 64);
      Add16 (T, 0);
      // The reader needs this count to find the modules, which begin right after the domain list.
      Add16 (T, (uint16_t)C.Domains.size ());
      for (uint32_t D : C.Domains) {
        Add32 (T, D);
      }
      for (const Pmtt1Module &M : C.Modules) {
        T.insert (T.end (), { 2, 0 });
        // A module node has no children, so its length is the constant 20, header included.
        Add16 (T, 20);
        // The flag values differ in bit 2 (0x0004), which marks the module as persistent.
        Add16 (T, M.Persistent ? 0x0006 : 0x0002);
        Add16 (T, 0);
        // The id field has room for 16 bits only; the full handle follows as the last field of the
        // node.
        Add16 (T, (uint16_t)M.SmbiosHandle);
        Add16 (T, 0);
        Add32 (T, 16384);
        Add32 (T, M.SmbiosHandle);
      }
      // Covers the controller from its type byte through its last module, so it can be computed
      // only here.
      Put16 (T, ImcAt + 2, (uint16_t)(T.size () - ImcAt));
    }
    // Must follow the controller loop, since the socket's length spans all its controllers.
    Put16 (T, SocketAt + 2, (uint16_t)(T.size () - SocketAt));
  }
  // Goes last: the length and checksum in an ACPI header cover the whole table, so any later
  // change would make them wrong.
  sim::table::FinishAcpiTable (T);
  return T;
}

class TopologyOpsTest : public DriverFixture {
protected:
  // Holds the records by value, so tests can keep them without owning pool memory.
  struct Topology {
    EFI_STATUS                      Status = EFI_SUCCESS;
    std::vector<TOPOLOGY_DIMM_INFO> Records;
  };

  // Copies the returned array into a vector and releases it at once. The pointer, not the status,
  // decides whether there is something to copy; without an array the count must have stayed 0.
  static Topology GetTopology () {
    Topology            Result;
    TOPOLOGY_DIMM_INFO  *pRecords = nullptr;
    UINT16              Count     = 0;
    Result.Status = GetSystemTopology (&gNvmDimmConfigProtocol, &pRecords, &Count);
    if (pRecords != nullptr) {
      EXPECT_LE (Count, MAX_TOPOLOGY_DIMMS);
      Result.Records.assign (pRecords, pRecords + Count);
      ReleasePool (pRecords);
    } else {
      EXPECT_EQ (Count, 0);
    }
    return Result;
  }

  // As "dimcfg-sim table load": the platform publishes the file's bytes.
  void PublishFromFile (sim::TableKind Kind, const std::vector<uint8_t> &Bytes) {
    // TMPDIR has to be set, as a string cannot be built from the null that getenv gives otherwise.
    // Each call overwrites the same file.
    const std::string Path = std::string (std::getenv ("TMPDIR")) + "/table.bin";
    {
      // The inner block closes the stream, which flushes the bytes before the file is opened again
      // for reading.
      std::ofstream Out (Path, std::ios::binary);
      Out.write (reinterpret_cast<const char *> (Bytes.data ()), (std::streamsize)Bytes.size ());
    }
    std::ifstream        In (Path, std::ios::binary);
    std::vector<uint8_t> Loaded ((std::istreambuf_iterator<char> (In)), std::istreambuf_iterator<char> ());
    // Makes sure the file round trip changed nothing, so a later failure concerns the table's
    // content.
    ASSERT_EQ (Loaded, Bytes);
    sim::Platform &P = sim::CurrentPlatform ();
    P.Tables[static_cast<int> (Kind)] = { sim::TableSource::FromBytes, Loaded };
    // The table was replaced in the current platform in place, so the simulation is told
    // afterwards, once the new bytes are there.
    sim::PlatformChanged ();
  }

  // The topology of the platform's SMBIOS table, published from a file, with a
  // non-volatile memory device that is no module of the NFIT before its end;
  // with OddHandle that device's handle lies at an odd address.
  Topology TopologyWithForeignDevice (bool OddHandle) {
    // No PMTT, so the topology has to come from the SMBIOS table built here.
    UseDescription ("pcat = 2\npmtt = none\n");
    SmbiosBlob Blob = SmbiosBlob::Published ();
    // A copy of the last module's memory device. Only its handle is changed, so it still describes
    // non-volatile memory but matches no known module.
    drivertest::SmbiosStructure Foreign = Blob.MemoryDevice (SimPlatform ().Modules.back ().PhysicalId);
    // The handle sits at offset 2 of an SMBIOS structure, low byte first, so these two bytes give
    // 0x0777.
    Foreign.Formatted[2] = 0x77;
    Foreign.Formatted[3] = 0x07;
    // Offset of the new structure's handle from the first structure: 2 within itself plus the size
    // of all structures before it. The end marker, type 127, is left out because the new one goes
    // in front of it.
    size_t HandleAt = 2;
    for (const drivertest::SmbiosStructure &S : Blob.Structures) {
      if (S.Type () != 127) {
        // The formatted part is followed by the strings, each with its own null, and a closing
        // null. A structure without strings ends in two nulls, hence the extra byte.
        HandleAt += S.Formatted.size () + 1 + (S.Strings.empty () ? 1 : 0);
        for (const std::string &Text : S.Strings) {
          HandleAt += Text.size () + 1;
        }
      }
    }
    // An odd size flips the parity of what follows: an offset of 100 becomes 107. The seven bytes
    // are five formatted ones and two nulls.
    if (OddHandle && HandleAt % 2 == 0) {
      // Seven bytes: an OEM structure of five with no strings.
      Blob.InsertBeforeEnd (drivertest::SmbiosStructure{ { 0x80, 5, 0x66, 0x06, 0 }, {} });
    }
    // Inserted after the filler, or the filler would not shift it.
    Blob.InsertBeforeEnd (Foreign);
    PublishFromFile (sim::TableKind::Smbios, Blob.Bytes ());
    // EXPECT and not ASSERT, as an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ (Start (), EFI_SUCCESS);
    return GetTopology ();
  }

  // Gives null when the id belongs to no DDR module, so callers check the result first. The
  // pointer leads into the current platform and lasts only as long as that platform is unchanged.
  static const sim::DdrModule *SimDdr (uint16_t PhysicalId) {
    for (const sim::DdrModule &D : SimPlatform ().Ddr) {
      if (D.PhysicalId == PhysicalId) {
        return &D;
      }
    }
    return nullptr;
  }

  // Every persistent record first, and the rest in falling type order.
  static void ExpectSorted (const std::vector<TOPOLOGY_DIMM_INFO> &Records) {
    bool SeenOther = false;
    for (size_t i = 0; i < Records.size (); ++i) {
      if (Records[i].MemoryType == MEMORYTYPE_KOLVM) {
        EXPECT_FALSE (SeenOther) << "persistent record " << i << " after another type";
      } else {
        SeenOther = true;
        // The first other record follows a persistent one, and that pair has no order to check.
        if (i > 0 && Records[i - 1].MemoryType != MEMORYTYPE_KOLVM) {
          EXPECT_GE (Records[i - 1].MemoryType, Records[i].MemoryType);
        }
      }
    }
  }

  // A persistent record against its simulated module and module record.
  static void ExpectPersistent (const TOPOLOGY_DIMM_INFO &R) {
    SCOPED_TRACE (R.PhysicalId);
    const sim::PmemModule *M = SimModule (R.PhysicalId);
    const DIMM            *D = FindDimm (R.PhysicalId);
    // Both lookups can give null, so these stop the function before the pointers are used.
    ASSERT_NE (M, nullptr);
    ASSERT_NE (D, nullptr);
    EXPECT_EQ (R.MemoryType, MEMORYTYPE_KOLVM);
    EXPECT_EQ (R.DimmHandle, DeviceHandleOf (*M));
    EXPECT_EQ (R.Capacity, M->RawCapacity);
    // The location is compared with the driver's own module record, so the two views of one module
    // must agree.
    EXPECT_EQ (R.ImcId, D->ImcId);
    EXPECT_EQ (R.ChannelId, D->ChannelId);
    EXPECT_EQ (R.ChannelPos, D->ChannelPos);
  }
};

// --- GetSystemTopology ------------------------------------------------------

TEST_F (TopologyOpsTest, RevisionTwoPmttListsEveryModulePersistentFirst) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Clears what the start left behind, so the check below sees only the traffic of the topology
  // call.
  sim::ClearTraffic ();
  const Topology T = GetTopology ();
  ASSERT_EQ (T.Status, EFI_SUCCESS);
  // The tables describe the platform; no module is asked.
  EXPECT_TRUE (sim::Traffic ().empty ());

  const sim::Platform &P = SimPlatform ();
  ASSERT_EQ (T.Records.size (), P.Modules.size () + P.Ddr.size ());
  ExpectSorted (T.Records);
  std::vector<uint16_t> DdrOrder;
  for (const TOPOLOGY_DIMM_INFO &R : T.Records) {
    EXPECT_EQ (R.PmttRevision, 2);
    if (R.MemoryType == MEMORYTYPE_KOLVM) {
      ExpectPersistent (R);
      const sim::PmemModule *M = SimModule (R.PhysicalId);
      ASSERT_NE (M, nullptr);
      EXPECT_EQ (R.SocketId, M->Where.Socket);
      EXPECT_EQ (R.DieId, M->Where.Die);
      // Sixteen sockets share one node controller: sockets 0 and 1 give 0, and socket 17 would
      // give 1.
      EXPECT_EQ (R.NodeControllerId, M->Where.Socket >> 4);
    } else {
      const sim::DdrModule *D = SimDdr (R.PhysicalId);
      ASSERT_NE (D, nullptr) << R.PhysicalId;
      EXPECT_EQ (R.MemoryType, MEMORYTYPE_DDR4);
      // DDR modules carry no device handle in the topology, only their SMBIOS id.
      EXPECT_EQ (R.DimmHandle, 0u);
      EXPECT_EQ (R.Capacity, D->Capacity);
      EXPECT_EQ (R.SocketId, D->Where.Socket);
      EXPECT_EQ (R.ImcId, D->Where.Controller);
      EXPECT_EQ (R.ChannelId, D->Where.Channel);
      EXPECT_EQ (R.ChannelPos, D->Where.Slot);
      DdrOrder.push_back (R.PhysicalId);
    }
  }
  // DDR records keep the PMTT's order, which is slot order.
  std::vector<uint16_t> SlotOrder;
  for (const sim::DdrModule &D : P.Ddr) {
    SlotOrder.push_back (D.PhysicalId);
  }
  // All DDR records have the same type, so this also shows that sorting keeps the order of equal
  // records.
  EXPECT_EQ (DdrOrder, SlotOrder);

  // Socket 0, controller 0, channel 0: DDR in slot 0, persistent in slot 1.
  EXPECT_EQ (Narrow (T.Records[0].DeviceLocator), "CPU0_DIMM_A2");
  EXPECT_EQ (Narrow (T.Records[0].BankLabel), "NODE 0");
}

TEST_F (TopologyOpsTest, RevisionOnePmttGivesSocketsFromTheTable) {
  UseDescription ("pmtt = 1\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const Topology T = GetTopology ();
  ASSERT_EQ (T.Status, EFI_SUCCESS);
  const sim::Platform &P = SimPlatform ();
  ASSERT_EQ (T.Records.size (), P.Modules.size () + P.Ddr.size ());
  ExpectSorted (T.Records);
  for (const TOPOLOGY_DIMM_INFO &R : T.Records) {
    SCOPED_TRACE (R.PhysicalId);
    EXPECT_EQ (R.PmttRevision, 1);
    // Expected for persistent and DDR modules alike: with this revision the die is reported as 0
    // wherever the module sits.
    EXPECT_EQ (R.DieId, 0);
    if (R.MemoryType == MEMORYTYPE_KOLVM) {
      ExpectPersistent (R);
      EXPECT_EQ (R.SocketId, SimModule (R.PhysicalId)->Where.Socket);
    } else {
      ASSERT_NE (SimDdr (R.PhysicalId), nullptr);
      // The socket is known for DDR modules too, because each module node lies inside its socket's
      // node.
      EXPECT_EQ (R.SocketId, SimDdr (R.PhysicalId)->Where.Socket);
      // Revision 1 gives no location of a DDR module.
      EXPECT_EQ (R.ChannelId, 0);
      EXPECT_EQ (R.ImcId, 0);
    }
  }
}

// Controllers with no and with three proximity domains: the modules after
// each controller's own domain list are found, nothing else is read as one.
TEST_F (TopologyOpsTest, RevisionOneControllersOfAnyDomainCount) {
  UseDescription ("pmtt = 1\n");
  const sim::Platform &P = SimPlatform ();
  const uint16_t       Pm0 = P.Modules.front ().PhysicalId;
  const uint16_t       Pm1 = P.Modules.back ().PhysicalId;
  const uint16_t       Dd0 = P.Ddr.front ().PhysicalId;
  const uint16_t       Dd1 = P.Ddr.back ().PhysicalId;
  // The table below puts this module under socket 1, so the platform has to agree.
  ASSERT_EQ (P.Modules.back ().Where.Socket, 1);
  // The domain words would read as module nodes to a walk that steps 36 bytes.
  PublishFromFile (sim::TableKind::Pmtt,
                   BuildPmtt1 ({ { 0, { { {}, { { Pm0, true }, { Dd0, false } } } } },
                                 { 1, { { { 2, 0x00140002, 7 }, { { Pm1, true }, { Dd1, false } } } } } }));
  // A walk that takes 36 bytes for each controller, 32 plus one domain, would land on the second
  // domain of socket 1. Its value 0x00140002 is stored as 02 00 14 00, just like the start of a
  // module node: type 2, length 20.
  ASSERT_EQ (Start (), EFI_SUCCESS);

  const Topology T = GetTopology ();
  ASSERT_EQ (T.Status, EFI_SUCCESS);
  std::vector<std::pair<uint16_t, uint16_t>> Got;
  for (const TOPOLOGY_DIMM_INFO &R : T.Records) {
    EXPECT_EQ (R.PmttRevision, 1);
    Got.emplace_back (R.PhysicalId, R.SocketId);
  }
  // Persistent modules first, then DDR, each group in table order. An extra entry read from the
  // domain words would make the lists differ.
  const std::vector<std::pair<uint16_t, uint16_t>> Expected = { { Pm0, 0 }, { Pm1, 1 }, { Dd0, 0 }, { Dd1, 1 } };
  EXPECT_EQ (Got, Expected);
}

// Two ways to have no usable PMTT: none published, or one whose modules all lack an SMBIOS handle.
struct FallbackCase {
  const char *Name;
  const char *Description;
  bool        UnlistedRevisionOne;   // a revision-1 table of unlisted modules only
};

class TopologyFallbackTest : public TopologyOpsTest, public ::testing::WithParamInterface<FallbackCase> {};

// Without a usable PMTT the list comes from SMBIOS alone.
TEST_P (TopologyFallbackTest, SmbiosAloneListsEveryModule) {
  UseDescription (GetParam ().Description);
  // One persistent and one DDR node, both with handle 0xFFFFFFFF: the table parses but names no
  // module, so it must count as unusable. Published before the start, when the driver reads it.
  if (GetParam ().UnlistedRevisionOne) {
    PublishFromFile (sim::TableKind::Pmtt,
                     BuildPmtt1 ({ { 0, { { { 0 }, { { 0xFFFFFFFFu, true }, { 0xFFFFFFFFu, false } } } } } }));
  }
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  const Topology T = GetTopology ();
  ASSERT_EQ (T.Status, EFI_SUCCESS);
  EXPECT_TRUE (sim::Traffic ().empty ());

  const sim::Platform &P = SimPlatform ();
  ASSERT_EQ (T.Records.size (), P.Modules.size () + P.Ddr.size ());
  ExpectSorted (T.Records);
  for (const TOPOLOGY_DIMM_INFO &R : T.Records) {
    SCOPED_TRACE (R.PhysicalId);
    // Revision 0 tells callers that the record was made without a PMTT.
    EXPECT_EQ (R.PmttRevision, 0);
    EXPECT_EQ (R.NodeControllerId, 0);
    if (R.MemoryType == MEMORYTYPE_KOLVM) {
      ExpectPersistent (R);
      // With no PMTT to give the socket, the value must match the one in the driver's module
      // record.
      EXPECT_EQ (R.SocketId, FindDimm (R.PhysicalId)->SocketId);
    } else {
      ASSERT_NE (SimDdr (R.PhysicalId), nullptr);
      EXPECT_EQ (R.MemoryType, MEMORYTYPE_DDR4);
      // SMBIOS does not say which socket a DDR module is on, so the record holds 0xFFFF and not a
      // socket number that could be real.
      EXPECT_EQ (R.SocketId, kNoSocket);
      EXPECT_EQ (R.Capacity, SimDdr (R.PhysicalId)->Capacity);
    }
  }
  // SMBIOS order: the persistent modules, then the DDR modules.
  EXPECT_EQ (T.Records.front ().PhysicalId, P.Modules.front ().PhysicalId);
  EXPECT_EQ (T.Records.back ().PhysicalId, P.Ddr.back ().PhysicalId);
}

// The last argument names each case in test listings; GoogleTest accepts only unique names of
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P (
  NoUsablePmtt,
  TopologyFallbackTest,
  ::testing::Values (FallbackCase{ "NoPmtt", "pcat = 2\npmtt = none\n", false },
                     FallbackCase{ "UnlistedModules", "pmtt = 1\n", true }),
  [] (const ::testing::TestParamInfo<FallbackCase> &Info) { return std::string (Info.param.Name); });

TEST_F (TopologyOpsTest, SmbiosTableFromFileWithAForeignPersistentDevice) {
  // A non-volatile memory device that is no module of the NFIT ends the list.
  const Topology T = TopologyWithForeignDevice (false);
  // Meeting the foreign device is no error: the records gathered so far are still handed out.
  EXPECT_EQ (T.Status, EFI_SUCCESS);
  // Every device before the foreign one, unsorted.
  const sim::Platform &P = SimPlatform ();
  // The foreign device itself is not counted. It was inserted last, so stopping at it loses none
  // of the platform's modules.
  ASSERT_EQ (T.Records.size (), P.Modules.size () + P.Ddr.size ());
  EXPECT_EQ (T.Records.front ().PhysicalId, P.Modules.front ().PhysicalId);
}

// A structure may start at any byte: its handle is read, logged and looked
// up from an odd address like any other.
TEST_F (TopologyOpsTest, ForeignDeviceAtAnOddAddress) {
  const Topology T = TopologyWithForeignDevice (true);
  EXPECT_EQ (T.Status, EFI_SUCCESS);
  const sim::Platform &P = SimPlatform ();
  // The filler structure added for the odd address is no memory device and must not change the
  // count.
  EXPECT_EQ (T.Records.size (), P.Modules.size () + P.Ddr.size ());
}

TEST_F (TopologyOpsTest, NullArgumentsAreADeviceError) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  TOPOLOGY_DIMM_INFO *pRecords = nullptr;
  // Neither output may be touched by a refused call, so the count starts at a value that would
  // show a write.
  UINT16              Count    = 7;
  EXPECT_EQ (GetSystemTopology (nullptr, &pRecords, &Count), EFI_DEVICE_ERROR);
  EXPECT_EQ (GetSystemTopology (&gNvmDimmConfigProtocol, nullptr, &Count), EFI_DEVICE_ERROR);
  EXPECT_EQ (GetSystemTopology (&gNvmDimmConfigProtocol, &pRecords, nullptr), EFI_DEVICE_ERROR);
  // The SMBIOS variant can be called directly and makes the same check itself.
  EXPECT_EQ (GetSystemTopologyFromSmbios (nullptr, &pRecords, &Count), EFI_DEVICE_ERROR);
  EXPECT_EQ (pRecords, nullptr);
  EXPECT_EQ (Count, 7);
}

TEST_F (TopologyOpsTest, MapSocketsListsDdrThenPersistentModules) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  EXPECT_EQ (MapSockets (nullptr), EFI_INVALID_PARAMETER);
  // Left uninitialized on purpose: MapSockets has to set up the list head.
  LIST_ENTRY List;
  ASSERT_EQ (MapSockets (&List), EFI_SUCCESS);
  std::vector<uint16_t> Handles;
  // The list is circular, so the walk ends when it is back at the head, which is no entry itself.
  for (LIST_ENTRY *pNode = List.ForwardLink; pNode != &List; pNode = pNode->ForwardLink) {
    const PMTT_INFO *pInfo = PMTT_INFO_FROM_NODE (pNode);
    EXPECT_EQ (pInfo->Signature, PMTT_INFO_SIGNATURE);
    EXPECT_EQ (pInfo->PmttVersion, 2);
    Handles.push_back (pInfo->SmbiosHandle);
  }
  // The caller frees the entries. The handles were copied out, so the comparison below needs none
  // of them.
  FreePmttInfoList (&List);
  std::vector<uint16_t> Expected;
  // DDR first, the reverse of what GetSystemTopology hands out, since that call sorts its records
  // and this list is unsorted.
  for (const sim::DdrModule &D : SimPlatform ().Ddr) {
    Expected.push_back (D.PhysicalId);
  }
  for (const sim::PmemModule &M : SimPlatform ().Modules) {
    Expected.push_back (M.PhysicalId);
  }
  EXPECT_EQ (Handles, Expected);
}

// A negative result puts the left record first. Persistent memory comes before any other type;
// among the rest the larger type comes first, so DDR5 precedes DDR4 and unknown comes last.
TEST_F (TopologyOpsTest, MemoryTypeOrder) {
  struct Case {
    UINT8 Left, Right;
    INT32 Expected;
  };
  const Case Cases[] = {
    { MEMORYTYPE_KOLVM, MEMORYTYPE_KOLVM, 0 },  { MEMORYTYPE_DDR4, MEMORYTYPE_DDR4, 0 },
    { MEMORYTYPE_DDR4, MEMORYTYPE_KOLVM, 1 },   { MEMORYTYPE_KOLVM, MEMORYTYPE_DDR5, -1 },
    { MEMORYTYPE_DDR4, MEMORYTYPE_DDR5, 1 },    { MEMORYTYPE_DDR5, MEMORYTYPE_DDR4, -1 },
    { MEMORYTYPE_UNKNOWN, MEMORYTYPE_DDR4, 1 }, { MEMORYTYPE_DDR4, MEMORYTYPE_UNKNOWN, -1 },
  };
  for (const Case &C : Cases) {
    TOPOLOGY_DIMM_INFO Left{}, Right{};
    Left.MemoryType  = C.Left;
    Right.MemoryType = C.Right;
    EXPECT_EQ (TopologyMemoryTypeCompare (&Left, &Right), C.Expected) << (int)C.Left << " " << (int)C.Right;
  }
  const UINT16 A = 3, B = 9;
  // Plain rising order, unlike the memory types above: 3 sorts before 9.
  EXPECT_EQ (Uint16Compare (&A, &B), -1);
  EXPECT_EQ (Uint16Compare (&B, &A), 1);
  EXPECT_EQ (Uint16Compare (&A, &A), 0);
}

// --- GetSockets -------------------------------------------------------------

struct SocketCase {
  const char            *Name;
  const char            *Description;
  // Ids in the order the records should come out, one for each SKU table.
  std::vector<uint16_t> SocketIds;
};

class SocketsTest : public TopologyOpsTest, public ::testing::WithParamInterface<SocketCase> {};

TEST_P (SocketsTest, OneRecordPerSkuTable) {
  UseDescription (GetParam ().Description);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  sim::ClearTraffic ();
  UINT32          Count    = 0;
  SOCKET_SKU_INFO *pSockets = nullptr;
  ASSERT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, &pSockets), EFI_SUCCESS);
  ASSERT_NE (pSockets, nullptr);
  EXPECT_TRUE (sim::Traffic ().empty ());
  std::vector<uint16_t> Ids;
  for (UINT32 i = 0; i < Count; ++i) {
    Ids.push_back (pSockets[i].SocketId);
    // Each record carries the limit of its own socket; the simulated platform uses one value for
    // all of them.
    EXPECT_EQ (pSockets[i].MappedMemoryLimit, SimPlatform ().Topo.SocketMappedLimit);
  }
  // The array belongs to the caller and is released once, as a single block.
  ReleasePool (pSockets);
  EXPECT_EQ (Ids, GetParam ().SocketIds);
}

INSTANTIATE_TEST_SUITE_P (
  Revisions,
  SocketsTest,
  ::testing::Values (SocketCase{ "Revision2", "pcat = 2\npmtt = none\n", { 0, 1 } },
                     SocketCase{ "Revision12", "pcat = 0x12\n", { 0, 1 } },
                     // Two dies on each socket: logical ids across the sockets.
                     SocketCase{ "Revision31TwoDies", "pcat = 0x31\ndies = 2\nchannels = 1\n", { 0, 1, 2, 3 } }),
  [] (const ::testing::TestParamInfo<SocketCase> &Info) { return std::string (Info.param.Name); });

TEST_F (TopologyOpsTest, SocketsWithoutSkuTablesLeaveTheOutputs) {
  UseDescription ("pcat = 2\npmtt = none\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_NE (pPcat, nullptr);
  const UINT32 Saved = pPcat->SocketSkuInfoNum;
  // Changes only the driver's count, so the table is still parsed but seems to list no sockets.
  pPcat->SocketSkuInfoNum = 0;
  UINT32           Count    = 42;
  SOCKET_SKU_INFO  Marker{};
  // Points at a local record, so the test can tell an untouched output from one set to null.
  SOCKET_SKU_INFO *pSockets = &Marker;
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, &pSockets), EFI_SUCCESS);
  EXPECT_EQ (Count, 42u);
  EXPECT_EQ (pSockets, &Marker);
  // The parsed table lives on after the test body, so its count has to be right again.
  pPcat->SocketSkuInfoNum = Saved;
}

TEST_F (TopologyOpsTest, SocketFailuresHandOutNothing) {
  UseDescription ("pcat = 0x31\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_NE (pPcat, nullptr);
  // The steps below alter entry 1, so there must be exactly two.
  ASSERT_EQ (pPcat->SocketSkuInfoNum, 2u);
  UINT32           Count    = 0;
  SOCKET_SKU_INFO *pSockets = nullptr;

  EXPECT_EQ (GetSockets (nullptr, &Count, &pSockets), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, nullptr, &pSockets), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, nullptr), EFI_INVALID_PARAMETER);

  // The second die names a socket the PMTT does not have.
  DIE_SKU_INFO_TABLE *pDie  = pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[1];
  const UINT16        Saved = pDie->SocketId;
  pDie->SocketId            = 9;
  // Die 0 is fine and die 1 fails, so this covers a failure after part of the work is done; the
  // outputs must still show nothing.
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, &pSockets), EFI_NOT_FOUND);
  EXPECT_EQ (pSockets, nullptr);
  EXPECT_EQ (Count, 0u);
  // Restored before the next step, or the wrong socket id could cause that failure in place of the
  // missing table.
  pDie->SocketId = Saved;

  // A table of the count is missing.
  pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[1] = nullptr;
  // A null entry within the count is a device error, unlike the id that was not found above.
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, &pSockets), EFI_DEVICE_ERROR);
  EXPECT_EQ (pSockets, nullptr);
  pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[1] = pDie;

  PARSED_PCAT *pSaved          = gPlatformTables.pParsedPcat;
  gPlatformTables.pParsedPcat = nullptr;
  // With no parsed table at all the call reports not found, before any entry is read.
  EXPECT_EQ (GetSockets (&gNvmDimmConfigProtocol, &Count, &pSockets), EFI_NOT_FOUND);
  gPlatformTables.pParsedPcat = pSaved;
}

// --- GetSystemCapabilitiesInfo ---------------------------------------------

struct CapabilityCase {
  const char *Name;
  const char *Description;
  // Selects the table layout that is read back and whether the RAS flags are expected.
  bool        Revision2;
};

class CapabilitiesTest : public TopologyOpsTest, public ::testing::WithParamInterface<CapabilityCase> {};

TEST_P (CapabilitiesTest, ReportsThePlatformsCapabilities) {
  UseDescription (GetParam ().Description);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_NE (pPcat, nullptr);
  // The call accepts exactly one capability table, and the lines below patch that one through
  // index 0.
  ASSERT_EQ (pPcat->PlatformCapabilityInfoNum, 1u);
  // Byte 7 with every RAS bit set: only revisions 1-2 read it.
  UINT8 *pCapability = reinterpret_cast<UINT8 *> (pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo[0]);
  const UINT8 SavedByte7 = pCapability[7];
  pCapability[7] = 0x07;
  sim::ClearTraffic ();

  SYSTEM_CAPABILITIES_INFO Info{};
  // The patched byte is put back right after the call, ahead of the remaining checks, so an ASSERT
  // that ends the test early cannot leave it changed.
  ASSERT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Info), EFI_SUCCESS);
  pCapability[7] = SavedByte7;
  EXPECT_TRUE (sim::Traffic ().empty ());

  // Bytes 4, 5 and 6 of the capability table are passed on unchanged, for either revision.
  EXPECT_EQ (Info.PlatformConfigSupported, pCapability[4]);
  EXPECT_EQ (Info.MemoryModesSupported, pCapability[5]);
  EXPECT_EQ (Info.MemoryModesState, pCapability[6]);
  // Byte 7 holds 0x07, one bit for each of three features. Under revision 2 all three read as 1;
  // under 3.1 the same byte must be ignored and they read as 0.
  const UINT8 Ras = GetParam ().Revision2 ? 1 : 0;
  EXPECT_EQ (Info.AppDirectMirrorSupported, Ras);
  EXPECT_EQ (Info.DimmSpareSupported, Ras);
  EXPECT_EQ (Info.AppDirectMigrationSupported, Ras);
  ASSERT_NE (Info.pInterleaveFormatsSupported, nullptr);
  if (GetParam ().Revision2) {
    const MEMORY_INTERLEAVE_CAPABILITY_INFO *pTable = pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo[0];
    EXPECT_EQ (Info.InterleaveFormatsSupportedNum, 2);
    EXPECT_EQ (Info.pInterleaveFormatsSupported[0], 0x801F4040u);
    EXPECT_EQ (Info.pInterleaveFormatsSupported[1], 0x001F4004u);
    EXPECT_EQ (Info.InterleaveAlignmentSize, pTable->InterleaveAlignmentSize);
    // Revision 2 has no interleave size to report, so the pointer stays null and callers have to
    // test it.
    EXPECT_EQ (Info.pInterleaveSize, nullptr);
  } else {
    const MEMORY_INTERLEAVE_CAPABILITY_INFO3 *pTable = pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo[0];
    EXPECT_EQ (Info.InterleaveFormatsSupportedNum, pTable->NumberOfInterleaveFormatsSupported);
    EXPECT_GT (Info.InterleaveFormatsSupportedNum, 0);
    // The formats follow the fixed part of the table directly, at pTable + 1, four bytes each.
    EXPECT_EQ (0, std::memcmp (Info.pInterleaveFormatsSupported, pTable + 1, Info.InterleaveFormatsSupportedNum * 4u));
    EXPECT_EQ (Info.InterleaveAlignmentSize, pTable->InterleaveAlignmentSize);
    ASSERT_NE (Info.pInterleaveSize, nullptr);
    EXPECT_EQ (*Info.pInterleaveSize, pTable->InterleaveSize);
  }
  EXPECT_EQ (Info.AdrSupported, 1);
  EXPECT_EQ (Info.AlignmentA, 0x40000000u);
  EXPECT_EQ (Info.AlignmentB, 0x40000000u);
  EXPECT_EQ (Info.MinNsSize, 0x40000000u);
  const UINT64 Sizes[] = { 512, 514, 520, 528, 4096, 4112, 4160, 4224 };
  // Compares the eight sizes at once, 64 bytes, so their order counts too.
  EXPECT_EQ (0, std::memcmp (Info.NsBlockSizes, Sizes, sizeof (Sizes)));
  // The formats and the interleave size are separate allocations, and both belong to the caller.
  ReleasePool (Info.pInterleaveFormatsSupported);
  ReleasePool (Info.pInterleaveSize);
}

INSTANTIATE_TEST_SUITE_P (
  Revisions,
  CapabilitiesTest,
  ::testing::Values (CapabilityCase{ "Revision2", "pcat = 2\npmtt = none\n", true },
                     CapabilityCase{ "Revision31", "pcat = 0x31\n", false }),
  [] (const ::testing::TestParamInfo<CapabilityCase> &Info) { return std::string (Info.param.Name); });

TEST_F (TopologyOpsTest, InterleaveFormatCountIsBoundedByTheTable) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_EQ (pPcat->MemoryInterleaveCapabilityInfoNum, 1u);
  MEMORY_INTERLEAVE_CAPABILITY_INFO3 *pInterleave = pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo[0];
  // The number of formats the table really has room for: its length less the fixed part, divided
  // by four bytes each.
  const UINT16 Held  = (UINT16)((pInterleave->Header.Length - sizeof (*pInterleave)) / 4);
  const UINT16 Saved = pInterleave->NumberOfInterleaveFormatsSupported;
  // 0x4000 formats would take 65536 bytes, far beyond the table, so trusting the count would read
  // past its end.
  pInterleave->NumberOfInterleaveFormatsSupported = 0x4000;

  SYSTEM_CAPABILITIES_INFO Info{};
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Info), EFI_SUCCESS);
  pInterleave->NumberOfInterleaveFormatsSupported = Saved;
  // The count is cut down to what fits, and the call still succeeds.
  EXPECT_EQ (Info.InterleaveFormatsSupportedNum, Held);
  ASSERT_NE (Info.pInterleaveFormatsSupported, nullptr);
  EXPECT_EQ (0, std::memcmp (Info.pInterleaveFormatsSupported, pInterleave + 1, Held * 4u));
  ASSERT_NE (Info.pInterleaveSize, nullptr);
  EXPECT_EQ (*Info.pInterleaveSize, pInterleave->InterleaveSize);
  ReleasePool (Info.pInterleaveFormatsSupported);
  ReleasePool (Info.pInterleaveSize);
}

TEST_F (TopologyOpsTest, CapabilityChecksInOrder) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  SYSTEM_CAPABILITIES_INFO Info{};
  EXPECT_EQ (GetSystemCapabilitiesInfo (nullptr, &Info), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, nullptr), EFI_INVALID_PARAMETER);

  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  PARSED_NFIT *pNfit = gPlatformTables.pParsedNfit;
  gPlatformTables.pParsedPcat = nullptr;
  // Both parsed tables are needed. Each is taken away alone, so neither check can hide behind the
  // other.
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Info), EFI_NOT_STARTED);
  gPlatformTables.pParsedPcat = pPcat;
  gPlatformTables.pParsedNfit = nullptr;
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Info), EFI_NOT_STARTED);
  gPlatformTables.pParsedNfit = pNfit;

  pPcat->PlatformCapabilityInfoNum = 2;
  // Two capability tables are refused rather than the first being used. Only the count is raised,
  // so there is no second entry behind it.
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Info), EFI_UNSUPPORTED);
  pPcat->PlatformCapabilityInfoNum = 1;
  // After all the failures above, Info still has no array to release.
  EXPECT_EQ (Info.pInterleaveFormatsSupported, nullptr);

  // Without exactly one interleave table the interleave fields stay cleared.
  pPcat->MemoryInterleaveCapabilityInfoNum = 0;
  SYSTEM_CAPABILITIES_INFO Plain{};
  // Missing interleave data does not fail the call, so callers have to expect a count of 0 with
  // null pointers.
  EXPECT_EQ (GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Plain), EFI_SUCCESS);
  pPcat->MemoryInterleaveCapabilityInfoNum = 1;
  EXPECT_EQ (Plain.InterleaveFormatsSupportedNum, 0);
  EXPECT_EQ (Plain.pInterleaveFormatsSupported, nullptr);
  EXPECT_EQ (Plain.pInterleaveSize, nullptr);
  EXPECT_EQ (Plain.InterleaveAlignmentSize, 0);
}

// --- The simulated platform's tables ---------------------------------------

// Flush hints never fall inside a persistent-memory range, and the memory
// devices say what they can be used as.
TEST_F (TopologyOpsTest, SimulatedTablesLookReal) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const PARSED_NFIT *pNfit = gPlatformTables.pParsedNfit;
  ASSERT_NE (pNfit, nullptr);
  ASSERT_GT (pNfit->FlushHintTblesNum, 0u);
  ASSERT_GT (pNfit->SpaRangeTblesNum, 0u);
  for (UINT32 h = 0; h < pNfit->FlushHintTblesNum; ++h) {
    const NFIT_FLUSH_HINT *pHint = pNfit->ppFlushHintTbles[h];
    // Checks that the structure is long enough for its addresses before the loop reads them: a
    // hint with two addresses needs 16 bytes beyond the fixed part.
    ASSERT_GE (pHint->Header.Length, sizeof (*pHint) + 8u * pHint->NumberOfFlushHintAddresses);
    for (UINT16 a = 0; a < pHint->NumberOfFlushHintAddresses; ++a) {
      UINT64 Address;
      // The addresses follow the fixed part, where 8-byte alignment is not certain, so the value
      // is copied out and not read through a UINT64 pointer.
      std::memcpy (&Address, reinterpret_cast<const UINT8 *> (pHint + 1) + 8u * a, 8);
      for (UINT32 r = 0; r < pNfit->SpaRangeTblesNum; ++r) {
        const NFIT_SPA_RANGE *pRange = pNfit->ppSpaRangeTbles[r];
        // Comparing the distance from the base avoids the overflow that base + length could have,
        // and the first test keeps the subtraction from wrapping. For a base of 0x1000 and a
        // length of 0x100, 0x10FF is inside and 0x1100 is not.
        EXPECT_FALSE (Address >= pRange->SystemPhysicalAddressRangeBase &&
                      Address - pRange->SystemPhysicalAddressRangeBase < pRange->SystemPhysicalAddressRangeLength)
          << std::hex << Address << " in range " << r;
      }
    }
  }

  const SmbiosBlob Blob = SmbiosBlob::Published ();
  constexpr size_t kOperatingMode = offsetof (sim::layout::SmbiosMemoryDevice, OperatingModeCapability);
  std::map<uint16_t, uint16_t> Modes;
  for (const drivertest::SmbiosStructure &S : Blob.Structures) {
    // Type 17 is a memory device. Structures too short to hold the two-byte field are passed over,
    // and at() below would then throw for their handle and fail the test.
    if (S.Type () == 17 && S.Formatted.size () >= kOperatingMode + 2) {
      // Joined by hand from two bytes, low one first: 08 00 gives 0x0008.
      Modes[S.Handle ()] = (uint16_t)(S.Formatted[kOperatingMode] | (S.Formatted[kOperatingMode + 1] << 8));
    }
  }
  for (const sim::DdrModule &D : SimPlatform ().Ddr) {
    EXPECT_EQ (Modes.at (D.PhysicalId), 0x0008) << "volatile";
  }
  // Bit 0x0010 stands for byte-accessible persistent use and 0x0008 for volatile use. A module
  // whose SKU has bit 0 set offers both, 0x0018.
  for (const sim::PmemModule &M : SimPlatform ().Modules) {
    // Byte-accessible persistent memory, and volatile for a memory-mode SKU.
    EXPECT_EQ (Modes.at (M.PhysicalId), (M.Sku & 1) != 0 ? 0x0018 : 0x0010);
  }
}

}  // namespace
