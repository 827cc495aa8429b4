/** @file
  Processor topology and interleave-set maps.
**/

#include <core/Topology.h>

#include <Library/MemoryAllocationLib.h>
#include <core/PlatformCapabilities.h>
#include <shim/DebugLog.h>

/// The maps of two controllers of three channels: six, four, three and two positions.
static const UINT32  mDefaultInterleaveSetMaps[] = {
  0x3F, 0x1B, 0x2D, 0x36, 0x07, 0x38, 0x09, 0x12, 0x24, 0x03, 0x05, 0x06, 0x18, 0x28, 0x30
};

EFI_STATUS
GetTopologyAndInterleaveSetMapInfo (
  OUT UINT8   *pNumOfiMCsPerCPU OPTIONAL,
  OUT UINT8   *pNumOfChannelsPeriMC OPTIONAL,
  OUT UINT32  **ppInterleaveSetMap OPTIONAL
  )
{
  UINT32      NumOfiMCsPerCPU;
  UINT32      NumOfChannelsPeriMC;
  UINT32      *pMaps;
  UINT32      *pGrown;
  UINT32      Count;
  UINT64      Positions;
  UINT32      Position;
  EFI_STATUS  ReturnCode;

  ReturnCode = RetrievePlatformTopologyFromPmtt (&NumOfiMCsPerCPU, &NumOfChannelsPeriMC);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("RetrievePlatformTopologyFromPmtt(&NumOfiMCsPerCPU, &NumOfChannelsPeriMC)", ReturnCode);
    return ReturnCode;
  }

  if (ppInterleaveSetMap != NULL) {
    Positions = (UINT64)NumOfiMCsPerCPU * NumOfChannelsPeriMC;
    if (Positions > INTERLEAVE_SET_MAP_MAX_POSITIONS) {
      NVDIMM_DBG ("Topology of %d channel positions does not fit interleave-set maps.", Positions);
      return EFI_INVALID_PARAMETER;
    }

    pMaps      = NULL;
    Count      = 0;
    ReturnCode = RetrieveInterleaveSetMap (&pMaps, &Count);
    if (ReturnCode == EFI_NOT_FOUND) {
      ReleasePool (pMaps);
      Count = (UINT32)ARRAY_SIZE (mDefaultInterleaveSetMaps);
      pMaps = static_cast<UINT32 *>(AllocateCopyOfPool (sizeof (mDefaultInterleaveSetMaps), mDefaultInterleaveSetMaps));
      if (pMaps == NULL) {
        NVDIMM_WARN ("Memory allocation error.");
        return EFI_OUT_OF_RESOURCES;
      }
    } else if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("RetrieveInterleaveSetMap failed.");
      return ReturnCode;
    }

    pGrown = static_cast<UINT32 *>(ReallocPool (0, ((UINTN)Count + Positions + 1) * sizeof (UINT32), pMaps));
    if (pGrown == NULL) {
      NVDIMM_WARN ("Memory allocation error.");
      ReleasePool (pMaps);
      return EFI_OUT_OF_RESOURCES;
    }

    pMaps = pGrown;
    for (Position = 0; Position < Positions; Position++) {
      pMaps[Count++] = 1u << Position;
    }

    pMaps[Count]        = 0;
    *ppInterleaveSetMap = pMaps;
  }

  if (pNumOfiMCsPerCPU != NULL) {
    *pNumOfiMCsPerCPU = (UINT8)NumOfiMCsPerCPU;
  }

  if (pNumOfChannelsPeriMC != NULL) {
    *pNumOfChannelsPeriMC = (UINT8)NumOfChannelsPeriMC;
  }

  return EFI_SUCCESS;
}
