#include <cli/commands/ShowFirmwareCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/TemplateSlots.h>
#include <common/FwImage.h>
#include <common/NvmRecords.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <driver/NvmDimmConfig.h>

#define FIRMWARE_TARGET  u"-firmware"

#define FIRMWARE_LIST_ROOT     u"/DimmFirmwareList"
#define FIRMWARE_NODE_FORMAT   u"/DimmFirmwareList/DimmFirmware[%d]"

#define KEY_DIMM_ID               u"DimmID"
#define KEY_ACTIVE_FW_VERSION     u"ActiveFWVersion"
#define KEY_STAGED_FW_VERSION     u"StagedFWVersion"
#define KEY_STAGED_FW_ACTIVATABLE u"StagedFWActivatable"
#define KEY_FW_UPDATE_STATUS      u"FWUpdateStatus"
#define KEY_FW_IMAGE_MAX_SIZE     u"FWImageMaxSize"
#define KEY_QUIESCE_REQUIRED      u"QuiesceRequired"
#define KEY_ACTIVATION_TIME       u"ActivationTime"

static COMMAND  mShowFirmwareCommand = {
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
    DIMM_OPTIONAL_TARGET_SLOT,
    TARGET_SLOT (FIRMWARE_TARGET, NULL, TRUE, ValueEmpty),
  },
  .Properties           = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show information about firmware on one or more PMem modules.", ShowFirmware),
};

/// The keys in print order; those from the staged version on come from the
/// module's firmware image information.
#define FIRST_IMAGE_INFO_KEY  2

static const CHAR16 *const  mDisplayNames[] = {
  KEY_DIMM_ID,
  KEY_ACTIVE_FW_VERSION,
  KEY_STAGED_FW_VERSION,
  KEY_STAGED_FW_ACTIVATABLE,
  KEY_FW_UPDATE_STATUS,
  KEY_FW_IMAGE_MAX_SIZE,
  KEY_QUIESCE_REQUIRED,
  KEY_ACTIVATION_TIME,
};

static const PRINTER_LIST_ATTRIB  mFirmwareListAttributes = {
  {
    { u"DimmFirmware", u"---DimmID=$(DimmID)---", u"   %ls=%ls", KEY_DIMM_ID },
  }
};

static const PRINTER_TABLE_ATTRIB  mFirmwareTableAttributes = {
  {
    { KEY_DIMM_ID, 22, u"/DimmFirmwareList/DimmFirmware.DimmID" },
    { KEY_ACTIVE_FW_VERSION, 16, u"/DimmFirmwareList/DimmFirmware.ActiveFWVersion" },
    { KEY_STAGED_FW_VERSION, 16, u"/DimmFirmwareList/DimmFirmware.StagedFWVersion" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mFirmwareViewAttributes = { &mFirmwareListAttributes, &mFirmwareTableAttributes };

EFI_STATUS
RegisterShowFirmwareCommand (
  VOID
  )
{
  return RegisterCommand (&mShowFirmwareCommand);
}

/// All keys without "-d" or with "-a"; else those "-d" names.
static BOOLEAN
IsKeyShown (
  IN const CMD_DISPLAY_OPTIONS  *pDispOptions,
  IN const CHAR16               *pKey
  )
{
  return pDispOptions->AllOptionSet || !pDispOptions->DisplayOptionSet ||
         IsStringInCommaList (pDispOptions->pDisplayValues, pKey);
}

static VOID
SetVersionKey (
  IN DATA_SET                *pDataSet,
  IN const CHAR16            *pKey,
  IN const FIRMWARE_VERSION  *pVersion
  )
{
  CHAR16  Text[FW_VERSION_STR_LEN];

  FormatFwVersionStr (Text, pVersion->FwProduct, pVersion->FwRevision, pVersion->FwSecurityVersion,
                      pVersion->FwBuild);
  SetKeyTextOrLog (pDataSet, pKey, Text);
}

/// Sets a key to a new text of a value-text function, which it releases.
static EFI_STATUS
SetOwnedTextKey (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN CHAR16        *pValue
  )
{
  if (pValue == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  SetKeyTextOrLog (pDataSet, pKey, pValue);
  ReleasePool (pValue);
  return EFI_SUCCESS;
}

/// A formatted number as a key's text.
static EFI_STATUS
SetNumberKey (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN UINT32        Value
  )
{
  CHAR16  *pText;

  pText = CatSPrintNew (u"%u", Value);
  return SetOwnedTextKey (pDataSet, pKey, pText);
}

/**
  The keys of one module's data set, as "-a"/"-d" select them.

  @retval EFI_SUCCESS           Set (a failed store is only logged).
  @retval EFI_OUT_OF_RESOURCES  A value text could not be made.
**/
static EFI_STATUS
SetFirmwareKeys (
  IN DATA_SET                   *pDataSet,
  IN const DIMM_INFO            *pDimm,
  IN const CMD_DISPLAY_OPTIONS  *pDispOptions
  )
{
  EFI_STATUS  Status;

  Status = EFI_SUCCESS;
  if (IsKeyShown (pDispOptions, KEY_ACTIVE_FW_VERSION)) {
    SetVersionKey (pDataSet, KEY_ACTIVE_FW_VERSION, &pDimm->FwVer);
  }

  if ((pDimm->ErrorMask & DIMM_INFO_ERROR_FW_IMAGE_INFO) != 0) {
    // The image information could not be read: its zeros would claim no
    // staged image and a module that takes no image at all.
    for (UINT32 Index = FIRST_IMAGE_INFO_KEY; Index < ARRAY_SIZE (mDisplayNames); Index++) {
      if (IsKeyShown (pDispOptions, mDisplayNames[Index])) {
        SetKeyTextOrLog (pDataSet, mDisplayNames[Index], u"Unknown");
      }
    }
    return EFI_SUCCESS;
  }

  if (IsKeyShown (pDispOptions, KEY_STAGED_FW_VERSION)) {
    SetVersionKey (pDataSet, KEY_STAGED_FW_VERSION, &pDimm->StagedFwVersion);
  }

  if (!EFI_ERROR (Status) && IsKeyShown (pDispOptions, KEY_STAGED_FW_ACTIVATABLE)) {
    Status = SetOwnedTextKey (pDataSet, KEY_STAGED_FW_ACTIVATABLE, FwActivatableToStr (NULL, pDimm->StagedFwActivatable));
  }

  if (!EFI_ERROR (Status) && IsKeyShown (pDispOptions, KEY_FW_UPDATE_STATUS)) {
    Status = SetOwnedTextKey (pDataSet, KEY_FW_UPDATE_STATUS, FwUpdateStatusToStr (NULL, pDimm->LastFwUpdateStatus));
  }

  if (!EFI_ERROR (Status) && IsKeyShown (pDispOptions, KEY_FW_IMAGE_MAX_SIZE)) {
    Status = SetNumberKey (pDataSet, KEY_FW_IMAGE_MAX_SIZE, pDimm->FWImageMaxSize);
  }

  if (!EFI_ERROR (Status) && IsKeyShown (pDispOptions, KEY_QUIESCE_REQUIRED)) {
    Status = SetOwnedTextKey (pDataSet, KEY_QUIESCE_REQUIRED, RebootRequiredToStr (NULL, pDimm->QuiesceRequired));
  }

  if (!EFI_ERROR (Status) && IsKeyShown (pDispOptions, KEY_ACTIVATION_TIME)) {
    Status = SetNumberKey (pDataSet, KEY_ACTIVATION_TIME, pDimm->ActivationTime);
  }

  return Status;
}

/**
  The data sets of the selected manageable modules.

  @param[out] pPrintedCount  Receives the number of modules printed.

  @retval EFI_SUCCESS  Every selected module was handled.
  @retval others       The identifier or a value text could not be made.
**/
static EFI_STATUS
SetFirmwareDataSets (
  IN  COMMAND                    *pCmd,
  IN  const DIMM_INFO            *pDimms,
  IN  UINT32                     DimmCount,
  IN  const UINT16               *pDimmIds OPTIONAL,
  IN  UINT32                     DimmIdCount,
  IN  const CMD_DISPLAY_OPTIONS  *pDispOptions,
  OUT UINT32                     *pPrintedCount
  )
{
  CHAR16      DimmIdText[MAX_DIMM_UID_LENGTH + 1];
  CHAR16      *pPath;
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;
  UINT32      Index;

  *pPrintedCount = 0;
  for (Index = 0; Index < DimmCount; Index++) {
    if ((DimmIdCount > 0 && !IsValueInU16List (pDimmIds, DimmIdCount, pDimms[Index].DimmID)) ||
        pDimms[Index].ManageabilityState != 1)
    {
      continue;
    }

    (*pPrintedCount)++;
    Status = GetPreferredDimmIdString (pDimms[Index].DimmHandle, pDimms[Index].DimmUid, DimmIdText,
                                       ARRAY_SIZE (DimmIdText));
    if (EFI_ERROR (Status)) {
      return Status;
    }

    pPath = CatSPrintNew (FIRMWARE_NODE_FORMAT, Index);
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
    Status = SetFirmwareKeys (pDataSet, &pDimms[Index], pDispOptions);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
      return Status;
    }
  }

  return EFI_SUCCESS;
}

EFI_STATUS
ShowFirmware (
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
  UINT32                   PrintedCount;
  CHAR16                   *pTargetValue;
  EFI_STATUS               Status;

  if (pCmd == NULL || pCmd->pPrintCtx == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pCommandStatus = NULL;
  pDispOptions   = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdCount    = 0;

  Status = StartDisplayCommand (pCmd, mDisplayNames, ARRAY_SIZE (mDisplayNames), &pDispOptions,
                                &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_FW_IMAGE_INFO, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failure with %s. RC: %d", "GetAllDimmList", Status);
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_DBG ("Failed on InitializeCommandStatus");
    Status = EFI_ABORTED;
    goto Finish;
  }

  if (CommandHasTarget (pCmd, DIMM_TARGET)) {
    pTargetValue = GetTargetValue (pCmd, DIMM_TARGET);
    Status       = GetDimmIdsFromString (pCmd, pTargetValue, pDimms, DimmCount, &pDimmIds, &DimmIdCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    if (!AllDimmsInListManageable (pDimms, DimmCount, pDimmIds, DimmIdCount)) {
      QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls", u"Error: The specified device is not manageable by the driver.");
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }
  }

  Status = SetFirmwareDataSets (pCmd, pDimms, DimmCount, pDimmIds, DimmIdCount, pDispOptions, &PrintedCount);
  if (!EFI_ERROR (Status)) {
    if (PrintedCount > 0) {
      PrinterSetViewAttribs (pCmd->pPrintCtx, FIRMWARE_LIST_ROOT, &mFirmwareViewAttributes);
    } else {
      QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", u"No manageable PMem modules in the system.");
      Status = EFI_NOT_FOUND;
    }
  }

Finish:
  ProcessCommandPrinter (pCmd->pPrintCtx);

  FreeCommandStatus (&pCommandStatus);
  FreeDisplayOptions (pDispOptions);

  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
