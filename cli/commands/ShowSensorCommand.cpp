/*
 * Lists the sensor readings of memory modules and, on request, their thresholds. ShowSensor
 * handles options, targets and the module list, then calls ShowDimmSensors per selected module,
 * which reads the sensors in one go and has SetSensorDataSet fill one tree node per wanted sensor.
 * Two filters act independently: "-sensor" picks the nodes, while "-a" and "-d" pick the keys
 * inside them. An unreadable module is reported and the walk goes on; failures flagged through
 * pFatal stop it. The tree goes to ProcessCommandPrinter at the common exit.
 */
#include <cli/commands/ShowSensorCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>

// The Dimm index is the module's position in the fetched list and the Sensor index is the sensor
// type, so either may have gaps when a filter is active.
#define SENSOR_LIST_ROOT     u"/SensorList"
#define SENSOR_DIMM_FORMAT   u"/SensorList/Dimm[%d]"
#define SENSOR_NODE_FORMAT   u"/SensorList/Dimm[%d]/Sensor[%d]"

// These names serve as the stored keys, as the words "-d" accepts and as the list and table keys.
// The $(...) headings and the table paths repeat some of them as literals, which must be changed
// along with them.
#define KEY_DIMM_ID                     u"DimmID"
#define KEY_TYPE                        u"Type"
#define KEY_CURRENT_VALUE               u"CurrentValue"
#define KEY_ALARM_THRESHOLD             u"AlarmThreshold"
#define KEY_THROTTLING_STOP_THRESHOLD   u"ThrottlingStopThreshold"
#define KEY_THROTTLING_START_THRESHOLD  u"ThrottlingStartThreshold"
#define KEY_SHUTDOWN_THRESHOLD          u"ShutdownThreshold"
#define KEY_ALARM_ENABLED               u"AlarmEnabled"
#define KEY_MAX_TEMPERATURE             u"MaxTemperature"

/// Module identifiers as the preference gives them are at most 21 characters.
#define SENSOR_DIMM_ID_TEXT_SIZE  22

static COMMAND  mShowSensorCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DISPLAY_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (SENSOR_TARGET, SENSOR_TARGET_VALUE_HELP, TRUE, ValueOptional),
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  .Properties           = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show health statistics.", ShowSensor),
};

// The names handed to StartDisplayCommand for "-d". DimmID and Type are accepted as well, although
// both are set whatever "-d" says.
static const CHAR16 *const  mDisplayNames[] = {
  KEY_DIMM_ID,
  KEY_TYPE,
  KEY_CURRENT_VALUE,
  KEY_ALARM_THRESHOLD,
  KEY_THROTTLING_STOP_THRESHOLD,
  KEY_THROTTLING_START_THRESHOLD,
  KEY_SHUTDOWN_THRESHOLD,
  KEY_ALARM_ENABLED,
  KEY_MAX_TEMPERATURE,
};

static const PRINTER_LIST_ATTRIB  mSensorListAttributes = {
  {
    { u"Dimm", u"---DimmID=$(DimmID)---", u"   %ls=%ls", KEY_DIMM_ID },
    { u"Sensor", u"   ---Type=$(Type)", u"      %ls=%ls", KEY_TYPE },
  }
};

// Three columns only: the thresholds, AlarmEnabled and MaxTemperature have none here. The paths
// must match the node formats and keys above.
static const PRINTER_TABLE_ATTRIB  mSensorTableAttributes = {
  {
    { KEY_DIMM_ID, 22, u"/SensorList/Dimm.DimmID" },
    { KEY_TYPE, 30, u"/SensorList/Dimm/Sensor.Type" },
    { KEY_CURRENT_VALUE, 20, u"/SensorList/Dimm/Sensor.CurrentValue" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mSensorViewAttributes = { &mSensorListAttributes, &mSensorTableAttributes };

EFI_STATUS
RegisterShowSensorCommand (
  VOID
  )
{
  return RegisterCommand (&mShowSensorCommand);
}

/// A key that only "-a" or a "-d" naming it shows.
static BOOLEAN
IsDetailShown (
  IN const CMD_DISPLAY_OPTIONS  *pDispOptions,
  IN const CHAR16               *pKey
  )
{
  // With neither option the result is FALSE, so details are hidden by default. "-d AlarmThreshold"
  // gives TRUE for that key alone, "-a" for any key. The value list is read only when "-d" was
  // given.
  return pDispOptions->AllOptionSet ||
         (pDispOptions->DisplayOptionSet && IsStringInCommaList (pDispOptions->pDisplayValues, pKey));
}

/// A signed value with its unit ("35C", "86400s"); a failure is only logged.
static VOID
SetValueKey (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT64        Value,
  IN const CHAR16  *pUnit
  )
{
  EFI_STATUS  Status;

  // The cast makes the stored bits print as signed: 0xFFFFFFFFFFFFFFFB with unit "C" becomes
  // "-5C", not a huge positive number.
  Status = SetKeyValueWideStrFormat (pDataSet, pKey, u"%lld%ls", (INT64)Value, pUnit);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to Set Key (%ls) ReturnCode (0x%x)", pKey, Status);
  }
}

/**
  The type of a "-sensor" name (case-insensitive, whole name).

  @retval TRUE   *pSensorType holds it.
  @retval FALSE  No sensor has the name.
**/
static BOOLEAN
SensorTypeFromName (
  IN  const CHAR16  *pName,
  OUT UINT8         *pSensorType
  )
{
  // Tries the types from 0 upward against their display names, so the accepted names follow
  // SensorTypeToString without a second table. Without a match the output stays untouched.
  UINT8  Type;

  for (Type = 0; Type < SENSOR_TYPE_COUNT; Type++) {
    if (StrICmp (pName, SensorTypeToString (Type)) == 0) {
      *pSensorType = Type;
      return TRUE;
    }
  }

  return FALSE;
}

/**
  One sensor's node.

  @retval EFI_SUCCESS           Set (a failed store is only logged).
  @retval EFI_OUT_OF_RESOURCES  The path or the health text could not be made.
**/
static EFI_STATUS
SetSensorDataSet (
  IN PRINTER_CONTEXT            *pPrinterCtx,
  IN UINT32                     DimmIndex,
  IN const SENSOR_INFO          *pSensor,
  IN BOOLEAN                    MaxTemperatureKnown,
  IN const CMD_DISPLAY_OPTIONS  *pDispOptions
  )
{
  const CHAR16  *pUnit;
  CHAR16        *pPath;
  CHAR16        *pHealthText;
  DATA_SET      *pDataSet;
  EFI_STATUS    Status;
  BOOLEAN       HasAlarm;
  BOOLEAN       IsTemperature;

  // The type is the node index: asking for the sensor of type 3 alone creates Sensor[3], not
  // Sensor[0].
  pPath = CatSPrintNew (SENSOR_NODE_FORMAT, DimmIndex, (UINT32)pSensor->Type);
  if (pPath == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = LookupDataSet (pPrinterCtx, pPath, &pDataSet);
  // Released before the status is looked at, so neither outcome of the lookup leaves the path
  // allocated.
  ReleasePool (pPath);
  if (EFI_ERROR (Status) || pDataSet == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  pUnit = SensorValueUnitsToString (pSensor->Type);
  // Set regardless of "-d", since the list heading is built from $(Type).
  SetKeyTextOrLog (pDataSet, KEY_TYPE, SensorTypeToString (pSensor->Type));
  // Unlike the details, the current value is shown by default. It disappears only when "-d" is
  // given without naming it, as in "-d AlarmThreshold".
  if (!pDispOptions->DisplayOptionSet || IsStringInCommaList (pDispOptions->pDisplayValues, KEY_CURRENT_VALUE)) {
    // Health is a state, not a quantity, so it is shown as text without a unit. HealthToString
    // hands back a string this function has to release.
    if (pSensor->Type == SENSOR_TYPE_HEALTH) {
      pHealthText = HealthToString (NULL, (UINT8)pSensor->CurrentValue);
      if (pHealthText == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }

      SetKeyTextOrLog (pDataSet, KEY_CURRENT_VALUE, pHealthText);
      ReleasePool (pHealthText);
    } else {
      SetValueKey (pDataSet, KEY_CURRENT_VALUE, pSensor->CurrentValue, pUnit);
    }
  }

  // The remaining percentage has an alarm but no throttling or shutdown limits, hence two separate
  // flags: HasAlarm covers three sensor types, IsTemperature two of them.
  HasAlarm = pSensor->Type == SENSOR_TYPE_MEDIA_TEMPERATURE || pSensor->Type == SENSOR_TYPE_CONTROLLER_TEMPERATURE ||
             pSensor->Type == SENSOR_TYPE_PERCENTAGE_REMAINING;
  IsTemperature = pSensor->Type == SENSOR_TYPE_MEDIA_TEMPERATURE || pSensor->Type == SENSOR_TYPE_CONTROLLER_TEMPERATURE;
  if (HasAlarm && IsDetailShown (pDispOptions, KEY_ALARM_THRESHOLD)) {
    SetValueKey (pDataSet, KEY_ALARM_THRESHOLD, pSensor->AlarmThreshold, pUnit);
  }

  if (HasAlarm && IsDetailShown (pDispOptions, KEY_ALARM_ENABLED)) {
    SetKeyTextOrLog (pDataSet, KEY_ALARM_ENABLED, SensorEnabledStateToString (pSensor->AlarmEnabled));
  }

  // The keys below exist for the two temperature sensors only. For other types, naming such a key
  // with "-d" adds nothing and is no error.
  if (!IsTemperature) {
    return EFI_SUCCESS;
  }

  if (IsDetailShown (pDispOptions, KEY_THROTTLING_STOP_THRESHOLD)) {
    SetValueKey (pDataSet, KEY_THROTTLING_STOP_THRESHOLD, pSensor->ThrottlingStopThreshold, u"C");
  }

  if (IsDetailShown (pDispOptions, KEY_THROTTLING_START_THRESHOLD)) {
    SetValueKey (pDataSet, KEY_THROTTLING_START_THRESHOLD, pSensor->ThrottlingStartThreshold, u"C");
  }

  if (IsDetailShown (pDispOptions, KEY_SHUTDOWN_THRESHOLD)) {
    SetValueKey (pDataSet, KEY_SHUTDOWN_THRESHOLD, pSensor->ShutdownThreshold, u"C");
  }

  if (IsDetailShown (pDispOptions, KEY_MAX_TEMPERATURE)) {
    // With firmware that does not report the maximum, the key is still set, to "N/A", so the field
    // in Sensors is not shown as if it were a reading.
    if (MaxTemperatureKnown) {
      SetValueKey (pDataSet, KEY_MAX_TEMPERATURE, pSensor->MaxTemperature, u"C");
    } else {
      SetKeyTextOrLog (pDataSet, KEY_MAX_TEMPERATURE, u"N/A");
    }
  }

  return EFI_SUCCESS;
}

/// Interfaces after 1.12 report the highest temperatures seen.
static BOOLEAN
IsMaxTemperatureKnown (
  IN const FIRMWARE_VERSION  *pVersion
  )
{
  // Compared as two numbers, not as a decimal fraction: 1.12 gives FALSE, 1.13 and 2.0 give TRUE,
  // and 1.2 gives FALSE because 2 is below 12.
  return pVersion->FwApiMajor > 1 || (pVersion->FwApiMajor == 1 && pVersion->FwApiMinor > 12);
}

/**
  Reads one module's sensors and sets its nodes; a module whose sensors
  cannot be read is reported and gets no node.

  @param[out] pFatal  TRUE when the command must stop.

  @return The sensor read's status, or the failure that stops the command.
**/
static EFI_STATUS
ShowDimmSensors (
  IN  NVMDIMM_CONFIG_PROTOCOL    *pNvmDimmConfigProtocol,
  IN  COMMAND                    *pCmd,
  IN  const DIMM_INFO            *pDimm,
  IN  UINT32                     DimmIndex,
  IN  BOOLEAN                    AllSensors,
  IN  UINT8                      SelectedType,
  IN  const CMD_DISPLAY_OPTIONS  *pDispOptions,
  OUT BOOLEAN                    *pFatal
  )
{
  // Indexed by sensor type. The whole set is read even if a single sensor was asked for; the
  // choice is made in the loop below.
  SENSOR_INFO  Sensors[SENSOR_TYPE_COUNT];
  CHAR16       DimmIdText[SENSOR_DIMM_ID_TEXT_SIZE];
  CHAR16       *pPath;
  DATA_SET     *pDataSet;
  EFI_STATUS   Status;
  UINT8        Type;

  *pFatal = TRUE;
  // *pFatal is set ahead of each group of steps, so an early return already carries the right
  // verdict. A step added here has to sit under the setting that fits its failure.
  Status  = GetPreferredDimmIdString (pDimm->DimmHandle, pDimm->DimmUid, DimmIdText, ARRAY_SIZE (DimmIdText));
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to translate PMem module identifier to string\n");
    return Status;
  }

  *pFatal = FALSE;
  Status  = GetSensorsInfo (pNvmDimmConfigProtocol, pDimm->DimmID, Sensors);
  // This failure and the one below differ only in the message. Both return with *pFatal FALSE, so
  // the caller moves on to the next module.
  if (Status == EFI_NOT_READY) {
    QueueMessage (pCmd, Status,
                  u"Failed to read the sensors or thresholds values from PMem module %ls - PMem module is unmanageable.\n",
                  DimmIdText);
    return Status;
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to read the sensors or thresholds values from PMem module %ls. Code: 0x%x\n",
                  DimmIdText, Status);
    return Status;
  }

  *pFatal = TRUE;
  // From here a failure concerns the output tree, not the module, and would hit the following
  // modules too, so it counts as fatal. The module's node is created only now, after a successful
  // read.
  pPath   = CatSPrintNew (SENSOR_DIMM_FORMAT, DimmIndex);
  if (pPath == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  Status = LookupDataSet (pCmd->pPrintCtx, pPath, &pDataSet);
  ReleasePool (pPath);
  if (EFI_ERROR (Status) || pDataSet == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  SetKeyTextOrLog (pDataSet, KEY_DIMM_ID, DimmIdText);
  for (Type = 0; Type < SENSOR_TYPE_COUNT; Type++) {
    // SelectedType has meaning only when AllSensors is FALSE.
    if (!AllSensors && Type != SelectedType) {
      continue;
    }

    Status = SetSensorDataSet (pCmd->pPrintCtx, DimmIndex, &Sensors[Type], IsMaxTemperatureKnown (&pDimm->FwVer),
                               pDispOptions);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      // Nothing is lost by the fixed status: SetSensorDataSet returns no other failure.
      return EFI_OUT_OF_RESOURCES;
    }
  }

  *pFatal = FALSE;
  return EFI_SUCCESS;
}

EFI_STATUS
ShowSensor (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  CMD_DISPLAY_OPTIONS      *pDispOptions;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdCount;
  const CHAR16             *pSensorName;
  UINT8                    SelectedType;
  BOOLEAN                  AllSensors;
  BOOLEAN                  Fatal;
  UINT32                   Index;
  EFI_STATUS               Status;

  // Without a printer context there is nowhere to put the results, so both cases end here. The
  // direct return also keeps a NULL pCmd away from Finish.
  if (pCmd == NULL || pCmd->pPrintCtx == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Set before the first goto, as Finish passes these pointers on from whatever step failed.
  // DimmIdCount stays 0 without "-dimm", which the loop takes as no filter.
  pCommandStatus = NULL;
  pDispOptions   = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdCount    = 0;
  SelectedType   = 0;

  // Yields both the parsed "-a" and "-d" choice and the driver protocol, which the steps below
  // depend on.
  Status = StartDisplayCommand (pCmd, mDisplayNames, ARRAY_SIZE (mDisplayNames), &pDispOptions,
                                &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed on InitializeCommandStatus");
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"No functional PMem modules in the system.");
    goto Finish;
  }

  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // The names are matched against pDimms, so this has to follow the list call. The target is
  // optional; without it the filter stays empty.
  if (CommandHasTarget (pCmd, DIMM_TARGET)) {
    Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), pDimms, DimmCount, &pDimmIds,
                                   &DimmIdCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  pSensorName = GetTargetValue (pCmd, SENSOR_TARGET);
  // A missing and an empty value both mean every sensor. NULL is tested first so that [0] is not
  // read through it.
  AllSensors  = pSensorName == NULL || pSensorName[0] == u'\0';
  // An unknown name stops the command before any module is read. SelectedType is filled in only on
  // this path.
  if (!AllSensors && !SensorTypeFromName (pSensorName, &SelectedType)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"The provided sensor: %ls is not valid.\n", pSensorName);
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    // Skipped modules keep their number: if only the third one is selected, its node is Dimm[2].
    if (DimmIdCount > 0 && !IsValueInU16List (pDimmIds, DimmIdCount, pDimms[Index].DimmID)) {
      continue;
    }

    Status = ShowDimmSensors (pNvmDimmConfigProtocol, pCmd, &pDimms[Index], Index, AllSensors, SelectedType,
                              pDispOptions, &Fatal);
    // Only a fatal failure leaves the loop, and it skips the view attributes as well. After any
    // other failure the next module is tried.
    if (Fatal) {
      goto Finish;
    }
  }

  // The tree may not exist: no module could be read.
  PrinterSetViewAttribs (pCmd->pPrintCtx, SENSOR_LIST_ROOT, &mSensorViewAttributes);

Finish:
  // Common exit for success and failure, so messages queued before a goto are processed here too.
  // The buffers are released afterwards.
  ProcessCommandPrinter (pCmd->pPrintCtx);

  FreeCommandStatus (&pCommandStatus);
  FreeDisplayOptions (pDispOptions);

  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  return Status;
}
