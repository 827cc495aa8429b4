#include <common/Printer.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <common/DisplayPreferences.h>
#include <common/PrinterOutput.h>
#include <common/Utility.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

// A formatted text starts in this many characters and grows fourfold up to
// the most the console writes at once.
#define FORMAT_FIRST_CHARS  256
#define FORMAT_MAX_CHARS    (1024 * 1024)

#define PRINTER_VIEW_MASK  (PRINTER_VIEW_TABLE | PRINTER_VIEW_LIST)

typedef struct {
  LIST_NODE   Link;
  /// PRINTER_ITEM_MESSAGE or PRINTER_ITEM_DATA_SET.
  UINT32      ItemType;
  /// Status of a message; 0 for a data set.
  EFI_STATUS  Status;
  /// Owned text of a message.
  CHAR16      *pMessage;
  /// Root of a data set; owned by the root entry.
  DATA_SET    *pDataSet;
  /// View of a tree handed over from an inner context; 0 takes the context's.
  UINT64      ViewFlags;
} PRINTER_QUEUE_ITEM;

typedef struct {
  LIST_NODE  Link;
  CHAR16     *pPath;
  DATA_SET   *pDataSet;
} PRINTER_PATH_CACHE_ENTRY;

typedef struct {
  LIST_NODE  Link;
  CHAR16     *pName;
  DATA_SET   *pRoot;
  /// Handed over from an inner context: printed here, never looked up.
  BOOLEAN    Adopted;
} PRINTER_ROOT_ENTRY;

// The contexts that exist, oldest first: the outermost is the one whose
// final pass writes the document of the command line.
static LIST_NODE  mLiveContexts = { &mLiveContexts, &mLiveContexts };

CHAR16 *
CatSPrintNewV (
  IN const CHAR16  *pFormat,
  IN VA_LIST       Args
  )
{
  CHAR16  *pText;
  UINTN   Chars;

  if (pFormat == NULL) {
    return NULL;
  }

  for (Chars = FORMAT_FIRST_CHARS; Chars <= FORMAT_MAX_CHARS; Chars *= 4) {
    pText = static_cast<CHAR16 *>(AllocateZeroPool (Chars * sizeof (CHAR16)));
    if (pText == NULL) {
      return NULL;
    }

    if (UnicodeVSFormat (pText, Chars * sizeof (CHAR16), pFormat, Args) >= 0) {
      return pText;
    }

    ReleasePool (pText);
  }

  return NULL;
}

EFI_STATUS
PrinterCreateCtx (
  OUT PRINTER_CONTEXT  **ppPrinterCtx
  )
{
  PRINTER_CONTEXT  *pPrinterCtx;

  if (ppPrinterCtx == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pPrinterCtx   = static_cast<PRINTER_CONTEXT *>(AllocateZeroPool (sizeof (PRINTER_CONTEXT)));
  *ppPrinterCtx = pPrinterCtx;
  if (pPrinterCtx == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  InitListHead (&pPrinterCtx->Queue);
  InitListHead (&pPrinterCtx->PathCache);
  InitListHead (&pPrinterCtx->DataSetRoots);
  InsertListTail (&mLiveContexts, &pPrinterCtx->LiveLink);
  return EFI_SUCCESS;
}

static VOID
FreeQueueItem (
  IN PRINTER_QUEUE_ITEM  *pItem
  )
{
  RemoveListEntry (&pItem->Link);
  ReleasePool (pItem->pMessage);
  ReleasePool (pItem);
}

static VOID
FreePathCache (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  PRINTER_PATH_CACHE_ENTRY  *pEntry;

  while (!IsListEmpty (&pPrinterCtx->PathCache)) {
    pEntry = BASE_CR (GetFirstListNode (&pPrinterCtx->PathCache), PRINTER_PATH_CACHE_ENTRY, Link);
    RemoveListEntry (&pEntry->Link);
    ReleasePool (pEntry->pPath);
    ReleasePool (pEntry);
  }
}

VOID
PrinterFreeBuffers (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  )
{
  LIST_NODE           *pNode;
  LIST_NODE           *pNext;
  PRINTER_QUEUE_ITEM  *pItem;
  PRINTER_ROOT_ENTRY  *pEntry;

  if (pPrinterCtx == NULL) {
    return;
  }

  FreePathCache (pPrinterCtx);

  // Every queued tree is one of the roots released below.
  for (pNode = GetFirstListNode (&pPrinterCtx->Queue); !IsListEnd (&pPrinterCtx->Queue, pNode); pNode = pNext) {
    pNext = GetNextListNode (&pPrinterCtx->Queue, pNode);
    pItem = BASE_CR (pNode, PRINTER_QUEUE_ITEM, Link);
    if (pItem->ItemType == PRINTER_ITEM_DATA_SET) {
      FreeQueueItem (pItem);
      pPrinterCtx->DataSetCount--;
    }
  }

  while (!IsListEmpty (&pPrinterCtx->DataSetRoots)) {
    pEntry = BASE_CR (GetFirstListNode (&pPrinterCtx->DataSetRoots), PRINTER_ROOT_ENTRY, Link);
    RemoveListEntry (&pEntry->Link);
    FreeDataSetRoot (pEntry->pRoot);
    ReleasePool (pEntry->pName);
    ReleasePool (pEntry);
  }
}

EFI_STATUS
PrinterDestroyCtx (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  )
{
  if (pPrinterCtx == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  while (!IsListEmpty (&pPrinterCtx->Queue)) {
    FreeQueueItem (BASE_CR (GetFirstListNode (&pPrinterCtx->Queue), PRINTER_QUEUE_ITEM, Link));
  }

  pPrinterCtx->MessageCount = 0;
  pPrinterCtx->DataSetCount = 0;
  PrinterFreeBuffers (pPrinterCtx);
  RemoveListEntry (&pPrinterCtx->LiveLink);
  ReleasePool (pPrinterCtx);
  return EFI_SUCCESS;
}

// Queues, drops or prints a finished text, which the call takes over.
static EFI_STATUS
PrinterPutMessage (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN CHAR16           *pText
  )
{
  PRINTER_QUEUE_ITEM  *pItem;

  if (pPrinterCtx != NULL && (pPrinterCtx->FormatTypeFlags & PRINTER_BUFFERED) != 0) {
    pItem = static_cast<PRINTER_QUEUE_ITEM *>(AllocateZeroPool (sizeof (PRINTER_QUEUE_ITEM)));
    if (pItem == NULL) {
      ReleasePool (pText);
      return EFI_OUT_OF_RESOURCES;
    }

    pItem->ItemType = PRINTER_ITEM_MESSAGE;
    pItem->Status   = Status;
    pItem->pMessage = pText;
    InsertListTail (&pPrinterCtx->Queue, &pItem->Link);
    if (EFI_ERROR (Status)) {
      pPrinterCtx->LastError = Status;
    }

    pPrinterCtx->MessageCount++;
    return EFI_SUCCESS;
  }

  if (pPrinterCtx == NULL || pPrinterCtx->FormatType != PRINTER_OUTPUT_XML) {
    PrintMsgLine (pText);
  }

  ReleasePool (pText);
  return EFI_SUCCESS;
}

EFI_STATUS
PrinterSetMsgV (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN const CHAR16     *pFormat,
  IN VA_LIST          Args
  )
{
  CHAR16  *pText;

  if (pFormat == NULL) {
    NVDIMM_ERR ("Invalid input parameter\n");
    return EFI_INVALID_PARAMETER;
  }

  pText = CatSPrintNewV (pFormat, Args);
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  return PrinterPutMessage (pPrinterCtx, Status, pText);
}

EFI_STATUS
PrinterSetCommandStatus (
  IN PRINTER_CONTEXT       *pPrinterCtx OPTIONAL,
  IN EFI_STATUS            Status,
  IN const CHAR16          *pStatusMessage,
  IN const CHAR16          *pStatusPreposition,
  IN const COMMAND_STATUS  *pCommandStatus
  )
{
  UINT8       DimmIdentifier;
  CHAR16      *pText;
  EFI_STATUS  ReturnCode;

  if (pCommandStatus == NULL) {
    NVDIMM_ERR ("Invalid input parameter\n");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetDimmIdentifierPreference (&DimmIdentifier);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pText      = NULL;
  ReturnCode = CreateCommandStatusMessage (
                 NULL,
                 pStatusMessage,
                 pStatusPreposition,
                 pCommandStatus,
                 DimmIdentifier == DISPLAY_DIMM_ID_HANDLE,
                 (pPrinterCtx != NULL) ? pPrinterCtx->SkipSuccessLine : FALSE,
                 &pText
                 );
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // The composed text is final: used as a format, a "%ls" of an unformatted
  // status message would read an argument that is not there.
  return PrinterPutMessage (pPrinterCtx, Status, pText);
}

// The root element of a path: the text between its first two "/", as a new
// pool copy. NULL with *pStatus set when there is none or memory ran out.
static CHAR16 *
GetRootName (
  IN  const CHAR16  *pPath,
  OUT EFI_STATUS    *pStatus
  )
{
  CHAR16  **ppElements;
  UINT32  Count;
  CHAR16  *pName;

  Count      = 0;
  ppElements = StrSplit (pPath, u'/', &Count);
  if (ppElements == NULL) {
    *pStatus = (*pPath == u'\0') ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;
    return NULL;
  }

  pName = NULL;
  if (Count < 2 || ppElements[1][0] == u'\0') {
    *pStatus = EFI_NOT_FOUND;
  } else {
    pName         = ppElements[1];
    ppElements[1] = NULL;
    *pStatus      = EFI_SUCCESS;
  }

  FreeStringArray (ppElements, Count);
  return pName;
}

static PRINTER_ROOT_ENTRY *
FindRootEntry (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pName
  )
{
  LIST_NODE           *pNode;
  PRINTER_ROOT_ENTRY  *pEntry;

  for (pNode = GetFirstListNode (&pPrinterCtx->DataSetRoots);
       !IsListEnd (&pPrinterCtx->DataSetRoots, pNode);
       pNode = GetNextListNode (&pPrinterCtx->DataSetRoots, pNode))
  {
    pEntry = BASE_CR (pNode, PRINTER_ROOT_ENTRY, Link);
    if (!pEntry->Adopted && StrCompare (pEntry->pName, pName) == 0) {
      return pEntry;
    }
  }

  return NULL;
}

// Creates a root, registers it and queues it for printing.
static EFI_STATUS
AddRoot (
  IN  PRINTER_CONTEXT     *pPrinterCtx,
  IN  CHAR16              *pName,
  OUT PRINTER_ROOT_ENTRY  **ppEntry
  )
{
  PRINTER_ROOT_ENTRY  *pEntry;
  PRINTER_QUEUE_ITEM  *pItem;

  pEntry = static_cast<PRINTER_ROOT_ENTRY *>(AllocateZeroPool (sizeof (PRINTER_ROOT_ENTRY)));
  if (pEntry == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pEntry->pRoot = CreateDataSet (NULL, pName, NULL);
  if (pEntry->pRoot == NULL) {
    ReleasePool (pEntry);
    return EFI_OUT_OF_RESOURCES;
  }

  pEntry->pName = pName;
  InsertListTail (&pPrinterCtx->DataSetRoots, &pEntry->Link);
  pPrinterCtx->FormatTypeFlags |= PRINTER_BUFFERED;

  pItem = static_cast<PRINTER_QUEUE_ITEM *>(AllocateZeroPool (sizeof (PRINTER_QUEUE_ITEM)));
  if (pItem == NULL) {
    // The tree is still released with the context, only never printed.
    NVDIMM_CRIT ("Failed to buffer data! (0x%x)", EFI_OUT_OF_RESOURCES);
  } else {
    pItem->ItemType = PRINTER_ITEM_DATA_SET;
    pItem->pDataSet = pEntry->pRoot;
    InsertListTail (&pPrinterCtx->Queue, &pItem->Link);
    pPrinterCtx->DataSetCount++;
  }

  *ppEntry = pEntry;
  return EFI_SUCCESS;
}

EFI_STATUS
LookupDataSet (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  IN  const CHAR16     *pPath,
  OUT DATA_SET         **ppDataSet
  )
{
  LIST_NODE                 *pNode;
  PRINTER_PATH_CACHE_ENTRY  *pCached;
  PRINTER_ROOT_ENTRY        *pEntry;
  CHAR16                    *pRootName;
  DATA_SET                  *pDataSet;
  EFI_STATUS                Status;

  if (ppDataSet != NULL) {
    *ppDataSet = NULL;
  }

  if (pPrinterCtx == NULL || pPath == NULL || ppDataSet == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  for (pNode = GetFirstListNode (&pPrinterCtx->PathCache);
       !IsListEnd (&pPrinterCtx->PathCache, pNode);
       pNode = GetNextListNode (&pPrinterCtx->PathCache, pNode))
  {
    pCached = BASE_CR (pNode, PRINTER_PATH_CACHE_ENTRY, Link);
    if (StrCompare (pCached->pPath, pPath) == 0) {
      *ppDataSet = pCached->pDataSet;
      return EFI_SUCCESS;
    }
  }

  pRootName = GetRootName (pPath, &Status);
  if (pRootName == NULL) {
    return Status;
  }

  pEntry = FindRootEntry (pPrinterCtx, pRootName);
  if (pEntry != NULL) {
    ReleasePool (pRootName);
  } else {
    Status = AddRoot (pPrinterCtx, pRootName, &pEntry);
    if (EFI_ERROR (Status)) {
      ReleasePool (pRootName);
      return Status;
    }
  }

  // The path is finished text; resolving it must not format it again.
  Status = GetDataSetByPathText (pEntry->pRoot, pPath, &pDataSet);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // The cache only saves work: a path that cannot be cached still resolves.
  pCached = static_cast<PRINTER_PATH_CACHE_ENTRY *>(AllocateZeroPool (sizeof (PRINTER_PATH_CACHE_ENTRY)));
  if (pCached != NULL) {
    pCached->pPath = static_cast<CHAR16 *>(AllocateCopyOfPool (StrSize (pPath), pPath));
    if (pCached->pPath == NULL) {
      ReleasePool (pCached);
    } else {
      pCached->pDataSet = pDataSet;
      InsertListTail (&pPrinterCtx->PathCache, &pCached->Link);
    }
  }

  *ppDataSet = pDataSet;
  return EFI_SUCCESS;
}

EFI_STATUS
PrinterSetViewAttribs (
  IN PRINTER_CONTEXT             *pPrinterCtx,
  IN const CHAR16                *pPath,
  IN const PRINTER_VIEW_ATTRIBS  *pViewAttribs OPTIONAL
  )
{
  PRINTER_ROOT_ENTRY  *pEntry;
  CHAR16              *pRootName;
  EFI_STATUS          Status;

  if (pPrinterCtx == NULL || pPath == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pRootName = GetRootName (pPath, &Status);
  if (pRootName == NULL) {
    return Status;
  }

  pEntry = FindRootEntry (pPrinterCtx, pRootName);
  ReleasePool (pRootName);
  if (pEntry == NULL) {
    return EFI_NOT_FOUND;
  }

  // The views are the command's static tables, only pointed at.
  SetDataSetUserData (pEntry->pRoot, const_cast<PRINTER_VIEW_ATTRIBS *>(pViewAttribs));
  return EFI_SUCCESS;
}

// The oldest living XML context created before pPrinterCtx, or NULL.
static PRINTER_CONTEXT *
FindOuterXmlContext (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  LIST_NODE        *pNode;
  PRINTER_CONTEXT  *pOther;

  for (pNode = GetFirstListNode (&mLiveContexts);
       !IsListEnd (&mLiveContexts, pNode) && pNode != &pPrinterCtx->LiveLink;
       pNode = GetNextListNode (&mLiveContexts, pNode))
  {
    pOther = BASE_CR (pNode, PRINTER_CONTEXT, LiveLink);
    if (pOther->FormatType == PRINTER_OUTPUT_XML) {
      return pOther;
    }
  }

  return NULL;
}

// Moves the queue and the trees of an inner XML context to the outer one,
// so that the outer final pass writes them into its own document.
static VOID
HandOverQueue (
  IN PRINTER_CONTEXT  *pInner,
  IN PRINTER_CONTEXT  *pOuter
  )
{
  LIST_NODE           *pNode;
  PRINTER_QUEUE_ITEM  *pItem;
  PRINTER_ROOT_ENTRY  *pEntry;

  while (!IsListEmpty (&pInner->Queue)) {
    pNode = GetFirstListNode (&pInner->Queue);
    RemoveListEntry (pNode);
    pItem = BASE_CR (pNode, PRINTER_QUEUE_ITEM, Link);
    if (pItem->ItemType == PRINTER_ITEM_DATA_SET && pItem->ViewFlags == 0) {
      pItem->ViewFlags = pInner->FormatTypeFlags & PRINTER_VIEW_MASK;
    }

    InsertListTail (&pOuter->Queue, pNode);
  }

  while (!IsListEmpty (&pInner->DataSetRoots)) {
    pNode = GetFirstListNode (&pInner->DataSetRoots);
    RemoveListEntry (pNode);
    pEntry          = BASE_CR (pNode, PRINTER_ROOT_ENTRY, Link);
    pEntry->Adopted = TRUE;
    InsertListTail (&pOuter->DataSetRoots, pNode);
  }

  pOuter->MessageCount += pInner->MessageCount;
  pOuter->DataSetCount += pInner->DataSetCount;
  if (pInner->LastError != 0) {
    pOuter->LastError = pInner->LastError;
  }

  pInner->MessageCount = 0;
  pInner->DataSetCount = 0;
}

// A message of an esx error output: every line as "ERROR: " and the line.
static VOID
PrintEsxErrorLines (
  IN const CHAR16  *pText
  )
{
  PRINTER_TEXT  Line = {};
  const CHAR16  *pStart;
  const CHAR16  *pChar;
  CHAR16        *pLine;

  pStart = pText;
  for (pChar = pText; ; pChar++) {
    if (*pChar != u'\n' && *pChar != u'\0') {
      continue;
    }

    if (*pChar == u'\n' || pChar != pStart) {
      PrinterTextAppendN (&Line, pStart, static_cast<UINTN>(pChar - pStart));
      pLine = PrinterTextTake (&Line);
      if (pLine == NULL) {
        NVDIMM_CRIT ("AllocateZeroPool returned NULL");
      } else {
        PrintToOutput (u"ERROR: ");
        PrintToOutput (u"%ls\n", pLine);
        ReleasePool (pLine);
      }
    }

    if (*pChar == u'\0') {
      break;
    }

    pStart = pChar + 1;
  }
}

// One result tree as the only content of an XML document.
static VOID
PrintSingleTree (
  IN DATA_SET  *pRoot,
  IN UINT64    FormatTypeFlags
  )
{
  DATA_SET  *pFlat;
  DATA_SET  *pOutput;

  pFlat = FlattenDataSet (pRoot);
  if (pFlat == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
  }

  // Unflattened, the tree still makes a well-formed document.
  pOutput = (pFlat != NULL) ? pFlat : pRoot;
  if ((FormatTypeFlags & (PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE)) != 0) {
    PrintToOutput (u"<output xmlns=\"%ls\">", PRINTER_ESX_OUTPUT_NAMESPACE);
    PrintToOutput (u"<list type = \"structure\">\n");
    if ((FormatTypeFlags & PRINTER_XML_ESX_TABLE) != 0) {
      PrintDataSetAsEsxTable (pOutput);
    } else {
      PrintDataSetAsEsxKeyValues (pOutput);
    }

    PrintToOutput (u"</list>\n");
    PrintToOutput (u"</output>\n");
  } else {
    PrintDataSetAsXmlNodes (pOutput);
  }

  if (pFlat != NULL && pFlat != pRoot) {
    FreeDataSet (pFlat);
  }
}

EFI_STATUS
PrinterProcessSetBuffer (
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  PRINTER_CONTEXT     *pOuter;
  PRINTER_QUEUE_ITEM  *pItem;
  PRINTER_SINK        Sink = {};
  BOOLEAN             Xml;
  BOOLEAN             Esx;
  BOOLEAN             SingleTree;
  BOOLEAN             ErrorOpened;
  BOOLEAN             WrapOpened;

  if (pPrinterCtx == NULL) {
    NVDIMM_ERR ("Invalid input parameter\n");
    return EFI_INVALID_PARAMETER;
  }

  Xml = (pPrinterCtx->FormatType == PRINTER_OUTPUT_XML);
  if (Xml) {
    // Two documents in one output would not be XML: a command run inside
    // another leaves its output to the outer document.
    pOuter = FindOuterXmlContext (pPrinterCtx);
    if (pOuter != NULL) {
      HandOverQueue (pPrinterCtx, pOuter);
      FreePathCache (pPrinterCtx);
      pPrinterCtx->LastError = 0;
      return EFI_SUCCESS;
    }
  }

  Esx         = (pPrinterCtx->FormatTypeFlags & (PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE)) != 0;
  SingleTree  = Xml && pPrinterCtx->DataSetCount == 1 && pPrinterCtx->LastError == 0;
  ErrorOpened = FALSE;
  WrapOpened  = FALSE;

  if (Xml) {
    if (!(pPrinterCtx->DataSetCount == 0 && pPrinterCtx->LastError != 0 && Esx)) {
      PrintToOutput (u"<?xml version=\"1.0\"?>\n");
    }

    if (!SingleTree && pPrinterCtx->LastError == 0) {
      WrapOpened = TRUE;
      if (Esx) {
        PrintToOutput (u"<output xmlns=\"%ls\">", PRINTER_ESX_OUTPUT_NAMESPACE);
        PrintToOutput (u"<string><![CDATA[");
        Sink.Escape = PRINTER_ESCAPE_CDATA;
      } else {
        PrintToOutput (u"<Results>\n<Result>\n");
        Sink.Escape = PRINTER_ESCAPE_XML_TEXT;
      }
    } else if (pPrinterCtx->LastError != 0 && !Esx) {
      ErrorOpened = TRUE;
      PrintToOutput (u"<Error Type = \"%d\">\n", EfiStatusToExitCode (pPrinterCtx->LastError));
      Sink.Escape = PRINTER_ESCAPE_XML_TEXT;
    }
  }

  while (!IsListEmpty (&pPrinterCtx->Queue)) {
    pItem = BASE_CR (GetFirstListNode (&pPrinterCtx->Queue), PRINTER_QUEUE_ITEM, Link);
    if (pItem->ItemType == PRINTER_ITEM_MESSAGE) {
      if (Esx && pPrinterCtx->LastError != 0 && pPrinterCtx->DataSetCount == 0) {
        PrintEsxErrorLines (pItem->pMessage);
      } else if (!SingleTree) {
        PrintMsgLineToSink (&Sink, pItem->pMessage);
      }

      pPrinterCtx->MessageCount--;
    } else {
      if (SingleTree) {
        PrintSingleTree (pItem->pDataSet, pPrinterCtx->FormatTypeFlags);
      } else {
        PrintAsTextToSink (
          pItem->pDataSet,
          (pItem->ViewFlags != 0) ? pItem->ViewFlags : pPrinterCtx->FormatTypeFlags,
          &Sink
          );
      }

      pPrinterCtx->DataSetCount--;
    }

    FreeQueueItem (pItem);
  }

  if (ErrorOpened) {
    PrintToOutput (u"</Error>\n");
  }

  if (WrapOpened) {
    if (Esx) {
      PrintToOutput (u"]]></string>");
      PrintToOutput (u"</output>\n");
    } else {
      PrintToOutput (u"</Result>\n</Results>\n");
    }
  }

  PrinterFreeBuffers (pPrinterCtx);
  pPrinterCtx->LastError = 0;
  return EFI_SUCCESS;
}
