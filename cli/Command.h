/** @file
  The command record: one fixed-size COMMAND serves as a command's static
  template, as its entry in the registry (a byte copy of the template) and as
  the parsed command line handed to its run function. This header also holds
  the registry, the token list and the accessors through which run functions
  read what was typed.

  A slot is in use when its name (for an option, either name) is non-empty;
  the slots in use come first, and the first empty slot ends every list.
  Names are compared with StrICmp, which calls an empty or NULL name
  different from every name, so unused slots never match anything.
**/

#ifndef CLI_COMMAND_H_
#define CLI_COMMAND_H_

#include <Base.h>
#include <common/Printer.h>

#define COMMAND_VERB_SIZE            16
#define COMMAND_OPTION_NAME_SIZE     16
#define COMMAND_TARGET_NAME_SIZE     32
#define COMMAND_PROPERTY_NAME_SIZE   128
#define COMMAND_PROPERTY_VALUE_SIZE  128

#define MAX_OPTIONS     12
#define MAX_TARGETS     8
#define MAX_PROPERTIES  20

/// Characters of a parsed option's value buffer, terminator included.
#define OPTION_VALUE_LEN  2048
/// Characters of a parsed target's value buffer, terminator included.
#define TARGET_VALUE_LEN  4096

/// What a slot accepts after its name (ValueRequirement).
#define ValueEmpty     1
#define ValueOptional  2
#define ValueRequired  3

/// The spellings every command shares.
#define HELP_VERB               u"help"
#define VERSION_VERB            u"version"
#define HELP_OPTION             u"-help"
#define HELP_OPTION_SHORT       u"-h"
#define VERBOSE_OPTION          u"-verbose"
#define VERBOSE_OPTION_SHORT    u"-v"
#define VERBOSE_OPTION_HELP     u"Change the Debug Level Message Display"
#define OUTPUT_OPTION           u"-output"
#define OUTPUT_OPTION_SHORT     u"-o"
#define OUTPUT_OPTION_HELP      u"Changes the output format."
#define OUTPUT_FORMAT_VALUES    u"text|nvmxml"
#define OUTPUT_TEXT             u"text"
#define OUTPUT_NVMXML           u"nvmxml"
#define OUTPUT_ESX              u"esx"
#define OUTPUT_ESXTABLE         u"esxtable"
#define UNITS_OPTION            u"-units"
#define UNITS_OPTION_SHORT      u"-u"
#define UNITS_OPTION_HELP       u"Desired Unit for display"
#define UNITS_OPTION_VALUES     u"B|MB|MiB|GB|GiB|TB|TiB"
#define DDRT_OPTION             u"-ddrt"
#define DDRT_OPTION_HELP        u"Used to specify DDRT as the desired transport protocol"
#define SMBUS_OPTION            u"-smbus"
#define SMBUS_OPTION_HELP       u"Used to specify SMBUS as the desired transport protocol"
#define LARGE_PAYLOAD_OPTION       u"-lpmb"
#define LARGE_PAYLOAD_OPTION_HELP  u"Used to specify large transport payload size"
#define SMALL_PAYLOAD_OPTION       u"-spmb"
#define SMALL_PAYLOAD_OPTION_HELP  u"Used to specify small transport payload size"
#define ALL_OPTION              u"-all"
#define ALL_OPTION_SHORT        u"-a"
#define DISPLAY_OPTION          u"-display"
#define DISPLAY_OPTION_SHORT    u"-d"
#define FORCE_OPTION            u"-force"
#define FORCE_OPTION_SHORT      u"-f"
#define DIMM_TARGET             u"-dimm"
#define SOCKET_TARGET           u"-socket"

/// The value of every template slot: an empty text.
#define EMPTY_VALUE  ((CHAR16 *)u"")

typedef struct {
  CHAR16   ShortName[COMMAND_OPTION_NAME_SIZE];
  CHAR16   LongName[COMMAND_OPTION_NAME_SIZE];
  /// Templates: EMPTY_VALUE. Parsed: a zeroed buffer of OPTION_VALUE_LEN characters.
  CHAR16   *pValue;
  const CHAR16  *pValueHelp;
  const CHAR16  *pHelp;
  BOOLEAN  Required;
  UINT8    ValueRequirement;
} OPTION;

typedef struct {
  CHAR16   Name[COMMAND_TARGET_NAME_SIZE];
  /// Templates: EMPTY_VALUE. Parsed: a zeroed buffer of TARGET_VALUE_LEN characters.
  CHAR16   *pValue;
  const CHAR16  *pValueHelp;
  BOOLEAN  Required;
  UINT8    ValueRequirement;
} TARGET;

typedef struct {
  CHAR16   Name[COMMAND_PROPERTY_NAME_SIZE];
  /// Empty when none was given.
  CHAR16   Value[COMMAND_PROPERTY_VALUE_SIZE];
  /// Passes through a format step: a "%" is written "%%".
  const CHAR16  *pValueHelp;
  BOOLEAN  Required;
  UINT8    ValueRequirement;
} PROPERTY;

typedef struct _COMMAND COMMAND;

typedef EFI_STATUS (*COMMAND_RUN) (IN COMMAND *pCmd);

struct _COMMAND {
  CHAR16           Verb[COMMAND_VERB_SIZE];
  OPTION           Options[MAX_OPTIONS];
  TARGET           Targets[MAX_TARGETS];
  PROPERTY         Properties[MAX_PROPERTIES];
  const CHAR16     *Help;
  COMMAND_RUN      Run;
  /// ExecuteParsedCommand gives the run a printer context with "-o" applied.
  BOOLEAN          PrinterControlled;
  /// No driver binding start and stop around the run, and no recording tag.
  BOOLEAN          ExcludeDriverBinding;
  /// Left out of the help of all commands' short list.
  BOOLEAN          Hidden;
  /// Parsed only: help of this command was asked for, or nothing matched.
  BOOLEAN          ShowHelp;
  /// Working flags of the help builder in registry entries.
  BOOLEAN          HelpTargetMatch;
  BOOLEAN          HelpVerbMatch;
  /// Position in the registry; nothing reads it.
  UINT8            CommandId;
  /// The running command's output; NULL in templates.
  PRINTER_CONTEXT  *pPrintCtx;
};

/// One tokenised command line.
typedef struct {
  UINT32  TokenCount;
  /// TokenCount separately allocated texts.
  CHAR16  **ppTokens;
} COMMAND_INPUT;

/// The registry, in registration order.
extern COMMAND  *gRegisteredCommands;
extern UINT64   gRegisteredCommandCount;

/// The message of the last failed parse; NULL when there is none.
extern CHAR16  *gSyntaxError;

/**
  Appends a copy of a template to the registry and writes its position into
  the template's CommandId.

  @retval EFI_SUCCESS           Appended.
  @retval EFI_ABORTED           pCommand is NULL or its Verb is empty.
  @retval EFI_OUT_OF_RESOURCES  The registry could not grow; it is unchanged.
**/
EFI_STATUS
RegisterCommand (
  IN COMMAND  *pCommand
  );

/// Empties the registry and releases the stored syntax error.
VOID
UnregisterCommands (
  VOID
  );

/// TRUE when one of the option slots has the name as its long or short name.
BOOLEAN
CommandHasOption (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pOptionName
  );

/**
  A new pool copy of the value of the first option slot with the name as its
  long or short name (an empty text when it was given without one); NULL
  when the option is absent. The caller releases it.
**/
CHAR16 *
GetOptionValue (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pOptionName
  );

/// TRUE when a target slot has the name; FALSE for NULL arguments.
BOOLEAN
CommandHasTarget (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pTargetName
  );

/**
  The value buffer of the named target inside the record (empty when no
  value was given); NULL when the target is absent or an argument is NULL.
**/
CHAR16 *
GetTargetValue (
  IN COMMAND       *pCmd,
  IN const CHAR16  *pTargetName
  );

/**
  @retval EFI_SUCCESS            A property slot has the name.
  @retval EFI_NOT_FOUND          None has.
  @retval EFI_INVALID_PARAMETER  An argument is NULL.
**/
EFI_STATUS
CommandHasProperty (
  IN const COMMAND  *pCmd,
  IN const CHAR16   *pPropertyName
  );

/**
  @retval EFI_SUCCESS            *ppPropertyValue points at the value inside the record.
  @retval EFI_NOT_FOUND          No such property; *ppPropertyValue is NULL.
  @retval EFI_INVALID_PARAMETER  An argument is NULL.
**/
EFI_STATUS
GetPropertyValue (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pPropertyName,
  OUT CHAR16        **ppPropertyValue
  );

/**
  The number of property slots with a name, anywhere in the slots.

  @retval EFI_SUCCESS            *pPropertyCount holds it.
  @retval EFI_INVALID_PARAMETER  An argument is NULL.
**/
EFI_STATUS
CountCommandProperties (
  IN  const COMMAND  *pCmd,
  OUT UINT16         *pPropertyCount
  );

/// TRUE when pValue equals one item of the comma-separated list; items are not trimmed.
BOOLEAN
IsStringInCommaList (
  IN const CHAR16  *pList,
  IN const CHAR16  *pValue
  );

/// Releases the target and option value buffers of a parsed record; NULL accepted.
VOID
FreeCommandValues (
  IN COMMAND  *pCmd OPTIONAL
  );

/// The stored syntax error; may be NULL.
CHAR16 *
GetSyntaxError (
  VOID
  );

/**
  Notes the name of a command part being run in a scratch store nothing
  reads: at most 31 characters of pName, the number, at most 9 of pName2.

  @retval EFI_SUCCESS            Noted.
  @retval EFI_INVALID_PARAMETER  pName is NULL.
**/
EFI_STATUS
RecordCommandName (
  IN const CHAR16  *pName,
  IN INT32         Number,
  IN const CHAR16  *pName2 OPTIONAL
  );

#endif // CLI_COMMAND_H_
