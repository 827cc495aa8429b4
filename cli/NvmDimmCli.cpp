#include <cli/NvmDimmCli.h>

#include <Library/BaseLib.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/Help.h>
#include <cli/commands/CreateGoalCommand.h>
#include <cli/commands/DeleteGoalCommand.h>
#include <cli/commands/DeletePcdCommand.h>
#include <cli/commands/DumpDebugCommand.h>
#include <cli/commands/DumpGoalCommand.h>
#include <cli/commands/DumpSessionCommand.h>
#include <cli/commands/DumpSupportCommand.h>
#include <cli/commands/LoadCommand.h>
#include <cli/commands/LoadGoalCommand.h>
#include <cli/commands/LoadSessionCommand.h>
#include <cli/commands/SetDimmCommand.h>
#include <cli/commands/SetPreferencesCommand.h>
#include <cli/commands/SetSensorCommand.h>
#include <cli/commands/ShowAcpiCommand.h>
#include <cli/commands/ShowCapCommand.h>
#include <cli/commands/ShowCelCommand.h>
#include <cli/commands/ShowDimmsCommand.h>
#include <cli/commands/ShowErrorCommand.h>
#include <cli/commands/ShowFirmwareCommand.h>
#include <cli/commands/ShowGoalCommand.h>
#include <cli/commands/ShowMemoryResourcesCommand.h>
#include <cli/commands/ShowPcdCommand.h>
#include <cli/commands/ShowPerformanceCommand.h>
#include <cli/commands/ShowPreferencesCommand.h>
#include <cli/commands/ShowRegionsCommand.h>
#include <cli/commands/ShowSensorCommand.h>
#include <cli/commands/ShowSessionCommand.h>
#include <cli/commands/ShowSocketsCommand.h>
#include <cli/commands/ShowSystemCapabilitiesCommand.h>
#include <cli/commands/ShowTopologyCommand.h>
#include <cli/commands/StartDiagnosticCommand.h>
#include <cli/commands/StartSessionCommand.h>
#include <cli/commands/StopSessionCommand.h>
#include <common/Pbr.h>
#include <common/PbrRecords.h>
#include <common/Printer.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <core/TransportAttribs.h>
#include <core/FwCmdTransport.h>
#include <driver/NvmDimmDriver.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/ShellParameters.h>

BOOLEAN  gHelpRequested     = FALSE;
BOOLEAN  gFullHelpRequested = FALSE;
UINT32   gNvmApiNotAdmin    = 0;

/// Byte copy of the last parsed command; nothing reads it.
static COMMAND  gNvmApiLastCommand;

/// Tag signature of a recorded command line.
#define PBR_COMMAND_TAG_SIG  SIGNATURE_32 ('P', 'B', 'D', 'C')

typedef EFI_STATUS (*REGISTER_COMMAND_FUNCTION) (VOID);

/// The registry's order. Each command's file registers its own template.
static const REGISTER_COMMAND_FUNCTION  mRegisterFunctions[] = {
  RegisterHelpCommand,
  RegisterVersionCommand,
  RegisterShowTopologyCommand,
  RegisterShowSocketsCommand,
  RegisterShowDimmsCommand,
  RegisterShowMemoryResourcesCommand,
  RegisterShowSystemCapabilitiesCommand,
  RegisterCreateGoalCommand,
  RegisterShowGoalCommand,
  RegisterDumpGoalCommand,
  RegisterLoadGoalCommand,
  RegisterDeleteGoalCommand,
  RegisterSetDimmCommand,
  RegisterShowRegionsCommand,
  RegisterShowSensorCommand,
  RegisterSetSensorCommand,
  RegisterShowPerformanceCommand,
  RegisterShowFirmwareCommand,
  RegisterLoadCommand,
  RegisterShowPreferencesCommand,
  RegisterSetPreferencesCommand,
  RegisterDumpSupportCommand,
  RegisterStartDiagnosticCommand,
  RegisterShowErrorCommand,
  RegisterDumpDebugCommand,
  RegisterShowAcpiCommand,
  RegisterShowPcdCommand,
  RegisterDeletePcdCommand,
  RegisterShowCapCommand,
  RegisterShowCelCommand,
  RegisterStartSessionCommand,
  RegisterDumpSessionCommand,
  RegisterLoadSessionCommand,
  RegisterShowSessionCommand,
  RegisterStopSessionCommand,
};

EFI_STATUS
RegisterCommands (
  VOID
  )
{
  EFI_STATUS  Status;
  UINTN       Index;

  for (Index = 0; Index < ARRAY_SIZE (mRegisterFunctions); Index++) {
    Status = mRegisterFunctions[Index]();
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  return EFI_SUCCESS;
}

static BOOLEAN
IsHelpWord (
  IN const CHAR16  *pText
  )
{
  return StrICmp (pText, HELP_VERB) == 0 || StrICmp (pText, HELP_OPTION) == 0 ||
         StrICmp (pText, HELP_OPTION_SHORT) == 0;
}

VOID
NormalizeHelpArguments (
  IN OUT CHAR16         **ppTokens,
  IN OUT COMMAND_INPUT  *pInput
  )
{
  UINT32   Index;
  UINT32   Kept;
  CHAR16   *pHelpToken;

  gHelpRequested     = FALSE;
  gFullHelpRequested = FALSE;
  if (ppTokens == NULL || pInput == NULL || pInput->TokenCount == 0) {
    return;
  }

  if (IsHelpWord (ppTokens[0])) {
    gHelpRequested     = TRUE;
    gFullHelpRequested = TRUE;
    for (Index = 1; Index < pInput->TokenCount; Index++) {
      ReleasePool (ppTokens[Index]);
      ppTokens[Index] = NULL;
    }

    pInput->TokenCount = 1;
    return;
  }

  // The first help word becomes "-h" right after the verb; the others go.
  pHelpToken = NULL;
  Kept       = 1;
  for (Index = 1; Index < pInput->TokenCount; Index++) {
    if (!IsHelpWord (ppTokens[Index])) {
      ppTokens[Kept++] = ppTokens[Index];
      continue;
    }

    gHelpRequested = TRUE;
    if (pHelpToken == NULL) {
      // Every help word has room for the three characters of "-h".
      pHelpToken = ppTokens[Index];
      StrCpyS (pHelpToken, StrLength (pHelpToken) + 1, HELP_OPTION_SHORT);
    } else {
      ReleasePool (ppTokens[Index]);
    }
  }

  if (pHelpToken != NULL) {
    for (Index = Kept; Index > 1; Index--) {
      ppTokens[Index] = ppTokens[Index - 1];
    }

    ppTokens[1] = pHelpToken;
    Kept++;
  }

  for (Index = Kept; Index < pInput->TokenCount; Index++) {
    ppTokens[Index] = NULL;
  }

  pInput->TokenCount = Kept;
}

EFI_STATUS
ExecuteParsedCommand (
  IN COMMAND  *pCmd
  )
{
  EFI_STATUS  Status;
  BOOLEAN     OwnsContext;

  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  OwnsContext = FALSE;
  if (pCmd->PrinterControlled) {
    if (pCmd->pPrintCtx == NULL) {
      Status = PrinterCreateCtx (&pCmd->pPrintCtx);
      if (EFI_ERROR (Status)) {
        return Status;
      }

      OwnsContext = TRUE;
      Status      = SetOutputFormatFromOption (pCmd->pPrintCtx, pCmd);
      if (EFI_ERROR (Status)) {
        PrinterDestroyCtx (pCmd->pPrintCtx);
        pCmd->pPrintCtx = NULL;
        return Status;
      }
    }
  } else {
    pCmd->pPrintCtx = NULL;
  }

  Status = pCmd->Run == NULL ? EFI_INVALID_PARAMETER : pCmd->Run (pCmd);

  if (OwnsContext) {
    PrinterDestroyCtx (pCmd->pPrintCtx);
    pCmd->pPrintCtx = NULL;
  }

  return Status;
}

EFI_STATUS
NvmStatusToEfiStatus (
  IN NVM_STATUS  Code
  )
{
  switch (Code) {
    case 0: case 1: case 61: case 76: case 94: case 95: case 96: case 97: case 98: case 101: case 127:
    case 182: case 318: case 319: case 323:
      return EFI_SUCCESS;
    case 5: case 30: case 31: case 32: case 34: case 62: case 70: case 71: case 72: case 73: case 74:
    case 121: case 123: case 126: case 168: case 171: case 174: case 183:
      return EFI_INVALID_PARAMETER;
    case 11: case 13: case 17: case 18: case 19: case 111: case 122: case 177:
      return EFI_NOT_FOUND;
    case 35: case 36: case 37: case 41: case 43:
      return EFI_ACCESS_DENIED;
    case 68:
      return EFI_ALREADY_STARTED;
    case 75: case 93: case 290:
      return EFI_UNSUPPORTED;
    case 175: case 184:
      return EFI_OUT_OF_RESOURCES;
    case 320:
      return EFI_NOT_STARTED;
    default:
      return EFI_ABORTED;
  }
}

VOID
nvm_save_last_command (
  IN const COMMAND  *pCmd
  )
{
  if (pCmd != NULL) {
    CopyBytes (&gNvmApiLastCommand, pCmd, sizeof (gNvmApiLastCommand));
  }
}

/**
  The recording mode of the session: 0 when the service cannot be opened.

  @retval EFI_SUCCESS  *pMode holds the mode.
  @retval others       The mode could not be read ("Failed to get the current
                       PBR mode." printed).
**/
static EFI_STATUS
GetPbrMode (
  OUT PBR_MODE  *pMode
  )
{
  PBR_PROTOCOL  *pPbr;
  EFI_STATUS    Status;

  *pMode = PBR_MODE_NORMAL;
  Status = OpenNvmDimmProtocol (gPbrProtocolGuid, (VOID **)&pPbr, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_DBG ("Failed to open the PBR protocol, error = 0x%x", Status);
    return EFI_SUCCESS;
  }

  Status = pPbr->PbrGetMode (pMode);
  if (EFI_ERROR (Status)) {
    PrintToOutput (u"Failed to get the current PBR mode.\n");
    *pMode = PBR_MODE_NORMAL;
  }

  return Status;
}

/**
  Transport defaults of every command line: automatic, unless the
  preferences turn DDRT or the large payload off.

  @retval EFI_SUCCESS    Set, or the protocol is not there.
  @retval others         The protocol could not be opened or refused them.
**/
static EFI_STATUS
SetDefaultProtocolAndPayloadSizeOptions (
  VOID
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  FIS_TRANSPORT_ATTRIBS    Attribs;
  EFI_STATUS               Status;

  Attribs.Protocol    = FisTransportAuto;
  Attribs.PayloadSize = FisPayloadAuto;
  if (ConfigIsDdrtProtocolDisabled ()) {
    Attribs.Protocol    = FisTransportSmbus;
    Attribs.PayloadSize = FisPayloadSmall;
  } else if (ConfigIsLargePayloadDisabled ()) {
    Attribs.PayloadSize = FisPayloadSmall;
  }

  Status = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Status = pNvmDimmConfigProtocol->SetFisTransportAttributes (pNvmDimmConfigProtocol, Attribs);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failure with %s. RC: %d",
                "pNvmDimmConfigProtocol->SetFisTransportAttributes(pNvmDimmConfigProtocol, Attribs)", Status);
  }

  return Status;
}

/// Tags the command line in a recording, or moves a playback to its tag.
static VOID
TagPbrCommandLine (
  IN PBR_MODE      Mode,
  IN const CHAR16  *pCmdLine,
  IN EFI_STATUS    ParseStatus
  )
{
  PBR_PROTOCOL  *pPbr;
  CHAR16        StatusText[16];
  UINT32        TagIndex;
  EFI_STATUS    Status;

  if (Mode == PBR_MODE_RECORD) {
    UnicodeSFormat (StatusText, sizeof (StatusText), u"%d", (INT32)ParseStatus);
    if (EFI_ERROR (OpenNvmDimmProtocol (gPbrProtocolGuid, (VOID **)&pPbr, NULL))) {
      PrintToOutput (CLI_ERR_DRIVER_COMMUNICATION u"  Failed to obtain PBR protocol.\n");
      return;
    }

    Status = pPbr->PbrSetTag (PBR_COMMAND_TAG_SIG, pCmdLine, StatusText, NULL);
    if (EFI_ERROR (Status)) {
      PrintToOutput (u"Failed to set the current tag location.\n");
    }

    return;
  }

  PbrReadIdSetting (&TagIndex, 0);
  if (EFI_ERROR (OpenNvmDimmProtocol (gPbrProtocolGuid, (VOID **)&pPbr, NULL))) {
    PrintToOutput (CLI_ERR_DRIVER_COMMUNICATION u"  Failed to obtain PBR protocol.\n");
    return;
  }

  Status = pPbr->PbrResetSession (TagIndex);
  if (EFI_ERROR (Status)) {
    PrintToOutput (u"Failed to set the current tag location.\n");
  }

  PbrWriteIdSetting (TagIndex + 1);
}

EFI_STATUS
StartCommandDriverBinding (
  VOID
  )
{
  EFI_STATUS  Status;
  CHAR16      *pMessage;

  Status = NvmDimmDriverDriverBindingStart (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Issue with driver initialization");
    pMessage = GetStatusCodeMessage (NULL, MapEfiStatusToNvmStatus (Status));
    PrintToOutput (u"%ls\n", pMessage != NULL ? pMessage : u"");
    ReleasePool (pMessage);
  }

  return Status;
}

/**
  Runs a matched command between driver binding start and stop. A binding
  that is already running (library start for the exported functions) is used
  as it is and left running.
**/
static EFI_STATUS
RunCommandWithDriverBinding (
  IN COMMAND  *pCmd
  )
{
  EFI_STATUS  Status;
  BOOLEAN     ManageBinding;

  ManageBinding = !pCmd->ExcludeDriverBinding && !gCliFastMode && gNvmApiNotAdmin == 0 &&
                  !(gNvmDimmData != NULL && gNvmDimmData->ControllerHandle != NULL);
  if (!ManageBinding) {
    return ExecuteParsedCommand (pCmd);
  }

  Status = StartCommandDriverBinding ();
  if (!EFI_ERROR (Status)) {
    Status = ExecuteParsedCommand (pCmd);
  }

  NvmDimmDriverDriverBindingStop (&gNvmDimmDriverDriverBinding, NVMDIMM_CONTROLLER_HANDLE, 0, NULL);
  return Status;
}

/// Joins Argv[1..] into one line, each argument followed by a blank.
static CHAR16 *
JoinArguments (
  VOID
  )
{
  CHAR16  *pLine;
  UINTN   Length;
  UINTN   Used;
  UINTN   ArgLength;
  UINTN   Index;

  Length = 1;
  for (Index = 1; Index < gShellParameters->Argc; Index++) {
    Length += StrLength (gShellParameters->Argv[Index]) + 1;
  }

  pLine = (CHAR16 *)AllocateZeroPool (Length * sizeof (CHAR16));
  if (pLine == NULL) {
    return NULL;
  }

  Used = 0;
  for (Index = 1; Index < gShellParameters->Argc; Index++) {
    ArgLength = StrLength (gShellParameters->Argv[Index]);
    CopyBytes (pLine + Used, gShellParameters->Argv[Index], ArgLength * sizeof (CHAR16));
    Used         += ArgLength;
    pLine[Used++] = u' ';
  }

  return pLine;
}

EFI_STATUS
EFIAPI
UefiMain (
  IN EFI_HANDLE  ImageHandle,
  IN VOID        *pSystemTable OPTIONAL
  )
{
  COMMAND_INPUT  Input;
  COMMAND        Cmd;
  PBR_MODE       PbrMode;
  CHAR16         *pCmdLine;
  BOOLEAN        HelpForShowHelp;
  EFI_STATUS     Status;
  UINTN          Index;

  (VOID)ImageHandle;
  (VOID)pSystemTable;
  ZeroBytes (&Input, sizeof (Input));
  ZeroBytes (&Cmd, sizeof (Cmd));
  PbrMode         = PBR_MODE_NORMAL;
  pCmdLine        = NULL;
  HelpForShowHelp = FALSE;

  if (gShellParameters == NULL || gShellParameters->Argv == NULL) {
    NVDIMM_WARN ("Shell interface and parameters protocols do not exist");
    return EFI_UNSUPPORTED;
  }

  gHelpRequested     = FALSE;
  gFullHelpRequested = FALSE;
  for (Index = 1; Index < gShellParameters->Argc; Index++) {
    if (IsHelpWord (gShellParameters->Argv[Index])) {
      gHelpRequested = TRUE;
      if (gShellParameters->Argc == 2) {
        gFullHelpRequested = TRUE;
      }
    }
  }

  if (gShellParameters->Argc <= 1) {
    gHelpRequested     = TRUE;
    gFullHelpRequested = TRUE;
  }

  if (!gHelpRequested) {
    Status = GetPbrMode (&PbrMode);
    if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
      return Status;
    }

    if (PbrMode == PBR_MODE_RECORD) {
      PrintToOutput (u"Warning - Executing in recording mode!\n\n");
    } else if (PbrMode == PBR_MODE_PLAYBACK) {
      PrintToOutput (u"Warning - Executing in playback mode!\n\n");
    }

    Status = SetDefaultProtocolAndPayloadSizeOptions ();
    if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
      return Status;
    }
  }

  Status = (gNvmApiNotAdmin != 0 && !gHelpRequested) ? RegisterVersionCommand () : RegisterCommands ();
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (gShellParameters->Argc <= 1 || gFullHelpRequested) {
    Status = showHelp (NULL);
    goto Finish;
  }

  pCmdLine = JoinArguments ();
  if (pCmdLine != NULL) {
    TokenizeCommandLine (pCmdLine, &Input);
  }

  if (pCmdLine == NULL || Input.ppTokens == NULL) {
    PrintToOutput (CLI_ERR_OUT_OF_MEMORY u"\n");
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  NormalizeHelpArguments (Input.ppTokens, &Input);
  if (gFullHelpRequested) {
    Status = showHelp (NULL);
    goto Finish;
  }

  Status = Parse (&Input, &Cmd);

  if (!gHelpRequested && PbrMode != PBR_MODE_NORMAL && !Cmd.ExcludeDriverBinding) {
    TagPbrCommandLine (PbrMode, pCmdLine, Status);
  }

  if (EFI_ERROR (Status)) {
    PrintSyntaxError (GetSyntaxError (), IsEsxOutputRequested ());
  } else if (Cmd.ShowHelp) {
    showHelp (&Cmd);
    HelpForShowHelp = TRUE;
  } else {
    Status = RunCommandWithDriverBinding (&Cmd);
  }

  nvm_save_last_command (&Cmd);
  FreeCommandValues (&Cmd);

Finish:
  FreeCommandInput (&Input);
  UnregisterCommands ();
  ReleasePool (pCmdLine);

  // A known verb whose line matched no command.
  if (HelpForShowHelp && !gHelpRequested && !gFullHelpRequested && Status == EFI_SUCCESS) {
    return EFI_INVALID_PARAMETER;
  }

  return Status;
}
