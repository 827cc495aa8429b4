/** @file
  The raw PCAT printer and its decoders.
**/

#include "AcpiPrinterInternal.h"

#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <common/ModuleChecks.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

/// Joins Name to a ", "-separated list; on failure the list is gone (NULL).
static CHAR16 *
AppendName (
  IN CHAR16        *pList OPTIONAL,
  IN const CHAR16  *pName
  )
{
  // A NULL list picks the format without a separator, so NULL plus "1LM" gives "1LM", and "1LM"
  // plus "2LM" gives "1LM, 2LM". Callers must go on with the returned pointer only, since the one
  // they passed in is used up.
  return CatSPrintReplace (pList, pList == NULL ? u"%ls" : u", %ls", pName);
}

/**
  The names of the set bits of Bits, joined; *pWanted tells whether any was
  set, so that an empty result can be told from a failed one.
**/
static CHAR16 *
NamesOfBits (
  IN  UINT32        Bits,
  IN  const CHAR16  *const *ppNames,
  IN  UINTN         Count,
  OUT BOOLEAN       *pWanted
  )
{
  CHAR16  *pList;
  UINTN   Bit;

  pList    = NULL;
  *pWanted = FALSE;
  // Names come out in bit order, lowest first. Count has to stay at 32 or below because the mask
  // is a shifted 32-bit one, and set bits at or above Count are ignored without touching *pWanted.
  for (Bit = 0; Bit < Count; Bit++) {
    // A NULL entry marks a bit without a name. Such a bit is skipped and does not count as wanted,
    // so a value with only unnamed bits ends like an empty one.
    if ((Bits & (1u << Bit)) == 0 || ppNames[Bit] == NULL) {
      continue;
    }

    *pWanted = TRUE;
    pList    = AppendName (pList, ppNames[Bit]);
    // *pWanted is already TRUE here, which is how callers recognise a failure. A NULL from the
    // final return comes with *pWanted FALSE and means that no named bit was set.
    if (pList == NULL) {
      return NULL;
    }
  }

  return pList;
}

/// The one channel-ways bit for a number of ways; 0 (with a warning) for an unsupported number.
CHAR16 *
DecodePcatCurrentMemoryMode (
  IN const UINT8  *pCurrentMode,
  IN const UINT8  *pCapabilities OPTIONAL
  )
{
  // Each of these tables is indexed by a two-bit field without a range check, so each must keep
  // four entries. A NULL entry leaves its line out of the text.
  static const CHAR16  *const  VolatileNames[] = { u"1LM", u"2LM", u"1LM+2LM", NULL };
  static const CHAR16  *const  PersistentNames[] = { u"None", u"AppDirect", NULL, NULL };
  static const CHAR16  *const  AllowedNames[] = { u"1LM", u"1LM or 2LM", u"1LM+2LM", NULL };
  const CHAR16                 *pVolatile;
  const CHAR16                 *pPersistent;
  const CHAR16                 *pAllowed;
  CHAR16                       *pText;
  UINT8                        Mode;

  if (pCurrentMode == NULL) {
    return NULL;
  }

  Mode = *pCurrentMode;
  // The byte holds three two-bit fields: bits 0-1 the current volatile mode, bits 2-3 the
  // persistent mode, bits 4-5 the allowed volatile mode. 0x15, for example, gives 1, 1 and 1,
  // which reads "2LM", "AppDirect" and "1LM or 2LM".
  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision) || IS_PCAT_REVISION_3 (gAcpiPcatRevision)) {
    pVolatile   = VolatileNames[Mode & 0x3];
    pPersistent = PersistentNames[(Mode >> 2) & 0x3];
    pAllowed    = AllowedNames[(Mode >> 4) & 0x3];
  } else {
    // For any other revision the byte is not decoded: the first entries are shown ("1LM", "None",
    // "1LM") whatever it holds.
    pVolatile   = VolatileNames[0];
    pPersistent = PersistentNames[0];
    pAllowed    = AllowedNames[0];
  }

  // Starting from NULL lets whichever line comes first create the text. When no field has a name,
  // as with 0x3B (3, 2 and 3) on revision 3, the result is NULL without a logged failure, and
  // PrintDecoded then shows the number alone.
  pText = NULL;
  if (pVolatile != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-Current Volatile Memory Mode", pVolatile);
    if (pText == NULL) {
      goto Failed;
    }
  }

  if (pPersistent != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-Allowed Persistent Memory Mode", pPersistent);
    if (pText == NULL) {
      goto Failed;
    }
  }

  if (pAllowed != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-Allowed Volatile Memory Mode", pAllowed);
    if (pText == NULL) {
      goto Failed;
    }
  }

  // This line depends on the capability byte, not on the mode byte, and exists for revision 2
  // only. The revision 3 caller passes NULL for pCapabilities.
  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision) && pCapabilities != NULL && (*pCapabilities & BIT5) != 0) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls%ls", u"-SubNUMA Cluster Mode ", u"Enabled");
    if (pText == NULL) {
      goto Failed;
    }
  }

  return pText;

// Nothing is released here, because each jump is taken right after pText has become NULL.
Failed:
  NVDIMM_DBG ("DecodePcatCurrentMemoryMode failed. Not enough resources!");
  return NULL;
}

// The result is a new string that the caller has to release; PrintDecoded does so for the callers
// here. NULL stands for a missing argument, another revision, no named bit or a failed allocation,
// and only the last of these is logged.
CHAR16 *
DecodePcatMemoryModeCapabilities (
  IN const UINT8  *pCapabilities
  )
{
  // Names2[5] is also read directly for BIT5 below, so "SubNUMA Cluster" must stay at index 5. The
  // NULL entries keep each name at the index of its bit.
  static const CHAR16  *const  Names2[] = { u"1LM", u"2LM", u"AppDirect", NULL, NULL, u"SubNUMA Cluster" };
  static const CHAR16  *const  Names3[] = { u"1LM", u"2LM", u"AppDirect", NULL, u"MixedMode" };
  CHAR16                       *pText;
  BOOLEAN                      Wanted;

  if (pCapabilities == NULL) {
    return NULL;
  }

  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision)) {
    // These platforms all support mixed mode; it is listed before sub-NUMA.
    pText = NamesOfBits (*pCapabilities & 0x07, Names2, ARRAY_SIZE (Names2), &Wanted);
    // NULL with Wanted FALSE only means that none of the low three bits was set, so "MixedMode"
    // may start the list; NULL with Wanted TRUE is a failure and must not be appended to. 0x25
    // gives "1LM, AppDirect, MixedMode, SubNUMA Cluster", and 0x00 gives just "MixedMode".
    if (pText != NULL || !Wanted) {
      pText = AppendName (pText, u"MixedMode");
    }

    if (pText != NULL && (*pCapabilities & BIT5) != 0) {
      pText = AppendName (pText, Names2[5]);
    }

    // "MixedMode" is part of every successful revision 2 result, so NULL can only be a failure
    // from here on. Setting Wanted makes the check below log it even when no low bit was set.
    Wanted = TRUE;
  } else if (IS_PCAT_REVISION_3 (gAcpiPcatRevision)) {
    // Here mixed mode has a bit of its own: 0x11 gives "1LM, MixedMode". A byte of 0 gives NULL
    // with Wanted FALSE, which is returned without a message.
    pText = NamesOfBits (*pCapabilities, Names3, ARRAY_SIZE (Names3), &Wanted);
  } else {
    return NULL;
  }

  if (pText == NULL && Wanted) {
    NVDIMM_DBG ("DecodePcatMemoryModeCapabilities failed. Not enough resources!");
  }

  return pText;
}

/// The name of the lowest interleave size bit that has one.
static const CHAR16 *
InterleaveSizeName (
  IN UINT32  Sizes
  )
{
  // The tests run from the lowest bit up and stop at the first hit, so 0x06 yields "128B" although
  // BIT2 is set too. Bits 3, 4, 5 and 7 have no name; with only those set the result is NULL and
  // the caller leaves its line out.
  if ((Sizes & BIT0) != 0) {
    return u"64B";
  }

  if ((Sizes & BIT1) != 0) {
    return u"128B";
  }

  if ((Sizes & BIT2) != 0) {
    return u"256B";
  }

  if ((Sizes & BIT6) != 0) {
    return u"4KB";
  }

  return NULL;
}

CHAR16 *
DecodePcatInterleaveFormatSupported (
  IN const UINT32  *pFormat,
  IN const UINT16  *pInterleaveSize OPTIONAL
  )
{
  // The index is the bit number, not the number of ways: bit 4 is "6-way" and bit 8 is "24-way". A
  // Ways value of 0x12 therefore reads "2-way, 6-way".
  static const CHAR16  *const  WaysNames[] = {
    u"1-way", u"2-way", u"3-way", u"4-way", u"6-way", u"8-way", u"12-way", u"16-way", u"24-way"
  };
  const CHAR16                 *pSize;
  CHAR16                       *pText;
  CHAR16                       *pWays;
  UINT32                       ChannelSizes;
  UINT32                       iMCSizes;
  UINT32                       Ways;
  BOOLEAN                      Recommended;
  BOOLEAN                      Wanted;
  UINT8                        Channels;

  if (pFormat == NULL) {
    return NULL;
  }

  // Both layouts are first brought into these four variables, and the text is built from them
  // alone. With the zeros kept, as for any other revision, the text is only the "-Not recommended"
  // line.
  ChannelSizes = 0;
  iMCSizes     = 0;
  Ways         = 0;
  Recommended  = FALSE;
  // Revision 2 packs everything into the format: bits 0-7 channel sizes, bits 8-15 iMC sizes, bits
  // 16-24 ways, bit 31 recommended. 0x80024040 thus reads as recommended, 4KB, 4KB and 2-way.
  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision)) {
    ChannelSizes = *pFormat & 0xFF;
    iMCSizes     = (*pFormat >> 8) & 0xFF;
    Ways         = (*pFormat >> 16) & 0x1FF;
    Recommended  = (*pFormat & 0x80000000u) != 0;
  } else if (IS_PCAT_REVISION_3 (gAcpiPcatRevision)) {
    // In revision 3 the sizes come from a separate word shared by the whole table, channel sizes
    // in the low byte and iMC sizes in the high byte. Without that word both size lines are left
    // out.
    if (pInterleaveSize != NULL) {
      ChannelSizes = *pInterleaveSize & 0xFF;
      iMCSizes     = (*pInterleaveSize >> 8) & 0xFF;
    }

    // The low 16 bits are counted, and the count, not the position of the bits, selects the ways:
    // 0x000F and 0x00F0 both count four. WaysBit starts at 0, which stands for no "-Channel ways"
    // line.
    if (!EFI_ERROR (CountNumOfBitsSet (*pFormat & 0xFFFF, &Channels))) {
      UINT16  WaysBit = 0;

      GetBitFieldForNumOfChannelWays (Channels, &WaysBit);
      Ways = WaysBit;
    }

    Recommended = (*pFormat & 0x10000u) != 0;
  }

  // Each later step first checks pText, so a failure at any point falls through to the single
  // message at the end instead of starting a new, partial text.
  pText = CatSPrintReplace (NULL, ACPI_DECODE_LINE u"%ls", Recommended ? u"-Recommended" : u"-Not recommended");
  pSize = InterleaveSizeName (ChannelSizes);
  if (pText != NULL && pSize != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-Channel interleave size", pSize);
  }

  pSize = InterleaveSizeName (iMCSizes);
  if (pText != NULL && pSize != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-iMC interleave size", pSize);
  }

  if (pText != NULL && Ways != 0) {
    // For revision 2 the nine names cover all nine bits that the 0x1FF mask keeps. A non-zero Ways
    // then always has a name, and NULL can only be a failure, which is why Wanted is not
    // consulted.
    pWays = NamesOfBits (Ways, WaysNames, ARRAY_SIZE (WaysNames), &Wanted);
    if (pWays == NULL) {
      ReleasePool (pText);
      pText = NULL;
    } else {
      pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: %ls", u"-Channel ways", pWays);
      // The names have been printed into pText by now, so the list is released whether or not that
      // append worked.
      ReleasePool (pWays);
    }
  }

  if (pText == NULL) {
    NVDIMM_DBG ("DecodePcatInterleaveFormatSupported failed. Not enough resources!");
  }

  return pText;
}

/// The "-Per CPU Die" and "-Per PMem module" lines of an interleave set limit.
static CHAR16 *
InterleaveSetLimitText (
  IN UINT16  Limit
  )
{
  CHAR16  *pText;

  // The lowest four bits are the limit per die and the next four the limit per module; the upper
  // byte is not shown. A Limit of 0x42 gives 0x2 per die and 0x4 per module.
  pText = CatSPrintReplace (NULL, ACPI_DECODE_LINE u"%ls: 0x%x", u"-Per CPU Die", Limit & 0xF);
  if (pText != NULL) {
    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls: 0x%x", u"-Per PMem module", (Limit >> 4) & 0xF);
  }

  return pText;
}

/// A key "0x%x%ls" of a byte and its decoded text, or the byte alone.
static VOID
PrintDecoded (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pKey,
  IN const CHAR16     *pFormatWithText,
  IN const CHAR16     *pFormatAlone,
  IN UINT32           Value,
  IN CHAR16           *pText OPTIONAL
  )
{
  // This takes over pText and releases it at the end, so callers can pass a decoder's result
  // straight in and must not use it afterwards. pFormatWithText has to take a number and then a
  // string, pFormatAlone just the number. A NULL text still leaves the raw value in the output.
  if (pText != NULL) {
    AcpiSetKeyFormat (pPrinterCtx, gpAcpiSubTablePath, "PrintPcatTable", pKey, pFormatWithText, Value, pText);
  } else {
    AcpiSetKeyFormat (pPrinterCtx, gpAcpiSubTablePath, "PrintPcatTable", pKey, pFormatAlone, Value);
  }

  ReleasePool (pText);
}

static VOID
PrintPlatformCapabilityInfo (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  static const CHAR16                    *const  RasNames[] = { u"Mirroring", u"Spare", u"Migration" };
  const PLATFORM_CAPABILITY_INFO         *pInfo2;
  const PLATFORM_CAPABILITY_INFO3        *pInfo3;
  CHAR16                                 *pText;
  BOOLEAN                                Wanted;
  UINT8                                  Support;
  UINT8                                  Capabilities;
  UINT8                                  CurrentMode;

  // The type name goes out before any length check, so a table too short for its layout still
  // shows what it is.
  ACPI_SUB_TEXT (u"TypeEquals", u"PlatformCapabilityInfoTable");
  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision)) {
    // The length has to be checked before the cast: the fields read below would otherwise lie past
    // the end of a short table.
    if (pTable->Length < sizeof (PLATFORM_CAPABILITY_INFO)) {
      return;
    }

    pInfo2       = reinterpret_cast<const PLATFORM_CAPABILITY_INFO *>(pTable);
    Support      = pInfo2->PMemModuleMgmtSWConfigInputSupport;
    Capabilities = pInfo2->MemoryModeCapabilities;
    CurrentMode  = pInfo2->CurrentMemoryMode;
    // The two bits are worded independently. 0x3 gives "Yes & Runtime Interface for config
    // validation", 0x1 gives "Yes" and 0x0 gives "No".
    pText        = CatSPrint (NULL, u"%ls%ls", (Support & BIT0) != 0 ? u"Yes" : u"No",
                              (Support & BIT1) != 0 ? u" & Runtime Interface for config validation" : u"");
    PrintDecoded (pPrinterCtx, u"PMemModuleMgmtSWConfigInputSupport", u"0x%x (%ls)", u"0x%x", Support, pText);
    PrintDecoded (pPrinterCtx, u"MemoryModeCapabilities", u"0x%x (%ls)", u"0x%x", Capabilities,
                  DecodePcatMemoryModeCapabilities (&Capabilities));
    PrintDecoded (pPrinterCtx, u"CurrentMemoryMode", u"0x%x%ls", u"0x%x", CurrentMode,
                  DecodePcatCurrentMemoryMode (&CurrentMode, &Capabilities));
    // 0x5 gives "Mirroring, Migration". With no bit set the list is NULL and PrintDecoded takes
    // the plain format, which carries the same closing newline because this is the last key of the
    // sub-table.
    pText = NamesOfBits (pInfo2->PersistentMemoryRASCapability, RasNames, ARRAY_SIZE (RasNames), &Wanted);
    PrintDecoded (pPrinterCtx, u"PersistentMemoryRASCapability", u"0x%x (%ls)\n", u"0x%x\n",
                  pInfo2->PersistentMemoryRASCapability, pText);
    return;
  }

  if (!IS_PCAT_REVISION_3 (gAcpiPcatRevision) || pTable->Length < sizeof (PLATFORM_CAPABILITY_INFO3)) {
    return;
  }

  pInfo3       = reinterpret_cast<const PLATFORM_CAPABILITY_INFO3 *>(pTable);
  Support      = pInfo3->PMemModuleMgmtSWConfigInputSupport;
  Capabilities = pInfo3->MemoryModeCapabilities;
  CurrentMode  = pInfo3->CurrentMemoryMode;
  ACPI_SUB_KEY (u"PMemModuleMgmtSWConfigInputSupport", u"0x%x (%ls)", Support, (Support & BIT0) != 0 ? u"Yes" : u"No");
  PrintDecoded (pPrinterCtx, u"MemoryModeCapabilities", u"0x%x (%ls)", u"0x%x", Capabilities,
                DecodePcatMemoryModeCapabilities (&Capabilities));
  // NULL is passed for the capabilities since the sub-NUMA line belongs to revision 2.
  PrintDecoded (pPrinterCtx, u"CurrentMemoryMode", u"0x%x%ls", u"0x%x", CurrentMode,
                DecodePcatCurrentMemoryMode (&CurrentMode, NULL));
  PrintDecoded (pPrinterCtx, u"MaxPMInterleaveSets", u"0x%x%ls", u"0x%x", pInfo3->MaxPMInterleaveSets,
                InterleaveSetLimitText (pInfo3->MaxPMInterleaveSets));
  // This key needs the narrower revision check on top of the revision 3 check already passed;
  // other revision 3 tables go straight on to DDRCacheSize.
  if (IS_PCAT_REVISION_31 (gAcpiPcatRevision)) {
    static const CHAR16  *const  CacheNames[] = { u"In-tile", u"Cross-tile" };
    CHAR16                       *pNames;

    pNames = NamesOfBits (pInfo3->CacheCapabilities, CacheNames, ARRAY_SIZE (CacheNames), &Wanted);
    // No named bit reads as "None", while a failed list must not. Wanted tells the two apart, and
    // on a failure pText stays NULL and the key is left out.
    pText  = (pNames != NULL || !Wanted)
             ? CatSPrint (NULL, ACPI_DECODE_LINE u"%ls: %ls", u"-MemoryMode", pNames != NULL ? pNames : u"None")
             : NULL;
    ReleasePool (pNames);
    if (pText != NULL) {
      ACPI_SUB_KEY (u"CacheCapabilities", u"0x%x%ls", pInfo3->CacheCapabilities, pText);
      ReleasePool (pText);
    }
  }

  ACPI_SUB_KEY (u"DDRCacheSize", u"%u GiB per DDR DIMM\n", pInfo3->DDRCacheSize);
}

/// The interleave formats of a table, each with its decoded text.
static VOID
PrintInterleaveFormats (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const UINT8      *pFormats,
  IN UINT32           Count,
  IN const UINT16     *pInterleaveSize OPTIONAL
  )
{
  CHAR16  *pKey;
  UINT32  Format;
  UINT32  Index;

  for (Index = 0; Index < Count; Index++) {
    // The formats are addressed as raw bytes behind the fixed part, so each is copied into a local
    // variable rather than read through a UINT32 pointer that might not be aligned.
    CopyBytes (&Format, pFormats + (UINTN)Index * PCAT_INTERLEAVE_FORMAT_SIZE, sizeof (Format));
    // The index makes each key unique within the sub-table, starting with
    // "InterleaveFormatSupported(0)". The key string is needed until PrintDecoded returns and is
    // released after it.
    pKey = CatSPrint (NULL, u"InterleaveFormatSupported(%d)", Index);
    PrintDecoded (pPrinterCtx, pKey, u"0x%x%ls", u"0x%x", Format,
                  DecodePcatInterleaveFormatSupported (&Format, pInterleaveSize));
    ReleasePool (pKey);
  }
}

/// The formats that lie within a table of Length bytes whose formats begin at Fixed.
static UINT32
FormatsWithin (
  IN UINT16  Length,
  IN UINTN   Fixed,
  IN UINT16  Count
  )
{
  UINT64  Room;

  // Length must be at least Fixed, or the unsigned subtraction would wrap to a huge room; both
  // callers check this first. The division drops a cut-off last format, so room for two and a half
  // formats with a Count of 5 gives 2.
  Room = ((UINT64)Length - Fixed) / PCAT_INTERLEAVE_FORMAT_SIZE;
  return (UINT32)(Room < Count ? Room : Count);
}

static VOID
PrintMemoryInterleaveCapabilityInfo (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  static const CHAR16                       *const  ModeNames[] = { u"1LM", u"2LM", u"Reserved", u"AppDirect", u"Reserved" };
  const MEMORY_INTERLEAVE_CAPABILITY_INFO   *pInfo2;
  const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo3;
  UINT8                                     MemoryMode;
  UINT16                                    InterleaveSize;

  ACPI_SUB_TEXT (u"TypeEquals", u"MemoryInterleaveCapabilityTable");
  // Only the mode byte is needed at this point, so the check asks just that the table reaches past
  // it. The byte is read through the revision 2 structure for both revisions, which relies on both
  // layouts having it at the same offset.
  if (pTable->Length <= OFFSET_OF (MEMORY_INTERLEAVE_CAPABILITY_INFO, MemoryMode) ||
      (!IS_PCAT_REVISION_2 (gAcpiPcatRevision) && !IS_PCAT_REVISION_3 (gAcpiPcatRevision)))
  {
    return;
  }

  MemoryMode = reinterpret_cast<const MEMORY_INTERLEAVE_CAPABILITY_INFO *>(pTable)->MemoryMode;
  // The byte comes from the table and may exceed the list, so it is checked before it is used as
  // an index: 3 prints "0x3 (AppDirect)", 7 prints just "0x7".
  if (MemoryMode < ARRAY_SIZE (ModeNames)) {
    ACPI_SUB_KEY (u"MemoryMode", u"0x%x (%ls)", MemoryMode, ModeNames[MemoryMode]);
  } else {
    ACPI_SUB_KEY (u"MemoryMode", u"0x%x", MemoryMode);
  }

  if (IS_PCAT_REVISION_2 (gAcpiPcatRevision)) {
    if (pTable->Length < sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO)) {
      return;
    }

    pInfo2 = reinterpret_cast<const MEMORY_INTERLEAVE_CAPABILITY_INFO *>(pTable);
    // The number is shown as the table claims it, while the loop below is limited by
    // FormatsWithin. A table that claims more than it holds shows fewer formats than this number.
    ACPI_SUB_KEY (u"NumberOfInterleaveFormatsSupported", u"0x%x", pInfo2->NumberOfInterleaveFormatsSupported);
    PrintInterleaveFormats (pPrinterCtx, reinterpret_cast<const UINT8 *>(pInfo2) + sizeof (*pInfo2),
                            FormatsWithin (pTable->Length, sizeof (*pInfo2), pInfo2->NumberOfInterleaveFormatsSupported),
                            NULL);
    ACPI_SUB_KEY (u"InterleaveAlignmentSize", u"0x%x\n", pInfo2->InterleaveAlignmentSize);
    return;
  }

  if (pTable->Length < sizeof (MEMORY_INTERLEAVE_CAPABILITY_INFO3)) {
    return;
  }

  pInfo3         = reinterpret_cast<const MEMORY_INTERLEAVE_CAPABILITY_INFO3 *>(pTable);
  InterleaveSize = pInfo3->InterleaveSize;
  ACPI_SUB_KEY (u"NumberOfInterleaveFormatsSupported", u"0x%x", pInfo3->NumberOfInterleaveFormatsSupported);
  // The one InterleaveSize word of the table applies to each of its formats, so the same pointer
  // is handed down for all of them. It points at a local copy that lives until the loop is done.
  PrintInterleaveFormats (pPrinterCtx, reinterpret_cast<const UINT8 *>(pInfo3) + sizeof (*pInfo3),
                          FormatsWithin (pTable->Length, sizeof (*pInfo3), pInfo3->NumberOfInterleaveFormatsSupported),
                          &InterleaveSize);
  ACPI_SUB_KEY (u"InterleaveAlignmentSize", u"0x%x", pInfo3->InterleaveAlignmentSize);
  PrintDecoded (pPrinterCtx, u"MaxPMInterleaveSetsPerMemType", u"0x%x%ls\n", u"0x%x\n",
                pInfo3->MaxPMInterleaveSetsPerMemType, InterleaveSetLimitText (pInfo3->MaxPMInterleaveSetsPerMemType));
}

static VOID
PrintRuntimeInterface (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  const RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE  *pInterface;

  ACPI_SUB_TEXT (u"TypeEquals", u"Re-configurationInputValidationInterfaceTable");
  if (pTable->Length < sizeof (RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE)) {
    return;
  }

  // The second interface's operation type and word take the keys of the first one's.
  pInterface = reinterpret_cast<const RECONFIGURATION_INPUT_VALIDATION_INTERFACE_TABLE *>(pTable);
  ACPI_SUB_KEY (u"AddressSpaceID", u"0x%x", pInterface->AddressSpaceCmd.AddressSpaceID);
  ACPI_SUB_KEY (u"BitWidth", u"0x%x", pInterface->AddressSpaceCmd.BitWidth);
  ACPI_SUB_KEY (u"BitOffset", u"0x%x", pInterface->AddressSpaceCmd.BitOffset);
  ACPI_SUB_KEY (u"AccessSize", u"0x%x", pInterface->AddressSpaceCmd.AccessSize);
  ACPI_SUB_KEY (u"Address", u"0x%llx", pInterface->AddressSpaceCmd.Address);
  ACPI_SUB_KEY (u"OperationType", u"0x%x", pInterface->OperationTypeCmd);
  ACPI_SUB_KEY (u"Value", u"0x%llx", pInterface->ValueCmd);
  ACPI_SUB_KEY (u"Mask", u"0x%llx", pInterface->MaskCmd);
  // Of the status register's address description only the space is shown, and only 0 has a name.
  ACPI_SUB_KEY (u"GASStructure", u"%ls", pInterface->AddressSpaceStatus.AddressSpaceID == 0 ? u"System Memory" : u"Unknown");
  ACPI_SUB_KEY (u"OperationType", u"0x%x", pInterface->OperationTypeStatus);
  ACPI_SUB_KEY (u"Mask", u"0x%llx\n", pInterface->MaskStatus);
}

static VOID
PrintConfigManagementAttributes (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  const CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE  *pAttributes;
  EFI_GUID                                            Guid;
  CHAR16                                              *pGuidText;

  ACPI_SUB_TEXT (u"TypeEquals", u"ConfigurationManagementAttributesExtensionTable");
  if (pTable->Length < sizeof (CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE)) {
    return;
  }

  pAttributes = reinterpret_cast<const CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE *>(pTable);
  // The GUID is copied into a properly typed local variable before it is turned into text. That
  // text can be NULL, in which case an empty value is printed.
  CopyBytes (&Guid, pAttributes->Guid, sizeof (Guid));
  pGuidText = GuidToString (&Guid);
  ACPI_SUB_KEY (u"VendorID", u"0x%x", pAttributes->VendorID);
  ACPI_SUB_KEY (u"GUID", u"%ls", pGuidText != NULL ? pGuidText : u"");
  // This prints the memory address of the first byte after the fixed part, not the data there, so
  // the value can differ between runs for the same table.
  ACPI_SUB_KEY (u"GUIDDataPointer", u"%p\n", reinterpret_cast<const VOID *>(reinterpret_cast<const UINT8 *>(pTable) +
                                                                            sizeof (*pAttributes)));
  ReleasePool (pGuidText);
}

static VOID
PrintSkuInfo (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  const DIE_SKU_INFO_TABLE  *pSku;

  ACPI_SUB_TEXT (u"TypeEquals", u"SocketSkuInfoTable");
  // Besides the length, the revision must be a known one, because the fields are read by a layout
  // that is only assumed for revisions 2 and 3.
  if (pTable->Length < sizeof (DIE_SKU_INFO_TABLE) ||
      (!IS_PCAT_REVISION_2 (gAcpiPcatRevision) && !IS_PCAT_REVISION_3 (gAcpiPcatRevision)))
  {
    return;
  }

  // Both layouts keep the figures at the same offsets; the die id is the second's.
  pSku = reinterpret_cast<const DIE_SKU_INFO_TABLE *>(pTable);
  ACPI_SUB_KEY (u"SocketID", u"0x%x", pSku->SocketId);
  if (IS_PCAT_REVISION_3 (gAcpiPcatRevision)) {
    ACPI_SUB_KEY (u"DieID", u"0x%x", pSku->DieId);
  }

  ACPI_SUB_KEY (u"MappedMemorySizeLimit", u"%llu", pSku->MappedMemorySizeLimit);
  ACPI_SUB_KEY (u"TotalMemorySizeMappedToSpa", u"%llu", pSku->TotalMemorySizeMappedToSpa);
  ACPI_SUB_KEY (u"CachingMemorySize", u"%llu\n", pSku->CachingMemorySize);
}

VOID
PrintPcatTable (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  if (pTable == NULL || pPrinterCtx == NULL) {
    NVDIMM_DBG ("NULL Pointer provided");
    return;
  }

  // The sub-table has to be opened before the first key, as the keys that follow are stored under
  // the current sub-table path.
  AcpiBeginSubTable ();
  ACPI_SUB_KEY (u"TableType", u"0x%x", pTable->Type);
  ACPI_SUB_KEY (u"Length", u"%d bytes", pTable->Length);
  // The printers called here choose their layout by the global gAcpiPcatRevision, so it must be
  // set before this function is called, as PrintPcat does. A table of an unknown type shows just
  // its type and length.
  switch (pTable->Type) {
    case PCAT_TYPE_PLATFORM_CAPABILITY_INFO_TABLE:
      PrintPlatformCapabilityInfo (pTable, pPrinterCtx);
      break;
    case PCAT_TYPE_INTERLEAVE_CAPABILITY_INFO_TABLE:
      PrintMemoryInterleaveCapabilityInfo (pTable, pPrinterCtx);
      break;
    case PCAT_TYPE_RUNTIME_INTERFACE_TABLE:
      PrintRuntimeInterface (pTable, pPrinterCtx);
      break;
    case PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE:
      PrintConfigManagementAttributes (pTable, pPrinterCtx);
      break;
    case PCAT_TYPE_SOCKET_SKU_INFO_TABLE:
      PrintSkuInfo (pTable, pPrinterCtx);
      break;
    default:
      break;
  }
}

/**
  Prints the sub-tables of one array; an absent entry ends the table.

  @retval FALSE  An absent entry was met.
**/
template <typename T>
static BOOLEAN
PrintPcatArray (
  IN T *const         *ppTables,
  IN UINT32           Count,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  UINT32  Index;

  for (Index = 0; Index < Count; Index++) {
    // The array pointer is tested inside the loop, so a NULL array with a Count of 0 is fine and
    // returns TRUE. Entries before an absent one have already been printed.
    if (ppTables == NULL || ppTables[Index] == NULL) {
      return FALSE;
    }

    PrintPcatTable (&ppTables[Index]->Header, pPrinterCtx);
  }

  return TRUE;
}

VOID
PrintPcat (
  IN const PARSED_PCAT  *pPcat,
  IN PRINTER_CONTEXT    *pPrinterCtx
  )
{
  BOOLEAN  Layout2;
  BOOLEAN  Layout3;

  if (pPcat == NULL || pPrinterCtx == NULL || pPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_DBG ("NULL Pointer provided");
    return;
  }

  AcpiBeginTable ();
  ACPI_TABLE_TEXT (u"Target", u"Platform Configurations Attributes Table");
  // This must come before any sub-table is printed: all decoders and layout choices in this file
  // read the global. It keeps its value after the function returns.
  gAcpiPcatRevision = pPcat->pPlatformConfigAttr->Header.Revision;
  PrintAcpiHeader (&pPcat->pPlatformConfigAttr->Header, pPrinterCtx);

  Layout2 = IS_PCAT_REVISION_2 (gAcpiPcatRevision);
  Layout3 = IS_PCAT_REVISION_3 (gAcpiPcatRevision);
  // The arrays are read from the member that matches the revision. The calls are chained with ||,
  // so an absent entry in the first array keeps the second from being printed and skips the rest
  // of the table.
  if (Layout2 &&
      (!PrintPcatArray (pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo, pPcat->PlatformCapabilityInfoNum,
                        pPrinterCtx) ||
       !PrintPcatArray (pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo,
                        pPcat->MemoryInterleaveCapabilityInfoNum, pPrinterCtx)))
  {
    goto Done;
  }

  if (Layout3 &&
      (!PrintPcatArray (pPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo, pPcat->PlatformCapabilityInfoNum,
                        pPrinterCtx) ||
       !PrintPcatArray (pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo,
                        pPcat->MemoryInterleaveCapabilityInfoNum, pPrinterCtx)))
  {
    goto Done;
  }

  // These two arrays are common to the layouts and are printed for any revision, even one that is
  // neither 2 nor 3.
  if (!PrintPcatArray (pPcat->ppRuntimeInterfaceValConfInput, pPcat->RuntimeInterfaceValConfInputNum, pPrinterCtx) ||
      !PrintPcatArray (pPcat->ppConfigManagementAttributesInfo, pPcat->ConfigManagementAttributesInfoNum, pPrinterCtx))
  {
    goto Done;
  }

  // The SKU tables come last, so the result is not needed. SocketSkuInfoNum counts the entries in
  // either layout, socket tables or die tables.
  if (Layout2) {
    PrintPcatArray (pPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable, pPcat->SocketSkuInfoNum, pPrinterCtx);
  } else if (Layout3) {
    PrintPcatArray (pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable, pPcat->SocketSkuInfoNum, pPrinterCtx);
  }

// Every path after AcpiBeginTable ends here, so the table is closed even when an absent entry cut
// it short.
Done:
  AcpiEndTable ();
}
