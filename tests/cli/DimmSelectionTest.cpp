// Module selection of the commands over the real driver and the simulated
// platform: the sorted module records, "-dimm" values, the manageable
// modules, the members of namespaces, the checks of a selection and the
// number lists.

#include <cli/DimmSelection.h>

#include "driver/DriverFixture.h"

#include <common/LabelStorageArea.h>
#include <common/Printer.h>
#include <common/Sensors.h>
#include <core/InterleaveSets.h>
#include <core/Namespace.h>
#include <core/NamespaceCapacity.h>
#include <core/PcdLayout.h>
#include <driver/RegionOps.h>
#include <Library/MemoryAllocationLib.h>

#include "cli/CliTestSupport.h"
#include "common/PrinterTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using drivertest::DriverFixture;
using printertest::FinalPass;
using printertest::Narrow;

// The protocol instance passed as the first argument to the calls that take one.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

// A pool array handed out by a helper, released at the end of the scope.
template <class T>
struct PoolArray {
  // Pass &p to one successful call only. A second would overwrite the pointer, and the first array
  // would never be released.
  T *p = nullptr;
  ~PoolArray () { ReleasePool (p); }
  // Copies the elements, so the result outlives the pool array. With a null pointer Count is not
  // looked at and the result is empty.
  std::vector<T> Items (UINT32 Count) const { return p == nullptr ? std::vector<T> () : std::vector<T> (p, p + Count); }
};

// A parsed command record with a printer context of its own, as the
// command line hands one to a run function.
class Command {
public:
  // The helpers queue their messages through the record's pPrintCtx. Both members are constructed
  // before this body runs, although mCtx is declared after mCmd.
  Command () { mCmd.pPrintCtx = mCtx.get (); }

  COMMAND *get () { return &mCmd; }
  PRINTER_CONTEXT *Ctx () { return mCtx.get (); }

  // Fills the property slots from the first one on, one for each call. Lengths and the number of
  // slots are not checked, so names and values must fit the record's arrays.
  void AddProperty (const CHAR16 *pName, const CHAR16 *pValue) {
    PROPERTY &P = mCmd.Properties[mProperties++];
    // The + 1 copies the terminating zero too.
    std::char_traits<CHAR16>::copy (P.Name, pName, std::char_traits<CHAR16>::length (pName) + 1);
    std::char_traits<CHAR16>::copy (P.Value, pValue, std::char_traits<CHAR16>::length (pValue) + 1);
  }

  // What the command would print at its end.
  std::string Queued () { return FinalPass (mCtx.get ()); }

private:
  // Zeroed at the start, so slots that were never added have empty names.
  COMMAND               mCmd{};
  printertest::Context  mCtx;
  size_t                mProperties = 0;
};

class DimmSelectionTest : public DriverFixture {
protected:
  // The functional modules' records as the commands get them.
  std::vector<DIMM_INFO> Functional () {
    Command               Cmd;
    PoolArray<DIMM_INFO>  Dimms;
    UINT32                Count = 0;
    // EXPECT rather than ASSERT, because the function returns a value. After a failure the pointer
    // stays null and the caller gets an empty vector.
    EXPECT_EQ (GetDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &Dimms.p, &Count), EFI_SUCCESS);
    return Dimms.Items (Count);
  }

  // The expected order comes from the simulated platform rather than from the driver, so a mistake
  // in the driver's list cannot hide itself.
  static std::vector<UINT16> SortedSimIds () {
    std::vector<UINT16> Ids;
    for (const sim::PmemModule &M : SimPlatform ().Modules) {
      Ids.push_back (M.PhysicalId);
    }
    std::sort (Ids.begin (), Ids.end ());
    return Ids;
  }
};

std::vector<UINT16> IdsOf (const std::vector<DIMM_INFO> &Dimms) {
  std::vector<UINT16> Ids;
  for (const DIMM_INFO &D : Dimms) {
    Ids.push_back (D.DimmID);
  }
  return Ids;
}

// --- Module records -----------------------------------------------------------

TEST_F (DimmSelectionTest, RecordsComeSortedByDimmIdWithTheNonFunctionalInPlace) {
  // Physical ids falling in slot order, so the driver's list runs against
  // the DimmID order; and two modules that answer only over SMBus, which
  // the driver lists after the functional ones.
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t Index = 0; Index < P.Modules.size (); ++Index) {
    // Module 0 gets 0x300, module 3 gets 0x2FD and module 8 gets 0x2F8, so ascending ids run
    // backwards through the slots.
    P.Modules[Index].PhysicalId = static_cast<UINT16> (0x300 - Index);
  }
  for (size_t Index : { 3, 8 }) {
    P.Modules[Index].DdrtDown = true;
  }
  // The changed platform has to be in place before Start, where the driver finds its modules.
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  // Proves that the driver's own list starts with the higher id. If it were ascending already, the
  // check for sorted records would show nothing.
  ASSERT_GT (Dimms ().front ()->DimmID, Dimms ().back ()->DimmID);
  const std::set<UINT16> Down = { P.Modules[3].PhysicalId, P.Modules[8].PhysicalId };

  Command               Cmd;
  PoolArray<DIMM_INFO>  All;
  UINT32                Count = 0;
  ASSERT_EQ (GetAllDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &All.p, &Count), EFI_SUCCESS);
  const std::vector<DIMM_INFO> AllDimms = All.Items (Count);
  EXPECT_EQ (IdsOf (AllDimms), SortedSimIds ());
  for (const DIMM_INFO &D : AllDimms) {
    // The non-functional records carry what the driver says of them, in place.
    EXPECT_EQ (D.HealthState == HEALTH_NON_FUNCTIONAL, Down.count (D.DimmID) == 1) << D.DimmID;
    EXPECT_EQ (D.DimmHandle, DeviceHandleOf (*SimModule (D.DimmID)));
  }

  PoolArray<DIMM_INFO> Some;
  // The same query without the non-functional modules: the ids must be the sorted ones less the
  // two in Down, still in order.
  ASSERT_EQ (GetDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &Some.p, &Count), EFI_SUCCESS);
  std::vector<UINT16> Expected;
  for (UINT16 Id : SortedSimIds ()) {
    if (Down.count (Id) == 0) {
      Expected.push_back (Id);
    }
  }
  EXPECT_EQ (IdsOf (Some.Items (Count)), Expected);
  // Leaving modules out is normal and queues no message.
  EXPECT_EQ (Cmd.Ctx ()->MessageCount, 0u);
}

TEST_F (DimmSelectionTest, OnlyNonFunctionalModules) {
  EditModules ([] (sim::PmemModule &M) { M.DdrtDown = true; });
  ASSERT_EQ (Start (), EFI_SUCCESS);

  Command               Cmd;
  PoolArray<DIMM_INFO>  All;
  UINT32                Count = 0;
  ASSERT_EQ (GetAllDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &All.p, &Count), EFI_SUCCESS);
  EXPECT_EQ (IdsOf (All.Items (Count)), SortedSimIds ());

  // No functional module is no message.
  DIMM_INFO *pFunctional = nullptr;
  // The 7 is there to be overwritten: on failure the count must be set to 0, not left as it was.
  Count                  = 7;
  EXPECT_EQ (GetDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &pFunctional, &Count), EFI_NOT_FOUND);
  EXPECT_EQ (pFunctional, nullptr);
  EXPECT_EQ (Count, 0u);
  EXPECT_EQ (Cmd.Ctx ()->MessageCount, 0u);
}

TEST_F (DimmSelectionTest, NoModulesAtAllIsQueuedForTheCommand) {
  // Before binding start the driver knows no module.
  Command               Cmd;
  PoolArray<DIMM_INFO>  All;
  UINT32                Count = 0;
  {
    // The capture spans just this call, to show that the message is not printed at once. It comes
    // out when Queued runs the final pass.
    OutputCapture Capture;
    ASSERT_EQ (GetAllDimmList (This, Cmd.get (), DIMM_INFO_CATEGORY_NONE, &All.p, &Count), EFI_NOT_FOUND);
    EXPECT_EQ (Capture.Text ().find ("No PMem"), std::string::npos) << "printed at once";
  }
  EXPECT_EQ (All.p, nullptr);
  // Queuing the message also switches the context to buffered output and records the status as its
  // last error.
  EXPECT_NE (Cmd.Ctx ()->FormatTypeFlags & PRINTER_BUFFERED, 0u);
  EXPECT_EQ (Cmd.Ctx ()->LastError, EFI_NOT_FOUND);
  EXPECT_EQ (Cmd.Queued (), "No PMem modules in the system.\n");

  // The functional list says nothing of it.
  Command Quiet;
  // All.p can be passed again here because the failed call above left it null.
  EXPECT_EQ (GetDimmList (This, Quiet.get (), DIMM_INFO_CATEGORY_NONE, &All.p, &Count), EFI_NOT_FOUND);
  EXPECT_EQ (Quiet.Ctx ()->MessageCount, 0u);
}

TEST_F (DimmSelectionTest, NullArgumentsAreRefused) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  Command     Cmd;
  DIMM_INFO  *pDimms = nullptr;
  UINT32      Count  = 0;
  // Both functions have the same signature, so one loop covers them. Each call has one null
  // argument and valid ones otherwise, so the refusal can have no other cause.
  for (auto *Get : { GetAllDimmList, GetDimmList }) {
    EXPECT_EQ (Get (nullptr, Cmd.get (), 0, &pDimms, &Count), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Get (This, nullptr, 0, &pDimms, &Count), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Get (This, Cmd.get (), 0, nullptr, &Count), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Get (This, Cmd.get (), 0, &pDimms, nullptr), EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ (pDimms, nullptr);
  EXPECT_EQ (Cmd.Ctx ()->MessageCount, 0u);
}

// --- "-dimm" values -------------------------------------------------------------

TEST_F (DimmSelectionTest, DimmValuesNameModulesByHandleOrUid) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM_INFO> Dimms = Functional ();
  ASSERT_GE (Dimms.size (), 3u);
  // The default platform's first modules: socket 0, controller 0, channels 0 and 1.
  ASSERT_EQ (Dimms[0].DimmHandle, 0x0001u);
  // 0x0011 is 17 in decimal, which is why the value "17" below selects this module.
  ASSERT_EQ (Dimms[1].DimmHandle, 0x0011u);
  const UINT16      Id1    = Dimms[0].DimmID;
  const UINT16      Id11   = Dimms[1].DimmID;
  const std::string Uid11  = Narrow (Dimms[1].DimmUid);
  std::string       Upper  = Uid11;
  std::string       Lower  = Uid11;
  std::transform (Upper.begin (), Upper.end (), Upper.begin (), ::toupper);
  std::transform (Lower.begin (), Lower.end (), Lower.begin (), ::tolower);
  // With a UID made of digits only, the cases in upper and lower case would be the same text and
  // prove nothing about case.
  ASSERT_NE (Upper, Lower) << "the UID has letters";

  // Duplicates are found by the module an item resolves to, not by its text: "0x1,1" names handle
  // 1 twice, and a UID can repeat an earlier handle. The messages quote the item as typed.
  // 0xFFFFFFFF still fits in 32 bits and fails only because no module has it, while 4294967296,
  // one more, is refused for its size.
  const struct {
    std::string          Value;
    EFI_STATUS           Status;
    std::vector<UINT16>  Ids;
    std::string          Message;
  } Cases[] = {
    { "0x0001", EFI_SUCCESS, { Id1 }, "" },
    { "1", EFI_SUCCESS, { Id1 }, "" },
    { "17", EFI_SUCCESS, { Id11 }, "" },
    // The items' order, not the modules'.
    { "0x0011,0x0001", EFI_SUCCESS, { Id11, Id1 }, "" },
    // A trailing comma adds no item.
    { "0x0001,", EFI_SUCCESS, { Id1 }, "" },
    { "", EFI_SUCCESS, {}, "" },
    // UIDs in any case, beside handles.
    { Upper + ",0x0001", EFI_SUCCESS, { Id11, Id1 }, "" },
    { Lower, EFI_SUCCESS, { Id11 }, "" },
    { "1,1", EFI_INVALID_PARAMETER, {}, "Duplicated DimmID: 1\n" },
    { "0x1,1", EFI_INVALID_PARAMETER, {}, "Duplicated DimmID: 1\n" },
    { "0x0011,0x0001," + Lower, EFI_INVALID_PARAMETER, {}, "Duplicated DimmID: " + Lower + "\n" },
    { "0x100000000", EFI_INVALID_PARAMETER, {}, "DimmID size cannot exceed 32 bits. Invalid DimmID: 0x100000000\n" },
    { "0x0001,4294967296", EFI_INVALID_PARAMETER, {},
      "DimmID size cannot exceed 32 bits. Invalid DimmID: 4294967296\n" },
    { "0xFFFFFFFF", EFI_NOT_FOUND, {}, "PMem module not found. Invalid DimmID: 0xFFFFFFFF\n" },
    { "0x0001,0x0002", EFI_NOT_FOUND, {}, "PMem module not found. Invalid DimmID: 0x0002\n" },
    // No blanks are removed around a UID.
    { "0x0001, " + Lower, EFI_NOT_FOUND, {}, "PMem module not found. Invalid DimmID:  " + Lower + "\n" },
    // The whole UID or nothing.
    { Uid11.substr (0, Uid11.size () - 1), EFI_NOT_FOUND, {},
      "PMem module not found. Invalid DimmID: " + Uid11.substr (0, Uid11.size () - 1) + "\n" },
    { "8089-a2-1748-ffffffff", EFI_NOT_FOUND, {}, "PMem module not found. Invalid DimmID: 8089-a2-1748-ffffffff\n" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Value);
    Command             Cmd;
    PoolArray<UINT16>   Ids;
    // A start value that no case expects, so that a call which leaves the count alone is noticed.
    UINT32              Count = 99;
    const std::u16string Value = clitest::Widen (C.Value);
    // The items are matched against the records passed in, so only functional modules can be named
    // here.
    ASSERT_EQ (GetDimmIdsFromString (Cmd.get (), Value.c_str (), Dimms.data (), static_cast<UINT32> (Dimms.size ()),
                                     &Ids.p, &Count),
               C.Status);
    EXPECT_EQ (Ids.Items (Count), C.Ids);
    // One bad item fails the whole value: "0x0001,0x0002" returns no ids, although its first item
    // is good.
    if (EFI_ERROR (C.Status)) {
      EXPECT_EQ (Ids.p, nullptr);
      EXPECT_EQ (Count, 0u);
      EXPECT_NE (Cmd.Ctx ()->FormatTypeFlags & PRINTER_BUFFERED, 0u);
      EXPECT_EQ (Cmd.Ctx ()->LastError, C.Status);
    }
    // Runs for the successful cases too, where the empty message means that nothing was queued.
    EXPECT_EQ (Cmd.Queued (), C.Message);
  }
}

TEST_F (DimmSelectionTest, DimmValuesNeedEveryArgument) {
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::vector<DIMM_INFO> Dimms = Functional ();
  Command   Cmd;
  UINT16   *pIds  = nullptr;
  UINT32    Count = 0;
  // The real record count is used throughout, so in each call below the one null argument is the
  // only thing wrong.
  const UINT32 N  = static_cast<UINT32> (Dimms.size ());
  EXPECT_EQ (GetDimmIdsFromString (nullptr, u"1", Dimms.data (), N, &pIds, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmIdsFromString (Cmd.get (), nullptr, Dimms.data (), N, &pIds, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmIdsFromString (Cmd.get (), u"1", nullptr, N, &pIds, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmIdsFromString (Cmd.get (), u"1", Dimms.data (), N, nullptr, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmIdsFromString (Cmd.get (), u"1", Dimms.data (), N, &pIds, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pIds, nullptr);
  EXPECT_EQ (Cmd.Ctx ()->MessageCount, 0u);
}

// --- Manageable modules ---------------------------------------------------------

TEST_F (DimmSelectionTest, ManageableModulesAndTheResult17) {
  // A platform: the modules (by position) of another subsystem vendor, which
  // are unmanageable and so not functional either, and those the platform
  // firmware found in a population violation (configuration status 15).
  struct Platform {
    // Used in the trace text only; the sets below hold positions in Modules, not ids.
    const char        *Name;
    std::set<size_t>  Unmanageable;
    std::set<size_t>  Violating;
  };
  // Must list each position of the default platform. Any position left out would be expected among
  // the selected modules below.
  const std::set<size_t> Every = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
  const Platform Mixed        = { "mixed", { 4 }, { 7 } };
  const Platform Unmanageable = { "all unmanageable", Every, {} };
  const Platform Violating    = { "all in a population violation", {}, Every };
  // The modules each call leaves out; on success every other module is
  // selected, in DimmID order.
  const struct {
    // In the mixed platform module 4 is dropped in all four calls, but module 7 only when Exclude
    // is TRUE: a population violation alone does not make a module unmanageable.
    const Platform    *pPlatform;
    bool              AllModules;
    BOOLEAN           Exclude;
    EFI_STATUS        Status;
    std::set<size_t>  Dropped;
  } Cases[] = {
    { &Mixed, true, FALSE, EFI_SUCCESS, { 4 } },
    { &Mixed, true, TRUE, EFI_SUCCESS, { 4, 7 } },
    { &Mixed, false, FALSE, EFI_SUCCESS, { 4 } },
    { &Mixed, false, TRUE, EFI_SUCCESS, { 4, 7 } },
    { &Unmanageable, true, FALSE, NVM_ERR_NO_MANAGEABLE_DIMMS, Every },
    // Unmanageable modules are not functional here: no module to choose from.
    { &Unmanageable, false, FALSE, EFI_NOT_FOUND, Every },
    { &Violating, true, FALSE, EFI_SUCCESS, {} },
    { &Violating, true, TRUE, NVM_ERR_NO_MANAGEABLE_DIMMS, Every },
    { &Violating, false, TRUE, NVM_ERR_NO_MANAGEABLE_DIMMS, Every },
  };
  // 17 is no error: callers testing for errors go on.
  EXPECT_FALSE (EFI_ERROR (NVM_ERR_NO_MANAGEABLE_DIMMS));

  for (const auto &C : Cases) {
    SCOPED_TRACE (std::string (C.pPlatform->Name) + (C.AllModules ? ", all" : ", functional") +
                  (C.Exclude ? ", excluding violations" : ""));
    sim::Platform P = sim::DefaultPlatform ();
    for (size_t Index : C.pPlatform->Unmanageable) {
      // The changed vendor id is what makes the module unmanageable. It is set before Start, so
      // the driver sees it when it finds the module.
      P.Modules[Index].SubsystemVendorId = 0x1234;
    }
    sim::ReplacePlatform (P);
    // Each case starts the driver on its own platform and stops it at the end of the loop body, so
    // no ConfigStatus set by hand reaches the next case.
    ASSERT_EQ (Start (), EFI_SUCCESS);
    // The simulated firmware never reports a violation: the driver's record
    // takes the status as if read from the current configuration.
    for (size_t Index : C.pPlatform->Violating) {
      DIMM *pDimm = FindDimm (P.Modules[Index].PhysicalId);
      ASSERT_NE (pDimm, nullptr);
      // Comes before the status is set, so that nothing this call reads into the record can
      // replace the 15.
      ASSERT_EQ (GetDimmMappedMemSize (pDimm), EFI_SUCCESS);
      pDimm->ConfigStatus = 15;
    }

    PoolArray<UINT16> Ids;
    UINT32            Count  = 99;
    // These two take the count before the ids, the other way round from GetDimmList.
    const EFI_STATUS  Status = C.AllModules ? GetAllManageableDimmsNumberAndId (This, C.Exclude, &Count, &Ids.p)
                                            : GetManageableDimmsNumberAndId (This, C.Exclude, &Count, &Ids.p);
    EXPECT_EQ (Status, C.Status);
    std::vector<UINT16> Expected;
    for (size_t Index = 0; Index < P.Modules.size (); ++Index) {
      // Dropped holds positions while the result holds physical ids, so the expected list is built
      // from the platform and then sorted into DimmID order.
      if (C.Dropped.count (Index) == 0) {
        Expected.push_back (P.Modules[Index].PhysicalId);
      }
    }
    std::sort (Expected.begin (), Expected.end ());
    EXPECT_EQ (Count, Expected.size ());
    // When no module is left, Expected is empty, so the count must have gone from 99 to 0.
    EXPECT_EQ (Ids.Items (Count), Expected);
    ASSERT_EQ (Stop (), EFI_SUCCESS);
  }

  UINT32  Count = 0;
  UINT16 *pIds  = nullptr;
  EXPECT_EQ (GetAllManageableDimmsNumberAndId (nullptr, FALSE, &Count, &pIds), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetManageableDimmsNumberAndId (This, FALSE, nullptr, &pIds), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetManageableDimmsNumberAndId (This, FALSE, &Count, nullptr), EFI_INVALID_PARAMETER);
}

// --- Members of namespaces -----------------------------------------------------

const EFI_GUID kNamespaceGuid = { 0x5EC7A1B2, 0x3344, 0x5566, { 1, 2, 3, 4, 5, 6, 7, 8 } };

// SetUp has already started the driver on a platform of 2 x 1 x 2 = 4 modules, so the tests go
// straight to the namespaces.
class NamespaceMembersTest : public DimmSelectionTest {
protected:
  // Two sockets of two modules, one App Direct interleave set per socket.
  void SetUp () override {
    // The base fixture is set up first, then the description replaces its platform, and only then
    // does the driver start and see the four modules.
    DimmSelectionTest::SetUp ();
    UseDescription ("sockets = 2\ncontrollers = 1\nchannels = 2\nprovisioning = interleaved\n");
    ASSERT_EQ (Start (), EFI_SUCCESS);
  }

  // Writes one namespace's labels into the members of the set, as namespace
  // creation leaves them; returns the low 16 bits of the members' handles.
  std::vector<UINT16> WriteNamespaceOnSetOfSocket (UINT16 SocketId) {
    std::vector<UINT16> Members;
    // The sets must be built before the list is walked, and the namespaces are initialised before
    // any capacity is taken from a set.
    EXPECT_EQ (InitializeInterleaveSets (FALSE), EFI_SUCCESS);
    EXPECT_EQ (InitializeNamespaces (), EFI_SUCCESS);
    INTERLEAVE_SET *pIS = nullptr;
    LIST_ENTRY     *pNode;
    LIST_FOR_EACH (pNode, &gNvmDimmData->PMEMDev.ISs) {
      if (IS_FROM_NODE (pNode)->SocketId == SocketId) {
        // There is one set per socket in this platform, so the search need not stop at the first
        // match.
        pIS = IS_FROM_NODE (pNode);
      }
    }
    if (pIS == nullptr) {
      // Records the failure and returns an empty list; the caller's check for two members then
      // ends the test.
      ADD_FAILURE () << "no set on socket " << SocketId;
      return Members;
    }
    NAMESPACE Ns{};
    Ns.NamespaceType = APPDIRECT_NAMESPACE;
    Ns.NamespaceGuid = kNamespaceGuid;
    Ns.pParentIS     = pIS;
    // Ten bytes: the nine letters and the terminating zero.
    std::memcpy (Ns.Name, "selection", 10);
    // 4 << 30 is 4 GiB. It is passed by address, as the allocation takes the capacity through a
    // pointer.
    UINT64 Capacity = 4ull << 30;
    EXPECT_EQ (AllocateNamespaceCapacity (nullptr, pIS, &Capacity, &Ns), EFI_SUCCESS);
    // AllocateNamespaceCapacity has filled in the ranges, so it must come first. Each range gets
    // one label, written to the module that the range lies on.
    for (UINT32 Index = 0; Index < Ns.RangesCount; ++Index) {
      NAMESPACE_LABEL Label{};
      EXPECT_EQ (CreateNamespaceLabel (&Ns, Index, TRUE, &Label), EFI_SUCCESS);
      NAMESPACE_LABEL *pLabel = &Label;
      EXPECT_EQ (InsertNamespaceLabels (Ns.Range[Index].pDimm, &pLabel, 1, 1, 2), EFI_SUCCESS);
    }
    // The members as the platform places them.
    for (const sim::PmemModule &M : SimPlatform ().Modules) {
      if (sim::LogicalSocket (SimPlatform ().Topo, M.Where) == SocketId) {
        // The cast keeps the low 16 bits of the handle, the width of the lists that
        // GetDimmIdsWithNamespaces fills.
        Members.push_back (static_cast<UINT16> (DeviceHandleOf (M)));
      }
    }
    // Sorted so that the tests can rely on Members[0] being the lower handle.
    std::sort (Members.begin (), Members.end ());
    EXPECT_EQ (Members.size (), 2u);
    return Members;
  }
};

TEST_F (NamespaceMembersTest, NoNamespaceAddsNothing) {
  UINT16 Ids[4]  = { 0x1234 };
  // Count goes in as the number of ids already listed and comes out as the new number; the last
  // argument is the room in the array.
  UINT32 Count   = 1;
  EXPECT_EQ (GetDimmIdsWithNamespaces (Ids, &Count, 4), EFI_SUCCESS);
  EXPECT_EQ (Count, 1u);
  EXPECT_EQ (Ids[0], 0x1234);
  // The slot after the listed id is still 0, so nothing was written beyond the count.
  EXPECT_EQ (Ids[1], 0);
}

TEST_F (NamespaceMembersTest, MembersOfTheNamespacesSetAreAddedOnce) {
  const std::vector<UINT16> Members = WriteNamespaceOnSetOfSocket (1);
  ASSERT_EQ (Members.size (), 2u);

  // One member is listed already; the other set's modules hold no namespace.
  UINT16 Ids[8] = { 0x7777, Members[1] };
  // Two slots are taken. Members[1] is one of them, so only Members[0] is appended and the count
  // becomes 3. Existing entries keep their places, and 0x7777, which belongs to no module here, is
  // left alone.
  UINT32 Count  = 2;
  ASSERT_EQ (GetDimmIdsWithNamespaces (Ids, &Count, 8), EFI_SUCCESS);
  EXPECT_EQ (std::vector<UINT16> (Ids, Ids + Count), (std::vector<UINT16>{ 0x7777, Members[1], Members[0] }));

  // A full list keeps what fit.
  UINT16 Small[2] = { 0x7777 };
  // One slot is free but two members are missing: Members[0] takes it and Members[1] does not fit.
  // The count is updated even though the call fails, so it still describes the array.
  Count           = 1;
  EXPECT_EQ (GetDimmIdsWithNamespaces (Small, &Count, 2), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ (Count, 2u);
  EXPECT_EQ (Small[0], 0x7777);
  EXPECT_EQ (Small[1], Members[0]);
}

TEST_F (NamespaceMembersTest, ArgumentsAreChecked) {
  UINT16 Ids[2] = {};
  // A count of 3 in an array with room for 2 is refused before anything is added.
  UINT32 Count  = 3;
  EXPECT_EQ (GetDimmIdsWithNamespaces (Ids, &Count, 2), EFI_INVALID_PARAMETER);
  // Back to a valid count, so that the null pointers are the only reason left for a refusal.
  Count = 0;
  EXPECT_EQ (GetDimmIdsWithNamespaces (nullptr, &Count, 2), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmIdsWithNamespaces (Ids, nullptr, 2), EFI_INVALID_PARAMETER);
}

// --- Checks over records -------------------------------------------------------

DIMM_INFO Record (UINT16 Id, UINT32 Handle) {
  // Everything is zero except the ids and the manageability state, so a record passes the
  // manageability and violation checks until a test changes a field.
  DIMM_INFO D{};
  D.DimmID             = Id;
  D.DimmHandle         = Handle;
  D.ManageabilityState = 1;
  return D;
}

TEST (DimmRecordChecks, HandlesManageabilityAndPopulationViolations) {
  // Two records share the id 0x21. The later one has the handle 0x9999, which would show up if the
  // search did not stop at the first match.
  std::vector<DIMM_INFO> Dimms = { Record (0x20, 0x0001), Record (0x21, 0x0011), Record (0x22, 0x1001),
                                   Record (0x21, 0x9999) };
  Dimms[1].ManageabilityState      = 0;
  Dimms[2].IsInPopulationViolation = 1;
  const UINT32 N = static_cast<UINT32> (Dimms.size ());

  UINT32 Handle = 0;
  UINT32 Index  = 0;
  // The first record with the id.
  ASSERT_EQ (GetDimmHandleByDimmId (0x21, Dimms.data (), N, &Handle, &Index), EFI_SUCCESS);
  EXPECT_EQ (Handle, 0x0011u);
  EXPECT_EQ (Index, 1u);
  EXPECT_EQ (GetDimmHandleByDimmId (0x23, Dimms.data (), N, &Handle, &Index), EFI_NOT_FOUND);
  EXPECT_EQ (GetDimmHandleByDimmId (0x21, nullptr, N, &Handle, &Index), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmHandleByDimmId (0x21, Dimms.data (), N, nullptr, &Index), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmHandleByDimmId (0x21, Dimms.data (), N, &Handle, nullptr), EFI_INVALID_PARAMETER);

  // Record 0x21 fails only the manageability check and 0x22 only the violation check, so neither
  // function can pass by testing the other's field. An empty list passes both.
  const struct {
    std::vector<UINT16> Ids;
    bool                Manageable;
    bool                NoViolation;
  } Cases[] = {
    { {}, true, true },
    { { 0x20 }, true, true },
    { { 0x20, 0x21 }, false, true },
    { { 0x22 }, true, false },
    // Ids without a record are not looked at.
    { { 0x20, 0x99 }, true, true },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Ids.size ());
    const UINT32 Count = static_cast<UINT32> (C.Ids.size ());
    EXPECT_EQ (AllDimmsInListManageable (Dimms.data (), N, C.Ids.data (), Count), C.Manageable);
    EXPECT_EQ (NoDimmInListInPopulationViolation (Dimms.data (), N, C.Ids.data (), Count), C.NoViolation);
  }
}

TEST (DimmRecordChecks, MasterPassphraseOrTheNewerInterface) {
  // Record 1 has the passphrase enabled with interface 2.0; the others lack it and have interfaces
  // 3.2, 3.1 and 4.0.
  std::vector<DIMM_INFO> Dimms = { Record (1, 1), Record (2, 2), Record (3, 3), Record (4, 4) };
  Dimms[0].MasterPassphraseEnabled = 1;
  Dimms[0].FwVer.FwApiMajor = 2;
  Dimms[1].FwVer.FwApiMajor = 3;
  Dimms[1].FwVer.FwApiMinor = 2;
  Dimms[2].FwVer.FwApiMajor = 3;
  Dimms[2].FwVer.FwApiMinor = 1;
  Dimms[3].FwVer.FwApiMajor = 4;
  const UINT32 N = static_cast<UINT32> (Dimms.size ());

  // With AcceptNewInterface, interface 3.2 or later stands in for the passphrase. 4.0 passes
  // although its minor number is below 2, so the minor counts only within major 3. Unlike the
  // checks above, an id without a record (9) fails here, and so does an empty list.
  const struct {
    std::vector<UINT16> Ids;
    BOOLEAN             AcceptNewInterface;
    bool                Expected;
  } Cases[] = {
    { { 1 }, FALSE, true },
    { { 2 }, FALSE, false },
    { { 2 }, TRUE, true },
    { { 3 }, TRUE, false },
    { { 4 }, TRUE, true },
    { { 1, 2, 4 }, TRUE, true },
    { { 1, 3 }, TRUE, false },
    { { 1, 9 }, TRUE, false },
    { {}, TRUE, false },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (::testing::PrintToString (C.Ids) + (C.AcceptNewInterface ? " accepting 3.2" : ""));
    EXPECT_EQ (AllDimmsInListHaveMasterPassphraseEnabled (Dimms.data (), N, C.Ids.data (),
                                                          static_cast<UINT32> (C.Ids.size ()), C.AcceptNewInterface),
               C.Expected);
  }
  // One would pass with valid arguments, so each refusal below comes from the null pointer or the
  // record count of 0.
  const UINT16 One = 1;
  EXPECT_FALSE (AllDimmsInListHaveMasterPassphraseEnabled (nullptr, N, &One, 1, TRUE));
  EXPECT_FALSE (AllDimmsInListHaveMasterPassphraseEnabled (Dimms.data (), 0, &One, 1, TRUE));
  EXPECT_FALSE (AllDimmsInListHaveMasterPassphraseEnabled (Dimms.data (), N, nullptr, 1, TRUE));
}

TEST (DimmRecordChecks, OrderAndMembership) {
  const DIMM_INFO Low  = Record (0x20, 0);
  // 0x120 and 0x20 have the same low byte, so a comparison cut to 8 bits would call them equal.
  const DIMM_INFO High = Record (0x120, 0);
  EXPECT_EQ (CompareDimmIdInDimmInfo (&Low, &High), -1);
  EXPECT_EQ (CompareDimmIdInDimmInfo (&High, &Low), 1);
  EXPECT_EQ (CompareDimmIdInDimmInfo (&Low, &Low), 0);
  // A null record compares as equal, so 0 does not prove that two ids match.
  EXPECT_EQ (CompareDimmIdInDimmInfo (nullptr, &Low), 0);

  const UINT16 List[] = { 3, 0xFFFF, 0 };
  EXPECT_TRUE (IsValueInU16List (List, 3, 0xFFFF));
  EXPECT_TRUE (IsValueInU16List (List, 3, 0));
  // The 0 is in the third place, outside a count of 2: the count limits the search, and a zero
  // entry is a value like any other.
  EXPECT_FALSE (IsValueInU16List (List, 2, 0));
  EXPECT_FALSE (IsValueInU16List (nullptr, 3, 3));
}

// --- Number lists and properties -------------------------------------------------

TEST (NumberLists, EveryItemIsANumberOf16Bits) {
  // Cut to 16 bits, 65537 and 0x100000001 would both become 1 and select something real, which is
  // why they must fail. A trailing comma is accepted, but an empty item between two commas is not.
  const struct {
    const CHAR16         *pList;
    EFI_STATUS           Status;
    std::vector<UINT16>  Values;
  } Cases[] = {
    { u"", EFI_SUCCESS, {} },
    { u"0", EFI_SUCCESS, { 0 } },
    { u"1,0x2,65535", EFI_SUCCESS, { 1, 2, 0xFFFF } },
    { u"0xFFFF,7", EFI_SUCCESS, { 0xFFFF, 7 } },
    { u"1,2,", EFI_SUCCESS, { 1, 2 } },
    // Above 16 bits is refused, not cut to another socket or module.
    { u"65536", EFI_INVALID_PARAMETER, {} },
    { u"65537", EFI_INVALID_PARAMETER, {} },
    { u"1,0x10000", EFI_INVALID_PARAMETER, {} },
    { u"0x100000001", EFI_INVALID_PARAMETER, {} },
    { u"1,,2", EFI_INVALID_PARAMETER, {} },
    { u"1,x", EFI_INVALID_PARAMETER, {} },
    { u"-1", EFI_INVALID_PARAMETER, {} },
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (Narrow (C.pList));
    PoolArray<UINT16> Values;
    UINT32            Count = 99;
    // A bad item late in the list discards the good ones before it: "1,x" returns no values at
    // all.
    ASSERT_EQ (GetUintsFromString (C.pList, &Values.p, &Count), C.Status);
    EXPECT_EQ (Values.Items (Count), C.Values);
    // An empty list succeeds but still gives a null pointer, so callers have to go by the count,
    // not by the status alone.
    if (C.Values.empty ()) {
      EXPECT_EQ (Values.p, nullptr);
      EXPECT_EQ (Count, 0u);
    }
  }

  UINT16 *pValues = nullptr;
  UINT32  Count   = 0;
  EXPECT_EQ (GetUintsFromString (nullptr, &pValues, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetUintsFromString (u"1", nullptr, &Count), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetUintsFromString (u"1", &pValues, nullptr), EFI_INVALID_PARAMETER);
}

TEST (NumberLists, PropertyValuesAsNumbers) {
  Command Cmd;
  Cmd.AddProperty (u"Capacity", u"0x10");
  Cmd.AddProperty (u"Name", u"abc");
  Cmd.AddProperty (u"Empty", u"");

  UINT64 Value = 5;
  EXPECT_TRUE (GetPropertyUint64 (Cmd.get (), u"Capacity", &Value));
  EXPECT_EQ (Value, 16u);
  // Set back to 5 after the success above, so the later check can show that none of the failed
  // lookups wrote to it.
  Value = 5;
  EXPECT_FALSE (GetPropertyUint64 (Cmd.get (), u"Name", &Value));
  // A property that is present but empty gives the same FALSE as a missing one, so the caller
  // cannot tell them apart from this result.
  EXPECT_FALSE (GetPropertyUint64 (Cmd.get (), u"Empty", &Value));
  EXPECT_FALSE (GetPropertyUint64 (Cmd.get (), u"Missing", &Value));
  EXPECT_EQ (Value, 5u);
  EXPECT_FALSE (GetPropertyUint64 (nullptr, u"Capacity", &Value));
  EXPECT_FALSE (GetPropertyUint64 (Cmd.get (), nullptr, &Value));
  EXPECT_FALSE (GetPropertyUint64 (Cmd.get (), u"Capacity", nullptr));
}

}  // namespace
