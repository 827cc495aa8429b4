/*
 * Shows the regions that the driver reports, filtered by socket and by region id, in a list or a
 * table view. ShowRegions settles its inputs first (displayed keys, socket ids, region ids,
 * units), then asks for the region count, allocates an array of that size and has the driver fill
 * it. WriteRegion turns one array entry into a node under /RegionList and writes the keys that the
 * display options admit. Errors jump to Finish, which flushes what was queued and frees what was
 * obtained.
 */
#include <cli/commands/ShowRegionsCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/RecordText.h>
#include <driver/NvmDimmConfig.h>

#define REGION_LIST_ROOT  u"/RegionList"
#define REGION_TARGET     u"-region"
#define NFIT_OPTION       u"-nfit"

// These names are the keys that WriteRegion writes, the names given for the display options and
// parts of the view paths. They have to be macros because the views join them with neighbouring
// string literals at compile time: the root, the text "/Region." and SOCKET_ID_KEY become
// /RegionList/Region.SocketID.
#define SOCKET_ID_KEY               u"SocketID"
#define PERSISTENT_MEMORY_TYPE_KEY  u"PersistentMemoryType"
#define CAPACITY_KEY                u"Capacity"
#define FREE_CAPACITY_KEY           u"FreeCapacity"
#define HEALTH_STATE_KEY            u"HealthState"
#define DIMM_ID_KEY                 u"DimmID"
#define REGION_ID_KEY               u"RegionID"
#define ISET_ID_KEY                 u"ISetID"

#define NO_REGIONS_TEXT  u"There are no Regions defined in the system."

static COMMAND  mShowRegionsCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OPTION_SLOT (u"", NFIT_OPTION, NULL, u"Used to specify NFIT as the source", ValueEmpty),
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DISPLAY_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (REGION_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Show information about one or more regions.",
  .Run                  = ShowRegions,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

// Holds every key that WriteRegion can write. A new key needs an entry here as well as its test
// there, because ReadShowDisplayOptions is given this array as the command's attributes.
static const CHAR16 *const  mRegionAttributes[] = {
  REGION_ID_KEY,
  PERSISTENT_MEMORY_TYPE_KEY,
  CAPACITY_KEY,
  FREE_CAPACITY_KEY,
  SOCKET_ID_KEY,
  HEALTH_STATE_KEY,
  DIMM_ID_KEY,
  ISET_ID_KEY,
};

static const PRINTER_LIST_ATTRIB  mRegionListAttributes = {
  {
    { u"Region", u"---" ISET_ID_KEY u"=$(" ISET_ID_KEY u")---", u"   %ls=%ls", ISET_ID_KEY u";" REGION_ID_KEY },
  }
};

// DimmID and RegionID have no column here, although WriteRegion can write both.
static const PRINTER_TABLE_ATTRIB  mRegionTableAttributes = {
  {
    { SOCKET_ID_KEY, 9, REGION_LIST_ROOT u"/Region." SOCKET_ID_KEY },
    { ISET_ID_KEY, 20, REGION_LIST_ROOT u"/Region." ISET_ID_KEY },
    { PERSISTENT_MEMORY_TYPE_KEY, 24, REGION_LIST_ROOT u"/Region." PERSISTENT_MEMORY_TYPE_KEY },
    { CAPACITY_KEY, 25, REGION_LIST_ROOT u"/Region." CAPACITY_KEY },
    { FREE_CAPACITY_KEY, 25, REGION_LIST_ROOT u"/Region." FREE_CAPACITY_KEY },
    { HEALTH_STATE_KEY, 17, REGION_LIST_ROOT u"/Region." HEALTH_STATE_KEY },
  }
};

static const PRINTER_VIEW_ATTRIBS  mRegionViewAttributes = { &mRegionListAttributes, &mRegionTableAttributes };

EFI_STATUS
RegisterShowRegionsCommand (
  VOID
  )
{
  return RegisterCommand (&mShowRegionsCommand);
}

// Turns the driver's health number into display text; 0, 3 and values above 5 have no case of
// their own and give Unknown. The result is a string literal, so the caller must not release it,
// unlike the texts WriteRegion gets for the memory type and the member list.
static const CHAR16 *
RegionHealthText (
  IN UINT16  Health
  )
{
  switch (Health) {
    case 1:
      return u"Healthy";
    case 2:
      return u"Error";
    case 4:
      return u"Pending";
    case 5:
      return u"Locked";
    default:
      return u"Unknown";
  }
}

/**
  Writes the keys of one region.

  @retval EFI_SUCCESS  Written.
  @retval others       A capacity text or the member list could not be made
                       (its message queued).
**/
static EFI_STATUS
WriteRegion (
  IN COMMAND                  *pCmd,
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN const CMD_DISPLAY_OPTIONS  *pDisplay,
  IN const REGION_INFO        *pRegion,
  IN UINT32                   Position,
  IN UINT16                   Units,
  IN BOOLEAN                  UseUid
  )
{
  DATA_SET    *pDataSet;
  CHAR16      *pText;
  EFI_STATUS  Status;

  // Position is the region's place in the driver's array, so a filter leaves gaps in the
  // numbering. With regions on sockets 0, 1 and 1 and a filter for socket 1, the nodes are
  // Region[1] and Region[2].
  pDataSet = LookupShowDataSetAt (pCmd->pPrintCtx, REGION_LIST_ROOT u"/Region[%d]", Position);
  if (IsShowKeyDisplayed (pDisplay, SOCKET_ID_KEY)) {
    SetShowKeyFormat (pDataSet, SOCKET_ID_KEY, u"0x%04x", pRegion->SocketId);
  }

  if (IsShowKeyDisplayed (pDisplay, PERSISTENT_MEMORY_TYPE_KEY)) {
    // The text belongs to this function, which releases it once the key is set.
    pText = AppDirectModesString (pRegion->RegionType);
    SetShowKey (pDataSet, PERSISTENT_MEMORY_TYPE_KEY, pText);
    ReleasePool (pText);
  }

  // Starts as success because both capacity keys may be hidden, and the check after them reads
  // Status in that case too.
  Status = EFI_SUCCESS;
  if (IsShowKeyDisplayed (pDisplay, CAPACITY_KEY)) {
    Status = SetShowCapacityKey (pDataSet, CAPACITY_KEY, pRegion->Capacity, Units);
  }

  // Skipped once the Capacity text has failed, so that its error is not overwritten and is the one
  // reported.
  if (!EFI_ERROR (Status) && IsShowKeyDisplayed (pDisplay, FREE_CAPACITY_KEY)) {
    Status = SetShowCapacityKey (pDataSet, FREE_CAPACITY_KEY, pRegion->FreeCapacity, Units);
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", SHOW_ERR_CAPACITY_TEXT);
    return Status;
  }

  if (IsShowKeyDisplayed (pDisplay, HEALTH_STATE_KEY)) {
    SetShowKey (pDataSet, HEALTH_STATE_KEY, RegionHealthText (pRegion->Health));
  }

  if (IsShowKeyDisplayed (pDisplay, DIMM_ID_KEY)) {
    pText  = NULL;
    // UseUid chooses the form of the module ids in the list. A failure ends this region: RegionID
    // and ISetID are then not written, while the keys above already are.
    Status = ConvertRegionDimmIdsToDimmListStr (pRegion, pNvmDimmConfigProtocol, UseUid, &pText);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
      return Status;
    }

    SetShowKey (pDataSet, DIMM_ID_KEY, pText);
    ReleasePool (pText);
  }

  if (IsShowKeyDisplayed (pDisplay, REGION_ID_KEY)) {
    SetShowKeyFormat (pDataSet, REGION_ID_KEY, u"0x%04x", pRegion->RegionId);
  }

  // The list view's header names every region by it.
  SetShowKeyFormat (pDataSet, ISET_ID_KEY, u"0x%016llx", pRegion->CookieId);
  return EFI_SUCCESS;
}

EFI_STATUS
ShowRegions (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  // Starts as NULL because Finish passes it on to be freed, even when reading the options has
  // failed.
  CMD_DISPLAY_OPTIONS      *pDisplay = NULL;
  COMMAND_STATUS           *pCommandStatus;
  REGION_INFO              *pRegions;
  DISPLAY_PREFERENCES      Preferences;
  UINT32                   RegionCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdCount;
  UINT16                   *pRegionIds;
  UINT32                   RegionIdCount;
  const CHAR16             *pTargetValue;
  BOOLEAN                  UseNfit;
  BOOLEAN                  AnyTyped;
  BOOLEAN                  RegionFound;
  EFI_STATUS               Status;
  UINT16                   Units;
  UINT32                   Index;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Set before the first jump to Finish, which hands the pointers to the release calls on every
  // path. A count that stays 0 also means "no filter" in the loop over the regions.
  pCommandStatus = NULL;
  pRegions       = NULL;
  pSocketIds     = NULL;
  SocketIdCount  = 0;
  pRegionIds     = NULL;
  RegionIdCount  = 0;
  RegionFound    = FALSE;

  Status = ReadShowDisplayOptions (pCmd, mRegionAttributes, ARRAY_SIZE (mRegionAttributes), &pDisplay);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = OpenShowConfigProtocol (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetSocketTargetIds (pCmd, &pSocketIds, &SocketIdCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // "-region" takes no value, so this list stays empty on the command line.
  if (pCmd->Targets[0].pValue != NULL && pCmd->Targets[0].pValue[0] != u'\0') {
    pTargetValue = GetTargetValue (pCmd, REGION_TARGET);
    // A NULL value is replaced by an empty text, so that the parser is given a string in either
    // case.
    Status       = GetUintsFromString (pTargetValue != NULL ? pTargetValue : u"", &pRegionIds, &RegionIdCount);
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for target -region.");
      goto Finish;
    }
  }

  // Preferences is filled along with the unit; its DimmIdentifier decides later whether modules
  // are listed by UID.
  Status = GetDisplayUnits (pCmd, &Units, &Preferences);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  UseNfit     = CommandHasOption (pCmd, NFIT_OPTION);
  RegionCount = 0;
  Status      = pNvmDimmConfigProtocol->GetRegionCount (pNvmDimmConfigProtocol, UseNfit, &RegionCount);
  if (EFI_ERROR (Status)) {
    // GetRegionCount is given no command status, so a busy device has to be recorded here by hand
    // before GeneralStatus is mapped and shown.
    if (Status == EFI_NO_RESPONSE) {
      SetCmdStatus (pCommandStatus, NVM_ERR_BUSY_DEVICE);
    }

    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Show region", u" on", pCommandStatus);
    goto Finish;
  }

  if (RegionCount == 0) {
    // In the two ESX XML formats the message carries EFI_NOT_FOUND, otherwise EFI_SUCCESS. The
    // command itself returns EFI_SUCCESS in both cases. The printer context is tested for NULL
    // before its flags are read.
    QueueMessage (pCmd,
                  (pCmd->pPrintCtx != NULL &&
                   (pCmd->pPrintCtx->FormatTypeFlags & (PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE)) != 0)
                  ? EFI_NOT_FOUND : EFI_SUCCESS,
                  u"%ls", NO_REGIONS_TEXT);
    Status = EFI_SUCCESS;
    goto Finish;
  }

  // In zeroed memory, an entry that the driver does not fill has a RegionType of 0 and so counts
  // as untyped in the check below.
  pRegions = (REGION_INFO *)AllocateZeroPool (sizeof (REGION_INFO) * RegionCount);
  if (pRegions == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  // The array was sized by a count taken with the same UseNfit value. Asking the other source here
  // could yield a number of regions that does not match the array.
  Status = pNvmDimmConfigProtocol->GetRegions (pNvmDimmConfigProtocol, RegionCount, UseNfit, pRegions,
                                               pCommandStatus);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed to retrieve the REGION list");
    // If the driver recorded a reason, that is shown and mapped to the result. A failure with
    // GeneralStatus at NVM_SUCCESS names no cause, so it is reported as an internal error with
    // EFI_ABORTED.
    if (pCommandStatus->GeneralStatus != NVM_SUCCESS) {
      Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
      PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Show Region", u"", pCommandStatus);
    } else {
      QueueMessage (pCmd, EFI_ABORTED, u"%ls", CLI_ERR_INTERNAL_ERROR);
      Status = EFI_ABORTED;
    }

    goto Finish;
  }

  AnyTyped = FALSE;
  for (Index = 0; Index < RegionCount; Index++) {
    AnyTyped = AnyTyped || pRegions[Index].RegionType != 0;
  }

  // One typed region is enough for the listing, and untyped ones are then written along with it.
  // If all have type 0, the message is the same as for a count of 0, and Status still holds the
  // success of GetRegions.
  if (!AnyTyped) {
    QueueMessage (pCmd, EFI_SUCCESS, u"%ls", NO_REGIONS_TEXT);
    goto Finish;
  }

  for (Index = 0; Index < RegionCount; Index++) {
    // A region must pass both filters, and an empty list lets every region through. With socket 1
    // and region ids 2 and 3 requested, region 2 on socket 0 is dropped here and does not reach
    // the second test.
    if (SocketIdCount > 0 && !IsValueInU16List (pSocketIds, SocketIdCount, pRegions[Index].SocketId)) {
      continue;
    }

    if (RegionIdCount > 0 && !IsValueInU16List (pRegionIds, RegionIdCount, pRegions[Index].RegionId)) {
      continue;
    }

    // Records that a region passed the filters, not that it was written, which is why it is set
    // before the call.
    RegionFound = TRUE;
    Status      = WriteRegion (pCmd, pNvmDimmConfigProtocol, pDisplay, &pRegions[Index], Index, Units,
                               Preferences.DimmIdentifier == DISPLAY_DIMM_ID_UID);
    // A region that fails ends the listing. Those already written stay in the printer context and
    // are flushed at Finish, but the region view is not attached.
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  // Asking for region ids and finding none is an error. The text adds the hint about sockets if a
  // socket list was given too, since the region may exist on a socket that the filter excluded.
  if (RegionIdCount > 0 && !RegionFound) {
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls %ls\n%ls", u"Error: The region identifier is not valid.",
                  pCmd->Targets[0].pValue,
                  SocketIdCount > 0 ? u"The specified region id might not exist on the specified Socket(s).\n" : u"");
    Status = EFI_NOT_FOUND;
  } else if (pCmd->pPrintCtx != NULL) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, REGION_LIST_ROOT, &mRegionViewAttributes);
  }

Finish:
  // Each jump to this label comes after the NULL check of pCmd, so messages queued on a failure
  // path are flushed here as well.
  FlushShowPrinter (pCmd->pPrintCtx);
  FreeShowDisplayOptions (pDisplay);

  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pRegions);
  ReleasePool (pSocketIds);
  ReleasePool (pRegionIds);
  return Status;
}
