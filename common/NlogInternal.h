/** @file
  What the dictionary reader and the decoder share: the report of a
  message into the command's printer.
**/

#ifndef COMMON_NLOG_INTERNAL_H_
#define COMMON_NLOG_INTERNAL_H_

#include <common/Printer.h>

/// Queues a message: the context is made buffered first, so every report
/// of the decoder comes out with the command's other output.
template <typename... A>
inline VOID
NlogReport (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN const CHAR16     *pFormat,
  IN const A &...     Args
  )
{
  if (pPrinterCtx != NULL) {
    pPrinterCtx->FormatTypeFlags |= PRINTER_BUFFERED;
  }

  PrinterSetMsg (pPrinterCtx, Status, pFormat, Args...);
}

#endif // COMMON_NLOG_INTERNAL_H_
