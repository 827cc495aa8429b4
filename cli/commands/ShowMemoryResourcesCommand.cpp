/*
 * Registers the show -memoryresources command and runs it in one pass: read the capacity unit,
 * open the driver protocol, fetch one block of capacities, write five rows and print them as a
 * table. Rows are data sets under /MemoryResources/data[n], and the table's columns find their
 * cells by the key names the row writer uses, so the two must be changed together. A capacity may
 * be CAPACITY_UNKNOWN, which the sums carry through to the totals. After the NULL check every exit
 * passes through Finish, where the view is chosen before the printer is flushed.
 */
#include <cli/commands/ShowMemoryResourcesCommand.h>

#include <cli/CommandHelpers.h>
#include <cli/ResultTree.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/Convert.h>
#include <common/ProtocolUtility.h>
#include <driver/MemoryCapacity.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Console.h>

#define MEMORY_RESOURCES_ROOT  u"/MemoryResources"

/// Shown where a kind of memory has no figure.
#define NO_CAPACITY_TEXT  u"-"

/// UI text 101.
#define INVALID_PCD_TEXT \
  u"One or more PMem modules have invalid PCD data. A new goal (create -f -goal) is recommended to restore valid PCD data, then try again."

static COMMAND  mShowMemoryResourcesCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (u"-memoryresources", NULL, TRUE, ValueEmpty),
  },
  .Properties           = {},
  .Help                 = u"Show memory allocation information for this platform.",
  .Run                  = ShowMemoryResources,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

static const PRINTER_TABLE_ATTRIB  mMemoryResourcesTable = {
  {
    { u"MemoryType", 30, MEMORY_RESOURCES_ROOT u"/data.MemoryType" },
    { u"DDR", 25, MEMORY_RESOURCES_ROOT u"/data.DDR" },
    { u"PMemModule", 25, MEMORY_RESOURCES_ROOT u"/data.PMemModule" },
    { u"Total", 25, MEMORY_RESOURCES_ROOT u"/data.Total" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mMemoryResourcesView = { NULL, &mMemoryResourcesTable };

EFI_STATUS
RegisterShowMemoryResourcesCommand (
  VOID
  )
{
  return RegisterCommand (&mShowMemoryResourcesCommand);
}

/// A sum of capacities, unknown as soon as one term is.
static UINT64
SumCapacities (
  IN UINT64  First,
  IN UINT64  Second,
  IN UINT64  Third = 0
  )
{
  // CAPACITY_UNKNOWN is a marker within the UINT64 range, so adding to it would give an
  // ordinary-looking number. Terms 4, 2 and 1 give 7, while 4, CAPACITY_UNKNOWN and 1 give
  // CAPACITY_UNKNOWN. A two-term call leaves Third at 0, which does not affect the sum.
  if (First == CAPACITY_UNKNOWN || Second == CAPACITY_UNKNOWN || Third == CAPACITY_UNKNOWN) {
    return CAPACITY_UNKNOWN;
  }

  return First + Second + Third;
}

/**
  Writes one row; a figure without a value (NULL) prints as "-".

  @return The status of making the total's capacity text.
**/
static EFI_STATUS
WriteMemoryRow (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN UINT32           Row,
  IN const CHAR16     *pMemoryType,
  IN const UINT64     *pDdr OPTIONAL,
  IN const UINT64     *pPmem OPTIONAL,
  IN UINT64           Total,
  IN UINT16           Units
  )
{
  DATA_SET  *pDataSet;

  pDataSet = LookupShowDataSetAt (pPrinterCtx, MEMORY_RESOURCES_ROOT u"/data[%d]", Row);
  SetShowKey (pDataSet, u"MemoryType", pMemoryType);
  // NULL means that the figure does not apply to this row, unlike CAPACITY_UNKNOWN, which is
  // passed on as a value.
  if (pDdr != NULL) {
    SetShowCapacityKey (pDataSet, u"DDR", *pDdr, Units);
  } else {
    SetShowKey (pDataSet, u"DDR", NO_CAPACITY_TEXT);
  }

  if (pPmem != NULL) {
    SetShowCapacityKey (pDataSet, u"PMemModule", *pPmem, Units);
  } else {
    SetShowKey (pDataSet, u"PMemModule", NO_CAPACITY_TEXT);
  }

  return SetShowCapacityKey (pDataSet, u"Total", Total, Units);
}

EFI_STATUS
ShowMemoryResources (
  IN COMMAND  *pCmd
  )
{
  PRINTER_CONTEXT          *pPrinterCtx;
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  MEMORY_RESOURCES_INFO    Info;
  EFI_STATUS               Status;
  EFI_STATUS               InaccessibleStatus;
  UINT16                   Units;
  UINT64                   PmemInaccessible;

  if (pCmd == NULL) {
    // QueueMessage is also called with a COMMAND pointer, so the cast tells the compiler which
    // pointer type this NULL stands for.
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pPrinterCtx = pCmd->pPrintCtx;
  Status      = GetDisplayUnits (pCmd, &Units);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  pNvmDimmConfigProtocol = NULL;
  if (EFI_ERROR (OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL))) {
    PrintToOutput (u"%ls\n", CLI_ERR_DRIVER_COMMUNICATION);
    Status = EFI_NOT_FOUND;
    goto Finish;
  }

  // Zeroed first, so that PcdInvalid reads as FALSE if the call fails without setting it.
  ZeroBytes (&Info, sizeof (Info));
  Status = pNvmDimmConfigProtocol->GetMemoryResourcesInfo (pNvmDimmConfigProtocol, &Info);
  if (EFI_ERROR (Status) && Info.PcdInvalid) {
    QueueMessage (pPrinterCtx, Status, u"%ls", INVALID_PCD_TEXT);
  }

  // The operation's own status does not enter the result.
  PmemInaccessible = SumCapacities (Info.InaccessibleCapacity, Info.ReservedCapacity, Info.UnconfiguredCapacity);
  WriteMemoryRow (pPrinterCtx, 0, u"Volatile", &Info.DDRVolatileCapacity, &Info.VolatileCapacity,
                  SumCapacities (Info.DDRVolatileCapacity, Info.VolatileCapacity), Units);
  // This row has no DDR part and the cache row below no module part, so their totals are the
  // single figure itself.
  WriteMemoryRow (pPrinterCtx, 1, u"AppDirect", NULL, &Info.AppDirectCapacity, Info.AppDirectCapacity, Units);
  WriteMemoryRow (pPrinterCtx, 2, u"Cache", &Info.DDRCacheCapacity, NULL, Info.DDRCacheCapacity, Units);
  // PmemInaccessible is already unknown if one of its three terms is, and the total then becomes
  // unknown too. With terms 3, 2 and 1 and a DDR figure of 4, the row holds 4, 6 and 10.
  InaccessibleStatus = WriteMemoryRow (pPrinterCtx, 3, u"Inaccessible", &Info.DDRInaccessibleCapacity,
                                       &PmemInaccessible,
                                       SumCapacities (Info.DDRInaccessibleCapacity, PmemInaccessible), Units);
  Status = WriteMemoryRow (pPrinterCtx, 4, u"Physical", &Info.DDRRawCapacity, &Info.RawCapacity,
                           SumCapacities (Info.DDRRawCapacity, Info.RawCapacity), Units);
  // An error of the Physical row wins over one of the Inaccessible row. The results of the first
  // three rows do not enter the status.
  if (!EFI_ERROR (Status)) {
    Status = InaccessibleStatus;
  }

Finish:
  SelectTableView (pPrinterCtx, MEMORY_RESOURCES_ROOT, &mMemoryResourcesView);

  FlushShowPrinter (pPrinterCtx);
  return Status;
}
