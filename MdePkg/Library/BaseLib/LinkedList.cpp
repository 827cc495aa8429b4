#include <Library/BaseLib.h>

LIST_ENTRY *
InitListHead (
  IN OUT LIST_ENTRY  *ListHead
  )
{
  ListHead->ForwardLink = ListHead;
  ListHead->BackLink    = ListHead;
  return ListHead;
}

LIST_ENTRY *
InsertListHead (
  IN OUT LIST_ENTRY  *ListHead,
  IN OUT LIST_ENTRY  *Entry
  )
{
  Entry->ForwardLink           = ListHead->ForwardLink;
  Entry->BackLink              = ListHead;
  Entry->ForwardLink->BackLink = Entry;
  ListHead->ForwardLink        = Entry;
  return ListHead;
}

LIST_ENTRY *
InsertListTail (
  IN OUT LIST_ENTRY  *ListHead,
  IN OUT LIST_ENTRY  *Entry
  )
{
  Entry->ForwardLink           = ListHead;
  Entry->BackLink              = ListHead->BackLink;
  Entry->BackLink->ForwardLink = Entry;
  ListHead->BackLink           = Entry;
  return ListHead;
}

LIST_ENTRY *
GetFirstListNode (
  IN const LIST_ENTRY  *List
  )
{
  return List->ForwardLink;
}

LIST_ENTRY *
GetNextListNode (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  )
{
  (VOID)List;
  return Node->ForwardLink;
}

BOOLEAN
IsListEnd (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  )
{
  return (BOOLEAN)(Node == List);
}

BOOLEAN
IsLastListNode (
  IN const LIST_ENTRY  *List,
  IN const LIST_ENTRY  *Node
  )
{
  return (BOOLEAN)(Node != List && List->BackLink == Node);
}

BOOLEAN
IsListEmpty (
  IN const LIST_ENTRY  *ListHead
  )
{
  return (BOOLEAN)(ListHead->ForwardLink == ListHead);
}

LIST_ENTRY *
RemoveListEntry (
  IN const LIST_ENTRY  *Entry
  )
{
  Entry->ForwardLink->BackLink = Entry->BackLink;
  Entry->BackLink->ForwardLink = Entry->ForwardLink;
  return Entry->ForwardLink;
}

LIST_ENTRY *
SwapListNodes (
  IN OUT LIST_ENTRY  *FirstEntry,
  IN OUT LIST_ENTRY  *SecondEntry
  )
{
  LIST_ENTRY  *Ptr;

  if (FirstEntry == SecondEntry) {
    return SecondEntry;
  }

  Ptr = RemoveListEntry (FirstEntry);

  // FirstEntry stood right after SecondEntry: it goes right before it.
  if (Ptr->BackLink == SecondEntry) {
    InsertListTail (SecondEntry, FirstEntry);
    return SecondEntry;
  }

  InsertListHead (SecondEntry, FirstEntry);

  // SecondEntry stood right after FirstEntry: the exchange is complete.
  if (Ptr == SecondEntry) {
    return SecondEntry;
  }

  // Otherwise SecondEntry takes FirstEntry's old place, before Ptr.
  RemoveListEntry (SecondEntry);
  InsertListTail (Ptr, SecondEntry);
  return SecondEntry;
}

BOOLEAN
InternalBaseLibIsListValid (
  IN const LIST_ENTRY  *List
  )
{
  const LIST_ENTRY  *Ptr;
  UINTN             Count;

  if (List == NULL) {
    return FALSE;
  }
  Count = 0;
  Ptr   = List;
  do {
    Ptr = Ptr->ForwardLink;
    Count++;
    // A checker that dereferenced a NULL link would crash on exactly the
    // rings it exists to reject.
    if (Ptr == NULL) {
      return FALSE;
    }
  } while (Ptr != List && Count < PcdMaximumLinkedListLength);
  return (BOOLEAN)(Count < PcdMaximumLinkedListLength);
}

BOOLEAN
IsNodeInList (
  IN const LIST_ENTRY  *FirstEntry,
  IN const LIST_ENTRY  *SecondEntry
  )
{
  const LIST_ENTRY  *Ptr;
  UINTN             Count;

  if (FirstEntry == NULL || SecondEntry == NULL) {
    return FALSE;
  }
  Count = 0;
  Ptr   = FirstEntry;
  do {
    Ptr = Ptr->ForwardLink;
    if (Ptr == NULL) {
      return FALSE;
    }
    Count++;
    if (Count == PcdMaximumLinkedListLength) {
      return (BOOLEAN)(Ptr == SecondEntry);
    }
    if (Ptr == SecondEntry) {
      return TRUE;
    }
  } while (Ptr != FirstEntry);
  return FALSE;
}
