#include <cli/Command.h>

#include <Library/BaseLib.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

COMMAND  *gRegisteredCommands    = NULL;
UINT64   gRegisteredCommandCount = 0;
CHAR16   *gSyntaxError           = NULL;

#define RECORDED_NAME_SIZE   32
#define RECORDED_NAME2_SIZE  10

// The scratch store of RecordCommandName; kept only for the record.
static struct {
  CHAR16  Name[RECORDED_NAME_SIZE];
  INT32   Number;
  CHAR16  Name2[RECORDED_NAME2_SIZE];
} mRecordedCommandName;

EFI_STATUS
RegisterCommand (
  IN COMMAND  *pCommand
  )
{
  COMMAND  *pGrown;

  if (pCommand == NULL || pCommand->Verb[0] == 0) {
    NVDIMM_WARN ("Failed to register the command because it is invalid");
    return EFI_ABORTED;
  }

  pGrown = static_cast<COMMAND *>(ReallocPool ((UINTN)gRegisteredCommandCount * sizeof (COMMAND),
                                               ((UINTN)gRegisteredCommandCount + 1) * sizeof (COMMAND),
                                               gRegisteredCommands));
  if (pGrown == NULL) {
    NVDIMM_WARN ("Failed to register the command due to lack of resources");
    return EFI_OUT_OF_RESOURCES;
  }

  gRegisteredCommands   = pGrown;
  pCommand->CommandId   = (UINT8)gRegisteredCommandCount;
  CopyBytes (&gRegisteredCommands[gRegisteredCommandCount], pCommand, sizeof (COMMAND));
  gRegisteredCommandCount++;
  return EFI_SUCCESS;
}

VOID
UnregisterCommands (
  VOID
  )
{
  ReleasePool (gRegisteredCommands);
  gRegisteredCommands     = NULL;
  gRegisteredCommandCount = 0;
  ReleasePool (gSyntaxError);
  gSyntaxError = NULL;
}

// The first option slot spelled pOptionName in either field, or NULL.
static const OPTION *
FindOption (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pOptionName
  )
{
  UINTN  Index;

  if (pCmd == NULL || pOptionName == NULL) {
    return NULL;
  }

  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    if (StrICmp (pCmd->Options[Index].LongName, pOptionName) == 0 ||
        StrICmp (pCmd->Options[Index].ShortName, pOptionName) == 0)
    {
      return &pCmd->Options[Index];
    }
  }

  return NULL;
}

BOOLEAN
CommandHasOption (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pOptionName
  )
{
  return FindOption (pCmd, pOptionName) != NULL;
}

CHAR16 *
GetOptionValue (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pOptionName
  )
{
  const OPTION  *pOption;
  CHAR16        *pCopy;
  UINTN         Length;

  pOption = FindOption (pCmd, pOptionName);
  if (pOption == NULL) {
    return NULL;
  }

  Length = StrnLenS (pOption->pValue, OPTION_VALUE_LEN - 1);
  pCopy  = static_cast<CHAR16 *>(AllocateZeroPool ((Length + 1) * sizeof (CHAR16)));
  if (pCopy != NULL && Length > 0) {
    CopyBytes (pCopy, pOption->pValue, Length * sizeof (CHAR16));
  }

  return pCopy;
}

// The target slot named pTargetName, or NULL.
static const TARGET *
FindTarget (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pTargetName
  )
{
  UINTN  Index;

  if (pCmd == NULL || pTargetName == NULL) {
    return NULL;
  }

  for (Index = 0; Index < MAX_TARGETS; Index++) {
    if (StrICmp (pCmd->Targets[Index].Name, pTargetName) == 0) {
      return &pCmd->Targets[Index];
    }
  }

  return NULL;
}

BOOLEAN
CommandHasTarget (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pTargetName
  )
{
  return FindTarget (pCmd, pTargetName) != NULL;
}

CHAR16 *
GetTargetValue (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pTargetName
  )
{
  const TARGET  *pTarget;

  pTarget = FindTarget (pCmd, pTargetName);
  if (pTarget == NULL) {
    return NULL;
  }

  // A record whose buffers were released still answers with an empty text.
  return pTarget->pValue != NULL ? pTarget->pValue : EMPTY_VALUE;
}

// The property slot named pPropertyName, or NULL.
static PROPERTY *
FindProperty (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pPropertyName
  )
{
  UINTN  Index;

  for (Index = 0; Index < MAX_PROPERTIES; Index++) {
    if (StrICmp (pCmd->Properties[Index].Name, pPropertyName) == 0) {
      return const_cast<PROPERTY *>(&pCmd->Properties[Index]);
    }
  }

  return NULL;
}

EFI_STATUS
CommandHasProperty (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pPropertyName
  )
{
  if (pCmd == NULL || pPropertyName == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  return FindProperty (pCmd, pPropertyName) != NULL ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS
GetPropertyValue (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pPropertyName,
  OUT CHAR16        **ppPropertyValue
  )
{
  PROPERTY  *pProperty;

  if (pCmd == NULL || pPropertyName == NULL || ppPropertyValue == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pProperty = FindProperty (pCmd, pPropertyName);
  if (pProperty == NULL) {
    *ppPropertyValue = NULL;
    return EFI_NOT_FOUND;
  }

  *ppPropertyValue = pProperty->Value;
  return EFI_SUCCESS;
}

EFI_STATUS
CountCommandProperties (
  IN  const COMMAND  *pCmd,
  OUT UINT16         *pPropertyCount
  )
{
  UINTN   Index;
  UINT16  Count;

  if (pCmd == NULL || pPropertyCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Count = 0;
  for (Index = 0; Index < MAX_PROPERTIES; Index++) {
    if (pCmd->Properties[Index].Name[0] != 0) {
      Count++;
    }
  }

  *pPropertyCount = Count;
  return EFI_SUCCESS;
}

BOOLEAN
IsStringInCommaList (
  IN const CHAR16  *pList,
  IN const CHAR16  *pValue
  )
{
  CHAR16   *pCopy;
  CHAR16   *pItem;
  BOOLEAN  Found;

  if (pList == NULL || pValue == NULL) {
    return FALSE;
  }

  pCopy = static_cast<CHAR16 *>(AllocateCopyOfPool (StrSize (pList), pList));
  if (pCopy == NULL) {
    return FALSE;
  }

  Found = FALSE;
  while (!Found && (pItem = StrTok (&pCopy, u',')) != NULL) {
    Found = StrICmp (pItem, pValue) == 0;
    ReleasePool (pItem);
  }

  ReleasePool (pCopy);
  return Found;
}

VOID
FreeCommandValues (
  IN COMMAND  *pCmd OPTIONAL
  )
{
  UINTN  Index;

  if (pCmd == NULL) {
    return;
  }

  for (Index = 0; Index < MAX_TARGETS; Index++) {
    ReleasePool (pCmd->Targets[Index].pValue);
    pCmd->Targets[Index].pValue = NULL;
  }

  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    ReleasePool (pCmd->Options[Index].pValue);
    pCmd->Options[Index].pValue = NULL;
  }
}

CHAR16 *
GetSyntaxError (
  VOID
  )
{
  return gSyntaxError;
}

EFI_STATUS
RecordCommandName (
  IN const CHAR16  *pName,
  IN INT32         Number,
  IN const CHAR16  *pName2 OPTIONAL
  )
{
  if (pName == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (&mRecordedCommandName, sizeof (mRecordedCommandName));
  StrnCpyS (mRecordedCommandName.Name, RECORDED_NAME_SIZE, pName, RECORDED_NAME_SIZE - 1);
  mRecordedCommandName.Number = Number;
  if (pName2 != NULL) {
    StrnCpyS (mRecordedCommandName.Name2, RECORDED_NAME2_SIZE, pName2, RECORDED_NAME2_SIZE - 1);
  }

  return EFI_SUCCESS;
}
