/** @file
  The processor topology and the interleave-set maps the platform supports.

  An interleave-set map is a UINT32 whose bits stand for the channel
  positions of one processor: (memory controller modulo the controllers per
  processor) x channels per controller + channel. A map list ends with 0.
**/

#ifndef CORE_TOPOLOGY_H_
#define CORE_TOPOLOGY_H_

#include <Base.h>

/// Channel positions one map can name.
#define INTERLEAVE_SET_MAP_MAX_POSITIONS  32

/**
  The topology (PMTT, else 2 controllers of 3 channels) and the list of
  interleave-set maps: the platform's own (PCAT) or the built-in ones, then
  one single-position map per channel position, then 0.

  @param[out] pNumOfiMCsPerCPU       Controllers per processor, or NULL.
  @param[out] pNumOfChannelsPeriMC   Channels per controller, or NULL.
  @param[out] ppInterleaveSetMap     Receives a new list that the caller
                                     releases, or NULL for none.

  @retval EFI_SUCCESS            The outputs given are set.
  @retval EFI_INVALID_PARAMETER  The topology has more channel positions than
                                 a map can name; nothing is returned.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The platform's maps could not be read.
**/
EFI_STATUS
GetTopologyAndInterleaveSetMapInfo (
  OUT UINT8   *pNumOfiMCsPerCPU OPTIONAL,
  OUT UINT8   *pNumOfChannelsPeriMC OPTIONAL,
  OUT UINT32  **ppInterleaveSetMap OPTIONAL
  );

#endif // CORE_TOPOLOGY_H_
