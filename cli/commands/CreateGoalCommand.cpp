#include <cli/commands/CreateGoalCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ImmediateMessage.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/GoalCommandSupport.h>
#include <cli/commands/ShowGoalCommand.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <core/GoalRequest.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>

#define MEMORY_MODE_PROPERTY              u"MemoryMode"
#define PERSISTENT_MEMORY_TYPE_PROPERTY   u"PersistentMemoryType"
#define RESERVED_PROPERTY                 u"Reserved"
#define NAMESPACE_LABEL_VERSION_PROPERTY  u"NamespaceLabelVersion"

#define APP_DIRECT_WORD                   u"AppDirect"
#define APP_DIRECT_NOT_INTERLEAVED_WORD   u"AppDirectNotInterleaved"

#define CREATE_GOAL_OPERATION    u"Create region configuration goal"
#define CREATE_GOAL_PREPOSITION  u" on"

/// Preview entries one call returns at most.
#define MAX_PREVIEW_GOALS  128

#define REQUIRED_VALUE_PROPERTY(PropertyName, ValueHelp)                                             \
  { .Name = PropertyName, .Value = u"", .pValueHelp = ValueHelp, .Required = FALSE,                  \
    .ValueRequirement = ValueRequired }

static COMMAND  mCreateGoalCommand = {
  .Verb    = u"create",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    TARGET_SLOT (GOAL_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties = {
    REQUIRED_VALUE_PROPERTY (MEMORY_MODE_PROPERTY, u"0|%%"),
    REQUIRED_VALUE_PROPERTY (PERSISTENT_MEMORY_TYPE_PROPERTY, APP_DIRECT_WORD u"|" APP_DIRECT_NOT_INTERLEAVED_WORD),
    REQUIRED_VALUE_PROPERTY (RESERVED_PROPERTY, u"0|%%"),
    REQUIRED_VALUE_PROPERTY (NAMESPACE_LABEL_VERSION_PROPERTY, u"1.1|1.2"),
  },
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Provision capacity on one or more PMem modules into regions.", CreateGoal),
};

EFI_STATUS
RegisterCreateGoalCommand (
  VOID
  )
{
  return RegisterCommand (&mCreateGoalCommand);
}

/**
  Reads a percentage property: absent leaves *pPercent as it is.

  @retval TRUE   Absent, or a number up to 100.
  @retval FALSE  Anything else.
**/
static BOOLEAN
ReadPercentProperty (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pName,
  OUT UINT32        *pPercent
  )
{
  UINT64  Value;

  if (CommandHasProperty (pCmd, pName) != EFI_SUCCESS) {
    return TRUE;
  }

  Value = 0;
  if (!GetPropertyUint64 (pCmd, pName, &Value) || Value > 100) {
    return FALSE;
  }

  *pPercent = (UINT32)Value;
  return TRUE;
}

/// The message of a general status the preview reports, formatted with its limit.
static VOID
PrintPreviewWarning (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN NVM_STATUS       Code
  )
{
  CHAR16  *pFormat;

  pFormat = GetStatusCodeMessage (NULL, Code);
  if (pFormat == NULL) {
    return;
  }

  switch (Code) {
    case NVM_WARN_NM_FM_RATIO_LOW:
      PrintMessageAtOnce (pPrinterCtx, pFormat, u"3.6");
      break;
    case NVM_WARN_NM_FM_RATIO_HIGH:
      PrintMessageAtOnce (pPrinterCtx, pFormat, 16);
      break;
    case NVM_WARN_NM_FM_RATIO_LOW_NEWER:
      PrintMessageAtOnce (pPrinterCtx, pFormat, u"2");
      break;
    case NVM_WARN_NM_FM_RATIO_HIGH_NEWER:
      PrintMessageAtOnce (pPrinterCtx, pFormat, 8);
      break;
    default:
      PrintMessageAtOnce (pPrinterCtx, u"%ls", pFormat);
      break;
  }

  ReleasePool (pFormat);
}

/**
  The preview: what the request gives each module, as a table printed at
  once, with the warnings of the mapping.

  @retval EFI_SUCCESS  Shown.
  @retval others       The capacity call failed (its command status printed),
                       or the table could not be made.
**/
static EFI_STATUS
CheckAndConfirmAlignments (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN UINT16                   *pDimmIds OPTIONAL,
  IN UINT32                   DimmIdsCount,
  IN UINT16                   *pSocketIds OPTIONAL,
  IN UINT32                   SocketIdsCount,
  IN UINT8                    PersistentMemType,
  IN UINT32                   VolatilePercent,
  IN UINT32                   ReservedPercent,
  IN UINT16                   DisplayUnit
  )
{
  PRINTER_CONTEXT  *pPrinterCtx;
  COMMAND_STATUS   *pCommandStatus;
  DIMM_GOAL_INFO   *pGoals;
  CHAR16           *pFormat;
  CHAR16           *pText;
  UINT32           ActualPercent;
  UINT32           GoalCount;
  UINT32           TargetCount;
  UINT32           MaxSetsPerDie;
  UINT32           WithFirst;
  UINT32           WithSecond;
  UINT32           Index;
  UINT32           Format;
  UINT64           SavedFlags;
  EFI_STATUS       Status;
  EFI_STATUS       TableStatus;

  pPrinterCtx = pCmd->pPrintCtx;
  if (pNvmDimmConfigProtocol == NULL) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  Status         = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return Status;
  }

  pGoals = (DIMM_GOAL_INFO *)AllocateZeroPool (sizeof (DIMM_GOAL_INFO) * MAX_PREVIEW_GOALS);
  if (pGoals == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    FreeCommandStatus (&pCommandStatus);
    return EFI_OUT_OF_RESOURCES;
  }

  ActualPercent = VolatilePercent;
  GoalCount     = 0;
  TargetCount   = 0;
  MaxSetsPerDie = 0;
  Status        = pNvmDimmConfigProtocol->GetActualRegionsGoalCapacities (
                    pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, PersistentMemType,
                    &ActualPercent, ReservedPercent, 0, pGoals, &GoalCount, &TargetCount, &MaxSetsPerDie,
                    pCommandStatus);
  if (EFI_ERROR (Status)) {
    if (Status == EFI_VOLUME_CORRUPTED) {
      PrintMessageAtOnce (pPrinterCtx, u"%ls", GOAL_ERR_PCD_CORRUPTED);
    }

    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    PrinterSetCommandStatus (pPrinterCtx, Status, CREATE_GOAL_OPERATION, CREATE_GOAL_PREPOSITION, pCommandStatus);
    goto Finish;
  }

  PrintMessageAtOnce (pPrinterCtx, u"%ls", u"The following configuration will be applied:\n");

  // The table comes out now, as text in its table view, before the question.
  TableStatus = ShowGoalPrintTableView (pCmd, pGoals, DisplayUnit, GoalCount);
  if (EFI_ERROR (TableStatus)) {
    QueueMessage (pCmd, TableStatus, u"%ls", CLI_ERR_INTERNAL_ERROR);
  } else if (pPrinterCtx != NULL) {
    SavedFlags                    = pPrinterCtx->FormatTypeFlags;
    pPrinterCtx->FormatTypeFlags  = (SavedFlags & ~(PRINTER_VIEW_LIST | PRINTER_BUFFERED)) | PRINTER_VIEW_TABLE;
    Format                        = pPrinterCtx->FormatType;
    pPrinterCtx->FormatType       = PRINTER_OUTPUT_TEXT;
    ProcessCommandPrinter (pPrinterCtx);
    pPrinterCtx->FormatType       = Format;
    pPrinterCtx->FormatTypeFlags  = SavedFlags;
  }

  if (pCommandStatus->ObjectStatusCount > 0) {
    SavedFlags = (pPrinterCtx != NULL) ? pPrinterCtx->FormatTypeFlags : 0;
    if (pPrinterCtx != NULL) {
      pPrinterCtx->FormatTypeFlags &= ~PRINTER_BUFFERED;
    }

    PrinterSetCommandStatus (pPrinterCtx, EFI_SUCCESS, u"", u"", pCommandStatus);
    if (pPrinterCtx != NULL) {
      pPrinterCtx->FormatTypeFlags = SavedFlags;
    }
  }

  switch (pCommandStatus->GeneralStatus) {
    case NVM_WARN_NM_FM_RATIO_LOW:
    case NVM_WARN_NM_FM_RATIO_HIGH:
    case NVM_WARN_NM_FM_RATIO_LOW_NEWER:
    case NVM_WARN_NM_FM_RATIO_HIGH_NEWER:
    case NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE:
    case NVM_WARN_PMTT_TABLE_NOT_FOUND:
      PrintPreviewWarning (pPrinterCtx, pCommandStatus->GeneralStatus);
      break;
    default:
      break;
  }

  if (ActualPercent > VolatilePercent + 10 || VolatilePercent > ActualPercent + 10) {
    PrintMessageAtOnce (pPrinterCtx, u"\nThe requested goal was adjusted more than 10%% to find a valid configuration.\n");
  }

  if (pCommandStatus->GeneralStatus == NVM_INTERLEAVE_SET_LIMIT_DROPPED && GoalCount > 0) {
    WithFirst  = 0;
    WithSecond = 0;
    for (Index = 0; Index < GoalCount; Index++) {
      WithSecond += (pGoals[Index].AppDirectSize[1] != 0) ? 1 : 0;
      WithFirst  += (pGoals[Index].AppDirectSize[0] != 0) ? 1 : 0;
    }

    pFormat = GetStatusCodeMessage (NULL, (PersistentMemType == PM_TYPE_APPDIRECT)
                                    ? NVM_WARN_INTERLEAVE_SET_LIMIT_REGIONS : NVM_WARN_INTERLEAVE_SET_LIMIT_INACCESSIBLE);
    pText = NULL;
    if (pFormat != NULL) {
      if (PersistentMemType == PM_TYPE_APPDIRECT) {
        pText = CatSPrintNew (pFormat, MaxSetsPerDie, WithSecond);
      } else if (PersistentMemType == PM_TYPE_APPDIRECT_NOT_INTERLEAVED) {
        pText = CatSPrintNew (pFormat, MaxSetsPerDie, TargetCount - WithFirst);
      }
    }

    if (pText != NULL) {
      PrintMessageAtOnce (pPrinterCtx, u"\n%ls\n", pText);
    }

    ReleasePool (pText);
    ReleasePool (pFormat);
  }

  Status = TableStatus;

Finish:
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pGoals);
  return Status;
}

/**
  Reads "NamespaceLabelVersion": absent gives 1.2.

  @retval EFI_SUCCESS            *pMinor holds the minor version.
  @retval EFI_INVALID_PARAMETER  Not 1.1 or 1.2 (message queued).
  @retval EFI_ABORTED            Not two numbers joined by a point (message queued).
**/
static EFI_STATUS
ReadLabelVersion (
  IN  COMMAND  *pCmd,
  OUT UINT16   *pMinor
  )
{
  CHAR16      *pValue;
  CHAR16      **ppParts;
  UINT32      PartCount;
  UINT64      Major;
  UINT64      Minor;
  EFI_STATUS  Status;
  BOOLEAN     Read;

  *pMinor = 2;
  pValue  = NULL;
  Status  = GetPropertyValue (pCmd, NAMESPACE_LABEL_VERSION_PROPERTY, &pValue);
  if (Status == EFI_NOT_FOUND) {
    return EFI_SUCCESS;
  }

  if (EFI_ERROR (Status) || pValue == NULL) {
    QueueMessage (pCmd, EFI_ABORTED, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return EFI_ABORTED;
  }

  PartCount = 0;
  ppParts   = StrSplit (pValue, u'.', &PartCount);
  Read      = ppParts != NULL && PartCount == 2 &&
              !EFI_ERROR (ParseDecimalUint64 (ppParts[0], &Major, FALSE)) &&
              !EFI_ERROR (ParseDecimalUint64 (ppParts[1], &Minor, FALSE));
  FreeStringArray (ppParts, PartCount);
  if (!Read) {
    QueueMessage (pCmd, EFI_ABORTED, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return EFI_ABORTED;
  }

  if (Major != 1 || (Minor != 1 && Minor != 2)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                  u"Syntax Error: Incorrect value for property " NAMESPACE_LABEL_VERSION_PROPERTY u".");
    return EFI_INVALID_PARAMETER;
  }

  *pMinor = (UINT16)Minor;
  return EFI_SUCCESS;
}

EFI_STATUS
CreateGoal (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  PRINTER_CONTEXT          *pPrinterCtx;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdsCount;
  CHAR16                   *pTypeValue;
  CHAR16                   *pLimitFormat;
  UINT32                   VolatilePercent;
  UINT32                   ReservedPercent;
  UINT32                   MaxSetsPerDie;
  UINT16                   LabelMinor;
  UINT16                   DisplayUnit;
  UINT8                    PersistentMemType;
  BOOLEAN                  Force;
  BOOLEAN                  Answer;
  EFI_STATUS               Status;
  EFI_STATUS               ReadStatus;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pPrinterCtx    = pCmd->pPrintCtx;
  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pSocketIds     = NULL;
  SocketIdsCount = 0;

  Status = OpenCommandDimmRecords (pCmd, COMMAND_DIMMS_ALL, DIMM_INFO_CATEGORY_SECURITY, &pNvmDimmConfigProtocol, &pDimms,
                                   &DimmCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Force = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT) ||
          (pPrinterCtx != NULL && pPrinterCtx->FormatType == PRINTER_OUTPUT_XML);

  Status = GetDisplayUnits (pCmd, &DisplayUnit);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = CheckManualProvisioning (pCmd);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetCommandDimmTargets (pCmd, pDimms, DimmCount, &pDimmIds, &DimmIdsCount);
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

  VolatilePercent = 0;
  if (!ReadPercentProperty (pCmd, MEMORY_MODE_PROPERTY, &VolatilePercent)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for property " MEMORY_MODE_PROPERTY u".");
    goto Finish;
  }

  PersistentMemType = PM_TYPE_APPDIRECT;
  pTypeValue        = NULL;
  ReadStatus        = GetPropertyValue (pCmd, PERSISTENT_MEMORY_TYPE_PROPERTY, &pTypeValue);
  if (ReadStatus == EFI_SUCCESS && pTypeValue != NULL) {
    if (StrICmp (pTypeValue, APP_DIRECT_WORD) == 0) {
      PersistentMemType = PM_TYPE_APPDIRECT;
    } else if (StrICmp (pTypeValue, APP_DIRECT_NOT_INTERLEAVED_WORD) == 0) {
      PersistentMemType = PM_TYPE_APPDIRECT_NOT_INTERLEAVED;
    } else {
      Status = EFI_INVALID_PARAMETER;
      QueueMessage (pCmd, Status, u"%ls",
                    u"Syntax Error: Incorrect value for property " PERSISTENT_MEMORY_TYPE_PROPERTY u".");
      goto Finish;
    }
  } else if (ReadStatus != EFI_NOT_FOUND) {
    Status = ReadStatus;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  ReservedPercent = 0;
  if (!ReadPercentProperty (pCmd, RESERVED_PROPERTY, &ReservedPercent)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for property " RESERVED_PROPERTY u".");
    goto Finish;
  }

  if (VolatilePercent + ReservedPercent > 100) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"Syntax Error: Properties MemoryMode and Reserved cannot sum greater than 100%%%%");
    goto Finish;
  }

  if (VolatilePercent + ReservedPercent == 100) {
    PersistentMemType = PM_TYPE_NONE;
  }

  Status = ReadLabelVersion (pCmd, &LabelMinor);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (!Force) {
    Status = CheckAndConfirmAlignments (pCmd, pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, pSocketIds,
                                        SocketIdsCount, PersistentMemType, VolatilePercent, ReservedPercent,
                                        DisplayUnit);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    if (IsSecurityEnabledOnDimms (pDimms, DimmCount, pDimmIds, DimmIdsCount)) {
      PrintMessageAtOnce (pPrinterCtx, u"%ls", GOAL_SECURITY_WARNING);
    }

    Answer = FALSE;
    Status = PromptYesNo (&Answer);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", u"Error: Invalid data input.");
      goto Finish;
    }

    if (!Answer) {
      Status = EFI_SUCCESS;
      goto Finish;
    }
  }

  MaxSetsPerDie = 0;
  Status        = pNvmDimmConfigProtocol->CreateGoalConfig (pNvmDimmConfigProtocol, FALSE, pDimmIds, DimmIdsCount,
                                                            pSocketIds, SocketIdsCount, PersistentMemType,
                                                            VolatilePercent, ReservedPercent, 0, 1, LabelMinor,
                                                            &MaxSetsPerDie, pCommandStatus);
  if (EFI_ERROR (Status)) {
    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    QueueCommandStatus (pCmd, Status, CREATE_GOAL_OPERATION, CREATE_GOAL_PREPOSITION, pCommandStatus);
    goto Finish;
  }

  Status = RunShowGoalAfterGoalCommand (pCmd, DisplayUnit, NULL, 0,
                                        Force ? NULL : u"Created following region configuration goal\n");
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (pCommandStatus->GeneralStatus == NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED) {
    pLimitFormat = GetStatusCodeMessage (NULL, NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED);
    if (pLimitFormat != NULL) {
      PrintMessageAtOnce (pPrinterCtx, pLimitFormat, MaxSetsPerDie);
    }

    ReleasePool (pLimitFormat);
  }

  Status = EFI_SUCCESS;

Finish:
  if (pPrinterCtx != NULL) {
    ProcessCommandPrinter (pPrinterCtx);
  }

  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pSocketIds);
  return Status;
}
