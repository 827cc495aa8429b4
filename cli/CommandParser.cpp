/*
 * Turns a typed command line into a filled command record and matches it against the registered
 * commands. The line is first split at spaces, then Parse checks the verb, reads options, targets
 * and properties in that order with one shared token index, and looks for a registered command
 * that accepts the result. The name checks while reading look across the commands of every verb;
 * whether a name belongs to the typed verb is settled at the match step. Failures leave a text in
 * the shared gSyntaxError, which Parse clears on entry. Transport options take effect in the
 * driver during parsing, while the units option is read later from the finished record.
 */
#include <cli/CommandParser.h>

#include <Library/BaseLib.h>
#include <cli/CommandHelpers.h>
#include <cli/Help.h>
#include <cli/NvmDimmCli.h>
#include <common/Printer.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

#define TOKEN_ERROR_FORMAT          u"Syntax Error: Invalid or unexpected token %ls."
#define DID_YOU_MEAN                u"Did you mean:"
#define OPTION_VALUE_ERROR_FORMAT   u"Syntax Error: Invalid option values input.\n%ls"
#define TARGET_VALUE_ERROR_FORMAT   u"Syntax Error: Invalid target values input.\n%ls"
#define EXCLUSIVE_OPTIONS_FORMAT    u"Syntax Error: Mutually exclusive options %ls and %ls."
#define UNITS_ERROR_TEXT            u"Syntax Error: Incorrect value for option -units."
#define NOT_A_VERB_FORMAT           u"Syntax Error: First token must be a verb, '%ls' is not a supported verb."
#define NOT_ADMIN_TEXT \
  u"Sorry, the dimcfg command you have attempted to execute requires admin privileges.\n"

/// Values longer than this are refused; one of exactly this length loses its last character.
#define OPTION_VALUE_REFUSED_ABOVE  OPTION_VALUE_LEN
#define TARGET_VALUE_REFUSED_ABOVE  TARGET_VALUE_LEN

// One forbidden sequence of targets and the text that explains it; BreaksTargetOrderRule compares
// the sequence with the target slots from slot 0 on.
typedef struct {
  /// Leading targets that may not stand in this order; the first empty entry ends them.
  const CHAR16  *pTargets[MAX_TARGETS];
  const CHAR16  *pMessage;
} TARGET_ORDER_RULE;

// With this row, socket then dimm is refused, while dimm then socket passes. Slots not listed are
// NULL and so end the sequence. A new rule needs only a new row, since Parse walks the whole
// array.
static const TARGET_ORDER_RULE  gTargetOrderRules[] = {
  { { SOCKET_TARGET, DIMM_TARGET }, u"Invalid input target ordering: -socket -dimm" },
};

// Names are compared without regard to case, so "mib" finds the MiB row. Two rows must therefore
// not differ in case alone, or the later one is never reached.
typedef struct {
  const CHAR16  *pName;
  UINT16        Units;
} UNITS_NAME;

static const UNITS_NAME  mUnitsNames[] = {
  { u"B",   DISPLAY_SIZE_UNIT_B   },
  { u"MB",  DISPLAY_SIZE_UNIT_MB  },
  { u"MiB", DISPLAY_SIZE_UNIT_MIB },
  { u"GB",  DISPLAY_SIZE_UNIT_GB  },
  { u"GiB", DISPLAY_SIZE_UNIT_GIB },
  { u"TB",  DISPLAY_SIZE_UNIT_TB  },
  { u"TiB", DISPLAY_SIZE_UNIT_TIB },
};

// Replaces the stored syntax error; NULL (no memory) leaves none.
static VOID
SetSyntaxError (
  IN CHAR16  *pMessage OPTIONAL
  )
{
  // The message passes into the ownership of gSyntaxError and is released by the next call, so it
  // must come from the pool and not be a string literal.
  ReleasePool (gSyntaxError);
  gSyntaxError = pMessage;
}

// Stores the refused token followed by the usage text. Both are copied into a new string, so Parse
// can release its usage text afterwards and the message still stands.
static VOID
SetTokenError (
  IN const CHAR16  *pToken,
  IN const CHAR16  *pUsage
  )
{
  SetSyntaxError (CatSPrintNew (TOKEN_ERROR_FORMAT u"\n%ls\n%ls", pToken, DID_YOU_MEAN, pUsage));
}

// Help words are recognised apart from the registered options, so they work for every verb without
// being listed by its commands.
static BOOLEAN
IsHelpWord (
  IN const CHAR16  *pToken
  )
{
  return StrICmp (pToken, HELP_OPTION) == 0 || StrICmp (pToken, HELP_OPTION_SHORT) == 0;
}

// Whether a token is a short or a long option name of any registered command.
static VOID
FindRegisteredOptionName (
  IN  const CHAR16  *pToken,
  OUT BOOLEAN       *pIsShortName,
  OUT BOOLEAN       *pIsLongName
  )
{
  UINT64  CommandIndex;
  UINTN   Index;

  *pIsShortName = FALSE;
  *pIsLongName  = FALSE;
  // The scan goes on after a hit because both flags are wanted: one token may be a short name in
  // one command and a long name in another. The verb is not considered, so an option of a
  // different verb passes here and fails in MatchOptions.
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    for (Index = 0; Index < MAX_OPTIONS; Index++) {
      if (StrICmp (pToken, gRegisteredCommands[CommandIndex].Options[Index].ShortName) == 0) {
        *pIsShortName = TRUE;
      }

      if (StrICmp (pToken, gRegisteredCommands[CommandIndex].Options[Index].LongName) == 0) {
        *pIsLongName = TRUE;
      }
    }
  }
}

// Searches the targets of all commands, whatever their verb. A TRUE result tells ParseTargets that
// the token is a target, not that the typed verb accepts it.
static BOOLEAN
IsRegisteredTargetName (
  IN const CHAR16  *pToken
  )
{
  UINT64  CommandIndex;
  UINTN   Index;

  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    for (Index = 0; Index < MAX_TARGETS; Index++) {
      if (StrICmp (pToken, gRegisteredCommands[CommandIndex].Targets[Index].Name) == 0) {
        return TRUE;
      }
    }
  }

  return FALSE;
}

// Expects the bare name without "=" or value, as ParseProperties cuts it out. As with targets, the
// verb plays no part here.
static BOOLEAN
IsRegisteredPropertyName (
  IN const CHAR16  *pName
  )
{
  UINT64  CommandIndex;
  UINTN   Index;

  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    for (Index = 0; Index < MAX_PROPERTIES; Index++) {
      if (StrICmp (pName, gRegisteredCommands[CommandIndex].Properties[Index].Name) == 0) {
        return TRUE;
      }
    }
  }

  return FALSE;
}

// The token array belongs to pCmdInput until FreeCommandInput releases it. If either pointer is
// NULL nothing is written, so the record keeps whatever it held before.
VOID
TokenizeCommandLine (
  IN  const CHAR16   *pCmdLine,
  OUT COMMAND_INPUT  *pCmdInput
  )
{
  UINT32  Count;

  if (pCmdLine == NULL || pCmdInput == NULL) {
    return;
  }

  Count                 = 0;
  pCmdInput->ppTokens   = StrSplit (pCmdLine, u' ', &Count);
  // A failed split gives a NULL array with count 0, so the two fields agree, and Parse refuses
  // such a record.
  pCmdInput->TokenCount = pCmdInput->ppTokens == NULL ? 0 : Count;
}

// May be called as soon as Parse has returned: the command record holds copies of the names and
// values, not pointers into the tokens. The count must still be intact when the array is released,
// so the fields are cleared last.
VOID
FreeCommandInput (
  IN COMMAND_INPUT  *pCmdInput OPTIONAL
  )
{
  if (pCmdInput == NULL) {
    return;
  }

  FreeStringArray (pCmdInput->ppTokens, pCmdInput->TokenCount);
  pCmdInput->ppTokens   = NULL;
  pCmdInput->TokenCount = 0;
}

/**
  Takes the options from *pIndex on: help words, and names of any registered
  command's options, each with the next token as its value unless that one
  begins with "-".

  @retval EFI_SUCCESS            The options are stored; *pIndex is at the first other token.
  @retval EFI_BUFFER_TOO_SMALL   A value is too long.
  @retval EFI_INVALID_PARAMETER  A repeated spelling, or more options than slots (message stored).
**/
static EFI_STATUS
ParseOptions (
  IN     const COMMAND_INPUT  *pInput,
  IN OUT UINT32               *pIndex,
  IN OUT COMMAND              *pCmd,
  IN     const CHAR16         *pUsage
  )
{
  UINTN         Slot;
  UINTN         Earlier;
  const CHAR16  *pToken;
  const CHAR16  *pValue;
  BOOLEAN       IsHelp;
  BOOLEAN       IsShortName;
  BOOLEAN       IsLongName;
  OPTION        *pOption;

  // Slot grows by one per option while *pIndex grows by one or two. For verb, "-units", "MB",
  // "-dimm", slot 0 takes tokens 1 and 2, and *pIndex stands at 3 when "-dimm" ends the loop.
  for (Slot = 0; *pIndex < pInput->TokenCount; Slot++) {
    pToken      = pInput->ppTokens[*pIndex];
    IsHelp      = IsHelpWord (pToken);
    IsShortName = FALSE;
    IsLongName  = FALSE;
    if (!IsHelp) {
      FindRegisteredOptionName (pToken, &IsShortName, &IsLongName);
      // A token that is no option is not an error here, as it may be a target or a property.
      // Nothing returns to this step later, so options must come before targets: an option after a
      // target reaches ParseProperties and is refused there for lack of "=".
      if (!IsShortName && !IsLongName) {
        break;
      }
    }

    // Tested after the token is known to be an option, so a target that follows a full set of
    // options is still left to ParseTargets.
    if (Slot >= MAX_OPTIONS) {
      SetTokenError (pToken, pUsage);
      return EFI_INVALID_PARAMETER;
    }

    pOption = &pCmd->Options[Slot];
    if (IsHelp) {
      // The slot keeps empty names, so the match step sees no options.
      pCmd->ShowHelp = TRUE;
    } else {
      // Help words do not come through this check, so repeating one is no error, though each takes
      // a slot.
      for (Earlier = 0; Earlier < Slot; Earlier++) {
        if ((IsShortName && StrICmp (pCmd->Options[Earlier].ShortName, pToken) == 0) ||
            (IsLongName && StrICmp (pCmd->Options[Earlier].LongName, pToken) == 0))
        {
          SetTokenError (pToken, pUsage);
          return EFI_INVALID_PARAMETER;
        }
      }

      // Only the spelling that was typed is stored, and the other name stays empty. A token that
      // is both a short and a long name fills both fields.
      if (IsShortName) {
        StrnCpyS (pOption->ShortName, COMMAND_OPTION_NAME_SIZE, pToken, COMMAND_OPTION_NAME_SIZE - 1);
      }

      if (IsLongName) {
        StrnCpyS (pOption->LongName, COMMAND_OPTION_NAME_SIZE, pToken, COMMAND_OPTION_NAME_SIZE - 1);
      }
    }

    (*pIndex)++;
    // The value is taken whether or not the option wants one, because the command it belongs to is
    // not yet known. MatchOptions compares it with the value requirement later.
    if (*pIndex < pInput->TokenCount && pInput->ppTokens[*pIndex][0] != u'-') {
      pValue = pInput->ppTokens[*pIndex];
      // No message is stored on this path; Parse recognises the status and builds the text itself.
      if (StrLength (pValue) > OPTION_VALUE_REFUSED_ABOVE) {
        return EFI_BUFFER_TOO_SMALL;
      }

      if (pOption->pValue == NULL) {
        SetTokenError (pValue, pUsage);
        return EFI_INVALID_PARAMETER;
      }

      StrnCpyS (pOption->pValue, OPTION_VALUE_LEN, pValue, OPTION_VALUE_LEN - 1);
      (*pIndex)++;
    }
  }

  return EFI_SUCCESS;
}

/**
  Takes the targets from *pIndex on: names of any registered command's
  targets, each with the next token as its value unless that one begins
  with "-" or holds "=".

  @retval EFI_SUCCESS            The targets are stored; *pIndex is at the first other token.
  @retval EFI_BUFFER_TOO_SMALL   A value is too long.
  @retval EFI_INVALID_PARAMETER  A repeated target, or more targets than slots (message stored).
**/
static EFI_STATUS
ParseTargets (
  IN     const COMMAND_INPUT  *pInput,
  IN OUT UINT32               *pIndex,
  IN OUT COMMAND              *pCmd,
  IN     const CHAR16         *pUsage
  )
{
  EFI_STATUS    Status;
  UINTN         Slot;
  UINTN         Earlier;
  const CHAR16  *pToken;
  const CHAR16  *pValue;
  TARGET        *pTarget;

  // A repeated target is remembered here while the loop runs on. A later value that is too long
  // still returns EFI_BUFFER_TOO_SMALL, and Parse then replaces the message about the repetition.
  Status = EFI_SUCCESS;
  for (Slot = 0; *pIndex < pInput->TokenCount; Slot++) {
    pToken = pInput->ppTokens[*pIndex];
    if (!IsRegisteredTargetName (pToken)) {
      break;
    }

    if (Slot >= MAX_TARGETS) {
      SetTokenError (pToken, pUsage);
      return EFI_INVALID_PARAMETER;
    }

    // A repeated target fails the step, but still takes its slot and value.
    for (Earlier = 0; Earlier < Slot; Earlier++) {
      if (StrICmp (pCmd->Targets[Earlier].Name, pToken) == 0) {
        SetTokenError (pToken, pUsage);
        Status = EFI_INVALID_PARAMETER;
        break;
      }
    }

    pTarget = &pCmd->Targets[Slot];
    StrnCpyS (pTarget->Name, COMMAND_TARGET_NAME_SIZE, pToken, COMMAND_TARGET_NAME_SIZE - 1);
    (*pIndex)++;
    if (*pIndex < pInput->TokenCount) {
      pValue = pInput->ppTokens[*pIndex];
      // The test for "=" keeps a property that follows a target without a value from being taken
      // as that value. In "-dimm Size=4" the target stays without a value and "Size=4" is left for
      // ParseProperties.
      if (pValue[0] != u'-' && StrFindSubstring (pValue, u"=") == NULL) {
        if (StrLength (pValue) > TARGET_VALUE_REFUSED_ABOVE) {
          return EFI_BUFFER_TOO_SMALL;
        }

        if (pTarget->pValue != NULL) {
          StrnCpyS (pTarget->pValue, TARGET_VALUE_LEN, pValue, TARGET_VALUE_LEN - 1);
        }

        (*pIndex)++;
      }
    }
  }

  return Status;
}

/**
  Takes every remaining token as a Name=Value property whose name some
  registered command has.

  @retval EFI_SUCCESS            Every token is stored.
  @retval EFI_INVALID_PARAMETER  A token is no known property (message stored).
  @retval EFI_OUT_OF_RESOURCES   The last property slot got filled.
**/
static EFI_STATUS
ParseProperties (
  IN     const COMMAND_INPUT  *pInput,
  IN OUT UINT32               *pIndex,
  IN OUT COMMAND              *pCmd,
  IN     const CHAR16         *pUsage
  )
{
  UINTN         Slot;
  UINTN         NameLength;
  const CHAR16  *pToken;
  const CHAR16  *pEquals;
  CHAR16        Name[COMMAND_PROPERTY_NAME_SIZE];
  PROPERTY      *pProperty;

  for (Slot = 0; *pIndex < pInput->TokenCount; Slot++) {
    pToken  = pInput->ppTokens[*pIndex];
    pEquals = StrFindSubstring (pToken, u"=");
    // This is the last reading step, so a token without "=" has nowhere else to go and is an
    // error. "=4" is refused too, since its name would be empty.
    if (pEquals == NULL || pEquals == pToken) {
      SetTokenError (pToken, pUsage);
      return EFI_INVALID_PARAMETER;
    }

    // A name too long for a slot equals no registered one.
    NameLength = (UINTN)(pEquals - pToken);
    if (NameLength >= COMMAND_PROPERTY_NAME_SIZE) {
      SetTokenError (pToken, pUsage);
      return EFI_INVALID_PARAMETER;
    }

    // NameLength is below the buffer size at this point, which leaves room for the terminator. The
    // later copy into the slot fits because both buffers have the same size.
    StrnCpyS (Name, COMMAND_PROPERTY_NAME_SIZE, pToken, NameLength);
    if (!IsRegisteredPropertyName (Name)) {
      SetTokenError (pToken, pUsage);
      return EFI_INVALID_PARAMETER;
    }

    pProperty = &pCmd->Properties[Slot];
    StrCpyS (pProperty->Name, COMMAND_PROPERTY_NAME_SIZE, Name);
    // "Size=" leaves the value empty, as Parse zeroed it. MatchProperties then treats it as a
    // property given without a value.
    if (pEquals[1] != 0) {
      StrnCpyS (pProperty->Value, COMMAND_PROPERTY_VALUE_SIZE, pEquals + 1, COMMAND_PROPERTY_VALUE_SIZE - 1);
    }

    (*pIndex)++;
    // Filling the last slot is refused: one property fewer than slots may be given.
    if (Slot + 1 >= MAX_PROPERTIES) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  return EFI_SUCCESS;
}

// TRUE when the first parsed targets stand in the forbidden order of the rule.
static BOOLEAN
BreaksTargetOrderRule (
  IN const COMMAND            *pCmd,
  IN const TARGET_ORDER_RULE  *pRule
  )
{
  UINTN  Index;

  // For the socket and dimm rule, input in that order matches at 0 and 1 and stops at the NULL
  // entry with Index 2, which gives TRUE. A lone socket target fails at 1, where the input name is
  // empty. Targets beyond the rule's length are not looked at, so a longer input that begins with
  // the sequence is refused as well.
  for (Index = 0; Index < MAX_TARGETS && pRule->pTargets[Index] != NULL && pRule->pTargets[Index][0] != 0;
       Index++)
  {
    if (StrICmp (pCmd->Targets[Index].Name, pRule->pTargets[Index]) != 0) {
      return FALSE;
    }
  }

  // A rule with no targets leaves Index at 0 and forbids nothing; without this test it would
  // refuse every command.
  return Index > 0;
}

// Allocates the zeroed value buffers of a zeroed record.
static EFI_STATUS
AllocateCommandValues (
  IN OUT COMMAND  *pCmd
  )
{
  UINTN  Index;

  // Each slot gets a buffer, used or not, because the reading steps write into the slot without
  // allocating. On failure the buffers obtained so far stay in the record, and the caller must
  // release them.
  for (Index = 0; Index < MAX_TARGETS; Index++) {
    pCmd->Targets[Index].pValue = static_cast<CHAR16 *>(AllocateZeroPool (TARGET_VALUE_LEN * sizeof (CHAR16)));
    if (pCmd->Targets[Index].pValue == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    pCmd->Options[Index].pValue = static_cast<CHAR16 *>(AllocateZeroPool (OPTION_VALUE_LEN * sizeof (CHAR16)));
    if (pCmd->Options[Index].pValue == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  return EFI_SUCCESS;
}

// EFI_SUCCESS means that the tokens could be read, not that a command was found: if none fits,
// ShowHelp is set and Run stays zero. The value buffers in pCmd belong to the caller afterwards,
// also after most errors. Release them before passing the same record again, since zeroing it here
// drops the old pointers.
EFI_STATUS
Parse (
  IN  COMMAND_INPUT  *pInput,
  OUT COMMAND        *pCmd
  )
{
  EFI_STATUS  Status;
  UINT64      CommandIndex;
  UINT32      TokenIndex;
  UINTN       RuleIndex;
  CHAR16      *pUsage;
  BOOLEAN     VerbFound;

  // Done before the argument checks, so that even an early return leaves no message from a
  // previous command line.
  SetSyntaxError (NULL);
  // Zeroed first, so that the caller's FreeCommandValues is safe on every path.
  if (pCmd != NULL) {
    ZeroBytes (pCmd, sizeof (*pCmd));
  }

  if (pInput == NULL || pCmd == NULL || pInput->ppTokens == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (pInput->TokenCount == 0) {
    NVDIMM_DBG ("No input specified for Parse");
    return EFI_INVALID_PARAMETER;
  }

  // Checked once here because the reading steps compare tokens and look at their first character
  // without a test for NULL.
  for (TokenIndex = 0; TokenIndex < pInput->TokenCount; TokenIndex++) {
    if (pInput->ppTokens[TokenIndex] == NULL) {
      return EFI_INVALID_PARAMETER;
    }
  }

  Status = AllocateCommandValues (pCmd);
  if (EFI_ERROR (Status)) {
    FreeCommandValues (pCmd);
    return Status;
  }

  VerbFound = FALSE;
  // Several commands may share a verb, so this finds out only whether the verb exists.
  // CommandIndex has already moved one past the hit when the loop ends and must not be used as the
  // index of the command.
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount && !VerbFound; CommandIndex++) {
    VerbFound = StrICmp (gRegisteredCommands[CommandIndex].Verb, pInput->ppTokens[0]) == 0;
  }

  if (!VerbFound) {
    // This text is printed at once and gSyntaxError stays NULL; in the other case the message is
    // stored for the caller.
    if (gNvmApiNotAdmin != 0) {
      PrintToOutput (NOT_ADMIN_TEXT);
    } else {
      SetSyntaxError (CatSPrintNew (NOT_A_VERB_FORMAT, pInput->ppTokens[0]));
    }

    return EFI_INVALID_PARAMETER;
  }

  // A registered verb has fewer characters than the field.
  StrnCpyS (pCmd->Verb, COMMAND_VERB_SIZE, pInput->ppTokens[0], COMMAND_VERB_SIZE - 1);

  // The help is built from the record, so the verb must be in it by now. The text is needed by
  // nearly every message below and is released at Finish, which is why later errors jump there
  // instead of returning.
  pUsage = BuildCommandHelp (pCmd, FALSE);
  if (pUsage == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Runs over every token before any reading step, so a token with a percent sign is not copied
  // into an option, target or property.
  for (TokenIndex = 0; TokenIndex < pInput->TokenCount; TokenIndex++) {
    if (StrFindSubstring (pInput->ppTokens[TokenIndex], u"%") != NULL) {
      SetTokenError (u"%%", pUsage);
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }
  }

  // Token 0 is the verb. Each step leaves the index at the first token it did not take: for verb,
  // "-units", "MB", "-dimm", "1", "Size=4", with registered names, it goes from 1 to 3, then 5,
  // then 6, the token count.
  TokenIndex = 1;
  Status     = ParseOptions (pInput, &TokenIndex, pCmd, pUsage);
  if (EFI_ERROR (Status)) {
    // The other failures of this step have already stored a message that names the token, which
    // must not be overwritten here.
    if (Status == EFI_BUFFER_TOO_SMALL) {
      SetSyntaxError (CatSPrintNew (OPTION_VALUE_ERROR_FORMAT, pUsage));
    }

    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // Needs the options in the record, so it follows ParseOptions. It also sets the driver's
  // transport attributes, and an error in the targets or properties further on does not set them
  // back.
  Status = ValidateProtocolAndPayloadSizeOptions (pCmd);
  // EFI_NOT_FOUND, from whichever call inside gives it, does not stop the parsing. Other errors
  // reach the caller with their status unchanged, unless help was requested.
  if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
    if (!gHelpRequested) {
      goto Finish;
    }

    // Help is shown instead, so the options' complaint is no error.
    SetSyntaxError (NULL);
  }

  Status = ParseTargets (pInput, &TokenIndex, pCmd, pUsage);
  if (EFI_ERROR (Status)) {
    if (Status == EFI_BUFFER_TOO_SMALL) {
      SetSyntaxError (CatSPrintNew (TARGET_VALUE_ERROR_FORMAT, pUsage));
    }

    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // The status is passed on as it is. When the property slots run out, the caller gets
  // EFI_OUT_OF_RESOURCES and no syntax error is stored.
  Status = ParseProperties (pInput, &TokenIndex, pCmd, pUsage);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  for (RuleIndex = 0; RuleIndex < ARRAY_SIZE (gTargetOrderRules); RuleIndex++) {
    if (BreaksTargetOrderRule (pCmd, &gTargetOrderRules[RuleIndex])) {
      pCmd->ShowHelp = TRUE;
      SetSyntaxError (CatSPrintNew (u"%ls\n%ls\n%ls", gTargetOrderRules[RuleIndex].pMessage, DID_YOU_MEAN, pUsage));
      Status = EFI_INVALID_PARAMETER;
      goto Finish;
    }
  }

  Status = EFI_SUCCESS;
  // The first command that fits wins, so the order of registration decides if two accept the same
  // input. Only the fields that say how to run it are copied; names and values remain those that
  // were typed.
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    if (MatchCommand (pCmd, &gRegisteredCommands[CommandIndex])) {
      pCmd->Run                  = gRegisteredCommands[CommandIndex].Run;
      pCmd->PrinterControlled    = gRegisteredCommands[CommandIndex].PrinterControlled;
      pCmd->ExcludeDriverBinding = gRegisteredCommands[CommandIndex].ExcludeDriverBinding;
      goto Finish;
    }
  }

  // A known verb that fits no command: its commands' help is shown.
  pCmd->ShowHelp = TRUE;

Finish:
  ReleasePool (pUsage);
  return Status;
}

// Options in use: the leading slots with a name.
static UINTN
CountOptions (
  IN const COMMAND  *pCmd
  )
{
  UINTN  Count;

  for (Count = 0; Count < MAX_OPTIONS; Count++) {
    // Both names must be empty to end the count, since an option typed in its short form has no
    // long name. The nameless slot of a help word ends it too, so options typed after that word
    // are not counted.
    if (pCmd->Options[Count].LongName[0] == 0 && pCmd->Options[Count].ShortName[0] == 0) {
      break;
    }
  }

  return Count;
}

// Relies on slots being filled from 0 without gaps. ParseTargets does so, and registered commands
// must keep to it as well, or their targets after a gap are not seen.
static UINTN
CountTargets (
  IN const COMMAND  *pCmd
  )
{
  UINTN  Count;

  for (Count = 0; Count < MAX_TARGETS && pCmd->Targets[Count].Name[0] != 0; Count++) {
  }

  return Count;
}

// The same rule about gaps holds for property slots. The result is at most MAX_PROPERTIES, which
// keeps the indexes into Used in MatchProperties within the array.
static UINTN
CountProperties (
  IN const COMMAND  *pCmd
  )
{
  UINTN  Count;

  for (Count = 0; Count < MAX_PROPERTIES && pCmd->Properties[Count].Name[0] != 0; Count++) {
  }

  return Count;
}

// Value buffers start zeroed, so an empty string stands for "no value given"; a missing buffer
// counts the same.
static BOOLEAN
HasValue (
  IN const CHAR16  *pValue
  )
{
  return pValue != NULL && pValue[0] != 0;
}

static EFI_STATUS
MatchOptions (
  IN const COMMAND  *pInput,
  IN const COMMAND  *pMatch
  )
{
  UINTN         InputCount;
  UINTN         MatchCount;
  UINTN         RequiredCount;
  UINTN         RequiredSeen;
  UINTN         Index;
  UINTN         Found;
  const OPTION  *pGiven;
  const OPTION  *pAccepted;

  InputCount    = CountOptions (pInput);
  MatchCount    = CountOptions (pMatch);
  RequiredCount = 0;
  for (Index = 0; Index < MatchCount; Index++) {
    if (pMatch->Options[Index].Required) {
      RequiredCount++;
    }
  }

  RequiredSeen = 0;
  for (Index = 0; Index < InputCount; Index++) {
    pGiven = &pInput->Options[Index];
    for (Found = 0; Found < MatchCount; Found++) {
      pAccepted = &pMatch->Options[Found];
      if (StrICmp (pGiven->LongName, pAccepted->LongName) == 0 ||
          StrICmp (pGiven->ShortName, pAccepted->ShortName) == 0)
      {
        break;
      }
    }

    if (Found == MatchCount) {
      return EFI_NOT_FOUND;
    }

    pAccepted = &pMatch->Options[Found];
    if (pAccepted->Required) {
      RequiredSeen++;
    }

    switch (pAccepted->ValueRequirement) {
      case ValueOptional:
        break;
      case ValueRequired:
        if (!HasValue (pGiven->pValue)) {
          return EFI_INVALID_PARAMETER;
        }

        break;
      case ValueEmpty:
        if (HasValue (pGiven->pValue)) {
          return EFI_INVALID_PARAMETER;
        }

        break;
      // A registered option whose requirement is none of the listed kinds makes the command
      // unmatchable when that option is given.
      default:
        return EFI_INVALID_PARAMETER;
    }
  }

  return RequiredSeen >= RequiredCount ? EFI_SUCCESS : EFI_NOT_FOUND;
}

static EFI_STATUS
MatchTargets (
  IN const COMMAND  *pInput,
  IN const COMMAND  *pMatch
  )
{
  UINTN         InputCount;
  UINTN         MatchCount;
  UINTN         Index;
  UINTN         Found;
  const TARGET  *pGiven;
  const TARGET  *pAccepted;

  InputCount = CountTargets (pInput);
  MatchCount = CountTargets (pMatch);
  for (Index = 0; Index < InputCount; Index++) {
    pGiven = &pInput->Targets[Index];
    for (Found = 0; Found < MatchCount && StrICmp (pGiven->Name, pMatch->Targets[Found].Name) != 0; Found++) {
    }

    if (Found == MatchCount) {
      return EFI_NOT_FOUND;
    }

    // Help may be asked for without the values the command needs.
    pAccepted = &pMatch->Targets[Found];
    if (!pInput->ShowHelp) {
      if ((pAccepted->ValueRequirement == ValueRequired && !HasValue (pGiven->pValue)) ||
          (pAccepted->ValueRequirement == ValueEmpty && HasValue (pGiven->pValue)))
      {
        return EFI_INVALID_PARAMETER;
      }
    }
  }

  // The loop above sees only targets that were typed, so missing ones need this pass over the
  // command's own list. It also runs when help is asked for: required targets may lack a value
  // then, but not be absent.
  for (Found = 0; Found < MatchCount; Found++) {
    if (pMatch->Targets[Found].Required && !CommandHasTarget (pInput, pMatch->Targets[Found].Name)) {
      return EFI_NOT_FOUND;
    }
  }

  return EFI_SUCCESS;
}

static EFI_STATUS
MatchProperties (
  IN const COMMAND  *pInput,
  IN const COMMAND  *pMatch
  )
{
  UINTN           InputCount;
  UINTN           MatchCount;
  UINTN           Index;
  UINTN           Found;
  const PROPERTY  *pAccepted;
  CHAR16          *pValue;
  BOOLEAN         Used[MAX_PROPERTIES];

  InputCount = CountProperties (pInput);
  MatchCount = CountProperties (pMatch);
  // This pass goes through the command's properties and checks values and required ones; the
  // second goes through the typed ones and catches names the command lacks. Neither finds both
  // kinds of mismatch alone.
  for (Found = 0; Found < MatchCount; Found++) {
    pAccepted = &pMatch->Properties[Found];
    // Any status other than EFI_SUCCESS counts as "not given", which matters only if the property
    // is required.
    if (GetPropertyValue (const_cast<COMMAND *>(pInput), pAccepted->Name, &pValue) == EFI_SUCCESS) {
      if ((pAccepted->ValueRequirement == ValueRequired && !HasValue (pValue)) ||
          (pAccepted->ValueRequirement == ValueEmpty && HasValue (pValue)))
      {
        return EFI_INVALID_PARAMETER;
      }
    } else if (pAccepted->Required) {
      return EFI_NOT_FOUND;
    }
  }

  // Each accepted property once: a repeated or an unknown one fits no command.
  ZeroBytes (Used, sizeof (Used));
  for (Index = 0; Index < InputCount; Index++) {
    for (Found = 0; Found < MatchCount; Found++) {
      // With "A=1 A=2" and a command that lists A once, the first marks the entry as used, and the
      // second finds no free one and fails the match.
      if (!Used[Found] && StrICmp (pInput->Properties[Index].Name, pMatch->Properties[Found].Name) == 0) {
        Used[Found] = TRUE;
        break;
      }
    }

    if (Found == MatchCount) {
      return EFI_NOT_FOUND;
    }
  }

  return EFI_SUCCESS;
}

// Compares without changing either record, so Parse can try one command after another on the same
// input. The verb is checked first; options, targets and properties must then all fit.
BOOLEAN
MatchCommand (
  IN const COMMAND  *pInput,
  IN const COMMAND  *pMatch
  )
{
  EFI_STATUS  OptionsStatus;
  EFI_STATUS  TargetsStatus;
  EFI_STATUS  PropertiesStatus;

  if (pInput == NULL || pMatch == NULL || StrICmp (pInput->Verb, pMatch->Verb) != 0) {
    return FALSE;
  }

  OptionsStatus    = MatchOptions (pInput, pMatch);
  TargetsStatus    = MatchTargets (pInput, pMatch);
  PropertiesStatus = MatchProperties (pInput, pMatch);
  return !EFI_ERROR (OptionsStatus) && !EFI_ERROR (TargetsStatus) && !EFI_ERROR (PropertiesStatus);
}

// Reads the driver's current transport attributes, changes what the options ask for and writes the
// whole set back. Without such options the same values are written again.
EFI_STATUS
ValidateProtocolAndPayloadSizeOptions (
  IN COMMAND  *pCmd
  )
{
  // The order within a pair affects only the message. The last pair is needed because the SMBus
  // option forces a small payload, while the large payload option forces DDRT and would override
  // it.
  static const struct {
    const CHAR16  *pFirst;
    const CHAR16  *pSecond;
  } ExclusivePairs[] = {
    { DDRT_OPTION,          SMBUS_OPTION         },
    { LARGE_PAYLOAD_OPTION, SMALL_PAYLOAD_OPTION },
    { SMBUS_OPTION,         LARGE_PAYLOAD_OPTION },
  };

  EFI_STATUS               Status;
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol;
  FIS_TRANSPORT_ATTRIBS    Attribs;
  UINTN                    Index;

  if (pCmd == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pProtocol = NULL;
  Status    = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pProtocol, NULL);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // Reached only once the protocol is open; if opening fails, its status is returned and a
  // conflict between options is not reported.
  for (Index = 0; Index < ARRAY_SIZE (ExclusivePairs); Index++) {
    if (CommandHasOption (pCmd, ExclusivePairs[Index].pFirst) &&
        CommandHasOption (pCmd, ExclusivePairs[Index].pSecond))
    {
      SetSyntaxError (CatSPrintNew (EXCLUSIVE_OPTIONS_FORMAT, ExclusivePairs[Index].pFirst,
                                    ExclusivePairs[Index].pSecond));
      return EFI_INVALID_PARAMETER;
    }
  }

  Status = pProtocol->GetFisTransportAttributes (pProtocol, &Attribs);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (CommandHasOption (pCmd, DDRT_OPTION)) {
    Attribs.Protocol = FisTransportDdrt;
  } else if (CommandHasOption (pCmd, SMBUS_OPTION)) {
    Attribs.Protocol    = FisTransportSmbus;
    Attribs.PayloadSize = FisPayloadSmall;
  }

  // The small payload option leaves the protocol alone, so with the SMBus option the result is
  // SMBus and small. The large one also switches to DDRT, even if the driver was set to SMBus
  // before.
  if (CommandHasOption (pCmd, LARGE_PAYLOAD_OPTION)) {
    Attribs.Protocol    = FisTransportDdrt;
    Attribs.PayloadSize = FisPayloadLarge;
  } else if (CommandHasOption (pCmd, SMALL_PAYLOAD_OPTION)) {
    Attribs.PayloadSize = FisPayloadSmall;
  }

  return pProtocol->SetFisTransportAttributes (pProtocol, Attribs);
}

// If no units option was given, the result is EFI_SUCCESS with DISPLAY_SIZE_UNIT_UNKNOWN, so
// callers must be ready for that value. It also stays in place when the text is not a known unit.
EFI_STATUS
GetUnitsOption (
  IN  COMMAND  *pCmd,
  OUT UINT16   *pUnitsToDisplay
  )
{
  CHAR16  *pValue;
  UINTN   Index;

  if (pCmd == NULL || pUnitsToDisplay == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pUnitsToDisplay = DISPLAY_SIZE_UNIT_UNKNOWN;
  // UNITS_OPTION is asked for first, so its value is used if both spellings were given.
  if (CommandHasOption (pCmd, UNITS_OPTION)) {
    pValue = GetOptionValue (pCmd, UNITS_OPTION);
  } else if (CommandHasOption (pCmd, UNITS_OPTION_SHORT)) {
    pValue = GetOptionValue (pCmd, UNITS_OPTION_SHORT);
  } else {
    return EFI_SUCCESS;
  }

  // The returned string belongs to this function and is released on both ways out below; NULL is
  // reported as lack of memory, not as a missing value.
  if (pValue == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < ARRAY_SIZE (mUnitsNames); Index++) {
    if (StrICmp (pValue, mUnitsNames[Index].pName) == 0) {
      *pUnitsToDisplay = mUnitsNames[Index].Units;
      ReleasePool (pValue);
      return EFI_SUCCESS;
    }
  }

  ReleasePool (pValue);
  // The error is queued on the command and not stored in gSyntaxError, which this function leaves
  // untouched.
  QueueMessage (pCmd, EFI_INVALID_PARAMETER, UNITS_ERROR_TEXT);
  return EFI_INVALID_PARAMETER;
}
