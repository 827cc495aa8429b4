/*
 * Changes the alarm threshold, the alarm enable value or both for one sensor on the chosen PMem
 * modules. SetSensor opens the driver protocol, lists the modules, narrows them with SelectDimms,
 * checks the two properties and the sensor name, and only then calls the driver's
 * SetAlarmThresholds. With the force option one call covers the whole selection; otherwise
 * SetSensorWithPrompts makes one call per confirmed module. Both ways fill the same command
 * status, from which the final result and message are taken.
 */
#include <cli/commands/SetSensorCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <driver/SensorOps.h>
#include <shim/Console.h>

#define ALARM_THRESHOLD_PROPERTY  u"AlarmThreshold"
#define ALARM_ENABLED_PROPERTY    u"AlarmEnabled"

/// The largest threshold an INT16 holds.
#define ALARM_THRESHOLD_MAX  0x7FFF

// Both properties are marked optional because either alone is enough; SetSensor refuses a command
// that gives neither.
static COMMAND  mSetSensorCommand = {
  .Verb    = u"set",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    FORCE_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (SENSOR_TARGET, SENSOR_TARGET_VALUE_HELP, TRUE, ValueRequired),
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  // Their values are checked by the command itself.
  .Properties = {
    { .Name = ALARM_THRESHOLD_PROPERTY, .Value = u"", .pValueHelp = u"value", .Required = FALSE, .ValueRequirement = 0 },
    { .Name = ALARM_ENABLED_PROPERTY, .Value = u"", .pValueHelp = u"0|1", .Required = FALSE, .ValueRequirement = 0 },
  },
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Modify the alarm threshold(s) for one or more PMem modules.", SetSensor),
};

/// The settable sensors with the name of their change.
typedef struct {
  UINT8         SensorType;
  const CHAR16  *pStatusPrefix;
} SETTABLE_SENSOR;

// A sensor type without a row here is refused as an incorrect -sensor value, even if
// SensorTypeToString has a name for it.
static const SETTABLE_SENSOR  mSettableSensors[] = {
  { SENSOR_TYPE_CONTROLLER_TEMPERATURE, u"Modify controller temperature settings" },
  { SENSOR_TYPE_MEDIA_TEMPERATURE,      u"Modify media temperature settings"      },
  { SENSOR_TYPE_PERCENTAGE_REMAINING,   u"Modify percentage remaining settings"   },
};

EFI_STATUS
RegisterSetSensorCommand (
  VOID
  )
{
  return RegisterCommand (&mSetSensorCommand);
}

/**
  Reads a numeric property that must fit a field of MaxValue: a value that
  does not fit is refused rather than cut to the field, so that 65616 never
  becomes the threshold 80.

  @param[out] pPresent  TRUE when the property was given.

  @retval EFI_SUCCESS            Absent, or *pValue holds the number.
  @retval EFI_INVALID_PARAMETER  Not a number, or above MaxValue; the syntax
                                 message is queued.
**/
static EFI_STATUS
GetBoundedProperty (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pName,
  IN  UINT64        MaxValue,
  OUT BOOLEAN       *pPresent,
  OUT UINT64        *pValue
  )
{
  *pPresent = CommandHasProperty (pCmd, pName) == EFI_SUCCESS;
  // *pValue is left unset here, so callers must test *pPresent before they read it.
  if (!*pPresent) {
    return EFI_SUCCESS;
  }

  // The conversion comes first in the test, so *pValue is compared only once it holds a number.
  // With the threshold limit 0x7FFF, 32767 passes and 32768, which an INT16 would turn into
  // -32768, is refused.
  if (!GetPropertyUint64 (pCmd, pName, pValue) || *pValue > MaxValue) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Incorrect value for property %ls.", pName);
    return EFI_INVALID_PARAMETER;
  }

  return EFI_SUCCESS;
}

/**
  The modules to change: those "-dimm" names, else every manageable one
  outside a population violation.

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

  // A list of named modules is taken whole or not at all: one that is unmanageable or in a
  // population violation refuses the command, and the others are not changed either. The id array
  // is not freed on these returns; SetSensor releases it at Finish.
  if (CommandHasTarget (pCmd, DIMM_TARGET)) {
    Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), pDimms, DimmCount, ppDimmIds,
                                   pDimmIdCount);
    if (EFI_ERROR (Status)) {
      return Status;
    }

    if (!AllDimmsInListManageable (pDimms, DimmCount, *ppDimmIds, *pDimmIdCount)) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Error: The specified device is not manageable by the driver.");
      return EFI_INVALID_PARAMETER;
    }

    if (!NoDimmInListInPopulationViolation (pDimms, DimmCount, *ppDimmIds, *pDimmIdCount)) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Error: The specified device is in population violation.");
      return EFI_INVALID_PARAMETER;
    }

    // A -dimm target that yields no ids falls through to the choice of every manageable module.
    if (*pDimmIdCount > 0) {
      return EFI_SUCCESS;
    }
  }

  Status = GetManageableDimmsNumberAndId (pNvmDimmConfigProtocol, TRUE, pDimmIdCount, ppDimmIds);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return Status;
  }

  // The helper can succeed with a count of 0, which becomes an error here to keep the promise of
  // at least one id.
  if (*pDimmIdCount == 0) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", u"No manageable PMem modules in the system.");
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

/**
  Asks for each module in turn and changes those the user agrees to; stops
  at the first change that fails.

  @retval EFI_SUCCESS  Every module was asked for or changed.
  @retval others       A module's handle or identifier could not be found;
                       "Error: Internal function error." is queued.
**/
static EFI_STATUS
SetSensorWithPrompts (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN const DIMM_INFO          *pDimms,
  IN UINT32                   DimmCount,
  IN UINT16                   *pDimmIds,
  IN UINT32                   DimmIdCount,
  IN UINT8                    SensorType,
  IN INT16                    AlarmThreshold,
  IN UINT8                    AlarmEnabled,
  IN COMMAND_STATUS           *pCommandStatus
  )
{
  CHAR16      DimmIdText[MAX_DIMM_UID_LENGTH];
  UINT32      DimmHandle;
  UINT32      DimmIndex;
  UINT32      Index;
  BOOLEAN     Confirmed;
  EFI_STATUS  Status;

  for (Index = 0; Index < DimmIdCount; Index++) {
    // DimmIndex is only used after a successful lookup, so the text is built inside the check and
    // one error branch below serves both steps.
    Status = GetDimmHandleByDimmId (pDimmIds[Index], pDimms, DimmCount, &DimmHandle, &DimmIndex);
    if (!EFI_ERROR (Status)) {
      Status = GetPreferredDimmIdString (DimmHandle, pDimms[DimmIndex].DimmUid, DimmIdText, ARRAY_SIZE (DimmIdText));
    }

    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
      return Status;
    }

    PrinterSetMsg (NULL, EFI_SUCCESS, u"Modifying settings on PMem module %ls.", DimmIdText);
    // Cleared for each module so that a yes to the previous one cannot carry over.
    Confirmed = FALSE;
    Status    = PromptYesNo (&Confirmed);
    // A failed prompt counts as a no: the module is skipped and the loop goes on to the next.
    if (EFI_ERROR (Status) || !Confirmed) {
      PrinterSetMsg (NULL, Status, u"Skipped modifying settings for PMem module %ls\n", DimmIdText);
      continue;
    }

    Status = pNvmDimmConfigProtocol->SetAlarmThresholds (pNvmDimmConfigProtocol, &pDimmIds[Index], 1, SensorType,
                                                         AlarmThreshold, AlarmEnabled, pCommandStatus);
    // The loop ends but the function still returns EFI_SUCCESS, since SetSensor takes the outcome
    // from the command status and not from this return value. If the second of three confirmed
    // modules fails, no step here undoes the first, and the third is never asked for.
    if (EFI_ERROR (Status)) {
      break;
    }
  }

  return EFI_SUCCESS;
}

EFI_STATUS
SetSensor (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  const SETTABLE_SENSOR    *pSensor;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdCount;
  UINT64                   ThresholdValue;
  UINT64                   EnabledValue;
  BOOLEAN                  ThresholdGiven;
  BOOLEAN                  EnabledGiven;
  INT16                    AlarmThreshold;
  UINT8                    AlarmEnabled;
  const CHAR16             *pSensorName;
  UINTN                    Index;
  EFI_STATUS               Status;

  if (pCmd == NULL || pCmd->pPrintCtx == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Set before the first goto, since Finish releases these pointers whichever step failed.
  pCommandStatus = NULL;
  pSensor        = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdCount    = 0;

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"No functional PMem modules in the system.");
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = SelectDimms (pNvmDimmConfigProtocol, pCmd, pDimms, DimmCount, &pDimmIds, &DimmIdCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetBoundedProperty (pCmd, ALARM_THRESHOLD_PROPERTY, ALARM_THRESHOLD_MAX, &ThresholdGiven, &ThresholdValue);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // The cast cannot change the value, as GetBoundedProperty has capped it at 0x7FFF. An absent
  // threshold is sent as ALARM_THRESHOLD_UNCHANGED, so a command may set AlarmEnabled alone.
  AlarmThreshold = ThresholdGiven ? (INT16)ThresholdValue : (INT16)ALARM_THRESHOLD_UNCHANGED;

  // The limit is the width of the UINT8 field, not the 0|1 of the help text: 256 is refused here,
  // while 2 goes on to the driver.
  Status = GetBoundedProperty (pCmd, ALARM_ENABLED_PROPERTY, MAX_UINT8, &EnabledGiven, &EnabledValue);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (!EnabledGiven && !ThresholdGiven) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Incomplete syntax.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  AlarmEnabled = EnabledGiven ? (UINT8)EnabledValue : (UINT8)ALARM_ENABLED_UNCHANGED;

  pSensorName = GetTargetValue (pCmd, SENSOR_TARGET);
  for (Index = 0; Index < ARRAY_SIZE (mSettableSensors); Index++) {
    if (StrICmp (pSensorName, SensorTypeToString (mSettableSensors[Index].SensorType)) == 0) {
      pSensor = &mSettableSensors[Index];
      break;
    }
  }

  if (pSensor == NULL) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Incorrect value for target -sensor.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // Has to succeed before either branch below, as both hand the command status to the driver.
  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  if (CommandHasOption (pCmd, FORCE_OPTION) || CommandHasOption (pCmd, FORCE_OPTION_SHORT)) {
    // The command status holds each module's outcome.
    pNvmDimmConfigProtocol->SetAlarmThresholds (pNvmDimmConfigProtocol, pDimmIds, DimmIdCount, pSensor->SensorType,
                                                AlarmThreshold, AlarmEnabled, pCommandStatus);
  } else {
    // An error here means that a module lookup failed and its message is already queued, so the
    // command status is not reported as well.
    Status = SetSensorWithPrompts (pCmd, pNvmDimmConfigProtocol, pDimms, DimmCount, pDimmIds, DimmIdCount,
                                   pSensor->SensorType, AlarmThreshold, AlarmEnabled, pCommandStatus);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  // The general status decides the result for both branches. When each module was skipped, the
  // driver was never called and the status still has its initial value, which comes back as
  // EFI_ABORTED.
  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
  QueueCommandStatus (pCmd, Status, pSensor->pStatusPrefix, u" on", pCommandStatus);

// Every path after the argument check ends here, so messages queued before a failure are still
// printed.
Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);

  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
