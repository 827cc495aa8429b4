/*
 * Shows which interfaces each firmware command of a module is restricted to, as a table with one
 * row per command. ShowCmdAccessPolicy chooses the modules and reads each policy in two driver
 * calls, one for the count and one for the entries. PrintCapEntries stores the result as a tree of
 * module and entry nodes, from which the table attributes pick their columns by path. The printer
 * processes the whole tree at the end.
 */
#include <cli/commands/ShowCapCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ResultTree.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>
#include <driver/CommandPolicyOps.h>
#include <driver/NvmDimmConfig.h>
#include <shim/UiStrings.h>

#define CAP_TARGET     u"-cap"
#define CAP_LIST_ROOT  u"/OpCodePolicyList"

static COMMAND  mShowCapCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    { CAP_TARGET, EMPTY_VALUE, NULL, TRUE, ValueEmpty },
  },
  .Properties           = {},
  .Help                 = u"Show command access policy (CAP) restrictions for one ore more PMem module(s).",
  .Run                  = ShowCmdAccessPolicy,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

// The paths have to match what PrintCapEntries writes: "OpCode" nodes below the "Dimm" nodes, and
// the "Restriction" key. A name changed on one side only would leave its column without data.
static const PRINTER_TABLE_ATTRIB  mCapTableAttributes = {
  {
    { u"DimmID",      22, CAP_LIST_ROOT u"/Dimm.DimmID" },
    { u"Opcode",      7,  CAP_LIST_ROOT u"/Dimm/OpCode.Opcode" },
    { u"SubOpcode",   10, CAP_LIST_ROOT u"/Dimm/OpCode.SubOpcode" },
    { u"Restriction", 32, CAP_LIST_ROOT u"/Dimm/OpCode.Restriction" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mCapViewAttributes = { NULL, &mCapTableAttributes };

EFI_STATUS
RegisterShowCapCommand (
  VOID
  )
{
  return RegisterCommand (&mShowCapCommand);
}

/// The user-interface text of a restriction byte.
static UINT16
RestrictionStringId (
  IN UINT8  Restriction
  )
{
  // Values 0 to 7 index a run of consecutive string ids, so 3 gives STR_CAP_RESTRICTION_NONE + 3.
  // A larger byte gets the unsupported or the invalid text and never an id beyond the run.
  if (Restriction <= 7) {
    return (UINT16)(STR_CAP_RESTRICTION_NONE + Restriction);
  }

  return (Restriction == COMMAND_ACCESS_POLICY_RESTRICTION_UNSUPPORTED) ? STR_CAP_RESTRICTION_UNSUPPORTED
                                                                        : STR_CAP_RESTRICTION_INVALID;
}

// Compares the two ends of the run only; the ids between them must also follow the order of the
// restriction values.
static_assert (STR_CAP_RESTRICTION_MGMT_BIOS_SMBUS == STR_CAP_RESTRICTION_NONE + 7, "the eight restrictions in order");

/// Writes one module's node and a node per policy entry.
static EFI_STATUS
PrintCapEntries (
  IN PRINTER_CONTEXT                    *pPrinterCtx,
  IN UINT32                             Position,
  IN const CHAR16                       *pDimmStr,
  IN const COMMAND_ACCESS_POLICY_ENTRY  *pEntries,
  IN UINT32                             EntryCount
  )
{
  DATA_SET    *pDataSet;
  CHAR16      *pRestriction;
  UINT32      Index;
  EFI_STATUS  Status;

  Status = SetDimmNode (pPrinterCtx, CAP_LIST_ROOT, Position, pDimmStr);

  // If the module node failed the loop does not start, and a failed entry ends it. Rows already
  // stored stay in the data set.
  for (Index = 0; Index < EntryCount && !EFI_ERROR (Status); Index++) {
    Status = SetOpcodeEntryNode (pPrinterCtx, CAP_LIST_ROOT, u"OpCode", Position, Index, pEntries[Index].Opcode,
                                 pEntries[Index].SubOpcode, &pDataSet);

    if (!EFI_ERROR (Status)) {
      // A text the table cannot hand out leaves the key out.
      pRestriction = GetHiiString (NULL, RestrictionStringId (pEntries[Index].Restriction), NULL);
      // A missing text leaves Status at success, so the loop goes on with the next entry.
      if (pRestriction != NULL) {
        Status = SetKeyValueWideStr (pDataSet, u"Restriction", pRestriction);
        ReleasePool (pRestriction);
      }
    }
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
  }

  return Status;
}

EFI_STATUS
ShowCmdAccessPolicy (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL      *pNvmDimmConfigProtocol;
  COMMAND_ACCESS_POLICY_ENTRY  *pEntries;
  DIMM_INFO                    *pDimms;
  UINT16                       *pDimmIds;
  CHAR16                       DimmStr[MAX_DIMM_UID_LENGTH];
  UINT32                       DimmCount;
  UINT32                       DimmIdsCount;
  UINT32                       EntryCount;
  UINT32                       DimmIndex;
  UINT32                       Index;
  EFI_STATUS                   Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pEntries = NULL;
  Status   = OpenCommandDimms (pCmd, COMMAND_DIMMS_ALL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                               &DimmIdsCount);
  // A count of 0 means that no module was named, so the list is filled with the manageable ones of
  // the same scope, COMMAND_DIMMS_ALL.
  if (!EFI_ERROR (Status) && DimmIdsCount == 0) {
    Status = GetCommandManageableDimms (pCmd, pNvmDimmConfigProtocol, COMMAND_DIMMS_ALL, FALSE, &pDimmIds,
                                        &DimmIdsCount);
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = EFI_SUCCESS;
  for (Index = 0; Index < DimmIdsCount; Index++) {
    // Each module covers the commands of its own interface version.
    Status = pNvmDimmConfigProtocol->GetCommandAccessPolicy (pNvmDimmConfigProtocol, pDimmIds[Index], &EntryCount,
                                                             NULL);
    // The call above passes NULL for the entries and only obtains EntryCount, which sizes the
    // array for the second call.
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
      break;
    }

    // One element more than needed keeps the size above zero when EntryCount is 0, so a NULL
    // result means that memory ran out.
    pEntries = (COMMAND_ACCESS_POLICY_ENTRY *)AllocateZeroPool ((EntryCount + 1) * sizeof (*pEntries));
    if (pEntries == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
      break;
    }

    Status = pNvmDimmConfigProtocol->GetCommandAccessPolicy (pNvmDimmConfigProtocol, pDimmIds[Index], &EntryCount,
                                                             pEntries);
    if (EFI_ERROR (Status)) {
      NVDIMM_DBG ("Failed to get the access policy for pDimmIds[%d] - ReturnCode=0x%x", Index, Status);
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
      break;
    }

    Status = GetCommandDimmIdString (pDimmIds[Index], pDimms, DimmCount, &DimmIndex, DimmStr, ARRAY_SIZE (DimmStr));
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
      break;
    }

    // Data-set failures are logged and leave the result as it is.
    PrintCapEntries (pCmd->pPrintCtx, Index, DimmStr, pEntries, EntryCount);
    ReleasePool (pEntries);
    // Cleared because Finish releases pEntries too, and must not free the array of a finished
    // module again.
    pEntries = NULL;
  }

  // Rows written before a failure are shown with it.
  SelectTableView (pCmd->pPrintCtx, CAP_LIST_ROOT, &mCapViewAttributes);

// Early failures come here as well, so their queued messages are printed. pDimms and pDimmIds have
// no initial value in this function, so OpenCommandDimms has to set both even when it fails.
Finish:
  PrinterProcessSetBuffer (pCmd->pPrintCtx);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pEntries);
  return Status;
}
