/** @file
  How the platform's memory is used: per persistent module and in total,
  how much of its raw capacity is volatile, App Direct, unconfigured,
  reserved or inaccessible; and for the DDR memory its physical size, the
  part that caches the persistent modules (memory mode) and the part that
  stays volatile, from the PMTT, the PCAT, the SMBIOS memory devices and the
  modules' current configurations.

  Every capacity here may be CAPACITY_UNKNOWN; a sum or difference with an
  unknown term is unknown, and a difference never goes below 0.
**/

#ifndef CORE_MEMORY_CAPACITIES_H_
#define CORE_MEMORY_CAPACITIES_H_

#include <Base.h>
#include <core/PlatformCapabilities.h>

/// A capacity that could not be determined (-2 as 64 bits).
#define CAPACITY_UNKNOWN  0xFFFFFFFFFFFFFFFEull

/// A + B; unknown when either is unknown or the sum does not fit.
UINT64
CapacityAdd (
  IN UINT64  A,
  IN UINT64  B
  );

/// A - B, 0 when B is larger; unknown when either is unknown.
UINT64
CapacitySub (
  IN UINT64  A,
  IN UINT64  B
  );

/**
  How one module of the driver's module list uses its raw capacity. A
  module that is unmanageable, whose media is unusable, non-functional or
  refused by the platform (ConfigStatus 12) counts its raw capacity as
  inaccessible; outside memory mode an unconfigured one counts it as
  unconfigured.

  @param[in]  DimmPid                The module's DimmID.
  @param[out] pRawCapacity           Its raw capacity.
  @param[out] pVolatileCapacity      Bytes serving as volatile memory.
  @param[out] pAppDirectCapacity     Bytes mapped as App Direct.
  @param[out] pUnconfiguredCapacity  Bytes no configuration claims.
  @param[out] pReservedCapacity      Persistent bytes held back from App Direct.
  @param[out] pInaccessibleCapacity  Bytes that cannot be used.

  @retval EFI_SUCCESS            The six outputs hold the split.
  @retval EFI_INVALID_PARAMETER  No such module, or a NULL output.
  @retval EFI_LOAD_ERROR         No current configuration (raw set, the rest 0).
  @retval others                 The configuration, the memory mode or the
                                 reserved capacity could not be read.
**/
EFI_STATUS
GetKolvmCapacities (
  IN  UINT16  DimmPid,
  OUT UINT64  *pRawCapacity,
  OUT UINT64  *pVolatileCapacity,
  OUT UINT64  *pAppDirectCapacity,
  OUT UINT64  *pUnconfiguredCapacity,
  OUT UINT64  *pReservedCapacity,
  OUT UINT64  *pInaccessibleCapacity
  );

/**
  The sums of GetKolvmCapacities over every module of a list, in list
  order. The first module that fails ends the sums: all six become
  CAPACITY_UNKNOWN and its failure is returned.

  @retval EFI_SUCCESS            The sums (0 for an empty list).
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 A module's capacities failed.
**/
EFI_STATUS
GetTotalKolvmCapacities (
  IN  LIST_ENTRY  *pDimms,
  OUT UINT64      *pRawCapacity,
  OUT UINT64      *pVolatileCapacity,
  OUT UINT64      *pAppDirectCapacity,
  OUT UINT64      *pUnconfiguredCapacity,
  OUT UINT64      *pReservedCapacity,
  OUT UINT64      *pInaccessibleCapacity
  );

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
  The DDR capacities of a socket: its physical size, and the platform's
  caching, volatile (mapped memory less what the persistent modules map)
  and inaccessible DDR memory. Every output given is written, with
  CAPACITY_UNKNOWN where its figure could not be had.

  @param[in]  SocketId                 A socket or SOCKET_ID_ALL (raw size only).
  @param[out] pDDRRawCapacity          Its DDR physical size.
  @param[out] pDDRCacheCapacity        The platform's caching memory, or NULL.
  @param[out] pDDRVolatileCapacity     The platform's volatile DDR memory, or NULL.
  @param[out] pDDRInaccessibleCapacity The rest of the raw size, or NULL; needs the two before.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  pDDRRawCapacity is NULL, or the inaccessible
                                 capacity without the other two.
  @retval EFI_DEVICE_ERROR       Outside 2LM the modules map more than the platform.
  @retval others                 The memory mode, the physical size (kept
                                 until the end), the cache size, the mapped
                                 memory or the module capacities failed.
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
