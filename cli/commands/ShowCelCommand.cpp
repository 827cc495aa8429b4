/*
 * Shows the command effect log of the chosen modules as a table with one row per logged command.
 * ShowCelCommand selects the modules, fetches each log from the driver and hands it to
 * PrintCelEntries, which stores a node per module and per entry. Each 64-bit entry carries an
 * opcode pair and, from bit 32 up, the effect flags that CommandEffectString turns into names. The
 * stored rows are printed together at the end, also after a failed read has cut the loop short.
 */
#include <cli/commands/ShowCelCommand.h>

#include <Library/BaseLib.h>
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

#define CEL_TARGET     u"-cel"
#define CEL_LIST_ROOT  u"/CelList"

static COMMAND  mShowCelCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    { CEL_TARGET, EMPTY_VALUE, u"DimmIDs", TRUE, ValueEmpty },
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  .Properties           = {},
  .Help                 = u"Show command effect log (CEL) for one or more PMem modules.",
  .Run                  = ShowCelCommand,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

// The last column looks up the key "CE Description", space included, so PrintCelEntries has to
// spell it the same way.
static const PRINTER_TABLE_ATTRIB  mCelTableAttributes = {
  {
    { u"DimmID",         22, CEL_LIST_ROOT u"/Dimm.DimmID" },
    { u"Opcode",         7,  CEL_LIST_ROOT u"/Dimm/Cel.Opcode" },
    { u"SubOpcode",      10, CEL_LIST_ROOT u"/Dimm/Cel.SubOpcode" },
    { u"CE Description", 15, CEL_LIST_ROOT u"/Dimm/Cel.CE Description" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mCelViewAttributes = { NULL, &mCelTableAttributes };

/// Names of the effect flags, from bit 32 up.
static const CHAR16 *const  mEffectNames[] = {
  u"NE", u"SSC", u"DCC", u"IDCC", u"QIO", u"IDDC", u"TM", u"DM", u"IDPC",
};

EFI_STATUS
RegisterShowCelCommand (
  VOID
  )
{
  return RegisterCommand (&mShowCelCommand);
}

CHAR16 *
CommandEffectString (
  IN UINT64  Entry
  )
{
  COMMAND_EFFECT_LOG_ENTRY  Log;

  // With no bit set from 32 up there is no effect to name. The fixed text is still allocated,
  // because the caller releases whatever it gets.
  if ((Entry >> 32) == 0) {
    return CatSPrintNew (u"N/A");
  }

  Log.AsUint64 = Entry;
  // The position in mEffectNames is the bit number less 32: an entry with 0x5 in its upper half
  // has bits 32 and 34 set and yields NE and DCC.
  return NamesOfSetBits (COMMAND_EFFECT_LOG_ENTRY_EFFECTS (Log), mEffectNames, ARRAY_SIZE (mEffectNames));
}

/// Writes one module's node and a node per log entry.
static EFI_STATUS
PrintCelEntries (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN UINT32           DimmIndex,
  IN const CHAR16     *pDimmStr,
  IN const UINT64     *pEntries,
  IN UINT32           EntryCount
  )
{
  COMMAND_EFFECT_LOG_ENTRY  Entry;
  DATA_SET                  *pDataSet;
  CHAR16                    *pEffects;
  UINT32                    Index;
  EFI_STATUS                Status;

  Status = SetDimmNode (pPrinterCtx, CEL_LIST_ROOT, DimmIndex, pDimmStr);

  for (Index = 0; Index < EntryCount && !EFI_ERROR (Status); Index++) {
    Entry.AsUint64 = pEntries[Index];
    Status         = SetOpcodeEntryNode (pPrinterCtx, CEL_LIST_ROOT, u"Cel", DimmIndex, Index,
                                         COMMAND_EFFECT_LOG_ENTRY_OPCODE (Entry),
                                         COMMAND_EFFECT_LOG_ENTRY_SUBOPCODE (Entry), &pDataSet);

    if (!EFI_ERROR (Status)) {
      pEffects = CommandEffectString (Entry.AsUint64);
      // A NULL text is treated as lack of memory and ends this module's rows.
      Status   = (pEffects == NULL) ? EFI_OUT_OF_RESOURCES : SetKeyValueWideStr (pDataSet, u"CE Description", pEffects);
      ReleasePool (pEffects);
    }
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
  }

  return Status;
}

EFI_STATUS
ShowCelCommand (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  UINT64                   *pEntries;
  CHAR16                   DimmStr[MAX_DIMM_UID_LENGTH];
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   EntryCount;
  UINT32                   DimmIndex;
  UINT32                   Index;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.\n");
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pEntries = NULL;
  Status   = OpenCommandDimms (pCmd, COMMAND_DIMMS_FUNCTIONAL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount,
                               &pDimmIds, &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // Without named modules the list is filled with the manageable ones. Named modules are checked
  // together: one in a population violation refuses the entire command before any log is read.
  if (DimmIdsCount == 0) {
    Status = GetCommandManageableDimms (pCmd, pNvmDimmConfigProtocol, COMMAND_DIMMS_FUNCTIONAL, TRUE, &pDimmIds,
                                        &DimmIdsCount);
  } else if (!NoDimmInListInPopulationViolation (pDimms, DimmCount, pDimmIds, DimmIdsCount)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls\n", u"Error: The specified device is in population violation.");
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = EFI_SUCCESS;
  // Walks the driver's module list and not pDimmIds, so rows follow the driver's order and a
  // module named twice is shown once. With ids 1, 2, 3 in pDimms and 3, 1, 3 asked for, module 1
  // appears first and then 3.
  for (Index = 0; Index < DimmCount; Index++) {
    // The two checks get a list of one, so they judge this module alone; one that fails either is
    // passed over and the loop goes on.
    if (!IsValueInU16List (pDimmIds, DimmIdsCount, pDimms[Index].DimmID) ||
        !AllDimmsInListManageable (pDimms, DimmCount, &pDimms[Index].DimmID, 1) ||
        !NoDimmInListInPopulationViolation (pDimms, DimmCount, &pDimms[Index].DimmID, 1))
    {
      continue;
    }

    Status = pNvmDimmConfigProtocol->GetCommandEffectLog (pNvmDimmConfigProtocol, pDimms[Index].DimmID, &pEntries,
                                                          &EntryCount);
    // The log array arrives through pEntries, and this function has to release it after use.
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
      break;
    }

    Status = GetCommandDimmIdString (pDimms[Index].DimmID, pDimms, DimmCount, &DimmIndex, DimmStr, ARRAY_SIZE (DimmStr));
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
      break;
    }

    // Data-set failures are logged and leave the result as it is.
    PrintCelEntries (pCmd->pPrintCtx, DimmIndex, DimmStr, pEntries, EntryCount);
    ReleasePool (pEntries);
    // Left at NULL so that Finish does not release the same log twice.
    pEntries = NULL;
  }

  SelectTableView (pCmd->pPrintCtx, CEL_LIST_ROOT, &mCelViewAttributes);

// Failed steps jump here too, so that the messages they queued are still printed.
Finish:
  PrinterProcessSetBuffer (pCmd->pPrintCtx);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pEntries);
  return Status;
}
