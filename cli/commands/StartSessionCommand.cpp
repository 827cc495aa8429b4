#include <cli/commands/StartSessionCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/PbrSessionAccess.h>
#include <common/Convert.h>
#include <common/PbrRecords.h>
#include <common/Utility.h>
#include <driver/NvmDimmDriver.h>

#define MODE_TARGET  u"-mode"
#define TAG_TARGET   u"-tag"

#define MODE_RECORD           u"record"
#define MODE_PLAYBACK         u"playback"
#define MODE_PLAYBACK_MANUAL  u"playback_manual"

/// A tag that only a session from elsewhere holds: the driver was restarted there.
#define DRIVER_INITIALIZATION_TAG  u"driver: initialization"

#define ERR_MODE_NOT_SET   u"Failed to configure the playback and record mode to: %ls"
#define ERR_TAG_LOCATION   u"Failed to get the current tag location."

/// A replay is running: a replayed line that starts a playback must not replay again.
static BOOLEAN  mReplaying = FALSE;

static COMMAND  mStartSessionCommand = {
  .Verb    = u"start",
  .Options = {
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    SESSION_TARGET_SLOT,
    TARGET_SLOT (MODE_TARGET, NULL, TRUE, ValueRequired),
    TARGET_SLOT (TAG_TARGET, NULL, FALSE, ValueRequired),
  },
  .Properties = {},
  .Help       = u"Start a playback or record (PBR) session.",
  .Run        = StartSession,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (TRUE),
};

EFI_STATUS
RegisterStartSessionCommand (
  VOID
  )
{
  return RegisterCommand (&mStartSessionCommand);
}

EFI_STATUS
ExecuteCommand (
  IN const CHAR16  *pLine
  )
{
  COMMAND_INPUT  Input;
  COMMAND        Cmd;
  EFI_STATUS     Status;

  if (pLine == NULL) {
    NVDIMM_DBG ("pCmdInput value is NULL");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (&Input, sizeof (Input));
  ZeroBytes (&Cmd, sizeof (Cmd));
  TokenizeCommandLine (pLine, &Input);
  Status = Parse (&Input, &Cmd);
  if (!EFI_ERROR (Status)) {
    Status = ExecuteParsedCommand (&Cmd);
  }

  FreeCommandValues (&Cmd);
  FreeCommandInput (&Input);
  return Status;
}

EFI_STATUS
ExecuteCommands (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN PBR_PROTOCOL     *pPbr,
  IN UINT32           StartTag
  )
{
  EFI_STATUS  Status;
  EFI_STATUS  Result;
  UINT32      Count;
  UINT32      Index;
  UINT32      TagId;
  CHAR16      *pName;
  CHAR16      *pDescription;

  // Only a session from elsewhere holds a tag that starts a playback; replaying
  // it again from inside would never end.
  if (mReplaying) {
    NVDIMM_WARN ("A replayed command line cannot replay the session again");
    return EFI_ALREADY_STARTED;
  }

  Count  = 0;
  Status = pPbr->PbrGetTagCount (&Count);
  if (EFI_ERROR (Status)) {
    QueueMessage (pPrinterCtx, Status, u"Failed to get the session tag count.");
    return Status;
  }

  Result     = EFI_SUCCESS;
  mReplaying = TRUE;
  for (Index = StartTag; Index < Count; Index++) {
    pName        = NULL;
    pDescription = NULL;
    Status       = pPbr->PbrGetTag (Index, &TagId, &pName, &pDescription, NULL, NULL);
    if (EFI_ERROR (Status)) {
      QueueMessage (pPrinterCtx, Status, ERR_TAG_LOCATION);
      Result = Status;
      break;
    }

    PbrWriteIdSetting (Index + 1);
    if (StrICmp (pName, DRIVER_INITIALIZATION_TAG) == 0) {
      QueueMessage (pPrinterCtx, EFI_SUCCESS, u"Please manually unload and load the driver\n");
      ReleasePool (pName);
      ReleasePool (pDescription);
      break;
    }

    // Replayed from anywhere else than its own tag, the line would read another line's answers.
    Status = pPbr->PbrResetSession (Index);
    if (EFI_ERROR (Status)) {
      QueueMessage (pPrinterCtx, Status, ERR_TAG_LOCATION);
      ReleasePool (pName);
      ReleasePool (pDescription);
      Result = Status;
      break;
    }

    // As the recorded run did: a binding that cannot start runs nothing.
    if (!EFI_ERROR (StartCommandDriverBinding ())) {
      ExecuteCommand (pName);
    }

    Result = NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
    ReleasePool (pName);
    ReleasePool (pDescription);
  }

  mReplaying = FALSE;
  return Result;
}

/// The record branch: a new empty session in record mode, after a confirmation.
static EFI_STATUS
StartRecording (
  IN COMMAND       *pCmd,
  IN PBR_PROTOCOL  *pPbr,
  IN const CHAR16  *pMode,
  IN BOOLEAN       Force
  )
{
  EFI_STATUS  Status;
  PBR_MODE    CurrentMode;
  BOOLEAN     Confirmed;

  Status = pPbr->PbrGetMode (&CurrentMode);
  if (EFI_ERROR (Status)) {
    PrinterSetMsg (pCmd->pPrintCtx, Status, u"Failed to get the current PBR mode.");
    return Status;
  }

  if ((CurrentMode == PBR_MODE_RECORD || CurrentMode == PBR_MODE_PLAYBACK) && !Force) {
    Status = ConfirmSessionChange (pCmd, u"Starting a new session will free previously recorded content.\n",
                                   &Confirmed);
    if (EFI_ERROR (Status) || !Confirmed) {
      return Status;
    }
  }

  Status = pPbr->PbrSetSession (NULL, 0);
  if (EFI_ERROR (Status)) {
    PrinterSetMsg (pCmd->pPrintCtx, Status, CLI_ERR_DRIVER_COMMUNICATION);
    return Status;
  }

  Status = pPbr->PbrSetMode (PBR_MODE_RECORD);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, ERR_MODE_NOT_SET, pMode);
    return Status;
  }

  PbrWriteIdSetting (0);
  PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"Setting to %ls mode.\n", pMode);
  return EFI_SUCCESS;
}

/**
  The playback branches. "-tag" is read before anything changes: a value
  that is no tag number must not leave the session in playback mode.
**/
static EFI_STATUS
StartPlayback (
  IN COMMAND       *pCmd,
  IN PBR_PROTOCOL  *pPbr,
  IN const CHAR16  *pMode,
  IN BOOLEAN       Manual,
  IN const CHAR16  *pTag OPTIONAL
  )
{
  EFI_STATUS  Status;
  UINT64      TagValue;
  UINT32      Tag;

  Tag = 0;
  if (pTag != NULL) {
    if (!GetU64FromString (pTag, &TagValue) || TagValue > MAX_UINT32) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, CLI_ERR_INTERNAL_ERROR);
      return EFI_INVALID_PARAMETER;
    }

    Tag = (UINT32)TagValue;
  }

  if (Manual) {
    PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"Setting to %ls mode.\n", pMode);
    Status = pPbr->PbrResetSession (0);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"Failed to set the current tag location.");
      return Status;
    }
  }

  Status = pPbr->PbrSetMode (PBR_MODE_PLAYBACK);
  if (Status == EFI_NOT_READY) {
    QueueMessage (pCmd, Status, u"Failed to configure the playback mode.  No PBR session loaded.");
    return Status;
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, ERR_MODE_NOT_SET, pMode);
    return Status;
  }

  Status = pPbr->PbrResetSession (Tag);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to reset the session.");
    return Status;
  }

  PbrWriteIdSetting (Tag);
  if (!Manual) {
    // Each later command line of a manual playback replays its own tag instead.
    Status = ExecuteCommands (pCmd->pPrintCtx, pPbr, Tag);
  }

  return Status;
}

EFI_STATUS
StartSession (
  IN COMMAND  *pCmd
  )
{
  PBR_PROTOCOL  *pPbr;
  const CHAR16  *pMode;
  EFI_STATUS    Status;
  BOOLEAN       Force;
  BOOLEAN       Manual;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  Status = BeginSessionCommand (pCmd, TRUE, &pPbr);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Force = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT);
  pMode = GetTargetValue (pCmd, MODE_TARGET);
  if (pMode == NULL || pMode[0] == u'\0') {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, CLI_ERR_INTERNAL_ERROR);
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  if (StrICmp (pMode, MODE_RECORD) == 0) {
    Status = StartRecording (pCmd, pPbr, pMode, Force);
    goto Finish;
  }

  Manual = StrICmp (pMode, MODE_PLAYBACK_MANUAL) == 0;
  if (!Manual && StrICmp (pMode, MODE_PLAYBACK) != 0) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Unknown PBR mode.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  Status = StartPlayback (pCmd, pPbr, pMode, Manual, GetTargetValue (pCmd, TAG_TARGET));

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  return Status;
}
