// Target module checks: module and socket ids turned into module records,
// with every rejection in the command status.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <driver/TargetDimms.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include <memory>

namespace {

using drivertest::DriverFixture;

using drivertest::NewStatus;
using drivertest::StatusPtr;

// Turns lists of module ids, socket ids and requirement bits into an ordered array of module
// records, and checks the returned status, the count and what the command status recorded. Two
// tests run over the twelve modules of a started simulated platform, and two more reach the edges:
// refused arguments, and a hand-built list one module longer than the output array. StartPlatform
// has to run before mList is indexed, because the case tables name modules by their place in that
// list. Tests that edit the driver's own records or list put them back before they end.
class TargetDimmsTest : public DriverFixture {
protected:
  // The default platform (six modules on each of two sockets), module 3 not
  // manageable (and so non-functional).
  void StartPlatform () {
    // P is a local copy, so the changed vendor id takes effect only through ReplacePlatform, and
    // that has to come before Start, when the driver builds its module records.
    sim::Platform P = sim::DefaultPlatform ();
    P.Modules[3].SubsystemVendorId = 0x1234;
    sim::ReplacePlatform (P);
    ASSERT_EQ (Start (), EFI_SUCCESS);
    mList = Dimms ();
    // The case tables index up to 11, so a shorter list must stop here. ASSERT_EQ needs a void
    // function, which is why the list is kept in a member and not returned.
    ASSERT_EQ (mList.size (), 12u);
  }

  // Pointers to the driver's own records in the driver's list order; the fixture does not own
  // them.
  std::vector<DIMM *> mList;
};

// Stands for an id that matches no module; as a negative number it cannot clash with an index into
// mList.
constexpr int kUnknown = -1;

TEST_F (TargetDimmsTest, ResolvesIdsAndSocketsOrRecordsWhyNot) {
  StartPlatform ();
  // Pins the layout the cases rely on: index 3 lies on socket 0 and index 6 is the first module of
  // socket 1.
  ASSERT_EQ (mList[3]->SocketId, 0);
  ASSERT_EQ (mList[6]->SocketId, 1);

  // One call of VerifyTargetDimms with everything it should leave behind. Modules are given as
  // indexes, since their ids are known only once the platform runs.
  struct Case {
    const char           *Name;
    std::vector<int>     Ids;       // indexes into the list; kUnknown names no module
    std::vector<UINT16>  Sockets;
    UINT32               Require;
    EFI_STATUS           Expected;
    std::vector<int>     Taken;     // indexes, in order
    // On success this stays NVM_ERR_COMMAND_NOT_RUN: the check records rejections only and does
    // not mark the command as done.
    NVM_STATUS           General;
    int                  Object;    // index of the module with ObjectCode, or -1 for no objects
    NVM_STATUS           ObjectCode;
  } Cases[] = {
    { "no lists, no requirement", {}, {}, 0, EFI_SUCCESS, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 },
      NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    { "no lists, manageable", {}, {}, REQUIRE_KOLVMS_MANAGEABLE, EFI_SUCCESS, { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11 },
      NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    { "ids in list order", { 7, 1 }, {}, REQUIRE_KOLVMS_MANAGEABLE, EFI_SUCCESS, { 1, 7 },
      NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    { "unknown id", { 0, kUnknown }, {}, 0, EFI_INVALID_PARAMETER, {}, NVM_ERR_DIMM_NOT_FOUND, -1, 0 },
    { "duplicate id", { 1, 2, 1 }, {}, 0, EFI_INVALID_PARAMETER, {}, NVM_ERR_DUPLICATED_DIMM_ID, 1,
      NVM_ERR_DUPLICATED_DIMM_ID },
    { "excluded by the requirement", { 0, 3 }, {}, REQUIRE_KOLVMS_MANAGEABLE, EFI_INVALID_PARAMETER, {},
      NVM_ERR_DIMM_EXCLUDED, 3, NVM_ERR_DIMM_EXCLUDED },
    { "unmanageable wanted", { 3 }, {}, REQUIRE_KOLVMS_UNMANAGEABLE | REQUIRE_KOLVMS_NON_FUNCTIONAL, EFI_SUCCESS,
      { 3 }, NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    { "socket 17", {}, { 17 }, 0, EFI_INVALID_PARAMETER, {}, NVM_ERR_INVALID_SOCKET_ID, -1, 0 },
    { "socket 16 without modules", {}, { 16 }, 0, EFI_INVALID_PARAMETER, {}, NVM_ERR_INVALID_SOCKET_ID, -1, 0 },
    { "socket twice", {}, { 1, 1 }, 0, EFI_INVALID_PARAMETER, {}, NVM_ERR_DUPLICATED_SOCKET_ID, -1, 0 },
    { "a socket error drops the module statuses", { 2, 2 }, { 17 }, 0, EFI_INVALID_PARAMETER, {},
      NVM_ERR_INVALID_SOCKET_ID, -1, 0 },
    { "one socket", {}, { 1 }, REQUIRE_KOLVMS_MANAGEABLE, EFI_SUCCESS, { 6, 7, 8, 9, 10, 11 },
      NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    { "every qualifying module of the socket, named", { 5, 4, 2, 1, 0 }, { 0 }, REQUIRE_KOLVMS_MANAGEABLE,
      EFI_SUCCESS, { 0, 1, 2, 4, 5 }, NVM_ERR_COMMAND_NOT_RUN, -1, 0 },
    // What was taken before the conflict stays counted.
    { "a qualifying module of the socket left out", { 0, 1 }, { 0 }, REQUIRE_KOLVMS_MANAGEABLE,
      EFI_INVALID_PARAMETER, { 0, 1 }, NVM_ERR_SOCKET_ID_DIMM_ID_CONFLICT, -1, 0 },
    { "a named module on another socket", { 6 }, { 0 }, 0, EFI_INVALID_PARAMETER, {},
      NVM_ERR_SOCKET_ID_DIMM_ID_CONFLICT, -1, 0 },
    { "none usable", {}, {}, REQUIRE_KOLVMS_MEDIA_NOT_READY, EFI_NOT_FOUND, {}, NVM_ERR_NO_USABLE_DIMMS, -1, 0 },
  };

  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    std::vector<UINT16> Ids;
    for (int Index : C.Ids) {
      // 0x7777 is the id the cases expect to be unknown to the driver.
      Ids.push_back (Index == kUnknown ? 0x7777 : mList[Index]->DimmID);
    }
    // A fresh status for each case, so that an error recorded by one cannot satisfy or spoil the
    // next.
    StatusPtr Status = NewStatus ();
    DIMM      *Out[MAX_DIMMS] = {};
    // Starts at a wrong value, so a rejection that should give 0 modules is seen to write the
    // count and not merely leave it.
    UINT32    Count           = 99;
    // An empty vector may hand over a null pointer here; with a count of 0 that means "no list"
    // and is no error.
    EXPECT_EQ (VerifyTargetDimms (Ids.data (), (UINT32)Ids.size (), C.Sockets.data (), (UINT32)C.Sockets.size (),
                                  C.Require, Out, &Count, Status.get ()), C.Expected);
    // With ids 0 and 1 and socket 0, records 0 and 1 are taken, then module 2 qualifies on that
    // socket without being named, so the count is 2 although the call fails. Module 3 would not
    // conflict, being unmanageable.
    ASSERT_EQ (Count, C.Taken.size ());
    for (size_t Index = 0; Index < C.Taken.size (); ++Index) {
      // The order is that of the driver's list, not of the request: ids 7, 1 come out as records
      // 1, 7.
      EXPECT_EQ (Out[Index], mList[C.Taken[Index]]);
    }
    EXPECT_EQ (Status->GeneralStatus, C.General);
    if (C.Object < 0) {
      EXPECT_EQ (Status->ObjectStatusCount, 0);
    } else {
      EXPECT_EQ (Status->ObjectStatusCount, 1);
      // Object statuses are looked up by device handle, not by the module id the caller passed.
      const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), mList[C.Object]->DeviceHandle);
      ASSERT_NE (pObject, nullptr);
      EXPECT_TRUE (IsSetNvmStatus (pObject, C.ObjectCode));
    }
  }
}

TEST_F (TargetDimmsTest, RefusesBadArgumentsBeforeRecordingAnything) {
  StartPlatform ();
  // 129 copies of one valid id: if the length were not checked first, the duplicates would be
  // recorded, and the status checks below would notice.
  std::vector<UINT16> Many (MAX_DIMMS + 1, mList[0]->DimmID);
  std::vector<UINT16> Sockets (MAX_SOCKETS + 1, 0);
  DIMM               *Out[MAX_DIMMS] = {};
  // 99 is a marker; the five refusals that follow must leave it alone.
  UINT32             Count           = 99;
  StatusPtr          Status          = NewStatus ();

  EXPECT_EQ (VerifyTargetDimms (Many.data (), (UINT32)Many.size (), nullptr, 0, 0, Out, &Count, Status.get ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, Sockets.data (), (UINT32)Sockets.size (), 0, Out, &Count, Status.get ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 0, 0, nullptr, &Count, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 0, 0, Out, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 0, 0, Out, &Count, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Count, 99u);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
  EXPECT_EQ (Status->ObjectStatusCount, 0);

  // A count without its list.
  EXPECT_EQ (VerifyTargetDimms (nullptr, 1, nullptr, 0, 0, Out, &Count, Status.get ()), EFI_INVALID_PARAMETER);
  // This refusal comes later than those above: the output pointers have been accepted, so the
  // count is already cleared when the missing list is found.
  EXPECT_EQ (Count, 0u);
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 1, 0, Out, &Count, Status.get ()), EFI_INVALID_PARAMETER);

  // Exactly 128 ids and 16 sockets are fine as far as the limits go.
  std::vector<UINT16> Limit (MAX_DIMMS, 0x7777);
  EXPECT_EQ (VerifyTargetDimms (Limit.data (), (UINT32)Limit.size (), nullptr, 0, 0, Out, &Count, Status.get ()),
             EFI_INVALID_PARAMETER);
  // Reaching the lookup proves that 128 entries passed the length check, as the length refusals
  // recorded nothing. The unknown id is reported although the list also repeats it.
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_DIMM_NOT_FOUND);
}

TEST_F (TargetDimmsTest, TakesAtMost128Modules) {
  // A module list longer than any platform: 129 bare records.
  std::vector<std::unique_ptr<DIMM>> Records;
  for (UINT16 Index = 0; Index < MAX_DIMMS + 1; ++Index) {
    // The list links lie inside the records, so each record gets its own allocation; growth of the
    // vector then moves only the pointers and the links stay valid.
    Records.push_back (std::make_unique<DIMM> ());
    Records.back ()->Signature = DIMM_SIGNATURE;
    Records.back ()->DimmID    = Index;
    InsertListTail (&gNvmDimmData->PMEMDev.Dimms, &Records.back ()->Link);
  }
  DIMM      *Out[MAX_DIMMS] = {};
  UINT32    Count           = 0;
  StatusPtr Status          = NewStatus ();
  // The records are blank apart from signature and id, so the select-all requirement is used to
  // let them through without meeting any condition.
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 0, REQUIRE_KOLVMS_SELECT_ALL, Out, &Count, Status.get ()),
             EFI_BUFFER_TOO_SMALL);
  // The 129th module causes the failure, yet the first 128 stay in the array and in the count.
  EXPECT_EQ (Count, static_cast<UINT32> (MAX_DIMMS));
  EXPECT_EQ (Out[MAX_DIMMS - 1], Records[MAX_DIMMS - 1].get ());
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_FAILED);

  // 128 of them are fine.
  RemoveListEntry (&Records.back ()->Link);
  // Count still holds 128 from the failed call; success with 128 again shows that the incoming
  // value is not added to.
  EXPECT_EQ (VerifyTargetDimms (nullptr, 0, nullptr, 0, REQUIRE_KOLVMS_SELECT_ALL, Out, &Count, Status.get ()),
             EFI_SUCCESS);
  EXPECT_EQ (Count, static_cast<UINT32> (MAX_DIMMS));
  // The global list must be emptied before Records goes out of scope, or it would keep links into
  // freed records.
  InitListHead (&gNvmDimmData->PMEMDev.Dimms);
}

TEST_F (TargetDimmsTest, EveryRequirementBitAddsItsCondition) {
  StartPlatform ();
  DIMM       *pGood  = mList[0];
  DIMM       *pBad   = mList[3];   // unmanageable, non-functional
  // The cases below overwrite fields of the driver's own record, so the whole record is copied
  // here and written back at the end.
  const DIMM Saved   = *pGood;

  EXPECT_FALSE (IsDimmMeetingRequirements (nullptr, 0));
  EXPECT_TRUE (IsDimmMeetingRequirements (pGood, REQUIRE_KOLVMS_SELECT_ALL));
  EXPECT_TRUE (IsDimmMeetingRequirements (pBad, REQUIRE_KOLVMS_SELECT_ALL));
  EXPECT_TRUE (IsDimmMeetingRequirements (pGood, REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_FUNCTIONAL));
  EXPECT_FALSE (IsDimmMeetingRequirements (pBad, REQUIRE_KOLVMS_MANAGEABLE));
  EXPECT_FALSE (IsDimmMeetingRequirements (pBad, REQUIRE_KOLVMS_FUNCTIONAL));
  EXPECT_TRUE (IsDimmMeetingRequirements (pBad, REQUIRE_KOLVMS_UNMANAGEABLE | REQUIRE_KOLVMS_NON_FUNCTIONAL));
  EXPECT_FALSE (IsDimmMeetingRequirements (pGood, REQUIRE_KOLVMS_UNMANAGEABLE));
  // Both bits of a pair: nothing qualifies. Unknown bits are ignored.
  EXPECT_FALSE (IsDimmMeetingRequirements (pGood, REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_UNMANAGEABLE));
  // 0xFFFFFE00 has the nine low bits clear, so no known condition is asked for and the module
  // qualifies.
  EXPECT_TRUE (IsDimmMeetingRequirements (pGood, 0xFFFFFE00u));

  struct Case {
    // Values 12 and 15 both count as a population violation and 1 does not; the "not 12"
    // requirement turns away 12 alone, so 15 passes it.
    UINT8   ConfigStatus;
    // Any one of 0x0002, 0x0004 and 0x0008 makes the media not ready, while 0x00F0 leaves it
    // ready.
    UINT16  BootStatus;
    UINT32  Require;
    BOOLEAN Meets;
  } Cases[] = {
    { 12, 0, REQUIRE_KOLVMS_POPULATION_VIOLATION, TRUE },
    { 15, 0, REQUIRE_KOLVMS_POPULATION_VIOLATION, TRUE },
    { 1, 0, REQUIRE_KOLVMS_POPULATION_VIOLATION, FALSE },
    { 15, 0, REQUIRE_KOLVMS_NO_POPULATION_VIOLATION, FALSE },
    { 1, 0, REQUIRE_KOLVMS_NO_POPULATION_VIOLATION, TRUE },
    { 12, 0, REQUIRE_KOLVMS_CONFIG_STATUS_NOT_12, FALSE },
    { 15, 0, REQUIRE_KOLVMS_CONFIG_STATUS_NOT_12, TRUE },
    { 1, 0x0002, REQUIRE_KOLVMS_MEDIA_READY, FALSE },
    { 1, 0x0004, REQUIRE_KOLVMS_MEDIA_READY, FALSE },
    { 1, 0x0008, REQUIRE_KOLVMS_MEDIA_NOT_READY, TRUE },
    { 1, 0x00F0, REQUIRE_KOLVMS_MEDIA_READY, TRUE },
    { 1, 0x00F0, REQUIRE_KOLVMS_MEDIA_NOT_READY, FALSE },
    { 1, 0x0002, REQUIRE_KOLVMS_MANAGEABLE | REQUIRE_KOLVMS_FUNCTIONAL | REQUIRE_KOLVMS_MEDIA_READY, FALSE },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Require);
    // Both fields are set for each case, so no case depends on the one before it.
    pGood->ConfigStatus      = C.ConfigStatus;
    pGood->BootStatusBitmask = C.BootStatus;
    EXPECT_EQ (IsDimmMeetingRequirements (pGood, C.Require), C.Meets);
  }
  *pGood = Saved;
}

}  // namespace
