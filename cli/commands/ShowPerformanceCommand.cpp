/*
 * Prints the performance counters of the PMem modules as a list with one node per printed record.
 * ShowPerformance resolves the -dimm selection, fetches all records from the driver in one call
 * and leaves the filtering to PrintPerformanceData, which drops records by module and then metrics
 * by name. One table of metrics drives the name matching, the output order, the key names and the
 * place of each counter in a record. The view is attached once the nodes are written, and printing
 * and cleanup happen at Finish on success and failure alike.
 */
#include <cli/commands/ShowPerformanceCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandDimms.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ResultTree.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>
#include <driver/NvmDimmConfig.h>
#include <driver/PerformanceOps.h>

#define PERFORMANCE_TARGET      u"-performance"
#define PERFORMANCE_LIST_ROOT   u"/DimmPerformanceList"

static COMMAND  mShowPerformanceCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    DIMM_OPTIONAL_TARGET_SLOT,
    { PERFORMANCE_TARGET, EMPTY_VALUE, u"Performance Metrics", TRUE, ValueOptional },
  },
  .Properties           = {},
  .Help                 = u"Show performance statistics of one or more PMem modules.",
  .Run                  = ShowPerformance,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

static const PRINTER_LIST_ATTRIB  mPerformanceListAttributes = {
  {
    { u"DimmPerformance", u"---DimmID=$(DimmID)---", u"   %ls=%ls", u"DimmID" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mPerformanceViewAttributes = { &mPerformanceListAttributes, NULL };

/// The eight metrics in output order, each with where its counter lies.
typedef struct {
  // Serves both as the word looked for in the -performance value and as the key that is printed,
  // so a change here alters the accepted input and the output together.
  const CHAR16  *pName;
  // 0 selects MemoryInfoPage0, and another value selects MemoryInfoPage1.
  UINT8         Page;
  // Position counted from the first counter of the page, in whole MEMORY_INFO_COUNTER elements.
  UINT8         Counter;
} PERFORMANCE_METRIC;

static const PERFORMANCE_METRIC  mMetrics[] = {
  { u"MediaReads",         0, 0 },
  { u"MediaWrites",        0, 1 },
  { u"ReadRequests",       0, 2 },
  { u"WriteRequests",      0, 3 },
  { u"TotalMediaReads",    1, 0 },
  { u"TotalMediaWrites",   1, 1 },
  { u"TotalReadRequests",  1, 2 },
  { u"TotalWriteRequests", 1, 3 },
};

EFI_STATUS
RegisterShowPerformanceCommand (
  VOID
  )
{
  return RegisterCommand (&mShowPerformanceCommand);
}

// Finds a counter by stepping on from the first one of its page, so a page must hold its counters
// side by side in the order of mMetrics. For TotalReadRequests (page 1, counter 2) the result lies
// two counters past TotalMediaReads. The pointer leads into pData and lives no longer than that
// record.
static const MEMORY_INFO_COUNTER *
MetricCounter (
  IN const DIMM_PERFORMANCE_DATA  *pData,
  IN const PERFORMANCE_METRIC     *pMetric
  )
{
  const MEMORY_INFO_COUNTER  *pPage;

  pPage = (pMetric->Page == 0) ? &pData->MemoryInfoPage0.MediaReads : &pData->MemoryInfoPage1.TotalMediaReads;
  return pPage + pMetric->Counter;
}

/// TRUE when the target's value names at least one metric.
static BOOLEAN
AnyMetricNamed (
  IN const CHAR16  *pMetricList OPTIONAL
  )
{
  UINTN  Index;

  if (pMetricList == NULL) {
    return FALSE;
  }

  // A list in which no known name is found counts as no filter, and the caller then shows all
  // metrics. With one known and one unknown name, the known one alone is shown.
  for (Index = 0; Index < ARRAY_SIZE (mMetrics); Index++) {
    if (IsStringInCommaList (pMetricList, mMetrics[Index].pName)) {
      return TRUE;
    }
  }

  return FALSE;
}

/**
  Writes one node per performance record of a printed module: "DimmID",
  then the metrics (all, or those the list names). Records outside the id
  filter, and those of modules that are unknown or not manageable (zero
  records), are left out.
**/
static VOID
PrintPerformanceData (
  IN PRINTER_CONTEXT              *pPrinterCtx,
  IN const UINT16                 *pDimmIds OPTIONAL,
  IN UINT32                       DimmIdsCount,
  IN const DIMM_INFO              *pDimms,
  IN UINT32                       DimmCount,
  IN UINT32                       RecordCount,
  IN const DIMM_PERFORMANCE_DATA  *pRecords,
  IN BOOLEAN                      ShowAll,
  IN const CHAR16                 *pMetricList OPTIONAL
  )
{
  const MEMORY_INFO_COUNTER  *pCounter;
  DATA_SET                   *pDataSet;
  CHAR16                     DimmStr[MAX_DIMM_UID_LENGTH];
  UINT32                     Printed;
  UINT32                     Record;
  UINT32                     DimmIndex;
  UINTN                      Metric;
  EFI_STATUS                 Status;

  Printed = 0;
  for (Record = 0; Record < RecordCount; Record++) {
    if (DimmIdsCount > 0 && !IsValueInU16List (pDimmIds, DimmIdsCount, pRecords[Record].DimmID)) {
      continue;
    }

    // The manageability test comes first, so the id text is made just for records that pass it. A
    // record whose text cannot be made is skipped and does not end the command.
    if (!AllDimmsInListManageable (pDimms, DimmCount, &pRecords[Record].DimmID, 1) ||
        EFI_ERROR (GetCommandDimmIdString (pRecords[Record].DimmID, pDimms, DimmCount, &DimmIndex, DimmStr,
                                           ARRAY_SIZE (DimmStr))))
    {
      continue;
    }

    // Nodes are numbered by what is printed, not by the record's place. If record 1 of the records
    // 0 to 2 is filtered out, records 0 and 2 become DimmPerformance[0] and DimmPerformance[1].
    // The number advances only after a successful lookup, so a failed one leaves no gap.
    Status = LookupDataSetFormat (pPrinterCtx, &pDataSet, PERFORMANCE_LIST_ROOT u"/DimmPerformance[%d]", Printed);
    if (EFI_ERROR (Status)) {
      NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
      continue;
    }

    Printed++;
    Status = SetKeyValueWideStr (pDataSet, u"DimmID", DimmStr);
    // The first key that cannot be set ends the metrics of this module. The loop over the records
    // goes on, and the failure is logged without reaching the command's result.
    for (Metric = 0; Metric < ARRAY_SIZE (mMetrics) && !EFI_ERROR (Status); Metric++) {
      if (!ShowAll && !IsStringInCommaList (pMetricList, mMetrics[Metric].pName)) {
        continue;
      }

      pCounter = MetricCounter (&pRecords[Record], &mMetrics[Metric]);
      // The two 64-bit halves are printed as one hexadecimal number. High 1 and Low 2 give
      // 0x00000000000000010000000000000002; without the zero padding of Low they would run
      // together as 12.
      Status   = SetKeyValueWideStrFormat (pDataSet, mMetrics[Metric].pName, u"0x%016llx%016llx", pCounter->High,
                                           pCounter->Low);
    }

    if (EFI_ERROR (Status)) {
      NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
    }
  }
}

EFI_STATUS
ShowPerformance (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  DIMM_PERFORMANCE_DATA    *pRecords;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  CHAR16                   *pMetricList;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   RecordCount;
  EFI_STATUS               Status;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pRecords    = NULL;
  RecordCount = 0;
  Status      = OpenCommandDimms (pCmd, COMMAND_DIMMS_ALL, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pDimmIds,
                                  &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // If this is NULL, AnyMetricNamed returns FALSE and ShowAll becomes TRUE, which keeps the list
  // from being searched while printing.
  pMetricList = GetTargetValue (pCmd, PERFORMANCE_TARGET);

  Status = pNvmDimmConfigProtocol->GetDimmsPerformanceData (pNvmDimmConfigProtocol, &RecordCount, &pRecords);
  // A success that delivers no array is treated as a failure too, and the driver's own code is
  // replaced by EFI_NOT_FOUND.
  if (EFI_ERROR (Status) || pRecords == NULL) {
    Status = EFI_NOT_FOUND;
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_DRIVER_COMMUNICATION);
    goto Finish;
  }

  PrintPerformanceData (pCmd->pPrintCtx, pDimmIds, DimmIdsCount, pDimms, DimmCount, RecordCount, pRecords,
                        !AnyMetricNamed (pMetricList), pMetricList);
  PrinterSetViewAttribs (pCmd->pPrintCtx, PERFORMANCE_LIST_ROOT, &mPerformanceViewAttributes);

Finish:
  PrinterProcessSetBuffer (pCmd->pPrintCtx);
  ReleasePool (pDimms);
  ReleasePool (pDimmIds);
  ReleasePool (pRecords);
  return Status;
}
