/*
 * Prints one entry per socket with its mapped memory limit and the total memory mapped.
 * ShowSockets reads the options, the "-socket" IDs and the units, fetches the socket records from
 * the driver, checks that each requested ID exists, and only then writes data sets under
 * "/SocketList". Every path after the pCmd check ends at Finish, which sets the view, flushes the
 * printer and releases what was gathered.
 */
#include <cli/commands/ShowSocketsCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <driver/NvmDimmConfig.h>
#include <driver/TopologyOps.h>

#define SOCKET_LIST_ROOT  u"/SocketList"

#define SOCKET_ID_KEY            u"SocketID"
#define MAPPED_MEMORY_LIMIT_KEY  u"MappedMemoryLimit"
#define TOTAL_MAPPED_MEMORY_KEY  u"TotalMappedMemory"

static COMMAND  mShowSocketsCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DISPLAY_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", TRUE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Show mapped memory limit and total mapped memory of each socket.",
  .Run                  = ShowSockets,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

// These names are handed to StartDisplayCommand as the attributes of this command. They share the
// key macros with the table columns and the written keys, which keeps the spellings equal.
static const CHAR16 *const  mSocketAttributes[] = {
  SOCKET_ID_KEY,
  MAPPED_MEMORY_LIMIT_KEY,
  TOTAL_MAPPED_MEMORY_KEY,
};

static const PRINTER_LIST_ATTRIB  mSocketListAttributes = {
  {
    { u"Socket", u"---" SOCKET_ID_KEY u"=$(" SOCKET_ID_KEY u")---", u"   %ls=%ls", SOCKET_ID_KEY },
  }
};

static const PRINTER_TABLE_ATTRIB  mSocketTableAttributes = {
  {
    { SOCKET_ID_KEY, 9, SOCKET_LIST_ROOT u"/Socket." SOCKET_ID_KEY },
    { MAPPED_MEMORY_LIMIT_KEY, 23, SOCKET_LIST_ROOT u"/Socket." MAPPED_MEMORY_LIMIT_KEY },
    { TOTAL_MAPPED_MEMORY_KEY, 18, SOCKET_LIST_ROOT u"/Socket." TOTAL_MAPPED_MEMORY_KEY },
  }
};

static const PRINTER_VIEW_ATTRIBS  mSocketViewAttributes = { &mSocketListAttributes, &mSocketTableAttributes };

EFI_STATUS
RegisterShowSocketsCommand (
  VOID
  )
{
  return RegisterCommand (&mShowSocketsCommand);
}

EFI_STATUS
ShowSockets (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  CMD_DISPLAY_OPTIONS      *pDisplay = NULL;
  SOCKET_SKU_INFO          *pSockets;
  UINT32                   SocketCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdCount;
  DATA_SET                 *pDataSet;
  EFI_STATUS               Status;
  UINT16                   Units;
  UINT32                   Index;
  UINT32                   Record;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Set before the first jump to Finish, which releases both pointers however far the command got.
  pSockets      = NULL;
  SocketCount   = 0;
  pSocketIds    = NULL;
  SocketIdCount = 0;

  Status = StartDisplayCommand (pCmd, mSocketAttributes, ARRAY_SIZE (mSocketAttributes), &pDisplay,
                                &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetSocketTargetIds (pCmd, &pSocketIds, &SocketIdCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDisplayUnits (pCmd, &Units);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = pNvmDimmConfigProtocol->GetSockets (pNvmDimmConfigProtocol, &SocketCount, &pSockets);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  // A successful call without a table means there is nothing to list. The command ends with
  // EFI_SUCCESS, and the "-socket" IDs are not checked against anything.
  if (pSockets == NULL) {
    QueueMessage (pCmd, EFI_SUCCESS, u"%ls", u"Platform does not support socket SKU limits.\n");
    goto Finish;
  }

  // All requested IDs are checked before any entry is written, so one unknown ID gives an error
  // and no partial list. Without IDs the loop does not run.
  for (Index = 0; Index < SocketIdCount; Index++) {
    for (Record = 0; Record < SocketCount; Record++) {
      if (pSockets[Record].SocketId == pSocketIds[Index]) {
        break;
      }
    }

    // The inner loop stops early on a match, so reaching SocketCount means that no record has this
    // ID.
    if (Record == SocketCount) {
      QueueMessage (pCmd, EFI_NOT_FOUND,
                    u"Socket not found. Invalid SocketID: %d\n" SHOW_ERR_SOCKET_TARGET,
                    pSocketIds[Index]);
      Status = EFI_NOT_FOUND;
      goto Finish;
    }
  }

  // The walk follows the driver's records, not the order of the "-socket" value, so an ID given
  // twice is still listed once.
  for (Record = 0; Record < SocketCount; Record++) {
    if (SocketIdCount > 0 && !IsValueInU16List (pSocketIds, SocketIdCount, pSockets[Record].SocketId)) {
      continue;
    }

    // The index is the position in the driver's table. If only the second record is selected, its
    // path is "/SocketList/Socket[1]" and there is no Socket[0].
    pDataSet = LookupShowDataSetAt (pCmd->pPrintCtx, SOCKET_LIST_ROOT u"/Socket[%d]", Record);
    // The ID is written whatever "-d" selects; the list heading is built from it.
    SetShowKeyFormat (pDataSet, SOCKET_ID_KEY, u"0x%04x", pSockets[Record].SocketId);
    if (IsShowKeyDisplayed (pDisplay, MAPPED_MEMORY_LIMIT_KEY)) {
      Status = SetShowCapacityKey (pDataSet, MAPPED_MEMORY_LIMIT_KEY, pSockets[Record].MappedMemoryLimit, Units);
    }

    if (!EFI_ERROR (Status) && IsShowKeyDisplayed (pDisplay, TOTAL_MAPPED_MEMORY_KEY)) {
      Status = SetShowCapacityKey (pDataSet, TOTAL_MAPPED_MEMORY_KEY, pSockets[Record].TotalMappedMemory, Units);
    }

    // Status is EFI_SUCCESS when the loop starts, so an error here comes from one of the two
    // capacity texts. The entries already written are still flushed.
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", SHOW_ERR_CAPACITY_TEXT);
      break;
    }
  }

Finish:
  // The view attributes are set before the flush, on the error paths as well.
  if (pCmd->pPrintCtx != NULL) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, SOCKET_LIST_ROOT, &mSocketViewAttributes);
  }

  FlushShowPrinter (pCmd->pPrintCtx);
  FreeShowDisplayOptions (pDisplay);

  ReleasePool (pSocketIds);
  ReleasePool (pSockets);
  return Status;
}
