/** @file
  What the command line says about itself: the help of all commands, the
  help of the commands that fit a command line, the usage lines of syntax
  errors, the help and version commands, and the printing of a stored
  syntax error. Every text is built from the registered templates.
**/

#ifndef CLI_HELP_H_
#define CLI_HELP_H_

#include <Base.h>
#include <cli/Command.h>

#define PRODUCT_NAME           u"Tavix(R) Lumora(TM) Persistent Memory"
#define APP_NAME               u"Command Line Interface"
#define EXE_NAME               u"dimcfg.exe"
#define CLI_COMPONENT_NAME     u"Tavix(R) Lumora(TM) Persistent Memory Command Line Interface"
#define DRIVER_COMPONENT_NAME  u"Tavix(R) Lumora(TM) Persistent Memory Driver API"
/// The version of this software, as the command line and the API report it.
#define NVMDIMM_VERSION_STRING  u"03.00.00.476"

/**
  Prints help: of the commands that fit pCmd, or of all commands when pCmd
  is NULL or is the help command itself. Run function of the help template.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
showHelp (
  IN COMMAND  *pCmd OPTIONAL
  );

/**
  The help of the registered commands that share pCmd's verb: short usage
  lines, or with Detailed the options and properties of the commands that
  fit. Without pCmd, every command's short lines.

  @return A new pool text, or NULL when there is nothing to say or memory ran out.
**/
CHAR16 *
BuildCommandHelp (
  IN COMMAND  *pCmd OPTIONAL,
  IN BOOLEAN  Detailed
  );

/// A new pool text: every registered command's description and usage, and the closing line.
CHAR16 *
BuildAllCommandsHelp (
  VOID
  );

/**
  Run function of the version template: the software and driver versions,
  and a remark for modules with a newer firmware interface.
**/
EFI_STATUS
showVersion (
  IN COMMAND  *pCmd
  );

/**
  Prints a syntax error: as it is with a line end, or in esx form, one
  "ERROR: " line per line of the message.
**/
VOID
PrintSyntaxError (
  IN const CHAR16  *pMessage OPTIONAL,
  IN BOOLEAN       EsxForm
  );

/// Registers the help template.
EFI_STATUS
RegisterHelpCommand (
  VOID
  );

/// Registers the version template.
EFI_STATUS
RegisterVersionCommand (
  VOID
  );

#endif // CLI_HELP_H_
