/*
 * Shows the NFIT, PCAT and PMTT tables that the driver hands out. showAcpi turns the target value
 * into a set of table bits, and one helper per table fetches it, checks its revision and passes it
 * to the ACPI printer. The printed fields collect in the command's printer context and are flushed
 * at the end. The ACPI printer keeps state between calls, so it is reset before the first table
 * and again after the flush.
 */
#include <cli/commands/ShowAcpiCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/CommandHelpers.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/AcpiPrinter.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <core/PcatTables.h>
#include <driver/AcpiPcdOps.h>
#include <driver/NvmDimmConfig.h>
#include <shim/UiStrings.h>

#define SYSTEM_TARGET  u"-system"

static COMMAND  mShowAcpiCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (SYSTEM_TARGET, u"NFIT|PCAT|PMTT", TRUE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Show the ACPI tables related to the PMem modules in the system.",
  .Run                  = showAcpi,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

// Layout of the two nested node levels. The node names and the keys in $(...) have to match those
// the ACPI printer writes under ACPI_LIST_ROOT_PATH.
static const PRINTER_LIST_ATTRIB  mAcpiListAttributes = {
  {
    { u"Acpi", u"---$(Target)---", u"   %ls: %ls", u"Target" },
    { u"Type", u"   ---TableType=$(TableType)", u"      %ls: %ls", u"TableType" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mAcpiViewAttributes = { &mAcpiListAttributes, NULL };

EFI_STATUS
RegisterShowAcpiCommand (
  VOID
  )
{
  return RegisterCommand (&mShowAcpiCommand);
}

VOID
PrintInvalidAcpiRevisionString (
  IN UINT8            Revision,
  IN UINT8            TableType,
  IN BOOLEAN          IsMajorMinor,
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  )
{
  UINT16  NameId;
  CHAR16  *pName;
  CHAR16  *pFormat;
  CHAR16  *pText;

  if (pPrinterCtx == NULL) {
    return;
  }
  switch (TableType) {
    case ACPI_TABLE_NFIT:
      NameId = STR_TABLE_NFIT;
      break;
    case ACPI_TABLE_PCAT:
      NameId = STR_TABLE_PCAT;
      break;
    case ACPI_TABLE_PMTT:
      NameId = STR_TABLE_PMTT;
      break;
    default:
      NameId = STR_TABLE_UNKNOWN;
      break;
  }
  pName   = GetHiiString (NULL, NameId, NULL);
  pFormat = GetHiiString (NULL, IsMajorMinor ? STR_ACPI_INVALID_REVISION_MAJOR_MINOR : STR_ACPI_INVALID_REVISION, NULL);
  pText   = NULL;
  // Either string may be missing; pText then stays NULL and the out-of-memory message takes the
  // place of the revision message.
  if (pName != NULL && pFormat != NULL) {
    // Revision 0x12 is passed as 1 and 2 in the major and minor form, and as the single number 18
    // otherwise.
    if (IsMajorMinor) {
      pText = CatSPrintNew (pFormat, (const CHAR16 *)pName, (UINT32)(Revision >> 4), (UINT32)(Revision & 0xF));
    } else {
      pText = CatSPrintNew (pFormat, (const CHAR16 *)pName, (UINT32)Revision);
    }
  }
  if (pText != NULL) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, u"%ls", (const CHAR16 *)pText);
  } else {
    QueueMessage (pPrinterCtx, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
  }
  ReleasePool (pText);
  ReleasePool (pFormat);
  ReleasePool (pName);
}

/**
  The tables the "-system" value names: all three for none; else the bit of
  each comma-separated name (any case).

  @retval FALSE  An item names no table (or the value could not be split).
**/
static BOOLEAN
ParseTableSelection (
  IN  const CHAR16  *pValue,
  OUT UINT8         *pTables
  )
{
  CHAR16   **ppItems;
  UINT32   Count;
  UINT32   Index;
  BOOLEAN  Known;

  *pTables = 0;
  if (pValue == NULL || pValue[0] == u'\0') {
    *pTables = ACPI_TABLE_NFIT | ACPI_TABLE_PCAT | ACPI_TABLE_PMTT;
    return TRUE;
  }
  ppItems = StrSplit (pValue, u',', &Count);
  if (ppItems == NULL) {
    return FALSE;
  }
  Known = TRUE;
  // Stops at the first unknown name. "nfit,PMTT" gives 1 | 4 = 5, and a repeated name sets the
  // same bit again. With "NFIT,XYZ" the NFIT bit is already in *pTables when FALSE is returned, so
  // the value counts only after TRUE.
  for (Index = 0; Index < Count && Known; Index++) {
    if (StrICmp (ppItems[Index], u"NFIT") == 0) {
      *pTables |= ACPI_TABLE_NFIT;
    } else if (StrICmp (ppItems[Index], u"PCAT") == 0) {
      *pTables |= ACPI_TABLE_PCAT;
    } else if (StrICmp (ppItems[Index], u"PMTT") == 0) {
      *pTables |= ACPI_TABLE_PMTT;
    } else {
      Known = FALSE;
    }
  }
  // Reached for unknown names too, which is why the loop ends through Known and not by a return.
  FreeStringArray (ppItems, Count);
  return Known;
}

static EFI_STATUS
ShowNfit (
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN PRINTER_CONTEXT          *pPrinterCtx
  )
{
  PARSED_NFIT  *pNfit;
  EFI_STATUS   Status;

  pNfit  = NULL;
  Status = pNvmDimmConfigProtocol->GetAcpiNFit (pNvmDimmConfigProtocol, &pNfit);
  // A call that succeeds without delivering a table counts as not found. The message carries the
  // driver's own status if there is one, but the function returns EFI_ABORTED in all these cases.
  if (EFI_ERROR (Status) || pNfit == NULL || pNfit->pFit == NULL) {
    QueueMessage (pPrinterCtx, EFI_ERROR (Status) ? Status : EFI_NOT_FOUND,
                  u"Error: Failed to find the NVDIMM Firmware Interface ACPI tables\n");
    return EFI_ABORTED;
  }
  if (pNfit->pFit->Header.Revision != 1) {
    PrintInvalidAcpiRevisionString (pNfit->pFit->Header.Revision, ACPI_TABLE_NFIT, FALSE, pPrinterCtx);
    return EFI_UNSUPPORTED;
  }
  PrintNFit (pNfit, pPrinterCtx);
  return EFI_SUCCESS;
}

static EFI_STATUS
ShowPcat (
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN PRINTER_CONTEXT          *pPrinterCtx
  )
{
  PARSED_PCAT  *pPcat;
  EFI_STATUS   Status;
  UINT8        Revision;

  pPcat  = NULL;
  Status = pNvmDimmConfigProtocol->GetAcpiPcat (pNvmDimmConfigProtocol, &pPcat);
  if (EFI_ERROR (Status) || pPcat == NULL || pPcat->pPlatformConfigAttr == NULL) {
    Status = EFI_ERROR (Status) ? Status : EFI_NOT_FOUND;
    QueueMessage (pPrinterCtx, Status, u"Error: Failed to find the PCAT tables\n");
    return Status;
  }
  Revision = ParsedPcatRevision (pPcat);
  // A refused PCAT revision is reported as major and minor nibbles, hence TRUE below, while NFIT
  // and PMTT report the whole byte.
  if (!IS_PCAT_REVISION_2 (Revision) && !IS_PCAT_REVISION_3 (Revision) && !IS_PCAT_REVISION_31 (Revision)) {
    PrintInvalidAcpiRevisionString (Revision, ACPI_TABLE_PCAT, TRUE, pPrinterCtx);
    return EFI_UNSUPPORTED;
  }
  PrintPcat (pPcat, pPrinterCtx);
  return EFI_SUCCESS;
}

static EFI_STATUS
ShowPmtt (
  IN NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN PRINTER_CONTEXT          *pPrinterCtx
  )
{
  ACPI_TABLE_HEADER  *pPmtt;
  EFI_STATUS         Status;

  pPmtt  = NULL;
  Status = pNvmDimmConfigProtocol->GetAcpiPMTT (pNvmDimmConfigProtocol, &pPmtt);
  // A platform without a PMTT is no error: the message is queued, but the status becomes success.
  // A call that succeeds with a NULL table is one, and gives EFI_NOT_FOUND in the next branch.
  if (Status == EFI_NOT_FOUND) {
    QueueMessage (pPrinterCtx, EFI_NOT_FOUND, u"PMTT table not found.\n");
    Status = EFI_SUCCESS;
  } else if (EFI_ERROR (Status) || pPmtt == NULL) {
    Status = EFI_ERROR (Status) ? Status : EFI_NOT_FOUND;
    QueueMessage (pPrinterCtx, Status, u"Error: Failed to find the PMTT tables\n");
  } else if (pPmtt->Revision != 1 && pPmtt->Revision != 2) {
    PrintInvalidAcpiRevisionString (pPmtt->Revision, ACPI_TABLE_PMTT, FALSE, pPrinterCtx);
    Status = EFI_UNSUPPORTED;
  } else {
    // The copy holds the Length its header names.
    PrintPmtt (pPmtt, pPmtt->Length, pPrinterCtx);
  }
  // Every branch comes here, so the table is released also when its revision was refused.
  ReleasePool (pPmtt);
  return Status;
}

EFI_STATUS
showAcpi (
  IN COMMAND  *pCmd
  )
{
  EFI_STATUS               Status;
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  PRINTER_CONTEXT          *pPrinterCtx;
  const CHAR16             *pValue;
  UINT8                    Tables;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }
  pPrinterCtx = pCmd->pPrintCtx;
  // Tables are numbered from 0 in every run.
  ResetAcpiPrinterState ();

  Status = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  // Whatever the failure, the caller gets EFI_NOT_FOUND; the original status goes into the message
  // only.
  if (EFI_ERROR (Status)) {
    QueueMessage (pPrinterCtx, Status, CLI_ERR_DRIVER_COMMUNICATION);
    Status = EFI_NOT_FOUND;
    goto Finish;
  }

  pValue = CommandHasTarget (pCmd, SYSTEM_TARGET) ? GetTargetValue (pCmd, SYSTEM_TARGET) : NULL;
  // FALSE comes back only for a non-empty value, so pValue is never NULL in the message. A target
  // that is absent or empty selects all three tables.
  if (!ParseTableSelection (pValue, &Tables)) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, u"The provided system ACPI Table: %ls is not valid\n", pValue);
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // Every table asked for, always in this order; the last one gives the status.
  Status = EFI_SUCCESS;
  // The checks are independent, so a table that fails does not keep the next from being shown. For
  // "PMTT,NFIT" Tables is 5: NFIT is shown first, PCAT is skipped and PMTT follows.
  if ((Tables & ACPI_TABLE_NFIT) != 0) {
    Status = ShowNfit (pNvmDimmConfigProtocol, pPrinterCtx);
  }
  if ((Tables & ACPI_TABLE_PCAT) != 0) {
    Status = ShowPcat (pNvmDimmConfigProtocol, pPrinterCtx);
  }
  if ((Tables & ACPI_TABLE_PMTT) != 0) {
    Status = ShowPmtt (pNvmDimmConfigProtocol, pPrinterCtx);
  }

  // Done also after a table failed, so what was written is still shown as a list. The table flag
  // is cleared as the list flag is set, leaving one of the two; if the attributes are refused, the
  // flags stay as they were.
  if (pPrinterCtx != NULL && !EFI_ERROR (PrinterSetViewAttribs (pPrinterCtx, ACPI_LIST_ROOT_PATH, &mAcpiViewAttributes))) {
    pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
    pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
  }

Finish:
  FlushShowPrinter (pPrinterCtx);
  ResetAcpiPrinterState ();
  return Status;
}
