/*
 * Exercises a tree of DATA_SET nodes: finding and creating nodes by path, storing key and value
 * pairs, walking the tree and flattening it. Tests that need a tree build their own root and hold
 * it in a Tree, except where the release itself is tested; node and pair pointers taken from it
 * are borrowed and end with it. Helpers turn child lists and pairs into a list or text, so content
 * and order are compared together. Setting a key marks nodes as modified, which the walk can use
 * to skip untouched subtrees.
 */
#include <common/DataSet.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include "PrinterTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using printertest::Narrow;

namespace {

// Releases a root when the smart pointer goes out of scope, also when an ASSERT ends a test early.
// Nodes below the root must not get a Tree of their own, since they are released with it.
struct TreeDeleter {
  void operator() (DATA_SET *pDataSet) const { FreeDataSet (pDataSet); }
};

using Tree = std::unique_ptr<DATA_SET, TreeDeleter>;

Tree
MakeRoot (const CHAR16 *pName)
{
  Tree  Root (CreateDataSet (nullptr, pName, nullptr));

  // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
  // Tree does not allow.
  EXPECT_NE (Root, nullptr);
  return Root;
}

// The names of a node's children, in list order.
std::vector<std::string>
ChildNames (DATA_SET *pDataSet)
{
  std::vector<std::string>  Names;

  for (LIST_NODE *pNode = GetFirstListNode (&pDataSet->ChildList); !IsListEnd (&pDataSet->ChildList, pNode);
       pNode = GetNextListNode (&pDataSet->ChildList, pNode))
  {
    // The list runs through the Link member inside each DATA_SET, so BASE_CR steps back from the
    // link to the node that contains it.
    Names.push_back (Narrow (BASE_CR (pNode, DATA_SET, Link)->Name));
  }

  return Names;
}

// "key=text" of every pair of a node, in list order.
std::string
Pairs (DATA_SET *pDataSet)
{
  std::string  Text;

  // A null pair asks for the first one. The next is found from the pair just read, so a pair must
  // not be released inside such a loop before the step.
  for (KEY_VALUE *pPair = GetNextKey (pDataSet, nullptr); pPair != nullptr; pPair = GetNextKey (pDataSet, pPair)) {
    Text += Narrow (pPair->Key) + "=" + Narrow (pPair->ValueStr) + ";";
  }

  return Text;
}

struct PathCase {
  const char                *Name;
  std::vector<const CHAR16 *> Paths;        // looked up in order on /List
  std::vector<std::string>  ChildrenOfList;  // afterwards
  EFI_STATUS                LastStatus;      // of the last lookup
};

// GoogleTest finds this by the argument's type and uses it in messages; without it the struct
// would be printed as raw bytes. It has to stay in the namespace of PathCase.
void PrintTo (const PathCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

class DataSetPath : public ::testing::TestWithParam<PathCase> {};

TEST_P (DataSetPath, ResolvesAndCreatesOnDemand)
{
  const PathCase  &Case = GetParam ();
  Tree            Root  = MakeRoot (u"List");
  DATA_SET        *pDataSet = nullptr;
  EFI_STATUS      Status    = EFI_SUCCESS;

  for (const CHAR16 *pPath : Case.Paths) {
    Status = GetDataSetByPathText (Root.get (), pPath, &pDataSet);
  }

  EXPECT_EQ (Status, Case.LastStatus);
  // An index counts nodes of the same name and creates the ones before it: "Dimm[2]" on an empty
  // list gives three Dimm nodes. A and B are counted apart, so A[1] is added behind B and the
  // order is A, B, A.
  EXPECT_EQ (ChildNames (Root.get ()), Case.ChildrenOfList);
  if (EFI_ERROR (Status)) {
    // A failed lookup hands out no node, even when part of the path was resolved. "/List/B/A[]"
    // fails at its last element after B has been created; B stays in the tree but is not returned.
    EXPECT_EQ (pDataSet, nullptr);
  }
}

// An element is checked before its node is created, so "/List/A[x]" leaves no A behind. 4294967296
// is 2^32 and is refused; cut to 32 bits it would be index 0 and name the first A.
INSTANTIATE_TEST_SUITE_P (
  Paths,
  DataSetPath,
  ::testing::Values (
    PathCase{ "RootAlone", { u"/List" }, {}, EFI_SUCCESS },
    PathCase{ "IndexCreatesTheLowerOnes", { u"/List/Dimm[2]" }, { "Dimm", "Dimm", "Dimm" }, EFI_SUCCESS },
    PathCase{ "SecondLookupCreatesNothing", { u"/List/Dimm[2]", u"/List/Dimm[2]", u"/List/Dimm[0]" },
              { "Dimm", "Dimm", "Dimm" }, EFI_SUCCESS },
    PathCase{ "NoIndexIsIndexZero", { u"/List/Dimm", u"/List/Dimm[0]" }, { "Dimm" }, EFI_SUCCESS },
    PathCase{ "IndicesCountOnlyTheirName", { u"/List/A[0]", u"/List/B[0]", u"/List/A[1]" }, { "A", "B", "A" },
              EFI_SUCCESS },
    PathCase{ "WithoutLeadingSlash", { u"List/A" }, { "A" }, EFI_SUCCESS },
    PathCase{ "OtherRootName", { u"/Other/A" }, {}, EFI_NOT_FOUND },
    PathCase{ "RootNameIsCaseSensitive", { u"/list/A" }, {}, EFI_NOT_FOUND },
    PathCase{ "IndexNotANumber", { u"/List/A[x]" }, {}, EFI_INVALID_PARAMETER },
    PathCase{ "IndexNotClosed", { u"/List/A[1" }, {}, EFI_INVALID_PARAMETER },
    PathCase{ "TextAfterIndex", { u"/List/A[1]b" }, {}, EFI_INVALID_PARAMETER },
    PathCase{ "IndexBeyond32Bits", { u"/List/A[4294967296]" }, {}, EFI_INVALID_PARAMETER },
    PathCase{ "EmptyElement", { u"/List//A" }, {}, EFI_INVALID_PARAMETER },
    PathCase{ "EarlierNodesStay", { u"/List/B/A[]" }, { "B" }, EFI_INVALID_PARAMETER },
    PathCase{ "EmptyPath", { u"" }, {}, EFI_INVALID_PARAMETER }
    )
  );

// Names can hold percent signs, so a path may go through formatting once at most. GetDataSetByPath
// formats its arguments; GetDataSetByPathText takes a finished path. Formatting "Rate%d" again
// would read an argument that was not passed.
TEST (DataSetPath, FormatsOnceAndNeverAgain)
{
  Tree      Root = MakeRoot (u"List");
  DATA_SET  *pFormatted;
  DATA_SET  *pBuilt = nullptr;

  // The argument holds a conversion: it becomes part of the name as it is.
  pFormatted = GetDataSetByPath (Root.get (), u"/List/%ls[%d]", u"Rate%d", 1);
  ASSERT_NE (pFormatted, nullptr);
  EXPECT_EQ (Narrow (pFormatted->Name), "Rate%d");

  // The finished path names the same node; it is not formatted again.
  ASSERT_EQ (GetDataSetByPathText (Root.get (), u"/List/Rate%d[1]", &pBuilt), EFI_SUCCESS);
  EXPECT_EQ (pBuilt, pFormatted);
  EXPECT_EQ (ChildNames (Root.get ()), (std::vector<std::string>{ "Rate%d", "Rate%d" }));

  EXPECT_EQ (GetDataSetByPath (Root.get (), u"/Other"), nullptr);
  EXPECT_EQ (GetDataSetByPath (nullptr, u"/List"), nullptr);
}

TEST (DataSetPath, NameAndIndexOfAnElement)
{
  UINT32  Index = 99;

  EXPECT_EQ (printertest::Take (GetDataSetNameAndIndex (u"Dimm", &Index)), "Dimm");
  EXPECT_EQ (Index, 0u);
  EXPECT_EQ (printertest::Take (GetDataSetNameAndIndex (u"Dimm[7]", &Index)), "Dimm");
  EXPECT_EQ (Index, 7u);
  EXPECT_EQ (printertest::Take (GetDataSetNameAndIndex (u"[3]", &Index)), "");
  EXPECT_EQ (Index, 3u);
  EXPECT_EQ (GetDataSetNameAndIndex (u"Dimm[-1]", &Index), nullptr);
  EXPECT_EQ (GetDataSetNameAndIndex (nullptr, &Index), nullptr);
  EXPECT_EQ (GetDataSetNameAndIndex (u"Dimm", nullptr), nullptr);
}

struct TypedCase {
  const char    *Name;
  UINT32        Type;
  UINT64        Value;
  BOOLEAN       Decimal;
  const char    *Text;
  UINT32        Size;
};

void PrintTo (const TypedCase &Case, std::ostream *pStream) { *pStream << Case.Name; }

class TypedKeyValue : public ::testing::TestWithParam<TypedCase> {};

TEST_P (TypedKeyValue, StoresValueSizeTypeAndDisplayText)
{
  const TypedCase  &Case = GetParam ();
  Tree             Root  = MakeRoot (u"Root");
  EFI_STATUS       Status;
  KEY_VALUE        *pPair;
  // Cleared in full, because the copy below fills just Size bytes. A UINT16 of 10 puts 0A 00 in
  // the low bytes on a little-endian machine, and the other six must be 0 for the comparison.
  UINT64           Stored = 0;

  switch (Case.Type) {
    case KEY_VALUE_TYPE_UINT8:
      Status = SetKeyValueUint8 (Root.get (), u"Key", static_cast<UINT8>(Case.Value), Case.Decimal);
      break;
    case KEY_VALUE_TYPE_UINT16:
      Status = SetKeyValueUint16 (Root.get (), u"Key", static_cast<UINT16>(Case.Value), Case.Decimal);
      break;
    // Takes the UINT64 rows. A row of another type needs its own case, or it lands here and fails
    // the type check.
    default:
      Status = SetKeyValueUint64 (Root.get (), u"Key", Case.Value, Case.Decimal);
      break;
  }

  ASSERT_EQ (Status, EFI_SUCCESS);
  pPair = FindKeyValuePair (Root.get (), u"Key");
  ASSERT_NE (pPair, nullptr);
  EXPECT_EQ (pPair->Type, Case.Type);
  EXPECT_EQ (pPair->Size, Case.Size);
  EXPECT_EQ (Narrow (pPair->ValueStr), Case.Text);
  ASSERT_NE (pPair->Value, nullptr);
  CopyBytes (&Stored, pPair->Value, pPair->Size);
  EXPECT_EQ (Stored, Case.Value);
  EXPECT_TRUE (Root->Modified);
}

// Hex texts are padded to the full width of the type, two digits a byte: 10 is "0x0a" as UINT8 and
// "0x000a" as UINT16. Decimal texts are not padded.
INSTANTIATE_TEST_SUITE_P (
  Setters,
  TypedKeyValue,
  ::testing::Values (
    TypedCase{ "Uint8Decimal", KEY_VALUE_TYPE_UINT8, 255, TRUE, "255", 1 },
    TypedCase{ "Uint8Hex", KEY_VALUE_TYPE_UINT8, 10, FALSE, "0x0a", 1 },
    TypedCase{ "Uint16Decimal", KEY_VALUE_TYPE_UINT16, 10, TRUE, "10", 2 },
    TypedCase{ "Uint16Hex", KEY_VALUE_TYPE_UINT16, 10, FALSE, "0x000a", 2 },
    TypedCase{ "Uint16Largest", KEY_VALUE_TYPE_UINT16, 65535, TRUE, "65535", 2 },
    TypedCase{ "Uint64Decimal", KEY_VALUE_TYPE_UINT64, 18446744073709551615ull, TRUE, "18446744073709551615", 8 },
    TypedCase{ "Uint64Hex", KEY_VALUE_TYPE_UINT64, 0x123456789Aull, FALSE, "0x000000123456789a", 8 },
    TypedCase{ "Uint64Zero", KEY_VALUE_TYPE_UINT64, 0, TRUE, "0", 8 }
    )
  );

// Signed and unsigned types of one width differ in the decimal form alone; their hex form shows
// the same bit pattern. Texts and unknown types have no format and give null, which a caller has
// to check before formatting.
TEST (TypedKeyValue, DisplayFormatsOfEveryType)
{
  struct {
    UINT32      Type;
    const char  *Decimal;
    const char  *Hex;
  } const  Cases[] = {
    { KEY_VALUE_TYPE_UINT64, "%llu", "0x%016llx" }, { KEY_VALUE_TYPE_INT64, "%lld", "0x%016llx" },
    { KEY_VALUE_TYPE_UINT32, "%u", "0x%08x" },      { KEY_VALUE_TYPE_INT32, "%d", "0x%08x" },
    { KEY_VALUE_TYPE_UINT16, "%hu", "0x%04x" },     { KEY_VALUE_TYPE_INT16, "%hi", "0x%04x" },
    { KEY_VALUE_TYPE_UINT8, "%hhu", "0x%02x" },     { KEY_VALUE_TYPE_INT8, "%hhi", "0x%02x" },
  };

  for (const auto &Case : Cases) {
    EXPECT_EQ (Narrow (FormatStrForValueType (Case.Type, TRUE)), Case.Decimal) << Case.Type;
    EXPECT_EQ (Narrow (FormatStrForValueType (Case.Type, FALSE)), Case.Hex) << Case.Type;
  }

  EXPECT_EQ (FormatStrForValueType (KEY_VALUE_TYPE_STR, TRUE), nullptr);
  EXPECT_EQ (FormatStrForValueType (9, FALSE), nullptr);
}

// Replacing a value works in place: the pair keeps its position, so the order stays A, B, C and
// the count stays 3 however often a key is set again.
TEST (KeyValue, ReplacingKeepsThePlaceAndTheNumericType)
{
  Tree       Root = MakeRoot (u"Root");
  KEY_VALUE  *pPair;

  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"A", u"1"), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueUint16 (Root.get (), u"B", 2, TRUE), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"C", u"3"), EFI_SUCCESS);

  pPair = FindKeyValuePair (Root.get (), u"A");
  ASSERT_NE (pPair, nullptr);
  EXPECT_EQ (pPair->Type, static_cast<UINT32>(KEY_VALUE_TYPE_STR));
  EXPECT_EQ (pPair->Size, 0u);
  // For a text, Value and ValueStr are one buffer, so it must be released once and not twice. Size
  // is 0 in that case and says nothing about the text's length.
  EXPECT_EQ (pPair->Value, static_cast<VOID *>(pPair->ValueStr));

  // A number set to a text keeps its type and size.
  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"B", u"two"), EFI_SUCCESS);
  pPair = FindKeyValuePair (Root.get (), u"B");
  EXPECT_EQ (pPair->Type, static_cast<UINT32>(KEY_VALUE_TYPE_UINT16));
  EXPECT_EQ (pPair->Size, 2u);

  ASSERT_EQ (SetKeyValueUint8 (Root.get (), u"A", 0x1F, FALSE), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueWideStrFormat (Root.get (), u"C", u"%d-%ls", 3, u"x"), EFI_SUCCESS);
  // A text set from the pair's own display text survives the release of the old one.
  pPair = FindKeyValuePair (Root.get (), u"C");
  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"C", pPair->ValueStr), EFI_SUCCESS);

  EXPECT_EQ (Pairs (Root.get ()), "A=0x1f;B=two;C=3-x;");
  EXPECT_EQ (GetKeyCount (Root.get ()), 3u);
  // Keys are case-sensitive.
  EXPECT_EQ (FindKeyValuePair (Root.get (), u"a"), nullptr);
}

TEST (KeyValue, ReadsAndArguments)
{
  Tree          Root  = MakeRoot (u"Root");
  Tree          Other = MakeRoot (u"Other");
  const CHAR16  *pValue = nullptr;

  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"A", u"1"), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"B", u"2"), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueWideStr (Other.get (), u"B", u"x"), EFI_SUCCESS);
  ASSERT_EQ (SetKeyValueWideStr (Other.get (), u"Z", u"x"), EFI_SUCCESS);

  EXPECT_EQ (GetKeyValueWideStr (Root.get (), u"B", &pValue, u"none"), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pValue), "2");
  // A missing key is no error: the default comes back with EFI_SUCCESS, so the status does not
  // tell whether the key exists.
  EXPECT_EQ (GetKeyValueWideStr (Root.get (), u"Q", &pValue, u"none"), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pValue), "none");
  EXPECT_EQ (GetKeyValueWideStr (nullptr, u"B", &pValue, u"none"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetKeyValueWideStr (Root.get (), nullptr, &pValue, u"none"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetKeyValueWideStr (Root.get (), u"B", nullptr, u"none"), EFI_INVALID_PARAMETER);

  // A pair is found again by its key: one of another node leads on from the
  // node's own pair of that key, or nowhere.
  EXPECT_EQ (GetNextKey (Root.get (), FindKeyValuePair (Other.get (), u"B")), nullptr);
  EXPECT_EQ (GetNextKey (Root.get (), FindKeyValuePair (Other.get (), u"Z")), nullptr);
  // Root's B stands for Other's own B here, and the pair after that one is Z. In the other
  // direction B is the last pair of Root, so the result is null.
  EXPECT_EQ (GetNextKey (Other.get (), FindKeyValuePair (Root.get (), u"B")), FindKeyValuePair (Other.get (), u"Z"));

  EXPECT_EQ (SetKeyValueWideStr (nullptr, u"A", u"1"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueWideStr (Root.get (), nullptr, u"1"), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueWideStr (Root.get (), u"A", nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueWideStrFormat (Root.get (), u"A", nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueUint8 (nullptr, u"A", 1, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueUint16 (Root.get (), nullptr, 1, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetKeyValueUint64 (nullptr, nullptr, 1, TRUE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CreateDataSet (nullptr, nullptr, nullptr), nullptr);

  FreeDataSetKeyValues (Root.get ());
  EXPECT_EQ (GetKeyCount (Root.get ()), 0u);
  EXPECT_EQ (GetNextKey (Root.get (), nullptr), nullptr);
}

TEST (KeyValue, BarePairsAreSkippedByLookups)
{
  Tree       Root = MakeRoot (u"Root");
  KEY_VALUE  *pBare;

  // A pair made this way has no key yet. It counts in GetKeyCount, which gives 2 below, but a
  // lookup has to step over its null key instead of comparing it.
  pBare = CreateKeyValuePair (Root.get ());
  ASSERT_NE (pBare, nullptr);
  EXPECT_EQ (pBare->Key, nullptr);
  ASSERT_EQ (SetKeyValueWideStr (Root.get (), u"A", u"1"), EFI_SUCCESS);
  EXPECT_EQ (GetKeyCount (Root.get ()), 2u);
  EXPECT_NE (FindKeyValuePair (Root.get (), u"A"), nullptr);
  EXPECT_EQ (CreateKeyValuePair (nullptr), nullptr);
}

TEST (DataSetUserData, IsOnlyPointedAt)
{
  // Static tables like a command's views: releasing one would crash.
  static int  sFirstView;
  static int  sSecondView;
  // A plain pointer, because this test releases the root itself through FreeDataSetRoot; a Tree
  // would release it a second time.
  DATA_SET    *pRoot = CreateDataSet (nullptr, u"Root", &sFirstView);

  ASSERT_NE (pRoot, nullptr);
  EXPECT_EQ (GetDataSetUserData (pRoot), &sFirstView);
  SetDataSetUserData (pRoot, &sSecondView);
  EXPECT_EQ (GetDataSetUserData (pRoot), &sSecondView);
  SetDataSetUserData (pRoot, &sFirstView);
  EXPECT_EQ (Narrow (GetDataSetName (pRoot)), "Root");
  FreeDataSetRoot (pRoot);
  EXPECT_EQ (GetDataSetName (nullptr), nullptr);
  EXPECT_EQ (GetDataSetUserData (nullptr), nullptr);
}

TEST (DataSetTree, ModifiedMarksAncestorsOnly)
{
  Tree      Root = MakeRoot (u"List");
  DATA_SET  *pA  = GetDataSetByPath (Root.get (), u"/List/A");
  DATA_SET  *pB  = GetDataSetByPath (Root.get (), u"/List/B/C");

  ASSERT_NE (pA, nullptr);
  ASSERT_NE (pB, nullptr);
  // Creating nodes by path is no modification; setting a key is.
  EXPECT_FALSE (Root->Modified);
  ASSERT_EQ (SetKeyValueWideStr (pB, u"K", u"v"), EFI_SUCCESS);
  EXPECT_TRUE (pB->Modified);
  EXPECT_TRUE (pB->Parent->Modified);
  EXPECT_TRUE (Root->Modified);
  // The mark travels up through Parent from C to B and the root, and does not reach a sibling
  // branch.
  EXPECT_FALSE (pA->Modified);

  // Releasing a child unlinks it from its parent.
  FreeDataSet (pA);
  // If A were still linked, releasing the root would reach it again.
  EXPECT_EQ (ChildNames (Root.get ()), (std::vector<std::string>{ "B" }));
}

struct WalkRecord {
  std::vector<std::string>  Events;
};

// Returns a new text that RecurseDataSet passes on as pParentText to the calls for the node's
// children. The root has no parent and gets null.
CHAR16 *
RecordPre (DATA_SET *pDataSet, const CHAR16 *pPath, VOID *pContext, const CHAR16 *pParentText)
{
  auto  *pRecord = static_cast<WalkRecord *>(pContext);

  pRecord->Events.push_back ("pre " + Narrow (pPath) + " from " + Narrow (pParentText));
  // The name goes in as an argument and not as the format, since "B%s" holds a conversion.
  return CatSPrint (NULL, u"%ls>", pDataSet->Name);
}

VOID
RecordPost (DATA_SET *pDataSet, const CHAR16 *pPath, VOID *pContext)
{
  (VOID)pDataSet;
  static_cast<WalkRecord *>(pContext)->Events.push_back ("post " + Narrow (pPath));
}

// Pre runs before a node's subtree and post after the whole of it. Paths carry names without
// indices, so both A nodes show as /R/A and are told apart by their order.
TEST (RecurseDataSet, PreAndPostOrderWithPathsAndParentTexts)
{
  Tree        Root = MakeRoot (u"R");
  WalkRecord  All;
  WalkRecord  Modified;

  ASSERT_NE (GetDataSetByPath (Root.get (), u"/R/A[1]"), nullptr);
  // Setting the key marks B%s, the second A and the root. The first A exists because index 1 needs
  // an index 0, and it stays unmarked.
  ASSERT_EQ (SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/R/A[1]/%ls", u"B%s"), u"K", u"v"), EFI_SUCCESS);

  ASSERT_EQ (RecurseDataSet (Root.get (), RecordPre, RecordPost, &All, FALSE), EFI_SUCCESS);
  EXPECT_EQ (All.Events, (std::vector<std::string>{
                           "pre /R from <null>",
                           "pre /R/A from R>",
                           "post /R/A",
                           "pre /R/A from R>",
                           "pre /R/A/B%s from A>",
                           "post /R/A/B%s",
                           "post /R/A",
                           "post /R",
                         }));

  // The first A never got a key: it and its subtree are skipped.
  ASSERT_EQ (RecurseDataSet (Root.get (), RecordPre, nullptr, &Modified, TRUE), EFI_SUCCESS);
  EXPECT_EQ (Modified.Events, (std::vector<std::string>{ "pre /R from <null>", "pre /R/A from R>", "pre /R/A/B%s from A>" }));

  // The pre callback is required, while the post callback may be null. A null tree has nothing to
  // walk and succeeds.
  EXPECT_EQ (RecurseDataSet (Root.get (), nullptr, RecordPost, &All, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (RecurseDataSet (nullptr, RecordPre, nullptr, &All, FALSE), EFI_SUCCESS);
}

// The flattened tree as text: "Child{pairs}" per child of the new root.
std::string
Flat (DATA_SET *pFlat)
{
  std::string  Text = Narrow (pFlat->Name) + ":";

  for (LIST_NODE *pNode = GetFirstListNode (&pFlat->ChildList); !IsListEnd (&pFlat->ChildList, pNode);
       pNode = GetNextListNode (&pFlat->ChildList, pNode))
  {
    DATA_SET  *pChild = BASE_CR (pNode, DATA_SET, Link);

    EXPECT_TRUE (IsListEmpty (&pChild->ChildList));
    Text += " " + Narrow (pChild->Name) + "{" + Pairs (pChild) + "}";
  }

  EXPECT_EQ (GetKeyCount (pFlat), 0u) << "gathered pairs stay on the new root";
  return Text;
}

// A leaf with pairs to show becomes one child of the new root, its own pairs first and those of
// its ancestors behind. Where both have a key, the upper node's value wins and takes the leaf's
// place in the order: Error[1] sets DimmID to "own" but ends with 0x0001.
TEST (FlattenDataSet, LeavesCarryThePairsOfTheNodesAboveThem)
{
  Tree  Root = MakeRoot (u"ErrorList");

  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[0]"), u"DimmID", u"0x0001");
  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[0]/Error[0]"), u"Error Type", u"A");
  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[0]/Error[1]"), u"Error Type", u"B");
  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[0]/Error[1]"), u"DimmID", u"own");
  // A subtree with no key is left out; the next one does not see DimmID.
  ASSERT_NE (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[1]/Error[0]"), nullptr);
  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/ErrorList/Dimm[2]"), u"Other", u"z");

  Tree  Flattened (FlattenDataSet (Root.get ()));

  ASSERT_NE (Flattened, nullptr);
  ASSERT_NE (Flattened.get (), Root.get ());
  EXPECT_EQ (Flat (Flattened.get ()),
             "ErrorList: Error{Error Type=A;DimmID=0x0001;} Error{Error Type=B;DimmID=0x0001;} Dimm{Other=z;}");
}

TEST (FlattenDataSet, OneLevelTreesAndRootsWithoutChildren)
{
  Tree  Root  = MakeRoot (u"DimmList");
  Tree  Empty = MakeRoot (u"Empty");

  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/DimmList/Dimm[0]"), u"DimmID", u"0x0001");
  SetKeyValueWideStr (GetDataSetByPath (Root.get (), u"/DimmList/Dimm[0]"), u"Capacity", u"1 GiB");

  Tree  Flattened (FlattenDataSet (Root.get ()));

  ASSERT_NE (Flattened, nullptr);
  EXPECT_EQ (Flat (Flattened.get ()), "DimmList: Dimm{DimmID=0x0001;Capacity=1 GiB;}");
  // A root without children comes back as it is, so the result is not wrapped in a Tree: Empty
  // owns it already. A caller has to compare the two pointers before releasing both.
  EXPECT_EQ (FlattenDataSet (Empty.get ()), Empty.get ());
  EXPECT_EQ (FlattenDataSet (nullptr), nullptr);
}

} // namespace
