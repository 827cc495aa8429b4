/** @file
  Lookups on the parsed NFIT and PMTT.
**/

#include <core/AcpiParsing.h>

#include <Library/MemoryAllocationLib.h>
#include <core/PlatformTables.h>
#include <shim/DebugLog.h>

// Scans the parsed SPA range tables in order and returns the first whose index equals
// SpaRangeIndex. The result points at the entry held by pNfit, not at a copy, so it must not be
// used after the parsed table is gone. With valid arguments the output is cleared first, so
// EFI_NOT_FOUND leaves it NULL.
EFI_STATUS
GetSpaRangeTable (
  IN  PARSED_NFIT     *pNfit,
  IN  UINT16          SpaRangeIndex,
  OUT NFIT_SPA_RANGE  **ppSpaRange
  )
{
  UINT32  Index;

  if (pNfit == NULL || ppSpaRange == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppSpaRange = NULL;
  for (Index = 0; Index < pNfit->SpaRangeTblesNum; Index++) {
    if (pNfit->ppSpaRangeTbles[Index]->SpaRangeDescriptionTableIndex == SpaRangeIndex) {
      *ppSpaRange = pNfit->ppSpaRangeTbles[Index];
      return EFI_SUCCESS;
    }
  }

  return EFI_NOT_FOUND;
}

// Works like GetSpaRangeTable, but on the interleave tables: the first entry with the wanted index
// wins, and the caller gets a pointer into pNfit.
EFI_STATUS
GetInterleaveTable (
  IN  PARSED_NFIT      *pNfit,
  IN  UINT16           InterleaveStructureIndex,
  OUT NFIT_INTERLEAVE  **ppInterleave
  )
{
  UINT32  Index;

  if (pNfit == NULL || ppInterleave == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppInterleave = NULL;
  for (Index = 0; Index < pNfit->InterleaveTblesNum; Index++) {
    if (pNfit->ppInterleaveTbles[Index]->InterleaveStructureIndex == InterleaveStructureIndex) {
      *ppInterleave = pNfit->ppInterleaveTbles[Index];
      return EFI_SUCCESS;
    }
  }

  return EFI_NOT_FOUND;
}

// Returns the first region mapping of the module that passes both optional filters, the address
// range type and the SPA range index. A NULL GUID or a FALSE SpaRangeIndexProvided switches its
// filter off; with both off, the module's first mapping is taken.
EFI_STATUS
GetNvDimmRegionMappingStructureForPid (
  IN  PARSED_NFIT          *pNfit,
  IN  UINT16               Pid,
  IN  const EFI_GUID       *pAddressRangeTypeGuid OPTIONAL,
  IN  BOOLEAN              SpaRangeIndexProvided,
  IN  UINT16               SpaRangeIndex,
  OUT NFIT_REGION_MAPPING  **ppRegionMapping
  )
{
  NFIT_REGION_MAPPING  *pMapping;
  NFIT_SPA_RANGE       *pSpaRange;
  BOOLEAN              PidFound;
  UINT32               Index;

  if (pNfit == NULL || ppRegionMapping == NULL || Pid > NFIT_MAX_VALID_PID) {
    return EFI_INVALID_PARAMETER;
  }

  *ppRegionMapping = NULL;
  PidFound         = FALSE;
  for (Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
    pMapping = pNfit->ppNvDimmRegionMappingStructures[Index];
    if (pMapping->NvDimmPhysicalId != Pid) {
      continue;
    }

    // Set before the filters run, so that the end can tell an unknown module from one whose
    // mappings were all rejected.
    PidFound = TRUE;
    if (pAddressRangeTypeGuid != NULL) {
      // The lookup must come first: pSpaRange is set only when it succeeds. A mapping whose SPA
      // range is not in the NFIT cannot match a type and is passed over.
      if (EFI_ERROR (GetSpaRangeTable (pNfit, pMapping->SpaRangeDescriptionTableIndex, &pSpaRange)) ||
          CompareBytes (pSpaRange->AddressRangeTypeGuid, pAddressRangeTypeGuid, sizeof (EFI_GUID)) != 0)
      {
        continue;
      }
    }

    if (SpaRangeIndexProvided && pMapping->SpaRangeDescriptionTableIndex != SpaRangeIndex) {
      continue;
    }

    *ppRegionMapping = pMapping;
    return EFI_SUCCESS;
  }

  // A Pid with two mappings that both fail a filter gives EFI_NOT_FOUND; a Pid with no mapping at
  // all gives EFI_INVALID_PARAMETER, the same status as a bad argument.
  return PidFound ? EFI_NOT_FOUND : EFI_INVALID_PARAMETER;
}

// Follows the control region index stored in the mapping to the first control region table that
// carries it.
EFI_STATUS
GetControlRegionTableForNvDimmRegionTable (
  IN  PARSED_NFIT                *pNfit,
  IN  const NFIT_REGION_MAPPING  *pRegionMapping,
  OUT NFIT_CONTROL_REGION        **ppControlRegion
  )
{
  UINT32  Index;

  if (pNfit == NULL || pRegionMapping == NULL || ppControlRegion == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppControlRegion = NULL;
  for (Index = 0; Index < pNfit->ControlRegionTblesNum; Index++) {
    if (pNfit->ppControlRegionTbles[Index]->ControlRegionDescriptorTableIndex ==
        pRegionMapping->NvdimmControlRegionDescriptorTableIndex)
    {
      *ppControlRegion = pNfit->ppControlRegionTbles[Index];
      return EFI_SUCCESS;
    }
  }

  return EFI_NOT_FOUND;
}

// Collects the distinct control regions behind all mappings of a module. *pCount is the array's
// capacity on entry and the number of entries filled on success. A module without mappings gives
// EFI_SUCCESS and a count of 0.
EFI_STATUS
GetControlRegionTablesForPID (
  IN     PARSED_NFIT          *pNfit,
  IN     UINT16               Pid,
  OUT    NFIT_CONTROL_REGION  **ppControlRegions,
  IN OUT UINT32               *pCount
  )
{
  NFIT_REGION_MAPPING  *pMapping;
  NFIT_CONTROL_REGION  *pControlRegion;
  UINT32               Capacity;
  UINT32               Found;
  UINT32               Index;
  UINT32               Known;
  BOOLEAN              Listed;

  if (pNfit == NULL || ppControlRegions == NULL || pCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Capacity = *pCount;
  Found    = 0;
  for (Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
    pMapping = pNfit->ppNvDimmRegionMappingStructures[Index];
    // Mappings whose control region is missing are skipped, not reported as an error.
    if (pMapping->NvDimmPhysicalId != Pid ||
        EFI_ERROR (GetControlRegionTableForNvDimmRegionTable (pNfit, pMapping, &pControlRegion)))
    {
      continue;
    }

    // Several mappings can lead to the same control region, so pointers already stored are
    // compared to list each one once.
    Listed = FALSE;
    for (Known = 0; Known < Found && !Listed; Known++) {
      Listed = ppControlRegions[Known] == pControlRegion;
    }

    if (Listed) {
      continue;
    }

    // Checked after the duplicate test, so repeats need no room: three mappings sharing two
    // control regions fit a capacity of 2. On this failure *pCount keeps the capacity, though the
    // array is already filled up to it.
    if (Found >= Capacity) {
      NVDIMM_ERR ("There are more Control Region tables than length of the input array.");
      return EFI_BUFFER_TOO_SMALL;
    }

    ppControlRegions[Found++] = pControlRegion;
  }

  *pCount = Found;
  return EFI_SUCCESS;
}

// Matches by device handle. Without a match *ppFlushHint is left as the caller had it, unlike the
// outputs of the lookups above.
EFI_STATUS
GetFlushHintTableForNvDimmRegionTable (
  IN  PARSED_NFIT                *pNfit,
  IN  const NFIT_REGION_MAPPING  *pRegionMapping,
  OUT NFIT_FLUSH_HINT            **ppFlushHint
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      Index;

  if (pNfit == NULL || pRegionMapping == NULL || ppFlushHint == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = EFI_NOT_FOUND;
  // The loop does not stop at a match, so the last table with the handle is the one returned.
  for (Index = 0; Index < pNfit->FlushHintTblesNum; Index++) {
    if (pNfit->ppFlushHintTbles[Index]->DeviceHandle == pRegionMapping->DeviceHandle) {
      *ppFlushHint = pNfit->ppFlushHintTbles[Index];
      ReturnCode   = EFI_SUCCESS;
    }
  }

  return ReturnCode;
}

// Finds a module by comparing Pid with its SMBIOS handle. NULL means either no PMTT or no such
// module; with several matches the last one wins. The result belongs to pPmtt.
PMTT_MODULE_INFO *
GetDimmModuleByPidFromPmtt (
  IN UINT16             Pid,
  IN const PARSED_PMTT  *pPmtt OPTIONAL
  )
{
  PMTT_MODULE_INFO  *pModule;
  UINT32            Index;

  if (pPmtt == NULL) {
    NVDIMM_DBG ("PMTT Table header NULL");
    return NULL;
  }

  pModule = NULL;
  for (Index = 0; Index < pPmtt->KOLVModulesNum; Index++) {
    if (pPmtt->ppKOLVModules[Index]->SmbiosHandle == Pid) {
      pModule = pPmtt->ppKOLVModules[Index];
    }
  }

  return pModule;
}

// Numbers dies consecutively across sockets: the result is DieId plus the device counts of all
// sockets listed earlier in the PMTT. With two sockets of 2 dies each, die 1 of the second gives 1
// + 2 = 3.
EFI_STATUS
GetLogicalSocketIdFromPmtt (
  IN  UINT32  SocketId,
  IN  UINT32  DieId,
  OUT UINT32  *pLogicalSocketId
  )
{
  const PARSED_PMTT  *pPmtt;
  UINT64             DiesBefore;
  UINT32             Socket;
  UINT32             Die;

  if (pLogicalSocketId == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pPmtt = gPlatformTables.pParsedPmtt;
  // Without a PMTT there are no die counts to add, so the socket id is returned unchanged and
  // DieId is ignored.
  if (pPmtt == NULL) {
    *pLogicalSocketId = SocketId;
    return EFI_SUCCESS;
  }

  DiesBefore = 0;
  for (Socket = 0; Socket < pPmtt->SocketsNum; Socket++) {
    if (pPmtt->ppSockets[Socket]->SocketId == SocketId) {
      for (Die = 0; Die < pPmtt->DiesNum; Die++) {
        if (pPmtt->ppDies[Die]->Id == DieId) {
          *pLogicalSocketId = (UINT32)(DieId + DiesBefore);
          return EFI_SUCCESS;
        }
      }

      NVDIMM_DBG ("Die ID not found");
      return EFI_NOT_FOUND;
    }

    // Reached only for sockets ahead of the wanted one, so the sum depends on the table's order,
    // not on the socket ids.
    DiesBefore += pPmtt->ppSockets[Socket]->Header.NoOfMemoryDevices;
  }

  NVDIMM_DBG ("Socket ID not found");
  return EFI_NOT_FOUND;
}
