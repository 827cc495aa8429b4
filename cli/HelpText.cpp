#include <cli/Help.h>

#include <cli/CommandParser.h>
#include <common/Utility.h>
#include <Library/MemoryAllocationLib.h>

#define LOAD_VERB             u"load"
#define DUMP_VERB             u"dump"
#define LOAD_SOURCE_TEXT      u"-source (filename) "
#define DUMP_DESTINATION_TEXT u"-destination (filename) "
#define ALL_COMMANDS_CLOSING \
  u" Please see dimcfg <verb> -help <command> i.e 'dimcfg show -help -dimm' for more information on specific command \n"

// A text being built; once an append fails, the text is gone and stays so.
typedef struct {
  CHAR16   *pText;
  BOOLEAN  Failed;
} HELP_TEXT;

template <typename... A>
static VOID
Append (
  IN OUT HELP_TEXT     *pHelp,
  IN     const CHAR16  *pFormat,
  IN     const A &...  Args
  )
{
  if (pHelp->Failed) {
    return;
  }

  pHelp->pText = CatSPrintReplace (pHelp->pText, pFormat, Args...);
  if (pHelp->pText == NULL) {
    pHelp->Failed = TRUE;
  }
}

// The built text, or NULL when nothing was said or memory ran out.
static CHAR16 *
TakeText (
  IN HELP_TEXT  *pHelp
  )
{
  return pHelp->Failed ? NULL : pHelp->pText;
}

static const CHAR16 *
TextOf (
  IN const CHAR16  *pText
  )
{
  return pText != NULL ? pText : u"";
}

static BOOLEAN
IsNamed (
  IN const CHAR16  *pText
  )
{
  return pText != NULL && pText[0] != 0;
}

// The file that load reads and dump writes is typed after the options.
static VOID
AppendFileOption (
  IN OUT HELP_TEXT      *pHelp,
  IN     const COMMAND  *pEntry
  )
{
  if (StrICmp (pEntry->Verb, LOAD_VERB) == 0) {
    Append (pHelp, LOAD_SOURCE_TEXT);
  } else if (StrICmp (pEntry->Verb, DUMP_VERB) == 0) {
    Append (pHelp, DUMP_DESTINATION_TEXT);
  }
}

// The required options by their long names, each with its value help.
static VOID
AppendRequiredOptions (
  IN OUT HELP_TEXT      *pHelp,
  IN     const COMMAND  *pEntry
  )
{
  UINTN         Index;
  const OPTION  *pOption;

  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    pOption = &pEntry->Options[Index];
    if (pOption->LongName[0] == 0 || !pOption->Required) {
      continue;
    }

    Append (pHelp, u"%ls ", pOption->LongName);
    if (IsNamed (pOption->pValueHelp)) {
      Append (pHelp, u"(%ls )", pOption->pValueHelp);
    }
  }
}

// The required properties, each as " Name=(value help)".
static VOID
AppendRequiredProperties (
  IN OUT HELP_TEXT      *pHelp,
  IN     const COMMAND  *pEntry
  )
{
  UINTN           Index;
  const PROPERTY  *pProperty;

  for (Index = 0; Index < MAX_PROPERTIES; Index++) {
    pProperty = &pEntry->Properties[Index];
    if (pProperty->Name[0] != 0 && pProperty->Required) {
      Append (pHelp, u" %ls=(%ls)", pProperty->Name, TextOf (pProperty->pValueHelp));
    }
  }
}

CHAR16 *
BuildAllCommandsHelp (
  VOID
  )
{
  HELP_TEXT      Help;
  UINT64         CommandIndex;
  UINTN          Index;
  const COMMAND  *pEntry;
  const TARGET   *pTarget;

  Help.pText  = NULL;
  Help.Failed = FALSE;
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    pEntry = &gRegisteredCommands[CommandIndex];
    Append (&Help, u"    %ls\n", TextOf (pEntry->Help));
    Append (&Help, u"    %ls ", pEntry->Verb);
    AppendRequiredOptions (&Help, pEntry);
    AppendFileOption (&Help, pEntry);
    for (Index = 0; Index < MAX_TARGETS; Index++) {
      pTarget = &pEntry->Targets[Index];
      if (pTarget->Name[0] == 0) {
        continue;
      }

      Append (&Help, u"%ls", pTarget->Name);
      if (IsNamed (pTarget->pValueHelp)) {
        Append (&Help, pTarget->ValueRequirement == ValueOptional ? u"[%ls]" : u"(%ls)", pTarget->pValueHelp);
      }

      Append (&Help, u" ");
    }

    AppendRequiredProperties (&Help, pEntry);
    Append (&Help, u"\n\n");
  }

  Append (&Help, ALL_COMMANDS_CLOSING);
  return TakeText (&Help);
}

// One usage line: the verb, required options, the file, the targets, required properties.
static VOID
AppendShortHelp (
  IN OUT HELP_TEXT      *pHelp,
  IN     const COMMAND  *pEntry,
  IN     const COMMAND  *pCmd OPTIONAL
  )
{
  UINTN         Index;
  const TARGET  *pTarget;

  // After "Did you mean:" the lines stand without their descriptions.
  if (pCmd == NULL || pCmd->ShowHelp) {
    Append (pHelp, u"    %ls\n", TextOf (pEntry->Help));
    Append (pHelp, u"    %ls ", pEntry->Verb);
  } else {
    Append (pHelp, u"     %ls ", pEntry->Verb);
  }

  AppendRequiredOptions (pHelp, pEntry);
  AppendFileOption (pHelp, pEntry);
  for (Index = 0; Index < MAX_TARGETS; Index++) {
    pTarget = &pEntry->Targets[Index];
    if (pTarget->Name[0] == 0) {
      continue;
    }

    if (!pTarget->Required) {
      Append (pHelp, u"[");
    }

    Append (pHelp, u"%ls ", pTarget->Name);
    if (IsNamed (pTarget->pValueHelp)) {
      Append (pHelp, pTarget->ValueRequirement == ValueOptional ? u"[%ls]" : u"(%ls)", pTarget->pValueHelp);
    }

    if (!pTarget->Required) {
      Append (pHelp, u"]");
    }

    Append (pHelp, u" ");
  }

  AppendRequiredProperties (pHelp, pEntry);
  Append (pHelp, u"\n\n");
}

// The synopsis of one command, then its options and properties one a line.
static VOID
AppendDetailedHelp (
  IN OUT HELP_TEXT      *pHelp,
  IN     const COMMAND  *pEntry
  )
{
  UINTN           Index;
  const TARGET    *pTarget;
  const OPTION    *pOption;
  const PROPERTY  *pProperty;
  BOOLEAN         HasProperties;

  HasProperties = pEntry->Properties[0].Name[0] != 0;
  Append (pHelp, u"    %ls\n", TextOf (pEntry->Help));
  Append (pHelp, u"    %ls ", pEntry->Verb);
  Append (pHelp, u" [OPTIONS]");
  AppendFileOption (pHelp, pEntry);
  for (Index = 0; Index < MAX_TARGETS; Index++) {
    pTarget = &pEntry->Targets[Index];
    if (pTarget->Name[0] == 0) {
      continue;
    }

    if (!pTarget->Required) {
      Append (pHelp, u"[");
    }

    Append (pHelp, u" %ls", pTarget->Name);
    if (IsNamed (pTarget->pValueHelp)) {
      Append (pHelp, pTarget->ValueRequirement == ValueOptional ? u"[%ls]" : u" (%ls)", pTarget->pValueHelp);
    }

    if (!pTarget->Required) {
      Append (pHelp, u"]");
    }

    Append (pHelp, u" ");
  }

  if (HasProperties) {
    Append (pHelp, u"[PROPERTIES ...]");
  }

  Append (pHelp, u"\n\n[OPTIONS]");
  Append (pHelp, u"\n   [-help|-h] : Display Help for the command");
  for (Index = 0; Index < MAX_OPTIONS; Index++) {
    pOption = &pEntry->Options[Index];
    if (pOption->LongName[0] == 0) {
      continue;
    }

    if (!pOption->Required) {
      Append (pHelp, u"\n   [");
    }

    if (pOption->ShortName[0] != 0) {
      Append (pHelp, u"%ls|%ls", pOption->LongName, pOption->ShortName);
    } else {
      Append (pHelp, u"%ls", pOption->LongName);
    }

    if (IsNamed (pOption->pValueHelp)) {
      Append (pHelp, u"(%ls)", pOption->pValueHelp);
    }

    if (!pOption->Required) {
      Append (pHelp, u"] : %ls", TextOf (pOption->pHelp));
    }
  }

  Append (pHelp, u"\n");
  if (HasProperties) {
    Append (pHelp, u"\n[PROPERTIES]");
    for (Index = 0; Index < MAX_PROPERTIES; Index++) {
      pProperty = &pEntry->Properties[Index];
      if (pProperty->Name[0] != 0) {
        Append (pHelp, u"\n   %ls=(%ls)", pProperty->Name, TextOf (pProperty->pValueHelp));
      }

      Append (pHelp, u" ");
    }
  }

  Append (pHelp, u"\n\n");
}

// Chooses the entries whose detailed help fits a parsed command line.
static VOID
SelectDetailedEntries (
  IN const COMMAND  *pCmd
  )
{
  UINT64   CommandIndex;
  UINT64   Other;
  UINTN    Given;
  BOOLEAN  Selected;
  COMMAND  *pEntry;

  Selected = FALSE;
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    pEntry = &gRegisteredCommands[CommandIndex];
    if (!pEntry->HelpVerbMatch) {
      continue;
    }

    // The command the line fits is the only one shown.
    if (MatchCommand (pCmd, pEntry)) {
      for (Other = 0; Other < gRegisteredCommandCount; Other++) {
        gRegisteredCommands[Other].HelpTargetMatch = FALSE;
      }

      pEntry->HelpTargetMatch = TRUE;
      Selected                = TRUE;
      break;
    }

    for (Given = 0; Given < MAX_TARGETS; Given++) {
      if (CommandHasTarget (pEntry, pCmd->Targets[Given].Name)) {
        pEntry->HelpTargetMatch = TRUE;
        Selected                = TRUE;
        break;
      }
    }
  }

  if (!Selected) {
    for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
      if (gRegisteredCommands[CommandIndex].HelpVerbMatch) {
        gRegisteredCommands[CommandIndex].HelpTargetMatch = TRUE;
      }
    }
  }
}

CHAR16 *
BuildCommandHelp (
  IN COMMAND  *pCmd OPTIONAL,
  IN BOOLEAN  Detailed
  )
{
  HELP_TEXT  Help;
  UINT64     CommandIndex;
  COMMAND    *pEntry;

  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    pEntry                  = &gRegisteredCommands[CommandIndex];
    pEntry->HelpTargetMatch = FALSE;
    pEntry->HelpVerbMatch   = pCmd != NULL && StrICmp (pCmd->Verb, pEntry->Verb) == 0;
  }

  if (Detailed && pCmd != NULL) {
    SelectDetailedEntries (pCmd);
  }

  Help.pText  = NULL;
  Help.Failed = FALSE;
  for (CommandIndex = 0; CommandIndex < gRegisteredCommandCount; CommandIndex++) {
    pEntry = &gRegisteredCommands[CommandIndex];
    if (!Detailed) {
      if (!pEntry->Hidden && (pCmd == NULL || pEntry->HelpVerbMatch)) {
        AppendShortHelp (&Help, pEntry, pCmd);
      }
    } else if (pEntry->HelpTargetMatch) {
      AppendDetailedHelp (&Help, pEntry);
    }
  }

  return TakeText (&Help);
}
