// The revision-1 PMTT walks over memory controllers whose list of proximity
// domains is not one long: the step helper itself, the raw printer, the
// memory-mode check and the DDR physical size read from the platform.

#include "AcpiTestSupport.h"
#include "CoreTestSupport.h"

#include <common/AcpiPrinter.h>
#include <core/MemoryCapacities.h>
#include <core/PmttMemoryMode.h>
#include <core/PmttWalk.h>

#include "common/PrinterTestSupport.h"

using namespace acpitest;

namespace {

// One module entry for Pmtt1. SizeMiB goes into the table unconverted, so 16384 stands for 16 GiB,
// and Handle is what the printer test later reads back as SmbiosHandle.
struct Module1 {
  bool      Persistent;
  uint32_t  SizeMiB;
  uint32_t  Handle;
};

// One socket of controllers, each listing Domains proximity domains (4
// bytes each after the 32-byte fixed part) and then its modules; every
// Length covers its children, as a valid table has it.
Bytes
Pmtt1 (const std::vector<std::pair<uint16_t, std::vector<Module1>>> &Controllers)
{
  Bytes  Body;

  for (const auto &[Domains, Modules] : Controllers) {
    // The node starts as 32 zero bytes with the domain count at offset 30, so the domains begin at
    // byte 32. The head's Length stays 0 until the children are appended, because only then is the
    // size known.
    Bytes                         Node (32, 0);
    sim::layout::PmttCommonHeader1 Head{ 1, 0, 0, 2, 0 };
    std::memcpy (Node.data (), &Head, sizeof (Head));
    std::memcpy (Node.data () + 30, &Domains, sizeof (Domains));
    for (uint32_t Domain = 0; Domain < Domains; Domain++) {
      // Domain values start at 0x100, which is why the printer test expects "256" as the first
      // one.
      const uint32_t  Value = 0x100 + Domain;
      Node.insert (Node.end (), reinterpret_cast<const uint8_t *>(&Value), reinterpret_cast<const uint8_t *>(&Value) + 4);
    }
    for (const Module1 &M : Modules) {
      sim::layout::PmttModule1  Module{};
      Module.Head         = { 2, 0, sizeof (Module), static_cast<uint16_t>(M.Persistent ? 6 : 2), 0 };
      Module.SizeMiB      = M.SizeMiB;
      Module.SmbiosHandle = M.Handle;
      sim::table::Append (Node, Module);
    }
    // Length is a 16-bit field at offset 2 of the node. A controller that outgrew 65535 bytes
    // would have its Length truncated by the cast, so test tables have to stay small.
    const uint16_t  Length = static_cast<uint16_t>(Node.size ());
    std::memcpy (Node.data () + 2, &Length, sizeof (Length));
    Body.insert (Body.end (), Node.begin (), Node.end ());
  }

  sim::layout::PmttSocket1  Socket{};
  Socket.Head = { 0, 0, static_cast<uint16_t>(sizeof (Socket) + Body.size ()), 3, 0 };
  return Table ("PMTT", 1).Add (Socket).AddBytes (Body).Finish ();
}

// Each controller pairs DDR with persistent memory; DDR totals 16 + 8 + 32 GiB.
Bytes
PairedPlatform (uint16_t Domains)
{
  // Handles rise from 0x10 to 0x14 in table order, so a module that is skipped or read from the
  // wrong offset shows up in the printed list.
  return Pmtt1 ({ { Domains, { { false, 16384, 0x10 }, { true, 131072, 0x11 } } },
                  { Domains, { { false, 8192, 0x12 }, { false, 32768, 0x13 }, { true, 131072, 0x14 } } } });
}

// The expected size is 32 + 4 x Domains, cut first to Length and then to End. Three domains give
// 32 + 12 = 44; 1000 domains ask for 4032, which becomes 60 in one row and 50 in the other. A
// result of 0 means there is no whole fixed part to read.
TEST (PmttWalk, ControllerSizeFromItsDomainsWithinItsLengthAndTheTable)
{
  const struct {
    const char  *Name;
    uint16_t    Domains;
    uint16_t    Length;
    uint64_t    End;          // bytes readable from the node's start
    UINT32      Expected;
  } Cases[] = {
    { "no domain", 0, 52, 200, 32 },
    { "one domain", 1, 56, 200, 36 },
    { "three domains", 3, 64, 200, 44 },
    { "a count beyond the node is cut to its Length", 1000, 60, 200, 60 },
    { "a count beyond the table is cut to the table", 1000, 4000, 50, 50 },
    { "a Length shorter than the fixed part", 0, 31, 200, 0 },
    { "a fixed part past the table", 0, 32, 31, 0 },
  };

  for (const auto &C : Cases) {
    Bytes  Node (200, 0);
    std::memcpy (Node.data () + 2, &C.Length, sizeof (C.Length));
    std::memcpy (Node.data () + 30, &C.Domains, sizeof (C.Domains));
    EXPECT_EQ (GetPmtt1ImcNodeSize (Node.data (), 0, C.End), C.Expected) << C.Name;
  }
  EXPECT_EQ (GetPmtt1ImcNodeSize (nullptr, 0, 100), 0u);
  // A node that starts exactly at the end of the table has no readable bytes, so the answer is 0
  // just as for a null table.
  EXPECT_EQ (GetPmtt1ImcNodeSize (Bytes (64, 0).data (), 64, 64), 0u);
}

class PmttWalkDomains : public ::testing::TestWithParam<uint16_t> {};

// A walk that assumed one domain would step 36 bytes into every controller. With no domain it
// would land 4 bytes inside the first module, and with three it would start 8 bytes too early,
// still among the domains.
TEST_P (PmttWalkDomains, MemoryModeCheckReadsTheModulesAfterTheDomains)
{
  const uint16_t  Domains = GetParam ();
  const Exact     Paired (PairedPlatform (Domains));
  // A controller with DDR only forbids memory mode; one with persistent memory only allows it.
  const Exact     DdrOnly (Pmtt1 ({ { Domains, { { false, 16384, 0x10 } } } }));
  const Exact     PmOnly (Pmtt1 ({ { Domains, { { true, 131072, 0x11 } } } }));

  EXPECT_TRUE (CheckIsMemoryModeAllowed (Paired.get (), Paired.size ()));
  EXPECT_FALSE (CheckIsMemoryModeAllowed (DdrOnly.get (), DdrOnly.size ()));
  EXPECT_TRUE (CheckIsMemoryModeAllowed (PmOnly.get (), PmOnly.size ()));
}

TEST_P (PmttWalkDomains, PrinterShowsEveryNodeWithItsOwnFields)
{
  const uint16_t  Domains = GetParam ();
  const Bytes     Raw     = PairedPlatform (Domains);
  const Exact     Pmtt (Raw);

  // State is reset before printing because the lookup below expects this table at index 0.
  ResetAcpiPrinterState ();
  printertest::Context  Ctx;
  PrintPmtt (Pmtt.get (), Pmtt.size (), Ctx.get ());

  std::vector<std::string>  Kinds;
  std::vector<std::string>  Handles;
  DATA_SET                  *pTable = Ctx.Node (u"/AcpiList/Acpi[0]");
  ASSERT_NE (pTable, nullptr);
  for (LIST_NODE *pNode = GetFirstListNode (&pTable->ChildList); !IsListEnd (&pTable->ChildList, pNode);
       pNode = GetNextListNode (&pTable->ChildList, pNode))
  {
    DATA_SET   *pType   = BASE_CR (pNode, DATA_SET, Link);
    KEY_VALUE  *pKind   = FindKeyValuePair (pType, u"TableType");
    KEY_VALUE  *pHandle = FindKeyValuePair (pType, u"SmbiosHandle");
    KEY_VALUE  *pFirst  = FindKeyValuePair (pType, u"ProximityDomainArray");
    // A node without a TableType is recorded as "-" instead of being skipped, so it breaks the
    // comparison of Kinds.
    Kinds.push_back (pKind == nullptr ? "-" : printertest::Narrow (pKind->ValueStr));
    if (pHandle != nullptr) {
      Handles.push_back (printertest::Narrow (pHandle->ValueStr));
    }
    if (Kinds.back () == "iMC") {
      // The first domain only when the controller lists one.
      EXPECT_EQ (pFirst == nullptr ? "<none>" : printertest::Narrow (pFirst->ValueStr), Domains == 0 ? "<none>" : "256");
      EXPECT_EQ (printertest::Narrow (FindKeyValuePair (pType, u"NoOfProximityDomains")->ValueStr),
                 std::to_string (Domains));
    }
  }
  // Socket, controllers and modules are siblings under the table's node, in table order: 1 socket,
  // then 1 + 2 and 1 + 3 entries, 8 in all.
  EXPECT_EQ (Kinds, (std::vector<std::string>{ "Socket", "iMC", "MODULE", "MODULE", "iMC", "MODULE", "MODULE", "MODULE" }));
  EXPECT_EQ (Handles, (std::vector<std::string>{ "0x00000010", "0x00000011", "0x00000012", "0x00000013", "0x00000014" }));
  ResetAcpiPrinterState ();
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from CoreSimTest.
class PmttWalkSizes : public coretest::CoreSimTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P (PmttWalkSizes, DdrPhysicalSizeSumsTheVolatileModules)
{
  sim::Platform  P = sim::DefaultPlatform ();
  P.Tables[static_cast<int>(sim::TableKind::Pmtt)] = { sim::TableSource::FromBytes, PairedPlatform (GetParam ()) };
  sim::ReplacePlatform (P);

  UINT64  Size = 0;
  // Every socket is summed whatever socket is asked for.
  ASSERT_EQ (GetDDRPhysicalSize (3, &Size), EFI_SUCCESS);
  // The two persistent modules of 128 GiB each must stay out of the 56 GiB sum. The ull suffix
  // keeps the product in 64 bits, since 56 x 2^30 does not fit in 32.
  EXPECT_EQ (Size, (16ull + 8 + 32) * 1024 * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P (ZeroOneAndThreeDomains, PmttWalkDomains, ::testing::Values (0, 1, 3));
INSTANTIATE_TEST_SUITE_P (ZeroOneAndThreeDomains, PmttWalkSizes, ::testing::Values (0, 1, 3));

} // namespace
