/** @file
  show -system: the platform's ACPI tables that describe the persistent
  memory modules (NFIT, PCAT, PMTT), field by field.
**/

#ifndef CLI_COMMANDS_SHOW_ACPI_COMMAND_H_
#define CLI_COMMANDS_SHOW_ACPI_COMMAND_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/Printer.h>

/// Table bits of the selection and TableType values of PrintInvalidAcpiRevisionString.
#define ACPI_TABLE_NFIT  1
#define ACPI_TABLE_PCAT  2
#define ACPI_TABLE_PMTT  4

/**
  Queues the message of a table revision that is not accepted: "[name]
  Invalid ACPI table revision(...)", with the revision's major and minor
  nibbles or with the whole byte. Nothing without a printer context.

  @param[in] Revision      The revision byte.
  @param[in] TableType     ACPI_TABLE_ value; another names "Unknown Table".
  @param[in] IsMajorMinor  TRUE for the major and minor form.
  @param[in] pPrinterCtx   The command's printer context.
**/
VOID
PrintInvalidAcpiRevisionString (
  IN UINT8            Revision,
  IN UINT8            TableType,
  IN BOOLEAN          IsMajorMinor,
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  );

/// Run function of show -system.
EFI_STATUS
showAcpi (
  IN COMMAND  *pCmd
  );

/// Registers the show -system template.
EFI_STATUS
RegisterShowAcpiCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_ACPI_COMMAND_H_
