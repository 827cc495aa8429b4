#include <Library/BaseLib.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A head and member nodes whose order can be read back both ways.
class ListTest : public ::testing::Test {
protected:
  LIST_ENTRY               Head;
  std::vector<LIST_ENTRY>  Nodes;

  void Build (size_t Count) {
    Nodes.resize (Count);
    InitListHead (&Head);
    for (auto &Node : Nodes) {
      InsertListTail (&Head, &Node);
    }
  }

  // Indices of the members in ring order; fails the test if the back links
  // do not mirror the forward links.
  std::vector<int> Order () {
    std::vector<int> Result;
    const LIST_ENTRY *Previous = &Head;
    for (LIST_ENTRY *Node = GetFirstListNode (&Head); !IsListEnd (&Head, Node);
         Node = GetNextListNode (&Head, Node)) {
      EXPECT_EQ (Node->BackLink, Previous);
      Result.push_back ((int)(Node - Nodes.data ()));
      Previous = Node;
      if (Result.size () > Nodes.size ()) break;
    }
    EXPECT_EQ (Head.BackLink, Previous);
    return Result;
  }
};

TEST_F (ListTest, FreshHeadIsEmpty) {
  InitListHead (&Head);
  EXPECT_TRUE (IsListEmpty (&Head));
  EXPECT_EQ (GetFirstListNode (&Head), &Head);
  EXPECT_TRUE (IsListEnd (&Head, GetFirstListNode (&Head)));
  EXPECT_FALSE (IsLastListNode (&Head, &Head));
  EXPECT_TRUE (Order ().empty ());
}

TEST_F (ListTest, InsertHeadAndTail) {
  Nodes.resize (3);
  EXPECT_EQ (InitListHead (&Head), &Head);
  EXPECT_EQ (InsertListHead (&Head, &Nodes[0]), &Head);
  EXPECT_EQ (InsertListTail (&Head, &Nodes[1]), &Head);
  EXPECT_FALSE (IsListEmpty (&Head));
  EXPECT_EQ (Order (), (std::vector<int>{0, 1}));
  EXPECT_TRUE (IsLastListNode (&Head, &Nodes[1]));
  EXPECT_FALSE (IsLastListNode (&Head, &Nodes[0]));
  EXPECT_FALSE (IsLastListNode (&Head, &Head));
  EXPECT_EQ (GetNextListNode (&Head, &Nodes[1]), &Head);

  // A member node as "head": tail insertion lands just before it, head
  // insertion just after it.
  InsertListTail (&Nodes[1], &Nodes[2]);
  EXPECT_EQ (Order (), (std::vector<int>{0, 2, 1}));
  RemoveListEntry (&Nodes[2]);
  InsertListHead (&Nodes[0], &Nodes[2]);
  EXPECT_EQ (Order (), (std::vector<int>{0, 2, 1}));
}

TEST_F (ListTest, RemoveOnlyMemberEmptiesTheList) {
  Build (1);
  EXPECT_EQ (RemoveListEntry (&Nodes[0]), &Head);
  EXPECT_TRUE (IsListEmpty (&Head));
  EXPECT_EQ (Head.BackLink, &Head);
  // The removed node keeps its old links.
  EXPECT_EQ (Nodes[0].ForwardLink, &Head);
  EXPECT_EQ (Nodes[0].BackLink, &Head);
}

TEST_F (ListTest, RemoveWhileIterating) {
  Build (5);
  LIST_ENTRY *Node = GetFirstListNode (&Head);
  while (!IsListEnd (&Head, Node)) {
    LIST_ENTRY *Next = GetNextListNode (&Head, Node);
    if ((Node - Nodes.data ()) % 2 == 0) {
      EXPECT_EQ (RemoveListEntry (Node), Next);
    }
    Node = Next;
  }
  EXPECT_EQ (Order (), (std::vector<int>{1, 3}));
}

TEST_F (ListTest, SwapListNodes) {
  struct {
    size_t            Count;
    int               First;
    int               Second;
    std::vector<int>  Expected;
  } const Cases[] = {
    {3, 0, 1, {1, 0, 2}},          // neighbours, first before second
    {3, 1, 0, {1, 0, 2}},          // neighbours, first after second
    {2, 0, 1, {1, 0}},
    {2, 1, 0, {1, 0}},
    {3, 0, 2, {2, 1, 0}},          // first and last of three
    {3, 2, 0, {2, 1, 0}},
    {5, 1, 3, {0, 3, 2, 1, 4}},
    {5, 3, 1, {0, 3, 2, 1, 4}},
    {3, 1, 1, {0, 1, 2}},          // a node with itself
    {1, 0, 0, {0}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE (::testing::Message () << C.Count << " nodes, swap " << C.First << " and " << C.Second);
    Build (C.Count);
    EXPECT_EQ (SwapListNodes (&Nodes[C.First], &Nodes[C.Second]), &Nodes[C.Second]);
    EXPECT_EQ (Order (), C.Expected);
  }
}

TEST_F (ListTest, SwapOfNeighboursMovesTheSecondBeforeTheOther) {
  // What a bubble sort relies on: swapping a node with its successor, in
  // either argument order, leaves the successor in front.
  Build (4);
  SwapListNodes (&Nodes[2], &Nodes[1]);
  EXPECT_EQ (Order (), (std::vector<int>{0, 2, 1, 3}));
  SwapListNodes (&Nodes[3], &Nodes[1]);
  EXPECT_EQ (Order (), (std::vector<int>{0, 2, 3, 1}));
}

TEST_F (ListTest, ValidityBound) {
  // 999,998 members take 999,999 steps round the ring: the most accepted.
  Build (999998);
  EXPECT_TRUE (InternalBaseLibIsListValid (&Head));
  Build (999999);
  EXPECT_FALSE (InternalBaseLibIsListValid (&Head));
}

TEST_F (ListTest, ValidityOfBrokenRings) {
  Build (3);
  EXPECT_TRUE (InternalBaseLibIsListValid (&Head));
  InitListHead (&Head);
  EXPECT_TRUE (InternalBaseLibIsListValid (&Head));

  // Links that cycle among members and never return to the head.
  Build (3);
  Nodes[2].ForwardLink = &Nodes[0];
  EXPECT_FALSE (InternalBaseLibIsListValid (&Head));

  Build (3);
  Nodes[1].ForwardLink = nullptr;
  EXPECT_FALSE (InternalBaseLibIsListValid (&Head));
  EXPECT_FALSE (InternalBaseLibIsListValid (nullptr));
}

TEST_F (ListTest, IsNodeInList) {
  Build (3);
  LIST_ENTRY Other;
  InitListHead (&Other);
  EXPECT_TRUE (IsNodeInList (&Head, &Nodes[0]));
  EXPECT_TRUE (IsNodeInList (&Head, &Nodes[2]));
  EXPECT_TRUE (IsNodeInList (&Nodes[1], &Nodes[0]));   // found after wrapping past the head
  EXPECT_FALSE (IsNodeInList (&Head, &Other));
  EXPECT_FALSE (IsNodeInList (&Other, &Head));

  // A cycle that never returns to the start stops at the walk bound.
  Nodes[2].ForwardLink = &Nodes[1];
  EXPECT_FALSE (IsNodeInList (&Head, &Other));
  EXPECT_TRUE (IsNodeInList (&Head, &Nodes[2]));
}

} // namespace
