/** @file
  The records of the functional modules in the driver's list order, read
  with the messages the commands share for each failing step.
**/

#ifndef CLI_FUNCTIONAL_DIMM_RECORDS_H_
#define CLI_FUNCTIONAL_DIMM_RECORDS_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <common/NvmRecords.h>
#include <common/Printer.h>

/**
  Reads the module count and then the records of that many functional
  modules. The messages go into the printer context (printed at once
  without one): "Error: Communication with the device driver failed." with
  the count's status, "Error: There is not enough memory to complete the
  requested operation.", "Error: Internal function error." when the records
  cannot be read.

  @param[in]  pNvmDimmConfigProtocol  The configuration protocol.
  @param[in]  pPrinterCtx             Takes the messages; may be NULL.
  @param[in]  DimmInfoCategories      DIMM_INFO_CATEGORY_ bits to fill.
  @param[out] ppDimms                 Receives the new array, NULL without
                                      a functional module or on failure.
  @param[out] pDimmCount              Receives the number of records.

  @retval EFI_SUCCESS            *pDimmCount records (possibly none).
  @retval EFI_INVALID_PARAMETER  A NULL protocol or output.
  @retval EFI_OUT_OF_RESOURCES   The array could not be allocated.
  @retval EFI_ABORTED            The records could not be read.
  @retval others                 The count could not be read.
**/
EFI_STATUS
ReadFunctionalDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  IN  PRINTER_CONTEXT          *pPrinterCtx OPTIONAL,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount
  );

#endif // CLI_FUNCTIONAL_DIMM_RECORDS_H_
