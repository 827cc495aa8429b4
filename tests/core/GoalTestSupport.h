// Test support of the goal arithmetic: manageable module records in an
// announced module list, and a command status per test.

#ifndef TESTS_CORE_GOAL_TEST_SUPPORT_H_
#define TESTS_CORE_GOAL_TEST_SUPPORT_H_

#include "AcpiTestSupport.h"

#include <common/CommandStatus.h>
#include <common/PlatformIds.h>
#include <core/Dimm.h>
#include <core/DimmList.h>
#include <core/GoalRequest.h>
#include <core/PlatformTables.h>
#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace goaltest {

// Provides the fixtures for tests that need module records and platform tables without a simulated
// platform. AddDimm creates a record and links it into the list that SetUp has announced, so the
// code under test finds it there as well as through the pointer returned. DdrCacheTest adds a
// parsed PCAT and a PMTT filled by hand: call Module for each entry, then Finish once to publish
// them. The announced list and gPlatformTables are global, which is why TearDown has to take back
// everything SetUp put there.
constexpr UINT64 GiB = SIZE_1GB;

// The volatile, persistent and App Direct steps are all 1 GiB. A test that needs unequal steps
// passes its own.
inline const GOAL_ALIGNMENTS kAlignments = { GiB, GiB, GiB };

class GoalTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    InitListHead (&mList);
    SetDimmList (&mList);
    ASSERT_EQ (InitializeCommandStatus (&mpStatus), EFI_SUCCESS);
    // The flag is global and a test may set it, so both SetUp and TearDown put it back.
    gPlatformTables.IsMemoryModeAllowed = FALSE;
  }

  void TearDown () override
  {
    // The records go with the fixture, so the global list pointer has to be dropped first.
    SetDimmList (nullptr);
    FreeCommandStatus (&mpStatus);
    gPlatformTables.IsMemoryModeAllowed = FALSE;
  }

  // A manageable module in the list at a socket, controller and channel.
  DIMM *AddDimm (UINT64 RawCapacity, UINT16 Socket = 0, UINT16 Imc = 0, UINT16 Channel = 0)
  {
    DIMM &D = mDimms.emplace_back ();
    D.Signature           = DIMM_SIGNATURE;
    // The new record is already counted, so the first module gets 0x1001.
    D.DimmID              = static_cast<UINT16>(0x1000 + mDimms.size ());
    // The last term keeps handles apart even for modules at the same position. The third module at
    // socket 1, controller 0, channel 2 gets 0x30102.
    D.DeviceHandle        = static_cast<UINT32>(0x100 * Socket + 0x10 * Imc + Channel + 0x10000 * mDimms.size ());
    D.SocketId            = Socket;
    D.ImcId               = Imc;
    D.ChannelId           = Channel;
    D.SubsystemVendorId   = MODULE_VENDOR_ID;
    D.SubsystemDeviceId   = SUBSYSTEM_DEVICE_ID_GEN1;
    D.FmtInterfaceCode[0] = MODULE_INTERFACE_FORMAT_CODE;
    D.FmtInterfaceCodeNum = 1;
    D.FwVer.FwApiMajor    = 1;
    D.FwVer.FwApiMinor    = 13;
    D.RawCapacity         = RawCapacity;
    D.SkuInformation      = 0x5;
    InsertListTail (&mList, &D.Link);
    return &D;
  }

  // The records in the order they were added. The pointers last as long as the fixture.
  std::vector<DIMM *> All ()
  {
    std::vector<DIMM *> Out;
    for (DIMM &D : mDimms) {
      Out.push_back (&D);
    }
    return Out;
  }

  // deque: records keep their addresses while the list grows.
  std::deque<DIMM>  mDimms;
  LIST_ENTRY        mList{};
  COMMAND_STATUS    *mpStatus = nullptr;
};

// A parsed PCAT of revision 2 (no cross-tile caching) and a hand-made PMTT.
class DdrCacheTest : public GoalTest {
protected:
  void SetUp () override
  {
    GoalTest::SetUp ();
    sim::layout::PcatPlatformCapability2 Capability{};
    Capability.Head                   = { 0, sizeof (Capability) };
    Capability.MemoryModeCapabilities = 0x7;
    const acpitest::Exact Pcat (acpitest::Table ("PCAT", 2).Add (Capability).Finish ());
    ASSERT_EQ (ParsePcatTable (Pcat.get (), Pcat.size (), &gPlatformTables.pParsedPcat), EFI_SUCCESS);
    gPlatformTables.pParsedPmtt = &mPmtt;
  }

  void TearDown () override
  {
    // mPmtt is a member of the fixture and no allocation, so it has to be out of the tables before
    // they are freed.
    gPlatformTables.pParsedPmtt = nullptr;
    FreePlatformTables ();
    GoalTest::TearDown ();
  }

  void Module (bool Ddr, UINT16 Handle, UINT16 Socket, UINT16 Imc, UINT16 Channel)
  {
    PMTT_MODULE_INFO &M = mModules.emplace_back ();
    M.MemoryType   = Ddr ? 0x1A : PMTT_MEMORY_TYPE_PERSISTENT;
    M.SmbiosHandle = Handle;
    M.SocketId     = Socket;
    M.ImcId        = Imc;
    M.ChannelId    = Channel;
  }

  // Sorts the entries by memory type and points the PMTT at the two vectors. Entries added later
  // stay unseen until this runs again, because the counts and array addresses are taken here.
  void Finish ()
  {
    mDdr.clear ();
    mPm.clear ();
    for (PMTT_MODULE_INFO &M : mModules) {
      (M.MemoryType == PMTT_MEMORY_TYPE_PERSISTENT ? mPm : mDdr).push_back (&M);
    }
    mPmtt.DDRModulesNum  = static_cast<UINT32>(mDdr.size ());
    mPmtt.ppDDRModules   = mDdr.data ();
    mPmtt.KOLVModulesNum = static_cast<UINT32>(mPm.size ());
    mPmtt.ppKOLVModules  = mPm.data ();
  }

  PARSED_PMTT                     mPmtt{};
  // A deque, since Finish hands out pointers to its elements.
  std::deque<PMTT_MODULE_INFO>    mModules;
  std::vector<PMTT_MODULE_INFO *> mDdr, mPm;
};

}  // namespace goaltest

#endif  // TESTS_CORE_GOAL_TEST_SUPPORT_H_
