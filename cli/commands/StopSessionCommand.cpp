#include <cli/commands/StopSessionCommand.h>

#include <cli/CommandHelpers.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/PbrSessionAccess.h>
#include <common/PbrRecords.h>

static COMMAND  mStopSessionCommand = {
  .Verb    = u"stop",
  .Options = {
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    SESSION_TARGET_SLOT,
  },
  .Properties = {},
  .Help       = u"Stop the active playback or record (PBR) session.",
  .Run        = StopSession,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (TRUE),
};

EFI_STATUS
RegisterStopSessionCommand (
  VOID
  )
{
  return RegisterCommand (&mStopSessionCommand);
}

EFI_STATUS
StopSession (
  IN COMMAND  *pCmd
  )
{
  PBR_PROTOCOL  *pPbr;
  PBR_MODE      CurrentMode;
  EFI_STATUS    Status;
  BOOLEAN       Confirmed;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  Status = BeginSessionCommand (pCmd, TRUE, &pPbr);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = pPbr->PbrGetMode (&CurrentMode);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to get the current PBR mode.");
    goto Finish;
  }

  if (CurrentMode == PBR_MODE_NORMAL) {
    QueueMessage (pCmd, EFI_SUCCESS, u"No session running.\n");
    goto Finish;
  }

  if (!CommandHasOption (pCmd, FORCE_OPTION) && !CommandHasOption (pCmd, FORCE_OPTION_SHORT)) {
    Status = ConfirmSessionChange (pCmd, u"Stopping a session will free all recording content.\n", &Confirmed);
    if (EFI_ERROR (Status) || !Confirmed) {
      goto Finish;
    }
  }

  Status = pPbr->PbrSetMode (PBR_MODE_NORMAL);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to configure the playback and record mode to: %ls", u"Normal");
    goto Finish;
  }

  PbrWriteIdSetting (0);
  QueueMessage (pCmd, EFI_SUCCESS, u"Stopped PBR session.\n");

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  return Status;
}
