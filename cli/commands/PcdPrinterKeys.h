/** @file
  Private to the printers of show -pcd: setting one key of the data set at a
  path, with what cannot be set logged and the printing going on.
**/

#ifndef CLI_COMMANDS_PCD_PRINTER_KEYS_H_
#define CLI_COMMANDS_PCD_PRINTER_KEYS_H_

#include <Base.h>
#include <common/DataSet.h>
#include <common/Printer.h>
#include <shim/DebugLog.h>

/// Characters of a data-set path of show -pcd, terminator included.
#define PCD_PATH_SIZE  128

/// The data set at pPath; NULL (logged) when it cannot be had.
DATA_SET *
LookupPcdDataSet (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  );

/**
  Sets a key of the data set at pPath to a formatted text. Arguments are
  taken by value: the fields printed sit packed at any address.
**/
template <typename... A>
inline VOID
SetPcdKey (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR16     *pKey,
  IN const CHAR16     *pFormat,
  IN A...             Args
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  pDataSet = LookupPcdDataSet (pPrinterCtx, pPath);
  if (pDataSet == NULL) {
    return;
  }
  Status = SetKeyValueWideStrFormat (pDataSet, pKey, pFormat, Args...);
  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)", pKey, pFormat, Status);
  }
}

#endif // CLI_COMMANDS_PCD_PRINTER_KEYS_H_
