/** @file
  Data sets: the trees of named nodes that commands fill with their results
  and the printer renders. Each node holds an ordered list of key/value
  pairs whose values are kept both as typed data and as display text.

  A path names a node from its root: "/" + root name, then "/" + element
  per level, an element being a node name or "Name[i]" with a decimal
  index i counting only the children of that name. The path lookup creates
  the nodes it does not find.
**/

#ifndef COMMON_DATA_SET_H_
#define COMMON_DATA_SET_H_

#include <Base.h>
#include <shim/Format.h>

/// Value types of a KEY_VALUE.
#define KEY_VALUE_TYPE_STR     0
#define KEY_VALUE_TYPE_UINT64  1
#define KEY_VALUE_TYPE_INT64   2
#define KEY_VALUE_TYPE_UINT32  3
#define KEY_VALUE_TYPE_INT32   4
#define KEY_VALUE_TYPE_UINT16  5
#define KEY_VALUE_TYPE_INT16   6
#define KEY_VALUE_TYPE_UINT8   7
#define KEY_VALUE_TYPE_INT8    8

typedef struct _DATA_SET DATA_SET;

struct _DATA_SET {
  /// Link in the parent's ChildList; an empty ring for a root.
  LIST_NODE  Link;
  /// The node's KEY_VALUE records in the order of their creation.
  LIST_NODE  KeyValueList;
  /// The child nodes in the order of their creation.
  LIST_NODE  ChildList;
  /// NULL for a root.
  DATA_SET   *Parent;
  /// Owned copy of the node name.
  CHAR16     *Name;
  /// Set on the node and its ancestors whenever a key is set on the node.
  BOOLEAN    Modified;
  /// Caller data; never released with the node.
  VOID       *UserData;
};

typedef struct {
  LIST_NODE  Link;
  /// One of the KEY_VALUE_TYPE_ values.
  UINT32     Type;
  /// Owned copy of the key; unique within its node (case-sensitive).
  CHAR16     *Key;
  /// Size of the typed value in bytes; 0 for a text set on a new pair.
  UINT32     Size;
  /// Owned typed value; for a text the text itself with its terminator.
  VOID       *Value;
  /// Display text; for a text the same buffer as Value.
  CHAR16     *ValueStr;
} KEY_VALUE;

/**
  Pre-order callback of RecurseDataSet.

  @param[in] pDataSet     The node.
  @param[in] pPath        The node's path ("/Root/Child").
  @param[in] pContext     The walker's context.
  @param[in] pParentText  What the callback returned for the parent, or NULL.

  @return A new pool text handed to the children as their parent text, or
          NULL. The walker releases it after the node's subtree.
**/
typedef CHAR16 *(*DATA_SET_PRE_CALLBACK) (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext,
  IN const CHAR16  *pParentText
  );

/// Post-order callback of RecurseDataSet: the node, its path and the context.
typedef VOID (*DATA_SET_POST_CALLBACK) (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pPath,
  IN VOID          *pContext
  );

/**
  Creates a node as the last child of a parent, or a root.

  @param[in] pParent    Parent node, or NULL for a root.
  @param[in] pName      Name of the node; copied.
  @param[in] pUserData  Caller data stored with the node.

  @retval NULL    pName is NULL or memory ran out (nothing is left allocated).
  @retval others  The new node.
**/
DATA_SET *
CreateDataSet (
  IN DATA_SET      *pParent OPTIONAL,
  IN const CHAR16  *pName,
  IN VOID          *pUserData OPTIONAL
  );

/**
  Releases a node with its subtree and pairs, after unlinking it from its
  parent. The user data is not released. NULL is ignored.
**/
VOID
FreeDataSet (
  IN DATA_SET  *pDataSet OPTIONAL
  );

/// FreeDataSet for an untyped pointer; NULL is ignored.
VOID
FreeDataSetRoot (
  IN VOID  *pDataSet OPTIONAL
  );

/// Unlinks and releases every pair of a node; NULL is ignored.
VOID
FreeDataSetKeyValues (
  IN DATA_SET  *pDataSet OPTIONAL
  );

/**
  Appends a zero-filled pair to a node.

  @retval NULL    pDataSet is NULL or memory ran out.
  @retval others  The new pair.
**/
KEY_VALUE *
CreateKeyValuePair (
  IN DATA_SET  *pDataSet
  );

/// The pair of a node whose key equals pKey (case-sensitive), or NULL.
KEY_VALUE *
FindKeyValuePair (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey OPTIONAL
  );

/**
  The display text of a key, or a default.

  @param[in]  pDataSet  The node.
  @param[in]  pKey      The key.
  @param[out] ppValue   Receives the node's own display text (not to be
                        released), or pDefault when the key is missing.
  @param[in]  pDefault  Text handed back for a missing key; may be NULL.

  @retval EFI_SUCCESS            *ppValue is set.
  @retval EFI_INVALID_PARAMETER  pDataSet, pKey or ppValue is NULL.
**/
EFI_STATUS
GetKeyValueWideStr (
  IN  DATA_SET      *pDataSet,
  IN  const CHAR16  *pKey,
  OUT const CHAR16  **ppValue,
  IN  const CHAR16  *pDefault OPTIONAL
  );

/// Number of pairs of a node; 0 for NULL.
UINT32
GetKeyCount (
  IN DATA_SET  *pDataSet OPTIONAL
  );

/**
  The pair after pPrevious in list order, the first for NULL. pPrevious is
  found again by its key.

  @retval NULL    After the last pair, or pPrevious's key is no longer in
                  the node.
  @retval others  The next pair.
**/
KEY_VALUE *
GetNextKey (
  IN DATA_SET   *pDataSet OPTIONAL,
  IN KEY_VALUE  *pPrevious OPTIONAL
  );

/// The node's name; NULL for NULL.
const CHAR16 *
GetDataSetName (
  IN DATA_SET  *pDataSet OPTIONAL
  );

/// The node's user data; NULL for NULL.
VOID *
GetDataSetUserData (
  IN DATA_SET  *pDataSet OPTIONAL
  );

/**
  Stores new user data. The previous pointer is only replaced, never
  released: the printer keeps a command's static view table here.
**/
VOID
SetDataSetUserData (
  IN DATA_SET  *pDataSet OPTIONAL,
  IN VOID      *pUserData OPTIONAL
  );

/**
  Splits a path element into its name and index: "Name" gives (Name, 0),
  "Name[7]" gives (Name, 7).

  @param[in]  pElement  The element.
  @param[out] pIndex    Receives the index.

  @retval NULL    An argument is NULL, the index is not a decimal number
                  below 2^32 closed by "]" at the end of the element, or
                  memory ran out.
  @retval others  New pool copy of the name.
**/
CHAR16 *
GetDataSetNameAndIndex (
  IN  const CHAR16  *pElement,
  OUT UINT32        *pIndex
  );

/**
  The node a finished path names, creating every missing node on the way.
  The path is taken as it stands: it is never used as a format.

  @param[in]  pRoot      The root.
  @param[in]  pPath      "/Root/Element/...".
  @param[out] ppDataSet  Receives the node; NULL on failure.

  @retval EFI_SUCCESS            *ppDataSet holds the node.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, or an element is empty
                                 or has a malformed index.
  @retval EFI_NOT_FOUND          The first element is not the root's name.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nodes already created stay.
**/
EFI_STATUS
GetDataSetByPathText (
  IN  DATA_SET      *pRoot,
  IN  const CHAR16  *pPath,
  OUT DATA_SET      **ppDataSet
  );

/**
  Formats a path ("/DimmList/Dimm[%d]") and returns the node it names,
  creating every missing node on the way (GetDataSetByPathText).

  @retval NULL    pRoot or pFormat is NULL, the text could not be made, or
                  GetDataSetByPathText failed.
  @retval others  The node.
**/
DATA_SET *
GetDataSetByPathV (
  IN DATA_SET      *pRoot,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  );

template <typename... A>
inline DATA_SET *
GetDataSetByPath (
  IN DATA_SET      *pRoot,
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return GetDataSetByPathV (pRoot, pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Display format of a value type: "%llu"/"0x%016llx" (UINT64), "%lld"/
  "0x%016llx" (INT64), "%u"/"0x%08x" (UINT32), "%d"/"0x%08x" (INT32),
  "%hu"/"0x%04x" (UINT16), "%hi"/"0x%04x" (INT16), "%hhu"/"0x%02x" (UINT8),
  "%hhi"/"0x%02x" (INT8).

  @retval NULL    Any other type (the text type included).
  @retval others  The decimal format when Decimal is TRUE, else the
                  hexadecimal one.
**/
const CHAR16 *
FormatStrForValueType (
  IN UINT32   Type,
  IN BOOLEAN  Decimal
  );

/**
  Sets a key to a UINT8, UINT16 or UINT64 value, with its display text in
  decimal (Decimal TRUE) or hexadecimal. An existing pair keeps its place.

  @retval EFI_SUCCESS            Set; the node and its ancestors are Modified.
  @retval EFI_INVALID_PARAMETER  pDataSet or pKey is NULL.
  @retval EFI_OUT_OF_RESOURCES   A new pair or its display text could not be
                                 allocated. A value buffer that could not be
                                 allocated leaves Value NULL while the display
                                 text is still set.
**/
EFI_STATUS
SetKeyValueUint8 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT8         Value,
  IN BOOLEAN       Decimal
  );

/// As SetKeyValueUint8 for a UINT16.
EFI_STATUS
SetKeyValueUint16 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT16        Value,
  IN BOOLEAN       Decimal
  );

/// As SetKeyValueUint8 for a UINT64.
EFI_STATUS
SetKeyValueUint64 (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT64        Value,
  IN BOOLEAN       Decimal
  );

/**
  Sets a key to a copy of a text. A new pair has type text and size 0; an
  existing one keeps its place, type and size.

  @retval EFI_SUCCESS            Set; the node and its ancestors are Modified.
  @retval EFI_INVALID_PARAMETER  pDataSet, pKey or pValue is NULL.
  @retval EFI_OUT_OF_RESOURCES   The pair or the copy could not be allocated.
**/
EFI_STATUS
SetKeyValueWideStr (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue
  );

/**
  Formats a text and sets a key to it as SetKeyValueWideStr does.

  @retval EFI_INVALID_PARAMETER  pFormat is NULL, or as SetKeyValueWideStr.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made, or as
                                 SetKeyValueWideStr.
  @retval others                 As SetKeyValueWideStr.
**/
EFI_STATUS
SetKeyValueWideStrFormatV (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  );

template <typename... A>
inline EFI_STATUS
SetKeyValueWideStrFormat (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return SetKeyValueWideStrFormatV (pDataSet, pKey, pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Walks a tree in pre-order. A node's path is its parent's path, "/" and its
  name; the pre-order callback's text for a node goes to its children as
  their parent text. A node whose path cannot be made is skipped with its
  subtree.

  @param[in] pRoot         The root; NULL walks nothing.
  @param[in] PreCallback   Called for each node before its children.
  @param[in] PostCallback  Called for each node after its children; optional.
  @param[in] pContext      Handed to both callbacks.
  @param[in] ModifiedOnly  TRUE to skip nodes (and their subtrees) that are
                           not Modified.

  @retval EFI_SUCCESS            Walked.
  @retval EFI_INVALID_PARAMETER  PreCallback is NULL.
**/
EFI_STATUS
RecurseDataSet (
  IN DATA_SET                *pRoot OPTIONAL,
  IN DATA_SET_PRE_CALLBACK   PreCallback,
  IN DATA_SET_POST_CALLBACK  PostCallback OPTIONAL,
  IN VOID                    *pContext OPTIONAL,
  IN BOOLEAN                 ModifiedOnly
  );

/**
  Flattens a result tree into one level for the XML forms: every leaf of a
  Modified subtree becomes a child of a new root with the leaf's pairs,
  followed by the pairs of the nodes with children met before it in the
  same top-level subtree.

  @retval NULL    pRoot is NULL or has no name, or memory ran out.
  @retval pRoot   The root has no children.
  @retval others  The new root; the caller releases it with FreeDataSet.
**/
DATA_SET *
FlattenDataSet (
  IN DATA_SET  *pRoot
  );

#endif // COMMON_DATA_SET_H_
