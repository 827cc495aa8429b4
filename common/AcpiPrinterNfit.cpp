/** @file
  The raw NFIT printer.
**/

#include "AcpiPrinterInternal.h"

#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>

/// NVDIMM state flag texts by bit, lowest first.
static const CHAR16  *mNvDimmStateFlagTexts[] = {
  u"-Save failed",
  u"-Restore failed",
  u"-Flush failed",
  u"-PM writes disabled or Not armed or Previous ERASE failed",
  u"-Smart & Health events prior to OSPM handoff",
  u"-Notify OSPM of Smart & Health events",
  u"-NVDIMM region not mapped into SPA range",
};

CHAR16 *
DecodeNfitNvDimmStateFlags (
  IN UINT16  Flags
  )
{
  CHAR16  *pText;
  UINT16  Mask;
  UINTN   Bit;

  pText = NULL;
  for (Bit = 0; Bit < ARRAY_SIZE (mNvDimmStateFlagTexts); Bit++) {
    Mask = (UINT16)(1u << Bit);
    if ((Flags & Mask) == 0) {
      continue;
    }

    pText = CatSPrintReplace (pText, ACPI_DECODE_LINE u"%ls 0x%04x", mNvDimmStateFlagTexts[Bit], Mask);
    if (pText == NULL) {
      NVDIMM_DBG ("DecodeNfitNvDimmStateFlags failed. Not enough resources!");
      return NULL;
    }
  }

  return pText;
}

/// The device handle and its parts, as region mappings and flush hints show them.
static VOID
PrintDeviceHandle (
  IN UINT32           DeviceHandle,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  ACPI_SUB_KEY (u"NfitDeviceHandle", u"0x%04x", DeviceHandle);
  ACPI_SUB_KEY (u"NfitDeviceHandle.DimmNumber", u"0x%x", DeviceHandle & 0xF);
  ACPI_SUB_KEY (u"NfitDeviceHandle.MemChannel", u"0x%x", (DeviceHandle >> 4) & 0xF);
  ACPI_SUB_KEY (u"NfitDeviceHandle.MemControllerId", u"0x%x", (DeviceHandle >> 8) & 0xF);
  ACPI_SUB_KEY (u"NfitDeviceHandle.SocketId", u"0x%x", (DeviceHandle >> 12) & 0xF);
  ACPI_SUB_KEY (u"NfitDeviceHandle.NodeControllerId", u"0x%x", (DeviceHandle >> 16) & 0xFFF);
}

static VOID
PrintSpaRange (
  IN const NFIT_SPA_RANGE  *pSpa,
  IN PRINTER_CONTEXT       *pPrinterCtx
  )
{
  EFI_GUID  Guid;
  CHAR16    *pGuidText;

  CopyBytes (&Guid, pSpa->AddressRangeTypeGuid, sizeof (Guid));
  pGuidText = GuidToString (&Guid);
  ACPI_SUB_TEXT (u"TypeEquals", u"SpaRange");
  ACPI_SUB_KEY (u"AddressRangeType", u"%ls", pGuidText != NULL ? pGuidText : u"");
  ACPI_SUB_KEY (u"SpaRangeDescriptionTableIndex", u"0x%x", pSpa->SpaRangeDescriptionTableIndex);
  ACPI_SUB_KEY (u"Flags", u"0x%x", pSpa->Flags);
  ACPI_SUB_KEY (u"ProximityDomain", u"0x%x", pSpa->ProximityDomain);
  ACPI_SUB_KEY (u"SystemPhysicalAddressRangeBase", u"0x%llx", pSpa->SystemPhysicalAddressRangeBase);
  ACPI_SUB_KEY (u"SystemPhysicalAddressRangeLength", u"0x%llx", pSpa->SystemPhysicalAddressRangeLength);
  ACPI_SUB_KEY (u"MemoryMappingAttribute", u"0x%llx\n", pSpa->AddressRangeMemoryMappingAttribute);
  ReleasePool (pGuidText);
}

static VOID
PrintRegionMapping (
  IN const NFIT_REGION_MAPPING  *pMapping,
  IN PRINTER_CONTEXT            *pPrinterCtx
  )
{
  CHAR16  *pFlagsText;

  ACPI_SUB_TEXT (u"TypeEquals", u"NvDimmRegion");
  PrintDeviceHandle (pMapping->DeviceHandle, pPrinterCtx);
  ACPI_SUB_KEY (u"NvDimmPhysicalId", u"0x%x", pMapping->NvDimmPhysicalId);
  ACPI_SUB_KEY (u"NvDimmRegionalId", u"0x%x", pMapping->NvDimmRegionalId);
  ACPI_SUB_KEY (u"SpaRangeDescriptionTableIndex", u"0x%x", pMapping->SpaRangeDescriptionTableIndex);
  ACPI_SUB_KEY (u"NvdimmControlRegionDescriptorTableIndex", u"0x%x", pMapping->NvdimmControlRegionDescriptorTableIndex);
  ACPI_SUB_KEY (u"NvDimmRegionSize", u"0x%llx", pMapping->NvDimmRegionSize);
  ACPI_SUB_KEY (u"RegionOffset", u"0x%llx", pMapping->RegionOffset);
  ACPI_SUB_KEY (u"NvDimmPhysicalAddressRegionBase", u"0x%llx", pMapping->NvDimmPhysicalAddressRegionBase);
  ACPI_SUB_KEY (u"InterleaveStructureIndex", u"0x%x", pMapping->InterleaveStructureIndex);
  ACPI_SUB_KEY (u"InterleaveWays", u"0x%x", pMapping->InterleaveWays);
  pFlagsText = DecodeNfitNvDimmStateFlags (pMapping->NvDimmStateFlags);
  if (pFlagsText != NULL) {
    ACPI_SUB_KEY (u"NvDimmStateFlags", u"0x%04x%ls\n", pMapping->NvDimmStateFlags, pFlagsText);
  } else {
    ACPI_SUB_KEY (u"NvDimmStateFlags", u"0x%04x\n", pMapping->NvDimmStateFlags);
  }

  ReleasePool (pFlagsText);
}

static VOID
PrintInterleave (
  IN const NFIT_INTERLEAVE  *pInterleave,
  IN PRINTER_CONTEXT        *pPrinterCtx
  )
{
  const UINT8  *pLines;
  CHAR16       *pKey;
  UINT64       Lines;
  UINT32       Index;
  UINT32       Offset;

  ACPI_SUB_TEXT (u"TypeEquals", u"Interleave");
  ACPI_SUB_KEY (u"InterleaveStructureIndex", u"0x%x", pInterleave->InterleaveStructureIndex);
  ACPI_SUB_KEY (u"NumberOfLinesDescribed", u"0x%x", pInterleave->NumberOfLinesDescribed);

  // Only the line offsets that lie within the structure are shown.
  Lines = ((UINT64)pInterleave->Header.Length - sizeof (NFIT_INTERLEAVE)) / NFIT_INTERLEAVE_LINE_OFFSET_SIZE;
  if (Lines > pInterleave->NumberOfLinesDescribed) {
    Lines = pInterleave->NumberOfLinesDescribed;
  }

  pLines = reinterpret_cast<const UINT8 *>(pInterleave) + sizeof (NFIT_INTERLEAVE);
  for (Index = 0; Index < Lines; Index++) {
    CopyBytes (&Offset, pLines + (UINTN)Index * NFIT_INTERLEAVE_LINE_OFFSET_SIZE, sizeof (Offset));
    pKey = CatSPrint (NULL, u"LineOffset %d", Index);
    ACPI_SUB_KEY (pKey, u"0x%x", Offset);
    ReleasePool (pKey);
  }

  ACPI_SUB_KEY (u"LineSize", u"0x%x\n", pInterleave->LineSize);
}

static VOID
PrintControlRegion (
  IN const NFIT_CONTROL_REGION  *pRegion,
  IN PRINTER_CONTEXT            *pPrinterCtx
  )
{
  const NFIT_CONTROL_REGION_WINDOWS  *pWindows;

  ACPI_SUB_TEXT (u"TypeEquals", u"ControlRegion");
  ACPI_SUB_KEY (u"ControlRegionDescriptorTableIndex", u"0x%x", pRegion->ControlRegionDescriptorTableIndex);
  ACPI_SUB_KEY (u"VendorId", u"0x%x", pRegion->VendorId);
  ACPI_SUB_KEY (u"DeviceId", u"0x%x", pRegion->DeviceId);
  ACPI_SUB_KEY (u"Rid", u"0x%x", pRegion->Rid);
  ACPI_SUB_KEY (u"SubsystemVendorId", u"0x%x", pRegion->SubsystemVendorId);
  ACPI_SUB_KEY (u"SubsystemDeviceId", u"0x%x", pRegion->SubsystemDeviceId);
  ACPI_SUB_KEY (u"SubsystemRid", u"0x%x", pRegion->SubsystemRid);
  ACPI_SUB_KEY (u"ValidFields", u"0x%x", pRegion->ValidFields);
  ACPI_SUB_KEY (u"ManufacturingLocation", u"0x%x", pRegion->ManufacturingLocation);
  ACPI_SUB_KEY (u"ManufacturingDate", u"0x%x", pRegion->ManufacturingDate);
  ACPI_SUB_KEY (u"SerialNumber", u"0x%x", pRegion->SerialNumber);
  ACPI_SUB_KEY (u"RegionFormatInterfaceCode", u"0x%x", pRegion->RegionFormatInterfaceCode);
  ACPI_SUB_KEY (u"NumberOfBlockControlWindows", u"0x%x\n", pRegion->NumberOfBlockControlWindows);

  if (pRegion->NumberOfBlockControlWindows == 0 || pRegion->Header.Length < sizeof (NFIT_CONTROL_REGION_WINDOWS)) {
    return;
  }

  pWindows = reinterpret_cast<const NFIT_CONTROL_REGION_WINDOWS *>(pRegion);
  ACPI_SUB_KEY (u"SizeOfBlockControlWindow", u"0x%llx", pWindows->SizeOfBlockControlWindow);
  ACPI_SUB_KEY (u"CommandRegisterOffsetInBlockControlWindow", u"0x%llx",
                pWindows->CommandRegisterOffsetInBlockControlWindow);
  ACPI_SUB_KEY (u"SizeOfCommandRegisterInBlockControlWindows", u"0x%llx",
                pWindows->SizeOfCommandRegisterInBlockControlWindows);
  ACPI_SUB_KEY (u"StatusRegisterOffsetInBlockControlWindow", u"0x%llx", pWindows->StatusRegisterOffsetInBlockControlWindow);
  ACPI_SUB_KEY (u"SizeOfStatusRegisterInBlockControlWindows", u"0x%llx",
                pWindows->SizeOfStatusRegisterInBlockControlWindows);
  ACPI_SUB_KEY (u"ControlRegionFlag", u"0x%x\n", pWindows->ControlRegionFlag);
}

static VOID
PrintBwRegion (
  IN const NFIT_BW_REGION  *pRegion,
  IN PRINTER_CONTEXT       *pPrinterCtx
  )
{
  ACPI_SUB_TEXT (u"TypeEquals", u"BWRegion");
  ACPI_SUB_KEY (u"ControlRegionStructureIndex", u"0x%x", pRegion->ControlRegionStructureIndex);
  ACPI_SUB_KEY (u"NumberOfBlockDataWindows", u"0x%x", pRegion->NumberOfBlockDataWindows);
  ACPI_SUB_KEY (u"BlockDataWindowStartLogicalOffset", u"0x%llx", pRegion->BlockDataWindowStartLogicalOffset);
  ACPI_SUB_KEY (u"SizeOfBlockDataWindow", u"0x%llx", pRegion->SizeOfBlockDataWindow);
  ACPI_SUB_KEY (u"AccessibleBlockCapacity", u"0x%llx", pRegion->AccessibleBlockCapacity);
  ACPI_SUB_KEY (u"AccessibleBlockCapacityStartAddress", u"0x%llx\n", pRegion->AccessibleBlockCapacityStartAddress);
}

static VOID
PrintFlushHint (
  IN const NFIT_FLUSH_HINT  *pHint,
  IN PRINTER_CONTEXT        *pPrinterCtx
  )
{
  const UINT8  *pAddresses;
  CHAR16       *pKey;
  UINT64       Count;
  UINT64       Address;
  UINT32       Index;

  ACPI_SUB_TEXT (u"TypeEquals", u"FlushHint");
  PrintDeviceHandle (pHint->DeviceHandle, pPrinterCtx);
  ACPI_SUB_KEY (u"NumberOfFlushHintAddresses", u"0x%x", pHint->NumberOfFlushHintAddresses);

  // Only the addresses that lie within the structure are shown.
  Count = ((UINT64)pHint->Header.Length - sizeof (NFIT_FLUSH_HINT)) / NFIT_FLUSH_HINT_ADDRESS_SIZE;
  if (Count > pHint->NumberOfFlushHintAddresses) {
    Count = pHint->NumberOfFlushHintAddresses;
  }

  pAddresses = reinterpret_cast<const UINT8 *>(pHint) + sizeof (NFIT_FLUSH_HINT);
  for (Index = 0; Index < Count; Index++) {
    CopyBytes (&Address, pAddresses + (UINTN)Index * NFIT_FLUSH_HINT_ADDRESS_SIZE, sizeof (Address));
    pKey = CatSPrint (NULL, u"FlushHintAddress %d", Index);
    ACPI_SUB_KEY (pKey, u"0x%llx", Address);
    ReleasePool (pKey);
  }
}

static VOID
PrintPlatformCapabilities (
  IN const NFIT_PLATFORM_CAPABILITIES  *pCapabilities,
  IN PRINTER_CONTEXT                   *pPrinterCtx
  )
{
  const UINT32  Capabilities = pCapabilities->Capabilities;

  ACPI_SUB_TEXT (u"TypeEquals", u"PlatformCapabilities");
  ACPI_SUB_KEY (u"HighestValidCapability", u"0x%2.2x", pCapabilities->HighestValidCapability);
  ACPI_SUB_KEY (u"Capabilities", u"0x%8.8x", Capabilities);
  ACPI_SUB_KEY (u"Capabilities.CPUCacheFlushToNVDIMM", u"%d", Capabilities & BIT0);
  ACPI_SUB_KEY (u"Capabilities.MemoryControllerFlushToNVDIMM", u"%d", (Capabilities >> 1) & 1);
  ACPI_SUB_KEY (u"Capabilities.MemoryMirroring", u"%d\n", (Capabilities >> 2) & 1);
}

/// TRUE when a structure of a known type is long enough for the keys of its type.
static BOOLEAN
HoldsFixedPart (
  IN const ACPI_SUB_TABLE_HEADER  *pTable
  )
{
  switch (pTable->Type) {
    case NFIT_TYPE_SPA_RANGE:             return pTable->Length >= sizeof (NFIT_SPA_RANGE);
    case NFIT_TYPE_REGION_MAPPING:        return pTable->Length >= sizeof (NFIT_REGION_MAPPING);
    case NFIT_TYPE_INTERLEAVE:            return pTable->Length >= sizeof (NFIT_INTERLEAVE);
    case NFIT_TYPE_CONTROL_REGION:        return pTable->Length >= sizeof (NFIT_CONTROL_REGION);
    case NFIT_TYPE_BW_REGION:             return pTable->Length >= sizeof (NFIT_BW_REGION);
    case NFIT_TYPE_FLUSH_HINT:            return pTable->Length >= sizeof (NFIT_FLUSH_HINT);
    case NFIT_TYPE_PLATFORM_CAPABILITIES: return pTable->Length >= sizeof (NFIT_PLATFORM_CAPABILITIES);
    default:                              return TRUE;
  }
}

VOID
PrintFitTable (
  IN const ACPI_SUB_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT              *pPrinterCtx
  )
{
  if (pTable == NULL) {
    return;
  }

  AcpiBeginSubTable ();
  ACPI_SUB_KEY (u"TableType", u"0x%x", pTable->Type);
  ACPI_SUB_KEY (u"Length", u"%d bytes", pTable->Length);
  if (!HoldsFixedPart (pTable)) {
    NVDIMM_DBG ("NFIT structure of type %d is shorter than its fields.", (UINT32)pTable->Type);
    return;
  }

  switch (pTable->Type) {
    case NFIT_TYPE_SPA_RANGE:
      PrintSpaRange (reinterpret_cast<const NFIT_SPA_RANGE *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_REGION_MAPPING:
      PrintRegionMapping (reinterpret_cast<const NFIT_REGION_MAPPING *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_INTERLEAVE:
      PrintInterleave (reinterpret_cast<const NFIT_INTERLEAVE *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_SMBIOS:
      ACPI_SUB_TEXT (u"TypeEquals", u"Smbios\n");
      break;
    case NFIT_TYPE_CONTROL_REGION:
      PrintControlRegion (reinterpret_cast<const NFIT_CONTROL_REGION *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_BW_REGION:
      PrintBwRegion (reinterpret_cast<const NFIT_BW_REGION *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_FLUSH_HINT:
      PrintFlushHint (reinterpret_cast<const NFIT_FLUSH_HINT *>(pTable), pPrinterCtx);
      break;
    case NFIT_TYPE_PLATFORM_CAPABILITIES:
      PrintPlatformCapabilities (reinterpret_cast<const NFIT_PLATFORM_CAPABILITIES *>(pTable), pPrinterCtx);
      break;
    default:
      break;
  }
}

/// Prints every structure of one array of the parsed NFIT.
template <typename T>
static VOID
PrintFitArray (
  IN T *const          *ppTables,
  IN UINT32            Count,
  IN PRINTER_CONTEXT   *pPrinterCtx
  )
{
  UINT32  Index;

  for (Index = 0; ppTables != NULL && Index < Count; Index++) {
    PrintFitTable (ppTables[Index] != NULL ? &ppTables[Index]->Header : NULL, pPrinterCtx);
  }
}

VOID
PrintNFit (
  IN const PARSED_NFIT  *pNfit,
  IN PRINTER_CONTEXT    *pPrinterCtx
  )
{
  if (pNfit == NULL || pPrinterCtx == NULL) {
    return;
  }

  AcpiBeginTable ();
  ACPI_TABLE_TEXT (u"Target", u"NVDIMM Firmware Interface Table");
  PrintAcpiHeader (pNfit->pFit != NULL ? &pNfit->pFit->Header : NULL, pPrinterCtx);
  ACPI_TABLE_KEY (u"BwRegionTablesNum", u"%u", pNfit->BWRegionTblesNum);
  ACPI_TABLE_KEY (u"ControlRegionTablesNum", u"%u", pNfit->ControlRegionTblesNum);
  ACPI_TABLE_KEY (u"FlushHintTablesNum", u"%u", pNfit->FlushHintTblesNum);
  ACPI_TABLE_KEY (u"InterleaveTablesNum", u"%u", pNfit->InterleaveTblesNum);
  ACPI_TABLE_KEY (u"NVDIMMRegionTablesNum", u"%u", pNfit->NvDimmRegionMappingStructuresNum);
  ACPI_TABLE_KEY (u"SmbiosTablesNum", u"%u", pNfit->SmbiosTblesNum);
  ACPI_TABLE_KEY (u"SpaRangeTablesNum", u"%u", pNfit->SpaRangeTblesNum);
  ACPI_TABLE_KEY (u"PlatformCapabilitiesTablesNum", u"%u\n", pNfit->PlatformCapabilitiesTblesNum);

  PrintFitArray (pNfit->ppBWRegionTbles, pNfit->BWRegionTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppControlRegionTbles, pNfit->ControlRegionTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppFlushHintTbles, pNfit->FlushHintTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppInterleaveTbles, pNfit->InterleaveTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppNvDimmRegionMappingStructures, pNfit->NvDimmRegionMappingStructuresNum, pPrinterCtx);
  PrintFitArray (pNfit->ppSmbiosTbles, pNfit->SmbiosTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppSpaRangeTbles, pNfit->SpaRangeTblesNum, pPrinterCtx);
  PrintFitArray (pNfit->ppPlatformCapabilitiesTbles, pNfit->PlatformCapabilitiesTblesNum, pPrinterCtx);
  AcpiEndTable ();
}
