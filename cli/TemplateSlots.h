/** @file
  Initialisers of template slots: the option slots that many command
  templates share (spelling, value rule, value help and description) and a
  target slot. A template lists the ones it takes, in its own order.
**/

#ifndef CLI_TEMPLATE_SLOTS_H_
#define CLI_TEMPLATE_SLOTS_H_

#include <cli/Command.h>

#define OPTION_SLOT(Short, Long, ValueHelp, Description, Requirement) \
  {                                                                   \
    .ShortName        = Short,                                        \
    .LongName         = Long,                                         \
    .pValue           = EMPTY_VALUE,                                  \
    .pValueHelp       = ValueHelp,                                    \
    .pHelp            = Description,                                  \
    .Required         = FALSE,                                        \
    .ValueRequirement = Requirement,                                  \
  }

#define VERBOSE_OPTION_SLOT \
  OPTION_SLOT (VERBOSE_OPTION_SHORT, VERBOSE_OPTION, NULL, VERBOSE_OPTION_HELP, ValueEmpty)
#define DDRT_OPTION_SLOT           OPTION_SLOT (u"", DDRT_OPTION, NULL, DDRT_OPTION_HELP, ValueEmpty)
#define SMBUS_OPTION_SLOT          OPTION_SLOT (u"", SMBUS_OPTION, NULL, SMBUS_OPTION_HELP, ValueEmpty)
#define LARGE_PAYLOAD_OPTION_SLOT  OPTION_SLOT (u"", LARGE_PAYLOAD_OPTION, NULL, LARGE_PAYLOAD_OPTION_HELP, ValueEmpty)
#define SMALL_PAYLOAD_OPTION_SLOT  OPTION_SLOT (u"", SMALL_PAYLOAD_OPTION, NULL, SMALL_PAYLOAD_OPTION_HELP, ValueEmpty)
#define ALL_OPTION_SLOT \
  OPTION_SLOT (ALL_OPTION_SHORT, ALL_OPTION, NULL, u"Shows all attributes.", ValueEmpty)
#define DISPLAY_OPTION_SLOT                                                      \
  OPTION_SLOT (DISPLAY_OPTION_SHORT, DISPLAY_OPTION, u"Attributes",             \
               u"Shows attributes specified in a comma-separated list", ValueRequired)
#define UNITS_OPTION_SLOT \
  OPTION_SLOT (UNITS_OPTION_SHORT, UNITS_OPTION, UNITS_OPTION_VALUES, UNITS_OPTION_HELP, ValueRequired)
#define FORCE_OPTION_SLOT                                              \
  OPTION_SLOT (FORCE_OPTION_SHORT, FORCE_OPTION, NULL,                 \
               u"Suppresses the confirmation from the User to use this operation", ValueEmpty)
#define OUTPUT_OPTION_SLOT \
  OPTION_SLOT (OUTPUT_OPTION_SHORT, OUTPUT_OPTION, OUTPUT_FORMAT_VALUES, OUTPUT_OPTION_HELP, ValueRequired)

/// One target slot: name, value help (NULL for none), required, value rule.
#define TARGET_SLOT(TargetName, ValueHelp, IsRequired, Requirement) \
  {                                                                \
    .Name             = TargetName,                                \
    .pValue           = EMPTY_VALUE,                               \
    .pValueHelp       = ValueHelp,                                 \
    .Required         = IsRequired,                                \
    .ValueRequirement = Requirement,                               \
  }

/// "-dimm" with an optional list of modules, not required.
#define DIMM_OPTIONAL_TARGET_SLOT  TARGET_SLOT (DIMM_TARGET, u"DimmIDs", FALSE, ValueOptional)

#define SENSOR_TARGET             u"-sensor"
#define SENSOR_TARGET_VALUE_HELP  u"List of Sensors"

/// The members after Run of a printer-controlled template that is shown in
/// help, with the working fields clear.
#define PRINTER_CONTROLLED_TEMPLATE_FLAGS(ExcludeBinding) \
  .PrinterControlled    = TRUE,                          \
  .ExcludeDriverBinding = ExcludeBinding,                \
  .Hidden               = FALSE,                         \
  .ShowHelp             = FALSE,                         \
  .HelpTargetMatch      = FALSE,                         \
  .HelpVerbMatch        = FALSE,                         \
  .CommandId            = 0,                             \
  .pPrintCtx            = NULL

/// The help text, the run function and the flags of a printer-controlled
/// template that runs between driver binding start and stop.
#define PRINTER_CONTROLLED_TEMPLATE_TAIL(HelpText, RunFunction) \
  .Help = HelpText,                                             \
  .Run  = RunFunction,                                          \
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE)

#endif // CLI_TEMPLATE_SLOTS_H_
