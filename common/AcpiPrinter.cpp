/** @file
  The frame of the raw table printers: numbering, stored paths, key writes
  and the ACPI header keys.
**/

#include "AcpiPrinterInternal.h"

#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

UINT32  gAcpiTableIndex    = 0;
UINT32  gAcpiSubTableIndex = 0;
CHAR16  *gpAcpiTablePath    = NULL;
CHAR16  *gpAcpiSubTablePath = NULL;
UINT8   gAcpiPcatRevision  = 0;

VOID
ResetAcpiPrinterState (
  VOID
  )
{
  AcpiEndTable ();
  gAcpiTableIndex    = 0;
  gAcpiSubTableIndex = 0;
  gAcpiPcatRevision  = 0;
}

VOID
AcpiBeginTable (
  VOID
  )
{
  ReleasePool (gpAcpiTablePath);
  gpAcpiTablePath = CatSPrintNew (u"/AcpiList/Acpi[%d]", gAcpiTableIndex);
  gAcpiTableIndex++;
  gAcpiSubTableIndex = 0;
}

VOID
AcpiBeginSubTable (
  VOID
  )
{
  ReleasePool (gpAcpiSubTablePath);
  gpAcpiSubTablePath = CatSPrintNew (u"/AcpiList/Acpi[%d]/Type[%d]", gAcpiTableIndex - 1, gAcpiSubTableIndex);
  gAcpiSubTableIndex++;
}

VOID
AcpiEndTable (
  VOID
  )
{
  ReleasePool (gpAcpiTablePath);
  ReleasePool (gpAcpiSubTablePath);
  gpAcpiTablePath    = NULL;
  gpAcpiSubTablePath = NULL;
}

DATA_SET *
AcpiLookup (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR8      *pCaller
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  pDataSet = NULL;
  Status   = LookupDataSet (pPrinterCtx, pPath, &pDataSet);
  if (EFI_ERROR (Status)) {
    DebugLogPrint (LOG_LEVEL_ERROR, "NVDIMM-ERR:%s::%s:%d: Failed to process printer objects! (0x%x)\n",
                   FileFromPath (__FILE__), pCaller, (INT32)__LINE__, Status);
    return NULL;
  }

  return pDataSet;
}

VOID
AcpiLogSetKeyFailure (
  IN const CHAR8   *pCaller,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue,
  IN EFI_STATUS    Status
  )
{
  DebugLogPrint (LOG_LEVEL_ERROR, "NVDIMM-ERR:%s::%s:%d: Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)\n",
                 FileFromPath (__FILE__), pCaller, (INT32)__LINE__, pKey, pValue, Status);
}

VOID
AcpiSetKeyText (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR8      *pCaller,
  IN const CHAR16     *pKey,
  IN const CHAR16     *pText
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;

  pDataSet = AcpiLookup (pPrinterCtx, pPath, pCaller);
  Status   = SetKeyValueWideStr (pDataSet, pKey, pText);
  if (EFI_ERROR (Status)) {
    AcpiLogSetKeyFailure (pCaller, pKey, pText, Status);
  }
}

/// An identifier of the header as text: its bytes up to the first zero one.
static VOID
IdentifierText (
  IN  const UINT8  *pBytes,
  IN  UINTN        Count,
  OUT CHAR16       *pText
  )
{
  UINTN  Index;

  for (Index = 0; Index < Count && pBytes[Index] != 0; Index++) {
    pText[Index] = pBytes[Index];
  }

  pText[Index] = u'\0';
}

VOID
PrintAcpiHeader (
  IN const ACPI_TABLE_HEADER  *pHeader,
  IN PRINTER_CONTEXT          *pPrinterCtx
  )
{
  CHAR16  Text[sizeof (pHeader->OemTableId) + 1];

  if (pHeader == NULL || pPrinterCtx == NULL) {
    NVDIMM_DBG ("NULL Pointer provided");
    return;
  }

  IdentifierText (pHeader->Signature, sizeof (pHeader->Signature), Text);
  ACPI_TABLE_KEY (u"Signature", u"%ls", Text);
  ACPI_TABLE_KEY (u"Length", u"%d bytes", pHeader->Length);
  ACPI_TABLE_KEY (u"Revision", u"0x%x", pHeader->Revision);
  ACPI_TABLE_KEY (u"Checksum", u"0x%x", pHeader->Checksum);
  IdentifierText (pHeader->OemId, sizeof (pHeader->OemId), Text);
  ACPI_TABLE_KEY (u"OEMID", u"%ls", Text);
  IdentifierText (pHeader->OemTableId, sizeof (pHeader->OemTableId), Text);
  ACPI_TABLE_KEY (u"OEMTableID", u"%ls", Text);
  ACPI_TABLE_KEY (u"OEMRevision", u"0x%x", pHeader->OemRevision);
  IdentifierText (pHeader->CreatorId, sizeof (pHeader->CreatorId), Text);
  ACPI_TABLE_KEY (u"CreatorID", u"%ls", Text);
  ACPI_TABLE_KEY (u"CreatorRevision", u"0x%x", pHeader->CreatorRevision);
}
