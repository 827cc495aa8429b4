#include <cli/commands/ShowErrorCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ResultTree.h>
#include <cli/TemplateSlots.h>
#include <common/Convert.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmConfig.h>

#define ERROR_TARGET             u"-error"
#define ERROR_LIST_ROOT          u"/ErrorList"
#define SEQUENCE_NUMBER_PROPERTY u"SequenceNumber"
#define LEVEL_PROPERTY           u"Level"
#define COUNT_PROPERTY           u"Count"

/// Entries read per module when Count is not given; also the most Count may ask.
#define ERROR_LOG_DEFAULT_COUNT  255

/// Media error types whose entries carry no address, range or transaction.
#define MEDIA_ERROR_PERCENTAGE_ALARM  5
#define MEDIA_ERROR_HEALTH_CHANGE     6

static COMMAND  mShowErrorCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    { ERROR_TARGET, EMPTY_VALUE, u"Thermal|Media", TRUE, ValueRequired },
    DIMM_OPTIONAL_TARGET_SLOT,
  },
  .Properties = {
    { SEQUENCE_NUMBER_PROPERTY, u"", u"<1, 65535>", FALSE, ValueRequired },
    { LEVEL_PROPERTY, u"", u"Low|High", FALSE, ValueRequired },
    { COUNT_PROPERTY, u"", u"<0, 255>", FALSE, ValueRequired },
  },
  .Help                 = u"Show error log for one or more PMem modules.",
  .Run                  = ShowErrorCommand,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

static const PRINTER_LIST_ATTRIB  mErrorListAttributes = {
  {
    { u"Dimm",  u"---DimmID=$(DimmID)---", u"   %ls=%ls",    u"DimmID" },
    { u"Error", u"   ---Error=$(Error)",   u"      %ls=%ls", u"Error" },
  }
};

static const PRINTER_TABLE_ATTRIB  mMediaTableAttributes = {
  {
    { u"DimmID",           22, ERROR_LIST_ROOT u"/Dimm.DimmID" },
    { u"System Timestamp", 20, ERROR_LIST_ROOT u"/Dimm/Error.System Timestamp" },
    { u"Error Type",       36, ERROR_LIST_ROOT u"/Dimm/Error.Error Type" },
  }
};

static const PRINTER_TABLE_ATTRIB  mThermalTableAttributes = {
  {
    { u"DimmID",           22, ERROR_LIST_ROOT u"/Dimm.DimmID" },
    { u"System Timestamp", 20, ERROR_LIST_ROOT u"/Dimm/Error.System Timestamp" },
    { u"Temperature",      12, ERROR_LIST_ROOT u"/Dimm/Error.Temperature" },
    { u"Reported",         15, ERROR_LIST_ROOT u"/Dimm/Error.Reported" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mMediaViewAttributes   = { &mErrorListAttributes, &mMediaTableAttributes };
static const PRINTER_VIEW_ATTRIBS  mThermalViewAttributes = { &mErrorListAttributes, &mThermalTableAttributes };

/// "-d" names of show -error; its template has no -display option.
static const CHAR16 *const  mDisplayNames[] = { u"DimmID", u"Error" };

static const CHAR16 *const  mMediaErrorTypes[] = {
  u"Uncorrectable", u"DPA Mismatch", u"AIT Error", u"Data Path Error", u"Locked/Illegal Access",
  u"User Percentage Remaining Alarm Trip", u"Smart Health Status Change", u"Persistent Write ECC",
};

/// NULL marks the codes without a name.
static const CHAR16 *const  mTransactionTypes[] = {
  u"2LM Read", u"2LM Write", u"PM Read", u"PM Write", NULL, NULL, u"AIT Read", u"AIT Write",
  u"Wear Level Mode", u"Patrol Scrub", u"CSR Read", u"CSR Write", u"Address Range Scrub", u"Unavailable",
};

static const CHAR16 *const  mTemperatureTypes[] = { u"Media Temperature", u"Controller Temperature" };

static const CHAR16 *const  mErrorFlagNames[] = { u"PDA Valid", u"DPA Valid", u"Interrupt" };

EFI_STATUS
RegisterShowErrorCommand (
  VOID
  )
{
  return RegisterCommand (&mShowErrorCommand);
}

/// The name of a code in a table, or NULL for a code outside it or without a name.
static const CHAR16 *
CodeName (
  IN const CHAR16 *const  *ppNames,
  IN UINTN                Count,
  IN UINT8                Code
  )
{
  return (Code < Count) ? ppNames[Code] : NULL;
}

static const CHAR16 *
ReportedName (
  IN UINT8  Reported
  )
{
  switch (Reported) {
    case 0:  return u"User Alarm Trip";
    case 1:  return u"Low";
    case 2:  return u"High";
    case 4:  return u"Critical";
    default: return u"Unknown";
  }
}

/// "0x%02x - <name>" of a named code, else "Unknown".
static EFI_STATUS
SetCodeAndName (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT8         Code,
  IN const CHAR16  *pName OPTIONAL
  )
{
  if (pName == NULL) {
    return SetKeyValueWideStr (pDataSet, pKey, u"Unknown");
  }

  return SetKeyValueWideStrFormat (pDataSet, pKey, u"0x%02x - %ls", Code, pName);
}

static EFI_STATUS
SetThermalEntryKeys (
  IN DATA_SET                      *pDataSet,
  IN const THERMAL_ERROR_LOG_INFO  *pThermal,
  IN BOOLEAN                       ShowAll
  )
{
  const CHAR16  *pTemperatureType;
  EFI_STATUS    Status;

  // Signed: a temperature below zero reads as such.
  Status = SetKeyValueWideStrFormat (pDataSet, u"Temperature", u"%d", (INT32)pThermal->Temperature);
  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStr (pDataSet, u"Reported", ReportedName (pThermal->Reported));
  }

  if (!EFI_ERROR (Status) && ShowAll) {
    pTemperatureType = CodeName (mTemperatureTypes, ARRAY_SIZE (mTemperatureTypes), pThermal->TemperatureType);
    Status           = SetKeyValueWideStr (pDataSet, u"Temperature Type", pTemperatureType != NULL ? pTemperatureType : u"Unknown");
  }

  if (!EFI_ERROR (Status) && ShowAll) {
    Status = SetKeyValueWideStrFormat (pDataSet, u"Sequence Number", u"%hu", pThermal->SequenceNum);
  }

  return Status;
}

/// "0x%02x - " and the names of the set flags, joined by ", ".
static EFI_STATUS
SetErrorFlags (
  IN DATA_SET                    *pDataSet,
  IN const MEDIA_ERROR_LOG_INFO  *pMedia
  )
{
  CHAR16      *pNames;
  UINT8       Bits;
  EFI_STATUS  Status;

  Bits = (UINT8)((pMedia->PdaValid != 0 ? 1u : 0u) | (pMedia->DpaValid != 0 ? 2u : 0u) |
                 (pMedia->Interrupt != 0 ? 4u : 0u));
  pNames = NamesOfSetBits (Bits, mErrorFlagNames, ARRAY_SIZE (mErrorFlagNames));
  Status = (pNames == NULL) ? EFI_OUT_OF_RESOURCES
                            : SetKeyValueWideStrFormat (pDataSet, u"Error Flags", u"0x%02x - %ls", Bits, pNames);
  ReleasePool (pNames);
  return Status;
}

/// An address when its valid flag is set and the entry carries addresses, else "N/A".
static EFI_STATUS
SetAddress (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT64        Address,
  IN BOOLEAN       Valid
  )
{
  if (!Valid) {
    return SetKeyValueWideStr (pDataSet, pKey, u"N/A");
  }

  return SetKeyValueWideStrFormat (pDataSet, pKey, u"0x%016llx", Address);
}

static EFI_STATUS
SetMediaEntryKeys (
  IN DATA_SET                    *pDataSet,
  IN const MEDIA_ERROR_LOG_INFO  *pMedia,
  IN BOOLEAN                     ShowAll
  )
{
  BOOLEAN     NoAddress;
  EFI_STATUS  Status;

  NoAddress = pMedia->MediaErrorType == MEDIA_ERROR_PERCENTAGE_ALARM ||
              pMedia->MediaErrorType == MEDIA_ERROR_HEALTH_CHANGE;

  Status = SetCodeAndName (pDataSet, u"Error Type", pMedia->MediaErrorType,
                           CodeName (mMediaErrorTypes, ARRAY_SIZE (mMediaErrorTypes), pMedia->MediaErrorType));
  if (!EFI_ERROR (Status) && NoAddress) {
    Status = SetKeyValueWideStr (pDataSet, u"Transaction Type", u"N/A");
  } else if (!EFI_ERROR (Status) && ShowAll) {
    Status = SetCodeAndName (pDataSet, u"Transaction Type", pMedia->TransactionType,
                             CodeName (mTransactionTypes, ARRAY_SIZE (mTransactionTypes), pMedia->TransactionType));
  }

  if (EFI_ERROR (Status) || !ShowAll) {
    return Status;
  }

  Status = SetErrorFlags (pDataSet, pMedia);
  if (!EFI_ERROR (Status)) {
    Status = SetAddress (pDataSet, u"DPA", pMedia->Dpa, pMedia->DpaValid != 0 && !NoAddress);
  }

  if (!EFI_ERROR (Status)) {
    Status = SetAddress (pDataSet, u"PDA", pMedia->Pda, pMedia->PdaValid != 0 && !NoAddress);
  }

  if (!EFI_ERROR (Status)) {
    if (NoAddress) {
      Status = SetKeyValueWideStr (pDataSet, u"Range", u"N/A");
    } else if (pMedia->Range >= 64) {
      // Beyond what 64 bits can count.
      Status = SetKeyValueWideStr (pDataSet, u"Range", u"Unknown");
    } else {
      Status = SetKeyValueWideStrFormat (pDataSet, u"Range", u"%lluB", 1ull << pMedia->Range);
    }
  }

  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStrFormat (pDataSet, u"Sequence Number", u"%llu", (UINT64)pMedia->SequenceNum);
  }

  return Status;
}

/// Writes a module's node and one node per entry.
static VOID
PrintErrorEntries (
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN UINT32                    Position,
  IN const CHAR16              *pDimmStr,
  IN const FW_ERROR_LOG_ENTRY  *pEntries,
  IN UINT32                    EntryCount,
  IN BOOLEAN                   Thermal,
  IN BOOLEAN                   ShowAll
  )
{
  DATA_SET    *pDataSet;
  CHAR16      *pTimestamp;
  UINT32      Index;
  EFI_STATUS  Status;

  Status = SetDimmNode (pPrinterCtx, ERROR_LIST_ROOT, Position, pDimmStr);

  for (Index = 0; Index < EntryCount && !EFI_ERROR (Status); Index++) {
    Status = LookupDataSetFormat (pPrinterCtx, &pDataSet, ERROR_LIST_ROOT u"/Dimm[%d]/Error[%d]", Position, Index);
    if (!EFI_ERROR (Status)) {
      Status = SetKeyValueWideStr (pDataSet, u"Error", Thermal ? u"Thermal" : u"Media");
    }

    if (!EFI_ERROR (Status)) {
      pTimestamp = EpochTimeToStr (pEntries[Index].SystemTimestamp, EPOCH_FORMAT_SHORT);
      Status     = (pTimestamp == NULL) ? EFI_OUT_OF_RESOURCES
                                        : SetKeyValueWideStr (pDataSet, u"System Timestamp", pTimestamp);
      ReleasePool (pTimestamp);
    }

    if (!EFI_ERROR (Status)) {
      Status = Thermal ? SetThermalEntryKeys (pDataSet, &pEntries[Index].Thermal, ShowAll)
                       : SetMediaEntryKeys (pDataSet, &pEntries[Index].Media, ShowAll);
    }
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
  }
}

/**
  Reads a numeric property below a limit; an absent one keeps *pValue.

  @retval EFI_SUCCESS            Absent, or read.
  @retval EFI_INVALID_PARAMETER  Not a number, or not below Limit (message queued).
**/
static EFI_STATUS
GetBoundedProperty (
  IN     COMMAND       *pCmd,
  IN     const CHAR16  *pName,
  IN     UINT64        Limit,
  IN OUT UINT64        *pValue
  )
{
  CHAR16  *pText;
  UINT64  Value;

  if (EFI_ERROR (GetPropertyValue (pCmd, pName, &pText))) {
    return EFI_SUCCESS;
  }

  if (!GetU64FromString (pText, &Value) || Value >= Limit) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Incorrect value for property %ls.\n", pName);
    return EFI_INVALID_PARAMETER;
  }

  *pValue = Value;
  return EFI_SUCCESS;
}

EFI_STATUS
ShowErrorCommand (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  CMD_DISPLAY_OPTIONS      *pDispOptions;
  FW_ERROR_LOG_ENTRY       *pEntries;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  CHAR16                   *pValue;
  CHAR16                   DimmStr[MAX_DIMM_UID_LENGTH];
  UINT64                   SequenceNumber;
  UINT64                   Count;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   EntryCount;
  UINT32                   DimmIndex;
  UINT32                   Index;
  BOOLEAN                  Thermal;
  BOOLEAN                  HighLevel;
  BOOLEAN                  ShowAll;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDispOptions   = NULL;
  pEntries       = NULL;
  pDimms         = NULL;
  pDimmIds       = NULL;
  DimmCount      = 0;
  DimmIdsCount   = 0;
  Thermal        = FALSE;
  ShowAll        = FALSE;

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  pDispOptions = (CMD_DISPLAY_OPTIONS *)AllocateZeroPool (sizeof (*pDispOptions));
  if (pDispOptions == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  Status = CheckAllAndDisplayOptions (pCmd, mDisplayNames, ARRAY_SIZE (mDisplayNames), pDispOptions);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  ShowAll = pDispOptions->AllOptionSet;

  pValue = GetTargetValue (pCmd, ERROR_TARGET);
  if (pValue == NULL || pValue[0] == u'\0') {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls\n", u"Syntax Error: Incomplete syntax.");
    goto Finish;
  }

  if (StrICmp (pValue, u"Thermal") == 0) {
    Thermal = TRUE;
  } else if (StrICmp (pValue, u"Media") != 0) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls\n", u"Syntax Error: Incorrect value for target -error.");
    goto Finish;
  }

  Status = OpenCommandDimms (pCmd, COMMAND_DIMMS_ALL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                             &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  SequenceNumber = 0;
  Status         = GetBoundedProperty (pCmd, SEQUENCE_NUMBER_PROPERTY, 0x10000, &SequenceNumber);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  HighLevel = TRUE;
  if (!EFI_ERROR (GetPropertyValue (pCmd, LEVEL_PROPERTY, &pValue))) {
    if (StrICmp (pValue, u"Low") == 0) {
      HighLevel = FALSE;
    } else if (StrICmp (pValue, u"High") != 0) {
      Status = EFI_INVALID_PARAMETER;
      QueueMessage (pCmd, Status, u"%ls\n", u"Syntax Error: Incorrect value for property Level.");
      goto Finish;
    }
  }

  Count  = ERROR_LOG_DEFAULT_COUNT;
  Status = GetBoundedProperty (pCmd, COUNT_PROPERTY, ERROR_LOG_DEFAULT_COUNT + 1, &Count);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (DimmIdsCount == 0) {
    ReleasePool (pDimmIds);
    pDimmIds = (UINT16 *)AllocateZeroPool (DimmCount * sizeof (*pDimmIds));
    if (pDimmIds == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      goto Finish;
    }

    for (Index = 0; Index < DimmCount; Index++) {
      if (AllDimmsInListManageable (pDimms, DimmCount, &pDimms[Index].DimmID, 1)) {
        pDimmIds[DimmIdsCount++] = pDimms[Index].DimmID;
      }
    }

    if (DimmIdsCount == 0) {
      // Nothing to read is a failure of the command, not a success.
      ResetCmdStatus (pCommandStatus, NVM_ERR_NO_MANAGEABLE_DIMMS);
      Status = NvmStatusToEfiStatus (NVM_ERR_NO_MANAGEABLE_DIMMS);
      goto Finish;
    }
  }

  pEntries = (FW_ERROR_LOG_ENTRY *)AllocateZeroPool (ERROR_LOG_DEFAULT_COUNT * sizeof (*pEntries));
  if (pEntries == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  Status = EFI_SUCCESS;
  for (Index = 0; Index < DimmIdsCount; Index++) {
    DimmIndex = DimmCount;
    Status    = GetCommandDimmIdString (pDimmIds[Index], pDimms, DimmCount, &DimmIndex, DimmStr, ARRAY_SIZE (DimmStr));
    if (EFI_ERROR (Status)) {
      // A module without a record is the command's own fault; the preference says why it failed.
      if (DimmIndex == DimmCount) {
        Status = EFI_INVALID_PARAMETER;
        QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
      }

      break;
    }

    EntryCount = (UINT32)Count;
    Status     = pNvmDimmConfigProtocol->GetErrorLog (pNvmDimmConfigProtocol, &pDimmIds[Index], 1, Thermal ? 1 : 0,
                                                      (UINT16)SequenceNumber, HighLevel ? 1 : 0, &EntryCount,
                                                      pEntries, pCommandStatus);
    if (EFI_ERROR (Status)) {
      if (pCommandStatus->GeneralStatus != NVM_SUCCESS) {
        Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
      }

      QueueMessage (pCmd, Status, u"Failed to get error logs from PMem module %ls\n", DimmStr);
      continue;
    }

    if (EntryCount == 0) {
      QueueMessage (pCmd, EFI_SUCCESS, u"No errors found on PMem module %ls\n", DimmStr);
      continue;
    }

    PrintErrorEntries (pCmd->pPrintCtx, Index, DimmStr, pEntries, EntryCount, Thermal, ShowAll);
  }

  PrinterSetViewAttribs (pCmd->pPrintCtx, ERROR_LIST_ROOT, Thermal ? &mThermalViewAttributes : &mMediaViewAttributes);

Finish:
  if (pCommandStatus != NULL) {
    if (pCmd->pPrintCtx != NULL) {
      pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_BUFFERED;
    }

    PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Show Error", u" on", pCommandStatus);
  }

  PrinterProcessSetBuffer (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  FreeDisplayOptions (pDispOptions);

  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  ReleasePool (pEntries);
  return Status;
}
