#include <cli/commands/StartFormatCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/Format.h>

#define FORMAT_TARGET    u"-format"
#define RECOVER_OPTION   u"-recover"

static COMMAND  mStartFormatCommand = {
  .Verb    = u"start",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OPTION_SLOT (u"", RECOVER_OPTION, NULL, u"Recovery Option", ValueEmpty),
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (FORMAT_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (DIMM_TARGET, u"DimmID", TRUE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Start Format Dimms", StartFormat),
};

EFI_STATUS
RegisterStartFormatCommand (
  VOID
  )
{
  return RegisterCommand (&mStartFormatCommand);
}

/// The non-functional modules' records; EFI_NOT_FOUND (message queued) when there is none.
static EFI_STATUS
GetNonFunctionalDimms (
  IN  COMMAND                  *pCmd,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  )
{
  EFI_STATUS  Status;

  Status = pNvmDimmConfigProtocol->GetUninitializedDimmCount (pNvmDimmConfigProtocol, pDimmCount);
  if (EFI_ERROR (Status) || *pDimmCount == 0) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"No non-functional PMem modules in the system.");
    return EFI_NOT_FOUND;
  }

  *ppDimms = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * *pDimmCount);
  if (*ppDimms == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  Status = pNvmDimmConfigProtocol->GetUninitializedDimms (pNvmDimmConfigProtocol, *pDimmCount, *ppDimms);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
  }

  return Status;
}

/// Asks for every target module in turn; EFI_NOT_STARTED unless each answer is yes.
static EFI_STATUS
ConfirmFormat (
  IN const DIMM_INFO  *pDimms,
  IN UINT32           DimmCount,
  IN const UINT16     *pDimmIds,
  IN UINT32           DimmIdsCount,
  IN BOOLEAN          Recover
  )
{
  CHAR16      DimmStr[MAX_DIMM_UID_LENGTH];
  UINT32      DimmHandle;
  UINT32      DimmIndex;
  UINT32      Index;
  BOOLEAN     Confirmed;
  EFI_STATUS  Status;

  for (Index = 0; Index < DimmIdsCount; Index++) {
    Status = GetDimmHandleByDimmId (pDimmIds[Index], pDimms, DimmCount, &DimmHandle, &DimmIndex);
    if (!EFI_ERROR (Status)) {
      if (Recover) {
        // A module that did not start is named by its handle.
        UnicodeSFormat (DimmStr, sizeof (DimmStr), u"0x%04x", DimmHandle);
      } else {
        Status = GetPreferredDimmIdString (DimmHandle, pDimms[DimmIndex].DimmUid, DimmStr, ARRAY_SIZE (DimmStr));
      }
    }

    if (EFI_ERROR (Status)) {
      return Status;
    }

    PrinterSetMsg (NULL, EFI_SUCCESS, u"%ls %ls\n",
                   u"This operation will take several minutes to complete and will erase all data on PMem module ",
                   DimmStr);
    Confirmed = FALSE;
    if (EFI_ERROR (PromptYesNo (&Confirmed)) || !Confirmed) {
      return EFI_NOT_STARTED;
    }
  }

  return EFI_SUCCESS;
}

EFI_STATUS
StartFormat (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  CHAR16                   *pDimmValue;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   Index;
  BOOLEAN                  Recover;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDimms         = NULL;
  pDimmIds       = NULL;
  DimmCount      = 0;
  DimmIdsCount   = 0;
  Recover        = CommandHasOption (pCmd, RECOVER_OPTION);

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  if (Recover) {
    Status = GetNonFunctionalDimms (pCmd, pNvmDimmConfigProtocol, &pDimms, &DimmCount);
  } else {
    Status = GetDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
    if (Status == EFI_NOT_FOUND) {
      QueueMessage (pCmd, Status, u"No functional PMem modules in the system.");
    }
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  pDimmValue = GetTargetValue (pCmd, DIMM_TARGET);
  if (pDimmValue != NULL && pDimmValue[0] != u'\0') {
    Status = GetDimmIdsFromString (pCmd, pDimmValue, pDimms, DimmCount, &pDimmIds, &DimmIdsCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    if (!Recover && !AllDimmsInListManageable (pDimms, DimmCount, pDimmIds, DimmIdsCount)) {
      Status = EFI_INVALID_PARAMETER;
      QueueMessage (pCmd, Status, u"%ls\n", u"Error: The specified device is not manageable by the driver.");
      goto Finish;
    }
  } else {
    pDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * DimmCount);
    if (pDimmIds == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
      goto Finish;
    }

    for (Index = 0; Index < DimmCount; Index++) {
      pDimmIds[Index] = pDimms[Index].DimmID;
    }

    DimmIdsCount = DimmCount;
  }

  if (!CommandHasOption (pCmd, FORCE_OPTION)) {
    Status = ConfirmFormat (pDimms, DimmCount, pDimmIds, DimmIdsCount, Recover);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  PrinterSetMsg (NULL, EFI_SUCCESS, u"Formatting PMem module(s)...");
  Status = pNvmDimmConfigProtocol->FormatDimms (pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, Recover,
                                                pCommandStatus);
  if (EFI_ERROR (Status)) {
    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    if (EFI_ERROR (PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Format", u"", pCommandStatus))) {
      NVDIMM_CRIT ("Failed to buffer a command status object!");
    }
  } else {
    QueueMessage (pCmd, Status, u"A power cycle is required after a device format.");
  }

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
