/** @file
  The option and target slots that many command templates share, each as
  one initializer of its OPTION or TARGET.
**/

#ifndef CLI_TEMPLATE_SLOTS_H_
#define CLI_TEMPLATE_SLOTS_H_

#include <cli/Command.h>

#define VERBOSE_OPTION_SLOT \
  { VERBOSE_OPTION_SHORT, VERBOSE_OPTION, EMPTY_VALUE, NULL, VERBOSE_OPTION_HELP, FALSE, ValueEmpty }
#define ALL_OPTION_SLOT \
  { ALL_OPTION_SHORT, ALL_OPTION, EMPTY_VALUE, NULL, u"Shows all attributes.", FALSE, ValueEmpty }
#define DDRT_OPTION_SLOT \
  { u"", DDRT_OPTION, EMPTY_VALUE, NULL, DDRT_OPTION_HELP, FALSE, ValueEmpty }
#define SMBUS_OPTION_SLOT \
  { u"", SMBUS_OPTION, EMPTY_VALUE, NULL, SMBUS_OPTION_HELP, FALSE, ValueEmpty }
#define LARGE_PAYLOAD_OPTION_SLOT \
  { u"", LARGE_PAYLOAD_OPTION, EMPTY_VALUE, NULL, LARGE_PAYLOAD_OPTION_HELP, FALSE, ValueEmpty }
#define SMALL_PAYLOAD_OPTION_SLOT \
  { u"", SMALL_PAYLOAD_OPTION, EMPTY_VALUE, NULL, SMALL_PAYLOAD_OPTION_HELP, FALSE, ValueEmpty }
#define OUTPUT_OPTION_SLOT \
  { OUTPUT_OPTION_SHORT, OUTPUT_OPTION, EMPTY_VALUE, OUTPUT_FORMAT_VALUES, OUTPUT_OPTION_HELP, FALSE, ValueRequired }

/// "-dimm" with an optional list of modules, not required.
#define OPTIONAL_DIMM_TARGET_SLOT \
  { DIMM_TARGET, EMPTY_VALUE, u"DimmIDs", FALSE, ValueOptional }

/// The fields after Run of a printer-controlled template that runs within the driver binding.
#define PRINTER_CONTROLLED_TEMPLATE_FLAGS \
  .PrinterControlled = TRUE, .ExcludeDriverBinding = FALSE, .Hidden = FALSE, .ShowHelp = FALSE, \
  .HelpTargetMatch = FALSE, .HelpVerbMatch = FALSE, .CommandId = 0, .pPrintCtx = NULL

#endif // CLI_TEMPLATE_SLOTS_H_
