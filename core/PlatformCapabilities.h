/** @file
  What the platform firmware allows, read from the parsed PCAT and PMTT of
  the running binding (gPlatformTables): memory modes, configuration-change
  support, interleave capabilities, DDR cache, per-socket limits, cross-tile
  caching and the processor topology. Whether the module population allows
  memory mode is core/PmttMemoryMode.h.

  A missing table or sub-table is reported by status, never by a default
  value, except for the PMTT topology.
**/

#ifndef CORE_PLATFORM_CAPABILITIES_H_
#define CORE_PLATFORM_CAPABILITIES_H_

#include <Base.h>

/// All sockets, for the socket SKU sums.
#define SOCKET_ID_ALL  0xFFFF

/// Current and allowed volatile memory modes.
#define VOLATILE_MODE_1LM         0
#define VOLATILE_MODE_2LM         1
#define VOLATILE_MODE_1LM_2LM     2

//
// The two nibbles of the limit of persistent interleave sets (RetrieveMaxPMInterleaveSets).
//
/// Bits 3-0: interleave sets per processor die.
#define MAX_PM_INTERLEAVE_SETS_PER_DIE(Limit)     ((UINT32)(Limit) & 0xFu)
/// Bits 7-4: interleave sets per persistent-memory module.
#define MAX_PM_INTERLEAVE_SETS_PER_MODULE(Limit)  (((UINT32)(Limit) >> 4) & 0xFu)

/// Memory controllers per die and channels per controller without a parsed PMTT.
#define DEFAULT_IMCS_PER_DIE      2
#define DEFAULT_CHANNELS_PER_IMC  3

/**
  The current volatile memory mode (0 1LM, 1 2LM, 2 1LM+2LM).

  @retval EFI_SUCCESS            *pResult holds it.
  @retval EFI_INVALID_PARAMETER  pResult is NULL.
  @retval EFI_ABORTED            No single platform capability table, or an
                                 unknown revision.
**/
EFI_STATUS CurrentMemoryMode (OUT UINT32 *pResult);

/// The allowed volatile memory mode (0 1LM, 1 1LM or 2LM, 2 1LM+2LM); statuses as CurrentMemoryMode.
EFI_STATUS AllowedMemoryMode (OUT UINT32 *pResult);

/**
  The memory mode capabilities byte; revisions 1 and 2 always add mixed mode.

  @retval EFI_SUCCESS            *pResult holds it.
  @retval EFI_INVALID_PARAMETER  pResult is NULL.
  @retval EFI_LOAD_ERROR         No single platform capability table, or an
                                 unknown revision.
**/
EFI_STATUS CheckMemModeCapabilities (OUT UINT8 *pResult);

/// Whether the platform takes configuration input from software; statuses as CheckMemModeCapabilities.
EFI_STATUS CheckIfBiosSupportsConfigChange (OUT BOOLEAN *pConfigChangeSupported);

/**
  Whether caching may cross tiles (PCAT 0x31 and 0x32; FALSE for others).

  @retval EFI_SUCCESS            *pIsSupported holds it.
  @retval EFI_INVALID_PARAMETER  pIsSupported is NULL.
  @retval EFI_NOT_FOUND          No platform capability table.
**/
EFI_STATUS CheckIsCrossTileCachingSupported (OUT BOOLEAN *pIsSupported);

/**
  Whether the platform, caching across tiles, has exactly one DDR and one
  persistent module, on different memory controllers.

  @retval EFI_SUCCESS            *pIsNonPorCrossTileSupportedConfig holds it.
  @retval EFI_INVALID_PARAMETER  The argument is NULL.
  @retval others                 The cross-tile query's failure.
**/
EFI_STATUS CheckIsNonPorCrossTileSupportedConfig (OUT BOOLEAN *pIsNonPorCrossTileSupportedConfig);

/**
  The maximum number of persistent interleave sets (PCAT 0x11-0x32), per die
  and per module (MAX_PM_INTERLEAVE_SETS_PER_DIE, _PER_MODULE).

  @retval EFI_SUCCESS            *pMaxPMInterleaveSets holds it.
  @retval EFI_INVALID_PARAMETER  The argument is NULL.
  @retval EFI_NOT_FOUND          No single platform capability table, or another revision.
**/
EFI_STATUS RetrieveMaxPMInterleaveSets (OUT UINT16 *pMaxPMInterleaveSets);

/**
  The DDR cache size in bytes per DDR module (PCAT 0x31 and 0x32).

  @retval EFI_SUCCESS            *pDDRCacheSize holds it.
  @retval EFI_INVALID_PARAMETER  The argument is NULL.
  @retval EFI_NOT_FOUND          No single platform capability table, or another revision.
**/
EFI_STATUS RetrievePcatDDRCacheSize (OUT UINT64 *pDDRCacheSize);

/**
  The platform's interleave-set maps (the low 16 bits of each interleave
  format, PCAT 0x11-0x32), in a new array that the caller releases.

  @retval EFI_SUCCESS            *ppInterleaveMap and *pInterleaveMapListLength hold them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No single interleave capability table, or another revision.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
RetrieveInterleaveSetMap (
  OUT UINT32  **ppInterleaveMap,
  OUT UINT32  *pInterleaveMapListLength
  );

/**
  The channel-ways code of a member count (1, 2, 3, 4, 6, 8, 12, 16, 24
  members); 0 for any other count.
**/
UINT16
GetChannelWaysCodeForDimmsNum (
  IN UINT32  DimmsNum
  );

/**
  The channel-ways codes of the platform's interleave-set maps: one per run
  of maps with the same number of channels, then one way.

  @retval EFI_SUCCESS            *ppChannelWays and *pChannelWaysListLength hold them.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No single interleave capability table, or another revision.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
RetrieveChannelWaysFromInterleaveSetMap (
  OUT UINT32  **ppChannelWays,
  OUT UINT32  *pChannelWaysListLength
  );

/**
  The App Direct interleave sizes the platform supports, in new arrays that
  the caller releases: revisions 1 and 2 one entry per interleave format;
  the others one pair only, without ways and recommended flags.

  @param[out] ppChannelInterleaveSize  Channel interleave size codes.
  @param[out] ppiMCInterleaveSize      Memory-controller interleave size codes.
  @param[out] ppRecommended            Recommended flags, or NULL.
  @param[out] ppChannelWays            Channel-ways codes, or NULL.
  @param[out] pLength                  Entries of each array.
  @param[out] pInterleaveAlignmentSize The interleave alignment, or NULL.
  @param[out] pPcatRevision            The PCAT revision, or NULL.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A size array or pLength is NULL.
  @retval EFI_NOT_FOUND          No single platform capability or interleave
                                 capability table, or none for App Direct.
  @retval EFI_ABORTED            An unknown revision.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nothing is returned.
**/
EFI_STATUS
RetrieveSupportediMcAndChannelInterleaveSizes (
  OUT UINT32  **ppChannelInterleaveSize,
  OUT UINT32  **ppiMCInterleaveSize,
  OUT UINT32  **ppRecommended OPTIONAL,
  OUT UINT32  **ppChannelWays OPTIONAL,
  OUT UINT32  *pLength,
  OUT UINT32  *pInterleaveAlignmentSize OPTIONAL,
  OUT UINT8   *pPcatRevision OPTIONAL
  );

/**
  The mapped memory limit of a socket (logical socket for PCAT 0x11-0x32).

  @retval EFI_SUCCESS            *pMappedMemoryLimit holds it.
  @retval EFI_INVALID_PARAMETER  The out pointer is NULL.
  @retval EFI_NOT_FOUND          No SKU table, none of the socket, or another revision.
  @retval others                 The logical socket could not be computed.
**/
EFI_STATUS
RetrievePcatSocketSkuMappedMemoryLimit (
  IN  UINT32  SocketId,
  OUT UINT64  *pMappedMemoryLimit
  );

/**
  The memory a socket maps into the address space, or the sum over all
  sockets for SOCKET_ID_ALL. A socket that no entry of PCAT 0x11-0x32
  describes has 0.

  @retval EFI_SUCCESS            *pTotalMappedMemory holds it.
  @retval EFI_INVALID_PARAMETER  The out pointer is NULL.
  @retval EFI_NOT_FOUND          No SKU table, none of the socket (revisions
                                 1 and 2), or another revision.
  @retval others                 The logical socket could not be computed.
**/
EFI_STATUS
RetrievePcatSocketSkuTotalMappedMemory (
  IN  UINT32  SocketId,
  OUT UINT64  *pTotalMappedMemory
  );

/// The caching memory of a socket or of all sockets; statuses as the total query.
EFI_STATUS
RetrievePcatSocketSkuCachedMemory (
  IN  UINT32  SocketId,
  OUT UINT64  *pCachedMemory
  );

/**
  Memory controllers per die and channels per controller from the parsed
  PMTT, else 2 and 3.

  @retval EFI_SUCCESS            Both are set.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
**/
EFI_STATUS
RetrievePlatformTopologyFromPmtt (
  OUT UINT32  *piMCsNumPerDie,
  OUT UINT32  *pChannelsNumPeriMC
  );

#endif // CORE_PLATFORM_CAPABILITIES_H_
