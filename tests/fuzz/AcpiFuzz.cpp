// libFuzzer target of the platform tables: the NFIT, PCAT and PMTT parsers
// with the queries and printers that read what they parsed, the raw memory-
// mode check and PMTT printer, and the SMBIOS walk. Each input is copied into
// a buffer of exactly its size, so any read past it is a heap overflow.

#include "AcpiFuzz.h"

#include <Library/MemoryAllocationLib.h>
#include <common/AcpiPrinter.h>
#include <core/AcpiParsing.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/PmttMemoryMode.h>
#include <core/Smbios.h>
#include <core/Topology.h>
#include <os/Os.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace acpifuzz;

namespace {

// A memory device for every handle a PMTT may name in a small table, so
// that DDR modules parse without the platform's own SMBIOS.
void
UseFixedSmbios ()
{
  // Static because gOsSmbiosTable keeps a bare pointer into this vector after the function
  // returns.
  static std::vector<uint8_t>  Table;

  for (uint16_t Handle = 0; Handle < 0x80; Handle++) {
    // The handle is stored low byte first, so 0x20 gives 11 15 20 00 in hex; the bytes not listed
    // are zero.
    uint8_t  Device[0x15] = { 17, 0x15, static_cast<uint8_t>(Handle), static_cast<uint8_t>(Handle >> 8) };
    Device[0x12] = 0x1A;
    Table.insert (Table.end (), Device, Device + sizeof (Device));
    // An SMBIOS structure without strings still ends in two zero bytes. Each entry thus takes 21 +
    // 2 = 23 bytes, and the 128 handles take 2944.
    Table.push_back (0);
    Table.push_back (0);
  }

  // Taken only after the last insertion, since a growing vector may move its bytes.
  gOsSmbiosTable.pTable       = Table.data ();
  gOsSmbiosTable.Length       = static_cast<UINT32>(Table.size ());
  gOsSmbiosTable.MajorVersion = 3;
  gOsSmbiosTable.MinorVersion = 2;
}

// Repairs the header in place as the flags ask, so that a mutated table can get past the length
// and checksum checks. The length must be written first: its four bytes are part of the sum, and
// its value says how far the sum runs.
void
Fix (std::vector<uint8_t> &Table, uint8_t Flags)
{
  // 36 bytes is the size of the common ACPI table header. A shorter table is left as it came,
  // whatever the flags say, which also keeps the writes at offsets 4 and 9 in bounds.
  if (Table.size () < 36) {
    return;
  }

  if ((Flags & kFixLength) != 0) {
    const uint32_t  Length = static_cast<uint32_t>(Table.size ());
    std::memcpy (Table.data () + 4, &Length, 4);
  }

  if ((Flags & kFixChecksum) != 0) {
    uint32_t  Length;
    uint8_t   Sum = 0;

    // Read back from the table because, without kFixLength, this is whatever length the input
    // claims. The loop stops at the smaller of that and the real size.
    std::memcpy (&Length, Table.data () + 4, 4);
    // The old checksum must not count towards the new one.
    Table[9] = 0;
    for (size_t Index = 0; Index < Table.size () && Index < Length; Index++) {
      Sum = static_cast<uint8_t>(Sum + Table[Index]);
    }
    // Makes the summed bytes total zero modulo 256: a sum of 0x30 stores 0xD0, and a sum of 0
    // stores 0x100 cut down to 0.
    Table[9] = static_cast<uint8_t>(0x100 - Sum);
  }
}

// Every query that reads the parsed tables, for what they read.
void
Query ()
{
  // The results are thrown away; the calls matter only for the memory they read. A run parses
  // either the PCAT or the PMTT before coming here, not both.
  UINT32   Mode;
  UINT8    Byte;
  BOOLEAN  Flag;
  UINT16   Sets;
  UINT64   Value;
  UINT32   *pList = nullptr;
  UINT32   *pMore = nullptr;
  UINT32   *pRecommended = nullptr;
  UINT32   *pWays = nullptr;
  UINT32   Count;
  UINT32   iMCs;

  CurrentMemoryMode (&Mode);
  AllowedMemoryMode (&Mode);
  CheckMemModeCapabilities (&Byte);
  CheckIfBiosSupportsConfigChange (&Flag);
  CheckIsCrossTileCachingSupported (&Flag);
  CheckIsNonPorCrossTileSupportedConfig (&Flag);
  RetrieveMaxPMInterleaveSets (&Sets);
  RetrievePcatDDRCacheSize (&Value);
  // pList is used again by later calls, so each list is released before the next call can
  // overwrite the pointer.
  if (RetrieveInterleaveSetMap (&pList, &Count) == EFI_SUCCESS) {
    ReleasePool (pList);
  }
  if (RetrieveChannelWaysFromInterleaveSetMap (&pList, &Count) == EFI_SUCCESS) {
    ReleasePool (pList);
  }
  // On success the caller owns four separate lists.
  if (RetrieveSupportediMcAndChannelInterleaveSizes (&pList, &pMore, &pRecommended, &pWays, &Count, nullptr, nullptr) ==
      EFI_SUCCESS)
  {
    ReleasePool (pList);
    ReleasePool (pMore);
    ReleasePool (pRecommended);
    ReleasePool (pWays);
  }
  for (UINT32 Socket : { 0u, 1u, 3u, static_cast<UINT32>(SOCKET_ID_ALL) }) {
    RetrievePcatSocketSkuMappedMemoryLimit (Socket, &Value);
    RetrievePcatSocketSkuTotalMappedMemory (Socket, &Value);
    RetrievePcatSocketSkuCachedMemory (Socket, &Value);
  }
  RetrievePlatformTopologyFromPmtt (&iMCs, &Count);
  if (GetTopologyAndInterleaveSetMapInfo (nullptr, nullptr, &pList) == EFI_SUCCESS) {
    ReleasePool (pList);
  }
}

void
Lookups (PARSED_NFIT *pNfit)
{
  NFIT_REGION_MAPPING  *pMapping;
  NFIT_CONTROL_REGION  *Regions[4];
  NFIT_CONTROL_REGION  *pRegion;
  NFIT_FLUSH_HINT      *pHint;
  NFIT_INTERLEAVE      *pInterleave;
  const EFI_GUID       Pm = NFIT_SPA_TYPE_PM_GUID;
  UINT32               Count;

  // The ids come from the parsed table itself, so the lookups search for modules it really names.
  for (UINT32 Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
    const UINT16  Pid = pNfit->ppNvDimmRegionMappingStructures[Index]->NvDimmPhysicalId;
    // pMapping is used only after success, as the three lookups below start from it.
    if (GetNvDimmRegionMappingStructureForPid (pNfit, Pid, &Pm, FALSE, 0, &pMapping) == EFI_SUCCESS) {
      GetControlRegionTableForNvDimmRegionTable (pNfit, pMapping, &pRegion);
      GetFlushHintTableForNvDimmRegionTable (pNfit, pMapping, &pHint);
      GetInterleaveTable (pNfit, pMapping->InterleaveStructureIndex, &pInterleave);
    }
    // Set again on each pass because the call gets its address; it matches the size of Regions.
    Count = 4;
    GetControlRegionTablesForPID (pNfit, Pid, Regions, &Count);
  }
}

void
WalkSmbios (const uint8_t *pData, size_t Size)
{
  SMBIOS_STRUCTURE_POINTER  Pointer;
  const UINT8               *pBound = pData + Size;
  CHAR16                    Text[16];
  UINT64                    Capacity;
  UINT8                     Type;

  Pointer.Raw = const_cast<UINT8 *>(pData);
  // Ends when the pointer reaches the bound or no next structure is found.
  while (Pointer.Raw < pBound) {
    // SMBIOS numbers strings from 1, with 0 meaning none, so this covers the no-string case and
    // the first three.
    for (UINT16 Number = 0; Number < 4; Number++) {
      GetSmbiosString (&Pointer, pBound, Number, Text, ARRAY_SIZE (Text));
    }
    if (GetNextSmbiosStruct (&Pointer, pBound) != EFI_SUCCESS) {
      break;
    }
  }

  // The type lookup takes no table argument, so the global is pointed at the input. The caller has
  // to put the old values back.
  gOsSmbiosTable.pTable = const_cast<UINT8 *>(pData);
  gOsSmbiosTable.Length = static_cast<UINT32>(Size);
  for (UINT16 Handle : { 0x0000, 0x0001, 0x0020, 0x1000 }) {
    GetSmbiosMemoryDeviceType (Handle, &Type);
  }
  // The first two bytes form a little-endian size, so 0x34 0x12 gives 0x1234; an input too short
  // for both gives 0.
  GetSmbiosCapacity (Size > 1 ? pData[0] | (pData[1] << 8) : 0, 0x20000, 0x0203, &Capacity);
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static bool  Ready = false;

  // The fuzzer calls this function many times in one process, and the fixed table needs building
  // only once.
  if (!Ready) {
    UseFixedSmbios ();
    Ready = true;
  }

  // Two bytes are enough: they give an empty table, which still goes to the chosen target.
  if (Size < 2) {
    return 0;
  }

  // The remainder maps any byte to a target, so 6 selects kPmtt (6 % 4 = 2).
  const uint8_t         Target = pData[0] % kTargets;
  std::vector<uint8_t>  Table (pData + 2, pData + Size);
  Fix (Table, pData[1]);

  // Exactly the bytes of the table, nothing beyond.
  uint8_t  *pTable = static_cast<uint8_t *>(AllocateRawPool (Table.size ()));
  if (pTable == nullptr) {
    return 0;
  }
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!Table.empty ()) {
    std::memcpy (pTable, Table.data (), Table.size ());
  }
  const UINT32  TableSize = static_cast<UINT32>(Table.size ());

  PRINTER_CONTEXT  *pCtx = nullptr;
  PrinterCreateCtx (&pCtx);
  ResetAcpiPrinterState ();

  switch (Target) {
    case kNfit:
      if (ParseNfitTable (pTable, TableSize, &gPlatformTables.pParsedNfit) == EFI_SUCCESS) {
        Lookups (gPlatformTables.pParsedNfit);
        PrintNFit (gPlatformTables.pParsedNfit, pCtx);
      }
      break;
    case kPcat:
      if (ParsePcatTable (pTable, TableSize, &gPlatformTables.pParsedPcat) == EFI_SUCCESS) {
        Query ();
        PrintPcat (gPlatformTables.pParsedPcat, pCtx);
      }
      break;
    case kPmtt:
      if (ParsePmttTable (pTable, TableSize, &gPlatformTables.pParsedPmtt) == EFI_SUCCESS) {
        Query ();
        UINT32  Logical;
        GetLogicalSocketIdFromPmtt (1, 1, &Logical);
        GetDimmModuleByPidFromPmtt (0x20, gPlatformTables.pParsedPmtt);
      }
      // Outside the success branch, so tables that the parser rejects still reach the raw check
      // and printer.
      CheckIsMemoryModeAllowed (pTable, TableSize);
      PrintPmtt (pTable, TableSize, pCtx);
      break;
    default: {
      // The input stands in for the process's table for this one run.
      UINT8         *pSaved      = gOsSmbiosTable.pTable;
      const UINT32  SavedLength  = gOsSmbiosTable.Length;
      WalkSmbios (pTable, TableSize);
      // Restored before pTable is released; otherwise the global would point at freed memory and
      // later PMTT runs would lose the fixed devices.
      gOsSmbiosTable.pTable = pSaved;
      gOsSmbiosTable.Length = SavedLength;
      break;
    }
  }

  PrinterDestroyCtx (pCtx);
  ResetAcpiPrinterState ();
  // Done for all three tables whichever target ran, so parsed data does not pile up between
  // inputs.
  FreeParsedNfit (&gPlatformTables.pParsedNfit);
  FreeParsedPcat (&gPlatformTables.pParsedPcat);
  FreeParsedPmtt (&gPlatformTables.pParsedPmtt);
  ReleasePool (pTable);
  return 0;
}
