// The region, socket, topology and capability exports over the default
// simulated platform: two sockets, each with one App Direct set of six
// 128 GiB modules, six 16 GiB DDR modules beside them.

#include "ExportFixture.h"
#include "LoggedErrors.h"

#include <core/PlatformTables.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

using apitest::ExportFixture;
using apitest::LoggedErrors;

// The ull suffix makes the arithmetic 64-bit, so a size such as 6 * 128 * kGiB, which is
// 824633720832 bytes, does not overflow an int.
constexpr uint64_t kGiB = 1024ull * 1024 * 1024;

// Most records here are filled with 0x5A before the call under test, so a byte the export leaves
// alone can be told from a zero it writes. Many tests first ask for the count, then fetch the
// records, then look at one spare record or a reserved field for stray writes.
class RegionsApiTest : public ExportFixture {};

TEST_F (RegionsApiTest, TheRegionsOfBothSocketsAreCountedAndFilled) {
  // The start value differs from the expected 2, so a call that returned success without storing a
  // count would be noticed.
  uint8_t Count = 0xAA;
  ASSERT_EQ (nvm_get_number_of_regions (&Count), 0);
  ASSERT_EQ (Count, 2);

  // One record more than there are regions: the third is a guard that must keep its fill.
  NVM_REGION Regions[3];
  std::memset (Regions, 0x5A, sizeof (Regions));
  // Count works in both directions: it goes in as the room in the array, 3, and comes out as the
  // number of records filled, 2.
  Count = 3;
  ASSERT_EQ (nvm_get_regions (Regions, &Count), 0);
  ASSERT_EQ (Count, 2);

  // Handles of the modules of each socket (the low 16 bits: slot, channel,
  // controller, socket).
  const std::set<uint16_t> Members[2] = { { 0x0001, 0x0011, 0x0021, 0x0101, 0x0111, 0x0121 },
                                          { 0x1001, 0x1011, 0x1021, 0x1101, 0x1111, 0x1121 } };
  // The position in the array is also the socket id expected in the record, so the order of the
  // regions is checked along with their contents.
  for (int Index = 0; Index < 2; ++Index) {
    SCOPED_TRACE (Index);
    const NVM_REGION &R = Regions[Index];
    EXPECT_EQ (R.socket_id, Index);
    EXPECT_EQ (R.type, 1u);
    EXPECT_EQ (R.health, 1u);
    EXPECT_EQ (R.capacity, 6 * 128 * kGiB);
    EXPECT_EQ (R.free_capacity, 6 * 128 * kGiB);
    EXPECT_NE (R.iset_id, 0u);
    // This stops the test on a wrong count, because the next checks split the handle array at
    // index 6.
    ASSERT_EQ (R.dimm_count, 6);
    // Compared as sets, so the order of the handles is free, but a repeated handle would shrink
    // the set and fail. Handle 0x1121 reads, from the lowest digit up, as slot 1, channel 2,
    // controller 1, socket 1.
    EXPECT_EQ (std::set<uint16_t> (R.dimm_handles, R.dimm_handles + 6), Members[Index]);
    // The record is zeroed before it is filled.
    EXPECT_TRUE (std::all_of (R.dimm_handles + 6, R.dimm_handles + 24, [] (uint16_t H) { return H == 0; }));
    EXPECT_TRUE (std::all_of (R.reserved_88, R.reserved_88 + sizeof (R.reserved_88), [] (uint8_t B) { return B == 0; }));
  }
  // Past the filled records nothing is written.
  EXPECT_EQ (Regions[2].type, 0x5A5A5A5Au);
}

TEST_F (RegionsApiTest, TheCallersCountBoundsTheRegionsWritten) {
  NVM_REGION Regions[2];
  std::memset (Regions, 0x5A, sizeof (Regions));
  // Room for one record although two regions exist: the call still succeeds, fills socket 0 and
  // leaves the second record alone.
  uint8_t Count = 1;
  ASSERT_EQ (nvm_get_regions_ex (0, Regions, &Count), 0);
  EXPECT_EQ (Count, 1);
  EXPECT_EQ (Regions[0].socket_id, 0);
  EXPECT_EQ (Regions[1].type, 0x5A5A5A5Au);

  // No room at all is a success with nothing to report, not an error.
  Count = 0;
  ASSERT_EQ (nvm_get_regions_ex (0, Regions, &Count), 0);
  EXPECT_EQ (Count, 0);
}

TEST_F (RegionsApiTest, NullArgumentsAreRefusedBeforeTheLibraryStarts) {
  NVM_REGION Region;
  uint8_t    Count = 1;
  NVM_SOCKET Socket;
  NVM_MEMORY_TOPOLOGY Topology;
  EXPECT_EQ (nvm_get_number_of_regions (nullptr), 5);
  EXPECT_EQ (nvm_get_number_of_regions_ex (1, nullptr), 5);
  EXPECT_EQ (nvm_get_regions (nullptr, &Count), 5);
  // The other argument is valid in each of these calls, so the null pointer alone accounts for the
  // 5.
  EXPECT_EQ (nvm_get_regions_ex (0, &Region, nullptr), 5);
  EXPECT_EQ (nvm_get_sockets (nullptr, 2), 5);
  EXPECT_EQ (nvm_get_socket (0, nullptr), 5);
  EXPECT_EQ (nvm_get_memory_topology (nullptr, 36), 5);
  EXPECT_EQ (nvm_get_nvm_capabilities (nullptr), 5);
  // This has to stand before the next two calls, which set the flag even though they refuse their
  // argument as well.
  EXPECT_EQ (gNvmApiInitialized, 0u);

  // These start the library first.
  EXPECT_EQ (nvm_get_number_of_sockets (nullptr), 5);
  EXPECT_EQ (nvm_get_number_of_memory_topology_devices (nullptr), 5);
  EXPECT_EQ (gNvmApiInitialized, 1u);
  (void)Socket;
  (void)Topology;
}

TEST_F (RegionsApiTest, SocketsCarryTheirLimitsAndTheMemoryMappedOnThem) {
  uint32_t Count = 0;
  ASSERT_EQ (nvm_get_number_of_sockets (&Count), 0);
  ASSERT_EQ (Count, 2u);

  NVM_SOCKET Sockets[2];
  std::memset (Sockets, 0x5A, sizeof (Sockets));
  // The count must equal the number of sockets exactly. One too few and one too many both give
  // 273, and the id checked below shows that the first record was not written.
  EXPECT_EQ (nvm_get_sockets (Sockets, 1), 273);
  EXPECT_EQ (nvm_get_sockets (Sockets, 3), 273);
  EXPECT_EQ (Sockets[0].socket_id, 0x5A5A);
  ASSERT_EQ (nvm_get_sockets (Sockets, 2), 0);
  for (uint16_t Index = 0; Index < 2; ++Index) {
    EXPECT_EQ (Sockets[Index].socket_id, Index);
    EXPECT_EQ (Sockets[Index].mapped_memory_limit, 3 * 1024 * kGiB);
    // Six 16 GiB DDR modules and six 128 GiB App Direct parts.
    EXPECT_EQ (Sockets[Index].total_mapped_memory, 6 * 16 * kGiB + 6 * 128 * kGiB);
    // Unlike a region record, a socket record is not cleared first: its reserved bytes keep the
    // fill.
    EXPECT_EQ (Sockets[Index].reserved_2[0], 0x5A);
  }

  NVM_SOCKET One;
  std::memset (&One, 0x5A, sizeof (One));
  ASSERT_EQ (nvm_get_socket (1, &One), 0);
  EXPECT_EQ (One.socket_id, 1);
  EXPECT_EQ (One.mapped_memory_limit, 3 * 1024 * kGiB);

  // An id that no socket has leaves the record as it was.
  std::memset (&One, 0x5A, sizeof (One));
  // The return code is 0 here too, so a caller learns that nothing was found only from the
  // unchanged record.
  ASSERT_EQ (nvm_get_socket (7, &One), 0);
  EXPECT_EQ (One.socket_id, 0x5A5A);
}

TEST_F (RegionsApiTest, APlatformWithoutSocketLimitsFailsTheSocketExports) {
  ASSERT_EQ (nvm_init (), 0);
  // As a platform whose configuration table has no socket limits.
  PARSED_PCAT *pPcat = gPlatformTables.pParsedPcat;
  ASSERT_NE (pPcat, nullptr);
  // The table is global state, so its count is saved here and put back at the end. The checks in
  // between are EXPECT ones, which do not leave the test early and so cannot skip the restore.
  const UINT32 Saved      = pPcat->SocketSkuInfoNum;
  pPcat->SocketSkuInfoNum = 0;

  uint32_t   Count = 0x55;
  NVM_SOCKET Socket;
  std::memset (&Socket, 0x5A, sizeof (Socket));
  EXPECT_EQ (nvm_get_number_of_sockets (&Count), 267);
  EXPECT_EQ (Count, 0x55u);
  {
    LoggedErrors Log;
    // The size passed, 0, equals the edited count, yet the result is 267: a table without limits
    // is a failure, not an empty list.
    EXPECT_EQ (nvm_get_sockets (&Socket, 0), 267);
    EXPECT_TRUE (Log.Has ("nvm_get_sockets", "Platform does not support socket SKU limits.\n\n")) << Log.Text ();
  }
  EXPECT_EQ (nvm_get_socket (0, &Socket), 267);
  EXPECT_EQ (Socket.socket_id, 0x5A5A);
  pPcat->SocketSkuInfoNum = Saved;
}

TEST_F (RegionsApiTest, TheTopologyListsEveryMemoryDeviceThenEveryModuleAgain) {
  uint32_t Count = 0;
  ASSERT_EQ (nvm_get_number_of_memory_topology_devices (&Count), 0);
  // Twelve DDR and twelve persistent devices, then the twelve modules.
  ASSERT_EQ (Count, 36u);

  // Index 36 is the guard record behind the 36 that get filled.
  std::vector<NVM_MEMORY_TOPOLOGY> Records (37);
  std::memset (Records.data (), 0x5A, Records.size () * sizeof (NVM_MEMORY_TOPOLOGY));
  EXPECT_EQ (nvm_get_memory_topology (Records.data (), 35), 273);
  EXPECT_EQ (nvm_get_memory_topology (Records.data (), 37), 273);
  EXPECT_EQ (Records[0].memory_type, 0x5A5A5A5Au);
  ASSERT_EQ (nvm_get_memory_topology (Records.data (), 36), 0);

  int Ddr = 0;
  int Persistent = 0;
  // Each comparison adds 0 or 1. Only the totals of the first 24 records are checked, so the two
  // kinds may come in either order.
  for (size_t Index = 0; Index < 24; ++Index) {
    Ddr += Records[Index].memory_type == 1;
    Persistent += Records[Index].memory_type == 2;
  }
  EXPECT_EQ (Ddr, 12);
  EXPECT_EQ (Persistent, 12);

  const std::vector<DIMM_INFO> Modules = Dimms ();
  ASSERT_EQ (Modules.size (), 12u);
  for (size_t Index = 0; Index < 12; ++Index) {
    SCOPED_TRACE (Index);
    // The last twelve records follow the order of Dimms (): module 0 is record 24 and module 11 is
    // record 35.
    const NVM_MEMORY_TOPOLOGY &R = Records[24 + Index];
    EXPECT_EQ (R.physical_id, Modules[Index].DimmID);
    EXPECT_EQ (R.memory_type, 2u);
    EXPECT_EQ (std::memcmp (R.device_locator, Modules[Index].DeviceLocator, 128), 0);
    // Of the bank label 32 bytes are copied, the rest is left.
    EXPECT_EQ (std::memcmp (R.bank_label, Modules[Index].BankLabel, 32), 0);
    // The label elements are 16 bits wide, so 32 bytes cover elements 0 to 15 and element 16 is
    // the first one left with its fill.
    EXPECT_EQ (R.bank_label[16], 0x5A5A);
    EXPECT_EQ (R.reserved_2[0], 0x5A);
    // A persistent module appears among the devices too.
    EXPECT_TRUE (std::any_of (Records.begin (), Records.begin () + 24, [&] (const NVM_MEMORY_TOPOLOGY &D) {
      return D.physical_id == R.physical_id && D.memory_type == 2;
    }));
  }
  EXPECT_EQ (Records[36].memory_type, 0x5A5A5A5Au);
}

TEST_F (RegionsApiTest, TheCapabilitiesFollowThePlatformDefaults) {
  NVM_CAPABILITIES Capabilities;
  std::memset (&Capabilities, 0x5A, sizeof (Capabilities));
  ASSERT_EQ (nvm_get_nvm_capabilities (&Capabilities), 0);

  const uint8_t *pBytes = reinterpret_cast<const uint8_t *> (&Capabilities);
  // Feature word 0x01483935: bit 22 set, so every byte that follows it is 1.
  const std::set<size_t> Ones = { 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 23, 24, 25, 27, 28, 30, 31 };
  // Offsets outside the set, such as 7, must read 0. As the record started as 0x5A, that also
  // shows the zero was written.
  for (size_t Offset = 0; Offset < 64; ++Offset) {
    SCOPED_TRACE (Offset);
    EXPECT_EQ (pBytes[Offset], Ones.count (Offset) != 0 ? 1 : 0);
  }
  // 0x40000000 is 1 GiB in bytes. The alignment is checked by name, between the byte loop that
  // ends at offset 63 and the raw checks that resume at 72.
  EXPECT_EQ (Capabilities.alignment, 0x40000000u);
  EXPECT_EQ (pBytes[72], 0);
  EXPECT_TRUE (std::all_of (pBytes + 73, pBytes + sizeof (Capabilities), [] (uint8_t B) { return B == 0; }));
}

}  // namespace
