#include <cli/commands/ShowGoalCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/Convert.h>
#include <common/FieldPlaceholder.h>
#include <common/ValueText.h>
#include <driver/NvmDimmConfig.h>

#define CONFIG_GOAL_LIST_ROOT  u"/ConfigGoalList"
#define CONFIG_GOAL_NODE       CONFIG_GOAL_LIST_ROOT u"/ConfigGoal"

#define SOCKET_ID_KEY             u"SocketID"
#define DIMM_ID_KEY               u"DimmID"
#define MEMORY_SIZE_KEY           u"MemorySize"
#define APP_DIRECT_SIZE_KEY       u"AppDirectSize"
#define APP_DIRECT_INDEX_KEY      u"AppDirectIndex"
#define APP_DIRECT_1_SIZE_KEY     u"AppDirect1Size"
#define APP_DIRECT_1_SETTINGS_KEY u"AppDirect1Settings"
#define APP_DIRECT_1_INDEX_KEY    u"AppDirect1Index"
#define APP_DIRECT_2_SIZE_KEY     u"AppDirect2Size"
#define APP_DIRECT_2_SETTINGS_KEY u"AppDirect2Settings"
#define APP_DIRECT_2_INDEX_KEY    u"AppDirect2Index"
#define STATUS_KEY                u"Status"

/// Goals one call reads at most.
#define MAX_CONFIG_GOALS  128

static COMMAND  mShowGoalCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DISPLAY_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    TARGET_SLOT (GOAL_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show a pending memory allocation goal on one or more PMem modules to be applied on reboot.",
                                    ShowGoal),
};

static const CHAR16 *const  mGoalAttributes[] = {
  SOCKET_ID_KEY,
  DIMM_ID_KEY,
  MEMORY_SIZE_KEY,
  APP_DIRECT_SIZE_KEY,
  APP_DIRECT_INDEX_KEY,
  APP_DIRECT_1_SIZE_KEY,
  APP_DIRECT_1_SETTINGS_KEY,
  APP_DIRECT_1_INDEX_KEY,
  APP_DIRECT_2_SIZE_KEY,
  APP_DIRECT_2_SETTINGS_KEY,
  APP_DIRECT_2_INDEX_KEY,
  STATUS_KEY,
};

static const PRINTER_LIST_ATTRIB  mGoalListAttributes = {
  {
    { u"ConfigGoal", u"---" DIMM_ID_KEY u"=$(" DIMM_ID_KEY u")---", u"   %ls=%ls", DIMM_ID_KEY },
  }
};

static const PRINTER_TABLE_ATTRIB  mGoalTableAttributes = {
  {
    { SOCKET_ID_KEY, 9, CONFIG_GOAL_NODE u"." SOCKET_ID_KEY },
    { DIMM_ID_KEY, 22, CONFIG_GOAL_NODE u"." DIMM_ID_KEY },
    { MEMORY_SIZE_KEY, 18, CONFIG_GOAL_NODE u"." MEMORY_SIZE_KEY },
    { APP_DIRECT_1_SIZE_KEY, 18, CONFIG_GOAL_NODE u"." APP_DIRECT_1_SIZE_KEY },
    { APP_DIRECT_2_SIZE_KEY, 18, CONFIG_GOAL_NODE u"." APP_DIRECT_2_SIZE_KEY },
  }
};

static const PRINTER_VIEW_ATTRIBS  mGoalViewAttributes = { &mGoalListAttributes, &mGoalTableAttributes };

// The command line's string package: this system has no package of its
// own, so any non-NULL handle selects the built-in user-interface texts.
static UINT8  mCliStringPackage;

EFI_STATUS
RegisterShowGoalCommand (
  VOID
  )
{
  return RegisterCommand (&mShowGoalCommand);
}

/// What one goal's keys are written from.
typedef struct {
  DATA_SET  *pDataSet;
  CHAR16    DimmId[MAX_DIMM_UID_LENGTH];
} GOAL_NODE;

/**
  The node of a goal and its "DimmID" text.

  @retval EFI_SUCCESS  pNode holds them.
  @retval others       The identifier could not be made.
**/
static EFI_STATUS
StartGoalNode (
  IN  COMMAND               *pCmd,
  IN  const DIMM_GOAL_INFO  *pGoal,
  IN  UINT32                Position,
  OUT GOAL_NODE             *pNode
  )
{
  EFI_STATUS  Status;

  Status = GetPreferredDimmIdString (pGoal->DimmHandle, pGoal->DimmUid, pNode->DimmId, ARRAY_SIZE (pNode->DimmId));
  if (EFI_ERROR (Status)) {
    return Status;
  }

  pNode->pDataSet = LookupShowDataSetAt (pCmd->pPrintCtx, CONFIG_GOAL_NODE u"[%d]", Position);
  return EFI_SUCCESS;
}

/// The volatile size is shown in whole GiB, rounded down.
static EFI_STATUS
SetMemorySizeKey (
  IN DATA_SET              *pDataSet,
  IN const DIMM_GOAL_INFO  *pGoal,
  IN UINT16                DisplayUnit
  )
{
  return SetShowCapacityKey (pDataSet, MEMORY_SIZE_KEY, (pGoal->VolatileSize / SIZE_1GB) * SIZE_1GB, DisplayUnit);
}

EFI_STATUS
ShowGoalPrintTableView (
  IN COMMAND               *pCmd,
  IN const DIMM_GOAL_INFO  *pGoals,
  IN UINT16                DisplayUnit,
  IN UINT32                Count
  )
{
  GOAL_NODE   Node;
  EFI_STATUS  Status;
  EFI_STATUS  Result;
  UINT32      Index;

  if (pCmd == NULL || (pGoals == NULL && Count > 0)) {
    return EFI_INVALID_PARAMETER;
  }

  Result = EFI_SUCCESS;
  for (Index = 0; Index < Count; Index++) {
    Status = StartGoalNode (pCmd, &pGoals[Index], Index, &Node);
    if (EFI_ERROR (Status)) {
      Result = Status;
      break;
    }

    SetShowKeyFormat (Node.pDataSet, SOCKET_ID_KEY, u"0x%04x", pGoals[Index].SocketId);
    SetShowKey (Node.pDataSet, DIMM_ID_KEY, Node.DimmId);
    Status = SetMemorySizeKey (Node.pDataSet, &pGoals[Index], DisplayUnit);
    if (!EFI_ERROR (Status)) {
      Status = SetShowCapacityKey (Node.pDataSet, APP_DIRECT_1_SIZE_KEY, pGoals[Index].AppDirectSize[0], DisplayUnit);
    }

    if (!EFI_ERROR (Status)) {
      Status = SetShowCapacityKey (Node.pDataSet, APP_DIRECT_2_SIZE_KEY, pGoals[Index].AppDirectSize[1], DisplayUnit);
    }

    if (EFI_ERROR (Status) && !EFI_ERROR (Result)) {
      Result = Status;
    }
  }

  if (pCmd->pPrintCtx != NULL && Count > 0) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, CONFIG_GOAL_LIST_ROOT, &mGoalViewAttributes);
  }

  return Result;
}

/// The keys of one App Direct region goal (k 0 or 1) that the detailed view shows.
static EFI_STATUS
SetAppDirectKeys (
  IN DATA_SET                   *pDataSet,
  IN const DIMM_GOAL_INFO       *pGoal,
  IN UINT32                     Which,
  IN const CMD_DISPLAY_OPTIONS  *pDisplay,
  IN UINT16                     DisplayUnit
  )
{
  static const CHAR16 *const  kSizeKeys[]     = { APP_DIRECT_1_SIZE_KEY, APP_DIRECT_2_SIZE_KEY };
  static const CHAR16 *const  kIndexKeys[]    = { APP_DIRECT_1_INDEX_KEY, APP_DIRECT_2_INDEX_KEY };
  static const CHAR16 *const  kSettingsKeys[] = { APP_DIRECT_1_SETTINGS_KEY, APP_DIRECT_2_SETTINGS_KEY };
  CHAR16                      *pText;
  EFI_STATUS                  Status;

  if (pDisplay->AllOptionSet || IsShowKeyDisplayed (pDisplay, kSizeKeys[Which])) {
    Status = SetShowCapacityKey (pDataSet, kSizeKeys[Which], pGoal->AppDirectSize[Which], DisplayUnit);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  if (pDisplay->AllOptionSet || IsShowKeyDisplayed (pDisplay, kIndexKeys[Which])) {
    pText = (pGoal->AppDirectSize[Which] != 0) ? CatSPrintNew (u"%d", pGoal->AppDirectIndex[Which])
                                               : CatSPrintNew (u"%ls", u"N/A");
    SetKeyValueOrPlaceholder (pDataSet, kIndexKeys[Which], pText, NULL);
    ReleasePool (pText);
  }

  if (pDisplay->AllOptionSet || IsShowKeyDisplayed (pDisplay, kSettingsKeys[Which])) {
    pText = NULL;
    if (EFI_ERROR (InterleaveSettingsToString (pGoal->AppDirectSize[Which], pGoal->NumberOfInterleavedDimms[Which],
                                               pGoal->ImcInterleaving[Which], pGoal->ChannelInterleaving[Which],
                                               &pText))) {
      pText = NULL;
    }

    SetKeyValueOrPlaceholder (pDataSet, kSettingsKeys[Which], pText, NULL);
    ReleasePool (pText);
  }

  return EFI_SUCCESS;
}

/// The detailed view: "DimmID" always, the other keys as "-a" or "-d" asks.
static EFI_STATUS
ShowGoalPrintDetailedView (
  IN COMMAND                    *pCmd,
  IN const DIMM_GOAL_INFO       *pGoals,
  IN UINT32                     Count,
  IN const CMD_DISPLAY_OPTIONS  *pDisplay,
  IN UINT16                     DisplayUnit
  )
{
  GOAL_NODE   Node;
  CHAR16      *pText;
  EFI_STATUS  Status;
  UINT32      Index;
  BOOLEAN     All;

  All = pDisplay->AllOptionSet;
  for (Index = 0; Index < Count; Index++) {
    Status = StartGoalNode (pCmd, &pGoals[Index], Index, &Node);
    if (EFI_ERROR (Status)) {
      return Status;
    }

    SetShowKey (Node.pDataSet, DIMM_ID_KEY, Node.DimmId);
    if (All || IsShowKeyDisplayed (pDisplay, SOCKET_ID_KEY)) {
      SetShowKeyFormat (Node.pDataSet, SOCKET_ID_KEY, u"0x%04x", pGoals[Index].SocketId);
    }

    if (All || IsShowKeyDisplayed (pDisplay, MEMORY_SIZE_KEY)) {
      Status = SetMemorySizeKey (Node.pDataSet, &pGoals[Index], DisplayUnit);
      if (EFI_ERROR (Status)) {
        return Status;
      }
    }

    Status = SetAppDirectKeys (Node.pDataSet, &pGoals[Index], 0, pDisplay, DisplayUnit);
    if (!EFI_ERROR (Status)) {
      Status = SetAppDirectKeys (Node.pDataSet, &pGoals[Index], 1, pDisplay, DisplayUnit);
    }

    if (EFI_ERROR (Status)) {
      return Status;
    }

    if (All || IsShowKeyDisplayed (pDisplay, STATUS_KEY)) {
      pText = GoalStatusToStr (&mCliStringPackage, pGoals[Index].Status);
      SetKeyValueOrPlaceholder (Node.pDataSet, STATUS_KEY, pText, NULL);
      ReleasePool (pText);
    }
  }

  if (pCmd->pPrintCtx != NULL && Count > 0) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, CONFIG_GOAL_LIST_ROOT, &mGoalViewAttributes);
  }

  return EFI_SUCCESS;
}

/// TRUE when the "-d" list names both texts (any case).
static BOOLEAN
DisplayListHoldsBoth (
  IN const CMD_DISPLAY_OPTIONS  *pDisplay,
  IN const CHAR16               *pFirst,
  IN const CHAR16               *pSecond
  )
{
  return pDisplay->DisplayOptionSet && pDisplay->pDisplayValues != NULL &&
         IsStringInCommaList (pDisplay->pDisplayValues, pFirst) &&
         IsStringInCommaList (pDisplay->pDisplayValues, pSecond);
}

EFI_STATUS
ShowGoal (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  CMD_DISPLAY_OPTIONS      *pDisplay;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  DIMM_GOAL_INFO           *pGoals;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdsCount;
  UINT32                   GoalCount;
  EFI_STATUS               Status;
  UINT16                   DisplayUnit;
  BOOLEAN                  Esx;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pDisplay       = NULL;
  pCommandStatus = NULL;
  pDimms         = NULL;
  pGoals         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pSocketIds     = NULL;
  SocketIdsCount = 0;
  GoalCount      = 0;

  Status = ReadShowDisplayOptions (pCmd, mGoalAttributes, ARRAY_SIZE (mGoalAttributes), &pDisplay);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = OpenCommandDimms (pCmd, COMMAND_DIMMS_FUNCTIONAL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                             &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetCommandSocketTargets (pCmd, &pSocketIds, &SocketIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDisplayUnits (pCmd, &DisplayUnit);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (DisplayListHoldsBoth (pDisplay, APP_DIRECT_1_INDEX_KEY, APP_DIRECT_INDEX_KEY)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls",
                  u"Syntax Error: Option values AppDirectIndex and AppDirect1Index can not be used together.");
    goto Finish;
  }

  if (DisplayListHoldsBoth (pDisplay, APP_DIRECT_1_SIZE_KEY, APP_DIRECT_SIZE_KEY)) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"%ls",
                  u"Syntax Error: Option values AppDirectSize and AppDirect1Size can not be used together.");
    goto Finish;
  }

  pGoals = (DIMM_GOAL_INFO *)AllocateZeroPool (sizeof (DIMM_GOAL_INFO) * MAX_CONFIG_GOALS);
  if (pGoals == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    goto Finish;
  }

  Status = pNvmDimmConfigProtocol->GetGoalConfigs (pNvmDimmConfigProtocol, pDimmIds, DimmIdsCount, pSocketIds,
                                                   SocketIdsCount, MAX_CONFIG_GOALS, pGoals, &GoalCount,
                                                   pCommandStatus);
  if (EFI_ERROR (Status)) {
    if (Status == EFI_VOLUME_CORRUPTED) {
      QueueMessage (pCmd, Status, u"%ls", GOAL_ERR_PCD_CORRUPTED);
    }

    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    QueueCommandStatus (pCmd, Status, u"Get region configuration goal", u" on", pCommandStatus);
    goto Finish;
  }

  if (GoalCount > 0) {
    if (pDisplay->AllOptionSet || pDisplay->DisplayOptionSet) {
      Status = ShowGoalPrintDetailedView (pCmd, pGoals, GoalCount, pDisplay, DisplayUnit);
    } else {
      Status = ShowGoalPrintTableView (pCmd, pGoals, DisplayUnit, GoalCount);
    }

    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", SHOW_ERR_CAPACITY_TEXT);
    } else {
      QueueMessage (pCmd, EFI_SUCCESS, u"%ls", u"A reboot is required to process new memory allocation goals.\n");
    }
  } else {
    Esx = pCmd->pPrintCtx != NULL &&
          (pCmd->pPrintCtx->FormatTypeFlags & (PRINTER_XML_ESX | PRINTER_XML_ESX_TABLE)) != 0;
    QueueMessage (pCmd, Esx ? EFI_NOT_FOUND : EFI_SUCCESS, u"%ls",
                  (SocketIdsCount > 0)
                  ? u"There are no goal configs defined on the specified socket.\n"
                    u"Please use 'show -region' to display currently valid persistent memory regions.\n"
                  : u"There are no goal configs defined in the system.\n"
                    u"Please use 'show -region' to display currently valid persistent memory regions.\n");
    Status = EFI_SUCCESS;
  }

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  FreeShowDisplayOptions (pDisplay);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pGoals);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pSocketIds);
  return Status;
}
