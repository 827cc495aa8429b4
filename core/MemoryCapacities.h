/** @file
  The platform's DDR memory as the goal code needs it: a socket's physical
  DDR size and how much of it can cache the persistent modules' volatile
  capacity, from the PMTT, the PCAT and the SMBIOS memory devices.
**/

#ifndef CORE_MEMORY_CAPACITIES_H_
#define CORE_MEMORY_CAPACITIES_H_

#include <Base.h>

/// A capacity that could not be determined (-2 as 64 bits).
#define CAPACITY_UNKNOWN  0xFFFFFFFFFFFFFFFEull

/**
  The physical DDR size of a socket (or all, SOCKET_ID_ALL): a revision-1
  PMTT sums its volatile module nodes over all sockets; revision 2 sums the
  SMBIOS sizes of the socket's DDR modules; any other revision gives 0.

  @retval EFI_SUCCESS            *pDDRRawCapacity holds it.
  @retval EFI_INVALID_PARAMETER  pDDRRawCapacity is NULL.
  @retval EFI_NOT_FOUND          No PMTT, or revision 2 without a parsed one.
  @retval others                 A module's SMBIOS size could not be read.
**/
EFI_STATUS
GetDDRPhysicalSize (
  IN  UINT16  SocketId,
  OUT UINT64  *pDDRRawCapacity
  );

/**
  The DDR channels of a socket that can cache: every channel with cross-tile
  caching, else those with a usable persistent module on their controller.

  @retval EFI_SUCCESS            *pChannelCount holds it (0 when a persistent
                                 entry of the PMTT names no module).
  @retval EFI_INVALID_PARAMETER  pChannelCount is NULL.
  @retval EFI_NOT_FOUND          No parsed PMTT.
  @retval others                 The cross-tile query failed.
**/
EFI_STATUS
GetChannelCountWithUsableDDRCache (
  IN  UINT16  SocketId,
  OUT UINT32  *pChannelCount
  );

/**
  The DDR size of a socket that cannot serve as cache in memory mode.

  @retval EFI_SUCCESS            *pUnusableSize holds it (0 without a parsed PMTT).
  @retval EFI_INVALID_PARAMETER  pUnusableSize is NULL.
  @retval others                 A query or an SMBIOS size failed.
**/
EFI_STATUS
GetUnusableDDRCacheSizeFor2LM (
  IN  UINT16  SocketId,
  OUT UINT64  *pUnusableSize
  );

/**
  The DDR capacities of a socket. Only the raw capacity is computed here;
  the volatile and inaccessible ones need the module capacities of the
  driver and are refused.

  @param[in]  SocketId                 A socket or SOCKET_ID_ALL.
  @param[out] pDDRRawCapacity          Its DDR physical size (CAPACITY_UNKNOWN on failure).
  @param[out] pDDRCacheCapacity        The platform's caching memory, or NULL.
  @param[out] pDDRVolatileCapacity     Must be NULL.
  @param[out] pDDRInaccessibleCapacity Must be NULL.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  pDDRRawCapacity is NULL, or the inaccessible
                                 capacity without the other two.
  @retval EFI_UNSUPPORTED        The volatile or inaccessible capacity was asked for.
  @retval others                 The memory mode, the physical size (kept
                                 until the end) or the cache size failed.
**/
EFI_STATUS
GetDDRCapacities (
  IN  UINT16  SocketId,
  OUT UINT64  *pDDRRawCapacity,
  OUT UINT64  *pDDRCacheCapacity OPTIONAL,
  OUT UINT64  *pDDRVolatileCapacity OPTIONAL,
  OUT UINT64  *pDDRInaccessibleCapacity OPTIONAL
  );

/**
  The DDR bytes of a socket usable as cache in a memory mode: 0 in 1LM; in
  2LM the physical size less the unusable part; in 1LM+2LM the PCAT's cache
  per channel times the caching channels.

  @retval EFI_SUCCESS            *pDDRCacheSize holds it.
  @retval EFI_INVALID_PARAMETER  pDDRCacheSize is NULL.
  @retval EFI_UNSUPPORTED        Another mode.
  @retval others                 A size or count could not be had.
**/
EFI_STATUS
GetTotalUsableDDRCacheSize (
  IN  UINT16  SocketId,
  IN  UINT32  MemoryMode,
  OUT UINT64  *pDDRCacheSize
  );

#endif // CORE_MEMORY_CAPACITIES_H_
