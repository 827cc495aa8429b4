/** @file
  Messages a command prints at once, ahead of what its buffered printer
  context queues: questions, warnings before a question, progress lines.
**/

#ifndef CLI_IMMEDIATE_MESSAGE_H_
#define CLI_IMMEDIATE_MESSAGE_H_

#include <Base.h>
#include <common/Printer.h>
#include <shim/DebugLog.h>

/**
  Prints a message at once, past the queue of a buffered context; an XML
  context drops it (the document holds only the final pass). A failure is
  only logged.
**/
template <typename... A>
inline VOID
PrintMessageAtOnce (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN const CHAR16     *pFormat,
  IN const A &...     Args
  )
{
  UINT64      Flags;
  EFI_STATUS  Status;

  Flags = (pPrinterCtx != NULL) ? pPrinterCtx->FormatTypeFlags : 0;
  if (pPrinterCtx != NULL) {
    pPrinterCtx->FormatTypeFlags &= ~PRINTER_BUFFERED;
  }

  Status = PrinterSetMsg (pPrinterCtx, EFI_SUCCESS, pFormat, Args...);
  if (pPrinterCtx != NULL) {
    pPrinterCtx->FormatTypeFlags = Flags;
  }

  if (EFI_ERROR (Status)) {
    NVDIMM_CRIT ("Failed to prompt a message! (0x%x)", Status);
  }
}

#endif // CLI_IMMEDIATE_MESSAGE_H_
