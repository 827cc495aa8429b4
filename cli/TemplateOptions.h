/** @file
  The option slots that many command templates share, each as one
  initializer of an OPTION, so that a template lists them by name, and the
  members that most templates set alike.
**/

#ifndef CLI_TEMPLATE_OPTIONS_H_
#define CLI_TEMPLATE_OPTIONS_H_

#include <cli/Command.h>

/// An option slot without a value.
#define TEMPLATE_FLAG_OPTION(Short, Long, Help) \
  { Short, Long, EMPTY_VALUE, NULL, Help, FALSE, ValueEmpty }

#define VERBOSE_OPTION_SLOT        TEMPLATE_FLAG_OPTION (VERBOSE_OPTION_SHORT, VERBOSE_OPTION, VERBOSE_OPTION_HELP)
#define DDRT_OPTION_SLOT           TEMPLATE_FLAG_OPTION (u"", DDRT_OPTION, DDRT_OPTION_HELP)
#define SMBUS_OPTION_SLOT          TEMPLATE_FLAG_OPTION (u"", SMBUS_OPTION, SMBUS_OPTION_HELP)
#define LARGE_PAYLOAD_OPTION_SLOT  TEMPLATE_FLAG_OPTION (u"", LARGE_PAYLOAD_OPTION, LARGE_PAYLOAD_OPTION_HELP)
#define SMALL_PAYLOAD_OPTION_SLOT  TEMPLATE_FLAG_OPTION (u"", SMALL_PAYLOAD_OPTION, SMALL_PAYLOAD_OPTION_HELP)
#define FORCE_OPTION_SLOT                                              \
  TEMPLATE_FLAG_OPTION (FORCE_OPTION_SHORT, FORCE_OPTION,              \
                        u"Suppresses the confirmation from the User to use this operation")
/// "-o"/"-output" with the text and nvmxml forms.
#define OUTPUT_OPTION_SLOT \
  { OUTPUT_OPTION_SHORT, OUTPUT_OPTION, EMPTY_VALUE, OUTPUT_FORMAT_VALUES, OUTPUT_OPTION_HELP, FALSE, ValueRequired }

/**
  The members after Run of a template whose run gets a printer context and
  runs inside the driver binding, as most do.
**/
#define TEMPLATE_PRINTER_CONTROLLED_TAIL \
  .PrinterControlled    = TRUE,          \
  .ExcludeDriverBinding = FALSE,         \
  .Hidden               = FALSE,         \
  .ShowHelp             = FALSE,         \
  .HelpTargetMatch      = FALSE,         \
  .HelpVerbMatch        = FALSE,         \
  .CommandId            = 0,             \
  .pPrintCtx            = NULL

/// A target slot.
#define TEMPLATE_TARGET(Name, ValueHelp, Required, Requirement) \
  { Name, EMPTY_VALUE, ValueHelp, Required, Requirement }

#endif // CLI_TEMPLATE_OPTIONS_H_
