/** @file
  The printers of a module's label storage area for show -pcd: which index
  block is current, that block field by field with a hex dump of its
  free-slot bitmap, and every label slot in use.

  The index and hex-dump printers write at the path and into the printer
  context that PrintLabelStorageArea keeps while it prints one area.
**/

#ifndef CLI_COMMANDS_LABEL_STORAGE_AREA_PRINTER_H_
#define CLI_COMMANDS_LABEL_STORAGE_AREA_PRINTER_H_

#include <Base.h>
#include <common/LabelStorageArea.h>
#include <common/Printer.h>

/**
  Prints one label storage area at pPath ("/PcdList/Dimm[n]/Pcd[0]"), its
  labels in use below it as "Table[slot]". Only the slots that both index
  blocks and the label array hold are looked at. Nothing for a NULL area or
  one whose current index block cannot be chosen.
**/
VOID
PrintLabelStorageArea (
  IN const LABEL_STORAGE_AREA  *pLsa OPTIONAL,
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN const CHAR16              *pPath
  );

/**
  Prints one index block at the kept path: its header fields and its
  free-slot bitmap. Nothing for a NULL block or outside PrintLabelStorageArea.
**/
VOID
PrintNamespaceIndex (
  IN const NAMESPACE_INDEX  *pIndex OPTIONAL
  );

/**
  Hex dump of Size bytes at the kept path: "Hexdump" = "For %d bytes", then
  one key per line of 16 bytes named by the line's offset ("%.3d"). A last
  line of fewer bytes is written in the same form. Nothing for NULL.
**/
VOID
PrintLsaHex (
  IN const UINT8  *pBuffer OPTIONAL,
  IN UINT32       Size
  );

/// Prints one label at pPath; nothing for a NULL label.
VOID
PrintNamespaceLabel (
  IN const NAMESPACE_LABEL  *pLabel OPTIONAL,
  IN PRINTER_CONTEXT        *pPrinterCtx,
  IN const CHAR16           *pPath
  );

#endif // CLI_COMMANDS_LABEL_STORAGE_AREA_PRINTER_H_
