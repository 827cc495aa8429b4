/** @file
  A module's capacities as the platform uses them.

  Only the raw capacity is given so far: how the rest splits into volatile,
  App Direct, unconfigured, reserved and inaccessible bytes is not computed
  yet, and GetKolvmCapacities says so by its status.
**/

#ifndef DRIVER_MEMORY_CAPACITY_H_
#define DRIVER_MEMORY_CAPACITY_H_

#include <Base.h>
#include <core/Dimm.h>

/**
  How one module's raw capacity is used.

  @param[in]  DimmPid                The module's DimmID.
  @param[out] pRawCapacity           Its raw capacity.
  @param[out] pVolatileCapacity      Volatile bytes (0 for now).
  @param[out] pAppDirectCapacity     App Direct bytes (0 for now).
  @param[out] pUnconfiguredCapacity  Unconfigured bytes (0 for now).
  @param[out] pReservedCapacity      Reserved bytes (0 for now).
  @param[out] pInaccessibleCapacity  Inaccessible bytes (0 for now).

  @retval EFI_INVALID_PARAMETER  No such module, or a NULL output.
  @retval EFI_UNSUPPORTED        Only the raw capacity is known.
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

#endif // DRIVER_MEMORY_CAPACITY_H_
