/** @file
  The tokenizer and the parser: a command line is split at blanks, its
  tokens are sorted into options, targets and properties by the names of all
  registered commands, and the result is matched against each registered
  command in registration order. A failure leaves its message in
  gSyntaxError. The transport options are applied while parsing.
**/

#ifndef CLI_COMMAND_PARSER_H_
#define CLI_COMMAND_PARSER_H_

#include <Base.h>
#include <cli/Command.h>

/// Display-unit codes of GetUnitsOption; the size preference shares 2 to 8.
#define DISPLAY_SIZE_UNIT_B        2
#define DISPLAY_SIZE_UNIT_MB       3
#define DISPLAY_SIZE_UNIT_MIB      4
#define DISPLAY_SIZE_UNIT_GB       5
#define DISPLAY_SIZE_UNIT_GIB      6
#define DISPLAY_SIZE_UNIT_TB       7
#define DISPLAY_SIZE_UNIT_TIB      8
/// No "-units" was given.
#define DISPLAY_SIZE_UNIT_UNKNOWN  10

/**
  Splits a line at every blank; no quoting. Two blanks in a row give an
  empty token, a trailing blank none. On failure ppTokens is NULL and the
  count 0. NULL arguments do nothing.
**/
VOID
TokenizeCommandLine (
  IN  const CHAR16   *pCmdLine,
  OUT COMMAND_INPUT  *pCmdInput
  );

/// Releases the tokens and the array; NULL accepted.
VOID
FreeCommandInput (
  IN COMMAND_INPUT  *pCmdInput OPTIONAL
  );

/**
  Parses the tokens into a COMMAND.

  @retval EFI_SUCCESS            Parsed: Run is set when a command matched,
                                 ShowHelp when none did. The caller releases
                                 the value buffers with FreeCommandValues,
                                 also on failure.
  @retval EFI_INVALID_PARAMETER  A syntax error; its message is in gSyntaxError
                                 (none for a non-administrator's verb, whose
                                 answer is printed at once).
  @retval EFI_OUT_OF_RESOURCES   Too many properties, or memory ran out.
  @retval others                 The transport options could not be applied.
**/
EFI_STATUS
Parse (
  IN  COMMAND_INPUT  *pInput,
  OUT COMMAND        *pCmd
  );

/**
  TRUE when the parsed command fits the registered one: equal verbs and
  matching options, targets and properties.
**/
BOOLEAN
MatchCommand (
  IN const COMMAND  *pInput,
  IN const COMMAND  *pMatch
  );

/**
  Applies "-ddrt", "-smbus", "-lpmb" and "-spmb" of a parsed command to the
  configuration protocol's transport attributes.

  @retval EFI_SUCCESS            Written back.
  @retval EFI_INVALID_PARAMETER  Two options exclude each other (message
                                 stored), or pCmd is NULL.
  @retval others                 A configuration-protocol call failed.
**/
EFI_STATUS
ValidateProtocolAndPayloadSizeOptions (
  IN COMMAND  *pCmd
  );

/**
  The display unit of "-units"/"-u": DISPLAY_SIZE_UNIT_UNKNOWN when absent.

  @retval EFI_SUCCESS            *pUnitsToDisplay holds it.
  @retval EFI_INVALID_PARAMETER  An unknown unit (message queued in the
                                 command's printer context) or a NULL argument.
  @retval EFI_OUT_OF_RESOURCES   The value could not be read for lack of memory.
**/
EFI_STATUS
GetUnitsOption (
  IN  COMMAND  *pCmd,
  OUT UINT16   *pUnitsToDisplay
  );

#endif // CLI_COMMAND_PARSER_H_
