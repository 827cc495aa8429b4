#include <cli/commands/SetPreferencesCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/NvmDimmCli.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/ShowPreferencesCommand.h>
#include <common/Convert.h>
#include <common/DisplayPreferences.h>
#include <common/Utility.h>
#include <driver/NvmDimmConfig.h>
#include <shim/ConfigFile.h>
#include <shim/Preferences.h>

#define DIMM_ID_PREFERENCE      u"CLI_DEFAULT_DIMM_ID"
#define SIZE_PREFERENCE         u"CLI_DEFAULT_SIZE"
#define APP_DIRECT_PREFERENCE   u"APPDIRECT_SETTINGS"
#define LOG_LEVEL_PREFERENCE    u"DBG_LOG_LEVEL"

#define APP_DIRECT_RECOMMENDED  u"RECOMMENDED"

/// Highest debug log level.
#define LOG_LEVEL_MAX  4

/// Object type of a preference's status.
#define OBJECT_TYPE_PREFERENCE  4

/// Interleave size code of a part that names no size.
#define INTERLEAVE_SIZE_UNKNOWN  255

#define REASON_DIMM_ID_MISSING     u"Default DimmID Type not provided"
#define REASON_DIMM_ID_INCORRECT   u"Incorrect default DimmID type"
#define REASON_SIZE_MISSING        u"Display default size type not provided"
#define REASON_SIZE_INCORRECT      u"Incorrect default size type"
#define REASON_APP_DIRECT_MISSING  u"AppDirect interleave setting type not provided"
#define REASON_APP_DIRECT_INVALID  u"Incorrect AppDirect interleave setting type"
#define REASON_UNKNOWN             u"Reason for failure unknown"
#define REASON_OUT_OF_RANGE        u"Setting is invalid or out of range"
#define REASON_SET_FAILED          u"Set operation failed"

static COMMAND  mSetPreferencesCommand = {
  .Verb    = u"set",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (PREFERENCES_TARGET, NULL, TRUE, ValueEmpty),
  },
  .Properties = {
    { .Name = DIMM_ID_PREFERENCE, .Value = u"", .pValueHelp = u"HANDLE|UID", .Required = FALSE,
      .ValueRequirement = ValueRequired },
    { .Name = SIZE_PREFERENCE, .Value = u"", .pValueHelp = u"AUTO|AUTO_10|B|MB|MiB|GB|GiB|TB|TiB", .Required = FALSE,
      .ValueRequirement = ValueRequired },
    { .Name = APP_DIRECT_PREFERENCE, .Value = u"", .pValueHelp = u"RECOMMENDED|(IMCSize)_(ChannelSize)",
      .Required = FALSE, .ValueRequirement = ValueRequired },
    { .Name = LOG_LEVEL_PREFERENCE, .Value = u"", .pValueHelp = u"log level", .Required = FALSE,
      .ValueRequirement = ValueRequired },
  },
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Set user preferences.", SetPreferences),
};

/// The interleave sizes a setting names, with their codes.
typedef struct {
  const CHAR16  *pName;
  UINT8         Code;
} INTERLEAVE_SIZE_NAME;

static const INTERLEAVE_SIZE_NAME  mInterleaveSizes[] = {
  { u"64B",  0x01 },
  { u"128B", 0x02 },
  { u"256B", 0x04 },
  { u"4KB",  0x40 },
  { u"1GB",  0x80 },
};

EFI_STATUS
RegisterSetPreferencesCommand (
  VOID
  )
{
  return RegisterCommand (&mSetPreferencesCommand);
}

static UINT8
InterleaveSizeCode (
  IN const CHAR16  *pName
  )
{
  UINTN  Index;

  for (Index = 0; Index < ARRAY_SIZE (mInterleaveSizes); Index++) {
    if (StrICmp (pName, mInterleaveSizes[Index].pName) == 0) {
      return mInterleaveSizes[Index].Code;
    }
  }

  return INTERLEAVE_SIZE_UNKNOWN;
}

EFI_STATUS
ParseAppDirectGranularity (
  IN  const CHAR16  *pValue,
  OUT UINT8         *pImcInterleaving,
  OUT UINT8         *pChannelInterleaving
  )
{
  CHAR16      **ppParts;
  UINT32      PartCount;
  UINT8       ImcCode;
  UINT8       ChannelCode;
  EFI_STATUS  Status;

  if (pValue == NULL || pImcInterleaving == NULL || pChannelInterleaving == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pImcInterleaving     = 0;
  *pChannelInterleaving = 0;
  if (pValue[0] == u'\0') {
    return EFI_INVALID_PARAMETER;
  }

  PartCount = 0;
  ppParts   = StrSplit (pValue, u'_', &PartCount);
  if (ppParts == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Status = EFI_INVALID_PARAMETER;
  if (PartCount == 2) {
    ImcCode     = InterleaveSizeCode (ppParts[0]);
    ChannelCode = InterleaveSizeCode (ppParts[1]);
    // Codes are only handed out for a value that reads as a whole.
    if (ImcCode != INTERLEAVE_SIZE_UNKNOWN && ChannelCode != INTERLEAVE_SIZE_UNKNOWN) {
      *pImcInterleaving     = ImcCode;
      *pChannelInterleaving = ChannelCode;
      Status                = EFI_SUCCESS;
    }
  }

  FreeStringArray (ppParts, PartCount);
  return Status;
}

static VOID
QueueSuccessLine (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue
  )
{
  QueueMessage (pCmd, EFI_SUCCESS, u"Set %ls=%ls: Success\n", pKey, pValue);
}

static VOID
QueueErrorLine (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue,
  IN EFI_STATUS    Status,
  IN const CHAR16  *pReason
  )
{
  QueueMessage (pCmd, Status, u"Set %ls=%ls. Error: %d. %ls\n", pKey, pValue, Status, pReason);
}

/**
  The value of a property that was given.

  @retval EFI_SUCCESS  *ppValue points at the value in the record.
  @retval others       The lookup failed; "Error: Internal function error."
                       is queued and the command ends.
**/
static EFI_STATUS
GetGivenPropertyValue (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pKey,
  OUT CHAR16        **ppValue
  )
{
  EFI_STATUS  Status;

  Status = GetPropertyValue (pCmd, pKey, ppValue);
  if (EFI_ERROR (Status) || *ppValue == NULL) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return EFI_ERROR (Status) ? Status : EFI_ABORTED;
  }

  return EFI_SUCCESS;
}

/**
  Stores one of the named display preferences as its code (Size bytes) and
  writes the configuration back. A name outside the list stores nothing.

  @param[out] pResult  The property's outcome: EFI_SUCCESS, or what refused
                       or failed it (its line is queued).

  @retval EFI_SUCCESS  The property was handled (whatever *pResult).
  @retval others       Its value could not be looked up; the command ends.
**/
static EFI_STATUS
SetNamedPreference (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pKey,
  IN  UINT8 (*ParseName)(const CHAR16 *),
  IN  UINT8         UnknownCode,
  IN  UINT64        Size,
  IN  const CHAR16  *pMissingReason,
  IN  const CHAR16  *pIncorrectReason,
  OUT EFI_STATUS    *pResult
  )
{
  CHAR16      *pValue;
  UINT8       Code;
  UINT16      StoredCode;
  EFI_STATUS  Status;

  *pResult = EFI_SUCCESS;
  Status   = GetGivenPropertyValue (pCmd, pKey, &pValue);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (pValue[0] == u'\0') {
    NVDIMM_WARN ("%ls", pMissingReason);
    *pResult = EFI_INVALID_PARAMETER;
    QueueErrorLine (pCmd, pKey, pValue, *pResult, pMissingReason);
    return EFI_SUCCESS;
  }

  Code = ParseName (pValue);
  if (Code == UnknownCode) {
    NVDIMM_WARN ("%ls", pIncorrectReason);
    *pResult = EFI_INVALID_PARAMETER;
    QueueErrorLine (pCmd, pKey, pValue, *pResult, pIncorrectReason);
    return EFI_SUCCESS;
  }

  StoredCode = Code;
  Status     = SetPreferenceInt (pKey, NULL, &StoredCode, Size);
  if (!EFI_ERROR (Status)) {
    Status = ConfFileFlush ();
  }

  if (EFI_ERROR (Status)) {
    *pResult = Status;
    QueueErrorLine (pCmd, pKey, pValue, Status, REASON_UNKNOWN);
    return EFI_SUCCESS;
  }

  QueueSuccessLine (pCmd, pKey, pValue);
  return EFI_SUCCESS;
}

/**
  APPDIRECT_SETTINGS: RECOMMENDED or two interleave sizes, stored through the
  driver preferences (their third byte as read). Sizes that the driver
  refuses, also for a conflict with the system's App Direct sets, are
  reported as a failure.

  @retval EFI_SUCCESS  The property was handled; *pResult as SetNamedPreference.
  @retval others       Its value could not be looked up; the command ends.
**/
static EFI_STATUS
SetAppDirectPreference (
  IN  COMMAND                  *pCmd,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  DRIVER_PREFERENCES       *pDriverPreferences,
  IN  COMMAND_STATUS           *pCommandStatus,
  OUT EFI_STATUS               *pResult
  )
{
  CHAR16      *pValue;
  CHAR16      *pReason;
  NVM_STATUS  Code;
  EFI_STATUS  Status;

  *pResult = EFI_SUCCESS;
  Status   = GetGivenPropertyValue (pCmd, APP_DIRECT_PREFERENCE, &pValue);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (pValue[0] == u'\0') {
    NVDIMM_WARN ("AppDirect interleave setting type not provided");
    *pResult = EFI_INVALID_PARAMETER;
    QueueErrorLine (pCmd, APP_DIRECT_PREFERENCE, u"", *pResult, REASON_APP_DIRECT_MISSING);
    return EFI_SUCCESS;
  }

  if (StrICmp (pValue, APP_DIRECT_RECOMMENDED) == 0) {
    pDriverPreferences->ImcInterleaving     = 0;
    pDriverPreferences->ChannelInterleaving = 0;
  } else {
    Status = ParseAppDirectGranularity (pValue, &pDriverPreferences->ImcInterleaving,
                                        &pDriverPreferences->ChannelInterleaving);
    if (EFI_ERROR (Status)) {
      NVDIMM_WARN ("Incorrect AppDirect interleave setting type");
      *pResult = EFI_INVALID_PARAMETER;
      QueueErrorLine (pCmd, APP_DIRECT_PREFERENCE, pValue, *pResult, REASON_APP_DIRECT_INVALID);
      return EFI_SUCCESS;
    }
  }

  Status = pNvmDimmConfigProtocol->SetDriverPreferences (pNvmDimmConfigProtocol, pDriverPreferences, pCommandStatus);
  if (EFI_ERROR (Status)) {
    *pResult = Status;
    QueueErrorLine (pCmd, APP_DIRECT_PREFERENCE, pValue, Status, REASON_UNKNOWN);
    return EFI_SUCCESS;
  }

  // A conflict with the system's sets returns success with nothing stored:
  // its status tells.
  Code = pCommandStatus->GeneralStatus;
  if (NvmStatusToEfiStatus (Code) != EFI_SUCCESS) {
    *pResult = NvmStatusToEfiStatus (Code);
    pReason  = GetStatusCodeMessage (NULL, Code);
    QueueErrorLine (pCmd, APP_DIRECT_PREFERENCE, pValue, *pResult,
                    (pReason != NULL && pReason[0] != u'\0') ? pReason : REASON_UNKNOWN);
    ReleasePool (pReason);
    return EFI_SUCCESS;
  }

  QueueSuccessLine (pCmd, APP_DIRECT_PREFERENCE, pValue);
  return EFI_SUCCESS;
}

/**
  A numeric preference that the configuration file holds as text: the value
  must read as a whole as a number from Min to Max, and is then stored as
  typed. The outcome is recorded as the preference's object status.

  @retval EFI_SUCCESS    Stored.
  @retval EFI_NOT_FOUND  The property was not given; nothing is queued.
  @retval others         Refused or not stored; its line or the internal
                         error is queued.
**/
static EFI_STATUS
SetPreferenceStr (
  IN COMMAND         *pCmd,
  IN const CHAR16    *pKey,
  IN UINT64          Min,
  IN UINT64          Max,
  IN COMMAND_STATUS  *pCommandStatus
  )
{
  CHAR16      *pValue;
  UINT64      Number;
  NVM_STATUS  Code;
  EFI_STATUS  Status;

  if (CommandHasProperty (pCmd, pKey) != EFI_SUCCESS) {
    return EFI_NOT_FOUND;
  }

  pValue = NULL;
  Status = GetPropertyValue (pCmd, pKey, &pValue);
  if (EFI_ERROR (Status) || pValue == NULL) {
    QueueMessage (pCmd, EFI_ABORTED, u"%ls", CLI_ERR_INTERNAL_ERROR);
    Code   = NVM_ERR_COMMAND_FAILED;
    Status = EFI_ABORTED;
  } else if (!GetU64FromString (pValue, &Number) || Number < Min || Number > Max) {
    Status = EFI_INVALID_PARAMETER;
    Code   = NVM_ERR_INVALID_PARAMETER;
    QueueErrorLine (pCmd, pKey, pValue, Status, REASON_OUT_OF_RANGE);
  } else {
    Status = SetPreferenceString (pKey, NULL, pValue);
    if (!EFI_ERROR (Status)) {
      Status = ConfFileFlush ();
    }

    if (EFI_ERROR (Status)) {
      Code = NVM_ERR_COMMAND_FAILED;
      QueueErrorLine (pCmd, pKey, pValue, Status, REASON_SET_FAILED);
    } else {
      Code = NVM_SUCCESS;
      QueueSuccessLine (pCmd, pKey, pValue);
    }
  }

  SetObjStatus (pCommandStatus, 0, NULL, 0, Code, OBJECT_TYPE_PREFERENCE);
  return Status;
}

/// Keeps the first failure of the properties.
static VOID
NoteResult (
  IN OUT EFI_STATUS  *pFirstError,
  IN     EFI_STATUS  Result
  )
{
  if (EFI_ERROR (Result) && !EFI_ERROR (*pFirstError)) {
    *pFirstError = Result;
  }
}

EFI_STATUS
SetPreferences (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DRIVER_PREFERENCES       DriverPreferences;
  DISPLAY_PREFERENCES      DisplayPreferences;
  UINT16                   PropertyCount;
  EFI_STATUS               FirstError;
  EFI_STATUS               Result;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.\n");
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  FirstError     = EFI_SUCCESS;
  ZeroBytes (&DriverPreferences, sizeof (DriverPreferences));
  ZeroBytes (&DisplayPreferences, sizeof (DisplayPreferences));

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  PropertyCount = 0;
  Status        = CountCommandProperties (pCmd, &PropertyCount);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", CLI_ERR_INTERNAL_ERROR);
    Status = EFI_NOT_FOUND;
    goto Finish;
  }

  if (PropertyCount == 0) {
    NVDIMM_DBG ("Preference not specified\n");
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"Syntax Error: Incomplete syntax.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  Status = ReadPreferencesForCommand (pCmd, u"Set preferences", pCommandStatus, &pNvmDimmConfigProtocol,
                                      &DriverPreferences, &DisplayPreferences);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (CommandHasProperty (pCmd, DIMM_ID_PREFERENCE) == EFI_SUCCESS) {
    Status = SetNamedPreference (pCmd, DIMM_ID_PREFERENCE, ParseDimmIdentifierPreference,
                                 DIMM_IDENTIFIER_PREFERENCE_UNKNOWN, sizeof (UINT8), REASON_DIMM_ID_MISSING,
                                 REASON_DIMM_ID_INCORRECT, &Result);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    NoteResult (&FirstError, Result);
  }

  if (CommandHasProperty (pCmd, SIZE_PREFERENCE) == EFI_SUCCESS) {
    Status = SetNamedPreference (pCmd, SIZE_PREFERENCE, ParseDisplaySizePreference, DISPLAY_SIZE_PREFERENCE_UNKNOWN,
                                 sizeof (UINT16), REASON_SIZE_MISSING, REASON_SIZE_INCORRECT, &Result);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    NoteResult (&FirstError, Result);
  }

  if (CommandHasProperty (pCmd, APP_DIRECT_PREFERENCE) == EFI_SUCCESS) {
    Status = SetAppDirectPreference (pCmd, pNvmDimmConfigProtocol, &DriverPreferences, pCommandStatus, &Result);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    NoteResult (&FirstError, Result);
  }

  if (CommandHasProperty (pCmd, LOG_LEVEL_PREFERENCE) == EFI_SUCCESS) {
    NoteResult (&FirstError, SetPreferenceStr (pCmd, LOG_LEVEL_PREFERENCE, 0, LOG_LEVEL_MAX, pCommandStatus));
  }

  Status = EFI_ERROR (FirstError) ? FirstError : NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  return Status;
}
