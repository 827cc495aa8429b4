#include <cli/commands/LabelStorageAreaPrinter.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/commands/PcdPrinterKeys.h>
#include <common/Convert.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

#define LSA_HEX_BYTES_PER_LINE   16
#define LSA_HEX_BYTES_PER_GROUP  8
/// A full line: two groups of blank and 16 digits, then blank, 8, blank, 8 characters.
#define LSA_HEX_LINE_SIZE        64

// Where the index and hex-dump printers write while one area is printed.
static PRINTER_CONTEXT  *mpLsaPrinterCtx = NULL;
static const CHAR16     *mpLsaPath       = NULL;

VOID
PrintLsaHex (
  IN const UINT8  *pBuffer OPTIONAL,
  IN UINT32       Size
  )
{
  CHAR16  Line[LSA_HEX_LINE_SIZE];
  CHAR16  Key[16];
  UINT32  Start;
  UINT32  Count;
  UINT32  Index;
  UINTN   Length;

  if (pBuffer == NULL) {
    NVDIMM_DBG ("pBuffer is NULL");
    return;
  }
  if (mpLsaPrinterCtx == NULL || mpLsaPath == NULL) {
    return;
  }

  SetPcdKey (mpLsaPrinterCtx, mpLsaPath, u"Hexdump", u"For %d bytes", Size);
  for (Start = 0; Start < Size; Start += LSA_HEX_BYTES_PER_LINE) {
    // The last line may be short; it keeps the form of the others.
    Count  = (Size - Start < LSA_HEX_BYTES_PER_LINE) ? Size - Start : LSA_HEX_BYTES_PER_LINE;
    Length = 0;
    for (Index = 0; Index < Count; Index++) {
      if (Index % LSA_HEX_BYTES_PER_GROUP == 0) {
        Line[Length++] = u' ';
      }
      UnicodeSFormat (&Line[Length], sizeof (Line) - Length * sizeof (CHAR16), u"%.2x", pBuffer[Start + Index]);
      Length += 2;
    }
    Line[Length++] = u' ';
    for (Index = 0; Index < Count; Index++) {
      if (Index == LSA_HEX_BYTES_PER_GROUP) {
        Line[Length++] = u' ';
      }
      Line[Length++] = IsAsciiAlphaNumeric ((CHAR8)pBuffer[Start + Index]) ? (CHAR16)pBuffer[Start + Index] : u'.';
    }
    Line[Length] = u'\0';

    UnicodeSFormat (Key, sizeof (Key), u"%.3d", Start);
    SetPcdKey (mpLsaPrinterCtx, mpLsaPath, Key, u"%ls", (const CHAR16 *)Line);
  }
}

VOID
PrintNamespaceIndex (
  IN const NAMESPACE_INDEX  *pIndex OPTIONAL
  )
{
  CHAR16           Signature[NSINDEX_SIG_LEN + 1];
  PRINTER_CONTEXT  *pCtx;
  const CHAR16     *pPath;

  if (pIndex == NULL || mpLsaPrinterCtx == NULL || mpLsaPath == NULL) {
    return;
  }
  pCtx  = mpLsaPrinterCtx;
  pPath = mpLsaPath;

  SafeAsciiToUnicodeStr (pIndex->Signature, NSINDEX_SIG_LEN, Signature);
  SetPcdKey (pCtx, pPath, u"Signature          ", u"%ls", (const CHAR16 *)Signature);
  SetPcdKey (pCtx, pPath, u"Flags              ", u"0x%x", pIndex->Flags[0]);
  SetPcdKey (pCtx, pPath, u"LabelSize          ", u"0x%x", pIndex->LabelSize);
  SetPcdKey (pCtx, pPath, u"Sequence           ", u"0x%x", pIndex->Sequence);
  SetPcdKey (pCtx, pPath, u"MyOffset           ", u"0x%llx", pIndex->MyOffset);
  SetPcdKey (pCtx, pPath, u"MySize             ", u"0x%llx", pIndex->MySize);
  SetPcdKey (pCtx, pPath, u"OtherOffset        ", u"0x%llx", pIndex->OtherOffset);
  SetPcdKey (pCtx, pPath, u"LabelOffset        ", u"0x%llx", pIndex->LabelOffset);
  SetPcdKey (pCtx, pPath, u"NumOfLabel         ", u"0x%x", pIndex->NumOfLabel);
  SetPcdKey (pCtx, pPath, u"Major              ", u"0x%x", pIndex->Major);
  SetPcdKey (pCtx, pPath, u"Minor              ", u"0x%x", pIndex->Minor);
  SetPcdKey (pCtx, pPath, u"Checksum           ", u"0x%llx", pIndex->Checksum);
  // The bitmap holds the block's own slots.
  PrintLsaHex (pIndex->pFree, LabelBitmapSize (pIndex->NumOfLabel));
}

/// A GUID text for a key; the text is released here.
static VOID
SetGuidKey (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath,
  IN const CHAR16     *pKey,
  IN const EFI_GUID   *pGuid
  )
{
  EFI_GUID  Guid;
  CHAR16    *pText;

  CopyBytes (&Guid, pGuid, sizeof (Guid));
  pText = GuidToString (&Guid);
  SetPcdKey (pPrinterCtx, pPath, pKey, u"%ls", (const CHAR16 *)((pText != NULL) ? pText : u""));
  ReleasePool (pText);
}

VOID
PrintNamespaceLabel (
  IN const NAMESPACE_LABEL  *pLabel OPTIONAL,
  IN PRINTER_CONTEXT        *pPrinterCtx,
  IN const CHAR16           *pPath
  )
{
  CHAR16  Name[NSLABEL_NAME_LEN];
  CHAR16  *pChecksum;

  if (pLabel == NULL) {
    return;
  }

  SetGuidKey (pPrinterCtx, pPath, u"Uuid               ", &pLabel->Uuid);
  // At most 63 characters: the last byte of the field ends the text.
  SafeAsciiToUnicodeStr (pLabel->Name, NSLABEL_NAME_LEN - 1, Name);
  SetPcdKey (pPrinterCtx, pPath, u"Name               ", u"%ls", (const CHAR16 *)Name);
  SetPcdKey (pPrinterCtx, pPath, u"LabelFlags         ", u"0x%x", pLabel->LabelFlags);
  SetPcdKey (pPrinterCtx, pPath, u"NumOfLabels        ", u"0x%x", pLabel->NumOfLabels);
  SetPcdKey (pPrinterCtx, pPath, u"Position           ", u"0x%x", pLabel->Position);
  SetPcdKey (pPrinterCtx, pPath, u"ISetCookie         ", u"0x%llx", pLabel->ISetCookie);
  SetPcdKey (pPrinterCtx, pPath, u"LbaSize            ", u"0x%llx", pLabel->LbaSize);
  SetPcdKey (pPrinterCtx, pPath, u"Dpa                ", u"0x%llx", pLabel->Dpa);
  SetPcdKey (pPrinterCtx, pPath, u"RawSize            ", u"0x%llx", pLabel->RawSize);
  SetPcdKey (pPrinterCtx, pPath, u"Slot               ", u"0x%x", pLabel->Slot);
  SetPcdKey (pPrinterCtx, pPath, u"Alignment          ", u"0x%x", pLabel->Alignment);
  SetGuidKey (pPrinterCtx, pPath, u"TypeGuid           ", &pLabel->TypeGuid);
  SetGuidKey (pPrinterCtx, pPath, u"AddrAbstrGuid      ", &pLabel->AddrAbstrGuid);
  // A blank line after the label in text output.
  pChecksum = CatSPrintNew (u"0x%llx\n", (UINT64)pLabel->LabelChecksum);
  SetPcdKey (pPrinterCtx, pPath, u"LabelChecksum      ", u"%ls", (const CHAR16 *)((pChecksum != NULL) ? pChecksum : u""));
  ReleasePool (pChecksum);
}

VOID
PrintLabelStorageArea (
  IN const LABEL_STORAGE_AREA  *pLsa OPTIONAL,
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN const CHAR16              *pPath
  )
{
  const NAMESPACE_INDEX  *pCurrent;
  UINT16                 CurrentIndex;
  UINT16                 State;
  UINT32                 Slots;
  UINT32                 Slot;
  BOOLEAN                LabelsSeen;
  CHAR16                 LabelPath[PCD_PATH_SIZE];

  if (pLsa == NULL || EFI_ERROR (GetLsaIndexes (pLsa, &CurrentIndex, NULL))) {
    return;
  }
  pCurrent = &pLsa->Index[CurrentIndex];

  SetPcdKey (pPrinterCtx, pPath, u"Label Storage Area ", u"%ls", (const CHAR16 *)u"Current Index");
  mpLsaPrinterCtx = pPrinterCtx;
  mpLsaPath       = pPath;
  PrintNamespaceIndex (pCurrent);
  mpLsaPrinterCtx = NULL;
  mpLsaPath       = NULL;

  // The walk stays within what both bitmaps and the label array hold.
  Slots      = (pLsa->pLabels != NULL) ? GetLsaSlotCount (pLsa) : 0;
  LabelsSeen = FALSE;
  for (Slot = 0; Slot < Slots; Slot++) {
    if (EFI_ERROR (CheckLabelSlotState (pCurrent, (UINT16)Slot, &State)) || State == LABEL_SLOT_FREE) {
      continue;
    }
    if (!LabelsSeen) {
      SetPcdKey (pPrinterCtx, pPath, u"Labels", u"%ls", (const CHAR16 *)u"Label Storage Area ");
      LabelsSeen = TRUE;
    }
    UnicodeSFormat (LabelPath, sizeof (LabelPath), u"%ls/Table[%d]", pPath, Slot);
    SetPcdKey (pPrinterCtx, LabelPath, u"Table", u"%ls", (const CHAR16 *)u"Namespace Label Info");
    PrintNamespaceLabel (&pLsa->pLabels[Slot], pPrinterCtx, LabelPath);
  }
}
