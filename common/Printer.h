/** @file
  The printer: every command writes its output through one PRINTER_CONTEXT.
  Messages, composed command statuses and data-set trees are queued in the
  order the command produces them, and PrinterProcessSetBuffer writes the
  whole queue at the end in the output form the user chose: text (list or
  table view), "nvmxml", "esx" or "esxtable".

  The XML forms are escaped: element text and attribute values never break
  the document, and names are made valid XML names.

  A command run inside another (a replayed command line) has a context of
  its own while the outer one lives. When both are XML, the inner final pass
  hands its queue to the outermost living context instead of writing a
  document of its own, so the command line still produces one document.
**/

#ifndef COMMON_PRINTER_H_
#define COMMON_PRINTER_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/DataSet.h>
#include <shim/Format.h>

/// Output types (PRINTER_CONTEXT.FormatType).
#define PRINTER_OUTPUT_TEXT  0
#define PRINTER_OUTPUT_XML   1

/// Bits of PRINTER_CONTEXT.FormatTypeFlags.
#define PRINTER_BUFFERED       0x1ull
#define PRINTER_VIEW_TABLE     0x2ull
#define PRINTER_VIEW_LIST      0x4ull
#define PRINTER_XML_ESX        0x8ull
#define PRINTER_XML_ESX_TABLE  0x10ull

/// Levels of a list view and columns of a table view.
#define PRINTER_LIST_LEVELS     10
#define PRINTER_TABLE_COLUMNS   15

/// Queue item types.
#define PRINTER_ITEM_MESSAGE   0
#define PRINTER_ITEM_DATA_SET  1

/// Namespace of the esx output element.
#define PRINTER_ESX_OUTPUT_NAMESPACE  u"urn:dimcfg:esx:output"

/// One level of a list view.
typedef struct {
  /// Name of the nodes this level applies to.
  const CHAR16  *LevelName;
  /// Line printed before a node's pairs; "$(Key)" stands for the key's text.
  const CHAR16  *LevelHeader;
  /// Format with two text arguments (key, text) for each pair; NULL or empty
  /// means "%ls=%ls".
  const CHAR16  *LevelPairFormat;
  /// Keys not printed, separated by ";".
  const CHAR16  *IgnoreKeyList;
} PRINTER_LIST_LEVEL_ATTRIB;

typedef struct {
  /// Levels not needed have a NULL LevelName.
  PRINTER_LIST_LEVEL_ATTRIB  LevelType[PRINTER_LIST_LEVELS];
} PRINTER_LIST_ATTRIB;

/// One column of a table view.
typedef struct {
  /// Header text; the columns end at the first column without one.
  const CHAR16  *ColumnName;
  /// The widest the column may grow.
  UINT64        ColumnMaxWidth;
  /// Node path and key of the cell, joined by "." ("/DimmList/Dimm.DimmID").
  const CHAR16  *ColumnDataSetPath;
} PRINTER_TABLE_COLUMN_ATTRIB;

typedef struct {
  PRINTER_TABLE_COLUMN_ATTRIB  ColumnAttribs[PRINTER_TABLE_COLUMNS];
} PRINTER_TABLE_ATTRIB;

/// The views of one result tree; either may be NULL. Commands keep these static.
typedef struct {
  const PRINTER_LIST_ATTRIB   *pListAttribs;
  const PRINTER_TABLE_ATTRIB  *pTableAttribs;
} PRINTER_VIEW_ATTRIBS;

typedef struct {
  /// PRINTER_OUTPUT_TEXT or PRINTER_OUTPUT_XML.
  UINT32      FormatType;
  /// PRINTER_BUFFERED, PRINTER_VIEW_ and PRINTER_XML_ bits.
  UINT64      FormatTypeFlags;
  /// Queued items in the order of queuing.
  LIST_NODE   Queue;
  /// The last error status queued with a message; 0 after each final pass.
  EFI_STATUS  LastError;
  /// Message items still queued.
  UINT64      MessageCount;
  /// Data-set items still queued.
  UINT64      DataSetCount;
  /// Paths already looked up, with their nodes.
  LIST_NODE   PathCache;
  /// The roots of the trees, with their names.
  LIST_NODE   DataSetRoots;
  /// Passed to CreateCommandStatusMessage: no success line (show -pcd).
  BOOLEAN     SkipSuccessLine;
  /// Link in the list of living contexts.
  LIST_NODE   LiveLink;
} PRINTER_CONTEXT;

/**
  Creates an empty context: text type, no flags.

  @param[out] ppPrinterCtx  Receives the context; NULL on failure.

  @retval EFI_SUCCESS            Created.
  @retval EFI_INVALID_PARAMETER  ppPrinterCtx is NULL.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
PrinterCreateCtx (
  OUT PRINTER_CONTEXT  **ppPrinterCtx
  );

/**
  Releases a context with its queued items, its path cache and its trees.

  @retval EFI_SUCCESS            Released.
  @retval EFI_INVALID_PARAMETER  pPrinterCtx is NULL; nothing happens.
**/
EFI_STATUS
PrinterDestroyCtx (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  );

/**
  Formats a message and queues it (buffered context), drops it (XML context
  not buffered) or prints it at once with a line end (no context, or text
  context not buffered).

  @param[in] pPrinterCtx  The context, or NULL.
  @param[in] Status       Status of the message; an error becomes LastError.
  @param[in] pFormat      CHAR16 format.
  @param[in] Args         Its arguments.

  @retval EFI_SUCCESS            Queued, dropped or printed.
  @retval EFI_INVALID_PARAMETER  pFormat is NULL.
  @retval EFI_OUT_OF_RESOURCES   The text or the queue item could not be made.
**/
EFI_STATUS
PrinterSetMsgV (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN const CHAR16     *pFormat,
  IN VA_LIST          Args
  );

template <typename... A>
inline EFI_STATUS
PrinterSetMsg (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN const CHAR16     *pFormat,
  IN const A &...     Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return PrinterSetMsgV (pPrinterCtx, Status, pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Composes the text of a command status (CreateCommandStatusMessage, objects
  named as the module-identifier preference asks) and queues it as
  PrinterSetMsg does. The text is queued as it stands, never as a format.

  @param[in] pPrinterCtx         The context, or NULL.
  @param[in] Status              Status of the message.
  @param[in] pStatusMessage      Name of the operation ("Load FW").
  @param[in] pStatusPreposition  Preposition with its leading blank (" on").
  @param[in] pCommandStatus      The command status.

  @retval EFI_SUCCESS            Queued, dropped or printed.
  @retval EFI_INVALID_PARAMETER  pCommandStatus is NULL.
  @retval others                 The failure of reading the preference, of
                                 composing the text or of queuing it.
**/
EFI_STATUS
PrinterSetCommandStatus (
  IN PRINTER_CONTEXT       *pPrinterCtx OPTIONAL,
  IN EFI_STATUS            Status,
  IN const CHAR16          *pStatusMessage,
  IN const CHAR16          *pStatusPreposition,
  IN const COMMAND_STATUS  *pCommandStatus
  );

/**
  The node of a path such as "/DimmList/Dimm[0]", created on demand with
  every node above it. The root is created, registered and queued on its
  first use (the context becomes buffered). The path is taken as it stands,
  never as a format. Found nodes are cached per path.

  @param[in]  pPrinterCtx  The context.
  @param[in]  pPath        The path.
  @param[out] ppDataSet    Receives the node; NULL on failure.

  @retval EFI_SUCCESS            *ppDataSet holds the node.
  @retval EFI_INVALID_PARAMETER  An argument is NULL, or an element of the
                                 path is empty or has a malformed index.
  @retval EFI_NOT_FOUND          The path has no root element.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out. Nothing is cached.
**/
EFI_STATUS
LookupDataSet (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  IN  const CHAR16     *pPath,
  OUT DATA_SET         **ppDataSet
  );

/**
  Binds views to the tree whose root the first element of pPath names.

  @retval EFI_SUCCESS            Bound.
  @retval EFI_INVALID_PARAMETER  pPrinterCtx or pPath is NULL.
  @retval EFI_NOT_FOUND          The path has no root element, or no root of
                                 that name exists.
**/
EFI_STATUS
PrinterSetViewAttribs (
  IN PRINTER_CONTEXT             *pPrinterCtx,
  IN const CHAR16                *pPath,
  IN const PRINTER_VIEW_ATTRIBS  *pViewAttribs OPTIONAL
  );

/**
  The final pass: writes every queued item in order in the context's output
  form with the framing that form needs, then releases the items, the path
  cache and the trees, and clears LastError.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pPrinterCtx is NULL.
**/
EFI_STATUS
PrinterProcessSetBuffer (
  IN PRINTER_CONTEXT  *pPrinterCtx
  );

/**
  Releases the path cache and the trees of a context. Queued data-set items
  of those trees go with them.
**/
VOID
PrinterFreeBuffers (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  );

/**
  A new formatted text (no length limit short of the pool's).

  @retval NULL    pFormat is NULL or memory ran out.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
CatSPrintNewV (
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  );

template <typename... A>
inline CHAR16 *
CatSPrintNew (
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return CatSPrintNewV (pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Prints a text ("%ls") and a line end unless the text is empty or already
  ends with one. NULL prints nothing.
**/
VOID
PrintMsgLine (
  IN const CHAR16  *pText OPTIONAL
  );

/**
  Prints a tree in the list view when the context has PRINTER_VIEW_LIST,
  else in the table view when it has PRINTER_VIEW_TABLE, else nothing. The
  views are those bound to the root (PrinterSetViewAttribs).
**/
VOID
PrintAsText (
  IN DATA_SET         *pRoot OPTIONAL,
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  );

#endif // COMMON_PRINTER_H_
