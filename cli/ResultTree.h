/** @file
  The result tree of a show command: its nodes by formatted path
  ("/ErrorList/Dimm[%d]", one node per module and per entry), and the table
  view bound to it.
**/

#ifndef CLI_RESULT_TREE_H_
#define CLI_RESULT_TREE_H_

#include <Base.h>
#include <common/Printer.h>

/**
  Formats a path and finds or makes its node (LookupDataSet).

  @param[in]  pPrinterCtx  The context.
  @param[out] ppDataSet    Receives the node; NULL on failure.
  @param[in]  pFormat      CHAR16 format of the path.
  @param[in]  Args         Its arguments.

  @retval EFI_SUCCESS            *ppDataSet holds the node.
  @retval EFI_OUT_OF_RESOURCES   The path or the node could not be made.
  @retval others                 As LookupDataSet.
**/
EFI_STATUS
LookupDataSetFormatV (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  OUT DATA_SET         **ppDataSet,
  IN  const CHAR16     *pFormat,
  IN  VA_LIST          Args
  );

template <typename... A>
inline EFI_STATUS
LookupDataSetFormat (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  OUT DATA_SET         **ppDataSet,
  IN  const CHAR16     *pFormat,
  IN  const A &...     Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return LookupDataSetFormatV (pPrinterCtx, ppDataSet, pFormat, VA_LIST{ List, sizeof...(A) });
}

/**
  Finds or makes a module's node, "<pRootPath>/Dimm[Position]", and writes
  its "DimmID" key.

  @retval EFI_SUCCESS  Written.
  @retval others       As LookupDataSetFormat or SetKeyValueWideStr.
**/
EFI_STATUS
SetDimmNode (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pRootPath,
  IN UINT32           Position,
  IN const CHAR16     *pDimmStr
  );

/**
  Finds or makes the node of a module's command entry,
  "<pRootPath>/Dimm[Position]/<pEntryName>[Index]", and writes its "Opcode"
  and "SubOpcode" keys ("0x%02x").

  @param[out] ppDataSet  Receives the node, for the entry's other keys.

  @retval EFI_SUCCESS  Written.
  @retval others       As LookupDataSetFormat or SetKeyValueWideStrFormat.
**/
EFI_STATUS
SetOpcodeEntryNode (
  IN  PRINTER_CONTEXT  *pPrinterCtx,
  IN  const CHAR16     *pRootPath,
  IN  const CHAR16     *pEntryName,
  IN  UINT32           Position,
  IN  UINT32           Index,
  IN  UINT8            Opcode,
  IN  UINT8            SubOpcode,
  OUT DATA_SET         **ppDataSet
  );

/**
  Selects the table view of a context (the list view cleared) and binds the
  views to the tree of pRootPath. A NULL context is left alone; a tree that
  was never written has nothing to bind.
**/
VOID
SelectTableView (
  IN PRINTER_CONTEXT             *pPrinterCtx OPTIONAL,
  IN const CHAR16                *pRootPath,
  IN const PRINTER_VIEW_ATTRIBS  *pViewAttribs
  );

/**
  The names of the set bits of a flag word, from bit 0 up, joined by ", ".

  @param[in] Bits     The flags.
  @param[in] ppNames  The name of each bit from bit 0; bits beyond Count are not named.
  @param[in] Count    Number of names.

  @retval NULL    Out of memory.
  @retval others  New pool text (empty when no named bit is set); the caller releases it.
**/
CHAR16 *
NamesOfSetBits (
  IN UINT32               Bits,
  IN const CHAR16 *const  *ppNames,
  IN UINTN                Count
  );

#endif // CLI_RESULT_TREE_H_
