#include <cli/commands/GoalCommandSupport.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/DimmSelection.h>
#include <cli/ImmediateMessage.h>
#include <cli/NvmDimmCli.h>
#include <common/Convert.h>
#include <common/PlatformDimmConfig.h>

/// Security state bits of DIMM_INFO.SecurityStateBitmask.
#define SECURITY_BIT_ENABLED  0x2
#define SECURITY_BIT_LOCKED   0x4

static BOOLEAN
IsSecurityEnabledUnlocked (
  IN const DIMM_INFO  *pDimm
  )
{
  return (pDimm->SecurityStateBitmask & SECURITY_BIT_ENABLED) != 0 &&
         (pDimm->SecurityStateBitmask & SECURITY_BIT_LOCKED) == 0;
}

BOOLEAN
IsSecurityEnabledOnDimms (
  IN const DIMM_INFO  *pDimms,
  IN UINT32           DimmCount,
  IN const UINT16     *pDimmIds OPTIONAL,
  IN UINT32           DimmIdsCount
  )
{
  UINT32  Index;

  if (pDimms == NULL) {
    return FALSE;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    if (pDimmIds != NULL && DimmIdsCount > 0 && !IsValueInU16List (pDimmIds, DimmIdsCount, pDimms[Index].DimmID)) {
      continue;
    }

    if (IsSecurityEnabledUnlocked (&pDimms[Index])) {
      return TRUE;
    }
  }

  return FALSE;
}

EFI_STATUS
CheckManualProvisioning (
  IN COMMAND  *pCmd
  )
{
  PLATFORM_DIMM_CONFIG  *pConfig;
  BOOLEAN               Automatic;

  pConfig = NULL;
  if (EFI_ERROR (RetrieveTavixDIMMConfig (&pConfig)) || pConfig == NULL) {
    return EFI_SUCCESS;
  }

  Automatic = pConfig->ProvisionCapacityMode == 1;
  ReleasePool (pConfig);
  if (!Automatic) {
    return EFI_SUCCESS;
  }

  QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                u"Error: Automatic provisioning is enabled. Please disable to manually create goals.");
  return EFI_INVALID_PARAMETER;
}

/// The show -goal line: "show <output options>[-units <unit> ]-goal[ -socket <ids>]".
static CHAR16 *
BuildShowGoalLine (
  IN COMMAND       *pCmd,
  IN UINT16        DisplayUnit,
  IN const UINT16  *pSocketIds OPTIONAL,
  IN UINT32        SocketCount
  )
{
  CHAR16   *pOutputOptions;
  CHAR16   *pUnitsText;
  CHAR16   *pLine;
  CHAR16   *pLonger;
  UINT32   Index;
  BOOLEAN  UnitsGiven;

  pOutputOptions = NULL;
  if (EFI_ERROR (BuildOutputOptionString (pCmd, &pOutputOptions))) {
    return NULL;
  }

  UnitsGiven = CommandHasOption (pCmd, UNITS_OPTION) || CommandHasOption (pCmd, UNITS_OPTION_SHORT);
  if (!UnitsGiven) {
    pLine = CatSPrintNew (u"%ls %ls%ls", u"show", pOutputOptions, u"-goal");
  } else {
    pUnitsText = NULL;
    pLine      = NULL;
    if (!EFI_ERROR (UnitsToStr (NULL, DisplayUnit, &pUnitsText))) {
      pLine = CatSPrintNew (u"%ls %ls%ls %ls %ls", u"show", pOutputOptions, u"-units", pUnitsText, u"-goal");
    }

    ReleasePool (pUnitsText);
  }

  ReleasePool (pOutputOptions);
  if (pLine == NULL || pSocketIds == NULL || SocketCount == 0) {
    return pLine;
  }

  pLonger = CatSPrintNew (u"%ls %ls %d", pLine, u"-socket", pSocketIds[0]);
  for (Index = 1; Index < SocketCount && pLonger != NULL; Index++) {
    ReleasePool (pLine);
    pLine   = pLonger;
    pLonger = CatSPrintNew (u"%ls,%d", pLine, pSocketIds[Index]);
  }

  ReleasePool (pLine);
  return pLonger;
}

EFI_STATUS
RunShowGoalAfterGoalCommand (
  IN COMMAND       *pCmd,
  IN UINT16        DisplayUnit,
  IN const UINT16  *pSocketIds OPTIONAL,
  IN UINT32        SocketCount,
  IN const CHAR16  *pHeader OPTIONAL
  )
{
  COMMAND_INPUT  Input;
  COMMAND        *pShowCmd;
  CHAR16         *pLine;
  EFI_STATUS     Status;

  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Input.TokenCount = 0;
  Input.ppTokens   = NULL;
  pShowCmd         = NULL;
  pLine            = BuildShowGoalLine (pCmd, DisplayUnit, pSocketIds, SocketCount);
  if (pLine == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    return Status;
  }

  TokenizeCommandLine (pLine, &Input);
  pShowCmd = (COMMAND *)AllocateZeroPool (sizeof (COMMAND));
  if (Input.ppTokens == NULL || pShowCmd == NULL) {
    Status = EFI_OUT_OF_RESOURCES;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  Status = Parse (&Input, pShowCmd);
  if (EFI_ERROR (Status)) {
    NVDIMM_WARN ("Failed parsing command input");
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  if (pShowCmd->Run == NULL) {
    NVDIMM_WARN ("Couldn't find show -goal command");
    Status = EFI_NOT_FOUND;
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  if (pHeader != NULL) {
    PrintMessageAtOnce (pCmd->pPrintCtx, u"%ls", pHeader);
  }

  // Its own context: in an XML form its final pass joins the living
  // context of this command, so the line still gives one document.
  pShowCmd->pPrintCtx = NULL;
  ExecuteParsedCommand (pShowCmd);
  Status = EFI_SUCCESS;

Finish:
  if (pShowCmd != NULL) {
    FreeCommandValues (pShowCmd);
    ReleasePool (pShowCmd);
  }

  FreeCommandInput (&Input);
  ReleasePool (pLine);
  return Status;
}
