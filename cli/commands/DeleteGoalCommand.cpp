#include <cli/commands/DeleteGoalCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/ShowGoalCommand.h>
#include <driver/NvmDimmConfig.h>

static COMMAND  mDeleteGoalCommand = {
  .Verb    = u"delete",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    TARGET_SLOT (GOAL_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Delete the region configuration goal from one or more PMem modules.", DeleteGoal),
};

EFI_STATUS
RegisterDeleteGoalCommand (
  VOID
  )
{
  return RegisterCommand (&mDeleteGoalCommand);
}

EFI_STATUS
DeleteGoal (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdsCount;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pSocketIds     = NULL;
  SocketIdsCount = 0;

  Status = OpenCommandDimms (pCmd, COMMAND_DIMMS_FUNCTIONAL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                             &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetCommandSocketTargets (pCmd, &pSocketIds, &SocketIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = pNvmDimmConfigProtocol->DeleteGoalConfig (pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, pSocketIds,
                                                     SocketIdsCount, pCommandStatus);
  if (Status == EFI_VOLUME_CORRUPTED) {
    QueueMessage (pCmd, Status, u"%ls", GOAL_ERR_PCD_CORRUPTED);
  }

  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
  QueueCommandStatus (pCmd, Status, u"Delete memory allocation goal", u" from", pCommandStatus);

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pSocketIds);
  return Status;
}
