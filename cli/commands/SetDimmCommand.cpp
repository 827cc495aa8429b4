#include <cli/commands/SetDimmCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/Convert.h>
#include <common/NvmRecords.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/Format.h>

#define CLEAR_PROPERTY               u"Clear"
#define TEMPERATURE_PROPERTY         u"Temperature"
#define POISON_PROPERTY              u"Poison"
#define POISON_TYPE_PROPERTY         u"PoisonType"
#define PACKAGE_SPARING_PROPERTY     u"PackageSparing"
#define PERCENTAGE_PROPERTY          u"PercentageRemaining"
#define FATAL_MEDIA_ERROR_PROPERTY   u"FatalMediaError"
#define DIRTY_SHUTDOWN_PROPERTY      u"DirtyShutdown"
#define AVG_POWER_TIME_PROPERTY      u"AveragePowerReportingTimeConstant"

#define DEFAULT_OPTION       u"-default"
#define DEFAULT_OPTION_HELP  u"Set Default Settings"

/// The largest average power reporting time constant, in milliseconds.
#define AVG_POWER_TIME_CONSTANT_MAX  12000
/// The largest percentage remaining a module takes.
#define PERCENTAGE_REMAINING_MAX     100
/// The temperature word carries whole degrees in its bits 4 to 14.
#define INJECT_TEMPERATURE_MAX       0x7FF

/// Injection types of InjectError.
#define INJECT_POISON               1
#define INJECT_TEMPERATURE          2
#define INJECT_PACKAGE_SPARING      3
#define INJECT_PERCENTAGE           4
#define INJECT_FATAL_MEDIA_ERROR    5
#define INJECT_DIRTY_SHUTDOWN       6

/// The poison type when none is given (patrol scrub).
#define POISON_TYPE_DEFAULT  4

#define SYNTAX_ERR_INVALID_COMMAND  u"Syntax Error: Invalid or unsupported command."
#define SYNTAX_ERR_BAD_SETTING      u"%ls'%ls'%ls '%ls'\n"
#define SYNTAX_ERR_PREFIX           u" Syntax Error: "
#define SYNTAX_ERR_NOT_VALID        u" is not a valid setting for the property."

static COMMAND  mSetDimmCommand = {
  .Verb    = u"set",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OPTION_SLOT (u"", DEFAULT_OPTION, NULL, DEFAULT_OPTION_HELP, ValueEmpty),
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", TRUE, ValueOptional),
  },
  .Properties = {
    { .Name = CLEAR_PROPERTY, .Value = u"", .pValueHelp = u"1", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = TEMPERATURE_PROPERTY, .Value = u"", .pValueHelp = u"value", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = POISON_PROPERTY, .Value = u"", .pValueHelp = u"value", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = POISON_TYPE_PROPERTY, .Value = u"", .pValueHelp = u"value", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = PACKAGE_SPARING_PROPERTY, .Value = u"", .pValueHelp = u"1", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = PERCENTAGE_PROPERTY, .Value = u"", .pValueHelp = u"0|%%", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = FATAL_MEDIA_ERROR_PROPERTY, .Value = u"", .pValueHelp = u"1", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = DIRTY_SHUTDOWN_PROPERTY, .Value = u"", .pValueHelp = u"1", .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = AVG_POWER_TIME_PROPERTY, .Value = u"", .pValueHelp = u"<100, 12000>", .Required = FALSE, .ValueRequirement = ValueRequired },
  },
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Set properties of one or more PMem modules, such as modify device.", SetDimm),
};

/// The injections; one of them, or the time constant, names what the command does.
static const CHAR16 *const  mInjectionProperties[] = {
  TEMPERATURE_PROPERTY, POISON_PROPERTY, PACKAGE_SPARING_PROPERTY, PERCENTAGE_PROPERTY,
  FATAL_MEDIA_ERROR_PROPERTY, DIRTY_SHUTDOWN_PROPERTY,
};

/// The names of the poison types, code = position + 1.
static const CHAR16 *const  mPoisonTypeNames[] = {
  u"MemoryMode", u"AppDirect", u"NotDefined", u"PatrolScrub",
};

/// The status text of clearing each injection type (index = type - 1).
static const CHAR16 *const  mClearTexts[] = {
  u"Clear injected poison of address %ls", u"Clear injected temperature", u"Clear injected package sparing",
  u"Clear injected percentage remaining", u"Clear injected media fatal error", u"Clear dirty shut down",
};

EFI_STATUS
RegisterSetDimmCommand (
  VOID
  )
{
  return RegisterCommand (&mSetDimmCommand);
}

static BOOLEAN
HasProperty (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pName
  )
{
  return CommandHasProperty (pCmd, pName) == EFI_SUCCESS;
}

/// The value of a property the command has; an empty text when it has none.
static const CHAR16 *
PropertyText (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pName
  )
{
  CHAR16  *pValue;

  if (GetPropertyValue (pCmd, pName, &pValue) != EFI_SUCCESS || pValue == NULL) {
    return u"";
  }

  return pValue;
}

/**
  Reads a property whose value must be a number no larger than MaxValue;
  a value that does not fit is refused rather than cut to its field.

  @retval TRUE   *pValue holds it.
  @retval FALSE  Not a number, or too large.
**/
static BOOLEAN
ReadBoundedNumber (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pName,
  IN  UINT64        MaxValue,
  OUT UINT64        *pValue
  )
{
  return GetU64FromString (PropertyText (pCmd, pName), pValue) && *pValue <= MaxValue;
}

/// Queues the refusal of a property's value, naming the text given.
static VOID
QueueBadSetting (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pName,
  IN const CHAR16  *pShownName
  )
{
  QueueMessage (pCmd, EFI_INVALID_PARAMETER, SYNTAX_ERR_BAD_SETTING, SYNTAX_ERR_PREFIX, PropertyText (pCmd, pName),
                SYNTAX_ERR_NOT_VALID, pShownName);
}

/**
  The modules to change: those the "-dimm" value names, else every
  manageable one.

  @retval EFI_SUCCESS  *ppDimmIds holds *pDimmIdCount ids (at least one).
  @retval others       The selection failed; its message is queued.
**/
static EFI_STATUS
SelectDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  COMMAND                  *pCmd,
  IN  const DIMM_INFO          *pDimms,
  IN  UINT32                   DimmCount,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdCount
  )
{
  EFI_STATUS  Status;

  Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), pDimms, DimmCount, ppDimmIds, pDimmIdCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed on GetDimmIdsFromString");
    return Status;
  }

  if (!AllDimmsInListManageable (pDimms, DimmCount, *ppDimmIds, *pDimmIdCount)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Error: The specified device is not manageable by the driver.");
    return EFI_INVALID_PARAMETER;
  }

  if (*pDimmIdCount > 0) {
    return EFI_SUCCESS;
  }

  ReleasePool (*ppDimmIds);
  *ppDimmIds = NULL;
  return GetCommandManageableDimms (pCmd, pNvmDimmConfigProtocol, COMMAND_DIMMS_ALL, FALSE, ppDimmIds, pDimmIdCount);
}

/**
  Checks how the properties go together: a poison type only with a poison
  address, "Clear" only with an injection, exactly one thing to do.

  @retval EFI_SUCCESS            They go together.
  @retval EFI_INVALID_PARAMETER  They do not; the syntax message is queued.
**/
static EFI_STATUS
CheckPropertyCombination (
  IN COMMAND  *pCmd
  )
{
  UINTN  Index;
  UINTN  Given;
  UINTN  InjectionsGiven;

  if (HasProperty (pCmd, POISON_TYPE_PROPERTY) && !HasProperty (pCmd, POISON_PROPERTY)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                  u"Syntax Error: Poison type property should be followed by poison address.");
    return EFI_INVALID_PARAMETER;
  }

  InjectionsGiven = 0;
  for (Index = 0; Index < ARRAY_SIZE (mInjectionProperties); Index++) {
    if (HasProperty (pCmd, mInjectionProperties[Index])) {
      InjectionsGiven++;
    }
  }

  Given = InjectionsGiven + (HasProperty (pCmd, AVG_POWER_TIME_PROPERTY) ? 1 : 0);

  if (HasProperty (pCmd, CLEAR_PROPERTY) && (InjectionsGiven == 0 || HasProperty (pCmd, AVG_POWER_TIME_PROPERTY))) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                  u"Syntax Error: Clear property should be given in combination with other error injection properties.");
    return EFI_INVALID_PARAMETER;
  }

  if (Given > 1) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", SYNTAX_ERR_INVALID_COMMAND);
    return EFI_INVALID_PARAMETER;
  }

  if (Given == 0) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Syntax Error: Incomplete syntax.");
    return EFI_INVALID_PARAMETER;
  }

  return EFI_SUCCESS;
}

/**
  Sets the average power reporting time constant: on every module at once
  with "-force", else on each module the user agrees to.

  @retval EFI_SUCCESS            Done; each module's outcome is in the status.
  @retval EFI_INVALID_PARAMETER  The value is refused (message queued).
  @retval others                 A module's handle or identifier could not be
                                 found ("Error: Internal function error.").
**/
static EFI_STATUS
SetAveragePowerTimeConstant (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN const DIMM_INFO          *pDimms,
  IN UINT32                   DimmCount,
  IN UINT16                   *pDimmIds,
  IN UINT32                   DimmIdCount,
  IN BOOLEAN                  Force,
  IN COMMAND_STATUS           *pCommandStatus
  )
{
  CHAR16      DimmIdText[MAX_DIMM_UID_LENGTH];
  UINT64      Value;
  INT32       TimeConstant;
  UINT32      DimmIndex;
  UINT32      Index;
  BOOLEAN     Confirmed;
  EFI_STATUS  Status;

  if (!GetU64FromString (PropertyText (pCmd, AVG_POWER_TIME_PROPERTY), &Value)) {
    NVDIMM_WARN ("Average power reporting time constant value is not a number");
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls\n",
                  u"Syntax Error: Incorrect value for property AveragePowerReportingTimeConstant.");
    return EFI_INVALID_PARAMETER;
  }

  if (Value > AVG_POWER_TIME_CONSTANT_MAX) {
    NVDIMM_WARN ("Average power reporting time constant value %d is greater than maximum %d", Value,
                 AVG_POWER_TIME_CONSTANT_MAX);
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls\n",
                  u"Syntax Error: Incorrect value for property AveragePowerReportingTimeConstant.");
    return EFI_INVALID_PARAMETER;
  }

  TimeConstant = (INT32)Value;
  if (Force) {
    // Each module's outcome is in the command status.
    pNvmDimmConfigProtocol->SetOptionalConfigurationDataPolicy (pNvmDimmConfigProtocol, pDimmIds, DimmIdCount, 0,
                                                                &TimeConstant, pCommandStatus);
    return EFI_SUCCESS;
  }

  for (Index = 0; Index < DimmIdCount; Index++) {
    Status = GetCommandDimmIdString (pDimmIds[Index], pDimms, DimmCount, &DimmIndex, DimmIdText,
                                     ARRAY_SIZE (DimmIdText));
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
      return Status;
    }

    // Printed at once, so that the notice comes before the question.
    PrinterSetMsg (NULL, EFI_SUCCESS, u"Modifying device settings on PMem module (%ls).", DimmIdText);
    Confirmed = FALSE;
    Status    = PromptYesNo (&Confirmed);
    if (EFI_ERROR (Status) || !Confirmed) {
      PrinterSetMsg (NULL, EFI_SUCCESS, u"Skipping modify device settings on PMem module (%ls)\n", DimmIdText);
      continue;
    }

    pNvmDimmConfigProtocol->SetOptionalConfigurationDataPolicy (pNvmDimmConfigProtocol, &pDimmIds[Index], 1, 0,
                                                                &TimeConstant, pCommandStatus);
  }

  return EFI_SUCCESS;
}

/// What an injection sends, as the properties give it.
typedef struct {
  UINT8         Type;
  UINT8         Clear;
  UINT16        Temperature;
  UINT64        PoisonAddress;
  UINT8         PoisonType;
  UINT8         Percentage;
  /// The status text of the injection (a new pool text).
  CHAR16        *pStatusText;
} INJECTION;

/**
  Reads the injection the properties ask for, in the order of the
  properties, and its status text.

  @retval EFI_SUCCESS            *pInjection holds it.
  @retval EFI_INVALID_PARAMETER  A value is refused (message queued).
  @retval EFI_UNSUPPORTED        A fatal media error (the notice printed).
  @retval EFI_OUT_OF_RESOURCES   The status text could not be made.
**/
static EFI_STATUS
ReadInjection (
  IN  COMMAND    *pCmd,
  OUT INJECTION  *pInjection
  )
{
  const CHAR16  *pPoisonText;
  const CHAR16  *pTypeText;
  const CHAR16  *pStatusFormat;
  UINT64        Value;
  UINTN         Index;

  ZeroBytes (pInjection, sizeof (*pInjection));
  pInjection->PoisonType = POISON_TYPE_DEFAULT;
  pPoisonText            = u"";
  pStatusFormat          = NULL;

  if (HasProperty (pCmd, TEMPERATURE_PROPERTY)) {
    if (!ReadBoundedNumber (pCmd, TEMPERATURE_PROPERTY, INJECT_TEMPERATURE_MAX, &Value)) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", SYNTAX_ERR_INVALID_COMMAND);
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Type        = INJECT_TEMPERATURE;
    pInjection->Temperature = (UINT16)Value;
    pStatusFormat           = u"Set temperature";
  }

  if (HasProperty (pCmd, POISON_PROPERTY)) {
    pPoisonText = PropertyText (pCmd, POISON_PROPERTY);
    // An address that does not read whole is refused, never sent cut.
    if (!IsHexString (pPoisonText, FALSE) || !GetU64FromString (pPoisonText, &Value)) {
      QueueBadSetting (pCmd, POISON_PROPERTY, POISON_PROPERTY);
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Type          = INJECT_POISON;
    pInjection->PoisonAddress = Value;
    pStatusFormat             = u"Poison address %ls";
  }

  if (HasProperty (pCmd, POISON_TYPE_PROPERTY)) {
    pTypeText = PropertyText (pCmd, POISON_TYPE_PROPERTY);
    for (Index = 0; Index < ARRAY_SIZE (mPoisonTypeNames); Index++) {
      if (StrICmp (pTypeText, mPoisonTypeNames[Index]) == 0) {
        break;
      }
    }

    if (Index == ARRAY_SIZE (mPoisonTypeNames)) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls\n", u"Syntax Error: Incorrect value for property PoisonType.");
      return EFI_INVALID_PARAMETER;
    }

    pInjection->PoisonType = (UINT8)(Index + 1);
  }

  if (HasProperty (pCmd, PACKAGE_SPARING_PROPERTY)) {
    if (!ReadBoundedNumber (pCmd, PACKAGE_SPARING_PROPERTY, 1, &Value) || Value != 1) {
      QueueBadSetting (pCmd, PACKAGE_SPARING_PROPERTY, PACKAGE_SPARING_PROPERTY);
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Type = INJECT_PACKAGE_SPARING;
    pStatusFormat    = u"Trigger package sparing";
  }

  if (HasProperty (pCmd, PERCENTAGE_PROPERTY)) {
    if (!ReadBoundedNumber (pCmd, PERCENTAGE_PROPERTY, PERCENTAGE_REMAINING_MAX, &Value)) {
      QueueBadSetting (pCmd, PERCENTAGE_PROPERTY, PERCENTAGE_PROPERTY);
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Type       = INJECT_PERCENTAGE;
    pInjection->Percentage = (UINT8)Value;
    pStatusFormat          = u"Trigger a percentage remaining";
  }

  if (HasProperty (pCmd, FATAL_MEDIA_ERROR_PROPERTY)) {
    PrintToOutput (u"%ls", u"Injecting a Fatal Media error is unsupported on this OS.\n"
                           u"Please contact your OSV for assistance in performing this action.");
    return EFI_UNSUPPORTED;
  }

  if (HasProperty (pCmd, DIRTY_SHUTDOWN_PROPERTY)) {
    if (!ReadBoundedNumber (pCmd, DIRTY_SHUTDOWN_PROPERTY, 1, &Value) || Value != 1) {
      QueueBadSetting (pCmd, DIRTY_SHUTDOWN_PROPERTY, u"DirtyShutDown");
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Type = INJECT_DIRTY_SHUTDOWN;
    pStatusFormat    = u"Trigger a dirty shut down";
  }

  if (HasProperty (pCmd, CLEAR_PROPERTY)) {
    if (!ReadBoundedNumber (pCmd, CLEAR_PROPERTY, 1, &Value) || Value != 1) {
      QueueBadSetting (pCmd, CLEAR_PROPERTY, CLEAR_PROPERTY);
      return EFI_INVALID_PARAMETER;
    }

    pInjection->Clear = 1;
    pStatusFormat     = mClearTexts[pInjection->Type - 1];
  }

  // The poison text is a hexadecimal number: it holds no "%".
  pInjection->pStatusText = CatSPrint (NULL, pStatusFormat, pPoisonText);
  if (pInjection->pStatusText == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
SetDimm (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdCount;
  BOOLEAN                  Force;
  INJECTION                Injection;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.");
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdCount    = 0;
  ZeroBytes (&Injection, sizeof (Injection));

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_SECURITY, &pDimms, &DimmCount);
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", u"No functional PMem modules in the system.");
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_DBG ("Failed on InitializeCommandStatus");
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = SelectDimms (pNvmDimmConfigProtocol, pCmd, pDimms, DimmCount, &pDimmIds, &DimmIdCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // "-default" is taken and changes nothing here.
  Force = CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT);

  Status = CheckPropertyCombination (pCmd);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (HasProperty (pCmd, AVG_POWER_TIME_PROPERTY)) {
    Status = SetAveragePowerTimeConstant (pCmd, pNvmDimmConfigProtocol, pDimms, DimmCount, pDimmIds, DimmIdCount,
                                          Force, pCommandStatus);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    QueueCommandStatus (pCmd, Status, u"Modify", u"", pCommandStatus);
    goto Finish;
  }

  Status = ReadInjection (pCmd, &Injection);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // Each module's outcome is in the command status.
  pNvmDimmConfigProtocol->InjectError (pNvmDimmConfigProtocol, pDimmIds, DimmIdCount, Injection.Type, Injection.Clear,
                                       &Injection.Temperature, &Injection.PoisonAddress, &Injection.PoisonType,
                                       &Injection.Percentage, pCommandStatus);
  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
  QueueCommandStatus (pCmd, Status, Injection.pStatusText, u" on", pCommandStatus);

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);

  ReleasePool (Injection.pStatusText);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
