/** @file
  The option and target slots that many command templates share, as
  initialisers of OPTION and TARGET records, so that every template spells
  them alike.
**/

#ifndef CLI_TEMPLATE_SLOTS_H_
#define CLI_TEMPLATE_SLOTS_H_

#include <cli/Command.h>

/// An optional option slot.
#define OPTION_SLOT(Short, Long, ValueHelp, HelpText, Requirement) \
  {                                                                \
    .ShortName        = Short,                                     \
    .LongName         = Long,                                      \
    .pValue           = EMPTY_VALUE,                               \
    .pValueHelp       = ValueHelp,                                 \
    .pHelp            = HelpText,                                  \
    .Required         = FALSE,                                     \
    .ValueRequirement = Requirement,                               \
  }

#define VERBOSE_OPTION_SLOT  OPTION_SLOT (VERBOSE_OPTION_SHORT, VERBOSE_OPTION, NULL, VERBOSE_OPTION_HELP, ValueEmpty)
#define DDRT_OPTION_SLOT     OPTION_SLOT (u"", DDRT_OPTION, NULL, DDRT_OPTION_HELP, ValueEmpty)
#define SMBUS_OPTION_SLOT    OPTION_SLOT (u"", SMBUS_OPTION, NULL, SMBUS_OPTION_HELP, ValueEmpty)
#define ALL_OPTION_SLOT      OPTION_SLOT (ALL_OPTION_SHORT, ALL_OPTION, NULL, u"Shows all attributes.", ValueEmpty)
#define DISPLAY_OPTION_SLOT                                                                         \
  OPTION_SLOT (DISPLAY_OPTION_SHORT, DISPLAY_OPTION, u"Attributes",                                 \
               u"Shows attributes specified in a comma-separated list", ValueRequired)
#define FORCE_OPTION_SLOT                                                                           \
  OPTION_SLOT (FORCE_OPTION_SHORT, FORCE_OPTION, NULL,                                              \
               u"Suppresses the confirmation from the User to use this operation", ValueEmpty)
#define OUTPUT_OPTION_SLOT                                                                          \
  OPTION_SLOT (OUTPUT_OPTION_SHORT, OUTPUT_OPTION, OUTPUT_FORMAT_VALUES, OUTPUT_OPTION_HELP, ValueRequired)

/// A target slot.
#define TARGET_SLOT(TargetName, ValueHelp, IsRequired, Requirement) \
  {                                                                 \
    .Name             = TargetName,                                 \
    .pValue           = EMPTY_VALUE,                                \
    .pValueHelp       = ValueHelp,                                  \
    .Required         = IsRequired,                                 \
    .ValueRequirement = Requirement,                                \
  }

/// "-dimm" with an optional list of modules, not required.
#define DIMM_OPTIONAL_TARGET_SLOT  TARGET_SLOT (DIMM_TARGET, u"DimmIDs", FALSE, ValueOptional)

#define SENSOR_TARGET             u"-sensor"
#define SENSOR_TARGET_VALUE_HELP  u"List of Sensors"

/**
  The members of a template after its slots, for a command that prints
  through its own printer context, runs between driver binding start and
  stop, and is listed in the help.
**/
#define PRINTER_CONTROLLED_TEMPLATE_TAIL(HelpText, RunFunction) \
  .Help                 = HelpText,                             \
  .Run                  = RunFunction,                          \
  .PrinterControlled    = TRUE,                                 \
  .ExcludeDriverBinding = FALSE,                                \
  .Hidden               = FALSE,                                \
  .ShowHelp             = FALSE,                                \
  .HelpTargetMatch      = FALSE,                                \
  .HelpVerbMatch        = FALSE,                                \
  .CommandId            = 0,                                    \
  .pPrintCtx            = NULL

#endif // CLI_TEMPLATE_SLOTS_H_
