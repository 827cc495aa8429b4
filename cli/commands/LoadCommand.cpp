#include <cli/commands/LoadCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Uefi/BootServices.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <driver/FwUpdateOps.h>
#include <driver/NvmDimmDriver.h>
#include <shim/BootServices.h>
#include <shim/Console.h>

#define SOURCE_OPTION         u"-source"
#define EXAMINE_OPTION        u"-examine"
#define EXAMINE_OPTION_SHORT  u"-x"
#define RECOVER_OPTION        u"-recover"

/// The long operation of a firmware update.
#define FW_UPDATE_OPCODE      0x09
#define FW_UPDATE_SUB_OPCODE  0x00

/// States of a module while the staging is awaited.
#define FW_STAGE_STATE_PENDING   253
#define FW_STAGE_STATE_ERROR     255

/// The progress timer's period: one second in 100-ns units.
#define PROGRESS_TIMER_PERIOD  10000000

static COMMAND  mLoadCommand = {
  .Verb    = u"load",
  .Options = {
    OPTION_SLOT (u"", SOURCE_OPTION, u"path", u"Firmware Image required to use Firmware Update.", ValueRequired),
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OPTION_SLOT (EXAMINE_OPTION_SHORT, EXAMINE_OPTION, NULL, u"Test the provided firmware image for compatibility",
                 ValueEmpty),
    OPTION_SLOT (FORCE_OPTION_SHORT, FORCE_OPTION, NULL, u"Suppress confirmations", ValueEmpty),
    OPTION_SLOT (u"", RECOVER_OPTION, NULL, u"Run update on non-functional PMem modules only (deprecated)", ValueEmpty),
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", TRUE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Update the firmware on one or more PMem modules.", Load),
};

EFI_STATUS
RegisterLoadCommand (
  VOID
  )
{
  return RegisterCommand (&mLoadCommand);
}

BOOLEAN
FwHasBeenStaged (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN UINT16                   DimmID
  )
{
  DIMM_INFO         DimmInfo;
  FIRMWARE_VERSION  *pStaged;
  EFI_STATUS        Status;

  (VOID)pCmd;
  ZeroBytes (&DimmInfo, sizeof (DimmInfo));
  Status = pNvmDimmConfigProtocol->GetDimm (pNvmDimmConfigProtocol, DimmID, DIMM_INFO_CATEGORY_FW_IMAGE_INFO, &DimmInfo);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failure with %s. RC: %d", "pNvmDimmConfigProtocol->GetDimm", Status);
    return FALSE;
  }

  pStaged = &DimmInfo.StagedFwVersion;
  return pStaged->FwProduct != 0 || pStaged->FwRevision != 0 || pStaged->FwSecurityVersion != 0 ||
         pStaged->FwBuild != 0;
}

/// The code of a firmware update whose long operation ended in Result.
static NVM_STATUS
FailedStageCode (
  IN EFI_STATUS  Result
  )
{
  switch (Result) {
    case EFI_DEVICE_ERROR:
      return NVM_ERR_DEVICE_ERROR;
    case EFI_UNSUPPORTED:
      return NVM_ERR_UNSUPPORTED_COMMAND;
    case EFI_SECURITY_VIOLATION:
      return NVM_ERR_FW_UPDATE_AUTH_FAILURE;
    case EFI_ABORTED:
      return NVM_ERR_LONG_OP_ABORTED;
    default:
      return NVM_ERR_LONG_OP_UNKNOWN;
  }
}

/**
  The running long operation of a module.

  @retval TRUE   It is the firmware update; *pResult holds its result.
  @retval FALSE  Another operation, or none could be read.
**/
static BOOLEAN
ReadFwUpdateLongOp (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  UINT16                   DimmID,
  OUT EFI_STATUS               *pResult
  )
{
  UINT8  Opcode;
  UINT8  SubOpcode;

  Opcode    = 0;
  SubOpcode = 0;
  *pResult  = EFI_SUCCESS;
  if (EFI_ERROR (pNvmDimmConfigProtocol->GetLongOpStatus (pNvmDimmConfigProtocol, DimmID, &Opcode, &SubOpcode, NULL,
                                                          NULL, pResult)))
  {
    return FALSE;
  }

  return Opcode == FW_UPDATE_OPCODE && SubOpcode == FW_UPDATE_SUB_OPCODE;
}

EFI_STATUS
BlockForFwStage (
  IN     COMMAND                  *pCmd,
  IN OUT COMMAND_STATUS           *pCommandStatus,
  IN     NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN OUT EFI_STATUS               *pReturnCodes,
  IN OUT NVM_STATUS               *pNvmCodes,
  IN     const DIMM_INFO          *pDimms,
  IN     UINT32                   DimmCount
  )
{
  BOOLEAN     Done[MAX_DIMMS];
  EFI_STATUS  State[MAX_DIMMS];
  EFI_STATUS  Result;
  UINT32      Index;
  UINT32      Pending;
  UINT32      Pass;
  BOOLEAN     AllDone;

  if (DimmCount > MAX_DIMMS) {
    NVDIMM_DBG ("Number of target DIMMs is greater than max DIMMs number.");
    return EFI_SUCCESS;
  }

  Pending = 0;
  for (Index = 0; Index < DimmCount; Index++) {
    Done[Index]  = FALSE;
    State[Index] = FW_STAGE_STATE_PENDING;
    if (EFI_ERROR (pReturnCodes[Index])) {
      NVDIMM_DBG ("Error with FW stage on dimm %d: an existing error exists - NvmCode=[%d], ReturnCode=[%d]",
                  pDimms[Index].DimmHandle, pNvmCodes[Index], pReturnCodes[Index]);
      Done[Index]  = TRUE;
      State[Index] = FW_STAGE_STATE_ERROR;
      continue;
    }

    Pending++;
    if (ReadFwUpdateLongOp (pNvmDimmConfigProtocol, pDimms[Index].DimmID, &Result)) {
      State[Index] = Result;
    }
  }

  if (Pending == 0) {
    NVDIMM_DBG ("No DIMMs have images expected to stage. Exiting.");
    return EFI_SUCCESS;
  }

  for (Pass = 0; Pass < FW_STAGE_POLL_COUNT; Pass++) {
    AllDone = TRUE;
    for (Index = 0; Index < DimmCount; Index++) {
      if (Done[Index] || State[Index] == FW_STAGE_STATE_ERROR) {
        continue;
      }

      if (FwHasBeenStaged (pCmd, pNvmDimmConfigProtocol, pDimms[Index].DimmID)) {
        NVDIMM_DBG ("FW stage detected for dimm %d", pDimms[Index].DimmHandle);
        pNvmCodes[Index]    = NVM_SUCCESS_FW_RESET_REQUIRED;
        pReturnCodes[Index] = EFI_SUCCESS;
        SetObjStatusForDimmInfo (pCommandStatus, &pDimms[Index], NVM_SUCCESS_FW_RESET_REQUIRED, TRUE);
        Done[Index]  = TRUE;
        State[Index] = 0;
        continue;
      }

      // EFI_NO_RESPONSE: the update still runs.
      if (ReadFwUpdateLongOp (pNvmDimmConfigProtocol, pDimms[Index].DimmID, &Result) && Result != EFI_SUCCESS &&
          Result != EFI_NO_RESPONSE)
      {
        NVDIMM_DBG ("Error with FW stage on dimm %d: Long operation failed - LongOpEfiStatus=[%d]",
                    pDimms[Index].DimmHandle, Result);
        pNvmCodes[Index]    = FailedStageCode (Result);
        pReturnCodes[Index] = Result;
        SetObjStatusForDimmInfo (pCommandStatus, &pDimms[Index], pNvmCodes[Index], TRUE);
        Done[Index] = TRUE;
        continue;
      }

      AllDone = FALSE;
    }

    if (AllDone) {
      break;
    }

    gBootServices->Stall (FW_STAGE_POLL_MICROSECONDS);
  }

  Result = EFI_SUCCESS;
  for (Index = 0; Index < DimmCount; Index++) {
    if (!Done[Index]) {
      NVDIMM_DBG ("Error with FW stage on dimm %d: Long operation status unknown, image never staged",
                  pDimms[Index].DimmHandle);
      pNvmCodes[Index]    = NVM_ERR_FW_IMAGE_REJECTED;
      pReturnCodes[Index] = EFI_ABORTED;
      SetObjStatusForDimmInfo (pCommandStatus, &pDimms[Index], NVM_ERR_FW_IMAGE_REJECTED, TRUE);
      Result = EFI_ABORTED;
    }
  }

  return Result;
}

/**
  The modules to load: those the "-dimm" value names, in its order, else
  every module (functional or not) in list order.

  @retval EFI_SUCCESS  *ppTargets holds *pTargetCount records.
  @retval others       The value is refused, or out of memory (message queued).
**/
static EFI_STATUS
SelectTargets (
  IN  COMMAND          *pCmd,
  IN  const DIMM_INFO  *pDimms,
  IN  UINT32           DimmCount,
  OUT DIMM_INFO        **ppTargets,
  OUT UINT32           *pTargetCount
  )
{
  const CHAR16  *pDimmValue;
  UINT16        *pDimmIds;
  UINT32        DimmIdCount;
  UINT32        Index;
  UINT32        Handle;
  UINT32        Position;
  EFI_STATUS    Status;

  *ppTargets    = NULL;
  *pTargetCount = 0;
  pDimmValue    = GetTargetValue (pCmd, DIMM_TARGET);
  if (pDimmValue == NULL || pDimmValue[0] == u'\0') {
    *ppTargets = (DIMM_INFO *)AllocateCopyOfPool (sizeof (DIMM_INFO) * DimmCount, pDimms);
    if (*ppTargets == NULL) {
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      return EFI_OUT_OF_RESOURCES;
    }

    *pTargetCount = DimmCount;
    return EFI_SUCCESS;
  }

  pDimmIds    = NULL;
  DimmIdCount = 0;
  Status      = GetDimmIdsFromString (pCmd, pDimmValue, pDimms, DimmCount, &pDimmIds, &DimmIdCount);
  if (EFI_ERROR (Status) || pDimmIds == NULL) {
    NVDIMM_WARN ("Failed on GetDimmIdsFromString");
    ReleasePool (pDimmIds);
    return EFI_ERROR (Status) ? Status : EFI_INVALID_PARAMETER;
  }

  *ppTargets = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * DimmIdCount);
  if (*ppTargets == NULL) {
    ReleasePool (pDimmIds);
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < DimmIdCount; Index++) {
    // Every id came from these records.
    if (!EFI_ERROR (GetDimmHandleByDimmId (pDimmIds[Index], pDimms, DimmCount, &Handle, &Position))) {
      CopyBytes (&(*ppTargets)[*pTargetCount], &pDimms[Position], sizeof (DIMM_INFO));
      (*pTargetCount)++;
    }
  }

  ReleasePool (pDimmIds);
  return EFI_SUCCESS;
}

/**
  Asks whether a downgrade is wanted on one module and, on yes, sends the
  image with force.

  @retval EFI_SUCCESS  Asked; *pReturnCode and *pNvmCode hold the outcome.
  @retval others       The module's handle or identifier could not be found;
                       the command ends.
**/
static EFI_STATUS
ConfirmDowngrade (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN     const DIMM_INFO          *pDimms,
  IN     UINT32                   DimmCount,
  IN     const DIMM_INFO          *pTarget,
  IN     const CHAR16             *pSource,
  IN     BOOLEAN                  Recover,
  IN     FW_IMAGE_INFO            *pFwImageInfo,
  IN OUT COMMAND_STATUS           *pCommandStatus,
  OUT    EFI_STATUS               *pReturnCode,
  OUT    NVM_STATUS               *pNvmCode
  )
{
  CHAR16      DimmIdText[MAX_DIMM_UID_LENGTH];
  UINT16      DimmId;
  UINT32      Handle;
  UINT32      Position;
  BOOLEAN     Confirmed;
  EFI_STATUS  Status;

  Status = GetDimmHandleByDimmId (pTarget->DimmID, pDimms, DimmCount, &Handle, &Position);
  if (EFI_ERROR (Status)) {
    NVDIMM_DBG ("Failed to get dimm handle");
    return Status;
  }

  Status = GetPreferredDimmIdString (Handle, pDimms[Position].DimmUid, DimmIdText, ARRAY_SIZE (DimmIdText));
  if (EFI_ERROR (Status)) {
    *pNvmCode = NVM_ERR_INVALID_PARAMETER;
    SetObjStatusForDimmInfo (pCommandStatus, pTarget, NVM_ERR_INVALID_PARAMETER, TRUE);
    return Status;
  }

  PrintToStdout (u"Downgrade firmware on PMem module %ls?\n", DimmIdText);
  Confirmed = FALSE;
  if (EFI_ERROR (PromptYesNo (&Confirmed)) || !Confirmed) {
    *pNvmCode    = NVM_INFO_FW_UNCHANGED;
    *pReturnCode = EFI_ABORTED;
    SetObjStatusForDimmInfo (pCommandStatus, pTarget, NVM_INFO_FW_UNCHANGED, TRUE);
    return EFI_SUCCESS;
  }

  DimmId       = pTarget->DimmID;
  *pReturnCode = pNvmDimmConfigProtocol->UpdateFw (pNvmDimmConfigProtocol, &DimmId, 1, pSource, NULL, FALSE, TRUE,
                                                   Recover, FALSE, pFwImageInfo, pCommandStatus);
  *pNvmCode = pCommandStatus->GeneralStatus;
  return EFI_SUCCESS;
}

/// TRUE when the module's object in the status carries any code.
static BOOLEAN
HasObjectStatus (
  IN COMMAND_STATUS   *pCommandStatus,
  IN const DIMM_INFO  *pTarget
  )
{
  const OBJECT_STATUS  *pObject = GetObjectStatus (pCommandStatus, pTarget->DimmHandle);

  if (pObject == NULL) {
    return FALSE;
  }
  for (UINT32 Word = 0; Word < ARRAY_SIZE (pObject->StatusBits); Word++) {
    if (pObject->StatusBits[Word] != 0) {
      return TRUE;
    }
  }
  return FALSE;
}

/// The command's result from the module codes; the first error holds
/// against a later image that was already staged.
static EFI_STATUS
ResultOfModules (
  IN     const NVM_STATUS  *pNvmCodes,
  IN     UINT32            TargetCount,
  IN     BOOLEAN           Examine,
  IN OUT COMMAND_STATUS    *pCommandStatus
  )
{
  EFI_STATUS  Result;
  EFI_STATUS  ModuleResult;
  NVM_STATUS  Code;
  UINT32      Index;

  Result = EFI_SUCCESS;
  SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  for (Index = 0; Index < TargetCount; Index++) {
    Code = pNvmCodes[Index];
    if (Examine && Code == NVM_INFO_FW_UNCHANGED) {
      Code = NVM_SUCCESS;
    }

    ModuleResult = NvmStatusToEfiStatus (Code);
    if (!EFI_ERROR (ModuleResult) || (ModuleResult == EFI_ALREADY_STARTED && EFI_ERROR (Result))) {
      continue;
    }

    Result = ModuleResult;
    SetCmdStatus (pCommandStatus, Code);
  }

  return Result;
}

EFI_STATUS
Load (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  DIMM_INFO                *pTargets;
  UINT32                   TargetCount;
  FW_IMAGE_INFO            *pFwImageInfo;
  CHAR16                   *pSource;
  EFI_STATUS               ReturnCodes[MAX_DIMMS];
  NVM_STATUS               NvmCodes[MAX_DIMMS];
  EFI_EVENT                ProgressEvent;
  BOOLEAN                  Examine;
  BOOLEAN                  Force;
  BOOLEAN                  Recover;
  BOOLEAN                  Exists;
  UINT32                   Accepted;
  UINT32                   Index;
  UINT16                   DimmId;
  EFI_STATUS               PrintResult;
  EFI_STATUS               Status;

  ZeroBytes (ReturnCodes, sizeof (ReturnCodes));
  ZeroBytes (NvmCodes, sizeof (NvmCodes));
  if (pCmd != NULL && pCmd->pPrintCtx != NULL) {
    // Text messages appear as they are given, so that they precede the prompts.
    if (pCmd->pPrintCtx->FormatType == PRINTER_OUTPUT_XML) {
      pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_BUFFERED;
    } else {
      pCmd->pPrintCtx->FormatTypeFlags &= ~(UINT64)PRINTER_BUFFERED;
    }
  }

  RecordCommandName (u"LoadFw", 0, NULL);
  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pTargets       = NULL;
  TargetCount    = 0;
  pFwImageInfo   = NULL;
  pSource        = NULL;
  ProgressEvent  = NULL;

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    ProcessCommandPrinter (pCmd->pPrintCtx);
    return Status;
  }

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  pSource = GetOptionValue (pCmd, SOURCE_OPTION);
  if (pSource == NULL) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Error: Wrong file path.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  if (CommandHasOption (pCmd, EXAMINE_OPTION) && CommandHasOption (pCmd, EXAMINE_OPTION_SHORT)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Syntax Error: Options -x and -examine can not be used together.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  if (CommandHasOption (pCmd, FORCE_OPTION) && CommandHasOption (pCmd, FORCE_OPTION_SHORT)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Syntax Error: Options -f and -force can not be used together.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  Examine = CommandHasOption (pCmd, EXAMINE_OPTION) || CommandHasOption (pCmd, EXAMINE_OPTION_SHORT);
  Force   = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT);
  Recover = CommandHasOption (pCmd, RECOVER_OPTION);

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_SMART_AND_HEALTH, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failure with %s. RC: %d", "GetAllDimmList", Status);
    goto Finish;
  }

  if (DimmCount == 0) {
    QueueMessage (pCmd, EFI_NOT_STARTED, u"%ls", u"No PMem modules in the system.");
    Status = EFI_NOT_STARTED;
    goto Finish;
  }

  Status = SelectTargets (pCmd, pDimms, DimmCount, &pTargets, &TargetCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // The per-module results hold MAX_DIMMS modules.
  if (TargetCount > MAX_DIMMS) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_INTERNAL_ERROR);
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // A missing image ends the command before any module is touched.
  Exists = FALSE;
  Status = FileExists (pSource, &Exists);
  if (EFI_ERROR (Status) || !Exists) {
    NVDIMM_DBG ("OpenFile returned: 0x%x.", Status);
    ResetCmdStatus (pCommandStatus, NVM_ERR_FILE_NOT_FOUND);
    Status = NvmStatusToEfiStatus (NVM_ERR_FILE_NOT_FOUND);
    goto PrintStatus;
  }

  pFwImageInfo = (FW_IMAGE_INFO *)AllocateZeroPool (sizeof (FW_IMAGE_INFO));
  if (pFwImageInfo == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_NOT_RUN);
  if (!Examine) {
    PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"Starting update on %d PMem module(s)...", TargetCount);
    ResetOperationProgress ();
    // The emulated boot services make no notifying timers: then there is no progress line.
    if (!EFI_ERROR (gBootServices->CreateEvent (EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, PrintOperationProgress,
                                                pCommandStatus, &ProgressEvent)))
    {
      gBootServices->SetTimer (ProgressEvent, TimerPeriodic, PROGRESS_TIMER_PERIOD);
    } else {
      ProgressEvent = NULL;
    }
  }

  Accepted = 0;
  for (Index = 0; Index < TargetCount; Index++) {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
    if (!Examine && FwHasBeenStaged (pCmd, pNvmDimmConfigProtocol, pTargets[Index].DimmID)) {
      NvmCodes[Index]    = NVM_ERR_FW_ALREADY_STAGED;
      ReturnCodes[Index] = NvmStatusToEfiStatus (NVM_ERR_FW_ALREADY_STAGED);
      SetCmdStatus (pCommandStatus, NVM_ERR_FW_ALREADY_STAGED);
      SetObjStatusForDimmInfo (pCommandStatus, &pTargets[Index], NVM_ERR_FW_ALREADY_STAGED, TRUE);
      continue;
    }

    DimmId             = pTargets[Index].DimmID;
    ReturnCodes[Index] = pNvmDimmConfigProtocol->UpdateFw (pNvmDimmConfigProtocol, &DimmId, 1, pSource, NULL, Examine,
                                                           Force, Recover, FALSE, pFwImageInfo, pCommandStatus);
    NvmCodes[Index] = pCommandStatus->GeneralStatus;

    if (Examine && NvmCodes[Index] == NVM_INFO_FW_UNCHANGED) {
      NvmCodes[Index]    = NVM_SUCCESS;
      ReturnCodes[Index] = EFI_SUCCESS;
    }

    if (!Examine && NvmCodes[Index] == NVM_INFO_FW_UNCHANGED) {
      Status = ConfirmDowngrade (pNvmDimmConfigProtocol, pDimms, DimmCount, &pTargets[Index], pSource, Recover,
                                 pFwImageInfo, pCommandStatus, &ReturnCodes[Index], &NvmCodes[Index]);
      if (EFI_ERROR (Status)) {
        goto CloseTimer;
      }
    }

    // Among several modules, one the operation refused without a status of
    // its own (its firmware information could not be read) still gets its
    // line; an object cannot carry "not run", so it reads as failed. A single
    // module's refusal is the command's own status line.
    if (TargetCount > 1 && EFI_ERROR (NvmStatusToEfiStatus (NvmCodes[Index])) &&
        !HasObjectStatus (pCommandStatus, &pTargets[Index]))
    {
      if (NvmCodes[Index] == NVM_ERR_COMMAND_NOT_RUN) {
        NvmCodes[Index] = NVM_ERR_COMMAND_FAILED;
      }
      SetObjStatusForDimmInfo (pCommandStatus, &pTargets[Index], NvmCodes[Index], TRUE);
    }

    if (!Examine && !EFI_ERROR (ReturnCodes[Index])) {
      Accepted++;
    }
  }

  if (Examine) {
    if (pFwImageInfo->Product != 0 || pFwImageInfo->Revision != 0 || pFwImageInfo->SecurityVersion != 0 ||
        pFwImageInfo->Build != 0)
    {
      PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"%ls: %02d.%02d.%02d.%04d", pSource, pFwImageInfo->Product,
                     pFwImageInfo->Revision, pFwImageInfo->SecurityVersion, pFwImageInfo->Build);
    }
  } else {
    if (ProgressEvent != NULL) {
      gBootServices->CloseEvent (ProgressEvent);
      ProgressEvent = NULL;
    }

    PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"\n");
    if (Accepted > 0) {
      Status = BlockForFwStage (pCmd, pCommandStatus, pNvmDimmConfigProtocol, ReturnCodes, NvmCodes, pTargets,
                                TargetCount);
      if (EFI_ERROR (Status)) {
        goto PrintStatus;
      }
    }
  }

  Status = ResultOfModules (NvmCodes, TargetCount, Examine, pCommandStatus);
  goto PrintStatus;

CloseTimer:
  if (ProgressEvent != NULL) {
    gBootServices->CloseEvent (ProgressEvent);
  }

PrintStatus:
  if (pCmd->pPrintCtx != NULL) {
    pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_BUFFERED;
  }

  PrintResult = PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Load FW", u" on", pCommandStatus);
  if (EFI_ERROR (PrintResult)) {
    NVDIMM_CRIT ("Failed to buffer a command status object! (0x%x)", PrintResult);
  }

Finish:
  FreeCommandStatus (&pCommandStatus);
  ProcessCommandPrinter (pCmd->pPrintCtx);
  ReleasePool (pSource);
  ReleasePool (pFwImageInfo);
  ReleasePool (pTargets);
  ReleasePool (pDimms);
  return Status;
}
