// Memory-map ranges: sorted insertion, a module's layout, merging, free
// ranges and reserved capacity.

#include "AcpiTestSupport.h"

#include <Library/BaseLib.h>
#include <core/MemoryMap.h>

#include <tuple>

using namespace acpitest;

namespace {

using Range = std::tuple<uint16_t, uint64_t, uint64_t>;  // type, start, length

// Checks how memory-map ranges are inserted, laid out for a module, merged, subtracted and
// measured, by comparing lists with literal tables. RangeList owns a list head that the range
// functions fill, and its snapshot turns the nodes into tuples that one comparison can check.
// FakeDimm supplies module pointers that serve as identities, and WholeModule gives a layout that
// tests adjust field by field. The last test depends on the platform's memory mode, so it parses
// platform tables before asking for the reserved capacity.
DIMM *
FakeDimm (int Index)
{
  // Only the addresses matter: four static ints give four distinct, stable pointers for indexes 0
  // to 3. They are not DIMM records, so nothing may read through them.
  static int  Anchors[4];

  return reinterpret_cast<DIMM *>(&Anchors[Index]);
}

// A list head for one test; its ranges are released with it.
class RangeList {
public:
  RangeList () { InitListHead (&mHead); }
  ~RangeList () { FreeMemmapRanges (&mHead); }
  // The nodes link back to mHead, so a copied head would share the original's nodes and both
  // destructors would free them.
  RangeList (const RangeList &) = delete;
  RangeList &operator= (const RangeList &) = delete;

  LIST_NODE *get () { return &mHead; }

  void Add (uint64_t Start, uint64_t Length, uint16_t Type = MEMMAP_RANGE_PERSISTENT, DIMM *pDimm = FakeDimm (0))
  {
    EXPECT_EQ (AddMemmapRange (&mHead, pDimm, Start, Length, Type), EFI_SUCCESS);
  }

  // Copies the fields out in list order, so the result outlives the list. The module pointer is
  // left out, and a test that cares about it must look at the node.
  std::vector<Range> Ranges ()
  {
    std::vector<Range>  Out;
    LIST_NODE           *pNode;

    LIST_FOR_EACH (pNode, &mHead) {
      const MEMMAP_RANGE  *pRange = MEMMAP_RANGE_FROM_NODE (pNode);
      EXPECT_EQ (pRange->Signature, MEMMAP_RANGE_SIGNATURE);
      Out.emplace_back (pRange->RangeType, pRange->RangeStartDpa, pRange->RangeLength);
    }

    return Out;
  }

private:
  LIST_NODE  mHead;
};

MEMMAP_DIMM_LAYOUT
WholeModule (uint64_t Capacity)
{
  // Value-initialised, so the persistent partition starts at 0 and there is no volatile part, set
  // or namespace until a test adds one.
  MEMMAP_DIMM_LAYOUT  Layout{};

  Layout.RawCapacity = Capacity;
  Layout.PmCapacity  = Capacity;
  return Layout;
}

} // namespace

TEST (MemmapRanges, StaySortedByStartInArrivalOrderForEqualStarts)
{
  RangeList  List;

  // The types 1 to 5 serve as arrival tags. Types 2 and 4 share the start 0x1000, and 2 must stay
  // ahead because it was added first.
  List.Add (0x3000, 1, 1);
  List.Add (0x1000, 1, 2);
  List.Add (0x2000, 1, 3);
  List.Add (0x1000, 1, 4);
  List.Add (0x4000, 1, 5);
  EXPECT_EQ (List.Ranges (), (std::vector<Range>{ { 2, 0x1000, 1 }, { 4, 0x1000, 1 }, { 3, 0x2000, 1 }, { 1, 0x3000, 1 },
                                                  { 5, 0x4000, 1 } }));
  EXPECT_EQ (AddMemmapRange (nullptr, nullptr, 0, 1, 1), EFI_INVALID_PARAMETER);
  FreeMemmapRanges (nullptr);
}

TEST (MemmapRanges, LayoutOfAModule)
{
  RangeList           Whole;
  MEMMAP_DIMM_LAYOUT  Layout = WholeModule (0x4000000000ull);

  ASSERT_EQ (GetDimmMemmapRanges (FakeDimm (0), &Layout, Whole.get ()), EFI_SUCCESS);
  EXPECT_EQ (Whole.Ranges (), (std::vector<Range>{ { 4, 0, 0x4000000000ull }, { 12, 0x4000000000ull, 0 } }));

  // Reserved start, volatile and persistent partitions, space left at the
  // end, a set of two modules, a set of one, and a namespace.
  const MEMMAP_EXTENT          Shared[] = { { 0x0, 0x1000 } };
  const MEMMAP_EXTENT          Own[]    = { { 0x2000, 0x800 } };
  // Set extents are offsets into the persistent partition, while namespace extents are module
  // addresses: with PmStart 0x8000, Own at 0x2000 lands at 0xA000, but Names stays at 0x9000. The
  // set of two comes out as type 5, the set of one as type 6.
  const MEMMAP_INTERLEAVE_SET  Sets[]   = { { 2, Shared, 1 }, { 1, Own, 1 } };
  const MEMMAP_EXTENT          Names[]  = { { 0x9000, 0x400 } };
  RangeList                    Mixed;

  Layout                     = MEMMAP_DIMM_LAYOUT{};
  Layout.RawCapacity         = 0x10000;
  Layout.VolatileStart       = 0x1000;
  Layout.VolatileCapacity    = 0x3000;
  Layout.PmStart             = 0x8000;
  Layout.PmCapacity          = 0x4000;
  Layout.pInterleaveSets     = Sets;
  Layout.InterleaveSetCount  = 2;
  Layout.pNamespaceRanges    = Names;
  Layout.NamespaceRangeCount = 1;
  ASSERT_EQ (GetDimmMemmapRanges (FakeDimm (1), &Layout, Mixed.get ()), EFI_SUCCESS);
  EXPECT_EQ (Mixed.Ranges (), (std::vector<Range>{ { 2, 0, 0x1000 }, { 3, 0x1000, 0x3000 }, { 4, 0x8000, 0x4000 },
                                                   { 2, 0x8000, 0x8000 }, { 5, 0x8000, 0x1000 }, { 10, 0x9000, 0x400 },
                                                   { 6, 0xA000, 0x800 }, { 12, 0xC000, 0 } }));
}

TEST (MemmapRanges, ASetWithoutRegionsEndsTheLayout)
{
  const MEMMAP_EXTENT          Part[] = { { 0, 0x100 } };
  // The first set has no regions, so the layout stops there and still succeeds: the second set,
  // the namespace and the closing type 12 range are missing, while the persistent range added
  // earlier stays.
  const MEMMAP_INTERLEAVE_SET  Sets[] = { { 0, nullptr, 0 }, { 1, Part, 1 } };
  const MEMMAP_EXTENT          Names[] = { { 0x10, 0x10 } };
  MEMMAP_DIMM_LAYOUT           Layout = WholeModule (0x1000);
  RangeList                    List;

  Layout.pInterleaveSets     = Sets;
  Layout.InterleaveSetCount  = 2;
  Layout.pNamespaceRanges    = Names;
  Layout.NamespaceRangeCount = 1;
  ASSERT_EQ (GetDimmMemmapRanges (FakeDimm (0), &Layout, List.get ()), EFI_SUCCESS);
  EXPECT_EQ (List.Ranges (), (std::vector<Range>{ { 4, 0, 0x1000 } }));
}

TEST (MemmapRanges, PartitionsBeyondTheRawCapacityLeaveNoRangeOfNegativeLength)
{
  MEMMAP_DIMM_LAYOUT  Layout = WholeModule (0x1000);
  RangeList           List;

  // 0x1000 - 0x2000 would wrap as an unsigned length, so no leftover range may appear. The closing
  // type 12 range follows the partition's end to 0x2000, not the raw capacity.
  Layout.PmCapacity = 0x2000;
  ASSERT_EQ (GetDimmMemmapRanges (FakeDimm (0), &Layout, List.get ()), EFI_SUCCESS);
  EXPECT_EQ (List.Ranges (), (std::vector<Range>{ { 4, 0, 0x2000 }, { 12, 0x2000, 0 } }));
  EXPECT_EQ (GetDimmMemmapRanges (nullptr, &Layout, List.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetDimmMemmapRanges (FakeDimm (0), nullptr, List.get ()), EFI_INVALID_PARAMETER);
}

TEST (MemmapRanges, MergeJoinsOverlapsButNotNeighbours)
{
  // In the first case [0x1000, 0x2000) and [0x1800, 0x3000) overlap and become one range of length
  // 0x2000. Ranges that only touch stay apart, a contained range disappears into the larger one,
  // and a range of length 0 is dropped.
  const struct {
    std::vector<std::pair<uint64_t, uint64_t>>  Input;
    std::vector<Range>                          Merged;
  } Cases[] = {
    { { { 0x1000, 0x1000 }, { 0x1800, 0x1800 } }, { { 1, 0x1000, 0x2000 } } },
    { { { 0x1000, 0x1000 }, { 0x2000, 0x1000 } }, { { 1, 0x1000, 0x1000 }, { 1, 0x2000, 0x1000 } } },
    { { { 0x0, 0x4000 }, { 0x1000, 0x100 }, { 0x5000, 0x10 } }, { { 1, 0x0, 0x4000 }, { 1, 0x5000, 0x10 } } },
    { { { 0x0, 0x0 }, { 0x10, 0x10 } }, { { 1, 0x10, 0x10 } } },
    { {}, {} },
  };

  for (const auto &Case : Cases) {
    RangeList  Input;
    RangeList  Merged;

    for (const auto &[Start, Length] : Case.Input) {
      Input.Add (Start, Length, MEMMAP_RANGE_NAMESPACE, FakeDimm (2));
    }
    ASSERT_EQ (MergeMemmapRanges (Input.get (), Merged.get ()), EFI_SUCCESS);
    EXPECT_EQ (Merged.Ranges (), Case.Merged);
    // The snapshot omits the module, so it is checked on the first node. An empty list has no
    // range there, hence the guard.
    if (!Case.Merged.empty ()) {
      EXPECT_EQ (MEMMAP_RANGE_FROM_NODE (GetFirstListNode (Merged.get ()))->pDimm, FakeDimm (2));
    }
  }
}

TEST (MemmapRanges, FreeRangesAreUsableLessUsed)
{
  // Used ranges are cut out of usable ones: [10, 20) and [50, 60) leave three pieces of [0, 100).
  // A used range may reach past the usable one, as [150, 250) does over [100, 200), or span a gap,
  // as [5, 25) does between [0, 10) and [20, 30).
  const struct {
    std::vector<std::pair<uint64_t, uint64_t>>  Usable;
    std::vector<std::pair<uint64_t, uint64_t>>  Used;
    std::vector<Range>                          Free;
  } Cases[] = {
    { { { 0, 100 } }, { { 10, 10 }, { 50, 10 } }, { { 11, 0, 10 }, { 11, 20, 30 }, { 11, 60, 40 } } },
    { { { 0, 100 } }, { { 0, 100 } }, {} },
    { { { 0, 100 } }, {}, { { 11, 0, 100 } } },
    { { { 100, 100 } }, { { 0, 50 }, { 150, 100 } }, { { 11, 100, 50 } } },
    { { { 0, 10 }, { 20, 10 } }, { { 5, 20 } }, { { 11, 0, 5 }, { 11, 25, 5 } } },
  };

  for (const auto &Case : Cases) {
    RangeList  Usable;
    RangeList  Used;
    RangeList  Free;

    for (const auto &[Start, Length] : Case.Usable) {
      Usable.Add (Start, Length, MEMMAP_RANGE_PERSISTENT, FakeDimm (3));
    }
    for (const auto &[Start, Length] : Case.Used) {
      Used.Add (Start, Length, MEMMAP_RANGE_NAMESPACE);
    }
    ASSERT_EQ (FindFreeMemmapRanges (Usable.get (), Used.get (), Free.get ()), EFI_SUCCESS);
    EXPECT_EQ (Free.Ranges (), Case.Free);
  }
}

TEST (MemmapRanges, FreeRangesOfAModuleByKind)
{
  const MEMMAP_EXTENT          Part[]  = { { 0x0, 0x1000 } };
  const MEMMAP_INTERLEAVE_SET  Sets[]  = { { 2, Part, 1 } };
  const MEMMAP_EXTENT          Names[] = { { 0x800, 0x100 } };
  MEMMAP_DIMM_LAYOUT           Layout  = WholeModule (0x4000);
  RangeList                    Persistent;
  RangeList                    Regions;
  RangeList                    Other;

  Layout.pInterleaveSets     = Sets;
  Layout.InterleaveSetCount  = 1;
  Layout.pNamespaceRanges    = Names;
  Layout.NamespaceRangeCount = 1;
  ASSERT_EQ (GetDimmFreeMemmapRanges (FakeDimm (1), &Layout, FREEMAP_TYPE_PERSISTENT, Persistent.get ()), EFI_SUCCESS);
  // The namespace at [0x800, 0x900) splits the free space. Over the partition the second piece
  // runs to 0x4000 and is 0x3700 long; over the interleave regions it stops at 0x1000 and is 0x700
  // long.
  EXPECT_EQ (Persistent.Ranges (), (std::vector<Range>{ { 11, 0, 0x800 }, { 11, 0x900, 0x3700 } }));
  ASSERT_EQ (GetDimmFreeMemmapRanges (FakeDimm (1), &Layout, FREEMAP_TYPE_INTERLEAVE_REGIONS, Regions.get ()), EFI_SUCCESS);
  EXPECT_EQ (Regions.Ranges (), (std::vector<Range>{ { 11, 0, 0x800 }, { 11, 0x900, 0x700 } }));
  // A kind that selects nothing, here 3, gives success and an empty list.
  ASSERT_EQ (GetDimmFreeMemmapRanges (FakeDimm (1), &Layout, 3, Other.get ()), EFI_SUCCESS);
  EXPECT_TRUE (Other.Ranges ().empty ());
  EXPECT_EQ (GetDimmFreeMemmapRanges (FakeDimm (1), &Layout, 0, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (PlatformTablesTest, ReservedCapacityByModeAndConfiguration)
{
  MEMMAP_DIMM_LAYOUT  Layout = WholeModule (0x4000000000ull);
  UINT64              Reserved = 1;

  // Partition less mapped size is 0x7C0001234; the odd 0x1234 shows that the result is rounded
  // down to 0x7C0000000.
  Layout.PmCapacity               = 0x3FC0000000ull + 0x1234;
  Layout.PersistentMemSizeIntoSpa = 0x3800000000ull;

  // Without a PCAT the mode is not known.
  EXPECT_EQ (GetReservedCapacity (&Layout, &Reserved), EFI_ABORTED);

  for (sim::MemoryMode Mode : { sim::MemoryMode::AppDirect, sim::MemoryMode::MemoryMode }) {
    sim::Topology  Topo;
    Topo.Mode = Mode;
    ASSERT_EQ (ParsePlatform (MakePlatform (Topo)), EFI_SUCCESS);

    // Set again on each pass because the previous one leaves it TRUE. Unconfigured, the module has
    // a reserve only in memory mode; configured, both modes give the same figure.
    Layout.Configured = FALSE;
    ASSERT_EQ (GetReservedCapacity (&Layout, &Reserved), EFI_SUCCESS);
    EXPECT_EQ (Reserved, Mode == sim::MemoryMode::MemoryMode ? 0x7C0000000ull : 0u);
    Layout.Configured = TRUE;
    ASSERT_EQ (GetReservedCapacity (&Layout, &Reserved), EFI_SUCCESS);
    EXPECT_EQ (Reserved, 0x7C0000000ull);

    // More mapped than the module holds leaves nothing in reserve.
    Layout.PersistentMemSizeIntoSpa = 0x4000000000ull;
    ASSERT_EQ (GetReservedCapacity (&Layout, &Reserved), EFI_SUCCESS);
    EXPECT_EQ (Reserved, 0u);
    Layout.PersistentMemSizeIntoSpa = 0x3800000000ull;
    FreePlatformTables ();
  }

  EXPECT_EQ (GetReservedCapacity (nullptr, &Reserved), EFI_INVALID_PARAMETER);
}
