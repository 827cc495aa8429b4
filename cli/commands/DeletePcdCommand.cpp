/*
 * Clears the configuration partition of the selected PMem modules, one ModifyPcdConfig call for
 * each, after a confirmation that the force option skips. The run function first collects the
 * modules and refuses a partition value other than the configuration one. It then asks the user,
 * reads which modules belong to a namespace, and leaves those untouched. One command status object
 * gathers the outcome of the whole loop, and its general status becomes the return value. Warnings
 * and the question are printed at once, while results are queued and flushed at the end.
 */
#include <cli/commands/DeletePcdCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ImmediateMessage.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/ShowPcdCommand.h>
#include <common/CommandStatus.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <driver/AcpiPcdOps.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>

/// The configuration partition's word of the texts, with its blank.
#define CONFIG_PARTITION_WORD  u"Config "
/// At most this many namespace members are looked for.
#define MAX_NAMESPACE_MEMBERS  128

// The three parts are requested together in each ModifyPcdConfig call, so a module is not asked to
// drop one and keep another.
#define DELETE_PCD_CONFIG_MASK  (DELETE_PCD_CONFIG_CIN_MASK | DELETE_PCD_CONFIG_COUT_MASK | DELETE_PCD_CONFIG_CCUR_MASK)

static COMMAND  mDeletePcdCommand = {
  .Verb    = u"delete",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", FALSE, ValueOptional),
    TARGET_SLOT (PCD_TARGET, u"Config", TRUE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Clear the namespace LSA partition on one or more PMem modules.",
  .Run                  = DeletePcdCmd,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

EFI_STATUS
RegisterDeletePcdCommand (
  VOID
  )
{
  return RegisterCommand (&mDeletePcdCommand);
}

// Returns EFI_NOT_STARTED when the user declines and EFI_INVALID_PARAMETER for a refused partition
// value. A run that reaches the end of the loop returns the general status converted to an
// EFI_STATUS.
EFI_STATUS
DeletePcdCmd (
  IN COMMAND  *pCmd
  )
{
  EFI_STATUS               Status;
  EFI_STATUS               ModuleStatus;
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  PRINTER_CONTEXT          *pPrinterCtx;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  UINT16                   NamespaceMembers[MAX_NAMESPACE_MEMBERS];
  UINT32                   NamespaceMembersCount;
  CHAR16                   DimmId[MAX_DIMM_UID_LENGTH];
  CHAR16                   *pOperation;
  const CHAR16             *pValue;
  BOOLEAN                  Force;
  BOOLEAN                  Answer;
  UINT32                   DimmHandle;
  UINT32                   DimmIndex;
  UINT32                   Index;
  // Handled counts the modules the loop took up, including namespace members it refused. Cleared
  // counts those whose ModifyPcdConfig call succeeded. The two must be equal for the command to
  // report success.
  UINT32                   Handled;
  UINT32                   Cleared;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }
  pPrinterCtx    = pCmd->pPrintCtx;
  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pOperation     = NULL;
  Handled        = 0;
  Cleared        = 0;

  // The option may have been given in its long or its short form, so both are looked up.
  Force  = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT);
  Status = GetPcdCommandTargets (pCmd, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pCommandStatus, &pDimmIds,
                                 &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // Only the configuration partition can be cleared; any other value is refused.
  pValue = GetTargetValue (pCmd, PCD_TARGET);
  // A missing or empty value is accepted and means the configuration partition, because the
  // target's value is optional.
  if (pValue != NULL && pValue[0] != u'\0' && StrICmp (pValue, PCD_CONFIG) != 0) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, PCD_TARGET_ERROR);
    if (StrICmp (pValue, PCD_LSA) == 0) {
      QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER,
                    u"LSA option not available. Refer to your OSV tools for PMem module namespace management.");
    }
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // Without a list of chosen modules, the IDs of all modules in pDimms are used, so the loop below
  // works from one list in both cases.
  if (pDimmIds == NULL || DimmIdsCount == 0) {
    ReleasePool (pDimmIds);
    // The extra element keeps the request above zero bytes when DimmCount is 0. With 6 modules, 7
    // * 2 = 14 bytes are requested. The cast widens the count before the addition and the
    // multiplication.
    pDimmIds = (UINT16 *)AllocateZeroPool (((UINTN)DimmCount + 1) * sizeof (UINT16));
    if (pDimmIds == NULL) {
      QueueMessage (pPrinterCtx, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
      Status = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }
    for (Index = 0; Index < DimmCount; Index++) {
      pDimmIds[Index] = pDimms[Index].DimmID;
    }
    DimmIdsCount = DimmCount;
  }

  // CONFIG_PARTITION_WORD ends with its own blank, so the format has none after %ls and the text
  // becomes "Clear Config partition(s)".
  pOperation = CatSPrintNew (u"Clear %lspartition(s)", CONFIG_PARTITION_WORD);
  if (pOperation == NULL) {
    QueueMessage (pPrinterCtx, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);

  if (!Force) {
    // Printed at once because a queued message would wait for the flush at Finish, after the user
    // has already had to answer.
    PrintMessageAtOnce (pPrinterCtx, u"WARNING: Modifying the Platform Configuration Data can result in loss of data!\n");
    PrintMessageAtOnce (pPrinterCtx, u"Clear %lspartition(s) on %d PMem module(s).", CONFIG_PARTITION_WORD, DimmIdsCount);
    Answer = FALSE;
    // A prompt that fails counts as a refusal, so nothing is cleared without a clear yes.
    if (EFI_ERROR (PromptYesNo (&Answer)) || !Answer) {
      // Declined: nothing more is said.
      FreeCommandStatus (&pCommandStatus);
      Status = EFI_NOT_STARTED;
      goto Finish;
    }
  }

  NamespaceMembersCount = 0;
  // Read before the first module is touched, because the loop relies on this list to spare
  // namespace members.
  Status                = GetDimmIdsWithNamespaces (NamespaceMembers, &NamespaceMembersCount, MAX_NAMESPACE_MEMBERS);
  if (EFI_ERROR (Status)) {
    // Without the namespace members nothing is cleared; the run says so.
    ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    ModuleStatus = PrinterSetCommandStatus (pPrinterCtx, Status, u"Clear partition(s)", u" on", pCommandStatus);
    if (EFI_ERROR (ModuleStatus)) {
      NVDIMM_CRIT ("Failed to buffer a command status object! (0x%x)", ModuleStatus);
    }
    goto Finish;
  }

  PrintMessageAtOnce (pPrinterCtx, u"\n");
  ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);

  for (Index = 0; Index < DimmIdsCount; Index++) {
    Handled++;
    // The lookup gives both the handle, used for the namespace check and the printed name, and the
    // index into pDimms, used for the UID and the module's status.
    Status = GetDimmHandleByDimmId (pDimmIds[Index], pDimms, DimmCount, &DimmHandle, &DimmIndex);
    if (!EFI_ERROR (Status)) {
      Status = GetPreferredDimmIdString (DimmHandle, pDimms[DimmIndex].DimmUid, DimmId, ARRAY_SIZE (DimmId));
    }
    if (EFI_ERROR (Status)) {
      FreeCommandStatus (&pCommandStatus);
      goto Finish;
    }

    if (IsValueInU16List (NamespaceMembers, NamespaceMembersCount, (UINT16)DimmHandle)) {
      PrintMessageAtOnce (pPrinterCtx, u"PMem module %ls is a member of a Namespace. Will not delete data from this PMem module.",
                   (const CHAR16 *)DimmId);
      // The refusal is recorded for this module only, and the loop goes on. Since Handled was
      // already raised, one refused module is enough to keep the whole command from succeeding.
      SetObjStatusForDimmInfo (pCommandStatus, &pDimms[DimmIndex], NVM_ERR_PCD_DELETE_DENIED, TRUE);
      continue;
    }

    // Puts the general status back to "not run" so that the result of the module before does not
    // stand in for this one.
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);
    // A count of 1 with the address of this entry limits the call to one module, so its failure
    // does not stop the modules after it.
    ModuleStatus = pNvmDimmConfigProtocol->ModifyPcdConfig (pNvmDimmConfigProtocol, &pDimmIds[Index], 1,
                                                            DELETE_PCD_CONFIG_MASK, pCommandStatus);
    if (!EFI_ERROR (ModuleStatus)) {
      Cleared++;
    }
  }

  // With 3 modules of which one is a namespace member, Handled is 3 and Cleared is 2, so success
  // is not set. If the last call left NVM_SUCCESS behind, it is replaced by a failure; an error
  // already there is kept as the more exact result.
  if (Handled > 0 && Cleared == Handled) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  } else if (pCommandStatus->GeneralStatus == NVM_SUCCESS) {
    SetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
  }
  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);

  if (EFI_ERROR (Status)) {
    ModuleStatus = PrinterSetCommandStatus (pPrinterCtx, Status, u"Clear partition(s)", u" on", pCommandStatus);
  } else {
    ModuleStatus = PrinterSetCommandStatus (pPrinterCtx, Status, pOperation, u" on", pCommandStatus);
  }
  // A failure to buffer the status is only logged. It is held in ModuleStatus so that the
  // command's own Status stays as it is.
  if (EFI_ERROR (ModuleStatus)) {
    NVDIMM_CRIT ("Failed to buffer a command status object! (0x%x)", ModuleStatus);
  }
  // One cleared module is enough for the reboot notice, even when the command as a whole failed.
  if (Cleared > 0) {
    QueueMessage (pPrinterCtx, Status,
                  u"\nData dependencies may result in other commands being affected. A system reboot is required "
                  u"before all changes will take effect.");
  }

// Each path after the NULL check ends here, which is why the pointers are set to NULL before the
// first goto.
Finish:
  FlushShowPrinter (pPrinterCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pOperation);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
